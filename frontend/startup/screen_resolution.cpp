/*
 * Lists the display modes that fit the screen as full-screen and window rows, lets the player
 * click one, then switches to it and stores it. RunOver clears the settings page and opens the
 * modal list; Open counts the modes, fills both lists and joins them into one row table. The
 * renderer looks rows up in that table by index, and a click copies the entry out before the lists
 * are freed. RunSettingsDialog reads the settings dialog's chosen mode and hands it to
 * ApplyChosenScreenMode. The row table must outlive the scroll view built on it, so DetachSprites
 * deletes the view first.
 */
#include "frontend/startup/screen_resolution.h"

#include <algorithm>
#include <new>

#include "blit/surface.h"
#include "frontend/startup/config_edit_manager.h"
#include "frontend/startup/menu_background.h"
#include "frontend/startup/settings_dialog.h"
#include "frontend/startup/startup_titles.h"
#include "host/window.h"
#include "ovgl/memory_allocator.h"
#include "ovgl/system.h"
#include "platform/display_checks.h"
#include "platform/err_log_file.h"
#include "platform/main_window.h"
#include "platform/registry_settings.h"
#include "platform/text_format.h"
#include "ui/draw/button_images.h"
#include "ui/draw/draw_utils.h"
#include "ui/image/image_set_cache.h"
#include "ui/sprite/image_sprite.h"
#include "ui/sprite/sprite_manager.h"
#include "ui/view/display_manager.h"
#include "ui/view/modal_loop.h"
#include "ui/view/view_objects.h"
#include "ui/widget/image_button.h"
#include "ui/widget/param_view.h"
#include "ui/widget/yes_no_window.h"

namespace {

// Both enumeration loops stop at this index, so the list builder looks no further than the count
// that sized its arrays.
constexpr int kMaxModes = 500;
constexpr int kLargestWidth = 1920, kLargestHeight = 1200;
constexpr ScreenModeEntry kFixedWindowSizes[] = {{0, 1024, 576}, {0, 1280, 720}};
constexpr int kHelpTopic = 308;
constexpr int kPlateImageSet = 83;
constexpr int kCancelButtonGroup = 843;
constexpr int kPanelSet = 70, kPanelFirst = 735, kPanelLast = 743;
constexpr int kRowBarSet = 72, kRowBarFirst = 747, kRowBarLast = 749;
// The bar fills the bottom of a row: 26 + 8 = 34, the row height, across the full row width of
// 400.
constexpr Rect kRowBar{0, 26, 400, 8};
constexpr int kListHeldSet = 97;
constexpr int kPlainRowStyle = 0, kHoveredRowStyle = 31;

// Gives null for a missing allocator, a count of 0 or less, or a failed allocation. FreeLists
// hands the blocks back without running destructors, so T must not need one.
template <class T> T* AllocArray(ovgl::IMemoryAllocator* allocator, int count)
{
    if (allocator == nullptr || count <= 0) {
        return nullptr;
    }
    void* block = allocator->AllocAligned(sizeof(T) * size_t(count), alignof(T), &ovgl::kProgramRecord);
    if (block == nullptr) {
        return nullptr;
    }
    T* items = static_cast<T*>(block);
    for (int i = 0; i < count; ++i) {
        new (items + i) T();
    }
    return items;
}

bool IsModeInList(const ScreenModeEntry* list, int count, int w, int h)
{
    for (int i = 0; i < count; ++i) {
        if (list[i].width == w && list[i].height == h) {
            return true;
        }
    }
    return false;
}

// ModeDoesNotFit takes height before width, the reverse of this function's order. The desktop test
// applies to window sizes only.
bool Offered(int w, int h, int kind, int32_t largestWidth, int32_t largestHeight)
{
    if (ModeDoesNotFit(h, w, kind, largestWidth, largestHeight) != 0) {
        return false;
    }
    return kind != 0 || FitsDesktop(w, h) != 0;
}

} // namespace

