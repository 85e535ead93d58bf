/*
 * Runs the program's start through WinMain or its parts inside the test process, and checks the
 * boxes, log lines, end codes, settings and window it leaves. Engine work is replaced by
 * CRecordingStartup, which notes the steps in s_steps and can be told to fail at one; StartupTest
 * installs it and reads the boxes and the log back. Because the end of the process is recorded and
 * not taken, the window and the settings can still be examined after WinMain returns. The last two
 * tests start the real program as a second process.
 */
#include "platform/startup.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/message_box.h"
#include "host/process.h"
#include "host/settings_store.h"
#include "host/window.h"
#include "ovgl/system.h"
#include "platform/callback_list.h"
#include "platform/display_checks.h"
#include "platform/engine_startup.h"
#include "platform/err_log_file.h"
#include "platform/frame_step.h"
#include "platform/main_window.h"
#include "platform/message_pump.h"
#include "platform/registry_settings.h"
#include "platform/tests/shell_fixture.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> s_steps;

// Records each start-up step; failAt names the step that fails.
class CRecordingStartup final : public IEngineStartup {
public:
    explicit CRecordingStartup(CFakeDisplay* display) : m_display(display) {}
    // A real system object (the log writes through its file system) over a smaller block.
    bool CreateSystem() override
    {
        // A failure asked for here comes before the allocation, so ReleaseSystem then frees a null
        // pointer, which does nothing.
        if (!Step("system")) {
            return false;
        }
        m_block = std::malloc(kTestBlockSize);
        return ovgl::CreateSystem(m_block, kTestBlockSize, &ovgl::kEngineSystemConfig) != nullptr;
    }
    void ReleaseSystem()
    {
        // Drops references until the system is gone, however many the start left behind. It has to
        // be gone before the free, because it was created inside m_block.
        while (ovgl::GetSystem() != nullptr) {
            ovgl::GetSystem()->ReleaseRef();
        }
        std::free(m_block);
        m_block = nullptr;
    }
    IShellDisplay* CreateDisplayManager(const char*, int width, int height) override
    {
        // This step cannot be made to fail: it logs directly and does not look at failAt. The size
        // set here is what the fit tests read back from the display.
        s_steps.push_back("display");
        m_display->SetScreenSize(width, height);
        return m_display;
    }
    // The steps that return void drop Step's answer, so naming one of them in failAt changes
    // nothing.
    void WriteEnvironmentLog() override { Step("environment"); }
    void CreateMemoryArenas() override { Step("arenas"); }
    bool CreateResourcePackManager() override { return Step("packs"); }
    bool CreateImageSetCache() override { return Step("imagesets"); }
    void CreateSoundManager() override { Step("sound"); }
    void BuildMessageWindow() override { Step("meswin"); }
    void CreateMessageManager() override { Step("messages"); }
    void CreateOnlineClient() override { Step("online"); }
    bool CreateLongLivedManagers() override { return Step("managers"); }
    bool StartEffectAnimePools() override { return Step("effects"); }
    void HideLoadingScreen() override { Step("hide"); }
    // The size is made part of the name, so comparing the step list checks it too.
    void SetTerrainScreenSize(int w, int h) override { Step("terrain " + std::to_string(w) + "x" + std::to_string(h)); }
    void PreloadStartResources() override { Step("preload"); }
    void RunGame() override { Step("run"); }

    std::string failAt;

private:
    bool Step(const std::string& name)
    {
        s_steps.push_back(name);
        return name != failAt;
    }
    static constexpr size_t kTestBlockSize = 64u << 20;
    CFakeDisplay* m_display;
    void* m_block = nullptr;
};

class StartupTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        s_steps.clear();
        // Comes after ShellTest::SetUp, which sets the engine startup to null. LogFolder also
        // needs the temporary folder made there.
        SetEngineStartup(&m_startup);
        fs::create_directories(LogFolder()); // the program uses the log folder only when it exists
    }
    void TearDown() override
    {
        // The order matters: the log writes through the system's file system, so it is closed
        // while the system still exists, and the temporary folder is removed last.
        CloseLogFile();
        m_startup.ReleaseSystem();
        ShellTest::TearDown();
    }
    std::string LogFolder() const { return Temp() + "/docs/VarnikOstrel/Qorvu/LOG"; }
    // The texts of the log's lines, without their time stamps.
    std::vector<std::string> LogTexts() const
    {
        // A log line is a time stamp, a tab and the text; what follows the first tab is kept, and
        // a line without a tab is kept whole. A missing log gives an empty list, which the failure
        // test below takes as "never opened".
        std::ifstream in(LogFolder() + "/Qorvu.log", std::ios::binary);
        std::vector<std::string> texts;
        std::string line;
        while (std::getline(in, line)) {
            size_t tab = line.find('\t');
            texts.push_back(tab == std::string::npos ? line : line.substr(tab + 1));
        }
        return texts;
    }
    // Picks out the numbered error boxes by their caption and checks their type on the way. Other
    // messages are left out, so tests that expect one use BoxTexts instead.
    std::vector<std::string> ErrorBoxes() const
    {
        std::vector<std::string> codes;
        for (const auto& box : host::headless::MessageBoxes()) {
            if (box.caption == "QORVU ERROR") {
                EXPECT_EQ(box.type, host::MB_TASKMODAL | host::MB_ICONWARNING);
                codes.push_back(box.text);
            }
        }
        return codes;
    }
    CRecordingStartup m_startup{&m_display};
};

TEST_F(StartupTest, FullStartRunsTheStepsInOrderAndEndsWithCodeZero)
{
    EXPECT_EQ(WinMain(this, nullptr, "", 1), 0);
    EXPECT_EQ(s_steps, (std::vector<std::string>{"system", "display", "environment", "arenas", "packs", "imagesets",
                                                 "sound", "meswin", "messages", "online", "managers", "effects",
                                                 "terrain 1920x1080", "hide", "preload", "run"}));
    EXPECT_EQ(GetEngineReady(), 1);
    EXPECT_EQ(s_endCodes, (std::vector<int>{0}));
    EXPECT_TRUE(ErrorBoxes().empty());
    EXPECT_EQ(GetCloseCallback(), ExitCallback);
    EXPECT_NE(GetCallbackList(), nullptr);
    EXPECT_TRUE(fs::is_directory(Temp() + "/docs/VarnikOstrel/Qorvu/SAVEDATA"));
    // First start: full screen at the screen size, sound on.
    uint32_t mode = 0, sound = 9;
    EXPECT_EQ(GetRegistryDword("ScreenMode", &mode), 1);
    EXPECT_EQ(mode, 1u);
    EXPECT_EQ(GetRegistryDword("SoundMode", &sound), 1);
    EXPECT_EQ(sound, 0u);
    EXPECT_EQ(IsFullScreenActive(), 1);
    EXPECT_EQ(LogTexts(), (std::vector<std::string>{"Opend", "OpenMainWindow", "Close"}));
}

TEST_F(StartupTest, EachFailingStepShowsItsCodeAndEndsWithStatusOne)
{
    struct Case {
        const char* step;
        const char* box;
        const char* log; // the line before "Close"; null: the log never opened
    };
    const Case cases[] = {
        {"system", "ERROR 0001", nullptr},
        {"packs", "ERROR 4002", "failed to initialize link file manager"},
        {"imagesets", "ERROR 4003", "failed to initialize surface file manager"},
        {"managers", "ERROR 4004", "failed to create anime manager"},
        {"effects", "ERROR 4005", "failed to create effect manager"},
    };
    for (const Case& c : cases) {
        // gtest runs SetUp and TearDown once around the whole test, so the loop calls them by hand
        // to give each case new folders, state and log. The calls stay balanced: the first
        // TearDown undoes gtest's SetUp, and gtest's TearDown undoes the last SetUp.
        TearDown();
        SetUp();
        m_startup.failAt = c.step;
        EXPECT_EQ(WinMain(this, nullptr, "", 1), 1);
        EXPECT_EQ(ErrorBoxes(), (std::vector<std::string>{c.box})) << c.step;
        // After a failure in "effects" the loading screen is still hidden, so "hide" follows it;
        // the other failures stop at the step itself.
        EXPECT_EQ(s_steps.back(), c.step == std::string("effects") ? "hide" : c.step);
        EXPECT_EQ(GetEngineReady(), 0);
        EXPECT_EQ(s_endCodes, (std::vector<int>{1})) << "ExitGame after a failed start, with a failure status";
        std::vector<std::string> log = LogTexts();
        // Without a system there is no log, since the log needs the system's file system.
        if (c.log == nullptr) {
            EXPECT_TRUE(log.empty()) << c.step;
        } else {
            ASSERT_GE(log.size(), 3u) << c.step;
            EXPECT_EQ(log[log.size() - 2], c.log);
            EXPECT_EQ(log.back(), "Close") << "a failed start still closes the log";
        }
    }
}

