#pragma once

#include <cstdint>
#include <fstream>
#include <map>
#include <span>
#include <string>
#include <vector>

namespace qvtool {

// The resources made so far, kept in a file instead of in memory: the packs are over a gigabyte,
// and the build would otherwise hold them whole, twice over while a pack is laid out.
class CResourceSpill {
public:
    CResourceSpill() = default;
    ~CResourceSpill();
    CResourceSpill(const CResourceSpill&) = delete;
    CResourceSpill& operator=(const CResourceSpill&) = delete;

    // Makes the file (replacing one of that name); false with the reason in error.
    bool Open(const std::string& path, std::string& error);

    // Moves the bytes of every resource in the two maps into the file; the compressed ones are
    // compressed as their pack holds them. Their ids stay in the maps with no bytes, so that a
    // later maker still finds them taken; such a stand-in is passed over by the next call. A later
    // resource of an id replaces the earlier one, and a compressed resource is written in place of
    // a stored one of the same id, as when the maps were written whole.
    bool Take(std::map<int, std::vector<uint8_t>>& stored, std::map<int, std::vector<uint8_t>>& compressed,
              std::string& error);

    // A stored resource written a piece at a time, never whole in memory: begun, appended in
    // order, bytes already appended rewritten in place, and ended; it then counts as one Take
    // moved. Take is refused while one is open.
    bool BeginStored(int id, std::string& error);
    bool AppendStored(std::span<const uint8_t> bytes, std::string& error);
    bool RewriteStored(uint64_t at, std::span<const uint8_t> bytes, std::string& error);
    bool EndStored(std::string& error);

    // The ids whose resource came with no bytes, in each map.
    std::map<int, std::vector<uint8_t>> EmptyStored() const { return EmptyOf(m_stored); }
    std::map<int, std::vector<uint8_t>> EmptyCompressed() const { return EmptyOf(m_compressed); }

    // The seven resource packs into dir, every id in place (an id never made is an empty entry),
    // each entry copied from the file a piece at a time.
    bool WritePacks(const std::string& dir, std::string& error);

    // Closes and removes the file.
    void Close();

private:
    // The file is open and no resource is half written.
    bool IsReadyForAResource(std::string& error) const;
    struct Entry {
        uint64_t offset = 0;
        uint64_t size = 0;
        bool empty = false; // no bytes were given (a compressed one still has its header)
    };

    bool Append(std::map<int, Entry>& entries, int id, const std::vector<uint8_t>& bytes, bool empty,
                std::string& error);
    const Entry* Find(int id) const;
    static std::map<int, std::vector<uint8_t>> EmptyOf(const std::map<int, Entry>& entries);

    std::string m_path;
    std::fstream m_file;
    uint64_t m_end = 0;
    int m_streamId = -1; // the stored resource being written a piece at a time, -1 when none
    uint64_t m_streamStart = 0;
    std::map<int, Entry> m_stored;
    std::map<int, Entry> m_compressed;
};

} // namespace qvtool
