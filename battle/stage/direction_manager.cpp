/*
 * Queues the battle's presentation requests in a ring and plays them one at a time. The push
 * functions fill a request and hand it to EnqueueDirectionRequest; RunDirections takes the one at
 * the head, starts the object of its kind and steps it until it is done, then goes on to the next.
 * One object serves each kind, so waiting requests carry only parameters and a kind may be queued
 * several times. CreateDirections must come first, then BindDirectionsToHeap for each battle.
 * PushBattleResultDirections queues the whole sequence that ends a decided battle.
 */
#include "battle/stage/direction_manager.h"

#include <new>

#include "battle/sim/battle_guidance.h"
#include "battle/sim/battle_setup.h"
#include "battle/sim/battle_sound.h"
#include "battle/sim/battle_state.h"
#include "battle/sim/pooled_list.h"
#include "battle/sim/unit_formation.h"
#include "battle/sim/units_tick.h"
#include "battle/stage/battle_camera.h"
#include "battle/stage/battle_scene.h"
#include "battle/stage/battle_windows.h"
#include "battle/stage/fate_directions.h"
#include "battle/stage/framing_directions.h"
#include "battle/stage/simple_directions.h"
#include "battle/stage/stage_face.h"
#include "battle/stage/tactic_banner.h"
#include "battle/stage/tactic_cut_in.h"
#include "platform/err_log_file.h"
#include "sound/sound_front.h"
#include "ui/message/message_request.h"
#include "ui/widget/guide_overlay.h"
#include "world/person.h"

namespace {

// The manager and one object of every kind, for the program's run.
struct DirectionObjects {
    DirectionManager manager;
    CBtlDirectionOpening opening;
    CBtlDirectionHisaku hisaku;
    CBtlDirectionSenpou senpou;
    CBtlDirectionTettai tettai;
    CBtlDirectionKaisou kaisou;
    CBtlDirectionWin win;
    CBtlDirectionLose lose;
    CBtlDirectionDraw draw;
    CBtlDirectionEndReason endReason;
    CBtlDirectionDeath death;
    CBtlDirectionArrest arrest;
    CBtlDirectionGateBroken gateBroken;
    CBtlDirectionCameraMove cameraMove;
    CBtlDirectionCameraZoom cameraZoom;
    CBtlDirectionEffect effect;
    CBtlDirectionEffectArrow effectArrow;
    CBtlDirectionMsg msg;
    CBtlDirectionMsgAdvice msgAdvice;
    CBtlDirection2DSE sound2d;
    CBtlDirectionImage image;
    CBtlDirectionResumption resumption;
    CBtlDirectionWait wait;
};

// Owns the manager and the direction objects. The manager's table points into this same block, so
// no direction pointer may be kept past DestroyDirections.
DirectionObjects* s_objects = nullptr;
// Click latch: set by NoteDirectionClick, cleared when it is read and whenever a queued direction
// starts.
int s_clickReleased = 0;

bool IsResultKind(int kind)
{
    return kind == kDirectionWin || kind == kDirectionLose || kind == kDirectionDraw;
}

bool IsUnattendedNow()
{
    return GetBattleState()->unattendedNow != 0;
}

// Start reads the request, so the slot is marked free only afterwards. The count falls here, while
// the caller moves the head on; from then on the count leaves out the running direction.
void StartQueuedDirection(DirectionManager* m, DirectionRequest& request)
{
    m->current = m->directions[request.kind];
    m->current->Start(request);
    if (!IsUnattendedNow() && request.immediate == 0) {
        GetBattleState()->directionRunning = 1; // the battle windows take no input
    }
    // A click made before this direction began must not cut it short.
    ResetClickLatch();
    request.kind = kDirectionFree;
    --m->count;
}

// Takes one of three ways: an unattended battle gets only Finish, an immediate request only Skip,
// and the rest are stepped until Step returns 0. The first two are over in one call. Clearing
// current drops just the pointer, since the object lives on in s_objects.
void StepCurrentDirection(DirectionManager* m, uint32_t elapsedMs)
{
    CBtlDirectionBase* d = m->current;
    BattleState* s = GetBattleState();
    if (s->unattendedNow != 0) {
        if (d->IsApplicable() != 0) {
            d->Finish();
        }
        m->current = nullptr;
    } else if (d->m_immediate != 0) {
        if (d->IsApplicable() != 0) {
            d->Skip();
        }
        m->current = nullptr;
    } else if (d->Step(elapsedMs) == 0) {
        m->current = nullptr;
        s->directionRunning = 0;
    }
    if (m->current == nullptr) {
        if (s->unattendedNow == 0) {
            EndDirectionScreenEffects();
        }
        StartUnitsAfterDirection();
        // The pause of the direction is not battle time.
        ResetBattleClocks(s);
    }
}

} // namespace

