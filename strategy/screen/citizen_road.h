#pragma once

#include <cstdint>

// The road network the townspeople of the city screen walk on: intersections and houses joined by
// roads. Positions and widths are map units, 1/1024 of a pixel of the city's terrain (a terrain
// cell is 50 pixels); every geometric test works in whole pixels.
constexpr int kMapUnitShift = 10;
constexpr int kTerrainCellPixels = 50;
constexpr int kRoadNodeLinks = 4;
constexpr int kRoadNodeOccupants = 32;
constexpr int32_t kDirectionLength = 16384;

struct RoadPoint {
    int32_t x = 0;
    int32_t y = 0;
};

class CCitizenBaseObj; // strategy/screen/citizen.h

class CCitizenRoad;

class CCitizenBasePath {
public:
    virtual ~CCitizenBasePath() = default;

    // Clears links, occupants, position and width, then places the node; 1.
    virtual int Place(RoadPoint position, int32_t width);
    virtual void Deactivate() { m_active = 0; }
    virtual void Update() {}
    // The occupant nearest ahead of the citizen here, else in the neighbours; none.
    virtual CCitizenBaseObj* FindBlocker(const CCitizenBaseObj* citizen, RoadPoint direction, int32_t factor,
                                         int32_t radius);
    virtual int32_t GetHeight(RoadPoint point) const = 0;
    virtual int32_t GetSurfaceHeight(RoadPoint point) const = 0;

    // With all 32 slots used nothing is stored.
    void AddOccupant(CCitizenBaseObj* citizen);
    void RemoveOccupant(CCitizenBaseObj* citizen);
    bool HasFreeOccupantSlot() const;
    // Over the 32 slots in order: the candidate ahead with the smallest squared distance.
    CCitizenBaseObj* FindNearestOccupantAhead(const CCitizenBaseObj* citizen, RoadPoint direction, int32_t factor,
                                              int32_t radius) const;

    int32_t m_active = 0;
    CCitizenBasePath* m_links[kRoadNodeLinks] = {};
    CCitizenBaseObj* m_occupants[kRoadNodeOccupants] = {};
    RoadPoint m_position;
    int32_t m_width = 0;

protected:
    // The neighbours FindBlocker asks after the node itself, in order.
    virtual int GetBlockerNeighbours(CCitizenBasePath** out) const = 0;
};

class CCitizenBasePoint : public CCitizenBasePath {
public:
    // Places the point with width 0 and takes the ground height of its terrain cell.
    int PlaceOnTerrain(RoadPoint position, const int32_t* heights, int32_t heightsPerRow, int32_t rows);
    // 0 when the four link slots are full; the point's width grows to the road's.
    int LinkRoad(CCitizenRoad* road);
    void UnlinkRoad(const CCitizenRoad* road);
    CCitizenRoad* GetLinkedRoad(int i) const;

    int32_t GetHeight(RoadPoint) const override { return m_groundHeight; }
    // The highest surface of the linked roads whose strip holds the point; 0 without one.
    int32_t GetSurfaceHeight(RoadPoint point) const override;

    int32_t m_groundHeight = 0;

protected:
    int GetBlockerNeighbours(CCitizenBasePath** out) const override;
};

class CCitizenInterSection : public CCitizenBasePoint {};

class CHouse;

class CCitizenHouse : public CCitizenBasePoint {
public:
    int Setup(CHouse* facility, RoadPoint position, const int32_t* heights, int32_t heightsPerRow, int32_t rows);
    // Every frame: re-spawns the standing residents when the facility's state changed.
    void Update() override { RefreshResidents(); }
    void RefreshResidents();

    CHouse* m_facility = nullptr;
    int32_t m_cachedDesign = -1;
    int32_t m_cachedMode = 3;

protected:
    int GetBlockerNeighbours(CCitizenBasePath** out) const override;
};

class CCitizenRoad : public CCitizenBasePath {
public:
    // Unlinks itself from both ends first.
    void Deactivate() override;
    // Places the road between the points and links it into end 0, then end 1; 0 when a point is
    // missing or an end has four roads already (the ends before it stay linked).
    int Connect(CCitizenBasePoint* a, CCitizenBasePoint* b, int32_t width, int32_t arch);
    CCitizenBasePoint* GetEnd(int i) const;
    CCitizenBasePoint* GetOtherEnd(const CCitizenBasePoint* point) const;
    RoadPoint GetVectorFrom(const CCitizenBasePoint* point) const;
    int32_t GetLength() const;

    // The rectangle around the road, half the width each side, a width beyond each end.
    bool IsInStrip(RoadPoint point) const;
    // Within the width of the axis; with far given (an end of this road) also past the near end.
    bool IsInEntry(RoadPoint point, const CCitizenBasePoint* far) const;

    int32_t GetHeight(RoadPoint point) const override;
    int32_t GetSurfaceHeight(RoadPoint point) const override;

    int32_t m_arch = 0;

protected:
    int GetBlockerNeighbours(CCitizenBasePath** out) const override;
};

// (P - T)·d >= |d|·s, s in pixels: P has come within -s of T along d, or past it.
bool HasReachedPoint(RoadPoint point, RoadPoint target, RoadPoint direction, int32_t distance);

constexpr int kCityRoadNodeCap = 128;
constexpr int kCityHouseCap = 12; // one per facility slot of a city

// The nodes of one city's network, made once and placed again from the design's tables each time
// a city screen is made.
class CCityRoadNetwork {
public:
    // Points, then roads, from the design's tables over the terrain's heights (null: level); 0 for a
    // design outside 0-19.
    int Build(int design, const int32_t* heights, int32_t heightsPerRow, int32_t rows);
    // Every active house, road (unlinked first) and intersection deactivated.
    void Release();

    CCitizenInterSection m_points[kCityRoadNodeCap];
    CCitizenRoad m_roads[kCityRoadNodeCap];
    CCitizenHouse m_houses[kCityHouseCap];
    int32_t m_pointCount = 0;
    int32_t m_roadCount = 0;
};
