#pragma once

#include <cstdint>

#include "battle/sim/map/battle_coords.h"

// What the map objects read of the running battle; the battle state fills it every tick.
struct MapObjectFacts {
    int tickDue = 0;        // a simulation tick falls due in this frame
    uint32_t tickCount = 0; // ticks since the battle began
    int frameTimeMs = 0;
    int unattended = 0;
    int paused = 0;
    int mode = 0; // battle mode (1 and 2 online)
    int sampleBattle = 0;
    uint32_t viewMask = 0;           // bit s: side s's view is shown
    uint32_t playerSideMask = 0;     // bit s: the player commands side s
    int sideCategory[3] = {0, 2, 0}; // category of the side's main army from the viewer: 0 own .. 3 enemy allies
    int viewWidth = 1920;
    int viewHeight = 1080;
};

MapObjectFacts& GetMapObjectFacts();

// A unit as the headquarters' siege step sees it.
struct SiegeUnitFacts {
    int exists = 0;
    int side = 0;
    int besieging = 0; // unit state bit 0x40000
    int32_t troops = 0;
    int32_t rangedAttack = 0;
    BattlePoint position{};
    BattlePoint leaderPosition{};
    int soldierCount = 0;
    BattlePoint soldiers[3] = {};
};

class CEffectAnime;

// What the map objects' ticks show, play and do to the units of the running battle. The stage
// implements it and app/ installs it; without one (a map with no battle running) no effect
// starts, no sound plays, positions are their own screen points and there are no units.
class IMapObjectPort {
public:
    virtual ~IMapObjectPort() = default;

    // An effect at the screen place of the battle position on a height level (kOwnCellLevel:
    // the cell's own); none when none was started.
    virtual CEffectAnime* StartEffect(int kind, BattlePoint position, int level) = 0;
    virtual bool HasEffectEnded(const CEffectAnime* effect) = 0;
    virtual void MoveEffect(CEffectAnime* effect, BattlePoint position, int level) = 0;

    virtual void PlaySoundAt(int id, BattlePoint position) = 0;
    virtual void PlaySound(int id) = 0;
    // A looping sound is held by a ticket (0 = none), which lapses once the sound is freed, so a
    // holder never reads or stops a sound that has been given to another caller since.
    virtual uint32_t StartLoopSoundAt(int id, BattlePoint position) = 0;
    virtual bool IsSoundPlaying(uint32_t sound) = 0;
    virtual int GetSoundPlayedMs(uint32_t sound) = 0;
    // Faded out, or stopped at once (fade 0).
    virtual void ReleaseSound(uint32_t sound, int fade) = 0;

    // The screen point of a battle position on a height level (kOwnCellLevel: the cell's own).
    virtual BattlePoint ToScreen(BattlePoint position, int level) = 0;

    // A fort changing hands as the player sees it: the minimap flashes the place, the marker over
    // the fort says taken (1) or lost (0), the side's gauge counts its strongpoints.
    virtual void MarkMinimap(BattlePoint position) = 0;
    virtual void ShowFortMarker(int captured, BattlePoint screen) = 0;
    virtual void AddStrongpoint(int side, int delta) = 0;
    // The player's side took the fort (the sample battle's advice on forts).
    virtual void OnFortTakenByPlayer(int fortIndex) = 0;

    // The headquarters' siege step: the unit in a slot (0 when the slot holds none), the troops it
    // loses (what it really lost), the side's tally of siege kills, the side's reserve troops.
    virtual int GetSiegeUnit(int unitIndex, SiegeUnitFacts* out) = 0;
    virtual int32_t ApplyTroopLoss(int unitIndex, int32_t loss) = 0;
    virtual void AddSideTally(int side, int32_t casualties, int destroyed) = 0;
    virtual int32_t GetReserveTroops(int side) = 0;
    // An arrow from a shooting fort or headquarters, in the look of the shooter's camp.
    virtual void LaunchProjectile(int kind, BattlePoint from, BattlePoint to, int look) = 0;
};

IMapObjectPort& GetMapObjectPort();
// null: the none port.
void SetMapObjectPort(IMapObjectPort* port);
// Tests: the facts back to their defaults.
void ResetMapObjectFacts();