DirectionManager* CreateDirections()
{
    if (s_objects != nullptr) {
        return &s_objects->manager;
    }
    s_objects = new (std::nothrow) DirectionObjects();
    if (s_objects == nullptr) {
        LogLine("directions: no memory for the direction manager\n");
        return nullptr;
    }
    DirectionObjects& o = *s_objects;
    // The order must follow the kind numbers, because a request's kind is used as the index;
    // effectArrow, for example, is kind 15 and stands at index 15.
    CBtlDirectionBase* table[kDirectionKinds] = {
        &o.opening,   &o.hisaku,    &o.senpou,  &o.tettai,     &o.kaisou,     &o.win,        &o.lose,   &o.draw,
        &o.endReason, &o.death,     &o.arrest,  &o.gateBroken, &o.cameraMove, &o.cameraZoom, &o.effect, &o.effectArrow,
        &o.msg,       &o.msgAdvice, &o.sound2d, &o.image,      &o.resumption, &o.wait};
    for (int k = 0; k < kDirectionKinds; ++k) {
        o.manager.directions[k] = table[k];
    }
    SetBattleFace(GetStageBattleFace());
    return &o.manager;
}

void DestroyDirections()
{
    // Only the stage's own face is taken back; one set by somebody else stays.
    if (GetBattleFace() == GetStageBattleFace()) {
        SetBattleFace(nullptr);
    }
    delete s_objects;
    s_objects = nullptr;
    s_clickReleased = 0;
}

DirectionManager* GetDirectionManager()
{
    return s_objects != nullptr ? &s_objects->manager : nullptr;
}

int BindDirectionsToHeap(ovgl::IMemoryAllocator* heap)
{
    DirectionManager* m = GetDirectionManager();
    if (m == nullptr) {
        return 0;
    }
    m->heap = heap;
    int ok = 1;
    for (CBtlDirectionBase* d : m->directions) {
        // There is no early exit, so the remaining directions are prepared even after one fails.
        // The results are joined bit by bit, so Prepare must return 1 for success: a 2 would turn
        // the total into 0.
        ok &= d->Prepare(heap);
    }
    return ok;
}

// Frees what the directions hold but leaves the ring and the current pointer as they are;
// ResetDirectionQueue clears those.
void ReleaseDirections()
{
    DirectionManager* m = GetDirectionManager();
    if (m == nullptr) {
        return;
    }
    for (int k = kDirectionKinds - 1; k >= 0; --k) {
        m->directions[k]->Release();
        // A battle torn down while a direction stood over it leaves no layer behind.
        m->directions[k]->CloseOwnLayer();
    }
    ResetTacticBanners(); // their pictures come from the battle heap
}

// Drops the waiting requests and the running direction without calling Finish, so their lasting
// effects do not take place.
void ResetDirectionQueue()
{
    DirectionManager* m = GetDirectionManager();
    if (m == nullptr) {
        return;
    }
    for (DirectionRequest& r : m->requests) {
        r = DirectionRequest();
    }
    m->count = 0;
    m->head = 0;
    m->tail = 0;
    m->current = nullptr;
    GetBattleState()->directionRunning = 0;
    ResetTacticBanners();
}

