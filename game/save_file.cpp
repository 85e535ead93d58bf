/*
 * Writes the world into numbered slot files, loads it back, and keeps the list of slots that the
 * dialogs show. A file is a plain header followed by world blocks that are scrambled one by one.
 * WriteSaveSlot runs BeginWrite, the header summary, the blocks through CSaveFileSink, then
 * FinishWrite, which alone touches the disk. LoadGameFromFile checks the whole file in OpenForLoad
 * and replaces the world in ReadSaveIntoWorld only from a complete scratch copy.
 * EnumerateSaveSlots reads just the head of each file, so damage found by a full load is
 * remembered in s_refusedLoads for the list to show.
 */
#include "game/save_file.h"

#include <algorithm>
#include <cstring>

#include "game/game.h"
#include "game/game_file_io.h"
#include "game/game_paths.h"
#include "game/scramble.h"
#include "game/system_data.h"
#include "host/bytes.h"
#include "host/kernel.h"
#include "ovgl/file_find.h"
#include "ovgl/file_system.h"
#include "platform/err_log_file.h"
#include "platform/text_format.h"
#include "world/city.h"
#include "world/force.h"
#include "world/game_data.h"
#include "world/person.h"
#include "world/record_bits.h"
#include "world/reference_tables.h"
#include "world/rules/items_growth.h"
#include "world/rules/rule_notice.h"
#include "world/save_block.h"

namespace {

// An entry with an empty file name is a vacant slot; s_slotCount is the number of entries with a
// name and has to change together with them.
std::array<SaveSlotEntry, kSaveSlotCount> s_slots;
int s_slotCount = 0;
// Stays -1 until a save succeeds; GetMostRecentSaveSlot uses it to settle equal dates.
int s_lastSavedSlot = -1;

// Loads refused past what the list reads itself, by file name and header: a slot saved again has
// another header and is judged afresh.
struct RefusedLoad {
    std::string name;
    std::array<uint8_t, kSaveHeaderBytes> header{};
    ovgl::FileDate written; // a copy put back over the file has another date
    SaveRefusal why = SaveRefusal::kNone;
};
std::vector<RefusedLoad> s_refusedLoads;

// ASCII case is ignored because slot names are built with ".QVU" while the directory search uses
// ".qvu" and returns the name as the disk has it.
bool SameFileName(const std::string& a, const char* b)
{
    const size_t n = std::strlen(b);
    if (a.size() != n) {
        return false;
    }
    for (size_t i = 0; i < n; ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; };
        if (lower(a[i]) != lower(b[i])) {
            return false;
        }
    }
    return true;
}

bool SameDate(const ovgl::FileDate& a, const ovgl::FileDate& b)
{
    return a.year == b.year && a.month == b.month && a.day == b.day && a.hour == b.hour && a.minute == b.minute &&
           a.second == b.second;
}

// On failure the output is left untouched and there is no search to close.
bool FindWrittenDate(const char* name, ovgl::FileDate* written)
{
    ovgl::CFileFind find;
    if (find.FindFirst(MakeGameSavePath(name).c_str(), 0, 2, 0) != ovgl::kFsOk) {
        return false;
    }
    *written = find.GetRecord()->written;
    find.CloseSearch(0);
    return true;
}

void ForgetRefusedLoad(const char* name)
{
    std::erase_if(s_refusedLoads, [name](const RefusedLoad& refused) { return SameFileName(refused.name, name); });
}

// The old record is dropped before the size test, so a name already listed finds room even in a
// full list, and no name appears twice. A file whose date cannot be found is not recorded, since
// CheckSaveFile could not match it later.
void RememberRefusedLoad(const char* name, const SaveFileHeader& header, SaveRefusal why)
{
    ForgetRefusedLoad(name);
    ovgl::FileDate written;
    if (s_refusedLoads.size() >= size_t(kSaveSlotCount) || !FindWrittenDate(name, &written)) {
        return;
    }
    RefusedLoad& refused = s_refusedLoads.emplace_back();
    refused.name = name;
    // The raw bytes are kept, because CheckSaveFile compares them with a header read afresh from
    // disk, before any text field is terminated.
    std::copy(header.Bytes().begin(), header.Bytes().end(), refused.header.begin());
    refused.written = written;
    refused.why = why;
}

void Log(const std::string& line)
{
    LogLine(line.c_str());
}

