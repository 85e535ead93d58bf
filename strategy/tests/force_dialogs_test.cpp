// The reward, ranks, organisation and corps dialogs over the small world, their picks made by a
// scripted selection that marks candidates by index.
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "game/game.h"
#include "game/game_ports.h"
#include "info/person_columns.h"
#include "info/rank_columns.h"
#include "info/tests/clicking_lists.h"
#include "info/tests/scripted_selection_presenter.h"
#include "strategy/commands/command_exec.h"
#include "strategy/commands/command_picks.h"
#include "strategy/commands/houbi_dialog.h"
#include "strategy/commands/kanshaku_dialog.h"
#include "strategy/commands/shinsetsu_command.h"
#include "strategy/commands/shinsetsu_dialog.h"
#include "strategy/commands/touyou_dialog.h"
#include "ui/tests/display_fixture.h"
#include "ui/view/view_event.h"
#include "world/city.h"
#include "world/district.h"
#include "world/force.h"
#include "world/game_data.h"
#include "world/person.h"
#include "world/person_tables.h"
#include "world/reference_tables.h"
#include "world/rules/city_distance.h"
#include "world/tests/world_fixture.h"
#include "world/value_text.h"

namespace {

constexpr int kPlayer = fixture::kPlayerForce;

std::vector<int> s_marks; // indexes the next pick marks
std::vector<CObject*> s_offered;
int s_lastType = -1;

// The marks as indexes into the candidates as the dialog handed them; none: confirmed with none
// chosen; only refused ones: left.
PickAnswer ScriptedPick(const ShownPick& shown)
{
    s_lastType = shown.typeCode;
    s_offered = shown.handed;
    if (s_marks.empty()) {
        return Mark({});
    }
    std::vector<const CObject*> marks;
    for (int index : s_marks) {
        const int row = index < int(shown.handed.size()) ? shown.IndexOf(shown.handed[size_t(index)]) : -1;
        if (row >= 0 && shown.enabled[size_t(row)] != 0 && int(marks.size()) < shown.maximum) {
            marks.push_back(shown.objects[size_t(row)]);
        }
    }
    return marks.empty() ? Leave() : Mark(marks);
}

class ForceDialogsTest : public DisplayTest {
protected:
    void SetUp() override
    {
        DisplayTest::SetUp();
        MakeDisplay(1280, 720);
        BuildSmallWorld();
        ResetGameForTests();
        ResetGamePorts();
        RefreshCityHopTables();
        ResetCommandExec();
        GetForce(kPlayer)->SetPlayer(false); // nothing waits for a click
        InstallClickingLists().script = &ScriptedPick;
        SetOfficerPickPage(kOfficerPageMain);
        s_marks.clear();
        s_offered.clear();
    }
    void TearDown() override
    {
        ResetScriptedSelection();
        ResetGamePorts();
        DisplayTest::TearDown();
    }
    static void MakeItem(int index, int value, int holder, int force)
    {
        CItem* item = GetItem(index);
        item->SetName("宝剣");
        item->SetValue(value);
        item->SetHolder(holder);
        item->SetOwnerForce(force);
        item->SetState(1);
    }
    static int IndexOf(const int32_t* ids, int count, int id)
    {
        for (int i = 0; i < count; ++i) {
            if (ids[i] == id) {
                return i;
            }
        }
        return -1;
    }
};

TEST_F(ForceDialogsTest, ARewardGrantsTheMarkedStoreItemsAndTakesBackTheMarkedHeldOnes)
{
    MakeItem(0, 6, -1, kPlayer); // in the store
    MakeItem(1, 2, 2, -1);       // held by officer 2
    MakeItem(2, 9, 3, -1);       // held by someone else
    SetParam(291, 10);           // officer 2 draws a salary
    SetParam(293, 1000);
    GetPerson(2)->SetLoyalty(50);
    auto dialog = std::make_unique<CHoubiCmdDialog>();
    dialog->Init(0);
    ASSERT_EQ(dialog->m_candidateCount, 4) << "persons 0, 1, 2 and 3 in the force's cities";
    dialog->EndOk();
    EXPECT_EQ(dialog->m_dialogResult, 0) << "nobody chosen";

    s_marks = {IndexOf(dialog->m_candidates, dialog->m_candidateCount, 2)};
    dialog->PickRecipient();
    ASSERT_EQ(dialog->m_recipient, 2);
    EXPECT_EQ(dialog->m_grantCount, 1);
    ASSERT_EQ(dialog->m_confiscateCount, 1) << "only his own items can be taken back";
    EXPECT_EQ(dialog->m_confiscateItems[0], 1);
    dialog->EndOk();
    EXPECT_EQ(dialog->m_dialogResult, 0) << "nothing marked";

    s_marks = {0};
    dialog->PickItems(CHoubiCmdDialog::kModeGrant);
    EXPECT_EQ(s_lastType, kCommandPickItems);
    dialog->PickItems(CHoubiCmdDialog::kModeConfiscate);
    dialog->EndOk();
    ASSERT_EQ(dialog->m_dialogResult, 1);
    EXPECT_EQ(dialog->m_order.grantedCount, 1);
    EXPECT_EQ(dialog->m_order.confiscatedCount, 1);
    EXPECT_EQ(dialog->m_order.loyaltyChange, 6 - 5 - 2);
    CarryOutHoubi(dialog->m_order);
    EXPECT_EQ(GetItem(0)->GetHolderId(), 2);
    EXPECT_EQ(GetItem(1)->GetHolderId(), -1);
    EXPECT_EQ(GetItem(1)->GetOwnerForce(), kPlayer);
    EXPECT_EQ(GetPerson(2)->GetLoyaltyField(), 49);
}

TEST_F(ForceDialogsTest, ChoosingAnotherRecipientForgetsTheMarks)
{
    MakeItem(0, 6, -1, kPlayer);
    auto dialog = std::make_unique<CHoubiCmdDialog>();
    dialog->Init(0);
    s_marks = {IndexOf(dialog->m_candidates, dialog->m_candidateCount, 2)};
    dialog->PickRecipient();
    s_marks = {0};
    dialog->PickItems(CHoubiCmdDialog::kModeGrant);
    ASSERT_EQ(dialog->m_grantMarked[0], 1);
    s_marks = {IndexOf(dialog->m_candidates, dialog->m_candidateCount, 3)};
    dialog->PickRecipient();
    EXPECT_EQ(dialog->m_recipient, 3);
    EXPECT_EQ(dialog->m_grantMarked[0], 0);
}

class RankDialogTest : public ForceDialogsTest {
protected:
    void SetUp() override
    {
        ForceDialogsTest::SetUp();
        SetParam(292, 3);
        for (int r = 0; r < 4; ++r) {
            GetRank(r)->SetName("官");
            GetRank(r)->SetGrade(4 - r); // rank 0 is the highest
        }
        GetPerson(0)->SetRankField(0);
        GetPerson(3)->SetRankField(2);
        for (int id : {1, 2, 3}) {
            GetPerson(id)->SetLoyalty(60);
            GetPerson(id)->SetSalary(10);
        }
    }
};

TEST_F(RankDialogTest, EditsFollowTheFieldsAndEveryEndPutsTheOpeningRanksBack)
{
    auto dialog = std::make_unique<CKanshakuCmdDialog>();
    dialog->Init(0);
    ASSERT_EQ(dialog->m_officerCount, 3); // 1, 2 and 3; the ruler is not listed
    EXPECT_EQ(dialog->IsFree(2), 0) << "held by officer 3";
    EXPECT_EQ(dialog->IsFree(1), 1);
    EXPECT_EQ(dialog->IsFree(0), 0) << "the ruler's own rank is not below his";

    dialog->SetRankChange(2, 2); // taken from officer 3
    EXPECT_EQ(GetPerson(2)->GetRankIndex(), 2);
    EXPECT_EQ(GetPerson(3)->GetRankIndex(), -1);
    int32_t persons[kRankChangeCapacity];
    int32_t ranks[kRankChangeCapacity];
    EXPECT_EQ(dialog->CollectChanges(persons, ranks), 2);
    dialog->UpdateControls();
    EXPECT_EQ(dialog->m_promotions, 1);
    EXPECT_EQ(dialog->m_demotions, 1);

    // Back to the ranks at opening: no change is left.
    dialog->SetRankChange(3, 2);
    EXPECT_EQ(GetPerson(2)->GetRankIndex(), -1);
    EXPECT_EQ(dialog->CollectChanges(persons, ranks), 0);
    dialog->EndOk();
    EXPECT_EQ(dialog->m_dialogResult, 0) << "nothing changed";

    dialog->SetRankChange(1, 1);
    dialog->EndCancel();
    EXPECT_EQ(GetPerson(1)->GetRankIndex(), -1) << "cancel puts the opening ranks back";
}

TEST_F(RankDialogTest, ConfirmedChangesReachTheWorldOnlyThroughTheIssue)
{
    auto dialog = std::make_unique<CKanshakuCmdDialog>();
    dialog->Init(0);
    dialog->SetRankChange(2, 1);
    dialog->DismissAll();
    EXPECT_EQ(dialog->CountHolders(), 0);
    dialog->SetRankChange(2, 1);
    dialog->EndOk();
    ASSERT_EQ(dialog->m_dialogResult, 1);
    EXPECT_EQ(GetPerson(2)->GetRankIndex(), -1) << "restored until the issue";
    EXPECT_EQ(GetPerson(3)->GetRankIndex(), 2);
    ASSERT_EQ(dialog->m_list.count, 2);
    IssueKanshaku(&dialog->m_list);
    EXPECT_EQ(GetPerson(2)->GetRankIndex(), 1);
    EXPECT_EQ(GetPerson(2)->GetLoyaltyField(), 60 + 3 * 3);
    EXPECT_EQ(GetPerson(3)->GetRankIndex(), -1);
    EXPECT_EQ(GetPerson(3)->GetLoyaltyField(), 60 - 3 * 2);
}

TEST_F(RankDialogTest, EachChangedOfficerHasARowOfHisValuesThenAndNow)
{
    GetRank(1)->SetName("将軍");
    GetRank(2)->SetName("校尉");
    auto dialog = std::make_unique<CKanshakuCmdDialog>();
    dialog->Init(0);
    const int troops2 = GetPerson(2)->GetMaxCommandTroops();
    dialog->SetRankChange(2, 2); // raised from nothing, taking officer 3's rank
    dialog->UpdateControls();
    ASSERT_EQ(dialog->GetEntryCount(), 2);
    // No rank orders first: the dismissed officer 3, then officer 2.
    struct Expect {
        int officer;
        const char* opening;
        const char* now;
        int icon;
        const char* loyalty;
    };
    const Expect expected[] = {{3, "校尉", "", kRankDismissedIcon, " 60→ 54"},
                               {2, "", "校尉", kRankRaisedIcon, " 60→ 66"}};
    for (int row = 0; row < 2; ++row) {
        const RankChangeEntry* entry = dialog->GetEntry(row);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->officer, expected[row].officer);
        RankRowTexts texts;
        FormatRankChangeRow(*entry, &texts);
        EXPECT_STREQ(texts.columns[0], GetPerson(entry->officer)->GetFullName());
        EXPECT_STREQ(texts.columns[1], expected[row].opening);
        EXPECT_STREQ(texts.columns[2], expected[row].now);
        EXPECT_EQ(texts.icon, expected[row].icon) << "row " << row;
        EXPECT_STREQ(texts.columns[4], expected[row].loyalty) << "row " << row;
    }
    RankRowTexts raised;
    FormatRankChangeRow(*dialog->GetEntry(1), &raised);
    const std::string troops = std::string(raised.columns[3]);
    EXPECT_EQ(troops.substr(0, 5), std::string(troops2 < 10000 ? " " : "").append(std::to_string(troops2))) << troops;
    dialog->SetRankChange(3, 2); // undone: no rows are left
    dialog->UpdateControls();
    EXPECT_EQ(dialog->GetEntryCount(), 0);
    dialog->EndCancel();
}

