#pragma once

#include <cstdint>

#include "world/rules/city_distance.h"

class CPerson;
class CQorvuSprite;

// The face cache and the message window live in the framework; the world utilities reach them
// through the player port.

// 1 and the person's face rectangle {x, y, width, height} in that size kind; 0 (the rectangle
// emptied) without a person or when the cache cannot serve the face.
int GetPersonFaceImage(int sizeKind, void* target, QvRect* rect, const CPerson* person);
// The same in size kind 3, without the rectangle.
int GetPersonFaceImageSmall(void* target, const CPerson* person);
// 0 when the face is not in the cache; else 1 and face size 0.
int GetFaceImageById(QvRect* rect, int faceId, void* target);

constexpr uint32_t kGuideMessageFlags = 0x10001000u;

// The person's text in the message window, guide picture 0-36 faded in beside it; 37 and above
// take a shown picture away.
void ShowGuideMessage(CQorvuSprite* sprite, int pictureIndex, const CPerson* person, const char* text);
// Dims the top screen and opens the message window.
void HideGuideImage();
