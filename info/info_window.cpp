/*
 * Runs the full-screen information menu: two columns of buttons, each opening a list, map or
 * detail view of the game's data, and a back button. OpenInformationWindow sets up one window,
 * ties it to the ruler's city and blocks in a modal loop until OnEvent ends it. A click there
 * becomes a category index, which RunCategory turns into rows, a column page set and an opener,
 * then hands to the selection flow while the menu is hidden. The same index selects the caption,
 * the run settings and the stored pick state, so the tables must stay in step. Pick states are
 * shared by all windows; the city, district and force set by SetCity decide which own-side
 * categories are enabled.
 */
#include "info/info_window.h"

#include <algorithm>
#include <vector>

#include "blit/surface.h"
#include "info/city_columns.h"
#include "info/corps_columns.h"
#include "info/force_columns.h"
#include "info/heika_columns.h"
#include "info/hisaku_columns.h"
#include "info/item_columns.h"
#include "info/list_context.h"
#include "info/list_window_create.h"
#include "info/person_columns.h"
#include "info/pick_state.h"
#include "info/rank_columns.h"
#include "info/result_columns.h"
#include "info/selection_flow.h"
#include "info/selection_presenter.h"
#include "info/special_list_bases.h"
#include "info/tactics_columns.h"
#include "ovgl/system.h"
#include "platform/err_log_file.h"
#include "platform/ring_string_buffer.h"
#include "sound/sound_front.h"
#include "ui/draw/button_images.h"
#include "ui/draw/draw_utils.h"
#include "ui/image/image_set_cache.h"
#include "ui/sprite/image_sprite.h"
#include "ui/sprite/screen_effect.h"
#include "ui/sprite/sprite.h"
#include "ui/sprite/sprite_screen.h"
#include "ui/text/text_area.h"
#include "ui/ui_port.h"
#include "ui/view/display_manager.h"
#include "ui/view/modal_loop.h"
#include "ui/view/view_objects.h"
#include "ui/widget/balloon_info.h"
#include "ui/widget/image_button.h"
#include "ui/widget/str_button.h"
#include "world/city.h"
#include "world/district.h"
#include "world/force.h"
#include "world/game_data.h"
#include "world/person.h"
#include "world/person_tables.h"
#include "world/reference_tables.h"
#include "world/rules/items_growth.h"
#include "world/table_counts.h"

