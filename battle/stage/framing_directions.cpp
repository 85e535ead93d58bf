/*
 * Plays the four full-screen directions that frame a battle: its opening, victory, defeat and a
 * unit's retreat. Start stores the request and picks the first phase, EnterPhase sets up pictures,
 * card, voice or canvas for a phase, and AnimatePhase places and fades them from the time t alone.
 * That clock runs on through the phases, so the times in a phase table and the constants in the
 * animation formulas must be changed together. Pictures sit in numbered slots reached through free
 * functions, and m_holdsResources records whether a direction still has some to give back. Close
 * takes the pictures down and Finish writes the outcome into the battle; both may reach the same
 * release code, so it has to bear repeated calls.
 */
#include "battle/stage/framing_directions.h"

#include <climits>
#include <iterator>

#include "battle/sim/battle_guidance.h"
#include "battle/sim/battle_sound.h"
#include "battle/sim/battle_state.h"
#include "battle/sim/pooled_list.h"
#include "battle/sim/tactic_effects.h"
#include "battle/sim/unit_formation.h"
#include "battle/stage/battle_camera.h"
#include "battle/stage/battle_windows.h"
#include "battle/stage/direction_manager.h"
#include "battle/stage/direction_picture.h"
#include "battle/stage/officer_card.h"
#include "battle/stage/soldier_figures.h"
#include "battle/stage/victory_strokes.h"
#include "blit/surface.h"
#include "platform/frame_step.h"
#include "sound/person_voice.h"
#include "sound/sound_front.h"
#include "ui/image/image_set_cache.h"
#include "ui/sprite/effect_anime.h"
#include "ui/sprite/image_sprite.h"
#include "world/adjust_param.h"
#include "world/person.h"

namespace {

// clang-format off
constexpr DirectionPhase kOpeningPhases[] = {
    {1, 300, 111}, {2, 550, -1}, {4, 950, -1}, {11, 1950, -1}, {13, 4950, -1}, {6, 5750, 118},
    {14, 6550, -1}, {15, 7550, -1}, {19, 9050, -1},
};
// Phase numbers are only labels, and the order of the rows is the order of play. Phase 14 has no
// end time because AnimatePhase leaves it with GoToPhase(16) once the strokes are written and t is
// past 4099. The 4900 of phase 16 is also where GetVictoryFlashTint settles.
constexpr DirectionPhase kWinPhases[] = {
    {1, 300, 103}, {17, 500, -1}, {13, 1900, -1}, {12, 2100, -1}, {14, INT32_MAX, -1}, {16, 4900, -1},
    {0, 5700, -1}, {18, 5900, -1},
};
// Phase 9 has no case in EnterPhase or AnimatePhase of the defeat: it just holds the finished
// picture from 1170 to 8170.
constexpr DirectionPhase kLosePhases[] = {
    {1, 120, -1}, {2, 370, -1}, {14, 1170, 104}, {9, 8170, -1}, {15, 8770, -1},
};
constexpr DirectionPhase kTettaiPhases[] = {
    {1, 300, -1}, {2, 600, 113}, {3, 1100, -1}, {13, 1600, -1}, {14, 2200, -1}, {19, 2700, 117},
};
// Pixel offsets x, y for the band, read by GetOpeningShake. The count of 30 is repeated there in
// the index formula and in the range check.
constexpr int8_t kOpeningShake[30][2] = {
    {-8, -8}, {-3, 6}, {-6, 8}, {10, -5}, {-8, 5}, {-11, -8}, {12, 8}, {-7, -3}, {6, 5}, {10, -6},
    {-2, 7}, {10, -4}, {8, 6}, {3, 4}, {-1, -10}, {6, -3}, {-10, 6}, {9, -7}, {3, -8}, {-4, 4},
    {6, -7}, {4, 2}, {-10, -4}, {10, 7}, {-1, 6}, {10, -8}, {4, 1}, {3, 4}, {-10, -8}, {8, 7},
};
// clang-format on

enum : int32_t {
    kOpeningSet = 131,
    kOpeningBand = 446,
    kOpeningTitle = 1907,
    kWinSet = 126,
    kWinBand = 444,
    kWinTitle = 1872,
    kLoseSet = 127,
    kLoseBand = 442,
    kLoseTitle = 1897,
    kTettaiSet = 132,
    kTettaiBand = 1910,
    kTettaiTitleLeft = 1908,
    kTettaiTitleRight = 1909,
};
// The right half of the retreat title uses this value plus one, so the two halves have distinct
// priorities.
constexpr uint32_t kOpeningTitlePriority = 0x80000; // above the card
constexpr uint32_t kWinTitlePriority = 0x30001;
// Stroke images are numbered on from here in the order of kVictoryStrokes, so stroke 2 is image
// 1875.
constexpr int32_t kWinFirstStroke = 1873;
constexpr int kBandWidth = 1280;
constexpr int kBandHeight = 448;
constexpr int kRetreatCanvasWidth = 1500;

// Uses the rectangle the slot has at the moment of the call, so a new source or size has to be set
// before centring.
void CentrePicture(int slot)
{
    const Rect r = GetDirectionPictureRect(slot);
    MoveDirectionPicture(slot, (GetDirectionScreenWidth() - r.w) / 2, (GetDirectionScreenHeight() - r.h) / 2);
}

// The top of the 448-pixel band the cards stand on, centred on the screen.
int BandTop()
{
    // The literal equals kBandHeight and must follow it. A screen 720 pixels high gives 136.
    return (GetDirectionScreenHeight() - 448) / 2;
}

// A person id that finds nobody, such as -1, is passed over silently.
void VoiceOf(int person, int line)
{
    if (const CPerson* p = GetPerson(person)) {
        PlayPersonVoiceLine(line, p);
    }
}

} // namespace

