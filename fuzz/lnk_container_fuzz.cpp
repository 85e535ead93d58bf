// The 'LINK' container under scenarios and balance parameters: its offset table, every entry,
// and every chunk unscrambled. Whatever is handed out must lie inside the file's bytes.
#include <algorithm>
#include <string>

#include "fuzz/fuzz_support.h"
#include "game/lnk_file.h"

namespace {

// An empty part passes whatever its pointer. Any other part must start and end within the file,
// and may end exactly at its last byte.
void CheckInside(std::span<const uint8_t> part, std::span<const uint8_t> file, const char* what)
{
    if (!part.empty() && (part.data() < file.data() || part.data() + part.size() > file.data() + file.size())) {
        qv_fuzz::Fail("lnk_container", std::string(what) + " lies outside the file");
    }
}

} // namespace

std::vector<qv_fuzz::Bytes> qv_fuzz::Seeds()
{
    StartEngine();
    std::vector<Bytes> seeds;
    for (const std::filesystem::path& file :
         {DataFolder() / "Scenario" / "Scenario0.dat", DataFolder() / "AdjustParam" / "AdjustParam.dat"}) {
        // An unreadable file comes back empty and is skipped, so the hand-made seed below remains
        // even without default data.
        if (Bytes bytes = ReadFile(file); !bytes.empty()) {
            seeds.push_back(std::move(bytes));
        }
    }
    // "LINK", one entry (the empty id table), two offsets: the smallest container.
    seeds.push_back({'L', 'I', 'N', 'K', 1, 0, 0, 0, 16, 0, 0, 0, 16, 0, 0, 0});
    return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qv_fuzz::StartEngine();
    const qv_fuzz::Bytes input(data, data + size);

    std::vector<uint32_t> offsets;
    std::string why;
    if (ParseLinkOffsets(input, kLinkMaxEntries, &offsets, &why)) {
        // Neighbours are compared, and equal offsets pass as an empty entry: the hand-made seed's
        // 16 and 16 in a 16-byte file are accepted. Writing i + 1 on the left keeps an empty table
        // from wrapping below zero.
        for (size_t i = 0; i + 1 < offsets.size(); ++i) {
            if (offsets[i] > offsets[i + 1] || offsets[i + 1] > size) {
                qv_fuzz::Fail("lnk_container", "an accepted offset table runs backwards or past the end");
            }
        }
    }

    CLnkFile lnk;
    lnk.Attach(input);
    // The container keeps its own copy: check against the bytes it holds.
    const std::span<const uint8_t> all = lnk.GetBytes(0, size);
    if (lnk.ReadLinkHeader() != 0) {
        for (int i = 0; i < lnk.GetEntryCount(); ++i) {
            const std::span<const uint8_t> entry = lnk.GetEntry(i);
            CheckInside(entry, all, "an entry");
            if (entry.size() != lnk.GetEntrySize(i) && !entry.empty()) {
                qv_fuzz::Fail("lnk_container", "an entry's span and size disagree");
            }
        }
    }
    // The entry spans point into the container's bytes, so they are checked before it closes.
    lnk.Close();

    CScenarioFile scenario;
    if (scenario.OpenImage(input, 0) != 0) {
        for (int position = 0; position < scenario.GetChunkCount(); ++position) {
            const int id = scenario.GetChunkId(position);
            const uint32_t chunkSize = scenario.GetChunkSize(id);
            // Checked before the buffer is made, so a crafted size cannot demand a huge
            // allocation.
            if (chunkSize > size) {
                qv_fuzz::Fail("lnk_container", "a chunk is larger than the file");
            }
            // Eight guard bytes follow the chunk: for a size of 100, bytes 100 to 107 must still
            // hold 0xA5 after the read. The span passed covers them too, so an overrun lands
            // inside this buffer.
            qv_fuzz::Bytes out(chunkSize + 8, 0xA5);
            if (scenario.ReadChunk(id, out) &&
                !std::all_of(out.end() - 8, out.end(), [](uint8_t b) { return b == 0xA5; })) {
                qv_fuzz::Fail("lnk_container", "a chunk read wrote past its size");
            }
            // A zero-size chunk is left out because chunkSize - 1 would wrap to the largest 32-bit
            // value.
            if (chunkSize > 0 && scenario.ReadChunk(id, std::span<uint8_t>(out.data(), chunkSize - 1))) {
                qv_fuzz::Fail("lnk_container", "a buffer smaller than the chunk was accepted");
            }
        }
    }
    return 0;
}
