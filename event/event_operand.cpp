// The script state and the operands: variables, strings, the reference resolvers and the field
// tables of the world's records.
#include <cstring>

#include "event/event_scene_manager.h"
#include "event/event_script.h"
#include "host/bytes.h"
#include "world/adjust_param.h"
#include "world/city.h"
#include "world/district.h"
#include "world/force.h"
#include "world/game_data.h"
#include "world/person.h"
#include "world/person_tables.h"
#include "world/random.h"
#include "world/record_bits.h"
#include "world/reference_tables.h"
#include "world/rules/items_growth.h"
#include "world/script_fields.h"

namespace {

// The one script state that every function below reads or changes. GetEventSceneManager hands out
// this same object, so other code can alter it between calls.
CEventSceneManager s_state;
uint32_t s_scriptSeed = 0;

constexpr uint32_t kSeedMultiplier = 1812433253u;
constexpr uint32_t kSeedAddend = 12345u;

// Null when the player's force or its ruler cannot be found. The "player" references for persons
// and cities rest on this.
const CPerson* PlayerRuler()
{
    const CForce* force = GetForce(GetPlayerForceIndex());
    return force != nullptr ? GetPerson(force->GetRulerId()) : nullptr;
}

int WorldCounter(int ref)
{
    CGameData* world = GetGameData();
    switch (ref) {
    case kCounterNamedForces: {
        int n = 0;
        for (int f = 0; f < kForceCount; ++f) {
            const CForce* force = GetForce(f);
            // Only valid forces that hold a kingdom index are counted; -1 means none.
            n += force->IsValid() && force->GetKingdomIndex() != -1 ? 1 : 0;
        }
        return n;
    }
    case kCounterElapsedMonths:
        return world != nullptr ? int16_t(world->GetElapsedMonths()) : 0;
    case kCounterTopRankRulers: {
        int n = 0;
        for (int f = 0; f < kForceCount; ++f) {
            const CForce* force = GetForce(f);
            const CPerson* ruler = force->IsValid() ? GetPerson(force->GetRulerId()) : nullptr;
            n += ruler != nullptr && ruler->GetRankIndex() == 0 ? 1 : 0;
        }
        return n;
    }
    case kCounterBalanceValue:
        return GetAdjustParamValue(433);
    default:
        return 0;
    }
}

// Fields read by an operation rather than a table.
int ReadObject(int kind, int ref, int selector)
{
    // Selector 0 yields the resolved id itself, -1 when the reference leads nowhere. Any other
    // selector on a missing record reads 0, so a script can test selector 0 to tell "no such
    // object" from a field that is 0.
    switch (kind) {
    case kOperandCity: {
        const int id = ResolveCityRef(ref);
        if (selector == 0) {
            return id;
        }
        const CCity* city = GetCity(id);
        if (city == nullptr) {
            return 0;
        }
        return selector == 37 ? city->GetForceIndex() : ReadScriptField(*city, selector);
    }
    case kOperandDistrict: {
        const int id = ResolveDistrictRef(ref);
        if (selector == 0) {
            return id;
        }
        const CDistrict* d = GetDistrict(id);
        return d == nullptr ? 0 : ReadScriptField(*d, selector);
    }
    case kOperandForce: {
        const int id = ResolveForceRef(ref);
        if (selector == 0) {
            return id;
        }
        const CForce* force = GetForce(id);
        if (force == nullptr || !force->IsValid()) {
            return 0;
        }
        // Selectors 6-40 map to technologies 0-34, so selector 8 reads the level of technology 2.
        if (selector >= 6 && selector <= 40) {
            return force->GetTechnologyLevel(selector - 6);
        }
        return ReadScriptField(*force, selector);
    }
    case kOperandItem: {
        const int id = ResolveItemRef(ref);
        if (selector == 0) {
            return id;
        }
        const CItem* item = GetItem(id);
        return item == nullptr || !item->IsValid() ? 0 : ReadScriptField(*item, selector);
    }
    case kOperandKingdom: {
        const int id = ResolveKingdomRef(ref);
        if (selector == 0) {
            return id;
        }
        const CKingdom* k = GetKingdomTable() != nullptr ? GetKingdomTable()->GetKingdom(id) : nullptr;
        return k == nullptr || !k->IsValid() ? 0 : ReadScriptField(*k, selector);
    }
    case kOperandRank: {
        const int id = ResolveRankRef(ref);
        if (selector == 0) {
            return id;
        }
        const CRank* r = GetRank(id);
        return r == nullptr || !r->IsValid() ? 0 : ReadScriptField(*r, selector);
    }
    case kOperandPerson: {
        const int id = ResolvePersonRef(ref);
        if (selector == 0) {
            return id;
        }
        const CPerson* p = GetPerson(id);
        if (p == nullptr || !p->IsValid()) {
            return 0;
        }
        // Selectors 19-38 map to skills 0-19 and read as 1 or 0.
        if (selector >= 19 && selector <= 38) {
            return p->HasSkill(selector - 19) ? 1 : 0;
        }
        if (selector == 75) {
            return p->GetForceIndex();
        }
        if (selector == 76) {
            return p->GetCityIndex();
        }
        return ReadScriptField(*p, selector);
    }
    default:
        // A kind without a case yields its 12-bit reference unchanged, as a plain number.
        return ref;
    }
}

// Only cities, districts, forces and persons can be written. A reference that resolves to nothing
// drops the write silently.
void WriteObject(int kind, int ref, int selector, int value)
{
    switch (kind) {
    case kOperandCity: {
        CCity* city = GetCity(ResolveCityRef(ref));
        if (city != nullptr) {
            WriteScriptField(*city, selector, value);
        }
        return;
    }
    case kOperandDistrict: {
        CDistrict* d = GetDistrict(ResolveDistrictRef(ref));
        if (d != nullptr) {
            WriteScriptField(*d, selector, value);
        }
        return;
    }
    case kOperandForce: {
        CForce* force = GetForce(ResolveForceRef(ref));
        if (force == nullptr || !force->IsValid()) {
            return;
        }
        if (selector >= 6 && selector <= 40) {
            // The same selector mapping as in ReadObject, with levels held to 0-5: writing 9
            // stores 5.
            force->SetTechnologyLevel(selector - 6, ClampRange(value, 0, 5));
            return;
        }
        // For this field -1 is kept as a value of its own, while other negatives become 0: -1
        // stays -1, -5 turns into 0.
        if (selector == 4 && value != -1 && value <= 0) {
            value = 0;
        }
        WriteScriptField(*force, selector, value);
        return;
    }
    case kOperandPerson: {
        CPerson* p = GetPerson(ResolvePersonRef(ref));
        if (p == nullptr || !p->IsValid()) {
            return;
        }
        if (selector >= 19 && selector <= 38) {
            p->SetSkill(value, selector - 19);
            return;
        }
        if (selector == 68) {
            if (p->GetStatus() == kStatusDead || p->GetStatus() == kStatusEmperor) {
                p->SetLocation(value);
            }
            return;
        }
        if (selector == 71) {
            p->SetRefusedForce(value);
            return;
        }
        WriteScriptField(*p, selector, value);
        return;
    }
    default:
        return;
    }
}

// Null while there is no save table. Flags and counters then read 0 and writes to them are
// dropped.
CEventSaveData* EventSaveData()
{
    CEventSaveDataElement* table = GetEventSaveDataTable();
    return table != nullptr ? table->GetEventSaveData() : nullptr;
}

} // namespace

