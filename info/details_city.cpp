/*
 * Fills and runs the details page of one city: list of cities on the left, value views, facility
 * slots, markers, portrait, minimap and a button for its officers. Open builds the parts and ends
 * in DrawCurrentObject, which writes the texts of m_city and hands over to ShowCurrentPage for
 * what depends on the city's state. Column values come from the city table through the base class;
 * the composed ones are written over them by view number, so the order of kValues and those
 * numbers must agree. DetachSprites takes the parts down again.
 */
#include "info/details_city.h"

#include <cstdio>
#include <cstring>

#include "info/city_columns.h"
#include "info/details_minimap_view.h"
#include "ovgl/system.h"
#include "platform/err_log_file.h"
#include "ui/draw/draw_utils.h"
#include "ui/image/image_set_cache.h"
#include "ui/sprite/image_sprite.h"
#include "ui/sprite/sprite_manager.h"
#include "ui/view/field.h"
#include "ui/view/view_event.h"
#include "ui/view/view_objects.h"
#include "ui/widget/balloon_info.h"
#include "ui/widget/dialog_controls.h"
#include "ui/widget/marker_view.h"
#include "ui/widget/param_view.h"
#include "ui/widget/str_button.h"
#include "world/city.h"
#include "world/game_data.h"
#include "world/house.h"
#include "world/person.h"
#include "world/rules/command_rules.h"
#include "world/rules/person_status.h"

