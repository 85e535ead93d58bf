/*
 * Gives the fuzz targets a running engine, files and seeds to work on, and a way to report a
 * broken rule. StartEngine comes first: it builds the system, the arenas and the temporary folders
 * whose paths the folder getters return, and later calls do nothing. DefaultResources and
 * DefaultStoredResources both draw seeds from the resource packs, the first through the game's own
 * reader, the second by parsing the pack itself. The peer functions start the network library with
 * sending blocked and empty its receive queue. The engine state is one object for the whole
 * process, and the temporary folder is removed at exit.
 */
#include "fuzz/fuzz_support.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <system_error>

#include "game/game.h"
#include "game/game_paths.h"
#include "game/lnk_file.h"
#include "online/ovol/ovol_core.h"
#include "online/ovol/ovol_socket.h"
#include "online/ovol/p2p_internal.h"
#include "ovgl/memory_allocator.h"
#include "ovgl/system.h"
#include "platform/err_log_file.h"
#include "platform/resources/resource_codec.h"
#include "platform/resources/resource_ids.h"
#include "platform/resources/resource_pack.h"
#include "world/game_data.h"

#ifndef QV_FUZZ_DATA_DIR
#define QV_FUZZ_DATA_DIR ""
#endif

namespace qv_fuzz {

namespace {

// The engine and its arenas work directly inside these buffers, so none may be resized or freed
// once it has been handed over.
struct EngineState {
    bool started = false;
    std::vector<uint8_t> systemBlock;
    std::vector<std::vector<uint8_t>> arenaBlocks;
    std::filesystem::path root, save, module;
};

EngineState& State()
{
    static EngineState* s_state = new EngineState(); // lives as long as the process
    return *s_state;
}

// Runs from atexit, where an escaping exception would end the process; the error_code form of
// remove_all reports a failed deletion without throwing.
void RemoveTempRoot()
{
    std::error_code ec;
    std::filesystem::remove_all(State().root, ec);
}

} // namespace

void StartEngine()
{
    EngineState& s = State();
    if (s.started) {
        return;
    }
    s.started = true;
    s.systemBlock.assign(64u << 20, 0);
    if (ovgl::CreateSystem(s.systemBlock.data(), s.systemBlock.size(), &ovgl::kEngineSystemConfig) == nullptr) {
        Fail("engine", "the system object could not be made");
    }
    // The game's arena sizes reach hundreds of MiB; the readers need far less, and a small
    // arena also shows a reader that asks for more than the file could justify.
    s.arenaBlocks.resize(ovgl::kMemoryArenaCount);
    for (int i = 0; i < ovgl::kMemoryArenaCount; ++i) {
        // The smaller of the two sizes counts: a 300 MiB arena gets 16 MiB here, a 2 MiB one keeps
        // its 2 MiB.
        s.arenaBlocks[size_t(i)].assign(std::min<size_t>(ovgl::GetMemoryArenaSize(i), 16u << 20), 0);
    }
    // Only after every block has its final size, because ResetArenas passes on the addresses of
    // their bytes.
    ResetArenas();
    std::random_device random;
    // Random parts in the name keep targets that run at the same time out of each other's folders.
    s.root = std::filesystem::temp_directory_path() /
             ("qv_fuzz_" + std::to_string(random()) + "_" + std::to_string(random()));
    s.save = s.root / "SAVEDATA";
    s.module = s.root / "module";
    for (const char* sub : {"Scenario", "AdjustParam", "Msg", "font"}) {
        std::filesystem::create_directories(s.module / sub);
    }
    std::filesystem::create_directories(s.save);
    std::atexit(&RemoveTempRoot);
    // The path passed here and the module path below belong to the process-wide state, so their
    // characters stay valid as long as the overrides do.
    SetSaveFolderOverride(s.save.c_str());
    SetModuleFolderOverride(s.module.c_str());
    // Refusals are logged: a file keeps the driver's output readable.
    OpenLogFileAtPath((s.root / "Qorvu.log").c_str());
}

// Starts every arena afresh over its old memory without freeing anything, so a pointer into an
// arena must not be used after this. Before StartEngine there are no blocks and the loop does
// nothing.
void ResetArenas()
{
    EngineState& s = State();
    for (int i = 0; i < ovgl::kMemoryArenaCount && size_t(i) < s.arenaBlocks.size(); ++i) {
        std::vector<uint8_t>& block = s.arenaBlocks[size_t(i)];
        ovgl::GetMemoryArena(i)->Initialize(block.data(), block.size(), 4, 4, 16);
    }
}

// Empty until StartEngine has run, as are the two folders below.
const std::filesystem::path& TempRoot()
{
    return State().root;
}

const std::filesystem::path& SaveFolder()
{
    return State().save;
}

const std::filesystem::path& ModuleFolder()
{
    return State().module;
}

// The environment variable wins over the path built in, so one binary can be pointed at other
// data; a variable that is set but empty counts as not set.
std::filesystem::path DataFolder()
{
    if (const char* dir = std::getenv("QV_FUZZ_DATA_DIR"); dir != nullptr && *dir != '\0') {
        return dir;
    }
    return QV_FUZZ_DATA_DIR;
}

// A file that cannot be opened gives empty bytes, the same as an empty file; callers test for
// empty, not for an error.
Bytes ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Replaces an existing file. The folder must exist already, or the open fails and the result is
// false.
bool WriteFile(const std::filesystem::path& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(out);
}

void SortSeeds(std::vector<Bytes>& seeds)
{
    // Compared by hand: GCC 12 at -O3 takes the length vector's operator< hands memcmp for
    // possibly negative and warns (-Wstringop-overread), though no length ever is.
    std::sort(seeds.begin(), seeds.end(), [](const Bytes& a, const Bytes& b) {
        const size_t common = std::min(a.size(), b.size());
        // An empty vector may have a null data pointer, which memcmp must not be given even for
        // length 0. When the common part is equal the shorter seed goes first: {1, 2} before {1,
        // 2, 0}.
        const int order = common == 0 ? 0 : std::memcmp(a.data(), b.data(), common);
        return order != 0 ? order < 0 : a.size() < b.size();
    });
}

// Missing data files are no failure: the result is false and the world stays cleared. Files that
// are present but do not load end the run.
bool LoadDefaultWorld()
{
    StartEngine();
    const Bytes scenario = ReadFile(DataFolder() / "Scenario" / "Scenario0.dat");
    const Bytes adjust = ReadFile(DataFolder() / "AdjustParam" / "AdjustParam.dat");
    GetGameData()->ClearAllRecords();
    if (scenario.empty() || adjust.empty()) {
        return false;
    }
    // The loaders below take no path, so the files are first copied into the module folder that
    // StartEngine set as the override.
    WriteFile(ModuleFolder() / "Scenario" / "Scenario0.dat", scenario);
    WriteFile(ModuleFolder() / "AdjustParam" / "AdjustParam.dat", adjust);
    InstallScenarioFiles();
    if (LoadAdjustParamFile() == 0 || LoadScenarioIntoWorld(0) == 0) {
        Fail("engine", "the default scenario did not load");
    }
    return true;
}

// Offers each resource to keep as stored, and unpacked only if the stored form was not taken, so
// an id gives at most one seed. The scan goes by rising id and stops at limit. It resets the
// arenas at the end, so nothing the caller holds in them survives the call.
std::vector<Bytes> DefaultResources(bool (*keep)(int id, const Bytes& bytes), size_t limit)
{
    StartEngine();
    std::vector<Bytes> found;
    const std::string folder = DataFolder().string() + "/";
    ResetResourcePacks();
    SetResourcePackFolder(folder.c_str());
    if (CreateResourcePackManager() != 0) {
        for (int id = 0; id < kResourceIdNone && found.size() < limit; ++id) {
            // Pictures and tables read through a resource stream are kept as stored; others
            // are compressed. Both forms are offered.
            const uint32_t stored = GetResourceStoredSize(id);
            // Zero means nothing to read under this id; the upper bound of 8 MiB keeps a huge
            // entry from being allocated.
            if (stored == 0 || stored > (8u << 20)) {
                continue;
            }
            Bytes bytes(stored);
            uint32_t got = 0;
            if (ReadResourceRange(id, 0, stored, bytes.data(), &got) != 0 && keep(id, bytes)) {
                found.push_back(bytes);
                continue;
            }
            const uint32_t size = GetResourceSize(id);
            if (size == 0 || size > (8u << 20)) {
                continue;
            }
            bytes.assign(size, 0);
            // A resource that unpacks to another length than announced is dropped.
            if (LoadResource(id, bytes.data()) == int(size) && keep(id, bytes)) {
                found.push_back(std::move(bytes));
            }
        }
    }
    ResetResourcePacks();
    // folder is a local string, so its pointer is withdrawn before the string goes away.
    SetResourcePackFolder(nullptr);
    ResetArenas();
    return found;
}

// Takes up to perPack entries from each pack, in their stored form. A pack that is missing or
// shorter than its 16-byte head is passed over.
std::vector<Bytes> DefaultStoredResources(size_t perPack)
{
    std::vector<Bytes> found;
    for (const char* name : kResourcePackNames) {
        // Only the header, the entry table and the first entries are read, none over 8 MB (as
        // DefaultResources): a pack can be half a gigabyte, one entry alone over 400 MB.
        const std::filesystem::path path = DataFolder() / name;
        std::error_code error;
        const uintmax_t packSize = std::filesystem::file_size(path, error);
        std::ifstream in(path, std::ios::binary);
        if (error || packSize < 16 || !in) {
            continue;
        }
        // A short read leaves the stream in a failed state that would block the next seek, hence
        // the clear. The result is cut to the bytes really read, so it can be shorter than asked.
        const auto read = [&](uint64_t at, size_t size) {
            Bytes bytes(size);
            in.clear();
            in.seekg(std::streamoff(at));
            in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(size));
            bytes.resize(size_t(in.gcount()));
            return bytes;
        };
        const Bytes head = read(0, 16);
        // Little-endian, and 0 when the word would run past the end, so a truncated head or table
        // needs no check of its own.
        const auto word = [](const Bytes& b, size_t at) {
            return at + 4 <= b.size() ? uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
                                            uint32_t(b[at + 3]) << 24
                                      : 0u;
        };
        const uint32_t count = word(head, 4), unit = word(head, 8);
        // Capped before the table is sized, so a huge count in the head cannot ask for a huge
        // table.
        const size_t entries = size_t(std::min<uint64_t>(count, perPack));
        const Bytes table = read(16, 8 * entries);
        for (size_t i = 0; i < entries; ++i) {
            // Each table entry is 8 bytes, an offset in units and a size in bytes: offset word 5
            // with unit 2048 starts at byte 10240. The product is formed in 64 bits because it can
            // pass 4 GiB.
            const uint64_t offset = uint64_t(word(table, 8 * i)) * unit;
            const uint32_t size = word(table, 8 * i + 4);
            if (offset + size <= packSize && size >= kStoredResourceHeaderSize && size <= (8u << 20)) {
                found.push_back(read(offset, size));
            }
        }
    }
    return found;
}

