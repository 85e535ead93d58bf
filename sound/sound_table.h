#pragma once

#include <cstdint>

// The sound ids: 0..167 cues of the seven sample banks, 168..3272 voice files, one file each;
// and the background-music tracks 0..41.

constexpr int kSoundIdCount = 3273;
constexpr int kBankCueCount = 168;
constexpr int kSoundBankCount = 7;
constexpr int kPositionalBank = 6;
constexpr int kBgmTrackCount = 42;

// Base path of bank i; ".whd" and ".wbd" are appended.
const char* GetSoundBankPath(int bank);
// false for an id that is not a bank cue.
bool ResolveBankCueId(int id, int* bank, int* cue);
// Cue numbers each bank must hold (the highest used plus one).
int GetBankCueLimit(int bank);
// The relative path of a voice file, or null for an id that is not one. The buffer is static.
const char* GetVoiceFilePath(int id);
// Variants recorded of the line that id starts (1 for every id whose file stands alone).
int GetSoundVariantCount(int id);
// Voice group of a voice file: 1 for the report voices 920..925, else 0.
int GetVoiceGroup(int id);

// The file of track n, or null outside 0..41.
const char* GetBgmTrackPath(int track);
bool IsInteractiveBgmPath(const char* path); // ".atslw"
// The branch key an interactive track starts with (0 for the others), and whether it takes one.
int GetBgmStartKey(int track);
bool IsBranchingBgmTrack(int track);
