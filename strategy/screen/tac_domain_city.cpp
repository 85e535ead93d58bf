/*
 * Runs the screen of one city: its picture with the buildings on it, a label button for each
 * facility, and the windows that post officers or build. After Create, mouse messages and button
 * events open menus, windows and dialogs, while Tick glides the view, lights what is under the
 * pointer and finishes a window that has stopped running. m_windowMode (0 none, 1 posting
 * officers, 2 construction) decides what a click on a facility means. After a change to a facility
 * UpdateCommandButtons redraws the labels and settles which take clicks. ReleaseSprite takes the
 * screen down again.
 */
#include "strategy/screen/tac_domain_city.h"

#include <algorithm>

#include "battle/sim/map/battle_map_layers.h"
#include "battle/sim/map/battle_map_view.h"
#include "battle/sim/map/obj_manager.h"
#include "blit/surface.h"
#include "game/advisor.h"
#include "host/clock.h"
#include "platform/err_log_file.h"
#include "platform/text_format.h"
#include "sound/sound_front.h"
#include "strategy/commands/facility_commands.h"
#include "strategy/commands/facility_orders.h"
#include "strategy/commands/kenkyuu.h"
#include "strategy/commands/kenkyuu_dialog.h"
#include "strategy/commands/seizou_dialog.h"
#include "strategy/commands/zinzai_dialog.h"
#include "strategy/screen/citizen_manager.h"
#include "strategy/screen/city_screen_layout.h"
#include "strategy/screen/facility_panel_faces.h"
#include "strategy/screen/main_panels.h"
#include "strategy/screen/townspeople_sprites.h"
#include "ui/draw/button_images.h"
#include "ui/draw/draw_utils.h"
#include "ui/draw/shared_surfaces.h"
#include "ui/image/image_set_cache.h"
#include "ui/message/message_request.h"
#include "ui/sprite/effect_anime.h"
#include "ui/sprite/sprite_manager.h"
#include "ui/ui_port.h"
#include "ui/view/display_manager.h"
#include "ui/view/view_objects.h"
#include "ui/widget/balloon_info.h"
#include "ui/widget/dialog_controls.h"
#include "ui/widget/image_button.h"
#include "ui/widget/message_window.h"
#include "ui/widget/str_button.h"
#include "world/city.h"
#include "world/district.h"
#include "world/force.h"
#include "world/game_data.h"
#include "world/house.h"
#include "world/person.h"
#include "world/record_bits.h"
#include "world/rules/city_distance.h"

namespace {

constexpr int kSoundRefuse = 5;
constexpr int kSoundCompletion = 27;
constexpr int kEffectCompletion = 41;
constexpr int kEffectGuideLeft = 38; // the arrow for a button in the screen's left half
constexpr int kEffectGuideRight = 34;
constexpr int kOfficerImageSet = 97;
constexpr int kFacilitySubMenu = 4;
constexpr uint32_t kCitySelectMapPriority = 2048;
constexpr int kLeftPanelRect = 2;
constexpr int kTopBarRect = 4;
constexpr int kImageBalloonMark = 202; // the balloon's pointer, below the top bar
constexpr uint32_t kLitTint = 0x40808040;
constexpr uint32_t kNeutral = 0x40404040;
constexpr int kButtonWidth = kPanelColumnWidth;
constexpr int kButtonHeight = kPanelHeight;
constexpr int kTalkCommand = 32;    // talk with the city, at the layout's anchor
constexpr int kCityCellPixels = 50; // anchor cells of the city picture
constexpr uint32_t kScrollMs = 100;
constexpr int kBottomPanelHeight = 170; // labels are kept above it while a window is open
constexpr int32_t kStripHeight = 256;
constexpr uint32_t kStripPriority = 2038;
constexpr uint32_t kTopStripTint = 0x403c3a37;
constexpr uint32_t kBottomStripTint = 0x4003080c;
constexpr uint8_t kStripAlpha = 128;
// Given to UpdateMapObjects in place of the pointer when no building should count as hovered; it
// lies off the screen.
constexpr BattlePoint kNowhere{-1000, -1000};

enum MessageId : int {
    kMessageNotInCorps = 10167,
    kMessageNoOfficerAtHand = 10202,
    kMessageReplaceFacility = 10384,
    kMessageTwoResearchFacilities = 10394,
};

enum SubCommand : int {
    kUseFacility = 29,
    kBuildFacility = 30,
    kUpgradeFacility = 31,
};

enum FacilityKind : int {
    kKindWorkshop = 3,
    kKindResearch = 5,
    kKindTalentSearch = 6,
};

// A message without text becomes an empty string, so callers can pass the result on without a null
// check.
const char* MessageText(int id)
{
    MessageRequest request;
    MakeMessageRequest(id, &request);
    const char* text = GetMessageText(&request);
    return text != nullptr ? text : "";
}

// The two checks below build on this one, so null and an empty slot are false in them too. State 0
// is a building site and state 1 a finished facility; both hold a design.
bool HoldsDesign(const CHouse* h)
{
    return h != nullptr && !h->IsEmpty() && h->GetDesign() != nullptr;
}

bool IsBuildingSite(const CHouse* h)
{
    return HoldsDesign(h) && h->GetState() == 0;
}

bool IsFinishedSlot(const CHouse* h)
{
    return HoldsDesign(h) && h->GetState() == 1;
}

// No city, or a city without a district, counts as not the player's, so its commands stay off or
// are refused.
bool IsPlayerCity(const CCity* city)
{
    const CDistrict* district = city != nullptr ? city->GetDistrict() : nullptr;
    return district != nullptr && district->IsPlayerRulerDistrict();
}

bool DistrictHasTwoResearchFacilities(const CCity* city)
{
    const CDistrict* district = city != nullptr ? city->GetDistrict() : nullptr;
    for (int i = 0; district != nullptr && i < district->GetCityCount(); ++i) {
        if (district->GetCities()[i]->CountFacilitiesOfKind(kKindResearch, false, false, nullptr) >= 2) {
            return true;
        }
    }
    return false;
}

} // namespace

CTacDomainCity::CTacDomainCity() = default;

// The strips are members shown by the sprite manager, so they leave it before their memory goes.
// If the screen still holds the mouse press, the display gets back the view that had it before, or
// it would keep a pointer to a dead one.
CTacDomainCity::~CTacDomainCity()
{
    if (m_pictureLoaded) {
        DetachMapPictureSprites();
    }
    m_topStrip.RemoveFromManager();
    m_bottomStrip.RemoveFromManager();
    if (CQorvuDisplayManager* display = GetDisplayManager(); display != nullptr && display->GetPressedView() == this) {
        display->SetPressedView(m_previousPressed);
    }
}

// A position out of range, such as the -1 that GetFacilityPosition gives for no match, returns
// null. Callers can pass such a position straight in and test the result.
CHouse* CTacDomainCity::GetFacility(int position) const
{
    return position >= 0 && position < kFacilitySlotsShown ? m_facilities[position] : nullptr;
}

CQorvuButton* CTacDomainCity::GetFacilityButton(int position) const
{
    return m_labels.GetButton(position);
}

// A null facility gives -1 at once; it must not match an empty entry of the table.
int CTacDomainCity::GetFacilityPosition(const CHouse* facility) const
{
    for (int i = 0; facility != nullptr && i < m_slotCount; ++i) {
        if (m_facilities[i] == facility) {
            return i;
        }
    }
    return -1;
}

