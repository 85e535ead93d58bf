/*
 * Runs the salary raise dialog: it gathers officers, lets the player mark some and switch
 * automatic raises on or off, and turns the outcome into an order. m_candidates and m_items run in
 * parallel, and m_forceCorps, m_corpsCosts and m_corpsViews share one slot index. Input handlers
 * change the marks or the switch, Recalculate derives the count and costs, and UpdateControls
 * shows them. Setup and one of the two Init methods come before the modal loop; EndOk then fills
 * m_order and stores the switch. RunKazou applies the order, while RunKazouReview hands the chosen
 * ids to its caller.
 */
#include "strategy/commands/kazou_dialog.h"

#include <algorithm>
#include <memory>

#include "game/advisor.h"
#include "info/pick_state.h"
#include "ovgl/system.h"
#include "platform/err_log_file.h"
#include "platform/ring_string_buffer.h"
#include "sound/person_voice.h"
#include "sound/sound_front.h"
#include "strategy/commands/command_messages.h"
#include "strategy/commands/command_picks.h"
#include "ui/widget/dialog_controls.h"
#include "ui/widget/param_view.h"
#include "ui/widget/str_button.h"
#include "world/adjust_param.h"
#include "world/city.h"
#include "world/district.h"
#include "world/force.h"
#include "world/game_data.h"
#include "world/person.h"
#include "world/rules/items_growth.h"
#include "world/sort.h"

namespace {

constexpr int kParamSalaryStep = 291;
constexpr int kSalaryCap = 5000;
constexpr int kMessageNoneChosen = 5005;
constexpr int kMessageNotice = 5037;
constexpr int kMessageRaised = 10482;
constexpr int kMessageAutoOn = 10483;
constexpr int kMessageAutoOff = 10484;
constexpr int kMessageCannotPay = 10485;
constexpr int kSoundRaise = 14;
constexpr int kSoundSwitch = 13;
constexpr int kVoiceRaise = 7;

const char* const kViewLabels[CKazouCmdDialog::kViewCount] = {"対象武将", "加増俸禄", "軍団", "金収支"};

// Scratch arrays in the parallel form that RunCommandPick takes; entry i stands for candidate i.
// They are shared between dialogs, so RunPick fills them anew before use.
CObject* s_pickObjects[kKazouCapacity];
int32_t s_pickEnabled[kKazouCapacity];
int32_t s_pickSelected[kKazouCapacity];

} // namespace

bool IsAutoKazouOn()
{
    return GetGameData()->Game().Bits(66, 27, 1) != 0;
}

void SetAutoKazou(bool on)
{
    // Must name the same bit as IsAutoKazouOn, since the dialog compares its own switch with that
    // stored bit.
    GetGameData()->Game().SetBits(66, 27, 1, on ? 1u : 0u);
}

CKazouCmdDialog::~CKazouCmdDialog()
{
    CKazouCmdDialog::DestroyButtons();
}

// Packs the force's corps to the front and leaves -1 in the unused slots. Entries with indexes 3,
// null and 8 give 3, 8, -1 and so on, so a slot number is not a position in the force's own list.
void CKazouCmdDialog::StoreForceCorps()
{
    std::fill(std::begin(m_forceCorps), std::end(m_forceCorps), -1);
    const CForce* force = GetPlayerForce();
    if (force == nullptr) {
        return;
    }
    int count = 0;
    CDistrict* const* corps = force->GetDistricts(&count);
    for (int d = 0, n = 0; d < count && n < kCorpsSlots; ++d) {
        if (corps[d] != nullptr) {
            m_forceCorps[n++] = corps[d]->GetIndex();
        }
    }
}

// Builds m_items after the sort, so that item i describes candidate i. This also clears the marks.
// The id as last key settles ties.
void CKazouCmdDialog::SortCandidates()
{
    // The discontented first, then the least loyal.
    static constexpr int kKeys[] = {kPersonKeyIsUnderpaid, kPersonKeyLoyalty, kPersonKeyId};
    static constexpr int kOrders[] = {0, 1, 1};
    SortPersonIds(m_candidateCount, m_candidates, kKeys, kOrders, 3, -1, nullptr);
    for (int i = 0; i < m_candidateCount; ++i) {
        CPerson* person = GetPerson(m_candidates[i]);
        InitPickItem(m_items[i]);
        m_items[i].object = person;
        // Init admits officers below the cap only, but InitForReview takes ids without that test,
        // so an officer at the cap can be listed here and must not be selectable.
        m_items[i].enabled = person != nullptr && person->GetSalaryField() < kSalaryCap ? 1 : 0;
        m_items[i].selected = 0;
    }
}

