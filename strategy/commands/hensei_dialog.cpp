/*
 * Lets the player move cities between the corps of a force on the region map and applies the
 * result only after confirmation. The dialog and its map share one block: the map receives a
 * pointer to it on opening and edits it on clicks, and the dialog then redraws its corps buttons,
 * the map and the confirmation from it. Setup has to fill the block before the dialog opens,
 * because the buttons take their captions and colours from it. The command function at the end
 * checks the city, runs the dialog and hands a copy of the block over to be carried out.
 */
#include "strategy/commands/hensei_dialog.h"

#include <algorithm>
#include <cstring>

#include "blit/surface.h"
#include "info/pick_state.h"
#include "platform/ring_string_buffer.h"
#include "strategy/commands/command_messages.h"
#include "strategy/commands/command_picks.h"
#include "strategy/commands/region_map_info.h"
#include "ui/draw/button_images.h"
#include "ui/draw/draw_utils.h"
#include "ui/widget/dialog_controls.h"
#include "ui/widget/group_button.h"
#include "ui/widget/message_window.h"
#include "ui/widget/str_button.h"
#include "world/city.h"
#include "world/district.h"
#include "world/person.h"

namespace {

constexpr int kMessageNothingMoved = 10836;
constexpr int kMessageDiscardChanges = 10837;
constexpr int kHelpTopic = 619;
constexpr int kDialogId = 48;
constexpr int kDialogHeight = 422;
constexpr uint32_t kMapPriority = 0x50001;

// Under the panel and its badges: two rows of two corps buttons.
constexpr Rect kCorpsArea{684, 324, 328, 78};
constexpr int kCorpsButtonWidth = 160;
constexpr int kCorpsButtonHeight = 36;
constexpr int kSquareSize = 12;

// The first and last slots have a plate of their own; the two in between share one.
int SlotImageGroup(int slot)
{
    return slot == 0 ? 374 : slot == kOrganisationSlots - 1 ? 398 : 386;
}

// Relative to the button group, not to the dialog. Slot 3 gets x = 1 * (328 - 160) = 168 and y = 1
// * (78 - 36) = 42, so it ends exactly at the area's right and lower edges.
Rect SlotRect(int slot)
{
    return Rect{(slot % 2) * (kCorpsArea.w - kCorpsButtonWidth), (slot / 2) * (kCorpsArea.h - kCorpsButtonHeight),
                kCorpsButtonWidth, kCorpsButtonHeight};
}

// The corps' map colour at full strength: the tints run to 0x40 a channel.
uint32_t SquareColour(int slot)
{
    // Each channel is multiplied by 4 and capped: 0x20 becomes 128, while 0x40 would give 256 and
    // is held at 255. Without the cap it would spill into the next channel. The alpha is always
    // full, so the result is never 0, the value that means no square.
    const uint32_t tint = GetCorpsFillTint(slot, 1);
    uint32_t colour = 0xFF000000u;
    for (int shift : {16, 8, 0}) {
        colour |= uint32_t(std::min<uint32_t>(((tint >> shift) & 0xFFu) * 4, 255)) << shift;
    }
    return colour;
}

// A corps button: the caption with a square of the corps' colour to its left, in every state.
class CCorpsSlotButton : public CQorvuStrNarButton {
public:
    // The base class rebuilds the state surfaces first; a square painted before that would be
    // lost. It has to be painted again on each rebuild, which is why it is done in this override.
    void ComposeStates() override
    {
        CQorvuStrNarButton::ComposeStates();
        if (m_square == 0) {
            return;
        }
        // The caption is taken as centred with 10 pixels a character. On a button 160 wide, 7
        // characters give (160 - 70) / 2 - 12 = 33, so the square ends where the caption starts.
        const int x = (m_w - int(std::strlen(m_caption)) * 10) / 2 - kSquareSize;
        const int y = (m_h - kSquareSize) / 2;
        for (int i = 0; i < kStateCount; ++i) {
            CQorvuSurface* state = m_stateSurfaces[i];
            if (state == nullptr) {
                return;
            }
            // States 2 and 3 are the pressed ones; the square shifts by the pressed offset there.
            const bool pressed = i == 2 || i == 3;
            const int dx = pressed ? m_pressedOffset.x : 0;
            const int dy = pressed ? m_pressedOffset.y : 0;
            state->FillRect(Rect{x + dx, y + dy, kSquareSize, kSquareSize}, 0, m_square);
        }
    }

    // 0 means that no square is drawn. Set it before the button's states are composed.
    uint32_t m_square = 0;
};

} // namespace

CHenseiCmdDialog::~CHenseiCmdDialog()
{
    CHenseiCmdDialog::DestroyButtons();
}

// The block must be filled before opening. When the city, its force or the ruler is missing,
// m_valid is 0 and the command function does not open the dialog.
void CHenseiCmdDialog::Setup(const DialogSetup& setup, int city)
{
    CQorvuDialog::Setup(setup);
    m_currentCity = city;
    m_valid = FillOrganisationBlock(city, &m_block);
}