TEST_F(StartupTest, NoDocumentsFolderIsError4006)
{
    unsetenv("QORVU_DOCUMENTS");
    const char* home = std::getenv("HOME");
    // The text is copied because unsetenv may invalidate what getenv returned. HOME is put back
    // right after the start, as it belongs to the whole process and not to this test.
    std::string saved = home != nullptr ? home : "";
    unsetenv("HOME");
    WinMain(this, nullptr, "", 1);
    setenv("HOME", saved.c_str(), 1);
    EXPECT_EQ(ErrorBoxes(), (std::vector<std::string>{"ERROR 4006"}));
}

TEST_F(StartupTest, UnreadableSettingsAreLoggedOnceTheLogOpens)
{
    {
        std::ofstream out(host::SettingsFilePath(), std::ios::binary);
        out << "not settings\n";
    }
    WinMain(this, nullptr, "", 1);
    std::vector<std::string> log = LogTexts();
    ASSERT_GE(log.size(), 2u);
    // The settings are found unreadable before the log is open, so the problem is held until then
    // and follows the opening line at index 0. rfind with position 0 tests for a prefix.
    EXPECT_EQ(log[1].rfind("settings file ignored (read as absent): ", 0), 0u) << log[1];
    EXPECT_TRUE(ErrorBoxes().empty()) << "start-up goes on as on a first start";
    EXPECT_TRUE(fs::exists(host::SettingsFilePath() + ".corrupt")) << "kept aside when the defaults were written";
}

// This stop comes before the engine start, so there are two boxes but no step and no settings
// file. Unlike a failed engine step it does not go through the end of the process; WinMain itself
// returns 1.
TEST_F(StartupTest, EightBitDesktopStopsWithTheHighColourMessageThenError1004)
{
    host::headless::SetScreenBitsPerPixel(8);
    EXPECT_EQ(WinMain(this, nullptr, "", 1), 1);
    ASSERT_EQ(BoxTexts().size(), 2u);
    EXPECT_EQ(BoxTexts()[0], Sjis("High Color以上のディスプレイドライバを使用してください。"));
    EXPECT_EQ(BoxTexts()[1], "ERROR 1004");
    EXPECT_TRUE(s_endCodes.empty()) << "WinMain returns instead";
    EXPECT_TRUE(s_steps.empty());
    EXPECT_FALSE(fs::exists(host::SettingsFilePath()));
}

TEST_F(StartupTest, ClassThatCannotBeRegisteredIsError1001)
{
    // Registers a class under the program's own class name first, so that the registration during
    // the start fails as a duplicate.
    host::WindowClass taken;
    taken.proc = host::DefWindowProc;
    taken.className = kFrameWindowClassName;
    ASSERT_TRUE(host::RegisterClass(taken));
    EXPECT_EQ(WinMain(this, nullptr, "", 1), 1);
    EXPECT_EQ(ErrorBoxes(), (std::vector<std::string>{"ERROR 1001"}));
}