namespace {

constexpr int kButtonGroup = 362;
constexpr int32_t kButtonW = 110;
constexpr int32_t kButtonH = 36;
constexpr int kFrameSet = 103;
constexpr int kFrameFirst = 1575;
constexpr int kSeparatorSet = 50;
constexpr int kSeparatorFirst = 636;
constexpr uint32_t kPlateColour = 0xFF30261Cu;
constexpr uint32_t kHeadingColour = 0xFFF0E0B8u;
constexpr int kItemSlots = 300;
// The back button sits one past the last category, so it has a caption and a widget but no run
// settings and no pick state.
constexpr int kBackButton = 16;
constexpr int kForceFameColumn = 46;
constexpr int kItemReadingColumn = 1;
constexpr int kItemOwnerColumn = 2;
constexpr int kNoImagePanel = 8;
// Passed explicitly by OpenHeikaList, the one opener here that goes through the general list
// window instead of a wrapper of its own.
constexpr int kListRowHeight = 32;
constexpr int kCityNumberColumn = 50;
// Gap between the window's layer and a list opened over it. With the window on layer L, its
// buttons are on L + 1 and the list on L + 4096, so the list stays above both.
constexpr int kListLayerStep = 4096;
constexpr int kCategoryListMode = 3;
constexpr int kDescriptionListMode = 4; // ranks, troop types, tactics
constexpr int kRankCount = 82;
constexpr int32_t kDimLevel = 178;
constexpr uint32_t kDimMs = 1000;

// Looks the effect up afresh on each call, as the fade is started in BuildFrame and ended in
// Close. Null when there is no top screen, and both callers then skip the fade.
CQorvuScreenEffect* TopDim()
{
    CQorvuSpriteScreen* top = GetTopScreen();
    return top != nullptr ? &top->GetScreenEffect(0) : nullptr;
}

// The categories the buttons open.
enum InfoCategory : int {
    // These values index kButtons, kCategoryRuns, s_pickStates and m_buttons directly. Inserting
    // or reordering one means changing both tables in the same way, as well as the on-map test in
    // PresetPickStates.
    kInfoDiplomacy = 0,
    kInfoForces = 1,
    kInfoCities = 2,
    kInfoOfficers = 3,
    kInfoItems = 4,
    kInfoRanks = 5,
    kInfoTroopTypes = 6,
    kInfoTactics = 7,
    kInfoResults = 8,
    kInfoCorps = 9,
    kInfoOwnCities = 10,
    kInfoOwnOfficers = 11,
    kInfoOwnItems = 12,
    kInfoOwnRanks = 13,
    kInfoHisaku = 14,
    kInfoTechniques = 15,
};

// Position is relative to the window. Rows step by 40 with buttons 36 high, leaving 4 pixels
// between them; the last row ends at 364 + 36 = 400, so the separator drawn at 404 to 412 falls
// between it and the back button at 415.
struct ButtonSpec {
    const char* caption;
    int32_t x, y;
};

// clang-format off
constexpr ButtonSpec kButtons[CInfoWin::kButtonCount] = {
    {"外交", 36, 84},  {"勢力", 36, 124},  {"都市", 36, 164},  {"武将", 36, 204},
    {"名品", 36, 244}, {"官爵", 36, 284},  {"兵科", 36, 324},  {"戦法", 36, 364},
    {"成果", 144, 84}, {"軍団", 144, 124}, {"都市", 144, 164}, {"武将", 144, 204},
    {"名品", 144, 244}, {"官爵", 144, 284}, {"秘策", 144, 324}, {"技法", 144, 364},
    {"戻る", 91, 415},
};
// clang-format on

// How each category runs: the kind the selection flow shows (-1: not through the flow) and the
// dialog id pushed while its list runs.
struct CategoryRun {
    // Not to be confused with the dialog id beside it: 28 is the type code of the city categories
    // but the dialog id of the forces category.
    int32_t typeCode;
    int32_t dialogId;
};
// Entries follow the category order. An own-side category may repeat its general counterpart, as
// cities and own cities both use {28, 30}, and the techniques entry repeats the forces one because
// it shows the same force list, only opened on the details.
constexpr CategoryRun kCategoryRuns[CInfoWin::kCategoryCount] = {
    {-1, 27}, {43, 28}, {28, 30}, {78, 31}, {61, 32}, {81, 33}, {52, 34}, {92, 35},
    {82, 26}, {35, 29}, {28, 30}, {78, 31}, {61, 32}, {81, 33}, {-1, 36}, {43, 28},
};
constexpr int kCloseStyle = 1;
constexpr int kForceTechniquesOption = 1; // the flow's details open the force's techniques

// Every category keeps its own flow state from one opening to the next.
PickState s_pickStates[CInfoWin::kCategoryCount];

// Called from Setup, so it runs for each new window. It forces the four map categories back to map
// mode, which means a switch to the list is remembered only while one window lives; the other
// categories keep the mode they had. The remaining fields of a state, such as depth or the shown
// mode, are left alone.
void PresetPickStates()
{
    for (int i = 0; i < CInfoWin::kCategoryCount; ++i) {
        PickState& s = s_pickStates[i];
        s.tabRestored = 1;
        // Diplomacy, index 0, is the exception: it is shown through the presenter's map and not
        // through the selection flow.
        s.typeDialogIds = i != 0 ? 1 : 0;
        const bool onMap = i == kInfoForces || i == kInfoCities || i == kInfoCorps || i == kInfoOwnCities;
        s.mode = onMap ? kPickModeMap : s.mode;
        s.mapPickAllowed = onMap ? 1 : 0;
    }
}

// The shared test for an item that may appear in a list. HasListedItem and RunCategory both use
// it, so an enabled item button and the rows behind it agree.
bool IsListedItem(const CItem* item)
{
    return item != nullptr && item->IsValid() && item->GetState() == 1;
}

// A negative force accepts an item of any owner or of none. It stops at the first match, and
// otherwise walks all 300 slots.
bool HasListedItem(int force)
{
    for (int i = 0; i < kItemSlots; ++i) {
        const CItem* item = GetItem(i);
        if (IsListedItem(item) && (force < 0 || item->IsOwnedByForce(force))) {
            return true;
        }
    }
    return false;
}

// Opens a category's list (the per-kind wrappers).
using ListOpener = int (*)(const ListColumnPage* pages, PickItem* items, uint32_t count, int minimum, int maximum,
                           int buttonMode, CView* parent, int layer, int closeStyle, ovgl::IMemoryAllocator* allocator);

// Fits the person list to the ListOpener signature by supplying its extra last argument.
int OpenPersonList(const ListColumnPage* pages, PickItem* items, uint32_t count, int minimum, int maximum,
                   int buttonMode, CView* parent, int layer, int closeStyle, ovgl::IMemoryAllocator* allocator)
{
    return CreatePersonListWindow(pages, items, count, minimum, maximum, buttonMode, parent, layer, closeStyle,
                                  allocator, nullptr);
}

// Fits the general list window to the ListOpener signature by supplying the column getter, the
// image panel value and the row height.
int OpenHeikaList(const ListColumnPage* pages, PickItem* items, uint32_t count, int minimum, int maximum,
                  int buttonMode, CView* parent, int layer, int closeStyle, ovgl::IMemoryAllocator* allocator)
{
    return CreateListWindow(pages, items, count, minimum, maximum, buttonMode, parent, GetHeikaColumn, kNoImagePanel,
                            layer, closeStyle, allocator, kListRowHeight, nullptr);
}

// Items by their owning force, then by their reading.
void SortListedItems(std::vector<PickItem>& items)
{
    // The minor key goes first. The owner sort that follows then groups the rows, and the reading
    // order inside each group survives only if equal rows keep their places, so the two calls
    // can't be swapped.
    SortListRows(items.data(), int(items.size()), GetItemColumn(kItemReadingColumn), 1);
    SortListRows(items.data(), int(items.size()), GetItemColumn(kItemOwnerColumn), 0);
}

bool IsListedOfficer(const CPerson* p)
{
    // A null or invalid person gets -1, which falls outside the accepted range of 2 to 4, so one
    // comparison covers every rejection.
    const int status = p != nullptr && p->IsValid() ? p->GetStatus() : -1;
    return status >= 2 && status <= 4;
}

} // namespace

