/*
 * Checks the duel from its smallest rules up to whole matches: hand sizes, dealing, resolving two
 * plays, the computer's choice and the byte form of a play, then who may challenge whom, and
 * finally the movie, icon and portrait choices. Most rule tests work on one DuelState that the
 * fixture resets and gives two fighters; a test lays out or deals the hands, applies bouts and
 * reads the shares and the result. The challenge tests extend that fixture with two units that
 * target each other. Card strengths and balance parameters come from global tables, so the
 * expected figures hold for the values written during setup.
 */
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "battle/sim/battle_state.h"
#include "battle/sim/duel_rules.h"
#include "battle/sim/unit_formation.h"
#include "battle/stage/battle_scene.h"
#include "battle/stage/single_combat_ui.h"
#include "battle/stage/stage_parts.h"
#include "battle/tests/battle_fixture.h"
#include "blit/surface.h"
#include "ui/image/face_cache.h"
#include "ui/tests/image_set_fixture.h"
#include "world/adjust_param.h"
#include "world/game_data.h"
#include "world/person.h"
#include "world/person_tables.h"
#include "world/record_bits.h"

namespace {

// Writes into the table behind a global getter, not into the fixture, so the rules see the new
// value from their next call on.
void SetParam(int index, int value)
{
    GetAdjustParamTable()->GetAdjustParam(index)->SetValue(value);
}

// Three card types in a ring: type 0 beats class 1, type 1 beats class 2, type 2 beats class 0.
void InstallRingCards()
{
    CSingleCombatCardElement* table = GetSingleCombatCardTable();
    // Every pair is cleared first, so only the ring written below has any strength. Types 3 to 7
    // beat nothing, and a type against its own class stays at 0, which makes it even.
    for (int t = 0; t < 8; ++t) {
        CSingleCombatCard* card = table->GetCard(t);
        card->SetCardClass(t);
        for (int against = 0; against < 8; ++against) {
            card->SetStrengthAgainst(against, 0);
        }
    }
    // The remainder closes the ring: for t = 2 the class beaten is (2 + 1) % 3 = 0.
    for (int t = 0; t < 3; ++t) {
        table->GetCard(t)->SetStrengthAgainst((t + 1) % 3, 3); // beats the next class
    }
}

// Builds a play by appending the values from left to right. An empty list gives a play that has a
// type but names no card, which is not the same as a default DuelPlay, which has no type either.
DuelPlay Play(int type, std::initializer_list<int> values, int special = kDuelEmpty)
{
    DuelPlay p;
    p.type = uint8_t(type);
    for (int v : values) {
        p.AddValue(v);
    }
    p.special = uint8_t(special);
    return p;
}

// Only the war and the unit id vary between tests. The war drives the hand size, and the unit id
// is what the duel's result reports for winner and loser.
DuelFighter Fighter(int war, int unitId)
{
    DuelFighter f;
    f.war = war;
    f.leadership = 60;
    f.intelligence = 50;
    f.troops = 4000;
    f.unitId = unitId;
    return f;
}

class SingleCombatTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The world goes in before the cards and parameters, so that the values written afterwards
        // are the ones in force when a test runs.
        InstallTestBattleWorld();
        InstallRingCards();
        SetParam(kParamDuelStrikePower, 2);
        SetParam(kParamDuelCentreWeight, 100);
        SetParam(kParamDuelHighWarStep, 1);
        SetParam(kParamDuelSpecialRange, 99);
        // The reset must come before the fighters are filled in, or it could wipe them again.
        ResetDuel(&duel);
        duel.fighter[0] = Fighter(80, 3);
        duel.fighter[1] = Fighter(75, 40 - 8);
    }

    // Replaces one side's hand without dealing. Slots past the new cards go back to a default
    // card, so nothing of an earlier hand can be matched or played. The list must fit into the
    // hand's slots; shares, specials and the draw counter are left alone.
    void SetHand(int side, std::initializer_list<DuelCard> cards)
    {
        duel.count[side] = 0;
        for (DuelCard& c : duel.hand[side]) {
            c = DuelCard();
        }
        for (const DuelCard& c : cards) {
            // The count serves as the write position and ends as the number of cards.
            duel.hand[side][duel.count[side]++] = c;
        }
    }

    DuelState duel;
};

struct HandSizeCase {
    int own, opponent, size;
};

// The war gap that costs a card depends on the opponent's war. Against 100 a gap of 5 or 9 costs
// one card and a gap of 10 two; against 50 a gap of 9 costs none, 10 costs one and 20 costs two.
TEST_F(SingleCombatTest, HandSizeFallsWithTheWarBehindTheOpponent)
{
    constexpr HandSizeCase kCases[] = {
        {80, 80, 5},  {100, 80, 5},              // never smaller when ahead
        {95, 100, 4},                            // t1 = max(1, 20 - 20) = 1
        {60, 100, 3},                            // 40 behind, t2 = 10
        {91, 100, 4}, {90, 100, 3}, {41, 50, 5}, // t1 = 10
        {40, 50, 4},  {30, 50, 3},  {0, 0, 5},
    };
    for (const HandSizeCase& c : kCases) {
        EXPECT_EQ(GetDuelHandSize(c.own, c.opponent), c.size) << c.own << " against " << c.opponent;
    }
}

// The changes belong to the first and the second play in that order, and in every row they cancel
// out.
struct ResolveCase {
    DuelPlay first, second;
    int change0, change1;
    const char* what;
};

