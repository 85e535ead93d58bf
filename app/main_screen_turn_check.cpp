// main_screen_turn_check: a player's turn on the strategy main map under the real engine over the
// default data, on the headless host, driven by scripted mouse input through the message pump.
// It starts a new game of the base scenario, shows the map at the ruler's city, hovers another
// city (the city panel changes), hovers the end-of-turn button (its narration is the hint), picks
// an enemy city and opens the personnel sub-menu (its commands are refused with their reason),
// saves through the function menu and ends the turn. CTest runs it from the build folder; it
// prints each step and exits 1 at the first that fails.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "app/delegating_startup.h"
#include "app/engine_wiring.h"
#include "battle/sim/battle_run.h"
#include "blit/surface.h"
#include "game/forwarding_ports.h"
#include "game/game.h"
#include "game/game_ports.h"
#include "game/new_game.h"
#include "game/save_file.h"
#include "host/clock.h"
#include "host/headless/headless.h"
#include "host/process.h"
#include "platform/frame_step.h"
#include "platform/startup.h"
#include "strategy/commands/command_reason.h"
#include "strategy/commands/houbi_command.h"
#include "strategy/screen/force_map.h"
#include "strategy/screen/function_menu.h"
#include "strategy/screen/main_panels.h"
#include "strategy/screen/main_screen_window.h"
#include "ui/message/message_request.h"
#include "ui/view/display_manager.h"
#include "world/city.h"
#include "world/force.h"
#include "world/person.h"
#include "world/rules/items_growth.h"

