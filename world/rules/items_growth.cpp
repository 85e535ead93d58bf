/*
 * Moves items between cities, persons and forces, scores searches, keeps a table of 120 dated
 * records, grows abilities, plans rank grants and tracks progress and unlocks. Objects are looked
 * up by index on each call, and a missing person or force generally ends the call with 0, -1, null
 * or no change. GetPlayerForce is the root of the player helpers and also gates the table's city
 * snapshot, the achievement counters and the known-officer marks. Table records and counters are
 * packed fields, so their word and bit positions must agree between readers and writers. Output
 * arrays carry no size, so callers must provide room for the worst case.
 */
#include "world/rules/items_growth.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/text_format.h"
#include "world/adjust_param.h"
#include "world/game_data.h"
#include "world/person.h"
#include "world/player_port.h"
#include "world/progress_port.h"
#include "world/random.h"
#include "world/reference_tables.h"
#include "world/rules/rule_notice.h"
#include "world/sort.h"
#include "world/table_counts.h"
#include "world/value_text.h"
#include "world/world_links.h"

namespace {

// Wraps the object's own record; Bits takes a word index, a first bit and a width.
CRecordView View(const CObject* object)
{
    return CRecordView(object->GetRecord());
}

// The kind lies in bits 9 to 16 of word 0, just above the 9-bit slot number. The value 0xFF marks
// an empty slot.
int KaisouKindOf(int slot)
{
    return int(View(GetKaisouDataTable()->GetKaisouData(slot)).Bits(0, 9, 8));
}

bool KaisouPlayerFlag(int slot)
{
    return View(GetKaisouDataTable()->GetKaisouData(slot)).Bits(42, 19, 1) != 0;
}

} // namespace

// Puts an item in one of four places and rewrites owner, holder, city and state together, so that
// no stale link to the previous place survives. The lose flag outranks both targets, and a force
// outranks a person: when both are given, the item goes to the force and has no holder.
void TransferItem(int itemIndex, int force, int person, int lose)
{
    CItem* item = GetItem(itemIndex);
    if (item == nullptr) {
        return;
    }
    if (lose != 0) {
        item->SetOwnerForce(-1);
        item->SetHolder(-1);
        item->SetCityIndex(-1);
        item->SetState(2);
    } else if (force == -1 && person == -1) {
        item->SetOwnerForce(-1);
        item->SetHolder(-1);
        // The item index is passed as a seed argument, so it takes part in choosing the city.
        item->SetCityIndex(SeededRandom(kCityCount - 1, itemIndex, 0, 0, 0));
        // State 0 with a city and neither owner nor holder is exactly what
        // CollectUnownedItemsInCity looks for.
        item->SetState(0);
    } else if (force == -1) {
        item->SetOwnerForce(-1);
        item->SetHolder(person);
        item->SetCityIndex(-1);
        item->SetState(1);
    } else {
        item->SetOwnerForce(force);
        item->SetHolder(-1);
        item->SetCityIndex(-1);
        item->SetState(1);
    }
}

// Writes item indexes in ascending order. All four conditions must hold, so an item with a
// matching city but a leftover owner is skipped. The array needs room for up to kItemCount
// entries.
int CollectUnownedItemsInCity(int* out, int city)
{
    int n = 0;
    for (int i = 0; i < kItemCount; ++i) {
        const CItem* item = GetItem(i);
        if (item->IsValid() && item->GetState() == 0 && item->GetCityIndex() == city && item->GetOwnerForce() == -1 &&
            item->GetHolderId() == -1) {
            out[n++] = i;
        }
    }
    return n;
}

int CollectForceItems(int force, int* out)
{
    int n = 0;
    for (int i = 0; i < kItemCount; ++i) {
        const CItem* item = GetItem(i);
        // Items of kind 22 are left out even when the force owns them.
        if (item->IsValid() && item->IsOwnedByForce(force) && item->GetKind() != 22) {
            out[n++] = i;
        }
    }
    return n;
}

