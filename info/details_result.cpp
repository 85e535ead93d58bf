/*
 * Presents the outcomes of one city's facilities as a modal list, one row per result, and words
 * each outcome as a sentence. FillRows gathers the result pointers into m_objects, Open hands that
 * array to CRenderResult and the renderer to the scroll view, and RenderPage uses a record's row
 * number to find its result again. The renderer borrows the array from the dialog, so the dialog
 * has to outlive it. SetCity must run before Open, because Open fills the rows and fixes their
 * count. The renderer holds the icon image set from CreateRowSurface until it is released.
 */
#include "info/details_result.h"

#include <cstdio>

#include "blit/surface.h"
#include "info/details_base.h"
#include "info/result_columns.h"
#include "ovgl/memory_allocator.h"
#include "ovgl/system.h"
#include "platform/err_log_file.h"
#include "ui/draw/draw_utils.h"
#include "ui/image/image_set_cache.h"
#include "ui/message/message_request.h"
#include "ui/sprite/image_sprite.h"
#include "ui/sprite/sprite_manager.h"
#include "ui/text/text_area.h"
#include "ui/view/view_objects.h"
#include "ui/widget/dialog_controls.h"
#include "ui/widget/param_view.h"
#include "world/city.h"
#include "world/district.h"
#include "world/force.h"
#include "world/house.h"
#include "world/person.h"
#include "world/person_tables.h"
#include "world/reference_tables.h"

namespace {

constexpr Size kRowSize{912, 30};
// Bars in row coordinates, laid end to end: 90 + 140 + 130 + 550 = 910 of the 912 pixels. They
// repeat the widths of kHeadings, whose x values less 49 give 0, 90, 230 and 360, so a changed
// column must be changed in both tables.
constexpr Rect kRowBars[] = {{0, 24, 90, 10}, {90, 24, 140, 10}, {230, 24, 130, 10}, {360, 24, 550, 10}};
constexpr int kBarSet = 72, kBarFirst = 747, kBarLast = 749;
constexpr int kIconSet = 97;
constexpr Rect kFrameRect{48, 15, 912, 392};
constexpr int kFrameSet = 70, kFrameFirst = 735, kFrameLast = 743;
constexpr int kSeparatorSet = 73, kSeparatorFirst = 750, kSeparatorLast = 752;
// Relative to the list frame, which starts at x 48. The first separator is 8 wide and covers 135
// to 143 in the dialog, centred on the heading border at 139; the other two straddle 279 and 409
// in the same way.
constexpr int kSeparatorX[] = {87, 227, 357};
// The bottom edge, 45 + 362 = 407, meets that of the frame, 15 + 392. Twelve rows of 30 fit in
// whole, with 2 pixels over.
constexpr Rect kListRect{48, 45, 928, 362};
constexpr int kTextY = 5;
// Used as a mask as well as a value: a design index with all seven low bits set counts as empty,
// so 0xFF is skipped just like 0x7F.
constexpr int kEmptyDesign = 0x7F;
constexpr int kTechnologyForYield = 12;
constexpr int kItemGain = 10; // value 1 of a gain that names an item

// The label stays 5 pixels clear of both ends of its heading: in the first one it runs from 5 to
// 85 of 90.
struct Heading {
    Rect rect;
    int labelX, labelWidth;
};
constexpr Heading kHeadings[CDetailsInfoResult::kHeadingCount] = {
    {{49, 16, 90, 30}, 5, 80},
    {{139, 16, 140, 30}, 5, 130},
    {{279, 16, 130, 30}, 5, 120},
    {{409, 16, 550, 30}, 5, 540},
};

// Outcome kinds of a facility design.
enum Outcome { kGold, kFood, kRecruits, kSiege, kSecretHouse, kResearch, kGain, kFame };

// A column without a definition or without a getter gives an empty string, so the result can go
// straight to a "%s".
const char* ColumnText(int column, const CResult* result)
{
    const ListColumnDef* def = GetResultColumn(column);
    return def != nullptr && def->getText != nullptr ? def->getText(result) : "";
}

} // namespace

