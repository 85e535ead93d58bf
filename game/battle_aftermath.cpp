/*
 * Carries a finished battle over into the campaign: captives, food, merit, fame, disbanded armies,
 * the city's new owner, relations, ruined facilities and the fate of captured rulers.
 * ApplyBattleResult runs the steps in a fixed order and passes them the set-up array that names
 * both sides' armies. The battle's own figures wait in s_tallies, filled beforehand through the
 * Set functions. Captured rulers are collected while defenders and units are settled, and judged
 * near the end. The order matters: the early steps read units and armies that DisbandBattleArmies
 * breaks up, and the city stays the loser's until that function reassigns it.
 */
#include "game/battle_aftermath.h"

#include <vector>

#include "game/after_battle_result.h"
#include "game/army_arrivals.h"
#include "game/game.h"
#include "game/game_ports.h"
#include "game/main_screen_control.h"
#include "game/spoken_notice.h"
#include "game/system_data.h"
#include "host/clock.h"
#include "world/action_unit.h"
#include "world/adjust_param.h"
#include "world/city.h"
#include "world/district.h"
#include "world/force.h"
#include "world/game_data.h"
#include "world/gunzei.h"
#include "world/house.h"
#include "world/person.h"
#include "world/random.h"
#include "world/reference_tables.h"
#include "world/rules/city_capture.h"
#include "world/rules/command_rules.h"
#include "world/rules/force_end.h"
#include "world/rules/items_growth.h"
#include "world/rules/person_status.h"
#include "world/rules/recruitment.h"
#include "world/rules/rule_notice.h"
#include "world/rules/succession.h"
#include "world/sort.h"
#include "world/world_links.h"

namespace {

// Upper limit for an army's reserve soldiers and reserve wounded when other troops are folded in;
// whatever exceeds it is lost.
constexpr int kReserveCap = 800'000;
constexpr int kUnitsSettled = 6;
// End states as read from a unit's leader fate. Fought units compete for merit, withdrawn ones are
// split off and sent home after an attacker's win, and captured or killed ones lose their troops
// and leave their army.
constexpr int kEndFought = 0;
constexpr int kEndWithdrew = 1;
constexpr int kEndCaptured = 2;
constexpr int kEndKilled = 3;

// One shared set of figures for the current battle. Merit is indexed by side, then by the slot
// counted from the side's first slot times six plus the unit's position: slot 12, unit 3 is
// merit[1][(12 - 10) * 6 + 3], entry 15. A strategy of -1 means none was used.
struct BattleTallies {
    int damage = 0;
    int damageSecond = 0;
    int merit[2][kBattleSlots * kUnitsSettled] = {};
    int strategies[2] = {-1, -1};
    int counters[2] = {};
} s_tallies;

// Null stands both for a missing army and for a free slot, so the loops over the set-up array need
// one test to skip either.
CGunzei* Army(int index)
{
    CGunzei* army = GetGunzei(index);
    return army != nullptr && !army->IsFree() ? army : nullptr;
}

CForce* ForceOf(int index)
{
    CForce* force = GetForce(index);
    return force != nullptr && force->IsValid() ? force : nullptr;
}

// Gives -1 when the army is missing or free, which ForceOf then has to turn into null; callers
// chain the two.
int ArmyForce(int armyIndex)
{
    const CGunzei* army = Army(armyIndex);
    return army != nullptr ? army->GetForceIndex() : -1;
}

bool IsPlayerForceIndex(int force)
{
    const CForce* f = ForceOf(force);
    return f != nullptr && f->IsPlayer();
}

bool IsPlayerRulerDistrict(int district)
{
    const CDistrict* d = GetDistrict(district);
    return d != nullptr && d->IsPlayerRulerDistrict();
}

// Together with Month and the number of an item, house or officer this feeds the rolls below, so
// the rolls of one month differ from item to item and from officer to officer.
int Seed()
{
    return GetGameData()->GetGameSeed();
}

int Month()
{
    return GetGameData()->GetElapsedMonths();
}

// Unit word 1 bits 24-26: how the unit ended the battle; word 2 bits 0-11: the army that took it.
int UnitEndState(const CButai* unit)
{
    return unit->GetLeaderFate();
}

int UnitCaptor(const CButai* unit)
{
    return unit->GetCapturerId();
}

int Min(int a, int b)
{
    return a < b ? a : b;
}

// Adds without passing the cap: 790,000 wounded plus 20,000 more gives 800,000, not 810,000.
void AddReserveWounded(CGunzei* army, int n)
{
    army->SetReserveWounded(Min(army->GetReserveWounded() + n, kReserveCap));
}

// Finds the belongings by their present holder, so it has to run while the person still holds
// them; both execution paths call it before KillPerson.
void GiveItemsTo(int person, int force)
{
    for (int i = 0; i < kItemCount; ++i) {
        const CItem* item = GetItem(i);
        if (item != nullptr && item->IsValid() && item->GetHolderId() == person) {
            TransferItem(i, force, -1, 0);
        }
    }
}

constexpr int kVoiceCaptured = 3;
constexpr int kVoiceExecuted = 8;
constexpr int kVoiceReleased = 9;
constexpr int kExecutionPauseMs = 1000;

// The sound comes before the captor's report of the execution.
void Execute(CPerson* captive, int captorForce, CPerson* captorRuler)
{
    PlayRuleSe(116);
    ShowRuleNotice(5304, {captive, captorRuler});
    GiveItemsTo(captive->GetId(), captorForce);
    KillPerson(captive->GetId(), -1, 0, 0);
}

// The captured ruler's last words as the player's captive, or as the player's own ruler.
void SpeakAsCaptive(CPerson* captive, int voiceLine, int messageId)
{
    GetEventsAndSound().PlayPersonVoiceLine(captive->GetId(), voiceLine);
    ShowSpokenNotice(captive, messageId, {captive});
}

// The player holds a captured ruler: he keeps him (released) or executes him in the captor's
// dialog.
void DecidePlayersCaptive(CPerson* captive, const CPerson* captor, int captorForce)
{
    ShowRuleNotice(5298, {captive});
    GetEventsAndSound().PlayPersonVoiceLine(captive->GetId(), kVoiceCaptured);
    ShowSpokenNotice(captive, 5301, {captive});
    // A true answer means the player lets the ruler live: he speaks, goes back to his force and
    // nothing below runs. Otherwise the execution follows.
    if (GetPlayerFlow().AskKeepCapturedRuler(captive->GetId(), captor->GetId())) {
        SpeakAsCaptive(captive, kVoiceReleased, 5303);
        ReturnPersonToForce(captive->GetId(), 0);
        return;
    }
    SpeakAsCaptive(captive, kVoiceExecuted, 5302);
    PlayRuleSe(116);
    // Holds the scene for a second after the sound while frames keep running, with a short sleep
    // between them to spare the processor. A non-zero frame step ends the wait early, but the
    // items still change hands and the captive still dies.
    const uint32_t start = host::TimeGetTime();
    while (host::TimeGetTime() - start < kExecutionPauseMs) {
        if (FlowFrameStep() != 0) {
            break;
        }
        host::TimeSleep(1);
    }
    GiveItemsTo(captive->GetId(), captorForce);
    KillPerson(captive->GetId(), -1, 0, 0);
}

} // namespace

