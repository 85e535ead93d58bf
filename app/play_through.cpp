#include "app/play_through.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <typeinfo>

#include "app/game_ports.h"
#include "app/player_port.h"
#include "battle/sim/ai/btl_ai_helpers.h"
#include "battle/sim/battle_field.h"
#include "battle/sim/battle_order.h"
#include "battle/sim/battle_run.h"
#include "battle/sim/battle_state.h"
#include "battle/sim/battle_tallies.h"
#include "battle/sim/unit_formation.h"
#include "battle/stage/battle_scene.h"
#include "battle/stage/council_scene.h"
#include "battle/stage/delegation_menu.h"
#include "battle/stage/function_menu.h"
#include "battle/stage/minimap_window.h"
#include "battle/stage/player_orders.h"
#include "battle/stage/single_combat_ui.h"
#include "event/event_manager.h"
#include "frontend/startup/startup_flow.h"
#include "game/forwarding_ports.h"
#include "game/game.h"
#include "game/game_flow.h"
#include "game/game_options.h"
#include "game/game_ports.h"
#include "game/month_start.h"
#include "game/save_file.h"
#include "host/clock.h"
#include "host/events.h"
#include "host/file.h"
#include "host/headless/headless.h"
#include "host/process.h"
#include "platform/err_log_file.h"
#include "platform/paths.h"
#include "strategy/ai/strategy_base_algo.h"
#include "strategy/commands/diplomacy_exec.h"
#include "strategy/commands/facility_orders.h"
#include "strategy/commands/gaikou.h"
#include "strategy/commands/hisaku_use.h"
#include "strategy/commands/kazou.h"
#include "strategy/commands/sortie.h"
#include "strategy/commands/sortie_dialog.h"
#include "strategy/commands/sortie_organisation.h"
#include "strategy/commands/travel_orders.h"
#include "strategy/screen/function_menu.h"
#include "ui/view/button.h"
#include "ui/view/display_manager.h"
#include "ui/widget/message_window.h"
#include "world/city.h"
#include "world/force.h"
#include "world/game_data.h"
#include "world/house.h"
#include "world/person.h"
#include "world/rules/city_distance.h"
#include "world/rules/items_growth.h"
#include "world/world_notice.h"