TEST_F(StartupTest, EngineWithoutAWindowIsError0000)
{
    EXPECT_EQ(StartEngine(nullptr), 0);
    EXPECT_EQ(ErrorBoxes(), (std::vector<std::string>{"ERROR 0000"}));
}

// A display with no valid mode at all (a smaller one is taken in place of a saved size, below).
TEST_F(StartupTest, FullScreenWithoutAValidModeIsError4000AfterOneMessage)
{
    // Both modes are narrower than 1024, the smallest width a setting can have, so neither is
    // valid. With no settings stored the start chooses full screen, then one box explains the
    // refusal and a second gives the code.
    host::headless::FakeMonitor m;
    m.rect = {0, 0, 1920, 1080};
    m.modes = {{800, 600, 32, 60}, {1000, 600, 32, 60}};
    host::headless::SetMonitors({m});
    WinMain(this, nullptr, "", 1);
    ASSERT_EQ(BoxTexts().size(), 2u);
    EXPECT_EQ(
        BoxTexts()[0],
        Sjis(
            "現在の画面の解像度では『Teldravine12』を起動できません。\n起動環境設定で、現在の画面解像度以下になるよう\n"
            "画面モードを変更してください。"));
    EXPECT_EQ(BoxTexts()[1], "ERROR 4000");
    EXPECT_EQ(s_endCodes, (std::vector<int>{1}));
    EXPECT_EQ(LogTexts(), (std::vector<std::string>{"Opend", "display is too small", "Close"}));
}

// Settings saved on a larger screen (or carried to a smaller one) stopped every start with 4000, and
// the settings that could mend them are only reached once the game runs: the largest valid mode of
// this display is taken instead, as a window where one fits the desktop, else full screen.
struct FitCase {
    // What is stored before the start: ScreenMode, 0 for a window and 1 for full screen, and the
    // saved size.
    uint32_t screenMode, width, height;
    host::Rect desktop;
    std::vector<host::DisplayMode> modes;
    uint32_t wantMode, wantWidth, wantHeight;
    const char* log;
};

class StartupFitTest : public StartupTest, public testing::WithParamInterface<FitCase> {};

TEST_P(StartupFitTest, SavedSettingsLargerThanTheDisplayStartAtTheLargestModeThatFits)
{
    const FitCase& c = GetParam();
    host::headless::FakeMonitor monitor;
    monitor.rect = c.desktop;
    monitor.modes = c.modes;
    host::headless::SetMonitors({monitor});
    // Stored before WinMain, so that the start finds saved settings and does not write first-start
    // defaults.
    SetRegistryDword("ScreenMode", c.screenMode);
    SetRegistryDword("WindowSizeX", c.width);
    SetRegistryDword("WindowSizeY", c.height);
    EXPECT_EQ(WinMain(this, nullptr, "", 1), 0);
    EXPECT_TRUE(BoxTexts().empty()) << "no question, no refusal, no error";
    ASSERT_FALSE(s_steps.empty());
    EXPECT_EQ(s_steps.back(), "run");
    uint32_t mode = 9, width = 0, height = 0;
    GetRegistryDword("ScreenMode", &mode);
    GetRegistryDword("WindowSizeX", &width);
    GetRegistryDword("WindowSizeY", &height);
    EXPECT_EQ(mode, c.wantMode);
    EXPECT_EQ(width, c.wantWidth);
    EXPECT_EQ(height, c.wantHeight);
    // The window and the screen are made at that size (made at the saved one, the screen was drawn
    // into a corner of a larger back buffer).
    host::Rect client;
    ASSERT_TRUE(host::GetClientRect(GetMainWindow(), &client));
    EXPECT_EQ(uint32_t(client.Width()), c.wantWidth);
    EXPECT_EQ(uint32_t(client.Height()), c.wantHeight);
    EXPECT_EQ(uint32_t(m_display.GetScreenWidth()), c.wantWidth);
    EXPECT_EQ(uint32_t(m_display.GetScreenHeight()), c.wantHeight);
    const std::vector<std::string> log = LogTexts();
    EXPECT_NE(std::find(log.begin(), log.end(), c.log), log.end()) << c.log;
}

