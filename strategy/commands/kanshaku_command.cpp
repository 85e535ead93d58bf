/*
 * Works out what a change of rank does to loyalty, finds who can be ranked, and carries out a
 * finished list of changes. CountRankCandidates is the shared walk over a force's cities;
 * CheckKanshakuAvailable builds its answer on it and leaves a refusal in s_reason for
 * GetKanshakuReason. IssueKanshaku reads each officer's present rank as his old one, so the list
 * must arrive while the officers still hold their old ranks. It picks one entry to stand for the
 * list in the player's message, then applies the entries one by one.
 */
#include "strategy/commands/kanshaku_command.h"

#include <algorithm>

#include "platform/err_log_file.h"
#include "sound/person_voice.h"
#include "sound/sound_front.h"
#include "strategy/commands/command_messages.h"
#include "strategy/commands/command_reason.h"
#include "world/adjust_param.h"
#include "world/city.h"
#include "world/district.h"
#include "world/force.h"
#include "world/person.h"
#include "world/person_tables.h"

namespace {

constexpr int kRankCount = 82;
constexpr int kMessageNothingToGrant = 10515;
constexpr int kMessageNobodyToRank = 10516;
constexpr int kMessageDismissed = 10524;
constexpr int kMessageDemoted = 10525;
constexpr int kMessagePromoted = 10526;
constexpr int kMessageRankChanged = 10527;
constexpr int kSoundBad = 17;
constexpr int kSoundRuler = 13;
constexpr int kSoundOfficer = 14;
constexpr int kVoiceRank = 7;

CommandReasonText s_reason;

int RankLevel(int rank)
{
    // As unsigned, -1 becomes a huge number, so one comparison turns away both no rank and an
    // index that is too high; both count as level 0.
    const CRank* r = unsigned(rank) < unsigned(kRankCount) ? GetRank(rank) : nullptr;
    return r == nullptr ? 0 : r->GetGrade();
}

int CountHeldInCities(const CForce* force)
{
    return CountRankCandidates(force->GetIndex(), 0, nullptr, 0);
}

} // namespace

// With a parameter value of 2, going from level 3 to level 5 gives 2 * (5 - 3) = 4, and the way
// back gives -4. When unconditional is set the officer is not looked at.
int CalcRankLoyaltyChange(int newRank, int oldRank, int officer, int unconditional)
{
    const CPerson* person = GetPerson(officer);
    if (unconditional == 0 && (person == nullptr || !person->GetSalary(nullptr))) {
        return 0;
    }
    return GetAdjustParamValue(292) * (RankLevel(newRank) - RankLevel(oldRank));
}

int CountRankCandidates(int force, int mode, int* ids, int unrankedOnly)
{
    const CForce* f = GetForce(force);
    if (f == nullptr) {
        return 0;
    }
    int n = 0;
    for (int c = 0; c < kCityCount; ++c) {
        const CCity* city = GetCity(c);
        if (city == nullptr || city->GetForceIndex() != force) {
            continue;
        }
        for (int i = 0; i < city->GetPersonCount(kCityListServing); ++i) {
            const CPerson* p = city->GetPersonList(kCityListServing)[i];
            if (p->GetId() == f->GetRulerId() || p->IsInArmy()) {
                continue;
            }
            const bool ranked = p->GetRankIndex() != -1;
            const bool kept = mode == 0 ? ranked : (unrankedOnly == 0 || !ranked);
            if (!kept) {
                continue;
            }
            // Ids past the capacity are dropped but still counted, so a caller that passes ids
            // must clamp the result before using it as a length.
            if (ids != nullptr && n < kRankChangeCapacity) {
                ids[n] = p->GetId();
            }
            ++n;
        }
    }
    return n;
}

int CheckKanshakuAvailable(int district)
{
    const CDistrict* d = GetDistrict(district);
    const CForce* force = d == nullptr ? nullptr : d->GetForce();
    if (force == nullptr) {
        return 0;
    }
    bool table[kRankCount];
    const int grantable = force->GetGrantableRanks(table, false);
    const int held = CountHeldInCities(force);
    if (grantable <= 0 && held <= 0) {
        SetReasonMessage(kMessageNothingToGrant, &s_reason);
        return 0;
    }
    // Held ranks alone are enough, since they can be taken away. The refusal below is left for
    // grantable ranks with no officer in the cities to receive one.
    if (CountRankCandidates(force->GetIndex(), 0, nullptr, 0) > 0 || grantable <= 0 ||
        CountRankCandidates(force->GetIndex(), 1, nullptr, 0) > 0) {
        return 1;
    }
    SetReasonMessage(kMessageNobodyToRank, &s_reason);
    return 0;
}

