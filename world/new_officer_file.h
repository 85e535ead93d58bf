#pragma once

#include <cstdint>
#include <span>
#include <vector>

class CGameData;
class CPerson;

// The new-officer file: persons 1000..1299 (the user's officers and the special officers), their
// new-officer words and the 200 biographies. The user's copy lives in the documents folder; the
// data set carries the default one the game starts from.
constexpr int kEditorFileHeaderBytes = 20;
constexpr int kMakeDataBytes = 285'220;
constexpr int kBiographyRecordBytes = 1024;
constexpr int kBiographyTextBytes = 1001; // with its terminator
inline constexpr char kMakeDataName[] = "MakeData.qvu";
inline constexpr char kMakeMagic[] = "QORVUMAKE      ";

// The 20-byte header: the 15-character magic, a NUL, version 1.
void WriteEditorFileHeader(uint8_t* out, const char* magic);
bool HasEditorFileMagic(std::span<const uint8_t> data, const char* magic);

// A text field ends inside its width and never on half a two-byte character.
void TerminateTextField(uint8_t* field, int width);

// An officer read from another installation's file: texts terminated, every field inside its
// range, links to persons above lastLinkedId dropped, and out of play until a new game registers
// him.
void SanitizeImportedPerson(CPerson& person, int lastLinkedId);

// The whole file made from the world's persons 1000..1299, words and biographies.
std::vector<uint8_t> MakeNewOfficerFile(CGameData& world);
// A file of the right magic and size into the world; false, the world unchanged, otherwise.
bool ApplyNewOfficerFile(std::span<const uint8_t> data, CGameData& world);
