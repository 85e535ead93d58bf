/*
 * Builds pack files in a temporary folder, starts the pack manager on them and checks what the
 * readers return for sound, short and damaged input. The fixture lays the engine's arenas anew
 * before a test and points the pack folder at a fresh directory. Tests that need packs write the
 * files first, then create the manager, and after it the preload table where they use one.
 * Resources are then read by id as whole loads, ranges or streams. One test works on plain files
 * instead, to check the flag that is held during pumped waits.
 */
#include "platform/resources/resource_pack.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/bytes.h"
#include "ovgl/memory_allocator.h"
#include "ovgl/system.h"
#include "platform/err_log_file.h"
#include "platform/frame_step.h"
#include "platform/resources/a_file.h"
#include "platform/resources/file_wait.h"
#include "platform/resources/resource_streams.h"
#include "platform/tests/scripted_shell_port.h"
#include "tools/pack/pack_set_writer.h"
#include "tools/pack/pack_writer.h"
#include "tools/pack/resource_compressor.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The bytes depend on size and seed alone, so a test can call this again with the same arguments
// to get the expected content. Blocks of 64 bytes take turns: 0 to 63 hold i / 200, here 0, 64 to
// 127 repeat the text, 128 to 191 take the top byte of s, and at 192 the cycle starts over.
Bytes Sample(size_t size, uint32_t seed)
{
    Bytes out(size);
    uint32_t s = seed;
    for (size_t i = 0; i < size; ++i) {
        s = s * 1664525u + 1013904223u;
        // Runs and repeats so that every command kind appears.
        out[i] = (i / 64) % 3 == 0 ? uint8_t(i / 200) : (i / 64) % 3 == 1 ? uint8_t("ovgl"[i % 4]) : uint8_t(s >> 24);
    }
    return out;
}

// The result ends in a slash so that file names can be appended directly; it is empty when no
// directory could be made.
std::string MakeTempFolder()
{
    // mkdtemp writes the chosen name over the six X characters, so this has to be a writable array
    // and not a pointer to a literal.
    char pattern[] = "/tmp/qv_packs_XXXXXX";
    const char* dir = mkdtemp(pattern);
    return dir != nullptr ? std::string(dir) + "/" : std::string();
}

// The engine under the packs: a system with its file system and the three arenas the packs use.
void StartEngine()
{
    static std::vector<uint8_t>& s_systemBlock = *new std::vector<uint8_t>(); // lives as long as the program
    static std::vector<uint8_t>* s_arenaBlocks = new std::vector<uint8_t>[3];
    // The system is made once and kept by later tests; the arenas below are laid again on each
    // call, which drops blocks an earlier test left.
    if (ovgl::GetSystem() == nullptr) {
        s_systemBlock.assign(32u << 20, 0);
        ASSERT_NE(ovgl::CreateSystem(s_systemBlock.data(), s_systemBlock.size(), &ovgl::kEngineSystemConfig), nullptr);
    }
    const size_t sizes[3] = {1u << 20, 8u << 20, 8u << 20};
    for (int i = 0; i < 3; ++i) {
        s_arenaBlocks[i].assign(sizes[i], 0);
        ovgl::GetMemoryArena(i)->Initialize(s_arenaBlocks[i].data(), sizes[i], 4, 4, 16);
    }
}

class ResourcePackTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetResourcePacks(); // before the arenas under the pack files are laid anew
        StartEngine();
        ResetFileWait();
        SetShellPort(nullptr);
        m_folder = MakeTempFolder();
        ASSERT_FALSE(m_folder.empty());
        SetResourcePackFolder(m_folder.c_str());
    }
    void TearDown() override
    {
        SetShellPort(nullptr);
        ResetResourcePacks();
        SetResourcePackFolder(nullptr);
        // A directory can be removed only when it is empty, so the packs go first; names that were
        // not written are simply not found. Other files have to be deleted by the test that made
        // them.
        for (const char* name : kResourcePackNames) {
            std::remove((m_folder + name).c_str());
        }
        std::remove(m_folder.substr(0, m_folder.size() - 1).c_str());
    }

    // The && fixes the order: files, then manager, then table, stopping at the first step that
    // fails.
    bool Open(const qvpack::CPackSetWriter& packs)
    {
        return packs.WriteFiles(m_folder) && CreateResourcePackManager() == 1 && CreateResourcePreloadTable() == 1;
    }

    // A failed or short load comes back as two marker bytes. No caller expects a resource of that
    // length, so the comparison fails instead of matching an empty result.
    Bytes Load(int id)
    {
        Bytes out(GetResourceSize(id));
        return LoadResource(id, out.data()) == int(out.size()) ? out : Bytes{0xDE, 0xAD};
    }

    // Replaces one pack file with the given bytes.
    void WritePack(int pack, const Bytes& bytes)
    {
        ASSERT_TRUE(qvpack::WriteBytes(m_folder + kResourcePackNames[pack], bytes));
    }

    // Runs body with the log open at a file of its own; returns the log's text.
    template <typename Body> std::string Logged(Body body)
    {
        const std::string path = m_folder + "test.log";
        EXPECT_TRUE(OpenLogFileAtPath(path.c_str()));
        body();
        // The log is closed before it is read back, so that the text is complete on disk.
        CloseLogFile();
        std::string text;
        if (FILE* f = std::fopen(path.c_str(), "rb")) {
            char chunk[4096];
            size_t n;
            while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) {
                text.append(chunk, n);
            }
            std::fclose(f);
        }
        std::remove(path.c_str());
        return text;
    }

    std::string m_folder;
};

TEST_F(ResourcePackTest, ResourcesReadBackByIdThroughEveryPath)
{
    qvpack::CPackSetWriter packs;
    const Bytes a = Sample(70000, 1), b = Sample(5, 2), c = Sample(3000, 3), stored = Sample(777, 4);
    // The ids sit at pack borders: 0 and 501 are the first and last of pack 0, 502 opens pack 1,
    // 512 pack 3 and 940 pack 6, where 1339 is the last.
    packs.SetCompressed(0, a);
    packs.SetCompressed(501, b);
    packs.SetCompressed(502, c);
    packs.SetCompressed(1339, a);
    packs.SetStored(512, stored);
    packs.SetStored(940, {});
    ASSERT_TRUE(Open(packs));
    EXPECT_EQ(GetResourcePackManager()->total, 1340u);

    EXPECT_EQ(GetResourceSize(0), a.size());
    EXPECT_EQ(Load(0), a);
    EXPECT_EQ(Load(501), b);
    EXPECT_EQ(Load(502), c);
    EXPECT_EQ(Load(1339), a);

    // Stored bytes as they are, in place.
    CResManFileInputStream raw;
    ASSERT_EQ(raw.Open(512), 1);
    EXPECT_EQ(raw.GetFile().GetSize(), stored.size());
    Bytes got(stored.size() + 10, 0);
    EXPECT_EQ(raw.Skip(7), 7u);
    EXPECT_EQ(raw.Read(got.data(), 0, 100), 100u);
    EXPECT_TRUE(std::equal(got.begin(), got.begin() + 100, stored.begin() + 7));
    raw.SeekTo(0);
    EXPECT_EQ(raw.Read(got.data(), 0, uint32_t(got.size())), stored.size()); // cut at the end
    got.resize(stored.size());
    EXPECT_EQ(got, stored);
    uint8_t byte = 0;
    EXPECT_EQ(raw.ReadByte(&byte), 0);
    raw.Close();
    EXPECT_EQ(raw.Read(got.data(), 0, 1), 0u);

    // A decompressed copy held by the stream until Close.
    CArchiveInputStream archive;
    ASSERT_EQ(archive.OpenResource(502), 1);
    ASSERT_NE(archive.GetHeldCopy(), nullptr);
    // One byte more than the content, so a stream that runs past its end would return 3001 and not
    // 3000.
    Bytes whole(c.size() + 1);
    EXPECT_EQ(archive.Read(whole.data(), 0, uint32_t(whole.size())), c.size());
    whole.resize(c.size());
    EXPECT_EQ(whole, c);
    archive.Close();
    EXPECT_EQ(archive.GetHeldCopy(), nullptr);
    EXPECT_EQ(archive.ReadByte(&byte), 0);
}