// The unsigned comparison turns a negative stroke into a huge number, so one test rejects both
// ends of the range and gives -1.
int GetVictoryStrokeTime(int stroke)
{
    return unsigned(stroke) < unsigned(kVictoryStrokeCount) ? kVictoryStrokes[stroke].time : -1;
}

// Spreads the 30 offsets over the 800 ms from 4950, about 27 ms each: t = 5350 gives index 15, and
// t = 5750 gives 30, which is out of range and means no shake. Negative indexes fail the unsigned
// test too.
FieldPoint GetOpeningShake(int32_t t)
{
    const int i = (t - 4950) * 30 / 800;
    return unsigned(i) < 30u ? FieldPoint{kOpeningShake[i][0], kOpeningShake[i][1]} : FieldPoint{0, 0};
}

// A parabola over the 1000 ms from 6550: d runs from -255 to 253 and its square is taken away from
// 255, so the brightness peaks halfway. At t = 6550 each channel is 64, at 7050 it is 127, and at
// 7550 it is back to 65, next to the 0x404040 the title keeps afterwards.
uint32_t GetOpeningFlashGrey(int32_t t)
{
    int d = (t - 6550) * 255 / 1000;
    d = d > 253 ? 254 : d;
    d = 2 * d - 255;
    const int e = d * d / 255;
    const int f = e >= 255 ? 0 : e <= 1 ? 254 : 255 - e;
    int g = f * 64 / 255;
    g = g < 0 ? 0 : (g > 191 ? 191 : g);
    return uint32_t(g + 64) * 0x010101u;
}

// Two straight lines that meet at t = 4500. Each channel is 64 at 4100, 255 at 4500 and 64 again
// just as the constant 0x404040 takes over at 4900, so there is no jump at that end. The value
// depends on t alone, so a phase 16 entered late joins the flash part way.
uint32_t GetVictoryFlashTint(int32_t t)
{
    if (t >= 4900) {
        return 0xff404040u;
    }
    int g = (t > 4500 ? 961500 - 191 * t : 191 * t - 757500) / 400;
    g = g < 0 ? 0 : (g > 255 ? 255 : g);
    return 0xff000000u | uint32_t(g) * 0x010101u;
}

// Takes the leader's previousPosition, not the unit's position; the unit's own position serves
// only when it has no leader soldier.
ScreenPlace GetLeaderScreenPlace(const CUnitFormation& unit)
{
    const CUnitSoldier* leader = unit.GetLeaderSoldier();
    return BattlePosToScreen(leader != nullptr ? leader->previousPosition : unit.position);
}