// Packs three table counts of 9 bits each at bits 1, 10 and 19, plus the flag that says they were
// recorded. Counts of 100, 50 and 30 add 200, 51,200 and 15,728,640. Loading compares this word,
// as other counts mean another block layout.
uint32_t LayoutWord()
{
    CGameData* world = GetGameData();
    const uint32_t hisaku = uint32_t(world->CHisakuElement::GetCount());
    const uint32_t heika = uint32_t(world->CHeikaElement::GetCount());
    const uint32_t tactics = uint32_t(world->CTacticsElement::GetCount());
    return kSaveLayoutRecorded | (hisaku & 0x1FFu) << 1 | (heika & 0x1FFu) << 10 | (tactics & 0x1FFu) << 19;
}

uint32_t SumBytes(std::span<const uint8_t> bytes)
{
    uint32_t sum = 0;
    for (const uint8_t b : bytes) {
        sum += b; // wraps on purpose
    }
    return sum;
}

// The arrays compare field by field from the year down. Equal seconds give false both ways round,
// which is how GetMostRecentSaveSlot recognises a tie.
bool Later(const ovgl::FileDate& a, const ovgl::FileDate& b)
{
    const auto key = [](const ovgl::FileDate& t) {
        return std::array<int, 6>{t.year, t.month, t.day, t.hour, t.minute, t.second};
    };
    return key(a) > key(b);
}

ovgl::FileDate Now()
{
    host::DateTime t;
    host::GetLocalTime(&t);
    ovgl::FileDate d;
    d.year = t.year;
    d.month = t.month;
    d.day = t.day;
    d.hour = t.hour;
    d.minute = t.minute;
    d.second = t.second;
    return d;
}

// World blocks go through the slot file's block operations.
class CSaveFileSink : public ISaveBlockSink {
public:
    // Only a reference is held, so the file object must outlive the sink.
    explicit CSaveFileSink(CSaveDataFile& file) : m_file(file) {}
    bool WriteBlock(std::span<const uint8_t> block) override
    {
        return WriteSaveBlock(uint32_t(block.size()), m_file, block.data());
    }

private:
    CSaveDataFile& m_file;
};

} // namespace

// Words are little-endian at a byte offset. The offset is not checked: all four bytes must lie
// within the header.
uint32_t SaveFileHeader::GetWord(int offset) const
{
    return ReadLE32(m_bytes.data() + offset);
}

void SaveFileHeader::SetWord(int offset, uint32_t v)
{
    WriteLE32(m_bytes.data() + offset, v);
}

// Up to max bytes are copied and a zero follows, so the field needs max + 1 bytes. Null gives an
// empty text. Bytes after the zero keep their old content, which is why FillSaveHeaderSummary
// clears the fields first.
void SaveFileHeader::SetText(int offset, const char* text, int max)
{
    int i = 0;
    if (text != nullptr) {
        for (; i < max && text[i] != 0; ++i) {
            m_bytes[size_t(offset + i)] = uint8_t(text[i]);
        }
    }
    m_bytes[size_t(offset + i)] = 0;
}

// Walks by whole Shift-JIS characters, so that the cut never leaves half of one. In a 12-byte
// field, a lead byte at position 10 would need position 11, which is kept for the zero, so the
// text ends at 10. Everything from the end to the field's limit is zeroed.
void SaveFileHeader::TerminateText(int offset, int bytes)
{
    int n = 0;
    while (n < bytes - 1 && m_bytes[size_t(offset + n)] != 0) {
        const int width = IsSjisLeadByte(m_bytes[size_t(offset + n)]) ? 2 : 1;
        if (n + width > bytes - 1) {
            break; // a two-byte character that does not fit is dropped whole
        }
        n += width;
    }
    std::fill(m_bytes.begin() + offset + n, m_bytes.begin() + offset + bytes, uint8_t(0));
}

void SaveFileHeader::TerminateTexts()
{
    TerminateText(kSaveHdrComment, 81);
    TerminateText(kSaveHdrRulerName, 12);
    TerminateText(kSaveHdrTitle, 24);
}

// Resets the object and notes the path but creates no file; the blocks gather in memory until
// FinishWrite. The header is cleared here, so the summary has to be filled in afterwards.
bool CSaveDataFile::BeginWrite(const char* name)
{
    m_state = kClosed;
    m_header.Clear();
    std::copy(kFileMagic16, kFileMagic16 + 16, m_header.Bytes().begin());
    m_dataCount = 0;
    m_byteSum = 0;
    m_data.clear();
    m_lastError = 0;
    m_path = MakeGameSavePath(name);
    if (m_path.empty()) {
        m_lastError = host::kErrorPathNotFound;
        Log("failed(err [" + std::to_string(m_lastError) + "]) to open " + std::string(name) + " to write\n");
        return false;
    }
    m_state = kWriting;
    return true;
}