// Words 1-5 and 15 start at -1; words not named here keep what EventTrigger's own initialisation
// gives them. Callers fill in their arguments afterwards, as MakeRankEventTrigger does.
EventTrigger MakeEventTrigger(int type)
{
    EventTrigger t;
    t.words[0] = type;
    for (int i = 1; i <= 5; ++i) {
        t.words[i] = -1;
    }
    t.words[15] = -1;
    t.words[16] = 3;
    t.words[17] = 4;
    t.words[18] = 2;
    t.words[19] = 2;
    return t;
}

// Once this trigger is the situation, scripts read the force as variable 9 and the rank as
// variable 8. The mode in word 14 reaches variable 24 through LoadSituationVariables.
EventTrigger MakeRankEventTrigger(int force, int rank, int mode)
{
    EventTrigger t = MakeEventTrigger(8);
    t.words[4] = force;
    t.words[5] = rank;
    t.words[14] = mode;
    return t;
}

// Replaces the whole state, including list B, the variables and the situation, and restarts the
// random sequence. ResetEventRunState clears far less.
void ResetEventScriptState()
{
    s_state = CEventSceneManager();
    s_scriptSeed = 0;
}

// Clears what must not leak from one run into the next: list A, the strings, variables 25-33 and
// the coalition plan. List B, the other variables, the situation and the random seed carry over.
void ResetEventRunState(uint32_t nowMs)
{
    s_state.listA.count = 0;
    s_state.listA.current = -1;
    std::memset(s_state.strings, 0, sizeof s_state.strings);
    s_state.startTime = nowMs;
    ClearEventVariables25To33();
    ClearCoalitionPlan();
}