// A winning type gains its lead in power, at least 0, plus its own power: 9 against 2 gives 7 + 9
// = 16. With an even matchup only the difference counts. A losing counter turns the loss into a
// gain of half its size, rounded down: a loss of 10 becomes +5, a loss of 3 becomes +1.
TEST_F(SingleCombatTest, ResolvingTwoPlaysMovesTheBalance)
{
    const ResolveCase kCases[] = {
        {Play(0, {5}), Play(1, {9}), 5, -5, "the winning type adds its power to the power lead (0)"},
        {Play(0, {9}), Play(1, {2}), 16, -16, "7 lead + 9"},
        {Play(0, {5, 4}), Play(0, {9}), 0, 0, "same matchup, same power: nothing moves"},
        {Play(0, {3}), Play(0, {7}), -4, 4, "same matchup: the larger power wins the lead only"},
        {Play(0, {4}, kDuelStrike), Play(1, {9}), 8, -8, "strike doubles the power"},
        {Play(1, {9}, kDuelCounter), Play(0, {5}), 5, -5, "a losing counter hands half of 10 back"},
        {Play(0, {9}, kDuelCounter), Play(0, {3}), 1, -1, "a counter has no power: it loses, takes 3 / 2 back"},
        {Play(0, {3}, kDuelCounter), Play(0, {3}, kDuelCounter), 0, 0, "two counters: nothing"},
        {DuelPlay(), Play(0, {3}), -3, 3, "nothing played has no type and no power"},
        {Play(2, {3}), Play(0, {9, 9, 9}), 3 + 0, -3, "type 2 beats class 0: 0 lead + 3"},
    };
    for (const ResolveCase& c : kCases) {
        int a = 0, b = 0;
        ResolveDuelPlays(c.first, c.second, &a, &b);
        EXPECT_EQ(a, c.change0) << c.what;
        EXPECT_EQ(b, c.change1) << c.what;
    }
}

// The strike factor is read from the parameter when the power is asked for: (4 + 5) x 3 = 27 here,
// where the fixture's 2 would give 18. A counter's power is 0 whatever its cards add up to.
TEST_F(SingleCombatTest, StrikePowerFollowsTheBalanceParameter)
{
    SetParam(kParamDuelStrikePower, 3);
    EXPECT_EQ(GetDuelPower(Play(1, {4, 5}, kDuelStrike)), 27);
    EXPECT_EQ(GetDuelPower(Play(1, {4, 5}, kDuelCounter)), 0);
    EXPECT_EQ(GetDuelPower(Play(1, {4, 5})), 9);
}

TEST_F(SingleCombatTest, DealingIsTheSameOnBothMachinesAndKeepsHandOrder)
{
    duel.fighter[1] = Fighter(100, 9);
    duel.fighter[0] = Fighter(60, 2);
    DealDuelHands(&duel);
    // The second state shares nothing with the first but the reset and the fighters. Equal hands
    // therefore show that the deal does not depend on anything private to one machine.
    DuelState again;
    ResetDuel(&again);
    again.fighter[0] = duel.fighter[0];
    again.fighter[1] = duel.fighter[1];
    DealDuelHands(&again);

    EXPECT_EQ(duel.count[0], 3); // 40 behind a war of 100
    EXPECT_EQ(duel.count[1], 5);
    EXPECT_EQ(duel.share[0], 100);
    EXPECT_EQ(duel.share[1], 100);
    // One draw for each card dealt: 3 + 5.
    EXPECT_EQ(duel.drawCounter, 8);
    for (int s = 0; s < 2; ++s) {
        // All slots are compared, the unused ones too, so the two hands must agree beyond their
        // counts.
        for (int i = 0; i < kDuelHandSlots; ++i) {
            EXPECT_EQ(duel.hand[s][i].type, again.hand[s][i].type);
            EXPECT_EQ(duel.hand[s][i].value, again.hand[s][i].value);
        }
        for (int i = 0; i < duel.count[s]; ++i) {
            EXPECT_GE(duel.hand[s][i].type, 0);
            EXPECT_LE(duel.hand[s][i].type, 2);
            EXPECT_GE(duel.hand[s][i].value, 3);
            EXPECT_LE(duel.hand[s][i].value, 9);
            // Hand order is type ascending, then value descending within a type, with equal cards
            // allowed: 0/9, 0/4, 2/4 is in order. Grouping the types lets a script take the last
            // card's type as the hand's last group.
            if (i > 0) {
                const DuelCard& a = duel.hand[s][i - 1];
                const DuelCard& b = duel.hand[s][i];
                EXPECT_TRUE(a.type < b.type || (a.type == b.type && a.value >= b.value)) << "side " << s << " " << i;
            }
        }
        // A type of -1 marks an unused slot, so code that walks all slots can tell it from a card.
        for (int i = duel.count[s]; i < kDuelHandSlots; ++i) {
            EXPECT_EQ(duel.hand[s][i].type, -1);
        }
    }
}

// Side 0 leads with a war of 80 against 75 and so holds five cards; at least four of them must be
// threes, and the odd one may be a four at most.
TEST_F(SingleCombatTest, WithoutWeightsTheValuesAreAlmostAlwaysThree)
{
    SetParam(kParamDuelCentreWeight, 0);
    DealDuelHands(&duel);
    int threes = 0;
    for (int i = 0; i < duel.count[0]; ++i) {
        threes += duel.hand[0][i].value == 3 ? 1 : 0;
        EXPECT_LE(duel.hand[0][i].value, 4);
    }
    EXPECT_GE(threes, duel.count[0] - 1);
}

