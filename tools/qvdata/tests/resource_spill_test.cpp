/*
 * Checks that a resource set moved to a spill file bit by bit yields the same packs as one held
 * whole in memory. Each test gets a freshly opened spill in its own folder, feeds it maps through
 * Take or one resource through BeginStored, AppendStored, RewriteStored and EndStored, then reads
 * back the result. The expected packs come from PackWhole, which works from full maps and never
 * touches the spill. WritePacks puts its output in the folder that also holds the spill file, so
 * one removal clears both.
 */
#include "tools/qvdata/resource_spill.h"

#include <filesystem>
#include <iterator>
#include <span>

#include <gtest/gtest.h>

#include "platform/resources/resource_ids.h"
#include "tools/pack/pack_writer.h"
#include "tools/qvdata/tests/temp_folder.h"

namespace {

using namespace qvtool;
namespace fs = std::filesystem;
using Resources = std::map<int, std::vector<uint8_t>>;

std::vector<uint8_t> ReadAll(const fs::path& path)
{
    // A file that can't be opened gives an empty vector, not an exception, so a pack that was
    // never written shows up as a mismatch in the caller's comparison.
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The packs as they were written when the whole set was held: compressed before stored, every id.
std::vector<uint8_t> PackWhole(int pack, const Resources& stored, const Resources& compressed)
{
    qvpack::CPackWriter writer;
    // The bounds are half-open, so the table needs one more entry than there are packs. No id is
    // passed to the writer: an entry is known only by its position, which is why an absent id
    // still adds an empty one. Skipping it would shift all later entries of the pack.
    for (int id = kResourcePackBounds[pack]; id < kResourcePackBounds[pack + 1]; ++id) {
        if (auto it = compressed.find(id); it != compressed.end()) {
            writer.AddCompressed(it->second);
        } else if (auto s = stored.find(id); s != stored.end()) {
            writer.AddStored(s->second);
        } else {
            writer.AddStored({});
        }
    }
    return writer.Build();
}

class ResourceSpillTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_dir = MakeTempFolderName("qvdata_spill");
        fs::create_directories(m_dir);
        std::string error;
        // A fatal failure here makes gtest skip the test body but still run TearDown, so Close has
        // to cope with a spill that never opened.
        ASSERT_TRUE(m_spill.Open((m_dir / "spill").string(), error)) << error;
    }
    void TearDown() override
    {
        // Closed before the folder goes, since Windows won't delete a file that is still open.
        m_spill.Close();
        fs::remove_all(m_dir);
    }

    fs::path m_dir;
    CResourceSpill m_spill;
};

