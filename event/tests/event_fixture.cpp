/*
 * Replaces the message window, sound and scene with handlers that write into one record, and gives
 * tests a small world and temporary event folders. SetUp clears the record, builds the world and
 * then installs the handlers; script commands reach them through the shared scripted presenter and
 * take their answers from queues in the same record. Run plays a compiled block from memory, while
 * InstallEventSource writes files for the event system to find. Time is simulated: the handlers
 * advance the clock only in the frame step and the input wait.
 */
#include "event/tests/event_fixture.h"

#include <fstream>

#include "event/event_file.h"
#include "event/event_manager.h"
#include "event/tests/scripted_event_presenter.h"
#include "world/tests/world_fixture.h"

namespace {

// The handlers capture nothing and find the current record through this pointer. It is null until
// the first SetUp, so none of them may run before that.
EventTest::Record* s_record = nullptr;

// Takes one scripted reply and removes it. With answers {0, 1} the first question gets 0, the
// second 1 and a third the fallback.
int TakeFront(std::vector<int>& queue, int fallback)
{
    if (queue.empty()) {
        return fallback;
    }
    const int v = queue.front();
    queue.erase(queue.begin());
    return v;
}

void InstallRecorders()
{
    CScriptedEventPresenter& h = ScriptedEvents();
    h.getClockMs = [] { return s_record->clock; };
    h.frameStep = [] { s_record->clock += 16; };
    h.isSpectatorMode = [] { return s_record->spectator; };
    h.showSpeech = [](int speaker, const char* name, const char* text, int) {
        s_record->shown.push_back(std::to_string(speaker) + (name != nullptr ? std::string("/") + name : "") + ":" +
                                  text);
    };
    h.askSpeakerYesNo = [](int speaker, const char* text) {
        s_record->shown.push_back("ask" + std::to_string(speaker) + ":" + text);
        return TakeFront(s_record->answers, 0);
    };
    h.showText = [](const char* text, int) { s_record->shown.push_back(std::string("text:") + text); };
    h.askYesNo = [](const char* text) {
        s_record->shown.push_back(std::string("ask:") + text);
        return TakeFront(s_record->answers, 0);
    };
    h.askSkipQuestion = [](const char* text) {
        s_record->shown.push_back(std::string("skip:") + text);
        return TakeFront(s_record->answers, 0);
    };
    h.showSkipButton = [](int on) { s_record->skipButton.push_back(on); };
    h.openEventWindow = [] { ++s_record->eventWindows; };
    h.closeEventWindow = [] { --s_record->eventWindows; };
    h.highlightSpeaker = [](int person) { s_record->speakers.push_back(person); };
    h.movePortrait = [](int person, int slot, int motion) {
        s_record->scene.push_back("move:" + std::to_string(person) + "/" + std::to_string(slot) + "/" +
                                  std::to_string(motion));
    };
    h.shakePortrait = [](int person, int, int) { s_record->scene.push_back("shake:" + std::to_string(person)); };
    h.startEffect = [](int type, int) { s_record->scene.push_back("effect:" + std::to_string(type)); };
    h.endEffect = [](int type) { s_record->scene.push_back("effectend:" + std::to_string(type)); };
    h.setMapCityForce = [](int city, int force) {
        s_record->scene.push_back("mapcity:" + std::to_string(city) + "/" + std::to_string(force));
    };
    h.addMapLabel = [](int city, int) { s_record->scene.push_back("label:" + std::to_string(city)); };
    h.choose = [](const char* const* texts, int count) {
        std::string line = "choose:";
        for (int i = 0; i < count; ++i) {
            line += std::string(texts[i]) + "|";
        }
        s_record->shown.push_back(line);
        // The index is not checked against count, which lets a test answer outside the list, such
        // as 7 for two choices.
        return TakeFront(s_record->choices, 0);
    };
    h.closeMessage = [] {};
    h.waitForInput = [](int frames) {
        // The wait costs simulated time, 60 frames making 960 ms, and reports no input. A script
        // that waits for a click therefore ends by its own bound.
        s_record->clock += 16u * uint32_t(frames);
        s_record->waitedFrames += frames;
        return false;
    };
    h.showResults = [](const char* title, const char* const* lines, int count) {
        std::string line = std::string("results:") + title;
        for (int i = 0; i < count; ++i) {
            line += std::string("|") + lines[i];
        }
        s_record->shown.push_back(line);
    };
    h.playSoundOnChannel = [](int sound, int channel) {
        // Sound and channel share one number: sound 18 on channel 6 is 1806. The pair can be read
        // back as long as channels stay below 100.
        s_record->sounds.push_back(sound * 100 + channel);
        return true;
    };
    h.playSound = [](int sound) { s_record->managedSounds.push_back(sound); };
    h.isSoundChannelPlaying = [](int channel) { return (s_record->playingChannels >> channel & 1) != 0; };
    h.stopSoundChannel = [](int, int) {};
    h.getSoundChannelVolume = [](int channel) { return s_record->channelVolume[channel]; };
    h.setSoundChannelVolume = [](int channel, int volume) { s_record->channelVolume[channel] = volume; };
    h.stopVoiceChannels = [](int) {};
    h.getCurrentBgm = [] { return -1; };
    h.playBgm = [](int track) { s_record->bgm.push_back(track); };
    // Fades share the list with tracks as negative milliseconds, and branch keys are stored with
    // 1000 added, so one comparison also checks their order: a 2000 ms fade is -2000.
    h.fadeOutBgm = [](int ms) { s_record->bgm.push_back(-ms); };
    h.setBgmBranchKey = [](int key) { s_record->bgm.push_back(1000 + key); };
    h.showBackground = [](int id) { s_record->backgrounds.push_back(id); };
    h.beginScene = [] {};
    h.isSceneBusy = [] { return s_record->busyUntil > s_record->clock; };
    h.endScene = [] {};
    h.dimScene = [](int on) {
        s_record->dims += on != 0 ? 1 : -1;
        s_record->dimEnds += on != 0 ? 0 : 1;
    };
}

} // namespace

