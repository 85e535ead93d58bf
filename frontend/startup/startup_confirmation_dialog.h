#pragma once

#include <cstdint>

#include "frontend/startup/tie_in_pages.h"
#include "ui/sprite/image_sprite.h"

class CParamView2;

// The sum of the game about to start: the scenario, the player's force with its ruler's face, and
// the ten game settings of the settings step.
class CStartupConfirmationView : public CView {
public:
    static constexpr int kRowCount = 10;

    CStartupConfirmationView() = default;
    ~CStartupConfirmationView() override;

    void Create(ovgl::IMemoryAllocator* allocator, int scenario, int32_t id, uint32_t priority, const Rect& rect,
                CView* parent, int force);
    void ReleaseSprite() override;
    void SetVisible(int flag) override;
    int AttachSprites() override;

    ovgl::IMemoryAllocator* m_viewAllocator = nullptr;
    CStartupPageParts m_parts;
    CImageSprite m_faceSprite;
    int32_t m_scenarioLine = -1, m_forceLine = -1; // part indices
    CParamView2* m_settingsHeader = nullptr;
    CParamView2* m_rows[kRowCount] = {};
    int32_t m_scenario = -1;
    int32_t m_force = -1;
};

// The value text of confirmation row `row` for the setting `value`; "" outside either table.
const char* GetConfirmationValueText(int row, int value);

// OK starts the game (1), back returns to the settings (0).
class CStartupConfirmationDialog : public CStartupTieInPageDialog {
public:
    CStartupConfirmationDialog();
    void SetupConfirmation(const DialogSetup& setup, int scenario, int force);
    CStartupConfirmationView* View() const { return static_cast<CStartupConfirmationView*>(m_view); }

    int32_t m_scenario = -1;
    int32_t m_force = -1;

protected:
    CView* MakePageView() override;
};

// The start menu's confirmation step: 1 on OK.
int RunStartupConfirmation(ovgl::IMemoryAllocator* allocator, int scenario, int force);
