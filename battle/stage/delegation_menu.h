#pragma once

#include <cstdint>

#include "battle/stage/battle_move_window.h"

class CGroupButton;

// The delegation menu: for the army page of the command window, which of the four groups of
// decisions the computer takes ("自動") and which the player keeps ("手動").
class CBtlIninMenu : public CBtlMoveWindow {
public:
    static constexpr int kGroups = 4;
    static constexpr int32_t kFirstButtonId = 0x5000; // + button x 4 + group
    static constexpr int32_t kCloseId = 0x5100;
    static constexpr int32_t kFrameImage = 2771;
    static constexpr int kRowPitch = 39;

    CBtlIninMenu();
    ~CBtlIninMenu() override;

    void ReleaseSprite() override;
    void SetVisible(int flag) override;
    void OnEvent(ViewEvent& event) override;
    void SetWindowPriority(uint32_t priority) override;

    CBtlStrButton* GetButton(int group, int button) { return &m_buttons[group][button]; }
    CBtlStrButton* GetCloseButton() { return &m_close; }
    CGroupButton* GetGroup(int group) { return m_groups[group]; }

    int32_t m_page = 0;
    int32_t m_built = 0;
    int32_t m_buttonSetsHeld = 0; // image sets 6 to 9, held for the buttons' plates

private:
    friend int BuildDelegationMenu(CBtlIninMenu* menu, CView* owner, uint32_t priority);
    // The menu at its place from the owner's, moved back inside a screen of w x h where it would run
    // past an edge (at 1280 x 720 it stood 20 pixels over the bottom, its close button cut).
    void PlaceDelegationMenu(CBtlIninMenu* menu, const CView* owner, int w, int h);
    CGroupButton* m_groups[kGroups] = {};
    CBtlStrButton m_buttons[kGroups][2];
    CBtlStrButton m_close;
};

// Where the menu stands from the player's command window.
constexpr FieldPoint kDelegationMenuOffset{520, -20};
// The window at (520, -20) from the owner, hidden at first. 0 when it cannot be made.
int BuildDelegationMenu(CBtlIninMenu* menu, CView* owner, uint32_t priority);
// The menu at its place from the owner's, moved back inside a screen of w x h where it would run
// past an edge (at 1280 x 720 it stood 20 pixels over the bottom, its close button cut).
void PlaceDelegationMenu(CBtlIninMenu* menu, const CView* owner, int w, int h);
void SetDelegationPage(CBtlIninMenu* menu, int page);
// Whether the buttons take input.
void SetDelegationButtons(CBtlIninMenu* menu, int manual);
void SelectDelegationButton(CBtlIninMenu* menu, int group, int button);
// The groups show the delegation flags of the page.
void ShowDelegationOfPage(CBtlIninMenu* menu);

// The battle scene's one menu.
CBtlIninMenu* GetDelegationMenu();
void CloseDelegationMenu();
