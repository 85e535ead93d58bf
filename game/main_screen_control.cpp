/*
 * Runs the player's turn on the strategy main screen and picks the music that goes with it.
 * RunMainScreen polls the window for a choice, destroys it, builds the one the choice calls for
 * and goes round again until the turn ends or the game is being left. The holder carries the
 * current window through all of this, and the small wrappers skip an empty one. A closing window
 * is noticed in FlowFrameStep, which raises a leave request that the loops above it unwind on.
 */
#include "game/main_screen_control.h"

#include "game/advisor.h"
#include "game/game.h"
#include "game/game_ports.h"
#include "game/petitions.h"
#include "host/events.h"
#include "platform/display_checks.h"
#include "platform/frame_step.h"
#include "world/adjust_param.h"
#include "world/city.h"
#include "world/district.h"
#include "world/force.h"
#include "world/game_data.h"
#include "world/person.h"
#include "world/person_tables.h"
#include "world/record_bits.h"
#include "world/rules/items_growth.h"
#include "world/world_links.h"

namespace {

IMainScreen& Screen()
{
    return GetMainScreen();
}

// Set by FlowFrameStep and cleared only by ResetFlowState, so it outlasts the loop that noticed
// the closing.
bool s_closing = false;

int LeaveRequest()
{
    return GetGame()->GetLeaveRequest();
}

// The fame a ruler's rank asks for (rank word 8 bits 0-15); 0 without a ruler or rank.
int RulerRankFame(const CForce* force)
{
    const CPerson* ruler = force != nullptr ? GetPerson(force->GetRulerId()) : nullptr;
    const CRank* rank = ruler != nullptr ? GetRank(ruler->GetRankIndex()) : nullptr;
    return rank != nullptr ? rank->GetFameRequired() : 0;
}

// The activation of a secret strategy on the map, its markers held still meanwhile, then the view
// the player asked for.
void SwitchMainView(MainScreenHolder* holder, int hisaku, int city, bool toCityView)
{
    const CForce* player = GetPlayerForce();
    // The previous state is kept so that markers that were already off stay off after the
    // activation.
    const bool markers = Screen().SetMarkersActive(holder, false);
    Screen().ShowHisakuActivation(holder, hisaku, player != nullptr ? player->GetIndex() : -1);
    Screen().SetMarkersActive(holder, markers);
    DestroyMainScreen(holder);
    CreateMainScreen(holder, toCityView ? 1 : 0, city, 1);
}

constexpr int kCityScreenSequence = 2;
constexpr int kHisakuShownSequence = 7;
constexpr int kPetitionSequence = 14;

// The advisor's first words on a city screen of the ruler's corps, and on the petitions once one
// may be heard there.
void ShowCityScreenGuidance(int cityIndex)
{
    const CCity* city = GetCity(cityIndex);
    if (city == nullptr) {
        return;
    }
    const CDistrict* corps = city->GetDistrict();
    if (corps != nullptr && corps->IsPlayerRulerDistrict()) {
        ShowGuidanceSequence(kCityScreenSequence, city->GetForceIndex());
    }
    // Independent of the corps test above, so one visit can bring up both sequences.
    if (CanSubmitPetition(GetForce(city->GetForceIndex()), city) != 0) {
        ShowGuidanceSequence(kPetitionSequence, city->GetForceIndex());
    }
}

} // namespace

// Does not release a window the holder already names: callers destroy it first. RunMainScreen
// ignores the result and asks HasMainScreen afterwards.
bool CreateMainScreen(MainScreenHolder* holder, int isCityScreen, int city, int flag)
{
    return Screen().Create(holder, isCityScreen != 0, city, flag != 0);
}

void DestroyMainScreen(MainScreenHolder* holder)
{
    if (holder->IsOpen()) {
        Screen().Destroy(holder);
    }
    // Cleared here too, so the holder is empty whatever the installed screen did with it.
    // isCityScreen is left alone.
    holder->window = nullptr;
    holder->standIn = false;
}

// Takes a null holder as well as an empty one, which is what lets the wrappers below be called
// without a window.
bool HasMainScreen(const MainScreenHolder* holder)
{
    return holder != nullptr && holder->IsOpen();
}

