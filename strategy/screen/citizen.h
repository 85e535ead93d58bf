#pragma once

#include <cstdint>

#include "strategy/screen/citizen_road.h"
#include "ui/sprite/sprite.h"

class CQorvuAnime;
class CQorvuSurface;
class CCitizenBaseObj;

// Citizen kinds; the obstacle kind stands on a road unseen and blocks the walkers.
enum CitizenKind : int {
    kCitizenMerchant = 0,
    kCitizenArtisan = 1,
    kCitizenFarmer = 2,
    kCitizenTraveller = 3,
    kCitizenSoldier = 4,
    kCitizenOfficial = 5,
    kCitizenObstacle = 6,
    kCitizenKindCount = 7,
};

// How a citizen is placed: walking on a road, standing at a house, or an obstacle at a spot.
enum CitizenPlacement : int {
    kPlaceOnRoad = 0,
    kPlaceAtHouse = 1,
    kPlaceObstacle = 2,
};

constexpr int32_t kCitizenRadius = 16384; // 16 pixels
constexpr int kCitizenWalkRow = 1;
constexpr int kCitizenStandRow = 3;
constexpr int kCitizenFacings = 12;
constexpr int kObstacleSpriteSet = 10;
constexpr uint32_t kCitizenPriority = 256;

// One step of a citizen's walk cycle; Run answers non-zero when the next state runs at once.
class CBaseFuncUpdate {
public:
    virtual ~CBaseFuncUpdate() = default;
    virtual int Run(CCitizenBaseObj* citizen, uint32_t budget) = 0;
};

// One townsperson of the city screen: a walker on the road network, a resident standing at a house
// or an invisible obstacle. Positions are map units; the geometry works in whole pixels.
class CCitizenBaseObj {
public:
    class CFuncUpdateDecideBasePointDir : public CBaseFuncUpdate {
    public:
        int Run(CCitizenBaseObj* citizen, uint32_t budget) override;
    };
    class CFuncUpdateMoveBasePoint : public CBaseFuncUpdate {
    public:
        int Run(CCitizenBaseObj* citizen, uint32_t budget) override;
    };
    class CFuncUpdateDecideRoadDir : public CBaseFuncUpdate {
    public:
        int Run(CCitizenBaseObj* citizen, uint32_t budget) override;
    };
    class CFuncUpdateMoveRoad : public CBaseFuncUpdate {
    public:
        int Run(CCitizenBaseObj* citizen, uint32_t budget) override;
    };
    class CFuncUpdateFromRoadToBasePoint : public CBaseFuncUpdate {
    public:
        int Run(CCitizenBaseObj* citizen, uint32_t budget) override;
    };
    class CFuncUpdateFromBasePointToRoad : public CBaseFuncUpdate {
    public:
        int Run(CCitizenBaseObj* citizen, uint32_t budget) override;
    };

    CCitizenBaseObj() = default;
    virtual ~CCitizenBaseObj();
    CCitizenBaseObj(const CCitizenBaseObj&) = delete;
    CCitizenBaseObj& operator=(const CCitizenBaseObj&) = delete;

    // The kind's own set-up; the base refuses.
    virtual int Spawn(CCitizenBasePath* node, int32_t a, RoadPoint offset, int32_t period, int placement);
    virtual void Despawn();
    virtual int HitTest(FieldPoint point) const;
    virtual int IsStationary() const { return 0; }
    virtual int DecideBasePointDir(uint32_t budget);
    virtual int MoveBasePoint(uint32_t budget);
    virtual int DecideRoadDir(uint32_t budget);
    virtual int MoveRoad(uint32_t budget);
    virtual int FromRoadToBasePoint(uint32_t budget);
    virtual int FromBasePointToRoad(uint32_t budget);