// The request is set up first and its arguments are filled afterwards. The caller owns it and gets
// the same pointer back.
MessageRequest* MakeNumbersMessage(MessageRequest* request, int messageId, int a, int b, int c)
{
    MakeMessageRequest(messageId, request);
    SetMessageNumberArg(request, 0, a);
    SetMessageNumberArg(request, 1, b);
    SetMessageNumberArg(request, 2, c);
    return request;
}

// Object and number arguments are counted separately, so object 0 and number 0 stand side by side.
// Note that the object call takes the request last and the number call takes it first.
MessageRequest* MakeObjectNumbersMessage(MessageRequest* request, int messageId, CObject* object, int a, int b, int c)
{
    MakeMessageRequest(messageId, request);
    SetMessageObjectArg(object, 0, request);
    SetMessageNumberArg(request, 0, a);
    SetMessageNumberArg(request, 1, b);
    SetMessageNumberArg(request, 2, c);
    return request;
}

// Either object may be null, in which case its argument is left unset; the two numbers are set
// regardless.
MessageRequest* MakeGainMessage(MessageRequest* request, CObject* first, CObject* second, int a, int b)
{
    MakeMessageRequest(10437, request);
    if (first != nullptr) {
        SetMessageObjectArg(first, 0, request);
    }
    if (second != nullptr) {
        SetMessageObjectArg(second, 1, request);
    }
    SetMessageNumberArg(request, 0, a);
    SetMessageNumberArg(request, 1, b);
    return request;
}

// Returns an empty string, never null, when there is no result, no design, no known kind or no
// text. The sentence is built in storage, which RenderPage keeps on its stack until the text is
// drawn.
const char* GetResultOutcomeText(const CResult* result, MessageRequest* storage)
{
    const CHouseDesign* design =
        result != nullptr ? GetHouseDesignTable()->GetHouseDesign(result->GetDesignIndex()) : nullptr;
    if (design == nullptr) {
        return "";
    }
    const int v1 = result->GetOutcome(), v2 = result->GetValue(), v3 = result->GetSecondValue();
    CTechnology* yieldTechnology = GetTechnologyTable()->GetTechnology(kTechnologyForYield);
    // The kinds are matched by position in Outcome, counted from zero, so reordering that enum
    // would pair designs with the wrong messages. The three result values change their meaning
    // with the kind.
    switch (design->GetKind()) {
    case kGold:
        MakeObjectNumbersMessage(storage, 10429, yieldTechnology, v1, v2, v3);
        break;
    case kFood:
        MakeObjectNumbersMessage(storage, 10430, yieldTechnology, v1, v2, v3);
        break;
    case kRecruits:
        MakeObjectNumbersMessage(storage, 10432, yieldTechnology, v1, v2, v3);
        break;
    case kSiege:
        MakeNumbersMessage(storage, 10433, v1, v2, v3);
        break;
    case kSecretHouse: {
        MakeMessageRequest(10434, storage);
        if (CCity* city = GetCity(v3)) {
            SetMessageObjectArg(city, 0, storage);
        }
        // The result names a district, the district its force, and the force its active hisaku. A
        // gap anywhere in this chain ends in null, and the argument is then not set.
        const CDistrict* corps = GetDistrict(result->GetDistrictIndex());
        const CForce* force = corps != nullptr ? GetForce(corps->GetForceIndex()) : nullptr;
        if (CHisaku* hisaku = force != nullptr ? GetHisakuTable()->GetHisaku(force->GetActiveHisaku()) : nullptr) {
            SetMessageObjectArg(hisaku, 0, storage);
        }
        SetMessageNumberArg(storage, 0, v1);
        break;
    }
    case kResearch:
        MakeMessageRequest(10436, storage);
        // Here the second value is a technology index and supplies the object, so just the first
        // and third values go in as numbers 0 and 1.
        if (CTechnology* technology = GetTechnologyTable()->GetTechnology(v2)) {
            SetMessageObjectArg(technology, 0, storage);
        }
        SetMessageNumberArg(storage, 0, v1);
        SetMessageNumberArg(storage, 1, v3);
        break;
    case kGain: {
        // The first value decides which table the second one indexes: 10 with 57 looks up item 57,
        // while 3 with 57 looks up person 57. The cast gives both branches a common type.
        CObject* gained = v1 == kItemGain ? static_cast<CObject*>(GetItem(v2)) : GetPerson(v2);
        MakeGainMessage(storage, gained, nullptr, v1, v2);
        break;
    }
    case kFame:
        MakeNumbersMessage(storage, 10431, v1, v2, v3);
        break;
    default:
        // Leaves before GetMessageText, because no message has been put into storage on this path.
        return "";
    }
    const char* text = GetMessageText(storage);
    return text != nullptr ? text : "";
}