namespace {

// 320 high holds ten rows of 32, the base's kVisibleRows; the bar fills the lowest 8 of each row
// (24 + 8 = 32).
constexpr Rect kListRect{32, 42, 116, 320};
constexpr Size kRow{116, 32};
constexpr Rect kRowBar{0, 24, 100, 8};

// Column numbers of the city table; -1 for a view whose value the drawing sets itself.
enum CityColumn {
    kColReading = 1,
    kColForce = 2,
    kColGovernor = 3,
    kColCorps = 4,
    kColServing = 5,
    kColCaptive = 7,
    kColFree = 8,
    kColTroops = 11,
    kColWounded = 12,
    kColGold = 15,
    kColFood = 16,
    kColBaseGold = 41,
    kColBaseFood = 42,
};

// Not in kValues: its text goes to marker 0 instead of a value view.
constexpr int kColFeature = 10;

struct MarkerSpec {
    Rect rect;
    int style;
};
constexpr MarkerSpec kMarkers[CDetailsInfoCity::kMarkerCount] = {
    {{501, 14, 88, 28}, 34}, {{591, 14, 48, 28}, 36}, {{641, 14, 48, 28}, 35}, {{691, 14, 48, 28}, 37}};
// Indexed by the same sprite numbers as m_sprites and kPicturePriority; the rectangles also give
// the drawing size in Open and the hover area of the emperor badge.
constexpr Rect kPictures[CDetailsInfoCity::kSpriteCount] = {{0, 10, 162, 32}, {206, 51, 96, 122}, {750, 13, 48, 28}};
constexpr uint32_t kPicturePriority[CDetailsInfoCity::kSpriteCount] = {3, 1, 3};
constexpr int kPlateSet = 74, kPlateFirst = 753, kPlateLast = 755;
constexpr int kBadgeSet = 85, kBadgeImage = 1086;

// 1 only when there is a city, an emperor, and the emperor's city index is this city's; without an
// emperor the index is not even compared.
int EmperorCityMatches(const CCity* city)
{
    const CPerson* emperor = GetPerson(GetGameData()->GetEmperorId());
    return city != nullptr && emperor != nullptr && GetEmperorCityIndex() == city->GetIndex() ? 1 : 0;
}

// Needs a city, so ShowCurrentPage tests for null first. Only the first of the two results is
// used; the second is fetched because the call fills both.
int FrontLine(const CCity* city)
{
    int front = 0;
    int effective = 0;
    city->GetFrontLineState(&front, &effective);
    return front;
}

constexpr ParamViewStyle kNameStyle{10, 120, 0, 0, 0, 0, 2};
constexpr ParamViewStyle kText{10, 40, 2, 70, 80, 0, 0};
constexpr ParamViewStyle kFigure{10, 40, 2, 70, 80, 1, 0};
constexpr ParamViewStyle kCount{10, 40, 2, 70, 70, 1, 0};
constexpr ParamViewStyle kWide{10, 40, 2, 70, 190, 1, 0};
constexpr ParamViewStyle kFacility{10, 100, 2, 130, 80, 0, 0};
constexpr ParamViewStyle kIncome{10, 80, 2, 110, 50, 1, 0};
constexpr ParamViewStyle kShare{10, 40, 2, 70, 50, 1, 0};

// One facility line: the empty label keeps a column label out, and column -1 with its own value
// leaves both texts to DrawCurrentObject. Lines are 30 apart, so k = 5 lies at y 179 + 150 = 329.
#define QV_SLOT(x, k)                                                                                                  \
    {                                                                                                                  \
        {x, 179 + 30 * (k), 230, 36}, kFacility, -1, "", true                                                          \
    }
// The position in this table is the view number DrawCurrentObject writes to: 0 the name line, 9
// and 10 troops and wounded, 13 to 24 the facilities (left column, then right), 27 and 30 the
// facility shares of gold and food. Inserting an entry shifts every number after it.
const DetailsValueSpec kValues[CDetailsInfoCity::kValueCount] = {
    {{191, 9, 140, 36}, kNameStyle, -1, nullptr, true},
    {{331, 9, 170, 36}, kText, kColGovernor},
    {{321, 49, 170, 36}, kText, kColForce},
    {{321, 79, 170, 36}, kText, kColCorps},
    {{321, 109, 170, 36}, kText, 25},
    {{321, 139, 170, 36}, kFigure, 33},
    {{481, 49, 160, 36}, kCount, kColServing},
    {{481, 79, 160, 36}, kCount, kColFree},
    {{481, 109, 160, 36}, kCount, kColCaptive},
    {{631, 49, 280, 36}, kWide, kColTroops, nullptr, true},
    {{631, 79, 280, 36}, kWide, kColWounded, nullptr, true},
    {{631, 109, 160, 36}, kFigure, 13},
    {{631, 139, 160, 36}, kFigure, 14},
    QV_SLOT(191, 0),
    QV_SLOT(191, 1),
    QV_SLOT(191, 2),
    QV_SLOT(191, 3),
    QV_SLOT(191, 4),
    QV_SLOT(191, 5),
    QV_SLOT(411, 0),
    QV_SLOT(411, 1),
    QV_SLOT(411, 2),
    QV_SLOT(411, 3),
    QV_SLOT(411, 4),
    QV_SLOT(411, 5),
    {{631, 179, 180, 36}, kIncome, kColGold},
    {{671, 209, 140, 36}, kShare, kColBaseGold, "基本"},
    {{671, 239, 140, 36}, kShare, -1, "施設", true},
    {{631, 269, 180, 36}, kIncome, kColFood},
    {{671, 299, 140, 36}, kShare, kColBaseFood, "基本"},
    {{671, 329, 140, 36}, kShare, -1, "施設", true},
};
#undef QV_SLOT

// A missing column or one without a value getter counts as 0, so the sums and differences built
// from it still work.
int ColumnValue(int column, const CCity* city)
{
    const ListColumnDef* def = GetCityColumn(column);
    return def != nullptr && def->getValue != nullptr ? def->getValue(city) : 0;
}

} // namespace

// Pads both parts so that readings line up from city to city: 4 bytes of name, two blanks, 6 bytes
// of reading, 12 in all. A longer name or reading is cut at a whole character, and outBytes bounds
// the result.
void FormatCityNameLine(const char* name, const char* reading, char* out, int outBytes)
{
    char cutName[8];
    char cutReading[8];
    CutAndPadText(name, 4, cutName);
    CutAndPadText(reading, 6, cutReading);
    std::snprintf(out, size_t(outBytes), "%s  %s", cutName, cutReading);
}

// A row past the list has no object; the null name goes to DrawRow, which then leaves the row
// cleared.
void CRenderCity::RenderPage(CImageSprite* page, const ScrollPageRecord& record)
{
    const CCity* city = static_cast<const CCity*>(RowObject(record));
    DrawRow(page, record, city != nullptr ? city->GetName() : nullptr);
}