int CTacDomainCity::Create(int city, int allowCommands, ovgl::IMemoryAllocator* allocator)
{
    // The placeholder marks a screen already created: a second call changes nothing and reports
    // success.
    if (m_placeholder != nullptr) {
        return 1;
    }
    if (m_birds.Init(allocator) == 0) {
        m_birds.Release();
        LogLine("city screen: the birds could not be made\n");
        return 0;
    }
    LoadImageSet(0);
    // ReleaseSprite does not run on this failure, so the image set and the birds taken just before
    // are given back here by hand.
    if (CTacMainBase::Create(city, allowCommands, allocator) == 0) {
        ReleaseImageSet(0);
        m_birds.Release();
        return 0;
    }
    m_cursorX = m_cursorY = 0;
    // The table has to be filled before the steps below: the road network and the facility buttons
    // are built from m_facilities and m_slotCount.
    FillFacilityTable();
    // A cleared 4 by 4 surface is enough as the source of the screen's own sprite, since the city
    // picture is shown by the map's tiles.
    m_placeholder = NewSurface(allocator);
    if (m_placeholder != nullptr && m_placeholder->Create(4, 4, allocator)) {
        m_placeholder->Clear();
        if (m_sprite != nullptr) {
            m_sprite->m_desc.source = m_placeholder;
            SetSpriteSourceRect(Rect{0, 0, 4, 4});
        }
    } else {
        DeleteSurface(m_placeholder);
        m_placeholder = nullptr;
        LogLine("city screen: no placeholder surface; the screen goes on without it\n");
    }
    LoadCityPictureSprite();
    if (LoadTownspeopleSprites(allocator) == 0) {
        LogLine("city screen: some townspeople have no pictures; they stay at home\n");
    }
    m_lowestLabelY = 0;
    for (int i = 0; i < m_slotCount; ++i) {
        const int g = GetFacilityObject(i);
        if (g >= 0 && GetMapObjectPos(g).y + GetMapObjectSize(g).y > m_lowestLabelY) {
            m_lowestLabelY = GetMapObjectPos(g).y + 60;
        }
    }
    // The centre ScrollBack returns to. It is read after LoadCityPictureSprite has set the map's
    // centre and before a window can start a scroll.
    m_homeCentre = GetBattleMapView().centre;
    // Unlike the picture, the townspeople or the mist, the roads are required: without them the
    // screen is given up and ReleaseSprite takes back what was made so far.
    if (BuildCityRoadNetwork(m_cityIndex, m_facilities, m_slotCount, allocator) == 0) {
        LogLine("city screen: the city's roads could not be laid\n");
        ReleaseTownspeopleSprites();
        ReleaseSprite();
        return 0;
    }
    CreateFacilityButtons();
    CreateCitySelectMap();
    UpdateCommandButtons();
    SetMapTilesVisible(1);
    BattleMapView& map = GetBattleMapView();
    // The bounds are a rectangle of the view's size centred in the picture. A picture of 1920 by
    // 1200 with a view of 1600 by 900 gives a corner at 160, 150.
    map.bounds[0] = (map.pictureWidth - map.viewWidth) / 2;
    map.bounds[1] = (map.pictureHeight - map.viewHeight) / 2;
    map.bounds[2] = map.viewWidth;
    map.bounds[3] = map.viewHeight;
    CreateEdgeStrips();
    if (m_drifting.Init(allocator) == 0) {
        LogLine("city screen: the drifting mist could not be made; the screen goes on without it\n");
        m_drifting.Release();
    }
    if (m_placeholder == nullptr) {
        // The creation mark is the placeholder: a screen without it would be created again.
        m_placeholder = NewSurface(allocator);
    }
    return 1;
}

void CTacDomainCity::FillFacilityTable()
{
    // m_slotCount counts the city's slots, not the facilities found. Houses that are missing or
    // belong to another city are left out and the rest are packed to the front, so an entry below
    // m_slotCount may still be null and loops over the table have to check for it.
    std::fill(std::begin(m_facilities), std::end(m_facilities), nullptr);
    const CCity* city = GetCity(m_cityIndex);
    m_slotCount = city != nullptr ? std::min(city->GetHouseSlotCount(), kFacilitySlotsShown) : 0;
    int n = 0;
    for (int j = 0; j < m_slotCount; ++j) {
        CHouse* h = GetHouse(m_cityIndex * kHouseSlotsPerCity + j);
        if (h != nullptr && h->GetCityIndex() == m_cityIndex) {
            m_facilities[n++] = h;
        }
    }
}

void CTacDomainCity::LoadCityPictureSprite()
{
    const Size view = CalcCityViewSize(ScreenWidth(), ScreenHeight());
    SetMapPictureAllocator(m_parentAllocator);
    ResetMapView(view.w, view.h);
    BattleMapView& map = GetBattleMapView();
    map.displayWidth = ScreenWidth();
    map.displayHeight = ScreenHeight();
    // The city's terrain, projection and depth as a battlefield's, its picture shown by tiles.
    if (m_cityIndex < 0 || LoadBattleMap(0, kFirstCityTerrain + m_cityIndex, this, 1, 0) == 0) {
        LogLine("city screen: the city picture could not be loaded; the screen goes on without it\n");
        return;
    }
    CQorvuSurface* picture = map.pictures[0];
    if (picture == nullptr) {
        return;
    }
    // From here on the map layers are this screen's to free. Attaching, detaching and releasing
    // touch the picture's sprites only while this flag is set, so a failed load leaves nothing to
    // undo there.
    m_pictureLoaded = true;
    // The tiles stay hidden while the rest of the screen is built; Create shows them once the
    // buttons stand in their places.
    SetMapTilesVisible(0);
    ApplyMapCentre(PicturePoint{map.pictureWidth / 2, map.pictureHeight / 2});
    // The lots' objects give the buildings their places and pictures and the townspeople their houses.
    if (CBtlObjManager* objects = GetBtlObjManager()) {
        objects->m_pictureWidth = picture->Width();
        m_objectsLoaded = LoadMapObjects(kFirstCityTerrain + m_cityIndex, m_parentAllocator) != 0;
        HideMapObjects();
        UpdateMapObjects(kNowhere, 1);
    }
}

// Moving the map has to go through here. ProjectCityCell adds m_pictureToScreen to place the
// labels and the citizens are given the same offset, so a bare ScrollMapTo would leave both
// behind.
void CTacDomainCity::ApplyMapCentre(PicturePoint centre)
{
    BattleMapView& map = GetBattleMapView();
    ScrollMapTo(map, centre);
    m_pictureToScreen = FieldPoint{map.origin.x, map.origin.y};
    SetCitizenScreenPlacement(m_pictureToScreen, map.pictureWidth);
}

// Gives -1 when the position has no facility, when the map objects were not loaded, or when the id
// lies past the loaded ones. Callers then do without the building: the label keeps its place in
// the grid and an effect goes to the button instead.
int CTacDomainCity::GetFacilityObject(int position) const
{
    const CHouse* h = GetFacility(position);
    if (h == nullptr || position >= m_slotCount || !m_objectsLoaded) {
        return -1;
    }
    const int object = GetFacilityObjectId(position, h, m_slotCount);
    return object < GetMapObjectCount() ? object : -1;
}

void CTacDomainCity::StartScroll(PicturePoint target)
{
    if (!m_scroll.active && GetBattleMapView().centre == target) {
        return; // already there: nothing to glide, and the frames go on with the windows
    }
    // A new target during a glide starts again from where the view is now, so the picture does not
    // jump. Setting last to 0 marks the first step for StepScroll.
    m_scroll.active = true;
    m_scroll.elapsed = 0;
    m_scroll.last = 0;
    m_scroll.start = GetBattleMapView().centre;
    m_scroll.target = target;
}

void CTacDomainCity::StepScroll(uint32_t now)
{
    // The first step counts no time, so the glide begins at its start whatever the clock shows.
    // The difference is unsigned and stays right when the millisecond clock wraps round.
    const uint32_t step = m_scroll.last != 0 ? now - m_scroll.last : 0;
    m_scroll.elapsed += step;
    m_scroll.last = now;
    PicturePoint at = m_scroll.target;
    // The target was copied into at beforehand, because the reset clears it along with the active
    // flag. The view thus lands exactly on the target even when the last step was a long one.
    if (m_scroll.elapsed > kScrollMs) {
        m_scroll = ScrollAnimation{};
    } else {
        // f goes from 0 to 1024 with the square of the time, so the glide starts slowly and gains
        // speed. At 50 of 100 ms it is 2500 * 1024 / 100 / 100 = 256, a quarter of the way: from
        // 400 to 500 the view stands at (400 * 768 + 500 * 256) / 1024 = 425.
        const uint32_t f = m_scroll.elapsed * m_scroll.elapsed * 1024u / kScrollMs / kScrollMs;
        const auto ease = [f](int32_t a, int32_t b) {
            return int32_t((int64_t(a) * (1024 - int64_t(f)) + int64_t(b) * int64_t(f)) / 1024);
        };
        at = PicturePoint{ease(m_scroll.start.x, m_scroll.target.x), ease(m_scroll.start.y, m_scroll.target.y)};
    }
    ApplyMapCentre(at);
}

// Scrolls only when the lowest label reaches into the bottom 170 pixels, on a screen 1080 high
// below 910. The distance follows the view's width, 100 at 1920 and 66 at 1280, and is returned so
// that PlaceWindow can allow for a glide that has yet to run.
int CTacDomainCity::ScrollToRevealLabels()
{
    if (m_lowestLabelY <= ScreenHeight() - kBottomPanelHeight) {
        return 0;
    }
    const int distance = GetBattleMapView().viewWidth * 100 / 1920;
    StartScroll(PicturePoint{m_homeCentre.x, m_homeCentre.y + distance});
    return distance;
}

void CTacDomainCity::ScrollBack()
{
    StartScroll(m_homeCentre);
}