// Opening.

CBtlDirectionOpening::CBtlDirectionOpening() : CBtlPhasedDirection(kOpeningPhases, int(std::size(kOpeningPhases))) {}

int CBtlDirectionOpening::Prepare(ovgl::IMemoryAllocator* heap)
{
    m_person = m_side = m_face = -1;
    return CBtlDirectionBase::Prepare(heap);
}

void CBtlDirectionOpening::Start(const DirectionRequest& r)
{
    CBtlDirectionBase::Start(r);
    m_person = r.p[0];
    m_face = r.p[1];
    m_side = r.p[2];
    // With any of the three values at -1 there is no card to build, so the direction goes straight
    // to its closing phase. The flag below is set in that case too, and Finish clears it.
    m_phase = m_person == -1 || m_face == -1 || m_side == -1 ? kDirectionClosingPhase : 1;
    GetBattleState()->flags |= kBattleOpeningShown;
}

int CBtlDirectionOpening::EnterPhase(int32_t phase)
{
    CBtlPhasedDirection::EnterPhase(phase);
    const int w = GetDirectionScreenWidth();
    const int h = GetDirectionScreenHeight();
    switch (phase) {
    case 1:
        FrameStep();
        OpenOwnLayer();
        LoadImageSet(kOpeningSet);
        ShowDirectionPicture(0, kOpeningBand | kDirectionArchivePicture, m_heap);
        // Slots 1 to 3 hold the same title picture. Phase 14 fades in slot 1 alone; phase 15 needs
        // all three, two to drift apart and slot 3 to stay.
        for (int copy = 1; copy <= 3; ++copy) {
            ShowDirectionPicture(copy, kOpeningTitle, m_heap, kOpeningTitlePriority);
        }
        for (int slot = 0; slot <= 3; ++slot) {
            MoveDirectionPicture(slot, 0, 0);
            // An alpha of -1 is used here for a picture whose turn has not come; the phase that
            // brings it in sets 0 first and fades from there.
            SetDirectionPictureAlpha(slot, -1);
        }
        BuildPersonOfficerCard(this, m_side, m_person, m_face);
        m_holdsResources = 1;
        break;
    case 2:
        // The middle 40 rows of the band first, at the right edge.
        SetDirectionPictureSource(0, Rect{0, 204, kBandWidth, 40});
        MoveDirectionPicture(0, w, (h - 40) / 2);
        SetDirectionPictureAlpha(0, 255);
        break;
    case 11:
        PlaceOfficerCard(this, BandTop());
        SetCardAlpha(this, 0);
        break;
    case 13:
        VoiceOf(m_person, 0);
        break;
    case 14:
        CentrePicture(1);
        SetDirectionPictureAlpha(1, 0);
        break;
    case 15:
        // All three copies lie exactly on each other at full alpha before they part, so the split
        // starts from what looks like the single title of phase 14.
        for (int copy = 1; copy <= 3; ++copy) {
            CentrePicture(copy);
            SetDirectionPictureAlpha(copy, 255);
        }
        break;
    default:
        break;
    }
    return 1;
}

