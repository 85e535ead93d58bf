#include "world/new_officer_file.h"

#include <cstring>
#include <utility>

#include "platform/text_format.h"
#include "world/game_data.h"
#include "world/person.h"
#include "world/record_bits.h"

namespace {

constexpr int kNewOfficerRecords = 300;
constexpr int kPersonsOffset = kEditorFileHeaderBytes;
constexpr int kWordsOffset = kPersonsOffset + kNewOfficerRecords * kPersonRecordBytes; // 79,220
constexpr int kBiographiesOffset = kWordsOffset + kNewOfficerRecords * 4;              // 80,420

} // namespace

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

void TerminateTextField(uint8_t* field, int width)
{
    field[width - 1] = 0;
    int i = 0;
    while (i < width && field[i] != 0) {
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
        persons.GetPerson(kFirstNewOfficer + i)->SetId(kFirstNewOfficer + i);
        for (const auto& [offset, width] : {std::pair{4, 5}, {9, 5}, {14, 25}, {39, 5}, {44, 13}}) {
            TerminateTextField(record + offset, width);
        }
    }
    CMakePersonElement& newOfficers = world;
    for (int i = 0; i < kNewOfficerRecords; ++i) {
        uint8_t* word = newOfficers.RecordBytes(i);
        std::memcpy(word, data.data() + kWordsOffset + 4 * i, 4);
        WriteLE32(word, PutBits(ReadLE32(word), 0, 11, uint32_t(i)));
    }
    CPersonBiographyElement& biographies = world;
    biographies.CopyRecordsIn(data.data() + kBiographiesOffset);
    for (int i = 0; i < CPersonBiographyElement::kCapacity; ++i) {
        uint8_t* record = biographies.RecordBytes(i);
        WriteLE32(record, PutBits(ReadLE32(record), 0, 9, uint32_t(i)));
        record[4 + kBiographyTextBytes - 1] = 0;
    }
    return true;
}
