#include <gtest/gtest.h>

#include "host/clock.h"
#include "host/message_box.h"
#include "host/window.h"
#include "platform/callback_list.h"
#include "platform/display_checks.h"
#include "platform/frame_step.h"
#include "platform/main_window.h"
#include "platform/message_pump.h"
#include "platform/registry_settings.h"
#include "platform/resources/file_wait.h"
#include "platform/tests/shell_fixture.h"

namespace {

int s_closeCalls = 0;
int s_pauses = 0, s_resumes = 0;

class CPauseCounter final : public CCallbackBase {
public:
    void OnPause() override { ++s_pauses; }
    void OnResume() override { ++s_resumes; }
};

class WindowProcTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        s_closeCalls = s_pauses = s_resumes = 0;
        ASSERT_NE(MakeWindow(false), nullptr);
        SetShellDisplay(&m_display);
        m_display.SetScreenSize(1280, 720);
        SetCloseCallback([] { ++s_closeCalls; });
        CreateCallbackList();
        RegisterCallback(GetCallbackList(), &m_pause);
    }
    void Pump() { PumpMessages(); }
    CPauseCounter m_pause;
};

TEST_F(WindowProcTest, CloseBoxAsksTheQuitQuestionAndOnlyYesCloses)
{
    host::headless::PushMessageBoxAnswer(host::IDNO);
    host::PostMessage(GetMainWindow(), WM_SYSCOMMAND, SC_CLOSE, 0);
    Pump();
    ASSERT_EQ(host::headless::MessageBoxes().size(), 1u);
    const auto& box = host::headless::MessageBoxes()[0];
    EXPECT_EQ(box.text, Sjis("Teldravine12 を終了しますか？"));
    EXPECT_EQ(box.caption, "Teldravine12");
    EXPECT_EQ(box.type, host::MB_TASKMODAL | host::MB_ICONQUESTION | host::MB_YESNO);
    EXPECT_EQ(box.owner, GetMainWindow());
    EXPECT_EQ(s_closeCalls, 0);
    EXPECT_EQ(s_pauses, 1);
    EXPECT_EQ(s_resumes, 1);

    host::headless::PushMessageBoxAnswer(host::IDYES);
    host::PostMessage(GetMainWindow(), WM_SYSCOMMAND, SC_CLOSE, 0);
    Pump();
    EXPECT_EQ(s_closeCalls, 1);
    EXPECT_EQ(s_pauses, 2);
    EXPECT_EQ(s_resumes, 1); // no resume after yes
    EXPECT_TRUE(host::IsWindow(GetMainWindow())) << "the close callback decides, not the default handling";
}

TEST_F(WindowProcTest, SystemCommandsRefusedWhileOnlineOrForTheScreenSaver)
{
    static bool s_online = false;
    m_hooks.onlineStarted = [] { return s_online; };
    struct Case {
        bool online;
        uint32_t command;
        int boxes; // quit questions asked
    };
    const Case cases[] = {
        {true, SC_CLOSE, 0},
        {false, SC_SCREENSAVE, 0},
        {true, SC_KEYMENU, 0},
        {true, SC_MOUSEMENU, 0},
    };
    for (const Case& c : cases) {
        s_online = c.online;
        size_t before = host::headless::MessageBoxes().size();
        EXPECT_EQ(host::SendMessage(GetMainWindow(), WM_SYSCOMMAND, c.command, 0), 0) << c.command;
        EXPECT_EQ(host::headless::MessageBoxes().size() - before, size_t(c.boxes)) << c.command;
    }
    // Alt+F4 reaches the same question through the default handling.
    s_online = false;
    host::SendMessage(GetMainWindow(), WM_SYSKEYDOWN, 0x73, intptr_t(1) << 29);
    EXPECT_EQ(host::headless::MessageBoxes().size(), 1u);
    EXPECT_EQ(s_closeCalls, 0);
}

