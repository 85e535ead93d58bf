/*
 * Paints the four panels around a strategy screen from the world data: a draw function lays a
 * background picture on its panel's surface, then text and smaller pictures over it, so the order
 * of the calls is the stacking order. Positions come from the rectangle tables at the top and
 * count from the corner of the panel's own surface. The panels do not follow the world by
 * themselves; a change shows once the matching function runs again. RefreshMainPanels runs all
 * four for the screen's own city, while the top bar and the city panel can also be asked for
 * another force or city.
 */
#include "strategy/screen/main_panels.h"

#include <typeinfo>

#include "blit/surface.h"
#include "strategy/screen/force_map.h"
#include "strategy/screen/tac_main_base.h"
#include "ui/draw/button_images.h"
#include "ui/image/image_set_cache.h"
#include "ui/text/text_area.h"
#include "ui/widget/image_button.h"
#include "world/city.h"
#include "world/district.h"
#include "world/force.h"
#include "world/force_colors.h"
#include "world/game_data.h"
#include "world/house.h"
#include "world/person.h"
#include "world/reference_tables.h"

namespace {

constexpr int kStyleLabel = 20;
constexpr int kStyleValue = 21;
// For values that need attention: a negative gold balance or food income, and a defence rate from
// 0 to 99.
constexpr int kStyleWorse = 22;

// Picture numbers for FindImageRect, which gives the sheet and the part of it to draw. When it
// finds no sheet, the helpers below draw nothing.
constexpr int kImageBottomPanel = 88;
constexpr int kImageSidePanel = 119;
constexpr int kImageCityPanel = 120;
constexpr int kImageNamePlate = 121;
constexpr int kImageFaceFrame = 122;
constexpr int kImageForceBar = 123;
constexpr int kImageCutOff = 170;
// The swatch is two pictures on one spot: 287 goes down first with the neutral tint, then 286 over
// it in the force's colour.
constexpr int kImageSwatchColour = 286;
constexpr int kImageSwatchBack = 287;
constexpr int kFaceSizeKindPanel = 1;

// City type 0..4 to its picture.
constexpr int kCityTypeImages[5] = {166, 168, 169, 167, 165};

// clang-format off
// The top bar: frame, year, month, season, swatch (twice), commander, fame label and value, gold
// label and value, food label and value.
constexpr Rect kBarRects[13] = {
    {-4, 0, 795, 41}, {34, 8, 36, 24}, {106, 8, 48, 24}, {166, 8, 24, 24}, {202, 8, 24, 24},
    {202, 8, 24, 24}, {224, 8, 96, 24}, {332, 8, 48, 24}, {380, 8, 48, 24}, {440, 8, 24, 24},
    {464, 8, 96, 24}, {572, 8, 48, 24}, {620, 8, 96, 24},
};
// clang-format on

namespace CityRect {
// Fields are x, y, width and height. The text helpers use no height, so for text the y alone sets
// the line.
constexpr Rect kFrame{0, 0, 186, 440};
constexpr Rect kName{22, 32, 40, 20};
constexpr Rect kCutOff{122, 32, 44, 20};
constexpr Rect kFace{20, 61, 90, 128};
constexpr Rect kFaceFrame{20, 61, 92, 128};
// Reaches from y 161 to 193 and so covers the bottom of the face, which ends at 189; it has to be
// drawn after the face and its frame.
constexpr Rect kNamePlate{17, 161, 96, 32};
constexpr Rect kGovernor{26, 167, 80, 20};
constexpr Rect kOfficers{134, 81, 30, 20};
constexpr Rect kFree{134, 125, 30, 20};
constexpr Rect kCaptives{134, 168, 30, 20};
constexpr Rect kAtWork{24, 214, 20, 20};
constexpr Rect kInUse{82, 214, 20, 20};
constexpr Rect kSlots{140, 214, 20, 20};
} // namespace CityRect

// One row of the city panel. The label starts at the left edge of labelRect and the value ends at
// the right edge of valueRect, so longer numbers grow towards the label.
struct LabelledValue {
    const char* label;
    Rect labelRect;
    Rect valueRect;
};

// The values in the right column share one right edge, x 173: 103 + 70, 143 + 30, 123 + 50 and 93
// + 80. The rams end at 92 instead, because they share the row at y 315 with the catapults.
constexpr LabelledValue kTroops{"兵力", {12, 240, 40, 20}, {103, 240, 70, 20}};
constexpr LabelledValue kRecruits{"募兵量", {12, 265, 60, 20}, {103, 265, 70, 20}};
constexpr LabelledValue kWounded{"傷兵", {12, 290, 40, 20}, {103, 290, 70, 20}};
constexpr LabelledValue kRams{"衝車", {12, 315, 40, 20}, {62, 315, 30, 20}};
constexpr LabelledValue kCatapults{"投石", {96, 315, 40, 20}, {143, 315, 30, 20}};
constexpr LabelledValue kDefence{"防御", {12, 340, 40, 20}, {123, 340, 50, 20}};
constexpr LabelledValue kGoldBalance{"金収支", {12, 376, 60, 20}, {93, 376, 80, 20}};
constexpr LabelledValue kFoodIncome{"兵糧収入", {12, 401, 80, 20}, {93, 401, 80, 20}};

// Anchor 0 takes x as the left edge, 1 as the right edge and 2 as the centre. The text goes
// through "%s", so a percent sign in it is not read as a format.
void DrawLabel(CTextArea& area, const Rect& r, const char* text)
{
    ApplyTextStyle(kStyleLabel, &area);
    area.DrawFormatAnchored(r.x, 0, r.y, "%s", text);
}

// The format must use up exactly one int. With "%u" a negative value would print as a huge number,
// which is why the balances that can fall below zero use "%d".
void DrawRight(CTextArea& area, const Rect& r, int style, const char* format, int value)
{
    ApplyTextStyle(style, &area);
    area.DrawFormatAnchored(r.x + r.w, 1, r.y, format, value);
}

void DrawCentred(CTextArea& area, const Rect& r, int style, const char* text)
{
    ApplyTextStyle(style, &area);
    area.DrawFormatAnchored(r.x + r.w / 2, 2, r.y, "%s", text);
}

void CopyImageScaled(int image, CQorvuSurface* surface, const Rect& to)
{
    Rect src;
    if (CQorvuSurface* sheet = FindImageRect(image, &src)) {
        BlitCopyScaled(to, src, surface, sheet);
    }
}

// Filters only when the picture has to be stretched; at equal size the pixels map one to one and
// need no interpolation.
void BlendImage(int image, CQorvuSurface* surface, const Rect& to, uint32_t tint, BlitOp op)
{
    Rect src;
    if (CQorvuSurface* sheet = FindImageRect(image, &src)) {
        BlitSurface(to, src, surface, sheet, kNoGlobalAlpha, tint,
                    to.w == src.w && to.h == src.h ? BlitFilter::None : BlitFilter::Bilinear, op);
    }
}

// The panel number is used as an index without a check, so pass one of the kPanel constants.
CQorvuSurface* PanelSurface(CTacMainBase* screen, int panel)
{
    return screen != nullptr ? screen->m_panelSurfaces[panel] : nullptr;
}

} // namespace