struct PeerCase {
    DuelPlay play;
    int valid;
    const char* what;
};

// Side 1 plays the peer, holding two cards of type 0, one of type 2 and a single strike. A play
// passes when each of its values can be matched to a different held card of its type and its
// special is held or empty; naming no values is allowed too.
TEST_F(SingleCombatTest, ThePeersPlayMustBeCardsItHolds)
{
    SetHand(1, {{0, 5}, {0, 3}, {2, 7}});
    duel.special[1][kDuelStrike] = 1;
    DuelPlay gap = Play(0, {5});
    // The hand does hold a three of type 0, so only the empty slot 1 before it can make this play
    // invalid.
    gap.values[2] = 3;
    DuelPlay wideType = Play(0, {5});
    // The five is in the hand, so the rejection has to come from the type byte. It arrives from
    // the other machine and must be checked before it can serve as an index.
    wideType.type = 0x80;
    const PeerCase kCases[] = {
        {Play(0, {5, 3}), 1, "both cards of type 0"},
        {Play(0, {3}), 1, "one of them"},
        {Play(2, {7}, kDuelStrike), 1, "a held strike"},
        {Play(0, {5}, kDuelCounter), 0, "a counter it does not hold"},
        {Play(0, {5}, 2), 0, "a special byte of no special"},
        {Play(0, {}), 1, "no values: nothing of the hand is named"},
        {DuelPlay(), 1, "nothing at all"},
        {Play(0, {}, kDuelCounter), 0, "no values with a counter it does not hold"},
        {Play(0, {5, 5}), 0, "one five only"},
        {Play(2, {5}), 0, "the five is of type 0"},
        {Play(3, {5}), 0, "a type never dealt"},
        {wideType, 0, "a type byte beyond the table"},
        {gap, 0, "a value after a gap"},
    };
    for (const PeerCase& c : kCases) {
        EXPECT_EQ(IsDuelPlayValid(duel, 1, c.play), c.valid) << c.what;
    }
}

// The layout is the type, five value slots and the special. Unused value slots travel as 0xFF, and
// after reading back they count neither towards the number of values (2) nor the sum (9 + 4 = 13).
TEST_F(SingleCombatTest, APlayTravelsAsItsSevenBytes)
{
    const DuelPlay p = Play(2, {9, 4}, kDuelCounter);
    uint8_t bytes[kDuelPlayBytes] = {};
    WriteDuelPlay(p, bytes);
    const uint8_t expected[kDuelPlayBytes] = {2, 9, 4, 0xFF, 0xFF, 0xFF, 1};
    EXPECT_EQ(std::memcmp(bytes, expected, kDuelPlayBytes), 0);
    const DuelPlay back = ReadDuelPlay(bytes);
    EXPECT_EQ(back.type, 2);
    EXPECT_EQ(back.ValueCount(), 2);
    EXPECT_EQ(back.ValueSum(), 13);
    EXPECT_EQ(back.special, kDuelCounter);
}

TEST_F(SingleCombatTest, TheComputerPlaysEveryCardOfAWinningType)
{
    // The lone type 2 card loses to the type 1 cards opposite, so it is left out, and both type 0
    // cards are played in hand order.
    SetHand(0, {{0, 9}, {0, 4}, {2, 4}});
    SetHand(1, {{1, 5}, {1, 8}});
    const DuelPlay p = ChooseDuelPlay(duel, 0);
    EXPECT_EQ(p.type, 0); // only type 0 beats a type-1 card
    EXPECT_EQ(p.ValueCount(), 2);
    EXPECT_EQ(p.values[0], 9);
    EXPECT_EQ(p.values[1], 4);
    EXPECT_EQ(p.special, kDuelEmpty); // no special held

    // Nothing wins or ties: any card will do, and the play is still one type.
    SetHand(0, {{1, 3}});
    SetHand(1, {{0, 9}});
    const DuelPlay q = ChooseDuelPlay(duel, 0);
    EXPECT_EQ(q.type, 1);
    EXPECT_EQ(q.ValueCount(), 1);
}

// Follows one bout through everything it touches: shares, specials, refilled hands, the bout
// number and the stored plays.
TEST_F(SingleCombatTest, ABoutReplacesThePlayedCardsAndSpendsTheSpecials)
{
    duel.fighter[0] = Fighter(5, 3); // too weak to draw a special again
    duel.fighter[1] = Fighter(5, 32);
    SetHand(0, {{0, 9}, {0, 4}, {2, 4}});
    SetHand(1, {{1, 5}, {1, 8}, {2, 3}, {2, 6}});
    duel.special[0][kDuelStrike] = 1;
    // The hands are laid out here instead of being dealt, so the even starting shares are set here
    // as well.
    duel.share[0] = duel.share[1] = 100;
    int changes[2] = {};
    ApplyDuelBout(&duel, Play(0, {9, 4}, kDuelStrike), Play(1, {8}), changes);
    // Type 0 beats type 1: (13 x 2 - 8) + 26.
    EXPECT_EQ(changes[0], 44);
    EXPECT_EQ(duel.share[0], 144);
    EXPECT_EQ(duel.share[1], 56);
    // The strike is used up, and a war of 5 keeps a new one from turning up and hiding that.
    EXPECT_EQ(duel.special[0][kDuelStrike], 0);
    EXPECT_EQ(duel.count[0], 3);
    EXPECT_EQ(duel.count[1], 4);
    // The bout number has moved on to 1, while both plays of the finished bout can still be read
    // under index 0.
    EXPECT_EQ(duel.bout, 1);
    EXPECT_EQ(duel.plays[0][0].ValueSum(), 13);
    EXPECT_EQ(duel.plays[0][1].ValueSum(), 8);
    // The replacement for the eight may itself be a five of type 1, so one or more of them is
    // right and an exact count of one would not be.
    int left = 0;
    for (int i = 0; i < duel.count[1]; ++i) {
        left += duel.hand[1][i].type == 1 && duel.hand[1][i].value == 5 ? 1 : 0;
    }
    EXPECT_GE(left, 1) << "the five of type 1 stays";
}

