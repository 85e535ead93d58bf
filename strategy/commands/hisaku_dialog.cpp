/*
 * Shows a force's secret strategy cards as a row of buttons and runs the choices built on them:
 * using a card, viewing its reach on the map, and giving one up for a newcomer. The slots and the
 * mode are set first; opening then counts the filled slots, because the row is laid out from that
 * number, and creates the cards. In mode 0 a click on a card can end the dialog at once, while in
 * the other modes it only marks the card until the dialog is confirmed. Ending with a confirmation
 * turns the marked card into the selection, which the calling functions read before they act on
 * the world.
 */
#include "strategy/commands/hisaku_dialog.h"

#include "blit/surface.h"
#include "ovgl/system.h"
#include "platform/err_log_file.h"
#include "platform/ring_string_buffer.h"
#include "strategy/commands/command_messages.h"
#include "strategy/commands/command_picks.h"
#include "strategy/commands/hisaku_use.h"
#include "strategy/commands/middle_map_dialog.h"
#include "ui/draw/button_images.h"
#include "ui/draw/draw_utils.h"
#include "ui/draw/hisaku_card.h"
#include "ui/message/message_request.h"
#include "ui/view/modal_loop.h"
#include "ui/widget/dialog_controls.h"
#include "ui/widget/group_button.h"
#include "ui/widget/message_window.h"
#include "ui/widget/str_button.h"
#include "world/city.h"
#include "world/district.h"
#include "world/force.h"
#include "world/game_data.h"
#include "world/reference_tables.h"

namespace {

constexpr int kMessageBattleOnly = 10413;
// The discard choice: asked by the development command and in negotiations, and when a
// development completes.
constexpr int kDiscardDialogId = 11;
constexpr int kDiscardDialogHeight = 390;
constexpr int kCompletionDiscardDialogId = 46;
constexpr int kCompletionDialogHeight = 360;
constexpr int kMessageNoneInReach = 10414;
constexpr int kMessageNoneChosen = 10248;
constexpr int kMessageGiveUpFor = 10250;
constexpr int kMessageGiveUpOne = 10251;
constexpr int kCardWidth = kHisakuCardWidth;
constexpr int kCardHeight = kHisakuCardHeight;
constexpr int kCardSpacing = 16;

const char* Text(int messageId)
{
    MessageRequest request;
    MakeMessageRequest(messageId, &request);
    return FormatScratchString(GetScratchRing(), "%s", GetMessageText(&request));
}

// Null for anything outside 0 to 19. Empty slots hold -1, so a null result is also how the code
// here recognises an empty slot.
CHisaku* Hisaku(int index)
{
    return index >= 0 && index < 20 ? GetHisakuTable()->GetHisaku(index) : nullptr;
}

// The cards for which using one with no enemy city in reach is worth a question first.
bool ActsOnEnemies(int hisaku)
{
    return hisaku == 1 || hisaku == 2 || hisaku == 6 || hisaku == 8;
}

} // namespace

CHisakuCmdDialog::~CHisakuCmdDialog()
{
    CHisakuCmdDialog::DestroyButtons();
}

// A mode outside 0 to 3 becomes 0. Mode 0 acts on the click itself, mode 2 places the cards 32
// pixels lower, and mode 3 insists on a card before it can be confirmed.
void CHisakuCmdDialog::SetMode(int mode)
{
    m_mode = mode >= 0 && mode <= 3 ? mode : 0;
}

// The slots are copied here, so a later change to the force's cards shows only after another call.
void CHisakuCmdDialog::SetForce(CForce* force)
{
    m_force = force;
    for (int s = 0; s < kSlots; ++s) {
        m_slots[s] = force != nullptr ? force->GetHisakuSlot(s) : -1;
    }
}

// The list needs kSlots entries and is corrected in place: an entry of 25 becomes -1 for the
// caller too. As no force is kept, the selection later reports force -1.
void CHisakuCmdDialog::SetHisakuList(int* list)
{
    m_force = nullptr;
    for (int s = 0; s < kSlots; ++s) {
        if (list == nullptr) {
            m_slots[s] = -1;
            continue;
        }
        if (list[s] < 0 || list[s] > 19) {
            list[s] = -1;
        }
        m_slots[s] = list[s];
    }
}

int CHisakuCmdDialog::GetSelection(HisakuUseSelection* destination) const
{
    if (destination != nullptr) {
        *destination = m_selection;
    }
    return 1;
}

