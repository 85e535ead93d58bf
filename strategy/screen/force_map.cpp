/*
 * Shows the strategy map: one scaled picture with a region piece, an icon and a badge for each
 * city, coloured by owner. Create works out the map's rectangle, and the pieces are placed by
 * scaling reference coordinates into it. The three buttons of a city share one control id, so
 * OnEvent can read the city from whichever was hit. The blink, fade and mark functions run through
 * RunBlinkPhases, which blocks while it steps frames with the map's input off. ShowForceMap and
 * CloseForceMap build and release the one instance, which can be created again after a release.
 */
#include "strategy/screen/force_map.h"

#include <new>

#include "blit/surface.h"
#include "game/advisor.h"
#include "host/clock.h"
#include "ovgl/system.h"
#include "platform/err_log_file.h"
#include "platform/frame_step.h"
#include "sound/sound_front.h"
#include "strategy/commands/force_map_geometry.h"
#include "strategy/commands/hisaku_use.h"
#include "strategy/screen/main_panels.h"
#include "strategy/screen/main_screen_window.h"
#include "ui/draw/draw_utils.h"
#include "ui/image/image_set_cache.h"
#include "ui/sprite/effect_anime.h"
#include "ui/sprite/sprite_manager.h"
#include "ui/text/text_utils.h"
#include "ui/ui_port.h"
#include "ui/view/display_manager.h"
#include "ui/widget/balloon_info.h"
#include "world/city.h"
#include "world/district.h"
#include "world/force.h"
#include "world/force_colors.h"
#include "world/person.h"
#include "world/reference_tables.h"
#include "world/rules/city_distance.h"
#include "world/rules/items_growth.h"

namespace {

constexpr int kMapImageSet = 1;
constexpr int kMapBackgroundResource = 1083;
constexpr int kImageOrnament = 301;
constexpr int kImageFirstCursorFrame = 302;
constexpr int kCursorFrameCount = 8;
constexpr int kImageFirstRegion = 310;
constexpr int kImageCityIcon = 270;
constexpr int kImageBadgeOther = 273;
constexpr int kImageBadgeRuler = 276;
constexpr int kImageBadgeRulerCorps = 279;
constexpr uint32_t kMapPriority = 1;
// The priorities set the stacking over the map picture: regions, then ornament and cursor, then
// badges, then icons.
constexpr uint32_t kRegionPriority = 32;
constexpr uint32_t kOverlayPriority = 33; // ornament and cursor
constexpr uint32_t kBadgePriority = 34;
constexpr uint32_t kIconPriority = 35;
constexpr uint32_t kBlinkPhaseMs = 200;
constexpr uint32_t kCursorFrameMs = 200;
constexpr FieldPoint kCursorOffset{34, 32};
constexpr int kSoundSelect = 2;
constexpr int kEffectReached = 42;
constexpr int kEffectOther = 43;
constexpr int kEffectGuideLeft = 38; // the arrow for a city in the screen's left half
constexpr int kEffectGuideRight = 34;
constexpr uint32_t kPressBits = ViewFlags::kHovered | 0x10000u;

// Kept outside the class so that GetCityBadgeScreenRect needs no map object. CreateCityBadges
// fills it; before that the rectangles are empty.
Rect s_badgeRects[kCityCount];

int32_t ScreenWidth()
{
    CQorvuDisplayManager* display = GetDisplayManager();
    return display != nullptr ? display->GetScreenWidth() : kForceMapReferenceWidth;
}

int32_t ScreenHeight()
{
    CQorvuDisplayManager* display = GetDisplayManager();
    return display != nullptr ? display->GetScreenHeight() : kForceMapReferenceHeight;
}

bool IsCity(int city)
{
    return city >= 0 && city < kCityCount;
}

// Returns the first of three consecutive images, the looks of one badge. The ruler's own city is
// tested first, so it wins over the ruler's corps.
int BadgeFamily(const CCity* city)
{
    if (city == nullptr) {
        return kImageBadgeOther;
    }
    if (city->IsGovernedByRuler()) {
        return kImageBadgeRuler;
    }
    const CDistrict* rulerCorps = GetPlayerRulerDistrict();
    // The null test matters: without it, a city without a district would compare equal to a
    // missing ruler's corps.
    return rulerCorps != nullptr && city->GetDistrict() == rulerCorps ? kImageBadgeRulerCorps : kImageBadgeOther;
}

void SetButtonTint(CQorvuButton& button, uint32_t tint)
{
    if (button.m_sprite != nullptr && button.m_sprite->m_desc.tint != tint) {
        button.m_sprite->m_desc.tint = tint;
    }
}

// A button without a sprite reads as neutral, so saving and restoring tints works before pieces
// exist too.
uint32_t ButtonTint(const CQorvuButton& button)
{
    return button.m_sprite != nullptr ? button.m_sprite->m_desc.tint : kNeutralTint;
}

// Map buttons make no sound themselves, as OnEvent plays the sounds, and they start switched off
// until UpdateCommandButtons allows them.
void SetupMapButton(CQorvuButton& button)
{
    button.m_pressSound = -1;
    button.m_refusedSound = -1;
    button.SetEnabled(0);
    button.SetInputEnabled(0);
}

} // namespace