// Chance in percent, growing with the square of intelligence and the root of the item's value.
// With intelligence 80 and value 40 it is 80 * 80 / 50 = 128, times IntSqrt(400) = 20, giving
// 2560, and 2560 / 70 = 36. Each division truncates, so reordering the steps changes results.
int CalcItemSearchChance(int personId, int itemIndex)
{
    const CPerson* p = GetPerson(personId);
    const CItem* item = GetItem(itemIndex);
    if (p == nullptr || item == nullptr) {
        return 0;
    }
    // A negative value counts by its size, and anything beyond 50 adds nothing.
    const int v = std::min(std::abs(item->GetValue()), 50);
    const int i = p->GetIntelligence();
    const long long s = static_cast<long long>(i * i / 50) * IntSqrt(v * 10);
    return int(std::min<long long>(s / 70, 100));
}

// Chance in percent from the person's ability for the design of the house they work in, and the
// effort spent. The floors of 50 and 5 mean an existing person gets at least 50 * 22 / 30 = 36,
// even without a workplace. Ability 80 with effort 5 gives 128 * 22 / 30 = 93.
int CalcPersonSearchChance(int effort, int personId)
{
    const CPerson* p = GetPerson(personId);
    if (p == nullptr) {
        return 0;
    }
    const CHouse* house = GetHouse(p->GetWorkHouseIndex());
    const int ability = house == nullptr ? 0 : GetDesignAbility(p, house->GetDesign());
    const int a = std::max(ability, 50);
    const int e = std::max(effort, 5);
    const long long s = static_cast<long long>(a * a / 50) * (3 * e + 7);
    return int(std::min<long long>(s / 30, 100));
}

int CountKaisouOfKind(int kind)
{
    int n = 0;
    for (int i = 0; i < 120; ++i) {
        n += KaisouKindOf(i) == kind ? 1 : 0;
    }
    return n;
}

// AddKaisouRecord uses this as a gate: kinds reserved for the player are accepted only while a
// record of kind 0 exists.
int FindKaisouOfKindZero()
{
    for (int i = 0; i < 120; ++i) {
        if (KaisouKindOf(i) == 0) {
            return i;
        }
    }
    return -1;
}

