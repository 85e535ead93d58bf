/*
 * Loads a battle map's stored layers into one static block, s_layers, and answers coordinate,
 * depth and terrain queries from it. LoadBattleMap drives the load: projection, depth, the screen
 * lookup for maps that are not cities, terrain, then optionally the pictures. Layer resources are
 * read into a temporary byte vector, and a parser checks the sizes before it copies out what it
 * needs. Grid data takes the same route through LoadGridData but lands in the installed
 * BattleGrid, and LoadBattleMap does not request it. Queries cap their indices, so a point outside
 * the map reads its edge.
 */
#include "battle/sim/map/battle_map_layers.h"

#include <cstring>

#include "battle/sim/battle_face.h"
#include "battle/sim/map/battle_grid.h"
#include "battle/sim/map/battle_map_format.h"
#include "battle/sim/map/battle_map_view.h"
#include "battle/sim/map/map_indices.h"
#include "blit/blit_types.h"
#include "blit/surface.h"
#include "host/bytes.h"
#include "platform/err_log_file.h"
#include "platform/resources/resource_pack.h"
#include "platform/text_format.h"

namespace {

using host::ReadLE32;

constexpr int kCorners = kLayerCorners;

// Index order differs by table: depth is stored y first, the others x first. Projection and
// heights hold 257 corners a side, while depth holds 256 cells. In the projection, zoom 0 is the
// stored data and zoom 1 is derived from it by LoadProjectionLevels.
struct MapLayers {
    PicturePoint projection[kProjectionLevels][kZoomLevels][kCorners * kCorners];
    int32_t depth[kWorldCellCount * kWorldCellCount];           // [y][x]
    int32_t heights[kCorners * kCorners];                       // [x][y]
    uint8_t terrain[kTerrainRowsMax * kTerrainEntriesPerX][4];  // [x][y]
    int16_t lookup[kLookupBlocksAcross * kLookupBlocksDown][2]; // [block x][block y]
    // Stays -1 while a load is under way or after a layer failed, so a half-filled block does not
    // pass for a loaded map.
    int mapIndex = -1;
};

MapLayers s_layers;

// Corners run 0..256: a cap at 257 would read the next row's first corner.
int CapCorner(int c)
{
    return c < 0 ? 0 : (c > kCorners - 1 ? kCorners - 1 : c);
}

// Terrain has 258 rows, so x may reach 257 here, one further than CapCorner allows.
int CapTerrain(int c)
{
    return c < 0 ? 0 : (c > kTerrainRowsMax - 1 ? kTerrainRowsMax - 1 : c);
}

int32_t ReadS32(const uint8_t* p)
{
    return int32_t(ReadLE32(p));
}

// Reads four bytes unchecked, so callers test the size first in the same condition.
bool HasMagic(const uint8_t* data)
{
    return std::memcmp(data, kBattleDataMagic, 4) == 0;
}

// Maps types 0 to 17 of the older layout to the current numbers; 18 and up pass through. It must
// run once per entry, because results can be inputs again: 0 becomes 4, and a second pass would
// turn that 4 into 6.
uint8_t ConvertOldTerrainType(uint8_t type)
{
    // clang-format off
    static constexpr uint8_t kOld[18] = {4, 8, 4, 6, 6, 4, 0, 0, 7, 8, 7, 8, 16, 7, 16, 19, 11, 8};
    // clang-format on
    return type < 18 ? kOld[type] : type;
}

// q is the right-angle corner, and u and v lie one cell away from it along x and y. The weights
// say how far the point has moved from q towards each; they are not negative and add up to at most
// one cell unit.
struct Triangle {
    CellPoint q, u, v;
    int32_t wu, wv;
};

// The triangle of the cell's quad that holds the point, with the weights of its two other corners
// (out of cell units).
Triangle ChooseTriangle(int d, int e, int32_t fx, int32_t fy, int32_t unit)
{
    Triangle t{};
    // At world y 12,800, e is 256 and the mask wraps it to column 0, which keeps the read inside
    // the row. The borrowed flag cannot change the result: fy is 0 there, and both splits then
    // interpolate along the same edge.
    const bool other = (s_layers.terrain[CapTerrain(d) * kTerrainEntriesPerX + (e & 255)][kTerrainFlagsByte] &
                        kTerrainFlagOtherDiagonal) != 0;
    // With the flag set, the quad is cut from (d+1, e) to (d, e+1), so the sum fx + fy picks the
    // side. Otherwise the cut runs from (d, e) to (d+1, e+1) and comparing fx with fy is enough.
    if (other) {
        if (fx + fy > unit - 1) {
            t = {{d + 1, e + 1}, {d, e + 1}, {d + 1, e}, unit - fx, unit - fy};
        } else {
            t = {{d, e}, {d + 1, e}, {d, e + 1}, fx, fy};
        }
    } else if (fx < fy) {
        t = {{d, e + 1}, {d + 1, e + 1}, {d, e}, fx, unit - fy};
    } else {
        t = {{d + 1, e}, {d, e}, {d + 1, e + 1}, unit - fx, fy};
    }
    return t;
}

// Computes q + (u - q) * wu / unit + (v - q) * wv / unit with a single division at the end. Adding
// half a unit rounds non-negative results to the nearest: q = 0, u = 7, wu = 25, wv = 0, unit = 50
// gives (175 + 25) / 50 = 4 for 3.5. The 64-bit arguments keep the products from overflowing at
// position scale.
int32_t Interpolate(int64_t q, int64_t u, int64_t v, int64_t wu, int64_t wv, int64_t unit)
{
    return int32_t(((u - q) * wu + (v - q) * wv + q * unit + unit / 2) / unit);
}

// Depth is stored per cell, not per corner, so corner 256 reuses the value of cell 255.
int32_t DepthCorner(CellPoint c)
{
    const int x = c.x < 0 ? 0 : (c.x > 255 ? 255 : c.x);
    const int y = c.y < 0 ? 0 : (c.y > 255 ? 255 : c.y);
    return s_layers.depth[y * kWorldCellCount + x];
}

// The bytes are released on return, so a parser must copy what it keeps. A failed read is logged
// by ReadMapResource, a rejected layout here.
int LoadLayer(int id, const char* what, int (*parse)(const uint8_t*, uint32_t))
{
    std::vector<uint8_t> bytes;
    if (!ReadMapResource(id, bytes)) {
        return 0;
    }
    if (!parse(bytes.data(), uint32_t(bytes.size()))) {
        char line[96];
        FormatTextBounded(line, int(sizeof(line)), "battle map: bad %s in resource %d\n", what, id);
        LogLine(line);
        return 0;
    }
    return 1;
}

} // namespace

