/*
 * Holds the battle facts and the installed port that map objects use to reach effects, sounds and
 * units. GetMapObjectPort falls back to a port that does nothing, so callers need no null check,
 * while the facts are one shared object changed in place through its reference.
 */
#include "battle/sim/map/map_object_port.h"

namespace {

// A map with no battle running: nothing shows, nothing plays, no unit stands in a slot.
class CNoMapObjectPort final : public IMapObjectPort {
public:
    CEffectAnime* StartEffect(int, BattlePoint, int) override { return nullptr; }
    // Reports ended, so a holder that polls its effect clears the slot instead of waiting forever.
    bool HasEffectEnded(const CEffectAnime*) override { return true; }
    void MoveEffect(CEffectAnime*, BattlePoint, int) override {}
    void PlaySoundAt(int, BattlePoint) override {}
    void PlaySound(int) override {}
    uint32_t StartLoopSoundAt(int, BattlePoint) override { return 0; }
    bool IsSoundPlaying(uint32_t) override { return false; }
    int GetSoundPlayedMs(uint32_t) override { return 0; }
    void ReleaseSound(uint32_t, int) override {}
    BattlePoint ToScreen(BattlePoint position, int) override { return position; }
    void MarkMinimap(BattlePoint) override {}
    void ShowFortMarker(int, BattlePoint) override {}
    void AddStrongpoint(int, int) override {}
    void OnFortTakenByPlayer(int) override {}
    int GetSiegeUnit(int, SiegeUnitFacts*) override { return 0; }
    int32_t ApplyTroopLoss(int, int32_t) override { return 0; }
    void AddSideTally(int, int32_t, int) override {}
    int32_t GetReserveTroops(int) override { return 0; }
    void LaunchProjectile(int, BattlePoint, BattlePoint, int) override {}
};

MapObjectFacts s_facts;
CNoMapObjectPort s_none;
IMapObjectPort* s_port = nullptr;

} // namespace

MapObjectFacts& GetMapObjectFacts()
{
    return s_facts;
}

IMapObjectPort& GetMapObjectPort()
{
    return s_port != nullptr ? *s_port : s_none;
}

void SetMapObjectPort(IMapObjectPort* port)
{
    // The port is borrowed, not owned: it must outlive its installation, and null brings the
    // silent port back.
    s_port = port;
}

void ResetMapObjectFacts()
{
    // Assigns in place, so references already taken stay valid; the installed port is not touched.
    s_facts = MapObjectFacts();
}
