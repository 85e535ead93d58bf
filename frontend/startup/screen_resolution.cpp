#include "frontend/startup/screen_resolution.h"

#include <algorithm>

#include "frontend/startup/config_edit_manager.h"
#include "frontend/startup/menu_background.h"
#include "frontend/startup/settings_dialog.h"
#include "host/window.h"
#include "platform/display_checks.h"
#include "platform/err_log_file.h"
#include "platform/main_window.h"
#include "platform/registry_settings.h"
#include "platform/text_format.h"
#include "ui/widget/yes_no_window.h"

namespace {

constexpr int kMaxModes = 500;
constexpr int kLargestWidth = 1920, kLargestHeight = 1200;
constexpr ScreenModeEntry kFixedWindowSizes[] = {{0, 1024, 576}, {0, 1280, 720}};

bool IsModeInList(const ScreenModeEntry* list, int count, int w, int h)
{
    for (int i = 0; i < count; ++i) {
        if (list[i].width == w && list[i].height == h) {
            return true;
        }
    }
    return false;
}

bool Offered(int w, int h, int kind, int32_t largestWidth, int32_t largestHeight)
{
    if (ModeDoesNotFit(h, w, kind, largestWidth, largestHeight) != 0) {
        return false;
    }
    return kind != 0 || FitsDesktop(w, h) != 0;
}

} // namespace

int CountValidDisplayModes(int32_t* largestWidth, int32_t* largestHeight)
{
    int count = 0;
    int32_t w = 0, h = 0;
    host::DisplayMode mode;
    for (int i = 0; i < kMaxModes && host::EnumDisplaySettings(GetDisplayDeviceName(), i, &mode); ++i) {
        if (IsValidWindowSize(mode.height, mode.width) == 0) {
            continue;
        }
        ++count;
        w = std::max(w, int32_t(mode.width));
        h = std::max(h, int32_t(mode.height));
    }
    if (largestWidth != nullptr) {
        *largestWidth = w;
    }
    if (largestHeight != nullptr) {
        *largestHeight = h;
    }
    return count;
}

int ModeDoesNotFit(int height, int width, int kind, int32_t largestWidth, int32_t largestHeight)
{
    if (IsValidWindowSize(height, width) == 0) {
        return 1;
    }
    host::Rect r{0, 0, width, height};
    if (kind == 1) {
        host::AdjustWindowRectEx(&r, kFullScreenStyle, false, kFullScreenExStyle);
    } else {
        host::AdjustWindowRectEx(&r, kWindowedStyle, false, kWindowedExStyle);
    }
    const int outerW = r.Width(), outerH = r.Height();
    const bool fits =
        outerW <= largestWidth && outerH <= largestHeight && outerW <= kLargestWidth && outerH <= kLargestHeight;
    return fits ? 0 : 1;
}

int BuildScreenModeList(ScreenModeEntry* list, int capacity, int32_t largestWidth, int32_t largestHeight, int kind)
{
    int count = 0;
    if (kind == 0) {
        for (const ScreenModeEntry& fixed : kFixedWindowSizes) {
            if (count < capacity && Offered(fixed.width, fixed.height, 0, largestWidth, largestHeight)) {
                list[count++] = fixed;
            }
        }
    }
    host::DisplayMode mode;
    for (int i = 0; i < kMaxModes && host::EnumDisplaySettings(GetDisplayDeviceName(), i, &mode); ++i) {
        if (count >= capacity) {
            break;
        }
        if (IsModeInList(list, count, mode.width, mode.height)) {
            continue; // the same size at another refresh rate
        }
        if (Offered(mode.width, mode.height, kind, largestWidth, largestHeight)) {
            list[count++] = ScreenModeEntry{kind, mode.width, mode.height};
        }
    }
    std::stable_sort(list, list + count, [](const ScreenModeEntry& a, const ScreenModeEntry& b) {
        return a.width != b.width ? a.width < b.width : a.height < b.height;
    });
    return count;
}

void FormatScreenModeText(char* out, int size, int fullScreen, int width, int height)
{
    FormatTextBounded(out, size, fullScreen != 0 ? "%6d X %4d フルスクリーン" : "%6d X %4d ウィンドウ", width, height);
}

void CScreenResolution::Open()
{
    int32_t largestW = 0, largestH = 0;
    CountValidDisplayModes(&largestW, &largestH);
    ScreenModeEntry full[kMaxEntries], window[kMaxEntries];
    const int fullCount = BuildScreenModeList(full, kMaxEntries, largestW, largestH, 1);
    const int windowCount = BuildScreenModeList(window, kMaxEntries, largestW, largestH, 0);
    m_total = 0;
    m_rowCount = 0;
    SetTitle("画面モード");
    for (int i = 0; i < fullCount + windowCount && m_total < kMaxEntries; ++i) {
        const ScreenModeEntry& e = i < fullCount ? full[i] : window[i - fullCount];
        char text[kRowTextBytes] = {};
        FormatScreenModeText(text, int(sizeof(text)), e.fullScreen, e.width, e.height);
        m_entries[m_total] = e;
        AddRow(text, m_total);
        ++m_total;
    }
    CStartupListPage::Open();
}

int CScreenResolution::GetPickedScreenMode(int32_t* out) const
{
    const int32_t row = GetChosenValue();
    if (row < 0 || row >= m_total) {
        return 0;
    }
    out[0] = m_entries[row].fullScreen;
    out[1] = m_entries[row].width;
    out[2] = m_entries[row].height;
    return 1;
}

int ApplyChosenScreenMode(int fullScreen, int width, int height)
{
    if (ChangeScreenMode(width, height, fullScreen) == 0) {
        // The display cannot take it (its message was shown): keep the stored mode the game starts in.
        LogLine("screen mode: refused, not stored\n");
        return 0;
    }
    SetScreenModeSetting(fullScreen != 0 ? 1 : 0);
    SetRegistryDword("WindowSizeX", uint32_t(width));
    SetRegistryDword("WindowSizeY", uint32_t(height));
    RebuildMenuBackground();
    ResetYesNoWindowPosition();
    return 1;
}

int RunSettingsDialog(int context)
{
    if (RunStartupConfigurationDialog(context, nullptr) == 0) {
        return 2;
    }
    int32_t mode[3] = {};
    if (GetChosenScreenMode(mode) == 0) {
        return 7;
    }
    ApplyChosenScreenMode(mode[0], mode[1], mode[2]);
    return 5;
}
