/*
 * Implements a force: its two packed records, its list of up to four districts and the rules that
 * work on both. Gold, food, troops and officers are not stored here but summed over the districts,
 * which in turn sum their cities, so the district list must be current before a total is read.
 * Fame, hisaku slots, treaties and requests are kept in the records and changed through the
 * methods below. The two free functions at the end work across forces, testing for a shared border
 * and winding up a coalition.
 */
#include "world/force.h"

#include <algorithm>
#include <climits>

#include "world/adjust_param.h"
#include "world/chunk_source.h"
#include "world/game_data.h"
#include "world/hisaku_ids.h"
#include "world/person.h"
#include "world/rules/negotiation.h"
#include "world/rules/recruitment.h"
#include "world/rules/rule_notice.h"
#include "world/save_block.h"
#include "world/world_links.h"

// Gives each force two records, one from the main block and one from the second block at the same
// position, so both blocks must keep the same order.
void CForceElement::BindForces()
{
    for (int i = 0; i < kForceCount; ++i) {
        m_objects[i].Bind(RecordBytes(i), m_second.get() + size_t(i) * kForceSecondBytes);
    }
}

// Both chunks are tried before the result is formed, so a missing first one does not keep the
// second from loading. Success needs both.
int CForceElement::ReadScenario(IScenarioChunkSource& file)
{
    const int main = ReadChunkIntoBlock(file, 135, Block(), "force main records");
    const int second = ReadChunkIntoBlock(file, 136, SecondBlock(), "force second records");
    return main != 0 && second != 0 ? 1 : 0;
}

// ReadSave reads the blocks in this same order, main before second; change both together or the
// saved data is read into the wrong block.
bool CForceElement::WriteSave(ISaveBlockSink& out)
{
    return out.WriteBlock(Block()) && out.WriteBlock(SecondBlock());
}

bool CForceElement::ReadSave(ISaveBlockSource& in)
{
    return in.ReadBlock(Block()) && in.ReadBlock(SecondBlock());
}

// Word 78 holds the id in bits 0-6, the months left in bits 7-14, an active bit at 15 and a
// strengthened bit at 16. An id of -1 also clears the active bit, while the months are stored as
// passed.
void CForce::SetActiveHisaku(int id, int months, bool strengthened)
{
    R().SetId(78, 0, 7, id, 19);
    R().SetBits(78, 7, 8, uint32_t(ClampRange(months, 0, 12)));
    R().SetBits(78, 15, 1, id == -1 ? 0 : 1);
    R().SetBits(78, 16, 1, strengthened ? 1 : 0);
}

// Blanks both records field by field and empties the district list. The districts' own force index
// is untouched, so RebuildDistricts would find them again.
void CForce::Init()
{
    SetRuler(-1);
    SetPlayer(false);
    SetKingdom(-1);
    // Zeroing these words includes word 15, so a fresh force gets the lowest rates from
    // GetFacilityRates: 50, 60 and 40.
    for (int k = 0; k < 35; ++k) {
        R().SetWord(3 + k, 0);
    }
    SetResearchLink(-1);
    SetDevelopmentLink(-1);
    for (int s = 0; s < 3; ++s) {
        // All bits set reads as -1, which marks an empty hisaku slot; zero would be a real id.
        R().SetWord(75 + s, 0xFFFFFFFFu);
    }
    // Seven set bits are -1 in a signed seven-bit field, meaning no active hisaku.
    R().SetBits(78, 0, 7, 0x7F);
    R().SetBits(78, 7, 8, 0);
    R().SetBits(78, 15, 2, 0);
    // Three arrays with one word per force start 40 words apart, so more than 40 forces would make
    // them overlap.
    for (int f = 0; f < kForceCount; ++f) {
        R().SetWord(79 + f, 0xFFFFFFFFu);
        R().SetWord(119 + f, 0);
        R().SetWord(159 + f, 0);
    }
    SetRequestAddressee(-1);
    S().SetBits(0, 14, 7, 0);
    S().SetBits(0, 21, 1, 0);
    S().SetBits(0, 22, 7, 0);
    S().SetBits(1, 0, 10, 0);
    S().SetBits(1, 10, 7, 0x7F);
    for (int c = 0; c < kCityCount; ++c) {
        S().SetWord(2 + c, 0xFFFFFFFFu);
    }
    ClearDistricts();
}

