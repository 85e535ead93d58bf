#include "strategy/screen/tac_main_base.h"

#include <new>

#include "host/clock.h"
#include "info/info_window.h"
#include "ovgl/memory_allocator.h"
#include "ovgl/system.h"
#include "platform/err_log_file.h"
#include "platform/ring_string_buffer.h"
#include "ui/image/image_set_cache.h"
#include "ui/sprite/effect_anime.h"
#include "ui/text/text_utils.h"
#include "ui/ui_hooks.h"
#include "ui/view/display_manager.h"
#include "ui/view/view_event.h"
#include "ui/widget/balloon_info.h"
#include "ui/widget/image_button.h"
#include "ui/widget/message_window.h"
#include "world/rules/city_distance.h"

namespace {

constexpr int kScreenImageSet = 0;
constexpr uint32_t kScreenPriority = 20000;
constexpr uint32_t kMainButtonPriority = 2049;
constexpr uint32_t kSubButtonPriority = 268'435'686;
constexpr uint32_t kTalkButtonPriority = 2148;
constexpr int kSoundAccept = 1;
constexpr int kSoundCancel = 3;
constexpr uint32_t kMaxTickGapMs = 300; // a longer pause does not jump the effects

enum MainCommand : int {
    kCmdOfficers = 0,
    kCmdInformation = 1,
    kCmdFunctionMenu = 2,
    kCmdHisakuStatus = 3,
    kCmdTakeOver = 4,
    kCmdMainMap = 5,
    kCmdCityTooltip = 8,
    kCmdUseHisaku = 9,
    kCmdCouncil = 10,
    kCmdDevelopHisaku = 11,
    kCmdMilitary = 12,
    kCmdMovement = 13,
    kCmdDiplomacy = 14,
    kCmdPersonnel = 15,
    kCmdCorps = 16,
    kCmdEndTurn = 17,
    kCmdFirstSub = 18,
    kCmdLastSub = 31,
    kCmdTalk = 32,
};

struct LayoutEntry {
    int32_t x[3]; // at widths 1024, 1280, 1920
    int32_t y[3]; // at heights 576, 720, 1200
    int32_t w, h;
};

// clang-format off
constexpr LayoutEntry kLayout[kMainLayoutRectCount] = {
    {{8, 215, 535}, {453, 597, 1077}, 840, 132},   // bottom panel
    {{717, 956, 1276}, {219, 363, 843}, 308, 384}, // right panel
    {{-1, 23, 63}, {32, 33, 73}, 186, 464},        // left panel
    {{-1, 23, 63}, {32, 33, 73}, 186, 464},
    {{-21, 0, 41}, {-1, 0, 40}, 792, 40},          // top bar
};

struct ButtonEntry {
    int layout; // -1: not created
    Rect rect;  // offset from the layout rectangle and size
    int imageBase;
    bool shownAtStart;
};

constexpr ButtonEntry kButtons[kMainCommandCount] = {
    {1, {101, 314, 64, 44}, 133, true},
    {1, {170, 314, 64, 44}, 137, true},
    {1, {32, 314, 64, 44}, 141, true},
    {1, {239, 314, 64, 44}, 129, true},
    {1, {101, 314, 64, 44}, 145, true},
    {1, {210, 252, 68, 48}, 125, true},
    {-1, {10, 20, 56, 40}, -1, false},
    {-1, {116, 20, 56, 40}, -1, false},
    {2, {70, 32, 44, 20}, 141, false},
    {0, {161, 21, 120, 108}, 110, true},
    {0, {3, 35, 200, 56}, 89, true},
    {0, {3, 76, 200, 56}, 93, true},
    {0, {274, 32, 80, 64}, 76, true},
    {0, {345, 32, 80, 64}, 80, true},
    {0, {416, 32, 80, 64}, 68, true},
    {0, {487, 32, 80, 64}, 84, true},
    {0, {558, 32, 80, 64}, 72, true},
    {0, {635, 35, 104, 88}, 114, true},
    {0, {325, 4, 56, 36}, 32, false},
    {0, {391, 4, 56, 36}, 12, false},
    {0, {256, 4, 56, 36}, 8, false},
    {0, {322, 4, 56, 36}, 16, false},
    {0, {508, 4, 56, 36}, 0, false},
    {0, {574, 4, 56, 36}, 20, false},
    {0, {640, 4, 56, 36}, 28, false},
    {0, {414, 4, 56, 36}, 52, false},
    {0, {480, 4, 56, 36}, 24, false},
    {0, {546, 4, 56, 36}, 36, false},
    {0, {612, 4, 56, 36}, 4, false},
    {0, {5, 4, 56, 36}, 56, false},
    {0, {71, 4, 56, 36}, 60, false},
    {0, {132, 4, 56, 36}, 64, false},
    {0, {0, 0, 54, 40}, 178, false},
};
// clang-format on

uint32_t s_lastTick = 0;

int32_t ScreenWidth()
{
    CQorvuDisplayManager* display = GetDisplayManager();
    return display != nullptr ? display->GetScreenWidth() : 1024;
}

int32_t ScreenHeight()
{
    CQorvuDisplayManager* display = GetDisplayManager();
    return display != nullptr ? display->GetScreenHeight() : 576;
}

int32_t Interpolate(const int32_t v[3], int32_t size, int32_t low, int32_t mid, int32_t high)
{
    if (size <= mid) {
        return (v[0] * (mid - size) + v[1] * (size - low)) / (mid - low);
    }
    return ((size - mid) * v[2] + (high - size) * v[1]) / (high - mid);
}

bool IsMessageWindowOpen()
{
    CMesWin* window = GetMessageWindow();
    return window != nullptr && window->IsMessageOpen();
}

void PlayScreenSound(int id)
{
    GetUiHooks().playSoundById(id);
}

uint32_t uintLowByteUp(uint32_t tint, int shift)
{
    const uint32_t v = ((tint >> shift) & 0xFFu) + 48u;
    return (v > 255u ? 255u : v) << shift;
}

} // namespace

