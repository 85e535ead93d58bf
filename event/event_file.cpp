/*
 * Converts event file ids to names and paths and back, finds header files on disk, and reads
 * header and script files. An id holds the kind from bit 24 up and a scenario digit in bits 20-23;
 * below them lies a 20-bit number for kind 0, or a 12-bit group and an 8-bit number. A scan goes
 * from pattern to file name to id, and the readers go from id to path, where the local number
 * picks the folder. A header must be loaded before its sections are read, because that read
 * continues at the file position Load leaves.
 */
#include "event/event_file.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "game/game_paths.h"
#include "game/scramble.h"
#include "host/bytes.h"
#include "host/file.h"
#include "platform/err_log_file.h"
#include "platform/paths.h"

namespace {

// The position of a letter is the kind number, from C = 0 to P = 5. Names are both written and
// parsed through this order, so changing it changes the meaning of every id.
constexpr char kKindLetters[] = "CFNKSP";
constexpr char kHexDigits[] = "0123456789ABCDEF";
constexpr uint32_t kMaxEventNumbers = 0x100000; // far more than any file holds: a guard on n

// Writes exactly the given number of digits, highest first, and moves out past them: 0x2A with 3
// digits gives "02A". The caller adds the terminator.
void PutHex(char*& out, uint32_t value, int digits)
{
    for (int i = digits - 1; i >= 0; --i) {
        *out++ = kHexDigits[(value >> (4 * i)) & 0xF];
    }
}

void LogEventFile(const char* what, uint32_t id)
{
    char line[128];
    std::snprintf(line, sizeof line, "event file %07X: %s", unsigned(id), what);
    LogLine(line);
}

// A short read counts as a failure, so callers never decode bytes that were not filled.
bool ReadExactly(CFile& file, void* buffer, uint32_t count)
{
    uint32_t got = 0;
    return file.Read(buffer, count, &got) != 0 && got == count;
}

// A separate flag records whether an override is set, so the content of the string does not decide
// it.
bool s_userOverrideSet = false;
std::string s_userOverride;

// Opens an event file by its full path (no folder kind adds to it).
int OpenEventFile(CFile& file, uint32_t id, const char* extension)
{
    char path[32];
    if (!MakeEventFilePath(id, extension, path)) {
        return 0;
    }
    const std::string full = MakeEventFolderPath(path, GetEventFileLocalNumber(id) != 0);
    return full.empty() ? 0 : file.OpenRead(full.c_str(), 0, kFolderNameAsIs);
}

} // namespace

void SetEventUserFolderOverride(const char* folder)
{
    s_userOverrideSet = folder != nullptr;
    s_userOverride = folder != nullptr ? folder : "";
}

std::string MakeEventFolderPath(const char* relative, bool userFolder)
{
    if (!userFolder) {
        return MakeGameModulePath(relative);
    }
    if (s_userOverrideSet) {
        return s_userOverride + "\\" + relative;
    }
    return MakeUserFolderPath(relative);
}

int GetEventFileKind(uint32_t id)
{
    return int(id >> 24);
}

int GetEventFileLocalNumber(uint32_t id)
{
    return GetEventFileKind(id) == 0 ? int(id & 0xFFFFF) : int(id & 0xFF);
}

bool MakeEventFileName(uint32_t id, char* out)
{
    char* p = out;
    *p++ = 'E';
    // This limit also keeps kind within the six letters used as an index below.
    if (id >= kInvalidEventFileId) {
        *p++ = '_';
        *p = '\0';
        return false;
    }
    // Example: 0x05312A07 has kind 5, scenario 3, group 0x12A and number 7, which gives
    // "EP312A07". For kind 0, 0x00300012 gives "EC300012".
    const int kind = GetEventFileKind(id);
    *p++ = kKindLetters[kind];
    PutHex(p, (id >> 20) & 0xF, 1);
    if (kind == 0) {
        PutHex(p, id & 0xFFFFF, 5);
    } else {
        PutHex(p, (id >> 8) & 0xFFF, 3);
        PutHex(p, id & 0xFF, 2);
    }
    *p = '\0';
    return true;
}

bool MakeEventFilePath(uint32_t id, const char* extension, char* out)
{
    char name[16];
    if (!MakeEventFileName(id, name)) {
        out[0] = '\0';
        return false;
    }
    std::snprintf(out, 32, "event\\%s.%s", name, extension);
    return true;
}

bool MakeEventFilePattern(int kind, int group, const char* extension, char* out)
{
    if (kind < 0 || kind > 5) {
        out[0] = '\0';
        return false;
    }
    // The "?" stands for the scenario digit, so one pattern finds the files of all scenarios. Kind
    // 5 with group 0x12A and "SEH" gives "event\EP?12A*.SEH"; kind 0 has no group digits and gives
    // "event\EC?*.SEH".
    char* p = out + std::snprintf(out, 32, "event\\E%c?", kKindLetters[kind]);
    if (kind != 0 && group != -1) {
        PutHex(p, uint32_t(group) & 0xFFF, 3);
    }
    // At most 12 characters come before this point, so 16 more stay within the 32 bytes of out.
    std::snprintf(p, 16, "*.%s", extension);
    return true;
}

