/*
 * Builds the event tables of a game and carries the changing part of them through a save.
 * LoadForGame scans for event files, sorts their ids, loads trigger records through
 * BuildFromReadInfo and sizes the flag, chapter and proper-file tables from the highest numbers
 * found. Save writes the id list and those tables as a fixed sequence of blocks, and Load reads
 * the same sequence back. Trigger records and event-number lists are not in the stream, so Load
 * runs BuildFromReadInfo again on the restored ids.
 */
#include "event/event_data.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "host/bytes.h"
#include "platform/err_log_file.h"
#include "world/save_block.h"

namespace {

constexpr uint32_t kSaveNumberCount = 64;
// The id table never has fewer entries than this, in memory or in the stream. With 10 files, 64
// ids are still written, and Load applies the same minimum to know how many to read.
constexpr uint32_t kMinReadInfoEntries = 64;
// A stream count above this is damage, not data: no header field sizes a table near it.
constexpr uint32_t kStreamCountLimit = 0x1000000;

bool WriteWord(ISaveBlockSink& out, uint32_t v)
{
    uint8_t b[4];
    host::WriteLE32(b, v);
    return out.WriteBlock(b);
}

bool WriteWords(ISaveBlockSink& out, const uint32_t* words, size_t count)
{
    std::vector<uint8_t> bytes(4 * count);
    for (size_t i = 0; i < count; ++i) {
        host::WriteLE32(bytes.data() + 4 * i, words[i]);
    }
    return out.WriteBlock(bytes);
}

bool ReadWord(ISaveBlockSource& in, uint32_t& v)
{
    uint8_t b[4];
    if (!in.ReadBlock(b)) {
        return false;
    }
    v = host::ReadLE32(b);
    return true;
}

// Reads a count that is about to size an allocation, so it is checked before any memory is taken.
// The limit itself still passes. On a refusal v already holds the bad value, so callers must go by
// the return value.
bool ReadCount(ISaveBlockSource& in, uint32_t& v, const char* what)
{
    if (!ReadWord(in, v)) {
        return false;
    }
    if (v > kStreamCountLimit) {
        char line[96];
        std::snprintf(line, sizeof line, "event data stream: %s count %u refused", what, unsigned(v));
        LogLine(line);
        return false;
    }
    return true;
}

bool ReadWords(ISaveBlockSource& in, uint32_t* words, size_t count)
{
    // A count of zero still reads an empty block, matching the empty block WriteWords puts out, so
    // both sides make the same number of block calls.
    std::vector<uint8_t> bytes(4 * count);
    if (!in.ReadBlock(bytes)) {
        return false;
    }
    for (size_t i = 0; i < count; ++i) {
        words[i] = host::ReadLE32(bytes.data() + 4 * i);
    }
    return true;
}

} // namespace

void CEventTriggerData::Allocate(uint32_t capacity, uint32_t bytes)
{
    m_block.assign(bytes, 0);
    // 0xFFFFFFFF marks a slot that no record has filled yet.
    m_ids.assign(capacity, 0xFFFFFFFFu);
    m_added = 0;
    m_write = 0;
}

// Appends one file's records of one trigger type. It is all or nothing: every check comes before
// the first write, so a false return leaves the ids, the block and both positions unchanged.
bool CEventTriggerData::Add(uint32_t id, uint32_t count, uint32_t bytes, const uint8_t* data)
{
    if (count == 0) {
        return true;
    }
    // The sums are widened to 64 bits so that a huge count or size from a file cannot wrap around
    // and pass the test.
    if (m_added + uint64_t(count) > m_ids.size() || m_write + uint64_t(bytes) > m_block.size()) {
        return false;
    }
    // Each record's length must stay inside the section: the visit steps by these lengths.
    uint32_t at = 0;
    for (uint32_t r = 0; r < count; ++r) {
        if (bytes - at < kEventRecordHeaderBytes) {
            return false;
        }
        // The first 16 bits of a record give its length in 4-byte words, header included: a value
        // of 5 means 20 bytes. Because len never exceeds bytes - at, that subtraction cannot go
        // below zero on the next round.
        const uint32_t len = 4 * host::ReadLE16(data + at);
        if (len < kEventRecordHeaderBytes || len > bytes - at) {
            return false;
        }
        at += len;
    }
    for (uint32_t r = 0; r < count; ++r) {
        m_ids[m_added++] = id;
    }
    std::memcpy(m_block.data() + m_write, data, at);
    // Advances by the bytes the records really use, not by the section size. Padding after the
    // last record is dropped, and the next file's records follow directly, as a walk by record
    // lengths needs.
    m_write += at;
    return true;
}