CRenderResult::~CRenderResult()
{
    ReleaseScrollRenderSurface(this);
}

// Prepares one row background that ResetPage blends into the pages, so the bars are not drawn anew
// for each row. It releases first and can therefore be called again. If the surface cannot be
// made, m_rowSurface stays null and rows appear without bars.
void CRenderResult::CreateRowSurface(ovgl::IMemoryAllocator* allocator)
{
    ReleaseScrollRenderSurface(this);
    m_rowAllocator = allocator;
    CQorvuSurface* surface = NewSurface(allocator);
    if (surface == nullptr || !surface->Create(kRowSize.w, kRowSize.h, allocator)) {
        DeleteSurface(surface);
        LogLine("facility results: no row surface\n");
    } else {
        surface->SetFlags(uint16_t(surface->Flags() | kSurfaceHasAlpha));
        surface->FillRect(Rect{0, 0, kRowSize.w, kRowSize.h}, 0, 0);
        if (LoadImageSet(kBarSet) != 0) {
            for (const Rect& bar : kRowBars) {
                DrawImageFrame(kBarFirst, kBarLast, &surface, bar, 0, allocator, BlitOp::Blend);
            }
            // The bars are now pixels in the row surface, so their set can go at once, unlike the
            // icon set below.
            ReleaseImageSet(kBarSet);
        }
        m_rowSurface = surface;
    }
    // The return value is kept as the record of the hold; zero means there is nothing to give
    // back. This runs even when the row surface failed.
    m_setHeld = LoadImageSet(kIconSet);
}

// Accepts null, since FreeParts calls it whether or not a renderer was made. Clearing both fields
// lets the destructor run it again after FreeParts without a second release.
void ReleaseScrollRenderSurface(CRenderResult* renderer)
{
    if (renderer == nullptr) {
        return;
    }
    DeleteSurface(renderer->m_rowSurface);
    renderer->m_rowSurface = nullptr;
    // Only a hold this renderer took is dropped: a second release must not free another user's set.
    if (renderer->m_setHeld != 0) {
        ReleaseImageSet(kIconSet);
        renderer->m_setHeld = 0;
    }
}

void CRenderResult::ResetPage(CImageSprite* page)
{
    CQorvuSurface* surface = page != nullptr ? page->GetOwnSurface() : nullptr;
    if (surface == nullptr) {
        return;
    }
    // The page is wiped before the background is blended in; otherwise text from an earlier
    // drawing would show through.
    surface->FillRect(Rect{0, 0, surface->Width(), surface->Height()}, 0, 0);
    if (m_rowSurface != nullptr) {
        const Rect all{0, 0, kRowSize.w, kRowSize.h};
        BlitRectAlpha(all, all, surface, m_rowSurface, kNoGlobalAlpha, BlitFilter::None, BlitOp::Blend);
    }
}

void CRenderResult::RenderPage(CImageSprite* page, const ScrollPageRecord& record)
{
    const int row = record.row.row;
    // The row is checked against the capacity, not the row count: FillRows leaves null in the
    // entries past the count, and a null result returns before the page is touched.
    const CResult* result = m_objects != nullptr && row >= 0 && row < CDetailsInfoResult::kRowCapacity
                                ? static_cast<const CResult*>(m_objects[row])
                                : nullptr;
    CQorvuSurface* surface = page != nullptr ? page->GetOwnSurface() : nullptr;
    if (surface == nullptr || result == nullptr) {
        return;
    }
    ResetPage(page);
    const CHouseDesign* design = GetHouseDesignTable()->GetHouseDesign(result->GetDesignIndex());
    // The background is already in place here, so a result without a design shows as a bare row.
    if (design == nullptr) {
        return;
    }
    CTextArea area(surface);
    area.SetFontSize(0);
    ApplyTextStyle(0, &area);
    area.m_wrap = 0;
    // 45 and 295 are the middles of the first and third bars: 0 + 90 / 2 and 230 + 130 / 2. The
    // level shares the second bar with the text at 145.
    area.DrawFormatAnchored(45, 2, kTextY, "%s", ColumnText(0, result));
    area.DrawFormatAnchored(145, 2, kTextY, "%s", ColumnText(1, result));
    area.DrawFormatAnchored(175, 0, kTextY, "Lv%d", design->GetLevel());
    area.DrawFormatAnchored(295, 2, kTextY, "%s", ColumnText(2, result));
    MessageRequest request;
    const char* sentence = GetResultOutcomeText(result, &request);
    if (sentence[0] != '\0') {
        area.DrawFormatAnchored(385, 0, kTextY, "%s", sentence);
    }
}

