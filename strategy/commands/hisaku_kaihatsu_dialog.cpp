/*
 * Runs the player's development of a strategy, from the pick list through the staffing dialog to
 * the issued order. RunHisakuKaihatsuCommand loops over the list and opens the dialog, which Init
 * supplies with candidates and SetOrder with the strategy. The slots are filled automatically and
 * can be changed by a click; a change leads to new averages and months, redrawn slots and a new
 * state of the OK button. EndOk settles which strategy is given up and completes the order, which
 * the command reads after the dialog has closed and hands to IssueHisakuKaihatsu.
 */
#include "strategy/commands/hisaku_kaihatsu_dialog.h"

#include <algorithm>

#include "blit/surface.h"
#include "info/hisaku_columns.h"
#include "info/person_marks.h"
#include "info/pick_state.h"
#include "ovgl/system.h"
#include "platform/err_log_file.h"
#include "platform/ring_string_buffer.h"
#include "strategy/commands/command_messages.h"
#include "strategy/commands/command_picks.h"
#include "strategy/commands/facility_commands.h"
#include "strategy/commands/hisaku_dialog.h"
#include "ui/draw/button_images.h"
#include "ui/message/message_request.h"
#include "ui/widget/dialog_controls.h"
#include "ui/widget/image_button.h"
#include "ui/widget/message_window.h"
#include "ui/widget/param_view.h"
#include "ui/widget/str_button.h"
#include "world/action_unit.h"
#include "world/adjust_param.h"
#include "world/city.h"
#include "world/district.h"
#include "world/force.h"
#include "world/hisaku_ids.h"
#include "world/person.h"
#include "world/reference_tables.h"
#include "world/rules/command_rules.h"
#include "world/rules/hisaku_staffing.h"
#include "world/rules/recruitment.h"
#include "world/sort.h"
#include "world/value_text.h"

namespace {

// Bounds the skill numbers accepted from a strategy to 0..19; others count as no requirement.
constexpr int kSkillCount = 20;
constexpr int kDialogId = 11;
constexpr int kParamQuick = 336; // an average from here shortens the development by a month
constexpr int kParamSlow = 337;  // an average below this lengthens it by one
constexpr int kMessageHintSlow = 10240;
constexpr int kMessageHintQuick = 10241;
constexpr int kMessageAskDiscard = 10247;
constexpr int kMessageGivenUp = 10252;
constexpr int kMessageReplace = 10455;
constexpr int kMessageSlotsEmpty = 5001;
constexpr int kMessageCannotPay = 10208;
constexpr char kNoSkillText[] = "必要特技無し";
constexpr char kEmptySlotText[] = "未配置";
// A developer slot: the face at its left, the mark of his facility over the face's foot, his name
// and intelligence beside it.
constexpr int kSlotTop = 284;
constexpr Size kSlotSize{320, 84};
constexpr Rect kSlotFaceRect{6, 6, 60, 72};
constexpr FieldPoint kSlotMarkAt{14, 56};
constexpr Rect kSlotNameRect{78, 14, 230, 20};
constexpr Rect kSlotLabelRect{78, 48, 60, 20};
constexpr Rect kSlotValueRect{140, 48, 40, 20};

const CHisaku* Hisaku(int index)
{
    return index >= 0 && index < kHisakuCount ? GetHisakuTable()->GetHisaku(index) : nullptr;
}

const char* Number(int value)
{
    return FormatScratchString(GetScratchRing(), "%d", value);
}

CParamView2* MakeParamView(CView* parent, ovgl::IMemoryAllocator* allocator, int32_t id, uint32_t priority,
                           const Rect& rect, const char* label)
{
    // An empty label takes no room, so the value begins at the left edge of the view; a label
    // shifts it to 128.
    const ParamViewStyle style{8, label[0] != '\0' ? 120 : 0, 0, label[0] != '\0' ? 128 : 0, 180, 1, 0};
    CParamView2* view = MakeView<CParamView2>(allocator);
    if (view == nullptr) {
        return nullptr;
    }
    view->Create(rect, allocator, id, priority, style, parent);
    view->SetLabelText(label);
    // Create has already been given the parent, so the field is cleared to let AddChild link the
    // view as a new child.
    view->m_parent = nullptr;
    parent->AddChild(view);
    return view;
}

// Intelligence first (larger), then person id (smaller); the reference person first when given.
void SortDevelopers(int count, int* ids, int reference)
{
    if (count < 2) {
        return;
    }
    // The reference person is sorted by a key of his own ahead of intelligence. With reference 12,
    // the officers 40 (91), 5 (80) and 12 (80) come out as 12, 40, 5.
    if (reference >= 0) {
        static constexpr int kKeys[] = {kPersonKeyIsReferenceId, kPersonKeyIntelligence, kPersonKeyId};
        static constexpr int kOrders[] = {0, 0, 1};
        SortPersonIds(count, ids, kKeys, kOrders, 3, reference, nullptr);
        return;
    }
    // Without a reference the same officers come out as 40, 5, 12: the tie at 80 goes to the
    // smaller id.
    static constexpr int kKeys[] = {kPersonKeyIntelligence, kPersonKeyId};
    static constexpr int kOrders[] = {0, 1};
    SortPersonIds(count, ids, kKeys, kOrders, 2, -1, nullptr);
}

CDistrict* DistrictOf(const CCity* city)
{
    return city != nullptr ? GetDistrict(city->GetDistrictIndex()) : nullptr;
}

} // namespace

