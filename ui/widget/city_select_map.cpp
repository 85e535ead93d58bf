/*
 * Shows a map picture with one button per city, tinted by the force that holds the city, and
 * records which city is clicked. Create copies the map, builds the buttons and prepares an
 * animated marker at one marked city, which StepMarker advances as time passes. The buttons are
 * children of the map's parent, not of the map, so visibility, input and release have to be passed
 * on to them by hand. Their events reach OnEvent, which finds the city from the button id and
 * shows the balloon, stores the choice or notifies the owner. ReleaseSprite undoes Create, after
 * which Create may run again.
 */
#include "ui/widget/city_select_map.h"

#include "blit/surface.h"
#include "ovgl/system.h"
#include "ui/draw/draw_utils.h"
#include "ui/image/image_set_cache.h"
#include "ui/sprite/sprite_manager.h"
#include "ui/view/display_manager.h"
#include "ui/widget/balloon_info.h"
#include "world/city.h"
#include "world/force.h"
#include "world/force_colors.h"

namespace {

// Picture numbers for FindImageRect. Marker frames and city areas are runs of consecutive
// pictures: city 5 uses area picture 229 + 5 = 234.
constexpr int kMapImage = 118;
constexpr int kHoverImage = 221;
constexpr int kFirstMarkerImage = 222;
constexpr int kFirstAreaImage = 229;
constexpr int kDotImage = 156;
constexpr int32_t kDotSize = 8;
constexpr int32_t kMarkerOffset = 10;
// Tints are packed with alpha in the top byte, then red, green and blue, the layout
// GetCitySelectTint builds.
constexpr uint32_t kNoForceTint = 0x20404040;
constexpr uint32_t kNoForceDotTint = 0x40383838;
constexpr uint32_t kDoubledAlphaTint = 0x80404040;

// clang-format off
constexpr Rect kCityAreas[kCityCount] = {
    {256, 3, 52, 60}, {214, 17, 52, 48}, {171, 29, 44, 40}, {186, 61, 52, 36}, {171, 66, 48, 64},
    {137, 52, 40, 76}, {199, 80, 48, 36}, {235, 77, 64, 40}, {255, 112, 40, 68}, {233, 122, 36, 56},
    {205, 107, 56, 32}, {176, 115, 64, 36}, {163, 144, 56, 32}, {176, 143, 64, 56}, {134, 105, 52, 48},
    {77, 113, 64, 44}, {18, 99, 100, 44}, {15, 55, 60, 56}, {208, 165, 68, 32}, {194, 195, 44, 32},
    {231, 175, 48, 44}, {261, 175, 44, 48}, {230, 202, 76, 48}, {187, 214, 56, 40}, {124, 148, 52, 32},
    {147, 173, 40, 40}, {121, 176, 40, 48}, {158, 190, 40, 40}, {95, 153, 44, 48}, {118, 213, 72, 40},
    {143, 232, 52, 32}, {96, 238, 48, 40}, {166, 257, 36, 44}, {135, 255, 36, 36}, {86, 190, 40, 56},
    {41, 133, 60, 48}, {34, 153, 52, 36}, {62, 170, 52, 84}, {5, 182, 64, 44}, {21, 239, 92, 72},
};
// Points on the map picture, in the same city order as kCityAreas and the area pictures, so the
// three must change together. City 0 has its site at 278, 20 and its area starts at 256, 3, which
// puts the site 22, 17 into its button.
constexpr FieldPoint kCitySites[kCityCount] = {
    {278, 20}, {236, 44}, {197, 47}, {206, 73}, {191, 105}, {157, 89}, {222, 95}, {254, 95}, {272, 148}, {248, 146},
    {227, 119}, {186, 132}, {186, 158}, {195, 178}, {149, 131}, {111, 134}, {74, 121}, {46, 87}, {227, 176}, {217, 205},
    {250, 192}, {281, 191}, {285, 222}, {202, 230}, {148, 160}, {163, 187}, {137, 201}, {177, 211}, {115, 170}, {144, 228},
    {173, 239}, {119, 252}, {179, 270}, {145, 265}, {109, 204}, {81, 155}, {61, 172}, {75, 214}, {52, 199}, {68, 260},
};
// clang-format on

bool IsCityIndex(int city)
{
    // One comparison covers both ends: -1 becomes a huge unsigned number and fails like an index
    // past the last city.
    return unsigned(city) < unsigned(kCityCount);
}

// Gives the picture a surface of its own, starting at 0, 0 and owned by the caller, or null when
// the picture is missing or the surface cannot be made. The marker depends on this, since
// StepMarker draws over its surface and must not touch the shared sheet.
CQorvuSurface* CopyOfPicture(int image, ovgl::IMemoryAllocator* allocator)
{
    Rect src;
    CQorvuSurface* sheet = FindImageRect(image, &src);
    if (sheet == nullptr) {
        return nullptr;
    }
    CQorvuSurface* copy = NewSurface(allocator);
    if (copy == nullptr || !copy->Create(src.w, src.h, allocator)) {
        DeleteSurface(copy);
        return nullptr;
    }
    copy->Clear();
    BlitRectAlpha(Rect{0, 0, src.w, src.h}, src, copy, sheet, kNoGlobalAlpha, BlitFilter::None, BlitOp::Copy);
    return copy;
}

} // namespace

