/*
 * Checks the reader of scenario containers against images made by the writer tool and against one
 * laid out by hand. A container holds a count, a table of absolute offsets, a first entry with the
 * chunk ids in the clear, and then the scrambled chunks. The tests open images from memory for the
 * layout rules and write files under the module folder for the loaders that put scenarios and
 * balance parameters into the world. Malformed, missing and oversized input is covered too, with
 * what the caller's buffer and the world hold afterwards.
 */
#include "game/lnk_file.h"

#include <algorithm>
#include <array>

#include "game/game.h"
#include "game/scramble.h"
#include "game/tests/game_fixture.h"
#include "tools/lnk/lnk_writer.h"
#include "world/adjust_param.h"
#include "world/game_data.h"
#include "world/record_bits.h"
#include "world/tests/world_fixture.h"

namespace {

class LnkFileTest : public GameTest {};

// Fills a chunk with a pattern rising by 3 and wrapping at 256: start 1 gives 1, 4, 7. A value
// returns only after 256 bytes, so data shifted by a few bytes does not compare equal.
std::vector<uint8_t> Bytes(size_t n, uint8_t start)
{
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i) {
        v[i] = uint8_t(start + i * 3);
    }
    return v;
}

std::vector<uint8_t> HeaderChunk(int number)
{
    std::vector<uint8_t> header(kScenarioHeaderBytes, 0);
    header[0] = uint8_t(number);
    // The year takes ten bits from bit 12, above the scenario number in byte 0. With number 3 the
    // first four bytes become 03 E0 0B 00, since 190 shifted by 12 is 0xBE000.
    WriteLE32(header.data(), PutBits(ReadLE32(header.data()), 12, 10, 190)); // start year
    // A mark outside the first word, read back later to show that more than the number arrives.
    header[4] = 'T';
    return header;
}

std::vector<uint8_t> Container(const std::vector<LinkChunk>& chunks)
{
    return BuildScenarioContainer(chunks);
}

void PutLE32At(std::vector<uint8_t>& v, size_t offset, uint32_t x)
{
    WriteLE32(v.data() + offset, x);
}

TEST_F(LnkFileTest, WrittenScenarioReadsBackChunkByChunk)
{
    // Header, pattern data of two sizes and an empty chunk. The ids are not in ascending order, so
    // lookup can't rely on sorting.
    const std::vector<LinkChunk> chunks = {
        {149, HeaderChunk(0)},
        {130, Bytes(5120, 1)},
        {140, Bytes(116 * 3, 9)},
        {158, {}},
    };
    const std::vector<uint8_t> image = BuildScenarioContainer(chunks);
    EXPECT_EQ(BuildScenarioContainer(chunks), image); // deterministic
    EXPECT_EQ(std::string(image.begin(), image.begin() + 4), "LINK");

    CScenarioFile file;
    ASSERT_EQ(file.OpenImage(image, 0), 1);
    // Entry 0 is the id table, so four chunks make five entries, and FindChunk returns the chunk
    // index plus one.
    EXPECT_EQ(file.GetEntryCount(), 5);
    EXPECT_EQ(file.GetChunkCount(), 4);
    for (size_t i = 0; i < chunks.size(); ++i) {
        const LinkChunk& chunk = chunks[i];
        EXPECT_EQ(file.GetChunkId(int(i)), int(chunk.id));
        EXPECT_EQ(file.FindChunk(int(chunk.id)), int(i) + 1);
        ASSERT_EQ(file.GetChunkSize(int(chunk.id)), chunk.bytes.size());
        // The empty chunk must be left out: comparing an empty range succeeds, which would fail
        // the check for scrambling.
        if (chunk.bytes.size() >= 4) {
            // Stored scrambled, never in the clear.
            const std::span<const uint8_t> stored = file.GetEntry(int(i) + 1);
            EXPECT_FALSE(std::equal(stored.begin(), stored.end(), chunk.bytes.begin())) << chunk.id;
        }
        for (int pass = 0; pass < 2; ++pass) { // the key restarts for every chunk
            // Eight spare bytes show that a buffer may be larger than the chunk and that its last
            // byte keeps its filler.
            std::vector<uint8_t> out(chunk.bytes.size() + 8, 0xEE);
            ASSERT_TRUE(file.ReadChunk(int(chunk.id), out)) << chunk.id;
            EXPECT_TRUE(std::equal(chunk.bytes.begin(), chunk.bytes.end(), out.begin())) << chunk.id;
            EXPECT_EQ(out.back(), 0xEE); // nothing past the chunk
        }
    }
    EXPECT_EQ(file.GetChunkId(4), -1); // the last entry index has no id position
    EXPECT_EQ(file.FindChunk(131), -1);
    // A missing chunk has size 0, the same as the empty chunk 158 above. FindChunk is what tells
    // the two apart.
    EXPECT_EQ(file.GetChunkSize(131), 0u);
}

