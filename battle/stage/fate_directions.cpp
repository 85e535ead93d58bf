/*
 * Plays four staged battle events (a leader captured, a leader killed, a secret plan, a rout) and
 * applies the game effect behind each. Start looks up the unit or side and resets the phase, Step
 * advances it and returns 0 once the direction is over, and Finish applies the effect. Capture and
 * death run from phase tables through EnterPhase, AnimatePhase and Close; the other two are small
 * state machines inside Step. Skip, where overridden, leaves out the staging and still ends in
 * Finish. The camera lock, the HUD and the running scene are shared with the battle, so the
 * closing steps hand them back.
 */
#include "battle/stage/fate_directions.h"

#include <cstring>
#include <iterator>

#include "battle/sim/battle_setup.h"
#include "battle/sim/battle_sound.h"
#include "battle/sim/battle_state.h"
#include "battle/sim/battle_withdrawal.h"
#include "battle/sim/map/battle_map_view.h"
#include "battle/sim/pooled_list.h"
#include "battle/sim/secret_plans.h"
#include "battle/sim/tactic_effects.h"
#include "battle/sim/unit_figures.h"
#include "battle/sim/unit_formation.h"
#include "battle/stage/battle_camera.h"
#include "battle/stage/battle_hud.h"
#include "battle/stage/battle_windows.h"
#include "battle/stage/direction_manager.h"
#include "battle/stage/direction_picture.h"
#include "battle/stage/framing_directions.h"
#include "battle/stage/officer_card.h"
#include "battle/stage/simple_directions.h"
#include "blit/surface.h"
#include "sound/hisaku_gate_window.h"
#include "sound/person_voice.h"
#include "ui/image/image_set_cache.h"
#include "ui/sprite/effect_anime.h"
#include "ui/sprite/image_sprite.h"
#include "ui/view/window.h"
#include "world/adjust_param.h"
#include "world/game_data.h"
#include "world/person.h"
#include "world/reference_tables.h"
#include "world/skill_ids.h"

namespace {

// The adjustable parameter that divides the planners' summed intelligence: the larger its value,
// the shorter the extension of a plan.
constexpr int kParamPlanIntelligence = 201;
constexpr int kEffectRout = 5;
// Heard where the routing leader stands, and only while he is in view.
constexpr int kSoundRout = 128;

// clang-format off
constexpr DirectionPhase kArrestPhases[] = {
    {1, 300, -1}, {2, 700, 113}, {11, 1100, -1}, {13, 1800, -1}, {14, 2080, -1}, {16, 2680, 115},
    {19, 3280, -1},
};
// Each row is a phase, the time in ms at which it ends, counted from the start of the direction,
// and a sound or -1. Phase 11 thus runs from 650 to 950. The rows stand in playing order, so 3, 7
// and 8 come between 13 and 14. AnimatePhase and GetDeathPourOffset carry these times as literals,
// so a change here must be made there too.
constexpr DirectionPhase kDeathPhases[] = {
    {1, 300, -1}, {2, 650, 113}, {11, 950, -1}, {13, 1650, -1}, {3, 2450, -1}, {7, 2750, -1},
    {8, 3150, -1}, {14, 3650, -1}, {19, 4250, 116},
};
// clang-format on

enum : int32_t {
    kArrestSet = 130,
    kArrestBand = 440,
    kArrestStamp = 1906,
    kDeathSet = 129,
    kDeathBand = 1905,
    kDeathCaption = 1902,
    kDeathFalling = 1903,
    kDeathRising = 1904,
};
// Taller than kPictureBandHeight; the extra height is the room the second veil pours into.
constexpr Size kDeathCanvasSize{1280, 900};
constexpr int kPictureBandHeight = 448;
// The largest signed 32-bit value, far over the 0x30000 range of the other pictures, so the stamp
// lies above the card.
constexpr uint32_t kArrestStampPriority = 0x7fffffff;

// Stays silent when the unit is null, its entry is unbound or its leader has no person record, so
// Skip can pass m_unit without checking it.
void LeaderVoice(const CUnitFormation* unit, int line)
{
    if (unit != nullptr && unit->entry.IsBound()) {
        if (const CPerson* p = GetPerson(unit->GetLeaderPersonId())) {
            PlayPersonVoiceLine(line, p);
        }
    }
}

void LockCamera(int locked)
{
    GetBattleCamera().locked = locked;
}

// The leader's place on the battle picture, in the camera's terms: his screen point less the
// view's origin.
FieldPoint LeaderMapPoint(const CUnitFormation& unit)
{
    // Taking the origin off frees the point from the current view, so it can be kept: the death
    // direction reads it in Start and uses it only in Close.
    const FieldPoint at = GetLeaderScreenPlace(unit).point;
    const PicturePoint origin = GetViewOrigin();
    return FieldPoint{at.x - origin.x, at.y - origin.y};
}

// Where the camera stands as a direction starts, and where the unit's leader stands on the battle
// picture (the camera's place when the unit is gone): the glances run between the two.
void TakeCameraAndLeader(const CUnitFormation* unit, int32_t& cameraX, int32_t& cameraY, int32_t& leaderX,
                         int32_t& leaderY)
{
    cameraX = GetBattleCamera().x;
    cameraY = GetBattleCamera().y;
    leaderX = cameraX;
    leaderY = cameraY;
    if (unit != nullptr) {
        const FieldPoint leader = LeaderMapPoint(*unit);
        leaderX = leader.x;
        leaderY = leader.y;
    }
}

// Over the routing unit's leader, in its side's colour.
void StartRoutEffect(const CUnitFormation& unit)
{
    // The effect may fail to start; the rout then goes on without it.
    if (CEffectAnime* e = StartEffectAnime(kEffectRout, GetLeaderScreenPlace(unit).point, 0, 0, 0)) {
        e->SetTintPreset(SideColour(unit.side));
    }
}

} // namespace

