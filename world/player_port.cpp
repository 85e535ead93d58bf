/*
 * Keeps the one port through which the world's rules reach the player, and stands in for it while
 * none is set. GetPlayerPort returns the port last given to SetPlayerPort, or else a built-in
 * object whose methods log their name and give a fixed answer, so callers need no null test. The
 * pointer is shared by the whole program and stays in force until it is replaced or set to null.
 */
#include "world/player_port.h"

#include <set>
#include <string>

#include "platform/err_log_file.h"

namespace {

// Once per operation, so a bare test or a closed screen does not flood the log.
void LogNone(const char* operation)
{
    // Lives as long as the process and compares the text, so an operation stays silent even after
    // a port was set and taken away again.
    static std::set<std::string> s_logged;
    if (s_logged.insert(operation).second) {
        LogLine(("player port: " + std::string(operation) + " with no port set; the none answer is taken\n").c_str());
    }
}

class CNonePlayerPort final : public IPlayerPort {
public:
    void ShowNotice(const WorldNotice&) override { LogNone("ShowNotice"); }
    const char* GetMessageText(int) override
    {
        LogNone("GetMessageText");
        return "";
    }
    bool AskYesNo(const WorldNotice&) override
    {
        LogNone("AskYesNo");
        return true;
    }
    void ShowWorldMessage(const char*) override { LogNone("ShowWorldMessage"); }
    void PlaySe(int) override { LogNone("PlaySe"); }
    bool IsSpriteLinked(const CQorvuSprite*) override
    {
        LogNone("IsSpriteLinked");
        return false;
    }
    bool IsFacePresent(int) override
    {
        LogNone("IsFacePresent");
        return false;
    }
    // Leaves target and rect as the caller had them, so they count only after a true result.
    bool GetFace(int, int, void*, QvRect*) override
    {
        LogNone("GetFace");
        return false;
    }
    void BeginGuideMessage(uint32_t) override { LogNone("BeginGuideMessage"); }
    void EndGuideMessage() override { LogNone("EndGuideMessage"); }
    void ShowGuidePicture(CQorvuSprite*, int) override { LogNone("ShowGuidePicture"); }
    void FadeOutOverlaySprite(CQorvuSprite*) override { LogNone("FadeOutOverlaySprite"); }
    void ShowGuidePersonText(int, int, const char*, const CPerson*, int, int) override
    {
        LogNone("ShowGuidePersonText");
    }
    bool HasTopScreen() override
    {
        LogNone("HasTopScreen");
        return false;
    }
    void BeginScreenEffect(int, int, uint32_t, uint32_t) override { LogNone("BeginScreenEffect"); }
    int PickSuccessor(int, std::span<const int>, int) override
    {
        LogNone("PickSuccessor");
        return -1;
    }
    int PickCaptives(int, std::span<int>) override
    {
        LogNone("PickCaptives");
        return 0;
    }
    void PresentForceFall(int, const WorldNotice&) override { LogNone("PresentForceFall"); }
    void PresentUnification(int) override { LogNone("PresentUnification"); }
    bool IsLeavingGame() override
    {
        LogNone("IsLeavingGame");
        return false;
    }
    void RequestReturnToTitle() override { LogNone("RequestReturnToTitle"); }
    void RequestGameEnd(int, int) override { LogNone("RequestGameEnd"); }
    bool IsSpectating() override
    {
        LogNone("IsSpectating");
        return false;
    }
    int GetListCityTurns(int) override
    {
        LogNone("GetListCityTurns");
        return -1;
    }
    void RestartEvents() override { LogNone("RestartEvents"); }
    // 0 is not above 32, so it reads as an address that was not handed over.
    int OpenWebAddress(const char*) override
    {
        LogNone("OpenWebAddress");
        return 0;
    }
};

CNonePlayerPort s_none;
IPlayerPort* s_port = nullptr;

} // namespace

IPlayerPort& GetPlayerPort()
{
    return s_port != nullptr ? *s_port : s_none;
}

// Takes no ownership: the port must stay alive until another one or null is set. A reference
// fetched earlier still leads to the old port.
void SetPlayerPort(IPlayerPort* port)
{
    s_port = port;
}