struct ScriptCase {
    const char* what;
    int meStrategy; // 0 the computer's choice, 1 the first card alone, 2 every card of the last type
    int meWar, otherWar;
};

// Chooses the play for the side in d.me. Strategies 1 and 2 index the hand directly, so it must
// hold at least one card, and they add no special. Strategy 2 can take the last card's type as a
// whole group because the deal keeps the hand ordered by type.
DuelPlay Scripted(const DuelState& d, int strategy)
{
    if (strategy == 0) {
        return ChooseDuelPlay(d, d.me);
    }
    DuelPlay p;
    const int s = d.me;
    if (strategy == 1) {
        p.type = uint8_t(d.hand[s][0].type);
        p.AddValue(d.hand[s][0].value);
        return p;
    }
    const int type = d.hand[s][d.count[s] - 1].type;
    p.type = uint8_t(type);
    for (int i = 0; i < d.count[s]; ++i) {
        if (d.hand[s][i].type == type) {
            p.AddValue(d.hand[s][i].value);
        }
    }
    return p;
}

// Runs whole duels and checks after each bout what must hold whatever cards are drawn: opposite
// changes, a constant share total and refilled hands.
TEST_F(SingleCombatTest, ScriptedDuelsEndWithTheirSharesResult)
{
    const ScriptCase kCases[] = {
        {"computer against computer, even", 0, 70, 70},
        {"first card only, against a stronger leader", 1, 60, 100},
        {"last type whole, against a weaker leader", 2, 95, 50},
    };
    for (const ScriptCase& c : kCases) {
        ResetDuel(&duel);
        // The local player sits on side 1 here, so code that takes me to be side 0 shows up.
        duel.me = 1;
        duel.other = 0;
        duel.fighter[1] = Fighter(c.meWar, 5);
        duel.fighter[0] = Fighter(c.otherWar, 21);
        DealDuelHands(&duel);
        int bouts = 0;
        while (IsDuelGoingOn(duel)) {
            const DuelPlay mine = Scripted(duel, c.meStrategy);
            const DuelPlay theirs = ChooseDuelPlay(duel, duel.other);
            // An invalid play ends the test at once, since the checks after the bout mean nothing
            // once cards outside the hand are played.
            ASSERT_EQ(IsDuelPlayValid(duel, duel.me, mine), 1) << c.what;
            ASSERT_EQ(IsDuelPlayValid(duel, duel.other, theirs), 1) << c.what;
            const int counts[2] = {duel.count[0], duel.count[1]};
            int changes[2] = {};
            ApplyDuelBout(&duel, mine, theirs, changes);
            EXPECT_EQ(changes[0], -changes[1]);
            EXPECT_EQ(duel.share[0] + duel.share[1], kDuelShareTotal) << c.what;
            EXPECT_EQ(duel.count[0], counts[0]) << "every card played is replaced";
            EXPECT_EQ(duel.count[1], counts[1]);
            ++bouts;
        }
        EXPECT_LE(bouts, kDuelBouts);
        int32_t result[3] = {};
        GetDuelResult(duel, result);
        // The result holds the winner's unit id, the loser's and the margin. With equal shares
        // neither branch applies and only the margin of 0 is checked.
        if (duel.share[1] > duel.share[0]) {
            EXPECT_EQ(result[0], 5) << c.what;
            EXPECT_EQ(result[1], 21);
        } else if (duel.share[0] > duel.share[1]) {
            EXPECT_EQ(result[0], 21) << c.what;
            EXPECT_EQ(result[1], 5);
        }
        EXPECT_EQ(result[2], std::abs(duel.share[0] - duel.share[1]));
    }
}

TEST_F(SingleCombatTest, ADuelEndsWhenOneSideHoldsTheWholeBalance)
{
    SetHand(0, {{0, 9}, {0, 9}, {0, 9}});
    SetHand(1, {{1, 3}, {1, 3}, {1, 3}});
    duel.special[0][kDuelStrike] = 1;
    duel.share[0] = 150;
    duel.share[1] = 50;
    int changes[2] = {};
    ApplyDuelBout(&duel, Play(0, {9, 9, 9}, kDuelStrike), Play(1, {3}), changes);
    // Three nines with a strike make 27 x 2 = 54. The lead over 3 is 51, and the winning type adds
    // its 54 again, 105 in all.
    EXPECT_EQ(changes[0], 54 - 3 + 54);
    EXPECT_EQ(duel.share[1], 50 - 105); // shares are not clamped
    // One bout is enough: the duel stops once a share is used up, even with bouts left to play.
    EXPECT_EQ(IsDuelGoingOn(duel), 0);
    int32_t result[3] = {};
    GetDuelResult(duel, result);
    EXPECT_EQ(result[0], 3);
    EXPECT_EQ(result[1], 32);
    // The shares are 150 + 105 = 255 and 50 - 105 = -55, and the margin is the distance between
    // them.
    EXPECT_EQ(result[2], 310); // the margin can pass 200

    ResetDuel(&duel);
    duel.share[0] = duel.share[1] = 100;
    GetDuelResult(duel, result);
    // Equal shares have no winner, and -1 stands in both places because 0 could be a real unit id.
    EXPECT_EQ(result[0], -1);
    EXPECT_EQ(result[1], -1);
    EXPECT_EQ(result[2], 0);
}

