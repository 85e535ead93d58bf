/*
 * Decides who takes over when a ruler or district commander dies, and carries out the changes of
 * status, district and family ties that follow. KillPerson drives the succession: it unties the
 * dead person from others, finds an heir through the ranking functions, and only then marks him
 * dead and takes him out of his district. UpdatePersonDistrict is the common last step for deaths
 * and transfers; it compares the person's old district with the new one, so it has to run while
 * the old index is still stored. Persons, forces and districts are global game data reached by id,
 * with -1 for none, and the order of calls matters because each step reads ties that a later one
 * clears.
 */
#include "world/rules/succession.h"

#include <algorithm>
#include <array>
#include <vector>

#include "world/game_data.h"
#include "world/person.h"
#include "world/player_port.h"
#include "world/rules/city_distance.h"
#include "world/rules/command_rules.h"
#include "world/rules/items_growth.h"
#include "world/rules/person_status.h"
#include "world/rules/rule_notice.h"
#include "world/sort.h"
#include "world/value_text.h"
#include "world/world_links.h"

namespace {

bool IsMember(const CPerson* p, int force)
{
    return p != nullptr && p->IsServing() && p->GetForceIndex() == force;
}

// Oldest first, with sex 0 ahead of sex 1 on request. The final comparison by id makes the order
// independent of the input order. Each id must name an existing person, since the comparison does
// not check for null.
void SortByBirth(std::vector<int>& ids, bool bySex)
{
    std::stable_sort(ids.begin(), ids.end(), [&](int a, int b) {
        const CPerson* pa = GetPerson(a);
        const CPerson* pb = GetPerson(b);
        if (pa->GetBirthYear() != pb->GetBirthYear()) {
            return pa->GetBirthYear() < pb->GetBirthYear();
        }
        if (bySex && pa->GetSex() != pb->GetSex()) {
            return pa->GetSex() < pb->GetSex();
        }
        return a < b;
    });
}

int TopTwoSum(const CPerson* p)
{
    // Sorting ascending puts the weakest value in v[0], which is left out: 70, 90 and 80 give 80 +
    // 90 = 170.
    std::array<int, 3> v{p->GetLeadership(), p->GetIntelligence(), p->GetPolitics()};
    std::sort(v.begin(), v.end());
    return v[1] + v[2];
}

void CommandCityAndDistrict(CPerson* p, int district)
{
    CDistrict* d = GetDistrict(district);
    if (d != nullptr) {
        d->SetCommander(p->GetId());
    }
    if (CCity* city = GetCity(GetLivingPersonCityIndex(p->GetId())); city != nullptr) {
        city->SetGovernor(p->GetId());
    }
}

} // namespace

// Tests run from the closest tie to the loosest, so a pair with several ties gets the highest
// degree: 4 parent or child, 3 spouse, 2 same sworn group, 1 same blood kin id, 0 none. With
// anyForce 0, persons of different forces count as unrelated. Parent and spouse links are looked
// up from both sides, so a link stored with just one of the two is enough.
int GetKinshipDegree(int a, int b, int anyForce)
{
    const CPerson* pa = GetPerson(a);
    const CPerson* pb = GetPerson(b);
    if (pa == nullptr || pb == nullptr || a == b) {
        return 0;
    }
    if (anyForce == 0 && pa->GetForceIndex() != pb->GetForceIndex()) {
        return 0;
    }
    if (pa->GetFatherId() == b || pa->GetMotherId() == b || pb->GetFatherId() == a || pb->GetMotherId() == a) {
        return 4;
    }
    for (int s = 0; s < 3; ++s) {
        if (pa->GetSpouseId(s) == b || pb->GetSpouseId(s) == a) {
            return 3;
        }
    }
    if (pa->GetSwornBrotherId() != -1 && pa->GetSwornBrotherId() == pb->GetSwornBrotherId()) {
        return 2;
    }
    if (pa->GetBloodKinId() != -1 && pa->GetBloodKinId() == pb->GetBloodKinId()) {
        return 1;
    }
    return 0;
}

