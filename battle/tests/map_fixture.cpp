/*
 * Installs the shared battle grid and resets the terrain layers for the fixture's life; tests
 * paint first, then build, with one fixture alive at a time.
 */
#include "battle/tests/map_fixture.h"

#include "battle/sim/map/battle_map_format.h"
#include "battle/sim/map/battle_map_layers.h"

MapFixture::MapFixture() : m_grid(std::make_unique<BattleGrid>()), m_region(96u << 20)
{
    m_heap.Initialize(m_region.data(), m_region.size(), 4, 4, 16);
    InstallBattleGrid(m_grid.get());
    ResetBattleGrid();
    ResetMapLayers();
    for (int x = 0; x < 256; ++x) {
        for (int y = 0; y < 256; ++y) {
            SetTerrainEntry(x, y, 4, 0);
        }
    }
}

MapFixture::~MapFixture()
{
    // Freed while still installed and before m_heap, which Build hands to the grid, is destroyed.
    FreeBattleGrid();
    InstallBattleGrid(nullptr);
    ResetMapLayers();
}

void MapFixture::Paint(int x, int y, int type)
{
    // The grid lies mid-world: grid cell 0 is world cell 64, 127 is 191.
    SetTerrainEntry(x + 64, y + 64, type, 0);
}

void MapFixture::PaintRect(int x0, int y0, int x1, int y1, int type)
{
    for (int x = x0; x <= x1; ++x) {
        for (int y = y0; y <= y1; ++y) {
            Paint(x, y, type);
        }
    }
}

int MapFixture::Build(const std::vector<uint8_t>& gridData)
{
    // A copy, so zeros can replace empty input.
    std::vector<uint8_t> data = gridData;
    if (data.empty()) {
        data.assign(kGridDataSize, 0);
    }
    return BuildBattleGridFrom(&m_heap, data.data(), uint32_t(data.size()));
}
