/*
 * Runs a modal list from the binding of the caller's items to the reading of their selected flags.
 * The wrappers fix a column getter, an image kind and a row height and end in CreateListWindow,
 * which sets up a ListSource and a CListBase on its stack and hands them to RunListBase.
 * RunListBase changes the dim, the parent's visibility, the screen layer and the input root,
 * blocks in the modal loop, then takes those changes back. The undo relies on what was saved on
 * the way in, so both halves must change together.
 */
#include "info/list_window_create.h"

#include "info/battle_unit_columns.h"
#include "info/city_columns.h"
#include "info/corps_columns.h"
#include "info/force_columns.h"
#include "info/hisaku_columns.h"
#include "info/item_columns.h"
#include "info/list_window.h"
#include "info/person_columns.h"
#include "info/pick_state.h"
#include "info/rank_columns.h"
#include "info/tactics_columns.h"
#include "info/technique_columns.h"
#include "ovgl/system.h"
#include "platform/err_log_file.h"
#include "ui/image/face_cache.h"
#include "ui/sprite/screen_effect.h"
#include "ui/sprite/sprite_screen.h"
#include "ui/view/display_manager.h"
#include "ui/view/modal_loop.h"
#include "ui/widget/str_button.h"

namespace {

// The image kind that the city, rank, tactics, corps, unit and technique lists pass on to
// CListBase::Create.
constexpr int kNoImagePanel = 8;
constexpr int32_t kDimLevel = 178;
constexpr uint32_t kUndimMs = 500;

// Null when there is no top screen. RunListBase asks once, before it opens a layer of its own, so
// Begin and End reach the same effect even if another screen is on top in between.
CQorvuScreenEffect* TopDim()
{
    CQorvuSpriteScreen* top = GetTopScreen();
    return top != nullptr ? &top->GetScreenEffect(0) : nullptr;
}
constexpr int kOfficerImageKind = 0;
constexpr int kItemImageKind = 2;
constexpr int kForceImageKind = 4;
constexpr int kHisakuImageKind = 3;
constexpr int kRowHeight = 32;
constexpr int kTwoLineRowHeight = 64;

} // namespace

// The caller owns list and source, and both must outlive this blocking call; source must be the
// one the list was made on. A failed build skips the modal loop but still goes through the whole
// teardown, and comes back as -1 just like a cancel.
int RunListBase(CListBase& list, ListSource& source, CView* parent, int layer, ListBuild build, void* context,
                void (*opened)(CListBase& list), int dimScreen, int ownLayer)
{
    const bool stretched = IsListStretched() != 0;
    // A stretched list covers its parent instead of dimming the screen; nested lists only count up.
    CQorvuScreenEffect* dim = stretched || dimScreen == 0 ? nullptr : TopDim();
    if (dim != nullptr) {
        // The dim sits one layer number below the list: a list on layer 5 dims at 4. The layer
        // must be at least 1, since 0 would turn into 4294967295 in the unsigned cast.
        dim->Begin(0, uint32_t(layer - 1), kDimLevel, 0);
    }
    // Remembers whether this call did the hiding, so a parent that was already hidden is not shown
    // by mistake at the end.
    const bool hideParent = parent != nullptr && stretched && parent->IsVisible();
    if (hideParent) {
        parent->SetVisible(0);
    }
    CQorvuDisplayManager* display = GetDisplayManager();
    // The dimmed screen reaches the back buffer before the list shows (and before a layer of the
    // list's own freezes it).
    if (display != nullptr) {
        display->DrawTopScreenSprites();
    }
    // Only the call that opened the layer closes it. The flag also implies that display is not
    // null, which the close below relies on.
    const bool layerOpened = ownLayer != 0 && display != nullptr && display->GetAddedScreenCount() < 2;
    if (layerOpened) {
        display->OpenScreenLayer();
    }
    int32_t result = -1;
    if (build(list, context) != 0) {
        // The previous root is kept so that a list opened from another view gives the input back
        // to that view.
        CView* savedRoot = display != nullptr ? display->GetInputRoot() : nullptr;
        if (display != nullptr) {
            // The list becomes the input root before it opens, so the opened callback already runs
            // with the input in place.
            display->SetInputRoot(&list);
        }
        list.Open();
        if (opened != nullptr) {
            opened(list);
        }
        // Blocks until the list is done. Apart from -1 the loop's value is not passed on; the
        // answer comes from the selected flags.
        result = RunModalLoop(1);
        if (display != nullptr) {
            display->SetInputRoot(savedRoot);
        }
        list.Close();
    } else {
        LogLine("list window: the list cannot be built\n");
    }
    // Also runs for a list that could not be built, and comes before the layer is closed.
    list.ReleaseSprite();
    if (layerOpened) {
        display->CloseScreenLayer();
    }
    if (dim != nullptr) {
        dim->End(kUndimMs, 0);
    }
    ReleaseListSource(&source);
    if (hideParent) {
        // The parent comes back only after the list's sprite is released and its layer closed.
        parent->SetVisible(1);
    }
    // A cancel wins over the flags: items may still be marked as selected, but they are not looked
    // at.
    if (result == -1) {
        return -1;
    }
    // With five rows of which 2 and 4 are selected this gives 2; with none selected it gives 5.
    // For an empty list the result is 0, which equals the count, so callers must compare with the
    // count and not with zero.
    for (uint32_t i = 0; i < source.boundCount; ++i) {
        if (source.boundRows[i].selected != 0) {
            return int(i);
        }
    }
    return int(source.boundCount);
}