// A ruler gets 0 towards himself, because GetKinshipDegree returns 0 for equal ids.
int GetRelationToRuler(int personId)
{
    const CPerson* p = GetPerson(personId);
    return p == nullptr ? 0 : GetKinshipDegree(personId, p->GetRulerId(), 0);
}

// Writes living brothers in ascending id order, without the person himself. No capacity is passed,
// so out must have room for every possible match.
int CollectSwornBrothers(int personId, int* out)
{
    const CPerson* p = GetPerson(personId);
    if (p == nullptr) {
        return 0;
    }
    const int eldest = p->GetSwornBrotherId();
    int n = 0;
    for (int id = 0; id < kPersonCount; ++id) {
        const CPerson* q = GetPerson(id);
        if (q == nullptr || id == personId || q->IsDead()) {
            continue;
        }
        const int e = q->GetSwornBrotherId();
        // The -1 test comes first: without it, a person outside any group (eldest -1) would match
        // everybody else who has none.
        if (e != -1 && (e == personId || e == eldest)) {
            out[n++] = id;
        }
    }
    return n;
}

int GetCompatibilityClass(int a, int b)
{
    const CPerson* pa = GetPerson(a);
    const CPerson* pb = GetPerson(b);
    if (pa == nullptr || pb == nullptr) {
        return 0;
    }
    const int gap = GetCompatibilityGap(pa->GetCompatibility(), pb->GetCompatibility());
    // Upper bounds are inclusive: a gap of 4 gives 1, 5 gives 2, 10 gives 2, 11 gives 3 and 36
    // gives 4. Class 0 is also the answer for a missing person, so it does not prove a perfect
    // match.
    return gap == 0 ? 0 : gap <= 4 ? 1 : gap <= 10 ? 2 : gap <= 35 ? 3 : 4;
}

// Picks one id from the list by trying rules in order of priority; the ruler compared against is
// that of the first candidate's force. Returns -1 only for an empty list; a single candidate, or a
// first one without a force, is returned without further checks.
int ChooseSuccessor(const int* ids, int count, int preferCommanders)
{
    if (count <= 0) {
        return -1;
    }
    const CPerson* first = GetPerson(ids[0]);
    if (count == 1 || first == nullptr || first->GetForceIndex() == -1) {
        return ids[0];
    }
    const CForce* force = GetForce(first->GetForceIndex());
    const int rulerId = force == nullptr ? -1 : force->GetRulerId();
    const CPerson* ruler = GetPerson(rulerId);
    std::vector<int> sorted;
    for (int i = 0; i < count; ++i) {
        if (GetPerson(ids[i]) != nullptr) {
            sorted.push_back(ids[i]);
        }
    }
    if (sorted.empty()) {
        return ids[0];
    }
    // This order settles ties inside each rule below: of two sons of the ruler, the elder is met
    // first and wins.
    SortByBirth(sorted, true);
    using Rule = bool (*)(const CPerson*, const CPerson*);
    std::vector<Rule> rules;
    rules.push_back([](const CPerson* c, const CPerson*) { return c->GetStatusCategory() == 0; });
    if (preferCommanders != 0) {
        rules.push_back([](const CPerson* c, const CPerson*) { return c->GetStatusCategory() == 1; });
        rules.push_back([](const CPerson* c, const CPerson*) { return c->GetStatusCategory() == 2; });
    }
    // These rules dereference the ruler, so they may be added only when he exists.
    if (ruler != nullptr) {
        rules.push_back([](const CPerson* c, const CPerson* r) { return r->GetFatherId() == c->GetId(); });
        rules.push_back([](const CPerson* c, const CPerson* r) { return r->GetMotherId() == c->GetId(); });
        rules.push_back([](const CPerson* c, const CPerson* r) { return c->GetFatherId() == r->GetId(); });
        rules.push_back([](const CPerson* c, const CPerson* r) { return r->IsSpouseOf(c->GetId()); });
        // The person whose own id is the group's id, its eldest, goes before the other sworn
        // brothers handled by the next rule.
        rules.push_back([](const CPerson* c, const CPerson* r) {
            return r->GetSwornBrotherId() != -1 && c->GetSwornBrotherId() == r->GetSwornBrotherId() &&
                   c->GetSwornBrotherId() == c->GetId();
        });
        rules.push_back([](const CPerson* c, const CPerson* r) {
            return r->GetSwornBrotherId() != -1 && c->GetSwornBrotherId() == r->GetSwornBrotherId();
        });
        rules.push_back([](const CPerson* c, const CPerson* r) {
            return r->GetBloodKinId() != -1 && c->GetBloodKinId() == r->GetBloodKinId();
        });
    }
    // The whole list is tried against one rule before the next rule is looked at, so a weak
    // candidate matching an early rule beats a strong one matching a later rule.
    for (Rule rule : rules) {
        for (int id : sorted) {
            if (rule(GetPerson(id), ruler)) {
                return id;
            }
        }
    }
    // No rule matched: the highest leadership with more than 4 service years wins. If nobody has
    // served that long, the highest leadership wins regardless.
    std::stable_sort(sorted.begin(), sorted.end(), [](int a, int b) {
        const int la = GetPerson(a)->GetLeadership();
        const int lb = GetPerson(b)->GetLeadership();
        return la != lb ? la > lb : a < b;
    });
    for (int id : sorted) {
        if (GetPerson(id)->GetServiceYears() > 4) {
            return id;
        }
    }
    return sorted[0];
}

