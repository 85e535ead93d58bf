/*
 * Runs two officer commands: a search of the city and its neighbours for free persons, gold and
 * items, and a recruitment that may aim at one person. Both Execute methods first resolve the
 * officer's city, corps, force and house through LookUp, then draw on the same search steps, and
 * end by recording a numeric grade and one value for the house. The search tries recruitment only
 * after its steps bring nothing, while the recruitment tries the person first and searches
 * afterwards. Effects such as transfers, gold and refusals are applied during the steps, so their
 * order decides the outcome. Messages and sounds depend mostly on whether the corps is that of the
 * player's ruler.
 */
#include "strategy/commands/search_actions.h"

#include <algorithm>
#include <utility>

#include "sound/person_voice.h"
#include "sound/sound_front.h"
#include "strategy/commands/command_messages.h"
#include "strategy/commands/scheme_action.h"
#include "world/action_unit.h"
#include "world/adjust_param.h"
#include "world/city.h"
#include "world/city_notices.h"
#include "world/district.h"
#include "world/force.h"
#include "world/game_data.h"
#include "world/house.h"
#include "world/person.h"
#include "world/random.h"
#include "world/record_bits.h"
#include "world/reference_tables.h"
#include "world/rules/city_capture.h"
#include "world/rules/items_growth.h"
#include "world/rules/person_status.h"
#include "world/rules/recruitment.h"
#include "world/rules/succession.h"
#include "world/skill_ids.h"

