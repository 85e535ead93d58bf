/*
 * Keeps the one presenter pointer that GetEventPresenter reads and SetEventPresenter writes, with
 * a built-in presenter behind it for the time when the pointer is null. That built-in one returns
 * at once from every call with a fixed answer, apart from the clock, which it reads from the host.
 * Calls that would show, play or ask something also leave a log line, while the clock, the frame
 * step and a few state queries stay silent. The pointer is looked up at each GetEventPresenter
 * call, so a reference taken before a change still names the earlier presenter.
 */
#include "event/event_port.h"

#include <string>

#include "host/clock.h"
#include "platform/err_log_file.h"

namespace {

// The joined string is a temporary that lives until LogLine returns, so its c_str stays valid for
// the call. operation must not be null.
void NoPresenter(const char* operation)
{
    LogLine(
        (std::string("event presenter: ") + operation + " asked with none installed; the none answer holds\n").c_str());
}

// No screen, no sound, no question answered; the clock still runs so that timed waits end.
class CNoEventPresenter final : public IEventPresenter {
public:
    bool IsLeaveRequested() override { return false; }
    // Real time passes although FrameStep does nothing, so a loop that compares clock readings
    // still comes to its end.
    uint32_t GetClockMs() override { return host::TimeGetTime(); }
    void FrameStep() override {}
    bool IsSpectatorMode() override { return false; }
    void ShowSpeech(int, const char*, const char*, int) override { NoPresenter("ShowSpeech"); }
    int AskSpeakerYesNo(int, const char*) override
    {
        NoPresenter("AskSpeakerYesNo");
        // Anything but 1 counts as not yes, so the question is declined.
        return 0;
    }
    void ShowText(const char*, int) override { NoPresenter("ShowText"); }
    int AskYesNo(const char*) override
    {
        NoPresenter("AskYesNo");
        return 0;
    }
    int AskSkipQuestion(const char*) override
    {
        NoPresenter("AskSkipQuestion");
        return 0;
    }
    void ShowSkipButton(int) override { NoPresenter("ShowSkipButton"); }
    void OpenEventWindow() override { NoPresenter("OpenEventWindow"); }
    void CloseEventWindow() override { NoPresenter("CloseEventWindow"); }
    int Choose(const char* const*, int) override
    {
        NoPresenter("Choose");
        // Answers are 0-based after the question, so 0 picks texts[1], the first choice, and not
        // texts[0].
        return 0;
    }
    void CloseMessage() override { NoPresenter("CloseMessage"); }
    bool WaitForInput(int) override
    {
        NoPresenter("WaitForInput");
        // Returns without waiting, with the same answer as a wait whose frames ran out.
        return false;
    }
    void ShowResults(const char*, const char* const*, int) override { NoPresenter("ShowResults"); }
    bool PlaySoundOnChannel(int, int) override
    {
        NoPresenter("PlaySoundOnChannel");
        return false;
    }
    bool IsSoundChannelPlaying(int) override
    {
        NoPresenter("IsSoundChannelPlaying");
        // A loop that waits for the channel to fall silent ends at its first check.
        return false;
    }
    void StopSoundChannel(int, int) override { NoPresenter("StopSoundChannel"); }
    int GetSoundChannelVolume(int) override
    {
        NoPresenter("GetSoundChannelVolume");
        return 0;
    }
    void SetSoundChannelVolume(int, int) override { NoPresenter("SetSoundChannelVolume"); }
    void StopVoiceChannels(int) override { NoPresenter("StopVoiceChannels"); }
    void PlaySound(int) override { NoPresenter("PlaySound"); }
    int GetCurrentBgm() override { return -1; }
    void PlayBgm(int) override { NoPresenter("PlayBgm"); }
    void FadeOutBgm(int) override { NoPresenter("FadeOutBgm"); }
    void SetBgmBranchKey(int) override { NoPresenter("SetBgmBranchKey"); }
    void ShowPicture(int, int, int) override { NoPresenter("ShowPicture"); }
    void HidePicture(int) override { NoPresenter("HidePicture"); }
    void ShowPortrait(int, int) override { NoPresenter("ShowPortrait"); }
    void HidePortrait(int) override { NoPresenter("HidePortrait"); }
    void SetPortraitLayout(int) override { NoPresenter("SetPortraitLayout"); }
    void MovePortrait(int, int, int) override { NoPresenter("MovePortrait"); }
    void HoldPortrait(int, int) override { NoPresenter("HoldPortrait"); }
    void ShakePortrait(int, int, int) override { NoPresenter("ShakePortrait"); }
    void StopPortrait(int) override { NoPresenter("StopPortrait"); }
    void StartEffect(int, int) override { NoPresenter("StartEffect"); }
    void EndEffect(int) override { NoPresenter("EndEffect"); }
    void StopEffects() override { NoPresenter("StopEffects"); }
    void SetMapCityForce(int, int) override { NoPresenter("SetMapCityForce"); }
    void AddMapLabel(int, int) override { NoPresenter("AddMapLabel"); }
    void RemoveMapLabel(int) override { NoPresenter("RemoveMapLabel"); }
    void HighlightSpeaker(int) override { NoPresenter("HighlightSpeaker"); }
    void ShowBackground(int) override { NoPresenter("ShowBackground"); }
    void BeginScene() override { NoPresenter("BeginScene"); }
    void EndScene() override { NoPresenter("EndScene"); }
    // Nothing is ever drawn here, so waiting for the scene to settle ends at the first check.
    bool IsSceneBusy() override { return false; }
    void DimScene(int) override { NoPresenter("DimScene"); }
    void EndTurnShade(uint32_t) override { NoPresenter("EndTurnShade"); }
};

// Holds no data of its own, so one object can serve every caller.
CNoEventPresenter s_none;
IEventPresenter* s_presenter = nullptr;

} // namespace

IEventPresenter& GetEventPresenter()
{
    return s_presenter != nullptr ? *s_presenter : s_none;
}

// Only the pointer is stored and nothing is deleted here: the caller keeps ownership and must
// replace it or set null before the presenter goes away.
void SetEventPresenter(IEventPresenter* presenter)
{
    s_presenter = presenter;
}