int CHenseiCmdDialog::GetBlock(OrganisationBlock* out) const
{
    *out = m_block;
    return 1;
}

void CHenseiCmdDialog::Open()
{
    // Replaces the city mode handed over with the map set-up. Mode and block are both set before
    // the base class opens the map, so that it starts out with them.
    m_mapSetup.mode = kRegionMapOrganisation;
    m_map.SetOrganisationData(&m_block);
    CMiddleMapDialog::Open();
    // A freshly filled block has no changes, so the confirmation starts disabled and its narration
    // says why.
    EnableWithNarration(m_buttons[kButtonFirst], false, MessageNarration(kMessageNothingMoved));
    m_map.RefreshOrganisation();
}

void CHenseiCmdDialog::CreateButtons()
{
    // The group pointer also serves as the sign that the buttons exist, so a second call does not
    // create them again.
    if (m_contentView != nullptr && m_corpsGroup == nullptr &&
        (m_corpsGroup = MakeView<CGroupButton>(m_setup.allocator)) != nullptr) {
        m_corpsGroup->Create(m_setup.allocator, kOrganisationSlots, m_setup.priority + 1, kCorpsArea, m_contentView);
        m_corpsGroup->m_parent = nullptr;
        m_contentView->AddChild(m_corpsGroup);
        CHeldButtonImageSets held;
        // Held while the dialog is open: a merged corps' button takes its plate again.
        HoldImageSets10To21(1);
        // An empty slot still gets a button, blank and disabled, so that index, id and place agree
        // for all four slots.
        for (int t = 0; t < kOrganisationSlots; ++t) {
            auto* button = MakeView<CCorpsSlotButton>(m_setup.allocator);
            if (button == nullptr) {
                continue;
            }
            const Rect rect = SlotRect(t);
            button->Create(m_setup.allocator, kFirstSlotId + t, m_setup.priority + 2, m_corpsGroup, rect);
            ApplyStrButtonImageSet(SlotImageGroup(t), button);
            const CDistrict* corps = GetDistrict(m_block.corps[t]);
            const Rect whole{0, 0, rect.w, rect.h};
            if (corps == nullptr) {
                button->SetText("", &whole, 2);
                button->SetEnabled(0);
            } else {
                button->m_square = SquareColour(t);
                button->SetText(FormatScratchString(GetScratchRing(), " %s", corps->GetCommanderFullName()), &whole, 2);
                button->SetEnabled(1);
            }
            button->Refresh();
            button->m_parent = nullptr;
            m_corpsGroup->AddButton(button);
            m_corpsButtons[t] = button;
        }
        const int ruler = m_block.rulerSlot;
        if (ruler >= 0 && ruler < kOrganisationSlots && m_corpsButtons[ruler] != nullptr) {
            m_corpsGroup->Select(m_corpsButtons[ruler], 0);
        }
        // Keeps the block in step with the button latched above: clicked cities go to the ruler's
        // corps until another is chosen.
        m_block.selectedSlot = ruler;
    }
    CMiddleMapDialog::CreateButtons();
}

void CHenseiCmdDialog::DestroyButtons()
{
    // The buttons go before the group that holds them. The hold on the image sets is released only
    // if the group existed, which pairs it with the one taken on creation.
    for (CQorvuStrNarButton*& button : m_corpsButtons) {
        FreeChild(m_corpsGroup, button, m_setup.allocator);
    }
    if (m_corpsGroup != nullptr) {
        FreeChild(m_contentView, m_corpsGroup, m_setup.allocator);
        HoldImageSets10To21(0);
    }
    CMiddleMapDialog::DestroyButtons();
}

void CHenseiCmdDialog::UpdateCorpsButtons()
{
    for (int s = 0; s < kOrganisationSlots; ++s) {
        auto* button = static_cast<CCorpsSlotButton*>(m_corpsButtons[s]);
        // Skips corps that still exist and buttons already blank and disabled, including slots
        // empty from the start, so calling this after each click costs little.
        if (button == nullptr || m_block.corps[s] != -1 ||
            (button->m_square == 0 && !button->HasFlags(ViewFlags::kEnabled))) {
            continue;
        }
        // Merged away: a blank plate that cannot be chosen.
        button->SetEnabled(0);
        ApplyStrButtonImageSet(SlotImageGroup(s), button);
        button->m_square = 0;
        const Rect whole{0, 0, button->m_w, button->m_h};
        button->SetText(" ", &whole, 2);
        button->Refresh();
    }
}

void CHenseiCmdDialog::UpdateControls()
{
    UpdateCorpsButtons();
    m_map.RefreshOrganisation();
    UpdateInfoValues(m_currentCity);
}

void CHenseiCmdDialog::UpdateConfirmButton()
{
    // The confirmation goes off again when the moves cancel each other out.
    EnableWithNarration(m_buttons[kButtonFirst], IsChanged() != 0, MessageNarration(kMessageNothingMoved));
    if (m_buttons[kButtonFirst] != nullptr) {
        m_buttons[kButtonFirst]->Refresh();
    }
}

