/*
 * Keeps finished resources in one growing working file and remembers where each lies. Take adds
 * whole resources, while BeginStored, AppendStored, RewriteStored and EndStored write one in
 * pieces; both routes append at m_end, and the stream id keeps them from interleaving. WritePacks
 * then reads the entries back in id order and copies them into the packs at the offsets the layout
 * gives. Open must come first, and Close, which the destructor also calls, deletes the file and
 * forgets the entries.
 */
#include "tools/qvdata/resource_spill.h"

#include <algorithm>
#include <filesystem>
#include <span>

#include "platform/resources/resource_ids.h"
#include "tools/pack/pack_writer.h"
#include "tools/pack/resource_compressor.h"

namespace qvtool {

namespace fs = std::filesystem;

namespace {

// Writes at most 4096 bytes at a time, so 10000 zeros go out as 4096, 4096 and 1808. A failed
// stream ends the loop, and the caller finds the failure by testing the stream.
void WriteZeros(std::ofstream& out, uint64_t count)
{
    static const char kZeros[4096] = {};
    for (; count > 0 && out;) {
        const uint64_t n = std::min<uint64_t>(count, sizeof(kZeros));
        out.write(kZeros, std::streamsize(n));
        count -= n;
    }
}

} // namespace

CResourceSpill::~CResourceSpill()
{
    Close();
}

bool CResourceSpill::Open(const std::string& path, std::string& error)
{
    // A file still open from before is removed and its entries dropped, since their offsets would
    // mean nothing in the new one.
    Close();
    m_file.open(path, std::ios::binary | std::ios::in | std::ios::out | std::ios::trunc);
    if (!m_file) {
        error = "cannot create " + path;
        return false;
    }
    m_path = path;
    return true;
}

void CResourceSpill::Close()
{
    if (m_file.is_open()) {
        m_file.close();
    }
    // The path is set only after a successful open, so a file that could not be created is not
    // removed. The error code overload does not throw, which matters in the destructor.
    if (!m_path.empty()) {
        std::error_code ec;
        fs::remove(m_path, ec);
        m_path.clear();
    }
    m_end = 0;
    m_streamId = -1;
    m_stored.clear();
    m_compressed.clear();
}

bool CResourceSpill::Append(std::map<int, Entry>& entries, int id, const std::vector<uint8_t>& bytes, bool empty,
                            std::string& error)
{
    // The stream may have been left elsewhere by a rewrite, so the position is set before every
    // write.
    m_file.seekp(std::streamoff(m_end));
    m_file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!m_file) {
        error = "cannot write " + m_path;
        return false;
    }
    // Recorded only after the write succeeded. When an id comes again, its entry is pointed at the
    // new bytes; the old ones stay in the file, unreferenced.
    entries[id] = {m_end, bytes.size(), empty};
    m_end += bytes.size();
    return true;
}

bool CResourceSpill::IsReadyForAResource(std::string& error) const
{
    if (!m_file.is_open()) {
        error = "the resource file is not open";
        return false;
    }
    if (m_streamId >= 0) {
        error = "resource " + std::to_string(m_streamId) + " is still being written";
        return false;
    }
    return true;
}

bool CResourceSpill::Take(std::map<int, std::vector<uint8_t>>& stored, std::map<int, std::vector<uint8_t>>& compressed,
                          std::string& error)
{
    if (!IsReadyForAResource(error)) {
        return false;
    }
    for (auto& [id, bytes] : stored) {
        if (bytes.empty() && m_stored.count(id) != 0) {
            continue; // the stand-in of one already taken
        }
        if (!Append(m_stored, id, bytes, bytes.empty(), error)) {
            return false;
        }
        // Swapping with a temporary gives the memory back, where clear would keep the capacity;
        // the key stays in the map.
        std::vector<uint8_t>().swap(bytes);
    }
    for (auto& [id, bytes] : compressed) {
        if (bytes.empty() && m_compressed.count(id) != 0) {
            continue;
        }
        // The entry's size is the compressed one, but its empty flag tells of the bytes given
        // before compression.
        if (!Append(m_compressed, id, qvpack::CompressResource(bytes), bytes.empty(), error)) {
            return false;
        }
        std::vector<uint8_t>().swap(bytes);
    }
    return true;
}

bool CResourceSpill::BeginStored(int id, std::string& error)
{
    if (!IsReadyForAResource(error)) {
        return false;
    }
    m_streamId = id;
    // Everything from here to m_end belongs to the open resource, whose size is not known until
    // EndStored.
    m_streamStart = m_end;
    return true;
}

