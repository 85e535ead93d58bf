#include <gtest/gtest.h>

#include "host/clock.h"
#include "host/events.h"
#include "host/headless/headless.h"
#include "ovgl/system.h"
#include "ui/tests/display_fixture.h"
#include "ui/tests/scripted_ui_port.h"
#include "ui/view/display_manager.h"
#include "ui/view/modal_loop.h"
#include "ui/widget/abacus_input.h"
#include "ui/widget/slider_view.h"

namespace {

class NumberInputTest : public DisplayTest {
protected:
    void SetUp() override
    {
        DisplayTest::SetUp();
        ResetModalLoops();
        InstallScriptedUiPort();
        ResetNumberInput();
        m_display = MakeDisplay();
        ASSERT_NE(m_display, nullptr);
        host::SendMessage(m_window, WM_ACTIVATE, WA_ACTIVE, 0);
        // The modal loop drops what was queued before it, so the script is timed after its start.
        host::headless::SetIdleClockStep(1);
        m_at = host::TimeGetTime() + 20;
    }
    uint32_t Next()
    {
        m_at += 10;
        return m_at;
    }
    void TearDown() override
    {
        ResetNumberInput();
        ResetModalLoops();
        DisplayTest::TearDown();
    }
    void Keys(const char* vks)
    {
        for (const char* p = vks; *p != '\0'; ++p) {
            host::headless::PushKey(*p, true, Next());
            host::headless::PushKey(*p, false, Next());
        }
    }
    void Key(int vk)
    {
        host::headless::PushKey(vk, true, Next());
        host::headless::PushKey(vk, false, Next());
    }
    // A button of the dialog the window opens from.
    void MakeButton(CAbacusInput& button, const Rect& rect, int32_t minimum, int32_t value, int32_t maximum)
    {
        button.Create(700, 100, rect, nullptr, ovgl::GetRootAllocator());
        button.SetRange(minimum, value, maximum);
        SetNumberInputValue(&button, value);
    }
    // The keys reach the window under the cursor, so the cursor goes onto the window's frame first.
    void CursorOnWindow(int32_t w, int32_t h, const Rect& anchor)
    {
        const FieldPoint at = GetNumberWindowPosition(w, h, &anchor);
        host::headless::PushMouseMove(at.x + 3, at.y + 3, Next());
    }