// True when the card may be used. Without a force the answer is false, so a dialog filled from a
// plain list can't end by a click in mode 0.
bool CHisakuCmdDialog::ConfirmChoice(int hisaku)
{
    if (m_force == nullptr) {
        return false;
    }
    if (ActsOnEnemies(hisaku)) {
        int marks[kCityCount] = {};
        // The question comes up only when no enemy city is marked; answering yes uses the card
        // regardless.
        if (MarkEnemyCitiesInReach(m_force->GetIndex(), marks) == 0 && AskYesNo(Text(kMessageNoneInReach)) == 0) {
            // After a no, the cards lose their pressed and hovered look and the choice is cleared,
            // so the player starts afresh.
            for (CQorvuStrNarButton* card : m_cards) {
                if (card != nullptr) {
                    card->m_flags &= ~(ViewFlags::kPressed | ViewFlags::kHovered);
                    card->Refresh();
                }
            }
            SelectCard(-1);
            return false;
        }
    }
    return true;
}

void CHisakuCmdDialog::SelectCard(int card)
{
    // The range is tested before the slot is read. An empty slot or a number out of range, such as
    // -1, clears the choice.
    m_selectedCard = card >= 0 && card < kSlots && Hisaku(m_slots[card]) != nullptr ? card : -1;
    RefreshCards();
}

// Clearing the shown mark lets the message appear once more for this set-up. An incoming card that
// isn't valid selects the general wording.
void CHisakuCmdDialog::SetDiscardPrompt(int incoming, bool suppressed)
{
    m_promptHisaku = incoming;
    m_promptSuppressed = suppressed ? 1 : 0;
    m_promptShown = 0;
}

void CHisakuCmdDialog::Open()
{
    BuildFrame();
    // Counted before the buttons are made, since the width and position of the row depend on it.
    m_cardCount = 0;
    for (int s = 0; s < kSlots; ++s) {
        m_cardCount += Hisaku(m_slots[s]) != nullptr ? 1 : 0;
    }
    CreateButtons();
    // The preset is chosen only once the cards exist, so that its card can be latched. A negative
    // preset means none, which also keeps empty slots from matching.
    for (int s = 0; s < kSlots; ++s) {
        if (m_preset >= 0 && m_slots[s] == m_preset) {
            SelectCard(s);
        }
    }
    // The inner panel behind the cards; the diplomacy picker's sits lower, under its texts.
    DrawDialogFrame(*this, 65, 699, 707, Rect{24, m_mode == 2 ? 52 : 20, 976, 350});
    CStrategyBaseCmdDialog2::Open();
    UpdateControls();
}

void CHisakuCmdDialog::CreateButtons()
{
    CStrategyBaseCmdDialog2::CreateButtons();
    // The base class's buttons are made on each call, but the cards only if there are any to show
    // and none exist yet.
    if (m_cardCount == 0 || m_contentView == nullptr || m_cards[0] != nullptr || m_cards[1] != nullptr ||
        m_cards[2] != nullptr) {
        return;
    }
    // Two cards take 2 * kCardWidth + 16 pixels: spacing lies only between cards, which keeps the
    // row centred.
    const int rowWidth = m_cardCount * kCardWidth + (m_cardCount - 1) * kCardSpacing;
    int x = (m_dialogRect.w - rowWidth) / 2;
    const int y = 30 + (m_mode == 2 ? 32 : 0);
    ovgl::IMemoryAllocator* allocator = OrRootAllocator(m_setup.allocator);
    m_cardGroup =
        MakeButtonGroup(allocator, m_setup.priority + 4, m_contentView, Rect{x, y, rowWidth, kCardHeight}, kSlots);
    x = 0; // inside the group
    // Empty slots leave no gap, yet the id follows the slot and not the place. With slots 4, -1
    // and 7, the second card shown has the id kFirstCardId + 2.
    for (int s = 0; s < kSlots; ++s) {
        const CHisaku* hisaku = Hisaku(m_slots[s]);
        if (hisaku == nullptr) {
            continue;
        }
        CQorvuStrNarButton* card = AddGroupTextButton(m_cardGroup, allocator, kFirstCardId + s, m_setup.priority + 5,
                                                      Rect{x, 0, kCardWidth, kCardHeight}, "", 362);
        if (card == nullptr) {
            continue;
        }
        MakeCardStates(card, m_slots[s], allocator);
        card->Refresh();
        m_cards[s] = card;
        x += kCardWidth + kCardSpacing;
        // In mode 0 an unflagged card stays visible but can't be clicked, and its narration gives
        // the reason.
        if (m_cards[s] != nullptr && m_mode == 0 && !hisaku->IsFlagged()) {
            m_cards[s]->SetEnabled(0);
            m_cards[s]->SetDisabledNarration(Text(kMessageBattleOnly));
        }
    }
}

