/*
 * Gives each game test its own folders, log, clock and empty world, then builds persons, forces
 * and byte patterns in that world on request. Setup starts the engine base first, points the save,
 * module and log paths below its folder, and only then resets the game's state. The world is
 * global, so the helpers write straight into its records. Some tests call teardown and setup again
 * midway to get a fresh world.
 */
#include "game/tests/game_fixture.h"

#include <fstream>
#include <iterator>

#include "game/game.h"
#include "game/game_file_io.h"
#include "game/game_paths.h"
#include "game/game_ports.h"
#include "game/lnk_file.h"
#include "game/save_file.h"
#include "game/system_data.h"
#include "host/file.h"
#include "platform/err_log_file.h"
#include "world/force.h"
#include "world/game_data.h"
#include "world/person.h"
#include "world/record_bits.h"
#include "world/tests/world_fixture.h"

namespace {

// Shared by all tests in the program, so setup puts it back to 0.
uint32_t s_now = 0;

uint32_t FakeClock()
{
    return s_now;
}

} // namespace

void GameTest::SetUp()
{
    EngineTest::SetUp();
    m_root = m_dir;
    m_saveDir = m_root / "SAVEDATA";
    m_moduleDir = m_root / "module";
    std::filesystem::create_directories(m_saveDir);
    std::filesystem::create_directories(m_moduleDir / "Scenario");
    std::filesystem::create_directories(m_moduleDir / "AdjustParam");
    SetSaveFolderOverride(m_saveDir.c_str());
    SetModuleFolderOverride(m_moduleDir.c_str());
    OpenLogFileAtPath((m_root / "Qorvu.log").c_str());
    setenv("QORVU_CONFIG_DIR", (m_root / "config").c_str(), 1); // this test's settings store

    s_now = 0;
    ResetGamePorts();
    SetWorldClock(&FakeClock);
    InstallScenarioFiles();
    FailNextWriteAfterForTests(-1);
    host::SetReadOnlyFolderForTests(nullptr);
    ResetGameForTests();
    ResetSystemDataImage();
    ResetSaveSlots();

    CGameData* world = GetGameData();
    world->ClearAllRecords();
    for (int f = 0; f < kForceCount; ++f) {
        // Ids count from 0, so -1 is needed to say that a force has no ruler.
        world->GetForce(f)->SetRuler(-1);
    }
    for (int i = 0; i < kTurnOrderLength; ++i) {
        // All ones reads as -1 in a signed 32-bit word; a 0 here would name force 0.
        world->Game().SetWord(26 + i, 0xFFFFFFFFu);
    }
    world->Reset();
}

void GameTest::TearDown()
{
    CloseLogFile();
    SetSaveFolderOverride(nullptr);
    SetModuleFolderOverride(nullptr);
    EngineTest::TearDown();
}

void GameTest::SetClock(uint32_t ms)
{
    s_now = ms;
    // Gets the same time as the world clock above, so the two agree.
    FixGameClock(ms);
}

void GameTest::MakePerson(int id, const char* surname, int status, int birthYear)
{
    CPerson* person = GetPerson(id);
    person->SetId(id);
    person->SetSurname(surname);
    person->SetGivenName("A");
    person->SetStatusField(status);
    person->SetBirthYear(birthYear);
    person->SetSwornBrotherId(-1);
    for (int s = 0; s < 3; ++s) {
        // Links are -1 because 0 is a person's id. Location 0 is likewise a city index, so callers
        // place the person afterwards.
        person->SetSpouseId(s, -1);
    }
    for (int s = 0; s < 5; ++s) {
        person->SetLikedId(s, -1);
        person->SetDislikedId(s, -1);
    }
    person->SetDistrictIndex(-1);
    person->SetLocation(0);
    person->SetWorkHouseIndex(-1);
}

void GameTest::MakeForce(int f, int ruler, int colour)
{
    // A ruler made beforehand keeps his own name, status and birth year.
    if (!GetPerson(ruler)->IsValid()) {
        MakePerson(ruler, "R", kStatusServing);
    }
    CForce* force = GetForce(f);
    force->SetIndex(f);
    force->SetRuler(ruler);
    force->SetColorIndex(colour);
    for (int s = 0; s < 3; ++s) {
        force->SetHisakuSlot(s, -1);
    }
}

void GameTest::FillSaveBlocks(uint32_t seed)
{
    uint32_t state = seed;
    for (std::span<uint8_t> block : GetGameData()->GetSaveBlocks()) {
        for (uint8_t& b : block) {
            // Unsigned arithmetic wraps at 32 bits, so a seed repeats its bytes: seed 5 gives
            // state 1022226848, whose top byte is 60.
            state = state * 1664525u + 1013904223u;
            b = uint8_t(state >> 24);
        }
    }
    // What no game holds and a load refuses: elapsed months below 0, a start month past 11.
    CGameData* world = GetGameData();
    world->GameBlock()[1] &= 0x7F;
    const CRecordView header(world->HeaderBlock().data());
    // Five bits hold 0 to 31; the remainder brings 27 down to 3.
    header.SetBits(0, 22, 5, header.Bits(0, 22, 5) % 12);
    MarkWorldOwnIds();
}

std::string GameTest::LogText() const
{
    const std::vector<uint8_t> bytes = ReadBytes(m_root / "Qorvu.log");
    return std::string(bytes.begin(), bytes.end());
}

std::vector<uint8_t> GameTest::ReadBytes(const std::filesystem::path& path)
{
    // A file that cannot be opened yields an empty vector, which callers can test for.
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void GameTest::WriteBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes)
{
    // The parent folder must exist already, as the stream creates only the file.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}
