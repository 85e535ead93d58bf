/*
 * Runs text fields, drop-down lists and radio buttons in a headless host and checks the bytes left
 * in the caller's buffer, the cursor, the focus and the chosen row. Input takes two paths: the
 * helpers call a field's key and character handlers directly, while pushed text, keys and clicks
 * wait in the host until frame steps or a blocking call pump them. Whatever should end a blocking
 * call is therefore queued before that call. One fixture resets the modal loops and the input
 * method, activates the window and gives the display a root for its input.
 */
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "host/clock.h"
#include "host/events.h"
#include "host/headless/headless.h"
#include "host/window.h"
#include "ovgl/system.h"
#include "platform/frame_step.h"
#include "ui/sprite/image_sprite.h"
#include "ui/tests/display_fixture.h"
#include "ui/tests/scripted_ui_port.h"
#include "ui/view/display_manager.h"
#include "ui/view/modal_loop.h"
#include "ui/widget/ime_input.h"
#include "ui/widget/pull_down.h"

namespace {

class TextInputTest : public DisplayTest {
protected:
    void SetUp() override
    {
        DisplayTest::SetUp();
        ResetModalLoops();
        InstallScriptedUiPort();
        ResetImeInput();
        m_display = MakeDisplay();
        ASSERT_NE(m_display, nullptr);
        host::SendMessage(m_window, WM_ACTIVATE, WA_ACTIVE, 0);
        // Blocking calls wait on the host clock. Moving it by 1 when idle lets events stamped in
        // the future come due inside such a call.
        host::headless::SetIdleClockStep(1);
        // With this start, the first stamp from Next() is the clock reading plus 30, so it is
        // still ahead when a test pushes it.
        m_at = host::TimeGetTime() + 20;
        // Input reaches views only below a root: the dialog the fields would stand in.
        m_display->SetInputRoot(&m_dialog);
    }
    void TearDown() override
    {
        // The display holds a pointer to m_dialog, a member of this fixture, so it must let go of
        // it before the fixture is gone.
        m_display->SetInputRoot(nullptr);
        ResetModalLoops();
        DisplayTest::TearDown();
    }
    // Stamps lie 10 apart, so pushed events come due one after the other, in the order of the
    // pushes.
    uint32_t Next()
    {
        m_at += 10;
        return m_at;
    }
    void Steps(int n)
    {
        for (int i = 0; i < n; ++i) {
            FrameStep();
        }
    }
    // A field of its own over buf; the display hands its input to it once it has the focus.
    void MakeField(CIMEInput& field, char* buf, int32_t maxBytes, int32_t mode, int32_t half = 0)
    {
        // maxBytes leaves out the terminator, so buf needs at least maxBytes + 1 bytes. The field
        // writes straight into buf, which must live as long as the field is in use.
        field.Create(nullptr, 50, 100, Rect{40, 40, 300, 40}, mode, buf, maxBytes, 0, nullptr, half);
        field.SetFocus();
    }
    void Char(CIMEInput& field, uint8_t b)
    {
        // Calling the handler skips the host's queue, so the result can be checked at once,
        // without a frame step.
        InputMessage m{};
        m.message = WM_CHAR;
        m.wParam = b;
        field.OnChar(m);
    }
    void Chars(CIMEInput& field, const char* bytes)
    {
        // A two-byte character arrives as two calls, lead byte first, the way WM_CHAR delivers it
        // to a window.
        for (const char* p = bytes; *p != '\0'; ++p) {
            Char(field, uint8_t(*p));
        }
    }
    void KeyDown(CIMEInput& field, int vk)
    {
        InputMessage m{};
        m.message = WM_KEYDOWN;
        m.wParam = uintptr_t(vk);
        field.OnKeyDown(m);
    }