void SetEventSituation(const EventTrigger& trigger)
{
    s_state.situation = trigger;
}

const EventTrigger& GetEventSituation()
{
    return s_state.situation;
}

// Copies situation words 6-14 into variables 16-24, so it has to follow SetEventSituation. Scripts
// may then overwrite the variables without changing the situation.
void LoadSituationVariables()
{
    for (int i = 0; i < 9; ++i) {
        s_state.variables[16 + i] = s_state.situation.words[6 + i];
    }
}

// The range stops at 33 because 34 and 35 are not stored variables but views of list A.
void ClearEventVariables25To33()
{
    for (int i = 25; i <= 33; ++i) {
        s_state.variables[i] = 0;
    }
}

// Steps the seed with wrapping 32-bit arithmetic and returns its upper half, 0 to 65535. From a
// fresh seed of 0 the first step gives 12345, whose upper half is 0, so the first number is 0.
uint32_t NextScriptRandom()
{
    s_scriptSeed = s_scriptSeed * kSeedMultiplier + kSeedAddend;
    return s_scriptSeed >> 16;
}

// Variables 0-9, 34 and 35 are worked out on every read; the others come from the stored array. A
// number outside the array reads 0.
int GetScriptVariable(int n)
{
    switch (n) {
    case 0:
        return 0;
    case 1:
        // Each read advances the sequence, so two reads of variable 1 in one expression are two
        // separate draws.
        return int(NextScriptRandom());
    // Draws from the elapsed months and the troops of the lowest-numbered owned city, or 0 troops
    // if no city is owned. The script seed takes no part, so reading this does not disturb
    // variable 1.
    case 2: {
        int field = 0;
        for (int c = 0; c < kCityCount; ++c) {
            const CCity* city = GetCity(c);
            if (city != nullptr && city->GetForceIndex() != -1) {
                field = city->GetTroops();
                break;
            }
        }
        const int months = GetGameData() != nullptr ? GetGameData()->GetElapsedMonths() : 0;
        return SeededRandom(100, months, field, 0, 0);
    }
    case 3:
        return GetGameData() != nullptr ? GetGameData()->GetYear() : 0;
    case 4:
        return GetGameData() != nullptr ? GetGameData()->GetMonthIndex() + 1 : 0;
    case 5:
        return GetGameData() != nullptr ? int8_t(GetGameData()->GameBlock()[0]) : 0;
    case 6:
        return GetGameData() != nullptr ? GetGameData()->Game().Signed(1, 6, 2) : 0;
    case 7:
        return GetGameData() != nullptr ? GetGameData()->Game().Signed(66, 0, 12) : 0;
    // Variables 8 and 9 look straight into the current situation, so they change as soon as a new
    // one is set, without LoadSituationVariables.
    case 8:
        return s_state.situation.words[5];
    case 9:
        return s_state.situation.words[4];
    case 34:
        return s_state.listA.count;
    case 35:
        return s_state.listA.current;
    default:
        return n > 0 && n < kScriptVariableCount ? s_state.variables[n] : 0;
    }
}