CHisakuKaihatsuCmdDialog::~CHisakuKaihatsuCmdDialog()
{
    CHisakuKaihatsuCmdDialog::DestroyButtons();
}

void CHisakuKaihatsuCmdDialog::Init(int city)
{
    m_cityIndex = city;
    m_city = GetCity(city);
    m_candidateCount = 0;
    int codes[kHisakuCount];
    // Code 0 means developable here. Starting from 3 marks every strategy as not developable when
    // there is no city to ask about.
    std::fill(codes, codes + kHisakuCount, 3);
    const int cities[1] = {city};
    if (m_city != nullptr) {
        CountDevelopableHisaku(cities, codes, 1, 0, 0);
    }
    for (int h = 0; h < kHisakuCount; ++h) {
        m_notHere[h] = codes[h] != 0 ? 1 : 0;
    }
    if (m_city == nullptr) {
        return;
    }
    m_candidateCount = CollectCityAvailablePersonsUpTo(city, m_candidates, kCandidateCap, 0, 0);
    int developers[kCandidateCap];
    int developerCount = 0;
    // The first call has no list and just gets the count; the second fills the buffer once the
    // count is known to fit it. A count above the buffer's size adds nobody.
    CollectCityHisakuDevelopers(city, nullptr, &developerCount);
    if (developerCount > 0 && developerCount <= kCandidateCap) {
        CollectCityHisakuDevelopers(city, developers, &developerCount);
        for (int i = 0; i < developerCount && m_candidateCount < kCandidateCap; ++i) {
            m_candidates[m_candidateCount++] = developers[i];
        }
    }
    // AutoAssignDevelopers takes candidates from the front, so this order makes it prefer the most
    // intelligent.
    SortDevelopers(m_candidateCount, m_candidates, -1);
}

void CHisakuKaihatsuCmdDialog::SetOrder(const HisakuKaihatsuOrder& order)
{
    // Init has to come first, as FillContents staffs the slots from the candidates collected
    // there. The dialog need not be open: the refresh skips controls that do not exist yet.
    m_order = order;
    // A number without a table record becomes -1, which the other methods treat as no strategy.
    m_hisaku = Hisaku(order.hisaku) != nullptr ? order.hisaku : -1;
    CountHisakuSkillNeeds(m_skillNeeds, m_hisaku);
    FillContents();
}

// The city, developers and months are filled in by EndOk, so the copy is complete after the dialog
// has been confirmed.
int CHisakuKaihatsuCmdDialog::GetOrder(HisakuKaihatsuOrder* destination) const
{
    if (destination != nullptr) {
        *destination = m_order;
    }
    return 1;
}

void CHisakuKaihatsuCmdDialog::FillContents()
{
    const CHisaku* hisaku = Hisaku(m_hisaku);
    // Without a strategy both counts drop to 0, so the next refresh hides the slots and CanConfirm
    // fails.
    if (hisaku == nullptr) {
        m_slotCount = 0;
        m_skillCount = 0;
        return;
    }
    m_skillCount = 0;
    std::fill(m_skills, m_skills + kHisakuKaihatsuDevelopers, -1);
    for (int s = 0; s < 3; ++s) {
        // The valid skills are packed to the front and then sorted. Skills 12, -1 and 4 give 4, 12
        // and a count of 2: slot 0 asks for skill 4, slot 1 for skill 12, and a further slot for
        // none.
        if (hisaku->GetSkill(s) >= 0 && hisaku->GetSkill(s) < kSkillCount) {
            m_skills[m_skillCount++] = hisaku->GetSkill(s);
        }
    }
    std::sort(m_skills, m_skills + m_skillCount);
    // The number of developers comes from the strategy, but it cannot exceed the slot buttons
    // there are to show them.
    m_slotCount = std::clamp(hisaku->GetExtraRequirement(), 0, int(kSlotButtons));
    AutoAssignDevelopers();
}