// Arrest.

CBtlDirectionArrest::CBtlDirectionArrest() : CBtlPhasedDirection(kArrestPhases, int(std::size(kArrestPhases))) {}

// The index is resolved to a pointer once, here. A unit that is no longer active leaves m_unit
// null, which ends the direction at its first Step.
void CBtlDirectionArrest::Start(const DirectionRequest& r)
{
    CBtlDirectionBase::Start(r);
    m_unitIndex = r.p[0];
    m_unit = FindActiveBattleUnit(m_unitIndex, GetBattleUnitManager());
    m_phase = 1;
}

// The null check also covers EnterPhase, which dereferences m_unit for the officer card without a
// test of its own.
int CBtlDirectionArrest::Step(uint32_t elapsedMs)
{
    return m_unit != nullptr ? CBtlPhasedDirection::Step(elapsedMs) : 0;
}

// Sets up what a phase needs once, on entry; AnimatePhase then does the movement. Phases 16 and 19
// need no set-up and fall to the default.
int CBtlDirectionArrest::EnterPhase(int32_t phase)
{
    CBtlPhasedDirection::EnterPhase(phase);
    const int w = GetDirectionScreenWidth();
    const int h = GetDirectionScreenHeight();
    switch (phase) {
    // The image set must be loaded before the pictures are asked for, since they are read from
    // loaded sets. Both pictures start hidden and wait for their phases. m_holdsResources is what
    // later tells ReleasePictures that there is something to give back.
    case 1:
        OpenOwnLayer();
        LoadImageSet(kArrestSet);
        ShowDirectionPicture(0, kArrestBand | kDirectionArchivePicture, m_heap);
        ShowDirectionPicture(1, kArrestStamp, m_heap, kArrestStampPriority);
        SetDirectionPictureAlpha(0, -1);
        SetDirectionPictureAlpha(1, -1);
        BuildUnitOfficerCard(this, *m_unit);
        m_holdsResources = 1;
        break;
    case 2:
        // Placed just past the right edge before it is made opaque, so it never flashes up in the
        // centre where new pictures are put.
        MoveDirectionPicture(0, w, (h - GetDirectionPictureRect(0).h) / 2);
        SetDirectionPictureAlpha(0, 255);
        break;
    case 11:
        // The top of a centred band: on a screen 720 high, (720 - 448) / 2 = 136.
        PlaceOfficerCard(this, (h - kPictureBandHeight) / 2);
        SetCardAlpha(this, 0);
        break;
    case 13:
        LeaderVoice(m_unit, 3);
        break;
    case 14: {
        const Rect stamp = GetDirectionPictureRect(1);
        // Opacity 0 keeps the stamp unseen here; AnimatePhase works out its place and opacity
        // afresh from the time.
        MoveDirectionPicture(1, (w - stamp.w) / 2, (h - kPictureBandHeight) / 2 - stamp.h / 2);
        SetDirectionPictureAlpha(1, 0);
        break;
    }
    default:
        break;
    }
    return 1;
}