void CBtlDirectionOpening::AnimatePhase(int32_t phase, int32_t t)
{
    const int w = GetDirectionScreenWidth();
    const int h = GetDirectionScreenHeight();
    // The left edge of the centred band. On a screen narrower than 1280 it is negative and both
    // ends of the band hang over equally.
    const int d = (w - kBandWidth) / 2;
    switch (phase) {
    case 2:
        // A straight line from x = w at t = 300 to x = d at t = 550. With w = 1920, d is 320, and
        // t = 425 gives 1120, halfway.
        MoveDirectionPicture(0, t < 550 ? ((d - w) * t + w * 550 - d * 300) / 250 : d, (h - 40) / 2);
        break;
    case 4:
        if (t < 950) {
            // c is half the visible height, measured from row 224, the middle of the band. At t =
            // 550 it is 20, which matches the 40 rows from row 204 set in phase 2; at 950 it is
            // 224, the full 448 rows. Changing the strip in one place alone would make the band
            // jump.
            const int c = (204 * t - 104200) / 400;
            SetDirectionPictureSource(0, Rect{0, 224 - c, kBandWidth, 2 * c});
            MoveDirectionPicture(0, d, (h - 2 * c) / 2);
        } else {
            SetDirectionPictureSource(0, Rect{0, 0, kBandWidth, kBandHeight});
            CentrePicture(0);
        }
        break;
    case 11:
        SetCardAlpha(this, AlphaBetween(t, 950, 1000));
        break;
    case 6: {
        // Only the band shakes; the card standing on it is not moved. The last step uses a zero
        // offset, so the band comes to rest exactly in the centre.
        const FieldPoint shake = t < 5750 ? GetOpeningShake(t) : FieldPoint{0, 0};
        MoveDirectionPicture(0, d + shake.x, BandTop() + shake.y);
        break;
    }
    case 14:
        SetDirectionPictureAlpha(1, AlphaBetween(t, 5750, 800));
        break;
    case 15:
        if (t < 7550) {
            // The title flashes white while two fading copies split off it to both sides.
            const uint32_t grey = GetOpeningFlashGrey(t);
            const int apart = (t - 6550) * 100 / 1000;
            const Rect title = GetDirectionPictureRect(3);
            const int x = (w - title.w) / 2;
            for (int copy = 1; copy <= 2; ++copy) {
                // The top byte falls from 63 to 0 while the copies move out to 100 pixels. At t =
                // 7050 it is 31, with grey 127 and the copies 50 pixels to each side. Grey fills
                // only the lower three bytes, so the sum cannot carry into the top one.
                SetDirectionPictureTint(copy, uint32_t((7550 - t) * 63 / 1000) * 0x1000000u + grey);
                MoveDirectionPicture(copy, copy == 1 ? x + apart : x - apart, title.y);
            }
            SetDirectionPictureTint(3, 0xff000000u + grey);
        } else {
            SetDirectionPictureAlpha(1, -1);
            SetDirectionPictureAlpha(2, -1);
            SetDirectionPictureTint(3, 0xff404040u);
        }
        break;
    case 19: {
        // The band and the card go; the title stands alone until the close.
        const int a = t < 8050 ? (8050 - t) * 255 / 500 : -1;
        SetDirectionPictureAlpha(0, a);
        SetCardAlpha(this, a);
        break;
    }
    default:
        break;
    }
}

// The flag makes the second call skip the pictures, as happens when Close calls this and then
// Finish. CloseOwnLayer stands outside the test and runs on both calls.
void CBtlDirectionOpening::ReleasePictures()
{
    if (m_holdsResources != 0) {
        HideDirectionPictures();
        ReleaseOfficerCard(this);
        ReleaseImageSet(kOpeningSet);
        m_holdsResources = 0;
    }
    CloseOwnLayer();
}

int CBtlDirectionOpening::Close()
{
    ReleasePictures();
    Finish();
    ResumeScene();
    return 0;
}

// Can end the opening without Close: it releases the pictures itself, and Close only adds
// ResumeScene.
void CBtlDirectionOpening::Finish()
{
    ReleasePictures();
    ShowBattleHud(1);
    BattleState* s = GetBattleState();
    s->flags &= ~uint32_t(kBattleOpeningShown);
    s->notStarted = 0; // the battle has begun: commands are taken from here on
}

// Victory.

CBtlDirectionWin::CBtlDirectionWin() : CBtlPhasedDirection(kWinPhases, int(std::size(kWinPhases))) {}

int CBtlDirectionWin::Prepare(ovgl::IMemoryAllocator* heap)
{
    m_person = m_side = m_face = -1;
    return CBtlDirectionBase::Prepare(heap);
}

void CBtlDirectionWin::Start(const DirectionRequest& r)
{
    CBtlDirectionBase::Start(r);
    m_person = r.p[0];
    m_face = r.p[1];
    m_side = r.p[2];
    GetBattleState()->flags |= kBattleVictoryShown;
    // Back to the first stroke, or a second showing would take the title for already written.
    m_stroke = 0;
    m_phase = 1;
}

