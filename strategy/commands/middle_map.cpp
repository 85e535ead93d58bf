/*
 * Shows the region map with one irregularly shaped button per city and keeps the owner's pick
 * records in step with the clicks. The mode given to Create decides whether a record stands for a
 * force, a corps or a city, how far a click spreads and which tints are used. Create builds the
 * pictures, buttons, rings and markers; OnEvent turns hovers and clicks into button flags and
 * records; TickAt drives the animation. One mode edits an organisation block instead, and another
 * is redrawn page by page. ReleaseSprite undoes it all and must run before the map can be created
 * again.
 */
#include "strategy/commands/middle_map.h"

#include <cstdlib>

#include "blit/surface.h"
#include "host/clock.h"
#include "info/pick_state.h"
#include "platform/err_log_file.h"
#include "strategy/commands/hisaku_use.h"
#include "ui/draw/draw_utils.h"
#include "ui/image/image_set_cache.h"
#include "ui/message/message_request.h"
#include "ui/sprite/sprite_manager.h"
#include "ui/view/display_manager.h"
#include "ui/widget/balloon_info.h"
#include "ui/widget/message_window.h"
#include "world/city.h"
#include "world/district.h"
#include "world/force.h"
#include "world/force_colors.h"
#include "world/game_data.h"
#include "world/person.h"
#include "world/rules/items_growth.h"

namespace {

constexpr uint32_t kBlackTint = 0x40000000;
constexpr uint32_t kHisakuPageFill = 0x403F3900;
// Set in each marker's tint on top of the frame colour, so that a frame tint of 0 still gives the
// marker an alpha part.
constexpr uint32_t kMarkerAlphaBit = 0x40000000;
constexpr uint32_t kHoverPulseMs = 900;
constexpr uint32_t kSubjectCycleMs = 1600;
// Counts as no active strategy, as do negative values; code that looks for a running strategy has
// to rule out both.
constexpr int kNoHisaku = 127;
constexpr int kCorpsSlots = 4;
constexpr int kMessageMergeCorps = 10833;

// clang-format off
constexpr uint32_t kCorpsFill[kCorpsSlots][2] = {
    {0xff162336, 0xff0b111b}, {0xff301510, 0xff180a08}, {0xff352f10, 0xff1a1708}, {0xff1d2f16, 0xff0e170b}};
// Both corps tables are read as [slot][column]. The second column is the first with each colour
// channel halved and rounded down, so 0x2e3b3f becomes 0x171d1f.
constexpr uint32_t kCorpsFrame[kCorpsSlots][2] = {
    {0xff2e3b3f, 0xff171d1f}, {0xff3f2c25, 0xff1f1612}, {0xff3f3f26, 0xff1f1f13}, {0xff2d3f30, 0xff161f18}};
// Within this map, entry 0 marks allies and 1 ceasefires in ShowRelations, while 2 and 3 tint the
// coalition target and its members in DrawCityIcon.
constexpr uint32_t kMarkTints[] = {0x401a2f3f, 0x40313112, 0x40171428, 0x40240f15, 0x01000000};
// clang-format on

bool IsCity(int city)
{
    // The cast turns a negative number into a very large one, so a single comparison also rejects
    // -1, the usual value for no city.
    return unsigned(city) < unsigned(kCityCount);
}

// A force colour as a tint: alpha 0x40 and each channel a quarter.
uint32_t ColourTint(uint32_t colour)
{
    // 0xFF8040 becomes 0x403F2010, since 255, 128 and 64 divided by four are 63, 32 and 16.
    // Whatever alpha the input had is dropped.
    return 0x40000000u | ((colour >> 16 & 0xFF) / 4) << 16 | ((colour >> 8 & 0xFF) / 4) << 8 | (colour & 0xFF) / 4;
}

// Distinguishes three results: 0 when the city does not exist, the neutral tint when it has no
// force or no colour, and otherwise the force's tint. In this map variant 0 serves for fills and
// variant 2 for frames.
uint32_t CityColourTint(int city, int variant)
{
    const CCity* c = GetCity(city);
    if (c == nullptr) {
        return 0;
    }
    const CForce* force = c->GetForce();
    if (force == nullptr || force->GetColorIndex() == -1) {
        return kNeutralTint;
    }
    const uint32_t colour = GetForceColor(force->GetColorIndex(), variant);
    // A colour value of exactly 0 is treated as no colour, so it becomes neutral instead of black.
    return colour != 0 ? ColourTint(colour) : kNeutralTint;
}

// Force numbers out of range are folded into -1, which means callers have one value to test for a
// city without a force.
int CityForceId(int city)
{
    const CCity* c = GetCity(city);
    const int force = c != nullptr ? c->GetForceIndex() : -1;
    return unsigned(force) < unsigned(kForceCount) ? force : -1;
}

// Unlike CityForceId this returns the corps number unchecked; the range test is left to RecordAt
// or GetDistrict.
int CityCorpsId(int city)
{
    const CCity* c = GetCity(city);
    return c != nullptr ? c->GetDistrictIndex() : -1;
}

// A button is on when its toggle bit is set (the hover bit for a plain button).
bool ButtonOn(const CQorvuNarButton& button)
{
    return (button.m_flags & (button.IsPlain() ? ViewFlags::kPressed : ViewFlags::kLatched)) != 0;
}

// The surfaces are image sheets found in the image cache, not owned here. The source rectangles
// are positions in the sheets, and the destination rectangles are relative to the city's own
// picture.
struct CityImages {
    CQorvuSurface* area = nullptr;
    Rect areaSrc;
    Rect areaDst;
    CQorvuSurface* mark = nullptr;
    Rect markSrc;
    Rect markDst;
    CQorvuSurface* hoverMark = nullptr;
    Rect hoverSrc;
    Rect hoverDst;
};

// Turns the mark's map position into one inside the city's picture and centres the mark there.
// With the mark at x 120, the area at x 100 and a mark 16 wide, the left edge is 120 - 100 - 8 =
// 12. The city must be valid, because the layout table is indexed without a test.
Rect MarkRect(int city, const Rect& src)
{
    const RegionMapCityLayout& l = kRegionMapCityLayout[city];
    return Rect{l.mark.x - l.area.x - src.w / 2, l.mark.y - l.area.y - src.h / 2, src.w, src.h};
}

CityImages GetCityImages(int city)
{
    CityImages images;
    images.area = FindImageRect(kRegionMapAreaFirst + city, &images.areaSrc);
    images.areaDst = Rect{0, 0, images.areaSrc.w, images.areaSrc.h};
    images.mark = FindImageRect(kRegionMapCityMark, &images.markSrc);
    images.markDst = MarkRect(city, images.markSrc);
    images.hoverMark = FindImageRect(kRegionMapCityMarkHover, &images.hoverSrc);
    images.hoverDst = MarkRect(city, images.hoverSrc);
    return images;
}

// A missing picture is skipped, so the remaining layers of a city are still drawn.
void Draw(CQorvuSurface* dst, CQorvuSurface* src, const Rect& srcRect, const Rect& dstRect, uint32_t tint, BlitOp op,
          uint32_t alpha = kNoGlobalAlpha)
{
    if (src != nullptr) {
        BlitRectTinted(dstRect, srcRect, dst, src, tint, alpha, BlitFilter::None, op);
    }
}

// The surface onto itself: brightened (add) or darkened (subtract) by the alpha.
void Shade(CQorvuSurface* surface, uint32_t alpha, BlitOp op)
{
    const Rect all{0, 0, surface->Width(), surface->Height()};
    BlitRectTinted(all, all, surface, surface, kNeutralTint, alpha, BlitFilter::None, op);
}

} // namespace