    // 0 when the node is missing or of the wrong class, or the sprite cannot be set up.
    int Setup(CCitizenBasePath* node, int spriteSet, int32_t b, RoadPoint offset, int32_t radius, int32_t period,
              int32_t divisor, int placement);
    // One frame of t milliseconds.
    void Update(uint32_t t);
    bool IsWalkable(RoadPoint point) const;
    void UpdateSprite();

    int32_t m_active = 0;
    RoadPoint m_position;    // what the sprite shows
    RoadPoint m_newPosition; // this frame's movement, shown after the sprite update
    RoadPoint m_destination;
    RoadPoint m_direction; // length 16384, or (0, 0)
    int32_t m_radius = 0;  // map units
    int32_t m_row = 0;
    int32_t m_facing = 0;
    int32_t m_side = 0; // side-step memory, ms; the sign is the side of the last turn
    CQorvuSurface* m_sheet = nullptr;
    const CQorvuAnime* m_anime = nullptr;
    CQorvuSprite m_sprite;
    int32_t m_animeTime = 0;
    int32_t m_animePhase = 0;
    CCitizenBasePath* m_previous = nullptr;
    CCitizenBasePath* m_current = nullptr;
    CCitizenBasePath* m_next = nullptr;
    CCitizenBasePath* m_far = nullptr;
    int32_t m_period = 1; // 1/1024 ms per map unit
    int32_t m_divisor = 1;
    uint32_t m_timeCarry = 0;
    int32_t m_fractionX = 0; // 1/16384 map unit
    int32_t m_fractionY = 0;
    bool m_depthTest = false;
    uint32_t m_depthWord = 0; // the feet's depth, less a step on a raised road

    CFuncUpdateDecideBasePointDir m_decideBasePointDir;
    CFuncUpdateMoveBasePoint m_moveBasePoint;
    CFuncUpdateDecideRoadDir m_decideRoadDir;
    CFuncUpdateMoveRoad m_moveRoad;
    CFuncUpdateFromRoadToBasePoint m_fromRoadToBasePoint;
    CFuncUpdateFromBasePointToRoad m_fromBasePointToRoad;
    CBaseFuncUpdate* m_state = nullptr;

private:
    struct MoveFrame;
    // The shared walk of MoveRoad and MoveBasePoint with the frame's direction and turn points.
    void Move(uint32_t budget, RoadPoint direction, RoadPoint turnTarget, RoadPoint turnRoot);
};

class CCitizenShouninObj : public CCitizenBaseObj {
public:
    int Spawn(CCitizenBasePath* node, int32_t a, RoadPoint offset, int32_t period, int placement) override;
};
class CCitizenShokuninObj : public CCitizenBaseObj {
public:
    int Spawn(CCitizenBasePath* node, int32_t a, RoadPoint offset, int32_t period, int placement) override;
};
class CCitizenNouminObj : public CCitizenBaseObj {
public:
    int Spawn(CCitizenBasePath* node, int32_t a, RoadPoint offset, int32_t period, int placement) override;
};
class CCitizenTabibitoObj : public CCitizenBaseObj {
public:
    int Spawn(CCitizenBasePath* node, int32_t a, RoadPoint offset, int32_t period, int placement) override;
};
class CCitizenHeishiObj : public CCitizenBaseObj {
public:
    int Spawn(CCitizenBasePath* node, int32_t a, RoadPoint offset, int32_t period, int placement) override;
};
class CCitizenBunkanObj : public CCitizenBaseObj {
public:
    int Spawn(CCitizenBasePath* node, int32_t a, RoadPoint offset, int32_t period, int placement) override;
};
class CCitizenPillerObj : public CCitizenBaseObj {
public:
    int Spawn(CCitizenBasePath* node, int32_t a, RoadPoint offset, int32_t period, int placement) override;
    int HitTest(FieldPoint) const override { return 0; }
    int IsStationary() const override { return 1; }
};

// Both cells of the position (x px / 50, y px / 50) within 64..192.
bool IsInsideCityBounds(RoadPoint point);
