/*
 * Keeps one process-wide port pointer, and while it is null GetGameFilesPort returns a fallback
 * that opens nothing, refuses all scenarios, 0 included, and leaves the balance block as it was,
 * logging each operation once.
 */
#include "world/game_files_port.h"

#include <set>
#include <string>

#include "platform/err_log_file.h"
#include "world/chunk_source.h"

namespace {

void LogNone(const char* operation)
{
    static std::set<std::string> s_logged;
    if (s_logged.insert(operation).second) {
        LogLine(
            ("game files port: " + std::string(operation) + " with no port set; the none answer is taken\n").c_str());
    }
}

class CNoneGameFilesPort final : public IGameFilesPort {
public:
    std::unique_ptr<IScenarioChunkSource> OpenScenario(int) override
    {
        LogNone("OpenScenario");
        return nullptr;
    }
    bool IsScenarioAvailable(int) override
    {
        LogNone("IsScenarioAvailable");
        return false;
    }
    void DecodeAdjustParams(std::span<uint8_t>) override { LogNone("DecodeAdjustParams"); }
};

CNoneGameFilesPort s_none;
IGameFilesPort* s_port = nullptr;

} // namespace

IGameFilesPort& GetGameFilesPort()
{
    return s_port != nullptr ? *s_port : s_none;
}

void SetGameFilesPort(IGameFilesPort* port)
{
    // The pointer is borrowed: the port must outlive its use here, and passing null brings the
    // fallback back.
    s_port = port;
}