// The rank pick and the holder's pick in turn until the rank pick's OK keeps the appointments or its
// close button puts them back. The OK is held back while nothing has changed, and the rank pick
// comes back with the rank last chosen marked.
TEST_F(RankDialogTest, TheIndividualAppointmentPicksRanksAndHoldersUntilItsOk)
{
    for (const bool keep : {true, false}) {
        auto dialog = std::make_unique<CKanshakuCmdDialog>();
        dialog->Init(0);
        const int before[4] = {0, GetPerson(1)->GetRankIndex(), GetPerson(2)->GetRankIndex(),
                               GetPerson(3)->GetRankIndex()};
        std::vector<ShownPick> shown;
        int best = -1;
        InstallClickingLists().script = [&](const ShownPick& pick) {
            shown.push_back(pick);
            switch (shown.size()) {
            case 1: // grantable ranks in index order: 1, 2, 3
                return Mark({pick.handed[0]});
            case 2: // the officers by ability total, larger first
                best = static_cast<const CPerson*>(pick.handed[0])->GetId();
                return Mark({pick.handed[0]});
            case 3:
                return keep ? Extra() : Leave();
            default:
                return Leave();
            }
        };
        dialog->AppointOne();
        ASSERT_EQ(shown.size(), 3u) << keep;
        EXPECT_EQ(shown[0].typeCode, kCommandPickRanks);
        EXPECT_EQ(shown[0].pages, GetRankOwnPages()) << "the holders' column, not the rulers'";
        EXPECT_TRUE(shown[0].extraShown) << "the rank pick has its OK";
        EXPECT_FALSE(shown[0].extraEnabled) << "nothing appointed yet";
        EXPECT_EQ(shown[1].typeCode, kCommandPickOfficers);
        EXPECT_EQ(shown[1].mode, kPickModeList) << "officers are picked from their list (the map showed none)";
        EXPECT_TRUE(shown[2].extraEnabled) << "an appointment made";
        const int again = shown[2].IndexOf(GetRank(1));
        ASSERT_GE(again, 0);
        EXPECT_EQ(shown[2].selected[size_t(again)], 1) << "the rank last chosen comes marked";
        for (int id : {1, 2, 3}) {
            const int want = keep && id == best ? 1 : before[id];
            EXPECT_EQ(GetPerson(id)->GetRankIndex(), want) << keep << " officer " << id;
        }
        dialog->EndCancel();
    }
}

