/*
 * Runs a start-up page that shows lines of text above a block of text buttons and notes which
 * button was clicked. The texts are copied into the page with SetTitle, AddRow and AddLine before
 * RunPage. Open then builds sprites and buttons from them, AttachSprites links these to the screen
 * and the dialog, and DetachSprites destroys them again. Since the texts and counts outlast the
 * views, opening the page again rebuilds the same list.
 */
#include "frontend/startup/startup_list_page.h"

#include <cstring>
#include <new>

#include "ovgl/memory_allocator.h"
#include "ui/draw/button_images.h"
#include "ui/draw/draw_utils.h"
#include "ui/image/image_set_cache.h"
#include "ui/sprite/image_sprite.h"
#include "ui/sprite/sprite_screen.h"
#include "ui/widget/str_button.h"

namespace {

constexpr int kTextButtonGroup = 362;
constexpr int kCaptionCentred = 2;
constexpr Size kRowSize{280, 36};
constexpr int kRowGap = 6, kColumnGap = 16;
constexpr int kLineHeight = 28;

// A null text gives an empty string. strnlen stops at size - 1, so a longer text is cut and there
// is room for the terminator.
void CopyBounded(char* out, size_t size, const char* text)
{
    if (size == 0) {
        return;
    }
    const size_t n = text != nullptr ? strnlen(text, size - 1) : 0;
    if (n != 0) {
        std::memcpy(out, text, n);
    }
    out[n] = '\0';
}

} // namespace

void CStartupListPage::SetTitle(const char* title)
{
    CopyBounded(m_title, sizeof m_title, title);
}

int CStartupListPage::AddRow(const char* text, int32_t value)
{
    // A full page drops the row and returns the unchanged count. Otherwise the result is the new
    // count, so the row just added has the index one below it.
    if (m_rowCount >= kMaxRows) {
        return m_rowCount;
    }
    CopyBounded(m_rowTexts[m_rowCount], kRowTextBytes, text);
    m_rowValues[m_rowCount] = value;
    return ++m_rowCount;
}

int CStartupListPage::AddLine(const char* text)
{
    if (m_lineCount >= kMaxLines) {
        return m_lineCount;
    }
    CopyBounded(m_lines[m_lineCount], kLineBytes, text);
    return ++m_lineCount;
}

int32_t CStartupListPage::RunPage()
{
    // Reset for each run, so after a return by the back button m_chosen is -1 and not the row of
    // an earlier run.
    m_chosen = -1;
    return DoModalOver(nullptr);
}

Rect CStartupListPage::GetRowRect(const Rect& contentRect, int screenWidth, int rowCount, int lineCount, int n,
                                  int* lineTop)
{
    // Rounded up: one row more than kRowsPerColumn gives 2 columns and a block 2 * 280 + 16 = 576
    // wide. On a width of 1280 the columns then start at 352 and 648.
    const int columns = rowCount <= 0 ? 0 : (rowCount + kRowsPerColumn - 1) / kRowsPerColumn;
    const int rowsShown = rowCount < kRowsPerColumn ? rowCount : kRowsPerColumn;
    const int blockW = columns * kRowSize.w + (columns > 0 ? (columns - 1) * kColumnGap : 0);
    const int linesH = lineCount * kLineHeight;
    // The gap of 12 is there only when lines and rows both exist.
    const int linesGap = linesH > 0 && rowsShown > 0 ? kRowGap * 2 : 0;
    const int blockH = linesH + linesGap + rowsShown * (kRowSize.h + kRowGap);
    const Rect title = GetStartupFrameRect(0, &contentRect);
    const Rect plate = GetStartupFrameRect(1, &contentRect);
    // Centres the block in the space between the title plate's lower edge and the button plate's
    // top. A block higher than that space makes the last term negative and moves up over the title
    // plate.
    const int top = title.y + title.h + ((plate.y - (title.y + title.h)) - blockH) / 2;
    if (lineTop != nullptr) {
        *lineTop = top;
    }
    const int rowsTop = top + linesH + linesGap;
    // Rows fill a column downwards before the next one starts, so n equal to kRowsPerColumn is the
    // top of column 1.
    const int column = n / kRowsPerColumn, line = n % kRowsPerColumn;
    return Rect{(screenWidth - blockW) / 2 + column * (kRowSize.w + kColumnGap),
                rowsTop + line * (kRowSize.h + kRowGap), kRowSize.w, kRowSize.h};
}

