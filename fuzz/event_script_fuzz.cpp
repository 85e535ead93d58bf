// A script block as the event run plays it: the condition in all-of mode, then the body, over the
// default world, with the message window, the sound and the scene answered by silent stand-ins. A
// crafted length, nesting, text or reference must end the block (the event fails), never read
// outside the block or wrap into a trap.
#include <algorithm>

#include "event/event_file.h"
#include "event/event_script.h"
#include "event/tests/scripted_event_presenter.h"
#include "fuzz/fuzz_support.h"
#include "game/game.h"
#include "world/game_data.h"

namespace {

// The scripts' only clock: it moves 16 ms with each frameStep and not with real time, so a run
// repeats exactly and waits cost nothing. It is not set back between inputs.
uint32_t s_clock = 0;

// Static because SetEventPresenter receives its address and the scripts use it for the rest of the
// process.
CScriptedEventPresenter s_presenter;

// Answers every hook at once, without a window or a device, so that no script command has to wait
// for a player.
void SilentHooks()
{
    CScriptedEventPresenter& h = s_presenter;
    h.isLeaveRequested = [] { return false; };
    h.getClockMs = [] { return s_clock; };
    h.frameStep = [] { s_clock += 16; };
    h.isSpectatorMode = [] { return false; };
    // Reading the first character makes a bad text pointer show up here, though the rest of the
    // text is not walked.
    h.showSpeech = [](int, const char*, const char* text, int) { qv_fuzz::Keep(uint32_t(text[0])); };
    h.askSpeakerYesNo = [](int, const char*) { return int(s_clock & 1); };
    h.showText = [](const char* text, int) { qv_fuzz::Keep(uint32_t(text[0])); };
    h.askYesNo = [](const char*) { return int(s_clock & 1); };
    h.askSkipQuestion = [](const char*) { return 0; };
    h.showSkipButton = [](int) {};
    h.openEventWindow = [] {};
    h.closeEventWindow = [] {};
    // The count > 1 test keeps the modulus above zero; with one choice or none the answer is 0.
    h.choose = [](const char* const*, int count) { return count > 1 ? int(s_clock % uint32_t(count - 1)) : 0; };
    h.closeMessage = [] {};
    h.waitForInput = [](int) { return true; };
    h.showResults = [](const char*, const char* const*, int) {};
    h.playSoundOnChannel = [](int, int) { return true; };
    // No channel ever reports that it is playing, so a script that looks for the end of a sound
    // finds it ended.
    h.isSoundChannelPlaying = [](int) { return false; };
    h.stopSoundChannel = [](int, int) {};
    h.getSoundChannelVolume = [](int) { return 100; };
    h.setSoundChannelVolume = [](int, int) {};
    h.stopVoiceChannels = [](int) {};
    h.playSound = [](int) {};
    h.getCurrentBgm = [] { return -1; };
    h.playBgm = [](int) {};
    h.fadeOutBgm = [](int) {};
    h.setBgmBranchKey = [](int) {};
    h.showPicture = [](int, int, int) {};
    h.hidePicture = [](int) {};
    h.showPortrait = [](int, int) {};
    h.hidePortrait = [](int) {};
    h.setPortraitLayout = [](int) {};
    h.movePortrait = [](int, int, int) {};
    h.holdPortrait = [](int, int) {};
    h.shakePortrait = [](int, int, int) {};
    h.stopPortrait = [](int) {};
    h.startEffect = [](int, int) {};
    h.endEffect = [](int) {};
    h.stopEffects = [] {};
    h.setMapCityForce = [](int, int) {};
    h.addMapLabel = [](int, int) {};
    h.removeMapLabel = [](int) {};
    h.highlightSpeaker = [](int) {};
    h.showBackground = [](int) {};
    h.beginScene = [] {};
    h.endScene = [] {};
    h.dimScene = [](int) {};
    SetEventPresenter(&s_presenter);
}

// The saved default world that every input starts from.
struct Baseline {
    qv_fuzz::Bytes world;
};

Baseline& Start()
{
    // The order counts: the engine must run before the game is reset and the world loaded, and the
    // snapshot is taken last so that it holds the loaded world. It is never freed, as the inputs
    // share it to the end.
    static Baseline* s_baseline = [] {
        qv_fuzz::StartEngine();
        ResetGameForTests();
        qv_fuzz::LoadDefaultWorld();
        SilentHooks();
        auto* baseline = new Baseline();
        baseline->world = GetGameData()->WriteSaveBuffer();
        return baseline;
    }();
    return *s_baseline;
}

// Runs the same bytes twice, first as a condition and then as a body, so one input covers both
// ways of reading a block. An empty input is allowed and gives an empty range.
void RunBlock(const uint8_t* data, size_t size)
{
    ResetEventScriptState();
    ResetEventRunState(s_clock);
    SetEventSceneFlags(0);
    // The block in its own buffer, so reading one byte past it is the sanitizer's to see.
    const std::vector<uint8_t> block(data, data + size);
    // Cleared before each of the two runs, or a fault raised by the condition would still stand
    // when the body starts.
    ClearScriptFault();
    CEventScriptPlayer condition;
    condition.mode = kModeAllOf;
    condition.measure = 1;
    const int passed = RunEventBlockWithMode(condition, block.data(), block.data() + block.size());
    // The condition run measures the block as it goes. A count equal to the block's size is fine;
    // a negative or larger one means the player counted bytes that are not there.
    if (condition.byteCount < 0 || size_t(condition.byteCount) > block.size()) {
        qv_fuzz::Fail("event_script", "a block measured more bytes than it holds");
    }
    ClearScriptFault();
    // The condition may have changed the scene flags, so the body gets them at zero again.
    SetEventSceneFlags(0);
    CEventScriptPlayer body;
    RunEventBlockWithMode(body, block.data(), block.data() + block.size());
    // Looked at once, after both runs. One level above the limit is accepted, so the check fires
    // from kScriptNestingLimit + 2 on.
    if (GetDeepestNesting() > kScriptNestingLimit + 1) {
        qv_fuzz::Fail("event_script", "blocks nested past the limit");
    }
    qv_fuzz::Keep(uint32_t(passed));
}

} // namespace

