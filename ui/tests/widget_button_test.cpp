/*
 * Drives push buttons, button groups, and text and link buttons through a headless host and checks
 * what they show, play and report. Simulated mouse messages go in one per frame; the results are
 * read from the sprite's source surface, the recorded sounds and the events that reach a recording
 * window. The fixtures build on each other: the basic one supplies the display, window and six
 * looks, and two others add a button group or a small synthetic font. Other tests skip the mouse
 * and call the button functions directly, checking lengths, indices, null arguments and surface
 * ownership. Buttons that are locals are taken out of the window or group before they go out of
 * scope, because their parent outlives them.
 */
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "blit/surface.h"
#include "host/events.h"
#include "host/headless/headless.h"
#include "host/window.h"
#include "ovgl/system.h"
#include "platform/frame_step.h"
#include "ui/sprite/sprite.h"
#include "ui/tests/display_fixture.h"
#include "ui/tests/scripted_ui_port.h"
#include "ui/text/glyph_font.h"
#include "ui/text/glyph_render.h"
#include "ui/view/display_manager.h"
#include "ui/view/modal_loop.h"
#include "ui/view/window.h"
#include "ui/widget/group_button.h"
#include "ui/widget/image_button.h"
#include "ui/widget/scalable_button.h"
#include "ui/widget/str_button.h"

namespace {

// At namespace scope so the sound hook can be a lambda without captures that holds no pointer to a
// fixture. It outlives each test, so SetUp has to empty it.
std::vector<int> s_sounds;

// Takes the place of a real screen as the buttons' parent. It keeps what reaches it in arrival
// order, so a test can compare whole sequences and notice an extra event as well as a missing one.
class CRecordingWindow : public CWindow {
public:
    CRecordingWindow()
    {
        m_priority = 100;
        // Large enough to hold all the cursor positions used below, including (300, 300), which is
        // on the window but off the button that Make places.
        Place(Rect{0, 0, 640, 480});
    }
    void OnEvent(ViewEvent& event) override
    {
        // Only clicks are kept; events with other codes are dropped, so they cannot disturb the
        // comparisons with clicks.
        if (event.code == kEventClick) {
            clicks.push_back(event.id);
        }
    }
    void ShowNarration(const char* text) override { narrations.emplace_back(text); }

    std::vector<int> clicks;
    std::vector<std::string> narrations;
};

// The headless host, an active display and a window to put buttons on; sounds are recorded.
class WidgetButtonTest : public DisplayTest {
protected:
    void SetUp() override
    {
        DisplayTest::SetUp();
        ResetModalLoops();
        InstallScriptedUiPort();
        s_sounds.clear();
        // Set after the scripted port is installed, so the hook sits on the port the test will run
        // with.
        ScriptedUi().onSound = [](int id) { s_sounds.push_back(id); };
        m_display = MakeDisplay();
        ASSERT_NE(m_display, nullptr);
        host::SendMessage(m_window, WM_ACTIVATE, WA_ACTIVE, 0);
        for (int i = 0; i < CQorvuButton::kStateCount; ++i) {
            // The colours differ only in the low bits, 0xFF000001 to 0xFF000006. Shown tells the
            // looks apart by surface pointer, so the pixel values play no part in the checks.
            m_looks[i] = SolidSurface(8, 8, 0xFF000000u | uint32_t(i + 1));
        }
    }
    void TearDown() override
    {
        InstallScriptedUiPort();
        ResetModalLoops();
        DisplayTest::TearDown();
    }
    // Queues one message and runs one frame, so its effect can be checked on the next line and two
    // messages never share a frame.
    void Mouse(uint32_t message, int x, int y, uint32_t keys = 0)
    {
        host::headless::PushMouse(message, x, y, keys);
        FrameStep();
    }
    // A button at {10, 10, 100, 40} (id 7) with the six solid looks.
    void Make(CQorvuButton& button, int32_t id = 7, Rect rect = Rect{10, 10, 100, 40})
    {
        PlaceView(&button, nullptr, id, 101, &m_windowView, rect);
        for (int i = 0; i < CQorvuButton::kStateCount; ++i) {
            // The null rectangle selects the whole 8 x 8 surface as the source.
            SetButtonStateSurface(&button, i, m_looks[i], nullptr);
        }
        // AddChild is called with the parent field null, although PlaceView was handed the window.
        // Refresh comes last, when the looks, flags and parent are in place, so the sprite starts
        // with the right look.
        button.m_parent = nullptr;
        m_windowView.AddChild(&button);
        button.Refresh();
    }
    // Which of the six looks the button's sprite shows; -1 for none.
    int Shown(const CQorvuButton& button) const
    {
        for (int i = 0; i < CQorvuButton::kStateCount; ++i) {
            if (button.m_sprite->m_desc.source == m_looks[i]) {
                return i;
            }
        }
        return -1;
    }

