/*
 * Lets the player pick which officer works at one city facility, and shows what each pick would do
 * to the facility's yield. Create or Retarget gathers the city's officers into m_candidateIds,
 * sorts them and mirrors them into m_items, which the card list and the full officer list both
 * mark. The two arrays run in parallel, so each re-sort has to be followed by a refill of the
 * items. Hovering a card redraws the side panel with that officer as a trial, while a click goes
 * through TakeListSelection. The outcome is left in m_running, m_apply and m_chosenOfficer for the
 * city screen to read, and Reload or Retarget starts the next round.
 */
#include "strategy/screen/tac_haizoku_win.h"

#include <algorithm>

#include "info/help_dialog.h"
#include "info/image_list_types.h"
#include "info/person_columns.h"
#include "info/selection_flow.h"
#include "platform/text_format.h"
#include "sound/sound_front.h"
#include "strategy/ai/strategy_algo_manager.h"
#include "strategy/commands/facility_commands.h"
#include "strategy/screen/city_screen_layout.h"
#include "strategy/screen/facility_forecast.h"
#include "ui/draw/button_images.h"
#include "ui/draw/draw_utils.h"
#include "ui/image/image_set_cache.h"
#include "ui/message/message_request.h"
#include "ui/text/text_area.h"
#include "ui/ui_port.h"
#include "ui/view/view_objects.h"
#include "ui/widget/balloon_info.h"
#include "ui/widget/dialog_controls.h"
#include "ui/widget/param_view.h"
#include "ui/widget/pull_down.h"
#include "ui/widget/str_button.h"
#include "world/adjust_param.h"
#include "world/city.h"
#include "world/district.h"
#include "world/force.h"
#include "world/house.h"
#include "world/person.h"
#include "world/person_tables.h"
#include "world/rules/city_distance.h"
#include "world/rules/recruitment.h"

namespace {

constexpr int kStyleLabel = 20;
constexpr int kStyleValue = 21;
constexpr int kStyleWorse = 22;
constexpr int kStyleBetter = 23;
constexpr int kStyleSkill = 8;
constexpr int kStyleEffect = 0;
constexpr int kOfficerPanelSet = 106, kOfficerPanelPicture = 1594;
constexpr int kPipSet = 97, kFirstPip = 1494;
constexpr int kSkillFrameSet = 38, kSkillFrameFirst = 542;
// The facility kind whose yield rows show two figures, a monthly amount and the held fame, instead
// of a single number.
constexpr int kKindFame = 7;

// The position of a caption is the ability number handed to the sort, so the order here must stay
// in step with the ability numbering SortHaizokuCandidates uses.
constexpr const char* kSortCaptions[4] = {"統率", "武力", "知力", "政治"};
constexpr int kTextButtonGroup = 362;
constexpr int kHelpTopic = 562;
constexpr int kOfficerListDialogId = 51;
// One picture per button state; a number stands twice where two states share a face.
constexpr int kCloseImages[6] = {953, 954, 955, 955, 956, 956};
constexpr int kOfficerListImages[6] = {832, 833, 834, 834, 835, 835};
constexpr ParamViewStyle kSortLabelStyle{0, 60, 0, 0, 0, 1, 0};

// The spare officer page of the facility kind's full list (-1: the general pages).
int OfficerListPage(int kind)
{
    // Kinds 0 to 5 sit on page kind + 1, but kind 6 is on page 10 and kind 7 on page 12, so the
    // page has to be looked up rather than computed.
    constexpr int kByKind[8] = {1, 2, 3, 4, 5, 6, 10, 12};
    return kind >= 0 && kind < 8 ? kByKind[kind] : -1;
}

// Kinds without a yield of their own get an empty title, so the panel can draw the result without
// testing the kind first.
const char* YieldTitle(int kind)
{
    switch (kind) {
    case 0:
        return "金収入";
    case 1:
        return "兵糧収入";
    case 2:
        return "募兵量";
    case 7:
        return "名声上昇量";
    default:
        return "";
    }
}

// What a facility's skill j does there, by kind: a message, or -1 (the frame and name alone).
int SkillEffectMessage(int kind, int j)
{
    // Each listed kind owns two neighbouring messages, one for each of a design's two skills: kind
    // 1 gives 10441 for j = 0 and 10442 for j = 1, and kind 0 carries on at 10443. A j above 1
    // would run into another kind's messages.
    switch (kind) {
    case 0:
        return 10443 + j;
    case 1:
        return 10441 + j;
    case 2:
        return 10445 + j;
    case 4:
        return 10447 + j;
    case 7:
        return 10449 + j;
    default:
        return -1;
    }
}

// Turns a missing message into an empty string, so the result can go straight to the text drawing.
const char* MessageText(int id)
{
    MessageRequest request;
    MakeMessageRequest(id, &request);
    const char* text = GetMessageText(&request);
    return text != nullptr ? text : "";
}

} // namespace