void CHenseiCmdDialog::SelectSlot(int slot)
{
    // A slot whose corps was merged away is refused, so no city can be sent to a corps that is
    // gone.
    if (slot < 0 || slot >= kOrganisationSlots || m_block.corps[slot] == -1) {
        return;
    }
    m_block.selectedSlot = slot;
    const int rulerCity = m_block.commanderCity[m_block.rulerSlot];
    // Marks the cities now in this slot. The ruler's city is marked whichever slot is chosen, as
    // it can't be moved.
    for (int c = 0; c < kCityCount; ++c) {
        if (m_records[c].enabled != 0) {
            m_records[c].selected = m_block.cities[c].newSlot == slot || c == rulerCity ? 1 : 0;
        }
    }
    // A click may have latched the button already; the group is told only when it shows another
    // one.
    if (m_corpsGroup != nullptr && m_corpsButtons[slot] != nullptr &&
        m_corpsGroup->GetCurrent() != m_corpsButtons[slot]) {
        m_corpsGroup->Select(m_corpsButtons[slot], 0);
    }
    m_map.RefreshOrganisation();
}

void CHenseiCmdDialog::OnEvent(ViewEvent& event)
{
    if (m_ended != 0) {
        return;
    }
    CMiddleMapDialog::OnEvent(event);
    // The base class may have ended the dialog while handling the event, so this is tested a
    // second time.
    if (m_ended != 0) {
        return;
    }
    const int hovered = m_map.m_hoveredCity;
    // Mouse moves arrive often; the panel is refreshed only when the pointer reaches a different
    // city.
    if (event.code == kEventMouseMove && hovered != -1 && hovered != m_shownCity) {
        UpdateInfoValues(hovered);
        m_shownCity = hovered;
    }
    if (event.code != kEventClick) {
        return;
    }
    // The id gives the slot: kFirstSlotId + 2 is slot 2. Ids of other controls fall outside 0 to 3
    // and are ignored.
    const int slot = event.id - kFirstSlotId;
    if (slot >= 0 && slot < kOrganisationSlots && slot != m_block.selectedSlot && m_corpsButtons[slot] != nullptr &&
        m_corpsButtons[slot]->HasFlags(ViewFlags::kEnabled)) {
        SelectSlot(slot);
    }
    // Done for every click, not just for corps buttons, because a click on the map may have
    // changed the block.
    UpdateControls();
    UpdateConfirmButton();
}

void CHenseiCmdDialog::EndOk()
{
    if (IsChanged() == 0) {
        return; // the confirmation is off until a city moved
    }
    // Set first, so that events arriving during the closing are ignored.
    m_ended = 1;
    CStrategyBaseCmdDialog2::EndOk();
}

void CHenseiCmdDialog::EndCancel()
{
    // The question appears only if something would be lost; answering no keeps the dialog open
    // with its edits.
    if (IsChanged() != 0 && AskYesNo(MessageNarration(kMessageDiscardChanges)) == 0) {
        return;
    }
    m_ended = 1;
    CStrategyBaseCmdDialog2::EndCancel();
}

void RunHenseiCommand(ovgl::IMemoryAllocator* allocator, CView* owner, int city)
{
    const CCity* subject = GetCity(city);
    if (subject == nullptr || CheckHenseiAvailable(city) == 0) {
        return;
    }
    PickItem items[kCityCount];
    // The entries stand in city order, so an index is the city's number. Only cities of the same
    // force can be chosen.
    for (int i = 0; i < kCityCount; ++i) {
        CCity* c = GetCity(i);
        items[i] = PickItem{c, c != nullptr && c->GetForceIndex() == subject->GetForceIndex() ? 1 : 0, 0};
    }
    MiddleMapSetup setup;
    InitMiddleMapSetup(&setup);
    setup.mode = kRegionMapCities; // the dialog turns it into the organisation when it opens
    setup.items = items;
    setup.count = kCityCount;
    setup.priority = kMapPriority;
    setup.buttonStyle = kMapStyleConfirm;
    setup.minimum = -1;
    setup.maximum = -1;
    setup.spare = -1;

    auto* dialog = new CHenseiCmdDialog;
    DialogSetup dialogSetup;
    InitDialogSetup(&dialogSetup);
    dialogSetup.allocator = OrRootAllocator(allocator);
    dialogSetup.priority = 0x50000;
    dialogSetup.width = 1024;
    dialogSetup.height = kDialogHeight;
    dialogSetup.dialogId = kDialogId;
    dialog->Setup(dialogSetup, city);
    dialog->m_dialogOptions = CQorvuDialog::kFirstButton | CQorvuDialog::kSecondButton;
    dialog->SetMapSetup(setup);
    dialog->m_helpTopic = kHelpTopic;
    // Any result other than 1 drops the edits, and the world stays as it was.
    if (dialog->m_valid != 0 && dialog->DoModalOver(owner) == 1) {
        auto* block = new OrganisationBlock;
        dialog->GetBlock(block);
        ApplyOrganisation(*block);
        delete block;
    }
    delete dialog;
}
