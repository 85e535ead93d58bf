#include "strategy/screen/function_menu.h"

#include <new>

#include "blit/surface.h"
#include "game/game_flow.h"
#include "game/system_data.h"
#include "platform/err_log_file.h"
#include "strategy/screen/main_panels.h"
#include "strategy/screen/tac_main_base.h"
#include "ui/draw/button_images.h"
#include "ui/draw/draw_utils.h"
#include "ui/image/image_set_cache.h"
#include "ui/message/message_request.h"
#include "ui/text/text_utils.h"
#include "ui/ui_hooks.h"
#include "ui/view/display_manager.h"
#include "ui/view/modal_loop.h"
#include "ui/widget/message_window.h"
#include "ui/widget/str_button.h"

namespace {

constexpr int32_t kMenuWidth = 294;
constexpr int32_t kMenuHeight = 492;
constexpr Rect kSeparator{40, 412, 214, 8};
constexpr int kFrameSet = 103;
constexpr int kFrameFirst = 1575;
constexpr int kFrameLast = 1583;
constexpr int kSeparatorSet = 50;
constexpr int kSeparatorFirst = 636;
constexpr int kSeparatorLast = 638;
constexpr int kButtonImageGroup = 362;
constexpr int kCaptionStyle = 2;
constexpr int kSoundCancel = 3;
constexpr int kMessageAskStartMenu = 5021;
constexpr int kMessageAskDemoPlay = 5024;
constexpr int kMessageAskQuit = 5025;

enum Item : int {
    kItemSave = 0,
    kItemLoad = 1,
    kItemSettings = 2,
    kItemPractice = 3,
    kItemRecords = 4,
    kItemHelp = 5,
    kItemStartMenu = 6,
    kItemDemoPlay = 7,
    kItemQuit = 8,
    kItemBack = 9,
};

struct ItemEntry {
    const char* caption;
    Rect rect;
};

constexpr ItemEntry kItems[CTacKinouWin::kItemCount] = {
    {"セーブ", {37, 52, 220, 36}},
    {"ロード", {37, 92, 220, 36}},
    {"環境設定", {37, 132, 220, 36}},
    {"戦闘演習", {37, 172, 220, 36}},
    {"実績", {37, 212, 220, 36}},
    {"ヘルプ", {37, 252, 220, 36}},
    {"スタートメニュー", {37, 292, 220, 36}},
    {"デモプレイ", {37, 332, 220, 36}},
    {"ゲーム終了", {37, 372, 220, 36}},
    {"戻る", {92, 423, 110, 36}},
};

int Ask(int messageId)
{
    MessageRequest request;
    MakeMessageRequest(messageId, &request);
    const char* text = GetMessageText(&request);
    return AskYesNo(text != nullptr ? text : "");
}

} // namespace

CTacKinouWin::~CTacKinouWin()
{
    CTacKinouWin::Close();
    DestroyButtons();
}

void CTacKinouWin::Setup(const KinouWinSetup& setup)
{
    m_setup = setup;
    CQorvuDisplayManager* display = GetDisplayManager();
    const int32_t w = display != nullptr ? display->GetScreenWidth() : kMenuWidth;
    const int32_t h = display != nullptr ? display->GetScreenHeight() : kMenuHeight;
    m_rect = Rect{(w - kMenuWidth) / 2, (h - kMenuHeight) / 2, kMenuWidth, kMenuHeight};
}

void CTacKinouWin::Build()
{
    CQorvuSurface* surface = NewSurface(m_setup.allocator);
    if (surface != nullptr && surface->Create(m_rect.w, m_rect.h, m_setup.allocator)) {
        m_surface = surface;
        if (LoadImageSet(kFrameSet) != 0) {
            DrawImageFrame(kFrameFirst, kFrameLast, &m_surface, Rect{0, 0, m_rect.w, m_rect.h}, 0, m_setup.allocator,
                           BlitOp::Blend);
            ReleaseImageSet(kFrameSet);
        }
        if (LoadImageSet(kSeparatorSet) != 0) {
            DrawImageFrame(kSeparatorFirst, kSeparatorLast, &m_surface, kSeparator, 0, m_setup.allocator,
                           BlitOp::Blend);
            ReleaseImageSet(kSeparatorSet);
        }
    } else {
        DeleteSurface(surface); // the window stays without its page
    }
    m_allocator = m_setup.allocator;
    m_id = m_setup.id;
    m_priority = m_setup.priority;
    SetParent(nullptr);
    Place(m_rect);
    CreateSprite(Rect{0, 0, m_rect.w, m_rect.h});
    if (m_sprite != nullptr && m_surface != nullptr) {
        m_sprite->m_desc.source = m_surface;
        SetSpriteSourceRect(Rect{0, 0, m_rect.w, m_rect.h});
        m_sprite->m_desc.op = int32_t(BlitOp::Blend);
    }
}

void CTacKinouWin::CreateButtons()
{
    HoldImageSets6To9(1);
    for (int i = 0; i < kItemCount; ++i) {
        void* block = m_setup.allocator->AllocAligned(sizeof(CQorvuStrNarButton), alignof(CQorvuStrNarButton),
                                                      &ovgl::kProgramRecord);
        if (block == nullptr) {
            continue; // the item is missing; no event matches it
        }
        auto* button = new (block) CQorvuStrNarButton();
        button->Create(m_setup.allocator, m_setup.id + i + 1, m_setup.priority + 1, this, kItems[i].rect);
        ApplyStrButtonImageSet(kButtonImageGroup, button);
        button->SetText(kItems[i].caption, nullptr, kCaptionStyle);
        if (i == kItemBack) {
            button->m_pressSound = kSoundCancel;
        }
        m_buttons[i] = button;
    }
}