void CHisakuKaihatsuCmdDialog::AutoAssignDevelopers()
{
    if (Hisaku(m_hisaku) == nullptr) {
        return;
    }
    SkillCoverState state;
    state.flags = 1;
    // If the candidates cannot cover the skills, or are fewer than the slots, the slots stay as
    // they were.
    if (CheckHisakuStaffing(m_hisaku, &state, m_candidates, m_candidateCount) == 0 || m_candidateCount < m_slotCount) {
        return;
    }
    std::fill(m_slots, m_slots + kHisakuKaihatsuDevelopers, -1);
    for (int a = 0; a < state.assignmentCount; ++a) {
        const int person = state.assignments[a][0];
        const int skill = state.assignments[a][1];
        // A person goes to the first empty slot asking for his skill, so two assignments of the
        // same skill land in two different slots.
        for (int s = 0; s < m_skillCount && s < m_slotCount; ++s) {
            if (m_slots[s] == -1 && m_skills[s] == skill) {
                m_slots[s] = person;
                break;
            }
        }
    }
    int next = 0;
    for (int s = 0; s < m_slotCount; ++s) {
        if (m_slots[s] != -1) {
            continue;
        }
        // The slots still empty take the next candidates not placed yet. With candidates 40, 5, 12
        // and 5 already in slot 0, slot 1 takes 40, then 5 is skipped and slot 2 takes 12. The
        // position never moves back, since everyone before it is placed.
        while (next < m_candidateCount &&
               std::find(m_slots, m_slots + m_slotCount, m_candidates[next]) != m_slots + m_slotCount) {
            ++next;
        }
        if (next < m_candidateCount) {
            m_slots[s] = m_candidates[next++];
        }
    }
    RefreshSlots();
}

void CHisakuKaihatsuCmdDialog::Recalculate()
{
    int filled[kHisakuKaihatsuDevelopers];
    m_filledCount = 0;
    // Empty slots are left out, so the average is that of the officers present and not one pulled
    // down by gaps.
    for (int s = 0; s < m_slotCount; ++s) {
        if (GetPerson(m_slots[s]) != nullptr) {
            filled[m_filledCount++] = m_slots[s];
        }
    }
    m_average = GetAverageIntelligence(filled, m_filledCount);
    m_months = GetHisakuDevelopMonths(m_hisaku, m_average);
}

int CHisakuKaihatsuCmdDialog::CollectSlotCandidates(int slot, int* out) const
{
    if (slot < 0 || slot >= m_slotCount) {
        return 0;
    }
    int n = 0;
    for (int i = 0; i < m_candidateCount; ++i) {
        const CPerson* person = GetPerson(m_candidates[i]);
        // The slots up to m_skillCount ask for their own skill; those after it accept any
        // candidate.
        if (person != nullptr && (slot >= m_skillCount || person->HasSkill(m_skills[slot]))) {
            out[n++] = m_candidates[i];
        }
    }
    // The officer now in the slot heads the list. For an empty slot the reference is kPersonCount,
    // an id that belongs to nobody, so the order is by intelligence and id alone.
    SortDevelopers(n, out, m_slots[slot] >= 0 ? m_slots[slot] : kPersonCount);
    return n;
}

void CHisakuKaihatsuCmdDialog::AssignToSlot(int slot, int person)
{
    if (slot < 0 || slot >= m_slotCount || GetPerson(person) == nullptr || m_slots[slot] == person) {
        return;
    }
    // An officer can hold one slot, so he leaves his old one first. With slots 7, 9 and empty,
    // putting 9 into slot 0 gives 9 and two empty slots, and OK is disabled until they are filled.
    for (int s = 0; s < kHisakuKaihatsuDevelopers; ++s) {
        if (m_slots[s] == person) {
            m_slots[s] = -1;
        }
    }
    m_slots[slot] = person;
    Recalculate();
    RefreshSlots();
    UpdateOkButton();
}

bool CHisakuKaihatsuCmdDialog::CanConfirm() const
{
    const CHisaku* hisaku = Hisaku(m_hisaku);
    const CDistrict* district = DistrictOf(m_city);
    int filled = 0;
    for (int s = 0; s < m_slotCount; ++s) {
        filled += GetPerson(m_slots[s]) != nullptr ? 1 : 0;
    }
    // The slot count is tested against 0 because zero filled of zero slots would otherwise pass.
    // Gold equal to the cost is enough.
    return m_slotCount > 0 && hisaku != nullptr && district != nullptr && district->GetGold() >= hisaku->GetCost() &&
           filled == m_slotCount;
}