TEST_F(RankDialogTest, TheDismissalDialogChoosesSeveralFacesOrThemAllFromTheList)
{
    const int32_t holders[] = {3, 0};
    auto kainin = std::make_unique<CKanshakuKaininDialog>();
    kainin->SetCandidates(holders, 2);
    ASSERT_EQ(kainin->GetCandidateCount(), 2);
    s_marks = {};
    kainin->PickFromList();
    EXPECT_EQ(s_lastType, kCommandPickOfficers);
    EXPECT_EQ(kainin->GetChosenCount(), 0) << "a pick that chose nobody dismisses nobody";
    kainin->EndOk();
    EXPECT_EQ(kainin->m_dialogResult, 0) << "nobody chosen: no confirmation";
    s_marks = {1};
    kainin->PickFromList();
    ASSERT_EQ(kainin->GetChosenCount(), 1);
    EXPECT_EQ(kainin->GetChosen()[0], 0);
    kainin->Select(0, true); // a click on the first face adds him
    ASSERT_EQ(kainin->GetChosenCount(), 2);
    EXPECT_EQ(kainin->GetChosen()[0], 3) << "in the list's order";
    kainin->Select(1, false);
    EXPECT_EQ(kainin->GetChosenCount(), 1);
    kainin->EndOk();
    EXPECT_EQ(kainin->m_dialogResult, 1);
    EXPECT_EQ(RunKaininDialog(*kainin, holders, 0, nullptr), 0) << "nobody to dismiss";
}