// At the terminator the text stops advancing and the missing digits count 0: "12" read as three
// digits gives 0x120. Letters after F give values above 15 that carry into the digit before, so
// callers mask the result.
uint32_t ParseHexDigits(const char*& text, int count)
{
    uint32_t value = 0;
    for (int i = 0; i < count; ++i) {
        const char c = *text;
        uint32_t digit = 0;
        if (c >= '0' && c <= '9') {
            digit = uint32_t(c - '0');
        } else if (c >= 'a' && c <= 'z') {
            digit = uint32_t(c - 'a' + 10);
        } else if (c >= 'A' && c <= 'Z') {
            digit = uint32_t(c - 'A' + 10);
        }
        if (c != '\0') {
            ++text;
        }
        value = value * 16 + digit;
    }
    return value;
}

// The result is 64 bits wide so that -1 can't be mistaken for an id. The first character is not
// looked at, and neither is anything after the last digit, such as the extension.
int64_t ParseEventFileName(const char* name)
{
    if (name == nullptr || name[0] == '\0' || name[1] == '\0') {
        return -1;
    }
    char letter = name[1];
    if (letter >= 'a' && letter <= 'z') {
        letter = char(letter - 'a' + 'A');
    }
    const char* found = std::strchr(kKindLetters, letter);
    if (found == nullptr || letter == '\0') {
        return -1;
    }
    const uint32_t kind = uint32_t(found - kKindLetters);
    const char* p = name + 2;
    // Without the mask, a letter after F would spill into the kind bits.
    const uint32_t scenario = ParseHexDigits(p, 1) & 0xF;
    if (kind == 0) {
        const uint32_t number = ParseHexDigits(p, 5) & 0xFFFFF;
        return int64_t(scenario << 20 | number);
    }
    const uint32_t group = ParseHexDigits(p, 3) & 0xFFF;
    const uint32_t number = ParseHexDigits(p, 2) & 0xFF;
    return int64_t(kind << 24 | scenario << 20 | group << 8 | number);
}

int CFileFinder::OnFile(const char*)
{
    return 1;
}

// A name that gives no id is dropped, but the answer is still 1: the scan goes on and FindFiles
// counts the file. The count of a scan can therefore exceed GetCount.
int CEventFileFinder::OnFile(const char* name)
{
    const int64_t id = ParseEventFileName(name);
    if (id != -1) {
        m_ids.push_back(uint32_t(id));
    }
    return 1;
}

// out must have room for GetCount ids.
int CEventFileFinder::CopyIds(uint32_t* out) const
{
    for (size_t i = 0; i < m_ids.size(); ++i) {
        out[i] = m_ids[i];
    }
    return int(m_ids.size());
}

int FindFiles(CFileFinder& finder, const char* pattern)
{
    if (pattern == nullptr || pattern[0] == '\0') {
        return 0;
    }
    host::FindData found;
    host::FindHandle* find = host::FindFirstFile(pattern, &found);
    int count = 0;
    for (bool more = find != nullptr; more; more = host::FindNextFile(find, &found)) {
        if (found.isDirectory) {
            continue;
        }
        if (finder.OnFile(found.name) == 0) {
            break;
        }
        ++count;
    }
    // Reached after an early break as well, so the search handle is closed on every path.
    if (find != nullptr) {
        host::FindClose(find);
    }
    return count;
}

int ScanEventFiles(CEventFileFinder& finder, int group)
{
    int total = 0;
    const auto scan = [&](int kind, int g) {
        char pattern[32];
        if (!MakeEventFilePattern(kind, g, "SEH", pattern)) {
            return;
        }
        // The finder receives ids in this order, and nothing here removes duplicates: a name
        // present in both folders is passed on twice.
        for (const bool user : {false, true}) {
            const std::string full = MakeEventFolderPath(pattern, user);
            if (!full.empty()) {
                total += FindFiles(finder, full.c_str());
            }
        }
    };
    scan(5, group);
    for (int kind = 1; kind <= 4; ++kind) {
        scan(kind, -1);
    }
    scan(0, -1);
    return total;
}

CEventFileReader::~CEventFileReader()
{
    Release();
}

// The last section ends where the file does. The subtraction relies on the rising offsets that
// Load has checked; otherwise it would wrap.
uint32_t CEventFileReader::GetSectionSize(int type) const
{
    const uint32_t end = type + 1 < kEventTriggerTypes ? GetSectionOffset(type + 1) : GetFileSizeField();
    return end - GetSectionOffset(type);
}

