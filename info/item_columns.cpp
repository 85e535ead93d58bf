/*
 * Turns CItem rows into the texts, sort keys and numbers of the item lists. Small accessors take
 * an untyped row handle, and kItemColumns binds them per column to a display text, compares and a
 * value. Some build on others: the owner goes through the holder, the effect key through kind and
 * value. A null row gives an empty or null text, or -1 for a number, which the known-first
 * compares read as unknown. The page arrays at the end pick and order columns by their index in
 * the table.
 */
#include "info/item_columns.h"

#include "info/column_rules.h"
#include "world/city.h"
#include "world/force.h"
#include "world/person.h"
#include "world/reference_tables.h"
#include "world/rules/city_distance.h"

namespace {

const CItem* I(const void* object)
{
    return static_cast<const CItem*>(object);
}

int ItemId(const void* o)
{
    return I(o) != nullptr ? I(o)->GetIndex() : -1;
}

const char* ItemName(const void* o)
{
    return I(o) != nullptr ? I(o)->GetName() : "";
}

// Sort key of the reading column. A missing row gives null, which CompareReadingOrder places after
// real and empty readings; ItemReadingText gives "" instead because its result is shown.
const char* ItemReading(const void* o)
{
    return I(o) != nullptr ? I(o)->GetNameReading() : nullptr;
}

const char* ItemReadingText(const void* o)
{
    return I(o) != nullptr ? I(o)->GetNameReading() : "";
}

const CPerson* Holder(const void* o)
{
    return I(o) != nullptr ? GetPerson(I(o)->GetHolderId()) : nullptr;
}

// The holder's force, else the owning force.
const CForce* OwnerForce(const void* o)
{
    if (I(o) == nullptr) {
        return nullptr;
    }
    const CForce* f = Holder(o) != nullptr ? GetForce(Holder(o)->GetForceIndex()) : nullptr;
    // The stored owner also steps in when there is a holder but the holder's force is missing or
    // invalid.
    if (f == nullptr || !f->IsValid()) {
        f = GetForce(I(o)->GetOwnerForce());
    }
    // Validity is tested again because the fallback may be invalid too; callers can take a
    // non-null result as a valid force.
    return f != nullptr && f->IsValid() ? f : nullptr;
}

int OwnerIndex(const void* o)
{
    return OwnerForce(o) != nullptr ? OwnerForce(o)->GetIndex() : -1;
}

const char* OwnerName(const void* o)
{
    return OwnerForce(o) != nullptr ? OwnerForce(o)->GetRulerFullName() : "";
}

const char* OwnerReading(const void* o)
{
    return OwnerForce(o) != nullptr ? OwnerForce(o)->GetRulerNameReading() : nullptr;
}

// Gives the id of the person found, not the one stored in the item, so a holder that can't be
// looked up gives -1.
int HolderId(const void* o)
{
    return Holder(o) != nullptr ? Holder(o)->GetId() : -1;
}

const char* HolderName(const void* o)
{
    return Holder(o) != nullptr ? Holder(o)->GetFullName() : "";
}

const char* HolderReading(const void* o)
{
    return Holder(o) != nullptr ? Holder(o)->GetNameReading() : nullptr;
}

int Worth(const void* o)
{
    return I(o) != nullptr ? I(o)->GetValue() : -1;
}

int Kind(const void* o)
{
    return I(o) != nullptr ? I(o)->GetKind() : -1;
}

const char* KindText(const void* o)
{
    return I(o) != nullptr ? GetItemKindName(I(o)->GetKind()) : "";
}

int State(const void* o)
{
    return I(o) != nullptr ? I(o)->GetState() : -1;
}

int EffectKind(const void* o)
{
    return I(o) != nullptr ? I(o)->GetAbilityKind() : -1;
}

int EffectValue(const void* o)
{
    return I(o) != nullptr ? I(o)->GetBonusValue() : -1;
}

// By effect kind, the larger values first within a kind.
int EffectKey(const void* o)
{
    // Kind 2 with value 10 gives 512 - 10 + 255 = 757 and with value 3 gives 764, so the larger
    // value sorts first. Kind 3 with value 255 gives 768. Kinds stay apart as long as values lie
    // in 0 to 255.
    return EffectKind(o) < 0 ? -1 : EffectKind(o) * 256 - EffectValue(o) + 255;
}

const char* EffectText(const void* o)
{
    return I(o) != nullptr ? FormatItemEffectText(EffectKind(o), EffectValue(o)) : "";
}

const char* EffectKindText(const void* o)
{
    return I(o) != nullptr ? GetItemEffectName(EffectKind(o)) : "";
}

int Skill(const void* o)
{
    // A skill number without a name counts as no skill, so SkillText gets a real text for any
    // result of 0 or more.
    return I(o) != nullptr && GetSkillName(I(o)->GetSkill()) != nullptr ? I(o)->GetSkill() : -1;
}

const char* SkillText(const void* o)
{
    return Skill(o) >= 0 ? GetSkillName(Skill(o)) : "";
}

const CCity* CityOf(const void* o)
{
    return I(o) != nullptr ? GetCity(I(o)->GetCityIndex()) : nullptr;
}

int CityIndex(const void* o)
{
    return CityOf(o) != nullptr ? CityOf(o)->GetIndex() : -1;
}

const char* CityText(const void* o)
{
    return CityOf(o) != nullptr ? CityOf(o)->GetName() : "";
}

// clang-format off
const ListColumnDef kItemColumns[] = {
    {0, 0, 120, "名品", ItemName, KnownFirstBy<ItemId>, nullptr, ItemId, nullptr, 1},
    {0, 0, 140, "読み", ItemReadingText, ReadingBy<ItemReading>, nullptr, ItemId, nullptr, 1},
    {0, 0, 80, "所有勢力", OwnerName, ReadingBy<OwnerReading>, ReadingReverseBy<OwnerReading>, OwnerIndex, nullptr, 1},
    {0, 0, 80, "所有武将", HolderName, ReadingBy<HolderReading>, ReadingReverseBy<HolderReading>, HolderId, nullptr, 1},
    {2, 0, 40, "価値", NumberText<Worth>, KnownFirstBy<Worth>, nullptr, Worth, nullptr, 0},
    {0, 0, 40, "種類", KindText, KnownFirstBy<Kind>, nullptr, Kind, nullptr, 1},
    {0, 0, 100, "状態", NumberText<State>, MissingFirstBy<State>, nullptr, State, nullptr, 1},
    {0, 0, 90, "効果", EffectText, KnownFirstBy<EffectKey>, KnownFirstDescBy<EffectKey>, EffectKey, nullptr, 1},
    {0, 0, 80, "修得特技", SkillText, KnownFirstBy<Skill>, KnownFirstDescBy<Skill>, Skill, nullptr, 1},
    {0, 0, 80, "効果", EffectKindText, KnownFirstBy<EffectKind>, nullptr, EffectKind, nullptr, 0},
    {2, 0, 40, "効果", NumberOrEmptyText<EffectValue>, KnownFirstBy<EffectValue>, nullptr, EffectValue, nullptr, 0},
    {0, 0, 80, "所在都市", CityText, KnownFirstBy<CityIndex>, nullptr, CityIndex, nullptr, 1},
    {1, 0, 50, "VALID", ObjectValidText, SetFirstBy<ObjectValidValue>, nullptr, ObjectValidValue, nullptr, 0},
    {2, 0, 40, "番号", NumberText<ItemId>, MissingFirstBy<ItemId>, nullptr, ItemId, nullptr, 0},
    {0, 0, -1, "", nullptr, nullptr, nullptr, nullptr, nullptr, 0},
};
// clang-format on
static_assert(sizeof(kItemColumns) / sizeof(kItemColumns[0]) == kItemColumnCount + 1);

// Indexes into kItemColumns in display order; CountPageColumns stops at the -1. Moving a row of
// the table means renumbering these arrays.
constexpr int kInfo[] = {0, 1, 5, 7, 8, 4, 2, 3, -1};
constexpr int kDetail[] = {0, 1, 5, 7, 8, 4, 3, -1};
// Leaves out the owning force and the holder (2 and 3) and puts the reading last.
constexpr int kGift[] = {0, 5, 7, 8, 4, 1, -1};

// The entry with null columns ends the page list for CountListPages.
const ListColumnPage kItemInfoPages[] = {{kInfo, "特徴", nullptr}, {nullptr, "", nullptr}};
const ListColumnPage kItemDetailPages[] = {{kDetail, "特徴", nullptr}, {nullptr, "", nullptr}};
const ListColumnPage kItemGiftPages[] = {{kGift, "特徴", nullptr}, {nullptr, "", nullptr}};

} // namespace

// The index is not checked: 0 to 13 are real columns, and 14 is the end row, whose functions are
// null.
const ListColumnDef* GetItemColumn(int column)
{
    return &kItemColumns[column];
}

const ListColumnPage* GetItemInfoPages()
{
    return kItemInfoPages;
}

const ListColumnPage* GetItemDetailPages()
{
    return kItemDetailPages;
}

const ListColumnPage* GetItemGiftPages()
{
    return kItemGiftPages;
}
