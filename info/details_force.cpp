/*
 * Shows one force on two pages, 基本 with its figures and relations and 技法 with its technology
 * tiles, beside a list of forces to pick from. The widgets of both pages are built once in Open
 * and exist together; DrawCurrentObject refills them all for the current force, and
 * ShowCurrentPage decides which are visible. A click on a tab starts a slide between the pages,
 * for which ComposePageTransition assigns each widget to its page. The force must be set before
 * Open, and so must the view-only mode, which opens the dialog without action buttons.
 */
#include "info/details_force.h"

#include <cstdio>

#include "blit/surface.h"
#include "info/details_minimap_view.h"
#include "info/details_technology_view.h"
#include "info/force_columns.h"
#include "ovgl/system.h"
#include "platform/err_log_file.h"
#include "ui/draw/draw_utils.h"
#include "ui/image/image_set_cache.h"
#include "ui/sprite/image_sprite.h"
#include "ui/sprite/sprite_manager.h"
#include "ui/view/view_event.h"
#include "ui/view/view_objects.h"
#include "ui/widget/dialog_controls.h"
#include "ui/widget/param_view.h"
#include "ui/widget/str_button.h"
#include "world/action_unit.h"
#include "world/city.h"
#include "world/force.h"
#include "world/game_data.h"
#include "world/person.h"
#include "world/person_tables.h"
#include "world/reference_tables.h"
#include "world/rules/items_growth.h"