TEST_F(ForceDialogsTest, ANewCorpsIsFormedOnlyOnConfirmationAndACancelGivesTheCitiesBack)
{
    for (bool confirm : {false, true}) {
        BuildSmallWorld();
        GetForce(kPlayer)->SetPlayer(false);
        auto dialog = std::make_unique<CShinsetsuCmdDialog>();
        ASSERT_EQ(dialog->Prepare(kPlayer, CShinsetsuCmdDialog::kModeNewCorps), 1);
        ASSERT_EQ(dialog->m_itemCount, 1); // city 1: its governor commands no corps
        ASSERT_EQ(dialog->TakeScratch(), 1);
        const int scratch = dialog->m_scratch;
        dialog->EndOk();
        EXPECT_EQ(dialog->m_dialogResult, 0) << "no city chosen";
        s_marks = {0};
        dialog->ChooseCities();
        EXPECT_EQ(GetCity(1)->GetDistrictIndex(), scratch) << "held by the scratch corps while open";
        EXPECT_EQ(dialog->m_commander, 2);
        EXPECT_EQ(dialog->m_otherGold + dialog->m_rulerGold, 5000);
        EXPECT_EQ(dialog->m_otherGold, 5000 * 1 / 2);
        if (!confirm) {
            dialog->EndCancel();
            EXPECT_EQ(GetCity(1)->GetDistrictIndex(), 0);
            EXPECT_EQ(GetDistrict(scratch)->GetForceIndex(), -1);
            EXPECT_EQ(GetForce(kPlayer)->GetDistrictCount(), 2);
            continue;
        }
        dialog->EndOk();
        ASSERT_EQ(dialog->m_dialogResult, 1);
        const int corps = dialog->m_result.corps;
        ASSERT_GE(corps, 0);
        EXPECT_EQ(GetCity(1)->GetDistrictIndex(), corps);
        EXPECT_EQ(GetDistrict(corps)->GetCommanderId(), 2);
        EXPECT_EQ(GetDistrict(corps)->GetGold(), 2500);
        EXPECT_EQ(GetDistrict(0)->GetGold(), 2500);
        EXPECT_EQ(GetDistrict(corps)->GetTransportPolicy(), 2) << "no own city to send to";
        EXPECT_EQ(GetForce(kPlayer)->GetDistrictCount(), 3);
        EXPECT_EQ(dialog->m_scratch, -1);
    }
}