void CStartupListPage::BuildRows()
{
    ovgl::IMemoryAllocator* allocator = m_setup.allocator;
    if (allocator == nullptr) {
        return;
    }
    int top = 0;
    // Called for the top of the lines alone; the row rectangle is not used, so this also works for
    // a page without rows.
    GetRowRect(m_contentRect, m_screenArea.w, m_rowCount, m_lineCount, 0, &top);
    for (int n = 0; n < m_lineCount; ++n) {
        CFontSprite* line = static_cast<CFontSprite*>(
            allocator->AllocAligned(sizeof(CFontSprite), alignof(CFontSprite), &ovgl::kProgramRecord));
        if (line == nullptr) {
            continue;
        }
        new (line) CFontSprite();
        const int w = 720;
        // Create returning 0 means failure: the object is destroyed and freed here, and its slot
        // in m_lineSprites stays null.
        if (line->Create(allocator, FieldPoint{(m_screenArea.w - w) / 2, top + n * kLineHeight},
                         m_setup.priority + 0x10040, Size{w, 24}, this) == 0) {
            line->~CFontSprite();
            allocator->Free(line);
            continue;
        }
        SpriteTextSpec spec;
        spec.alignment = 2;
        DrawSpriteTextStyled(spec, line, m_lines[n]);
        m_lineSprites[n] = line;
    }
    // The image sets are held across the whole loop, and the call with 0 after it ends the hold. A
    // failed allocation continues the loop and does not leave it, so that call is still reached.
    HoldImageSets6To9(1);
    for (int n = 0; n < m_rowCount; ++n) {
        CQorvuStrButton* row = static_cast<CQorvuStrButton*>(
            allocator->AllocAligned(sizeof(CQorvuStrButton), alignof(CQorvuStrButton), &ovgl::kProgramRecord));
        if (row == nullptr) {
            continue;
        }
        new (row) CQorvuStrButton();
        const Rect rect = GetRowRect(m_contentRect, m_screenArea.w, m_rowCount, m_lineCount, n);
        // The id carries the row's index; OnEvent subtracts the same base and offset to get it
        // back.
        row->Create(allocator, m_setup.idBase + kRowIdOffset + n, m_setup.priority + 0x10040, this, rect);
        ApplyStrButtonImageSet(kTextButtonGroup, row);
        const Rect whole{0, 0, rect.w, rect.h};
        row->SetText(m_rowTexts[n], &whole, kCaptionCentred);
        row->m_parent = nullptr; // AddChild links it
        m_rows[n] = row;
    }
    HoldImageSets6To9(0);
}

void CStartupListPage::DestroyRows()
{
    ovgl::IMemoryAllocator* allocator = m_setup.allocator;
    for (CQorvuStrButton*& row : m_rows) {
        if (row == nullptr) {
            continue;
        }
        // Rows are built unlinked, so one that was never attached has no parent to be removed
        // from. A linked one must leave the child list before its memory is freed.
        if (row->m_parent == this) {
            RemoveChild(row);
        }
        row->ReleaseSprite();
        row->~CQorvuStrButton();
        allocator->Free(row);
        // Emptied so that a second call, or a later attach, skips the slot.
        row = nullptr;
    }
    for (CFontSprite*& line : m_lineSprites) {
        if (line == nullptr) {
            continue;
        }
        line->Release();
        line->~CFontSprite();
        allocator->Free(line);
        line = nullptr;
    }
}

void CStartupListPage::Open()
{
    // The frame and parts come before the rows and the title text, which is drawn over the title
    // plate. The base Open comes last, when the page is complete.
    CStartupBaseDialog::BuildFrame();
    CStartupBaseDialog::CreateParts();
    BuildRows();
    DrawTitleText(m_title);
    CStartupBaseDialog::Open();
}

void CStartupListPage::Close()
{
    // A page that is no longer open is left alone, so closing twice has no effect.
    if (IsOpen()) {
        CStartupBaseDialog::Close();
    }
}

int CStartupListPage::AttachSprites()
{
    for (CQorvuStrButton* row : m_rows) {
        // A null parent or manager marks what is not linked yet, so repeated calls add nothing
        // twice.
        if (row != nullptr && row->m_parent == nullptr) {
            AddChild(row);
        }
    }
    for (CFontSprite* line : m_lineSprites) {
        if (line != nullptr && line->GetManager() == nullptr) {
            AddSpriteToTopScreen(line);
        }
    }
    return CStartupBaseDialog::AttachSprites();
}

int CStartupListPage::DetachSprites()
{
    // Detaching destroys the rows and buttons, not just their link to the screen; they come back
    // with the next Open.
    DestroyRows();
    DestroyButtons();
    return CStartupBaseDialog::DetachSprites();
}

void CStartupListPage::OnEvent(ViewEvent& event)
{
    // Swallowed here, so the base dialog does not see the deactivation of this page.
    if (event.code == kEventDeactivated) {
        return;
    }
    if (event.code == kEventClick) {
        const int n = event.id - (m_setup.idBase + kRowIdOffset);
        // Clicks with ids outside the rows, such as those of the plate's buttons, fall through to
        // the base. m_chosen is set before EndOk so that it is in place when the loop returns.
        if (n >= 0 && n < m_rowCount && m_rows[n] != nullptr) {
            m_chosen = n;
            EndOk();
            return;
        }
    }
    CStartupBaseDialog::OnEvent(event);
}
