#pragma once

#include <cstdint>
#include <map>
#include <vector>

namespace qvtool {

// The battle's soldier sheets (unit effects of group 0): for each of the six soldier types a raw
// picture (9-14, compressed) of 8 motion rows x 12 facings, four frames a cell, drawn with the
// clothing in the key colour the game paints per camp; and the "AIMG" frame table every sheet shares
// (22-27, stored).
void MakeSoldierSheetResources(std::map<int, std::vector<uint8_t>>& stored,
                               std::map<int, std::vector<uint8_t>>& compressed);

constexpr int kSoldierSheetTypes = 6;
constexpr int kSoldierSheetRows = 8;
constexpr int kSoldierSheetColumns = 12;
constexpr int kSoldierSheetFrames = 4;
constexpr int kSoldierFrameWidth = 20;
constexpr int kSoldierFrameHeight = 26;
constexpr int kSoldierAnchorX = 10; // the feet
constexpr int kSoldierAnchorY = 24;

// The sheet of type t as drawn: 0xAARRGGBB pixels, rows top-down.
std::vector<uint32_t> DrawSoldierSheet(int type, int& width, int& height);
// The "AIMG" table of a sheet: cell (row, column) is frames 4 column .. 4 column + 3 of the row.
std::vector<uint8_t> MakeSoldierAimg();

// The banner template (218, a container of eight pictures: each design's flag sheet and its
// texture-coordinate map, the cloth mask and the highlight mask) and the three designs' waving
// tables (215-217, row 0, 12 columns of four frames).
void MakeBannerResources(std::map<int, std::vector<uint8_t>>& stored);
constexpr int kBannerFrameWidth = 32;
constexpr int kBannerFrameHeight = 48;
constexpr int kBannerSheetWidth = 512; // 16 frames across, 5 rows of them
constexpr int kBannerSheetHeight = 256;
constexpr int kBannerAnchorX = 16; // the foot of the pole, in the middle of the frame
constexpr int kBannerAnchorY = 46;

} // namespace qvtool
