/*
 * Implements the calls that read a unit, noting its slot number instead of a pointer, so the
 * records stay readable after the unit is gone.
 */
#include "battle/tests/scripted_battle_face.h"

#include "battle/sim/unit_formation.h"

void CScriptedBattleFace::ShowLeaderEffect(const CUnitFormation& unit, int effect, uint32_t, uint32_t flags)
{
    effects.push_back({unit.slot, effect, flags});
}

void CScriptedBattleFace::ShowDamageNumber(const CUnitFormation& struck, int32_t value, int line)
{
    numbers.push_back({struck.slot, value, line});
}

void CScriptedBattleFace::RefreshUnitType(CUnitFormation& unit)
{
    typeRefreshes.push_back(unit.slot);
}