    CQorvuDisplayManager* m_display = nullptr;
    uint32_t m_at = 0;
};

TEST_F(NumberInputTest, KeypadDigitsStepsAndBoundsFollowTheKeys)
{
    CAbacusWin pad;
    pad.Setup(nullptr, 4096, 10);
    pad.SetRange(50, 0, 100);
    struct Step {
        int key;
        uint32_t value;
        bool acceptable;
    };
    const Step steps[] = {
        {7, 7, true},                              // the first digit replaces the start value
        {5, 75, true},                             // the next ones append
        {CAbacusWin::kKeyDoubleZero, 7500, false}, // past the maximum: "決定" is disabled
        {CAbacusWin::kKeyBackSpace, 750, false},
        {CAbacusWin::kKeyBackSpace, 75, true},
        {CAbacusWin::kKeyMaximum, 100, true},
        {3, 3, true}, // the bound is replaced, not extended
        {CAbacusWin::kKeyClear, 0, true},
        {4, 4, true}, // after a clear the digit appends to 0
    };
    pad.Open();
    for (const Step& s : steps) {
        pad.PressKey(s.key);
        EXPECT_EQ(pad.m_keypadValue, s.value) << "key " << s.key;
        ASSERT_NE(pad.m_keys[CAbacusWin::kKeyAccept], nullptr);
        EXPECT_EQ(pad.m_keys[CAbacusWin::kKeyAccept]->HasFlags(ViewFlags::kEnabled), s.acceptable) << s.value;
    }
    // Eight places at most: a ninth digit and a "００" past seven places are ignored.
    pad.SetRange(12345678, 0, 99999999);
    pad.m_fresh = 0;
    pad.PressKey(9);
    EXPECT_EQ(pad.m_keypadValue, 12345678u);
    pad.m_keypadValue = 1234567;
    pad.PressKey(CAbacusWin::kKeyDoubleZero);
    EXPECT_EQ(pad.m_keypadValue, 1234567u);
    // Escape and "C" both clear; after "C" the next digit starts afresh.
    EXPECT_EQ(pad.MapKeypadKey(VK_ESCAPE), CAbacusWin::kKeyClear);
    EXPECT_EQ(pad.MapKeypadKey('C'), CAbacusWin::kKeyNone);
    EXPECT_EQ(pad.m_keypadValue, 0u);
    pad.PressKey(pad.MapKeypadKey(VK_NUMPAD0 + 4));
    EXPECT_EQ(pad.m_keypadValue, 4u);
    pad.Close();
}

TEST_F(NumberInputTest, TypedNumberIsAcceptedThroughTheHost)
{
    CAbacusInput button;
    const Rect rect{300, 200, 120, 40};
    MakeButton(button, rect, 0, 50, 100);
    CursorOnWindow(CAbacusWin::kWidth, CAbacusWin::kHeight, rect);
    Keys("75");
    Key(VK_RETURN);
    int32_t value = -1;
    EXPECT_EQ(button.Open(&value, nullptr), 1);
    EXPECT_EQ(value, 75);
    EXPECT_EQ(m_display->GetInputRoot(), nullptr) << "the root is given back";
    button.ReleaseSprite();
}

TEST_F(NumberInputTest, OutOfRangeIsNotAcceptedAndARightClickCancels)
{
    CAbacusInput button;
    const Rect rect{300, 200, 120, 40};
    MakeButton(button, rect, 10, 50, 100);
    CursorOnWindow(CAbacusWin::kWidth, CAbacusWin::kHeight, rect);
    Keys("5");
    Key(VK_RETURN); // 5 is below the minimum: refused
    const FieldPoint at = GetNumberWindowPosition(CAbacusWin::kWidth, CAbacusWin::kHeight, &rect);
    host::headless::PushClick(at.x + 3, at.y + 3, Next(), 1);
    int32_t value = 50;
    EXPECT_EQ(button.Open(&value, nullptr), 0);
    EXPECT_EQ(value, 50);
    EXPECT_STREQ(button.m_caption, "50") << "the stored value is shown again";
    button.ReleaseSprite();
}

TEST_F(NumberInputTest, SwitchToTheSliderKeepsTheValueAndIsRemembered)
{
    CAbacusInput button;
    const Rect rect{300, 200, 120, 40};
    MakeButton(button, rect, 0, 75, 100);
    CursorOnWindow(CAbacusWin::kWidth, CAbacusWin::kHeight, rect);
    // Keypad: "最大" then the switch; the slider form then opens at 100 and Enter is not its key,
    // so a right click ends it.
    Key(VK_UP);
    const FieldPoint pad = GetNumberWindowPosition(CAbacusWin::kWidth, CAbacusWin::kHeight, &rect);
    host::headless::PushClick(pad.x + 148 + 14, pad.y + 6 + 14, Next());
    const FieldPoint slider = GetNumberWindowPosition(CAbacusSliderWin::kWidth, CAbacusSliderWin::kHeight, &rect);
    host::headless::PushClick(slider.x + 3, slider.y + 3, Next(), 1);
    int32_t value = 0;
    EXPECT_EQ(button.Open(&value, nullptr), 0);
    EXPECT_EQ(NumberInputUsesSlider(), 1) << "the next input opens the slider first";
    button.ReleaseSprite();
}

TEST_F(NumberInputTest, SliderClampsItsStartAndFollowsTheSteps)
{
    CAbacusSliderWin window;
    window.Setup(nullptr, 5000, 10);
    window.SetRange(50, 1000, 5000);
    EXPECT_EQ(window.m_sliderValue, 1000u) << "clamped up to the minimum";
    window.SetRange(9000, 1000, 5000);
    EXPECT_EQ(window.m_sliderValue, 5000u) << "clamped down to the maximum";
    window.Open();
    ASSERT_NE(window.m_slider, nullptr);
    window.m_slider->SetRange(5000, 1000, 1000);
    ViewEvent plus{kEventClick, window.m_slider->m_id + 2};
    window.m_slider->OnEvent(plus);
    EXPECT_EQ(window.m_sliderValue, window.m_slider->m_value) << "the step reaches the window";
    EXPECT_GT(window.m_sliderValue, 1000u);
    ViewEvent ok{kEventClick, window.m_okButton->m_id};
    window.OnEvent(ok);
    EXPECT_EQ(window.m_accepted, 1);
    EXPECT_EQ(GetModalLoopState().modalResult, int32_t(window.m_sliderValue));
    window.Close();
}

TEST_F(NumberInputTest, PlacementBelowAboveAndCentred)
{
    // The display is 640 x 480 here.
    struct Case {
        Rect anchor;
        FieldPoint at;
    };
    const Case cases[] = {
        {{100, 50, 120, 40}, {53, 90}},   // below the button
        {{100, 420, 120, 40}, {53, 156}}, // no room below: above it
        {{600, 50, 120, 40}, {426, 90}},  // kept inside the right edge
        {{-200, 50, 40, 40}, {213, 108}}, // negative x: centred
    };
    for (const Case& c : cases) {
        const FieldPoint p = GetKeypadPosition(c.anchor.x, c.anchor.y, c.anchor.w, c.anchor.h);
        EXPECT_EQ(p.x, c.at.x) << c.anchor.x << "," << c.anchor.y;
        EXPECT_EQ(p.y, c.at.y) << c.anchor.x << "," << c.anchor.y;
    }
}

TEST_F(NumberInputTest, AnywhereInputWithAMaximumBelowItsMinimumIsRefused)
{
    int32_t value = 7;
    EXPECT_EQ(OpenNumberInputAt(9000, 10, FieldPoint{10, 10}, &value, 500, nullptr), 0);
    EXPECT_EQ(value, 7) << "untouched";
    EXPECT_EQ(m_display->GetInputRoot(), nullptr) << "no window was opened";
}

} // namespace
