/*
 * Draws a small map with one tinted marker per city, coloured by the force that holds it. Create
 * builds the background surface and the marker sprites. After that either UpdateColors reads the
 * world's cities and makes the focused ones blink as Animate advances the phase, or, in fixed
 * mode, SetFixedColors supplies the colours and the world is never read. Each tint is kept both in
 * m_tints, which RenderTo uses, and in the marker sprite, so the two must change together.
 */
#include "info/details_minimap_view.h"

#include <new>

#include "blit/surface.h"
#include "ovgl/system.h"
#include "ui/draw/draw_utils.h"
#include "ui/image/image_set_cache.h"
#include "ui/sprite/image_sprite.h"
#include "ui/sprite/sprite_manager.h"
#include "ui/view/view_objects.h"
#include "world/city.h"
#include "world/district.h"
#include "world/force.h"
#include "world/force_colors.h"

namespace {

constexpr int kMapSet = 85;
constexpr int kBackgroundImage = 1142;
constexpr int kMarkerImage = 1143;

// The top left corner of each city's marker inside the view, by city id.
constexpr FieldPoint kMarkerOffsets[kCityCount] = {
    {167, 5},   {148, 19}, {132, 19},  {138, 34},  {118, 51}, {99, 41},  {136, 43}, {154, 45}, {154, 65}, {141, 67},
    {129, 58},  {120, 63}, {112, 72},  {121, 81},  {94, 68},  {61, 69},  {31, 67},  {9, 43},   {149, 80}, {145, 96},
    {170, 84},  {186, 87}, {189, 99},  {135, 110}, {98, 78},  {106, 86}, {92, 88},  {118, 97}, {74, 84},  {97, 99},
    {110, 117}, {87, 111}, {114, 133}, {87, 130},  {69, 96},  {47, 79},  {27, 90},  {40, 108}, {16, 99},  {42, 129},
};

uint32_t Channel(uint32_t colour, int shift)
{
    return (colour >> shift) & 0xFFu;
}

} // namespace

// Scales each of the four channels, alpha included, from 0..255 down to 0..64, the full level of
// these tints. By integer division 255 gives 64, 128 gives 32 and 3 gives 0. A number outside the
// colour table gives the neutral tint.
uint32_t MakeForceMarkerTint(int colorNumber)
{
    if (colorNumber < 0 || colorNumber >= kForceColorCount) {
        return kNeutralTint;
    }
    const uint32_t colour = GetForceColor(colorNumber, 0);
    uint32_t tint = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        tint |= (Channel(colour, shift) * 64u / 255u) << shift;
    }
    return tint;
}

CDIMinimapView::~CDIMinimapView()
{
    CDIMinimapView::ReleaseSprite();
}