void CEventTriggerData::Release()
{
    m_block.clear();
    m_ids.clear();
    m_added = 0;
    m_write = 0;
}

void CEventFlag::Make(uint32_t bits)
{
    count = bits;
    // Rounds up to whole words: 32 bits take one word, 33 take two.
    words.assign((size_t(bits) + 31) / 32, 0);
}

void CChapterState::Make(uint32_t chapters)
{
    count = chapters;
    words.assign((size_t(chapters) + 15) / 16, 0);
}

// Each chapter has two bits, sixteen chapters to a word. Chapter 17 is in word 1 at shift 2.
// States are 0 to 3, so -1 can only mean a chapter outside the table.
int CChapterState::Get(uint32_t chapter) const
{
    if (chapter >= count) {
        return -1;
    }
    return int((words[chapter / 16] >> (2 * (chapter % 16))) & 3);
}

void CChapterState::Set(uint32_t chapter, int state)
{
    if (chapter < count) {
        const int shift = 2 * int(chapter % 16);
        // Clears the two old bits before setting the new ones; the mask on state keeps a larger
        // value from spilling into the neighbouring chapter.
        words[chapter / 16] = (words[chapter / 16] & ~(3u << shift)) | (uint32_t(state & 3) << shift);
    }
}

void CEventMissionData::Reset()
{
    value = 0xFFFF;
    std::memset(texts, 0, sizeof texts);
    first = 0xFFFF;
    second = 0;
}

// Leaves m_mission alone: LoadForGame resets it and Load overwrites it, each after the other
// tables are in place.
void CEventDataManager::ReleaseAll()
{
    m_readCount = 0;
    m_readInfo.clear();
    m_properFiles.clear();
    m_properCurrent = -1;
    m_flagsA = CEventFlag();
    m_flagsB = CEventFlag();
    m_chapters = CChapterState();
    m_saveNumbers.clear();
    m_includeInfo.clear();
    for (CEventTriggerData& t : m_triggers) {
        t.Release();
    }
}

// The first fitting file to claim an event number keeps it. LoadForGame offers files in descending
// id order, so the highest fitting id wins. Bits 20 to 23 of the id hold the scenario: 3 fits
// scenario 3 only, 15 fits every scenario.
void CEventDataManager::OfferProperFile(uint32_t number, uint32_t id, int scenario)
{
    if (number >= m_properFiles.size() || m_properFiles[number] != -1) {
        return;
    }
    const int digit = int((id >> 20) & 0xF);
    const int kind = GetEventFileKind(id);
    if ((digit == 15 || digit == scenario) && (kind == 0 || kind == 5)) {
        m_properFiles[number] = int32_t(id);
    }
}

