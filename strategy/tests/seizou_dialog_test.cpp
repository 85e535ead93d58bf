// The manufacture at a workshop: the check's refusals, the dialog's weapon and officer, the
// questions about work of months, and the stop of a running manufacture.
#include "strategy/commands/seizou_dialog.h"

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/game.h"
#include "game/game_ports.h"
#include "info/image_list.h"
#include "info/tests/clicking_lists.h"
#include "info/tests/scripted_selection_presenter.h"
#include "platform/tests/scripted_shell_port.h"
#include "sound/person_voice.h"
#include "sound/sound_front.h"
#include "sound/sound_manager.h"
#include "strategy/commands/command_exec.h"
#include "strategy/commands/command_messages.h"
#include "strategy/commands/command_reason.h"
#include "strategy/commands/facility_commands.h"
#include "strategy/commands/facility_orders.h"
#include "strategy/tests/command_dialog_fixture.h"
#include "ui/message/message_file.h"
#include "ui/message/message_file_access.h"
#include "ui/message/message_interpreter.h"
#include "ui/message/message_request.h"
#include "ui/message/message_world_source.h"
#include "ui/tests/built_messages.h"
#include "ui/tests/clicking_player.h"
#include "ui/tests/display_fixture.h"
#include "ui/view/display_manager.h"
#include "ui/view/modal_loop.h"
#include "ui/view/view_event.h"
#include "ui/widget/message_window.h"
#include "world/action_unit.h"
#include "world/city.h"
#include "world/district.h"
#include "world/force.h"
#include "world/house.h"
#include "world/person.h"
#include "world/reference_tables.h"
#include "world/rules/command_rules.h"
#include "world/tests/world_fixture.h"