namespace {

constexpr Rect kListRect{32, 42, 116, 320};
constexpr Size kRow{116, 32};
constexpr Rect kRowBar{0, 24, 100, 8};
// Column numbers for GetForceColumn. They are separate from the view numbers below, which count
// the rows of kValues.
constexpr int kColName = 0, kColReading = 47, kColActiveHisaku = 42, kColActiveMonths = 43;
constexpr int kColDeveloping = 60, kColDevelopingMonths = 61;

constexpr ParamViewStyle kNameStyle{30, 220, 0, 0, 0, 0, 2};
constexpr ParamViewStyle kText{10, 40, 2, 70, 80, 0, 0};
constexpr ParamViewStyle kSmall{10, 40, 2, 70, 40, 1, 0};
constexpr ParamViewStyle kTiny{10, 40, 2, 70, 30, 1, 0};
constexpr ParamViewStyle kShort{10, 40, 2, 70, 40, 0, 0};
constexpr ParamViewStyle kFigure{10, 40, 2, 70, 80, 1, 0};
constexpr ParamViewStyle kPurse{10, 80, 2, 110, 80, 1, 0};
constexpr ParamViewStyle kHisaku{10, 100, 2, 130, 120, 2, 0};
constexpr ParamViewStyle kRelation{10, 40, 2, 70, 120, 1, 0};
constexpr ParamViewStyle kRequest{10, 80, 2, 110, 120, 0, 0};
constexpr ParamViewStyle kCoalition{10, 40, 2, 70, 80, 2, 0};
constexpr ParamViewStyle kPageName{30, 80, 0, 0, 0, 0, 2};
constexpr ParamViewStyle kResearch{10, 100, 2, 130, 110, 0, 0};
constexpr ParamViewStyle kResearchMonths{10, 80, 2, 110, 20, 1, 0};
constexpr ParamViewStyle kGroupLabel{10, 40, 2, 0, 0, 2, 2};

// Positions in kValues. Adding or removing a row there shifts every later number here, and
// kPage1First has to follow as well.
enum : int { kViewHisaku = 19, kViewActive = 20, kViewDeveloping = 21, kViewRelation = 23, kViewTarget = 25 };
enum : int { kViewCoalitionTarget = 27, kViewPageName = 28, kViewResearch = 29, kViewResearchMonths = 30 };

// Rows below kPage1First belong to 基本 and the rest to 技法, so rows of the two pages may share a
// place: row 0 and row 28 both start at (191,9). The last three rows label the tile blocks; each
// is 36 high and starts 6 below its block (55 against 49), which centres it on a tile 48 high.
const DetailsValueSpec kValues[CDetailsInfoForce::kValueCount] = {
    {{191, 9, 260, 36}, kNameStyle, -1, nullptr, true},
    {{451, 9, 170, 36}, kText, 48},
    {{611, 9, 130, 36}, kSmall, 46},
    {{731, 9, 110, 36}, kTiny, 66},
    {{311, 49, 130, 36}, kShort, 40},
    {{311, 79, 130, 36}, kShort, 49},
    {{311, 109, 130, 36}, kSmall, 17},
    {{311, 139, 130, 36}, kSmall, 13},
    {{431, 49, 170, 36}, kFigure, 3},
    {{431, 79, 170, 36}, kFigure, 4},
    {{431, 109, 170, 36}, kFigure, 51},
    {{431, 139, 170, 36}, kFigure, 52},
    {{591, 49, 210, 36}, kPurse, 5},
    {{591, 79, 210, 36}, kPurse, 6},
    {{591, 109, 210, 36}, kPurse, 7},
    {{591, 139, 210, 36}, kPurse, 9},
    {{791, 49, 210, 36}, kPurse, 10},
    {{791, 79, 210, 36}, kPurse, 11},
    {{791, 109, 210, 36}, kPurse, 12},
    {{191, 189, 550, 36}, kHisaku, -1, "秘策", true},
    {{191, 219, 350, 36}, kHisaku, kColActiveHisaku, "発動中秘策", true},
    {{191, 249, 350, 36}, kHisaku, kColDeveloping, "開発中秘策", true},
    {{191, 289, 210, 36}, kRelation, 19},
    {{191, 319, 210, 36}, kRelation, -1, "関係", true},
    {{391, 289, 250, 36}, kRequest, 22},
    {{391, 319, 250, 36}, kRequest, 23, nullptr, true},
    {{631, 289, 170, 36}, kCoalition, 44},
    {{631, 319, 170, 36}, kCoalition, 45, nullptr, true},
    {{191, 9, 120, 36}, kPageName, -1, "", true},
    {{311, 9, 260, 36}, kResearch, -1, "研究中技法", true},
    {{561, 9, 150, 36}, kResearchMonths, -1, "研究期間", true},
    {{320, 55, 60, 36}, kGroupLabel, -1, "軍略", true},
    {{320, 211, 60, 36}, kGroupLabel, -1, "政略", true},
    {{320, 320, 60, 36}, kGroupLabel, -1, "固有", true},
};

// Splits the value part of one view into separately written columns. Three is the limit, both for
// specs and for the column check in GetColumnValue.
struct ColumnSet {
    int view;
    ParamColumnSpec specs[3];
    int count;
};
const ColumnSet kColumnSets[] = {
    {kViewHisaku, {{130, 120, 2, 0}, {270, 120, 2, 1}, {410, 120, 2, 1}}, 3},
    {kViewActive, {{130, 120, 2, 0}, {270, 60, 2, 1}}, 2},
    {kViewDeveloping, {{130, 120, 2, 0}, {270, 60, 2, 1}}, 2},
    {kViewRelation, {{70, 40, 2, 0}, {130, 60, 2, 1}}, 2},
    {kViewTarget, {{110, 40, 2, 0}, {170, 60, 2, 1}}, 2},
};

constexpr Size kTileSize{144, 48};
// One pixel less than the tile size, so neighbouring tiles share their border line: the first tile
// covers x 395 to 538 and the second starts at 538.
constexpr int kTileStepX = 143, kTileStepY = 47;
constexpr int kMarkSet = 85, kColourMarkImage = 1096, kMarkFrameImage = 1097;
constexpr int kPlateSet = 74, kPlateFirst = 753, kPlateLast = 755;
constexpr int kSeparatorSet = 50, kSeparatorFirst = 636, kSeparatorLast = 638;
constexpr int kTitleColour = 7;
constexpr int kNoRank = 0xFF;

struct SpriteSpec {
    Rect rect;
    int priority;
};
// Indexed by the sprite enum and read up to kSpriteCount, so it needs a row for each sprite in the
// same order. The colour mark and its frame appear twice with equal rectangles, one pair for each
// page.
const SpriteSpec kSpriteSpecs[] = {
    {{0, 10, 162, 32}, 3},  {{206, 51, 96, 122}, 1}, {{201, 17, 20, 20}, 3},   {{201, 17, 20, 20}, 3},
    {{199, 15, 24, 24}, 2}, {{199, 15, 24, 24}, 2},  {{300, 193, 708, 10}, 3}, {{300, 302, 708, 10}, 3},
};

// Lays the tiles out in three blocks: 0 to 8 in three columns, 9 to 16 in four, and anything later
// at the single place at the bottom. Tile 5 is column 2, row 1 of the first block, so (681,96);
// tile 13 is column 0, row 1 of the second, so (395,252).
FieldPoint TilePosition(int t)
{
    if (t < 9) {
        return FieldPoint{395 + kTileStepX * (t % 3), 49 + kTileStepY * (t / 3)};
    }
    if (t < 17) {
        return FieldPoint{395 + kTileStepX * ((t - 9) % 4), 205 + kTileStepY * ((t - 9) / 4)};
    }
    return FieldPoint{395, 314};
}

// Falls back to an empty string if the column or its getter is missing. The force must not be
// null.
const char* ColumnText(int column, const CForce* force)
{
    const ListColumnDef* def = GetForceColumn(column);
    return def != nullptr && def->getText != nullptr ? def->getText(force) : "";
}

// The fallback of 0 suits the periods, since FormatPeriod turns 0 into an empty text.
int ColumnValue(int column, const CForce* force)
{
    const ListColumnDef* def = GetForceColumn(column);
    return def != nullptr && def->getValue != nullptr ? def->getValue(force) : 0;
}

// The number is padded to two places so that periods line up: 3 gives 期間 and a blank before the 3,
// 12 fills both places. Zero and negative months leave the text empty. The buffer needs at least
// one byte.
void FormatPeriod(int months, char* out, size_t bytes)
{
    if (months > 0) {
        std::snprintf(out, bytes, "期間%2d", months);
    } else {
        out[0] = '\0';
    }
}

// Accepts null, because the view-only dialog makes no action buttons. A button already in the
// wanted state is left alone, which saves a refresh on every change of force.
void SetButtonEnabled(CQorvuStrNarButton* button, bool enabled)
{
    if (button == nullptr || ((button->m_flags & ViewFlags::kEnabled) != 0) == enabled) {
        return;
    }
    if (enabled) {
        button->m_flags |= ViewFlags::kEnabled;
    } else {
        button->m_flags &= ~ViewFlags::kEnabled;
    }
    button->Refresh();
}

} // namespace