// Works in two passes, since the trigger tables are allocated once at their final size: the first
// loads the headers and adds up counts and sizes, the second copies the records. The maxima start
// at their minimums and are set even when no file loads and the result is false.
bool CEventDataManager::BuildFromReadInfo(uint32_t* maxima)
{
    maxima[0] = kMinHighestEventNumber;
    maxima[1] = kMinHighestFlagA;
    maxima[2] = kMinHighestChapter;
    std::vector<std::unique_ptr<CEventFileReader>> readers;
    // The same file in both folders is listed twice; its records are loaded once.
    std::vector<uint32_t> loadedIds;
    uint64_t counts[kEventTriggerTypes] = {}, sizes[kEventTriggerTypes] = {};
    uint32_t largest = 0;
    for (uint32_t i = 0; i < m_readCount; ++i) {
        const uint32_t id = m_readInfo[i];
        if (std::find(loadedIds.begin(), loadedIds.end(), id) != loadedIds.end()) {
            continue;
        }
        auto reader = std::make_unique<CEventFileReader>();
        if (reader->Load(id) == 0) {
            continue;
        }
        loadedIds.push_back(id);
        maxima[0] = std::max(maxima[0], reader->GetHighestEventNumber());
        maxima[1] = std::max(maxima[1], reader->GetHighestFlagA());
        maxima[2] = std::max(maxima[2], reader->GetHighestChapter());
        for (int k = 0; k < kEventTriggerTypes; ++k) {
            counts[k] += reader->GetRecordCount(k);
            sizes[k] += reader->GetSectionSize(k);
        }
        // Measures from the first section to the end given by the file's size field. The largest
        // such span sizes the one scratch buffer that all files share in the second pass.
        largest = std::max(largest, reader->GetFileSizeField() - reader->GetSectionOffset(0));
        readers.push_back(std::move(reader));
    }
    if (readers.empty()) {
        return false;
    }
    for (int k = 0; k < kEventTriggerTypes; ++k) {
        m_triggers[k].Allocate(uint32_t(counts[k]), uint32_t(sizes[k]));
    }
    std::vector<uint8_t> scratch(largest);
    for (const auto& reader : readers) {
        const uint32_t id = uint32_t(reader->GetLoadedId());
        if (reader->ReadSections(scratch.data()) == 0) {
            LogLine("event data: the sections of a header file could not be read, its events are missing");
            continue;
        }
        const uint32_t base = reader->GetSectionOffset(0);
        for (int k = 0; k < kEventTriggerTypes; ++k) {
            // Section offsets count from the start of the file, but scratch starts at section 0.
            // With a base of 0x100, a section at 0x140 is found at scratch + 0x40.
            if (!m_triggers[k].Add(id, reader->GetRecordCount(k), reader->GetSectionSize(k),
                                   scratch.data() + (reader->GetSectionOffset(k) - base))) {
                char line[112];
                std::snprintf(line, sizeof line, "event file %07X: trigger %d records do not fit, left out",
                              unsigned(id), k);
                LogLine(line);
            }
        }
    }
    m_includeInfo.clear();
    for (const auto& reader : readers) {
        m_includeInfo.push_back({uint32_t(reader->GetLoadedId()), reader->GetEventNumbers()});
    }
    return true;
}

void CEventDataManager::LoadForGame(int group, int scenario)
{
    ReleaseAll();
    CEventFileFinder finder;
    ScanEventFiles(finder, group);
    m_readCount = uint32_t(finder.GetCount());
    m_readInfo.assign(std::max(m_readCount, kMinReadInfoEntries), 0xFFFFFFFFu);
    finder.CopyIds(m_readInfo.data());
    // Sorts only the real ids, so the 0xFFFFFFFF padding stays behind them; sorted in descending
    // order with the rest, it would come first.
    std::stable_sort(m_readInfo.begin(), m_readInfo.begin() + m_readCount, std::greater<uint32_t>());
    if (m_readCount == 0) {
        return;
    }
    uint32_t maxima[3];
    BuildFromReadInfo(maxima);
    // The maxima are highest numbers, not counts, hence the + 1 here and below. An entry of -1
    // means that no file has claimed the event number.
    m_properFiles.assign(size_t(maxima[0]) + 1, -1);
    m_properCurrent = -1;
    for (const CIncludeEventInfo& info : m_includeInfo) {
        for (uint32_t number : info.numbers) {
            OfferProperFile(number, info.id, scenario);
        }
    }
    // Set B is indexed by event number, so it shares its maximum with the proper-file table; set A
    // has a maximum of its own.
    m_flagsB.Make(maxima[0] + 1);
    m_flagsA.Make(maxima[1] + 1);
    m_chapters.Make(maxima[2] + 1);
    m_saveNumbers.assign(kSaveNumberCount, 0);
    m_mission.Reset();
}

bool CEventDataManager::Save(ISaveBlockSink& out) const
{
    // The -1 entries become 0xFFFFFFFF in the stream and turn back into -1 when Load assigns them
    // to the signed table.
    std::vector<uint32_t> proper(m_properFiles.begin(), m_properFiles.end());
    std::vector<uint32_t> info = m_readInfo;
    if (info.size() < kMinReadInfoEntries) {
        info.resize(kMinReadInfoEntries, 0xFFFFFFFFu);
    }
    uint8_t t0[13], t1[13], t2[25], v0[2], v1[2];
    std::memcpy(t0, m_mission.texts[0], 13);
    std::memcpy(t1, m_mission.texts[1], 13);
    std::memcpy(t2, m_mission.texts[2], 25);
    host::WriteLE16(v0, m_mission.first);
    host::WriteLE16(v1, m_mission.second);
    // The order and block sizes here are the format, and Load has to follow them exactly. The
    // chain stops at the first write that fails.
    return WriteWord(out, kStreamVersion) && WriteWord(out, m_readCount) && WriteWords(out, info.data(), info.size()) &&
           WriteWord(out, uint32_t(m_properCurrent)) && WriteWord(out, uint32_t(proper.size())) &&
           WriteWords(out, proper.data(), proper.size()) && WriteWord(out, m_flagsA.count) &&
           WriteWords(out, m_flagsA.words.data(), m_flagsA.words.size()) && WriteWord(out, m_flagsB.count) &&
           WriteWords(out, m_flagsB.words.data(), m_flagsB.words.size()) && WriteWord(out, m_chapters.count) &&
           WriteWords(out, m_chapters.words.data(), m_chapters.words.size()) &&
           WriteWord(out, uint32_t(m_saveNumbers.size())) &&
           WriteWords(out, m_saveNumbers.data(), m_saveNumbers.size()) && WriteWord(out, m_mission.value) &&
           out.WriteBlock(t0) && out.WriteBlock(t1) && out.WriteBlock(t2) && out.WriteBlock(v0) && out.WriteBlock(v1);
}