// Each block is scrambled from its own start, so a reader has to ask for the same sizes in the
// same order. A null pointer is accepted for a zero length only.
bool WriteSaveBlock(uint32_t length, CSaveDataFile& file, const uint8_t* data)
{
    if (file.m_state != CSaveDataFile::kWriting || (data == nullptr && length != 0)) {
        return false;
    }
    // Kept as an index because the insert may move the vector's storage.
    const size_t start = file.m_data.size();
    file.m_data.insert(file.m_data.end(), data, data + length);
    ScrambleBuffer(length, file.m_data.data() + start, kScrambleFileKey);
    file.m_dataCount += length;
    // The sum covers the scrambled bytes, which lets OpenForLoad check the file without
    // unscrambling it.
    file.m_byteSum += SumBytes(std::span<const uint8_t>(file.m_data).subspan(start));
    return true;
}

// Size and sum go into the header only now, as they are known after the last block. The state is
// closed first, so a second call returns false instead of writing again.
bool CSaveDataFile::FinishWrite()
{
    if (m_state != kWriting) {
        return false;
    }
    m_state = kClosed;
    m_header.SetWord(kSaveHdrFileSize, m_dataCount + kSaveHeaderBytes);
    m_header.SetWord(kSaveHdrByteSum, m_byteSum);
    std::vector<uint8_t> whole(m_header.Bytes().begin(), m_header.Bytes().end());
    whole.insert(whole.end(), m_data.begin(), m_data.end());
    m_data.clear();
    if (!WriteFileReplacing(m_path, whole, &m_lastError)) {
        Log("failed(err [" + std::to_string(m_lastError) + "]) to write " + m_path + ", the old file is kept\n");
        return false;
    }
    return true;
}

// Reads the whole file and tests length, magic, version, recorded size and byte sum in that order;
// the first failure sets the refusal. With the version tested before size and sum, a file of
// another version is reported as such and not as damaged. The blocks stay scrambled in memory
// until ReadSaveBlock hands them out.
bool CSaveDataFile::OpenForLoad(const char* name)
{
    m_state = kClosed;
    m_dataCount = 0;
    m_byteSum = 0;
    m_readPosition = 0;
    m_data.clear();
    m_lastError = 0;
    m_refusal = SaveRefusal::kNone;
    m_hasHeader = false;
    m_path = MakeGameSavePath(name);
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(m_path, bytes)) { // the open logs its error
        // The file system's own cause is preferred; 0 means it has none, and the host's last error
        // is used.
        const int cause = ovgl::GetLastSystemErrorCause();
        m_lastError = cause != 0 ? cause : host::GetLastError();
        m_refusal = SaveRefusal::kUnreadable;
        return false;
    }
    const auto refuse = [&](SaveRefusal why, const std::string& text) {
        Log("save " + m_path + ": " + text + ", refused\n");
        m_refusal = why;
        return false;
    };
    if (bytes.size() < size_t(kSaveHeaderBytes)) {
        return refuse(SaveRefusal::kNotASave,
                      "only " + std::to_string(bytes.size()) + " bytes, shorter than its header");
    }
    std::copy(bytes.begin(), bytes.begin() + kSaveHeaderBytes, m_header.Bytes().begin());
    if (!CompareMagic16(m_header.Bytes().data(), kFileMagic16)) {
        return refuse(SaveRefusal::kNotASave, "not a save file");
    }
    // Set only after the magic matches. LoadGameFromFile relies on it to remember refusals just
    // for files whose header was really read.
    m_hasHeader = true;
    if (m_header.GetVersion() != kSaveVersion) {
        return refuse(SaveRefusal::kOtherVersion, "version " + std::to_string(m_header.GetVersion()));
    }
    // The recorded size includes the header, as FinishWrite adds kSaveHeaderBytes to the data
    // count.
    if (m_header.GetFileSize() != bytes.size()) {
        return refuse(SaveRefusal::kDamaged, "header gives " + std::to_string(m_header.GetFileSize()) +
                                                 " bytes, the file holds " + std::to_string(bytes.size()) +
                                                 " (truncated or damaged)");
    }
    const std::span<const uint8_t> data = std::span<const uint8_t>(bytes).subspan(kSaveHeaderBytes);
    const uint32_t sum = SumBytes(data);
    if (sum != m_header.GetByteSum()) {
        return refuse(SaveRefusal::kDamaged, "byte sum " + std::to_string(sum) + " does not match " +
                                                 std::to_string(m_header.GetByteSum()) + " (damaged)");
    }
    m_data.assign(data.begin(), data.end());
    m_state = kReading;
    return true;
}

