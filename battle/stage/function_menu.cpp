#include "battle/stage/function_menu.h"

#include "battle/sim/battle_state.h"
#include "battle/sim/battle_tallies.h"
#include "battle/stage/battle_scene.h"
#include "battle/stage/battle_windows.h"
#include "blit/surface.h"
#include "host/events.h"
#include "info/help_dialog.h"
#include "platform/main_window.h"
#include "sound/sound_front.h"
#include "ui/draw/button_images.h"
#include "ui/draw/draw_utils.h"
#include "ui/image/image_set_cache.h"
#include "ui/message/world_messages.h"
#include "ui/ui_port.h"
#include "ui/view/display_manager.h"
#include "ui/view/modal_loop.h"
#include "ui/view/view_event.h"
#include "ui/view/view_objects.h"
#include "ui/widget/message_window.h"

namespace {

constexpr const char* kCaptions[CBtlKinouWin::kButtons] = {"ヘルプ", "環境設定", "スタートメニュー", "ゲーム終了",
                                                           "戻る"};
constexpr int kButtonImageGroup = 362;
constexpr int kStartMenuQuestion = 5021;
constexpr int kQuitQuestion = 5025;
constexpr uint32_t kPriority = 0x0A000;
constexpr Rect kFirstButton{47, 24, 200, 40};
constexpr int kButtonPitch = 50;
// The page the buttons stand on: the system menus' framed page.
constexpr int kFrameSet = 103;
constexpr int kFrameFirst = 1575;
constexpr int kFrameLast = 1583;

} // namespace

CBtlKinouWin::CBtlKinouWin() = default;

CBtlKinouWin::~CBtlKinouWin()
{
    DestroyButtons();
}

void CBtlKinouWin::SetResult(int32_t result)
{
    m_result = result;
    GetModalLoopState().modalEndFlag = 1; // the modal loop ends with the choice
}

void CBtlKinouWin::PlaceMenu()
{
    const int w = ScreenWidth() > 0 ? ScreenWidth() : 1024;
    const int h = ScreenHeight() > 0 ? ScreenHeight() : 768;
    Place(Rect{(w - kWidth) / 2, (h - kHeight) / 2, kWidth, kHeight});
}

void CBtlKinouWin::CreateButtons()
{
    // The text buttons' plates (group 362) lie in image sets 6 to 9: without them the buttons
    // draw nothing.
    if (!m_buttonSetsHeld) {
        HoldImageSets6To9(1);
        m_buttonSetsHeld = true;
    }
    for (int i = 0; i < kButtons; ++i) {
        CQorvuStrButton& b = m_buttons[i];
        b.Create(m_allocator, kFirstButtonId + i, kPriority + 1, this,
                 Rect{kFirstButton.x, kFirstButton.y + i * kButtonPitch, kFirstButton.w, kFirstButton.h});
        ApplyStrButtonImageSet(kButtonImageGroup, &b);
        b.SetText(kCaptions[i], nullptr, 2);
        AddChild(&b);
    }
}

void CBtlKinouWin::DestroyButtons()
{
    for (CQorvuStrButton& b : m_buttons) {
        RemoveChild(&b);
        b.ReleaseSprite();
    }
    if (m_buttonSetsHeld) {
        HoldImageSets6To9(0);
        m_buttonSetsHeld = false;
    }
}

void CBtlKinouWin::BuildPage()
{
    CQorvuSurface* surface = NewSurface(m_allocator);
    if (surface == nullptr || !surface->Create(kWidth, kHeight, m_allocator)) {
        DeleteSurface(surface); // the buttons stand without their page
        return;
    }
    m_page = surface;
    if (LoadImageSet(kFrameSet) != 0) {
        DrawImageFrame(kFrameFirst, kFrameLast, &m_page, Rect{0, 0, kWidth, kHeight}, 0, m_allocator, BlitOp::Blend);
        ReleaseImageSet(kFrameSet);
    }
    CreateSprite(Rect{0, 0, kWidth, kHeight});
    if (m_sprite != nullptr) {
        m_sprite->m_desc.source = m_page;
        SetSpriteSourceRect(Rect{0, 0, kWidth, kHeight});
        m_sprite->m_desc.op = int32_t(BlitOp::Blend);
    }
}

