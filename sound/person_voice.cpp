/*
 * Turns an officer and a situation into a sound id and plays it. PlayPersonVoice and its relatives
 * reduce the officer to a voice type, a rank and a tone. The Get functions turn these into a
 * column and then into an id by arithmetic on runs of the sound table, and Play hands the id to
 * PlaySoundById. Ids and columns use -1 for "no line", which passes down the chain until Play
 * turns it into a failed play. Strategy and shared lines draw a random variant just before
 * playing; battle, shout and narrator lines do not, and duel lines draw between columns instead.
 */
#include "sound/person_voice.h"

#include "sound/sound_front.h"
#include "sound/sound_table.h"
#include "ui/message/message_interpreter.h"
#include "world/person.h"
#include "world/person_tables.h"
#include "world/rules/items_growth.h"

namespace {

constexpr int kVoiceTypeCount = 45;
constexpr int kStrategyRows = 24;
constexpr int kStrategyColumns = 44;
constexpr int kBattleColumns = 12;
constexpr int kTacticKinds = 10;
constexpr int kTacticShoutEntries = 5;
constexpr int kGenericVoices = 14;
constexpr int kGenericShoutLines = 9; // "B_SP" lines recorded per generic voice
// The one tactic whose users of voice type 21 shout a line of their own.
constexpr int kOwnShoutVoiceType = 21;
constexpr int kOwnShoutTactic = 61;
constexpr int kOwnShoutId = 963;

// A run covers the ids first to first + count - 1; an index taken modulo count and added to first
// therefore stays inside it.
struct KindRun {
    int first, count;
};

// The voice-file runs of the sound table, by kind.
constexpr KindRun kSOR{2262, 134}, kSST{2760, 118}, kSWR{3200, 73}, kSMV{2066, 123}, kSHS{1739, 121}, kSTC{2954, 122},
    kSNG{2189, 73}, kSTK{3076, 124}, kSSG{2517, 122}, kSSH{2639, 121}, kSSD{2396, 121}, kSEM{1643, 96}, kSDT{1518, 125},
    kSKL{1860, 140}, kSKP{2000, 66}, kSSY{2878, 76};
constexpr KindRun kBOP{876, 44}, kBOK{828, 48}, kBKAI{772, 24}, kBBAKU{688, 32}, kBDETH{720, 52}, kBNIGE{796, 32},
    kBSAI{926, 24}, kBWIN{1167, 53}, kBSP{950, 211}, kDUEL{1220, 276};

// The strategy columns: kind and line number of the kind (0..2).
struct StrategyColumn {
    KindRun run;
    int line, lines;
};

StrategyColumn ColumnOf(int column)
{
    const KindRun threes[] = {kSOR, kSST, kSWR, kSMV, kSHS, kSTC, kSNG, kSTK, kSSG, kSSH, kSSD};
    if (column < 33) {
        return {threes[column / 3], column % 3, 3};
    }
    if (column < 35) {
        return {kSEM, column - 33, 2};
    }
    // Both kinds count from 35: the second one starts exactly three columns later, so column 38
    // gives (38 - 35) % 3 = 0, its first line.
    if (column < 41) {
        return {column < 38 ? kSDT : kSKL, (column - 35) % 3, 3};
    }
    if (column < 43) {
        return {kSKP, column - 41, 2};
    }
    return {kSSY, 0, 1};
}

// The types 24..44 speak with the strategy lines of a base voice.
constexpr int kBaseVoice[21] = {1, 0, 7, 6, 6, 8, 7, 9, 3, 2, 9, 8, 3, 3, 9, 3, 1, 3, 1, 1, 4};

// Lets the callers pass an id lookup straight in without testing it for -1 themselves.
int Play(int id)
{
    return id < 0 ? -1 : PlaySoundById(id);
}

} // namespace