CommandReasonText* GetKanshakuReason()
{
    return &s_reason;
}

void IssueKanshaku(const RankChangeList* list)
{
    if (list == nullptr || list->count <= 0) {
        return;
    }
    const int count = std::min(list->count, kRankChangeCapacity);
    for (int i = 0; i < count; ++i) {
        if (GetPerson(list->persons[i]) == nullptr) {
            LogLine("ranks: a change names nobody; it is skipped");
        }
    }
    const CPerson* first = nullptr;
    for (int i = 0; i < count && first == nullptr; ++i) {
        first = GetPerson(list->persons[i]);
    }
    const CForce* force = first == nullptr ? nullptr : GetForce(first->GetForceIndex());
    if (force != nullptr && force->IsPlayer()) {
        int headline = -1;
        int mostNegative = 0;
        int mostPositive = 0;
        // Holds an index into the list, not an id; the ids are compared through it.
        int smallestId = -1;
        for (int i = 0; i < count; ++i) {
            const CPerson* p = GetPerson(list->persons[i]);
            if (p == nullptr) {
                continue;
            }
            const int delta = CalcRankLoyaltyChange(list->ranks[i], p->GetRankIndex(), p->GetId(), 0);
            if (delta < mostNegative) {
                mostNegative = delta;
            }
            if (delta > mostPositive) {
                mostPositive = delta;
            }
            if (smallestId == -1 || p->GetId() < list->persons[smallestId]) {
                smallestId = i;
            }
        }
        // A loss goes before a gain: with changes of +6, -2 and -4 the entry with -4 speaks for
        // the list, and the first of equals wins. If nothing moves loyalty, the entry with the
        // smallest person id is taken.
        for (int i = 0; i < count && headline == -1; ++i) {
            const CPerson* p = GetPerson(list->persons[i]);
            if (p == nullptr) {
                continue;
            }
            const int delta = CalcRankLoyaltyChange(list->ranks[i], p->GetRankIndex(), p->GetId(), 0);
            if ((mostNegative < 0 && delta == mostNegative) ||
                (mostNegative == 0 && mostPositive > 0 && delta == mostPositive)) {
                headline = i;
            }
        }
        if (headline == -1) {
            headline = smallestId;
        }
        CPerson* officer = GetPerson(list->persons[headline]);
        CPerson* ruler = GetPerson(officer->GetRulerId());
        // Unconditional, so the message for an officer without salary still follows the difference
        // in level.
        const int d = CalcRankLoyaltyChange(list->ranks[headline], officer->GetRankIndex(), officer->GetId(), 1);
        // A loss is told as bad news when it ends below 100: 103 with -6 gives 97 and is, while
        // 110 with -6 gives 104 and falls to the neutral message.
        if (mostNegative < 0 && mostNegative + officer->GetLoyaltyField() < 100) {
            PlaySoundById(kSoundBad);
            CCommandMessage(list->ranks[headline] == -1 ? kMessageDismissed : kMessageDemoted)
                .Person(0, officer)
                .Person(1, ruler)
                .ShowBy(officer);
        } else if (d < 1) {
            PlaySoundById(kSoundRuler);
            CCommandMessage(kMessageRankChanged).Person(0, officer).Person(1, ruler).ShowBy(officer);
        } else {
            PlaySoundById(officer->IsRuler() ? kSoundRuler : kSoundOfficer);
            PlayPersonVoice(officer, kVoiceRank);
            CCommandMessage(kMessagePromoted).Person(0, officer).Person(1, ruler).ShowBy(officer);
        }
    }
    for (int i = 0; i < count; ++i) {
        CPerson* p = GetPerson(list->persons[i]);
        if (p == nullptr) {
            continue;
        }
        // The old rank is read from the officer, so this must come before SetRank; afterwards both
        // levels would be equal and the change 0.
        const int delta = CalcRankLoyaltyChange(list->ranks[i], p->GetRankIndex(), p->GetId(), 0);
        p->SetLoyalty(std::clamp(p->GetLoyaltyField() + delta, 0, 255));
        p->SetRank(list->ranks[i] < 0 ? -1 : std::min(list->ranks[i], kRankCount - 1), false);
    }
}