Rect CalcForceMapRect(int32_t w, int32_t h)
{
    // The map keeps 16:10 and covers the whole screen, so it can overhang. At 1920 x 1080 it is
    // 1200 high and starts at y -60. At 1024 x 768 it is 1228 wide and starts at x -93, with 93
    // pixels cut on the left and 111 on the right.
    if (w * 10 >= h * 16) {
        const int32_t mapH = w * 10 / 16;
        return Rect{0, (h - mapH) / 2, w, mapH};
    }
    const int32_t mapW = h * 16 / 10;
    return Rect{(w - mapW) * 11 / 24, 0, mapW, h};
}

// Position and size are rounded down separately, so two pieces that touch in the reference picture
// can end up a pixel apart; the extra pixel passed to CreateRegionPieces covers that.
Rect ScaleMapRect(const Rect& map, const Rect& r)
{
    return Rect{map.x + map.w * r.x / kForceMapReferenceWidth, map.y + map.h * r.y / kForceMapReferenceHeight,
                map.w * r.w / kForceMapReferenceWidth, map.h * r.h / kForceMapReferenceHeight};
}

FieldPoint ScaleMapPoint(const Rect& map, const FieldPoint& p)
{
    return FieldPoint{map.x + map.w * p.x / kForceMapReferenceWidth, map.y + map.h * p.y / kForceMapReferenceHeight};
}

const Rect& GetCityBadgeScreenRect(int city)
{
    // A static empty rectangle, so the returned reference stays valid for an unknown city too.
    static const Rect kNone{};
    return IsCity(city) ? s_badgeRects[city] : kNone;
}

CForceMap::CForceMap() = default;

CForceMap::~CForceMap()
{
    // The sprites are members, so they must be off their managers and their surfaces freed before
    // the members are destroyed.
    CForceMap::ReleaseSprite();
}

uint32_t CForceMap::GetRegionTint(int city) const
{
    return IsCity(city) ? ButtonTint(m_regionPieces[city]) : kNeutralTint;
}

uint32_t CForceMap::GetIconTint(int city) const
{
    return IsCity(city) ? ButtonTint(m_cityIcons[city]) : kNeutralTint;
}

void CForceMap::SetTint(CQorvuButton& button, uint32_t tint)
{
    SetButtonTint(button, tint);
}

int CForceMap::Create(int city, int allowCommands, ovgl::IMemoryAllocator* allocator)
{
    // The base comes first, because the allocator and city index used below are not set here.
    if (CTacMainBase::Create(city, allowCommands, allocator) == 0) {
        return 0;
    }
    // The map surface marks the map as already built; ReleaseSprite clears it, which lets a later
    // call build everything anew.
    if (m_mapSurface != nullptr) {
        return 1; // a second creation only updates the base
    }
    // Must come before the pieces: ornament, regions, icons, badges and cursor all look up their
    // rectangles in this set.
    LoadImageSet(kMapImageSet);
    const int32_t w = ScreenWidth();
    m_mapRect = CalcForceMapRect(w, ScreenHeight());

    CQorvuSurface* map = NewSurface(m_parentAllocator);
    if (map != nullptr && map->Create(m_mapRect.w, m_mapRect.h, m_parentAllocator)) {
        m_mapSurface = map;
        // The sprite takes the surface while it is still unpainted; DrawBackground fills it
        // further down.
        m_mapSprite.SetSurface(map, kMapPriority, nullptr, int32_t(BlitOp::Copy));
        m_mapSprite.SetVisible(1);
        m_mapSprite.SetSourceRect(Rect{0, 0, m_mapRect.w, m_mapRect.h});
        m_mapSprite.SetAlpha(255);
        m_mapSprite.MoveXY(m_mapRect.x, m_mapRect.y);
    } else {
        DeleteSurface(map);
        LogLine("force map: no surface for the map picture\n");
    }

    Rect ornamentSource;
    if (CQorvuSurface* sheet = FindImageRect(kImageOrnament, &ornamentSource)) {
        const Rect to =
            ScaleMapRect(m_mapRect, Rect{kMapOrnamentPoint.x, kMapOrnamentPoint.y, ornamentSource.w, ornamentSource.h});
        CQorvuSurface* ornament = NewSurface(m_parentAllocator);
        if (ornament != nullptr && to.w > 0 && to.h > 0 && ornament->Create(to.w, to.h, m_parentAllocator)) {
            BlitCopyScaled(Rect{0, 0, to.w, to.h}, ornamentSource, ornament, sheet);
            m_ornamentSurface = ornament;
            m_ornamentSprite.SetSurface(ornament, kOverlayPriority, nullptr, int32_t(BlitOp::Blend));
            m_ornamentSprite.SetVisible(1);
            m_ornamentSprite.MoveXY(to.x, to.y);
        } else {
            // A missing ornament is no failure: the map is built without it.
            DeleteSurface(ornament);
        }
    }

    // Scaled pieces one pixel larger leave no gap between neighbours.
    CreateRegionPieces(w != kForceMapReferenceWidth ? 1 : 0);
    if (m_mapSurface != nullptr) {
        DrawBackground();
    }
    // The order matters from here: drawing needs the surfaces and tinting the sprites from
    // CreateRegionPieces, and UpdateCommandButtons comes last because it touches every button and
    // the cursor.
    DrawRegionPieces();
    TintRegionPieces();
    CreateCityIcons();
    CreateCityBadges();
    CreateCursor();
    MoveCursorToCity(m_cityIndex);
    UpdateCommandButtons();
    return 1;
}

