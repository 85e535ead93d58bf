/*
 * Turns a row of the battle's unit list into cell texts and sortable numbers, and hands the list
 * code one static table object to ask for them. Rows arrive as untyped pointers, are cast back to
 * CUnitFormation, and most cells then go through the unit's leader to reach a person, force,
 * corps, city or tactic. The number functions answer -1 when there is nothing to show, and the
 * text functions mostly answer an empty string, so a unit without a leader can still be listed.
 * Nothing here is cached: a cell reads the running battle when it is asked for.
 * InstallBattleUnitTable must run before the list can use this table.
 */
#include "battle/stage/battle_unit_columns.h"

#include <cstdint>

#include "battle/sim/unit_formation.h"
#include "info/battle_unit_columns.h"
#include "info/column_rules.h"
#include "world/city.h"
#include "world/district.h"
#include "world/force.h"
#include "world/gunzei.h"
#include "world/person.h"
#include "world/person_tables.h"
#include "world/reference_tables.h"

namespace {

// The pointer must have been a CUnitFormation pointer when it became void. A cast from void makes
// no base class adjustment, so passing an IBtlFocusableObj pointer as a row could give a wrong
// address.
const CUnitFormation* U(const void* object)
{
    return static_cast<const CUnitFormation*>(object);
}

// Null for a missing row and for a unit whose entry is not bound. The entry is asked for its
// leader only after IsBound, and the other leader lookups here rely on this one test.
const CPerson* Leader(const CUnitFormation* u)
{
    return u != nullptr && u->entry.IsBound() ? GetPerson(u->GetLeaderPersonId()) : nullptr;
}

const char* LeaderName(const CUnitFormation* u)
{
    const CPerson* p = Leader(u);
    const char* name = p != nullptr ? p->GetFullName() : nullptr;
    return name != nullptr ? name : "";
}

int LeaderId(const void* o)
{
    return Leader(U(o)) != nullptr ? Leader(U(o))->GetId() : -1;
}

// A missing row gives null while a unit without a leader gives an empty reading, so the two cases
// stay distinct for the reading comparisons.
const char* LeaderReading(const void* o)
{
    if (U(o) == nullptr) {
        return nullptr;
    }
    const CPerson* p = Leader(U(o));
    return p != nullptr ? p->GetNameReading() : "";
}

// "<leader>隊", "隊" alone without a leader.
const char* UnitName(const CUnitFormation* u)
{
    if (u == nullptr) {
        return "";
    }
    return Leader(u) != nullptr ? FormatNameText(128, "%s隊", LeaderName(u)) : "隊";
}

const char* UnitNameText(const void* o)
{
    return UnitName(U(o));
}

const char* LeaderText(const void* o)
{
    return LeaderName(U(o));
}

// The type number is checked for a negative value before the table lookup, so a unit with no troop
// type of its own gives null, then -1 and an empty text in the two functions below.
const CHeika* TroopType(const CUnitFormation* u)
{
    return u != nullptr && u->entry.IsBound() && u->entry.GetOwnTroopType() >= 0
               ? GetHeikaTable()->GetHeika(u->entry.GetOwnTroopType())
               : nullptr;
}

int TroopTypeValue(const void* o)
{
    const CHeika* h = TroopType(U(o));
    return h != nullptr ? h->GetNumber() : -1;
}

const char* TroopTypeText(const void* o)
{
    const CHeika* h = TroopType(U(o));
    return h != nullptr ? GetRecordName(h) : "";
}

// The field is a template argument, so each figure column gets its own plain function that fits
// the table's function pointers. A new numeric column needs only another instantiation, provided
// the member is an int32_t.
template <int32_t CUnitFormation::*Field> int Figure(const void* o)
{
    return U(o) != nullptr ? U(o)->*Field : -1;
}

// The second volley of an officer below 90 war never comes: shown as missing.
int AfterAttack(const void* o)
{
    const int v = Figure<&CUnitFormation::secondVolleyInterval>(o);
    return v == INT32_MAX ? -1 : v;
}

int Leadership(const void* o)
{
    return U(o) != nullptr ? U(o)->GetLeadership() : -1;
}

int War(const void* o)
{
    return U(o) != nullptr ? U(o)->GetWar() : -1;
}

int Intelligence(const void* o)
{
    return U(o) != nullptr ? U(o)->GetIntelligence() : -1;
}

// Three answers: -1 without a leader, 0 for a leader who has no army or is not its commander, 1
// for the commander. The person's id is compared, not the unit.
int LeadsArmy(const void* o)
{
    const CPerson* p = Leader(U(o));
    const CGunzei* army = p != nullptr ? p->GetArmy() : nullptr;
    return p == nullptr ? -1 : (army != nullptr && army->GetCommanderId() == p->GetId() ? 1 : 0);
}

// A person may belong to no force, which shows as a negative index. That is tested before the
// lookup, and callers must still expect null.
const CForce* ForceOf(const void* o)
{
    const CPerson* p = Leader(U(o));
    return p != nullptr && p->GetForceIndex() >= 0 ? GetForce(p->GetForceIndex()) : nullptr;
}

int ForceValue(const void* o)
{
    return ForceOf(o) != nullptr ? ForceOf(o)->GetIndex() : -1;
}

const char* ForceText(const void* o)
{
    const char* name = ForceOf(o) != nullptr ? ForceOf(o)->GetRulerFullName() : nullptr;
    return name != nullptr ? name : "";
}

const CTactics* TacticsOf(const void* o)
{
    const CPerson* p = Leader(U(o));
    return p != nullptr && p->GetTacticsIndex() >= 0
               ? static_cast<const CTactics*>(GetTacticsTable()->GetTactics(p->GetTacticsIndex()))
               : nullptr;
}

// The index is taken from the leader again, but only once TacticsOf has found a record. A found
// record implies a leader, so the second Leader call cannot be null here.
int TacticsValue(const void* o)
{
    return TacticsOf(o) != nullptr ? Leader(U(o))->GetTacticsIndex() : -1;
}

const char* TacticsText(const void* o)
{
    return TacticsOf(o) != nullptr ? TacticsOf(o)->GetName() : "";
}

// Whole tens of the command cost, rounded toward zero: a cost of 30 gives 3 and 35 gives 3 too.
// The text function below tests for the tactic first, so a missing one is blank instead of -1.
int CommandFigure(const void* o)
{
    return TacticsOf(o) != nullptr ? TacticsOf(o)->GetCommandCost() / 10 : -1;
}

const char* CommandFigureText(const void* o)
{
    return TacticsOf(o) != nullptr ? IntToScratchString(CommandFigure(o)) : "";
}

const char* TacticsDescription(const void* o)
{
    const char* text = TacticsOf(o) != nullptr ? TacticsOf(o)->GetDescription() : nullptr;
    return text != nullptr ? text : "";
}

// Gives one flag as 0 or 1, and -1 for a missing row. With flags 0x22, bits 1 and 5 answer 1 and
// bit 0 answers 0. The columns pass bare bit numbers, so moving a flag in the unit means changing
// them there too.
template <int Bit> int StateBit(const void* o)
{
    return U(o) != nullptr ? int((U(o)->flags >> Bit) & 1u) : -1;
}

// Shown as 1 when the counter has run out, and sorted as shown.
int RecoveryShown(const void* o)
{
    if (U(o) == nullptr) {
        return -1;
    }
    return U(o)->disengageTime <= 0 ? 1 : U(o)->disengageTime;
}

// The fought object may be something other than a unit, so its kind is tested before the downcast.
// The result is a true CUnitFormation pointer, which is what lets TargetValue pass it to LeaderId
// as a row.
const CUnitFormation* TargetUnit(const void* o)
{
    const IBtlFocusableObj* target = U(o) != nullptr ? U(o)->GetFoughtObject() : nullptr;
    return target != nullptr && target->GetKind() == kBtlObjUnit ? static_cast<const CUnitFormation*>(target) : nullptr;
}

int TargetValue(const void* o)
{
    const CUnitFormation* t = TargetUnit(o);
    return t != nullptr ? LeaderId(t) : -1;
}

const char* TargetText(const void* o)
{
    const CUnitFormation* t = TargetUnit(o);
    return t != nullptr ? UnitName(t) : "";
}

int FaceValue(const void* o)
{
    return Leader(U(o)) != nullptr ? Leader(U(o))->GetFaceId() : -1;
}

const CDistrict* CorpsOf(const void* o)
{
    const CPerson* p = Leader(U(o));
    return p != nullptr && p->GetDistrictIndex() >= 0 ? GetDistrict(p->GetDistrictIndex()) : nullptr;
}

int CorpsValue(const void* o)
{
    return CorpsOf(o) != nullptr ? CorpsOf(o)->GetIndex() : -1;
}

const char* CorpsText(const void* o)
{
    const char* name = CorpsOf(o) != nullptr ? CorpsOf(o)->GetCommanderFullName() : nullptr;
    return name != nullptr ? name : "";
}

int CityValue(const void* o)
{
    const CPerson* p = Leader(U(o));
    return p != nullptr && p->GetCity() != nullptr ? p->GetCity()->GetIndex() : -1;
}

const char* CityText(const void* o)
{
    const CPerson* p = Leader(U(o));
    return p != nullptr && p->GetCity() != nullptr ? p->GetCity()->GetName() : "";
}

// 1 retreated, 2 captured, 3 dead, 0 normal, in that precedence.
int FateValue(const void* o)
{
    if (U(o) == nullptr) {
        return -1;
    }
    const uint32_t f = U(o)->flags;
    return (f & kUnitLeaderEscaped) != 0    ? 1
           : (f & kUnitLeaderCaptured) != 0 ? 2
           : (f & kUnitLeaderKilled) != 0   ? 3
                                            : 0;
}

const char* FateText(const void* o)
{
    static const char* const k[] = {"通常", "退却", "捕縛", "死亡"};
    const int v = FateValue(o);
    return v >= 0 ? k[v] : "";
}

// The leader's unit record keeps who took him (word 2, all ones for nobody).
int CapturerValue(const void* o)
{
    const CPerson* p = Leader(U(o));
    const CButai* unit = p != nullptr && p->GetId() < kButaiCount ? GetButai(p->GetId()) : nullptr;
    const int id = unit != nullptr ? unit->GetCapturerId() : -1;
    return id >= 0 && GetPerson(id) != nullptr ? id : -1;
}

const char* CapturerText(const void* o)
{
    // CapturerValue may be -1, so this relies on GetPerson answering null for a negative id.
    const CPerson* p = GetPerson(CapturerValue(o));
    const char* name = p != nullptr ? p->GetFullName() : nullptr;
    return name != nullptr ? FormatNameText(128, "%s隊", name) : "";
}

int InUseValue(const void* o)
{
    return U(o) != nullptr ? (U(o)->IsInUse() ? 1 : 0) : -1;
}

int NumberValue(const void* o)
{
    return U(o) != nullptr ? U(o)->slot : -1;
}

// The operands are swapped to put high slots first: for a in slot 3 and b in slot 7 the result is
// 7 - 3 = 4, which places a after b.
int CompareNumberDescending(const void* a, const void* b)
{
    return NumberValue(RowObject(b)) - NumberValue(RowObject(a));
}

// One number function serves as the text source, the sort key and the value, so what is shown and
// what is sorted cannot drift apart.
#define QV_FIGURE(title, width, value)                                                                                 \
    {                                                                                                                  \
        2, 0, width, title, NumberText<value>, MissingFirstBy<value>, nullptr, value, nullptr, 0                       \
    }
// The bit number is the whole difference between the state columns; text, order and value all come
// from the same StateBit instance.
#define QV_STATE(title, bit)                                                                                           \
    {                                                                                                                  \
        1, 0, 60, title, YesNoText<StateBit<bit>>, SetFirstBy<StateBit<bit>>, nullptr, StateBit<bit>, nullptr, 0       \
    }
// These columns draw no text of their own but still sort by, and report, the leader's id.
#define QV_LEADER_ID(al, width, title)                                                                                 \
    {                                                                                                                  \
        al, 0, width, title, EmptyColumnText, MissingFirstBy<LeaderId>, nullptr, LeaderId, nullptr, 0                  \
    }

// clang-format off
const ListColumnDef kBattleUnitColumns[] = {
    {0, 0, 100, "部隊", UnitNameText, ReadingBy<LeaderReading>, ReadingReverseBy<LeaderReading>, LeaderId, nullptr, 1},
    {0, 0, 80, "隊長", LeaderText, ReadingBy<LeaderReading>, ReadingReverseBy<LeaderReading>, LeaderId, nullptr, 1},
    {0, 0, 40, "兵科", TroopTypeText, KnownFirstBy<TroopTypeValue>, nullptr, TroopTypeValue, nullptr, 1},
    QV_FIGURE("兵力", 50, Figure<&CUnitFormation::troops>),
    QV_FIGURE("傷兵", 50, Figure<&CUnitFormation::wounded>),
    {1, 0, 60, "総大将", YesBlankText<LeadsArmy>, KnownFirstBy<LeadsArmy>, nullptr, LeadsArmy, nullptr, 0},
    {0, 0, 80, "勢力", ForceText, KnownFirstBy<ForceValue>, nullptr, ForceValue, nullptr, 1},
    QV_FIGURE("統率", 40, Leadership),
    QV_FIGURE("武力", 40, War),
    QV_FIGURE("知力", 40, Intelligence),
    {0, 0, 100, "戦法", TacticsText, KnownFirstBy<TacticsValue>, nullptr, TacticsValue, nullptr, 1},
    {2, 0, 40, "采配", CommandFigureText, KnownFirstBy<CommandFigure>, nullptr, CommandFigure, nullptr, 0},
    {0, 0, 480, "説明", TacticsDescription, KnownFirstBy<TacticsValue>, nullptr, TacticsValue, nullptr, 1},
    QV_STATE("体力", 0),
    QV_STATE("潰走中", 1),
    QV_STATE("復活中", 5),
    QV_STATE("強化中", 6),
    QV_STATE("弱化中", 11),
    QV_STATE("動揺中", 2),
    QV_STATE("伏兵中", 4),
    QV_FIGURE("炎上中", 140, ZeroColumnValue),
    QV_FIGURE("動揺中カウンタ", 140, Figure<&CUnitFormation::confusionTime>),
    {2, 0, 60, "復活中カウンタ", NumberText<RecoveryShown>, AscendingBy<RecoveryShown>, nullptr, RecoveryShown, nullptr, 0},
    {0, 0, 100, "視界", TargetText, KnownFirstBy<TargetValue>, nullptr, TargetValue, nullptr, 0},
    QV_LEADER_ID(2, 100, "攻撃目標"),
    QV_LEADER_ID(2, 80, "攻撃中角度"),
    QV_FIGURE("初回攻撃", 60, Figure<&CUnitFormation::firstStrikeDelay>),
    QV_FIGURE("攻撃前", 60, Figure<&CUnitFormation::volleyInterval>),
    QV_FIGURE("攻撃後", 60, AfterAttack),
    QV_FIGURE("戦闘力", 60, Figure<&CUnitFormation::power>),
    QV_FIGURE("攻撃力", 60, Figure<&CUnitFormation::meleeAttack>),
    QV_FIGURE("防御力", 100, Figure<&CUnitFormation::defence>),
    QV_FIGURE("間接攻撃力", 70, Figure<&CUnitFormation::rangedAttack>),
    QV_FIGURE("射程", 60, Figure<&CUnitFormation::attackRange>),
    QV_FIGURE("破壊力", 60, Figure<&CUnitFormation::siegePower>),
    {2, 0, 40, "機動力", NumberText<LeaderId>, MissingFirstBy<LeaderId>, nullptr, LeaderId, nullptr, 0},
    {0, 0, 80, "軍団", CorpsText, KnownFirstBy<CorpsValue>, nullptr, CorpsValue, nullptr, 0},
    {0, 0, 40, "所属", CityText, KnownFirstBy<CityValue>, nullptr, CityValue, nullptr, 0},
    QV_LEADER_ID(0, 40, "目標"),
    QV_LEADER_ID(2, 60, "予備兵"),
    {0, 0, 100, "攻撃中目標", TargetText, KnownFirstBy<TargetValue>, nullptr, TargetValue, nullptr, 0},
    {2, 0, 40, "顔", NumberText<FaceValue>, KnownFirstBy<FaceValue>, nullptr, FaceValue, nullptr, 0},
    {2, 0, 40, "状態", FateText, KnownFirstBy<FateValue>, nullptr, FateValue, nullptr, 0},
    {2, 0, 80, "捕縛部隊", CapturerText, KnownFirstBy<CapturerValue>, nullptr, CapturerValue, nullptr, 0},
    {2, 0, 50, "VALID", YesNoText<InUseValue>, SetFirstBy<InUseValue>, nullptr, InUseValue, nullptr, 0},
    {2, 0, 40, "番号", NumberText<NumberValue>, CompareNumberDescending, nullptr, NumberValue, nullptr, 0},
    {0, 0, -1, "", nullptr, nullptr, nullptr, nullptr, nullptr, 0},
};
// clang-format on
static_assert(sizeof(kBattleUnitColumns) / sizeof(kBattleUnitColumns[0]) == kBattleUnitColumnCount + 1);

#undef QV_FIGURE
#undef QV_STATE
#undef QV_LEADER_ID

// Positions in kBattleUnitColumns, ended by -1. Inserting or moving a column there shifts what
// these numbers select: 5 is the army commander mark, 7 to 9 are the three abilities, 10 and 11
// the tactic and its cost.
constexpr int kRelatedColumns[] = {0, 5, 6, 7, 8, 9, 10, 11, -1};
constexpr int kTacticsColumns[] = {0, 10, 11, 12, -1};
// The page without a column list ends the array, so new pages go before it.
const ListColumnPage kBattleUnitPages[] = {
    {kRelatedColumns, "関連", nullptr},
    {kTacticsColumns, "戦法", nullptr},
    {nullptr, "", nullptr},
};

// The table over the running battle's units.
class CBattleUnitTable final : public IBattleUnitTable {
public:
    const ListColumnDef* GetColumn(int column) override
    {
        // Any column outside the range gives the closing entry, whose width is -1 and whose
        // functions are null. Both -1 and kBattleUnitColumnCount land there, and the static_assert
        // on the table's size keeps that entry in place.
        return &kBattleUnitColumns[column >= 0 && column < kBattleUnitColumnCount ? column : kBattleUnitColumnCount];
    }
    const void* FindUnitOfRecord(const CButai* unit) override;
    int GetFaceId(const void* unit) override { return FaceValue(unit); }
    const ListColumnPage* GetPages() override { return kBattleUnitPages; }
};

// Matches by leader id, since the record and the unit on the field are different objects. A
// negative id stops before the search, so a record without a leader finds nothing.
const void* CBattleUnitTable::FindUnitOfRecord(const CButai* unit)
{
    const int leader = unit != nullptr ? unit->GetLeaderId() : -1;
    if (leader < 0) {
        return nullptr;
    }
    for (PooledNode* n = GetBattleUnitManager()->allUnits.First(); n != nullptr; n = n->next) {
        const CUnitFormation* u = NodeUnit(n);
        // Pooled units not in use are passed over, and IsBound comes before the leader id is read.
        // The first match in list order is returned, as a pointer that can serve as a list row.
        if (u != nullptr && u->IsInUse() && u->entry.IsBound() && u->entry.GetLeaderId() == leader) {
            return u;
        }
    }
    return nullptr;
}

// Has static storage, so the address handed to SetBattleUnitTable stays good until the program
// exits.
CBattleUnitTable s_table;

} // namespace

void InstallBattleUnitTable()
{
    SetBattleUnitTable(&s_table);
}
