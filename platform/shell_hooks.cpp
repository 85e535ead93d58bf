/*
 * Keeps one process-wide table of optional function pointers and sends key, message-box and
 * process-end calls through it. The table is read at the moment of each call, so a newly installed
 * one takes effect at once, and a null entry falls back to the host-based function here.
 * InstallShellHooks copies the whole table over the old one, so an entry left null in the new
 * table is cleared, not kept.
 */
#include "platform/shell_hooks.h"

#include "host/events.h"
#include "host/message_box.h"
#include "host/process.h"
#include "platform/main_window.h"

namespace {
ShellHooks s_hooks;
}

void InstallShellHooks(const ShellHooks& hooks)
{
    s_hooks = hooks;
}

const ShellHooks& GetShellHooks()
{
    return s_hooks;
}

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

int CallIsKeyDown(int code)
{
    return s_hooks.isKeyDown != nullptr ? s_hooks.isKeyDown(code) : ShellIsKeyDown(code);
}

int CallIsAnyKeyDown()
{
    return s_hooks.isAnyKeyDown != nullptr ? s_hooks.isAnyKeyDown() : ShellIsAnyKeyDown();
}

int CallShowErrorMessageBox(const char* text)
{
    return s_hooks.showErrorMessageBox != nullptr ? s_hooks.showErrorMessageBox(text) : ShowShellWarningBox(text);
}

void EndProcess(int code)
{
    // A hook may return, and then this returns too, so callers must stay correct if execution goes
    // on after the call.
    if (s_hooks.endProcess != nullptr) {
        s_hooks.endProcess(code);
        return;
    }
    host::QuickExit(code);
}
