#include "ui/draw/pending_images.h"

// Stand-ins until image buttons and the shared decode surfaces arrive.

void SetButtonStateImages(CQorvuButton*, int, int, int, int, int, int) {}

void SetButtonStateImagesN(CQorvuButton*, int, int, int, int, int, int, int) {}

CQorvuSurface* DecodePictureToSharedSurface(int, Size, int)
{
    return nullptr;
}