void CForceMap::CreateRegionPieces(int extra)
{
    for (int i = 0; i < kCityCount; ++i) {
        const Rect r = ScaleMapRect(m_mapRect, kRegionPieceRects[i]);
        CQorvuSurface* surface = NewSurface(m_parentAllocator);
        if (surface == nullptr || !surface->Create(r.w + extra, r.h + extra, m_parentAllocator)) {
            DeleteSurface(surface);
            surface = nullptr; // the piece stays without a picture
        }
        m_regionSurfaces[i] = surface;
        CQorvuButton& piece = m_regionPieces[i];
        PlaceView(&piece, m_parentAllocator, int32_t(MakeControlId(kForceMapDialogId, i)), kRegionPriority, this,
                  Rect{r.x, r.y, r.w + extra, r.h + extra});
        // One surface serves all button states, so a region's picture does not change on hover or
        // press; its tint carries the differences. Without a surface the loop does not run.
        for (int s = 0; s < CQorvuButton::kStateCount && surface != nullptr; ++s) {
            SetButtonStateSurface(&piece, s, surface, nullptr);
        }
        SetupMapButton(piece);
        // With the alpha test a click counts only on the drawn shape, which is needed because the
        // rectangles of irregular neighbours overlap.
        piece.m_flags |= ViewFlags::kAlphaHitTest | ViewFlags::kPassEvents | ViewFlags::kMuteNextPress;
        piece.Refresh();
    }
}

void CForceMap::CreateCityIcons()
{
    Rect iconRect;
    FindImageRect(kImageCityIcon, &iconRect);
    for (int i = 0; i < kCityCount; ++i) {
        const FieldPoint p = ScaleMapPoint(m_mapRect, kCityMarkPoints[i]);
        CQorvuButton& icon = m_cityIcons[i];
        // The icon is centred on the city's mark and keeps its picture size; only the mark's
        // position is scaled with the map.
        PlaceView(&icon, m_parentAllocator, int32_t(MakeControlId(kForceMapDialogId, i)), kIconPriority, this,
                  Rect{p.x - iconRect.w / 2, p.y - iconRect.h / 2, iconRect.w, iconRect.h});
        SetButtonStateImages(&icon, kImageCityIcon, kImageCityIcon + 1, kImageCityIcon + 2, kImageCityIcon + 2,
                             kImageCityIcon, kImageCityIcon);
        SetupMapButton(icon);
        icon.m_flags |= ViewFlags::kAlphaHitTest | ViewFlags::kPassEvents | ViewFlags::kMuteNextPress;
        icon.Refresh();
        const CCity* city = GetCity(i);
        const CForce* owner = city != nullptr ? city->GetForce() : nullptr;
        if (owner != nullptr) {
            // Icons and badges use variant 2 of a force's colour, while TintRegionPieces gives the
            // regions variant 0.
            SetButtonTint(icon, GetForceColorTint(owner->GetColorIndex(), 2));
        }
    }
}

void CForceMap::CreateCityBadges()
{
    for (int i = 0; i < kCityCount; ++i) {
        const int n = BadgeFamily(GetCity(i));
        Rect size;
        FindImageRect(n, &size);
        const FieldPoint p = ScaleMapPoint(m_mapRect, kCityMarkPoints[i]);
        const Rect r{p.x - size.w / 2, p.y - size.h / 2, size.w, size.h};
        CQorvuButton& badge = m_cityBadges[i];
        PlaceView(&badge, m_parentAllocator, int32_t(MakeControlId(kForceMapDialogId, i)), kBadgePriority, this, r);
        SetButtonStateImages(&badge, n, n + 1, n + 2, n + 2, n, n);
        badge.SetVisible(1);
        SetupMapButton(badge);
        // Unlike regions and icons, badges have no alpha test, so their whole rectangle takes the
        // mouse.
        badge.m_flags |= ViewFlags::kPassEvents | ViewFlags::kMuteNextPress;
        badge.m_flags &= ~kPressBits;
        badge.Refresh();
        // Stored in screen coordinates; ShowCityMarks centres its effects on it.
        s_badgeRects[i] = r;
    }
}

void CForceMap::CreateCursor()
{
    CQorvuSurface* sheet = nullptr;
    for (int k = 0; k < kCursorFrameCount; ++k) {
        // Every frame's rectangle is kept, but the sheet is the one found for the last frame. All
        // eight frames must therefore lie on one sheet, and a missing last frame means no cursor.
        sheet = FindImageRect(kImageFirstCursorFrame + k, &m_cursorFrames[k]);
    }
    if (sheet == nullptr) {
        return; // the cursor stays unset
    }
    m_cursor.ResetState();
    m_cursor.SetSurface(sheet, kOverlayPriority, nullptr, int32_t(BlitOp::Blend));
    m_cursor.SetAlpha(255);
    const Rect& frame = m_cursorFrames[0];
    // Without a city the cursor goes to the map's corner, but it is hidden below.
    const FieldPoint p = ScaleMapPoint(m_mapRect, IsCity(m_cityIndex) ? kCityMarkPoints[m_cityIndex] : FieldPoint{});
    m_cursor.Place(Rect{p.x - frame.w / 2, p.y - frame.h / 2, frame.w, frame.h});
    m_cursor.SetSourceRect(frame);
    m_cursor.SetVisible(m_cityIndex != -1 ? 1 : 0);
}

