/*
 * Gives each test a fresh process state: temporary folders reached through environment variables,
 * the shell's state reset, the headless host reset and a scripted port installed. The end of the
 * process goes to s_endCodes, so a test goes on running after it.
 */
#include "platform/tests/shell_fixture.h"

#include <cstdlib>
#include <filesystem>

#include "host/window.h"
#include "platform/callback_list.h"
#include "platform/display_checks.h"
#include "platform/engine_startup.h"
#include "platform/frame_step.h"
#include "platform/main_window.h"
#include "platform/message_pump.h"
#include "platform/resources/file_wait.h"
#include "platform/startup.h"

std::vector<int> ShellTest::s_endCodes;

void CFakeDisplay::Present()
{
    ++presents;
}

void ShellTest::SetUp()
{
    ASSERT_TRUE(host::headless::IsActive()) << "tests run with QORVU_HOST=headless";
    // mkdtemp replaces the X characters in place, so the template has to be a writable array.
    char tmpl[] = "/tmp/qvshellXXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    m_temp = tmpl;
    std::filesystem::create_directories(m_temp + "/config");
    std::filesystem::create_directories(m_temp + "/docs");
    std::filesystem::create_directories(m_temp + "/run");
    std::filesystem::permissions(m_temp + "/run", std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace);
    setenv("QORVU_CONFIG_DIR", (m_temp + "/config").c_str(), 1);
    setenv("QORVU_DOCUMENTS", (m_temp + "/docs").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (m_temp + "/run").c_str(), 1);

    ResetStartupState();
    host::headless::Reset();
    ResetMainWindowState();
    ResetMessagePumpState();
    ResetDisplayChecks();
    ResetCallbackList();
    SetShellDisplay(nullptr);
    ResetFileWait();
    SetEngineStartup(nullptr);
    s_endCodes.clear();
    InstallScriptedShellPort();
    // Set after InstallScriptedShellPort, which assigns a new port over the old one and would drop
    // the hook. m_hooks stays valid, as it refers to that same static object.
    m_hooks.onEndProcess = [](int code) { s_endCodes.push_back(code); };
}

void ShellTest::TearDown()
{
    ResetStartupState();
    host::headless::Reset();
    SetShellDisplay(nullptr);
    SetShellPort(nullptr);
    std::error_code ec;
    // With the error code argument, a failed removal does not throw out of TearDown.
    std::filesystem::remove_all(m_temp, ec);
}

host::WindowHandle ShellTest::MakeWindow(bool fullScreen, int width, int height)
{
    SelectMonitor();
    SetStartColorDepth(host::GetScreenBitsPerPixel());
    if (CreateFrameWindow(fullScreen ? 1 : 0, this, width, height) == 0) {
        return nullptr;
    }
    return GetMainWindow();
}

std::vector<std::string> ShellTest::BoxTexts() const
{
    std::vector<std::string> texts;
    for (const auto& box : host::headless::MessageBoxes()) {
        texts.push_back(box.text);
    }
    return texts;
}

// No conversion takes place; the bytes come back as they were passed in.
std::string Sjis(const char* text)
{
    return text;
}