    CQorvuDisplayManager* m_display = nullptr;
    CRecordingWindow m_windowView;
    CQorvuSurface* m_looks[CQorvuButton::kStateCount] = {};
};

// The button covers x 10 to 109 and y 10 to 49, so (20, 20) is inside it and (300, 300) outside.
TEST_F(WidgetButtonTest, APressReleasedInsideClicksAndOutsideDoesNot)
{
    CQorvuButton ok;
    Make(ok);
    m_windowView.Open();
    EXPECT_EQ(Shown(ok), 0);

    Mouse(WM_MOUSEMOVE, 20, 20);
    EXPECT_EQ(Shown(ok), 1) << "hovered";
    Mouse(WM_LBUTTONDOWN, 20, 20, MK_LBUTTON);
    EXPECT_EQ(Shown(ok), 3) << "down under the cursor";
    EXPECT_EQ(s_sounds, std::vector<int>{1});
    Mouse(WM_LBUTTONUP, 20, 20);
    EXPECT_EQ(Shown(ok), 1);
    // Comparing the whole list shows that the press and release together gave exactly one click,
    // carrying the button's id.
    EXPECT_EQ(m_windowView.clicks, std::vector<int>{7});

    // Pressed, dragged off, released outside: the look comes back up and nothing is clicked.
    Mouse(WM_LBUTTONDOWN, 20, 20, MK_LBUTTON);
    Mouse(WM_MOUSEMOVE, 300, 300, MK_LBUTTON);
    // Look 0 and not 2: leaving the button ends the down look at once, while the mouse button is
    // still held.
    EXPECT_EQ(Shown(ok), 0);
    Mouse(WM_LBUTTONUP, 300, 300);
    EXPECT_EQ(Shown(ok), 0);
    EXPECT_EQ(m_windowView.clicks.size(), 1u);

    // Disabled under the cursor: state 5, the refusal sound, no click.
    Mouse(WM_MOUSEMOVE, 300, 300); // the release went to the pressed button; this move leaves it
    Mouse(WM_MOUSEMOVE, 20, 20);
    // Takes effect without a frame: the cursor is already over the button, so the look goes
    // straight from 1 to 5.
    ok.SetEnabled(0);
    EXPECT_EQ(Shown(ok), 5);
    // Forgets the sounds of the earlier presses, so the next comparison covers the disabled press
    // alone. The single 5 also shows that the release adds no sound.
    s_sounds.clear();
    Mouse(WM_LBUTTONDOWN, 20, 20, MK_LBUTTON);
    Mouse(WM_LBUTTONUP, 20, 20);
    EXPECT_EQ(s_sounds, std::vector<int>{5});
    EXPECT_EQ(Shown(ok), 5);
    EXPECT_EQ(m_windowView.clicks.size(), 1u);
    Mouse(WM_MOUSEMOVE, 300, 300);
    EXPECT_EQ(Shown(ok), 4) << "disabled, not hovered";
    m_windowView.RemoveChild(&ok);
    m_windowView.Close();
}

TEST_F(WidgetButtonTest, TheSixLooksFollowEnabledDownAndHovered)
{
    struct Case {
        bool enabled, latched, hovered;
        int state;
    };
    // While enabled, the state is 2 for latched plus 1 for hovered, so latched and hovered gives
    // 3. While disabled it is 4 plus 1 for hovered, and the latch does not count: the last row is
    // latched yet gives 5.
    const Case cases[] = {
        {true, false, false, 0}, {true, false, true, 1},   {true, true, false, 2},
        {true, true, true, 3},   {false, false, false, 4}, {false, true, true, 5},
    };
    CQorvuButton toggle;
    Make(toggle);
    toggle.m_flags |= ViewFlags::kToggle;
    for (const Case& c : cases) {
        // Clears just the three bits under test, so nothing carries over from the previous case
        // while kToggle and the other flags stay set.
        toggle.m_flags &= ~(ViewFlags::kEnabled | ViewFlags::kLatched | ViewFlags::kHovered);
        toggle.m_flags |= (c.enabled ? ViewFlags::kEnabled : 0) | (c.latched ? ViewFlags::kLatched : 0) |
                          (c.hovered ? ViewFlags::kHovered : 0);
        toggle.Refresh();
        EXPECT_EQ(Shown(toggle), c.state) << c.enabled << c.latched << c.hovered;
        EXPECT_EQ(toggle.m_sprite->m_desc.srcW, 8);
    }
    // A state with no image shows nothing; ShowStateImage shows any look whatever the flags say.
    CQorvuSurface* none = nullptr;
    const Rect empty{0, 0, 0, 0};
    toggle.m_stateSurfaces[0] = none;
    // The last case left the flags at state 5. They must select state 0 again, the one whose
    // surface was just removed, or Refresh would show another look.
    toggle.m_flags = (toggle.m_flags | ViewFlags::kEnabled) & ~(ViewFlags::kLatched | ViewFlags::kHovered);
    toggle.Refresh();
    EXPECT_EQ(toggle.m_sprite->m_desc.source, nullptr);
    SetButtonStateSurface(&toggle, 0, nullptr, &empty);
    // The flags still select state 0, so look 4 can only come from the argument.
    toggle.ShowStateImage(4);
    EXPECT_EQ(Shown(toggle), 4);
    // 6 is one past the last state; the call is ignored and look 4 stays.
    toggle.ShowStateImage(6);
    EXPECT_EQ(Shown(toggle), 4);
    m_windowView.RemoveChild(&toggle);
}

// This button is never added to the window, as the test reads its state arrays directly.
TEST_F(WidgetButtonTest, StateSurfacesAndImagesAreBoundedAndRespectOwnership)
{
    CQorvuButton b;
    PlaceView(&b, nullptr, 1, 101, nullptr, Rect{0, 0, 20, 20});
    CQorvuSurface* big = SolidSurface(30, 12, 0xFF00FF00);
    SetButtonStateSurface(&b, 2, big, nullptr);
    EXPECT_EQ(b.m_stateSurfaces[2], big);
    EXPECT_EQ(b.m_stateRects[2].w, 30) << "a null rectangle takes the whole surface";
    EXPECT_EQ(b.m_stateRects[2].h, 12);
    const Rect part{1, 2, 3, 4};
    // Valid states are 0 to 5. Setting one outside that range does nothing, and reading one gives
    // null.
    SetButtonStateSurface(&b, 6, big, &part);
    SetButtonStateSurface(&b, -1, big, &part);
    EXPECT_EQ(GetButtonStateSurface(&b, 6), nullptr);
    EXPECT_EQ(GetButtonStateSurface(&b, -1), nullptr);
    SetButtonStateSurface(&b, 2, nullptr, &part);
    EXPECT_EQ(GetButtonStateSurface(&b, 2), nullptr) << "a null surface with a rectangle: no image";

    // Indices no loaded image set holds leave the states without images.
    SetButtonStateSurface(&b, 1, big, nullptr);
    // Replaces all six states at once, so state 1, filled just above, loses its surface too.
    SetButtonStateImages(&b, 999999, 999999, 999999, 999999, 999999, 999999);
    for (int i = 0; i < CQorvuButton::kStateCount; ++i) {
        EXPECT_EQ(GetButtonStateSurface(&b, i), nullptr) << i;
    }

    // With the owns flag an occupied state is not replaced.
    b.m_flags |= ViewFlags::kOwnsStateSurfaces;
    // Allocated here because the button takes it over: ReleaseSprite frees it, and the test must
    // not use it afterwards.
    CQorvuSurface* owned = NewSurface(ovgl::GetRootAllocator());
    ASSERT_TRUE(owned->Create(4, 4, ovgl::GetRootAllocator()));
    SetButtonStateSurface(&b, 0, owned, nullptr);
    SetButtonStateSurface(&b, 3, owned, nullptr); // the same surface in two states is freed once
    SetButtonStateSurface(&b, 0, big, nullptr);
    SetButtonStateImages(&b, 999999, 999999, 999999, 999999, 999999, 999999);
    EXPECT_EQ(GetButtonStateSurface(&b, 0), owned);
    EXPECT_EQ(GetButtonStateSurface(&b, 3), owned);
    b.ReleaseSprite();
    EXPECT_EQ(GetButtonStateSurface(&b, 0), nullptr);
    EXPECT_EQ(GetButtonStateSurface(&b, 3), nullptr);
    EXPECT_EQ(b.m_sprite, nullptr);
}

// The first text is sent when the cursor enters an enabled button, the second when it enters a
// disabled one; leaving sends an empty text in both cases.
TEST_F(WidgetButtonTest, NarrationsAreCutAndClearedOnLeave)
{
    CQorvuNarButton nar;
    Make(nar);
    // Make cleared this field before adding the button. It is set by hand so that narrations have
    // the window as their parent.
    nar.m_parent = &m_windowView;
    const std::string longText(100, 'n');
    nar.SetNarrations(longText.c_str(), "off");
    EXPECT_EQ(std::strlen(nar.m_narration), 80u);
    m_windowView.Open();
    Mouse(WM_MOUSEMOVE, 20, 20);
    Mouse(WM_MOUSEMOVE, 300, 300);
    nar.SetEnabled(0);
    Mouse(WM_MOUSEMOVE, 20, 20);
    Mouse(WM_MOUSEMOVE, 300, 300);
    // In order: enter while enabled, leave, enter while disabled, leave. SetEnabled is called with
    // the cursor away from the button and adds no entry.
    const std::vector<std::string> expected = {std::string(80, 'n'), "", "off", ""};
    EXPECT_EQ(m_windowView.narrations, expected);
    // Without passing events on, no narration is sent either way.
    m_windowView.narrations.clear();
    nar.m_flags &= ~ViewFlags::kPassEvents;
    Mouse(WM_MOUSEMOVE, 20, 20);
    Mouse(WM_MOUSEMOVE, 300, 300);
    EXPECT_TRUE(m_windowView.narrations.empty());
    m_windowView.RemoveChild(&nar);
    m_windowView.Close();
}

TEST_F(WidgetButtonTest, BalloonTextsAreCutAndANullKeepsTheText)
{
    CQorvuBalloonButton b;
    const std::string longText(300, 'b');
    b.SetBalloonText(longText.c_str());
    EXPECT_EQ(std::strlen(b.m_balloonText), 255u);
    b.SetBalloonText("short");
    // Null means no change here, unlike in CopyNarration, where it gives an empty text.
    b.SetBalloonText(nullptr);
    EXPECT_STREQ(b.m_balloonText, "short");
}

// The sheet stacks four rows of button height, counted from the origin. Pressed states 2 and 3
// share row 2 and disabled states 4 and 5 share row 3, so state 4 starts at y 2 + 3 * 10 = 32.
TEST_F(WidgetButtonTest, ScalableButtonsShowOneSheetRowPerStateAtAnySize)
{
    CScalableButton refused;
    // Without an allocator Create returns 0 before it places the button or makes a sprite.
    EXPECT_EQ(refused.Create(nullptr, FieldPoint{0, 0}, 101, Rect{0, 0, 10, 10}, m_looks[0], nullptr), 0);
    EXPECT_EQ(refused.m_sprite, nullptr);
    EXPECT_EQ(refused.m_w, 0) << "unplaced";

    CQorvuSurface* sheet = SolidSurface(40, 100, 0xFF112233);
    CScalableButton b;
    ASSERT_EQ(b.Create(ovgl::GetRootAllocator(), FieldPoint{4, 2}, 101, Rect{0, 0, 20, 10}, sheet, nullptr), 1);
    EXPECT_EQ(b.m_id, CScalableButton::kViewId);
    EXPECT_TRUE(b.HasFlags(ViewFlags::kVisible | ViewFlags::kTakesInput | ViewFlags::kEnabled));
    const int rows[6] = {0, 1, 2, 2, 3, 3};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(b.m_stateRects[i].y, 2 + rows[i] * 10) << i;
        EXPECT_EQ(b.m_stateRects[i].x, 4);
    }
    b.m_flags |= ViewFlags::kHovered;
    b.Refresh();
    // Hovered is state 1, so row 1: 2 + 1 * 10 = 12.
    EXPECT_EQ(b.m_sprite->m_desc.srcY, 12);
    // Only the drawn size changes; the source stays 20 x 10 until the sheet origin is set again.
    b.ResizeWH(60, 30);
    EXPECT_EQ(b.m_w, 60);
    EXPECT_EQ(b.m_sprite->m_w, 60);
    EXPECT_EQ(b.m_sprite->m_h, 30);
    EXPECT_EQ(b.m_sprite->m_desc.srcW, 20) << "the same row, drawn scaled";
    EXPECT_EQ(b.m_sprite->m_desc.srcH, 10);
    // Works out the rows again with the current height of 30 instead of the 10 given to Create, so
    // row 1 starts at 50 + 30 = 80.
    b.SetSheetOrigin(0, 50);
    EXPECT_EQ(b.m_sprite->m_desc.srcY, 50 + 30) << "the hover row follows the new size and origin";
}

