// The event run: triggers, flags and the result window over compiled event files, and a headless
// new game over the default data.
#include <algorithm>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "event/event_manager.h"
#include "event/event_scene_manager.h"
#include "event/tests/event_fixture.h"
#include "event/tests/scripted_event_presenter.h"
#include "game/game.h"
#include "game/game_flow.h"
#include "game/game_ports.h"
#include "game/headless_run.h"
#include "game/lnk_file.h"
#include "game/main_screen_control.h"
#include "game/new_game.h"
#include "game/save_file.h"
#include "game/scramble.h"
#include "game/tests/scripted_game_ports.h"
#include "host/bytes.h"
#include "host/headless/headless.h"
#include "host/process.h"
#include "platform/shell_display.h"
#include "ui/sprite/screen_effect.h"
#include "ui/view/display_manager.h"
#include "world/city.h"
#include "world/district.h"
#include "world/force.h"
#include "world/game_data.h"
#include "world/person.h"
#include "world/reference_tables.h"
#include "world/tests/scripted_player_port.h"

namespace {

namespace fs = std::filesystem;

// A world reset starts the events again, as the running game's port does.
class CEventRestartPort : public CScriptedPlayerPort {
public:
    void RestartEvents() override { GetEventInterface().Start(0, 0); }
};

class EventRunTest : public EventTest {
protected:
    CEventRestartPort m_player;

    static int Flag(int index) { return GetEventSaveDataTable()->GetEventSaveData()->GetFlag(index); }

    // The events of the source in the program folder, loaded as a world reset does.
    void StartWith(const std::string& source)
    {
        ASSERT_TRUE(InstallEventSource(source));
        GetEventInterface().Start(0, 0);
    }

