#include "world/rules/guide_faces.h"

#include "world/person.h"
#include "world/world_hooks.h"

namespace {

FaceCacheHooks s_faces;
GuideMessageHooks s_guide;

constexpr int kLastGuidePicture = 36;

void RestartMessageWindow()
{
    if (s_guide.endMessage != nullptr) {
        s_guide.endMessage();
    }
    if (s_guide.beginMessage != nullptr) {
        s_guide.beginMessage(kGuideMessageFlags);
    }
}

void ShowText(const char* text, const CPerson* person, int pictureFlag)
{
    if (s_guide.showPersonText != nullptr) {
        s_guide.showPersonText(1, 0, text, person, pictureFlag, -1);
    }
}

} // namespace

void InstallFaceCacheHooks(const FaceCacheHooks& hooks)
{
    s_faces = hooks;
}

int GetPersonFaceImage(int sizeKind, void* target, QvRect* rect, const CPerson* person)
{
    QvRect place{};
    const bool served = person != nullptr && s_faces.getFace != nullptr &&
                        s_faces.getFace(person->GetFaceId(), sizeKind, target, &place);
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
    if (s_faces.isFacePresent == nullptr || !s_faces.isFacePresent(faceId)) {
        return 0;
    }
    QvRect place{};
    const bool served = s_faces.getFace != nullptr && s_faces.getFace(faceId, 0, target, &place);
    if (rect != nullptr) {
        *rect = served ? place : QvRect{};
    }
    return 1;
}

void InstallGuideMessageHooks(const GuideMessageHooks& hooks)
{
    s_guide = hooks;
}

void ShowGuideMessage(CQorvuSprite* sprite, int pictureIndex, const CPerson* person, const char* text)
{
    // A linked sprite is a picture on screen; the window is restarted so that it stays above it.
    const bool linked = sprite != nullptr && GetWorldHooks().isSpriteLinked(sprite);
    if (pictureIndex <= kLastGuidePicture) {
        if (!linked) {
            RestartMessageWindow();
        }
        if (sprite != nullptr && s_guide.showGuidePicture != nullptr) {
            s_guide.showGuidePicture(sprite, pictureIndex);
        }
        ShowText(text, person, 1);
        return;
    }
    if (linked) {
        RestartMessageWindow();
        if (s_guide.fadeOutOverlaySprite != nullptr) {
            s_guide.fadeOutOverlaySprite(sprite);
        }
    }
    ShowText(text, person, 0);
}

void HideGuideImage()
{
    if (s_guide.hasTopScreen != nullptr && s_guide.hasTopScreen() && s_guide.beginScreenEffect != nullptr) {
        s_guide.beginScreenEffect(0, 128, 1000, 0x10000ffeu);
    }
    if (s_guide.beginMessage != nullptr) {
        s_guide.beginMessage(kGuideMessageFlags);
    }
}
