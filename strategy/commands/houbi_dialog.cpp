/*
 * Runs the reward dialog, from choosing an officer to a confirmed order. Init gathers the force's
 * officers, SetRecipient builds the two item lists for the chosen one, and the item picks only
 * change the marks beside those lists. The order is derived from the marks: UpdateControls
 * rebuilds it through FillOrder whenever the display is refreshed, and EndOk does so once more.
 * RunHoubi carries out a copy of it after the dialog has closed with a confirmation.
 */
#include "strategy/commands/houbi_dialog.h"

#include <algorithm>

#include "platform/ring_string_buffer.h"
#include "strategy/commands/command_picks.h"
#include "ui/widget/dialog_controls.h"
#include "ui/widget/param_view.h"
#include "ui/widget/str_button.h"
#include "world/city.h"
#include "world/person.h"
#include "world/reference_tables.h"
#include "world/rules/items_growth.h"
#include "world/sort.h"

namespace {

constexpr int kMessageNobodyChosen = 5005;
constexpr int kMessageGrantNarration = 10503;
constexpr int kMessageConfiscateNarration = 10504;
constexpr int kMessageNothingMarked = 10505;
constexpr int kItemSortKind = 2;
constexpr int kItemSortIndex = 0;
constexpr int kLoyaltyShownCap = 100;

// Kind is the first key and the index breaks ties, so items of one kind stand together. Only the
// item array is handed over: marks kept beside it would not move along.
void SortItems(int count, int32_t* items)
{
    if (count >= 2) {
        const int keys[2] = {kItemSortKind, kItemSortIndex};
        const int orders[2] = {1, 1};
        SortItemIndexes(count, items, keys, orders);
    }
}

} // namespace

CHoubiCmdDialog::~CHoubiCmdDialog()
{
    // The qualified name makes it plain that this class's version runs, as a virtual call in a
    // destructor would not reach a further derived one.
    CHoubiCmdDialog::DestroyButtons();
}

// Has to run before the dialog opens, since the pick and the item lists depend on the force and
// candidates set here. The candidates come from every city of the force, not just the given one.
void CHoubiCmdDialog::Init(int city)
{
    m_cityIndex = city;
    const CCity* c = GetCity(city);
    m_force = c != nullptr ? c->GetForceIndex() : -1;
    m_candidateCount = 0;
    // Clears the lists and marks first, so a city without a force leaves an empty dialog.
    SetRecipient(-1);
    if (m_force < 0) {
        return;
    }
    for (int i = 0; i < kCityCount; ++i) {
        const CCity* own = GetCity(i);
        if (own == nullptr || own->GetForceIndex() != m_force) {
            continue;
        }
        for (int k = 0; k < own->GetPersonCount(kCityListServing) && m_candidateCount < kHoubiCandidateCap; ++k) {
            m_candidates[m_candidateCount++] = own->GetPersonList(kCityListServing)[k]->GetId();
        }
    }
    // Sorting by person id replaces the city by city order in which the officers were gathered.
    SortOfficers(m_candidateCount, m_candidates, {kPersonKeyId}, {1});
}

// An id without a person becomes -1 and leaves both lists empty. Marks belong to positions in the
// lists, not to items, so they must be cleared whenever the lists are rebuilt.
void CHoubiCmdDialog::SetRecipient(int person)
{
    m_recipient = GetPerson(person) != nullptr ? person : -1;
    m_grantCount = 0;
    m_confiscateCount = 0;
    std::fill_n(m_grantMarked, kHoubiItemCapacity, 0);
    std::fill_n(m_confiscateMarked, kHoubiItemCapacity, 0);
    if (m_recipient < 0) {
        return;
    }
    int store[kItemCount];
    const int storeCount = std::clamp(CollectForceItems(m_force, store), 0, kHoubiItemCapacity);
    for (int i = 0; i < storeCount; ++i) {
        // The force's items that officers hold are theirs: only a confiscation frees them.
        if (GetPerson(GetItem(store[i])->GetHolderId()) == nullptr) {
            m_grantItems[m_grantCount++] = store[i];
        }
    }
    for (int i = 0; i < kItemCount && m_confiscateCount < kHoubiItemCapacity; ++i) {
        const CItem* item = GetItem(i);
        if (item != nullptr && item->IsValid() && item->GetHolderId() == m_recipient) {
            m_confiscateItems[m_confiscateCount++] = i;
        }
    }
    // Sorting is possible here because all marks are still 0; later it would leave marks beside
    // the wrong items.
    SortItems(m_grantCount, m_grantItems);
    SortItems(m_confiscateCount, m_confiscateItems);
    m_mode = m_grantCount > 0 ? kModeGrant : kModeConfiscate;
}

void CHoubiCmdDialog::Open()
{
    BuildFrame();
    CreateButtons();
    CStrategyBaseCmdDialog2::Open();
    // Comes last because it writes to the buttons and panels made above.
    UpdateControls();
}

