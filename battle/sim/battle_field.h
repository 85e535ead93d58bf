#pragma once

#include <cstdint>

#include "battle/sim/battle_math.h"
#include "battle/sim/map/grid_unit.h"
#include "battle/sim/map/map_objects.h"

class CUnitFormation;

// A side's headquarters as the units meet it: a square they strike and stand on.
class CBattleHeadquartersPost : public IBtlFocusableObj {
public:
    void Tick() override {}
    int IsHovered() const override { return 0; }
    int GetKind() const override { return kBtlObjHeadquarters; }
    int GetSide() const override { return m_side; }
    int IsTargetable() const override { return 1; }
    void GetPosition(BattlePoint* out) const override { *out = m_centre; }

    void Set(int side, BattlePoint centre, int32_t halfSize)
    {
        m_side = side;
        m_centre = centre;
        m_halfSize = halfSize;
    }
    bool Contains(BattlePoint p) const;
    // Some point of the square lies closer than range.
    bool IsInRange(BattlePoint p, int32_t range) const;
    int attackCount = 0;
    int attackedThisTick = 0;

private:
    int m_side = 0;
    BattlePoint m_centre;
    int32_t m_halfSize = 0;
};

// What the simulation reads of the battlefield: the two headquarters with their placement
// tables, and the cell flags and terrain kinds under a position. The plain field is open ground
// with the headquarters at the two ends; the map's own grid and objects take its place.
class BattleField {
public:
    virtual ~BattleField() = default;
    virtual IBtlFocusableObj* GetHeadquartersObject(int side);
    virtual bool HeadquartersContains(int side, BattlePoint p);
    // A soldier at p reaches side's headquarters within range (its melee reach or its bow's).
    virtual bool HeadquartersInRange(int side, BattlePoint p, int32_t range);
    // A unit of the other side struck the headquarters this tick.
    virtual void MarkHeadquartersAttacked(int side, int unitSlot);
    // The turn's strikes start anew: no headquarters or gate counts as attacked.
    virtual void ClearObjectAttacks();
    // Both headquarters shoot at the units besieging them.
    virtual void RunHeadquartersSiege() {}
    virtual BattlePoint GetPlacement(int side, int n) const;
    virtual BattlePoint GetFacing(int side, int n) const;
    virtual uint32_t GetCellFlags(BattlePoint p) const;
    // A unit whose leader stands here can be seen by the enemy: on open ground or up on the walls,
    // not behind closed gates. The plain field is all open ground.
    virtual bool IsInOpenSight(BattlePoint) const { return true; }
    virtual int GetTerrainKind(BattlePoint p) const;
    virtual bool IsBlocked(BattlePoint p) const;
    virtual bool IsStepBlocked(BattlePoint from, BattlePoint to, const IBtlGridUnit* unit) const;
    // rangeBonus, when given, receives the extra reach of fire from the field up onto a wall (0 else).
    virtual bool HasLineOfFire(BattlePoint from, BattlePoint to, int32_t* rangeBonus = nullptr) const;
    // A cell on the line from `from` to `to` the unit may not enter under the options.
    virtual bool IsLineBlocked(BattlePoint from, BattlePoint to, const IBtlGridUnit* unit, uint32_t options) const;
    // `to` when the unit may stand there, else the first cell back toward `from` it may enter
    // (`from` when none): a push never carries a unit where it may not walk.
    virtual BattlePoint PassableToward(BattlePoint from, BattlePoint to, const IBtlGridUnit* unit,
                                       uint32_t options) const;
    // Cells holding other own units on the line (the side-step's score).
    virtual int CountOwnOnLine(BattlePoint from, BattlePoint to, int side, const IBtlGridUnit* unit) const;
    // A route for the unit into its route record under the route options: 1 when one was found
    // (the plain field finds the straight line, with no cells to walk).
    virtual int FindUnitRoute(CUnitFormation& unit, BattlePoint from, BattlePoint to, uint32_t options);

    // The plain field: headquarters 6,000 units apart across the middle of the map.
    void SetUpPlain();

protected:
    CBattleHeadquartersPost m_headquarters[2];
};

// The field of the loaded map: its grid, passability, routes and headquarters.
BattleField* GetGridBattleField();

BattleField& GetBattleField();
void InstallBattleField(BattleField* field); // none: the plain field