int CBtlDirectionWin::EnterPhase(int32_t phase)
{
    CBtlPhasedDirection::EnterPhase(phase);
    switch (phase) {
    case 1: {
        LoadImageSet(kWinSet);
        ShowDirectionPicture(0, kWinBand | kDirectionArchivePicture, m_heap);
        SetDirectionPictureAlpha(0, -1);
        const Size title = GetDirectionImageSize(kWinTitle);
        // When the title image reports no width, a canvas of 560 by 280 stands in. The canvas
        // itself may still be null, and its later uses test for that, so the direction then runs
        // through without a title.
        m_titleCanvas = CreateDirectionCanvas(m_heap, title.w > 0 ? title : Size{560, 280}, kWinTitlePriority);
        if (m_titleCanvas != nullptr) {
            m_titleCanvas->MoveXY((GetDirectionScreenWidth() - m_titleCanvas->m_w) / 2,
                                  (GetDirectionScreenHeight() - m_titleCanvas->m_h) / 2);
            m_titleCanvas->SetVisible(1);
        }
        BuildPersonOfficerCard(this, m_side, m_person, m_face);
        FadeOutBgm(300);
        m_holdsResources = 1;
        break;
    }
    case 17:
        SetDirectionPictureAlpha(0, 0);
        PlaceOfficerCard(this, BandTop());
        SetCardAlpha(this, 0);
        break;
    case 13:
        VoiceOf(m_person, 7);
        break;
    default:
        break;
    }
    return 1;
}

// Table coordinates are relative to the stroke origin, and subtracting it gives the place on the
// canvas. The index is not checked here: the caller keeps it below kStrokes.
void CBtlDirectionWin::WriteStroke(int stroke)
{
    if (m_titleCanvas == nullptr) {
        return;
    }
    const VictoryStroke& k = kVictoryStrokes[stroke];
    DrawDirectionImage(m_titleCanvas->GetOwnSurface(), kWinFirstStroke + stroke,
                       Rect{k.x - kVictoryStrokeOriginX, k.y - kVictoryStrokeOriginY, k.w, k.h}, 255,
                       BlitOp::CopyMaxAlpha);
}

void CBtlDirectionWin::AnimatePhase(int32_t phase, int32_t t)
{
    switch (phase) {
    case 17:
        SetDirectionPictureAlpha(0, AlphaBetween(t, 300, 200));
        SetCardAlpha(this, AlphaBetween(t, 300, 200));
        break;
    case 12:
        SetCardAlpha(this, t < 2100 ? (2100 - t) * 255 / 200 : -1);
        break;
    case 14:
        // At most one stroke a frame: on a slow frame rate they trail, the whole title catches up.
        if (m_stroke < kStrokes) {
            // Stroke times count from 2100, the end of phase 12. The counter goes up even when
            // there is no canvas, otherwise phase 14 would never end.
            if (t > 2100 + kVictoryStrokes[m_stroke].time) {
                WriteStroke(m_stroke++);
            }
        } else if (t > 4099) {
            if (m_titleCanvas != nullptr) {
                CQorvuSurface* canvas = m_titleCanvas->GetOwnSurface();
                // The separate strokes are wiped and replaced by the one complete title picture,
                // stretched over the canvas, before the flash begins.
                canvas->Clear();
                DrawDirectionImage(canvas, kWinTitle, Rect{0, 0, canvas->Width(), canvas->Height()}, 255,
                                   BlitOp::Blend);
            }
            GoToPhase(16);
        }
        break;
    case 16:
        if (m_titleCanvas != nullptr) {
            m_titleCanvas->m_desc.tint = GetVictoryFlashTint(t);
        }
        break;
    case 18: {
        // Ends at 0, not at the -1 used elsewhere, because the canvas takes a uint8_t and -1 would
        // become 255, fully opaque. The phase begins at 5700, where the formula gives exactly 255;
        // an earlier start would overflow the byte.
        const int a = t < 5900 ? (5900 - t) * 255 / 200 : 0;
        SetDirectionPictureAlpha(0, a);
        if (m_titleCanvas != nullptr) {
            m_titleCanvas->SetAlpha(uint8_t(a));
        }
        break;
    }
    default:
        break;
    }
}

