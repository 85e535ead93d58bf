/*
 * Lets the player put together move, summon and transport orders in three modal dialogs and issues
 * the confirmed ones. Each run creates a dialog, has Init gather the candidates, shows it modally
 * and issues the request only after a confirmed end. Within a dialog the selection flags are the
 * leading state: picks and clicks write them, and UpdateControls derives counts, panels and the
 * confirm button from them. The move and transport dialogs also show cards that mirror the flags,
 * so a click on a card must be copied back before UpdateControls runs. EndOk updates once more and
 * refuses an incomplete choice before it completes the request.
 */
#include "strategy/commands/travel_dialogs.h"

#include <algorithm>

#include "info/image_list.h"
#include "info/list_context.h"
#include "info/pick_state.h"
#include "ovgl/system.h"
#include "platform/ring_string_buffer.h"
#include "strategy/commands/command_picks.h"
#include "ui/draw/draw_utils.h"
#include "ui/message/message_request.h"
#include "ui/widget/abacus_input.h"
#include "ui/widget/dialog_controls.h"
#include "ui/widget/message_window.h"
#include "ui/widget/param_view.h"
#include "ui/widget/str_button.h"
#include "world/adjust_param.h"
#include "world/district.h"
#include "world/force.h"
#include "world/gunzei.h"
#include "world/person.h"
#include "world/rules/city_distance.h"
#include "world/rules/recruitment.h"
#include "world/sort.h"
#include "world/value_text.h"

namespace {

constexpr int kMessageNobodyChosen = 5001;
constexpr int kMessageNoTarget = 5003;
constexpr int kMessageCommanderStays = 10227;
constexpr int kMessageNothingToCarry = 10425;
constexpr int kMessageLowFood = 10426;
constexpr int kParamLowFood = 439;
constexpr int kParamTransportTroops = 378;
constexpr int32_t kYusouDialogId = 7;
// The first and the last choice of a row of text buttons.
constexpr int kReturnGroup = 374, kEnterGroup = 398;

constexpr int kMapPickGroup = 839;
constexpr int kListPickGroup = 832;

template <class Button> void FreeNarrow(CView* parent, Button*& button, ovgl::IMemoryAllocator* allocator)
{
    FreeChild(parent, button, allocator);
}

} // namespace

// ---- Move ---------------------------------------------------------------------------------------

CIdouCmdDialog::~CIdouCmdDialog()
{
    CIdouCmdDialog::DestroyButtons();
}

// Fills the arrays that the rest of the dialog indexes in parallel: candidate i, its flags and its
// item belong together, and likewise for the cities. With no source city or no available officer
// it returns with m_cityCount at 0, and CreateButtons then builds no list of cities.
void CIdouCmdDialog::Init(int city)
{
    m_sourceCityIndex = city;
    m_sourceCity = GetCity(city);
    m_sourceDistrict = m_sourceCity != nullptr ? GetDistrict(m_sourceCity->GetDistrictIndex()) : nullptr;
    m_candidateCount = 0;
    m_cityCount = 0;
    if (m_sourceCity == nullptr) {
        return;
    }
    CollectCityAvailablePersons(city, m_candidates, &m_candidateCount, 0, 0);
    // The later loops use this count as the length of every officer array, so it must stay within
    // 0 and kTravelCandidateCap.
    m_candidateCount = std::clamp(m_candidateCount, 0, kTravelCandidateCap);
    if (m_candidateCount == 0) {
        return;
    }
    // Sorting comes before the flags and items are filled; sorting afterwards would leave them
    // pointing at other officers.
    SortOfficers(m_candidateCount, m_candidates, {33, 43, 0}, {1, 0, 1});
    for (int i = 0; i < m_candidateCount; ++i) {
        m_officerEnabled[i] = 1;
        m_officerSelected[i] = 0;
        InitPickItem(m_officerItems[i]);
        m_officerItems[i].object = GetPerson(m_candidates[i]);
    }
    for (int c = 0; c < kCityCount; ++c) {
        // The source city and cities with a distance of 0 or less are left out. The turns are
        // stored as each city's sort value before the sort that follows.
        if (c != city && GetTravelRouteDistance(city, c) > 0) {
            SetCitySortValue(GetCommandTurns(city, c), c);
            m_cities[m_cityCount++] = c;
        }
    }
    if (m_cityCount >= 2) {
        const int keys[2] = {26, 0};
        const int orders[2] = {1, 1};
        SortCityIndexes(m_cityCount, m_cities, keys, orders, 2);
    }
    // Filled only after the sort, so that item i and flag i stand for m_cities[i].
    for (int i = 0; i < m_cityCount; ++i) {
        InitPickItem(m_cityItems[i]);
        m_cityItems[i].object = GetCity(m_cities[i]);
        m_citySelected[i] = 0;
    }
}

// The frame comes first because CreateButtons adds no controls without a content view, and
// UpdateControls comes last because it writes to the panels and the confirm button.
void CIdouCmdDialog::Open()
{
    BuildFrame();
    CreateButtons();
    CStrategyBaseCmdDialog2::Open();
    UpdateControls();
}