void CDIMinimapView::Create(const Rect& rect, ovgl::IMemoryAllocator* allocator, int32_t id, uint32_t priority,
                            CView* parent, int fixedMode)
{
    // Must be set before UpdateColors runs at the end, which in fixed mode has to return without
    // touching the world.
    m_fixed = fixedMode;
    m_viewAllocator = allocator != nullptr ? allocator : ovgl::GetRootAllocator();
    m_allocator = m_viewAllocator;
    m_rect = rect;
    m_id = id;
    m_priority = priority;
    // The starting value matters for cities without a force, which UpdateColors passes over, and
    // in fixed mode until SetFixedColors is called.
    for (uint32_t& tint : m_tints) {
        tint = kNeutralTint;
    }
    SetParent(parent);
    Place(rect);
    // One load covers the background and all the markers; the set is released after the loop, and
    // only if this load succeeded.
    const int held = LoadImageSet(kMapSet);
    CreateSprite(Rect{0, 0, rect.w, rect.h});
    m_background = NewSurface(m_viewAllocator);
    if (m_background != nullptr && m_background->Create(rect.w, rect.h, m_viewAllocator)) {
        m_background->SetFlags(uint16_t(m_background->Flags() | kSurfaceHasAlpha));
        // Cleared first, so the surface holds no stray pixels if the background image isn't found.
        m_background->FillRect(Rect{0, 0, rect.w, rect.h}, 0, 0);
        Rect source{};
        if (CQorvuSurface* sheet = FindImageRect(kBackgroundImage, &source)) {
            // An image of the view's own size is copied as it is; another size is stretched to the
            // view with bilinear filtering.
            const bool same = source.w == rect.w && source.h == rect.h;
            BlitRectAlpha(Rect{0, 0, rect.w, rect.h}, source, m_background, sheet, kNoGlobalAlpha,
                          same ? BlitFilter::None : BlitFilter::Bilinear, BlitOp::Copy);
        }
        if (m_sprite != nullptr) {
            // The sprite only borrows this surface; the view keeps ownership, and ReleaseSprite
            // has to cut the link before deleting it.
            m_sprite->m_desc.source = m_background;
            SetSpriteSourceRect(Rect{0, 0, rect.w, rect.h});
        }
    } else {
        DeleteSurface(m_background);
        m_background = nullptr;
    }
    for (int i = 0; i < kCityCount; ++i) {
        CImageSprite* marker = NewViewObject<CImageSprite>(m_viewAllocator);
        // Markers are created under the parent, so the view's own corner is added: with rect at
        // 100, 50 the marker of city 0 lies at 267, 55.
        const FieldPoint at{rect.x + kMarkerOffsets[i].x, rect.y + kMarkerOffsets[i].y};
        if (marker == nullptr ||
            marker->Create(m_viewAllocator, at, priority + 1, Size{kMarkerSize, kMarkerSize}, parent, 1) == 0) {
            DeleteViewObject(m_viewAllocator, marker);
            // This city goes without a marker; the other methods skip null entries.
            continue;
        }
        BlitImageToRect(Rect{0, 0, kMarkerSize, kMarkerSize}, kMarkerImage, marker->GetOwnSurface(), BlitOp::Blend,
                        BlitFilter::None);
        m_markers[i] = marker;
    }
    if (held != 0) {
        ReleaseImageSet(kMapSet);
    }
    UpdateColors();
}

// The three focus setters exclude each other: each clears the other two, and passing null ends the
// blinking. The markers change at the next UpdateColors.
void CDIMinimapView::SetFocusCity(CCity* city)
{
    m_focusCity = city;
    m_focusCorps = nullptr;
    m_focusForce = nullptr;
}

void CDIMinimapView::SetFocusCorps(CDistrict* corps)
{
    m_focusCity = nullptr;
    m_focusCorps = corps;
    m_focusForce = nullptr;
}

void CDIMinimapView::SetFocusForce(CForce* force)
{
    m_focusCity = nullptr;
    m_focusCorps = nullptr;
    m_focusForce = force;
}

// Does nothing outside fixed mode. The array must hold kCityCount colour numbers in city id order;
// a negative one gives the neutral tint.
void CDIMinimapView::SetFixedColors(const int32_t* colors)
{
    if (m_fixed == 0 || colors == nullptr) {
        return;
    }
    for (int i = 0; i < kCityCount; ++i) {
        m_tints[i] = colors[i] < 0 ? kNeutralTint : MakeForceMarkerTint(colors[i]);
        if (m_markers[i] != nullptr) {
            m_markers[i]->m_desc.tint = m_tints[i];
        }
    }
}

