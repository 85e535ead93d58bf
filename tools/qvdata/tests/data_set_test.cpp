/*
 * Builds the game's data set from its sources and checks the result in two ways. The tests of the
 * build itself write into a temporary folder and compare whole trees by digest, covering
 * repeatability, the up-to-date check and failed builds. The others read the default set that was
 * built beforehand, load the same sources again and compare what the game's own readers find with
 * the source rows or with freshly computed data. That set must therefore come from the current
 * sources, or these comparisons fail.
 */
#include "tools/qvdata/data_set.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "game/lnk_file.h"
#include "game/world_ports.h"
#include "host/bytes.h"
#include "platform/resources/resource_codec.h"
#include "platform/resources/resource_ids.h"
#include "tools/qvdata/hop_table.h"
#include "tools/qvdata/image_sets.h"
#include "tools/qvdata/tests/built_data.h"
#include "tools/qvdata/tests/temp_folder.h"
#include "tools/qvdata/world_sources.h"
#include "world/adjust_param.h"
#include "world/city.h"
#include "world/game_data.h"
#include "world/person.h"

namespace {

using namespace qvtool;
namespace fs = std::filesystem;

std::string SourceDir()
{
    const char* root = std::getenv("QORVU_SOURCE_DIR");
    return std::string(root != nullptr ? root : QV_SOURCE_DIR) + "/data";
}

// Each file's size and content hash: a built set is over a gigabyte, too much to hold twice.
using TreeDigest = std::map<std::string, std::pair<uintmax_t, uint64_t>>;

// Hashes each file with 64-bit FNV-1a, reading it in pieces of 1 MiB so that memory use does not
// grow with file size.
TreeDigest DigestTree(const fs::path& dir)
{
    TreeDigest files;
    std::vector<char> chunk(1 << 20);
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        if (!entry.is_regular_file()) {
            continue;
        }
        std::ifstream in(entry.path(), std::ios::binary);
        uint64_t hash = 14695981039346656037ull;
        uintmax_t size = 0;
        while (in) {
            in.read(chunk.data(), std::streamsize(chunk.size()));
            // The last read usually comes up short and sets the stream's fail state, but gcount
            // still tells how many bytes arrived. They are hashed before the loop condition ends
            // the loop.
            const std::streamsize n = in.gcount();
            for (std::streamsize i = 0; i < n; ++i) {
                // The cast keeps a byte of 0x80 or more from being sign-extended, which would flip
                // the high bits of the hash where char is signed.
                hash = (hash ^ uint8_t(chunk[size_t(i)])) * 1099511628211ull;
            }
            size += uintmax_t(n);
        }
        // Keys are relative to the tree's root, with forward slashes, so trees in different
        // folders can be compared.
        files[fs::relative(entry.path(), dir).generic_string()] = {size, hash};
    }
    return files;
}