CDetailsInfoResult::~CDetailsInfoResult()
{
    FreeParts();
    DestroyButtons();
}

// An index without a city leaves m_city null, and FillRows then produces an empty list.
void CDetailsInfoResult::SetCity(int index)
{
    m_cityIndex = index;
    m_city = GetCity(index);
}

CResult* CDetailsInfoResult::GetRowResult(int row) const
{
    return row >= 0 && row < m_rowCount ? static_cast<CResult*>(m_objects[row]) : nullptr;
}

// Resets the full capacity before filling, so no pointer from an earlier city survives past
// m_rowCount. Row i carries the number i, which is what RenderPage uses as its index into
// m_objects.
void CDetailsInfoResult::FillRows()
{
    m_rowCount = 0;
    for (int i = 0; i < kRowCapacity; ++i) {
        m_rows[i] = ScrollRowRecord{i, {0, 0, 0}};
        m_objects[i] = nullptr;
    }
    if (m_city == nullptr) {
        return;
    }
    // The result table is divided into blocks of kRowCapacity entries, one per city index: city 3
    // starts at 3 * kRowCapacity.
    const int first = kRowCapacity * m_city->GetIndex();
    for (int j = first; j < first + m_city->GetHouseSlotCount() && m_rowCount < kRowCapacity; ++j) {
        CResult* result = GetResultTable()->GetResult(j);
        if (result == nullptr || (result->GetDesignIndex() & kEmptyDesign) == kEmptyDesign ||
            result->GetDistrictIndex() != m_city->GetDistrictIndex()) {
            continue; // an empty slot, or a result of the corps that held the city before
        }
        // Kept results are packed without gaps: if slots 0 and 2 pass the test, they become rows 0
        // and 1.
        m_objects[m_rowCount++] = result;
    }
}