Rect GetMainLayoutRectFor(int rect, int32_t screenWidth, int32_t screenHeight)
{
    if (rect < 0 || rect >= kMainLayoutRectCount) {
        LogLine(FormatScratchString(GetScratchRing(), "main screen: layout rect %d out of range\n", rect));
        return Rect{};
    }
    const LayoutEntry& e = kLayout[rect];
    return Rect{Interpolate(e.x, screenWidth, 1024, 1280, 1920), Interpolate(e.y, screenHeight, 576, 720, 1200), e.w,
                e.h};
}

Rect GetMainLayoutRect(int rect)
{
    return GetMainLayoutRectFor(rect, ScreenWidth(), ScreenHeight());
}

Size CalcSubMenuPanelSize(int itemCount)
{
    return Size{8 + itemCount * 66 + 8, 48};
}

uint32_t BrightenTint(uint32_t tint)
{
    return uintLowByteUp(tint, 0) | uintLowByteUp(tint, 8) | uintLowByteUp(tint, 16) | 0x40000000u;
}

int IsPointInView(const CView* view, const FieldPoint& point)
{
    if (view == nullptr || view->m_w <= 0 || view->m_h <= 0) {
        return 0;
    }
    return point.x >= view->m_x && point.y >= view->m_y && point.x < view->m_x + view->m_w &&
                   point.y < view->m_y + view->m_h
               ? 1
               : 0;
}

int GetMainCommandNumber(uint32_t controlId)
{
    return GetControlIndex(kMainCommandDialogId, controlId);
}

CTacMainBase::CTacMainBase()
{
    m_flags |= ViewFlags::kNewView;
}

CTacMainBase::~CTacMainBase()
{
    CTacMainBase::ReleaseSprite();
}

CQorvuNarButton* CTacMainBase::GetButton(int index) const
{
    if (index < 0 || index >= kMainCommandCount) {
        LogLine(FormatScratchString(GetScratchRing(), "main screen: button %d out of range\n", index));
        return nullptr;
    }
    return m_buttons[index];
}