void CKazouCmdDialog::Init(int corps)
{
    m_corps = corps;
    m_review = 0;
    StoreForceCorps();
    m_candidateCount = 0;
    for (int c : m_forceCorps) {
        const CDistrict* district = GetDistrict(c);
        if (district == nullptr) {
            continue;
        }
        for (int k = 0; k < district->GetCityCount(); ++k) {
            const CCity* city = district->GetCities()[k];
            // The capacity test stands in the innermost loop: once the list is full, the outer
            // loops run on without adding anyone.
            for (int i = 0; i < city->GetPersonCount(kCityListServing) && m_candidateCount < kKazouCapacity; ++i) {
                const CPerson* person = city->GetPersonList(kCityListServing)[i];
                if (person != nullptr && CanRaiseSalary(person->GetId())) {
                    m_candidates[m_candidateCount++] = person->GetId();
                }
            }
        }
    }
    // The order matters: the sort creates the items, and Recalculate reads their marks together
    // with the slots stored above.
    SortCandidates();
    m_autoDown = IsAutoKazouOn();
    Recalculate();
}

// Takes its candidates from the caller's list in place of the force's cities, dropping ids that
// have no person. A null list gives an empty dialog. m_review lets EndOk fill the order whichever
// corps was passed.
void CKazouCmdDialog::InitForReview(int corps, int count, const int* officers)
{
    m_corps = corps;
    StoreForceCorps();
    m_candidateCount = 0;
    for (int i = 0; officers != nullptr && i < count && m_candidateCount < kKazouCapacity; ++i) {
        if (GetPerson(officers[i]) != nullptr) {
            m_candidates[m_candidateCount++] = officers[i];
        }
    }
    SortCandidates();
    m_review = 1;
    m_autoDown = IsAutoKazouOn();
    Recalculate();
}

int CKazouCmdDialog::GetOrder(KazouOrder* destination) const
{
    if (destination != nullptr) {
        *destination = m_order;
    }
    // The result is 1 even without a destination. The order has its content once EndOk has
    // accepted the dialog.
    return 1;
}

void CKazouCmdDialog::TogglePerson(int n)
{
    // n is a position in the candidate list, not an officer id. Positions past the last candidate
    // and officers at the cap are ignored.
    if (n < 0 || n >= m_candidateCount || m_items[n].enabled == 0) {
        return;
    }
    m_items[n].selected = m_items[n].selected != 0 ? 0 : 1;
    Recalculate();
}

void CKazouCmdDialog::SetAutoRaise(bool on)
{
    // Changes the dialog's copy of the switch; the stored setting waits for EndOk. Turning it off
    // leaves the marks made earlier in place.
    m_autoDown = on;
    if (on) {
        // Turning the switch on takes in every discontented officer.
        for (int i = 0; i < m_candidateCount; ++i) {
            const CPerson* person = GetPerson(m_candidates[i]);
            if (person != nullptr && m_items[i].enabled != 0 && person->GetTreatmentLevel(nullptr) == 2) {
                m_items[i].selected = 1;
            }
        }
    }
    Recalculate();
}

// Rebuilds the count and costs from the marks each time instead of adjusting them, so it can be
// called after a change of several marks at once. An officer's step is charged to the slot of the
// corps he belongs to.
void CKazouCmdDialog::Recalculate()
{
    m_chosenCount = 0;
    std::fill(std::begin(m_corpsCosts), std::end(m_corpsCosts), 0);
    const int step = GetAdjustParamValue(kParamSalaryStep);
    for (int i = 0; i < m_candidateCount; ++i) {
        if (m_items[i].selected == 0) {
            continue;
        }
        ++m_chosenCount;
        const CPerson* person = GetPerson(m_candidates[i]);
        for (int s = 0; s < kCorpsSlots && person != nullptr; ++s) {
            // The test for -1 keeps an officer whose district index is -1 from being charged to
            // the unused slots.
            if (m_forceCorps[s] != -1 && person->GetDistrictIndex() == m_forceCorps[s]) {
                m_corpsCosts[s] += step;
            }
        }
    }
}

