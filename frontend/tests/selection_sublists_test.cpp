// The sub-lists a details window opens inside a selection, over the small world (info's details
// tests walk from a force's details into its cities and back, and confirm in its officers).
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "frontend/tests/selection_list_fixture.h"
#include "info/list_context.h"
#include "info/pick_state.h"
#include "info/selection_flow.h"
#include "info/tests/clicking_lists.h"
#include "ovgl/memory_allocator.h"
#include "ui/tests/display_fixture.h"
#include "ui/view/view.h"
#include "world/city.h"
#include "world/district.h"
#include "world/force.h"
#include "world/person.h"
#include "world/person_tables.h"
#include "world/reference_tables.h"
#include "world/sort.h"
#include "world/tests/world_fixture.h"

namespace {

class SelectionSubListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitSelectionContext();
        ResetScriptedSelection();
        ResetSortContext();
        BuildSmallWorld();
        m_block.assign(1u << 20, 0);
        m_heap.Initialize(m_block.data(), m_block.size(), 4, 4, 16);
        m_state = PickState();
        ResetPickState(m_state);
        m_state.itemAllocator = &m_heap;
        // Readings that sort apart from the ids.
        const char* readings[][2] = {{"0", "d"}, {"1", "a"}, {"2", "c"}, {"3", "b"}, {"31", "e"}};
        for (const auto& r : readings) {
            GetPerson(std::stoi(r[0]))->SetNameReading(r[1]);
        }
    }
    void TearDown() override
    {
        InitSelectionContext();
        ResetScriptedSelection();
    }

    // Ids of the filled items (by the kind's own id), and the array handed back.
    std::vector<int> Fill(CObject* parent, int32_t parentType, int32_t childType)
    {
        PickItem* items = nullptr;
        const uint32_t n = FillSubList(m_state, parent, parentType, childType, &items);
        std::vector<int> ids;
        for (uint32_t i = 0; i < n; ++i) {
            EXPECT_EQ(items[i].enabled, 1);
            EXPECT_EQ(items[i].selected, 0);
            ids.push_back(IdOf(childType, items[i].object));
        }
        if (items != nullptr) {
            m_heap.Free(items);
        }
        EXPECT_EQ(n == 0, items == nullptr) << "no array for an empty sub-list";
        return ids;
    }
    static int IdOf(int32_t type, CObject* object)
    {
        switch (type) {
        case 28:
            return static_cast<CCity*>(object)->GetIndex();
        case 35:
            return static_cast<CDistrict*>(object)->GetIndex();
        case 78:
            return static_cast<CPerson*>(object)->GetId();
        case 61:
            return static_cast<CItem*>(object)->GetIndex();
        case 81:
            return static_cast<CRank*>(object)->GetId();
        default:
            return -1;
        }
    }
    static void MakeItem(int index, int kind, int holder, int ownerForce)
    {
        CItem* item = GetItem(index);
        item->SetName("I"); // its first word marks the item in use
        item->SetIndex(index);
        item->SetKind(kind);
        item->SetHolder(holder);
        item->SetOwnerForce(ownerForce);
    }

    std::vector<uint8_t> m_block;
    ovgl::CMemoryAllocator m_heap;
    PickState m_state;
};