void CIdouCmdDialog::CreateButtons()
{
    CStrategyBaseCmdDialog2::CreateButtons();
    // The first narrow button doubles as the mark that the controls exist, so a repeated call adds
    // none of them twice.
    if (m_contentView == nullptr || m_narrowButtons[0] != nullptr) {
        return;
    }
    // The panels above the destinations' cards; between the two lists the destination's picks (on
    // the map, from the list) at the left, the officers' pick at the right.
    static constexpr int kGroups[3] = {kMapPickGroup, kListPickGroup, kListPickGroup};
    static constexpr Rect kRects[3] = {{24, 194, 64, 36}, {92, 194, 64, 36}, {888, 194, 64, 36}};
    // Ids run upwards from kCityMapId in the order map, city list, officer list. OnEvent tells the
    // buttons apart by their named ids, so those three constants have to stay consecutive in this
    // order.
    for (int n = 0; n < 3; ++n) {
        m_narrowButtons[n] = MakePictureButton(m_setup.allocator, kCityMapId + n, m_setup.priority + 4, m_contentView,
                                               kRects[n], kGroups[n]);
    }
    static const char* const kLabels[kPanelCount] = {"目標都市", "武将", "実行期間", "実行武将"};
    MakePanels(*this, m_contentView, m_panels, kLabels, kPanelCount, 8);
    constexpr int kCityBalloon = 7;
    constexpr int kOfficerBalloon = 0;
    constexpr int kVisibleCards = 9;
    constexpr int kSeveral = 2;
    // A list is built only when there are items for it. Otherwise its pointer stays null, which
    // ShowChoiceOnCards tests for.
    if (m_cityCount > 0) {
        m_cityList = MakeCityImageList(*this, FieldPoint{0, 50}, m_cityCount, m_cityItems, kCityBalloon);
    }
    if (m_candidateCount > 0) {
        m_officerList = MakeOfficerImageList(*this, FieldPoint{0, 233}, m_candidateCount, kIdouRequestCapacity,
                                             m_officerItems, kSeveral, kVisibleCards, kOfficerBalloon);
    }
    // New lists take over the flags as they stand, so a choice made before the controls were
    // rebuilt shows again.
    ShowChoiceOnCards();
}

// Frees the views but leaves flags and items alone, so a later CreateButtons can show the same
// choice. The controls added by this class go before the base version runs.
void CIdouCmdDialog::DestroyButtons()
{
    FreeChild(m_contentView, m_cityList, m_setup.allocator);
    FreeChild(m_contentView, m_officerList, m_setup.allocator);
    for (CQorvuNarButton*& button : m_narrowButtons) {
        FreeNarrow(m_contentView, button, m_setup.allocator);
    }
    for (CParamView2*& panel : m_panels) {
        FreeChild(m_contentView, panel, m_setup.allocator);
    }
    CStrategyBaseCmdDialog2::DestroyButtons();
}

int CIdouCmdDialog::AttachSprites()
{
    ReinsertChild(m_contentView);
    return CStrategyBaseCmdDialog2::AttachSprites();
}

int CIdouCmdDialog::DetachSprites()
{
    DestroyButtons();
    return CStrategyBaseCmdDialog2::DetachSprites();
}

// Works out everything shown from the selection flags: destination, turns, who may travel, the
// count and the confirm button. It can be called after any change; only the commander warning does
// not repeat, as m_warned holds it back.
void CIdouCmdDialog::UpdateControls()
{
    int chosen = -1;
    // The first marked city wins, since the loop ends once chosen is no longer -1. With the marks
    // 0, 1, 1 it stops at index 1 and never looks at the third.
    for (int i = 0; i < m_cityCount && chosen < 0; ++i) {
        chosen = m_citySelected[i] != 0 ? i : -1;
    }
    m_targetCityIndex = chosen >= 0 ? m_cities[chosen] : -1;
    m_targetCity = GetCity(m_targetCityIndex);
    m_targetDistrict = m_targetCity != nullptr ? GetDistrict(m_targetCity->GetDistrictIndex()) : nullptr;
    if (m_targetCity != nullptr) {
        m_turns = GetCommandTurns(m_sourceCityIndex, m_targetCityIndex);
        SetPanel(m_panels[0], m_targetCity->GetName());
        SetPanel(m_panels[1], FormatPersonCountText(m_targetCity->GetPersonCount(kCityListServing)));
        SetPanel(m_panels[2], NumberText(m_turns));
        // A commander stays within his own corps.
        const bool otherCorps = m_targetDistrict != m_sourceDistrict;
        bool changed = false;
        for (int i = 0; i < m_candidateCount; ++i) {
            const CPerson* officer = GetPerson(m_candidates[i]);
            const bool barred = otherCorps && officer != nullptr && officer->IsDistrictCommander();
            // Told once a run, also when the commander was only offered and is now barred.
            changed = changed || (barred && (m_officerSelected[i] != 0 || m_officerEnabled[i] != 0));
            // Written after the test above, which needs the old flags. A barred officer ends with
            // both at 0, so the next update sees no change in him. When the destination is back in
            // his own corps he is enabled again, but his mark does not return.
            m_officerEnabled[i] = barred ? 0 : 1;
            m_officerSelected[i] = barred ? 0 : m_officerSelected[i];
        }
        if (changed && m_warned == 0) {
            // Set before the message is shown, so an update that ran while it is open would not
            // show it a second time.
            m_warned = 1;
            ShowPersonMessage(nullptr, MessageNarration(kMessageCommanderStays));
        }
    } else {
        m_turns = 0;
        for (int n = 0; n < 3; ++n) {
            SetPanel(m_panels[n], "");
        }
        // Without a destination nobody is barred; marks already set are kept.
        std::fill_n(m_officerEnabled, m_candidateCount, 1);
    }
    m_selectedCount = CopySelected(m_candidates, m_officerSelected, m_candidateCount, m_selected, kIdouRequestCapacity);
    SetPanel(m_panels[3], m_selectedCount > 0 ? FormatPersonCountText(m_selectedCount) : "");
    CView* ok = m_buttons[kButtonFirst];
    // The first thing missing gives the button its narration: with neither officer nor destination
    // chosen, the player is told about the officer.
    if (m_selectedCount == 0) {
        EnableWithNarration(ok, false, MessageNarration(kMessageNobodyChosen));
    } else if (m_targetCity == nullptr) {
        EnableWithNarration(ok, false, MessageNarration(kMessageNoTarget));
    } else {
        EnableWithNarration(ok, true);
    }
    ShowChoiceOnCards();
}