// Income less expense before the new raises; Recalculate keeps their cost apart in m_corpsCosts. A
// slot without a district counts as 0.
int CKazouCmdDialog::CorpsBalance(int slot) const
{
    const CDistrict* district = slot >= 0 && slot < kCorpsSlots ? GetDistrict(m_forceCorps[slot]) : nullptr;
    return district != nullptr ? district->GetIncome(0) - district->GetExpense(0) : 0;
}

bool CKazouCmdDialog::CorpsCanPay() const
{
    for (int s = 0; s < kCorpsSlots; ++s) {
        const CDistrict* district = GetDistrict(m_forceCorps[s]);
        // Each corps has to pay for itself; a surplus elsewhere does not help. With 300 gold, a
        // balance of -250 and a step of 10, five raises leave exactly 0 and pass, and a sixth
        // leaves -10 and fails.
        if (district != nullptr && district->GetGold() + CorpsBalance(s) - m_corpsCosts[s] < 0) {
            return false;
        }
    }
    return true;
}

bool CKazouCmdDialog::AutoRaiseChanged() const
{
    return m_autoDown != IsAutoKazouOn();
}

bool CKazouCmdDialog::CanConfirm() const
{
    // Changing the switch alone is enough to confirm, but the corps must be able to pay in that
    // case too.
    if (m_chosenCount == 0 && !AutoRaiseChanged()) {
        return false;
    }
    return CorpsCanPay();
}

void CKazouCmdDialog::Open()
{
    BuildFrame();
    CreateButtons();
    CStrategyBaseCmdDialog2::Open();
    UpdateControls();
    if (const CDistrict* corps = GetDistrict(m_corps)) {
        ShowKazouGuidance(corps->GetForceIndex());
    }
}

void CKazouCmdDialog::CreateButtons()
{
    CStrategyBaseCmdDialog2::CreateButtons();
    if (m_buttons[kButtonFirst] != nullptr) {
        m_buttons[kButtonFirst]->SetDisabledNarration(MessageNarration(kMessageNoneChosen));
    }
    // m_selectButton marks the dialog's own controls as built, so a repeated call does not create
    // them twice. Without a content view there is nothing to put them on.
    if (m_contentView == nullptr || m_selectButton != nullptr) {
        return;
    }
    ovgl::IMemoryAllocator* allocator = m_setup.allocator;
    const uint32_t priority = m_setup.priority + 4;
    const CHeldButtonImageSets held;
    m_selectButton = MakeTextButton(allocator, kSelectId, priority, m_contentView, Rect{24, 16, 96, 36}, "選択");
    m_autoButton = MakeTextButton(allocator, kAutoId, priority, m_contentView, Rect{128, 16, 140, 36}, "自動加増");
    for (int n = 0; n < kViewCount; ++n) {
        CParamView2* view = MakeView<CParamView2>(allocator);
        if (view == nullptr) {
            continue;
        }
        const Rect rects[kViewCount] = {{276, 16, 200, 36}, {484, 16, 200, 36}, {24, 62, 300, 36}, {332, 62, 352, 36}};
        // The view ids start at 0x200 here, 0x210 for the corps rows and 0x220 for the notice,
        // which gives each group room for 16 before ids would collide.
        view->Create(rects[n], allocator, m_setup.idBase + 0x200 + n, priority, ViewStyleForWidth(rects[n].w, true),
                     m_contentView);
        view->SetLabelText(kViewLabels[n]);
        view->m_parent = nullptr;
        m_contentView->AddChild(view);
        m_views[n] = view;
    }
    for (int s = 0; s < kCorpsSlots; ++s) {
        CParamView2* view = MakeView<CParamView2>(allocator);
        if (view == nullptr) {
            continue;
        }
        // Rows are 30 apart and 28 high: slot 3 spans 194 to 222, just above the officer buttons
        // that begin at 232.
        view->Create(Rect{24, 104 + s * 30, 660, 28}, allocator, m_setup.idBase + 0x210 + s, priority,
                     ViewStyleForWidth(660, true), m_contentView);
        view->m_parent = nullptr;
        m_contentView->AddChild(view);
        m_corpsViews[s] = view;
    }
    if (CParamView2* notice = MakeView<CParamView2>(allocator); notice != nullptr) {
        notice->Create(Rect{700, 16, 300, 36}, allocator, m_setup.idBase + 0x220, priority,
                       ViewStyleForWidth(300, false), m_contentView);
        notice->SetValueText(CCommandMessage(kMessageNotice).GetText());
        notice->m_parent = nullptr;
        m_contentView->AddChild(notice);
        m_notice = notice;
    }
    for (int n = 0; n < kListRows; ++n) {
        // Six buttons to a row: n = 8 falls in column 2 of row 1, at x 340 and y 276. The id
        // carries n, and OnEvent subtracts kFirstPersonId to get it back.
        m_personButtons[n] = MakeTextButton(allocator, kFirstPersonId + n, priority, m_contentView,
                                            Rect{24 + (n % 6) * 158, 232 + (n / 6) * 44, 152, 40}, "");
    }
}