// The draw is made even when there is a single variant, so the generator moves on by one step per
// call whatever the table holds. A count below 1 is taken as 1, which keeps the modulo valid and
// returns the id itself.
int PickSoundVariant(int id)
{
    const int count = GetSoundVariantCount(id);
    const uint32_t r = DrawPresentationRandom();
    return id + int(r % uint32_t(count < 1 ? 1 : count));
}

// Types 0 to 23 have a row of their own. Type 26, for example, reads kBaseVoice[2] and speaks with
// row 7. A type outside 0 to 44 falls back to row 0 instead of failing.
int GetStrategyVoiceRow(int voiceType)
{
    if (voiceType >= 0 && voiceType < kStrategyRows) {
        return voiceType;
    }
    return voiceType >= 24 && voiceType < kVoiceTypeCount ? kBaseVoice[voiceType - 24] : 0;
}

// Each voice's lines sit in its kind's run one after the other, wrapping where the default data's
// run is shorter than the voices times their lines.
int GetStrategyVoiceId(int row, int column)
{
    if (row < 0 || row >= kStrategyRows || column < 0 || column >= kStrategyColumns) {
        return -1;
    }
    const StrategyColumn c = ColumnOf(column);
    return c.run.first + (row * c.lines + c.line) % c.run.count;
}

// Each voice type moves two ids along the run, and high types wrap: type 30 in column 0 gives 876
// + 60 % 44 = 892. Columns 1 and 2 share one run and differ only in which id of the pair they
// take.
int GetBattleVoiceId(int voiceType, int column)
{
    if (voiceType < 0 || voiceType >= kVoiceTypeCount || column < 0 || column >= kBattleColumns) {
        return -1;
    }
    const KindRun runs[kBattleColumns] = {kBOP,   kBOK,  kBOK,  kBKAI, kBBAKU, kBDETH,
                                          kBNIGE, kBSAI, kBWIN, kSKL,  kSTK,   kBSP};
    const int line = column == 2 ? 1 : 0; // a ruler's "B_OK" and the others'
    return runs[column].first + (voiceType * 2 + line) % runs[column].count;
}

// A voice type owns twelve ids in a row, one per column. The run holds 276 / 12 = 23 such blocks,
// so type 23 wraps round to the block of type 0.
int GetDuelVoiceId(int voiceType, int column)
{
    if (voiceType < 0 || voiceType >= kVoiceTypeCount || column < 0 || column >= kBattleColumns) {
        return -1;
    }
    return kDUEL.first + (voiceType * kBattleColumns + column) % kDUEL.count;
}

// A generic voice shouts four of its nine "B_SP" lines for each kind (so kind 0 of voice 984 has
// lines 1, 2, 4 and 9); an officer with a voice of his own has one line per kind, after them.
int GetTacticShoutId(int voiceType, int kind, int entry)
{
    if (voiceType < 0 || voiceType >= kVoiceTypeCount || kind < 0 || kind >= kTacticKinds || entry < 0 ||
        entry >= kTacticShoutEntries) {
        return -1;
    }
    if (voiceType < kGenericVoices) {
        constexpr int kPick[4] = {0, 1, 3, 8};
        if (entry >= 4) {
            return -1;
        }
        // The kind rotates the four picks through the nine lines. Voice 2 with kind 3 and entry 3
        // gives 950 + 18 + (8 + 3) % 9 = 970. Kind 9 comes round to the same lines as kind 0.
        return kBSP.first + voiceType * kGenericShoutLines + (kPick[entry] + kind) % kGenericShoutLines;
    }
    if (entry != 0) {
        return -1;
    }
    // These types follow the 14 * 9 = 126 generic lines with two ids each, and even and odd kinds
    // take one of the two. Type 15 with kind 3 gives 126 + 2 + 1 = 129, so id 1079.
    const int own = kGenericVoices * kGenericShoutLines + (voiceType - kGenericVoices) * 2 + kind % 2;
    return kBSP.first + own % kBSP.count;
}