namespace {

constexpr int kSettingRecruit = 1; // the corps' second permission: 登用
constexpr int kSoundFound = 15;
constexpr int kSoundGold = 14;
constexpr int kSoundBad = 17;
constexpr int kSoundNews = 13;
constexpr int kVoiceJoin = 11;
constexpr int kMessageRefused = 10104;
constexpr int kMessageWilling = 10105;
constexpr int kMessageJoined = 10107;
constexpr int kMessageItem = 10111;
constexpr int kMessageRumour = 10113;
constexpr int kMessageGold = 10114;
constexpr int kMessageNoCandidate = 10115;
constexpr int kMessageAimedOwnForce = 10118;
constexpr int kMessageAimedOtherForce = 10119;
constexpr int kMessageAimedDead = 10120;
constexpr int kMessageAimedGone = 10121;
constexpr int kMessageScoreTooLow = 10122;
constexpr int kMessageRecruiting = 10123;
constexpr int kMessageRecruited = 10127;
constexpr int kMessageRecruitedFree = 10130;
constexpr int kMessageRecruitedFromForce = 10132;
// News of other corps that the narrator brings the player.
constexpr int kMessageNewsRefused = 10103;
constexpr int kMessageNewsJoinedForce = 10109;
constexpr int kMessageNewsJoinedCorps = 10110;
constexpr int kMessageNewsLured = 10128;
constexpr int kMessageNewsFreeJoined = 10129;
constexpr int kMessageNewsLeftForce = 10131;
constexpr int kNarratorNews = 52;
constexpr int kNarratorLoss = 50;

// Shared by every interview in this file. While it is null, an offer is put as a plain question
// and a notice shows nothing more.
RecruitInterview s_interview = nullptr;

// Pointers borrowed from the world's tables, valid for use only after LookUp returned true. Even
// then ruler may be null, since LookUp does not require it.
struct SearchContext {
    CPerson* officer = nullptr;
    CCity* city = nullptr;
    CDistrict* corps = nullptr;
    CForce* force = nullptr;
    const CHouse* house = nullptr;
    CPerson* ruler = nullptr;
    bool player = false; // the player's ruler's corps
};

// The player's ruler, when a player's force exists and the news is about a notable person met by
// another corps.
CPerson* NewsListener(const SearchContext& c, const CPerson* person)
{
    // Null means that no news is due, so callers need no further test of the corps: the corps of
    // the player's ruler gets null here because it has its own messages.
    const CForce* player = GetPlayerForce();
    return player == nullptr || c.player || !person->IsNotable() ? nullptr : GetPerson(player->GetRulerId());
}

bool LookUp(const CActionUnit* record, SearchContext* c)
{
    // Each step depends on the one before and passes null on. The officer's own city comes first,
    // and the city of his house stands in when he has none.
    c->officer = record->GetFirstMember();
    c->house = c->officer == nullptr ? nullptr : GetHouse(c->officer->GetWorkHouseIndex());
    c->city = c->officer == nullptr ? nullptr : GetCity(c->officer->GetCityIndex());
    if (c->city == nullptr && c->house != nullptr) {
        c->city = GetCity(c->house->GetCityIndex());
    }
    c->corps = c->city == nullptr ? nullptr : c->city->GetDistrict();
    c->force = c->corps == nullptr ? nullptr : c->corps->GetForce();
    c->ruler = c->force == nullptr ? nullptr : GetPerson(c->force->GetRulerId());
    c->player = c->corps != nullptr && c->corps->IsPlayerRulerDistrict();
    // A force that is not null implies a corps and a city that are not null, so callers may use
    // all of these after a true result without testing them.
    return c->officer != nullptr && c->house != nullptr && c->force != nullptr;
}

// Returns 0 for a refusal, and callers treat every other value as consent. An installed dialog
// decides alone and does not use messageId; without one, a notice counts as accepted and an offer
// shows messageId as a question.
int Interview(int kind, const SearchContext& c, CPerson* person, int messageId)
{
    if (s_interview != nullptr) {
        return s_interview(kind, c.officer->GetId(), person->GetId(), c.house->GetIndex());
    }
    if (kind == kInterviewNotice) {
        return 1;
    }
    return CCommandMessage(messageId).Person(0, c.officer).Person(1, c.ruler).Person(2, person).Ask();
}

// The news of a recruitment, before the person changes sides: the player's own corps hears him
// greet its ruler, the narrator tells of one lured from the player's force, and the others hear
// where he came from.
void ReportRecruited(const SearchContext& c, CPerson* p)
{
    // Silent only when all three fail: a computer force that recruits an ordinary person from
    // outside the player's force gives no news.
    if (!c.force->IsPlayer() && !p->IsPlayerForceMember() && !p->IsNotable()) {
        return;
    }
    // Must be read while the person still belongs to his former force, so this function has to run
    // before Join. Null means that he served no force, which selects the wording of the news
    // below.
    const CForce* old = GetForce(p->GetForceIndex());
    if (c.player) {
        PlayPersonVoice(p, kVoiceJoin);
        CCommandMessage(kMessageRecruited).Person(0, p).Person(1, c.ruler).ShowBy(p);
    } else if (p->IsPlayerForceMember()) {
        CPerson* narrator = GetPerson(kNoAdvisorId);
        PlaySoundById(kSoundBad);
        PlayNarratorVoice(kNarratorLoss);
        CCommandMessage(kMessageNewsLured)
            .Person(0, narrator)
            .Person(1, c.ruler)
            .Person(2, p)
            .Force(0, c.force->GetIndex())
            .City(0, p->GetCityIndex())
            .ShowBy(narrator);
    }
    PlaySoundById(kSoundNews);
    if (old == nullptr) {
        CCommandMessage news(c.player ? kMessageRecruitedFree : kMessageNewsFreeJoined);
        news.Person(0, p);
        if (c.player) {
            news.District(0, c.corps);
        } else {
            news.Force(0, c.force->GetIndex());
        }
        news.ShowBy(nullptr);
    } else if (c.player) {
        CCommandMessage(kMessageRecruitedFromForce)
            .Person(0, p)
            .Force(0, old->GetIndex())
            .District(0, c.corps)
            .ShowBy(nullptr);
    } else {
        CCommandMessage(kMessageNewsLeftForce)
            .Person(0, p)
            .Force(0, c.force->GetIndex())
            .Force(1, old->GetIndex())
            .ShowBy(nullptr);
    }
}

// Moves him to the acting officer's city, wherever he was before. FindPersonToRecruit makes its
// own transfer instead, because there he stays in the city where he was found.
void Join(CPerson* person, const SearchContext& c)
{
    TransferPersonToDistrict(kStatusServing, person->GetId(), c.corps->GetIndex(), c.city->GetIndex(), 1, 1, 1);
}

int Design(const SearchContext& c)
{
    return c.house == nullptr ? -1 : c.house->GetDesignIndex();
}

// The same bit serves both commands: for the search it marks that a rumour was already told, for
// the recruitment it switches off the score check of an aimed candidate.
bool GetFlagB(const CActionUnit* record)
{
    return record->GetSecondFlag();
}

void SetFlagB(CActionUnit* record, bool on)
{
    record->SetSecondFlag(on);
}

// The search steps shared by both actions; each result goes to the out values.
struct SearchOutcome {
    // Set to 1 also when the person refused or was not wanted; joined tells the difference, and
    // found holds his id.
    int met = 0;
    int joined = 0;
    int found = -1;
    // Counts the free persons in the cities looked at, met or not. Together with itemsInCity it
    // lets the grade tell an unlucky search from one with nothing to find.
    int seen = 0;
    int gold = 0;
    int goldFound = 0;
    int item = -1;
    int itemFound = 0;
    int itemsInCity = 0;
};

// Meeting a person ends the search. Otherwise an officer with the collecting skill rolls for gold,
// then for items if there was no gold, then for gold once more with another chance if no item was
// reported. So goldFound and itemFound are never both set.
void RunSearchSteps(const CActionUnit* record, const CPerson* officer, SearchOutcome* o)
{
    o->met = FindPersonToRecruit(record, &o->joined, &o->seen, &o->found);
    if (o->met == 0 && officer->HasSkill(kSkillCollecting)) {
        o->goldFound = FindGold(record, GetAdjustParamValue(338), &o->gold);
    }
    if (o->met == 0 && o->goldFound == 0) {
        o->itemFound = FindItem(record, &o->item, &o->itemsInCity);
        if (o->itemFound == 0 && officer->HasSkill(kSkillCollecting)) {
            o->goldFound = FindGold(record, GetAdjustParamValue(371), &o->gold);
        }
    }
}

// A search that met nobody and found no item may still bring back talk of the cities searched: a
// good searcher most often. Once a year at most (the record's second flag until month 0).
void SpreadSearchRumour(CActionUnit* record, const SearchContext& c, const SearchOutcome& o)
{
    // Gold found does not prevent the rumour. Items lying in the city do, even when the officer
    // failed to get them.
    if (o.found != -1 || o.itemFound != 0 || o.itemsInCity > 0 || !c.player || GetFlagB(record)) {
        return;
    }
    const int r = RateOfficerAtOwnFacility(c.officer->GetId());
    // Below 70 the chance is a flat 50. From 70 it is the rating less 20, and every point above 90
    // counts twice: 80 gives 60, 95 gives 5 + 75 = 80, and 105 or more reaches the cap of 100.
    const int chance = std::min(100, std::max(r - 90, 0) + (r < 70 ? 50 : r - 20));
    if (SeededRandom(99, 0, 0, 0, 0) >= chance) {
        return;
    }
    int cities[7];
    const int count = CollectCityWithOwnNeighbours(c.city->GetIndex(), cities, 1);
    bool fresh = false;
    for (int k = 0; k < count; ++k) {
        if (!IsCityNoticedThisTurn(cities[k])) {
            SetCityNoticedThisTurn(cities[k], true);
            fresh = true;
        }
    }
    // If all the cities were already noticed this turn, nothing is said and the flag stays clear,
    // so a later search in the year may still bring a rumour.
    if (fresh) {
        CCommandMessage(kMessageRumour).Person(0, c.officer).Person(1, c.ruler).ShowBy(c.officer);
        SetFlagB(record, true);
    }
}

// The value stored beside the grade: the id of the person met, the sum of gold or the item's id,
// and -1 when there is none of these.
int Amount(const SearchOutcome& o)
{
    if (o.met != 0) {
        return o.found;
    }
    if (o.goldFound != 0) {
        return o.gold;
    }
    return o.itemFound != 0 ? o.item : -1;
}

} // namespace

