// The army march on the strategic map: its direction sectors, the recolouring of the key pixels and
// a whole run between two cities over the default data.
#include "strategy/screen/invasion_effect.h"

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "blit/surface.h"
#include "game/game_ports.h"
#include "host/clock.h"
#include "ovgl/memory_allocator.h"
#include "ovgl/system.h"
#include "platform/resources/resource_pack.h"
#include "platform/resources/resource_streams.h"
#include "sound/tests/heard_sounds.h"
#include "strategy/screen/force_map.h"
#include "strategy/screen/main_screen_window.h"
#include "ui/sprite/anime.h"
#include "ui/sprite/anime_manager.h"
#include "ui/sprite/sprite.h"
#include "ui/tests/display_fixture.h"
#include "ui/tests/scripted_ui_port.h"
#include "world/city.h"
#include "world/force.h"
#include "world/force_colors.h"
#include "world/tests/world_fixture.h"

namespace {

// One row of the sector table: a march vector and the sector number GetMarchDirection must give
// for it. A positive dy points down the screen, and the expected numbers run from 0 to 11.
struct DirectionCase {
    int32_t dx, dy;
    int expected;
};

// Both halves are cut at the same slopes: s = 512, 128, 0, -128 and -512. On the right {10, 20}
// gives s = 512 and sector 1 while {10, 30} gives 768 and sector 0. On the left {-256, -512} also
// gives 512 but sector 6, and one step less, {-256, -511}, is already sector 7. The rows sit on
// these cuts or next to them, because that is where a changed comparison shows.
constexpr DirectionCase kDirectionCases[] = {
    // The same column: down or level, else up.
    {0, 0, 0},
    {0, 5, 0},
    {0, -5, 6},
    // dx > 0 by s = dy x 256 / dx: each upper bound belongs to the lower sector.
    {10, 30, 0},
    {10, 20, 1},
    {10, 5, 2},
    {10, 4, 2},
    {256, 1, 2},
    {10, 0, 3},
    {10, -4, 3},
    {256, -128, 4},
    {256, -511, 4},
    {256, -512, 5},
    // dx < 0: each lower bound belongs to the higher sector.
    {-256, -512, 6},
    {-256, -511, 7},
    {-256, -128, 7},
    {-256, -1, 8},
    {-256, 0, 8},
    {-256, 1, 9},
    {-256, 128, 9},
    {-256, 129, 10},
    {-256, 512, 10},
    {-256, 513, 11},
};

TEST(InvasionEffectTest, MarchDirectionSectors)
{
    for (const DirectionCase& c : kDirectionCases) {
        EXPECT_EQ(GetMarchDirection(c.dx, c.dy), c.expected) << c.dx << ", " << c.dy;
    }
}

// The arena ids and their sizes in bytes are two parallel lists: entry i of one belongs to entry i
// of the other and to m_blocks[i]. A new arena needs a place in all three, and m_blocks has a
// fixed length of 6.
constexpr int kArenas[] = {0, 1, 2, 3, 8, 10};
constexpr size_t kArenaSizes[] = {1u << 20, 8u << 20, 8u << 20, 16u << 20, 16u << 20, 16u << 20};

// Each test of this fixture runs with the main screen window open over the small world, the
// default resource pack and a recorder of the sounds started. The parts are built from the bottom
// up: arenas, packs, world, ports, display and last the window.
class InvasionRunTest : public DisplayTest {
protected:
    void SetUp() override
    {
        DisplayTest::SetUp();
        for (size_t i = 0; i < std::size(kArenas); ++i) {
            // The arenas are reached through a global lookup, but their memory belongs to these
            // vectors. A vector must not be resized or destroyed while its arena still holds the
            // block.
            m_blocks[i].assign(kArenaSizes[i], 0);
            ovgl::GetMemoryArena(kArenas[i])->Initialize(m_blocks[i].data(), kArenaSizes[i], 4, 4, 16);
        }
        // A fatal failure in SetUp skips the test body, but googletest still calls TearDown, so
        // TearDown also has to cope with a setup that stopped here.
        ASSERT_TRUE(std::filesystem::exists(std::filesystem::path(QV_DATA_DIR) / "resfiles_00.bin"))
            << "build the data set first";
        // m_folder is a member so that the pointer handed over stays valid for the whole test.
        // TearDown takes it back with nullptr before the string dies.
        SetResourcePackFolder(m_folder.c_str());
        ASSERT_EQ(CreateResourcePackManager(), 1);
        ASSERT_EQ(CreateResourcePreloadTable(), 1);
        ClearWorld();
        BuildSmallWorld();
        // Colour index 2 is what the march test looks for: a march that starts from city 3 must
        // carry GetForceColor(2, 0).
        GetForce(fixture::kForceB)->SetColorIndex(2);
        InstallScriptedUiPort();
        ResetMainScreenTick();
        m_heard.emplace(QV_DATA_DIR);
        MakeDisplay();
        ASSERT_TRUE(CreateMainScreenWindow(&m_holder, 0, 0, 0));
    }
    void TearDown() override
    {
        m_heard.reset(); // before the headless host is reset under its threads
        // The window goes while the packs, the world and the arenas are still there; the arenas
        // lose their blocks at the very end, after everything that was built in them.
        DestroyMainScreenWindow(&m_holder);
        InstallScriptedUiPort();
        ClearWorld();
        ResetResourcePacks();
        SetResourcePackFolder(nullptr);
        for (size_t i = 0; i < std::size(kArenas); ++i) {
            // The arena objects outlive the fixture and the vectors are freed with it, so each
            // block is detached first. Otherwise an arena would keep a pointer into freed memory
            // for the next test.
            ovgl::GetMemoryArena(kArenas[i])->DetachBlock();
        }
        DisplayTest::TearDown();
    }