TEST_F(WindowProcTest, RestoreAfterTheColourDepthChangedIsRefusedWithItsMessage)
{
    host::ShowWindow(GetMainWindow(), SW_MINIMIZE);
    ASSERT_TRUE(host::IsIconic(GetMainWindow()));
    host::headless::SetScreenBitsPerPixel(8);
    host::ShowWindow(GetMainWindow(), SW_RESTORE);
    EXPECT_TRUE(host::IsIconic(GetMainWindow()));
    Pump(); // the posted 0x8001
    ASSERT_EQ(BoxTexts().size(), 1u);
    EXPECT_EQ(BoxTexts()[0], Sjis("ゲーム開始時のカラーモードに設定されるまで\n元のサイズに戻せません。"));
    EXPECT_EQ(host::headless::MessageBoxes()[0].caption, Sjis("Teldravine12 実行エラー"));

    host::headless::SetScreenBitsPerPixel(32);
    host::ShowWindow(GetMainWindow(), SW_RESTORE);
    EXPECT_FALSE(host::IsIconic(GetMainWindow()));
}

TEST_F(WindowProcTest, RestoreAfterTheDesktopShrankIsRefusedWithItsMessage)
{
    host::ShowWindow(GetMainWindow(), SW_MINIMIZE);
    host::headless::FakeMonitor small;
    small.rect = {0, 0, 1280, 720}; // the framed 1280 x 720 window no longer fits
    small.modes = {{1280, 720, 32, 60}};
    host::headless::SetMonitors({small});
    host::ShowWindow(GetMainWindow(), SW_RESTORE);
    EXPECT_TRUE(host::IsIconic(GetMainWindow()));
    Pump();
    ASSERT_EQ(BoxTexts().size(), 1u);
    EXPECT_EQ(BoxTexts()[0],
              Sjis("現在の画面設定では『Teldravine12』を表示できません。\n画面設定を変更してください。"));
}

TEST_F(WindowProcTest, LeftPressOnTheCaptionDragsTheWindowUntilRelease)
{
    host::Rect before;
    host::GetWindowRect(GetMainWindow(), &before);
    host::SetCursorPos(before.left + 50, before.top + 10);
    host::headless::SetKeyDown(VK_LBUTTON, true);
    host::headless::PushInput(WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(before.left + 50, before.top + 10));
    Pump();
    EXPECT_EQ(IsCaptionDragActive(), 1);
    EXPECT_TRUE(m_display.input.empty()) << "the press is not dispatched";

    host::SetCursorPos(before.left + 80, before.top + 30);
    Pump();
    host::Rect moved;
    host::GetWindowRect(GetMainWindow(), &moved);
    EXPECT_EQ(moved.left - before.left, 30);
    EXPECT_EQ(moved.top - before.top, 20);
    EXPECT_EQ(moved.Width(), before.Width());

    host::headless::SetKeyDown(VK_LBUTTON, false);
    host::SetCursorPos(before.left + 90, before.top + 30);
    Pump();
    EXPECT_EQ(IsCaptionDragActive(), 0);
    host::GetWindowRect(GetMainWindow(), &moved);
    EXPECT_EQ(moved.left - before.left, 40); // the last step still moves
}

TEST_F(WindowProcTest, RightOrMiddlePressOnTheCaptionIsSwallowed)
{
    for (uint32_t msg : {WM_NCRBUTTONDOWN, WM_NCMBUTTONDOWN}) {
        for (uint32_t hit : {HTCAPTION, HTSYSMENU, HTMINBUTTON}) {
            host::headless::PushInput(msg, hit, 0);
            Pump();
        }
    }
    EXPECT_EQ(host::headless::PendingInputCount(), 0);
    EXPECT_EQ(IsCaptionDragActive(), 0);
    EXPECT_TRUE(host::headless::MessageBoxes().empty());
}

