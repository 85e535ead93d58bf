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
    // Made from the battle heap when the banner is added and let go when it leaves: the canvas
    // holds the side's frame and the tactic's name; the leader's face (a copy of the side's
    // command window's, which goes with its unit), the face's frame and the tactic's picture are
    // sprites of their own standing on the canvas.
    CImageSprite* canvas = nullptr;
    CImageSprite* face = nullptr;
    CImageSprite* faceFrame = nullptr;
    CImageSprite* image = nullptr;
    int32_t imageSet = -1; // the tactic picture's set, held while the sprite shows it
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
constexpr uint32_t kTacticBannerPriority = 0x2fff6;
constexpr uint32_t kTacticBannerNameColour = 0xFFD9BD80;
