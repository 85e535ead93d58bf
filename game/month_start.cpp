/*
 * Carries the strategy world from one month to the next: arrivals, deaths, income, pay, captives,
 * departures, upkeep and treaties. RunMonthStartSeries calls the steps one after another, and they
 * share data only through the world records, so a step sees what the earlier ones wrote. Many
 * steps first gather person ids, sort them, show notices, and only then change the persons, so
 * that the notices still find the old city and force. Chances are drawn from SeededRandom with ids
 * or list positions as keys, and tuning values come from the adjust parameters.
 */
#include "game/month_start.h"

#include <algorithm>
#include <initializer_list>
#include <vector>

#include "game/game.h"
#include "game/game_ports.h"
#include "game/new_game.h"
#include "game/spoken_notice.h"
#include "world/action_unit.h"
#include "world/adjust_param.h"
#include "world/city.h"
#include "world/district.h"
#include "world/force.h"
#include "world/game_data.h"
#include "world/house.h"
#include "world/person.h"
#include "world/person_tables.h"
#include "world/random.h"
#include "world/record_bits.h"
#include "world/reference_tables.h"
#include "world/rules/city_capture.h"
#include "world/rules/command_rules.h"
#include "world/rules/items_growth.h"
#include "world/rules/negotiation.h"
#include "world/rules/person_status.h"
#include "world/rules/recruitment.h"
#include "world/rules/rule_notice.h"
#include "world/rules/succession.h"
#include "world/sort.h"
#include "world/world_links.h"
#include "world/world_notice.h"

namespace {

constexpr int kSpecialItem = 178;
constexpr int kStoreCap = 10'000'000;
constexpr int kTroopCap = 1'000'000;
constexpr int kSalaryCap = 5000;
// Upper end of the loyalty range; the loyalty changes below are clamped to 0..255.
constexpr int kLoyaltyCap = 255;
constexpr int kMonthsCap = 60;
// Must stay within 255, because the coalition months are stored in an 8-bit field.
constexpr int kCoalitionMonthsCap = 100;
// With this lifespan setting RunNaturalDeaths does nothing and UpdatePersonHealth makes nobody
// ill.
constexpr int kNoDeathLifespan = 2;

// Sounds of the notices.
constexpr int kSeNeutral = 13;
constexpr int kSeGood = 15;
constexpr int kSeDeath = 16;
constexpr int kSeBad = 17;
constexpr int kSeTimeLimit = 105;
constexpr int kTimeLimitSoundFadeMs = 500;

// Announcement pictures.
constexpr int kPictureMaleDeath = 0;
constexpr int kPictureFemaleDeath = 1;
constexpr int kPictureRulerDeath = 2;
constexpr int kPictureMaleArrival = 3;
constexpr int kPictureFemaleArrival = 4;
constexpr int kPictureDeparture = 5;

// Technologies the month start reads.
constexpr int kTechVolunteers = 14;
constexpr int kTechFame = 21;

// Facilities of this kind serve twice here: their posted persons may catch escaping captives, and
// their number speeds the repair of a city's defenses.
constexpr int kGuardFacilityKind = 7;
constexpr int kGuardSkill = 7;
constexpr int kRepairSkill = 8;
// Voice situations: a dying officer's last words, and the narrator telling of departures.
constexpr int kVoiceLastWords = 12;
constexpr int kVoiceDeparture = 23;

int Param(int n)
{
    return GetAdjustParamValue(n);
}

// Takes 64 bits so that a sum or product can be limited before it is narrowed to int. The caller
// has to widen an operand himself, otherwise the arithmetic is already done in int before it
// arrives here.
int Clamp(long long v, int lo, int hi)
{
    return int(std::clamp<long long>(v, lo, hi));
}

// Folds a missing record and an invalid one into null, so callers need a single test.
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

// May be null even for an existing force, so callers test it before letting the ruler speak or be
// spoken to.
CPerson* RulerOf(const CForce* force)
{
    return force != nullptr ? ValidPerson(force->GetRulerId()) : nullptr;
}

// Gives -1 without a player force. Persons and cities without a force also carry -1, so a
// comparison with this value needs its own test for -1 first, as in RunCaptiveEscapes.
int PlayerForceId()
{
    const CForce* force = GetPlayerForce();
    return force != nullptr ? force->GetIndex() : -1;
}

// True for month indexes 0, 3, 6 and 9.
bool IsQuarterStart()
{
    return GetGameData()->GetMonthIndex() % 3 == 0;
}

// The bound 99 is inclusive, so a draw is one of 100 values: chance 0 fails every time and chance
// 100 succeeds every time.
bool Roll(int chance, int k1, int k2 = 0)
{
    return SeededRandom(99, k1, k2, 0, 0) < chance;
}

void Sound(int se)
{
    PlayRuleSe(se);
}

void Plain(int messageId, std::initializer_list<CObject*> objects, std::initializer_list<int> numbers = {})
{
    ShowRuleNotice(messageId, objects, numbers);
}

void Spoken(const CPerson* speaker, int messageId, std::initializer_list<CObject*> objects,
            std::initializer_list<int> numbers = {})
{
    ShowSpokenNotice(speaker, messageId, objects, numbers);
}

void Picture(int picture)
{
    GetPlayerFlow().ShowAnnouncementPicture(picture);
}

// An empty mask is dropped here, so callers may pass CityMark results unchecked.
void Blink(uint64_t marks)
{
    if (marks != 0) {
        GetMainScreen().BlinkCities(marks);
    }
}

// One bit per city, for example city 3 gives 8. An index outside the table gives no bit, which
// also avoids an invalid shift.
uint64_t CityMark(int city)
{
    return city >= 0 && city < kCityCount ? uint64_t(1) << city : 0;
}

// Ends every list with key 0 ascending, as all month-start sorts do.
void SortPersons(std::vector<int>& ids, std::initializer_list<int> keys, std::initializer_list<int> orders,
                 int referenceId = -1)
{
    if (ids.size() < 2) {
        return;
    }
    // Copied because the closing id key is appended. In the orders 1 means ascending and 0
    // descending; the id key makes the result independent of the order in which the ids were
    // gathered.
    std::vector<int> k(keys), o(orders);
    k.push_back(kPersonKeyId);
    o.push_back(1);
    SortPersonIds(int(ids.size()), ids.data(), k.data(), o.data(), int(k.size()), referenceId, nullptr);
}

CTechnology* Technology(int index)
{
    return GetTechnologyTable()->GetTechnology(index);
}

// Districts of computer forces first, then the player's; each district's cities in its list order.
std::vector<int> OwnedCityOrder()
{
    const int player = PlayerForceId();
    std::vector<int> order;
    for (int pass = 0; pass < 2; ++pass) {
        for (int d = 0; d < kDistrictCount; ++d) {
            const CDistrict* district = GetDistrict(d);
            if (district == nullptr || ExistingForce(district->GetForceIndex()) == nullptr) {
                continue;
            }
            const bool isPlayer = district->GetForceIndex() == player;
            // The first pass takes the districts of other forces, the second the player's. Without
            // a player force every district falls into the first pass.
            if (isPlayer != (pass == 1)) {
                continue;
            }
            for (int i = 0; i < district->GetCityCount(); ++i) {
                const CCity* city = district->GetCities()[i];
                if (city != nullptr) {
                    order.push_back(city->GetIndex());
                }
            }
        }
    }
    return order;
}

// Returns a copy of the ids, so callers can finish gathering before they change statuses and do
// not walk a city's own list while persons move.
std::vector<int> ListIds(const CCity* city, int list)
{
    std::vector<int> ids;
    for (int i = 0; i < city->GetPersonCount(list); ++i) {
        const CPerson* person = city->GetPersonList(list)[i];
        if (person != nullptr) {
            ids.push_back(person->GetId());
        }
    }
    return ids;
}

} // namespace