    static int Shown(const std::string& text)
    {
        int n = 0;
        for (const std::string& line : Rec().shown) {
            n += line.find(text) != std::string::npos ? 1 : 0;
        }
        return n;
    }
};

// Three month-start events: one with a flag, one that may run again, one only alone.
const char kEvents[] = "file ECF00000\n"
                       "event trigger=3 flag=3\n"
                       "condition\n cond world:1 >= 0\nend\n"
                       "second\nend\n"
                       "result\n text 0 \"旗の結果\"\nend\n"
                       "script\n narrate 0 \"旗つき\"\nend\n"
                       "event trigger=3 flag=4 again\n"
                       "condition\nend\nsecond\nend\nresult\nend\n"
                       "script\n narrate 0 \"何度でも\"\nend\n"
                       "event trigger=3 flag=250 alone\n"
                       "condition\nend\nsecond\nend\nresult\nend\n"
                       "script\n narrate 0 \"ひとりで\"\nend\n"
                       "event trigger=3\n"
                       "condition\n cond var:16 == 1\nend\nsecond\nend\nresult\nend\n"
                       "script\n narrate 0 \"旗なし\"\nend\n";

TEST_F(EventRunTest, FlagsKeepAnEventFromRunningTwice)
{
    StartWith(kEvents);
    EXPECT_EQ(RunEventTrigger(MakeEventTrigger(3)), 1);
    EXPECT_EQ(Shown("旗つき"), 1);
    EXPECT_EQ(Shown("何度でも"), 1);
    EXPECT_EQ(Shown("ひとりで"), 0) << "an earlier event of the run ran";
    EXPECT_EQ(Shown("results:乱世の幕開け|旗の結果"), 1) << "the result window, titled by the flag index";
    EXPECT_EQ(Shown("旗の結果"), 1);
    EXPECT_EQ(Flag(3), 1);
    EXPECT_EQ(Flag(4), 0) << "again: the flag stays clear";

    Rec().shown.clear();
    EXPECT_EQ(RunEventTrigger(MakeEventTrigger(3)), 1);
    EXPECT_EQ(Shown("旗つき"), 0) << "its flag is set: skipped silently";
    EXPECT_EQ(Shown("何度でも"), 1);
    EXPECT_EQ(Shown("ひとりで"), 0);
    EXPECT_EQ(Shown("旗なし"), 0) << "its condition reads variable 16";

    // A flagless event runs whenever its condition holds: words 6-14 of the trigger are variables
    // 16-24.
    EventTrigger trigger = MakeEventTrigger(3);
    trigger.words[6] = 1;
    Rec().shown.clear();
    RunEventTrigger(trigger);
    RunEventTrigger(trigger);
    EXPECT_EQ(Shown("旗なし"), 2);
}

TEST_F(EventRunTest, SpectatorsSeeNoResultWindowAndALeaveRequestRunsNothing)
{
    StartWith(kEvents);
    Rec().spectator = true;
    EXPECT_EQ(RunEventTrigger(MakeEventTrigger(3)), 1);
    EXPECT_EQ(Shown("results:"), 0);
    EXPECT_EQ(GetEventResultLineCount(), 0);
    ScriptedEvents().isLeaveRequested = [] { return true; };
    Rec().shown.clear();
    EXPECT_EQ(RunEventTrigger(MakeEventTrigger(3)), 0);
    EXPECT_TRUE(Rec().shown.empty());
}

TEST_F(EventRunTest, TriggerTypesWithoutAFirstBlockNeverRun)
{
    StartWith("file ECF00000\n"
              "event trigger=1\ncondition\nend\nsecond\nend\nresult\nend\nscript\n narrate 0 \"一\"\nend\n"
              "event trigger=7\ncondition\nend\nsecond\nend\nresult\nend\nscript\n narrate 0 \"七\"\nend\n");
    EXPECT_EQ(RunEventTrigger(MakeEventTrigger(1)), 0);
    EXPECT_EQ(RunEventTrigger(MakeEventTrigger(7)), 0);
    EXPECT_TRUE(Rec().shown.empty());
    EXPECT_EQ(Rec().dimEnds, 2) << "each record's failure ends one level of the dim, as every failed event does";
}

// A failed event (no first block, a false condition, a script that cannot be loaded) ends one
// level of the dim, begun or not; a flag already set skips it before that, without a dim at all.
TEST_F(EventRunTest, EveryFailedEventEndsALevelOfTheDim)
{
    StartWith("file ECF00000\n"
              "event trigger=3\ncondition\n cond world:1 < 0\nend\nsecond\nend\nresult\nend\n"
              "script\n narrate 0 \"偽\"\nend\n"
              "event trigger=3 flag=5\ncondition\nend\nsecond\nend\nresult\nend\nscript\n narrate 0 \"真\"\nend\n");
    EXPECT_EQ(RunEventTrigger(MakeEventTrigger(3)), 1);
    EXPECT_EQ(Shown("偽"), 0);
    EXPECT_EQ(Shown("真"), 1);
    EXPECT_EQ(Rec().dimEnds, 2) << "the false condition's and the event's own";
    EXPECT_EQ(Rec().dims, -1);
    Rec().dimEnds = 0;
    Rec().dims = 0;
    EXPECT_EQ(RunEventTrigger(MakeEventTrigger(3)), 0);
    EXPECT_EQ(Rec().dimEnds, 1) << "the flagged event is skipped before any dim";
}

// After the month-end events (type 0) the caller gets the screen back only once the top screen's
// second effect has come back to level 0; other triggers leave it as it is.
TEST_F(EventRunTest, TheMonthEndTriggerWaitsForTheShadeToClear)
{
    StartWith(kEvents);
    ResetDisplayManager();
    SetShellDisplay(CreateDisplayManager(nullptr, 640, 480));
    ASSERT_NE(GetTopScreen(), nullptr);
    CQorvuScreenEffect& shade = GetTopScreen()->GetScreenEffect(1);
    ScriptedEvents().frameStep = [] {
        Rec().clock += 16;
        host::headless::AdvanceClock(16);
        GetTopScreen()->GetScreenEffect(1).Draw();
    };
    for (const int type : {3, 0}) {
        shade.Begin(0, 20, 255, 0);
        shade.Draw();
        ASSERT_EQ(shade.m_level, 255);
        const uint32_t before = Rec().clock;
        RunEventTrigger(MakeEventTrigger(type));
        if (type == 0) {
            EXPECT_EQ(shade.m_level, 0) << "back at level 0 before the trigger returns";
            EXPECT_EQ(shade.m_nesting, 0);
            EXPECT_GE(Rec().clock - before, 2000u) << "over two seconds of frames";
        } else {
            EXPECT_EQ(shade.m_level, 255);
            EXPECT_EQ(shade.m_nesting, 1);
            shade.End(0, 1);
            shade.Draw();
        }
    }
    ResetDisplayManager();
    SetShellDisplay(nullptr);
}

// The end of an event's presentation waits for its layers to come to rest: the result window, and
// the next event, come only after the portraits and effects it stopped have faded out.
TEST_F(EventRunTest, TheResultWindowWaitsForTheSceneToComeToRest)
{
    StartWith(kEvents);
    ScriptedEvents().showText = [](const char*, int) { Rec().busyUntil = Rec().clock + 1000; };
    ScriptedEvents().showSpeech = [](int, const char*, const char*, int) { Rec().busyUntil = Rec().clock + 1000; };
    static uint32_t shownAt = 0;
    ScriptedEvents().showResults = [](const char*, const char* const*, int) { shownAt = Rec().clock; };
    EXPECT_EQ(RunEventTrigger(MakeEventTrigger(3)), 1);
    EXPECT_GE(shownAt, 1000u) << "shown while the scene still moved";
    EXPECT_GE(Rec().clock, Rec().busyUntil);
    // A scene that never comes to rest holds the run ten seconds at most.
    ScriptedEvents().isSceneBusy = [] { return true; };
    const uint32_t before = Rec().clock;
    RunEventTrigger(MakeEventTrigger(3));
    EXPECT_LE(Rec().clock - before, 3u * 10'016u + 1000u) << "three ends of a presentation at most";
}

TEST_F(EventRunTest, AnEventThatEndsItselfReplaysItsSecondBlock)
{
    StartWith("file ECF00000\n"
              "event trigger=3 flag=5\n"
              "condition\nend\n"
              "second\n narrate 0 \"後始末\"\nend\n"
              "result\n text 0 \"終わり\"\nend\n"
              "script\n narrate 0 \"始まり\"\n endevent\n narrate 0 \"届かない\"\nend\n");
    EXPECT_EQ(RunEventTrigger(MakeEventTrigger(3)), 1);
    EXPECT_EQ(Shown("始まり"), 1);
    EXPECT_EQ(Shown("届かない"), 0);
    EXPECT_EQ(Shown("後始末"), 1) << "the second block with presentation";
    EXPECT_EQ(Shown("終わり"), 1) << "then the result block";
    EXPECT_EQ(Flag(5), 1);
}

TEST_F(EventRunTest, AMissingOrDamagedScriptFailsTheEventWithoutItsFlag)
{
    StartWith("file ECF00000\n"
              "event trigger=3 flag=5\ncondition\nend\nsecond\nend\nresult\nend\nscript\n narrate 0 \"x\"\nend\n");
    fs::remove(m_moduleDir / "event" / "ECF00000.SES");
    EXPECT_EQ(RunEventTrigger(MakeEventTrigger(3)), 0);
    EXPECT_EQ(Flag(5), 0);
    EXPECT_EQ(Rec().dims, 0) << "a failed event lifts its dim";

    // A script whose text runs past its block: the event fails, nothing after it is shown.
    StartWith("file ECF00000\n"
              "event trigger=3 flag=6\ncondition\nend\nsecond\nend\nresult\nend\n"
              "script\n narrate 0 \"前\"\n word 19\n word 0x41414141\nend\n");
    std::vector<uint8_t> ses = ReadBytes(m_moduleDir / "event" / "ECF00000.SES");
    ses.resize(ses.size() - 4); // the end word is gone: the text's terminator is not in the block
    const uint32_t id = 0xF00000;
    std::vector<uint8_t> table(ses.begin() + 16, ses.begin() + 24);
    ScrambleBuffer(8, table.data(), id);
    host::WriteLE32(table.data() + 4, uint32_t(ses.size()));
    ScrambleBuffer(8, table.data(), id);
    std::copy(table.begin(), table.end(), ses.begin() + 16);
    WriteEventFile("ECF00000.SES", ses);
    EXPECT_EQ(RunEventTrigger(MakeEventTrigger(3)), 0);
    EXPECT_EQ(Flag(6), 0);
    EXPECT_NE(LogText().find("event script:"), std::string::npos) << LogText();
}

TEST_F(EventRunTest, TheSceneIsDimmedWhileAnEventPlaysAndItsBackgroundsFadeOutAfter)
{
    StartWith("file ECF00000\n"
              "event trigger=3\ncondition\nend\nsecond\nend\nresult\nend\n"
              "script\n background 70\n narrate 0 \"幕\"\n background 71\nend\n");
    int dimDuringText = 0;
    static int* seen = &dimDuringText;
    ScriptedEvents().showText = [](const char*, int) { *seen = Rec().dims; };
    ScriptedEvents().showSpeech = [](int, const char*, const char*, int) { *seen = Rec().dims; };
    EXPECT_EQ(RunEventTrigger(MakeEventTrigger(3)), 1);
    EXPECT_EQ(dimDuringText, 1);
    EXPECT_EQ(Rec().dims, 0);
    EXPECT_EQ(Rec().backgrounds, (std::vector<int>{70, 71, -1}));
}

TEST_F(EventRunTest, TheRankTriggerHandsItsForceRankAndMode)
{
    StartWith("file ECF00000\n"
              "event trigger=8 flag=0 again\ncondition\n cond var:9 == 2\nend\nsecond\nend\nresult\nend\n"
              "script\n set 100 = var:8\n set 101 = var:24\nend\n");
    EXPECT_EQ(RunEventTriggerOfType(8, 1, 40, 2), 0) << "force 1: the condition fails";
    EXPECT_EQ(RunEventTriggerOfType(8, 2, 40, 2), 1);
    EXPECT_EQ(GetScriptVariable(100), 40);
    EXPECT_EQ(GetScriptVariable(101), 2);
}

// ---- The skip button and the sole window.

const char kSkipEvent[] = "file ECF00000\n"
                          "event trigger=3 flag=3\n"
                          "condition\nend\nsecond\nend\n"
                          "result\n text 0 \"飛ばした後\"\nend\n"
                          "script\n narrate 0 \"一の段\"\n narrate 0 \"二の段\"\nend\n";

class EventSkipTest : public EventRunTest {
protected:
    // The player clicks the skip button while the first text is on screen.
    static void ClickSkipOnFirstSpeech()
    {
        ScriptedEvents().showSpeech = [](int, const char*, const char* text, int) {
            Rec().shown.push_back(std::string("say:") + text);
            if (Rec().shown.size() == 1) {
                ConfirmEventSkip();
            }
        };
    }
};

TEST_F(EventSkipTest, ASkipConfirmedStopsTheScriptButTheFlagAndTheResultsStay)
{
    StartWith(kSkipEvent);
    ClickSkipOnFirstSpeech();
    Rec().answers = {1};
    EXPECT_EQ(RunEventTrigger(MakeEventTrigger(3)), 1);
    EXPECT_EQ(Shown("say:一の段"), 1);
    EXPECT_EQ(Shown("skip:"), 1);
    EXPECT_EQ(Shown("二の段"), 0); // stopped after the command that was running
    EXPECT_EQ(Shown("飛ばした後"), 1);
    EXPECT_EQ(Flag(3), 1);
    EXPECT_EQ(GetEventSceneFlags(), 0u);
    EXPECT_EQ(Rec().eventWindows, 0);
}

TEST_F(EventSkipTest, ASkipAnsweredNoLeavesTheEventRunning)
{
    StartWith(kSkipEvent);
    ClickSkipOnFirstSpeech();
    Rec().answers = {0};
    EXPECT_EQ(RunEventTrigger(MakeEventTrigger(3)), 1);
    EXPECT_EQ(Shown("二の段"), 1);
    EXPECT_EQ(GetEventSkipped(), 0);
}

TEST_F(EventSkipTest, ASecondClickWhileTheSkipQuestionIsOpenAsksNothing)
{
    StartWith(kSkipEvent);
    ClickSkipOnFirstSpeech();
    ScriptedEvents().askSkipQuestion = [](const char* text) {
        Rec().shown.push_back(std::string("skip:") + text);
        EXPECT_EQ(ConfirmEventSkip(), 0);
        return 1;
    };
    RunEventTrigger(MakeEventTrigger(3));
    EXPECT_EQ(Shown("skip:"), 1);
    EXPECT_EQ(Shown("二の段"), 0);
}

TEST_F(EventSkipTest, TheSkipButtonComesWithTheFirstMessageUntilTheScriptDecides)
{
    // The window exists only while the main script runs.
    ScriptedEvents().showSpeech = [](int, const char*, const char*, int) {
        Rec().shown.push_back("windows:" + std::to_string(Rec().eventWindows));
    };
    StartWith("file ECF00000\n"
              "event trigger=3 again\ncondition\nend\nsecond\nend\nresult\nend\n"
              "script\n narrate 0 \"一\"\n narrate 0 \"二\"\n choose \"問\" \"甲\" \"乙\"\n"
              " skipbar 0\n narrate 0 \"三\"\nend\n");
    RunEventTrigger(MakeEventTrigger(3));
    // Shown once, out of the way of the choice and back, then hidden for good.
    EXPECT_EQ(Rec().skipButton, (std::vector<int>{1, 0, 1, 0}));
    EXPECT_EQ(Shown("windows:1"), 3);
    EXPECT_EQ(Rec().eventWindows, 0);
    // Narration highlights no portrait.
    EXPECT_TRUE(Rec().speakers.empty());
}

// ---- A headless new game over the default data.

class EventNewGameTest : public EventRunTest {
protected:
    void SetUp() override
    {
        EventRunTest::SetUp();
        ResetFlowState();
        SetEventsAndSound(&m_events);
    }
    // The event scripts run as in the game.
    struct Events final : CScriptedEventsAndSound {
        int RunEventTrigger(int type, int force, int rank, int kind) override
        {
            return RunEventTriggerOfType(type, force, rank, kind);
        }
    } m_events;

    void TearDown() override
    {
        ResetFlowState();
        EventRunTest::TearDown();
    }

    void UseDefaultData()
    {
        const fs::path data = fs::path(host::ExecutablePath()).parent_path().parent_path() / "data";
        for (const char* name : {"Scenario/Scenario0.dat", "Scenario/Scenario1.dat", "AdjustParam/AdjustParam.dat"}) {
            const std::vector<uint8_t> bytes = ReadBytes(data / name);
            ASSERT_FALSE(bytes.empty()) << name << ": the default data is built before the tests";
            WriteBytes(ModulePath(name), bytes);
        }
        // The default events compiled from their sources, as the data builder does.
        std::map<std::string, std::vector<uint8_t>> files;
        std::string error;
        ASSERT_TRUE(qvtool::MakeEventFiles(std::string(QV_SOURCE_DIR) + "/data", files, error)) << error;
        ASSERT_FALSE(files.empty());
        for (const auto& [name, bytes] : files) {
            WriteBytes(ModulePath(name), bytes);
        }
        InstallGameWorldHooks();
        ASSERT_EQ(LoadAdjustParamFile(), 1);
        ASSERT_EQ(LoadScenarioIntoWorld(1), 1);
    }
};

TEST_F(EventNewGameTest, OpeningQuestionAndALaterMonthStartAndTheFlagsSurviveASave)
{
    UseDefaultData();
    const int player = 2;
    ASSERT_EQ(StartNewGame(1, player), 1);
    ASSERT_TRUE(GetEventManager().IsStarted());
    // The shared file's four month-start events and the two of scenario 2's own file, which are read
    // but belong to that scenario alone.
    ASSERT_EQ(GetEventManager().GetTrigger(3).GetAdded(), 6u) << LogText();
    Rec().answers = {1}; // the player takes the volunteers in
    const int city = GetPerson(GetForce(player)->GetRulerId())->GetCityIndex();
    HeadlessRunScript script;
    script.scenario = 1;
    script.force = player;
    script.monthLimit = 5;
    InstallHeadlessRun(script);
    RunStrategyLoop(1);

    EXPECT_EQ(Shown("群雄が覇を競う時代"), 1) << "the opening\n" << LogText();
    EXPECT_EQ(Shown("降ったばかりの朱原"), 0) << "scenario 2's event of the second month stays there";
    // The opening shows the realm on the event map, then its ruler steps forward with a flourish.
    const std::vector<int> firstBackgrounds(Rec().backgrounds.begin(), Rec().backgrounds.begin() + 3);
    EXPECT_EQ(firstBackgrounds, (std::vector<int>{66, 88, 66}));
    const int ruler = GetForce(player)->GetRulerId();
    for (const std::string& step :
         {"mapcity:" + std::to_string(city) + "/" + std::to_string(player), std::string("label:0"),
          std::string("label:39"), "move:" + std::to_string(ruler) + "/0/3", std::string("effect:10"),
          "shake:" + std::to_string(ruler), std::string("effectend:10"), "move:" + std::to_string(ruler) + "/0/12"}) {
        EXPECT_NE(std::find(Rec().scene.begin(), Rec().scene.end(), step), Rec().scene.end()) << step;
    }
    EXPECT_NE(std::find(Rec().speakers.begin(), Rec().speakers.end(), ruler), Rec().speakers.end());
    EXPECT_EQ(Shown("ask:義勇兵を迎え入れますか？"), 1) << "the question of the second month";
    EXPECT_EQ(Shown("よくぞ来てくれた"), 1) << "the yes branch";
    EXPECT_EQ(Shown("だが、村を守ってくれ"), 0);
    EXPECT_EQ(Shown("に義勇兵二千が加わった"), 1) << "its result line";
    EXPECT_EQ(Shown("秋の実りを祝う"), 1) << "the month-start event of the fourth month";
    EXPECT_EQ(Shown("results:収穫祭|"), 1) << "its result window, titled";
    EXPECT_EQ(Flag(3), 1);
    EXPECT_EQ(Flag(4), 1);
    EXPECT_EQ(Flag(5), 1);
    EXPECT_EQ(GetEventSaveDataTable()->GetEventSaveData()->GetCounter(0), 1) << "counter 0 keeps the answer";
    EXPECT_GE(GetCity(city)->GetTroops(), 2000);

    // The flags are part of the world's save; a loaded game does not play the events again.
    ASSERT_EQ(WriteSaveSlot(3), 1) << LogText();
    ASSERT_EQ(LoadScenarioIntoWorld(1), 1);
    EXPECT_EQ(Flag(3), 0) << "another world in memory";
    ASSERT_EQ(LoadSaveSlotIntoWorld(3), 1) << LogText();
    EXPECT_EQ(Flag(3), 1);
    EXPECT_EQ(Flag(4), 1);
    EXPECT_EQ(Flag(5), 1);
    GetEventInterface().Start(0, 0);
    Rec().shown.clear();
    EXPECT_EQ(RunEventTrigger(MakeEventTrigger(3)), 0) << "every month-start event of the file has run";
    EXPECT_TRUE(Rec().shown.empty());
}

TEST_F(EventNewGameTest, TheNinthMonthsRisingFoundsAForceOfItsOwn)
{
    UseDefaultData();
    ASSERT_EQ(StartNewGame(1, 2), 1);
    constexpr int kFounder = 206, kCity = 23, kSlot = 8;
    ASSERT_EQ(GetCity(kCity)->GetForceIndex(), -1) << "the default data's masterless city";
    ASSERT_EQ(GetPerson(kFounder)->GetStatus(), kStatusFree);
    ASSERT_FALSE(GetForce(kSlot)->IsValid());
    GetGameData()->SetElapsedMonths(7);
    RunEventTrigger(MakeEventTrigger(3));
    EXPECT_FALSE(GetForce(kSlot)->IsValid()) << "not before its month";

    GetGameData()->SetElapsedMonths(8);
    RunEventTrigger(MakeEventTrigger(3));
    EXPECT_EQ(Shown("白崎敦政が兵を挙げた"), 1) << LogText();
    const CForce* force = GetForce(kSlot);
    ASSERT_TRUE(force->IsValid());
    EXPECT_EQ(force->GetRulerId(), kFounder);
    EXPECT_EQ(GetCity(kCity)->GetForceIndex(), kSlot);
    ASSERT_NE(GetCity(kCity)->GetDistrict(), nullptr);
    EXPECT_EQ(GetCity(kCity)->GetDistrict()->GetGold(), 3000);
    EXPECT_EQ(GetCity(kCity)->GetDistrict()->GetFood(), 8000);
    EXPECT_EQ(GetCity(kCity)->GetTroops(), 6000);
    ASSERT_NE(force->GetKingdomIndex(), -1) << "it takes a kingdom name";
    EXPECT_NE(GetKingdomTable()->GetKingdom(force->GetKingdomIndex())->GetName()[0], '\0') << "a named one";
    EXPECT_LT(force->GetKingdomIndex(), 35);
    EXPECT_EQ(Flag(7), 1);
}

} // namespace