// Brightens the stamp and lets it fall back along a parabola. b runs from -128 to 127 over the 600
// ms and c is its scaled square. At 2080 c is 256, so e is 0 and each channel stays at the neutral
// 0x40; at 2380 b is 0, e is 63 and each channel peaks at 0x7f. Near the end e is back to about 1,
// so the switch to the neutral tint does not show.
uint32_t GetArrestStampTint(int32_t t)
{
    if (t >= 2680) {
        return 0x40404040u;
    }
    int b = (t - 2080) * 256 / 600;
    b = b > 254 ? 255 : b;
    b -= 128;
    const int c = b * b * 4 / 256;
    int e = (c >= 256 ? 0 : c > 1 ? 256 - c : 255) * 64 / 256;
    e = e < 0 ? 0 : (e > 63 ? 63 : e);
    return 0xff000000u + uint32_t(e + 64) * 0x010101u;
}

void CBtlDirectionArrest::AnimatePhase(int32_t phase, int32_t t)
{
    const int w = GetDirectionScreenWidth();
    const int h = GetDirectionScreenHeight();
    switch (phase) {
    case 2: {
        // The band slides in from the right edge.
        const Rect band = GetDirectionPictureRect(0);
        const int d = (w - band.w) / 2;
        // A straight line in integers from x = w at 300 ms to x = d, the centred place, at 700 ms.
        // At 500 ms it gives (w + d) / 2. The phase's start and end times are built into the
        // constants 300, 700 and 400.
        MoveDirectionPicture(0, t < 700 ? (w * 700 + (d - w) * t - d * 300) / 400 : d, (h - band.h) / 2);
        break;
    }
    case 11:
        SetCardAlpha(this, AlphaBetween(t, 700, 400));
        break;
    case 14: {
        // The stamp drops in from the top edge onto the centre.
        const Rect stamp = GetDirectionPictureRect(1);
        // Progress in 256ths: at 1940 ms it is 140 * 256 / 280 = 128, half of the way down. The
        // cap at 256 keeps a late frame from carrying the stamp past the centre.
        const int k = t < 2080 ? ((t - 1800) * 256 / 280 < 256 ? (t - 1800) * 256 / 280 : 256) : 256;
        MoveDirectionPicture(1, (w - stamp.w) / 2, ((h - stamp.h) / 2) * k / 256);
        SetDirectionPictureAlpha(1, AlphaBetween(t, 1800, 280));
        break;
    }
    case 16:
        SetDirectionPictureTint(1, GetArrestStampTint(t));
        break;
    default:
        break;
    }
}

// The normal end of the timeline. Finish releases the pictures again, which the m_holdsResources
// flag turns into a no-op for them. The scene is resumed last, when the fate is applied and the
// camera is unlocked.
int CBtlDirectionArrest::Close()
{
    ReleasePictures();
    Finish();
    LockCamera(0);
    CancelCameraMove(GetBattleCamera());
    ResumeScene();
    return 0;
}

