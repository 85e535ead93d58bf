#pragma once

#include <cstdint>

#include "battle/sim/map/battle_coords.h"

// Battle sounds that belong to a place on the field: 80 requests shared by 52 voices, each voice on
// its own mixer channel. Sounds without a place follow the listener.

constexpr int kBattleSoundObjects = 80;
constexpr int kBattleSoundVoices = 52;
constexpr int kBattleSoundFirstChannel = 14;
constexpr int kBattleSoundThrottled = 41;
constexpr uint32_t kBattleSoundSlotMs = 200;
constexpr int kSoundAmbush = 130;

enum BattleSoundFlag : uint32_t {
    kBtlSePlaying = 0x1,
    kBtlSePending = 0x2,
    kBtlSeSeen = 0x4,
    kBtlSePositional = 0x8,
    kBtlSeLooping = 0x10,
    kBtlSeOneShot = 0x20,
};

class CBtlSEObject {
public:
    virtual ~CBtlSEObject() = default;
    bool IsFree() const { return (flags & (kBtlSePlaying | kBtlSePending)) == 0; }
    // Plays on voice i's channel; false leaves the object as it was.
    bool StartOnVoice(int voice);
    // Stops (1000 ms fade) and frees.
    void Stop();
    void Clear();

    int32_t id = -1;
    int32_t channel = -1;
    BattlePoint position;
    uint32_t flags = 0;
    int32_t elapsed = 0;
    uint32_t serial = 0; // counts the times the object was given out; kept by Clear
};

class CBtlSoundManager {
public:
    virtual ~CBtlSoundManager() = default;

    CBtlSEObject* voices[kBattleSoundVoices] = {};
    CBtlSEObject objects[kBattleSoundObjects];
    int32_t lastSlot[kBattleSoundThrottled] = {};
};

// A plain sound by id, none while the battle runs unattended.
int PlayBattleSoundById(int id);
// The object taken for the request, or none.
CBtlSEObject* PlayBattleSound(CBtlSoundManager* m, int id);
CBtlSEObject* PlayBattleSoundAt(CBtlSoundManager* m, int id, BattlePoint at, int loop);
void SetBattleSoundPosition(CBtlSEObject* o, BattlePoint at);
void UpdateBattleSounds(CBtlSoundManager* m, int ms);
// Looping sounds finish their pass; every other one stops now.
void StopBattleSounds(CBtlSoundManager* m);

// A holder's claim on a sound object (0 = none). The object is shared: once it is freed and
// given out again, the old ticket finds nothing, so the holder cannot stop another caller's sound.
uint32_t GetBattleSoundTicket(const CBtlSoundManager* m, const CBtlSEObject* o);
CBtlSEObject* FindBattleSoundByTicket(CBtlSoundManager* m, uint32_t ticket);

class CUnitFormation;
// The battle's own manager (one for the battle scene).
CBtlSoundManager* GetBattleSoundManager();
// Once at the unit's leader; with onlyOnScreen nothing plays when the leader stands more than
// 64 pixels outside the view.
CBtlSEObject* PlayUnitSound(const CUnitFormation& unit, int id, int onlyOnScreen);
// Every frame: the unit's march or fight loop follows what it does and where its leader stands;
// a fight loop plays one of three sounds 3 s at a time; off screen for over a second it stops.
void UpdateUnitSoundLoop(CUnitFormation& unit, int frameMs);
constexpr int kSoundMarchFoot = 150;
constexpr int kSoundMarchHorse = 154;
constexpr int kSoundFightMelee = 133;
constexpr int kSoundFightShooting = 136;
