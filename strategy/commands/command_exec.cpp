/*
 * Turns command records into effects: a static context holds one action object per record type,
 * and RunActionUnit looks up a record's action by type and runs it. A force's turn goes through a
 * travel phase (types 10 to 13) and a work phase (types 2 to 9), each collecting its records,
 * ordering them and running them one by one; types 0 and 1 have passes of their own. Scheme damage
 * to loyalty gathers in a shared tally, opened before the work phase's first record and applied
 * after its last. The creators at the end fill free records for later runs.
 */
#include "strategy/commands/command_exec.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "game/game.h"
#include "game/game_ports.h"
#include "game/main_screen.h"
#include "platform/err_log_file.h"
#include "strategy/commands/command_messages.h"
#include "strategy/commands/project_actions.h"
#include "strategy/commands/scheme_action.h"
#include "strategy/commands/search_actions.h"
#include "strategy/commands/travel_actions.h"
#include "strategy/commands/travel_summary.h"
#include "world/action_unit.h"
#include "world/adjust_param.h"
#include "world/city.h"
#include "world/district.h"
#include "world/force.h"
#include "world/house.h"
#include "world/person.h"
#include "world/person_tables.h"
#include "world/random.h"
#include "world/reference_tables.h"
#include "world/rules/command_rules.h"
#include "world/rules/force_end.h"
#include "world/rules/items_growth.h"
#include "world/rules/person_status.h"