int CTacMainBase::CreateButton(int index)
{
    const ButtonEntry& entry = kButtons[index];
    if (entry.layout < 0 || (index == kCmdMainMap && !IsCityScreen()) || (index == kCmdTalk && !IsCityScreen())) {
        return 1;
    }
    void* block =
        m_parentAllocator->AllocAligned(sizeof(CQorvuNarButton), alignof(CQorvuNarButton), &ovgl::kProgramRecord);
    if (block == nullptr) {
        return 0; // skipped: every later use tests the pointer
    }
    CQorvuNarButton* button = new (block) CQorvuNarButton();
    const Rect layout = GetMainLayoutRect(entry.layout);
    const uint32_t priority =
        index == kCmdTalk ? kTalkButtonPriority : (index >= kCmdFirstSub ? kSubButtonPriority : kMainButtonPriority);
    const Rect rect{layout.x + entry.rect.x, layout.y + entry.rect.y, entry.rect.w, entry.rect.h};
    PlaceView(button, m_parentAllocator, int32_t(MakeControlId(kMainCommandDialogId, index)), priority, this, rect);
    const int b = entry.imageBase;
    if (index == kCmdTalk) {
        SetButtonStateImages(button, b, b + 1, b + 2, b + 2, b + 2, b + 2);
    } else if (index == kCmdUseHisaku || index == kCmdDevelopHisaku) {
        // Their faces: normal, hover, pressed, disabled images in a row.
        SetButtonStateImages(button, b, b + 1, b + 2, b + 2, b + 3, b + 3);
    } else {
        SetButtonStateImages(button, b, b + 1, b + 2, b + 2, b + 3, b + 3);
    }
    button->m_flags |= ViewFlags::kAlphaHitTest;
    if (!entry.shownAtStart) {
        button->SetVisible(0);
        button->SetInputEnabled(0);
    }
    m_buttons[index] = button;
    AddChild(button);
    return 1;
}

int CTacMainBase::Create(int city, int allowCommands, ovgl::IMemoryAllocator* allocator)
{
    m_commandsAllowed = allowCommands;
    if (m_parentAllocator != nullptr) {
        m_cityIndex = city;
        UpdateCommandButtons();
        return 1;
    }
    if (allocator == nullptr) {
        LogLine("main screen: no allocator\n");
        return 0;
    }
    LoadImageSet(kScreenImageSet);
    m_inputActive = 0;
    m_cursorX = m_cursorY = 0;
    m_parentAllocator = allocator;
    m_heapBlock = allocator->AllocAligned(kHeapBytes, 16, &ovgl::kProgramRecord);
    if (m_heapBlock == nullptr) {
        LogLine("main screen: no block for the working heap\n");
        return 0;
    }
    m_heap.Initialize(m_heapBlock, kHeapBytes, 2, 4, 16);
    m_cityIndex = city;
    const int32_t w = ScreenWidth();
    const int32_t h = ScreenHeight();
    m_allocator = allocator;
    m_priority = kScreenPriority;
    m_id = 0;
    SetParent(nullptr);
    Place(Rect{0, 0, w, h});
    m_leaveRequested = 0;
    m_resultCity = -1;
    m_resultValue = -1;
    for (int i = 0; i < kMainCommandCount; ++i) {
        CreateButton(i);
    }
    UpdateCommandButtons();
    return 1;
}

void CTacMainBase::ReleaseSprite()
{
    HideBalloonTooltip();
    for (CQorvuNarButton*& button : m_buttons) {
        if (button != nullptr) {
            RemoveChild(button);
            button->~CQorvuNarButton();
            m_parentAllocator->Free(button);
            button = nullptr;
        }
    }
    if (m_parentAllocator != nullptr) {
        StopAllEffectAnimes();
        ReleaseImageSet(kScreenImageSet);
        if (m_heapBlock != nullptr) {
            m_heap.DetachBlock();
            m_parentAllocator->Free(m_heapBlock);
            m_heapBlock = nullptr;
        }
    }
    m_parentAllocator = nullptr;
    CWindow::ReleaseSprite();
}