// Entries run parallel to the battle set-up slots: index s holds a ruler lost from the army in
// slot s and the officer who took him. A ruler taken inside the city goes to index 10, the
// defender's lead slot. -1 marks an empty pair.
void CapturedRulers::Clear()
{
    for (int i = 0; i < 20; ++i) {
        rulers[i] = -1;
        captors[i] = -1;
    }
}

// Both values wait here until DamageCityFacilities: the first switches the damage on, the second
// raises its chance.
void SetBattleFacilityDamage(int flag, int second)
{
    s_tallies.damage = flag;
    s_tallies.damageSecond = second;
}

void SetBattleMerit(int side, int unitSlot, int merit)
{
    // The cast to unsigned turns a negative slot into a huge number, so a single comparison
    // rejects both ends of the range. Merit for a bad side or slot is dropped silently.
    if ((side == 0 || side == 1) && unsigned(unitSlot) < unsigned(kBattleSlots * kUnitsSettled)) {
        s_tallies.merit[side][unitSlot] = merit;
    }
}

// The first is how far the fight went, the second its full length; SettleBattleArmies turns their
// ratio into the food figure.
void SetBattleCounters(int first, int second)
{
    s_tallies.counters[0] = first;
    s_tallies.counters[1] = second;
}

// Resets the damage flags, merit and counters but carries the two strategies across, so they can
// be chosen before the clearing and still be consumed afterwards.
void ClearBattleAftermath()
{
    const int keep[2] = {s_tallies.strategies[0], s_tallies.strategies[1]};
    s_tallies = BattleTallies();
    s_tallies.strategies[0] = keep[0];
    s_tallies.strategies[1] = keep[1];
}

// Hands out the live array, not a copy: entry 0 is the attacker's and entry 1 the defender's, and
// what a caller writes there is what ConsumeBattleHisaku later receives.
int* GetBattleStrategies()
{
    return s_tallies.strategies;
}

// Index k pairs a force with its strategy, attacker first. A side whose force is gone or whose
// entry is -1 is passed over without stopping the other side. A player's force also scores an
// achievement point under the strategy's number.
void ConsumeBattleHisaku(int attackingForce, int defendingForce, const int* strategies)
{
    const int forces[2] = {attackingForce, defendingForce};
    for (int k = 0; k < 2; ++k) {
        CForce* force = ForceOf(forces[k]);
        if (force == nullptr || strategies[k] == -1) {
            continue;
        }
        force->RemoveHisaku(strategies[k]);
        if (force->IsPlayer()) {
            AddAchievementPoint(force->GetIndex(), strategies[k]);
        }
    }
}

// Picks where the defenders of a lost city fall back to. Candidates are cities with a positive
// own-force hop count from this one, ordered by six sort keys, and the first wins. -1 means there
// is nowhere to go; TakeCityDefenders then makes captives of the defenders and DisbandBattleArmies
// wipes the defending army.
int PickRefugeCity(int cityIndex)
{
    const CCity* city = GetCity(cityIndex);
    if (city == nullptr) {
        return -1;
    }
    int ids[kCityCount];
    int count = 0;
    for (int c = 0; c < kCityCount; ++c) {
        if (city->GetOwnForceHops(c) > 0) {
            ids[count++] = c;
        }
    }
    if (count == 0) {
        return -1;
    }
    static const int kKeys[] = {28, 30, 22, 23, 21, 0};
    static const int kOrders[] = {0, 1, 0, 0, 0, 1};
    // The sort compares cities relative to this one, so the reference has to be set before
    // sorting.
    SetSortReferenceCity(city);
    SortCityIndexes(count, ids, kKeys, kOrders, 6);
    return ids[0];
}