TEST_F(LnkFileTest, ContainerWithOneEntryHoldsNoChunk)
{
    // Even without chunks the id table counts as an entry, so this opens successfully and then
    // finds nothing.
    const std::vector<uint8_t> image = Container({});
    CScenarioFile file;
    ASSERT_EQ(file.OpenImage(image, 0), 1);
    EXPECT_EQ(file.GetChunkCount(), 0);
    EXPECT_EQ(file.FindChunk(149), -1);
    EXPECT_EQ(file.GetChunkId(0), -1);
    std::array<uint8_t, 4> out{};
    EXPECT_EQ(ReadScenarioChunk(file, 149, out.data(), 4), 0);
}

TEST_F(LnkFileTest, ChunkLargerThanItsBufferIsRefusedUntouched)
{
    CScenarioFile file;
    ASSERT_EQ(file.OpenImage(Container({{130, Bytes(64, 1)}}), 0), 1);
    // One byte short of the 64-byte chunk. The size is tested before copying, so not even the part
    // that would fit is written.
    std::array<uint8_t, 63> out;
    out.fill(0x11);
    EXPECT_EQ(ReadScenarioChunk(file, 130, out.data(), uint32_t(out.size())), 0);
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](uint8_t b) { return b == 0x11; }));
}

TEST_F(LnkFileTest, MalformedContainersAreRefused)
{
    // Two chunks make three entries. The count stands at byte 4, the four offsets at 8, 12, 16 and
    // 20, and the data begins at 24. Each case below damages a copy of this image in one place.
    const std::vector<uint8_t> good = Container({{149, HeaderChunk(0)}, {130, Bytes(40, 2)}});
    struct Case {
        const char* what;
        std::vector<uint8_t> image;
    };
    std::vector<Case> cases;
    cases.push_back({"shorter than the header", {'L', 'I', 'N'}});
    {
        std::vector<uint8_t> v = good;
        PutLE32At(v, 4, 0);
        cases.push_back({"no entries", v});
    }
    {
        std::vector<uint8_t> v = good;
        PutLE32At(v, 4, 300); // more than the id table holds
        // The image grows by 1200 bytes so that a table for 300 entries does fit. The refusal then
        // has to come from the limit on the count.
        v.resize(v.size() + 4 * 300, 0);
        cases.push_back({"too many entries", v});
    }
    {
        std::vector<uint8_t> v = good;
        PutLE32At(v, 4, 1'000'000);
        cases.push_back({"offset table past the end", v});
    }
    {
        std::vector<uint8_t> v = good;
        // Offset 3 is the end of the last entry, here one byte beyond the image.
        PutLE32At(v, 8 + 4 * 3, uint32_t(v.size() + 1));
        cases.push_back({"last entry past the end", v});
    }
    {
        std::vector<uint8_t> v = good;
        // Entry 1 would start at 32 and end at 31. Unsigned subtraction would turn that into a
        // huge size.
        PutLE32At(v, 8 + 4 * 2, ReadLE32(v.data() + 8 + 4 * 1) - 1);
        cases.push_back({"entry ending before it starts", v});
    }
    {
        std::vector<uint8_t> v = good;
        // The last offset still names the old end, so losing a single byte is enough for a
        // refusal.
        v.resize(v.size() - 1);
        cases.push_back({"truncated", v});
    }
    {
        std::vector<uint8_t> v = good;
        // Entry 0 shrinks from 8 bytes to 4 while two ids need 8, so reading the second id would
        // run into chunk data.
        PutLE32At(v, 8 + 4 * 1, ReadLE32(v.data() + 8) + 4); // entry 0 too small for two ids
        cases.push_back({"id table into the chunks", v});
    }
    for (const Case& c : cases) {
        CScenarioFile file;
        EXPECT_EQ(file.OpenImage(c.image, 0), 0) << c.what;
        // A refused image leaves the reader empty: chunk 130 is in most of these images, yet it
        // isn't found.
        EXPECT_EQ(file.FindChunk(130), -1) << c.what;
        EXPECT_EQ(file.GetChunkSize(130), 0u) << c.what;
    }
    EXPECT_NE(LogText().find("at most 257 are read, refused\n"), std::string::npos);
}

