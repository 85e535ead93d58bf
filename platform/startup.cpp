/*
 * Takes the program from its entry to the end of the process. WinMain claims the single-instance
 * lock and makes the window through StartWindow, builds the engine through InitEngine, runs the
 * game and leaves through ExitGame. Work that belongs to higher layers goes through the installed
 * IEngineStartup, or CNoEngine when none is set. A failed step shows a numbered error box and
 * returns 0 to its caller. ExitCallback, set as the close callback, is a second way out; it shares
 * s_engineEnded with EndEngine so that the timer period and the window are given back once.
 */
#include "platform/startup.h"

#include <string>

#include "host/clock.h"
#include "host/instance_lock.h"
#include "host/message_box.h"
#include "host/settings_store.h"
#include "host/window.h"
#include "platform/callback_list.h"
#include "platform/display_checks.h"
#include "platform/engine_startup.h"
#include "platform/err_log_file.h"
#include "platform/frame_step.h"
#include "platform/main_window.h"
#include "platform/message_pump.h"
#include "platform/paths.h"
#include "platform/registry_settings.h"
#include "platform/shell_display.h"
#include "platform/shell_port.h"

namespace {

void* s_instance = nullptr;
// Set after InitEngine has fully succeeded; until then FadeOutSoundForExit does nothing, so an
// exit during a failed start makes no sound calls.
int s_engineReady = 0;
int s_exitStarted = 0;
int s_engineEnded = 0;
bool s_lockHeld = false;
int s_startFailed = 0;
IEngineStartup* s_startup = nullptr;

// Every step succeeds and no display manager is made: the order and the codes still hold.
class CNoEngine final : public IEngineStartup {
public:
    IShellDisplay* CreateDisplayManager(const char*, int, int) override { return nullptr; }
};

IEngineStartup& Startup()
{
    static CNoEngine s_none;
    return s_startup != nullptr ? *s_startup : s_none;
}

// Returns 0 so that InitEngine can report and leave in one statement; a null logLine shows the box
// without a log entry.
int Fail(int code, const char* logLine)
{
    if (logLine != nullptr) {
        LogLine(logLine);
    }
    ShowStartupErrorBox(code);
    return 0;
}

int AcquireSingleInstanceMutex()
{
    host::InstanceLockResult r = host::AcquireInstanceLock(kFrameWindowClassName);
    if (r == host::InstanceLockResult::kHeldByOther) {
        host::RaiseInstanceHolder(kFrameWindowClassName);
        ShowStartupErrorBox(1003);
        return 0;
    }
    // A result that is neither held by another nor acquired still lets the start go on, but then
    // there is no lock for ResetStartupState to release.
    s_lockHeld = r == host::InstanceLockResult::kAcquired;
    return 1;
}

int CheckColorDepth()
{
    int bits = host::GetScreenBitsPerPixel();
    SetStartColorDepth(bits);
    if (bits < 16) {
        ShowShellWarningBox("High Color以上のディスプレイドライバを使用してください。");
        ShowStartupErrorBox(1004);
        return 0;
    }
    return 1;
}

void LogSettingsProblem()
{
    std::string problem;
    if (host::TakeSettingsFileProblem(&problem)) {
        LogLine(("settings file ignored (read as absent): " + problem + "\n").c_str());
    }
}

} // namespace

void SetEngineStartup(IEngineStartup* startup)
{
    s_startup = startup;
}

IEngineStartup* GetEngineStartup()
{
    return s_startup;
}

void ShowStartupErrorBox(int code)
{
    char text[16] = "ERROR 0000";
    // Fills the digits from the right: 1003 puts 3 at index 9, then 0, 0, and 1 at index 6. Small
    // codes keep their leading zeros, so 1 reads "ERROR 0001".
    for (int i = 0, c = code; i < 4; ++i, c /= 10) {
        text[9 - i] = char('0' + c % 10);
    }
    host::WindowHandle owner = code == 1002 ? nullptr : GetMainWindow();
    host::MessageBox(owner, text, "QORVU ERROR", host::MB_TASKMODAL | host::MB_ICONWARNING);
}

int WinMain(void* instance, void*, const char*, int)
{
    s_instance = instance;
    if (StartWindow(instance) == 0) {
        // With no window given, this asks for a repaint of the whole desktop.
        host::InvalidateRect(nullptr, nullptr, true);
        CloseLogFile();
        return 1;
    }
    if (InitEngine() != 0) {
        s_engineReady = 1;
        Startup().PreloadStartResources();
        Startup().RunGame();
        FrameStep();
    } else {
        s_startFailed = 1;
    }
    ExitGame();
    return s_startFailed; // only when the end of the process is intercepted
}

int StartWindow(void* instance)
{
    if (AcquireSingleInstanceMutex() == 0) {
        return 0;
    }
    SelectMonitor();
    if (CheckColorDepth() == 0) {
        return 0;
    }
    // Must come before the three reads below, which take the mode and size the window is created
    // with.
    FitSavedScreenModeToDisplay();
    int fullScreen = IsScreenModeFullScreen();
    int width = GetWindowSizeX();
    int height = GetWindowSizeY();
    return CreateFrameWindow(fullScreen, instance, width, height);
}

int StartEngine(const char* displayDeviceName)
{
    if (s_instance == nullptr || GetMainWindow() == nullptr) {
        ShowStartupErrorBox(0);
        return 0;
    }
    if (!Startup().CreateSystem()) {
        ShowStartupErrorBox(1);
        return 0;
    }
    // Cleared only once the system exists, which arms the shutdown in ExitCallback and EndEngine.
    s_engineEnded = 0;
    Startup().OnSystemCreated();
    host::Rect client;
    host::GetClientRect(GetMainWindow(), &client);
    // May install null, as CNoEngine does, so later users of GetShellDisplay have to test the
    // pointer.
    SetShellDisplay(Startup().CreateDisplayManager(displayDeviceName, client.Width(), client.Height()));
    InitMouseWheel();
    // Each successful start raises the timer resolution once; ExitCallback or EndEngine ends it
    // with the matching TimeEndPeriod(1).
    host::TimeBeginPeriod(1);
    return 1;
}

