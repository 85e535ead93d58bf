/*
 * Reads tab-separated tables against a TableSchema and answers lookups by column name and id.
 * LoadSourceTable reads a file and hands its text to ParseSourceTable, which puts each row's cells
 * in schema order whatever order the header uses. Parsing stops at the first fault and describes
 * it in a SourceError. CheckReferences comes afterwards, since it compares ids between parsed
 * tables. A table keeps a pointer to its schema, so the schema must outlive it.
 */
#include "tools/qvdata/source_table.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <set>
#include <sstream>

#include "tools/qvdata/sjis_text.h"

namespace qvtool {

namespace {

// Keeps empty cells, because cells are matched to the header by position: "5", tab, tab, "x" gives
// three cells, the middle one empty. An empty line still gives one cell.
std::vector<std::string> SplitTabs(const std::string& line)
{
    std::vector<std::string> cells;
    size_t start = 0;
    for (;;) {
        const size_t tab = line.find('\t', start);
        cells.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos) {
            return cells;
        }
        start = tab + 1;
    }
}

// Strips spaces and carriage returns only; a tab stays, so a line of bare tabs does not count as
// blank.
std::string Trim(const std::string& s)
{
    size_t a = 0;
    size_t b = s.size();
    while (a < b && (s[a] == ' ' || s[a] == '\r')) {
        ++a;
    }
    while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\r')) {
        --b;
    }
    return s.substr(a, b - a);
}

// Takes decimal or 0x hex with an optional minus: "-0x10" gives -16. The sign and prefix are
// removed by hand because from_chars accepts neither for an unsigned value. A bare "0x" is read as
// decimal and fails at the x.
bool ParseInt(const std::string& s, int64_t& value)
{
    if (s.empty()) {
        return false;
    }
    const char* first = s.data();
    const char* last = s.data() + s.size();
    bool negative = false;
    if (*first == '-') {
        negative = true;
        ++first;
    }
    int base = 10;
    if (last - first > 2 && first[0] == '0' && (first[1] == 'x' || first[1] == 'X')) {
        base = 16;
        first += 2;
    }
    uint64_t magnitude = 0;
    const auto [end, ec] = std::from_chars(first, last, magnitude, base);
    // The whole string must be used up, so "12a" fails. Capping the magnitude at INT64_MAX keeps
    // the negation below from overflowing; the lowest int64_t is therefore refused.
    if (ec != std::errc() || end != last || magnitude > uint64_t(INT64_MAX)) {
        return false;
    }
    value = negative ? -int64_t(magnitude) : int64_t(magnitude);
    return true;
}

std::string RangeText(const ColumnSchema& c)
{
    return std::to_string(c.min) + ".." + std::to_string(c.max);
}

bool ParseCell(const std::string& raw, const ColumnSchema& column, SourceCell& cell, std::string& message)
{
    // Spaces in a text cell are data and are kept, so a text cell holding only spaces counts as
    // present.
    const std::string s = column.type == ColumnType::Text ? raw : Trim(raw);
    cell = SourceCell();
    if (s.empty()) {
        if (column.required) {
            message = "missing value";
            return false;
        }
        // The fallback is stored without a range check and without setting present, which lets Has
        // tell it from a written value.
        cell.value = column.fallback;
        return true;
    }
    cell.present = true;
    switch (column.type) {
    case ColumnType::Int:
        if (!ParseInt(s, cell.value)) {
            message = "'" + s + "' is not a number";
            return false;
        }
        if (cell.value < column.min || cell.value > column.max) {
            message = "value " + s + " is out of range " + RangeText(column);
            return false;
        }
        return true;
    case ColumnType::Text: {
        if (!Utf8ToSjis(s, cell.text)) {
            message = "'" + s + "' has a character with no Shift-JIS form";
            return false;
        }
        // The limit counts encoded bytes, not characters: three kana of two bytes each need a
        // field of 6. A text that fills the field exactly is accepted.
        if (int(cell.text.size()) > column.textBytes) {
            message = "'" + s + "' takes " + std::to_string(cell.text.size()) +
                      " bytes in Shift-JIS, the field holds " + std::to_string(column.textBytes);
            return false;
        }
        return true;
    }
    case ColumnType::IntList: {
        std::stringstream in(s);
        std::string item;
        // An empty item between commas is refused as not a number, but "1,2," passes with two
        // items, since getline yields nothing after a final comma.
        while (std::getline(in, item, ',')) {
            int64_t v = 0;
            item = Trim(item);
            if (!ParseInt(item, v)) {
                message = "list item '" + item + "' is not a number";
                return false;
            }
            if (v < column.min || v > column.max) {
                message = "list item " + item + " is out of range " + RangeText(column);
                return false;
            }
            cell.list.push_back(v);
        }
        if (int(cell.list.size()) > column.maxItems) {
            message = std::to_string(cell.list.size()) + " items, the field holds " + std::to_string(column.maxItems);
            return false;
        }
        return true;
    }
    }
    return false;
}

} // namespace