// Counts entries until the first -1: four for the generic voices, one for the others. Invalid
// arguments also give 1, so the result can be used as a divisor.
int CountTacticShoutLines(int voiceType, int kind)
{
    int n = 0;
    while (n < kTacticShoutEntries && GetTacticShoutId(voiceType, kind, n) >= 0) {
        ++n;
    }
    return n < 1 ? 1 : n;
}

int PlayTacticShoutLine(int voiceType, int kind, int number)
{
    if (voiceType < 0 || voiceType >= kVoiceTypeCount) {
        return -1;
    }
    if (kind < 0 || kind >= kTacticKinds) {
        return 1; // a kind without shouts: nothing to say
    }
    const int count = CountTacticShoutLines(voiceType, kind);
    // The unsigned conversion keeps the remainder non-negative even for a negative number. With
    // four lines, number 10 picks entry 2, and the same number picks it again each time.
    int entry = int(uint32_t(number) % uint32_t(count));
    entry = entry < 0 ? 0 : (entry > kTacticShoutEntries - 1 ? kTacticShoutEntries - 1 : entry);
    return Play(GetTacticShoutId(voiceType, kind, entry));
}

int PlayPersonTacticShout(const CTactics* tactic, const CPerson* officer)
{
    if (officer == nullptr) {
        return -1;
    }
    if (tactic == nullptr) {
        CTacticsElement* table = GetTacticsTable();
        tactic = table != nullptr ? table->GetTactics(officer->GetTacticsIndex()) : nullptr;
        if (tactic == nullptr) {
            return -1;
        }
    }
    // This pair bypasses the shout table altogether, so neither the kind of the tactic nor the
    // officer's id has a say in the line.
    if (officer->GetVoiceType() == kOwnShoutVoiceType && tactic->GetIndexByte() == kOwnShoutTactic) {
        return Play(kOwnShoutId);
    }
    return PlayTacticShoutLine(officer->GetVoiceType(), tactic->GetTacticClass(), officer->GetId() & 0xFFF);
}

// A row or column outside the table returns before the variant is picked, so it does not advance
// the random generator.
int PlayStrategyVoiceLine(int row, int column)
{
    const int id = GetStrategyVoiceId(row, column);
    return id < 0 ? -1 : Play(PickSoundVariant(id));
}

int PlayStrategyVoiceForType(int voiceType, int column)
{
    return PlayStrategyVoiceLine(GetStrategyVoiceRow(voiceType), column);
}

int PlayCommonVoiceDN(int code)
{
    static const int kLines[] = {1510, 1512, 1515}; // "S_DN_01" .. "S_DN_03"
    return code >= 0 && code < 3 ? Play(PickSoundVariant(kLines[code])) : -1;
}

int PlayCommonVoiceBK(int code)
{
    static const int kLines[] = {1496, 1498, 1500, 1502, 1504, 1506, 1508}; // "S_BK_01" .. "S_BK_07"
    return code >= 0 && code < 7 ? Play(PickSoundVariant(kLines[code])) : -1;
}

// Situation 50 gives 663 + 50 - 47 = 666.
int GetNarratorVoiceId(int situation)
{
    constexpr int kNarratorFirstId = 663; // "EV80_001"
    if (situation < kFirstNarratorSituation || situation > kLastNarratorSituation) {
        return -1;
    }
    return kNarratorFirstId + situation - kFirstNarratorSituation;
}

// Narrator situations have to come here: PlayStrategyVoiceForSituation finds no column for 47 to
// 53 and returns -1.
int PlayNarratorVoice(int situation)
{
    return Play(GetNarratorVoiceId(situation));
}