int CEventFileReader::Load(uint32_t id)
{
    Release();
    if (OpenEventFile(*this, id, "SEH") == 0) {
        return 0;
    }
    uint8_t table[96];
    // The id stored at byte 8 must equal the id asked for, so a renamed header file is refused.
    if (!ReadExactly(*this, m_head, sizeof m_head) || std::memcmp(m_head, "SCEV", 4) != 0 ||
        host::ReadLE32(m_head + 8) != id) {
        LogEventFile("not an event header of this id, skipped", id);
        Close();
        return 0;
    }
    if (!ReadExactly(*this, table, sizeof table)) {
        LogEventFile("header truncated, skipped", id);
        Close();
        return 0;
    }
    // Words 0-2 are the three maxima. A record count and an offset follow for each trigger type
    // (words 19 and 20 for type 8), word 22 is the file size and word 23 the length of the number
    // list.
    for (int i = 0; i < 24; ++i) {
        m_sections[i] = host::ReadLE32(table + 4 * i);
    }
    const uint32_t size = GetSize();
    if (GetFileSizeField() != size) {
        LogEventFile("size field differs from the file, skipped", id);
        Close();
        return 0;
    }
    const uint32_t n = m_sections[23]; // byte 108: the event-number list follows
    // Files may come from the user's documents: every offset must lie inside the file and rise.
    const uint64_t listEnd = uint64_t(kEventHeaderFixedBytes) + 4ull * n;
    // Computed in 64 bits so that a huge n can't wrap round. Section 0 must begin directly after
    // the list, at 112 + 12 = 124 for three numbers, because ReadSections reads on from there
    // without seeking.
    bool sound = n <= kMaxEventNumbers && listEnd <= size && GetSectionOffset(0) == listEnd;
    for (int k = 0; sound && k < kEventTriggerTypes; ++k) {
        const uint32_t end = k + 1 < kEventTriggerTypes ? GetSectionOffset(k + 1) : size;
        // A section may be empty, but its record count must fit its length at 16 bytes a record:
        // five records need at least 80 bytes.
        sound = GetSectionOffset(k) <= end && end <= size &&
                uint64_t(GetRecordCount(k)) * kEventRecordHeaderBytes <= uint64_t(end - GetSectionOffset(k));
    }
    if (!sound) {
        LogEventFile("section table outside the file, skipped", id);
        Close();
        return 0;
    }
    if (n != 0) {
        std::vector<uint8_t> bytes(4 * size_t(n));
        if (!ReadExactly(*this, bytes.data(), uint32_t(bytes.size()))) {
            LogEventFile("event-number list truncated, skipped", id);
            Close();
            return 0;
        }
        m_numbers.resize(n);
        for (uint32_t i = 0; i < n; ++i) {
            m_numbers[i] = host::ReadLE32(bytes.data() + 4 * i);
        }
    }
    if (!AsksNoMoreThanItHolds(uint32_t(listEnd))) {
        LogEventFile("header asks for tables larger than the file holds, skipped", id);
        Release();
        return 0;
    }
    // Set last, so ReadSections refuses to work after any failed Load.
    m_loadedId = id;
    return 1;
}

// The event data size their tables from bytes 16-27 of every header: a file from the user's documents
// must not ask for more than its own numbers and records use, above the tables every game has.
bool CEventFileReader::AsksNoMoreThanItHolds(uint32_t sectionsAt)
{
    uint32_t numbers = kMinHighestEventNumber;
    for (uint32_t number : m_numbers) {
        numbers = std::max(numbers, number);
    }
    const uint32_t size = GetSize();
    std::vector<uint8_t> sections(size - sectionsAt);
    // The sections are read here only for checking. The seek back puts the file where ReadSections
    // expects it.
    if (!ReadExactly(*this, sections.data(), uint32_t(sections.size())) || Seek(int32_t(sectionsAt), 0) != sectionsAt) {
        return false;
    }
    uint32_t chapters = kMinHighestChapter;
    for (int k = 0; k < kEventTriggerTypes; ++k) {
        // Section offsets count from the start of the file, the buffer from section 0.
        uint32_t at = GetSectionOffset(k) - sectionsAt;
        const uint32_t end = at + GetSectionSize(k);
        for (uint32_t r = 0; r < GetRecordCount(k) && end - at >= kEventRecordHeaderBytes; ++r) {
            // The loop condition guarantees 16 bytes here, so the chapter at byte 12 can be read
            // before the record's length is checked.
            chapters = std::max(chapters, host::ReadLE32(sections.data() + at + 12));
            // The length is stored in 4-byte words and includes the record header: 5 means 20
            // bytes, and anything below 4 is refused. Stopping at a length beyond the section also
            // keeps end - at from wrapping.
            const uint32_t len = 4 * host::ReadLE16(sections.data() + at);
            if (len < kEventRecordHeaderBytes || len > end - at) {
                break; // the trigger table refuses these records
            }
            at += len;
        }
    }
    // Nothing names flag set A's bits; no more of them than the file has bits.
    const uint64_t flagsA = std::max<uint64_t>(kMinHighestFlagA, 8ull * size);
    return GetHighestEventNumber() <= numbers && GetHighestChapter() <= chapters && GetHighestFlagA() <= flagsA;
}

