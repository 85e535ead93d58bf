/*
 * Turns officer files into exchange slots. ImportPreviousInstallmentFiles lists the folder, sorts
 * the names and passes each file that has the marker and the full length to
 * ReadPreviousInstallmentSlot. That function resets the slot to the default officer and then
 * overwrites it field by field from fixed byte offsets, sending the special ability, personality,
 * aptitudes and voice through the Pln functions. The exchange table has to exist before anything
 * is read in, since a file without a slot is refused.
 */
#include "frontend/editor/previous_installment_import.h"

#include <algorithm>
#include <string>
#include <vector>

#include "frontend/editor/person_edit_manager.h"
#include "game/game_file_io.h"
#include "host/file.h"
#include "platform/err_log_file.h"
#include "platform/paths.h"
#include "platform/text_format.h"
#include "ui/text/text_utils.h"
#include "world/person.h"

namespace {

constexpr int kMaxFiles = 5000;
constexpr int kBiographyLimit = 583;

// One result value and the abilities that lead to it; Lookup takes the first row that holds the
// ability.
struct AbilityMap {
    int value;
    std::initializer_list<int> abilities;
};

// clang-format off
const AbilityMap kTactics[] = {
    {0, {11, 51}}, {1, {26}}, {4, {25}}, {5, {9, 13, 14, 18}}, {6, {27, 28, 31}}, {7, {52}}, {8, {34, 35}},
    {9, {36}}, {10, {37}}, {11, {10}}, {12, {17}}, {13, {46}}, {14, {7, 77}}, {15, {3, 4, 5, 6, 33}},
    {16, {1, 2}}, {17, {49, 55, 70}}, {19, {50}}, {21, {30}}, {22, {22}}, {23, {59}}, {24, {58, 69, 71}},
    {26, {60}}, {27, {54}}, {28, {16}}, {29, {53, 56}}, {30, {12, 15, 23}}, {31, {8, 61, 72, 73, 74, 75, 76}},
    {35, {39}}, {37, {41}}, {38, {29}}, {41, {42, 43}}, {42, {44}}, {43, {45}}, {45, {68}}, {46, {65}},
    {47, {63}}, {48, {64}}, {49, {67}}, {50, {57}}, {53, {48}}, {54, {0, 40}}, {55, {62}}, {56, {66}},
};
// The same ability may stand in both tables and then gives a tactic and a skill: 17 yields tactic
// 12 and skill 15. Ability 21 is listed only here, so its tactic comes from the personality.
const AbilityMap kSkills[] = {
    {0, {80, 87, 89}}, {1, {78, 88, 90, 97, 98}}, {2, {96}}, {3, {75, 76}}, {4, {79, 81, 84}}, {5, {21}},
    {6, {85}}, {7, {10, 19}}, {8, {7, 77}}, {9, {86}}, {10, {0, 39, 40, 48}}, {11, {41}}, {12, {1, 2}},
    {13, {4, 5, 38, 47}}, {15, {17}}, {16, {24, 46, 82, 83}}, {17, {60, 61, 72, 73, 74}}, {18, {63, 64}},
    {19, {57, 65}},
};
// clang-format on

int Lookup(const AbilityMap* table, size_t count, int ability)
{
    for (size_t i = 0; i < count; ++i) {
        for (int a : table[i].abilities) {
            if (a == ability) {
                return table[i].value;
            }
        }
    }
    // -1 can mean "not listed" because every value in both tables is zero or more.
    return -1;
}

int32_t I32(const uint8_t* file, int offset)
{
    return int32_t(ReadLE32(file + offset));
}

// A name field of the file: up to its terminator inside the field, at most max bytes, whole
// characters only.
std::string FieldText(const uint8_t* file, int offset, int width, int max)
{
    // The zeroed buffer supplies the terminator when the field is filled to its last byte, so
    // width has to stay below 32; the widest field read here is 25.
    char raw[32] = {};
    for (int i = 0; i < width && file[offset + i] != 0; ++i) {
        raw[i] = char(file[offset + i]);
    }
    char out[32] = {};
    CopySjisText(raw, out, max);
    return out;
}

// The field is read at its full width first, because max limits the converted text and not the
// bytes in the file.
std::string HalfWidthReading(const uint8_t* file, int offset, int width, int max)
{
    const std::string full = FieldText(file, offset, width, width);
    char out[32] = {};
    ToHalfWidthKatakana(out, max + 1, full.c_str());
    return out;
}

} // namespace

// Spear and halberd both answer 0, crossbow 2 and cavalry 1. Aptitudes 3, 3, 2 with cavalry 3 give
// 0, as a tie does not favour cavalry; cavalry 4 gives 1.
int PlnTroopType(int spear, int halberd, int crossbow, int cavalry)
{
    const int values[3] = {std::max(spear, 0), halberd, crossbow};
    int best = 0;
    for (int i = 1; i < 3; ++i) {
        if (values[i] > values[best]) {
            best = i;
        }
    }
    if (cavalry > values[best]) {
        return 1;
    }
    return best == 2 ? 2 : 0;
}

// A listed ability wins over the personality: ability 26 gives 1 for everyone, while the unlisted
// 21 with personality 1 gives 7.
int PlnTactic(int specialAbility, int personality)
{
    const int tactic = Lookup(kTactics, std::size(kTactics), specialAbility);
    if (tactic >= 0) {
        return tactic;
    }
    switch (personality) {
    case 0:
        return 6;
    case 1:
        return 7;
    case 2:
        return 1;
    default:
        return 0;
    }
}