void CForceMap::DrawBackground()
{
    CQorvuSurface* picture = nullptr;
    const Rect whole{0, 0, kForceMapReferenceWidth, kForceMapReferenceHeight};
    if (LoadRawPictureResource(kMapBackgroundResource, &picture, &m_heap,
                               Size{kForceMapReferenceWidth, kForceMapReferenceHeight}, whole, whole) == 0) {
        LogLine("force map: map picture 1083 missing\n");
    }
    // If the picture can't be read, the failure is logged and the map surface is left unpainted
    // while the rest of the map goes on.
    if (picture != nullptr && m_mapSurface != nullptr) {
        BlitSurface(Rect{0, 0, m_mapRect.w, m_mapRect.h}, whole, m_mapSurface, picture, kNoGlobalAlpha, kNeutralTint,
                    BlitFilter::Bilinear, BlitOp::Copy);
    }
    // The full-size picture is needed just for this scaled copy, so it is dropped at once.
    DeleteSurface(picture);
}

void CForceMap::DrawRegionPieces()
{
    // Uses the same test as Create does for the extra pixel, so the two must change together.
    const int e = ScreenWidth() != kForceMapReferenceWidth ? 1 : 0;
    for (int i = 0; i < kCityCount; ++i) {
        CQorvuSurface* surface = m_regionSurfaces[i];
        Rect src;
        CQorvuSurface* sheet = FindImageRect(kImageFirstRegion + i, &src);
        // A city without a surface or picture is skipped and the others are still drawn.
        if (surface == nullptr || sheet == nullptr) {
            continue;
        }
        BlitSurface(Rect{0, 0, surface->Width() + e, surface->Height() + e}, src, surface, sheet, kNoGlobalAlpha,
                    kNeutralTint, BlitFilter::Bilinear, BlitOp::Copy);
    }
}

void CForceMap::TintRegionPieces()
{
    for (int i = 0; i < kCityCount; ++i) {
        const CCity* city = GetCity(i);
        const CForce* owner = city != nullptr ? GetForce(city->GetForceIndex()) : nullptr;
        // Land without an owner gets a tint of its own, whereas icons and badges fall back to the
        // neutral tint.
        SetButtonTint(m_regionPieces[i],
                      owner != nullptr ? GetForceColorTint(owner->GetColorIndex(), 0) : kNoOwnerRegionTint);
    }
}

void CForceMap::RefreshCityMarks()
{
    for (int i = 0; i < kCityCount; ++i) {
        const CCity* city = GetCity(i);
        CQorvuButton& badge = m_cityBadges[i];
        const int n = BadgeFamily(city);
        // Who governs a city can change during play, so the badge's pictures are chosen again here
        // and not just its tint.
        SetButtonStateImages(&badge, n, n + 1, n + 2, n + 2, n, n);
        const CForce* owner = city != nullptr ? city->GetForce() : nullptr;
        const uint32_t tint = owner != nullptr ? GetForceColorTint(owner->GetColorIndex(), 2) : kNeutralTint;
        SetButtonTint(m_cityIcons[i], tint);
        // The player's badges stay neutral, since their picture family already tells them apart;
        // those of other forces take the force's colour.
        SetButtonTint(badge, owner != nullptr && !owner->IsPlayer() ? tint : kNeutralTint);
        badge.Refresh();
        badge.m_flags &= ~kPressBits;
    }
}

void CForceMap::MoveCursorToCity(int city)
{
    if (!IsCity(city)) {
        return;
    }
    // Frame 4 is a placeholder until the next Tick picks the frame from the clock.
    m_cursor.SetSourceRect(m_cursorFrames[4]);
    const FieldPoint p = ScaleMapPoint(m_mapRect, kCityMarkPoints[city]);
    // A fixed offset is used here instead of half the frame's size as in CreateCursor. Create
    // calls this right afterwards, so for a valid city this position is the one that stays.
    m_cursor.MoveXY(p.x - kCursorOffset.x, p.y - kCursorOffset.y);
}

