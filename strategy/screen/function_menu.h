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

// One item of a menu of this design: its caption and its rectangle inside the window.
struct KinouItem {
    const char* caption;
    Rect rect;
};

// The design the function menu and its help and records sub-menus share: a fixed-size framed page
// centred on the design area, with a separator line above its Back button and a column of text
// buttons, run as its own modal loop.
class CTacKinouFrameWin : public CWindow {
public:
    static constexpr int kMaxItems = 10;

    ~CTacKinouFrameWin() override;

    void Setup(const KinouWinSetup& setup);
    void Open() override;
    void Close() override;
    // Open, the modal loop, Close; the result code.
    int32_t Run();
    void OnEvent(ViewEvent& event) override;
    int AttachSprites() override;
    int DetachSprites() override;
    virtual void UpdateEnabling() {}

    CQorvuStrNarButton* m_buttons[kMaxItems] = {};
    int32_t m_result = 0;
    Rect m_rect;

protected:
    // backItem: the item whose click sound is the cancel sound; rightClickResult: what a right click
    // closes with (-1 keeps the current result).
    CTacKinouFrameWin(const KinouItem* items, int count, int backItem, int32_t width, int32_t height, Rect separator,
                      int32_t rightClickResult);
    // The item's action; true when the window closes with m_result.
    virtual bool RunItem(int item) = 0;

    KinouWinSetup m_setup;

private:
    void Build();
    void CreateButtons();
    void DestroyButtons();

    const KinouItem* m_items;
    int m_count;
    int m_backItem;
    int32_t m_width;
    int32_t m_height;
    Rect m_separator;
    int32_t m_rightClickResult;
    CQorvuSurface* m_surface = nullptr;
    CView* m_previousInputRoot = nullptr;
    bool m_buttonsLinked = false;
};

// The modal system menu of the strategy phase: save, load, settings, battle practice, records,
// help, start menu, demo play, quit and back.
class CTacKinouWin : public CTacKinouFrameWin {
public:
    static constexpr int kItemCount = 10;

    CTacKinouWin();
    void Open() override;
    // Save, battle practice and demo play only outside spectator mode.
    void UpdateEnabling() override;

    // The screen mode the settings item chose (full-screen flag, width, height); the current
    // one until a new mode is confirmed.
    int32_t m_chosenMode[3] = {};

private:
    bool RunItem(int item) override;
};

// The help sub-menu: glossary, troubleshooting, version information, back.
class CTacKinouSubWin_Help : public CTacKinouFrameWin {
public:
    static constexpr int kItemCount = 4;

    CTacKinouSubWin_Help();

private:
    bool RunItem(int item) override;
};

// The records sub-menu: the officer directory and the secret-strategy records.
class CTacKinouSubWin_Record : public CTacKinouFrameWin {
public:
    static constexpr int kItemCount = 3;

    CTacKinouSubWin_Record();

private:
    bool RunItem(int item) override;
};

// The records sub-menu's lists, on their own for the callers that show them.
void ShowOfficerDirectory(ovgl::IMemoryAllocator* allocator, uint32_t priority);
void ShowHisakuRecords(ovgl::IMemoryAllocator* allocator, uint32_t priority);