void CRenderForce::RenderPage(CImageSprite* page, const ScrollPageRecord& record)
{
    const CForce* force = static_cast<const CForce*>(RowObject(record));
    DrawRow(page, record, force != nullptr ? ColumnText(kColName, force) : nullptr);
}

CDetailsInfoForce::~CDetailsInfoForce()
{
    FreeSprites();
}

CRenderScrollSpriteDIBase* CDetailsInfoForce::CreateRenderer()
{
    CRenderForce* renderer = NewViewObject<CRenderForce>(m_setup.allocator);
    if (renderer != nullptr) {
        renderer->CreateRowSurface(m_setup.allocator, kRow, kRowBar);
    }
    return renderer;
}

// Id and pointer change together, and the page is not redrawn. The pointer may be null, in which
// case DrawCurrentObject does nothing.
void CDetailsInfoForce::SetCurrentForce(int forceId)
{
    m_forceId = forceId;
    m_force = GetForce(forceId);
}

// Call before Open, which reads the flag when it makes the buttons. Both page fields are set so
// that the dialog starts on the wanted page without a slide.
void CDetailsInfoForce::SetViewOnly(int startPage)
{
    m_viewOnly = 1;
    m_startPage = startPage;
    m_currentPage = startPage;
}

// Accepts only an object that the force table holds under the object's own index; a null or
// foreign pointer is refused and the current force stays.
bool CDetailsInfoForce::SetCurrentObject(CObject* object)
{
    const CForce* force = static_cast<const CForce*>(object);
    if (force == nullptr || GetForce(force->GetIndex()) != force) {
        return false;
    }
    SetCurrentForce(force->GetIndex());
    return true;
}