void CBtlDirectionWin::ReleasePictures()
{
    if (m_holdsResources != 0) {
        HideDirectionPictures();
        ReleaseOfficerCard(this);
        FreeDirectionCanvas(m_heap, m_titleCanvas);
        ReleaseImageSet(kWinSet);
        m_holdsResources = 0;
    }
}

int CBtlDirectionWin::Close()
{
    // Runs the ending once: after the release the flag is 0, so a further call of a direction that
    // stays current only returns the result again. The pictures go before FrameStep, so that frame
    // no longer has them.
    if (m_holdsResources != 0) {
        ReleasePictures();
        FrameStep();
        Finish();
        ResumeScene();
    }
    // Attended, the direction stays current: the battle ends through the flag Finish set.
    return GetBattleState()->automatic != 0 ? 0 : 1;
}

void CBtlDirectionWin::Finish()
{
    ReleasePictures();
    BattleState* s = GetBattleState();
    // Clears the shown flag and sets the ended flag in a single assignment, leaving the other
    // flags as they were.
    s->flags = (s->flags & ~uint32_t(kBattleVictoryShown)) | kBattleEnded;
}

// Defeat.

CBtlDirectionLose::CBtlDirectionLose() : CBtlPhasedDirection(kLosePhases, int(std::size(kLosePhases))) {}

void CBtlDirectionLose::Start(const DirectionRequest& r)
{
    CBtlDirectionBase::Start(r);
    m_phase = 1;
    GetBattleState()->flags |= kBattleDefeatShown;
}

int CBtlDirectionLose::EnterPhase(int32_t phase)
{
    switch (phase) {
    case 1:
        LoadImageSet(kLoseSet);
        ShowDirectionPicture(0, kLoseBand | kDirectionArchivePicture, m_heap);
        ShowDirectionPicture(1, kLoseTitle, m_heap);
        SetDirectionPictureAlpha(0, -1);
        SetDirectionPictureAlpha(1, -1);
        m_holdsResources = 1;
        break;
    case 2: {
        SetDirectionPictureAlpha(0, 0);
        const Rect title = GetDirectionPictureRect(1);
        // The 80 pixels above centre are the starting point of the slide in phase 14, so both
        // places must use the same distance.
        MoveDirectionPicture(1, (GetDirectionScreenWidth() - title.w) / 2,
                             (GetDirectionScreenHeight() - title.h) / 2 - 80);
        break;
    }
    case 14:
        FadeOutBgm(300);
        SetDirectionPictureAlpha(1, 0);
        break;
    default:
        break;
    }
    CBtlPhasedDirection::EnterPhase(phase);
    return 1;
}

void CBtlDirectionLose::AnimatePhase(int32_t phase, int32_t t)
{
    if (phase == 2) {
        SetDirectionPictureAlpha(0, AlphaBetween(t, 120, 250));
    } else if (phase == 14) {
        // The title sinks into place from 80 pixels above the centre.
        SetDirectionPictureAlpha(1, AlphaBetween(t, 370, 800));
        const Rect title = GetDirectionPictureRect(1);
        // The offset shrinks from 80 at t = 370 through 40 at 770 to 0 at 1170, in step with the
        // fade above.
        const int y = (GetDirectionScreenHeight() - title.h) / 2 - (t < 1170 ? (1170 - t) * 80 / 800 : 0);
        MoveDirectionPicture(1, (GetDirectionScreenWidth() - title.w) / 2, y);
    } else if (phase == 15) {
        const int a = t < 8770 ? (8770 - t) * 255 / 600 : 0;
        SetDirectionPictureAlpha(0, a);
        SetDirectionPictureAlpha(1, a);
    }
}

