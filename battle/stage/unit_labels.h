#pragma once

#include <cstdint>

#include "battle/sim/map/battle_coords.h"
#include "blit/rect.h"
#include "ui/image/number_display.h"
#include "ui/sprite/image_sprite.h"

namespace ovgl {
class IMemoryAllocator;
}
class CUnitFormation;
class CQorvuSurface;

constexpr int kLabelPlateImage = 2819; // by side colour 0, 1, 2, other: 2819..2822
constexpr int kLabelSelectionImage = 2823;
constexpr int kLabelFaceFrameImage = 2762;
constexpr int kLabelTroopPlateImage = 2764; // its 20 x 16 mark from 100 pixels in
constexpr int kLabelMoralePlateImage = 2754;
constexpr int kLabelFaceSize = 32;
constexpr int kLabelWidth = 106;
constexpr int kLabelHeight = 40;
constexpr uint32_t kLabelPriority = 0x480; // over the figures and banners, under the battle windows
constexpr int kLabelTrail = 16;            // the label's last places; the dotted line starts at their mean
constexpr int kLabelGlideCap = 92;         // at most this percentage of the way in one frame
constexpr int kLabelQuickGlideCap = 95;    // with the quick label display
constexpr int kLabelPulseMaximum = 100;
// The two numbers of the plate: a unit's troops, a leader alone's morale in tenths. Both in the
// digits of strip 0, ten pixels a digit, ending at the same place.
constexpr int kLabelTroopDigits = 5;
constexpr int kLabelMoraleDigits = 3;
constexpr int kLabelDigitStrip = 0;
constexpr int kLabelDigitSpacing = 3;
// Where the pieces stand from the label's position (the plate itself starts at (-30, 10)).
constexpr FieldPoint kLabelIconAt{7, 20};
constexpr FieldPoint kLabelTroopsAt{28, 23};
constexpr FieldPoint kLabelMoraleAt{48, 23};

// The plate floating over a unit: its side's colour, its type icon and its troops (a leader alone
// shows his morale in tenths instead). It stands where the leader is, above his banner.
class CUnitLabel {
public:
    CUnitLabel() = default;
    ~CUnitLabel() { Release(); }
    CUnitLabel(const CUnitLabel&) = delete;
    CUnitLabel& operator=(const CUnitLabel&) = delete;

    // 0 when a picture is missing or the sprites cannot be made.
    int Build(CUnitFormation& unit, ovgl::IMemoryAllocator* allocator);
    void Release();
    // The label over the leader's screen anchor (placed: his figure stands somewhere yet), at the
    // unit's alpha: it fades out with a unit the player no longer sees or that is out of action.
    void Update(FieldPoint leaderAnchor, bool placed);
    // Update in two steps, so the labels of all units can be moved apart in between: the wanted
    // place over the leader, then the sprites drawn where the label stands.
    void Aim(FieldPoint leaderAnchor, bool placed);
    void Show();
    // Mode 0 hides the label whatever its unit does (while a tactic's effects play on the field);
    // any other shows it again, standing over its leader at once. 1 when built.
    void SetMode(int mode);
    int GetMode() const { return m_mode; }
    // The focused unit's label is drawn over every other (the others do not keep off it).
    void SetOnTop(bool onTop);
    bool IsOnTop() const { return m_onTop; }
    // The label glides to where it is aimed: each frame the elapsed milliseconds as a percentage of
    // the way (at most kLabelGlideCap). It jumps there when the map scrolled or zoomed (it stays on
    // its leader), when the unit fades in from nothing, or when asked.
    void Glide(bool jump, int32_t elapsedMs);
    // A unit newly under the cursor: its label's own pulse flashes the selection frame once (up to
    // kLabelPulseMaximum and back, a millisecond a step).
    void RestartPulse();
    int GetPulse() const { return m_pulse; }
    // A unit long in a fight keeps its label off the fight's side: the label stands away from
    // the direction (length 32768) until it is placed plainly again.
    void SetAimDirection(BattlePoint direction)
    {
        m_direction = direction;
        m_aimed = true;
    }
    void ClearAimDirection() { m_aimed = false; }
    bool IsAimedShown() const { return m_aimedShown; }
    // Whether the label hangs below its leader: pushed off another, it goes further down.
    bool PointsDown() const;
    // Where the label is aimed; moving labels apart changes it, the drawn place glides after it.
    void MoveTo(FieldPoint target) { m_target = target; }
    FieldPoint GetTarget() const { return m_target; }

    // Where the label stands now: it is aimed (x - 16, y - 78) of the leader; the plate starts 30
    // left of it and 10 below.
    FieldPoint GetPosition() const { return m_position; }
    // It has stood somewhere since it was built: before that its position means nothing.
    bool IsPlaced() const { return m_placed; }
    Rect GetPlateRect() const;
    bool IsShown() const { return m_plate.IsVisible(); }
    // The number the plate shows now.
    int GetShownNumber() const { return m_number; }
    // The plate's two numbers: the troops, or for a leader alone his morale in tenths.
    const NumberDisplay& GetTroopNumber() const { return m_troopNumber; }
    const NumberDisplay& GetMoraleNumber() const { return m_moraleNumber; }
    const CImageSprite& GetTypeIcon() const { return m_icon; }