// Fetches the stored bytes as they are, using the stored size. On failure it logs, returns 0 and
// leaves the vector empty; a size of zero counts as missing.
int ReadMapResource(int id, std::vector<uint8_t>& out)
{
    const uint32_t size = GetResourceStoredSize(id);
    out.clear();
    if (size == 0) {
        char line[64];
        FormatTextBounded(line, int(sizeof(line)), "battle map: resource %d missing\n", id);
        LogLine(line);
        return 0;
    }
    out.resize(size);
    if (!ReadResourceRange(id, 0, size, out.data(), nullptr)) {
        char line[64];
        FormatTextBounded(line, int(sizeof(line)), "battle map: resource %d unreadable\n", id);
        LogLine(line);
        out.clear();
        return 0;
    }
    return 1;
}

// Differs from ReadMapResource in going through LoadResource and the size from GetResourceSize.
// Any byte count other than that size is a failure and empties the vector.
int ReadUnpackedMapResource(int id, std::vector<uint8_t>& out)
{
    out.clear();
    const uint32_t size = GetResourceSize(id);
    if (size == 0) {
        char line[64];
        FormatTextBounded(line, int(sizeof(line)), "battle map: resource %d missing\n", id);
        LogLine(line);
        return 0;
    }
    out.resize(size);
    if (LoadResource(id, out.data()) != int(size)) {
        out.clear();
        return 0; // LoadResource logged why
    }
    return 1;
}

