/*
 * Decides whether two units' leaders fight a duel and plays it out with cards. LaunchSingleCombat
 * sets up a DuelState and runs it bout by bout: PlayDuelBout obtains both plays, from the view,
 * from ChooseDuelPlay or over the match connection, and ApplyDuelBout shifts the shares, removes
 * the played cards and draws new ones. Randomness is seeded from the fighters' values and a shared
 * draw counter. An online peer sends only its play, which is checked against the hand held here,
 * so both machines must make the same draws in the same order.
 */
#include "battle/sim/duel_rules.h"

#include <cstdlib>

#include "battle/sim/battle_face.h"
#include "battle/sim/battle_online.h"
#include "battle/sim/battle_sound.h"
#include "battle/sim/battle_state.h"
#include "battle/sim/unit_formation.h"
#include "host/clock.h"
#include "platform/err_log_file.h"
#include "platform/frame_step.h"
#include "world/adjust_param.h"
#include "world/game_data.h"
#include "world/person.h"
#include "world/person_tables.h"
#include "world/random.h"
#include "world/record_bits.h"

namespace {

// One of these flags on either unit rules a duel out, whereas kDuelBusyFlag does so only when both
// units carry it.
constexpr uint32_t kDuelBarredFlags = kUnitLeaderOnly | kUnitLeaderKilled | kUnitConfused;
constexpr uint32_t kDuelBusyFlag = kUnitShooting;
constexpr int kDuelValueFirst = 3;
constexpr int kDuelValueLast = 9;
constexpr int kPeerSilentMessage = 6126;
constexpr int kPeerGoneMessage = 6129;
constexpr int kFailSound = 17;

int P(int n)
{
    return GetAdjustParamValue(n);
}

int Max(int a, int b)
{
    return a > b ? a : b;
}

int Min(int a, int b)
{
    return a < b ? a : b;
}

int CardClass(const CSingleCombatCard* card)
{
    return card->GetCardClass();
}

int CardStrength(const CSingleCombatCard* card, int cardClass)
{
    return card->GetStrengthAgainst(cardClass);
}

// Returns null for a missing table, a negative type or an unbound card. The callers treat null as
// a card without strength, so an empty play can go through the same calculation.
const CSingleCombatCard* CardOf(int type)
{
    CSingleCombatCardElement* table = GetSingleCombatCardTable();
    if (table == nullptr || type < 0) {
        return nullptr;
    }
    const CSingleCombatCard* card = table->GetCard(type);
    return card != nullptr && card->IsBound() ? card : nullptr;
}

CPerson* LeaderOf(const CUnitFormation& u)
{
    return u.entry.IsBound() ? GetPerson(u.GetLeaderPersonId()) : nullptr;
}

// A unit without a bound entry has bravery 0, which CheckDuelChallenge refuses because it asks for
// at least 1.
int Bravery(const CUnitFormation& u)
{
    return u.entry.IsBound() ? u.entry.GetBravery() : 0;
}

bool Targets(const CUnitFormation& u, const CUnitFormation& other)
{
    // Only a unit sent against the other challenges or answers: one that meets it on its way
    // elsewhere, or on a move, fights on without a duel.
    return u.target == &other;
}

// Returns 1 when left belongs after right and 0 otherwise, equal cards included; there is no
// negative result. Lower classes come first, and within a class the higher value comes first.
int CompareDuelCards(const void*, const void* left, const void* right)
{
    const DuelCard& a = *static_cast<const DuelCard*>(left);
    const DuelCard& b = *static_cast<const DuelCard*>(right);
    const CSingleCombatCard* ca = CardOf(a.type);
    const CSingleCombatCard* cb = CardOf(b.type);
    if (ca == nullptr || cb == nullptr) {
        return 0;
    }
    if (CardClass(ca) != CardClass(cb)) {
        return CardClass(ca) > CardClass(cb) ? 1 : 0;
    }
    return a.value < b.value ? 1 : 0;
}

int SpecialChance(const DuelFighter& x, const DuelFighter& y)
{
    const int bonus = x.hasSpecialSkill != 0 ? P(kParamDuelSkillBonus) : 0;
    const int f = y.war > x.war ? 1 : 0;
    // This term is zero or negative, as it counts only against a stronger opponent. War 80 against
    // 90 with a factor of 5 gives -10 * 5 / 10 = -5, which leaves 8 - 5 = 3 plus the skill bonus.
    const int64_t weaker = int64_t(f) * (x.war - y.war) * P(kParamDuelWeakerFactor) / 10;
    return int(Max(0, int(x.war / 10 + bonus + weaker)));
}

int HighWarStep(int war)
{
    if (war >= 95) {
        return 2 * P(kParamDuelHighWarStep);
    }
    return war >= 90 ? P(kParamDuelHighWarStep) : 0;
}

int DrawDuelValue(int drawCounter, int a, int b)
{
    int fa = HighWarStep(a);
    int fb = HighWarStep(b);
    // A gap of two or more is narrowed by lowering both steps, but not below zero: 2 against 0
    // becomes 1 against 0.
    if (std::abs(fa - fb) >= 2) {
        fa = Max(0, fa - 1);
        fb = Max(0, fb - 1);
    }
    // The ?: spans the whole expression, so the high war steps count only when a is below b. With
    // a step of 1, war 80 against 90 gives 10 / (290 / 80) = 3, plus 1 for the opponent's step, so
    // f is 4 and the centre g is 8 - 4 = 4. The inner Max calls prevent a division by zero.
    const int f = a >= b ? 0 : (b - a) / Max(1, 290 / Max(1, a)) - fa + fb;
    const int g = ClampRange(a / 10 - f, kDuelValueFirst, kDuelValueLast);
    int weight[kDuelValueLast + 1] = {};
    int total = 0;
    for (int v = kDuelValueFirst; v <= kDuelValueLast; ++v) {
        // Weights fall by 26 for each point away from the centre. A centre weight of 100 gives
        // 100, 74, 48 and 22, and nothing from four points away.
        weight[v] = Max(0, P(kParamDuelCentreWeight) - 26 * std::abs(g - v));
        total += weight[v];
    }
    // Happens when the centre weight is set to zero or less. The replacement weights yield 4 for a
    // roll of 0 and 3 for the other rolls.
    if (total <= 0) {
        for (int& w : weight) {
            w = 0;
        }
        weight[3] = 99;
        weight[4] = 1;
        total = 100;
    }
    // The first argument is the largest value wanted, so the roll runs from 0 to total - 1.
    const int r = SeededRandom(uint32_t(total - 1), drawCounter, a, b, 0);
    int acc = 0;
    // The walk starts at the highest value, so low rolls give high cards. Reversing it would
    // change the cards that a given seed produces.
    for (int v = kDuelValueLast; v >= kDuelValueFirst; --v) {
        if (r - acc < weight[v]) {
            return v;
        }
        acc += weight[v];
    }
    return kDuelValueFirst;
}

bool HasRepeatedType(const DuelCard* hand, int count)
{
    for (int i = 0; i < count; ++i) {
        for (int j = i + 1; j < count; ++j) {
            if (hand[i].type == hand[j].type) {
                return true;
            }
        }
    }
    return false;
}

// Cards of a hand whose type wins (sense 1), loses (-1) or ties (0) against at least one card of the other hand.
int CollectCandidates(const DuelState& duel, int side, int sense, int* out)
{
    const int o = 1 - side;
    int n = 0;
    for (int i = 0; i < duel.count[side]; ++i) {
        for (int j = 0; j < duel.count[o]; ++j) {
            int mine = 0, theirs = 0;
            GetDuelMatchup(duel.hand[side][i].type, duel.hand[o][j].type, &mine, &theirs);
            const int outcome = mine > theirs ? 1 : (mine < theirs ? -1 : 0);
            if (outcome == sense) {
                out[n++] = i;
                // Leaving after the first match lists a card once, so out needs no more room than
                // the hand has cards. The same card can still qualify under another sense, against
                // a different opposing card.
                break;
            }
        }
    }
    return n;
}

// Removes the first card that matches and closes the gap, so the hand stays packed from slot 0.
// Without a match nothing changes, and ApplyDuelBout relies on the count to see that.
void RemoveCard(DuelState* duel, int side, int type, int value)
{
    DuelCard* hand = duel->hand[side];
    for (int i = 0; i < duel->count[side]; ++i) {
        if (hand[i].type == type && hand[i].value == value) {
            for (int k = i; k + 1 < kDuelHandSlots; ++k) {
                hand[k] = hand[k + 1];
            }
            hand[kDuelHandSlots - 1] = DuelCard();
            --duel->count[side];
            return;
        }
    }
}

} // namespace