TEST_F(ForceDialogsTest, ANewCorpsGivesUpATargetItsCitiesNoLongerReachTheSettingsKeepTheirs)
{
    // The new corps of city 1 may conquer city 5 beside it; without city 1 nothing is beside it.
    auto fresh = std::make_unique<CShinsetsuCmdDialog>();
    ASSERT_EQ(fresh->Prepare(kPlayer, CShinsetsuCmdDialog::kModeNewCorps), 1);
    ASSERT_EQ(fresh->TakeScratch(), 1);
    s_marks = {0};
    fresh->ChooseCities();
    fresh->SetAttackPolicy(1, 5);
    fresh->m_itemSelected[0] = 0;
    fresh->ComputeCandidates();
    EXPECT_EQ(GetDistrict(fresh->m_scratch)->GetAttackPolicy(), 0);
    EXPECT_EQ(GetDistrict(fresh->m_scratch)->GetAttackTarget(), -1);
    fresh->EndCancel();

    // Corps 1 (city 2) aims at city 4, two cities away: the settings leave it to the month's check.
    GetDistrict(1)->SetAttackPolicy(1);
    GetDistrict(1)->SetAttackTarget(4);
    auto settings = std::make_unique<CShinsetsuCmdDialog>();
    ASSERT_EQ(settings->Prepare(kPlayer, CShinsetsuCmdDialog::kModeSettings), 1);
    EXPECT_EQ(GetDistrict(1)->GetAttackPolicy(), 1);
    EXPECT_EQ(GetDistrict(1)->GetAttackTarget(), 4);
    EXPECT_EQ(settings->IsUnchanged(), 1);
}

int32_t s_targetAnswer = 0;

TEST_F(ForceDialogsTest, ATargetPickConfirmedEmptyFallsBackToAFreePolicyACancelChangesNothing)
{
    GetClickingLists().script = [](const ShownPick& shown) {
        const int row = shown.handed.empty() ? -1 : shown.IndexOf(shown.handed[0]);
        EXPECT_TRUE(row >= 0 && shown.selected[size_t(row)] == 1) << "the current target is marked";
        return s_targetAnswer < 0 ? Leave() : Mark({}); // cancelled, or confirmed with none
    };
    for (int answer : {-1, 0}) {
        BuildSmallWorld();
        GetForce(kPlayer)->SetPlayer(false);
        GetDistrict(1)->SetAttackPolicy(1);
        GetDistrict(1)->SetAttackTarget(3); // beside city 2, of another force
        auto dialog = std::make_unique<CShinsetsuCmdDialog>();
        ASSERT_EQ(dialog->Prepare(kPlayer, CShinsetsuCmdDialog::kModeSettings), 1);
        ASSERT_GT(dialog->m_attackCount, 0);
        ASSERT_EQ(dialog->m_attackCandidates[0], 3);
        s_targetAnswer = answer;
        dialog->PickAttackTarget();
        EXPECT_EQ(GetDistrict(1)->GetAttackPolicy(), answer < 0 ? 1 : 0) << answer;
        EXPECT_EQ(GetDistrict(1)->GetAttackTarget(), answer < 0 ? 3 : -1) << answer;
    }
}

// The target pick opens on the map the first time, then where the player left it; the pick of the
// corps keeps its own view, and both offer the map.
std::vector<int> s_startModes;
std::vector<bool> s_viewGiven;
int s_leaveOn = kCommandPickOnMap;

