/*
 * Founds, merges and ends districts and forces, and moves or empties the cities, garrisons and
 * armies that depend on them. Links are kept on both sides: a district lists its cities and
 * captives, while cities, persons, commands and armies hold their district, so a change of owner
 * has to touch all these tables. A force falls through the dissolving of its last district, which
 * abandons the cities, ends the treaties, clears the record and, unless quiet, checks for the end
 * of the game. Person lists are copied before their members are moved. The one state held here
 * marks the district being dissolved.
 */
#include "world/rules/force_end.h"

#include <algorithm>
#include <array>
#include <vector>

#include "world/game_data.h"
#include "world/person.h"
#include "world/player_port.h"
#include "world/progress_port.h"
#include "world/rules/city_capture.h"
#include "world/rules/city_distance.h"
#include "world/rules/command_rules.h"
#include "world/rules/items_growth.h"
#include "world/rules/negotiation.h"
#include "world/rules/person_status.h"
#include "world/rules/rule_notice.h"
#include "world/rules/succession.h"
#include "world/sort.h"
#include "world/world_links.h"

namespace {

// The district whose force is being destroyed (-1: none).
int s_dissolvingDistrict = -1;

// District records stay in the table when unused and then carry force -1, so a pointer alone does
// not prove that a district exists.
bool InUse(const CDistrict* d)
{
    return d != nullptr && d->GetForceIndex() != -1;
}

// Copies the ids, so a caller can change status or place of the persons while looping without
// disturbing the list it walks. The city must not be null.
std::vector<int> ListOf(const CCity* city, int list)
{
    std::vector<int> ids;
    for (int i = 0; i < city->GetPersonCount(list); ++i) {
        ids.push_back(city->GetPersonList(list)[i]->GetId());
    }
    return ids;
}

// Called late in DissolveDistrict, once the player mark and the treaties of the force have been
// read.
void ClearForceRecord(CForce* force)
{
    force->SetRuler(-1);
    force->SetPlayer(false);
}

} // namespace

// Takes the lowest unused record and returns its index, or -1 with nothing changed when all are
// taken. The cities are assigned last, when the record has its force and commander and the force
// already lists it.
int CreateDistrict(int forceIndex, int commanderId, const int* cities, int cityCount)
{
    int index = -1;
    for (int d = 0; d < kDistrictCount && index == -1; ++d) {
        if (GetDistrict(d)->GetForceIndex() == -1) {
            index = d;
        }
    }
    if (index == -1) {
        return -1;
    }
    CDistrict* d = GetDistrict(index);
    d->Init();
    d->SetIndex(index);
    d->SetForce(forceIndex);
    d->SetCommander(commanderId);
    for (int i = 0; i < 8; ++i) {
        d->SetSettingFlag(i, 1);
    }
    if (CForce* force = GetForce(forceIndex); force != nullptr) {
        force->AddDistrict(index);
    }
    for (int i = 0; i < cityCount; ++i) {
        AssignCityToDistrict(cities[i], index, 0, 0, 0, nullptr);
    }
    return index;
}

// Moves cities, persons, commands, armies, captives and stocks of one district into another and
// frees the first. Returns 0 with nothing changed when a is unused or the force has no second
// district to receive it. The two may be exchanged below, so a caller cannot count on b being the
// one that remains.
int MergeDistricts(int a, int b)
{
    CDistrict* from = GetDistrict(a);
    CForce* force = from == nullptr ? nullptr : from->GetForce();
    if (!InUse(from) || force == nullptr) {
        return 0;
    }
    // An unused b, such as -1, asks for a receiver to be chosen: the ruler's district first, or,
    // if that is a itself or unused, the lowest other district of the force.
    if (!InUse(GetDistrict(b))) {
        b = force->GetRulerDistrictIndex();
        if (b == a || !InUse(GetDistrict(b))) {
            b = -1;
            for (int d = 0; d < kDistrictCount && b == -1; ++d) {
                if (d != a && GetDistrict(d)->GetForceIndex() == force->GetIndex()) {
                    b = d;
                }
            }
        }
        if (b == -1) {
            return 0;
        }
    }
    // The district commanded by the ruler must survive, so the roles are exchanged when it would
    // be the one to go. Merging ruler's district 2 into 5 frees 5 and keeps 2.
    if (from->GetCommanderId() != -1 && from->GetCommanderId() == force->GetRulerId()) {
        std::swap(a, b);
        from = GetDistrict(a);
    }
    CDistrict* into = GetDistrict(b);
    from->ClearCities();
    for (int c = 0; c < kCityCount; ++c) {
        // The two tests work together: a city relabelled by the first is caught by the second in
        // the same round and enters the receiver's list.
        if (GetCity(c)->GetDistrictIndex() == a) {
            GetCity(c)->SetDistrict(b);
        }
        if (GetCity(c)->GetDistrictIndex() == b) {
            into->AddCity(c);
        }
    }
    // Persons, commands and armies each store the district number themselves, so each table is
    // searched for the old one. An entry left behind would refer to a free record, which a later
    // district could take over.
    for (int id = 0; id < kOfficerCount; ++id) {
        if (CPerson* p = GetPerson(id); p != nullptr && p->GetDistrictIndex() == a) {
            p->SetDistrictIndex(b);
        }
    }
    for (int r = 0; r < kActionUnitCount; ++r) {
        CActionUnit* unit = GetActionUnit(r);
        if (!unit->IsFree() && unit->GetDistrictIndex() == a) {
            unit->SetDistrict(b);
        }
    }
    for (int g = 0; g < kGunzeiCount; ++g) {
        CGunzei* army = GetGunzei(g);
        if (!army->IsFree() && army->GetDistrictIndex() == a) {
            army->SetDistrict(b);
        }
    }
    // Captives, gold and food have to be carried over before Init resets the record they are read
    // from.
    for (int i = 0; i < from->GetCaptiveCount(); ++i) {
        into->AddCaptive(from->GetCaptives()[i]);
    }
    into->AddGold(from->GetGold());
    into->AddFood(from->GetFood());
    from->Init();
    from->SetIndex(a);
    force->RemoveDistrict(a);
    return 1;
}