// Copies flags to cards, the reverse of TakeChoiceFromCards. The lists are refreshed after both
// loops so that they draw the new state, and either list may be null.
void CIdouCmdDialog::ShowChoiceOnCards()
{
    for (int i = 0; i < m_cityCount; ++i) {
        m_cityItems[i].selected = m_citySelected[i] != 0 ? 1 : 0;
    }
    for (int i = 0; i < m_candidateCount; ++i) {
        m_officerItems[i].enabled = m_officerEnabled[i];
        m_officerItems[i].selected = m_officerSelected[i] != 0 ? 1 : 0;
    }
    for (CImageListCtrl* list : {m_cityList, m_officerList}) {
        if (list != nullptr) {
            list->RefreshButtons();
        }
    }
}

void CIdouCmdDialog::TakeChoiceFromCards()
{
    // The items mirror the flags from Init on, so they are right with or without their lists.
    for (int i = 0; i < m_cityCount; ++i) {
        m_citySelected[i] = m_cityItems[i].selected;
    }
    for (int i = 0; i < m_candidateCount; ++i) {
        m_officerSelected[i] = m_officerItems[i].selected;
    }
}

// Mode 1 picks on the map and 0 from the list. The pick's return value is not needed, because
// UpdateControls finds the chosen city through m_citySelected.
void CIdouCmdDialog::PickTarget(int mode)
{
    PickCityFrom(this, mode, m_sourceCityIndex, kCityPickCommandTurns, m_cities, m_citySelected, m_cityCount);
    UpdateControls();
}

void CIdouCmdDialog::PickOfficers()
{
    // The months each officer needs to the destination lead his row.
    SetCommandTargetCity(m_targetCityIndex);
    SetOfficerPickPage(kOfficerPageTravel);
    // The last argument is how many may be picked: here as many as there are candidates, where the
    // transport's leader pick passes 1.
    PickPersons(this, 0, m_candidates, m_officerEnabled, m_officerSelected, m_candidateCount, m_candidateCount);
    // The target city is kept outside the dialog, so it is cleared right after the pick; otherwise
    // it would still be set for a later one.
    SetCommandTargetCity(-1);
    UpdateControls();
}

void CIdouCmdDialog::OnEvent(ViewEvent& event)
{
    // A click, or the end of a swipe over a list (its id holds the gesture's flags).
    constexpr int32_t kSwipe = 0x11;
    if (event.code == kEventClick) {
        switch (event.id) {
        case kCityMapId:
            PickTarget(1);
            return;
        case kCityListId:
            PickTarget(0);
            return;
        case kOfficerListId:
            PickOfficers();
            return;
        default:
            break;
        }
    }
    // A click that matched no button above may have hit a card, so the cards are read whatever its
    // id. A swipe counts only when its end flag is set. In both cases the event still goes on to
    // the base class.
    if (event.code == kEventClick || (event.code == kSwipe && (event.id & kGestureEnd) != 0)) {
        // A card of either list has turned itself on or off.
        TakeChoiceFromCards();
        // Has to follow the reading of the cards: UpdateControls ends by writing the flags onto
        // them, which would undo the click if it ran first.
        UpdateControls();
    }
    CStrategyBaseCmdDialog2::OnEvent(event);
}

// Returns before the base version when an officer or the destination is missing, so the request is
// left as it was. The update at the start matters because it rebuilds m_selected and may drop a
// commander who is barred from the destination.
void CIdouCmdDialog::EndOk()
{
    UpdateControls();
    if (m_selectedCount == 0 || m_targetCity == nullptr) {
        return;
    }
    std::copy_n(m_selected, m_selectedCount, m_request.officers);
    m_request.count = m_selectedCount;
    m_request.turns = m_turns;
    m_request.targetCity = m_targetCityIndex;
    CStrategyBaseCmdDialog2::EndOk();
}