// Builds the parts in order of need: the rows before the row source that carries their count, and
// the renderer before the list that draws through it. A part that fails is logged or passed over,
// and the dialog still opens.
void CDetailsInfoResult::Open()
{
    ovgl::IMemoryAllocator* allocator = m_setup.allocator;
    BuildFrame();
    m_frame = NewViewObject<CImageSprite>(allocator);
    if (m_frame == nullptr || m_frame->Create(allocator, FieldPoint{kFrameRect.x, kFrameRect.y}, m_setup.priority + 1,
                                              Size{kFrameRect.w, kFrameRect.h}, m_contentView, 1) == 0) {
        DeleteViewObject(allocator, m_frame);
        LogLine("facility results: the list frame could not be made\n");
    } else {
        CQorvuSurface* surface = m_frame->GetOwnSurface();
        if (LoadImageSet(kFrameSet) != 0) {
            DrawImageFrame(kFrameFirst, kFrameLast, &surface, Rect{0, 0, kFrameRect.w, kFrameRect.h}, 0, allocator,
                           BlitOp::Blend);
            ReleaseImageSet(kFrameSet);
        }
        if (LoadImageSet(kSeparatorSet) != 0) {
            for (int x : kSeparatorX) {
                DrawImageFrame(kSeparatorFirst, kSeparatorLast, &surface, Rect{x, 1, 8, 390}, 0, allocator,
                               BlitOp::Blend);
            }
            ReleaseImageSet(kSeparatorSet);
        }
    }
    CreateButtons();
    for (int i = 0; i < kHeadingCount && m_contentView != nullptr; ++i) {
        const Heading& h = kHeadings[i];
        CParamView2* view = NewViewObject<CParamView2>(allocator);
        if (view == nullptr) {
            continue;
        }
        // The ids follow the base id directly: with the base 0x10000 from OpenFacilityResults the
        // headings get 0x10001 to 0x10004.
        view->Create(h.rect, allocator, m_setup.idBase + 1 + i, m_setup.priority + 0x1000,
                     ParamViewStyle{h.labelX, h.labelWidth, 2, 0, 0, 0, ParamViewFlags::kSlim}, m_contentView);
        m_contentView->AddChild(view);
        view->SetLabelFromRecord(GetResultColumn(i));
        m_headings[i] = view;
    }
    FillRows();
    m_renderer = NewViewObject<CRenderResult>(allocator);
    if (m_renderer != nullptr) {
        m_renderer->CreateRowSurface(allocator);
        // The array itself is shared, not copied, so the renderer sees whatever FillRows last
        // stored.
        m_renderer->m_objects = m_objects;
    }
    m_rowSource = ScrollRowSource{uint32_t(m_rowCount), {}, kRowSize.w, kRowSize.h, m_rows};
    if (m_renderer != nullptr && m_contentView != nullptr) {
        m_list = NewViewObject<CScrollView>(allocator);
    }
    if (m_list != nullptr) {
        m_list->m_options =
            CScrollView::kNoRowMarks | CScrollView::kNoPressRedraw | CScrollView::kSilentPress | CScrollView::kHideBar;
        if (m_list->Create(allocator, m_setup.idBase + kResultList, m_setup.priority + 1, m_renderer, m_contentView,
                           kListRect, m_rowSource) == 0) {
            LogLine("facility results: the list could not be made\n");
        } else {
            m_list->m_parent = nullptr; // Create only names the parent
            m_contentView->AddChild(m_list);
            m_list->SetVisible(0);
            m_list->SetVisible(1);
            m_list->ShowRows(1);
        }
    }
    CStrategyBaseCmdDialog2::Open();
}

// Called from both DetachSprites and the destructor. The list goes before the renderer because it
// was created with a pointer to it. The root allocator steps in when the setup holds none.
void CDetailsInfoResult::FreeParts()
{
    ovgl::IMemoryAllocator* allocator = m_setup.allocator != nullptr ? m_setup.allocator : ovgl::GetRootAllocator();
    if (m_frame != nullptr) {
        m_frame->Release();
    }
    DeleteViewObject(allocator, m_frame);
    for (CParamView2*& heading : m_headings) {
        FreeChild(m_contentView, heading, allocator);
    }
    if (m_list != nullptr) {
        m_list->ReleaseParts();
    }
    FreeChild(m_contentView, m_list, allocator);
    ReleaseScrollRenderSurface(m_renderer);
    DeleteViewObject(allocator, m_renderer);
}

int CDetailsInfoResult::AttachSprites()
{
    ReinsertChild(m_contentView);
    int ok = 1;
    // A frame that already has a manager is not added again, so repeated attaching does not enter
    // it twice. A failure here does not stop the base class from attaching; it just turns the
    // return value into 0.
    if (m_frame != nullptr && m_frame->GetManager() == nullptr && AddSpriteToTopScreen(m_frame) == 0) {
        ok = 0;
    }
    return CStrategyBaseCmdDialog2::AttachSprites() != 0 && ok != 0 ? 1 : 0;
}

// Frees the parts instead of merely hiding them, so Open has to build them again before the dialog
// can be shown anew.
int CDetailsInfoResult::DetachSprites()
{
    FreeParts();
    DestroyButtons();
    return CStrategyBaseCmdDialog2::DetachSprites();
}

void OpenFacilityResults(ovgl::IMemoryAllocator* allocator, CView* owner, int cityIndex)
{
    CDetailsInfoResult dialog;
    DialogSetup setup;
    InitDialogSetup(&setup);
    setup.allocator = ovgl::GetGeneralArenaOrRoot(allocator);
    setup.priority = 0x59000;
    setup.width = 1024;
    // The frame height of 392 with a margin of 15 above and below gives 422.
    setup.height = 422;
    setup.idBase = 0x10000;
    setup.dialogId = CDetailsInfoResult::kDialogId;
    dialog.Setup(setup);
    dialog.SetCity(cityIndex);
    dialog.m_dialogOptions |= CQorvuDialog::kSecondButton;
    dialog.DoModalOver(owner);
}