// The files of a built set by name, read when asked and not kept.
class BuiltTree {
public:
    explicit BuiltTree(fs::path dir) : m_dir(std::move(dir)) {}
    // Offers the same count and at as a map, but at gives an empty string for a missing file
    // instead of throwing. The tests ask count first to get a clear failure.
    size_t count(const std::string& name) const { return fs::is_regular_file(m_dir / name) ? 1 : 0; }
    std::string at(const std::string& name) const
    {
        std::ifstream in(m_dir / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

private:
    fs::path m_dir;
};

// Skipping in SetUp keeps the test body from running, so without the font even the tests that just
// read the built set are skipped. TearDown still runs then, with m_root empty and nothing to
// remove.
class DataSetTest : public testing::Test {
protected:
    void SetUp() override
    {
        if (!fs::exists(BuildOptions().fontPath)) {
            GTEST_SKIP() << "fonts-ipafont-gothic is not installed";
        }
        m_root = MakeTempFolderName("qvdata_set");
        fs::remove_all(m_root);
        fs::create_directories(m_root);
    }
    void TearDown() override { fs::remove_all(m_root); }

    fs::path m_root;
};

TEST_F(DataSetTest, SameSourcesGiveTheSameBytes)
{
    std::string error;
    BuildOptions options;
    ASSERT_EQ(BuildDataSet(SourceDir(), (m_root / "a").string(), options, error), BuildResult::Built) << error;
    // A second, empty output folder makes this a full build; building into "a" again would come
    // back as UpToDate.
    ASSERT_EQ(BuildDataSet(SourceDir(), (m_root / "b").string(), options, error), BuildResult::Built) << error;
    const TreeDigest a = DigestTree(m_root / "a");
    const TreeDigest b = DigestTree(m_root / "b");
    ASSERT_TRUE(a.count("font/F_FONTJ.qvu"));
    EXPECT_EQ(a.at("font/F_FONTJ.qvu").first, 20'113'468u);
    // Equal counts, together with every name of `a` being found in `b`, mean that both trees hold
    // the same names.
    ASSERT_EQ(a.size(), b.size());
    for (const auto& [name, bytes] : a) {
        ASSERT_TRUE(b.count(name)) << name;
        // Compared inside EXPECT_TRUE, so a mismatch prints the file's name and not the two
        // values.
        EXPECT_TRUE(bytes == b.at(name)) << name << " differs between two builds";
    }
}

TEST_F(DataSetTest, UnchangedSourcesAreNotBuiltAgain)
{
    std::string error;
    const std::string out = (m_root / "out").string();
    ASSERT_EQ(BuildDataSet(SourceDir(), out, BuildOptions(), error), BuildResult::Built) << error;
    EXPECT_EQ(BuildDataSet(SourceDir(), out, BuildOptions(), error), BuildResult::UpToDate);
    BuildOptions force;
    // With force set, the sources that just gave UpToDate are built again.
    force.force = true;
    EXPECT_EQ(BuildDataSet(SourceDir(), out, force, error), BuildResult::Built) << error;
}

TEST_F(DataSetTest, FailedBuildLeavesTheOldSetInPlace)
{
    std::string error;
    const fs::path src = m_root / "src";
    const fs::path out = m_root / "out";
    // Works on a copy, because the test goes on to spoil one of the sources.
    fs::copy(SourceDir(), src, fs::copy_options::recursive);
    ASSERT_EQ(BuildDataSet(src.string(), out.string(), BuildOptions(), error), BuildResult::Built) << error;
    const TreeDigest before = DigestTree(out);

    {
        // The inner scope closes the stream, so the added row is on disk before the build reads
        // the file.
        std::ofstream bad(src / "kingdoms.tsv", std::ios::app);
        bad << "99\tbad\n";
    }
    EXPECT_EQ(BuildDataSet(src.string(), out.string(), BuildOptions(), error), BuildResult::Failed);
    EXPECT_NE(error.find("kingdoms.tsv"), std::string::npos) << error;
    EXPECT_NE(error.find("field 'id'"), std::string::npos) << error;
    EXPECT_TRUE(DigestTree(out) == before);
    // The root holds "src" and "out", so a name containing "out." can only be something a build
    // left beside its output folder.
    for (const auto& entry : fs::directory_iterator(m_root)) {
        EXPECT_EQ(entry.path().filename().string().find("out."), std::string::npos) << "left behind: " << entry.path();
    }

    // Puts the good table back, so that the second failure can come from the missing font and not
    // from the bad row.
    fs::copy_file(SourceDir() + "/kingdoms.tsv", src / "kingdoms.tsv", fs::copy_options::overwrite_existing);
    BuildOptions noFont;
    noFont.fontPath = (m_root / "missing.ttf").string();
    EXPECT_EQ(BuildDataSet(src.string(), out.string(), noFont, error), BuildResult::Failed);
    EXPECT_NE(error.find("missing.ttf"), std::string::npos) << error;
    EXPECT_TRUE(DigestTree(out) == before);
}

// Four bytes must be present from `at` on; the callers check sizes or the pack header first.
uint32_t Le32(const std::string& b, size_t at)
{
    return host::ReadLE32(reinterpret_cast<const uint8_t*>(b.data()) + at);
}

// One entry of a pack, as the pack readers find it: header, entry table, block-aligned data.
std::string PackEntry(const std::string& pack, uint32_t index)
{
    // A bad header or index gives a marker text instead of reading outside the pack, and the
    // caller's check of size or content then fails on it.
    if (pack.size() < 16 || pack.compare(0, 4, "LINK") != 0 || index >= Le32(pack, 4)) {
        return "<no entry>";
    }
    const uint32_t block = Le32(pack, 8);
    // The header takes 16 bytes and each table entry 8: the first block, then the size in bytes.
    // Entry 3 has its words at 40 and 44.
    const uint32_t first = Le32(pack, 16 + 8 * index);
    const uint32_t size = Le32(pack, 20 + 8 * index);
    // Widened before multiplying, so the offset of an entry far into a large pack does not wrap at
    // 32 bits.
    return pack.substr(size_t(first) * block, size);
}

TEST_F(DataSetTest, PacksHoldEveryResourceIdAndTheHopTableAt501)
{
    const std::string missing = MissingBuiltData();
    ASSERT_TRUE(missing.empty()) << missing;
    const BuiltTree files(BuiltDataFolder());
    for (int pack = 0; pack < kResourcePackCount; ++pack) {
        ASSERT_TRUE(files.count(kResourcePackNames[pack])) << kResourcePackNames[pack];
        const std::string bytes = files.at(kResourcePackNames[pack]);
        EXPECT_EQ(bytes.compare(0, 4, "LINK"), 0);
        // A pack covers the ids from its own bound up to, but not including, the next one, and its
        // entry count must match that whole range.
        EXPECT_EQ(Le32(bytes, 4), uint32_t(kResourcePackBounds[pack + 1] - kResourcePackBounds[pack]));
    }
    int pack = -1;
    int index = -1;
    ASSERT_TRUE(MapResourceId(kDistResourceId, &pack, &index));
    const std::string dist = PackEntry(files.at(kResourcePackNames[pack]), uint32_t(index));
    ASSERT_EQ(dist.size(), kDistResourceBytes);
    EXPECT_EQ(dist.substr(0, 4), "DIST");
    EXPECT_EQ(Le32(dist, 4), 40u);

    WorldSources world;
    SourceError sourceError;
    ASSERT_TRUE(LoadWorldSources(SourceDir(), world, sourceError)) << sourceError.Text();
    // Computed anew from the city links in the sources, so the stored table is checked against the
    // data and not against fixed numbers.
    const HopTable hops = ComputeHopTable(GetCityLinks(world));
    for (int from = 0; from < 40; ++from) {
        for (int to = 0; to < 40; ++to) {
            // After 8 bytes of header come 40 rows of 40 words, one row for each starting city.
            // From 2 to 5 is word 85, at byte 8 + 85 * 4 = 348. The cast to int32_t lets a
            // negative entry compare as such.
            EXPECT_EQ(int32_t(Le32(dist, 8 + size_t(from * 40 + to) * 4)), hops[from][to]) << from << " " << to;
        }
    }
}

std::vector<uint8_t> Bytes(const std::string& s)
{
    return std::vector<uint8_t>(s.begin(), s.end());
}

TEST_F(DataSetTest, ScenariosAndBalanceParametersReadBackThroughTheGamesReaders)
{
    const std::string missing = MissingBuiltData();
    ASSERT_TRUE(missing.empty()) << missing;
    const BuiltTree files(BuiltDataFolder());
    WorldSources world;
    SourceError sourceError;
    ASSERT_TRUE(LoadWorldSources(SourceDir(), world, sourceError)) << sourceError.Text();

    InstallScenarioFiles();
    // Every scenario may load here, the bonus one included.
    class CAllScenarios : public CGameFilesPort {
    public:
        bool IsScenarioAvailable(int) override { return true; }
    } allScenarios;
    SetGameFilesPort(&allScenarios);
    for (const SourceRow& scenario : world.scenarios.rows) {
        const int number = int(world.scenarios.Int(scenario, "id"));
        const std::string name = "Scenario/Scenario" + std::to_string(number) + ".dat";
        ASSERT_TRUE(files.count(name)) << name;
        CScenarioFile file;
        ASSERT_EQ(file.OpenImage(Bytes(files.at(name)), number), 1) << name;
        ASSERT_EQ(LoadScenarioChunks(number, file), 1) << name;
        EXPECT_EQ(GetGameData()->GetScenarioNumber(), number);
        for (const SourceRow& row : world.cities.rows) {
            // The loaders fill the game's global tables, so these lookups see the scenario loaded
            // in this round of the loop.
            EXPECT_STREQ(GetCity(int(world.cities.Int(row, "id")))->GetName(), world.cities.Text(row, "name").c_str());
        }
        // Only the last person is compared. A record written with the wrong length would shift
        // those after it, which shows best at the end of the table.
        const SourceRow& last = world.persons.rows.back();
        EXPECT_STREQ(GetPersonTable()->GetPerson(int(world.persons.Int(last, "id")))->GetGivenName(),
                     world.persons.Text(last, "given").c_str());
    }
    InstallScenarioFiles();

    ASSERT_TRUE(files.count("AdjustParam/AdjustParam.dat"));
    CScenarioFile params;
    ASSERT_EQ(params.OpenImage(Bytes(files.at("AdjustParam/AdjustParam.dat")), -1), 1);
    // Cleared first, so that the values compared below come from this load and not from an earlier
    // one.
    GetAdjustParamTable()->ClearAll();
    ASSERT_EQ(GetAdjustParamTable()->Load(params), 1);
    for (const SourceRow& row : world.balance.rows) {
        EXPECT_EQ(GetAdjustParamValue(int(world.balance.Int(row, "id"))), world.balance.Int(row, "value"));
    }
}

TEST_F(DataSetTest, ImageSetsDecompressWithTheGamesDecoder)
{
    const std::string missing = MissingBuiltData();
    ASSERT_TRUE(missing.empty()) << missing;
    const BuiltTree files(BuiltDataFolder());
    WorldSources world;
    SourceError sourceError;
    ASSERT_TRUE(LoadWorldSources(SourceDir(), world, sourceError)) << sourceError.Text();
    std::map<int, std::vector<uint8_t>> sets;
    std::string drawError;
    // The sets are drawn again here, uncompressed, to serve as the expected bytes; the built set
    // was packed from its own drawing.
    ASSERT_TRUE(MakeImageSets(world, sets, drawError, BuildOptions().fontPath)) << drawError;
    for (int id : {kImageSets[0].resourceId, kImageSets[88].resourceId}) {
        int pack = -1;
        int index = -1;
        ASSERT_TRUE(MapResourceId(id, &pack, &index));
        const std::string entry = PackEntry(files.at(kResourcePackNames[pack]), uint32_t(index));
        const std::vector<uint8_t> stored(entry.begin(), entry.end());
        // The buffer takes the size that the stored entry itself declares, and the decoder must
        // fill exactly that many bytes.
        std::vector<uint8_t> out(GetStoredResourceSize(stored));
        ASSERT_EQ(DecompressResource(stored, out), int64_t(out.size())) << id;
        EXPECT_TRUE(out == sets.at(id)) << id;
    }
}

TEST_F(DataSetTest, MissingSourceFolderFails)
{
    std::string error;
    EXPECT_EQ(BuildDataSet((m_root / "nothing").string(), (m_root / "out").string(), BuildOptions(), error),
              BuildResult::Failed);
    EXPECT_NE(error.find("nothing"), std::string::npos);
    // A build that fails for lack of sources must not leave an output folder that could pass for a
    // finished set.
    EXPECT_FALSE(fs::exists(m_root / "out"));
}

} // namespace
