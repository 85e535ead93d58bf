#pragma once

#include <cstdint>

#include "frontend/startup/startup_base_dialog.h"
#include "frontend/startup/startup_page_parts.h"
#include "ui/widget/slider_view.h"

namespace ovgl {
class IMemoryAllocator;
}

class CGroupButton;
class CImageSprite;
class CParamView2;
class CQorvuStrButton;
class CConfigEditManager;

// A volume slider that plays its preview sound (an effect or a voice) at the new volume when the
// value changes.
class CConfigSliderView : public CSliderView {
public:
    void OnLButtonDown(const InputMessage& message) override;
    void OnLButtonUp(const InputMessage& message) override;
    void OnEvent(ViewEvent& event) override;
    void PlayPreview();

    int32_t m_previewOn = 0;
    int32_t m_valueAtPress = 0;
    int32_t m_previewSound = -1;
};

// The four tabbed pages of the settings dialog over the settings record: the choice rows, the
// system page's screen mode, message speed, movie switch and the three volume sliders.
class CStartupConfigurationView : public CView {
public:
    static constexpr int kTabCount = 4;
    static constexpr int kMaxRowsPerTab = 6;
    static constexpr int kRowCount = 17; // every choice row of the four pages
    static constexpr int kSliderCount = 3;
    static constexpr int32_t kFirstTabId = 0x1000;
    static constexpr int32_t kChangeId = 0x1300;
    static constexpr int32_t kFirstLabelId = 0x1500;
    static constexpr int32_t kFirstSliderId = 0x1600; // 0x10 apart
    static constexpr int32_t kSliderIdSpan = 0x10;

    CStartupConfigurationView() = default;
    ~CStartupConfigurationView() override;

    void Create(ovgl::IMemoryAllocator* allocator, int32_t id, uint32_t priority, const Rect& rect, CView* parent,
                int context, int startTabOverride);
    void ReleaseSprite() override;
    int AttachSprites() override;
    void SetVisible(int flag) override;
    void OnEvent(ViewEvent& event) override;
    int WantsGestures(const FieldPoint& point) override;
    // A swipe turns to the neighbouring tab: leftward to the right one, rightward to the left one;
    // once per gesture.
    void OnGesturePan(const InputMessage& message) override;
    void Animate(float seconds) override;

    void SetCurrentTab(int tab);
    int GetCurrentTab() const { return m_currentTab; }
    void ShowCurrentTabPage();
    // The selected choice of each row to the record (a row without one leaves its field), the
    // slider values to the volumes.
    void CollectChoices(CConfigEditManager& record) const;
    // The help of the control with the id (relative to the view's), or none.
    void ShowOptionHelp(int32_t relativeId);
    // The help of what lies under a screen point on the current page: its rows, then their labels;
    // on the system page also the volume labels, sliders and the screen mode's button. -1 for none.
    int FindHelpAt(const FieldPoint& point) const;
    // The message into the current page's help box (every box emptied for -1).
    void ShowHelpMessage(int help);
    int GetShownHelp() const { return m_helpShown; }
    void RefreshScreenModeLabel();
    void RefreshVolumeLabels();
    // The choice button of row r (table order), choice k; null when absent.
    CQorvuStrButton* GetChoiceButton(int row, int choice) const;
    CGroupButton* GetRowGroup(int row) const { return unsigned(row) < unsigned(kRowCount) ? m_rows[row] : nullptr; }
    CSliderView* GetSlider(int n) const { return unsigned(n) < unsigned(kSliderCount) ? m_sliders[n] : nullptr; }
    int IsTabShown(int tab) const;

    ovgl::IMemoryAllocator* m_viewAllocator = nullptr;
    CImageSprite* m_panel = nullptr;
    int32_t m_context = 0;
    int32_t m_currentTab = 0;
    int32_t m_previousTab = -1;
    int32_t m_helpShown = -1;
    CGroupButton* m_tabGroup = nullptr;
    CQorvuStrButton* m_tabs[kTabCount] = {};
    CParamView2* m_labels[kRowCount + kSliderCount + 1] = {};
    CGroupButton* m_rows[kRowCount] = {};
    CQorvuStrButton* m_choices[kRowCount][4] = {};
    CQorvuStrButton* m_change = nullptr;
    CParamView2* m_screenModeLabel = nullptr;
    CConfigSliderView* m_sliders[kSliderCount] = {};
    CParamView2* m_volumeLabels[kSliderCount] = {};
    CParamView2* m_helpBoxes[kTabCount] = {};
    // The frames behind the help boxes and the option rows (indexes into m_frames, -1 none).
    CStartupPageParts m_frames;
    int32_t m_helpFrame[kTabCount] = {-1, -1, -1, -1};
    int32_t m_rowFrame[kRowCount] = {};
    int32_t m_panLatched = 0; // a swipe switched the tab; until the gesture ends
    float m_slideLeft = 0.0f;
    int32_t m_slideStart = 0;
    int32_t m_sliding = 0;
    CImageSprite* m_slideSprite = nullptr; // the 1024 x 412 window of its 2048-wide surface

private:
    // The shown page's parts as they stand on screen, into the slide surface at x.
    void DrawShownPageInto(CQorvuSurface* surface, int x);
    // Both pages side by side, the lower tab on the left; the parts hidden.
    void DrawSlide();
    void BuildLabels();
    void BuildRows();
    void BuildTabs();
    void BuildSliders();
};

// The settings dialog (context 0 new game, 1 in a running game, 2 the option menu). OK collects
// the pages and applies the record unless a new screen mode waits; "変更" opens the screen-mode list
// and, after a pick, ends at once with OK.
class CStartupConfigurationDlg : public CStartupBaseDialog {
public:
    CStartupConfigurationDlg();
    ~CStartupConfigurationDlg() override = default;

    void OnEvent(ViewEvent& event) override;
    int AttachSprites() override;
    int DetachSprites() override;
    void Open() override;
    void EndOk() override;
    void EndCancel() override;

    void SetContext(int context);
    // Runs the screen-mode list over the dialog; 1 when a mode was picked into the record.
    int RunScreenModeList();

    CStartupConfigurationView* m_view = nullptr;
    int32_t m_context = 0;
    int32_t m_openOnSystemTab = 0;
};

// Sets up and runs the dialog: 1 OK, 0 Cancel.
int RunStartupConfigurationDialog(int context, CView* owner, ovgl::IMemoryAllocator* allocator = nullptr);
// The strategy function menu's and battle menu's entry (context 1): a picked screen mode is
// switched to and stored here. 0 cancelled, 1 OK, 2 OK with the new screen mode in force.
int RunInGameSettingsDialog(ovgl::IMemoryAllocator* allocator);
