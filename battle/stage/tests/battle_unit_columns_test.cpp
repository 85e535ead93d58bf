// The battle units' table over units made here, led by officers of the default data.
#include "battle/stage/battle_unit_columns.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "battle/sim/pooled_list.h"
#include "battle/sim/unit_formation.h"
#include "info/battle_unit_columns.h"
#include "info/message_rows.h"
#include "info/tests/info_fixture.h"
#include "ovgl/memory_allocator.h"
#include "world/force.h"
#include "world/gunzei.h"
#include "world/person.h"
#include "world/person_tables.h"
#include "world/record_bits.h"

namespace {

// Fixture of three units with slots 0, 1 and 2 and troops of 1000, 2000 and 3000. Units 0 and 1
// are bound to officers. Unit 2 never goes through Bind, so the tests use it as the unit without a
// leader.
class BattleUnitColumnsTest : public InfoDataTest {
protected:
    void SetUp() override
    {
        InfoDataTest::SetUp();
        // Needs the base set-up first. TearDown takes the table away again before the base data
        // goes.
        InstallBattleUnitTable();
        for (int i = 0; i < 3; ++i) {
            m_units[i].slot = i;
            m_units[i].troops = 1000 * (i + 1);
            m_units[i].soldiers = &m_soldier; // in use
        }
        // Officers with tactics for the first two units.
        for (const PickItem& item : m_items) {
            const CPerson* p = static_cast<const CPerson*>(item.object);
            // Both indexes must be 0 or more because the leader test looks up the officer's
            // tactics and his force's ruler with them. The size check stops the collection at two.
            if (p->GetTacticsIndex() >= 0 && p->GetForceIndex() >= 0 && m_leaders.size() < 2) {
                m_leaders.push_back(p);
            }
        }
        // A failed ASSERT returns from SetUp here, before the loop below would index leaders that
        // were not found.
        ASSERT_EQ(m_leaders.size(), 2u) << "the default data has officers with tactics";
        for (int i = 0; i < 2; ++i) {
            Bind(i, m_leaders[i]->GetId());
        }
    }

    void TearDown() override
    {
        SetBattleUnitTable(nullptr);
        InfoDataTest::TearDown();
    }

    // The entry has to be rebuilt on this unit's own bytes before the setters run, since they
    // write through it. The troop type is taken from the officer, so the id must belong to an
    // existing person.
    void Bind(int unit, int leader)
    {
        m_units[unit].entry = BattleUnitEntry(m_entries[unit].data());
        m_units[unit].entry.SetInUse(true);
        m_units[unit].entry.SetLeaderId(leader);
        m_units[unit].entry.SetOwnTroopType(GetPerson(leader)->GetHeikaIndex());
    }

    static std::string Text(int column, const CUnitFormation& u)
    {
        const char* t = GetBattleUnitColumn(column)->getText(&u);
        // A std::string must not be built from a null pointer. The marker also keeps a null text
        // distinct from an empty one, which several tests expect.
        return t != nullptr ? t : "<null>";
    }

    // Sorts the three units by a column and gives their slots in order.
    std::vector<int> Sorted(int column, int direction)
    {
        std::vector<PickItem> rows(3);
        for (int i = 0; i < 3; ++i) {
            // A list row carries any object; the table casts it back.
            rows[size_t(i)].object = reinterpret_cast<CObject*>(&m_units[i]);
        }
        // Direction 1 sorts by the column's rule as is and 0 reverses it, as the expectations of
        // the sort test show.
        EXPECT_EQ(SortListRows(rows.data(), 3, GetBattleUnitColumn(column), direction), 1);
        std::vector<int> slots;
        for (const PickItem& r : rows) {
            // The same cast in reverse: the row's object pointer is really a unit. The slot
            // identifies it, because SetUp gave unit i slot i.
            slots.push_back(reinterpret_cast<const CUnitFormation*>(r.object)->slot);
        }
        return slots;
    }