// ---- Summon -------------------------------------------------------------------------------------

CYobiyoseCmdDialog::~CYobiyoseCmdDialog()
{
    CYobiyoseCmdDialog::DestroyButtons();
}

// Gathers candidates from the other cities with a distance above 0, up to kTravelCandidateCap in
// all. The destination is fixed to the given city, so this dialog keeps no list of cities.
void CYobiyoseCmdDialog::Init(int city)
{
    m_cityIndex = city;
    m_city = GetCity(city);
    m_candidateCount = 0;
    if (m_city == nullptr) {
        return;
    }
    m_cityOfficers = m_city->GetPersonCount(kCityListServing);
    // Reused for each city; the ids found are copied to m_candidates before the next city
    // overwrites them.
    int ids[kCityListCapacity];
    for (int c = 0; c < kCityCount; ++c) {
        if (c == city || GetTravelRouteDistance(city, c) <= 0) {
            continue;
        }
        const int turns = GetCommandTurns(city, c);
        const int found = CollectSummonable(c, city, ids);
        // Stops in the middle of a city when the array is full: with one place left and three
        // officers found, only the first is taken. Sorting comes later, so the cut follows the
        // order of the cities. Each officer taken gets his city's turns as sort value.
        for (int i = 0; i < found && m_candidateCount < kTravelCandidateCap; ++i) {
            SetPersonSortValue(turns, ids[i]);
            m_candidates[m_candidateCount++] = ids[i];
        }
    }
    SortOfficers(m_candidateCount, m_candidates, {47, 38, 43, 0}, {1, 1, 0, 1});
    std::fill_n(m_officerEnabled, m_candidateCount, 1);
    std::fill_n(m_officerSelected, m_candidateCount, 0);
}

void CYobiyoseCmdDialog::Open()
{
    BuildFrame();
    CreateButtons();
    // These two panels do not depend on the selection, so they are set once here and
    // UpdateControls leaves them alone. They need the panels that CreateButtons has just made.
    if (m_city != nullptr) {
        SetPanel(m_panels[0], m_city->GetName());
        SetPanel(m_panels[1], FormatPersonCountText(m_cityOfficers));
    }
    CStrategyBaseCmdDialog2::Open();
    UpdateControls();
}

void CYobiyoseCmdDialog::CreateButtons()
{
    CStrategyBaseCmdDialog2::CreateButtons();
    if (m_contentView == nullptr || m_narrowButton != nullptr) {
        return;
    }
    m_narrowButton = MakePictureButton(m_setup.allocator, kOfficerListId, m_setup.priority + 4, m_contentView,
                                       Rect{24, 132, 64, 36}, kListPickGroup);
    static const char* const kLabels[kPanelCount] = {"移動先", "武将", "実行武将"};
    MakePanels(*this, m_contentView, m_panels, kLabels, kPanelCount, 64);
}

void CYobiyoseCmdDialog::DestroyButtons()
{
    FreeNarrow(m_contentView, m_narrowButton, m_setup.allocator);
    for (CParamView2*& panel : m_panels) {
        FreeChild(m_contentView, panel, m_setup.allocator);
    }
    CStrategyBaseCmdDialog2::DestroyButtons();
}

int CYobiyoseCmdDialog::AttachSprites()
{
    ReinsertChild(m_contentView);
    return CStrategyBaseCmdDialog2::AttachSprites();
}

int CYobiyoseCmdDialog::DetachSprites()
{
    DestroyButtons();
    return CStrategyBaseCmdDialog2::DetachSprites();
}

// Needs only the number of marked officers: the destination is known from Init, so a missing
// officer is the one reason to disable the confirm button.
void CYobiyoseCmdDialog::UpdateControls()
{
    m_selectedCount = CopySelected(m_candidates, m_officerSelected, m_candidateCount, m_selected, kIdouRequestCapacity);
    EnableWithNarration(m_buttons[kButtonFirst], m_selectedCount > 0, MessageNarration(kMessageNobodyChosen));
    SetPanel(m_panels[2], FormatPersonCountText(m_selectedCount));
}

void CYobiyoseCmdDialog::PickOfficers()
{
    // Summoned officers travel to this city: the months from where each one is.
    SetCommandTargetCity(m_cityIndex);
    SetOfficerPickPage(kOfficerPageTravel);
    PickPersons(this, 0, m_candidates, m_officerEnabled, m_officerSelected, m_candidateCount, m_candidateCount);
    SetCommandTargetCity(-1);
    UpdateControls();
}

// There are no cards here, so the officers' button is the one click handled; everything else goes
// to the base class.
void CYobiyoseCmdDialog::OnEvent(ViewEvent& event)
{
    if (event.code == kEventClick && event.id == kOfficerListId) {
        PickOfficers();
        return;
    }
    CStrategyBaseCmdDialog2::OnEvent(event);
}

