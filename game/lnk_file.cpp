/*
 * Reads LINK containers whole into memory, checks their offset table once, then hands out spans of
 * entries. The order is load or attach, then the link header, then the chunk id table; the opening
 * calls of CScenarioFile run all three steps. A chunk read turns an id into an entry number,
 * copies the stored bytes and unscrambles the copy. Entry lookups need the offset table, so
 * ReleaseOffsets comes after the last read.
 */
#include "game/lnk_file.h"

#include <algorithm>

#include "game/game_paths.h"
#include "game/scramble.h"
#include "game/world_ports.h"
#include "platform/err_log_file.h"
#include "world/adjust_param.h"
#include "world/game_data.h"
#include "world/record_bits.h"

namespace {

void Log(const std::string& line)
{
    LogLine(line.c_str());
}

// The number goes in without padding or a range check: 3 gives Scenario\Scenario3.dat, and a
// number without a file fails later, in the open.
std::string ScenarioName(int number)
{
    return "Scenario\\Scenario" + std::to_string(number) + ".dat";
}

constexpr char kAdjustParamName[] = "AdjustParam\\AdjustParam.dat";

} // namespace

void UnscrambleAdjustParams(std::span<uint8_t> block)
{
    ScrambleBuffer(uint32_t(block.size()), block.data(), kScrambleAdjustParamKey);
}

bool ParseLinkOffsets(std::span<const uint8_t> file, int maxEntries, std::vector<uint32_t>* offsets, std::string* why)
{
    // Cleared first and filled only at the very end, so a refused table leaves the caller with no
    // offsets.
    offsets->clear();
    if (file.size() < 8) {
        *why = "shorter than its header";
        return false;
    }
    const uint32_t n = ReadLE32(file.data() + 4);
    // This bound also keeps n + 1 from wrapping and limits the allocation below.
    if (n == 0 || n > uint32_t(maxEntries)) {
        *why = "claims " + std::to_string(n) + " entries, at most " + std::to_string(maxEntries) + " are read";
        return false;
    }
    // Eight header bytes plus n + 1 offsets, in 64 bits so that the sum cannot overflow: three
    // entries end the table at 8 + 4 * 4 = 24.
    const uint64_t tableEnd = 8 + 4 * (uint64_t(n) + 1);
    if (tableEnd > file.size()) {
        *why = "offset table runs past the end";
        return false;
    }
    std::vector<uint32_t> table(n + 1);
    for (uint32_t i = 0; i <= n; ++i) {
        table[i] = ReadLE32(file.data() + 8 + 4 * i);
    }
    if (table[0] < tableEnd) {
        *why = "entry 0 overlaps the offset table";
        return false;
    }
    // Together with the check of the first offset above and of the last one below, this ordering
    // puts every entry inside the file. GetEntry slices without checking again because of it.
    // Equal neighbours are accepted and make an empty entry.
    for (uint32_t i = 0; i < n; ++i) {
        if (table[i + 1] < table[i]) {
            *why = "entry " + std::to_string(i) + " ends before it starts";
            return false;
        }
    }
    if (table[n] > file.size()) {
        *why = "entries run past the end of the file";
        return false;
    }
    *offsets = std::move(table);
    return true;
}

bool CLnkFile::LoadFile(const std::string& path)
{
    Close();
    m_name = path;
    if (path.empty() || OpenRead(path.c_str(), 0, kFolderNameAsIs) == 0) { // the open logs its error
        return false;
    }
    // An empty file counts as loaded here; ReadLinkHeader is what refuses it, as shorter than its
    // header.
    m_bytes.assign(GetSize(), 0);
    uint32_t got = 0;
    const bool read =
        m_bytes.empty() || (Read(m_bytes.data(), uint32_t(m_bytes.size()), &got) != 0 && got == m_bytes.size());
    // Only the handle is closed. The class's own Close would also drop the bytes just read.
    CFile::Close();
    if (!read) {
        Log("failed to read " + path + "\n");
        m_bytes.clear();
        return false;
    }
    m_open = true;
    return true;
}

void CLnkFile::Attach(std::vector<uint8_t> bytes)
{
    Close();
    m_name = "(memory)";
    m_bytes = std::move(bytes);
    m_open = true;
}