// The caller's copy is unscrambled with the same call WriteSaveBlock makes, while the stored bytes
// stay as they are. On false neither the buffer nor the read position has changed.
bool ReadSaveBlock(uint8_t* buffer, CSaveDataFile& file, uint32_t length)
{
    if (file.m_state != CSaveDataFile::kReading || buffer == nullptr) {
        return false;
    }
    // Comparing with what remains, instead of adding length to the position, cannot overflow. The
    // position never passes the size, so the subtraction does not wrap.
    if (length > file.m_data.size() - file.m_readPosition) {
        return false;
    }
    std::copy_n(file.m_data.begin() + std::ptrdiff_t(file.m_readPosition), length, buffer);
    ScrambleBuffer(length, buffer, kScrambleFileKey);
    file.m_readPosition += length;
    file.m_dataCount += length;
    return true;
}

// Loads the header alone and sets no refusal. The state kHeaderOnly makes ReadSaveBlock and
// WriteSaveBlock fail on such an object. With requireVersion false, any version passes as long as
// the magic matches.
bool CSaveDataFile::OpenHeader(const char* name, bool requireVersion)
{
    m_state = kClosed;
    m_dataCount = 0;
    m_byteSum = 0;
    m_data.clear();
    m_path = MakeGameSavePath(name);
    std::vector<uint8_t> head;
    if (!ReadFileHead(m_path, kSaveHeaderBytes, head)) { // the open logs its error
        return false;
    }
    if (head.size() != size_t(kSaveHeaderBytes)) {
        return false;
    }
    std::copy(head.begin(), head.end(), m_header.Bytes().begin());
    if (!CompareMagic16(m_header.Bytes().data(), kFileMagic16) ||
        (requireVersion && m_header.GetVersion() != kSaveVersion)) {
        return false;
    }
    m_state = kHeaderOnly;
    return true;
}

// Frees the block data but leaves header, refusal and last error in place; callers read them after
// closing. Returns false when nothing was open, as after FinishWrite.
bool CSaveDataFile::CloseFile()
{
    const bool wasOpen = m_state != kClosed;
    m_state = kClosed;
    m_data.clear();
    m_data.shrink_to_fit();
    m_readPosition = 0;
    return wasOpen;
}

// Slot 7 gives "SaveDat_07.QVU". EnumerateSaveSlots expects the two digits right after the
// eight-character prefix, so prefix and width must change in both places.
std::string MakeSaveSlotName(int slot)
{
    char name[32];
    FormatTextBounded(name, sizeof name, "SaveDat_%02u.QVU", unsigned(slot));
    return name;
}

// Answers from magic and version in the header; the blocks are not examined.
bool IsSaveSlotValid(int slot)
{
    CSaveDataFile file;
    const bool ok = file.OpenHeader(MakeSaveSlotName(slot).c_str(), true);
    file.CloseFile();
    return ok;
}

// The text is cut to leave at least one zero, and the rest of the field is zeroed so nothing of a
// longer earlier comment stays in the save. Null clears the comment.
void SetGameComment(const char* text)
{
    uint8_t* field = GetGameData()->GameBlock().data() + kGameCommentOffset;
    int i = 0;
    if (text != nullptr) {
        for (; i < kGameCommentBytes - 1 && text[i] != 0; ++i) {
            field[i] = uint8_t(text[i]);
        }
    }
    std::fill(field + i, field + kGameCommentBytes, uint8_t(0));
}

// Points straight into the world's game block, so the text changes with the next SetGameComment or
// load.
const char* GetGameComment()
{
    return reinterpret_cast<const char*>(GetGameData()->GameBlock().data() + kGameCommentOffset);
}