namespace {

// House slots are numbered city by city, so city c starts at c * kHouseSlotsPerCity, and kWorkshop
// + 1 to kWorkshop + 3 are the other slots of city 1.
constexpr int kWorkshop = 1 * kHouseSlotsPerCity; // the first slot of city 1 (corps 0, the player's)

// Gives the tests a workshop that can make both weapons: a kind 3 design in the slot, technology 9
// at level 3 and exactly 10000 gold. Each test then takes away the one condition it is about.
class SeizouDialogTest : public CommandDialogTest {
protected:
    void SetUp() override
    {
        CommandDialogTest::SetUp();
        // The reports are clicked on, the lists and questions answered by clicks, in the default wording.
        InstallClickingLists();
        // The expected texts are worded through CCommandMessage from the installed messages, so a
        // failed install ends the set-up here instead of failing later text comparisons.
        ASSERT_TRUE(m_messages.Install());
        // Five levels to a kind: design 15 becomes kind 15 / 5 = 3 at level 15 % 5 + 1 = 1, and
        // design 19 is the same kind at level 5.
        for (int d = 0; d < kHouseDesignCount; ++d) {
            GetHouseDesign(d)->SetKind(d / 5);
            GetHouseDesign(d)->SetLevel(d % 5 + 1);
        }
        for (int c = 0; c < 6; ++c) {
            GetCity(c)->SetHouseSlotCount(4);
        }
        GetHouse(kWorkshop)->SetDesign(15); // kind 3, level 1
        GetHouse(kWorkshop)->SetState(1);
        // Level 3 opens both weapons, the catapult being the stricter of the two. Tests lower it
        // to close one or both.
        GetForce(0)->SetTechnologyLevel(9, 3);
        // Parameters 305 and 306 enter the costs of the ram and the catapult, which the dialog
        // test works out from 200 and 400.
        SetParam(305, 200);
        SetParam(306, 400);
        SetParam(307, 6);
        SetParam(308, 8);
        SetParam(309, 999);
        // AddGold takes a difference, so adding 10000 less the present gold lands on 10000
        // whatever the base set-up left in the district.
        GetDistrict(0)->AddGold(10000 - GetDistrict(0)->GetGold());
    }
    void TearDown() override
    {
        m_messages.Uninstall();
        ResetFacilityCommands();
        ResetScriptedSelection();
        ResetGamePorts();
        DisplayTest::TearDown();
    }
    BuiltOutcomeMessages m_messages;
};

// One condition is changed at a time, and the reason text is read straight after each check,
// because the next check replaces it.
TEST_F(SeizouDialogTest, TheCheckFollowsTheRamsRefusal)
{
    EXPECT_EQ(CheckSeizouAvailable(kWorkshop), 1);
    EXPECT_STREQ(GetSeizouReason()->text, "");
    EXPECT_EQ(CheckSeizouAvailable(kWorkshop + 1), 0) << "an empty slot makes nothing";
    // Wrapped in std::string so that the characters are compared and not two pointers.
    EXPECT_EQ(std::string(GetSeizouReason()->text), CCommandMessage(10406).GetText());

    // Rams need level 1, catapults 3: at level 0 neither, and the technology is named.
    GetForce(0)->SetTechnologyLevel(9, 0);
    EXPECT_EQ(CheckSeizouAvailable(kWorkshop), 0);
    EXPECT_EQ(std::string(GetSeizouReason()->text), CCommandMessage(10404).Technology(0, 9).GetText());

    // The ram's stock is full while the catapult lacks the technology: the ram's refusal is told.
    GetForce(0)->SetTechnologyLevel(9, 1);
    GetCity(1)->SetRams(500);
    EXPECT_EQ(CheckSeizouAvailable(kWorkshop), 0);
    EXPECT_EQ(std::string(GetSeizouReason()->text), CCommandMessage(10405).City(0, 1).GetText());
    // The stock is emptied again so that the last refusal below cannot come from full rams.
    GetCity(1)->SetRams(0);

    // Nobody at hand: both officers of the city make weapons at two other workshops.
    GetForce(0)->SetTechnologyLevel(9, 3);
    for (int k : {1, 2}) {
        GetHouse(kWorkshop + k)->SetDesign(15);
        GetHouse(kWorkshop + k)->SetState(1);
        // Officer 2 goes to slot 1 and officer 3 to slot 2, each on weapon kind 3, the ram, with
        // notify 0. The workshop under test stays idle, so only the lack of an officer can refuse
        // it.
        IssueSeizou(SeizouOrder{kWorkshop + k, 1 + k, 3, nullptr, 0});
    }
    EXPECT_EQ(CheckSeizouAvailable(kWorkshop), 0);
    EXPECT_EQ(std::string(GetSeizouReason()->text), CCommandMessage(10202).GetText());
}

TEST_F(SeizouDialogTest, TheDialogOpensOnWhatCanBeMadeAndNeedsAnOfficer)
{
    auto dialog = std::make_unique<CHaizokuSeizouCmdDialog>();
    dialog->Init(kWorkshop);
    // Fatal on failure, since m_candidates[0] is read further down and would mean nothing in an
    // empty list.
    ASSERT_GE(dialog->m_candidateCount, 2);
    EXPECT_EQ(dialog->m_weapon, CHaizokuSeizouCmdDialog::kRam);
    // Both costs come out at the parameter itself: 20 * 200 / 20 = 200 for the ram and 20 * 400 /
    // 20 = 400 for the catapult. The 400 is what GoldLeft takes off below.
    EXPECT_EQ(dialog->Cost(CHaizokuSeizouCmdDialog::kRam), (23 - 3) * 200 / 20);
    EXPECT_EQ(dialog->Cost(CHaizokuSeizouCmdDialog::kCatapult), (23 - 3) * 400 / 20);
    dialog->EndOk();
    EXPECT_EQ(dialog->m_order.officer, -1) << "no officer: nothing confirmed";

    dialog->ChooseWeapon(CHaizokuSeizouCmdDialog::kCatapult);
    // A person who is not in the candidate list leaves m_chosen at -1, so the dialog still has no
    // officer to confirm.
    dialog->ChooseOfficer(1700);
    EXPECT_EQ(dialog->m_chosen, -1) << "not a candidate";
    dialog->ChooseOfficer(dialog->m_candidates[0]);
    EXPECT_EQ(dialog->GoldLeft(), 10000 - 400);
    dialog->EndOk();
    // EndOk fills the dialog's order and GetOrder hands it out. Weapon kind 4 is the catapult
    // chosen above, and notify is 1 because the order comes from the player's dialog.
    SeizouOrder order;
    dialog->GetOrder(&order);
    EXPECT_EQ(order.house, kWorkshop);
    EXPECT_EQ(order.officer, dialog->m_candidates[0]);
    EXPECT_EQ(order.weaponKind, 4);
    EXPECT_EQ(order.notify, 1);
    EXPECT_TRUE(GetClickingPlayer().questions.empty()) << "nobody taken off work of months";

    // Without the technology for rams the catapult is chosen from the start.
    GetCity(1)->SetRams(500);
    // The 500 rams fill the stock while technology 9 stays at 3, so it is the stock that rules the
    // ram out and makes Init open on the catapult.
    auto second = std::make_unique<CHaizokuSeizouCmdDialog>();
    second->Init(kWorkshop);
    EXPECT_EQ(second->m_weapon, CHaizokuSeizouCmdDialog::kCatapult);
    second->ChooseWeapon(CHaizokuSeizouCmdDialog::kRam);
    EXPECT_EQ(second->m_weapon, CHaizokuSeizouCmdDialog::kCatapult) << "a weapon that cannot be made is refused";
}

// A refused order has to leave three things as they were: the workshop idle, the officer without
// an action unit and the district's gold unspent.
TEST_F(SeizouDialogTest, AnOrderForNoSiegeWeaponIsRefusedAndChangesNothing)
{
    const int gold = GetDistrict(0)->GetGold();
    // Kinds 3 and 4 are the two weapons, so 2 and 5 probe the values right beside them. A refusal
    // changes nothing, which lets every pass use the same officer and workshop.
    for (int kind : {-1, 0, 2, 5}) {
        IssueSeizou(SeizouOrder{kWorkshop, 2, kind, nullptr, 0});
        EXPECT_EQ(IsManufacturing(GetHouse(kWorkshop)), 0) << kind;
        EXPECT_EQ(GetPerson(2)->GetActionUnit(), nullptr) << kind;
        EXPECT_EQ(GetDistrict(0)->GetGold(), gold) << kind;
    }
    // The same officer and workshop with kind 4 go through, which shows that the kind alone caused
    // the refusals above.
    IssueSeizou(SeizouOrder{kWorkshop, 2, 4, nullptr, 0});
    EXPECT_EQ(IsManufacturing(GetHouse(kWorkshop)), 1) << "a catapult is made";
}

TEST_F(SeizouDialogTest, ARunningManufactureIsAskedAboutAndStopped)
{
    SeizouOrder order{kWorkshop, 2, 3, nullptr, 0};
    IssueSeizou(order);
    CHouse* house = GetHouse(kWorkshop);
    ASSERT_EQ(IsManufacturing(house), 1);
    EXPECT_EQ(CheckSeizouAvailable(kWorkshop), 1) << "the running work is offered for stopping";
    // Read after the order was issued, so the cost is already paid and any refund must bring the
    // gold above this value.
    const int gold = GetDistrict(0)->GetGold();

    char text[128] = {};
    // The text is checked once against the message it should be, then serves as the expected
    // wording of every question below.
    MakeWorkInProgressText(2, text, house->GetPostedActionUnit());
    EXPECT_EQ(std::string(text), CCommandMessage(10456).PersonId(0, 2).Text(0, "衝車").GetText());

    // Another officer for the workshop asks about the manufacture he would end; no keeps the dialog.
    ClickingPlayer& player = GetClickingPlayer();
    auto dialog = std::make_unique<CHaizokuSeizouCmdDialog>();
    dialog->Init(kWorkshop);
    EXPECT_EQ(dialog->m_candidates[0], 2) << "the posted officer first";
    dialog->ChooseOfficer(3);
    // Each question takes one answer from this queue. After the no, m_order.officer is still -1
    // and the dialog can be confirmed again.
    player.answers = {false};
    dialog->EndOk();
    EXPECT_EQ(player.questions, std::vector<std::string>{text});
    EXPECT_EQ(dialog->m_order.officer, -1);
    player.answers = {true}; // officer 3 himself is free: one question
    // Confirming only fills the order. Nothing is issued here, so officer 2's manufacture still
    // runs and can be stopped below.
    dialog->EndOk();
    EXPECT_EQ(player.questions, (std::vector<std::string>{text, text}));
    EXPECT_EQ(dialog->m_order.officer, 3) << "yes takes the new officer";

    // The recorded questions pile up over calls, so they are cleared to count only those asked by
    // AskCancelManufacture.
    player.questions.clear();
    player.answers = {false, true};
    EXPECT_EQ(AskCancelManufacture(house), 0);
    EXPECT_EQ(IsManufacturing(house), 1);
    EXPECT_EQ(AskCancelManufacture(house), 1);
    EXPECT_EQ(IsManufacturing(house), 0);
    EXPECT_GT(GetDistrict(0)->GetGold(), gold) << "the cost is refunded";
    // The third call finds no manufacture and returns 0 without asking, which is why the list
    // below holds two questions and not three.
    EXPECT_EQ(AskCancelManufacture(house), 0) << "nothing left to stop";
    EXPECT_EQ(player.questions, (std::vector<std::string>{text, text}));
}

} // namespace

