/*
 * Chooses, revises and runs the strategy of each side the computer thinks for. InitBattleAI builds
 * the map information, the function sets and one object per strategy on the battle heap, and
 * TickBattleAI must find them there before it does anything. On its ticks it refreshes the map
 * information, revises the choice now and then and lets the chosen strategy think. Side 0 is
 * treated as the attacker and side 1 as the defender; a first choice is mostly a weighted draw,
 * while a revision reacts to what has happened on the field. Everything shares one record, whose
 * allocator pointer doubles as the sign that the AI is running.
 */
#include "battle/sim/ai/battle_ai.h"

#include <algorithm>
#include <iterator>
#include <new>

#include "battle/sim/ai/btl_ai_helpers.h"
#include "battle/sim/ai/btl_algo_common.h"
#include "battle/sim/ai/btl_algo_defence.h"
#include "battle/sim/ai/btl_algo_map_info.h"
#include "battle/sim/ai/btl_algo_offence.h"
#include "battle/sim/ai/btl_expression.h"
#include "battle/sim/ai/btl_function_set.h"
#include "battle/sim/battle_state.h"
#include "battle/sim/map/battle_grid.h"
#include "battle/sim/map/map_objects.h"
#include "battle/sim/map/obj_manager.h"
#include "battle/sim/unit_formation.h"
#include "game/game.h"
#include "game/game_options.h"
#include "host/bytes.h"
#include "ovgl/memory_allocator.h"
#include "platform/err_log_file.h"
#include "platform/resources/resource_streams.h"
#include "world/adjust_param.h"
#include "world/force.h"
#include "world/person.h"
#include "world/person_tables.h"
#include "world/random.h"
#include "world/record_bits.h"
#include "world/rules/negotiation.h"