// Values are packed from the front and the first empty slot ends them. RemoveValue therefore moves
// the later values up; a gap would hide them from the count and the sum.
int DuelPlay::ValueCount() const
{
    int n = 0;
    while (n < kDuelHandSlots && values[n] != kDuelEmpty) {
        ++n;
    }
    return n;
}

int DuelPlay::ValueSum() const
{
    int sum = 0;
    for (int i = 0; i < ValueCount(); ++i) {
        sum += values[i];
    }
    return sum;
}

int DuelPlay::AddValue(int v)
{
    const int n = ValueCount();
    if (n >= kDuelHandSlots) {
        return 0;
    }
    values[n] = uint8_t(v);
    return 1;
}

int DuelPlay::RemoveValue(int v)
{
    const int n = ValueCount();
    for (int i = 0; i < n; ++i) {
        if (values[i] == v) {
            for (int k = i; k + 1 < kDuelHandSlots; ++k) {
                values[k] = values[k + 1];
            }
            values[kDuelHandSlots - 1] = kDuelEmpty;
            return 1;
        }
    }
    return 0;
}

// The byte layout must match ReadDuelPlay on the peer: type at 0, values from 1 on, special at 6.
// The fixed 6 directly follows the values only with five hand slots.
void WriteDuelPlay(const DuelPlay& play, uint8_t* out)
{
    out[0] = play.type;
    for (int i = 0; i < kDuelHandSlots; ++i) {
        out[1 + i] = play.values[i];
    }
    out[6] = play.special;
}