TEST_F(WindowProcTest, WheelDriverRollMessageBecomesMouseWheelInput)
{
    InitMouseWheel();
    ASSERT_NE(GetWheelRollMessage(), 0u);
    EXPECT_EQ(GetWheelScrollLines(), 3);
    host::PostMessage(GetMainWindow(), GetWheelRollMessage(), uintptr_t(-120) & 0xFFFF, MAKELPARAM(10, 20));
    Pump();
    ASSERT_EQ(m_display.input.size(), 1u);
    EXPECT_EQ(m_display.input[0].message, WM_MOUSEWHEEL);
    EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(m_display.input[0].wParam), -120);
    EXPECT_EQ(m_display.input[0].lParam, MAKELPARAM(10, 20));
}

TEST_F(WindowProcTest, InputDuringAFileWaitIsDroppedNotQueued)
{
    SetFileWaitActive(true);
    host::headless::PushMouse(WM_LBUTTONDOWN, 3, 4, MK_LBUTTON);
    host::headless::PushKey('A', true);
    Pump();
    EXPECT_TRUE(m_display.input.empty());
    ResetFileWait();
    Pump();
    EXPECT_TRUE(m_display.input.empty()) << "dropped input does not come back";
    host::headless::PushMouse(WM_LBUTTONUP, 3, 4);
    Pump();
    ASSERT_EQ(m_display.input.size(), 1u);
    EXPECT_EQ(m_display.input[0].message, WM_LBUTTONUP);
    EXPECT_EQ(GET_X_LPARAM(m_display.input[0].lParam), 3);
    EXPECT_EQ(GET_Y_LPARAM(m_display.input[0].lParam), 4);
}

TEST_F(WindowProcTest, OnlineMessagesReachTheirHandlerWithTheirParameters)
{
    static std::vector<uint32_t> s_seen;
    s_seen.clear();
    m_hooks.onOnlineMessage = [](uint32_t m, uintptr_t w, intptr_t l) -> intptr_t {
        s_seen.push_back(m);
        return intptr_t(w + uintptr_t(l));
    };
    static std::vector<int> s_steps;
    s_steps.clear();
    m_hooks.onLoginStep = [](int command) { s_steps.push_back(command); };
    EXPECT_EQ(host::SendMessage(GetMainWindow(), 0xB001, 2, 3), 5);
    EXPECT_EQ(host::SendMessage(GetMainWindow(), 0xB007, 4, 4), 8);
    EXPECT_EQ(host::SendMessage(GetMainWindow(), 0xB008, 4, 4), 0); // not an online message
    EXPECT_EQ(s_seen, (std::vector<uint32_t>{0xB001, 0xB007}));
    for (int command : {149, 150, 154, 155, 156}) {
        host::SendMessage(GetMainWindow(), WM_COMMAND, uintptr_t(command), 0);
    }
    EXPECT_EQ(s_steps, (std::vector<int>{150, 154, 155}));
}

TEST_F(WindowProcTest, CloseCallbackIsNotReenteredWhileItRuns)
{
    static int s_depth = 0, s_maxDepth = 0;
    s_depth = s_maxDepth = 0;
    SetCloseCallback([] {
        ++s_depth;
        s_maxDepth = std::max(s_maxDepth, s_depth);
        host::SendMessage(GetMainWindow(), WM_CLOSE, 0, 0);
        --s_depth;
    });
    host::SendMessage(GetMainWindow(), WM_CLOSE, 0, 0);
    EXPECT_EQ(s_maxDepth, 1);
    EXPECT_NE(GetCloseCallback(), nullptr) << "put back afterwards";
}

TEST_F(WindowProcTest, MovieBlocksNonClientActivationAndActivationIsTracked)
{
    EXPECT_EQ(GetWindowActive(), 1);
    SetMoviePlaying(1);
    EXPECT_EQ(host::SendMessage(GetMainWindow(), WM_NCACTIVATE, 0, 0), 0);
    SetMoviePlaying(0);
    EXPECT_EQ(host::SendMessage(GetMainWindow(), WM_NCACTIVATE, 0, 0), 1);
    host::SendMessage(GetMainWindow(), WM_ACTIVATE, WA_INACTIVE, 0);
    EXPECT_EQ(GetWindowActive(), 0);
}

} // namespace
