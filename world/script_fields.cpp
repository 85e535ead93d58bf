/*
 * Maps the field selectors of event scripts to bit fields inside the raw records. Each record kind
 * has a table giving the word, shift, width and write rule of its fields. A read finds the entry
 * and extracts the bits. A write finds the same entry, limits the value by the rule and puts it
 * back into the word. The public overloads choose the table by record type and keep no state, so
 * changing a field's layout or limits means changing its table row.
 */
#include "world/script_fields.h"

#include "host/bytes.h"
#include "world/city.h"
#include "world/district.h"
#include "world/force.h"
#include "world/person.h"
#include "world/person_tables.h"
#include "world/record_bits.h"
#include "world/reference_tables.h"

namespace {

// How a written value is limited before it is stored. None makes the field read only through this
// interface. IdKeep lets -1 through and clamps other values; CapPositive turns zero and negatives
// into 0 and caps the rest at hi.
enum class WriteRule { None, Clamp, CapPositive, Truth, IdKeep, NonZeroOne, AtLeastOne };

// The field starts at byte 4 * word of the record, shift bits up from the lowest bit of that
// little-endian word. City selector 27 is word 20, shift 21, width 11: bits 21 to 31 of the word
// at byte 80.
struct FieldDef {
    int selector;
    int word;
    int shift;
    int width;
    bool isSigned;
    WriteRule rule;
    // The limits used by Clamp and IdKeep; CapPositive and AtLeastOne use hi alone. For a signed
    // field wider than one bit, hi has to stay below the sign bit: 9 bits hold at most 255, the
    // limit of person selector 64.
    int lo, hi;
};

// clang-format off
constexpr FieldDef kCityFields[] = {
    {3, 6, 0, 4, true, WriteRule::None, 0, 0},     {5, 6, 5, 5, true, WriteRule::None, 0, 0},
    {8, 7, 0, 32, true, WriteRule::None, 0, 0},    {9, 8, 0, 32, true, WriteRule::None, 0, 0},
    {10, 9, 0, 32, true, WriteRule::None, 0, 0},   {11, 10, 0, 32, true, WriteRule::None, 0, 0},
    {12, 11, 0, 32, true, WriteRule::None, 0, 0},  {13, 12, 0, 32, true, WriteRule::None, 0, 0},
    {14, 13, 0, 4, true, WriteRule::None, 0, 0},   {15, 13, 4, 5, true, WriteRule::None, 0, 0},
    {16, 13, 9, 8, true, WriteRule::None, 0, 0},   {17, 13, 17, 8, true, WriteRule::None, 0, 0},
    {20, 15, 0, 32, true, WriteRule::None, 0, 0},  {21, 16, 0, 32, true, WriteRule::None, 0, 0},
    {22, 17, 0, 32, true, WriteRule::None, 0, 0},  {23, 18, 0, 7, true, WriteRule::None, 0, 0},
    {24, 18, 7, 12, true, WriteRule::None, 0, 0},
    {25, 19, 0, 21, true, WriteRule::CapPositive, 0, 1'000'000},
    {26, 20, 0, 21, true, WriteRule::CapPositive, 0, 1'000'000},
    {27, 20, 21, 11, true, WriteRule::Clamp, 0, 500},
    {28, 21, 0, 11, true, WriteRule::CapPositive, 0, 500},
    {29, 22, 0, 32, true, WriteRule::AtLeastOne, 1, 800}, {30, 23, 0, 32, true, WriteRule::AtLeastOne, 1, 800},
    {31, 24, 0, 32, true, WriteRule::AtLeastOne, 1, 800},
    {32, 25, 0, 13, true, WriteRule::Clamp, 0, 1200},
    {33, 25, 13, 8, true, WriteRule::NonZeroOne, 0, 1},
    {34, 25, 21, 1, true, WriteRule::Truth, 0, 1},  {35, 25, 22, 1, true, WriteRule::Truth, 0, 1},
    {36, 26, 0, 16, true, WriteRule::None, 0, 0},
};

// Selectors 1 and 2 can be read but a write to them is ignored; 3 and 4 are whole words kept
// between 0 and 10,000,000.
constexpr FieldDef kDistrictFields[] = {
    {1, 0, 7, 7, true, WriteRule::None, 0, 0},  {2, 0, 14, 12, true, WriteRule::None, 0, 0},
    {3, 1, 0, 32, true, WriteRule::Clamp, 0, 10'000'000}, {4, 2, 0, 32, true, WriteRule::Clamp, 0, 10'000'000},
};

// Selector 4 accepts -1 as well as 0 to 36. Selector 5 turns 12,000 into 9,999.
constexpr FieldDef kForceFields[] = {
    {1, 0, 7, 12, true, WriteRule::None, 0, 0}, {2, 0, 19, 1, true, WriteRule::None, 0, 0},
    {3, 0, 20, 7, true, WriteRule::None, 0, 0}, {4, 1, 0, 7, true, WriteRule::IdKeep, 0, 36},
    {5, 2, 0, 32, true, WriteRule::Clamp, 0, 9999},
};

// Selector 8 has no row, and bits 8 to 16 of word 9 belong to none of these fields.
constexpr FieldDef kItemFields[] = {
    {3, 8, 0, 6, true, WriteRule::None, 0, 0},   {4, 8, 6, 4, true, WriteRule::None, 0, 0},
    {5, 8, 10, 11, true, WriteRule::None, 0, 0}, {6, 8, 21, 9, true, WriteRule::None, 0, 0},
    {7, 9, 0, 8, true, WriteRule::None, 0, 0},   {9, 9, 17, 7, true, WriteRule::None, 0, 0},
    {10, 10, 0, 12, true, WriteRule::None, 0, 0}, {11, 10, 12, 7, true, WriteRule::None, 0, 0},
    {12, 10, 19, 3, true, WriteRule::None, 0, 0}, {13, 10, 22, 10, true, WriteRule::None, 0, 0},
};

constexpr FieldDef kKingdomFields[] = {{4, 19, 0, 12, true, WriteRule::None, 0, 0}};

// Rules are None throughout, in keeping with there being no write overload for this kind.
constexpr FieldDef kRankFields[] = {
    {3, 7, 0, 16, true, WriteRule::None, 0, 0},  {4, 7, 16, 3, true, WriteRule::None, 0, 0},
    {5, 7, 19, 5, true, WriteRule::None, 0, 0},  {6, 8, 0, 16, true, WriteRule::None, 0, 0},
    {7, 8, 16, 5, true, WriteRule::None, 0, 0},  {8, 8, 21, 1, true, WriteRule::None, 0, 0},
};

// Selectors 8, 19 to 38 and 62 have no row, so reading them here gives 0 and writing them does
// nothing.
constexpr FieldDef kPersonFields[] = {
    {6, 15, 0, 2, true, WriteRule::None, 0, 0},
    {7, 15, 2, 12, true, WriteRule::CapPositive, 0, 1999},
    {9, 16, 0, 10, true, WriteRule::None, 0, 0},  {10, 16, 10, 10, true, WriteRule::None, 0, 0},
    {11, 16, 20, 10, true, WriteRule::None, 0, 0}, {12, 16, 30, 2, true, WriteRule::None, 0, 0},
    {13, 17, 0, 8, true, WriteRule::Clamp, 1, 100},  {14, 17, 8, 8, true, WriteRule::Clamp, 1, 100},
    {15, 17, 16, 8, true, WriteRule::Clamp, 1, 100}, {16, 17, 24, 8, true, WriteRule::Clamp, 1, 100},
    {17, 18, 0, 5, true, WriteRule::CapPositive, 0, 4},
    {18, 18, 5, 8, true, WriteRule::CapPositive, 0, 68},
    {39, 39, 0, 3, true, WriteRule::Clamp, 0, 3},
    {40, 39, 3, 8, true, WriteRule::IdKeep, 0, 81},
    {41, 39, 11, 4, true, WriteRule::None, 0, 0}, {42, 39, 15, 9, true, WriteRule::None, 0, 0},
    {43, 40, 0, 12, true, WriteRule::None, 0, 0}, {44, 40, 12, 12, true, WriteRule::None, 0, 0},
    {45, 41, 0, 12, true, WriteRule::None, 0, 0},
    {46, 42, 0, 32, true, WriteRule::IdKeep, 0, 1499}, {47, 43, 0, 32, true, WriteRule::IdKeep, 0, 1499},
    {48, 44, 0, 32, true, WriteRule::IdKeep, 0, 1499},
    {49, 45, 0, 12, true, WriteRule::IdKeep, 0, 1499},
    {50, 46, 0, 32, true, WriteRule::IdKeep, 0, 1499}, {51, 47, 0, 32, true, WriteRule::IdKeep, 0, 1499},
    {52, 48, 0, 32, true, WriteRule::IdKeep, 0, 1499}, {53, 49, 0, 32, true, WriteRule::IdKeep, 0, 1499},
    {54, 50, 0, 32, true, WriteRule::IdKeep, 0, 1499}, {55, 51, 0, 32, true, WriteRule::IdKeep, 0, 1499},
    {56, 52, 0, 32, true, WriteRule::IdKeep, 0, 1499}, {57, 53, 0, 32, true, WriteRule::IdKeep, 0, 1499},
    {58, 54, 0, 32, true, WriteRule::IdKeep, 0, 1499}, {59, 55, 0, 32, true, WriteRule::IdKeep, 0, 1499},
    {60, 56, 0, 6, true, WriteRule::Clamp, 0, 16},  {61, 56, 6, 7, true, WriteRule::Clamp, 0, 44},
    {63, 56, 21, 4, true, WriteRule::Clamp, 0, 4},  {64, 57, 0, 9, true, WriteRule::Clamp, 0, 255},
    {65, 57, 9, 16, true, WriteRule::Clamp, 0, 5000}, {66, 58, 0, 10, true, WriteRule::Clamp, 0, 350},
    {67, 58, 10, 7, true, WriteRule::None, 0, 0},  {68, 58, 17, 13, true, WriteRule::None, 0, 0},
    {69, 59, 0, 10, true, WriteRule::None, 0, 0},  {70, 59, 10, 1, true, WriteRule::Truth, 0, 1},
    {71, 59, 11, 7, true, WriteRule::None, 0, 0},
    {72, 59, 18, 3, true, WriteRule::Clamp, 0, 2}, {73, 59, 21, 3, true, WriteRule::Clamp, 0, 3},
    {74, 60, 0, 16, true, WriteRule::None, 0, 0},
};
// clang-format on

template <size_t N> const FieldDef* FindField(const FieldDef (&table)[N], int selector)
{
    // The first match wins, so a selector must appear once in its table; a second row with the
    // same number would never be reached.
    for (const FieldDef& f : table) {
        if (f.selector == selector) {
            return &f;
        }
    }
    return nullptr;
}

int ReadField(const uint8_t* record, const FieldDef* f)
{
    if (f == nullptr) {
        return 0;
    }
    const uint32_t word = host::ReadLE32(record + 4 * f->word);
    // Sign extension is what brings a stored -1 back: an 8-bit field holding 0xFF reads as -1, not
    // 255.
    return f->isSigned ? GetSignedBits(word, f->shift, f->width) : int(GetBits(word, f->shift, f->width));
}

void WriteField(uint8_t* record, const FieldDef* f, int value)
{
    // An unknown selector and a read-only field end alike: the record is untouched and the caller
    // gets no sign of it.
    if (f == nullptr || f->rule == WriteRule::None) {
        return;
    }
    int v = value;
    switch (f->rule) {
    case WriteRule::Clamp:
        v = ClampRange(value, f->lo, f->hi);
        break;
    case WriteRule::CapPositive:
        // With hi at 500, a value of 700 becomes 500 and -3 becomes 0.
        v = value > 0 ? (value > f->hi ? f->hi : value) : 0;
        break;
    case WriteRule::Truth:
        v = value != 0 ? 1 : 0;
        break;
    case WriteRule::NonZeroOne:
        v = value != 0 ? 1 : 0;
        break;
    case WriteRule::IdKeep:
        // -1 has to be tested before the clamp, which would turn it into lo and so into a real id.
        // Person selector 40 keeps -1, but makes -2 into 0 and 90 into 81.
        v = value == -1 ? -1 : ClampRange(value, f->lo, f->hi);
        break;
    case WriteRule::AtLeastOne:
        // With hi at 800, both 0 and -5 become 1, and 900 becomes 800.
        v = value <= 0 ? 1 : (value > f->hi ? f->hi : value);
        break;
    case WriteRule::None:
        return;
    }
    uint8_t* at = record + 4 * f->word;
    // Several fields share one word, so the current word is read first and only this field's bits
    // are replaced. A v of -1 is all ones as unsigned, which fills the field whatever its width.
    host::WriteLE32(at, PutBits(host::ReadLE32(at), f->shift, f->width, uint32_t(v)));
}

} // namespace