CDistrict* const* CForce::GetDistricts(int* count) const
{
    if (count != nullptr) {
        *count = m_districtCount;
    }
    return m_districts.data();
}

void CForce::ClearDistricts()
{
    m_districts.fill(nullptr);
    m_districtCount = 0;
}

// A fifth district, an unknown index or one already listed is ignored. The list stays
// null-terminated with the ruler's district in front.
void CForce::AddDistrict(int index)
{
    CDistrict* district = GetDistrict(index);
    if (district == nullptr || m_districtCount >= 4) {
        return;
    }
    for (int i = 0; i < m_districtCount; ++i) {
        if (m_districts[i] == district) {
            return;
        }
    }
    m_districts[m_districtCount++] = district;
    m_districts[m_districtCount] = nullptr;
    MoveRulerDistrictFirst();
}

// The order is refreshed even when nothing was removed.
void CForce::RemoveDistrict(int index)
{
    for (int i = 0; i < m_districtCount; ++i) {
        if (m_districts[i]->GetIndex() != index) {
            continue;
        }
        for (int j = i; j + 1 < m_districtCount; ++j) {
            m_districts[j] = m_districts[j + 1];
        }
        m_districts[--m_districtCount] = nullptr;
        break;
    }
    MoveRulerDistrictFirst();
}

// Swaps rather than shifts, so the displaced district takes the ruler's old place: A, B, R becomes
// R, B, A. It runs when the list changes, not when a commander is set, so the front entry can be
// out of date after such a change.
void CForce::MoveRulerDistrictFirst()
{
    const int ruler = GetRulerId();
    for (int i = 0; i < m_districtCount; ++i) {
        // Without the -1 test, a force with no ruler would move a district with no commander to
        // the front.
        if (m_districts[i]->GetCommanderId() == ruler && ruler != -1) {
            std::swap(m_districts[0], m_districts[i]);
            return;
        }
    }
}

// Derives the list from the district records, visiting them by ascending index. Call it after
// those records changed hands in bulk; past the fourth match AddDistrict drops the rest.
void CForce::RebuildDistricts()
{
    ClearDistricts();
    for (int d = 0; d < kDistrictCount; ++d) {
        const CDistrict* district = GetDistrict(d);
        if (district->IsValid() && district->GetForceIndex() == GetIndex()) {
            AddDistrict(d);
        }
    }
}

// Searches the list instead of taking the first entry, so the answer holds even when the order is
// out of date. Gives -1 when the ruler commands no district.
int CForce::GetRulerDistrictIndex() const
{
    const int ruler = GetRulerId();
    for (int i = 0; i < m_districtCount; ++i) {
        if (ruler != -1 && m_districts[i]->GetCommanderId() == ruler) {
            return m_districts[i]->GetIndex();
        }
    }
    return -1;
}

// With at most four districts of 10,000,000 each, the sum stays well within int.
int CForce::GetGold() const
{
    return SumOver(m_districts.data(), m_districtCount, [](const CDistrict& d) { return d.GetGold(); });
}

int CForce::GetFood() const
{
    return SumOver(m_districts.data(), m_districtCount, [](const CDistrict& d) { return d.GetFood(); });
}

int CForce::GetGoldBalance() const
{
    return SumOver(m_districts.data(), m_districtCount, [](const CDistrict& d) { return d.GetGoldBalance(); });
}

int CForce::GetRecruitIncome() const
{
    return SumOver(m_districts.data(), m_districtCount, [](const CDistrict& d) { return d.GetIncome(2); });
}

int CForce::CountCities() const
{
    return SumOver(m_districts.data(), m_districtCount, [](const CDistrict& d) { return d.GetCityCount(); });
}

