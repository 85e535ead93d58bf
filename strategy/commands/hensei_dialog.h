#pragma once

#include <cstdint>

#include "strategy/commands/hensei_command.h"
#include "strategy/commands/middle_map_dialog.h"

namespace ovgl {
class IMemoryAllocator;
}

class CGroupButton;
class CQorvuStrNarButton;

// The unit organisation dialog: the region map in its organisation mode, with one button per corps
// slot choosing where clicked cities go. The map reads and writes the dialog's block; nothing in the
// world changes before the confirmation.
class CHenseiCmdDialog : public CMiddleMapDialog {
public:
    static constexpr int32_t kFirstSlotId = 0x7FFFFF;

    ~CHenseiCmdDialog() override;
    // The dialog's set-up and the block of the city's force (empty without the force or its ruler).
    void Setup(const DialogSetup& setup, int city);
    void Open() override;
    void CreateButtons() override;
    void DestroyButtons() override;
    void UpdateControls() override;
    virtual void UpdateCorpsButtons();
    void OnEvent(ViewEvent& event) override;
    void EndOk() override;
    void EndCancel() override;
    void SelectSlot(int slot);
    int IsChanged() const { return IsOrganisationChanged(m_block); }
    int GetBlock(OrganisationBlock* out) const;
    CQorvuStrNarButton* GetCorpsButton(int slot) const
    {
        return slot >= 0 && slot < kOrganisationSlots ? m_corpsButtons[slot] : nullptr;
    }

    CGroupButton* m_corpsGroup = nullptr;
    CQorvuStrNarButton* m_corpsButtons[kOrganisationSlots] = {};
    OrganisationBlock m_block{};
    int32_t m_shownCity = -1;
    int32_t m_valid = 0;

private:
    using CMiddleMapDialog::Setup;
    void UpdateConfirmButton();
};

void RunHenseiCommand(ovgl::IMemoryAllocator* allocator, CView* owner, int city);