// ---- The series.

namespace {

// Lives as long as the program and is not part of the world records; the series zeroes it every
// month.
int s_cityTalkCounters[kCityCount] = {};

} // namespace

// Returns a reference, so callers count by writing through it. An index out of range lands on the
// first or last city's counter instead of outside the array.
int& GetCityTalkCounter(int city)
{
    return s_cityTalkCounters[std::clamp(city, 0, kCityCount - 1)];
}

void ResetCityTalkCounters()
{
    std::fill(std::begin(s_cityTalkCounters), std::end(s_cityTalkCounters), 0);
}

// The order matters: income comes before pay because salaries are taken from the gold just
// credited, the salary review comes before pay so that raises are paid at once, and pay comes
// before departures because unpaid officers lose the loyalty that RunDepartures tests.
void RunMonthStartSeries()
{
    CGameData* world = GetGameData();
    world->OnMonthStart();
    ResetCityTalkCounters();
    const int f = PlayerForceId();
    // Set up when the loop has not, and redrawn for the month just begun.
    GetMainScreen().ShowForceMap(f);
    CheckGameTimeLimit();
    // The time limit asks for a return to the title; the rest of the month is then left undone.
    if (GetGame()->GetLeaveRequest() != 0) {
        return;
    }
    AppearNewPersons();
    RecordKnownOfficers(f);
    RunNaturalDeaths();
    CollectMonthlyIncome();
    ReviewSalaries();
    PaySalaries();
    UpdatePersonHealth();
    RunCaptiveEscapes();
    RunDepartures();
    MoveFreePersons();
    UpdateCoalitionAndTroopStage();
    UpdateTreatyCountdowns();
    UpdateCityUpkeep();
    GetEventsAndSound().RunEventTrigger(3, f, 0, 0); // the month-start trigger
    UpdateTurnOrder();
    ReleaseLostSpecialItem();
    // Recorded a second time because escapes, departures and moves have changed who is where since
    // the first call.
    RecordKnownOfficers(f);
}

// Has an effect only from the limit year on. The music is faded down before the sound and brought
// back after the notice, and the return to the title is requested last.
void CheckGameTimeLimit()
{
    if (GetGameData()->GetYear() < kGameTimeLimitYear) {
        return;
    }
    IEventsAndSound& audio = GetEventsAndSound();
    const int volume = audio.GetBgmVolume();
    audio.FadeBgmVolumeTo(0);
    const int channel = audio.PlaySoundOnChannel(kSeTimeLimit);
    Plain(10000, {});
    // The sound is long: it fades out with the notice instead of running on into the title.
    if (channel >= 0) {
        audio.StopSoundChannel(channel, kTimeLimitSoundFadeMs);
    }
    // A negative volume means there is nothing to restore.
    if (volume >= 0) {
        audio.FadeBgmVolumeTo(volume);
    }
    RequestReturnToTitle();
}

void ReleaseLostSpecialItem()
{
    const CItem* item = GetItem(kSpecialItem);
    if (item == nullptr || !item->IsValid() || item->GetState() != 2) {
        return;
    }
    // Asked only once the item is known to be valid and in state 2.
    if (!GetStrategyFlow().HasHistoryDiverged(1)) {
        return;
    }
    TransferItem(kSpecialItem, -1, -1, 0);
}

// ---- Persons: appearance, death and health.

namespace {

bool HasForce(const CPerson* person)
{
    return person != nullptr && person->GetForceIndex() != -1;
}

// The relative a newcomer joins: the last spouse with a force, else the father, else the mother,
// else the ruler of his blood who shares his father, the eldest, the lowest id.
CPerson* FindJoiningRelative(CPerson* newcomer)
{
    CPerson* relative = nullptr;
    // The loop does not stop at the first match, so a later slot replaces an earlier one.
    for (int slot = 0; slot < 3; ++slot) {
        CPerson* spouse = ValidPerson(newcomer->GetSpouseId(slot));
        if (HasForce(spouse)) {
            relative = spouse;
        }
    }
    if (relative == nullptr) {
        CPerson* father = ValidPerson(newcomer->GetFatherId());
        relative = HasForce(father) ? father : nullptr;
    }
    if (relative == nullptr) {
        CPerson* mother = ValidPerson(newcomer->GetMotherId());
        relative = HasForce(mother) ? mother : nullptr;
    }
    if (relative != nullptr) {
        return relative;
    }
    // Reached only when no spouse or parent has a force. Here the relative has to be a ruler,
    // related by blood or through the same father.
    std::vector<int> rulers;
    for (int id = 0; id < kOfficerCount; ++id) {
        const CPerson* p = ValidPerson(id);
        if (p != nullptr && p->IsRuler() && (newcomer->IsBloodRelativeOf(id) || newcomer->IsSiblingByFatherOf(id))) {
            rulers.push_back(id);
        }
    }
    if (rulers.empty()) {
        return nullptr;
    }
    // The reference person is state outside this function that the same-father key reads. It is
    // set just for this sort and cleared right after, so that later sorts do not compare against
    // this newcomer.
    SetSortReferencePerson(newcomer);
    SortPersons(rulers, {kPersonKeySameFatherAsReference, kPersonKeyBirthYear}, {0, 1}, newcomer->GetId());
    SetSortReferencePerson(nullptr);
    return GetPerson(rulers.front());
}

} // namespace