// Variable 35 moves the cursor of list A, with -1 for no entry; positions outside the list's
// capacity are ignored. Values written to 0-9 or 34 land in the array but are never read back by
// GetScriptVariable.
void SetScriptVariable(int n, int value)
{
    if (n == 35) {
        if (value >= -1 && value < kEventIdListCapacity) {
            s_state.listA.current = value;
        }
        return;
    }
    if (n >= 0 && n < kScriptVariableCount) {
        s_state.variables[n] = value;
    }
}

// The pointer leads into the shared state, so the text changes with the next write to that slot or
// a reset. A bad index gives an empty text rather than null.
const char* GetStringVariable(int n)
{
    return n >= 0 && n < kStringVariableCount ? s_state.strings[n] : "";
}

// A bad slot or a null text leaves the old string in place. Longer texts are cut to fit with their
// terminator.
void SetStringVariable(int n, const char* text)
{
    if (n < 0 || n >= kStringVariableCount || text == nullptr) {
        return;
    }
    char* out = s_state.strings[n];
    size_t i = 0;
    while (text[i] != '\0') {
        // A lead byte directly before the terminator counts as a single byte; taking two would
        // copy the terminator and read on past the end.
        const bool lead = host::IsSjisLeadByte(uint8_t(text[i])) && text[i + 1] != '\0';
        const size_t step = lead ? 2 : 1;
        // Double-byte characters are kept whole: with one byte of room left, a two-byte character
        // is dropped rather than split.
        if (i + step > kStringVariableBytes - 1) {
            break;
        }
        std::memcpy(out + i, text + i, step);
        i += step;
    }
    out[i] = '\0';
}

EventIdList& GetEventListA()
{
    return s_state.listA;
}

EventIdList& GetEventListB()
{
    return s_state.listB;
}

int GetLastEventMessageId()
{
    return s_state.lastMessageId;
}

void SetLastEventMessageId(int id)
{
    s_state.lastMessageId = id;
}

// Copies the whole member array, so the caller's buffer must be at least as large. The leader is
// -1 after ClearCoalitionPlan.
void GetCoalitionPlan(int* leader, int32_t* members40)
{
    *leader = s_state.coalitionLeader;
    std::memcpy(members40, s_state.coalitionMembers, sizeof s_state.coalitionMembers);
}

void SetCoalitionPlanLeader(int leader)
{
    s_state.coalitionLeader = leader;
}

// Members can only be added here; ClearCoalitionPlan removes them all together. Adding one twice
// changes nothing.
void SetCoalitionPlanMember(int force)
{
    if (force >= 0 && force < kForceCount) {
        s_state.coalitionMembers[force] = 1;
    }
}

void ClearCoalitionPlan()
{
    s_state.coalitionLeader = -1;
    std::memset(s_state.coalitionMembers, 0, sizeof s_state.coalitionMembers);
}

CEventSceneManager& GetEventSceneManager()
{
    return s_state;
}

uint32_t GetEventSceneFlags()
{
    return s_state.flags;
}

// Overwrites the whole word. To set a single flag, combine it with GetEventSceneFlags first.
void SetEventSceneFlags(uint32_t flags)
{
    s_state.flags = flags;
}

// Ids stand for themselves, 1500-1525 name variables 63-88, and 1526 is the player's ruler.
// Reference 1502 reads variable 65, for instance. The variable must hold a plain id: it is not
// resolved again, so one holding 1526 gives -1.
int ResolvePersonRef(int ref)
{
    if (ref >= 0 && ref < kPersonCount) {
        return ref;
    }
    if (ref >= 1500 && ref <= 1525) {
        const int v = GetScriptVariable(63 + ref - 1500);
        return v >= 0 && v < kPersonCount ? v : -1;
    }
    if (ref == 1526) {
        const CPerson* ruler = PlayerRuler();
        return ruler != nullptr ? ruler->GetId() : -1;
    }
    return -1;
}