namespace {

constexpr int kTroopCap = 1'000'000;
constexpr int kFameCap = 9999;
// Upper bound on the records ReleasePersonFromCommands cancels for one person, so that its loop
// ends even if a record stays attached.
constexpr int kReleaseLimit = 256;

// Must agree with the slot order in InitCommandActions, where 10 to 13 are gaikou, yusou, idou and
// kikan.
bool IsTravelType(int type)
{
    return type >= 10 && type <= 13;
}

// Types 0 and 1 are in neither range, so neither phase of a force's turn picks them up.
bool IsWorkType(int type)
{
    return type >= 2 && type <= 9;
}

// Types 0, 1, 2 and 9: the posted officer's yield, every month until he gets another post.
class CPostedYieldAction : public CCmdActionBase {
public:
    int Execute(CActionUnit* record, MainScreenHolder*) override
    {
        if (record == nullptr) {
            return kExecNoMember;
        }
        // The facility comes from the officer's present posting, not from the record, so the yield
        // is booked where he works now.
        const CPerson* officer = record->GetFirstMember();
        const CHouse* house = officer == nullptr ? nullptr : GetHouse(officer->GetWorkHouseIndex());
        if (officer == nullptr || house == nullptr || house->IsEmpty()) {
            Cancel(record); // an orphaned record never blocks its officer
            return kExecNoMember;
        }
        RecordHouseYield(record, house->GetIndex());
        return kExecFinished;
    }
};

class CHaizokuAction : public CCmdActionBase {
public:
    int Execute(CActionUnit*, MainScreenHolder*) override { return kExecFinished; }
};

// The table points at the action members of this same object, so a copied context would hold
// pointers into the old one.
struct CommandExecContext {
    CCmdActionBase* table[kCommandActionSlots] = {};
    CPostedYieldAction money, food, bohei, jyunsatsu;
    CStraegySeizouCmdAction seizou;
    CStraegyKeiryakuCmdAction keiryaku;
    CStraegyTansakuCmdAction tansaku;
    CStraegyTouyouCmdAction touyou;
    CStraegyHisakuKaihatsuCmdAction hisakuKaihatsu;
    CStraegyKenkyuuCmdAction kenkyuu;
    CStraegyGaikouCmdAction gaikou;
    CStraegyYusouCmdAction yusou;
    CStraegyIdouCmdAction idou;
    CStraegyKikanCmdAction kikan;
    CHaizokuAction haizoku;
    PlotLoyaltyTally plots;
    bool initialised = false;
};

CommandExecContext s_context;

// Fills the table on first use, so the entry points without a table parameter work before any
// explicit InitCommandActions call.
CommandActionTable Table()
{
    if (!s_context.initialised) {
        InitCommandActions();
    }
    return s_context.table;
}

// Gives null both for a type outside the table and for the slots from 14 up, which have no action;
// callers must test for it.
CCmdActionBase* ActionFor(CommandActionTable table, int type)
{
    if (table == nullptr || type < 0 || type >= kCommandActionSlots) {
        return nullptr;
    }
    return table[type];
}

int PersonCity(const CPerson* person)
{
    return person == nullptr ? -1 : person->GetCityIndex();
}

CActionUnit* CreatePosted(int type, const PostRequest& request)
{
    // The person is checked before a record is taken, so a bad request uses none up. District and
    // city are the officer's own, not looked up from the facility.
    const CPerson* person = GetPerson(request.person);
    if (person == nullptr) {
        return nullptr;
    }
    CActionUnit* record = TakeFreeActionUnit();
    if (record == nullptr) {
        return nullptr;
    }
    const int members[5] = {request.person, -1, -1, -1, -1};
    record->FillWithFacility(type, members, person->GetDistrictIndex(), PersonCity(person), -1, 0, false, 0, 0, 0,
                             false, request.houseSlot, 0, -1);
    return record;
}

std::vector<CActionUnit*> CollectRecords(bool (*typeTest)(int), int force)
{
    // The pointers are gathered before anything runs, so callers can sort them and run actions
    // that release records without disturbing the table scan.
    std::vector<CActionUnit*> list;
    for (int i = 0; i < kActionUnitCount; ++i) {
        CActionUnit* record = GetActionUnit(i);
        if (record != nullptr && !record->IsFree() && typeTest(record->GetType()) && record->BelongsToForce(force)) {
            list.push_back(record);
        }
    }
    return list;
}

constexpr int kWorkGroups = 11;
constexpr int kGroupSearch = 3;
constexpr int kGroupRecruit = 4;
constexpr int kGroupConscription = 5;

// The working rating of the officer posted at the record's first work facility, in the ability
// its design names; 0 without facility, officer or design.
int WorkingRating(const CActionUnit* record)
{
    int houses[5] = {-1, -1, -1, -1, -1};
    if (record->GetWorkHouses(houses) <= 0) {
        return 0;
    }
    const CHouse* house = GetHouse(houses[0]);
    const CPerson* officer = house == nullptr ? nullptr : house->GetPostedPerson();
    if (officer == nullptr || house->GetDesign() == nullptr) {
        return 0;
    }
    return GetDesignAbility(officer, house->GetDesign());
}

// One corps' work records, by type group; search and recruitment by city and the best worker
// first, conscription by city and record index, every other group in list order.
void ExecuteDistrictWork(MainScreenHolder* screen, CommandActionTable table, const std::vector<CActionUnit*>& list)
{
    std::vector<CActionUnit*> buckets[kWorkGroups];
    for (CActionUnit* record : list) {
        const int group = record->GetTypeGroup();
        // A record whose type group lies outside 0 to 10 enters no bucket and is not run in this
        // phase.
        if (group >= 0 && group < kWorkGroups) {
            buckets[group].push_back(record);
        }
    }
    // Groups run in ascending order, and each is rated and sorted only when its turn comes.
    // Recruitment ratings are therefore read after the search records have already run.
    for (int group = 0; group < kWorkGroups; ++group) {
        std::vector<CActionUnit*>& bucket = buckets[group];
        if (group == kGroupSearch || group == kGroupRecruit) {
            std::vector<std::pair<CActionUnit*, int>> rated;
            for (CActionUnit* record : bucket) {
                rated.emplace_back(record, WorkingRating(record));
            }
            // Records of (city 4, rating 70), (city 2, rating 50) and (city 2, rating 80) run as
            // 2/80, 2/50, 4/70. The stable sort keeps equals in list order, so the outcome does
            // not vary between runs.
            std::stable_sort(rated.begin(), rated.end(), [](const auto& a, const auto& b) {
                if (a.first->GetCityIndex() != b.first->GetCityIndex()) {
                    return a.first->GetCityIndex() < b.first->GetCityIndex();
                }
                return a.second > b.second;
            });
            for (size_t i = 0; i < rated.size(); ++i) {
                bucket[i] = rated[i].first;
            }
        } else if (group == kGroupConscription) {
            std::stable_sort(bucket.begin(), bucket.end(), [](const CActionUnit* a, const CActionUnit* b) {
                if (a->GetCityIndex() != b->GetCityIndex()) {
                    return a->GetCityIndex() < b->GetCityIndex();
                }
                return a->GetIndex() < b->GetIndex();
            });
        }
        for (CActionUnit* record : bucket) {
            RunActionUnit(record, table, screen);
        }
    }
}

// The window the work phase runs over, for the marks of finished constructions.
MainScreenHolder* s_workScreen = nullptr;

// The callback receives only the city flags, so the screen reaches it through s_workScreen, which
// is set just around the AdvanceDistrictConstructions call.
void MarkFinishedConstructions(const int* cityFlags)
{
    GetMainScreen().BlinkMarkedCities(s_workScreen, cityFlags);
}

void ElectGovernors(int force)
{
    for (int c = 0; c < kCityCount; ++c) {
        const CCity* city = GetCity(c);
        // The test against -1 keeps a call without a force from matching cities that report no
        // owner.
        if (city != nullptr && city->GetForceIndex() == force && force != -1) {
            RefreshCityGovernor(c);
        }
    }
}

} // namespace