// Can be called repeatedly: the flag lets the pictures, card and image set go just once, while the
// layer is closed on each call. The set goes after the pictures that read from it.
void CBtlDirectionArrest::ReleasePictures()
{
    if (m_holdsResources != 0) {
        HideDirectionPictures();
        ReleaseOfficerCard(this);
        ReleaseImageSet(kArrestSet);
        m_holdsResources = 0;
    }
    CloseOwnLayer();
}

// Reached from both Close and Skip, so it drops any pictures itself before the captured fate is
// applied.
void CBtlDirectionArrest::Finish()
{
    ReleasePictures();
    if (m_unit != nullptr) {
        ApplyLeaderFate(*m_unit, kUnitLeaderCaptured);
    }
}

// Gives the two sounds the timeline would have reached, the leader's line of phase 13 and sound
// 115 of phase 16, then applies the result at once.
void CBtlDirectionArrest::Skip()
{
    LeaderVoice(m_unit, 3);
    PlayBattleSoundById(115);
    Finish();
}

// Death.

CBtlDirectionDeath::CBtlDirectionDeath() : CBtlPhasedDirection(kDeathPhases, int(std::size(kDeathPhases))) {}

// The camera and leader places are recorded before the staging begins; Close builds its glance
// from these saved values and does not ask for them again.
void CBtlDirectionDeath::Start(const DirectionRequest& r)
{
    CBtlDirectionBase::Start(r);
    m_unitIndex = r.p[0];
    m_unit = FindActiveBattleUnit(m_unitIndex, GetBattleUnitManager());
    TakeCameraAndLeader(m_unit, m_savedCameraX, m_savedCameraY, m_leaderMapX, m_leaderMapY);
    m_phase = 1;
}

int CBtlDirectionDeath::Step(uint32_t elapsedMs)
{
    return m_unit != nullptr ? CBtlPhasedDirection::Step(elapsedMs) : 0;
}

int CBtlDirectionDeath::EnterPhase(int32_t phase)
{
    CBtlPhasedDirection::EnterPhase(phase);
    const int w = GetDirectionScreenWidth();
    const int h = GetDirectionScreenHeight();
    switch (phase) {
    case 1:
        OpenOwnLayer();
        LoadImageSet(kDeathSet);
        // Either allocation may fail, and the later steps test for null: without m_band no veil is
        // shown, and without m_work PourBand starts from a cleared canvas.
        m_band = CreateDirectionCanvas(m_heap, kDeathCanvasSize, kDirectionPicturePriority);
        m_work = CreateDirectionSurface(m_heap, kDeathCanvasSize);
        if (m_work != nullptr) {
            m_work->Clear();
            const Size band = GetDirectionImageSize(kDeathBand);
            // Laid with its own alpha: added onto the cleared surface it would come out thinner.
            DrawDirectionImage(m_work, kDeathBand, Rect{0, 0, band.w, band.h}, 255, BlitOp::Copy);
        }
        if (m_band != nullptr) {
            // Offset 0 lays the second veil exactly over the first, which gives the canvas its
            // opening picture before it slides in.
            PourBand(0);
        }
        // The falling banner and the three rising wisps; the caption on a canvas of its own.
        ShowDirectionPicture(0, kDeathFalling, m_heap, kDirectionPicturePriority + 1);
        // Slots 1 to 3 show the same picture and share one priority; only their places differ.
        for (int slot = 1; slot <= 3; ++slot) {
            ShowDirectionPicture(slot, kDeathRising, m_heap, kDirectionPicturePriority + 2);
        }
        for (int slot = 0; slot <= 3; ++slot) {
            SetDirectionPictureAlpha(slot, -1);
        }
        // A width of 0 means the picture could not be found, and the direction then runs without a
        // caption.
        if (const Size caption = GetDirectionImageSize(kDeathCaption); caption.w > 0) {
            m_caption = CreateDirectionCanvas(m_heap, caption, kDirectionPicturePriority + 10);
            if (m_caption != nullptr) {
                DrawDirectionImage(m_caption->GetOwnSurface(), kDeathCaption, Rect{0, 0, caption.w, caption.h}, 255,
                                   BlitOp::Copy);
            }
        }
        BuildUnitOfficerCard(this, *m_unit);
        m_holdsResources = 1;
        break;
    case 2:
        if (m_band != nullptr) {
            m_band->MoveXY(w, (h - m_band->m_h) / 2);
            m_band->SetVisible(1);
        }
        break;
    case 11:
        // The card stands over the picture's first place, not the tall canvas's top.
        PlaceOfficerCard(this, (h - kPictureBandHeight) / 2);
        SetCardAlpha(this, 0);
        break;
    case 13:
        LeaderVoice(m_unit, 4);
        break;
    case 7:
        SetDirectionPictureAlpha(0, 255);
        break;
    case 8: {
        // The heights 300, 330 and 380 are repeated as kWispY in AnimatePhase. The two lists must
        // agree, or the wisps jump on their first animated frame.
        constexpr FieldPoint kWisps[3] = {{250, 300}, {180, 330}, {300, 380}};
        for (int i = 0; i < 3; ++i) {
            MoveDirectionPicture(1 + i, kWisps[i].x, kWisps[i].y);
            SetDirectionPictureAlpha(1 + i, 255);
        }
        break;
    }
    case 14:
        // Visible but at opacity 0, at the height where its descent begins; AnimatePhase keeps
        // this x and changes only y and opacity.
        if (m_caption != nullptr) {
            m_caption->MoveXY((w - m_caption->m_w) / 2, BandY());
            m_caption->SetAlpha(0);
            m_caption->SetVisible(1);
        }
        break;
    default:
        break;
    }
    return 1;
}

