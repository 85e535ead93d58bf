/*
 * Answers the list controls' questions about rows and columns out of a ListSource and writes the
 * row texts. CDrawListLine holds the drawing and gives neutral answers; CListBaseDL overrides
 * those with the source's rows, pages and column table. A source passes through InitListSource,
 * then BindListSource, which counts the marked rows, and at the end ReleaseListSource. In between,
 * SetRowSelected keeps selectedCount in step with the flags, so a flag written past it makes the
 * limits wrong. DrawRow goes through DrawRowCells to DrawCell and writes in the colour that
 * SetRowColour left in the drawer.
 */
#include "info/list_source.h"

#include <cstring>

#include "info/pick_state.h"
#include "ovgl/system.h"
#include "ui/text/text_area.h"

namespace {

// Widths are counted in cells of 10 pixels and a text takes one cell for each byte, so a column's
// definition in pixels, its cells and a text's strlen can be compared with each other.
constexpr int32_t kCellPixels = 10;
constexpr int32_t kLinePixels = 20;
constexpr int32_t kLineStep = 32;
constexpr int32_t kColumnGap = 20;
constexpr int32_t kCheckIndent = 30;
constexpr int32_t kRightBlockPen = 26;
constexpr uint32_t kMarkedRowArgb = 0xFF0818A0u;

} // namespace

// The page a list closed on is the selection's last tab: the flow hands it in as the tab to open
// on and reads it back as the tab the list was left on.
int32_t GetLastListPage()
{
    return GetSelectionContext().lastTab;
}

void SetLastListPage(int32_t page)
{
    GetSelectionContext().lastTab = page;
}

// ---- ListSource

void InitListSource(ListSource* source, PickItem* rows, uint32_t count, int minimum, int maximum, int buttonMode,
                    int checkColumn, ListColumnGetter getColumn, const ListColumnPage* pages)
{
    *source = ListSource{};
    source->rows = rows;
    // Without rows the count is forced to 0, so the range check in GetRowItem then refuses all row
    // numbers.
    source->count = rows != nullptr ? count : 0;
    source->minimum = minimum;
    source->maximum = maximum;
    source->buttonMode = buttonMode;
    source->checkColumn = checkColumn;
    source->getColumn = getColumn;
    source->pages = pages;
}

void BindListSource(ListSource* source, ovgl::IMemoryAllocator* allocator)
{
    if (source == nullptr) {
        return;
    }
    source->allocator = allocator != nullptr ? allocator : ovgl::GetRootAllocator();
    source->boundRows = source->rows;
    source->boundCount = source->count;
    source->selectedCount = 0;
    // The caller may hand in rows that are marked already, so the count is taken from the flags:
    // flags 1, 0, 1 give 2.
    for (uint32_t i = 0; i < source->count; ++i) {
        source->selectedCount += source->rows[i].selected != 0 ? 1 : 0;
    }
}

void ReleaseListSource(ListSource* source)
{
    // A source that was never bound has shown no page, so the remembered last page is left alone.
    if (source == nullptr || source->allocator == nullptr) {
        return;
    }
    SetLastListPage(source->page[0]);
    source->rows = nullptr;
    source->count = 0;
}

// ---- CDrawListLine: the base answers "nothing" and draws with what the slots say

unsigned CDrawListLine::GetColumnCount(int) const
{
    return 0;
}

const ListColumnDef* CDrawListLine::GetColumnDef(int, int, int) const
{
    return nullptr;
}

const char* CDrawListLine::GetColumnTitle(int column, int part) const
{
    const ListColumnDef* def = GetColumnDef(column, part, 0);
    return def != nullptr ? def->title : nullptr;
}

int CDrawListLine::GetColumnCells(int column, int part) const
{
    const ListColumnDef* def = GetColumnDef(column, part, 0);
    // Whole cells only: a width of 95 pixels gives 9 cells, and the last 5 pixels take no part in
    // the layout.
    return def != nullptr ? def->width / kCellPixels : 0;
}

const char* CDrawListLine::GetCellText(int, int, int*, int, int) const
{
    return "";
}

int CDrawListLine::SortByColumn(int, int, int, int)
{
    return 0;
}

PickItem* CDrawListLine::GetRowItem(int) const
{
    return nullptr;
}

int CDrawListLine::GetMinSelect() const
{
    return 0;
}

int CDrawListLine::GetMaxSelect() const
{
    return 0;
}

int CDrawListLine::GetSelectedCount() const
{
    return 0;
}