DuelPlay ReadDuelPlay(const uint8_t* bytes)
{
    DuelPlay play;
    play.type = bytes[0];
    for (int i = 0; i < kDuelHandSlots; ++i) {
        play.values[i] = bytes[1 + i];
    }
    play.special = bytes[6];
    return play;
}

// Takes a snapshot: hand size, draws and seeds use these numbers for the whole duel, whatever
// happens to the unit meanwhile. The slot is kept as the id that GetDuelResult reports.
DuelFighter MakeDuelFighter(const CUnitFormation& unit)
{
    DuelFighter f;
    f.war = unit.GetWar();
    f.leadership = unit.GetLeadership();
    f.intelligence = unit.GetIntelligence();
    f.troops = unit.troops;
    f.hasSpecialSkill = unit.entry.IsBound() && unit.entry.HasSkill(kDuelSpecialSkill) != 0 ? 1 : 0;
    f.unitId = unit.slot;
    return f;
}

int GetDuelAcceptChance(const CUnitFormation& a, const CUnitFormation& b)
{
    const BattleState* s = GetBattleState();
    // With equal war, b counts as the strong one; CheckDuelChallenge picks the troops for its seed
    // by the same comparison.
    const CUnitFormation& strong = a.GetWar() > b.GetWar() ? a : b;
    const CUnitFormation& weak = &strong == &a ? b : a;
    const int W = strong.GetWar(), w = weak.GetWar();
    const int T = strong.troops, t = weak.troops;
    const int pa = Min(P(kParamDuelWarDifference), P(kParamDuelWarDifference) - (W - w));
    // Falls only when the weaker leader has more troops: 500 more take off 5, while fewer troops
    // are capped at the parameter and add nothing.
    const int pb = Min(P(kParamDuelTroops), P(kParamDuelTroops) - (t - T) / 100);
    const int pc = Min(P(kParamDuelStrongTroops), P(kParamDuelStrongTroops) - T / 100);
    // Integer division makes steps of this: 0 below war 80, 1 from 80, 2 from 90 and 3 from 100.
    const int pd = W / 100 + W / 90 + W / 80;
    CPerson* strongLeader = LeaderOf(strong);
    CPerson* weakLeader = LeaderOf(weak);
    int dislike = 0;
    int ruler = 0;
    if (s->mode == kBattleModeArmy) {
        // Dislike is tested in both directions, so mutual dislike adds the parameter twice.
        if (strongLeader != nullptr && weak.entry.IsBound() && strongLeader->DislikesPerson(weak.GetLeaderPersonId())) {
            dislike += P(kParamDuelDislike);
        }
        if (weakLeader != nullptr && strong.entry.IsBound() && weakLeader->DislikesPerson(strong.GetLeaderPersonId())) {
            dislike += P(kParamDuelDislike);
        }
        if (weakLeader != nullptr && weakLeader->IsRuler()) {
            ruler = P(kParamDuelRuler);
        }
    }
    // Bravery scales the whole bracket: two leaders of bravery 3 give 6 / 6, so the bracket counts
    // as it is. The 64-bit product avoids overflow, and the result is held between 0 and the
    // largest int32.
    const int64_t sum = int64_t(Bravery(weak) + Bravery(strong)) * (pc + 5 * pd + pb + pa) / 6;
    const int64_t chance = sum - P(kParamDuelMalus) - ruler + dislike;
    return chance <= 0 ? 0 : chance >= INT32_MAX ? INT32_MAX : int(chance);
}