CTacHaizokuWin::CTacHaizokuWin() = default;

// Builds the window from the outside in: frame, controls, candidates, card list, then the side
// panel. The candidates must be collected and sorted before the items are filled, and the items
// must be filled before MakeList, which does nothing while m_itemCount is 0.
int CTacHaizokuWin::Create(CCity* city, CView* parent, CHouse* facility, ovgl::IMemoryAllocator* allocator,
                           ovgl::IMemoryAllocator* heap)
{
    m_city = city;
    m_facility = facility;
    m_heap = heap;
    const int32_t w = ScreenWidth();
    const int32_t h = ScreenHeight();
    // Centred across the screen and set 148 above its bottom edge. With a height of 158 the last
    // 10 rows fall below the screen: at a screen height of 768 the frame runs from 620 to 778. The
    // controls below read m_allocator, m_id and m_priority, which this method does not set itself,
    // so the frame has to come first.
    BuildFrame(parent, Rect{(w - kWidth) / 2, h - 148, kWidth, kHeight}, Rect{979, 91, 80, 60}, allocator);
    MakePictureControl(kClose, Rect{899, 89, 76, 56}, kCloseImages, true);
    MakeControl(kAutoAssign, Rect{879, 11, 110, 36}, "自動配属");
    MakePictureControl(kOfficerList, Rect{1001, 11, 64, 36}, kOfficerListImages, true);
    MakePictureControl(kHelp, Rect{990, 95, 80, 60}, kCityWindowHelpImages, true);
    if ((m_sortLabel = MakeView<CParamView2>(m_allocator)) != nullptr) {
        m_sortLabel->Create(Rect{880, 51, 60, 36}, m_allocator, m_id + 5, m_priority * 2 + 1, kSortLabelStyle, this);
        m_sortLabel->SetLabelText("並替");
        m_sortLabel->m_parent = nullptr;
        AddChild(m_sortLabel);
    }
    if ((m_sortPullDown = MakeView<CPullDownButton>(m_allocator)) != nullptr) {
        m_sortPullDown->Create(m_allocator, int32_t(MakeControlId(kCityWindowDialogId, kSort)), m_priority + 2, this,
                               Rect{940, 52, 130, 36}, 0, 1);
        ApplyStrButtonImageSet(kTextButtonGroup, m_sortPullDown);
        m_sortPullDown->SetText("関連", nullptr, 2);
        m_sortPullDown->Refresh();
        m_sortPullDown->m_parent = nullptr;
        AddChild(m_sortPullDown);
    }
    m_sortType = -1;
    CollectCandidates();
    SortCandidates(-1, 1);
    // Posted and chosen start out equal, which is how TakeListSelection later tells a real change
    // from a click that changes nothing.
    m_postedOfficer = m_chosenOfficer = facility != nullptr ? facility->GetPostedPersonId() : -1;
    m_itemCount = m_candidateCount;
    for (int i = 0; i < m_itemCount; ++i) {
        // An id without a person leaves its item without an object, and TakeListSelection passes
        // over such items.
        if (CPerson* p = GetPerson(m_candidateIds[i])) {
            m_items[i].object = p;
            m_items[i].selected = m_candidateIds[i] == m_postedOfficer ? 1 : 0;
        }
    }
    MakeList();
    Rect panel;
    GetOfficerPanelRect(&panel);
    BuildPanel(panel);
    // Previewing the posted officer himself makes the before and after rows start with the same
    // officer.
    DrawDetailPanel(city, facility, m_postedOfficer);
    m_running = 1;
    m_apply = 0;
    SetVisible(1);
    return 1;
}