// Moves what belongs to the falling city, other than its officers, to another city of the same
// force. It must run before the city changes hands, because the district and force are read from
// the city itself.
void MoveCityStocksToRefuge(int refuge, int cityIndex)
{
    CCity* city = GetCity(cityIndex);
    CDistrict* district = city != nullptr ? GetDistrict(city->GetDistrictIndex()) : nullptr;
    if (district == nullptr) {
        return;
    }
    // Read before anything is merged: a district whose last city is falling would be left with no
    // city, so it is joined to the haven's district below.
    const bool alone = district->GetCityCount() <= 1;
    // With no refuge in reach the stocks still go to some other city of the force. The list is
    // shuffled with a seeded draw and the first entry other than the falling city is taken. The
    // choice stays local, so the caller still sees -1 and captures the officers. A force with no
    // other city keeps its stocks where they are.
    if (refuge == -1) {
        int cities[kCityCount];
        const int count = CollectForceCities(cities, city->GetForceIndex());
        for (int i = 0; i < count; ++i) {
            const int j = SeededRandom(uint32_t(count - 1), i, cityIndex, 0, 0);
            const int t = cities[i];
            cities[i] = cities[j];
            cities[j] = t;
        }
        for (int i = 0; i < count && refuge == -1; ++i) {
            if (cities[i] != cityIndex) {
                refuge = cities[i];
            }
        }
        if (refuge == -1) {
            return;
        }
    }
    CCity* haven = GetCity(refuge);
    if (alone) {
        MergeDistricts(district->GetIndex(), haven->GetDistrictIndex());
    }
    // Officers away on an action in this range of types keep their task, but it is tied to the
    // refuge from now on instead of the lost city. The person lists are rebuilt afterwards so that
    // they match.
    for (int i = 0; i < city->GetPersonCount(kCityListServing); ++i) {
        const CPerson* officer = city->GetPersonList(kCityListServing)[i];
        CActionUnit* record = officer != nullptr ? officer->GetActionUnit() : nullptr;
        if (record != nullptr && record->GetType() >= kActionGaikou && record->GetType() <= kActionIdou) {
            record->SetCity(refuge);
        }
    }
    RebuildCityPersonLists();
    // Add first, clear second: the amounts are read from the city at the moment of the call.
    haven->AddReserved(city->GetReservedTroops(), city->GetReservedRams(), city->GetReservedCatapults());
    city->ClearReserved();
}

// Decides what happens to officers found in the city when the attacker wins. Those leading a unit
// in the battle are left to SettleBattleArmies; the others become captives if there is no refuge,
// or move there if there is one. captives, captiveCount and lists may be null, in which case
// nothing is recorded in them.
void TakeCityDefenders(int attackingForce, int* captives, int refuge, int cityIndex, const int* setup, int showMessage,
                       int* captiveCount, CapturedRulers* lists)
{
    CCity* city = GetCity(cityIndex);
    if (city == nullptr) {
        return;
    }
    ReturnAlliedPersonsFromCity(cityIndex, ForceOf(attackingForce) != nullptr ? attackingForce : -1, 1);
    MoveCityStocksToRefuge(refuge, cityIndex);
    // The ids are copied out first, because cancelling actions and changing status below can alter
    // the city's list while it would be walked.
    std::vector<int> serving;
    for (int i = 0; i < city->GetPersonCount(kCityListServing); ++i) {
        if (const CPerson* officer = city->GetPersonList(kCityListServing)[i]) {
            serving.push_back(officer->GetId());
        }
    }
    for (const int id : serving) {
        const CPerson* officer = GetPerson(id);
        const int location = officer->GetLocation();
        // Locations 256 to 1555 stand for action records 0 to 1299, so location 300 is record 44.
        // These actions are cancelled before the next loop, which reads the location afresh and
        // keeps officers located in a city.
        if (location >= 256 && location <= 1555) {
            CancelActionUnit(location - 256, 1);
        }
    }
    std::vector<int> defenders;
    for (const int id : serving) {
        const CPerson* officer = GetPerson(id);
        const int location = officer->GetLocation();
        if (location < 0 || location >= kCityCount) {
            continue;
        }
        // Unit numbers are compared directly with the officer's id. Both sides' armies are
        // searched, so nobody settled as a unit leader is handled here a second time.
        bool leads = false;
        for (int s = 0; s < kBattleSlots && !leads; ++s) {
            const CGunzei* army = Army(setup[s]);
            for (int u = 0; army != nullptr && u < 10; ++u) {
                leads = leads || army->GetButaiId(u) == id;
            }
        }
        if (!leads) {
            defenders.push_back(id);
        }
    }
    if (defenders.empty()) {
        return;
    }
    if (refuge == -1) {
        const CGunzei* lead = Army(setup[0]);
        for (const int id : defenders) {
            ChangePersonStatus(id, kStatusCaptive, cityIndex, 1);
            if (captives != nullptr && captiveCount != nullptr && *captiveCount < kOfficerCount) {
                captives[(*captiveCount)++] = id;
            }
            // A ruler caught in the city belongs to no battle slot, so he is filed under the
            // defender's lead slot with the attacking commander as captor. His unit record names
            // the attacker's lead army too.
            if (GetPerson(id)->IsRuler() && lists != nullptr) {
                lists->rulers[10] = id;
                lists->captors[10] = lead != nullptr ? lead->GetCommanderId() : -1;
                if (CButai* unit = GetButai(id)) {
                    unit->SetCapturer(setup[0]);
                }
            }
        }
        if (showMessage != 0) {
            ShowRuleNotice(5254, {city});
        }
        return;
    }
    const CCity* haven = GetCity(refuge);
    // The refuge may lie in another district of the same force; the districts are joined before
    // the officers move, so they do not end up split from their own.
    if (haven != nullptr && haven->GetDistrictIndex() != city->GetDistrictIndex() &&
        haven->GetForceIndex() == city->GetForceIndex()) {
        MergeDistricts(city->GetDistrictIndex(), haven->GetDistrictIndex());
    }
    for (const int id : defenders) {
        ChangePersonStatus(id, kStatusServing, refuge, GetPerson(id)->IsDistrictCommander() ? 0 : 1);
    }
}