// Adds one record in the first empty slot, first dropping an older one of the same kind if that
// kind has reached its limit. The limit and the two player rules come from the kind's own record.
// An unknown kind, a refused record or a full table leaves without any notice to the caller.
void AddKaisouRecord(int kind, int force, int city, int person, int playerFlag, int value, const char* text1,
                     const char* text2, const char* text3)
{
    CKaisouDataKind* k = GetKaisouDataKindTable()->GetKaisouDataKind(kind);
    if (k == nullptr || !k->IsValid()) {
        return;
    }
    const CRecordView kindRecord = View(k);
    const int limit = int(kindRecord.Bits(8, 0, 6));
    const bool keepPlayer = kindRecord.Bits(8, 6, 1) != 0;
    const bool playerOnly = kindRecord.Bits(8, 7, 1) != 0;
    if (playerOnly && (playerFlag == 0 || FindKaisouOfKindZero() == -1)) {
        return;
    }
    int count = 0;
    bool all = true;
    for (int i = 0; i < 120; ++i) {
        if (KaisouKindOf(i) == kind) {
            ++count;
            all = all && KaisouPlayerFlag(i);
        }
    }
    // Without this, a kind with no records would count as made up of player records, since the
    // loop never cleared the flag.
    all = all && count > 0;
    CKaisouDataElement* table = GetKaisouDataTable();
    if (count >= limit) {
        // At the limit, a record without the player flag can't displace a set made up wholly of
        // player records. If the kind has keepPlayer, such a record is refused outright, and a new
        // player record is refused too once all existing ones are the player's.
        if ((playerFlag == 0 && all) || (keepPlayer && (all || playerFlag == 0))) {
            return;
        }
        int drop = -1;
        long long best = -1;
        for (int i = 0; i < 120; ++i) {
            if (KaisouKindOf(i) != kind) {
                continue;
            }
            const CRecordView r = View(table->GetKaisouData(i));
            // The highest score is dropped. Older months score higher, and the extra 65536 puts
            // any record without the player flag ahead of every player record: its lowest score is
            // 65536, while a player record reaches 65535 at most. On a tie the lower slot goes.
            const long long score = (65535 - r.U16(4)) + (KaisouPlayerFlag(i) ? 0 : 65536);
            if (score > best) {
                best = score;
                drop = i;
            }
        }
        if (drop != -1) {
            // Closes the gap by moving later records down one slot, which keeps their order. The
            // copy also overwrites the slot number in the first 9 bits, so it is saved before and
            // put back after.
            for (int i = drop; i < 119; ++i) {
                uint8_t* to = table->GetKaisouData(i)->GetRecord();
                const uint8_t* from = table->GetKaisouData(i + 1)->GetRecord();
                const uint32_t slot = CRecordView(to).Bits(0, 0, 9);
                std::memcpy(to, from, 232);
                CRecordView(to).SetBits(0, 0, 9, slot);
            }
            uint8_t* last = table->GetKaisouData(119)->GetRecord();
            const uint32_t slot = CRecordView(last).Bits(0, 0, 9);
            std::memset(last, 0, 232);
            CRecordView(last).SetBits(0, 0, 9, slot);
            // Zeroed bytes would read as kind 0, which is a real kind, so the freed last slot must
            // be marked empty explicitly.
            CRecordView(last).SetBits(0, 9, 8, 0xFF);
        }
    }
    for (int i = 0; i < 120; ++i) {
        if (KaisouKindOf(i) != 0xFF) {
            continue;
        }
        uint8_t* bytes = table->GetKaisouData(i)->GetRecord();
        const uint32_t slot = CRecordView(bytes).Bits(0, 0, 9);
        std::memset(bytes, 0, 232);
        const CRecordView r(bytes);
        r.SetBits(0, 0, 9, slot);
        // The clamp to 99 keeps a stored kind from ever matching the 0xFF empty mark.
        r.SetBits(0, 9, 8, uint32_t(ClampRange(kind, 0, 99)));
        r.SetU16(4, uint16_t(std::max(GetGameData()->GetElapsedMonths(), 0)));
        // All bits set stands for no force; the city and person fields below use the same
        // convention at their own widths.
        r.SetBits(1, 16, 7, force < 0 ? 0x7Fu : uint32_t(ClampRange(force, 0, kForceCount - 1)));
        // Snapshot of which cities the player's force holds now, one word per city. Without a
        // player the words stay zero. The words start at 2 and word 42 is already in use, so there
        // is room for 40 cities.
        if (const CForce* player = GetPlayerForce(); player != nullptr) {
            for (int c = 0; c < kCityCount; ++c) {
                r.SetWord(2 + c, GetCity(c)->GetForceIndex() == player->GetIndex() ? 1u : 0u);
            }
        }
        r.SetBits(42, 0, 7, city < 0 ? 0x7Fu : uint32_t(ClampRange(city, 0, kCityCount - 1)));
        r.SetBits(42, 7, 12, person < 0 ? 0xFFFu : uint32_t(ClampRange(person, 0, 1499)));
        r.SetBits(42, 19, 1, playerFlag != 0 ? 1u : 0u);
        // Negative values are stored as 0; the field has 16 bits, so larger values must fit in
        // 65535.
        r.SetU16(172, uint16_t(value > 0 ? value : 0));
        const char* texts[3] = {text1, text2, text3};
        // Three text fields, 13 bytes apart from byte 176. A null text leaves its field zeroed by
        // the memset above.
        for (int t = 0; t < 3; ++t) {
            if (texts[t] != nullptr) {
                CopySjisText(texts[t], reinterpret_cast<char*>(bytes + 176 + 13 * t), 12);
            }
        }
        return;
    }
}

// Lists named kingdoms that no valid force bears; a force that is no longer valid frees its
// kingdom. The number found is returned and also stored in count, which may be null.
int CollectFreeKingdomIds(int* count, int* ids, int skipFirstFive)
{
    int n = 0;
    CKingdomElement* table = GetKingdomTable();
    for (int k = skipFirstFive != 0 ? 5 : 0; k < kFreeKingdomLimit; ++k) {
        // A record without a name is no kingdom a force could bear.
        const CKingdom* kingdom = table != nullptr ? table->GetKingdom(k) : nullptr;
        if (kingdom == nullptr || kingdom->GetName()[0] == '\0') {
            continue;
        }
        bool used = false;
        for (int f = 0; f < kForceCount; ++f) {
            used = used || (GetForce(f)->IsValid() && GetForce(f)->GetKingdomIndex() == k);
        }
        if (!used) {
            ids[n++] = k;
        }
    }
    if (count != nullptr) {
        *count = n;
    }
    return n;
}

