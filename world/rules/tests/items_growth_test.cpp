/*
 * Exercises the rules for what people gain and what gets recorded: ability growth, learned skills,
 * achievement points, dropped items and recollection records. Each test sets the balance
 * parameters or raw record fields it depends on, calls one rule several times and reads the result
 * back from the shared world. Notices collect in m_port across calls, so a test that wants to see
 * silence has to clear them first.
 */
#include "world/rules/items_growth.h"

#include <algorithm>

#include "world/rules/tests/rules_fixture.h"

namespace {

TEST_F(WorldRulesTest, GrowthNeverLiftsAnAbilityAboveTheCap)
{
    SetParam(443, 20);
    SetParam(444, 95);
    CPerson* p = GetPerson(2); // base leadership 60
    // The 50 points asked for are cut to parameter 443, so growth stops at 20. With the base then
    // raised to 90, 90 + 20 is already past the 95 of parameter 444: the next call adds nothing,
    // but does not take back the growth already there.
    GrowPersonAbility(0, 0, 2, 50, -1, 0, 1);
    EXPECT_EQ(p->GetGrowth(0), 20);
    p->SetBaseLeadership(90);
    GrowPersonAbility(0, 0, 2, 50, -1, 0, 0);
    EXPECT_EQ(p->GetGrowth(0), 20);
    EXPECT_TRUE(Has(m_port.notices, 5147));
    EXPECT_TRUE(Has(m_port.notices, 5148));
    m_port.notices.clear();
    // With -1 for the growth and 12 for the skill only the skill is learned. The notices were
    // cleared just before, so the empty list speaks for this call alone.
    GrowPersonAbility(0, 0, 2, -1, 12, 0, 0);
    EXPECT_TRUE(p->HasOwnSkill(12));
    EXPECT_TRUE(m_port.notices.empty());
}

// The chronicle's total unlocks special officers 1162-1164 once it reaches balance parameter 424;
// counter 19 is not in the total, and a later point shows nothing more.
TEST_F(WorldRulesTest, TheAchievementTotalUnlocksTheLastThreeSpecialOfficersOnceAndSavesIt)
{
    CScriptedProgressPort progress;
    // The earlier bests are set far above the few points given below, so no counter or total here
    // can pass its old record.
    for (int counter = 0; counter < 20; ++counter) {
        progress.best[counter] = 100;
    }
    progress.bestTotal = 2000;
    const auto unlocked = [&](int id) { return progress.unlocked.count(id) != 0; };
    SetParam(424, 3);
    const int player = GetPlayerForce()->GetIndex();
    for (int k = 0; k < 5; ++k) {
        AddAchievementPoint(player, 19); // never counted
    }
    AddAchievementPoint(fixture::kForceB, 0); // not the player's
    AddAchievementPoint(player, 0);
    // Only counters 0 and 4 have counted so far, which makes 2, one short of the 3 needed. The
    // same counter may add to the total again: the next point on 4 completes it.
    AddAchievementPoint(player, 4);
    EXPECT_FALSE(unlocked(1162)) << "a total of 2";
    EXPECT_FALSE(Has(m_port.notices, 5028));
    AddAchievementPoint(player, 4);
    for (int id : {1162, 1163, 1164}) {
        EXPECT_TRUE(unlocked(id)) << id;
    }
    EXPECT_EQ(progress.saves, 1);
    EXPECT_EQ(std::count(m_port.notices.begin(), m_port.notices.end(), 5028), 1);
    for (int id = 1150; id < 1162; ++id) {
        EXPECT_FALSE(unlocked(id)) << id << " is another group's";
    }
    AddAchievementPoint(player, 7);
    EXPECT_EQ(std::count(m_port.notices.begin(), m_port.notices.end(), 5028), 1) << "once";
    EXPECT_EQ(progress.saves, 1);
}

TEST_F(WorldRulesTest, ADroppedItemLandsInTheSameSeededCityWithinAMonth)
{
    CRecordView(GetItem(12)->GetRecord()).SetWord(1, 1);
    // With -1 for the person the item is dropped. The city comes from a seeded draw that takes the
    // item's number, so handing item 12 to person 1 and dropping it again leads back to the same
    // city.
    TransferItem(12, -1, -1, 0);
    const int city = GetItem(12)->GetCityIndex();
    EXPECT_EQ(city, SeededRandom(39, 12, 0, 0, 0));
    TransferItem(12, 1, -1, 0);
    TransferItem(12, -1, -1, 0);
    EXPECT_EQ(GetItem(12)->GetCityIndex(), city);
    EXPECT_EQ(GetItem(12)->GetState(), 0);
    // The last argument decides the state of an item without a holder: 0 leaves it in state 0, 1
    // puts it in state 2.
    TransferItem(12, -1, -1, 1);
    EXPECT_EQ(GetItem(12)->GetState(), 2);
}

TEST_F(WorldRulesTest, RecollectionsCutTextsAndDropComputerRecordsFirst)
{
    CKaisouDataElement* table = GetKaisouDataTable();
    for (int i = 0; i < 120; ++i) {
        // Every slot gets its own index and 0xFF in the next eight bits, which makes it free to
        // take: the first record added below lands in slot 0.
        CRecordView r(table->GetKaisouData(i)->GetRecord());
        r.SetBits(0, 0, 9, uint32_t(i));
        r.SetBits(0, 9, 8, 0xFF);
    }
    CRecordView kind(GetKaisouDataKindTable()->GetKaisouDataKind(9)->GetRecord());
    kind.SetWord(1, 1);
    // This field limits kind 9 to two records, so the third one added has to push one out.
    kind.SetBits(8, 0, 6, 2);
    GetGameData()->SetElapsedMonths(1);
    AddKaisouRecord(9, 0, 0, 0, 1, 0, "ABCDEFGHIJKLM", nullptr, nullptr);
    const char* stored = reinterpret_cast<const char*>(table->GetKaisouData(0)->GetRecord() + 176);
    // Thirteen letters go in and twelve are kept, followed by the terminator.
    EXPECT_STREQ(stored, "ABCDEFGHIJKL");
    GetGameData()->SetElapsedMonths(2);
    AddKaisouRecord(9, 1, 3, 10, 0, 0, "B", nullptr, nullptr);
    GetGameData()->SetElapsedMonths(3);
    // The kind is full here. "B", added with 0 as its fifth argument, gives way although the
    // record in slot 0 is older; "C" takes over slot 1, and that slot keeps its index 1.
    AddKaisouRecord(9, 1, 3, 10, 1, 0, "C", nullptr, nullptr);
    EXPECT_EQ(CountKaisouOfKind(9), 2);
    EXPECT_STREQ(reinterpret_cast<const char*>(table->GetKaisouData(0)->GetRecord() + 176), "ABCDEFGHIJKL");
    EXPECT_STREQ(reinterpret_cast<const char*>(table->GetKaisouData(1)->GetRecord() + 176), "C");
    EXPECT_EQ(CRecordView(table->GetKaisouData(1)->GetRecord()).Bits(0, 0, 9), 1u);
}

} // namespace
