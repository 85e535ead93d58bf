/*
 * Turns a value into a pixel length and spreads it over a row of segment sprites, with optional
 * digits next to them. BarSegments works on a GaugeBar record held by the caller: Create fills it
 * and allocates the sprites and one cut-out surface, SetValue moves the displayed value and lays
 * the sprites out again, and Release gives the allocations back. CBarWithNumber wraps one such
 * record in a view and sends each new value to both the segments and the digits. The m_built flag
 * and the m_segmentSprites pointer tell the functions whether there is a bar to work on.
 */
#include "ui/widget/bar_with_number.h"

#include <algorithm>
#include <cstdio>
#include <new>

#include "blit/surface.h"
#include "ovgl/memory_allocator.h"
#include "ovgl/system.h"
#include "platform/err_log_file.h"
#include "ui/image/image_set_cache.h"
#include "ui/sprite/sprite.h"
#include "ui/sprite/sprite_manager.h"

namespace BarSegments {

namespace {

// The sprites were constructed in one raw block, so each is taken out of its manager, reset and
// destroyed by hand before the block is freed. This needs bar.m_allocator, so it must run before
// the record is cleared.
void FreeSprites(GaugeBar& bar, int count)
{
    for (int i = 0; i < count; ++i) {
        CQorvuSprite& sprite = bar.m_segmentSprites[i];
        sprite.RemoveFromManager();
        sprite.ResetState();
        sprite.~CQorvuSprite();
    }
    bar.m_allocator->Free(bar.m_segmentSprites);
    bar.m_segmentSprites = nullptr;
}

// The layout of the filled pixels over the segments.
void LayOut(GaugeBar& bar, int64_t filled)
{
    // Each step uses up one segment width of what is left to fill. With a width of 10 and 25
    // filled pixels, the first three segments show 10, 10 and 5 pixels and the rest are hidden.
    const int32_t w = bar.m_segmentWidth;
    for (int i = 0; i < bar.m_segmentCount; ++i, filled -= w) {
        CQorvuSprite& sprite = bar.m_segmentSprites[i];
        if (filled <= 0) {
            sprite.SetVisible(0);
            continue;
        }
        sprite.SetVisible(bar.m_visible);
        int32_t shownWidth = w;
        // A segment with more to fill after it draws straight from the sheet. The last filled one,
        // even when exactly full, draws from the cut-out surface, where the picture starts at 0,
        // 0.
        if (filled > w) {
            sprite.m_desc.source = bar.m_sheetSurface;
            sprite.SetSourceRect(Rect{bar.m_imageRect[0], bar.m_imageRect[1], w, bar.m_height});
        } else {
            shownWidth = int32_t(filled);
            sprite.m_desc.source = bar.m_cutSegmentSurface;
            sprite.SetSourceRect(Rect{0, 0, shownWidth, bar.m_height});
        }
        sprite.Resize(Size{shownWidth, bar.m_height});
        // Rightward, segment 0 starts at the origin; leftward, it ends there. Leftward from 100
        // with a width of 10, segment 2 would start at 70; showing 5 pixels it moves to 75, so its
        // right edge meets segment 1 at 80.
        int32_t x = bar.m_direction != 0 ? bar.m_originX + i * w : bar.m_originX - (i + 1) * w;
        if (bar.m_direction == 0 && shownWidth < w) {
            x += w - shownWidth; // a partial leftward segment ends at the previous one
        }
        sprite.Move(FieldPoint{x, bar.m_originY});
    }
}

} // namespace

int Create(GaugeBar& bar, int32_t x, int32_t y, int32_t pictureIndex, int32_t segmentWidth, int32_t barLength,
           int32_t maximum, uint32_t priority, CField* parent, ovgl::IMemoryAllocator* allocator)
{
    // Refusing a bar that is already built keeps its sprites and surface from being overwritten
    // and lost. A maximum of 0 is accepted; the filled length then stays 0.
    if (segmentWidth <= 0 || maximum < 0 || barLength <= 0 || allocator == nullptr || bar.m_built != 0) {
        char line[96];
        std::snprintf(line, sizeof(line), "gauge: bar refused (segment width %d, length %d, maximum %d)\n",
                      int(segmentWidth), int(barLength), int(maximum));
        LogLine(line);
        return 0;
    }
    Rect picture{};
    CQorvuSurface* sheet = FindImageRect(pictureIndex, &picture);
    if (sheet == nullptr || picture.w <= 0 || picture.h <= 0) {
        char line[64];
        std::snprintf(line, sizeof(line), "gauge: segment picture %d is missing\n", int(pictureIndex));
        LogLine(line);
        return 0;
    }
    // Rightward by default. A leftward bar needs m_direction set to 0 after this call and before
    // the next SetValue.
    bar.m_direction = 1;
    bar.m_originX = x;
    bar.m_originY = y;
    bar.m_maximum = maximum;
    bar.m_segmentWidth = segmentWidth;
    bar.m_length = uint32_t(barLength);
    // Rounded up so that a partial last segment gets a sprite: length 95 with width 10 gives 94 /
    // 10 + 1 = 10, and length 90 gives 9.
    bar.m_segmentCount = (barLength - 1) / segmentWidth + 1;
    bar.m_height = picture.h;
    bar.m_imageRect[0] = picture.x;
    bar.m_imageRect[1] = picture.y;
    bar.m_imageRect[2] = picture.w;
    bar.m_imageRect[3] = picture.h;
    bar.m_displayedValue = float(maximum);
    bar.m_sheetSurface = sheet;
    bar.m_allocator = allocator;

    CQorvuSurface* cut = NewSurface(allocator);
    if (cut == nullptr || !cut->Create(segmentWidth, picture.h, allocator)) {
        DeleteSurface(cut);
        bar.Reset();
        return 0;
    }
    // The copied width is limited to the picture, so pixels beyond it on the sheet do not get into
    // the cut-out.
    BlitCopy(Rect{picture.x, picture.y, segmentWidth < picture.w ? segmentWidth : picture.w, picture.h}, sheet, cut, 0,
             0);
    void* block = allocator->Alloc(sizeof(CQorvuSprite) * size_t(bar.m_segmentCount), &ovgl::kProgramRecord);
    if (block == nullptr) {
        DeleteSurface(cut);
        bar.Reset();
        return 0;
    }
    bar.m_cutSegmentSurface = cut;
    bar.m_segmentSprites = static_cast<CQorvuSprite*>(block);
    // The whole array is constructed before the first sprite is added to the screen, so a failure
    // in the next loop can destroy the full count.
    for (int i = 0; i < bar.m_segmentCount; ++i) {
        new (&bar.m_segmentSprites[i]) CQorvuSprite();
    }
    for (int i = 0; i < bar.m_segmentCount; ++i) {
        CQorvuSprite& sprite = bar.m_segmentSprites[i];
        sprite.SetSurface(sheet, priority, parent, int32_t(BlitOp::Blend));
        sprite.SetVisible(0);
        sprite.m_desc.depthTest = 1;
        sprite.m_desc.depthWrite = 1;
        // Provisional values: LayOut gives each filled segment its real source, size and position
        // at the next SetValue.
        sprite.SetSourceRect(Rect{0, 0, segmentWidth, picture.h});
        sprite.Resize(Size{segmentWidth, picture.h});
        if (AddSpriteToTopScreen(&sprite) == 0) {
            // FreeSprites still reads the allocator and the sprite pointer from the record, so
            // Reset comes last.
            FreeSprites(bar, bar.m_segmentCount);
            DeleteSurface(cut);
            bar.Reset();
            return 0;
        }
    }
    bar.m_targetValue = 0;
    bar.m_built = 1;
    bar.m_visible = 1;
    return 1;
}

// Rounds down: 50 of 200 on a 120 pixel bar gives 30. The result is not limited to the bar length,
// so 300 of 200 gives 180. The value is taken as unsigned and must not be negative.
uint32_t ValueToPixels(const GaugeBar& bar, int32_t value)
{
    if (bar.m_maximum <= 0) {
        return 0;
    }
    return uint32_t(uint64_t(uint32_t(value)) * bar.m_length / uint32_t(bar.m_maximum));
}

void SetValue(GaugeBar& bar, int32_t value, float factor)
{
    // Both values are updated even when the bar is not built. Repeated calls with a small factor
    // ease the bar: from 100 toward 0 with factor 0.25 it shows 75, then 56.25.
    bar.m_targetValue = value;
    bar.m_displayedValue = (1.0f - factor) * bar.m_displayedValue + factor * float(value);
    if (bar.m_built == 0 || bar.m_segmentSprites == nullptr) {
        return;
    }
    // 64-bit so a large value times the length cannot wrap; a value past the maximum fills the bar to
    // its length, not the last segment's full width beyond it.
    const int64_t shown = int64_t(bar.m_displayedValue);
    // The fraction of the displayed value is dropped before scaling: 75.9 of 100 on 200 pixels
    // fills 150.
    const int64_t filled = bar.m_maximum > 0 ? shown * int64_t(bar.m_length) / bar.m_maximum : 0;
    LayOut(bar, std::min(filled, int64_t(bar.m_length)));
}

void SetVisible(GaugeBar& bar, int visible)
{
    for (int i = 0; i < bar.m_segmentCount && bar.m_segmentSprites != nullptr; ++i) {
        bar.m_segmentSprites[i].SetVisible(visible);
    }
    // Stored as well as applied, because LayOut gives this flag to the filled segments at each
    // later SetValue.
    bar.m_visible = visible;
}

void SetShown(GaugeBar& bar, int shown)
{
    bar.m_visible = shown;
}

void SetPriority(GaugeBar& bar, uint32_t priority)
{
    for (int i = 0; i < bar.m_segmentCount && bar.m_segmentSprites != nullptr; ++i) {
        CQorvuSprite& sprite = bar.m_segmentSprites[i];
        sprite.m_priority = priority;
        // The priority was written straight into the sprite, so its manager has to reposition it
        // before the new order counts.
        if (CQorvuSpriteManager* manager = sprite.GetManager()) {
            manager->RepositionSprite(&sprite);
        }
    }
}

void SetAlpha(GaugeBar& bar, uint8_t alpha)
{
    for (int i = 0; i < bar.m_segmentCount && bar.m_segmentSprites != nullptr; ++i) {
        bar.m_segmentSprites[i].SetAlpha(alpha);
    }
}

void Release(GaugeBar& bar)
{
    // A second call finds null pointers and frees nothing. m_segmentCount keeps its old value,
    // which is why the loops above also test m_segmentSprites. The sheet came from FindImageRect
    // and is only forgotten here, not deleted.
    if (bar.m_segmentSprites != nullptr && bar.m_allocator != nullptr) {
        FreeSprites(bar, bar.m_segmentCount);
    }
    DeleteSurface(bar.m_cutSegmentSurface);
    bar.m_cutSegmentSurface = nullptr;
    bar.m_built = 0;
    bar.m_allocator = nullptr;
    bar.m_sheetSurface = nullptr;
}

} // namespace BarSegments

