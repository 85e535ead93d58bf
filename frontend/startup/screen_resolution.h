#pragma once

#include <cstdint>

#include "frontend/startup/startup_base_dialog.h"
#include "ui/widget/scroll_view.h"

class CParamView2;
class CImageSprite;
class CQorvuSurface;

struct ScreenModeEntry {
    int32_t fullScreen = 0;
    int32_t width = 0;
    int32_t height = 0;
};

// The valid display modes of the display in use; the largest valid width and height, each by itself.
int CountValidDisplayModes(int32_t* largestWidth, int32_t* largestHeight);
// 1 when a size is refused for the kind (1 full screen, 0 window): an invalid size, or a frame that
// makes it larger than the largest valid mode or 1920 x 1200.
int ModeDoesNotFit(int height, int width, int kind, int32_t largestWidth, int32_t largestHeight);
// Fills the list (capacity entries) with the distinct sizes that fit, sorted by width then height;
// the window kind first offers 1024 x 576 and 1280 x 720. Answers the count.
int BuildScreenModeList(ScreenModeEntry* list, int capacity, int32_t largestWidth, int32_t largestHeight, int kind);
// "%6d X %4d ウィンドウ" or "%6d X %4d フルスクリーン".
void FormatScreenModeText(char* out, int size, int fullScreen, int width, int height);

// A start-up dialog run over another one: a settings dialog owner gives it its second button's
// place and shows only that button while it runs.
class CStratupSubCommandDialog : public CStartupBaseDialog {
public:
    // Runs modally over owner (or none) and answers the result: 1 picked, 0 cancelled.
    virtual int32_t RunOver(CStartupBaseDialog* owner);

    Rect m_buttonRect{0, 0, 0, 0};
};

class CScreenResolution;

// Draws one mode row: its bar, then "%6d X %4d ..." in the hovered or the plain style.
class CRenderResolution : public CRenderScrollSpriteBase {
public:
    ~CRenderResolution() override;
    void RenderPage(CImageSprite* page, const ScrollPageRecord& record) override;
    void ResetPage(CImageSprite*) override {}
    int CreateRowSurface(ovgl::IMemoryAllocator* allocator);

    CQorvuSurface* m_rowSurface = nullptr;
    const CScreenResolution* m_dialog = nullptr;
    ovgl::IMemoryAllocator* m_allocator = nullptr;
};

// The screen-mode list over the settings dialog: the full-screen modes, then the window sizes, in
// a scrolled list on a panel. A row click ends it with 1 and the picked mode; its button (over the
// owner's second button) or a right click with 0.
class CScreenResolution : public CStratupSubCommandDialog {
public:
    static constexpr int32_t kListId = 5888, kLabelId = 5968, kButtonId = 0x10001; // from the id base
    static constexpr int kRowHeight = 34, kRowWidth = 400;
    static constexpr Rect kPanelRect{320, 15, 420, 386}; // in the 1024 x 388 content
    static constexpr Rect kLabelRect{320, 16, 420, 30};
    static constexpr Rect kListRect{326, 52, 414, 342};
    static constexpr int kRowX = 8;

    CScreenResolution() = default;
    ~CScreenResolution() override;

    void SetVisible(int flag) override;
    void OnEvent(ViewEvent& event) override;
    int AttachSprites() override;
    int DetachSprites() override;
    void Open() override;
    void Close() override;
    void BuildFrame() override;
    void CreateParts() override;
    void DrawBackground() override {} // the settings dialog stays visible around the panel

    int GetPickedScreenMode(int32_t* out) const;
    const ScreenModeEntry* GetRowEntry(int row) const
    {
        return row >= 0 && row < m_total && m_rowEntries != nullptr ? &m_rowEntries[row] : nullptr;
    }
    // Where row n of the list stands on the screen while no row is scrolled off.
    Rect GetRowScreenRect(int n) const;

    CParamView2* m_label = nullptr;
    CImageSprite* m_panel = nullptr;
    CRenderResolution* m_renderer = nullptr;
    CScrollView* m_list = nullptr;
    ScreenModeEntry* m_fullList = nullptr;
    ScreenModeEntry* m_windowList = nullptr;
    int32_t m_capacity = 0;
    int32_t m_fullCount = 0;
    int32_t m_windowCount = 0;
    int32_t m_total = 0;
    ScrollRowRecord* m_rows = nullptr;
    ScreenModeEntry* m_rowEntries = nullptr;
    ScreenModeEntry m_picked{};
    int32_t m_hasPick = 0;
    uint32_t m_savedTouchFlag = 0;

private:
    void FreeLists();
};

// Switches to the chosen mode and stores it in the settings store. A mode the display refuses is
// not stored, so the next start does not begin in it; the menu background is remade for the new
// size. 1 when switched.
int ApplyChosenScreenMode(int fullScreen, int width, int height);

// The option menu's settings entry: 2 cancelled, 7 OK without a screen change, 5 a new screen mode
// was applied.
int RunSettingsDialog(int context);
