/*
 * Shows a number as a row of digit sprites inside one container sprite. Build gives each sprite
 * its own cell surface; SetValue copies the wanted digits from the shared strip into those cells,
 * hides the leading ones and shifts the container for the alignment. The other setters act on the
 * existing sprites, and Release undoes Build, after which Build may run again.
 */
#include "ui/image/number_display.h"

#include <new>

#include "blit/blit_dispatch.h"
#include "blit/surface.h"
#include "ovgl/memory_allocator.h"
#include "ui/image/digit_strips.h"
#include "ui/sprite/sprite_manager.h"

int NumberDisplay::Build(const NumberDisplaySetup& setup, uint32_t align, ovgl::IMemoryAllocator* from)
{
    if (from == nullptr || align > 2 || built != 0) {
        return 0;
    }
    allocator = from;
    alignment = align;
    // The strip's surface is borrowed: FreeDigits forgets it but does not delete it.
    const DigitStrip digits = GetDigitStrip(setup.strip);
    if (digits.cellWidth == 0 || digits.cellHeight == 0 || digits.surface == nullptr) {
        return 0;
    }
    cellWidth = digits.cellWidth;
    cellHeight = digits.cellHeight;
    spacing = setup.spacing;
    digitCount = setup.digitCount >= 1 && setup.digitCount <= kNumberDisplayMaxDigits ? setup.digitCount : 0;
    x = setup.x;
    y = setup.y;
    strip = digits.surface;
    if (digitCount == 0) {
        return 0;
    }
    if (container.Create(from, FieldPoint{x, y}, setup.priority, Size{(cellWidth + spacing) * digitCount, cellHeight},
                         setup.parent, 0) == 0) {
        return 0;
    }
    void* block = from->Alloc(sizeof(CQorvuSprite) * size_t(digitCount), &ovgl::kProgramRecord);
    if (block == nullptr) {
        container.Release();
        return 0;
    }
    digitSprites = static_cast<CQorvuSprite*>(block);
    // All sprites are constructed before any cell is made, because FreeDigits destroys all
    // digitCount of them; its argument only tells how many have a cell.
    for (int i = 0; i < digitCount; ++i) {
        new (&digitSprites[i]) CQorvuSprite();
    }
    for (int i = 0; i < digitCount; ++i) {
        CQorvuSurface* cell = NewSurface(from);
        if (cell == nullptr || !cell->Create(cellWidth, cellHeight, from)) {
            // This cell is not attached yet, so it is deleted here and FreeDigits gets i. After
            // SetSurface the sprite has its cell, hence i + 1 below.
            DeleteSurface(cell);
            FreeDigits(i);
            return 0;
        }
        CQorvuSprite& sprite = digitSprites[i];
        sprite.SetSurface(cell, setup.priority, &container, int32_t(BlitOp::Blend));
        sprite.Move(GetDigitOffset(i));
        sprite.Resize(Size{cellWidth, cellHeight});
        sprite.SetVisible(0);
        if (AddSpriteToTopScreen(&sprite) == 0) {
            FreeDigits(i + 1);
            return 0;
        }
    }
    built = 1;
    shown = 1;
    return 1;
}

void NumberDisplay::FreeDigits(int made)
{
    for (int i = 0; i < digitCount; ++i) {
        CQorvuSprite& sprite = digitSprites[i];
        if (i < made) {
            DeleteSurface(sprite.m_desc.source);
        }
        // The sprites were built by placement new in one block, so each is destroyed by hand
        // before the block is freed.
        sprite.RemoveFromManager();
        sprite.ResetState();
        sprite.~CQorvuSprite();
    }
    allocator->Free(digitSprites);
    digitSprites = nullptr;
    container.Release();
    digitCount = 0;
    built = 0;
    shown = 0;
    strip = nullptr;
}

void NumberDisplay::Release()
{
    if (built == 0 || strip == nullptr) {
        return;
    }
    FreeDigits(digitCount);
}

void NumberDisplay::SetValue(int value)
{
    if (built == 0) {
        return;
    }
    // The value is not stored, so it must be set again once the display is shown.
    if (shown == 0) {
        for (int j = 0; j < digitCount; ++j) {
            digitSprites[j].SetVisible(0);
        }
        return;
    }
    // Callers pass counts and amounts; a negative value shows as 0.
    uint32_t v = value < 0 ? 0 : uint32_t(value);
    // Lowest digit first: 407 in five places gives 7, 0, 4, 0, 0 and used 3. Zero keeps used at 1
    // and shows one 0; digits beyond digitCount are dropped.
    int digits[kNumberDisplayMaxDigits] = {};
    int used = 1;
    for (int k = 0; k < digitCount; ++k) {
        digits[k] = int(v % 10);
        v /= 10;
        if (digits[k] != 0) {
            used = k + 1;
        }
    }
    for (int j = 0; j < digitCount; ++j) {
        CQorvuSprite& sprite = digitSprites[j];
        if (j < digitCount - used) {
            sprite.SetVisible(0);
            continue;
        }
        sprite.SetVisible(1);
        BlitDesc copy;
        copy.source = strip;
        // For 407 in five places, sprites 0 and 1 are hidden and sprite 2 takes digits[2], the 4,
        // from 4 cell widths into the strip.
        copy.srcX = digits[digitCount - 1 - j] * cellWidth;
        copy.srcW = cellWidth;
        copy.srcH = cellHeight;
        copy.dstW = cellWidth;
        copy.dstH = cellHeight;
        copy.op = int32_t(BlitOp::Copy);
        BlitDispatch(copy, sprite.m_desc.source);
    }
    const int32_t step = cellWidth + spacing;
    const int32_t hidden = digitCount - used;
    // With x 100, step 10 and 2 hidden digits, alignment 0 puts the container at 80, alignment 2
    // at 90 and alignment 1 at 100, so the hidden cells do not shift the number.
    int32_t left = x;
    if (alignment == 0) {
        left = x - step * hidden;
    } else if (alignment == 2) {
        left = x - step * hidden / 2;
    }
    container.Move(FieldPoint{left, y});
}

void NumberDisplay::SetAlpha(uint8_t alpha)
{
    // The null test matters after a Build that set digitCount but failed before allocating the
    // sprites.
    for (int j = 0; j < digitCount && digitSprites != nullptr; ++j) {
        digitSprites[j].SetAlpha(alpha);
    }
}

void NumberDisplay::SetPriority(uint32_t priority)
{
    if (container.m_priority == priority) {
        return;
    }
    container.m_priority = priority;
    for (int j = 0; j < digitCount && digitSprites != nullptr; ++j) {
        CQorvuSprite& sprite = digitSprites[j];
        sprite.m_priority = priority;
        // The priority is written directly, so a managed sprite must also be repositioned by its
        // manager.
        if (CQorvuSpriteManager* manager = sprite.GetManager()) {
            manager->RepositionSprite(&sprite);
        }
    }
}

void NumberDisplay::SetTint(uint32_t tint)
{
    for (int j = 0; j < digitCount && digitSprites != nullptr; ++j) {
        digitSprites[j].m_desc.tint = tint;
    }
}

void NumberDisplay::MoveTo(int32_t newX, int32_t newY)
{
    // Moves by the difference, which keeps the alignment shift: x 100 with the container at 80,
    // moved to 150, gives 130. The old x and y are needed here, so they are updated afterwards.
    container.Move(FieldPoint{container.m_x + (newX - x), container.m_y + (newY - y)});
    x = newX;
    y = newY;
}