// Has to run after BeginWrite, which clears the header, and before the blocks are written: it
// updates the play time in the game block, and CheckSaveValues later demands that header and
// blocks agree.
void FillSaveHeaderSummary(CSaveDataFile& file)
{
    CGameData* world = GetGameData();
    CRecordView game = world->Game();
    SaveFileHeader& h = file.Header();

    const uint32_t now = GetGameClockMs() / 1000;
    // Adds the seconds since the last time stamp to the stored play time: 3,600 stored, stamp 100
    // and clock 160 give 3,660. The 64-bit sum can go below zero when the clock is behind the
    // stamp, and the clamp then gives 0.
    const int64_t seconds = int64_t(now) + int64_t(game.Word(24)) - int64_t(world->GetTimeStamp());
    const uint32_t playTime = uint32_t(std::clamp<int64_t>(seconds, 0, 0x7FFFFFFF));
    game.SetWord(24, playTime);
    // Moving the stamp to now keeps the next save from counting the same seconds again.
    world->SetTimeStamp(now);

    h.SetWord(kSaveHdrGameWord, game.Word(0) & 0x7FFFFFFFu);
    // The low byte of game word 1 sits at bits 0 to 7, the year at bits 10 to 21 and the month
    // index at bits 22 to 26. CheckSaveValues rebuilds the same layout from the blocks, so both
    // must change together.
    h.SetWord(kSaveHdrDateWord, (game.Word(1) & 0xFFu) | (uint32_t(world->GetYear()) & 0xFFFu) << 10 |
                                    (uint32_t(world->GetMonthIndex()) & 0x1Fu) << 22);
    std::fill(h.Bytes().begin() + kSaveHdrComment, h.Bytes().begin() + kSaveHdrPlayTime, uint8_t(0));
    h.SetWord(kSaveHdrPlayTime, playTime);
    h.SetWord(kSaveHdrFlags, LayoutWord());
    h.SetWord(kSaveHdrVersion, kSaveVersion);
    std::fill(h.Bytes().begin() + kSaveHdrRulerName, h.Bytes().begin() + kSaveHdrScenario, uint8_t(0));

    if (const CForce* force = GetPlayerForce()) {
        const CPerson* ruler = GetPerson(force->GetRulerId());
        if (ruler != nullptr) {
            h.SetText(kSaveHdrRulerName, ruler->GetFullName(), 10);
            h.SetWord(kSaveHdrRulerFace, uint32_t(ruler->GetFaceId()));
        }
        for (int c = 0; c < kCityCount; ++c) {
            // No owner is stored as -1, which is the byte 255 in the header.
            int colour = -1;
            const CCity* city = GetCity(c);
            // Any force slot the city's district names gives its colour, ruled or not.
            const CForce* owner = city != nullptr ? GetForce(city->GetForceIndex()) : nullptr;
            if (owner != nullptr) {
                colour = owner->GetColorIndex();
            }
            h.Bytes()[size_t(kSaveHdrCityOwners + c)] = uint8_t(int8_t(colour));
        }
    }
    h.SetText(kSaveHdrComment, GetGameComment(), kGameCommentBytes - 1);
    h.Bytes()[kSaveHdrComment + 80] = 0; // the header keeps 80 bytes and the zero
    h.SetWord(kSaveHdrScenario, uint32_t(world->GetScenarioNumber()));
    std::fill(h.Bytes().begin() + kSaveHdrTitle, h.Bytes().begin() + kSaveHdrStartDate, uint8_t(0));
    h.SetText(kSaveHdrTitle, world->GetScenarioTitle(), 21);
    // Start year in bits 0 to 9, start month index in bits 10 to 14; CheckSaveValues compares this
    // word as a whole.
    h.SetWord(kSaveHdrStartDate,
              (uint32_t(world->GetStartYear()) & 0x3FFu) | (uint32_t(world->GetStartMonthIndex()) & 0x1Fu) << 10);
}

// Returns 1 when the file is on disk and the slot's entry is updated, 0 after telling the player
// why it failed.
int WriteSaveSlot(int slot)
{
    CSaveDataFile file;
    const std::string name = MakeSaveSlotName(slot);
    // The unsigned comparison also rejects negative slots, since -1 becomes the largest unsigned
    // value.
    bool ok = unsigned(slot) < unsigned(kSaveSlotCount) && file.BeginWrite(name.c_str());
    if (ok) {
        FillSaveHeaderSummary(file);
        CSaveFileSink sink(file);
        ok = GetGameData()->WriteSave(sink);
        ok = file.FinishWrite() && ok;
    }
    if (!ok) {
        // The file object's own error comes first; the system's last error serves when none was
        // recorded, as with a slot out of range.
        const int error = file.GetLastError() != 0 ? file.GetLastError() : host::GetLastError();
        // Sound 16 and message 5018 with the system's error number, or the cause by name.
        PlayRuleSe(16);
        if (const int message = SaveFailureMessage(error); message == 5018) {
            ShowRuleNotice(5018, {}, {error});
        } else {
            ShowRuleNotice(message, {});
        }
        return 0;
    }
    // The name now belongs to new content, so an earlier refusal must not be held against it.
    ForgetRefusedLoad(name.c_str());
    SaveSystemData();
    SaveSlotEntry& entry = s_slots[size_t(slot)];
    // Overwriting a used slot must not raise the count, so this test comes before the name is set.
    if (entry.fileName.empty()) {
        ++s_slotCount;
    }
    entry.fileName = name;
    entry.written = Now();
    entry.header = file.Header();
    s_lastSavedSlot = slot;
    return 1;
}

int GetLastSavedSlot()
{
    return s_lastSavedSlot;
}

