#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "ovgl/file_system.h"
#include "ovgl/system.h"

// A system object over a heap block of its own, with the engine's file-system configuration, and a
// fresh temporary folder. Torn down after every test.
class EngineTest : public ::testing::Test {
protected:
    static constexpr size_t kBlockSize = 64u << 20;

    void SetUp() override { StartSystem(ovgl::kEngineSystemConfig); }

    void StartSystem(const ovgl::SystemConfig& config)
    {
        m_block = std::malloc(kBlockSize);
        ASSERT_NE(m_block, nullptr);
        m_system = ovgl::CreateSystem(m_block, kBlockSize, &config);
        ASSERT_NE(m_system, nullptr);
        m_fs = m_system->GetFileSystem();
        m_dir =
            std::filesystem::temp_directory_path() /
            (std::string("qv_engine_") + ::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name() +
             "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_" +
             // One folder per checkout, the same in a death test's child: checkouts test side by side.
             std::to_string(std::hash<std::string>{}(std::filesystem::current_path().string())));
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir);
    }

    void TearDown() override
    {
        while (ovgl::GetSystem() != nullptr) {
            ovgl::GetSystem()->ReleaseRef();
        }
        std::free(m_block);
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }

    // The system's own form of a path in the temporary folder: backslashes.
    std::string SysPath(const std::string& name) const
    {
        std::string p = (m_dir / name).string();
        for (char& c : p) {
            if (c == '/') {
                c = '\\';
            }
        }
        return p;
    }

    std::string LocalPath(const std::string& name) const { return (m_dir / name).string(); }

    void WriteLocal(const std::string& name, const std::string& bytes) const;
    std::string ReadLocal(const std::string& name) const;

    void* m_block = nullptr;
    ovgl::CDX9System* m_system = nullptr;
    ovgl::CFileSystem* m_fs = nullptr;
    std::filesystem::path m_dir;
};

#include <fstream>

inline void EngineTest::WriteLocal(const std::string& name, const std::string& bytes) const
{
    std::filesystem::create_directories(std::filesystem::path(LocalPath(name)).parent_path());
    std::ofstream out(LocalPath(name), std::ios::binary);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

inline std::string EngineTest::ReadLocal(const std::string& name) const
{
    std::ifstream in(LocalPath(name), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}
