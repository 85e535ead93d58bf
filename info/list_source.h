#pragma once

#include <cstdint>

#include "blit/rect.h"
#include "info/list_column.h"

namespace ovgl {
class IMemoryAllocator;
}
class CQorvuSurface;
class CTextArea;

// The rows, limits and pages of one list; the caller fills it and keeps it while the list runs.
struct ListSource {
    PickItem* rows = nullptr;
    uint32_t count = 0;
    int32_t page[2] = {0, 0}; // part 0 shown; part 1 sliding in
    int32_t minimum = 0;
    int32_t maximum = 0;
    int32_t selectedCount = 0;
    int32_t checkColumn = 0;
    int32_t buttonMode = 0;
    ovgl::IMemoryAllocator* allocator = nullptr; // set: the source is bound
    ListColumnGetter getColumn = nullptr;
    const ListColumnPage* pages = nullptr;
    // The caller's items as bound; kept after the release, where the result is read from them.
    PickItem* boundRows = nullptr;
    uint32_t boundCount = 0;
};

void InitListSource(ListSource* source, PickItem* rows, uint32_t count, int minimum, int maximum, int buttonMode,
                    int checkColumn, ListColumnGetter getColumn, const ListColumnPage* pages);
void BindListSource(ListSource* source, ovgl::IMemoryAllocator* allocator);
// Remembers the shown page as the last list page and empties the source.
void ReleaseListSource(ListSource* source);

// The page a released list showed last; lists that restore their page start there.
int32_t GetLastListPage();
void SetLastListPage(int32_t page);

// Text colour ids of the rows.
enum ListRowColour : int {
    kRowColourNormal = 0,
    kRowColourHighlight = 30,
    kRowColourSelected = 31,
    kRowColourSelectedHighlight = 32,
    kRowColourDisabled = 33,
};

// What the list controls ask about rows and columns. A part is 0 (the page shown) or 1 (the page
// sliding in); a line l of a column shows the table's definition l after the column's own.
class CDrawListLine {
public:
    CDrawListLine() = default;
    virtual ~CDrawListLine() = default;

    virtual unsigned GetColumnCount(int part) const;
    virtual const ListColumnDef* GetColumnDef(int column, int part, int line) const;
    const char* GetColumnTitle(int column, int part) const;
    int GetColumnCells(int column, int part) const;
    virtual const char* GetCellText(int row, int column, int* colour, int part, int line) const;
    virtual int SortByColumn(int column, int direction, int cursor, int part);
    virtual PickItem* GetRowItem(int row) const;
    virtual int GetMinSelect() const;
    virtual int GetMaxSelect() const;
    virtual int GetSelectedCount() const;
    virtual int HasCheckColumn() const;
    virtual int IsSingleSelect() const;
    virtual int IsExactlyOne() const;
    virtual int IsRowEnabled(int row) const;
    virtual int IsRowSelected(int row) const;
    virtual void SetRowSelected(int row, int on);
    virtual int HasCellLine(int row, int column, int part, int line) const;
    virtual int GetFirstAsIs(int column, int part) const;
    virtual int GetPage(int part) const;
    virtual void SetRowColour(int row, int highlighted, int pressed);

    // Drawing: a row in two blocks (the name column on the left), and one cell.
    void DrawRow(int row, int firstColumn, int columnCount, CQorvuSurface* left, CQorvuSurface* right, const Rect& rect,
                 int part);
    // A row of the shown page in one block and one line, centred in rect; state 2 writes it in the
    // marked blue, any other in the drawer's colour.
    void DrawRowSimple(int row, int firstColumn, int columnCount, CQorvuSurface* surface, const Rect& rect, int state);
    void DrawCell(int row, int firstColumn, int k, CTextArea* area, int x, int y, int part, int lines);
    void DrawRowCells(CTextArea* area, int row, int firstColumn, int count, int part, int lines);
    void RestoreLineColour(CTextArea* area) const;
    // Sum of the widths of part 0's columns.
    int SumColumnWidths() const;

    uint32_t m_rowArgb = 0xFF202020u;
    int32_t m_rowColourId = -1;
};

// The standard drawer over a ListSource.
class CListBaseDL : public CDrawListLine {
public:
    CListBaseDL() = default;
    explicit CListBaseDL(ListSource* source) : m_source(source) {}

    unsigned GetColumnCount(int part) const override;
    const ListColumnDef* GetColumnDef(int column, int part, int line) const override;
    const char* GetCellText(int row, int column, int* colour, int part, int line) const override;
    int SortByColumn(int column, int direction, int cursor, int part) override;
    PickItem* GetRowItem(int row) const override;
    int GetMinSelect() const override;
    int GetMaxSelect() const override;
    int GetSelectedCount() const override;
    int HasCheckColumn() const override;
    int IsSingleSelect() const override;
    int IsExactlyOne() const override;
    int IsRowEnabled(int row) const override;
    int IsRowSelected(int row) const override;
    void SetRowSelected(int row, int on) override;
    int HasCellLine(int row, int column, int part, int line) const override;
    int GetFirstAsIs(int column, int part) const override;
    int GetPage(int part) const override;
    void SetRowColour(int row, int highlighted, int pressed) override;

    ListSource* m_source = nullptr;

private:
    const ListColumnPage* PageOf(int part) const;
};
