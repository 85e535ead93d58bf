// The user match's set-up from the service's match data: sides, decks, names, seed and map.
#include "online/scenes/user_match_window.h"

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/bytes.h"
#include "online/scenes/online_main_manager.h"
#include "online/scenes/online_user_store.h"
#include "online/scenes/online_world_copy.h"
#include "online/scenes/qorvu_net.h"
#include "online/scenes/tests/scripted_user_match_battle.h"

namespace {

// One row of the set-up test. The expected side and game seed stand beside the ids and the host
// flag they are derived from.
struct MatchCase {
    const char* what;
    int host;
    uint32_t ownId, otherId;
    int16_t otherCard0; // the opponent's first card (1000 and above: no card)
    int ownSide;
    int gameSeed;
};

// The own user record and the match answer are written straight into the store, so
// FillUserMatchSetup runs on them without a service or a connection.
class UserMatchSetupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The store is reached through the net object, so the net is set up first; each test then
        // starts from a newly initialised store.
        GetQorvuNet().SetUp(nullptr);
        InitUserDataStore(GetQorvuNet().Store());
    }

    // Writes the name at byte 0 and the id at byte 160 of a zeroed record, so a name shorter than
    // its field is terminated by the zeros after it.
    static void SetOwnUser(uint32_t id, const char* name)
    {
        std::vector<uint8_t> user(1024, 0);
        std::memcpy(user.data(), name, std::strlen(name));
        host::WriteLE32(user.data() + 160, id);
        CopyOnlineWorldRecord(OnlineWorldRecord::kUser, user.data());
    }
    static uint8_t* Match() { return GetQorvuNet().Store()->matchResult; }
    // Builds a match answer with three own cards (10, 11, 12) and two opponent cards (otherCard0,
    // 20). The other slots hold -1, written as 0xFFFF and read back as a signed 16-bit number.
    // Levels are written for the empty slots too, so a reader has to go by the card and not by the
    // level.
    static void WriteMatch(int host, uint32_t otherId, int16_t otherCard0, int stage)
    {
        uint8_t* m = Match();
        std::memset(m, 0, kMatchResultBytes);
        host::WriteLE32(m + 388, otherId);
        m[369] = uint8_t(host);
        m[370] = uint8_t(stage);
        std::memset(m + 160, 0xAB, 16);
        std::memset(m + 240, 'N', 127); // a name without its terminator inside the field
        for (int slot = 0; slot < 6; ++slot) {
            host::WriteLE16(m + 408 + 2 * slot, uint16_t(slot < 3 ? 10 + slot : -1));
            host::WriteLE32(m + 420 + 4 * slot, 7);
            host::WriteLE16(m + 448 + 2 * slot, uint16_t(slot == 0 ? otherCard0 : slot < 2 ? 20 : -1));
            host::WriteLE32(m + 460 + 4 * slot, 9);
        }
    }
    CScriptedUserMatchBattle m_battle;
};