// Works once a year, at month index 0. Persons whose debut year has already passed are taken too,
// so one who was missed earlier still appears.
void AppearNewPersons()
{
    CGameData* world = GetGameData();
    if (world->GetMonthIndex() != 0) {
        return;
    }
    CForce* player = GetPlayerForce();
    int count = 0;
    CPerson* best = nullptr;
    for (int id = 0; id < kOfficerCount; ++id) {
        CPerson* person = ValidPerson(id);
        if (person == nullptr || !person->IsNotYetAppeared() || person->GetDebutYear() > world->GetYear()) {
            continue;
        }
        CPerson* relative = FindJoiningRelative(person);
        // Without a relative to join he enters the world undiscovered, with no loyalty and no
        // district.
        if (relative == nullptr) {
            person->SetLoyalty(0);
            person->SetDistrictIndex(-1);
            ChangePersonStatus(id, kStatusUndiscovered, -1, 0);
            continue;
        }
        int city = GetLivingPersonCityIndex(relative->GetId());
        // A captive relative is held away from his own side, so the newcomer goes to the city of
        // the relative's ruler instead.
        if (relative->IsCaptive()) {
            city = GetLivingPersonCityIndex(relative->GetRulerId());
        }
        const int relativeForce = relative->GetForceIndex();
        TransferPersonToDistrict(kStatusServing, id, relative->GetDistrictIndex(), city, 0, 0, 0);
        // Arrivals in other forces happen without a notice; what follows is for the player's
        // force.
        if (player == nullptr || relativeForce != player->GetIndex()) {
            continue;
        }
        // Sound and picture open with the first arrival of the month only, while the spoken line
        // and the dialog come for each one.
        if (count == 0) {
            Sound(kSeGood);
            Picture(person->GetSex() != 0 ? kPictureFemaleArrival : kPictureMaleArrival);
        }
        Spoken(person, 10026, {person, RulerOf(GetForce(person->GetForceIndex()))});
        GetPlayerFlow().ShowNewOfficerDialog(id, city);
        if (count == 0) {
            Picture(-1);
        }
        if (best == nullptr || person->GetGrade() > best->GetGrade()) {
            best = person; // ids rise, so a tie keeps the lower id
        }
        ++count;
    }
    // One closing notice names the newcomer of the highest grade together with the number of
    // arrivals.
    if (player != nullptr && count > 0) {
        Plain(10010, {best, player}, {count});
    }
}

// A person must already be ill to die here. UpdatePersonHealth runs later in the series, so
// someone who falls ill there can die of it next month at the earliest, and may recover before
// that.
void RunNaturalDeaths()
{
    CGameData* world = GetGameData();
    if (world->GetLifespanSetting() == kNoDeathLifespan || world->GetElapsedMonths() < 12) {
        return;
    }
    const int chance = Param(440);
    std::vector<int> candidates;
    for (int id = 0; id < kOfficerCount; ++id) {
        const CPerson* p = ValidPerson(id);
        if (p == nullptr || p->GetStatus() < kStatusUndiscovered || p->GetStatus() > kStatusCaptive ||
            p->GetHealth() == 0 || world->GetYear() < p->GetDeathYear()) {
            continue;
        }
        if (Roll(chance, id)) {
            candidates.push_back(id);
        }
    }
    SortPersons(candidates, {kPersonKeyStatusCategory}, {0});
    for (int id : candidates) {
        // Read afresh for each candidate, because the deaths before his have already been carried
        // out and may have changed his force or standing.
        CPerson* p = ValidPerson(id);
        if (p == nullptr) {
            continue;
        }
        CForce* force = GetForce(p->GetForceIndex());
        CCity* city = p->GetCity();
        bool picture = false;
        // The first matching case wins: a ruler of whatever force, then an officer of the
        // player's, then a captive held in a player's city, then notable persons with and without
        // a force. Anyone else dies without a notice.
        if (p->IsRuler()) {
            Picture(kPictureRulerDeath);
            picture = true;
            GetEventsAndSound().PlayPersonVoiceToPerson(p->GetId(), GetForceAdvisorId(p->GetForceIndex()),
                                                        kVoiceLastWords);
            Spoken(p, 10024, {p});
            Sound(kSeDeath);
            Plain(10020, {p});
        } else if (force != nullptr && force->IsPlayer()) {
            Picture(p->GetSex() == 1 ? kPictureFemaleDeath : kPictureMaleDeath);
            picture = true;
            CPerson* ruler = RulerOf(force);
            // Without a ruler to address the last words are left out, but the sound and the death
            // notice still come.
            if (ruler != nullptr) {
                GetEventsAndSound().PlayPersonVoiceToPerson(p->GetId(), ruler->GetId(), kVoiceLastWords);
                Spoken(p, 10025, {p, ruler});
            }
            Sound(kSeDeath);
            Plain(10021, {p});
        } else if (city != nullptr && p->IsCaptive() && city->IsPlayerCity()) {
            Plain(10022, {p, city->GetForce()});
        } else if (force != nullptr && p->IsNotable()) {
            Sound(kSeDeath);
            Plain(10021, {p});
        } else if (p->IsNotable()) {
            Sound(kSeDeath);
            Plain(10023, {p});
        }
        // Done after the notices, which need his force, city and rank as they were in life.
        KillPerson(id, -1, 0, 0);
        if (picture) {
            Picture(-1);
        }
    }
    // Once for the whole batch, after the last death.
    GetMainScreen().RefreshTerritories(nullptr, -1);
}