// Puts every state back to its defaults, which also drops what PresetPickStates set. The next
// Setup applies those presets again.
void ResetInfoWindowStates()
{
    for (PickState& s : s_pickStates) {
        s = PickState{};
    }
}

CInfoWin::~CInfoWin()
{
    // The base destructor can't reach this class's override, so the buttons and the frame surface
    // have to be released here. The qualified name makes the non-virtual call plain.
    CInfoWin::ReleaseSprite();
}

// Must come before Open: the frame, the button ids and all layers are computed from the values
// stored here. A missing first allocator falls back to the root one, and a missing second one to
// whatever the first became.
void CInfoWin::Setup(const InfoWinSetup& setup)
{
    m_allocator1 = setup.allocator != nullptr ? setup.allocator : ovgl::GetRootAllocator();
    m_allocator2 = setup.allocator2 != nullptr ? setup.allocator2 : m_allocator1;
    m_idBase = setup.idBase;
    m_layer = setup.layer;
    m_windowRect = Rect{(ScreenWidth() - kWidth) / 2, (ScreenHeight() - kHeight) / 2, kWidth, kHeight};
    PresetPickStates();
}

void CInfoWin::SetCity(int cityIndex)
{
    // Cleared before the checks, so an index out of range leaves all three null instead of keeping
    // the previous city's. With no district, every own-side category is disabled.
    m_city = nullptr;
    m_district = nullptr;
    m_force = nullptr;
    if (cityIndex < 0 || cityIndex >= kCityCount) {
        return;
    }
    m_city = GetCity(cityIndex);
    if (m_city == nullptr) {
        return;
    }
    m_district = GetDistrict(m_city->GetDistrictIndex());
    m_force = GetForce(m_city->GetForceIndex());
}