TEST_F(ResourcePackTest, ArchiveStreamRefusesAResourceLargerThanItsArena)
{
    // 9 MiB of one byte compresses to a few hundred bytes, but arena 2 here holds 8 MiB.
    qvpack::CPackSetWriter packs;
    packs.SetCompressed(20, Bytes(9u << 20, 0x11));
    packs.SetCompressed(21, Bytes(1u << 20, 0x22));
    ASSERT_TRUE(Open(packs));
    EXPECT_EQ(GetResourceSize(20), 9u << 20);
    CArchiveInputStream archive;
    EXPECT_EQ(archive.OpenResource(20), 0);
    EXPECT_EQ(archive.GetHeldCopy(), nullptr);
    ASSERT_EQ(archive.OpenResource(21), 1);
    // Opening again gives the first copy back before taking the next.
    ASSERT_EQ(archive.OpenResource(21), 1);
    // The arena's used size equals one block; with the first copy still held it would be larger.
    EXPECT_EQ(ovgl::GetMemoryArena(2)->GetUsedSize(), ovgl::GetMemoryArena(2)->GetBlockSize(archive.GetHeldCopy()));
    uint8_t byte = 0;
    EXPECT_EQ(archive.ReadByte(&byte), 1u);
    EXPECT_EQ(byte, 0x22);
}

TEST_F(ResourcePackTest, IdsWithoutResourcesAndBadRangesAreRefused)
{
    qvpack::CPackSetWriter packs;
    packs.SetCompressed(10, Sample(100, 5));
    ASSERT_TRUE(Open(packs));
    uint8_t buffer[256];
    uint32_t got = 99;
    const uint32_t storedSize = GetResourceStoredSize(10);
    ASSERT_GT(storedSize, 16u);
    EXPECT_EQ(ReadResourceRange(10, 0, storedSize, buffer, &got), 1);
    EXPECT_EQ(got, storedSize);
    EXPECT_EQ(ReadResourceRange(10, 0, 4, nullptr, &got), 0);
    EXPECT_EQ(ReadResourceRange(10, 0, storedSize + 1, buffer, &got), 0);
    EXPECT_EQ(ReadResourceRange(10, 1, storedSize, buffer, &got), 0); // would reach the next entry
    EXPECT_EQ(ReadResourceRange(1340, 0, 1, buffer, &got), 0);
    EXPECT_EQ(ReadResourceRange(-1, 0, 1, buffer, &got), 0);

    EXPECT_EQ(GetResourceSize(11), 0u); // an empty entry
    EXPECT_EQ(GetResourceSize(1340), 0u);
    uint8_t untouched[4] = {1, 2, 3, 4};
    EXPECT_EQ(LoadResource(11, untouched), -1);
    EXPECT_EQ(LoadResource(10, nullptr), -1);
    EXPECT_EQ(untouched[0], 1);

    CFileResMan file;
    EXPECT_EQ(file.OpenResource(1340), 0);
    // With no resource open, Seek answers 0xFFFFFFFF instead of a position.
    EXPECT_EQ(file.Seek(5, 0), 0xFFFFFFFFu);
    ASSERT_EQ(file.OpenResource(10), 1);
    EXPECT_EQ(file.Write(buffer, 4, &got), 0);
    EXPECT_EQ(file.Seek(0, 2), 0u);
    // Seeking 0 from the end lands on the last byte, not behind it, whereas the overlong seek from
    // the start further down stops at storedSize, where a read fails.
    EXPECT_EQ(file.GetPosition(), storedSize - 1);
    file.Seek(-100, 1); // stays inside the resource
    EXPECT_EQ(file.GetPosition(), 0u);
    file.Seek(int32_t(storedSize) + 50, 0);
    EXPECT_EQ(file.GetPosition(), storedSize);
    EXPECT_EQ(file.Read(buffer, 1, &got), 0);
    EXPECT_EQ(file.Close(), 1);
    // 1340, one above the highest id, stands for no open resource.
    EXPECT_EQ(file.GetResourceId(), 1340);
}