// Kinds 0 to 3 are leadership, war power, intelligence and politics, the order GrowPersonAbility
// also uses. The unsigned cast turns negative kinds into large numbers, so one comparison rejects
// both ends.
int GetAbilitySortColumn(int kind)
{
    static const int kColumns[4] = {kPersonKeyLeadership, kPersonKeyWarPower, kPersonKeyIntelligence,
                                    kPersonKeyPolitics};
    return unsigned(kind) < 4u ? kColumns[kind] : -1;
}

const char* GetAbilityName(int kind)
{
    static const char* const kNames[4] = {"統率", "武力", "知力", "政治"};
    return unsigned(kind) < 4u ? kNames[kind] : "";
}

namespace speech {

// Tells whether a addresses b as a superior would; the first matching rule decides. It is not the
// exact opposite of SpeaksUpTo: a person of voice type 16 facing a ruler of rank 0 satisfies both,
// so the order in which a caller asks matters.
bool SpeaksDownTo(int a, int b)
{
    const CPerson* pa = GetPerson(a);
    const CPerson* pb = GetPerson(b);
    if (pa == nullptr || pb == nullptr || a == b) {
        return false;
    }
    if (pa->IsRuler() && pa->GetRankIndex() == 0) {
        return true;
    }
    const bool notYounger = IsNotYoungerThan(a, b);
    if (pb->GetMotherId() == a ||
        (pa->GetBloodKinId() != -1 && pa->GetBloodKinId() == pb->GetBloodKinId() && notYounger)) {
        return true;
    }
    if (pa->GetSwornBrotherId() != -1 && pa->GetSwornBrotherId() == pb->GetSwornBrotherId() && notYounger) {
        // Sworn brothers share one id, which is a person's id. When their ages are equal, only the
        // brother whose own id it is speaks down.
        if (pa->GetAge() != pb->GetAge() || pa->GetSwornBrotherId() == a) {
            return true;
        }
    }
    if (pa->IsSpouseOf(b) && pb->GetSex() == 1) {
        return true;
    }
    if (pa->IsServing() && pb->IsServing() && pa->GetForceIndex() == pb->GetForceIndex() && pa->IsRuler()) {
        return true;
    }
    return pa->GetVoiceType() == 16;
}

// The rank 0 ruler test on a comes first, so such a ruler speaks up to nobody, not even a parent
// or an elder sworn brother.
bool SpeaksUpTo(int a, int b)
{
    const CPerson* pa = GetPerson(a);
    const CPerson* pb = GetPerson(b);
    if (pa == nullptr || pb == nullptr || a == b || (pa->IsRuler() && pa->GetRankIndex() == 0)) {
        return false;
    }
    if (pb->IsRuler() && pb->GetRankIndex() == 0) {
        return true;
    }
    if (pa->GetFatherId() == b || pa->GetMotherId() == b) {
        return true;
    }
    if (pa->GetSwornBrotherId() != -1 && pa->GetSwornBrotherId() == pb->GetSwornBrotherId() &&
        (pa->GetSwornBrotherId() == b || IsYoungerThan(a, b))) {
        return true;
    }
    return pa->IsSpouseOf(b) && pb->GetSex() == 0;
}

} // namespace speech

// Two persons without a force both have -1 and must not count as comrades, hence the extra test.
bool IsSameForce(int a, int b)
{
    const CPerson* pa = GetPerson(a);
    const CPerson* pb = GetPerson(b);
    return pa != nullptr && pb != nullptr && pa->GetForceIndex() != -1 && pa->GetForceIndex() == pb->GetForceIndex();
}

// A smaller birth year means older, and equal years count as not younger. A missing person makes
// both this and IsYoungerThan false, so neither can stand in for the negation of the other.
bool IsNotYoungerThan(int a, int b)
{
    const CPerson* pa = GetPerson(a);
    const CPerson* pb = GetPerson(b);
    return pa != nullptr && pb != nullptr && pa->GetBirthYear() <= pb->GetBirthYear();
}