int CLnkFile::Close()
{
    // Worked out before anything is cleared, as the return value depends on it. LoadFile closes
    // the handle once the bytes are in, so either one alone means something was held.
    const bool held = m_open || CFile::IsOpen() != 0;
    if (CFile::IsOpen() != 0) {
        CFile::Close();
    }
    m_bytes.clear();
    m_offsets.clear();
    m_entryCount = 0;
    m_open = false;
    return held ? 1 : 0;
}

int CLnkFile::ReadLinkHeader()
{
    if (!m_open) {
        return 0;
    }
    std::string why;
    if (!ParseLinkOffsets(m_bytes, kLinkMaxEntries, &m_offsets, &why)) {
        Log("link file " + m_name + ": " + why + ", refused\n");
        m_entryCount = 0;
        return 0;
    }
    // One less than the table, whose last offset only marks where the last entry ends.
    m_entryCount = int(m_offsets.size()) - 1;
    return 1;
}

uint32_t CLnkFile::GetEntryOffset(int i) const
{
    // The cast turns a negative index into a huge one, so one comparison covers both ends. Index n
    // is valid and gives the end of the last entry.
    return unsigned(i) < m_offsets.size() ? m_offsets[size_t(i)] : 0;
}

uint32_t CLnkFile::GetEntrySize(int i) const
{
    // The empty test matters after ReleaseOffsets, which drops the table but leaves the entry
    // count standing.
    if (i < 0 || i >= m_entryCount || m_offsets.empty()) {
        return 0;
    }
    return m_offsets[size_t(i) + 1] - m_offsets[size_t(i)];
}

std::span<const uint8_t> CLnkFile::GetBytes(uint64_t offset, uint64_t size) const
{
    // Compared by subtraction because offset + size could wrap around and pass.
    if (offset > m_bytes.size() || size > m_bytes.size() - offset) {
        return {};
    }
    return std::span<const uint8_t>(m_bytes).subspan(size_t(offset), size_t(size));
}

std::span<const uint8_t> CLnkFile::GetEntry(int i) const
{
    // A bad index and an entry of no bytes both come back as an empty span.
    const uint32_t size = GetEntrySize(i);
    if (size == 0) {
        return {};
    }
    return std::span<const uint8_t>(m_bytes).subspan(m_offsets[size_t(i)], size);
}

int CScenarioFile::Open(int number)
{
    return OpenPath(MakeGameModulePath(ScenarioName(number).c_str()), number);
}

int CScenarioFile::OpenAdjustParam()
{
    return OpenPath(MakeGameModulePath(kAdjustParamName), -1);
}

int CScenarioFile::OpenPath(const std::string& path, int number)
{
    // Ids of an earlier file must not survive a failed open.
    m_ids.fill(-1);
    if (!LoadFile(path)) { // the open logs its error
        m_number = -1;
        return 0;
    }
    m_number = number;
    return ReadIdTable();
}

int CScenarioFile::OpenImage(std::vector<uint8_t> bytes, int number)
{
    m_ids.fill(-1);
    Attach(std::move(bytes));
    m_number = number;
    return ReadIdTable();
}

int CScenarioFile::ReadIdTable()
{
    if (ReadLinkHeader() == 0) {
        return 0;
    }
    // ReadLinkHeader accepts 1 to kLinkMaxEntries entries, so this lies between 0 and
    // kLinkIdTableSize and the loop below stays inside m_ids.
    const uint32_t ids = uint32_t(m_entryCount - 1);
    const uint32_t start = m_offsets[0];
    // The id table is entry 0; it must hold n - 1 ids.
    if (uint64_t(start) + 4 * uint64_t(ids) > m_offsets[1] && ids > 0) {
        Log("link file " + m_name + ": chunk id table runs into the chunks, refused\n");
        // With count and offsets gone, lookups on the refused file find no chunk.
        m_entryCount = 0;
        m_offsets.clear();
        return 0;
    }
    for (uint32_t i = 0; i < ids; ++i) {
        m_ids[i] = int32_t(ReadLE32(m_bytes.data() + start + 4 * i));
    }
    return 1;
}

