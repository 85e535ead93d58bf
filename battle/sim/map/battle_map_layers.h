#pragma once

#include <cstdint>
#include <vector>

#include "battle/sim/map/battle_coords.h"

class CField;
class CQorvuSurface;
struct BlitDesc;
struct Rect;

// The per-map layers that tie the world square to the map picture. One set for the run, filled by
// LoadBattleMap (or LoadDepthLayer for the city screen).

struct PicturePoint {
    int32_t x = 0;
    int32_t y = 0;
    friend bool operator==(const PicturePoint&, const PicturePoint&) = default;
};

constexpr int kProjectionLevels = 3;
constexpr int kZoomLevels = 2;

[[nodiscard]] int LoadBattleMap(int zoomLevel, int mapIndex, CField* ownerView, int buildPictures, int streamMode);
[[nodiscard]] int LoadDepthLayer(int mapIndex);
[[nodiscard]] int LoadProjectionLevels(int mapIndex);
void FreeMapLayers();
// Tests: every layer zeroed, no map.
void ResetMapLayers();
int GetLoadedMapIndex();
// Tests and tools that fill the layers in memory.
void SetLoadedMapIndex(int mapIndex);

PicturePoint WorldToPicture(int level, int zoomLevel, int32_t worldX, int32_t worldY);
PicturePoint WorldToPictureOut(int level, int zoomLevel, int32_t worldX, int32_t worldY);
// World point in battle units.
BattlePoint PictureToWorld(PicturePoint point, int zoomLevel);
int32_t DepthAtWorld(BattlePoint worldPoint, int zoomLevel, int level);
int32_t DepthAtPos(BattlePoint position);

PicturePoint GetProjectionPoint(int level, int zoomLevel, int worldCellX, int worldCellY);
int32_t GetDepthCell(int row, int column);
int32_t GetTerrainHeight(int worldCellX, int worldCellY);
// Terrain type byte and flag byte of the entry [x][y]; x, y capped at 257.
int GetTerrainType(int worldCellX, int worldCellY);
int GetTerrainFlags(int worldCellX, int worldCellY);
uint32_t GetSurfacePixel(const CQorvuSurface* surface, int x, int y);

// Layer writes for tests and tools that build a map in memory.
void SetProjectionPoint(int level, int zoomLevel, int worldCellX, int worldCellY, PicturePoint point);
void SetTerrainEntry(int worldCellX, int worldCellY, int type, int flags);
void SetTerrainHeight(int worldCellX, int worldCellY, int32_t height);
void SetDepthCell(int row, int column, int32_t value);
void SetScreenToWorldEntry(int blockX, int blockY, int16_t worldX, int16_t worldY);

// Parsers of the stored layer formats (the loaders read the resource and hand its bytes here).
[[nodiscard]] int ParseTerrainLayer(const uint8_t* data, uint32_t size);
[[nodiscard]] int ParseProjectionLevel(int level, const uint8_t* data, uint32_t size);
[[nodiscard]] int ParseDepthLayer(const uint8_t* data, uint32_t size);
[[nodiscard]] int ParseScreenToWorld(const uint8_t* data, uint32_t size);
// Into the battle grid's region, zone and gate tables.
[[nodiscard]] int LoadGridData(int mapIndex);
[[nodiscard]] int ParseGridData(const uint8_t* data, uint32_t size);

// The stored bytes of a map resource, read whole; 0 (one log line) when it has none.
[[nodiscard]] int ReadMapResource(int id, std::vector<uint8_t>& out);
// The same for a compressed resource (pictures, image banks), decompressed.
[[nodiscard]] int ReadUnpackedMapResource(int id, std::vector<uint8_t>& out);

void ClearBlitDesc(BlitDesc& desc);