bool IsYoungerThan(int a, int b)
{
    const CPerson* pa = GetPerson(a);
    const CPerson* pb = GetPerson(b);
    return pa != nullptr && pb != nullptr && pa->GetBirthYear() > pb->GetBirthYear();
}

// Returns the first valid force under player control. While spectating it returns null even if
// such a force exists, and the player helpers below then answer null or -1.
CForce* GetPlayerForce()
{
    if (GetPlayerPort().IsSpectating()) {
        return nullptr;
    }
    for (int f = 0; f < kForceCount; ++f) {
        CForce* force = GetForce(f);
        if (force->IsValid() && force->IsPlayer()) {
            return force;
        }
    }
    return nullptr;
}

int GetPlayerForceIndex()
{
    const CForce* force = GetPlayerForce();
    return force == nullptr ? -1 : force->GetIndex();
}

CDistrict* GetPlayerRulerDistrict()
{
    const CForce* force = GetPlayerForce();
    return force == nullptr ? nullptr : GetDistrict(force->GetRulerDistrictIndex());
}

int GetPlayerRulerDistrictIndex()
{
    const CDistrict* d = GetPlayerRulerDistrict();
    return d == nullptr ? -1 : d->GetIndex();
}

CPerson* GetPlayerRuler()
{
    const CForce* force = GetPlayerForce();
    return force == nullptr ? nullptr : GetPerson(force->GetRulerId());
}

int GetPlayerRulerCityIndex()
{
    const CPerson* ruler = GetPlayerRuler();
    return ruler == nullptr ? -1 : GetLivingPersonCityIndex(ruler->GetId());
}

namespace {

int Param(int index)
{
    return GetAdjustParamValue(index);
}

} // namespace

// Raises one ability by n, or, when n is negative and a skill is given, sets that skill instead. A
// negative n without a skill, an ability kind outside 0 to 3 or a person index out of range does
// nothing. The announce and report flags only control sounds and notices.
void GrowPersonAbility(int kind, int mode, int personId, int n, int skill, int announce, int report)
{
    CPerson* p = GetPerson(personId);
    if (p == nullptr || personId < 0 || personId >= kPersonCount || (n < 0 && skill == -1) || unsigned(kind) > 3u) {
        return;
    }
    const int base = p->GetBaseAbility(kind);
    const int bonus = p->GetGrowth(kind);
    // Mode 0 limits both the growth itself and the total of base plus growth; other modes limit
    // only the growth, by a different parameter. If parameters 443 and 444 were 20 and 100, base
    // 90 with growth 5 and n 10 would give min(10, 15, 5) = 5. The max with 0 keeps a person
    // already above a cap from losing ability.
    int gain = mode == 0 ? std::min({n, std::max(Param(443) - bonus, 0), std::max(Param(444) - bonus - base, 0)})
                         : std::min(n, std::max(Param(445) - bonus, 0));
    // Someone already at the cap gets no change and no notices either.
    if (gain == 0 && skill == -1) {
        return;
    }
    if (n < 0) {
        p->SetSkill(1, ClampRange(skill, 0, 19));
    } else {
        switch (kind) {
        case 0:
            p->AddLeadershipGrowth(gain);
            break;
        case 1:
            p->AddWarGrowth(gain);
            break;
        case 2:
            p->AddIntelligenceGrowth(gain);
            break;
        default:
            p->AddPoliticsGrowth(gain);
            break;
        }
    }
    const CForce* force = GetForce(p->GetForceIndex());
    if (announce != 0) {
        PlayRuleSe(15);
        const CHouse* house = GetHouse(p->GetWorkHouseIndex());
        ShowRuleNotice(5140, {p, force == nullptr ? nullptr : GetPerson(force->GetRulerId())}, {mode},
                       house == nullptr ? "" : house->GetName());
    }
    if (report != 0) {
        ShowRuleNotice(5147, {p}, {n < 0 ? 4 : kind, n}, n < 0 ? GetSkillNameText(skill) : "");
        // Growth is read again because bonus was taken before the increase. The gain test also
        // keeps the limit notice away from skill changes, where gain is negative.
        const int grown = p->GetGrowth(kind);
        if (gain > 0 && (grown >= Param(443) || base + grown >= Param(444))) {
            PlayRuleSe(13);
            ShowRuleNotice(5148, {p}, {}, GetAbilityName(kind));
        }
    }
}