// The checks all come before the first write, so a rejected file leaves the current terrain and
// heights untouched.
int ParseTerrainLayer(const uint8_t* data, uint32_t size)
{
    if (data == nullptr || size < kTerrainEntriesOffset || !HasMagic(data)) {
        return 0;
    }
    const bool old = std::memcmp(data + 4, kBattleDataTag1002, 4) == 0;
    if (!old && std::memcmp(data + 4, kBattleDataTag2002, 4) != 0) {
        return 0;
    }
    // Multiplying in 64 bits keeps huge counts from slipping under the limits: 65,536 x 65,536
    // would wrap to 0 in 32 bits. The entries start at a fixed offset, even when the file declares
    // fewer heights.
    const uint64_t heights = uint64_t(ReadLE32(data + 8)) * ReadLE32(data + 12);
    const uint64_t entries = uint64_t(ReadLE32(data + kTerrainRowsOffset)) * ReadLE32(data + kTerrainRowsOffset + 4);
    if (heights > uint64_t(kCorners) * kCorners || entries > uint64_t(kTerrainRowsMax) * kTerrainEntriesPerX ||
        size < kTerrainEntriesOffset + 4 * entries) {
        return 0;
    }
    // A file may hold fewer heights or entries than the tables, and clearing first keeps the
    // previous map's values out of the rest.
    std::memset(s_layers.heights, 0, sizeof(s_layers.heights));
    std::memset(s_layers.terrain, 0, sizeof(s_layers.terrain));
    for (uint64_t i = 0; i < heights; ++i) {
        s_layers.heights[i] = ReadS32(data + kTerrainHeightsOffset + 4 * i);
    }
    std::memcpy(s_layers.terrain, data + kTerrainEntriesOffset, 4 * entries);
    if (old) {
        // Only the entries the file holds: the rest stay type 0 (closed ground).
        for (uint64_t i = 0; i < entries; ++i) {
            s_layers.terrain[i][kTerrainTypeByte] = ConvertOldTerrainType(s_layers.terrain[i][kTerrainTypeByte]);
        }
    }
    return 1;
}

// Fills zoom 0 only. The points are copied in file order, so they match the [x][y] corner index
// when the file has 257 points per x.
int ParseProjectionLevel(int level, const uint8_t* data, uint32_t size)
{
    if (data == nullptr || level < 0 || level >= kProjectionLevels || size < 8) {
        return 0;
    }
    const uint64_t count = uint64_t(ReadLE32(data)) * ReadLE32(data + 4);
    if (count > uint64_t(kCorners) * kCorners || size < 8 + 8 * count) {
        return 0;
    }
    PicturePoint* table = s_layers.projection[level][0];
    for (uint64_t i = 0; i < count; ++i) {
        table[i] = {ReadS32(data + 8 + 8 * i), ReadS32(data + 12 + 8 * i)};
    }
    return 1;
}

int ParseDepthLayer(const uint8_t* data, uint32_t size)
{
    if (data == nullptr || size < kDepthLayerSize) {
        return 0;
    }
    for (int i = 0; i < kWorldCellCount * kWorldCellCount; ++i) {
        s_layers.depth[i] = ReadS32(data + 8 + 4 * i);
    }
    return 1;
}

int ParseScreenToWorld(const uint8_t* data, uint32_t size)
{
    if (data == nullptr || size < kLookupSize || !HasMagic(data)) {
        return 0;
    }
    for (int i = 0; i < kLookupBlocksAcross * kLookupBlocksDown; ++i) {
        const uint8_t* p = data + kLookupHeaderSize + 4 * i;
        // The bytes are joined low first and the cast restores the sign: FF FF becomes -1.
        s_layers.lookup[i][0] = int16_t(p[0] | p[1] << 8);
        s_layers.lookup[i][1] = int16_t(p[2] | p[3] << 8);
    }
    return 1;
}