void CCmdActionBase::Cancel(CActionUnit* record)
{
    // A free record is left alone, so cancelling the same record twice does not move its former
    // members again.
    if (record == nullptr || record->IsFree()) {
        return;
    }
    // The members are sent back before the release, while the record still names them and their
    // city.
    for (int m = 0; m < 5; ++m) {
        if (CPerson* person = record->GetMember(m); person != nullptr) {
            person->SetLocation(record->GetCityIndex());
        }
    }
    record->Release();
}

void CCmdActionBase::RecordHouseYield(CActionUnit* record, int houseSlot)
{
    const CHouse* house = GetHouse(houseSlot);
    // Facility slots are numbered city by city, so the quotient is the city: with n slots per
    // city, slots 0 to n-1 belong to city 0 and slot n is the first of city 1.
    const CCity* city = GetCity(houseSlot / kHouseSlotsPerCity);
    CDistrict* district = city == nullptr ? nullptr : city->GetDistrict();
    CForce* force = district == nullptr ? nullptr : GetForce(district->GetForceIndex());
    CResult* result = GetResultTable()->GetResult(houseSlot);
    if (house == nullptr || district == nullptr || force == nullptr || result == nullptr || record == nullptr) {
        return;
    }
    const CPerson* officer = record->GetFirstMember();
    // The bonus needs both the officer's skill 2 and room left for resource 3 in the city. It
    // matters for output kinds 0 and 1 only, giving grade 3 and one point of fame.
    const bool bonus = officer != nullptr && officer->HasSkill(2) && city->GetResourceRoom(3) != 0;
    const int kind = house->GetOutputKind();
    int amount = 0;
    int second = 0;
    int grade = 2;
    switch (kind) {
    // For kinds 0 and 1 the amount is only written to the result below; kinds 2 and 3 also add
    // theirs to the city's troops or the force's fame right here.
    case 0:
    case 1:
        amount = house->GetNetYield(kind);
        grade = bonus ? 3 : 2;
        break;
    case 2: {
        CCity* mutableCity = GetCity(city->GetIndex());
        // The yield is cut to the room under the cap: with 998,000 troops and a yield of 5,000,
        // only 2,000 are added and reported. The inner max keeps the upper bound from falling
        // below 0, which std::clamp requires.
        amount = std::clamp(house->GetNetYield(2), 0, std::max(kTroopCap - city->GetTroops(), 0));
        mutableCity->AddTroops(amount);
        break;
    }
    case 3:
        // Same cut against the fame cap: at 9,990 a yield of 15 adds 9.
        amount = std::clamp(house->GetNetYield(3), 0, std::max(kFameCap - force->GetFameBase(), 0));
        force->SetFameBase(force->GetFameBase() + amount);
        second = house->GetLevel() * GetAdjustParamValue(387);
        break;
    // Any other output kind returns before the result is touched, so the slot keeps what it held.
    default:
        return;
    }
    if (bonus && (kind == 0 || kind == 1)) {
        force->SetFameBase(force->GetFameBase() + 1);
    }
    result->SetDesign(house->GetDesignIndex());
    result->SetDistrict(city->GetDistrictIndex());
    result->SetPerson(officer == nullptr ? -1 : officer->GetId());
    result->SetOutcome(grade);
    result->SetValue(amount);
    result->SetSecondValue(second);
}