namespace {

constexpr int kSaveSlot = 1;
constexpr int kWatchBattleMessage = 5252;

// The player's side of the rules' picks and questions: he names the best ranked heir, takes on
// no captive and says yes; everything else is the running game's.
class CPlayThroughPlayer final : public CGamePlayerPort {
public:
    bool AskYesNo(const WorldNotice&) override { return true; }
    int PickSuccessor(int, std::span<const int> candidates, int) override
    {
        return candidates.empty() ? -1 : candidates.front();
    }
    int PickCaptives(int, std::span<int>) override { return 0; }
};

CPlayThroughPlayer s_player;
constexpr int kHisakuSlots = 3;
constexpr int kNeighbourSlots = 6;
// A fixed game seed: the clock of the headless host depends on the frames the screens took.
constexpr uint32_t kSeedClock = 0x2468;

PlayThroughOptions s_options;
PlayThroughRecord* s_record = nullptr;
std::vector<int> s_scenarios;
size_t s_nextScenario = 0;
int s_scenario = -1;
int s_monthsThisGame = 0;
int s_lastScriptedMonth = -1;
bool s_inGame = false;
bool s_savedThisGame = false;
bool s_inBattle = false;
bool s_battleDelegated = false;
bool s_duelSeen = false;
// The function menu's practice battle: visited once in the first game.
bool s_practiceVisited = false;
bool s_choosingPractice = false; // the function menu is open for its "戦闘演習"
bool s_inPractice = false;
bool s_practiceStopped = false; // its "中断" pressed after the single combat
int s_menuFrames = 0;
// The function menu's item "戦闘演習".
constexpr int kPracticeItem = 3;
// The player's bold officer sent against an enemy officer in a watched battle (unit slots).
int s_boldUnit = -1;
int s_boldTarget = -1;
int s_boldOrders = 0;
int s_boldTurns = 0; // the champion turned on an enemy officer who came at him
// Ticks on which the champion aimed at his foe, the foe at him, both, and both in melee.
int s_boldAimTicks[4] = {};
int s_boldLastTick = -1;
// What the foe aimed at meanwhile: nothing, a camp, another unit (ticks).
int s_foeAims[3] = {};
int s_battleLastTick = 0;
// The sortie dialog last confirmed: when it still stands a frame later its order could not go.
const CShutsujinCmdDialog* s_sortieConfirmed = nullptr;
bool s_timeLimitArmed = false;
int s_lastBattleTick = -1;
int s_framesSinceProgress = 0;
int s_nudgeKind = 0;
int s_buttonTurn = 0;
// Frames of a wait before the next nudge.
constexpr int kNudgeFrames = 40;

// The ports the run stands in on, over the real ones installed before it.
IMainScreen* s_realScreen = nullptr;
IStartMenus* s_realMenus = nullptr;
IPlayerFlow* s_realPlayer = nullptr;
IBattleFlow* s_realBattles = nullptr;
IEventsAndSound* s_realSound = nullptr;

void Progress()
{
    s_framesSinceProgress = 0;
}

void Fail(const std::string& what)
{
    s_record->failures.push_back(what);
    std::printf("FAILED: %s\n", what.c_str());
    std::fflush(stdout);
}

std::string HashText(uint32_t h)
{
    char text[16];
    std::snprintf(text, sizeof(text), "%08x", h);
    return text;
}

void RecordMonth(const char* tag)
{
    char line[96];
    std::snprintf(line, sizeof(line), "scenario %d month %d %s%s", s_scenario, GetGameData()->GetElapsedMonths(),
                  HashText(HashWorld()).c_str(), tag);
    s_record->monthLines.push_back(line);
    std::printf("%s\n", line);
    std::fflush(stdout);
    Progress();
}

// Officers of the city who may take an order: serving, in the city, not the ruler.
int OfficersAtHand(const CCity* city, std::array<int, 64>* out)
{
    int n = CollectAtHand(city, out->data(), 0, 0);
    n = std::min(n, int(out->size()));
    int kept = 0;
    for (int i = 0; i < n; ++i) {
        const CPerson* p = GetPerson((*out)[size_t(i)]);
        if (p != nullptr && !p->IsRuler()) {
            (*out)[size_t(kept++)] = (*out)[size_t(i)];
        }
    }
    return kept;
}

bool IsPlayerCity(const CCity* city, int force)
{
    return city != nullptr && city->GetForceIndex() == force;
}

// A neighbour held by a hostile force first (its defenders make a battle), else one held by none.
const CCity* HostileNeighbour(const CForce* force, const CCity* city)
{
    for (const bool held : {true, false}) {
        for (int s = 0; s < kNeighbourSlots; ++s) {
            const CCity* n = GetCity(city->GetAdjacentId(s));
            if (n == nullptr || n->GetForceIndex() == force->GetIndex()) {
                continue;
            }
            if (held ? (n->GetForceIndex() != -1 && force->IsHostileTo(n->GetForceIndex()))
                     : n->GetForceIndex() == -1) {
                return n;
            }
        }
    }
    return nullptr;
}

bool PostAtFacility(int force)
{
    for (int c = 0; c < kCityCount; ++c) {
        const CCity* city = GetCity(c);
        if (!IsPlayerCity(city, force)) {
            continue;
        }
        std::array<int, 64> ids{};
        if (OfficersAtHand(city, &ids) == 0) {
            continue;
        }
        for (int h = 0; h < kHouseSlotsPerCity; ++h) {
            const CHouse* house = GetHouse(c * kHouseSlotsPerCity + h);
            if (house != nullptr && !house->IsEmpty() && house->GetState() == 1 &&
                house->GetPostedPerson() == nullptr && house->GetKind() >= 0) {
                HaizokuOrder order;
                order.house = house->GetIndex();
                order.officer = ids[0];
                IssueHaizoku(order);
                return true;
            }
        }
    }
    return false;
}

bool MoveOfficer(int force)
{
    for (int c = 0; c < kCityCount; ++c) {
        const CCity* city = GetCity(c);
        std::array<int, 64> ids{};
        if (!IsPlayerCity(city, force) || CheckIdouAvailable(c) == 0 || OfficersAtHand(city, &ids) < 2) {
            continue;
        }
        for (int t = 0; t < kCityCount; ++t) {
            if (t != c && IsPlayerCity(GetCity(t), force) && GetTransportTurns(t, c) >= 1) {
                static IdouRequest s_request; // 12 KB: off the stack
                s_request = IdouRequest();
                s_request.officers[0] = ids[size_t(1)];
                s_request.count = 1;
                s_request.turns = GetTransportTurns(t, c);
                s_request.targetCity = t;
                IssueIdou(s_request);
                return true;
            }
        }
    }
    return false;
}

bool CarryTroops(int force)
{
    for (int c = 0; c < kCityCount; ++c) {
        const CCity* city = GetCity(c);
        std::array<int, 64> ids{};
        if (!IsPlayerCity(city, force) || CheckYusouAvailable(c) == 0 || OfficersAtHand(city, &ids) == 0 ||
            city->GetTroops() < 2000) {
            continue;
        }
        std::array<int, kCityCount> targets{};
        if (ListTransportTargets(c, targets.data()) <= 0) {
            continue;
        }
        YusouRequest request;
        request.leader = ids[0];
        request.sourceCity = c;
        request.targetCity = targets[0];
        request.troops = city->GetTroops() / 10;
        request.turns = GetTransportTurns(targets[0], c);
        request.food = CalcTransportFood(request.troops, c, targets[0]);
        IssueYusou(request);
        return true;
    }
    return false;
}

bool SendEnvoy(const CForce* own)
{
    for (int c = 0; c < kCityCount; ++c) {
        const CCity* city = GetCity(c);
        std::array<int, 64> ids{};
        if (!IsPlayerCity(city, own->GetIndex()) || CheckGaikouAvailable(c, nullptr) == 0 ||
            OfficersAtHand(city, &ids) == 0) {
            continue;
        }
        for (int f = 0; f < kForceCount; ++f) {
            const CForce* other = GetForce(f);
            if (f == own->GetIndex() || other == nullptr || !other->IsValid()) {
                continue;
            }
            GaikouOrder order;
            order.envoy = ids[0];
            order.city = c;
            order.targetForce = f;
            order.turns = GetTurnsFromRulerCity(other, c);
            return IssueGaikou(order) != nullptr;
        }
    }
    return false;
}

bool Sortie(const CForce* force)
{
    for (int c = 0; c < kCityCount; ++c) {
        const CCity* source = GetCity(c);
        if (!IsPlayerCity(source, force->GetIndex()) || CheckShutsujinAvailable(c) == 0) {
            continue;
        }
        const CCity* target = HostileNeighbour(force, source);
        std::array<int, 64> ids{};
        const int count = OfficersAtHand(source, &ids);
        if (target == nullptr || count == 0) {
            continue;
        }
        int wanted = std::min(count, kSortieSlots);
        std::array<int, kSortieOrganisationSlots> types{};
        std::array<int, kSortieOrganisationSlots> shares{};
        int reserve = 0;
        OrganiseSortieAutomatically(kOrganiseAttack, &wanted, source, target, ids.data(), count,
                                    source->GetTroops() * 2 / 3, types.data(), shares.data(), &reserve);
        if (wanted <= 0) {
            continue;
        }
        SortieOrder order;
        InitSortieOrder(&order);
        for (int k = 0; k < std::min(wanted, kSortieSlots); ++k) {
            order.slots[k] = {ids[size_t(k)], types[size_t(k)], shares[size_t(k)], 0};
        }
        order.sourceCity = c;
        order.targetCity = target->GetIndex();
        order.reserveTroops = reserve;
        order.kind = kSortieAttack;
        int army = -1;
        return IssueShutsujin(&order, &army) != nullptr;
    }
    return false;
}

bool UseHisaku(const CForce* force)
{
    if (force->GetActiveHisaku() != -1) {
        return false;
    }
    for (int slot = 0; slot < kHisakuSlots; ++slot) {
        const int hisaku = force->GetHisakuSlot(slot);
        if (hisaku >= 0) {
            HisakuUseSelection selection;
            selection.hisaku = hisaku;
            selection.force = force->GetIndex();
            CarryOutHisaku(selection);
            return force->GetActiveHisaku() == hisaku;
        }
    }
    return false;
}

bool RaiseSalaries(int force)
{
    if (CheckKazouAvailable() == 0) {
        return false;
    }
    static KazouOrder s_order; // 5 KB: off the stack
    s_order = KazouOrder();
    for (int p = 0; p < kPersonCount && s_order.count < 3; ++p) {
        const CPerson* person = GetPerson(p);
        if (person != nullptr && person->IsServing() && person->GetForceIndex() == force && !person->IsRuler() &&
            CanRaiseSalary(p)) {
            s_order.persons[s_order.count++] = p;
        }
    }
    if (s_order.count == 0) {
        return false;
    }
    ApplyKazou(s_order);
    return true;
}

// Saves to the slot, loads it back and restarts the month from the loaded world as the function
// menu's load does.
void SaveAndLoad()
{
    s_savedThisGame = true;
    if (WriteSaveSlot(kSaveSlot) != 1) {
        Fail("the game could not be saved");
        return;
    }
    ++s_record->saves;
    const uint32_t saved = HashWorld();
    GetGame()->SetLoadArgument(0);
    if (LoadGameFromSlot(nullptr) != 1) {
        Fail("the saved game could not be loaded");
        return;
    }
    ++s_record->loads;
    const uint32_t loaded = HashWorld();
    if (loaded != saved) {
        ++s_record->saveLoadMismatches;
        Fail("the loaded world " + HashText(loaded) + " differs from the saved one " + HashText(saved));
    }
    RequestLoadedGameStart(0);
}

// One player's turn a month: a command of each kind in turn, the sortie and the envoy more often.
void PlayerTurn()
{
    CForce* force = GetPlayerForce();
    if (force == nullptr) {
        return;
    }
    const int month = GetGameData()->GetElapsedMonths();
    if (month == s_lastScriptedMonth) {
        return; // the corps' later turns of the month
    }
    s_lastScriptedMonth = month;
    const int f = force->GetIndex();
    int* counts = s_record->commands;
    counts[kPlayHaizoku] += PostAtFacility(f) ? 1 : 0;
    switch (s_monthsThisGame % 4) {
    case 0:
        counts[kPlayShutsujin] += Sortie(force) ? 1 : 0;
        break;
    case 1:
        counts[kPlayGaikou] += SendEnvoy(force) ? 1 : 0;
        counts[kPlayKazou] += RaiseSalaries(f) ? 1 : 0;
        break;
    case 2:
        counts[kPlayIdou] += MoveOfficer(f) ? 1 : 0;
        counts[kPlayHisaku] += UseHisaku(force) ? 1 : 0;
        break;
    default:
        counts[kPlayYusou] += CarryTroops(f) ? 1 : 0;
        counts[kPlayShutsujin] += Sortie(force) ? 1 : 0;
        break;
    }
    Progress();
    if (!s_savedThisGame && s_monthsThisGame >= s_options.saveLoadMonth) {
        SaveAndLoad();
    }
}

// The player's side of a negotiation: his envoy asks for an alliance and offers gold; a computer
// envoy's proposal is accepted.
constexpr int kTermGold = 1;
constexpr int kTermAlliance = 8;

NegotiationProposal ProposeAlliance(int, CPerson*, int)
{
    NegotiationProposal proposal;
    proposal.requestKind = kTermAlliance;
    proposal.offerKind = kTermGold;
    proposal.offerValue = 500;
    Progress();
    return proposal;
}

int AcceptProposal(int, CPerson*, const NegotiationProposal&, int)
{
    Progress();
    return kAnswerAccept;
}

// In the first game's practice month, before his commands, the player opens the function menu
// as its button does and chooses "戦闘演習"; the screen then leaves for the practice battle.
bool VisitPracticeBattle(MainScreenHolder* holder, MainScreenResult* result)
{
    // The stand-in windows of a run without drawing have no function menu.
    if (!s_options.drawScreens || s_practiceVisited || s_nextScenario != 1 ||
        s_monthsThisGame != s_options.practiceBattleMonth || !holder->IsOpen()) {
        return false;
    }
    s_practiceVisited = true;
    s_choosingPractice = true;
    s_menuFrames = 0;
    s_realScreen->RunFunctionMenu(holder);
    s_choosingPractice = false;
    if (!s_realScreen->PollResult(holder, result) || result->practiceBattleRequest == 0) {
        Fail("the function menu's practice item did not lead to the practice battle");
        *result = MainScreenResult();
        return false;
    }
    Progress();
    return true;
}

bool PollScripted(MainScreenHolder* holder, MainScreenResult* result)
{
    if (VisitPracticeBattle(holder, result)) {
        return true;
    }
    PlayerTurn();
    *result = MainScreenResult(); // ends the turn
    return true;
}

// The force with the most cities, the lowest id on a tie.
int ChooseForce()
{
    std::array<int, kForceCount> cities{};
    for (int c = 0; c < kCityCount; ++c) {
        const int f = GetCity(c)->GetForceIndex();
        if (f >= 0 && f < kForceCount) {
            ++cities[size_t(f)];
        }
    }
    int best = -1;
    for (int f = 0; f < kForceCount; ++f) {
        const CForce* force = GetForce(f);
        if (force != nullptr && force->IsValid() && (best == -1 || cities[size_t(f)] > cities[size_t(best)])) {
            best = f;
        }
    }
    return best;
}

// Each pass of the strategy loop ends here; a game that ends (conquest or the fall of the player)
// records its last world with the end code.
void LeaveMainScreenRecorded()
{
    if (s_options.drawScreens) {
        s_realScreen->LeaveScreens();
    }
    if (s_inGame && GetGame()->GetLeaveRequest() == kLeaveGameEnd) {
        s_inGame = false;
        ++s_record->gamesEnded;
        char tag[32];
        std::snprintf(tag, sizeof(tag), " end %d", GetGame()->GetEndCode());
        RecordMonth(tag);
    } else if (s_inGame && s_timeLimitArmed && GetGame()->GetLeaveRequest() == kLeaveReturnToTitle &&
               GetGameData()->GetYear() >= kGameTimeLimitYear) {
        s_inGame = false;
        ++s_record->gamesEnded;
        ++s_record->timeLimitEnds;
        RecordMonth(" end time limit");
    }
}

int StartDialog(int* scenario, int* force)
{
    s_inGame = false;
    if (s_nextScenario >= s_scenarios.size()) {
        return kStartQuit;
    }
    s_scenario = s_scenarios[s_nextScenario++];
    // The start dialog loads the chosen scenario before it hands the selection over.
    if (LoadScenarioIntoWorld(s_scenario) != 1) {
        Fail("scenario " + std::to_string(s_scenario) + " could not be loaded");
        return kStartQuit;
    }
    *scenario = s_scenario;
    *force = ChooseForce();
    s_monthsThisGame = 0;
    SetMonthStartLimit(s_nextScenario > 1 ? s_options.laterGameMonthLimit : s_options.monthLimit);
    s_lastScriptedMonth = -1;
    s_savedThisGame = false;
    s_timeLimitArmed = false;
    s_inGame = true;
    ++s_record->gamesStarted;
    std::printf("scenario %d: a new game as force %d\n", s_scenario, *force);
    std::fflush(stdout);
    return kStartNewGame;
}

// The run cannot play the 150 years to the rules' time limit: at the month bound the last game's
// calendar moves to the last month before it, and the real month start ends that game.
void MoveCalendarToTimeLimit()
{
    CGameData* world = GetGameData();
    const int lastMonth = (kGameTimeLimitYear - world->GetStartYear()) * 12 - world->GetStartMonthIndex() - 1;
    world->SetElapsedMonths(lastMonth);
    s_timeLimitArmed = true;
    std::printf("scenario %d: the calendar moved to the month before the time limit\n", s_scenario);
    std::fflush(stdout);
}

// Each month start is recorded as it comes (the game's month limit returns to the title at the
// run's bound); the last game instead runs on into the time limit.
void CountMonthStart()
{
    RecordMonth("");
    const int limit = s_nextScenario > 1 ? s_options.laterGameMonthLimit : s_options.monthLimit;
    if (++s_monthsThisGame >= limit && s_options.endByTimeLimit && s_nextScenario == s_scenarios.size()) {
        SetMonthStartLimit(-1);
        MoveCalendarToTimeLimit();
    }
}

int CountedEventTrigger(int type, int force, int rank, int mode)
{
    const int ran = s_realSound->RunEventTrigger(type, force, rank, mode);
    s_record->eventsRun += ran > 0 ? 1 : 0;
    Progress();
    return ran;
}

int CountedBattle(const int* setup, const int* strategies, bool resultOnly)
{
    ++s_record->battles;
    s_record->battlesWatched += resultOnly ? 0 : 1;
    Progress();
    s_inBattle = true;
    s_battleDelegated = false;
    s_duelSeen = false;
    s_boldUnit = -1;
    s_boldTarget = -1;
    s_lastBattleTick = -1;
    const int result = s_realBattles->StartArmyBattle(setup, strategies, resultOnly);
    s_inBattle = false;
    if (const BattleState* b = GetBattleState()) {
        // Where it was fought and how it ended: castle battles that all ran out the clock would show here.
        const CCity* city = FindBattleMapCity(b->mapId);
        std::printf("battle %d: city %d, map %d, %d ticks, %s%s, end reason %d\n", s_record->battles,
                    city != nullptr ? city->GetIndex() : -1, b->mapId, b->tickCount,
                    b->sideWon[0] != 0   ? "the attacker won"
                    : b->sideWon[1] != 0 ? "the defender held"
                                         : "no winner",
                    b->timeLeft <= 0 ? " at the time limit" : "", b->endReason);
        std::fflush(stdout);
    }
    // Blows struck: a battle whose armies never met (units that cannot move) runs out its time.
    int losses = 0;
    for (int side = 0; side < 2; ++side) {
        for (int row = 0; row < 16; ++row) {
            losses += GetTallyDamage(side, row);
        }
    }
    s_record->battlesWithLosses += losses > 0 ? 1 : 0;
    if (s_boldUnit >= 0) {
        std::printf("battle: the champion was ordered %d time(s), turned on %d attacker(s); ticks he aimed at his "
                    "foe %d, the foe at him %d, both %d, both in melee %d, of %d; the foe aimed at nothing %d, a "
                    "camp %d, another unit %d; %s\n",
                    s_boldOrders, s_boldTurns, s_boldAimTicks[0], s_boldAimTicks[1], s_boldAimTicks[2],
                    s_boldAimTicks[3], s_battleLastTick, s_foeAims[0], s_foeAims[1], s_foeAims[2],
                    s_duelSeen ? "a single combat was fought" : "no single combat came about");
        std::fflush(stdout);
    }
    s_boldOrders = 0;
    s_boldTurns = 0;
    std::fill(std::begin(s_boldAimTicks), std::end(s_boldAimTicks), 0);
    std::fill(std::begin(s_foeAims), std::end(s_foeAims), 0);
    s_boldLastTick = -1;
    Progress();
    return result;
}

// The practice battle the function menu starts, with its advisor's guidance.
int CountedSampleBattle(bool inOnlineMode)
{
    ++s_record->practiceBattles;
    Progress();
    s_inBattle = true;
    s_inPractice = true;
    s_practiceStopped = false;
    s_duelSeen = false;
    s_lastBattleTick = -1;
    // The practice's waits take their own turn of the answers: the game's later waits get the
    // answers they would get without it, and the practice leaves the game as it was.
    const int nudgeKind = s_nudgeKind;
    const int buttonTurn = s_buttonTurn;
    const int ran = s_realBattles->RunSampleBattle(inOnlineMode);
    s_nudgeKind = nudgeKind;
    s_buttonTurn = buttonTurn;
    s_inBattle = false;
    s_inPractice = false;
    std::printf("practice battle: %s; %s\n", ran != 0 ? "fought" : "could not be set up",
                s_duelSeen ? "a single combat was fought" : "no single combat came about");
    std::fflush(stdout);
    s_duelSeen = false;
    Progress();
    return ran;
}

bool ChooseSavedSlot(char* name, int size)
{
    const std::string path = MakeSaveSlotName(kSaveSlot);
    if (int(path.size()) >= size) {
        return false;
    }
    std::copy(path.begin(), path.end(), name);
    name[path.size()] = '\0';
    return true;
}

// The title appears; one click leaves it.
void PlayTitle()
{
    // After InitGame has read the system data, before the opening's save keeps them.
    GameOptionsRecord& settings = GetGameOptions();
    settings.SetMessageSpeedSetting(5); // messages go on by themselves
    settings.SetBattleSpeedSetting(2);
    const FieldPoint centre{GetDisplayManager()->GetScreenWidth() / 2, GetDisplayManager()->GetScreenHeight() / 2};
    host::headless::PushClick(centre.x, centre.y, host::TimeGetTime() + 1500);
    PlayOpeningTitle();
    ++s_record->titleShown;
    Progress();
}

void CollectButtons(CView* view, std::vector<CView*>* out)
{
    for (CView* child = view->m_firstChild; child != nullptr; child = child->m_nextSibling) {
        if (dynamic_cast<CButton*>(child) != nullptr && child->TakesInput() && child->IsVisible()) {
            out->push_back(child);
        }
        CollectButtons(child, out);
    }
}

// Clicks the next button of the active window in turn; false when it has none.
bool ClickActiveWindowButton(uint32_t at)
{
    CQorvuDisplayManager* display = GetDisplayManager();
    CView* window = display != nullptr ? display->GetActiveWindow() : nullptr;
    if (window == nullptr) {
        return false;
    }
    std::vector<CView*> buttons;
    CollectButtons(window, &buttons);
    if (buttons.empty()) {
        return false;
    }
    const Rect r = buttons[size_t(s_buttonTurn++) % buttons.size()]->GetAbsoluteRect();
    host::headless::PushClick(r.x + r.w / 2, r.y + r.h / 2, at);
    return true;
}

bool IsPlayersUnit(const BattleState* state, const CUnitFormation& u)
{
    return state->playerArmy != -1 && (u.armyNumber == state->playerArmy || u.armyNumber == state->secondPlayerArmy);
}

// A leader who may fight a single combat: bold enough, with troops enough.
bool MayDuel(const CUnitFormation* u)
{
    return u != nullptr && u->IsActive() && !u->IsLeaderOnly() && u->entry.IsBound() && u->entry.GetBravery() >= 2 &&
           u->troops >= 1000;
}

// A watched battle with an army of the player's: his boldest officer goes for the boldest enemy
// officer, as a player sends his champion at the other side's. That army's moves stay the
// player's own (the other armies and the tactics, plans and cards stay with the computer); its
// other units go for the enemy camp.
void ChooseBoldChallenge()
{
    s_boldUnit = -1;
    s_boldTarget = -1;
    const BattleState* state = GetBattleState();
    BattleUnitManager* units = GetBattleUnitManager();
    const CUnitFormation* bold = nullptr;
    const CUnitFormation* foe = nullptr;
    auto better = [](const CUnitFormation* u, const CUnitFormation* best) {
        return best == nullptr || u->entry.GetBravery() > best->entry.GetBravery() ||
               (u->entry.GetBravery() == best->entry.GetBravery() && u->GetWar() > best->GetWar());
    };
    for (int slot = 0; slot < kBattleUnitSlots; ++slot) {
        const CUnitFormation* u = FindActiveBattleUnit(slot, units);
        if (MayDuel(u) && IsPlayersUnit(state, *u) && better(u, bold)) {
            bold = u;
        }
    }
    for (int slot = 0; bold != nullptr && slot < kBattleUnitSlots; ++slot) {
        const CUnitFormation* u = FindActiveBattleUnit(slot, units);
        if (MayDuel(u) && u->side != bold->side && better(u, foe)) {
            foe = u;
        }
    }
    if (bold == nullptr || foe == nullptr) {
        std::printf("battle: %s\n", bold == nullptr ? "no bold officer of the player's in the field"
                                                    : "no bold enemy officer in the field");
        std::fflush(stdout);
        return;
    }
    s_boldUnit = bold->slot;
    s_boldTarget = foe->slot;
    CBtlIninMenu* menu = GetDelegationMenu();
    const int page = menu->m_page;
    menu->m_page = bold->armyNumber;
    ViewEvent click;
    click.code = kEventClick;
    click.id = CBtlIninMenu::kFirstButtonId + 4; // the moves group's second button: by hand
    menu->OnEvent(click);
    menu->m_page = page;
    std::printf("battle: officer %d (bravery %d, war %d) of unit %d sent against officer %d (bravery %d, war %d) "
                "of unit %d\n",
                bold->entry.GetLeaderId(), bold->entry.GetBravery(), bold->GetWar(), bold->slot,
                foe->entry.GetLeaderId(), foe->entry.GetBravery(), foe->GetWar(), foe->slot);
    std::fflush(stdout);
}

// The unit selected alone and sent at the goal, as the player's click on it orders.
void SendUnitAt(BattleUnitManager* units, CUnitFormation& u, IBtlFocusableObj& goal)
{
    DeselectAllUnits();
    SelectUnit(u, 0, 0);
    BattlePoint at;
    goal.GetPosition(&at);
    IssueOrderToSelected(units, at, &goal, u.side, 0);
    DeselectAllUnits();
}

// The player's orders for the army he kept, given as his clicks give them: the champion at the
// enemy officer while both stand, every other unit (and the champion after) at the enemy camp.
void OrderKeptArmy()
{
    const BattleState* state = GetBattleState();
    BattleUnitManager* units = GetBattleUnitManager();
    const CUnitFormation* bold = FindActiveBattleUnit(s_boldUnit, units);
    CUnitFormation* foe = FindActiveBattleUnit(s_boldTarget, units);
    s_battleLastTick = state != nullptr ? state->tickCount : s_battleLastTick;
    if (state != nullptr && bold != nullptr && foe != nullptr && state->tickCount != s_boldLastTick) {
        s_boldLastTick = state->tickCount;
        const bool mine = bold->target == foe;
        const bool theirs = foe->target == bold;
        s_boldAimTicks[0] += mine ? 1 : 0;
        s_boldAimTicks[1] += theirs ? 1 : 0;
        s_boldAimTicks[2] += mine && theirs ? 1 : 0;
        s_boldAimTicks[3] += mine && theirs && bold->meleeList.Find(foe) != nullptr ? 1 : 0;
        if (!theirs) {
            ++s_foeAims[foe->target == nullptr ? 0 : foe->target->GetKind() == kBtlObjHeadquarters ? 1 : 2];
        }
    }
    if (state == nullptr || bold == nullptr || state->tickCount % 8 != 0) {
        return;
    }
    // An enemy officer who comes at the champion himself is the one he turns on.
    for (int slot = 0; slot < kBattleUnitSlots; ++slot) {
        CUnitFormation* u = FindActiveBattleUnit(slot, units);
        if (u != nullptr && u != foe && u->side != bold->side && u->IsActive() && u->target == bold &&
            u->entry.IsBound() && u->entry.GetBravery() >= 1 && u->troops >= 1000 &&
            (foe == nullptr || foe->target != bold || u->GetWar() > foe->GetWar())) {
            foe = u;
            s_boldTarget = slot;
            ++s_boldTurns;
        }
    }
    IBtlFocusableObj* camp = GetBattleField().GetHeadquartersObject(1 - bold->side);
    for (int slot = 0; slot < kBattleUnitSlots; ++slot) {
        CUnitFormation* u = FindActiveBattleUnit(slot, units);
        if (u == nullptr || !u->IsActive() || u->armyNumber != bold->armyNumber || u->IsLeaderOnly()) {
            continue;
        }
        IBtlFocusableObj* goal = slot == s_boldUnit && foe != nullptr && foe->IsActive() ? foe : camp;
        if (goal == nullptr || u->target == goal || !CanPlayerSelect(*u)) {
            continue;
        }
        SendUnitAt(units, *u, *goal);
        s_boldOrders += slot == s_boldUnit ? 1 : 0;
    }
}

// The function menu opened for the practice battle: its "戦闘演習" is clicked once it takes input.
void ChoosePracticeItem()
{
    Progress();
    CQorvuDisplayManager* display = GetDisplayManager();
    auto* menu = dynamic_cast<CTacKinouWin*>(display != nullptr ? display->GetActiveWindow() : nullptr);
    CButton* item = menu != nullptr ? menu->m_buttons[kPracticeItem] : nullptr;
    if (item == nullptr || !item->TakesInput() || !item->IsVisible() || host::headless::PendingInputCount() != 0 ||
        s_menuFrames++ % kNudgeFrames != 0) {
        return;
    }
    const Rect r = item->GetAbsoluteRect();
    host::headless::PushClick(r.x + r.w / 2, r.y + r.h / 2, host::TimeGetTime() + 1);
}

// The player's side of the practice battle, as its advice tells him: each of his units is sent at
// the nearest enemy unit (or the enemy camp once none stands), he picks his cards in the single
// combat that follows, and then ends the practice with "中断".
void FollowPracticeGuidance()
{
    const BattleState* state = GetBattleState();
    BattleUnitManager* units = GetBattleUnitManager();
    if (state == nullptr || units == nullptr || state->tickCount == 0) {
        return;
    }
    if (CBtlSingleCombatUI* duel = GetRunningSingleCombat()) {
        // The first card of the hand, then the confirm button (a second click would lift the card).
        ViewEvent click;
        click.code = kEventClick;
        click.id = duel->BuiltPlay().ValueCount() == 0 ? CBtlSingleCombatUI::kMyCardId : CBtlSingleCombatUI::kConfirmId;
        duel->OnEvent(click);
        return;
    }
    if (s_duelSeen) {
        CBtlMiniMapWindow* minimap = GetBattleMiniMapWindow();
        if (!s_practiceStopped && minimap != nullptr && IsBattleInputBlocked(state) == 0) {
            s_practiceStopped = true;
            ViewEvent click;
            click.code = kEventClick;
            click.id = CBtlMiniMapWindow::kRetreatId;
            minimap->OnEvent(click);
            std::printf("practice battle: ended by its stop button after the single combat\n");
            std::fflush(stdout);
        }
        return;
    }
    if (state->tickCount == s_lastBattleTick || IsBattleInputBlocked(state) != 0) {
        return;
    }
    s_lastBattleTick = state->tickCount;
    for (int slot = 0; slot < kBattleUnitSlots; ++slot) {
        CUnitFormation* u = FindActiveBattleUnit(slot, units);
        if (u == nullptr || !u->IsActive() || u->IsLeaderOnly() || !IsPlayersUnit(state, *u) || !CanPlayerSelect(*u)) {
            continue;
        }
        BattlePoint from;
        u->GetPosition(&from);
        IBtlFocusableObj* goal = nullptr;
        int64_t best = 0;
        for (int other = 0; other < kBattleUnitSlots; ++other) {
            CUnitFormation* e = FindActiveBattleUnit(other, units);
            if (e == nullptr || !e->IsActive() || e->side == u->side) {
                continue;
            }
            BattlePoint at;
            e->GetPosition(&at);
            const int64_t dx = at.x - from.x, dy = at.y - from.y;
            if (goal == nullptr || dx * dx + dy * dy < best) {
                goal = e;
                best = dx * dx + dy * dy;
            }
        }
        if (goal == nullptr) {
            goal = GetBattleField().GetHeadquartersObject(1 - u->side);
        }
        if (goal != nullptr && u->target != goal) {
            SendUnitAt(units, *u, *goal);
        }
    }
}

// Once the attended battle's windows stand, every army of the player's is handed to the computer,
// group by group, through the delegation menu's own "自動" buttons, as a player who watches does:
// left without orders, his armies would stand until the battle's time ran out.
void DelegateBattle()
{
    if (!s_battleDelegated && HandPlayerArmiesToComputer() != 0) {
        s_battleDelegated = true;
        ++s_record->battlesDelegated;
        ChooseBoldChallenge();
    }
}

// With QORVU_PLAY_SHOTS naming a folder, the first frame of every kind of window met on the way
// (and of the battle) is written there as a BMP picture, to be looked at by hand.
void WriteShot(host::WindowHandle window, const std::string& name)
{
    static int s_shotNumber = 0;
    char prefix[8];
    std::snprintf(prefix, sizeof(prefix), "%03d_", s_shotNumber++);
    WriteFrameBmp(window, GetDisplayManager()->GetScreenWidth(), GetDisplayManager()->GetScreenHeight(),
                  (std::filesystem::path(s_options.shotFolder) / (prefix + name + ".bmp")).string());
}

void TakeShotOfNewWindow(host::WindowHandle window)
{
    static std::set<std::string> s_seen;
    CQorvuDisplayManager* display = GetDisplayManager();
    CView* active = display != nullptr ? display->GetActiveWindow() : nullptr;
    std::string name = active != nullptr ? typeid(*active).name() : "screen";
    if (s_inBattle) {
        name = "battle_" + name;
    }
    std::string kept;
    for (const char c : name) {
        kept += std::isalnum(static_cast<unsigned char>(c)) || c == '_' ? c : '_';
    }
    // A window's first frames are often still fading in: the shot waits a second of frames.
    static std::string s_pending;
    static int s_pendingFrames = 0;
    if (s_seen.count(kept) != 0) {
        return;
    }
    if (kept != s_pending) {
        s_pending = kept;
        s_pendingFrames = 0;
        return;
    }
    if (++s_pendingFrames < 60) {
        return;
    }
    s_seen.insert(kept);
    WriteShot(window, kept);
}

// A modal wait nobody scripted (a message waiting for a click, a question, a result window, a
// battle's windows) is answered in turn by Enter, a button of the active window, Y, Escape and a
// right click, as a player who agrees to everything and backs out of every list; a wait that
// outlasts the limit fails the run rather than hang it.
void WatchFrames(host::WindowHandle window)
{
    if (!s_options.shotFolder.empty()) {
        TakeShotOfNewWindow(window);
    }
    if (s_choosingPractice) {
        ChoosePracticeItem();
        return;
    }
    if (s_inBattle) {
        // The war council before the battle: the player goes ahead with the plan it shows, once
        // the advisor's opening words over it have been clicked through like any message.
        CQorvuDisplayManager* display = GetDisplayManager();
        CMesWin* messages = GetMessageWindow();
        auto* council = dynamic_cast<CCouncilSceneManager*>(display != nullptr ? display->GetActiveWindow() : nullptr);
        const BattleState* before = GetBattleState();
        if (messages != nullptr && messages->IsMessageOpen() && before != nullptr && before->tickCount == 0) {
            // The advisor's words at the council, each read with a click beside it: a blind
            // nudge's Escape or right click would call the battle off.
            if (messages->IsWaiting() && host::headless::PendingInputCount() == 0) {
                host::headless::PushClick(10, 10, host::TimeGetTime() + 1);
                Progress();
            }
            return;
        }
        if (council != nullptr) {
            council->EndOk();
            ++s_record->councils;
            Progress();
            return;
        }
        // A single combat met on the way: its window plays itself out (the computer picks the
        // player's cards once his armies are handed over).
        if (CBtlSingleCombatUI* duel = GetRunningSingleCombat(); duel != nullptr && !s_duelSeen) {
            s_duelSeen = true;
            ++s_record->duels;
            s_record->practiceDuels += s_inPractice ? 1 : 0;
            const DuelFighter* f = duel->Duel().fighter;
            std::printf("single combat: unit %d (war %d, troops %d) against unit %d (war %d, troops %d)\n", f[0].unitId,
                        f[0].war, f[0].troops, f[1].unitId, f[1].war, f[1].troops);
            std::fflush(stdout);
            Progress();
        }
        // Cards left to the player (his armies not in the computer's hands when it began) are
        // picked as in the practice battle, the first of the hand and then the confirm button:
        // nothing else answers that wait, and the duel would wait for ever.
        if (CBtlSingleCombatUI* duel = GetRunningSingleCombat(); duel != nullptr && duel->Duel().autoMe == 0) {
            ViewEvent click;
            click.code = kEventClick;
            click.id =
                duel->BuiltPlay().ValueCount() == 0 ? CBtlSingleCombatUI::kMyCardId : CBtlSingleCombatUI::kConfirmId;
            duel->OnEvent(click);
            Progress();
            return;
        }
        // A nudge that opened the battle's function menu goes back to the battle: a blind click
        // there could leave for the start menu and abandon the game.
        if (auto* menu = dynamic_cast<CBtlKinouWin*>(display != nullptr ? display->GetActiveWindow() : nullptr)) {
            menu->SetResult(CBtlKinouWin::kResultBack);
            Progress();
            return;
        }
        if (s_inPractice) {
            FollowPracticeGuidance();
        } else {
            DelegateBattle();
            OrderKeptArmy();
        }
    }
    // A sortie dialog the game opens by itself (the defence of an attacked city): the player goes
    // with the troops it proposes, or stays behind the walls when it proposes none. Blind clicks
    // would open its number inputs one after another.
    CQorvuDisplayManager* shown = GetDisplayManager();
    if (auto* sortie = dynamic_cast<CShutsujinCmdDialog*>(shown != nullptr ? shown->GetActiveWindow() : nullptr)) {
        if (sortie != s_sortieConfirmed) {
            s_sortieConfirmed = sortie;
            sortie->EndOk();
        } else {
            s_sortieConfirmed = nullptr;
            sortie->EndCancel();
        }
        Progress();
        return;
    }
    s_sortieConfirmed = nullptr;
    if (++s_framesSinceProgress > s_options.stuckFrameLimit && !s_inBattle) {
        Fail("the game stopped in a wait nothing answers");
        std::fflush(stdout);
        host::QuickExit(2);
    }
    if (s_framesSinceProgress % kNudgeFrames != 0 || host::headless::PendingInputCount() != 0) {
        return;
    }
    static const int kNudgeKeys[] = {13, 0, 'Y', 27};
    const int kind = s_nudgeKind++ % 5;
    const uint32_t now = host::TimeGetTime();
    if (kind == 1 && !s_inBattle) { // the battle's own buttons would retreat or leave
        if (!ClickActiveWindowButton(now + 1)) {
            host::headless::PushClick(10, 10, now + 1);
        }
    } else if (kind < 4) {
        host::headless::PushKey(kNudgeKeys[kind], true, now + 1);
        host::headless::PushKey(kNudgeKeys[kind], false, now + 40);
    } else {
        host::headless::PushClick(10, 10, now + 1, 1);
    }
    ++s_record->nudges;
}

// The ports the run stands in on: the player's answers, the scripted main screen, the counted
// battles and events; everything else goes to the real ports.
class PlayThroughScreen final : public CForwardingMainScreen {
public:
    using CForwardingMainScreen::CForwardingMainScreen;
    // Without drawing, the windows are stand-ins and the map's operations go to the none screen.
    bool Create(MainScreenHolder* holder, bool cityScreen, int city, bool allowCommands) override
    {
        if (s_options.drawScreens) {
            return m_inner->Create(holder, cityScreen, city, allowCommands);
        }
        holder->standIn = true;
        holder->isCityScreen = cityScreen ? 1 : 0;
        return true;
    }
    void Destroy(MainScreenHolder* holder) override
    {
        if (s_options.drawScreens) {
            m_inner->Destroy(holder);
        }
        holder->window = nullptr;
        holder->standIn = false;
    }
    bool PollResult(MainScreenHolder* holder, MainScreenResult* result) override
    {
        return PollScripted(holder, result);
    }
    void LeaveScreens() override { LeaveMainScreenRecorded(); }
    // The loop sets the map up once a month start; the month start redraws it for its new month.
    void ShowForceMap(int force) override
    {
        if (!m_mapShown) {
            CountMonthStart();
            m_mapShown = true;
        }
        m_inner->ShowForceMap(force);
    }
    void CloseForceMap() override
    {
        m_mapShown = false;
        m_inner->CloseForceMap();
    }

private:
    bool m_mapShown = false;
};

class PlayThroughMenus final : public CForwardingStartMenus {
public:
    using CForwardingStartMenus::CForwardingStartMenus;
    // Straight to the title: the movies' frames would move the clock the new game is seeded from.
    void PlayOpeningMovie(int, bool) override {}
    void PlayLogoSequence() override {}
    int RunTitle() override
    {
        PlayTitle();
        return 1;
    }
    int RunStartDialog(int* scenario, int* force) override { return StartDialog(scenario, force); }
    bool ChooseSaveFile(char* name, int size, bool) override { return ChooseSavedSlot(name, size); }
};

class PlayThroughPlayer final : public CForwardingPlayerFlow {
public:
    using CForwardingPlayerFlow::CForwardingPlayerFlow;
    // Yes to every question but whether to watch a battle of a corps he has delegated: those are
    // fought unwatched (an unwatched battle between two computers can run its whole time limit).
    bool AskYesNo(const WorldNotice& notice) override { return notice.messageId != kWatchBattleMessage; }
    bool AskSpecialItems() override { return true; }
    // He spares the rulers he captures, and reads the month's reports at a glance.
    bool AskKeepCapturedRuler(int, int) override
    {
        ++s_record->capturedRulersSpared;
        Progress();
        return true;
    }
    void ShowTurnReports(std::span<const int> results) override
    {
        s_record->reportListsShown += results.empty() ? 0 : 1;
        Progress();
    }
    void PlayEndingMovie() override
    {
        ++s_record->endingMovies;
        m_inner->PlayEndingMovie();
        Progress();
    }
};

class PlayThroughBattles final : public CForwardingBattleFlow {
public:
    using CForwardingBattleFlow::CForwardingBattleFlow;
    // A delegated side's plan is left to the battle: the player takes none.
    int PickBattleHisaku(int) override
    {
        ++s_record->battlePlanPicks;
        return -1;
    }
    int StartArmyBattle(const int* setup, const int* strategies, bool resultOnly) override
    {
        return CountedBattle(setup, strategies, resultOnly);
    }
    int RunSampleBattle(bool inOnlineMode) override { return CountedSampleBattle(inOnlineMode); }
};

class PlayThroughSound final : public CForwardingEventsAndSound {
public:
    using CForwardingEventsAndSound::CForwardingEventsAndSound;
    int RunEventTrigger(int type, int force, int rank, int kind) override
    {
        return CountedEventTrigger(type, force, rank, kind);
    }
};

} // namespace