void CHoubiCmdDialog::CreateButtons()
{
    CStrategyBaseCmdDialog2::CreateButtons();
    // Without a content view there is no parent for the controls, and a first button that exists
    // means they are already built; a second pass would overwrite the pointers.
    if (m_contentView == nullptr || m_narrowButtons[0] != nullptr) {
        return;
    }
    static const char* const kCaptions[3] = {"対象武将", "授与", "没収"};
    for (int n = 0; n < 3; ++n) {
        // The ids run 6, 7, 8 in the order of the captions, matching the cases in OnEvent. The
        // buttons start at x 24, 174 and 324, which leaves 10 between them at a width of 140.
        m_narrowButtons[n] = MakeTextButton(m_setup.allocator, kOfficerId + n, m_setup.priority + 4, m_contentView,
                                            Rect{24 + 150 * n, 200, 140, 36}, kCaptions[n]);
    }
    static const char* const kLabels[kPanelCount] = {"対象武将", "内容", "保有", "忠誠",
                                                     "統率",     "武力", "知力", "政治"};
    MakePanels(*this, m_contentView, m_panels, kLabels, kPanelCount, 64);
}

void CHoubiCmdDialog::DestroyButtons()
{
    // This class's own controls are freed through m_contentView before the base class takes down
    // its part.
    for (CQorvuStrNarButton*& button : m_narrowButtons) {
        FreeChild(m_contentView, button, m_setup.allocator);
    }
    for (CParamView2*& panel : m_panels) {
        FreeChild(m_contentView, panel, m_setup.allocator);
    }
    CStrategyBaseCmdDialog2::DestroyButtons();
}

int CHoubiCmdDialog::AttachSprites()
{
    ReinsertChild(m_contentView);
    return CStrategyBaseCmdDialog2::AttachSprites();
}

int CHoubiCmdDialog::DetachSprites()
{
    DestroyButtons();
    return CStrategyBaseCmdDialog2::DetachSprites();
}

// The fresh order has its item arrays zeroed, and 0 is a valid item index, so only the two counts
// tell which entries are real.
void CHoubiCmdDialog::FillOrder(HoubiOrder* order) const
{
    *order = HoubiOrder();
    order->recipient = m_recipient;
    order->force = m_force;
    order->grantedCount = CopySelected(m_grantItems, m_grantMarked, m_grantCount, order->granted, kHoubiItemCapacity);
    order->confiscatedCount =
        CopySelected(m_confiscateItems, m_confiscateMarked, m_confiscateCount, order->confiscated, kHoubiItemCapacity);
    PreviewHoubi(order);
}

void CHoubiCmdDialog::UpdateControls()
{
    const CPerson* recipient = GetPerson(m_recipient);
    FillOrder(&m_order);
    const int marked = m_order.grantedCount + m_order.confiscatedCount;
    if (recipient == nullptr) {
        // Starts at 1 so that the officer button stays usable: choosing an officer is the way out
        // of this state.
        for (int n = 1; n < 3; ++n) {
            EnableWithNarration(m_narrowButtons[n], false, MessageNarration(kMessageNobodyChosen));
        }
        for (CParamView2* panel : m_panels) {
            SetPanel(panel, "");
        }
        EnableWithNarration(m_buttons[kButtonFirst], false, MessageNarration(kMessageNobodyChosen));
        return;
    }
    EnableWithNarration(m_narrowButtons[1], m_grantCount > 0, MessageNarration(kMessageGrantNarration));
    EnableWithNarration(m_narrowButtons[2], m_confiscateCount > 0, MessageNarration(kMessageConfiscateNarration));
    SetPanel(m_panels[0], recipient->GetFullName());
    SetPanel(m_panels[1],
             FormatScratchString(GetScratchRing(), "%d/%d", m_order.grantedCount, m_order.confiscatedCount));
    // Items held now and afterwards: with 3 held, 2 granted and 1 confiscated it reads 3 and 4.
    SetPanel(m_panels[2], FormatScratchString(GetScratchRing(), "%3d%s%3d", m_confiscateCount, "→",
                                              m_confiscateCount + m_order.grantedCount - m_order.confiscatedCount));
    int unused = 0;
    // Called with no items, the calculation serves purely as a question; its return value counts
    // here and the gain is thrown away.
    if (CalcItemRewardLoyaltyGain(m_recipient, 0, 0, 0, &unused, 0) != 0) { // he draws a salary, as the order reads it
        const int loyalty = recipient->GetLoyaltyField();
        // Only the display stops at 100: loyalty 95 with a change of 12 shows 100, while
        // CarryOutHoubi sets 107.
        SetPanel(m_panels[3], FormatScratchString(GetScratchRing(), "%3d%s%3d", loyalty, "→",
                                                  std::clamp(loyalty + m_order.loyaltyChange, 0, kLoyaltyShownCap)));
    } else {
        SetPanel(m_panels[3], "    -    ");
    }
    for (int kind = 0; kind < 4; ++kind) {
        int before = 0;
        const int after = PreviewHoubiAbility(m_order, kind, &before);
        // Panels 4 to 7 take ability kinds 0 to 3.
        SetPanel(m_panels[4 + kind], FormatScratchString(GetScratchRing(), "%3d%s%3d", before, "→", after));
    }
    const CHeika* troop = GetHeikaTable() != nullptr ? GetHeikaTable()->GetHeika(recipient->GetHeikaIndex()) : nullptr;
    SetPanel(m_panels[8], troop != nullptr ? troop->GetName() : "");
    EnableWithNarration(m_buttons[kButtonFirst], marked > 0, MessageNarration(kMessageNothingMarked));
}