void CHisakuCmdDialog::DestroyButtons()
{
    // The cards are freed while their group still exists, and the group while the content view
    // does.
    for (CQorvuStrNarButton*& card : m_cards) {
        FreeGroupMember(m_cardGroup, card, m_setup.allocator);
    }
    FreeChild(m_contentView, m_cardGroup, m_setup.allocator);
    CStrategyBaseCmdDialog2::DestroyButtons();
}

int CHisakuCmdDialog::AttachSprites()
{
    ReinsertChild(m_contentView);
    return CStrategyBaseCmdDialog2::AttachSprites();
}

int CHisakuCmdDialog::DetachSprites()
{
    DestroyButtons();
    return CStrategyBaseCmdDialog2::DetachSprites();
}

void MakeCardStates(CQorvuStrNarButton* button, int hisaku, ovgl::IMemoryAllocator* allocator)
{
    MakeCardStatesWith(
        button, [hisaku](CQorvuSurface* surface, int w, int h) { DrawHisakuCard(hisaku, surface, w, h); }, allocator);
}

// Draws a card into each base surface of the button, with the given drawer. MakeCardStates uses it
// for the secret strategy cards.
void MakeCardStatesWith(CQorvuStrNarButton* button, const CardDrawer& draw, ovgl::IMemoryAllocator* allocator)
{
    if (button == nullptr || !draw) {
        return;
    }
    const Rect whole{0, 0, button->m_w, button->m_h};
    for (int state = 0; state < CQorvuButton::kStateCount; ++state) {
        CQorvuSurface* base = button->m_baseSurfaces[state];
        // A surface smaller than the button is left alone, so the drawer can rely on the full
        // width and height being there.
        if (base == nullptr || base->Width() < whole.w || base->Height() < whole.h) {
            continue;
        }
        // The plate the button was made with is wiped first; otherwise it could show through where
        // the drawer paints nothing.
        base->FillRect(whole, 0, 0);
        draw(base, whole.w, whole.h);
        // The card is blended with itself to change its brightness. States 0 and 2 keep the card
        // as drawn.
        if (state == 1 || state == 3) {
            BlitRectAlpha(whole, whole, base, base, 204, BlitFilter::None, BlitOp::AddBlend); // hover: brighter
        } else if (state >= 4) {
            BlitRectAlpha(whole, whole, base, base, 128, BlitFilter::None, BlitOp::SubBlend); // disabled: darker
        }
        // The frame comes after the blending, so it is neither brightened nor darkened with the
        // card.
        DrawButtonStateFrame(base, allocator != nullptr ? allocator : ovgl::GetRootAllocator(), state, 1, whole);
    }
    // The states shown are composed from the bases: without this they kept the empty plates the
    // button was made with, and the cards never showed.
    button->ComposeStates();
}

void CHisakuCmdDialog::RefreshCards()
{
    // The chosen card is the group's latched one; no choice leaves every card up.
    ShowGroupChoice(m_cardGroup, m_selectedCard >= 0 ? m_cards[m_selectedCard] : nullptr);
}

void CHisakuCmdDialog::UpdateControls()
{
    RefreshCards();
    // Only the discard choice ties the confirmation to a chosen card and shows a prompt; the other
    // modes stop here.
    if (m_mode != 3 || m_buttons[kButtonFirst] == nullptr) {
        return;
    }
    const bool chosen = m_selectedCard >= 0;
    m_buttons[kButtonFirst]->SetEnabled(chosen ? 1 : 0);
    m_buttons[kButtonFirst]->SetDisabledNarration(chosen ? "" : Text(kMessageNoneChosen));
    if (m_promptSuppressed == 0 && m_promptShown == 0) {
        // Marked before the message is shown, so an update that runs while it is open doesn't show
        // it a second time.
        m_promptShown = 1;
        if (Hisaku(m_promptHisaku) != nullptr) {
            CCommandMessage(kMessageGiveUpFor).Hisaku(0, m_promptHisaku).Show();
        } else {
            CCommandMessage(kMessageGiveUpOne).Show();
        }
    }
}

