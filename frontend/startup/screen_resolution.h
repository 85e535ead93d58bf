#pragma once

#include <cstdint>

#include "frontend/startup/startup_list_page.h"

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

// The screen-mode list over the settings dialog: the full-screen modes, then the window sizes. A
// row click ends it with 1 and the picked mode; its button or a right click with 0.
class CScreenResolution : public CStartupListPage {
public:
    static constexpr int kMaxEntries = kMaxRows;

    void Open() override;
    int GetPickedScreenMode(int32_t* out) const;

    int32_t m_total = 0;
    ScreenModeEntry m_entries[kMaxEntries];
};

// Switches to the chosen mode and stores it in the settings store. A mode the display refuses is
// not stored, so the next start does not begin in it; the menu background is remade for the new
// size. 1 when switched.
int ApplyChosenScreenMode(int fullScreen, int width, int height);

// The option menu's settings entry: 2 cancelled, 7 OK without a screen change, 5 a new screen mode
// was applied.
int RunSettingsDialog(int context);