// Leaves the city without district, governor, serving persons, troops or siege weapons. Captives
// held here are returned first, then those serving are set free, and the links to the district are
// cut only after that.
void AbandonCity(int cityIndex)
{
    CCity* city = GetCity(cityIndex);
    if (city == nullptr) {
        return;
    }
    for (int id : ListOf(city, kCityListCaptive)) {
        ReturnPersonToForce(id, 0);
    }
    for (int id : ListOf(city, kCityListServing)) {
        CPerson* p = GetPerson(id);
        // Cancelled while the city still has its district and before the stocks are zeroed: the
        // refund finds its receiver, and troops that a cancelled transport brings back are cleared
        // with the rest.
        if (CActionUnit* unit = p->GetActionUnit(); unit != nullptr) {
            CancelActionUnit(unit->GetIndex(), 1);
        }
        ChangePersonStatus(id, kStatusFree, -1, 1);
        p->SetRankField(-1);
        p->SetLoyalty(0);
        p->SetJoinYear(0);
        p->SetActed(false);
        p->SetDistrictIndex(-1);
    }
    city->SetTroops(0);
    city->SetWounded(0);
    city->SetRams(0);
    city->SetCatapults(0);
    city->SetIsolated(false);
    // The district has to drop the city first, because after SetDistrict(-1) it could no longer be
    // found through the city.
    if (CDistrict* d = city->GetDistrict(); d != nullptr) {
        d->RemoveCity(cityIndex);
    }
    city->SetDistrict(-1);
    city->SetGovernor(-1);
    for (int s = 0; s < city->GetHouseSlotCount(); ++s) {
        CHouse* house = GetHouse(cityIndex * kHouseSlotsPerCity + s);
        // Running work is ended at once and its design kept: the state set to 1 here makes the
        // next test fail. A design in state 0 with no months left is removed instead.
        if (house->GetMonthsRemaining() > 0) {
            house->SetState(1);
            house->SetMonthsRemaining(0);
        }
        if (!house->IsEmpty() && house->GetState() == 0) {
            house->SetDesign(-1);
            house->SetState(1);
        }
    }
}

// Works in three rounds to hold back the cities with leading persons. The first round skips those
// with a living district commander, the second those governed by the ruler, and the third takes
// what is left. A plain city, a commander's city and the ruler's city, where the ruler is also a
// commander, thus fall in that order.
void AbandonCities(const int* cities, int count)
{
    std::vector<bool> done(size_t(count), false);
    auto hasCommander = [](const CCity* c) {
        for (int i = 0; i < c->GetPersonCount(kCityListServing); ++i) {
            const CPerson* p = c->GetPersonList(kCityListServing)[i];
            if (p->IsDistrictCommander() && !p->IsDead()) {
                return true;
            }
        }
        return false;
    };
    std::vector<bool> commander(size_t(count), false);
    std::vector<bool> ruled(size_t(count), false);
    // Both marks are taken before the first city is abandoned, since AbandonCity removes the very
    // persons and governor they are read from.
    for (int i = 0; i < count; ++i) {
        const CCity* c = GetCity(cities[i]);
        commander[size_t(i)] = c != nullptr && hasCommander(c);
        ruled[size_t(i)] = c != nullptr && c->IsGovernedByRuler();
    }
    for (int pass = 0; pass < 3; ++pass) {
        for (int i = 0; i < count; ++i) {
            if (done[size_t(i)] || (pass == 0 && commander[size_t(i)]) || (pass == 1 && ruled[size_t(i)])) {
                continue;
            }
            done[size_t(i)] = true;
            AbandonCity(cities[i]);
        }
    }
}