CBarWithNumber::CBarWithNumber()
{
    m_flags = ViewFlags::kTakesInput | ViewFlags::kPassEvents;
    // Named with CView because the override in this class reads m_bar, which Reset has not
    // prepared yet.
    CView::SetVisible(1);
    m_bar.Reset();
}

CBarWithNumber::~CBarWithNumber()
{
    BarSegments::Release(m_bar);
    m_number.Release();
}

int CBarWithNumber::Build(const BarWithNumberSetup& setup)
{
    if (setup.allocator == nullptr) {
        LogLine("gauge: built without an allocator\n");
        return 0;
    }
    // Priorities stack the parts: the frame at the setup's priority, segments one above, digits
    // two above. A missing frame picture does not stop the build.
    m_setup = setup;
    m_id = setup.id;
    m_allocator = setup.allocator;
    m_priority = setup.priority;
    SetParent(setup.parent);
    Place(setup.rect);
    if (setup.frameImage != -1) {
        Rect frame{};
        if (CQorvuSurface* sheet = FindImageRect(setup.frameImage, &frame)) {
            CreateSprite(Rect{0, 0, setup.rect.w, setup.rect.h});
            if (m_sprite != nullptr) {
                m_sprite->m_desc.source = sheet;
                m_sprite->SetSourceRect(Rect{frame.x, frame.y, setup.rect.w, setup.rect.h});
                AttachSprites();
            }
        }
    }
    // A bar that cannot be made stays inactive; the number still shows.
    BarSegments::Create(m_bar, setup.barX, setup.barY, setup.segmentImage, setup.segmentWidth, setup.barLength,
                        setup.maximum, setup.priority + 1, this, setup.allocator);
    if (setup.digitCount == 0) {
        SetValue(0); // a bar without figures
        return 1;
    }
    const NumberDisplaySetup digits{setup.digitStrip, setup.digitSpacing, setup.digitCount, setup.priority + 2, this,
                                    setup.digitsX,    setup.digitsY};
    if (m_number.Build(digits, 2, setup.allocator) == 0) {
        return 0;
    }
    // Create starts the displayed value at the maximum; this jump replaces it with 0 and lays the
    // segments out for the first time.
    SetValue(0);
    return 1;
}

void CBarWithNumber::ReleaseSprite()
{
    BarSegments::Release(m_bar);
    m_number.Release();
    CView::ReleaseSprite();
}

void CBarWithNumber::SetVisible(int flag)
{
    if (m_number.built != 0) {
        m_number.shown = flag;
        // Setting the current value again passes the new shown flag on to the digits.
        m_number.SetValue(m_value);
    }
    if (m_bar.m_built != 0) {
        BarSegments::SetVisible(m_bar, flag);
    }
    CView::SetVisible(flag);
}

void CBarWithNumber::SetValue(int32_t value)
{
    m_number.SetValue(value);
    BarSegments::SetValue(m_bar, value, 1.0f);
    // Kept so that SetVisible can set the same value again.
    m_value = value;
}

void CBarWithNumber::SetPriority(uint32_t priority)
{
    // The same offsets as in Build, so the segments stay above the frame and the digits above the
    // segments.
    CView::SetPriority(priority);
    BarSegments::SetPriority(m_bar, priority + 1);
    m_number.SetPriority(priority + 2);
}
