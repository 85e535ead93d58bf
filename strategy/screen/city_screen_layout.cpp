/*
 * Works out what the city screen shows and where: the layout of a city, the map object for each
 * building lot, the view and picture sizes for a display, and the detail panels' rectangles. These
 * are plain calculations from their arguments, the display size or the house's state. The one
 * piece of shared state is s_workFlags, a 0 or 1 per building slot, which RecordFacilityWorkFlags
 * takes as a snapshot through IsSlotUnderWork.
 */
#include "strategy/screen/city_screen_layout.h"

#include <algorithm>

#include "ui/view/view_objects.h"
#include "world/city.h"
#include "world/house.h"

namespace {

constexpr int kTopLevel = 5;

// clang-format off
constexpr int kCityLayouts[kCityCount] = {
    2, 1, 2, 1, 0, 2, 1, 6, 5, 6,
    5, 5, 4, 5, 3, 7, 8, 8, 11, 11,
    9, 10, 10, 11, 14, 15, 12, 13, 15, 14,
    13, 13, 15, 15, 18, 18, 17, 17, 16, 19,
};
// Indexed by layout number, not by city; cities with the same layout share an anchor.
constexpr CityCell kLayoutAnchors[kCityLayoutCount] = {
    {178, 114}, {121, 95}, {137, 90}, {135, 88}, {153, 118}, {135, 154}, {120, 97}, {167, 98}, {123, 134}, {143, 87},
    {116, 109}, {145, 93}, {123, 111}, {103, 154}, {131, 123}, {145, 132}, {168, 92}, {147, 128}, {144, 98}, {134, 110},
};
// clang-format on

// Kinds 0-7 to their building variant; 5 is left out of the picture strips.
constexpr int kKindVariants[8] = {0, 1, 2, 3, 4, 6, 7, 8};

int s_workFlags[kFacilityWorkFlagCount] = {};

} // namespace

int GetCityLayout(int city)
{
    return city >= 0 && city < kCityCount ? kCityLayouts[city] : -1;
}

CityCell GetCityLayoutAnchor(int city)
{
    const int layout = GetCityLayout(city);
    return layout >= 0 ? kLayoutAnchors[layout] : CityCell{};
}

// The order of the tests decides the look: work in progress wins over the top level. With v from 0
// to 8 the looks fall in 2-10, 12-20 and 22-30, all below 40, so an object number stays within its
// slot's block. An idle kind 5 at level 5 gives 12 + 6 = 18; an unknown kind looks like kind 0.
int GetFacilityObjectVariant(const CHouse* house)
{
    if (house == nullptr || house->IsEmpty()) {
        return 0;
    }
    if (house->GetState() == 0) {
        return 1;
    }
    const int kind = house->GetKind();
    const int v = kind >= 0 && kind < 8 ? kKindVariants[kind] : 0;
    if (house->GetMonthsRemaining() > 0) {
        return 22 + v;
    }
    return house->GetLevel() == kTopLevel ? 12 + v : 2 + v;
}

int GetFacilityObjectId(int position, const CHouse* house, int slotCount)
{
    const int base = position * kObjectsPerFacility;
    // A position the city does not have gets the bare look, whatever house is passed.
    return position >= slotCount ? base : base + GetFacilityObjectVariant(house);
}

Size CalcCityViewSize(int32_t w, int32_t h)
{
    // The view covers the whole display and may overhang it: 1280 x 1024 gives 1365 x 1024, and
    // 1920 x 1080 gives 1920 x 1440.
    if (3 * w < 4 * h) {
        return {h * 1920 / 1440, h};
    }
    return {w, w * 1440 / 1920};
}

Size CalcCityPictureSize(int terrain, int32_t w, int32_t h)
{
    if (terrain < kFirstCityTerrain) {
        return {1920, 1680};
    }
    const Size view = CalcCityViewSize(w, h);
    // Scales from the view side that equals the display's, so the result is rounded just once.
    // 1920 x 1080 gives 3600 x 3152.
    if (4 * h > 3 * w) {
        return {view.h * 3600 / 1440, view.h * 3152 / 1440};
    }
    return {view.w * 3600 / 1920, view.w * 3152 / 1920};
}

namespace {

Rect PanelRectFor(int32_t w, int32_t h, int32_t height)
{
    // Two straight lines that meet at 1280 and at 720, so the panel does not jump there: x is 0 at
    // width 1024, 24 at 1280 and 112 at 1920; y is 30 at height 720 and 84 at 1080.
    const int32_t x = w <= 1280 ? (24 * w - 24576) / 256 : (88 * w - 97280) / 640;
    const int32_t y = h <= 720 ? (2 * h + 2880) / 144 : (72 * h - 37440) / 480;
    return {x, y, 188, height};
}

} // namespace

Rect GetOfficerPanelRectFor(int32_t w, int32_t h)
{
    return PanelRectFor(w, h, 422);
}

Rect GetConstructionPanelRectFor(int32_t w, int32_t h)
{
    return PanelRectFor(w, h, 400);
}

void GetOfficerPanelRect(Rect* out)
{
    *out = GetOfficerPanelRectFor(ScreenWidth(), ScreenHeight());
}

void GetConstructionPanelRect(Rect* out)
{
    *out = GetConstructionPanelRectFor(ScreenWidth(), ScreenHeight());
}

bool IsSlotUnderWork(const CHouse* house)
{
    if (house == nullptr || house->IsEmpty()) {
        return false;
    }
    return house->GetState() == 0 || house->GetMonthsRemaining() > 0;
}

void RecordFacilityWorkFlags()
{
    for (int c = 0; c < kCityCount; ++c) {
        const CCity* city = GetCity(c);
        // The cap keeps a city from writing into the next city's flags. Slots beyond the count
        // keep their earlier value.
        const int slots = city != nullptr ? std::min(city->GetHouseSlotCount(), kHouseSlotsPerCity) : 0;
        for (int j = 0; j < slots; ++j) {
            const int index = c * kHouseSlotsPerCity + j;
            s_workFlags[index] = IsSlotUnderWork(GetHouse(index)) ? 1 : 0;
        }
    }
}

int GetFacilityWorkFlag(int index)
{
    // An index out of range reads as 0, and writing to one does nothing.
    return index >= 0 && index < kFacilityWorkFlagCount ? s_workFlags[index] : 0;
}

void SetFacilityWorkFlag(int index, int value)
{
    if (index >= 0 && index < kFacilityWorkFlagCount) {
        s_workFlags[index] = value != 0 ? 1 : 0;
    }
}

void ClearFacilityWorkFlags()
{
    std::fill(std::begin(s_workFlags), std::end(s_workFlags), 0);
}