void SetPanelsShown(MainScreenHolder* holder, const MainScreenPanels& panels)
{
    if (HasMainScreen(holder)) {
        Screen().SetPanelsShown(holder, panels);
    }
}

void RefreshMainScreen(MainScreenHolder* holder)
{
    if (HasMainScreen(holder)) {
        Screen().Refresh(holder);
    }
}

void RefreshTerritories(MainScreenHolder* holder, int force)
{
    // A null holder stops here, so the month start's map has to be refreshed through IMainScreen
    // itself.
    if (HasMainScreen(holder)) {
        Screen().RefreshTerritories(holder, force);
    }
}

void BlinkCity(MainScreenHolder* holder, int city)
{
    if (HasMainScreen(holder)) {
        Screen().BlinkCity(holder, city, 1, true);
    }
}

void SetMainScreenInputLock(MainScreenHolder* holder, int locked)
{
    if (HasMainScreen(holder)) {
        Screen().SetInputLock(holder, locked != 0);
    }
}

int GetMainScreenInputLock(const MainScreenHolder* holder)
{
    // No window reads the same as an unlocked one.
    return HasMainScreen(holder) && Screen().GetInputLock(holder) ? 1 : 0;
}

void EnterMainScreen()
{
    Screen().EnterScreens();
}

void LeaveMainScreen()
{
    Screen().LeaveScreens();
}

void FadeOutMainScreen()
{
    Screen().FadeOut();
}

void FadeInMainScreen()
{
    Screen().FadeIn();
}

// The window must already be destroyed: the screens' resources are released before the mode
// changes and loaded again after it, also when the display refuses the mode.
void ChangeMainScreenMode(const MainScreenMode& mode)
{
    LeaveMainScreen();
    // A mode the display refuses is told by the shell and leaves the screen as it was.
    ChangeScreenMode(mode.width, mode.height, mode.fullScreen);
    EnterMainScreen();
}

void ApplyPendingScreenModeChange(MainScreenHolder* holder, int city, MainScreenMode* mode, int isCityScreen)
{
    MainScreenMode asked;
    // The request is read off the window, so it has to be fetched before the window goes. The loop
    // asks again because the rebuilt window may carry a request of its own; it ends when none is
    // pending or no window could be made. The mode passed in then holds the last one asked for, or
    // is untouched if there was none.
    while (HasMainScreen(holder) && Screen().GetPendingScreenMode(holder, &asked)) {
        *mode = asked;
        DestroyMainScreen(holder);
        ChangeMainScreenMode(asked);
        CreateMainScreen(holder, isCityScreen, city, 1);
        SetPanelsShown(holder, MainScreenPanels::TopAndLeft());
    }
}

int GetRememberedCity()
{
    return GetGameData()->Game().Signed(96, 1, 7);
}

void SetRememberedCity(int city)
{
    // Word and bits must match those GetRememberedCity reads.
    GetGameData()->Game().SetId(96, 1, 7, city, kCityCount - 1);
}

