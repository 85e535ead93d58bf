#pragma once

#include <cstdint>
#include <span>

#include "world/element_table.h"

constexpr int kAdjustParamCount = 518;

// One balance parameter: word 1 holds the value.
class CAdjustParam : public CObject {
public:
    int GetTypeId() const override { return 32; }
    int GetValue() const { return R().SignedWord(1); }
    void SetValue(int v) { R().SetWord(1, uint32_t(v)); }
    void SetIndex(int i) { R().SetWord(0, uint32_t(ClampRange(i, 0, kAdjustParamCount - 1))); }
};

// The separate global of balance parameters: loaded once, never saved.
class CAdjustParamElement : public CTable<CAdjustParam, kAdjustParamCount, 8, 127, false> {
public:
    // Reads chunk 127 of the balance-parameter file and runs the installed second pass
    // (the balance key) over it; a failed read leaves the table as it was.
    int Load(IScenarioChunkSource& file);
    int ReadScenario(IScenarioChunkSource& file) override;
    CAdjustParam* GetAdjustParam(int index) { return At(index); }
    int GetOnlineCount() const { return m_onlineCount; }
    void SetOnlineCount(int n) { m_onlineCount = n; }
    void ClearAll();

protected:
    const char* TableName() const override { return "balance parameters"; }

private:
    int m_onlineCount = 0;
};

CAdjustParamElement* GetAdjustParamTable();
int GetAdjustParamValue(int index);
// The online replacement: a 24-byte header, then up to 4,144 bytes of records.
bool OverwriteAdjustParams(int byteSize, CAdjustParamElement* table, const uint8_t* data);
inline bool LoadAdjustParams(int byteSize, CAdjustParamElement* table, const uint8_t* data)
{
    return OverwriteAdjustParams(byteSize, table, data);
}

// The second pass the balance-parameter chunk needs after the file reader's own is
// IGameFilesPort::DecodeAdjustParams (the data scrambler with the balance key).