void CForceMap::UpdateCommandButtons()
{
    CTacMainBase::UpdateCommandButtons();
    for (int i = 0; i < kCityCount; ++i) {
        for (CQorvuButton* button : {&m_regionPieces[i], &m_cityIcons[i], &m_cityBadges[i]}) {
            // Buttons that have no sprite, because they are not placed yet or already released,
            // are left alone.
            if (button->m_sprite != nullptr) {
                button->SetEnabled(m_commandsAllowed != 0 ? 1 : 0);
                button->SetInputEnabled(m_commandsAllowed);
            }
        }
    }
    RefreshCityMarks();
    // The cursor marks a choice the player can make, so it is hidden when commands are off and for
    // a spectator.
    m_cursor.SetVisible(m_commandsAllowed != 0 && IsSpectatorMode() == 0 ? 1 : 0);
    // The advisor's pointer at the player's ruler's city while the map guidance is pending.
    const bool due = IsGuideArrowDue();
    if (due && m_guideArrow == nullptr) {
        // The index needs no check here, as IsGuideArrowDue is true only for a ruler city within
        // range.
        const Rect r = m_cityIcons[GetPlayerRulerCityIndex()].GetAbsoluteRect();
        const FieldPoint centre{r.x + r.w / 2, r.y + r.h / 2};
        // The arrow depends on the half of the screen the city is in; a city exactly in the middle
        // counts as left.
        m_guideArrow =
            StartEffectAnime(centre.x <= ScreenWidth() / 2 ? kEffectGuideLeft : kEffectGuideRight, centre, 0, 1, 0);
    } else if (!due && m_guideArrow != nullptr) {
        // The pointer is cleared right after stopping, so the effect isn't stopped twice and a new
        // arrow can start when it is due again.
        m_guideArrow->Stop();
        m_guideArrow = nullptr;
    }
}

bool CForceMap::IsGuideArrowDue() const
{
    const int rulerCity = GetPlayerRulerCityIndex();
    if (rulerCity < 0 || rulerCity >= kCityCount || IsMapGuidancePending() == 0) {
        return false;
    }
    const CQorvuButton& icon = m_cityIcons[rulerCity];
    // The arrow needs an icon that takes input and has a picture, so it goes away while commands
    // are off.
    return icon.TakesInput() && icon.m_stateSurfaces[0] != nullptr;
}

int CForceMap::Tick()
{
    // The frame follows from the clock alone, without a counter: the cycle is 8 x 200 = 1600 ms,
    // so at 3700 ms the rest is 500 and frame 2 shows.
    const int frame = int(host::TimeGetTime() % (kCursorFrameMs * kCursorFrameCount) / kCursorFrameMs);
    const Rect& r = m_cursorFrames[frame];
    const BlitDesc& d = m_cursor.m_desc;
    // The source rectangle is set only when the frame has changed, not on each tick.
    if (d.source != nullptr && (d.srcX != r.x || d.srcY != r.y || d.srcW != r.w || d.srcH != r.h)) {
        m_cursor.SetSourceRect(r);
    }
    return CTacMainBase::Tick();
}

int CForceMap::EnableMapInput(int on)
{
    // Region 0 stands for all the buttons, which are switched together. Callers keep the returned
    // value and pass it back to restore the state.
    const int previous = m_regionPieces[0].TakesInput() ? 1 : 0;
    for (int i = 0; i < kCityCount; ++i) {
        for (CQorvuButton* button : {&m_regionPieces[i], &m_cityIcons[i], &m_cityBadges[i]}) {
            button->SetEnabled(on != 0 ? 1 : 0);
            button->SetInputEnabled(on);
        }
    }
    return previous;
}

void CForceMap::HighlightCity(int city)
{
    if (!IsCity(city)) {
        return;
    }
    // The icon gets the region's brightened tint and not its own. Nothing is saved, so a second
    // call brightens further; TintRegionPieces and RefreshCityMarks bring the owner's colours
    // back.
    const uint32_t t = BrightenTint(GetRegionTint(city));
    SetButtonTint(m_regionPieces[city], t);
    SetButtonTint(m_cityIcons[city], t);
}

template <typename Show> void CForceMap::RunBlinkPhases(int times, int advanceEffects, Show show)
{
    const int savedInput = m_inputActive;
    // FrameStep below can deliver mouse messages, and the handlers drop them while this is 0. The
    // old value is put back at the end, so a call made with input already off leaves it off.
    m_inputActive = 0;
    HideBalloonTooltip();
    const int previous = EnableMapInput(0);
    uint32_t last = host::TimeGetTime();
    for (int phase = 0; phase < times; ++phase) {
        // Each phase is shown before its wait, so the last one gets its full 200 ms and its tints
        // remain afterwards. Nine phases take at least 1800 ms; zero or fewer show nothing.
        show(phase);
        const uint32_t start = host::TimeGetTime();
        // The unsigned difference stays right even when the millisecond clock wraps around.
        while (host::TimeGetTime() - start < kBlinkPhaseMs) {
            FrameStep();
            host::TimeSleep(1);
            if (advanceEffects != 0) {
                // Effects advance by the time really passed, and last is carried across phases, so
                // no time is lost between them.
                const uint32_t now = host::TimeGetTime();
                UpdateEffectAnimes(0, int32_t(now - last), 0);
                last = now;
            }
        }
    }
    m_inputActive = savedInput;
    if (savedInput == 0) {
        HideBalloonTooltip();
    }
    EnableMapInput(previous);
}

void CForceMap::BlinkCity(int city, int times, int restore)
{
    if (!IsCity(city)) {
        return;
    }
    const uint32_t region = GetRegionTint(city);
    const uint32_t icon = GetIconTint(city);
    // Computed once from the saved tint; brightening the current tint in each phase would make the
    // city brighter with every blink.
    const uint32_t hl = BrightenTint(region);
    RunBlinkPhases(times, 0, [&](int phase) {
        // Even phases are bright, so an odd count ends bright and an even one ends in the old
        // tints. The restore flag therefore makes a visible difference for odd counts.
        const bool on = phase % 2 == 0;
        SetButtonTint(m_regionPieces[city], on ? hl : region);
        SetButtonTint(m_cityIcons[city], on ? hl : icon);
    });
    if (restore != 0) {
        SetButtonTint(m_regionPieces[city], region);
        SetButtonTint(m_cityIcons[city], icon);
    }
}