// A nonzero flag picks the first column, zero the darker second one: slot 1 gives 0xff301510 or
// 0xff180a08.
uint32_t GetCorpsFillTint(int slot, int flag)
{
    // A slot outside 0-3 never comes from a force of at most four corps; it gets black.
    return unsigned(slot) < unsigned(kCorpsSlots) ? kCorpsFill[slot][flag != 0 ? 0 : 1] : kBlackTint;
}

uint32_t GetCorpsFrameTint(int slot, int flag)
{
    return unsigned(slot) < unsigned(kCorpsSlots) ? kCorpsFrame[slot][flag != 0 ? 0 : 1] : kBlackTint;
}

// An index outside the table yields the hidden tint, not the black that the corps tints fall back
// on.
uint32_t GetMapMarkTint(int index)
{
    return unsigned(index) < std::size(kMarkTints) ? kMarkTints[index] : kRegionMapHiddenTint;
}

uint32_t GetCityForceTint(int city)
{
    return CityColourTint(city, 0);
}

// The result is the place in the force's own list of corps, which serves as the colour slot, and
// not the corps number. Empty entries keep their place in the count. Returns -1 when the corps or
// its force is missing or the list does not hold it.
int GetCorpsPositionInForce(int corps)
{
    const CDistrict* district = GetDistrict(corps);
    const CForce* force = district != nullptr ? district->GetForce() : nullptr;
    if (force == nullptr) {
        return -1;
    }
    int count = 0;
    CDistrict* const* list = force->GetDistricts(&count);
    for (int i = 0; i < count; ++i) {
        if (list[i] != nullptr && list[i]->GetIndex() == district->GetIndex()) {
            return i;
        }
    }
    return -1;
}

CMiddleMap::CMiddleMap() = default;

CMiddleMap::~CMiddleMap()
{
    // The qualified call names this class's own version, since a derived part is already gone at
    // this point. It does nothing if the map was not created or has been released.
    CMiddleMap::ReleaseSprite();
}

// Works once per life of the map: a second call is logged and ignored until ReleaseSprite has run.
// The records stay the owner's and are written to on clicks, so they must outlive the map's use.
void CMiddleMap::Create(ovgl::IMemoryAllocator* allocator, int32_t x, int32_t y, int32_t w, int32_t h,
                        uint32_t priority, CView* parent, int mode, RegionPickRecord* records, int32_t count,
                        int32_t extra, int32_t singleSelection, int32_t completionKind, int32_t subjectCity)
{
    if (m_created || parent == nullptr) {
        LogLine("region map: made already or without a parent");
        return;
    }
    // Checked before anything is loaded, so a refused mode leaves nothing to release.
    if (unsigned(mode) >= unsigned(kRegionMapModeCount)) {
        LogLine("region map: the mode is not one of the eight");
        return;
    }
    LoadImageSet(kRegionMapImageSet);
    // Set before the steps that can fail. If one of them returns early, ReleaseSprite still gives
    // back the image set, the picture and the timer.
    m_created = true;
    m_mapAllocator = allocator;
    m_priority = priority;
    m_parentView = parent;
    m_mode = mode;
    // The records the owner gave are all the map reads: fewer than 40 leave the rest untouched.
    m_records = count > 0 ? records : nullptr;
    // The count is capped at kCityCount, since clicks use the same index for records and buttons.
    // Without records it is 0, and the loops over them do nothing.
    m_recordCount = m_records != nullptr ? (count < kCityCount ? count : kCityCount) : 0;
    m_extra = extra;
    m_singleSelection = singleSelection;
    m_completionKind = completionKind;
    m_subjectCity = subjectCity;
    // Neither page 0 nor page 1, so the page-bound clicks and the hover pulse stay off until
    // SetPage chooses one.
    m_page = 2;
    m_layout = Rect{x, y, w, h};
    m_pickPending = 1;

    m_allocator = allocator;
    m_id = kRegionMapViewId;
    m_priority = priority;
    SetParent(parent);
    Place(Rect{0, 0, 640, 480});

    if (m_mapPicture.CreateFromImage(FieldPoint{x, y}, priority, kRegionMapPicture, this, allocator) != 0) {
        m_mapPicture.m_desc.op = int32_t(BlitOp::Copy);
        AddSpriteToTopScreen(&m_mapPicture);
        m_mapPicture.SetVisible(1);
    }
    // A timer id of -1 means that this mode runs without ticks, so nothing is registered.
    if (CQorvuDisplayManager* display = GetDisplayManager(); display != nullptr && GetTimerId() != -1) {
        display->SetViewTimer(this, GetTimerId(), kRegionMapTickMs);
    }
    Rect ringSrc;
    CQorvuSurface* ringSheet = FindImageRect(kRegionMapRingFirst, &ringSrc);
    if (ringSheet == nullptr) {
        LogLine("region map: no ring picture");
        return;
    }
    // One surface serves the rings of all cities. TickAt redraws it in place, which moves the
    // visible rings on together.
    m_ringSurface = NewSurface(allocator);
    if (m_ringSurface == nullptr || !m_ringSurface->Create(ringSrc.w, ringSrc.h, allocator)) {
        LogLine("region map: no memory for the ring");
        DeleteSurface(m_ringSurface);
        m_ringSurface = nullptr;
        return;
    }
    m_ringSurface->Clear();
    BlitRectAlpha(Rect{0, 0, ringSrc.w, ringSrc.h}, ringSrc, m_ringSurface, ringSheet, kNoGlobalAlpha, BlitFilter::None,
                  BlitOp::Copy);
    BuildCities();
}

// The answer depends on the mode alone, which stays fixed after Create. That is why ReleaseSprite
// can ask again and stop the same timer.
int32_t CMiddleMap::GetTimerId() const
{
    if (m_mode == kRegionMapHisakuArea) {
        return -1;
    }
    return m_mode == kRegionMapOverview ? kRegionMapPagedTimerId : kRegionMapTimerId;
}

