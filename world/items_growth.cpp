/*
 * Moves items between holders, works out search chances, keeps a table of 120 kaisou records with
 * a limit per kind, and answers questions about the player and about how two persons address each
 * other. The functions act directly on the world's records, and the only state held here is the
 * spectator hook. GetPlayerForce asks that hook first, and the other player lookups go through it,
 * so spectator mode turns them all into null or -1 at once.
 */
#include "world/items_growth.h"

#include <algorithm>
#include <cstring>

#include "platform/text_format.h"
#include "world/game_data.h"
#include "world/random.h"
#include "world/world_links.h"

namespace {

SpectatorModeHook s_spectator = nullptr;

CRecordView View(const CObject* object)
{
    return CRecordView(object->GetRecord());
}

// Eight bits from bit 9 of word 0; 0xFF marks a free slot, which is why a cleared record needs
// that value written back.
int KaisouKindOf(int slot)
{
    return int(View(GetKaisouDataTable()->GetKaisouData(slot)).Bits(0, 9, 8));
}

bool KaisouPlayerFlag(int slot)
{
    return View(GetKaisouDataTable()->GetKaisouData(slot)).Bits(42, 19, 1) != 0;
}

} // namespace

// A nonzero lose overrides both targets, and a given force overrides a given person. The state
// ends as 2 for a lost item, 0 for one lying in a city and 1 for one that is owned. Each branch
// writes all four fields, so nothing of the former owner or place stays behind.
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
        item->SetCityIndex(SeededRandom(39, itemIndex, 0, 0, 0));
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

// An item counts only when state, owner and holder all agree that nobody has it. The caller's
// array needs room for up to 300 indices.
int CollectUnownedItemsInCity(int* out, int city)
{
    int n = 0;
    for (int i = 0; i < 300; ++i) {
        const CItem* item = GetItem(i);
        if (item->IsValid() && item->GetState() == 0 && item->GetCityIndex() == city && item->GetOwnerForce() == -1 &&
            item->GetHolderId() == -1) {
            out[n++] = i;
        }
    }
    return n;
}

// Items of kind 22 are left out even when the force owns them. The array needs the same room for
// 300 entries.
int CollectForceItems(int force, int* out)
{
    int n = 0;
    for (int i = 0; i < 300; ++i) {
        const CItem* item = GetItem(i);
        if (item->IsValid() && item->IsOwnedByForce(force) && item->GetKind() != 22) {
            out[n++] = i;
        }
    }
    return n;
}

// Intelligence squared over 50, times the root of ten times the value, over 70, each division
// dropping its remainder. Intelligence 80 and value 40 give 128 * 20 / 70 = 36. The value counts
// by its size without its sign, up to 50, and the result stops at 100.
int CalcItemSearchChance(int personId, int itemIndex)
{
    const CPerson* p = GetPerson(personId);
    const CItem* item = GetItem(itemIndex);
    if (p == nullptr || item == nullptr) {
        return 0;
    }
    const int v = std::min(std::abs(item->GetValue()), 50);
    const int i = p->GetIntelligence();
    const long long s = static_cast<long long>(i * i / 50) * IntSqrt(v * 10);
    return int(std::min<long long>(s / 70, 100));
}

// The ability is the one the person's workplace calls for, and no workplace counts as 0. The
// floors of 50 for ability and 5 for effort mean an existing person never falls below 50 * 22 / 30
// = 36. Ability 60 with effort 10 gives 72 * 37 / 30 = 88.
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

int FindKaisouOfKindZero()
{
    for (int i = 0; i < 120; ++i) {
        if (KaisouKindOf(i) == 0) {
            return i;
        }
    }
    return -1;
}