    CUnitSoldier m_soldier{};
    std::array<std::array<uint8_t, BattleUnitEntry::kBytes>, 3> m_entries{};
    CUnitFormation m_units[3];
    std::vector<const CPerson*> m_leaders;
};

TEST_F(BattleUnitColumnsTest, TableHasItsColumnsAndPages)
{
    for (int c = 0; c < kBattleUnitColumnCount; ++c) {
        EXPECT_GT(GetBattleUnitColumn(c)->width, 0) << c;
        EXPECT_LE(GetBattleUnitColumn(c)->align, 2) << c;
    }
    // The terminator follows the last column, and stands for any column outside the table.
    for (int c : {kBattleUnitColumnCount, kBattleUnitColumnCount + 1, -1}) {
        // One past the end, two past the end and a negative index must all give the terminator, so
        // a wrong index yields an empty title and no text function instead of a read outside the
        // table.
        const ListColumnDef* end = GetBattleUnitColumn(c);
        EXPECT_EQ(end->width, -1) << c;
        EXPECT_STREQ(end->title, "") << c;
        EXPECT_EQ(end->getText, nullptr) << c;
    }
    const ListColumnPage* pages = GetBattleUnitPages();
    // ASSERT, because the lines below index both pages.
    ASSERT_EQ(CountListPages(pages), 2);
    EXPECT_STREQ(pages[0].title, "関連");
    EXPECT_EQ(CountPageColumns(pages[0]), 8);
    EXPECT_STREQ(pages[1].title, "戦法");
    EXPECT_EQ(CountPageColumns(pages[1]), 4);
}

TEST_F(BattleUnitColumnsTest, LeaderColumnsReadTheOfficerAndHisTactics)
{
    const CPerson* p = m_leaders[0];
    const CUnitFormation& u = m_units[0];
    const std::string name = p->GetFullName();
    EXPECT_EQ(Text(0, u), name + "隊");
    EXPECT_EQ(Text(1, u), name);
    // Column 0 shows a name but carries the leader's id as its value, and -1 for a unit without a
    // leader.
    EXPECT_EQ(GetBattleUnitColumn(0)->getValue(&u), p->GetId());
    EXPECT_EQ(Text(3, u), "1000");
    const CTactics* t = static_cast<const CTactics*>(GetTacticsTable()->GetTactics(p->GetTacticsIndex()));
    EXPECT_EQ(Text(10, u), t->GetName());
    // The cost is shown in tenths by integer division: a cost of 125 would read 12.
    EXPECT_EQ(Text(11, u), std::to_string(t->GetCommandCost() / 10));
    EXPECT_EQ(Text(12, u), t->GetDescription());
    EXPECT_EQ(Text(6, u), GetForce(p->GetForceIndex())->GetRulerFullName());
    EXPECT_EQ(Text(41, u), std::to_string(p->GetFaceId()));
    EXPECT_EQ(Text(45, u), "0");

    // A unit without a leader: "隊" alone and empty officer texts.
    const CUnitFormation& bare = m_units[2];
    EXPECT_EQ(Text(0, bare), "隊");
    for (int c : {1, 2, 6, 10, 11, 12, 36, 37, 43}) {
        EXPECT_EQ(Text(c, bare), "") << c;
    }
    EXPECT_EQ(GetBattleUnitColumn(0)->getValue(&bare), -1);
}

TEST_F(BattleUnitColumnsTest, StateColumnsReadTheirBitsAndTheFateHasAPrecedence)
{
    CUnitFormation& u = m_units[0];
    // Three flags at once. Bit 1 stays clear, so column 14 shows its cross while column 18 shows
    // the circle for bit 2.
    u.flags = (1u << 2) | kUnitLeaderEscaped | kUnitLeaderCaptured;
    EXPECT_EQ(Text(18, u), "○") << "bit 2";
    EXPECT_EQ(Text(14, u), "×") << "bit 1";
    EXPECT_EQ(Text(42, u), "退却") << "retreated before captured";
    // Together with the cases around it this fixes the order of column 42: escaped, then captured,
    // then killed, then normal.
    u.flags = kUnitLeaderCaptured | kUnitLeaderKilled;
    EXPECT_EQ(Text(42, u), "捕縛");
    u.flags = kUnitLeaderKilled;
    EXPECT_EQ(Text(42, u), "死亡");
    u.flags = 0;
    EXPECT_EQ(Text(42, u), "通常");
    EXPECT_EQ(Text(44, u), "○");

    // The unit record of the leader names who took him.
    CButai* record = GetButai(m_leaders[0]->GetId());
    // The captor is kept in the record found by the leader's id, not in the unit's flags, so
    // column 43 changes although the flags are still 0. Setting -1 empties it again.
    record->SetCapturer(m_leaders[1]->GetId());
    EXPECT_EQ(Text(43, u), std::string(m_leaders[1]->GetFullName()) + "隊");
    record->SetCapturer(-1);
    EXPECT_EQ(Text(43, u), "");
}

TEST_F(BattleUnitColumnsTest, SortsKeepTheirRules)
{
    // Recovery counter: 0 or less shows 1 and sorts with the ones.
    m_units[0].disengageTime = 1;
    m_units[1].disengageTime = 0;
    // The stored counters are 1, 0, 3 but the shown ones are 1, 1, 3. Sorting the stored values
    // would give slots 1, 0, 2; the expected 0, 1, 2 needs the shown values and a stable sort.
    m_units[2].disengageTime = 3;
    EXPECT_EQ(Text(22, m_units[1]), "1");
    EXPECT_EQ(Sorted(22, 1), (std::vector<int>{0, 1, 2})) << "equal shown values keep their order";

    // Missing troops first as is, last on the first (reversed) click.
    m_units[1].troops = -1;
    // Troops are 1000, -1 and 3000, so ascending order gives slots 1, 0, 2 and the reverse gives
    // 2, 0, 1.
    EXPECT_EQ(Sorted(3, 1), (std::vector<int>{1, 0, 2}));
    EXPECT_EQ(Sorted(3, 0), (std::vector<int>{2, 0, 1}));

    // The number sorts descending as is, so the first click lists the lowest first.
    EXPECT_EQ(Sorted(45, 1), (std::vector<int>{2, 1, 0}));
    EXPECT_EQ(Sorted(45, 0), (std::vector<int>{0, 1, 2}));
}

TEST_F(BattleUnitColumnsTest, TheFoughtUnitIsNamedAsTheTarget)
{
    // This array is local while the units belong to the fixture, so the pointer to it is cleared
    // at the end of the test.
    ActionState states[kActionStateRecords];
    m_units[0].actionStates.records = states;
    m_units[0].actionStates.Push(kActionFightUnit, nullptr, nullptr, &m_units[1]);
    EXPECT_EQ(Text(40, m_units[0]), std::string(m_leaders[1]->GetFullName()) + "隊");
    EXPECT_EQ(Text(23, m_units[0]), Text(40, m_units[0]));
    EXPECT_EQ(GetBattleUnitColumn(40)->getValue(&m_units[0]), m_leaders[1]->GetId());
    EXPECT_EQ(Text(40, m_units[1]), "");
    m_units[0].actionStates.records = nullptr;
}

TEST_F(BattleUnitColumnsTest, MessageTextsReachTheBattleUnitOfAUnitRecord)
{
    // The unit list takes its nodes from a pool on this heap, so the heap and the pool must exist
    // before the first Add.
    std::vector<uint8_t> arena(1u << 20);
    ovgl::CMemoryAllocator heap;
    heap.Initialize(arena.data(), arena.size(), 4, 4, 16);
    ASSERT_EQ(InitPooledNodePool(&heap), 1);
    const CButai* record = GetButai(m_leaders[0]->GetId());
    char text[64] = {};
    EXPECT_FALSE(GetMessageRowText(kMsgUnit, record, 0, text, sizeof text)) << "no battle, no unit";

    GetBattleUnitManager()->allUnits.Init();
    // Unit 1 goes in first on purpose. A lookup that just took the head of the list would give the
    // other leader's name and 2000 troops instead of 1000.
    GetBattleUnitManager()->allUnits.Add(&m_units[1], 0, false);
    GetBattleUnitManager()->allUnits.Add(&m_units[0], 0, false);
    GetButai(m_leaders[0]->GetId())->SetLeader(m_leaders[0]->GetId());
    ASSERT_TRUE(GetMessageRowText(kMsgUnit, record, 0, text, sizeof text));
    EXPECT_EQ(std::string(text), std::string(m_leaders[0]->GetFullName()) + "隊");
    EXPECT_EQ(GetMessageRowValue(kMsgUnit, record, 3), 1000);
    // Undone in reverse: the list gives up its nodes, then the pool goes, then the heap lets go of
    // the arena before the vector frees it.
    GetBattleUnitManager()->allUnits.Clear();
    ReleasePooledNodePool();
    heap.DetachBlock();
}

} // namespace