// ---- The postings' reports and the notices of work that stops, over the default message file.
// ---- The postings' reports and the notices of work that stops.
class PostingReportTest : public SeizouDialogTest {};

TEST_F(PostingReportTest, EachKindReportsItsOwnWordingAndTheSkilledOneWithItsSkill)
{
    struct Case {
        int kind, skill, plain, skilled;
    };
    // Each case gives the kind, the skill that matters to it, and the report code without and with
    // that skill. Kind 2 reports 5, or 6 once skill 4 is set; kind 7 reports 14 either way.
    for (const Case& c :
         {Case{0, 0, 1, 2}, Case{1, 1, 3, 4}, Case{2, 4, 5, 6}, Case{4, 18, 8, 9}, Case{7, 0, 14, 14}}) {
        // All twenty skills are cleared in each pass, or the skill given to officer 2 by the case
        // before could turn the plain code into the skilled one.
        for (int s = 0; s < 20; ++s) {
            GetPerson(2)->SetSkill(0, s);
        }
        EXPECT_EQ(GetPostingReportCode(c.kind, 2), c.plain) << c.kind;
        GetPerson(2)->SetSkill(1, c.skill);
        EXPECT_EQ(GetPostingReportCode(c.kind, 2), c.skilled) << c.kind;
    }
    for (int kind : {3, 5, 6, 8, -1}) {
        EXPECT_EQ(GetPostingReportCode(kind, 2), -1) << "their own commands report: " << kind;
    }
    // The report binds the officer, his ruler, the other person, the code and the text, and words
    // itself by the code.
    MessageRequest request;
    MakeAssignmentReportMessage(&request, GetPerson(2), GetPerson(0), GetPerson(3), 13, "");
    EXPECT_EQ(request.messageId, 10463);
    EXPECT_EQ(GetMessagePersonArg(&request, 0), GetPerson(2));
    EXPECT_EQ(GetMessagePersonArg(&request, 1), GetPerson(0));
    EXPECT_EQ(GetMessagePersonArg(&request, 4), GetPerson(3));
    EXPECT_EQ(GetMessageNumberArg(&request, 0), 13);
    const std::string designated = GetMessageText(&request);
    EXPECT_NE(designated.find(GetPerson(3)->GetFullName()), std::string::npos) << designated;
    // The same request is filled again with officer 2 in the third person's place and code 7.
    // Officer 3's name must be gone from the text, so nothing of the earlier binding may show
    // through.
    MakeAssignmentReportMessage(&request, GetPerson(2), GetPerson(0), GetPerson(2), 7, "衝車");
    const std::string made = GetMessageText(&request);
    EXPECT_NE(made.find("衝車"), std::string::npos) << made;
    EXPECT_EQ(made.find(GetPerson(3)->GetFullName()), std::string::npos) << "one wording only: " << made;
}