int CForce::CountActiveOfficers() const
{
    return SumOver(m_districts.data(), m_districtCount, [](const CDistrict& d) { return d.CountActiveOfficers(); });
}

int CForce::CountCaptives() const
{
    return SumOver(m_districts.data(), m_districtCount, [](const CDistrict& d) { return d.CountCaptives(); });
}

int CForce::CountFreePersons() const
{
    return SumOver(m_districts.data(), m_districtCount, [](const CDistrict& d) { return d.CountFreePersons(); });
}

int CForce::CountUndiscovered() const
{
    return SumOver(m_districts.data(), m_districtCount, [](const CDistrict& d) { return d.CountUndiscovered(); });
}

// The false argument means wounded are counted too, in cities as well as in armies.
int CForce::GetTotalTroops() const
{
    return SumOver(m_districts.data(), m_districtCount, [](const CDistrict& d) { return d.GetTotalTroops(false); });
}

// Lists city indices district by district, so the ruler's cities normally come first. Pass null to
// get just the count; otherwise out needs room for kCityCount entries.
int CForce::CollectCities(int* out) const
{
    int n = 0;
    for (int i = 0; i < m_districtCount; ++i) {
        for (int c = 0; c < m_districts[i]->GetCityCount(); ++c) {
            if (out != nullptr) {
                out[n] = m_districts[i]->GetCities()[c]->GetIndex();
            }
            ++n;
        }
    }
    return n;
}

const char* CForce::GetRulerFullName() const
{
    const CPerson* ruler = GetPerson(GetRulerId());
    return ruler == nullptr ? "" : ruler->GetFullName();
}

const char* CForce::GetRulerNameReading() const
{
    const CPerson* ruler = GetPerson(GetRulerId());
    return ruler == nullptr ? "" : ruler->GetNameReading();
}

// Walks the officers serving in this force's cities and keeps those whose own force index equals
// the argument, which need not be this force. Null out gives the count alone.
int CForce::CollectPersonsOfForce(int* out, int force) const
{
    int n = 0;
    int cities[kCityCount];
    const int count = CollectCities(cities);
    for (int c = 0; c < count; ++c) {
        CPerson* const* list = GetCity(cities[c])->GetPersonList(kCityListServing);
        for (int k = 0; list[k] != nullptr; ++k) {
            if (list[k]->GetForceIndex() == force) {
                if (out != nullptr) {
                    out[n] = list[k]->GetId();
                }
                ++n;
            }
        }
    }
    return n;
}

bool CForce::HoldsCaptive(int person) const
{
    int cities[kCityCount];
    const int count = CollectCities(cities);
    for (int c = 0; c < count; ++c) {
        if (GetCity(cities[c])->IsInPersonList(kCityListCaptive, person)) {
            return true;
        }
    }
    return false;
}

int CForce::GetFame() const
{
    return GetFameWithSlotDesign(-1, -1);
}

// Fame is the stored base plus the levels of qualifying kind 7 houses times parameter 387, plus
// the emperor and item bonuses. With base 300, levels 2 and 3, a parameter of 20 and the emperor
// present it is 300 + 100 + 500 = 900. The slot and design let a caller ask what fame would be if
// that slot held another design.
int CForce::GetFameWithSlotDesign(int slot, int design) const
{
    int itemBonus = 0;
    if (const CItem* item = GetItem(178); item != nullptr && item->GetOwnerForce() == GetIndex()) {
        itemBonus = item->GetBonusValue();
    }
    int emperorBonus = 0;
    const CPerson* emperor = GetPerson(GetGameData()->GetEmperorId());
    if (emperor != nullptr) {
        const CCity* city = emperor->GetCity();
        // The bonus goes to the force that owns the city the emperor is in, so it moves when that
        // city changes hands.
        if (city != nullptr && city->GetForceIndex() == GetIndex()) {
            emperorBonus = 500;
        }
    }
    int levels = 0;
    int cities[kCityCount];
    const int count = CollectCities(cities);
    for (int c = 0; c < count; ++c) {
        const CCity* city = GetCity(cities[c]);
        for (int s = 0; s < city->GetHouseSlotCount(); ++s) {
            const CHouse* house = GetHouse(city->GetIndex() * kHouseSlotsPerCity + s);
            // The hypothetical slot has to pass this test as well, so a design counts only where
            // the house is out of state 0 and has someone posted.
            if (house == nullptr || house->GetState() == 0 || house->GetPostedPersonId() == -1) {
                continue;
            }
            if (house->GetIndex() == slot) {
                // Read from the design alone: the live record stays as it is.
                const CHouseDesign* d = GetHouseDesign(design);
                levels += d != nullptr && d->GetKind() == 7 ? d->GetLevel() : 0;
            } else if (!house->IsEmpty() && house->GetKind() == 7) {
                levels += house->GetLevel();
            }
        }
    }
    const int fame = levels * GetAdjustParamValue(387) + GetFameBase() + emperorBonus + itemBonus;
    return ClampRange(fame, 0, 9999);
}