// Goes through the cities once to make their pictures and sprites, then applies what concerns the
// whole map: the subject marker, the owner's tints or the diplomatic relations. Those steps redraw
// or mark cities and so need all of them to exist.
void CMiddleMap::BuildCities()
{
    Rect markSrc;
    // Looks up one picture as a test before building; if it is missing, no button is made at all.
    if (FindImageRect(kRegionMapCityMarkHover, &markSrc) == nullptr) {
        LogLine("region map: no city mark picture");
        return;
    }
    for (int c = 0; c < kCityCount; ++c) {
        const uint32_t fill = GetCityFillTint(c);
        const uint32_t frame = GetCityFrameTint(c);
        // The surfaces come before the composing step further down, which draws into them and
        // stops at a missing one.
        CreateCityStateSurfaces(c);
        CreateCityButton(c, m_priority + 1);
        const FieldPoint mark = kRegionMapCityLayout[c].mark;
        if (m_ringSurface != nullptr) {
            CQorvuSprite& ring = m_rings[c];
            // Priorities rise from button to ring to marker, which keeps the selection signs apart
            // from the city's picture in the drawing order. Both signs start hidden.
            ring.SetSurface(m_ringSurface, m_priority + 2, m_parentView, int32_t(BlitOp::Blend));
            ring.MoveXY(m_layout.x + mark.x - m_ringSurface->Width() / 2,
                        m_layout.y + mark.y - m_ringSurface->Height() / 2);
            AddSpriteToTopScreen(&ring);
            ring.SetVisible(0);
        }
        CImageSprite& marker = m_markers[c];
        if (marker.CreateFromImage(FieldPoint{}, m_priority + 3, kRegionMapCityMarkHover, m_parentView,
                                   m_mapAllocator) != 0) {
            marker.MoveXY(m_layout.x + mark.x - marker.m_w / 2, m_layout.y + mark.y - marker.m_h / 2);
            marker.m_desc.tint = frame | kMarkerAlphaBit;
            AddSpriteToTopScreen(&marker);
            marker.SetVisible(0);
        }
        // The colour list and the paged overview are drawn when the owner gives colours or a page.
        if (GetSelectionContext().contextTypeCode == kPickContextNewForceCity) {
            ComposeNewForceCityImages(c, fill, frame);
        } else if (m_mode != kRegionMapHisakuArea && m_mode != kRegionMapOverview) {
            ComposeCityImages(c, fill, frame, 1);
        }
        // Comes after the ring and marker are set up, because a city whose record is selected
        // shows both straight away.
        SetInitialCityState(c);
    }
    const SelectionContext& context = GetSelectionContext();
    // The type is tested as well as the context code: a missing object or one of another class
    // leaves the subject city given to Create in place.
    if (m_mode == kRegionMapCities && context.contextTypeCode == kPickContextCitySubject &&
        dynamic_cast<const CCity*>(context.contextObject) != nullptr) {
        // The command's subject city comes with the pick context.
        m_subjectCity = static_cast<const CCity*>(context.contextObject)->GetIndex();
    }
    if (m_mode == kRegionMapCities && IsCity(m_subjectCity)) {
        ShowSubjectMarker();
    }
    if (m_mode == kRegionMapHisakuArea) {
        for (int c = 0; c < kCityCount; ++c) {
            // In this mode the records are indexed by city directly and their object field carries
            // a tint. Cities beyond the owner's count get the hidden tint.
            const RegionPickRecord* record = RecordAt(c);
            ComposeCityImagesFlat(c, record != nullptr ? uint32_t(record->object) : kRegionMapHiddenTint);
        }
    }
    // The records are per force here, so i is a force number. The first selected force is shown
    // from its ruler's city; with none selected the focus city is handed on as it stands.
    if (m_mode == kRegionMapDiplomacy && m_records != nullptr) {
        for (int i = 0; i < m_recordCount; ++i) {
            if (m_records[i].selected != 0) {
                const CForce* force = GetForce(i);
                const CPerson* ruler = force != nullptr ? GetPerson(force->GetRulerId()) : nullptr;
                m_focusCity = ruler != nullptr ? ruler->GetCityIndex() : -1;
                break;
            }
        }
        ShowRelations(m_focusCity);
    }
}

// Gives a city one cleared surface per button state, each the size of its area picture. On a
// failure the later states remain null, and ComposeCityImages stops at the first gap.
// ReleaseCities frees those already made.
bool CMiddleMap::CreateCityStateSurfaces(int city)
{
    Rect src;
    if (FindImageRect(kRegionMapAreaFirst + city, &src) == nullptr) {
        return false;
    }
    for (int s = 0; s < kRegionMapStateCount; ++s) {
        CQorvuSurface* surface = NewSurface(m_mapAllocator);
        if (surface == nullptr || !surface->Create(src.w, src.h, m_mapAllocator)) {
            DeleteSurface(surface);
            LogLine("region map: no memory for a city's pictures");
            return false;
        }
        surface->Clear();
        m_states[city][s] = surface;
    }
    return true;
}

// The button id is the first city id plus the city number, which OnEvent subtracts again. Buttons
// are members of the map but children of the parent view, so the clicks reach the owner first.
void CMiddleMap::CreateCityButton(int city, uint32_t priority)
{
    CQorvuNarButton& button = m_buttons[city];
    const Rect& area = kRegionMapCityLayout[city].area;
    PlaceView(&button, m_mapAllocator, kRegionMapFirstCityId + city, priority, m_parentView,
              Rect{m_layout.x + area.x, m_layout.y + area.y, area.w, area.h});
    button.SetVisible(1);
    // Hit only on the city's land, so the irregular areas can touch.
    button.m_flags |= ViewFlags::kAlphaHitTest;
    // The hook sees the button before the toggle flag is set, so the city remains a toggle
    // whatever the hook does to the flags.
    if (PickButtonHook hook = GetPickButtonHook()) {
        hook(GetPickButtonHookArg(), &button, city);
    }
    button.m_flags |= ViewFlags::kToggle;
    const CCity* c = GetCity(city);
    const char* name = c != nullptr ? c->GetName() : "";
    button.SetNarrations(name, name);
    m_parentView->AddChild(&button);
    // Marks the button as usable; events, composing and release all test this before they touch
    // it.
    m_buttonMade[city] = true;
}

// Says what a record stands for in each mode: a force, a corps or the city itself. The other modes
// give -1, which RecordAt answers with null.
int CMiddleMap::RecordIndexOf(int city) const
{
    switch (m_mode) {
    case kRegionMapForces:
    case kRegionMapDiplomacy:
    case kRegionMapForceOverview:
        return CityForceId(city);
    case kRegionMapCorps:
        return CityCorpsId(city);
    case kRegionMapCities:
        return city;
    default:
        return -1;
    }
}

// Null covers both missing records and an index outside the owner's count, so callers can pass an
// unchecked force or corps number, including -1.
RegionPickRecord* CMiddleMap::RecordAt(int index) const
{
    return m_records != nullptr && index >= 0 && index < m_recordCount ? &m_records[index] : nullptr;
}

void CMiddleMap::SetInitialCityState(int city)
{
    bool enabled = false;
    bool selected = false;
    switch (m_mode) {
    // The buttons start disabled in this mode; RefreshOrganisation switches on the ones that may
    // be moved.
    case kRegionMapOrganisation:
        break;
    case kRegionMapHisakuArea:
    case kRegionMapOverview:
        enabled = CityForceId(city) != -1;
        break;
    default:
        // A city whose record lies beyond the owner's count starts like one without a force.
        if (const RegionPickRecord* record = RecordAt(RecordIndexOf(city))) {
            enabled = record->enabled != 0;
            selected = record->selected != 0;
        }
        break;
    }
    m_buttons[city].SetEnabled(enabled ? 1 : 0);
    // In the force and corps modes one selected record turns on all cities that map to it. Focus
    // and clicked city then end up at the last of them, because the cities are visited in
    // ascending order.
    if (selected) {
        m_focusCity = city;
        m_clickedCity = city;
        SelectCity(city);
    } else {
        DeselectCity(city);
    }
}

// Supplies the area colour for the mode; 0 stands for no usable colour, for example without a
// player force or for a corps missing from its force's list.
uint32_t CMiddleMap::GetCityFillTint(int city) const
{
    if (!IsCity(city)) {
        return 0;
    }
    switch (m_mode) {
    case kRegionMapCorps: {
        const CForce* player = GetPlayerForce();
        if (player == nullptr) {
            return 0;
        }
        const CCity* c = GetCity(city);
        if (c->GetForce() != player) {
            return GetCityForceTint(city);
        }
        const int k = GetCorpsPositionInForce(c->GetDistrictIndex());
        // Keeps the corps colour but replaces its alpha, so slot 0 turns from 0xff162336 into
        // 0x40162336, the same alpha that the force tints carry.
        return k == -1 ? 0 : (GetCorpsFillTint(k, 1) & 0x00FFFFFFu) | 0x40000000u;
    }
    case kRegionMapHisakuArea: {
        const RegionPickRecord* record = RecordAt(city);
        return record != nullptr ? uint32_t(record->object) : 0;
    }
    case kRegionMapOverview:
        return kBlackTint;
    default:
        return GetCityForceTint(city);
    }
}