int EnqueueDirectionRequest(DirectionManager* m, const DirectionRequest& request)
{
    if (m == nullptr) {
        return 0;
    }
    // The tail slot is checked as well as the count, so a request still waiting there is not
    // overwritten.
    if (m->count >= kDirectionRingSize || m->requests[m->tail].kind != kDirectionFree) {
        // A result of this kind that is already running is left alone: starting its one object
        // again would reset it halfway.
        if (IsResultKind(request.kind) && m->current != m->directions[request.kind]) {
            // The result sets the battle-ended flag: lost, the battle would never end.
            LogLine("directions: queue full, the result is applied at once\n");
            RunDirectionAtOnce(request.kind, m, request.p[0], request.p[1]);
        }
        return 0;
    }
    m->requests[m->tail] = request;
    // Wraps round the ring: after slot 29 comes (29 + 1) % 30 = 0.
    m->tail = (m->tail + 1) % kDirectionRingSize;
    ++m->count;
    return 1;
}

// Unlike PushDirection, it works on the global manager and lets the caller set the immediate flag.
// Before CreateDirections it returns 0.
int QueueDirection(int kind, int immediate, int32_t p0, int32_t p1, int32_t p2)
{
    DirectionRequest r;
    r.kind = kind;
    r.p[0] = p0;
    r.p[1] = p1;
    r.p[2] = p2;
    r.immediate = immediate;
    return EnqueueDirectionRequest(GetDirectionManager(), r);
}

int PushDirection(DirectionManager* manager, int kind, int32_t p0, int32_t p1, int32_t p2)
{
    if (manager == nullptr) {
        return 0;
    }
    DirectionRequest r;
    r.kind = kind;
    r.p[0] = p0;
    r.p[1] = p1;
    r.p[2] = p2;
    return EnqueueDirectionRequest(manager, r);
}

int PushArrowDirection(DirectionManager* manager, const int32_t block[kDirectionParams])
{
    DirectionRequest r;
    r.kind = kDirectionEffectArrow;
    for (int i = 0; i < kDirectionParams; ++i) {
        r.p[i] = block[i];
    }
    return EnqueueDirectionRequest(manager, r);
}

void PushEndReasonDirection(int reason)
{
    PushDirection(GetDirectionManager(), kDirectionEndReason, reason, 0, 0);
    // The sample battle's advisor has his last word on the decided battle.
    RunBattleEndGuidance(GetBattleState());
}

void ShowCouncilGuideMessages(int onlineFlag)
{
    static constexpr int kOfflineLines[3] = {6329, 6330, 6331};
    static constexpr int kOnlineLines[3] = {6335, 6336, 6337};
    static constexpr int kPictures[3] = {-1, 36, -1};
    static constexpr int kOnlineGuide = 194;
    const BattleState* s = GetBattleState();
    CPerson* advisor = GetPerson(s->advisor);
    CPerson* ruler = GetPerson(s->playerRuler);
    // The offline lines take both persons as arguments; the online lines use neither.
    if (onlineFlag == 0 && (advisor == nullptr || ruler == nullptr)) {
        return;
    }
    // Stays empty when there is no setup or no player army; the online lines are shown all the
    // same.
    char address[40] = {};
    if (onlineFlag != 0 && s->setup != nullptr && s->playerArmy >= 0) {
        FormatArmyAddress(s->setup->GetArmyName(s->playerArmy), address, int(sizeof(address)));
    }
    for (int i = 0; i < 3; ++i) {
        MessageRequest request;
        MakeMessageRequest(onlineFlag != 0 ? kOnlineLines[i] : kOfflineLines[i], &request);
        if (onlineFlag != 0) {
            SetMessageStringArg(&request, 0, address);
        } else {
            SetMessagePersonArg(&request, 0, advisor);
            SetMessagePersonArg(&request, 1, ruler);
        }
        ShowGuideNoticeLine(onlineFlag != 0 ? kOnlineGuide : s->advisor, kPictures[i], GetMessageText(&request));
    }
    EndGuideOverlay();
}