int CScenarioFile::FindChunk(int id) const
{
    const int ids = GetChunkCount();
    for (int i = 0; i < ids; ++i) {
        if (m_ids[size_t(i)] == id) {
            // Entry 0 is the id table, so the id at position 0 belongs to entry 1. When an id
            // occurs twice the first one wins.
            return i + 1;
        }
    }
    return -1;
}

int CScenarioFile::GetChunkId(int position) const
{
    // The position equal to the chunk count passes this test, but its slot still holds the -1
    // filled in before the ids were read.
    if (position < 0 || position >= m_entryCount || position >= kLinkIdTableSize) {
        return -1;
    }
    return m_ids[size_t(position)];
}

uint32_t CScenarioFile::GetChunkSize(int id) const
{
    // An absent chunk and an empty one both report 0; FindChunk tells them apart.
    const int k = FindChunk(id);
    return k < 0 ? 0 : GetEntrySize(k);
}

bool CScenarioFile::ReadChunk(int id, std::span<uint8_t> out)
{
    return ReadScenarioChunk(*this, id, out.data(), uint32_t(out.size())) != 0;
}

int ReadScenarioChunk(CScenarioFile& file, int id, uint8_t* buffer, uint32_t capacity)
{
    const int k = file.FindChunk(id);
    if (k < 0 || buffer == nullptr) {
        return 0;
    }
    const std::span<const uint8_t> chunk = file.GetEntry(k);
    if (chunk.size() > capacity) {
        Log("scenario chunk " + std::to_string(id) + " of " + std::to_string(chunk.size()) +
            " bytes does not fit its buffer of " + std::to_string(capacity) + ", refused\n");
        return 0;
    }
    std::copy(chunk.begin(), chunk.end(), buffer);
    // Runs on the copy, so the bytes held by the file stay as stored and the same chunk can be
    // read again.
    ScrambleBuffer(uint32_t(chunk.size()), buffer, kScrambleFileKey);
    return 1;
}

int ReadScenarioHeader(uint8_t* buffer, CScenarioFile& file, int n)
{
    if (file.Open(n) == 0) {
        // The open can fail after the bytes were loaded, when a table is refused, so they are
        // dropped here.
        file.Close();
        return 0;
    }
    // The header block follows the id table directly.
    const uint64_t start = uint64_t(file.GetEntryOffset(0)) + 4 * uint64_t(file.GetChunkCount());
    // Found by position, not by chunk id: with entry 0 at 24 and two ids, the block starts at 24 +
    // 4 * 2 = 32.
    const std::span<const uint8_t> bytes = file.GetBytes(start, kScenarioHeaderBytes);
    int result = 0;
    if (bytes.size() == size_t(kScenarioHeaderBytes)) {
        // Unscrambled in a local block, and the caller's buffer is written only once all of it is
        // there.
        std::array<uint8_t, kScenarioHeaderBytes> block{};
        std::copy(bytes.begin(), bytes.end(), block.begin());
        ScrambleBuffer(kScenarioHeaderBytes, block.data(), kScrambleFileKey);
        std::copy(block.begin(), block.end(), buffer);
        result = 1;
    } else {
        Log("scenario " + std::to_string(n) + ": no header block after the id table\n");
    }
    file.ReleaseOffsets();
    file.Close();
    return result;
}

std::unique_ptr<IScenarioChunkSource> OpenScenarioChunks(int number)
{
    // The caller owns the returned source, which keeps the whole file in memory until it is
    // destroyed.
    auto file = std::make_unique<CScenarioFile>();
    if (file->Open(number) == 0) {
        return nullptr;
    }
    return file;
}

void InstallScenarioFiles()
{
    SetGameFilesPort(&GetGameFiles());
}

int LoadAdjustParamFile()
{
    CScenarioFile file;
    if (file.OpenAdjustParam() == 0) {
        return 0;
    }
    // Load pulls its chunks through the chunk source interface, so the offsets may go only
    // afterwards. Its result is passed on as it is.
    const int result = GetAdjustParamTable()->Load(file);
    file.ReleaseOffsets();
    file.Close();
    return result;
}
