// A "GT4V" picture container, read as pictures are read from their resources: every image into
// new surfaces, and the one-image form into a surface that already has its plane. A refused
// container leaves nothing allocated.
#include <algorithm>

#include "blit/surface.h"
#include "fuzz/fuzz_support.h"
#include "ovgl/input_stream.h"
#include "ovgl/memory_allocator.h"
#include "platform/resources/gt4v_reader.h"

namespace {

constexpr int kPictureArena = 5; // picture-decode surfaces

} // namespace

std::vector<qv_fuzz::Bytes> qv_fuzz::Seeds()
{
    StartEngine();
    // Small pictures first: a few thousand copies of each are made.
    std::vector<Bytes> seeds = DefaultResources(
        [](int, const Bytes& b) {
            return b.size() >= 4 && b.size() <= (256u << 10) && std::equal(b.begin(), b.begin() + 4, "GT4V");
        },
        12);
    return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qv_fuzz::StartEngine();
    qv_fuzz::ResetArenas();
    ovgl::IMemoryAllocator* allocator = ovgl::GetMemoryArena(kPictureArena);
    const size_t usedBefore = allocator->GetUsedSize();
    {
        ovgl::CByteArrayInputStream stream;
        stream.Attach(data, 0, uint32_t(size));
        CQorvuSurface* array = nullptr;
        int count = 0;
        if (LoadGt4vSurfaces(&stream, &array, &count, allocator) == 0) {
            if (array != nullptr || count != 0 || allocator->GetUsedSize() != usedBefore) {
                qv_fuzz::Fail("gt4v", "a refused container left surfaces allocated");
            }
        } else {
            FreeSurfaceArray(&array, &count);
        }
    }
    {
        ovgl::CByteArrayInputStream stream;
        stream.Attach(data, 0, uint32_t(size));
        CQorvuSurface surface;
        if (surface.Create(40, 24, allocator)) {
            ReadGt4vIntoSurface(&stream, &surface);
            surface.Release();
        }
    }
    if (allocator->GetUsedSize() != usedBefore) {
        qv_fuzz::Fail("gt4v", "the picture blocks were not all given back");
    }
    return 0;
}