namespace {

// Queues the leader, the face and the side of a unit. A slot without an active unit, or with an
// unbound entry, queues nothing and the caller is not told.
void PushForUnit(int kind, int unitSlot)
{
    const CUnitFormation* u = FindActiveBattleUnit(unitSlot, GetBattleUnitManager());
    if (u == nullptr || !u->entry.IsBound()) {
        return;
    }
    PushDirection(GetDirectionManager(), kind, u->GetLeaderPersonId(), u->entry.GetFaceId(), u->side);
}

// Fills the same three parameters as PushForUnit, but from the person's record, with the side
// given by the caller. An unknown person queues nothing.
void PushForPerson(int kind, int person, int side)
{
    const CPerson* p = GetPerson(person);
    if (p == nullptr) {
        return;
    }
    PushDirection(GetDirectionManager(), kind, p->GetId(), p->GetFaceId(), side);
}

} // namespace

void PushOpeningForUnit(int unitSlot)
{
    PushForUnit(kDirectionOpening, unitSlot);
}

void PushVictoryForUnit(int unitSlot)
{
    PushForUnit(kDirectionWin, unitSlot);
}

void PushOpeningForPerson(int person, int side)
{
    PushForPerson(kDirectionOpening, person, side);
}

void PushVictoryForPerson(int person, int side)
{
    PushForPerson(kDirectionWin, person, side);
}

// Goes on within the same call as long as directions finish at once, so a row of immediate
// requests is worked off in one frame. Each direction stepped in that frame gets the full
// elapsedMs. It returns when a direction is still running or the head slot is free.
void RunDirections(uint32_t elapsedMs)
{
    DirectionManager* m = GetDirectionManager();
    if (m == nullptr) {
        return;
    }
    const BattleState* s = GetBattleState();
    for (;;) {
        if (m->current == nullptr) {
            DirectionRequest& r = m->requests[m->head];
            if (r.kind == kDirectionFree) {
                return;
            }
            // The count still includes this request, so 1 means nothing waits behind it. With a
            // count of 3 the slot is rewritten in place as a wait of 500 that keeps the immediate
            // flag.
            if (r.kind == kDirectionResumption && m->count != 1) {
                // The banner shows only for the last request queued.
                r = DirectionRequest{kDirectionWait, {500}, r.immediate};
            }
            // The positional sounds of the battle stop with the channels they play on.
            StopBattleSounds(GetBattleSoundManager());
            StopBattleSoundChannels();
            StartQueuedDirection(m, r);
            m->head = (m->head + 1) % kDirectionRingSize;
        }
        // The click is asked for last because asking clears the latch: it must not be used up in
        // another battle mode or by a direction that cannot be skipped.
        if (s->mode == kBattleModeArmy && m->current->IsSkippable() != 0 && IsClickReleased() != 0) {
            SkipToEndPhase(m->current);
        }
        StepCurrentDirection(m, elapsedMs);
        if (m->current != nullptr) {
            return;
        }
    }
}

// Leaves the ring and the current pointer untouched, so another direction may be running
// meanwhile. It must not be of the same kind, as Start would reset the object in use.
void RunDirectionAtOnce(int kind, DirectionManager* manager, int32_t p0, int32_t p1)
{
    if (manager == nullptr || kind < 0 || kind >= kDirectionKinds) {
        return;
    }
    DirectionRequest r;
    r.kind = kind;
    r.p[0] = p0;
    r.p[1] = p1;
    CBtlDirectionBase* d = manager->directions[kind];
    d->Start(r);
    if (d->IsApplicable() != 0) {
        d->Finish();
    }
}