CObject* CDetailsInfoForce::GetCurrentObject() const
{
    return m_force;
}

const char* CDetailsInfoForce::GetColumnValue(int view, int column) const
{
    return view >= 0 && view < kValueCount && column >= 0 && column < 3 ? m_columns[view][column] : "";
}

// The indices are not checked here, so callers must pass a valid view and a column below 3. The
// text is copied first and the view gets the copy, because DrawCurrentObject reuses one line
// buffer for several columns. The copy is kept even if the view does not exist, and null is stored
// as an empty text.
void CDetailsInfoForce::SetColumn(int view, int column, const char* text)
{
    std::snprintf(m_columns[view][column], kValueTextBytes, "%s", text != nullptr ? text : "");
    if (m_values[view] != nullptr) {
        m_values[view]->SetColumnText(column, m_columns[view][column]);
    }
}

void CDetailsInfoForce::BuildSprites()
{
    ovgl::IMemoryAllocator* allocator = m_setup.allocator;
    for (int i = 0; i < kSpriteCount; ++i) {
        const SpriteSpec& spec = kSpriteSpecs[i];
        CImageSprite* sprite = NewViewObject<CImageSprite>(allocator);
        // A sprite that fails is dropped and logged and the others are still made. Its slot is not
        // filled, which is why every later use tests the pointer.
        if (sprite == nullptr ||
            sprite->Create(allocator, FieldPoint{spec.rect.x, spec.rect.y}, m_setup.priority + uint32_t(spec.priority),
                           Size{spec.rect.w, spec.rect.h}, m_contentView, 1) == 0) {
            DeleteViewObject(allocator, sprite);
            LogLine("force details: a picture could not be made\n");
            continue;
        }
        m_sprites[i] = sprite;
    }
    // Paints into the sprite's own surface, hence a rectangle from 0,0 with only the size taken
    // from the table.
    const auto draw = [&](int index, int first, int last) {
        if (m_sprites[index] != nullptr) {
            CQorvuSurface* surface = m_sprites[index]->GetOwnSurface();
            const Rect& r = kSpriteSpecs[index].rect;
            DrawImageFrame(first, last, &surface, Rect{0, 0, r.w, r.h}, 0, allocator, BlitOp::Blend);
        }
    };
    if (LoadImageSet(kPlateSet) != 0) {
        draw(kTitlePlate, kPlateFirst, kPlateLast);
        ReleaseImageSet(kPlateSet);
    }
    // Each page has its own mark and frame sprite, drawn from the same two images. The set can be
    // released right after, as the pictures now lie in the sprites' surfaces.
    if (LoadImageSet(kMarkSet) != 0) {
        draw(kMark0, kColourMarkImage, kColourMarkImage);
        draw(kMark1, kColourMarkImage, kColourMarkImage);
        draw(kMarkFrame0, kMarkFrameImage, kMarkFrameImage);
        draw(kMarkFrame1, kMarkFrameImage, kMarkFrameImage);
        ReleaseImageSet(kMarkSet);
    }
    if (LoadImageSet(kSeparatorSet) != 0) {
        draw(kSeparator0, kSeparatorFirst, kSeparatorLast);
        draw(kSeparator1, kSeparatorFirst, kSeparatorLast);
        ReleaseImageSet(kSeparatorSet);
    }
    m_title = NewViewObject<CFontSprite>(allocator);
    if (m_title != nullptr &&
        m_title->Create(allocator, FieldPoint{42, 16}, m_setup.priority + 4, Size{80, 20}, m_contentView) == 0) {
        DeleteViewObject(allocator, m_title);
    }
    // A separate test and not an else, since the failure branch above discards the title; this
    // relies on DeleteViewObject leaving the pointer null.
    if (m_title != nullptr) {
        SpriteTextSpec spec;
        spec.text = "勢力";
        spec.alignment = 2;
        spec.style = kTitleColour;
        DrawSpriteText(spec, m_title);
    }
}

