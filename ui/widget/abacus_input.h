#pragma once

#include <cstdint>

#include "blit/rect.h"
#include "ui/view/move_window.h"
#include "ui/widget/str_button.h"

namespace ovgl {
class IMemoryAllocator;
}

class CFontSprite;
class CQorvuButton;
class CQorvuSurface;
class CSliderView;

// A framed text button that shows a number right-aligned and keeps a range; its dialog opens the
// number window from it on a click.
class CAbacusInput : public CQorvuMarkerNarButton {
public:
    ~CAbacusInput() override;
    void ReleaseSprite() override;

    void Create(int32_t id, uint32_t priority, const Rect& rect, CView* parent, ovgl::IMemoryAllocator* allocator);
    void ApplyLook();
    void SetRange(int32_t minimum, int32_t value, int32_t maximum);
    void ShowValue(int32_t value);
    // 1 when a value was accepted (in *value), 0 when cancelled.
    int Open(int32_t* value, ovgl::IMemoryAllocator* allocator);

    int32_t m_inputMin = 0;
    int32_t m_inputValue = 0;
    int32_t m_inputMax = 0;

private:
    int32_t m_holdsImages = 0;
};

// The on-screen keypad: digits, 00, clear, back space, minimum, maximum and OK.
class CAbacusWin : public CMoveWindow {
public:
    static constexpr int kKeyCount = 16;
    static constexpr int32_t kWidth = 214;
    static constexpr int32_t kHeight = 264;
    enum Key : int {
        kKeyNone = -1,
        kKeyDoubleZero = 10,
        kKeyClear = 11,
        kKeyBackSpace = 12,
        kKeyMinimum = 13,
        kKeyMaximum = 14,
        kKeyAccept = 15,
        kKeySwitch = 16,
        kKeyCancel = 17,
    };

    CAbacusWin() = default;
    ~CAbacusWin() override;

    void Setup(ovgl::IMemoryAllocator* allocator, int32_t id, uint32_t priority);
    void SetRange(uint32_t start, uint32_t minimum, uint32_t maximum);
    // Null position and button: centred.
    int Run(CAbacusInput* button, const FieldPoint* position, int32_t* value);
    void PressKey(int key);
    // The key of a virtual key; "C" clears at once and gives -1.
    int MapKeypadKey(int virtualKey);
    void ShowValue();

    void ReleaseSprite() override;
    void OnEvent(ViewEvent& event) override;
    int AttachSprites() override;
    int DetachSprites() override;
    void Open() override;
    void Close() override;

    CView* m_savedInputRoot = nullptr;
    CQorvuSurface* m_frameSurface = nullptr;
    CQorvuStrButton* m_keys[kKeyCount] = {};
    CQorvuButton* m_iconButtons[2] = {};
    CAbacusInput* m_inputButton = nullptr;
    CFontSprite* m_display = nullptr;
    ovgl::IMemoryAllocator* m_windowAllocator = nullptr;
    uint32_t m_keypadMin = 0;
    uint32_t m_keypadValue = 0;
    uint32_t m_keypadStart = 0;
    uint32_t m_keypadMax = 0;
    int32_t m_fresh = 1;
    int32_t m_accepted = 0;
    int32_t m_switchRequested = 0;

private:
    void CreateKeys();
    void FreeKeys();
};

// The slider form: a slider with a value box and OK.
class CAbacusSliderWin : public CMoveWindow {
public:
    static constexpr int32_t kWidth = 474;
    static constexpr int32_t kHeight = 144;
    static constexpr int32_t kSliderIdOffset = 4096;

    CAbacusSliderWin() = default;
    ~CAbacusSliderWin() override;

    void Setup(ovgl::IMemoryAllocator* allocator, int32_t id, uint32_t priority);
    // The value is clamped into the range, first to the maximum, then to the minimum.
    void SetRange(uint32_t start, uint32_t minimum, uint32_t maximum);
    int Run(CAbacusInput* button, const FieldPoint* position, int32_t* value);
    void ShowValue();

    void ReleaseSprite() override;
    void OnEvent(ViewEvent& event) override;
    int AttachSprites() override;
    int DetachSprites() override;
    void Open() override;
    void Close() override;

    CView* m_savedInputRoot = nullptr;
    CQorvuSurface* m_frameSurface = nullptr;
    CQorvuStrButton* m_okButton = nullptr;
    CQorvuButton* m_iconButtons[2] = {};
    CAbacusInput* m_inputButton = nullptr;
    CSliderView* m_slider = nullptr;
    CFontSprite* m_display = nullptr;
    ovgl::IMemoryAllocator* m_windowAllocator = nullptr;
    uint32_t m_sliderMin = 0;
    uint32_t m_sliderValue = 0;
    uint32_t m_sliderStart = 0;
    uint32_t m_sliderMax = 0;
    int32_t m_accepted = 0;
    int32_t m_switchRequested = 0;

private:
    void CreateControls();
    void FreeControls();
};

// Which window the next number input opens: 0 the keypad, 1 the slider.
int32_t& NumberInputUsesSlider();
// Tests: the keypad first again.
void ResetNumberInput();
void SetNumberInputValue(CAbacusInput* button, int32_t value);
// Without a button: the window at the position, the range 1000 to maximum, start 0. A maximum below
// 1000 can never be accepted, so the call is refused (0) without a window.
int OpenNumberInputAt(int32_t id, uint32_t priority, const FieldPoint& position, int32_t* value, int32_t maximum,
                      ovgl::IMemoryAllocator* allocator);
// Where the keypad goes for an anchor rectangle: below it, else above, kept on the screen, else centred.
FieldPoint GetKeypadPosition(int32_t x, int32_t y, int32_t w, int32_t h);
FieldPoint GetNumberWindowPosition(int32_t width, int32_t height, const Rect* anchor);