// The frame colours the city's mark and its selection marker, and uses the force's variant 2 where
// the fill uses variant 0.
uint32_t CMiddleMap::GetCityFrameTint(int city) const
{
    if (!IsCity(city)) {
        return 0;
    }
    if (m_mode == kRegionMapCorps) {
        // A corps that is not in its force's list gives -1 here, and GetCorpsFrameTint answers
        // that with black, the same as for a city without a corps.
        const int k = GetCorpsPositionInForce(CityCorpsId(city));
        return CityCorpsId(city) == -1 ? kBlackTint : GetCorpsFrameTint(k, 1);
    }
    if (m_mode == kRegionMapOrganisation) {
        // Frame and fill are the same in this mode; the distinct corps frames are put on by
        // RefreshOrganisation.
        return GetCityFillTint(city);
    }
    return CityColourTint(city, 2);
}

// Draws at most one sign per city, next to its mark. The target is tested first, so a force that
// is the coalition's target is shown as such even if it also counts as a member.
void CMiddleMap::DrawCityIcon(int city, CQorvuSurface* surface)
{
    const CCity* c = GetCity(city);
    const CForce* force = c != nullptr ? c->GetForce() : nullptr;
    if (force == nullptr || GetGameData() == nullptr) {
        return;
    }
    int image = -1;
    uint32_t tint = 0;
    if (c->GetForceIndex() == GetGameData()->GetCoalitionTarget()) {
        image = kRegionMapCoalitionTarget;
        tint = GetMapMarkTint(2);
    } else if (force->IsCoalitionMember()) {
        image = kRegionMapCoalitionMember;
        tint = GetMapMarkTint(3);
    }
    Rect src;
    CQorvuSurface* sheet = image != -1 ? FindImageRect(image, &src) : nullptr;
    if (sheet == nullptr) {
        return;
    }
    const RegionMapCityLayout& l = kRegionMapCityLayout[city];
    Draw(surface, sheet, src,
         Rect{l.mark.x - l.area.x - 1 - src.w / 2, l.mark.y - l.area.y + 1 - src.h / 2, src.w, src.h}, tint,
         BlitOp::Blend);
}

// Redraws the button pictures of all states, hands them to the button and gives the marker the
// same frame colour. The flag decides how states 4 and 5 look: nonzero hides the area and leaves a
// coloured mark, zero keeps the fill and darkens it.
void CMiddleMap::ComposeCityImages(int city, uint32_t fill, uint32_t frame, int flag)
{
    if (!IsCity(city) || !m_buttonMade[city]) {
        return;
    }
    const CityImages im = GetCityImages(city);
    const bool icons = m_mode == kRegionMapDiplomacy;
    for (int s = 0; s < kRegionMapStateCount; ++s) {
        CQorvuSurface* surface = m_states[city][s];
        if (surface == nullptr) {
            // The surfaces were made in state order, so nothing follows the first missing one.
            break;
        }
        surface->Clear();
        switch (s) {
        case 1:
            // The icon is drawn before the mark, which therefore lies on top of it, and the
            // shading comes last so that it brightens all the layers together.
            Draw(surface, im.area, im.areaSrc, im.areaDst, fill, BlitOp::Copy);
            if (icons) {
                DrawCityIcon(city, surface);
            }
            Draw(surface, im.hoverMark, im.hoverSrc, im.hoverDst, frame, BlitOp::Blend);
            Shade(surface, 128, BlitOp::AddBlend);
            break;
        case 4:
        case 5:
            if (flag != 0) {
                Draw(surface, im.area, im.areaSrc, im.areaDst, kRegionMapHiddenTint, BlitOp::Copy);
                if (icons) {
                    DrawCityIcon(city, surface);
                }
                // On page 0 of the overview the fill is the same for all cities, so the mark takes
                // the frame, which is the force colour there.
                const bool framed = m_mode == kRegionMapOverview && m_page == 0;
                Draw(surface, im.mark, im.markSrc, im.markDst, framed ? frame : fill, BlitOp::Blend);
            } else {
                Draw(surface, im.area, im.areaSrc, im.areaDst, fill, BlitOp::Copy);
                Draw(surface, im.mark, im.markSrc, im.markDst, fill, BlitOp::Blend);
                Shade(surface, 64, BlitOp::SubBlend);
            }
            break;
        default:
            Draw(surface, im.area, im.areaSrc, im.areaDst, fill, BlitOp::CopyMaxAlpha);
            if (icons) {
                DrawCityIcon(city, surface);
            }
            Draw(surface, im.mark, im.markSrc, im.markDst, frame, BlitOp::Blend);
            break;
        }
        SetButtonStateSurface(&m_buttons[city], s, surface, nullptr);
    }
    // Refreshed once, after all the states have their new pictures.
    m_buttons[city].Refresh();
    m_markers[city].m_desc.tint = frame | kMarkerAlphaBit;
}

// Takes its main colours from the force in the selection context instead of from the cities'
// owners. States 0 and 1 are neutral, while 2 and 3 wear the new force's colours.
void CMiddleMap::ComposeNewForceCityImages(int city, uint32_t fill, uint32_t frame)
{
    const CForce* force = dynamic_cast<const CForce*>(GetSelectionContext().contextObject);
    if (!IsCity(city) || !m_buttonMade[city] || force == nullptr) {
        return; // nothing is drawn without the new force
    }
    const uint32_t a = GetForceColorTint(force->GetColorIndex(), 0);
    const uint32_t b = GetForceColorTint(force->GetColorIndex(), 2);
    const CPerson* ruler = GetPerson(force->GetRulerId());
    // Without a ruler no city qualifies, and all of them get the hidden area in the remaining
    // states.
    const bool rulersCity = ruler != nullptr && ruler->GetCityIndex() == city;
    const CityImages im = GetCityImages(city);
    for (int s = 0; s < kRegionMapStateCount; ++s) {
        CQorvuSurface* surface = m_states[city][s];
        if (surface == nullptr) {
            break;
        }
        surface->Clear();
        switch (s) {
        case 0:
            Draw(surface, im.area, im.areaSrc, im.areaDst, kNeutralTint, BlitOp::CopyMaxAlpha);
            Draw(surface, im.mark, im.markSrc, im.markDst, kNeutralTint, BlitOp::Blend);
            break;
        case 1:
            Draw(surface, im.area, im.areaSrc, im.areaDst, kNeutralTint, BlitOp::Copy);
            Draw(surface, im.hoverMark, im.hoverSrc, im.hoverDst, kNeutralTint, BlitOp::Blend);
            Shade(surface, 128, BlitOp::AddBlend);
            break;
        case 2:
        case 3:
            Draw(surface, im.area, im.areaSrc, im.areaDst, a, BlitOp::CopyMaxAlpha);
            Draw(surface, im.mark, im.markSrc, im.markDst, b, BlitOp::Blend);
            break;
        default:
            // Only the ruler's city shows the force's own fill and frame when picked.
            Draw(surface, im.area, im.areaSrc, im.areaDst, rulersCity ? fill : kRegionMapHiddenTint, BlitOp::Copy);
            Draw(surface, im.mark, im.markSrc, im.markDst, rulersCity ? frame : fill, BlitOp::Blend);
            break;
        }
        SetButtonStateSurface(&m_buttons[city], s, surface, nullptr);
    }
    m_buttons[city].Refresh();
    m_markers[city].m_desc.tint = b | kMarkerAlphaBit;
}

