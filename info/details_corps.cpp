/*
 * Shows one corps on a single 基本 page beside a list of corps to pick from. Open builds the frame,
 * value views, pictures, minimap, buttons and list, then draws once; later draws only put new
 * text, tint and portrait into those same parts. The current corps is held as an id and a table
 * pointer that are set together, and drawing reads only the pointer. Most values come through the
 * corps columns, while the name line and the rank are composed by hand. DetachSprites takes
 * everything down again.
 */
#include "info/details_corps.h"

#include <cstdio>

#include "info/corps_columns.h"
#include "info/details_minimap_view.h"
#include "info/list_column.h"
#include "ovgl/system.h"
#include "ui/draw/draw_utils.h"
#include "ui/image/image_set_cache.h"
#include "ui/sprite/image_sprite.h"
#include "ui/view/view_objects.h"
#include "world/district.h"
#include "world/force.h"
#include "world/person.h"
#include "world/person_tables.h"

namespace {

// A row is as wide as the list, and 320 / 32 gives ten rows in view at once.
constexpr Rect kListRect{32, 42, 116, 320};
constexpr Size kRow{116, 32};
constexpr Rect kRowBar{0, 24, 100, 8};
constexpr int kColFullName = 1, kColReading = 2;

constexpr ParamViewStyle kNameStyle{30, 220, 0, 0, 0, 0, 2};
constexpr ParamViewStyle kText{10, 40, 2, 70, 80, 0, 0};
constexpr ParamViewStyle kSmall{10, 40, 2, 70, 40, 1, 0};
constexpr ParamViewStyle kFigure{10, 40, 2, 70, 80, 1, 0};
constexpr ParamViewStyle kPurse{10, 80, 2, 110, 80, 1, 0};
constexpr ParamViewStyle kPolicy{10, 80, 2, 110, 80, 0, 0};
constexpr ParamViewStyle kOrder{10, 80, 2, 110, 80, 2, 0};

// Indexed by the sprite enum, as is kPicturePriority, so all three must keep one order. The frame
// at (199,15) is 24 wide and the mark at (201,17) is 20, which leaves a border of 2 pixels on
// every side.
constexpr Rect kPictures[CDetailsInfoDistrict::kSpriteCount] = {
    {0, 10, 162, 32}, {206, 51, 96, 122}, {201, 17, 20, 20}, {199, 15, 24, 24}};
constexpr uint32_t kPicturePriority[CDetailsInfoDistrict::kSpriteCount] = {3, 1, 3, 2};
constexpr int kPlateSet = 74, kPlateFirst = 753, kPlateLast = 755;
constexpr int kMarkSet = 85, kColourMarkImage = 1096, kMarkFrameImage = 1097;

// The position in this table is the view number. DrawCurrentObject writes views 0 and 2 by number
// and blanks from kFirstOrder (16, the first kPolicy row) to the end, so inserting a row means
// moving those numbers too. Rows with column -1 get their text there by hand.
const DetailsValueSpec kValues[CDetailsInfoDistrict::kValueCount] = {
    {{191, 9, 260, 36}, kNameStyle, -1, nullptr, true},
    {{451, 9, 170, 36}, kText, 3},
    {{611, 9, 170, 36}, kText, -1, "官爵", true},
    {{311, 49, 130, 36}, kSmall, 4},
    {{311, 79, 130, 36}, kSmall, 5},
    {{431, 49, 170, 36}, kFigure, 7},
    {{431, 79, 170, 36}, kFigure, 8},
    {{431, 109, 170, 36}, kFigure, 25},
    {{431, 139, 170, 36}, kFigure, 26},
    {{591, 49, 210, 36}, kPurse, 9},
    {{591, 79, 210, 36}, kPurse, 10},
    {{591, 109, 210, 36}, kPurse, 11},
    {{591, 139, 210, 36}, kPurse, 13, "予想金"},
    {{791, 49, 210, 36}, kPurse, 14},
    {{791, 79, 210, 36}, kPurse, 15},
    {{791, 109, 210, 36}, kPurse, 18, "予想兵糧"},
    {{191, 209, 210, 36}, kPolicy, 19},
    {{191, 239, 210, 36}, kPolicy, 20},
    {{191, 269, 210, 36}, kPolicy, 21},
    {{191, 299, 210, 36}, kPolicy, 22},
    {{391, 209, 210, 36}, kOrder, 30},
    {{391, 239, 210, 36}, kOrder, 31},
    {{391, 269, 210, 36}, kOrder, 32},
    {{391, 299, 210, 36}, kOrder, 33},
    {{591, 209, 210, 36}, kOrder, 34},
    {{591, 239, 210, 36}, kOrder, 35},
    {{591, 269, 210, 36}, kOrder, 36},
    {{591, 299, 210, 36}, kOrder, 37},
};

// An unknown column, or one without a text getter, gives an empty string, so the result can go
// straight into formatting. The corps is passed on untested; callers check it first.
const char* ColumnText(int column, const CDistrict* corps)
{
    const ListColumnDef* def = GetCorpsColumn(column);
    return def != nullptr && def->getText != nullptr ? def->getText(corps) : "";
}

} // namespace

