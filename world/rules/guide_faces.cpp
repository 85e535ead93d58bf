/*
 * Fetches face images and drives the guide message window, in both cases through the player port.
 * The message functions close, reopen or dim in a fixed order around the picture and the text.
 */
#include "world/rules/guide_faces.h"

#include "world/person.h"
#include "world/player_port.h"

namespace {

constexpr int kLastGuidePicture = 36;

void RestartMessageWindow()
{
    GetPlayerPort().EndGuideMessage();
    GetPlayerPort().BeginGuideMessage(kGuideMessageFlags);
}

void ShowText(const char* text, const CPerson* person, int pictureFlag)
{
    GetPlayerPort().ShowGuidePersonText(1, 0, text, person, pictureFlag, -1);
}

} // namespace

int GetPersonFaceImage(int sizeKind, void* target, QvRect* rect, const CPerson* person)
{
    // The port fills a local rectangle, so the caller's one is either a served place or empty,
    // never half written.
    QvRect place{};
    const bool served = person != nullptr && GetPlayerPort().GetFace(person->GetFaceId(), sizeKind, target, &place);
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
    // An absent face returns here with the rectangle untouched.
    if (!GetPlayerPort().IsFacePresent(faceId)) {
        return 0;
    }
    // The result reports presence alone: a present face that GetFace does not serve still gives 1,
    // with an emptied rectangle.
    QvRect place{};
    const bool served = GetPlayerPort().GetFace(faceId, 0, target, &place);
    if (rect != nullptr) {
        *rect = served ? place : QvRect{};
    }
    return 1;
}

void ShowGuideMessage(CQorvuSprite* sprite, int pictureIndex, const CPerson* person, const char* text)
{
    // A linked sprite is a picture on screen; the window is restarted so that it stays above it.
    const bool linked = sprite != nullptr && GetPlayerPort().IsSpriteLinked(sprite);
    if (pictureIndex <= kLastGuidePicture) {
        // A sprite already on screen keeps the open window. A null sprite counts as unlinked, so
        // the window restarts and the text appears without a picture.
        if (!linked) {
            RestartMessageWindow();
        }
        if (sprite != nullptr) {
            GetPlayerPort().ShowGuidePicture(sprite, pictureIndex);
        }
        ShowText(text, person, 1);
        return;
    }
    // For index 37 with a linked sprite the window restarts, the sprite fades and the text
    // follows; without one the text is shown directly.
    if (linked) {
        RestartMessageWindow();
        GetPlayerPort().FadeOutOverlaySprite(sprite);
    }
    ShowText(text, person, 0);
}

void HideGuideImage()
{
    if (GetPlayerPort().HasTopScreen()) {
        GetPlayerPort().BeginScreenEffect(0, 128, 1000, 0x10000ffeu);
    }
    GetPlayerPort().BeginGuideMessage(kGuideMessageFlags);
}
