/*
 * Draws petitions for a player's force once a quarter and lets the player have one carried out by
 * an officer. OfferPetitions sorts the petitions the force's fame allows into lists, and the two
 * draw helpers store their picks through AddOfferedPetition. RunPetitionCommand gathers the
 * healthy officers, then goes from SelectPetition through ChoosePetitionOfficer to
 * ExecutePetition, returning to the petition list when no officer is confirmed. Offers and done
 * marks live in the world's game words, which link the two paths. The player's answers arrive as
 * list indexes and are range-checked before use.
 */
#include "game/petitions.h"

#include <algorithm>
#include <vector>

#include "game/game_ports.h"
#include "game/spoken_notice.h"
#include "world/adjust_param.h"
#include "world/city.h"
#include "world/district.h"
#include "world/force.h"
#include "world/game_data.h"
#include "world/person.h"
#include "world/person_tables.h"
#include "world/random.h"
#include "world/rules/items_growth.h"
#include "world/rules/recruitment.h"
#include "world/rules/rule_notice.h"

namespace {

constexpr int kPetitionCount = 100;
constexpr int kAbilityKinds = 4;
constexpr int kNotSelectable = 15;
constexpr int kSkillCount = 20;

CForce* ExistingForce(int index)
{
    CForce* force = GetForce(index);
    return force != nullptr && force->IsValid() ? force : nullptr;
}

// Ids outside 0 to 99 give null, so a slot word that names no petition can be passed in directly.
CPetition* Petition(int id)
{
    return id >= 0 && id < kPetitionCount ? GetPetitionTable()->GetPetition(id) : nullptr;
}

// Skill numbers 0 to 19 count; with any other value the petition teaches nothing and works through
// its growth alone.
bool TeachesSkill(const CPetition* p)
{
    return p->GetSkill() >= 0 && p->GetSkill() < kSkillCount;
}

// Game words from 118 hold the petition ids and words from 124 the done marks, both indexed by the
// same slot. The id is read signed, so a negative word stays negative and Petition turns it into
// null.
int OfferedSlot(int i)
{
    return GetGameData()->Game().SignedWord(118 + i);
}

bool IsSlotDone(int i)
{
    return GetGameData()->Game().Word(124 + i) != 0;
}

// Food and gold must both be covered by the ruler's own district, the one ExecutePetition charges;
// stocks of other districts do not count.
bool CanPay(const CForce* force, const CPetition* p)
{
    const CDistrict* district = GetDistrict(force->GetRulerDistrictIndex());
    return district != nullptr && district->GetFood() >= p->GetFood() && district->GetGold() >= p->GetGold();
}

} // namespace

// The draw is used directly as an index, so its bound is the last position: 5 entries pass 4. An
// empty list must be skipped, because count - 1 would wrap to a huge unsigned bound.
void PickOfferedPetition(int force, int count, const int* list, int key)
{
    if (count > 0) {
        AddOfferedPetition(list[SeededRandom(uint32_t(count - 1), force, key, 0, 0)]);
    }
}

// The second draw runs over the petitions whose ability kind differs from the first. With kinds 0,
// 2, 0 in the list, a first pick of kind 0 leaves one candidate and a first pick of kind 2 leaves
// two. If all share one kind, one petition is offered. Ids in the list must be valid, since the
// lookups are used unchecked.
void PickSkillPetitions(const int* list, int force, int count)
{
    const CForce* f = GetForce(force);
    if (count <= 0 || f == nullptr) {
        return;
    }
    const int key = f->GetTechnologyCap(0); // force word 39
    const int first = list[SeededRandom(uint32_t(count - 1), force, key, 0, 0)];
    AddOfferedPetition(first);
    std::vector<int> other;
    for (int i = 0; i < count; ++i) {
        if (Petition(list[i])->GetAbility() != Petition(first)->GetAbility()) {
            other.push_back(list[i]);
        }
    }
    if (!other.empty()) {
        AddOfferedPetition(other[size_t(SeededRandom(uint32_t(other.size() - 1), force, key, 0, 0))]);
    }
}