// A row without an object is still drawn, with a null text in place of the name.
void CRenderDistrict::RenderPage(CImageSprite* page, const ScrollPageRecord& record)
{
    const CDistrict* corps = static_cast<const CDistrict*>(RowObject(record));
    DrawRow(page, record, corps != nullptr ? ColumnText(kColFullName, corps) : nullptr);
}

// The row surface must have the same size as the rows that Open passes to BuildObjectList, hence
// kRow in both. Returns null when the renderer could not be allocated.
CRenderScrollSpriteDIBase* CDetailsInfoDistrict::CreateRenderer()
{
    CRenderDistrict* renderer = NewViewObject<CRenderDistrict>(m_setup.allocator);
    if (renderer != nullptr) {
        renderer->CreateRowSurface(m_setup.allocator, kRow, kRowBar);
    }
    return renderer;
}

// Only changes the selection; nothing is redrawn until DrawCurrentObject runs. If the lookup gives
// null, that method returns early and the page keeps its former contents.
void CDetailsInfoDistrict::SetCurrentCorps(int corpsId)
{
    m_corpsId = corpsId;
    m_corps = GetDistrict(corpsId);
}

// The cast itself proves nothing, so the object is accepted only if the table holds this very
// pointer under its index. A refusal leaves the current corps as it was.
bool CDetailsInfoDistrict::SetCurrentObject(CObject* object)
{
    const CDistrict* corps = static_cast<const CDistrict*>(object);
    if (corps == nullptr || GetDistrict(corps->GetIndex()) != corps) {
        return false;
    }
    SetCurrentCorps(corps->GetIndex());
    return true;
}

CObject* CDetailsInfoDistrict::GetCurrentObject() const
{
    return m_corps;
}

void CDetailsInfoDistrict::DrawCurrentObject()
{
    const CDistrict* corps = m_corps;
    if (corps == nullptr) {
        return;
    }
    // Has to come first: the order and policy views have columns of their own, and the blanking
    // for a ruler's corps below must have the last word.
    FillColumnValues(corps);
    char name[16];
    char reading[32];
    char line[kValueTextBytes];
    // Fixed widths keep the reading at the same place for every corps: 8 bytes of name, two blanks
    // and 24 bytes of reading make 34 bytes plus the terminator.
    CutAndPadText(ColumnText(kColFullName, corps), 8, name);
    CutAndPadText(ColumnText(kColReading, corps), 24, reading);
    std::snprintf(line, sizeof line, "%s  %s", name, reading);
    SetValueLabel(0, line);

    const CPerson* commander = GetPerson(corps->GetCommanderId());
    // Without a commander there is no rank to look up, and the view is emptied so that the
    // previous corps' rank does not stay.
    const CRank* rank = commander != nullptr ? GetRank(commander->GetRankIndex()) : nullptr;
    SetValueText(2, rank != nullptr ? GetRecordName(rank) : "");
    if (corps->IsRulerDistrict()) {
        // The ruler's own corps follows no policy of its own: the values go, the labels stay.
        for (int n = kFirstOrder; n < kValueCount; ++n) {
            SetValueText(n, "");
        }
    }
    DrawDetailsPortrait(m_sprites[kPortrait], commander, m_setup.allocator);
    // While the dialog is hidden the portrait is left alone, otherwise a redraw could bring it up
    // by itself.
    if (m_sprites[kPortrait] != nullptr && IsVisible()) {
        m_sprites[kPortrait]->SetVisible(commander != nullptr ? 1 : 0);
    }
    const CForce* force = GetForce(corps->GetForceIndex());
    // The mark's image is drawn once in Open; changing corps only changes its tint. The frame
    // keeps its own colours.
    if (force != nullptr && m_sprites[kForceMark] != nullptr) {
        m_sprites[kForceMark]->m_desc.tint = MakeForceMarkerTint(force->GetColorIndex());
    }
    if (m_minimap != nullptr) {
        m_minimap->SetFocusCorps(m_corps);
    }
    ShowCurrentPage();
}