int CBtlDirectionLose::Close()
{
    if (m_holdsResources != 0) {
        HideDirectionPictures();
        ReleaseOfficerCard(this);
        ReleaseImageSet(kLoseSet);
        m_holdsResources = 0;
        FrameStep(); // the screen shows the battle without the result before it ends
    }
    // In an automatic battle the map war effect shows the result and ends the battle.
    if (GetBattleState()->automatic == 0) {
        // Skipped in an automatic battle, where kBattleDefeatShown therefore stays set and
        // kBattleEnded is not set from here.
        Finish();
        ResumeScene();
    }
    return 0;
}

void CBtlDirectionLose::Finish()
{
    // Does the same release as Close, for when Finish is called on its own. After Close the flag
    // is already 0 and only the battle flags change.
    if (m_holdsResources != 0) {
        HideDirectionPictures();
        ReleaseOfficerCard(this);
        ReleaseImageSet(kLoseSet);
        m_holdsResources = 0;
    }
    BattleState* s = GetBattleState();
    s->flags = (s->flags & ~uint32_t(kBattleDefeatShown)) | kBattleEnded;
}

// Retreat.

CBtlDirectionTettai::CBtlDirectionTettai() : CBtlPhasedDirection(kTettaiPhases, int(std::size(kTettaiPhases))) {}

void CBtlDirectionTettai::Start(const DirectionRequest& r)
{
    CBtlDirectionBase::Start(r);
    m_unitIndex = r.p[0];
    // May be null when the index names no active unit; Step, Finish and Skip each test for it.
    m_unit = FindActiveBattleUnit(m_unitIndex, GetBattleUnitManager());
    m_phase = 1;
}

int CBtlDirectionTettai::Step(uint32_t elapsedMs)
{
    // Has to come before the phases are stepped, because phase 1 dereferences m_unit to build the
    // card.
    if (m_unit == nullptr) {
        return 0; // no such unit: nothing to show
    }
    return CBtlPhasedDirection::Step(elapsedMs);
}

int CBtlDirectionTettai::EnterPhase(int32_t phase)
{
    CBtlPhasedDirection::EnterPhase(phase);
    const int w = GetDirectionScreenWidth();
    const int h = GetDirectionScreenHeight();
    switch (phase) {
    case 1: {
        OpenOwnLayer();
        LoadImageSet(kTettaiSet);
        // The two halves of the title close over the card's portrait.
        ShowDirectionPicture(1, kTettaiTitleLeft, m_heap, kOpeningTitlePriority);
        ShowDirectionPicture(2, kTettaiTitleRight, m_heap, kOpeningTitlePriority + 1);
        SetDirectionPictureAlpha(1, -1);
        SetDirectionPictureAlpha(2, -1);
        const Size band = GetDirectionImageSize(kTettaiBand);
        // A width of zero or one beyond the 1500-pixel canvas falls back to 1280. The difference
        // between canvas and band width is the room for the scroll, so the band must not be wider
        // than the canvas.
        m_bandWidth = band.w > 0 && band.w <= kRetreatCanvasWidth ? band.w : kBandWidth;
        m_band = CreateDirectionCanvas(m_heap, Size{kRetreatCanvasWidth, kBandHeight}, kDirectionPicturePriority);
        if (m_band != nullptr) {
            m_band->MoveXY((w - kRetreatCanvasWidth) / 2, (h - kBandHeight) / 2);
            DrawBand(0);
        }
        BuildUnitOfficerCard(this, *m_unit);
        m_holdsResources = 1;
        break;
    }
    case 2:
        if (m_band != nullptr) {
            // Redraws the band at its largest offset, 220 for a width of 1280, which is where the
            // scroll in phase 3 starts, and then puts the canvas just past the right edge of the
            // screen.
            DrawBand(kRetreatCanvasWidth - m_bandWidth);
            m_band->MoveXY(w, (h - kBandHeight) / 2);
            m_band->SetVisible(1);
        }
        break;
    case 3:
        PlaceOfficerCard(this, BandTop());
        SetCardAlpha(this, 0);
        break;
    case 13:
        if (m_unit->entry.IsBound()) {
            VoiceOf(m_unit->GetLeaderPersonId(), 5);
        }
        break;
    case 14:
        SetDirectionPictureAlpha(1, 0);
        SetDirectionPictureAlpha(2, 0);
        break;
    default:
        break;
    }
    return 1;
}

