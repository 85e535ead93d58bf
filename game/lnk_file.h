#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/file.h"
#include "world/chunk_source.h"

constexpr int kLinkIdTableSize = 256;                 // chunk ids a scenario file may hold
constexpr int kLinkMaxEntries = kLinkIdTableSize + 1; // the id table is entry 0
constexpr uint32_t kScenarioHeaderChunk = 149;

// The offset table of a 'LINK' container: "LINK", n, then n + 1 absolute offsets; entry i runs
// from offset[i] to offset[i + 1]. Refuses (false, why set) a table that runs past the file,
// offsets that go backwards or past the end, or more entries than maxEntries.
bool ParseLinkOffsets(std::span<const uint8_t> file, int maxEntries, std::vector<uint32_t>* offsets, std::string* why);

// A 'LINK' container: the file is read whole when opened, so every entry is checked against the
// bytes really there before it is handed out.
class CLnkFile : public CFile {
public:
    // Reads the container at path; false (logged) when it cannot be read.
    bool LoadFile(const std::string& path);
    // Takes the bytes of a container already in memory.
    void Attach(std::vector<uint8_t> bytes);
    bool IsLoaded() const { return m_open; }
    // Forgets the bytes and the offset table; 1 when something was held.
    int Close() override;

    // Reads and checks the header and offset table; 1 on success, 0 (logged) otherwise.
    int ReadLinkHeader();
    void ReleaseOffsets() { m_offsets.clear(); }
    int GetEntryCount() const { return m_entryCount; }
    uint32_t GetEntryOffset(int i) const;
    uint32_t GetEntrySize(int i) const;
    std::span<const uint8_t> GetEntry(int i) const;
    // size bytes from offset of the file; empty when they are not all there.
    std::span<const uint8_t> GetBytes(uint64_t offset, uint64_t size) const;

protected:
    std::string m_name; // for log lines
    std::vector<uint8_t> m_bytes;
    bool m_open = false;
    int m_entryCount = 0;
    std::vector<uint32_t> m_offsets;
};

// A scenario or balance-parameter file: entry 0 is the table of n - 1 chunk ids, entry k the
// chunk of the k-th id, stored scrambled with the file key.
class CScenarioFile : public CLnkFile, public IScenarioChunkSource {
public:
    CScenarioFile() { m_ids.fill(-1); }

    // "Scenario\Scenario%d.dat" beside the program; 1 or 0 (logged, scenario number -1).
    int Open(int number);
    // "AdjustParam\AdjustParam.dat"; scenario number -1.
    int OpenAdjustParam();
    // A container already in memory (tests, tools).
    int OpenImage(std::vector<uint8_t> bytes, int number);

    int GetScenarioNumber() const { return m_number; }
    // Entry index 1..n-1 of id, -1 when absent.
    int FindChunk(int id) const;

    // IScenarioChunkSource.
    int GetChunkCount() const override { return m_entryCount > 0 ? m_entryCount - 1 : 0; }
    int GetChunkId(int position) const override;
    uint32_t GetChunkSize(int id) const override;
    // Refuses a buffer smaller than the chunk; fills out's front with the unscrambled chunk.
    bool ReadChunk(int id, std::span<uint8_t> out) override;

private:
    int OpenPath(const std::string& path, int number);
    int ReadIdTable();

    int m_number = -1;
    std::array<int32_t, kLinkIdTableSize> m_ids;
};

// Reads chunk id into buffer (capacity bytes) and unscrambles it; 1 or 0. A chunk larger than
// the buffer is refused and nothing is written.
int ReadScenarioChunk(CScenarioFile& file, int id, uint8_t* buffer, uint32_t capacity);
// Reads the 668-byte header block of scenario n without loading it; 0 (buffer untouched) when
// the file cannot be opened or read.
int ReadScenarioHeader(uint8_t* buffer, CScenarioFile& file, int n);

// The opener the world loads scenarios through (installed by InstallScenarioFiles).
std::unique_ptr<IScenarioChunkSource> OpenScenarioChunks(int number);
// The balance chunk's second pass (the scrambler with the balance key).
void UnscrambleAdjustParams(std::span<uint8_t> block);
// Installs the game's files (the scenario opener, the scenario choice, the balance pass) into
// the world.
void InstallScenarioFiles();
// Loads the balance parameters from "AdjustParam\AdjustParam.dat"; 1 or 0.
int LoadAdjustParamFile();