CRenderScrollSpriteDIBase* CDetailsInfoCity::CreateRenderer()
{
    CRenderCity* renderer = NewViewObject<CRenderCity>(m_setup.allocator);
    if (renderer != nullptr) {
        renderer->CreateRowSurface(m_setup.allocator, kRow, kRowBar);
    }
    return renderer;
}

// The id and the pointer are set together here so that they stay in step. DrawCurrentObject and
// ShowCurrentPage both accept a null m_city.
void CDetailsInfoCity::SetCurrentCity(int cityId)
{
    m_cityId = cityId;
    m_city = GetCity(cityId);
}

// Looking the index up again accepts only the city the world table holds under that index; on
// false the current city stays as it was.
bool CDetailsInfoCity::SetCurrentObject(CObject* object)
{
    const CCity* city = static_cast<const CCity*>(object);
    if (city == nullptr || GetCity(city->GetIndex()) != city) {
        return false;
    }
    SetCurrentCity(city->GetIndex());
    return true;
}

CObject* CDetailsInfoCity::GetCurrentObject() const
{
    return m_city;
}

void CDetailsInfoCity::DrawCurrentObject()
{
    const CCity* city = m_city;
    if (city == nullptr) {
        return;
    }
    char line[kValueTextBytes];
    // Must come before the texts below, which replace or complete what the columns give.
    FillColumnValues(city);
    const ListColumnDef* reading = GetCityColumn(kColReading);
    FormatCityNameLine(city->GetName(), reading->getText != nullptr ? reading->getText(city) : "", line,
                       kValueTextBytes);
    SetValueLabel(0, line);

    // Recovering wounded move from one figure to the other, so the same number is added to the
    // troops and taken from the wounded. With 5000 troops, income 300, 200 wounded and 40
    // recovering, the lines read 5000(+340/月) and 200(-40/月).
    const int returning = CalcWoundedRecovery(city->GetIndex());
    std::snprintf(line, sizeof line, "%d(+%d/月)", ColumnValue(kColTroops, city), city->GetIncome(2) + returning);
    SetValueText(9, line);
    std::snprintf(line, sizeof line, "%d(-%d/月)", ColumnValue(kColWounded, city), returning);
    SetValueText(10, line);

    for (int s = 0; s < kHouseSlotsPerCity; ++s) {
        const int n = kFirstFacility + s;
        // Cleared before any test, since the views are reused from city to city and a skipped slot
        // would keep the previous city's facility.
        SetValueLabel(n, "");
        SetValueText(n, "");
        if (s >= city->GetHouseSlotCount()) {
            continue;
        }
        // Houses are numbered across all cities, a fixed block for each: with blocks of 12, slot 3
        // of city 2 is house 27. Slots beyond the city's own count are passed over above.
        const CHouse* house = GetHouse(city->GetIndex() * kHouseSlotsPerCity + s);
        if (house == nullptr || house->IsEmpty() || house->GetLevel() <= 0) {
            continue;
        }
        std::snprintf(line, sizeof line, "%s Lv%d", house->GetName(), house->GetLevel());
        SetValueLabel(n, line);
        const CPerson* officer = house->GetPostedPerson();
        // State 0 takes precedence: the construction word shows even when an officer is posted.
        SetValueText(n, house->GetState() == 0 ? "建設中" : officer != nullptr ? officer->GetFullName() : "");
    }
    // The facility share is the total less the base share: 1200 gold with a base of 900 shows 300.
    // Food is worked out the same way.
    std::snprintf(line, sizeof line, "%d", ColumnValue(kColGold, city) - ColumnValue(kColBaseGold, city));
    SetValueText(27, line);
    std::snprintf(line, sizeof line, "%d", ColumnValue(kColFood, city) - ColumnValue(kColBaseFood, city));
    SetValueText(30, line);

    if (CQorvuStrNarButton* officers = m_actions[kOfficersAction]) {
        // Serving, captive and free officers all count, so a city with only captives keeps the
        // button enabled; with nobody it is disabled.
        const int people =
            ColumnValue(kColServing, city) + ColumnValue(kColCaptive, city) + ColumnValue(kColFree, city);
        if (people > 0) {
            officers->m_flags |= ViewFlags::kEnabled;
        } else {
            officers->m_flags &= ~ViewFlags::kEnabled;
        }
        officers->Refresh();
    }
    if (m_minimap != nullptr) {
        m_minimap->SetFocusCity(m_city);
    }
    const ListColumnDef* feature = GetCityColumn(kColFeature);
    if (m_markers[0] != nullptr) {
        m_markers[0]->SetText(feature != nullptr && feature->getText != nullptr ? feature->getText(city) : "");
        m_markers[0]->SetBalloonCity(city->GetIndex());
    }
    const char* const words[kMarkerCount] = {nullptr, "州都", "前線", "分断"};
    for (int i = 1; i < kMarkerCount; ++i) {
        if (m_markers[i] != nullptr) {
            m_markers[i]->SetText(words[i]);
        }
    }
    DrawDetailsPortrait(m_sprites[kPortrait], GetPerson(city->GetGovernorId()), m_setup.allocator);
    ShowCurrentPage();
}