// Returns 1 when the challenge may take place. With roll 0 only the fixed conditions are tested;
// otherwise the chance from GetDuelAcceptChance must also beat a random number.
int CheckDuelChallenge(CUnitFormation* const pair[2], int roll)
{
    const BattleState* s = GetBattleState();
    if (s->duelGateFlag != 0) {
        return 0;
    }
    CUnitFormation* a = pair[0];
    CUnitFormation* b = pair[1];
    if (a == nullptr || b == nullptr || !a->IsActive() || !b->IsActive() || a->side == b->side) {
        return 0;
    }
    const bool online = s->mode == kBattleModeOnline1 || s->mode == kBattleModeOnline2;
    // In the sample battle with the tutorial switch on, the duel goes ahead without the tests for
    // bravery, troops and targets and without a roll; only the gate and two active enemy units are
    // required.
    if (s->sampleFlag != 0 && s->tutorialSwitch != 0 && !online) {
        return 1;
    }
    for (const CUnitFormation* u : {a, b}) {
        if (Bravery(*u) < 1 || (u->flags & kDuelBarredFlags) != 0 || u->troops < kDuelMinimumTroops) {
            return 0;
        }
    }
    // With a player army set, one of the two units must belong to him or to his second army. With
    // -1 the pair is not restricted.
    if (s->playerArmy != -1) {
        auto isPlayers = [s](const CUnitFormation* u) {
            return u->armyNumber == s->playerArmy || u->armyNumber == s->secondPlayerArmy;
        };
        if (!isPlayers(a) && !isPlayers(b)) {
            return 0;
        }
    }
    if (!Targets(*a, *b) || !Targets(*b, *a)) {
        return 0;
    }
    if ((a->flags & kDuelBusyFlag) != 0 && (b->flags & kDuelBusyFlag) != 0) {
        return 0;
    }
    if (roll == 0) {
        return 1;
    }
    const int chance = GetDuelAcceptChance(*a, *b);
    const int T = (a->GetWar() > b->GetWar() ? *a : *b).troops;
    // The tick is one of the seeds, so asking again within the same tick with the same troops does
    // not give a fresh roll.
    const int r = SeededRandom(uint32_t(P(kParamDuelAcceptRange)), s->tickCount, T, 0, 0);
    return chance > 0 && r < chance ? 1 : 0;
}

// Clears the specials and the draw counter, which DealDuelHands leaves alone. The shares stay 0
// until the hands are dealt.
void ResetDuel(DuelState* duel)
{
    *duel = DuelState();
    duel->share[0] = duel->share[1] = 0;
}

int GetDuelHandSize(int ownWar, int opponentWar)
{
    const int d = Max(0, opponentWar - ownWar);
    // Both limits tighten as the opponent's war rises. Against war 90 they are 2 and 12: own war
    // 89 gets 5 cards, 80 gets 4 and 78 gets 3. The Max keeps a limit of at least 1, so an equal
    // or stronger fighter gets 5.
    const int t1 = Max(1, 20 - opponentWar / 5);
    const int t2 = Max(1, 30 - opponentWar / 5);
    if (d >= t1) {
        return d >= t2 ? 3 : 4;
    }
    return 5;
}

// Returns the card without putting it into the hand, but advances the draw counter and may grant
// the side a special. The counter is shared, so a card depends on how many draws came before it on
// both sides.
DuelCard DrawDuelCard(DuelState* duel, int side)
{
    const DuelFighter& x = duel->fighter[side & 1];
    const DuelFighter& y = duel->fighter[1 - (side & 1)];
    const int old = duel->drawCounter;
    duel->drawCounter = old + 1;
    const uint32_t base = uint32_t(x.intelligence) + uint32_t(x.leadership) + uint32_t(x.war) +
                          uint32_t(y.intelligence) + uint32_t(y.leadership) + uint32_t(y.war) + uint32_t(x.troops) +
                          uint32_t(y.troops) + uint32_t(old);
    const int seed = int(base * uint32_t(duel->drawCounter)); // wraps on purpose
    for (int k = kDuelStrike; k <= kDuelCounter; ++k) {
        // A special already held is not rolled for again, so a side has at most one strike and one
        // counter at a time. Once spent, it can be won again with a later draw.
        if (duel->special[side & 1][k] == 0) {
            const int r = SeededRandom(uint32_t(P(kParamDuelSpecialRange)), seed, k, 0, 0);
            if (SpecialChance(x, y) > r) {
                duel->special[side & 1][k] = 1;
            }
        }
    }
    DuelCard card;
    card.type = SeededRandom(kDuelCardTypes - 1, seed, 0, 0, 0);
    card.value = DrawDuelValue(duel->drawCounter, x.war, y.war);
    return card;
}

void DealDuelHands(DuelState* duel)
{
    for (int s = 0; s < 2; ++s) {
        duel->count[s] = 0;
        for (DuelCard& c : duel->hand[s]) {
            c = DuelCard();
        }
    }
    // Side 0 draws its whole hand before side 1. The order goes by side number and not by
    // duel->me, because me differs between the two machines of an online match.
    for (int s = 0; s < 2; ++s) {
        const int n = GetDuelHandSize(duel->fighter[s].war, duel->fighter[1 - s].war);
        for (int i = 0; i < n; ++i) {
            duel->hand[s][duel->count[s]++] = DrawDuelCard(duel, s);
        }
    }
    // Sorting waits until the draws are done and uses no random numbers, so it does not affect the
    // cards.
    for (int s = 0; s < 2; ++s) {
        SortDuelHand(duel->hand[s], duel->count[s]);
    }
    duel->share[0] = duel->share[1] = kDuelShareTotal / 2;
    duel->bout = 0;
}

void SortDuelHand(DuelCard* hand, int count)
{
    if (count > 1) {
        MergeSort(hand, size_t(count), sizeof(DuelCard), &CompareDuelCards, nullptr);
    }
}