int ChooseDistrictSuccessor(int district, int excluded)
{
    const CDistrict* d = GetDistrict(district);
    if (d == nullptr) {
        return -1;
    }
    std::vector<int> ids;
    for (int id = 0; id < kOfficerCount; ++id) {
        const CPerson* p = GetPerson(id);
        if (id == excluded || p == nullptr || !p->IsServing()) {
            continue;
        }
        // Membership goes by the city the person is in, not by his stored district index. An empty
        // result is fine: ChooseSuccessor returns -1 before reading the array.
        const CCity* city = GetCity(GetLivingPersonCityIndex(id));
        if (city != nullptr && city->GetDistrictIndex() == district) {
            ids.push_back(id);
        }
    }
    return ChooseSuccessor(ids.data(), int(ids.size()), 0);
}

// Writes all serving members of the force, except the ruler and the excluded person, in order of
// claim: children, grandchildren, parents, spouses, other kin, then the rest. Returns their
// number, 0 for an invalid force or one without members. The caller's array must hold them all, as
// no capacity is checked.
int RankRulerSuccessors(int forceIndex, int excluded, int* out)
{
    const CForce* force = GetForce(forceIndex);
    if (force == nullptr || !force->IsValid()) {
        return 0;
    }
    const int rulerId = force->GetRulerId();
    const CPerson* ruler = GetPerson(rulerId);
    std::vector<int> members;
    for (int id = 0; id < kOfficerCount; ++id) {
        const CPerson* p = GetPerson(id);
        if (id != excluded && id != rulerId && IsMember(p, forceIndex)) {
            members.push_back(id);
        }
    }
    if (members.empty()) {
        return 0;
    }
    SortByBirth(members, false);
    std::vector<int> result;
    // Appends an id only if it is a member and not yet ranked. Later groups may therefore overlap
    // earlier ones, and ids such as -1 or a parent in another force drop out without a check at
    // the call.
    auto take = [&](int id) {
        if (std::find(members.begin(), members.end(), id) != members.end() &&
            std::find(result.begin(), result.end(), id) == result.end()) {
            result.push_back(id);
        }
    };
    if (rulerId == 237) {
        take(235);
    } else if (rulerId == 417) {
        take(412);
    }
    std::vector<int> children;
    // All children of sex 0 come before those of sex 1, each group in birth order. Their positions
    // in this list also order the grandchildren below.
    for (int sex = 0; sex < 2; ++sex) {
        for (int id : members) {
            const CPerson* p = GetPerson(id);
            if (p->GetSex() == sex && (p->GetFatherId() == rulerId || p->GetMotherId() == rulerId)) {
                take(id);
                children.push_back(id);
            }
        }
    }
    std::vector<int> grandchildren;
    for (int id : members) {
        const CPerson* p = GetPerson(id);
        for (int child : children) {
            if (p->GetFatherId() == child || p->GetMotherId() == child) {
                grandchildren.push_back(id);
                // Without the break, someone whose father and mother are both in the list would be
                // entered twice.
                break;
            }
        }
    }
    auto parentPosition = [&](int id) {
        const CPerson* p = GetPerson(id);
        for (size_t i = 0; i < children.size(); ++i) {
            if (p->GetFatherId() == children[i] || p->GetMotherId() == children[i]) {
                return int(i);
            }
        }
        return 99;
    };
    // Sex decides first, then the rank of the parent, then id. A grandchild of sex 0 by the third
    // child thus precedes one of sex 1 by the first child.
    std::stable_sort(grandchildren.begin(), grandchildren.end(), [&](int a, int b) {
        const int sa = GetPerson(a)->GetSex();
        const int sb = GetPerson(b)->GetSex();
        if (sa != sb) {
            return sa < sb;
        }
        if (parentPosition(a) != parentPosition(b)) {
            return parentPosition(a) < parentPosition(b);
        }
        return a < b;
    });
    for (int id : grandchildren) {
        take(id);
    }
    if (ruler != nullptr) {
        take(ruler->GetFatherId());
        take(ruler->GetMotherId());
        for (int s = 0; s < 3; ++s) {
            take(ruler->GetSpouseId(s));
        }
    }
    // Ranks a group by the sum of the two best of leadership, intelligence and politics, highest
    // first. The ids are taken by value, so the caller's list keeps its order.
    auto byColumn8 = [&](std::vector<int> ids, bool bySex) {
        std::stable_sort(ids.begin(), ids.end(), [&](int a, int b) {
            const int va = TopTwoSum(GetPerson(a));
            const int vb = TopTwoSum(GetPerson(b));
            if (va != vb) {
                return va > vb;
            }
            if (bySex && GetPerson(a)->GetSex() != GetPerson(b)->GetSex()) {
                return GetPerson(a)->GetSex() < GetPerson(b)->GetSex();
            }
            return a < b;
        });
        for (int id : ids) {
            take(id);
        }
    };
    std::vector<int> related;
    for (int id : members) {
        // The degree only decides who enters this group; inside it a spouse and a distant blood
        // relation compete on ability alone.
        if (GetKinshipDegree(id, rulerId, 1) > 0) {
            related.push_back(id);
        }
    }
    byColumn8(related, true);
    if (ruler != nullptr && ruler->GetSwornBrotherId() != -1) {
        take(ruler->GetSwornBrotherId());
        for (int id : members) {
            if (GetPerson(id)->GetSwornBrotherId() == ruler->GetSwornBrotherId()) {
                take(id);
            }
        }
    }
    std::vector<int> veterans;
    for (int id : members) {
        if (GetPerson(id)->GetJoinYear() > 4) {
            veterans.push_back(id);
        }
    }
    byColumn8(veterans, false);
    // Whoever is left follows in birth order, so each member appears in the result exactly once.
    for (int id : members) {
        take(id);
    }
    std::copy(result.begin(), result.end(), out);
    return int(result.size());
}