// Each pass waits for one choice, hides the panels, fades out, rebuilds the window and fades back
// in. A return on a leave request can come between fades and with the holder empty, so the caller
// has to look at the leave request before using the window.
void RunMainScreen(int city, MainScreenHolder* holder)
{
    if (city == -1 || !HasMainScreen(holder)) {
        return;
    }
    SetPanelsShown(holder, MainScreenPanels::All());
    for (;;) {
        // Fresh on each pass, so a request from the last choice cannot fire again.
        MainScreenResult result;
        SetMainScreenInputLock(holder, 1);
        // The city the window stands on. It is never -1 here, so a choice that ends the turn
        // cannot also pass as the same city.
        const int previous = city;
        while (!Screen().PollResult(holder, &result)) {
            if (FlowFrameStep() != 0) {
                return; // the window is closing: the game unwinds to the title
            }
        }
        // Stored before the branches, so the city is remembered even when the choice ends the turn
        // or leads out of the game.
        SetRememberedCity(result.rememberedCity);
        const int target = result.targetCity;
        const bool endTurn = target == -1;
        const bool sameCity = target == previous;
        SetMainScreenInputLock(holder, 0);
        SetPanelsShown(holder, MainScreenPanels::None());
        FadeOutMainScreen();
        // Read before the rebuild, which may change the holder's kind of screen.
        const int wasCity = holder->isCityScreen;
        // The order of the cases decides when a result carries several requests: ending the turn
        // beats a practice battle, which beats a screen mode change.
        if (endTurn) {
            DestroyMainScreen(holder);
            // There is no target city at the end of a turn, so the map opens at the previous one,
            // with commands off.
            CreateMainScreen(holder, 0, previous, 0);
            if (HasMainScreen(holder)) {
                Screen().SetMarkersActive(holder, false);
            }
            if (IsFlowSpectatorMode()) {
                SetMainScreenInputLock(holder, 1);
                SetPanelsShown(holder, MainScreenPanels::Spectating());
            } else {
                SetMainScreenInputLock(holder, 0);
                SetPanelsShown(holder, MainScreenPanels::TopAndLeft());
            }
        } else if (result.practiceBattleRequest != 0) {
            DestroyMainScreen(holder);
            LeaveMainScreen();
            FadeInMainScreen();
            GetBattleFlow().RunSampleBattle(false);
            // Entered again before the leave check, so it pairs with the LeaveMainScreen above
            // even when the battle ends in leaving the game.
            EnterMainScreen();
            if (LeaveRequest() != kLeaveNone) {
                return;
            }
            CreateMainScreen(holder, wasCity, target, 1);
            PlayStrategyBgmForCity(target);
        } else if (result.screenModeRequest != 0) {
            DestroyMainScreen(holder);
            MainScreenMode mode{result.width, result.height, result.fullScreen};
            ChangeMainScreenMode(mode);
            CreateMainScreen(holder, wasCity, target, 1);
            SetPanelsShown(holder, MainScreenPanels::TopAndLeft());
            FadeInMainScreen();
            // Settled before the function menu opens, so the menu runs on the final window.
            ApplyPendingScreenModeChange(holder, target, &mode, wasCity);
            if (HasMainScreen(holder)) {
                Screen().RunFunctionMenu(holder);
            }
        } else if (sameCity) {
            DestroyMainScreen(holder);
            // Choosing the city already shown flips between map and city screen. A secret strategy
            // is shown on the map, so it forces the map first: from a city screen with
            // hisakuToShow 5 this gives 0, and SwitchMainView then goes back to the city screen
            // because wasCity is set.
            const int toCity = result.hisakuToShow != -1 || wasCity != 0 ? 0 : 1;
            if (toCity != 0) {
                PlayStrategyBgmForCity(target);
            }
            if (LeaveRequest() != kLeaveNone) {
                return;
            }
            CreateMainScreen(holder, toCity, target, 1);
            SetPanelsShown(holder, MainScreenPanels::TopAndLeft());
            if (result.hisakuToShow != -1) {
                const int lock = GetMainScreenInputLock(holder);
                SetMainScreenInputLock(holder, 0);
                SwitchMainView(holder, result.hisakuToShow, target, wasCity != 0);
                // SwitchMainView has replaced the window, so panels and lock are applied again to
                // the new one.
                SetPanelsShown(holder, MainScreenPanels::TopAndLeft());
                const CForce* player = GetPlayerForce();
                ShowGuidanceSequence(kHisakuShownSequence, player != nullptr ? player->GetIndex() : -1);
                SetMainScreenInputLock(holder, lock);
            }
        } else {
            // A different city opens its city screen, whichever view the choice came from.
            DestroyMainScreen(holder);
            CreateMainScreen(holder, 1, target, 1);
            PlayStrategyBgmForCity(target);
        }
        // Catches requests raised inside any branch, such as in the function menu.
        if (LeaveRequest() != kLeaveNone) {
            return;
        }
        if (endTurn) {
            FadeInMainScreen();
            return;
        }
        SetMainScreenInputLock(holder, 0);
        SetPanelsShown(holder, MainScreenPanels::TopAndLeft());
        FadeInMainScreen();
        // Tested on the holder because the city screen may have failed to open. The guidance runs
        // while only the top bar and city list are shown; the full panels follow.
        if (HasMainScreen(holder) && holder->isCityScreen != 0) {
            ShowCityScreenGuidance(target);
        }
        SetPanelsShown(holder, MainScreenPanels::All());
        RefreshMainScreen(holder);
        city = target;
    }
}