// Draws a city in a colour chosen by the caller while its mark keeps the force colour, so the
// owner remains readable on a map tinted for another purpose.
void CMiddleMap::ComposeCityImagesFlat(int city, uint32_t fill)
{
    if (!IsCity(city) || !m_buttonMade[city] || m_states[city][0] == nullptr) {
        return;
    }
    const CityImages im = GetCityImages(city);
    CQorvuSurface** states = m_states[city];
    states[0]->Clear();
    Draw(states[0], im.area, im.areaSrc, im.areaDst, fill, BlitOp::Copy);
    Draw(states[0], im.mark, im.markSrc, im.markDst, GetCityForceTint(city), BlitOp::Blend);
    const Rect all{0, 0, states[0]->Width(), states[0]->Height()};
    for (int s = 1; s < kRegionMapStateCount; ++s) {
        if (states[s] == nullptr) {
            break;
        }
        states[s]->Clear();
        BlitRectAlpha(all, all, states[s], s % 2 == 0 ? states[0] : states[1], kNoGlobalAlpha, BlitFilter::None,
                      BlitOp::Copy);
        if (s == 1) {
            Shade(states[1], 128, BlitOp::AddBlend);
        }
    }
    for (int s = 0; s < kRegionMapStateCount; ++s) {
        SetButtonStateSurface(&m_buttons[city], s, states[s], nullptr);
    }
    m_buttons[city].Refresh();
}

// Changes what is seen, namely the latch, the ring and the marker. The records and the focus city
// are left to the callers.
void CMiddleMap::SelectCity(int city)
{
    if (!IsCity(city)) {
        return;
    }
    m_buttons[city].m_flags |= ViewFlags::kLatched;
    m_buttons[city].Refresh();
    m_rings[city].SetVisible(1);
    m_markers[city].SetVisible(1);
}

void CMiddleMap::DeselectCity(int city)
{
    if (!IsCity(city)) {
        return;
    }
    // Both flags go, because ButtonOn reads one or the other depending on the kind of button.
    m_buttons[city].m_flags &= ~(ViewFlags::kLatched | ViewFlags::kPressed);
    m_buttons[city].Refresh();
    m_rings[city].SetVisible(0);
    m_markers[city].SetVisible(0);
}

bool CMiddleMap::IsCityOn(int city) const
{
    return IsCity(city) && ButtonOn(m_buttons[city]);
}

// Translates the button id into a city; ids outside the range give a number that IsCity refuses.
// By the time a click arrives the button has already flipped its own flag, so the handlers read
// the new state and do not toggle it.
void CMiddleMap::OnEvent(ViewEvent& event)
{
    const int city = event.id - kRegionMapFirstCityId;
    const bool onCity = m_created && IsCity(city) && m_buttonMade[city];
    switch (event.code) {
    case kEventMouseMove:
        // Cleared first, so that moving onto anything but a city hides the balloon and ends the
        // pulse.
        m_hoveredCity = -1;
        if (onCity) {
            m_hoveredCity = city;
            if (m_mode == kRegionMapForces || m_mode == kRegionMapDiplomacy) {
                HoverCities(city, false);
            } else if (m_mode == kRegionMapCorps) {
                HoverCities(city, true);
            }
        }
        ShowCityBalloon(m_hoveredCity);
        break;
    case kEventClick:
        if (!onCity) {
            break;
        }
        m_clickedCity = city;
        switch (m_mode) {
        case kRegionMapForces:
            ClickForce(city, false);
            GetPickDoneFlag();
            break;
        case kRegionMapCorps:
            ClickForce(city, true);
            GetPickDoneFlag();
            break;
        case kRegionMapDiplomacy:
            ClickForce(city, false);
            // Runs after ClickForce because the relations are drawn from the clicked button's
            // final state.
            ShowRelations(city);
            break;
        case kRegionMapCities:
            ClickCity(city, m_singleSelection == 1);
            GetPickDoneFlag();
            break;
        case kRegionMapOrganisation:
            ClickOrganise(city);
            break;
        case kRegionMapOverview:
            // On page 0 a click picks one city, on page 1 all cities of the force. On another page
            // it changes no selection.
            if (m_page == 0) {
                ClickCity(city, true);
            } else if (m_page == 1) {
                ClickForce(city, false);
            }
            break;
        default:
            break;
        }
        // Comes last, when the flags of all the cities are settled.
        UpdateFocusCity();
        break;
    case kEventMouseLeave:
        if (onCity) {
            for (int c = 0; c < kCityCount; ++c) {
                if (!m_buttonMade[c]) {
                    continue;
                }
                CQorvuNarButton& button = m_buttons[c];
                // The pass flag is lifted around the direct call and put back exactly as it was,
                // so that leaving one city does not send an event onward from each button.
                const uint32_t pass = button.m_flags & ViewFlags::kPassEvents;
                button.m_flags &= ~ViewFlags::kPassEvents;
                button.OnMouseLeave();
                button.m_flags |= pass;
            }
        }
        m_hoveredCity = -1;
        break;
    default:
        break;
    }
    // The owner handed the event here; it goes on up the owner's own chain, not back to it.
}

// Lights all cities of the same force or corps as if the pointer had entered each of them. A city
// without one has key -1 and lights nothing, since otherwise all the unowned cities would light
// together.
void CMiddleMap::HoverCities(int city, bool byCorps)
{
    const int key = byCorps ? CityCorpsId(city) : CityForceId(city);
    if (key == -1) {
        return;
    }
    for (int c = 0; c < kCityCount; ++c) {
        if (!m_buttonMade[c] || (byCorps ? CityCorpsId(c) : CityForceId(c)) != key) {
            continue;
        }
        CQorvuNarButton& button = m_buttons[c];
        const uint32_t pass = button.m_flags & ViewFlags::kPassEvents;
        button.m_flags &= ~ViewFlags::kPassEvents;
        button.OnMouseEnter();
        button.m_flags |= pass;
    }
}

// Gives all cities of the clicked force or corps the state of the clicked button and turns the
// others off, so at most one group is on. Clicking a group that is on turns it off.
void CMiddleMap::ClickForce(int city, bool byCorps)
{
    const int key = byCorps ? CityCorpsId(city) : CityForceId(city);
    if (key == -1) {
        return;
    }
    // Read before the loop, which rewrites the flags of this button too.
    const bool on = ButtonOn(m_buttons[city]);
    for (int c = 0; c < kCityCount; ++c) {
        const int other = byCorps ? CityCorpsId(c) : CityForceId(c);
        if (c == city) {
            on ? SelectCity(c) : DeselectCity(c);
        } else if (other != key) {
            DeselectCity(c);
        } else {
            // The click flipped only the clicked button: the rest of its force follow it.
            on ? SelectCity(c) : DeselectCity(c);
        }
    }
    // Clearing all the records first keeps the choice single. If the key lies beyond the owner's
    // count, the cities still light up but no record is set.
    for (int i = 0; i < m_recordCount; ++i) {
        m_records[i].selected = 0;
    }
    if (RegionPickRecord* record = RecordAt(key)) {
        record->selected = on ? 1 : 0;
    }
}