TEST_F(PostingReportTest, AStoppedLongWorkIsAnnouncedForItsCity)
{
    CActionUnit* record = CreateSeizouRecord(2, 3, kWorkshop);
    ASSERT_NE(record, nullptr);
    record->SetTarget(3);
    char text[128] = {};
    MakeWorkInterruptedText(1, text, record);
    // Copied out because the buffer is written again by the next call.
    const std::string stopped = text;
    EXPECT_NE(stopped.find(GetCity(1)->GetName()), std::string::npos) << stopped;
    EXPECT_NE(stopped.find("衝車"), std::string::npos) << stopped;
    MakeWorkInProgressText(2, text, record);
    EXPECT_NE(std::string(text).find(GetPerson(2)->GetFullName()), std::string::npos) << text;
    // Other work leaves the text alone.
    std::strcpy(text, "unchanged");
    // A money record is no long work, so the function must not write to the buffer at all. The
    // marker text would show even an emptied string.
    CActionUnit* plain = CreateMoneyRecord(PostRequest{3, kWorkshop + 1});
    ASSERT_NE(plain, nullptr);
    MakeWorkInterruptedText(1, text, plain);
    EXPECT_STREQ(text, "unchanged");

    // Told to the player, a vacated workshop stops the manufacture and leaves the slot empty.
    GetHouse(kWorkshop)->SetPostedPersonId(2);
    // The posting is held on both sides, the house naming the officer and the officer naming the
    // house. Both are set by hand because the record was created directly and not through an
    // issued order.
    GetPerson(2)->SetWorkHouseIndex(kWorkshop);
    ASSERT_TRUE(TellsPlayerOfPosting(kWorkshop, 1));
    EXPECT_FALSE(TellsPlayerOfPosting(kWorkshop, 0));
    EXPECT_FALSE(TellsPlayerOfPosting(4 * kHouseSlotsPerCity, 1)) << "a computer corps' slot";
    // The order names a slot but no officer, which vacates it: the officer's action unit ends and
    // the house's posted person goes back to -1.
    HaizokuOrder vacate;
    vacate.house = kWorkshop;
    vacate.notify = 1;
    IssueHaizoku(vacate);
    EXPECT_EQ(GetPerson(2)->GetActionUnit(), nullptr);
    EXPECT_EQ(GetHouse(kWorkshop)->GetPostedPersonId(), -1);
}