// With a force given, the corps is the one its ruler belongs to; with -1 it is the one that holds
// the screen's city. The same force can therefore show different gold and food, depending on how
// the bar was asked for.
void DrawForceBar(CTacMainBase* screen, int forceIndex)
{
    if (screen == nullptr) {
        return;
    }
    CForce* force = nullptr;
    CDistrict* district = nullptr;
    if (forceIndex != -1) {
        force = GetForce(forceIndex);
        const CPerson* ruler = force != nullptr ? GetPerson(force->GetRulerId()) : nullptr;
        district = ruler != nullptr ? GetDistrict(ruler->GetDistrictIndex()) : nullptr;
    } else if (CCity* city = GetCity(screen->m_cityIndex)) {
        district = city->GetDistrict();
        force = city->GetForce();
    }
    CQorvuSurface* surface = PanelSurface(screen, kPanelTopBar);
    if (surface == nullptr) {
        return;
    }
    CTextArea area(surface);
    area.SetFontSize(1); // 12 x 24
    // The fields below are skipped when their force or corps is missing, so without this their old
    // text would stay.
    surface->Clear();
    CopyImageScaled(kImageForceBar, surface, kBarRects[0]);
    CGameData* data = GetGameData();
    DrawRight(area, kBarRects[1], kStyleValue, "%d", data->GetYear());
    // The month index counts from 0: index 0 shows as 1月, index 11 as 12月.
    DrawRight(area, kBarRects[2], kStyleValue, "%d月", data->GetMonthIndex() + 1);
    DrawCentred(area, kBarRects[3], kStyleValue, data->GetSeasonName());
    if (force != nullptr) {
        BlendImage(kImageSwatchBack, surface, kBarRects[5], kNeutralTint, BlitOp::Blend);
        BlendImage(kImageSwatchColour, surface, kBarRects[4], GetForceColorTint(force->GetColorIndex(), 0),
                   BlitOp::Blend);
    }
    if (district != nullptr) {
        DrawCentred(area, kBarRects[6], kStyleValue, district->GetCommanderFullName());
    }
    // Fame hangs on the force, gold and food on the corps. A force whose ruler is not found has no
    // corps here and shows its fame with the other fields blank.
    if (force != nullptr) {
        DrawLabel(area, kBarRects[7], "名声");
        DrawRight(area, kBarRects[8], kStyleValue, "%u", force->GetFame());
    }
    if (district != nullptr) {
        DrawLabel(area, kBarRects[9], "金");
        DrawRight(area, kBarRects[10], kStyleValue, "%u", district->GetGold());
        DrawLabel(area, kBarRects[11], "兵糧");
        DrawRight(area, kBarRects[12], kStyleValue, "%u", district->GetFood());
    }
}