// The record type chooses the table, so one selector number means different fields: 5 is bits 5 to
// 9 of word 6 for a city, but the whole of word 2 for a force.
int ReadScriptField(const CCity& city, int selector)
{
    return ReadField(city.GetRecord(), FindField(kCityFields, selector));
}

int ReadScriptField(const CDistrict& district, int selector)
{
    return ReadField(district.GetRecord(), FindField(kDistrictFields, selector));
}

int ReadScriptField(const CForce& force, int selector)
{
    return ReadField(force.GetRecord(), FindField(kForceFields, selector));
}

int ReadScriptField(const CItem& item, int selector)
{
    return ReadField(item.GetRecord(), FindField(kItemFields, selector));
}

int ReadScriptField(const CKingdom& kingdom, int selector)
{
    return ReadField(kingdom.GetRecord(), FindField(kKingdomFields, selector));
}

int ReadScriptField(const CRank& rank, int selector)
{
    return ReadField(rank.GetRecord(), FindField(kRankFields, selector));
}

int ReadScriptField(const CPerson& person, int selector)
{
    return ReadField(person.GetRecord(), FindField(kPersonFields, selector));
}

// The new value goes straight into the record bits; nothing else is updated here, so work that
// must follow such a change is up to the caller.
void WriteScriptField(CCity& city, int selector, int value)
{
    WriteField(city.GetRecord(), FindField(kCityFields, selector), value);
}

void WriteScriptField(CDistrict& district, int selector, int value)
{
    WriteField(district.GetRecord(), FindField(kDistrictFields, selector), value);
}

void WriteScriptField(CForce& force, int selector, int value)
{
    WriteField(force.GetRecord(), FindField(kForceFields, selector), value);
}

void WriteScriptField(CPerson& person, int selector, int value)
{
    WriteField(person.GetRecord(), FindField(kPersonFields, selector), value);
}