// References 117-125 go through variables 89-97, so 119 reads variable 91; 126 is the city of the
// player's ruler.
int ResolveCityRef(int ref)
{
    if (ref >= 0 && ref < kCityCount) {
        return ref;
    }
    if (ref >= 117 && ref <= 125) {
        const int v = GetScriptVariable(89 + ref - 117);
        return v >= 0 && v < kCityCount ? v : -1;
    }
    if (ref == 126) {
        const CPerson* ruler = PlayerRuler();
        return ruler != nullptr ? ruler->GetCityIndex() : -1;
    }
    return -1;
}

// References 117-125 go through variables 98-106, and 126 is the district of the player's ruler.
// From 128 up, the reference names a person and gives that person's district: 130 is the district
// of person 2.
int ResolveDistrictRef(int ref)
{
    if (ref >= 0 && ref < kDistrictCount) {
        return ref;
    }
    if (ref >= 117 && ref <= 125) {
        const int v = GetScriptVariable(98 + ref - 117);
        return v >= 0 && v < kDistrictCount ? v : -1;
    }
    if (ref == 126) {
        const CDistrict* d = GetPlayerRulerDistrict();
        return d != nullptr ? d->GetIndex() : -1;
    }
    if (ref >= 128) {
        const CPerson* p = GetPerson(ref - 128);
        const int d = p != nullptr && p->IsValid() ? p->GetDistrictIndex() : -1;
        return d >= 0 && d < kDistrictCount ? d : -1;
    }
    return -1;
}

// Works like the district resolver, with variables 107-115 for 117-125. The player's force for 126
// is returned without a range check, so callers must cope with an index that finds no force.
int ResolveForceRef(int ref)
{
    if (ref >= 0 && ref < kForceCount) {
        return ref;
    }
    if (ref >= 117 && ref <= 125) {
        const int v = GetScriptVariable(107 + ref - 117);
        return v >= 0 && v < kForceCount ? v : -1;
    }
    if (ref == 126) {
        return GetPlayerForceIndex();
    }
    if (ref >= 128) {
        const CPerson* p = GetPerson(ref - 128);
        return p != nullptr && p->IsValid() ? p->GetForceIndex() : -1;
    }
    return -1;
}

// Plain ids run from 0 to 299; 502-510 go through variables 116-124.
int ResolveItemRef(int ref)
{
    if (ref >= 0 && ref < 300) {
        return ref;
    }
    if (ref >= 502 && ref <= 510) {
        const int v = GetScriptVariable(116 + ref - 502);
        return v >= 0 && v < 300 ? v : -1;
    }
    return -1;
}

// The variable references start at 118 here, not 117, and 126 is the ninth of them rather than the
// player: 118-126 read variables 125-133.
int ResolveRankRef(int ref)
{
    if (ref >= 0 && ref <= 81) {
        return ref;
    }
    if (ref >= 118 && ref <= 126) {
        const int v = GetScriptVariable(125 + ref - 118);
        return v >= 0 && v <= 81 ? v : -1;
    }
    return -1;
}

// Same layout as for ranks, using variables 134-142, the last block in the row that begins at 63
// with persons.
int ResolveKingdomRef(int ref)
{
    if (ref >= 0 && ref <= 36) {
        return ref;
    }
    if (ref >= 118 && ref <= 126) {
        const int v = GetScriptVariable(134 + ref - 118);
        return v >= 0 && v <= 36 ? v : -1;
    }
    return -1;
}

// Wider than what WriteOperand accepts: items, kingdoms and ranks can be read as objects but not
// written.
bool IsObjectOperandKind(int kind)
{
    return kind == kOperandCity || kind == kOperandDistrict || kind == kOperandForce || kind == kOperandItem ||
           kind == kOperandKingdom || kind == kOperandPerson || kind == kOperandRank;
}