// Adds a record in three steps: check that the kind admits it, make room if the kind is at its
// limit, then fill the first free slot. A refusal is silent, so a caller can't tell whether the
// record was stored.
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
    // A player-only kind also needs a record of kind 0 to be in the table already.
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
    // With no records the flag would still be true from its start value, so an empty kind must not
    // pass as one made up of player records.
    all = all && count > 0;
    CKaisouDataElement* table = GetKaisouDataTable();
    if (count >= limit) {
        // At the limit, a record without the player flag can't push out a set made up wholly of
        // flagged ones. With keepPlayer set, only a flagged record gets in, and only while an
        // unflagged one is left to give way.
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
            // The 65536 bonus outweighs any month, so unflagged records go first and the oldest of
            // them leads: an unflagged one of month 200 scores 130871, a flagged one of month 10
            // only 65525. On a tie the lower slot goes.
            const long long score = (65535 - r.U16(4)) + (KaisouPlayerFlag(i) ? 0 : 65536);
            if (score > best) {
                best = score;
                drop = i;
            }
        }
        if (drop != -1) {
            for (int i = drop; i < 119; ++i) {
                uint8_t* to = table->GetKaisouData(i)->GetRecord();
                const uint8_t* from = table->GetKaisouData(i + 1)->GetRecord();
                // The low 9 bits are the slot's own number and belong to the place, not the
                // content, so they are saved before the copy and put back after it.
                const uint32_t slot = CRecordView(to).Bits(0, 0, 9);
                std::memcpy(to, from, 232);
                CRecordView(to).SetBits(0, 0, 9, slot);
            }
            uint8_t* last = table->GetKaisouData(119)->GetRecord();
            const uint32_t slot = CRecordView(last).Bits(0, 0, 9);
            std::memset(last, 0, 232);
            CRecordView(last).SetBits(0, 0, 9, slot);
            // Zeroed bytes alone would read as a record of kind 0, so the freed last slot gets the
            // free mark.
            CRecordView(last).SetBits(0, 9, 8, 0xFF);
        }
    }
    // Takes the first free slot and returns; with none free the loop runs out and nothing is
    // added.
    for (int i = 0; i < 120; ++i) {
        if (KaisouKindOf(i) != 0xFF) {
            continue;
        }
        uint8_t* bytes = table->GetKaisouData(i)->GetRecord();
        const uint32_t slot = CRecordView(bytes).Bits(0, 0, 9);
        std::memset(bytes, 0, 232);
        const CRecordView r(bytes);
        r.SetBits(0, 0, 9, slot);
        r.SetBits(0, 9, 8, uint32_t(ClampRange(kind, 0, 99)));
        // This month is what the choice of the record to drop reads back as its age.
        r.SetU16(4, uint16_t(std::max(GetGameData()->GetElapsedMonths(), 0)));
        // All bits set stands for no force here, and likewise for no city and no person below;
        // real indices are clamped to fit their fields.
        r.SetBits(1, 16, 7, force < 0 ? 0x7Fu : uint32_t(ClampRange(force, 0, 39)));
        if (const CForce* player = GetPlayerForce(); player != nullptr) {
            for (int c = 0; c < kCityCount; ++c) {
                // A snapshot of which cities the player holds at this moment, one word per city.
                // Without a player force the words stay zero.
                r.SetWord(2 + c, GetCity(c)->GetForceIndex() == player->GetIndex() ? 1u : 0u);
            }
        }
        r.SetBits(42, 0, 7, city < 0 ? 0x7Fu : uint32_t(ClampRange(city, 0, 39)));
        r.SetBits(42, 7, 12, person < 0 ? 0xFFFu : uint32_t(ClampRange(person, 0, 1499)));
        r.SetBits(42, 19, 1, playerFlag != 0 ? 1u : 0u);
        r.SetU16(172, uint16_t(value > 0 ? value : 0));
        const char* texts[3] = {text1, text2, text3};
        for (int t = 0; t < 3; ++t) {
            if (texts[t] != nullptr) {
                // The fields start at bytes 176, 189 and 202; a null text leaves its field zeroed.
                CopySjisText(texts[t], reinterpret_cast<char*>(bytes + 176 + 13 * t), 12);
            }
        }
        return;
    }
}

// A kingdom id from 0 to 34 is free when no valid force uses it. The ids array needs room for 35,
// or 30 when the first five are skipped; count may be null since the number is also returned.
int CollectFreeKingdomIds(int* count, int* ids, int skipFirstFive)
{
    int n = 0;
    for (int k = skipFirstFive != 0 ? 5 : 0; k < 35; ++k) {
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

int GetAbilitySortColumn(int kind)
{
    // The unsigned test below also turns negative kinds away, as they become very large numbers.
    static const int kColumns[4] = {9, 11, 10, 12};
    return unsigned(kind) < 4u ? kColumns[kind] : -1;
}

const char* GetAbilityName(int kind)
{
    static const char* const kNames[4] = {"統率", "武力", "知力", "政治"};
    return unsigned(kind) < 4u ? kNames[kind] : "";
}

namespace speech {

// The tests run in order and the first match decides. Ruler rank 0 speaks down to everyone else,
// and voice type 16 does so even where no other relation applies.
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
        // Not younger is true both ways for equal birth years, so at equal age only the one whose
        // own id names the bond passes.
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

// Not the plain opposite of SpeaksDownTo: both can be false, so test each one separately. A ruler
// of rank 0 is ruled out first and speaks up to nobody.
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

// Two persons without a force both carry -1 and must not count as comrades.
bool IsSameForce(int a, int b)
{
    const CPerson* pa = GetPerson(a);
    const CPerson* pb = GetPerson(b);
    return pa != nullptr && pb != nullptr && pa->GetForceIndex() != -1 && pa->GetForceIndex() == pb->GetForceIndex();
}

// Equal birth years give true in both directions. It is not the negation of IsYoungerThan, since
// both are false when a person is missing.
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

void InstallSpectatorModeHook(SpectatorModeHook hook)
{
    s_spectator = hook;
}

// Returns the first valid player force, or null in spectator mode or when there is none, so
// callers must handle null. Installing a null hook ends spectator mode.
CForce* GetPlayerForce()
{
    if (s_spectator != nullptr && s_spectator()) {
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