void CForceMap::BlinkCities(const int* flags, int times, int restore)
{
    if (flags == nullptr) {
        return;
    }
    uint32_t region[kCityCount];
    uint32_t icon[kCityCount];
    for (int i = 0; i < kCityCount; ++i) {
        // All tints are saved before the first phase, because the highlight is worked out from
        // them each time. The flags array must hold one entry per city.
        region[i] = GetRegionTint(i);
        icon[i] = GetIconTint(i);
    }
    RunBlinkPhases(times, 0, [&](int phase) {
        const bool on = phase % 2 == 0;
        for (int i = 0; i < kCityCount; ++i) {
            if (flags[i] != 0) {
                SetButtonTint(m_regionPieces[i], on ? BrightenTint(region[i]) : region[i]);
                SetButtonTint(m_cityIcons[i], on ? BrightenTint(region[i]) : icon[i]);
            }
        }
    });
    for (int i = 0; i < kCityCount && restore != 0; ++i) {
        if (flags[i] != 0) {
            SetButtonTint(m_regionPieces[i], region[i]);
            SetButtonTint(m_cityIcons[i], icon[i]);
        }
    }
}

void CForceMap::BlinkCityTints(const uint32_t (*pairs)[2], int times, int restore, int advanceEffects)
{
    if (pairs == nullptr) {
        return;
    }
    uint32_t saved[kCityCount][2];
    for (int i = 0; i < kCityCount; ++i) {
        saved[i][0] = GetRegionTint(i);
        saved[i][1] = GetIconTint(i);
    }
    auto pieceOf = [this](int i, int k) -> CQorvuButton& { return k == 0 ? m_regionPieces[i] : m_cityIcons[i]; };
    RunBlinkPhases(times, advanceEffects, [&](int phase) {
        const bool on = phase % 2 == 0;
        for (int i = 0; i < kCityCount; ++i) {
            for (int k = 0; k < 2; ++k) {
                const uint32_t given = pairs[i][k];
                // In each pair the first value is for the region and the second for the icon. Zero
                // and the unchanged mark both leave the piece alone, so one call can blink regions
                // and icons independently.
                if (given != 0 && given != kCityMarkUnchanged) {
                    SetButtonTint(pieceOf(i, k), on ? given : saved[i][k]);
                }
            }
        }
    });
    for (int i = 0; i < kCityCount && restore != 0; ++i) {
        for (int k = 0; k < 2; ++k) {
            if (pairs[i][k] != 0) {
                SetButtonTint(pieceOf(i, k), saved[i][k]);
            }
        }
    }
}

void CForceMap::FadeCityTints(const uint32_t (*pairs)[2], int steps)
{
    if (pairs == nullptr || steps <= 0) {
        // The step count is a divisor in mix, so zero must not get through.
        return;
    }
    uint32_t from[kCityCount][2];
    for (int i = 0; i < kCityCount; ++i) {
        from[i][0] = GetRegionTint(i);
        from[i][1] = GetIconTint(i);
    }
    // Each byte goes its share of the way in each step; the last step lands on the given tint.
    const auto mix = [steps](uint32_t a, uint32_t b, int step) {
        uint32_t out = 0;
        for (int shift = 0; shift < 32; shift += 8) {
            const int x = int((a >> shift) & 0xFF);
            const int y = int((b >> shift) & 0xFF);
            // Multiplies before dividing, so small differences are not lost. From 64 to 128 in 4
            // steps the first gives 80; from 100 to 50 it gives 88, as -50 / 4 truncates to -12.
            out |= uint32_t(x + (y - x) * step / steps) << shift;
        }
        return out;
    };
    RunBlinkPhases(steps, 0, [&](int phase) {
        for (int i = 0; i < kCityCount; ++i) {
            for (int k = 0; k < 2; ++k) {
                if (pairs[i][k] != 0) {
                    // Using phase + 1 makes the first phase move already and the last one reach
                    // the target. A target of 0 leaves the piece as it is, and nothing is restored
                    // afterwards.
                    SetButtonTint(k == 0 ? m_regionPieces[i] : m_cityIcons[i], mix(from[i][k], pairs[i][k], phase + 1));
                }
            }
        }
    });
}

void CForceMap::ShowHisakuRange(int forceIndex)
{
    const CForce* force = GetForce(forceIndex);
    // A force without a valid active entry in the table shows nothing, and the map stays as it
    // was.
    if (force == nullptr || GetHisakuTable()->GetHisaku(force->GetActiveHisaku()) == nullptr) {
        return;
    }
    int marks[kCityCount] = {};
    FillHisakuArea(force->GetActiveHisaku(), forceIndex, marks);
    uint32_t values[kCityCount];
    for (int i = 0; i < kCityCount; ++i) {
        // The marks are passed on as they are; ShowCityMarks reads them as unsigned values that
        // double as region tints.
        values[i] = uint32_t(marks[i]);
    }
    ShowCityMarks(values);
}

