#pragma once

#include <cstdint>

class CImageSprite;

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
    // The banner's picture, made from the battle heap when it begins and let go when it leaves:
    // the side's frame, the leader's face in its frame, the tactic's name and its picture.
    CImageSprite* canvas = nullptr;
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
// Every banner dropped, its picture let go (before the battle heap goes).
void ResetTacticBanners();
// The frames' first pieces: the viewing side's, the other side's and the face's.
constexpr int kTacticBannerOwnFrame = 1844;
constexpr int kTacticBannerOtherFrame = 1853;
constexpr int kTacticBannerFaceFrame = 1862;
constexpr int kTacticBannerFirstImage = 2393;