// Runs from DetachSprites and again from the destructor. The null tests make the second run do
// nothing, provided that deleting clears the pointers.
void CDetailsInfoForce::FreeSprites()
{
    for (CImageSprite*& sprite : m_sprites) {
        if (sprite != nullptr) {
            sprite->Release();
            DeleteViewObject(m_setup.allocator, sprite);
        }
    }
    if (m_title != nullptr) {
        m_title->Release();
        DeleteViewObject(m_setup.allocator, m_title);
    }
}

void CDetailsInfoForce::Open()
{
    // Has to precede CreateButtons, so that the first button is already taken out of the options
    // when the buttons are made.
    if (m_viewOnly != 0) {
        m_dialogOptions &= ~kFirstButton;
        m_button1Kind = 0;
    }
    BuildFrame();
    CreatePageTransition();
    CreateButtons();
    BuildValueViews(kValues, kValueCount, &GetForceColumn);
    // The columns must exist before DrawCurrentObject writes to them. They start out empty, so
    // nothing is shown if no force is set.
    for (const ColumnSet& set : kColumnSets) {
        if (m_values[set.view] != nullptr) {
            m_values[set.view]->CreateColumns(set.specs, set.count);
            m_values[set.view]->DrawColumnMarkers();
            for (int c = 0; c < set.count; ++c) {
                m_values[set.view]->SetColumnText(c, "");
            }
        }
    }
    BuildSprites();
    static const char* const kTabs[] = {"基本", "技法"};
    MakePageTabs(kTabs, 2);
    ovgl::IMemoryAllocator* allocator = m_setup.allocator;
    BuildMinimap(kMinimapId);
    // The tiles are children of the content view and cannot be made without it. A tile that cannot
    // be allocated leaves a gap, and the others keep their ids and places because both derive from
    // t.
    if (m_contentView != nullptr) {
        for (int t = 0; t < kTileCount; ++t) {
            CDITechnologyView* tile = NewViewObject<CDITechnologyView>(allocator);
            if (tile == nullptr) {
                continue;
            }
            const FieldPoint at = TilePosition(t);
            // Tile t starts with technology t. For the last tile this is only a start value, which
            // DrawCurrentObject replaces with a technology of the force's own.
            tile->Create(Rect{at.x, at.y, kTileSize.w, kTileSize.h}, allocator, m_setup.idBase + kFirstTile + t,
                         m_setup.priority + 1, GetTechnologyTable()->GetTechnology(t), m_contentView);
            m_contentView->AddChild(tile);
            m_tiles[t] = tile;
        }
    }
    if (m_viewOnly == 0) {
        static const char* const kActions[] = {"軍団", "都市", "武将", "官爵", "名品"};
        // The slot is also the index into m_actions, so the captions must stay in the order of the
        // action constants that UpdateActionButtons uses.
        for (int slot = 0; slot < kActionCount; ++slot) {
            MakeActionButton(slot, kActions[slot]);
        }
    }
    BuildObjectList(kListRect, kRow, m_force);
    CreatePageIndicators();
    CDetailsInfoBase::Open();
    // Comes after all widgets are made, because it hands each of them to the slide. The drawing
    // that follows ends with ShowCurrentPage and so settles what is visible.
    ComposePageTransition();
    DrawCurrentObject();
}