void OfferPetitions(int forceIndex)
{
    CForce* force = ExistingForce(forceIndex);
    CGameData* world = GetGameData();
    // Month index 0, 3, 6 or 9 passes, and not before six months have elapsed.
    if (force == nullptr || !force->IsPlayer() || world->GetElapsedMonths() < 6 || world->GetMonthIndex() % 3 != 0) {
        return;
    }
    ClearOfferedPetitions();
    ClearPetitionDoneFlags();
    std::vector<int> byKind[kAbilityKinds];
    std::vector<int> skills;
    for (int id = 0; id < kPetitionCount; ++id) {
        const CPetition* p = Petition(id);
        if (IsPetitionOffered(id) || p->GetFameNeeded() > force->GetFame()) {
            continue;
        }
        // A petition that both raises an ability and teaches a skill enters both lists.
        if (p->GetGrowth() > 0 && p->GetAbility() < kAbilityKinds) {
            byKind[p->GetAbility()].push_back(id);
        }
        if (TeachesSkill(p)) {
            skills.push_back(id);
        }
    }
    int districtCount = 0;
    force->GetDistricts(&districtCount);
    // One key per ability kind, in kind order, so the four draws do not share a single key.
    const int keys[kAbilityKinds] = {force->GetRulerId(), districtCount, force->GetFood(), force->GetFame()};
    for (int k = 0; k < kAbilityKinds; ++k) {
        PickOfferedPetition(forceIndex, int(byKind[k].size()), byKind[k].data(), keys[k]);
    }
    PickSkillPetitions(skills.data(), forceIndex, int(skills.size()));
    ClearPetitionDoneFlags();
    CPerson* advisor = GetPerson(GetForceAdvisorId(forceIndex));
    ShowSpokenNotice(advisor, 10144, {advisor, GetPerson(force->GetRulerId())});
}

int CanSubmitPetition(const CForce* force, const CCity* city)
{
    if (force == nullptr || !force->IsPlayer() || city == nullptr || !city->IsPlayerCity()) {
        return 0;
    }
    // Parameter 442 is the same limit from which RunPetitionCommand works out how many petitions
    // are left.
    return CountOfferedPetitions(0) > 0 && CountOfferedPetitions(1) < GetAdjustParamValue(442) ? 1 : 0;
}

CPetition* SelectPetition(int forceIndex)
{
    const CForce* force = ExistingForce(forceIndex);
    if (force == nullptr) {
        return nullptr;
    }
    // The two arrays are packed in parallel, so the picked index counts listed entries, not slots:
    // if slots 0 and 2 are listed, index 1 means slot 2.
    int ids[kOfferedPetitionSlots];
    int enabled[kOfferedPetitionSlots];
    int n = 0;
    for (int i = 0; i < kOfferedPetitionSlots; ++i) {
        const CPetition* p = Petition(OfferedSlot(i));
        if (p == nullptr || IsSlotDone(i) || p->GetAbility() == kNotSelectable) {
            continue;
        }
        ids[n] = OfferedSlot(i);
        // Petitions the force cannot pay for stay in the list but are marked as disabled.
        enabled[n++] = CanPay(force, p) ? 1 : 0;
    }
    if (n == 0) {
        return nullptr;
    }
    const int chosen = GetPlayerFlow().PickPetition(std::span<const int>(ids, size_t(n)), enabled);
    // A disabled or unknown entry is no choice: the list cannot pay for it.
    if (chosen < 0 || chosen >= n || enabled[chosen] == 0) {
        return nullptr;
    }
    return Petition(ids[chosen]);
}

// Returns a person id, or -1 when the player backs out. Officers who would gain from the petition
// are offered; when there are none, a notice is shown and the whole list is offered instead.
int ChoosePetitionOfficer(const CPetition* petition, const int* persons, int count)
{
    const int k = petition->GetAbility();
    const int capBonus = GetAdjustParamValue(443);
    const int capTotal = GetAdjustParamValue(444);
    std::vector<int> eligible;
    for (int i = 0; i < count; ++i) {
        const CPerson* p = GetPerson(persons[i]);
        if (p == nullptr) {
            continue;
        }
        const int base = k < kAbilityKinds ? p->GetBaseAbility(k) : 0;
        const int bonus = k < kAbilityKinds ? p->GetGrowth(k) : 0;
        // Both caps are exclusive. If parameter 444 were 100, base 92 with growth 8 would reach it
        // and no longer qualify, while growth 7 still would.
        const bool grows = petition->GetGrowth() > 0 && bonus < capBonus && base + bonus < capTotal;
        const bool learns = TeachesSkill(petition) && !p->HasSkill(petition->GetSkill());
        if (grows || learns) {
            eligible.push_back(persons[i]);
        }
    }
    if (eligible.empty()) {
        ShowRuleNotice(10566, {});
        eligible.assign(persons, persons + count);
    }
    if (eligible.empty()) {
        return -1;
    }
    // A "no" to the confirmation brings the officer list back; an index out of range leaves with
    // -1.
    for (;;) {
        const int chosen = GetPlayerFlow().PickPetitionOfficer(eligible);
        if (chosen < 0 || chosen >= int(eligible.size())) {
            return -1;
        }
        CPerson* officer = GetPerson(eligible[size_t(chosen)]);
        if (AskNoticeYesNo(10567, {officer}, {}, petition->GetTitle()) != 0) {
            return officer->GetId();
        }
    }
}

