/*
 * Gathers the arrivals and returns of a phase into two static summaries, one for moves and one for
 * transports, and shows them as a few messages. Each added officer lands in one of four blocks,
 * and flushing goes through the blocks in order. Flushing does not empty a summary, so
 * ResetTravelSummaries has to run before the next gathering or old entries are shown again.
 */
#include "strategy/commands/travel_summary.h"

#include "sound/sound_front.h"
#include "strategy/commands/command_messages.h"
#include "world/person.h"

namespace {

constexpr int kSoundMoved = 24;
constexpr int kSoundTransported = 23;
constexpr int kSoundTurnedBack = 17;
constexpr int kMoveMessages[kSummaryBlocks] = {10084, 10085, 10086, 10092};
constexpr int kTransportMessages[kSummaryBlocks] = {10098, 10099, 10100, 10101};

MoveSummary s_moves;
MoveSummary s_transports;

SummaryBlock* Add(MoveSummary& summary, int person, int city, int turnedBack)
{
    const CPerson* p = GetPerson(person);
    if (p == nullptr || city < 0 || city >= 40) {
        return nullptr;
    }
    int block = 0;
    if (p->IsRuler()) {
        block = turnedBack != 0 ? 2 : 0;
    } else {
        // An officer joins the ruler's block only if that block is in use and its first city is
        // his own. After the ruler reaches city 7, an officer for 7 goes to block 0 and one for 9
        // to block 1. The ruler must therefore be added before his companions, or they are counted
        // among the others.
        const int same = turnedBack != 0 ? 2 : 0;
        const SummaryBlock& b = summary.blocks[same];
        block = b.used != 0 && b.cities[0] == city ? same : same + 1;
    }
    if (summary.reporter == -1) {
        summary.reporter = p->GetRulerId();
    }
    SummaryBlock& b = summary.blocks[block];
    // Slots fill from the front, so the first -1 ends the search and proves that the city is new.
    for (int i = 0; i < kSummaryListedCities; ++i) {
        if (b.cities[i] == city) {
            b.counts[i] += 1;
            b.total += 1;
            return &b;
        }
        if (b.cities[i] == -1) {
            b.cityFlags[city] = 1;
            b.cities[i] = city;
            b.cityCount += 1;
            b.counts[i] += 1;
            b.total += 1;
            if (b.used == 0) {
                b.used = 1;
                b.firstOfficer = person;
            }
            return &b;
        }
    }
    // All slots hold other cities. A fifth city still raises total, but cityCount only on its
    // first entry, which cityFlags remembers.
    b.total += 1;
    if (b.cityFlags[city] == 0) {
        b.cityFlags[city] = 1;
        b.cityCount += 1;
    }
    return &b;
}

void ShowGroup(int messageId, const MoveSummary& summary, const SummaryBlock& b)
{
    CCommandMessage message(messageId);
    message.PersonId(0, kNoAdvisorId).PersonId(1, summary.reporter).PersonId(2, b.firstOfficer);
    // Three cities are named with their counts; further ones show only in the two overall numbers.
    for (int i = 0; i < 3; ++i) {
        message.City(i, b.cities[i]).Number(i, b.counts[i]);
    }
    message.Number(3, b.cityCount).Number(4, b.total).ShowBy(GetPerson(kNoAdvisorId));
}

void Flush(const MoveSummary& summary, bool transport)
{
    if (summary.reporter == -1) {
        return;
    }
    CPerson* ruler = GetPerson(summary.reporter);
    const int* messages = transport ? kTransportMessages : kMoveMessages;
    for (int k = 0; k < kSummaryBlocks; ++k) {
        const SummaryBlock& b = summary.blocks[k];
        if (b.used == 0) {
            continue;
        }
        const bool back = k >= 2;
        PlaySoundById(back ? kSoundTurnedBack : transport ? kSoundTransported : kSoundMoved);
        if (k == 1 || k == 3) {
            ShowGroup(messages[k], summary, b);
            continue;
        }
        CCommandMessage message(messages[k]);
        message.Person(0, ruler).Person(1, ruler).City(0, b.cities[0]).Number(0, b.counts[0]);
        // Only the ruler's arrived transport reports its goods.
        if (transport && !back) {
            message.Number(1, b.sums[0]).Number(2, b.sums[1]).Number(3, b.sums[2]);
        }
        message.ShowBy(ruler);
    }
}

} // namespace

MoveSummary& GetMoveSummary()
{
    return s_moves;
}

MoveSummary& GetTransportSummary()
{
    return s_transports;
}

void ResetTravelSummaries()
{
    s_moves = MoveSummary();
    s_transports = MoveSummary();
}

void AddMoveSummary(int person, int city, int turnedBack)
{
    Add(s_moves, person, city, turnedBack);
}

void AddTransportSummary(int person, int city, int troops, int rams, int catapults, int turnedBack)
{
    const CPerson* p = GetPerson(person);
    if (p == nullptr) {
        return;
    }
    // The sums follow the block even when the city is beyond the four listed.
    if (SummaryBlock* b = Add(s_transports, person, city, turnedBack); b != nullptr) {
        b->sums[0] += troops;
        b->sums[1] += rams;
        b->sums[2] += catapults;
    }
}

void FlushMoveSummary()
{
    Flush(s_moves, false);
}

void FlushTransportSummary()
{
    Flush(s_transports, true);
}