// Two engaged units of either side, each leading 4,000 troops with a bold leader.
class DuelChallengeTest : public SingleCombatTest {
protected:
    // Also called again by a test between its cases, so it has to restore everything a case may
    // change: the battle state, the entries, flags, sides, troops and targets.
    void SetUp() override
    {
        SingleCombatTest::SetUp();
        BattleState* s = GetBattleState();
        ResetBattleState(s);
        // The entry bytes are zeroed before the setters run, so a field that is not set below
        // reads as zero and not as a leftover.
        std::memset(entryBytes, 0, sizeof(entryBytes));
        for (int i = 0; i < 2; ++i) {
            units[i].Reset();
            units[i].entry = BattleUnitEntry(entryBytes[i]);
            units[i].entry.SetInUse(true);
            units[i].entry.SetLeaderId(i == 0 ? 0 : 10);
            units[i].entry.SetBravery(3);
            units[i].entry.SetWar(70 + 10 * i);
            units[i].side = i;
            units[i].slot = i == 0 ? 2 : 20;
            units[i].troops = 4000;
            // The army numbers 0 and 10 are what the player-army cases compare with; 4 belongs to
            // neither unit.
            units[i].armyNumber = i == 0 ? 0 : 10;
            units[i].soldiers = &soldier;
        }
        // Each unit must have the other as its target, or the two do not count as facing each
        // other.
        units[0].target = &units[1];
        units[1].target = &units[0];
        pair[0] = &units[0];
        pair[1] = &units[1];
    }

    void TearDown() override
    {
        // The units only borrow the fixture's soldier, so the pointers are dropped before the
        // units are destroyed.
        for (CUnitFormation& u : units) {
            u.soldiers = nullptr;
        }
    }

    uint8_t entryBytes[2][BattleUnitEntry::kBytes];
    // Shared by both units. Being declared before them, it is destroyed after them.
    CUnitSoldier soldier;
    CUnitFormation units[2];
    CUnitFormation* pair[2] = {};
};

struct ChallengeCase {
    const char* what;
    void (*change)(BattleState*, CUnitFormation*);
    int answer;
};

// The first row passes unchanged, and the others alter that accepted pair. The 0 passed as second
// argument asks for the conditions alone; with 1 the acceptance chance decides as well.
TEST_F(DuelChallengeTest, WhoMayDuel)
{
    const ChallengeCase kCases[] = {
        {"two engaged bold leaders", [](BattleState*, CUnitFormation*) {}, 1},
        {"a duel pending", [](BattleState* s, CUnitFormation*) { s->duelGateFlag = 1; }, 0},
        {"one side", [](BattleState*, CUnitFormation* u) { u[1].side = 0; }, 0},
        {"too few troops", [](BattleState*, CUnitFormation* u) { u[0].troops = 999; }, 0},
        {"a timid leader", [](BattleState*, CUnitFormation* u) { u[1].entry.SetBravery(0); }, 0},
        {"a confused unit", [](BattleState*, CUnitFormation* u) { u[0].flags |= kUnitConfused; }, 0},
        {"a dead leader", [](BattleState*, CUnitFormation* u) { u[1].flags |= kUnitLeaderKilled; }, 0},
        {"a leader alone", [](BattleState*, CUnitFormation* u) { u[0].flags |= kUnitLeaderOnly; }, 0},
        {"not facing each other", [](BattleState*, CUnitFormation* u) { u[1].target = nullptr; }, 0},
        {"both shooting",
         [](BattleState*, CUnitFormation* u) {
             u[0].flags |= kUnitShooting;
             u[1].flags |= kUnitShooting;
         },
         0},
        {"one shooting", [](BattleState*, CUnitFormation* u) { u[0].flags |= kUnitShooting; }, 1},
        {"the player's army is one of them", [](BattleState* s, CUnitFormation*) { s->playerArmy = 10; }, 1},
        {"the player's second army",
         [](BattleState* s, CUnitFormation*) {
             // Army 4 is not in this fight, so the yes comes from the second army, which is the
             // first unit's 0.
             s->playerArmy = 4;
             s->secondPlayerArmy = 0;
         },
         1},
        {"the player watches others", [](BattleState* s, CUnitFormation*) { s->playerArmy = 4; }, 0},
        {"advice battles always duel",
         [](BattleState* s, CUnitFormation* u) {
             s->sampleFlag = 1;
             s->tutorialSwitch = 1;
             // Ten men would fail the troop condition, so a yes here shows that these battles skip
             // it.
             u[0].troops = 10;
         },
         1},
    };
    for (const ChallengeCase& c : kCases) {
        // Every case changes the shared units and state, so each one starts from a fresh setup.
        SetUp();
        c.change(GetBattleState(), units);
        EXPECT_EQ(CheckDuelChallenge(pair, 0), c.answer) << c.what;
    }
}