// The pointer is kept and called during later commands, so the function must stay valid until
// another is set. Passing null brings back the plain question.
void SetRecruitInterview(RecruitInterview interview)
{
    s_interview = interview;
}

// Shuffles in place from the end: with 3 ids, place 2 swaps with one of 0 to 2, then place 1 with
// 0 or 1. A count of 1 or less changes nothing. The clamp keeps the partner inside the part not
// yet settled.
void ShuffleIds(int count, int* ids)
{
    for (int i = count - 1; i > 0; --i) {
        const int j = std::clamp(SeededRandom(uint32_t(i), i, ids[i], 0, 0), 0, i);
        std::swap(ids[i], ids[j]);
    }
}

// Returns 1 when someone was met, whether or not he joined. The three out values are reset before
// anything can fail, so they are valid even when the result is 0.
int FindPersonToRecruit(const CActionUnit* record, int* joined, int* seen, int* found)
{
    *joined = 0;
    *seen = 0;
    *found = -1;
    SearchContext c;
    if (!LookUp(record, &c)) {
        return 0;
    }
    int cities[7];
    const int count = CollectCityWithOwnNeighbours(c.city->GetIndex(), cities, 1);
    // The first city keeps its place and is searched first; only the rest are visited in random
    // order. With a single city the count passed is 0 and nothing moves.
    ShuffleIds(count - 1, cities + 1);
    for (int k = 0; k < count; ++k) {
        const int i = cities[k];
        const CCity* city = GetCity(i);
        const int free = city->GetPersonCount(kCityListFree);
        *seen += free;
        // A city without free persons is skipped before the roll, which also keeps free - 1 below
        // from going under zero.
        if (free <= 0 || SeededRandom(99, i, 0, 0, 0) >= CalcPersonSearchChance(free, c.officer->GetId())) {
            continue;
        }
        CPerson* person =
            city->GetPersonList(kCityListFree)[std::clamp(SeededRandom(uint32_t(free - 1), i, 0, 0, 0), 0, free - 1)];
        *found = person->GetId();
        // The person's own refusal ends the whole search, with found set and joined left at 0. The
        // design of the officer's house enters into the check.
        if (CheckRecruitSuccess(person->GetId(), c.officer->GetId(), nullptr, Design(c), 0) == 0) {
            if (CPerson* listener = NewsListener(c, person); listener != nullptr) {
                CPerson* narrator = GetPerson(kNoAdvisorId);
                PlayNarratorVoice(kNarratorNews);
                CCommandMessage(kMessageNewsRefused)
                    .Person(0, narrator)
                    .Person(1, listener)
                    .Person(2, person)
                    .ShowBy(narrator);
            }
            if (c.player) {
                PlaySoundById(kSoundFound);
                CCommandMessage(kMessageRefused)
                    .Person(0, c.officer)
                    .Person(1, c.ruler)
                    .Person(2, person)
                    .ShowBy(c.officer);
                Interview(kInterviewNotice, c, person, kMessageRefused);
            }
            return 1;
        }
        // Corps other than that of the player's ruler decide by themselves. The refusal is noted
        // on the person and the search goes on to the next city, while found keeps his id unless a
        // later meeting replaces it.
        if (!c.player && !c.corps->WantsPerson(person->GetId())) {
            person->SetRefusedForce(c.force->GetIndex());
            continue;
        }
        if (city->GetForceIndex() != -1 && city->GetForceIndex() != c.force->GetIndex()) {
            continue; // nothing happens with a person of another force's city
        }
        if (c.player) {
            PlaySoundById(kSoundFound);
            if (s_interview != nullptr) { // without the dialog the question itself asks
                CCommandMessage(kMessageWilling)
                    .Person(0, c.officer)
                    .Person(1, c.ruler)
                    .Person(2, person)
                    .ShowBy(c.officer);
            }
            // A declined offer ends the search as a meeting without a recruit, so the later cities
            // are not visited.
            if (Interview(kInterviewOffer, c, person, kMessageWilling) == 0) {
                person->SetRefusedForce(c.force->GetIndex());
                return 1;
            }
            PlayPersonVoiceToPerson(person, c.ruler, kVoiceJoin);
            CCommandMessage(kMessageJoined).Person(0, person).Person(1, c.ruler).ShowBy(person);
        }
        *joined = 1;
        if (CPerson* listener = NewsListener(c, person); listener != nullptr) {
            CPerson* narrator = GetPerson(kNoAdvisorId);
            PlayNarratorVoice(kNarratorNews);
            CCommandMessage news(c.corps->IsPlayerDistrict() ? kMessageNewsJoinedCorps : kMessageNewsJoinedForce);
            news.Person(0, narrator).Person(1, listener).Person(2, person);
            if (c.corps->IsPlayerDistrict()) {
                news.District(0, c.corps);
            } else {
                news.Force(0, c.force->GetIndex());
            }
            news.ShowBy(narrator);
        }
        // Comes after the greeting and the news. City i is the one he was found in, which can be a
        // neighbour of the officer's city.
        TransferPersonToDistrict(kStatusServing, person->GetId(), c.corps->GetIndex(), i, 1, 1, 1);
        return 1;
    }
    // Someone met whom the corps did not take is still met: the search looks no further.
    return *found != -1 ? 1 : 0;
}

