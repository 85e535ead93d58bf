#pragma once

#include <cstdint>

class CTacMainBase;

// The strategy main screen's window (a map or a city screen), owned by the screen layer; game/
// never looks inside. The turn code passes the holder by address: a view switch, a screen-mode
// change or a battle replaces the window it names. A run without screens marks a stand-in in
// place of a window, so the turn goes on while no window operation finds one to act on.
struct MainScreenHolder {
    CTacMainBase* window = nullptr;
    bool standIn = false;
    int isCityScreen = 0;

    bool IsOpen() const { return window != nullptr || standIn; }
};

// What the player asked for when the main screen reports a result.
struct MainScreenResult {
    int rememberedCity = -1;
    int targetCity = -1; // -1 ends the turn
    int hisakuToShow = -1;
    int screenModeRequest = 0;
    int width = 0, height = 0, fullScreen = 0;
    int practiceBattleRequest = 0;
};

// A window size and display mode asked for on the main screen.
struct MainScreenMode {
    int width = 0, height = 0, fullScreen = 0;
};

// Which panels of the main screen are shown.
struct MainScreenPanels {
    bool top = false;
    bool left = false;
    bool right = false;
    bool extra = false;
    bool commands = false;

    static constexpr MainScreenPanels All() { return {true, true, true, true, true}; }
    static constexpr MainScreenPanels None() { return {}; }
    static constexpr MainScreenPanels TopOnly() { return {true, false, false, false, false}; }
    static constexpr MainScreenPanels CommandsOnly() { return {false, false, false, false, true}; }
    // The turn's own screen between two views: the top bar and the city list.
    static constexpr MainScreenPanels TopAndLeft() { return {true, true, false, false, false}; }
    // Watching the computer play: the top bar, the right panel and the commands' frame.
    static constexpr MainScreenPanels Spectating() { return {true, false, true, false, true}; }
};

// The main screen's operations (strategy/screen/ implements them, app/ installs it). Every window
// operation takes the holder of the window it acts on; an empty holder does nothing.
class IMainScreen {
public:
    virtual ~IMainScreen() = default;
    // Builds a map or a city screen at the city and opens it; false when it fails.
    virtual bool Create(MainScreenHolder* holder, bool cityScreen, int city, bool allowCommands) = 0;
    // Closes, releases and deletes the window; the holder becomes empty.
    virtual void Destroy(MainScreenHolder* holder) = 0;
    virtual void SetPanelsShown(MainScreenHolder* holder, const MainScreenPanels& panels) = 0;
    virtual void Refresh(MainScreenHolder* holder) = 0;
    // A null holder means the month start's map.
    virtual void RefreshTerritories(MainScreenHolder* holder, int force) = 0;
    virtual void BlinkCity(MainScreenHolder* holder, int city, int times, bool restore) = 0;
    virtual void FocusCity(MainScreenHolder* holder, int city) = 0;
    // The map's city markers take clicks or not; the previous state.
    virtual bool SetMarkersActive(MainScreenHolder* holder, bool active) = 0;
    virtual void SetInputLock(MainScreenHolder* holder, bool locked) = 0;
    // The lock as the window holds it.
    virtual bool GetInputLock(const MainScreenHolder* holder) = 0;
    virtual void ShowForceBanner(MainScreenHolder* holder, int force) = 0;
    virtual void ShowArmyMarch(MainScreenHolder* holder, int fromCity, int toCity) = 0;
    // 40 mark codes, one a city.
    virtual void ShowCityMarks(MainScreenHolder* holder, const uint32_t* marks) = 0;
    virtual void PaintCityColor(MainScreenHolder* holder, int city, int force) = 0;
    // The map's cities fade to the region and icon tints of pairs (by city; 0 0 keeps a city's)
    // over steps frames, then the map is drawn again.
    virtual void FadeCityTints(MainScreenHolder* holder, const uint32_t (*pairs)[2], int steps) = 0;
    // One frame of the window; true with the result once the player has chosen.
    virtual bool PollResult(MainScreenHolder* holder, MainScreenResult* result) = 0;
    // A screen-mode change asked for on the window while it ran (from its function menu), read
    // without running the window; false when none is pending.
    virtual bool GetPendingScreenMode(const MainScreenHolder* holder, MainScreenMode* mode) = 0;
    // The function menu (which also opens the save and load dialogs).
    virtual void RunFunctionMenu(MainScreenHolder* holder) = 0;
    // The per-scene resources of the strategy screens, and the short fades between screens.
    virtual void EnterScreens() = 0;
    virtual void LeaveScreens() = 0;
    virtual void FadeOut() = 0;
    virtual void FadeIn() = 0;
    // The new game's slow fade to black before the first month.
    virtual void FadeToBlack() = 0;
    // The one strategic map the month start shows (force -1: none is the player's), its close, and
    // its blink of the marked cities (bit n: city n) three times.
    virtual void ShowForceMap(int force) = 0;
    virtual void CloseForceMap() = 0;
    virtual void BlinkCities(uint64_t cityMarks) = 0;
    // The cities flagged in the 40 entries blink together three times on the holder's window
    // (the player's finished constructions).
    virtual void BlinkMarkedCities(MainScreenHolder* holder, const int* cityFlags) = 0;
    // After each force's turn: which facility slots are being built or upgraded now, so the city
    // screen can mark those that finish.
    virtual void RecordFacilityWorkFlags() = 0;
    // Forgets them all: a new or loaded game starts with none recorded.
    virtual void ClearFacilityWorkFlags() = 0;
    // A secret strategy's activation presented on the window (its picture, sound and message).
    virtual void ShowHisakuActivation(MainScreenHolder* holder, int hisaku, int force) = 0;
};

// The installed main screen; without one (a bare test) a "none" screen that logs and does nothing.
IMainScreen& GetMainScreen();
// Whether a main screen is installed (a failure to make one is then the window's own).
bool IsMainScreenInstalled();
void SetMainScreen(IMainScreen* screen);
// The "none" screen itself: a run without screens forwards to it.
IMainScreen& GetNoneMainScreen();