// Keeps the source, the list and the build arguments on the stack, which works because RunListBase
// returns only after the list is closed.
int CreateListWindow(const ListColumnPage* pages, PickItem* items, uint32_t count, int minimum, int maximum,
                     int buttonMode, CView* parent, ListColumnGetter getColumn, int imageKind, int layer,
                     int closeStyle, ovgl::IMemoryAllocator* allocator, int rowHeight, const char* disabledNarration)
{
    // Null items are accepted when count is 0, for an empty list. A refusal returns -1 like a
    // cancel; only the log tells them apart.
    if (getColumn == nullptr || pages == nullptr || (items == nullptr && count != 0)) {
        LogLine("list window: no columns, pages or items\n");
        return -1;
    }
    // The portraits of a new list are taken afresh, not from the slots the last list left.
    FlushFaceCache(GetFaceCache());
    ListSource source;
    // The flag is 1 when more than one item may be picked or the button mode is 1: maximum 3 gives
    // 1, maximum 1 with mode 4 gives 0.
    InitListSource(&source, items, count, minimum, maximum, buttonMode, maximum > 1 || buttonMode == 1 ? 1 : 0,
                   getColumn, pages);
    // A null allocator falls back to the root allocator. This has to come before the build
    // arguments are filled, because they read source.allocator.
    BindListSource(&source, allocator != nullptr ? allocator : ovgl::GetRootAllocator());
    // ListBuild is a plain function pointer, so the lambda cannot capture and gets its arguments
    // through this struct. The braces fill it by position, and seven neighbouring ints mean that a
    // swapped pair would still compile.
    struct Build {
        int minimum, maximum, mode, layer, closeStyle, rowHeight, imageKind;
        ovgl::IMemoryAllocator* allocator;
        const char* disabledNarration;
    } b{minimum, maximum, buttonMode, layer, closeStyle, rowHeight, imageKind, source.allocator, disabledNarration};
    CListBase list(&source);
    return RunListBase(
        list, source, parent, layer,
        [](CListBase& l, void* c) {
            const Build& x = *static_cast<const Build*>(c);
            const int built = l.Create(x.allocator, x.minimum, x.maximum, x.mode, uint32_t(x.layer), x.closeStyle,
                                       x.rowHeight, x.imageKind);
            // Why the confirm button is held back, on hover.
            if (built != 0 && l.m_decide != nullptr && x.disabledNarration != nullptr) {
                l.m_decide->SetDisabledNarration(x.disabledNarration);
            }
            return built;
        },
        &b, nullptr);
}

// Of the wrappers here, this one alone forwards a disabledNarration for the confirm button; the
// others pass null.
int CreatePersonListWindow(const ListColumnPage* pages, PickItem* items, uint32_t count, int minimum, int maximum,
                           int buttonMode, CView* parent, int layer, int closeStyle, ovgl::IMemoryAllocator* allocator,
                           const char* disabledNarration)
{
    return CreateListWindow(pages, items, count, minimum, maximum, buttonMode, parent, GetPersonColumn,
                            kOfficerImageKind, layer, closeStyle, allocator, kRowHeight, disabledNarration);
}

int CreatePersonInfoListWindow(PickItem* items, uint32_t count, CView* parent, int layer,
                               ovgl::IMemoryAllocator* allocator)
{
    return CreateListWindow(GetPersonPages(PersonPageSet::kInfo), items, count, 1, 1, 4, parent, GetPersonColumn,
                            kOfficerImageKind, layer, 2, allocator, kRowHeight, nullptr);
}

int CreateCityListWindow(const ListColumnPage* pages, PickItem* items, uint32_t count, int minimum, int maximum,
                         int buttonMode, CView* parent, int layer, int closeStyle, ovgl::IMemoryAllocator* allocator)
{
    return CreateListWindow(pages, items, count, minimum, maximum, buttonMode, parent, GetCityColumn, kNoImagePanel,
                            layer, closeStyle, allocator, kRowHeight, nullptr);
}