namespace {

BattleAIRecord s_record;
// Indexed by unit slot and kept apart from the units themselves; reach it through GetUnitAI, which
// checks the slot.
BattleUnitAI s_unitAI[kBattleUnitSlots];
TacticAIParams s_tacticAI[kTacticAIEntries];
uint8_t s_tacticPairs[kTacticPairBytes];

// These are numbers of adjustable parameters to be looked up with GetAdjustParamValue, not values
// to calculate with.
enum : int {
    kParamLevel0 = 235,
    kParamLevel1 = 236,
    kParamLevel2 = 237,
    kParamWeightScale = 233,
    kParamWeightCap = 234,
};

constexpr int kReserveBaseCap = 2000;
constexpr int kFirstForcedMap = 45;
constexpr int kLastForcedMap = 47;
// A revision needs a tick above 400 that is a multiple of both 50 and kThinkInterval, since
// TickBattleAI returns early on other ticks.
constexpr int kReviseAfterTick = 400;
constexpr int kReviseInterval = 50;
constexpr int kGateSlots = 4;
constexpr int kUnitTypes = 5;
constexpr int32_t kTimeShort = 300'000;
constexpr int kPlanEnemyWalls = 13;
constexpr int kGateThreatened = 150;
constexpr int kParamLastStandLevel0 = 166;
constexpr int kParamBoldLeader = 238;
constexpr int kParamRulerGrade = 239;
constexpr int kBoldLeader = 3;
constexpr int kDullIntelligence = 50;
constexpr int64_t kPlainRulerBonus = 3;

template <class T> T* MakeObject(ovgl::IMemoryAllocator* heap)
{
    void* block = heap->Alloc(sizeof(T), &ovgl::kProgramRecord);
    // No memory gives null, which the callers have to test; the object must go back to the same
    // heap through FreeObject.
    return block != nullptr ? new (block) T() : nullptr;
}

template <class T> void FreeObject(ovgl::IMemoryAllocator* heap, T* object)
{
    if (object != nullptr) {
        // The destructor is called by hand because the object was built by placement new in a
        // block the heap owns.
        object->~T();
        heap->Free(object);
    }
}

void ReadTacticAITable()
{
    for (TacticAIParams& p : s_tacticAI) {
        p = TacticAIParams();
    }
    CResManFileInputStream stream;
    if (!stream.Open(kTacticAIResource)) {
        return;
    }
    uint8_t bytes[kTacticAIBytes] = {};
    // The bytes go to a local buffer first, so a short read leaves the entries at their defaults.
    // Each entry takes 8 bytes: entry 3 has its bonus at offset 24 and its check at 28.
    if (stream.ReadWithWait(bytes, 0, kTacticAIBytes, 1) == kTacticAIBytes) {
        for (int t = 0; t < kTacticAIEntries; ++t) {
            s_tacticAI[t].bonus = int32_t(host::ReadLE32(bytes + 8 * t));
            s_tacticAI[t].check = int32_t(host::ReadLE32(bytes + 8 * t + 4));
        }
    }
    stream.Close();
}

// Read whole or not at all: a short resource leaves the table zero.
void ReadTacticPairTable()
{
    std::fill(std::begin(s_tacticPairs), std::end(s_tacticPairs), uint8_t(0));
    CResManFileInputStream stream;
    if (!stream.Open(kTacticPairResource)) {
        return;
    }
    // This read goes straight into the table, so a short one has already overwritten part of it
    // and the whole must be zeroed again.
    if (stream.ReadWithWait(s_tacticPairs, 0, kTacticPairBytes, 1) != kTacticPairBytes) {
        LogLine("battle ai: the tactic pair table is cut short\n");
        std::fill(std::begin(s_tacticPairs), std::end(s_tacticPairs), uint8_t(0));
    }
    stream.Close();
}

bool IsForcedMap(int mapId)
{
    return mapId >= kFirstForcedMap && mapId <= kLastForcedMap;
}

// A tactic that strikes (byte 106) and is of the army-gauge kind (word 20 bits 9-11 equal to 1).
bool IsGaugeTactic(const CUnitFormation& u)
{
    const int index = u.GetLeaderTactic();
    CTacticsElement* table = GetTacticsTable();
    // A leader without a tactic gives a negative index, which must not reach the table.
    const CTactics* t = table != nullptr && index >= 0 ? table->GetTactics(index) : nullptr;
    return t != nullptr && t->IsBound() && t->GetDamageFactor() != 0 && t->GetTarget() == 1;
}

// The weighted draw of the initial choices; no weight leaves the strategy as it is.
void DrawStrategy(BattleAIRecord* record, int side, const int32_t (&w)[kStrategyCount], int b, int c)
{
    int64_t total = 0;
    for (int32_t v : w) {
        total += v;
    }
    if (total <= 0) {
        return;
    }
    const int r = SeededRandom(uint32_t(total - 1), b, c, 0, 0);
    int64_t sum = 0;
    // The draw is held against running sums. With weights 10, 5 and 5 for strategies 6, 7 and 8
    // the sums are 10, 15 and 20, so a draw of 12 picks strategy 7. A weight of zero adds nothing
    // and can't be picked.
    for (int n = 0; n < kStrategyCount; ++n) {
        sum += w[n];
        if (r < sum) {
            record->strategy[side] = n;
            return;
        }
    }
}

// Outside modes 1 and 2 both sides think, whoever plays them. In those two modes only a side whose
// playerSideMask bit is set does.
bool IsComputerSide(const BattleState* state, int side)
{
    return (state->mode != 1 && state->mode != 2) || ((state->playerSideMask >> side) & 1u) != 0;
}

// An open line has route points but no pass gate on it; empty lines do not count.
bool HasOpenLine(const CBtlAlgoMapInfo* info, int side)
{
    if (info == nullptr) {
        return false;
    }
    for (int k = 0; k < kAiLines; ++k) {
        const AiLine& line = info->GetLine(side, k);
        if (line.count > 0 && line.passGate == 0) {
            return true;
        }
    }
    return false;
}

// A gate of the first nine route points, no pass gate, under pressure or nearly broken.
bool IsOuterGateThreatened(const CBtlAlgoMapInfo* info)
{
    if (info == nullptr) {
        return false;
    }
    for (int i = 0; i < kAiRoutePoints - 1; ++i) {
        const AiRoutePoint& p = info->points[i];
        if (p.object == nullptr || p.object->GetKind() != kBtlObjGate) {
            continue;
        }
        const CBtlObjDoor* gate = static_cast<const CBtlObjDoor*>(p.object);
        // A gate at 149 counts as nearly broken, one at 150 does not unless its point is
        // contested.
        if (gate->m_passGate == 0 && ((p.flags & kPointContested) != 0 || gate->m_durability < kGateThreatened)) {
            return true;
        }
    }
    return false;
}

// The last stand: a line is reached and the fast units and those of the last-stand tactics
// outweigh what stands near the enemy's headquarters by the level's ratio.
bool IsLastStandDue(const BattleAIRecord* record, int side)
{
    const CBtlAlgoMapInfo* info = record->mapInfo;
    // A negative result means that no line has been reached.
    if (FindReachedLine(info, side) < 0) {
        return false;
    }
    const int level = record->level[side];
    if (level < 0 || level > 2) {
        return false;
    }
    const int64_t q = GetAdjustParamValue(kParamLastStandLevel0 + level);
    const int64_t d = CountUnitsNearHeadquarters(info, 1 - side, 1, nullptr);
    int n = 0;
    int k = 0;
    int64_t e = 0;
    for (const PooledNode* node = GetSideUnitList(side)->First(); node != nullptr; node = node->next) {
        const CUnitFormation& u = *NodeUnit(node);
        if (!u.IsActive()) {
            continue;
        }
        ++k;
        const int strength = UnitStrength(&u);
        // Units of strength 2 or less are left out of the striking force, though they still count
        // in k.
        if (strength > 2 && (IsFastUnit(u) || HasLastStandTactic(u))) {
            ++n;
            e += strength;
        }
    }
    // The parameter is a ratio in tenths: with q at 15 and 100 near the headquarters, the striking
    // units need more than 150. The side must also have at least two active units, one of them fit
    // to strike.
    return k > 1 && n > 0 && q * d < e * 10;
}

// The army the revision of the offence reads: the main army, or its second while the player
// has taken the main army's orders and left the other's to the computer.
int RevisedArmy(const BattleState* state, int side)
{
    // Armies are numbered by side: 0 and 1 for side 0, 10 and 11 for side 1.
    const int army = side * 10;
    if (state->playerArmy < 0 || GetViewingSide(state) != side) {
        return army;
    }
    bool mainFree = true;
    bool otherFree = true;
    for (const int player : {state->playerArmy, state->secondPlayerArmy}) {
        // Only an army slot whose first delegation entry is 1 counts as taken; anything else
        // leaves it free for the computer.
        if (player < 0 || player >= kBattleArmySlots || state->delegation[size_t(player)][0] != 1) {
            continue;
        }
        (player % 10 == 0 ? mainFree : otherFree) = false;
    }
    // If the player holds army 0 and army 1 is free, side 0 reads army 1. With both taken or both
    // free it stays with the main army.
    return !mainFree && otherFree ? army + 1 : army;
}

// A bold leader of little intelligence at the head of the side's first unit leans to the assault.
int DefenderLeaderBonus(int side)
{
    // The slots of side 1 begin at 16, so this is the side's first slot, and an inactive unit
    // there means no bonus.
    const CUnitFormation* u = FindActiveBattleUnit(16 * side, GetBattleUnitManager());
    if (u == nullptr || !u->entry.IsBound() || u->entry.GetBravery() != kBoldLeader ||
        u->entry.GetIntelligence() > kDullIntelligence) {
        return 0;
    }
    return GetAdjustParamValue(kParamBoldLeader);
}

// The computer's ruler of low grade leans to the all-round defence.
int64_t DefenderRulerBonus(const BattleState* state, int side, int level)
{
    if (state->mode != kBattleModeArmy || state->setup == nullptr) {
        return kPlainRulerBonus;
    }
    const CPerson* commander = GetPerson(state->setup->GetCommander(side >= 2 ? 0 : side));
    const CForce* force = commander != nullptr ? GetForce(commander->GetForceIndex()) : nullptr;
    if (force == nullptr || force->IsPlayer()) {
        return kPlainRulerBonus;
    }
    // The bonus shrinks as grade and level rise: grade 1 at level 0 with a parameter of 2 gives 2
    // * 3 * 2 = 12, and grade 3 or level 3 gives nothing.
    return int64_t(3 - GetForceRulerGrade(force->GetIndex())) * (3 - level) * GetAdjustParamValue(kParamRulerGrade);
}

int ActiveStrengthOf(int side, int32_t* count)
{
    int strength = 0;
    int64_t leadership = 0;
    int n = 0;
    for (const PooledNode* e = GetSideUnitList(side)->First(); e != nullptr; e = e->next) {
        const CUnitFormation& u = *NodeUnit(e);
        if (u.IsActive()) {
            strength += ScaledStrength(u.troops, EntryLeadership(u));
            leadership += EntryLeadership(u);
            ++n;
        }
    }
    if (count != nullptr) {
        *count = n;
    }
    // The reserve has no leaders of its own, so its men are rated at the average leadership of the
    // active units. The divisor is at least 1, for a side with none left.
    return strength + ScaledStrength(GetBattleState()->reserveTroops[side], int32_t(leadership / MaxInt(n, 1)));
}

} // namespace