// In the first case a 1280 x 720 client area plus its frame is larger than the 1280 x 720 desktop,
// so 1024 x 576 is taken as a window. The second case lacks that mode; full screen needs no frame,
// so 1280 x 720 fits. In the third, 800 x 600 is below the minimum width of 1024, which leaves
// 1024 x 768. In the last, 1366 x 768 wins over 1024 x 768, which has the same height but less
// width.
INSTANTIATE_TEST_SUITE_P(
    Displays, StartupFitTest,
    testing::Values(
        // A window of 1920 x 1200 on a 1280 x 720 desktop: the largest mode whose framed window fits.
        FitCase{0,
                1920,
                1200,
                {0, 0, 1280, 720},
                {{1280, 720, 32, 60}, {1024, 576, 32, 60}},
                0,
                1024,
                576,
                "saved screen 1920x1200 window does not fit this display: 1024x576 window taken"},
        // No framed window fits at all: full screen.
        FitCase{0,
                1920,
                1200,
                {0, 0, 1280, 720},
                {{1280, 720, 32, 60}},
                1,
                1280,
                720,
                "saved screen 1920x1200 window does not fit this display: 1280x720 full screen taken"},
        // The saved full screen of the Part's own case: the largest valid mode, 4:3 included.
        FitCase{1,
                1920,
                1080,
                {0, 0, 1920, 1080},
                {{800, 600, 32, 60}, {1024, 768, 32, 60}},
                1,
                1024,
                768,
                "saved screen 1920x1080 does not fit this display: 1024x768 full screen taken"},
        // On a 1920 x 1080 desktop a framed 1600 x 900 fits: the window form is kept.
        FitCase{0,
                1920,
                1200,
                {0, 0, 1920, 1080},
                {{1920, 1080, 32, 60}, {1600, 900, 32, 60}, {800, 600, 32, 60}},
                0,
                1600,
                900,
                "saved screen 1920x1200 window does not fit this display: 1600x900 window taken"},
        // Full screen at 1920 x 1200 where the largest valid mode is 1366 x 768.
        FitCase{1,
                1920,
                1200,
                {0, 0, 1366, 768},
                {{1366, 768, 32, 60}, {1280, 720, 32, 60}, {1024, 768, 32, 60}},
                1,
                1366,
                768,
                "saved screen 1920x1200 does not fit this display: 1366x768 full screen taken"}));

TEST_F(StartupTest, SecondCloseAndEndAfterCloseDoNothing)
{
    WinMain(this, nullptr, "", 1);
    // The end with code 0 was recorded and not carried out, and the window is still there after
    // it. The codes are then cleared so that those caused by the close stand alone.
    ASSERT_TRUE(host::IsWindow(GetMainWindow()));
    s_endCodes.clear();
    host::SendMessage(GetMainWindow(), WM_CLOSE, 0, 0);
    EXPECT_EQ(GetExitStarted(), 1);
    EXPECT_EQ(GetEngineEnded(), 1);
    EXPECT_FALSE(host::IsWindow(GetMainWindow()));
    EXPECT_EQ(s_endCodes, (std::vector<int>{1}));
    ExitCallback();
    EndEngine();
    EXPECT_EQ(s_endCodes, (std::vector<int>{1})) << "no second end";
}

TEST_F(StartupTest, FatalEndThroughDestroyEndsWithCodeOne)
{
    WinMain(this, nullptr, "", 1);
    s_endCodes.clear();
    // The same end reached without WM_CLOSE: EndEngine destroys the window itself, and a repeated
    // call adds no second code.
    EndEngine();
    EXPECT_FALSE(host::IsWindow(GetMainWindow()));
    EXPECT_EQ(s_endCodes, (std::vector<int>{1}));
    EndEngine();
    EXPECT_EQ(s_endCodes.size(), 1u);
}