// Three members at x 10, 120, 230 in a group of capacity 3.
class ButtonGroupTest : public WidgetButtonTest {
protected:
    void SetUp() override
    {
        WidgetButtonTest::SetUp();
        // The group starts at the window's origin, so a member's coordinates are the same measured
        // from the group or from the window.
        m_group.Create(ovgl::GetRootAllocator(), 3, 101, Rect{0, 0, 640, 100}, nullptr);
        m_windowView.AddChild(&m_group);
        for (int i = 0; i < 3; ++i) {
            PlaceView(&m_members[i], nullptr, 20 + i, 102, nullptr, Rect{10 + 110 * i, 10, 100, 40});
            m_group.AddButton(&m_members[i]);
        }
    }
    // The members leave the group and the group leaves the window before any of them is destroyed.
    // A test may have removed a member already, so RemoveButton is also called here for a button
    // that is no longer in the group.
    void TearDown() override
    {
        for (CQorvuButton& b : m_members) {
            m_group.RemoveButton(&b);
        }
        m_windowView.RemoveChild(&m_group);
        WidgetButtonTest::TearDown();
    }
    // One character per member in index order, x for down, so ".x." means that only the middle one
    // is latched. A comparison therefore also catches a second latched member.
    std::string Latched() const
    {
        std::string s;
        for (const CQorvuButton& b : m_members) {
            s += b.IsDown() != 0 ? 'x' : '.';
        }
        return s;
    }
    // Aims 10 pixels inside the member's left edge, for example x 130 for member 1, and moves
    // there first so that the member is hovered before the press.
    void Click(int member)
    {
        const int x = 20 + 110 * member;
        Mouse(WM_MOUSEMOVE, x, 20);
        Mouse(WM_LBUTTONDOWN, x, 20, MK_LBUTTON);
        Mouse(WM_LBUTTONUP, x, 20);
    }

