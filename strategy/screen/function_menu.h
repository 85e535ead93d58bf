#pragma once

#include <cstdint>

#include "blit/rect.h"
#include "ui/view/window.h"

namespace ovgl {
class IMemoryAllocator;
}

class CQorvuStrNarButton;
class CQorvuSurface;
class CTacMainBase;

// How the menu is opened: its allocator, a second allocator word (kept, unused), its view id and
// priority, and the main screen that opened it (its panels are refreshed after the settings).
struct KinouWinSetup {
    ovgl::IMemoryAllocator* allocator = nullptr;
    void* second = nullptr;
    int32_t id = 0x1000;
    uint32_t priority = 0x50000;
    CTacMainBase* screen = nullptr;
};

// The function menu's result codes.
enum KinouResult : int32_t {
    kKinouSaved = 0,
    kKinouLoaded = 1,
    kKinouStartMenu = 2,
    kKinouDemoPlay = 3,
    kKinouPractice = 4,
    kKinouScreenMode = 5,
    kKinouQuit = 6,
    kKinouBack = 7,
};

// The modal system menu of the strategy phase: save, load, settings, battle practice, records,
// help, start menu, demo play, quit and back; a column of text buttons on a framed page centred on
// the design area.
class CTacKinouWin : public CWindow {
public:
    static constexpr int kItemCount = 10;

    ~CTacKinouWin() override;

    void Setup(const KinouWinSetup& setup);
    void Open() override;
    void Close() override;
    // Open, the modal loop, Close; the result code.
    int32_t Run();
    void OnEvent(ViewEvent& event) override;
    int AttachSprites() override;
    int DetachSprites() override;
    // Save, battle practice and demo play only outside spectator mode.
    void UpdateEnabling();

    CQorvuStrNarButton* m_buttons[kItemCount] = {};
    int32_t m_result = -1;
    Rect m_rect;

private:
    void Build();
    void CreateButtons();
    void DestroyButtons();
    // The item's action; true when the menu closes with m_result.
    bool RunItem(int item);

    KinouWinSetup m_setup;
    CQorvuSurface* m_surface = nullptr;
    CView* m_previousInputRoot = nullptr;
    bool m_buttonsLinked = false;
};
