#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "world/record_bits.h"

class IScenarioChunkSource;
class ISaveBlockSink;
class ISaveBlockSource;

// Base of every entity: a handle onto one packed record owned by its table.
class CObject {
public:
    virtual ~CObject() = default;
    virtual int GetTypeId() const = 0;
    // Does the object denote a live record.
    virtual bool IsValid() const { return true; }

    uint8_t* GetRecord() const { return m_record; }
    bool IsBound() const { return m_record != nullptr; }
    void BindRecord(uint8_t* record) { m_record = record; }

protected:
    CRecordView R() const { return CRecordView(m_record); }

    uint8_t* m_record = nullptr;
};

// Base of every table.
class CElement {
public:
    virtual ~CElement() = default;
    // Binds entity i to record i; the records are not touched.
    virtual void Reset() = 0;
    // Reads this table's chunk; nonzero on success.
    virtual int ReadScenario(IScenarioChunkSource& file) = 0;
    virtual bool WriteSave(ISaveBlockSink& out) = 0;
    virtual bool ReadSave(ISaveBlockSource& in) = 0;
    virtual int OnMonthStart() { return 0; }
};

// Reads chunk id into the front of block. A chunk larger than the block is refused with a log
// line and nothing is read; returns the reader's result.
void LogTableRefusal(const char* what, const std::string& detail);

int ReadChunkIntoBlock(IScenarioChunkSource& file, int id, std::span<uint8_t> block, const char* what);
