/*
 * Turns the world's new officers into one flat file image and back, and brings a single imported
 * person into range. The image is a header and three blocks at fixed offsets, shared by the
 * writing and the reading side. Reading checks magic and size before it touches the world, then
 * rewrites the ids from each record's position, because the bytes in the file may carry others.
 * SanitizeImportedPerson works on one record that is already in memory and takes no part in the
 * file path.
 */
#include "world/new_officer_file.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/text_format.h"
#include "world/game_data.h"
#include "world/person.h"
#include "world/person_tables.h"
#include "world/record_bits.h"

namespace {

constexpr int kNewOfficerRecords = 300;
constexpr int kPersonsOffset = kEditorFileHeaderBytes;
constexpr int kWordsOffset = kPersonsOffset + kNewOfficerRecords * kPersonRecordBytes; // 79,220
// The 200 biographies of 1,024 bytes fill the rest: 80,420 + 204,800 = 285,220, the value of
// kMakeDataBytes.
constexpr int kBiographiesOffset = kWordsOffset + kNewOfficerRecords * 4;              // 80,420

} // namespace

// The magic must supply at least 15 characters; clearing first leaves byte 15 as its terminator.
void WriteEditorFileHeader(uint8_t* out, const char* magic)
{
    std::memset(out, 0, kEditorFileHeaderBytes);
    std::memcpy(out, magic, 15);
    WriteLE32(out + 16, 1);
}

bool HasEditorFileMagic(std::span<const uint8_t> data, const char* magic)
{
    if (data.size() < size_t(kEditorFileHeaderBytes)) {
        return false;
    }
    return std::memcmp(data.data(), magic, 15) == 0 && data[15] == 0;
}

// Closes the last byte first, cuts a two-byte character left without its second half, and zeroes
// what follows the end. With width 5, one single and two double characters lose the final byte,
// then the orphaned lead byte at index 3, leaving three bytes of text. The width must be at least
// 1.
void TerminateTextField(uint8_t* field, int width)
{
    field[width - 1] = 0;
    int i = 0;
    while (i < width && field[i] != 0) {
        // Steps by whole characters, because a second byte can have a value that would pass for a
        // lead byte.
        if (IsSjisLeadByte(field[i])) {
            if (i + 1 >= width || field[i + 1] == 0) {
                field[i] = 0;
                break;
            }
            i += 2;
        } else {
            ++i;
        }
    }
    for (; i < width; ++i) {
        field[i] = 0;
    }
}

std::vector<uint8_t> MakeNewOfficerFile(CGameData& world)
{
    std::vector<uint8_t> data(kMakeDataBytes, 0);
    WriteEditorFileHeader(data.data(), kMakeMagic);
    CPersonElement& persons = world;
    for (int i = 0; i < kNewOfficerRecords; ++i) {
        std::memcpy(data.data() + kPersonsOffset + i * kPersonRecordBytes, persons.RecordBytes(kFirstNewOfficer + i),
                    kPersonRecordBytes);
    }
    // The world inherits its tables, and the qualified name picks the block of this one. It must
    // hold 300 words, or the copy would not match the layout.
    const std::span<uint8_t> words = world.CMakePersonElement::Block();
    std::memcpy(data.data() + kWordsOffset, words.data(), words.size());
    world.CPersonBiographyElement::CopyRecordsOut(data.data() + kBiographiesOffset);
    return data;
}

bool ApplyNewOfficerFile(std::span<const uint8_t> data, CGameData& world)
{
    if (!HasEditorFileMagic(data, kMakeMagic) || data.size() < size_t(kMakeDataBytes)) {
        return false;
    }
    CPersonElement& persons = world;
    for (int i = 0; i < kNewOfficerRecords; ++i) {
        uint8_t* record = persons.RecordBytes(kFirstNewOfficer + i);
        std::memcpy(record, data.data() + kPersonsOffset + i * kPersonRecordBytes, kPersonRecordBytes);
        // The copy brought in the file's id, while persons are looked up by position.
        persons.GetPerson(kFirstNewOfficer + i)->SetId(kFirstNewOfficer + i);
        for (const auto& [offset, width] : {std::pair{4, 5}, {9, 5}, {14, 25}, {39, 5}, {44, 13}}) {
            TerminateTextField(record + offset, width);
        }
    }
    CMakePersonElement& newOfficers = world;
    for (int i = 0; i < kNewOfficerRecords; ++i) {
        uint8_t* word = newOfficers.RecordBytes(i);
        std::memcpy(word, data.data() + kWordsOffset + 4 * i, 4);
        // The low 11 bits are the word's own index; the other bits stay as the file has them.
        WriteLE32(word, PutBits(ReadLE32(word), 0, 11, uint32_t(i)));
    }
    CPersonBiographyElement& biographies = world;
    biographies.CopyRecordsIn(data.data() + kBiographiesOffset);
    for (int i = 0; i < CPersonBiographyElement::kCapacity; ++i) {
        uint8_t* record = biographies.RecordBytes(i);
        WriteLE32(record, PutBits(ReadLE32(record), 0, 9, uint32_t(i)));
        // The text starts after the 4-byte index word, so its last byte is byte 1004 of the
        // record.
        record[4 + kBiographyTextBytes - 1] = 0;
    }
    return true;
}

