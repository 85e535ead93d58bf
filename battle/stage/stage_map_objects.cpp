/*
 * Gives the map objects their effects, sounds, markers, tallies and projectiles by passing each
 * request on to the battle's own functions. The port keeps no state: effects are held by the
 * caller as pointers, looping sounds as ticket numbers that are looked up again on each call.
 * Battle positions are turned into screen points here before they reach an effect.
 * InstallMapObjectPort registers the single static port, and GetStageMapObjectPort returns that
 * same object.
 */
#include "battle/stage/stage_map_objects.h"

#include "battle/sim/battle_guidance.h"
#include "battle/sim/battle_sound.h"
#include "battle/sim/battle_state.h"
#include "battle/sim/battle_tallies.h"
#include "battle/sim/map/map_object_port.h"
#include "battle/sim/map/screen_place.h"
#include "battle/sim/unit_figures.h"
#include "battle/stage/battle_looks.h"
#include "battle/stage/command_window.h"
#include "battle/stage/minimap_window.h"
#include "battle/stage/projectiles.h"
#include "sound/sound_front.h"
#include "ui/sprite/effect_anime.h"

namespace {

// StartEffect, MoveEffect and ToScreen all convert through here, so the same position and level
// give the same point in each.
BattlePoint ObjectScreenPoint(BattlePoint position, int level)
{
    const ScreenPlace place = BattlePosToScreenOnLevel(position, level);
    return {place.point.x, place.point.y};
}

class CStageMapObjectPort final : public IMapObjectPort {
public:
    CEffectAnime* StartEffect(int kind, BattlePoint position, int level) override
    {
        const BattlePoint screen = ObjectScreenPoint(position, level);
        return StartEffectAnime(kind, FieldPoint{screen.x, screen.y}, 0, 0, 0);
    }

    // A null effect counts as ended, so a caller whose StartEffect gave nothing does not wait for
    // it.
    bool HasEffectEnded(const CEffectAnime* effect) override { return effect == nullptr || effect->m_active == 0; }

    void MoveEffect(CEffectAnime* effect, BattlePoint position, int level) override
    {
        if (effect != nullptr) {
            const BattlePoint screen = ObjectScreenPoint(position, level);
            effect->SetPosition(FieldPoint{screen.x, screen.y});
        }
    }

    void PlaySoundAt(int id, BattlePoint position) override
    {
        PlayBattleSoundAt(GetBattleSoundManager(), id, position, 0);
    }

    void PlaySound(int id) override { PlayBattleSoundById(id); }

    uint32_t StartLoopSoundAt(int id, BattlePoint position) override
    {
        CBtlSoundManager* m = GetBattleSoundManager();
        // The caller gets a ticket, not the sound object: once the sound can no longer be found by
        // it, the calls below answer false or 0, or do nothing.
        return GetBattleSoundTicket(m, PlayBattleSoundAt(m, id, position, 1));
    }

    bool IsSoundPlaying(uint32_t sound) override
    {
        return FindBattleSoundByTicket(GetBattleSoundManager(), sound) != nullptr;
    }

    int GetSoundPlayedMs(uint32_t sound) override
    {
        const CBtlSEObject* o = FindBattleSoundByTicket(GetBattleSoundManager(), sound);
        // 0 also stands for a sound that is gone; IsSoundPlaying tells that apart from one that
        // has just begun.
        return o != nullptr ? int(o->elapsed) : 0;
    }

    void ReleaseSound(uint32_t sound, int fade) override
    {
        CBtlSEObject* o = FindBattleSoundByTicket(GetBattleSoundManager(), sound);
        if (o == nullptr) {
            return;
        }
        // With fade the sound object is told to stop and is not cleared here. Without it the
        // channel is cut at once, and its number must be read before Clear empties the object.
        if (fade != 0) {
            o->Stop();
            return;
        }
        if (o->channel >= 0) {
            StopSoundChannel(o->channel, 0);
        }
        o->Clear();
    }

    BattlePoint ToScreen(BattlePoint position, int level) override { return ObjectScreenPoint(position, level); }

    void MarkMinimap(BattlePoint position) override { GetBattleMiniMapWindow()->ShowPointEffect(position); }

    void ShowFortMarker(int captured, BattlePoint screen) override
    {
        ::ShowFortMarker(captured, FieldPoint{screen.x, screen.y});
    }

    void AddStrongpoint(int side, int delta) override
    {
        // The change is relative to the gauge's present count: with 3 held, a delta of -1 sets 2.
        // A side without a command window is skipped.
        if (CBtlCommandWindow* w = GetBattleCommandWindow(side)) {
            w->Gauge().SetPointCount(w->Gauge().heldPoints + delta, 1);
        }
    }

    void OnFortTakenByPlayer(int fortIndex) override { RunFortGuidanceAt(GetBattleState(), fortIndex); }

    int GetSiegeUnit(int unitIndex, SiegeUnitFacts* out) override { return ReadSiegeUnit(unitIndex, out); }

    int32_t ApplyTroopLoss(int unitIndex, int32_t loss) override { return ApplySlotTroopLoss(unitIndex, loss); }

    void AddSideTally(int side, int32_t casualties, int destroyed) override
    {
        // Casualties are added on every call, the wiped-out count only when the unit was
        // destroyed.
        AddTallySiegeKills(side, casualties);
        if (destroyed != 0) {
            AddTallyBesiegersWiped(side);
        }
    }

    int32_t GetReserveTroops(int side) override
    {
        const BattleState* s = GetBattleState();
        // The unsigned comparison also turns away negative sides: -1 becomes a huge number and
        // gives 0.
        return s != nullptr && unsigned(side) < 2u ? s->reserveTroops[side] : 0;
    }

    void LaunchProjectile(int kind, BattlePoint from, BattlePoint to, int camp) override
    {
        LaunchProjectileKind(kind, from, to, camp, 0);
    }
};

CStageMapObjectPort s_port;

} // namespace

IMapObjectPort& GetStageMapObjectPort()
{
    return s_port;
}

void InstallMapObjectPort()
{
    SetMapObjectPort(&s_port);
}