void CInfoWin::BuildFrame()
{
    if (CQorvuScreenEffect* dim = TopDim()) {
        // The dim goes one layer below the window, so it darkens what lies behind and not the menu
        // itself.
        dim->Begin(kDimMs, uint32_t(m_layer - 1), kDimLevel, 0);
        // Remembered so that Close ends the fade only when one was begun.
        m_dimmed = 1;
    }
    m_frameSurface = NewSurface(m_allocator1);
    if (m_frameSurface != nullptr && !m_frameSurface->Create(kWidth, kHeight, m_allocator1)) {
        DeleteSurface(m_frameSurface);
    }
    // Without a surface the window is still placed and given its sprite below; it only lacks the
    // plate, frame and headings, and the buttons are created as usual.
    if (m_frameSurface != nullptr) {
        m_frameSurface->Clear();
        // The 8-pixel rim outside the plate is left clear, so the surface needs its alpha flag for
        // the ground to show there.
        m_frameSurface->SetFlags(uint16_t(m_frameSurface->Flags() | kSurfaceHasAlpha));
        // An opaque plate under the frame pictures, whose middle lets the ground through: the map
        // behind stays out, and the menu reads even where a picture is missing.
        m_frameSurface->FillRect(Rect{8, 8, kWidth - 16, kHeight - 16}, 0, kPlateColour);
        // Each image set is held only while its pictures are copied onto the surface; the finished
        // frame no longer needs them. Every hold with 1 needs its matching call with 0.
        HoldImageSet(kFrameSet, 1);
        DrawImageFrame(kFrameFirst, kFrameFirst + 8, &m_frameSurface, Rect{0, 0, kWidth, kHeight}, 0, m_allocator1,
                       BlitOp::Blend);
        HoldImageSet(kFrameSet, 0);
        HoldImageSet(kSeparatorSet, 1);
        DrawImageFrame(kSeparatorFirst, kSeparatorFirst + 2, &m_frameSurface, Rect{36, 404, 212, 8}, 0, m_allocator1,
                       BlitOp::Blend);
        HoldImageSet(kSeparatorSet, 0);
        // The two headings.
        CTextArea area(m_frameSurface);
        area.SetColors(kHeadingColour, kHeadingColour);
        area.m_pen = TextPoint{41 + 20, 47 + 5};
        area.DrawString("全勢力");
        area.m_pen = TextPoint{151 + 20, 47 + 5};
        area.DrawString("自勢力");
    }
    m_allocator = m_allocator1;
    m_priority = uint32_t(m_layer);
    m_id = m_idBase;
    Place(m_windowRect);
    CreateSprite(Rect{0, 0, kWidth, kHeight});
    // The sprite only points at the surface, which this window goes on owning. ReleaseSprite
    // breaks that link before it deletes the surface.
    if (m_sprite != nullptr && m_frameSurface != nullptr) {
        m_sprite->m_desc.source = m_frameSurface;
        SetSpriteSourceRect(Rect{0, 0, kWidth, kHeight});
    }
    m_flags |= ViewFlags::kCatchesInput;
    m_flags &= ~ViewFlags::kPassEvents;
}

// A button that can't be allocated leaves a null slot and the rest are still built, which is why
// the other methods test each slot before using it.
void CInfoWin::CreateButtons()
{
    HoldImageSets6To9(1);
    for (int i = 0; i < kButtonCount; ++i) {
        CQorvuStrNarButton* button = NewViewObject<CQorvuStrNarButton>(m_allocator1);
        m_buttons[i] = button;
        if (button == nullptr) {
            continue;
        }
        // Ids start one above the window's own. With base b, category 0 is b + 1 and the back
        // button b + 17; OnEvent subtracts the same b + 1 to get the index back.
        button->Create(m_allocator1, m_idBase + 1 + i, uint32_t(m_layer) + 1, this,
                       Rect{kButtons[i].x, kButtons[i].y, kButtonW, kButtonH});
        ApplyStrButtonImageSet(kButtonGroup, button);
        button->SetText(kButtons[i].caption, nullptr, 2);
        if (i == kBackButton) {
            button->m_pressSound = kCancelSound; // back answers as a right click does
        }
        button->Refresh();
        AddChild(button);
    }
    HoldImageSets6To9(0);
}

void CInfoWin::DestroyButtons()
{
    for (CQorvuStrNarButton*& button : m_buttons) {
        if (button != nullptr) {
            // Unlinked first, so the window's child list doesn't hold a pointer to a deleted
            // button.
            RemoveChild(button);
            DeleteViewObject(m_allocator1, button);
        }
    }
}

