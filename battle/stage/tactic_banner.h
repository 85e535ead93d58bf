#pragma once

#include <cstdint>

// The small banner naming a tactic applied without its cut-in: it slides in at the screen edge
// of the unit's side, rests, and slides out. One banner per side shows at a time.
constexpr int kTacticBannersPerSide = 60;
constexpr int kTacticBannerWidth = 300;
constexpr int kTacticBannerHeight = 77;

enum TacticBannerState : int32_t {
    kBannerRunning = 0,
    kBannerFinished = 1,
    kBannerWaiting = 2,
    kBannerToldToEnd = 3,
};

struct TacticBanner {
    int32_t unit = -1;
    int32_t side = -1;
    int32_t state = kBannerWaiting;
    uint32_t elapsed = 0;
    int32_t startX = 0;
    int32_t startY = 0;
    int32_t x = 0;
    int32_t y = 0;
    int32_t arrived = 0;
    int32_t visible = 0;
};

// A banner for the unit's tactic, behind the others of its side; the shown one is told to end.
void ShowTacticBanner(int unitSlot);
// Every frame with the frame's milliseconds.
void UpdateTacticBanners(uint32_t elapsedMs);
// The shown banner of the side, none.
const TacticBanner* GetShownTacticBanner(int side);
int CountTacticBanners(int side);
// The battle windows shown or hidden: only the shown banners follow.
void SetTacticBannersVisible(int visible);
void ResetTacticBanners();