    CGroupButton m_group;
    CQorvuButton m_members[3];
};

TEST_F(ButtonGroupTest, ClicksMoveTheOneChoiceAndTheChosenStays)
{
    m_windowView.Open();
    m_group.Select(&m_members[0], 0);
    EXPECT_EQ(Latched(), "x..");
    Click(1);
    EXPECT_EQ(Latched(), ".x.");
    EXPECT_EQ(m_group.GetCurrent(), &m_members[1]);
    Click(1);
    EXPECT_EQ(Latched(), ".x.") << "the chosen member stays chosen";
    EXPECT_EQ(m_group.GetCurrent(), &m_members[1]);
    // There is no 20 in the list: choosing member 0 with Select sent no click to the window.
    EXPECT_EQ(m_windowView.clicks, (std::vector<int>{21, 21})) << "clicks still pass on to the group's parent";
    Click(2);
    EXPECT_EQ(Latched(), "..x");
    m_windowView.Close();
}

TEST_F(ButtonGroupTest, SelectFromCodeLeavesOneMemberLatched)
{
    m_group.Select(&m_members[0], 0);
    m_group.Select(&m_members[2], 0); // not latched before the call
    EXPECT_EQ(Latched(), "..x");
    EXPECT_EQ(m_group.GetCurrent(), &m_members[2]);
    // Members 1 and 2 are now both latched. Select has to unlatch the old choice even though the
    // new one needs no change.
    m_members[1].m_flags |= ViewFlags::kLatched; // a screen that latches first
    m_group.Select(&m_members[1], 0);
    EXPECT_EQ(Latched(), ".x.");
    // Returns 3 although one member was latched, so the result is not the number of buttons that
    // were released.
    EXPECT_EQ(m_group.ClearSelection(), 3);
    EXPECT_EQ(Latched(), "...");
    EXPECT_EQ(m_group.GetCurrent(), nullptr);
    m_group.Select(nullptr, 0);
    EXPECT_EQ(m_group.GetCurrent(), nullptr);
}

