#pragma once

#include <cstdint>

#include "host/events.h"

// platform/'s one hooks struct: what the shell calls in higher subsystems (sound, online, the
// framework's input method and input state, its message box, the loading screen). app/ installs
// them at start (app/install_hooks.cpp); an absent hook is skipped (or, where a value is needed,
// the shell's fallback below is used). Tests reset them with InstallShellHooks(ShellHooks()).
struct ShellHooks {
    // Sound.
    bool (*soundManagerExists)() = nullptr;
    void (*setSoundActive)(int active) = nullptr; // CSoundManager::SetActive
    void (*updateSound)() = nullptr;
    void (*fadeOutBgm)(int ms) = nullptr;
    void (*stopAllSoundChannels)(int ms) = nullptr;
    // Online.
    void (*pumpRpcDocument)() = nullptr;
    bool (*onlineManagerExists)() = nullptr;
    bool (*isOnlineNetworkStarted)() = nullptr;
    void (*onlineManagerUpdate)() = nullptr; // COnlineManager::Update
    void (*disconnectOnlineService)() = nullptr;
    // The handlers of messages 0xB001..0xB007, and of WM_COMMAND 150..155.
    intptr_t (*onOnlineMessage)(uint32_t message, uintptr_t wParam, intptr_t lParam) = nullptr;
    void (*onlineLoginStep)(int command) = nullptr;
    // Input method and input state of the framework.
    bool (*isImeOpenForWindow)(host::WindowHandle window) = nullptr;
    bool (*imeTextFieldActive)() = nullptr;
    void (*imeOnKeyDown)(uintptr_t key, host::WindowHandle window) = nullptr;
    void (*imeOnChar)(host::WindowHandle window, uintptr_t ch) = nullptr;
    int (*isKeyDown)(int code) = nullptr; // fallback: ShellIsKeyDown
    int (*isAnyKeyDown)() = nullptr;      // fallback: ShellIsAnyKeyDown
    // The framework's warning box (ShowErrorMessageBox); fallback: ShowShellWarningBox.
    int (*showErrorMessageBox)(const char* text) = nullptr;
    // Ends the process (tests record the code instead); fallback: host::QuickExit.
    void (*endProcess)(int code) = nullptr;
    // What a file wait runs before each of its frame steps (the loading screen's step, once it
    // exists; app/ installs a plain frame step until then).
    void (*fileWaitStep)() = nullptr;
};

void InstallShellHooks(const ShellHooks& hooks);
const ShellHooks& GetShellHooks();

// The fallbacks: the key state of the host, and a task-modal warning box owned by the main window
// with the caption "Teldravine12 実行エラー".
int ShellIsKeyDown(int code);
int ShellIsAnyKeyDown();
int ShowShellWarningBox(const char* text);

// Through the hooks, with the fallbacks.
int CallIsKeyDown(int code);
int CallIsAnyKeyDown();
int CallShowErrorMessageBox(const char* text);
void EndProcess(int code);