BattleAIRecord* GetBattleAIRecord()
{
    return &s_record;
}

BattleUnitAI& GetUnitAI(int slot)
{
    // A slot out of range yields the record of slot 0 and not a spare one, so whoever writes flags
    // through this reference must pass a valid slot.
    return s_unitAI[unsigned(slot) < unsigned(kBattleUnitSlots) ? slot : 0];
}

const TacticAIParams& GetTacticAIParams(int tactic)
{
    // Static, so that the reference returned for an unknown tactic stays valid after the call.
    static const TacticAIParams kNone;
    return unsigned(tactic) < unsigned(kTacticAIEntries) ? s_tacticAI[tactic] : kNone;
}

int32_t GetTacticPairValue(int first, int next)
{
    if (unsigned(first) >= unsigned(kTacticAIEntries) || unsigned(next) >= unsigned(kTacticAIEntries)) {
        return 0;
    }
    // One row per first tactic, with 4 little-endian bytes per cell. The order matters: the pair
    // 2, 5 is read from row 2, the pair 5, 2 from row 5.
    return int32_t(host::ReadLE32(s_tacticPairs + 4 * (size_t(first) * kTacticAIEntries + size_t(next))));
}

void ResetBattleAI()
{
    // Must come before the record is overwritten, since the record holds the only pointers used to
    // free the objects.
    ReleaseBattleAI();
    s_record = BattleAIRecord();
    for (BattleUnitAI& u : s_unitAI) {
        u = BattleUnitAI();
    }
    for (TacticAIParams& p : s_tacticAI) {
        p = TacticAIParams();
    }
    std::fill(std::begin(s_tacticPairs), std::end(s_tacticPairs), uint8_t(0));
}