namespace {

// The report's army slot of a set-up slot: the side's first slot is its main army, the rest its
// reinforcements.
int ReportSlot(int setupSlot)
{
    // Slots 0 and 10 give report entries 0 and 2, the other attackers give 1 and the other
    // defenders 3. Slot 13, for instance, is side 1 and not its first slot, so 1 * 2 + 1 = 3.
    const int side = setupSlot >= kDefenderSlot ? 1 : 0;
    return side * 2 + (setupSlot == side * kDefenderSlot ? 0 : 1);
}

// Owns the id lists that the report points into, so it has to outlive the report's use;
// SettleBattleArmies keeps both as locals.
struct ReportLists {
    std::vector<int32_t> captured[AfterBattleResult::kArmySlots];
    std::vector<int32_t> killed[AfterBattleResult::kArmySlots];
};

// Read before the units are settled: their troops and end states are still those of the battle.
void FillAfterBattleResult(const int* setup, int attackerLost, const int* captives, int captiveCount, const int* food,
                           AfterBattleResult* r, ReportLists* lists)
{
    for (int s = 0; s < kBattleSlots; ++s) {
        const CGunzei* army = Army(setup[s]);
        if (army == nullptr) {
            continue;
        }
        const int side = s >= kDefenderSlot ? 1 : 0;
        const int a = ReportSlot(s);
        // The first reinforcing army found names the entry; later ones add their figures to it
        // without replacing it.
        if (r->armies[side][a & 1] == -1) {
            r->armies[side][a & 1] = setup[s];
        }
        if ((a & 1) != 0) {
            r->reinforced[side] = 1;
        }
        const int strength = army->GetTotalTroops();
        int soldiers = army->GetReserveSoldiers();
        int wounded = army->GetReserveWounded();
        for (int u = 0; u < kUnitsSettled; ++u) {
            const CButai* unit = GetButai(army->GetButaiId(u));
            if (unit == nullptr) {
                continue;
            }
            soldiers += unit->GetTroops();
            wounded += unit->GetWounded();
            const int state = UnitEndState(unit);
            if (state == kEndCaptured) {
                lists->captured[a].push_back(unit->GetLeaderId());
            } else if (state == kEndKilled) {
                lists->killed[a].push_back(unit->GetLeaderId());
            }
        }
        int* f = r->figures[a];
        f[AfterBattleResult::kStartTroops] += strength;
        f[AfterBattleResult::kRemaining] += soldiers;
        f[AfterBattleResult::kWounded] += wounded;
        // Losses are what is neither standing nor wounded, floored at zero. Of 10,000 troops with
        // 6,000 standing and 2,500 wounded, 1,500 are lost.
        f[AfterBattleResult::kDamage] += strength - soldiers - wounded > 0 ? strength - soldiers - wounded : 0;
        f[AfterBattleResult::kFoodGained] += food[s];
        const CForce* force = ForceOf(army->GetForceIndex());
        if (s == side * kDefenderSlot && force != nullptr && force->IsPlayer()) {
            r->playerSide = side;
        }
    }
    // The city's defenders taken where they stood count among the defending main army's captives.
    for (int i = 0; attackerLost == 0 && captives != nullptr && i < captiveCount; ++i) {
        lists->captured[2].push_back(captives[i]);
    }
    for (int a = 0; a < AfterBattleResult::kArmySlots; ++a) {
        // The pointers are taken after the last push_back, since a growing vector may move its
        // storage.
        r->captured[a] = lists->captured[a].data();
        r->capturedCount[a] = int32_t(lists->captured[a].size());
        r->killed[a] = lists->killed[a].data();
        r->killedCount[a] = int32_t(lists->killed[a].size());
    }
}

} // namespace

