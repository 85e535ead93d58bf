#pragma once

#include <functional>
#include <vector>

#include "platform/shell_port.h"

// The shell's port as a test scripts it: the end of the process is recorded instead of taken, and
// each call runs the test's script when it has one; otherwise the none answer.
class CScriptedShellPort : public IShellPort {
public:
    std::vector<int> endCodes;
    int fileWaitSteps = 0;

    std::function<void()> onPumpRpc;
    std::function<void()> onUpdateSound;
    std::function<bool()> onlineStarted;
    std::function<void()> onOnlineUpdate;
    std::function<void(int)> onStopAllSound;
    std::function<void(int)> onFadeOutBgm;
    std::function<void(int)> onSoundActive; // unset: no sound manager
    std::function<intptr_t(uint32_t, uintptr_t, intptr_t)> onOnlineMessage;
    std::function<void(int)> onLoginStep;
    std::function<void()> onDisconnect;
    std::function<void()> onFileWaitStep;
    std::function<void(int)> onEndProcess;

    bool SoundManagerExists() override { return static_cast<bool>(onSoundActive); }
    void SetSoundActive(int active) override
    {
        if (onSoundActive) {
            onSoundActive(active);
        }
    }
    void UpdateSound() override { Run(onUpdateSound); }
    void FadeOutBgm(int ms) override { Run(onFadeOutBgm, ms); }
    void StopAllSoundChannels(int ms) override { Run(onStopAllSound, ms); }
    void PumpRpcDocument() override { Run(onPumpRpc); }
    bool IsOnlineNetworkStarted() override { return onlineStarted ? onlineStarted() : false; }
    void OnlineManagerUpdate() override { Run(onOnlineUpdate); }
    void DisconnectOnlineService() override { Run(onDisconnect); }
    intptr_t OnOnlineMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) override
    {
        return onOnlineMessage ? onOnlineMessage(message, wParam, lParam) : 0;
    }
    void OnlineLoginStep(int command) override { Run(onLoginStep, command); }
    bool IsImeOpenForWindow(host::WindowHandle) override { return false; }
    bool ImeTextFieldActive() override { return false; }
    void ImeOnKeyDown(uintptr_t, host::WindowHandle) override {}
    void ImeOnChar(host::WindowHandle, uintptr_t) override {}
    void EndProcess(int code) override
    {
        endCodes.push_back(code);
        Run(onEndProcess, code);
    }
    void FileWaitStep() override
    {
        ++fileWaitSteps;
        Run(onFileWaitStep);
    }

private:
    template <class F, class... A> static void Run(const F& f, A... args)
    {
        if (f) {
            f(args...);
        }
    }
};

// The one double of a test program, fresh and installed.
inline CScriptedShellPort& InstallScriptedShellPort()
{
    static CScriptedShellPort s_port;
    s_port = CScriptedShellPort();
    SetShellPort(&s_port);
    return s_port;
}

// The installed double as it is (installing a fresh one when none is).
inline CScriptedShellPort& ScriptedShell()
{
    static CScriptedShellPort* s_installed = nullptr;
    if (s_installed == nullptr || &GetShellPort() != s_installed) {
        s_installed = &InstallScriptedShellPort();
    }
    return *s_installed;
}
