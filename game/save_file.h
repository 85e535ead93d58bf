#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "ovgl/file_system.h"

constexpr int kSaveHeaderBytes = 216;
constexpr uint32_t kSaveVersion = 10;
constexpr int kSaveSlotCount = 30;
// The save comment in the game block: at most 81 bytes and a zero byte, at bytes 8-89, words
// that no other rule uses.
constexpr int kGameCommentOffset = 8;
constexpr int kGameCommentBytes = 82;

// Header offsets.
enum : int {
    kSaveHdrVersion = 16,
    kSaveHdrFileSize = 20,
    kSaveHdrByteSum = 24,
    kSaveHdrGameWord = 28,
    kSaveHdrDateWord = 32,
    kSaveHdrComment = 36, // 81 bytes
    kSaveHdrPlayTime = 120,
    kSaveHdrFlags = 124,
    kSaveHdrRulerName = 128, // 12 bytes
    kSaveHdrRulerFace = 140,
    kSaveHdrCityOwners = 144, // a byte per city
    kSaveHdrScenario = 184,
    kSaveHdrTitle = 188, // 24 bytes
    kSaveHdrStartDate = 212,
};

// The flags word also records the three counted tables the blocks were written with, so a save
// made under other counts is refused instead of being read shifted. Bit 0 stays clear.
constexpr uint32_t kSaveLayoutRecorded = 1u << 31;

// The 216 bytes at the start of a save slot file.
class SaveFileHeader {
public:
    std::span<uint8_t, kSaveHeaderBytes> Bytes() { return m_bytes; }
    std::span<const uint8_t, kSaveHeaderBytes> Bytes() const { return m_bytes; }
    void Clear() { m_bytes.fill(0); }

    uint32_t GetWord(int offset) const;
    void SetWord(int offset, uint32_t v);
    uint32_t GetVersion() const { return GetWord(kSaveHdrVersion); }
    uint32_t GetFileSize() const { return GetWord(kSaveHdrFileSize); }
    uint32_t GetByteSum() const { return GetWord(kSaveHdrByteSum); }
    uint32_t GetGameWord() const { return GetWord(kSaveHdrGameWord); }
    uint32_t GetDateWord() const { return GetWord(kSaveHdrDateWord); }
    int GetYear() const { return int((GetDateWord() >> 10) & 0xFFFu); }
    int GetMonthIndex() const { return int((GetDateWord() >> 22) & 0x1Fu); }
    int GetDifficulty() const { return int((GetGameWord() >> 16) & 7u); }
    const char* GetComment() const { return Text(kSaveHdrComment); }
    uint32_t GetPlayTime() const { return GetWord(kSaveHdrPlayTime); }
    const char* GetRulerName() const { return Text(kSaveHdrRulerName); }
    int GetRulerFace() const { return int32_t(GetWord(kSaveHdrRulerFace)); }
    int GetCityOwner(int city) const { return int8_t(m_bytes[size_t(kSaveHdrCityOwners + city)]); }
    int GetScenarioNumber() const { return int32_t(GetWord(kSaveHdrScenario)); }
    const char* GetScenarioTitle() const { return Text(kSaveHdrTitle); }
    uint32_t GetStartDate() const { return GetWord(kSaveHdrStartDate); }
    // Ends the comment, ruler name and scenario title inside their fields, never inside a two-byte
    // character.
    void TerminateTexts();
    void TerminateText(int offset, int bytes);
    // Copies text up to a zero byte or max bytes, then a zero byte, at offset.
    void SetText(int offset, const char* text, int max);

private:
    const char* Text(int offset) const { return reinterpret_cast<const char*>(m_bytes.data() + offset); }
    std::array<uint8_t, kSaveHeaderBytes> m_bytes{};
};

// Why a save file cannot be loaded.
enum class SaveRefusal : int {
    kNone = 0,
    kUnreadable,   // the file could not be opened or read
    kNotASave,     // too short for its header, or no save magic
    kOtherVersion, // another version, or blocks written under other table counts
    kDamaged,      // its size or byte sum do not match, or its values cannot be a game's
};

// The player is told why: message 5019 for a damaged file, 5020 for another version, 5012 with
// the error number for a file that cannot be read.
void ShowSaveRefusal(SaveRefusal why, int errorNumber);
// The notice of a failed save: a full disc (5022) and a folder closed to writing (5023) are named;
// any other error is message 5018 with its number.
int SaveFailureMessage(int errorNumber);

