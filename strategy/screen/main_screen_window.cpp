/*
 * Builds, drives and destroys the strategy screen that a MainScreenHolder holds, either the map or
 * the city screen. The holder's window pointer and its isCityScreen flag are the shared state:
 * creation sets both, and the later operations find the screen through them and do nothing without
 * a window. Operations meant for the map alone go through MapOf, which turns a city screen away.
 * The expected order is to enter the screens, create a window, poll it until it yields a result,
 * destroy it, and leave the screens at the end.
 */
#include "strategy/screen/main_screen_window.h"

#include <new>

#include "game/main_screen.h"
#include "ovgl/memory_allocator.h"
#include "ovgl/system.h"
#include "platform/err_log_file.h"
#include "strategy/screen/force_map.h"
#include "strategy/screen/main_panels.h"
#include "strategy/screen/tac_domain_city.h"
#include "strategy/screen/tac_main_base.h"
#include "ui/image/image_set_cache.h"
#include "ui/sprite/sprite_screen.h"
#include "ui/view/display_manager.h"
#include "ui/widget/balloon_info.h"

// The strategy screens work in the general arena; its 30 MiB heap blocks would not fit the root's
// remainder once every arena is carved.
ovgl::IMemoryAllocator* GetStrategyScreenArena()
{
    ovgl::CSafeMemoryAllocator* arena = ovgl::GetMemoryArena(ovgl::kGeneralArena);
    // Compares the arena's whole size, not the room left in it: an arena smaller than one heap
    // block could never serve a screen.
    if (arena != nullptr && arena->GetTotalSize() >= CTacMainBase::kHeapBytes) {
        return arena;
    }
    return ovgl::GetRootAllocator(); // before the arenas exist (tests)
}

namespace {

constexpr int kMonthStartBlinks = 3;

// The cast holds because CreateMainScreenWindow builds a CForceMap exactly when isCityScreen is 0;
// the flag and the window must change together. An empty holder gives null, unlike a null holder,
// which stands for the global map.
CForceMap* MapOf(const MainScreenHolder* holder)
{
    if (holder == nullptr) {
        CForceMap* global = GetForceMap(); // the month start's map
        return global->IsCreated() ? global : nullptr;
    }
    return holder->isCityScreen == 0 ? static_cast<CForceMap*>(GetMainScreenWindow(holder)) : nullptr;
}

} // namespace

CTacMainBase* GetMainScreenWindow(const MainScreenHolder* holder)
{
    return holder != nullptr ? holder->window : nullptr;
}

bool CreateMainScreenWindow(MainScreenHolder* holder, int isCityScreen, int city, int allowCommands)
{
    if (holder == nullptr) {
        return false;
    }
    // The old window goes first, so when a later step fails the holder is left empty and not with
    // its former screen.
    if (holder->window != nullptr) {
        DestroyMainScreenWindow(holder);
    }
    ovgl::IMemoryAllocator* allocator = ovgl::GetRootAllocator();
    if (allocator == nullptr) {
        LogLine("main screen: no engine allocator\n");
        return false;
    }
    const size_t bytes = isCityScreen != 0 ? sizeof(CTacDomainCity) : sizeof(CForceMap);
    // Which class goes into the block is known only at run time, so the stricter alignment of the
    // two serves both.
    constexpr size_t kAlign =
        alignof(CForceMap) > alignof(CTacDomainCity) ? alignof(CForceMap) : alignof(CTacDomainCity);
    void* block = allocator->AllocAligned(bytes, kAlign, &ovgl::kProgramRecord);
    if (block == nullptr) {
        LogLine("main screen: no room for the screen\n");
        return false;
    }
    CTacMainBase* screen =
        isCityScreen != 0 ? static_cast<CTacMainBase*>(new (block) CTacDomainCity()) : new (block) CForceMap();
    // Placement new has no matching delete, so a failed Create is undone by hand: release,
    // destructor, then the block. The holder has not been touched by then.
    if (screen->Create(city, allowCommands, GetStrategyScreenArena()) == 0) {
        screen->ReleaseSprite();
        screen->~CTacMainBase();
        allocator->Free(block);
        return false;
    }
    screen->Open();
    holder->window = screen;
    holder->isCityScreen = isCityScreen;
    return true;
}

// Input and controls go off before the window closes, and the sprite is released while the object
// still lives. A holder without a window is left alone, so a second call does nothing.
void DestroyMainScreenWindow(MainScreenHolder* holder)
{
    CTacMainBase* screen = GetMainScreenWindow(holder);
    if (screen == nullptr) {
        return;
    }
    screen->m_inputActive = 0;
    screen->ShowControls(0, 0, 0, 0, 0);
    screen->Close();
    screen->ReleaseSprite();
    screen->~CTacMainBase();
    // The block came from the root allocator, not from the arena the screen works in, and must go
    // back there. Free gets the base pointer, so CTacMainBase has to lie at the very start of both
    // screen classes.
    ovgl::GetRootAllocator()->Free(screen);
    holder->window = nullptr;
}

void SetMainScreenControlsShown(MainScreenHolder* holder, int top, int left, int right, int extra, int commands)
{
    if (CTacMainBase* screen = GetMainScreenWindow(holder)) {
        screen->ShowControls(top, left, right, extra, commands);
    }
}

void RefreshMainScreenWindow(MainScreenHolder* holder)
{
    if (CTacMainBase* screen = GetMainScreenWindow(holder)) {
        screen->UpdateCommandButtons();
    }
}

void SetMainScreenInputActive(MainScreenHolder* holder, int active)
{
    if (CTacMainBase* screen = GetMainScreenWindow(holder)) {
        screen->m_inputActive = active != 0 ? 1 : 0;
    }
}