// A size listed at several refresh rates is counted once per rate, so the result is an upper bound
// on the distinct sizes. Width and height peak separately: valid modes of 1920 x 1080 and 1600 x
// 1200 give 1920 and 1200. With no valid mode both stay 0.
int CountValidDisplayModes(int32_t* largestWidth, int32_t* largestHeight)
{
    int count = 0;
    int32_t w = 0, h = 0;
    host::DisplayMode mode;
    for (int i = 0; i < kMaxModes && host::EnumDisplaySettings(GetDisplayDeviceName(), i, &mode); ++i) {
        if (IsValidWindowSize(mode.height, mode.width) == 0) {
            continue;
        }
        ++count;
        w = std::max(w, int32_t(mode.width));
        h = std::max(h, int32_t(mode.height));
    }
    if (largestWidth != nullptr) {
        *largestWidth = w;
    }
    if (largestHeight != nullptr) {
        *largestHeight = h;
    }
    return count;
}

int ModeDoesNotFit(int height, int width, int kind, int32_t largestWidth, int32_t largestHeight)
{
    if (IsValidWindowSize(height, width) == 0) {
        return 1;
    }
    host::Rect r{0, 0, width, height};
    // The limits are tested on the outer size, frame included. A window as wide as the largest
    // mode therefore fits only if its frame adds nothing to the width.
    if (kind == 1) {
        host::AdjustWindowRectEx(&r, kFullScreenStyle, false, kFullScreenExStyle);
    } else {
        host::AdjustWindowRectEx(&r, kWindowedStyle, false, kWindowedExStyle);
    }
    const int outerW = r.Width(), outerH = r.Height();
    const bool fits =
        outerW <= largestWidth && outerH <= largestHeight && outerW <= kLargestWidth && outerH <= kLargestHeight;
    return fits ? 0 : 1;
}

int BuildScreenModeList(ScreenModeEntry* list, int capacity, int32_t largestWidth, int32_t largestHeight, int kind)
{
    int count = 0;
    if (kind == 0) {
        // The fixed sizes go in first, so an enumerated mode of the same size is then skipped as
        // already listed. They still pass the fit and desktop tests, and a small screen may get
        // neither.
        for (const ScreenModeEntry& fixed : kFixedWindowSizes) {
            if (count < capacity && Offered(fixed.width, fixed.height, 0, largestWidth, largestHeight)) {
                list[count++] = fixed;
            }
        }
    }
    host::DisplayMode mode;
    for (int i = 0; i < kMaxModes && host::EnumDisplaySettings(GetDisplayDeviceName(), i, &mode); ++i) {
        if (count >= capacity) {
            break;
        }
        if (IsModeInList(list, count, mode.width, mode.height)) {
            continue; // the same size at another refresh rate
        }
        if (Offered(mode.width, mode.height, kind, largestWidth, largestHeight)) {
            list[count++] = ScreenModeEntry{kind, mode.width, mode.height};
        }
    }
    // Sorting puts the fixed sizes among the enumerated ones: 1024 x 576, 1280 x 720, 1024 x 768
    // becomes 1024 x 576, 1024 x 768, 1280 x 720.
    std::stable_sort(list, list + count, [](const ScreenModeEntry& a, const ScreenModeEntry& b) {
        return a.width != b.width ? a.width < b.width : a.height < b.height;
    });
    return count;
}

// Padding lines the numbers up from row to row: 1280 and 720 give two spaces, "1280 X", two
// spaces, then "720".
void FormatScreenModeText(char* out, int size, int fullScreen, int width, int height)
{
    FormatTextBounded(out, size, fullScreen != 0 ? "%6d X %4d フルスクリーン" : "%6d X %4d ウィンドウ", width, height);
}

// ---- The sub-dialog ------------------------------------------------------------------------------

