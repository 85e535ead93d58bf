/*
 * Gives the blit tests surfaces whose memory is watched, random contents for them, and whole-block
 * copies to compare. Allocations through the installed calls are wrapped in pattern bytes and
 * recorded in one list, which the free call, the guard check and the live count all read. Install
 * the calls before a surface allocates and release the surfaces before uninstalling, because a
 * surface holds a pointer into the middle of the raw allocation. The overlap check is separate: it
 * replans the blit last staged in a surface.
 */
#include "blit/tests/blit_test_support.h"

#include <algorithm>
#include <cstring>

#include "blit/frame/walk.h"
#include "host/pixel_memory.h"

namespace blit_test {

namespace {

constexpr size_t kGuard = 64;
constexpr uint8_t kPattern = 0xA5;
// Few distinct depths, so that equal, nearer and farther pixels all occur; bilinear filtering drops the low
// byte, so neighbours of 0x1FF and 0x200 meet too.
constexpr uint32_t kDepths[8] = {0x000000, 0x000100, 0x0001FF, 0x000200, 0x0002FF, 0x000300, 0xFFFFFF, 0x123456};

// raw is what the host allocator returned and must get back; block is what the surface sees. total
// counts both guards and the slack for the offset.
struct GuardedBlock {
    uint8_t* raw = nullptr;
    uint8_t* block = nullptr;
    size_t bytes = 0;
    size_t total = 0;
};

std::vector<GuardedBlock> s_blocks;
uint32_t s_nextOffset = 0;
char s_allocatorTag = 0;

void* GuardedAlloc(ovgl::IMemoryAllocator*, size_t bytes)
{
    GuardedBlock b;
    b.bytes = bytes;
    // The extra 64 bytes leave room for an offset of up to 60. For 100 bytes at offset 12 the
    // total is 292, the block spans bytes 76 to 175, and 116 pattern bytes follow it.
    b.total = kGuard + 64 + bytes + kGuard;
    b.raw = static_cast<uint8_t*>(host::AllocPixelMemory(b.total));
    if (b.raw == nullptr) {
        return nullptr;
    }
    b.block = b.raw + kGuard + s_nextOffset;
    std::memset(b.raw, kPattern, b.total);
    s_blocks.push_back(b);
    return b.block;
}

void GuardedFree(ovgl::IMemoryAllocator*, void* block)
{
    auto it = std::find_if(s_blocks.begin(), s_blocks.end(),
                           [block](const GuardedBlock& b) { return b.block == static_cast<uint8_t*>(block); });
    if (it == s_blocks.end()) {
        return; // a block the tests did not make: leaked on purpose rather than freed wrongly
    }
    host::FreePixelMemory(it->raw);
    s_blocks.erase(it);
}

// Covers the offset gap and the unused slack as well as the two guards, so a stray write there is
// found too.
bool Intact(const GuardedBlock& b)
{
    for (uint8_t* p = b.raw; p < b.block; ++p) {
        if (*p != kPattern) {
            return false;
        }
    }
    for (uint8_t* p = b.block + b.bytes; p < b.raw + b.total; ++p) {
        if (*p != kPattern) {
            return false;
        }
    }
    return true;
}

} // namespace

ovgl::IMemoryAllocator* TestAllocator()
{
    // Just an address to pass around: the tag is a single char and must not be used as an
    // allocator object.
    return reinterpret_cast<ovgl::IMemoryAllocator*>(&s_allocatorTag);
}

void InstallGuardedAllocator()
{
    SurfaceAllocatorCalls calls;
    calls.alloc = GuardedAlloc;
    calls.free = GuardedFree;
    InstallSurfaceAllocatorCalls(calls);
    s_nextOffset = 0;
}

void UninstallGuardedAllocator()
{
    ResetSurfaceAllocatorCalls();
}

void SetNextBlockOffset(uint32_t bytes)
{
    // Keeps the block on a pixel boundary within the slack: 13 becomes 12, and 70 becomes 60.
    s_nextOffset = std::min<uint32_t>(bytes, 60) & ~3u;
}

bool GuardsIntact()
{
    // Freed blocks have left the list, so ask while the surfaces under test are still alive.
    return std::all_of(s_blocks.begin(), s_blocks.end(), Intact);
}

int LiveBlocks()
{
    return int(s_blocks.size());
}

void MakeRandomSurface(CQorvuSurface* surface, Random& random, int32_t width, int32_t height, bool withDepth,
                       uint32_t offset)
{
    surface->Release();
    SetNextBlockOffset(offset);
    surface->AllocPlanes(width, height, withDepth, TestAllocator());
    // The offset stays in force until it is set again; without this, later allocations would be
    // shifted too.
    SetNextBlockOffset(0);
    // Pitch times height, so the padding columns get random values as well.
    const size_t colour = size_t(surface->Pitch()) * size_t(height);
    for (size_t i = 0; i < colour; ++i) {
        uint32_t p = random.Next();
        switch (random.Below(6)) { // the alphas that take special paths, often
        case 0:
            p &= 0x00FFFFFFu;
            break;
        case 1:
            p |= 0xFF000000u;
            break;
        case 2:
            p = (p & 0x00FFFFFFu) | (random.Below(3) << 24);
            break;
        default:
            break;
        }
        surface->Pixels()[i] = p;
    }
    if (withDepth) {
        for (size_t i = 0; i < colour; ++i) {
            // Depths from a narrow range so that tests pass and fail; see-through bytes of every kind.
            const uint32_t top = random.Below(4) == 0 ? 0 : random.Below(4) == 0 ? 255 : random.Below(256);
            // Three in four depths come from the short table, which makes equal depths common; the
            // rest use any 24-bit value.
            const uint32_t depth = random.Below(4) != 0 ? kDepths[random.Below(8)] : random.Next();
            surface->DepthPlane()[i] = top << 24 | (depth & 0xFFFFFFu);
        }
    }
}

std::vector<uint32_t> BlockOf(const CQorvuSurface& surface)
{
    if (surface.Pixels() == nullptr) {
        return {};
    }
    const size_t count = size_t(surface.Pitch()) * size_t(surface.Rows());
    return std::vector<uint32_t>(surface.Pixels(), surface.Pixels() + count);
}

void CopyBlock(const CQorvuSurface& from, CQorvuSurface* to)
{
    // The count comes from the source surface, so the destination must have the same size and the
    // same planes.
    const size_t count = size_t(from.Pitch()) * size_t(from.Rows());
    std::memcpy(to->Pixels(), from.Pixels(), count * 4);
    to->SetFlags(from.Flags());
}

bool UnscaledAreasOverlap(const CQorvuSurface& surface)
{
    // Reads the job that the last dispatch left in the surface, so the blit has to run first.
    const BlitJob& job = surface.Job();
    blit_frame::UnscaledPlan plan;
    if (!blit_frame::PlanUnscaled(job, surface.Pitch(), surface.Height(), surface.Pitch(), surface.Height(), &plan)) {
        return false;
    }
    // Turns a half-open step range into inclusive pixel bounds in either direction: start 10,
    // direction -1, steps 0 to 4 give 7 and 10. 64-bit values keep extreme coordinates from
    // overflowing.
    const auto span = [](int64_t start, int64_t dir, int64_t lo, int64_t hi, int64_t* a, int64_t* b) {
        const int64_t first = start + dir * lo, last = start + dir * (hi - 1);
        *a = std::min(first, last);
        *b = std::max(first, last);
    };
    int64_t sx0, sx1, dx0, dx1, sy0, sy1, dy0, dy1;
    span(job.srcX, plan.sdx, plan.i0, plan.i1, &sx0, &sx1);
    span(job.dstX, plan.ddx, plan.i0, plan.i1, &dx0, &dx1);
    span(job.srcY, plan.sdy, plan.j0, plan.j1, &sy0, &sy1);
    span(job.dstY, plan.ddy, plan.j0, plan.j1, &dy0, &dy1);
    return sx0 <= dx1 && dx0 <= sx1 && sy0 <= dy1 && dy0 <= sy1;
}

} // namespace blit_test