// Settles units and armies in passes: food, optional report, captures and deaths, merit, then
// removal. Units keep their place in the army through the middle passes, because the report and
// the merit award look them up there. With watched set, the player also gets the music and the
// result dialog.
void SettleBattleArmies(CapturedRulers* lists, const int* setup, int cityIndex, int attackerLost, int* captives,
                        int captiveCount, int watched)
{
    int food[kBattleSlots] = {};
    for (int s = 0; s < kBattleSlots; ++s) {
        const CGunzei* army = Army(setup[s]);
        if (army == nullptr) {
            continue;
        }
        const int strength = army->GetTotalTroops();
        // The battle's two counters: how far the fight went and how long it could have lasted.
        const int length = s_tallies.counters[1];
        // The share of the fight that was fought, in steps of 100, scales half the upkeep. With
        // counters 500 and 1000 and an upkeep of 1,000, d is 5 and span 10, so 1,000 * 5 * 5 / 10
        // / 10 = 250. Span is at least 1, which keeps a short battle from dividing by zero.
        const int d = Min(s_tallies.counters[0] > 0 ? s_tallies.counters[0] : 0, length) / 100;
        const int span = length / 100 > 1 ? length / 100 : 1;
        food[s] =
            CalcFoodUpkeep(false, strength, army->GetForceIndex(), s >= kDefenderSlot ? 1 : 0) * d * 5 / span / 10;
    }
    const int loser = attackerLost != 0 ? 0 : 1;
    const int winnerFirst = loser == 0 ? kDefenderSlot : 0;
    // The loser's food is handed to the winner's lead slot and zeroed, so the loser's districts
    // gain nothing later. If the attacker loses, slots 0 to 9 are emptied into slot 10.
    for (int s = loser * 10; s < loser * 10 + 10; ++s) {
        food[winnerFirst] += food[s];
        food[s] = 0;
    }
    AfterBattleResult report;
    ReportLists reportLists;
    if (watched != 0) {
        FillAfterBattleResult(setup, attackerLost, captives, captiveCount, food, &report, &reportLists);
    }
    for (int s = 0; s < kBattleSlots; ++s) {
        CGunzei* army = Army(setup[s]);
        for (int u = 0; army != nullptr && u < kUnitsSettled; ++u) {
            CButai* unit = GetButai(army->GetButaiId(u));
            if (unit == nullptr) {
                continue;
            }
            const int state = UnitEndState(unit);
            if (state != kEndCaptured && state != kEndKilled) {
                continue;
            }
            CGunzei* taker = Army(UnitCaptor(unit));
            // Troops and wounded of a lost unit join the capturing army as wounded. If that army
            // no longer exists they vanish.
            if (taker != nullptr) {
                AddReserveWounded(taker, unit->GetTroops() + unit->GetWounded());
            }
            unit->SetTroops(0);
            unit->SetWounded(0);
            const int leader = unit->GetLeaderId();
            if (state == kEndCaptured) {
                // A captive is held in the taker's home city, or in the battle city if there is no
                // taker. A winning attacker's lead army holds him in the battle city as well,
                // since that is where it moves in.
                int where = taker != nullptr ? taker->GetHomeCityIndex() : cityIndex;
                if (attackerLost == 0 && UnitCaptor(unit) == setup[0]) {
                    where = cityIndex;
                }
                // Asked before the status change, because a captive may no longer count as ruler
                // afterwards.
                const bool wasRuler = GetPerson(leader) != nullptr && GetPerson(leader)->IsRuler();
                ChangePersonStatus(leader, kStatusCaptive, where, 0);
                if (wasRuler && lists != nullptr) {
                    lists->rulers[s] = leader;
                    lists->captors[s] = taker != nullptr ? taker->GetCommanderId() : -1;
                }
            } else {
                KillPerson(leader, -1, 0, 0);
            }
        }
    }
    if (watched != 0) {
        GetEventsAndSound().PlayBgm(23);
        if (!IsFlowSpectatorMode()) {
            GetPlayerFlow().ShowAfterBattleDialog(report);
        }
    }
    // The side passed is the winner's: 1 for the defenders when the attacker lost, otherwise 0.
    AwardBattleMerit(setup, attackerLost != 0 ? 1 : 0);
    for (int s = 0; s < kBattleSlots; ++s) {
        CGunzei* army = Army(setup[s]);
        if (army == nullptr) {
            continue;
        }
        // Counting down keeps the positions still to be visited in place if a removal closes the
        // gap.
        for (int u = 9; u >= 0; --u) {
            const CButai* unit = GetButai(army->GetButaiId(u));
            if (unit != nullptr && (UnitEndState(unit) == kEndCaptured || UnitEndState(unit) == kEndKilled)) {
                army->RemoveButai(army->GetButaiId(u));
            }
        }
        if (CDistrict* district = GetDistrict(army->GetDistrictIndex())) {
            district->SetFood(district->GetFood() + food[s]);
        }
        // An army with no units left passes its reserves to its side's lead army, up to the cap,
        // and is dissolved. The reserves are zeroed first so they are not counted twice, and the
        // home city is read while the army still has one.
        if (army->CountButai() == 0) {
            CGunzei* lead = Army(setup[s < kDefenderSlot ? 0 : kDefenderSlot]);
            if (lead != nullptr && lead != army) {
                lead->SetReserveSoldiers(Min(lead->GetReserveSoldiers() + army->GetReserveSoldiers(), kReserveCap));
                AddReserveWounded(lead, army->GetReserveWounded());
            }
            army->SetReserveSoldiers(0);
            army->SetReserveWounded(0);
            SettleWaitingCommands(army->GetHomeCityIndex());
            army->Disband();
        }
    }
}

// Finds the officer with the highest merit on one side and may raise one of his abilities.
// Captured, killed and withdrawn leaders do not compete. A leader with zero merit can still win if
// nobody did better.
void AwardBattleMerit(const int* setup, int side)
{
    CPerson* best = nullptr;
    int bestMerit = 0;
    for (int s = side * 10; s < side * 10 + 10; ++s) {
        const CGunzei* army = Army(setup[s]);
        for (int u = 0; army != nullptr && u < kUnitsSettled; ++u) {
            const CButai* unit = GetButai(army->GetButaiId(u));
            CPerson* leader = unit != nullptr ? GetPerson(unit->GetLeaderId()) : nullptr;
            if (leader == nullptr || UnitEndState(unit) != kEndFought) {
                continue;
            }
            const int merit = s_tallies.merit[side][(s - side * 10) * kUnitsSettled + u];
            // On equal merit a later leader replaces the current best unless that one serves a
            // player's force, so ties lean towards the player.
            if (best == nullptr || merit > bestMerit ||
                (merit == bestMerit && !IsPlayerForceIndex(best->GetForceIndex()))) {
                best = leader;
                bestMerit = merit;
            }
        }
    }
    if (best == nullptr) {
        return;
    }
    const bool mine = IsPlayerForceIndex(best->GetForceIndex());
    if (mine) {
        ShowRuleNotice(5292, {best});
    }
    const int total = best->GetLeadership() + best->GetWarPower() + best->GetIntelligence();
    // The ability is drawn in proportion to its own value. With leadership 80, war power 60 and
    // intelligence 40, a roll up to 80 picks leadership, 81 to 140 war power and anything higher
    // intelligence. If the picked ability cannot grow, no other is tried.
    const int r = SeededRandom(uint32_t(total), Seed(), Month(), best->GetId(), 0);
    const int kind = r <= best->GetLeadership() ? 0 : (r <= best->GetLeadership() + best->GetWarPower() ? 1 : 2);
    if (best->CanGrowAbility(kind)) {
        GrowPersonAbility(kind, 1, best->GetId(),
                          SeededRandom(uint32_t(GetAdjustParamValue(155) + 1), Seed(), Month(), best->GetId(), 0), -1,
                          mine ? 1 : 0, mine ? 1 : 0);
    }
}