TEST_F(ButtonGroupTest, MembersAreKeptPackedAndBounded)
{
    EXPECT_EQ(m_group.CountMembers(), 3);
    EXPECT_EQ(m_group.GetButton(3), nullptr);
    EXPECT_EQ(m_group.GetButton(-1), nullptr);
    EXPECT_EQ(m_group.FindById(22), &m_members[2]);
    EXPECT_EQ(m_group.FindById(99), nullptr);

    // Over capacity: a flagged child that is not a member, so clicks on it select nothing.
    CQorvuButton extra;
    PlaceView(&extra, nullptr, 30, 102, nullptr, Rect{400, 10, 100, 40});
    m_group.AddButton(&extra);
    EXPECT_NE(extra.m_flags & ViewFlags::kToggle, 0u);
    EXPECT_EQ(extra.GetParentView(), &m_group);
    EXPECT_EQ(m_group.IndexOf(&extra), -1);
    m_windowView.Open();
    Click(0);
    Mouse(WM_MOUSEMOVE, 410, 20);
    Mouse(WM_LBUTTONDOWN, 410, 20, MK_LBUTTON);
    Mouse(WM_LBUTTONUP, 410, 20);
    // Member 0 was clicked first, so this shows that the click on the extra button neither takes
    // over the choice nor clears it.
    EXPECT_EQ(m_group.GetCurrent(), &m_members[0]);
    EXPECT_EQ(Latched(), "x..");
    m_windowView.Close();
    // The extra button is a child without a member slot, and RemoveButton is used for it as well.
    // It must go now, because it is a local and the group lives on.
    m_group.RemoveButton(&extra);

    // Removing the chosen member drops the choice and closes the gap.
    m_group.RemoveButton(&m_members[0]);
    EXPECT_EQ(m_group.GetCurrent(), nullptr);
    EXPECT_EQ(m_group.CountMembers(), 2);
    EXPECT_EQ(m_group.GetButton(0), &m_members[1]);
    EXPECT_EQ(m_group.IndexOf(&m_members[2]), 1);
}