// While the force has another district this is only a merge, and the force lives on. With the last
// district the force itself falls. quiet holds back the messages, the return to the title and the
// final checks; mapView may be null.
void DissolveDistrict(int districtIndex, int quiet, IRuleMapView* mapView)
{
    CDistrict* district = GetDistrict(districtIndex);
    CForce* force = district == nullptr ? nullptr : district->GetForce();
    if (force == nullptr || districtIndex == s_dissolvingDistrict) {
        return;
    }
    // A captive commander leaving the district below chooses its commander again, which would
    // dissolve it a second time from within (the fall and the game's end told twice).
    struct DissolvingMark {
        int outer;
        // The destructor puts back the outer value and not -1, so the dissolving of another
        // district from within leaves the outer mark standing. Each return path, the early merge
        // included, restores it.
        explicit DissolvingMark(int d) : outer(s_dissolvingDistrict) { s_dissolvingDistrict = d; }
        ~DissolvingMark() { s_dissolvingDistrict = outer; }
    } mark(districtIndex);
    const int f = force->GetIndex();
    for (int d = 0; d < kDistrictCount; ++d) {
        if (d != districtIndex && GetDistrict(d)->GetForceIndex() == f) {
            // With -1 as the second argument MergeDistricts chooses the receiver itself.
            MergeDistricts(districtIndex, -1);
            return;
        }
    }
    for (int id = 0; id < kOfficerCount; ++id) {
        CPerson* p = GetPerson(id);
        if (p == nullptr) {
            continue;
        }
        // Captives counted under this force leave the district's list before its record is reset.
        // Marks of refusal naming the force are wiped as well, so a later force in the same slot
        // does not inherit them.
        if (p->GetForceIndex() == f && p->IsCaptive()) {
            district->RemoveCaptive(id);
            UpdatePersonDistrict(id, -1, 0, 0);
        }
        if (p->GetRefusedForce() == f) {
            p->SetRefusedForce(-1);
        }
    }
    for (int i = 0; i < kItemCount; ++i) {
        if (GetItem(i)->IsValid() && GetItem(i)->IsOwnedByForce(f)) {
            TransferItem(i, -1, -1, 0);
        }
    }
    std::array<int, kCityCount> cities{};
    // The inner call fills the array while the arguments are evaluated. The outer one receives
    // just the pointer and the count, so the cities are in place when its body starts.
    AbandonCities(cities.data(), CollectForceCities(cities.data(), f));
    if (mapView != nullptr) {
        mapView->RefreshSlot(66, -1);
    }
    // Asked here because ClearForceRecord takes the player mark away. It stays true only if this
    // force is a player's and no other valid force is.
    bool onlyPlayer = force->IsPlayer();
    for (int other = 0; other < kForceCount; ++other) {
        if (other != f && GetForce(other)->IsValid() && GetForce(other)->IsPlayer()) {
            onlyPlayer = false;
        }
    }
    if (quiet == 0) {
        GetPlayerPort().PresentForceFall(f, MakeRuleNotice(5068, {force}));
        if (onlyPlayer) {
            GetPlayerPort().RequestReturnToTitle();
        }
    }
    district->Init();
    district->SetIndex(districtIndex);
    force->RemoveDistrict(districtIndex);
    CGameData* world = GetGameData();
    const bool target = world->GetCoalitionTarget() == f;
    int members = 0;
    for (int other = 0; other < kForceCount; ++other) {
        members += GetForce(other)->IsValid() && GetForce(other)->IsCoalitionMember() ? 1 : 0;
    }
    // The coalition is affected when its target falls, or when a member falls while no more than
    // two valid members are counted. The two cases differ in their notice; the call after them is
    // the same and also runs when quiet.
    if (target || (force->IsCoalitionMember() && members <= 2)) {
        if (quiet == 0 && !GetPlayerPort().IsLeavingGame()) {
            if (target) {
                ShowRuleNotice(5069, {force});
            } else {
                ShowRuleNotice(5070, {GetForce(world->GetCoalitionTarget())});
            }
        }
        ApplyCeasefireReduction(quiet != 0);
    }
    for (int other = 0; other < kForceCount; ++other) {
        CForce* o = GetForce(other);
        if (other == f || !o->IsValid()) {
            continue;
        }
        // Treaties are cancelled from the falling side while its record still holds the remaining
        // months. After that each valid force has its impression of the fallen one set to -1.
        if (force->GetCeasefireMonths(other) > 0) {
            CancelCeaseFire(f, other, 0);
        }
        if (force->GetAllianceMonths(other) > 0) {
            CancelAlliance(f, other, 0);
        }
        o->SetImpression(f, -1);
    }
    // Cleared before CheckGameEnd counts the valid forces; the other way round, the fallen force
    // could still be among them. A quiet caller gets neither of the two checks below and has to
    // run them itself if it wants them.
    ClearForceRecord(force);
    if (quiet == 0) {
        CheckGameEnd();
        UpdateCutOffCities();
    }
}

