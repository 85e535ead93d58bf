#pragma once

#include <cstdint>

#include "battle/sim/map/battle_coords.h"

class CEffectAnime;
class CQorvuSprite;

// Kinds of the things on the field.
enum BtlObjKind : int {
    kBtlObjUnit = 0,
    kBtlObjHeadquarters = 1,
    kBtlObjFort = 2,
    kBtlObjGate = 3,
    kBtlObjPoint = 4,
    kBtlObjSoldier = 5,
};

constexpr int kSideNobody = 2;

// Units, soldiers and map objects alike, for selection, focus, targeting and the AI. The first
// field of every implementer is its side.
class IBtlFocusableObj {
public:
    virtual ~IBtlFocusableObj() = default;
    virtual void Tick() = 0;
    virtual int IsHovered() const { return 0; }
    virtual int GetKind() const = 0;
    virtual int GetSide() const = 0;
    virtual int IsTargetable() const = 0;
    virtual void GetPosition(BattlePoint* out) const = 0;
};

class CBtlBaseObj : public IBtlFocusableObj {
public:
    int GetSide() const override { return m_side; }

    int m_side = kSideNobody;
    int m_index = 0;
    int m_zoomLevel = 2;
    int m_refresh = 1;
};

class CBtlObjPoint : public CBtlBaseObj {
public:
    void Tick() override {}
    int GetKind() const override { return kBtlObjPoint; }
    int IsTargetable() const override { return 0; }
    void GetPosition(BattlePoint* out) const override { *out = m_position; }

    BattlePoint m_position{};
};

constexpr int kEffectSlots = 6;

// A gate: a 2 x 2 cell square.
class CBtlObjDoor : public CBtlBaseObj {
public:
    enum State { kClosed = 0, kHalfOpen = 1, kOpen = 2 };

    void Tick() override;
    int GetKind() const override { return kBtlObjGate; }
    int IsTargetable() const override { return 1; }
    void GetPosition(BattlePoint* out) const override { *out = m_centre; }

    int LetsPass(int side) const;
    int ContainsCell(CellPoint worldCell) const;
    void Place(CellPoint worldCell);
    void SetDefenderSide();
    BattlePoint GetMarkerPoint() const;
    int IsInApproachRange(BattlePoint position, int32_t range) const;

    CQorvuSprite* m_looks[3] = {};
    CEffectAnime* m_attackEffects[kEffectSlots] = {};
    int m_cellX = 0;
    int m_cellY = 0;
    int m_farCellX = 0;
    int m_farCellY = 0;
    BattlePoint m_centre{};
    int m_state = kClosed;
    int m_orientation = 4;
    int m_attackVoiceTimer = 0;
    int32_t m_durability = INT32_MAX;
    int32_t m_previousDurability = INT32_MAX;
    int m_effectCursor = 0;
    int m_passGate = 0;
    int m_ownUnitOn = 0;
    int m_spotted = 0;
    int m_attacked = 0;
    int m_shownState = kClosed; // the look shown to the viewing side
};

int IsGateUnitOn(CellPoint worldCell, int side, int word);

constexpr int kFortLookNone = 480;

// A fort: a 6 x 6 cell square, one of the held points.
class CBtlObjFort : public CBtlBaseObj {
public:
    void Tick() override;
    int GetKind() const override { return kBtlObjFort; }
    int IsTargetable() const override { return 0; }
    void GetPosition(BattlePoint* out) const override { *out = m_centrePosition; }

    void Claim(int side);
    void SetSide(int side);
    void SetLookSprite(int look, int spriteIndex);
    void SetLook(int look);
    void Place(CellPoint worldCell, const int32_t imageRect[4]);
    int ContainsCell(CellPoint worldCell) const;
    int ContainsPosition(BattlePoint position) const;

    int m_looks[3] = {kFortLookNone, kFortLookNone, kFortLookNone};
    uint8_t m_claims = 0;
    int m_cellX = 0;
    int m_cellY = 0;
    CellPoint m_centreCell{};
    BattlePoint m_centrePosition{};
    int32_t m_imageRect[4] = {};
    uint8_t m_zeroed[16] = {};
};

constexpr int kGuardPoints = 10;
constexpr int kBattleUnitSlots = 32;

// A headquarters: an 8 x 8 cell square.
class CBtlObjHeadQuarters : public CBtlBaseObj {
public:
    void Tick() override;
    int GetKind() const override { return kBtlObjHeadquarters; }
    int IsTargetable() const override { return 1; }
    void GetPosition(BattlePoint* out) const override { *out = m_centrePosition; }

    int SetSide(int side); // 0 for a side other than 0 and 1
    void SetLookSprite(int look, CQorvuSprite* sprite);
    void Place(CellPoint worldCell);
    int ContainsCell(CellPoint worldCell) const;
    int ContainsPosition(BattlePoint position) const;
    int IsInRange(BattlePoint position, int32_t range) const;
    BattlePoint NearestCorner(BattlePoint point) const;
    void PlaceGuardPoints(BattlePoint facing);
    void SiegeStep();

    int m_look = 2;
    int m_effectCursor = 0;
    int m_attacked = 0;
    int m_word = 0;
    int m_shortTimer = 0;
    int m_longTimer = 0;
    int m_quietTimer = 5000;
    int m_cellX = 0;
    int m_cellY = 0;
    CellPoint m_centreCell{};
    BattlePoint m_centrePosition{};
    BattlePoint m_guardPoints[kGuardPoints] = {};
    BattlePoint m_guardFacings[kGuardPoints] = {};
    uint32_t m_attackSound = 0;
    CEffectAnime* m_attackEffects[kEffectSlots] = {};
    CQorvuSprite* m_looks[2] = {};
    uint32_t m_noiseSound = 0;
    int m_noiseId = 136;
    uint32_t m_attackerMask = 0; // the enemy units that attacked it this tick (unit mask)
    int32_t m_siegeCounters[kBattleUnitSlots] = {};
    int32_t m_siegeDelays[kBattleUnitSlots] = {};
};

// Look of a fort or headquarters of a side: 2 for nobody, else the side's category / 2.
int LookForSide(int side);

// Direction numbers 0..8 of the headquarters facings as vectors of length 32768 (8 is (-5, 2)).
BattlePoint FacingDirection(int direction);
