/*
 * Fixes the numbers and lengths by which event scripts are encoded and walked. A script is a run
 * of 4-byte words: the low byte of a command's first word selects an EventCommand, and
 * kEventCommands tells how many bytes to step to reach the next one, or 0 where the length has to
 * be read from the command itself. The reserved words are in neither the enum nor that table, so
 * code that walks a script has to test for them separately and step one word. EventCommandWord
 * goes the other way, from an enum value to the word that starts a command.
 */
#pragma once

#include <cstdint>

// The commands of event scripts: the low byte of a command's first word. The interpreter and the
// event compiler (tools/qvdata) both use these numbers; adding a command is adding it here, to
// kEventCommands, to its family's handler and to the compiler.
enum class EventCommand : uint8_t {
    // Control flow.
    EvLoop = 2,
    // The only control flow command with a fixed length: it is a single word, while the others
    // here carry their own length.
    EvBreakIf = 3,
    EvIf = 4,
    EvElseIf = 5,
    EvSwitch = 6,
    EvCase = 7,
    // The numbers are not continuous: 8 is skipped here, as are 12 and 13 further down.
    EvCaseRef = 9,
    EvCondition = 10,
    EvSetVariable = 11,
    EvAllOf = 14,
    EvAnyOf = 15,
    EvAssign = 16,
    // Messages, questions and waits.
    EvSay = 17,
    EvNarrate = 18,
    EvText = 19,
    EvChoose = 20,
    // One word in all. With the command in the low byte, such a 4-byte command has at most the
    // upper 24 bits left for operands.
    EvWait = 29,
    EvCloseMessage = 37,
    EvFormatMessage = 38,
    EvEndEvent = 44,
    EvShowSkipBar = 54,
    EvWaitScene = 75,
    EvExpandText = 76,
    EvSayTitled = 101,
    // Working lists.
    EvListAll = 21,
    EvListKeep = 22,
    EvListDrop = 23,
    EvListFind = 24,
    EvListCut = 25,
    EvListSave = 26,
    EvListOrder = 27,
    EvListGet = 28,
    // The list commands do not form one range: 21 to 28 are followed by 73, 96 and 97, so a test
    // on the first range alone would miss these three.
    EvListClear = 73,
    EvListPushFront = 96,
    EvListPushBack = 97,
    // Scene.
    EvBackground = 30,
    EvBackgroundOff = 31,
    EvPortraitLayout = 39,
    EvPortraitShow = 40,
    EvPortraitMove = 41,
    EvPortraitHold = 42,
    EvPortraitHide = 43,
    EvPictureShow = 45,
    EvPictureHide = 46,
    EvMapCityForce = 77,
    EvMapCityClear = 78,
    EvMapLabel = 79,
    EvMapLabelRemove = 80,
    EvEffect = 92,
    EvEffectEnd = 93,
    EvPortraitShake = 94,
    EvPortraitStop = 95,
    EvItemPicture = 102,
    // Takes 8 bytes where EvEffect takes 4, so it has a second word; EvSoundAt and EvSound differ
    // in the same way. Exchanging one for the other in a script shifts everything after it.
    EvEffectAt = 103,
    // Sound.
    EvBgm = 32,
    EvSoundAt = 33,
    EvSound = 34,
    EvSoundStop = 35,
    EvBgmBranch = 104,
    EvSoundWait = 106,
    // Persons, items and cities.
    EvKillPerson = 47,
    EvMovePerson = 50,
    EvReleasePerson = 51,
    EvMoveCity = 52,
    EvTargetForce = 53,
    EvSetEmperor = 56,
    EvMarry = 63,
    EvPersonToCity = 64,
    EvEmptyCity = 65,
    EvAssignCity = 66,
    EvMoveItem = 90,
    EvCapturePerson = 91,
    EvSetUndiscovered = 98,
    EvAddRecollection = 100,
    EvClearFacilities = 105,
    EvRunMoveAi = 107,
    // Forces, diplomacy and kingdoms.
    EvAbsorbForce = 48,
    EvNewForce = 49,
    EvCoalitionMember = 57,
    EvReduceCeaseFires = 58,
    EvCeaseFire = 59,
    EvAlliance = 61,
    EvTestCoalition = 67,
    EvGetCeaseFire = 68,
    EvGetAlliance = 69,
    EvGetImpression = 70,
    EvSetImpression = 71,
    EvSetPlayerForce = 72,
    EvChooseKingdom = 81,
    EvRandomKingdom = 82,
    EvTestKingdom = 83,
    EvCountCities = 84,
    EvAddTargetCity = 85,
    EvClearTargets = 86,
    EvResetTargets = 87,
    EvFormCoalition = 88,
    EvClearCoalition = 89,
};

// Reserved words that do nothing and take one word.
constexpr int kEventReservedCommands[] = {36, 99};
// Equal to EvRunMoveAi, the highest value in the enum, and has to rise with any command numbered
// above it. A bound check against it does not prove a word valid: 0, 1, 8, 12, 13, 55, 60, 62 and
// 74 are neither commands nor reserved.
constexpr int kLastEventCommand = 107;

// Leaves the upper 24 bits zero, for example 0x0000006B for EvRunMoveAi (107). Operands that share
// the word have to be merged in by the caller.
constexpr uint32_t EventCommandWord(EventCommand command)
{
    return uint32_t(command);
}

