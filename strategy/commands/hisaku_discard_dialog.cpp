/*
 * Lets the player drop one of four strategies, the three a force holds or the arriving one, and
 * carries out the swap. Init fills the choices, a click goes through OnEvent to Choose, which
 * keeps an index into them rather than a strategy number, and Apply touches the force once the
 * modal run has returned 1. OK is disabled until a choice exists, and EndOk tests the same
 * condition again.
 */
#include "strategy/commands/hisaku_discard_dialog.h"

#include "strategy/commands/command_picks.h"
#include "strategy/commands/dialog_controls.h"
#include "ui/widget/str_button.h"
#include "world/force.h"
#include "world/reference_tables.h"

namespace {

constexpr int kMessageNothingChosen = 5001;
constexpr int kHeldSlots = 3;

// An empty slot (-1) and a record that is not valid both come back as null, so callers have one
// case to test.
const CHisaku* Hisaku(int index)
{
    const CHisaku* hisaku = index >= 0 ? GetHisakuTable()->GetHisaku(index) : nullptr;
    return hisaku != nullptr && hisaku->IsValid() ? hisaku : nullptr;
}

} // namespace

CHisakuDiscardDialog::~CHisakuDiscardDialog()
{
    CHisakuDiscardDialog::DestroyButtons();
}

void CHisakuDiscardDialog::Init(int newHisaku, int force)
{
    m_force = force;
    m_chosen = -1;
    const CForce* f = GetForce(force);
    for (int slot = 0; slot < kHeldSlots; ++slot) {
        m_choices[slot] = f != nullptr ? f->GetHisakuSlot(slot) : -1;
    }
    m_choices[kHeldSlots] = newHisaku;
}

void CHisakuDiscardDialog::Open()
{
    BuildFrame();
    CreateButtons();
    CStrategyBaseCmdDialog2::Open();
    UpdateControls();
}

void CHisakuDiscardDialog::CreateButtons()
{
    CStrategyBaseCmdDialog2::CreateButtons();
    if (m_contentView == nullptr || m_choiceButtons[0] != nullptr) {
        return;
    }
    for (int n = 0; n < kChoiceCount; ++n) {
        const CHisaku* hisaku = Hisaku(m_choices[n]);
        // The four buttons start at x 24, 260, 496 and 732, 8 apart, and the last ends at 960,
        // inside the dialog's 1024.
        m_choiceButtons[n] =
            MakeTextButton(m_setup.allocator, kFirstChoiceId + n, m_setup.priority + 4, m_contentView,
                           Rect{24 + 236 * n, 120, 228, 36}, hisaku != nullptr ? hisaku->GetName() : "");
    }
}

void CHisakuDiscardDialog::DestroyButtons()
{
    for (CQorvuStrNarButton*& button : m_choiceButtons) {
        FreeChild(m_contentView, button, m_setup.allocator);
    }
    CStrategyBaseCmdDialog2::DestroyButtons();
}

int CHisakuDiscardDialog::AttachSprites()
{
    if (m_contentView != nullptr) {
        if (m_contentView->m_parent == this) {
            RemoveChild(m_contentView);
        }
        AddChild(m_contentView);
    }
    return CStrategyBaseCmdDialog2::AttachSprites();
}

int CHisakuDiscardDialog::DetachSprites()
{
    DestroyButtons();
    return CStrategyBaseCmdDialog2::DetachSprites();
}

void CHisakuDiscardDialog::UpdateControls()
{
    for (int n = 0; n < kChoiceCount; ++n) {
        if (m_choiceButtons[n] != nullptr) {
            // The chosen button is disabled, which marks the choice; choosing another enables it
            // again.
            EnableWithNarration(m_choiceButtons[n], Hisaku(m_choices[n]) != nullptr && n != m_chosen);
        }
    }
    EnableWithNarration(m_buttons[kButtonFirst], m_chosen >= 0, MessageNarration(kMessageNothingChosen));
}

void CHisakuDiscardDialog::Choose(int choice)
{
    if (choice >= 0 && choice < kChoiceCount && Hisaku(m_choices[choice]) != nullptr) {
        m_chosen = choice;
    }
    UpdateControls();
}

void CHisakuDiscardDialog::OnEvent(ViewEvent& event)
{
    if (event.code == kEventClick && event.id >= kFirstChoiceId && event.id < kFirstChoiceId + kChoiceCount) {
        Choose(event.id - kFirstChoiceId);
        return;
    }
    CStrategyBaseCmdDialog2::OnEvent(event);
}

void CHisakuDiscardDialog::EndOk()
{
    if (m_chosen >= 0) {
        CStrategyBaseCmdDialog2::EndOk();
    }
}

int CHisakuDiscardDialog::Apply() const
{
    CForce* force = GetForce(m_force);
    if (force == nullptr || m_chosen < 0) {
        return 0;
    }
    // Choice 3 is the new strategy itself: the force keeps its three and the result is still 1.
    // For 0 to 2 the removal comes first, so that a slot is free when the new one is added.
    if (m_chosen < kHeldSlots) {
        force->RemoveHisaku(m_choices[m_chosen]);
        force->AddHisaku(m_choices[kHeldSlots]);
    }
    return 1;
}

int ChooseHisakuToDiscard(int newHisaku, int force)
{
    if (GetForce(force) == nullptr || Hisaku(newHisaku) == nullptr) {
        return 1; // nothing to choose: the new one is lost
    }
    auto* dialog = new CHisakuDiscardDialog;
    SetUpCommandDialog(*dialog, nullptr, 1024, 240, -1);
    dialog->Init(newHisaku, force);
    const int chosen = dialog->DoModalOver(nullptr) == 1 ? dialog->Apply() : 0;
    delete dialog;
    return chosen;
}
