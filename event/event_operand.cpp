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

namespace {

CEventSceneManager s_state;
uint32_t s_scriptSeed = 0;

constexpr uint32_t kSeedMultiplier = 1812433253u;
constexpr uint32_t kSeedAddend = 12345u;

enum class WriteRule { None, Clamp, CapPositive, Truth, IdKeep, NonZeroOne, AtLeastOne };

struct FieldDef {
    int selector;
    int word;
    int shift;
    int width;
    bool isSigned;
    WriteRule rule;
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

constexpr FieldDef kDistrictFields[] = {
    {1, 0, 7, 7, true, WriteRule::None, 0, 0},  {2, 0, 14, 12, true, WriteRule::None, 0, 0},
    {3, 1, 0, 32, true, WriteRule::Clamp, 0, 10'000'000}, {4, 2, 0, 32, true, WriteRule::Clamp, 0, 10'000'000},
};

constexpr FieldDef kForceFields[] = {
    {1, 0, 7, 12, true, WriteRule::None, 0, 0}, {2, 0, 19, 1, true, WriteRule::None, 0, 0},
    {3, 0, 20, 7, true, WriteRule::None, 0, 0}, {4, 1, 0, 7, true, WriteRule::IdKeep, 0, 36},
    {5, 2, 0, 32, true, WriteRule::Clamp, 0, 9999},
};

constexpr FieldDef kItemFields[] = {
    {3, 8, 0, 6, true, WriteRule::None, 0, 0},   {4, 8, 6, 4, true, WriteRule::None, 0, 0},
    {5, 8, 10, 11, true, WriteRule::None, 0, 0}, {6, 8, 21, 9, true, WriteRule::None, 0, 0},
    {7, 9, 0, 8, true, WriteRule::None, 0, 0},   {9, 9, 17, 7, true, WriteRule::None, 0, 0},
    {10, 10, 0, 12, true, WriteRule::None, 0, 0}, {11, 10, 12, 7, true, WriteRule::None, 0, 0},
    {12, 10, 19, 3, true, WriteRule::None, 0, 0}, {13, 10, 22, 10, true, WriteRule::None, 0, 0},
};

constexpr FieldDef kKingdomFields[] = {{4, 19, 0, 12, true, WriteRule::None, 0, 0}};

constexpr FieldDef kRankFields[] = {
    {3, 7, 0, 16, true, WriteRule::None, 0, 0},  {4, 7, 16, 3, true, WriteRule::None, 0, 0},
    {5, 7, 19, 5, true, WriteRule::None, 0, 0},  {6, 8, 0, 16, true, WriteRule::None, 0, 0},
    {7, 8, 16, 5, true, WriteRule::None, 0, 0},  {8, 8, 21, 1, true, WriteRule::None, 0, 0},
};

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
    return f->isSigned ? GetSignedBits(word, f->shift, f->width) : int(GetBits(word, f->shift, f->width));
}

void WriteField(uint8_t* record, const FieldDef* f, int value)
{
    if (f == nullptr || f->rule == WriteRule::None) {
        return;
    }
    int v = value;
    switch (f->rule) {
    case WriteRule::Clamp:
        v = ClampRange(value, f->lo, f->hi);
        break;
    case WriteRule::CapPositive:
        v = value > 0 ? (value > f->hi ? f->hi : value) : 0;
        break;
    case WriteRule::Truth:
        v = value != 0 ? 1 : 0;
        break;
    case WriteRule::NonZeroOne:
        v = value != 0 ? 1 : 0;
        break;
    case WriteRule::IdKeep:
        v = value == -1 ? -1 : ClampRange(value, f->lo, f->hi);
        break;
    case WriteRule::AtLeastOne:
        v = value <= 0 ? 1 : (value > f->hi ? f->hi : value);
        break;
    case WriteRule::None:
        return;
    }
    uint8_t* at = record + 4 * f->word;
    host::WriteLE32(at, PutBits(host::ReadLE32(at), f->shift, f->width, uint32_t(v)));
}

const CPerson* PlayerRuler()
{
    const CForce* force = GetForce(GetPlayerForceIndex());
    return force != nullptr ? GetPerson(force->GetRulerId()) : nullptr;
}

int WorldCounter(int ref)
{
    CGameData* world = GetGameData();
    switch (ref) {
    case 0: {
        int n = 0;
        for (int f = 0; f < kForceCount; ++f) {
            const CForce* force = GetForce(f);
            n += force->IsValid() && force->GetKingdomIndex() != -1 ? 1 : 0;
        }
        return n;
    }
    case 1:
        return world != nullptr ? int16_t(world->GetElapsedMonths()) : 0;
    case 2: {
        int n = 0;
        for (int f = 0; f < kForceCount; ++f) {
            const CForce* force = GetForce(f);
            const CPerson* ruler = force->IsValid() ? GetPerson(force->GetRulerId()) : nullptr;
            n += ruler != nullptr && ruler->GetRankIndex() == 0 ? 1 : 0;
        }
        return n;
    }
    case 3:
        return GetAdjustParamValue(433);
    default:
        return 0;
    }
}

// Fields read by an operation rather than a table.
int ReadObject(int kind, int ref, int selector)
{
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
        return selector == 37 ? city->GetForceIndex() : ReadField(city->GetRecord(), FindField(kCityFields, selector));
    }
    case kOperandDistrict: {
        const int id = ResolveDistrictRef(ref);
        if (selector == 0) {
            return id;
        }
        const CDistrict* d = GetDistrict(id);
        return d == nullptr ? 0 : ReadField(d->GetRecord(), FindField(kDistrictFields, selector));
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
        if (selector >= 6 && selector <= 40) {
            return int32_t(host::ReadLE32(force->GetRecord() + 4 * (3 + selector - 6)));
        }
        return ReadField(force->GetRecord(), FindField(kForceFields, selector));
    }
    case kOperandItem: {
        const int id = ResolveItemRef(ref);
        if (selector == 0) {
            return id;
        }
        const CItem* item = GetItem(id);
        return item == nullptr || !item->IsValid() ? 0 : ReadField(item->GetRecord(), FindField(kItemFields, selector));
    }
    case kOperandKingdom: {
        const int id = ResolveKingdomRef(ref);
        if (selector == 0) {
            return id;
        }
        const CKingdom* k = GetKingdomTable() != nullptr ? GetKingdomTable()->GetKingdom(id) : nullptr;
        return k == nullptr || !k->IsValid() ? 0 : ReadField(k->GetRecord(), FindField(kKingdomFields, selector));
    }
    case kOperandRank: {
        const int id = ResolveRankRef(ref);
        if (selector == 0) {
            return id;
        }
        const CRank* r = GetRank(id);
        return r == nullptr || !r->IsValid() ? 0 : ReadField(r->GetRecord(), FindField(kRankFields, selector));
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
        if (selector >= 19 && selector <= 38) {
            return p->HasSkill(selector - 19) ? 1 : 0;
        }
        if (selector == 75) {
            return p->GetForceIndex();
        }
        if (selector == 76) {
            return p->GetCityIndex();
        }
        return ReadField(p->GetRecord(), FindField(kPersonFields, selector));
    }
    default:
        return ref;
    }
}