// Hands the whole of force a to force b. Its districts become one, its items change owner, its
// captives are settled, and its cities then go to the ruler's district of b. Nothing happens
// unless both forces are valid.
void AbsorbForce(int a, int b, int quiet, int quietCities)
{
    CForce* from = GetForce(a);
    CForce* into = GetForce(b);
    if (from == nullptr || into == nullptr || !from->IsValid() || !into->IsValid()) {
        return;
    }
    // The list is fetched again in each round because a merge shortens it. The break on a refused
    // merge keeps the loop from running forever.
    while (from->GetDistrictCount() > 1) {
        int n = 0;
        CDistrict* const* list = from->GetDistricts(&n);
        if (MergeDistricts(list[1]->GetIndex(), list[0]->GetIndex()) == 0) {
            break;
        }
    }
    for (int i = 0; i < kItemCount; ++i) {
        if (GetItem(i)->IsValid() && GetItem(i)->IsOwnedByForce(a)) {
            GetItem(i)->SetOwnerForce(b);
        }
    }
    const int rulerDistrict = into->GetRulerDistrictIndex();
    CDistrict* only = GetDistrict(from->GetRulerDistrictIndex());
    if (only != nullptr) {
        // Copied first, because the transfers below can take persons off the district's list while
        // it is being read.
        std::vector<int> captives(only->GetCaptives(), only->GetCaptives() + only->GetCaptiveCount());
        for (int id : captives) {
            const CCity* held = GetCity(GetLivingPersonCityIndex(id));
            if (held == nullptr) {
                continue;
            }
            const CForce* owner = held->GetForce();
            // The city where a captive is held decides. In a city of b the person enters service
            // there; if the holder is allied with b, the person is returned; otherwise the person
            // stays a captive and is entered under the ruler's district of b. A captive without a
            // known city is passed over.
            if (held->GetForceIndex() == b) {
                TransferPersonToDistrict(kStatusServing, id, held->GetDistrictIndex(), held->GetIndex(), 0, 1, 0);
            } else if (owner != nullptr && owner->GetAllianceMonths(b) > 0) {
                ReturnPersonToForce(id, 1);
            } else {
                TransferPersonToDistrict(kStatusCaptive, id, rulerDistrict, held->GetIndex(), 1, 1, 0);
            }
        }
    }
    std::array<int, kCityCount> cities{};
    // The cities are gathered before the first one is handed over, since assigning them changes
    // the district lists they come from.
    const int n = CollectForceCities(cities.data(), a);
    for (int i = 0; i < n; ++i) {
        AssignCityToDistrict(cities[size_t(i)], rulerDistrict, quiet != 0 || quietCities != 0 ? 1 : 0, 1, quietCities,
                             nullptr);
    }
}

// DissolveDistrict ends a force only when no second district is left, so the others are merged
// beforehand. It runs quietly, so neither a notice of the fall nor a check for the end of the game
// follows from here. d has to be a district of f.
void DestroyForceByEvent(int f, int d)
{
    CForce* force = GetForce(f);
    CDistrict* district = GetDistrict(d);
    if (force == nullptr || !force->IsValid() || !InUse(district)) {
        return;
    }
    for (int other = 0; other < kDistrictCount; ++other) {
        if (other != d && GetDistrict(other)->GetForceIndex() == f) {
            MergeDistricts(other, d);
        }
    }
    DissolveDistrict(d, 1, nullptr);
    force->MoveRulerDistrictFirst();
}