// Changes the stored base but measures and returns the full fame, bonuses included.
int CForce::AddFame(int n, bool notice)
{
    const int before = GetFame();
    // The base is clamped on its own: 9,900 plus 200 becomes 9,999, so without bonuses the notice
    // reports 99, not 200.
    SetFameBase(int(std::clamp<long long>((long long)GetFameBase() + n, 0, 9999)));
    const int after = GetFame();
    // When bonuses already hold the total at 9,999, the base may still move but nothing is
    // announced.
    if (notice && after != before) {
        const bool rise = after > before;
        PlayRuleSe(rise ? (IsPlayer() ? 14 : 13) : (IsPlayer() ? 16 : 13));
        ShowRuleNotice(rise ? 5035 : 5036, {this}, {rise ? after - before : before - after});
    }
    return after;
}

// The research in progress is a command record reached through the link, and its target is the
// technology. No record means no research.
bool CForce::IsResearchingTechnology(int technology) const
{
    const CActionUnit* unit = GetActionUnit(GetResearchLink());
    return unit != nullptr && unit->GetTarget() == technology;
}

int CForce::GetResearchTarget() const
{
    const CActionUnit* unit = GetActionUnit(GetResearchLink());
    return unit == nullptr ? -1 : unit->GetTarget();
}

// Half the level rounded down, plus parameter 301, plus 1: level 3 with a parameter of 2 takes 1 +
// 2 + 1 = 4 months. An index outside 0-34, negative ones included, counts as level 0.
int CForce::GetResearchMonths(int index) const
{
    const int level = unsigned(index) <= 34u ? GetTechnologyLevel(index) : 0;
    return level / 2 + GetAdjustParamValue(301) + 1;
}

int CForce::GetDevelopingHisaku() const
{
    const CActionUnit* unit = GetActionUnit(GetDevelopmentLink());
    return unit == nullptr ? -1 : unit->GetTarget();
}

// Fills the first empty slot, then sorts, so the id may end up in a different slot. Returns false
// when all three are taken.
bool CForce::AddHisaku(int id)
{
    for (int s = 0; s < 3; ++s) {
        if (GetHisakuSlot(s) == -1) {
            R().SetWord(75 + s, uint32_t(ClampId(id, 19)));
            SortHisaku();
            return true;
        }
    }
    SortHisaku();
    return false;
}

bool CForce::RemoveHisaku(int id)
{
    for (int s = 0; s < 3; ++s) {
        if (GetHisakuSlot(s) == id) {
            R().SetWord(75 + s, 0xFFFFFFFFu);
            SortHisaku();
            return true;
        }
    }
    return false;
}

// Sorts the three slots in ascending order in place. An empty slot stays where it is, so 7, empty,
// 3 is left unchanged.
void CForce::SortHisaku()
{
    int i = 0;
    while (i < 2) {
        const int a = GetHisakuSlot(i);
        const int b = GetHisakuSlot(i + 1);
        if (a > b && b != -1) {
            R().SetWord(75 + i, uint32_t(ClampId(b, 19)));
            R().SetWord(76 + i, uint32_t(ClampId(a, 19)));
            // Steps back after a swap because the smaller id may belong further forward: 9, 5, 2
            // becomes 5, 9, 2, then 5, 2, 9, then 2, 5, 9.
            i = std::max(i - 1, 0);
        } else {
            ++i;
        }
    }
}