TEST_F(ResourceSpillTest, PacksWrittenInStepsEqualThePacksOfTheWholeSet)
{
    // Step one, then step two replacing an id, giving one id in both forms, and an odd-sized entry
    // in every pack so the block padding shows.
    Resources stored{{0, {1, 2, 3}}, {501, std::vector<uint8_t>(70'000, 7)}, {700, {9}}};
    Resources compressed{{3, std::vector<uint8_t>(5000, 0x41)}};
    // Copied before Take, which empties the vectors it is given. The copies keep the real bytes,
    // such as the 70,000 of id 501, for the comparison at the end.
    Resources wholeStored = stored, wholeCompressed = compressed;
    std::string error;
    ASSERT_TRUE(m_spill.Take(stored, compressed, error)) << error;
    EXPECT_EQ(stored.count(501), 1u) << "the id stays taken";
    EXPECT_TRUE(stored.at(501).empty()) << "its bytes are in the file";

    stored[700] = {4, 5, 6, 7, 8};         // a later maker's replacement
    stored[3] = {1};                       // the compressed one outranks it
    compressed[1339] = {1, 1, 1, 2, 2, 2}; // the last id of the last pack
    for (int pack = 0; pack < kResourcePackCount; ++pack) {
        stored[kResourcePackBounds[pack] + 1] = std::vector<uint8_t>(size_t(17 + pack), uint8_t(pack));
    }
    for (const auto& [id, bytes] : stored) {
        // An empty vector here is what the first Take left behind, so the copy made earlier still
        // has the right bytes. Id 501 is skipped and keeps its 70,000 bytes, while 700 goes from
        // one byte to five.
        if (!bytes.empty()) {
            wholeStored[id] = bytes;
        }
    }
    wholeCompressed[1339] = compressed[1339];
    ASSERT_TRUE(m_spill.Take(stored, compressed, error)) << error;
    ASSERT_TRUE(m_spill.WritePacks(m_dir.string(), error)) << error;

    for (int pack = 0; pack < kResourcePackCount; ++pack) {
        EXPECT_EQ(ReadAll(m_dir / kResourcePackNames[pack]), PackWhole(pack, wholeStored, wholeCompressed))
            << kResourcePackNames[pack];
    }
    // Ids emptied by a Take don't count as resources made without bytes.
    EXPECT_TRUE(m_spill.EmptyStored().empty());
}

TEST_F(ResourceSpillTest, ResourcesMadeWithoutBytesAreNamedAndStandInsAreNot)
{
    Resources stored{{10, {}}, {11, {1}}};
    Resources compressed{{20, {}}};
    std::string error;
    ASSERT_TRUE(m_spill.Take(stored, compressed, error)) << error;
    ASSERT_TRUE(m_spill.Take(stored, compressed, error)) << error; // 11 is a stand-in now
    // Both 10 and 11 are empty at the second Take. Only 10 is reported, because 11 had already
    // handed over a byte in the first.
    const Resources emptyStored = m_spill.EmptyStored();
    const Resources emptyCompressed = m_spill.EmptyCompressed();
    ASSERT_EQ(emptyStored.size(), 1u);
    EXPECT_EQ(emptyStored.begin()->first, 10);
    ASSERT_EQ(emptyCompressed.size(), 1u);
    EXPECT_EQ(emptyCompressed.begin()->first, 20);
}

TEST_F(ResourceSpillTest, AResourceWrittenInPiecesEqualsItTakenWhole)
{
    // Written between two Takes, with its head rewritten after the body, and replacing an earlier one.
    Resources stored{{0, {1, 2, 3}}, {504, {9, 9}}}, compressed;
    std::string error;
    ASSERT_TRUE(m_spill.Take(stored, compressed, error)) << error;
    const std::vector<uint8_t> head = {'L', 'I', 'N', 'K'};
    const std::vector<uint8_t> body(70'001, 0x5A);
    ASSERT_TRUE(m_spill.BeginStored(504, error)) << error;
    // Four zero bytes hold the place of the head until the body is written, so the finished
    // resource is 4 + 70,001 = 70,005 bytes.
    ASSERT_TRUE(m_spill.AppendStored(std::vector<uint8_t>(head.size(), 0), error)) << error;
    ASSERT_TRUE(m_spill.AppendStored(body, error)) << error;
    ASSERT_TRUE(m_spill.RewriteStored(0, head, error)) << error;
    ASSERT_TRUE(m_spill.EndStored(error)) << error;
    stored[1] = {4};
    // The map still has an entry for 504 from the first Take, now without bytes. It must not
    // replace the resource just written in pieces.
    ASSERT_TRUE(m_spill.Take(stored, compressed, error)) << error;
    ASSERT_TRUE(m_spill.WritePacks(m_dir.string(), error)) << error;

    std::vector<uint8_t> whole = head;
    whole.insert(whole.end(), body.begin(), body.end());
    const Resources wholeStored{{0, {1, 2, 3}}, {1, {4}}, {504, whole}};
    for (int pack = 0; pack < kResourcePackCount; ++pack) {
        EXPECT_EQ(ReadAll(m_dir / kResourcePackNames[pack]), PackWhole(pack, wholeStored, {}))
            << kResourcePackNames[pack];
    }
}

TEST_F(ResourceSpillTest, PiecesOutOfOrderAreRefused)
{
    Resources stored{{1, {1}}}, compressed;
    std::string error;
    EXPECT_FALSE(m_spill.AppendStored(std::vector<uint8_t>{1}, error)) << "nothing begun";
    EXPECT_FALSE(m_spill.EndStored(error));
    ASSERT_TRUE(m_spill.BeginStored(7, error)) << error;
    EXPECT_FALSE(m_spill.BeginStored(8, error)) << "one at a time";
    // The refused calls must leave resource 7 open and the maps usable: the append below still
    // goes to 7, and the same Take succeeds once EndStored has run.
    EXPECT_FALSE(m_spill.Take(stored, compressed, error)) << "a Take would land inside resource 7";
    EXPECT_NE(error.find('7'), std::string::npos) << error;
    ASSERT_TRUE(m_spill.AppendStored(std::vector<uint8_t>{1, 2, 3}, error)) << error;
    // Resource 7 has three bytes. Two bytes at offset 2 would end at 4 and are refused; at offset
    // 1 they end exactly at 3 and fit. A rewrite can't lengthen a resource.
    EXPECT_FALSE(m_spill.RewriteStored(2, std::vector<uint8_t>{1, 2}, error)) << "past its end";
    EXPECT_TRUE(m_spill.RewriteStored(1, std::vector<uint8_t>{1, 2}, error)) << error;
    EXPECT_TRUE(m_spill.EndStored(error)) << error;
    EXPECT_TRUE(m_spill.Take(stored, compressed, error)) << error;
}

TEST_F(ResourceSpillTest, AClosedSpillRefusesAndLeavesNoFile)
{
    // Close itself removes the spill file. TearDown calls it again, so a second Close must be
    // harmless.
    m_spill.Close();
    EXPECT_FALSE(fs::exists(m_dir / "spill"));
    Resources stored{{1, {1}}}, compressed;
    std::string error;
    EXPECT_FALSE(m_spill.Take(stored, compressed, error));
    EXPECT_FALSE(error.empty());
    CResourceSpill nowhere;
    // Open doesn't create missing parent folders, and its error has to include the path.
    EXPECT_FALSE(nowhere.Open((m_dir / "missing" / "spill").string(), error));
    EXPECT_NE(error.find("missing"), std::string::npos) << error;
}

} // namespace