int GetDuelStrength(int a, int b)
{
    const CSingleCombatCard* ca = CardOf(a);
    const CSingleCombatCard* cb = CardOf(b);
    if (ca == nullptr || cb == nullptr) {
        return 0;
    }
    return CardStrength(ca, CardClass(cb));
}

// The stronger card gets its own strength and the other the same amount negated: strengths 3 and 1
// give 3 and -3. Equal strengths are returned unchanged, so equal outputs mean that the types
// decide nothing.
void GetDuelMatchup(int a, int b, int* forA, int* forB)
{
    const int sa = GetDuelStrength(a, b);
    const int sb = GetDuelStrength(b, a);
    if (sa > sb) {
        *forA = sa;
        *forB = -sa;
    } else if (sb > sa) {
        *forA = -sb;
        *forB = sb;
    } else {
        *forA = sa;
        *forB = sb;
    }
}

int GetDuelPower(const DuelPlay& play)
{
    int multiplier = 1;
    if (play.special == kDuelStrike) {
        multiplier = P(kParamDuelStrikePower);
    } else if (play.special == kDuelCounter) {
        multiplier = 0;
    }
    return play.ValueSum() * multiplier;
}

void ResolveDuelPlays(const DuelPlay& play0, const DuelPlay& play1, int* change0, int* change1)
{
    // An empty play becomes type -1, for which no card exists; the matchup is then 0 to 0 and the
    // powers decide.
    const int t0 = play0.type == kDuelEmpty ? -1 : play0.type;
    const int t1 = play1.type == kDuelEmpty ? -1 : play1.type;
    int m0 = 0, m1 = 0;
    GetDuelMatchup(t0, t1, &m0, &m1);
    const int power0 = GetDuelPower(play0);
    const int power1 = GetDuelPower(play1);
    // Kept only when matchup and power are both level. The damage is 0 then, so it does not matter
    // who is called the winner.
    bool firstWins = true;
    if (m0 != m1) {
        firstWins = m0 > m1;
    } else if (power0 != power1) {
        firstWins = power0 > power1;
    }
    const int pw = firstWins ? power0 : power1;
    const int pl = firstWins ? power1 : power0;
    // A win by type adds the winner's full power to the lead in power. Power 12 against 7 costs
    // the loser 5 + 12 = 17 with the better type, but only 5 when the types are level.
    int damage = Max(0, pw - pl) + (m0 != m1 ? pw : 0);
    const DuelPlay& loser = firstWins ? play1 : play0;
    // A counter pays off only for the play that loses. Its own power is 0, so a better type with
    // power 12 makes 24 damage, which turns into a gain of 12 for the side that countered.
    if (loser.special == kDuelCounter) {
        damage = -(damage / 2);
    }
    *change0 = firstWins ? damage : -damage;
    *change1 = -*change0;
}

// Chooses from the hands on both sides without changing the duel. Cards that beat something in the
// opposing hand are preferred, then ties, then whatever is left; an empty hand yields a play
// without cards.
DuelPlay ChooseDuelPlay(const DuelState& duel, int side)
{
    side &= 1;
    const int o = 1 - side;
    int candidates[kDuelHandSlots] = {};
    int n = CollectCandidates(duel, side, 1, candidates);
    DuelPlay play;
    bool strike = false;
    if (duel.special[side][kDuelStrike] != 0 && n > 0) {
        int s = 1;
        s += HasRepeatedType(duel.hand[side], duel.count[side]) ? 1 : 0;
        s += duel.special[o][kDuelCounter] == 0 ? 1 : 0;
        // The score of 1 to 3 must exceed a roll from 0 to 5, so a score of 3 succeeds on 0, 1 and
        // 2. The counter below passes 1 instead of 0 as its first seed, which keeps the two rolls
        // apart.
        if (s > SeededRandom(5, 0, duel.drawCounter, n, 0)) {
            play.special = kDuelStrike;
            strike = true;
        }
    }
    if (!strike && duel.special[side][kDuelCounter] != 0) {
        int s = 1;
        s += duel.special[o][kDuelStrike] != 0 ? 1 : 0;
        // Bouts count from 0, so this point is added from the fifth bout on.
        s += duel.bout >= 4 ? 1 : 0;
        s += HasRepeatedType(duel.hand[o], duel.count[o]) ? 1 : 0;
        s += duel.share[side] > duel.share[o] ? 1 : 0;
        if (s > SeededRandom(5, 1, duel.drawCounter, n, 0)) {
            play.special = kDuelCounter;
            // A counter needs a losing play to have an effect, so the candidates are replaced by
            // cards that lose to something in the other hand.
            n = CollectCandidates(duel, side, -1, candidates);
        }
    }
    if (n == 0) {
        n = CollectCandidates(duel, side, 0, candidates);
    }
    if (n == 0) {
        for (int i = 0; i < duel.count[side]; ++i) {
            candidates[n++] = i;
        }
    }
    if (n == 0) {
        return play;
    }
    const int pick = SeededRandom(uint32_t(n - 1), duel.drawCounter + n, 0, 0, 0);
    const int type = duel.hand[side][candidates[ClampRange(pick, 0, n - 1)]].type;
    play.type = uint8_t(type);
    // The cards of the chosen type are played together, since GetDuelPower adds up their values.
    for (int i = 0; i < duel.count[side]; ++i) {
        if (duel.hand[side][i].type == type) {
            play.AddValue(duel.hand[side][i].value);
        }
    }
    return play;
}