void CYobiyoseCmdDialog::EndOk()
{
    UpdateControls();
    if (m_selectedCount == 0) {
        return;
    }
    // No turn count is filled in, since the officers may come from cities at different distances.
    std::copy_n(m_selected, m_selectedCount, m_request.officers);
    m_request.count = m_selectedCount;
    m_request.targetCity = m_cityIndex;
    CStrategyBaseCmdDialog2::EndOk();
}

// Copies the request whether or not the dialog was confirmed, so the caller has to check the modal
// result first. A null pointer is ignored.
void CYobiyoseCmdDialog::GetRequest(YobiyoseRequest* request) const
{
    if (request != nullptr) {
        *request = m_request;
    }
}

// ---- Transport ----------------------------------------------------------------------------------

CYusouCmdDialog::~CYusouCmdDialog()
{
    CYusouCmdDialog::DestroyButtons();
}

// Expects the source and target city already set in the request; UpdateControls and EndOk fill in
// the rest. With an unknown source city there are no candidates, so no leader can be marked and
// EndOk refuses.
void CYusouCmdDialog::Init(const YusouRequest& request)
{
    m_request = request;
    const CCity* source = GetCity(request.sourceCity);
    m_sourceDistrict = source != nullptr ? GetDistrict(source->GetDistrictIndex()) : nullptr;
    m_candidateCount = 0;
    if (source == nullptr) {
        return;
    }
    CollectCityAvailablePersons(request.sourceCity, m_candidates, &m_candidateCount, 0, 0);
    m_candidateCount = std::clamp(m_candidateCount, 0, kTravelCandidateCap);
    SortOfficers(m_candidateCount, m_candidates, {33, 24, 0}, {1, 0, 1});
    std::fill_n(m_officerEnabled, m_candidateCount, 1);
    std::fill_n(m_officerSelected, m_candidateCount, 0);
    for (int i = 0; i < m_candidateCount; ++i) {
        InitPickItem(m_officerItems[i]);
        m_officerItems[i].object = GetPerson(m_candidates[i]);
    }
}

void CYusouCmdDialog::Open()
{
    BuildFrame();
    CreateButtons();
    CStrategyBaseCmdDialog2::Open();
    UpdateControls();
}

void CYusouCmdDialog::CreateButtons()
{
    CStrategyBaseCmdDialog2::CreateButtons();
    if (m_contentView == nullptr || m_narrowButton != nullptr) {
        return;
    }
    // The faces take 107-243; the officers' pick sits just above them, the panels below them and
    // the options and amounts at the foot, each amount under its own kind's panel.
    constexpr int kPanelsTop = 250;
    // Three rows of panels at 36 each and a gap of 6 put the foot at 250 + 108 + 6 = 364.
    constexpr int kFootTop = kPanelsTop + 3 * 36 + 6;
    constexpr int kColumn = 240;
    constexpr int kInputWidth = 192;
    ovgl::IMemoryAllocator* allocator = m_setup.allocator;
    // The two options are a row of choices: their pictures are found only while their sets are held
    // (without them the captions stood dark on nothing).
    if (!m_buttonSetsHeld) {
        HoldImageSets10To21(1);
        HoldImageSets6To9(1);
        // Records the hold, so that a repeated call takes no second one and DestroyButtons knows
        // there is one to release.
        m_buttonSetsHeld = true;
    }
    m_optionButtons[0] = MakeTextButton(allocator, kReturnId, m_setup.priority + 4, m_contentView,
                                        Rect{24, kFootTop, 120, 36}, "帰還", kReturnGroup);
    m_optionButtons[1] = MakeTextButton(allocator, kEnterId, m_setup.priority + 4, m_contentView,
                                        Rect{148, kFootTop, 120, 36}, "入城", kEnterGroup);
    m_narrowButton = MakePictureButton(allocator, kLeaderId, m_setup.priority + 4, m_contentView, Rect{24, 68, 64, 36},
                                       kListPickGroup);
    for (int kind = 0; kind < kGoodsKinds; ++kind) {
        CAbacusInput* input = MakeView<CAbacusInput>(allocator);
        m_amountInputs[kind] = input;
        // A missing input leaves a null slot; UpdateControls and OnEvent test for that before
        // using it.
        if (input == nullptr) {
            continue;
        }
        // Each input ends 4 short of its column's right edge. Kind 0 starts at 24 + 480 - 4 - 192
        // = 308 and reaches 500; kinds 1 and 2 start at 548 and 788.
        const int x = 24 + (kind + 2) * kColumn - 4 - kInputWidth;
        // The ids are consecutive by kind, so OnEvent gets the kind back by subtracting
        // kFirstAmountId.
        input->Create(kFirstAmountId + kind, m_setup.priority + 4, Rect{x, kFootTop, kInputWidth, 36}, m_contentView,
                      allocator);
        input->ApplyLook();
        input->m_parent = nullptr;
        m_contentView->AddChild(input);
    }
    // The order gives the panel numbers that UpdateControls uses: 9 to 11 are the three kinds of
    // goods, in the order of m_amounts. Panels 6 and 8 receive no value there, only their label.
    static const char* const kLabels[kPanelCount] = {"目標都市", "実行期間",     "消費兵糧", "兵糧残り",
                                                     "実行武将", "輸送可能兵力", "輸送物資", "輸送元",
                                                     "輸送量",   "兵力",         "衝車",     "投石"};
    MakePanels(*this, m_contentView, m_panels, kLabels, kPanelCount, kPanelsTop);
    constexpr int kSingle = 1;
    constexpr int kVisibleCards = 9;
    constexpr int kOfficerBalloon = 6;
    if (m_candidateCount > 0) {
        m_officerList = MakeOfficerImageList(*this, FieldPoint{24, 107}, m_candidateCount, kTravelCandidateCap,
                                             m_officerItems, kSingle, kVisibleCards, kOfficerBalloon);
    }
}