void CDetailsInfoForce::DrawCurrentObject()
{
    CForce* force = m_force;
    if (force == nullptr) {
        return;
    }
    // Fills the views that have a column; those written below are composed by hand or split into
    // columns.
    FillColumnValues(force);
    char line[kValueTextBytes];
    char name[16];
    char reading[32];
    // Cut and padded to fixed widths, 8 bytes for the name and 24 for the reading, so that the
    // reading starts at the same place for every force.
    CutAndPadText(ColumnText(kColName, force), 8, name);
    CutAndPadText(ColumnText(kColReading, force), 24, reading);
    std::snprintf(line, sizeof line, "%s  %s", name, reading);
    SetValueLabel(0, line);

    for (int row = 0; row < 3; ++row) {
        SetColumn(kViewHisaku, row, GetForceHisakuText(force, row));
    }
    SetColumn(kViewActive, 0, ColumnText(kColActiveHisaku, force));
    FormatPeriod(ColumnValue(kColActiveMonths, force), line, sizeof line);
    SetColumn(kViewActive, 1, line);
    SetColumn(kViewDeveloping, 0, ColumnText(kColDeveloping, force));
    FormatPeriod(ColumnValue(kColDevelopingMonths, force), line, sizeof line);
    SetColumn(kViewDeveloping, 1, line);

    // An alliance outranks a ceasefire when both run.
    const int player = GetPlayerForceIndex();
    // The relation is the one towards the player's force. A player index outside the table,
    // negative included, counts as no agreement and empties both columns. With 12 months of
    // alliance and 3 of ceasefire the view shows 同盟 and 12.
    const int alliance = player >= 0 && player < kForceCount ? force->GetAllianceMonths(player) : 0;
    const int ceasefire = player >= 0 && player < kForceCount ? force->GetCeasefireMonths(player) : 0;
    if (alliance > 0 || ceasefire > 0) {
        SetColumn(kViewRelation, 0, alliance > 0 ? "同盟" : "停戦");
        FormatPeriod(alliance > 0 ? alliance : ceasefire, line, sizeof line);
        SetColumn(kViewRelation, 1, line);
    } else {
        SetColumn(kViewRelation, 0, "");
        SetColumn(kViewRelation, 1, "");
    }
    // The period decides whether a request is shown. If its city cannot be found, the name stays
    // blank but the months still appear.
    if (force->GetRequestMonths() > 0) {
        const CCity* city = GetCity(force->GetRequestTarget());
        SetColumn(kViewTarget, 0, city != nullptr ? city->GetName() : "");
        FormatPeriod(force->GetRequestMonths(), line, sizeof line);
        SetColumn(kViewTarget, 1, line);
    } else {
        SetColumn(kViewTarget, 0, "");
        SetColumn(kViewTarget, 1, "");
    }
    // The coalition target comes from the game data and not from the force, so membership is
    // tested first; a force outside the coalition gets an empty view.
    const CForce* target = force->IsCoalitionMember() ? GetForce(GetGameData()->GetCoalitionTarget()) : nullptr;
    SetValueText(kViewCoalitionTarget, target != nullptr ? target->GetRulerFullName() : "");

    SetValueLabel(kViewPageName, ColumnText(kColName, force));
    // The loop does not stop at a match, so if several technologies were under research the
    // highest number would be shown. -1 means none.
    int researching = -1;
    for (int t = 0; t <= kLastTechnology; ++t) {
        if (force->IsResearchingTechnology(t)) {
            researching = t;
        }
    }
    const CTechnology* technology = researching >= 0 ? GetTechnologyTable()->GetTechnology(researching) : nullptr;
    if (technology != nullptr) {
        // Shows the level being worked towards, one above the present one: a force at level 2 sees
        // Lv3.
        std::snprintf(line, sizeof line, "%sLv%d", GetRecordName(technology),
                      force->GetTechnologyLevel(researching) + 1);
        SetValueText(kViewResearch, line);
        // The remaining months belong to the action unit that carries out the research. Without
        // that unit the technology is still named and only the period is blank.
        const CActionUnit* unit = GetActionUnit(force->GetResearchLink());
        if (unit != nullptr) {
            std::snprintf(line, sizeof line, "%d", unit->GetMonthsRemaining());
            SetValueText(kViewResearchMonths, line);
        } else {
            SetValueText(kViewResearchMonths, "");
        }
    } else {
        SetValueText(kViewResearch, "");
        SetValueText(kViewResearchMonths, "");
    }

    DrawDetailsPortrait(m_sprites[kPortrait], GetPerson(force->GetRulerId()), m_setup.allocator);
    m_tint = MakeForceMarkerTint(force->GetColorIndex());
    // Both marks get the tint, including the one on the hidden page, so that changing the page
    // needs no redraw.
    for (int mark : {kMark0, kMark1}) {
        if (m_sprites[mark] != nullptr) {
            m_sprites[mark]->m_desc.tint = m_tint;
        }
    }
    if (m_minimap != nullptr) {
        m_minimap->SetFocusForce(force);
    }
    // The last tile is left out because its technology depends on the force and has to be searched
    // for.
    for (int t = 0; t < kTileCount - 1; ++t) {
        if (m_tiles[t] != nullptr) {
            m_tiles[t]->SetTechnology(GetTechnologyTable()->GetTechnology(t), force);
        }
    }
    if (m_tiles[kTileCount - 1] != nullptr) {
        // The last tile shows the first of the force's own technologies it may reach.
        CTechnology* own = nullptr;
        // Starts at the number after the common tiles and stops at the first hit. The kind is used
        // as the index for the cap, hence the range test before the call; a cap of 0 rules the
        // technology out.
        for (int t = kTileCount - 1; t <= kLastTechnology && own == nullptr; ++t) {
            CTechnology* candidate = GetTechnologyTable()->GetTechnology(t);
            if (candidate != nullptr && candidate->GetKind() <= CDITechnologyView::kMaxTechnologyId &&
                force->GetTechnologyCap(candidate->GetKind()) > 0) {
                own = candidate;
            }
        }
        // With nothing found both arguments are null, and ShowCurrentPage then keeps the tile
        // hidden.
        m_tiles[kTileCount - 1]->SetTechnology(own, own != nullptr ? force : nullptr);
    }
    UpdateActionButtons();
    // Must follow the tile updates, since a tile's visibility depends on the technology and force
    // it has just been given.
    ShowCurrentPage();
}