// Gives every living person in the status range one draw a month, used for recovery when he is ill
// and for falling ill when he is well. Both cannot happen in the same month. It also wears down
// the loyalty of captives.
void UpdatePersonHealth()
{
    CGameData* world = GetGameData();
    const int recovery = Param(23);
    const int illness = Param(24);
    const CDistrict* d = GetPlayerRulerDistrict();
    const int playerDistrict = d != nullptr ? d->GetIndex() : -1;
    for (int id = 0; id < kOfficerCount; ++id) {
        CPerson* p = ValidPerson(id);
        if (p == nullptr || p->GetStatus() < kStatusUndiscovered || p->GetStatus() > kStatusCaptive) {
            continue;
        }
        const bool inPlayerDistrict = playerDistrict != -1 && p->GetDistrictIndex() == playerDistrict;
        CPerson* ruler = ValidPerson(p->GetRulerId());
        const int r = SeededRandom(99, id, 0, 0, 0);
        if (p->GetHealth() != 0) {
            if (r < recovery) {
                if (p->IsServing() && inPlayerDistrict) {
                    Sound(kSeGood);
                    Spoken(p, 10038, {p, ruler});
                }
                p->SetHealth(0);
            }
        } else {
            const int deathYear = p->GetDeathYear();
            const int year = world->GetYear();
            // Years beyond the death year raise the risk. With an illness value of 5, a person two
            // years past it has past = 2 and falls ill on draws below 15, that is 15 times in 100;
            // in the death year itself it is 5.
            const int past = std::max(year - deathYear, 0);
            if (world->GetLifespanSetting() != kNoDeathLifespan && world->GetElapsedMonths() >= 12 &&
                year >= deathYear && r < (past + 1) * illness) {
                if (inPlayerDistrict) {
                    Sound(kSeBad);
                    Spoken(p, 10039, {p, ruler});
                }
                p->SetHealth(2);
            }
        }
        // A captive's force is his captor's: kinship and class are measured against that ruler.
        const int rulerId = p->GetRulerId();
        const int kin = GetKinshipDegree(id, rulerId, 0);
        if (kin < 2 && p->GetDistrictIndex() != -1 && !p->IsServing() && p->IsCaptive()) {
            const int cls = GetCompatibilityClass(id, rulerId);
            const int duty = p->GetSenseOfDuty();
            // The highest sense of duty together with compatibility class 0 keeps a captive's
            // loyalty untouched; without this test the minimum below would still take 1.
            if (duty == 4 && cls == 0) {
                continue;
            }
            // Both halves use integer division. Class 3 and duty 1 give 2 + 1 = 3; class 0 and
            // duty 3 give 0 + 0, which is raised to 1.
            const int loss = std::max((cls + 1) / 2 + (4 - duty) / 2, 1);
            p->SetLoyalty(Clamp((long long)p->GetLoyaltyField() - loss, 0, kLoyaltyCap));
        }
    }
}

// ---- Captives, departures and free persons.

void RunCaptiveEscapes()
{
    CGameData* world = GetGameData();
    const int m = world->GetMonthIndex();
    const int player = PlayerForceId();
    std::vector<int> order = OwnedCityOrder();
    // OwnedCityOrder leaves out cities without a force, so they are added behind it.
    for (int c = 0; c < kCityCount; ++c) {
        if (GetCity(c)->GetForceIndex() == -1) {
            order.push_back(c);
        }
    }
    std::vector<int> escapees;
    int count[kCityCount] = {};
    for (int c : order) {
        const CCity* city = GetCity(c);
        const bool unowned = city->GetForceIndex() == -1;
        for (int id : ListIds(city, kCityListCaptive)) {
            const CPerson* p = GetPerson(id);
            if (!p->IsInCity()) {
                continue;
            }
            // An owned city is tested every other month: odd city numbers when the month index is
            // even, even ones when it is odd. Unowned cities are tested monthly. In both, more
            // than three months must have passed since the captive's status stamp.
            const bool tested =
                (c % 2 == (m + 1) % 2 || unowned) && world->GetElapsedMonths() > p->GetStatusStamp() + 3;
            if (!tested) {
                continue;
            }
            const int r = SeededRandom(99, id, c, 0, 0);
            // The better of intelligence and war power counts, at 1 in 100 per 15 points: 90 gives
            // w / 15 = 6, so draws 0 to 5 succeed. The floor of 15 leaves everyone at least 1 in
            // 100. In an unowned city the draw does not matter.
            const int w = std::max({p->GetIntelligence(), p->GetWarPower(), 15});
            if (unowned || r < w / 15) {
                escapees.push_back(id);
                ++count[c];
            }
        }
        // Sorts the whole list gathered so far, not just this city's part, so after the last city
        // the player's officers stand first and then the higher grades. The announcements below
        // rely on this to name the most important escapee of a city.
        SortPersons(escapees, {kPersonKeyOfPlayerForce, kPersonKeyGrade}, {0, 0});
    }
    bool announced[kCityCount] = {};
    for (int id : escapees) {
        CPerson* p = GetPerson(id);
        const int c = p->GetCityIndex();
        CCity* city = GetCity(c);
        // One announcement per city: the first escapee in the list speaks, and the count covers
        // everyone who broke out there, including those whom guards catch afterwards.
        if (city == nullptr || announced[c]) {
            continue;
        }
        CPerson* ruler = RulerOf(city->GetForce());
        // Captives lost from a player's city are bad news, an officer of the player's breaking out
        // elsewhere is good news; other escapes are passed over without marking the city.
        if (city->IsPlayerCity()) {
            Blink(CityMark(c));
            Sound(kSeBad);
        } else if (player != -1 && p->GetForceIndex() == player && city->GetForceIndex() != -1) {
            Blink(CityMark(c));
            Sound(kSeGood);
        } else {
            continue;
        }
        if (ruler != nullptr) {
            Spoken(p, 10033, {p, ruler});
        }
        Plain(10034, {p, city}, {count[c]});
        announced[c] = true;
    }
    // Guards of kind-7 facilities with skill 7 may catch escapees.
    int caught[kCityCount] = {};
    int caughtPlayer[kCityCount] = {};
    CPerson* guardOwn = nullptr;
    CPerson* guardFoe = nullptr;
    std::vector<int> free;
    for (int id : escapees) {
        const CPerson* p = GetPerson(id);
        const int c = p->GetCityIndex();
        const CCity* city = GetCity(c);
        const bool servesPlayer = player != -1 && p->GetForceIndex() == player;
        int guards = 0;
        int best = 0;
        for (int n = 0; city != nullptr && n < city->GetHouseSlotCount(); ++n) {
            // House records lie in one table with a fixed block per city, so slot n of city c is
            // found at c times the block size plus n.
            CHouse* house = GetHouse(c * kHouseSlotsPerCity + n);
            CPerson* guard =
                house != nullptr && house->GetKind() == kGuardFacilityKind ? house->GetPostedPerson() : nullptr;
            if (guard == nullptr || !guard->HasSkill(kGuardSkill)) {
                continue;
            }
            ++guards;
            // Only a strictly higher war power replaces the guard to be named, so on a tie the
            // earlier slot stays.
            if (guard->GetWarPower() > best) {
                best = guard->GetWarPower();
                if (servesPlayer) {
                    guardFoe = guard;
                }
                if (player != -1 && guard->GetForceIndex() == player) {
                    guardOwn = guard;
                }
            }
        }
        // One guard catches 35 times in 100, two 50, three 65, and from four on the limit of 80
        // holds. Without a skilled guard nothing is drawn.
        if (guards > 0 && SeededRandom(99, id, 0, 0, 0) < std::min(15 * guards + 20, 80)) {
            ++caught[c];
            if (servesPlayer) {
                ++caughtPlayer[c];
            }
            // Being caught just means staying out of the list of those set free; his captivity is
            // left as it is.
            continue;
        }
        free.push_back(id);
    }
    for (int c = 0; c < kCityCount; ++c) {
        if (caught[c] == 0) {
            continue;
        }
        CCity* city = GetCity(c);
        if (city->IsPlayerCity() && guardOwn != nullptr) {
            Sound(kSeGood);
            Spoken(guardOwn, 10035, {guardOwn});
            Plain(10036, {guardOwn, city}, {caught[c]});
        }
        if (caughtPlayer[c] > 0 && guardFoe != nullptr) {
            Sound(kSeBad);
            Spoken(guardFoe, 10035, {guardFoe});
            Plain(10037, {guardFoe, city}, {caughtPlayer[c]});
        }
    }
    for (int id : free) {
        CPerson* p = GetPerson(id);
        const CCity* city = p->GetCity();
        if (city != nullptr && city->GetForceIndex() != -1 && city->GetForceIndex() != p->GetForceIndex()) {
            // The force that held him is remembered as refused, and MoveFreePersons makes a free
            // person leave the cities of such a force. It is read from the city before he is sent
            // home, since that moves him.
            p->SetRefusedForce(city->GetForceIndex());
        }
        ReturnPersonToForce(id, 0);
    }
}