namespace {

int s_failures = 0;
bool s_ran = false;

void Check(bool ok, const char* what)
{
    std::printf("%s: %s\n", ok ? "ok" : "FAILED", what);
    std::fflush(stdout);
    if (!ok) {
        ++s_failures;
    }
}

void Pump(int frames)
{
    for (int i = 0; i < frames; ++i) {
        host::headless::AdvanceClock(16);
        FrameStep();
    }
}

FieldPoint CentreOf(const CView& view)
{
    const Rect r = view.GetAbsoluteRect();
    return FieldPoint{r.x + r.w / 2, r.y + r.h / 2};
}

std::vector<uint32_t> PixelsOf(const CQorvuSurface* surface)
{
    std::vector<uint32_t> out;
    if (surface != nullptr && surface->Pixels() != nullptr) {
        out.assign(surface->Pixels(), surface->Pixels() + size_t(surface->Pitch()) * size_t(surface->Height()));
    }
    return out;
}

const char* Message(int id)
{
    MessageRequest request;
    MakeMessageRequest(id, &request);
    const char* text = GetMessageText(&request);
    return text != nullptr ? text : "";
}

// The function menu's item rectangle i on the screen (the menu is centred on the design area).
FieldPoint MenuItemCentre(int item)
{
    const int32_t w = GetDisplayManager()->GetScreenWidth();
    const int32_t h = GetDisplayManager()->GetScreenHeight();
    const int32_t x = (w - 294) / 2;
    const int32_t y = (h - 492) / 2;
    return FieldPoint{x + 37 + 110, y + 52 + 40 * item + 18};
}

int PickEnemyCity(const CForceMap& map)
{
    for (int c = 0; c < kCityCount; ++c) {
        const CCity* city = GetCity(c);
        if (city != nullptr && city->GetForce() != nullptr && !city->GetForce()->IsPlayer() &&
            map.m_cityIcons[c].TakesInput()) {
            return c;
        }
    }
    return -1;
}

void RunTurnCheck()
{
    s_ran = true;
    if (InitGame() == 0) {
        Check(false, "base scenario loaded");
        return;
    }
    // The question of the special items: no.
    static struct : CForwardingPlayerFlow {
        using CForwardingPlayerFlow::CForwardingPlayerFlow;
        bool AskSpecialItems() override { return false; }
    } s_player{GetPlayerFlow()};
    SetPlayerFlow(&s_player);
    int force = -1;
    for (int f = 0; f < kForceCount && force == -1; ++f) {
        const CForce* candidate = GetForce(f);
        force = candidate != nullptr && candidate->IsValid() ? f : -1;
    }
    Check(force != -1 && StartNewGame(0, force) == 1, "new game for the first force");
    const CPerson* ruler = GetPlayerRuler();
    const int home = ruler != nullptr ? ruler->GetCityIndex() : -1;
    Check(home != -1, "the ruler stands in a city");
    EnterStrategyScreens(); // the image sets and the balloon, as the game flow enters the screens
    // The save dialog belongs to the save screens; here it saves to slot 0 at once.
    static struct : CForwardingStartMenus {
        using CForwardingStartMenus::CForwardingStartMenus;
        int RunSaveDialog() override { return WriteSaveSlot(0); }
    } s_menus{GetStartMenus()};
    SetStartMenus(&s_menus);

    MainScreenHolder holder;
    if (!CreateMainScreenWindow(&holder, 0, home, 1)) {
        Check(false, "main screen created");
        return;
    }
    auto* map = static_cast<CForceMap*>(GetMainScreenWindow(&holder));
    SetMainScreenControlsShown(&holder, 1, 1, 1, 1, 1);
    SetMainScreenInputActive(&holder, 1);
    Pump(4);
    Check(map->IsCreated(), "the strategic map is drawn");
    Check(map->m_panelSprites[kPanelLeft] != nullptr && map->m_panelSprites[kPanelLeft]->IsVisible(),
          "the city panel is shown");

    // Hover another city: the left panel shows it.
    const int enemy = PickEnemyCity(*map);
    Check(enemy != -1, "an enemy city takes input");
    if (enemy == -1) {
        return;
    }
    const std::vector<uint32_t> homePanel = PixelsOf(map->m_panelSurfaces[kPanelLeft]);
    FieldPoint p = CentreOf(map->m_cityIcons[enemy]);
    host::headless::PushMouseMove(p.x, p.y);
    Pump(4);
    Check(map->m_regionPieces[enemy].HasFlags(ViewFlags::kHovered), "hovering a city lights its piece");
    Check(PixelsOf(map->m_panelSurfaces[kPanelLeft]) != homePanel, "the city panel shows the hovered city");

    // Hover the end-of-turn button: its narration is the hint.
    p = CentreOf(*map->m_buttons[17]);
    host::headless::PushMouseMove(p.x, p.y);
    Pump(4);
    Check(std::strcmp(map->GetNarrationShown(), Message(10166)) == 0, "the hint narrates the end of turn");
    Check(PixelsOf(map->m_panelSurfaces[kPanelLeft]) == homePanel, "leaving the city shows the selected one");

    // Pick the enemy city and open the personnel sub-menu there.
    p = CentreOf(map->m_cityIcons[enemy]);
    host::headless::PushClick(p.x, p.y);
    Pump(4);
    Check(map->m_cityIndex == enemy, "a click selects the city");
    p = CentreOf(*map->m_buttons[15]);
    host::headless::PushClick(p.x, p.y);
    Pump(4);
    Check(map->m_openSubMenu == 1 && map->m_buttons[26]->IsVisible(), "the personnel sub-menu opens");
    // The reward is the force's business: it follows its own check for the ruler's city.
    const bool rewardOpen = CheckHoubiAvailable(GetPlayerRulerCityIndex()) != 0;
    Check(map->m_buttons[26]->HasFlags(ViewFlags::kEnabled) == rewardOpen, "reward follows its own check");
    if (!rewardOpen) {
        p = CentreOf(*map->m_buttons[26]);
        host::headless::PushMouseMove(p.x, p.y);
        Pump(4);
        Check(std::strcmp(map->GetNarrationShown(), GetHoubiReason()->text) == 0 && GetHoubiReason()->text[0] != '\0',
              "the hint gives the refusal's reason");
    }

    // Back at home; save through the function menu (its own modal loop takes the queued clicks).
    host::headless::PushClick(1, 1); // closes the sub-menu
    Pump(2);
    p = CentreOf(map->m_cityIcons[home]);
    host::headless::PushClick(p.x, p.y);
    Pump(4);
    p = CentreOf(*map->m_buttons[2]);
    host::headless::PushClick(p.x, p.y);
    const FieldPoint save = MenuItemCentre(0);
    host::headless::PushMouseMove(save.x, save.y, host::TimeGetTime() + 300);
    host::headless::PushClick(save.x, save.y, host::TimeGetTime() + 400);
    Pump(60);
    Check(GetLastSavedSlot() == 0 && IsSaveSlotValid(0), "the function menu saved the game");

    // End the turn; the question that follows is answered Yes by its key.
    p = CentreOf(*map->m_buttons[17]);
    host::headless::PushClick(p.x, p.y);
    const uint32_t asked = host::TimeGetTime();
    for (uint32_t k = 1; k <= 3; ++k) {
        host::headless::PushKey('Y', true, asked + 600 * k);
        host::headless::PushKey('Y', false, asked + 600 * k + 50);
    }
    MainScreenResult result;
    bool done = false;
    for (int i = 0; i < 60 && !done; ++i) {
        Pump(1);
        done = PollMainScreenResult(&holder, &result);
    }
    Check(done && result.targetCity == -1, "the end-of-turn button ends the turn");
    DestroyMainScreenWindow(&holder);
    LeaveStrategyScreens();

    // As before a battle: with the strategy screens gone, a battle's three heaps can be taken.
    BattleHeaps heaps;
    const bool took =
        TakeBattleHeaps(&heaps, BattleHeapSource(), kMapHeapBytes, kSecondHeapBytes, kThirdHeapBytes) == 1;
    Check(took, "a battle's heaps are taken once the strategy screens are left");
    if (took) {
        ReleaseBattleHeaps(&heaps);
    }
    // The engine's shell ends the process itself once the game returns: report here.
    std::printf("%d step(s) failed\n", s_failures);
    std::fflush(stdout);
    // Ends as the engine's own exit does: without static destructors, which would pull the host
    // from under the sound threads still running.
    host::QuickExit(s_failures == 0 ? 0 : 1);
}

class CTurnCheckStartup final : public CDelegatingStartup {
public:
    using CDelegatingStartup::CDelegatingStartup;
    void RunGame() override { RunTurnCheck(); }
};

} // namespace

int main()
{
    static int s_instance;
    WireEngine();
    static CTurnCheckStartup s_check(GetEngineStartup());
    SetEngineStartup(&s_check);
    WinMain(&s_instance, nullptr, "", 1);
    if (!s_ran) {
        std::printf("FAILED: the engine did not start the check\n");
        return 1;
    }
    std::printf("%d step(s) failed\n", s_failures);
    return s_failures == 0 ? 0 : 1;
}