// Builds the card list once. Create calls it, and so does Retarget, because a window opened with
// no candidates has no list yet and needs one as soon as a facility with candidates comes up.
void CTacHaizokuWin::MakeList()
{
    if (m_list != nullptr || m_itemCount <= 0 || m_allocator == nullptr) {
        return;
    }
    // The list is constructed in a block from m_allocator, so it has to go back through FreeChild
    // with the same allocator and not through a plain delete.
    void* block =
        m_allocator->AllocAligned(sizeof(CPersonImageListCtrl), alignof(CPersonImageListCtrl), &ovgl::kProgramRecord);
    if (block == nullptr) {
        return;
    }
    const CHouseDesign* design = m_facility != nullptr ? m_facility->GetDesign() : nullptr;
    // The card columns depend on the facility's design, its ability first and its skills second,
    // so RefillList has to set them again when the facility changes.
    const ImageListColumnSpec first = FacilityAbilityColumns(design);
    const ImageListColumnSpec second = FacilitySkillColumns(design);
    m_list = new (block) CPersonImageListCtrl(kCityWindowPriority, FieldPoint{29, 7}, m_itemCount, kCandidateCapacity,
                                              m_items, 1, first, kCityWindowCards, 0, this, m_allocator, &second);
    m_list->m_parent = nullptr;
    AddChild(m_list);
    m_list->SetButtonsBalloonKind(0);
    m_list->HideOwnSprite();
    Rect panel;
    GetOfficerPanelRect(&panel);
    m_list->SetButtonsBalloonClearArea(panel);
    m_list->RefreshButtons();
}

void CTacHaizokuWin::CollectCandidates()
{
    // The table holds 1300: a city with more officers at hand shows the first 1300.
    m_candidateCount = m_city != nullptr ? CollectCityAvailablePersonsUpTo(m_city->GetIndex(), m_candidateIds,
                                                                           kCandidateCapacity, 0, 0)
                                         : 0;
    // A posted officer works at the facility and is not at hand; he keeps his card.
    const int posted = m_facility != nullptr ? m_facility->GetPostedPersonId() : -1;
    // He is added only if there is room, he is not in the table yet and his id names a person. The
    // room test keeps the write inside the array when the city alone has filled it.
    if (posted != -1 && m_candidateCount < kCandidateCapacity &&
        std::find(m_candidateIds, m_candidateIds + m_candidateCount, posted) == m_candidateIds + m_candidateCount &&
        GetPerson(posted) != nullptr) {
        m_candidateIds[m_candidateCount++] = posted;
    }
}

// An abilityType of -1 stands for the ability the facility's design works by. A non-zero pin
// passes the posted officer's id to the sort, and 0 passes -1, so nobody is singled out. Only
// m_candidateIds is reordered here; the items still show the old order until they are refilled.
void CTacHaizokuWin::SortCandidates(int abilityType, int pin)
{
    if (m_facility == nullptr || m_candidateCount == 0) {
        return;
    }
    const CHouseDesign* design = m_facility->GetDesign();
    const int type = abilityType != -1 ? abilityType : (design != nullptr ? design->GetAbilityKind() : -1);
    SortHaizokuCandidates(pin != 0 ? m_facility->GetPostedPersonId() : -1, m_candidateIds, type, m_candidateCount,
                          design);
}

// Marks the one item whose id matches and clears the others. Passing -1 clears them all, even if
// an entry of the table were -1.
void CTacHaizokuWin::SelectOnly(int personId)
{
    for (int i = 0; i < m_itemCount; ++i) {
        m_items[i].selected = personId != -1 && i < m_candidateCount && m_candidateIds[i] == personId ? 1 : 0;
    }
}