// The caller gives the chance in percent, since the two tries in RunSearchSteps use different
// settings. The gold goes to the corps at once, and amount stays 0 when the roll fails.
int FindGold(const CActionUnit* record, int chance, int* amount)
{
    SearchContext c;
    *amount = 0;
    if (!LookUp(record, &c) || SeededRandom(99, c.officer->GetId(), 0, 0, 0) >= chance) {
        return 0;
    }
    *amount = SeededRandom(300, c.officer->GetId(), c.corps->GetGold(), 0, 0) + GetAdjustParamValue(339);
    c.corps->AddGold(*amount);
    if (c.player) {
        PlaySoundById(kSoundGold);
        CCommandMessage(kMessageGold).Person(0, c.officer).Person(1, c.ruler).Number(0, *amount).ShowBy(c.officer);
    }
    return 1;
}

int FindItem(const CActionUnit* record, int* item, int* itemsInCity)
{
    *item = -1;
    *itemsInCity = 0;
    SearchContext c;
    if (!LookUp(record, &c)) {
        return 0;
    }
    int items[kItemCount];
    // Counted before the skill test, so an officer without the skill still reports that items are
    // there, which affects both the rumour and the grade.
    const int count = CollectUnownedItemsInCity(items, c.city->GetIndex());
    *itemsInCity = count;
    if (!c.officer->HasSkill(kSkillCollecting)) {
        return 0;
    }
    ShuffleIds(count, items);
    for (int k = 0; k < count; ++k) {
        // Each item gets its own roll in shuffled order, and the first success ends the search, so
        // one call takes at most one item.
        if (SeededRandom(99, c.officer->GetId(), k, 0, 0) >= CalcItemSearchChance(c.officer->GetId(), items[k])) {
            continue;
        }
        TransferItem(items[k], c.force->GetIndex(), -1, 0);
        *item = items[k];
        if (!c.corps->IsPlayerDistrict()) {
            return 0; // taken; the computer still looks for gold
        }
        PlaySoundById(kSoundFound);
        CCommandMessage(kMessageItem).Person(0, c.officer).Person(1, c.ruler).Item(0, items[k]).ShowBy(c.officer);
        return 1;
    }
    return 0;
}

