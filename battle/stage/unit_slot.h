#pragma once

#include <cstdint>

#include "ui/image/number_display.h"
#include "ui/sprite/image_sprite.h"

class CBtlButton;
class CBtlDruggableButton;
class CQorvuSurface;
class CUnitFormation;
class CView;

namespace ovgl {
class IMemoryAllocator;
}

// The pulse the selection frames of the command windows and the selected units follow.
struct PulseCounter {
    int32_t value = 0;
    int32_t maximum = 200;
    int32_t rising = 1;
};
PulseCounter& GetSelectionPulse();
void StepSelectionPulse(int32_t frameTime);
void ResetSelectionPulse(); // at the start of each battle, with the labels' pulse
// A pulse's strength 0..range: rising it swells toward the middle of its run, falling it fades.
int PulseAlpha(const PulseCounter& pulse, int range);

// Where the digits of a tactic's cost go on its button: one digit at x 48 below 10, else the units
// at x 50 and the tens at x 44. Returns how many digits.
struct DigitPlace {
    int32_t digit;
    int32_t x;
};
int GetTacticCostDigits(int cost, DigitPlace out[2]);
// The unit's category of the battle's army categories (the side's colour of its pictures).
int BattleUnitCategory(const CUnitFormation& u);
// Unit-type icons lie in this range; another marker image leaves the icon out.
constexpr int kFirstSlotKindIcon = 2549;
constexpr int kLastSlotKindIcon = 2831;

// One unit of a command window: a 56 x 72 card with the leader's face as a button, its type and
// side, its troops (its morale once they are gone), what it does, its selection and, in the
// player's window, the button of its leader's tactic. The window decides where and when; the slot
// only draws. Every part may be absent after a failed allocation and is then skipped.
struct BtlUnitSlot {
    static constexpr int kWidth = 56;
    static constexpr int kHeight = 72;
    static constexpr int kFaceW = 48;
    static constexpr int kFaceH = 60;
    static constexpr uint32_t kFlashMs = 600;

    int32_t x = 0;
    int32_t y = 0;
    int32_t visible = 0;
    CBtlDruggableButton* faceButton = nullptr;
    CUnitFormation* unit = nullptr;
    CImageSprite selectionFrame;
    CImageSprite overlay;
    CImageSprite kindIcon;
    CImageSprite sidePlate;
    CImageSprite actionMarker;
    int32_t actionMarkerImage = -1; // the picture it shows now
    CQorvuSurface* faceSurface = nullptr;
    CImageSprite background;
    NumberDisplay troops;
    int32_t troopsShown = 0;
    NumberDisplay morale;
    int32_t moraleShown = 0;
    CImageSprite moraleMarker;
    uint32_t flashCounter = 0;
    CBtlButton* tacticButton = nullptr;
    CImageSprite reserveMarker;
    int32_t player = 0;
    ovgl::IMemoryAllocator* allocator = nullptr;
    int32_t shownTactic = -1;

    BtlUnitSlot() = default;
    BtlUnitSlot(const BtlUnitSlot&) = delete;
    BtlUnitSlot& operator=(const BtlUnitSlot&) = delete;

    // 0 when the background cannot be made (the slot then stays empty).
    int Create(CUnitFormation* shown, int playerFlag, int32_t faceId, ovgl::IMemoryAllocator* from, CView* window,
               int32_t atX, int32_t atY);
    void Release();
    bool IsEmpty() const { return unit == nullptr; }
    void MoveTo(int32_t atX, int32_t atY);
    void Show(int on);
    void SetInputEnabled(int on);
    void SetPriority(uint32_t q);
    void Refresh(int32_t frameTime);
    void RefreshKindIcon();
    // What the unit does, as a picture over its face; hidden when there is nothing to show.
    void ShowUnitStatusIcon(bool shown);
    int CanCommand() const;
    void ShowSelectionFrame(int on);
    void DrawFace();
    void DrawFaceButtonLooks();
    void DrawTacticButton(int tactic);
    void DrawTacticCost(int tactic);
    void DrawTacticFade(int alpha);
    static int GetPulseAlpha(int range);

private:
    void ShowNumbers(int troopsOn, int moraleOn);
    void DrawDefeatOverlay();
};