int32_t CStratupSubCommandDialog::RunOver(CStartupBaseDialog* owner)
{
    // An owner of another type, or none, gives null here. The button rectangle then keeps its
    // value, empty by default, and CreateParts works out a place itself.
    auto* settings = dynamic_cast<CStartupConfigurationDlg*>(owner);
    if (settings != nullptr) {
        if (settings->m_view != nullptr) {
            settings->m_view->SetVisible(0);
        }
        settings->SetButtons(-1, 0, -1);
        settings->SetButtonsAndPlatesVisible(1);
        settings->SetHelpButtonVisible(0);
        // The place has to be taken before Open, because Open calls CreateParts, which reads
        // m_buttonRect.
        if (settings->m_button[1] != nullptr) {
            m_buttonRect = settings->m_button[1]->GetRect();
        }
    }
    Open();
    // In a game the settings page under it holds the input: its rows would never see a click.
    RunModalThenClose();
    if (settings != nullptr) {
        settings->SetButtons(0, 0, -1);
        settings->SetHelpButtonVisible(1);
    }
    if (owner != nullptr) {
        owner->SetVisible(1);
    }
    return m_result;
}

// ---- The rows ------------------------------------------------------------------------------------

CRenderResolution::~CRenderResolution()
{
    DeleteSurface(m_rowSurface);
    m_rowSurface = nullptr;
}

// The bar is drawn once into this surface and blended into row pages later. On failure the surface
// is deleted and m_rowSurface stays unset, so rows still show their text without a bar.
int CRenderResolution::CreateRowSurface(ovgl::IMemoryAllocator* allocator)
{
    m_allocator = allocator;
    CQorvuSurface* surface = NewSurface(allocator);
    if (surface == nullptr ||
        !surface->Create(CScreenResolution::kRowWidth, CScreenResolution::kRowHeight, allocator)) {
        DeleteSurface(surface);
        return 0;
    }
    surface->SetFlags(uint16_t(surface->Flags() | kSurfaceHasAlpha));
    if (LoadImageSet(kRowBarSet) != 0) {
        DrawImageFrame(kRowBarFirst, kRowBarLast, &surface, kRowBar, 0, allocator, BlitOp::Blend);
        ReleaseImageSet(kRowBarSet);
    }
    m_rowSurface = surface;
    return 1;
}

void CRenderResolution::RenderPage(CImageSprite* page, const ScrollPageRecord& record)
{
    CQorvuSurface* surface = page != nullptr ? page->GetOwnSurface() : nullptr;
    if (surface == nullptr) {
        return;
    }
    // The bar and the text are drawn over what the page holds, so an earlier row would show
    // through without this.
    surface->Clear();
    if (m_rowSurface != nullptr) {
        const Rect whole{0, 0, m_rowSurface->Width(), m_rowSurface->Height()};
        BlitRectAlpha(whole, whole, surface, m_rowSurface, 255, BlitFilter::None, BlitOp::Blend);
    }
    // words[2] is the row table index that Open stored. An index outside the table gives null, and
    // the page then keeps just its bar.
    const ScreenModeEntry* entry = m_dialog != nullptr ? m_dialog->GetRowEntry(record.row.words[2]) : nullptr;
    if (entry == nullptr) {
        return;
    }
    char text[64] = {};
    FormatScreenModeText(text, int(sizeof(text)), entry->fullScreen, entry->width, entry->height);
    SpriteTextSpec spec;
    spec.text = text;
    spec.style = record.hovered != 0 ? kHoveredRowStyle : kPlainRowStyle;
    DrawSpriteTextInRect(page, spec, Rect{5, 0, surface->Width() - 5, surface->Height()});
}

// ---- The dialog ----------------------------------------------------------------------------------

CScreenResolution::~CScreenResolution()
{
    FreeLists();
}

// Runs from Open, DetachSprites and the destructor. Nulling the pointers makes a repeated call
// harmless, and zeroing m_total makes GetRowEntry answer null instead of reading freed memory.
void CScreenResolution::FreeLists()
{
    ovgl::IMemoryAllocator* allocator = m_setup.allocator;
    for (void** block : {reinterpret_cast<void**>(&m_fullList), reinterpret_cast<void**>(&m_windowList),
                         reinterpret_cast<void**>(&m_rows), reinterpret_cast<void**>(&m_rowEntries)}) {
        if (*block != nullptr && allocator != nullptr) {
            allocator->Free(*block);
        }
        *block = nullptr;
    }
    m_capacity = m_fullCount = m_windowCount = m_total = 0;
}