// Checks a play against the hand and the specials held by that side. PlayDuelBout uses it on data
// received from the peer before the play can change the duel.
int IsDuelPlayValid(const DuelState& duel, int side, const DuelPlay& play)
{
    side &= 1;
    if (play.special != kDuelEmpty) {
        if (play.special > kDuelCounter || duel.special[side][play.special] == 0) {
            return 0;
        }
    }
    const int n = play.ValueCount();
    for (int i = n; i < kDuelHandSlots; ++i) {
        if (play.values[i] != kDuelEmpty) {
            return 0; // a gap: the bytes after it would never be read
        }
    }
    if (n == 0) {
        return 1; // nothing played: the bout is lost, no card of the hand is named
    }
    if (play.type >= kDuelCardTypes) {
        return 0;
    }
    // A card can answer for only one value. With a single card of value 7 in the hand, a play
    // naming 7 twice fails on the second.
    bool used[kDuelHandSlots] = {};
    for (int i = 0; i < n; ++i) {
        bool found = false;
        for (int k = 0; k < duel.count[side] && !found; ++k) {
            if (!used[k] && duel.hand[side][k].type == play.type && duel.hand[side][k].value == play.values[i]) {
                used[k] = true;
                found = true;
            }
        }
        if (!found) {
            return 0;
        }
    }
    return 1;
}

// The plays and changes are given from the viewpoint of duel->me: changes[0] belongs to me and
// changes[1] to the other. One is the negative of the other, so the sum of the shares stays
// constant.
void ApplyDuelBout(DuelState* duel, const DuelPlay& mePlay, const DuelPlay& otherPlay, int changes[2])
{
    const int me = duel->me & 1;
    const int other = 1 - me;
    const int bout = ClampRange(duel->bout, 0, kDuelBouts - 1);
    duel->plays[bout][me] = mePlay;
    duel->plays[bout][other] = otherPlay;
    ResolveDuelPlays(mePlay, otherPlay, &changes[0], &changes[1]);
    duel->share[me] += changes[0];
    duel->share[other] += changes[1];
    // From here on the work goes by side number, so that spending and drawing happen in the same
    // order on both machines of an online match.
    const DuelPlay* bySide[2] = {};
    bySide[me] = &mePlay;
    bySide[other] = &otherPlay;
    int played[2] = {};
    for (int s = 0; s < 2; ++s) {
        const DuelPlay& p = *bySide[s];
        if (p.special == kDuelStrike || p.special == kDuelCounter) {
            // Spent before the new cards are drawn; otherwise those draws could not grant the same
            // special again.
            duel->special[s][p.special] = 0;
        }
        for (int i = 0; i < p.ValueCount(); ++i) {
            const int before = duel->count[s];
            RemoveCard(duel, s, p.type, p.values[i]);
            // Counts the cards that really left the hand, so a value without a matching card
            // brings no replacement.
            played[s] += before - duel->count[s];
        }
    }
    for (int s = 0; s < 2; ++s) {
        for (int i = 0; i < played[s] && duel->count[s] < kDuelHandSlots; ++i) {
            duel->hand[s][duel->count[s]++] = DrawDuelCard(duel, s);
        }
    }
    for (int s = 0; s < 2; ++s) {
        SortDuelHand(duel->hand[s], duel->count[s]);
    }
    duel->bout = duel->bout + 1;
}

int IsDuelGoingOn(const DuelState& duel)
{
    // A lead of 200 ends the duel early. What one side gains the other loses, so a change of 30
    // moves the gap by 60.
    return duel.bout < kDuelBouts && std::abs(duel.share[duel.me & 1] - duel.share[1 - (duel.me & 1)]) <= 199 ? 1 : 0;
}

// Writes the winner's unit slot, the loser's unit slot and the margin. A draw gives -1, -1 and 0,
// and LaunchSingleCombat recognises it by the zero margin.
void GetDuelResult(const DuelState& duel, int32_t out[3])
{
    if (duel.share[0] == duel.share[1]) {
        out[0] = -1;
        out[1] = -1;
        out[2] = 0;
        return;
    }
    const int winner = duel.share[0] > duel.share[1] ? 0 : 1;
    out[0] = duel.fighter[winner].unitId;
    out[1] = duel.fighter[1 - winner].unitId;
    out[2] = std::abs(duel.share[0] - duel.share[1]);
}