// Success decides the sound, the notice and the officer's health. Growth or skill, fame, cost and
// the done mark are applied either way.
void ExecutePetition(int officerId, int forceIndex, const CPetition* petition)
{
    CPerson* officer = GetPerson(officerId);
    CForce* force = GetForce(forceIndex);
    CPerson* ruler = officer != nullptr ? GetPerson(officer->GetRulerId()) : nullptr;
    if (officer == nullptr || force == nullptr || petition == nullptr || ruler == nullptr || !ruler->IsValid()) {
        return;
    }
    const int k = petition->GetAbility();
    const int abilities[kAbilityKinds] = {officer->GetLeadership(), officer->GetWarPower(), officer->GetIntelligence(),
                                          officer->GetPolitics()};
    // Kinds outside 0 to 3 have no matching ability and count as 0, leaving the chance to lift and
    // floor.
    const int a = k >= 0 && k < kAbilityKinds ? abilities[k] : 0;
    const int i = std::clamp(petition->GetDifficulty(), 0, 2); // a negative difficulty counts as 0
    constexpr int kFloor[] = {100, 50, 0};
    constexpr int kLift[] = {20, 10, 0};
    const int r = SeededRandom(99, officerId, petition->GetIndex(), 0, 0);
    // The chance in percent is the lifted ability squared over 100, but at least the floor.
    // Ability 70 at difficulty 1 gives 80 * 80 / 100 = 64, above the floor of 50. Difficulty 0 has
    // a floor of 100, which a draw of 0 to 99 always stays under.
    const bool success = r < std::max((a + kLift[i]) * (a + kLift[i]) / 100, kFloor[i]);
    PlayRuleSe(success ? 15 : 17);
    ShowSpokenNotice(officer, 10568, {officer, ruler}, {petition->GetIndex(), success ? 0 : 1});
    const int amount = TeachesSkill(petition) ? -1 : petition->GetGrowth();
    GrowPersonAbility(k, 0, officerId, amount, petition->GetSkill(), 0, 1);
    // Health other than 0 keeps the officer out of the list RunPetitionCommand builds.
    if (!success) {
        officer->SetHealth(1);
    }
    force->AddFame(petition->GetFameReward(), true);
    if (CDistrict* district = GetDistrict(force->GetRulerDistrictIndex())) {
        district->AddGold(-petition->GetGold());
        district->AddFood(-petition->GetFood());
    }
    MarkPetitionDone(petition->GetIndex());
}

void RunPetitionCommand(int forceIndex)
{
    const CForce* force = ExistingForce(forceIndex);
    if (force == nullptr) {
        return;
    }
    // Serving officers are taken from all cities of all the force's districts, not just the city
    // where the command was given.
    std::vector<int> healthy;
    int districtCount = 0;
    CDistrict* const* districts = force->GetDistricts(&districtCount);
    for (int d = 0; d < districtCount; ++d) {
        for (int c = 0; districts[d] != nullptr && c < districts[d]->GetCityCount(); ++c) {
            const CCity* city = districts[d]->GetCities()[c];
            for (int i = 0; city != nullptr && i < city->GetPersonCount(kCityListServing); ++i) {
                const CPerson* p = city->GetPersonList(kCityListServing)[i];
                if (p != nullptr && p->GetHealth() == 0) {
                    healthy.push_back(p->GetId());
                }
            }
        }
    }
    CPerson* advisor = GetPerson(GetForceAdvisorId(forceIndex));
    CPerson* ruler = GetPerson(force->GetRulerId());
    if (healthy.empty()) {
        ShowSpokenNotice(advisor, 10563, {advisor, ruler});
        return;
    }
    // Petitions already done this quarter use up the limit; with none left the command ends
    // without a notice.
    const int left = GetAdjustParamValue(442) - CountDonePetitions();
    if (left < 1) {
        return;
    }
    ShowSpokenNotice(advisor, 10564, {advisor, ruler}, {CountOfferedPetitions(0), left});
    // Backing out of the officer choice leads here again with a fresh list; backing out of the
    // petition choice ends the command. One executed petition also ends it.
    for (;;) {
        const CPetition* petition = SelectPetition(forceIndex);
        if (petition == nullptr) {
            return;
        }
        CPerson* petitioner = GetPerson(petition->GetOfficer());
        if (petitioner != nullptr && petitioner->IsValid()) {
            ShowSpokenNotice(petitioner, 10565, {petitioner}, {petition->GetIndex()});
        }
        const int officer = ChoosePetitionOfficer(petition, healthy.data(), int(healthy.size()));
        if (officer != -1) {
            ExecutePetition(officer, forceIndex, petition);
            return;
        }
    }
}