TEST_F(LnkFileTest, ScenarioHeaderReadsWithoutLoadingAndMissingFileLeavesBufferAlone)
{
    WriteBytes(ModulePath("Scenario/Scenario3.dat"), Container({{149, HeaderChunk(3)}, {130, Bytes(100, 0)}}));
    std::array<uint8_t, kScenarioHeaderBytes> header{};
    CScenarioFile file;
    ASSERT_EQ(ReadScenarioHeader(header.data(), file, 3), 1);
    EXPECT_EQ(header[0], 3);
    EXPECT_EQ(header[4], 'T');
    // Reading the header does not keep the container open. A caller that wants more chunks has to
    // open the file itself.
    EXPECT_FALSE(file.IsLoaded());

    header.fill(0x77);
    // On failure the buffer keeps its old contents, so a caller must look at the result before
    // using the header.
    EXPECT_EQ(ReadScenarioHeader(header.data(), file, 5), 0);
    EXPECT_EQ(file.GetScenarioNumber(), -1);
    // The message is matched in two pieces, leaving open the error code and the folder that stand
    // between them.
    EXPECT_NE(LogText().find("failed(err ["), std::string::npos);
    EXPECT_NE(LogText().find("Scenario5.dat to read\n"), std::string::npos);
    EXPECT_TRUE(std::all_of(header.begin(), header.end(), [](uint8_t b) { return b == 0x77; }));
}

TEST_F(LnkFileTest, WorldLoadsAScenarioThroughTheReader)
{
    std::vector<uint8_t> cities = Bytes(5120, 40);
    // The records get their ids before the image is written, so the file and the bytes compared
    // below are the same.
    MarkOwnIds(cities, CCityElement::kRecordBytes);
    WriteBytes(ModulePath("Scenario/Scenario0.dat"), Container({{149, HeaderChunk(0)}, {130, cities}}));
    ASSERT_EQ(LoadScenarioFile(0), 1);
    const std::span<uint8_t> block = GetGameData()->CCityElement::Block();
    EXPECT_TRUE(std::equal(cities.begin(), cities.end(), block.begin()));
    // The year comes from the bits in chunk 149, which shows that the header is loaded along with
    // the cities.
    EXPECT_EQ(GetGameData()->GetStartYear(), 190);
    EXPECT_EQ(LoadScenarioFile(4), 0); // no such file
}

TEST_F(LnkFileTest, BalanceParametersPassTheScramblerTwice)
{
    std::vector<uint8_t> params(kAdjustParamCount * 8, 0);
    for (int i = 0; i < kAdjustParamCount; ++i) {
        // Each parameter takes eight bytes with its value in the second half. Parameter 0 holds
        // -3, so the sign has to survive being stored as unsigned; parameter 48 holds 48 x 10 - 3
        // = 477.
        WriteLE32(params.data() + 8 * i + 4, uint32_t(i * 10 - 3));
    }
    const std::vector<uint8_t> file = BuildAdjustParamContainer(params);
    // Two passes with one key would cancel: the parameters must not stand in the file as they are.
    EXPECT_EQ(std::search(file.begin(), file.end(), params.begin() + 8, params.begin() + 40), file.end());
    WriteBytes(ModulePath("AdjustParam/AdjustParam.dat"), file);
    ASSERT_EQ(LoadAdjustParamFile(), 1);
    EXPECT_EQ(GetAdjustParamValue(0), -3);
    EXPECT_EQ(GetAdjustParamValue(48), 477);
    EXPECT_EQ(GetAdjustParamValue(517), 5167);
}

} // namespace