// Officers of low loyalty leave in three steps: draw, announce, release. Nothing happens in the
// first twelve months of a game.
void RunDepartures()
{
    if (GetGameData()->GetElapsedMonths() < 12) {
        return;
    }
    std::vector<int> leavers;
    int count[kCityCount] = {};
    for (int c : OwnedCityOrder()) {
        for (int id : ListIds(GetCity(c), kCityListServing)) {
            const CPerson* p = GetPerson(id);
            int salary = 0;
            // The loyalty limit falls with the sense of duty: duty 0 risks leaving below 80, duty
            // 4 only below 60. Officers without a salary and those out with an army are passed
            // over.
            if (!p->GetSalary(&salary) || p->IsInArmy() || p->GetLoyaltyField() >= 80 - 5 * p->GetSenseOfDuty()) {
                continue;
            }
            const int r = SeededRandom(99, id, p->GetRulerId(), 0, 0);
            // The risk is two in 100 for each point below 80: loyalty 59 gives 42, and at 30 or
            // less leaving is certain.
            if (r < std::min(2 * (80 - p->GetLoyaltyField()), 100)) {
                leavers.push_back(id);
                ++count[c];
            }
        }
        SortPersons(leavers, {kPersonKeyGrade}, {0});
    }
    bool announced[kCityCount] = {};
    CPerson* narrator = GetPerson(kNoAdvisorId);
    for (int id : leavers) {
        CPerson* p = GetPerson(id);
        const int c = p->GetCityIndex();
        CCity* city = GetCity(c);
        // The list is sorted by grade, so the first leaver who qualifies speaks for his city and
        // the others are included in the count.
        if (city == nullptr || announced[c]) {
            continue;
        }
        CPerson* ruler = RulerOf(city->GetForce());
        if (city->IsPlayerCity()) {
            Blink(CityMark(c));
            Sound(kSeBad);
            Picture(kPictureDeparture);
            if (ruler != nullptr) {
                GetEventsAndSound().PlayPersonVoice(kNoAdvisorId, kVoiceDeparture);
                Spoken(narrator, 10040, {narrator, ruler, p}, {count[c]});
                announced[c] = true;
            }
            Picture(-1);
        } else if (p->IsNotable()) {
            Blink(CityMark(c));
            Sound(kSeNeutral);
            Spoken(narrator, 10041, {narrator, ruler, p}, {count[c]});
            announced[c] = true;
        }
    }
    // Sorted again for the release itself: district commanders go last, after the ordinary
    // officers have left.
    SortPersons(leavers, {kPersonKeyIsDistrictCommander}, {1});
    for (int id : leavers) {
        CPerson* p = GetPerson(id);
        MakePersonFree(p, p->GetForceIndex(), false);
    }
}

// The wanderers of every city are gathered before anyone moves; otherwise a person sent on to a
// city with a higher number would be met there again in the same month.
void MoveFreePersons()
{
    CGameData* world = GetGameData();
    if (world->GetElapsedMonths() < 12) {
        return;
    }
    std::vector<int> wanderers;
    for (int c = 0; c < kCityCount; ++c) {
        for (int id : ListIds(GetCity(c), kCityListFree)) {
            if (GetPerson(id)->IsInCity()) {
                wanderers.push_back(id);
            }
        }
    }
    const bool quarter = IsQuarterStart();
    const int chance = Param(22);
    for (int i = 0; i < int(wanderers.size()); ++i) {
        CPerson* p = GetPerson(wanderers[i]);
        const int c = p->GetCityIndex();
        const CCity* city = GetCity(c);
        if (city == nullptr) {
            continue;
        }
        const int r = SeededRandom(99, i, 0, 0, 0);
        const int owner = city->GetForceIndex();
        const CForce* force = ExistingForce(owner);
        // He must go when the city's owner is the force he refused or is ruled by someone he
        // dislikes. In a city without an existing force neither applies.
        const bool mustMove =
            force != nullptr && (p->GetRefusedForce() == owner || p->DislikesPerson(force->GetRulerId()));
        // The others move only at a quarter start, and then only by chance.
        if (!mustMove && !(quarter && r < chance)) {
            continue;
        }
        int neighbours[6];
        int n = 0;
        for (int slot = 0; slot < 6; ++slot) {
            if (GetCity(city->GetAdjacentId(slot)) != nullptr) {
                neighbours[n++] = city->GetAdjacentId(slot);
            }
        }
        // Has to come before the draw: n - 1 is converted to unsigned, and with no neighbour it
        // would wrap round to a huge bound.
        if (n == 0) {
            continue; // nowhere to go: he stays
        }
        // The inclusive bound n - 1 gives an index of 0 to n - 1, so each filled entry can be hit.
        ChangePersonStatus(p->GetId(), kStatusFree, neighbours[SeededRandom(uint32_t(n - 1), i, c, 0, 0)], 0);
    }
}