    // The dotted line from the plate down to the leader.
    static constexpr int kDots = 96;
    const CQorvuSprite& GetDot(int i) const { return m_dots[i]; }
    // The other pieces, for the windows that look at them.
    const CImageSprite& GetPlate() const { return m_plate; }
    const CImageSprite& GetFace() const { return m_face; }
    const CImageSprite& GetSelectionFrame() const { return m_frame; }
    // The plates under the numbers: a band under the troops, a seal under a leader alone's morale.
    const CImageSprite& GetTroopPlate() const { return m_troopPlate; }
    const CImageSprite& GetMoralePlate() const { return m_moralePlate; }
    // The plate's glow (the highlight of its side colour, additive) while the focused unit's
    // tactic would reach the unit.
    const CQorvuSprite& GetTacticHighlight() const { return m_highlight; }

private:
    CUnitFormation* m_unit = nullptr;
    CImageSprite m_plate;
    CImageSprite m_icon;
    CImageSprite m_frame;
    CImageSprite m_face; // the leader's face in its frame, drawn once
    CImageSprite m_troopPlate;
    CImageSprite m_moralePlate;
    CQorvuSprite m_highlight; // on the battle's highlight picture, not its own
    NumberDisplay m_troopNumber;
    NumberDisplay m_moraleNumber;
    int32_t m_troopsDrawn = -1; // what the digits show: -1 hidden
    int32_t m_moraleDrawn = -1;
    CQorvuSprite m_dots[kDots];
    FieldPoint m_position{};
    FieldPoint m_target{};
    FieldPoint m_trail[kLabelTrail]{};
    int32_t m_trailIndex = 0;
    bool m_placed = false;
    bool m_glidedShown = false;
    uint8_t m_lastAlpha = 0;
    int32_t m_pulse = 0;
    bool m_pulseRising = false;
    FieldPoint m_anchor{};
    BattlePoint m_direction{};
    bool m_aimed = false;
    bool m_aimedShown = false;
    int32_t m_number = -1;
    int32_t m_mode = 1;
    bool m_onTop = false;
};

// The plates' glows, one per side colour and a fifth (resource 4), read and scaled to three fifths
// (each side raised to a multiple of 4) for a battle's labels, before they are built; 0 unless the
// resource holds exactly five pictures (the labels then go without a glow). Freed after the labels.
constexpr int kLabelHighlightResource = 4;
constexpr int kLabelHighlightCount = 5;
int LoadLabelHighlights(ovgl::IMemoryAllocator* heap);
void FreeLabelHighlights();
const CQorvuSurface* GetLabelHighlight(int colour);

// Where a label stands for a leader at anchor when it keeps away from direction (length 32768).
FieldPoint AimedLabelPosition(FieldPoint anchor, BattlePoint direction);
// Where it stands plainly over him: (-16, -78) of him, 20 pixels higher with the label display off.
FieldPoint PlainLabelPosition(FieldPoint anchor);
// The largest share of its way a label glides in one frame, in percent, by the label display.
int LabelGlideCap();
// The order the labels are placed and moved apart in: the units in their order, those of a
// leader alone after all the others.
void OrderUnitsForLabels(const CUnitFormation** units, int count);

// Labels standing on one another are moved apart, the highest on screen first: a label whose
// plate meets the core of another's (16 pixels in from each edge) goes under that one when it
// hangs below its leader (pointsDown, none: all hang above) and stands no higher, else over it.
// No label keeps off the one of index ignored (the focused unit's, drawn over the rest); all keep
// off the cores of the windows the same way, and the gauges over the field whole (2 pixels clear
// of them). Positions as GetPosition; at most 256 moves, counted back.
int ResolveLabelOverlaps(FieldPoint* positions, int count, const bool* pointsDown = nullptr, int ignored = -1,
                         const Rect* windows = nullptr, int windowCount = 0, const Rect* gauges = nullptr,
                         int gaugeCount = 0);
// The shown labels of the list, in place; focused (none) is the focused unit's label.
void ResolveUnitLabelOverlaps(CUnitLabel* const* labels, int count, const CUnitLabel* focused = nullptr,
                              const Rect* windows = nullptr, int windowCount = 0, const Rect* gauges = nullptr,
                              int gaugeCount = 0);

// The labels' shared pulse (1000 ms each way): the selection frames of selected and targeted units
// breathe with it and a tactic target's plate blinks with it. The quicker blink (400 ms each way)
// flashes a wavering unit's face. Started with the battle's looks, stepped once a frame.
struct PulseCounter;
PulseCounter& GetLabelPulse();
PulseCounter& GetLabelBlinkPulse();
void InitLabelPulse();
void StepLabelPulse(int32_t frameTime);

void SetUnitLabelMode(CUnitLabel* label, int mode);

// What the cursor and the drag rectangle pick of a label: its plate, only while it is shown.
bool IsPointOnUnitLabel(FieldPoint point, const CUnitLabel& label);
bool DoesRectMeetUnitLabel(const CUnitLabel& label, const Rect& rect);

// The picture the battle windows show for what a unit does: attacking a camp 2712 (2716 for a
// side the player does not command) or a gate 2713 (2717), fighting anything else 2723; else a
// leader alone 2720, back in the camp 2714, on the move 2718, set upon while it waits 2715; -1
// for nothing to show.
int UnitStatusIconImage(const CUnitFormation& unit);

// The number a unit's label shows: its troops, or for a leader alone his morale / 10, at least 1.
int UnitLabelNumber(const CUnitFormation& unit);
