/*
 * Shows the service's notices one after another in a modal window with a confirm button and a
 * scroll bar. ShowServiceNotices drives it: Open builds the window, SetNotices lays out the first
 * text, and the modal loop runs until NextNotice passes the last notice and sets the result.
 * WalkNotice supplies all the line arithmetic, both the line count that sets the scroll range and
 * the position from which a page is drawn. m_scroll is the first visible line and is kept equal to
 * the scroll bar's position. Whatever Open acquires is given back by ReleaseParts, through Close
 * or the destructor.
 */
#include "online/scenes/net_announce_dialog.h"

#include <algorithm>
#include <cstdlib>

#include "blit/surface.h"
#include "online/scenes/online_dialog_arena.h"
#include "online/scenes/qorvu_net.h"
#include "ovgl/memory_allocator.h"
#include "ovgl/system.h"
#include "platform/message_pump.h"
#include "ui/draw/button_images.h"
#include "ui/draw/draw_utils.h"
#include "ui/image/image_set_cache.h"
#include "ui/sprite/image_sprite.h"
#include "ui/sprite/sprite_manager.h"
#include "ui/text/text_area.h"
#include "ui/view/display_manager.h"
#include "ui/view/modal_loop.h"
#include "ui/view/view_event.h"
#include "ui/view/view_objects.h"
#include "ui/widget/scroll_bar.h"
#include "ui/widget/str_button.h"