void CTacKinouWin::DestroyButtons()
{
    bool any = false;
    for (CQorvuStrNarButton*& button : m_buttons) {
        if (button == nullptr) {
            continue;
        }
        any = true;
        if (m_buttonsLinked) {
            RemoveChild(button);
        }
        button->~CQorvuStrNarButton();
        m_setup.allocator->Free(button);
        button = nullptr;
    }
    m_buttonsLinked = false;
    if (any) {
        HoldImageSets6To9(0);
    }
}

int CTacKinouWin::AttachSprites()
{
    if (!m_buttonsLinked) {
        for (CQorvuStrNarButton* button : m_buttons) {
            if (button != nullptr) {
                AddChild(button);
            }
        }
        m_buttonsLinked = true;
    }
    return CWindow::AttachSprites();
}

int CTacKinouWin::DetachSprites()
{
    const int ok = CWindow::DetachSprites();
    for (CQorvuStrNarButton* button : m_buttons) {
        if (button != nullptr && m_buttonsLinked) {
            RemoveChild(button);
        }
    }
    m_buttonsLinked = false;
    return ok;
}

void CTacKinouWin::Open()
{
    if (m_setup.allocator == nullptr) {
        LogLine("function menu: opened without set-up\n");
        return;
    }
    if (!IsOpen()) {
        Build();
        CreateButtons();
    }
    CQorvuDisplayManager* display = GetDisplayManager();
    m_previousInputRoot = nullptr;
    CWindow::Open();
    if (display != nullptr) {
        display->SetInputRoot(this); // nothing behind the menu answers while it is up
    }
    UpdateEnabling();
    m_result = -1;
}

void CTacKinouWin::Close()
{
    if (IsOpen()) {
        if (CQorvuDisplayManager* display = GetDisplayManager()) {
            display->SetInputRoot(m_previousInputRoot);
        }
        CWindow::Close();
    }
    DestroyButtons();
    ReleaseSprite();
    DeleteSurface(m_surface);
    m_surface = nullptr;
}

int32_t CTacKinouWin::Run()
{
    Open();
    if (!IsOpen()) {
        return kKinouBack;
    }
    RunModalLoop(1);
    Close();
    return m_result;
}

void CTacKinouWin::UpdateEnabling()
{
    const int free = IsSpectatorMode() == 0 ? 1 : 0;
    for (int i = 0; i < kItemCount; ++i) {
        if (m_buttons[i] != nullptr) {
            const bool onlyOutsideSpectating = i == kItemSave || i == kItemPractice || i == kItemDemoPlay;
            m_buttons[i]->SetEnabled(onlyOutsideSpectating ? free : 1);
        }
    }
}

bool CTacKinouWin::RunItem(int item)
{
    const bool spectating = IsSpectatorMode() != 0;
    switch (item) {
    case kItemSave:
        if (spectating) {
            return false;
        }
        SaveSystemData();
        if (RunSaveDialog() == 0) {
            return false; // cancelled: the menu stays
        }
        m_result = kKinouSaved;
        return true;
    case kItemLoad:
        SetSpectatorMode(0);
        if (LoadGameFromSlot(nullptr) == 1) {
            m_result = kKinouLoaded;
            return true;
        }
        SetSpectatorMode(spectating ? 1 : 0);
        return false;
    case kItemSettings:
        // The settings dialog of the start-up pages is not reachable from a game yet; the panels are
        // refreshed as after any settings.
        LogLine("function menu: the settings dialog is not available in a game\n");
        if (m_setup.screen != nullptr) {
            RefreshMainPanels(m_setup.screen);
            m_setup.screen->UpdateCommandButtons();
        }
        return false;
    case kItemPractice:
        if (spectating) {
            return false;
        }
        m_result = kKinouPractice;
        return true;
    case kItemRecords:
    case kItemHelp:
        LogLine("function menu: this sub-menu is not available yet\n");
        return false;
    case kItemStartMenu:
    case kItemQuit: {
        SetSpectatorMode(0);
        if (Ask(item == kItemStartMenu ? kMessageAskStartMenu : kMessageAskQuit) != 0) {
            m_result = item == kItemStartMenu ? kKinouStartMenu : kKinouQuit;
            return true;
        }
        SetSpectatorMode(spectating ? 1 : 0);
        return false;
    }
    case kItemDemoPlay:
        if (spectating || Ask(kMessageAskDemoPlay) == 0) {
            return false;
        }
        m_result = kKinouDemoPlay;
        return true;
    case kItemBack:
        m_result = kKinouBack;
        return true;
    default:
        return false;
    }
}

void CTacKinouWin::OnEvent(ViewEvent& event)
{
    if (event.code == kEventRightClick) {
        GetUiHooks().playSoundById(kSoundCancel);
        m_result = kKinouBack;
        EndModalLoop();
        return;
    }
    if (event.code != kEventClick) {
        return;
    }
    for (int i = 0; i < kItemCount; ++i) {
        CQorvuStrNarButton* button = m_buttons[i];
        if (button == nullptr || button->m_id != event.id || !button->HasFlags(ViewFlags::kEnabled)) {
            continue;
        }
        SetVisible(0); // the menu steps aside while its item runs
        const bool closes = RunItem(i);
        SetVisible(1);
        if (closes) {
            EndModalLoop();
        }
        return;
    }
}