void CTacMainBase::ShowControls(int top, int left, int right, int extra, int commands)
{
    (void)top;
    (void)extra;
    const bool spectator = IsSpectatorMode() != 0;
    for (int i = 0; i < kMainCommandCount; ++i) {
        CQorvuNarButton* button = m_buttons[i];
        if (button == nullptr) {
            continue;
        }
        int show = commands;
        if (i == kCmdOfficers || (i >= kCmdUseHisaku && i <= kCmdEndTurn)) {
            show = commands != 0 && m_commandsAllowed != 0;
        } else if (i >= kCmdInformation && i <= kCmdHisakuStatus) {
            show = commands != 0 && right != 0 && (spectator || m_commandsAllowed != 0);
        } else if (i == kCmdTakeOver) {
            show = commands != 0 && right != 0 && spectator;
        } else if (i == kCmdMainMap) {
            show = commands != 0 && right != 0;
        } else if (i == kCmdCityTooltip) {
            show = left != 0 && m_commandsAllowed != 0;
        }
        button->SetVisible(show != 0 ? 1 : 0);
        button->SetInputEnabled(show != 0 ? 1 : 0);
    }
    // Button 4 shares button 0's place; only one of them is ever shown.
    if (m_buttons[kCmdOfficers] != nullptr && m_buttons[kCmdTakeOver] != nullptr && spectator) {
        m_buttons[kCmdOfficers]->SetVisible(0);
        m_buttons[kCmdOfficers]->SetInputEnabled(0);
    }
    CloseSubMenu();
    if (commands == 0) {
        HideBalloonTooltip();
    }
}

int CTacMainBase::IsSubMenuOpen() const
{
    return m_openSubMenu != -1 ? 1 : 0;
}

void CTacMainBase::OpenSubMenu(int subMenu, const FieldPoint* position)
{
    (void)position;
    if (m_cityIndex == -1) {
        return;
    }
    // The buttons of each sub-menu, in the panel's order.
    static constexpr int kItems[4][4] = {{22, 23, 24, -1}, {25, 26, 27, 28}, {18, 19, -1, -1}, {20, 21, -1, -1}};
    if (subMenu < 0 || subMenu > 4) {
        LogLine(FormatScratchString(GetScratchRing(), "main screen: sub-menu %d out of range\n", subMenu));
        return;
    }
    m_openSubMenu = subMenu;
    if (subMenu == 4) {
        return; // the city screen shows the facility buttons
    }
    for (int index : kItems[subMenu]) {
        if (index >= 0 && m_buttons[index] != nullptr) {
            m_buttons[index]->SetVisible(1);
            m_buttons[index]->SetInputEnabled(1);
        }
    }
}

void CTacMainBase::CloseSubMenu()
{
    for (int i = kCmdFirstSub; i <= kCmdLastSub; ++i) {
        if (m_buttons[i] != nullptr) {
            m_buttons[i]->SetVisible(0);
            m_buttons[i]->SetInputEnabled(0);
        }
    }
    m_openSubMenu = -1;
}

void CTacMainBase::UpdateCommandButtons()
{
    if (m_cityIndex == -1) {
        return;
    }
    if (CQorvuNarButton* endTurn = m_buttons[kCmdEndTurn]) {
        endTurn->SetEnabled(m_turnEndLock == 0 ? 1 : 0);
    }
    CloseSubMenu();
}

int CTacMainBase::Tick()
{
    const uint32_t now = host::TimeGetTime();
    const uint32_t elapsed = now - s_lastTick;
    s_lastTick = now;
    if (elapsed <= kMaxTickGapMs) {
        UpdateEffectAnimes(0, int32_t(elapsed), 0);
    }
    OnTick();
    OnTickLate();
    return 0;
}

void CTacMainBase::OnMouseMove(const InputMessage& message)
{
    HideBalloonTooltip();
    m_cursorX = message.x;
    m_cursorY = message.y;
}

void CTacMainBase::OnLButtonDown(const InputMessage& message)
{
    if (IsSubMenuOpen() != 0) {
        PlayScreenSound(kSoundCancel);
        CloseSubMenu();
    }
    CWindow::OnLButtonDown(message);
}

