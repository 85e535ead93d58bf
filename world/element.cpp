/*
 * Loads a scenario chunk into a table's record block after checking that it fits, and writes the
 * tables' refusal lines to the log.
 */
#include "world/element.h"

#include <string>

#include "platform/err_log_file.h"
#include "world/chunk_source.h"

int ReadChunkIntoBlock(IScenarioChunkSource& file, int id, std::span<uint8_t> block, const char* what)
{
    const uint32_t size = file.GetChunkSize(id);
    // Gives 0 like a refusal, but without a log line.
    if (size == 0) {
        return 0;
    }
    if (size > block.size()) {
        const std::string line = std::string("scenario: chunk ") + std::to_string(id) + " (" + what + ") of " +
                                 std::to_string(size) + " bytes exceeds its table of " + std::to_string(block.size()) +
                                 " bytes, refused\n";
        LogLine(line.c_str());
        return 0;
    }
    // A shorter chunk is accepted; the reader is handed just that many bytes of the block.
    return file.ReadChunk(id, block.first(size)) ? 1 : 0;
}

void LogTableRefusal(const char* what, const std::string& detail)
{
    const std::string line = std::string(what) + ": " + detail + "\n";
    LogLine(line.c_str());
}