void CTacDomainCity::CreateEdgeStrips()
{
    // The two bands are painted into shared surface 0, rows 0-255 and 256-511.
    const int32_t w = std::min<int32_t>(ScreenWidth(), 1920);
    SharedSurfacePool& pool = GetSharedSurfacePool();
    // The flag goes up before the painting and comes down again when the surface is missing, too
    // small for both bands, or cannot be painted. ReleaseEdgeStrips lowers it as well, so it does
    // not outlast the strips.
    pool.backdropFlag = 1;
    pool.bandSource = Rect{0, 0, 4, 128};
    pool.bandTarget = Rect{0, 0, w, kStripHeight};
    CQorvuSurface* surface = GetSharedDecodeSurface(0);
    if (surface == nullptr || surface->Width() < w || surface->Height() < 2 * kStripHeight ||
        RestoreCityBackdrop(pool) == 0) {
        pool.backdropFlag = 0;
        LogLine("city screen: the edge strips could not be painted; the screen goes on without them\n");
        return;
    }
    // Both strips share surface, priority, blending and alpha; they differ in source rows, place
    // and tint. On a screen 1080 high the bottom one shows rows 256-511 at y 824.
    const auto setUp = [&](CQorvuSprite& strip, int32_t sourceY, int32_t y, uint32_t tint) {
        strip.SetSurface(surface, kStripPriority, nullptr, int32_t(BlitOp::Blend));
        strip.SetSourceRect(Rect{0, sourceY, w, kStripHeight});
        strip.Place(Rect{0, y, w, kStripHeight});
        strip.SetAlpha(kStripAlpha);
        strip.m_desc.tint = tint;
        strip.SetVisible(1);
        AddSpriteToTopScreen(&strip);
    };
    setUp(m_topStrip, 0, 0, kTopStripTint);
    setUp(m_bottomStrip, kStripHeight, ScreenHeight() - kStripHeight, kBottomStripTint);
}

void CTacDomainCity::ReleaseEdgeStrips()
{
    // The strips leave the sprite manager before their state is reset, so it does not meet a strip
    // that has lost its surface.
    for (CQorvuSprite* strip : {&m_topStrip, &m_bottomStrip}) {
        strip->RemoveFromManager();
        strip->ResetState();
    }
    GetSharedSurfacePool().backdropFlag = 0;
}

// A null facility comes out as object -1, which is how the windows drop the selection when they
// close. The retint follows so that the buildings' colours take up the change.
void CTacDomainCity::SetSelectedFacility(const CHouse* facility)
{
    SetSelectedMapObject(GetFacilityObject(GetFacilityPosition(facility)));
    RetintMapObjects(nullptr, nullptr);
}

void CTacDomainCity::CreateFacilityButtons()
{
    // A failure here is logged and the screen goes on. The loops below run over the labels' own
    // count instead of m_slotCount, as some buttons may not exist.
    if (m_labels.Create(m_parentAllocator, m_slotCount) == 0) {
        LogLine("city screen: the facility buttons could not all be made\n");
    }
    // A grid until the buildings' places are known; a slot without its object keeps it.
    const int32_t w = ScreenWidth();
    const int32_t h = ScreenHeight();
    const int columns = 4;
    const int gapX = kButtonWidth + 80;
    const int gapY = kButtonHeight + 110;
    // A column is one button and an 80 pixel gap; the added 40 is half that gap, so the buttons
    // themselves stand centred. Position 5 falls in column 1 of row 1, both counted from 0.
    const int left = (w - columns * gapX) / 2 + 40;
    const int top = std::max(120, h / 4);
    for (int i = 0; i < m_labels.GetCount(); ++i) {
        if (m_facilities[i] != nullptr) {
            m_labels.SetSlot(i, m_facilities[i]->GetIndex());
        }
        m_labels.Place(i, left + (i % columns) * gapX, top + (i / columns) * gapY);
    }
    // This moves the buttons from the grid to their buildings and has to come before the
    // priorities, which are taken from the final y.
    PlaceOverlays();
    for (int i = 0; i < m_labels.GetCount(); ++i) {
        // Lower buttons in front of higher ones.
        m_labels.SetPriority(i, kFacilityButtonPriority + uint32_t(std::max(0, m_labels.GetButtonPos(i).y)));
    }
}

void CTacDomainCity::CreateCitySelectMap()
{
    CitySelectMapSetup setup;
    setup.rect = GetMainLayoutRect(1);
    setup.priority = kCitySelectMapPriority;
    setup.markedCity = m_cityIndex;
    setup.parent = this;
    if (m_selectMap.Create(setup, this, m_parentAllocator) == 0) {
        // The other cities stay reachable through the main map.
        LogLine("city screen: the city selection map could not be made; the screen goes on without it\n");
        return;
    }
    m_selectMap.m_parent = nullptr;
    AddChild(&m_selectMap);
    // Tick moves the map's marker by the time since m_lastTickTime. Starting the count here keeps
    // the first step from covering the time before the map existed.
    m_lastTickTime = host::TimeGetTime();
}

void CTacDomainCity::DrawFacilityButton(int position)
{
    const CHouse* h = GetFacility(position);
    if (h == nullptr) {
        return;
    }
    // The face depends on the window mode: digits is 1 while officers are being posted, noWindow
    // is 1 while no window is open, and during construction both are 0.
    const int digits = m_windowMode == 1 ? 1 : 0;
    const int noWindow = m_windowMode == 0 ? 1 : 0;
    // The order matters: the state is asked of a slot that holds a design, and a running action
    // only of one that is not a building site, so each slot gets exactly one face.
    if (!HoldsDesign(h)) {
        m_labels.DrawEmptyPanel(position);
    } else if (h->GetState() == 0) {
        m_labels.DrawConstructionPanel(position);
    } else if (h->HasRunningAction()) {
        // Busy only while the posted officer is on a command, as the button's availability reads
        // it; a manufacture or research under way shows its months still to run.
        m_labels.DrawBusyPanel(position, digits, digits, noWindow, h->GetPostedPersonId(), GetFacilityWorkCounter(h));
    } else {
        m_labels.DrawIdlePanel(position, digits, digits, noWindow);
    }
}

// Labels, picture tiles and buildings are put back here beside the base's own sprites.
// DetachSprites takes the same three out, and the two methods have to stay matched.
int CTacDomainCity::AttachSprites()
{
    m_labels.AttachButtons(this);
    if (m_pictureLoaded) {
        ReattachMapPictureSprites();
    }
    UpdateMapObjects(kNowhere, 0); // the shown buildings back into the screen layer
    return CTacMainBase::AttachSprites();
}

int CTacDomainCity::DetachSprites()
{
    m_labels.DetachButtons(this);
    if (m_pictureLoaded) {
        DetachMapPictureSprites();
    }
    DetachMapObjects();
    return CTacMainBase::DetachSprites();
}

void CTacDomainCity::ReleaseSprite()
{
    // The arrow and an open window go first, while the screen they stand on still exists. The
    // officers' image set was loaded by the posting window, so it is given back only in mode 1.
    StopGuideArrow();
    if (m_windowMode == 1) {
        CloseWindow(m_officerWindow);
        ReleaseImageSet(kOfficerImageSet);
    } else if (m_windowMode == 2) {
        CloseWindow(m_constructionWindow);
    }
    // With the mode back at 0 a later Tick will not try to finish a window that is already
    // released.
    m_windowMode = 0;
    m_windowFacility = nullptr;
    m_labels.DetachButtons(this);
    m_labels.Release();
    if (m_selectMap.m_created != 0) {
        RemoveChild(&m_selectMap);
        m_selectMap.ReleaseSprite();
    }
    ReleaseEdgeStrips();
    m_scroll = ScrollAnimation{};
    if (m_objectsLoaded) {
        ResetMapObjects();
        // Once this is cleared GetFacilityObject answers -1, so nothing reaches for a building
        // that has been reset.
        m_objectsLoaded = false;
    }
    if (m_pictureLoaded) {
        FreeMapLayers();
        m_pictureLoaded = false;
    }
    // The officer's card may have been turned below its anchor near the top bar.
    if (CBalloonInfo* balloon = GetBalloonTooltip()) {
        balloon->m_side = kBalloonAbove;
    }
    // Read before the placeholder is deleted: it tells whether the screen was created, so a second
    // ReleaseSprite does not give back image set 0 again.
    const bool created = m_placeholder != nullptr;
    CTacMainBase::ReleaseSprite();
    DeleteSurface(m_placeholder);
    m_placeholder = nullptr;
    if (created) {
        ReleaseImageSet(0);
    }
    m_parentAllocator = nullptr;
    m_drifting.Release();
    ReleaseCityRoadNetwork();
    ReleaseTownspeopleSprites();
    m_birds.Release();
}

// Here extra governs the facility labels and right the city selection map. The map's input is
// switched together with its visibility, so a hidden map takes no clicks. A label also needs a
// facility in its slot.
void CTacDomainCity::ShowControls(int top, int left, int right, int extra, int commands)
{
    CTacMainBase::ShowControls(top, left, right, extra, commands);
    for (int i = 0; i < m_labels.GetCount(); ++i) {
        m_labels.Show(i, i < m_slotCount && m_facilities[i] != nullptr && extra != 0 ? 1 : 0);
    }
    if (m_selectMap.m_created != 0) {
        m_selectMap.SetVisible(right);
        m_selectMap.SetInputEnabled(right);
    }
}

