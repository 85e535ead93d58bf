#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "event/event_script.h"
#include "game/tests/game_fixture.h"
#include "tools/qvdata/event_compiler.h"

// The game test's engine and temporary folders, the small world, an empty event system, and
// recorders in place of the message window, the sound and the scene: what was shown, played
// and asked, and the answers the script gets.
class EventTest : public GameTest {
public:
    struct Record {
        std::vector<std::string> shown; // "speaker:text", "text:...", "ask:...", "results:title|line|..."
        std::vector<int> sounds;        // sound id * 100 + channel
        std::vector<int> managedSounds; // sounds on the channels the sound manager picks
        std::vector<int> bgm;           // tracks played; -fade for fades
        std::vector<int> answers;       // yes/no answers taken from the front (empty: no)
        std::vector<int> choices;       // choice answers taken from the front (0-based; empty: 0)
        int playingChannels = 0;        // bits 6-9: channels that report playing
        int channelVolume[66] = {};
        uint32_t clock = 0;
        int waitedFrames = 0;
        std::vector<int> backgrounds; // queued background pictures, -1 for a fade out
        int dims = 0;                 // dims begun and not yet ended
        int dimEnds = 0;              // ends of a dim, with or without a begin
        uint32_t busyUntil = 0;       // the scene's layers move until this clock
        bool spectator = false;
        std::vector<int> skipButton;    // 1 shown, 0 hidden, in order
        int eventWindows = 0;           // sole windows open
        std::vector<int> speakers;      // portraits highlighted
        std::vector<std::string> scene; // "move:P/S/M", "shake:P", "effect:T", "effectend:T", "mapcity:C/F", "label:C"
    };

protected:
    void SetUp() override;
    void TearDown() override;

    // Compiles and runs one block in plain mode; false (with the compiler's error) when it does not
    // compile.
    ::testing::AssertionResult Run(const std::string& source, CEventScriptPlayer* player = nullptr);
    // Compiles a whole event source and writes its pair into the program's (or documents') event
    // folder.
    ::testing::AssertionResult InstallEventSource(const std::string& source, bool userFolder = false);
    void WriteEventFile(const std::string& name, const std::vector<uint8_t>& bytes, bool userFolder = false);

    std::filesystem::path m_userDir;

    static Record& Rec();
};