// Needs a current force; DrawCurrentObject has checked that before calling.
void CDetailsInfoForce::UpdateActionButtons()
{
    const CForce* force = m_force;
    // A single corps leaves nothing to choose from, so the button needs at least two.
    SetButtonEnabled(m_actions[kCorpsAction], force->GetDistrictCount() > 1);
    const CPerson* ruler = GetPerson(force->GetRulerId());
    // Only the low byte is compared, so both 255 and -1 count as having no rank. A missing ruler
    // disables the button too.
    SetButtonEnabled(m_actions[kRanksAction], ruler != nullptr && (ruler->GetRankIndex() & kNoRank) != kNoRank);
    bool owns = false;
    // An item counts if its holder serves this force or if the force itself is entered as owner.
    // The search ends at the first such item, as only the button's state depends on it.
    for (int i = 0; i < kItemCount && !owns; ++i) {
        const CItem* item = GetItem(i);
        if (item == nullptr) {
            continue;
        }
        const CPerson* holder = GetPerson(item->GetHolderId());
        owns = (holder != nullptr && holder->GetForceIndex() == force->GetIndex()) ||
               item->GetOwnerForce() == force->GetIndex();
    }
    SetButtonEnabled(m_actions[kItemsAction], owns);
}

// The base runs first so that the settings made here prevail. Every page number other than 0 is
// treated as the second page.
void CDetailsInfoForce::ShowCurrentPage()
{
    CDetailsInfoBase::ShowCurrentPage();
    const int page0 = m_currentPage == 0 ? 1 : 0;
    for (int n = 0; n < m_valueCount; ++n) {
        if (m_values[n] != nullptr) {
            const int shown = n < kPage1First ? page0 : 1 - page0;
            m_values[n]->SetVisible(shown);
            // Input follows visibility, because views of both pages lie at the same places and a
            // hidden one must not take the click.
            m_values[n]->SetInputEnabled(shown);
        }
    }
    if (m_minimap != nullptr) {
        m_minimap->SetVisible(page0);
        m_minimap->SetInputEnabled(page0);
    }
    for (int index : {kMark0, kMarkFrame0}) {
        if (m_sprites[index] != nullptr) {
            m_sprites[index]->SetVisible(page0);
        }
    }
    for (int index : {kMark1, kMarkFrame1, kSeparator0, kSeparator1}) {
        if (m_sprites[index] != nullptr) {
            m_sprites[index]->SetVisible(1 - page0);
        }
    }
    for (CDITechnologyView* tile : m_tiles) {
        if (tile != nullptr) {
            // Tiles belong to the second page and also need both a technology and a force, which
            // leaves the last tile out for a force without a technology of its own.
            const int shown = page0 == 0 && tile->GetTechnology() != nullptr && tile->GetForce() != nullptr ? 1 : 0;
            tile->SetVisible(shown);
            tile->SetInputEnabled(shown);
        }
    }
}

