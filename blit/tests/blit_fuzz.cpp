// Fuzz target over BlitDispatch. Linked into the test program (a bounded randomized run) and, in sanitizer
// builds, into the standalone blit_fuzz driver; LLVMFuzzerTestOneInput lets a libFuzzer build use it as is.
#include "blit/tests/blit_fuzz.h"

#include <cstdlib>
#include <sstream>

#include "blit/blit_dispatch.h"
#include "blit/reference/reference_blit.h"
#include "blit/surface.h"
#include "blit/tests/blit_test_support.h"

namespace blit_test {

namespace {

// Turns the input into a stream of values. Past the end Byte gives 0, so a short or empty input
// still describes a complete blit.
class Reader {
public:
    Reader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    uint32_t Byte() { return m_pos < m_size ? m_data[m_pos++] : 0; }
    uint32_t Word() { return Byte() | Byte() << 8 | Byte() << 16 | Byte() << 24; }
    // Mostly values near the surfaces, sometimes any 32-bit value.
    int32_t Value(int32_t bias)
    {
        // Kinds below 200 give -8 to 55 with bias 8 and -32 to 31 with bias 32, so zero and
        // negative extents come up often. Kinds 200 to 229 span the signed 16-bit range.
        const uint32_t kind = Byte();
        if (kind < 200) {
            return int32_t(kind % 64) - bias;
        }
        if (kind < 230) {
            return int32_t(Byte() | Byte() << 8) - 32768;
        }
        return int32_t(Word());
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos = 0;
};

} // namespace

// Decodes one blit, runs it through BlitDispatch and through the reference model on surfaces that
// start equal, and compares the outcomes. Each read moves the reader on, so adding or reordering
// one gives saved inputs another meaning. A null failure drops the message, not the result.
bool FuzzBlitDispatchOne(const uint8_t* data, size_t size, std::string* failure)
{
    Reader in(data, size);
    const uint32_t shape = in.Byte();
    const int32_t sw = int32_t(in.Byte() % 48) + 1, sh = int32_t(in.Byte() % 12) + 1;
    const int32_t dw = int32_t(in.Byte() % 48) + 1, dh = int32_t(in.Byte() % 12) + 1;
    const bool same = (shape & 1) != 0;
    const bool srcDepth = (shape & 2) != 0, dstDepth = (shape & 4) != 0;
    const bool srcEmpty = (shape & 0xF8) == 0x08; // a source without a colour plane
    // Gives 0, 4, 8 or 12, and 0 whenever srcEmpty holds, since that needs the upper shape bits
    // clear.
    const uint32_t offset = (shape >> 4) % 4 * 4;

    BlitDesc desc;
    desc.srcX = in.Value(8);
    desc.srcY = in.Value(8);
    desc.srcW = in.Value(32);
    desc.srcH = in.Value(32);
    desc.dstX = in.Value(8);
    desc.dstY = in.Value(8);
    desc.dstW = in.Value(32);
    desc.dstH = in.Value(32);
    const uint32_t options = in.Byte();
    desc.alpha = (options & 1) != 0 ? in.Word() : 255;
    desc.tint = (options & 2) != 0 ? in.Word() : kNeutralTint;
    desc.constDepth = (options & 4) != 0 ? in.Word() : 0;
    desc.depthTest = int32_t(options >> 3 & 1);
    desc.depthWrite = int32_t(options >> 4 & 1);
    desc.spare = in.Word();
    desc.op = (options & 0x20) != 0 ? int32_t(in.Word())
                                    : int32_t(in.Byte() % 32); // every operation, plain and by its alpha-bit word
    desc.filter = (options & 0x40) != 0 ? int32_t(in.Word()) : int32_t(in.Byte() % 4);
    const bool sse2Level = (options & 0x80) != 0;

    Random fill(in.Word() | 1u);
    InstallGuardedAllocator();
    bool ok = true;
    {
        // Declared inside this block so that the surfaces end before the guarded allocator is
        // uninstalled.
        CQorvuSurface kernelSrc, kernelDst, modelSrc, modelDst;
        MakeRandomSurface(&kernelDst, fill, dw, dh, dstDepth, offset);
        modelDst.AllocPlanes(dw, dh, dstDepth, TestAllocator());
        CopyBlock(kernelDst, &modelDst);
        if (!same && !srcEmpty) {
            MakeRandomSurface(&kernelSrc, fill, sw, sh, srcDepth, 0);
            modelSrc.AllocPlanes(sw, sh, srcDepth, TestAllocator());
            CopyBlock(kernelSrc, &modelSrc);
        }
        BlitDesc kernelDesc = desc, modelDesc = desc;
        // A same-surface blit reads the destination it writes, so each side points at its own
        // copy; sharing one would feed the kernel's pixels to the model.
        kernelDesc.source = same ? &kernelDst : &kernelSrc;
        modelDesc.source = same ? &modelDst : &modelSrc;

        if (sse2Level) {
            DetectSimdLevel();
        } else {
            ResetSimdLevel();
        }
        // Read back instead of taken from the option bit, because the model has to follow the
        // level that is really in force after detection.
        const bool sse2 = GetSimdLevel() == SimdLevel::Sse2;
        BlitDispatch(kernelDesc, &kernelDst);
        ResetSimdLevel();
        // Same-surface 1:1 blits whose areas share pixels follow the SSE2 block order: guards only.
        const bool uncompared = sse2 && same && desc.filter == 0 && UnscaledAreasOverlap(kernelDst);
        // A skipped model also yields NotModelled, and uncompared tells the two apart below: a
        // skipped blit has just its guards checked, while an operation the model does not cover
        // must leave the destination equal to its copy.
        const reference::ReferenceResult result =
            uncompared ? reference::ReferenceResult::NotModelled
                       : reference::ReferenceBlit(modelDesc, &modelDst,
                                                  sse2 ? reference::ReferenceLevel::Sse2
                                                       : reference::ReferenceLevel::Portable);
        std::ostringstream why;
        if (!GuardsIntact()) {
            why << "guard bytes overwritten";
        } else if (result != reference::ReferenceResult::NotModelled &&
                   (BlockOf(kernelDst) != BlockOf(modelDst) || kernelDst.Flags() != modelDst.Flags())) {
            why << "kernel and model differ";
        } else if (!uncompared && result == reference::ReferenceResult::NotModelled &&
                   BlockOf(kernelDst) != BlockOf(modelDst)) {
            why << "an operation without kernels drew";
        }
        if (!why.str().empty()) {
            ok = false;
            if (failure != nullptr) {
                why << ": op " << desc.op << " filter " << desc.filter << " src " << desc.srcX << "," << desc.srcY
                    << " " << desc.srcW << "x" << desc.srcH << " dst " << desc.dstX << "," << desc.dstY << " "
                    << desc.dstW << "x" << desc.dstH << std::hex << " alpha " << desc.alpha << " tint " << desc.tint
                    << " z " << desc.constDepth << std::dec << " test " << desc.depthTest << " write "
                    << desc.depthWrite << (same ? " same" : "") << (sse2Level ? " sse2" : "");
                *failure = why.str();
            }
        }
    }
    UninstallGuardedAllocator();
    return ok;
}

} // namespace blit_test

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // libFuzzer recognises a finding by the crash, so a mismatch aborts here instead of being
    // returned.
    if (!blit_test::FuzzBlitDispatchOne(data, size, nullptr)) {
        std::abort();
    }
    return 0;
}