// The top of the centred canvas. It is negative on screens lower than 900: (720 - 900) / 2 = -90,
// so the canvas overhangs equally above and below.
int CBtlDirectionDeath::BandY() const
{
    return (GetDirectionScreenHeight() - kDeathCanvasSize.h) / 2;
}

// Straight travel over the 800 ms of phase 3, held at both ends. For a band 448 high the way is
// 900 - 448 = 452, so 2050 ms gives 400 * 452 / 800 = 226.
int GetDeathPourOffset(int32_t t, int bandHeight)
{
    const int32_t at = (t < 2450 ? t : 2450) - 1650;
    return at > 0 ? at * (kDeathCanvasSize.h - bandHeight) / 800 : 0;
}

void CBtlDirectionDeath::PourBand(int32_t t)
{
    // The veil as it was laid at the start, with a second one added over it lower down each
    // frame: it pours down the canvas. Every frame starts again from the work surface, so the
    // additions do not pile up into a glare however many frames there are.
    const Size band = GetDirectionImageSize(kDeathBand);
    // Without the band picture the canvas keeps what it last held.
    if (m_band == nullptr || band.w <= 0) {
        return;
    }
    CQorvuSurface* canvas = m_band->GetOwnSurface();
    if (m_work != nullptr) {
        const Rect all{0, 0, kDeathCanvasSize.w, kDeathCanvasSize.h};
        BlitSurface(all, all, canvas, m_work, 255, kNeutralTint, BlitFilter::None, BlitOp::Copy);
    } else {
        canvas->Clear();
    }
    DrawDirectionImage(canvas, kDeathBand, Rect{0, GetDeathPourOffset(t, band.h), band.w, band.h}, 255,
                       BlitOp::AddBlend);
}