int GetAILevelParam(int level)
{
    // Every level other than 0 and 1 reads the third parameter, so level 3 weighs the same as
    // level 2 here.
    return GetAdjustParamValue(level == 0 ? kParamLevel0 : (level == 1 ? kParamLevel1 : kParamLevel2));
}

int InitBattleAI(int mapId)
{
    ovgl::IMemoryAllocator* heap = GetBattleHeap();
    if (heap == nullptr) {
        return 0;
    }
    // A second start without a release in between frees the earlier objects before their pointers
    // are lost.
    if (s_record.allocator != nullptr) {
        ReleaseBattleAI();
    }
    BattleAIRecord& r = s_record;
    r = BattleAIRecord();
    r.allocator = heap;
    r.mapId = mapId;
    for (BattleUnitAI& u : s_unitAI) {
        u = BattleUnitAI();
    }
    const BattleState* state = GetBattleState();
    for (int side = 0; side < 2; ++side) {
        r.reserveBase[side] = MinInt(state->reserveTroops[side], kReserveBaseCap);
        // A side of the player's thinks at level 2 whatever the difficulty setting. With
        // playerArmy at -1 this holds for both sides.
        const bool player = state->playerArmy == -1 || ((state->playerSideMask >> side) & 1u) != 0;
        r.level[side] = player ? 2 : GetGameOptions().GetDifficultySetting();
    }
    if (!InitSymbolNodePool(heap)) {
        LogLine("battle ai: no room for the program nodes\n");
        return 0;
    }
    r.functionSets = MakeObject<CBtlAlgoFunctionSetManager>(heap);
    if (r.functionSets != nullptr) {
        (void)r.functionSets->Load(heap);
    }
    // Running short of memory for this object is tolerated; the users of mapInfo in this code test
    // it for null.
    r.mapInfo = MakeObject<CBtlAlgoMapInfo>(heap);
    if (r.mapInfo != nullptr) {
        r.mapInfo->Build(mapId, heap);
    }
    // The place in this list is the strategy number: the weights of the draws and the dispatch in
    // TickBattleAI use the same index, so the order must not change on its own.
    CBtlAlgoCommon* made[kStrategyCount] = {
        MakeObject<CBtlAlgoDefenceAssult>(heap),       MakeObject<CBtlAlgoDefenceCounter>(heap),
        MakeObject<CBtlAlgoDefenceAllRound>(heap),     MakeObject<CBtlAlgoDefenceBesieged>(heap),
        MakeObject<CBtlAlgoDefenceBarrier>(heap),      MakeObject<CBtlAlgoDefenceSuicide>(heap),
        MakeObject<CBtlAlgoOffenceBreakthrough>(heap), MakeObject<CBtlAlgoOffenceAllRound>(heap),
        MakeObject<CBtlAlgoOffenceConverged>(heap),    MakeObject<CBtlAlgoOffenceWait>(heap),
    };
    for (int n = 0; n < kStrategyCount; ++n) {
        r.strategies[n] = made[n];
        if (made[n] != nullptr) {
            (void)made[n]->Init(mapId, heap);
        } else {
            // The slot stays null and the battle goes on; a side that picks this strategy simply
            // does not think.
            LogLine("battle ai: no room for a strategy\n");
        }
    }
    ReadTacticAITable();
    ReadTacticPairTable();
    return 1;
}

void ReleaseBattleAI()
{
    BattleAIRecord& r = s_record;
    ovgl::IMemoryAllocator* heap = r.allocator;
    if (heap == nullptr) {
        return;
    }
    // Taken by reference, so that the record's own slot is set to null after the object is freed.
    for (CBtlAlgoBase*& s : r.strategies) {
        if (s != nullptr) {
            s->Release();
        }
        FreeObject(heap, s);
        s = nullptr;
    }
    FreeObject(heap, r.mapInfo);
    r.mapInfo = nullptr;
    FreeObject(heap, r.functionSets);
    r.functionSets = nullptr;
    // The node pool goes after the function sets, the reverse of the order in which InitBattleAI
    // set them up.
    ReleaseSymbolNodePool();
    // Cleared last, as the frees above need the heap and a null allocator marks the AI as stopped.
    // It also makes a second call do nothing.
    r.allocator = nullptr;
}

int IsBattleAIRunning()
{
    return s_record.allocator != nullptr ? 1 : 0;
}