void CHisakuKaihatsuCmdDialog::RefreshSlots()
{
    // The texts and colours below read m_average and m_months, so these are brought up to date
    // first.
    Recalculate();
    auto set = [this](int n, const char* text) {
        // SetOrder gets here before Open has made the controls, hence the null tests in this
        // method.
        if (m_views[n] != nullptr) {
            m_views[n]->SetValueText(text);
        }
    };
    const CHisaku* hisaku = Hisaku(m_hisaku);
    const CDistrict* district = DistrictOf(m_city);
    set(kViewHisaku, hisaku != nullptr ? hisaku->GetName() : "");
    set(kViewCost, hisaku != nullptr ? Number(hisaku->GetCost()) : "");
    set(kViewGoldLeft, hisaku != nullptr && district != nullptr ? Number(district->GetGold() - hisaku->GetCost()) : "");
    // Fewer months than the base read as a gain; an average that shortens or lengthens them too.
    m_monthsColour = hisaku != nullptr ? GetTrendColourState(hisaku->GetDevelopMonths(), m_months) : 0;
    // The lower bound is exclusive and the upper inclusive. If the two parameters were 60 and 80,
    // an average of 59 would give 1, 60 to 79 would give 0, and 80 would give 2.
    m_averageColour = m_average < GetAdjustParamValue(kParamSlow)     ? 1
                      : m_average >= GetAdjustParamValue(kParamQuick) ? 2
                                                                      : 0;
    SetParamViewTrend(m_views[kViewMonths], m_monthsColour);
    SetParamViewTrend(m_views[kViewAverage], m_averageColour);
    set(kViewMonths, hisaku != nullptr ? Number(m_months) : "");
    set(kViewAverage, Number(m_average));
    if (m_views[kViewDevelopers] != nullptr) {
        for (int s = 0; s < kSlotButtons; ++s) {
            const CPerson* person = s < m_slotCount ? GetPerson(m_slots[s]) : nullptr;
            const char* name = person != nullptr ? person->GetFullName() : "";
            // The first name is the view's own value; the second and third go to the extra columns
            // 0 and 1.
            if (s == 0) {
                m_views[kViewDevelopers]->SetValueText(name);
            } else {
                m_views[kViewDevelopers]->SetColumnText(s - 1, name);
            }
        }
    }
    for (int s = 0; s < kSlotButtons; ++s) {
        CQorvuNarButton* button = m_slotButtons[s];
        if (button == nullptr) {
            continue;
        }
        const bool shown = s < m_slotCount;
        // A slot the strategy does not use is neither drawn nor left clickable, just hidden.
        if (shown) {
            DrawDeveloperSlot(s, GetPerson(m_slots[s]));
        }
        button->SetVisible(shown ? 1 : 0);
        button->SetEnabled(shown ? 1 : 0);
    }
    for (int s = 0; s < kSlotButtons; ++s) {
        if (CParamView2* marker = m_markers[s]) {
            marker->SetVisible(s < m_slotCount ? 1 : 0);
            // The marker names the skill its slot asks for, in the sorted order of m_skills that
            // the assignment also follows.
            marker->SetValueText(s < m_skillCount ? GetSkillNameText(m_skills[s]) : kNoSkillText);
        }
    }
    // There are two hints for three ranges: an average between the two parameters shows the quick
    // one, with the value to reach.
    const bool slow = m_average < GetAdjustParamValue(kParamSlow);
    m_hintMessage = slow ? kMessageHintSlow : kMessageHintQuick;
    if (m_hint != nullptr) {
        m_hint->SetValueText(MessageNarration(m_hintMessage, GetAdjustParamValue(slow ? kParamSlow : kParamQuick)));
    }
}