// Every command with its length in bytes; 0 where the command carries its length (a block, a list
// command's word 1, a text).
struct EventCommandInfo {
    EventCommand command;
    // Counts the command word itself: 4 is the bare word, 8 adds one operand word and 12 adds two.
    // A 0 must not be used as a step, since a walk would then stay on the same command for ever.
    int bytes;
};

// clang-format off
constexpr EventCommandInfo kEventCommands[] = {
    {EventCommand::EvLoop, 0}, {EventCommand::EvBreakIf, 4}, {EventCommand::EvIf, 0}, {EventCommand::EvElseIf, 0},
    {EventCommand::EvSwitch, 0}, {EventCommand::EvCase, 0}, {EventCommand::EvCaseRef, 0},
    {EventCommand::EvCondition, 0}, {EventCommand::EvSetVariable, 0}, {EventCommand::EvAllOf, 0},
    {EventCommand::EvAnyOf, 0}, {EventCommand::EvAssign, 0},
    {EventCommand::EvSay, 0}, {EventCommand::EvNarrate, 0}, {EventCommand::EvText, 0}, {EventCommand::EvChoose, 0},
    {EventCommand::EvWait, 4}, {EventCommand::EvCloseMessage, 4}, {EventCommand::EvFormatMessage, 12},
    {EventCommand::EvEndEvent, 4}, {EventCommand::EvShowSkipBar, 4}, {EventCommand::EvWaitScene, 4},
    {EventCommand::EvExpandText, 0}, {EventCommand::EvSayTitled, 0},
    {EventCommand::EvListAll, 0}, {EventCommand::EvListKeep, 0}, {EventCommand::EvListDrop, 0},
    {EventCommand::EvListFind, 0}, {EventCommand::EvListCut, 4}, {EventCommand::EvListSave, 4},
    {EventCommand::EvListOrder, 0}, {EventCommand::EvListGet, 4}, {EventCommand::EvListClear, 4},
    {EventCommand::EvListPushFront, 4}, {EventCommand::EvListPushBack, 4},
    {EventCommand::EvBackground, 4}, {EventCommand::EvBackgroundOff, 4}, {EventCommand::EvPortraitLayout, 4},
    {EventCommand::EvPortraitShow, 4}, {EventCommand::EvPortraitMove, 4}, {EventCommand::EvPortraitHold, 4},
    {EventCommand::EvPortraitHide, 4}, {EventCommand::EvPictureShow, 8}, {EventCommand::EvPictureHide, 4},
    {EventCommand::EvMapCityForce, 4}, {EventCommand::EvMapCityClear, 4}, {EventCommand::EvMapLabel, 4},
    {EventCommand::EvMapLabelRemove, 4}, {EventCommand::EvEffect, 4}, {EventCommand::EvEffectEnd, 4},
    {EventCommand::EvPortraitShake, 8}, {EventCommand::EvPortraitStop, 4}, {EventCommand::EvItemPicture, 8},
    {EventCommand::EvEffectAt, 8},
    {EventCommand::EvBgm, 4}, {EventCommand::EvSoundAt, 8}, {EventCommand::EvSound, 4},
    {EventCommand::EvSoundStop, 4}, {EventCommand::EvBgmBranch, 4}, {EventCommand::EvSoundWait, 4},
    {EventCommand::EvKillPerson, 4}, {EventCommand::EvMovePerson, 8}, {EventCommand::EvReleasePerson, 4},
    {EventCommand::EvMoveCity, 4}, {EventCommand::EvTargetForce, 4}, {EventCommand::EvSetEmperor, 4},
    {EventCommand::EvMarry, 4}, {EventCommand::EvPersonToCity, 4}, {EventCommand::EvEmptyCity, 4},
    {EventCommand::EvAssignCity, 4}, {EventCommand::EvMoveItem, 8}, {EventCommand::EvCapturePerson, 4},
    {EventCommand::EvSetUndiscovered, 4}, {EventCommand::EvAddRecollection, 12},
    {EventCommand::EvClearFacilities, 4}, {EventCommand::EvRunMoveAi, 4},
    {EventCommand::EvAbsorbForce, 4}, {EventCommand::EvNewForce, 8}, {EventCommand::EvCoalitionMember, 4},
    {EventCommand::EvReduceCeaseFires, 4}, {EventCommand::EvCeaseFire, 4}, {EventCommand::EvAlliance, 4},
    {EventCommand::EvTestCoalition, 4}, {EventCommand::EvGetCeaseFire, 4}, {EventCommand::EvGetAlliance, 4},
    {EventCommand::EvGetImpression, 4}, {EventCommand::EvSetImpression, 4}, {EventCommand::EvSetPlayerForce, 4},
    {EventCommand::EvChooseKingdom, 4}, {EventCommand::EvRandomKingdom, 4}, {EventCommand::EvTestKingdom, 4},
    {EventCommand::EvCountCities, 4}, {EventCommand::EvAddTargetCity, 4}, {EventCommand::EvClearTargets, 4},
    {EventCommand::EvResetTargets, 4}, {EventCommand::EvFormCoalition, 4}, {EventCommand::EvClearCoalition, 4},
};
// clang-format on