// Brings the items back in line with m_candidateIds after a sort or a new collection. The mark is
// set again by officer id, not by position, so the chosen officer keeps it when his card moves.
void CTacHaizokuWin::RefillList()
{
    for (int i = 0; i < m_candidateCount; ++i) {
        if (CPerson* p = GetPerson(m_candidateIds[i])) {
            m_items[i].object = p;
        }
    }
    SelectOnly(m_chosenOfficer);
    if (m_list != nullptr) {
        const CHouseDesign* design = m_facility != nullptr ? m_facility->GetDesign() : nullptr;
        const ImageListColumnSpec first = FacilityAbilityColumns(design);
        const ImageListColumnSpec second = FacilitySkillColumns(design);
        m_list->SetColumnSpecs(&first, &second);
        m_list->RefreshButtons();
    }
}

// Points the open window at another facility and starts a new round. The facility has to be stored
// before the candidates are collected and sorted, since both steps read the posted officer from
// m_facility.
void CTacHaizokuWin::Retarget(CHouse* facility)
{
    m_apply = 0;
    m_running = 1;
    m_facility = facility;
    m_postedOfficer = m_chosenOfficer = facility != nullptr ? facility->GetPostedPersonId() : -1;
    DrawDetailPanel(m_city, facility, m_postedOfficer);
    CollectCandidates();
    if (facility != nullptr && facility->GetDesign() != nullptr) {
        SortCandidates(-1, 1);
    }
    m_sortType = -1;
    if (m_sortPullDown != nullptr) {
        m_sortPullDown->SetText("関連", nullptr, 2);
    }
    // The list takes the new count: items left over from the last facility would name persons who
    // are no longer at hand.
    for (int i = m_candidateCount; i < m_itemCount; ++i) {
        // If the last facility had 12 items and this one has 9, entries 9 to 11 are blanked here,
        // while m_itemCount still holds the old count.
        m_items[i] = PickItem{};
    }
    m_itemCount = m_candidateCount;
    if (m_list != nullptr) {
        m_list->SetItems(m_itemCount, m_items);
    }
    RefillList();
    // Does nothing when the list exists already.
    MakeList();
}

// Starts a new round at the same facility. The posted officer is read again and marked, but the
// candidates, their order and the sort type stay as they are.
void CTacHaizokuWin::Reload()
{
    m_apply = 0;
    m_running = 1;
    m_postedOfficer = m_chosenOfficer = m_facility != nullptr ? m_facility->GetPostedPersonId() : -1;
    DrawDetailPanel(m_city, m_facility, m_postedOfficer);
    SelectOnly(m_chosenOfficer);
    if (m_list != nullptr) {
        m_list->RefreshButtons();
    }
}

// Turns the marks on the items into a decision, whether they were set by a card click or by the
// full officer list. If officer 42 is chosen and 57 gets marked, 57 becomes the choice and the
// round ends. If 42 is unmarked and nobody else is marked, 42 stays as the choice but m_apply is
// still raised, so naming the same officer again is the sign to vacate. If nothing changed, the
// window keeps running.
void CTacHaizokuWin::TakeListSelection()
{
    const int previous = m_chosenOfficer;
    m_chosenOfficer = -1;
    for (int i = 0; i < m_itemCount && i < m_candidateCount; ++i) {
        if (m_items[i].selected != 0 && m_items[i].object != nullptr) {
            m_chosenOfficer = m_candidateIds[i];
            break;
        }
    }
    if (m_chosenOfficer == previous) {
        return;
    }
    if (m_chosenOfficer == -1) {
        m_chosenOfficer = previous; // the click took the selection away: the city screen vacates the post
    }
    m_running = 0;
    m_apply = 1;
}

// The assignment for the whole city is carried out here, not by the reader of the flags. A choice
// of -1 with m_apply raised therefore means that it is done already, while -1 with m_apply at 0
// means cancelled.
void CTacHaizokuWin::AutoAssign()
{
    if (HasStrategyAlgoManager() && m_city != nullptr) {
        AutoHaizokuCityWithManager(m_city->GetIndex());
    }
    m_running = 0;
    m_apply = 1;
    m_chosenOfficer = -1;
    // Read after the assignment has run, so the mark lands on the officer posted now.
    SelectOnly(m_facility != nullptr ? m_facility->GetPostedPersonId() : -1);
    if (m_list != nullptr) {
        m_list->RefreshButtons();
    }
}