// True when the ruler's grade is below that of rank 69 and the force holds at least one city whose
// city flag is set. A ruler without a rank counts as below.
int CanRulerTakeHigherTitle(int force)
{
    const CForce* f = GetForce(force);
    const CPerson* ruler = f == nullptr ? nullptr : GetPerson(f->GetRulerId());
    const CRank* own = ruler == nullptr ? nullptr : GetRank(ruler->GetRankIndex());
    const CRank* top = GetRank(69);
    if (ruler == nullptr || top == nullptr) {
        return 0;
    }
    if (own != nullptr && own->GetGrade() >= top->GetGrade()) {
        return 0;
    }
    for (int c = 0; c < kCityCount; ++c) {
        if (GetCity(c)->GetForceIndex() == force && GetCity(c)->GetCityFlag() != 0) {
            return 1;
        }
    }
    return 0;
}

// The step after rank 69: the ruler must hold exactly that rank, rank 56 must be of higher grade,
// and the force needs at least Param(386) troops. The force needs no null check of its own, since
// a missing force leaves the ruler null.
int CanRulerTakeImperialTitle(int force)
{
    const CForce* f = GetForce(force);
    const CPerson* ruler = f == nullptr ? nullptr : GetPerson(f->GetRulerId());
    const CRank* held = GetRank(69);
    const CRank* imperial = GetRank(56);
    if (ruler == nullptr || held == nullptr || imperial == nullptr || ruler->GetRankIndex() != 69) {
        return 0;
    }
    return held->GetGrade() < imperial->GetGrade() && f->GetTotalTroops() >= Param(386) ? 1 : 0;
}

// Proposes a holder for each rank without appointing anyone: out[rank] becomes a person id or -1,
// and the number filled is returned. Ranks are served in index order, each taking the best
// remaining officer, so an early rank can use up someone a later one would want. The array must
// hold 82 entries and is reset even when the district has no force.
int PlanRankAppointments(int district, int reuse, int* out)
{
    std::fill(out, out + 82, -1);
    const CDistrict* d = GetDistrict(district);
    const CForce* f = d == nullptr ? nullptr : d->GetForce();
    if (f == nullptr) {
        return 0;
    }
    bool grantable[82];
    f->GetGrantableRanks(grantable, false);
    std::vector<int> candidates;
    for (int id = 0; id < kPersonCount; ++id) {
        const CPerson* p = GetPerson(id);
        if (p == nullptr || !p->IsServing() || p->GetForceIndex() != f->GetIndex() || p->IsRuler()) {
            continue;
        }
        const int rank = p->GetRankIndex();
        if (rank == -1) {
            candidates.push_back(id);
        } else if (reuse != 0 && rank >= 0 && rank < 82) {
            // With reuse, ranks already held go back into play along with their holders, so the
            // plan may reshuffle the whole force.
            grantable[rank] = true;
            candidates.push_back(id);
        }
    }
    int n = 0;
    for (int r = 0; r < 82 && !candidates.empty(); ++r) {
        const CRank* rank = GetRank(r);
        if (!grantable[r] || rank == nullptr) {
            continue;
        }
        std::vector<int> pool;
        // Scores by base abilities: target 1 is leadership, 2 is intelligence plus politics, and
        // the rest intelligence plus leadership.
        auto score = [&](int id) {
            const CPerson* p = GetPerson(id);
            switch (rank->GetAbilityTarget()) {
            case 1:
                return p->GetBaseLeadership();
            case 2:
                return p->GetBaseIntelligence() + p->GetBasePolitics();
            default:
                return p->GetBaseIntelligence() + p->GetBaseLeadership();
            }
        };
        for (int id : candidates) {
            const int kind = rank->GetAbilityTarget();
            // The minimums apply only with reuse: leadership of 75, or intelligence plus politics
            // of 150. So 80 + 69 = 149 fails and 80 + 70 passes. Target 3 has no minimum, and a
            // target outside 1 to 3 leaves the rank empty.
            const bool ok = kind == 3 || (kind == 1 && (reuse == 0 || GetPerson(id)->GetBaseLeadership() > 74)) ||
                            (kind == 2 && (reuse == 0 || score(id) > 149));
            if (ok && kind >= 1 && kind <= 3) {
                pool.push_back(id);
            }
        }
        if (pool.empty()) {
            continue;
        }
        // Equal scores go to the lower person id, which keeps the plan repeatable.
        std::stable_sort(pool.begin(), pool.end(),
                         [&](int a, int b) { return score(a) != score(b) ? score(a) > score(b) : a < b; });
        out[r] = pool[0];
        candidates.erase(std::find(candidates.begin(), candidates.end(), pool[0]));
        ++n;
    }
    return n;
}

