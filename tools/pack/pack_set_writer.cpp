/*
 * Collects resources by id and sorts them into packs only when one is built. The setters copy the
 * bytes and a flag; BuildPack feeds one pack's id range to a CPackWriter, which does the
 * compressing, and WriteFiles repeats that for every pack.
 */
#include "tools/pack/pack_set_writer.h"

#include "platform/resources/resource_ids.h"

namespace qvpack {

// MapResourceId serves only as the range check here. Setting an id again, through either setter,
// replaces the earlier entry.
bool CPackSetWriter::SetCompressed(int id, std::span<const uint8_t> data)
{
    if (!MapResourceId(id, nullptr, nullptr)) {
        return false;
    }
    m_entries[id] = {true, std::vector<uint8_t>(data.begin(), data.end())};
    return true;
}

bool CPackSetWriter::SetStored(int id, std::span<const uint8_t> bytes)
{
    if (!MapResourceId(id, nullptr, nullptr)) {
        return false;
    }
    m_entries[id] = {false, std::vector<uint8_t>(bytes.begin(), bytes.end())};
    return true;
}

std::vector<uint8_t> CPackSetWriter::BuildPack(int pack) const
{
    CPackWriter writer(m_blockSize);
    for (int id = kResourcePackBounds[pack]; id < kResourcePackBounds[pack + 1]; ++id) {
        auto it = m_entries.find(id);
        if (it == m_entries.end()) {
            // The empty entry keeps positions in step: entry k of the pack is id
            // kResourcePackBounds[pack] + k.
            writer.AddStored({});
        } else if (it->second.compressed) {
            writer.AddCompressed(it->second.bytes);
        } else {
            writer.AddStored(it->second.bytes);
        }
    }
    return writer.Build();
}

bool CPackSetWriter::WriteFiles(const std::string& folder) const
{
    for (int pack = 0; pack < kResourcePackCount; ++pack) {
        // Stops at the first failure; packs already written stay on disk.
        if (!WriteBytes(folder + kResourcePackNames[pack], BuildPack(pack))) {
            return false;
        }
    }
    return true;
}

} // namespace qvpack
