/*
 * Builds a clickable country map from one picture sprite and a button per city, and paints the
 * cities in the colours of the forces that hold them. Create copies the picture into a surface of
 * its own, places the buttons with blank state surfaces, then collects the colours and paints each
 * state through ColourCityButtons. A click reaches OnEvent, which latches the cities of the
 * clicked force, records that force and passes the event on to the owner. ReleaseSprite undoes
 * Create, and m_created tells both whether there is anything to do.
 */
#include "frontend/startup/startup_map.h"

#include "blit/surface.h"
#include "ovgl/system.h"
#include "platform/resources/frame_picture.h"
#include "ui/draw/draw_utils.h"
#include "ui/image/image_set_cache.h"
#include "ui/widget/city_select_map.h"
#include "world/city.h"
#include "world/force.h"
#include "world/force_colors.h"

namespace {

constexpr int kMapImageSet = 0;
constexpr int kMapImage = 118;
constexpr int kRawMapPicture = 310;
constexpr Size kRawMapSize{308, 400};
constexpr int kFirstCityShape = 229;
constexpr int kMarkerImage = 156;
constexpr int32_t kMarkerSize = 8;
constexpr uint32_t kNoColourTint = 0x00404040;
constexpr uint32_t kHoverTint = 0x20FFFFFF;
constexpr uint32_t kDownTint = 0x20000000;
constexpr uint32_t kColouredMarker = 0x40000000;
constexpr uint32_t kHoverAndPress = 0x30000;

} // namespace

// Quarters each colour channel and puts 0x20 in the top byte, so a force colour of 0xFF8040 gives
// 0x203F2010. The masks drop whatever the colour has in its own top byte. Colour -1 gets a plain
// grey with a top byte of zero instead.
uint32_t GetStartupMapTint(int32_t colour)
{
    if (colour == -1) {
        return kNoColourTint;
    }
    const uint32_t c = GetForceColor(colour, 0);
    return 0x20000000u | ((c >> 16 & 0xFF) / 4) << 16 | ((c >> 8 & 0xFF) / 4) << 8 | (c & 0xFF) / 4;
}

CStartupMap::CStartupMap()
{
    m_flags = ViewFlags::kNewView;
}

CStartupMap::~CStartupMap()
{
    // Named with its class because a destructor does not reach a derived override. After an
    // earlier release m_created is 0 and the call does nothing.
    CStartupMap::ReleaseSprite();
}