// Expects unscrambled bytes that begin with the scenario header and the game block; later blocks
// may be absent, which lets CheckSaveFile use it on the head of a file. It tests ranges first,
// then whether the header's summary can be rebuilt from the blocks.
bool CheckSaveValues(const SaveFileHeader& header, std::span<const uint8_t> blocks)
{
    if (blocks.size() < size_t(kScenarioHeaderBytes + kGameBlockBytes)) {
        Log("save: " + std::to_string(blocks.size()) + " bytes of blocks, too few for a game, refused\n");
        return false;
    }
    const uint8_t* scenario = blocks.data();
    const uint8_t* game = blocks.data() + kScenarioHeaderBytes;
    const uint32_t scenarioWord = ReadLE32(scenario);
    // The low 16 bits of game word 0 are taken as signed, so a damaged value can show up as
    // negative and be refused below.
    const int elapsed = int16_t(uint16_t(host::ReadLE16(game)));
    const int startYear = int(GetBits(scenarioWord, 12, 10));
    const int startMonth = int(GetBits(scenarioWord, 22, 5));
    const auto refuse = [](const std::string& what) {
        Log("save: " + what + ", refused as damaged\n");
        return false;
    };
    // Ranges the game itself never leaves.
    if (elapsed < 0) {
        return refuse("elapsed months " + std::to_string(elapsed));
    }
    // The five bits could hold up to 31, but month indexes end at 11.
    if (startMonth > 11) {
        return refuse("start month " + std::to_string(startMonth));
    }
    // The same upper limit to which FillSaveHeaderSummary clamps the play time.
    if (ReadLE32(game + 4 * 24) > 0x7FFFFFFFu) {
        return refuse("play time " + std::to_string(ReadLE32(game + 4 * 24)));
    }
    // The summary is written from the same world as the blocks.
    const int total = elapsed + startMonth;
    const uint32_t dateWord = (ReadLE32(game + 4) & 0xFFu) | (uint32_t(total / 12 + startYear) & 0xFFFu) << 10 |
                              (uint32_t(total % 12) & 0x1Fu) << 22;
    const uint32_t startDate = (uint32_t(startYear) & 0x3FFu) | (uint32_t(startMonth) & 0x1Fu) << 10;
    if (header.GetGameWord() != (ReadLE32(game) & 0x7FFFFFFFu) || header.GetDateWord() != dateWord ||
        header.GetStartDate() != startDate || header.GetScenarioNumber() != int8_t(scenario[0]) ||
        header.GetPlayTime() != ReadLE32(game + 4 * 24)) {
        return refuse("the header's summary is not of the game in its blocks");
    }
    return true;
}

// Takes a file that OpenForLoad has accepted and returns 1 once the world is replaced. On 0 from
// the checks before ReadSaveBuffer, the world has not been touched.
int ReadSaveIntoWorld(CSaveDataFile& file)
{
    if (file.GetState() != CSaveDataFile::kReading) {
        return 0;
    }
    CGameData* world = GetGameData();
    const uint32_t flags = file.Header().GetWord(kSaveHdrFlags);
    const uint32_t stored = file.Header().GetFileSize() - kSaveHeaderBytes;
    const size_t expected = world->GetSaveSize();
    // A file with recorded counts must match the present ones, bit 0 aside. A file without them
    // can be judged by its size alone, which must then fit exactly.
    if ((flags & kSaveLayoutRecorded) != 0 ? (flags & ~1u) != (LayoutWord() & ~1u) : stored != expected) {
        Log("save: written under other table counts (flags " + std::to_string(flags) + ", " + std::to_string(stored) +
            " bytes of blocks, " + std::to_string(expected) + " expected), refused\n");
        file.SetRefusal(SaveRefusal::kOtherVersion);
        return 0;
    }
    // Set in advance so that each early return below reports damage; success sets it back to
    // kNone.
    file.SetRefusal(SaveRefusal::kDamaged);
    if (stored < expected) {
        Log("save: " + std::to_string(stored) + " bytes of blocks, " + std::to_string(expected) + " needed, refused\n");
        return 0;
    }
    // Unscramble into a scratch copy; the world is replaced only from a complete one.
    std::vector<uint8_t> scratch(expected);
    size_t offset = 0;
    // The world's block list fixes the order and sizes, and each block goes behind the previous
    // one in the scratch copy.
    for (const std::span<uint8_t>& block : world->GetSaveBlocks()) {
        if (!ReadSaveBlock(scratch.data() + offset, file, uint32_t(block.size()))) {
            Log("save: a block could not be read, refused\n");
            return 0;
        }
        offset += block.size();
    }
    // The values are checked before ReadSaveBuffer is called, so a save that contradicts its
    // header never reaches the world.
    if (!CheckSaveValues(file.Header(), scratch) || !world->ReadSaveBuffer(scratch)) {
        return 0;
    }
    file.SetRefusal(SaveRefusal::kNone);
    GetGame()->SetScenarioNumber(world->GetScenarioNumber());
    return 1;
}