bool CForce::HasHisaku(int id) const
{
    for (int s = 0; s < 3; ++s) {
        // Empty slots read as -1, so asking for -1 must not count as a match.
        if (GetHisakuSlot(s) == id && id != -1) {
            return true;
        }
    }
    return false;
}

int CForce::CountHisaku() const
{
    int n = 0;
    for (int s = 0; s < 3; ++s) {
        n += GetHisakuSlot(s) != -1 ? 1 : 0;
    }
    return n;
}

int CForce::CountFlaggedHisaku() const
{
    int n = 0;
    for (int s = 0; s < 3; ++s) {
        const CHisaku* hisaku = GetHisakuTable()->GetHisaku(GetHisakuSlot(s));
        n += hisaku != nullptr && hisaku->IsFlagged() ? 1 : 0;
    }
    return n;
}

// Returns 1 with no flagged hisaku held, 2 while one is active, 3 when a hostile facility is in
// reach and 0 when none of these applies. A nonzero flag skips the check for an active one, and
// the order decides which reason is reported.
int CForce::GetHisakuUseState(int flag) const
{
    if (CountFlaggedHisaku() == 0) {
        return 1;
    }
    if (flag != 0 || GetActiveHisaku() == -1) {
        return HasHostileHisakuFacilityNearby(-1) ? 3 : 0;
    }
    return 2;
}

// The value compared is the cost; with no hisaku held the result is -1.
int CForce::GetBestHisakuValue() const
{
    int best = -1;
    for (int s = 0; s < 3; ++s) {
        const CHisaku* hisaku = GetHisakuTable()->GetHisaku(GetHisakuSlot(s));
        if (hisaku != nullptr) {
            best = std::max(best, hisaku->GetCost());
        }
    }
    return best;
}

void CForce::DecrementHisakuMonths()
{
    R().SetBits(78, 7, 8, uint32_t(ClampRange(GetActiveHisakuMonths() - 1, 0, 12)));
}

void CForce::GetFacilityRates(int* gold, int* food, int* recruits) const
{
    // The stored level starts at 0, so one is added: a stored 2 gives level 3 and rates of 150,
    // 180 and 120.
    const int level = R().SignedWord(15) + 1;
    if (gold != nullptr) {
        *gold = 50 * level;
    }
    if (food != nullptr) {
        *food = 60 * level;
    }
    if (recruits != nullptr) {
        *recruits = 40 * level;
    }
}

// The force itself is not hostile, while an index out of range, such as -1 for no owner, is.
// Otherwise either an alliance or a ceasefire with months left prevents hostility, judged from
// this force's record.
bool CForce::IsHostileTo(int force) const
{
    if (force == GetIndex()) {
        return false;
    }
    if (unsigned(force) >= unsigned(kForceCount)) {
        return true;
    }
    return GetAllianceMonths(force) <= 0 && GetCeasefireMonths(force) <= 0;
}

bool CForce::IsHostileOrTreatyEnding(int force) const
{
    if (IsHostileTo(force)) {
        return true;
    }
    if (unsigned(force) >= unsigned(kForceCount)) {
        return false;
    }
    // The longer of the two treaties counts. With parameter 485 at 3, two months left gives true
    // and six gives false.
    const int months = std::max(GetAllianceMonths(force), GetCeasefireMonths(force));
    return months > 0 && months <= GetAdjustParamValue(485);
}

int CForce::CollectOtherForces(int* out) const
{
    int n = 0;
    for (int f = 0; f < kForceCount; ++f) {
        const CForce* other = GetForce(f);
        if (f != GetIndex() && other->IsValid()) {
            if (out != nullptr) {
                out[n] = f;
            }
            ++n;
        }
    }
    return n;
}