// m_created is set as the last step, so ReleaseSprite ignores a map whose Create failed; a failing
// path therefore has to give back on its own what it took.
int CStartupMap::Create(const StartupMapPlacement& placement, ovgl::IMemoryAllocator* allocator, int useRawPicture)
{
    if (m_created != 0 || placement.owner == nullptr) {
        return 0;
    }
    m_mapAllocator = allocator != nullptr ? allocator : ovgl::GetRootAllocator();
    m_placement = placement;
    m_selectedForce = -1;
    LoadImageSet(kMapImageSet);
    Rect src{0, 0, 0, 0};
    CQorvuSurface* sheet = nullptr;
    CQorvuSurface* raw = nullptr;
    if (useRawPicture != 0) {
        // The stored picture is padded clear to powers of two, the map in its top left corner.
        if (LoadPictureResource(kRawMapPicture, &raw, m_mapAllocator) != 0 && raw != nullptr &&
            raw->Width() >= kRawMapSize.w && raw->Height() >= kRawMapSize.h) {
            // A picture that fails to load or is smaller than the map leaves sheet null, and
            // Create then fails below.
            sheet = raw;
            src = Rect{0, 0, kRawMapSize.w, kRawMapSize.h};
        }
    } else {
        sheet = FindImageRect(kMapImage, &src);
    }
    m_mapSurface = sheet != nullptr ? NewSurface(m_mapAllocator) : nullptr;
    // Without a sheet no surface is made, so a missing picture and a failed allocation leave by
    // the same path, which also balances LoadImageSet.
    if (m_mapSurface == nullptr || !m_mapSurface->Create(src.w, src.h, m_mapAllocator)) {
        DeleteSurface(m_mapSurface);
        m_mapSurface = nullptr;
        ReleasePicture(&raw);
        ReleaseImageSet(kMapImageSet);
        return 0;
    }
    m_mapSurface->Clear();
    BlitRectAlpha(Rect{0, 0, src.w, src.h}, src, m_mapSurface, sheet, kNoGlobalAlpha, BlitFilter::None, BlitOp::Copy);
    // The map surface holds its own copy of the pixels by now, so the loaded picture can go.
    ReleasePicture(&raw);
    PlaceWithSprite(m_mapAllocator, 0x7FFF, placement.ownerPriority + 1, placement.owner,
                    Rect{placement.x, placement.y, src.w, src.h});
    if (m_sprite != nullptr) {
        // The sprite only borrows this surface; ReleaseSprite has to take it away again before
        // deleting it.
        m_sprite->m_desc.source = m_mapSurface;
        SetSpriteSourceRect(Rect{0, 0, src.w, src.h});
    }
    for (int i = 0; i < kCityCount; ++i) {
        CQorvuButton& button = m_cityButtons[i];
        const Rect area = GetCityAreaRect(i);
        // View and state surfaces are one pixel wider and higher than the city's area; both must
        // keep the same size.
        PlaceView(&button, m_mapAllocator, kFirstCityId + i, placement.ownerPriority + 2, this,
                  Rect{area.x, area.y, area.w + 1, area.h + 1});
        button.m_flags |= ViewFlags::kAlphaHitTest;
        button.m_parent = nullptr; // AddChild links it
        AddChild(&button);
        for (int s = 0; s < CQorvuButton::kStateCount; ++s) {
            CQorvuSurface* surface = NewSurface(m_mapAllocator);
            if (surface == nullptr || !surface->Create(area.w + 1, area.h + 1, m_mapAllocator)) {
                DeleteSurface(surface);
                // A state that gets no surface is left out, and the painting code skips it.
                continue;
            }
            surface->Clear();
            SetButtonStateSurface(&button, s, surface, nullptr);
        }
        button.m_flags |= ViewFlags::kOwnsStateSurfaces;
        button.SetVisible(1);
        const CCity* city = GetCity(i);
        const bool held = city != nullptr && city->GetForceIndex() != -1;
        // Cities that no force holds cannot be clicked and get no toggle behaviour. This is
        // decided once, here, and is not updated when colours are painted again.
        button.SetEnabled(held ? 1 : 0);
        if (held) {
            button.m_flags |= ViewFlags::kToggle;
        }
        button.Refresh();
    }
    int32_t colours[kCityCount];
    CollectCityForceColours(colours);
    ColourCityButtons(colours);
    m_created = 1;
    return 1;
}

// Writes one entry per city: a missing or invalid city or force gives -1, the value
// GetStartupMapTint treats as no force.
void CollectCityForceColours(int32_t colours[kCityCount])
{
    for (int c = 0; c < kCityCount; ++c) {
        const CCity* city = GetCity(c);
        const CForce* force = city != nullptr && city->IsValid() ? GetForce(city->GetForceIndex()) : nullptr;
        colours[c] = force != nullptr && force->IsValid() ? force->GetColorIndex() : -1;
    }
}

// Blanks the pixels but keeps the surfaces, so ColourCityButtons can paint into them again.
void CStartupMap::ClearCityButtonImages()
{
    for (CQorvuButton& button : m_cityButtons) {
        for (CQorvuSurface* surface : button.m_stateSurfaces) {
            if (surface != nullptr) {
                surface->Clear();
            }
        }
        button.Refresh();
    }
}