// Makes the tests of a real load that the head of the file allows, in matching order, and changes
// neither the world nor the slot list. The date given must be that of the file on disk, as it
// helps to recognise a remembered refusal.
SaveRefusal CheckSaveFile(const char* name, const ovgl::FileDate& written)
{
    // Only the header and the first two blocks are read: the list opens over up to 30 slots.
    const std::string path = MakeGameSavePath(name);
    const uint32_t first = uint32_t(kScenarioHeaderBytes + kGameBlockBytes);
    std::vector<uint8_t> head;
    uint32_t fileSize = 0;
    if (!ReadFileHead(path, uint32_t(kSaveHeaderBytes) + first, head, &fileSize)) {
        return SaveRefusal::kUnreadable;
    }
    if (head.size() < size_t(kSaveHeaderBytes)) {
        return SaveRefusal::kNotASave;
    }
    SaveFileHeader header;
    std::copy_n(head.begin(), kSaveHeaderBytes, header.Bytes().begin());
    if (!CompareMagic16(header.Bytes().data(), kFileMagic16)) {
        return SaveRefusal::kNotASave;
    }
    if (header.GetVersion() != kSaveVersion) {
        return SaveRefusal::kOtherVersion;
    }
    if (header.GetFileSize() != fileSize) {
        return SaveRefusal::kDamaged;
    }
    CGameData* world = GetGameData();
    const uint32_t flags = header.GetWord(kSaveHdrFlags);
    const uint32_t stored = fileSize - kSaveHeaderBytes;
    // The same layout test as in ReadSaveIntoWorld; if they differed, the list would show slots as
    // usable that a load refuses.
    if ((flags & kSaveLayoutRecorded) != 0 ? (flags & ~1u) != (LayoutWord() & ~1u) : stored != world->GetSaveSize()) {
        return SaveRefusal::kOtherVersion;
    }
    // The first part catches a file too small for the two blocks, the second a read that returned
    // less than asked.
    if (stored < first || head.size() < size_t(kSaveHeaderBytes) + first) {
        return SaveRefusal::kDamaged;
    }
    // Each block is scrambled on its own.
    std::vector<uint8_t> blocks(head.begin() + kSaveHeaderBytes, head.end());
    // One call over both blocks would not undo the scrambling, because WriteSaveBlock starts anew
    // for each.
    ScrambleBuffer(uint32_t(kScenarioHeaderBytes), blocks.data(), kScrambleFileKey);
    ScrambleBuffer(uint32_t(kGameBlockBytes), blocks.data() + kScenarioHeaderBytes, kScrambleFileKey);
    if (!CheckSaveValues(header, blocks)) {
        return SaveRefusal::kDamaged;
    }
    // A byte sum needs the whole file: a load that found it wrong is remembered for that file.
    for (const RefusedLoad& refused : s_refusedLoads) {
        // Name, date and the full header must all match, so a slot that was saved again or
        // replaced by a copy is judged without the old result.
        if (SameFileName(refused.name, name) && SameDate(refused.written, written) &&
            std::equal(refused.header.begin(), refused.header.end(), header.Bytes().begin())) {
            return refused.why;
        }
    }
    return SaveRefusal::kNone;
}

// Returns 1 when the world was replaced, else 0. Both output pointers may be null. Refusals for
// damage or another version are remembered; a file that could not be read or is no save is left
// out, as the list detects that itself.
int LoadGameFromFile(const char* name, SaveRefusal* why, int* errorNumber)
{
    CSaveDataFile file;
    const bool opened = file.OpenForLoad(name);
    int result = opened ? ReadSaveIntoWorld(file) : 0;
    file.CloseFile();
    const SaveRefusal refusal = file.GetRefusal();
    // What the list cannot see from the head of the file: a byte sum, or a block further in.
    if (result == 0 && file.HasHeader() &&
        (refusal == SaveRefusal::kDamaged || refusal == SaveRefusal::kOtherVersion)) {
        RememberRefusedLoad(name, file.Header(), refusal);
    }
    if (why != nullptr) {
        *why = result == 1 ? SaveRefusal::kNone : file.GetRefusal();
    }
    if (errorNumber != nullptr) {
        *errorNumber = file.GetLastError();
    }
    return result;
}

// Only the unreadable case shows the system's error number. A foreign file and a damaged one share
// a message.
void ShowSaveRefusal(SaveRefusal why, int errorNumber)
{
    switch (why) {
    case SaveRefusal::kNone:
        return;
    case SaveRefusal::kUnreadable:
        ShowRuleNotice(5012, {}, {errorNumber});
        return;
    case SaveRefusal::kOtherVersion:
        ShowRuleNotice(5020, {});
        return;
    case SaveRefusal::kNotASave:
    case SaveRefusal::kDamaged:
        ShowRuleNotice(5019, {});
        return;
    }
}

