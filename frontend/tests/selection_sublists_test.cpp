// The sub-lists a details window opens inside a selection, over the small world (info's details
// tests walk from a force's details into its cities and back).
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "info/list_context.h"
#include "info/pick_state.h"
#include "info/selection_flow.h"
#include "info/tests/scripted_selection_presenter.h"
#include "ovgl/memory_allocator.h"
#include "ui/view/view.h"
#include "world/city.h"
#include "world/district.h"
#include "world/force.h"
#include "world/person.h"
#include "world/person_tables.h"
#include "world/record_bits.h"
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
            return int(static_cast<CRank*>(object)->GetRecord()[0]);
        default:
            return -1;
        }
    }
    static void MakeItem(int index, int kind, int holder, int ownerForce)
    {
        CItem* item = GetItem(index);
        CRecordView(item->GetRecord()).SetWord(1, 1);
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
        CRecordView rank(GetRank(r)->GetRecord());
        rank.SetWord(0, uint32_t(r | (10 - r) << 8)); // the id byte; the sort key falls as r rises
        rank.SetWord(1, 1);
        rank.SetBits(8, 16, 5, uint32_t(r));
    }
    CRecordView(GetRank(1)->GetRecord()).SetBits(8, 21, 1, 1);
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

// A confirmation reported at a deeper level, whose list (the force's four officers) is longer
// than the caller's one force: the copy-back writes nothing past the caller's count.
int s_deeperCalls = 0;
uint32_t s_deeperCount = 0;
int32_t SubListThenConfirm(PickState& state, int32_t, PickItem*, uint32_t count, int32_t, int32_t, int32_t, int32_t,
                           int32_t, uint32_t, const void*, CView*)
{
    if (s_deeperCalls++ == 0) {
        state.nextTypeCode = 78;
        SetPickResult(kPickResultSubList);
        return 0;
    }
    s_deeperCount = count;
    SetPickResult(kPickResultExtraConfirm);
    return int32_t(count) - 1;
}

TEST_F(SelectionSubListTest, ADeeperConfirmationNeverWritesPastTheCallersArray)
{
    ScriptSelection().list = &SubListThenConfirm;
    s_deeperCalls = 0;
    PickItem items[2] = {{GetForce(0), 1, 0}, {GetForce(1), 7, 7}}; // the second is past the count
    int32_t extra = 0;
    const int32_t index = RunSelectionFlow(nullptr, m_state, kPickModeList, 43, items, 1, 1, 1, 0, nullptr, 0, 2,
                                           &m_heap, &m_heap, -1, -1, &extra, -1);
    EXPECT_EQ(s_deeperCount, 4u) << "the deeper list had more lines";
    EXPECT_EQ(index, 3) << "no caller item matched: the presentation's index stays";
    EXPECT_EQ(ScriptSelection().lists, (std::vector<int32_t>{43, 78}));
    EXPECT_EQ(items[1].object, GetForce(1));
    EXPECT_EQ(items[1].enabled, 7);
    EXPECT_EQ(items[1].selected, 7);
    EXPECT_EQ(m_heap.GetUsedSize(), 0u);
}

// With the mask on, an officer's details are his dictionary page; a cursor past the list ends the
// run there, as every details step does, rather than going back to the list.
int s_maskListCalls = 0;
int32_t DetailsOfAMissingLine(PickState&, int32_t, PickItem*, uint32_t count, int32_t, int32_t, int32_t, int32_t,
                              int32_t, uint32_t, const void*, CView*)
{
    if (++s_maskListCalls > 1) {
        SetPickResult(kPickResultCancel); // shown again: leave rather than loop
        return -1;
    }
    SetPickResult(kPickResultShowDetails);
    return int32_t(count); // one past the end
}

TEST_F(SelectionSubListTest, AMaskedOfficersDetailsPastTheListEndTheRun)
{
    ScriptSelection().list = &DetailsOfAMissingLine;
    s_maskListCalls = 0;
    m_state.mask = 1;
    PickItem items[2] = {{GetPerson(0), 1, 0}, {GetPerson(1), 1, 0}};
    EXPECT_EQ(RunSelectionFlow(nullptr, m_state, kPickModeList, kPickTypeOfficers, items, 2, 1, 1, 0, nullptr, 0, 2,
                               &m_heap, &m_heap, -1, -1, nullptr, -1),
              -1);
    EXPECT_EQ(s_maskListCalls, 1) << "the run ended instead of reopening the list";
    EXPECT_EQ(m_heap.GetUsedSize(), 0u);
}

// A list shown over its owner hides the owner while it is open (the owner's plates showed behind
// the editor's pickers) and shows it again after; without the option, or hidden already, the
// owner is left as it was.
bool s_ownerShownDuringList = false;
CView* s_listOwner = nullptr;
int32_t SeesTheOwner(PickState&, int32_t, PickItem*, uint32_t, int32_t, int32_t, int32_t, int32_t, int32_t, uint32_t,
                     const void*, CView* owner)
{
    s_listOwner = owner;
    s_ownerShownDuringList = owner != nullptr && owner->IsVisible();
    SetPickResult(kPickResultCancel);
    return -1;
}

TEST_F(SelectionSubListTest, AListOverItsOwnerHidesTheOwnerWhileOpen)
{
    ScriptSelection().list = &SeesTheOwner;
    struct Case {
        int overOwner;
        bool shownBefore;
        bool shownDuring;
    };
    for (const Case c : {Case{1, true, false}, Case{0, true, true}, Case{1, false, false}}) {
        CView owner;
        owner.SetVisible(c.shownBefore ? 1 : 0);
        ResetPickState(m_state);
        m_state.itemAllocator = &m_heap;
        m_state.overOwner = c.overOwner;
        PickItem items[1] = {{GetPerson(0), 1, 0}};
        s_listOwner = nullptr;
        EXPECT_EQ(RunSelectionFlow(&owner, m_state, kPickModeList, kPickTypeOfficers, items, 1, 0, 1, 0, nullptr,
                                   0x58000, 2, &m_heap, &m_heap, -1, -1, nullptr, -1),
                  -1);
        EXPECT_EQ(s_listOwner, &owner);
        EXPECT_EQ(s_ownerShownDuringList, c.shownDuring) << "over owner " << c.overOwner;
        EXPECT_EQ(owner.IsVisible(), c.shownBefore) << "over owner " << c.overOwner;
    }
}

} // namespace