CommandActionTable InitCommandActions()
{
    CommandExecContext& c = s_context;
    std::fill(std::begin(c.table), std::end(c.table), nullptr);
    // The position in this list is the record type, so reordering it would send records to the
    // wrong action; seizou, for example, must stay at index 3.
    CCmdActionBase* const actions[kCommandTypeCount] = {
        &c.money,   &c.food,   &c.bohei,     &c.seizou, &c.keiryaku, &c.hisakuKaihatsu, &c.kenkyuu,
        &c.tansaku, &c.touyou, &c.jyunsatsu, &c.gaikou, &c.yusou,    &c.idou,           &c.kikan};
    std::copy(std::begin(actions), std::end(actions), c.table);
    // Only the acting force is cleared here; the points and their total are zeroed by Begin.
    c.plots.force = -1;
    c.initialised = true;
    return c.table;
}

bool IsLeaveRequested()
{
    const int leave = GetGame()->GetLeaveRequest();
    return leave == kLeaveReturnToTitle || leave == kLeaveGameEnd;
}

int RunActionUnit(CActionUnit* record, CommandActionTable table, MainScreenHolder* screen)
{
    // Checked for each record, so a leave request raised while one command runs stops all those
    // after it in the same phase.
    if (IsLeaveRequested()) {
        return kExecAborted;
    }
    if (record == nullptr || record->IsFree()) {
        return kExecNoMember;
    }
    const int type = record->GetType();
    CCmdActionBase* action = ActionFor(table, type);
    if (action == nullptr) {
        LogLine("command record: no action for its type");
        return kExecNoMember;
    }
    // The member ids are copied first because the action may release the record, and the seeding
    // after it still needs them.
    int members[5];
    for (int m = 0; m < 5; ++m) {
        members[m] = record->GetMemberId(m);
    }
    const int result = action->Execute(record, screen);
    // Every record leaves the generator seeded from the date, its type and its members.
    for (int m = 0; m < 5; ++m) {
        // Empty member slots are passed over. The early returns above never get here, so a refused
        // record does not touch the generator.
        if (GetPerson(members[m]) != nullptr) {
            SeededRandom(100, type, members[m], 0, 0);
        }
    }
    return result;
}

void CancelActionUnitOfType(CActionUnit* record, CommandActionTable table)
{
    if (record == nullptr || record->IsFree()) {
        return;
    }
    // Goes through the virtual Cancel, so an action with its own way of undoing a command is
    // respected. A record whose type has no action stays as it is.
    if (CCmdActionBase* action = ActionFor(table, record->GetType()); action != nullptr) {
        action->Cancel(record);
    }
}

