#pragma once

class CPerson;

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
int PlayBattleVoiceLine(int voiceType, int column);
int PlayDuelVoiceLine(int voiceType, int column);

// The tables' entries (the first row of a line's variant group), -1 outside them.
int GetStrategyVoiceId(int row, int column);
int GetBattleVoiceId(int voiceType, int column);
int GetDuelVoiceId(int voiceType, int column);
int GetStrategyVoiceRow(int voiceType);
