/*
 * Builds two little-endian int32 tables: a 17 x 17 grid of cell marks for each mode, troop type
 * and bracket, and the soldier count behind each grid. MakeFormationResources loads the source
 * rows through FormationsSchema, checks each one and lays its soldiers out with PutCell. Both
 * tables grow in local buffers and move into the stored map at the very end, so a failed check
 * leaves that map untouched.
 */
#include "tools/qvdata/formations.h"

#include "host/bytes.h"
#include "tools/qvdata/source_table.h"

namespace qvtool {

namespace {

constexpr int kModes = 2;
constexpr int kTypes = 5;
constexpr int kBrackets = 10;
constexpr int kRows = 17;
constexpr int kColumns = 17;
constexpr int kCentreColumn = 8;
constexpr int kFightingRows = 2;

constexpr int kCellLeader = -1;
constexpr int kCellFront = 1;
constexpr int kCellSecondLine = 2;
constexpr int kCellSiege = 4;

TableSchema FormationsSchema()
{
    ColumnSchema counts = Int("counts", 0, 16 * kColumns);
    counts.type = ColumnType::IntList;
    counts.maxItems = kBrackets;
    return {"formations",
            {Int("id", 0, kTypes - 1), Text("name", 8, false), Int("open_width", 1, kColumns),
             Int("column_width", 1, kColumns), counts},
            kTypes - 1,
            true};
}

// Column varies fastest, then row, bracket, type and mode: mode 1, type 0, bracket 0, row 0,
// column 8 is cell 5 * 10 * 17 * 17 + 8 = 14458. Nothing is range-checked here; the caller's
// limits keep the index inside the buffer.
void PutCell(std::vector<uint8_t>& bytes, int mode, int type, int bracket, int row, int column, int value)
{
    const size_t index = (((size_t(mode) * kTypes + type) * kBrackets + bracket) * kRows + row) * kColumns + column;
    host::WriteLE32(bytes.data() + 4 * index, uint32_t(value));
}

} // namespace

bool MakeFormationResources(const std::string& sourceDir, std::map<int, std::vector<uint8_t>>& stored,
                            std::string& error)
{
    // The table keeps a pointer to its schema.
    static const TableSchema schema = FormationsSchema();
    CSourceTable table;
    SourceError sourceError;
    if (!LoadSourceTable(sourceDir, schema, table, sourceError)) {
        error = sourceError.Text();
        return false;
    }
    std::vector<uint8_t> cells(size_t(kModes) * kTypes * kBrackets * kRows * kColumns * 4, 0);
    std::vector<uint8_t> counts(size_t(kTypes) * kBrackets * 4, 0);
    for (const SourceRow& row : table.rows) {
        const int type = int(table.Int(row, "id"));
        const std::vector<int64_t>& list = table.List(row, "counts");
        if (list.size() != size_t(kBrackets)) {
            error = table.ErrorAt(row, "counts", "needs one count for each of the 10 troop brackets").Text();
            return false;
        }
        const int widths[kModes] = {int(table.Int(row, "open_width")), int(table.Int(row, "column_width"))};
        for (int b = 0; b < kBrackets; ++b) {
            const int count = int(list[size_t(b)]);
            if (b > 0 && count > int(list[size_t(b - 1)])) {
                error = table.ErrorAt(row, "counts", "counts must not grow as the brackets fall").Text();
                return false;
            }
            host::WriteLE32(counts.data() + 4 * (type * kBrackets + b), uint32_t(count));
            for (int mode = 0; mode < kModes; ++mode) {
                const int width = widths[mode];
                // The officer's row behind the last rank must still lie inside the 17 rows.
                if ((count + width - 1) / width >= kRows) {
                    error = table.ErrorAt(row, "counts", "a formation deeper than 16 rows").Text();
                    return false;
                }
                // Ranks fill from the left, and a short last rank is not centred. With count 10
                // and width 4, rows 0 and 1 take columns 6 to 9, row 2 takes columns 6 and 7, and
                // the leader stands at row 3, column 8.
                for (int i = 0; i < count; ++i) {
                    const int r = i / width;
                    const int c = kCentreColumn - width / 2 + i % width;
                    const bool siege = (type == 3 || type == 4) && i == 0;
                    PutCell(cells, mode, type, b, r, c,
                            siege ? kCellSiege : (r < kFightingRows ? kCellFront : kCellSecondLine));
                }
                // The division rounds up to the first row without soldiers; a count of 0 puts the
                // leader in row 0.
                PutCell(cells, mode, type, b, (count + width - 1) / width, kCentreColumn, kCellLeader);
            }
        }
    }
    stored[kFormationTemplateResourceId] = std::move(cells);
    stored[kSoldierCountResourceId] = std::move(counts);
    return true;
}

} // namespace qvtool