// Runs more than once on the same dialog: the runners call it after the modal loop and the
// destructor calls it again. A pointer must therefore be null once its control is freed, which is
// also what CreateButtons tests before building anew.
void CKazouCmdDialog::DestroyButtons()
{
    FreeChild(m_contentView, m_selectButton, m_setup.allocator);
    FreeChild(m_contentView, m_autoButton, m_setup.allocator);
    for (CQorvuStrNarButton*& button : m_personButtons) {
        FreeChild(m_contentView, button, m_setup.allocator);
    }
    for (CParamView2*& view : m_views) {
        FreeChild(m_contentView, view, m_setup.allocator);
    }
    for (CParamView2*& view : m_corpsViews) {
        FreeChild(m_contentView, view, m_setup.allocator);
    }
    FreeChild(m_contentView, m_notice, m_setup.allocator);
    CStrategyBaseCmdDialog2::DestroyButtons();
}

int CKazouCmdDialog::AttachSprites()
{
    ReinsertChild(m_contentView);
    return CStrategyBaseCmdDialog2::AttachSprites();
}

int CKazouCmdDialog::DetachSprites()
{
    DestroyButtons();
    return CStrategyBaseCmdDialog2::DetachSprites();
}

void CKazouCmdDialog::SetVisible(int flag)
{
    CStrategyBaseCmdDialog2::SetVisible(flag);
}

void CKazouCmdDialog::RefreshList()
{
    // The first rows of the list; the select button reaches them all.
    for (int n = 0; n < kListRows; ++n) {
        CQorvuStrNarButton* button = m_personButtons[n];
        if (button == nullptr) {
            continue;
        }
        const CPerson* person = n < m_candidateCount ? GetPerson(m_candidates[n]) : nullptr;
        // Buttons beyond the candidates are hidden and take no input. A candidate at the cap stays
        // visible but disabled, so the player still sees him.
        button->SetVisible(person != nullptr ? 1 : 0);
        button->SetInputEnabled(person != nullptr ? 1 : 0);
        button->SetEnabled(person != nullptr && m_items[n].enabled != 0 ? 1 : 0);
        if (person != nullptr) {
            button->SetText(FormatScratchString(GetScratchRing(), "%s%s %d", m_items[n].selected != 0 ? "●" : "",
                                                person->GetFullName(), person->GetLoyaltyField()),
                            nullptr, 2);
        }
    }
}