void SetUpDuel(DuelState* duel, int me, int online, int autoMe, int background, const CUnitFormation* unitMe,
               const CUnitFormation* unitOther)
{
    // The sides are set first because the fighters are stored by side, and the fighters must be in
    // place before dealing, which reads their war, other values and troops. A null unit leaves
    // that fighter as it was.
    duel->me = me & 1;
    duel->other = 1 - duel->me;
    duel->online = online;
    duel->autoMe = autoMe;
    duel->background = background;
    if (unitMe != nullptr) {
        duel->fighter[duel->me] = MakeDuelFighter(*unitMe);
    }
    if (unitOther != nullptr) {
        duel->fighter[duel->other] = MakeDuelFighter(*unitOther);
    }
    DealDuelHands(duel);
    duel->bout = 0;
}

namespace {

// A wait's pass without a window: the frame alone moves on.
int WaitStep(IDuelView* view)
{
    if (view != nullptr) {
        return view->WaitStep();
    }
    if (FrameStep() != 0) {
        return 1;
    }
    PacedWait();
    return 0;
}

void ShowLine(IDuelView* view, int messageId)
{
    if (view != nullptr) {
        view->ShowDuelLine(messageId);
    }
}

} // namespace

// Returns -1 when the duel runs to its regular end and otherwise the code of the bout that broke
// off. The closing scene is shown only after a regular end.
int RunDuelBouts(DuelState* duel, IDuelView* view)
{
    if (duel->background == 0 && view != nullptr) {
        // The opening's answer replaces the autoMe passed to SetUpDuel; a duel in the background
        // keeps the value it was given.
        duel->autoMe = view->ShowOpening();
    }
    while (IsDuelGoingOn(*duel)) {
        const int code = PlayDuelBout(duel, view);
        if (code >= 0) {
            return code;
        }
    }
    if (duel->background == 0 && view != nullptr) {
        view->ShowEnd(duel->share[duel->me], duel->share[duel->other]);
    }
    return -1;
}

int PlayDuelBout(DuelState* duel, IDuelView* view)
{
    // Asked anew for each bout: once the view is no longer shown, the play comes from
    // ChooseDuelPlay instead of waiting for input.
    const bool shown = duel->background == 0 && view != nullptr && view->IsShown() != 0;
    if (shown) {
        view->ShowHands();
    }
    const DuelPlay mine = duel->autoMe != 0 || !shown ? ChooseDuelPlay(*duel, duel->me) : view->TakePlayersPlay();
    if (shown) {
        view->HideInput();
    }
    DuelPlay theirs;
    if (duel->online == 0) {
        theirs = ChooseDuelPlay(*duel, duel->other);
    } else {
        uint8_t bytes[kDuelPlayBytes] = {};
        WriteDuelPlay(mine, bytes);
        // The own play goes out before the wait for the other one. If both machines waited first,
        // neither would receive anything.
        if (GetBattleOnline()->NetSend(bytes, kDuelPlayBytes) < 0) {
            LogLine("single combat: the play could not be sent");
            return 1;
        }
        const int got = ReceivePeerDuelPlay(duel, view, &theirs);
        if (got != -1) {
            return got;
        }
        // Must come before ApplyDuelBout: a play with foreign cards would count in the shares
        // although no such card leaves the hand.
        if (IsDuelPlayValid(*duel, duel->other, theirs) == 0) {
            LogLine("single combat: the opponent's play names cards it does not hold");
            PlayBattleSoundById(kFailSound);
            ShowLine(view, kPeerSilentMessage);
            GetBattleOnline()->ReportDisconnect(kDisconnectInvalidData);
            return 1;
        }
    }
    int changes[2] = {};
    ApplyDuelBout(duel, mine, theirs, changes);
    if (shown) {
        view->ShowExchange(mine, theirs, duel->share[duel->me], changes);
    }
    return -1;
}