TEST_F(ForceDialogsTest, TheTargetPickReopensOnTheViewItWasLeftIn)
{
    GetClickingLists().script = [](const ShownPick& shown) {
        s_startModes.push_back(shown.mode);
        s_viewGiven.push_back(shown.mapOffered);
        const int view = shown.mode == kPickModeMap ? kCommandPickOnMap : kCommandPickOnList;
        // The player turns to the view he means to leave it on (where it offers the other), then
        // confirms with none chosen on the map, or closes the list (where a click decides, a list
        // has no OK to confirm nothing with).
        if (view != s_leaveOn && shown.mapOffered) {
            return TurnView();
        }
        return view == kCommandPickOnMap ? Mark({}) : Leave();
    };
    GetDistrict(1)->SetAttackPolicy(2);
    auto dialog = std::make_unique<CShinsetsuCmdDialog>();
    ASSERT_EQ(dialog->Prepare(kPlayer, CShinsetsuCmdDialog::kModeSettings), 1);
    ASSERT_GT(dialog->m_attackCount, 0);
    s_startModes.clear();
    s_viewGiven.clear();
    s_leaveOn = kCommandPickOnList;
    dialog->PickAttackTarget(); // first: the map; the player leaves it on the list
    dialog->ChooseCorps(kCommandPickOnMap);
    s_leaveOn = kCommandPickOnMap;
    dialog->PickAttackTarget(); // the list, where he left it; now he leaves it on the map
    dialog->ChooseCorps(kCommandPickOnList);
    dialog->PickAttackTarget();
    // Each pick's views as shown, each pick turned to where the player leaves it: the target first
    // on the map; the corps on the map (its own view); the target on the list, where it was left;
    // the corps on the list; the target on the map, where it was left last.
    EXPECT_EQ(s_startModes, (std::vector<int>{kPickModeMap, kPickModeList, kPickModeMap, kPickModeList, kPickModeList,
                                              kPickModeMap, kPickModeList, kPickModeMap, kPickModeMap}));
    EXPECT_EQ(s_viewGiven, std::vector<bool>(9, true)) << "every pick of the dialog offers the map";

    // A new dialog starts on the map again; a plain pick elsewhere is handed no view.
    auto next = std::make_unique<CShinsetsuCmdDialog>();
    ASSERT_EQ(next->Prepare(kPlayer, CShinsetsuCmdDialog::kModeSettings), 1);
    next->PickAttackTarget();
    EXPECT_EQ(s_startModes.back(), kCommandPickOnMap);
    int32_t cities[1] = {3};
    int32_t selected[1] = {};
    PickCity(nullptr, kCommandPickOnList, cities, selected, 1);
    EXPECT_FALSE(s_viewGiven.back());
}