// ---- Income, salaries and city upkeep.

void CollectMonthlyIncome()
{
    for (int c = 0; c < kCityCount; ++c) {
        CCity* city = GetCity(c);
        CDistrict* district = city->GetDistrict();
        if (district == nullptr) {
            continue;
        }
        district->AddGold(city->GetBaseIncome(0));
        district->AddFood(city->GetBaseIncome(1));
        city->CalcIdleFacilityYield(0, true);
        city->CalcIdleFacilityYield(1, true);
    }
    // Every unit of type 0 collects before the first unit of type 1, whatever their order in the
    // unit table.
    for (int type = 0; type < 2; ++type) {
        for (int r = 0; r < kActionUnitCount; ++r) {
            const CActionUnit* unit = GetActionUnit(r);
            if (unit != nullptr && unit->GetType() == type) {
                GetStrategyFlow().RunCollectMoneyAction(r);
            }
        }
    }
    for (int slot = 0; slot < kHouseCount; ++slot) {
        const CHouse* house = GetHouse(slot);
        CDistrict* district = house != nullptr ? GetDistrict(house->GetDistrictIndex()) : nullptr;
        // House and result share the slot number. A result counts only if its house lies in a
        // district, it names a district itself and its value is positive; the credit goes to the
        // district of the house.
        const CResult* result = district != nullptr ? GetResultTable()->GetResult(slot) : nullptr;
        if (result == nullptr || result->GetDistrictIndex() == -1) {
            continue;
        }
        const CHouseDesign* design = GetHouseDesign(result->GetDesignIndex());
        if (design == nullptr || result->GetValue() <= 0) {
            continue;
        }
        if (design->GetKind() == 0) {
            district->AddGold(result->GetValue());
        } else if (design->GetKind() == 1) {
            district->AddFood(result->GetValue());
        }
    }
    if (!IsQuarterStart()) {
        return;
    }
    const int player = PlayerForceId();
    int shown = 0;
    CPerson* speaker = nullptr;
    for (int c = 0; c < kCityCount; ++c) {
        CCity* city = GetCity(c);
        const CForce* force = ExistingForce(city->GetForceIndex());
        if (force == nullptr || force->GetTechnologyLevel(kTechVolunteers) <= 0 || city->GetTroops() >= kTroopCap) {
            continue;
        }
        const long long fame = force->GetFame();
        const long long a = fame * Param(324) / 100;
        // Integer division at each step, so regrouping the terms would change the result. For
        // example fame 1000, level 1 and both percentages at 100 give a = 1000 and b = 500 * 3 =
        // 1500. Without the fame technology cc is 0, and with n = 3 below the city gets 1500 / 4 =
        // 375.
        const long long b = (a * (force->GetTechnologyLevel(kTechVolunteers) + 1) * 5 / 20) * 3;
        const long long cc = force->GetTechnologyLevel(kTechFame) * fame / 10;
        long long d = (b + cc) * Param(398) / 100;
        const int n = std::min(Param(399), force->CountCities());
        // Keeps a parameter of -1 from causing a division by zero.
        if (n + 1 != 0) {
            d /= n + 1;
        }
        // Limited to the room left in the city, and not below 0.
        const int t = Clamp(std::min<long long>(d, city->GetResourceRoom(2)), 0, kTroopCap);
        city->SetTroops(Clamp((long long)city->GetTroops() + t, 0, kTroopCap));
        if (t > 0 && force->GetIndex() == player) {
            // Holds the gain of the city credited last, not a sum over the cities.
            shown = t;
            speaker = RulerOf(force);
        }
    }
    if (shown > 0 && speaker != nullptr) {
        Sound(kSeGood);
        Plain(10045, {speaker, Technology(kTechVolunteers)}, {shown});
    }
}

namespace {

// The ruler counts as his own kin, so his salary is set along with that of his family and sworn
// brothers.
bool IsCloseKin(const CPerson* p, int rulerId)
{
    return p->GetId() == rulerId || p->IsParentOrChildOf(rulerId) || p->IsSpouseOf(rulerId) ||
           p->IsSwornBrotherOf(rulerId);
}

int DeservedSalary(const CPerson* p)
{
    int d = 0;
    p->CalcDeservedSalary(&d, -1, true);
    return d;
}

// For a person without a salary the field is ignored and 0 is returned.
int PaidSalary(const CPerson* p)
{
    int s = 0;
    return p->GetSalary(&s) ? p->GetSalaryField() : 0;
}

// Sets the deserved salary and turns the difference into loyalty at a rate of a to b: from 100 to
// 150 at 1 to 10 gives 5 points. With gainOnRaiseOnly a cut costs no loyalty; without it the
// difference counts both ways.
void Raise(CPerson* p, bool gainOnRaiseOnly)
{
    const int a = Param(292);
    const int b = std::max(Param(291), 1);
    const int d = DeservedSalary(p);
    // Must be read before SetSalary overwrites it, or the difference would vanish.
    const int c = PaidSalary(p);
    p->SetSalary(Clamp(d, 0, kSalaryCap));
    const long long diff = gainOnRaiseOnly ? std::max(d - c, 0) : d - c;
    p->SetLoyalty(Clamp(p->GetLoyaltyField() + diff * a / b, 0, kLoyaltyCap));
}

} // namespace

