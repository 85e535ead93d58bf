#pragma once

#include <cstdint>
#include <memory>
#include <span>

class IScenarioChunkSource;

// The game's files as the world loads them: the scenario reader, the scenario choice and the
// balance chunk's second pass. game/ gives them; without them no scenario opens.
class IGameFilesPort {
public:
    virtual ~IGameFilesPort() = default;
    // None: no object.
    virtual std::unique_ptr<IScenarioChunkSource> OpenScenario(int number) = 0;
    // Whether scenario n may be loaded (scenario 0 always may). None: false.
    virtual bool IsScenarioAvailable(int number) = 0;
    // The second pass of the balance-parameter chunk (the scrambler with the balance key).
    virtual void DecodeAdjustParams(std::span<uint8_t> block) = 0;
};

IGameFilesPort& GetGameFilesPort();
void SetGameFilesPort(IGameFilesPort* port);