void CTacDomainCity::CloseSubMenu()
{
    // Hovering opens no menu for the facility already in m_hoverFacility. Forgetting it here lets
    // the same facility open its menu again after a close.
    m_hoverFacility = nullptr;
    CTacMainBase::CloseSubMenu();
}

// Brings buildings and labels into line with the facilities: each building is shown in its present
// form, its label redrawn and placed, and the label's button switched on or off. It is to be
// called after a change to a facility, to the window mode or to the map's position. The buildings
// are hidden first, so one whose slot has no facility stays hidden.
void CTacDomainCity::UpdateCommandButtons()
{
    CTacMainBase::UpdateCommandButtons();
    const CCity* city = GetCity(m_cityIndex);
    const bool player = IsPlayerCity(city);
    const bool officerMode = m_windowMode == 1;
    const bool talent = CheckZinzaiAvailable(m_cityIndex) != 0;
    int arrowPosition = -1;
    HideMapObjects();
    for (int i = 0; i < m_slotCount; ++i) {
        const CHouse* h = m_facilities[i];
        if (h == nullptr) {
            continue;
        }
        if (const int g = GetFacilityObject(i); g >= 0) {
            ShowMapObject(g, 1);
            SetMapObjectVariant(GetFacilityObjectVariant(h), g);
            PlaceFacilityLabel(i);
        }
        UpdateMapObjects(kNowhere, 1);
        DrawFacilityButton(i);
        bool enabled = false;
        if (!HoldsDesign(h) || h->GetState() == 0) {
            // Nobody can be posted to an empty lot or a building site, so these are closed while
            // officers are being posted and otherwise open for construction.
            enabled = player && !officerMode;
        } else if (h->HasRunningAction()) {
            // A facility at work stays open in the posting mode too, since a click on a busy
            // workshop or research facility offers to stop the work.
            enabled = player;
        } else {
            // Idle: the workshop, research and talent-search facilities open their own commands;
            // while officers are being posted only the ones that could start work stay open.
            switch (h->GetKind()) {
            case kKindWorkshop:
                enabled = player && (!officerMode || CheckSeizouAvailable(h->GetIndex()) != 0);
                break;
            case kKindResearch:
                enabled = player && (!officerMode || CheckKenkyuuAvailable(m_cityIndex, 0) != 0);
                break;
            case kKindTalentSearch:
                enabled = player && talent;
                // The guide arrow goes to the first idle talent-search facility of a player's
                // city, even when no search can start at the moment.
                if (player && arrowPosition == -1) {
                    arrowPosition = i;
                }
                break;
            default:
                enabled = player && CheckHaizokuSlot(h->GetIndex()) != 0;
                break;
            }
        }
        m_labels.SetEnabled(i, enabled ? 1 : 0);
    }
    UpdateGuideArrow(arrowPosition);
}

// Called on each refresh of the buttons. Without a button for the position, or once no guidance is
// pending, the arrow is taken away.
void CTacDomainCity::UpdateGuideArrow(int position)
{
    const CQorvuButton* button = GetFacilityButton(position);
    if (button == nullptr || IsBuildingGuidancePending() == 0) {
        StopGuideArrow();
        return;
    }
    m_guideArrowPosition = position;
    if (m_guideArrow != nullptr) {
        return; // an arrow already shown stays where it is
    }
    const Rect r = button->GetAbsoluteRect();
    // The arrow points at the middle of the button's top edge. On a screen 1920 wide a button at x
    // 900 with width 200 has its middle at 1000, past 960, and gets the arrow for the right half.
    const FieldPoint at{r.x + r.w / 2, r.y};
    m_guideArrow = StartEffectAnime(at.x > ScreenWidth() / 2 ? kEffectGuideRight : kEffectGuideLeft, at, 0, 1, 0);
}

void CTacDomainCity::StopGuideArrow()
{
    m_guideArrowPosition = -1;
    if (m_guideArrow != nullptr) {
        m_guideArrow->Stop();
        m_guideArrow = nullptr;
    }
}

FieldPoint CTacDomainCity::GetFacilitySubMenuPos(int position) const
{
    const CQorvuButton* button = GetFacilityButton(position);
    if (button == nullptr) {
        return FieldPoint{};
    }
    const Rect r = button->GetAbsoluteRect();
    // The pointer's x: the last input event's point, else the cursor's.
    int32_t pointerX = -1;
    const CQorvuDisplayManager* display = GetDisplayManager();
    // A last input at 0, 0 is taken as no input yet, and the cursor is asked instead.
    if (display != nullptr && (display->GetLastInput().x != 0 || display->GetLastInput().y != 0)) {
        pointerX = display->GetLastInput().x;
    } else {
        pointerX = GetCursorClientPos().x;
    }
    // The menu follows the pointer sideways but the button in height. On a screen 1920 wide, a
    // button at 350, 500 with the pointer at x 400 gives 337, 474; a button in the right half with
    // the pointer at 1500 gives x 1372.
    return FieldPoint{pointerX - (r.x < ScreenWidth() / 2 ? 63 : 128), r.y - 26};
}

void CTacDomainCity::OpenFacilitySubMenu(int position)
{
    CQorvuButton* button = GetFacilityButton(position);
    if (button == nullptr || GetFacility(position) == nullptr) {
        return;
    }
    const FieldPoint at = GetFacilitySubMenuPos(position);
    m_subMenuFacility = m_hoverFacility = GetFacility(position);
    CHouse* facility = m_subMenuFacility;
    OpenSubMenu(kFacilitySubMenu, &at);
    // Set a second time after OpenSubMenu, so that the menu keeps its facility even if the fields
    // were cleared on the way, as CloseSubMenu does with m_hoverFacility. RunFacilityCommand later
    // acts on m_subMenuFacility.
    m_subMenuFacility = m_hoverFacility = facility;
    ShowFacilityMenu(facility, &at);
}

void CTacDomainCity::ShowFacilityMenu(CHouse* facility, const FieldPoint* position)
{
    if (facility == nullptr) {
        return;
    }
    const CCity* city = GetCity(m_cityIndex);
    const bool inCorps = IsPlayerCity(city);
    const char* notInCorps = MessageText(kMessageNotInCorps);
    // A command whose button does not exist is skipped. The others are shown and take input even
    // when disabled, so that the reason can be read on a command that is off.
    auto show = [this](int index, bool enabled, const char* off) {
        if (CQorvuNarButton* button = m_buttons[index]) {
            button->SetVisible(1);
            button->SetInputEnabled(1);
            button->SetEnabled(enabled ? 1 : 0);
            button->SetNarrations("", off);
        }
    };
    // The check is made just before GetUpgradeReason is read, so the text fits this facility and
    // not one asked about earlier. The workshop and the ordinary kinds below keep the same order.
    const int canUpgrade = inCorps ? CanUpgradeHouse(facility) : 0;
    show(kUpgradeFacility, canUpgrade != 0, inCorps ? GetUpgradeReason()->text : notInCorps);
    show(kBuildFacility, inCorps, notInCorps);
    // Using a facility needs a finished one in the player's own city. The checks below only add
    // what its kind demands.
    const bool ready = inCorps && IsFinishedSlot(facility);
    const int kind = facility->GetKind();
    int check = 0;
    const char* reason = "";
    if (kind == kKindWorkshop) {
        check = CheckSeizouAvailable(facility->GetIndex());
        reason = GetSeizouReason()->text;
    } else if (kind == kKindResearch) {
        // Research already under way keeps the command on, because UseFacility then offers to stop
        // it.
        check = facility->HasRunningAction() || CheckKenkyuuAvailable(m_cityIndex, 0) != 0 ? 1 : 0;
        reason = GetKenkyuuReason()->text;
    } else if (kind == kKindTalentSearch) {
        check = CheckZinzaiAvailable(m_cityIndex) != 0 || facility->HasRunningAction() ? 1 : 0;
        reason = MessageText(kMessageNoOfficerAtHand);
    } else {
        check = CheckHaizokuSlot(facility->GetIndex());
        reason = GetHaizokuReason()->text;
    }
    show(kUseFacility, check != 0 && ready, inCorps ? reason : notInCorps);
    if (position != nullptr) {
        // The three commands stand side by side inside the menu. With the menu at 337, 474 they
        // come to x 342, 408 and 469, all at y 478.
        const int dx[3] = {5, 71, 132};
        const int index[3] = {kUseFacility, kBuildFacility, kUpgradeFacility};
        for (int k = 0; k < 3; ++k) {
            if (CQorvuNarButton* button = m_buttons[index[k]]) {
                button->Place(Rect{position->x + dx[k], position->y + 4, 56, 36});
            }
        }
    }
}