void CTacHaizokuWin::ChooseSort()
{
    if (m_sortPullDown == nullptr) {
        return;
    }
    const int n = m_sortPullDown->ChooseItem(kSortCaptions, 4);
    if (n < 0 || n >= 4) {
        return; // cancelled: the order stays
    }
    m_sortType = n;
    // A sort picked by the player does not pin the posted officer; he takes the place his ability
    // gives him.
    SortCandidates(n, 0);
    RefillList();
}

int CTacHaizokuWin::OpenOfficerList()
{
    // The window is hidden while the officer list runs and shown again on the way out, also when
    // there is no facility and the flow is skipped.
    SetVisible(0);
    PickState* state = new PickState;
    ResetPickState(*state);
    int result = -1;
    if (m_facility != nullptr) {
        // The first page shows what the facility's work goes by; other kinds take the general pages.
        static ListColumnPage s_pages[2];
        const ListColumnPage* page = GetPersonSparePage(OfficerListPage(m_facility->GetKind()));
        // The second entry is not written anywhere here, so the flow gets one filled page followed
        // by an empty one.
        s_pages[0] = page != nullptr ? *page : ListColumnPage{};
        const void* columns =
            page != nullptr ? static_cast<const void*>(s_pages) : GetPersonPages(PersonPageSet::kMain);
        PushDialogId(kOfficerListDialogId);
        // The flow works on m_items itself, which is why the caller can go on with
        // TakeListSelection just as after a card click.
        result = RunSelectionFlow(this, *state, kPickModeList, kPickTypeOfficers, m_items, uint32_t(m_itemCount), 0, 1,
                                  0, columns, m_priority + 4096, 2, m_allocator, m_heap, -1, 0, nullptr, 0);
        RemoveDialogId(kOfficerListDialogId);
    }
    delete state;
    SetVisible(1);
    return result;
}

// Gives the item index behind a card event, or -1 if the event belongs to another control or to a
// button that does not exist. The list must be there, since it maps buttons to items.
int CTacHaizokuWin::CardOfEvent(const ViewEvent& event) const
{
    const int index = event.id - kImageListButtonId;
    if (m_list == nullptr || index < 0 || index >= kImageListMaxButtons) {
        return -1;
    }
    // Enter events name the item already; clicks and leaves name the button that shows it.
    if (event.code == kEventMouseEnter) {
        return index < m_itemCount ? index : -1;
    }
    return m_list->GetButton(index) != nullptr ? m_list->ItemOfButton(index) : -1;
}

void CTacHaizokuWin::OnEvent(ViewEvent& event)
{
    const int item = CardOfEvent(event);
    const int person = item >= 0 && item < m_candidateCount ? m_candidateIds[item] : -1;
    if (event.code == kEventMouseEnter && person != -1 && GetPerson(person) != nullptr) {
        // Repeated enter events on the same card do not redraw the panel. Leaving the card resets
        // the id, so coming back draws it again; until then the panel keeps the last preview.
        if (person != m_previewedOfficer) {
            DrawDetailPanel(m_city, m_facility, person);
            m_previewedOfficer = person;
        }
        return;
    }
    if (event.code == kEventMouseLeave && item != -1) {
        m_previewedOfficer = -1;
        return;
    }
    if (event.code != kEventClick) {
        return;
    }
    // Cards are tested first, then the pull-down, and the remaining ids are looked up as window
    // controls.
    if (item != -1) {
        TakeListSelection(); // the list has toggled the card already
    } else if (event.id == int32_t(MakeControlId(kCityWindowDialogId, kSort))) {
        ChooseSort();
    } else {
        switch (GetControlIndex(kCityWindowDialogId, uint32_t(event.id))) {
        case kClose:
            m_chosenOfficer = -1;
            PlaySoundById(kCancelSound);
            m_running = 0;
            m_apply = 0;
            break;
        case kAutoAssign:
            AutoAssign();
            break;
        case kOfficerList:
            if (OpenOfficerList() != -1) {
                TakeListSelection();
            }
            break;
        case kHelp:
            OpenHelpDialog(m_allocator, kHelpTopic, this, 0);
            break;
        default:
            break;
        }
    }
    RefreshControls();
}