// Repaints the existing state surfaces, so Create must have made them first. Without the marker
// image nothing is painted; a missing city shape ends the loop and leaves the later cities as they
// were.
void CStartupMap::ColourCityButtons(const int32_t colours[kCityCount])
{
    Rect markerSrc;
    CQorvuSurface* markerSheet = FindImageRect(kMarkerImage, &markerSrc);
    for (int i = 0; i < kCityCount && markerSheet != nullptr; ++i) {
        Rect shapeSrc;
        CQorvuSurface* shapeSheet = FindImageRect(kFirstCityShape + i, &shapeSrc);
        if (shapeSheet == nullptr) {
            return;
        }
        const uint32_t tint = GetStartupMapTint(colours[i]);
        const Rect area = GetCityAreaRect(i);
        const FieldPoint site = GetCitySite(i);
        CQorvuButton& button = m_cityButtons[i];
        for (int s = 0; s < CQorvuButton::kStateCount; ++s) {
            CQorvuSurface* surface = button.m_stateSurfaces[s];
            if (surface == nullptr) {
                continue;
            }
            surface->Clear();
            const Rect shape{0, 0, shapeSrc.w, shapeSrc.h};
            BlitRectTinted(shape, shapeSrc, surface, shapeSheet, tint, kNoGlobalAlpha, BlitFilter::None, BlitOp::Copy);
            // The states differ by a second pass over the same shape: state 1 gets a white wash,
            // states 2 and 3 a black one, and the others keep the plain tint.
            if (s == 1) {
                BlitRectTinted(shape, shapeSrc, surface, shapeSheet, kHoverTint, kNoGlobalAlpha, BlitFilter::None,
                               BlitOp::Blend);
            } else if (s == 2 || s == 3) {
                BlitRectTinted(shape, shapeSrc, surface, shapeSheet, kDownTint, kNoGlobalAlpha, BlitFilter::None,
                               BlitOp::AddBlend);
            }
            // Raises the top byte from 0x20 to 0x60, as in 0x203F2010 becoming 0x603F2010. The sum
            // cannot overflow because the tint's top byte is 0x20 for a force colour.
            const uint32_t markerTint = colours[i] != -1 ? tint + kColouredMarker : tint;
            // The site is in map coordinates and the surface starts at the city's area, hence the
            // subtraction. A site at 110, 60 in an area at 100, 50 puts the marker's corner at 9,
            // 9.
            BlitRectTinted(Rect{site.x - area.x - 1, site.y - area.y - 1, kMarkerSize, kMarkerSize},
                           Rect{markerSrc.x, markerSrc.y, kMarkerSize, kMarkerSize}, surface, markerSheet, markerTint,
                           kNoGlobalAlpha, BlitFilter::None, BlitOp::Blend);
        }
        button.Refresh();
    }
}

void CStartupMap::SetInputEnabled(int flag)
{
    CView::SetInputEnabled(flag);
    for (CQorvuButton& button : m_cityButtons) {
        // The qualified call runs the CView version on the button directly, passing by any
        // override.
        button.CView::SetInputEnabled(flag);
    }
}

void CStartupMap::OnEvent(ViewEvent& event)
{
    // Ids below the first city give a negative index, so the range test also rejects events of
    // other views.
    const int i = event.id - kFirstCityId;
    if (event.code == kEventClick && i >= 0 && i < kCityCount) {
        const CCity* city = GetCity(i);
        if (city == nullptr) {
            return; // dropped: the owner does not see it
        }
        const int force = city->GetForceIndex();
        // Read before the loop, which changes the flags of this same button too.
        const bool down = m_cityButtons[i].IsDown() != 0;
        for (int c = 0; c < kCityCount; ++c) {
            const CCity* other = GetCity(c);
            CQorvuButton& button = m_cityButtons[c];
            if (down && other != nullptr && other->GetForceIndex() == force) {
                button.m_flags |= ViewFlags::kLatched; // the force's cities stay lit; the hover stays where it is
            } else {
                button.m_flags &= ~kHoverAndPress;
            }
            button.Refresh();
        }
        // Clicking a force's city up again clears the selection.
        m_selectedForce = down ? force : -1;
    }
    if (m_placement.owner != nullptr) {
        // Passed on last, so the owner already finds m_selectedForce and the button flags up to
        // date.
        m_placement.owner->OnEvent(event);
    }
}

void CStartupMap::ReleaseSprite()
{
    if (m_created == 0) {
        return;
    }
    for (CQorvuButton& button : m_cityButtons) {
        // Unlinked before its sprite is released, so this view keeps no child that is already torn
        // down.
        if (button.GetParentView() != nullptr) {
            button.GetParentView()->RemoveChild(&button);
        }
        button.ReleaseSprite();
    }
    if (m_sprite != nullptr) {
        // The sprite must stop pointing at the map surface before that surface is deleted.
        m_sprite->m_desc.source = nullptr;
    }
    DeleteSurface(m_mapSurface);
    m_mapSurface = nullptr;
    DestroySprite();
    ReleaseImageSet(kMapImageSet);
    m_created = 0;
}