void CTacDomainCity::OnEvent(ViewEvent& event)
{
    // The selection map's city buttons stand in this screen; their events belong to the map. The
    // map sends the hover notice (mouse enter) back here: the screen has no use for it.
    const int mapCity = event.id - CCitySelectMap::kFirstCityButtonId;
    if (mapCity >= 0 && mapCity < kCityCount) {
        // With the screen's input off a click is dropped, but other events still reach the map, so
        // a hover begun there can end.
        const bool locked = event.code == kEventClick && m_inputActive == 0;
        if (m_selectMap.m_created != 0 && event.code != kEventMouseEnter && !locked) {
            m_selectMap.OnEvent(event);
        }
        return;
    }
    // Control ids are turned into an index and then into a facility position. What falls outside
    // the city's slots belongs to the base screen.
    const int index = GetControlIndex(kMainCommandDialogId, uint32_t(event.id));
    const int position = index - kFacilityButtonFirstIndex;
    if (position < 0 || position >= m_slotCount) {
        CTacMainBase::OnEvent(event);
        // A right click on one of the base's controls closes an open window just as one on the
        // bare screen does. An empty message will do, as OnRButtonUp does not read it while a
        // window is open.
        if (m_inputActive != 0 && event.code == kEventRightClick && m_windowMode != 0) {
            OnRButtonUp(InputMessage{});
        }
        return;
    }
    if (m_inputActive == 0) {
        return;
    }
    const bool player = IsPlayerCity(GetCity(m_cityIndex));
    if (event.code == kEventMouseLeave) {
        m_labels.m_hovered = -1;
        return;
    }
    if (event.code == kEventMouseEnter) {
        m_labels.m_hovered = position;
        // The menu opens on hover only in the player's city, with no window open, and not over
        // another kind of sub-menu. Comparing with m_hoverFacility keeps it from being reopened
        // for the same facility.
        if (m_windowMode == 0 && player && GetFacility(position) != m_hoverFacility &&
            (m_openSubMenu == -1 || m_openSubMenu == kFacilitySubMenu)) {
            OpenFacilitySubMenu(position);
        }
        return;
    }
    if (event.code == kEventClick) {
        // A click on the button acts as a release on its facility.
        const int hovered = m_labels.m_hovered;
        // GetFacilityUnderPoint asks m_hovered first. The clicked position is put there for the
        // length of the call and the real hover restored after it; otherwise a click that came
        // without a mouse enter could act on the building behind the button.
        m_labels.m_hovered = position;
        ReleaseOnFacility(FieldPoint{event.x, event.y}, 1);
        m_labels.m_hovered = hovered;
    }
}

int CTacDomainCity::GetFacilityUnderPoint(FieldPoint point) const
{
    // A hovered label wins over the building beneath the point, since labels can cover a
    // neighbour's building. Without one the map objects are tested and the object found is turned
    // back into a position; a slot without a facility gives -1.
    int position = m_labels.m_hovered;
    if (position < 0) {
        const int object = HitTestMapObjects(point.y, point.x);
        position = object >= 0 ? GetFacilityIndexOfObject(object) : -1;
    }
    return position >= 0 && position < m_slotCount && m_facilities[position] != nullptr ? position : -1;
}

void CTacDomainCity::ShowFacilityTooltip(int position)
{
    const CHouse* h = GetFacility(position);
    const CPerson* officer = h != nullptr ? h->GetPostedPerson() : nullptr;
    CBalloonInfo* balloon = GetBalloonTooltip();
    const int g = GetFacilityObject(position);
    // The card shows the posted officer, so it needs one, and it needs the building to stand on.
    // It is left out while a window is open.
    if (m_windowMode != 0 || position >= m_slotCount || officer == nullptr || balloon == nullptr || g < 0) {
        return;
    }
    balloon->SetKind(kBalloonPersonAlt);
    balloon->SetData(0, officer);
    const BattlePoint at = GetMapObjectPos(g);
    const BattlePoint extent = GetMapObjectSize(g);
    Rect anchor{at.x, at.y, extent.x, extent.y};
    const Size size = balloon->GetSize();
    const Rect left = GetMainLayoutRect(kLeftPanelRect);
    // The balloon is centred on its anchor. If it would lie under the left panel, the anchor is
    // moved until the balloon's left edge meets the panel's right edge. With that edge at 200, an
    // anchor 100 wide and a balloon 180 wide, the anchor goes to 200 + 40 = 240, and the balloon
    // starts at 240 - 40 = 200.
    if (anchor.y - size.h < left.y + left.h && left.x + left.w > anchor.x + (anchor.w - size.w) / 2) {
        anchor.x = left.x + left.w - (anchor.w - size.w) / 2;
    }
    const Rect top = GetMainLayoutRect(kTopBarRect);
    // Without room between the top bar and the building the balloon turns below it. With the bar
    // ending at 60 and a balloon 120 high, this happens for anchors above y 182. The offset leaves
    // room for the balloon's pointer.
    if (anchor.y < top.y + top.h + size.h + 2) {
        Rect mark{};
        FindImageRect(kImageBalloonMark, &mark);
        balloon->m_side = kBalloonBelow;
        balloon->m_offsetX = 0;
        balloon->m_offsetY = mark.h + 24;
    } else {
        balloon->m_side = kBalloonAbove;
        balloon->m_offsetX = 0;
        balloon->m_offsetY = 0;
    }
    balloon->m_anchor = anchor;
    balloon->Refresh();
    balloon->SetVisible(1);
}

void CTacDomainCity::OnMouseMove(const InputMessage& message)
{
    CTacMainBase::OnMouseMove(message);
    if (m_inputActive == 0) {
        return;
    }
    RetintMapObjects(nullptr, nullptr);
    // Stored before the checks below, because Tick uses the position to light buildings in other
    // rulers' cities and while a window is open too.
    m_cursorX = message.x;
    m_cursorY = message.y;
    if (m_windowMode != 0 || !IsPlayerCity(GetCity(m_cityIndex))) {
        return;
    }
    const int position = GetFacilityUnderPoint(FieldPoint{message.x, message.y});
    if (position >= 0 && GetFacility(position) != m_hoverFacility &&
        (m_openSubMenu == -1 || m_openSubMenu == kFacilitySubMenu)) {
        OpenFacilitySubMenu(position);
    }
}

void CTacDomainCity::OnLButtonDown(const InputMessage& message)
{
    if (m_inputActive == 0) {
        return;
    }
    CTacMainBase::OnLButtonDown(message);
    const int position = GetFacilityUnderPoint(FieldPoint{message.x, message.y});
    CHouse* facility = GetFacility(position);
    if (facility == nullptr) {
        return;
    }
    // A press in a city that is not the player's ends here with the refusal sound. The mouse is
    // not captured, so the release that follows does nothing to the facility.
    if (!IsPlayerCity(GetCity(m_cityIndex))) {
        PlaySoundById(kSoundRefuse);
        return;
    }
    // The press only plays a sound; the work is done on release by UseFacility or
    // RequestConstruction. These tests follow the checks UseFacility makes before it starts work,
    // so a change there has to be made here as well.
    if (m_windowMode == 1) {
        bool usable = IsFinishedSlot(facility);
        switch (facility->GetKind()) {
        case kKindTalentSearch:
            usable = usable && CheckZinzaiAvailable(m_cityIndex) != 0;
            break;
        case kKindResearch:
            usable = usable && facility->GetPostedPerson() == nullptr && CheckKenkyuuAvailable(m_cityIndex, 0) != 0;
            break;
        case kKindWorkshop:
            usable = usable && CheckSeizouAvailable(facility->GetIndex()) != 0;
            break;
        default:
            usable = usable && CheckHaizokuSlot(facility->GetIndex()) != 0;
            break;
        }
        PlaySoundById(usable ? kConfirmSound : kSoundRefuse);
    } else if (m_windowMode == 2) {
        PlaySoundById(facility->IsValid() ? kConfirmSound : kSoundRefuse);
    }
    // The release then reaches this screen wherever the pointer has gone.
    CQorvuDisplayManager* display = GetDisplayManager();
    // Skipped when the screen already holds the press: m_previousPressed would then name the
    // screen itself, and the release could not hand the press back.
    if (display != nullptr && display->GetPressedView() != this) {
        m_previousPressed = display->GetPressedView();
        display->SetPressedView(this);
        m_pressCaptured = 1;
    }
}