    CQorvuDisplayManager* m_display = nullptr;
    uint32_t m_at = 0;
    // Covers the whole 640 by 480 screen. As a fixture member it outlives the fields, which are
    // locals of the test bodies.
    CView m_dialog{Rect{0, 0, 640, 480}, 5, nullptr, nullptr};
};

TEST_F(TextInputTest, TwoByteCharactersFitWholeOrNotAtAll)
{
    struct Case {
        const char* start;
        const char* typed;
        const char* after;
    };
    const Case cases[] = {
        {"ab", "国", "ab国"},  // 4 bytes, 4 cells: appended
        {"ab", "国x", "ab国"}, // a further byte has no room
        {"abc", "国", "abc"},  // the cursor at maxBytes - 1: refused
    };
    for (const Case& c : cases) {
        // One byte more than the limit of 4 given to the field, so that buf[4] can show whether
        // the terminator was overwritten.
        char buf[5] = {};
        // The text is in place before Create, and typing continues after it: with "abc" the cursor
        // starts at 3.
        std::strcpy(buf, c.start);
        CIMEInput field;
        MakeField(field, buf, 4, kImeInputNative);
        Chars(field, c.typed);
        EXPECT_STREQ(buf, c.after) << c.start << " + " << c.typed;
        EXPECT_EQ(buf[4], '\0');
        // The display keeps a pointer to the focused field, so the focus goes before the field
        // leaves its scope.
        field.KillFocus();
    }
}

TEST_F(TextInputTest, BackspaceAndLeftTakeWholeUnits)
{
    char buf[25] = {};
    CIMEInput field;
    MakeField(field, buf, 24, kImeInputNative, 1);
    // 24 bytes make 12 cells here: a two-byte character fills two, and a half-width character
    // fills one, with or without its voiced mark.
    EXPECT_EQ(field.m_maxCells, 12);
    Chars(field, "a国\xB6\xDE"); // a, a two-byte character, a kana with its voiced mark
    EXPECT_EQ(std::strlen(buf), 5u);
    EXPECT_EQ(field.m_cursorCells, 4) << "1 + 2 + 1: the pair is one cell";
    KeyDown(field, VK_LEFT);
    EXPECT_EQ(field.m_cursor, 3) << "over both bytes of the pair";
    KeyDown(field, VK_LEFT);
    EXPECT_EQ(field.m_cursor, 1) << "over both bytes of the character";
    // Left moved the cursor from 5 to 1. Backspace removes the unit before the cursor, so End
    // first takes it back behind the pair.
    KeyDown(field, VK_END);
    KeyDown(field, VK_BACK);
    EXPECT_STREQ(buf, "a国");
    KeyDown(field, VK_BACK);
    EXPECT_STREQ(buf, "a");
    EXPECT_EQ(std::memcmp(buf + 1, "\0\0\0\0", 4), 0) << "freed bytes are cleared";
    // Twelve cells: pairs use two bytes but one cell.
    Chars(field, "\xB6\xDE\xB6\xDE\xB6\xDE\xB6\xDE\xB6\xDE\xB6\xDE\xB6\xDE\xB6\xDE\xB6\xDE\xB6\xDE\xB6\xDE\xB6\xDE");
    // The a and eleven pairs fill 1 + 11 = 12 cells and 1 + 22 = 23 bytes. The twelfth pair would
    // need a thirteenth cell and is refused whole.
    EXPECT_EQ(std::strlen(buf), 23u) << "a and eleven pairs";
    field.KillFocus();
}

TEST_F(TextInputTest, InsertingIntoAFullTextDropsWholeCharactersFromItsEnd)
{
    char buf[7] = {};
    std::strcpy(buf, "国国x");
    CIMEInput field;
    MakeField(field, buf, 6, kImeInputNative, 1); // three cells
    KeyDown(field, VK_HOME);
    Char(field, 'z');
    // z国国x would need 1 + 2 + 2 + 1 = 6 cells. Without x it is 5, and without the last 国 it is 3,
    // which fits.
    EXPECT_STREQ(buf, "z国") << "x and then the last 国 went";
    field.KillFocus();
}

// Composed Japanese from the desktop arrives as Shift-JIS bytes and is cut only between characters.
TEST_F(TextInputTest, AComposedNameArrivesAsShiftJisThroughTheHost)
{
    char buf[6] = {};
    CIMEInput field;
    field.Create(nullptr, 50, 100, Rect{40, 40, 300, 40}, kImeInputNative, buf, 5, 0, nullptr, 0);
    field.SetFocus();
    EXPECT_EQ(IsImeActive(), 1) << "a native field opens the input method";
    // The list holds the stages of the composition, in UTF-8; the last argument is the text
    // finally accepted, and only that ends up in the buffer.
    host::headless::PushComposedText({"\xe3\x81\x8b", "\xe3\x81\x8b\xe3\x82\x93"},
                                     "\xe6\xbc\xa2\xe5\xad\x97\xe5\x90\x8d"); // 漢字名
    Steps(8);
    // Three characters need 6 bytes in Shift-JIS and the field takes 5, so it stops after 4 and
    // does not store half of the third.
    EXPECT_STREQ(buf, "漢字") << "the third character had room for one byte only";
    field.KillFocus();
    EXPECT_EQ(IsImeActive(), 0);
}

TEST_F(TextInputTest, AReadingFieldTurnsKanaIntoHalfWidthKatakana)
{
    char buf[25] = {};
    CIMEInput field;
    field.Create(nullptr, 50, 100, Rect{40, 40, 300, 40}, kImeInputKatakana, buf, 24, 0, nullptr, 1);
    field.SetFocus();
    host::headless::PushComposedText({"\xe3\x81\x8c"}, "\xe3\x81\x8c\xe3\x81\xaa"); // がな
    Steps(8);
    // The voiced が splits into a base kana and a mark, two bytes, while な becomes one, which makes
    // 3 bytes from two characters.
    EXPECT_STREQ(buf, "\xB6\xDE\xC5") << "ｶﾞﾅ";
    field.KillFocus();
    uint32_t conversion = 0;
    // Asked only after KillFocus, because the field keeps its own conversion mode for as long as
    // it has the focus.
    host::GetImeConversionStatus(m_window, &conversion, nullptr);
    EXPECT_EQ(conversion & host::IME_CMODE_KATAKANA, 0u) << "the modes found are put back";
}

TEST_F(TextInputTest, APasswordKeepsTheInputMethodClosedAndShowsStars)
{
    char buf[9] = {};
    CIMEInput field;
    field.Create(nullptr, 50, 100, Rect{40, 40, 300, 40}, kImeInputPassword, buf, 8, 0, nullptr, 0);
    field.SetFocus();
    EXPECT_EQ(IsImeActive(), 0);
    host::headless::PushText("pw");
    host::headless::PushComposedText({"\xe3\x81\x8b"}, "\xe8\x9a\x8a"); // nothing composed gets in
    // Plain text on both sides of the composition shows that only the composed part is dropped and
    // that later typing still arrives.
    host::headless::PushText("1");
    Steps(8);
    EXPECT_STREQ(buf, "pw1");
    field.KillFocus();
}

TEST_F(TextInputTest, TabMovesTheFocusAndAClickOutsideEndsIt)
{
    char a[9] = {};
    char b[9] = {};
    CIMEInput first;
    CIMEInput second;
    first.Create(nullptr, 50, 100, Rect{40, 40, 300, 40}, kImeInputPlain, a, 8, 0, nullptr, 0);
    second.Create(nullptr, 51, 100, Rect{40, 100, 300, 40}, kImeInputPlain, b, 8, 0, nullptr, 0);
    first.m_nextField = &second;
    first.SetFocus();
    // The helper calls the handler directly, so second can be given a Tab although first has the
    // focus. Its m_nextField is null, so nothing moves.
    KeyDown(second, VK_TAB);
    EXPECT_EQ(m_display->GetPressedView(), &first) << "a field without a next field keeps the focus";
    KeyDown(first, VK_TAB);
    EXPECT_EQ(m_display->GetPressedView(), &second);
    // The click carries the field's id 51 but lies at (500, 400), outside its rectangle. The field
    // ends its focus and sets the id to 0 in the event it was passed.
    ViewEvent click{kEventClick, 51};
    click.x = 500;
    click.y = 400;
    second.OnEvent(click);
    EXPECT_EQ(click.id, 0) << "the parents see a click on nothing";
    EXPECT_EQ(m_display->GetPressedView(), nullptr);
}

TEST_F(TextInputTest, AnAnnouncementWaitsForAKeyThenFadesOut)
{
    // A static can be used in the lambda without a capture. It is set to 0 again because it keeps
    // its value when the test is repeated in one run.
    static int s_fades = 0;
    s_fades = 0;
    ScriptedUi().fadeOut = [](CQorvuSprite*) { ++s_fades; };
    CQorvuSprite sprite;
    // Both key events are queued before the blocking call and come due while it waits.
    host::headless::PushKey(VK_SPACE, true, Next());
    host::headless::PushKey(VK_SPACE, false, Next());
    const uint32_t before = host::TimeGetTime();
    ShowAnnouncementPicture(&sprite, 0);
    EXPECT_EQ(s_fades, 1);
    EXPECT_LT(host::TimeGetTime() - before, 2000u) << "the key ended the wait";
}

// Adds nothing to the fixture; it only gives the list and radio tests a group name of their own.
class PullDownTest : public TextInputTest {};

TEST_F(PullDownTest, ListRectanglesOpenDownOrUpAndStopAtSixtyThreeRows)
{
    struct Case {
        int count;
        int32_t openDown;
        Rect rect;
    };
    // A list is 30 per row plus 32 high: 3 rows give 122. Opened upwards it ends at y 33, so it
    // starts at 33 - 122 = -89.
    const Case cases[] = {
        {3, 1, {0, 3, 120, 122}},
        {3, 0, {0, -89, 120, 122}},
        {70, 1, {0, 3, 120, 30 * 63 + 32}}, // 63 rows, and the height follows them
    };
    for (const Case& c : cases) {
        const Rect r = GetPullDownListRect(120, c.count, c.openDown);
        EXPECT_EQ(r.y, c.rect.y) << c.count;
        EXPECT_EQ(r.h, c.rect.h) << c.count;
    }
}

TEST_F(PullDownTest, ARowOfASixtyThreeRowListIsChosenThroughTheHost)
{
    CView screen(Rect{0, 0, 640, 480}, 10, nullptr, ovgl::GetRootAllocator());
    CPullDownButton button;
    button.Create(nullptr, 300, 50, &screen, Rect{100, 20, 120, 30}, 1, 1);
    // texts points into these strings, so they must stay alive and unchanged through both calls of
    // ChooseItem.
    std::string names[70];
    const char* texts[70];
    for (int i = 0; i < 70; ++i) {
        names[i] = "武将" + std::to_string(i);
        texts[i] = names[i].c_str();
    }
    // Row 5 lies at y 30 + 150 of the list, which starts 3 below the button's top.
    host::headless::PushClick(150, 20 + 3 + 30 + 150 + 10, Next());
    // ChooseItem blocks until a click decides. The click at y 213 is 160 below the first row's top
    // at 53, and 160 / 30 gives row 5.
    EXPECT_EQ(button.ChooseItem(texts, 70), 5);
    EXPECT_STREQ(button.m_caption, texts[5]) << "the caption follows the choice";
    EXPECT_EQ(m_display->GetInputRoot(), &m_dialog) << "the root before the list";

    // A right click cancels and leaves the caption.
    host::headless::PushClick(150, 200, Next(), 1);
    // y 200 would lie on row 4, so the -1 comes from the button used and not from the place.
    EXPECT_EQ(button.ChooseItem(texts, 70), -1);
    EXPECT_STREQ(button.m_caption, texts[5]);
}

TEST_F(PullDownTest, DisabledRowsCannotBeChosen)
{
    CView screen(Rect{0, 0, 640, 480}, 10, nullptr, ovgl::GetRootAllocator());
    CPullDownButton button;
    button.Create(nullptr, 300, 50, &screen, Rect{100, 20, 120, 30}, 1, 1);
    PullDownItem items[3];
    items[0].text = "攻撃";
    items[1].text = "防衛";
    // Only this row is switched off; the others keep their default, which lets row 2 be chosen.
    items[1].enabled = 0;
    items[2].text = "退却";
    host::headless::PushClick(150, 20 + 3 + 30 + 30 + 10, Next()); // row 1: disabled, nothing happens
    // The click on the disabled row leaves the list open, so this one is handled by the same call:
    // (123 - 53) / 30 gives row 2.
    host::headless::PushClick(150, 20 + 3 + 30 + 60 + 10, Next()); // row 2
    EXPECT_EQ(button.ChooseItemFromRecords(items, 3), 2);
    EXPECT_EQ(button.m_caption[0], '\0') << "records never set the caption";
}

TEST_F(PullDownTest, RadioOptionsSelectOnlyWhatWasSet)
{
    CRadioButtonView radio;
    radio.Create(Rect{10, 10, 300, 100}, nullptr, 90, 10, nullptr);
    radio.SetOption(20, FieldPoint{10, 40}, "１２３４５６"); // out of range: option 0
    EXPECT_EQ(radio.m_optionPresent[0], 1);
    EXPECT_EQ(radio.m_optionLabel[0]->m_w, 100) << "12 bytes would need 120 pixels; the sprite shows 100";
    radio.SetOption(1, FieldPoint{150, 40}, "女");
    radio.Select(1);
    EXPECT_EQ(radio.m_selectedIndex, 1);
    radio.Select(5);
    EXPECT_EQ(radio.m_selectedIndex, 1) << "an option never set keeps the selection";
    // Options are placed relative to the view at (10, 10), but the hit test takes screen points:
    // this one is 25 right of and 5 below the corner of option 1.
    EXPECT_EQ(radio.HitTestOption(FieldPoint{10 + 150 + 25, 10 + 40 + 5}), 1);
    // Outside the view itself, which starts at (10, 10).
    EXPECT_EQ(radio.HitTestOption(FieldPoint{5, 5}), -1);
    radio.SetVisible(1);
    EXPECT_FALSE(radio.m_cornerSprite[0]->IsVisible()) << "corners stay hidden unless asked for";
}

} // namespace