void CTacHaizokuWin::RefreshControls()
{
    for (CQorvuButton* control : m_controls) {
        if (control != nullptr) {
            control->Refresh();
        }
    }
    if (m_sortPullDown != nullptr) {
        m_sortPullDown->Refresh();
    }
}

// Cancels like the close button. m_apply is raised in this class only together with dropping
// m_running, so it is still 0 when a running window is cancelled this way.
void CTacHaizokuWin::OnRButtonUp(const InputMessage&)
{
    m_chosenOfficer = -1;
    PlaySoundById(kCancelSound);
    m_running = 0;
}

int CTacHaizokuWin::AttachSprites()
{
    LinkPanel();
    return CView::AttachSprites();
}

void CTacHaizokuWin::SetVisible(int flag)
{
    // A null list or pull-down stays null through the cast, so the test in the loop is enough.
    // Both also lose their input while hidden; the label is only shown or hidden.
    for (CView* view : {static_cast<CView*>(m_sortPullDown), static_cast<CView*>(m_list)}) {
        if (view != nullptr) {
            view->SetVisible(flag);
            view->SetInputEnabled(flag);
        }
    }
    if (m_sortLabel != nullptr) {
        m_sortLabel->SetVisible(flag);
    }
    SetAllVisible(flag, true);
}

// The children go first, while m_allocator is still set, and the allocator is cleared last. The
// items are blanked before m_itemCount drops to 0, because the loop runs on that count.
void CTacHaizokuWin::ReleaseSprite()
{
    FreeChild(this, m_sortLabel, m_allocator);
    if (CBalloonInfo* balloon = GetBalloonTooltip()) {
        balloon->SetVisible(0);
    }
    FreeChild(this, m_list, m_allocator);
    FreeChild(this, m_sortPullDown, m_allocator);
    ReleaseWindow();
    m_facility = nullptr;
    m_candidateCount = 0;
    for (int i = 0; i < m_itemCount; ++i) {
        m_items[i] = PickItem{};
    }
    m_itemCount = 0;
    m_heap = nullptr;
    m_allocator = nullptr;
}

