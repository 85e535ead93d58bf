#pragma once

#include <cstdint>

#include "world/rules/city_distance.h"

class CPerson;
class CQorvuSprite;

// The face cache and the message window live in the framework; the world utilities reach them
// through these hooks (start-up installs them; tests record them). A missing hook does nothing.
struct FaceCacheHooks {
    // Whether the cache holds face faceId.
    bool (*isFacePresent)(int faceId) = nullptr;
    // Puts face faceId of the size kind into target (the caller's surface slot) and gives its
    // place on the sheet; false when the cache cannot serve it.
    bool (*getFace)(int faceId, int sizeKind, void* target, QvRect* rect) = nullptr;
};
void InstallFaceCacheHooks(const FaceCacheHooks& hooks);

// 1 and the person's face rectangle {x, y, width, height} in that size kind; 0 (the rectangle
// emptied) without a person or when the cache cannot serve the face.
int GetPersonFaceImage(int sizeKind, void* target, QvRect* rect, const CPerson* person);
// The same in size kind 3, without the rectangle.
int GetPersonFaceImageSmall(void* target, const CPerson* person);
// 0 when the face is not in the cache; else 1 and face size 0.
int GetFaceImageById(QvRect* rect, int faceId, void* target);

constexpr uint32_t kGuideMessageFlags = 0x10001000u;
struct GuideMessageHooks {
    void (*endMessage)() = nullptr;
    void (*beginMessage)(uint32_t flags) = nullptr;
    void (*showGuidePicture)(CQorvuSprite* sprite, int index) = nullptr;
    void (*fadeOutOverlaySprite)(CQorvuSprite* sprite) = nullptr;
    void (*showPersonText)(int mode, int zero, const char* text, const CPerson* person, int pictureFlag,
                           int last) = nullptr;
    // Whether the display has a top screen, and the colour effect begun on it.
    bool (*hasTopScreen)() = nullptr;
    void (*beginScreenEffect)(int kind, int level, uint32_t ms, uint32_t priority) = nullptr;
};
void InstallGuideMessageHooks(const GuideMessageHooks& hooks);

// The person's text in the message window, guide picture 0-36 faded in beside it; 37 and above
// take a shown picture away.
void ShowGuideMessage(CQorvuSprite* sprite, int pictureIndex, const CPerson* person, const char* text);
// Dims the top screen and opens the message window.
void HideGuideImage();