int GetRunningDirectionKind()
{
    const DirectionManager* m = GetDirectionManager();
    return m != nullptr && m->current != nullptr ? m->current->m_kind : -1;
}

// Both tests are needed, because the count no longer includes a direction once it has started.
int AreDirectionsPending()
{
    const DirectionManager* m = GetDirectionManager();
    return m != nullptr && (m->current != nullptr || m->count > 0) ? 1 : 0;
}

// Does what the protected GoToPhase does, from outside the class. Clearing the entered mark lets
// the closing phase carry out its first step.
void SkipToEndPhase(CBtlDirectionBase* direction)
{
    direction->m_phase = kDirectionClosingPhase;
    direction->m_phaseEntered = 0;
}

void NoteDirectionClick()
{
    s_clickReleased = 1;
}

// Reading takes the click: a second call returns 0 until another click is noted.
int IsClickReleased()
{
    const int c = s_clickReleased;
    s_clickReleased = 0;
    return c;
}

void ResetClickLatch()
{
    s_clickReleased = 0;
}

int IsViewingSide(int side)
{
    // Side 0 reads entry 0 and side 1 reads entry 2. The mask keeps the index in range for other
    // values, so side 3 counts as side 1.
    return GetBattleState()->armyCategories[(side & 1) * 2] == 0 ? 1 : 0;
}

namespace {
constexpr int kEndReasonHeadquarters = 1;
constexpr int32_t kTakenCampCameraMs = 1000;
} // namespace

// The order of the pushes is the order on screen. If side 0 wins by reason 1 and the camera point
// is found, the ring receives the move to side 1's camp, a wait, the reason, a wait and then the
// result.
int PushBattleResultDirections(int winningSide, int reason)
{
    DirectionManager* m = GetDirectionManager();
    const BattleState* s = GetBattleState();
    if (m == nullptr || s->unattendedNow != 0) {
        return 0;
    }
    int32_t x = 0;
    int32_t y = 0;
    if (reason == kEndReasonHeadquarters && unsigned(winningSide) <= 1u &&
        SideHeadquartersCameraPoint(1 - winningSide, &x, &y)) {
        // The taken camp is shown before the battle's end is told.
        PushDirection(m, kDirectionCameraMove, x, y, kTakenCampCameraMs);
    }
    PushDirection(m, kDirectionWait, 500, 0, 0);
    PushEndReasonDirection(reason);
    PushDirection(m, kDirectionWait, 500, 0, 0);
    // Anything but side 0 or 1 is a draw; -1 becomes a huge unsigned number and ends up here too.
    if (unsigned(winningSide) > 1u) {
        PushDirection(m, kDirectionDraw, 0, 0, 0);
        return 1;
    }
    if (IsViewingSide(winningSide) != 0) {
        // The victory helpers return nothing and may queue nothing, so the count is kept to tell
        // whether a request was added.
        const int before = m->count;
        if (s->mode == kBattleModeArmy && s->setup != nullptr) {
            PushVictoryForPerson(s->setup->GetCommander(winningSide), winningSide);
        } else {
            // Outside army mode the first unit in use on the winning side stands for the victory,
            // and the search stops there.
            for (PooledNode* n = GetSideUnitList(winningSide)->First(); n != nullptr; n = n->next) {
                const CUnitFormation* u = static_cast<const CUnitFormation*>(n->object);
                if (u->IsInUse()) {
                    PushVictoryForUnit(u->slot);
                    break;
                }
            }
        }
        if (m->count == before && GetRunningDirectionKind() != kDirectionWin) {
            // No person to show: the victory still ends the battle.
            PushDirection(m, kDirectionWin, -1, -1, winningSide);
        }
        return 1;
    }
    // The loser goes first: when side 0 wins, the parameters are 1 and 0.
    PushDirection(m, kDirectionLose, 1 - winningSide, winningSide, 0);
    return 1;
}