void CDIMinimapView::UpdateColors()
{
    if (m_fixed != 0) {
        return; // the world may not even be loaded
    }
    // A triangle wave over one phase: 0 at phase 0, 0.5 at 0.25, 1 at 0.5, and back to 0.5 at
    // 0.75.
    const float f = m_phase < 0.5f ? 2 * m_phase : 2 * (1 - m_phase);
    const bool anyFocus = m_focusCity != nullptr || m_focusCorps != nullptr || m_focusForce != nullptr;
    for (int i = 0; i < kCityCount; ++i) {
        if (m_markers[i] == nullptr) {
            continue;
        }
        CCity* city = GetCity(i);
        CForce* force = city != nullptr ? GetForce(city->GetForceIndex()) : nullptr;
        if (city == nullptr || force == nullptr) {
            continue; // keeps its tint
        }
        const CDistrict* corps = GetDistrict(city->GetDistrictIndex());
        uint32_t tint = MakeForceMarkerTint(force->GetColorIndex());
        // The null test on corps is needed: with a city or force in focus m_focusCorps is null,
        // and a city without a corps would otherwise match it and blink.
        if (anyFocus && (city == m_focusCity || force == m_focusForce || (corps != nullptr && corps == m_focusCorps))) {
            // Alpha is kept and the three lower channels move towards 64, the full level. A
            // channel of 20 at f = 0.5 becomes (64 - 20) * 0.5 + 20 = 42.
            uint32_t blinked = tint & 0xFF000000u;
            for (int shift = 0; shift < 24; shift += 8) {
                const float c = float(Channel(tint, shift));
                blinked |= uint32_t((64 - c) * f + c) << shift;
            }
            tint = blinked;
        }
        m_tints[i] = tint;
        m_markers[i]->m_desc.tint = tint;
    }
}

void CDIMinimapView::Animate(float seconds)
{
    m_phase += seconds;
    // Keeps only the fraction, so one blink lasts a second and a long pause does no harm: 0.5 plus
    // 2.25 seconds gives 2.75 and then 0.75. A negative result restarts at 0.
    m_phase -= float(int(m_phase));
    if (m_phase < 0) {
        m_phase = 0;
    }
    UpdateColors();
    for (CView* child = m_firstChild; child != nullptr; child = child->m_nextSibling) {
        child->Animate(seconds);
    }
}

// Paints the map straight onto a given surface, shifted by dx and dy, with the background first so
// that the markers lie over it. The tint comes from m_tints, not from the sprites.
void CDIMinimapView::RenderTo(CQorvuSurface* target, int32_t dx, int32_t dy)
{
    if (target == nullptr) {
        return;
    }
    if (m_background != nullptr) {
        BlitRectAlpha(Rect{m_rect.x + dx, m_rect.y + dy, m_rect.w, m_rect.h}, Rect{0, 0, m_rect.w, m_rect.h}, target,
                      m_background, kNoGlobalAlpha, BlitFilter::None, BlitOp::Blend);
    }
    for (int i = 0; i < kCityCount; ++i) {
        if (m_markers[i] == nullptr || m_markers[i]->GetOwnSurface() == nullptr) {
            continue;
        }
        const Rect to{m_markers[i]->m_x + dx, m_markers[i]->m_y + dy, kMarkerSize, kMarkerSize};
        BlitRectTinted(to, Rect{0, 0, kMarkerSize, kMarkerSize}, target, m_markers[i]->GetOwnSurface(), m_tints[i],
                       kNoGlobalAlpha, BlitFilter::None, BlitOp::Blend);
    }
}

// Members are set to null as they are freed, so the destructor's call after an earlier release
// finds nothing left to free.
void CDIMinimapView::ReleaseSprite()
{
    for (CImageSprite*& marker : m_markers) {
        if (marker != nullptr) {
            marker->Release();
            DeleteViewObject(m_viewAllocator, marker);
            marker = nullptr;
        }
    }
    if (m_sprite != nullptr) {
        // The link goes before DestroySprite and the surface after it, so the sprite never points
        // at a deleted surface.
        m_sprite->m_desc.source = nullptr;
    }
    DestroySprite();
    DeleteSurface(m_background);
    m_background = nullptr;
}

void CDIMinimapView::SetVisible(int flag)
{
    // The markers are separate sprites, so each is switched here along with the view's own.
    for (CImageSprite* marker : m_markers) {
        if (marker != nullptr) {
            marker->SetVisible(flag);
        }
    }
    CView::SetVisible(flag);
}

int CDIMinimapView::AttachSprites()
{
    int ok = 1;
    for (CImageSprite* marker : m_markers) {
        // Only markers without a manager are added, so a repeated call adds none twice; a failure
        // makes the result 0 but doesn't stop the others.
        if (marker != nullptr && marker->GetManager() == nullptr && AddSpriteToTopScreen(marker) == 0) {
            ok = 0;
        }
    }
    return CView::AttachSprites() != 0 && ok != 0 ? 1 : 0;
}