// Runs after a change of city and after each SetVisible; a hidden dialog is left alone, because
// showing parts here would put them on screen without it.
void CDetailsInfoCity::ShowCurrentPage()
{
    if (!IsVisible()) {
        return;
    }
    CDetailsInfoBase::ShowCurrentPage();
    const CCity* city = m_city;
    // In marker order: the feature always, then 州都, 前線 and 分断 by the city's state. Each keeps its
    // fixed place, so a hidden one leaves a gap. Input follows visibility.
    const int shown[kMarkerCount] = {1, city != nullptr && city->GetCityFlag() != 0 ? 1 : 0,
                                     city != nullptr && FrontLine(city) != 0 ? 1 : 0,
                                     city != nullptr && city->IsIsolated() ? 1 : 0};
    for (int i = 0; i < kMarkerCount; ++i) {
        if (m_markers[i] != nullptr) {
            m_markers[i]->SetVisible(shown[i]);
            m_markers[i]->SetInputEnabled(shown[i]);
        }
    }
    if (m_sprites[kEmperorBadge] != nullptr) {
        m_sprites[kEmperorBadge]->SetVisible(EmperorCityMatches(city));
    }
    if (m_sprites[kPortrait] != nullptr) {
        m_sprites[kPortrait]->SetVisible(city != nullptr && GetPerson(city->GetGovernorId()) != nullptr ? 1 : 0);
    }
}

// Expects the point in the same absolute coordinates as the badge position. The balloon shows only
// over a visible badge; everywhere else it is hidden.
void CDetailsInfoCity::UpdateEmperorBalloon(const FieldPoint& point)
{
    CBalloonInfo* balloon = GetBalloonTooltip();
    if (balloon == nullptr) {
        return;
    }
    CImageSprite* badge = m_sprites[kEmperorBadge];
    if (badge == nullptr || !badge->IsVisible()) {
        HideBalloonTooltip();
        return;
    }
    const FieldPoint at = ::GetAbsolutePosition(badge);
    const Rect rect{at.x, at.y, kPictures[kEmperorBadge].w, kPictures[kEmperorBadge].h};
    // The right and lower edges are outside: a badge 48 wide at x 100 covers 100 to 147.
    if (point.x < rect.x || point.y < rect.y || point.x >= rect.x + rect.w || point.y >= rect.y + rect.h) {
        HideBalloonTooltip();
        return;
    }
    const CPerson* emperor = GetPerson(GetGameData()->GetEmperorId());
    balloon->m_anchor = rect;
    balloon->SetKind(kBalloonText);
    balloon->ShowText(emperor != nullptr ? emperor->GetFullName() : "");
    balloon->Refresh();
    balloon->SetVisible(1);
}

CDetailsInfoCity::~CDetailsInfoCity()
{
    FreeParts();
}