void CBtlKinouWin::Open()
{
    // The menu takes the input for its run.
    if (CQorvuDisplayManager* d = GetDisplayManager()) {
        m_previousInputRoot = d->GetInputRoot();
        d->SetInputRoot(this);
    }
    if (m_page == nullptr) {
        BuildPage();
    }
    CWindow::Open();
}

void CBtlKinouWin::Close()
{
    if (IsOpen()) {
        CWindow::Close();
    }
    if (CQorvuDisplayManager* d = GetDisplayManager()) {
        d->SetInputRoot(m_previousInputRoot);
    }
    m_previousInputRoot = nullptr;
    if (m_page != nullptr) {
        ReleaseSprite();
        ReleaseWindowSurface(m_page);
    }
}

int32_t CBtlKinouWin::RunModal()
{
    Open();
    RunModalLoop(0); // a choice sets the result and ends the loop; a quit ends it without one
    Close();
    return m_result;
}

void CBtlKinouWin::OnRButtonUp(const InputMessage&)
{
    PlaySoundById(kCancelSound);
    SetResult(kResultBack);
}

void CBtlKinouWin::OnEvent(ViewEvent& event)
{
    if (event.code != kEventClick) {
        return;
    }
    BattleState* s = GetBattleState();
    switch (event.id - kFirstButtonId) {
    case 0:
        OpenHelpDialog(m_allocator, kHelpTopic, this, 0);
        return;
    case 1:
        // What the player set in the battle goes into the options the dialog shows; OK ends the
        // menu and the battle takes the options again.
        SaveBattleOptions(s);
        // On the battle's own heap: its map and heaps leave the general arena no room for the
        // dialog's buttons, tabs and sliders, which were then never made.
        if (GetUiPort().RunInGameSettings(m_allocator) != 0) {
            SetResult(kResultSettings);
            ApplyBattleOptionsAndRefresh(s);
        }
        return;
    case 2:
    case 3: {
        // Spectating pauses while the question is open.
        const int watching = s->automatic;
        s->automatic = 0;
        const char* text = GetWorldMessageText(event.id - kFirstButtonId == 2 ? kStartMenuQuestion : kQuitQuestion);
        const int yes = AskYesNo(text != nullptr ? text : "") != 0 ? 1 : 0;
        if (yes != 0) {
            SetResult(event.id - kFirstButtonId == 2 ? kResultStartMenu : kResultQuit);
        } else {
            s->automatic = watching;
        }
        return;
    }
    case 4:
        SetResult(kResultBack);
        return;
    default:
        return;
    }
}

int32_t RunBattleFunctionMenu(CBtlSceneManager* scene)
{
    BattleState* s = GetBattleState();
    CBtlKinouWin* menu = NewViewObject<CBtlKinouWin>(s->thirdHeap);
    if (menu == nullptr) {
        return CBtlKinouWin::kResultNone;
    }
    menu->m_allocator = s->thirdHeap;
    HoldPausePicture(1);
    menu->SetPriority(kPriority);
    menu->PlaceMenu();
    menu->CreateButtons();
    if (scene != nullptr) {
        scene->AddChild(menu);
    }
    const int32_t result = menu->RunModal();
    switch (result) {
    case CBtlKinouWin::kResultStartMenu:
        // The battle ends at once; its results are not applied.
        s->flags = (s->flags & ~uint32_t(kBattleEndChecksArmed)) | kBattleEnded;
        GetBattleTallies().gameAbandoned = 1;
        s->automatic = 0;
        break;
    case CBtlKinouWin::kResultSettings:
        // The screen may have a new size: the battle screen and its windows take it.
        RelayoutBattleWindows();
        break;
    case CBtlKinouWin::kResultQuit:
        if (host::WindowHandle w = GetMainWindow()) {
            host::PostMessage(w, WM_SYSCOMMAND, SC_CLOSE, 0);
        }
        break;
    default:
        break;
    }
    if (scene != nullptr) {
        scene->RemoveChild(menu);
    }
    HoldPausePicture(0); // back when the battle is still paused
    ovgl::IMemoryAllocator* heap = s->thirdHeap;
    DeleteViewObject(heap, menu);
    return result;
}