// Needs an installed grid. The sections lie back to back, each offset built on the one before:
// cell regions at 2,048, distances at 34,816, zones at 1,083,392 and gate masks at 1,099,776, for
// 1,132,544 bytes in total. The region check precedes the copies, so a bad file changes nothing in
// the grid.
int ParseGridData(const uint8_t* data, uint32_t size)
{
    BattleGrid* grid = GetBattleGrid();
    if (grid == nullptr || data == nullptr || size < kGridDataSize) {
        return 0;
    }
    const uint8_t* regions = data + kGridRegionWordsSize;
    // A region row or column of 32 or more would index past the distance table.
    for (uint32_t i = 0; i < kGridCellRegionsSize; ++i) {
        if (regions[i] >= kRegionsAcross) {
            return 0;
        }
    }
    for (int i = 0; i < kRegionCount; ++i) {
        grid->regionWords[i] = uint16_t(data[2 * i] | data[2 * i + 1] << 8);
    }
    std::memcpy(grid->cellRegions, regions, kGridCellRegionsSize);
    const uint8_t* distances = regions + kGridCellRegionsSize;
    std::memcpy(grid->regionDistances, distances, kGridRegionDistancesSize);
    const uint8_t* zones = distances + kGridRegionDistancesSize;
    std::memcpy(grid->zones, zones, kGridZonesSize);
    const uint8_t* masks = zones + kGridZonesSize;
    for (int i = 0; i < kGridCellCount; ++i) {
        grid->gateStateMasks[i] = uint16_t(masks[2 * i] | masks[2 * i + 1] << 8);
    }
    return 1;
}

int LoadGridData(int mapIndex)
{
    const int id = GetMapResourceIds(mapIndex).gridData;
    if (id < 0) {
        LogLine("battle map: the map has no grid data\n");
        return 0;
    }
    return LoadLayer(id, "grid data", &ParseGridData);
}

int LoadDepthLayer(int mapIndex)
{
    const int id = GetMapResourceIds(mapIndex).depthLayer;
    return id >= 0 && LoadLayer(id, "depth layer", &ParseDepthLayer);
}

// First loads every level at zoom 0, then derives zoom 1 from it. For a city the scale depends on
// the view size at this moment, so the view must have its size before the call.
int LoadProjectionLevels(int mapIndex)
{
    const MapResourceIds ids = GetMapResourceIds(mapIndex);
    for (int level = 0; level < kProjectionLevels; ++level) {
        std::vector<uint8_t> bytes;
        if (ids.projection[level] < 0 || !ReadMapResource(ids.projection[level], bytes)) {
            return 0;
        }
        if (!ParseProjectionLevel(level, bytes.data(), uint32_t(bytes.size()))) {
            LogLine("battle map: bad projection level\n");
            return 0;
        }
    }
    const bool city = GetMapClass(mapIndex) == MapClass::City;
    const BattleMapView& view = GetBattleMapView();
    for (int level = 0; level < kProjectionLevels; ++level) {
        for (int i = 0; i < kCorners * kCorners; ++i) {
            const PicturePoint p = s_layers.projection[level][0][i];
            PicturePoint r{};
            if (!city) {
                // Both axes shrink by 0.625, so a stored x of 1600 becomes 1000.
                r = {int32_t(int64_t(p.x) * kFieldReducedWidth / kFieldPictureWidth),
                     int32_t(int64_t(p.y) * kFieldReducedHeight / kFieldPictureHeight)};
            } else if (view.viewWidth * 3 < view.viewHeight * 4) {
                r = {int32_t(int64_t(view.viewHeight) * p.x / 1440), int32_t(int64_t(view.viewHeight) * p.y / 1440)};
            } else {
                r = {int32_t(int64_t(view.viewWidth) * p.x / 1920), int32_t(int64_t(view.viewWidth) * p.y / 1920)};
            }
            s_layers.projection[level][1][i] = r;
        }
    }
    return 1;
}