void CYusouCmdDialog::DestroyButtons()
{
    FreeChild(m_contentView, m_officerList, m_setup.allocator);
    for (CAbacusInput*& input : m_amountInputs) {
        FreeChild(m_contentView, input, m_setup.allocator);
    }
    FreeNarrow(m_contentView, m_narrowButton, m_setup.allocator);
    for (CQorvuStrNarButton*& button : m_optionButtons) {
        FreeNarrow(m_contentView, button, m_setup.allocator);
    }
    for (CParamView2*& panel : m_panels) {
        FreeChild(m_contentView, panel, m_setup.allocator);
    }
    // Released in the reverse order of the hold, and only after the buttons that show these
    // pictures are gone.
    if (m_buttonSetsHeld) {
        HoldImageSets6To9(0);
        HoldImageSets10To21(0);
        m_buttonSetsHeld = false;
    }
    CStrategyBaseCmdDialog2::DestroyButtons();
}

int CYusouCmdDialog::AttachSprites()
{
    ReinsertChild(m_contentView);
    return CStrategyBaseCmdDialog2::AttachSprites();
}

int CYusouCmdDialog::DetachSprites()
{
    DestroyButtons();
    return CStrategyBaseCmdDialog2::DetachSprites();
}

// The order of the steps matters: the leader is found first, the limits depend on him, the amounts
// are clamped to the limits, and the food cost follows from the clamped troops. A cost worked out
// earlier could belong to troops who cannot be carried.
void CYusouCmdDialog::UpdateControls()
{
    const CCity* source = GetCity(m_request.sourceCity);
    const CCity* target = GetCity(m_request.targetCity);
    m_leader = -1;
    for (int i = 0; i < m_candidateCount && m_leader < 0; ++i) {
        m_leader = m_officerSelected[i] != 0 ? m_candidates[i] : -1;
    }
    const CPerson* leader = GetPerson(m_leader);
    // Zeroed first, so that with either city missing all limits stay 0 and the clamp below empties
    // the amounts.
    std::fill_n(m_limits, kGoodsKinds, 0);
    if (source != nullptr && target != nullptr) {
        source->CalcTransportLimits(target, leader, &m_limits[0], &m_limits[1], &m_limits[2]);
    }
    const int turns =
        source != nullptr && target != nullptr ? GetTransportTurns(m_request.targetCity, m_request.sourceCity) : 0;
    m_request.turns = turns;
    m_sourceStocks[0] = source != nullptr ? source->GetTroops() : 0;
    m_sourceStocks[1] = source != nullptr ? source->GetRams() : 0;
    m_sourceStocks[2] = source != nullptr ? source->GetCatapults() : 0;
    m_targetStocks[0] = target != nullptr ? target->GetTroops() : 0;
    m_targetStocks[1] = target != nullptr ? target->GetRams() : 0;
    m_targetStocks[2] = target != nullptr ? target->GetCatapults() : 0;
    for (int kind = 0; kind < kGoodsKinds; ++kind) {
        // A cut is lasting: 500 under a limit that falls to 300 becomes 300 and stays there when
        // the limit rises again. Taking a negative limit as 0 also keeps the upper bound from
        // falling below the lower one, which std::clamp requires.
        m_amounts[kind] = std::clamp(m_amounts[kind], 0, std::max(m_limits[kind], 0));
        if (m_amountInputs[kind] != nullptr) {
            m_amountInputs[kind]->SetEnabled(m_limits[kind] > 0 ? 1 : 0);
            m_amountInputs[kind]->SetRange(0, m_amounts[kind], std::max(m_limits[kind], 0));
        }
    }
    // Only the troops enter the food cost; rams and catapults are not passed in.
    m_foodCost = CalcTransportFood(m_amounts[0], m_request.sourceCity, m_request.targetCity);
    // The food belongs to the source city's district, not to the city itself.
    const int food = m_sourceDistrict != nullptr ? m_sourceDistrict->GetFood() : 0;
    SetPanel(m_panels[0], target != nullptr ? target->GetName() : "");
    SetPanel(m_panels[1], target != nullptr ? FormatScratchString(GetScratchRing(), "%dターン後", turns) : "");
    SetPanel(m_panels[2], NumberText(m_foodCost));
    SetPanel(m_panels[3], NumberText(food - m_foodCost));
    SetPanel(m_panels[4], leader != nullptr ? leader->GetFullName() : "");
    SetPanel(m_panels[5], leader != nullptr
                              ? NumberText(GetAdjustParamValue(kParamTransportTroops) * leader->GetMaxCommandTroops())
                              : "");
    SetPanel(m_panels[7], source != nullptr ? source->GetName() : "");
    for (int kind = 0; kind < kGoodsKinds; ++kind) {
        // Shown as taken/left: 300 out of a stock of 1000 reads 300/700.
        SetPanel(m_panels[9 + kind], FormatScratchString(GetScratchRing(), "%d/%d", m_amounts[kind],
                                                         m_sourceStocks[kind] - m_amounts[kind]));
    }
    CView* ok = m_buttons[kButtonFirst];
    // The reasons are tested in the order leader, destination, goods, and the first one that
    // applies is attached to the button.
    if (leader == nullptr) {
        EnableWithNarration(ok, false, MessageNarration(kMessageNobodyChosen));
    } else if (target == nullptr) {
        EnableWithNarration(ok, false, MessageNarration(kMessageNoTarget));
    } else if (m_amounts[0] + m_amounts[1] + m_amounts[2] == 0) {
        EnableWithNarration(ok, false, MessageNarration(kMessageNothingToCarry));
    } else {
        EnableWithNarration(ok, true);
    }
    // A corps commander may deliver into another corps' city but may not stay there.
    const bool enterBarred = target != nullptr && source != nullptr &&
                             target->GetDistrictIndex() != source->GetDistrictIndex() && leader != nullptr &&
                             leader->IsDistrictCommander() && leader->GetDistrictIndex() == source->GetDistrictIndex();
    // Overrides a choice to enter, also one just made through SetReturn. The flag stays at 1 when
    // another leader is picked later, until the player chooses to enter again.
    if (enterBarred) {
        m_returnFlag = 1;
    }
    // The two options are a pair: the chosen one shows its on look, both stay enabled (a disabled
    // chosen option looked as faded as a barred one).
    EnableWithNarration(m_optionButtons[0], true);
    EnableWithNarration(m_optionButtons[1], !enterBarred,
                        enterBarred ? MessageNarration(kMessageCommanderStays) : nullptr);
    ShowOptionChosen(m_optionButtons[0], m_returnFlag != 0);
    ShowOptionChosen(m_optionButtons[1], m_returnFlag == 0);
    for (int i = 0; i < m_candidateCount; ++i) {
        m_officerItems[i].enabled = m_officerEnabled[i];
        m_officerItems[i].selected = m_officerSelected[i] != 0 ? 1 : 0;
    }
    if (m_officerList != nullptr) {
        m_officerList->RefreshButtons();
    }
}