// Reads the raw bits and writes back clamped values, so a damaged field becomes a usable one
// instead of failing the import. Nothing is reported to the caller. The person's own id is not set
// here.
void SanitizeImportedPerson(CPerson& person, int lastLinkedId)
{
    const auto KeepLinked = [lastLinkedId](int id) { return id >= 0 && id <= lastLinkedId ? id : -1; };
    uint8_t* r = person.GetRecord();
    for (const auto& [offset, width] : {std::pair{4, 5}, {9, 5}, {14, 25}, {39, 5}, {44, 13}}) {
        TerminateTextField(r + offset, width);
    }
    CRecordView v(r);
    // The field is two bits signed, so 2 and 3 read as negative and become 0; only 1 stays 1.
    person.SetSex(v.Signed(15, 0, 2) > 0 ? 1 : 0);
    person.SetFaceId(int(v.Bits(15, 2, 12)));
    const int birth = ClampRange(int(v.Bits(16, 0, 10)), 130, 353);
    // Death can't come before birth: birth 200 with a stored death of 180 gives 200 for both. The
    // debut is 14 years after birth, held to 353, so birth 345 also debuts in 353.
    const int death = std::max(birth, ClampRange(int(v.Bits(16, 20, 10)), 130, 353));
    person.SetBirthYear(birth);
    person.SetDebutYear(std::min(birth + 14, 353));
    person.SetDeathYearField(death);
    for (int k = 0; k < 4; ++k) {
        // Read as signed, so a stored 200 is -56 and becomes 1, not 100.
        v.SetByte(68 + k, uint8_t(ClampRange(v.SignedByte(68 + k), 1, 100)));
    }
    person.SetHeikaIndex(ClampRange(v.Signed(18, 0, 5), 0, 4));
    const int tactic = v.Signed(18, 5, 8);
    const bool tacticExists = GetTacticsTable()->GetTactics(tactic) != nullptr;
    // An index must lie in range and have a table entry; otherwise tactic 0 takes its place.
    person.SetTacticsIndex(tactic >= 0 && tactic <= 68 && tacticExists ? tactic : 0);
    for (int n = 0; n < 20; ++n) {
        person.SetSkill(v.Word(19 + n) != 0 ? 1 : 0, n);
    }
    person.SetBravery(ClampRange(v.Signed(39, 0, 3), 0, 3));
    person.SetCompatibility(ClampRange(int(v.Bits(39, 15, 9)), 0, 149));
    person.SetVoiceType(ClampRange(v.Signed(56, 6, 7), 0, 44));
    person.SetSenseOfDuty(ClampRange(v.Signed(56, 21, 4), 0, 4));
    // Links reach only the scenario's own officers: new officers of another installation are not here.
    person.SetBloodKinId(KeepLinked(person.GetBloodKinId()));
    person.SetFatherId(KeepLinked(person.GetFatherId()));
    person.SetMotherId(KeepLinked(person.GetMotherId()));
    person.SetSwornBrotherId(KeepLinked(person.GetSwornBrotherId()));
    // Words 42 to 44 and 46 to 55 hold person ids and follow the same link rule; word 45 between
    // them is left as it is.
    for (int w = 42; w <= 44; ++w) {
        v.SetWord(w, uint32_t(KeepLinked(v.SignedWord(w))));
    }
    for (int w = 46; w <= 55; ++w) {
        v.SetWord(w, uint32_t(KeepLinked(v.SignedWord(w))));
    }
    // Out of play until a new game registers him.
    v.SetBits(39, 3, 8, 0xFFu);
    person.SetStatusField(kStatusDead);
    person.SetDistrictIndex(-1);
    person.SetLocation(-1);
    v.SetBits(59, 0, 10, 0x3FFu);
}
