/*
 * Turns a loaded scenario into the starting state of a game. StartNewGame checks its arguments,
 * marks the player's force, orders the turns, repairs the ties between persons, copies the chosen
 * settings into the game record, then places people, funds and items. The order matters: removed
 * officers must be out of play before ties are repaired, brotherhoods can be settled only after
 * every person is fixed up, and later steps read the settings back from the game record. The world
 * links are rebuilt at the end, after the direct changes to the records.
 */
#include "game/new_game.h"

#include "game/game.h"
#include "game/game_ports.h"
#include "world/city.h"
#include "world/district.h"
#include "world/force.h"
#include "world/game_data.h"
#include "world/house.h"
#include "world/person.h"
#include "world/random.h"
#include "world/record_bits.h"
#include "world/reference_tables.h"
#include "world/rules/city_distance.h"
#include "world/rules/force_end.h"
#include "world/rules/items_growth.h"
#include "world/rules/person_status.h"
#include "world/rules/rule_notice.h"
#include "world/rules/succession.h"
#include "world/world_links.h"

namespace {

constexpr int kNoSwornBrother = 0xFFF;

CForce* ExistingForce(int index)
{
    CForce* force = GetForce(index);
    return force != nullptr && force->IsValid() ? force : nullptr;
}

CPerson* ValidPerson(int id)
{
    CPerson* person = GetPerson(id);
    return person != nullptr && person->IsValid() ? person : nullptr;
}

// The ties between persons are tested against the table, not against validity: an id inside
// the table names a person even when its record is empty.
int StatusOf(int id)
{
    const CPerson* person = GetPerson(id);
    return person != nullptr ? person->GetStatus() : -1;
}

// Treats the emperor status like death for brotherhoods, likes and dislikes. Spouse ties are cut
// only by death itself.
bool IsGone(int status)
{
    return status == kStatusDead || status == kStatusEmperor;
}

void ChangeStatus(int id, int status, int location, int quiet)
{
    ChangePersonStatus(id, status, location, quiet);
}

} // namespace

// Drops entries whose force has no ruler, then offers each valid force to the order, including
// those already listed.
void UpdateTurnOrder()
{
    CGameData* world = GetGameData();
    for (int i = kTurnOrderLength - 1; i >= 0; --i) {
        const int id = world->GetTurnOrderEntry(i);
        const CForce* force = GetForce(id);
        if (force != nullptr && force->GetRulerId() == -1) {
            RemoveForceFromTurnOrder(id);
        }
    }
    for (int f = 0; f < kForceCount; ++f) {
        if (ExistingForce(f) != nullptr) {
            AddForceToTurnOrder(f);
        }
    }
}