int PlnSkill(int specialAbility)
{
    return Lookup(kSkills, std::size(kSkills), specialAbility);
}

// Kinds outside 0 to 4 get voice 12.
int PlnVoiceType(int voiceKind)
{
    static constexpr int kVoices[] = {5, 8, 1, 2, 10};
    return voiceKind >= 0 && voiceKind < 5 ? kVoices[voiceKind] : 12;
}

bool ReadPreviousInstallmentSlot(std::span<const uint8_t> data, int n)
{
    CExchangePerson* slot = GetExchangePerson(n);
    // The length is tested before the marker is read, so an empty span is refused without touching
    // its data.
    if (slot == nullptr || data.size() < size_t(kPlnFileBytes) || ReadLE32(data.data()) != 1) {
        return false;
    }
    const uint8_t* f = data.data();
    // Whatever the file does not supply keeps the default officer's value, so the reset must come
    // before the setters.
    slot->ResetRecord();
    // Each name field has five bytes, of which four are kept: two double-byte characters.
    slot->SetSurname(FieldText(f, 4, 5, 4).c_str());
    slot->SetGivenName(FieldText(f, 9, 5, 4).c_str());
    slot->SetCourtesyName(FieldText(f, 14, 5, 4).c_str());
    slot->SetNameReading(HalfWidthReading(f, 19, 25, 24).c_str());
    slot->SetCourtesyNameReading(HalfWidthReading(f, 44, 13, 12).c_str());
    const int sex = int(ReadLE32(f + 64) & 3) != 0 ? 1 : 0;
    slot->SetSex(sex);
    slot->SetFaceId(sex == 0 ? 1200 : 1250);
    // The 10-bit year fields take the editor's range; a death before the birth becomes the birth.
    const int birth = ClampRange(I32(f, 80), 130, 353);
    slot->SetBirthYear(birth);
    // The debut is 14 years after birth, held to the range's end: a birth in 345 would give 359
    // and becomes 353.
    slot->SetDebutYear(std::min(birth + 14, 353));
    slot->SetDeathYearField(std::max(birth, ClampRange(I32(f, 84), 130, 353)));
    slot->SetBaseLeadership(f[196]);
    slot->SetBaseWarPower(f[197]);
    slot->SetBaseIntelligence(f[198]);
    slot->SetBasePolitics(f[199]);
    slot->SetHeikaIndex(PlnTroopType(I32(f, 248), I32(f, 252), I32(f, 256), I32(f, 260)));
    const int special = I32(f, 224);
    const int personality = I32(f, 156);
    slot->SetTacticsIndex(PlnTactic(special, personality));
    // Without a matching skill the slot keeps what the reset left there.
    if (const int skill = PlnSkill(special); skill >= 0) {
        slot->SetSkill(1, skill);
    }
    // The low three bits are cut down to 0 to 3, so 4 to 7 all become 3. PlnTactic above gets the
    // unmasked number.
    slot->SetBravery(ClampRange(personality & 7, 0, 3));
    slot->SetBloodKinId(-1);
    slot->SetCompatibility(ClampRange(f[108], 0, 149));
    slot->SetVoiceType(PlnVoiceType(I32(f, 160)));
    slot->SetSenseOfDuty(ClampRange(int(ReadLE32(f + 180) & 0xF), 0, 4));
    // Bits 11 to 21 of the slot's word become all ones; its other bits stay as the reset left
    // them.
    WriteLE32(slot->GetWordBytes(), PutBits(ReadLE32(slot->GetWordBytes()), 11, 11, 0x7FFu));
    // The biography without its CR bytes, cut to 583 bytes without splitting a character.
    char text[600] = {};
    int o = 0;
    // At most 592 bytes lie between offset 272 and the file's end, so the 600-byte buffer holds
    // them with a terminator.
    for (int i = 272; i < kPlnFileBytes && f[i] != 0 && o < int(sizeof text) - 1; ++i) {
        if (f[i] != 13) {
            text[o++] = char(f[i]);
        }
    }
    // The text starts after the record's first four bytes. All of it is cleared so that a short
    // biography leaves no old tail.
    uint8_t* bio = slot->GetBiographyBytes() + 4;
    std::fill(bio, bio + kBiographyTextBytes, uint8_t(0));
    CopySjisText(text, reinterpret_cast<char*>(bio), kBiographyLimit);
    // Done after all other writes, so that nothing above can leave another id in the slot.
    slot->PutIdsBack(n);
    return true;
}

int ImportPreviousInstallmentFiles(int countOnly)
{
    if (countOnly == 0) {
        ResetExchangeSlots();
    }
    const std::string folder = MakePreviousInstallmentPath("");
    if (folder.empty()) {
        return 0;
    }
    std::vector<std::string> names = ListFileNames(folder, "*.pln");
    // Sorted names make the slot numbers independent of the order in which the folder is listed.
    std::sort(names.begin(), names.end());
    int count = 0;
    for (const std::string& name : names) {
        if (count >= kMaxFiles) {
            break;
        }
        std::vector<uint8_t> data;
        if (!ReadWholeFile(folder + name, data) || data.size() < 4 || ReadLE32(data.data()) != 1) {
            continue;
        }
        if (data.size() < size_t(kPlnFileBytes)) {
            // The record's fields would be read past the file's end.
            LogLine(("previous installment: " + name + " is short, skipped\n").c_str());
            continue;
        }
        // The count is also the next slot index, so a refused file leaves no gap. Counting alone
        // applies the same file tests but touches no slot.
        if (countOnly == 0 && !ReadPreviousInstallmentSlot(data, count)) {
            continue;
        }
        ++count;
    }
    return count;
}