// The seed rows traced: 0x0005 + 0x0007 gives 12; 0x4000 + 0x4001 gives 0x8001, which is -32767 as
// a signed 16-bit number and is clamped to 0; 0x7FFF0001 and 0x00010002 add only 1 + 2 and give 3.
TEST_F(UserMatchSetupTest, TheHostPlaysSideZeroAndTheSeedIsTheClampedSumOfBothIds)
{
    // clang-format off
    const MatchCase cases[] = {
        {"host",                      1, 0x00010005, 0x00020007, 30,   0, 12},
        {"guest",                     0, 0x00010005, 0x00020007, 30,   1, 12},
        {"a sum above 0x7FFF is negative as signed: 0", 1, 0x4000, 0x4001, 30, 0, 0},
        {"the low halves only",       0, 0x7FFF0001, 0x00010002, 30,   1, 3},
        {"an opponent card of 1000 is no card", 1, 5, 6, 1000, 0, 11},
    };
    // clang-format on
    for (const MatchCase& c : cases) {
        SetOwnUser(c.ownId, "OWNNAME");
        WriteMatch(c.host, c.otherId, c.otherCard0, 2);
        UserMatchPlan plan;
        int32_t side = -1;
        OnlineBattleResult result;
        ASSERT_EQ(FillUserMatchSetup(&plan, &side, &result, m_battle), 1) << c.what;
        EXPECT_EQ(side, c.ownSide) << c.what;
        EXPECT_EQ(plan.gameSeed, c.gameSeed) << c.what;
        // The plan keeps the sum unclamped as well: in the third row seedSum is 0x8001 while
        // gameSeed is 0.
        EXPECT_EQ(plan.seedSum, uint16_t((c.ownId & 0xFFFF) + (c.otherId & 0xFFFF))) << c.what;
        EXPECT_EQ(plan.mapId, 47) << c.what << ": stage 2 is the third special field";
        const UserMatchSide& own = plan.sides[c.ownSide];
        const UserMatchSide& other = plan.sides[1 - c.ownSide];
        EXPECT_EQ(own.userId, c.ownId);
        EXPECT_STREQ(own.name, "OWNNAME");
        EXPECT_EQ(own.cards[0], 10);
        EXPECT_EQ(own.cards[3], -1);
        EXPECT_EQ(own.levels[0], 7);
        EXPECT_EQ(other.userId, c.otherId);
        EXPECT_EQ(other.cards[0], c.otherCard0 < 1000 ? c.otherCard0 : -1) << c.what;
        EXPECT_EQ(std::strlen(other.name), 20u) << "the opponent's name is cut to 20 characters";
        // The result record: each side's user id and its units' card ids (empty: 0xFFFF).
        const uint8_t* ownBytes = result.bytes + kBattleSideBytes * c.ownSide;
        const uint8_t* otherBytes = result.bytes + kBattleSideBytes * (1 - c.ownSide);
        EXPECT_EQ(host::ReadLE32(ownBytes + 96), c.ownId);
        EXPECT_EQ(host::ReadLE32(otherBytes + 96), c.otherId);
        EXPECT_EQ(host::ReadLE16(ownBytes), 10);
        EXPECT_EQ(host::ReadLE16(ownBytes + kBattleUnitBytes * 3), kEmptyUnitId);
        EXPECT_EQ(host::ReadLE16(otherBytes), c.otherCard0 < 1000 ? uint16_t(c.otherCard0) : kEmptyUnitId);
    }
}

// A zeroed block has opponent id 0, which means that no match was made. The side keeps its -1
// because the function returns before it writes to its outputs.
TEST_F(UserMatchSetupTest, WithoutAMadeMatchNothingIsFilled)
{
    std::memset(Match(), 0, kMatchResultBytes);
    UserMatchPlan plan;
    int32_t side = -1;
    OnlineBattleResult result;
    EXPECT_EQ(FillUserMatchSetup(&plan, &side, &result, m_battle), 0);
    EXPECT_EQ(side, -1);
    EXPECT_TRUE(m_battle.calls.empty()) << "no battle is set up without a match";
}

// Troops are set for a used slot of each side and for an empty one. The record must take the first
// two at their own side and slot and write 0 for the third, whatever the battle reported for it.
TEST_F(UserMatchSetupTest, TheBattlesTroopsGoIntoTheResultRecordAndARefusedSetupFails)
{
    SetOwnUser(5, "A");
    WriteMatch(1, 6, 30, 0);
    m_battle.troops[0][0] = 1200;
    m_battle.troops[1][1] = 900;
    m_battle.troops[0][4] = 700; // an empty slot: no troops in the record
    UserMatchPlan plan;
    int32_t side = -1;
    OnlineBattleResult result;
    ASSERT_EQ(FillUserMatchSetup(&plan, &side, &result, m_battle), 1);
    EXPECT_EQ(host::ReadLE16(result.bytes + 2), 1200);
    EXPECT_EQ(host::ReadLE16(result.bytes + kBattleSideBytes + kBattleUnitBytes + 2), 900);
    EXPECT_EQ(host::ReadLE16(result.bytes + kBattleUnitBytes * 4 + 2), 0);
    // The same match data is used again, so the second result can only come from the battle's
    // refusal.
    m_battle.setupAnswer = 0;
    EXPECT_EQ(FillUserMatchSetup(&plan, &side, &result, m_battle), 0);
    EXPECT_EQ(m_battle.calls, (std::vector<std::string>{"FillSetup", "FillSetup"}));
}