namespace {

void ShuffleTurnOrder()
{
    CGameData* world = GetGameData();
    CRecordView game = world->Game();
    int n = 0;
    for (int i = 0; i < kTurnOrderLength; ++i) {
        if (ExistingForce(world->GetTurnOrderEntry(i)) != nullptr) {
            ++n;
        }
    }
    // Swaps n pairs of places among the first n entries, so the valid forces are expected to sit
    // there without gaps. The second draw of one step has the same arguments as the first draw of
    // the next: with three forces the swaps use draws 0 and 1, 1 and 2, 2 and 3. With no force the
    // loop does not run, so n - 1 is never used as a range.
    for (int m = 0; m < n; ++m) {
        const int i = SeededRandom(uint32_t(n - 1), m, 0, 0, 0);
        const int j = SeededRandom(uint32_t(n - 1), m + 1, 0, 0, 0);
        const int a = world->GetTurnOrderEntry(i);
        const int b = world->GetTurnOrderEntry(j);
        // The turn order occupies one word per entry from word 26 of the game record.
        game.SetWord(26 + i, uint32_t(ClampId(b, kForceCount - 1)));
        game.SetWord(26 + j, uint32_t(ClampId(a, kForceCount - 1)));
    }
}

void RemoveFemaleOfficers()
{
    for (int id = 800; id <= 899; ++id) {
        CPerson* person = ValidPerson(id);
        if (person == nullptr || person->GetStatus() == kStatusDead) {
            continue;
        }
        ChangeStatus(id, kStatusDead, -1, 0);
        person->SetDistrictIndex(-1);
        // Written directly after the regular status change has done its work. The later fix-up
        // then sees these officers as gone and clears the likes and dislikes that name them.
        person->SetStatusField(kStatusEmperor); // out of play
    }
}

// Needs a valid person, as the record is used unchecked. Ties to the dead are cut for everyone;
// new ties, loyalty and a city are given only to added persons.
void FixUpPerson(int scenario, int p)
{
    CPerson* person = GetPerson(p);
    const bool added = IsAddedPersonId(p);
    int status = person->GetStatus();
    if (!IsGone(status)) {
        for (int s = 0; s < 3; ++s) {
            if (StatusOf(person->GetSpouseId(s)) == kStatusDead) {
                person->SetSpouseId(s, -1);
            }
        }
        if (added) {
            const int q = person->GetSwornBrotherId();
            CPerson* brother = GetPerson(q);
            // The brotherhood is joined only if the other person is alive in play and has none
            // yet, so an existing one is never overwritten.
            if (brother != nullptr && q <= 899 && !IsGone(brother->GetStatus()) && brother->GetSwornBrotherId() == -1) {
                const int py = GetSignedBits(uint32_t(person->GetBirthYear()), 0, 10);
                const int qy = GetSignedBits(uint32_t(brother->GetBirthYear()), 0, 10);
                // Both records store the id of the elder, so the elder names himself. If p was
                // born in 180 and q in 175, both hold q; with equal years both hold p.
                const int eldest = qy < py ? q : p;
                person->SetSwornBrotherId(eldest);
                brother->SetSwornBrotherId(eldest);
            }
            for (int s = 0; s < 3; ++s) {
                const int spouseId = person->GetSpouseId(s);
                CPerson* spouse = GetPerson(spouseId);
                if (spouse == nullptr || spouseId > 799) {
                    continue;
                }
                for (int t = 0; t < 3; ++t) {
                    // The return tie goes into the first slot that names no person. If all three
                    // are taken, the spouse's record stays as it is.
                    if (GetPerson(spouse->GetSpouseId(t)) == nullptr) {
                        spouse->SetSpouseId(t, p);
                        break;
                    }
                }
            }
        }
    }
    // A dead person gives up every tie of their own, while the ties others hold to them are cut
    // when those persons are fixed up.
    if (status == kStatusDead) {
        for (int s = 0; s < 3; ++s) {
            person->SetSpouseId(s, -1);
        }
        person->SetSwornBrotherId(-1);
        for (int s = 0; s < 5; ++s) {
            person->SetLikedId(s, -1);
            person->SetDislikedId(s, -1);
        }
    }
    for (int s = 0; s < 5; ++s) {
        if (IsGone(StatusOf(person->GetLikedId(s)))) {
            person->SetLikedId(s, -1);
        }
        if (IsGone(StatusOf(person->GetDislikedId(s)))) {
            person->SetDislikedId(s, -1);
        }
    }
    if (status == kStatusDead) {
        return;
    }
    if (added) {
        const int district = person->GetDistrictIndex();
        if (GetDistrict(district) != nullptr) {
            person->InitLoyaltyForDistrict(district);
            person->SetJoinYear(GetGameData()->GetYear());
        }
        if (person->GetLocation() == -1) {
            // An added person without a location keeps their status and is given a drawn city.
            ChangeStatus(p, status, SeededRandom(kCityCount - 1, p, scenario, status, 0), 1);
            status = person->GetStatus();
        }
    }
    const int district = person->GetDistrictIndex();
    const CDistrict* d = GetDistrict(district);
    if (district >= 0 && district < kDistrictCount && d != nullptr) {
        int salary = 0;
        person->CalcDeservedSalary(&salary, d->GetForceIndex(), true);
        // Set for every person with a district, not just added ones, and held to 0..5000: a
        // deserved salary of 6200 becomes 5000.
        person->SetSalary(ClampRange(salary, 0, 5000));
    }
}

// A brotherhood is the set of persons holding the same id, the eldest included. This needs a pass
// of its own, because fixing up a later person can still add a member to an earlier one's
// brotherhood.
void SettleSwornBrotherhoods()
{
    for (int p = 0; p < kOfficerCount; ++p) {
        const CPerson* person = ValidPerson(p);
        if (person == nullptr) {
            continue;
        }
        const int q = person->GetSwornBrotherId();
        const CPerson* brother = GetPerson(q);
        if (brother == nullptr) {
            continue;
        }
        if (IsGone(brother->GetStatus())) {
            // The eldest is gone, so the members need another one. The loop moves on because the
            // id read above may no longer be the current one.
            PassOnSwornBrotherhood(q);
            continue;
        }
        int count = 0;
        CPerson* only = nullptr;
        for (int r = 0; r < kPersonCount; ++r) {
            CPerson* other = GetPerson(r); // every record of the table counts
            if (other != nullptr && !IsGone(other->GetStatus()) && other->GetSwornBrotherId() == q) {
                ++count;
                only = other;
            }
        }
        // If 5 and 7 both hold id 5, the count is 2 and the tie stays. If only 5 holds it, the
        // count is 1 and his reference to himself is cleared.
        if (count == 1) {
            only->SetSwornBrotherId(-1); // a brotherhood of one is none
        }
    }
}

// New-game settings: (record offset, max, game word, shift, width).
struct SettingCopy {
    // The option at offset is held to 0..max and stored in width bits from bit shift of the game
    // word. A difficulty of 5 would be stored as 2 in bits 16 to 18 of word 0. The widths leave at
    // least one spare high bit, so the top bit of a field stays 0.
    int offset, max, word, shift, width;
};

// clang-format off
constexpr SettingCopy kSettingCopies[] = {
    {kOptDifficulty, 2, 0, 16, 3},       {kOptLifespan, 2, 0, 19, 3},
    {kOptBattleDeaths, 2, 0, 22, 3},     {kOptFemaleOfficers, 1, 0, 25, 2},
    {kOptNewGameSwitches, 1, 0, 27, 2},  {kOptNewGameSwitches + 4, 1, 0, 29, 2},
    {kOptNewGameSwitches + 8, 1, 1, 0, 2}, {kOptNewGameSwitches + 12, 1, 1, 2, 2},
    {kOptAppearingCities, 1, 1, 4, 2},   {kOptHistoricalEvents, 1, 1, 6, 2},
    {kOptGoldIncome, 3, 67, 0, 4},       {kOptFoodIncome, 3, 67, 4, 4},
    {kOptRecruits, 3, 67, 8, 4},
};
// clang-format on

void CopyNewGameSettings()
{
    const GameOptionsRecord& options = GetGameOptions();
    CRecordView game = GetGameData()->Game();
    for (const SettingCopy& c : kSettingCopies) {
        game.SetBits(c.word, c.shift, c.width, uint32_t(ClampRange(options.GetInt(c.offset), 0, c.max)));
    }
    game.SetWord(24, 0);
}

bool HasAddedRuler(const CForce* force)
{
    return force != nullptr && IsAddedPersonId(force->GetRulerId());
}

void SetUpAddedRulers()
{
    for (int c = 0; c < kCityCount; ++c) {
        CCity* city = GetCity(c);
        if (city != nullptr && HasAddedRuler(ExistingForce(city->GetForceIndex()))) {
            SetCityStartTroops(c, 1);
        }
    }
    // Funds are set once per force, on its lowest-numbered district but for all its cities. A
    // force with districts 3 and 9 and four cities gets one call, for district 3 with a count of
    // 4.
    bool handled[kForceCount] = {};
    for (int d = 0; d < kDistrictCount; ++d) {
        const CDistrict* district = GetDistrict(d);
        const int f = district != nullptr ? district->GetForceIndex() : -1;
        const CForce* force = ExistingForce(f);
        // The ruler test comes first, so a missing force ends the condition before its index is
        // used on the array.
        if (!HasAddedRuler(force) || handled[f]) {
            continue;
        }
        int cities = 0;
        for (int c = 0; c < kCityCount; ++c) {
            const CCity* city = GetCity(c);
            if (city != nullptr && city->GetForceIndex() == f) {
                ++cities;
            }
        }
        SetDistrictStartFunds(d, cities);
        handled[f] = true;
    }
}

void PlaceSpecialItems(int scenario)
{
    // The question names the first treasure: a scenario without it has nothing to ask about.
    const CItem* first = GetItem(179);
    if (first == nullptr || !first->IsValid()) {
        return;
    }
    // Agreeing resets all five items to state 0. After a refusal, the loop below still places
    // those the scenario already had in state 0.
    if (GetPlayerFlow().AskSpecialItems()) {
        for (int id = 179; id <= 183; ++id) {
            if (CItem* item = GetItem(id)) {
                item->SetState(0);
            }
        }
    }
    for (int id = 179; id <= 183; ++id) {
        CItem* item = GetItem(id);
        if (item != nullptr && item->IsValid() && item->GetState() == 0) {
            item->SetCityIndex(ClampRange(SeededRandom(kCityCount - 1, scenario, id, 0, 0), 0, kCityCount - 1));
        }
    }
}

} // namespace

