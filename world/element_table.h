#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "world/chunk_source.h"
#include "world/element.h"
#include "world/save_block.h"

// A plain table: N entities over N records of Bytes bytes, filled from chunk ChunkId (-1: none),
// saved as one block when Saved.
template <class TEntity, int N, int Bytes, int ChunkId, bool Saved> class CTable : public CElement {
public:
    static constexpr int kCapacity = N;
    static constexpr int kRecordBytes = Bytes;
    static constexpr int kChunkId = ChunkId;
    static constexpr int kBlockBytes = N * Bytes;

    // Bound at once, so no entity ever holds a null record.
    CTable() { BindAll(); }
    CTable(const CTable&) = delete;
    CTable& operator=(const CTable&) = delete;

    void Reset() override { BindAll(); }
    int ReadScenario(IScenarioChunkSource& file) override
    {
        if constexpr (ChunkId < 0) {
            (void)file;
            return 0;
        } else {
            return ReadChunkIntoBlock(file, ChunkId, Block(), TableName());
        }
    }
    bool WriteSave(ISaveBlockSink& out) override
    {
        if constexpr (Saved) {
            return out.WriteBlock(Block());
        } else {
            (void)out;
            return true;
        }
    }
    bool ReadSave(ISaveBlockSource& in) override
    {
        if constexpr (Saved) {
            return in.ReadBlock(Block());
        } else {
            (void)in;
            return true;
        }
    }

    // Unsigned compare: -1 and every negative index give none.
    TEntity* At(int index) { return unsigned(index) < unsigned(N) ? &m_objects[index] : nullptr; }
    const TEntity* At(int index) const { return unsigned(index) < unsigned(N) ? &m_objects[index] : nullptr; }
    TEntity& Object(int index) { return m_objects[index]; }
    std::span<uint8_t> Block() { return {m_records.get(), size_t(kBlockBytes)}; }
    std::span<const uint8_t> Block() const { return {m_records.get(), size_t(kBlockBytes)}; }
    uint8_t* RecordBytes(int index) { return m_records.get() + size_t(index) * Bytes; }
    // Zeroes record index, for a record built up field by field.
    void ClearRecord(int index)
    {
        if (unsigned(index) < unsigned(N)) {
            std::fill_n(RecordBytes(index), Bytes, uint8_t(0));
        }
    }

    // Copies the whole block out or in; a null buffer does nothing.
    void CopyRecordsTo(uint8_t* buffer) const
    {
        if (buffer != nullptr) {
            std::copy(m_records.get(), m_records.get() + kBlockBytes, buffer);
        }
    }
    void CopyRecordsFrom(const uint8_t* buffer)
    {
        if (buffer != nullptr) {
            std::copy(buffer, buffer + kBlockBytes, m_records.get());
        }
    }

protected:
    virtual const char* TableName() const { return "table"; }
    void BindAll()
    {
        for (int i = 0; i < N; ++i) {
            m_objects[i].BindRecord(RecordBytes(i));
        }
    }

    std::array<TEntity, N> m_objects;
    // One fixed block, taken once at construction and never resized; kept out of the object so
    // the world object that derives from every table stays small.
    std::unique_ptr<uint8_t[]> m_records{new uint8_t[size_t(N) * Bytes]()};
};

// A counted table: 256 records, of which the chunk (or the online data) loaded some; the getter
// also stops at Bound and at the loaded count. Saves count x Bytes.
template <class TEntity, int Bytes, int ChunkId, int Bound>
class CCountedTable : public CTable<TEntity, 256, Bytes, ChunkId, true> {
    using Base = CTable<TEntity, 256, Bytes, ChunkId, true>;

public:
    static constexpr int kGetterBound = Bound;

    int ReadScenario(IScenarioChunkSource& file) override;
    bool WriteSave(ISaveBlockSink& out) override { return out.WriteBlock(LoadedBlock()); }
    bool ReadSave(ISaveBlockSource& in) override { return in.ReadBlock(LoadedBlock()); }

    TEntity* At(int index)
    {
        if (unsigned(index) > unsigned(Bound) || index >= m_count) {
            return nullptr;
        }
        return &this->m_objects[index];
    }
    int GetCount() const { return m_count; }
    // Refuses (false, count unchanged) a negative count or one past the capacity.
    bool SetCount(int count);

protected:
    std::span<uint8_t> LoadedBlock() { return this->Block().first(size_t(m_count) * Bytes); }

    int m_count = 0;
};

template <class TEntity, int Bytes, int ChunkId, int Bound>
int CCountedTable<TEntity, Bytes, ChunkId, Bound>::ReadScenario(IScenarioChunkSource& file)
{
    const int result = ReadChunkIntoBlock(file, ChunkId, this->Block(), this->TableName());
    if (result != 0) {
        m_count = int(file.GetChunkSize(ChunkId) / Bytes);
    }
    return result;
}

template <class TEntity, int Bytes, int ChunkId, int Bound>
bool CCountedTable<TEntity, Bytes, ChunkId, Bound>::SetCount(int count)
{
    if (count < 0 || count > 256) {
        LogTableRefusal(this->TableName(), "count " + std::to_string(count) + " out of 0-256, refused");
        return false;
    }
    m_count = count;
    return true;
}

// The sum of a value over the first count entries of a list of entities.
template <typename T, typename Value> int SumOver(T* const* items, int count, Value value)
{
    int total = 0;
    for (int i = 0; i < count; ++i) {
        total += value(*items[i]);
    }
    return total;
}