void ShowBattleOutcome(int defendingForce, int refuge, int cityIndex, int attackingForce, int attackerLost)
{
    const bool attackerMine = IsPlayerForceIndex(attackingForce);
    const bool defenderMine = IsPlayerForceIndex(defendingForce);
    // Sound 106 is the player's win, 107 the player's loss and 13 a battle between others. A
    // player who defends while the attacker loses hears 106. If both sides are players, the
    // attacker's view decides.
    int sound = 13;
    if (attackerLost == 0) {
        sound = attackerMine ? 106 : (defenderMine ? 107 : 13);
    } else {
        sound = attackerMine ? 107 : (defenderMine ? 106 : 13);
    }
    // The player's win or loss is heard over a hushed music.
    IEventsAndSound& audio = GetEventsAndSound();
    const bool hush = sound != 13;
    const int volume = audio.GetBgmVolume();
    if (hush) {
        audio.FadeBgmVolumeTo(0);
    }
    const int channel = audio.PlaySoundOnChannel(sound);
    CForce* attacker = GetForce(attackingForce);
    if (attackerLost == 0) {
        ShowRuleNotice(5293, {attacker, GetCity(cityIndex)});
        if (refuge != -1) {
            ShowRuleNotice(5253, {GetCity(cityIndex), GetCity(refuge)});
        }
    } else {
        ShowRuleNotice(5294, {attacker, GetCity(cityIndex)});
    }
    if (channel >= 0) {
        audio.StopSoundChannel(channel, 500);
    }
    if (hush && volume >= 0) {
        audio.FadeBgmVolumeTo(volume);
    }
}

// Hands out fame on the winning side; ApplyBattleResult passes the lost flag as side, which is 0
// for a winning attacker and 1 for a winning defender. It reads the armies through the set-up
// array, so it has to come before they are disbanded.
void ApplyBattleFame(const int* setup, int side)
{
    CGameData* world = GetGameData();
    CForce* lead = ForceOf(ArmyForce(setup[side * 10]));
    CForce* other = ForceOf(ArmyForce(setup[(1 - side) * 10]));
    if (lead == nullptr || other == nullptr) {
        return;
    }
    const bool coalitionWar = lead->IsCoalitionMember() && other->GetIndex() == world->GetCoalitionTarget();
    // Each army beside the lead's earns its share: a side that fought with its lead army alone
    // gains nothing.
    for (int s = side * 10 + 1; s < side * 10 + 10; ++s) {
        CForce* force = ForceOf(ArmyForce(setup[s]));
        if (force == nullptr) {
            continue;
        }
        if (coalitionWar) {
            // The marks are fresh for each reinforcing army: a member force gains once per pass
            // however many armies it sent, and two reinforcing armies make two passes.
            bool gained[kForceCount] = {};
            for (int t = side * 10; t < side * 10 + 10; ++t) {
                CForce* member = ForceOf(ArmyForce(setup[t]));
                if (member != nullptr && member->IsCoalitionMember() && !gained[member->GetIndex()]) {
                    gained[member->GetIndex()] = true;
                    member->AddFame(GetAdjustParamValue(401), true);
                }
            }
            continue;
        }
        // A reinforcement from the lead's own force is no ally and earns nothing here.
        if (force == lead) {
            continue;
        }
        CForce* partner = ForceOf(ArmyForce(setup[kDefenderPartnerSlot]));
        // For a winning attacker the ally gains parameter 153, and the defender's partner, if
        // there is one, is adjusted by parameter 154. For a winning defender it is the partner in
        // slot 11 who gains 153.
        if (side == 0) {
            force->AddFame(GetAdjustParamValue(153), true);
            if (partner != nullptr) {
                partner->AddFame(GetAdjustParamValue(154), true);
            }
        } else if (partner != nullptr) {
            partner->AddFame(GetAdjustParamValue(153), true);
        }
    }
}

