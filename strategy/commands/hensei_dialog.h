#pragma once

#include <cstdint>

#include "strategy/commands/command_dialog.h"
#include "strategy/commands/hensei_command.h"

namespace ovgl {
class IMemoryAllocator;
}

class CQorvuStrNarButton;

// The unit organisation dialog: one button per corps slot chooses where clicked cities go; the
// cities are clicked through the city pick. Nothing in the world changes before the confirmation.
class CHenseiCmdDialog : public CStrategyBaseCmdDialog2 {
public:
    enum : int32_t { kFirstSlotId = 6, kCitiesId = kFirstSlotId + kOrganisationSlots };

    ~CHenseiCmdDialog() override;
    void Init(int city);
    void Open() override;
    void CreateButtons() override;
    void DestroyButtons() override;
    int AttachSprites() override;
    int DetachSprites() override;
    void UpdateControls();
    void OnEvent(ViewEvent& event) override;
    void EndOk() override;
    void EndCancel() override;
    void SelectSlot(int slot);
    // A click on city c: a corps' commander city asks before its whole corps merges.
    void ClickCity(int city);
    void PickCities();
    // The cities a click may move: the force's, outside the selected slot, never the ruler
    // corps' commander city.
    int IsCityClickable(int city) const;
    int GetBlock(OrganisationBlock* out) const;

    int32_t m_cityIndex = -1;
    int32_t m_valid = 0;
    OrganisationBlock m_block{};
    CQorvuStrNarButton* m_slotButtons[kOrganisationSlots] = {};
    CQorvuStrNarButton* m_citiesButton = nullptr;
};

void RunHenseiCommand(ovgl::IMemoryAllocator* allocator, CView* owner, int city);