void CBtlDirectionDeath::AnimatePhase(int32_t phase, int32_t t)
{
    const int w = GetDirectionScreenWidth();
    const int h = GetDirectionScreenHeight();
    switch (phase) {
    case 2:
        if (m_band != nullptr) {
            const int d = (w - m_band->m_w) / 2;
            // The same line as the arrest band's, from x = w at 300 ms to the centred x at 650 ms.
            // Capping t at 650 stops it in the centre.
            m_band->MoveXY((w * 650 + (d - w) * (t < 650 ? t : 650) - d * 300) / 350, BandY());
        }
        break;
    case 11:
        SetCardAlpha(this, AlphaBetween(t, 650, 300));
        break;
    case 3:
        PourBand(t);
        // The portrait is drawn anew before each greying, so the amount is measured from full
        // colour and does not build up. It grows from 0 at 1650 ms to 127 at 1750; after 1850 the
        // last greyed portrait stays.
        if (t < 1850 && m_unit != nullptr) {
            // The leader's face greys away.
            DrawUnitCardPortrait(this, *m_unit);
            if (m_cardPortrait != nullptr) {
                m_cardPortrait->GetOwnSurface()->Desaturate((t - 1650) * 255 / 200);
            }
        }
        // From 1850 to 2450 ms the opacity falls from 255 to 0, for instance 85 at 2250; from then
        // on the card is given -1.
        SetCardAlpha(this, t < 2450 ? InterpolateAt(2450, 255, 1850, 0, t) : -1);
        break;
    case 7: {
        // The banner falls from the band's top edge, shown only below it.
        const int32_t u = (t < 2750 ? t : 2750) - 2450;
        const Size fall = GetDirectionImageSize(kDeathFalling);
        const int top = BandY() + u * u / 250 - fall.h;
        const int hidden = BandY() > top ? BandY() - top : 0;
        const Rect part{0, hidden < fall.h ? hidden : fall.h, fall.w, hidden < fall.h ? fall.h - hidden : 0};
        SetDirectionPictureSource(0, part);
        MoveDirectionPicture(0, (w - fall.w) / 2, top + part.y);
        break;
    }
    case 8: {
        constexpr int kWispY[3] = {300, 330, 380};
        const int32_t u = t < 3150 ? t : 3150;
        for (int i = 0; i < 3; ++i) {
            // The rise is 0 at 2750 ms and 30 pixels at 3150, while the opacity runs from 255 down
            // to 0. x is read back from the picture, so the place given on entry holds.
            MoveDirectionPicture(1 + i, GetDirectionPictureRect(1 + i).x, kWispY[i] - (30 * u - 82500) / 400);
            SetDirectionPictureAlpha(1 + i, (3150 - u) * 255 / 400);
        }
        break;
    }
    case 14:
        if (m_caption != nullptr) {
            // The caption sinks from the band's top to the centre as it lights.
            const int32_t u = t < 3650 ? t : 3650;
            const int c = BandY();
            const int d = (h - m_caption->m_h) / 2;
            // Gives c at 3150 ms and d at 3650. The cap on t also keeps the opacity within 0 to
            // 255, which the cast to uint8_t needs.
            m_caption->MoveXY(m_caption->m_x, (c * 3650 + (d - c) * u - d * 3150) / 500);
            m_caption->SetAlpha(uint8_t((u - 3150) * 255 / 500));
        }
        break;
    default:
        break;
    }
}

// The canvases and work surface go back to the heap they came from, and the flag makes a second
// call skip them.
void CBtlDirectionDeath::ReleasePictures()
{
    if (m_holdsResources != 0) {
        HideDirectionPictures();
        ReleaseOfficerCard(this);
        FreeDirectionCanvas(m_heap, m_band);
        FreeDirectionCanvas(m_heap, m_caption);
        ReleaseWindowSurface(m_work);
        ReleaseImageSet(kDeathSet);
        m_holdsResources = 0;
    }
    // Closed before the fate applies, so the army's confusion shows on the live battle.
    CloseOwnLayer();
}

// The move starts at the leader's place and its delta leads back to the saved camera place, so it
// ends exactly where the player was looking. The camera is unlocked before the move starts, and
// the scene resumes only after the fate is applied.
int CBtlDirectionDeath::Close()
{
    ReleasePictures();
    // A glance at where the leader fell, gliding back to where the camera stood before.
    LockCamera(0);
    CameraMove move;
    move.kind = kCameraMoveLinear;
    move.fromX = m_leaderMapX;
    move.fromY = m_leaderMapY;
    move.deltaX = m_savedCameraX - m_leaderMapX;
    move.deltaY = m_savedCameraY - m_leaderMapY;
    move.duration = 400;
    StartCameraMove(move);
    Finish();
    ResumeScene();
    return 0;
}