bool IsAddedPersonId(int id)
{
    return id >= kFirstNewOfficer && id < kOfficerCount;
}

// Returns 0 before anything is changed when an argument is -1 or the force is not valid, and 1
// once the world is ready.
int StartNewGame(int scenario, int forceIndex)
{
    if (scenario == -1 || forceIndex == -1 || ExistingForce(forceIndex) == nullptr) {
        return 0;
    }
    CGameData* world = GetGameData();
    PlayRuleSe(11);
    // Set before the shuffle and the other draws below. The remainder lies in 0..32766, so a clock
    // value of 40000 gives 7233.
    world->SetGameSeed(int(GetGameClockMs() % 0x7FFFu));
    // Cleared for all forces first, so exactly one player force remains whatever the scenario had
    // marked.
    for (int f = 0; f < kForceCount; ++f) {
        GetForce(f)->SetPlayer(false);
    }
    GetForce(forceIndex)->SetPlayer(true);
    UpdateTurnOrder();
    ShuffleTurnOrder();

    if (GetGameOptions().GetFemaleOfficerSetting() == 1) {
        RemoveFemaleOfficers();
    }
    for (int p = 0; p < kOfficerCount; ++p) {
        if (ValidPerson(p) != nullptr) {
            FixUpPerson(scenario, p);
        }
    }
    SettleSwornBrotherhoods();
    CopyNewGameSettings();

    // Reads the appearing-cities setting that CopyNewGameSettings has just stored, so it cannot
    // move above that call. Only persons from not yet appeared to free are moved, and they keep
    // their status.
    if (world->Game().Bits(1, 4, 2) == 1) {
        for (int p = 0; p < kOfficerCount; ++p) {
            const CPerson* person = ValidPerson(p);
            const int status = person != nullptr ? person->GetStatus() : -1;
            if (status >= kStatusNotYetAppeared && status <= kStatusFree) {
                ChangeStatus(p, status, SeededRandom(kCityCount - 1, p, scenario, status, 0), 1);
            }
        }
    }
    for (int f = kFirstNewForce; f < kForceCount; ++f) {
        if (ExistingForce(f) == nullptr) {
            continue;
        }
        int cities[kCityCount];
        const int count = CollectForceCities(cities, f); // district by district
        for (int i = 0; i < count; ++i) {
            RefreshCityGovernor(cities[i]);
        }
    }
    // Officers who already have a valid work house are issued to it one by one, before the
    // automatic pass over the cities further down.
    for (int p = 0; p < kOfficerCount; ++p) {
        const CPerson* person = GetPerson(p);
        const int house = person != nullptr ? person->GetWorkHouseIndex() : -1;
        if (GetHouse(house) != nullptr) {
            GetStrategyFlow().IssueHaizoku(house, p);
        }
    }
    SetUpAddedRulers();

    CForce* player = GetPlayerForce();
    const int difficulty = int(world->Game().Bits(0, 16, 3));
    // On the two lowest difficulty values, a player force with at most one hisaku receives numbers
    // 0 and 17; a force with two or more gets nothing.
    if (difficulty <= 1 && player != nullptr && player->CountHisaku() <= 1) {
        player->AddHisaku(0);
        player->AddHisaku(17);
    }
    PlaceSpecialItems(scenario);

    for (int c = 0; c < kCityCount; ++c) {
        if (GetCity(c) != nullptr) {
            GetStrategyFlow().AutoHaizokuForCity(c);
        }
    }
    const int rulerId = player != nullptr ? player->GetRulerId() : -1;
    const CPerson* ruler = GetPerson(rulerId);
    // The fallbacks let the record be added even without a player force, with force 0 and the city
    // and ruler as -1.
    AddKaisouRecord(0, player != nullptr ? player->GetIndex() : 0, ruler != nullptr ? ruler->GetCityIndex() : -1,
                    rulerId, player != nullptr ? 1 : 0, 0, nullptr, nullptr, nullptr);
    // Follows the status, city and assignment changes above, so the links are built from the final
    // records.
    RebuildWorldLinks();
    GetMainScreen().FadeToBlack();
    return 1;
}