void MoveCityGarrison(int a, int b)
{
    CCity* from = GetCity(a);
    CCity* to = GetCity(b);
    // A city moved onto itself would lose its troops to the clearing below.
    if (from == nullptr || to == nullptr || a == b) {
        return;
    }
    // Commands go first: cancelling puts members and transported goods back into the city, where
    // the transfer below picks them up.
    for (int r = 0; r < kActionUnitCount; ++r) {
        if (!GetActionUnit(r)->IsFree() && GetActionUnit(r)->GetCityIndex() == a) {
            CancelActionUnit(r, 1);
        }
    }
    CDistrict* district = from->GetDistrict();
    // Matters only when the move crosses a district border. If another city of the old district
    // still has serving persons, that district is merged with one chosen by MergeDistricts; if
    // none has, it is left as it is.
    if (district != nullptr && from->GetDistrictIndex() != to->GetDistrictIndex()) {
        bool otherStaffed = false;
        for (int i = 0; i < district->GetCityCount(); ++i) {
            const CCity* c = district->GetCities()[i];
            otherStaffed = otherStaffed || (c != from && c->GetPersonCount(kCityListServing) > 0);
        }
        if (otherStaffed) {
            MergeDistricts(district->GetIndex(), -1);
        }
    }
    for (int id : ListOf(from, kCityListServing)) {
        ChangePersonStatus(id, kStatusServing, b, 0);
    }
    // The stocks are added to what the receiving city has and only then zeroed at the source, as
    // the additions read them from there.
    to->AddTroops(from->GetTroops());
    to->AddWounded(from->GetWounded());
    to->AddRams(from->GetRams());
    to->AddCatapults(from->GetCatapults());
    from->SetTroops(0);
    from->SetWounded(0);
    from->SetRams(0);
    from->SetCatapults(0);
}

// Decides the commands of a city that wait for their members. If all are serving in the city, they
// are placed on the command; if one is missing, the command is dropped and those present stay in
// the city. Returning persons must therefore be back in the city before the call, as
// DisbandArmyIntoCity arranges.
void SettleWaitingCommands(int cityIndex)
{
    const CCity* city = GetCity(cityIndex);
    if (city == nullptr) {
        return;
    }
    for (int r = 0; r < kActionUnitCount; ++r) {
        CActionUnit* unit = GetActionUnit(r);
        if (unit->IsFree() || unit->GetCityIndex() != cityIndex) {
            continue;
        }
        const CRecordView view(unit->GetRecord());
        if (view.Bits(9, 22, 1) == 0) {
            continue;
        }
        // The mark is cleared whatever the outcome, so a command is settled once and passed over
        // by a later call.
        view.SetBits(9, 22, 1, 0);
        bool missing = false;
        for (int s = 0; s < 5; ++s) {
            const int id = unit->GetMemberId(s);
            // An empty slot is not a missing member; only an id that names a person is looked for.
            // With members 7 and 12 and three empty slots, the absence of 12 is enough to drop the
            // command.
            missing = missing || (GetPerson(id) != nullptr && !city->HasServingOfficer(id));
        }
        for (int s = 0; s < 5; ++s) {
            CPerson* member = unit->GetMember(s);
            // Members who are not in the city are left where they are, even when the command is
            // dropped.
            if (member == nullptr || !city->HasServingOfficer(member->GetId())) {
                continue;
            }
            if (missing) {
                member->SetLocation(cityIndex);
            } else if (member->GetForceIndex() == city->GetForceIndex()) {
                member->SetLocationActionUnit(r);
            }
        }
        if (missing) {
            unit->Release();
        }
    }
}

// Brings an army's soldiers, weapons and leaders into the given city, or into its home city when
// the given one does not exist. The leaders pass through home in either case, so that commands
// waiting there can be settled, and move on afterwards. An army without a home city is left
// untouched.
void DisbandArmyIntoCity(int armyIndex, int cityIndex, int quiet)
{
    CGunzei* army = GetGunzei(armyIndex);
    if (army == nullptr || army->IsFree()) {
        return;
    }
    const int home = army->GetHomeCityIndex();
    CCity* h = GetCity(home);
    if (h == nullptr) {
        return;
    }
    CCity* c = GetCity(cityIndex);
    CCity* receiver = c != nullptr ? c : h;
    int rams = 0;
    int catapults = 0;
    std::vector<int> leaders;
    // Each unit of type 3 yields one ram and each of type 4 one catapult: types 3, 3 and 4 make
    // two rams and one catapult. The leaders are noted now because the later steps work from this
    // list.
    for (int s = 0; s < 10; ++s) {
        const CButai* unit = GetButai(army->GetButaiId(s));
        if (unit == nullptr) {
            continue;
        }
        rams += unit->GetUnitType() == 3 ? 1 : 0;
        catapults += unit->GetUnitType() == 4 ? 1 : 0;
        if (GetPerson(unit->GetLeaderId()) != nullptr) {
            leaders.push_back(unit->GetLeaderId());
        }
    }
    // Reserve and units are added together here, before the loop below empties the units.
    receiver->AddTroops(army->GetReserveSoldiers() + army->GetUnitTroops());
    receiver->AddWounded(army->GetReserveWounded() + army->GetUnitWounded());
    receiver->AddRams(rams);
    receiver->AddCatapults(catapults);
    for (int id : leaders) {
        // Passing the person's own status changes the place and keeps the standing.
        ChangePersonStatus(id, GetPerson(id)->GetStatus(), home, quiet);
    }
    // The soldiers now belong to the city, so the units are emptied to keep them from being
    // counted twice.
    for (int s = 0; s < 10; ++s) {
        if (CButai* unit = GetButai(army->GetButaiId(s)); unit != nullptr) {
            unit->SetTroops(0);
            unit->SetWounded(0);
        }
    }
    army->SetCommander(-1);
    // Has to run while the leaders stand in the home city, since a waiting command looks for its
    // members there.
    SettleWaitingCommands(home);
    // If the army ends elsewhere, a command that holds one of its leaders cannot keep that person.
    // All its members go back to the home city and the record is released directly, so none of the
    // refunds of CancelActionUnit are made.
    if (c != nullptr && cityIndex != home) {
        for (int id : leaders) {
            CPerson* p = GetPerson(id);
            if (CActionUnit* unit = p->GetActionUnit(); unit != nullptr) {
                for (int s = 0; s < 5; ++s) {
                    if (CPerson* m = unit->GetMember(s); m != nullptr) {
                        m->SetLocation(home);
                    }
                }
                unit->Release();
            }
        }
    }
    if (c != nullptr) {
        for (int id : leaders) {
            const int status = GetPerson(id)->GetStatus();
            // Across a district border the person's district has to change along with the city;
            // within one district a change of place is enough.
            if (c->GetDistrictIndex() != h->GetDistrictIndex()) {
                TransferPersonToDistrict(status, id, c->GetDistrictIndex(), cityIndex, 0, 0, 0);
            } else {
                ChangePersonStatus(id, status, cityIndex, 0);
            }
        }
    }
    // Reset comes last, after the units have been reached through the army's slots.
    army->Reset();
}