void DrawCityPanel(CTacMainBase* screen, int cityIndex)
{
    if (screen == nullptr) {
        return;
    }
    // The screen's own index can be -1 as well, hence the second test on the next line.
    const int index = cityIndex == -1 ? screen->m_cityIndex : cityIndex;
    CCity* city = index != -1 ? GetCity(index) : nullptr;
    CQorvuSurface* surface = PanelSurface(screen, kPanelLeft);
    // Returns before the clear, so a missing city leaves the panel as it was last drawn.
    if (city == nullptr || surface == nullptr) {
        return;
    }
    CTextArea area(surface);
    surface->Clear();
    CopyImageScaled(kImageCityPanel, surface, CityRect::kFrame);
    DrawCentred(area, CityRect::kName, kStyleValue, city->GetName());

    const int type = city->GetCityType();
    // The city type is a button of the screen, not part of the surface. It gets the same picture
    // for all six states; a type outside 0..4 gives -1.
    if (CQorvuNarButton* typeButton = screen->m_buttons[8]) {
        const int image = type >= 0 && type < 5 ? kCityTypeImages[type] : -1;
        SetButtonStateImages(typeButton, image, image, image, image, image, image);
        const CCityType* cityType = type >= 0 ? GetGameData()->GetCityType(type) : nullptr;
        typeButton->SetNarrations(cityType != nullptr ? cityType->GetName() : "", "");
        if (typeButton->IsVisible()) {
            typeButton->Refresh();
        }
    }
    if (city->IsIsolated()) {
        BlendImage(kImageCutOff, surface, CityRect::kCutOff, kNeutralTint, BlitOp::Blend);
    }

    const CPerson* governor = GetPerson(city->GetGovernorId());
    if (governor != nullptr) {
        CopyFaceIntoRect(governor->GetFaceId(), screen->m_parentAllocator, surface, kFaceSizeKindPanel,
                         CityRect::kFace);
    }
    // Drawn with or without a governor, so an empty seat shows as an empty frame. The plate and
    // the name follow because they lie on top of it.
    BlendImage(kImageFaceFrame, surface, CityRect::kFaceFrame, kNeutralTint, BlitOp::Blend);
    if (governor != nullptr) {
        BlendImage(kImageNamePlate, surface, CityRect::kNamePlate, kNeutralTint, BlitOp::BlendMaxAlpha);
        DrawCentred(area, CityRect::kGovernor, kStyleValue, governor->GetFullName());
    }

    // DrawFormatAt takes no style, so this one call serves the three counts below.
    ApplyTextStyle(kStyleValue, &area);
    area.DrawFormatAt(CityRect::kOfficers.x, CityRect::kOfficers.y, "%3u", city->GetPersonCount(kCityListServing));
    area.DrawFormatAt(CityRect::kFree.x, CityRect::kFree.y, "%3u", city->GetPersonCount(kCityListFree));
    area.DrawFormatAt(CityRect::kCaptives.x, CityRect::kCaptives.y, "%3u", city->GetPersonCount(kCityListCaptive));
    int atWork = 0;
    int inUse = 0;
    const int slots = city->GetHouseSlotCount();
    for (int s = 0; s < slots; ++s) {
        // Houses of all cities share one numbering with a fixed stride per city: slot 3 of city 2
        // is 2 * kHouseSlotsPerCity + 3, even if the city has fewer slots open.
        const CHouse* house = GetHouse(index * kHouseSlotsPerCity + s);
        if (house == nullptr) {
            continue;
        }
        atWork += house->HasRunningAction() ? 1 : 0;
        // The conditional covers the whole && expression. A house that is not empty and has a
        // running action counts in both totals; one in state 1 without an action counts only here.
        inUse += !house->IsEmpty() && (house->HasRunningAction() || house->GetState() == 1) ? 1 : 0;
    }
    DrawRight(area, CityRect::kAtWork, kStyleValue, "%2u", atWork);
    DrawRight(area, CityRect::kInUse, kStyleValue, "%2u", inUse);
    DrawRight(area, CityRect::kSlots, kStyleValue, "%2u", slots);

    // Rows and values are paired by position, so a change of order in one needs the same change in
    // the other.
    const LabelledValue* rows[3] = {&kTroops, &kRecruits, &kWounded};
    const int values[3] = {city->GetTroops(), city->GetIncome(2), city->GetWounded()};
    for (int k = 0; k < 3; ++k) {
        DrawLabel(area, rows[k]->labelRect, rows[k]->label);
        DrawRight(area, rows[k]->valueRect, kStyleValue, "%d", values[k]);
    }
    DrawLabel(area, kDefence.labelRect, kDefence.label);
    // A negative rate means there is none to show and becomes a dash. 85 prints as 85% in the
    // worse style, 100 and above in the normal one.
    const int defence = city->GetDefenseRate();
    if (defence < 0) {
        DrawCentred(area, kDefence.valueRect, kStyleValue, "－");
    } else {
        DrawRight(area, kDefence.valueRect, defence < 100 ? kStyleWorse : kStyleValue, "%d%%", defence);
    }
    if (const CDistrict* district = city->GetDistrict()) {
        const int gold = district->GetGoldBalance();
        const int food = district->GetFoodIncome();
        DrawLabel(area, kGoldBalance.labelRect, kGoldBalance.label);
        DrawRight(area, kGoldBalance.valueRect, gold < 0 ? kStyleWorse : kStyleValue, "%d", gold);
        DrawLabel(area, kFoodIncome.labelRect, kFoodIncome.label);
        DrawRight(area, kFoodIncome.valueRect, food < 0 ? kStyleWorse : kStyleValue, "%d", food);
    }
    DrawLabel(area, kRams.labelRect, kRams.label);
    DrawRight(area, kRams.valueRect, kStyleValue, "%d", city->GetRams());
    DrawLabel(area, kCatapults.labelRect, kCatapults.label);
    DrawRight(area, kCatapults.valueRect, kStyleValue, "%d", city->GetCatapults());
}