// Copies those who would accept into out, in their given order, and returns their number. The
// array needs room for count ids. A recruiter without a house is checked with design -1.
int FilterRecruitable(const int* candidates, int recruiter, int count, int* out)
{
    const CPerson* r = GetPerson(recruiter);
    const CHouse* house = r == nullptr ? nullptr : GetHouse(r->GetWorkHouseIndex());
    const int design = house == nullptr ? -1 : house->GetDesignIndex();
    int n = 0;
    for (int i = 0; i < count; ++i) {
        if (CheckRecruitSuccess(candidates[i], recruiter, nullptr, design, 0) != 0) {
            out[n++] = candidates[i];
        }
    }
    return n;
}

// Expects candidates already filtered for willingness, as it does not test that again. With aimed
// at -1 it draws one at random. The id goes to person as soon as someone is chosen, so it is set
// even when the result is 0 after a refusal.
int RecruitPerson(const CActionUnit* record, int count, const int* candidates, int aimed, int* person)
{
    *person = -1;
    SearchContext c;
    if (!LookUp(record, &c)) {
        return 0;
    }
    CPerson* p = GetPerson(aimed);
    if (p == nullptr && count > 0) {
        p = GetPerson(
            candidates[count == 1 ? 0 : std::clamp(SeededRandom(uint32_t(count - 1), 0, 0, 0, 0), 0, count - 1)]);
    }
    if (p == nullptr) {
        return 0;
    }
    *person = p->GetId();
    if (c.player) {
        PlaySoundById(kSoundFound);
        CCommandMessage(kMessageRecruiting)
            .Person(0, c.officer)
            .Person(1, c.ruler)
            .Person(2, p)
            .PersonId(3, aimed)
            .ShowBy(c.officer);
    }
    // Someone drawn at random still needs approval: the player is asked, while other corps must
    // want him and, within the player's force, have permission to recruit. A person aimed at was
    // chosen beforehand, so he brings only a notice.
    if (p->GetId() != aimed) {
        const bool refused = c.player ? Interview(kInterviewOffer, c, p, kMessageWilling) == 0
                                      : (c.force->IsPlayer() && c.corps->GetSettingFlag(kSettingRecruit) == 0) ||
                                            !c.corps->WantsPerson(p->GetId());
        if (refused) {
            p->SetRefusedForce(c.force->GetIndex());
            return 0;
        }
    } else if (c.player) {
        Interview(kInterviewNotice, c, p, kMessageRecruiting);
    }
    // The order matters: the report reads the former force, which Join then changes.
    ReportRecruited(c, p);
    Join(p, c);
    return 1;
}