// Reorders the caller's array, best intelligence first and lower id on a tie. Missing persons
// count as -1 and sink to the end; an empty list gives -1.
int PickBestIntelligence(int* ids, int count)
{
    if (count <= 0) {
        return -1;
    }
    std::stable_sort(ids, ids + count, [](int a, int b) {
        const CPerson* pa = GetPerson(a);
        const CPerson* pb = GetPerson(b);
        const int ia = pa == nullptr ? -1 : pa->GetIntelligence();
        const int ib = pb == nullptr ? -1 : pb->GetIntelligence();
        return ia != ib ? ia > ib : a < b;
    });
    return ids[0];
}

// Adds one to a counter of the player's force, up to 100, then refreshes the total and the best
// marks. The counters belong to the current game, while the best marks and unlocks go through the
// progress port and are saved only when they change.
void AddAchievementPoint(int force, int counter)
{
    const CForce* player = GetPlayerForce();
    if (player == nullptr || player->GetIndex() != force || unsigned(counter) >= 20u) {
        return;
    }
    CRecordView game = GetGameData()->Game();
    const int value = std::min(int(game.Word(98 + counter)) + 1, 100);
    game.SetWord(98 + counter, uint32_t(value));
    IProgressPort& progress = GetProgressPort();
    if (value > progress.GetBestAchievement(counter)) {
        progress.SetBestAchievement(counter, value);
        progress.SaveSystemData();
    }
    int total = 0;
    // Counters 0 to 18 make up the total, which is 1900 at most while each keeps its cap of 100.
    // Counter 19 is stored but not added.
    for (int i = 0; i < 19; ++i) {
        total += int(game.Word(98 + i));
    }
    total = std::clamp(total, 0, 2000);
    game.SetBits(130, 0, 13, uint32_t(total));
    if (total > progress.GetBestAchievementTotal()) {
        progress.SetBestAchievementTotal(total);
        progress.SaveSystemData();
    }
    // Once all three are unlocked the block is skipped, so the notice isn't repeated on later
    // points.
    const bool unlocked = progress.IsSpecialOfficerUnlocked(1162) && progress.IsSpecialOfficerUnlocked(1163) &&
                          progress.IsSpecialOfficerUnlocked(1164);
    if (total >= Param(424) && !unlocked) {
        for (int id : {1162, 1163, 1164}) {
            progress.UnlockSpecialOfficer(id);
        }
        progress.SaveSystemData();
        ShowRuleNotice(5028, {GetPerson(1162), GetPerson(1163), GetPerson(1164)}, {Param(424)});
    }
}