// Two real processes: this one holds the lock with its window minimised; the program started a
// second time shows "ERROR 1003", touches no settings and brings this window back.
TEST_F(StartupTest, SecondInstanceShowsError1003AndRaisesTheFirst)
{
    SetRegistryDword("ScreenMode", 0);
    SetRegistryDword("WindowSizeX", 1280);
    SetRegistryDword("WindowSizeY", 720);
    // The first copy goes no further than StartWindow: it holds the lock and has a window, but no
    // engine runs and no log is opened. The check for a missing log below relies on this.
    ASSERT_EQ(StartWindow(this), 1);
    host::ShowWindow(GetMainWindow(), SW_MINIMIZE);
    int raisesBefore = host::GetRaiseCount(GetMainWindow());

    // The program sits in the build folder, one above this test program's folder.
    const char* buildDir = std::getenv("QORVU_BUILD_DIR");
    std::string program = buildDir != nullptr
                              ? std::string(buildDir) + "/qorvu"
                              : (fs::path(host::ExecutablePath()).parent_path().parent_path() / "qorvu").string();
    ASSERT_TRUE(fs::exists(program)) << program;
    // The folder is not created here, so if it exists afterwards the second copy made it.
    std::string childConfig = Temp() + "/child-config";
    std::string envConfig = "QORVU_CONFIG_DIR=" + childConfig;
    // The same runtime folder as this process uses, so that the second copy meets the lock already
    // held there.
    std::string envRun = "XDG_RUNTIME_DIR=" + Temp() + "/run";
    const char* argv[] = {program.c_str(), nullptr};
    const char* env[] = {"QORVU_HOST=headless", envConfig.c_str(), envRun.c_str(), nullptr};
    std::string err;
    int code = host::RunProcess(argv, env, &err);
    EXPECT_EQ(code, 1) << "the second copy did not start";
    EXPECT_NE(err.find("[QORVU ERROR] ERROR 1003"), std::string::npos) << err;
    EXPECT_FALSE(fs::exists(childConfig)) << "the second copy touches no settings";
    EXPECT_FALSE(fs::exists(LogFolder() + "/Qorvu.log")) << "nor the log";

    PumpMessages(); // the request is served on our next pump
    EXPECT_FALSE(host::IsIconic(GetMainWindow()));
    // The count is compared as well as the minimised state, which proves exactly one raise for the
    // one request.
    EXPECT_EQ(host::GetRaiseCount(GetMainWindow()), raisesBefore + 1);
}

// A second copy with a runtime folder of its own still shares the save folder: the documents
// folder's lock keeps it out.
TEST_F(StartupTest, SecondInstanceWithAnotherRuntimeFolderIsKeptOutByTheDocumentsFolder)
{
    fs::create_directories(Temp() + "/docs");
    ASSERT_EQ(StartWindow(this), 1);
    const char* buildDir = std::getenv("QORVU_BUILD_DIR");
    std::string program = buildDir != nullptr
                              ? std::string(buildDir) + "/qorvu"
                              : (fs::path(host::ExecutablePath()).parent_path().parent_path() / "qorvu").string();
    ASSERT_TRUE(fs::exists(program)) << program;
    // The second copy gets another runtime folder but the same QORVU_DOCUMENTS as this process. A
    // lock in the runtime folder cannot stop it then, so the refusal has to come from the
    // documents folder.
    fs::create_directories(Temp() + "/run2");
    std::string childConfig = Temp() + "/child-config";
    std::string envConfig = "QORVU_CONFIG_DIR=" + childConfig;
    std::string envRun = "XDG_RUNTIME_DIR=" + Temp() + "/run2";
    std::string envDocs = "QORVU_DOCUMENTS=" + Temp() + "/docs";
    const char* argv[] = {program.c_str(), nullptr};
    const char* env[] = {"QORVU_HOST=headless", envConfig.c_str(), envRun.c_str(), envDocs.c_str(), nullptr};
    std::string err;
    EXPECT_EQ(host::RunProcess(argv, env, &err), 1);
    EXPECT_NE(err.find("[QORVU ERROR] ERROR 1003"), std::string::npos) << err;
    EXPECT_FALSE(fs::exists(childConfig)) << "the second copy touches no settings";
}

} // namespace