int CStraegyTansakuCmdAction::Execute(CActionUnit* record, MainScreenHolder*)
{
    if (record == nullptr || record->IsFree()) {
        return kExecNoMember;
    }
    SearchContext c;
    if (!LookUp(record, &c)) {
        // A record whose officer, house or force cannot be resolved is cancelled, whereas one that
        // is null or free is left alone above.
        Cancel(record);
        return kExecNoMember;
    }
    // Reopens the yearly chance of a rumour, and must run before SpreadSearchRumour tests the
    // flag.
    if (GetGameData()->GetMonthIndex() == 0) {
        SetFlagB(record, false);
    }
    SearchOutcome o;
    RunSearchSteps(record, c.officer, &o);
    int recruited = 0;
    // Recruitment is the last resort here. The candidates are filtered first, so RecruitPerson
    // draws only from those who would accept.
    if (o.met == 0 && o.itemFound == 0 && o.goldFound == 0) {
        int candidates[kPersonCount];
        int accepting[kPersonCount];
        const int n = CollectRecruitCandidates(c.city->GetIndex(), candidates, c.force->GetIndex(),
                                               c.officer->HasSkill(kSkillConnections) ? 1 : 0, 0);
        const int willing = FilterRecruitable(candidates, c.officer->GetId(), std::min(n, kPersonCount), accepting);
        int person = -1;
        if (willing > 0) {
            recruited = RecruitPerson(record, willing, accepting, -1, &person);
        }
    }
    SpreadSearchRumour(record, c, o);
    // Stays 3 when there was nothing to find, and becomes 2 when free persons or items existed but
    // brought no result. The branches before that go from a person met to an item, gold and a
    // recruit.
    int grade = 3;
    if (o.met != 0) {
        grade = o.joined != 0 ? 9 : 8;
    } else if (o.itemFound != 0) {
        grade = 10;
    } else if (o.goldFound != 0) {
        grade = 13;
    } else if (recruited != 0) {
        grade = 11;
    } else if (o.seen > 0 || o.itemsInCity > 0) {
        grade = 2;
    }
    RecordHouseResult(c.house->GetIndex(), grade, Amount(o), -1);
    return kExecContinues;
}