// A false return can leave the manager partly filled: the old data is released right after the
// version word, and each table is replaced as soon as it has been read.
bool CEventDataManager::Load(ISaveBlockSource& in)
{
    uint32_t version = 0;
    if (!ReadWord(in, version)) {
        return false;
    }
    if (version != kStreamVersion) {
        LogLine("event data stream: another version, read as this one");
    }
    ReleaseAll();
    uint32_t n = 0;
    if (!ReadCount(in, n, "read info")) {
        return false;
    }
    m_readInfo.assign(std::max(n, kMinReadInfoEntries), 0xFFFFFFFFu);
    if (!ReadWords(in, m_readInfo.data(), m_readInfo.size())) {
        m_readInfo.clear();
        return false;
    }
    // Set only once the ids are in, so m_readCount never exceeds the table that BuildFromReadInfo
    // walks.
    m_readCount = n;
    uint32_t current = 0, m = 0;
    if (!ReadWord(in, current) || !ReadCount(in, m, "proper-file table")) {
        return false;
    }
    m_properCurrent = int32_t(current);
    std::vector<uint32_t> proper(m);
    if (!ReadWords(in, proper.data(), m)) {
        return false;
    }
    m_properFiles.assign(proper.begin(), proper.end());
    const auto readBits = [&](CEventFlag& set, const char* what) {
        uint32_t bits = 0;
        if (!ReadCount(in, bits, what)) {
            return false;
        }
        // Read into a temporary first, so a failed read cannot leave a set with a size but no
        // proper contents.
        CEventFlag made;
        made.Make(bits);
        if (!ReadWords(in, made.words.data(), made.words.size())) {
            return false;
        }
        set = std::move(made);
        return true;
    };
    if (!readBits(m_flagsA, "flag set A") || !readBits(m_flagsB, "flag set B")) {
        return false;
    }
    uint32_t c = 0, s = 0;
    if (!ReadCount(in, c, "chapter")) {
        return false;
    }
    CChapterState chapters;
    chapters.Make(c);
    if (!ReadWords(in, chapters.words.data(), chapters.words.size())) {
        return false;
    }
    m_chapters = std::move(chapters);
    if (!ReadCount(in, s, "save number")) {
        return false;
    }
    std::vector<uint32_t> numbers(s);
    if (!ReadWords(in, numbers.data(), s)) {
        return false;
    }
    m_saveNumbers = std::move(numbers);
    uint8_t t0[13], t1[13], t2[25], v0[2], v1[2];
    uint32_t value = 0;
    if (!ReadWord(in, value) || !in.ReadBlock(t0) || !in.ReadBlock(t1) || !in.ReadBlock(t2) || !in.ReadBlock(v0) ||
        !in.ReadBlock(v1)) {
        return false;
    }
    m_mission.value = value;
    std::memcpy(m_mission.texts[0], t0, 13);
    std::memcpy(m_mission.texts[1], t1, 13);
    std::memcpy(m_mission.texts[2], t2, 25);
    // The texts come from the stream as raw bytes, so the last byte of each is forced to zero to
    // keep them terminated.
    m_mission.texts[0][12] = m_mission.texts[1][12] = m_mission.texts[2][24] = '\0';
    m_mission.first = uint16_t(host::ReadLE16(v0));
    m_mission.second = uint16_t(host::ReadLE16(v1));
    // Needed only as an argument here: the tables were already sized by the counts in the stream.
    // Load succeeds even if no event file could be loaded again.
    uint32_t maxima[3];
    BuildFromReadInfo(maxima);
    return true;
}
