// The stratagem window over the default data: its frame from image set 81 and the darkening of
// the game under it.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include <gtest/gtest.h>

#include "blit/surface.h"
#include "game/game.h"
#include "host/clock.h"
#include "ovgl/memory_allocator.h"
#include "platform/resources/resource_pack.h"
#include "sound/hisaku_gate_window.h"
#include "sound/movie_window.h"
#include "sound/sound_manager.h"
#include "ui/image/image_set_cache.h"
#include "ui/sprite/screen_effect.h"
#include "ui/sprite/sprite_manager.h"
#include "ui/tests/display_fixture.h"
#include "ui/text/glyph_font.h"
#include "ui/text/glyph_render.h"
#include "ui/view/display_manager.h"

namespace {

namespace fs = std::filesystem;

constexpr int kArenas[] = {0, 1, 2, 3};
// Sizes in bytes, matched to kArenas by index, so both arrays must stay the same length.
constexpr size_t kArenaSizes[] = {1u << 20, 8u << 20, 8u << 20, 16u << 20};

// Builds the real environment of the window for each test: memory arenas, resource packs, image
// set cache, display and font, all over the built data set. TearDown also runs when an ASSERT in
// SetUp stops early, so it has to cope with a set-up left half done.
class GateWindowTest : public DisplayTest {
protected:
    void SetUp() override
    {
        DisplayTest::SetUp();
        for (size_t i = 0; i < std::size(kArenas); ++i) {
            m_blocks[i].assign(kArenaSizes[i], 0);
            ovgl::GetMemoryArena(kArenas[i])->Initialize(m_blocks[i].data(), kArenaSizes[i], 4, 4, 16);
        }
        ASSERT_TRUE(fs::exists(fs::path(QV_DATA_DIR) / "resfiles_00.bin")) << "build the data set first";
        m_folder = std::string(QV_DATA_DIR) + "/";
        SetResourcePackFolder(m_folder.c_str());
        ASSERT_EQ(CreateResourcePackManager(), 1);
        ASSERT_EQ(CreateResourcePreloadTable(), 1);
        ASSERT_EQ(CreateImageSetCache(), 1);
        ASSERT_NE(MakeDisplay(), nullptr);
        std::ifstream in(m_folder + "font/F_FONTJ.qvu", std::ios::binary);
        m_font.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        ASSERT_TRUE(SetGlyphFontImage(m_font.data(), m_font.size())) << "the caption is written in the data's font";
        // Needs the display made above, since the surfaces come from its arena.
        CreateGlyphWorkSurfaces(&GetDisplayManager()->GetArena()); // the caption's outlined style draws through them
    }
    void TearDown() override
    {
        // These surfaces came from the display's arena, so they go before DisplayTest::TearDown.
        ReleaseGlyphWorkSurfaces();
        ResetGlyphFontState();
        ResetImageSetCache();
        ResetResourcePacks();
        SetResourcePackFolder(nullptr);
        DisplayTest::TearDown();
        for (size_t i = 0; i < std::size(kArenas); ++i) {
            // The arenas outlast the fixture while m_blocks is freed with it; a block left
            // attached would dangle.
            ovgl::GetMemoryArena(kArenas[i])->DetachBlock();
        }
    }