void TickBattleAI()
{
    const BattleState* state = GetBattleState();
    const int t = state->tickCount;
    if (t == 0 || t % kThinkInterval != 0 || s_record.allocator == nullptr) {
        return;
    }
    if (s_record.mapInfo != nullptr) {
        // Runs ahead of the online stop test, so the map information keeps up even while no side
        // is allowed to think.
        s_record.mapInfo->UpdateBeforeThink();
    }
    if (state->onlineStopFlag != 0 && t < state->onlineStopTurn) {
        return;
    }
    for (int side = 0; side < 2; ++side) {
        if (!IsComputerSide(state, side)) {
            continue;
        }
        // Revision comes before thinking, so the strategy that runs below is the revised one.
        if (t > kReviseAfterTick && t % kReviseInterval == 0) {
            ReviseStrategy(side);
        }
        if (s_record.mapInfo != nullptr) {
            s_record.mapInfo->UpdateForSide(side);
        }
        const int n = s_record.strategy[side];
        // A strategy number outside the table or an empty slot leaves the side without orders for
        // this tick.
        if (n >= 0 && n < kStrategyCount && s_record.strategies[n] != nullptr) {
            s_record.strategies[n]->Think(side);
        }
    }
}

void ChooseStrategy(int side)
{
    // On these maps both sides get the converged attack, the defender included, and no draw is
    // made.
    if (IsForcedMap(s_record.mapId)) {
        s_record.strategy[side & 1] = kStrategyOffenceConverged;
        return;
    }
    if (side == 0) {
        ChooseOffenceStrategy(&s_record, 0, 1);
    } else {
        ChooseDefenceStrategy(&s_record, side);
    }
}

void ChooseDefenceStrategy(BattleAIRecord* record, int s)
{
    const BattleState* state = GetBattleState();
    const int side = s & 1;
    if (IsSampleBattle(state)) {
        record->strategy[side] = kStrategyDefenceAllRound;
        return;
    }
    const CBtlAlgoMapInfo* info = record->mapInfo;
    const bool walls = AreWallsIntact(info) != 0;
    // Intact walls and no way round them: every line of the attacker's table with points has a
    // pass gate on it.
    if (walls && !HasOpenLine(info, 1 - side)) {
        record->strategy[side] = kStrategyDefenceBarrier;
        return;
    }
    // Index 0 sums the durability of ordinary gates, index 1 that of pass gates. Each gate counts
    // as at least 0, so a broken one can't take away from the rest.
    int64_t gateSum[2] = {};
    for (int n = 0; n < kGateSlots; ++n) {
        if (const CBtlObjDoor* gate = GetGateByIndex(n)) {
            gateSum[gate->m_passGate != 0 ? 1 : 0] += MaxInt(0, gate->m_durability);
        }
    }
    int64_t P[2] = {};
    int64_t kind[2][kUnitTypes] = {};
    int64_t leadSum[2] = {};
    for (const PooledNode* e = GetBattleUnitManager()->allUnits.First(); e != nullptr; e = e->next) {
        const CUnitFormation& u = *NodeUnit(e);
        const int us = u.side & 1;
        // Every unit on the list counts here, without the test for active units that
        // ActiveStrengthOf makes for the revisions.
        P[us] += UnitStrength(&u);
        if (unsigned(u.unitType) < unsigned(kUnitTypes)) {
            kind[us][u.unitType] += UnitStrength(&u);
        }
        leadSum[us] += EntryLeadership(u);
    }
    for (int k = 0; k < 2; ++k) {
        const int count = GetSideUnitList(k)->GetCount();
        if (count > 0) {
            P[k] += MaxInt(1, ScaledStrength(state->reserveTroops[k], int32_t(leadSum[k] / count)));
        }
        // Both totals serve as divisors below, so an empty side counts as 1.
        P[k] = P[k] > 1 ? P[k] : 1;
    }
    const int L = record->level[side];
    const int lv = GetAILevelParam(L);
    const int64_t A = GetAdjustParamValue(kParamWeightScale);
    const int64_t B = GetAdjustParamValue(kParamWeightCap);
    const int64_t hqBonus = DefenderLeaderBonus(side);
    const int64_t rulerBonus = DefenderRulerBonus(state, side, L);
    // The weights are worked out in 64 bits and brought back to the range from 0 to INT32_MAX,
    // since a negative weight would upset the running sums of the draw.
    auto atLeast0 = [](int64_t v) { return int32_t(v < 0 ? 0 : (v > INT32_MAX ? INT32_MAX : v)); };
    auto min64 = [](int64_t a, int64_t b) { return a < b ? a : b; };
    int32_t w[kStrategyCount] = {};
    if (info != nullptr && (info->mapFlags & kAiMapDefenderMayAttack) != 0) {
        // Grows with the defender's strength against the attacker's. With A 10, strengths of 300
        // to 200, B 100, no leader bonus and lv 5, it is the smaller of 15 and 45, so both
        // strategies weigh 15.
        w[0] = w[1] = atLeast0(min64(A * P[1] / P[0], B / 2 + (3 - L) * hqBonus * 2 - lv));
    }
    // The same ratio raised by the number of units and the ruler's bonus: 15 with 6 units and a
    // bonus of 3 gives 24, unless half of B is smaller.
    w[2] = atLeast0(min64(A * P[1] / P[0] + GetSideUnitList(side)->GetCount() + rulerBonus, B / 2));
    if (info != nullptr && info->gateOnLine != 0) {
        // Here the ratio is turned round, so holding the gates gains weight as the attacker grows
        // stronger. The strength of unit type 1 is a divisor and is held at 1 or more.
        const int64_t base =
            A * P[0] / P[1] + kind[side][0] / (kind[side][1] > 1 ? kind[side][1] : 1) + kind[side][2] * 2;
        if (!walls) {
            // Breached walls leave the siege, intact ones the barrier, never both in one draw.
            // With a base of 40, 3000 points of gate add 15 and give 55, up to the cap. The floor
            // of 1 keeps the choice possible.
            w[3] = atLeast0(std::max<int64_t>(1, min64(B, base + gateSum[0] / 200)));
        } else {
            w[4] = atLeast0(std::max<int64_t>(1, min64(B / 2, base + gateSum[1] / 200)));
        }
    }
    DrawStrategy(record, side, w, int(P[0]), int(P[1]));
    if (record->strategy[side] == kStrategyDefenceBesieged) {
        // Tells ReviseDefenceStrategy to hold on to the siege until the defence is first
        // threatened.
        record->besiegedStart = 1;
    }
}