TEST_F(ResourcePackTest, PreloadTableServesItsIdsFromMemory)
{
    qvpack::CPackSetWriter packs;
    for (int id = 0; id < 60; ++id) {
        packs.SetCompressed(id, Sample(200 + size_t(id), uint32_t(id)));
    }
    packs.SetCompressed(600, Sample(4000, 60));
    ASSERT_TRUE(Open(packs));
    // The return value is the slot: 600 takes slot 0, so ids 1 to 49 land in the slots of their
    // own number and fill the table to 50.
    EXPECT_EQ(PreloadResource(600), 0);
    // The answer 1 is the next free slot, which id 1 takes in the loop below.
    EXPECT_EQ(PreloadResource(1200), 1); // nothing there: nothing added
    for (int id = 1; id < 50; ++id) {
        EXPECT_EQ(PreloadResource(id), id);
    }
    ResourcePreloadTable* table = GetResourcePreloadTable();
    EXPECT_EQ(table->count, 50);
    EXPECT_EQ(PreloadResource(55), -1); // the 51st
    EXPECT_EQ(table->count, 50);
    EXPECT_EQ(table->ids[49], 49);

    // With pack 5's file closed only the preloaded copy can answer.
    GetResourcePackManager()->files[5]->Close();
    EXPECT_EQ(GetResourceSize(600), 4000u);
    EXPECT_EQ(Load(600), Sample(4000, 60));
    EXPECT_EQ(GetResourceSize(601), 0u);

    ResetResourcePreloadTable();
    EXPECT_EQ(table->count, 0);
    EXPECT_EQ(table->ids[0], -1);
    // The copy is gone and the file is still closed, so nothing is left to answer for 600.
    EXPECT_EQ(GetResourceSize(600), 0u);
}

TEST_F(ResourcePackTest, ShortPacksServeTheirOwnEntriesOnly)
{
    // Pack 6 with two entries and every other pack empty: the total is 2, yet ids 940 and 941 live.
    qvpack::CPackWriter empty;
    qvpack::CPackWriter last;
    last.AddCompressed(Sample(50, 21));
    last.AddCompressed(Sample(60, 22));
    for (int pack = 0; pack < 6; ++pack) {
        WritePack(pack, empty.Build());
    }
    WritePack(6, last.Build());
    ASSERT_EQ(CreateResourcePackManager(), 1);
    ASSERT_EQ(CreateResourcePreloadTable(), 1);
    EXPECT_EQ(GetResourcePackManager()->total, 2u);
    // 941 - 940 gives entry 1, the second one added to pack 6.
    EXPECT_EQ(Load(941), Sample(60, 22));
    EXPECT_EQ(GetResourceSize(942), 0u); // past pack 6's entries
    EXPECT_EQ(GetResourceSize(0), 0u);
}

TEST_F(ResourcePackTest, DamagedPacksAreRefusedAtStart)
{
    qvpack::CPackSetWriter packs;
    packs.SetCompressed(520, Sample(100, 9));
    struct Case {
        const char* what;
        Bytes pack4;
    };
    Bytes good = packs.BuildPack(4);
    Bytes badMagic = good;
    badMagic[0] = 'K';
    Bytes hugeCount = good;
    // The entry count is the little-endian word at byte 4. At 8 bytes an entry, this one asks for
    // a table of 2 GiB.
    host::WriteLE32(hugeCount.data() + 4, 0x10000000u);
    // 8 bytes are half a header; 40 are the 16-byte header and three entries of 8 bytes.
    const Case cases[] = {
        {"empty file", {}},
        {"no magic", badMagic},
        {"header only", Bytes(good.begin(), good.begin() + 8)},
        {"entry table cut short", Bytes(good.begin(), good.begin() + 40)},
        {"entry count past the file", hugeCount},
    };
    for (const Case& c : cases) {
        ResetResourcePacks();
        ASSERT_TRUE(packs.WriteFiles(m_folder));
        WritePack(4, c.pack4);
        const std::string log = Logged([&] { EXPECT_EQ(CreateResourcePackManager(), 0) << c.what; });
        EXPECT_NE(log.find("resource pack resfiles_02.bin: "), std::string::npos) << c.what << ": " << log;
    }
    ResetResourcePacks();
    ASSERT_TRUE(packs.WriteFiles(m_folder));
    std::remove((m_folder + kResourcePackNames[6]).c_str());
    EXPECT_EQ(CreateResourcePackManager(), 0) << "missing pack";
}

