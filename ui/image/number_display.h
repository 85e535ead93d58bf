#pragma once

#include <cstdint>

#include "ui/sprite/image_sprite.h"

class CField;
class CQorvuSprite;
class CQorvuSurface;

namespace ovgl {
class IMemoryAllocator;
}

struct NumberDisplaySetup {
    int32_t strip; // digit strip number
    int32_t spacing;
    int32_t digitCount; // 1..15
    uint32_t priority;
    CField* parent;
    int32_t x;
    int32_t y;
};

constexpr int kNumberDisplayMaxDigits = 15;

// A row of digit sprites showing a number with a digit strip, without leading zeros.
struct NumberDisplay {
    int32_t digitCount = 0;
    int32_t cellWidth = 0;
    int32_t cellHeight = 0;
    int32_t spacing = 0;
    int32_t x = 0;
    int32_t y = 0;
    CQorvuSurface* strip = nullptr;
    CQorvuSprite* digitSprites = nullptr;
    CImageSprite container; // positioning parent of the digits, never in a layer
    int32_t built = 0;
    int32_t shown = 0;
    uint32_t alignment = 0; // 0 left, 1 right, 2 centred
    ovgl::IMemoryAllocator* allocator = nullptr;

    NumberDisplay() = default;
    ~NumberDisplay() { Release(); }
    NumberDisplay(const NumberDisplay&) = delete;
    NumberDisplay& operator=(const NumberDisplay&) = delete;

    int Build(const NumberDisplaySetup& setup, uint32_t align, ovgl::IMemoryAllocator* from);
    void Release();
    void SetValue(int value);
    void SetAlpha(uint8_t alpha);
    void SetPriority(uint32_t priority);
    void SetTint(uint32_t tint);
    void MoveTo(int32_t newX, int32_t newY);
    FieldPoint GetDigitOffset(int i) const { return FieldPoint{i * (cellWidth + spacing), 0}; }

private:
    // The sprites and surfaces made so far; used when Build stops half way.
    void FreeDigits(int made);
};