Rect GetCityAreaRect(int city)
{
    return IsCityIndex(city) ? kCityAreas[city] : Rect{};
}

FieldPoint GetCitySite(int city)
{
    return IsCityIndex(city) ? kCitySites[city] : FieldPoint{};
}

uint32_t GetCitySelectTint(int city)
{
    const CCity* c = GetCity(city);
    const CForce* force = c != nullptr ? c->GetForce() : nullptr;
    const uint32_t colour = force != nullptr ? GetForceColor(force->GetColorIndex(), 0) : 0;
    // A colour of 0 counts as no force, so a force whose colour is 0 gets the same tint as an
    // unheld city.
    if (colour == 0) {
        return kNoForceTint;
    }
    // Each channel is cut to a quarter and the alpha is fixed at 0x20: colour 0xFF8040 gives 0x3F,
    // 0x20 and 0x10, so the tint is 0x203F2010.
    const uint32_t r = (colour >> 16 & 0xFF) / 4;
    const uint32_t g = (colour >> 8 & 0xFF) / 4;
    const uint32_t b = (colour & 0xFF) / 4;
    return 0x20000000u | r << 16 | g << 8 | b;
}

CCitySelectMap::CCitySelectMap()
{
    m_flags = ViewFlags::kNewView;
}

CCitySelectMap::~CCitySelectMap()
{
    // Does nothing when the map was already released, because m_created is then 0.
    CCitySelectMap::ReleaseSprite();
}

int CCitySelectMap::Create(const CitySelectMapSetup& setup, CView* owner, ovgl::IMemoryAllocator* allocator)
{
    if (m_created != 0 || setup.parent == nullptr) {
        return 0;
    }
    m_mapAllocator = allocator != nullptr ? allocator : ovgl::GetRootAllocator();
    // The map copy is made before the view is placed or any button built, so a failure here
    // returns with nothing to take down.
    m_mapSurface = CopyOfPicture(kMapImage, m_mapAllocator);
    if (m_mapSurface == nullptr) {
        return 0;
    }
    m_setup = setup;
    m_chosenCity = -1;
    m_owner = owner;
    // With takeInput set, the map makes itself the display's input root.
    if (setup.takeInput != 0) {
        if (CQorvuDisplayManager* display = GetDisplayManager()) {
            display->SetInputRoot(this);
        }
    }
    PlaceWithSprite(m_mapAllocator, kMapId, setup.priority + 1, setup.parent, setup.rect);
    // The sprite only points at m_mapSurface; this class keeps the surface and deletes it in
    // ReleaseSprite.
    if (m_sprite != nullptr) {
        m_sprite->m_desc.source = m_mapSurface;
        SetSpriteSourceRect(Rect{0, 0, m_mapSurface->Width(), m_mapSurface->Height()});
    }
    m_flags |= ViewFlags::kAlphaHitTest;
    CreateCityButtons();

    CQorvuSurface* frame = CopyOfPicture(kFirstMarkerImage, m_mapAllocator);
    const FieldPoint site = GetCitySite(setup.markedCity);
    // The marker is optional: without its first frame Create still succeeds. It starts hidden and
    // appears when SetVisible is called. Its priority puts it above the buttons, which are above
    // the map.
    if (frame != nullptr) {
        m_marker.SetSurface(frame, setup.priority + 3, this, int32_t(BlitOp::Blend));
        m_marker.MoveXY(site.x - kMarkerOffset, site.y - kMarkerOffset);
        m_marker.SetVisible(0);
        AddSpriteToTopScreen(&m_marker);
    }
    m_created = 1;
    return 1;
}