TEST_F(DuelChallengeTest, AChallengeComesAboutByTheAcceptanceChance)
{
    // Without terms the chance is 0: never.
    EXPECT_EQ(CheckDuelChallenge(pair, 1), 0);
    // (3 + 3) x (c + 5d + b + a) / 6 with a = b = c = 50, d = 1 for a war of 80: 155 against a roll of 0-99.
    SetParam(kParamDuelTroops, 50);
    // c falls by one for each hundred men: 90 - 4000 / 100 = 50.
    SetParam(kParamDuelStrongTroops, 90);
    // With wars of 70 and 80 the weaker side's term is 60 - 10 = 50, and the stronger side's 70 is
    // cut to 50.
    SetParam(kParamDuelWarDifference, 60);
    SetParam(kParamDuelAcceptRange, 99);
    // 155 lies above every possible roll, so the answer does not depend on the tick.
    EXPECT_EQ(CheckDuelChallenge(pair, 1), 1);
    // A large constant malus takes it away again.
    SetParam(kParamDuelMalus, 1000);
    // The malus leaves 155 - 1000, below every roll, so this answer is certain too.
    EXPECT_EQ(CheckDuelChallenge(pair, 1), 0);
}

// The acceptance terms of the default data, read from its balance source.
void SetDefaultDuelTerms()
{
    std::ifstream in(std::string(QV_SOURCE_DIR) + "/data/balance.tsv");
    // A failed ASSERT returns from this helper only, so callers wrap the call in
    // ASSERT_NO_FATAL_FAILURE to stop as well.
    ASSERT_TRUE(in.good());
    std::string line;
    int found = 0;
    while (std::getline(in, line)) {
        // Each row is an id, a tab and a value. atoi stops at the tab, and a line that does not
        // start with a number gives 0.
        const int id = std::atoi(line.c_str());
        const size_t tab = line.find('\t');
        // The tab test comes before line[0], so an empty line is never looked into.
        if (id >= kParamDuelTroops && id <= kParamDuelWarDifference && tab != std::string::npos && line[0] != '#') {
            SetParam(id, std::atoi(line.c_str() + tab + 1));
            ++found;
        }
    }
    // Both ends of the id range are included. A missing row would leave an older value in force,
    // and the count catches that.
    ASSERT_EQ(found, kParamDuelWarDifference - kParamDuelTroops + 1);
}

// With the default terms two bold leaders of the armies the game fields (a few thousand to ten
// thousand troops) may come to a duel; a pair of timid ones hardly ever does.
TEST_F(DuelChallengeTest, TheDefaultTermsLetBoldLeadersOfOrdinaryArmiesDuel)
{
    ASSERT_NO_FATAL_FAILURE(SetDefaultDuelTerms());
    // Officers, not rulers (a ruler on the weaker side is less willing).
    units[0].entry.SetLeaderId(1);
    units[1].entry.SetLeaderId(11);
    // The bounds below assume two officers, so the test stops if the world's persons do not bear
    // that out.
    ASSERT_FALSE(GetPerson(1)->IsRuler());
    ASSERT_FALSE(GetPerson(11)->IsRuler());
    struct Case {
        int bravery[2];
        int troops[2];
        int war[2];
        int atLeast; // rolls accepted of 1,000
        int atMost;
    };
    // The ranges are wide because they count actual rolls. The timid pair must get exactly 0: with
    // 5,000 men its terms come to less than 50 before the constant of 50 is taken off.
    const Case kCases[] = {
        {{2, 2}, {5000, 5000}, {60, 60}, 150, 400}, {{2, 2}, {8000, 7000}, {60, 60}, 10, 200},
        {{3, 3}, {10000, 9000}, {70, 75}, 30, 300}, {{3, 2}, {4000, 6000}, {90, 60}, 10, 400},
        {{1, 1}, {5000, 5000}, {60, 60}, 0, 0},
    };
    for (const Case& c : kCases) {
        for (int i = 0; i < 2; ++i) {
            units[i].entry.SetBravery(c.bravery[i]);
            units[i].troops = c.troops[i];
            units[i].entry.SetWar(c.war[i]);
        }
        int accepted = 0;
        for (uint32_t tick = 0; tick < 1000; ++tick) {
            // The tick feeds the roll, so a thousand ticks give a thousand repeatable rolls for
            // the same pair.
            GetBattleState()->tickCount = tick;
            accepted += CheckDuelChallenge(pair, 1);
        }
        EXPECT_GE(accepted, c.atLeast) << c.bravery[0] << "+" << c.bravery[1] << " " << c.troops[0];
        EXPECT_LE(accepted, c.atMost) << c.bravery[0] << "+" << c.bravery[1] << " " << c.troops[0];
    }
}