// Brings pay up to what is deserved. Close kin of a ruler are adjusted silently, underpaid
// officers of computer forces get their raise at once, and the player chooses in a dialog unless
// automatic raises are switched on.
void ReviewSalaries()
{
    std::vector<bool> handled(kOfficerCount, false);
    const int player = PlayerForceId();
    const bool autoRaise = GetGameData()->Game().Bits(66, 27, 1) != 0;
    for (int f = 0; f < kForceCount; ++f) {
        const CForce* force = ExistingForce(f);
        const CPerson* ruler = RulerOf(force);
        if (ruler == nullptr) {
            continue;
        }
        std::vector<int> kin, underpaid;
        for (int id = 0; id < kOfficerCount; ++id) {
            const CPerson* p = ValidPerson(id);
            if (p == nullptr || handled[id] || !p->IsServing() || p->GetForceIndex() != f) {
                continue;
            }
            handled[id] = true;
            if (IsCloseKin(p, ruler->GetId())) {
                kin.push_back(id);
            }
            int s = 0;
            const int d = DeservedSalary(p);
            // An officer already at the salary cap is left out, since no raise could reach him.
            if (p->GetSalary(&s) && p->GetSalaryField() < d && p->GetSalaryField() < kSalaryCap) {
                underpaid.push_back(id);
            }
        }
        // Kin get the deserved salary here without a change of loyalty. One who is also in the
        // underpaid list finds no difference left when Raise runs, unless the cap held his salary
        // down.
        for (int id : kin) {
            GetPerson(id)->SetSalary(Clamp(DeservedSalary(GetPerson(id)), 0, kSalaryCap));
        }
        if (f == player && !autoRaise) {
            if (underpaid.empty()) {
                continue;
            }
            Sound(kSeNeutral);
            Plain(10011, {});
            // Filled with -1 so that an entry the dialog did not write fails the ValidPerson test
            // and is skipped.
            std::vector<int> chosen(underpaid.size(), -1);
            int n = 0;
            // The count is limited to the size of the list, which keeps the reads below inside the
            // array.
            n = std::clamp(GetPlayerFlow().ShowSalaryRaiseDialog(underpaid, chosen.data()), 0, int(underpaid.size()));
            for (int i = 0; i < n; ++i) {
                CPerson* p = ValidPerson(chosen[i]);
                if (p == nullptr) {
                    continue;
                }
                if (ValidPerson(p->GetRulerId()) == nullptr) {
                    Spoken(p, 10012, {p});
                }
                Raise(p, false);
            }
        } else {
            for (int id : underpaid) {
                Raise(GetPerson(id), true);
            }
        }
    }
}

// Each district pays the serving officers of its cities from its own gold, so one district can run
// short while another of the same force is rich.
void PaySalaries()
{
    for (int d = 0; d < kDistrictCount; ++d) {
        CDistrict* district = GetDistrict(d);
        if (district == nullptr || ExistingForce(district->GetForceIndex()) == nullptr) {
            continue;
        }
        std::vector<int> payroll;
        uint64_t marks = 0;
        for (int i = 0; i < district->GetCityCount(); ++i) {
            const CCity* city = district->GetCities()[i];
            if (city != nullptr) {
                marks |= CityMark(city->GetIndex());
                for (int id : ListIds(city, kCityListServing)) {
                    payroll.push_back(id);
                }
            }
        }
        // The most loyal are paid first, so a shortage falls on those who are least loyal already.
        SortPersons(payroll, {kPersonKeyLoyalty}, {0});
        bool shortOfGold = false;
        for (int id : payroll) {
            CPerson* p = GetPerson(id);
            const int s = PaidSalary(p);
            const int g = district->GetGold();
            if (s <= g) {
                district->SetGold(Clamp(g - s, 0, kStoreCap));
            } else {
                long long h = 6 - p->GetSenseOfDuty();
                if (g > 0) {
                    h = h * g / s;
                }
                p->SetLoyalty(Clamp(p->GetLoyaltyField() - h, 0, kLoyaltyCap));
                // Stays set for the rest of the district's payroll and, with the gold now at 0,
                // everyone further down who draws a salary goes short too.
                shortOfGold = true;
                district->SetGold(0);
            }
            if (p->IsServing() && ExistingForce(p->GetForceIndex()) != nullptr) {
                int step = 0;
                const int level = p->GetTreatmentLevel(&step);
                // Good treatment adds loyalty only as long as the gold has not run out, while bad
                // treatment costs loyalty in either case.
                if (!shortOfGold && level == 0) {
                    p->SetLoyalty(Clamp((long long)p->GetLoyaltyField() + step, 0, kLoyaltyCap));
                } else if (level == 2) {
                    p->SetLoyalty(Clamp((long long)p->GetLoyaltyField() - step, 0, kLoyaltyCap));
                }
            }
        }
        if (shortOfGold && district->IsPlayerDistrict()) {
            Blink(marks);
            Sound(kSeBad);
            Plain(10043, {district});
        }
    }
}

// Monthly care of owned cities: cut-off garrisons shrink, wounded return to the ranks and defenses
// are repaired. Cities without an existing force are left alone.
void UpdateCityUpkeep()
{
    const CObject* repairSkill = GetSkillTable()->GetSkill(kRepairSkill);
    uint64_t cutOff = 0;
    bool playerCutOff = false;
    for (int c = 0; c < kCityCount; ++c) {
        CCity* city = GetCity(c);
        if (ExistingForce(city->GetForceIndex()) == nullptr) {
            continue;
        }
        if (city->IsIsolated()) {
            // With a loss value of 10, a garrison of 5000 falls to 4500. The product is formed in
            // 64 bits.
            city->SetTroops(Clamp((long long)city->GetTroops() * (100 - Param(19)) / 100, 0, kTroopCap));
            cutOff |= CityMark(c);
            playerCutOff = playerCutOff || city->IsPlayerCity();
        }
        // Computed once and used on both sides, so the number that leaves the wounded is the
        // number that joins the troops.
        const int w = CalcWoundedRecovery(c);
        city->SetWounded(Clamp((long long)city->GetWounded() - w, 0, kTroopCap));
        city->SetTroops(Clamp((long long)city->GetTroops() + w, 0, kTroopCap));
        const int guards = city->CountFacilitiesOfKind(kGuardFacilityKind, false, false, repairSkill);
        // A base amount plus a share per counted facility: two facilities at 30 each on a base of
        // 50 repair 110.
        city->RepairDefenses(guards * Param(321) + Param(10));
    }
    const int m = GetGameData()->GetMonthIndex();
    // The losses come monthly, but the notice appears only at month indexes 2 and 8. The sound is
    // the bad one if a city of the player's is among them.
    if (cutOff != 0 && (m == 2 || m == 8)) {
        Blink(cutOff);
        Sound(playerCutOff ? kSeBad : kSeNeutral);
        Plain(10042, {});
    }
}

// ---- Coalition, troop stage and treaties.

