#pragma once

#include <cstddef>

// Questions the battle asks the player before an army leaves: 1 yes, 0 no. The default shows
// the message in the message window; tests install their own answer.
using BattleQuestion = int (*)(int messageId);
void InstallBattleQuestion(BattleQuestion ask); // none: the message window
int AskBattleQuestion(int messageId);
// The advisor's closing word when the player leaves the sample battle; the default shows it in the
// message window with his face.
class CPerson;
using BattleSpeech = void (*)(const CPerson* speaker, const char* text);
void InstallBattleSpeech(BattleSpeech speak); // none: the message window

// The withdraw order: an army leaves the field (not in online matches).
void WithdrawArmy(int armySlot);
int IsSideInDanger(int side);
// The surrender order of an online match.
void SurrenderSide(int side);
// The name in the format into out (capacity bytes); a name of more than 12 bytes is cut to its
// first 10 and "…" follows, never splitting a double-byte character.
void FormatShortenedName(char* out, size_t capacity, const char* format, const char* name);
