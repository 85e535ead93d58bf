#pragma once

#include <cstdint>

#include "strategy/commands/command_dialog.h"

class CQorvuStrNarButton;

// With three secret strategies held a new one takes the place of the one the player gives up
// (the new one itself among them).
class CHisakuDiscardDialog : public CStrategyBaseCmdDialog2 {
public:
    static constexpr int kChoiceCount = 4; // the three held, then the new one
    enum : int32_t { kFirstChoiceId = 6 };

    ~CHisakuDiscardDialog() override;
    void Init(int newHisaku, int force);
    void Open() override;
    void CreateButtons() override;
    void DestroyButtons() override;
    int AttachSprites() override;
    int DetachSprites() override;
    void UpdateControls();
    void OnEvent(ViewEvent& event) override;
    void EndOk() override;
    void Choose(int choice);
    // The choice carried out: 1 once something was given up.
    int Apply() const;

    int32_t m_force = -1;
    int32_t m_choices[kChoiceCount] = {-1, -1, -1, -1};
    int32_t m_chosen = -1;
    CQorvuStrNarButton* m_choiceButtons[kChoiceCount] = {};
};

// The seam of the development action: 1 when chosen, 0 when the player left the choice.
int ChooseHisakuToDiscard(int newHisaku, int force);