// Returns 1 or 0. Categories not named in the switch, such as diplomacy, forces or tactics, are
// open at all times. The own-side ones need the player's ruler district, and some of them also
// need something to show.
int CInfoWin::IsCategoryEnabled(int index) const
{
    const bool own = m_district != nullptr && m_district->IsPlayerRulerDistrict();
    switch (index) {
    case kInfoItems:
        return HasListedItem(-1) ? 1 : 0;
    case kInfoResults:
        // In the first month there is no elapsed period to report on, so the results stay closed
        // until the count reaches 1.
        return own && GetGameData()->GetElapsedMonths() > 0 ? 1 : 0;
    case kInfoCorps:
    case kInfoOwnCities:
    case kInfoOwnOfficers:
    case kInfoHisaku:
    case kInfoTechniques:
        return own ? 1 : 0;
    case kInfoOwnItems:
        return own && m_force != nullptr && HasListedItem(m_force->GetIndex()) ? 1 : 0;
    case kInfoOwnRanks: {
        if (!own || m_force == nullptr) {
            return 0;
        }
        const CPerson* ruler = GetPerson(m_force->GetRulerId());
        // Rank index -1 means the ruler holds none, and the own ranks list then stays closed.
        return ruler != nullptr && ruler->GetRankIndex() != -1 ? 1 : 0;
    }
    default:
        return 1;
    }
}

// Covers the categories only; the back button keeps the state it was created with. The flag is
// reduced to 0 or 1 before the comparison, so a button is redrawn only when its state really
// changes.
void CInfoWin::RefreshButtons()
{
    for (int i = 0; i < kCategoryCount; ++i) {
        CQorvuStrNarButton* button = m_buttons[i];
        if (button == nullptr) {
            continue;
        }
        const int on = IsCategoryEnabled(i);
        if ((button->HasFlags(ViewFlags::kEnabled) ? 1 : 0) != on) {
            button->SetEnabled(on);
            button->Refresh();
        }
    }
}