void CYusouCmdDialog::ShowOptionChosen(CQorvuStrNarButton* button, bool chosen)
{
    if (button == nullptr) {
        return;
    }
    // The latch bit carries the choice. The look is applied after the flags have changed and is
    // given the button's present down state.
    button->m_flags |= ViewFlags::kToggle;
    if (chosen) {
        button->m_flags |= ViewFlags::kLatched;
    } else {
        button->m_flags &= ~ViewFlags::kLatched;
    }
    button->ApplyStateLook(button->IsDown());
}

void CYusouCmdDialog::PickLeader()
{
    SetOfficerPickPage(kOfficerPagePost); // the convoy's leader: his post and figures
    PickPersons(this, 0, m_candidates, m_officerEnabled, m_officerSelected, m_candidateCount, 1);
    // A single choice: only the first mark counts.
    bool seen = false;
    for (int i = 0; i < m_candidateCount; ++i) {
        // With the marks 0, 1, 1 the second officer keeps his mark and sets seen, so the third is
        // cleared. The mark must be written before seen is updated, or no mark would survive.
        m_officerSelected[i] = m_officerSelected[i] != 0 && !seen ? 1 : 0;
        seen = seen || m_officerSelected[i] != 0;
    }
    UpdateControls();
}

void CYusouCmdDialog::SetAmount(int kind, int amount)
{
    if (kind < 0 || kind >= kGoodsKinds) {
        return;
    }
    // The first update brings the limits in line with the present leader and cities, so the new
    // amount is clamped against current values. The second works out food, panels and the confirm
    // button from that amount.
    UpdateControls();
    m_amounts[kind] = std::clamp(amount, 0, std::max(m_limits[kind], 0));
    UpdateControls();
}

// 1 sends the party home after delivery and 0 lets it enter the city. UpdateControls may set the
// flag straight back to 1 when the leader is barred from staying.
void CYusouCmdDialog::SetReturn(int returnFlag)
{
    m_returnFlag = returnFlag != 0 ? 1 : 0;
    UpdateControls();
}