void CCitySelectMap::CreateCityButtons()
{
    for (int i = 0; i < kCityCount; ++i) {
        CQorvuNarButton& button = m_cityButtons[i];
        const Rect area = kCityAreas[i];
        // Areas are relative to the map, but the buttons stand in its parent, so the map's own
        // position is added. With the map at 100, 50, city 0 gets 356, 53. The id carries the city
        // index, which OnEvent reads back. The extra pixel in width and height leaves room for the
        // shifted button states.
        PlaceView(&button, m_mapAllocator, kFirstCityButtonId + i, m_setup.priority + 2, this,
                  Rect{m_setup.rect.x + area.x, m_setup.rect.y + area.y, area.w + 1, area.h + 1});
        button.m_flags |= ViewFlags::kAlphaHitTest;
        DrawCityButton(i);
        button.SetVisible(1);
        button.SetInputEnabled(1);
        const CCity* city = GetCity(i);
        const char* name = city != nullptr ? city->GetName() : "";
        button.SetNarrations(name, name);
        button.SetEnabled(1);
        // The buttons stand in the map's parent, above the map; that screen hands their events to the map.
        m_setup.parent->AddChild(&button);
    }
}

void CCitySelectMap::DrawCityButton(int city)
{
    if (!IsCityIndex(city)) {
        return;
    }
    Rect areaSrc;
    Rect dotSrc;
    CQorvuSurface* areaSheet = FindImageRect(kFirstAreaImage + city, &areaSrc);
    CQorvuSurface* dotSheet = FindImageRect(kDotImage, &dotSrc);
    // Both pictures are looked up before anything is drawn, so a missing one leaves the button
    // with the surfaces it had.
    if (areaSheet == nullptr || dotSheet == nullptr) {
        return;
    }
    const CCity* c = GetCity(city);
    // 0 is a player city, 1 a city of another force, 2 a city without a force or one that GetCity
    // does not find.
    const int kind = c != nullptr && c->IsPlayerCity() ? 0 : (c != nullptr && c->GetForceIndex() != -1 ? 1 : 2);
    const uint32_t tint = GetCitySelectTint(city);
    // A dot of another force keeps the area's colour but takes a stronger alpha: area tint
    // 0x203F2010 gives dot tint 0x603F2010.
    const uint32_t dotTint =
        kind == 0 ? kNeutralTint : (kind == 1 ? (tint & 0x00FFFFFFu) | 0x60000000u : kNoForceDotTint);
    const Rect area = kCityAreas[city];
    const FieldPoint site = kCitySites[city];
    const int32_t w = area.w + 1;
    const int32_t h = area.h + 1;
    CQorvuNarButton& button = m_cityButtons[city];
    CQorvuSurface* states[CQorvuButton::kStateCount] = {};
    for (int s = 0; s < CQorvuButton::kStateCount; ++s) {
        CQorvuSurface* surface = NewSurface(m_mapAllocator);
        if (surface == nullptr || !surface->Create(w, h, m_mapAllocator)) {
            // A state whose surface cannot be made stays null and the others are still drawn, so
            // later steps test each state before using it.
            DeleteSurface(surface);
            continue;
        }
        surface->Clear();
        // States 2 and 3 are drawn one pixel right and down, the pixel reserved by w and h.
        const int32_t shift = s == 2 || s == 3 ? 1 : 0;
        BlitRectTinted(Rect{shift, shift, areaSrc.w, areaSrc.h}, areaSrc, surface, areaSheet, tint, kNoGlobalAlpha,
                       BlitFilter::None, BlitOp::Copy);
        // The site is a map position, so the area's corner is subtracted to get a place inside the
        // button. For city 0 the unshifted dot starts at 278 - 256 + 2 = 24 and 20 - 3 + 2 = 19.
        BlitRectTinted(Rect{site.x - area.x + 2 + shift, site.y - area.y + 2 + shift, kDotSize, kDotSize},
                       Rect{dotSrc.x, dotSrc.y, kDotSize, kDotSize}, surface, dotSheet, dotTint, kNoGlobalAlpha,
                       BlitFilter::None, BlitOp::Blend);
        states[s] = surface;
    }
    Rect hoverSrc;
    if (CQorvuSurface* hover = FindImageRect(kHoverImage, &hoverSrc)) {
        // The hover picture goes over the finished area and dot. It starts at -1 in state 1 and at
        // 0 in state 2, so it follows the one-pixel shift and keeps the same distance from the
        // dot.
        if (states[1] != nullptr) {
            BlitRectTinted(Rect{site.x - area.x - 1, site.y - area.y - 1, hoverSrc.w, hoverSrc.h}, hoverSrc, states[1],
                           hover, kNeutralTint, kNoGlobalAlpha, BlitFilter::None, BlitOp::Blend);
        }
        if (states[2] != nullptr) {
            BlitRectTinted(Rect{site.x - area.x, site.y - area.y, hoverSrc.w, hoverSrc.h}, hoverSrc, states[2], hover,
                           kDoubledAlphaTint, kNoGlobalAlpha, BlitFilter::None, BlitOp::Blend);
        }
    }
    for (int s = 0; s < CQorvuButton::kStateCount; ++s) {
        SetButtonStateSurface(&button, s, states[s], nullptr);
    }
    // This class does not delete the state surfaces itself; the flag marks them as the button's
    // own.
    button.m_flags |= ViewFlags::kOwnsStateSurfaces;
    button.Refresh();
}