// Sends the armies home and, after an attacker's win, hands over the city. A beaten attacker
// changes no ownership, so the armies of both sides are simply disbanded and the function ends
// there.
void DisbandBattleArmies(const int* setup, int freeArmy, int attackerArmy, int refuge, int cityIndex, int attackerLost,
                         int defendingArmy, MainScreenHolder* holder)
{
    (void)holder;
    if (attackerLost != 0) {
        for (int s = 0; s < kBattleSlots; ++s) {
            if (Army(setup[s]) != nullptr) {
                DisbandArmyIntoCity(setup[s], -1, 0);
            }
        }
        return;
    }
    CGunzei* attacker = Army(attackerArmy);
    if (attacker == nullptr) {
        return;
    }
    const int attackerForce = attacker->GetForceIndex();
    // Withdrawn units must not enter the captured city with the victors. They are moved to a spare
    // army slot, provided it is still free, and that army goes back to the attacker's home city.
    if (CGunzei* spare = Army(freeArmy) == nullptr ? GetGunzei(freeArmy) : nullptr) {
        int moved = 0;
        int leader = -1;
        for (int u = kUnitsSettled - 1; u >= 0; --u) {
            const int id = attacker->GetButaiId(u);
            const CButai* unit = GetButai(id);
            if (unit != nullptr && UnitEndState(unit) == kEndWithdrew) {
                attacker->RemoveButai(id);
                spare->AddButai(id);
                leader = unit->GetLeaderId();
                ++moved;
            }
        }
        if (moved > 0) {
            // An army without a commander reads as a free slot and would never be sent home:
            // a leader of the withdrawn units takes them.
            spare->SetCommander(leader);
            spare->SetDistrict(attacker->GetDistrictIndex());
            spare->SetHomeCity(attacker->GetHomeCityIndex());
            spare->SetTargetCity(attacker->GetHomeCityIndex());
            spare->SetReserveSoldiers(0);
            spare->SetSpareValue(1, 0);
            DisbandArmyIntoCity(freeArmy, -1, 0);
        }
    }
    if (CGunzei* defender = Army(defendingArmy)) {
        // With no refuge the defending army has nowhere to return to and is wiped; otherwise it
        // disbands into the refuge.
        if (refuge == -1) {
            defender->Reset();
        } else {
            DisbandArmyIntoCity(defendingArmy, refuge, 0);
        }
    }
    if (Army(setup[kDefenderPartnerSlot]) != nullptr) {
        DisbandArmyIntoCity(setup[kDefenderPartnerSlot], -1, 0);
    }
    CCity* city = GetCity(cityIndex);
    const int loserForce = city != nullptr ? city->GetForceIndex() : -1;
    // True if this was the loser's last city with serving officers; cities without them do not
    // count. It has to be worked out while the city still belongs to the loser, before
    // AssignCityToDistrict.
    bool last = ForceOf(loserForce) != nullptr;
    for (int c = 0; last && c < kCityCount; ++c) {
        const CCity* other = GetCity(c);
        if (c != cityIndex && other->GetForceIndex() == loserForce && other->GetPersonCount(kCityListServing) > 0) {
            last = false;
        }
    }
    if (last) {
        int taken = 0, bestItem = -1, bestWorth = 0;
        for (int i = 0; i < kItemCount; ++i) {
            CItem* item = GetItem(i);
            if (item == nullptr || !item->IsValid() || !item->IsOwnedByForce(loserForce)) {
                continue;
            }
            // A coin toss per item: on 1 it goes to the conqueror, on 0 it loses owner and holder
            // and stays in the fallen city.
            if (SeededRandom(1, Seed(), Month(), i, 0) == 1) {
                TransferItem(i, attackerForce, -1, 0);
                ++taken;
                // The worth is signed: the first taken is the best until a worthier one comes.
                if (bestItem < 0 || item->GetWorth() > bestWorth) {
                    bestWorth = item->GetWorth();
                    bestItem = i;
                }
            } else {
                item->SetOwnerForce(-1);
                item->SetHolder(-1);
                item->SetCityIndex(cityIndex);
                item->SetState(0);
            }
        }
        const CDistrict* attackerDistrict = GetDistrict(attacker->GetDistrictIndex());
        if (attackerDistrict != nullptr && attackerDistrict->IsPlayerDistrict()) {
            if (taken > 1) {
                ShowRuleNotice(5300, {GetForce(attackerForce), GetItem(bestItem)}, {taken});
            } else if (taken == 1) {
                ShowRuleNotice(5299, {GetForce(attackerForce), GetItem(bestItem)});
            }
        }
    }
    // Must be asked before the next call, which changes the city's owner; it marks the case of a
    // player losing the last city.
    const bool quiet = city != nullptr && city->IsPlayerCity() && last;
    // The city joins the attacker's district first, read from the army while it still exists. Then
    // the lead army disbands into the city, and its reinforcements are sent off without a named
    // city.
    AssignCityToDistrict(cityIndex, attacker->GetDistrictIndex(), quiet ? 1 : 0, 0, 0, nullptr);
    DisbandArmyIntoCity(attackerArmy, cityIndex, 0);
    for (int s = 1; s <= 9; ++s) {
        if (Army(setup[s]) != nullptr) {
            DisbandArmyIntoCity(setup[s], -1, 0);
        }
    }
}

void ApplyBattleRelations(int defendingForce, int partnerForce, int attackingForce)
{
    if (ForceOf(attackingForce) == nullptr ||
        (ForceOf(defendingForce) == nullptr && ForceOf(partnerForce) == nullptr)) {
        return;
    }
    for (const int f : {defendingForce, partnerForce}) {
        if (CForce* force = ForceOf(f)) {
            // Being attacked costs 100 points of regard for the attacker, with a floor of zero:
            // 250 drops to 150, and 60 drops to 0.
            const int impression = force->GetImpression(attackingForce) - 100;
            force->SetImpression(attackingForce, impression < 0 ? 0 : impression);
        }
    }
}

void DamageCityFacilities(int cityIndex, int report)
{
    const CCity* city = GetCity(cityIndex);
    if (s_tallies.damage == 0 || city == nullptr) {
        return;
    }
    // Cleared at once so that the same battle cannot damage the city twice; a new call of
    // SetBattleFacilityDamage is needed first.
    s_tallies.damage = 0;
    const int chance = GetAdjustParamValue(402) + (s_tallies.damageSecond != 0 ? GetAdjustParamValue(403) : 0);
    int demolished = 0;
    for (int s = 0; s < city->GetHouseSlotCount(); ++s) {
        // House slots are numbered across the whole map, a fixed block per city. Rolls run from 0
        // to 99 and a house falls when its roll is below the chance, so a chance of 30 means rolls
        // 0 to 29.
        const int slot = cityIndex * kHouseSlotsPerCity + s;
        CHouse* house = GetHouse(slot);
        if (house == nullptr || house->IsEmpty() || SeededRandom(99, Seed(), Month(), slot, 0) >= chance) {
            continue;
        }
        house->Demolish();
        house->SetDesign(-1);
        house->MarkBuilt();
        ++demolished;
    }
    if (demolished > 0 && report != 0) {
        ShowRuleNotice(5295, {});
    }
}