int CreateForceListWindow(const ListColumnPage* pages, PickItem* items, uint32_t count, int minimum, int maximum,
                          int buttonMode, CView* parent, int layer, int closeStyle, ovgl::IMemoryAllocator* allocator)
{
    return CreateListWindow(pages, items, count, minimum, maximum, buttonMode, parent, GetForceColumn, kForceImageKind,
                            layer, closeStyle, allocator, kRowHeight, nullptr);
}

int CreateItemListWindow(const ListColumnPage* pages, PickItem* items, uint32_t count, int minimum, int maximum,
                         int buttonMode, CView* parent, int layer, int closeStyle, ovgl::IMemoryAllocator* allocator)
{
    return CreateListWindow(pages, items, count, minimum, maximum, buttonMode, parent, GetItemColumn, kItemImageKind,
                            layer, closeStyle, allocator, kRowHeight, nullptr);
}

int CreateRankListWindow(const ListColumnPage* pages, PickItem* items, uint32_t count, int minimum, int maximum,
                         int buttonMode, CView* parent, int layer, int closeStyle, ovgl::IMemoryAllocator* allocator)
{
    return CreateListWindow(pages, items, count, minimum, maximum, buttonMode, parent, GetRankColumn, kNoImagePanel,
                            layer, closeStyle, allocator, kRowHeight, nullptr);
}

int CreateTacticsListWindow(const ListColumnPage* pages, PickItem* items, uint32_t count, int minimum, int maximum,
                            int buttonMode, CView* parent, int layer, int closeStyle, ovgl::IMemoryAllocator* allocator)
{
    return CreateListWindow(pages, items, count, minimum, maximum, buttonMode, parent, GetTacticsColumn, kNoImagePanel,
                            layer, closeStyle, allocator, kRowHeight, nullptr);
}

int CreateCorpsListWindow(const ListColumnPage* pages, PickItem* items, uint32_t count, int minimum, int maximum,
                          int buttonMode, CView* parent, int layer, int closeStyle, ovgl::IMemoryAllocator* allocator)
{
    return CreateListWindow(pages, items, count, minimum, maximum, buttonMode, parent, GetCorpsColumn, kNoImagePanel,
                            layer, closeStyle, allocator, kRowHeight, nullptr);
}

int CreateUnitListWindow(const ListColumnPage* pages, PickItem* items, uint32_t count, int minimum, int maximum,
                         int buttonMode, CView* parent, int layer, int closeStyle, ovgl::IMemoryAllocator* allocator)
{
    return CreateListWindow(pages, items, count, minimum, maximum, buttonMode, parent, GetBattleUnitColumn,
                            kNoImagePanel, layer, closeStyle, allocator, kRowHeight, nullptr);
}

int CreateTechniqueListWindow(const ListColumnPage* pages, PickItem* items, uint32_t count, int minimum, int maximum,
                              int buttonMode, CView* parent, int layer, int closeStyle,
                              ovgl::IMemoryAllocator* allocator)
{
    return CreateListWindow(pages, items, count, minimum, maximum, buttonMode, parent, GetTechniqueColumn,
                            kNoImagePanel, layer, closeStyle, allocator, kRowHeight, nullptr);
}

// Uses the same column getter and image kind as CreateHisakuStatusListWindow; only the row height
// can differ.
int CreateHisakuListWindow(const ListColumnPage* pages, PickItem* items, uint32_t count, int minimum, int maximum,
                           int buttonMode, CView* parent, int layer, int closeStyle, ovgl::IMemoryAllocator* allocator)
{
    return CreateListWindow(pages, items, count, minimum, maximum, buttonMode, parent, GetHisakuListColumn,
                            kHisakuImageKind, layer, closeStyle, allocator, kRowHeight, nullptr);
}

int CreateHisakuStatusListWindow(const ListColumnPage* pages, PickItem* items, uint32_t count, int minimum, int maximum,
                                 int buttonMode, CView* parent, int layer, int closeStyle,
                                 ovgl::IMemoryAllocator* allocator)
{
    // Compares the address of the page array, not its content: a copy of the pick pages would get
    // the 64-pixel rows.
    const int rowHeight = pages == GetHisakuPickPages() ? kRowHeight : kTwoLineRowHeight;
    return CreateListWindow(pages, items, count, minimum, maximum, buttonMode, parent, GetHisakuListColumn,
                            kHisakuImageKind, layer, closeStyle, allocator, rowHeight, nullptr);
}