void CCitySelectMap::StepMarker(uint32_t ms)
{
    // The time wraps at the cycle length, so the frame number stays within the marker's run of
    // pictures however long the map is open.
    m_markerTime = (m_markerTime + ms) % kMarkerCycleMs;
    CQorvuSurface* surface = m_marker.m_desc.source;
    Rect src;
    CQorvuSurface* sheet = FindImageRect(kFirstMarkerImage + int(m_markerTime / kMarkerFrameMs), &src);
    // Without a marker surface the time still advances but nothing is drawn. The old frame is
    // cleared first, and the sprite keeps the same surface from frame to frame.
    if (surface != nullptr && sheet != nullptr) {
        surface->Clear();
        BlitRectAlpha(Rect{0, 0, surface->Width(), surface->Height()}, src, surface, sheet, kNoGlobalAlpha,
                      BlitFilter::None, BlitOp::Copy);
    }
}

void CCitySelectMap::ShowCityBalloon(int city)
{
    CBalloonInfo* balloon = GetBalloonTooltip();
    if (balloon == nullptr) {
        return;
    }
    if (!IsCityIndex(city)) {
        balloon->SetVisible(0);
        return;
    }
    const Rect button = m_cityButtons[city].GetAbsoluteRect();
    const FieldPoint map = GetAbsolutePosition();
    // The anchor takes its horizontal place from the button but its top from the map, so the
    // anchor's top is the same for whichever city is pointed at.
    balloon->m_anchor = Rect{button.x, map.y, button.w, button.h};
    balloon->ShowCityGarrison(city);
    balloon->SetVisible(1);
    balloon->m_side = kBalloonAbove;
}

void CCitySelectMap::OnEvent(ViewEvent& event)
{
    const int city = event.id - kFirstCityButtonId;
    // Tested before the city index, so leaving hides the balloon whatever id the event carries.
    if (event.code == kEventMouseLeave) {
        HideBalloonTooltip();
        return;
    }
    // An id below the first button gives a negative index and is dropped here too.
    if (!IsCityIndex(city)) {
        return;
    }
    switch (event.code) {
    case kEventMouseMove:
        ShowCityBalloon(city);
        break;
    case kEventClick:
        // The marked city cannot be chosen; a click on it leaves both m_chosenCity and the balloon
        // as they are. A valid click only stores the city, without sending the owner an event.
        if (city != m_setup.markedCity) {
            m_chosenCity = city;
            HideBalloonTooltip();
        }
        break;
    case kEventMouseEnter:
        if (m_owner != nullptr) {
            m_owner->OnEvent(event); // the owner's city-hover notice
        }
        break;
    default:
        break;
    }
}

void CCitySelectMap::ShowNarration(const char* text)
{
    if (m_owner != nullptr) {
        m_owner->ShowNarration(text);
    }
}

void CCitySelectMap::SetVisible(int flag)
{
    CView::SetVisible(flag);
    // The buttons are not children of the map, so the base call alone would leave them unchanged.
    for (CQorvuNarButton& button : m_cityButtons) {
        button.SetVisible(flag);
    }
    m_marker.SetVisible(flag);
}

void CCitySelectMap::SetInputEnabled(int flag)
{
    CView::SetInputEnabled(flag);
    for (CQorvuNarButton& button : m_cityButtons) {
        // The qualified call runs the CView version and bypasses any override in the button class.
        button.CView::SetInputEnabled(flag);
    }
}

void CCitySelectMap::ReleaseSprite()
{
    if (m_created == 0) {
        return;
    }
    m_chosenCity = -1;
    // The surface pointer is read before ResetState, and the sprite leaves its manager before the
    // surface is deleted, so the manager holds no sprite with a freed picture.
    CQorvuSurface* marker = m_marker.m_desc.source;
    m_marker.RemoveFromManager();
    m_marker.ResetState();
    DeleteSurface(marker);
    m_markerTime = 0;
    for (CQorvuNarButton& button : m_cityButtons) {
        // Each button leaves the parent's child list before its sprite goes, because the button is
        // a member of this map and the parent may outlive it.
        if (button.GetParentView() != nullptr) {
            button.GetParentView()->RemoveChild(&button);
        }
        button.ReleaseSprite();
    }
    if (m_sprite != nullptr) {
        // Detached first so that the sprite does not point at a deleted surface when DestroySprite
        // runs.
        m_sprite->m_desc.source = nullptr;
    }
    DeleteSurface(m_mapSurface);
    m_mapSurface = nullptr;
    DestroySprite();
    m_created = 0;
}