// A manufacture told to the player: the officer answers, then his report speaks again; without the
// weapon's troop-type record he still answers and no report is shown.
class ManufactureVoiceTest : public PostingReportTest {
protected:
    void SetUp() override
    {
        PostingReportTest::SetUp();
        // The folder is set before the manager starts, and TearDown goes the other way round,
        // stopping the manager before the folder is cleared.
        SetSoundDataFolder(QV_DATA_DIR);
        ShutdownSoundManager();
        ASSERT_NE(InitSoundManager(), nullptr);
    }
    void TearDown() override
    {
        ShutdownSoundManager();
        SetSoundDataFolder(nullptr);
        PostingReportTest::TearDown();
    }
    // The voice channels (10-13) that a line was put on since the manager started.
    static int VoicesPlayed()
    {
        int n = 0;
        // Counts channels and not lines, so two lines put on one channel would count once. The
        // sound manager must be running.
        for (int channel = 10; channel < 14; ++channel) {
            n += GetSoundManager()->GetChannelSoundId(channel) >= 0 ? 1 : 0;
        }
        return n;
    }
};

TEST_F(ManufactureVoiceTest, TheOfficerAnswersBeforeHisReportAndWithoutTheWeaponsRecordOnlyAnswers)
{
    ASSERT_TRUE(TellsPlayerOfPosting(kWorkshop, 1));
    // Follows the officer's voice type to a row, a voice id and a variant. A negative variant
    // would mean he has no line, and the voice counts below would fail for that reason alone.
    ASSERT_GE(PickSoundVariant(GetStrategyVoiceId(GetStrategyVoiceRow(GetPerson(2)->GetVoiceType()), 0)), 0)
        << "the officer has a posting line";
    struct Case {
        int troopTypes, voices;
        bool report;
    };
    // With five troop-type records the weapon's own is there: the answer and the report make two
    // voices. With three the table ends before it, leaving the answer alone and no report.
    for (const Case& c : {Case{5, 2, true}, Case{3, 1, false}}) {
        // The manager and the message window start afresh in each pass; otherwise the first case's
        // channels and speaker would be counted in the second.
        ShutdownSoundManager();
        ASSERT_NE(InitSoundManager(), nullptr);
        ResetMessageWindow();
        const int count = GetHeikaTable()->GetCount();
        ASSERT_TRUE(GetHeikaTable()->SetCount(c.troopTypes));
        IssueSeizou(SeizouOrder{kWorkshop, 2, 3, nullptr, 1});
        // Put back right after the order, before any expectation, so the cancelling below and
        // later tests see the full table.
        GetHeikaTable()->SetCount(count);
        EXPECT_EQ(VoicesPlayed(), c.voices) << c.troopTypes;
        EXPECT_EQ(GetMessageWindow()->m_speakerId == 2, c.report) << c.troopTypes;
        EXPECT_EQ(IsManufacturing(GetHouse(kWorkshop)), 1) << "the manufacture starts either way";
        // Frees officer 2 and the workshop for the next pass.
        CancelActionUnit(GetHouse(kWorkshop)->GetPostedActionUnit()->GetIndex(), 1);
    }
}