void ReleasePersonFromCommands(int personId, CommandActionTable table)
{
    const CPerson* person = GetPerson(personId);
    // The person is asked again on each pass, since a cancel is what detaches his record. A record
    // without an action is not cancelled and would be returned again and again; the limit ends
    // that case.
    for (int n = 0; person != nullptr && n < kReleaseLimit; ++n) {
        CActionUnit* record = person->GetActionUnit();
        if (record == nullptr) {
            return;
        }
        CancelActionUnitOfType(record, table);
    }
}

void ExecuteMoneyRecords(CommandActionTable table)
{
    // Covers the records of all forces in index order; free ones that still carry the type are
    // refused by RunActionUnit.
    for (int i = 0; i < kActionUnitCount; ++i) {
        CActionUnit* record = GetActionUnit(i);
        if (record != nullptr && record->GetType() == kActionGetMoney) {
            RunActionUnit(record, table, nullptr);
        }
    }
}

void ExecuteFoodRecords(CommandActionTable table)
{
    for (int i = 0; i < kActionUnitCount; ++i) {
        CActionUnit* record = GetActionUnit(i);
        if (record != nullptr && record->GetType() == kActionGetFood) {
            RunActionUnit(record, table, nullptr);
        }
    }
}

void ExecuteTravelPhase(CommandActionTable table, int force, MainScreenHolder* screen)
{
    std::vector<CActionUnit*> list = CollectRecords(&IsTravelType, force);
    if (list.empty()) {
        return;
    }
    // Within one type group, records with a ruler among their members run first; the rest keep
    // their table order.
    std::stable_sort(list.begin(), list.end(), [](const CActionUnit* a, const CActionUnit* b) {
        if (a->GetTypeGroup() != b->GetTypeGroup()) {
            return a->GetTypeGroup() < b->GetTypeGroup();
        }
        return a->HasRulerMember() && !b->HasRulerMember();
    });
    // The summaries are emptied before the first record and flushed after the last, so each report
    // covers exactly this force's phase.
    ResetTravelSummaries();
    for (CActionUnit* record : list) {
        RunActionUnit(record, table, screen);
    }
    FlushMoveSummary();
    FlushTransportSummary();
    // Comes last because the journeys may have changed which officers are in a city. With no
    // travel records the function has already returned and no governor is refreshed.
    ElectGovernors(force);
}

void ExecuteWorkPhase(int force, MainScreenHolder* screen, CommandActionTable table)
{
    std::vector<int> districts;
    for (int d = 0; d < kDistrictCount; ++d) {
        const CDistrict* district = GetDistrict(d);
        if (district != nullptr && district->GetForceIndex() == force && force != -1) {
            districts.push_back(d);
        }
    }
    if (districts.empty()) {
        return;
    }
    // The player's ruler's corps first, the others in index order.
    std::stable_partition(districts.begin(), districts.end(),
                          [](int d) { return GetDistrict(d)->IsPlayerRulerDistrict(); });
    // Begin and Apply enclose the loop over all corps, so points against one person from several
    // corps add up before they are turned into a loss.
    GetPlotLoyaltyTally().Begin(force);
    for (int d : districts) {
        // The list is built anew for each corps, after the previous corps' work has run, so
        // records released by that work are not picked up.
        std::vector<CActionUnit*> list;
        for (int i = 0; i < kActionUnitCount; ++i) {
            CActionUnit* record = GetActionUnit(i);
            if (record != nullptr && !record->IsFree() && IsWorkType(record->GetType()) && record->IsOfDistrict(d)) {
                list.push_back(record);
            }
        }
        // Last turn's building sites stand finished before this turn's work runs in them.
        FinishDistrictConstructions(d);
        ExecuteDistrictWork(screen, table, list);
        s_workScreen = screen;
        // New progress is made only after the work has run, so a site completed by this step was
        // not yet finished for this turn's commands.
        AdvanceDistrictConstructions(d, &MarkFinishedConstructions);
        s_workScreen = nullptr;
    }
    GetPlotLoyaltyTally().Apply();
}