int AskPlayerForSuccessor(int force, int deadPersonId)
{
    std::vector<int> candidates(kPersonCount);
    const int n = RankRulerSuccessors(force, deadPersonId, candidates.data());
    if (n == 0) {
        return -1;
    }
    const std::span<const int> ranked(candidates.data(), size_t(n));
    // The pick is offered again until the player confirms his heir; a pick that names nobody
    // ranked (no screen to ask on) leaves the first ranked.
    for (;;) {
        const int chosen = GetPlayerPort().PickSuccessor(force, ranked, deadPersonId);
        if (std::find(ranked.begin(), ranked.end(), chosen) == ranked.end()) {
            return candidates[0];
        }
        // A no leads back to the pick with the same ranking. The only ways out of the loop are a
        // confirmed heir or a pick outside the ranking.
        if (AskRuleQuestion(5064, {GetPerson(chosen)})) {
            return chosen;
        }
    }
}

// Keeps a sworn group consistent when a member leaves it: members share the id of their eldest,
// and a group never shrinks to one. If 10 leads 20 (age 40) and 30 (age 45) and dies, both get 30;
// if only 20 remained, his id becomes -1. The leaving person's own id is not cleared here.
void PassOnSwornBrotherhood(int personId)
{
    const CPerson* p = GetPerson(personId);
    if (p == nullptr || p->GetSwornBrotherId() == -1) {
        return;
    }
    const int eldest = p->GetSwornBrotherId();
    std::vector<CPerson*> members;
    for (int id = 0; id < kPersonCount; ++id) {
        CPerson* q = GetPerson(id);
        if (q != nullptr && id != personId && !q->IsDead() && q->GetSwornBrotherId() == eldest) {
            members.push_back(q);
        }
    }
    if (eldest == personId) {
        CPerson* oldest = nullptr;
        for (CPerson* q : members) {
            // The strict comparison keeps the lower id when ages are equal.
            if (oldest == nullptr || q->GetAge() > oldest->GetAge()) {
                oldest = q;
            }
        }
        if (members.size() >= 2) {
            for (CPerson* q : members) {
                q->SetSwornBrotherId(oldest->GetId());
            }
        } else if (members.size() == 1) {
            members[0]->SetSwornBrotherId(-1);
        }
    } else if (members.size() == 1) {
        members[0]->SetSwornBrotherId(-1);
    }
}

