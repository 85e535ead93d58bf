// The move, summon and transport dialogs over the small world, their picks clicked in the real
// lists by the candidates they mark.
#include "strategy/commands/travel_dialogs.h"

#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "game/game.h"
#include "game/game_ports.h"
#include "info/list_column.h"
#include "info/list_context.h"
#include "info/pick_state.h"
#include "info/tests/clicking_lists.h"
#include "info/tests/scripted_selection_presenter.h"
#include "strategy/commands/command_exec.h"
#include "strategy/commands/command_picks.h"
#include "ui/tests/display_fixture.h"
#include "world/action_unit.h"
#include "world/city.h"
#include "world/district.h"
#include "world/force.h"
#include "world/person.h"
#include "world/rules/city_distance.h"
#include "world/tests/world_fixture.h"

namespace {

// Stays filled after a pick, so a second list opened without a new assignment would be answered
// with the same objects. Tests therefore set it just before the Pick call it is meant for, and
// SetUp empties it because it outlives a single test.
std::vector<const CObject*> s_marks; // the objects the next pick marks

// The same script answers officer and city lists alike, since the marks are plain objects. An
// empty s_marks leaves the list, which is how the last two tests open lists without choosing
// anything.
PickAnswer ScriptedPick(const ShownPick&)
{
    return s_marks.empty() ? Leave() : Mark(s_marks);
}

// What the last officer pick would have shown first, and the destination its months were taken to.
const int* s_firstColumns = nullptr;
// Starts at -2 because -1 is what GetCommandTargetCity gives when no destination is set. A pick
// that never ran can thus be told from one that ran without a destination.
int s_targetCity = -2;

// Reads the state while the list is open, because the destination is cleared once the pick returns
// and could not be checked from the test body. Only the pointer to the columns is kept, not a
// copy; a list without pages records null, which the tests assert against before indexing.
PickAnswer PageRecordingPick(const ShownPick& shown)
{
    const auto* pages = static_cast<const ListColumnPage*>(shown.pages);
    s_firstColumns = pages != nullptr ? pages[0].columns : nullptr;
    s_targetCity = GetCommandTargetCity();
    return ScriptedPick(shown);
}

// What the map of the last city pick would have marked and measured from.
CObject* s_subject = nullptr;
int s_subjectType = -2;
int s_relation = -2;
int s_origin = -2;
int s_dialogId = -2;

// The context object, the origin city and the dialog id exist just for the length of the pick, so
// they are copied here before the answer is given. The tests compare these copies with the same
// getters afterwards to show that the values were withdrawn.
PickAnswer SubjectRecordingPick(const ShownPick& shown)
{
    s_subject = GetSelectionContext().contextObject;
    s_subjectType = GetSelectionContext().contextTypeCode;
    s_relation = shown.relation;
    s_origin = GetCommandOriginCity();
    s_dialogId = GetTopDialogId();
    const auto* pages = static_cast<const ListColumnPage*>(shown.pages);
    s_firstColumns = pages != nullptr ? pages[0].columns : nullptr;
    return ScriptedPick(shown);
}

class TravelDialogsTest : public DisplayTest {
protected:
    // The world is built before the hop tables are refreshed, since the distances are worked out
    // from its cities. ScriptedPick is the starting script; a test that wants to record what a
    // list shows replaces it after this has run.
    void SetUp() override
    {
        DisplayTest::SetUp();
        MakeDisplay(1280, 720);
        BuildSmallWorld();
        ResetGameForTests();
        ResetGamePorts();
        RefreshCityHopTables();
        ResetCommandExec();
        GetForce(fixture::kPlayerForce)->SetPlayer(false); // nothing waits for a click
        InstallClickingLists().script = &ScriptedPick;
        SetOfficerPickPage(kOfficerPageMain);
        s_marks.clear();
    }
    void TearDown() override
    {
        ResetScriptedSelection();
        ResetGamePorts();
        DisplayTest::TearDown();
    }
    // A template because the dialogs share no base that is relied on here, just the members
    // m_candidates and m_candidateCount. The result is a row in the list, not a person number, and
    // -1 means the person is not offered.
    template <class T> static int IndexOf(const T& dialog, int person)
    {
        for (int i = 0; i < dialog.m_candidateCount; ++i) {
            if (dialog.m_candidates[i] == person) {
                return i;
            }
        }
        return -1;
    }
};

TEST_F(TravelDialogsTest, AMoveNeedsATargetAndOfficersAndSendsEachInHisOwnRecord)
{
    auto dialog = std::make_unique<CIdouCmdDialog>();
    dialog->Init(1);
    ASSERT_EQ(dialog->m_candidateCount, 2); // persons 2 and 3
    ASSERT_GE(dialog->m_cityCount, 2);
    // EndOk is tried at three stages of the same dialog: with nothing chosen, with officers but no
    // target, and with both. The result stays 0 until the last, so a refused confirmation must
    // leave the dialog usable.
    dialog->EndOk();
    EXPECT_EQ(dialog->m_dialogResult, 0) << "nobody chosen: no confirmation";

    s_marks = {GetPerson(dialog->m_candidates[0]), GetPerson(dialog->m_candidates[1])};
    dialog->PickOfficers();
    EXPECT_EQ(dialog->m_selectedCount, 2);
    dialog->EndOk();
    EXPECT_EQ(dialog->m_dialogResult, 0) << "no target yet";

    // cityTwo is the row that city 2 has in the offered list, not the city number. The loop keeps
    // the old value on rows that do not match, so -1 survives if city 2 is not offered and the
    // assertion stops the test before the row is used.
    int cityTwo = -1;
    for (int i = 0; i < dialog->m_cityCount; ++i) {
        cityTwo = dialog->m_cities[i] == 2 ? i : cityTwo;
    }
    ASSERT_GE(cityTwo, 0);
    s_marks = {GetCity(dialog->m_cities[cityTwo])};
    dialog->PickTarget(0);
    // The value held is the city number, whatever row the city had in the list. The request's
    // targetCity and the turns from city 1 to city 2 are compared with the same number.
    EXPECT_EQ(dialog->m_targetCityIndex, 2);
    EXPECT_EQ(dialog->m_turns, GetCommandTurns(1, 2));
    dialog->EndOk();
    ASSERT_EQ(dialog->m_dialogResult, 1);
    EXPECT_EQ(dialog->m_request.count, 2);
    EXPECT_EQ(dialog->m_request.targetCity, 2);

    IssueIdou(dialog->m_request);
    for (int person : {2, 3}) {
        ASSERT_NE(GetPerson(person)->GetActionUnit(), nullptr);
        EXPECT_EQ(GetPerson(person)->GetActionUnit()->GetTarget(), 2);
    }
    // Both officers go to city 2 by one request, yet the two pointers must differ: sharing a
    // record would tie one officer's journey to the other's.
    EXPECT_NE(GetPerson(2)->GetActionUnit(), GetPerson(3)->GetActionUnit());
}

TEST_F(TravelDialogsTest, ACommanderIsDeselectedForAnotherCorpsCityAndComesBackForHisOwn)
{
    auto dialog = std::make_unique<CIdouCmdDialog>();
    dialog->Init(0);      // the ruler, corps 0's commander
    dialog->m_warned = 1; // the warning waits for a click; it was given already
    ASSERT_EQ(dialog->m_candidateCount, 1);
    s_marks = {GetPerson(dialog->m_candidates[0])};
    dialog->PickOfficers();
    ASSERT_EQ(dialog->m_selectedCount, 1);
    int other = -1;
    int own = -1;
    // The conditional expression chooses which variable is assigned, so a row in district 0 goes
    // into own and a row in another district into other. With several cities of a kind the last
    // row wins; the assertions below make sure both kinds were found before they index m_cities.
    for (int i = 0; i < dialog->m_cityCount; ++i) {
        const int district = GetCity(dialog->m_cities[i])->GetDistrictIndex();
        (district == 0 ? own : other) = i;
    }
    ASSERT_GE(other, 0);
    ASSERT_GE(own, 0);
    s_marks = {GetCity(dialog->m_cities[other])};
    // A single choice of city has two effects on the commander: he drops out of the selection (1
    // to 0) and his row is disabled, so he could not simply be marked again for this target.
    dialog->PickTarget(1);
    EXPECT_EQ(dialog->m_selectedCount, 0);
    EXPECT_EQ(dialog->m_officerEnabled[0], 0);
    s_marks = {GetCity(dialog->m_cities[own])};
    dialog->PickTarget(0);
    EXPECT_EQ(dialog->m_officerEnabled[0], 1) << "his own corps' city takes him again";
    // The earlier selection was lost with the other corps' city, so he is picked afresh here.
    // EndOk then has both an officer and a target to accept.
    s_marks = {GetPerson(dialog->m_candidates[0])};
    dialog->PickOfficers();
    EXPECT_EQ(dialog->m_selectedCount, 1);
    dialog->EndOk();
    EXPECT_EQ(dialog->m_dialogResult, 1);
}

// The warning that a commander stays in his corps is given once a run, when another corps' city
// bars him, whether or not he was chosen.
TEST_F(TravelDialogsTest, ACommanderBarredByAnotherCorpsCityIsWarnedOfOnceAChosenOrNot)
{
    auto dialog = std::make_unique<CIdouCmdDialog>();
    dialog->Init(0); // the ruler, corps 0's commander, not chosen
    ASSERT_EQ(dialog->m_candidateCount, 1);
    int other = -1;
    int own = -1;
    for (int i = 0; i < dialog->m_cityCount; ++i) {
        (GetCity(dialog->m_cities[i])->GetDistrictIndex() == 0 ? own : other) = i;
    }
    ASSERT_GE(other, 0);
    ASSERT_GE(own, 0);
    // The order of the two picks matters. His own corps' city comes first and must leave m_warned
    // at 0, so the 1 seen later can come only from the second city. No officer is picked in this
    // test, which is what separates it from the one above.
    s_marks = {GetCity(dialog->m_cities[own])};
    dialog->PickTarget(0);
    EXPECT_EQ(dialog->m_warned, 0) << "his own corps' city bars nobody";
    s_marks = {GetCity(dialog->m_cities[other])};
    dialog->PickTarget(0);
    EXPECT_EQ(dialog->m_officerEnabled[0], 0);
    EXPECT_EQ(dialog->m_warned, 1) << "barred though not chosen";
}

TEST_F(TravelDialogsTest, ASummonOffersOnlyWhoMayComeAndConfirmsWithSomeoneChosen)
{
    auto dialog = std::make_unique<CYobiyoseCmdDialog>();
    dialog->Init(1);
    EXPECT_EQ(IndexOf(*dialog, 1), -1) << "corps 1's commander stays";
    const int ruler = IndexOf(*dialog, 0);
    ASSERT_GE(ruler, 0);
    // s_marks is still empty and no list was opened, so this confirms with nobody chosen. The
    // summon dialog has no target to pick: the city passed to Init is the destination.
    dialog->EndOk();
    EXPECT_EQ(dialog->m_dialogResult, 0);
    s_marks = {GetPerson(0)};
    dialog->PickOfficers();
    dialog->EndOk();
    ASSERT_EQ(dialog->m_dialogResult, 1);
    YobiyoseRequest request;
    dialog->GetRequest(&request);
    EXPECT_EQ(request.count, 1);
    EXPECT_EQ(request.targetCity, 1);
    IssueYobiyose(request);
    ASSERT_NE(GetPerson(0)->GetActionUnit(), nullptr);
    EXPECT_EQ(GetPerson(0)->GetActionUnit()->GetTarget(), 1);
}

TEST_F(TravelDialogsTest, ATransportKeepsItsAmountsWithinTheLimitsAndBarsACommanderFromEntering)
{
    // The stock of the source city bounds what can be loaded. With 3 rams in the city, the request
    // for 99 below must end at the limit for rams, which may not exceed 3.
    GetCity(1)->SetTroops(5000);
    GetCity(1)->SetRams(3);
    YusouRequest request;
    request.sourceCity = 1;
    request.targetCity = 2; // corps 1
    auto dialog = std::make_unique<CYusouCmdDialog>();
    dialog->Init(request);
    ASSERT_EQ(dialog->m_candidateCount, 2);
    dialog->UpdateControls();
    EXPECT_EQ(dialog->m_limits[0], 0) << "no leader, nothing to carry";
    dialog->EndOk();
    EXPECT_EQ(dialog->m_dialogResult, 0);

    // Both candidates are marked on purpose. The sum of the two selection flags must be 1,
    // whichever of them is taken, so the test does not depend on their order.
    s_marks = {GetPerson(dialog->m_candidates[0]), GetPerson(dialog->m_candidates[1])};
    dialog->PickLeader();
    EXPECT_EQ(dialog->m_officerSelected[0] + dialog->m_officerSelected[1], 1) << "one leader only";
    // Amounts are clamped at both ends rather than rejected: 99 becomes m_limits[1] and -5 becomes
    // 0. Index 1 is the rams, as the comparison with out.rams further down shows.
    dialog->SetAmount(1, 99);
    EXPECT_EQ(dialog->m_amounts[1], dialog->m_limits[1]);
    EXPECT_LE(dialog->m_amounts[1], 3);
    dialog->SetAmount(0, -5);
    EXPECT_EQ(dialog->m_amounts[0], 0);
    dialog->SetReturn(0);
    EXPECT_EQ(dialog->m_returnFlag, 0) << "no commander leads: he may enter";
    dialog->EndOk();
    ASSERT_EQ(dialog->m_dialogResult, 1);
    YusouRequest out;
    ASSERT_EQ(dialog->GetRequest(&out), 1);
    EXPECT_EQ(out.rams, dialog->m_amounts[1]);
    EXPECT_EQ(out.food, 0) << "rams alone cost no food";
    EXPECT_EQ(out.returnFlag, 0);

    // The commander of the source's corps cannot stay in another corps' city.
    GetDistrict(0)->SetCommander(2);
    // A new dialog is opened after person 2 has become commander. With him as leader, SetReturn(0)
    // leaves the flag at 1, whereas the same call in the first dialog, led by no commander, set it
    // to 0.
    auto second = std::make_unique<CYusouCmdDialog>();
    second->Init(request);
    s_marks = {GetPerson(2)};
    second->PickLeader();
    second->SetReturn(0);
    EXPECT_EQ(second->m_returnFlag, 1);
}

TEST_F(TravelDialogsTest, OfficerListsLeadWithTheMonthsToTheDestinationOrTheLeadersPost)
{
    GetClickingLists().script = &PageRecordingPick;
    ResetListContext();
    auto move = std::make_unique<CIdouCmdDialog>();
    move->Init(1);
    // The target is written straight into the dialog instead of going through PickTarget, so no
    // city list opens and the recorder sees the officer list alone.
    move->m_targetCityIndex = 2;
    move->PickOfficers();
    ASSERT_NE(s_firstColumns, nullptr);
    EXPECT_EQ(s_firstColumns[1], 103) << "実行期間 first";
    EXPECT_EQ(s_targetCity, 2);
    EXPECT_EQ(GetCommandTargetCity(), -1) << "the destination is cleared after the list";

    auto summon = std::make_unique<CYobiyoseCmdDialog>();
    summon->Init(1);
    // The column check by itself would also hold for the pointer recorded from the move dialog.
    // The recorded city changing from 2 to 1 is what shows that the summon's own list was opened.
    summon->PickOfficers();
    ASSERT_NE(s_firstColumns, nullptr);
    EXPECT_EQ(s_firstColumns[1], 103);
    EXPECT_EQ(s_targetCity, 1) << "the summoning city";

    YusouRequest request;
    request.sourceCity = 1;
    request.targetCity = 2;
    auto transport = std::make_unique<CYusouCmdDialog>();
    transport->Init(request);
    // Although the request names city 2, the leader's list is given no destination, so -1 is
    // recorded. Its page leads with column 29 instead of 103.
    transport->PickLeader();
    ASSERT_NE(s_firstColumns, nullptr);
    EXPECT_EQ(s_firstColumns[1], 29) << "身分 first";
    EXPECT_EQ(s_targetCity, -1);
}

TEST_F(TravelDialogsTest, CityPicksMarkTheSourceCityAndMeasureCommandOrConvoyTurnsFromIt)
{
    GetClickingLists().script = &SubjectRecordingPick;
    auto move = std::make_unique<CIdouCmdDialog>();
    move->Init(1);
    move->PickTarget(1);
    EXPECT_EQ(s_subject, GetCity(1));
    EXPECT_EQ(s_subjectType, kPickTypeCities);
    EXPECT_EQ(s_relation, kCityPickCommandTurns);
    // As a list its first page leads with the months the command needs from the source city (column
    // 48): the 関連 page of the name alone said nothing of the cities offered.
    s_firstColumns = nullptr;
    move->PickTarget(0);
    ASSERT_NE(s_firstColumns, nullptr);
    EXPECT_EQ(s_firstColumns[0], 0);
    EXPECT_EQ(s_firstColumns[1], 48);
    EXPECT_EQ(s_origin, 1) << "the months are measured from the source city";
    EXPECT_EQ(GetCommandOriginCity(), -1) << "and the origin does not outlive the pick";
    EXPECT_EQ(GetSelectionContext().contextObject, nullptr) << "the subject is withdrawn after the pick";
    EXPECT_EQ(GetSelectionContext().contextTypeCode, -1);

    s_relation = -2;
    // The recorded columns and origin still hold the values of the move dialog here. Column 45 in
    // place of 48 tells the convoy's list from the earlier one, and s_relation was put back to -2
    // for the same purpose.
    RunYusou(nullptr, nullptr, 1); // nothing marked: the player left the pick
    EXPECT_EQ(s_subject, GetCity(1));
    EXPECT_EQ(s_relation, kCityPickTransportTurns);
    ASSERT_NE(s_firstColumns, nullptr);
    EXPECT_EQ(s_firstColumns[1], 45) << "a convoy's months first";
    EXPECT_EQ(s_origin, 1);
    EXPECT_EQ(s_dialogId, 7) << "the list is titled 輸送 (its plate stood empty)";
    EXPECT_NE(GetTopDialogId(), 7) << "and the id is removed after it";
    EXPECT_EQ(TakeCityPickRelation(), kCityPickAlone) << "the relation never outlives its pick";
    EXPECT_EQ(GetSelectionContext().contextTypeCode, -1);
}

} // namespace