void PlayStrategyBgm()
{
    if (const CForce* player = GetPlayerForce()) {
        int c = GetRememberedCity();
        const CCity* city = GetCity(c);
        // The remembered city counts only while it is the player's; otherwise the ruler's
        // whereabouts decide. Without a ruler the remembered city stands.
        if ((city == nullptr || !city->IsPlayerCity()) && player->GetRulerId() != -1) {
            c = GetLivingPersonCityIndex(player->GetRulerId());
        }
        if (c != -1) {
            PlayStrategyBgmForCity(c);
            return;
        }
    }
    // Reached without a player force or when no city was found for it.
    PlayStrategyBgmForCity(PickRandomCity());
}

void PlayStrategyBgmForCity(int c)
{
    const CCity* city = GetCity(c);
    const int forceIndex = city != nullptr ? city->GetForceIndex() : -1;
    const CForce* force = GetForce(forceIndex);
    const int threshold = GetAdjustParamValue(372);
    int track = 6;
    // Reaching the threshold exactly is enough. A famous ruler gets the force's track, other
    // cities their region's: force 10 at the threshold plays 5, while below it a city in region 2
    // plays 9. No city, or a region outside 0 to 5, falls back to 6.
    if (force != nullptr && force->IsValid() && RulerRankFame(force) >= threshold) {
        switch (forceIndex) {
        case 0:
            track = 2;
            break;
        case 1:
            track = 3;
            break;
        case 2:
            track = 4;
            break;
        case 10:
            track = 5;
            break;
        default:
            track = 6;
            break;
        }
    } else if (city != nullptr) {
        constexpr int kRegionTracks[] = {7, 8, 9, 10, 11, 12};
        const int region = city->GetRegion();
        track = region >= 0 && region <= 5 ? kRegionTracks[region] : 6;
    }
    GetEventsAndSound().PlayBgm(track);
}

// Not random between calls: the same year, settings and game seed give the same city.
int PickRandomCity()
{
    CGameData* world = GetGameData();
    CRecordView game = world->Game();
    const int difficulty = game.Signed(0, 16, 3);
    const int lifespan = game.Signed(0, 19, 3);
    const int deaths = game.Signed(0, 22, 3);
    const int female = game.Signed(0, 25, 2);
    const int switch4 = game.Signed(1, 2, 2);
    // The + 1 on each setting keeps a setting of 0 from wiping out its product.
    const uint32_t start = uint32_t(world->GetYear()) * uint32_t(difficulty + 1) +
                           uint32_t(lifespan + 1) * uint32_t(deaths + 1) +
                           uint32_t(female + 1) * uint32_t(world->GetGameSeed()) + uint32_t(switch4) + 1u;
    uint32_t x = start & 0xFFFFu;
    do {
        const int32_t p = int32_t(x * 69069u + 1u); // wraps as the signed product would
        const int32_t r = p % 64;                   // truncating: negative for negative p
        // A negative remainder wraps to a large 16-bit value and is drawn again, as is one past
        // the last city. Starting at 14 gives 55, which is too high, and then 12. Starting at
        // 40000 gives -63, stored as 65473, and then 14.
        x = uint16_t(r);
    } while (x >= uint32_t(kCityCount));
    return int(x);
}

// A caller that gets 1 must return at once.
int FlowFrameStep()
{
    if (FrameStep() == 0) {
        return 0;
    }
    // Kept for the outer loops, which leave in turn.
    host::PostQuitMessage(0);
    // Tells a closing window from an ordinary return to the title, since both raise the same leave
    // request.
    s_closing = true;
    RequestReturnToTitle();
    return 1;
}

bool IsWindowClosing()
{
    return s_closing;
}

void ResetFlowState()
{
    // Clears the closing flag alone; the leave request is held by the game and is not touched.
    s_closing = false;
}

void SetFlowSpectatorMode(int on)
{
    // The mode is held by the player flow; RunMainScreen reads it when a turn ends, to choose the
    // panels and the lock.
    GetPlayerFlow().SetSpectatorMode(on != 0);
}

bool IsFlowSpectatorMode()
{
    return GetPlayerFlow().IsSpectatorMode();
}