// Once the base destructor runs, overrides of this class are no longer reached, so its own sprites
// have to be freed here.
CDetailsInfoDistrict::~CDetailsInfoDistrict()
{
    FreeParts();
}

void CDetailsInfoDistrict::FreeParts()
{
    for (CImageSprite*& sprite : m_sprites) {
        FreeContentSprite(sprite);
    }
    FreeTitleSprite(m_title);
}

void CDetailsInfoDistrict::SetVisible(int flag)
{
    CDetailsInfoBase::SetVisible(flag);
    ShowContentSprites(m_sprites, kSpriteCount, m_title, flag);
    ShowCurrentPage();
}

// Both links are always attempted, because the first result is stored before the test; 1 is
// returned only if both succeeded.
int CDetailsInfoDistrict::AttachSprites()
{
    const int ok = LinkContentSprites(m_sprites, kSpriteCount, m_title);
    return CDetailsInfoBase::AttachSprites() != 0 && ok != 0 ? 1 : 0;
}

// The corps must be set beforehand, since the list is built around m_corps. Drawing comes last
// because it writes into the views, sprites and minimap made here.
void CDetailsInfoDistrict::Open()
{
    BuildFrame();
    CreateButtons();
    BuildValueViews(kValues, kValueCount, &GetCorpsColumn);
    for (int i = 0; i < kSpriteCount; ++i) {
        m_sprites[i] = MakeContentSprite(kPictures[i], kPicturePriority[i]);
    }
    // Draws into the sprite's own surface, so the target starts at 0,0 and not at the sprite's
    // place on the page. A sprite that could not be made is skipped.
    const auto frame = [&](int n, int first, int last) {
        CQorvuSurface* surface = m_sprites[n] != nullptr ? m_sprites[n]->GetOwnSurface() : nullptr;
        if (surface != nullptr) {
            DrawImageFrame(first, last, &surface, Rect{0, 0, kPictures[n].w, kPictures[n].h}, 0, m_setup.allocator,
                           BlitOp::Blend);
        }
    };
    // The image set is needed only while drawing, so it is released at once. If it cannot be
    // loaded, the dialog opens without that picture.
    if (LoadImageSet(kPlateSet) != 0) {
        frame(kTitlePlate, kPlateFirst, kPlateLast);
        ReleaseImageSet(kPlateSet);
    }
    if (LoadImageSet(kMarkSet) != 0) {
        frame(kForceMark, kColourMarkImage, kColourMarkImage);
        frame(kForceMarkFrame, kMarkFrameImage, kMarkFrameImage);
        ReleaseImageSet(kMarkSet);
    }
    m_title = MakeTitleSprite("軍団");
    MakeBasicPageTab();
    BuildMinimap(kMinimapId);
    MakeActionButton(kCitiesAction, "都市");
    MakeActionButton(kOfficersAction, "武将");
    BuildObjectList(kListRect, kRow, m_corps);
    CDetailsInfoBase::Open();
    DrawCurrentObject();
}

// The parts made by this class go first and the base detaches last.
int CDetailsInfoDistrict::DetachSprites()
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

int32_t OpenCorpsDetails(ovgl::IMemoryAllocator* allocator, PickItem* items, int count, CView* owner, int corpsId,
                         int frameStyle, int32_t* cancelled, int32_t* exitAction)
{
    CDetailsInfoDistrict dialog;
    return RunDetailsDialog(dialog, allocator, CDetailsInfoDistrict::kDialogId, items, count, owner, corpsId,
                            frameStyle, cancelled, exitAction);
}