void CScreenResolution::BuildFrame()
{
    // No surface of its own and no narration bar: the owner shows around the panel.
    ovgl::IMemoryAllocator* allocator = m_setup.allocator;
    m_allocator = allocator;
    m_id = m_setup.viewId;
    m_priority = m_setup.priority;
    SetParent(nullptr);
    Place(m_screenArea);
    CreateSprite(Rect{0, 0, m_screenArea.w, m_screenArea.h});
    CreateContentView(allocator);
    DrawBackground();
    SetVisible(1);
    BecomeStartupDialog();
    m_flags |= ViewFlags::kCatchesInput;
}

void CScreenResolution::CreateParts()
{
    // Does nothing when the button is not asked for or already exists, so a repeated call does not
    // make a second one.
    if ((m_startupFlags & kButton1) == 0 || m_button[1] != nullptr) {
        return;
    }
    Rect rect = m_buttonRect;
    if (rect.w <= 0 || rect.h <= 0) {
        // Run without a settings dialog under it: the plate's middle socket.
        const Rect plate = GetStartupFrameRect(1, &m_contentRect);
        // Offsets count from the plate's corner: a plate at 100, 300 puts the button at 242, 307,
        // sized 76 x 56.
        rect = Rect{plate.x + 142, plate.y + 7, 76, 56};
    }
    m_button[1] = NewViewObject<CQorvuNarButton>(m_setup.allocator);
    if (m_button[1] == nullptr) {
        return;
    }
    LoadImageSet(kPlateImageSet);
    PlaceView(m_button[1], m_setup.allocator, m_setup.idBase + kButtonId, m_setup.priority + 0x10081, this, rect);
    ApplyButtonImageSet(kCancelButtonGroup, m_button[1]);
    ReleaseImageSet(kPlateImageSet);
    m_button[1]->m_pressSound = -1;
    m_button[1]->SetInputEnabled(1);
    m_button[1]->SetVisible(1);
}