void CBtlDirectionDeath::Finish()
{
    ReleasePictures();
    if (m_unit != nullptr) {
        ApplyLeaderFate(*m_unit, kUnitLeaderKilled);
    }
}

// Plays the voice line of phase 13 and the sound of phase 19 together, without the glance that
// Close would add.
void CBtlDirectionDeath::Skip()
{
    LeaderVoice(m_unit, 4);
    PlayBattleSoundById(116);
    Finish();
}

// Secret plan.

int GetSecretPlanDuration(int side, int plan)
{
    // An unknown plan lasts 0, and a record with a length of 0 or less is returned unchanged, with
    // no bonus from planners.
    CHisaku* h = GetGameData()->GetHisaku(plan);
    if (h == nullptr) {
        return 0;
    }
    int duration = h->GetEffectMonths(); // a battle plan's length is in milliseconds
    if (duration <= 0) {
        return duration;
    }
    // Sums the intelligence of the side's units that are in use, bound and led with the strategist
    // skill. Each point adds 1000 / b ms: a 30000 ms plan with planners of 90 and 80 and b = 10
    // lasts 30000 + 170000 / 10 = 47000.
    int64_t planners = 0;
    for (PooledNode* n = GetSideUnitList(side)->First(); n != nullptr; n = n->next) {
        const CUnitFormation& u = *static_cast<const CUnitFormation*>(n->object);
        if (u.IsInUse() && u.entry.IsBound() && u.entry.HasSkill(kSkillStrategist) != 0) {
            planners += u.GetIntelligence();
        }
    }
    // Raised to at least 1, since it is a divisor.
    int b = GetAdjustParamValue(kParamPlanIntelligence);
    if (b <= 0) {
        b = 1;
    }
    // Worked out in 64 bits because the product with 1000 could overflow 32; the result is capped
    // to fit an int.
    const int64_t d = int64_t(duration) + planners * 1000 / b;
    return d > INT32_MAX ? INT32_MAX : int(d);
}

void CBtlDirectionHisaku::Start(const DirectionRequest& r)
{
    CBtlDirectionBase::Start(r);
    const BattleState* s = GetBattleState();
    m_side = r.p[0];
    m_plan = r.p[1];
    // The unsigned comparison rejects negative sides too. Index 0 stands in for a bad side so the
    // array reads stay in range; m_active is 0 in that case.
    const int side = unsigned(m_side) < 2u ? m_side : 0;
    m_commander = s->setup != nullptr ? s->setup->GetCommander(side) : -1;
    m_phase = 1;
    // The plan goes ahead only for a valid side that has not used its plan, with a plan given, and
    // while the other side's active plan is not kPlanNoCounter. IsApplicable returns this same
    // flag.
    m_active =
        unsigned(m_side) < 2u && s->planUsed[side] == 0 && m_plan != -1 && s->activePlan[1 - side] != kPlanNoCounter
            ? 1
            : 0;
    m_caption[0] = 0;
}

int CBtlDirectionHisaku::Step(uint32_t elapsedMs)
{
    CBtlDirectionBase::Step(elapsedMs);
    if (m_active == 0) {
        return 0;
    }
    BattleState* s = GetBattleState();
    switch (m_phase) {
    // The lock, sound and music change get a step of their own; the movie follows on the next one.
    case 1:
        LockCamera(1);
        PlayBattleSoundById(112);
        SetBgmBranch(s, IsViewingSide(m_side) != 0 ? 9 : 7);
        m_phase = 9;
        return 1;
    case 9: {
        ShowBattleHud(0);
        const char* army = s->setup != nullptr ? s->setup->GetArmyName(m_side * 10) : "";
        // The name goes into the member m_caption because the movie parameters hold only a pointer
        // to it.
        FormatShortenedName(m_caption, sizeof(m_caption), "%s", army != nullptr ? army : "");
        HisakuGateParams params;
        params.stratagem = m_plan;
        params.forceName = m_caption;
        params.variant = s->mode != kBattleModeArmy ? 1 : 0;
        // In the two online modes the movie cannot be skipped.
        params.skippable = s->mode != kBattleModeOnline1 && s->mode != kBattleModeOnline2;
        params.longTimings = s->mode != kBattleModeArmy;
        params.onClose = &RestartBattleClockAfterMovie;
        PlayDirectionMovie(params);
        ShowBattleHud(1);
        m_phase = kDirectionClosingPhase;
        return 1;
    }
    // Closing phase: the plan is started before the scene resumes.
    default:
        LockCamera(0);
        Finish();
        ResumeScene();
        return 0;
    }
}

