#pragma once

#include "blit/rect.h"
#include "ui/view/field.h"
#include "world/table_counts.h"

// The region map's geometry in map-picture pixels, by city id. The data builder draws the map
// picture and the area pictures from the same table, so each area picture lies on its land.
constexpr int kRegionMapPictureWidth = 660;
constexpr int kRegionMapPictureHeight = 412;

// Global image indices of image set 85 the region map shows.
constexpr int kRegionMapImageSet = 85;
constexpr int kRegionMapRingFirst = 1059; // six frames
constexpr int kRegionMapRingFrames = 6;
constexpr int kRegionMapCoalitionTarget = 1084;
constexpr int kRegionMapCoalitionMember = 1085;
constexpr int kRegionMapCityMark = 1093;
constexpr int kRegionMapCityMarkHover = 1094;
constexpr int kRegionMapPicture = 1100;
constexpr int kRegionMapAreaFirst = 1102;    // + city id
constexpr int kRegionMapSubjectFirst = 1153; // eight frames
constexpr int kRegionMapSubjectFrames = 8;

struct RegionMapCityLayout {
    Rect area;
    FieldPoint mark;
};

// clang-format off
inline constexpr RegionMapCityLayout kRegionMapCityLayout[kCityCount] = {
    {{547, 0, 112, 92}, {599, 24}},    {{426, 9, 128, 88}, {451, 72}},    {{336, 46, 104, 64}, {404, 74}},
    {{366, 95, 96, 56}, {424, 116}},   {{337, 100, 72, 84}, {368, 159}},  {{265, 82, 92, 112}, {315, 134}},
    {{387, 127, 56, 36}, {417, 142}},  {{436, 113, 144, 72}, {464, 140}}, {{456, 152, 120, 100}, {501, 212}},
    {{440, 174, 56, 76}, {463, 207}},  {{382, 150, 88, 48}, {420, 172}},  {{358, 176, 96, 44}, {376, 196}},
    {{328, 211, 84, 36}, {354, 225}},  {{358, 185, 116, 96}, {408, 247}}, {{253, 154, 120, 76}, {302, 210}},
    {{150, 176, 124, 56}, {211, 213}}, {{14, 167, 204, 56}, {128, 206}},  {{7, 100, 124, 84}, {94, 160}},
    {{424, 232, 76, 52}, {457, 253}},  {{380, 265, 112, 48}, {442, 289}}, {{457, 244, 84, 80}, {503, 271}},
    {{516, 244, 72, 76}, {557, 262}},  {{447, 270, 176, 140}, {570, 294}},{{368, 295, 144, 116}, {416, 325}},
    {{255, 221, 100, 28}, {313, 233}}, {{304, 246, 68, 36}, {335, 260}},  {{250, 246, 88, 48}, {296, 266}},
    {{324, 253, 64, 56}, {370, 289}},  {{202, 227, 84, 52}, {249, 255}},  {{246, 278, 132, 52}, {309, 297}},
    {{283, 311, 112, 72}, {346, 348}}, {{191, 309, 128, 104}, {281, 330}},{{320, 367, 68, 44}, {359, 387}},
    {{265, 356, 68, 56}, {291, 381}},  {{178, 273, 76, 76}, {231, 287}},  {{61, 208, 152, 60}, {160, 236}},
    {{48, 242, 116, 52}, {106, 272}},  {{102, 253, 132, 108}, {152, 320}},{{0, 277, 140, 76}, {89, 306}},
    {{0, 328, 208, 84}, {101, 374}},
};
// clang-format on
