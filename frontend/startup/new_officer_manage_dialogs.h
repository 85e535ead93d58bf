#pragma once

#include <cstdint>

#include "frontend/startup/startup_anime.h"
#include "frontend/startup/startup_base_dialog.h"
#include "ui/sprite/image_sprite.h"

class CParamView2;
class CQorvuButton;
class CQorvuStrNarButton;
class CStartupMap;

// The hub of the new officers' registration at game start: the counts, the new forces' rulers, the
// scenario and who holds which city, and five actions. It only reports the action chosen; the
// registration carries it out and opens the page again.
class CNewBushouManageDlg : public CStartupBaseDialog {
public:
    static constexpr int kActionCount = 5;
    static constexpr int32_t kNoAction = 5;
    static constexpr int kRowCount = 6, kForceSlots = 4;

    CNewBushouManageDlg();
    ~CNewBushouManageDlg() override = default;

    void Animate(float seconds) override;
    void SetVisible(int flag) override;
    void OnEvent(ViewEvent& event) override;
    int AttachSprites() override;
    int DetachSprites() override;
    void Open() override;
    // Counts, enabling and the rulers' faces; nothing while hidden.
    void RefreshState() override;

    bool IsFading() const { return m_fade.IsRunning() != 0; }

    CParamView2* m_rows[kRowCount] = {};
    CImageSprite m_frames[2];
    CQorvuStrNarButton* m_buttons[kActionCount] = {};
    CImageSprite m_sockets[kActionCount];
    CImageSprite m_faces[kForceSlots];
    CFontSprite m_scenarioText;
    CStartupMap* m_map = nullptr;
    int32_t m_action = kNoAction;
    CStartupAnimeManager m_fade;
};

// The four new forces side by side: ruler, home city, cities and colour, with buttons to choose the
// ruler, change the cities or the colour, and dissolve the force. Ends 1 with the action (0..3
// ruler of slot n, 4..7 cities, 8..11 colour; -1 for the confirm button), 0 when cancelled.
class CNewForceManageDlg : public CStartupBaseDialog {
public:
    static constexpr int kSlots = 4;
    static constexpr int32_t kNoAction = -1;

    CNewForceManageDlg();
    ~CNewForceManageDlg() override = default;

    void SetVisible(int flag) override;
    void OnEvent(ViewEvent& event) override;
    int AttachSprites() override;
    int DetachSprites() override;
    void Open() override;
    void EndCancel() override;
    void RefreshState() override;

    CParamView2* m_rows[2 * kSlots] = {};
    CImageSprite m_frames[14];
    CQorvuStrNarButton* m_changeButtons[2 * kSlots] = {};
    CQorvuNarButton* m_rulerButtons[kSlots] = {};
    CQorvuSurface* m_rulerSurfaces[kSlots][6] = {};
    CFontSprite m_texts[3 * kSlots];
    CQorvuButton* m_dissolveButtons[kSlots] = {};
    int32_t m_action = kNoAction;
    int32_t m_unchanged = 1;

private:
    FieldPoint Origin() const;
};

// The colour chooser of a new force: ten colours, those a valid force uses disabled. Ends 1 with
// the chosen colour, 0 for the back button or a right click.
class CNewForceColorDlg : public CStartupBaseDialog {
public:
    static constexpr int kColourCount = 10;

    CNewForceColorDlg();
    ~CNewForceColorDlg() override = default;

    void SetVisible(int flag) override;
    void OnEvent(ViewEvent& event) override;
    int AttachSprites() override;
    int DetachSprites() override;
    void Open() override;

    CParamView2* m_title = nullptr;
    CImageSprite m_frames[2];
    CQorvuStrNarButton* m_backButton = nullptr;
    CQorvuSurface* m_colourSurfaces[kColourCount][6] = {};
    CQorvuButton* m_colourButtons[kColourCount] = {};
    int32_t m_colours[kColourCount] = {};
    int32_t m_chosenColour = -1;

private:
    FieldPoint Origin() const;
};

// 1 for -1 and for a colour a valid force already uses, else 0.
int IsForceColourUsed(int colour);
// The registration's pages as it runs them: the action of the hub (-1 cancelled), of the
// new-force page (-2 cancelled; unchanged in and out) and the colour (-1 none).
int RunNewBushouManageDialog(CView* owner);
int RunNewForceManageDialog(CView* owner, int* unchanged);
int RunNewForceColourDialog(CView* owner);