// The acceptance chance worked by hand for the leaders of the reference service's cards in a user
// match (no dislikes or rulers online): bravery 2 and 2 of war 81 and 3,200 troops each:
// a = b = 30, c = 100 - 32 = 68, d = 1, (2 + 2) x 133 / 6 - 50 = 38.
TEST_F(DuelChallengeTest, TheAcceptanceChanceOfCardLeadersIsWorkedOutByItsTerms)
{
    ASSERT_NO_FATAL_FAILURE(SetDefaultDuelTerms());
    GetBattleState()->mode = kBattleModeOnline1;
    struct Case {
        int bravery[2];
        int war[2];
        int troops[2];
        int chance;
    };
    // c comes from the larger army and d from the higher war. With wars 81 and 90 and troops 3,200
    // and 4,100, c = 100 - 41 = 59 and d = 2, so the sum is 21 + 30 + 59 + 10 = 120. A negative
    // chance, like the last row's 44 - 50, is returned as 0.
    const Case kCases[] = {
        {{2, 2}, {81, 81}, {3200, 3200}, 38}, // 4 x (30 + 30 + 68 + 5) / 6 - 50
        {{2, 2}, {81, 81}, {3180, 3180}, 39}, // a few men fewer: c = 69
        {{2, 2}, {90, 90}, {4100, 4100}, 36}, // d = 2: 4 x (30 + 30 + 59 + 10) / 6 - 50
        {{2, 2}, {81, 90}, {3200, 4100}, 30}, // a = 21, b = min(30, 39): 4 x 120 / 6 - 50
        {{2, 1}, {81, 48}, {3200, 2800}, 0},  // a = -3: 3 x 100 / 6 - 50 = 0
        {{1, 1}, {48, 48}, {2800, 2800}, 0},  // 2 x 132 / 6 - 50 < 0
    };
    for (const Case& c : kCases) {
        for (int i = 0; i < 2; ++i) {
            units[i].entry.SetBravery(c.bravery[i]);
            units[i].entry.SetWar(c.war[i]);
            units[i].troops = c.troops[i];
        }
        // Asks for the chance itself, so neither a roll nor the tick plays a part.
        EXPECT_EQ(GetDuelAcceptChance(units[0], units[1]), c.chance)
            << c.bravery[0] << "+" << c.bravery[1] << " war " << c.war[0] << "/" << c.war[1];
    }
}

} // namespace

// A gain is coded by how it was won: by a special, a large sum or a small one. When the other side
// gains, the code is 3 higher: 0 becomes 3. The second chapter comes from looking at the same bout
// with the two plays swapped.
TEST(DuelMovieTest, TheBoutsOutcomeChoosesTheMoviesTwoChapters)
{
    struct Case {
        const char* what;
        DuelPlay me, other;
        int changes[2];
        int code, first, second;
    };
    // The sums stand on both sides of the line between small and large: 7 counts as small, 11 and
    // 12 as large.
    const DuelPlay strikeSeven = Play(0, {3, 4}, kDuelStrike);
    const DuelPlay plainTwelve = Play(0, {5, 7});
    const DuelPlay plainEleven = Play(0, {5, 6});
    const DuelPlay plainSeven = Play(0, {3, 4});
    const Case cases[] = {
        {"me gains with a special", strikeSeven, plainTwelve, {20, -20}, 0, 10, 14},
        {"me gains with a large sum", plainTwelve, plainEleven, {20, -20}, 1, 8, 14},
        {"me gains with a small sum", plainSeven, plainTwelve, {20, -20}, 2, 6, 14},
        {"the other gains with a special", plainTwelve, strikeSeven, {-20, 20}, 3, 11, 15},
        {"even, me with a special", strikeSeven, plainTwelve, {0, 0}, 6, 10, 12},
        {"even, my sum larger", plainTwelve, plainEleven, {0, 0}, 8, 8, 13},
        {"even, my sum larger than a small one", plainTwelve, plainSeven, {0, 0}, 9, 6, 13},
        {"even, my sum smaller", plainEleven, plainTwelve, {0, 0}, 10, 9, 13},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GetDuelOutcomeCode(c.me, c.other, c.changes[0], c.changes[1]), c.code) << c.what;
        int chapters[2] = {};
        GetDuelOutcomeChapters(c.me, c.other, c.changes, chapters);
        EXPECT_EQ(chapters[0], c.first) << c.what;
        EXPECT_EQ(chapters[1], c.second) << c.what << ": the plays swapped";
    }
    // Equal sums: a seeded coin between 12 and 14, one higher for the other's small sum.
    const int coin = GetDuelOutcomeCode(plainSeven, plainSeven, 5, 5);
    EXPECT_TRUE(coin == 13 || coin == 15) << coin;
    EXPECT_EQ(GetDuelOutcomeCode(plainSeven, plainSeven, 5, 5), coin) << "both machines see the same coin";

    // The kinds count up from 9, adding 2 when the first flag is false and 1 when the second is.
    EXPECT_EQ(GetDuelMovieKind(true, true), 9);
    EXPECT_EQ(GetDuelMovieKind(true, false), 10);
    EXPECT_EQ(GetDuelMovieKind(false, true), 11);
    EXPECT_EQ(GetDuelMovieKind(false, false), 12);
}

// The weighty flag or a strike lifts only a winning mark, from 1207 to 1210. A counter moves every
// mark up a step, since it gains by losing: losing and even types show 1207 and a winning type
// 1208, and the weighty flag adds nothing there.
TEST_F(SingleCombatTest, TheMatchupMarkWeighsTheTypeAgainstEachOpponentCard)
{
    // The ring: 0 beats 1, 1 beats 2, 2 beats 0; a type against itself is even.
    struct Case {
        const char* what;
        int type, opponent, special, weighty, icon;
    };
    const Case cases[] = {
        {"a winning type", 0, 1, kDuelEmpty, 0, 1207},
        {"a winning type with several cards", 0, 1, kDuelEmpty, 1, 1210},
        {"a winning type with strike", 0, 1, kDuelStrike, 0, 1210},
        {"an even type", 0, 0, kDuelEmpty, 1, 1208},
        {"a losing type", 0, 2, kDuelEmpty, 0, 1209},
        {"a losing type with strike", 0, 2, kDuelStrike, 1, 1209},
        {"counter wants to lose: a losing type", 0, 2, kDuelCounter, 1, 1207},
        {"counter wants to lose: an even type", 1, 1, kDuelCounter, 0, 1207},
        {"counter wants to lose: a winning type", 1, 2, kDuelCounter, 0, 1208},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GetDuelMatchupIcon(c.type, c.opponent, c.special, c.weighty), c.icon) << c.what;
    }
}