void CForceMap::ShowCityMarks(const uint32_t* values)
{
    if (values == nullptr) {
        return;
    }
    // BlinkCityTints switches input off and back as well, but finds it off already and so restores
    // it to off. The state from before comes back only at the end of this function.
    const int previous = EnableMapInput(0);
    uint32_t pairs[kCityCount][2];
    for (int i = 0; i < kCityCount; ++i) {
        // Regions with value 0 are hidden and stay so after the call; SetVisible with a nonzero
        // flag brings them back.
        m_regionPieces[i].SetVisible(values[i] != 0 ? 1 : 0);
        pairs[i][0] = values[i];
        // Zero keeps the icons out of the blink, so they go on showing their owners' colours.
        pairs[i][1] = 0;
        // Only these two marks start an effect, centred on the city's badge; other values just
        // tint the region.
        if (values[i] == kCityMarkReached || values[i] == kCityMarkOther) {
            const Rect& b = s_badgeRects[i];
            StartEffectAnime(values[i] == kCityMarkReached ? kEffectReached : kEffectOther,
                             FieldPoint{b.x + b.w / 2, b.y + b.h / 2}, 0, 0, 0x1000);
        }
    }
    // Nine phases, on last: the pieces end in the given tints.
    BlinkCityTints(pairs, 9, 0, 1);
    EnableMapInput(previous);
}

void CForceMap::RefreshMap(int force)
{
    // Reads the owners afresh, so call it after cities change hands. It leaves the selected city
    // and the buttons' enabled state alone.
    TintRegionPieces();
    RefreshCityMarks();
    DrawForceBar(this, force);
    m_cursor.SetVisible(m_commandsAllowed != 0 && IsSpectatorMode() == 0 ? 1 : 0);
}

void CForceMap::SetVisible(int flag)
{
    CTacMainBase::SetVisible(flag);
    m_ornamentSprite.SetVisible(flag);
    for (int i = 0; i < kCityCount; ++i) {
        m_cityBadges[i].SetVisible(flag);
        m_regionPieces[i].SetVisible(flag);
        m_cityIcons[i].SetVisible(flag);
    }
}

void CForceMap::OnLButtonDown(const InputMessage& message)
{
    // Input is inactive during blinks and fades, when the nested frame steps would otherwise let a
    // click act in mid-animation. The two handlers below do the same.
    if (m_inputActive != 0) {
        CTacMainBase::OnLButtonDown(message);
    }
}

void CForceMap::OnLButtonUp(const InputMessage& message)
{
    if (m_inputActive != 0) {
        CTacMainBase::OnLButtonUp(message);
    }
}

void CForceMap::OnRButtonUp(const InputMessage& message)
{
    if (m_inputActive != 0) {
        CTacMainBase::OnRButtonUp(message);
    }
}

void CForceMap::OnEvent(ViewEvent& event)
{
    // Main commands are passed on before the map's own checks, so they get through even without a
    // current city or with the map's input inactive.
    DispatchMainCommand(event);
    const int city = GetControlIndex(kForceMapDialogId, uint32_t(event.id));
    if (m_cityIndex == -1 || m_inputActive == 0 || !IsCity(city)) {
        return;
    }
    switch (event.code) {
    case kEventMouseEnter:
        for (int i = 0; i < kCityCount; ++i) {
            CQorvuButton* three[3] = {&m_regionPieces[i], &m_cityIcons[i], &m_cityBadges[i]};
            // The mouse is over just one of a city's three buttons, so the hover flag is spread to
            // all three to light them together. All cities are gone through, not just the one that
            // was entered.
            const bool hovered = three[0]->HasFlags(ViewFlags::kHovered) || three[1]->HasFlags(ViewFlags::kHovered) ||
                                 three[2]->HasFlags(ViewFlags::kHovered);
            for (CQorvuButton* b : three) {
                b->m_flags = hovered ? (b->m_flags | ViewFlags::kHovered) : (b->m_flags & ~ViewFlags::kHovered);
                b->Refresh();
            }
        }
        DrawCityPanel(this, city);
        break;
    case kEventMouseLeave:
        for (int i = 0; i < kCityCount; ++i) {
            for (CQorvuButton* b : {&m_regionPieces[i], &m_cityIcons[i], &m_cityBadges[i]}) {
                b->m_flags &= ~ViewFlags::kHovered;
                b->Refresh();
            }
        }
        // Once the mouse leaves, the panel goes back from the hovered city to the selected one.
        DrawCityPanel(this, m_cityIndex);
        break;
    case kEventClick:
        // The first click on a city selects it; a second click on the selected city reports it as
        // the result and asks to leave the map.
        if (city == m_cityIndex) {
            PlaySoundById(kConfirmSound);
            m_resultCity = m_cityIndex;
            m_leaveRequested = 1;
        } else {
            PlaySoundById(kSoundSelect);
            m_cityIndex = city;
            MoveCursorToCity(city);
            DrawForceBar(this, -1);
            DrawCityPanel(this, -1);
            // Comes after the change of m_cityIndex, so the buttons are updated for the newly
            // chosen city.
            UpdateCommandButtons();
        }
        break;
    default:
        break;
    }
}

