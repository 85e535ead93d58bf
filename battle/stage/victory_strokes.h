#pragma once

#include <cstdint>

// The victory title's strokes: when each is written (ms after 2100) and where it goes, the title
// canvas standing at (229, 140). Shared with the data tool, which cuts the stroke pictures.
struct VictoryStroke {
    int32_t time, x, y, w, h;
};

constexpr int kVictoryStrokeCount = 24;
constexpr int32_t kVictoryStrokeOriginX = 229;
constexpr int32_t kVictoryStrokeOriginY = 140;

// clang-format off
constexpr VictoryStroke kVictoryStrokes[kVictoryStrokeCount] = {
    {0, 241, 232, 48, 144},     {82, 268, 166, 72, 248},    {164, 277, 236, 32, 40},    {205, 275, 244, 76, 84},
    {246, 363, 176, 40, 32},    {287, 369, 153, 116, 72},   {328, 358, 193, 92, 76},    {410, 343, 213, 156, 72},
    {492, 323, 149, 108, 192},  {574, 414, 187, 108, 152},  {656, 357, 288, 108, 124},  {738, 342, 275, 92, 124},
    {820, 553, 151, 124, 140},  {902, 553, 215, 116, 96},   {984, 612, 194, 40, 216},   {1066, 566, 250, 84, 104},
    {1189, 566, 259, 112, 112}, {1312, 681, 202, 36, 104},  {1394, 697, 154, 92, 252},  {1476, 255, 232, 32, 36},
    {1517, 294, 166, 46, 30},   {1599, 298, 166, 42, 246},  {1681, 697, 154, 88, 143},  {1763, 740, 154, 46, 252},
};
// clang-format on
