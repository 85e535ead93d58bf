#pragma once

#include "battle/sim/battle_math.h"

// Kinds of the things on a battlefield.
enum BtlObjKind : int {
    kBtlObjUnit = 0,
    kBtlObjHeadquarters = 1,
    kBtlObjFort = 2,
    kBtlObjGate = 3,
    kBtlObjPoint = 4,
    kBtlObjSoldier = 5,
};

// The one interface of units, soldiers and map objects: selection, targeting and the AI treat
// every thing on the field alike. Slot order is fixed.
class IBtlFocusableObj {
public:
    virtual ~IBtlFocusableObj() = default;
    virtual void Tick() = 0;
    virtual int IsHovered() const = 0;
    virtual int GetKind() const = 0;
    virtual int GetSide() const = 0; // 0, 1, or 2 (nobody)
    virtual int IsTargetable() const = 0;
    virtual void GetPosition(BattlePoint* out) const = 0;
};