int CDrawListLine::HasCheckColumn() const
{
    return 0;
}

int CDrawListLine::IsSingleSelect() const
{
    return 0;
}

int CDrawListLine::IsExactlyOne() const
{
    return 0;
}

int CDrawListLine::IsRowEnabled(int) const
{
    return 0;
}

int CDrawListLine::IsRowSelected(int) const
{
    return 0;
}

void CDrawListLine::SetRowSelected(int, int) {}

int CDrawListLine::HasCellLine(int, int, int, int) const
{
    return 0;
}

int CDrawListLine::GetFirstAsIs(int, int) const
{
    return 0;
}

int CDrawListLine::GetPage(int) const
{
    return 0;
}

void CDrawListLine::SetRowColour(int, int, int)
{
    m_rowArgb = 0xFF202020u;
    m_rowColourId = -1;
}

void CDrawListLine::RestoreLineColour(CTextArea* area) const
{
    // An id of -1 means that the row has no text style and is written in plain m_rowArgb. DrawCell
    // comes back here after a cell with a colour of its own.
    if (m_rowColourId != -1) {
        ApplyTextStyle(m_rowColourId, area);
    } else {
        area->SetColors(m_rowArgb, m_rowArgb);
    }
}

int CDrawListLine::SumColumnWidths() const
{
    int sum = 0;
    const unsigned n = GetColumnCount(0);
    for (unsigned i = 0; i < n; ++i) {
        const ListColumnDef* def = GetColumnDef(int(i), 0, 0);
        sum += def != nullptr ? def->width : 0;
    }
    return sum;
}

void CDrawListLine::DrawRow(int row, int firstColumn, int columnCount, CQorvuSurface* left, CQorvuSurface* right,
                            const Rect& rect, int part)
{
    // A row holds one text line for each 32 pixels of height, and at least one. A height of 64
    // gives 2 lines and a margin of (64 - 40) / 2 + 2 = 14; a height of 32 gives 1 line and a
    // margin of 8.
    int lines = int(unsigned(rect.h) / kLineStep);
    lines = lines < 1 ? 1 : lines;
    const int32_t margin = (rect.h - kLinePixels * lines) / 2 + 2;
    if (left != nullptr) {
        CTextArea area(left);
        area.m_area = rect;
        RestoreLineColour(&area);
        area.m_pen = TextPoint{rect.x + 2, rect.y + margin};
        // The left block is column 0 alone, whatever firstColumn is, so the names stay in place
        // when the columns are scrolled.
        DrawRowCells(&area, row, 0, 1, part, lines);
    }
    if (right != nullptr) {
        CTextArea area(right);
        area.m_area = rect;
        RestoreLineColour(&area);
        area.m_pen = TextPoint{rect.x + kRightBlockPen, rect.y + margin};
        // Column 0 is part of columnCount and already stands in the left block, hence one column
        // later and one fewer here.
        DrawRowCells(&area, row, firstColumn + 1, columnCount - 1, part, lines);
    }
}

void CDrawListLine::DrawRowSimple(int row, int firstColumn, int columnCount, CQorvuSurface* surface, const Rect& rect,
                                  int state)
{
    if (surface == nullptr) {
        return;
    }
    SetRowColour(row, 0, 0);
    // One colour for the whole row: a cell's own colour gives way back to it, not to the row's id.
    const int32_t keptId = m_rowColourId;
    const uint32_t keptArgb = m_rowArgb;
    m_rowColourId = -1;
    // m_rowArgb is put back at the end, so the marked colour does not leak into the next DrawRow.
    m_rowArgb = state == 2 ? kMarkedRowArgb : keptArgb;
    CTextArea area(surface);
    area.m_area = rect;
    RestoreLineColour(&area);
    area.m_pen = TextPoint{rect.x, rect.y + (rect.h - kLinePixels) / 2};
    DrawRowCells(&area, row, firstColumn, columnCount, 0, 1);
    m_rowColourId = keptId;
    m_rowArgb = keptArgb;
}

void CDrawListLine::DrawRowCells(CTextArea* area, int row, int firstColumn, int count, int part, int lines)
{
    int x = area->m_pen.x - area->m_area.x;
    const int y = area->m_pen.y - area->m_area.y;
    for (int k = 0; k < count; ++k) {
        DrawCell(row, firstColumn, k, area, x, y, part, lines);
        // The step must match the header's, or the titles drift away from their columns: a column
        // of 10 cells moves the pen by 100 + 20 pixels.
        x += kCellPixels * GetColumnCells(firstColumn + k, part) + kColumnGap;
    }
}