std::string SourceError::Text() const
{
    std::string s = file;
    if (line > 0) {
        s.append(":").append(std::to_string(line)); // appended: GCC -O3 misreads ":" + string as overlapping
    }
    s += ": ";
    if (!field.empty()) {
        s += "field '" + field + "': ";
    }
    return s + message;
}

// Gives the index in the schema, not in the source header; row cells are laid out by the same
// index.
int CSourceTable::Column(const std::string& name) const
{
    for (size_t i = 0; i < schema->columns.size(); ++i) {
        if (schema->columns[i].name == name) {
            return int(i);
        }
    }
    return -1;
}

namespace {
const SourceCell& CellOf(const CSourceTable& t, const SourceRow& row, const std::string& name)
{
    // Static because the accessors return references into the cell. A name the schema lacks reads
    // as this empty cell instead of failing.
    static const SourceCell kEmpty;
    const int c = t.Column(name);
    return c < 0 ? kEmpty : row.cells[size_t(c)];
}
} // namespace

int64_t CSourceTable::Int(const SourceRow& row, const std::string& name) const
{
    return CellOf(*this, row, name).value;
}

const std::string& CSourceTable::Text(const SourceRow& row, const std::string& name) const
{
    return CellOf(*this, row, name).text;
}

const std::vector<int64_t>& CSourceTable::List(const SourceRow& row, const std::string& name) const
{
    return CellOf(*this, row, name).list;
}

bool CSourceTable::Has(const SourceRow& row, const std::string& name) const
{
    return CellOf(*this, row, name).present;
}

// Binary search, so rows must stay sorted by id as ParseSourceTable leaves them. The pointer aims
// into rows and is lost when that vector is changed. Null when the id is absent.
const SourceRow* CSourceTable::Find(int64_t id) const
{
    auto it = std::lower_bound(rows.begin(), rows.end(), id,
                               [](const SourceRow& r, int64_t v) { return r.cells[0].value < v; });
    return it != rows.end() && it->cells[0].value == id ? &*it : nullptr;
}

SourceError CSourceTable::ErrorAt(const SourceRow& row, const std::string& field, const std::string& message) const
{
    // A row that carries its own path is reported under it, otherwise under the table's path.
    return SourceError{row.path.empty() ? path : row.path, row.line, field, message};
}

// With someColumns the header may omit required columns and the dense id check is skipped, but a
// required column that is named still needs a value in each row. On false the table may hold some
// rows, still unsorted.
bool ParseSourceTable(const std::string& text, const std::string& path, const TableSchema& schema, CSourceTable& table,
                      SourceError& error, bool someColumns)
{
    table = CSourceTable();
    table.schema = &schema;
    table.path = path;
    std::vector<int> columnOf; // source column -> schema column
    bool haveHeader = false;
    std::stringstream in(text);
    std::string line;
    int lineNo = 0;
    std::set<int64_t> ids;
    while (std::getline(in, line)) {
        // Skipped lines are counted too, so error positions match the file.
        ++lineNo;
        // A UTF-8 byte order mark would otherwise become part of the first column's name.
        if (lineNo == 1 && line.rfind("\xEF\xBB\xBF", 0) == 0) {
            line.erase(0, 3);
        }
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        const std::string trimmed = Trim(line);
        if (trimmed.empty() || trimmed[0] == '#') {
            continue;
        }
        // Splits the untrimmed line, so spaces at its ends survive in text cells.
        const std::vector<std::string> cells = SplitTabs(line);
        if (!haveHeader) {
            haveHeader = true;
            std::vector<bool> seen(schema.columns.size(), false);
            for (const std::string& raw : cells) {
                const std::string name = Trim(raw);
                int found = -1;
                for (size_t i = 0; i < schema.columns.size(); ++i) {
                    if (schema.columns[i].name == name) {
                        found = int(i);
                    }
                }
                if (found < 0) {
                    error = {path, lineNo, name, "unknown column"};
                    return false;
                }
                if (seen[size_t(found)]) {
                    error = {path, lineNo, name, "column named twice"};
                    return false;
                }
                seen[size_t(found)] = true;
                columnOf.push_back(found);
            }
            // Schema column 0 is the id; the duplicate check, the sort and Find read it from
            // cells[0].
            if (columnOf.empty() || columnOf[0] != 0) {
                error = {path, lineNo, schema.columns[0].name,
                         "the first column must be '" + schema.columns[0].name + "'"};
                return false;
            }
            table.named = seen;
            for (size_t i = 0; i < schema.columns.size(); ++i) {
                if (!seen[i] && schema.columns[i].required && !someColumns) {
                    error = {path, lineNo, schema.columns[i].name, "required column is missing"};
                    return false;
                }
            }
            continue;
        }
        // Only surplus cells are an error. In a shorter row the missing cells are parsed as empty,
        // giving fallbacks or "missing value".
        if (cells.size() > columnOf.size()) {
            error = {path, lineNo, "",
                     std::to_string(cells.size()) + " cells, the header names " + std::to_string(columnOf.size())};
            return false;
        }
        SourceRow row;
        row.line = lineNo;
        row.cells.resize(schema.columns.size());
        std::vector<bool> filled(schema.columns.size(), false);
        // Moves cells from source to schema order: with columnOf {0, 3, 1}, the second source cell
        // lands in row.cells[3].
        for (size_t i = 0; i < columnOf.size(); ++i) {
            const ColumnSchema& column = schema.columns[size_t(columnOf[i])];
            std::string message;
            if (!ParseCell(i < cells.size() ? cells[i] : std::string(), column, row.cells[size_t(columnOf[i])],
                           message)) {
                error = {path, lineNo, column.name, message};
                return false;
            }
            filled[size_t(columnOf[i])] = true;
        }
        // Columns the header left out take their fallback, including required ones under
        // someColumns.
        for (size_t i = 0; i < schema.columns.size(); ++i) {
            if (!filled[i]) {
                row.cells[i].value = schema.columns[i].fallback;
            }
        }
        const int64_t id = row.cells[0].value;
        if (id < 0 || id > schema.maxId) {
            error = {path, lineNo, schema.columns[0].name,
                     "id " + std::to_string(id) + " is out of range 0.." + std::to_string(schema.maxId)};
            return false;
        }
        if (!ids.insert(id).second) {
            error = {path, lineNo, schema.columns[0].name, "id " + std::to_string(id) + " is given twice"};
            return false;
        }
        table.rows.push_back(std::move(row));
    }
    if (!haveHeader) {
        error = {path, 0, "", "no header row"};
        return false;
    }
    // Ids are unique by now, so an unstable sort still gives one fixed order.
    std::sort(table.rows.begin(), table.rows.end(),
              [](const SourceRow& a, const SourceRow& b) { return a.cells[0].value < b.cells[0].value; });
    if (schema.denseIds && !someColumns) {
        for (int64_t id = 0; id <= schema.maxId; ++id) {
            if (!ids.count(id)) {
                error = {path, 0, schema.columns[0].name,
                         "id " + std::to_string(id) + " is missing (ids 0.." + std::to_string(schema.maxId) +
                             " are all needed)"};
                return false;
            }
        }
    }
    return true;
}