void ChooseOffenceStrategy(BattleAIRecord* record, int s, int withSpecial)
{
    const BattleState* state = GetBattleState();
    const int side = s & 1;
    int count[2] = {};
    int top[2] = {};
    for (const PooledNode* e = GetBattleUnitManager()->allUnits.First(); e != nullptr; e = e->next) {
        const CUnitFormation& u = *NodeUnit(e);
        int value = 0;
        if (!LeaderTacticValue(u, &value)) {
            continue;
        }
        // Tactic values are graded in tens: 64 gives grade 6 and is counted as strong, 59 gives 5
        // and is not.
        const int g = value / 10;
        if (g >= 6) {
            ++count[u.side & 1];
        }
        top[u.side & 1] = MaxInt(top[u.side & 1], g);
    }
    const int lv = GetAILevelParam(record->level[side]);
    const CBtlAlgoMapInfo* info = record->mapInfo;
    int32_t w[kStrategyCount] = {};
    if (withSpecial != 0 && (info == nullptr || (info->mapFlags & kAiMapNoBreakthrough) == 0)) {
        // The breakthrough depends on the defender's strong tactics: none gives 10, two give 3,
        // five or more rule it out.
        w[6] = count[1] <= 0 ? 10 : MaxInt(0, 5 - count[1]);
    }
    // With two strong tactics on the defender's side the all-round attack weighs 9 and the
    // converged one 7; both stop at 10.
    w[7] = MinInt(2 * count[1] + 5, 10);
    w[8] = MinInt(count[1] + 5, 10);
    if (withSpecial != 0) {
        // Waiting pays when the attacker has a good tactic of his own: grade 7 with an lv of 4
        // gives 9 - 4 = 5.
        w[9] = MaxInt(0, MinInt(top[0] + 2, 10) - lv);
    }
    DrawStrategy(record, side, w, MaxInt(state->totalTroops[0], 1), MaxInt(state->totalTroops[1], 1));
}

void ReviseStrategy(int side)
{
    // Set again at each revision, so these maps never enter the tests below.
    if (IsForcedMap(s_record.mapId)) {
        s_record.strategy[side & 1] = kStrategyOffenceConverged;
        return;
    }
    if (side == 0) {
        ReviseOffenceStrategy(&s_record, 0);
    } else {
        ReviseDefenceStrategy(&s_record, side);
    }
}