// A refusal and an empty reason can go together, so the return value must be read and not the
// text. Only the player's own empty slot is refused with words.
TEST_F(PostingReportTest, APostingCheckGivesNoReasonForASlotNoForceHolds)
{
    EXPECT_EQ(CheckHaizokuSlot(5 * kHouseSlotsPerCity), 0) << "city 5 belongs to no force";
    EXPECT_STREQ(GetHaizokuReason()->text, "");
    EXPECT_EQ(CheckHaizokuSlot(9999), 0);
    EXPECT_STREQ(GetHaizokuReason()->text, "");
    EXPECT_EQ(CheckHaizokuSlot(kWorkshop + 1), 0) << "an empty slot of the player's city";
    EXPECT_STRNE(GetHaizokuReason()->text, "");
    EXPECT_EQ(CheckHaizokuSlot(kWorkshop), 1);
}

namespace {

std::function<void(CHaizokuSeizouCmdDialog*)> s_dialogScript;
// The dialog that already had its script, known by address. SetUp clears it because a later dialog
// may be created at the same address.
CHaizokuSeizouCmdDialog* s_drivenDialog = nullptr;

// The running manufacture dialog gets the script once; one that does not end is cancelled.
void DriveSeizouFrame()
{
    // Hooked in as the shell's sound update. The dialog is found as the display's input root, and
    // the cast gives null when another window holds that place.
    CQorvuDisplayManager* display = GetDisplayManager();
    auto* dialog = display != nullptr ? dynamic_cast<CHaizokuSeizouCmdDialog*>(display->GetInputRoot()) : nullptr;
    if (dialog == nullptr || dialog == s_drivenDialog) {
        if (dialog != nullptr) {
            EndModalLoop();
        }
        return;
    }
    // Marked before the script is called, so a call of this function from inside the script cannot
    // start the script a second time.
    s_drivenDialog = dialog;
    if (s_dialogScript) {
        s_dialogScript(dialog);
    }
}

class SeizouListTest : public SeizouDialogTest {
protected:
    void SetUp() override
    {
        SeizouDialogTest::SetUp();
        ResetModalLoops();
        CScriptedShellPort& shell = InstallScriptedShellPort();
        shell.onUpdateSound = &DriveSeizouFrame;
        s_drivenDialog = nullptr;
        // Ability kind 2 should show as column 17 on the cards, and skills 16 and 3 as columns 116
        // + 16 = 132 and 116 + 3 = 119.
        GetHouseDesign(15)->SetAbilityKind(2);
        GetHouseDesign(15)->SetSkill(0, 16);
        GetHouseDesign(15)->SetSkill(1, 3);
    }
    void TearDown() override
    {
        // The hook goes first, so that no frame run during the teardown reaches the script, whose
        // captured locals ended with the test body.
        SetShellPort(nullptr);
        s_dialogScript = nullptr;
        SeizouDialogTest::TearDown();
    }
};

} // namespace