// The low byte is the kind. Objects keep a selector in bits 8-15 and a reference in bits 20-31;
// flags and counters use all 24 upper bits as an index.
int ReadOperand(uint32_t operand)
{
    const int kind = int(operand & 0xFF);
    switch (kind) {
    case kOperandImmediate:
        // Immediates are 20-bit signed numbers in bits 8-27, from -524288 to 524287. Larger values
        // have to come from variables.
        return GetSignedBits(operand, 8, 20);
    case kOperandVariable:
        return GetScriptVariable(int(operand >> 20));
    case kOperandFlag:
    case kOperandCounter: {
        // The index is the operand's upper 24 bits: one above the table's range reads 0.
        const int index = int(operand >> 8);
        const CEventSaveData* data = EventSaveData();
        if (data == nullptr) {
            return 0;
        }
        return kind == kOperandFlag ? data->GetFlag(index) : data->GetCounter(index);
    }
    case kOperandWorld:
        return WorldCounter(int(operand >> 20));
    default:
        return ReadObject(kind, int(operand >> 20), int((operand >> 8) & 0xFF));
    }
}

// Unpacks the operand exactly as ReadOperand does. Kinds that cannot be written, such as
// immediates, are ignored without a fault.
void WriteOperand(uint32_t operand, int value)
{
    const int kind = int(operand & 0xFF);
    switch (kind) {
    case kOperandVariable:
        SetScriptVariable(int(operand >> 20), value);
        return;
    case kOperandFlag:
    case kOperandCounter: {
        const int index = int(operand >> 8);
        CEventSaveData* data = EventSaveData();
        if (data == nullptr) {
            return;
        }
        // Flags are stored as 0 or 1 whatever the script writes, and counters never go below 0.
        if (kind == kOperandFlag) {
            data->SetFlag(index, value != 0 ? 1 : 0);
        } else {
            data->SetCounter(index, value < 0 ? 0 : value);
        }
        return;
    }
    case kOperandCity:
    case kOperandDistrict:
    case kOperandForce:
    case kOperandPerson:
        WriteObject(kind, int(operand >> 20), int((operand >> 8) & 0xFF), value);
        return;
    default:
        return;
    }
}

// Keeps the kind and selector from the template's low 20 bits and puts the id in the 12-bit
// reference, so one template reads the same field of many objects. The id is masked, so -1 becomes
// reference 4095.
int ReadObjectField(uint32_t templateWord, int id)
{
    return ReadOperand((templateWord & 0xFFFFFu) | (uint32_t(id) & 0xFFFu) << 20);
}

// The left operand is read first, and that order shows when both draw from variable 1.
int EvaluateExpression(uint32_t a, uint32_t b, int op)
{
    const int x = ReadOperand(a);
    // Operation 15 is a plain read. It leaves before touching the right operand, which could
    // otherwise advance the random sequence.
    if (op == 15) {
        return x;
    }
    const int y = ReadOperand(b);
    // One truth operand on either side is enough to compare by zero or nonzero: 5 then equals 1.
    // Only operations 5 and 6 take notice of it.
    const bool truth = (a & 0xFF) == kOperandTruth || (b & 0xFF) == kOperandTruth;
    const uint32_t ux = uint32_t(x), uy = uint32_t(y);
    switch (op) {
    case 0:
        // Adding as unsigned makes overflow wrap instead of being undefined: 2147483647 plus 1
        // gives -2147483648. Subtraction and multiplication do the same.
        return int32_t(ux + uy);
    case 1:
        return int32_t(ux - uy);
    case 2:
        return int32_t(ux * uy);
    case 3: // in 64 bits, then cut to 32: the minimum over -1 wraps to itself, as 32-bit arithmetic does
        return y == 0 ? 0 : int32_t(uint32_t(int64_t(x) / int64_t(y)));
    case 4:
        // The remainder takes the sign of the left side, so -7 by 3 gives -1, and a zero divisor
        // gives 0. Working in 64 bits keeps the minimum by -1 defined.
        return y == 0 ? 0 : int32_t(int64_t(x) % int64_t(y));
    case 5:
        return truth ? ((x != 0) == (y != 0)) : x == y;
    case 6:
        return truth ? ((x != 0) != (y != 0)) : x != y;
    case 7:
        return x > y;
    case 8:
        return x < y;
    case 9:
        return x >= y;
    case 10:
        return x <= y;
    default:
        return 0;
    }
}