void CHisakuKaihatsuCmdDialog::DrawDeveloperSlot(int slot, const CPerson* officer)
{
    CQorvuNarButton* button = m_slotButtons[slot];
    CQorvuSurface** pictures = m_slotPictures[slot];
    const int id = officer != nullptr ? officer->GetId() : -1;
    // Drawing is skipped while the slot shows the same officer, so a refresh after one change
    // redraws just the slots affected. An empty slot counts as -1.
    if (button == nullptr || pictures[0] == nullptr || m_slotShown[slot] == id) {
        return;
    }
    m_slotShown[slot] = id;
    // A negative kind means no facility work, and the picture is then built without a mark.
    const int kind = officer != nullptr ? GetFacilityWorkKind(id) : -1;
    BuildPictureButtonImages(kind >= 0 ? kFacilityWorkMarks + kind : -1, pictures,
                             officer != nullptr ? officer->GetFaceId() : -1, 1, nullptr, m_setup.allocator, kSlotStates,
                             0, 0, Rect{0, 0, kSlotSize.w, kSlotSize.h}, kSlotFaceRect, Rect{}, kSlotMarkAt);
    // The intelligence in the colour of what it does to the months.
    const int intelligence = officer != nullptr ? officer->GetIntelligence() : 0;
    // The same two thresholds as for the average, applied to the single officer, so the player
    // sees who pulls the months up or down.
    const int colour = intelligence < GetAdjustParamValue(kParamSlow)     ? 1
                       : intelligence >= GetAdjustParamValue(kParamQuick) ? 2
                                                                          : 0;
    // The text is drawn into the picture of every button state, as otherwise it would vanish when
    // the state changes.
    for (int i = 0; i < kSlotStates; ++i) {
        CQorvuSurface* state = pictures[i];
        if (officer == nullptr) {
            DrawStyledText(state, kEmptySlotText, kSlotNameRect, 0, 0);
            continue;
        }
        DrawStyledText(state, officer->GetFullName(), kSlotNameRect, 0, 0);
        DrawStyledText(state, "知力", kSlotLabelRect, 0, 0);
        DrawStyledText(state, Number(intelligence), kSlotValueRect, colour, 1);
    }
    // The button shows these surfaces, but the dialog keeps them in m_slotPictures and frees them
    // in FreeSlotPictures.
    for (int i = 0; i < kSlotStates; ++i) {
        SetButtonStateSurface(button, i, pictures[i], nullptr);
    }
    button->ApplyStateLook(0);
}

void CHisakuKaihatsuCmdDialog::FreeSlotPictures()
{
    for (int s = 0; s < kSlotButtons; ++s) {
        for (CQorvuSurface*& picture : m_slotPictures[s]) {
            DeleteSurface(picture);
            picture = nullptr;
        }
        // -2 stands for neither an officer nor an empty slot (-1), so pictures made later are
        // drawn even if the slot's content is unchanged.
        m_slotShown[s] = -2;
    }
}

void CHisakuKaihatsuCmdDialog::UpdateOkButton()
{
    CQorvuNarButton* ok = m_buttons[kButtonFirst];
    if (ok == nullptr) {
        return;
    }
    const bool confirm = CanConfirm();
    ok->SetEnabled(confirm ? 1 : 0);
    if (confirm) {
        return;
    }
    const CHisaku* hisaku = Hisaku(m_hisaku);
    const CDistrict* district = DistrictOf(m_city);
    // CanConfirm does not say which test failed, so the gold is compared again: with enough of it
    // the narration is about the slots, otherwise about the cost.
    const bool paid = hisaku != nullptr && district != nullptr && district->GetGold() >= hisaku->GetCost();
    ok->SetDisabledNarration(MessageNarration(paid ? kMessageSlotsEmpty : kMessageCannotPay));
}

void CHisakuKaihatsuCmdDialog::UpdateControls()
{
    Recalculate();
    RefreshSlots();
    UpdateOkButton();
}

void CHisakuKaihatsuCmdDialog::Open()
{
    BuildFrame();
    // The separator under the title, the frame round the figures and the bar under the skills.
    DrawDialogFrame(*this, 50, 636, 638, Rect{24, 56, 976, 10});
    DrawDialogFrame(*this, 65, 699, 707, Rect{16, 70, 992, 168});
    DrawDialogFrame(*this, 72, 747, 749, Rect{24, 242, 976, 40});
    // The controls exist before the base class opens the dialog. FillContents then runs a second
    // time after SetOrder, now with views and slot buttons to show the result.
    CreateButtons();
    CStrategyBaseCmdDialog2::Open();
    FillContents();
    UpdateControls();
}

