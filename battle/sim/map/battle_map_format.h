#pragma once

#include <cstdint>

// The stored layouts of the battle map resources, shared by the readers and the map builder.

constexpr uint8_t kBattleDataMagic[4] = {'Q', 'V', 'U', 'T'};
constexpr uint8_t kBattleDataTag1002[4] = {'1', '0', '0', '2'};
constexpr uint8_t kBattleDataTag2002[4] = {'2', '0', '0', '2'};

constexpr int kLayerCorners = 257; // 256 world cells, 257 corners a side

// Terrain layer: magic, tag, a, b, 257 x 257 heights [x][y], rows, columns, rows x columns entries.
constexpr uint32_t kTerrainHeightsOffset = 16;
constexpr uint32_t kTerrainRowsOffset = 16 + 4 * kLayerCorners * kLayerCorners; // 264,212
constexpr uint32_t kTerrainEntriesOffset = kTerrainRowsOffset + 8;              // 264,220
constexpr int kTerrainEntriesPerX = 256;
constexpr int kTerrainRowsMax = 258; // x up to 257
constexpr int kTerrainTypeByte = 2;
constexpr int kTerrainFlagsByte = 3;
constexpr uint8_t kTerrainFlagOtherDiagonal = 0x10;

// Projection level: n, k, then n x k points of two signed 32-bit values.
// Depth layer: two ignored words, then 256 x 256 signed 32-bit values [y][x].
constexpr uint32_t kDepthLayerSize = 8 + 4 * 256 * 256;

// Screen-to-world lookup: magic, three ignored words, 384 x 336 pairs of signed 16-bit values.
constexpr int kLookupBlocksAcross = 384;
constexpr int kLookupBlocksDown = 336;
constexpr uint32_t kLookupHeaderSize = 16;
constexpr uint32_t kLookupSize = kLookupHeaderSize + 4u * kLookupBlocksAcross * kLookupBlocksDown;

// Grid data: region words, cell regions, region distances, zones, gate-state masks.
constexpr uint32_t kGridRegionWordsSize = 2 * 1024;
constexpr uint32_t kGridCellRegionsSize = 2 * 16'384;
constexpr uint32_t kGridRegionDistancesSize = 1024 * 1024;
constexpr uint32_t kGridZonesSize = 16'384;
constexpr uint32_t kGridGateMasksSize = 2 * 16'384;
constexpr uint32_t kGridDataSize =
    kGridRegionWordsSize + kGridCellRegionsSize + kGridRegionDistancesSize + kGridZonesSize + kGridGateMasksSize;

// Pictures: 16-bit 5-6-5 rows; depth and overlay images 32-bit.
constexpr int kFieldPictureWidth = 3072;
constexpr int kFieldPictureHeight = 2688;
constexpr int kFieldReducedWidth = 1920;
constexpr int kFieldReducedHeight = 1680;
constexpr int kFieldDepthImageWidth = 1536;
constexpr int kFieldDepthImageHeight = 1344;
constexpr int kCityPictureWidth = 1920;
constexpr int kCityPictureHeight = 1440;
constexpr int kCityDepthImageWidth = 960;
constexpr int kCityDepthImageHeight = 720;

// Object records: magic, tag, count, count x 64-byte records.
constexpr uint32_t kObjectRecordHeaderSize = 12;
constexpr uint32_t kObjectRecordSize = 64;
constexpr int kObjectRecordCapacity = 480;

// Headquarters facings: 30 entries of two signed 32-bit direction numbers.
constexpr uint32_t kFacingEntrySize = 8;
