#pragma once

#include <cstddef>
#include <cstdint>

#include "blit/rect.h"
#include "ovgl/memory_allocator.h"
#include "strategy/screen/one_line_hint.h"
#include "strategy/screen/sub_cmd_win.h"
#include "ui/view/window.h"

class CCity;
class CQorvuButton;
class CQorvuNarButton;
class CQorvuSprite;
class CQorvuSurface;

// Command numbers are the button indices within dialog 10060.
constexpr int kMainCommandDialogId = 10060;
constexpr int kMainCommandCount = 33;
constexpr int kMainLayoutRectCount = 5;
constexpr int kMainPanelCount = 4;

// One of the five layout rectangles of the main screen at the given screen size; sizes outside
// 1024-1920 by 576-1200 extrapolate.
Rect GetMainLayoutRectFor(int rect, int32_t screenWidth, int32_t screenHeight);
// The same at the display's present size.
Rect GetMainLayoutRect(int rect);
// Left cap, n items of 66, right cap; 48 high.
Size CalcSubMenuPanelSize(int itemCount);
// Blue, green and red raised by 48 (capped at 255), the alpha factor set to 0x40.
uint32_t BrightenTint(uint32_t tint);
// Inclusive of x and y, exclusive of x + w and y + h; 0 for an empty view.
int IsPointInView(const CView* view, const FieldPoint& point);
// The command number of a control id: its index in dialog 10060, else -1.
int GetMainCommandNumber(uint32_t controlId);

// The common base of the strategic main map and the city screen: the command buttons, their
// dispatch and the result fields the game flow reads when the screen asks to be left.
class CTacMainBase : public CWindow {
public:
    static constexpr size_t kHeapBytes = 31'457'280;

    CTacMainBase();
    ~CTacMainBase() override;

    void ReleaseSprite() override;
    void SetVisible(int flag) override;
    int AttachSprites() override;
    int DetachSprites() override;
    void OnMouseMove(const InputMessage& message) override;
    void OnLButtonDown(const InputMessage& message) override;
    void OnRButtonUp(const InputMessage& message) override;
    void OnKeyDown(const InputMessage& message) override;
    void OnEvent(ViewEvent& event) override;
    void ShowNarration(const char* text) override;

    virtual int Create(int city, int allowCommands, ovgl::IMemoryAllocator* allocator);
    virtual void ShowControls(int top, int left, int right, int extra, int commands);
    virtual int IsSubMenuOpen() const;
    virtual void OpenSubMenu(int subMenu, const FieldPoint* position);
    virtual void CloseSubMenu();
    virtual void UpdateCommandButtons();
    virtual void OnTick() {}
    virtual void OnTickLate() {}
    virtual void PlaceOverlays() {}
    virtual int Tick();
    // The map's operations; the city screen keeps these empty.
    virtual int EnableMapInput(int) { return 0; }
    virtual void HighlightCity(int) {}
    virtual void BlinkCity(int, int, int) {}
    virtual void BlinkCities(const int*, int, int) {}
    virtual void BlinkCityTints(const uint32_t (*)[2], int, int, int) {}
    virtual void FadeCityTints(const uint32_t (*)[2], int) {}
    virtual void ShowHisakuRange(int) {}
    virtual void ShowCityMarks(const uint32_t*) {}
    virtual void RefreshMap(int) {}

    void DispatchMainCommand(const ViewEvent& event);
    // Command 2: the function menu, and what its result means for the game flow.
    void RunFunctionMenu();
    // The move, summon and transport commands of the screen's city, after their checks.
    void RunTravelCommand(int command);
    // New corps, organisation, corps settings, rewards and ranks, after their checks.
    void RunForceCommand(int command);
    void RestoreAfterCommand();
    // The function menu's demo play: the player's force goes to the computer.
    void StartDemoPlay();
    // Command 0: the persons of the screen's city in one list.
    void RunOfficerList();
    // Command 4 in spectator mode: the player takes a force over.
    void RunTakeOver();
    // Command 9 refused while a strategy is in effect: the player may end it.
    void UseHisaku(ovgl::IMemoryAllocator* allocator, int rulerCity);
    void OfferToEndActiveHisaku();
    void RequestEndTurn();
    // Yes without asking while no question is wired; see the source.
    int ConfirmEndTurn();
    virtual bool IsCityScreen() const { return false; }
    // Sub-commands 29-31 (use, build, upgrade) of the facility sub-menu; the city screen's.
    virtual void RunFacilityCommand(int) {}
    CQorvuNarButton* GetButton(int index) const;
    const char* GetNarrationShown() const { return m_narrationShown; }

    CQorvuNarButton* m_buttons[kMainCommandCount] = {};
    // 0 top bar, 1 right panel, 2 left panel, 3 bottom panel; drawn by the panel functions.
    CQorvuSprite* m_panelSprites[kMainPanelCount] = {};
    CQorvuSurface* m_panelSurfaces[kMainPanelCount] = {};
    CQorvuSurface* m_kaihatsuFaces[4] = {}; // button 11: normal, hover, pressed, disabled
    COneLineHint m_hint;
    CSubCmdWin m_subCmdWin;                 // kept with the screen; nothing opens it yet
    CQorvuButton* m_subMenuPanel = nullptr; // a button used as a panel; all its states show the surface
    CQorvuSurface* m_subMenuSurface = nullptr;
    int m_openSubMenu = -1;
    int m_cityIndex = -1;
    int m_windowMode = 0;
    int m_resultCity = -1;
    int m_resultValue = -1;
    int m_screenChanged = 0;
    int m_practiceRequested = 0;
    int m_newWidth = 0;
    int m_newHeight = 0;
    int m_newScreenMode = 0;
    int m_leaveRequested = 0;
    int m_cursorX = 0;
    int m_cursorY = 0;
    ovgl::IMemoryAllocator* m_parentAllocator = nullptr;
    // Every command dialog works in this heap; it goes with the screen.
    ovgl::CMemoryAllocator m_heap;
    void* m_heapBlock = nullptr;
    int m_inputActive = 0;
    int m_commandsAllowed = 0;
    int m_turnEndLock = 0;

private:
    int CreateButton(int index);
    void CreatePanels();
    void CreateHint();
    void CreateSubMenuPanel();
    // 1 when sub-command `index` can be given for the city, else 0 with its reason.
    int CheckSubCommand(int index, CCity* city, const char** reason);
    void RunCommand(int command);

    char m_narrationShown[96] = {};
    bool m_subMenuLinked = false;
    // The last ShowControls call, put back when the screen is shown again after a dialog hid it.
    int m_controlsShown[5] = {};
    bool m_controlsKnown = false;
};

class CBalloonInfo;
// Buttons 0-5 name themselves in the balloon; button 8 shows the screen's city. Others: nothing.
// The end-of-turn question: its message id (0: none, the turn ends without asking), the city it
// names and how many cities of the ruler's corps have an idle officer beside an idle facility.
int PickEndTurnQuestion(CCity** named, int* counted);
void ShowMainButtonTooltip(CBalloonInfo* balloon, CTacMainBase* screen, int index);

// Tests: the tick's shared clock forgotten.
void ResetMainScreenTick();