// The compiler's output for the default events: every script block of every default script file,
// unscrambled by the game's own reader.
std::vector<qv_fuzz::Bytes> qv_fuzz::Seeds()
{
    Start();
    std::vector<Bytes> seeds;
    std::error_code ec;
    // StartEngine makes no "event" folder among the module's subfolders, and WriteFile does not
    // create one.
    std::filesystem::create_directories(ModuleFolder() / "event", ec);
    for (const auto& entry : std::filesystem::directory_iterator(DataFolder() / "event", ec)) {
        if (entry.path().extension() != ".SES") {
            continue;
        }
        const std::string name = entry.path().filename().string();
        const int64_t id = ParseEventFileName(name.c_str());
        // Leaves out names that do not parse to an id and files whose local number is not 0.
        if (id < 0 || GetEventFileLocalNumber(uint32_t(id)) != 0) {
            continue;
        }
        // The script has to lie in the module folder before LoadBlock, which is given only an id
        // and an index, no path.
        WriteFile(ModuleFolder() / "event" / name, ReadFile(entry.path()));
        CScriptFile scripts;
        // The first index that does not load ends the file; there is no count to go by.
        for (uint32_t index = 0; scripts.LoadBlock(uint32_t(id), index) != 0; ++index) {
            seeds.emplace_back(scripts.GetBlock(), scripts.GetBlock() + scripts.GetBlockLength());
        }
    }
    // Sorting puts equal blocks side by side, which std::unique needs, and gives the seeds an
    // order that does not depend on the directory listing.
    SortSeeds(seeds);
    seeds.erase(std::unique(seeds.begin(), seeds.end()), seeds.end());
    return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Baseline& baseline = Start();
    // A script can change the world, so it is put back before each input; otherwise a failure
    // could depend on the inputs run earlier and would not replay alone.
    if (!GetGameData()->ReadSaveBuffer(baseline.world)) {
        qv_fuzz::Fail("event_script", "the baseline world does not load back");
    }
    RunBlock(data, size);
    return 0;
}