// Returns -1 both when no force is left and when there are two or more, so a caller who must tell
// these apart has to count, as CheckGameEnd does.
int GetSoleForce()
{
    int sole = -1;
    for (int f = 0; f < kForceCount; ++f) {
        if (GetForce(f)->IsValid()) {
            if (sole != -1) {
                return -1;
            }
            sole = f;
        }
    }
    return sole;
}

// Requests the end with 2 when no valid force remains, 0 when a player's force is the last one,
// and 1 when another force is. With two or more valid forces nothing happens.
void CheckGameEnd()
{
    int valid = 0;
    for (int f = 0; f < kForceCount; ++f) {
        valid += GetForce(f)->IsValid() ? 1 : 0;
    }
    if (valid == 0) {
        ShowRuleNotice(5071, {});
        GetPlayerPort().RequestGameEnd(2, -1);
        return;
    }
    if (valid != 1) {
        return;
    }
    // Exactly one valid force was counted, so GetSoleForce finds it and does not return -1.
    CForce* force = GetForce(GetSoleForce());
    const int ruler = force->GetRulerId();
    if (force->IsPlayer()) {
        GetPlayerPort().PresentUnification(force->GetIndex());
        // Progress and the record of the event are stored before the end of the game is requested.
        GetProgressPort().MarkScenarioCleared();
        AddKaisouRecord(12, force->GetIndex(), GetLivingPersonCityIndex(ruler), ruler, 1, 0, nullptr, nullptr, nullptr);
        GetPlayerPort().RequestGameEnd(0, ruler);
        return;
    }
    ShowRuleNotice(5072, {force});
    GetPlayerPort().RequestGameEnd(1, ruler);
}

// Follows the force's districts and then each district's city list, so the result is not sorted by
// index. It asks only that the force record exists, not that it is valid. out needs room for all
// cities the force can hold.
int CollectForceCities(int* out, int forceIndex)
{
    const CForce* force = GetForce(forceIndex);
    if (force == nullptr) {
        return 0;
    }
    int count = 0;
    CDistrict* const* list = force->GetDistricts(&count);
    int n = 0;
    for (int i = 0; i < count; ++i) {
        for (int c = 0; c < list[i]->GetCityCount(); ++c) {
            out[n++] = list[i]->GetCities()[c]->GetIndex();
        }
    }
    return n;
}

// Uses just the gold and food of the delta. Negative amounts are spending; an unknown district is
// ignored.
void AddDistrictStocks(const StockDelta& delta, int district)
{
    if (CDistrict* d = GetDistrict(district); d != nullptr) {
        d->AddGold(delta.gold);
        d->AddFood(delta.food);
    }
}

// Troops, wounded and siege weapons are held by the city, gold and food by its district, so the
// delta is split between the two. In a city without a district the gold and food part has no
// effect.
void AddCityStocks(const StockDelta& delta, int city)
{
    CCity* c = GetCity(city);
    if (c == nullptr) {
        return;
    }
    c->AddTroops(delta.troops);
    c->AddWounded(delta.wounded);
    c->AddCatapults(delta.catapults);
    c->AddRams(delta.rams);
    AddDistrictStocks(delta, c->GetDistrictIndex());
}