void ExecuteForceMovesNow(CommandActionTable table, int force)
{
    for (int i = 0; i < kActionUnitCount; ++i) {
        CActionUnit* record = GetActionUnit(i);
        if (record == nullptr || (record->GetType() != kActionIdou && record->GetType() != kActionReturn) ||
            !record->BelongsToForce(force)) {
            continue;
        }
        // A move with 3 months to go is set to 1 before it runs; values of 1 or less stand.
        if (record->GetMonthsRemaining() > 1) {
            record->SetMonthsRemaining(1);
        }
        const CPerson* first = record->GetFirstMember();
        // A move led by a ruler is cancelled, not hurried: he is put back in the record's city.
        if (first != nullptr && first->IsRuler()) {
            CancelActionUnitOfType(record, table);
        } else {
            RunActionUnit(record, table, nullptr);
        }
    }
    ElectGovernors(force);
}

void ExecuteForceCommands(int force, MainScreenHolder* holder)
{
    ExecuteTravelPhase(Table(), force, holder);
}

void ExecuteDistrictCommands(int force, MainScreenHolder* holder)
{
    // RunActionUnit would stop the records by itself, but the construction steps and the loyalty
    // tally of the work phase would still go ahead; this test skips them too.
    if (!IsLeaveRequested()) {
        ExecuteWorkPhase(force, holder, Table());
    }
}

PlotLoyaltyTally& GetPlotLoyaltyTally()
{
    return s_context.plots;
}

void PlotLoyaltyTally::Begin(int actingForce)
{
    force = actingForce;
    std::fill(std::begin(points), std::end(points), 0);
    total = 0;
}

void PlotLoyaltyTally::Add(int person, int n)
{
    // Ids out of range are dropped before the total is raised, so total stays the sum of points,
    // on which the early stop in Apply relies.
    if (person < 0 || person >= kPersonCount) {
        return;
    }
    points[person] += n;
    total += n;
}

void PlotLoyaltyTally::Apply()
{
    const CForce* acting = GetForce(force);
    // The points are not cleared here, so this must run once for each Begin; a second call would
    // lower the same loyalties again.
    if (total <= 0 || acting == nullptr || !acting->IsValid()) {
        return;
    }
    const int hisaku = acting->GetActiveHisaku();
    // Without a valid active plan the whole loss is dropped, not just the messages that name the
    // plan.
    if (GetHisakuTable()->GetHisaku(hisaku) == nullptr) {
        return;
    }
    // Kept at 1 or more so that a parameter of 0 cannot cause a division by zero.
    const int divisor = std::max(GetAdjustParamValue(65), 1);
    const CForce* player = GetPlayerForce();
    const int playerIndex = player == nullptr ? -1 : player->GetIndex();
    const bool playersOwn = playerIndex != -1 && force == playerIndex;
    int ourVictims = 0;
    int playerVictims = 0;
    int walked = 0;
    // Stops as soon as the points seen reach the total, since nobody after that can have any.
    for (int id = 0; id < kPersonCount && walked < total; ++id) {
        if (points[id] == 0) {
            continue;
        }
        walked += points[id];
        CPerson* person = GetPerson(id);
        if (person == nullptr) {
            continue;
        }
        // Any points cost at least 1 and at most 10 loyalty, but no more than the person has. With
        // a divisor of 10, 45 points cost 4, 3 points cost 1 and 250 points cost 10; someone with
        // loyalty 2 loses 2 at most.
        const int loss = std::min(std::clamp(points[id] / divisor, 1, 10), std::max(person->GetLoyaltyField(), 0));
        person->SetLoyalty(person->GetLoyaltyField() - loss);
        // Persons without a corps lose loyalty as well but are not counted in either message.
        if (player != nullptr && person->GetDistrictIndex() != -1) {
            ourVictims += playersOwn ? 1 : 0;
            playerVictims += person->GetForceIndex() == playerIndex ? 1 : 0;
        }
    }
    CPerson* ruler = player == nullptr ? nullptr : GetPerson(player->GetRulerId());
    if (ourVictims > 0) {
        CCommandMessage(10140).Hisaku(0, hisaku).Number(0, ourVictims).ShowBy(ruler);
    }
    if (playerVictims > 0) {
        CCommandMessage(10141)
            .Force(0, force)
            .Force(1, playerIndex)
            .Hisaku(0, hisaku)
            .Number(0, playerVictims)
            .ShowBy(ruler);
    }
}