void CScreenResolution::Open()
{
    FreeLists();
    BuildFrame();
    ovgl::IMemoryAllocator* allocator = m_setup.allocator;
    if (m_content != nullptr) {
        m_panel = NewViewObject<CImageSprite>(allocator);
        if (m_panel != nullptr &&
            m_panel->Create(allocator, FieldPoint{kPanelRect.x, kPanelRect.y}, m_setup.priority + 2,
                            Size{kPanelRect.w, kPanelRect.h}, m_content, 1) != 0) {
            LoadImageSet(kPanelSet);
            CQorvuSurface* holder = m_panel->GetOwnSurface();
            DrawImageFrame(kPanelFirst, kPanelLast, &holder, Rect{0, 0, kPanelRect.w, kPanelRect.h}, 0, allocator,
                           BlitOp::Copy);
            ReleaseImageSet(kPanelSet);
        } else {
            DeleteViewObject(allocator, m_panel);
        }
    }
    CreateParts();
    if (m_content != nullptr) {
        m_label = NewViewObject<CParamView2>(allocator);
        if (m_label != nullptr) {
            const ParamViewStyle style{10, kLabelRect.w - 20, 2, 0, 0, 0, 0};
            m_label->Create(kLabelRect, allocator, m_setup.idBase + kLabelId, m_setup.priority + 3, style, m_content);
            m_label->m_parent = nullptr;
            m_content->AddChild(m_label);
            m_label->SetLabelText("画面モード");
        }
    }

    int32_t largestW = 0, largestH = 0;
    const int valid = CountValidDisplayModes(&largestW, &largestH);
    // Two spare places cover the fixed window sizes, which the display may not list itself. With
    // 20 valid modes each list holds 22 entries and the joined tables 44.
    m_capacity = valid + 2;
    m_fullList = AllocArray<ScreenModeEntry>(allocator, m_capacity);
    m_windowList = AllocArray<ScreenModeEntry>(allocator, m_capacity);
    m_rows = AllocArray<ScrollRowRecord>(allocator, 2 * m_capacity);
    m_rowEntries = AllocArray<ScreenModeEntry>(allocator, 2 * m_capacity);
    if (m_fullList != nullptr && m_windowList != nullptr && m_rows != nullptr && m_rowEntries != nullptr) {
        m_fullCount = BuildScreenModeList(m_fullList, m_capacity, largestW, largestH, 1);
        m_windowCount = BuildScreenModeList(m_windowList, m_capacity, largestW, largestH, 0);
        // Full-screen entries come first, window entries after them. With 5 full-screen modes, row
        // 7 is m_windowList[2].
        for (int i = 0; i < m_fullCount + m_windowCount; ++i) {
            m_rowEntries[i] = i < m_fullCount ? m_fullList[i] : m_windowList[i - m_fullCount];
            m_rows[i] = ScrollRowRecord{};
            m_rows[i].row = i;
            m_rows[i].words[2] = i; // the entry of the row's copy
        }
        m_total = m_fullCount + m_windowCount;
    } else {
        // m_total is still 0 from FreeLists, so the dialog goes on to open with an empty list.
        LogLine("screen mode list: no room for the mode lists\n");
    }

    m_renderer = NewViewObject<CRenderResolution>(allocator);
    if (m_renderer != nullptr) {
        m_renderer->m_dialog = this;
        m_renderer->CreateRowSurface(allocator);
    }
    LoadImageSet(kListHeldSet);
    m_list = NewViewObject<CScrollView>(allocator);
    ScrollRowSource source;
    source.rowCount = uint32_t(m_total);
    source.rowWidth = kRowWidth;
    source.rowHeight = kRowHeight;
    source.rows = m_rows;
    // The list starts 8 pixels inside its frame and is that much narrower: x 334, width 406. Its
    // height of 342 shows ten whole rows of 34.
    const Rect listRect{kListRect.x + kRowX, kListRect.y, kListRect.w - kRowX, kListRect.h};
    if (m_list != nullptr && m_renderer != nullptr && m_content != nullptr &&
        m_list->Create(allocator, m_setup.idBase + kListId, m_setup.priority + 128, m_renderer, m_content, listRect,
                       source) != 0) {
        m_list->m_parent = nullptr;
        m_content->AddChild(m_list);
        m_list->m_options |= CScrollView::kHighlight;
        m_list->ShowRows(1);
        m_list->Redraw(1);
    } else {
        DeleteViewObject(allocator, m_list);
    }

    DrawStartupDialogTitle(this, startup_title::kSettings);
    m_helpTopic = kHelpTopic;
    CStartupBaseDialog::Open();
    CStartupBaseDialog::RefreshState();
    // Touches arrive as gestures while the list is open, so a finger scrolls it.
    if (CQorvuDisplayManager* display = GetDisplayManager()) {
        // Only this one bit is remembered, so that Close can put it back without undoing other
        // input flags changed meanwhile.
        m_savedTouchFlag = display->InputFlags() & InputFlagBits::kTouchWindow;
        display->InputFlags() &= ~InputFlagBits::kTouchWindow;
        display->ApplyTouchRegistration();
    }
}

void CScreenResolution::Close()
{
    // Without this check, closing a dialog that is not open would write a stale or never saved
    // touch bit into the display's flags.
    if (!IsOpen()) {
        return;
    }
    CStartupBaseDialog::Close();
    if (CQorvuDisplayManager* display = GetDisplayManager()) {
        display->InputFlags() = (display->InputFlags() & ~InputFlagBits::kTouchWindow) | m_savedTouchFlag;
        display->ApplyTouchRegistration();
    }
}

// BuildFrame calls this on a first opening before the panel, label and list exist, so each pointer
// has to be tested.
void CScreenResolution::SetVisible(int flag)
{
    if (m_panel != nullptr) {
        m_panel->SetVisible(flag);
    }
    if (m_label != nullptr) {
        m_label->SetVisible(flag);
    }
    if (m_list != nullptr) {
        m_list->SetVisible(flag);
    }
    CStartupBaseDialog::SetVisible(flag);
}

