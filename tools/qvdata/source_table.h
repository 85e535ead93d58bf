#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// The one format of every source table in data/: UTF-8 text, one row per line, cells separated
// by tabs; the first row that is not a comment names the columns; lines starting with '#' and
// blank lines are skipped. Numbers are decimal (or 0x hex); lists are comma separated; texts are
// stored in Shift-JIS.
namespace qvtool {

struct SourceError {
    std::string file;
    int line = 0;
    std::string field;
    std::string message;

    std::string Text() const;
};

enum class ColumnType { Int, Text, IntList };

struct ColumnSchema {
    std::string name;
    ColumnType type = ColumnType::Int;
    int64_t min = 0; // range of an Int or of each list item
    int64_t max = 0;
    int textBytes = 0;    // Text: most Shift-JIS bytes, terminator not counted
    std::string ref;      // table whose ids the value names (-1 passes when min is -1)
    bool required = true; // an empty cell or a missing column is refused
    int64_t fallback = 0; // Int value of an empty cell when not required
    int maxItems = 0;     // IntList
};

struct TableSchema {
    std::string name; // file is <name>.tsv; the first column is the unique "id"
    std::vector<ColumnSchema> columns;
    int64_t maxId = 0;     // ids run 0..maxId
    bool denseIds = false; // every id 0..maxId must be present
};

// Column makers for the schemas: an integer in min..max (naming the ids of table ref, if any), the
// same one optional with a value for an empty cell, a text of at most bytes Shift-JIS bytes, an
// optional list of at most items integers.
ColumnSchema Int(const char* name, int64_t min, int64_t max, const char* ref = "");
ColumnSchema Opt(ColumnSchema c, int64_t fallback);
ColumnSchema Text(const char* name, int bytes, bool required = true);
ColumnSchema List(const char* name, int64_t min, int64_t max, int items, const char* ref = "");

struct SourceCell {
    bool present = false;
    int64_t value = 0;
    std::string text; // Shift-JIS
    std::vector<int64_t> list;
};

struct SourceRow {
    int line = 0;
    std::string path;              // the file the row came from when not the table's own (a scenario's overlay)
    std::vector<SourceCell> cells; // in the table layout's column order
};

class CSourceTable {
public:
    const TableSchema* schema = nullptr;
    std::string path;
    std::vector<SourceRow> rows; // sorted by id
    std::vector<bool> named;     // per schema column: the file's header names it

    int Column(const std::string& name) const; // -1 when the table layout has no such column
    int64_t Int(const SourceRow& row, const std::string& name) const;
    const std::string& Text(const SourceRow& row, const std::string& name) const;
    const std::vector<int64_t>& List(const SourceRow& row, const std::string& name) const;
    bool Has(const SourceRow& row, const std::string& name) const;
    const SourceRow* Find(int64_t id) const;
    bool HasId(int64_t id) const { return Find(id) != nullptr; }
    SourceError ErrorAt(const SourceRow& row, const std::string& field, const std::string& message) const;
};

// Parses one table's text. `path` names the file in messages. With someColumns the header may leave
// out required columns (a table laid over another names only what it changes).
bool ParseSourceTable(const std::string& text, const std::string& path, const TableSchema& schema, CSourceTable& table,
                      SourceError& error, bool someColumns = false);

// Reads <folder>/<schema.name>.tsv and parses it.
bool LoadSourceTable(const std::string& folder, const TableSchema& schema, CSourceTable& table, SourceError& error,
                     bool someColumns = false);

// Checks every ref column against the ids of the named tables.
bool CheckReferences(const std::map<std::string, const CSourceTable*>& tables, SourceError& error);

} // namespace qvtool
