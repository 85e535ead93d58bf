#include "world/rules/guide_faces.h"

#include "world/person.h"
#include "world/world_hooks.h"

namespace {

constexpr int kLastGuidePicture = 36;

void RestartMessageWindow()
{
    if (GetWorldHooks().guide.endMessage != nullptr) {
        GetWorldHooks().guide.endMessage();
    }
    if (GetWorldHooks().guide.beginMessage != nullptr) {
        GetWorldHooks().guide.beginMessage(kGuideMessageFlags);
    }
}

void ShowText(const char* text, const CPerson* person, int pictureFlag)
{
    if (GetWorldHooks().guide.showPersonText != nullptr) {
        GetWorldHooks().guide.showPersonText(1, 0, text, person, pictureFlag, -1);
    }
}

} // namespace

int GetPersonFaceImage(int sizeKind, void* target, QvRect* rect, const CPerson* person)
{
    QvRect place{};
    const bool served = person != nullptr && GetWorldHooks().faces.getFace != nullptr &&
                        GetWorldHooks().faces.getFace(person->GetFaceId(), sizeKind, target, &place);
    if (rect != nullptr) {
        *rect = served ? place : QvRect{};
    }
    return served ? 1 : 0;
}

int GetPersonFaceImageSmall(void* target, const CPerson* person)
{
    return GetPersonFaceImage(3, target, nullptr, person);
}

int GetFaceImageById(QvRect* rect, int faceId, void* target)
{
    if (GetWorldHooks().faces.isFacePresent == nullptr || !GetWorldHooks().faces.isFacePresent(faceId)) {
        return 0;
    }
    QvRect place{};
    const bool served =
        GetWorldHooks().faces.getFace != nullptr && GetWorldHooks().faces.getFace(faceId, 0, target, &place);
    if (rect != nullptr) {
        *rect = served ? place : QvRect{};
    }
    return 1;
}

void ShowGuideMessage(CQorvuSprite* sprite, int pictureIndex, const CPerson* person, const char* text)
{
    // A linked sprite is a picture on screen; the window is restarted so that it stays above it.
    const bool linked = sprite != nullptr && GetWorldHooks().isSpriteLinked(sprite);
    if (pictureIndex <= kLastGuidePicture) {
        if (!linked) {
            RestartMessageWindow();
        }
        if (sprite != nullptr && GetWorldHooks().guide.showGuidePicture != nullptr) {
            GetWorldHooks().guide.showGuidePicture(sprite, pictureIndex);
        }
        ShowText(text, person, 1);
        return;
    }
    if (linked) {
        RestartMessageWindow();
        if (GetWorldHooks().guide.fadeOutOverlaySprite != nullptr) {
            GetWorldHooks().guide.fadeOutOverlaySprite(sprite);
        }
    }
    ShowText(text, person, 0);
}

void HideGuideImage()
{
    if (GetWorldHooks().guide.hasTopScreen != nullptr && GetWorldHooks().guide.hasTopScreen() &&
        GetWorldHooks().guide.beginScreenEffect != nullptr) {
        GetWorldHooks().guide.beginScreenEffect(0, 128, 1000, 0x10000ffeu);
    }
    if (GetWorldHooks().guide.beginMessage != nullptr) {
        GetWorldHooks().guide.beginMessage(kGuideMessageFlags);
    }
}
