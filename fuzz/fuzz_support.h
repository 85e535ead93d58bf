#pragma once

// Shared by the fuzz targets: the engine under the readers, temporary folders, seed files and the
// checks a target makes after a refused load. Each target defines LLVMFuzzerTestOneInput, the
// libFuzzer entry, which our own driver (fuzz_driver.cpp) calls.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace qv_fuzz {

using Bytes = std::vector<uint8_t>;

// Starts the engine once per process: a system object with its file system, the arenas the
// readers allocate from (smaller than the game's), a log file, and a temporary folder that holds
// a save folder and a program folder which the game's paths point at. Idempotent.
void StartEngine();
// Lays every arena anew, empty (what the pack tests do between runs: blocks are not given back).
void ResetArenas();
const std::filesystem::path& TempRoot();
const std::filesystem::path& SaveFolder();   // "SAVEDATA"
const std::filesystem::path& ModuleFolder(); // the program folder: Scenario\, AdjustParam\, Msg\, font\ ...

// The default data built by `make data`; empty when the build has none.
std::filesystem::path DataFolder();
// A file's bytes; empty when it cannot be read.
Bytes ReadFile(const std::filesystem::path& path);
bool WriteFile(const std::filesystem::path& path, const Bytes& bytes);
// Seeds in byte order, as std::vector's own operator< orders them.
void SortSeeds(std::vector<Bytes>& seeds);

// The default scenario and balance parameters copied into the program folder and loaded, as the
// game starts; false when the build has no default data (the world then stays cleared).
bool LoadDefaultWorld();
// The resources of the default packs, as stored or decompressed, read by the game's own pack reader, for
// which keep(id, bytes) holds; at most limit of them.
std::vector<Bytes> DefaultResources(bool (*keep)(int id, const Bytes& bytes), size_t limit);
// The stored (compressed) bytes of the first resources of each default pack, none over 8 MB.
std::vector<Bytes> DefaultStoredResources(size_t perPack);

// The peer-to-peer layer started once for a target, over the aligned heap, with fixed keys and
// every answer dropped; the target makes its own sockets. Fails the target when it cannot start.
void StartPeerLayer(const char* target);
// Packets queued for no socket's port are freed, so one case leaves nothing for the next; the
// caller holds the layer's lock.
void DropQueuedPeerPackets();

// Keeps a value the optimiser must not drop (the bytes a reader handed out are read).
void Keep(uint32_t value);

// A failed invariant: names it on stderr and aborts, so every driver sees a crash.
[[noreturn]] void Fail(const char* target, const std::string& what);

// Seeds a target makes for itself with the game's own writers or from the default data; the
// driver runs them first and writes them out as a libFuzzer corpus (--write-seeds).
std::vector<Bytes> Seeds();

} // namespace qv_fuzz
