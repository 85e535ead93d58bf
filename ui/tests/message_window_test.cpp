// The message window over the default data set's pictures, driven by scripted input on the headless
// host and its virtual clock.
#include "ui/widget/message_window.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "blit/surface.h"
#include "game/game.h"
#include "host/clock.h"
#include "host/events.h"
#include "host/headless/headless.h"
#include "ovgl/memory_allocator.h"
#include "ovgl/system.h"
#include "platform/frame_step.h"
#include "platform/resources/file_wait.h"
#include "platform/resources/resource_pack.h"
#include "ui/draw/draw_utils.h"
#include "ui/draw/shared_surfaces.h"
#include "ui/image/face_cache.h"
#include "ui/image/image_set_cache.h"
#include "ui/message/message_request.h"
#include "ui/sprite/anime_sprite.h"
#include "ui/sprite/image_sprite.h"
#include "ui/sprite/screen_effect.h"
#include "ui/tests/data_display_fixture.h"
#include "ui/tests/image_set_fixture.h"
#include "ui/tests/scripted_ui_port.h"
#include "ui/text/glyph_font.h"
#include "ui/text/glyph_render.h"
#include "ui/view/button.h"
#include "ui/view/display_manager.h"
#include "ui/view/modal_loop.h"
#include "ui/view/window.h"
#include "ui/widget/guide_overlay.h"
#include "ui/widget/image_button.h"
#include "ui/widget/str_button.h"
#include "ui/widget/yes_no_window.h"
#include "world/person.h"
#include "world/tests/scripted_player_port.h"
#include "world/tests/world_fixture.h"