// With single set, the other cities are turned off; otherwise the clicked city is added to or
// taken from the choice. The records are then rebuilt from the buttons, so both agree whatever the
// records held before.
void CMiddleMap::ClickCity(int city, bool single)
{
    const bool on = ButtonOn(m_buttons[city]);
    for (int c = 0; c < kCityCount; ++c) {
        if (c == city) {
            on ? SelectCity(c) : DeselectCity(c);
        } else if (single) {
            DeselectCity(c);
        }
    }
    for (int i = 0; i < m_recordCount; ++i) {
        m_records[i].selected = ButtonOn(m_buttons[i]) ? 1 : 0;
    }
}

// Gives nothing back: it ends the pending pick for completion kinds 0 and 3 and leaves it pending
// for the others.
void CMiddleMap::GetPickDoneFlag()
{
    if (m_completionKind == 0 || m_completionKind == 3) {
        m_pickPending = 0;
    }
}

// Prefers the city just clicked while it is on. After switching it off, the focus falls to the
// highest-numbered city that is still on, or to -1.
void CMiddleMap::UpdateFocusCity()
{
    if (IsCity(m_clickedCity) && ButtonOn(m_buttons[m_clickedCity])) {
        m_focusCity = m_clickedCity;
        return;
    }
    m_focusCity = -1;
    for (int c = 0; c < kCityCount; ++c) {
        if (ButtonOn(m_buttons[c])) {
            m_focusCity = c;
        }
    }
}

void CMiddleMap::SetButtonEnabled(int city, bool enabled)
{
    CQorvuNarButton& button = m_buttons[city];
    const bool was = (button.m_flags & ViewFlags::kEnabled) != 0;
    button.SetEnabled(enabled ? 1 : 0);
    // Acts on a real change alone: a plain button that switches between enabled and disabled drops
    // its on-state, while a repeated call leaves it as it is.
    if (was != enabled && button.IsPlain()) {
        button.m_flags &= ~(ViewFlags::kPressed | ViewFlags::kLatched);
        button.Refresh();
    }
}

// Moves the clicked city into the corps being edited. If the city is the head of its corps slot,
// the whole corps is at stake and MergeCorps asks the player. The redraw at the end reads the
// block, so it shows the outcome either way.
void CMiddleMap::ClickOrganise(int city)
{
    if (m_organisation == nullptr || !IsCity(city)) {
        return;
    }
    OrganisationBlock& block = *m_organisation;
    if (RegionPickRecord* record = RecordAt(city)) {
        record->selected = 1;
    }
    SetButtonEnabled(city, false);
    const int slot = block.cities[city].newSlot;
    if (slot >= 0 && slot < kCorpsSlots && block.commanderCity[slot] == city) {
        MergeCorps(city); // the head city brings its whole corps, when the player agrees
    } else {
        block.cities[city].newSlot = block.selectedSlot;
    }
    RefreshOrganisation();
}

// Needs the governor of the head city and the commander of the edited corps, because the question
// names both; if either is missing the block stays unchanged.
void CMiddleMap::MergeCorps(int city)
{
    if (m_organisation == nullptr || !IsCity(city)) {
        return;
    }
    OrganisationBlock& block = *m_organisation;
    const int slot = block.cities[city].newSlot;
    const int head = unsigned(slot) < unsigned(kCorpsSlots) ? block.commanderCity[slot] : -1;
    const CCity* headCity = GetCity(head);
    CPerson* governor = headCity != nullptr ? GetPerson(headCity->GetGovernorId()) : nullptr;
    const int edited = block.selectedSlot;
    const CDistrict* corps = unsigned(edited) < unsigned(kCorpsSlots) ? GetDistrict(block.corps[edited]) : nullptr;
    CPerson* commander = corps != nullptr ? GetPerson(corps->GetCommanderId()) : nullptr;
    if (governor == nullptr || commander == nullptr) {
        return;
    }
    MessageRequest request;
    MakeMessageRequest(kMessageMergeCorps, &request);
    SetMessageObjectArg(governor, 0, &request);
    SetMessageObjectArg(commander, 1, &request);
    const char* text = GetMessageText(&request);
    // On a refusal the record set by ClickOrganise is taken back. The block has not been touched
    // yet, so RefreshOrganisation enables the city again.
    if (AskYesNo(text != nullptr ? text : "") == 0) {
        if (RegionPickRecord* record = RecordAt(city)) {
            record->selected = 0;
        }
        return;
    }
    // The old slot is read before any city leaves it: the head city's own pair names it.
    const int old = block.cities[head].oldSlot;
    for (int j = 0; j < kCityCount; ++j) {
        if (block.cities[j].newSlot == old || j == city) {
            block.cities[j].newSlot = edited;
            if (RegionPickRecord* record = RecordAt(j)) {
                record->selected = 1;
            }
        }
    }
    if (unsigned(old) < unsigned(kCorpsSlots)) {
        block.corps[old] = -1; // the old corps is dissolved
    }
}

// Recolours and enables all cities from the block. The ruler's head city and the cities of the
// edited corps wear the darker column and cannot be clicked; a city of another corps can be, and
// is thereby moved over.
void CMiddleMap::RefreshOrganisation()
{
    if (m_organisation == nullptr) {
        return;
    }
    const OrganisationBlock& block = *m_organisation;
    const int edited = block.selectedSlot;
    const int rulerSlot = block.rulerSlot;
    for (int i = 0; i < kCityCount; ++i) {
        const int k = block.cities[i].newSlot;
        const bool head = unsigned(rulerSlot) < unsigned(kCorpsSlots) && i == block.commanderCity[rulerSlot];
        const bool second = k == edited || head;
        bool commanderHere = head;
        // The slot may be -1 for a city outside the force, so it is checked before it is used as
        // an index.
        if (!commanderHere && unsigned(k) < unsigned(kCorpsSlots)) {
            const CDistrict* district = GetDistrict(block.corps[k]);
            const CPerson* commander = district != nullptr ? GetPerson(district->GetCommanderId()) : nullptr;
            commanderHere = commander != nullptr && commander->GetCityIndex() == i;
        }
        uint32_t fill = 0;
        uint32_t frame = 0;
        if (k == -1) {
            // Outside the force's corps: the map's own tints, in this mode the force colour.
            fill = GetCityFillTint(i);
            frame = GetCityFrameTint(i);
        } else {
            fill = GetCorpsFillTint(k, second ? 0 : 1);
            // A neutral frame points out the city where a corps commander stays, and also the
            // ruler's head city.
            frame = commanderHere ? kNeutralTint : GetCorpsFrameTint(k, second ? 0 : 1);
        }
        // A city of the force is disabled with its fill darkened, one outside it with a hidden
        // area, since the flag is 0 for the former and 1 for the latter.
        ComposeCityImages(i, fill, frame, k == -1 ? 1 : 0);
        const bool enabled = k != -1 && k != edited && !head;
        SetButtonEnabled(i, enabled);
        if (enabled && m_buttonMade[i]) {
            // A city clicked over into another slot and back is off again, not still on.
            m_buttons[i].m_flags &= ~(ViewFlags::kHovered | ViewFlags::kLatched);
            m_buttons[i].Refresh();
        }
    }
}