// Returns 1 only when each requested step succeeded. The view's zoom, map index and owner are set
// before the layers load and stay set if a later step fails.
int LoadBattleMap(int zoomLevel, int mapIndex, CField* ownerView, int buildPictures, int streamMode)
{
    (void)streamMode;
    BattleMapView& view = GetBattleMapView();
    const MapClass mapClass = GetMapClass(mapIndex);
    if (mapClass == MapClass::None) {
        LogLine("battle map: no such map\n");
        return 0;
    }
    view.zoomLevel = zoomLevel == 1 ? 1 : 0;
    view.mapIndex = mapIndex;
    view.owner = ownerView;
    if (mapClass != MapClass::City) {
        // The battle map fills the display's client area; the view was made visible at start-up
        // only where the city screen reset it.
        int32_t width = 0;
        int32_t height = 0;
        // Without a face, or when the size query fails, the view keeps the size it had.
        if (IBattleFace* face = GetBattleFace(); face != nullptr && face->GetClientSize(&width, &height) != 0) {
            view.viewWidth = width;
            view.viewHeight = height;
        }
        view.visible = 1;
    }
    s_layers.mapIndex = -1;
    const MapResourceIds ids = GetMapResourceIds(mapIndex);
    if (!LoadProjectionLevels(mapIndex) || !LoadDepthLayer(mapIndex)) {
        return 0;
    }
    // City maps bring no screen lookup; the table PictureToWorld reads is left as it was.
    if (mapClass != MapClass::City && !LoadLayer(ids.screenToWorld, "screen-to-world lookup", &ParseScreenToWorld)) {
        return 0;
    }
    if (!LoadLayer(ids.terrain, "terrain layer", &ParseTerrainLayer)) {
        return 0;
    }
    // Marks the layers as complete before the pictures are tried, so GetLoadedMapIndex names this
    // map even if a picture then fails to load.
    s_layers.mapIndex = mapIndex;
    if (!buildPictures) {
        return 1;
    }
    if (mapClass != MapClass::City) {
        if (!LoadFieldPicture(mapIndex)) {
            return 0;
        }
        AttachMapPicture(view.zoomLevel);
    } else {
        if (!LoadCityPicture(mapIndex)) {
            return 0;
        }
        AttachCityTiles();
    }
    return 1;
}

void ResetMapLayers()
{
    std::memset(s_layers.projection, 0, sizeof(s_layers.projection));
    std::memset(s_layers.depth, 0, sizeof(s_layers.depth));
    std::memset(s_layers.heights, 0, sizeof(s_layers.heights));
    std::memset(s_layers.terrain, 0, sizeof(s_layers.terrain));
    std::memset(s_layers.lookup, 0, sizeof(s_layers.lookup));
    s_layers.mapIndex = -1;
}

int GetLoadedMapIndex()
{
    return s_layers.mapIndex;
}

// Changes only the index; the tables keep their contents.
void SetLoadedMapIndex(int mapIndex)
{
    s_layers.mapIndex = mapIndex;
}

// World coordinates run 0 to 12,800, that is 256 cells of 50. For (125, 60) the cell is (2, 1)
// with remainders 25 and 10. On the default diagonal q is corner (3, 1), u is (2, 1) with weight
// 25 and v is (3, 2) with weight 10, so the corners count 0.3, 0.5 and 0.2.
PicturePoint WorldToPicture(int level, int zoomLevel, int32_t worldX, int32_t worldY)
{
    const int l = level < 0 ? 0 : (level >= kProjectionLevels ? kProjectionLevels - 1 : level);
    const int z = zoomLevel == 1 ? 1 : 0;
    const int32_t x = worldX < 0 ? 0 : (worldX > 12'800 ? 12'800 : worldX);
    const int32_t y = worldY < 0 ? 0 : (worldY > 12'800 ? 12'800 : worldY);
    const Triangle t = ChooseTriangle(x / 50, y / 50, x % 50, y % 50, 50);
    const PicturePoint* table = s_layers.projection[l][z];
    // At the far edge the triangle names corner 257, which the cap folds back onto 256.
    auto at = [table](CellPoint c) { return table[CapCorner(c.x) * kCorners + CapCorner(c.y)]; };
    const PicturePoint q = at(t.q), u = at(t.u), v = at(t.v);
    return {Interpolate(q.x, u.x, v.x, t.wu, t.wv, 50), Interpolate(q.y, u.y, v.y, t.wu, t.wv, 50)};
}