// Called from DetachSprites and again from the destructor, so it has to cope with parts that are
// already gone or were never made. The loops bind references to hand over the member pointers
// themselves.
void CDetailsInfoCity::FreeParts()
{
    for (CMarkerView*& marker : m_markers) {
        FreeContentMarker(marker);
    }
    for (CImageSprite*& sprite : m_sprites) {
        FreeContentSprite(sprite);
    }
    FreeTitleSprite(m_title);
}

void CDetailsInfoCity::SetVisible(int flag)
{
    CDetailsInfoBase::SetVisible(flag);
    ShowContentSprites(m_sprites, kSpriteCount, m_title, flag);
    // Comes last: the call before it switches all pictures alike, and this one hides the badge and
    // portrait again where the city has no use for them.
    ShowCurrentPage();
}

int CDetailsInfoCity::AttachSprites()
{
    // Linked before the base call and kept in a variable, so a failure here does not stop the base
    // from attaching its own sprites; the result is 1 only if both succeeded.
    const int ok = LinkContentSprites(m_sprites, kSpriteCount, m_title);
    return CDetailsInfoBase::AttachSprites() != 0 && ok != 0 ? 1 : 0;
}

// The current city must be set beforehand, as the list is built around it. The views, markers and
// sprites have to exist before the closing DrawCurrentObject, which fills them.
void CDetailsInfoCity::Open()
{
    BuildFrame();
    CreateButtons();
    BuildValueViews(kValues, kValueCount, &GetCityColumn);
    BuildMinimap(kMinimapId);
    for (int i = 0; i < kMarkerCount; ++i) {
        m_markers[i] = MakeContentMarker(kMarkers[i].rect, kFirstMarkerId + i, 2, kMarkers[i].style);
    }
    for (int i = 0; i < kSpriteCount; ++i) {
        m_sprites[i] = MakeContentSprite(kPictures[i], kPicturePriority[i]);
    }
    // Blends images first to last into the sprite's own surface, skipping a sprite that could not
    // be made. The image set is needed only while drawing, so it is released right after. The
    // portrait is left out here because it changes with the city.
    const auto frame = [&](int n, int first, int last) {
        CQorvuSurface* surface = m_sprites[n] != nullptr ? m_sprites[n]->GetOwnSurface() : nullptr;
        if (surface != nullptr) {
            DrawImageFrame(first, last, &surface, Rect{0, 0, kPictures[n].w, kPictures[n].h}, 0, m_setup.allocator,
                           BlitOp::Blend);
        }
    };
    if (LoadImageSet(kPlateSet) != 0) {
        frame(kTitlePlate, kPlateFirst, kPlateLast);
        ReleaseImageSet(kPlateSet);
    }
    if (LoadImageSet(kBadgeSet) != 0) {
        frame(kEmperorBadge, kBadgeImage, kBadgeImage);
        ReleaseImageSet(kBadgeSet);
    }
    m_title = MakeTitleSprite("都市");
    MakeBasicPageTab();
    MakeActionButton(kOfficersAction, "武将");
    BuildObjectList(kListRect, kRow, m_city);
    CDetailsInfoBase::Open();
    DrawCurrentObject();
}

int CDetailsInfoCity::DetachSprites()
{
    DestroyObjectList();
    FreeActionButtons();
    FreeMinimap();
    FreeParts();
    FreeValueViews();
    FreePageTabs();
    DestroyButtons();
    return CDetailsInfoBase::DetachSprites();
}

void CDetailsInfoCity::OnEvent(ViewEvent& event)
{
    // The event still goes on to the base, which handles mouse moves of its own controls too.
    if (event.code == kEventMouseMove) {
        UpdateEmperorBalloon(FieldPoint{event.x, event.y});
    }
    CDetailsInfoBase::OnEvent(event);
}

int32_t OpenCityDetails(ovgl::IMemoryAllocator* allocator, PickItem* items, int count, CView* owner, int cityId,
                        int frameStyle, int32_t* cancelled, int32_t* exitAction)
{
    // A local object is enough because the run is modal: the dialog has ended before it is
    // destroyed on return.
    CDetailsInfoCity dialog;
    return RunDetailsDialog(dialog, allocator, CDetailsInfoCity::kDialogId, items, count, owner, cityId, frameStyle,
                            cancelled, exitAction);
}