// Makes the victim and his close kin, in whatever force, dislike the offender. Slot 4 of the
// dislikes is overwritten, so an earlier entry there is lost. Kinship is read at the time of the
// call: after KillPerson has cleared the victim's spouse and sworn ties, only parents and children
// would still qualify.
void SetKinGrudge(int offenderId, int victimId)
{
    CPerson* victim = GetPerson(victimId);
    if (victim == nullptr) {
        return;
    }
    victim->SetDislikedId(4, offenderId);
    for (int id = 0; id < kOfficerCount; ++id) {
        CPerson* q = GetPerson(id);
        if (q == nullptr || q->GetStatus() < 1 || q->GetStatus() > 4) {
            continue;
        }
        const int degree = GetKinshipDegree(id, victimId, 1);
        // Degree 1, a shared blood kin id alone, is too distant to inherit the grudge.
        if (degree >= 2 && degree <= 4) {
            q->SetDislikedId(4, offenderId);
            for (int s = 0; s < 5; ++s) {
                if (q->GetLikedId(s) == offenderId) {
                    q->SetLikedId(s, -1);
                }
            }
        }
    }
}

// A successor of -1 means the heir is still to be found; any other id is used for a dead ruler
// without ranking. The quiet flag suppresses the notices, and noTitleRecord is passed on when the
// heir takes over the rank.
void KillPerson(int id, int successor, int quiet, int noTitleRecord)
{
    CPerson* dead = GetPerson(id);
    if (dead == nullptr || id < 0 || id >= kPersonCount) {
        return;
    }
    // Needs the dead person's sworn id, which is cleared further down.
    PassOnSwornBrotherhood(id);
    for (int other = 0; other < kPersonCount; ++other) {
        CPerson* q = GetPerson(other);
        if (q == nullptr || other == id) {
            continue;
        }
        // Only links held by others are removed here. The dead person's own spouse slots stay
        // until after the succession, so RankRulerSuccessors can still find his spouses.
        for (int s = 0; s < 3; ++s) {
            if (q->GetSpouseId(s) == id) {
                q->SetSpouseId(s, -1);
            }
        }
        for (int s = 0; s < 5; ++s) {
            if (q->GetLikedId(s) == id) {
                q->SetLikedId(s, -1);
            }
            if (q->GetDislikedId(s) == id) {
                q->SetDislikedId(s, -1);
            }
        }
    }
    CForce* force = GetForce(dead->GetForceIndex());
    bool heirFound = true;
    if (force != nullptr && force->GetRulerId() == id) {
        const int f = force->GetIndex();
        int heir = successor;
        if (heir == -1) {
            if (force->IsPlayer()) {
                heir = AskPlayerForSuccessor(f, id);
            } else {
                std::vector<int> ranked(kPersonCount);
                heir = RankRulerSuccessors(f, id, ranked.data()) > 0 ? ranked[0] : -1;
            }
        }
        CPerson* s = GetPerson(heir);
        if (s == nullptr) {
            // Without an heir the force keeps its old ruler id here, and the flag later makes the
            // cancelling of his action unit quiet.
            heirFound = false;
        } else {
            if (quiet == 0) {
                if (force->IsPlayer()) {
                    ShowSpokenRuleNotice(s, 5041, {s, dead, dead});
                } else {
                    ShowRuleNotice(5065, {s, dead});
                }
            }
            const int heirForce = s->GetForceIndex();
            for (int i = 0; i < kItemCount; ++i) {
                if (GetItem(i)->GetHolderId() == id) {
                    TransferItem(i, heirForce, -1, 0);
                }
            }
            s->SetRank(dead->GetRankIndex(), noTitleRecord != 0);
            force->SetRuler(heir > 1498 ? 1499 : heir);
            AddKaisouRecord(15, f, s->GetCityIndex(), heir, force->IsPlayer() ? 1 : 0, 0, dead->GetFullName(), nullptr,
                            nullptr);
            CommandCityAndDistrict(s, s->GetDistrictIndex());
        }
    } else if (dead->IsDistrictCommander()) {
        const int district = dead->GetDistrictIndex();
        const bool player = dead->IsPlayerForceMember();
        const int t = ChooseDistrictSuccessor(district, id);
        if (CPerson* heir = GetPerson(t); heir != nullptr) {
            if (quiet == 0 && player) {
                ShowRuleNotice(5066, {heir, dead});
            }
            CommandCityAndDistrict(heir, heir->GetDistrictIndex());
        } else if (quiet == 0 && player) {
            ShowRuleNotice(5067, {dead});
        }
    }
    if (CActionUnit* unit = dead->GetActionUnit(); unit != nullptr) {
        CancelActionUnit(unit->GetIndex(), quiet != 0 || !heirFound ? 1 : 0);
    }
    for (int s = 0; s < 3; ++s) {
        dead->SetSpouseId(s, -1);
    }
    dead->SetSwornBrotherId(-1);
    dead->SetSalary(0);
    dead->SetRefusedForce(-1);
    // The status has to change first, because UpdatePersonDistrict passes on a person's items only
    // when he is already dead.
    ChangePersonStatus(id, kStatusDead, -1, 0);
    UpdatePersonDistrict(id, -1, 0, 0);
    if (force != nullptr && force->IsValid()) {
        force->MoveRulerDistrictFirst();
    }
}