void CHisakuKaihatsuCmdDialog::CreateButtons()
{
    CStrategyBaseCmdDialog2::CreateButtons();
    // The first view tells whether the controls were built already; a second call must not make
    // them again over the live pointers.
    if (m_contentView == nullptr || m_views[0] != nullptr) {
        return;
    }
    ovgl::IMemoryAllocator* allocator = m_setup.allocator;
    const uint32_t priority = m_setup.priority + 4;
    // Rectangles and labels are matched by position, and the view constants index the same order.
    // An entry moved in one array has to move in the other too.
    static constexpr Rect kRects[kViewCount] = {
        {24, 76, 488, 36},  {24, 112, 488, 36}, {24, 148, 488, 36},
        {24, 196, 976, 36}, {512, 76, 488, 36}, {512, 112, 488, 36},
    };
    static const char* const kLabels[kViewCount] = {"開発秘策", "開発費用", "金残り",
                                                    "開発武将", "開発期間", "平均知力"};
    for (int n = 0; n < kViewCount; ++n) {
        m_views[n] =
            MakeParamView(m_contentView, allocator, m_setup.idBase + 0x400 + n, priority, kRects[n], kLabels[n]);
    }
    // The second and third developers are named in two columns of their own beside the first:
    // without them only the first was ever shown.
    if (CParamView2* developers = m_views[kViewDevelopers]) {
        static constexpr ParamColumnSpec kColumns[kSlotButtons - 1] = {{448, 260, 0, 0}, {712, 260, 0, 0}};
        developers->CreateColumns(kColumns, kSlotButtons - 1);
    }
    {
        // The slots' plates come from the text buttons' image sets: made without them, the slots
        // had no plate and their names were dark on the dark panel.
        const CHeldButtonImageSets held;
        // Markers and buttons share the x positions 24, 352 and 680. With a width of 320 the last
        // ends at 1000, flush with the wide views above and the hint below.
        for (int s = 0; s < kSlotButtons; ++s) {
            m_markers[s] = MakeParamView(m_contentView, allocator, m_setup.idBase + 0x410 + s, priority,
                                         Rect{24 + s * 328, 244, 320, 36}, "");
            CQorvuNarButton* button = MakeView<CQorvuNarButton>(allocator);
            if (button == nullptr) {
                continue;
            }
            PlaceView(button, allocator, kFirstSlotId + s, priority, m_contentView,
                      Rect{24 + s * 328, kSlotTop, kSlotSize.w, kSlotSize.h});
            button->m_parent = nullptr;
            m_contentView->AddChild(button);
            m_slotButtons[s] = button;
            for (CQorvuSurface*& picture : m_slotPictures[s]) {
                picture = NewSurface(allocator);
                if (picture != nullptr && !picture->Create(kSlotSize.w, kSlotSize.h, allocator)) {
                    DeleteSurface(picture);
                    picture = nullptr;
                }
            }
        }
    }
    // The hint is a sentence: its value spans the view (a value cell of the figures' width kept
    // only its end).
    constexpr Rect kHintRect{24, 372, 976, 36};
    m_hint = MakeView<CParamView2>(allocator);
    if (m_hint != nullptr) {
        m_hint->Create(kHintRect, allocator, m_setup.idBase + 0x420, priority, ViewStyleForWidth(kHintRect.w, false),
                       m_contentView);
        m_hint->m_parent = nullptr;
        m_contentView->AddChild(m_hint);
    }
}

void CHisakuKaihatsuCmdDialog::DestroyButtons()
{
    // The buttons go before the pictures, because they still refer to those surfaces. The base
    // class comes last, after the content view has lost the children made here.
    for (CQorvuNarButton*& button : m_slotButtons) {
        FreeChild(m_contentView, button, m_setup.allocator);
    }
    FreeSlotPictures();
    for (CParamView2*& view : m_views) {
        FreeChild(m_contentView, view, m_setup.allocator);
    }
    for (CParamView2*& marker : m_markers) {
        FreeChild(m_contentView, marker, m_setup.allocator);
    }
    FreeChild(m_contentView, m_hint, m_setup.allocator);
    CStrategyBaseCmdDialog2::DestroyButtons();
}

int CHisakuKaihatsuCmdDialog::AttachSprites()
{
    ReinsertChild(m_contentView);
    return CStrategyBaseCmdDialog2::AttachSprites();
}

int CHisakuKaihatsuCmdDialog::DetachSprites()
{
    DestroyButtons();
    return CStrategyBaseCmdDialog2::DetachSprites();
}

void CHisakuKaihatsuCmdDialog::SetVisible(int flag)
{
    CStrategyBaseCmdDialog2::SetVisible(flag);
}

void CHisakuKaihatsuCmdDialog::OnEvent(ViewEvent& event)
{
    if (event.code == kEventClick && event.id >= kFirstSlotId && event.id < kFirstSlotId + kSlotButtons) {
        const int slot = event.id - kFirstSlotId;
        int ids[kCandidateCap];
        const int count = std::min(CollectSlotCandidates(slot, ids), int(kCandidateCap));
        if (count > 0) {
            // These lists are static and shared by all calls, so they are filled anew for each
            // click and hold nothing between picks.
            static CObject* objects[kCandidateCap];
            static int32_t enabled[kCandidateCap];
            static int32_t selected[kCandidateCap];
            for (int i = 0; i < count; ++i) {
                objects[i] = GetPerson(ids[i]);
                enabled[i] = 1;
                selected[i] = 0;
            }
            // 選択済: the officers already in the strategy's slots.
            ClearPersonMarks();
            for (int s = 0; s < m_slotCount; ++s) {
                SetPersonMark(m_slots[s]);
            }
            SetOfficerPickPage(kOfficerPageHisaku);
            const int32_t chosen = RunCommandPick(this, 0, kCommandPickOfficers, objects, enabled, selected, count, 1);
            ClearPersonMarks();
            // The pick returns a position in the list, not a person id, and a value outside the
            // list changes nothing.
            if (chosen >= 0 && chosen < count) {
                AssignToSlot(slot, ids[chosen]);
            }
        }
        // A click on a slot ends here even when nobody qualifies for it; it is not passed on to
        // the base class.
        return;
    }
    CStrategyBaseCmdDialog2::OnEvent(event);
}