void ReviseDefenceStrategy(BattleAIRecord* record, int s)
{
    const BattleState* state = GetBattleState();
    const int side = s & 1;
    const int o = 1 - side;
    const CBtlAlgoMapInfo* info = record->mapInfo;
    const bool special = IsSpecialMap(info) != 0;
    // A special map has a front by definition here. Elsewhere no map information, or a current
    // line of 0, means the front is lost, and that alone counts as a threat.
    const bool noFront = (info == nullptr || info->currentLine[1] == 0) && !special;
    const bool threatened = noFront || IsOuterGateThreatened(info);
    const bool walls = AreWallsIntact(info) != 0;
    bool outerReached = false;
    if (walls) {
        for (const PooledNode* e = GetSideUnitList(side)->First(); e != nullptr; e = e->next) {
            const CUnitFormation& u = *NodeUnit(e);
            // A defender under attack near the headquarters, standing still and on neither wall
            // nor gate, shows that the enemy has got inside although the walls are whole.
            if (!u.attackers.IsEmpty() && (GetUnitAI(u.slot).flags & kAiFightingAtHeadquarters) != 0 &&
                (u.flags & kUnitMoving) == 0 && (AiCellFlags(u.Position()) & (kCellWall | kCellGate)) == 0) {
                outerReached = true;
            }
        }
    }
    int32_t F[2] = {ActiveStrengthOf(0, nullptr), ActiveStrengthOf(1, nullptr)};
    bool siegeSeen = false;
    bool tacticSeen = false;
    // The enemy's main army is the default; the first active unit with men and a gauge tactic
    // replaces it, so the gauge read below belongs to the army that could use the tactic.
    int gaugeArmy = o * 10;
    for (const PooledNode* e = GetSideUnitList(o)->First(); e != nullptr; e = e->next) {
        const CUnitFormation& u = *NodeUnit(e);
        if (!u.IsActive()) {
            continue;
        }
        siegeSeen = siegeSeen || ((u.flags & kUnitInSight) != 0 && u.unitType == 4);
        if (!tacticSeen && !u.IsLeaderOnly() && IsGaugeTactic(u)) {
            tacticSeen = true;
            gaugeArmy = u.armyNumber;
        }
    }
    const int gauge = state->gauges[size_t(MinInt(MaxInt(gaugeArmy, 0), kBattleGauges - 1))];
    int32_t& strategy = record->strategy[side];
    switch (strategy) {
    case kStrategyDefenceCounter:
    case kStrategyDefenceAllRound: {
        const int target = walls && !outerReached ? kStrategyDefenceBarrier : kStrategyDefenceBesieged;
        if (record->counterStarted == 0) {
            // Outnumbered more than three to one: 900 against 2800 gives up the open fight, 900
            // against 2700 does not yet. The product is taken in 64 bits so it can't overflow.
            if (threatened || (!IsSampleBattle(state) && int64_t(F[side]) * 3 < F[o])) {
                strategy = target;
            }
        } else if (record->counterHolding != 0) {
            // A sally held for a reason ends with it: neither siege unit nor gauge tactic left to
            // stop, a gauge fallen below 41, or only the tactic left and odds worse than three to
            // one.
            if ((!tacticSeen && !siegeSeen) || (tacticSeen && gauge < 41) ||
                (tacticSeen && !siegeSeen && int64_t(F[side]) * 3 < F[o])) {
                strategy = target;
                record->counterStarted = 0;
                record->counterHolding = 0;
            }
        }
        if (strategy == target) {
            for (const PooledNode* e = GetSideUnitList(side)->First(); e != nullptr; e = e->next) {
                // The flags belong to the strategy just left; kept, they could make the next
                // revision believe the enemy is already inside.
                GetUnitAI(NodeUnit(e)->slot).flags &= ~uint32_t(kAiFightingAtHeadquarters);
            }
        }
        break;
    }
    case kStrategyDefenceBesieged:
        // A siege chosen at the start is kept until the first threat, which only clears the mark;
        // a change can follow at the next revision. A sample battle stays besieged.
        if (record->besiegedStart != 0 || IsSampleBattle(state)) {
            if (threatened) {
                record->besiegedStart = 0;
            }
            break;
        }
        // Siege units in sight are worth a sally while the front holds; counterHolding ties the
        // sally to that reason.
        if (siegeSeen && !noFront && !special) {
            strategy = kStrategyDefenceCounter;
            record->counterStarted = 1;
            record->counterHolding = 1;
        } else if ((tacticSeen || siegeSeen) && noFront && !special && F[o] < int64_t(F[side]) * 2 && gauge > 69) {
            // With the front lost, a sally needs a gauge of 70 or more and an enemy less than
            // twice as strong.
            strategy = kStrategyDefenceCounter;
            record->counterStarted = 1;
            record->counterHolding = 1;
        } else if (!threatened && info != nullptr && (info->mapFlags & kAiMapDefenderMayAttack) != 0 &&
                   int64_t(F[o]) * 2 < F[side]) {
            strategy = kStrategyDefenceCounter;
            record->counterStarted = 1;
        } else if (int64_t(F[o]) * 3 < F[side]) {
            // Better than three to one is enough by itself. counterHolding is not set here, and
            // while it is 0 no test above ends the counterattack.
            strategy = kStrategyDefenceCounter;
            record->counterStarted = 1;
        } else if (!noFront && IsLastStandDue(record, side)) {
            strategy = kStrategyDefenceSuicide;
        }
        break;
    case kStrategyDefenceBarrier:
        if (threatened) {
            strategy = kStrategyDefenceBesieged;
        } else if (info != nullptr && (info->passGateBroken != 0 || outerReached)) {
            strategy = kStrategyDefenceAllRound;
        }
        break;
    case kStrategyDefenceSuicide:
        if (info != nullptr && (info->mapFlags & kAiMapDefenderMayAttack) != 0) {
            // The last stand ends in a counterattack above three to one, or above two to one when
            // nothing is threatened: 500 against 200 leaves it only without a threat, 700 against
            // 200 in either case.
            if ((threatened || F[side] <= int64_t(F[o]) * 2) && F[side] <= int64_t(F[o]) * 3) {
                break;
            }
            strategy = kStrategyDefenceCounter;
            record->counterStarted = 1;
        }
        break;
    default:
        break;
    }
}