    // The folder string and the font bytes are passed on as bare pointers, so they live as members
    // and stay unchanged until TearDown.
    std::string m_folder;
    std::vector<uint8_t> m_font;
    std::vector<uint8_t> m_blocks[std::size(kArenas)];
};

TEST_F(GateWindowTest, OpeningDarkensTheGameAndDrawsTheFrameClosingLiftsIt)
{
    ASSERT_EQ(LoadImageSet(81), 1);
    Rect piece{0, 0, 0, 0};
    ASSERT_NE(FindImageRect(798, &piece), nullptr);
    EXPECT_EQ(piece.w, 32);
    ReleaseImageSet(81);
    CQorvuScreenEffect& effect = GetTopScreen()->GetScreenEffect(0);
    bool told = false;
    // onClose has no capture, and such a lambda can reach a static local but not an automatic one;
    // hence the detour through s_told.
    static bool* s_told = nullptr;
    s_told = &told;
    HisakuGateParams params;
    params.longTimings = true;
    params.onClose = [] { *s_told = true; };
    {
        CMovieHisakuGateWindow window;
        window.Setup(MovieWindowSetup());
        window.SetGate(params);
        window.Open();
        EXPECT_TRUE(window.IsOpen());
        EXPECT_TRUE(window.IsDarkening());
        EXPECT_EQ(effect.m_nesting, 1);
        EXPECT_EQ(effect.m_targetLevel, 178);
        // Nothing draws between Open and this line, so the level can be at its target only because
        // Open ran the fade to its end.
        EXPECT_EQ(effect.m_level, 178) << "the opening waits until the game is darkened to its level";
        CQorvuSurface* frame = window.GetFrameSurface();
        ASSERT_NE(frame, nullptr) << "image set 81 gives the frame";
        EXPECT_EQ(frame->Width(), 1920); // a small screen: the low-quality layout
        EXPECT_EQ(frame->Height(), 664);
        const uint32_t corner = frame->Pixels()[0];
        const uint32_t rim = frame->Pixels()[2 * frame->Width() + 2]; // the outer gold line
        const uint32_t ground = frame->Pixels()[332 * frame->Width() + 960];
        EXPECT_EQ(corner >> 24, 0xFFu);
        EXPECT_NE(rim, ground);
        EXPECT_GT((ground >> 24) & 0xFF, 0xC0u) << "the ground under the movie is nearly opaque";
        ASSERT_NE(window.GetCaptionSprite(), nullptr);
        CQorvuSurface* caption = window.GetCaptionSprite()->GetOwnSurface();
        int inked = 0;
        for (int i = 0; i < caption->Width() * caption->Height(); ++i) {
            // i counts visible pixels; dividing by the width gives row and column, and the pitch
            // skips any padding. With width 100 and pitch 128, i = 205 is row 2, column 5, index
            // 261.
            inked += caption->Pixels()[(i / caption->Width()) * caption->Pitch() + i % caption->Width()] != 0;
        }
        EXPECT_GT(inked, 200) << "the gate caption is written into its font sprite";
        const uint32_t closing = host::TimeGetTime();
        window.Close();
        // Unsigned subtraction stays right across a wrap of the millisecond clock: 0x10 -
        // 0xFFFFFFF0 is 0x20.
        const uint32_t closed = host::TimeGetTime() - closing;
        EXPECT_FALSE(window.IsOpen());
        EXPECT_EQ(window.GetFrameSurface(), nullptr);
        EXPECT_EQ(effect.m_level, 0) << "the closing waits until the darkening is gone";
        EXPECT_GE(closed, 1000u);
        EXPECT_LT(closed, 1100u) << "and no longer";
    }
    // The window is destroyed by now, so this also covers a destructor that would end the
    // darkening a second time.
    EXPECT_EQ(effect.m_nesting, 0);
    EXPECT_TRUE(told) << "long timings: the battle restarts its timer";
}

// A window opened while the screen is already darkened only counts its darkening in and out.
TEST_F(GateWindowTest, ANestedDarkeningIsNotWaitedForAtTheClose)
{
    CQorvuScreenEffect& effect = GetTopScreen()->GetScreenEffect(0);
    effect.Begin(0, 0, 255, 0);
    effect.Draw();
    {
        CMovieHisakuGateWindow window;
        window.Setup(MovieWindowSetup());
        window.SetGate(HisakuGateParams());
        window.Open();
        EXPECT_EQ(effect.m_nesting, 2);
        const uint32_t closing = host::TimeGetTime();
        window.Close();
        // The outer darkening holds the level at 255, so a close that waited for 0 would never
        // return.
        EXPECT_LT(host::TimeGetTime() - closing, 100u);
    }
    EXPECT_EQ(effect.m_nesting, 1);
    EXPECT_EQ(effect.m_level, 255) << "the outer darkening stays";
    effect.End(0, 1);
    effect.Draw();
}

TEST_F(GateWindowTest, AForceCaptionOfAFourCharacterNameIsWrittenWhole)
{
    // 南岡清時軍 秘策発動: nineteen half-width cells of 32 pixels, wider than the caption box.
    HisakuGateParams params;
    // Shift-JIS, two bytes to a character, escaped so that the encoding of the source file doesn't
    // matter. With 軍, a half-width space and 秘策発動 the caption has 10 + 1 + 8 = 19 cells, 608
    // pixels.
    params.forceName = "\x93\xec\x89\xaa\x90\xb4\x8e\x9e"; // 南岡清時
    CMovieHisakuGateWindow window;
    window.Setup(MovieWindowSetup());
    window.SetGate(params);
    window.Open();
    ASSERT_NE(window.GetCaptionSprite(), nullptr);
    CQorvuSurface* caption = window.GetCaptionSprite()->GetOwnSurface();
    // An empty range to begin with: without ink, right stays -1 and the ASSERT below stops the
    // test before the edges are compared.
    int left = caption->Width(), right = -1;
    for (int y = 0; y < caption->Height(); ++y) {
        for (int x = 0; x < caption->Width(); ++x) {
            if (caption->Pixels()[y * caption->Pitch() + x] != 0) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    }
    ASSERT_GE(right, 0) << "the caption is written";
    EXPECT_GT(left, 0) << "the first character is not cut off";
    EXPECT_LT(right, caption->Width() - 1) << "the last character is not cut off";
    // Ink is narrower than the 608 pixels of the cells because of glyph margins; fifteen cells
    // span at most 480 and fail.
    EXPECT_GT(right - left, 500) << "all nineteen cells";
    window.Close();
}

// A window that looks at the screen from inside its play loop.
class ProbeWindow : public CMovieWindow {
public:
    // PlayModal calls this with the window open. It records instead of asserting and returns at
    // once, which lets PlayModal close the window; the test compares the values afterwards.
    void PlayLoop() override
    {
        CQorvuDisplayManager* display = GetDisplayManager();
        layers = display->GetAddedScreenCount();
        CQorvuSurface* back = display->GetBackBuffer();
        // Wiping the buffer first means the colour read below has to come from the layers
        // DrawSprites paints, not from what the test left there.
        back->FillRect({0, 0, back->Width(), back->Height()}, 0, 0);
        GetTopScreen()->DrawSprites();
        frozen = back->Pixels()[10 * back->Pitch() + 10];
        opened = IsOpen();
    }
    int layers = 0;
    uint32_t frozen = 0;
    bool opened = false;
};

TEST_F(GateWindowTest, PlayModalShowsAFrozenCopyOfTheScreenAndTakesItAway)
{
    CQorvuDisplayManager* display = GetDisplayManager();
    CQorvuSurface* back = display->GetBackBuffer();
    const int before = display->GetAddedScreenCount();
    back->FillRect({0, 0, back->Width(), back->Height()}, 0, 0xFF336699u);
    ProbeWindow window;
    window.Setup(MovieWindowSetup());
    ASSERT_TRUE(window.PlayModal());
    EXPECT_EQ(window.layers, before + 1);
    EXPECT_EQ(window.frozen, 0xFF336699u) << "the layer redraws the screen as it stood";
    EXPECT_TRUE(window.opened);
    EXPECT_FALSE(window.IsOpen());
    EXPECT_EQ(display->GetAddedScreenCount(), before);
}

// The full-screen window, stopped inside its loop to look at its movie sprite.
class FullScreenProbe : public CMovieFullScreenWindow {
public:
    void PlayLoop() override
    {
        // The movie runs to its end first; the window is still open afterwards, so its sprite and
        // darkening can be examined.
        CMovieFullScreenWindow::PlayLoop();
        darkened = IsDarkening();
        CImageSprite* sprite = GetMovieSprite();
        if (sprite == nullptr) {
            return;
        }
        placed = sprite->GetRect();
        CQorvuSurface* back = GetDisplayManager()->GetBackBuffer();
        back->FillRect({0, 0, back->Width(), back->Height()}, 0, 0);
        GetTopScreen()->DrawSprites();
        const uint32_t centre = back->Pixels()[(placed.y + placed.h / 2) * back->Pitch() + placed.x + placed.w / 2];
        // The mask drops alpha, so opaque black, 0xFF000000, doesn't count as a picture.
        pictureShown = (centre & 0xFFFFFFu) != 0;
    }
    bool darkened = false;
    bool pictureShown = false;
    Rect placed{0, 0, 0, 0};
};

TEST_F(GateWindowTest, AFullScreenMovieDrawsItsPictureOverTheFrozenLayer)
{
    // The fixture doesn't touch the sound data folder, so this test sets it and clears it again at
    // its end.
    SetSoundDataFolder(QV_DATA_DIR);
    SetMovieEnabled(1);
    CQorvuDisplayManager* display = GetDisplayManager();
    FullScreenProbe window;
    window.Setup(MovieWindowSetup());
    window.SetMovie(1, false); // the series logo, two seconds
    ASSERT_TRUE(window.PlayModal());
    EXPECT_TRUE(window.HasPlayed());
    EXPECT_TRUE(window.darkened);
    const Rect fit = FitMovieRect(display->GetClientWidth(), display->GetClientHeight());
    EXPECT_EQ(window.placed.x, fit.x);
    EXPECT_EQ(window.placed.w, fit.w);
    EXPECT_TRUE(window.pictureShown) << "the last frame stays in the sprite above the darkened copy";
    EXPECT_EQ(GetTopScreen()->GetScreenEffect(0).m_nesting, 0);
    SetSoundDataFolder(nullptr);
}

} // namespace