// The volatile write is an effect the optimiser must keep, and with it the reads that led to the
// value. The sum is unsigned and may wrap.
void Keep(uint32_t value)
{
    static volatile uint32_t s_kept = 0;
    s_kept = s_kept + value;
}

// Does not return. The abort raises SIGABRT, on which the driver's handler saves the current
// input, so a broken rule is kept like a crash.
void Fail(const char* target, const std::string& what)
{
    std::fprintf(stderr, "fuzz %s: %s\n", target, what.c_str());
    std::fflush(stderr);
    std::abort();
}

namespace {

// std::aligned_alloc wants a size that is a multiple of the alignment, so it is rounded up: 100
// bytes at 16 become 112. The alignment must not be 0. The memory goes back through std::free, as
// set in StartPeerLayer.
void* PeerAlloc(uint32_t alignment, uint32_t size)
{
    return std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
}

} // namespace

void StartPeerLayer(const char* target)
{
    OvolStartupParams params{&PeerAlloc, &std::free, 0, 0, 0};
    P2PSetLocalUdpPort(0);
    if (ovolStartup(&params) != 0 || SocketStartup() != 0) {
        Fail(target, "the network library did not start");
    }
    // Fixed keys make each run treat the same packet bytes alike.
    const uint8_t mac[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    const uint8_t cipher[16] = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 1, 2, 3, 4, 5, 6};
    ovolNetSetKeys(mac, cipher);
    P2PSetSendFilter([](const uint8_t*, int) { return false; }); // answers go nowhere
}

// Frees the packets still waiting in the shared socket, so that one input's packets are not met by
// the next.
void DropQueuedPeerPackets()
{
    P2PSharedSocket& shared = SharedSocket();
    while (shared.queueHead != nullptr) {
        // Read before the packet is freed, as the link lies inside it.
        P2PReceivedPacket* next = shared.queueHead->next;
        ovolFree(shared.queueHead, "fuzz");
        shared.queueHead = next;
    }
    // The tail and both counters must go back together with the head, or the queue would keep a
    // pointer to a freed packet and count bytes it no longer holds.
    shared.queueTail = nullptr;
    shared.queuedPackets = 0;
    shared.queuedBytes = 0;
}

} // namespace qv_fuzz