void CTacDomainCity::OnLButtonUp(const InputMessage& message)
{
    if (m_inputActive == 0) {
        return;
    }
    int captured = 0;
    CQorvuDisplayManager* display = GetDisplayManager();
    // The release counts as captured only if the display still names this screen. If another view
    // has taken the press meanwhile, it is left alone and captured stays 0.
    if (display != nullptr && display->GetPressedView() == this) {
        display->SetPressedView(m_previousPressed);
        captured = m_pressCaptured;
    }
    // Cleared before ReleaseOnFacility, which may run a whole dialog before it returns; no old
    // capture should be left standing during that time.
    m_previousPressed = nullptr;
    m_pressCaptured = 0;
    CTacMainBase::OnLButtonUp(message);
    ReleaseOnFacility(FieldPoint{message.x, message.y}, captured != 0 ? 2 : 0);
}

void CTacDomainCity::OnRButtonDown(const InputMessage& message)
{
    if (m_inputActive == 0) {
        return;
    }
    CTacMainBase::OnRButtonDown(message);
    CQorvuDisplayManager* display = GetDisplayManager();
    if (display != nullptr && (m_flags & ViewFlags::kWindowOpen) != 0) {
        display->ActivateWindow(this);
    }
}

void CTacDomainCity::OnRButtonUp(const InputMessage& message)
{
    if (m_inputActive == 0) {
        return;
    }
    // The windows are not closed here. Clearing m_running makes a later Tick finish the window,
    // and m_apply at 0 tells it to close without carrying anything out. The construction window's
    // requests are cleared too, so an earlier upgrade or cancel is not left in it.
    if (m_windowMode == 1) {
        PlaySoundById(kCancelSound);
        m_officerWindow.m_running = 0;
        m_officerWindow.m_apply = 0;
    } else if (m_windowMode == 2) {
        PlaySoundById(kCancelSound);
        m_constructionWindow.m_running = 0;
        m_constructionWindow.m_apply = 0;
        m_constructionWindow.m_upgradeRequest = 0;
        m_constructionWindow.m_cancelRequest = 0;
    } else {
        CTacMainBase::OnRButtonUp(message);
    }
}

void CTacDomainCity::ReleaseOnFacility(FieldPoint point, int how)
{
    // how: 1 from the facility's button, 2 after a press the screen captured, 0 a bare release.
    const int position = GetFacilityUnderPoint(point);
    CHouse* facility = GetFacility(position);
    // A bare release (0) leaves the facility alone, because its press did not begin on one. In
    // another ruler's city only a click on the button is refused with a sound here; a press on the
    // building was refused in OnLButtonDown already.
    if (facility != nullptr && how != 0 && IsPlayerCity(GetCity(m_cityIndex))) {
        switch (m_windowMode) {
        case 1:
            UseFacility(facility);
            break;
        case 2:
            RequestConstruction(facility);
            break;
        default:
            // Closing first makes the menu open afresh at the pointer's present place, even for
            // the facility it already belonged to.
            CloseSubMenu();
            OpenFacilitySubMenu(position);
            break;
        }
    } else if (facility != nullptr && how == 1) {
        PlaySoundById(kSoundRefuse);
    }
    HitTestCitizens(point);
}

void CTacDomainCity::RunFacilityCommand(int command)
{
    // The facility was fixed when the menu opened, so the command reaches it even if the pointer
    // has since moved on to another. Null is accepted by all three methods called below.
    CHouse* facility = m_subMenuFacility;
    switch (command) {
    case kUseFacility:
        UseFacility(facility);
        break;
    case kBuildFacility:
        RequestConstruction(facility);
        break;
    case kUpgradeFacility:
        UpgradeFacility(facility);
        break;
    default:
        break;
    }
}

void CTacDomainCity::UseFacility(CHouse* facility)
{
    if (facility == nullptr) {
        return;
    }
    // The dialogs take their memory from the screen's own heap when it has a block, and otherwise
    // from the parent allocator.
    ovgl::IMemoryAllocator* allocator =
        m_heapBlock != nullptr ? static_cast<ovgl::IMemoryAllocator*>(&m_heap) : m_parentAllocator;
    // A command dialog takes the screen: a posting window still open is finished first. The
    // city selection map stays up beside the dialog.
    auto openDialog = [this] {
        if (m_windowMode == 1) {
            FinishOfficerWindow();
        }
        ShowControls(0, 0, 1, 1, 0);
    };
    // An empty lot or an idle building site has nothing to use; it goes straight on to the redraw
    // at the end.
    if (IsFinishedSlot(facility) || facility->HasRunningAction()) {
        const int kind = facility->GetKind();
        if (kind == kKindWorkshop) {
            // A running manufacture is offered for stopping; otherwise the manufacture dialog.
            if (IsManufacturing(facility) != 0) {
                AskCancelManufacture(facility);
                // Stopping the work may change which officers are free, so an open posting window
                // is read anew.
                if (m_windowMode == 1) {
                    m_officerWindow.Reload();
                }
            } else if (CheckSeizouAvailable(facility->GetIndex()) != 0) {
                // openDialog hides the controls, the dialog runs until it is closed, and
                // ShowControls then brings them all back. The research and talent-search branches
                // follow the same three steps.
                openDialog();
                RunSeizou(this, allocator, facility->GetIndex());
                ShowControls(1, 1, 1, 1, 1);
            }
        } else if (kind == kKindResearch) {
            // The force researches one technology at a time: a posted officer means stopping it.
            if (facility->HasRunningAction()) {
                AskCancelResearch(facility->GetIndex());
                if (m_windowMode == 1) {
                    m_officerWindow.Reload();
                }
            } else if (CheckKenkyuuAvailable(m_cityIndex, 0) != 0) {
                if (m_windowMode == 1) {
                    FinishOfficerWindow();
                }
                if (const CCity* city = GetCity(m_cityIndex)) {
                    ShowResearchGuidance(city->GetForceIndex());
                }
                openDialog();
                RunKenkyuu(this, allocator, m_cityIndex);
                ShowControls(1, 1, 1, 1, 1);
                if (m_windowMode == 1) {
                    m_officerWindow.Reload();
                }
            }
        } else if (kind == kKindTalentSearch) {
            // Only while a search could start: a running one with nobody free opens nothing.
            if (CheckZinzaiAvailable(m_cityIndex) != 0) {
                openDialog();
                RunZinzai(this, allocator, facility->GetIndex());
                ShowControls(1, 1, 1, 1, 1);
            }
        } else if (CheckHaizokuSlot(facility->GetIndex()) != 0) {
            OpenOfficerWindow(facility);
        }
        // A dialog may have run: the pointer is wherever it was left.
        const FieldPoint cursor = GetCursorClientPos();
        m_cursorX = cursor.x;
        m_cursorY = cursor.y;
    }
    DrawForceBar(this, -1);
    DrawCityPanel(this, -1);
    UpdateCommandButtons();
}

void CTacDomainCity::RequestConstruction(CHouse* facility)
{
    if (facility != nullptr && facility->IsValid()) {
        OpenConstructionWindow(facility);
    }
}

int CTacDomainCity::UpgradeFacility(CHouse* facility)
{
    if (facility == nullptr || facility->GetDesign() == nullptr || facility->IsMaxLevel()) {
        return 0;
    }
    int result = 0;
    // One command both starts and stops. With no months of work left it starts an upgrade if one
    // is allowed; with months left it cancels the work instead. The construction window's panel is
    // kept from redrawing while the start runs.
    if (facility->GetMonthsRemaining() < 1) {
        if (CanUpgradeHouse(facility) != 0) {
            m_constructionWindow.SetPanelRedraw(0);
            StartHouseUpgrade(facility);
            m_constructionWindow.SetPanelRedraw(1);
            DrawForceBar(this, -1);
        }
    } else {
        result = CancelHouseUpgrade(facility);
    }
    DrawForceBar(this, -1);
    DrawCityPanel(this, -1);
    UpdateCommandButtons();
    return result;
}

void CTacDomainCity::PlaceWindow(CTacFacilityWin& window, int panelHeight, int scrolled)
{
    int32_t y = 0;
    // Finds the lowest label area among the facilities. Positions without a building are passed
    // over and leave y as it was.
    for (int i = 0; i < m_slotCount; ++i) {
        FieldPoint a{}, b{};
        if (GetFacilityLabelArea(i, &a, &b) != 0) {
            y = std::max(y, b.y);
        }
    }
    // The glide started by ScrollToRevealLabels has not moved the labels yet, so its distance is
    // taken off in advance. Otherwise the window would be placed for the old view.
    y += 54 - scrolled;
    y = std::max(y, y + panelHeight);
    const int32_t h = ScreenHeight();
    const Rect r = window.GetAbsoluteRect();
    // Keeps the window on the screen: at 1080 high, a window of height 300 goes no lower than y
    // 780.
    y = y <= 0 ? 0 : std::min(y, h - r.h);
    window.Move(FieldPoint{(ScreenWidth() - r.w) / 2, y});
}

