#include "battle/stage/unit_labels.h"

#include <algorithm>
#include <initializer_list>

#include "battle/sim/action_states.h"
#include "battle/sim/battle_state.h"
#include "battle/sim/map/map_objects.h"
#include "battle/sim/unit_formation.h"
#include "battle/sim/units_tick.h"
#include "battle/stage/battle_hud.h"
#include "battle/stage/stage_parts.h"
#include "battle/stage/unit_slot.h"
#include "blit/surface.h"
#include "ovgl/system.h"
#include "platform/err_log_file.h"
#include "platform/resources/gt4v_reader.h"
#include "platform/resources/resource_streams.h"
#include "ui/draw/button_images.h"
#include "ui/draw/draw_utils.h"
#include "ui/image/digit_strips.h"
#include "ui/sprite/sprite_manager.h"
#include "ui/view/display_manager.h"
#include "ui/view/display_settings.h"

namespace {

constexpr FieldPoint kFromLeader{-16, -78};
constexpr int32_t kRaisedLabel = 20; // with the label display off
constexpr FieldPoint kPlateFromLabel{-30, 10};
// The plate picture has a well for the face, a seat for the type icon and the numbers' field to
// the right of it; the number plates lie under the digits.
constexpr FieldPoint kFaceOnPlate{4, 4};
constexpr Rect kTroopBand{28, 23, 48, 16};      // from the label: the troops' band, stretched under the digits
constexpr FieldPoint kMoraleSealAt{44, 14};     // from the label: the 32 x 32 seal round the morale
constexpr Rect kTroopPlateCut{100, 0, 20, 16};  // of the troop plate picture
constexpr FieldPoint kFrameFromPlate{-12, -12}; // the 64 x 64 ring centred on the face
constexpr int kFaceSizeKind = 1;
// The face's three looks side by side: plain, wavering (reddened, blinking), a leader alone
// (half dark).
enum FaceVariant : int { kFacePlain, kFaceWavering, kFaceAlone, kFaceVariants };
constexpr uint32_t kWaveringShade = 0x70C02818u;
constexpr uint32_t kAloneShade = 0x80201810u;
// The selection frame: lit while the unit is selected or targeted by the focused unit, dimmer
// while its label is hovered; its strength follows the shared blink.
constexpr uint32_t kFrameHoveredTint = 0x40202020u;
constexpr uint32_t kFrameSelectedTint = 0x40AFAFAFu;
constexpr uint32_t kFrameTargetedTint = 0x407F7F7Fu;
constexpr uint32_t kRedTint = 0x40402D2Du;      // troops below a quarter of the unit's maximum
constexpr uint32_t kSelectedTint = 0x40585858u; // a selected unit's plate is lit
// A unit the focused unit's tactic would reach: its plate lit over itself, blinking with the
// shared pulse.
constexpr int kHighlightBlink = 160;
// A label standing plainly over its leader points up the screen.
constexpr BattlePoint kPlainDirection{-23170, 23170};

constexpr FieldPoint kDotOnPlate{64, 4}; // the plate picture's dot pixel
constexpr int kDotSize = 2;
constexpr int kOverlapInset = 16;
constexpr int kMaxOverlapMoves = 256;
constexpr int kMaxLabels = 64;
constexpr uint32_t kDotTints[4] = {0x401A3740u, 0x40143419u, 0x403F1112u, 0x40403C1Au};

// The pieces' priorities over the plate's: the frame under it, the face, icon and number plates on
// it, the digits on those, the lit plate over all. A label on top is raised past every piece of the
// others.
constexpr uint32_t kOnPlate = 1;
constexpr uint32_t kDigitsOnPlate = 2;
constexpr uint32_t kLitOnPlate = 3;
constexpr uint32_t kOnTopRaise = 5;

constexpr int32_t kLabelPulseRun = 1000;
constexpr int32_t kLabelBlinkRun = 400;
PulseCounter s_labelPulse{0, kLabelPulseRun, 1};
CQorvuSurface* s_highlights[kLabelHighlightCount] = {};
PulseCounter s_blinkPulse{0, kLabelBlinkRun, 1};

FieldPoint Add(FieldPoint a, FieldPoint b)
{
    return FieldPoint{a.x + b.x, a.y + b.y};
}

// The leader's face in its three looks, each scaled into 32 x 32 of one surface with the frame
// picture laid over it; the sprite shows one look at a time.
int BuildFaceIcon(CImageSprite* icon, int faceId, ovgl::IMemoryAllocator* allocator)
{
    const Size size{kLabelFaceSize * kFaceVariants, kLabelFaceSize};
    if (icon->Create(allocator, FieldPoint{}, kLabelPriority + 1, size, nullptr, 1) == 0) {
        return 0;
    }
    CImageSprite frame;
    if (frame.CreateFromImage(FieldPoint{}, 0, kLabelFaceFrameImage, nullptr, allocator) == 0) {
        icon->Release();
        return 0;
    }
    CQorvuSurface* surface = icon->GetOwnSurface();
    const BlitDesc& d = frame.m_desc;
    for (int v = 0; v < kFaceVariants; ++v) {
        const Rect look{v * kLabelFaceSize, 0, kLabelFaceSize, kLabelFaceSize};
        surface->FillRect(look, 0, 0xFF201810);
        if (faceId >= 0) {
            CopyFaceIntoRect(faceId, allocator, surface, kFaceSizeKind, look);
        }
        if (v != kFacePlain) {
            surface->FillRect(look, 2, v == kFaceWavering ? kWaveringShade : kAloneShade);
        }
        BlitSurface(look, Rect{d.srcX, d.srcY, d.srcW, d.srcH}, surface, d.source, 255, kNeutralTint, BlitFilter::None,
                    BlitOp::Blend);
    }
    icon->SetSourceRect(Rect{0, 0, kLabelFaceSize, kLabelFaceSize});
    icon->Place(Rect{0, 0, kLabelFaceSize, kLabelFaceSize});
    return 1;
}

Rect PlateAt(FieldPoint position)
{
    const FieldPoint p = Add(position, kPlateFromLabel);
    return Rect{p.x, p.y, kLabelWidth, kLabelHeight};
}

bool Meet(const Rect& a, const Rect& b)
{
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// The label's digits come from the battle's digit strips; they are read here when the windows
// have not read them yet.
bool HaveLabelDigits()
{
    if (GetDigitStrip(kLabelDigitStrip).surface == nullptr) {
        SetDigitStripAllocator(ovgl::GetRootAllocator());
        if (LoadDigitStrips() == 0) {
            return false;
        }
    }
    return GetDigitStrip(kLabelDigitStrip).surface != nullptr;
}

int BuildLabelNumber(NumberDisplay& n, int digits, uint32_t priority, ovgl::IMemoryAllocator* allocator)
{
    const NumberDisplaySetup setup{kLabelDigitStrip, kLabelDigitSpacing, digits, priority, nullptr, 0, 0};
    return n.Build(setup, 1, allocator); // flush right: both numbers end where the field ends
}

// Digits are drawn again only when the number or whether it shows changes.
void ShowLabelNumber(NumberDisplay& n, bool on, int value, int32_t* drawn)
{
    if (n.built == 0) {
        return;
    }
    const int32_t wanted = on ? std::max(0, value) : -1;
    if (wanted == *drawn) {
        return;
    }
    *drawn = wanted;
    n.shown = on ? 1 : 0;
    n.SetValue(std::max(0, value));
}

} // namespace

PulseCounter& GetLabelPulse()
{
    return s_labelPulse;
}

int LoadLabelHighlights(ovgl::IMemoryAllocator* heap)
{
    FreeLabelHighlights();
    if (heap == nullptr) {
        return 0;
    }
    CResManFileInputStream stream;
    if (stream.Open(kLabelHighlightResource) == 0) {
        LogLine("unit labels: the plate glows (resource 4) cannot be opened\n");
        return 0;
    }
    CQorvuSurface* read = nullptr;
    int count = 0;
    const int ok = LoadGt4vSurfaces(&stream, &read, &count, heap);
    stream.Close();
    if (ok == 0 || count != kLabelHighlightCount) {
        LogLine("unit labels: the plate glows are not five pictures\n");
        FreeSurfaceArray(&read, &count);
        return 0;
    }
    bool made = true;
    for (int i = 0; i < kLabelHighlightCount && made; ++i) {
        CQorvuSurface& from = read[i];
        const int w = (from.Width() * 3 / 5 + 3) & ~3;
        const int h = (from.Height() * 3 / 5 + 3) & ~3;
        CQorvuSurface* to = NewSurface(heap);
        if (to == nullptr || w <= 0 || h <= 0 || !to->Create(w, h, heap)) {
            DeleteSurface(to);
            made = false;
            break;
        }
        for (int y = 0; y < h; ++y) {
            const uint32_t* row = from.Pixels() + size_t(y * from.Height() / h) * size_t(from.Pitch());
            uint32_t* out = to->Pixels() + size_t(y) * size_t(to->Pitch());
            for (int x = 0; x < w; ++x) {
                out[x] = row[x * from.Width() / w];
            }
        }
        s_highlights[i] = to;
    }
    FreeSurfaceArray(&read, &count);
    if (!made) {
        LogLine("unit labels: no room for the plate glows\n");
        FreeLabelHighlights();
        return 0;
    }
    return 1;
}

void FreeLabelHighlights()
{
    for (CQorvuSurface*& h : s_highlights) {
        DeleteSurface(h);
        h = nullptr;
    }
}

const CQorvuSurface* GetLabelHighlight(int colour)
{
    return colour >= 0 && colour < kLabelHighlightCount ? s_highlights[colour] : nullptr;
}

PulseCounter& GetLabelBlinkPulse()
{
    return s_blinkPulse;
}

void InitLabelPulse()
{
    s_labelPulse = PulseCounter{0, kLabelPulseRun, 1};
    s_blinkPulse = PulseCounter{0, kLabelBlinkRun, 1};
    // The command windows' selection pulse starts each battle afresh with it.
    ResetSelectionPulse();
}

void StepLabelPulse(int32_t frameTime)
{
    const int32_t step = std::max(0, frameTime);
    StepPulse(&s_labelPulse.value, s_labelPulse.maximum, &s_labelPulse.rising, step);
    StepPulse(&s_blinkPulse.value, s_blinkPulse.maximum, &s_blinkPulse.rising, step);
}

FieldPoint PlainLabelPosition(FieldPoint anchor)
{
    const int32_t raise = GetLabelDisplaySetting() == kLabelDisplayOff ? kRaisedLabel : 0;
    return FieldPoint{anchor.x + kFromLeader.x, anchor.y + kFromLeader.y - raise};
}

int LabelGlideCap()
{
    return GetLabelDisplaySetting() == kLabelDisplayQuick ? kLabelQuickGlideCap : kLabelGlideCap;
}

void OrderUnitsForLabels(const CUnitFormation** units, int count)
{
    std::stable_partition(units, units + std::max(count, 0),
                          [](const CUnitFormation* u) { return u == nullptr || !u->IsLeaderOnly(); });
}

int UnitLabelNumber(const CUnitFormation& u)
{
    if (u.IsLeaderOnly()) {
        return std::max(1, u.morale / 10);
    }
    return std::max(0, int(u.troops));
}

int UnitStatusIconImage(const CUnitFormation& u)
{
    const bool commanded = ((GetBattleState()->playerSideMask >> (u.side & 1)) & 1u) != 0;
    if (const IBtlFocusableObj* fought = u.GetFoughtObject()) {
        switch (fought->GetKind()) {
        case kBtlObjHeadquarters:
            return commanded ? 2712 : 2716;
        case kBtlObjGate:
            return commanded ? 2713 : 2717;
        default:
            return 2723;
        }
    }
    if (u.IsLeaderOnly()) {
        return 2720;
    }
    if (u.ActionCode() == kActionWithdrawn) {
        return 2714;
    }
    if ((u.flags & kUnitMoving) != 0) {
        return 2718;
    }
    if (u.ActionCode() == kActionIdle && u.attackers.First() != nullptr) {
        return 2715;
    }
    return -1;
}

int CUnitLabel::Build(CUnitFormation& u, ovgl::IMemoryAllocator* allocator)
{
    Release();
    m_unit = &u;
    const int colour = std::clamp(int(GetBattleState()->armyCategories[(u.slot >> 3) & 3]), 0, 3);
    if (m_plate.CreateFromImage(FieldPoint{}, kLabelPriority, kLabelPlateImage + colour, nullptr, allocator) == 0 ||
        AddSpriteToTopScreen(&m_plate) == 0) {
        Release();
        return 0;
    }
    // The selection frame first, under the plate; then the face, the number plates and the numbers.
    if (m_frame.CreateFromImage(FieldPoint{}, kLabelPriority - 1, kLabelSelectionImage, nullptr, allocator) == 0 ||
        AddSpriteToTopScreen(&m_frame) == 0 || !HaveLabelDigits() ||
        BuildLabelNumber(m_troopNumber, kLabelTroopDigits, kLabelPriority + kDigitsOnPlate, allocator) == 0 ||
        BuildFaceIcon(&m_face, u.entry.IsBound() ? u.entry.GetFaceId() : -1, allocator) == 0 ||
        AddSpriteToTopScreen(&m_face) == 0 ||
        m_troopPlate.CreateFromImage(FieldPoint{}, kLabelPriority + kOnPlate, kLabelTroopPlateImage, nullptr,
                                     allocator) == 0 ||
        AddSpriteToTopScreen(&m_troopPlate) == 0 ||
        BuildLabelNumber(m_moraleNumber, kLabelMoraleDigits, kLabelPriority + kDigitsOnPlate, allocator) == 0 ||
        m_moralePlate.CreateFromImage(FieldPoint{}, kLabelPriority + kOnPlate, kLabelMoralePlateImage, nullptr,
                                      allocator) == 0 ||
        AddSpriteToTopScreen(&m_moralePlate) == 0) {
        Release();
        return 0;
    }
    m_troopsDrawn = -1;
    m_moraleDrawn = -1;
    // The band is cut from the strip and stretched under the troops' field.
    const BlitDesc& strip = m_troopPlate.m_desc;
    m_troopPlate.SetSourceRect(
        Rect{strip.srcX + kTroopPlateCut.x, strip.srcY + kTroopPlateCut.y, kTroopPlateCut.w, kTroopPlateCut.h});
    m_troopPlate.Place(Rect{0, 0, kTroopBand.w, kTroopBand.h});
    m_frame.SetVisible(0);
    m_face.SetVisible(0);
    m_troopPlate.SetVisible(0);
    m_moralePlate.SetVisible(0);
    if (CQorvuSurface* glow = s_highlights[colour];
        glow != nullptr &&
        m_highlight.SetSurface(glow, kLabelPriority + kLitOnPlate, nullptr, int32_t(BlitOp::AddBlend)) != 0) {
        m_highlight.SetSourceRect(Rect{0, 0, glow->Width(), glow->Height()});
        m_highlight.Place(Rect{0, 0, glow->Width(), glow->Height()});
        AddSpriteToTopScreen(&m_highlight);
    }
    m_highlight.SetVisible(0);
    const int icon = GetUnitMarkerImage(colour, std::clamp(int(u.unitType), 0, 3), 0);
    if (icon >= 0 && m_icon.CreateFromImage(FieldPoint{}, kLabelPriority + kOnPlate, icon, nullptr, allocator) != 0) {
        AddSpriteToTopScreen(&m_icon);
    }
    m_plate.SetVisible(0);
    m_icon.SetVisible(0);
    const BlitDesc& plate = m_plate.m_desc;
    for (CQorvuSprite& dot : m_dots) {
        if (plate.source == nullptr ||
            dot.SetSurface(plate.source, kLabelPriority - 1, nullptr, int32_t(BlitOp::Blend)) == 0) {
            break;
        }
        dot.SetSourceRect(Rect{plate.srcX + kDotOnPlate.x, plate.srcY + kDotOnPlate.y, kDotSize, kDotSize});
        dot.Place(Rect{0, 0, kDotSize, kDotSize});
        dot.m_desc.tint = kDotTints[colour];
        dot.SetVisible(0);
        AddSpriteToTopScreen(&dot);
    }
    return 1;
}

void CUnitLabel::Release()
{
    m_plate.Release();
    m_icon.Release();
    m_frame.Release();
    m_face.Release();
    m_troopPlate.Release();
    m_moralePlate.Release();
    m_highlight.RemoveFromManager();
    m_highlight.ResetState();
    m_highlight.SetVisible(0);
    m_troopNumber.Release();
    m_moraleNumber.Release();
    m_troopsDrawn = -1;
    m_moraleDrawn = -1;
    for (CQorvuSprite& dot : m_dots) {
        dot.RemoveFromManager();
        dot.ResetState();
        dot.SetVisible(0);
    }
    m_aimedShown = false;
    m_placed = false;
    m_glidedShown = false;
    m_lastAlpha = 0;
    m_pulse = 0;
    m_pulseRising = false;
    m_unit = nullptr;
    m_number = -1;
    m_mode = 1;
    m_onTop = false;
}

void CUnitLabel::SetOnTop(bool onTop)
{
    if (onTop == m_onTop) {
        return;
    }
    m_onTop = onTop;
    for (CQorvuSprite* s : std::initializer_list<CQorvuSprite*>{&m_frame, &m_plate, &m_icon, &m_face, &m_troopPlate,
                                                                &m_moralePlate, &m_highlight}) {
        SetSpritePriority(*s, onTop ? s->m_priority + kOnTopRaise : s->m_priority - kOnTopRaise);
    }
    const uint32_t digits = kLabelPriority + kDigitsOnPlate + (onTop ? kOnTopRaise : 0);
    m_troopNumber.SetPriority(digits);
    m_moraleNumber.SetPriority(digits);
}

void CUnitLabel::SetMode(int mode)
{
    m_mode = mode;
    if (mode == 0) {
        m_aimedShown = false;
        Show();
    }
}

void SetUnitLabelMode(CUnitLabel* label, int mode)
{
    if (label != nullptr) {
        label->SetMode(mode);
    }
}

Rect CUnitLabel::GetPlateRect() const
{
    const FieldPoint p = Add(m_position, kPlateFromLabel);
    return Rect{p.x, p.y, kLabelWidth, kLabelHeight};
}

bool IsPointOnUnitLabel(FieldPoint point, const CUnitLabel& label)
{
    const Rect r = label.GetPlateRect();
    return label.IsShown() && point.x >= r.x && point.x < r.x + r.w && point.y >= r.y && point.y < r.y + r.h;
}

bool DoesRectMeetUnitLabel(const CUnitLabel& label, const Rect& rect)
{
    return label.IsShown() && Meet(label.GetPlateRect(), rect);
}

void CUnitLabel::Update(FieldPoint leaderAnchor, bool placed)
{
    Aim(leaderAnchor, placed);
    Show();
}

void CUnitLabel::Aim(FieldPoint leaderAnchor, bool placed)
{
    if (m_unit == nullptr) {
        m_aimedShown = false;
        return;
    }
    const CUnitFormation& u = *m_unit;
    m_aimedShown = m_mode != 0 && placed && u.alpha > 0;
    m_anchor = leaderAnchor;
    if (m_aimedShown) {
        m_target = m_aimed ? AimedLabelPosition(leaderAnchor, m_direction) : PlainLabelPosition(leaderAnchor);
        // A label beside the screen is not shown, nor kept off by the others.
        const CQorvuDisplayManager* display = GetDisplayManager();
        const int left = m_target.x + kPlateFromLabel.x;
        m_aimedShown = left + kLabelWidth >= 0 && (display == nullptr || left < display->GetClientWidth());
    }
}

void CUnitLabel::RestartPulse()
{
    m_pulse = std::max(m_pulse, 1);
    m_pulseRising = true;
}

bool CUnitLabel::PointsDown() const
{
    // The screen's vertical of a field direction goes with x - y (as AimedLabelPosition).
    const BattlePoint d = m_aimed ? m_direction : kPlainDirection;
    return int64_t(d.x) - d.y > 0;
}

void CUnitLabel::Glide(bool jump, int32_t elapsedMs)
{
    if (m_unit == nullptr) {
        return;
    }
    const CUnitFormation& u = *m_unit;
    if (m_pulse > 0) {
        const int32_t step = std::max(0, elapsedMs);
        if (m_pulseRising) {
            m_pulse = std::min(kLabelPulseMaximum, m_pulse + step);
            m_pulseRising = m_pulse < kLabelPulseMaximum;
        } else {
            m_pulse = std::max(0, m_pulse - step);
        }
    }
    // Faded in from nothing or back on the screen, it stands where it belongs at once.
    const bool fadedIn = m_lastAlpha == 0 && u.alpha > 0;
    const bool back = !m_glidedShown;
    m_lastAlpha = u.alpha;
    m_glidedShown = m_aimedShown;
    if (!m_aimedShown) {
        return;
    }
    if (jump || fadedIn || back || !m_placed) {
        m_position = m_target;
        for (FieldPoint& p : m_trail) {
            p = m_target;
        }
        m_placed = true;
    } else if ((u.flags & kUnitGoneMask) == 0) {
        const int64_t share = std::clamp<int64_t>(elapsedMs, 0, LabelGlideCap());
        // The last pixels are taken whole, else a label a few pixels off would never arrive.
        auto toward = [share](int32_t from, int32_t to) {
            const int64_t d = int64_t(to) - from;
            int64_t step = d * share / 100;
            if (step == 0 && d != 0 && share > 0) {
                step = d > 0 ? 1 : -1;
            }
            return int32_t(from + step);
        };
        m_position = FieldPoint{toward(m_position.x, m_target.x), toward(m_position.y, m_target.y)};
    }
    m_trail[m_trailIndex] = m_position;
    m_trailIndex = (m_trailIndex + 1) % kLabelTrail;
}

FieldPoint AimedLabelPosition(FieldPoint anchor, BattlePoint d)
{
    const int64_t x = (int64_t(d.x) + d.y) * -80 / 32768;
    const int64_t y = (int64_t(d.x) - d.y) * 80 / 32768 * 2 / 3;
    return FieldPoint{anchor.x + int32_t(x) - 30, anchor.y + int32_t(y) - 40};
}

void CUnitLabel::Show()
{
    if (m_unit == nullptr) {
        return;
    }
    const CUnitFormation& u = *m_unit;
    const bool visible = m_aimedShown;
    const bool alone = u.IsLeaderOnly();
    m_plate.SetVisible(visible ? 1 : 0);
    m_icon.SetVisible(visible && m_icon.m_desc.source != nullptr ? 1 : 0);
    const bool lit = visible && (u.flags & uint32_t(kUnitTacticHighlight)) != 0 && m_highlight.m_desc.source != nullptr;
    m_highlight.SetVisible(lit ? 1 : 0);
    const bool selected = (u.interfaceFlags & kUiSelected) != 0;
    const bool targeted = (u.flags & kUnitTargetedByFocus) != 0;
    const bool pulsing = m_pulse > 0;
    m_frame.SetVisible(visible && (selected || targeted || pulsing) ? 1 : 0);
    m_face.SetVisible(visible ? 1 : 0);
    m_troopPlate.SetVisible(visible && !alone ? 1 : 0);
    m_moralePlate.SetVisible(visible && alone ? 1 : 0);
    m_number = UnitLabelNumber(u);
    ShowLabelNumber(m_troopNumber, visible && !alone, m_number, &m_troopsDrawn);
    ShowLabelNumber(m_moraleNumber, visible && alone, m_number, &m_moraleDrawn);
    // The dots run evenly from the plate's lower edge, above the leader where it can, to him; the
    // plate is taken where it stood of late, so the line sways after a gliding label.
    FieldPoint mean{};
    for (const FieldPoint& p : m_trail) {
        mean = Add(mean, p);
    }
    const Rect r = m_placed ? PlateAt(FieldPoint{mean.x / kLabelTrail, mean.y / kLabelTrail}) : GetPlateRect();
    const FieldPoint from{std::clamp(m_anchor.x, r.x, r.x + kLabelWidth - kDotSize), r.y + r.h};
    const int dx = m_anchor.x - from.x;
    const int dy = m_anchor.y - from.y;
    const bool line = visible && dy > 0;
    for (int i = 0; i < kDots; ++i) {
        CQorvuSprite& dot = m_dots[i];
        if (dot.m_desc.source == nullptr) {
            continue;
        }
        dot.SetVisible(line ? 1 : 0);
        if (line) {
            dot.Move(FieldPoint{from.x + dx * i / kDots, from.y + dy * i / kDots});
            dot.SetAlpha(u.alpha);
        }
    }
    if (!visible) {
        return;
    }
    const FieldPoint plate = Add(m_position, kPlateFromLabel);
    m_plate.Move(plate);
    m_plate.SetAlpha(u.alpha);
    m_plate.m_desc.tint = (u.interfaceFlags & kUiSelected) != 0 ? kSelectedTint : kNeutralTint;
    if (lit) {
        // The glow is centred on the plate, reaching a little past its edges.
        m_highlight.Move(
            FieldPoint{plate.x + (kLabelWidth - m_highlight.m_w) / 2, plate.y + (kLabelHeight - m_highlight.m_h) / 2});
        m_highlight.SetAlpha(uint8_t(std::min(int(u.alpha), PulseAlpha(s_labelPulse, kHighlightBlink))));
    }
    m_icon.Move(Add(m_position, kLabelIconAt));
    m_icon.SetAlpha(u.alpha);
    m_frame.Move(Add(plate, kFrameFromPlate));
    if (selected || targeted || pulsing) {
        m_frame.m_desc.tint = (u.interfaceFlags & kUiHovered) != 0 ? kFrameHoveredTint
                              : selected                           ? kFrameSelectedTint
                              : targeted                           ? kFrameTargetedTint
                                                                   : kNeutralTint;
        // Selected or targeted it breathes with the shared pulse, else it flashes with its own.
        const int strength =
            selected || targeted ? PulseAlpha(s_labelPulse, 128) + 127 : m_pulse * 255 / kLabelPulseMaximum;
        m_frame.SetAlpha(uint8_t(std::min(int(u.alpha), strength)));
    }
    // A leader alone shows his face darkened; a wavering unit's blinks reddened with the quick blink.
    const int look = alone ? kFaceAlone : (u.wavering != 0 && s_blinkPulse.rising != 0 ? kFaceWavering : kFacePlain);
    m_face.SetSourceRect(Rect{look * kLabelFaceSize, 0, kLabelFaceSize, kLabelFaceSize});
    m_face.Move(Add(plate, kFaceOnPlate));
    m_face.SetAlpha(u.alpha);
    m_troopPlate.Move(Add(m_position, FieldPoint{kTroopBand.x, kTroopBand.y}));
    m_troopPlate.SetAlpha(u.alpha);
    m_moralePlate.Move(Add(m_position, kMoraleSealAt));
    m_moralePlate.SetAlpha(u.alpha);
    const FieldPoint troops = Add(m_position, kLabelTroopsAt);
    const FieldPoint morale = Add(m_position, kLabelMoraleAt);
    m_troopNumber.MoveTo(troops.x, troops.y);
    m_troopNumber.SetAlpha(u.alpha);
    m_moraleNumber.MoveTo(morale.x, morale.y);
    m_moraleNumber.SetAlpha(u.alpha);
    const bool low = !alone && int64_t(u.troops) * 4 < int64_t(u.maximumTroops);
    m_troopNumber.SetTint(low ? kRedTint : kNeutralTint);
    m_moraleNumber.SetTint(kNeutralTint);
}

int ResolveLabelOverlaps(FieldPoint* positions, int count, const bool* pointsDown, int ignored, const Rect* windows,
                         int windowCount, const Rect* gauges, int gaugeCount)
{
    count = std::min(count, kMaxLabels);
    windowCount = windows != nullptr ? std::max(windowCount, 0) : 0;
    gaugeCount = gauges != nullptr ? std::max(gaugeCount, 0) : 0;
    auto core = [](Rect b) {
        return Rect{b.x + kOverlapInset, b.y + kOverlapInset, b.w - 2 * kOverlapInset, b.h - 2 * kOverlapInset};
    };
    // The first label, by height, whose plate meets the core of another's (16 pixels in from each
    // edge: neighbours may overlap a little), of a window, or any of a gauge (a gauge is too low to
    // have a core, and a plate over its bar hides the number), and what it meets: its top and foot
    // on screen, and where a plate put under it starts.
    struct Obstacle {
        int32_t top;
        int32_t bottom;
        int32_t under;
        bool window;
    };
    auto findOverlap = [&](const int* order, Obstacle* met) {
        for (int k = 0; k < count; ++k) {
            const int l = order[k];
            const Rect a = PlateAt(positions[l]);
            for (int m = 0; m < count; ++m) {
                const Rect b = PlateAt(positions[m]);
                if (m != l && m != ignored && Meet(a, core(b))) {
                    *met = Obstacle{b.y, b.y + b.h, b.y + b.h - 14, false};
                    return l;
                }
            }
            for (int w = 0; w < windowCount; ++w) {
                const Rect& b = windows[w];
                if (b.w > 0 && b.h > 0 && Meet(a, core(b))) {
                    *met = Obstacle{b.y, b.y + b.h, b.y + b.h - 14, true};
                    return l;
                }
            }
            for (int g = 0; g < gaugeCount; ++g) {
                const Rect& b = gauges[g];
                if (b.w > 0 && b.h > 0 && Meet(a, b)) {
                    *met = Obstacle{b.y, b.y + b.h, b.y + b.h + 2, true};
                    return l;
                }
            }
        }
        return -1;
    };
    int order[kMaxLabels];
    int moves = 0;
    while (moves < kMaxOverlapMoves) {
        for (int i = 0; i < count; ++i) {
            order[i] = i;
        }
        std::stable_sort(order, order + count, [&](int a, int b) { return positions[a].y < positions[b].y; });
        Obstacle met{};
        const int l = findOverlap(order, &met);
        if (l < 0) {
            break;
        }
        // A label hanging below its leader and standing no higher goes under what it meets; any
        // other goes over it, so the line down to its leader stays short.
        // Over a window or a gauge at the screen's top the plate would leave the screen: it goes
        // under that.
        const bool down = pointsDown != nullptr && pointsDown[l];
        const int32_t plateTop = positions[l].y + kPlateFromLabel.y;
        const int32_t over = met.top - 2 - kLabelHeight;
        const bool offTop = met.window && over < 0;
        positions[l].y = ((down && plateTop >= met.top) || offTop ? met.under : over) - kPlateFromLabel.y;
        ++moves;
    }
    return moves;
}

void ResolveUnitLabelOverlaps(CUnitLabel* const* labels, int count, const CUnitLabel* focused, const Rect* windows,
                              int windowCount, const Rect* gauges, int gaugeCount)
{
    FieldPoint positions[kMaxLabels];
    bool down[kMaxLabels] = {};
    CUnitLabel* shown[kMaxLabels];
    int n = 0;
    int ignored = -1;
    for (int i = 0; i < count && n < kMaxLabels; ++i) {
        if (labels[i] != nullptr && labels[i]->IsAimedShown()) {
            if (labels[i] == focused) {
                ignored = n;
            }
            shown[n] = labels[i];
            down[n] = labels[i]->PointsDown();
            positions[n++] = labels[i]->GetTarget();
        }
    }
    ResolveLabelOverlaps(positions, n, down, ignored, windows, windowCount, gauges, gaugeCount);
    for (int i = 0; i < n; ++i) {
        shown[i]->MoveTo(positions[i]);
    }
}
