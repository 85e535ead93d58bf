#pragma once

// A slow scalar model of BlitDispatch and every kernel, written straight from the rules of the operations,
// independent of the kernels' frame: per-pixel loops, per-channel arithmetic, options tested per pixel.
// Kernels are tested against it. Operations 0 to 11 are modelled at the portable level; at the SSE2 level
// the weighted operations (Blend, AddBlend, SubBlend) have their own arithmetic and the others draw as the
// portable ones.

#include "blit/blit_types.h"

class CQorvuSurface;

namespace reference {

enum class ReferenceLevel {
    Portable,
    Sse2,
};

enum class ReferenceResult {
    NotModelled, // the operation's rules are not in the model yet; nothing was changed
    Refused,     // nothing drawn, the content mark kept
    Ran,         // a kernel would have run: pixels drawn as clipping allows, the content mark cleared
};

ReferenceResult ReferenceBlit(const BlitDesc& desc, CQorvuSurface* dst,
                              ReferenceLevel level = ReferenceLevel::Portable);

} // namespace reference