// Moves a person to another district, possibly of another force, and does nothing for someone in
// an army. Status -1 keeps the present status. The three quiet flags go to different steps: the
// status change, the cancelling of his action unit and the joining record.
void TransferPersonToDistrict(int status, int id, int district, int location, int quietStatus, int quietCommand,
                              int quietRecords)
{
    CPerson* p = GetPerson(id);
    if (p == nullptr || p->IsInArmy()) {
        return;
    }
    // A location can also encode a unit or an army as base plus index: kLocationActionUnitBase + 5
    // is action unit 5. It is turned into the unit's city or the army's home city, or -1 if
    // neither exists.
    if (location >= kLocationActionUnitBase) {
        const CActionUnit* unit =
            location < kLocationArmyBase ? GetActionUnit(location - kLocationActionUnitBase) : nullptr;
        const CGunzei* army = location >= kLocationArmyBase ? GetGunzei(location - kLocationArmyBase) : nullptr;
        location = unit != nullptr ? unit->GetCityIndex() : army != nullptr ? army->GetHomeCityIndex() : -1;
    }
    if (status == -1) {
        status = p->GetStatus();
    }
    const int oldDistrict = p->GetDistrictIndex();
    const int oldForce = p->GetForceIndex();
    const CDistrict* target = GetDistrict(district);
    const int newForce = target == nullptr ? -1 : target->GetForceIndex();
    // Someone without a district starts with no refused force, one who changes force remembers the
    // force he left, and a move inside a force leaves the entry alone.
    if (GetDistrict(oldDistrict) == nullptr) {
        p->SetRefusedForce(-1);
    } else if (GetForce(oldForce) != nullptr && oldForce != newForce) {
        p->SetRefusedForce(oldForce);
    }
    if (CActionUnit* unit = p->GetActionUnit(); unit != nullptr && oldForce != newForce) {
        CancelActionUnit(unit->GetIndex(), quietCommand);
    }
    // Asked for again, since the unit may just have been cancelled. A unit that remains follows
    // its person into the new district.
    if (CActionUnit* unit = p->GetActionUnit(); unit != nullptr) {
        unit->SetDistrict(district);
    }
    const bool wasCaptive = p->IsCaptive();
    ChangePersonStatus(id, status, location, quietStatus);
    // A captive who stays captive under another district has to change lists here; otherwise the
    // old district would go on listing him.
    if (wasCaptive && p->IsCaptive() && oldDistrict != district) {
        if (CDistrict* d = GetDistrict(oldDistrict); d != nullptr) {
            d->RemoveCaptive(id);
        }
        if (CDistrict* d = GetDistrict(district); d != nullptr) {
            d->AddCaptive(id);
        }
    }
    UpdatePersonDistrict(id, district, 0, quietRecords);
}

