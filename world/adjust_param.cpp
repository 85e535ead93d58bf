/*
 * Holds the one table of balance parameters and the two ways to fill it, from a file chunk or from
 * an online block. Readers elsewhere go through GetAdjustParamValue by index.
 */
#include "world/adjust_param.h"

#include <algorithm>
#include <string>

#include "platform/err_log_file.h"
#include "world/chunk_source.h"
#include "world/game_files_port.h"

namespace {

CAdjustParamElement s_params;

} // namespace

CAdjustParamElement* GetAdjustParamTable()
{
    return &s_params;
}

// A missing parameter reads as 0, so code that divides by a value has to guard against zero
// itself.
int GetAdjustParamValue(int index)
{
    const CAdjustParam* param = s_params.GetAdjustParam(index);
    return param == nullptr ? 0 : param->GetValue();
}

void CAdjustParamElement::ClearAll()
{
    std::fill(Block().begin(), Block().end(), uint8_t(0));
    m_onlineCount = 0;
    BindAll();
}

int CAdjustParamElement::ReadScenario(IScenarioChunkSource& file)
{
    // Read into a copy first: a short or failed read leaves the parameters as they were.
    std::array<uint8_t, kBlockBytes> block{};
    const int result = ReadChunkIntoBlock(file, 127, block, TableName());
    if (result == 0) {
        return 0;
    }
    GetGameFilesPort().DecodeAdjustParams(block);
    const size_t size = file.GetChunkSize(127);
    // Copies just the chunk's own size, so a chunk shorter than the block leaves the records
    // behind it unchanged.
    std::copy(block.begin(), block.begin() + std::ptrdiff_t(size), Block().begin());
    return result;
}

int CAdjustParamElement::Load(IScenarioChunkSource& file)
{
    BindAll();
    return ReadScenario(file);
}

bool OverwriteAdjustParams(int byteSize, CAdjustParamElement* table, const uint8_t* data)
{
    // The header is skipped: 104 bytes leave 80, which is 10 records of 8 bytes.
    const int n = byteSize - 24;
    if (table == nullptr || data == nullptr || n < 0 || n > CAdjustParamElement::kBlockBytes) {
        LogLine(("balance parameters: online block of " + std::to_string(byteSize) + " bytes refused\n").c_str());
        return false;
    }
    std::span<uint8_t> block = table->Block();
    std::copy(data + 24, data + 24 + n, block.begin());
    table->SetOnlineCount(n / 8);
    return true;
}
