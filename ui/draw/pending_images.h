#pragma once

// Calls of the image-set cache, the face cache, image buttons, shared decode surfaces and the overlay
// fade that the drawing utilities use, declared here until their own headers arrive. The bodies in
// pending_images.cpp are stand-ins: a table of sets that tests fill, and faces that tests install.

#include <cstdint>

#include "blit/rect.h"

class CQorvuSprite;
class CQorvuSurface;

// Image-set cache (at merge: ui/image/image_set_cache.h).
int LoadImageSet(int set);
void ReleaseImageSet(int set);
CQorvuSurface* FindImageRect(int globalIndex, Rect* out);
// Test seam of the stand-in: the sheet and the rectangles of a set's images (first..last of its row).
void InstallPendingImageSet(int set, CQorvuSurface* sheet, const Rect* rects, int rectCount);
int GetPendingImageSetRefCount(int set);
void ResetPendingImageSets();

// Face cache. Rectangles are {left, top, right, bottom}.
// At merge: FaceRect is ui/image/image_bank.h's, the calls ui/image/face_cache.h's.
struct FaceRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};
class qorvuframebuffer;
qorvuframebuffer* GetFaceCache();
// 0 or 0x80004005.
int32_t GetFaceImage(int faceNumber, int sizeKind, qorvuframebuffer* cache, CQorvuSurface** surface,
                     int32_t* sheetNumber, FaceRect* rect);
// Test seam of the stand-in.
void InstallPendingFace(int faceNumber, int sizeKind, CQorvuSurface* sheet, const FaceRect& bounds);
void ResetPendingFaces();

// Image buttons.
class CQorvuButton;
void SetButtonStateImages(CQorvuButton* button, int image0, int image1, int image2, int image3, int image4, int image5);
void SetButtonStateImagesN(CQorvuButton* button, int count, int image0, int image1, int image2, int image3, int image4,
                           int image5);

// Shared decode surfaces: that surface or null.
CQorvuSurface* DecodePictureToSharedSurface(int surfaceNumber, Size size, int resourceId);

// Fades a linked sprite out over 500 ms, then unlinks and resets it.
void FadeOutOverlaySprite(CQorvuSprite* sprite);