// Stores the new district and resets whatever depends on the force. A move between two districts
// of force 3 keeps rank, loyalty, join year and salary, while a move from force 3 to force 5
// renews them all. A district of -1 leaves the person without rank, loyalty or salary.
void UpdatePersonDistrict(int id, int district, int skipCommanders, int quiet)
{
    CPerson* p = GetPerson(id);
    if (p == nullptr) {
        return;
    }
    const int oldDistrict = p->GetDistrictIndex();
    CDistrict* oldD = GetDistrict(oldDistrict);
    const int oldForce = oldD == nullptr ? -1 : oldD->GetForceIndex();
    CDistrict* newD = GetDistrict(district);
    const int newForce = newD == nullptr ? -1 : newD->GetForceIndex();
    // Both roles are read before the district index is overwritten and used only at the end, when
    // commanders are chosen again.
    const bool wasCommander = oldD != nullptr && oldD->GetCommanderId() == id;
    const bool wasRuler = p->IsRuler();
    if (p->IsDead()) {
        for (int i = 0; i < kItemCount; ++i) {
            const CItem* item = GetItem(i);
            if (item->IsValid() && item->GetHolderId() == id) {
                TransferItem(i, GetForce(oldForce) != nullptr ? oldForce : -1, -1, 0);
            }
        }
    }
    // Coming from no district counts as a change of force, even when the new district is also
    // none.
    const bool forceChanges = oldD == nullptr || oldForce != newForce;
    if (newD == nullptr || oldD == nullptr || oldForce != newForce) {
        p->SetRankField(-1);
    }
    if (newD != nullptr && forceChanges) {
        p->InitLoyaltyForDistrict(district);
    } else if (newD == nullptr) {
        p->SetLoyalty(0);
    }
    if (!(oldD != nullptr && newD != nullptr && oldForce == newForce)) {
        p->SetJoinYear(GetGameData()->GetYear());
        p->SetActed(false);
    }
    p->SetDistrictIndex(district);
    if (newD == nullptr) {
        p->SetSalary(0);
    } else if (forceChanges) {
        int salary = 0;
        p->CalcDeservedSalary(&salary, newForce, true);
        p->SetSalary(salary);
    }
    // Only a person below id 800 who joins a new force is recorded, not one who moves within his
    // force or leaves it.
    if (id < 800 && newD != nullptr && forceChanges && quiet == 0) {
        const CForce* f = GetForce(newForce);
        if (f != nullptr) {
            AddKaisouRecord(p->GetGrade() == 3 ? 8 : 9, newForce, p->GetCityIndex(), id, f->IsPlayer() ? 1 : 0, 0,
                            f->GetRulerFullName(), GetParamNameText(GetBestAbilityKind(id)), nullptr);
        }
    }
    if (skipCommanders == 0) {
        if (wasRuler && !forceChanges && newD != nullptr) {
            newD->ChooseCommander(0, 0);
        }
        if (wasCommander && oldD != nullptr) { // also when he stays: he may no longer govern a city of it
            oldD->ChooseCommander(0, 0);
        }
    }
    if (CForce* f = GetForce(oldForce); f != nullptr) {
        f->MoveRulerDistrictFirst();
    }
}