void CDetailsInfoForce::OnEvent(ViewEvent& event)
{
    // View ids are offset by the dialog's base, so it is taken off before comparing with the tab
    // constants.
    const int id = event.id - m_setup.idBase;
    // Tab clicks end here and do not reach the base. Without a current force, and for all other
    // events, the base handles them.
    if (m_force != nullptr && event.code == kEventClick && (id == kFirstTab || id == kFirstTab + 1)) {
        SelectPage(id - kFirstTab); // the slide shows the page when it ends
        return;
    }
    CDetailsInfoBase::OnEvent(event);
}

void CDetailsInfoForce::ComposePageTransition()
{
    // If no transition can be started, the page is simply shown at once.
    if (!BeginPageTransition()) {
        ShowCurrentPage();
        return;
    }
    // The split at kPage1First and the sprite lists below must agree with ShowCurrentPage,
    // otherwise a widget would slide with one page and be shown on the other.
    for (int n = 0; n < m_valueCount; ++n) {
        SlideView(m_values[n], n < kPage1First ? 0 : 1);
    }
    SlideView(m_minimap, 0);
    for (CDITechnologyView* tile : m_tiles) {
        SlideView(tile, 1);
    }
    for (int index : {kMarkFrame0, kMark0}) {
        SlideSprite(m_sprites[index], 0);
    }
    for (int index : {kMarkFrame1, kMark1, kSeparator0, kSeparator1}) {
        SlideSprite(m_sprites[index], 1);
    }
}

void CDetailsInfoForce::SetVisible(int flag)
{
    CDetailsInfoBase::SetVisible(flag);
    ShowContentSprites(m_sprites, kSpriteCount, m_title, flag);
    // The sprites of both pages were just switched on, so the other page's have to be hidden
    // again. When hiding, this step is left out, because ShowCurrentPage would turn the current
    // page's parts back on.
    if (flag != 0) {
        ShowCurrentPage();
    }
}

// The sprites are linked before the base attaches, and a failure there does not keep the base from
// running. The result is 1 only if both worked.
int CDetailsInfoForce::AttachSprites()
{
    const int ok = LinkContentSprites(m_sprites, kSpriteCount, m_title);
    return CDetailsInfoBase::AttachSprites() != 0 && ok != 0 ? 1 : 0;
}

// The tiles are children of the content view and are removed from it before the base detaches. The
// transition goes after the views and sprites that were handed to it.
int CDetailsInfoForce::DetachSprites()
{
    DestroyPageIndicators();
    DestroyObjectList();
    FreeActionButtons();
    FreePageTabs();
    FreeMinimap();
    for (CDITechnologyView*& tile : m_tiles) {
        FreeChild(m_contentView, tile, m_setup.allocator);
    }
    FreeSprites();
    FreeValueViews();
    DestroyButtons();
    DestroyPageTransition();
    return CDetailsInfoBase::DetachSprites();
}

int32_t OpenForceDetails(ovgl::IMemoryAllocator* allocator, PickItem* items, int count, CView* owner, int forceId,
                         int frameStyle, int32_t* cancelled, int32_t* exitAction)
{
    CDetailsInfoForce dialog;
    return RunDetailsDialog(dialog, allocator, CDetailsInfoForce::kDialogId, items, count, owner, forceId, frameStyle,
                            cancelled, exitAction);
}

// Opens the same dialog straight on 技法, without the action buttons. Since no action can be chosen,
// the caller gets neither a cancel flag nor an exit action, only the return value.
int32_t OpenForceTechniques(ovgl::IMemoryAllocator* allocator, PickItem* items, int count, CView* owner, int forceId,
                            int frameStyle)
{
    CDetailsInfoForce dialog;
    dialog.SetViewOnly(1);
    return RunDetailsDialog(dialog, allocator, CDetailsInfoForce::kDialogId, items, count, owner, forceId, frameStyle,
                            nullptr, nullptr);
}
