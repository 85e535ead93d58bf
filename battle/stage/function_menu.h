#pragma once

#include <cstdint>

#include "ui/view/window.h"
#include "ui/widget/str_button.h"

class CBtlSceneManager;

// The battle's function menu: help, settings, back to the start menu, quit, back.
class CBtlKinouWin : public CWindow {
public:
    static constexpr int kWidth = 294;
    static constexpr int kHeight = 292;
    static constexpr int kButtons = 5;
    static constexpr int32_t kFirstButtonId = 0x5200;
    static constexpr int32_t kHelpTopic = 478;

    enum Result : int32_t {
        kResultNone = -1,
        kResultStartMenu = 1,
        kResultQuit = 2,
        kResultBack = 3,
        kResultSettings = 4,
    };

    CBtlKinouWin();
    ~CBtlKinouWin() override;

    void OnEvent(ViewEvent& event) override;
    void OnRButtonUp(const InputMessage& message) override;
    void Open() override;
    void Close() override;
    // Runs the menu until a result; returns it.
    virtual int32_t RunModal();
    virtual void CreateButtons();
    virtual void DestroyButtons();
    virtual void PlaceMenu();

    CQorvuStrButton* GetButton(int index) { return &m_buttons[index]; }
    void SetResult(int32_t result);

    int32_t m_result = kResultNone;
    // The menu's own flags, kept apart from the view's: 0x10000 there marks a window open, and
    // set from the start the menu never opened (it ran its loop unseen).
    uint32_t m_menuFlags = 0x1000u | 0x50000u;

private:
    // The framed page under the buttons, made when the menu opens.
    void BuildPage();

    CQorvuStrButton m_buttons[kButtons];
    CView* m_previousInputRoot = nullptr;
    CQorvuSurface* m_page = nullptr;
    bool m_buttonSetsHeld = false;
};

// Runs the menu over the battle and carries out the choice; returns the result.
int32_t RunBattleFunctionMenu(CBtlSceneManager* scene);