// Settles the fate of each recorded ruler. A pair is skipped if captive, captor or one of their
// forces is gone, or if the captor has no city. A player who holds the captive is asked; other
// forces roll for it.
void DecideCapturedRulers(const CapturedRulers& lists)
{
    const int difficulty = int(GetGameData()->Game().Bits(0, 16, 3));
    for (int i = 0; i < 20; ++i) {
        CPerson* captive = GetPerson(lists.rulers[i]);
        CPerson* captor = GetPerson(lists.captors[i]);
        const int captiveForce = captive != nullptr ? captive->GetForceIndex() : -1;
        if (captive == nullptr || ForceOf(captiveForce) == nullptr || captor == nullptr) {
            continue;
        }
        const int captorForce = captor->GetForceIndex();
        CForce* holder = ForceOf(captorForce);
        CPerson* holderRuler = holder != nullptr ? GetPerson(holder->GetRulerId()) : nullptr;
        if (holder == nullptr || captor->GetCity() == nullptr) {
            continue;
        }
        if (holder->IsPlayer()) {
            DecidePlayersCaptive(captive, captor, captorForce);
            continue;
        }
        int base = 0;
        if (IsPlayerForceIndex(captiveForce)) {
            constexpr int kByDifficulty[] = {10, 40, 80};
            // Difficulty above 2 counts as 2, which keeps the index inside the table.
            base = kByDifficulty[difficulty <= 2 ? difficulty : 2];
        } else {
            constexpr int kByGrade[] = {30, 20, 10, 0};
            const int grade = captive->GetGrade();
            base = grade <= 3 ? kByGrade[grade] : 0;
        }
        const bool dislikes = holderRuler != nullptr && holderRuler->DislikesPerson(captive->GetId());
        const bool likes = holderRuler != nullptr && holderRuler->LikesPerson(captive->GetId());
        // Dislike doubles the chance and liking halves it, so the two cancel out. A base of 40
        // becomes 80 for a disliked captive and 20 for a liked one.
        const int chance = base * (dislikes ? 2 : 1) / (likes ? 2 : 1);
        // Kin of the coalition's target are executed without a roll, since the first test already
        // settles it. For others a roll of 0 to 99 below the chance means death.
        const bool executed =
            captive->IsCoalitionTargetRulerKin(captiveForce) ||
            SeededRandom(99, Seed(), Month(), captive->GetId(), holder->CountActiveOfficers()) < chance;
        if (executed) {
            if (IsPlayerForceIndex(captiveForce)) {
                SpeakAsCaptive(captive, kVoiceExecuted, 5302);
            }
            Execute(captive, captorForce, holderRuler);
        } else {
            if (IsPlayerForceIndex(captiveForce)) {
                SpeakAsCaptive(captive, kVoiceReleased, 5303);
            }
            ShowRuleNotice(5305, {captive, holderRuler});
            ReturnPersonToForce(captive->GetId(), 0);
        }
    }
}

// Applies the whole outcome of one battle. It does nothing unless both lead armies and their
// forces exist; a missing partner is allowed.
void ApplyBattleResult(const int* setup, int cityIndex, int mode, MainScreenHolder* holder)
{
    CGunzei* attacker = Army(setup[0]);
    CGunzei* defender = Army(setup[kDefenderSlot]);
    // Force and district numbers are taken now because the armies they come from are disbanded
    // before the last steps use them.
    const int attackerForce = ArmyForce(setup[0]);
    const int defenderForce = ArmyForce(setup[kDefenderSlot]);
    const int partnerForce = ArmyForce(setup[kDefenderPartnerSlot]);
    if (ForceOf(attackerForce) == nullptr || defender == nullptr || ForceOf(defenderForce) == nullptr) {
        return;
    }
    CGameData* world = GetGameData();
    const int attackerDistrict = attacker->GetDistrictIndex();
    const int lost = attacker->GetBattleResult() != 0 ? 1 : 0;
    const int scenario = world->GetScenarioNumber();
    const int noticeDistrict = lost != 0 ? defender->GetDistrictIndex() : attackerDistrict;
    // A one-time hint, shown when the winning side's district is the player ruler's own, in
    // scenarios 1 to 7. It is decided up front, while the districts are still as they were, but
    // shown at the end.
    const bool notice =
        GetGameOptions().IsSeenOnce(1) == 0 && IsPlayerRulerDistrict(noticeDistrict) && scenario >= 1 && scenario <= 7;
    int freeArmy = -1;
    FindFreeGunzei(&freeArmy);
    CapturedRulers lists;
    lists.Clear();
    std::vector<int> captives(kOfficerCount, -1);
    int captiveCount = 0;
    // Chosen while the city still belongs to the defender, since the search follows his own
    // connected cities.
    const int refuge = PickRefugeCity(cityIndex);
    ConsumeBattleHisaku(attackerForce, defenderForce, s_tallies.strategies);
    // Comes before the units are settled, so that officers taken in the city can be listed in the
    // report as the defending main army's captives.
    if (lost == 0) {
        TakeCityDefenders(attackerForce, captives.data(), refuge, cityIndex, setup, 0, &captiveCount, &lists);
    }
    SettleBattleArmies(&lists, setup, cityIndex, lost, captives.data(), captiveCount, mode == kBattleModeShown ? 1 : 0);
    if (HasMainScreen(holder)) {
        BlinkCity(holder, cityIndex);
        if (lost == 0) {
            RefreshMainScreen(holder);
            // The attacker's force is passed explicitly, because the city is not reassigned until
            // DisbandBattleArmies.
            GetMainScreen().PaintCityColor(holder, cityIndex, attackerForce);
        }
    }
    ShowBattleOutcome(defenderForce, refuge, cityIndex, attackerForce, lost);
    ApplyBattleFame(setup, lost);
    DisbandBattleArmies(setup, freeArmy, setup[0], refuge, cityIndex, lost, setup[kDefenderSlot], holder);
    // If a request to leave the game came up during the dialogs above, the remaining consequences
    // and their notices are skipped; the music still fades out.
    if (GetGame()->GetLeaveRequest() == kLeaveNone) {
        ApplyBattleRelations(defenderForce, partnerForce, attackerForce);
        DamageCityFacilities(cityIndex, IsPlayerRulerDistrict(attackerDistrict) ? 1 : 0);
        DecideCapturedRulers(lists);
        if (lost == 0) {
            // Follows the rulers' judgement, so those executed or sent back are already out of the
            // way when captives are asked to join.
            OfferCaptivesToJoin(cityIndex);
        }
        if (notice) {
            PlayRuleSe(15);
            ShowRuleNotice(5078, {});
            // Marked and saved right after it is shown, so the hint does not return in a later
            // session.
            GetGameOptions().MarkSeenOnce(1);
            SaveSystemData();
        }
    }
    GetEventsAndSound().FadeOutBgm(2000);
}
