#pragma once

#include <memory>
#include <vector>

#include "battle/sim/map/battle_grid.h"
#include "battle/sim/map/grid_unit.h"
#include "ovgl/memory_allocator.h"

// A battle grid over an in-memory map: every world cell plain ground (type 4) until a test paints it.
class MapFixture {
public:
    MapFixture();
    ~MapFixture();

    // Terrain type of grid cell (x, y) (grid indices 0..127).
    void Paint(int x, int y, int type);
    void PaintRect(int x0, int y0, int x1, int y1, int type); // inclusive
    // Builds the grid from the painted terrain, the objects installed and the given grid data (zeros
    // when empty). 1 on success.
    int Build(const std::vector<uint8_t>& gridData = {});

    GridCell& Cell(int x, int y) { return m_grid->cells[x * kGridSize + y]; }
    BattleGrid& Grid() { return *m_grid; }
    ovgl::IMemoryAllocator* Allocator() { return &m_heap; }

    static BattlePoint Centre(int x, int y) { return {((x + 64) * 50 + 25) * 1024, ((y + 64) * 50 + 25) * 1024}; }

private:
    std::unique_ptr<BattleGrid> m_grid;
    std::vector<uint8_t> m_region;
    ovgl::CMemoryAllocator m_heap;
};

// A unit for the passability tests.
class TestUnit : public IBtlGridUnit {
public:
    int side = 0;
    int index = 0;
    int kind = 0;
    uint32_t properties = 0;
    uint32_t targetMask = 0;
    int reach = 0;
    BattlePoint position{};
    GridCell* cell = nullptr;

    int GetGridSide() const override { return side; }
    int GetGridUnitIndex() const override { return index; }
    int GetGridUnitKind() const override { return kind; }
    uint32_t GetGridProperties() const override { return properties; }
    uint32_t GetGridTargetMask() const override { return targetMask; }
    int GetGridReach() const override { return reach; }
    BattlePoint GetGridPosition() const override { return position; }
    GridCell* GetGridCellRef() const override { return cell; }
};