namespace {

constexpr uint32_t kWindowPriority = 0x10000000;
// Image sets held for as long as the window is built. The window frame, title and body sets below
// are loaded only while they are being drawn.
constexpr int kHeldSets[2] = {83, 109};
constexpr int kWindowFrameSet = 70, kWindowFrameFirst = 735, kWindowFrameLast = 743;
constexpr int kTitleSet = 71, kTitleFirst = 744, kTitleLast = 746;
constexpr int kBodySet = 69, kBodyFirst = 726, kBodyLast = 734;
constexpr int kTextButtonGroup = 362;
constexpr Rect kTitleRect{0, 1, 828, 30};
constexpr Rect kBodyRect{44, 44, 740, 444};
constexpr Rect kCaptionRect{0, 6, 828, 20};
constexpr Rect kBodyTextRect{44, 44, 760, 444};
constexpr Rect kScrollRect{789, 48, 16, 436};
constexpr Rect kConfirmRect{359, 500, 110, 36};
// Relative to the body text sprite, not to the window. In its 760 by 444 surface this leaves
// margins of 10 on the left, 22 on the right and 8 above and below.
constexpr Rect kPageArea{10, 8, 728, 428};
constexpr int kLineGap = 4;
constexpr int kCaptionStyle = 6;
constexpr int kGlyphWidth = 10;
constexpr int32_t kKeyEnter = 13;
constexpr char kCaption[] = "WENDMOORからのお知らせ";
constexpr char kConfirmCaption[] = "確認";

// Advance widths in pixels: a two-byte character takes the room of two one-byte ones.
constexpr int kNarrowWidth = 10, kWideWidth = 20;

bool IsLeadByte(uint8_t c)
{
    // The Shift-JIS lead byte ranges. The bytes from 0xA1 to 0xDF between them are single-byte
    // half-width katakana and must count as one narrow character.
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

// One pass over the text: counts the lines and stops at the first character of line `stopLine`.
const char* WalkNotice(const char* text, int stopLine, int* lineCount)
{
    int lines = 1;
    int w = 0;
    const char* p = text;
    const char* stop = stopLine <= 0 ? text : nullptr;
    const auto newLine = [&](const char* at) {
        ++lines;
        w = 0;
        if (stop == nullptr && lines - 1 == stopLine) {
            stop = at;
        }
    };
    while (*p != '\0') {
        PumpRpcDocument(); // long layouts keep the service's document working
        const uint8_t c = uint8_t(*p);
        if (c == '\n') {
            w = 0;
            // A line feed that ends the text opens no further line: "A" with a trailing line feed
            // counts 1 line, while "A", line feed, "B" counts 2.
            if (p[1] == '\0') {
                ++p;
                break;
            }
            newLine(p + 1);
            ++p;
            continue;
        }
        int width = kNarrowWidth;
        int bytes = 1;
        const char* at = p;
        if (c == 0x1B) {
            if (p[1] == '\0') {
                p += 1;
                break;
            }
            if (p[1] == '[') {
                // A colour code ends after the first h, z or x of the next three bytes.
                int end = -1;
                for (int k = 2; k < 5 && p[k] != '\0'; ++k) {
                    if (p[k] == 'h' || p[k] == 'z' || p[k] == 'x') {
                        end = k;
                        break;
                    }
                }
                if (end >= 0) {
                    // The code takes no width, so coloured text wraps exactly like plain text.
                    p += end + 1;
                    continue;
                }
                // Not a code: ESC [ and the first two bytes are skipped, the third is text.
                int skip = 2;
                while (skip < 4 && p[skip] != '\0') {
                    ++skip;
                }
                p += skip;
                continue;
            }
            bytes = 2; // ESC and the byte after it stand for one narrow character
        } else if (IsLeadByte(c) && p[1] != '\0') {
            width = kWideWidth;
            bytes = 2;
        }
        // The wrap decision comes before the character is added, with w the width already used. A
        // full line always breaks. With one narrow column left, the line breaks unless this
        // character may not start a line, in which case it stays and may overhang. With two or
        // three columns left, only a character that may not end a line moves down. For a line
        // width W these cases are w = W, W - 10, and W - 20 or W - 30.
        if (w >= kNoticeLineWidth) {
            newLine(at);
        } else if (w > kNoticeLineWidth - kWideWidth) {
            if (c == 0x1B || IsLineStartForbidden(at) == 0) {
                newLine(at);
            }
        } else if (w > kNoticeLineWidth - 2 * kWideWidth && c != 0x1B && IsLineEndForbidden(at) != 0) {
            newLine(at);
        }
        w += width;
        p += bytes;
    }
    if (lineCount != nullptr) {
        *lineCount = lines;
    }
    // When the text has fewer lines than asked for, the result points at the terminator, so the
    // caller draws an empty string.
    return stop != nullptr ? stop : p;
}

template <class T> void FreeChildView(CView* parent, T*& child, ovgl::IMemoryAllocator* allocator)
{
    if (child == nullptr) {
        return;
    }
    // The child is taken off the parent's list before it is deleted, or the parent would keep a
    // dangling pointer. One that was never attached has nothing to remove.
    if (child->m_parent == parent) {
        parent->RemoveChild(child);
    }
    child->ReleaseSprite();
    DeleteViewObject(allocator, child);
}

template <class T> void FreeSprite(T*& sprite, ovgl::IMemoryAllocator* allocator)
{
    if (sprite != nullptr) {
        sprite->Release();
        DeleteViewObject(allocator, sprite);
    }
}

// Makes a sprite with its own surface and paints a frame into it from images first to last of the
// set. The set is needed only during the painting and is released at once. Returns null when the
// sprite cannot be made, and the window then goes on without that plate.
CImageSprite* MakeFramedSprite(ovgl::IMemoryAllocator* allocator, const Rect& r, uint32_t priority, CView* parent,
                               int set, int first, int last)
{
    CImageSprite* sprite = NewViewObject<CImageSprite>(allocator);
    if (sprite == nullptr) {
        return nullptr;
    }
    if (sprite->Create(allocator, FieldPoint{r.x, r.y}, priority, Size{r.w, r.h}, parent, 1) == 0) {
        DeleteViewObject(allocator, sprite);
        return nullptr;
    }
    // The sprite is blended when it is shown, whereas the frame images are copied straight into
    // its surface below.
    sprite->m_desc.op = int32_t(BlitOp::Blend);
    LoadImageSet(set);
    CQorvuSurface* holder = sprite->GetOwnSurface();
    DrawImageFrame(first, last, &holder, Rect{0, 0, r.w, r.h}, 0, allocator, BlitOp::Copy);
    ReleaseImageSet(set);
    return sprite;
}

} // namespace

int CountNoticeLines(const char* text)
{
    int lines = 0;
    // The returned position is not used, so any stop line would do. Null counts as empty text,
    // which is 1 line.
    WalkNotice(text != nullptr ? text : "", -1, &lines);
    return lines;
}

const char* FindNoticeLineStart(const char* text, int line)
{
    // Walks from the start of the text each time, so every redraw costs a pass over the whole
    // notice.
    return WalkNotice(text != nullptr ? text : "", line, nullptr);
}

CNetAnnounceDialog::CNetAnnounceDialog() = default;

CNetAnnounceDialog::~CNetAnnounceDialog()
{
    // Close returns early on a window that is not open, so ReleaseParts runs here as well to give
    // back anything still held.
    Close();
    ReleaseParts();
}

const char* CNetAnnounceDialog::CurrentText() const
{
    // m_current may lie past the end, since NextNotice raises it before checking, and the list may
    // be empty; both give an empty string. The pointer belongs to m_notices and is valid only
    // until that list changes.
    return m_current >= 0 && m_current < int32_t(m_notices.size()) ? m_notices[size_t(m_current)].c_str() : "";
}

void CNetAnnounceDialog::Open()
{
    // A second Open only brings the window forward. Building again would hold the image sets and
    // the screen layer twice with a single release to match.
    if (IsOpen()) {
        if (CQorvuDisplayManager* display = GetDisplayManager()) {
            display->ActivateWindow(this);
        }
        return;
    }
    for (int set : kHeldSets) {
        LoadImageSet(set);
    }
    CQorvuDisplayManager* display = GetDisplayManager();
    if (display != nullptr) {
        display->OpenScreenLayer();
        // Remembers that a layer was really opened, so ReleaseParts closes one only in that case.
        m_layerOpen = true;
    }
    ovgl::IMemoryAllocator* allocator = GetOnlineDialogAllocator();
    // Kept because ReleaseParts must free the parts with the allocator that made them.
    m_allocator = allocator;
    m_id = 0;
    m_priority = kWindowPriority;
    m_flags |= ViewFlags::kCatchesInput;
    SetParent(nullptr);
    Place(Rect{(ScreenWidth() - kWidth) / 2, (ScreenHeight() - kHeight) / 2, kWidth, kHeight});
    CreateSprite(Rect{0, 0, kWidth, kHeight});
    m_surface = NewSurface(allocator);
    // Without a surface the window has no background frame, but it is still built and usable.
    if (m_surface != nullptr && !m_surface->Create(kWidth, kHeight, allocator)) {
        DeleteSurface(m_surface);
        m_surface = nullptr;
    }
    if (m_surface != nullptr) {
        LoadImageSet(kWindowFrameSet);
        CQorvuSurface* holder = m_surface;
        DrawImageFrame(kWindowFrameFirst, kWindowFrameLast, &holder, Rect{0, 0, kWidth, kHeight}, 0, allocator,
                       BlitOp::Copy);
        ReleaseImageSet(kWindowFrameSet);
        if (m_sprite != nullptr) {
            // The window's sprite only borrows m_surface; ReleaseParts clears this link before it
            // deletes the surface.
            m_sprite->m_desc.source = m_surface;
            m_sprite->m_desc.op = int32_t(BlitOp::Blend);
            SetSpriteSourceRect(Rect{0, 0, kWidth, kHeight});
        }
    }
    // Drawing order is set by priority: plates one above the window, texts and button two above,
    // scroll bar three above.
    m_plates[0] = MakeFramedSprite(allocator, kTitleRect, m_priority + 1, this, kTitleSet, kTitleFirst, kTitleLast);
    m_plates[1] = MakeFramedSprite(allocator, kBodyRect, m_priority + 1, this, kBodySet, kBodyFirst, kBodyLast);
    const Rect textRects[2] = {kCaptionRect, kBodyTextRect};
    for (int k = 0; k < 2; ++k) {
        CFontSprite* text = NewViewObject<CFontSprite>(allocator);
        const Rect& r = textRects[k];
        if (text != nullptr &&
            text->Create(allocator, FieldPoint{r.x, r.y}, m_priority + 2, Size{r.w, r.h}, this) == 0) {
            DeleteViewObject(allocator, text);
        }
        m_texts[k] = text;
    }
    if (m_texts[0] != nullptr) {
        CTextArea area(m_texts[0]->GetOwnSurface());
        ApplyTextStyle(kCaptionStyle, &area);
        area.m_area = Rect{0, 0, kCaptionRect.w, kCaptionRect.h};
        // Centres the caption by assuming kGlyphWidth pixels for each unit CountTextChars reports.
        area.m_pen = TextPoint{(kWidth - CountTextChars(kCaption) * kGlyphWidth) / 2, 0};
        area.DrawString(kCaption);
    }
    HoldImageSets6To9(1);
    m_confirm = NewViewObject<CQorvuStrNarButton>(allocator);
    if (m_confirm != nullptr) {
        m_confirm->Create(allocator, kConfirmId, m_priority + 2, this, kConfirmRect);
        ApplyStrButtonImageSet(kTextButtonGroup, m_confirm);
        const Rect whole{0, 0, kConfirmRect.w, kConfirmRect.h};
        m_confirm->SetText(kConfirmCaption, &whole, 2);
        // Create was already given this window as parent; the link is cleared so that AddChild
        // attaches the button as a new child.
        m_confirm->m_parent = nullptr;
        AddChild(m_confirm);
    }
    HoldImageSets6To9(0);
    m_scrollBar = NewViewObject<CVScrollBar>(allocator);
    if (m_scrollBar != nullptr) {
        m_scrollBar->Create(this, kScrollRect, 0, m_priority + 3, allocator);
        m_scrollBar->m_id = 0;
        m_scrollBar->m_minimum = 0;
        m_scrollBar->m_total = 0;
        // The page size never changes; ShowCurrentNotice sets the total and enables the bar when a
        // notice is longer than a page.
        m_scrollBar->m_page = kNoticePageLines;
        m_scrollBar->m_position = uint32_t(m_scroll);
        if (m_scrollBar->m_parent == this) {
            RemoveChild(m_scrollBar);
        }
        m_scrollBar->m_parent = nullptr;
        AddChild(m_scrollBar);
    }
    if (display != nullptr) {
        // The former input root is saved so that Close can hand input back to whatever had it
        // before this window.
        m_savedInputRoot = display->GetInputRoot();
        display->SetInputRoot(this);
    }
    // Comes last, when the parts exist and input is already routed here.
    CWindow::Open();
}

void CNetAnnounceDialog::Close()
{
    if (!IsOpen()) {
        return;
    }
    // The window closes and input returns to the saved root before the parts are freed, so no
    // event is routed to a window whose button and scroll bar are gone.
    CWindow::Close();
    if (CQorvuDisplayManager* display = GetDisplayManager()) {
        display->SetInputRoot(m_savedInputRoot);
    }
    m_savedInputRoot = nullptr;
    ReleaseParts();
}

void CNetAnnounceDialog::ReleaseParts()
{
    // Must be read before anything is freed, since the steps below clear the members it looks at.
    // It tells whether there is an Open to undo; without it, a second call would release the held
    // image sets once too often.
    const bool built = m_surface != nullptr || m_texts[1] != nullptr || m_confirm != nullptr || m_layerOpen;
    ovgl::IMemoryAllocator* allocator = m_allocator;
    FreeChildView(this, m_scrollBar, allocator);
    FreeChildView(this, m_confirm, allocator);
    for (CFontSprite*& text : m_texts) {
        FreeSprite(text, allocator);
    }
    for (CImageSprite*& plate : m_plates) {
        FreeSprite(plate, allocator);
    }
    if (m_surface != nullptr) {
        if (m_sprite != nullptr && m_sprite->m_desc.source == m_surface) {
            m_sprite->m_desc.source = nullptr;
        }
        DeleteSurface(m_surface);
        m_surface = nullptr;
    }
    if (!built) {
        return;
    }
    ReleaseSprite();
    if (m_layerOpen) {
        if (CQorvuDisplayManager* display = GetDisplayManager()) {
            display->CloseScreenLayer();
        }
        m_layerOpen = false;
    }
    // Releases the held sets in the reverse of the order in which Open loaded them.
    for (int k = 1; k >= 0; --k) {
        ReleaseImageSet(kHeldSets[k]);
    }
}

int CNetAnnounceDialog::AttachSprites()
{
    int ok = CView::AttachSprites();
    // The casts give the braced list a single element type. Sprites that already have a manager
    // are skipped, so a repeated call does not add them twice, and one failure still lets the
    // others be tried.
    for (CImageSprite* sprite :
         {m_plates[0], m_plates[1], static_cast<CImageSprite*>(m_texts[0]), static_cast<CImageSprite*>(m_texts[1])}) {
        if (sprite != nullptr && sprite->GetManager() == nullptr && AddSpriteToTopScreen(sprite) == 0) {
            ok = 0;
        }
    }
    return ok;
}

int CNetAnnounceDialog::DetachSprites()
{
    // The window's own sprites leave their manager before the base class detaches the rest.
    for (CImageSprite* sprite :
         {m_plates[0], m_plates[1], static_cast<CImageSprite*>(m_texts[0]), static_cast<CImageSprite*>(m_texts[1])}) {
        if (sprite != nullptr && sprite->GetManager() != nullptr) {
            sprite->GetManager()->RemoveSprite(sprite);
        }
    }
    return CView::DetachSprites();
}

void CNetAnnounceDialog::SetNotices(const std::vector<std::string>& notices)
{
    // The list is copied and shown from its first notice. Open must come first, because without
    // the body text sprite ShowCurrentNotice sets only the counters and draws nothing.
    m_current = 0;
    m_notices = notices;
    ShowCurrentNotice();
}

void CNetAnnounceDialog::ShowCurrentNotice()
{
    m_lines = CountNoticeLines(CurrentText());
    m_scroll = 0;
    if (m_texts[1] == nullptr) {
        return;
    }
    if (m_scrollBar != nullptr) {
        // The bar starts out disabled and stays so for a notice that fits on one page, so a longer
        // notice before it leaves no scroll range behind.
        m_scrollBar->SetEnabled(0);
        m_scrollBar->m_position = 0;
        if (m_lines > kNoticePageLines) {
            m_scrollBar->m_total = uint32_t(m_lines);
            m_scrollBar->m_position = uint32_t(m_scroll);
            m_scrollBar->SetEnabled(1);
            m_scrollBar->Refresh();
        }
    }
    DrawNoticePage();
}

void CNetAnnounceDialog::DrawNoticePage()
{
    CQorvuSurface* surface = m_texts[1] != nullptr ? m_texts[1]->GetOwnSurface() : nullptr;
    if (surface == nullptr) {
        return;
    }
    // The whole surface is cleared first, or the previous page would show through the new text.
    surface->FillRect(Rect{0, 0, surface->Width(), surface->Height()}, 0, 0);
    CTextArea area(surface);
    ApplyTextStyle(0, &area);
    area.m_area = kPageArea;
    area.m_pen = TextPoint{kPageArea.x, kPageArea.y};
    area.m_gapX = 0;
    area.m_gapY = kLineGap;
    // Drawing starts at the first visible line. DrawString wraps the rest by itself, so WalkNotice
    // must break lines where it does, or a scrolled page would begin in mid-line.
    area.DrawString(FindNoticeLineStart(CurrentText(), m_scroll));
}

void CNetAnnounceDialog::NextNotice()
{
    // With two notices, the first confirmation moves from 0 to 1 and shows the second; the next
    // moves to 2, which is past the end, and sets the modal result.
    ++m_current;
    if (m_current < int32_t(m_notices.size())) {
        ShowCurrentNotice();
    } else {
        SetModalResult(1);
    }
}

void CNetAnnounceDialog::ScrollByWheel(int steps)
{
    // This also protects the limit below: m_lines - kNoticePageLines would be negative for a
    // notice shorter than a page.
    if (m_scrollBar == nullptr || !m_scrollBar->TakesInput()) {
        return;
    }
    const int n = std::abs(steps);
    const int lines = GetWheelScrollLines();
    if (lines == 0) {
        return;
    }
    // A negative setting, or one of at least a page, scrolls whole pages. With a setting of 3
    // lines and a larger page, 2 steps move 6 lines.
    const int d = lines < 0 || lines >= kNoticePageLines ? kNoticePageLines * n : lines * n;
    const int before = m_scroll;
    if (steps < 0) {
        m_scroll = std::min(m_scroll + d, m_lines - kNoticePageLines);
    } else {
        m_scroll = std::max(m_scroll - d, 0);
    }
    if (m_scroll != before) {
        m_scrollBar->m_position = uint32_t(m_scroll);
        DrawNoticePage();
        m_scrollBar->Refresh();
    }
}

void CNetAnnounceDialog::OnEvent(ViewEvent& event)
{
    switch (event.code) {
    case kEventClick:
        if (event.id == kConfirmId) {
            NextNotice();
        } else if (event.id == ScrollId::kUp || event.id == ScrollId::kDown || event.id == ScrollId::kThumbV ||
                   event.id == ScrollId::kPageUp || event.id == ScrollId::kPageDown) {
            // The scroll bar has already moved its own position when the click arrives, so the
            // window copies it and redraws only if it differs.
            if (m_scrollBar != nullptr && int32_t(m_scrollBar->m_position) != m_scroll) {
                m_scroll = int32_t(m_scrollBar->m_position);
                DrawNoticePage();
            }
        }
        break;
    case kEventWheel:
        ScrollByWheel(event.value);
        break;
    case kEventKeyDown:
        if (event.id == kKeyEnter) {
            NextNotice();
        }
        break;
    default:
        break;
    }
}

void ShowServiceNotices(const std::vector<std::string>& notices)
{
    if (notices.empty()) {
        return;
    }
    CNetAnnounceDialog window;
    // The order matters: Open creates the text sprite SetNotices draws into, and the loop returns
    // only once a modal result is set. An empty list never gets here, so no blank window appears.
    window.Open();
    window.SetNotices(notices);
    RunModalLoop(1);
    window.Close();
}