uint32_t HashWorld()
{
    uint32_t h = 2166136261u;
    for (uint8_t b : GetGameData()->WriteSaveBuffer()) {
        h = (h ^ b) * 16777619u;
    }
    return h;
}

std::vector<int> ListDefaultScenarios()
{
    std::vector<int> out;
    for (int n = 1; n <= 8; ++n) {
        char name[40];
        std::snprintf(name, sizeof(name), "Scenario\\Scenario%d.dat", n);
        char local[1024] = {};
        std::error_code error;
        if (host::MapToLocalPath(MakeModulePath(name), local, sizeof(local)) && std::filesystem::exists(local, error) &&
            IsScenarioAvailable(n) != 0) {
            out.push_back(n);
        }
    }
    return out;
}

int HandPlayerArmiesToComputer()
{
    CBtlIninMenu* menu = GetDelegationMenu();
    BattleState* state = GetBattleState();
    // After the first tick: the set-up hands every group to the player before it.
    if (menu == nullptr || menu->m_built == 0 || state == nullptr || state->tickCount == 0) {
        return 0;
    }
    const int page = menu->m_page;
    for (int army = 0; army < kBattleArmySlots; ++army) {
        if (IsPlayerArmy(state, army) == 0) {
            continue;
        }
        menu->m_page = army;
        for (int group = 0; group < CBtlIninMenu::kGroups; ++group) {
            ViewEvent click;
            click.code = kEventClick;
            click.id = CBtlIninMenu::kFirstButtonId + group; // the group's first button: automatic
            menu->OnEvent(click);
        }
    }
    menu->m_page = page;
    return 1;
}