// m_active doubles as the once-only guard. It is cleared before the plan starts, so a repeated
// call does nothing; it also ensures that side and plan were checked in Start.
void CBtlDirectionHisaku::Finish()
{
    if (m_active == 0) {
        return;
    }
    m_active = 0; // applied once
    StartSecretPlan(m_side, GetSecretPlanDuration(m_side, m_plan));
}

// Rout.

void CBtlDirectionKaisou::Start(const DirectionRequest& r)
{
    CBtlDirectionBase::Start(r);
    m_unit = FindActiveBattleUnit(r.p[0], GetBattleUnitManager());
    TakeCameraAndLeader(m_unit, m_savedCameraX, m_savedCameraY, m_leaderMapX, m_leaderMapY);
    // With these times the view glides until 250 ms and the effect holds until 250 + 800 = 1050
    // ms.
    m_moveTime = 250;
    m_holdTime = 800;
    m_thirdTime = 250;
    m_phase = 1;
}

int CBtlDirectionKaisou::Step(uint32_t elapsedMs)
{
    CBtlDirectionBase::Step(elapsedMs);
    const int32_t t = int32_t(m_elapsed);
    if (m_unit != nullptr && m_phase == 1) {
        // The camera move and the lock belong to the first step alone; repeating them would
        // restart the glide each frame.
        if (FirstStepOfPhase()) {
            // The view glides onto the routing leader.
            CameraMove move;
            move.kind = kCameraMoveLinear;
            move.fromX = m_savedCameraX;
            move.fromY = m_savedCameraY;
            move.deltaX = m_leaderMapX - m_savedCameraX;
            move.deltaY = m_leaderMapY - m_savedCameraY;
            move.duration = m_moveTime;
            StartCameraMove(move);
            LockCamera(1);
        }
        if (t >= m_moveTime) {
            GoToPhase(9);
        }
        return 1;
    }
    if (m_unit != nullptr && m_phase == 9) {
        if (FirstStepOfPhase()) {
            StartRoutEffect(*m_unit);
            PlayUnitSound(*m_unit, kSoundRout, 1);
            LeaderVoice(m_unit, 2);
        }
        if (t >= m_moveTime + m_holdTime) {
            // No branch handles phase 19, so the next Step drops through to the closing lines. A
            // null unit takes the same way at once.
            GoToPhase(19);
        }
        return 1;
    }
    LockCamera(0);
    Finish();
    ResumeScene();
    return 0;
}

// The effect is shown in any case, but sound and voice only when the manager exists and has
// nothing queued.
void CBtlDirectionKaisou::Skip()
{
    if (m_unit != nullptr) {
        StartRoutEffect(*m_unit);
        // Among other queued directions the rout keeps quiet.
        const DirectionManager* m = GetDirectionManager();
        if (m != nullptr && m->count == 0) {
            PlayUnitSound(*m_unit, kSoundRout, 1);
            LeaderVoice(m_unit, 2);
        }
    }
    Finish();
}

// Only unit types 3 and 4 are turned back; other types are left as they are.
void CBtlDirectionKaisou::Finish()
{
    if (m_unit != nullptr && (m_unit->unitType == 3 || m_unit->unitType == 4)) {
        RevertUnitType(*m_unit);
    }
}