// Works in three stages: the switch collects rows and picks pages, columns and opener; the rows
// are sorted; then the list runs with the menu hidden. The rows live in a local vector whose
// storage is handed out by pointer, so nothing may be added to it after the list has been opened.
void CInfoWin::RunCategory(int index)
{
    std::vector<PickItem> items;
    const ListColumnPage* pages = nullptr;
    ListColumnGetter columns = nullptr;
    ListOpener open = nullptr;
    int buttonMode = kCategoryListMode;
    switch (index) {
    case kInfoDiplomacy:
        // The region map over the 40 forces by index, the player's own chosen.
        for (int f = 0; f < kForceCount; ++f) {
            CForce* force = GetForce(f);
            // Pushed even when the force is null or invalid, unlike in the forces category, so
            // that row n is always force n for the map.
            items.push_back(PickItem{force, 1, force != nullptr && force->IsPlayer() ? 1 : 0});
        }
        break;
    case kInfoOfficers:
        for (int id = 0; id < kOfficerCount; ++id) {
            CPerson* p = GetPerson(id);
            if (IsListedOfficer(p)) {
                items.push_back(PickItem{p, 1, 0});
            }
        }
        pages = GetPersonInfoPages();
        columns = GetPersonColumn;
        open = OpenPersonList;
        break;
    case kInfoOwnOfficers: {
        int districtCount = 0;
        CDistrict* const* districts = m_force != nullptr ? m_force->GetDistricts(&districtCount) : nullptr;
        for (int d = 0; d < districtCount; ++d) {
            if (districts[d] == nullptr) {
                continue;
            }
            CCity* const* cities = districts[d]->GetCities();
            for (int c = 0; c < districts[d]->GetCityCount(); ++c) {
                // Own officers come from the serving lists of the cities in every district of the
                // force, so the list spans the whole force and not only the current city. A null
                // city counts as having none.
                const int n = cities[c] != nullptr ? cities[c]->GetPersonCount(kCityListServing) : 0;
                CPerson* const* persons = n > 0 ? cities[c]->GetPersonList(kCityListServing) : nullptr;
                for (int k = 0; k < n; ++k) {
                    items.push_back(PickItem{persons[k], 1, 0});
                }
            }
        }
        pages = GetPersonInfoPages();
        columns = GetPersonColumn;
        open = OpenPersonList;
        break;
    }
    case kInfoForces:
    case kInfoTechniques:
        for (int f = 0; f < kForceCount; ++f) {
            CForce* force = GetForce(f);
            if (force != nullptr && force->IsValid()) {
                items.push_back(PickItem{force, 1, 0});
            }
        }
        pages = GetForceInfoPages();
        columns = GetForceColumn;
        open = CreateForceListWindow;
        break;
    case kInfoCities:
    case kInfoOwnCities:
        for (int c = 0; c < kCityCount; ++c) {
            CCity* city = GetCity(c);
            if (city == nullptr || !city->IsValid()) {
                continue;
            }
            // One loop serves both categories. Own cities are matched by force, not by district,
            // so cities run by other corps of the same force are included.
            if (index == kInfoCities || (m_force != nullptr && city->GetForceIndex() == m_force->GetIndex())) {
                items.push_back(PickItem{city, 1, 0});
            }
        }
        pages = GetCityInfoPages();
        columns = GetCityColumn;
        open = CreateCityListWindow;
        break;
    case kInfoCorps: {
        int districtCount = 0;
        CDistrict* const* districts = m_force != nullptr ? m_force->GetDistricts(&districtCount) : nullptr;
        for (int d = 0; d < districtCount; ++d) {
            if (districts[d] != nullptr) {
                items.push_back(PickItem{districts[d], 1, 0});
            }
        }
        pages = GetCorpsInfoPages();
        columns = GetCorpsColumn;
        open = CreateCorpsListWindow;
        break;
    }
    case kInfoItems:
    case kInfoOwnItems:
        for (int i = 0; i < kItemSlots; ++i) {
            CItem* item = GetItem(i);
            if (IsListedItem(item) &&
                (index == kInfoItems || (m_force != nullptr && item->IsOwnedByForce(m_force->GetIndex())))) {
                items.push_back(PickItem{item, 1, 0});
            }
        }
        SortListedItems(items);
        pages = index == kInfoItems ? GetItemInfoPages() : GetItemDetailPages();
        columns = GetItemColumn;
        open = CreateItemListWindow;
        break;
    case kInfoRanks:
    case kInfoOwnRanks: {
        bool grantable[kRankCount] = {};
        if (index == kInfoOwnRanks && m_force != nullptr) {
            m_force->GetGrantableRanks(grantable, true);
            const CPerson* ruler = GetPerson(m_force->GetRulerId());
            // The ruler's current rank is added to those he can grant. The range check keeps -1 or
            // an oversized index from writing outside the 82-entry array.
            if (ruler != nullptr && ruler->GetRankIndex() >= 0 && ruler->GetRankIndex() < kRankCount) {
                grantable[ruler->GetRankIndex()] = true;
            }
        }
        for (int r = 0; r < kRankCount; ++r) {
            CRank* rank = GetRank(r);
            if (rank != nullptr && rank->IsValid() && (index == kInfoRanks || grantable[r])) {
                items.push_back(PickItem{rank, 1, 0});
            }
        }
        // Set on both paths: the general list passes -1, so it doesn't inherit the force left by
        // an earlier own ranks list.
        SetRankListForce(index == kInfoOwnRanks && m_force != nullptr ? m_force->GetIndex() : -1);
        pages = index == kInfoRanks ? GetRankInfoPages() : GetRankOwnPages();
        columns = GetRankColumn;
        open = CreateRankListWindow;
        buttonMode = kDescriptionListMode;
        break;
    }
    case kInfoTroopTypes:
        for (int h = 0; h < GetHeikaTable()->GetCount(); ++h) {
            CHeika* heika = GetHeikaTable()->GetHeika(h);
            if (heika != nullptr && heika->IsValid()) {
                items.push_back(PickItem{heika, 1, 0});
            }
        }
        pages = GetHeikaInfoPages();
        columns = GetHeikaColumn;
        open = OpenHeikaList;
        buttonMode = kDescriptionListMode;
        break;
    case kInfoTactics:
        for (int t = 0; t < GetTacticsTable()->GetCount(); ++t) {
            CTactics* tactics = GetTacticsTable()->GetTactics(t);
            // Tactics with a command cost of zero or less are left out of the list.
            if (tactics != nullptr && tactics->IsValid() && tactics->GetCommandCost() > 0) {
                items.push_back(PickItem{tactics, 1, 0});
            }
        }
        pages = GetTacticsInfoPages();
        columns = GetTacticsColumn;
        open = CreateTacticsListWindow;
        buttonMode = kDescriptionListMode;
        break;
    case kInfoHisaku: {
        constexpr int kNone = 255;
        // Must run before the rows are collected and sorted, as it prepares them for this district
        // and city. The value 255 stands in where there is no district or no city.
        BuildHisakuRows(m_district != nullptr ? m_district->GetIndex() : kNone,
                        m_city != nullptr ? m_city->GetIndex() : kNone, 1);
        for (int h = 0; h < kHisakuRowCount; ++h) {
            CHisaku* hisaku = GetHisakuTable()->GetHisaku(h);
            if (hisaku != nullptr) {
                items.push_back(PickItem{hisaku, 1, 0});
            }
        }
        pages = GetHisakuInfoPages();
        columns = GetHisakuListColumn;
        open = CreateHisakuStatusListWindow;
        buttonMode = kDescriptionListMode;
        break;
    }
    case kInfoResults:
        // The sums live until the next build, which only this list's next opening makes.
        for (int i = 0, n = BuildCorpsResults(m_district != nullptr ? m_district->GetIndex() : -1); i < n; ++i) {
            items.push_back(MakeCorpsResultItem(i));
        }
        pages = GetResultPages();
        columns = GetResultColumn;
        open = CreateResultListBaseWindow;
        // The list names its corps above the rows.
        s_pickStates[index].subjectCorps = m_district != nullptr ? m_district->GetIndex() : -1;
        break;
    default:
        break;
    }
    // Diplomacy has no pages by design, as it shows a map. Returning here is harmless to the
    // menu's state, since the window hasn't been hidden and no dialog id has been pushed yet.
    if (pages == nullptr && index != kInfoDiplomacy) {
        // The column tables of the other categories come with their own lists.
        LogLine(FormatScratchString(GetScratchRing(), "information window: the %s list has no columns yet\n",
                                    kButtons[index].caption));
        return;
    }
    const int rows = int(items.size());
    // Comparing the getter catches both officer categories at once. Items were already sorted in
    // the switch, and categories without a branch here keep the order in which they were
    // collected.
    if (columns == GetPersonColumn) {
        SortListRows(items.data(), rows, GetPersonColumn(1), 1); // reading order
    } else if (index == kInfoForces || index == kInfoTechniques) {
        SortListRows(items.data(), rows, GetForceColumn(kForceFameColumn), 0); // most famous first
    } else if (index == kInfoHisaku) {
        SortListRows(items.data(), rows, GetHisakuListColumn(0), 1);
    } else if (index == kInfoOwnCities) {
        SortListRows(items.data(), rows, GetCityColumn(kCityNumberColumn), 1);
    }
    m_lastCategory = index;
    m_lastRowCount = rows;
    m_lastColumns = columns;
    m_lastTypeCode = kCategoryRuns[index].typeCode;
    m_lastDialogId = kCategoryRuns[index].dialogId;
    // Hiding the window and pushing the dialog id are both undone after the list returns, so a new
    // branch below must not return early.
    SetVisible(0);
    PushDialogId(kCategoryRuns[index].dialogId);
    PickState& state = s_pickStates[index];
    const int layer = m_layer + kListLayerStep;
    // Tested ahead of the type code, because diplomacy also carries -1 and would otherwise reach
    // the direct opening with a null opener.
    if (index == kInfoDiplomacy) {
        GetSelectionPresenter().ShowDiplomacyMap(m_allocator1, items.data(), this);
    } else if (kCategoryRuns[index].typeCode < 0) {
        // The secret strategies' status list opens directly, over the window.
        PickState* const previous = GetSelectionContext().active;
        GetSelectionContext().active = &state;
        // Done by hand, as this list bypasses the selection flow. The earlier active state is put
        // back afterwards, so an enclosing selection finds its own again.
        state.depth = 1;
        open(pages, items.data(), uint32_t(rows), 0, 1, buttonMode, this, layer, kCloseStyle, m_allocator1);
        GetSelectionContext().active = previous;
    } else {
        // Anything other than map mode starts in the list, so a state that was never set can't
        // open in an unexpected mode.
        int32_t start = state.mode == kPickModeMap ? kPickModeMap : kPickModeList;
        int32_t cursor = -1;
        int32_t option = 0;
        if (index == kInfoTechniques) {
            // Straight to the details, on the player's force, opened on its techniques.
            start = kPickModeDetails;
            option = kForceTechniquesOption;
            for (int r = 0; r < rows && cursor < 0; ++r) {
                const auto* force = static_cast<const CForce*>(items[size_t(r)].object);
                // Stops at the first player force. If that is row 3 after the fame sort, the
                // cursor goes -1, -1, -1, 3 and the loop ends; if there is none it stays -1 and
                // the line below turns it into row 0. The search has to follow the sort, since it
                // yields a row and not a force index.
                cursor = force != nullptr && force->IsPlayer() ? r : -1;
            }
            cursor = std::max(cursor, 0);
        }
        RunSelectionFlow(this, state, start, kCategoryRuns[index].typeCode, items.data(), uint32_t(rows), 0, 1,
                         buttonMode, pages, uint32_t(layer), kCloseStyle, m_allocator1, m_allocator2, cursor, option,
                         nullptr, GetSelectionContext().lastTab);
        // The next opening starts where this one was left: on the map or in the list.
        if (state.mapPickAllowed != 0 && (state.shownMode == kPickModeMap || state.shownMode == kPickModeList)) {
            // Leaving from any other mode, such as the details, keeps the earlier choice, so the
            // next opening still starts on the map or in the list.
            state.mode = state.shownMode;
        }
    }
    RemoveDialogId(kCategoryRuns[index].dialogId);
    SetVisible(1);
    if (CQorvuDisplayManager* display = GetDisplayManager()) {
        // The list was the active window while it ran, so the menu has to be made active again
        // once it is visible.
        display->ActivateWindow(this);
    }
}

