#pragma once

// The table check of the column tests: for each case, a column's title, its value and text on
// every row against the world model, and the order a sort by it gives in both directions.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "info/list_column.h"

// How the expected values must be ordered after a sort as is (direction 1).
enum class Rule {
    kKnownFirst,      // ascending, negatives last
    kMissingFirst,    // negatives first, then ascending
    kDescendingLast,  // descending, negatives last
    kAscending,       // plain ascending
    kSetFirst,        // 1 before 0
    kReading,         // the reading key: byte order, empty or none last
    kReadingOneWay,   // the same, and the reverse sorts the same way (one comparison for both)
    kMoreHisakuFirst, // force column 58
    kCustom,          // ordered by a key of its own: its test checks the order
};

template <class T> struct ColumnCase {
    int column;
    const char* title;
    int (*value)(const T&);        // the expected getValue
    std::string (*text)(const T&); // the expected cell text
    Rule rule;
    bool missingLastBothWays; // the column's reverse keeps missing values last
    const char* (*reading)(const T&) = nullptr;
};

inline std::string Num(int v)
{
    return std::to_string(v);
}

inline std::string Mark(bool on)
{
    return on ? "○" : "×";
}

inline std::string Blank(bool on)
{
    return on ? "○" : "";
}

inline std::string Text(const char* s)
{
    return s != nullptr ? s : "";
}

// Whether s may come before r after a sort in the first direction.
inline bool InOrder(Rule rule, int s, int r)
{
    switch (rule) {
    case Rule::kKnownFirst:
        return r < 0 || (s >= 0 && s <= r);
    case Rule::kMissingFirst:
        return s < 0 || (r >= 0 && s <= r);
    case Rule::kDescendingLast:
        return r < 0 || (s >= 0 && s >= r);
    case Rule::kAscending:
        return s <= r;
    case Rule::kSetFirst:
        return s >= r;
    default:
        return true;
    }
}

inline bool ReadingInOrder(const char* s, const char* r)
{
    if (r == nullptr || r[0] == '\0') {
        return true;
    }
    return s != nullptr && s[0] != '\0' && std::strcmp(s, r) <= 0;
}

// Sorting as is (direction 1) gives the rule's order; the other direction gives the opposite order,
// with the missing values still last where the column keeps them there.
template <class T> void CheckOrder(const ColumnCase<T>& c, const ListColumnDef* def, std::vector<PickItem> rows)
{
    for (int direction : {1, 0}) {
        const bool first = direction == 1;
        ASSERT_EQ(SortListRows(rows.data(), int(rows.size()), def, direction), 1) << c.column;
        for (size_t i = 1; i < rows.size(); ++i) {
            const T& a = *static_cast<const T*>(rows[i - 1].object);
            const T& b = *static_cast<const T*>(rows[i].object);
            if (c.rule == Rule::kReading || c.rule == Rule::kReadingOneWay) {
                const char* s = c.reading(a);
                const char* r = c.reading(b);
                const bool sMissing = s == nullptr || s[0] == '\0';
                const bool rMissing = r == nullptr || r[0] == '\0';
                const bool ok = first || c.rule == Rule::kReadingOneWay           ? ReadingInOrder(s, r)
                                : c.missingLastBothWays && (sMissing || rMissing) ? ReadingInOrder(s, r)
                                                                                  : ReadingInOrder(r, s);
                EXPECT_TRUE(ok) << "column " << c.column << " direction " << direction << " row " << i;
                continue;
            }
            const int s = c.value(a);
            const int r = c.value(b);
            bool ok = first ? InOrder(c.rule, s, r) : InOrder(c.rule, r, s);
            if (!first && c.missingLastBothWays && (s < 0 || r < 0)) {
                ok = InOrder(c.rule, s, r);
            }
            EXPECT_TRUE(ok) << "column " << c.column << " direction " << direction << " row " << i << ": " << s
                            << " then " << r;
        }
    }
}

template <class T>
void CheckColumns(const std::vector<ColumnCase<T>>& cases, ListColumnGetter getter, const ListColumnPage* pages,
                  const std::vector<PickItem>& rows)
{
    // Every column a page shows has its case.
    for (int p = 0; pages[p].columns != nullptr; ++p) {
        for (int i = 0; pages[p].columns[i] >= 0; ++i) {
            bool found = false;
            for (const ColumnCase<T>& c : cases) {
                found = found || c.column == pages[p].columns[i];
            }
            EXPECT_TRUE(found) << "page " << p << " column " << pages[p].columns[i] << " has no case";
        }
    }
    for (const ColumnCase<T>& c : cases) {
        const ListColumnDef* def = getter(c.column);
        EXPECT_STREQ(def->title, c.title) << c.column;
        ASSERT_NE(def->getText, nullptr) << c.column;
        for (const PickItem& row : rows) {
            const T& object = *static_cast<const T*>(row.object);
            EXPECT_EQ(def->getValue(&object), c.value(object)) << "column " << c.column;
            EXPECT_EQ(std::string(def->getText(&object)), c.text(object)) << "column " << c.column;
        }
        EXPECT_STREQ(def->getText(nullptr), "") << "no object: column " << c.column;
        CheckOrder(c, def, rows);
    }
}
