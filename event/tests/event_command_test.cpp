// The event compiler and the interpreter agree on every command's number and length.
#include "event/event_command.h"

#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "event/event_script.h"
#include "event/tests/event_fixture.h"

namespace {

using enum EventCommand;

using EventCommandTest = EventTest;

// One source line of the compiler for each command.
const std::map<EventCommand, const char*> kCommandSources = {
    {EvLoop, "loop {\n break\n}"},
    {EvBreakIf, "break"},
    {EvIf, "if 1 {\n set 30 = 1\n}"},
    {EvElseIf, "elseif 1 {\n}"},
    {EvSwitch, "switch 3 {\n case 3 {\n }\n}"},
    {EvCase, "case 3 {\n set 30 = 1\n}"},
    {EvCaseRef, "caseref 5 {\n}"},
    {EvCondition, "cond 1 == 1"},
    {EvSetVariable, "set 30 = 1 + 2"},
    {EvAllOf, "allof {\n cond 1 == 1\n}"},
    {EvAnyOf, "anyof {\n}"},
    {EvAssign, "assign 5 -> var:30"},
    {EvSay, "say 0 1 2 \"abc\""},
    {EvNarrate, "narrate 0 \"abcd\""},
    {EvText, "text 1 \"\""},
    {EvChoose, "choose \"a\" \"bc\" \"def\""},
    {EvWait, "wait 1"},
    {EvCloseMessage, "close"},
    {EvFormatMessage, "format 1 100 1 2 3 4"},
    {EvEndEvent, "endevent"},
    {EvShowSkipBar, "skipbar 1"},
    {EvWaitScene, "waitscene"},
    {EvExpandText, "expand 1 \"abcdefg\""},
    {EvSayTitled, "titled 0 1 2 \"a\" \"b\" \"c\""},
    {EvListAll, "listall 28 any 0 city:0.37"},
    {EvListKeep, "listkeep == 0 city:0.37"},
    {EvListDrop, "listdrop != 0 city:0.37"},
    {EvListFind, "listfind == 0 city:0.37"},
    {EvListCut, "listcut 1 3"},
    {EvListSave, "listsave 0"},
    {EvListOrder, "listorder 0 0 city:0.37"},
    {EvListGet, "listget 30 0"},
    {EvListClear, "listclear"},
    {EvListPushFront, "listfront 30"},
    {EvListPushBack, "listback 30"},
    {EvBackground, "background 5"},
    {EvBackgroundOff, "backgroundoff"},
    {EvPortraitLayout, "layout 1"},
    {EvPortraitShow, "portrait 1 0"},
    {EvPortraitMove, "move 1 0 1"},
    {EvPortraitHold, "hold 1 1"},
    {EvPortraitHide, "hide 1"},
    {EvPictureShow, "picture 0 5 0"},
    {EvPictureHide, "hidepicture 0"},
    {EvMapCityForce, "mapcity 0 0"},
    {EvMapCityClear, "mapclear 0"},
    {EvMapLabel, "maplabel 0 1"},
    {EvMapLabelRemove, "mapunlabel all"},
    {EvEffect, "effect 0"},
    {EvEffectEnd, "effectend 0"},
    {EvPortraitShake, "shake 1 2 100"},
    {EvPortraitStop, "stopportrait 1"},
    {EvItemPicture, "itempicture 0 5 0"},
    {EvEffectAt, "effectat 5 1"},
    {EvBgm, "bgm 5"},
    {EvSoundAt, "soundat 3 50"},
    {EvSound, "sound 3"},
    {EvSoundStop, "soundstop 3"},
    {EvBgmBranch, "branch 2"},
    {EvSoundWait, "soundwait 3"},
    {EvKillPerson, "kill 1 none"},
    {EvMovePerson, "moveperson 1 0 0"},
    {EvReleasePerson, "release 1 0"},
    {EvMoveCity, "movecity 0 1"},
    {EvTargetForce, "targetforce 0 1"},
    {EvSetEmperor, "setemperor 1"},
    {EvMarry, "marry 1 2"},
    {EvPersonToCity, "tocity 1 0"},
    {EvEmptyCity, "emptycity 0"},
    {EvAssignCity, "assigncity 0 0"},
    {EvMoveItem, "moveitem 0 0 1 0"},
    {EvCapturePerson, "capture 1 0"},
    {EvSetUndiscovered, "undiscover 1"},
    {EvAddRecollection, "recollection 0 0 0 1 0 30 1 2 3"},
    {EvClearFacilities, "clearfacilities 0"},
    {EvRunMoveAi, "runmoveai 0"},
    {EvAbsorbForce, "absorb 0 1"},
    {EvNewForce, "newforce 1 0 0 30 31 32"},
    {EvCoalitionMember, "coalitionmember 0 1"},
    {EvReduceCeaseFires, "reduceceasefires"},
    {EvCeaseFire, "ceasefire 0 1 30"},
    {EvAlliance, "alliance 0 1 30"},
    {EvTestCoalition, "testcoalition 0 1"},
    {EvGetCeaseFire, "getceasefire 0 1"},
    {EvGetAlliance, "getalliance 0 1"},
    {EvGetImpression, "getimpression 0 1"},
    {EvSetImpression, "impression 0 1 30"},
    {EvSetPlayerForce, "playerforce 0"},
    {EvChooseKingdom, "choosekingdom"},
    {EvRandomKingdom, "randomkingdom 0"},
    {EvTestKingdom, "testkingdom 0"},
    {EvCountCities, "countcities 0"},
    {EvAddTargetCity, "addtarget 0 1"},
    {EvClearTargets, "cleartargets 0"},
    {EvResetTargets, "resettargets 0"},
    {EvFormCoalition, "formcoalition"},
    {EvClearCoalition, "clearcoalition"},
};

// Takes each table entry through the whole path: its source line is compiled, the number and
// length are compared with the table, and the same bytes are then run by the interpreter, which
// must report the same length. A command added to the table therefore needs a line in the map
// above, and one taken out must lose its line.
TEST_F(EventCommandTest, TheCompilerAndTheInterpreterAgreeOnEveryCommand)
{
    std::map<int, int> seen;
    for (const EventCommandInfo& info : kEventCommands) {
        const int number = int(info.command);
        // A number not met before starts at zero, and the increment hands back the old count. The
        // first sight gives 0 and passes; a second entry with the same number gives 1 and fails.
        EXPECT_EQ(seen[number]++, 0) << "command " << number << " listed twice";
        const auto source = kCommandSources.find(info.command);
        // Has to stop the test, since the lines below read through the iterator.
        ASSERT_NE(source, kCommandSources.end()) << "command " << number << " has no source line here";
        std::vector<uint32_t> words;
        std::string error;
        ASSERT_TRUE(qvtool::CompileEventBlock(source->second, words, error, true)) << source->second << ": " << error;
        // The shortest result is one command word and the block's end word. Without this, the read
        // of the first word and the subtraction below would not be sound on an empty result.
        ASSERT_GE(words.size(), 2u);
        // The command's number is the low byte of its first word; the upper bits are masked off
        // and not compared here.
        EXPECT_EQ(int(words[0] & 0xFF), number) << source->second;
        // Five words, for example, make a command of 4 * 4 = 16 bytes. For commands with braces
        // the length takes in the body as well, because everything before the final end word is
        // counted.
        const int compiled = int(4 * (words.size() - 1)); // the block's end word follows
        // An entry with 0 bytes gives no length to compare. Its length is still checked further
        // down, where the interpreter has to arrive at the compiler's figure.
        if (info.bytes != 0) {
            EXPECT_EQ(compiled, info.bytes) << source->second;
        }
        std::vector<uint8_t> bytes(4 * words.size());
        for (size_t i = 0; i < words.size(); ++i) {
            for (int b = 0; b < 4; ++b) {
                // Lays each word out low byte first, whatever the byte order of the machine:
                // 0x00000105 becomes 05 01 00 00.
                bytes[4 * i + b] = uint8_t(words[i] >> (8 * b));
            }
        }
        // Quiet, as a skipped event runs: every command only measures itself or asks the world.
        CEventScriptPlayer player;
        // The player is made anew on every pass, so neither this setting nor the switch state
        // below carries over to the next command.
        player.quiet = 1;
        if (info.command == EvCase || info.command == EvCaseRef) {
            player.isSwitch = 1; // a case is a command inside a switch only
        }
        // The fault state is kept outside the player and would outlast it. Cleared here, a fault
        // reported below belongs to this command and not to an earlier one.
        ClearScriptFault();
        // The buffer handed over still holds the end word, four bytes more than the command. The
        // interpreter must return the command's own length and leave that word out.
        EXPECT_EQ(ExecuteEventCommand(player, bytes.data(), uint32_t(bytes.size())), compiled) << source->second;
        EXPECT_FALSE(HasScriptFault()) << source->second;
    }
    // Every table entry was found in the map, and each number was counted once. Equal sizes then
    // mean that no source line is left over for a command the table no longer lists.
    EXPECT_EQ(seen.size(), kCommandSources.size());
    for (const int reserved : kEventReservedCommands) {
        // Uses count and not the index operator, which would insert the number it is asked about.
        // A reserved number must not appear in the table at all.
        EXPECT_EQ(seen.count(reserved), 0u);
    }
}

} // namespace