void CTacDomainCity::OpenOfficerWindow(CHouse* facility)
{
    m_windowFacility = facility;
    UpdateCommandButtons();
    for (int i = 0; i < m_slotCount; ++i) {
        CQorvuButton* button = GetFacilityButton(i);
        if (button != nullptr && button->m_sprite != nullptr) {
            button->m_sprite->m_desc.tint = m_facilities[i] == facility ? kLitTint : kNeutral;
        }
    }
    SetSelectedFacility(facility);
    // A posting window already open is turned to the new facility. The steps after this must not
    // be repeated for it, since the image set would be loaded twice but given back once.
    if (m_windowMode == 1) {
        m_officerWindow.Retarget(facility);
        return;
    }
    m_windowMode = 1;
    ShowControls(0, 0, 0, 1, 0);
    // Paired with the ReleaseImageSet in FinishOfficerWindow, or the one in ReleaseSprite if the
    // screen goes while the window is open.
    LoadImageSet(kOfficerImageSet);
    const int scrolled = ScrollToRevealLabels();
    m_officerWindow.Create(GetCity(m_cityIndex), this, facility, m_parentAllocator, &m_heap);
    m_officerWindow.m_parent = nullptr;
    m_officerWindow.AttachSprites();
    AddChild(&m_officerWindow);
    Rect panel;
    GetOfficerPanelRect(&panel);
    PlaceWindow(m_officerWindow, panel.h, scrolled);
}

void CTacDomainCity::OpenConstructionWindow(CHouse* facility)
{
    m_windowFacility = facility;
    SetSelectedFacility(facility);
    if (m_windowMode == 2) {
        m_constructionWindow.Retarget(facility);
        return;
    }
    m_windowMode = 2;
    ShowControls(0, 0, 0, 1, 0);
    UpdateCommandButtons();
    const int scrolled = ScrollToRevealLabels();
    if (m_constructionWindow.Create(facility, GetCity(m_cityIndex), this, m_parentAllocator) == 0) {
        // The mode was set before the window existed, so a failure undoes each step: the mode and
        // facility, the scroll, the selection and the hidden controls. Left at 2, the mode would
        // have Tick finish a window that was not made.
        m_windowMode = 0;
        m_windowFacility = nullptr;
        ScrollBack();
        SetSelectedFacility(nullptr);
        ShowControls(1, 1, 1, 1, 1);
        return;
    }
    m_constructionWindow.m_parent = nullptr;
    m_constructionWindow.AttachSprites();
    AddChild(&m_constructionWindow);
    Rect panel;
    GetConstructionPanelRect(&panel);
    PlaceWindow(m_constructionWindow, panel.h, scrolled);
}

// The window is a member and is not destroyed, only taken out of the view tree and emptied, so the
// same object can be created again. It leaves the tree before its contents go.
void CTacDomainCity::CloseWindow(CTacFacilityWin& window)
{
    RemoveChild(&window);
    window.DetachSprites();
    window.ReleaseSprite();
}

void CTacDomainCity::FinishOfficerWindow()
{
    // m_apply tells why the window stopped. If set, an officer was chosen: the order is given and
    // the window reloaded for another choice. If 0, the window was cancelled and is closed below.
    if (m_officerWindow.m_apply != 0) {
        CHouse* facility = m_windowFacility;
        const int chosen = m_officerWindow.m_chosenOfficer;
        // The slot is checked once more, as the posting may no longer be possible. With officer 12
        // posted, choosing 12 again sends -1, while choosing 15 sends 15.
        if (facility != nullptr && chosen != -1 && CheckHaizokuSlot(facility->GetIndex()) != 0) {
            HaizokuOrder order;
            order.house = facility->GetIndex();
            // The posted officer chosen again is taken off: the post is left empty.
            order.officer = chosen == facility->GetPostedPersonId() ? -1 : chosen;
            order.posted = facility->GetPostedActionUnit();
            order.notify = 1;
            IssueHaizoku(order);
        }
        m_officerWindow.Reload();
        UpdateCommandButtons();
        return;
    }
    ScrollBack();
    CloseWindow(m_officerWindow);
    // The button is found through m_windowFacility, so its tint has to be put back before that
    // field is cleared.
    if (CQorvuButton* button = GetFacilityButton(GetFacilityPosition(m_windowFacility))) {
        if (button->m_sprite != nullptr) {
            button->m_sprite->m_desc.tint = kNeutral;
        }
    }
    SetSelectedFacility(nullptr);
    // The mode goes back to 0 before the buttons are updated; otherwise they would still be drawn
    // and enabled by the rules for posting officers.
    m_windowMode = 0;
    m_windowFacility = nullptr;
    RefreshMainPanels(this);
    ShowControls(1, 1, 1, 1, 1);
    UpdateCommandButtons();
    ReleaseImageSet(kOfficerImageSet);
}

void CTacDomainCity::FinishConstructionWindow()
{
    CTacKensetsuWin& win = m_constructionWindow;
    // Without m_apply the player has cancelled and the window closes. In the other case the order
    // is worked out below and the window stays open, reloaded with the new state.
    if (win.m_apply == 0) {
        ScrollBack();
        CloseWindow(win);
        SetSelectedFacility(nullptr);
        m_windowMode = 0;
        m_windowFacility = nullptr;
        RefreshMainPanels(this);
        ShowControls(1, 1, 1, 1, 1);
        UpdateCommandButtons();
        return;
    }
    CHouse* facility = m_windowFacility;
    // With no design chosen k is -1 and matches no facility's kind, so apart from an upgrade or
    // cancel request nothing is done.
    const CHouseDesign* chosen = GetHouseDesign(win.m_chosenDesign);
    const int k = chosen != nullptr ? chosen->GetKind() : -1;
    int changed = 0;
    if (facility == nullptr) {
        // nothing to apply to
    } else if (win.m_upgradeRequest != 0) {
        changed = UpgradeFacility(facility);
    } else if (win.m_cancelRequest != 0 && IsBuildingSite(facility)) {
        changed = CancelHouseConstruction(facility, 0);
    } else if (HoldsDesign(facility) && facility->GetKind() == k) {
        // The kind already standing there was chosen: on a building site this stops the
        // construction, on a finished facility it changes nothing.
        if (IsBuildingSite(facility)) {
            changed = CancelHouseConstruction(facility, 0);
        }
    } else if (chosen != nullptr) {
        const CCity* city = GetCity(m_cityIndex);
        int go = 1;
        // This question comes before anything is cancelled, so a no leaves the lot as it was.
        if (k == kKindResearch && DistrictHasTwoResearchFacilities(city)) {
            go = AskYesNo(MessageText(kMessageTwoResearchFacilities));
        }
        // What is on the lot has to give way first: a site's construction is cancelled, a running
        // upgrade is cancelled, and an idle finished building is given up only after a question.
        // If that step returns 0 the new construction does not start.
        if (go != 0 && HoldsDesign(facility)) {
            if (IsBuildingSite(facility)) {
                go = CancelHouseConstruction(facility, 1);
            } else if (facility->GetMonthsRemaining() > 0) {
                go = CancelHouseUpgrade(facility);
            } else {
                win.SetPanelRedraw(0);
                MessageRequest request;
                MakeMessageRequest(kMessageReplaceFacility, &request);
                SetMessageStringArg(&request, 0, facility->GetName());
                SetMessageStringArg(&request, 1, chosen->GetName());
                go = AskYesNo(GetMessageText(&request));
                win.SetPanelRedraw(1);
            }
        }
        if (go != 0) {
            HouseConstructionOrder order;
            order.house = facility->GetIndex();
            order.design = win.m_chosenDesign;
            StartHouseConstruction(order);
            changed = 1;
        }
    }
    // Read again from the facility, because the steps above may have changed or removed its
    // design; an empty lot gives -1. Reload comes after it, so the window shows the new state.
    win.m_currentDesign = facility != nullptr && !facility->IsEmpty() ? facility->GetDesignIndex() : -1;
    win.Reload();
    UpdateCommandButtons();
    DrawForceBar(this, -1);
    if (changed != 0) {
        SetSelectedFacility(facility);
        PlayFacilityEffect(facility);
    }
}

void CTacDomainCity::PlayFacilityEffect(const CHouse* facility)
{
    const int position = GetFacilityPosition(facility);
    // The effect is centred on the building: at 600, 400 with an extent of 80 by 60 it starts at
    // 640, 430.
    if (const int g = GetFacilityObject(position); g >= 0) {
        const BattlePoint at = GetMapObjectPos(g);
        const BattlePoint extent = GetMapObjectSize(g);
        StartEffectAnime(kEffectCompletion, FieldPoint{at.x + extent.x / 2, at.y + extent.y / 2}, 0, 0, 0);
        return;
    }
    // Without its building the effect stands on the facility's button.
    const CQorvuButton* button = GetFacilityButton(position);
    if (button == nullptr) {
        return;
    }
    const Rect r = button->GetAbsoluteRect();
    StartEffectAnime(kEffectCompletion, FieldPoint{r.x + r.w / 2, r.y + r.h / 2}, 0, 0, 0);
}