void CInfoWin::OnEvent(ViewEvent& event)
{
    if (event.code == kEventClick) {
        const int index = event.id - m_idBase - 1;
        // Events from other ids give an index outside 0 to 16 and are dropped, as are clicks on a
        // missing or disabled button.
        if (index < 0 || index >= kButtonCount || m_buttons[index] == nullptr ||
            !m_buttons[index]->HasFlags(ViewFlags::kEnabled)) {
            return;
        }
        if (index == kBackButton) {
            m_result = 0;
            EndModalLoop();
            return;
        }
        // Blocks until the list is closed; only then are the category conditions tested again.
        RunCategory(index);
        RefreshButtons();
    } else if (event.code == kEventRightClick) {
        // Played here because a right click presses no button; otherwise it ends the menu exactly
        // as the back button does, with result 0.
        PlaySoundById(kCancelSound);
        m_result = 0;
        EndModalLoop();
    }
}

void CInfoWin::Open()
{
    BuildFrame();
    CreateButtons();
    HideBalloonTooltip();
    CQorvuDisplayManager* display = GetDisplayManager();
    if (display != nullptr) {
        // Kept so that Close can give input back to whatever had it before. Opening twice without
        // closing would overwrite it with this window.
        m_savedInputRoot = display->GetInputRoot();
        display->SetInputRoot(this);
    }
    CWindow::Open();
    RefreshButtons();
}

