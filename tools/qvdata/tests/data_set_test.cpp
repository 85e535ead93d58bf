#include "tools/qvdata/data_set.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

#include <gtest/gtest.h>

namespace {

using namespace qvtool;
namespace fs = std::filesystem;

std::string SourceDir()
{
    const char* root = std::getenv("QORVU_SOURCE_DIR");
    return std::string(root != nullptr ? root : QV_SOURCE_DIR) + "/data";
}

std::map<std::string, std::string> ReadTree(const fs::path& dir)
{
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        if (entry.is_regular_file()) {
            std::ifstream in(entry.path(), std::ios::binary);
            files[fs::relative(entry.path(), dir).generic_string()] =
                std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
    }
    return files;
}

class DataSetTest : public testing::Test {
protected:
    void SetUp() override
    {
        if (!fs::exists(BuildOptions().fontPath)) {
            GTEST_SKIP() << "fonts-ipafont-gothic is not installed";
        }
        m_root = fs::temp_directory_path() /
                 (std::string("qvdata_set_") + testing::UnitTest::GetInstance()->current_test_info()->name());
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
    ASSERT_EQ(BuildDataSet(SourceDir(), (m_root / "b").string(), options, error), BuildResult::Built) << error;
    const auto a = ReadTree(m_root / "a");
    const auto b = ReadTree(m_root / "b");
    ASSERT_TRUE(a.count("font/F_FONTJ.qvu"));
    EXPECT_EQ(a.at("font/F_FONTJ.qvu").size(), 20'113'468u);
    ASSERT_EQ(a.size(), b.size());
    for (const auto& [name, bytes] : a) {
        ASSERT_TRUE(b.count(name)) << name;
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
    force.force = true;
    EXPECT_EQ(BuildDataSet(SourceDir(), out, force, error), BuildResult::Built) << error;
}

TEST_F(DataSetTest, FailedBuildLeavesTheOldSetInPlace)
{
    std::string error;
    const fs::path src = m_root / "src";
    const fs::path out = m_root / "out";
    fs::copy(SourceDir(), src, fs::copy_options::recursive);
    ASSERT_EQ(BuildDataSet(src.string(), out.string(), BuildOptions(), error), BuildResult::Built) << error;
    const auto before = ReadTree(out);

    {
        std::ofstream bad(src / "kingdoms.tsv", std::ios::app);
        bad << "99\tbad\n";
    }
    EXPECT_EQ(BuildDataSet(src.string(), out.string(), BuildOptions(), error), BuildResult::Failed);
    EXPECT_NE(error.find("kingdoms.tsv"), std::string::npos) << error;
    EXPECT_NE(error.find("field 'id'"), std::string::npos) << error;
    EXPECT_TRUE(ReadTree(out) == before);
    EXPECT_FALSE(fs::exists(out.string() + ".building"));

    fs::copy_file(SourceDir() + "/kingdoms.tsv", src / "kingdoms.tsv", fs::copy_options::overwrite_existing);
    BuildOptions noFont;
    noFont.fontPath = (m_root / "missing.ttf").string();
    EXPECT_EQ(BuildDataSet(src.string(), out.string(), noFont, error), BuildResult::Failed);
    EXPECT_NE(error.find("missing.ttf"), std::string::npos) << error;
    EXPECT_TRUE(ReadTree(out) == before);
}

TEST_F(DataSetTest, MissingSourceFolderFails)
{
    std::string error;
    EXPECT_EQ(BuildDataSet((m_root / "nothing").string(), (m_root / "out").string(), BuildOptions(), error),
              BuildResult::Failed);
    EXPECT_NE(error.find("nothing"), std::string::npos);
    EXPECT_FALSE(fs::exists(m_root / "out"));
}

} // namespace