void AddFacilityCityStocks(const StockDelta& delta, int facilityIndex)
{
    // Facilities are numbered in blocks by city, so the division gives the city: with blocks of
    // 10, facility 37 lies in city 3. The range test is needed before it, because -1 divided by
    // the block size is 0 and would charge city 0.
    if (unsigned(facilityIndex) < unsigned(kHouseCount)) {
        AddCityStocks(delta, facilityIndex / kHouseSlotsPerCity);
    }
}

void SpendFromFacilityCity(int gold, int facilityIndex)
{
    // A price of 200 becomes a delta of -200 and reaches the district through the facility's city.
    // Whether the district can pay is not asked here, so the caller has to settle that first.
    StockDelta delta;
    delta.gold = -gold;
    AddFacilityCityStocks(delta, facilityIndex);
}

// Turns state 0 into 1 for each filled facility of the district. The remaining months are not
// touched, unlike in AbandonCity.
void FinishDistrictConstructions(int district)
{
    for (int h = 0; h < kHouseCount; ++h) {
        CHouse* house = GetHouse(h);
        if (!house->IsEmpty() && house->GetState() == 0 && house->GetDistrictIndex() == district) {
            house->SetState(1);
        }
    }
}

namespace {

// Goes over the cities of other forces and asks each whether it borders the force, which gives
// ascending order without duplicates. -1 means there is no valid force, 0 that no city matched.
int CollectBorder(int* out, int forceIndex, bool withTroops)
{
    const CForce* force = GetForce(forceIndex);
    if (force == nullptr || !force->IsValid()) {
        return -1;
    }
    int n = 0;
    for (int c = 0; c < kCityCount; ++c) {
        const CCity* city = GetCity(c);
        const int owner = city->GetForceIndex();
        if (owner == -1 || owner == forceIndex || !force->IsHostileTo(owner) || !city->IsNeighborOfForce(forceIndex)) {
            continue;
        }
        bool ok = city->GetTroops() > 0;
        // Without withTroops the troop test is replaced, not added to: the pass or any one of the
        // three gates above 0 is then enough, even in a city with no soldiers.
        if (!withTroops) {
            ok = city->GetPassDefense() > 0;
            for (int g = 0; g < 3; ++g) {
                ok = ok || city->GetGateDefense(g) > 0;
            }
        }
        if (ok) {
            out[n++] = c;
        }
    }
    return n;
}

} // namespace

// Selects by standing defences and hands on the -1 for an unknown force.
int CollectHostileBorderCities(int* out, int forceIndex)
{
    return CollectBorder(out, forceIndex, false);
}

// Selects by troops present, whatever the city's defences.
int CollectHostileBorderCitiesWithTroops(int* out, int forceIndex)
{
    return CollectBorder(out, forceIndex, true);
}