// A font whose two-byte あ is a full 20 x 20 block, so a caption's pixels show where it was laid out.
class StrButtonTest : public WidgetButtonTest {
protected:
    // The font image must be in place before the glyph work surfaces are created; TearDown undoes
    // the two in reverse order.
    void SetUp() override
    {
        WidgetButtonTest::SetUp();
        m_font.assign(GlyphFontImageSize(1), 0);
        m_font[0] = 1;
        // 0x82 0xA0 is あ in Shift-JIS, so the あ literals in these tests must compile to those two
        // bytes to find this glyph.
        m_font[4] = 0x82;
        m_font[5] = 0xA0;
        const size_t full = GlyphAreaOffset(1, 0, true);
        // 200 bytes for 20 * 20 = 400 pixels, half a byte each, all set so the glyph has no gaps
        // or margins that would shift its bounding box.
        std::memset(&m_font[full], 0xFF, 200);
        ASSERT_TRUE(SetGlyphFontImage(m_font.data(), m_font.size()));
        CreateGlyphWorkSurfaces(ovgl::GetRootAllocator());
    }
    void TearDown() override
    {
        ReleaseGlyphWorkSurfaces();
        ResetGlyphFontState();
        WidgetButtonTest::TearDown();
    }
    // The bounding box of the pixels that are not 0.
    static Rect Inked(const CQorvuSurface* s)
    {
        // The bounds start inside out, so the first inked pixel sets all four. If x1 is still -1
        // nothing was found and the result is an empty rectangle.
        int x0 = s->Width(), y0 = s->Height(), x1 = -1, y1 = -1;
        for (int y = 0; y < s->Height(); ++y) {
            for (int x = 0; x < s->Width(); ++x) {
                // Pitch counts pixels here, not bytes. The whole value is tested, alpha included,
                // so opaque black counts as ink.
                if (s->Pixels()[y * s->Pitch() + x] != 0) {
                    x0 = std::min(x0, x);
                    y0 = std::min(y0, y);
                    x1 = std::max(x1, x);
                    y1 = std::max(y1, y);
                }
            }
        }
        return x1 < 0 ? Rect{0, 0, 0, 0} : Rect{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
    }
    // A member, so the bytes handed to SetGlyphFontImage last until TearDown has reset the font
    // state.
    std::vector<uint8_t> m_font;
};

TEST_F(StrButtonTest, CaptionsAreAlignedAndMovedPerState)
{
    CQorvuStrButton b;
    b.Create(nullptr, 5, 101, nullptr, Rect{0, 0, 100, 40});
    ASSERT_NE(b.m_stateSurfaces[5], nullptr);
    EXPECT_EQ(Inked(b.m_stateSurfaces[0]).w, 0) << "no images, no caption: transparent";

    struct Case {
        int alignment;
        int x; // of the caption in state 0
    };
    // The caption is 20 wide on a 100 wide button: left gives 0, right gives 100 - 20 = 80,
    // centred gives (100 - 20) / 2 = 40. The vertical position is (40 - 20) / 2 = 10 in all three.
    for (const Case& c : {Case{0, 0}, Case{1, 80}, Case{2, 40}}) {
        b.SetText("あ", nullptr, c.alignment);
        EXPECT_EQ(Inked(b.m_stateSurfaces[0]).x, c.x) << c.alignment;
        EXPECT_EQ(Inked(b.m_stateSurfaces[0]).y, 10) << "vertically centred";
        EXPECT_EQ(Inked(b.m_stateSurfaces[0]).w, 20);
        EXPECT_EQ(Inked(b.m_stateSurfaces[2]).x, c.x + 2) << "pressed: 2 right";
        EXPECT_EQ(Inked(b.m_stateSurfaces[3]).y, 11) << "pressed: 1 down";
        EXPECT_EQ(Inked(b.m_stateSurfaces[5]).x, c.x) << "disabled: not moved";
    }
    // A caption rectangle and a shift place it inside that rectangle.
    const Rect in{50, 0, 50, 40};
    b.m_captionShift = TextPoint{3, 0};
    b.SetText("あ", &in, 0);
    // Left edge of the rectangle plus the shift: 50 + 3.
    EXPECT_EQ(Inked(b.m_stateSurfaces[0]).x, 53);
    // Recomposing with a null caption keeps the caption; a clear ground stays clear around it.
    b.SetText(nullptr, nullptr, 2);
    EXPECT_EQ(Inked(b.m_stateSurfaces[0]).x, 53);
    EXPECT_EQ(b.m_flags & ViewFlags::kOwnsStateSurfaces, ViewFlags::kOwnsStateSurfaces);
}

TEST_F(StrButtonTest, CaptionsColoursAndFontSizesAreBounded)
{
    CQorvuStrButton b;
    b.Create(nullptr, 5, 101, nullptr, Rect{0, 0, 60, 30});
    const std::string longCaption(300, 'a');
    b.SetText(longCaption.c_str(), nullptr, 0);
    EXPECT_EQ(std::strlen(b.m_caption), 255u);

    struct Case {
        int in[6];
        int out[6];
    };
    // -1 means inherit: states 1, 2 and 4 take the colour of state 0, state 3 that of state 2, and
    // state 5 that of state 4. In the last row the 9 for state 4 therefore also reaches state 5.
    const Case cases[] = {
        {{20, -1, 30, -1, -1, -1}, {20, 20, 30, 30, 20, 20}},
        {{1, 2, 3, 4, 5, 6}, {1, 2, 3, 4, 5, 6}},
        {{7, -1, -1, -1, 9, -1}, {7, 7, 7, 7, 9, 9}},
    };
    for (const Case& c : cases) {
        // Reset for each case, to show that every call to SetStateTextColors switches the colour
        // ids on.
        b.m_useColorIds = 0;
        b.SetStateTextColors(c.in[0], c.in[1], c.in[2], c.in[3], c.in[4], c.in[5]);
        for (int i = 0; i < 6; ++i) {
            EXPECT_EQ(b.m_textColorIds[i], c.out[i]) << c.in[0] << " state " << i;
        }
        EXPECT_EQ(b.m_useColorIds, 1);
    }
    b.SetFontSize(2);
    // 3 and -1 are out of range and ignored, so the size stays at the 2 set before.
    b.SetFontSize(3);
    b.SetFontSize(-1);
    EXPECT_EQ(b.m_fontSize, 2);
}

TEST_F(StrButtonTest, ADisabledTextButtonUnderTheCursorShowsItsDisabledLook)
{
    CQorvuStrButton b;
    b.Create(nullptr, 9, 101, nullptr, Rect{10, 10, 100, 40});
    b.SetText("あ", nullptr, 2);
    b.m_parent = nullptr;
    m_windowView.AddChild(&b);
    b.Refresh();
    m_windowView.Open();
    Mouse(WM_MOUSEMOVE, 20, 20);
    Mouse(WM_LBUTTONDOWN, 20, 20, MK_LBUTTON);
    EXPECT_EQ(b.m_sprite->m_desc.source, b.m_stateSurfaces[3]);
    Mouse(WM_LBUTTONUP, 20, 20);
    EXPECT_EQ(m_windowView.clicks, std::vector<int>{9});
    b.SetEnabled(0);
    EXPECT_EQ(b.m_sprite->m_desc.source, b.m_stateSurfaces[5]);
    // No colours were set in this test, so 13 is the default for the disabled, hovered state.
    EXPECT_EQ(b.m_textColorIds[5], 13);
    m_windowView.RemoveChild(&b);
    m_windowView.Close();
}

// The button has no caption, so the inked box is the marker alone. In the pressed state it moves 2
// right and 1 down, as captions do: from (10, 10) to (12, 11).
TEST_F(StrButtonTest, MarkersFollowThePressedCaption)
{
    CQorvuMarkerButton b;
    b.Create(nullptr, 5, 101, nullptr, Rect{0, 0, 60, 30});
    CQorvuSurface* marker = SolidSurface(4, 4, 0xFFFF0000);
    const Rect src{0, 0, 4, 4};
    const Rect dst{10, 10, 4, 4};
    b.SetMarker(&src, &dst, marker);
    EXPECT_EQ(Inked(b.m_stateSurfaces[0]).x, 10);
    EXPECT_EQ(Inked(b.m_stateSurfaces[2]).x, 12);
    EXPECT_EQ(Inked(b.m_stateSurfaces[2]).y, 11);
    b.SetMarker(nullptr, nullptr, nullptr);
    EXPECT_EQ(Inked(b.m_stateSurfaces[0]).w, 0) << "removed: recomposed without it";
}

TEST_F(StrButtonTest, LinkButtonsRedrawTheirTextPerState)
{
    CQorvuLinkButton link;
    link.Create(nullptr, 3, 101, Rect{10, 10, 100, 30}, "あ", nullptr);
    ASSERT_NE(link.m_textSurface, nullptr);
    EXPECT_EQ(link.m_sprite->m_desc.source, link.m_textSurface);
    link.m_pressedOffset = TextPoint{1, 1};
    link.DrawState(0);
    EXPECT_EQ(Inked(link.m_textSurface).x, 0);
    link.DrawState(2);
    EXPECT_EQ(Inked(link.m_textSurface).x, 1) << "redrawn, not drawn over";
    // Had the text of state 0 been left on the shared surface, the box would start at 0 and be 21
    // wide.
    EXPECT_EQ(Inked(link.m_textSurface).w, 20);
    link.SetText(nullptr, 2);
    EXPECT_STREQ(link.m_text, "あ");
}

TEST(NarrationTextTest, LongTextsAreCutAtACharacterBoundary)
{
    // Not initialised, and reused for each copy, so the lengths below are right only if
    // CopyNarration writes the terminator every time.
    char out[CQorvuNarButton::kNarrationBytes];
    // One ASCII byte, then two-byte characters: byte 80 would be the first half of the 41st.
    std::string text = "a";
    for (int i = 0; i < 64; ++i) {
        text += "兵";
    }
    CopyNarration(out, text.c_str());
    EXPECT_EQ(std::strlen(out), 79u); // "a" and 39 whole characters
    EXPECT_EQ(std::string(out), text.substr(0, 79));
    // Two-byte characters only: 80 bytes fit exactly.
    std::string even;
    for (int i = 0; i < 64; ++i) {
        even += "兵";
    }
    CopyNarration(out, even.c_str());
    // The limit is 80 bytes of text plus the terminator. This count needs 兵 to be two bytes in the
    // compiled literal, making 40 whole characters.
    EXPECT_EQ(std::strlen(out), 80u);
    CopyNarration(out, "短い");
    EXPECT_STREQ(out, "短い");
    CopyNarration(out, nullptr);
    EXPECT_STREQ(out, "");
}

} // namespace