void WriteObject(int kind, int ref, int selector, int value)
{
    switch (kind) {
    case kOperandCity: {
        CCity* city = GetCity(ResolveCityRef(ref));
        if (city != nullptr) {
            WriteField(city->GetRecord(), FindField(kCityFields, selector), value);
        }
        return;
    }
    case kOperandDistrict: {
        CDistrict* d = GetDistrict(ResolveDistrictRef(ref));
        if (d != nullptr) {
            WriteField(d->GetRecord(), FindField(kDistrictFields, selector), value);
        }
        return;
    }
    case kOperandForce: {
        CForce* force = GetForce(ResolveForceRef(ref));
        if (force == nullptr || !force->IsValid()) {
            return;
        }
        if (selector >= 6 && selector <= 40) {
            host::WriteLE32(force->GetRecord() + 4 * (3 + selector - 6), uint32_t(ClampRange(value, 0, 5)));
            return;
        }
        if (selector == 4 && value != -1 && value <= 0) {
            value = 0;
        }
        WriteField(force->GetRecord(), FindField(kForceFields, selector), value);
        return;
    }
    case kOperandPerson: {
        CPerson* p = GetPerson(ResolvePersonRef(ref));
        if (p == nullptr || !p->IsValid()) {
            return;
        }
        if (selector >= 19 && selector <= 38) {
            host::WriteLE32(p->GetRecord() + 4 * (19 + selector - 19), uint32_t(value));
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
        WriteField(p->GetRecord(), FindField(kPersonFields, selector), value);
        return;
    }
    default:
        return;
    }
}

uint8_t* EventSaveWords()
{
    CEventSaveDataElement* table = GetEventSaveDataTable();
    CEventSaveData* data = table != nullptr ? table->GetEventSaveData() : nullptr;
    return data != nullptr ? data->GetRecord() : nullptr;
}

} // namespace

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

EventTrigger MakeRankEventTrigger(int force, int rank, int mode)
{
    EventTrigger t = MakeEventTrigger(8);
    t.words[4] = force;
    t.words[5] = rank;
    t.words[14] = mode;
    return t;
}