// Draws the force's stocks, the facility and its yield with the posted officer against the yield
// with previewedId. If the city has no district or force, or the facility has no design, the panel
// keeps its old picture.
void CTacHaizokuWin::DrawDetailPanel(CCity* city, CHouse* facility, int previewedId)
{
    const CDistrict* district = city != nullptr ? city->GetDistrict() : nullptr;
    const CForce* force = city != nullptr ? city->GetForce() : nullptr;
    if (district == nullptr || force == nullptr || facility == nullptr || facility->GetDesign() == nullptr) {
        return;
    }
    CTextArea area;
    if (!BeginPanel(area, kOfficerPanelSet, kOfficerPanelPicture)) {
        return;
    }
    const Rect& p = m_panelRect;
    DrawPanelLabel(area, p, Rect{11, 27, 40, 20}, kStyleLabel, "名声", 0);
    DrawPanelNumber(area, p, Rect{92, 27, 80, 20}, kStyleValue, "%8u", force->GetFame(), 0);
    DrawPanelLabel(area, p, Rect{11, 52, 40, 20}, kStyleLabel, "金", 0);
    DrawPanelNumber(area, p, Rect{92, 52, 80, 20}, kStyleValue, "%8u", force->GetGold(), 0);
    DrawPanelLabel(area, p, Rect{11, 77, 40, 20}, kStyleLabel, "兵糧", 0);
    DrawPanelNumber(area, p, Rect{92, 77, 80, 20}, kStyleValue, "%8u", force->GetFood(), 0);
    DrawPanelLabel(area, p, Rect{11, 102, 40, 20}, kStyleLabel, "兵力", 0);
    DrawPanelNumber(area, p, Rect{92, 102, 80, 20}, kStyleValue, "%8u", city->GetTroops(), 0);
    DrawPanelLabel(area, p, Rect{11, 132, 60, 20}, kStyleLabel, facility->GetName(), 0);
    DrawPanelNumber(area, p, Rect{142, 132, 30, 20}, kStyleValue, "Lv%u", facility->GetLevel(), 0);
    const int kind = facility->GetKind();
    DrawPanelLabel(area, p, Rect{42, 172, 100, 20}, kStyleLabel, YieldTitle(kind), 1);
    DrawPanelLabel(area, p, Rect{17, 202, 60, 20}, kStyleLabel, "配属前", 0);
    DrawPanelLabel(area, p, Rect{17, 232, 60, 20}, kStyleLabel, "配属後", 0);

    const OfficerYield before = CalcOfficerYield(facility, facility->GetPostedPerson());
    const OfficerYield after = CalcOfficerYield(facility, GetPerson(previewedId));
    // The second row's colour tells the direction: with 120 before, 150 after takes the better
    // style, 100 the worse one and 120 the plain one. The first row is plain in either case.
    const int style =
        after.value < before.value ? kStyleWorse : (after.value > before.value ? kStyleBetter : kStyleValue);
    const Rect rows[2] = {{87, 202, 80, 20}, {87, 232, 80, 20}};
    const OfficerYield* values[2] = {&before, &after};
    for (int r = 0; r < 2; ++r) {
        const OfficerYield& y = *values[r];
        const int rowStyle = r == 0 ? kStyleValue : style;
        if (kind == kKindFame) {
            // A negative heldFame means there is no fame to show, and the row is a plain 0.
            // Otherwise a value of 5 with 30 held reads "5/月 +30". Both are anchored at the row's
            // right edge, 87 + 80 = 167 from the panel's left.
            ApplyTextStyle(y.heldFame < 0 ? kStyleValue : rowStyle, &area);
            if (y.heldFame < 0) {
                area.DrawFormatAnchored(p.x + rows[r].x + rows[r].w, 1, p.y + rows[r].y, "0");
            } else {
                area.DrawFormatAnchored(p.x + rows[r].x + rows[r].w, 1, p.y + rows[r].y, "%d/月 +%2d",
                                        std::max(y.value, 0), y.heldFame);
            }
        } else {
            DrawPanelNumber(area, p, rows[r], rowStyle, "%8d", std::max(y.value, 0), 0);
        }
    }
    // A pip a level under the name.
    if (LoadImageSet(kPipSet) != 0) {
        // Level 3 draws pictures 1494 to 1496 at 12, 44 and 76 from the panel's left. The cap of 5
        // ends the row at 172 and keeps the picture numbers within five.
        for (int i = 0; i < std::min(facility->GetLevel(), 5); ++i) {
            BlitImageToRect(Rect{p.x + 12 + 32 * i, p.y + 153, 32, 8}, kFirstPip + i, m_panelSurface, BlitOp::Blend,
                            BlitFilter::None);
        }
        ReleaseImageSet(kPipSet);
    }
    const CHouseDesign* design = facility->GetDesign();
    const int framed = LoadImageSet(kSkillFrameSet);
    // The row position comes from j, so a design without its first skill leaves that row empty and
    // the second stays in place.
    for (int j = 0; j < 2; ++j) {
        const CSkill* skill = GetSkillTable()->GetSkill(design->GetSkill(j));
        if (design->GetSkill(j) == -1 || skill == nullptr) {
            continue;
        }
        // Without the image set the names and effects are still drawn, just without frames, and
        // the set is released below only if it was loaded.
        if (framed != 0) {
            DrawImageFrame(kSkillFrameFirst, kSkillFrameFirst + 8, &m_panelSurface,
                           Rect{p.x + 16, p.y + 280 + 50 * j, 48, 28}, 0, m_allocator, BlitOp::Blend);
        }
        DrawPanelLabel(area, p, Rect{20, 284 + 50 * j, 48, 28}, kStyleSkill, skill->GetName(), 0);
        if (const int effect = SkillEffectMessage(kind, j); effect != -1) {
            DrawPanelText(area, p, Rect{67, 272 + 54 * j, 100, 42}, kStyleEffect, MessageText(effect));
        }
    }
    if (framed != 0) {
        ReleaseImageSet(kSkillFrameSet);
    }
}