PicturePoint WorldToPictureOut(int level, int zoomLevel, int32_t worldX, int32_t worldY)
{
    return WorldToPicture(level, zoomLevel, worldX, worldY);
}

// Scales the point to the full 3072 x 2688 picture and looks up its 8 x 8 pixel block, so points
// in one block share a world position. On a map 1920 pixels wide, x = 1000 scales to 1600 and
// falls in block 200.
BattlePoint PictureToWorld(PicturePoint point, int zoomLevel)
{
    // A size below 1 is raised to 1 to keep the divisions below defined.
    const int width = GetMapPixelWidth(zoomLevel) < 1 ? 1 : GetMapPixelWidth(zoomLevel);
    const int height = GetMapPixelHeight(zoomLevel) < 1 ? 1 : GetMapPixelHeight(zoomLevel);
    int bx = int(int64_t(point.x) * kFieldPictureWidth / width) / 8;
    int by = int(int64_t(point.y) * kFieldPictureHeight / height) / 8;
    // Points off the picture read its edge.
    bx = bx < 0 ? 0 : (bx >= kLookupBlocksAcross ? kLookupBlocksAcross - 1 : bx);
    by = by < 0 ? 0 : (by >= kLookupBlocksDown ? kLookupBlocksDown - 1 : by);
    const int16_t* entry = s_layers.lookup[bx * kLookupBlocksDown + by];
    return {entry[0], entry[1]};
}

// Uses the same triangle split as WorldToPicture, so depth and projected position bend along the
// same diagonal. Zoom and level do not affect the result.
int32_t DepthAtWorld(BattlePoint worldPoint, int zoomLevel, int level)
{
    (void)zoomLevel;
    (void)level;
    const int32_t x = worldPoint.x < 0 ? 0 : (worldPoint.x > 12'800 ? 12'800 : worldPoint.x);
    const int32_t y = worldPoint.y < 0 ? 0 : (worldPoint.y > 12'800 ? 12'800 : worldPoint.y);
    const Triangle t = ChooseTriangle(x / 50, y / 50, x % 50, y % 50, 50);
    return Interpolate(DepthCorner(t.q), DepthCorner(t.u), DepthCorner(t.v), t.wu, t.wv, 50);
}

// Same result as DepthAtWorld but for the finer position scale, 1024 steps to a world unit, so
// depth changes smoothly between whole units.
int32_t DepthAtPos(BattlePoint position)
{
    constexpr int32_t kMax = 12'800 * 1024;
    const int32_t x = position.x < 0 ? 0 : (position.x > kMax ? kMax : position.x);
    const int32_t y = position.y < 0 ? 0 : (position.y > kMax ? kMax : position.y);
    const Triangle t = ChooseTriangle(x / kPositionUnitsPerCell, y / kPositionUnitsPerCell, x % kPositionUnitsPerCell,
                                      y % kPositionUnitsPerCell, kPositionUnitsPerCell);
    return Interpolate(DepthCorner(t.q), DepthCorner(t.u), DepthCorner(t.v), t.wu, t.wv, kPositionUnitsPerCell);
}

PicturePoint GetProjectionPoint(int level, int zoomLevel, int worldCellX, int worldCellY)
{
    const int l = level < 0 ? 0 : (level >= kProjectionLevels ? kProjectionLevels - 1 : level);
    return s_layers.projection[l][zoomLevel == 1 ? 1 : 0][CapCorner(worldCellX) * kCorners + CapCorner(worldCellY)];
}

// Row is world y and column is world x, the reverse of the argument order in the terrain and
// projection accessors.
int32_t GetDepthCell(int row, int column)
{
    // Capped at 255: row 256 would read past the 256 x 256 layer.
    const int r = row < 0 ? 0 : (row > 255 ? 255 : row);
    const int c = column < 0 ? 0 : (column > 255 ? 255 : column);
    return s_layers.depth[r * kWorldCellCount + c];
}

