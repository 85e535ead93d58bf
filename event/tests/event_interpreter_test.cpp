// The interpreter over compiled blocks: operands, expressions, control flow, working lists, text
// expansion, messages, sound, scene and world commands, and damaged scripts.
#include <gtest/gtest.h>

#include "event/event_manager.h"
#include "event/event_script.h"
#include "event/tests/event_fixture.h"
#include "event/tests/scripted_event_presenter.h"
#include "game/game_ports.h"
#include "game/tests/scripted_game_ports.h"
#include "host/bytes.h"
#include "world/city.h"
#include "world/district.h"
#include "world/force.h"
#include "world/game_data.h"
#include "world/house.h"
#include "world/person.h"
#include "world/person_tables.h"
#include "world/reference_tables.h"
#include "world/tests/world_fixture.h"

namespace {

using Interpreter = EventTest;

std::string Expanded(const char* text)
{
    char* out = ExpandEventText(text);
    std::string s(out);
    delete[] out;
    return s;
}

struct ExpressionCase {
    const char* expression;
    int value;
};

const ExpressionCase kExpressions[] = {
    {"7 + 5", 12},       {"7 - 9", -2},        {"-3 * 4", -12}, {"-7 / 2", -3}, // toward zero
    {"7 / 0", 0},        {"-7 % 3", -1},                                        // the sign of a
    {"7 % 0", 0},        {"3 == 3", 1},        {"3 != 3", 0},   {"5 > 4", 1},
    {"5 < 4", 0},        {"4 >= 4", 1},        {"4 <= 3", 0},   {"5 == truth:1", 1}, // kind 18 compares truth
    {"0 != truth:1", 1}, {"-524288", -524288}, // the lowest immediate: bits 8-27 sign-extended
    {"-1", -1},
};

TEST_F(Interpreter, ExpressionsFollowTheOperatorTable)
{
    for (const ExpressionCase& c : kExpressions) {
        ASSERT_TRUE(Run(std::string("set 30 = ") + c.expression)) << c.expression;
        EXPECT_EQ(GetScriptVariable(30), c.value) << c.expression;
    }
}

// Arithmetic is 32-bit: the lowest number over -1 wraps to itself, with no trap.
TEST_F(Interpreter, DivisionOfTheLowestNumberByMinusOneWraps)
{
    ASSERT_TRUE(Run("set 30 = -524288 * 4096\n" // -2^19 x 2^12: the lowest 32-bit number
                    "set 31 = var:30 / -1\n"
                    "set 32 = var:30 % -1\n"
                    "set 33 = var:30 - 1\n"));
    EXPECT_EQ(GetScriptVariable(30), INT32_MIN);
    EXPECT_EQ(GetScriptVariable(31), INT32_MIN);
    EXPECT_EQ(GetScriptVariable(32), 0);
    EXPECT_EQ(GetScriptVariable(33), INT32_MAX);
}

// Outside a switch a case is no command: it steps one word and its body runs as the words that
// follow, up to the body's end word, which ends the block.
TEST_F(Interpreter, ACaseOutsideASwitchRunsItsBody)
{
    ASSERT_TRUE(Run("default {\n set 56 = 1\n}\nset 57 = 1\n"));
    EXPECT_EQ(GetScriptVariable(56), 1);
    EXPECT_EQ(GetScriptVariable(57), 0) << "the body's end word ends the block";
    ASSERT_TRUE(Run("caseref always {\n set 58 = 1\n}\n"));
    EXPECT_EQ(GetScriptVariable(58), 1);
    ASSERT_TRUE(Run("case var:3 {\n set 59 = 1\n}\n")); // the operand word is no command either
    EXPECT_EQ(GetScriptVariable(59), 1);
}

TEST_F(Interpreter, OperandsReadAndWriteFlagsCountersVariablesAndFields)
{
    ASSERT_TRUE(Run("assign 5 -> flag:7\n"
                    "assign -3 -> counter:2\n"
                    "assign 9 -> counter:3\n"
                    "assign 1 -> flag:250\n" // ignored: beyond the 200 flags
                    "set 31 = flag:7\n"
                    "set 32 = counter:3\n"
                    "set 33 = flag:250\n"));
    EXPECT_EQ(GetScriptVariable(31), 1) << "writing 5 to a flag stores 1";
    EXPECT_EQ(GetScriptVariable(32), 9);
    EXPECT_EQ(GetScriptVariable(33), 0);
    EXPECT_EQ(GetEventSaveDataTable()->GetEventSaveData()->GetCounter(2), 0) << "writing -3 to a counter stores 0";

    ASSERT_TRUE(Run("set 40 = person:player.0\n"
                    "set 41 = force:player.0\n"
                    "set 42 = person:none.0\n"
                    "set 43 = city:0.37\n"
                    "set 44 = person:2.76\n"
                    "set 45 = world:1\n"));
    EXPECT_EQ(GetScriptVariable(40), 0) << "the player force's ruler";
    EXPECT_EQ(GetScriptVariable(41), 0);
    EXPECT_EQ(GetScriptVariable(42), -1);
    EXPECT_EQ(GetScriptVariable(43), 0) << "city 0's owner";
    EXPECT_EQ(GetScriptVariable(44), 1) << "person 2 stands in city 1";

    // Field writes clamp as the records do.
    ASSERT_TRUE(Run("assign 250 -> person:2.13\n"
                    "set 30 = 500000 * 4\n"
                    "assign var:30 -> city:1.25\n"
                    "assign 70 -> force:1.6\n"));
    EXPECT_EQ(GetPerson(2)->GetBaseLeadership(), 100) << "base leadership clamped 1-100";
    EXPECT_EQ(GetCity(1)->GetTroops(), 1'000'000);
    EXPECT_EQ(GetForce(1)->GetTechnologyLevel(0), 5) << "research levels clamped 0-5";

    // Variable 35 is list A's index: only -1 and 0-1535 are taken.
    SetScriptVariable(35, 12);
    SetScriptVariable(35, 5000);
    EXPECT_EQ(GetScriptVariable(35), 12);
    EXPECT_EQ(GetScriptVariable(300), 0);
}

// Variable 1: the shared seed becomes seed x 1812433253 + 12345 (32-bit wrap) at every read and
// the value is its bits 16-31: from seed 0, 12345 (0), 2003875766 (30576) ...
TEST_F(Interpreter, TheRandomVariableStepsTheSharedSeed)
{
    ResetEventScriptState();
    const int expected[] = {0, 30576, 16323, 63299};
    for (const int value : expected) {
        EXPECT_EQ(GetScriptVariable(1), value);
    }
}

TEST_F(Interpreter, IfElseChainsSwitchesAndConditionGroups)
{
    ASSERT_TRUE(Run("cond 1 == 1\n"
                    "cond 2 == 3\n" // the chain is false: a later condition of it is skipped
                    "cond 4 == 4\n"
                    "if 1 {\n set 50 = 1\n}\n"
                    "elseif always {\n set 50 = 2\n}\n"
                    "cond 3 == 3\n"
                    "if 0 {\n set 51 = 1\n}\n"
                    "elseif 1 {\n set 51 = 2\n}\n"
                    "else {\n set 51 = 3\n}\n"));
    EXPECT_EQ(GetScriptVariable(50), 2);
    EXPECT_EQ(GetScriptVariable(51), 2) << "the else after a branch that ran is stepped over";

    ASSERT_TRUE(Run("switch 3 {\n"
                    " case 2 {\n  set 52 = 2\n }\n"
                    " case 3 {\n  set 52 = 3\n }\n"
                    " default {\n  set 52 = 9\n }\n"
                    " set 53 = 1\n" // not a case: stepped over
                    "}\n"
                    "switch 7 {\n case 1 {\n  set 54 = 1\n }\n}\n"));
    EXPECT_EQ(GetScriptVariable(52), 3) << "only the first matching case runs";
    EXPECT_EQ(GetScriptVariable(53), 0);
    EXPECT_EQ(GetScriptVariable(54), 0) << "no case matches: nothing runs";

    ASSERT_TRUE(Run("anyof {\n}\nset 55 = 7\n"));
    EXPECT_EQ(GetConditionFlag(), 1) << "an empty any-of group is true";
    ASSERT_TRUE(Run("anyof {\n cond 1 == 2\n cond 3 == 3\n}\n"));
    EXPECT_EQ(GetConditionFlag(), 1);
    ASSERT_TRUE(Run("allof {\n cond 1 == 1\n cond 3 == 4\n}\n"));
    EXPECT_EQ(GetConditionFlag(), 0);

    // In all-of mode the block stops right after the first false condition.
    CEventScriptPlayer condition;
    condition.mode = kModeAllOf;
    ASSERT_TRUE(Run("cond 1 == 2\nset 56 = 1\n", &condition));
    EXPECT_EQ(GetConditionFlag(), 0);
    EXPECT_EQ(GetScriptVariable(56), 0);
}

TEST_F(Interpreter, LoopsEndByBreakAndALoopWithoutEndIsCut)
{
    ASSERT_TRUE(Run("set 60 = 0\n"
                    "loop {\n"
                    " set 60 = var:60 + 1\n"
                    " cond var:60 >= 5\n"
                    " break 1\n"
                    "}\n"));
    EXPECT_EQ(GetScriptVariable(60), 5);
    EXPECT_FALSE(HasScriptFault());

    ASSERT_TRUE(Run("cond 1 == 2\nbreak 0\nset 61 = 1\n"));
    EXPECT_EQ(GetScriptVariable(61), 0) << "break 0 breaks after a false condition";

    ASSERT_TRUE(Run("loop {\n set 62 = var:62 + 1\n}\n"));
    EXPECT_TRUE(HasScriptFault()) << "a loop without end fails the event";
    EXPECT_EQ(uint32_t(GetScriptVariable(62)), kScriptLoopPassLimit);
    EXPECT_NE(LogText().find("a loop ran without end"), std::string::npos);
}

TEST_F(Interpreter, DamagedBlocksFailWithALogLine)
{
    struct Damaged {
        const char* what;
        std::vector<uint32_t> words;
    };
    const Damaged cases[] = {
        {"no end word", {10u | 5u << 16 | 3u << 20, 0x100u, 0x100u}},
        {"if longer than its block", {4u | 1023u << 8 | 400u << 19, 0}},
        {"condition of length 0", {10u, 0}},
        {"text without its terminator", {19u, 0x41414141u}},
        {"list command past its end", {21u | 78u << 8, 90u, 0, 0, 0}},
    };
    for (const Damaged& c : cases) {
        std::vector<uint8_t> bytes(4 * c.words.size());
        for (size_t i = 0; i < c.words.size(); ++i) {
            host::WriteLE32(bytes.data() + 4 * i, c.words[i]);
        }
        ClearScriptFault();
        CEventScriptPlayer player;
        RunEventBlock(player, bytes.data(), bytes.data() + bytes.size());
        EXPECT_TRUE(HasScriptFault()) << c.what;
    }

    // Unbounded nesting: ifs inside ifs far past the limit.
    std::string deep;
    for (int i = 0; i < kScriptNestingLimit + 10; ++i) {
        deep += "if always {\n";
    }
    deep += "set 63 = 1\n";
    for (int i = 0; i < kScriptNestingLimit + 10; ++i) {
        deep += "}\n";
    }
    ASSERT_TRUE(Run(deep));
    EXPECT_TRUE(HasScriptFault());
    EXPECT_EQ(GetScriptVariable(63), 0);
    EXPECT_NE(LogText().find("blocks nest too deep"), std::string::npos);
}

TEST_F(Interpreter, WorkingListsListFilterCutSortAndRead)
{
    ASSERT_TRUE(Run("listall 78 any 0 person:0.0\n"));
    EXPECT_EQ(GetEventListA().count, 1500);
    EXPECT_EQ(GetScriptVariable(34), 1500);
    EXPECT_EQ(GetScriptVariable(35), 0);

    // The serving officers of force 0, then cut and read.
    // (persons that do not exist read 0 for every field, so the serving ones are taken first)
    ASSERT_TRUE(Run("listall 78 == 3 person:0.41\n"
                    "listkeep == 0 person:0.75\n"
                    "listget 70 1\n"));
    EXPECT_EQ(GetEventListA().count, 4) << "persons 0-3 serve force 0";
    EXPECT_EQ(GetScriptVariable(70), 3) << "the last entry";
    ASSERT_TRUE(Run("listcut 1 99\n"));
    EXPECT_EQ(GetEventListA().count, 4) << "cutting to more than the count keeps all";
    ASSERT_TRUE(Run("listcut 2 1\nlistget 71 0\n"));
    EXPECT_EQ(GetScriptVariable(71), 1);
    EXPECT_EQ(GetEventListA().count, 3);

    // Sort by a field, largest first, equal keys in their old order.
    GetCity(3)->SetTroops(5);
    GetCity(1)->SetTroops(9);
    GetCity(4)->SetTroops(5);
    ASSERT_TRUE(Run("listclear\n"
                    "set 72 = 3\nlistback 72\n"
                    "set 72 = 1\nlistback 72\n"
                    "set 72 = 4\nlistback 72\n"
                    "listorder 0 0 city:0.25\n"));
    const EventIdList& list = GetEventListA();
    ASSERT_EQ(list.count, 3);
    EXPECT_EQ((std::vector<int>{list.entries[0], list.entries[1], list.entries[2]}), (std::vector<int>{1, 3, 4}));

    ASSERT_TRUE(Run("listfind == 4 city:0.0\n"));
    EXPECT_EQ(GetEventListA().current, 2);

    ASSERT_TRUE(Run("listclear\nset 73 = 42\nlistget 73 0\n"));
    EXPECT_EQ(GetConditionFlag(), 0) << "an empty list reads false";
    EXPECT_EQ(GetScriptVariable(73), 42) << "and leaves the variable";

    // The count bounds the read even when the index was set past it.
    ASSERT_TRUE(Run("set 74 = 65535\nlistback 74\nlistget 75 0\n"));
    EXPECT_EQ(GetConditionFlag(), 0) << "an entry 65535 reads false";
    ASSERT_TRUE(Run("listclear\nset 35 = 10\nlistget 76 2\n"));
    EXPECT_EQ(GetConditionFlag(), 0);
}

// Saving list A into list B keeps A's entries but settles its index as every list command does;
// taking list B back brings its entries, count and index.
TEST_F(Interpreter, SavingAListSettlesItsIndexAndRestoringBringsTheSavedOne)
{
    ASSERT_TRUE(Run("listall 28 any 0 city:0.0\nset 35 = 5\nlistsave 0\n"));
    EXPECT_EQ(GetEventListA().count, 40);
    EXPECT_EQ(GetEventListA().current, 0) << "the index settles after the save";
    EXPECT_EQ(GetEventListB().current, 5) << "the copy keeps the index it was taken at";
    ASSERT_TRUE(Run("listcut 1 3\nset 35 = 2\nlistsave 1\n"));
    EXPECT_EQ(GetEventListA().count, 40);
    EXPECT_EQ(GetEventListA().current, 5) << "entries, count and index come back";
    ASSERT_TRUE(Run("listclear\nlistsave 0\n"));
    EXPECT_EQ(GetEventListA().current, -1);
    EXPECT_EQ(GetEventListB().count, 0);
}

TEST_F(Interpreter, TextExpansionEscapes)
{
    SetScriptVariable(63, 2);
    SetScriptVariable(10, 7);
    SetScriptVariable(11, 12);
    SetStringVariable(3, "風");
    EXPECT_EQ(Expanded("\\x5F7"), "") << "1527 is none";
    EXPECT_EQ(Expanded("\\x5F6"), std::string(GetPerson(0)->GetFullName())) << "the player's ruler";
    EXPECT_EQ(Expanded("\\x5DC"), std::string(GetPerson(2)->GetFullName())) << "the person of variable 63";
    EXPECT_EQ(Expanded("\\+00A"), "７");
    EXPECT_EQ(Expanded("\\+00B"), "12");
    EXPECT_EQ(Expanded("\\$003!"), "風!");
    EXPECT_EQ(Expanded("\\q123x"), "x") << "an escape without a meaning consumes its digits";
    EXPECT_EQ(Expanded("\\(a"), "(a") << "a byte outside the alphabet: only the backslash goes";
    EXPECT_EQ(Expanded("\xB1\xB2\xB0"), "あいー") << "half-width bytes are the stored hiragana";
    EXPECT_EQ(Expanded("\\F000"), std::string(GetCity(0)->GetName()));
    EXPECT_EQ(Expanded("表示"), "表示") << "a trail byte 0x5C is no backslash";
}

TEST_F(Interpreter, ExpansionNeverOverflowsNorCutsACharacter)
{
    SetStringVariable(1, std::string(300, 'a').c_str());
    std::string text;
    for (int i = 0; i < 20; ++i) {
        text += "\\$001";
    }
    text = "a" + text + "漢字";
    const std::string out = Expanded(text.c_str());
    EXPECT_LE(out.size(), size_t(kExpandBufferBytes - 1));
    std::string many = "a";
    for (int i = 0; i < 2000; ++i) {
        many += "漢";
    }
    const std::string cut = Expanded(many.c_str());
    EXPECT_EQ(cut.size(), 2047u) << "'a' and 1023 whole characters";
    size_t i = 0;
    while (i < cut.size()) {
        i += host::IsSjisLeadByte(uint8_t(cut[i])) ? 2 : 1;
    }
    EXPECT_EQ(i, cut.size()) << "no lead byte without its trail";
    EXPECT_EQ(GetStringVariable(1), std::string(255, 'a')) << "string variables keep 255 bytes";
}

TEST_F(Interpreter, MessagesShowAskAndChoose)
{
    Rec().answers = {0};
    ASSERT_TRUE(Run("say 2 2 none \"よいか？\"\n"
                    "if 0 {\n set 80 = 1\n}\n"
                    "say 0 player 1 \"\\x5F6 です\"\n"
                    "narrate 0 \"語り\"\n"
                    "text 1 \"ただの文\"\n"
                    "choose \"どうする\" \"攻める\" \"守る\" \"退く\"\n"
                    "set 81 = var:0\n"));
    EXPECT_EQ(GetScriptVariable(80), 1) << "answered no: the body of if 0 runs";
    ASSERT_EQ(Rec().shown.size(), 5u);
    EXPECT_EQ(Rec().shown[0], "ask2:よいか？");
    EXPECT_EQ(Rec().shown[1], "0:" + std::string(GetPerson(0)->GetFullName()) + " です");
    EXPECT_EQ(Rec().shown[2], "1350:語り");
    EXPECT_EQ(Rec().shown[3], "text:ただの文");
    EXPECT_EQ(Rec().shown[4], "choose:どうする|攻める|守る|退く|");

    Rec().choices = {2};
    ASSERT_TRUE(Run("choose \"どうする\" \"攻める\" \"守る\" \"退く\"\n"));
    EXPECT_EQ(GetConditionFlag(), 3) << "with four texts the answer is 1, 2 or 3";
    Rec().choices = {7};
    ASSERT_TRUE(Run("choose \"どうする\" \"攻める\" \"守る\"\n"));
    EXPECT_EQ(GetConditionFlag(), 1) << "an answer outside the list takes the first";
    Rec().spectator = true;
    ASSERT_TRUE(Run("choose \"どうする\" \"攻める\" \"守る\"\n"));
    EXPECT_EQ(GetConditionFlag(), 1);

    // Quiet runs show nothing; the text command collects results instead of showing them.
    Rec().shown.clear();
    CEventScriptPlayer quiet;
    quiet.quiet = 1;
    ASSERT_TRUE(Run("say 0 0 none \"x\"\ntext 0 \"y\"\nexpand 2 \"z\\x000\"\n", &quiet));
    EXPECT_TRUE(Rec().shown.empty());
    EXPECT_EQ(GetStringVariable(2), std::string("z") + GetPerson(0)->GetFullName());
    CEventScriptPlayer collect;
    collect.collectResults = 1;
    ClearEventResultLines();
    ASSERT_TRUE(Run("text 0 \"結果一\"\ntext 0 \"結果二\"\n", &collect));
    EXPECT_TRUE(Rec().shown.empty());
    ASSERT_EQ(GetEventResultLineCount(), 2);
    EXPECT_EQ(std::string(GetEventResultLine(1)), "結果二");
}

// A line that names a voiced message plays its voice as the sound manager plays a voice, on the
// channels of its voice group, never on a channel of its own: message 25001 is sound 168.
TEST_F(Interpreter, AVoicedLinePlaysItsVoiceOnTheVoiceChannels)
{
    ASSERT_TRUE(Run("say 1 1 none \"\\%001\"\n"
                    "narrate 1 \"\\%208\"\n" // 0x208 = 520
                    "text 1 \"\\%000 声なし\"\n"));
    EXPECT_EQ(Rec().managedSounds, (std::vector<int>{168, 687})) << "25001 and 25520; 25000 has no voice";
    EXPECT_TRUE(Rec().sounds.empty()) << "no channel is chosen for a voice";
}

// The scene wait steps frames until no layer moves any more (a portrait sliding in, a picture
// fading), and gives up after ten seconds of a layer that never rests.
TEST_F(Interpreter, TheSceneWaitStepsFramesUntilTheLayersRest)
{
    for (const uint32_t busy : {0u, 480u, 60'000u}) {
        Rec().busyUntil = Rec().clock + busy;
        const uint32_t before = Rec().clock;
        ASSERT_TRUE(Run("waitscene\n"));
        const uint32_t waited = Rec().clock - before;
        if (busy == 0) {
            EXPECT_EQ(waited, 0u) << "a scene at rest is not waited for";
        } else if (busy < 10'000) {
            EXPECT_GE(waited, busy);
            EXPECT_LT(waited, busy + 16);
        } else {
            EXPECT_GE(waited, 10'000u);
            EXPECT_LT(waited, 10'016u);
        }
    }
}

TEST_F(Interpreter, ResultLinesHoldTenLinesOf255Bytes)
{
    ClearEventResultLines();
    const std::string longText = std::string(254, 'a') + "漢字";
    for (int i = 0; i < 12; ++i) {
        AddEventResultLine(longText.c_str());
    }
    EXPECT_EQ(GetEventResultLineCount(), 10);
    EXPECT_EQ(std::string(GetEventResultLine(9)), std::string(254, 'a')) << "cut at a whole character";
}

TEST_F(Interpreter, WaitsAreBoundedAndEndTheEvent)
{
    Rec().clock = 1000;
    ASSERT_TRUE(Run("wait 5\n"));
    EXPECT_GE(Rec().clock, 1500u) << "n = 5 waits at least 500 ms";
    ScriptedEvents().getClockMs = [] { return 0u; };
    ASSERT_TRUE(Run("wait 5\n")) << "a clock that stands still still ends the wait";
    ASSERT_TRUE(Run("wait -10\n"));
    EXPECT_EQ(Rec().waitedFrames, 60) << "-n x 6 frames or a click";
    Rec().waitedFrames = 0;
    ASSERT_TRUE(Run("wait 0\n"));
    EXPECT_GT(Rec().waitedFrames, 0);
    EXPECT_LE(Rec().waitedFrames, 60 * 60 * 10) << "a wait for a click has a bound too";
    ASSERT_TRUE(Run("endevent\nset 82 = 1\n"));
    EXPECT_EQ(GetScriptVariable(82), 0) << "the script ends after the end command";
    EXPECT_EQ(GetEventSceneFlags() & (kSceneStop | kSceneEndRequested), kSceneStop | kSceneEndRequested);
}

TEST_F(Interpreter, SoundCommandsUseTheEventChannels)
{
    Rec().channelVolume[6] = 80;
    ASSERT_TRUE(RunEventTrigger(MakeEventTrigger(3)) == 0); // takes the base volumes
    ASSERT_TRUE(Run("soundat 80 -5\n"));
    EXPECT_EQ(Rec().sounds.back(), 18 * 100 + 6) << "s + 28 at 103 or more plays s - 62";
    EXPECT_EQ(Rec().channelVolume[6], 0) << "volume -5 plays at 0";
    Rec().playingChannels = 1 << 6;
    ASSERT_TRUE(Run("soundat 2 250\n"));
    EXPECT_EQ(Rec().sounds.back(), 30 * 100 + 7);
    ASSERT_TRUE(Run("sound 80\n"));
    EXPECT_EQ(Rec().sounds.back(), 108 * 100 + 7);
    EXPECT_EQ(GetEventChannelSound(1), 80);
    Rec().playingChannels = 0xF << 6;
    const size_t before = Rec().sounds.size();
    ASSERT_TRUE(Run("sound 9\n"));
    EXPECT_EQ(Rec().sounds.size(), before) << "all four play: nothing";
    ASSERT_TRUE(Run("bgm 12\nbgm 62\nbgm 63\nbranch -4\n"));
    EXPECT_EQ(Rec().bgm, (std::vector<int>{12, -2000, 1000}));
    Rec().playingChannels = 0;
    const uint32_t start = Rec().clock;
    ASSERT_TRUE(Run("soundwait 80\n"));
    EXPECT_EQ(Rec().clock, start) << "no channel plays s: at once";
}

TEST_F(Interpreter, SceneCommandsKeepTheirSlots)
{
    ASSERT_TRUE(Run("portrait 2 0\nportrait 2 1\npicture 0 151 0\npicture 0 152 0\n"
                    "effect 10\nbackground 88\nbackgroundoff\nmaplabel 3 1\n"
                    "word 0x01002F4F\n")); // a marker for city 45
    const EventSceneState& scene = GetEventScene();
    EXPECT_EQ(scene.portraits[0], -1) << "a person stands in one slot";
    EXPECT_EQ(scene.portraits[1], 2);
    EXPECT_EQ(scene.pictures[0], 151) << "an occupied slot keeps its picture";
    EXPECT_TRUE(scene.effects[10]);
    EXPECT_TRUE(scene.effects[17]) << "type 10 also starts 17";
    EXPECT_EQ(scene.backgroundCount, 2);
    EXPECT_EQ(scene.backgrounds[1], -1);
    EXPECT_EQ(scene.mapMarkers[0], 3);
    EXPECT_EQ(scene.mapMarkers[1], -1) << "a city outside 0-39 places no marker";
    std::vector<uint8_t> bad(8);
    host::WriteLE32(bad.data(), 92u | (65u + 40u) << 8);
    CEventScriptPlayer player;
    RunEventBlock(player, bad.data(), bad.data() + 8);
    EXPECT_FALSE(HasScriptFault()) << "an effect type outside the table is ignored";
}

TEST_F(Interpreter, WorldCommandsCallTheRules)
{
    // Treaties: 100 months are capped by the rule, 0 cancels.
    ASSERT_TRUE(Run("set 90 = 100\nceasefire 0 1 90\ngetceasefire 0 1\n"));
    const int capped = GetScriptVariable(12);
    EXPECT_GT(capped, 0);
    EXPECT_LE(capped, 60);
    ASSERT_TRUE(Run("set 90 = 0\nceasefire 0 1 90\ngetceasefire 0 1\n"));
    EXPECT_EQ(GetScriptVariable(12), 0);
    ASSERT_TRUE(Run("set 91 = 150\nimpression 1 2 91\ngetimpression 1 2\ncountcities 0\n"));
    EXPECT_EQ(GetScriptVariable(14), 100);
    EXPECT_EQ(GetScriptVariable(11), GetForce(0)->CountCities());

    ASSERT_TRUE(Run("addtarget 1 3\naddtarget 1 3\n"));
    CRecordView second(GetForce(1)->GetSecondRecord());
    EXPECT_EQ(second.Bits(1, 7, 3), 2u);
    EXPECT_EQ(second.SignedWord(2), 3);
    EXPECT_EQ(second.SignedWord(3), -1) << "the same city is added once";
    ASSERT_TRUE(Run("resettargets 1\n"));
    EXPECT_EQ(second.Bits(1, 7, 3), 0u);

    GetGameData()->SetCoalitionTarget(-1);
    ASSERT_TRUE(Run("testcoalition none none\n"));
    EXPECT_EQ(GetScriptVariable(15), 0);

    ASSERT_TRUE(Run("playerforce 2\n"));
    EXPECT_FALSE(GetForce(0)->IsPlayer());
    EXPECT_TRUE(GetForce(2)->IsPlayer());

    ASSERT_TRUE(Run("capture 3 3\n"));
    EXPECT_EQ(GetPerson(3)->GetStatus(), kStatusCaptive);

    ASSERT_TRUE(Run("kill 11 none\n"));
    EXPECT_TRUE(GetPerson(11)->IsDead());

    ASSERT_TRUE(Run("word 0x00000A38\nset 83 = var:7\n")); // EvSetEmperor with person 10
    EXPECT_EQ(GetScriptVariable(83), 10) << "variable 7 reads the holder kept in the month block";

    GetCity(1)->SetHouseSlotCount(2);
    GetHouse(1 * kHouseSlotsPerCity + 0)->SetDesign(3);
    ASSERT_TRUE(Run("word 0x00000169\n")); // EvClearFacilities of city 1
    EXPECT_TRUE(GetHouse(1 * kHouseSlotsPerCity + 0)->IsEmpty());
    EXPECT_EQ(GetHouse(1 * kHouseSlotsPerCity + 0)->GetState(), 1) << "marked finished";

    // Quiet runs change nothing but still answer the queries.
    CEventScriptPlayer quiet;
    quiet.quiet = 1;
    ASSERT_TRUE(Run("kill 2 none\ncountcities 1\n", &quiet));
    EXPECT_FALSE(GetPerson(2)->IsDead());
    EXPECT_EQ(GetScriptVariable(11), GetForce(1)->CountCities());
}

TEST_F(Interpreter, CityCommandsMoveAndEmptyACity)
{
    // Small world: persons 2 and 3 of force 0 in city 1, person 1 in city 2; force 0's ruler is 0.
    GetCity(1)->SetTroops(5000);
    GetCity(1)->SetRams(400);
    GetCity(2)->SetTroops(1000);
    GetCity(2)->SetRams(300);
    ASSERT_TRUE(Run("word 0x00020134\n")); // EvMoveCity from 1 to 2
    EXPECT_EQ(GetPerson(2)->GetCityIndex(), 2);
    EXPECT_EQ(GetPerson(3)->GetCityIndex(), 2);
    EXPECT_EQ(GetCity(2)->GetTroops(), 6000);
    EXPECT_EQ(GetCity(2)->GetRams(), 500) << "added within the limit";
    EXPECT_EQ(GetCity(1)->GetTroops(), 0);

    GetItem(0)->SetHolder(1);
    GetItem(0)->SetState(1);
    ASSERT_TRUE(Run("word 0x00000241\n")); // EvEmptyCity of city 2
    for (int p : {1, 2, 3}) {
        EXPECT_EQ(GetPerson(p)->GetForceIndex(), -1) << p;
    }
    EXPECT_EQ(GetPerson(0)->GetForceIndex(), fixture::kPlayerForce) << "the ruler elsewhere is untouched";
    EXPECT_EQ(GetItem(0)->GetState(), 2) << "its officers' items are lost";
    EXPECT_EQ(GetCity(2)->GetTroops(), 0);
    EXPECT_EQ(GetCity(2)->GetDistrictIndex(), -1);

    ASSERT_TRUE(Run("word 0x00007F41\nword 0x00007F6B\nword 0x0000016B\n")); // no city; no force; no AI
}

// The event's move takes the garrison: the serving officers, troops and siege weapons. Captives
// held in the city stay where they are, and a city moved onto itself keeps its troops.
TEST_F(Interpreter, AMovedCityTakesItsGarrisonButNotItsCaptives)
{
    // Small world: city 0 holds the ruler 0 and captive 31; city 2 (district 1) person 1.
    GetCity(0)->SetTroops(4000);
    GetCity(2)->SetTroops(0);
    ASSERT_TRUE(Run("word 0x00020034\n")); // EvMoveCity from 0 to 2
    EXPECT_EQ(GetPerson(0)->GetCityIndex(), 2);
    EXPECT_EQ(GetPerson(fixture::kCaptivePerson)->GetCityIndex(), 0) << "a captive is no garrison";
    EXPECT_TRUE(GetPerson(fixture::kCaptivePerson)->IsCaptive());
    EXPECT_EQ(GetCity(2)->GetTroops(), 4000);
    GetCity(2)->SetTroops(3000);
    ASSERT_TRUE(Run("word 0x00020234\n")); // from 2 onto 2
    EXPECT_EQ(GetCity(2)->GetTroops(), 3000);
}

TEST_F(Interpreter, ANewForceRisesWithTheVariablesStartValues)
{
    // Small world: force 0 holds cities 0-2 (persons 2 and 3 in city 1), force 1 only city 3,
    // force 5 is a free slot, city 5 has no owner, person 30 is free there.
    ASSERT_FALSE(GetForce(5)->IsValid());
    ASSERT_TRUE(Run("set 90 = 2000\nset 91 = 3000\nset 92 = 4000\nnewforce 3 1 5 90 91 92\n"));
    const CForce* force = GetForce(5);
    EXPECT_EQ(force->GetRulerId(), 3);
    const CDistrict* d = GetCity(1)->GetDistrict();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->GetForceIndex(), 5);
    EXPECT_EQ(d->GetGold(), 2000);
    EXPECT_EQ(d->GetFood(), 3000);
    EXPECT_EQ(GetCity(1)->GetTroops(), 4000);
    EXPECT_EQ(GetPerson(3)->GetForceIndex(), 5);
    EXPECT_EQ(GetPerson(2)->GetForceIndex(), fixture::kPlayerForce) << "the others stay with their force";
    EXPECT_NE(GetPerson(2)->GetCityIndex(), 1);

    ASSERT_TRUE(Run("set 90 = -50\nnewforce 30 5 6 90 90 90\n")); // an empty city; negative values as 0
    EXPECT_EQ(GetForce(6)->GetRulerId(), 30);
    ASSERT_NE(GetCity(5)->GetDistrict(), nullptr);
    EXPECT_EQ(GetCity(5)->GetDistrict()->GetGold(), 0);
    EXPECT_EQ(GetCity(5)->GetTroops(), 0);
}

TEST_F(Interpreter, ANewForceIsRefusedWhereItWouldBreakTheWorld)
{
    struct Case {
        const char* script;
        const char* why;
    };
    constexpr Case kCases[] = {
        {"newforce 2 1 1 0 0 0\n", "force 1 is not a free slot"},
        {"newforce 10 0 5 0 0 0\n", "person 10 rules force 1"},
        {"newforce 30 3 5 0 0 0\n", "city 3 is force 1's last city"},
        {"newforce none 1 5 0 0 0\n", "no founder"},
        {"newforce 2 none 5 0 0 0\n", "no city"},
        {"newforce 2 1 none 0 0 0\n", "no force"},
    };
    for (const Case& c : kCases) {
        ASSERT_TRUE(Run(c.script)) << c.script;
        EXPECT_FALSE(GetForce(5)->IsValid()) << c.why;
        EXPECT_EQ(GetForce(1)->GetRulerId(), 10) << c.why;
        EXPECT_EQ(GetCity(3)->GetForceIndex(), 1) << c.why;
        EXPECT_EQ(GetCity(1)->GetForceIndex(), fixture::kPlayerForce) << c.why;
    }
    CEventScriptPlayer quiet;
    quiet.quiet = 1;
    ASSERT_TRUE(Run("newforce 3 1 5 0 0 0\n", &quiet));
    EXPECT_FALSE(GetForce(5)->IsValid()) << "a quiet run founds nothing";
}

TEST_F(Interpreter, AbsorbingIntoNoForceDissolvesTheForce)
{
    ASSERT_TRUE(Run("absorb 1 none\n"));
    EXPECT_FALSE(GetForce(1)->IsValid());
    EXPECT_EQ(GetCity(3)->GetDistrictIndex(), -1);
    EXPECT_TRUE(GetForce(2)->IsValid());
    ASSERT_TRUE(Run("absorb 2 0\n"));
    EXPECT_EQ(GetCity(4)->GetForceIndex(), fixture::kPlayerForce) << "with a force given, a submits to b";
}

// The redistribution itself is the strategy AI's (its own tests); the command hands it the force.
TEST_F(Interpreter, RedistributionAsksTheStrategyAiForTheLiveForceOnly)
{
    CScriptedStrategyFlow flow;
    SetStrategyFlow(&flow);
    ASSERT_TRUE(Run("runmoveai 0\n"));
    ASSERT_TRUE(Run("runmoveai 250\n")); // no such force
    SetStrategyFlow(nullptr);
    EXPECT_EQ(flow.calls, std::vector<std::string>{"RunForceRedistribution 0"});
}

TEST_F(Interpreter, RandomKingdomTakesTheFreePreferredOrNone)
{
    for (int f = 0; f < 3; ++f) {
        GetForce(f)->SetKingdom(f);
    }
    GetForce(1)->SetPreferredKingdom(20);
    ASSERT_TRUE(Run("randomkingdom 1\ntestkingdom 20\n"));
    EXPECT_EQ(GetForce(1)->GetKingdomIndex(), 20);
    EXPECT_EQ(GetScriptVariable(10), 20);
    EXPECT_EQ(GetScriptVariable(24), 1);

    // Every kingdom in use and the preferred one taken: nothing changes.
    for (int f = 3; f < 37 + 3 && f < kForceCount; ++f) {
        FixtureForce(f, 100 + f, false);
    }
    for (int f = 0; f < kForceCount; ++f) {
        GetForce(f)->SetKingdom(f % 37);
    }
    GetForce(1)->SetPreferredKingdom(5);
    SetScriptVariable(10, -7);
    ASSERT_TRUE(Run("randomkingdom 1\n"));
    EXPECT_EQ(GetForce(1)->GetKingdomIndex(), 1);
    EXPECT_EQ(GetScriptVariable(10), -7);
}

// The raised house is named from the kingdoms that have a name, never 35 or 36, and never one a
// force bears.
TEST_F(Interpreter, ARandomKingdomIsANamedFreeOne)
{
    struct Case {
        int named; // kingdoms 0 .. named - 1 have a name
    };
    constexpr Case kCases[] = {
        {8},  // the default data's eight names: 3-7 free
        {37}, // all named: 35 and 36 stay out
    };
    for (const Case& c : kCases) {
        for (int k = 0; k < 37; ++k) {
            GetKingdomTable()->GetKingdom(k)->SetName(k < c.named ? "某" : "");
        }
        for (int trial = 0; trial < 20; ++trial) {
            for (int f = 0; f < 3; ++f) {
                GetForce(f)->SetKingdom(f);
            }
            GetForce(1)->SetPreferredKingdom(-1);   // no preference
            GetGameData()->SetElapsedMonths(trial); // another draw each trial
            ASSERT_TRUE(Run("randomkingdom 1\n"));
            const int k = GetForce(1)->GetKingdomIndex();
            EXPECT_TRUE(k >= 3 && k < std::min(c.named, 35)) << "named " << c.named << ": kingdom " << k;
            EXPECT_EQ(GetScriptVariable(10), k);
        }
    }
    // 0-34 all borne: none is free, and 35 or 36 is not handed out.
    for (int f = 3; f < 35; ++f) {
        FixtureForce(f, 100 + f, false);
    }
    for (int f = 0; f < 35; ++f) {
        GetForce(f)->SetKingdom(f);
    }
    GetForce(1)->SetPreferredKingdom(-1);
    ASSERT_TRUE(Run("randomkingdom 1\n"));
    EXPECT_EQ(GetForce(1)->GetKingdomIndex(), 1);
}

TEST_F(Interpreter, TheKingdomPickAsksUntilConfirmed)
{
    for (int k = 0; k < 37; ++k) {
        GetKingdomTable()->GetKingdom(k)->SetName(k == 3 ? "蒼" : (k == 4 ? "紅" : "某"));
    }
    for (int f = 0; f < 3; ++f) {
        GetForce(f)->SetKingdom(f);
    }
    SetEventSituation(MakeRankEventTrigger(1, 0, 0)); // variable 9: force 1
    Rec().choices = {0, 1};
    Rec().answers = {0, 1}; // "no" to the first name, "yes" to the second
    ASSERT_TRUE(Run("word 81\n"));
    EXPECT_EQ(GetForce(1)->GetKingdomIndex(), 4);
    EXPECT_EQ(GetScriptVariable(10), 4);
    ASSERT_GE(Rec().shown.size(), 1u);
    EXPECT_NE(Rec().shown[0].find("|蒼|紅|"), std::string::npos) << Rec().shown[0];
}

} // namespace