int InitEngine()
{
    IEngineStartup& startup = Startup();
    if (StartEngine(GetDisplayDeviceName()) == 0) {
        return 0;
    }
    OpenLogFile();
    LogSettingsProblem();
    LogSavedScreenModeFit();
    startup.WriteEnvironmentLog();
    IShellDisplay* display = GetShellDisplay();
    if (display != nullptr && display->GetSimdLevel() != 0x200) {
        LogLine("not supported CPU\n");
        host::MessageBox(nullptr, "ご利用のPCではTeldravine12を実行できません", "Teldravine12 実行エラー", host::MB_OK);
    }
    InitScreenModeDefaults();
    if (display != nullptr) {
        display->SetScreenSize(GetWindowSizeX(), GetWindowSizeY());
    }
    int choice = ChooseScreenMode(1);
    if (choice == 0) {
        return Fail(4000, "display is too small\n");
    }
    // Choice 2 forces full screen; other nonzero choices follow the saved setting.
    int fullScreen = choice == 2 ? 1 : IsScreenModeFullScreen();
    if (GetMainWindow() == nullptr) {
        return Fail(4001, nullptr);
    }
    LogLine("OpenMainWindow\n");
    ApplyScreenMode(fullScreen, 1);
    startup.CreateMemoryArenas();
    if (!startup.CreateResourcePackManager()) {
        return Fail(4002, "failed to initialize link file manager\n");
    }
    if (!startup.CreateImageSetCache()) {
        return Fail(4003, "failed to initialize surface file manager\n");
    }
    startup.InitDecodeSurfaces();
    startup.CreateLoadingView();
    SetCloseCallback(ExitCallback);
    if (IsSoundEnabled() != 0) {
        startup.CreateSoundManager();
    }
    startup.CreateResourcePreloadTable();
    startup.BuildMessageWindow();
    startup.CreateMessageManager();
    startup.CreateFaceCache();
    CreateCallbackList();
    startup.InitEventInterface();
    if (IShellDisplay* d = GetShellDisplay()) {
        // Clears bits 0x2 and 0x4 and keeps the rest, so 0x7 becomes 0x1.
        d->InputFlags() &= ~0x6u;
    }
    startup.ApplyPenServiceProperty();
    startup.CreateOnlineClient();
    if (!startup.CreateLongLivedManagers()) {
        return Fail(4004, "failed to create anime manager\n");
    }
    startup.UpdateLoadingView();
    startup.ShowLoadingScreen();
    if (!startup.StartEffectAnimePools()) {
        // The loading screen is taken down before the error box of Fail appears.
        startup.HideLoadingScreen();
        return Fail(4005, "failed to create effect manager\n");
    }
    startup.SetTerrainScreenSize(GetLogicalScreenWidth(), GetLogicalScreenHeight());
    startup.SetUpMainScreenBase();
    startup.HideLoadingScreen();
    if (CreateUserFolders() == 0) {
        return Fail(4006, "failed to create save folders\n");
    }
    return 1;
}

void FadeOutSoundForExit()
{
    if (s_engineReady == 0) {
        return;
    }
    IShellPort& shell = GetShellPort();
    shell.FadeOutBgm(2000);
    shell.StopAllSoundChannels(0);
}

void ExitGame()
{
    FadeOutSoundForExit();
    GetShellPort().DisconnectOnlineService();
    CloseLogFile();
    // Reads the flag late, so a MarkStartFailed call made while the game was running also gives
    // status 1.
    GetShellPort().EndProcess(s_startFailed);
}

void MarkStartFailed()
{
    LogLine("the game could not be set up\n");
    s_startFailed = 1;
}

void ExitCallback()
{
    // Guards against a second close request arriving while the first is still being carried out.
    if (s_exitStarted != 0) {
        return;
    }
    s_exitStarted = 1;
    FadeOutSoundForExit();
    GetShellPort().DisconnectOnlineService();
    RemovePenServiceProperty();
    CloseLogFile();
    if (s_engineEnded == 0) {
        host::TimeEndPeriod(1);
        s_engineEnded = 1;
        // The callback is removed before the window is destroyed, so the destruction cannot call
        // back into this function.
        SetCloseCallback(nullptr);
        host::DestroyWindow(GetMainWindow());
        GetShellPort().EndProcess(1);
    }
}

void EndEngine()
{
    if (s_engineEnded != 0) {
        return;
    }
    host::TimeEndPeriod(1);
    s_engineEnded = 1;
    SetCloseCallback(nullptr);
    host::DestroyWindow(GetMainWindow());
    GetShellPort().EndProcess(1);
}

int GetEngineReady()
{
    return s_engineReady;
}

int GetEngineEnded()
{
    return s_engineEnded;
}

int GetExitStarted()
{
    return s_exitStarted;
}

// The installed IEngineStartup stays in place; SetEngineStartup(nullptr) is needed to drop it.
void ResetStartupState()
{
    if (s_lockHeld) {
        host::ReleaseInstanceLock(kFrameWindowClassName);
        s_lockHeld = false;
    }
    s_instance = nullptr;
    s_startFailed = 0;
    s_engineReady = 0;
    s_exitStarted = 0;
    s_engineEnded = 0;
}