void CKazouCmdDialog::UpdateControls()
{
    // The handlers may have changed nothing but marks, as RunPick does, so the count and costs are
    // derived again before anything is shown.
    Recalculate();
    int total = 0;
    for (int cost : m_corpsCosts) {
        total += cost;
    }
    // Views 0 and 1 show the number chosen and the total cost, and are blank at zero. Views 2 and
    // 3 get no value; they carry their labels alone.
    if (m_views[0] != nullptr) {
        m_views[0]->SetValueText(m_chosenCount > 0 ? FormatScratchString(GetScratchRing(), "%d名", m_chosenCount) : "");
    }
    if (m_views[1] != nullptr) {
        m_views[1]->SetValueText(total > 0 ? FormatScratchString(GetScratchRing(), "%d", total) : "");
    }
    for (int s = 0; s < kCorpsSlots; ++s) {
        CParamView2* view = m_corpsViews[s];
        const CDistrict* district = GetDistrict(m_forceCorps[s]);
        if (view == nullptr) {
            continue;
        }
        view->SetVisible(district != nullptr ? 1 : 0);
        if (district == nullptr) {
            continue;
        }
        const int balance = CorpsBalance(s);
        view->SetLabelText(district->GetCommanderFullName());
        // Balance before and after the raises: 120 with costs of 30 reads 120→90. The corps' gold
        // is not included, so the right side may be negative while CorpsCanPay still accepts the
        // choice.
        view->SetValueText(FormatScratchString(GetScratchRing(), "%d%s%d", balance, "→", balance - m_corpsCosts[s]));
    }
    if (m_autoButton != nullptr) {
        m_autoButton->SetText(m_autoDown ? "●自動加増" : "自動加増", nullptr, 2);
    }
    RefreshList();
    if (CQorvuNarButton* ok = m_buttons[kButtonFirst]; ok != nullptr) {
        // CanConfirm fails for two reasons. If something has been changed, the one left is a corps
        // that cannot pay, and the narration follows from that.
        const bool nothing = m_chosenCount == 0 && !AutoRaiseChanged();
        ok->SetEnabled(CanConfirm() ? 1 : 0);
        ok->SetDisabledNarration(MessageNarration(nothing ? kMessageNoneChosen : kMessageCannotPay));
    }
}

void CKazouCmdDialog::RunPick()
{
    if (m_candidateCount == 0) {
        return;
    }
    for (int i = 0; i < m_candidateCount; ++i) {
        s_pickObjects[i] = m_items[i].object;
        s_pickEnabled[i] = m_items[i].enabled;
        s_pickSelected[i] = m_items[i].selected;
    }
    SetOfficerPickPage(kOfficerPageSalary);
    // The pick works on the scratch copies, so a negative result needs no undoing: m_items has not
    // been touched.
    if (RunCommandPick(this, 0, kCommandPickOfficers, s_pickObjects, s_pickEnabled, s_pickSelected, m_candidateCount,
                       m_candidateCount) < 0) {
        return; // left: the choice stays as it was
    }
    for (int i = 0; i < m_candidateCount; ++i) {
        // Marks on disabled officers are dropped, keeping the rule that TogglePerson and
        // SetAutoRaise also follow.
        m_items[i].selected = m_items[i].enabled != 0 && s_pickSelected[i] != 0 ? 1 : 0;
    }
}

void CKazouCmdDialog::OnEvent(ViewEvent& event)
{
    // Clicks on the dialog's own controls end here, each followed by UpdateControls; other events
    // go on to the base class.
    if (event.code == kEventClick) {
        if (event.id == kSelectId) {
            RunPick();
            UpdateControls();
            return;
        }
        if (event.id == kAutoId) {
            SetAutoRaise(!m_autoDown);
            UpdateControls();
            return;
        }
        if (event.id >= kFirstPersonId && event.id < kFirstPersonId + kListRows) {
            TogglePerson(event.id - kFirstPersonId);
            UpdateControls();
            return;
        }
    }
    CStrategyBaseCmdDialog2::OnEvent(event);
}

