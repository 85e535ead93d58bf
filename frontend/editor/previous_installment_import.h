#pragma once

#include <cstdint>
#include <span>

class CExchangePerson;

// The previous installment's officer files ("*.pln" in its documents folder), read only: each
// becomes an exchange slot, from which the import turns chosen ones into new officers.

constexpr int kPlnRecordOffset = 4;
constexpr int kPlnRecordBytes = 860;
constexpr int kPlnFileBytes = kPlnRecordOffset + kPlnRecordBytes; // 864

// Troop type from the four aptitudes: the largest of spear (negative taken as 0), halberd and
// crossbow, earlier wins ties; cavalry only when strictly greater.
int PlnTroopType(int spear, int halberd, int crossbow, int cavalry);
// The tactic of a special ability, or the personality's fallback.
int PlnTactic(int specialAbility, int personality);
// The skill of a special ability, -1 for none.
int PlnSkill(int specialAbility);
int PlnVoiceType(int voiceKind);

// A whole file (at least 864 bytes, marker 1) into slot n, reset to the default officer first;
// false when the file is short or not an officer file.
bool ReadPreviousInstallmentSlot(std::span<const uint8_t> file, int n);
// The valid files, at most 5,000; with countOnly 0 read into slots 0, 1, ...
int ImportPreviousInstallmentFiles(int countOnly);
