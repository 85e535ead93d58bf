#pragma once

#include <cstdint>

#include "battle/stage/direction_base.h"

namespace ovgl {
class IMemoryAllocator;
}

constexpr int kDirectionRingSize = 30;

// The queue of requests and one object of every kind; made once at start-up.
struct DirectionManager {
    int32_t count = 0;
    int32_t head = 0;
    int32_t tail = 0;
    DirectionRequest requests[kDirectionRingSize];
    CBtlDirectionBase* directions[kDirectionKinds] = {};
    CBtlDirectionBase* current = nullptr;
    ovgl::IMemoryAllocator* heap = nullptr;
};

// Builds the manager and its 22 objects; the one global pointer is set. Returns it.
DirectionManager* CreateDirections();
void DestroyDirections();
// Null before CreateDirections.
DirectionManager* GetDirectionManager();

// Per battle: every direction bound to the battle heap (0 when some could not be), and released
// when the scene is released.
int BindDirectionsToHeap(ovgl::IMemoryAllocator* heap);
void ReleaseDirections();
void ResetDirectionQueue();

// A full ring drops the request; the result kinds are applied at once instead, so the battle
// still ends. Returns 1 when the request was queued.
int EnqueueDirectionRequest(DirectionManager* manager, const DirectionRequest& request);
int QueueDirection(int kind, int immediate, int32_t p0, int32_t p1, int32_t p2);
int PushDirection(DirectionManager* manager, int kind, int32_t p0, int32_t p1, int32_t p2);
// Kind 15 with the eight words of the block.
int PushArrowDirection(DirectionManager* manager, const int32_t block[kDirectionParams]);
void PushEndReasonDirection(int reason);
// The war council's opening words, one after another over the guide picture: offline (flag 0)
// the advisor to the player's ruler, nothing without either; online (flag 1) the guide to the
// player's army.
void ShowCouncilGuideMessages(int onlineFlag);
void PushOpeningForUnit(int unitSlot);
void PushVictoryForUnit(int unitSlot);
void PushOpeningForPerson(int person, int side);
void PushVictoryForPerson(int person, int side);

// Once per frame while anything is queued or running.
void RunDirections(uint32_t elapsedMs);
// Start and, when applicable, Finish of one kind without the queue.
void RunDirectionAtOnce(int kind, DirectionManager* manager, int32_t p0, int32_t p1);
int GetRunningDirectionKind();
// 1 while a request is queued or a direction runs.
int AreDirectionsPending();
void SkipToEndPhase(CBtlDirectionBase* direction);

// The completed click a skippable direction is cut short by: the battle scene notes every click,
// the run takes it.
void NoteDirectionClick();
int IsClickReleased();
void ResetClickLatch();

// 1 when the side's main army belongs to the player (category 0).
int IsViewingSide(int side);

// The end of a decided battle as the directions show it: a wait, the reason's caption, a wait,
// then the draw, the victory of the viewing side or its defeat. The result direction ends the
// battle. 0 when there are no directions (the caller ends the battle itself).
int PushBattleResultDirections(int winningSide, int reason);
