// The pick state, the dialog-id stack, the start-up tweens and the selection flow's copy-back.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "frontend/startup/startup_anime.h"
#include "frontend/startup/startup_map.h"
#include "frontend/tests/selection_list_fixture.h"
#include "host/clock.h"
#include "host/headless/headless.h"
#include "info/pick_state.h"
#include "info/selection_flow.h"
#include "info/tests/list_then_details.h"
#include "info/tests/scripted_selection_presenter.h"
#include "ovgl/memory_allocator.h"
#include "ui/tests/display_fixture.h"
#include "ui/view/dialog.h"
#include "world/force_colors.h"
#include "world/person.h"
#include "world/person_tables.h"
#include "world/tests/world_fixture.h"

namespace {

// The selection context is shared by all tests, so it is reset on both sides of each one. The
// reset after a test also matters when an ASSERT leaves early, since the context could still point
// at a PickState on the ended test's stack.
class SelectionTest : public ::testing::Test {
protected:
    void SetUp() override { InitSelectionContext(); }
    void TearDown() override { InitSelectionContext(); }
};

// Makes distinct addresses 16 bytes apart, so Obj(2) is 0x1020. No object lives there: the results
// can be compared as pointers but must not be dereferenced.
CObject* Obj(int n)
{
    return reinterpret_cast<CObject*>(uintptr_t(0x1000 + 16 * n));
}

TEST_F(SelectionTest, TheDialogIdStackHolds32AndRemovesTheUpperOfTwo)
{
    EXPECT_EQ(GetTopDialogId(), -1);
    // Pushes 100 to 132. The 32 slots are full after 131, so 132 is dropped rather than pushing
    // out the oldest id.
    for (int i = 0; i < 33; ++i) {
        PushDialogId(100 + i);
    }
    EXPECT_EQ(GetSelectionContext().dialogIdCount, 32);
    EXPECT_EQ(GetTopDialogId(), 131) << "the 33rd push is ignored";
    InitSelectionContext();
    PushDialogId(5);
    PushDialogId(7);
    // The second 5 makes the stack 5, 7, 5, 9. Removing 5 takes the upper one and closes the gap,
    // which leaves 5, 7, 9; taking the lower one would leave 7, 5, 9.
    PushDialogId(5);
    PushDialogId(9);
    RemoveDialogId(5);
    const SelectionContext& c = GetSelectionContext();
    ASSERT_EQ(c.dialogIdCount, 3);
    EXPECT_EQ(c.dialogIds[0], 5);
    EXPECT_EQ(c.dialogIds[1], 7);
    EXPECT_EQ(c.dialogIds[2], 9);
    RemoveDialogId(42); // not stored: unchanged
    EXPECT_EQ(c.dialogIdCount, 3);
    PushTypeDialogId(1, 43);
    // This 28 is the dialog id pushed for type 43, not a type code.
    EXPECT_EQ(GetTopDialogId(), 28);
    PushTypeDialogId(1, 24); // units have no dialog id
    EXPECT_EQ(GetTopDialogId(), 28);
}

TEST_F(SelectionTest, GettersOutsideARunGiveTheirDefaults)
{
    // With no active state there is nowhere to store a result, so the setter answers 0 and the
    // getters below fall back to fixed values instead of reading through a null pointer.
    EXPECT_EQ(SetPickResult(0), 0);
    EXPECT_EQ(GetPickTypeCode(), -1);
    EXPECT_EQ(GetListBackgroundPicture(), 300);
    EXPECT_EQ(GetPickExtraConfirmKind(), -1);
    EXPECT_EQ(GetPickDepth(), 0);
    EXPECT_STREQ(GetPickListText(), "");
    EXPECT_EQ(IsMapPickAvailable(), 0);
    EXPECT_EQ(GetPickButtonHook(), nullptr);
    EXPECT_EQ(GetPickButtonHookArg(), nullptr);
    // Inside a run they read the state; a reset keeps the hook's argument.
    static int s_argument = 0;
    // The state lives on this test's stack while the shared context points at it, so the pointer
    // has to be cleared again before the test returns.
    PickState state;
    state.buttonHook = [](void*, void*, int) {};
    state.buttonHookArg = &s_argument;
    // The reset clears the hook function but not its argument, so code that reuses a state cannot
    // count on the argument being null after a reset.
    ResetPickState(state);
    GetSelectionContext().active = &state;
    EXPECT_EQ(GetPickButtonHook(), nullptr);
    EXPECT_EQ(GetPickButtonHookArg(), &s_argument);
    EXPECT_EQ(GetListBackgroundPicture(), 300);
    GetSelectionContext().active = nullptr;
}

TEST_F(SelectionTest, MapPickIsOnlyForCitiesCorpsAndForces)
{
    PickState state;
    ResetPickState(state);
    // Being allowed is not enough: the type in slot 1 of typeCodes decides as well. The loop
    // leaves the flag on and changes that slot alone, so officers (78) and items (61) are refused
    // because of their type.
    state.mapPickAllowed = 1;
    GetSelectionContext().active = &state;
    for (const int type : {28, 35, 43, 78, 61}) {
        state.typeCodes[1] = type;
        EXPECT_EQ(IsMapPickAvailable(), type == 28 || type == 35 || type == 43 ? 1 : 0) << type;
    }
    GetSelectionContext().active = nullptr;
}

TEST_F(SelectionTest, InitialSelectionOfAnAbsentObjectStoresNoIndexButClearsTheOthers)
{
    PickItem items[3] = {{Obj(0), 1, 0}, {Obj(1), 1, 0}, {Obj(2), 1, 0}};
    PickState state;
    // Stale values, planted so that the clearing can be seen. Slot 1 receives the index of the
    // object that is found, and the slot after it has to drop its 6.
    state.presetIndexes[1] = 5;
    state.presetIndexes[2] = 6;
    SetPickInitialSelection(state, 3, Obj(2), items);
    EXPECT_EQ(state.presetFlag, 1);
    EXPECT_EQ(state.presetIndexes[1], 2);
    // Obj(9) is not among the three items. Slot 1 still holds 2 from the call above, so reading 0
    // shows that a failed search clears the old index instead of keeping it.
    SetPickInitialSelection(state, 3, Obj(9), items);
    EXPECT_EQ(state.presetIndexes[1], 0);
    EXPECT_EQ(state.presetIndexes[2], 0);
}

TEST_F(SelectionTest, TheListTextIsCutToItsBufferAndNeverSplitsACharacter)
{
    PickState state;
    // Longer than the buffer, in one-byte characters: the cut text fills all bytes but the last,
    // which holds the terminator.
    std::string longText(300, 'a');
    SetPickListText(state, longText.c_str());
    EXPECT_EQ(std::strlen(state.texts[2]), size_t(kPickTextBytes - 1));
    std::string kanji;
    for (int i = 0; i < 100; ++i) {
        kanji += "表"; // two bytes each
    }
    // The expected lengths fit a buffer of 128 bytes. 63 two-byte characters take 126, and a 64th
    // would end at 128 with no room for the terminator, so one byte stays unused. With a one-byte
    // letter in front, 1 + 63 x 2 = 127 fills the buffer up to the terminator.
    SetPickListText(state, kanji.c_str());
    EXPECT_EQ(std::strlen(state.texts[2]), size_t(kPickTextBytes - 2)) << "a 64th character would leave no terminator";
    SetPickListText(state, ("a" + kanji).c_str());
    EXPECT_EQ(std::strlen(state.texts[2]), size_t(kPickTextBytes - 1)) << "63 characters after one byte fill it";
}

TEST_F(SelectionListTest, ConfirmCopiesTheFlagsBackByObjectOrByPlace)
{
    CPerson* const p[3] = {GetPerson(0), GetPerson(1), GetPerson(2)};
    // The fields are the object, whether it is enabled and whether it is selected. The third
    // officer starts disabled, and his flag has to stay 0 after the confirm too.
    PickItem items[3] = {{p[0], 1, 0}, {p[1], 1, 0}, {p[2], 0, 0}};
    PickState state;
    ResetPickState(state);
    GetClickingLists().answers = {Mark({p[1]})};
    EXPECT_EQ(RunList(state, items, 3), 1);
    EXPECT_EQ(items[1].selected, 1);
    EXPECT_EQ(items[0].selected + items[2].selected, 0);
    EXPECT_EQ(GetSelectionContext().active, nullptr) << "the run leaves no active state";

    // The list sorts its lines (the names' readings run against the ids): by object the caller's
    // order stays; positional takes the list's.
    p[0]->SetNameReading("c");
    // The readings c, b, a for ids 0, 1, 2 turn the list round, so a line's place in the list and
    // its place in the caller's array differ for the officer marked below.
    p[1]->SetNameReading("b");
    p[2]->SetNameReading("a");
    PickItem byObject[3] = {{p[0], 1, 0}, {p[1], 1, 0}, {p[2], 1, 0}};
    GetClickingLists().script = [](const ShownPick&) { return SortedBy(0, Mark({GetPerson(2)})); };
    // Officer 2 is on the first line of the sorted list, yet the result is 2: when copying back by
    // object, the answer is the place in the caller's own array.
    EXPECT_EQ(RunList(state, byObject, 3), 2);
    ASSERT_EQ(GetClickingLists().shown.size(), 2u);
    EXPECT_EQ(GetClickingLists().shown[1].objects, (std::vector<CObject*>{p[2], p[1], p[0]})) << "sorted by reading";
    EXPECT_EQ(byObject[0].object, p[0]);
    EXPECT_EQ(byObject[2].selected, 1);
    PickItem byPlace[3] = {{p[0], 1, 0}, {p[1], 1, 0}, {p[2], 1, 0}};
    // The flag changes both the answer and the array. The same mark now gives 0, the line in the
    // sorted list, and the caller's items are put into the list's order, so slot 0 holds officer 2
    // instead of officer 0. A caller that sets this must not rely on its old order.
    state.positionalCopyBack = 1;
    EXPECT_EQ(RunList(state, byPlace, 3), 0);
    EXPECT_EQ(byPlace[0].object, p[2]);
    EXPECT_EQ(byPlace[0].selected, 1);
}

TEST_F(SelectionListTest, CancelLeavesTheCallersArrayAndExtraConfirmSetsTheFlag)
{
    PickItem items[2] = {{GetPerson(0), 1, 0}, {GetPerson(1), 1, 0}};
    PickState state;
    ResetPickState(state);
    GetClickingLists().answers = {Leave()};
    // Leaving gives -1, and the caller must not read that as an index. The array keeps the flags
    // it had before the run.
    EXPECT_EQ(RunList(state, items, 2), -1);
    EXPECT_EQ(items[1].selected, 0);
    // The list's extra command, with its row marked.
    state.extraConfirmKind = 0;
    GetClickingLists().script = [](const ShownPick& shown) {
        EXPECT_TRUE(shown.extraShown);
        // Leaves the list if the command is absent, so the run still ends and the expectation
        // above reports the failure.
        return shown.extraShown ? Extra() : Leave();
    };
    // Preselects row 1, so the extra command has a row to act on without a click on one.
    items[1].selected = 1;
    int32_t extra = 0;
    // The two 1s mean different things: the result is the index of the marked row, while extra is
    // the flag saying that the run ended through the extra command.
    EXPECT_EQ(RunList(state, items, 2, &extra), 1);
    EXPECT_EQ(extra, 1);
    EXPECT_EQ(items[1].selected, 1);
}

TEST_F(SelectionListTest, ARunLeavesTheSharedDialogViewAsItFoundIt)
{
    CQorvuDialogView& view = GetGlobalDialogView();
    // Recognisable values to compare with after the run. The shared view belongs to whoever used
    // it before, so a run may change it while open but has to put both fields back.
    view.m_priority = 0x50000;
    view.m_flags = 0x13;
    PickItem items[2] = {{GetPerson(0), 1, 0}, {GetPerson(1), 1, 0}};
    // Confirming and leaving are both tried, since the view has to be restored whichever way the
    // run ends.
    for (const bool confirm : {true, false}) {
        PickState state;
        ResetPickState(state);
        // What the list leaves on the shared view, stacked on it.
        GetClickingLists().script = [confirm](const ShownPick&) {
            GetGlobalDialogView().m_priority = 0x7FFFF;
            // Flips the low four bits, turning 0x13 into 0x1C, so flags that were not restored
            // would show in the comparison after the run.
            GetGlobalDialogView().m_flags ^= 0x0F;
            return confirm ? Mark({GetPerson(0)}) : Leave();
        };
        RunList(state, items, 2);
        EXPECT_EQ(view.m_priority, 0x50000u) << "confirmed " << confirm;
        EXPECT_EQ(view.m_flags, 0x13u) << "confirmed " << confirm;
    }
    // A run that cannot allocate its candidates ends at once, and still gives the view back.
    std::vector<uint8_t> tiny(256, 0);
    // 256 bytes cannot hold 64 candidates: at four bytes, the pointers alone would use them all,
    // before the other fields and the allocator's own needs.
    ovgl::CMemoryAllocator small;
    small.Initialize(tiny.data(), tiny.size(), 4, 4, 16);
    // Differs from the 0x50000 used above, so a value left over from the earlier runs could not
    // pass the last check.
    view.m_priority = 0x1234;
    std::vector<PickItem> many(64, PickItem{GetPerson(0), 1, 0});
    PickState state;
    ResetPickState(state);
    EXPECT_EQ(RunSelectionFlow(nullptr, state, kPickModeList, kPickTypeOfficers, many.data(), 64, 1, 1, 0, nullptr, 0,
                               2, &small, &small, -1, -1, nullptr, -1),
              -1);
    EXPECT_EQ(view.m_priority, 0x1234u);
}

// What a details window reports, and where the selection goes next.
TEST(DetailsStepTest, AWindowsOutcomeLeadsToItsNextStep)
{
    constexpr int kNone = kDetailsNoAction;
    struct Case {
        int32_t kind, option, opened, action, leave, dictionary;
        int32_t result, next;
    };
    // In these rows an action leads to the same kind of list whichever window reports it: 0 to 35,
    // 1 to 28, 2 to 78, 3 to 81 and 4 to 61. Kinds differ in how they treat an action they do not
    // have: 43 with action 9 reports nothing, while 35 with action 0 still reports a sub-list, but
    // with -1 as its kind. Code that opens the sub-list has to be ready for that -1.
    const Case cases[] = {
        // Forces: the five actions open their lists; the plain view (option 1) always ends the run.
        {43, 0, 1, 0, 0, 0, kPickResultSubList, 35},
        {43, 0, 1, 1, 0, 0, kPickResultSubList, 28},
        {43, 0, 1, 2, 0, 0, kPickResultSubList, 78},
        {43, 0, 1, 3, 0, 0, kPickResultSubList, 81},
        {43, 0, 1, 4, 0, 0, kPickResultSubList, 61},
        {43, 0, 1, kNone, 0, 0, kPickResultBackFromDetails, -1},
        {43, 0, 1, kNone, 1, 0, kPickResultCancel, -1},
        {43, 1, 1, kNone, 0, 0, kPickResultCancel, -1},
        {43, 0, 1, 9, 0, 0, kPickResultNone, -1},
        // Corps and cities: their actions, back or leave; any other action still opens a sub-list.
        {35, 0, 1, 1, 0, 0, kPickResultSubList, 28},
        {35, 0, 1, 2, 0, 0, kPickResultSubList, 78},
        {35, 0, 1, 0, 0, 0, kPickResultSubList, -1},
        {35, 1, 1, kNone, 0, 0, kPickResultBackFromDetails, -1},
        {35, 0, 1, kNone, 1, 0, kPickResultCancel, -1},
        {28, 0, 1, 2, 0, 0, kPickResultSubList, 78},
        {28, 0, 1, kNone, 0, 0, kPickResultBackFromDetails, -1},
        {28, 0, 1, kNone, 1, 0, kPickResultCancel, -1},
        // Officers: the items action; the dictionary page never leaves nor opens a list.
        {78, 0, 1, 4, 0, 0, kPickResultSubList, 61},
        {78, 0, 1, kNone, 0, 0, kPickResultBackFromDetails, -1},
        {78, 1, 1, kNone, 1, 0, kPickResultCancel, -1},
        {78, 0, 1, kNone, 1, 1, kPickResultBackFromDetails, -1},
        // Items leave or go back; a row without an item goes back too.
        {61, 0, 1, kNone, 1, 0, kPickResultCancel, -1},
        {61, 0, 1, kNone, 0, 0, kPickResultBackFromDetails, -1},
        {61, 0, 0, kNone, 0, 0, kPickResultBackFromDetails, -1},
        // Online cards and results always go back.
        {76, 0, 1, kNone, 1, 0, kPickResultBackFromDetails, -1},
        {82, 0, 1, kNone, 1, 0, kPickResultBackFromDetails, -1},
        // No window, or a kind without details: nothing is reported and the run ends.
        {28, 0, 0, kNone, 0, 0, kPickResultNone, -1},
        {92, 0, 1, kNone, 0, 0, kPickResultNone, -1},
    };
    for (const Case& c : cases) {
        // No row expects 7, so a call that left next unwritten would fail its row, including the
        // rows whose answer is -1.
        int32_t next = 7;
        const DetailsOutcome outcome{c.opened, 0, c.action, c.leave};
        EXPECT_EQ(GetDetailsStepResult(c.kind, c.option, outcome, c.dictionary, &next), c.result)
            << c.kind << " option " << c.option << " action " << c.action << " leave " << c.leave;
        EXPECT_EQ(next, c.next) << c.kind << " action " << c.action;
    }
}

// A kind without a details window ends the run at the details (info's details tests click the
// windows of the others).
TEST_F(SelectionListTest, AKindWithoutDetailsEndsTheRunAtThem)
{
    CTacticsElement* tactics = GetTacticsTable();
    PickItem items[3] = {
        {tactics->GetTactics(0), 1, 0}, {tactics->GetTactics(1), 1, 0}, {tactics->GetTactics(2), 1, 0}};
    PickState state;
    ResetPickState(state);
    // The counter is shared and outlives a test, so it starts from 0 here.
    s_detailsLists = 0;
    GetClickingLists().script = &ListThenDetails;
    EXPECT_EQ(RunSelectionFlow(nullptr, state, kPickModeList, kPickTypeTactics, items, 3, 1, 1, 3, nullptr, 0, 2,
                               &m_heap, &m_heap, -1, -1, nullptr, -1),
              -1);
    // One list was shown: the run did not come back to it after the details. As the run gave -1,
    // the caller's flags stay as they were.
    EXPECT_EQ(s_detailsLists, 1);
    EXPECT_EQ(items[2].selected, 0);
}

TEST(StartupAnimeTest, ATweenEndsWithTheEndValueTwiceAndAZeroTweenNeverRuns)
{
    host::headless::Reset();
    CStartupAnimeManager tween;
    // A negative duration is taken as 0. Such a tween does not start running, and its Update
    // answers 0, which is also the answer of a tween that is over.
    tween.Init(-5, 255, 0);
    EXPECT_EQ(tween.m_duration, 0);
    tween.Start();
    EXPECT_EQ(tween.IsRunning(), 0);
    EXPECT_EQ(tween.Update(), 0);

    tween.Init(250, 255, 0);
    tween.Start();
    host::headless::AdvanceClock(100);
    ASSERT_EQ(tween.Update(), 1);
    EXPECT_EQ(tween.m_current, 102); // 255 x 100 / 250
    // The clock now stands at 300 of 250, and the value is held at 255 instead of overshooting to
    // 306.
    host::headless::AdvanceClock(200);
    ASSERT_EQ(tween.Update(), 1);
    EXPECT_EQ(tween.m_current, 255);
    // Reaching the end value does not finish the tween. One more Update reports 255 again and sets
    // m_finished, and the one after that answers 0. Code that waits for m_finished therefore gets
    // a last update at the end value.
    EXPECT_EQ(tween.m_finished, 0);
    ASSERT_EQ(tween.Update(), 1);
    EXPECT_EQ(tween.m_finished, 1);
    EXPECT_EQ(tween.m_current, 255);
    EXPECT_EQ(tween.Update(), 0);

    // Runs the same tween from 255 back to 0 without a new Init. Halfway, the distance covered is
    // 127.5, cut to 127, so the value is 128 and not 127.
    tween.ResetReverse();
    tween.Start();
    host::headless::AdvanceClock(125);
    tween.Update();
    EXPECT_EQ(tween.m_current, 128); // 255 - 255 x 125 / 250, truncated toward the start
}

TEST(StartupAnimeTest, APointTweensValueLagsOneUpdateBehind)
{
    host::headless::Reset();
    CStartupAnimePointManager point;
    point.Init(100, 50, 0, 0);
    point.SetValueRange();
    point.Start();
    host::headless::AdvanceClock(125);
    ASSERT_EQ(point.Update(), 1);
    EXPECT_EQ(point.m_value, 0) << "the first value is the start value";
    // The position has no lag: halfway through, it is already at half of 100 and half of 50, while
    // the value still shows its start.
    EXPECT_EQ(point.m_curX, 50);
    EXPECT_EQ(point.m_curY, 25);
    host::headless::AdvanceClock(500);
    point.Update();
    // This is the halfway value, 255 / 2 cut to 127, worked out by the first Update and shown by
    // the second, when the position has already arrived. The end value 255 appears one call later,
    // together with m_finished.
    EXPECT_EQ(point.m_value, 127);
    EXPECT_EQ(point.m_curX, 100);
    point.Update();
    EXPECT_EQ(point.m_finished, 1);
    EXPECT_EQ(point.m_value, 255);
}

} // namespace

namespace {

TEST(StartupMapTest, CitiesWithoutAColourAreGreyAndColouredOnesAQuarterOfTheirForceColour)
{
    // The top byte is 0 here but 0x20 for coloured cities, so the two results differ in more than
    // their colour.
    EXPECT_EQ(GetStartupMapTint(-1), 0x00404040u);
    for (const int colour : {0, 5, 47}) {
        const uint32_t c = GetForceColor(colour, 0);
        // Each channel is taken out before it is divided, so no bits spill into its neighbour:
        // 0xFF becomes 0x3F. Dividing the whole word by 4 would move the low bits of red into
        // green and those of green into blue.
        const uint32_t expected =
            0x20000000u | ((c >> 16 & 0xFF) / 4) << 16 | ((c >> 8 & 0xFF) / 4) << 8 | (c & 0xFF) / 4;
        EXPECT_EQ(GetStartupMapTint(colour), expected) << colour;
    }
}

} // namespace