void CHisakuCmdDialog::OnEvent(ViewEvent& event)
{
    // Card clicks are handled here in full and are not passed on to the base class; all other
    // events are.
    if (event.code == kEventClick && event.id >= kFirstCardId && event.id < kFirstCardId + kSlots) {
        const int card = event.id - kFirstCardId;
        SelectCard(card);
        if (m_mode == 0) {
            // A declined confirmation leaves the dialog open with no card chosen.
            if (m_selectedCard >= 0 && ConfirmChoice(m_slots[card])) {
                EndOk();
            }
            return;
        }
        UpdateControls();
        return;
    }
    CStrategyBaseCmdDialog2::OnEvent(event);
}

void CHisakuCmdDialog::EndOk()
{
    // Confirming without a card is ignored in the discard choice. The other modes may end with
    // none, and the selection then holds -1.
    if (m_mode == 3 && m_selectedCard < 0) {
        return;
    }
    m_selection.hisaku = m_selectedCard >= 0 ? m_slots[m_selectedCard] : -1;
    m_selection.force = m_force != nullptr ? m_force->GetIndex() : -1;
    CStrategyBaseCmdDialog2::EndOk();
}

int RunHisakuCommand(ovgl::IMemoryAllocator* allocator, int city, CView* owner)
{
    CCity* c = GetCity(city);
    CDistrict* district = c != nullptr ? GetDistrict(c->GetDistrictIndex()) : nullptr;
    CForce* force = district != nullptr ? GetForce(district->GetForceIndex()) : nullptr;
    if (force == nullptr) {
        LogLine(FormatScratchString(GetScratchRing(), "secret strategy: city %d has no force\n", city));
        return 0;
    }
    // Lives outside the inner block because it is still needed after the dialog is gone.
    HisakuUseSelection selection;
    {
        CHisakuCmdDialog dialog;
        DialogSetup setup;
        InitDialogSetup(&setup);
        setup.allocator = allocator != nullptr ? allocator : ovgl::GetRootAllocator();
        setup.width = 1024;
        setup.height = 390;
        setup.dialogId = 12;
        dialog.Setup(setup);
        // There is no confirmation button here: clicking a card takes its place, and the second
        // button backs out.
        dialog.m_dialogOptions = CQorvuDialog::kSecondButton;
        dialog.SetDistrict(district);
        dialog.SetForce(force);
        dialog.SetMode(0);
        // The chosen card's reach is shown on the map; backing out of the map chooses again.
        for (;;) {
            // Any result other than 1 ends the command with nothing used.
            if (dialog.DoModalOver(owner) != 1) {
                dialog.DestroyButtons();
                return 0;
            }
            dialog.GetSelection(&selection);
            // The selection is read first, then the buttons are freed before the map opens over
            // the same owner. If the map is backed out of, the next pass runs the dialog again.
            dialog.DestroyButtons();
            if (ShowHisakuArea(allocator, city, selection.hisaku, owner) != 0) {
                break;
            }
        }
    }
    // Runs only after the dialog has been destroyed, with a card confirmed both in the dialog and
    // on the map.
    CarryOutHisaku(selection);
    return 1;
}

int ShowHisakuArea(ovgl::IMemoryAllocator* allocator, int city, int hisaku, CView* owner)
{
    const CCity* c = GetCity(city);
    const CForce* force = c != nullptr ? c->GetForce() : nullptr;
    if (force == nullptr || Hisaku(hisaku) == nullptr) {
        return 0;
    }
    int marks[kCityCount] = {};
    FillHisakuArea(hisaku, force->GetIndex(), marks);
    uint32_t colours[kCityCount];
    // The map set-up takes its city values through the colour field, so the marks are converted
    // and passed that way. The array has to stay alive until the map dialog returns.
    for (int i = 0; i < kCityCount; ++i) {
        colours[i] = uint32_t(marks[i]);
    }
    SetRegionMapShownHisaku(hisaku);
    MiddleMapSetup setup;
    InitMiddleMapSetup(&setup);
    setup.priority = 0x50100;
    setup.mode = kRegionMapHisakuArea;
    setup.colours = colours;
    setup.count = kCityCount;
    setup.buttonStyle = kMapStyleConfirm;
    return RunRegionMapDialog(OrRootAllocator(allocator), owner, setup);
}