namespace {

TEST_F(LnkFileTest, ScenarioIntoWorldLoadsTheBaseFirstAndReportsAFailedSecond)
{
    WriteBytes(ModulePath("Scenario/Scenario0.dat"), Container({{149, HeaderChunk(0)}, {130, Bytes(5120, 7)}}));
    EXPECT_EQ(LoadScenarioIntoWorld(0), 1);
    EXPECT_EQ(GetGame()->GetScenarioNumber(), 0);

    // Scenario 0 is loaded before scenario 2 is tried. When the second step fails, the scenario
    // number is already 2 while the world holds scenario 0, so the returned 0 is the sign to go
    // by.
    EXPECT_EQ(LoadScenarioIntoWorld(2), 0); // no file 2
    EXPECT_EQ(GetGame()->GetScenarioNumber(), 2);
    EXPECT_NE(LogText().find("failed to load scenario 2\n"), std::string::npos);
    EXPECT_EQ(GetGameData()->CCityElement::Block()[0], 7); // scenario 0 is still in place
}

} // namespace

namespace {

TEST_F(LnkFileTest, HeaderBlockIsWrittenFirstWhateverTheOrder)
{
    // The map sorts by id, so 130 comes before 149. The writer still puts 149 first and keeps the
    // others in ascending order.
    const std::map<uint32_t, std::vector<uint8_t>> byId = {
        {130, Bytes(80, 1)}, {149, HeaderChunk(6)}, {159, Bytes(8, 2)}};
    WriteBytes(ModulePath("Scenario/Scenario6.dat"), BuildScenarioContainer(byId));
    std::array<uint8_t, kScenarioHeaderBytes> header{};
    CScenarioFile file;
    ASSERT_EQ(ReadScenarioHeader(header.data(), file, 6), 1);
    EXPECT_EQ(header[0], 6);
    // The reader was left closed by the header read, so it is opened again before the chunk order
    // is asked for.
    ASSERT_EQ(file.Open(6), 1);
    EXPECT_EQ(file.GetChunkId(0), 149);
    EXPECT_EQ(file.GetChunkId(1), 130);
    EXPECT_EQ(file.GetChunkId(2), 159);
}

TEST_F(LnkFileTest, HandMadeContainerLayoutReadsAndIsWhatTheWriterMakes)
{
    // n = 3: absolute offsets 24, 32, 35, 37; entry 0 the ids 130 and 127 in the clear, then the
    // two chunks as stored (scrambled) bytes.
    std::vector<uint8_t> image = {
        'L',  'I',  'N',  'K', 3,   0, 0, 0, 24, 0, 0, 0, 32, 0, 0, 0, 35, 0, 0, 0, 37, 0, 0, 0, //
        130,  0,    0,    0,   127, 0, 0, 0,                                                     // ids
        0x11, 0x22, 0x33,                                                                        // chunk 130
        0x44, 0x55,                                                                              // chunk 127
    };
    std::vector<uint8_t> clear130 = {0x11, 0x22, 0x33};
    std::vector<uint8_t> clear127 = {0x44, 0x55};
    // Scrambling is its own inverse: applied to the stored bytes it gives the clear ones, and the
    // writer's pass turns them back. Each chunk starts afresh from the key.
    ScrambleBuffer(3, clear130.data(), kScrambleFileKey);
    ScrambleBuffer(2, clear127.data(), kScrambleFileKey);

    const std::vector<LinkChunk> chunks = {{130, clear130}, {127, clear127}};
    // Compared before the magic is altered below, since the writer does produce the proper
    // letters.
    EXPECT_EQ(Container(chunks), image);

    image[0] = 'J'; // the magic is not looked at
    CScenarioFile file;
    ASSERT_EQ(file.OpenImage(image, 4), 1);
    EXPECT_EQ(file.GetEntryCount(), 3);
    EXPECT_EQ(file.FindChunk(130), 1);
    EXPECT_EQ(file.FindChunk(127), 2);
    EXPECT_EQ(file.GetChunkId(0), 130);
    EXPECT_EQ(file.GetChunkId(1), 127);
    EXPECT_EQ(file.GetChunkId(2), -1);
    EXPECT_EQ(file.GetChunkSize(130), 3u);
    EXPECT_EQ(file.GetChunkSize(127), 2u);
    std::vector<uint8_t> out(3, 0);
    ASSERT_EQ(ReadScenarioChunk(file, 130, out.data(), 3), 1);
    EXPECT_EQ(out, clear130);
    // The buffer of three is larger than this chunk of two. Its third byte is left from the read
    // before, so only the first two are compared.
    ASSERT_EQ(ReadScenarioChunk(file, 127, out.data(), 3), 1);
    EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + 2), clear127);
}

} // namespace
