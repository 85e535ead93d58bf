#pragma once

class CPerson;
class CTactics;

// Officers' spoken lines: (officer, situation) to a voice-file id through the voice tables, a
// recorded variant drawn from the presentation generator, played on a voice channel. Each
// returns the channel of PlaySoundById, or -1.

int PickSoundVariant(int id);
int PlayPersonVoice(const CPerson* officer, int situation);
int PlayPersonVoiceToPerson(const CPerson* speaker, const CPerson* addressee, int situation);
int PlayPersonVoiceLine(int line, const CPerson* officer);
int PlayPersonDuelVoice(const CPerson* officer, int situation);
int PlayStrategyVoiceForSituation(bool familiar, bool ruler, int situation, int voiceType);
int PlayStrategyVoiceForType(int voiceType, int column);
int PlayStrategyVoiceLine(int row, int column);
// The lines every officer shares, by number: "S_DN_01".."S_DN_03" (0..2), "S_BK_01".."S_BK_07" (0..6).
int PlayCommonVoiceDN(int code);
int PlayCommonVoiceBK(int code);
// The narrator's fixed lines, situations 47..53: the first seven rows of the "EV80" run, played as
// they are (no variant is drawn, so the presentation generator is left alone).
constexpr int kFirstNarratorSituation = 47, kLastNarratorSituation = 53;
int GetNarratorVoiceId(int situation);
int PlayNarratorVoice(int situation);
int PlayBattleVoiceLine(int voiceType, int column);
int PlayDuelVoiceLine(int voiceType, int column);
// A tactic's shout: the officer's own tactic when none is given; always the same line of his for
// one tactic kind, chosen by his person id.
int PlayPersonTacticShout(const CTactics* tactic, const CPerson* officer);
int PlayTacticShoutLine(int voiceType, int kind, int number);

// The tables' entries (the first row of a line's variant group), -1 outside them.
int GetStrategyVoiceId(int row, int column);
int GetBattleVoiceId(int voiceType, int column);
int GetDuelVoiceId(int voiceType, int column);
int GetStrategyVoiceRow(int voiceType);
// The strategy table column a situation speaks from: -1 for the shared lines and unknown ones.
int GetStrategyVoiceColumn(bool familiar, bool ruler, int situation);
// Tactic shouts: entry 0..4 of a kind's list for a voice type (-1 ends the list), and the count.
int GetTacticShoutId(int voiceType, int kind, int entry);
int CountTacticShoutLines(int voiceType, int kind);