// A panel that already has a manager is not added again. A failure to add it is only noted, so the
// base class still attaches its own sprites, and the answer is 1 only if both succeed.
int CScreenResolution::AttachSprites()
{
    AttachContent(nullptr);
    int ok = 1;
    if (m_panel != nullptr && m_panel->GetManager() == nullptr && AddSpriteToTopScreen(m_panel) == 0) {
        ok = 0;
    }
    return CStartupBaseDialog::AttachSprites() != 0 && ok != 0 ? 1 : 0;
}

int CScreenResolution::DetachSprites()
{
    ovgl::IMemoryAllocator* allocator = m_setup.allocator;
    if (m_panel != nullptr) {
        m_panel->Release();
        DeleteViewObject(allocator, m_panel);
    }
    for (CView** view : {reinterpret_cast<CView**>(&m_label), reinterpret_cast<CView**>(&m_list)}) {
        if (*view != nullptr) {
            if (m_content != nullptr && (*view)->m_parent == m_content) {
                m_content->RemoveChild(*view);
            }
            (*view)->ReleaseSprite();
        }
    }
    // The list was created with m_renderer and m_rows, so it goes before the renderer is deleted
    // and FreeLists releases the rows.
    if (m_list != nullptr) {
        DeleteViewObject(allocator, m_list);
        ReleaseImageSet(kListHeldSet);
    }
    DeleteViewObject(allocator, m_label);
    DeleteViewObject(allocator, m_renderer);
    DestroyButtons();
    FreeLists();
    return CStartupBaseDialog::DetachSprites();
}

void CScreenResolution::OnEvent(ViewEvent& event)
{
    if (event.code == kEventClick) {
        CStartupBaseDialog::RefreshState();
        if (m_list != nullptr && event.id == m_list->m_id) {
            const int32_t row = m_list->m_selectedRow;
            // A selected row outside the table, such as -1, gives null: nothing is picked and this
            // branch does not end the dialog.
            if (const ScreenModeEntry* entry = GetRowEntry(row)) {
                // Copied by value because DetachSprites frees the row table. GetPickedScreenMode
                // can therefore still answer after the dialog has closed.
                m_picked = *entry;
                m_hasPick = 1;
                CStartupBaseDialog::EndOk();
            }
            m_list->Redraw(1);
        }
    }
    CStartupBaseDialog::OnEvent(event);
}

// With the content at 0, 190, row 3 stands at x 0 + 326 + 8 = 334 and y 190 + 52 + 3 * 34 = 344.
// The row number is not checked against the list.
Rect CScreenResolution::GetRowScreenRect(int n) const
{
    return Rect{m_contentRect.x + kListRect.x + kRowX, m_contentRect.y + kListRect.y + n * kRowHeight, kRowWidth,
                kRowHeight};
}

// out must have room for three values: the full-screen flag, width and height. It is left
// untouched when the answer is 0.
int CScreenResolution::GetPickedScreenMode(int32_t* out) const
{
    if (m_hasPick == 0 || out == nullptr) {
        return 0;
    }
    out[0] = m_picked.fullScreen;
    out[1] = m_picked.width;
    out[2] = m_picked.height;
    return 1;
}

int ApplyChosenScreenMode(int fullScreen, int width, int height)
{
    // The switch comes before the stored values change, so a refusal leaves the settings, the
    // background and the yes/no window position as they were.
    if (ChangeScreenMode(width, height, fullScreen) == 0) {
        // The display cannot take it (its message was shown): keep the stored mode the game starts in.
        LogLine("screen mode: refused, not stored\n");
        return 0;
    }
    SetScreenModeSetting(fullScreen != 0 ? 1 : 0);
    SetRegistryDword("WindowSizeX", uint32_t(width));
    SetRegistryDword("WindowSizeY", uint32_t(height));
    RebuildMenuBackground();
    ResetYesNoWindowPosition();
    return 1;
}

int RunSettingsDialog(int context)
{
    if (RunStartupConfigurationDialog(context, nullptr) == 0) {
        return 2;
    }
    int32_t mode[3] = {};
    // No chosen mode means the dialog was accepted without a screen change, so neither the display
    // nor the stored size is touched.
    if (GetChosenScreenMode(mode) == 0) {
        return 7;
    }
    ApplyChosenScreenMode(mode[0], mode[1], mode[2]);
    return 5;
}
