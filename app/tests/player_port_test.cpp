#include "app/player_port.h"

#include <string>

#include <gtest/gtest.h>

#include "app/install_hooks.h"
#include "game/main_screen_control.h"
#include "host/headless/headless.h"
#include "world/rules/city_distance.h"

namespace {

// The rules reach the desktop and the game's spectator mode through the running game's port.
TEST(GamePlayerPortTest, WebPagesGoToTheDesktopAndSpectatingFollowsTheGamesMode)
{
    InstallAllHooks();
    ASSERT_NE(dynamic_cast<CGamePlayerPort*>(&GetPlayerPort()), nullptr) << "the program's port is set";
    const size_t before = host::headless::OpenedTargets().size();
    SetWebPageHosts("reg.example", "home.example", "svc.example");
    EXPECT_EQ(OpenWebPage(1), 1);
    ASSERT_EQ(host::headless::OpenedTargets().size(), before + 1);
    EXPECT_EQ(host::headless::OpenedTargets().back(), "https://home.example/");
    SetWebPageHosts("www.qorvu-online.example", "www.varnikostrel.example", "www.qorvu-online.example");

    SetFlowSpectatorMode(1);
    EXPECT_TRUE(GetPlayerPort().IsSpectating());
    SetFlowSpectatorMode(0);
    EXPECT_FALSE(GetPlayerPort().IsSpectating());
    SetPlayerPort(nullptr);
}

// With no screen to ask on, a question answers yes and a pick names nobody, so no rule that asks
// until yes can wait for ever.
TEST(GamePlayerPortTest, WithoutAPortTheRulesGetTheNoneAnswers)
{
    SetPlayerPort(nullptr);
    IPlayerPort& none = GetPlayerPort();
    EXPECT_TRUE(none.AskYesNo(WorldNotice{}));
    const int ranked[] = {3, 4};
    EXPECT_EQ(none.PickSuccessor(0, ranked, -1), -1);
    int captives[] = {5, 6};
    EXPECT_EQ(none.PickCaptives(0, captives), 0);
    EXPECT_STREQ(none.GetMessageText(5072), "");
    EXPECT_EQ(none.OpenWebAddress("https://home.example/"), 0);
}

} // namespace