void CDrawListLine::DrawCell(int row, int firstColumn, int k, CTextArea* area, int x, int y, int part, int lines)
{
    const int j = firstColumn + k;
    const int cells = GetColumnCells(j, part);
    int n = 0;
    // First the filled lines are counted, then the block is centred by half a line for each
    // missing one: with 2 lines of which 1 is filled, the text starts 10 pixels lower.
    for (int l = 0; l < lines; ++l) {
        n += HasCellLine(row, j, part, l) != 0 ? 1 : 0;
    }
    int y0 = y + (lines - n) * (kLinePixels / 2);
    const ListColumnDef* def = GetColumnDef(j, part, 0);
    const int align = def != nullptr ? def->align : 0;
    for (int l = 0; l < n; ++l) {
        if (HasCellLine(row, j, part, l) == 0) {
            continue;
        }
        int colour = -1;
        const char* text = GetCellText(row, j, &colour, part, l);
        if (text == nullptr) {
            continue;
        }
        const int length = int(std::strlen(text));
        int tx = x;
        if (align == 1) {
            // A centred text wider than its column starts at the column's left edge rather than
            // far outside the surface.
            tx = length < cells ? x + ((cells - length) * kCellPixels) / 2 : x;
        } else if (align == 2) {
            // Right aligned: 4 bytes in a column of 10 cells start 60 pixels in.
            tx = x + (cells - length) * kCellPixels;
        }
        if (HasCheckColumn() != 0 && j == 0) {
            // The mark is drawn by the list control over the cell's first line.
            tx += kCheckIndent;
        }
        if (colour != -1) {
            ApplyTextStyle(colour, area);
        }
        area->m_pen = TextPoint{area->m_area.x + tx, area->m_area.y + y0};
        area->DrawString(text);
        if (colour != -1) {
            RestoreLineColour(area);
        }
        // Moved on only after a text was drawn, so a null text leaves no blank line behind.
        y0 += kLinePixels;
    }
}

// ---- CListBaseDL

const ListColumnPage* CListBaseDL::PageOf(int part) const
{
    if (m_source == nullptr || m_source->pages == nullptr || part < 0 || part > 1) {
        return nullptr;
    }
    const int page = m_source->page[part];
    // The page number can come from outside, for example from a restored tab, so it is checked
    // against the page table before it is used as an index.
    if (page < 0 || page >= CountListPages(m_source->pages)) {
        return nullptr;
    }
    return &m_source->pages[page];
}

unsigned CListBaseDL::GetColumnCount(int part) const
{
    const ListColumnPage* page = PageOf(part);
    return page != nullptr ? unsigned(CountPageColumns(*page)) : 0;
}

const ListColumnDef* CListBaseDL::GetColumnDef(int column, int part, int line) const
{
    const ListColumnPage* page = PageOf(part);
    if (page == nullptr || m_source->getColumn == nullptr || column < 0 || unsigned(column) >= GetColumnCount(part)) {
        return nullptr;
    }
    return m_source->getColumn(page->columns[column] + line);
}

const char* CListBaseDL::GetCellText(int row, int column, int* colour, int part, int line) const
{
    const ListColumnDef* def = GetColumnDef(column, part, line);
    const PickItem* item = GetRowItem(row);
    if (def == nullptr || def->getText == nullptr || item == nullptr) {
        return nullptr;
    }
    if (def->getColour != nullptr && colour != nullptr) {
        *colour = def->getColour(item->object);
    }
    return def->getText(item->object);
}

int CListBaseDL::SortByColumn(int column, int direction, int, int part)
{
    if (m_source == nullptr) {
        return 0;
    }
    const int n = int(GetColumnCount(part));
    const ListColumnDef* def = nullptr;
    // One past the last column stands for the check column, which sorts by the selected flags. The
    // header's HitColumn returns the same number: with 6 columns it is 6.
    if (column == n) {
        def = GetSelectionColumn(0);
    } else if (column < n) {
        def = GetColumnDef(column, part, 0);
    } else {
        return 0;
    }
    SortListRows(m_source->rows, int(m_source->count), def, direction);
    // 1 means that the column number was in range, whatever SortListRows answered.
    return 1;
}

PickItem* CListBaseDL::GetRowItem(int row) const
{
    if (m_source == nullptr || row < 0 || uint32_t(row) >= m_source->count) {
        return nullptr;
    }
    return &m_source->rows[row];
}

int CListBaseDL::GetMinSelect() const
{
    return m_source != nullptr ? m_source->minimum : 0;
}