    MainScreenHolder m_holder;
    // An optional, so that the recorder starts in the middle of SetUp and ends as the first step
    // of TearDown instead of with the fixture object.
    std::optional<CHeardSounds> m_heard;
    std::string m_folder = std::string(QV_DATA_DIR) + "/";
    std::vector<uint8_t> m_blocks[6];
};

// Each key pixel must become the given colour times its own brightness over the largest brightness
// in the source rectangle, with its own alpha kept; other pixels must pass unchanged.
TEST_F(InvasionRunTest, KeyPixelsTakeTheColourByBrightnessOthersAreCopied)
{
    CQorvuSurface source;
    CQorvuSurface target;
    ASSERT_TRUE(source.AllocPlanes(4, 2, false, GetStrategyScreenArena()));
    ASSERT_TRUE(target.AllocPlanes(4, 2, false, GetStrategyScreenArena()));
    source.Clear();
    target.Clear();
    uint32_t* p = source.Pixels();
    p[0] = 0xFFF040F0; // key, luminance 160 (the largest)
    p[1] = 0x80783C78; // key, luminance 100, its own alpha
    p[2] = 0xFF20C020; // green: not a key pixel
    // Pitch counts pixels here, not bytes, so this is the first pixel of the second row. It is no
    // key pixel, and its odd alpha 0x11 shows that a copy keeps the alpha too.
    p[source.Pitch()] = 0x11223344;
    // The 2 x 2 rectangle leaves out the green pixel at x = 2, which is kept for the second call.
    RecolourKeyPixels(&target, 0, 0, 2, 2, Rect{0, 0, 2, 2}, &source, 0x00FC8040);
    const uint32_t* q = target.Pixels();
    EXPECT_EQ(q[0], 0xFFFC8040u);
    // Brightness is the mean of the three channels: (240 + 64 + 240) / 3 = 181 for the first pixel
    // and (120 + 60 + 120) / 3 = 100 for this one. So 252, 128 and 64 shrink to 139, 70 and 35,
    // and the pixel's alpha 0x80 stays.
    EXPECT_EQ(q[1], 0x80000000u | (252u * 100 / 181) << 16 | (128u * 100 / 181) << 8 | (64u * 100 / 181));
    EXPECT_EQ(q[target.Pitch()], 0x11223344u);
    // A frame without key pixels is copied unchanged.
    RecolourKeyPixels(&target, 2, 0, 1, 1, Rect{2, 0, 1, 1}, &source, 0x00FC8040);
    EXPECT_EQ(q[2], 0xFF20C020u);
    // A source rectangle outside the sheet writes nothing.
    target.Clear();
    // Columns 3 to 4 and rows 1 to 2 are asked of a sheet 4 wide and 2 high, so the rectangle
    // passes both edges.
    RecolourKeyPixels(&target, 0, 0, 2, 2, Rect{3, 1, 2, 2}, &source, 0x00FC8040);
    EXPECT_EQ(q[0], 0u);
    source.Release();
    target.Release();
}

// Plays a march from city 3 to city 0 step by step, as the game's own loop would, and checks the
// sprite, the fade, the sound and the arena on the way.
TEST_F(InvasionRunTest, MarchRunsToItsEndInTheAttackersColourAndFreesWhatItMade)
{
    ovgl::IMemoryAllocator* arena = GetStrategyScreenArena();
    // Taken before the effect makes anything, so the same count at the end proves that every block
    // it took from this arena was given back.
    const int blocks = arena->CountUsedBlocks();
    CTacInvasionEff effect;
    ASSERT_EQ(effect.Create(GetMainScreenWindow(&m_holder), 3, 0), 1);
    // The mask drops the alpha byte and the two lowest bits of each channel, so the colour kept by
    // the effect is a multiple of 4 in red, green and blue. The owner of the source city gives it,
    // not the owner of the target.
    EXPECT_EQ(effect.GetColour(), GetForceColor(2, 0) & 0x00FCFCFCu);
    ASSERT_NE(effect.GetOverlaySprite(), nullptr);
    EXPECT_NE(effect.GetOverlaySprite()->GetManager(), nullptr); // linked into the top layer
    const Rect s = GetCityBadgeScreenRect(3);
    const Rect t = GetCityBadgeScreenRect(0);
    int passes = 0;
    bool sawFullAlpha = false;
    // Step advances the march by the clock and returns 0 once it is over. The checks inside
    // therefore see only passes on which the army is still shown.
    while (effect.Step() != 0) {
        ++passes;
        const CQorvuSprite* sprite = effect.GetOverlaySprite();
        EXPECT_TRUE(sprite->IsVisible());
        EXPECT_TRUE(CHeardSounds::IsSounding(kInvasionSound)) << "the march sounds to its end";
        EXPECT_GT(sprite->m_desc.srcW, 0);
        // At 16 ms a pass this window of 1400 ms is met by dozens of passes. The flag proves that
        // the branch was entered, since a march that jumped over it would otherwise pass
        // unnoticed.
        if (effect.GetElapsed() >= 300 && effect.GetElapsed() <= 1700) {
            EXPECT_EQ(sprite->m_desc.alpha & 0xFF, 255u);
            sawFullAlpha = true;
        }
        // A straight rise from 0 to 255 over 300 ms would stand at 25 after 30 ms, so the bound of
        // 30 leaves little room for a fade that starts higher.
        if (effect.GetElapsed() < 30) {
            EXPECT_LT(sprite->m_desc.alpha & 0xFF, 30u); // fading in from 0
        }
        // Ends a march that never finishes: 10000 passes of 16 ms are 160 seconds of the headless
        // clock.
        ASSERT_LT(passes, 10000);
        host::TimeSleep(16); // the headless clock moves on with the sleeps
    }
    EXPECT_GE(effect.GetElapsed(), kInvasionDurationMs);
    EXPECT_TRUE(sawFullAlpha);
    EXPECT_NE(s.x + s.y, t.x + t.y); // two different badges: the army really moved
    // Exactly one cue: the sound is started once for the march and not again on later steps.
    EXPECT_EQ(m_heard->Cues(), std::vector<int>{kInvasionSound});
    EXPECT_FALSE(CHeardSounds::IsSounding(kInvasionSound)) << "its channel stopped at the end";
    EXPECT_EQ(effect.GetSoundChannel(), -1);
    // The overlay sprite outlives the last step until it is released here, so the blocks can be
    // counted only after this call.
    effect.ReleaseSprite();
    EXPECT_EQ(effect.GetOverlaySprite(), nullptr);
    EXPECT_EQ(arena->CountUsedBlocks(), blocks);
}

// The march reads the first soldier sheet and its frame table: row 2 has a frame at every one of
// the twelve march directions, so the army is drawn marching, not from the first-row fallback.
TEST_F(InvasionRunTest, TheSoldierSheetHasTheMarchRowAtEveryDirection)
{
    ovgl::IMemoryAllocator* arena = GetStrategyScreenArena();
    CQorvuSurface sheet;
    CArchiveInputStream picture;
    ASSERT_EQ(picture.OpenResource(9), 1);
    // The picture is read before the table because LoadAnime takes the finished sheet as an
    // argument.
    ASSERT_EQ(ReadRawPicture(&picture, &sheet, arena), 1);
    CQorvuAnime anime;
    CResManFileInputStream table;
    ASSERT_EQ(table.Open(22), 1);
    ASSERT_EQ(LoadAnime(&anime, &table, &sheet, arena), 1);
    table.Close();
    EXPECT_EQ(anime.m_columns, 12);
    ASSERT_GT(anime.m_rows, kInvasionAnimeRow);
    for (int direction = 0; direction < 12; ++direction) {
        int32_t src[4] = {};
        int32_t hx = 0, hy = 0;
        // The arguments are the column, the row, the time in the animation (250 ms) and 1 for
        // looping. The rectangle comes back as x, y, width and height, the last two outputs being
        // the frame's offsets.
        ASSERT_EQ(FindAnimationFrame(&anime, direction, kInvasionAnimeRow, 250, 1, src, &hx, &hy), 1) << direction;
        // With rows as tall as the frame, row 2 starts two frame heights down. A smaller y would
        // mean a frame taken from one of the first two rows.
        EXPECT_GE(src[1], src[3] * kInvasionAnimeRow) << "a frame of the march row, below rows 0 and 1";
        EXPECT_GT(src[2], 0);
        EXPECT_LE(src[0] + src[2], sheet.Width());
        EXPECT_LE(src[1] + src[3], sheet.Height());
    }
    // The animation was loaded against the sheet, so it is released before it.
    anime.Release();
    sheet.Release();
}

TEST_F(InvasionRunTest, HookRunsTheMarchAndAMissingSourceShowsNothing)
{
    ovgl::IMemoryAllocator* arena = GetStrategyScreenArena();
    const int blocks = arena->CountUsedBlocks();
    // The hook returns only after the whole march: the sound has been started and stopped again,
    // and the arena is back at its old count.
    ShowMainScreenArmyMarch(&m_holder, 3, 2);
    EXPECT_EQ(m_heard->Cues(), std::vector<int>{kInvasionSound});
    EXPECT_FALSE(CHeardSounds::IsSounding(kInvasionSound));
    EXPECT_EQ(arena->CountUsedBlocks(), blocks);

    // Forgets the cue of the march above, so that the empty list below speaks for the two refused
    // calls alone.
    m_heard->Clear();
    ShowInvasionEffect(GetMainScreenWindow(&m_holder), -1, 2);
    ShowInvasionEffect(GetMainScreenWindow(&m_holder), 40, 2);
    EXPECT_TRUE(m_heard->Cues().empty());
    EXPECT_EQ(arena->CountUsedBlocks(), blocks);
}

// A hand-made table of one row and two columns with four frames per cell, so each result can be
// worked out on paper.
TEST(AnimationFrameTest, FrameByTimeLoopsAndRefusesCellsOutsideTheTable)
{
    AnimeIndexCell index[2] = {{0, 4}, {1, 4}};
    AnimePixelFrame frames[8] = {};
    for (int i = 0; i < 8; ++i) {
        // Frame i has its left edge at 10 x i, so the x that comes back names the frame. Edges are
        // stored and sizes returned: right minus left is 8, bottom minus top is 6.
        frames[i] = AnimePixelFrame{uint32_t(i), i * 10, 0, i * 10 + 8, 6, 3, 5};
    }
    CQorvuAnime anime;
    anime.m_rows = 1;
    anime.m_columns = 2;
    anime.m_index = index;
    anime.m_pixelFrames = frames;
    int32_t r[4] = {};
    int32_t ox = 0;
    int32_t oy = 0;
    // Column 1 starts at frame 1 x 4 = 4, and two full frame times plus 5 ms lie in its third
    // frame, so frame 6 with x = 60 is found.
    ASSERT_EQ(FindAnimationFrame(&anime, 1, 0, 2 * kAnimeFrameMs + 5, 0, r, &ox, &oy), 1);
    EXPECT_EQ(r[0], 60);
    EXPECT_EQ(r[2], 8);
    EXPECT_EQ(r[3], 6);
    EXPECT_EQ(ox, 3);
    EXPECT_EQ(oy, 5);
    EXPECT_EQ(FindAnimationFrame(&anime, 0, 0, 5 * kAnimeFrameMs, 0, r, &ox, &oy), 0); // past the end
    // Five frame times in a cell of four wrap to 5 - 4 = 1. Without looping the same time was
    // refused just above.
    ASSERT_EQ(FindAnimationFrame(&anime, 0, 0, 5 * kAnimeFrameMs, 1, r, &ox, &oy), 1); // looped to frame 1
    EXPECT_EQ(r[0], 10);
    // Column 2 and row 2 lie outside a table of 2 columns and 1 row, and no animation at all is
    // refused in the same way, with 0.
    EXPECT_EQ(FindAnimationFrame(&anime, 2, 0, 0, 1, r, &ox, &oy), 0);
    EXPECT_EQ(FindAnimationFrame(&anime, 0, 2, 0, 1, r, &ox, &oy), 0);
    EXPECT_EQ(FindAnimationFrame(nullptr, 0, 0, 0, 1, r, &ox, &oy), 0);
    anime.m_index = nullptr; // not owned: nothing for Release to free
    anime.m_pixelFrames = nullptr;
}

} // namespace
