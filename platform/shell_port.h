#pragma once

#include <cstdint>

#include "host/events.h"

// What the shell asks of the subsystems above it: sound, the online session, the framework's input
// method, the end of the process and the loading screen's step.
// app/ implements it for the running game (the frame step, the window procedure and the file waits
// call up through it); tests set their scripted double. Without one, each call gives its "none"
// answer with a log line.
class IShellPort {
public:
    virtual ~IShellPort() = default;
    // Sound.
    virtual bool SoundManagerExists() = 0;
    virtual void SetSoundActive(int active) = 0;
    virtual void UpdateSound() = 0;
    virtual void FadeOutBgm(int ms) = 0;
    virtual void StopAllSoundChannels(int ms) = 0;
    // Online: the service client's calls complete in the frame step; the network library advances
    // once a frame while it is started.
    virtual void PumpRpcDocument() = 0;
    virtual bool IsOnlineNetworkStarted() = 0;
    virtual void OnlineManagerUpdate() = 0;
    virtual void DisconnectOnlineService() = 0;
    // The handlers of messages 0xB001..0xB007, and of WM_COMMAND 150..155.
    virtual intptr_t OnOnlineMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) = 0;
    virtual void OnlineLoginStep(int command) = 0;
    // Input method and input state of the framework.
    virtual bool IsImeOpenForWindow(host::WindowHandle window) = 0;
    virtual bool ImeTextFieldActive() = 0;
    virtual void ImeOnKeyDown(uintptr_t key, host::WindowHandle window) = 0;
    virtual void ImeOnChar(host::WindowHandle window, uintptr_t ch) = 0;
    // Ends the process; never returns in the running game.
    virtual void EndProcess(int code) = 0;
    // What a file wait runs before each of its frame steps (the loading screen's step).
    virtual void FileWaitStep() = 0;
};

IShellPort& GetShellPort();
void SetShellPort(IShellPort* port); // app/ at start; tests their double; null: the none port

// The host's key state (the framework's IsKeyDown and IsAnyKeyDown are these), and the warning box
// (ShowErrorMessageBox): task-modal, owned by the main window, with the caption "Teldravine12 実行エラー";
// the desktop's box through host/, logged and answered by the host without a desktop.
int ShellIsKeyDown(int code);
int ShellIsAnyKeyDown();
int ShowShellWarningBox(const char* text);