// Colours the map from the viewpoint of the clicked city's force. If that city was switched off,
// or no city is given, there is no reference and the plain colours return. A city without a force
// leaves the map as it is.
void CMiddleMap::ShowRelations(int city)
{
    if (IsCity(city) && CityForceId(city) == -1) {
        return;
    }
    const CForce* reference = IsCity(city) && ButtonOn(m_buttons[city]) ? GetForce(CityForceId(city)) : nullptr;
    for (int i = 0; i < kCityCount; ++i) {
        const int f = CityForceId(i);
        const uint32_t force = GetCityForceTint(i);
        uint32_t fill = (m_buttons[i].m_flags & ViewFlags::kEnabled) != 0 ? kRegionMapHiddenTint : force;
        if (reference != nullptr && f != -1) {
            // Alliance is tested before ceasefire, so a force with both shows as an ally. One
            // remaining month is enough for either.
            if (reference->GetAllianceMonths(f) >= 1) {
                fill = (GetMapMarkTint(0) & 0x00FFFFFFu) | 0xFF000000u;
            } else if (reference->GetCeasefireMonths(f) >= 1) {
                fill = GetMapMarkTint(1);
            }
        }
        ComposeCityImages(i, fill, force, 1);
    }
}

// Finds which strategies reach the given city and flags the city of each responsible ruler.
// Returns 1 if at least one was found. The flags are wiped first, so a call with -1 simply clears
// them.
int CMiddleMap::MarkHisakuSources(int city)
{
    for (int32_t& flag : m_hisakuSources) {
        flag = 0;
    }
    int found = 0;
    if (GetCity(city) != nullptr) {
        for (int f = 0; f < kForceCount; ++f) {
            const CForce* force = GetForce(f);
            if (force == nullptr || !force->IsValid()) {
                continue;
            }
            const int hisaku = force->GetActiveHisaku();
            if (hisaku < 0 || hisaku == kNoHisaku) {
                continue;
            }
            int marks[kCityCount];
            // The area is prepared with the hidden tint, so any other value at the city's place
            // afterwards means that the strategy reaches it.
            for (int& mark : marks) {
                mark = int(kRegionMapHiddenTint);
            }
            FillHisakuArea(hisaku, f, marks);
            if (uint32_t(marks[city]) == kRegionMapHiddenTint) {
                continue;
            }
            // A force whose ruler has no city is skipped; the sources found so far are kept.
            const CPerson* ruler = GetPerson(force->GetRulerId());
            const int source = ruler != nullptr ? ruler->GetCityIndex() : -1;
            if (!IsCity(source)) {
                continue;
            }
            m_hisakuSources[source] = 1;
            found = 1;
        }
    }
    for (int c = 0; c < kCityCount; ++c) {
        if (m_buttonMade[c] && m_buttons[c].m_sprite != nullptr) {
            // Puts the button sprites back to full strength, which ends a half-faded state left by
            // the hover pulse.
            m_buttons[c].m_sprite->SetAlpha(255);
        }
    }
    return found;
}

void CMiddleMap::GetHisakuSourceFlags(int32_t* out) const
{
    for (int c = 0; c < kCityCount; ++c) {
        out[c] = m_hisakuSources[c];
    }
}

// Page 1 lets the player pick any city that has a force and leaves the pictures alone. The other
// pages redraw each city and enable it by the reach of the strategies.
void CMiddleMap::SetPage(int page)
{
    m_page = page;
    if (page == 1) {
        for (int c = 0; c < kCityCount; ++c) {
            if (m_buttonMade[c] && m_buttons[c].m_sprite != nullptr) {
                m_buttons[c].m_sprite->SetAlpha(255);
            }
            SetButtonEnabled(c, CityForceId(c) != -1);
        }
        m_focusCity = -1;
        return;
    }
    // A city can be picked where some force's strategy reaches it from its ruler's city.
    for (int c = 0; c < kCityCount; ++c) {
        const int reached = MarkHisakuSources(c);
        ComposeCityImages(c, kHisakuPageFill, GetCityForceTint(c), 1);
        SetButtonEnabled(c, reached == 1);
    }
    // The loop left the flags of the last city behind; this clears them, so GetHisakuSourceFlags
    // reports nothing until a city is marked.
    MarkHisakuSources(-1);
}

// The tints are read by city number, so the array needs an entry for each city. Null leaves the
// map as it is.
void CMiddleMap::ApplyCityColours(const uint32_t* tints)
{
    if (tints == nullptr) {
        return;
    }
    for (int c = 0; c < kCityCount; ++c) {
        ComposeCityImagesFlat(c, tints[c]);
        if (m_buttons[c].m_sprite == nullptr) {
            break;
        }
        m_buttons[c].m_sprite->SetAlpha(255);
    }
}

// Returns -1 when there are no records, which keeps that apart from 0 for nothing selected. In the
// force and corps modes it counts forces or corps, not cities.
int CMiddleMap::CountSelected() const
{
    if (m_records == nullptr || unsigned(m_mode) >= unsigned(kRegionMapModeCount)) {
        return -1;
    }
    int count = 0;
    for (int i = 0; i < m_recordCount; ++i) {
        count += m_records[i].selected != 0 ? 1 : 0;
    }
    return count;
}

// Clears what is seen on the map; the owner's records keep their selected values.
void CMiddleMap::ClearSelection()
{
    for (int c = 0; c < kCityCount; ++c) {
        DeselectCity(c);
    }
}

void CMiddleMap::ShowSubjectMarker()
{
    // All frames are looked up beforehand: the first one's size places the marker, and TickAt
    // switches between them later.
    for (int f = 0; f < kRegionMapSubjectFrames; ++f) {
        m_subjectFrames[f] = Rect{};
        FindImageRect(kRegionMapSubjectFirst + f, &m_subjectFrames[f]);
    }
    if (!IsCity(m_subjectCity) || m_subject.CreateFromImage(FieldPoint{}, m_priority + 2, kRegionMapSubjectFirst,
                                                            m_parentView, m_mapAllocator) == 0) {
        return;
    }
    const FieldPoint mark = kRegionMapCityLayout[m_subjectCity].mark;
    const Rect& f0 = m_subjectFrames[0];
    m_subject.MoveXY(m_layout.x + mark.x - f0.w / 2, m_layout.y + mark.y - f0.h / 2 - 4);
    m_subject.SetAlpha(255);
    // A frame other than -1 is also the sign for TickAt that the marker exists and should move.
    m_subjectFrame = 0;
    AddSpriteToTopScreen(&m_subject);
    m_subject.SetVisible(1);
}

void CMiddleMap::OnTimer(int, uint32_t)
{
    TickAt(host::TimeGetTime());
}