int CListBaseDL::GetMaxSelect() const
{
    return m_source != nullptr ? m_source->maximum : 0;
}

int CListBaseDL::GetSelectedCount() const
{
    return m_source != nullptr ? m_source->selectedCount : 0;
}

int CListBaseDL::HasCheckColumn() const
{
    return m_source != nullptr ? m_source->checkColumn : 0;
}

int CListBaseDL::IsSingleSelect() const
{
    return GetMaxSelect() == 1 ? 1 : 0;
}

int CListBaseDL::IsExactlyOne() const
{
    // With both limits at 1 the marked row can be replaced but not cleared; the click handling
    // asks this before it takes a mark away.
    return GetMaxSelect() == 1 && GetMinSelect() == 1 ? 1 : 0;
}

int CListBaseDL::IsRowEnabled(int row) const
{
    const PickItem* item = GetRowItem(row);
    if (item == nullptr) {
        return 0;
    }
    // A full multi-selection takes every row out of further picking; a single one can be replaced.
    if (m_source->selectedCount >= m_source->maximum && m_source->maximum != 1) {
        return 0;
    }
    return item->enabled != 0 ? 1 : 0;
}

int CListBaseDL::IsRowSelected(int row) const
{
    const PickItem* item = GetRowItem(row);
    return item != nullptr && item->selected != 0 ? 1 : 0;
}

void CListBaseDL::SetRowSelected(int row, int on)
{
    PickItem* item = GetRowItem(row);
    // Tested against the row's own flag and not IsRowEnabled: in a full selection the latter says
    // 0 for all rows, and no mark could be taken away again.
    if (item == nullptr || item->enabled == 0) {
        return;
    }
    // The count moves only when the flag really changes, so setting a row twice does not count it
    // twice.
    if (item->selected != 0 && on == 0) {
        --m_source->selectedCount;
    } else if (item->selected == 0 && on != 0) {
        // A multi-selection never grows past its maximum.
        if (m_source->maximum != 1 && m_source->selectedCount >= m_source->maximum) {
            return;
        }
        ++m_source->selectedCount;
    }
    // A single choice is replaced: with row 2 marked and row 5 being set, the count is 2 here, the
    // loop clears row 2 and brings it back to 1, and row 5 gets its flag below.
    if (m_source->maximum == 1 && m_source->selectedCount > 1) {
        for (uint32_t i = 0; i < m_source->count && m_source->selectedCount > 1; ++i) {
            if (int(i) != row && m_source->rows[i].selected != 0) {
                m_source->rows[i].selected = 0;
                --m_source->selectedCount;
            }
        }
    }
    item->selected = on != 0 ? 1 : 0;
}

int CListBaseDL::HasCellLine(int, int column, int part, int line) const
{
    const ListColumnDef* def = GetColumnDef(column, part, line);
    return def != nullptr && def->getText != nullptr ? 1 : 0;
}

int CListBaseDL::GetFirstAsIs(int column, int part) const
{
    const ListColumnDef* def = GetColumnDef(column, part, 0);
    return def != nullptr ? def->firstAsIs : 0;
}

int CListBaseDL::GetPage(int part) const
{
    return m_source != nullptr && part >= 0 && part <= 1 ? m_source->page[part] : 0;
}

void CListBaseDL::SetRowColour(int row, int highlighted, int pressed)
{
    // DrawRowSimple writes with this colour; DrawRow goes by the id chosen below.
    m_rowArgb = 0xFF202020u;
    // The order decides: a marked row keeps the marked colour even when a full selection reports
    // it as disabled. The page's own row colour comes last, for a plain row that can be picked.
    if (IsRowSelected(row) != 0) {
        m_rowColourId = highlighted != 0 ? kRowColourSelectedHighlight : kRowColourSelected;
    } else if (IsRowEnabled(row) == 0) {
        m_rowColourId = kRowColourDisabled;
    } else if (highlighted != 0) {
        m_rowColourId = pressed != 0 ? kRowColourSelectedHighlight : kRowColourHighlight;
    } else {
        // Set beforehand, so a row colour function that writes nothing leaves the normal colour.
        int colour = kRowColourNormal;
        const ListColumnPage* page = PageOf(0);
        const PickItem* item = GetRowItem(row);
        if (page != nullptr && page->rowColour != nullptr && item != nullptr) {
            int a = 0, b = 0;
            page->rowColour(0, item->object, 0, 0, &a, &b, &colour);
        }
        m_rowColourId = colour;
    }
}