bool CForce::ListsCityOfForce(int force) const
{
    // Rejected first, because a listed city without an owner could otherwise match -1.
    if (force == -1) {
        return false;
    }
    for (int s = 0; s < kCityCount; ++s) {
        const CCity* city = GetCity(GetListedCity(s));
        if (city != nullptr && city->GetForceIndex() == force) {
            return true;
        }
    }
    return false;
}

// Marks each of the 82 ranks held by the force's own officers once, leaving out the ruler's.
// Returns the number of different ranks, not of officers.
int CForce::CollectHeldRanks(bool* out) const
{
    std::fill(out, out + 82, false);
    int n = 0;
    int persons[kOfficerCount];
    const int count = CollectPersonsOfForce(persons, GetIndex());
    for (int i = 0; i < count; ++i) {
        const CPerson* person = GetPerson(persons[i]);
        const int rank = person->GetRankIndex();
        if (person->GetId() != GetRulerId() && unsigned(rank) < 82u && !out[rank]) {
            out[rank] = true;
            ++n;
        }
    }
    return n;
}

// Reads the districts' captive lists, so it depends on AddCaptive and RemoveCaptive having kept
// them current.
int CForce::CollectCaptiveRanks(bool* out) const
{
    std::fill(out, out + 82, false);
    int n = 0;
    for (int d = 0; d < m_districtCount; ++d) {
        for (int i = 0; i < m_districts[d]->GetCaptiveCount(); ++i) {
            const CPerson* person = GetPerson(m_districts[d]->GetCaptives()[i]);
            const int rank = person == nullptr ? -1 : person->GetRankIndex();
            if (unsigned(rank) < 82u && !out[rank]) {
                out[rank] = true;
                ++n;
            }
        }
    }
    return n;
}

// A rank qualifies when its grade is strictly below that of the ruler's rank. Without a ruler or a
// ruler's rank nothing is grantable. Unless includeHeld is set, ranks of officers and of captives
// are taken out as well.
int CForce::GetGrantableRanks(bool* out, bool includeHeld) const
{
    std::fill(out, out + 82, false);
    const CPerson* ruler = GetPerson(GetRulerId());
    const CRank* rulerRank = ruler == nullptr ? nullptr : GetRank(ruler->GetRankIndex());
    if (rulerRank == nullptr) {
        return 0;
    }
    for (int r = 0; r < 82; ++r) {
        const CRank* rank = GetRank(r);
        out[r] = rank->IsValid() && rank->GetGrade() < rulerRank->GetGrade() && !rank->IsNotGrantable();
    }
    if (!includeHeld) {
        bool held[82];
        CollectHeldRanks(held);
        bool captive[82];
        CollectCaptiveRanks(captive);
        for (int r = 0; r < 82; ++r) {
            out[r] = out[r] && !held[r] && !captive[r];
        }
    }
    return int(std::count(out, out + 82, true));
}

// Marks the cities that cannot be reached from a reference city through the force's own territory.
// The reference is the ruler's city, or a substitute when the ruler is captive. With no ruler the
// old marks stay.
void CForce::UpdateIsolatedCities()
{
    const CPerson* ruler = GetPerson(GetRulerId());
    if (ruler == nullptr) {
        return;
    }
    int cities[kCityCount];
    const int count = CollectCities(cities);
    int reference = GetLivingPersonCityIndex(ruler->GetId());
    // A captive ruler's city is not a usable centre, so the own city nearest to it takes over.
    // Ties go to more neighbours of the same force, then to the lower index: at 3 hops each, 4
    // neighbours beat 2.
    if (ruler->IsCaptive()) {
        const CCity* rulerCity = GetCity(reference);
        reference = -1;
        int bestHops = INT_MAX;
        int bestOwn = -1;
        for (int c = 0; c < count; ++c) {
            const CCity* city = GetCity(cities[c]);
            if (city == nullptr) {
                continue;
            }
            int hops = rulerCity == nullptr ? INT_MAX : rulerCity->GetOwnForceHops(cities[c]);
            if (hops < 0) {
                // A negative distance means no route; turned into the largest int, it loses to any
                // reachable city instead of winning as the smallest.
                hops = INT_MAX;
            }
            const int own = city->GetAdjacentCities(nullptr, GetIndex());
            if (reference == -1 || hops < bestHops || (hops == bestHops && own > bestOwn) ||
                (hops == bestHops && own == bestOwn && cities[c] < reference)) {
                reference = cities[c];
                bestHops = hops;
                bestOwn = own;
            }
        }
    }
    const CCity* referenceCity = GetCity(reference);
    for (int c = 0; c < count; ++c) {
        CCity* city = GetCity(cities[c]);
        if (city == nullptr) {
            continue;
        }
        // Without a reference city all of them count as isolated.
        city->SetIsolated(referenceCity == nullptr || referenceCity->GetOwnForceHops(cities[c]) < 0);
    }
}