void CYusouCmdDialog::OnEvent(ViewEvent& event)
{
    if (event.code == kEventClick) {
        if (event.id == kReturnId || event.id == kEnterId) {
            SetReturn(event.id == kReturnId ? 1 : 0);
            return;
        }
        if (event.id == kLeaderId) {
            PickLeader();
            return;
        }
        // An id outside the amount inputs gives a kind below 0 or from kGoodsKinds up and is then
        // handled as a possible click on a card.
        const int kind = event.id - kFirstAmountId;
        if (kind >= 0 && kind < kGoodsKinds && m_amountInputs[kind] != nullptr) {
            // Starts as the present amount and may be changed by Open. Only a result of 1 passes
            // it on to SetAmount; otherwise the amount stays as it was.
            int32_t value = m_amounts[kind];
            m_amountInputs[kind]->SetRange(0, value, std::max(m_limits[kind], 0));
            if (m_amountInputs[kind]->Open(&value, m_setup.allocator) == 1) {
                SetAmount(kind, value);
            }
            return;
        }
        // A card turned itself on or off: the leader is the card now on.
        for (int i = 0; i < m_candidateCount; ++i) {
            // All cards are copied, so one that went off is cleared as well. This has to precede
            // UpdateControls, which writes the flags back onto the cards.
            m_officerSelected[i] = m_officerItems[i].selected;
        }
        UpdateControls();
    }
    CStrategyBaseCmdDialog2::OnEvent(event);
}

void CYusouCmdDialog::EndOk()
{
    UpdateControls();
    if (m_leader < 0 || GetCity(m_request.targetCity) == nullptr || m_amounts[0] + m_amounts[1] + m_amounts[2] == 0) {
        return;
    }
    const int lowFood = GetAdjustParamValue(kParamLowFood);
    const int food = m_sourceDistrict != nullptr ? m_sourceDistrict->GetFood() : 0;
    // The question comes only when the food left would be under the threshold: with a threshold of
    // 1000, a stock of 5000 and a cost of 4200, the 800 left prompts it, while exactly 1000 does
    // not. Answering no returns before anything is confirmed.
    if (food - m_foodCost < lowFood && AskYesNo(MessageNarration(kMessageLowFood, lowFood)) == 0) {
        return;
    }
    // Filled only after the last refusal point. The turns are already in the request, since
    // UpdateControls stores them, and the cities came with Init.
    m_request.leader = m_leader;
    m_request.troops = m_amounts[0];
    m_request.rams = m_amounts[1];
    m_request.catapults = m_amounts[2];
    m_request.food = m_foodCost;
    m_request.returnFlag = m_returnFlag;
    m_confirmed = 1;
    CStrategyBaseCmdDialog2::EndOk();
}

// Returns 0 and leaves the caller's request untouched until EndOk has set m_confirmed.
int CYusouCmdDialog::GetRequest(YusouRequest* request) const
{
    if (request == nullptr || m_confirmed == 0) {
        return 0;
    }
    *request = m_request;
    return 1;
}

// ---- Runs ---------------------------------------------------------------------------------------

void RunIdou(ovgl::IMemoryAllocator* allocator, CView* owner, int city)
{
    auto* dialog = new CIdouCmdDialog;
    SetUpCommandDialog(*dialog, allocator, 976, 406, 9);
    dialog->Init(city);
    // Only a result of 1 issues the order. The request is a member of the dialog, so it has to be
    // used before the delete.
    if (dialog->DoModalOver(owner) == 1) {
        IssueIdou(dialog->m_request);
    }
    delete dialog;
}

void RunYobiyose(ovgl::IMemoryAllocator* allocator, CView* owner, int city)
{
    auto* dialog = new CYobiyoseCmdDialog;
    SetUpCommandDialog(*dialog, allocator, 1024, 308, 10);
    dialog->Init(city);
    if (dialog->DoModalOver(owner) == 1) {
        YobiyoseRequest* request = new YobiyoseRequest;
        dialog->GetRequest(request);
        IssueYobiyose(*request);
        delete request;
    }
    delete dialog;
}

void RunYusou(ovgl::IMemoryAllocator* allocator, CView* owner, int city)
{
    int32_t targets[kCityCount] = {};
    const int count = std::clamp(ListTransportTargets(city, targets), 0, kCityCount);
    // Leaving the dialog without a confirmed request leads back to the city list; the loop ends
    // when that list is cancelled or an order is issued. With no possible target nothing is shown
    // at all.
    while (count > 0) {
        // Cleared for every round, so the list does not open with the city marked last time.
        int32_t selected[kCityCount] = {};
        // The list: the map picker may not be there. It runs under the dialog's id, which names its title.
        PushDialogId(kYusouDialogId);
        const int chosen = PickCityFrom(owner, 0, city, kCityPickTransportTurns, targets, selected, count);
        // Removed before the test below, so a cancelled pick leaves no id behind either.
        RemoveDialogId(kYusouDialogId);
        if (chosen < 0) {
            return;
        }
        YusouRequest request;
        request.sourceCity = city;
        // The pick returns an index into targets, not a city number; a negative one was a cancel.
        request.targetCity = targets[chosen];
        auto* dialog = new CYusouCmdDialog;
        SetUpCommandDialog(*dialog, allocator, 1024, 424, kYusouDialogId);
        dialog->Init(request);
        // GetRequest runs only after a modal result of 1 and copies into the local request, which
        // therefore outlives the dialog deleted on the next line.
        const bool issued = dialog->DoModalOver(owner) == 1 && dialog->GetRequest(&request) == 1;
        delete dialog;
        if (issued) {
            IssueYusou(request);
            return;
        }
    }
}