// Fills the record as before a battle, writes over it as the battle would, and checks that the
// summary still has the starting figures, which come from the copy kept in result.start.
TEST_F(UserMatchSetupTest, AFinishedMatchGivesTheAfterBattleViewItsStartingAndRemainingFigures)
{
    SetOwnUser(5, "A");
    WriteMatch(0, 6, 30, 0);      // the guest: own side 1
    m_battle.troops[1][0] = 1200; // own first card
    m_battle.troops[1][1] = 800;
    m_battle.troops[0][0] = 900; // the opponent's
    UserMatchPlan plan;
    int32_t side = -1;
    OnlineBattleResult result;
    ASSERT_EQ(FillUserMatchSetup(&plan, &side, &result, m_battle), 1);
    ASSERT_EQ(side, 1);
    // The reserve comes from the parameter table, so the test reads it from the record instead of
    // assuming a number.
    const int32_t reserve = int32_t(host::ReadLE32(result.bytes + kBattleSideBytes + 100));
    // The battle's writing, over the unit rows the window filled.
    uint8_t* own = result.bytes + kBattleSideBytes;
    uint8_t* other = result.bytes;
    host::WriteLE32(own, 650);      // troops killed, over the card id and the starting troops
    own[8] = 1;                     // the opponent's unit it wiped out
    host::WriteLE32(own + 12, 700); // troops now
    host::WriteLE32(own + kBattleUnitBytes, 250);
    host::WriteLE32(own + kBattleUnitBytes + 12, 0);
    host::WriteLE32(other, 1800);
    host::WriteLE32(other + 12, 0);
    // What is left of the reserve counts as troops left: 700 in the first unit and 30 here make
    // the 730 expected below.
    host::WriteLE32(own + 104, 30);
    host::WriteLE32(other + 104, 0);
    host::WriteLE16(own + 112, 3);
    host::WriteLE16(other + 112, 0xFFFF);
    // The winner's user id: 5 is the own id given to BuildUserMatchSummary, so the own side has
    // won.
    host::WriteLE32(result.bytes + 256, 5);
    host::WriteLE16(result.bytes + 282, 41);

    AfterBattleSummary s;
    BuildUserMatchSummary(result, 5, &s);
    EXPECT_EQ(s.ownWon, 1);
    EXPECT_EQ(s.otherWon, 0);
    EXPECT_EQ(s.ownTroopsStart, 1200 + 800 + reserve);
    EXPECT_EQ(s.ownTroopsLeft, 700 + 30);
    EXPECT_EQ(s.otherTroopsStart, 900 + 0 + reserve) << "the opponent's second card has no troops here";
    EXPECT_EQ(s.otherTroopsLeft, 0);
    // Officers are counted from the cards the match gave: own 10, 11 and 12, the opponent's 30 and
    // 20. The third own card counts although it has no troops.
    EXPECT_EQ(s.ownOfficers, 3);
    EXPECT_EQ(s.otherOfficers, 2);
    EXPECT_EQ(s.otherOfficersLeft, 2 - 1);
    EXPECT_EQ(s.ownSecretPlan, 3);
    EXPECT_EQ(s.otherSecretPlan, -1) << "no plan used";
    EXPECT_EQ(s.timeLeft, 41);
}

} // namespace