void CTacDomainCity::OnTick()
{
    const CCity* city = GetCity(m_cityIndex);
    const CDistrict* district = city != nullptr ? city->GetDistrict() : nullptr;
    if (district == nullptr || city->GetForce() == nullptr) {
        return;
    }
    const int stamp = city->GetMonthStamp();
    // Completions are announced only in the player's district and only once the game's month count
    // has passed the city's stamp.
    const bool due = district->IsPlayerRulerDistrict() && GetGameData()->GetElapsedMonths() > stamp;
    int found = 0;
    for (int i = 0; i < m_slotCount; ++i) {
        const CHouse* h = m_facilities[i];
        if (h == nullptr) {
            continue;
        }
        const int index = m_cityIndex * kHouseSlotsPerCity + i;
        // A completion is a slot whose flag says it was under work at the last pass and which now
        // holds a design with no work left. The flag is rewritten on each pass, so a completion is
        // announced once, and work that ends while none is due passes without effect or sound.
        if (due && GetFacilityWorkFlag(index) == 1 && HoldsDesign(h) && !IsSlotUnderWork(h)) {
            PlayFacilityEffect(h);
            ++found;
        }
        SetFacilityWorkFlag(index, IsSlotUnderWork(h) ? 1 : 0);
    }
    // Several completions in one pass share one sound: three of them add 3 to m_completions and
    // play it once.
    if (found > 0) {
        m_completions += found;
        PlaySoundById(kSoundCompletion);
        UpdateCommandButtons();
    }
}

// The projection is laid out on the 1920-wide picture; the shown one is scaled to the view.
FieldPoint CTacDomainCity::ProjectCityCell(int32_t cx, int32_t cy) const
{
    // Both coordinates are scaled by the width, which keeps the picture's proportions. At a width
    // of 1280 a projected x of 960 becomes 960 * 1280 / 1920 = 640, and then the picture's place
    // on the screen is added. The products are taken in 64 bits so they cannot overflow.
    const int32_t width = GetBattleMapView().pictureWidth;
    const PicturePoint p = WorldToPicture(0, 0, cx * kCityCellPixels, cy * kCityCellPixels);
    return FieldPoint{int32_t(int64_t(p.x) * width / 1920) + m_pictureToScreen.x,
                      int32_t(int64_t(p.y) * width / 1920) + m_pictureToScreen.y};
}

int CTacDomainCity::GetFacilityLabelArea(int position, FieldPoint* a, FieldPoint* b) const
{
    // On 0 the two points are left untouched, so callers have to test the result or set them
    // beforehand.
    const int object = GetFacilityObject(position);
    if (object < 0 || !m_pictureLoaded) {
        return 0;
    }
    const BattlePoint cell = GetMapObjectCell(object);
    // The square of cells from the object's cell - 3 to its cell + 5.
    *a = ProjectCityCell(cell.x - 3, cell.y - 3);
    *b = ProjectCityCell(cell.x + 5, cell.y + 5);
    return 1;
}

void CTacDomainCity::PlaceFacilityLabel(int position)
{
    FieldPoint a{}, b{};
    if (GetFacilityButton(position) == nullptr || GetFacilityLabelArea(position, &a, &b) == 0) {
        return; // without its object the button keeps its place in the grid
    }
    // Centres a width of 100 within the building's area and puts the label at its lower edge: an
    // area from x 300 to 500 gives 350.
    int32_t x = a.x + (b.x - a.x - 100) / 2;
    int32_t y = b.y;
    // On a screen 1080 high the limit is 910. A label at y 900 would reach 940, so it is lifted to
    // 870.
    if (m_windowMode != 0 && y + 40 > ScreenHeight() - kBottomPanelHeight) {
        y = ScreenHeight() - kBottomPanelHeight - 40; // above the open window
    }
    // Kept on the screen with its label: a building at the picture's edge must still take clicks.
    const int32_t lift = 12 + 50 * ScreenWidth() / 1920;
    // std::clamp needs its lower bound not to exceed the upper one; the inner max keeps this true
    // on a screen smaller than a button. At a width of 1920 lift is 12 + 50 = 62, the least y a
    // label gets.
    x = std::clamp(x, 0, std::max(0, ScreenWidth() - kButtonWidth));
    y = std::clamp(y, lift, std::max(lift, ScreenHeight() - kButtonHeight + 12));
    const FieldPoint now = m_labels.GetButtonPos(position);
    // The button is moved only when its place has changed, as this runs on each Tick without a
    // glide. The test expects a button placed at y to report y - 12.
    if (now.x != x || now.y != y - 12) {
        m_labels.Place(position, x, y);
    }
}

void CTacDomainCity::PlaceOverlays()
{
    for (int i = 0; i < m_slotCount; ++i) {
        PlaceFacilityLabel(i);
    }
    CQorvuNarButton* talk = m_buttons[kTalkCommand];
    if (talk == nullptr) {
        return;
    }
    // The talk command has no building; it stands at the anchor cell of the city's layout and goes
    // through the same projection as the labels, so it follows the map.
    const CityCell anchor = GetCityLayoutAnchor(m_cityIndex);
    const FieldPoint p = ProjectCityCell(anchor.x, anchor.y);
    // Kept on the screen: a picture without the anchor's part shown must not hide the command.
    const Rect r = talk->GetAbsoluteRect();
    const int32_t x = std::clamp(p.x, 0, std::max(0, ScreenWidth() - r.w));
    const int32_t y = std::clamp(p.y, 0, std::max(0, ScreenHeight() - r.h));
    talk->MoveXY(x, y);
}

int CTacDomainCity::Tick()
{
    const uint32_t now = host::TimeGetTime();
    // While the view glides, a window that has stopped running is not finished yet; that waits for
    // the first Tick after the glide.
    if (m_scroll.active) {
        // While the view glides the faces follow it; hover waits for it to arrive.
        StepScroll(now);
        UpdateMapObjects(BattlePoint{m_cursorX, m_cursorY}, 1);
        UpdateCommandButtons();
    } else {
        if (m_windowMode == 1 && m_officerWindow.IsRunning() == 0) {
            FinishOfficerWindow();
        } else if (m_windowMode == 2 && m_constructionWindow.IsRunning() == 0) {
            FinishConstructionWindow();
        }
        const int hoveredButton = m_labels.m_hovered;
        // With a label hovered the buildings get a point off the screen, so the one behind the
        // label is not lit as well.
        UpdateMapObjects(hoveredButton >= 0 ? kNowhere : BattlePoint{m_cursorX, m_cursorY}, 1);
        const int hoveredObject = GetHoveredMapObject();
        PlaceOverlays();
        // The facility under the pointer is lit, on its button and its building alike; while
        // officers are being posted the window's facility stays lit.
        bool anyLit = false;
        for (int i = 0; i < m_slotCount && GetCity(m_cityIndex) != nullptr; ++i) {
            if (m_facilities[i] == nullptr) {
                continue;
            }
            const int g = GetFacilityObject(i);
            // The test on g keeps a facility without a building, at -1, from matching a hovered
            // object of -1, which would light it while nothing is under the pointer.
            const bool lit = (g >= 0 && g == hoveredObject) || i == hoveredButton;
            const bool posting = m_windowMode == 1 && m_facilities[i] == m_windowFacility;
            CQorvuButton* button = GetFacilityButton(i);
            if (button != nullptr && button->m_sprite != nullptr) {
                button->m_sprite->m_desc.tint = lit || posting ? kLitTint : kNeutral;
            }
            if (lit) {
                anyLit = true;
                if (g >= 0) {
                    SetHighlightedMapObject(g);
                }
                ShowFacilityTooltip(i);
            }
        }
        // With nothing lit the highlight is taken off, or the last building would keep it after
        // the pointer has left.
        if (!anyLit) {
            SetHighlightedMapObject(-1);
        }
        RetintMapObjects(nullptr, nullptr);
    }
    if (m_selectMap.m_created != 0) {
        // The step is the time since the last Tick, so it has to be taken before m_lastTickTime
        // moves on.
        m_selectMap.StepMarker(now - m_lastTickTime);
    }
    m_lastTickTime = now;
    // The birds fly over the picture: the view's top-left is where the screen's corner falls.
    m_birds.Update(FieldPoint{-m_pictureToScreen.x, -m_pictureToScreen.y});
    UpdateCitizens();
    if (m_drifting.m_allocator != nullptr) {
        m_drifting.Update();
    }
    if (m_selectMap.m_created != 0 && m_selectMap.m_chosenCity != -1) {
        // A city chosen on the selection map ends this screen: the choice becomes its result and
        // leaving is requested.
        m_resultCity = m_selectMap.m_chosenCity;
        m_leaveRequested = 1;
    }
    CTacMainBase::Tick();
    return 0;
}