void UpdateCoalitionAndTroopStage()
{
    CGameData* world = GetGameData();
    bool playerIn = false;
    for (int f = 0; f < kForceCount; ++f) {
        const CForce* force = ExistingForce(f);
        playerIn = playerIn || (force != nullptr && force->IsCoalitionMember() && force->IsPlayer());
    }
    CForce* target = ExistingForce(world->GetCoalitionTarget());
    // One of the three signs of a coalition is enough, so a target or a member player with no
    // months left still leads to the ending below.
    if (world->GetCoalitionMonths() > 0 || world->GetCoalitionTarget() != -1 || playerIn) {
        const int months = Clamp(world->GetCoalitionMonths() - 1, 0, kCoalitionMonthsCap);
        // Word 66 of the game block is shared: the months take 8 bits from bit 19, the automatic
        // raise flag read in ReviewSalaries is bit 27, and the troop stage takes the 4 bits from
        // 28. A wider value would run into its neighbours.
        world->Game().SetBits(66, 19, 8, uint32_t(months));
        if (months == 1 && playerIn && target != nullptr) {
            Plain(10007, {target});
        }
        if (months == 0) {
            if (target != nullptr) {
                Sound(kSeNeutral);
                Plain(10008, {target}, {Param(30) - 1});
            }
            ApplyCeasefireReduction(false);
        }
    }
    long long sum = 0;
    for (int f = 0; f < kForceCount; ++f) {
        const CForce* force = ExistingForce(f);
        if (force != nullptr) {
            sum += force->GetTotalTroops();
        }
    }
    // Each stage has separate limits for rising and falling, so a total that hovers around one
    // limit does not switch the stage every month. With a rise to stage 2 at 200 and a fall from
    // it at 150, a total of 180 keeps stage 2 and 140 leaves it.
    const int s = world->GetTroopStage();
    bool recompute = false;
    switch (s) {
    case 0:
        recompute = sum >= Param(4);
        break;
    case 1:
        recompute = sum >= Param(5) || sum <= Param(7);
        break;
    case 2:
        recompute = sum >= Param(6) || sum <= Param(8);
        break;
    case 3:
        recompute = sum <= Param(9);
        break;
    default:
        break;
    }
    if (!recompute) {
        return;
    }
    // Chosen from the rising limits alone, so a large change in the total can skip a stage.
    const int next = sum >= Param(6) ? 3 : sum >= Param(5) ? 2 : sum >= Param(4) ? 1 : 0;
    CForce* player = GetPlayerForce();
    if (player != nullptr) {
        CPerson* narrator = GetPerson(kNoAdvisorId);
        Sound(kSeNeutral);
        Spoken(narrator, 10009, {narrator, RulerOf(player)}, {s, next});
    }
    // Stored after the notice, which reports both the old and the new stage. Without a player
    // force the stage changes silently.
    world->Game().SetBits(66, 28, 4, uint32_t(std::clamp(next, 0, 3)));
}

namespace {

// One side of a treaty counts down; at 0 the treaty ends through cancel (both directions).
void CountDownTreaty(CForce* i, CForce* j, bool alliance, int player)
{
    const int jIndex = j->GetIndex();
    int n = alliance ? i->GetAllianceMonths(jIndex) : i->GetCeasefireMonths(jIndex);
    // Either no treaty is running or the other side's countdown has just ended it for both, so the
    // end is not announced twice.
    if (n <= 0) {
        return;
    }
    n = Clamp(n - 1, 0, kMonthsCap);
    if (alliance) {
        i->SetAllianceMonths(jIndex, n);
    } else {
        i->SetCeasefireMonths(jIndex, n);
    }
    const bool concernsPlayer = i->GetIndex() == player || jIndex == player;
    // Tested for the counting side only: each pair comes by in both orders, and a test for either
    // side would warn the player twice. A ceasefire between two coalition members brings no
    // warning.
    if (n == 1 && i->GetIndex() == player && (alliance || !(i->IsCoalitionMember() && j->IsCoalitionMember()))) {
        Sound(kSeNeutral);
        Plain(alliance ? 10017 : 10013, {i, j});
    }
    if (n == 0) {
        // Here either side counts, because the treaty ends with whichever side reaches 0 first.
        if (concernsPlayer) {
            Sound(kSeNeutral);
            Plain(alliance ? 10018 : 10014, {i, j});
        }
        if (alliance) {
            CancelAlliance(jIndex, i->GetIndex(), 0);
        } else {
            CancelCeaseFire(jIndex, i->GetIndex(), 0);
        }
    }
}

} // namespace

// Goes through the existing forces once, counting down ceasefires, the open request and alliances
// in that order, then fame and the two remaining month counters. A treaty is stored per side, so
// the inner loops visit both orders of a pair.
void UpdateTreatyCountdowns()
{
    const int player = PlayerForceId();
    for (int fi = 0; fi < kForceCount; ++fi) {
        CForce* i = ExistingForce(fi);
        if (i == nullptr) {
            continue;
        }
        for (int fj = 0; fj < kForceCount; ++fj) {
            CForce* j = ExistingForce(fj);
            if (j != nullptr && fj != fi) {
                CountDownTreaty(i, j, false, player);
            }
        }
        int m = i->GetRequestMonths();
        if (m > 0) {
            const int t = i->GetRequestAddressee();
            CForce* addressee = ExistingForce(t);
            if (addressee == nullptr) {
                i->SetRequestMonths(0); // the addressee is gone: cleared without a notice
            } else if (t != fi) {
                m = Clamp(m - 1, 0, kMonthsCap);
                i->SetRequestMonths(m);
                // The warning for the last month goes only to the player's own request, while the
                // lapse below is also reported when he was the one addressed.
                if (m == 1 && fi == player) {
                    Sound(kSeNeutral);
                    Plain(10015, {i, addressee});
                }
                if (m == 0) {
                    if (fi == player || t == player) {
                        Sound(kSeNeutral);
                        Plain(10016, {i, addressee});
                    }
                    i->CloseRequest(0, false);
                }
            }
        }
        for (int fj = 0; fj < kForceCount; ++fj) {
            CForce* j = ExistingForce(fj);
            if (j != nullptr && fj != fi) {
                CountDownTreaty(i, j, true, player);
            }
        }
        const int level = i->GetTechnologyLevel(kTechFame);
        if (level > 0 && IsQuarterStart()) {
            // Level 2, for example, reads parameter 392. Fame is compared before and after, so the
            // notice shows the real gain and stays away when there was none.
            const int before = i->GetFame();
            i->AddFame(Param(390 + level), false);
            if (fi == player && i->GetFame() > before) {
                Plain(10019, {i, Technology(kTechFame)}, {i->GetFame() - before});
            }
        }
        if (i->GetFurtherMonths() > 0) {
            i->SetFurtherMonths(Clamp(i->GetFurtherMonths() - 1, 0, kMonthsCap));
        }
        if (i->GetRefusalMonths() > 0) {
            i->SetRefusalMonths(Clamp(i->GetRefusalMonths() - 1, 0, kMonthsCap));
        }
    }
    // Once at the end, when the treaties that ran out this month have been ended for every pair.
    UpdateCutOffCities();
}
