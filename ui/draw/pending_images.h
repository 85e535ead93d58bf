#pragma once

// The calls the drawing utilities use: the image-set cache and the face cache from their own
// headers; image buttons and the shared decode surfaces declared here until their own headers
// arrive, with stand-in bodies in pending_images.cpp.

#include "blit/rect.h"
#include "ui/image/face_cache.h"
#include "ui/image/image_bank.h"
#include "ui/image/image_set_cache.h"

class CQorvuSurface;

// Image buttons (stand-ins: nothing is set).
class CQorvuButton;
void SetButtonStateImages(CQorvuButton* button, int image0, int image1, int image2, int image3, int image4, int image5);
void SetButtonStateImagesN(CQorvuButton* button, int count, int image0, int image1, int image2, int image3, int image4,
                           int image5);

// Shared decode surfaces: that surface or null (stand-in: always null).
CQorvuSurface* DecodePictureToSharedSurface(int surfaceNumber, Size size, int resourceId);
