/*
 * Supplies the cell texts, sort values and page layout of the tactics list as static tables of
 * plain function pointers. A row arrives as an untyped pointer, is cast back to CTactics, and is
 * read by small functions that also accept null. Texts then fall back to an empty string and
 * numbers to -1, so a row without an object still gives a usable cell. Table position is the
 * column number, which the page list refers to, so moving an entry means renumbering there too.
 */
#include "info/tactics_columns.h"

#include "info/column_rules.h"
#include "world/person_tables.h"

namespace {

constexpr int kFigureScale = 10; // the command figure is kept in tenths

// The cast is unchecked: the pointer must have been made from a CTactics. Null passes through, and
// the callers test for it.
const CTactics* T(const void* object)
{
    return static_cast<const CTactics*>(object);
}

// Taking the getter as a template argument turns each CTactics getter into a separate function
// with the plain signature the table stores. A getter that itself returns -1 cannot be told from a
// null row.
template <int (CTactics::*Field)() const> int Value(const void* o)
{
    return T(o) != nullptr ? (T(o)->*Field)() : -1;
}

constexpr auto kId = Value<&CTactics::GetIndexByte>;

const char* Name(const void* o)
{
    return T(o) != nullptr ? T(o)->GetName() : "";
}

// Feeds the comparison and keeps null for a missing row, while ReadingText feeds the cell, where a
// null string must not appear.
const char* Reading(const void* o)
{
    return T(o) != nullptr ? T(o)->GetNameReading() : nullptr;
}

const char* ReadingText(const void* o)
{
    return T(o) != nullptr ? T(o)->GetNameReading() : "";
}

const char* Description(const void* o)
{
    return T(o) != nullptr ? T(o)->GetDescription() : "";
}

// Divided toward zero: 25 shows 2, -25 shows -2.
const char* FigureText(const void* o)
{
    // Only the text is scaled; the column's sort and value use the raw tenths, so 25 and 29 both
    // show 2 but remain different values.
    return T(o) != nullptr ? IntToScratchString(T(o)->GetCommandCost() / kFigureScale) : "";
}

const char* TargetText(const void* o)
{
    // Indexed by the target code, so the order of the words matters: 2 gives 全部, while 4, or the
    // -1 of a null row, gives an empty cell.
    static const char* const kTargets[] = {"味方", "敵", "全部", "自部隊"};
    const int v = Value<&CTactics::GetTarget>(o);
    return v >= 0 && v < 4 ? kTargets[v] : "";
}

const char* ShapeText(const void* o)
{
    static const char* const kShapes[] = {"自部隊", "円状"};
    const int v = Value<&CTactics::GetAreaShape>(o);
    return v >= 0 && v < 2 ? kShapes[v] : "";
}

const char* DamageLineText(const void* o)
{
    static const char* const kLines[] = {"武力", "知力"};
    const int v = Value<&CTactics::GetEffectAbility>(o);
    return v >= 0 && v < 2 ? kLines[v] : "";
}

// Keeps three states apart: 1 and 0 for a real row, -1 for no object.
int Continuous(const void* o)
{
    return T(o) != nullptr ? (T(o)->IsContinuous() ? 1 : 0) : -1;
}

// Text, comparison and value all come from the one getter, so the number shown is the number
// sorted by.
#define QV_FIGURE(title, width, field)                                                                                 \
    {                                                                                                                  \
        2, 0, width, title, NumberText<Value<field>>, MissingFirstBy<Value<field>>, nullptr, Value<field>, nullptr, 0  \
    }
// The word is only for display: comparison and value use the code behind it, so 味方 (0) and 敵 (1)
// are ordered by number and not by spelling.
#define QV_WORD(title, width, text, field)                                                                             \
    {                                                                                                                  \
        0, 0, width, title, text, MissingFirstBy<Value<field>>, nullptr, Value<field>, nullptr, 0                      \
    }

// clang-format off
const ListColumnDef kTacticsColumns[] = {
    {0, 0, 100, "戦法", Name, KnownFirstBy<kId>, nullptr, kId, nullptr, 1},
    {0, 0, 140, "読み", ReadingText, ReadingBy<Reading>, ReadingBy<Reading>, kId, nullptr, 1},
    {0, 0, 480, "説明", Description, KnownFirstBy<kId>, nullptr, kId, nullptr, 1},
    {2, 0, 80, "消費采配", FigureText, MissingFirstBy<Value<&CTactics::GetCommandCost>>, nullptr,
     Value<&CTactics::GetCommandCost>, nullptr, 0},
    QV_WORD("範囲", 60, TargetText, &CTactics::GetTarget),
    QV_WORD("範囲種類", 80, ShapeText, &CTactics::GetAreaShape),
    QV_FIGURE("範囲縦半径", 100, &CTactics::GetAreaHeight),
    QV_FIGURE("範囲横半径", 100, &CTactics::GetAreaWidth),
    QV_FIGURE("範囲距離", 80, &CTactics::GetAreaDistance),
    QV_FIGURE("統率", 40, &CTactics::GetLeadershipModifier),
    QV_FIGURE("武力", 40, &CTactics::GetWarModifier),
    QV_FIGURE("戦闘力", 60, &CTactics::GetPowerModifier),
    QV_FIGURE("防御", 40, &CTactics::GetDefenceModifier),
    QV_FIGURE("機動力", 60, &CTactics::GetMobilityModifier),
    {2, 0, 40, "戦意", EmptyColumnText, AllEqual, nullptr, NoColumnValue, nullptr, 0},
    QV_FIGURE("兵力", 40, &CTactics::GetDamageFactor),
    QV_FIGURE("基礎効果時間", 120, &CTactics::GetBaseEffect),
    QV_FIGURE("効果時間係数", 120, &CTactics::GetEffectCoefficient),
    QV_WORD("ダメージ系統", 240, DamageLineText, &CTactics::GetEffectAbility),
    {2, 0, 80, "挟撃無効", EmptyColumnText, AllEqual, nullptr, NoColumnValue, nullptr, 0},
    {1, 0, 40, "継続", YesNoText<Continuous>, SetFirstBy<Continuous>, nullptr, Continuous, nullptr, 0},
    {1, 0, 50, "VALID", ObjectValidText, SetFirstBy<ObjectValidValue>, nullptr, ObjectValidValue, nullptr, 0},
    {2, 0, 40, "番号", NumberText<kId>, MissingFirstBy<kId>, nullptr, kId, nullptr, 0},
    {0, 0, -1, "", nullptr, nullptr, nullptr, nullptr, nullptr, 0},
};
// clang-format on
static_assert(sizeof(kTacticsColumns) / sizeof(kTacticsColumns[0]) == kTacticsColumnCount + 1);

#undef QV_FIGURE
#undef QV_WORD

// Column numbers in display order, ended by -1: name, reading, cost, then description, which puts
// column 3 ahead of column 2.
constexpr int kFeatures[] = {0, 1, 3, 2, -1};
const ListColumnPage kTacticsInfoPages[] = {{kFeatures, "特徴", nullptr}, {nullptr, "", nullptr}};

} // namespace

// Expects 0 to kTacticsColumnCount; that last index yields the closing entry, whose width is -1
// and whose functions are null.
const ListColumnDef* GetTacticsColumn(int column)
{
    return &kTacticsColumns[column];
}

const ListColumnPage* GetTacticsInfoPages()
{
    return kTacticsInfoPages;
}