TEST_F(ResourcePackTest, CorruptEntriesFailOnTheirOwn)
{
    // Pack 0 is written by hand: entry k is resource k.
    const Bytes good = Sample(300, 11);
    const Bytes stored = qvpack::CompressResource(good);
    // Puts a 16-byte header, with the claimed size in word 2, before a command stream, so that
    // size and stream can disagree.
    auto withStream = [](uint32_t size, Bytes stream) {
        Bytes out(16, 0);
        host::WriteLE32(out.data() + 8, size);
        out.insert(out.end(), stream.begin(), stream.end());
        return out;
    };
    qvpack::CPackWriter pack0;
    pack0.AddCompressed(good);                                   // 0 sound
    pack0.AddStored(withStream(8, {0x01, 7, 0x80, 0x05, 0x00})); // 1 back reference before the start
    pack0.AddStored(withStream(8, {0x3F, 1, 2, 3}));             // 2 literals past the stored bytes
    // Entries 3 and 4 hold the same run; a claimed 100 makes it too short and a claimed 2 too
    // long.
    pack0.AddStored(withStream(100, {0x40, 0x00, 0x33, 0x00}));  // 3 fewer bytes than it says
    pack0.AddStored(withStream(2, {0x40, 0x00, 0x33, 0x00}));    // 4 more bytes than it says
    pack0.AddStored(stored);                                     // 5 bad offset (patched below)
    pack0.AddStored(stored);                                     // 6 truncated by the file's end
    Bytes bytes = pack0.Build();
    // The entry table starts after the 16-byte header with 8 bytes an entry, so byte 56 is the
    // block number of entry 5.
    host::WriteLE32(bytes.data() + 16 + 8 * 5, 0x00FFFFFFu);
    // Entry 6 was added last, so the cut at the file's tail reaches it and spares entry 0.
    bytes.resize(bytes.size() - 20);

    qvpack::CPackSetWriter packs;
    ASSERT_TRUE(packs.WriteFiles(m_folder));
    WritePack(0, bytes);
    ASSERT_EQ(CreateResourcePackManager(), 1);
    ASSERT_EQ(CreateResourcePreloadTable(), 1);

    EXPECT_EQ(Load(0), good);
    for (int id = 1; id <= 6; ++id) {
        // Entry 5 reports size 0; the extra 64 bytes give a real buffer there, since LoadResource
        // also returns -1 for a null one.
        Bytes out(GetResourceSize(id) + 64, 0xEE);
        const std::string log = Logged([&] { EXPECT_EQ(LoadResource(id, out.data()), -1) << "resource " << id; });
        EXPECT_NE(log.find("resource " + std::to_string(id) + ": "), std::string::npos) << log;
        CArchiveInputStream archive;
        EXPECT_EQ(archive.OpenResource(id), 0) << "resource " << id;
        EXPECT_EQ(archive.GetHeldCopy(), nullptr);
    }
    EXPECT_EQ(GetResourceSize(5), 0u);
    EXPECT_EQ(PreloadResource(6), 0); // cannot be read: nothing added
    EXPECT_EQ(GetResourcePreloadTable()->count, 0);
    // Arena 2 got every temporary block back.
    EXPECT_EQ(ovgl::GetMemoryArena(2)->GetUsedSize(), 0u);
}

int s_waitSteps = 0;
bool s_flagSeenInStep = true;

void CountingStep()
{
    ++s_waitSteps;
    // Once a step sees the flag down this stays false, since && keeps it so until a test sets it
    // again.
    s_flagSeenInStep = s_flagSeenInStep && IsFileWaitActive();
}

TEST_F(ResourcePackTest, PumpedOpenAndReadKeepTheFlagOnlyWhileWaiting)
{
    const Bytes content = Sample(100000, 12);
    ASSERT_TRUE(qvpack::WriteBytes(m_folder + "plain.bin", content));
    CScriptedShellPort& hooks = InstallScriptedShellPort();
    hooks.onFileWaitStep = CountingStep;
    s_waitSteps = 0;
    s_flagSeenInStep = true;
    {
        CAFile file;
        ASSERT_EQ(file.OpenAsync((m_folder + "plain.bin").c_str(), 1, -1, 1), 1);
        EXPECT_FALSE(IsFileWaitActive());
        Bytes got(content.size());
        uint32_t count = 0;
        ASSERT_EQ(file.ReadAsync(got.data(), uint32_t(got.size()), &count, 1), 1);
        EXPECT_EQ(count, content.size());
        EXPECT_EQ(got, content);
        EXPECT_FALSE(IsFileWaitActive());
    }
    {
        // Reopening one object keeps a single file slot.
        CAFile file;
        for (int i = 0; i < 30; ++i) {
            // Opened 30 times without a Close between, with the last argument going 0, 1, 0 and so
            // on.
            ASSERT_EQ(file.OpenAsync((m_folder + "plain.bin").c_str(), 1, -1, i % 2), 1) << i;
        }
    }
    CAFile missing;
    EXPECT_EQ(missing.OpenAsync((m_folder + "absent.bin").c_str(), 1, -1, 1), 0);
    EXPECT_FALSE(missing.IsOpen());
    EXPECT_FALSE(IsFileWaitActive());
    EXPECT_TRUE(s_flagSeenInStep);
    std::remove((m_folder + "plain.bin").c_str());
}

} // namespace