int CHisakuKaihatsuCmdDialog::AskHisakuToDiscard()
{
    const CDistrict* district = DistrictOf(m_city);
    CForce* force = district != nullptr ? district->GetForce() : nullptr;
    // A result of 1 lets EndOk go on. With two strategies or fewer the new one has a free place
    // and nothing is asked.
    if (Hisaku(m_hisaku) == nullptr || force == nullptr || force->CountHisaku() <= 2) {
        return 1;
    }
    if (CCommandMessage(kMessageAskDiscard).Hisaku(0, m_hisaku).Ask() == 0) {
        // Declining the question returns 0, which leaves the development dialog open with its
        // slots as they are.
        return 0;
    }
    CHisakuCmdDialog discard;
    DialogSetup setup;
    InitDialogSetup(&setup);
    setup.allocator = m_setup.allocator != nullptr ? m_setup.allocator : ovgl::GetRootAllocator();
    setup.width = 1024;
    setup.height = 390;
    setup.dialogId = kDialogId;
    setup.priority = 0x58000; // above the development dialog
    discard.Setup(setup);
    discard.m_dialogOptions = CQorvuDialog::kFirstButton | CQorvuDialog::kSecondButton;
    discard.SetDistrict(const_cast<CDistrict*>(district));
    discard.SetForce(force);
    discard.SetMode(3);
    discard.SetPreset(-1);
    discard.SetDiscardPrompt(m_hisaku, true); // the question before has said it already
    int answer = 0;
    if (discard.DoModalOver(this) == 1) {
        HisakuUseSelection selection;
        discard.GetSelection(&selection);
        m_order.giveUp = selection.hisaku;
        // Closing the choice without a strategy counts as backing out, just like a modal result
        // other than 1.
        answer = selection.hisaku >= 0 ? 1 : 0;
    }
    discard.DestroyButtons();
    return answer;
}

void CHisakuKaihatsuCmdDialog::StoreDevelopers()
{
    int ids[kHisakuKaihatsuDevelopers];
    int n = 0;
    for (int s = 0; s < m_slotCount; ++s) {
        if (GetPerson(m_slots[s]) != nullptr) {
            ids[n++] = m_slots[s];
        }
    }
    // The order of the slots is given up for intelligence: 12 (70), 40 (91), 5 (85) are stored as
    // 40, 5, 12. The first one matters most, as IssueHisakuKaihatsu takes the force from him and
    // lets him speak.
    SortDevelopers(n, ids, -1);
    std::fill(m_order.developers, m_order.developers + kHisakuKaihatsuDevelopers, -1);
    std::copy(ids, ids + n, m_order.developers);
    m_order.count = n;
}

void CHisakuKaihatsuCmdDialog::EndOk()
{
    if (!CanConfirm()) {
        return;
    }
    // -1 stands for nothing given up, and it has to be in place when AskHisakuToDiscard returns 1
    // without asking.
    m_order.giveUp = -1;
    if (AskHisakuToDiscard() == 0) {
        return;
    }
    if (m_order.giveUp != -1) {
        CCommandMessage(kMessageGivenUp).Hisaku(0, m_order.giveUp).Show();
    }
    // The order is completed before the base class ends the dialog, since the caller copies it as
    // soon as the modal run returns.
    Recalculate();
    m_order.city = m_cityIndex;
    m_order.hisaku = m_hisaku;
    StoreDevelopers();
    m_order.months = m_months;
    CStrategyBaseCmdDialog2::EndOk();
}

// ---- The command --------------------------------------------------------------------------------

namespace {

// Yes to replace the running development, or when none runs.
bool ConfirmReplaceDevelopment(const CCity* city)
{
    const CForce* force = city != nullptr ? GetForce(city->GetForceIndex()) : nullptr;
    // The force's link names its running record. Without a force or a record there is nothing to
    // replace, and the answer is yes without a question.
    const CActionUnit* running = force != nullptr ? GetActionUnit(force->GetDevelopmentLink()) : nullptr;
    if (running == nullptr) {
        return true;
    }
    CPerson* developer = running->GetFirstMember();
    return CCommandMessage(kMessageReplace).Person(0, developer).Hisaku(0, running->GetTarget()).Ask() != 0;
}

} // namespace