EventTest::Record& EventTest::Rec()
{
    return *s_record;
}

void EventTest::SetUp()
{
    GameTest::SetUp();
    static Record s_storage;
    // The storage is static because the handlers in the shared presenter can outlast a single
    // test; this assignment wipes what the previous one recorded.
    s_storage = Record();
    s_record = &s_storage;
    ClearWorld();
    BuildSmallWorld();
    ResetEventManager();
    InstallScriptedEventPresenter();
    InstallRecorders();
    m_userDir = m_root / "documents";
    std::filesystem::create_directories(m_userDir / "event");
    std::filesystem::create_directories(m_moduleDir / "event");
    // m_userDir is a member, so the text behind this pointer lives until TearDown clears the
    // override.
    SetEventUserFolderOverride(m_userDir.c_str());
}

void EventTest::TearDown()
{
    SetEventUserFolderOverride(nullptr);
    ResetEventManager();
    InstallScriptedEventPresenter();
    GameTest::TearDown();
}

::testing::AssertionResult EventTest::Run(const std::string& source, CEventScriptPlayer* player)
{
    std::vector<uint32_t> words;
    std::string error;
    // The sources of these tests are the compiler's Shift-JIS literals.
    if (!qvtool::CompileEventBlock(source, words, error, true)) {
        return ::testing::AssertionFailure() << error;
    }
    std::vector<uint8_t> bytes(4 * words.size());
    // Words are stored low byte first on any host: 0x00020134 becomes 34 01 02 00.
    for (size_t i = 0; i < words.size(); ++i) {
        bytes[4 * i] = uint8_t(words[i]);
        bytes[4 * i + 1] = uint8_t(words[i] >> 8);
        bytes[4 * i + 2] = uint8_t(words[i] >> 16);
        bytes[4 * i + 3] = uint8_t(words[i] >> 24);
    }
    CEventScriptPlayer local;
    CEventScriptPlayer& p = player != nullptr ? *player : local;
    // A fault left by an earlier run would otherwise be taken for one of this block.
    ClearScriptFault();
    RunEventBlockWithMode(p, bytes.data(), bytes.data() + bytes.size());
    // Success means compiled and run, not free of faults; a test that cares asks HasScriptFault
    // afterwards.
    return ::testing::AssertionSuccess();
}

void EventTest::WriteEventFile(const std::string& name, const std::vector<uint8_t>& bytes, bool userFolder)
{
    WriteBytes((userFolder ? m_userDir : m_moduleDir) / "event" / name, bytes);
}

::testing::AssertionResult EventTest::InstallEventSource(const std::string& source, bool userFolder)
{
    qvtool::EventFileImage image;
    std::string error;
    if (!qvtool::CompileEventSource(source, "test.evs", image, error, true)) {
        return ::testing::AssertionFailure() << error;
    }
    // Both halves take the base name from the compiled image, and nothing is written when the
    // source fails to compile.
    WriteEventFile(image.baseName + ".SEH", image.header, userFolder);
    WriteEventFile(image.baseName + ".SES", image.scripts, userFolder);
    return ::testing::AssertionSuccess();
}