int32_t GetTerrainHeight(int worldCellX, int worldCellY)
{
    return s_layers.heights[CapCorner(worldCellX) * kCorners + CapCorner(worldCellY)];
}

// Masking to five bits keeps the result within 0 to 31, the range GetTerrainClass covers.
// SetTerrainEntry stores the full byte, so a type of 33 reads back as 1.
int GetTerrainType(int worldCellX, int worldCellY)
{
    const int y = worldCellY < 0 ? 0 : (worldCellY > kTerrainEntriesPerX - 1 ? kTerrainEntriesPerX - 1 : worldCellY);
    return s_layers.terrain[CapTerrain(worldCellX) * kTerrainEntriesPerX + y][kTerrainTypeByte] & 31;
}

int GetTerrainFlags(int worldCellX, int worldCellY)
{
    const int y = worldCellY < 0 ? 0 : (worldCellY > kTerrainEntriesPerX - 1 ? kTerrainEntriesPerX - 1 : worldCellY);
    return s_layers.terrain[CapTerrain(worldCellX) * kTerrainEntriesPerX + y][kTerrainFlagsByte];
}

// Pitch is applied as a count of pixels, not bytes. The 0 returned off the surface looks the same
// as a pixel of value 0.
uint32_t GetSurfacePixel(const CQorvuSurface* surface, int x, int y)
{
    if (surface == nullptr || surface->Pixels() == nullptr || x < 0 || y < 0 || x >= surface->Width() ||
        y >= surface->Height()) {
        return 0;
    }
    return surface->Pixels()[y * surface->Pitch() + x];
}

// Writes one zoom level; the other is not recomputed. A corner outside the map is capped, so the
// write lands on the edge entry.
void SetProjectionPoint(int level, int zoomLevel, int worldCellX, int worldCellY, PicturePoint point)
{
    const int l = level < 0 ? 0 : (level >= kProjectionLevels ? kProjectionLevels - 1 : level);
    s_layers.projection[l][zoomLevel == 1 ? 1 : 0][CapCorner(worldCellX) * kCorners + CapCorner(worldCellY)] = point;
}

void SetTerrainEntry(int worldCellX, int worldCellY, int type, int flags)
{
    const int y = worldCellY < 0 ? 0 : (worldCellY > kTerrainEntriesPerX - 1 ? kTerrainEntriesPerX - 1 : worldCellY);
    uint8_t* entry = s_layers.terrain[CapTerrain(worldCellX) * kTerrainEntriesPerX + y];
    entry[kTerrainTypeByte] = uint8_t(type);
    entry[kTerrainFlagsByte] = uint8_t(flags);
}

void SetTerrainHeight(int worldCellX, int worldCellY, int32_t height)
{
    s_layers.heights[CapCorner(worldCellX) * kCorners + CapCorner(worldCellY)] = height;
}

// Takes row (y) before column (x), like GetDepthCell, and an index out of range overwrites the
// nearest edge cell.
void SetDepthCell(int row, int column, int32_t value)
{
    const int r = row < 0 ? 0 : (row > 255 ? 255 : row);
    const int c = column < 0 ? 0 : (column > 255 ? 255 : column);
    s_layers.depth[r * kWorldCellCount + c] = value;
}

// Unlike the other setters, this one drops a block outside the table instead of moving it to the
// edge.
void SetScreenToWorldEntry(int blockX, int blockY, int16_t worldX, int16_t worldY)
{
    if (blockX < 0 || blockY < 0 || blockX >= kLookupBlocksAcross || blockY >= kLookupBlocksDown) {
        return;
    }
    s_layers.lookup[blockX * kLookupBlocksDown + blockY][0] = worldX;
    s_layers.lookup[blockX * kLookupBlocksDown + blockY][1] = worldY;
}

void ClearBlitDesc(BlitDesc& desc)
{
    desc = BlitDesc();
}