bool CResourceSpill::AppendStored(std::span<const uint8_t> bytes, std::string& error)
{
    if (m_streamId < 0) {
        error = "no resource is being written";
        return false;
    }
    m_file.seekp(std::streamoff(m_end));
    m_file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!m_file) {
        error = "cannot write " + m_path;
        return false;
    }
    m_end += bytes.size();
    return true;
}

bool CResourceSpill::RewriteStored(uint64_t at, std::span<const uint8_t> bytes, std::string& error)
{
    if (m_streamId < 0) {
        error = "no resource is being written";
        return false;
    }
    // Compares by subtraction so that a huge offset cannot wrap around. With 100 bytes appended,
    // 20 bytes at 90 are refused because only 10 remain.
    if (at > m_end - m_streamStart || bytes.size() > m_end - m_streamStart - at) {
        error = "resource " + std::to_string(m_streamId) + ": a rewrite past its end";
        return false;
    }
    // The offset counts from the resource's own start; m_end does not move, so the next append
    // still continues at the end.
    m_file.seekp(std::streamoff(m_streamStart + at));
    m_file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!m_file) {
        error = "cannot write " + m_path;
        return false;
    }
    return true;
}

bool CResourceSpill::EndStored(std::string& error)
{
    if (m_streamId < 0) {
        error = "no resource is being written";
        return false;
    }
    // Only now does the resource get an entry, replacing an earlier stored one of its id.
    m_stored[m_streamId] = {m_streamStart, m_end - m_streamStart, m_end == m_streamStart};
    m_streamId = -1;
    return true;
}

std::map<int, std::vector<uint8_t>> CResourceSpill::EmptyOf(const std::map<int, Entry>& entries)
{
    std::map<int, std::vector<uint8_t>> empty;
    for (const auto& [id, entry] : entries) {
        if (entry.empty) {
            // Indexing alone creates the key with an empty vector.
            empty[id];
        }
    }
    return empty;
}

const CResourceSpill::Entry* CResourceSpill::Find(int id) const
{
    // Looking here first is what makes a compressed resource win over a stored one of the same id.
    if (auto it = m_compressed.find(id); it != m_compressed.end()) {
        return &it->second;
    }
    auto it = m_stored.find(id);
    return it != m_stored.end() ? &it->second : nullptr;
}

bool CResourceSpill::WritePacks(const std::string& dir, std::string& error)
{
    if (!m_file.is_open()) {
        error = "the resource file is not open";
        return false;
    }
    // Pushes out bytes still buffered from writing before the file is read back.
    m_file.flush();
    std::vector<char> buffer(1 << 20);
    for (int pack = 0; pack < kResourcePackCount; ++pack) {
        std::vector<const Entry*> entries;
        std::vector<uint64_t> sizes;
        for (int id = kResourcePackBounds[pack]; id < kResourcePackBounds[pack + 1]; ++id) {
            const Entry* entry = Find(id);
            entries.push_back(entry);
            // An id without a resource still takes a place with size 0, so index k in the pack
            // stays id minus the pack's first id.
            sizes.push_back(entry != nullptr ? entry->size : 0);
        }
        const qvpack::PackLayout layout = qvpack::LayOutPack(sizes, qvpack::CPackWriter::kDefaultBlockSize);
        const std::string path = (fs::path(dir) / kResourcePackNames[pack]).string();
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(layout.head.data()), std::streamsize(layout.head.size()));
        uint64_t at = layout.head.size();
        for (size_t k = 0; k < entries.size() && out; ++k) {
            // Fills the gap up to the entry's laid-out offset. The subtraction is unsigned, so the
            // offsets must never run backwards.
            WriteZeros(out, layout.offsets[k] - at);
            at = layout.offsets[k];
            if (entries[k] == nullptr) {
                continue;
            }
            m_file.seekg(std::streamoff(entries[k]->offset));
            // Goes through the 1 MiB buffer, so an entry larger than that never lies whole in
            // memory.
            for (uint64_t left = entries[k]->size; left > 0 && out;) {
                const uint64_t n = std::min<uint64_t>(left, buffer.size());
                if (!m_file.read(buffer.data(), std::streamsize(n))) {
                    error = "cannot read " + m_path;
                    return false;
                }
                out.write(buffer.data(), std::streamsize(n));
                left -= n;
            }
            at += entries[k]->size;
        }
        WriteZeros(out, layout.total - at);
        // One test covers a pack that could not be opened as well as a write that failed on the
        // way, since each loop stops once the stream has failed.
        if (!out) {
            error = "cannot write " + path;
            return false;
        }
    }
    return true;
}

} // namespace qvtool