void ResetEventScriptState()
{
    s_state = CEventSceneManager();
    s_scriptSeed = 0;
}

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

void LoadSituationVariables()
{
    for (int i = 0; i < 9; ++i) {
        s_state.variables[16 + i] = s_state.situation.words[6 + i];
    }
}

void ClearEventVariables25To33()
{
    for (int i = 25; i <= 33; ++i) {
        s_state.variables[i] = 0;
    }
}

uint32_t NextScriptRandom()
{
    s_scriptSeed = s_scriptSeed * kSeedMultiplier + kSeedAddend;
    return s_scriptSeed >> 16;
}

int GetScriptVariable(int n)
{
    switch (n) {
    case 0:
        return 0;
    case 1:
        return int(NextScriptRandom());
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

const char* GetStringVariable(int n)
{
    return n >= 0 && n < kStringVariableCount ? s_state.strings[n] : "";
}

void SetStringVariable(int n, const char* text)
{
    if (n < 0 || n >= kStringVariableCount || text == nullptr) {
        return;
    }
    char* out = s_state.strings[n];
    size_t i = 0;
    while (text[i] != '\0') {
        const bool lead = host::IsSjisLeadByte(uint8_t(text[i])) && text[i + 1] != '\0';
        const size_t step = lead ? 2 : 1;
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

void GetCoalitionPlan(int* leader, int32_t* members40)
{
    *leader = s_state.coalitionLeader;
    std::memcpy(members40, s_state.coalitionMembers, sizeof s_state.coalitionMembers);
}

void SetCoalitionPlanLeader(int leader)
{
    s_state.coalitionLeader = leader;
}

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

void SetEventSceneFlags(uint32_t flags)
{
    s_state.flags = flags;
}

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

bool IsObjectOperandKind(int kind)
{
    return kind == kOperandCity || kind == kOperandDistrict || kind == kOperandForce || kind == kOperandItem ||
           kind == kOperandKingdom || kind == kOperandPerson || kind == kOperandRank;
}

int ReadOperand(uint32_t operand)
{
    const int kind = int(operand & 0xFF);
    switch (kind) {
    case kOperandImmediate:
        return GetSignedBits(operand, 8, 20);
    case kOperandVariable:
        return GetScriptVariable(int(operand >> 20));
    case kOperandFlag:
    case kOperandCounter: {
        const uint32_t index = operand >> 8;
        const uint8_t* words = EventSaveWords();
        const uint32_t limit = kind == kOperandFlag ? kEventFlagCount : kEventCounterCount;
        const uint32_t base = kind == kOperandFlag ? 0 : kEventFlagCount;
        return words != nullptr && index < limit ? int32_t(host::ReadLE32(words + 4 * (base + index))) : 0;
    }
    case kOperandWorld:
        return WorldCounter(int(operand >> 20));
    default:
        return ReadObject(kind, int(operand >> 20), int((operand >> 8) & 0xFF));
    }
}

void WriteOperand(uint32_t operand, int value)
{
    const int kind = int(operand & 0xFF);
    switch (kind) {
    case kOperandVariable:
        SetScriptVariable(int(operand >> 20), value);
        return;
    case kOperandFlag:
    case kOperandCounter: {
        const uint32_t index = operand >> 8;
        uint8_t* words = EventSaveWords();
        const uint32_t limit = kind == kOperandFlag ? kEventFlagCount : kEventCounterCount;
        const uint32_t base = kind == kOperandFlag ? 0 : kEventFlagCount;
        if (words != nullptr && index < limit) {
            const int stored = kind == kOperandFlag ? (value != 0 ? 1 : 0) : (value < 0 ? 0 : value);
            host::WriteLE32(words + 4 * (base + index), uint32_t(stored));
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

int ReadObjectField(uint32_t templateWord, int id)
{
    return ReadOperand((templateWord & 0xFFFFFu) | (uint32_t(id) & 0xFFFu) << 20);
}

int EvaluateExpression(uint32_t a, uint32_t b, int op)
{
    const int x = ReadOperand(a);
    if (op == 15) {
        return x;
    }
    const int y = ReadOperand(b);
    const bool truth = (a & 0xFF) == kOperandTruth || (b & 0xFF) == kOperandTruth;
    const uint32_t ux = uint32_t(x), uy = uint32_t(y);
    switch (op) {
    case 0:
        return int32_t(ux + uy);
    case 1:
        return int32_t(ux - uy);
    case 2:
        return int32_t(ux * uy);
    case 3: // in 64 bits, then cut to 32: the minimum over -1 wraps to itself, as 32-bit arithmetic does
        return y == 0 ? 0 : int32_t(uint32_t(int64_t(x) / int64_t(y)));
    case 4:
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