// One save slot file. Blocks are scrambled and collected, and the whole file (header first)
// is written once the last block is in, to a temporary file renamed over the old slot. A file
// opened for loading is read whole and checked (magic, version, size, byte sum) before a
// single block is handed out.
class CSaveDataFile {
public:
    enum : int { kReading = 0, kWriting = 1, kHeaderOnly = 2, kClosed = 3 };

    bool BeginWrite(const char* name);
    bool FinishWrite();
    bool OpenForLoad(const char* name);
    bool OpenHeader(const char* name, bool requireVersion);
    bool CloseFile();

    int GetState() const { return m_state; }
    uint32_t GetDataCount() const { return m_dataCount; }
    uint32_t GetByteSum() const { return m_byteSum; }
    SaveFileHeader& Header() { return m_header; }
    const SaveFileHeader& Header() const { return m_header; }
    // The system's error number of the last failure (0 when none).
    int GetLastError() const { return m_lastError; }
    // Why the last OpenForLoad failed.
    SaveRefusal GetRefusal() const { return m_refusal; }
    void SetRefusal(SaveRefusal why) { m_refusal = why; }
    // The last OpenForLoad read a header with the save magic.
    bool HasHeader() const { return m_hasHeader; }

    friend bool WriteSaveBlock(uint32_t length, CSaveDataFile& file, const uint8_t* data);
    friend bool ReadSaveBlock(uint8_t* buffer, CSaveDataFile& file, uint32_t length);

private:
    int m_state = kClosed;
    uint32_t m_dataCount = 0;
    uint32_t m_byteSum = 0;
    SaveFileHeader m_header;
    std::string m_path;
    std::vector<uint8_t> m_data; // blocks as stored (scrambled)
    size_t m_readPosition = 0;
    int m_lastError = 0;
    SaveRefusal m_refusal = SaveRefusal::kNone;
    bool m_hasHeader = false;
};

bool WriteSaveBlock(uint32_t length, CSaveDataFile& file, const uint8_t* data);
bool ReadSaveBlock(uint8_t* buffer, CSaveDataFile& file, uint32_t length);

// "SaveDat_%02u.QVU".
std::string MakeSaveSlotName(int slot);
bool IsSaveSlotValid(int slot);
void FillSaveHeaderSummary(CSaveDataFile& file);
void SetGameComment(const char* text);
const char* GetGameComment();

// Writes the current game into the slot; 1 on success. On failure the old slot file is kept,
// the slot table keeps its entry and the failure notice is shown.
int WriteSaveSlot(int slot);
// The slot the last successful save went to (-1 before any).
int GetLastSavedSlot();

// Reads the world from an opened file. Checks that the blocks were written under the table
// counts in memory; on any refusal the world is left exactly as it was. 1 on success.
int ReadSaveIntoWorld(CSaveDataFile& file);
// The header's summary and the values the blocks begin with must be those of one game: a file of
// other bytes under a recomputed sum is refused here. The blocks are unscrambled.
bool CheckSaveValues(const SaveFileHeader& header, std::span<const uint8_t> blocks);
// What the load dialog marks a slot with, from the header and the first two blocks alone (the
// whole file is read only by a load): the checks of a load but the byte sum and the later blocks,
// and what an earlier refused load of the same file found.
// written: the file's date as the list found it.
SaveRefusal CheckSaveFile(const char* name, const ovgl::FileDate& written);
// Opens, checks and reads the slot file of that name into the world; 1 on success. The load
// dialog calls it with the file the player chose; a refusal says why in *why (when given) and
// in the log, and the list marks the file with it from then on.
int LoadGameFromFile(const char* name, SaveRefusal* why = nullptr, int* errorNumber = nullptr);
int LoadSaveSlotIntoWorld(int slot);

// The slot table.
struct SaveSlotEntry {
    SaveFileHeader header;
    std::string fileName;                    // empty: no save in the slot
    ovgl::FileDate written;                  // last write, local time
    SaveRefusal damage = SaveRefusal::kNone; // what a load of it would refuse
};
int EnumerateSaveSlots();
const SaveSlotEntry& GetSaveSlotEntry(int slot);
// The slot with the latest write time (on equal times the slot saved last, else the lower slot); 0
// when none.
int GetMostRecentSaveSlot();
// Empties the slot table and forgets the last saved slot, as at start-up. Tests call this in SetUp.
void ResetSaveSlots();

// A failed save is shown as sound 16 and message 5018 with the error number.