// The candidates are cards in the dialog with the workshop's ability and skills; a card clicked or
// the one picked through the select button is the officer posted.
TEST_F(SeizouListTest, TheCandidatesCardsChooseTheOfficer)
{
    // The start values differ from the expected ones on purpose: afterClick begins at -2 and
    // expectedClick at -1, so a script that never ran cannot pass the comparisons at the end.
    int listed = 0, firstColumn = -2, skills[2] = {-2, -2}, afterClick = -2, afterPick = -2, selectedAtFirst = -1;
    int expectedClick = -1, expectedPick = -1;
    s_dialogScript = [&](CHaizokuSeizouCmdDialog* dialog) {
        CImageListCtrl* list = dialog->m_list;
        // A failure returns from the lambda only. The dialog then stays open until the next frame,
        // where DriveSeizouFrame ends its loop.
        ASSERT_NE(list, nullptr) << "the candidates as cards in the dialog";
        listed = list->m_itemCount;
        firstColumn = list->m_firstSpec.column;
        skills[0] = list->m_secondSpec.column;
        skills[1] = list->m_secondSpec.second;
        selectedAtFirst = 0;
        for (int i = 0; i < dialog->m_itemCount; ++i) {
            selectedAtFirst += dialog->m_items[i].selected;
        }
        // A click on the first card's button: the list selects it and the dialog takes it.
        for (int i = 0; i < list->m_buttonCount; ++i) {
            CImageListBtn* button = list->GetButton(i);
            if (button != nullptr && list->ItemOfButton(i) == 0) {
                // The click is given to the button, which lets the list select the card, and then
                // to the dialog with the button's id, which takes the officer over.
                ViewEvent click{};
                click.code = kEventClick;
                click.id = button->m_id;
                button->OnEvent(click);
                dialog->OnEvent(click);
                break;
            }
        }
        expectedClick = dialog->m_candidates[0];
        afterClick = dialog->m_chosen;
        // The select button's pick of the second candidate moves the list's choice to his card.
        GetClickingLists().answers = {Mark({dialog->m_items[1].object})};
        ViewEvent select{};
        select.code = kEventClick;
        select.id = CHaizokuSeizouCmdDialog::kSelectId;
        dialog->OnEvent(select);
        expectedPick = dialog->m_candidates[1];
        afterPick = dialog->m_chosen;
        // The flags move together: picking the second candidate has to clear the first card as
        // well as mark the second.
        EXPECT_EQ(dialog->m_items[0].selected, 0);
        EXPECT_EQ(dialog->m_items[1].selected, 1);
        dialog->EndOk();
    };
    // Blocks in the modal loop while the script works the dialog, so the locals captured by
    // reference are alive throughout. It returns 1 after EndOk, and the order has then been
    // carried out.
    EXPECT_EQ(RunSeizou(nullptr, nullptr, kWorkshop), 1);
    EXPECT_GE(listed, 2);
    EXPECT_EQ(selectedAtFirst, 0) << "nothing chosen at first";
    EXPECT_EQ(firstColumn, 17) << "the intelligence column of the workshop's ability";
    EXPECT_EQ(skills[0], 116 + 16);
    EXPECT_EQ(skills[1], 116 + 3);
    EXPECT_EQ(afterClick, expectedClick);
    EXPECT_EQ(afterPick, expectedPick);
    EXPECT_EQ(GetHouse(kWorkshop)->GetPostedPersonId(), expectedPick) << "the one picked is posted";
}