bool LoadSourceTable(const std::string& folder, const TableSchema& schema, CSourceTable& table, SourceError& error,
                     bool someColumns)
{
    const std::string path = folder + "/" + schema.name + ".tsv";
    // Binary mode delivers the bytes unchanged; the parser strips carriage returns itself.
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = {path, 0, "", "cannot read the file"};
        return false;
    }
    std::stringstream text;
    text << file.rdbuf();
    return ParseSourceTable(text.str(), path, schema, table, error, someColumns);
}

// Map keys must be the names that columns use in ref. A reference to a table not in the map is
// skipped, so a partial set can be checked.
bool CheckReferences(const std::map<std::string, const CSourceTable*>& tables, SourceError& error)
{
    for (const auto& [name, table] : tables) {
        for (size_t c = 0; c < table->schema->columns.size(); ++c) {
            const ColumnSchema& column = table->schema->columns[c];
            if (column.ref.empty()) {
                continue;
            }
            auto target = tables.find(column.ref);
            if (target == tables.end()) {
                continue;
            }
            for (const SourceRow& row : table->rows) {
                const SourceCell& cell = row.cells[c];
                std::vector<int64_t> values = cell.list;
                // An Int cell left empty is not checked, so its fallback need not be an existing
                // id.
                if (column.type == ColumnType::Int && cell.present) {
                    values.push_back(cell.value);
                }
                for (int64_t v : values) {
                    // -1 escapes the lookup only where the column's range starts at exactly -1.
                    if (v == -1 && column.min == -1) {
                        continue;
                    }
                    if (!target->second->HasId(v)) {
                        error = table->ErrorAt(row, column.name,
                                               "unknown id " + std::to_string(v) + " (no such row in " + column.ref +
                                                   ".tsv)");
                        return false;
                    }
                }
            }
        }
    }
    return true;
}

// An empty ref keeps the column out of CheckReferences.
ColumnSchema Int(const char* name, int64_t min, int64_t max, const char* ref)
{
    ColumnSchema c;
    c.name = name;
    c.type = ColumnType::Int;
    c.min = min;
    c.max = max;
    c.ref = ref;
    return c;
}

// Works on a copy, so it can wrap another builder: Opt(Int("x", 0, 9, ""), -1) reads an empty cell
// as -1, outside the range for written values.
ColumnSchema Opt(ColumnSchema c, int64_t fallback)
{
    c.required = false;
    c.fallback = fallback;
    return c;
}

ColumnSchema Text(const char* name, int bytes, bool required)
{
    ColumnSchema c;
    c.name = name;
    c.type = ColumnType::Text;
    c.textBytes = bytes;
    c.required = required;
    return c;
}

// The range applies to each item and items caps their number. Being optional, an empty cell gives
// an empty list.
ColumnSchema List(const char* name, int64_t min, int64_t max, int items, const char* ref)
{
    ColumnSchema c = Opt(Int(name, min, max, ref), 0);
    c.type = ColumnType::IntList;
    c.maxItems = items;
    return c;
}

} // namespace qvtool