void CTacMainBase::OnRButtonUp(const InputMessage&)
{
    if (m_inputActive == 0 || m_windowMode != 0) {
        return;
    }
    if (IsSubMenuOpen() != 0) {
        PlayScreenSound(kSoundCancel);
        CloseSubMenu();
        return;
    }
    PlayScreenSound(kSoundAccept);
    RequestEndTurn();
}

void CTacMainBase::OnKeyDown(const InputMessage&)
{
    // The main screen takes no key input of its own.
}

void CTacMainBase::OnEvent(ViewEvent& event)
{
    DispatchMainCommand(event);
}

void CTacMainBase::ShowNarration(const char* text)
{
    // The one-line hint draws this; kept here so a test can read what was asked for.
    size_t n = 0;
    if (text != nullptr) {
        while (n + 1 < sizeof(m_narrationShown) && text[n] != '\0') {
            m_narrationShown[n] = text[n];
            ++n;
        }
    }
    m_narrationShown[n] = '\0';
}

void CTacMainBase::DispatchMainCommand(const ViewEvent& event)
{
    if (event.code != kEventMouseMove && event.code != kEventKeyDown && event.code != kEventMouseEnter &&
        event.code != kEventMouseLeave) {
        HideBalloonTooltip();
    }
    const int command = GetMainCommandNumber(uint32_t(event.id));
    const bool spectatorButton = IsSpectatorMode() != 0 && command >= 1 && command <= 4;
    if ((m_cityIndex == -1 && !spectatorButton) || m_inputActive == 0 || IsMessageWindowOpen()) {
        return;
    }
    if (event.code == kEventMouseEnter) {
        if (m_openSubMenu == 4 && command >= 0 && (command <= kCmdEndTurn || command == kCmdTalk)) {
            CloseSubMenu();
        }
        return;
    }
    if (event.code == kEventClick) {
        if (command < 0 || command >= kMainCommandCount) {
            return;
        }
        if (IsSubMenuOpen() != 0) {
            CloseSubMenu();
        }
        RunCommand(command);
        return;
    }
    if (event.code == kEventRightClick && m_windowMode == 0) {
        if (IsSubMenuOpen() != 0) {
            PlayScreenSound(kSoundCancel);
            CloseSubMenu();
        } else {
            PlayScreenSound(kSoundAccept);
            RequestEndTurn();
        }
    }
}

void CTacMainBase::RunCommand(int command)
{
    switch (command) {
    case kCmdMainMap:
        if (IsCityScreen()) {
            m_resultCity = m_cityIndex;
            m_leaveRequested = 1;
        }
        break;
    case kCmdMilitary:
        OpenSubMenu(3, nullptr);
        break;
    case kCmdMovement:
        OpenSubMenu(2, nullptr);
        break;
    case kCmdPersonnel:
        OpenSubMenu(1, nullptr);
        break;
    case kCmdCorps:
        OpenSubMenu(0, nullptr);
        break;
    case kCmdEndTurn:
        if (m_windowMode == 0) {
            RequestEndTurn();
        }
        break;
    case kCmdInformation:
        // The menu hides the screen's controls while it runs and gives them back afterwards.
        ShowControls(0, 0, 0, 0, 0);
        OpenInformationWindow(&m_heap, m_parentAllocator);
        ShowControls(1, 1, 1, 1, 1);
        break;
    case 6:
    case 7:
    case kCmdCityTooltip:
        break;
    default:
        // The command dialogs are reached through the strategy commands' interface once it lands.
        LogLine(FormatScratchString(GetScratchRing(), "main screen: command %d has no dialog yet\n", command));
        break;
    }
}

void CTacMainBase::RequestEndTurn()
{
    CQorvuNarButton* endTurn = m_buttons[kCmdEndTurn];
    if (m_turnEndLock != 0 || endTurn == nullptr || !endTurn->IsVisible()) {
        return;
    }
    if (ConfirmEndTurn() != 0) {
        ShowControls(1, 1, 0, 0, 0);
        m_leaveRequested = 1;
    }
}

int CTacMainBase::ConfirmEndTurn()
{
    // The question of idle facilities needs the facility records of the commands; until then the
    // turn ends without asking, as it does for a player without a ruler's city.
    return 1;
}

void ResetMainScreenTick()
{
    s_lastTick = 0;
}