int RunPlayThrough(const PlayThroughOptions& options, PlayThroughRecord* record)
{
    s_options = options;
    s_record = record;
    s_scenarios = ListDefaultScenarios();
    s_nextScenario = 0;
    s_inGame = false;
    s_practiceVisited = false;
    Progress();
    if (s_scenarios.empty()) {
        Fail("no default scenario beside the program");
        return 0;
    }

    s_realScreen = &GetMainScreen();
    s_realMenus = &GetStartMenus();
    s_realPlayer = &GetPlayerFlow();
    s_realBattles = &GetBattleFlow();
    s_realSound = &GetEventsAndSound();
    PlayThroughScreen screen(options.drawScreens ? *s_realScreen : GetNoneMainScreen());
    PlayThroughMenus menus(*s_realMenus);
    PlayThroughPlayer player(*s_realPlayer);
    PlayThroughBattles battles(*s_realBattles);
    PlayThroughSound sound(*s_realSound);
    SetMainScreen(&screen);
    SetStartMenus(&menus);
    SetPlayerFlow(&player);
    SetBattleFlow(&battles);
    SetEventsAndSound(&sound);
    FixGameClock(kSeedClock);
    host::headless::SetIdleClockStep(16);
    const DiplomacyPlayerSide realSide = GetDiplomacyPlayerSide();
    GetDiplomacyPlayerSide().propose = &ProposeAlliance;
    GetDiplomacyPlayerSide().answer = &AcceptProposal;
    s_nudgeKind = 0;
    s_buttonTurn = 0;
    host::headless::SetPresentObserver(&WatchFrames);
    SetPlayerPort(&s_player);
    const int ran = RunGame();
    InstallPlayerPort();
    host::headless::SetPresentObserver(nullptr);
    SetMainScreen(s_realScreen);
    SetStartMenus(s_realMenus);
    SetPlayerFlow(s_realPlayer);
    SetBattleFlow(s_realBattles);
    SetEventsAndSound(s_realSound);
    SetMonthStartLimit(-1);
    FixGameClock(-1);
    GetDiplomacyPlayerSide() = realSide;
    return ran == 1 && s_nextScenario == s_scenarios.size() ? 1 : 0;
}