// Most situations own three columns in the order familiar, not familiar, ruler; being a ruler wins
// over the tone. Situation 4 starts at column 12, so a ruler speaks from 14. Situations 12 and 13
// need bases of their own, 35 and 38, because situation 11 has only two columns, 33 and 34, which
// breaks the step of three.
int GetStrategyVoiceColumn(bool familiar, bool ruler, int situation)
{
    if ((situation >= 0 && situation <= 10) || situation == 12 || situation == 13) {
        const int base = situation <= 10 ? 3 * situation : (situation == 12 ? 35 : 38);
        return ruler ? base + 2 : (familiar ? base : base + 1);
    }
    switch (situation) {
    case 11:
        return familiar && !ruler ? 33 : 34; // never a ruler's line
    case 14:
        // Only two columns exist here, so a ruler shares the one for unfamiliar speech.
        return ruler ? 42 : (familiar ? 41 : 42);
    case 15:
        return 43;
    default:
        return -1;
    }
}

// Situations 16 to 25 are lines shared by all voices, so the voice type, rank and tone are ignored
// for them. The others go through the strategy table.
int PlayStrategyVoiceForSituation(bool familiar, bool ruler, int situation, int voiceType)
{
    if (situation >= 16 && situation <= 18) {
        return PlayCommonVoiceDN(situation - 16);
    }
    if (situation >= 19 && situation <= 25) {
        return PlayCommonVoiceBK(situation - 19);
    }
    const int column = GetStrategyVoiceColumn(familiar, ruler, situation);
    return column < 0 ? -1 : PlayStrategyVoiceForType(voiceType, column);
}

int PlayPersonVoice(const CPerson* officer, int situation)
{
    if (officer == nullptr) {
        return -1;
    }
    const int rulerId = officer->GetRulerId();
    const bool ruler = officer->IsRuler();
    // An officer without a ruler, with a negative ruler id, is never familiar; the test also keeps
    // that id out of SpeaksDownTo.
    const bool familiar = rulerId >= 0 && speech::SpeaksDownTo(officer->GetId(), rulerId);
    return PlayStrategyVoiceForSituation(familiar, ruler, situation, officer->GetVoiceType());
}

int PlayPersonVoiceToPerson(const CPerson* speaker, const CPerson* addressee, int situation)
{
    if (speaker == nullptr) {
        return -1;
    }
    const bool ruler = speaker->IsRuler();
    if (!ruler && situation == 13) {
        return PlayPersonVoiceLine(8, speaker);
    }
    const bool familiar = addressee != nullptr && speech::SpeaksDownTo(speaker->GetId(), addressee->GetId());
    return PlayStrategyVoiceForSituation(familiar, ruler, situation, speaker->GetVoiceType());
}

int PlayPersonVoiceLine(int line, const CPerson* officer)
{
    if (officer == nullptr || line < 0 || line > 10) {
        return -1;
    }
    const int column = line == 0 ? 0 : (line == 1 ? (officer->IsRuler() ? 1 : 2) : line + 1);
    return PlayBattleVoiceLine(officer->GetVoiceType(), column);
}

int PlayBattleVoiceLine(int voiceType, int column)
{
    return Play(GetBattleVoiceId(voiceType, column));
}

int PlayDuelVoiceLine(int voiceType, int column)
{
    return Play(GetDuelVoiceId(voiceType, column));
}

int PlayPersonDuelVoice(const CPerson* officer, int situation)
{
    if (officer == nullptr) {
        return -1;
    }
    // Drawn first, whatever the situation and with sound off too: the event scripts draw from the
    // same state and must not go another way when sound is switched off.
    const int e = int(DrawPresentationRandom() % 2);
    int column = -1;
    // Situations 0 to 4 have two columns each and the draw picks one: situation 3 with e = 1 gives
    // column 7. Situations 5 and 6 have a single column, which fills up the twelve.
    if (situation >= 0 && situation <= 4) {
        column = 2 * situation + e;
    } else if (situation == 5) {
        column = 10;
    } else if (situation == 6) {
        column = 11;
    } else {
        return -1;
    }
    if (GetSoundManager() == nullptr) {
        return 0;
    }
    return PlayDuelVoiceLine(officer->GetVoiceType(), column);
}