// Disk full and the two kinds of write refusal have messages of their own. Any other number, 0
// included, gives 5018, the one message WriteSaveSlot shows with the number.
int SaveFailureMessage(int errorNumber)
{
    switch (errorNumber) {
    case host::kErrorDiskFull:
        return 5022;
    case host::kErrorAccessDenied:
    case host::kErrorWriteProtect:
        return 5023;
    default:
        return 5018;
    }
}

// A slot out of range returns 0 before any file is touched.
int LoadSaveSlotIntoWorld(int slot)
{
    if (unsigned(slot) >= unsigned(kSaveSlotCount)) {
        return 0;
    }
    return LoadGameFromFile(MakeSaveSlotName(slot).c_str());
}

// Rebuilds the list from the directory and returns the number of slots found. Files whose header
// lacks the magic or the current version are left out; those with other faults are listed with the
// reason in the entry's damage field.
int EnumerateSaveSlots()
{
    for (SaveSlotEntry& entry : s_slots) {
        entry = SaveSlotEntry();
    }
    s_slotCount = 0;
    const std::string pattern = MakeGameSavePath("SaveDat_??.qvu");
    if (pattern.empty()) {
        return 0;
    }
    ovgl::CFileFind find;
    if (find.FindFirst(pattern.c_str(), 0, 2, 0) != ovgl::kFsOk) {
        return 0;
    }
    do {
        const char* name = find.GetFileName();
        // Ten characters guarantee that both digit positions after the eight-character prefix can
        // be read.
        if (find.IsDirectory() != 0 || std::strlen(name) < 10) {
            continue;
        }
        const char* digits = name + 8;
        // The pattern's question marks match any character, so the digits need their own test.
        if (digits[0] < '0' || digits[0] > '9' || digits[1] < '0' || digits[1] > '9') {
            continue;
        }
        // "SaveDat_07" gives 0 * 10 + 7 = 7.
        const int slot = (digits[0] - '0') * 10 + (digits[1] - '0');
        if (slot >= kSaveSlotCount) {
            continue;
        }
        CSaveDataFile file;
        if (!file.OpenHeader(name, true)) {
            continue;
        }
        file.CloseFile();
        SaveSlotEntry& entry = s_slots[size_t(slot)];
        // Counted at the first fill only, so two names leading to the same slot number would still
        // count as one.
        if (entry.fileName.empty()) {
            ++s_slotCount;
        }
        entry.header = file.Header();
        // The dialogs print these texts: a file without terminators must not run past its fields.
        entry.header.TerminateTexts();
        entry.fileName = name;
        entry.written = find.GetRecord()->written;
        // This reads the header from disk again, so the texts terminated above do not disturb the
        // comparison with remembered refusals.
        entry.damage = CheckSaveFile(name, entry.written);
    } while (s_slotCount < kSaveSlotCount && find.FindNext(0) == ovgl::kFsOk);
    find.CloseSearch(0);
    return s_slotCount;
}

// An out-of-range slot gives a shared empty entry, so callers can test for an empty file name.
// Otherwise the reference is to the live entry, which saving and enumerating change.
const SaveSlotEntry& GetSaveSlotEntry(int slot)
{
    static const SaveSlotEntry kEmpty;
    return unsigned(slot) < unsigned(kSaveSlotCount) ? s_slots[size_t(slot)] : kEmpty;
}

// Returns 0 when no slot is used, the same value as for slot 0, so callers that need the
// difference must look at the entry. With slots 3 and 5 of equal date, 5 wins if it was saved last
// by this program, otherwise 3.
int GetMostRecentSaveSlot()
{
    int best = -1;
    for (int i = 0; i < kSaveSlotCount; ++i) {
        if (s_slots[size_t(i)].fileName.empty()) {
            continue;
        }
        const ovgl::FileDate& written = s_slots[size_t(i)].written;
        // Before a first candidate exists the slot is compared with itself, which avoids indexing
        // with -1.
        const ovgl::FileDate& bestWritten = s_slots[size_t(best < 0 ? i : best)].written;
        // The dates hold whole seconds: of two slots written within one second the one this
        // program saved last is the newer; else the lower slot.
        const bool tie = !Later(written, bestWritten) && !Later(bestWritten, written);
        if (best < 0 || Later(written, bestWritten) || (tie && i == s_lastSavedSlot)) {
            best = i;
        }
    }
    return best < 0 ? 0 : best;
}

// Clears the remembered refusals and the last saved slot too, which EnumerateSaveSlots leaves
// alone.
void ResetSaveSlots()
{
    s_slots.fill(SaveSlotEntry());
    s_slotCount = 0;
    s_lastSavedSlot = -1;
    s_refusedLoads.clear();
}