TEST(DuelLooksTest, SexPairsAndTheHandsValuesBySpecial)
{
    // The first flag counts 2 and the second 1, so swapping the fighters gives a different pair
    // number.
    EXPECT_EQ(GetDuelSexPair(true, true), 3);
    EXPECT_EQ(GetDuelSexPair(true, false), 2);
    EXPECT_EQ(GetDuelSexPair(false, true), 1);
    EXPECT_EQ(GetDuelSexPair(false, false), 0);
    // Whatever the strike's power in the rules, the hand shows doubled and zeroed values.
    EXPECT_EQ(GetDuelDisplayFactor(kDuelStrike), 2);
    EXPECT_EQ(GetDuelDisplayFactor(kDuelCounter), 0);
    EXPECT_EQ(GetDuelDisplayFactor(kDuelEmpty), 1);
}

// The mask has one bit per side, so 2 means side 1 and 1 means side 0. It counts only while the
// battle window is open, and with no bit set the side parameter decides.
TEST(SingleCombatMovieTest, TheDuellistsSwapWhenTheOpenBattleIsWatchedFromSideOne)
{
    EXPECT_FALSE(AreBattleSidesSwapped()) << "no battle";
    CBtlSceneManager* scene = CreateBattleSceneManager();
    // Set before the window opens, so that opening is the only thing that changes between the next
    // two checks.
    scene->State().playerSideMask = 2;
    EXPECT_FALSE(AreBattleSidesSwapped()) << "the battle window is not open";
    scene->Open();
    EXPECT_TRUE(AreBattleSidesSwapped());
    scene->State().playerSideMask = 1;
    EXPECT_FALSE(AreBattleSidesSwapped());
    scene->State().playerSideMask = 0; // an unattended battle: the side it was run for
    scene->State().sideParameter = 1;
    EXPECT_TRUE(AreBattleSidesSwapped());
    // Closed and then destroyed, so later tests again start without a battle.
    scene->Close();
    DestroyBattleSceneManager();
}

// The duel panels' portraits keep the face's own colours: whole at alpha 255, half over black at 128.
TEST(DuelFaceTest, APortraitIsDrawnInItsOwnColours)
{
    constexpr int kSize = 4;
    constexpr int kFace = 12;
    CQorvuSurface sheet;
    ASSERT_TRUE(sheet.AllocDibPlanes(kSize, kSize, false, nullptr));
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            // Red rises along x, green along y and blue along the diagonal, so swapped channels or
            // a flipped picture would show. The largest values are 0xB0, 0x88 and 0xA0, so no
            // channel spills into the next.
            sheet.Pixels()[y * sheet.Pitch() + x] = 0xFF000000u | uint32_t(0x20 + 0x30 * x) << 16 |
                                                    uint32_t(0x10 + 0x28 * y) << 8 | uint32_t(0x40 + 0x10 * (x + y));
        }
    }
    InstalledFaceCache faces;
    // The cache holds a pointer to the sheet, which therefore has to outlive its use.
    faces.faces[kFace] = InstalledFaceCache::Face{&sheet, FaceRect{0, 0, kSize, kSize}};
    UseFaceCache(&faces);
    struct AlphaCase {
        uint32_t alpha;
        int halved;
    };
    for (const AlphaCase c : {AlphaCase{255, 0}, AlphaCase{128, 1}}) {
        CQorvuSurface canvas;
        ASSERT_TRUE(canvas.AllocDibPlanes(kSize, kSize, false, nullptr));
        // Over opaque black the background adds nothing, so alpha 128 should leave about half of
        // each channel: 0xB0 becomes 0x58.
        canvas.FillRect(Rect{0, 0, kSize, kSize}, 0, 0xFF000000u);
        ASSERT_EQ(PutCanvasFace(&canvas, Rect{0, 0, kSize, kSize}, kFace, c.alpha), 1);
        for (int y = 0; y < kSize; ++y) {
            for (int x = 0; x < kSize; ++x) {
                const uint32_t want = sheet.Pixels()[y * sheet.Pitch() + x];
                const uint32_t got = canvas.Pixels()[y * canvas.Pitch() + x];
                // Covers the three colour channels only; the canvas's alpha byte is not compared.
                for (int shift = 0; shift < 24; shift += 8) {
                    const int w = int(want >> shift & 0xFF) >> c.halved;
                    const int g = int(got >> shift & 0xFF);
                    // One step of difference is allowed, because 128 / 255 is not exactly a half
                    // and blending may round differently from the shift.
                    EXPECT_LE(std::abs(g - w), 1)
                        << "alpha " << c.alpha << " at " << x << "," << y << " channel " << shift;
                }
            }
        }
    }
    // The installed cache is a local object, so it is taken out of use before it and the sheet go
    // out of scope.
    ResetFaceCache();
}