// Makes a person the ruler of a new force that starts with one city. The old owner's districts are
// arranged first, commands are cancelled and the other persons sent away; then the force record,
// its district and the city are joined. The order matters, because the first steps still read the
// city as part of the old force.
void RaiseIndependentForce(int cityIndex, int personId, int forceIndex, int gold, int food, int troops)
{
    CCity* city = GetCity(cityIndex);
    CPerson* person = GetPerson(personId);
    CForce* slot = GetForce(forceIndex);
    if (city == nullptr || person == nullptr || slot == nullptr) {
        return;
    }
    CForce* old = city->GetForce();
    if (old != nullptr) {
        const int rulerCity = GetLivingPersonCityIndex(old->GetRulerId());
        const CCity* rc = GetCity(rulerCity);
        // A city outside the old ruler's district has its district merged with that one, so no
        // separate district is left behind when the city goes.
        if (rc != nullptr && city->GetDistrictIndex() != rc->GetDistrictIndex()) {
            MergeDistricts(city->GetDistrictIndex(), rc->GetDistrictIndex());
        }
        const int rulerDistrict = old->GetRulerDistrictIndex();
        // The new ruler may command a district of the old force; it is merged so that it does not
        // keep a commander who is leaving.
        if (person->IsDistrictCommander() && person->GetDistrictIndex() != rulerDistrict) {
            MergeDistricts(person->GetDistrictIndex(), rulerDistrict);
        }
        const CDistrict* rd = GetDistrict(old->GetRulerDistrictIndex());
        // The old ruler's district is about to lose its only city while the force has others. One
        // of them is merged with it, so that it still has land afterwards: first choice is a
        // district with a city adjacent to this one, otherwise the lowest index.
        if (rulerCity == cityIndex && rd != nullptr && rd->GetCityCount() == 1 && old->GetDistrictCount() > 1) {
            int pick = -1;
            for (int d = 0; d < kDistrictCount && pick == -1; ++d) {
                const CDistrict* other = GetDistrict(d);
                if (other->GetForceIndex() != old->GetIndex() || d == rd->GetIndex()) {
                    continue;
                }
                for (int i = 0; i < other->GetCityCount(); ++i) {
                    if (city->IsAdjacentTo(other->GetCities()[i]->GetIndex())) {
                        pick = d;
                    }
                }
            }
            for (int d = 0; d < kDistrictCount && pick == -1; ++d) {
                if (GetDistrict(d)->GetForceIndex() == old->GetIndex() && d != rd->GetIndex()) {
                    pick = d;
                }
            }
            if (pick != -1) {
                MergeDistricts(pick, rd->GetIndex());
            }
        }
    }
    // Taken after the merges and used twice, for cancelling commands and for sending the persons
    // away.
    const std::vector<int> serving = ListOf(city, kCityListServing);
    for (int id : serving) {
        if (CActionUnit* unit = GetPerson(id)->GetActionUnit(); unit != nullptr) {
            CancelActionUnit(unit->GetIndex(), 1);
        }
    }
    // The new ruler need not be serving in this city and so may be absent from the list above.
    if (CActionUnit* unit = person->GetActionUnit(); unit != nullptr) {
        CancelActionUnit(unit->GetIndex(), 1);
    }
    // The others go to the old ruler's city. If the ruler sits in this very city or has no known
    // one, they go to the best of the force's remaining cities. With none left, the target stays
    // this city and they remain here.
    int target = cityIndex;
    if (old != nullptr) {
        const int rulerCity = GetLivingPersonCityIndex(old->GetRulerId());
        if (rulerCity != cityIndex && rulerCity != -1) {
            target = rulerCity;
        } else {
            std::array<int, kCityCount> cities{};
            int n = 0;
            for (int c = 0; c < kCityCount; ++c) {
                if (c != cityIndex && GetCity(c)->GetForceIndex() == old->GetIndex()) {
                    cities[size_t(n++)] = c;
                }
            }
            if (n > 0) {
                // The reference district has to be set before the sort, since the first key
                // compares against it; the city index settles what is left.
                SetSortReferenceDistrict(GetDistrict(old->GetRulerDistrictIndex()));
                const int keys[2] = {kCityKeyInReferenceDistrict, kCityKeyIndex};
                const int orders[2] = {0, 1};
                SortCityIndexes(n, cities.data(), keys, orders, 2);
                target = cities[0];
            }
        }
    }
    for (int id : serving) {
        if (id != personId) {
            ChangePersonStatus(id, kStatusServing, target, 0);
        }
    }
    slot->SetRuler(personId);
    // Relations are reset in both directions, so nothing remains from an earlier force in this
    // slot: impression 50 and no months of alliance or ceasefire on either side.
    for (int f = 0; f < kForceCount; ++f) {
        slot->SetImpression(f, 50);
        slot->SetAllianceMonths(f, 0);
        slot->SetCeasefireMonths(f, 0);
        if (f != forceIndex) {
            GetForce(f)->SetImpression(forceIndex, 50);
            GetForce(f)->SetAllianceMonths(forceIndex, 0);
            GetForce(f)->SetCeasefireMonths(forceIndex, 0);
        }
    }
    // Searched for only now, because the merges above may have freed a record.
    int index = -1;
    for (int d = 0; d < kDistrictCount && index == -1; ++d) {
        if (GetDistrict(d)->GetForceIndex() == -1) {
            index = d;
        }
    }
    if (index == -1) {
        return;
    }
    CDistrict* district = GetDistrict(index);
    district->Init();
    district->SetIndex(index);
    district->SetForce(forceIndex);
    district->SetCommander(personId);
    district->SetGold(gold);
    district->SetFood(food);
    slot->AddDistrict(index);
    // The old district must let go of the city before the link changes; afterwards GetDistrict
    // would give the new one.
    if (CDistrict* previous = city->GetDistrict(); previous != nullptr) {
        previous->RemoveCity(cityIndex);
    }
    city->SetDistrict(index);
    district->AddCity(cityIndex);
    // The given number replaces the garrison and is not added to it.
    city->SetTroops(troops);
    // The person is moved once city and district are linked, so the transfer finds both in their
    // final state.
    TransferPersonToDistrict(kStatusServing, personId, index, cityIndex, 0, 1, 1);
    person->SetLoyalty(100);
    CancelDistrictOrders(&cityIndex, 1, nullptr, 0, 0, 1);
    RefreshCityHopTables();
    // The isolation marks of all cities are dropped before each valid force sets its own again.
    // Otherwise a city that changed hands could keep a mark from its old owner.
    for (int c = 0; c < kCityCount; ++c) {
        GetCity(c)->SetIsolated(false);
    }
    for (int f = 0; f < kForceCount; ++f) {
        if (GetForce(f)->IsValid()) {
            GetForce(f)->UpdateIsolatedCities();
        }
    }
}