TEST_F(ForceDialogsTest, SettingsAreEditedInPlaceAndTheSplitAlwaysAddsUp)
{
    auto dialog = std::make_unique<CShinsetsuCmdDialog>();
    ASSERT_EQ(dialog->Prepare(kPlayer, CShinsetsuCmdDialog::kModeSettings), 1);
    ASSERT_EQ(dialog->GetEditedCorps(), 1);
    EXPECT_EQ(dialog->m_totalGold, 5000 + 5001);
    EXPECT_EQ(dialog->IsUnchanged(), 1);
    dialog->SetOtherGold(20'000); // beyond the total: held to it
    EXPECT_EQ(dialog->m_otherGold, 10'001);
    EXPECT_EQ(GetDistrict(0)->GetGold(), 0);
    EXPECT_EQ(GetDistrict(1)->GetGold(), 10'001);
    const int permission = GetDistrict(1)->GetSettingFlag(3);
    dialog->TogglePermission(3);
    EXPECT_EQ(GetDistrict(1)->GetSettingFlag(3), 1 - permission);
    EXPECT_EQ(dialog->IsUnchanged(), 0);
    dialog->EndOk();
    ASSERT_EQ(dialog->m_dialogResult, 1);
    EXPECT_EQ(GetDistrict(1)->GetGold(), 10'001);

    // Live: the ruler corps holds the rest at once.
    auto cancelled = std::make_unique<CShinsetsuCmdDialog>();
    ASSERT_EQ(cancelled->Prepare(kPlayer, CShinsetsuCmdDialog::kModeSettings), 1);
    cancelled->SetOtherGold(0);
    EXPECT_EQ(GetDistrict(0)->GetGold(), 10'001);
}

TEST_F(ForceDialogsTest, ANumberInputTakesItsAmountAndItsPartnerTheRest)
{
    auto dialog = std::make_unique<CShinsetsuCmdDialog>();
    ASSERT_EQ(dialog->Prepare(kPlayer, CShinsetsuCmdDialog::kModeSettings), 1);
    const int total = dialog->m_totalGold;
    int low = -1;
    int high = -1;
    dialog->AmountRange(0, &low, &high);
    EXPECT_EQ(low, 0);
    EXPECT_EQ(high, total);
    dialog->EditAmount(0, 3000); // the ruler corps keeps 3,000 gold
    EXPECT_EQ(dialog->m_rulerGold, 3000);
    EXPECT_EQ(dialog->m_otherGold, total - 3000);
    EXPECT_EQ(GetDistrict(1)->GetGold(), total - 3000) << "settings are written at once";
    dialog->EditAmount(1, total + 50); // beyond the total: held to it
    EXPECT_EQ(dialog->m_otherGold, total);
    EXPECT_EQ(dialog->m_rulerGold, 0);
    dialog->EditAmount(3, 7);
    EXPECT_EQ(dialog->m_otherFood, 7);
    EXPECT_EQ(dialog->m_rulerFood, dialog->m_totalFood - 7);

    // A total above the cap leaves neither corps more than it may hold.
    dialog->m_totalFood = 15'000'000;
    dialog->AmountRange(2, &low, &high);
    EXPECT_EQ(low, 5'000'000);
    EXPECT_EQ(high, 10'000'000);
    dialog->EditAmount(2, 0);
    EXPECT_EQ(dialog->m_rulerFood, 5'000'000);
    EXPECT_EQ(dialog->m_otherFood, 10'000'000);
}

TEST_F(ForceDialogsTest, TheFigureRowsShowTheEditedCorpsAsTheCorpsListDoes)
{
    auto dialog = std::make_unique<CShinsetsuCmdDialog>();
    ASSERT_EQ(dialog->Prepare(kPlayer, CShinsetsuCmdDialog::kModeSettings), 1);
    ASSERT_EQ(dialog->GetEditedCorps(), 1); // city 2
    GetCity(2)->SetCatapults(7);
    EXPECT_STREQ(CShinsetsuCmdDialog::GetFigureTitle(7), "投石");
    EXPECT_NE(std::string(dialog->GetFigureText(7)).find('7'), std::string::npos) << dialog->GetFigureText(7);
    for (int n = 0; n < CShinsetsuCmdDialog::kFigureRowCount; ++n) {
        EXPECT_STRNE(dialog->GetFigureText(n), "") << "row " << n << " has a column of the corps list";
    }
    EXPECT_STREQ(dialog->GetFigureText(8), "");
}

TEST_F(ForceDialogsTest, TheCorpsRowsNameTheChoiceItsPoliciesAndTheSplit)
{
    auto dialog = std::make_unique<CShinsetsuCmdDialog>();
    ASSERT_EQ(dialog->Prepare(kPlayer, CShinsetsuCmdDialog::kModeSettings), 1);
    CDistrict* corps = GetDistrict(dialog->GetEditedCorps());
    corps->SetAttackPolicy(1);
    corps->SetAttackTarget(3);
    corps->SetTransportPolicy(2);
    dialog->SetOtherGold(1234);
    CorpsRowTexts texts;
    dialog->FillRowTexts(&texts);
    const std::string other = std::string(corps->GetCommanderFullName()) + "軍団";
    EXPECT_STREQ(texts.label[kCorpsRowSubject], "軍団");
    EXPECT_EQ(std::string(texts.value[kCorpsRowSubject]), other);
    EXPECT_EQ(std::string(texts.value[kCorpsRowAttack]), std::string(GetCity(3)->GetName()) + "を攻略");
    EXPECT_STREQ(texts.value[kCorpsRowTransport], "輸送禁止");
    EXPECT_STREQ(texts.label[kCorpsRowCommander], "都督");
    EXPECT_STREQ(texts.value[kCorpsRowCommander], corps->GetCommanderFullName());
    EXPECT_EQ(dialog->m_otherGold, 1234);
    EXPECT_EQ(dialog->m_rulerGold, 10'001 - 1234);
    // The headings: the permissions, each permission's own row, the supplies with the two corps'
    // columns, the gold and food rows, the edited corps over its commander and figures.
    const std::vector<std::pair<int, std::string>> labels = {
        {kCorpsRowPermissions, "内政方針"},
        {kCorpsRowFirstPermission, "施設建替"},
        {kCorpsRowFirstPermission + 1, "登用"},
        {kCorpsRowFirstPermission + 7, "兵糧調達"},
        {kCorpsRowSupplies, "軍団物資"},
        {kCorpsRowRulerColumn, "君主軍団"},
        {kCorpsRowOtherColumn, other},
        {kCorpsRowGold, "金"},
        {kCorpsRowFood, "兵糧"},
        {kCorpsRowEdited, other},
        {kCorpsRowFirstFigure, "現役"},
        {kCorpsRowFirstFigure + 7, "投石"},
    };
    for (const auto& [row, label] : labels) {
        EXPECT_EQ(std::string(texts.label[row]), label) << row;
    }
    for (int row = kCorpsRowPermissions; row <= kCorpsRowEdited; ++row) {
        EXPECT_STREQ(texts.value[row], "") << row << ": shown by the check boxes and the inputs";
    }
    EXPECT_EQ(std::string(texts.value[kCorpsRowFirstFigure + 7]), dialog->GetFigureText(7));
    dialog->EndOk(); // a cancel after a change would ask first

    // A new corps of more than one city names the first and counts the rest.
    BuildSmallWorld();
    GetForce(kPlayer)->SetPlayer(false);
    auto fresh = std::make_unique<CShinsetsuCmdDialog>();
    ASSERT_EQ(fresh->Prepare(kPlayer, CShinsetsuCmdDialog::kModeNewCorps), 1);
    ASSERT_EQ(fresh->TakeScratch(), 1);
    fresh->FillRowTexts(&texts);
    EXPECT_STREQ(texts.label[kCorpsRowSubject], "都市");
    EXPECT_STREQ(texts.value[kCorpsRowSubject], "") << "nothing chosen yet";
    s_marks = {0};
    fresh->ChooseCities();
    fresh->m_chosenCount = 3; // as if two more had been chosen
    fresh->FillRowTexts(&texts);
    const std::string name = GetCity(fresh->m_items[0])->GetName();
    EXPECT_EQ(std::string(texts.value[kCorpsRowSubject]),
              std::string(4 > name.size() ? 4 - name.size() : 0, ' ') + name + "  他   2");
    EXPECT_STREQ(texts.label[kCorpsRowOtherColumn], "新軍団");
    fresh->m_chosenCount = 1;
    fresh->EndCancel();
}

TEST_F(ForceDialogsTest, TheInterviewsSwitchesDecideWhatACancelMeans)
{
    struct Case {
        int noCancelQuestion, ignoreRightClick;
        int personAfterCancel;
    };
    // A cancel that asks 10108 would wait for a click: the cases here ask nothing.
    const Case cases[] = {
        {1, 0, 30}, // a notice: the person stays
        {0, 1, -1}, // a visitor's offer: declined without a question
    };
    for (const Case& c : cases) {
        TouyouRequest request;
        request.recruiter = 2;
        request.person = 30;
        CTouyouCmdDialog dialog;
        dialog.m_noCancelQuestion = c.noCancelQuestion;
        dialog.m_ignoreRightClick = c.ignoreRightClick;
        dialog.Init(request);
        EXPECT_EQ(dialog.m_recruiterCorps, 0);
        dialog.EndCancel();
        dialog.GetRequest(&request);
        EXPECT_EQ(request.person, c.personAfterCancel) << c.noCancelQuestion << c.ignoreRightClick;
        EXPECT_EQ(dialog.m_dialogResult, 0);
    }
}

TEST_F(ForceDialogsTest, AVisitorsOfferIgnoresTheRightClickAndAFreeOfferIsTakenWithoutAQuestion)
{
    TouyouRequest request;
    request.recruiter = 2;
    request.person = 30;
    CTouyouCmdDialog visitor;
    visitor.m_ignoreRightClick = 1;
    visitor.Init(request);
    visitor.m_dialogResult = -7;
    ViewEvent right;
    right.code = kEventRightClick;
    visitor.OnEvent(right);
    EXPECT_EQ(visitor.m_dialogResult, -7) << "nothing happened";

    CTouyouCmdDialog offer;
    offer.m_salaryCheck = 1;
    offer.Init(request); // corps 0 is not the player's ruler corps here: no salary question
    offer.EndOk();
    EXPECT_EQ(offer.m_dialogResult, 1);
}

TEST_F(ForceDialogsTest, TheNewOfficersProfileShowsHisAgeUnderTheAgeTitleAndHisNamesOnTheirOwnLines)
{
    CPerson* p = GetPerson(30);
    p->SetBirthYear(GetGameData()->GetYear() - 24);
    TouyouRequest request;
    request.recruiter = 2;
    request.person = 30;
    std::strcpy(request.place, "北平");
    std::strcpy(request.secondPlace, "－");
    CTouyouCmdDialog dialog;
    dialog.Init(request);
    dialog.Fill();

    const ListColumnDef* age = GetPersonColumn(65);
    ASSERT_STREQ(age->title, "年齢");
    EXPECT_STREQ(dialog.GetPanelText(1), age->getText(p)) << "view 1 carries the age column's title";
    EXPECT_STRNE(dialog.GetPanelText(1), p->GetFullName());
    EXPECT_STREQ(dialog.GetPanelText(2), "北平");
    EXPECT_STREQ(dialog.GetPanelText(3), "－");
    EXPECT_STREQ(dialog.GetPanelText(4), GetPersonColumn(27)->getText(p)) << "no salary check: the column's value";
    EXPECT_STREQ(dialog.GetPanelText(0), GetPerson(GetForce(kPlayer)->GetRulerId())->GetFullName());
    EXPECT_STREQ(dialog.GetNameText(0), GetPersonNameWithCourtesy(30));
    EXPECT_STREQ(dialog.GetNameText(1), GetPersonReadingWithCourtesy(30));
}

} // namespace