int CollectHisakuPickOrder(int city, int* out, int* enabled)
{
    const CCity* c = GetCity(city);
    int codes[kHisakuCount];
    // With no city the codes stay at 3, so the list still holds the valid strategies but none is
    // enabled.
    std::fill(codes, codes + kHisakuCount, 3);
    const int cities[1] = {city};
    if (c != nullptr) {
        CountDevelopableHisaku(cities, codes, 1, 0, 0);
    }
    int n = 0;
    for (int h = 0; h < kHisakuCount; ++h) {
        if (Hisaku(h) != nullptr && Hisaku(h)->IsValid()) {
            out[n++] = h;
        }
    }
    // By the list's sort key, then those developable here before the others, each pass stable.
    std::stable_sort(out, out + n, [](int a, int b) { return Hisaku(a)->GetListOrder() < Hisaku(b)->GetListOrder(); });
    // If the sort key gives 4, 7, 2 and only 7 can be developed here, the result is 7, 4, 2: the
    // stable sort keeps 4 ahead of 2.
    std::stable_sort(out, out + n, [&codes](int a, int b) { return (codes[a] == 0) > (codes[b] == 0); });
    for (int i = 0; i < n; ++i) {
        // The flags follow the positions in out, not the strategy numbers, so the two arrays must
        // be used together.
        enabled[i] = codes[out[i]] == 0 ? 1 : 0;
    }
    return n;
}

int RunHisakuKaihatsuCommand(CView* owner, ovgl::IMemoryAllocator* allocator, int city)
{
    CCity* c = GetCity(city);
    if (c == nullptr || GetForce(c->GetForceIndex()) == nullptr) {
        LogLine(FormatScratchString(GetScratchRing(), "secret-strategy development: city %d has no force\n", city));
        return 0;
    }
    int order[kHisakuCount];
    int enabled[kHisakuCount];
    const int count = CollectHisakuPickOrder(city, order, enabled);
    if (count == 0) {
        return 0;
    }
    BuildHisakuRows(c->GetDistrictIndex(), city, 0);
    // Paired with RemoveDialogId after the loop. The loop is therefore left by break, never by a
    // return that would leave the id pushed.
    PushDialogId(kDialogId);
    int issued = 0;
    int previous = -1;
    for (;;) {
        CObject* objects[kHisakuCount] = {};
        int32_t selected[kHisakuCount] = {};
        for (int i = 0; i < count; ++i) {
            objects[i] = GetHisakuTable()->GetHisaku(order[i]);
            // On a further round the strategy picked last is selected again, so the player returns
            // to his place in the list.
            selected[i] = order[i] == previous ? 1 : 0;
        }
        const int32_t chosen = RunCommandPick(owner, 0, kPickTypeHisaku, objects, enabled, selected, count, 1);
        // Backing out of the list ends the command with 0, and so does a strategy that is not
        // enabled.
        if (chosen < 0 || chosen >= count || enabled[chosen] == 0) {
            break;
        }
        previous = order[chosen];
        if (!ConfirmReplaceDevelopment(c)) {
            // A refusal to replace the running development leads back to the list, as does leaving
            // the dialog without confirming.
            continue;
        }
        HisakuKaihatsuOrder result;
        bool confirmed = false;
        {
            // The dialog lives in a block of its own, so it is destroyed before the order is
            // issued and its announcements appear.
            CHisakuKaihatsuCmdDialog dialog;
            DialogSetup setup;
            InitDialogSetup(&setup);
            setup.allocator = allocator != nullptr ? allocator : ovgl::GetRootAllocator();
            setup.width = 1024;
            setup.height = 414;
            setup.dialogId = kDialogId;
            dialog.Setup(setup);
            dialog.m_dialogOptions = CQorvuDialog::kFirstButton | CQorvuDialog::kSecondButton;
            // Init collects the candidates that SetOrder needs for staffing the slots, so the two
            // calls cannot be swapped.
            dialog.Init(city);
            HisakuKaihatsuOrder fresh;
            fresh.hisaku = previous;
            dialog.SetOrder(fresh);
            confirmed = dialog.DoModalOver(owner) == 1 && dialog.GetOrder(&result) == 1;
            dialog.DestroyButtons();
        }
        if (confirmed) {
            // A confirmed order ends the loop whether or not it could be issued; the result of
            // issuing it is what the command returns.
            issued = IssueHisakuKaihatsu(result);
            break;
        }
    }
    RemoveDialogId(kDialogId);
    return issued;
}