int CStraegyTouyouCmdAction::Execute(CActionUnit* record, MainScreenHolder*)
{
    if (record == nullptr || record->IsFree()) {
        return kExecNoMember;
    }
    SearchContext c;
    if (!LookUp(record, &c)) {
        Cancel(record);
        return kExecNoMember;
    }
    int candidates[kPersonCount];
    int accepting[kPersonCount];
    const int n = std::min(CollectRecruitCandidates(c.city->GetIndex(), candidates, c.force->GetIndex(),
                                                    c.officer->HasSkill(kSkillConnections) ? 1 : 0, 0),
                           kPersonCount);
    const int willing = FilterRecruitable(candidates, c.officer->GetId(), n, accepting);
    CPerson* aimed = GetPerson(record->GetTarget());
    // Two separate questions: whether the target is among the candidates at all, and whether he
    // would accept now. A candidate who is not willing is neither recruited nor dropped as a
    // target for that reason alone.
    const bool aimedCandidate =
        aimed != nullptr && std::find(candidates, candidates + n, aimed->GetId()) != candidates + n;
    const bool aimedWilling =
        aimed != nullptr && std::find(accepting, accepting + willing, aimed->GetId()) != accepting + willing;
    const bool notCandidate = aimed != nullptr && !aimedCandidate;
    bool noCandidate = n == 0;
    bool scoreTooLow = false;
    const bool healthy = c.officer->GetHealth() == 0;
    // The score is asked for separately because the filter tells only yes or no. A score of 0 or
    // less rules the target out, while a positive one leaves him worth another attempt even if he
    // declines now. The flag or an officer whose health value is not 0 skips this test.
    if (aimedCandidate && !GetFlagB(record) && healthy) {
        int score = 0;
        CheckRecruitSuccess(aimed->GetId(), c.officer->GetId(), &score, Design(c), 0);
        scoreTooLow = score <= 0;
    }
    if (n > 0 && healthy && (!aimedCandidate || !GetFlagB(record))) {
        // One positive score is enough, so the loop stops there. If nobody has one, the command
        // counts as having no candidate although the list is not empty.
        bool anyScore = false;
        for (int i = 0; i < n && !anyScore; ++i) {
            int score = 0;
            CheckRecruitSuccess(candidates[i], c.officer->GetId(), &score, Design(c), 0);
            anyScore = score > 0;
        }
        noCandidate = noCandidate || !anyScore;
    }
    if (c.player) {
        auto say = [&](int id) {
            PlaySoundById(kSoundBad);
            CCommandMessage(id).Person(0, c.officer).Person(1, c.ruler).Person(2, aimed).ShowBy(c.officer);
        };
        if (notCandidate) {
            // Explains why the target dropped off the list: he already serves this force, he has
            // no force or a hostile one and is reported dead or gone, or he serves a force that is
            // not hostile.
            const CForce* his = GetForce(aimed->GetForceIndex());
            if (his != nullptr && his->GetIndex() == c.force->GetIndex()) {
                say(kMessageAimedOwnForce);
            } else if (his == nullptr || c.force->IsHostileTo(his->GetIndex())) {
                say(aimed->IsDead() ? kMessageAimedDead : kMessageAimedGone);
            } else {
                say(kMessageAimedOtherForce);
            }
        } else if (scoreTooLow) {
            say(kMessageScoreTooLow);
        } else if (aimed == nullptr && noCandidate && GetGameData()->GetMonthIndex() == 0) {
            PlaySoundById(kSoundBad);
            CCommandMessage(kMessageNoCandidate).Person(0, c.officer).Person(1, c.ruler).Number(0, n).ShowBy(c.officer);
        }
    }
    int recruited = 0;
    int person = -1;
    // With a target only he may be recruited; another willing person is never taken in his place.
    // Without a target, -1 lets RecruitPerson draw one.
    if (aimedWilling || (aimed == nullptr && willing > 0)) {
        recruited = RecruitPerson(record, willing, accepting, aimedWilling ? aimed->GetId() : -1, &person);
    }
    SearchOutcome o;
    // The officer searches instead when he had no target or the target is out of reach. While a
    // target with a positive score merely declines, there is no search, and the officer keeps to
    // him.
    if (recruited == 0 && (aimed == nullptr || notCandidate || scoreTooLow)) {
        RunSearchSteps(record, c.officer, &o);
    }
    // The first match wins, so the fate of the target outranks whatever the search brought: with a
    // lost target and gold found the grade is 7, not 13. The 2 remains when there was no target
    // and candidates existed but nothing came of it.
    int grade = 2;
    if (aimed != nullptr && recruited != 0) {
        grade = 12;
    } else if (notCandidate) {
        grade = 7;
    } else if (scoreTooLow) {
        grade = 6;
    } else if (o.goldFound != 0) {
        grade = 13;
    } else if (o.itemFound != 0) {
        grade = 10;
    } else if (o.met != 0) {
        grade = o.joined != 0 ? 9 : 8;
    } else if (recruited != 0) {
        grade = 11;
    } else if (noCandidate) {
        grade = 4;
    } else if (aimed != nullptr) {
        grade = 5;
    }
    RecordHouseResult(c.house->GetIndex(), grade, aimed != nullptr ? aimed->GetId() : Amount(o), -1);
    // The target is cleared once he is recruited or out of reach, so the next run proceeds without
    // one. A target who merely declined stays on the record, and the next run tries him again.
    if (notCandidate || scoreTooLow || (aimed != nullptr && recruited != 0)) {
        record->SetTarget(-1);
    }
    return kExecContinues;
}
