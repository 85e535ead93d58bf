#include "strategy/commands/hensei_dialog.h"

#include <algorithm>

#include "platform/ring_string_buffer.h"
#include "strategy/commands/command_messages.h"
#include "strategy/commands/command_picks.h"
#include "strategy/commands/dialog_controls.h"
#include "ui/widget/message_window.h"
#include "ui/widget/str_button.h"
#include "world/city.h"
#include "world/district.h"
#include "world/person.h"

namespace {

constexpr int kMessageMergeCorps = 10833;
constexpr int kMessageNothingMoved = 10836;
constexpr int kMessageDiscardChanges = 10837;
constexpr int kHelpTopic = 619;

} // namespace

CHenseiCmdDialog::~CHenseiCmdDialog()
{
    CHenseiCmdDialog::DestroyButtons();
}

void CHenseiCmdDialog::Init(int city)
{
    m_cityIndex = city;
    m_valid = FillOrganisationBlock(city, &m_block);
}

int CHenseiCmdDialog::GetBlock(OrganisationBlock* out) const
{
    *out = m_block;
    return 1;
}

int CHenseiCmdDialog::IsCityClickable(int city) const
{
    if (city < 0 || city >= kCityCount || m_block.oldSlot[city] == -1) {
        return 0;
    }
    return m_block.newSlot[city] != m_block.selectedSlot && city != m_block.commanderCity[m_block.rulerSlot] ? 1 : 0;
}

void CHenseiCmdDialog::Open()
{
    BuildFrame();
    CreateButtons();
    CStrategyBaseCmdDialog2::Open();
    UpdateControls();
}

void CHenseiCmdDialog::CreateButtons()
{
    CStrategyBaseCmdDialog2::CreateButtons();
    if (m_contentView == nullptr || m_citiesButton != nullptr) {
        return;
    }
    for (int s = 0; s < kOrganisationSlots; ++s) {
        const CDistrict* corps = GetDistrict(m_block.corps[s]);
        const char* caption =
            corps != nullptr ? FormatScratchString(GetScratchRing(), " %s", corps->GetCommanderFullName()) : "";
        m_slotButtons[s] = MakeTextButton(m_setup.allocator, kFirstSlotId + s, m_setup.priority + 4, m_contentView,
                                          Rect{24 + 200 * s, 120, 190, 36}, caption);
    }
    m_citiesButton = MakeTextButton(m_setup.allocator, kCitiesId, m_setup.priority + 4, m_contentView,
                                    Rect{24, 200, 140, 36}, "都市一覧");
}

void CHenseiCmdDialog::DestroyButtons()
{
    for (CQorvuStrNarButton*& button : m_slotButtons) {
        FreeChild(m_contentView, button, m_setup.allocator);
    }
    FreeChild(m_contentView, m_citiesButton, m_setup.allocator);
    CStrategyBaseCmdDialog2::DestroyButtons();
}

int CHenseiCmdDialog::AttachSprites()
{
    if (m_contentView != nullptr) {
        if (m_contentView->m_parent == this) {
            RemoveChild(m_contentView);
        }
        AddChild(m_contentView);
    }
    return CStrategyBaseCmdDialog2::AttachSprites();
}

int CHenseiCmdDialog::DetachSprites()
{
    DestroyButtons();
    return CStrategyBaseCmdDialog2::DetachSprites();
}

void CHenseiCmdDialog::UpdateControls()
{
    for (int s = 0; s < kOrganisationSlots; ++s) {
        if (m_slotButtons[s] == nullptr) {
            continue;
        }
        if (m_block.corps[s] == -1) {
            // Merged away or never there.
            m_slotButtons[s]->SetText(" ", nullptr, 2);
            EnableWithNarration(m_slotButtons[s], false);
        } else {
            EnableWithNarration(m_slotButtons[s], true);
        }
    }
    EnableWithNarration(m_buttons[kButtonFirst], IsOrganisationChanged(m_block) != 0,
                        MessageNarration(kMessageNothingMoved));
}

void CHenseiCmdDialog::SelectSlot(int slot)
{
    if (slot >= 0 && slot < kOrganisationSlots && m_block.corps[slot] != -1) {
        m_block.selectedSlot = slot;
    }
    UpdateControls();
}

void CHenseiCmdDialog::ClickCity(int city)
{
    if (IsCityClickable(city) == 0) {
        return;
    }
    const int slot = m_block.oldSlot[city];
    if (m_block.commanderCity[slot] == city && m_block.newSlot[city] == slot) {
        const CCity* c = GetCity(city);
        const CDistrict* into = GetDistrict(m_block.corps[m_block.selectedSlot]);
        const int asked = CCommandMessage(kMessageMergeCorps)
                              .PersonId(0, c != nullptr ? c->GetGovernorId() : -1)
                              .PersonId(1, into != nullptr ? into->GetCommanderId() : -1)
                              .Ask();
        if (asked == 0) {
            return;
        }
    }
    MoveCityToSelectedSlot(&m_block, city);
    UpdateControls();
}

void CHenseiCmdDialog::PickCities()
{
    int32_t cities[kCityCount];
    int32_t selected[kCityCount] = {};
    int count = 0;
    for (int c = 0; c < kCityCount; ++c) {
        if (IsCityClickable(c) != 0) {
            cities[count++] = c;
        }
    }
    const int chosen = PickCity(this, 1, cities, selected, count);
    if (chosen >= 0) {
        ClickCity(cities[chosen]);
    }
    UpdateControls();
}

void CHenseiCmdDialog::OnEvent(ViewEvent& event)
{
    if (event.code == kEventClick) {
        if (event.id >= kFirstSlotId && event.id < kFirstSlotId + kOrganisationSlots) {
            SelectSlot(event.id - kFirstSlotId);
            return;
        }
        if (event.id == kCitiesId) {
            PickCities();
            return;
        }
    }
    CStrategyBaseCmdDialog2::OnEvent(event);
}

void CHenseiCmdDialog::EndOk()
{
    if (IsOrganisationChanged(m_block) == 0) {
        return;
    }
    CStrategyBaseCmdDialog2::EndOk();
}

void CHenseiCmdDialog::EndCancel()
{
    if (IsOrganisationChanged(m_block) != 0 && AskYesNo(MessageNarration(kMessageDiscardChanges)) == 0) {
        return;
    }
    CStrategyBaseCmdDialog2::EndCancel();
}

void RunHenseiCommand(ovgl::IMemoryAllocator* allocator, CView* owner, int city)
{
    if (GetCity(city) == nullptr || CheckHenseiAvailable(city) == 0) {
        return;
    }
    auto* dialog = new CHenseiCmdDialog;
    SetUpCommandDialog(*dialog, allocator, 1024, 422, 48);
    dialog->m_helpTopic = kHelpTopic;
    dialog->Init(city);
    if (dialog->m_valid != 0 && dialog->DoModalOver(owner) == 1) {
        auto* block = new OrganisationBlock;
        dialog->GetBlock(block);
        ApplyOrganisation(*block);
        delete block;
    }
    delete dialog;
}