int ChooseHisakuToDiscard(int force, int incoming, int dialogId)
{
    return ChooseHisakuToDiscardIn(force, incoming, dialogId, kDiscardDialogHeight);
}

// Gives only the card or -1, so a cancel and a cut wait look the same. Callers that must tell them
// apart use AskHisakuToDiscard.
int ChooseHisakuToDiscardIn(int force, int incoming, int dialogId, int height)
{
    int chosen = -1;
    AskHisakuToDiscard(force, incoming, dialogId, height, &chosen);
    return chosen;
}

void SetUpHisakuDialog(CHisakuCmdDialog& dialog, int height, int dialogId)
{
    DialogSetup setup;
    InitDialogSetup(&setup);
    setup.allocator = ovgl::GetRootAllocator();
    setup.width = 1024;
    setup.height = height;
    setup.dialogId = dialogId;
    dialog.Setup(setup);
}

// Returns 1 with the card in *chosen, 0 when the player gave no usable answer, and -1 when the
// force is missing or the wait was cut. *chosen is -1 in the last two cases.
int AskHisakuToDiscard(int force, int incoming, int dialogId, int height, int* chosen)
{
    *chosen = -1;
    CForce* f = GetForce(force);
    if (f == nullptr) {
        return -1;
    }
    CHisakuCmdDialog dialog;
    SetUpHisakuDialog(dialog, height, dialogId);
    dialog.m_dialogOptions = CQorvuDialog::kFirstButton | CQorvuDialog::kSecondButton;
    dialog.SetForce(f);
    dialog.SetMode(3);
    dialog.SetPreset(-1);
    dialog.SetDiscardPrompt(incoming, false);
    const int result = dialog.DoModalOver(nullptr);
    // A choice counts only if it differs from the incoming card and the force still holds it;
    // otherwise *chosen stays -1.
    if (result == 1) {
        HisakuUseSelection selection;
        dialog.GetSelection(&selection);
        *chosen = selection.hisaku != incoming && f->HasHisaku(selection.hisaku) ? selection.hisaku : -1;
    }
    // Read right after the run, before another modal loop could replace the answer.
    const bool cut = LastModalLoopWasCut() != 0;
    dialog.DestroyButtons();
    // A valid choice wins even if the wait was cut; without one, a cut or a negative result gives
    // -1 and a plain cancel gives 0.
    return *chosen >= 0 ? 1 : cut || result < 0 ? -1 : 0;
}

namespace {

// Fixes the completion dialog's id and height so that the question fits the DiscardAsker
// signature.
int AskOnCompletion(int force, int incoming, int* chosen)
{
    return AskHisakuToDiscard(force, incoming, kCompletionDiscardDialogId, kCompletionDialogHeight, chosen);
}

} // namespace

int SwapInDevelopedHisaku(int newHisaku, int force)
{
    return SwapInDevelopedHisakuWith(newHisaku, force, &AskOnCompletion);
}

// The way of asking is passed in, so the swap does not depend on a particular dialog. The result
// is 1 on every path and so doesn't tell whether a swap took place.
int SwapInDevelopedHisakuWith(int newHisaku, int force, DiscardAsker ask)
{
    CForce* f = GetForce(force);
    if (f == nullptr || ask == nullptr) {
        return 1;
    }
    // A finished development is not thrown away by a cancel: the choice is asked again until one is
    // given up. Only a program that is leaving (the wait refused) keeps the three.
    int chosen = -1;
    int answer = 0;
    // An asker that keeps returning 0 keeps this loop running, so it must return a negative value
    // once it can no longer ask.
    while ((answer = ask(force, newHisaku, &chosen)) == 0) {
    }
    // The second test covers an asker that reports success without naming a card; nothing is
    // removed then.
    if (answer < 0 || chosen < 0) {
        LogLine(FormatScratchString(GetScratchRing(), "secret strategy: %d declined, three are kept\n", newHisaku));
        return 1;
    }
    CCommandMessage(10252).Hisaku(0, chosen).Show();
    // The old card is removed first, so that its slot is free when the new one is added.
    f->RemoveHisaku(chosen);
    f->AddHisaku(newHisaku);
    return 1;
}