// Polls for the peer's play and returns -1 once it has arrived, 1 when the connection fails and 0
// when the wait runs out or is stopped. After 0, peerAlive tells whether the peer's machine still
// answered probes.
int ReceivePeerDuelPlay(DuelState* duel, IDuelView* view, DuelPlay* out)
{
    const uint32_t t0 = host::TimeGetTime();
    const uint32_t waitMs = uint32_t(P(kParamDuelPeerWait) > 0 ? P(kParamDuelPeerWait) : 0) * 1000u;
    const uint32_t probeMs = uint32_t(P(kParamDuelProbeAfter) > 0 ? P(kParamDuelProbeAfter) : 0) * 1000u;
    uint32_t nextProbe = 0; // the whole second of probing the next probe is due in
    duel->peerAlive = 0;
    for (;;) {
        uint8_t bytes[kDuelPlayBytes] = {};
        const int n = GetBattleOnline()->NetReceive(bytes, kDuelPlayBytes);
        if (n == kDuelPlayBytes) {
            *out = ReadDuelPlay(bytes);
            return -1;
        }
        if (n < 0) {
            LogLine("single combat: the match connection failed");
            return 1;
        }
        // The unsigned difference stays right when the millisecond clock wraps around.
        const uint32_t now = host::TimeGetTime() - t0;
        if (now >= waitMs) {
            break;
        }
        if (now > probeMs && duel->peerAlive == 0) {
            uint8_t reply[kPeerProbeBytes] = {};
            uint32_t stamp = 0;
            if (GetBattleOnline()->ReceiveProbe(reply, kPeerProbeBytes) == kPeerProbeBytes &&
                ReadPeerProbeStamp(reply, kPeerProbeBytes, &stamp) != 0 && stamp == t0) {
                duel->peerAlive = 1;
            }
            // One probe a second while no answer has come.
            const uint32_t second = (now - probeMs) / 1000u;
            // With probing from 5000 ms, the first probe goes out just after that and the next one
            // is due at 6000 ms, however often the loop runs in between.
            if (duel->peerAlive == 0 && second >= nextProbe) {
                uint8_t probe[kPeerProbeBytes] = {};
                WritePeerProbe(probe, t0);
                GetBattleOnline()->SendProbe(probe, kPeerProbeBytes);
                nextProbe = second + 1;
            }
        }
        if (WaitStep(view) != 0) {
            break;
        }
    }
    if (duel->peerAlive != 0) {
        // The peer's machine answers but its play never came: reported against the opponent.
        GetBattleOnline()->ReportDisconnect(kDisconnectNoAnswer);
    }
    PlayBattleSoundById(kFailSound);
    ShowLine(view, duel->peerAlive != 0 ? kPeerGoneMessage : kPeerSilentMessage);
    return 0;
}

// Runs the duel and returns -1 after a regular end, or at once, with result untouched, when a unit
// is missing. Other codes mean that an online duel broke off. The pair is indexed by side, so
// pair[0] must be the unit of side 0.
int LaunchSingleCombat(CUnitFormation* const pair[2], int32_t result[4])
{
    BattleState* s = GetBattleState();
    const int online = s->mode == kBattleModeOnline1 || s->mode == kBattleModeOnline2 ? 1 : 0;
    const int automatic = s->onlineStopFlag != 0 || s->automatic != 0 || s->unattendedNow != 0 ? 1 : 0;
    const int view = GetViewingSide(s) & 1;
    CUnitFormation* mine = pair[view];
    CUnitFormation* theirs = pair[1 - view];
    if (mine == nullptr || theirs == nullptr) {
        return -1;
    }
    auto isPlayers = [s](const CUnitFormation* u) {
        return s->playerArmy != -1 && (u->armyNumber == s->playerArmy || u->armyNumber == s->secondPlayerArmy);
    };
    // Two separate settings: automatic also keeps the duel in the background, while noChoices
    // alone leaves the window open and only lets the computer choose the cards.
    int noChoices = automatic;
    if (!isPlayers(pair[0]) && !isPlayers(pair[1])) {
        noChoices = 1;
    }
    // A 0 in entry 3 of the army's delegation takes the choice of cards from the player.
    if (unsigned(mine->armyNumber) < unsigned(kBattleArmySlots) && s->delegation[size_t(mine->armyNumber)][3] == 0) {
        noChoices = 1;
    }
    s->singleCombatRunning = 1;
    ovgl::IMemoryAllocator* heap = s->thirdHeap != nullptr ? s->thirdHeap : GetBattleHeap();
    IBattleFace* face = GetBattleFace();
    DuelState duel;
    ResetDuel(&duel);
    SetUpDuel(&duel, view, online, noChoices, automatic, mine, theirs);
    IDuelView* window = face != nullptr ? face->OpenDuel(&duel, heap, mine, theirs) : nullptr;
    const int code = RunDuelBouts(&duel, window);
    // Filled in even after a broken duel, from the shares reached so far, so the caller has to
    // look at the return code as well.
    GetDuelResult(duel, result);
    // No answer, not even to the probes: the peer's machine is gone.
    const int peerGone = code == 0 && duel.peerAlive == 0 ? 1 : 0;
    SetSingleCombatMarker(1);
    s->duelGateFlag = 1; // a battle holds one duel
    if (face != nullptr) {
        face->CloseDuel(code == -1 ? 1 : 0, result[2] == 0 ? 1 : 0, online == 0 && s->playerArmy != -1 ? 1 : 0);
    }
    s->singleCombatRunning = 0;
    if (code == -1) {
        ResetBattleClocks(s);
        return -1;
    }
    // A broken online duel ends the battle with the duel's code, unless the player plays on
    // against the computer.
    if (OfferPlayOnAfterBreak(s, peerGone) != 0) {
        // The clocks are reset on each way out once the duel has run, here too, where the battle
        // goes on although the code reports a break.
        ResetBattleClocks(s);
        return code;
    }
    s->flags |= kBattleEnded;
    s->resultCode = code;
    ResetBattleClocks(s);
    return code;
}