void WriteFrameBmp(host::WindowHandle window, int width, int height, const std::string& path)
{
    const int rowBytes = (width * 3 + 3) & ~3;
    std::vector<uint8_t> file(size_t(54 + rowBytes * height));
    auto put32 = [&file](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            file[at + size_t(i)] = uint8_t(v >> (8 * i));
        }
    };
    file[0] = 'B';
    file[1] = 'M';
    put32(2, uint32_t(file.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, uint32_t(width));
    put32(22, uint32_t(height));
    put32(26, 1 | (24 << 16));
    for (int y = 0; y < height; ++y) {
        uint8_t* row = &file[size_t(54 + (height - 1 - y) * rowBytes)];
        for (int x = 0; x < width; ++x) {
            const uint32_t c = host::headless::FramePixel(window, x, y);
            row[x * 3] = uint8_t(c);
            row[x * 3 + 1] = uint8_t(c >> 8);
            row[x * 3 + 2] = uint8_t(c >> 16);
        }
    }
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
}

std::vector<std::string> FindMemoryFaultLines(const std::string& logText)
{
    std::vector<std::string> out;
    std::istringstream in(logText);
    for (std::string line; std::getline(in, line);) {
        // After the time stamp's tab, or at the start of a line written before the log was open.
        const size_t tab = line.find('\t');
        if (line.compare(tab == std::string::npos ? 0 : tab + 1, 7, "memory:") == 0) {
            out.push_back(line);
        }
    }
    return out;
}

std::vector<std::string> FindMissingDataLines(const std::string& logText)
{
    // A step skipped for want of a port, or a port asked while none was installed, is a missing
    // part of the game as much as a missing file.
    static const char* const kMarks[] = {
        "failed(err",        "missing",          "not found",          "no such", "could not be read",
        "cannot be read",    "unknown message",  "no message",         "absent",  "the step is skipped",
        "no port installed", "with no port set", "with none installed"};
    // The user's own files (the officer editor's faces, the system data of a first run) may be absent.
    static const char kUserFolder[] = "\\VarnikOstrel\\Qorvu\\";
    std::vector<std::string> out;
    size_t start = 0;
    while (start < logText.size()) {
        size_t end = logText.find('\n', start);
        if (end == std::string::npos) {
            end = logText.size();
        }
        const std::string line = logText.substr(start, end - start);
        if (line.find(kUserFolder) != std::string::npos) {
            start = end + 1;
            continue;
        }
        for (const char* mark : kMarks) {
            if (line.find(mark) != std::string::npos) {
                out.push_back(line);
                break;
            }
        }
        start = end + 1;
    }
    return out;
}