TEST_F(SelectionSubListTest, EachParentListsItsChildrenInTheListsOrder)
{
    // Items: 4 and 2 held by force 0's officers (kinds 3, 1), 7 the force's own (kind 1), 9 force 1's.
    MakeItem(4, 3, 2, -1);
    MakeItem(2, 1, 0, -1);
    MakeItem(7, 1, -1, 0);
    MakeItem(9, 0, 10, -1);
    // Ranks 0-4 valid with grade r; the ruler holds 4; 1 is not grantable.
    for (int r = 0; r < 5; ++r) {
        CRank* rank = GetRank(r);
        rank->SetSortKey(r | (10 - r) << 8); // the id byte; the sort key falls as r rises
        rank->SetName("R");                  // its first word marks the rank in use
        rank->SetGrade(r);
    }
    GetRank(1)->SetNotGrantable(true);
    GetPerson(0)->SetRankField(4);
    SetRankListForce(-2);

    struct Case {
        CObject* parent;
        int32_t parentType, childType;
        std::vector<int> ids;
    };
    const Case cases[] = {
        {GetForce(0), 43, 35, {0, 1}},       {GetForce(0), 43, 28, {0, 1, 2}},
        {GetForce(0), 43, 78, {1, 3, 2, 0}}, // serving officers by reading; the captive is not one
        {GetForce(0), 43, 61, {2, 7, 4}},    // by kind, then index: the held and the force's own
        {GetForce(0), 43, 81, {4, 3, 2, 0}}, // grantable ones and the ruler's, by the rank sort key
        {GetDistrict(0), 35, 28, {0, 1}},    {GetDistrict(0), 35, 78, {3, 2, 0}},
        {GetDistrict(1), 35, 78, {1}},       {GetCity(0), 28, 78, {0, 31}}, // serving, then free, then captive
        {GetCity(1), 28, 78, {2, 3}},                                       // the governor first
        {GetCity(5), 28, 78, {30}},          {GetPerson(2), 78, 61, {4}},
        {GetPerson(3), 78, 61, {}},          {GetCity(0), 28, 61, {}}, // no such sub-list
        {GetForce(0), 43, 43, {}},           {nullptr, 43, 28, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Fill(c.parent, c.parentType, c.childType), c.ids) << c.parentType << " -> " << c.childType;
    }
    EXPECT_EQ(GetRankListForce(), 0) << "the rank columns relate to the force";
    EXPECT_EQ(m_heap.GetUsedSize(), 0u);
}

// The selection flow over the real list windows of the small world, clicked by the player.
class SelectionListWindowTest : public SelectionListTest {
protected:
    void SetUp() override
    {
        SelectionListTest::SetUp();
        m_state = PickState();
        ResetPickState(m_state);
        m_state.itemAllocator = &m_heap;
    }

    PickState m_state;
};

// With the mask on, an officer's details are his dictionary page. A marked row clicked in a list
// of several choices whose row click opens the details is let go, so the list hands back one past
// its rows: the run ends there, as every details step does, rather than going back to the list.
TEST_F(SelectionListWindowTest, AMaskedOfficersDetailsPastTheListEndTheRun)
{
    static int s_maskLists;
    s_maskLists = 0;
    GetClickingLists().script = [](const ShownPick&) {
        // Shown again: leave rather than loop.
        return s_maskLists++ == 0 ? Mark({}) : Leave();
    };
    m_state.mask = 1;
    PickItem items[2] = {{GetPerson(0), 1, 1}, {GetPerson(1), 1, 0}};
    EXPECT_EQ(RunSelectionFlow(nullptr, m_state, kPickModeList, kPickTypeOfficers, items, 2, 0, 2, 3, nullptr, 0, 2,
                               &m_heap, &m_heap, -1, -1, nullptr, -1),
              -1);
    EXPECT_EQ(s_maskLists, 1) << "the run ended instead of reopening the list";
    EXPECT_EQ(m_heap.GetUsedSize(), 0u);
}

// A list shown over its owner hides the owner while it is open (the owner's plates showed behind
// the editor's pickers) and shows it again after; without the option, or hidden already, the
// owner is left as it was.
TEST_F(SelectionListWindowTest, AListOverItsOwnerHidesTheOwnerWhileOpen)
{
    struct Case {
        int overOwner;
        bool shownBefore;
        bool shownDuring;
    };
    static CView* s_owner;
    static int s_ownerShownDuringList;
    GetClickingLists().script = [](const ShownPick&) {
        s_ownerShownDuringList = s_owner->IsVisible() ? 1 : 0;
        return Leave();
    };
    for (const Case c : {Case{1, true, false}, Case{0, true, true}, Case{1, false, false}}) {
        CView owner;
        owner.SetVisible(c.shownBefore ? 1 : 0);
        s_owner = &owner;
        s_ownerShownDuringList = -1;
        ResetPickState(m_state);
        m_state.itemAllocator = &m_heap;
        m_state.overOwner = c.overOwner;
        PickItem items[1] = {{GetPerson(0), 1, 0}};
        EXPECT_EQ(RunSelectionFlow(&owner, m_state, kPickModeList, kPickTypeOfficers, items, 1, 0, 1, 0, nullptr,
                                   0x58000, 2, &m_heap, &m_heap, -1, -1, nullptr, -1),
                  -1);
        EXPECT_EQ(s_ownerShownDuringList, c.shownDuring ? 1 : 0) << "over owner " << c.overOwner;
        EXPECT_EQ(owner.IsVisible(), c.shownBefore) << "over owner " << c.overOwner;
    }
}

} // namespace