CActionUnit* CreateMoneyRecord(const PostRequest& request)
{
    return CreatePosted(kActionGetMoney, request);
}

CActionUnit* CreateFoodRecord(const PostRequest& request)
{
    return CreatePosted(kActionGetFood, request);
}

CActionUnit* CreateBoheiRecord(const PostRequest& request)
{
    return CreatePosted(kActionBohei, request);
}

CActionUnit* CreateJyunsatsuRecord(const PostRequest& request)
{
    return CreatePosted(kActionJyunsatsu, request);
}

CActionUnit* CreateSeizouRecord(int person, int weaponKind, int houseSlot)
{
    CActionUnit* record = CreatePosted(kActionSeizou, {person, houseSlot});
    if (record != nullptr) {
        // The weapon kind travels in the record's target field.
        record->SetTarget(weaponKind);
    }
    return record;
}

CActionUnit* CreateIdouRecord(const MoveRequest& request)
{
    // Both ids are checked before a record is taken, so a refused request leaves the table
    // unchanged.
    if (GetPerson(request.leader) == nullptr || GetCity(request.targetCity) == nullptr) {
        return nullptr;
    }
    CActionUnit* record = TakeFreeActionUnit();
    if (record == nullptr) {
        return nullptr;
    }
    const int members[5] = {request.leader, -1, -1, -1, -1};
    record->Fill(kActionIdou, members, request.district, request.city, request.targetCity, request.turns, false, 0, 0,
                 0, false, nullptr, 0, -1);
    return record;
}

CActionUnit* TakeFreeActionUnit()
{
    CActionUnit* record = FindFreeActionUnit(GetActionUnitTable());
    if (record == nullptr) {
        LogLine("command record: none free");
        return nullptr;
    }
    // Saved around Reset, which clears the record's index along with the rest.
    const int index = record->GetIndex();
    record->Reset();
    record->SetIndex(index);
    return record;
}

void ResetCommandExec()
{
    InitCommandActions();
    ResetTravelSummaries();
}

void RunCollectMoneyAction(int record)
{
    CActionUnit* unit = GetActionUnit(record);
    if (unit == nullptr || unit->IsFree() ||
        (unit->GetType() != kActionGetMoney && unit->GetType() != kActionGetFood)) {
        return;
    }
    RunActionUnit(unit, Table(), nullptr);
}

void RunForceMoneyAction(int force)
{
    for (int i = 0; i < kActionUnitCount; ++i) {
        CActionUnit* unit = GetActionUnit(i);
        if (unit == nullptr || unit->IsFree() || unit->GetType() != kActionGetMoney || !unit->BelongsToForce(force)) {
            continue;
        }
        const CPerson* officer = unit->GetFirstMember();
        const CHouse* house = officer == nullptr ? nullptr : GetHouse(officer->GetWorkHouseIndex());
        // The action books whatever facility the officer now works at, so a type 0 record can
        // stand for another output kind; only kind 0 may pass here.
        if (house != nullptr && !house->IsEmpty() && house->GetOutputKind() != 0) {
            continue;
        }
        RunActionUnit(unit, Table(), nullptr); // an orphaned record is cancelled by the action
    }
}