void CForce::RefreshHopTables()
{
    for (int d = 0; d < m_districtCount; ++d) {
        m_districts[d]->RefreshHopTables();
    }
}

// Result 1 changes fame by parameter 303, result 2 by parameter 304, and any other by 0, which
// shows no notice because fame stays the same.
void CForce::CloseRequest(int result, bool notice)
{
    const int change = result == 1 ? GetAdjustParamValue(303) : (result == 2 ? GetAdjustParamValue(304) : 0);
    AddFame(change, notice);
    // Read before the request is cleared below, since the armies are matched against it.
    const int target = GetRequestTarget();
    for (int a = 0; a < kGunzeiCount; ++a) {
        CGunzei* army = GetGunzei(a);
        const CCity* city = GetCity(army->GetCityField());
        // Releases armies tied to one of this force's cities and heading for the request's target;
        // others keep their city field.
        if (city != nullptr && city->GetForceIndex() == GetIndex() && army->GetTargetCityIndex() == target) {
            army->SetCityField(-1);
        }
    }
    SetRequestAddressee(-1);
    SetRequestTarget(-1);
    SetRequestMonths(0);
}

// True for the coalition's target whatever its size. Otherwise a force with more than five cities
// is not threatened, and a smaller one is if a bordering player force, hostile or near the end of
// a treaty, has over twice its troops.
bool CForce::IsThreatened() const
{
    if (GetGameData()->GetCoalitionTarget() == GetIndex()) {
        return true;
    }
    if (CountCities() > 5) {
        return false;
    }
    const int troops = GetTotalTroops();
    for (int f = 0; f < kForceCount; ++f) {
        const CForce* other = GetForce(f);
        if (f == GetIndex() || !other->IsValid() || !other->IsPlayer()) {
            continue;
        }
        if (DoForcesBorder(GetIndex(), f) && IsHostileOrTreatyEnding(f) &&
            (long long)other->GetTotalTroops() > 2LL * troops) {
            return true;
        }
    }
    return false;
}

// Takes one month off per call. The player is warned when one month is left, and at zero the
// hisaku ends and recruiting orders are checked again.
void CForce::UpdateActiveHisaku()
{
    const int active = GetActiveHisaku();
    // Stops a hisaku whose months have already run out from being announced as ended once more.
    if (active == -1 || GetHisakuTable()->GetHisaku(active) == nullptr || GetActiveHisakuMonths() <= 0) {
        return;
    }
    DecrementHisakuMonths();
    CHisaku* hisaku = GetHisakuTable()->GetHisaku(active);
    if (GetActiveHisakuMonths() == 1 && IsPlayer()) {
        ShowRuleNotice(10083, {hisaku});
    }
    if (GetActiveHisakuMonths() != 0) {
        return;
    }
    if (IsPlayer()) {
        PlayRuleSe(13);
        ShowRuleNotice(10082, {this, hisaku});
    }
    // The fields are cleared before the candidates are collected, so the lists below are built
    // with no hisaku active.
    R().SetBits(78, 15, 1, 0);
    R().SetBits(78, 0, 7, 0x7F);
    R().SetBits(78, 16, 1, 0);
    std::array<int, kPersonCount> candidates{};
    for (int r = 0; r < kActionUnitCount; ++r) {
        CActionUnit* unit = GetActionUnit(r);
        const CPerson* first = unit->GetFirstMember();
        if (unit->GetType() != kActionRecruit || unit->GetTarget() == -1 || first == nullptr || !first->IsServing() ||
            first->GetForceIndex() != GetIndex()) {
            continue;
        }
        const int n = CollectRecruitCandidates(unit->GetCityIndex(), candidates.data(), GetIndex(),
                                               first->HasSkill(6) ? 1 : 0, 0);
        // The count is held at 0 or more, so a negative result cannot put the end of the range
        // before its start. A target no longer among the candidates is set to -1, but the command
        // itself stays.
        if (std::find(candidates.begin(), candidates.begin() + std::max(n, 0), unit->GetTarget()) ==
            candidates.begin() + std::max(n, 0)) {
            unit->SetTarget(-1);
        }
    }
}

