#pragma once

#include <cstdint>

#include "host/window.h"

// The one frame window: class, creation, the two layers of its window procedure, cursors, the
// quit question and opening pages with the desktop.

constexpr char kFrameWindowClassName[] = "OV_TELDRAVINE12_FRAMEWINDOW";
constexpr char kWindowTitle[] = "Teldravine12";

// Private messages posted to the window itself.
constexpr uint32_t kMsgColorDepthChanged = 0x8001;
constexpr uint32_t kMsgCannotShowWindow = 0x8002;
// Posted by the online client library; handled only as messages of our own window.
constexpr uint32_t kMsgOnlineFirst = 0xB001;
constexpr uint32_t kMsgOnlineLast = 0xB007;

// Styles of the two forms (full screen / framed window).
constexpr uint32_t kFullScreenStyle = WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN | WS_SYSMENU | WS_MINIMIZEBOX;
constexpr uint32_t kFullScreenExStyle = WS_EX_TOPMOST;
constexpr uint32_t kWindowedStyle = WS_POPUPWINDOW | WS_VISIBLE | WS_CLIPCHILDREN | WS_DLGFRAME | WS_MINIMIZEBOX;
constexpr uint32_t kWindowedExStyle = WS_EX_APPWINDOW;

// A plain pointer: the window procedure calls it on the close message, from below everything
// that would answer it.
using CloseCallbackFn = void (*)();

int CreateFrameWindow(int fullScreen, void* instance, int width, int height);
intptr_t GameWindowProc(host::WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam);
intptr_t EngineWindowProc(host::WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam);
void ForwardInputMessage(host::WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam);
void PaintMainWindow();
void OnAppActivate(int active);
void OnShellMenuCommand(int command, host::WindowHandle window, intptr_t lParam, int highWord);

host::WindowHandle GetMainWindow();
int GetWindowActive();
int GetAppActive();
int GetAppActiveFlag();
int GetStartColorDepth();
void SetStartColorDepth(int bits);
CloseCallbackFn GetCloseCallback();
void SetCloseCallback(CloseCallbackFn callback);

// Cursor resources 129 (arrow), 139 (link) and the set 129, 138, 134, 135, 136, 137 (index 0..5).
void SetDefaultCursor();
void SetLinkCursor();
void SetCursorByIndex(int index);

int IsMainWindowMinimized();
void SetMoviePlaying(int value);
int IsMoviePlaying();
int AskQuitGame();
int OpenWithShell(const char* pathOrAddress);
void RemovePenServiceProperty();

// Tests: forgets the window and every flag above.
void ResetMainWindowState();
