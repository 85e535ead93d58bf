#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/file.h"

// Event files: pairs named after a 32-bit event file id, a header file ("SEH") that lists the event
// records sorted by trigger type, and a script file ("SES") of scrambled script blocks.
constexpr int kEventTriggerTypes = 9;
constexpr uint32_t kInvalidEventFileId = 0x6000000; // kinds 6 and above
constexpr int kEventHeaderFixedBytes = 112;
constexpr int kEventRecordHeaderBytes = 16;
constexpr uint32_t kNoEventFlag = 0xFFFFFF;
// The smallest maxima of the event data: every game with event files has tables this large.
constexpr uint32_t kMinHighestEventNumber = 512;
constexpr uint32_t kMinHighestFlagA = 63;
constexpr uint32_t kMinHighestChapter = 255;

int GetEventFileKind(uint32_t id);
// Bits 0-19 for kind 0, bits 0-7 otherwise: 0 opens from the program's folder, any other number
// from the user's documents folder.
int GetEventFileLocalNumber(uint32_t id);
// The full path of a relative event path ("event\\...") in the folder of the id's local number:
// the program's folder (the game's own, which tests move) or the user's documents folder.
std::string MakeEventFolderPath(const char* relative, bool userFolder);
// Tests: the folder that stands for the user's documents folder; nullptr: the real one.
void SetEventUserFolderOverride(const char* folder);

// "E", kind letter, digits; false (and "E_") for an invalid id. out holds at least 16 bytes.
bool MakeEventFileName(uint32_t id, char* out);
// "event\" + name + "." + extension; false for an invalid id. out holds at least 32 bytes.
bool MakeEventFilePath(uint32_t id, const char* extension, char* out);
// "event\E" + letter + "?" + "*" or the group's three digits and "*", + "." + extension; false for a
// kind above 5. out holds at least 32 bytes.
bool MakeEventFilePattern(int kind, int group, const char* extension, char* out);
// count digits of text; a character outside 0-9, a-z and A-Z counts 0; the terminator stays.
uint32_t ParseHexDigits(const char*& text, int count);
// The id a file name gives, or -1.
int64_t ParseEventFileName(const char* name);

class CFileFinder {
public:
    virtual int OnFile(const char* name);
    virtual ~CFileFinder() = default;
};

class CEventFileFinder : public CFileFinder {
public:
    int OnFile(const char* name) override;
    int CopyIds(uint32_t* out) const;
    int GetCount() const { return int(m_ids.size()); }
    void Clear() { m_ids.clear(); }

private:
    std::vector<uint32_t> m_ids; // in the order found
};

// Every non-directory entry that matches the pattern (a full path) goes to the finder; an answer of
// 0 ends the scan without counting that entry. The number accepted.
int FindFiles(CFileFinder& finder, const char* pattern);
// Kind 5 of the group, kinds 1-4, kind 0; each in the program's folder, then the documents folder.
int ScanEventFiles(CEventFileFinder& finder, int group);

// One header file, open while the event data are built.
class CEventFileReader : public CFile {
public:
    ~CEventFileReader() override;
    // 1 with the head, the section table and the event-number list read and every offset checked
    // against the file, and the table sizes it asks for no larger than its own contents need; the
    // file stays open after the list.
    int Load(uint32_t id);
    // File size minus offset of section 0 bytes into buffer; 1 on success.
    int ReadSections(uint8_t* buffer);
    void Release();

    int64_t GetLoadedId() const { return m_loadedId; }
    uint32_t GetSectionWord(int index) const { return m_sections[index]; } // bytes 16-111 as 24 words
    uint32_t GetRecordCount(int type) const { return m_sections[3 + 2 * type]; }
    uint32_t GetSectionOffset(int type) const { return m_sections[4 + 2 * type]; }
    uint32_t GetSectionSize(int type) const;
    uint32_t GetFileSizeField() const { return m_sections[22]; }
    uint32_t GetHighestEventNumber() const { return m_sections[0]; }
    uint32_t GetHighestFlagA() const { return m_sections[1]; }
    uint32_t GetHighestChapter() const { return m_sections[2]; }
    const std::vector<uint32_t>& GetEventNumbers() const { return m_numbers; }

private:
    bool AsksNoMoreThanItHolds(uint32_t sectionsAt);

    int64_t m_loadedId = -1;
    uint8_t m_head[16] = {};
    uint32_t m_sections[24] = {};
    std::vector<uint32_t> m_numbers;
};

// The one script-file reader of the event manager: keeps its file and offset table between blocks
// of the same file.
class CScriptFile : public CFile {
public:
    ~CScriptFile() override;
    // 1 with block index unscrambled at the start of the block buffer.
    int LoadBlock(uint32_t id, uint32_t index);
    void Reset();

    const uint8_t* GetBlock() const { return m_block.data(); }
    uint32_t GetBlockLength() const { return m_blockLength; }
    int64_t GetLoadedId() const { return m_loadedId; }
    size_t GetOffsetCapacity() const { return m_offsets.size(); }
    size_t GetBlockCapacity() const { return m_block.size(); }

private:
    int64_t m_loadedId = -1;
    uint8_t m_head[16] = {};
    uint32_t m_blockCount = 0;
    uint32_t m_fileSize = 0;
    std::vector<uint32_t> m_offsets; // grows in steps of 256 entries
    std::vector<uint8_t> m_block;    // grows in steps of 1024 bytes
    uint32_t m_blockLength = 0;
};