void ReviseOffenceStrategy(BattleAIRecord* record, int s)
{
    const BattleState* state = GetBattleState();
    const int side = s & 1;
    const int o = 1 - side;
    const CBtlAlgoMapInfo* info = record->mapInfo;
    int enemyOnWalls = 0;
    for (const PooledNode* e = GetSideUnitList(o)->First(); e != nullptr; e = e->next) {
        const CUnitFormation& u = *NodeUnit(e);
        if (u.IsActive() && (u.flags & kUnitInSight) != 0 && (AiCellFlags(u.Position()) & kCellWall) != 0) {
            ++enemyOnWalls;
        }
    }
    // A single enemy on the walls is not enough, and only enemies in sight are counted.
    const bool enemyPlan = state->activePlan[o] == kPlanEnemyWalls && enemyOnWalls > 1;
    const int army = RevisedArmy(state, side);
    int top = 0;
    for (const PooledNode* e = GetUnitArmyList(army)->First(); e != nullptr; e = e->next) {
        const CUnitFormation& u = *NodeUnit(e);
        int value = 0;
        // The best tactic value of the army sets how much gauge is worth waiting for.
        if (!IsUnitOutOfAction(u) && LeaderTacticValue(u, &value)) {
            top = MaxInt(top, value);
        }
    }
    const int gauge = state->gauges[size_t(army)];
    const bool lowGauge = gauge < 24;
    // The gauge should cover twice the best tactic value, but never more than 90: a value of 40
    // asks for 80, one of 60 for 90 instead of 120.
    const bool gaugeOk = MinInt(2 * top, 90) <= gauge;
    const bool timeShort = state->timeLeft < kTimeShort;
    const bool walls = AreWallsIntact(info) != 0;
    const BattlePoint enemyHq = PositionOf(GetSideHeadquarters(o));
    bool sallied = false;
    for (const PooledNode* e = GetSideUnitList(o)->First(); e != nullptr; e = e->next) {
        const CUnitFormation& u = *NodeUnit(e);
        // An enemy with a target counts as having come out once its region distance to its own
        // headquarters is not 0; on a special map having a target is enough.
        if (u.IsActive() && GetCurrentTarget(u) != nullptr &&
            (AiRegionDistanceByte(u.Position(), enemyHq) != 0 || IsSpecialMap(info))) {
            sallied = true;
        }
    }
    bool idle = true;
    int m = 0;
    int stuckCount = 0;
    for (const PooledNode* e = GetSideUnitList(side)->First(); e != nullptr; e = e->next) {
        const CUnitFormation& u = *NodeUnit(e);
        // One unit with a target or an attacker is enough to make the side busy, even a
        // headquarters guard, which is left out of the count below.
        if (GetCurrentTarget(u) != nullptr || !u.attackers.IsEmpty()) {
            idle = false;
        }
        const uint32_t flags = GetUnitAI(u.slot).flags;
        if (!u.IsActive() || (flags & kAiHeadquartersGuard) != 0) {
            continue;
        }
        ++m;
        if (((flags & kAiWithdrawing) != 0 && (u.flags & kUnitMoving) != 0) || u.IsLeaderOnly() ||
            u.ActionCode() == kActionStateLeaving) {
            ++stuckCount;
        }
    }
    // More than half of the counted units must be withdrawing on the move, leaving or down to
    // their leader: three of five will do. A single unit is never enough.
    const bool stuck = 2 * stuckCount > m && m > 1;
    int32_t& strategy = record->strategy[side];
    auto rechoose = [&] {
        // Passing 0 leaves breakthrough and waiting out of the draw, so a revised attack is either
        // all-round or converged.
        ChooseOffenceStrategy(record, side, 0);
        record->waitRevised = 1;
        record->waitReleased = 1;
    };
    auto waitTest = [&] {
        if (enemyPlan || stuck || (idle && lowGauge)) {
            strategy = kStrategyOffenceWait;
        }
    };
    switch (strategy) {
    case kStrategyOffenceBreakthrough:
        if (walls) {
            break;
        }
        if (sallied) {
            ChooseOffenceStrategy(record, side, 0);
        }
        // Comes after the redraw, so a reason to wait overrides the attack that was just drawn.
        waitTest();
        break;
    case kStrategyOffenceAllRound:
    case kStrategyOffenceConverged:
        // Short time, intact walls, an enemy who has come out, or enough gauge without being stuck
        // all keep the attack going.
        if (timeShort || walls || sallied || (gaugeOk && !stuck)) {
            break;
        }
        waitTest();
        break;
    case kStrategyOffenceWait:
        // Cleared first and set again by rechoose, so it ends as 1 only if this revision left the
        // wait.
        record->waitRevised = 0;
        if (timeShort || walls) {
            rechoose();
        } else if (enemyPlan) {
            // The enemy's plan on the walls is tested before a sally, so while it lasts the side
            // goes on waiting even if the enemy comes out.
            record->waitReleased = 0;
        } else if (sallied) {
            rechoose();
        } else if (!gaugeOk || stuck || !idle) {
            break;
        } else {
            // Enough gauge, units not stuck and no fighting under way: the wait has done its work
            // and a new attack is drawn.
            rechoose();
        }
        break;
    default:
        break;
    }
}