void CHoubiCmdDialog::PickRecipient()
{
    int32_t selected[kHoubiCandidateCap] = {};
    for (int i = 0; i < m_candidateCount; ++i) {
        selected[i] = m_candidates[i] == m_recipient ? 1 : 0;
    }
    auto* enabled = new int32_t[kHoubiCandidateCap];
    std::fill_n(enabled, kHoubiCandidateCap, 1);
    SetOfficerPickPage(kOfficerPageItems); // the items he holds already
    if (PickPersons(this, 0, m_candidates, enabled, selected, m_candidateCount, 1) == 1) {
        for (int i = 0; i < m_candidateCount; ++i) {
            if (selected[i] != 0) {
                // Picking the same officer again keeps his marks, which SetRecipient would wipe.
                if (m_candidates[i] != m_recipient) {
                    SetRecipient(m_candidates[i]);
                }
                break;
            }
        }
    }
    delete[] enabled;
    UpdateControls();
}

// The pick works on a copy of the marks, so a cancelled pick changes nothing.
void CHoubiCmdDialog::PickItems(int mode)
{
    const bool grant = mode == kModeGrant;
    const int32_t* items = grant ? m_grantItems : m_confiscateItems;
    int32_t* marked = grant ? m_grantMarked : m_confiscateMarked;
    const int count = grant ? m_grantCount : m_confiscateCount;
    if (m_recipient < 0 || count == 0) {
        return;
    }
    m_mode = mode;
    CObject* objects[kHoubiItemCapacity] = {};
    int32_t enabled[kHoubiItemCapacity] = {};
    int32_t selected[kHoubiItemCapacity] = {};
    for (int i = 0; i < count; ++i) {
        objects[i] = GetItem(items[i]);
        enabled[i] = 1;
        selected[i] = marked[i];
    }
    // A result of 0 is accepted too: it is how all marks are taken off again. The officer pick, in
    // contrast, needs exactly 1.
    if (PickObjects(this, 0, kCommandPickItems, objects, enabled, selected, count, count) >= 0) {
        std::copy_n(selected, count, marked);
    }
    UpdateControls();
}

// Clicks on the three buttons end here; every other event goes on to the base class.
void CHoubiCmdDialog::OnEvent(ViewEvent& event)
{
    if (event.code == kEventClick) {
        switch (event.id) {
        case kOfficerId:
            PickRecipient();
            return;
        case kGrantId:
            PickItems(kModeGrant);
            return;
        case kConfiscateId:
            PickItems(kModeConfiscate);
            return;
        default:
            break;
        }
    }
    CStrategyBaseCmdDialog2::OnEvent(event);
}

void CHoubiCmdDialog::EndOk()
{
    FillOrder(&m_order);
    // With no officer or no marked item the confirmation is ignored and the base class is not
    // told, so the dialog does not end through this call.
    if (m_recipient < 0 || m_order.grantedCount + m_order.confiscatedCount == 0) {
        return;
    }
    m_confirmed = 1;
    CStrategyBaseCmdDialog2::EndOk();
}

void RunHoubi(ovgl::IMemoryAllocator* allocator, CView* owner, int city)
{
    if (CheckHoubiAvailable(city) == 0) {
        return;
    }
    auto* dialog = new CHoubiCmdDialog;
    // The setup comes before the dialog is opened because CreateButtons takes its allocator and
    // priority from m_setup.
    SetUpCommandDialog(*dialog, allocator, 1024, 418, 18);
    dialog->m_helpTopic = 628;
    dialog->Init(city);
    // Both are required: the modal result and the flag that EndOk sets only for an order with
    // content.
    if (dialog->DoModalOver(owner) == 1 && dialog->m_confirmed != 0) {
        // The order is copied out of the dialog and carried out while the dialog object still
        // exists; the dialog is deleted on either path.
        auto* order = new HoubiOrder(dialog->m_order);
        CarryOutHoubi(*order);
        delete order;
    }
    delete dialog;
}
