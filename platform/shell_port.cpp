/*
 * Gives the shell one object through which to reach sound, online, input method and process end.
 * GetShellPort hands out the installed port, or a built-in one that answers with false, zero or
 * nothing, so callers need no null check. The key-state and warning-box functions do not pass
 * through the port; they ask the host directly.
 */
#include "platform/shell_port.h"

#include <string>

#include "host/events.h"
#include "host/message_box.h"
#include "host/process.h"
#include "platform/err_log_file.h"
#include "platform/main_window.h"

namespace {

void LogNoPort(const char* operation, const char* detail = "")
{
    LogLine((std::string("shell port: ") + operation + " asked with no port installed" + detail + "\n").c_str());
}

// A shell with nothing above it: no sound, no online session, no input method. The frame step
// asks for sound and online every frame, so those stay silent.
class CNoShellPort final : public IShellPort {
public:
    bool SoundManagerExists() override { return false; }
    void SetSoundActive(int) override {}
    void UpdateSound() override {}
    void FadeOutBgm(int) override {}
    void StopAllSoundChannels(int) override {}
    void PumpRpcDocument() override {}
    bool IsOnlineNetworkStarted() override { return false; }
    void OnlineManagerUpdate() override {}
    void DisconnectOnlineService() override {}
    intptr_t OnOnlineMessage(uint32_t, uintptr_t, intptr_t) override
    {
        LogNoPort("OnOnlineMessage");
        return 0;
    }
    void OnlineLoginStep(int) override { LogNoPort("OnlineLoginStep"); }
    bool IsImeOpenForWindow(host::WindowHandle) override { return false; }
    bool ImeTextFieldActive() override { return false; }
    void ImeOnKeyDown(uintptr_t, host::WindowHandle) override { LogNoPort("ImeOnKeyDown"); }
    void ImeOnChar(host::WindowHandle, uintptr_t) override { LogNoPort("ImeOnChar"); }
    // A process asked to end ends, port or not.
    void EndProcess(int code) override
    {
        LogNoPort("EndProcess", "; the process ends");
        host::QuickExit(code);
    }
    void FileWaitStep() override {}
};

CNoShellPort s_none;
IShellPort* s_port = nullptr;

} // namespace

IShellPort& GetShellPort()
{
    return s_port != nullptr ? *s_port : s_none;
}

void SetShellPort(IShellPort* port)
{
    // The pointer is kept without ownership: the port must outlive its use here, or be replaced
    // with null first.
    s_port = port;
}

// The low byte is the key, the bits above it are modifiers that must be held as well. For 0x241,
// Ctrl (0x200) is tested first, then key 0x41, the letter A. The result is the host's raw state,
// negative while the key is down.
int ShellIsKeyDown(int code)
{
    if (((code & 0x100) != 0 && host::GetAsyncKeyState(VK_SHIFT) >= 0) ||
        ((code & 0x200) != 0 && host::GetAsyncKeyState(VK_CONTROL) >= 0) ||
        ((code & 0x400) != 0 && host::GetAsyncKeyState(VK_MENU) >= 0)) {
        return 0;
    }
    int vk = code & 0xFF;
    if (host::AreMouseButtonsSwapped() && (vk == VK_LBUTTON || vk == VK_RBUTTON)) {
        vk = vk == VK_LBUTTON ? VK_RBUTTON : VK_LBUTTON;
    }
    return host::GetAsyncKeyState(vk);
}

int ShellIsAnyKeyDown()
{
    uint8_t state[256];
    if (!host::GetKeyboardState(state)) {
        return 0;
    }
    // Starts at the space bar and ends at right Alt, so mouse buttons, Enter and Escape do not
    // count. A key must be down in both the snapshot and the live state.
    for (int vk = 32; vk <= 165; ++vk) {
        if ((state[vk] & 0x80) != 0 && host::GetAsyncKeyState(vk) < 0) {
            return 1;
        }
    }
    return 0;
}

int ShowShellWarningBox(const char* text)
{
    return host::MessageBox(GetMainWindow(), text, "Teldravine12 実行エラー",
                            host::MB_TASKMODAL | host::MB_ICONWARNING);
}