// buffer must hold the file size less the offset of section 0. The read starts at the current
// position, so it works once per Load. With no section bytes it succeeds and leaves buffer
// untouched.
int CEventFileReader::ReadSections(uint8_t* buffer)
{
    if (m_loadedId == -1 || IsOpen() == 0) {
        return 0;
    }
    const uint32_t bytes = GetFileSizeField() - GetSectionOffset(0);
    return bytes == 0 || ReadExactly(*this, buffer, bytes) ? 1 : 0;
}

// The section words keep their old values, so the getters that read them are meaningful only after
// a Load that returned 1.
void CEventFileReader::Release()
{
    if (IsOpen() != 0) {
        Close();
    }
    m_numbers.clear();
    m_loadedId = -1;
}

CScriptFile::~CScriptFile()
{
    Reset();
}

void CScriptFile::Reset()
{
    if (IsOpen() != 0) {
        Close();
    }
    m_offsets.clear();
    m_offsets.shrink_to_fit();
    m_block.clear();
    m_block.shrink_to_fit();
    m_loadedId = -1;
    m_blockCount = 0;
    m_blockLength = 0;
}

int CScriptFile::LoadBlock(uint32_t id, uint32_t index)
{
    // Blocks of the file already open skip straight to the index check. The id is forgotten before
    // a new file is opened, so a failure on the way makes the next call start afresh.
    if (m_loadedId != int64_t(id)) {
        if (IsOpen() != 0) {
            Close();
        }
        m_loadedId = -1;
        if (OpenEventFile(*this, id, "SES") == 0) {
            return 0;
        }
        m_fileSize = GetSize();
        if (!ReadExactly(*this, m_head, sizeof m_head)) {
            LogEventFile("script file truncated", id);
            Close();
            return 0;
        }
        const uint32_t m = host::ReadLE32(m_head + 12);
        // The table has one entry more than there are blocks, the last being the end of the last
        // block. A file of 100 bytes has room for (100 - 16) / 4 = 21 entries, so at most 20
        // blocks. The second test covers files under 16 bytes, where the subtraction wraps.
        if (uint64_t(m) + 1 > (uint64_t(m_fileSize) - 16) / 4 || m_fileSize < 16) {
            LogEventFile("script block count outside the file", id);
            Close();
            return 0;
        }
        const size_t entries = size_t(m) + 1;
        if (m_offsets.size() < entries) {
            // Rounded up to whole steps: 300 entries reserve 512. The vector can thus be longer
            // than the table, which is why indexes are checked against m_blockCount.
            m_offsets.assign((entries + 255) / 256 * 256, 0);
        }
        std::vector<uint8_t> table(4 * entries);
        if (!ReadExactly(*this, table.data(), uint32_t(table.size()))) {
            LogEventFile("script offset table truncated", id);
            Close();
            return 0;
        }
        // Must come before the offsets are decoded, since the table is stored scrambled. It takes
        // the id as it is, while each block takes id + index.
        ScrambleBuffer(uint32_t(table.size()), table.data(), id);
        for (size_t i = 0; i < entries; ++i) {
            m_offsets[i] = host::ReadLE32(table.data() + 4 * i);
        }
        m_blockCount = m;
        m_loadedId = id;
    }
    if (index >= m_blockCount) {
        LogEventFile("script block index beyond the file", id);
        return 0;
    }
    const uint32_t start = m_offsets[index], end = m_offsets[index + 1];
    // Two equal offsets, an empty block, count as a failure too.
    if (end <= start || end > m_fileSize) {
        LogEventFile("script block of no length or past the file's end", id);
        return 0;
    }
    const uint32_t len = end - start;
    if (m_block.size() < len) {
        // A block of 1500 bytes reserves 2048. Growing can move the buffer, so a pointer from
        // GetBlock must not be kept across calls, and bytes past GetBlockLength may belong to an
        // earlier block.
        m_block.assign((len + 1023) / 1024 * 1024, 0);
    }
    if (Seek(int32_t(start), 0) != start || !ReadExactly(*this, m_block.data(), len)) {
        LogEventFile("script block unreadable", id);
        return 0;
    }
    ScrambleBuffer(len, m_block.data(), id + index);
    m_blockLength = len;
    return 1;
}
