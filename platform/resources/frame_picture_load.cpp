#include "blit/surface.h"
#include "platform/resources/frame_picture.h"
#include "platform/resources/gt4v_reader.h"
#include "platform/resources/resource_streams.h"

int LoadPictureResource(int id, CQorvuSurface** holder, ovgl::IMemoryAllocator* allocator)
{
    CResManFileInputStream stream;
    if (!stream.Open(id)) {
        return 0;
    }
    *holder = nullptr;
    int count = 0;
    const int result = LoadGt4vSurfaces(&stream, holder, &count, allocator);
    stream.Close();
    // The holder keeps one picture and is freed as one; the planes of any further images go now,
    // or they would outlive the block that ReleasePicture frees.
    for (int i = 1; i < count; ++i) {
        (*holder)[i].Release();
    }
    return result;
}

int DrawNineSlicePicture(CQorvuSurface** target, int id, const FrameRect& rectangle, ovgl::IMemoryAllocator* allocator,
                         int useExisting)
{
    CQorvuSurface* picture = nullptr;
    if (!LoadPictureResource(id, &picture, allocator) || picture == nullptr) {
        ReleasePicture(&picture);
        return 0;
    }
    if (!useExisting) {
        CQorvuSurface* surface = NewSurface(allocator);
        if (surface != nullptr) {
            surface->Create(rectangle.w, rectangle.h, allocator);
        }
        *target = surface;
    } else if (*target == nullptr) {
        ReleasePicture(&picture);
        return 0;
    }
    DrawFramePicture(*target, picture, id, rectangle);
    ReleasePicture(&picture);
    return 1;
}