void CInfoWin::Close()
{
    // A second Close must do nothing: the saved root is null by then, and restoring it would leave
    // the display with no input root.
    if (!IsOpen()) {
        return;
    }
    if (CQorvuDisplayManager* display = GetDisplayManager()) {
        display->SetInputRoot(m_savedInputRoot);
    }
    m_savedInputRoot = nullptr;
    if (m_dimmed != 0) {
        if (CQorvuScreenEffect* dim = TopDim()) {
            dim->End(kDimMs, 0);
        }
        m_dimmed = 0;
    }
    CWindow::Close();
    HideBalloonTooltip();
}

// Order matters: the buttons go first, then the sprite lets go of the surface, and only then is
// the surface deleted, so the sprite never points at freed pixels. The base call comes last
// because it releases the sprite that is still used above.
void CInfoWin::ReleaseSprite()
{
    DestroyButtons();
    if (m_sprite != nullptr) {
        m_sprite->m_desc.source = nullptr;
    }
    DeleteSurface(m_frameSurface);
    m_frameSurface = nullptr;
    CView::ReleaseSprite();
}

// RunModalLoop returns once OnEvent has called EndModalLoop. The window is closed but not
// released, so its sprite, surface and buttons remain until ReleaseSprite.
int32_t CInfoWin::DoModal()
{
    Open();
    RunModalLoop(1);
    Close();
    return m_result;
}

int OpenInformationWindow(ovgl::IMemoryAllocator* allocator, ovgl::IMemoryAllocator* allocator2)
{
    CInfoWin window;
    InfoWinSetup setup;
    setup.allocator = allocator;
    setup.allocator2 = allocator2;
    window.Setup(setup);
    // Without a valid ruler city the menu still opens, with the own-side categories disabled.
    window.SetCity(GetPlayerRulerCityIndex());
    const int result = window.DoModal();
    // The destructor calls this again when the window goes out of scope, so it has to tolerate a
    // second run; the cleared surface pointer is part of that.
    window.ReleaseSprite();
    return result;
}