// Rectangles compare by their four numbers here.
static bool operator==(const Rect& a, const Rect& b)
{
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

namespace {

namespace fs = std::filesystem;

constexpr int kSpeaker = 1;      // a person of the small world
constexpr int kFaceNumber = 123; // the speaker's portrait
constexpr uint32_t kFaceColour = 0xFF30A050u;
constexpr int kAdvanceSound = 12;

std::vector<int> s_sounds;

// The default data's packs and image sets, a 1280 x 720 screen, the small world, a font whose
// two-byte あ is a full block (so laid-out text leaves pixels), one installed portrait, and the
// global message window built.
class MessageWindowTest : public DataDisplayTest {
protected:
    MessageWindowTest() : DataDisplayTest({{0, 1u << 20}, {1, 8u << 20}, {2, 8u << 20}, {3, 16u << 20}}) {}

    void SetUp() override
    {
        DataDisplayTest::SetUp();
        ResetYesNoWindowPosition();
        ResetGameForTests();
        s_sounds.clear();
        ScriptedUi().onSound = [](int id) { s_sounds.push_back(id); };
        ASSERT_NO_FATAL_FAILURE(OpenDataDisplay());
        m_display->SetScreenSize(1280, 720);
        host::SendMessage(m_window, WM_ACTIVATE, WA_ACTIVE, 0);
        host::headless::SetIdleClockStep(1);

        m_font.assign(GlyphFontImageSize(1), 0);
        m_font[0] = 1;
        m_font[4] = 0x82;
        m_font[5] = 0xA0;
        for (int kind = 0; kind < kGlyphSizeKinds; ++kind) {
            const int cell = kind == 0 ? 20 : (kind == 1 ? 24 : 64);
            std::memset(&m_font[GlyphAreaOffset(1, kind, true)], 0xFF, size_t(cell * cell / 2));
        }
        ASSERT_TRUE(SetGlyphFontImage(m_font.data(), m_font.size()));
        CreateGlyphWorkSurfaces(ovgl::GetRootAllocator());

        BuildSmallWorld();
        FixturePerson(kSpeaker, "あ", "あ", 3, 0, 2, 60);
        GetPerson(kSpeaker)->SetFaceId(kFaceNumber);
        m_faceSheet.AllocDibPlanes(360, 512, false, nullptr);
        m_faceSheet.FillRect(Rect{0, 0, 360, 512}, 0, kFaceColour);
        m_faces.faces[kFaceNumber] = InstalledFaceCache::Face{&m_faceSheet, FaceRect{0, 0, 360, 512}};
        UseFaceCache(&m_faces);

        ASSERT_EQ(BuildMessageWindow(ovgl::GetRootAllocator()), 1);
        m_mes = GetMessageWindow();
    }
    void TearDown() override
    {
        ResetMessageWindow();
        ResetFaceCache();
        m_faceSheet.Release();
        ReleaseGlyphWorkSurfaces();
        ResetGlyphFontState();
        ResetYesNoWindowPosition();
        InstallScriptedUiPort();
        ResetGameForTests();
        DataDisplayTest::TearDown();
    }

    static int Inked(const CQorvuSurface* s)
    {
        int count = 0;
        for (int y = 0; s != nullptr && y < s->Height(); ++y) {
            for (int x = 0; x < s->Width(); ++x) {
                count += s->Pixels()[y * s->Pitch() + x] != 0 ? 1 : 0;
            }
        }
        return count;
    }
    static const CQorvuSurface* SurfaceOf(const CQorvuSprite* sprite) { return sprite->m_desc.source; }
    // A visible sprite of the top screen at the rectangle showing the surface.
    static bool IsShownOnTopScreen(const Rect& at, const CQorvuSurface* surface)
    {
        const CQorvuBaseLink* head = GetTopScreen()->GetHead();
        for (const CQorvuBaseLink* link = head->GetNext(); link != head; link = link->GetNext()) {
            const auto* sprite = static_cast<const CQorvuSprite*>(link);
            if (sprite->IsVisible() && sprite->GetRect() == at && SurfaceOf(sprite) == surface) {
                return true;
            }
        }
        return false;
    }
    // The window's middle, where a click or a key lands on it.
    FieldPoint Middle() const
    {
        Rect r;
        GetDefaultMesWinRect(&r);
        return FieldPoint{r.x + r.w / 2, r.y + r.h / 2};
    }
    void ClickAt(FieldPoint p, uint32_t at, bool right = false)
    {
        host::headless::PushMouse(WM_MOUSEMOVE, p.x, p.y, 0, at);
        host::headless::PushMouse(right ? WM_RBUTTONDOWN : WM_LBUTTONDOWN, p.x, p.y, right ? MK_RBUTTON : MK_LBUTTON,
                                  at + 2);
        host::headless::PushMouse(right ? WM_RBUTTONUP : WM_LBUTTONUP, p.x, p.y, 0, at + 4);
    }
    void KeyAt(int vk, uint32_t at)
    {
        host::headless::PushMouse(WM_MOUSEMOVE, Middle().x, Middle().y, 0, at);
        host::headless::PushKey(vk, true, at + 2);
        host::headless::PushKey(vk, false, at + 4);
    }
    static std::string Repeat(const char* piece, int n)
    {
        std::string out;
        for (int i = 0; i < n; ++i) {
            out += piece;
        }
        return out;
    }

    std::vector<uint8_t> m_font;
    CQorvuSurface m_faceSheet;
    InstalledFaceCache m_faces;
    CMesWin* m_mes = nullptr;
};

TEST_F(MessageWindowTest, DefaultCentredAndFaceRectanglesFollowTheScreen)
{
    struct Case {
        int w, h;
        Rect window, centred, faceLarge, faceSmallLeft;
    };
    const Case cases[] = {
        {1280, 720, {154, 488, 972, 212}, {154, 254, 972, 212}, {460, 76, 360, 512}, {208, 185, 252, 358}},
        // Below 720 the large faces start at y 0, the small ones at 109.
        {1024, 576, {26, 364, 972, 212}, {26, 182, 972, 212}, {332, 0, 360, 512}, {80, 109, 252, 358}},
        {1920, 1200, {474, 728, 972, 212}, {474, 494, 972, 212}, {780, 316, 360, 512}, {528, 425, 252, 358}},
    };
    for (const Case& c : cases) {
        m_display->SetScreenSize(c.w, c.h);
        Rect r;
        GetDefaultMesWinRect(&r);
        EXPECT_EQ(r, c.window) << c.w;
        GetCentredMesWinRect(&r);
        EXPECT_EQ(r, c.centred) << c.w;
        GetSpeakerFaceRect(0, &r);
        EXPECT_EQ(r, c.faceLarge) << c.w;
        GetSpeakerFaceRect(4, &r);
        EXPECT_EQ(r, c.faceSmallLeft) << c.w;
    }
}

// A text of 100 two-byte characters takes two pages (21 to a line, three lines); each page waits.
// Three advances are queued: the show returns after the second, leaving the third unread.
TEST_F(MessageWindowTest, AMessageIsPagedThroughToItsEndByClicksAndByKeys)
{
    const std::string text = Repeat("あ", 100);
    struct Case {
        const char* what;
        int vk;     // 0: a click
        bool right; // a right click
        int sounds; // sound 12 for each advance by the mouse
    };
    const Case cases[] = {
        {"click", 0, false, 2},  {"right click", 0, true, 2}, {"Enter", 13, false, 0},
        {"Space", 32, false, 0}, {"Escape", 27, false, 0},
    };
    for (const Case& c : cases) {
        s_sounds.clear();
        ResetModalLoops();
        CView* root = m_display->GetInputRoot();
        const uint32_t t = host::TimeGetTime();
        for (int i = 1; i <= 3; ++i) {
            if (c.vk != 0) {
                KeyAt(c.vk, t + 100 * uint32_t(i));
            } else {
                ClickAt(Middle(), t + 100 * uint32_t(i), c.right);
            }
        }
        ShowMessage(text.c_str(), nullptr, 1, 0);
        const uint32_t took = host::TimeGetTime() - t;
        EXPECT_GE(took, 200u) << c.what << ": the second page waited for the second advance";
        EXPECT_LT(took, 300u) << c.what;
        EXPECT_GT(host::headless::PendingInputCount(), 0) << c.what << ": the third advance is left";
        EXPECT_EQ(int(s_sounds.size()), c.sounds) << c.what;
        for (int sound : s_sounds) {
            EXPECT_EQ(sound, kAdvanceSound);
        }
        EXPECT_FALSE(m_mes->IsOpen()) << c.what;
        EXPECT_FALSE(m_mes->IsMessageOpen()) << c.what;
        EXPECT_EQ(m_display->GetInputRoot(), root) << c.what << ": the input root is given back";
        // Drain what is left before the next case.
        while (host::headless::PendingInputCount() > 0) {
            host::headless::AdvanceClock(50);
            FrameStep();
        }
    }
}

TEST_F(MessageWindowTest, APagedTextShowsItsRestOnTheSecondPage)
{
    // What one full page and the two-character rest look like when shown alone.
    m_mes->BeginMessage(0, CMesWin::kPriority);
    m_mes->ShowText(0, Repeat("あ", 63).c_str(), nullptr, 0, 1);
    const int fullPage = Inked(SurfaceOf(m_mes->m_textSprite));
    m_mes->ShowText(0, "ああ", nullptr, 0, 1);
    const int rest = Inked(SurfaceOf(m_mes->m_textSprite));
    m_mes->EndMessage();
    ASSERT_GT(fullPage, rest);
    ASSERT_GT(rest, 0);

    // Each advance records what the page showed when it came.
    const uint32_t t = host::TimeGetTime();
    ClickAt(Middle(), t + 100);
    ClickAt(Middle(), t + 200);
    ScriptedUi().onSound = [](int) { s_sounds.push_back(Inked(SurfaceOf(GetMessageWindow()->m_textSprite))); };
    ShowMessage(Repeat("あ", 65).c_str(), nullptr, 1, 0);
    EXPECT_EQ(s_sounds, (std::vector<int>{fullPage, rest}));
}

// The advisor's guidance, wired as the program wires it: each line shows the speaker's portrait
// in layout 1 with the guide picture to its right, both on the top screen.
TEST_F(MessageWindowTest, AGuidanceLineShowsThePortraitBesideTheGuidePicture)
{
    ASSERT_EQ(CreateSharedDecodeSurfaces(ovgl::GetRootAllocator(), Size{576, 432}, Size{532, 400}), 1);
    // The guide's window calls as the running game's port makes them.
    class CGuidePort : public CScriptedPlayerPort {
    public:
        bool IsSpriteLinked(const CQorvuSprite* sprite) override { return sprite->GetManager() != nullptr; }
        void BeginGuideMessage(uint32_t priority) override { GetMessageWindow()->BeginMessage(0, priority); }
        void EndGuideMessage() override { GetMessageWindow()->EndMessage(); }
        void ShowGuidePersonText(int wait, int timeMs, const char* text, const CPerson* person, int layout,
                                 int face) override
        {
            ShowPersonText(person, layout, face, wait, timeMs, text);
        }
        void ShowGuidePicture(CQorvuSprite* sprite, int index) override { ::ShowGuidePicture(sprite, index); }
        void FadeOutOverlaySprite(CQorvuSprite* sprite) override { GetUiPort().FadeOutOverlaySprite(sprite); }
    } guide;

    Rect face;
    GetSpeakerFaceRect(1, &face);
    const Rect picture = GetGuidePictureRect();
    EXPECT_EQ(picture.x, face.x + face.w) << "the picture starts where the portrait ends";
    for (int index : {3, 4}) { // the second line of a sequence keeps the overlay
        SCOPED_TRACE(index);
        // The click comes after the picture's fades (up to a second), when the line waits for it.
        ClickAt(Middle(), host::TimeGetTime() + 2000);
        ShowGuideNoticeLine(kSpeaker, index, "あああ");
        ASSERT_NE(m_mes->m_faceSprite, nullptr);
        EXPECT_TRUE(m_mes->m_faceSprite->IsVisible()) << "the portrait is shown";
        EXPECT_EQ(m_mes->m_faceSprite->GetManager(), GetTopScreen());
        EXPECT_EQ(m_mes->m_faceSprite->GetRect(), face);
        EXPECT_EQ(m_mes->m_faceSurface->Pixels()[10 * m_mes->m_faceSurface->Pitch() + 10], kFaceColour);
        EXPECT_EQ(m_mes->m_speakerId, kSpeaker);
        EXPECT_TRUE(IsShownOnTopScreen(picture, GetSharedDecodeSurface(2))) << "the guide picture is up";
    }
    EndGuideOverlay();
    EXPECT_FALSE(IsShownOnTopScreen(picture, GetSharedDecodeSurface(2))) << "the end takes the picture away";
    DestroySharedDecodeSurfaces();
}

// A person's line: the portrait scaled into layout 0's rectangle, the name plate with the person's
// full name, both linked on the top screen, the text with them; a speaker outside 0-1499 shows none.
TEST_F(MessageWindowTest, APersonsLineShowsTheFaceAndTheName)
{
    m_mes->BeginMessage(0, CMesWin::kPriority);
    EXPECT_TRUE(IsMessageWindowWaiting()) << "an open message starts interactive";
    ShowPersonText(GetPerson(kSpeaker), 0, -1, 0, 0, "あああ");
    EXPECT_FALSE(IsMessageWindowWaiting()) << "a show without a wait leaves the mode";
    Rect face;
    GetSpeakerFaceRect(0, &face);
    ASSERT_NE(m_mes->m_faceSprite, nullptr);
    EXPECT_TRUE(m_mes->m_faceSprite->IsVisible());
    EXPECT_EQ(m_mes->m_faceSprite->GetRect(), face);
    EXPECT_EQ(m_mes->m_faceSprite->GetManager(), GetTopScreen());
    EXPECT_EQ(m_mes->m_faceSurface->Pixels()[10 * m_mes->m_faceSurface->Pitch() + 10], kFaceColour);
    EXPECT_EQ(m_mes->m_faceSurface->Pixels()[600 * m_mes->m_faceSurface->Pitch() + 10], 0u) << "beyond 360 x 512";
    EXPECT_EQ(m_mes->m_speakerId, kSpeaker);
    EXPECT_TRUE(m_mes->m_nameSprite->IsVisible());
    EXPECT_STREQ(m_mes->m_shownName, GetPerson(kSpeaker)->GetFullName());
    EXPECT_GT(Inked(SurfaceOf(m_mes->m_nameSprite)), 0);
    EXPECT_GT(Inked(SurfaceOf(m_mes->m_textSprite)), 0);
    EXPECT_EQ(m_mes->GetRect().x, 154);
    EXPECT_EQ(m_mes->GetRect().y, 488);

    // A small layout on the right, then a speaker that is nobody: no face, no name.
    ShowSpeakerText(kSpeaker, "あ", 0, 0, -1, 5);
    GetSpeakerFaceRect(5, &face);
    EXPECT_EQ(m_mes->m_faceSprite->GetRect(), face);
    ShowSpeakerText(1500, "あ", 0, 0, -1, 0);
    EXPECT_FALSE(m_mes->m_faceSprite->IsVisible());
    EXPECT_FALSE(m_mes->m_nameSprite->IsVisible());
    m_mes->EndMessage();
    EXPECT_EQ(m_mes->m_faceSprite->GetManager(), nullptr) << "closing takes the sprites off the screen";
}

// The mend: opening a message clears the name plate, so the same speaker shown again must draw
// his name again rather than trusting what was shown before the clear.
TEST_F(MessageWindowTest, TheSameSpeakerAfterAClearShowsHisNameAgain)
{
    int names[2] = {};
    for (int round = 0; round < 2; ++round) {
        m_mes->BeginMessage(0, CMesWin::kPriority);
        EXPECT_EQ(Inked(SurfaceOf(m_mes->m_nameSprite)), 0) << round << ": opening clears the name";
        ShowEventSpeakerText(kSpeaker, "ああ", "あ", 0);
        names[round] = Inked(SurfaceOf(m_mes->m_nameSprite));
        EXPECT_GT(names[round], 0) << round;
        m_mes->EndMessage();
    }
    EXPECT_EQ(names[0], names[1]);
    // The portrait likewise: the same face is drawn after the window's parts were built again.
    m_mes->BeginMessage(0, CMesWin::kPriority);
    ShowSpeakerText(kSpeaker, "あ", 0, 0, -1, 0);
    m_mes->EndMessage();
    m_mes->ReleaseSprite();
    m_mes->Build(ovgl::GetRootAllocator(), 1);
    m_mes->BeginMessage(0, CMesWin::kPriority);
    ShowSpeakerText(kSpeaker, "あ", 0, 0, -1, 0);
    EXPECT_EQ(m_mes->m_faceSurface->Pixels()[10 * m_mes->m_faceSurface->Pitch() + 10], kFaceColour);
    m_mes->EndMessage();
}

// The message speed option picks the auto-advance: at the last setting the first 100 ms timer
// advances, then 200, 2000 ms after the show; the first setting waits for the player only.
TEST_F(MessageWindowTest, TheSpeedOptionSetsWhenATextAdvancesByItself)
{
    struct Case {
        int speed;
        uint32_t atLeast, below; // elapsed ms of the show
    };
    const Case cases[] = {
        {5, 100, 140},                   // wait 0: the first timer, 100 ms on
        {4, 200, 240},                   // wait 200: the timer at 200 ms, a step past it
        {3, 2000, 2040},  {9, 100, 140}, // clamped to 5
        {-3, 6500, 6540},                // clamped to 0: past speed 1's 6000 ms, the click at 6500 ms ends it
    };
    host::headless::SetIdleClockStep(5); // coarser steps: the longest case runs 6.5 s of clock
    for (const Case& c : cases) {
        ResetModalLoops();
        s_sounds.clear();
        GetGameOptions().SetMessageSpeedSetting(c.speed);
        const uint32_t t = host::TimeGetTime();
        if (c.speed <= 0) {
            ClickAt(Middle(), t + 6500 - 4);
        }
        ShowMessage("あ", nullptr, 1, 0);
        const uint32_t took = host::TimeGetTime() - t;
        EXPECT_GE(took, c.atLeast) << "speed " << c.speed;
        EXPECT_LT(took, c.below) << "speed " << c.speed;
        EXPECT_EQ(s_sounds, std::vector<int>{kAdvanceSound}) << "speed " << c.speed;
    }
}

// A timed show without a wait returns once the time has passed; a show without wait or time after
// one frame step; neither takes a click.
TEST_F(MessageWindowTest, TimedAndUnwaitedShowsReturnByThemselves)
{
    uint32_t t = host::TimeGetTime();
    ShowMessage("あ", nullptr, 0, 500);
    EXPECT_GE(host::TimeGetTime() - t, 500u);
    EXPECT_LT(host::TimeGetTime() - t, 540u);
    t = host::TimeGetTime();
    ShowMessage("あ", nullptr, 0, 0);
    EXPECT_LT(host::TimeGetTime() - t, 20u);
    EXPECT_FALSE(m_mes->IsOpen());
    EXPECT_FALSE(IsMessageWindowWaiting());
}

// A position keeps -1 coordinates at the default place; the screen dims while a text is up and
// fades back after.
TEST_F(MessageWindowTest, APositionMovesTheWindowAndTheScreenDimsWhileItWaits)
{
    GetGameOptions().SetMessageSpeedSetting(5);
    CQorvuScreenEffect& dim = GetTopScreen()->GetScreenEffect(0);
    ScriptedUi().onSound = [](int) {
        CMesWin* mes = GetMessageWindow();
        s_sounds.push_back(mes->GetRect().x);
        s_sounds.push_back(mes->GetRect().y);
        s_sounds.push_back(GetTopScreen()->GetScreenEffect(0).m_nesting);
        s_sounds.push_back(IsMessageWindowWaiting() ? 1 : 0);
    };
    const FieldPoint at{-1, 40};
    ShowMessage("あ", &at, 1, 0);
    EXPECT_EQ(s_sounds, (std::vector<int>{154, 40, 1, 1}));
    EXPECT_EQ(dim.m_nesting, 0);
    EXPECT_EQ(dim.m_targetLevel, 0) << "fading back";
    EXPECT_FALSE(IsMessageWindowWaiting());
}

// A yes/no question in the real window: the popup beside the message window, Yes by a click on its
// picture, No by the key; the person's form shows his face while it asks.
TEST_F(MessageWindowTest, AQuestionIsAnsweredThroughTheYesNoWindow)
{
    const char* question = "あああ？";
    // Yes at (460 + 107 + 38, 578 + 7 + 28): the popup stands right under the one line, at the
    // window + (306, 64 + 2 + 24).
    const FieldPoint yes{460 + 145, 578 + 35};
    uint32_t t = host::TimeGetTime();
    ClickAt(yes, t + 100);
    EXPECT_EQ(AskYesNo(question), 1);
    EXPECT_FALSE(m_mes->IsOpen());
    EXPECT_EQ(GetYesNoWindowPosition().x, 460);
    EXPECT_EQ(GetYesNoWindowPosition().y, 578);

    ResetModalLoops();
    t = host::TimeGetTime();
    host::headless::PushMouse(WM_MOUSEMOVE, yes.x, yes.y, 0, t + 50);
    host::headless::PushKey('N', true, t + 100);
    host::headless::PushKey('N', false, t + 104);
    ScriptedUi().onSound = [](int id) {
        s_sounds.push_back(id);
        s_sounds.push_back(GetMessageWindow()->m_faceSprite->IsVisible() ? 1 : 0);
    };
    s_sounds.clear();
    EXPECT_EQ(AskPersonYesNo(GetPerson(kSpeaker), question), 0);
    EXPECT_EQ(s_sounds, (std::vector<int>{3, 1})) << "No by key sounds 3, with the face up";
    EXPECT_EQ(m_display->GetInputRoot(), nullptr);
}

// A question longer than the window: its first page waits for a click or key like any text, then
// the rest is shown and the yes/no window asks. The question is the second page's text when asked.
TEST_F(MessageWindowTest, ALongQuestionPagesOnAndThenAsks)
{
    const std::string question = Repeat("あ", 64) + "？";
    // What the question's second page looks like, shown alone.
    m_mes->BeginMessage(0, CMesWin::kPriority);
    m_mes->ShowText(0, "あ？", nullptr, 0, 1);
    const int rest = Inked(SurfaceOf(m_mes->m_textSprite));
    m_mes->EndMessage();
    ASSERT_GT(rest, 0);

    const FieldPoint yes{460 + 145, 578 + 35}; // under the one line of the second page
    struct Case {
        const char* what;
        int pageKey;   // 0: the page is turned by a click
        bool person;   // asked by the person (the popup placed by its own rule)
        int answerKey; // 0: Yes by a click on the popup beside the window
        int answer;
    };
    const Case cases[] = {
        {"click, then yes", 0, false, 0, 1},
        {"Enter, then no by key", 13, false, 'N', 0},
        {"Space, then yes by key", 32, false, 'Y', 1},
        {"a person's question, click, then no by key", 0, true, 'N', 0},
    };
    for (const Case& c : cases) {
        ResetModalLoops();
        s_sounds.clear();
        int askedWith = -1; // the text's ink when the popup made its first sound
        static int* s_asked;
        s_asked = &askedWith;
        static std::string s_askedText; // and the text the window says it shows
        s_askedText.clear();
        ScriptedUi().onSound = [](int id) {
            s_sounds.push_back(id);
            if (id != kAdvanceSound && *s_asked < 0) {
                *s_asked = Inked(SurfaceOf(GetMessageWindow()->m_textSprite));
                s_askedText = GetMessageWindow()->GetShownText();
            }
        };
        const uint32_t t = host::TimeGetTime();
        if (c.pageKey != 0) {
            KeyAt(c.pageKey, t + 100);
        } else {
            ClickAt(Middle(), t + 100);
        }
        if (c.answerKey != 0) {
            host::headless::PushKey(c.answerKey, true, t + 200);
            host::headless::PushKey(c.answerKey, false, t + 204);
        } else {
            ClickAt(yes, t + 200);
        }
        const int answer =
            c.person ? AskPersonYesNo(GetPerson(kSpeaker), question.c_str()) : AskYesNo(question.c_str());
        EXPECT_EQ(answer, c.answer) << c.what;
        EXPECT_GE(host::TimeGetTime() - t, 200u) << c.what << ": answered after the page was turned";
        EXPECT_EQ(askedWith, rest) << c.what << ": the popup asked under the question's rest";
        EXPECT_EQ(s_askedText, question) << c.what << ": the whole question, both pages";
        EXPECT_EQ(std::count(s_sounds.begin(), s_sounds.end(), kAdvanceSound), c.pageKey != 0 ? 0 : 1) << c.what;
        EXPECT_FALSE(m_mes->IsMessageOpen()) << c.what;
        EXPECT_STREQ(m_mes->GetShownText(), "") << c.what;
        EXPECT_EQ(m_display->GetInputRoot(), nullptr) << c.what;
        while (host::headless::PendingInputCount() > 0) {
            host::headless::AdvanceClock(50);
            FrameStep();
        }
    }
}

// Two choices: the second caption answers 1; clicks elsewhere do nothing.
TEST_F(MessageWindowTest, TwoChoicesAnswerTheCaptionClicked)
{
    EXPECT_EQ(AskTwoChoices("あ", "あ", "あ"), 0) << "a closed window answers 0";
    m_mes->BeginMessage(0, CMesWin::kPriority);
    const uint32_t t = host::TimeGetTime();
    ClickAt(FieldPoint{154 + 100, 488 + 190}, t + 50); // the frame, not a caption
    const Rect second = m_mes->m_choiceButtons[1]->GetRect();
    ClickAt(FieldPoint{154 + second.x + second.w / 2, 488 + second.y + second.h / 2}, t + 100);
    EXPECT_EQ(AskTwoChoices("あ", "あ", "ああ"), 1);
    EXPECT_GE(host::TimeGetTime() - t, 100u);
    EXPECT_FALSE(m_mes->m_choiceButtons[1]->IsVisible());

    // A text longer than the window: a click on the frame turns its page, the captions come with
    // the last page, and a caption answers.
    const uint32_t u = host::TimeGetTime();
    ClickAt(FieldPoint{154 + 100, 488 + 190}, u + 50);
    ClickAt(FieldPoint{154 + second.x + second.w / 2, 488 + second.y + second.h / 2}, u + 150);
    EXPECT_EQ(AskTwoChoices(Repeat("あ", 65).c_str(), "あ", "ああ"), 1);
    EXPECT_GE(host::TimeGetTime() - u, 150u);
    EXPECT_EQ(host::headless::PendingInputCount(), 0);
    m_mes->EndMessage();
}

// The popup beside the window stays clear of the question and stands right under its last line, so
// under a short question it sits inside the frame (at the window + (306, 146) it hung below it).
// A place remembered from an earlier popup is kept unless it would cover the text.
TEST_F(MessageWindowTest, TheYesNoPopupNeverCoversTheQuestion)
{
    constexpr int32_t kFirstLineBottom = 488 + 64 + 2 + 24;
    struct Case {
        int glyphs;
        PopupPosition remembered;
        int32_t y;
    };
    const Case cases[] = {
        {3, {-1, -1}, kFirstLineBottom},
        {30, {-1, -1}, kFirstLineBottom + 24 + 8},
        {60, {-1, -1}, kFirstLineBottom + 2 * (24 + 8)},
        {3, {460, 634}, 634},                              // a place clear of the text is kept
        {60, {460, 634}, kFirstLineBottom + 2 * (24 + 8)}, // one over the third line is not
    };
    for (const Case& c : cases) {
        std::string question;
        for (int i = 0; i < c.glyphs; ++i) {
            question += "あ";
        }
        ResetModalLoops();
        SetYesNoWindowPosition(c.remembered);
        const uint32_t t = host::TimeGetTime();
        host::headless::PushMouse(WM_RBUTTONDOWN, 20, 20, 0, t + 100);
        host::headless::PushMouse(WM_RBUTTONUP, 20, 20, 0, t + 104);
        EXPECT_EQ(AskYesNo(question.c_str()), 0) << c.glyphs;
        EXPECT_EQ(GetYesNoWindowPosition().x, 460) << c.glyphs;
        EXPECT_EQ(GetYesNoWindowPosition().y, c.y) << c.glyphs << " " << c.remembered.y;
    }
    ResetYesNoWindowPosition();
}

// A click on the question (outside the plate) moves the plate there and a drag carries it; either
// way it stays clear of the text, and the next question finds it clear at the remembered place.
// Clicking the text to read on put the plate over the question's first line.
TEST_F(MessageWindowTest, AMovedYesNoPlateStaysClearOfTheQuestion)
{
    const std::string twoLines = Repeat("あ", 30);
    struct Case {
        const char* what;
        bool drag;
        int32_t toX; // from the text's left
        int32_t toY; // from the text's top
    };
    const Case cases[] = {
        {"click on the first line", false, 200, 10},
        {"click on the second line", false, 60, 40},
        {"click just above the text", false, 200, -20},
        {"drag over the text", true, 100, 12},
    };
    for (const Case& c : cases) {
        ResetModalLoops();
        ResetYesNoWindowPosition();
        Rect mes;
        GetDefaultMesWinRect(&mes);
        const int32_t textLeft = mes.x + m_mes->m_textRect.x;
        const int32_t textTop = mes.y + m_mes->m_textRect.y;
        const int32_t textBottom = mes.y + 64 + 2 + 2 * 24 + 8; // two lines
        const FieldPoint to{textLeft + c.toX, textTop + c.toY};
        uint32_t t = host::TimeGetTime();
        if (c.drag) {
            // The plate's own ground left of Yes, under the text at first (460, 642).
            const FieldPoint grab{460 + 90, textBottom + 30};
            host::headless::PushMouse(WM_MOUSEMOVE, grab.x, grab.y, 0, t + 100);
            host::headless::PushMouse(WM_LBUTTONDOWN, grab.x, grab.y, MK_LBUTTON, t + 102);
            host::headless::PushMouse(WM_MOUSEMOVE, to.x, to.y, MK_LBUTTON, t + 150);
            host::headless::PushMouse(WM_LBUTTONUP, to.x, to.y, 0, t + 200);
        } else {
            ClickAt(to, t + 100);
        }
        ClickAt(FieldPoint{20, 20}, t + 300, true);
        EXPECT_EQ(AskYesNo(twoLines.c_str()), 0) << c.what;
        const PopupPosition moved = GetYesNoWindowPosition();
        EXPECT_NE(moved.x, 460) << c.what << ": the plate was moved";
        EXPECT_EQ(moved.y, textBottom) << c.what << ": right under the second line";

        // Asked again, the plate comes up at the moved place, still clear of the text.
        ResetModalLoops();
        t = host::TimeGetTime();
        ClickAt(FieldPoint{20, 20}, t + 100, true);
        EXPECT_EQ(AskYesNo(twoLines.c_str()), 0) << c.what;
        EXPECT_EQ(GetYesNoWindowPosition().x, moved.x) << c.what;
        EXPECT_EQ(GetYesNoWindowPosition().y, moved.y) << c.what;
    }
    ResetYesNoWindowPosition();
}

// A notice: its text in a message window of its own, the OK popup beside it at the raised popup
// priority, closed by Enter.
TEST_F(MessageWindowTest, ANoticeShowsItsTextBesideItsOkWindow)
{
    ScriptedUi().onSound = [](int id) {
        s_sounds.push_back(id);
        s_sounds.push_back(GetPopupPriority());
    };
    const uint32_t t = host::TimeGetTime();
    host::headless::PushMouse(WM_MOUSEMOVE, 640, 660, 0, t + 50);
    host::headless::PushKey(13, true, t + 100);
    host::headless::PushKey(13, false, t + 104);
    ShowNotice("あ", nullptr);
    EXPECT_EQ(s_sounds, (std::vector<int>{1, 0x10001000 + 10}));
    EXPECT_EQ(GetPopupPriority(), 0x10001000);
    EXPECT_EQ(GetYesNoWindowPosition().x, 460) << "beside its own message window";
    EXPECT_EQ(m_display->GetInputRoot(), nullptr);
}

// A notice's OK popup stands under the notice's last line, whatever its length (an error notice
// with its code on the third line was covered by it), and keeps a remembered place only when that
// is clear of the text.
TEST_F(MessageWindowTest, TheNoticesOkPopupNeverCoversItsText)
{
    constexpr int32_t kFirstLineBottom = 488 + 64 + 2 + 24;
    struct Case {
        int glyphs;
        PopupPosition remembered;
        int32_t y;
    };
    const Case cases[] = {
        {3, {-1, -1}, kFirstLineBottom},
        {60, {-1, -1}, kFirstLineBottom + 2 * (24 + 8)},
        {3, {460, 634}, 634},
        {60, {460, 634}, kFirstLineBottom + 2 * (24 + 8)},
    };
    for (const Case& c : cases) {
        std::string text;
        for (int i = 0; i < c.glyphs; ++i) {
            text += "あ";
        }
        ResetModalLoops();
        SetYesNoWindowPosition(c.remembered);
        const uint32_t t = host::TimeGetTime();
        host::headless::PushKey(13, true, t + 100);
        host::headless::PushKey(13, false, t + 104);
        ShowNotice(text.c_str(), nullptr);
        EXPECT_EQ(GetYesNoWindowPosition().x, 460) << c.glyphs;
        EXPECT_EQ(GetYesNoWindowPosition().y, c.y) << c.glyphs << " " << c.remembered.y;
    }
    ResetYesNoWindowPosition();
}

// Formatted notices reach the window through the notice interface once a sink shows them.
TEST_F(MessageWindowTest, AFormattedNoticeWaitsForAClickInTheWindow)
{
    SetMessageNoticeSink([](int, const char* text, void*) { ShowMessage(text, nullptr, 1, 0); }, nullptr);
    ScriptedUi().onSound = [](int id) {
        s_sounds.push_back(id);
        s_sounds.push_back(GetMessageWindow()->IsWaiting() ? 1 : 0);
    };
    ClickAt(Middle(), host::TimeGetTime() + 100);
    MessageRequest request;
    MakeMessageRequest(-1, &request);
    ShowMessageNotice(&request);
    SetMessageNoticeSink(nullptr, nullptr);
    EXPECT_EQ(s_sounds, (std::vector<int>{kAdvanceSound, 1}));
}

// A click that ends a touch drag of more than 16 pixels from its press does not advance; the next
// tap does.
TEST_F(MessageWindowTest, AClickEndingATouchDragDoesNotAdvance)
{
    m_mes->BeginMessage(0, CMesWin::kPriority);
    ResetModalLoops();
    m_mes->m_waiting = 1; // as in its wait for a click
    InputMessage press{};
    press.x = 600;
    press.y = 600;
    m_mes->OnGestureNotify(press);
    InputMessage move = press;
    move.flags = 1; // from touch
    move.x += 17;
    m_mes->OnMouseMove(move);
    ViewEvent click{kEventClick, m_mes->m_id};
    m_mes->OnEvent(click);
    EXPECT_EQ(GetModalLoopState().modalResult, -1) << "the drag's release is swallowed";
    ViewEvent tap{kEventClick, m_mes->m_id};
    m_mes->OnEvent(tap);
    EXPECT_EQ(GetModalLoopState().modalResult, 1);
    ResetModalLoops();
    move.x = press.x + 16; // within the square: a tap
    m_mes->OnGestureNotify(press);
    m_mes->OnMouseMove(move);
    m_mes->OnEvent(click);
    EXPECT_EQ(GetModalLoopState().modalResult, 1);
    m_mes->EndMessage();
}

// The event scripts' fast-forward: with its button latched a text goes on by itself at the first
// cursor step more than 700 ms after it was shown, with the advance sound, whatever the speed.
TEST_F(MessageWindowTest, ALatchedFastForwardAdvancesAfter700Ms)
{
    m_mes->m_fastForwardEnabled = 1;
    ASSERT_NE(m_mes->m_fastForwardButton, nullptr);
    m_mes->m_fastForwardButton->m_flags |= ViewFlags::kLatched;
    const uint32_t t = host::TimeGetTime();
    ShowMessage("あ", nullptr, 1, 0);
    const uint32_t took = host::TimeGetTime() - t;
    EXPECT_GT(took, 700u);
    EXPECT_LT(took, 960u) << "the cursor timer steps every 200 ms";
    EXPECT_EQ(s_sounds, std::vector<int>{kAdvanceSound});
    EXPECT_TRUE(m_mes->m_fastForwardButton->HasFlags(ViewFlags::kLatched)) << "kept while fast-forward is on";
}

// The mend: a click on a timed text (fast-forward on, where any click advances) must not end the
// modal loop of the dialog that showed it.
TEST_F(MessageWindowTest, AClickOnATimedTextLeavesTheLoopAroundItRunning)
{
    m_mes->m_fastForwardEnabled = 1;
    PushModalState(); // as inside a dialog's loop
    SetModalResult(-1);
    ClickAt(Middle(), host::TimeGetTime() + 100);
    ShowMessage("あ", nullptr, 0, 300);
    EXPECT_EQ(GetModalLoopState().modalResult, -1);
    EXPECT_TRUE(s_sounds.empty());
    PopModalState();
}

// A city of the map behind the message window: it counts the clicks that reach it.
class CClickCounter final : public CButton {
public:
    CClickCounter(Rect rect, uint32_t priority)
    {
        m_id = 7;
        m_priority = priority;
        Place(rect);
    }
    void OnEvent(ViewEvent& event) override
    {
        clicks += event.code == kEventClick ? 1 : 0;
        CButton::OnEvent(event);
    }
    void PlayButtonSound(int32_t) override {}
    int clicks = 0;
};

// The click that ends a text never reaches the map behind it: a click on a text that waits, a press
// held until the text advanced by itself (its release comes long after), a click on a timed text.
// The map takes the same click when no text is up. (A second click made after the text closed is
// the map's: the window class takes no double clicks, so a quick double click on the last text is
// two clicks, the second on the map.)
TEST_F(MessageWindowTest, TheClickThatEndsAMessageNeverReachesTheMapBehindIt)
{
    CWindow map;
    map.m_priority = 0x1000;
    map.Place(Rect{0, 0, 1280, 720});
    const FieldPoint p = Middle();
    CClickCounter city(Rect{p.x - 24, p.y - 24, 48, 48}, 0x1001);
    map.AddChild(&city);
    map.Open();
    m_display->SetInputRoot(&map);
    auto drain = [] {
        for (int i = 0; i < 40; ++i) {
            host::headless::AdvanceClock(20);
            FrameStep();
        }
    };

    ClickAt(p, host::TimeGetTime() + 10);
    drain();
    ASSERT_EQ(city.clicks, 1) << "with no text up the click reaches the city";

    struct Case {
        const char* what;
        int speed;  // the message-speed option
        int wait;   // wait for a click
        int timeMs; // a timed text
        bool held;  // pressed during the text, released long after it
    };
    for (const Case& c : {Case{"click", 0, 1, 0, false}, Case{"press held past the auto-advance", 5, 1, 0, true},
                          Case{"click on a timed text", 0, 0, 300, false}}) {
        city.clicks = 0;
        GetGameOptions().SetMessageSpeedSetting(c.speed);
        const uint32_t t = host::TimeGetTime();
        if (c.held) {
            host::headless::PushMouse(WM_MOUSEMOVE, p.x, p.y, 0, t + 1);
            host::headless::PushMouse(WM_LBUTTONDOWN, p.x, p.y, MK_LBUTTON, t + 2);
            host::headless::PushMouse(WM_LBUTTONUP, p.x, p.y, 0, t + 400);
        } else {
            ClickAt(p, t + 100);
        }
        ShowMessage("あ", nullptr, c.wait, c.timeMs);
        drain();
        EXPECT_EQ(city.clicks, 0) << c.what;
        EXPECT_EQ(m_display->GetInputRoot(), &map) << c.what;
    }
    GetGameOptions().SetMessageSpeedSetting(0);
    map.Close();
    map.RemoveChild(&city);
}

// Hiding the window hides its shown sprites; showing it again brings back only those, not a face
// that was not up.
TEST_F(MessageWindowTest, HidingTheWindowHidesItsSpritesUntilShownAgain)
{
    m_mes->BeginMessage(0, CMesWin::kPriority);
    m_mes->ShowText(0, "あ", nullptr, 0, 0);
    ASSERT_TRUE(m_mes->m_backgroundSprite->IsVisible());
    ASSERT_FALSE(m_mes->m_faceSprite->IsVisible());
    SetMessageWindowVisible(0);
    EXPECT_FALSE(m_mes->m_backgroundSprite->IsVisible());
    EXPECT_FALSE(m_mes->m_textSprite->IsVisible());
    EXPECT_FALSE(m_mes->IsVisible());
    SetMessageWindowVisible(1);
    EXPECT_TRUE(m_mes->m_backgroundSprite->IsVisible());
    EXPECT_TRUE(m_mes->m_textSprite->IsVisible());
    EXPECT_FALSE(m_mes->m_faceSprite->IsVisible()) << "no speaker was shown";
    EXPECT_FALSE(m_mes->m_choiceButtons[0]->IsVisible()) << "not in choice mode";
    m_mes->EndMessage();
}

} // namespace