// Works from the time passed in, so the pulse and the subject marker depend on the clock, while
// the ring advances one picture per call.
void CMiddleMap::TickAt(uint32_t nowMs)
{
    m_nowMs = nowMs;
    if (IsCity(m_hoveredCity) && m_page == 0 && m_buttons[m_hoveredCity].m_sprite != nullptr) {
        const uint32_t t = nowMs % kHoverPulseMs;
        const uint32_t tri = t <= kHoverPulseMs / 2 ? t : kHoverPulseMs - t;
        // The alpha rises from 127 to 255 and falls again within 900 ms. At 225 ms it is 127 + 2 *
        // (225 * 128 / 900) = 191, at 450 ms 255, and at 675 ms 191 again.
        m_buttons[m_hoveredCity].m_sprite->SetAlpha(uint8_t(127 + 2 * (tri * 128 / kHoverPulseMs)));
    } else if (IsCity(m_hoveredCity) && m_page == 1) {
        const CForce* force = GetForce(CityForceId(m_hoveredCity));
        // The whole force pulses together, and only while it has a strategy running.
        if (force != nullptr && force->GetActiveHisaku() != kNoHisaku && force->GetActiveHisaku() != -1) {
            const uint32_t t = nowMs % kHoverPulseMs;
            const uint32_t tri = t <= kHoverPulseMs / 2 ? t : kHoverPulseMs - t;
            for (int c = 0; c < kCityCount; ++c) {
                if (CityForceId(c) == CityForceId(m_hoveredCity) && m_buttons[c].m_sprite != nullptr) {
                    m_buttons[c].m_sprite->SetAlpha(uint8_t(127 + 2 * (tri * 128 / kHoverPulseMs)));
                    m_buttons[c].m_flags |= ViewFlags::kHovered;
                    m_buttons[c].Refresh();
                }
            }
        }
    }
    Rect src;
    if (m_ringSurface != nullptr) {
        if (CQorvuSurface* sheet = FindImageRect(kRegionMapRingFirst + m_ringFrame, &src)) {
            m_ringSurface->Clear();
            BlitRectAlpha(Rect{0, 0, src.w, src.h}, src, m_ringSurface, sheet, kNoGlobalAlpha, BlitFilter::None,
                          BlitOp::Copy);
        }
        m_ringFrame = (m_ringFrame + 1) % kRegionMapRingFrames;
    }
    if (m_subjectFrame != -1) {
        // The product is taken before the division, so the cycle splits evenly into frames and the
        // result stays below the frame count. The source rectangle is touched only when the frame
        // changes.
        const int f = int(nowMs % kSubjectCycleMs * kRegionMapSubjectFrames / kSubjectCycleMs);
        if (f != m_subjectFrame) {
            m_subjectFrame = f;
            m_subject.SetSourceRect(m_subjectFrames[f]);
        }
    }
}

void CMiddleMap::ShowCityBalloon(int city)
{
    CBalloonInfo* balloon = GetBalloonTooltip();
    const SelectionContext& context = GetSelectionContext();
    if (balloon == nullptr || (context.contextTypeCode == kPickContextStartupForces &&
                               context.contextObject == reinterpret_cast<CObject*>(uintptr_t(1)))) {
        return; // the start-up force selection shows its own panel instead
    }
    if (!IsCity(city)) {
        balloon->SetVisible(0);
        return;
    }
    Rect anchor = m_buttons[city].GetRect();
    anchor.y -= 40;
    const int32_t bw = balloon->GetSize().w;
    const int32_t d = std::abs((anchor.w - bw) / 2);
    // Keeps the balloon off the left side and pulls it back at the right. For an area 60 wide and
    // a balloon 200 wide d is 70, so a city near the left is anchored at 378. The height test uses
    // y after 40 has been taken off.
    if (anchor.x <= 308) {
        anchor.x = 308 + d;
    } else if (anchor.x + bw >= 800 && anchor.y > 60) {
        anchor.x = anchor.x - 40 - d;
    }
    const FieldPoint parent = m_parentView->GetAbsolutePosition();
    balloon->m_anchor = Rect{anchor.x + parent.x, anchor.y + parent.y, anchor.w, anchor.h};
    // The picking modes show what the running pick is about: nothing outside a pick, the city, or
    // the turns between the pick's subject city and this one.
    const bool picking = m_mode == 0 || m_mode == 1 || m_mode == 3 || m_mode == kRegionMapForceOverview;
    const int relation = !picking ? 0 : context.active != nullptr ? context.active->balloonRelation : -2;
    if (relation == -1 || relation == 0) {
        balloon->ShowCity(city);
    } else if (relation == 1) {
        balloon->ShowCityPeriodB(m_subjectCity, city);
    } else if (relation == 2) {
        balloon->ShowCityPeriodA(m_subjectCity, city);
    } else {
        // Other relations, among them -2 for no running pick, end here before the balloon is
        // switched on.
        return;
    }
    balloon->SetVisible(1);
}

// Fades the view, the picture, the buttons, the rings and the markers alike. Buttons without a
// sprite are skipped.
void CMiddleMap::SetMapAlpha(uint8_t alpha)
{
    if (m_sprite != nullptr) {
        m_sprite->SetAlpha(alpha);
    }
    m_mapPicture.SetAlpha(alpha);
    for (int c = 0; c < kCityCount; ++c) {
        if (m_buttons[c].m_sprite != nullptr) {
            m_buttons[c].m_sprite->SetAlpha(alpha);
        }
        m_rings[c].SetAlpha(alpha);
        m_markers[c].SetAlpha(alpha);
    }
}

// Switches the view and the map picture. Buttons, rings and markers hang on the parent view and
// are not touched here.
void CMiddleMap::SetVisible(int flag)
{
    CView::SetVisible(flag);
    m_mapPicture.SetVisible(flag);
}

CQorvuNarButton* CMiddleMap::GetCityButton(int city)
{
    // Null until the button has been made and again after release, whereas rings and markers are
    // members that can be handed out for any valid city.
    return IsCity(city) && m_buttonMade[city] ? &m_buttons[city] : nullptr;
}

CQorvuSprite* CMiddleMap::GetRingSprite(int city)
{
    return IsCity(city) ? &m_rings[city] : nullptr;
}

CQorvuSprite* CMiddleMap::GetMarkerSprite(int city)
{
    return IsCity(city) ? &m_markers[city] : nullptr;
}

CQorvuSurface* CMiddleMap::GetStateSurface(int city, int state)
{
    return IsCity(city) && unsigned(state) < unsigned(kRegionMapStateCount) ? m_states[city][state] : nullptr;
}

// Takes each city apart in an order that leaves no pointer to freed memory: the sprites first,
// then the button, then the surfaces it showed.
void CMiddleMap::ReleaseCities()
{
    for (int c = 0; c < kCityCount; ++c) {
        m_markers[c].Release();
        m_rings[c].RemoveFromManager();
        m_rings[c].ResetState();
        if (m_buttonMade[c]) {
            CQorvuNarButton& button = m_buttons[c];
            for (int s = 0; s < kRegionMapStateCount; ++s) {
                // The button lets go of the pictures before they are deleted at the end of the
                // loop.
                SetButtonStateSurface(&button, s, nullptr, nullptr);
            }
            button.m_flags &= ~(ViewFlags::kHovered | ViewFlags::kPressed | ViewFlags::kLatched);
            if (button.GetParentView() != nullptr) {
                // The button is a member of the map, so it is taken out of the parent view and not
                // deleted.
                button.GetParentView()->RemoveChild(&button);
            }
            button.ReleaseSprite();
            m_buttonMade[c] = false;
        }
        for (CQorvuSurface*& surface : m_states[c]) {
            DeleteSurface(surface);
            surface = nullptr;
        }
    }
}

// May be called repeatedly; after the first time it returns at once. The cities go before the ring
// surface because their ring sprites still show it, and the image set goes after the sprites made
// from it.
void CMiddleMap::ReleaseSprite()
{
    if (!m_created) {
        return;
    }
    m_subject.Release();
    m_subjectFrame = -1;
    ReleaseCities();
    DeleteSurface(m_ringSurface);
    m_ringSurface = nullptr;
    m_mapPicture.Release();
    ReleaseImageSet(kRegionMapImageSet);
    if (CQorvuDisplayManager* display = GetDisplayManager(); display != nullptr && GetTimerId() != -1) {
        display->KillViewTimer(this, GetTimerId());
    }
    DestroySprite();
    m_mapAllocator = nullptr;
    m_allocator = nullptr;
    // Cleared last, which allows Create to build the map again.
    m_created = false;
}
