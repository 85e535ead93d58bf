#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ovgl/tests/engine_fixture.h"

// The engine with its file system, a fresh world with no forces, persons or turn order, a
// temporary save and program folder, and a settable clock. Every module with state is reset.
class GameTest : public EngineTest {
protected:
    void SetUp() override;
    void TearDown() override;

    static void SetClock(uint32_t ms);

    // Force f with the given ruler and colour; the ruler is made a serving person when absent.
    static void MakeForce(int f, int ruler, int colour = 0);
    static void MakePerson(int id, const char* surname, int status, int birthYear = 180);
    // Every saved block of the world filled with bytes drawn from seed.
    static void FillSaveBlocks(uint32_t seed);

    std::filesystem::path SavePath(const std::string& name) const { return m_saveDir / name; }
    std::filesystem::path ModulePath(const std::string& name) const { return m_moduleDir / name; }
    // What the log holds so far.
    std::string LogText() const;
    static std::vector<uint8_t> ReadBytes(const std::filesystem::path& path);
    static void WriteBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);

    std::filesystem::path m_root, m_saveDir, m_moduleDir;
};