// The exact type is compared, so a class derived from CForceMap would not get this panel. The null
// test has to come first, since typeid on a null screen throws.
void DrawMapSidePanel(CTacMainBase* screen)
{
    if (screen == nullptr || typeid(*screen) != typeid(CForceMap) || GetCity(screen->m_cityIndex) == nullptr) {
        return;
    }
    CQorvuSurface* surface = PanelSurface(screen, kPanelRight);
    if (surface == nullptr) {
        return;
    }
    surface->Clear();
    CopyImageScaled(kImageSidePanel, surface, Rect{51, 206, 257, 178});
}

void DrawBottomPanel(CTacMainBase* screen)
{
    if (screen == nullptr || screen->m_cityIndex == -1) {
        return;
    }
    CQorvuSurface* surface = PanelSurface(screen, kPanelBottom);
    Rect src;
    // Looked up before the clear, so a missing picture leaves the old contents standing instead of
    // an empty panel.
    CQorvuSurface* sheet = FindImageRect(kImageBottomPanel, &src);
    if (surface == nullptr || sheet == nullptr) {
        return;
    }
    surface->Clear();
    BlitCopyScaled(Rect{17, 13, 820, 116}, src, surface, sheet);
}

// Without a city nothing is redrawn, not even the date in the top bar. The -1 arguments make both
// functions fall back to the screen's city.
void RefreshMainPanels(CTacMainBase* screen)
{
    if (screen == nullptr || screen->m_cityIndex == -1) {
        return;
    }
    DrawForceBar(screen, -1);
    DrawCityPanel(screen, -1);
    DrawMapSidePanel(screen);
    DrawBottomPanel(screen);
}
