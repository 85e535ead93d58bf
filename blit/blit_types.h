#pragma once

#include <cstdint>

class CQorvuSurface;

// How source and destination combine (the descriptor's op word). Values 12 to 15 have no kernels.
enum class BlitOp : int32_t {
    Copy = 0,
    CopyMaxAlpha = 1,
    Blend = 2,
    BlendMaxAlpha = 3,
    Add = 4,
    AddMaxAlpha = 5,
    AddBlend = 6,
    AddBlendMaxAlpha = 7,
    Sub = 8,
    SubMaxAlpha = 9,
    SubBlend = 10,
    SubBlendMaxAlpha = 11,
};

// Sampling: None draws pixel for pixel (mirroring by negative extents), the others scale.
enum class BlitFilter : int32_t {
    None = 0,
    Bilinear = 1,
    Nearest = 2,
};

// What a kernel does with depth; chosen by the dispatcher from the flags, the constant depth and the planes.
enum class DepthMode : uint8_t {
    None,
    Test,
    Write,
    TestWrite,
    ConstTest,
    ConstWrite,
    ConstTestWrite,
};

// The instruction set of the kernels; the value is ORed into the kernel index.
enum class SimdLevel : uint32_t {
    Portable = 0,
    Sse2 = 0x200,
};

constexpr uint32_t kNeutralTint = 0x40404040u;
constexpr uint32_t kNoGlobalAlpha = 255;

// A blit as the caller describes it (17 words). BlitDispatch reads it and never changes it.
struct BlitDesc {
    CQorvuSurface* source = nullptr;
    int32_t srcX = 0;
    int32_t srcY = 0;
    int32_t srcW = 0; // negative walks the source backwards
    int32_t srcH = 0;
    int32_t dstX = 0;
    int32_t dstY = 0;
    int32_t dstW = 0; // negative mirrors unscaled blits only
    int32_t dstH = 0;
    uint32_t alpha = kNoGlobalAlpha; // low byte: 0..255, 255 means none
    uint32_t tint = kNeutralTint;    // 0x40 per byte is 1.0
    uint32_t constDepth = 0;         // 0: none
    uint32_t spare = 0;              // staged, read by no kernel
    int32_t depthTest = 0;
    int32_t depthWrite = 0;
    int32_t filter = 0; // BlitFilter
    int32_t op = 0;     // BlitOp
};

// The staging block inside every destination surface: what the kernel of one blit reads.
// Destination rectangle before source rectangle, the reverse of the descriptor.
struct BlitJob {
    CQorvuSurface* dst = nullptr;
    CQorvuSurface* src = nullptr;
    int32_t dstX = 0;
    int32_t dstY = 0;
    int32_t dstW = 0;
    int32_t dstH = 0;
    int32_t srcX = 0;
    int32_t srcY = 0;
    int32_t srcW = 0;
    int32_t srcH = 0;
    uint32_t alpha = 0xFF; // only the low byte is staged; the other three keep what they held
    uint32_t tint = kNeutralTint;
    uint32_t constDepth = 0;
    uint32_t spare = 0;

    uint32_t AlphaByte() const { return alpha & 0xFFu; }
};