// Looks for a hostile force with the obstruct hisaku active that has a kind 4 house with a running
// action in a city next to this force. An onlyForce of -1 considers all forces.
bool CForce::HasHostileHisakuFacilityNearby(int onlyForce) const
{
    for (int f = 0; f < kForceCount; ++f) {
        const CForce* other = GetForce(f);
        if ((onlyForce != -1 && f != onlyForce) || !other->IsValid() || other->GetActiveHisaku() != kHisakuObstruct ||
            !other->IsHostileTo(GetIndex()) || f == GetIndex()) {
            continue;
        }
        int cities[kCityCount];
        const int count = other->CollectCities(cities);
        for (int c = 0; c < count; ++c) {
            const CCity* city = GetCity(cities[c]);
            if (!city->IsNeighborOfForce(GetIndex())) {
                continue;
            }
            for (int s = 0; s < city->GetHouseSlotCount(); ++s) {
                const CHouse* house = GetHouse(city->GetIndex() * kHouseSlotsPerCity + s);
                if (house != nullptr && !house->IsEmpty() && house->GetKind() == 4 && house->GetState() != 0 &&
                    house->HasRunningAction()) {
                    return true;
                }
            }
        }
    }
    return false;
}

// Checks the cities of a for neighbours belonging to b; an unknown force on either side gives
// false.
bool DoForcesBorder(int a, int b)
{
    const CForce* force = GetForce(a);
    if (force == nullptr || GetForce(b) == nullptr) {
        return false;
    }
    int cities[kCityCount];
    const int count = force->CollectCities(cities);
    for (int c = 0; c < count; ++c) {
        if (GetCity(cities[c])->IsNeighborOfForce(b)) {
            return true;
        }
    }
    return false;
}

// Shortens ceasefires between coalition members by the coalition's months, then disbands it. With
// 6 months, a ceasefire of 20 drops to 14 and one of 4 is cancelled.
void ApplyCeasefireReduction(bool quiet)
{
    CGameData* world = GetGameData();
    const int r = world->GetCoalitionMonths();
    for (int i = 0; i < kForceCount; ++i) {
        CForce* a = GetForce(i);
        if (!a->IsValid() || !a->IsCoalitionMember()) {
            continue;
        }
        // Each pair once: the reduction sets both sides, so a second visit would cut it twice.
        for (int j = i + 1; j < kForceCount; ++j) {
            CForce* b = GetForce(j);
            if (!b->IsValid() || !b->IsCoalitionMember()) {
                continue;
            }
            const int months = a->GetCeasefireMonths(j);
            if (months <= r) {
                CancelCeaseFire(j, i, quiet ? 1 : 0);
            } else {
                const int left = std::min(std::max(0, months - r), 60);
                a->SetCeasefireMonths(j, left);
                b->SetCeasefireMonths(i, left);
            }
        }
    }
    // Cleared last, because the loops above need the membership flags that are dropped here.
    world->Game().SetBits(66, 19, 8, 0);
    world->Game().SetBits(66, 12, 7, 0x7F);
    for (int f = 0; f < kForceCount; ++f) {
        GetForce(f)->SetCoalitionMember(false);
    }
}
