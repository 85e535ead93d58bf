/*
 * Tests the parsing of tab-separated source tables against a schema, and the separate check of
 * references between rows. SmallSchema supplies one small table whose limits the tests probe from
 * both sides. ParseSourceTable fills a table or a SourceError with file, line, field and message;
 * CheckReferences runs afterwards on parsed tables, since a row may point to one further down.
 * Input is UTF-8, while parsed text is held in Shift-JIS.
 */
#include "tools/qvdata/source_table.h"

#include <gtest/gtest.h>

namespace {

using namespace qvtool;

// Sources are UTF-8; narrow literals here are compiled to Shift-JIS.
std::string U8(const char8_t* s)
{
    // In C++20 a u8 literal is made of char8_t, which std::string won't take directly. Reading the
    // same bytes through char is allowed and changes none of them.
    return reinterpret_cast<const char*>(s);
}

TableSchema SmallSchema()
{
    ColumnSchema id;
    id.name = "id";
    id.max = 9;
    ColumnSchema name;
    name.name = "name";
    name.type = ColumnType::Text;
    // Counted in Shift-JIS bytes, not characters: 東都 takes 4 and fits, 東都京 takes 6 and is refused.
    name.textBytes = 4;
    ColumnSchema size;
    size.name = "size";
    size.min = -1;
    size.max = 500;
    size.required = false;
    // Equal to the minimum, so an explicit -1 reads the same as an empty cell; Has tells that the
    // cell was empty.
    size.fallback = -1;
    ColumnSchema links;
    links.name = "links";
    links.type = ColumnType::IntList;
    links.max = 9;
    links.maxItems = 3;
    links.required = false;
    // The table refers to itself, so one parsed table is enough to test references.
    links.ref = "small";
    return TableSchema{"small", {id, name, size, links}, 9, false};
}

TEST(SourceTableTest, ReadsRowsSkippingCommentsAndFillingDefaults)
{
    const TableSchema schema = SmallSchema();
    CSourceTable t;
    SourceError e;
    const std::string text = U8(u8"\uFEFF# a comment\n"
                                u8"id\tname\tsize\tlinks\n"
                                u8"\n"
                                u8"2\t東都\t0x10\t1\r\n"
                                u8"  # indented comment\n"
                                u8"1\tAB\t\t2, 1\n");
    ASSERT_TRUE(ParseSourceTable(text, "small.tsv", schema, t, e)) << e.Text();
    ASSERT_EQ(t.rows.size(), 2u);
    const SourceRow& first = t.rows[0]; // sorted by id
    EXPECT_EQ(t.Int(first, "id"), 1);
    // Comments, the header and blank lines all count: this row is the sixth line of the text,
    // though only the second row of data.
    EXPECT_EQ(first.line, 6);
    EXPECT_EQ(t.Int(first, "size"), -1); // empty cell takes the fallback
    EXPECT_FALSE(t.Has(first, "size"));
    // List items keep their source order, and the space after the comma is ignored.
    EXPECT_EQ(t.List(first, "links"), (std::vector<int64_t>{2, 1}));
    const SourceRow& second = t.rows[1];
    EXPECT_EQ(t.Int(second, "size"), 16);
    EXPECT_EQ(t.Text(second, "name"), "東都"); // stored in Shift-JIS, as the narrow literal
}

struct BadCase {
    const char8_t* text;
    int line;
    const char* field;
    const char* message;
};

TEST(SourceTableTest, RefusesBadSourcesNamingLineAndField)
{
    // clang-format off
    const BadCase kCases[] = {
        {u8"id\tname\n1\tA\t9\n", 2, "", "3 cells"},
        {u8"id\tname\tcolour\n", 1, "colour", "unknown column"},
        {u8"name\tid\n", 1, "id", "first column"},
        {u8"id\tsize\n", 1, "name", "required column is missing"},
        {u8"id\tname\tname\n", 1, "name", "named twice"},
        {u8"id\tname\n1\t\n", 2, "name", "missing value"},
        {u8"id\tname\tsize\n1\tA\t501\n", 2, "size", "out of range -1..500"},
        {u8"id\tname\tsize\n1\tA\t-2\n", 2, "size", "out of range"},
        {u8"id\tname\tsize\n1\tA\t12x\n", 2, "size", "not a number"},
        {u8"id\tname\n10\tA\n", 2, "id", "out of range 0..9"},
        {u8"id\tname\n1\tA\n1\tB\n", 3, "id", "given twice"},
        {u8"id\tname\n1\t東都京\n", 2, "name", "6 bytes in Shift-JIS, the field holds 4"},
        {u8"id\tname\n1\t\xF0\x9F\x98\x80\n", 2, "name", "no Shift-JIS form"},
        {u8"id\tname\tlinks\n1\tA\t1,2,3,4\n", 2, "links", "4 items, the field holds 3"},
        {u8"id\tname\tlinks\n1\tA\t1,,2\n", 2, "links", "not a number"},
        {u8"id\tname\tlinks\n1\tA\t10\n", 2, "links", "out of range"},
        {u8"# only a comment\n", 0, "", "no header row"},
    };
    // clang-format on
    const TableSchema schema = SmallSchema();
    for (const BadCase& c : kCases) {
        CSourceTable t;
        SourceError e;
        EXPECT_FALSE(ParseSourceTable(U8(c.text), "small.tsv", schema, t, e)) << U8(c.text);
        EXPECT_EQ(e.file, "small.tsv");
        EXPECT_EQ(e.line, c.line) << U8(c.text);
        EXPECT_EQ(e.field, c.field) << U8(c.text);
        EXPECT_NE(e.message.find(c.message), std::string::npos) << U8(c.text) << " -> " << e.Text();
    }
}

TEST(SourceTableTest, DenseTablesNeedEveryId)
{
    TableSchema schema = SmallSchema();
    schema.maxId = 2;
    schema.denseIds = true;
    CSourceTable t;
    SourceError e;
    // With a highest id of 2, a dense table needs 0, 1 and 2. Without denseIds gaps are accepted,
    // as in the first test, which has no row 0.
    EXPECT_FALSE(ParseSourceTable("id\tname\n0\tA\n2\tB\n", "small.tsv", schema, t, e));
    EXPECT_NE(e.message.find("id 1 is missing"), std::string::npos) << e.Text();
}

TEST(SourceTableTest, ReferencesMustNameExistingRows)
{
    const TableSchema schema = SmallSchema();
    CSourceTable t;
    SourceError e;
    ASSERT_TRUE(ParseSourceTable("id\tname\tlinks\n1\tA\t2\n2\tB\t1,3\n", "small.tsv", schema, t, e)) << e.Text();
    // The key is what a column's ref is matched against, here "small" for links.
    EXPECT_FALSE(CheckReferences({{"small", &t}}, e));
    EXPECT_EQ(e.line, 3);
    EXPECT_EQ(e.field, "links");
    EXPECT_EQ(e.Text(), "small.tsv:3: field 'links': unknown id 3 (no such row in small.tsv)");
}

} // namespace