namespace {

// Pack 1 ("resfiles_01.bin", ids 502..) laid out by hand: block size 16, entry 0 a compressed
// resource at block 2, entry 1 five bytes stored as they are at block 4. The words the reader
// must not look at (header word 3, stored-resource words 0, 1 and 3) hold junk.
Bytes HandMadePack(bool junkInUnreadWords)
{
    const uint8_t j = junkInUnreadWords ? 0xA5 : 0x00;
    // Numbers are little-endian. Header and two entries fill 32 bytes, which is why the first
    // content starts at block 2: 2 * 16 = 32.
    Bytes pack = {
        'L', 'I', 'N', 'K', 2,  0, 0, 0, 16, 0, 0, 0, j, j, j, j, // header
        2,   0,   0,   0,   23, 0, 0, 0,                          // entry 0: block 2, 23 bytes
        4,   0,   0,   0,   5,  0, 0, 0,                          // entry 1: block 4, 5 bytes
    };
    // 23 bytes: a 16-byte header and 7 of commands. These give a, b, c and then c three times
    // more, the 6 bytes claimed in word 2.
    const Bytes stored = {
        uint8_t(junkInUnreadWords ? 0x5A : 7),
        0,
        0,
        0,
        j,
        j,
        j,
        j,
        6,
        0,
        0,
        0,
        j,
        j,
        j,
        j, // size 6 at word 2
        0x03,
        0x61,
        0x62,
        0x63,
        0x80,
        0x00,
        0x00, // "abc", back 1 for 3, end
    };
    pack.insert(pack.end(), stored.begin(), stored.end());
    // Entry 0 ends at 32 + 23 = 55 and is padded to 64, the start of block 4.
    pack.resize(64, 0);
    const Bytes raw = {'r', 'a', 'w', '!', '?'};
    pack.insert(pack.end(), raw.begin(), raw.end());
    // 64 + 5 = 69, padded to the next multiple of 16.
    pack.resize(80, 0);
    return pack;
}

} // namespace

TEST_F(ResourcePackTest, HandMadePackLayoutReadsAndIsWhatTheWriterMakes)
{
    // The writer places entries exactly as the hand-made layout does.
    const Bytes abcccc = {0x61, 0x62, 0x63, 0x63, 0x63, 0x63};
    const Bytes expected = HandMadePack(false);
    qvpack::CPackWriter writer(16);
    // Bytes 32 to 54 are entry 0 with its header, handed over as they are, so the test compares
    // placement and padding, not the compressor.
    writer.AddStored(Bytes(expected.begin() + 32, expected.begin() + 55));
    writer.AddStored(Bytes{'r', 'a', 'w', '!', '?'});
    EXPECT_EQ(writer.Build(), expected);

    // The reader takes the hand-made pack, junk in the unread words and all.
    qvpack::CPackWriter empty;
    for (int pack = 0; pack < kResourcePackCount; ++pack) {
        WritePack(pack, pack == 1 ? HandMadePack(true) : empty.Build());
    }
    ASSERT_EQ(CreateResourcePackManager(), 1);
    ASSERT_EQ(CreateResourcePreloadTable(), 1);
    EXPECT_EQ(GetResourcePackManager()->total, 2u);
    EXPECT_EQ(GetResourceSize(502), 6u);
    EXPECT_EQ(Load(502), abcccc);
    EXPECT_EQ(GetResourceStoredSize(503), 5u);
    CResManFileInputStream raw;
    ASSERT_EQ(raw.Open(503), 1);
    Bytes got(5, 0);
    EXPECT_EQ(raw.Read(got.data(), 0, 5), 5u);
    EXPECT_EQ(got, (Bytes{'r', 'a', 'w', '!', '?'}));
    // 504 would be entry 2 of pack 1, which has two; 501 falls in pack 0, which is empty.
    EXPECT_EQ(GetResourceSize(504), 0u);
    EXPECT_EQ(GetResourceSize(501), 0u);
}