int GetMainScreenInputActive(const MainScreenHolder* holder)
{
    const CTacMainBase* screen = GetMainScreenWindow(const_cast<MainScreenHolder*>(holder));
    return screen != nullptr ? screen->m_inputActive : 0;
}

// Each call with a window and a result advances the screen by one tick, so this belongs in the
// flow's frame loop. While it returns false, the result is left unwritten. The leave request is
// not cleared here; the caller is expected to destroy the window after true.
bool PollMainScreenResult(MainScreenHolder* holder, MainScreenResult* result)
{
    CTacMainBase* screen = GetMainScreenWindow(holder);
    if (screen == nullptr || result == nullptr) {
        return false;
    }
    screen->Tick();
    if (screen->m_leaveRequested == 0) {
        return false;
    }
    result->rememberedCity = screen->m_cityIndex;
    result->targetCity = screen->m_resultCity;
    result->hisakuToShow = screen->m_resultValue;
    result->screenModeRequest = screen->m_screenChanged;
    result->width = screen->m_newWidth;
    result->height = screen->m_newHeight;
    result->fullScreen = screen->m_newScreenMode != 0 ? 1 : 0;
    result->practiceBattleRequest = screen->m_practiceRequested;
    return true;
}

// Unlike PollMainScreenResult this does not tick and does not wait for a leave request. A null
// mode only asks whether a change is pending.
bool GetMainScreenPendingMode(const MainScreenHolder* holder, MainScreenMode* mode)
{
    const CTacMainBase* screen = GetMainScreenWindow(const_cast<MainScreenHolder*>(holder));
    if (screen == nullptr || screen->m_screenChanged == 0) {
        return false;
    }
    if (mode != nullptr) {
        mode->width = screen->m_newWidth;
        mode->height = screen->m_newHeight;
        mode->fullScreen = screen->m_newScreenMode != 0 ? 1 : 0;
    }
    return true;
}

void RefreshMainScreenMap(MainScreenHolder* holder, int force)
{
    if (CForceMap* map = MapOf(holder)) {
        map->RefreshMap(force);
    }
}

void BlinkMainScreenCity(MainScreenHolder* holder, int city, int times, int restore)
{
    if (CForceMap* map = MapOf(holder)) {
        map->BlinkCity(city, times, restore);
    }
}

void BlinkMonthStartCities(uint64_t cityMarks)
{
    int flags[kCityCount] = {};
    for (int c = 0; c < kCityCount; ++c) {
        // Bit c becomes flag c: marks of 0x5 set flags 0 and 2. The shift needs kCityCount to be
        // at most 64.
        flags[c] = (cityMarks >> c) & 1 ? 1 : 0;
    }
    if (CForceMap* map = MapOf(nullptr)) {
        map->BlinkCities(flags, kMonthStartBlinks, 1);
    }
}

void ShowMainScreenCityMarks(MainScreenHolder* holder, const uint32_t* marks)
{
    if (CForceMap* map = MapOf(holder)) {
        map->ShowCityMarks(marks);
    }
}

// Works on the city screen as well, since it does not go through MapOf; for the same reason a null
// holder does nothing here.
void ShowMainScreenForceBar(MainScreenHolder* holder, int force)
{
    if (CTacMainBase* screen = GetMainScreenWindow(holder)) {
        DrawForceBar(screen, force);
    }
}

// Write the new owner to the world before calling. As the whole map is tinted again, one call
// covers several cities that changed hands.
void PaintMainScreenCity(MainScreenHolder* holder, int, int)
{
    // The owner is already written: the map reads every city's owner again.
    if (CForceMap* map = MapOf(holder)) {
        map->TintRegionPieces();
        map->RefreshCityMarks();
    }
}

void FocusMainScreenCity(MainScreenHolder* holder, int city)
{
    if (CForceMap* map = MapOf(holder)) {
        map->HighlightCity(city);
    }
}

void RunMainScreenFunctionMenu(MainScreenHolder* holder)
{
    if (CTacMainBase* screen = GetMainScreenWindow(holder)) {
        screen->RunFunctionMenu();
    }
}

namespace {

// The image sets every strategy screen draws from, held from entering the screens to leaving them.
constexpr int kStrategyImageSets[] = {97, 0, 1};
// Keeps loads and releases paired: a second enter or a leave without an enter does nothing, so no
// image set is released more often than it was loaded.
bool s_strategyScreensEntered = false;
constexpr int kNewGameFadeEffect = 2;

} // namespace

void EnterStrategyScreens()
{
    if (s_strategyScreensEntered) {
        return;
    }
    for (int set : kStrategyImageSets) {
        LoadImageSet(set);
    }
    CreateBalloonTooltip(GetBalloonHolder(), GetStrategyScreenArena());
    // A new game's fade to black (screen effect 2) ends here: the strategy screens draw over it.
    if (CQorvuSpriteScreen* top = GetTopScreen()) {
        // A duration of 0 without a wait, so entering is not held up by a fade.
        top->GetScreenEffect(kNewGameFadeEffect).End(0, 1);
    }
    s_strategyScreensEntered = true;
}

void LeaveStrategyScreens()
{
    if (!s_strategyScreensEntered) {
        return;
    }
    // The month start's map draws from the image sets, so it closes before they are released. A
    // window in a holder is not closed here and has to be destroyed beforehand.
    CloseForceMap();
    FreeBalloonTooltip(GetBalloonHolder());
    for (int set : kStrategyImageSets) {
        ReleaseImageSet(set);
    }
    s_strategyScreensEntered = false;
}