void CKazouCmdDialog::EndOk()
{
    Recalculate();
    // Returning before the base EndOk refuses the confirmation, with neither the order nor the
    // stored switch changed.
    if (!CanConfirm()) {
        return;
    }
    m_order.corps = m_corps;
    m_order.count = 0;
    const CDistrict* ruler = GetPlayerRulerDistrict();
    // Outside a review, officers go into the order only when m_corps is the corps of the player's
    // ruler. For another corps the order stays empty, yet the switch is still stored below.
    if (m_review != 0 || (ruler != nullptr && ruler->GetIndex() == m_corps)) {
        for (int i = 0; i < m_candidateCount; ++i) {
            if (m_items[i].selected != 0) {
                m_order.persons[m_order.count++] = m_candidates[i];
            }
        }
        if (m_order.count > 0) {
            static constexpr int kKeys[] = {kPersonKeySalary, kPersonKeyLoyalty, kPersonKeyId};
            static constexpr int kOrders[] = {0, 0, 1};
            // The sort decides who speaks: the first officer of the order gives the voice and the
            // message. RunKazouReview also returns the ids in this order.
            SortPersonIds(m_order.count, m_order.persons, kKeys, kOrders, 3, -1, nullptr);
            CPerson* first = GetPerson(m_order.persons[0]);
            CPerson* rulerPerson = first != nullptr ? GetPerson(first->GetRulerId()) : nullptr;
            if (first != nullptr && rulerPerson != nullptr) {
                PlaySoundById(kSoundRaise);
                PlayPersonVoice(first, kVoiceRaise);
                CCommandMessage(kMessageRaised).Person(0, first).Person(1, rulerPerson).ShowBy(first);
            }
        } else if (m_order.count == 0 && AutoRaiseChanged()) {
            const CForce* force = GetPlayerForce();
            CPerson* rulerPerson = force != nullptr ? GetPerson(force->GetRulerId()) : nullptr;
            PlaySoundById(kSoundSwitch);
            CCommandMessage(m_autoDown ? kMessageAutoOn : kMessageAutoOff).Person(0, rulerPerson).ShowBy(rulerPerson);
        }
    }
    // Comes after the messages because AutoRaiseChanged compares with the stored bit; storing it
    // earlier would make the change invisible to the branch above.
    SetAutoKazou(m_autoDown);
    CStrategyBaseCmdDialog2::EndOk();
}

namespace {

void SetUpKazouDialog(CKazouCmdDialog& dialog, ovgl::IMemoryAllocator* allocator)
{
    DialogSetup setup;
    InitDialogSetup(&setup);
    setup.allocator = allocator != nullptr ? allocator : ovgl::GetRootAllocator();
    setup.width = 1024;
    setup.height = 420;
    setup.dialogId = 17;
    dialog.m_button1Kind = 7;
    dialog.Setup(setup);
    dialog.m_dialogOptions = CQorvuDialog::kFirstButton | CQorvuDialog::kSecondButton;
}

} // namespace

void RunKazou(CView* owner, ovgl::IMemoryAllocator* allocator, int city)
{
    const CCity* c = GetCity(city);
    const CDistrict* corps = c != nullptr ? c->GetDistrict() : nullptr;
    if (corps == nullptr) {
        LogLine(FormatScratchString(GetScratchRing(), "salary raise: no corps for city %d\n", city));
        return;
    }
    // Shown again after each raise, with the candidates as they now stand.
    for (;;) {
        // A fresh dialog for each round starts without marks and with m_candidates gathered again,
        // so officers who have just reached the cap drop out. Allocating it on the heap keeps its
        // arrays off the stack.
        auto dialog = std::make_unique<CKazouCmdDialog>();
        SetUpKazouDialog(*dialog, allocator);
        dialog->Init(corps->GetIndex());
        const int result = dialog->DoModalOver(owner);
        dialog->DestroyButtons();
        if (result != 1) {
            return;
        }
        // The order may be empty when just the switch was changed; ApplyKazou then does nothing
        // and the dialog is shown again.
        ApplyKazou(dialog->m_order);
    }
}

// Applies no raise itself: the caller gets the ids and their number. A return of 0 can mean a
// cancelled dialog or a confirmation that changed just the switch, which EndOk has stored by then.
int RunKazouReview(CView* owner, ovgl::IMemoryAllocator* allocator, const int* ids, int count, int* chosen)
{
    const CDistrict* corps = GetPlayerRulerDistrict();
    if (corps == nullptr || ids == nullptr || chosen == nullptr || count <= 0) {
        return 0;
    }
    auto dialog = std::make_unique<CKazouCmdDialog>();
    SetUpKazouDialog(*dialog, allocator);
    dialog->InitForReview(corps->GetIndex(), count, ids);
    const int result = dialog->DoModalOver(owner);
    dialog->DestroyButtons();
    if (result != 1) {
        return 0;
    }
    // chosen needs room for count ids, and the copy is held to that number.
    const int n = std::min(dialog->m_order.count, count);
    std::copy(dialog->m_order.persons, dialog->m_order.persons + n, chosen);
    return n;
}