// Sends a person back to serve: a ruler to a city of his own district, anyone else to the city
// where the ruler is. Without a district, or as a ruler without cities, he becomes free instead.
void ReturnPersonToForce(int id, int quiet)
{
    CPerson* p = GetPerson(id);
    if (p == nullptr) {
        return;
    }
    if (GetDistrict(p->GetDistrictIndex()) == nullptr) {
        MakePersonFree(p, -1, quiet != 0);
        return;
    }
    CForce* force = GetForce(p->GetForceIndex());
    if (force == nullptr) {
        return;
    }
    if (force->GetRulerId() == id) {
        if (force->CountCities() == 0) {
            MakePersonFree(p, -1, quiet != 0);
            return;
        }
        const CDistrict* own = GetDistrict(p->GetDistrictIndex());
        const CCity* from = GetCity(GetLivingPersonCityIndex(id));
        std::vector<int> cities;
        for (int i = 0; i < own->GetCityCount(); ++i) {
            cities.push_back(own->GetCities()[i]->GetIndex());
        }
        if (cities.empty()) {
            MakePersonFree(p, -1, quiet != 0);
            return;
        }
        auto hops = [&](int c) {
            const int h = from == nullptr ? -1 : from->GetAllCityHops(c);
            // A negative hop count means no known distance and would sort first, so kNoSortValue
            // replaces it.
            return h < 0 ? kNoSortValue : h;
        };
        auto score = [&](int c) {
            int n = 0;
            for (int s = 0; s < 6; ++s) {
                const CCity* next = GetCity(GetCity(c)->GetAdjacentId(s));
                n += next != nullptr && next->GetForceIndex() == force->GetIndex() ? 1 : 0;
            }
            return n;
        };
        // Nearest city first, then the one with more adjacent cities of the same force, then the
        // lower id. Of two cities 2 hops away with 3 and 1 such neighbours, the first is chosen.
        // If his present city is unknown, all distances are equal and the neighbours decide.
        std::stable_sort(cities.begin(), cities.end(), [&](int a, int b) {
            if (hops(a) != hops(b)) {
                return hops(a) < hops(b);
            }
            if (score(a) != score(b)) {
                return score(a) > score(b);
            }
            return a < b;
        });
        ChangePersonStatus(id, kStatusServing, cities[0], 0);
        return;
    }
    ChangePersonStatus(id, kStatusServing, GetLivingPersonCityIndex(force->GetRulerId()), 0);
}

// Links two persons in their highest free spouse slots, which need not be the same: one may use
// slot 2 and the other slot 1.
void MarryPersons(int a, int b)
{
    CPerson* pa = GetPerson(a);
    CPerson* pb = GetPerson(b);
    if (pa == nullptr || pb == nullptr) {
        return;
    }
    auto freeSlot = [](const CPerson* p) {
        for (int s = 2; s >= 0; --s) {
            if (p->GetSpouseId(s) == -1) {
                return s;
            }
        }
        return -1;
    };
    const int sa = freeSlot(pa);
    const int sb = freeSlot(pb);
    // Both slots are found before either is written, so a full list on one side cannot leave a
    // one-sided marriage.
    if (sa == -1 || sb == -1) {
        return;
    }
    pa->SetSpouseId(sa, b);
    pb->SetSpouseId(sb, a);
}