void CBtlDirectionTettai::DrawBand(int offset)
{
    if (m_band == nullptr) {
        return;
    }
    // The band shows its first m_bandWidth columns: the picture stands offset pixels to the right
    // and the part pushed past the edge comes round again on the left.
    m_bandOffset = offset;
    CQorvuSurface* canvas = m_band->GetOwnSurface();
    canvas->Clear();
    // With a width of 1280 and an offset of 220 the first copy covers 220 to 1500 and the second
    // -1060 to 220, so they meet without a gap. At offset 0 the second lies wholly off the canvas.
    DrawDirectionImage(canvas, kTettaiBand, Rect{offset, 0, m_bandWidth, kBandHeight}, 255, BlitOp::Copy);
    DrawDirectionImage(canvas, kTettaiBand, Rect{offset - m_bandWidth, 0, m_bandWidth, kBandHeight}, 255,
                       BlitOp::AddBlend);
    ShowSpritePart(m_band, Rect{0, 0, m_bandWidth, kBandHeight});
}

void CBtlDirectionTettai::AnimatePhase(int32_t phase, int32_t t)
{
    const int w = GetDirectionScreenWidth();
    const int d = (w - m_bandWidth) / 2;
    if (phase == 2 && m_band != nullptr) {
        // Slides from x = w at t = 300 to the centred d at 600. The width in d is that of the
        // shown part, not of the 1500-pixel canvas.
        m_band->MoveXY(t < 600 ? ((d - w) * t + w * 600 - d * 300) / 300 : d, BandTop());
    } else if (phase == 3) {
        // The offset runs down to 0 over 500 ms, for example 220 at t = 600 and 110 at 850, and
        // the whole canvas is redrawn at each step.
        DrawBand(t < 1100 ? (kRetreatCanvasWidth - m_bandWidth) * (1100 - t) / 500 : 0);
        SetCardAlpha(this, AlphaBetween(t, 600, 500));
    } else if (phase == 14) {
        SetDirectionPictureAlpha(1, AlphaBetween(t, 1600, 600));
        SetDirectionPictureAlpha(2, AlphaBetween(t, 1600, 600));
        // The halves close in from 120 pixels apart onto the middle of the screen.
        const int apart = t < 2200 ? (2200 - t) * 120 / 600 : 0;
        const int middle = w / 2;
        const Rect left = GetDirectionPictureRect(1);
        const Rect right = GetDirectionPictureRect(2);
        MoveDirectionPicture(1, middle - left.w - apart, BandTop() + (kBandHeight - left.h) / 2);
        MoveDirectionPicture(2, middle + apart, BandTop() + (kBandHeight - right.h) / 2);
    }
}

void CBtlDirectionTettai::ReleasePictures()
{
    if (m_holdsResources != 0) {
        HideDirectionPictures();
        ReleaseOfficerCard(this);
        FreeDirectionCanvas(m_heap, m_band);
        ReleaseImageSet(kTettaiSet);
        m_holdsResources = 0;
    }
    CloseOwnLayer();
}

int CBtlDirectionTettai::Close()
{
    if (m_holdsResources != 0) {
        ReleasePictures();
        // The camera is released only when the direction had really put up its pictures; a retreat
        // without a unit never gets that far.
        GetBattleCamera().locked = 0;
    }
    Finish();
    ResumeScene();
    return 0;
}

// The card built from the unit is released before the unit's fate is applied. The fate is applied
// on every call, since m_unit is not cleared here.
void CBtlDirectionTettai::Finish()
{
    ReleasePictures();
    if (m_unit != nullptr) {
        ApplyLeaderFate(*m_unit, kUnitLeaderEscaped);
    }
}

// Gives the retreat without its pictures: the same voice line as phase 13, the sound number that
// stands in the last row of the phase table, and the same fate for the leader. It does not go
// through Close, so neither the camera lock nor the scene is touched.
void CBtlDirectionTettai::Skip()
{
    if (m_unit != nullptr && m_unit->entry.IsBound()) {
        VoiceOf(m_unit->GetLeaderPersonId(), 5);
    }
    PlayBattleSoundById(117);
    Finish();
}