int CForceMap::AttachSprites()
{
    int ok = 1;
    // A failure is noted but the remaining sprites are still attached; the result is 0 if one of
    // them failed. The manager tests allow repeated calls.
    if (m_mapSurface != nullptr && m_mapSprite.GetManager() == nullptr && AddSpriteToTopScreen(&m_mapSprite) == 0) {
        ok = 0;
    }
    if (m_ornamentSurface != nullptr && m_ornamentSprite.GetManager() == nullptr &&
        AddSpriteToTopScreen(&m_ornamentSprite) == 0) {
        ok = 0;
    }
    // The linked flag is part of the loop condition, so the buttons are added as children once
    // until DetachSprites or ReleaseSprite unlinks them.
    for (int i = 0; i < kCityCount && !m_mapButtonsLinked; ++i) {
        for (CQorvuButton* b : {&m_regionPieces[i], &m_cityBadges[i], &m_cityIcons[i]}) {
            AddChild(b);
        }
    }
    m_mapButtonsLinked = true;
    if (m_cursor.m_desc.source != nullptr && m_cursor.GetManager() == nullptr && AddSpriteToTopScreen(&m_cursor) == 0) {
        ok = 0;
    }
    return CTacMainBase::AttachSprites() != 0 && ok != 0 ? 1 : 0;
}

int CForceMap::DetachSprites()
{
    m_cursor.RemoveFromManager();
    m_ornamentSprite.RemoveFromManager();
    for (int i = 0; i < kCityCount; ++i) {
        for (CQorvuButton* b : {&m_cityIcons[i], &m_cityBadges[i], &m_regionPieces[i]}) {
            b->DetachSprites();
            // The buttons are unlinked as well as detached, and the flag is cleared below so that
            // the next AttachSprites adds them again.
            RemoveChild(b);
        }
    }
    m_mapButtonsLinked = false;
    m_mapSprite.RemoveFromManager();
    return CTacMainBase::DetachSprites();
}

void CForceMap::ReleaseSprite()
{
    // The arrow is a running effect that does not belong to the map's buttons, so it has to be
    // stopped separately.
    if (m_guideArrow != nullptr) {
        m_guideArrow->Stop();
        m_guideArrow = nullptr;
    }
    CQorvuDisplayManager* display = GetDisplayManager();
    for (int i = 0; i < kCityCount; ++i) {
        for (CQorvuButton* b : {&m_cityIcons[i], &m_cityBadges[i], &m_regionPieces[i]}) {
            if (m_mapButtonsLinked) {
                RemoveChild(b);
            }
            b->ReleaseSprite();
            // The display remembers the pressed view; without this it would go on pointing at a
            // button that has been released.
            if (display != nullptr && display->GetPressedView() == b) {
                display->SetPressedView(nullptr);
            }
        }
        // The surface goes only after its button has let go of it, as all the button's states use
        // it.
        DeleteSurface(m_regionSurfaces[i]);
        m_regionSurfaces[i] = nullptr;
    }
    m_mapButtonsLinked = false;
    // The cursor draws straight from the image set's sheet, so it is taken down before the set is
    // released below.
    m_cursor.RemoveFromManager();
    m_cursor.ResetState();
    m_ornamentSprite.RemoveFromManager();
    m_ornamentSprite.ResetState();
    DeleteSurface(m_ornamentSurface);
    m_ornamentSurface = nullptr;
    m_mapSprite.RemoveFromManager();
    m_mapSprite.ResetState();
    // Tying the image set's release to the map surface makes it happen once, though both
    // CloseForceMap and the destructor can come through here.
    if (m_mapSurface != nullptr) {
        DeleteSurface(m_mapSurface);
        m_mapSurface = nullptr;
        ReleaseImageSet(kMapImageSet);
    }
    CTacMainBase::ReleaseSprite();
}

CForceMap* GetForceMap()
{
    // Kept for the run: its teardown at exit would reach a display that is already gone.
    static CForceMap* s_map = new CForceMap();
    return s_map;
}

void ShowForceMap(int forceIndex)
{
    CForceMap* map = GetForceMap();
    if (!map->IsCreated()) {
        const CForce* force = GetForce(forceIndex);
        const CPerson* ruler = force != nullptr ? GetPerson(force->GetRulerId()) : nullptr;
        const int city = ruler != nullptr ? ruler->GetCityIndex() : -1;
        // The map starts at the ruler's city, or without a selection (-1) if force, ruler or city
        // can't be found. Commands are off, so this map is for viewing and its buttons take no
        // clicks.
        if (map->Create(GetCity(city) != nullptr ? city : -1, 0, GetStrategyScreenArena()) == 0) {
            return;
        }
        map->Open();
        map->ShowControls(1, 0, 0, 0, 0);
    }
    // Runs on later calls too, so calling this again while the map is open updates its colours and
    // the force bar. The frame step then puts the result on screen at once.
    map->RefreshMap(forceIndex);
    FrameStep();
}

void CloseForceMap()
{
    CForceMap* map = GetForceMap();
    if (map->IsCreated()) {
        // Closing comes before the release of sprites and surfaces. The object itself stays, and
        // the next ShowForceMap creates its contents again.
        map->Close();
        map->ReleaseSprite();
    }
}