// Marks officers and captives in the player ruler's district as known, then unlocks groups of
// special officers as the known count grows. A force of -1, or one that doesn't exist, skips the
// ownership test; otherwise it must be the player's.
void RecordKnownOfficers(int force)
{
    const CForce* player = GetPlayerForce();
    if (force != -1 && GetForce(force) != nullptr && (player == nullptr || player->GetIndex() != force)) {
        return;
    }
    const CDistrict* district = GetPlayerRulerDistrict();
    if (district == nullptr) {
        return;
    }
    IProgressPort& progress = GetProgressPort();
    bool marked = false;
    for (int id = 0; id < kPersonCount; ++id) {
        const CPerson* p = GetPerson(id);
        if (p == nullptr || p->GetDistrictIndex() != district->GetIndex()) {
            continue;
        }
        const bool officer = p->IsServing() && id <= 899;
        // Captives qualify at ids above 899 too, except 1000 to 1299, whereas serving officers
        // stop at 899.
        const bool captive = p->IsCaptive() && (id < 1000 || id > 1299);
        if ((officer || captive) && !progress.IsPersonKnown(id)) {
            progress.MarkPersonKnown(id);
            marked = true;
        }
    }
    // With nobody new the counts can't have risen, so the full recount and the save are skipped.
    if (!marked) {
        return;
    }
    int total = 0;
    int known = 0;
    for (int id = 0; id < kPersonCount; ++id) {
        const CPerson* p = GetPerson(id);
        if (!((id <= 899) || (id >= kFirstAlwaysKnownPerson && id <= kLastAlwaysKnownPerson)) || p == nullptr ||
            !p->IsValid()) {
            continue; // an empty slot is nobody to meet
        }
        ++total;
        known += progress.IsPersonKnown(id) ? 1 : 0;
    }
    // Each group is three consecutive person ids starting at first. The last one requires every
    // counted person to be known, and its param of -1 means the notice shows no number.
    struct Group {
        int first;
        bool reached;
        int message;
        int param;
    } groups[3] = {{1150, known >= Param(422), 5029, 422},
                   {1153, known >= Param(423), 5030, 423},
                   {1156, known == total, 5031, -1}};
    bool newly[3] = {};
    for (int g = 0; g < 3; ++g) {
        const int f = groups[g].first;
        const bool all = progress.IsSpecialOfficerUnlocked(f) && progress.IsSpecialOfficerUnlocked(f + 1) &&
                         progress.IsSpecialOfficerUnlocked(f + 2);
        if (groups[g].reached && !all) {
            for (int k = 0; k < 3; ++k) {
                progress.UnlockSpecialOfficer(f + k);
            }
            newly[g] = true;
        }
    }
    // Marks and unlocks are saved before any notice is shown; newly remembers which groups to
    // announce afterwards.
    progress.SaveSystemData();
    for (int g = 0; g < 3; ++g) {
        if (!newly[g]) {
            continue;
        }
        const int f = groups[g].first;
        PlayRuleSe(15);
        if (groups[g].param != -1) {
            ShowRuleNotice(groups[g].message, {GetPerson(f), GetPerson(f + 1), GetPerson(f + 2)},
                           {Param(groups[g].param)});
        } else {
            ShowRuleNotice(groups[g].message, {GetPerson(f), GetPerson(f + 1), GetPerson(f + 2)});
        }
    }
}

// Returns 1 if the reward can count, with the change in gain; otherwise returns 0 with gain at 0.
// Unless the check is skipped, a person whose deserved salary is 0 is turned away. Value 30, count
// 2 and penalty 5 give 30 - 10 - 5 = 15. The result isn't clamped, so it can be negative.
int CalcItemRewardLoyaltyGain(int personId, int value, int count, int penalty, int* gain, int skipPayCheck)
{
    const CPerson* p = GetPerson(personId);
    *gain = 0;
    if (p == nullptr) {
        return 0;
    }
    if (skipPayCheck == 0) {
        int salary = 0;
        p->CalcDeservedSalary(&salary, -1, false);
        if (salary == 0) {
            return 0;
        }
    }
    *gain = value - 5 * count - penalty;
    return 1;
}

// Sorts the ids in place by the ability as it counts for a technology, with the plain ability,
// unit duty and id as further keys. The kind test must come first, because GetAbilitySortColumn
// returns -1 outside 0 to 3.
void SortPersonsForAbility(int* ids, int count, int kind, int technology, int force)
{
    if (unsigned(kind) > 3u || count < 2) {
        return;
    }
    // The research key depends on these shared sort references, so they are set before sorting and
    // cleared after it, leaving nothing behind for a later sort.
    SetSortReferenceTechnology(GetGameData()->GetTechnology(technology));
    SetSortReferenceForce(GetForce(force));
    // Adding kind works only while the four research keys are consecutive and in the order of the
    // ability kinds.
    const int keys[4] = {kPersonKeyLeadershipForResearch + kind, GetAbilitySortColumn(kind), kPersonKeyInActionUnit,
                         kPersonKeyId};
    const int orders[4] = {1, 0, 1, 1};
    SortPersonIds(count, ids, keys, orders, 4, -1, nullptr);
    SetSortReferenceTechnology(nullptr);
    SetSortReferenceForce(nullptr);
}
