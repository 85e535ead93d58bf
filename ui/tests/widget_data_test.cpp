// The gauge bar with number and the loading screen over the default data set.
#include <cstdint>
#include <filesystem>
#include <vector>

#include <gtest/gtest.h>

#include "blit/surface.h"
#include "host/headless/headless.h"
#include "ovgl/memory_allocator.h"
#include "ovgl/system.h"
#include "platform/display_checks.h"
#include "platform/resources/file_wait.h"
#include "platform/resources/resource_pack.h"
#include "ui/draw/draw_utils.h"
#include "ui/draw/shared_surfaces.h"
#include "ui/image/digit_strips.h"
#include "ui/image/image_set_cache.h"
#include "ui/sprite/screen_effect.h"
#include "ui/sprite/sprite.h"
#include "ui/sprite/sprite_manager.h"
#include "ui/tests/data_display_fixture.h"
#include "ui/tests/scripted_ui_port.h"
#include "ui/view/dialog.h"
#include "ui/view/display_manager.h"
#include "ui/widget/bar_with_number.h"
#include "ui/widget/loading_view.h"
#include "ui/widget/scroll_bar.h"
#include "ui/widget/slider_view.h"
#include "ui/widget/str_button.h"
#include "ui/widget/sub_command_window.h"

namespace {

namespace fs = std::filesystem;

constexpr int kPlaceholderSet = 88; // holds the face placeholder 1317 (90 x 128)
constexpr int kSegmentPicture = 1317;
constexpr int kSegmentHeight = 128;

class WidgetDataTest : public DataDisplayTest {
protected:
    void SetUp() override
    {
        DataDisplayTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(OpenDataDisplay());
    }
    void TearDown() override
    {
        ResetLoadingView();
        FreeDigitStrips();
        DataDisplayTest::TearDown();
    }
};

// --- Gauge bar ------------------------------------------------------------------------------------

TEST_F(WidgetDataTest, BarSegmentsFollowTheValueOverTheRange)
{
    ASSERT_EQ(LoadImageSet(kPlaceholderSet), 1);
    struct Case {
        int length, segmentWidth, maximum, value, direction;
        int segments, full, partial; // partial: width of the last shown segment, 0 none
    };
    const Case cases[] = {
        {100, 8, 50, 25, 1, 13, 6, 2},        // 50 pixels: six full and 2 more
        {100, 8, 50, 50, 1, 13, 12, 4},       // a full bar ends on a 4-pixel segment
        {100, 8, 50, 0, 1, 13, 0, 0},         // empty
        {100, 8, 50, 80, 1, 13, 12, 4},       // past the maximum: a full bar, never past its length
        {100, 8, 50, -7, 1, 13, 0, 0},        // negative: nothing
        {100, 8, 0, 25, 1, 13, 0, 0},         // maximum 0: never a segment
        {64, 16, 4, 3, 1, 4, 2, 16},          // 48 pixels: the third segment is exactly full
        {100, 8, 50, 25, 0, 13, 6, 2},        // leftward
        {7, 10, 1000000, 999999, 1, 1, 0, 6}, // wide values do not overflow: 6.99 pixels
    };
    for (const Case& c : cases) {
        GaugeBar bar;
        bar.Reset();
        ASSERT_EQ(BarSegments::Create(bar, 200, 20, kSegmentPicture, c.segmentWidth, c.length, c.maximum, 50, nullptr,
                                      ovgl::GetRootAllocator()),
                  1);
        bar.m_direction = c.direction;
        ASSERT_EQ(bar.m_segmentCount, c.segments);
        BarSegments::SetValue(bar, c.value, 1.0f);
        int full = 0;
        int partial = 0;
        for (int i = 0; i < bar.m_segmentCount; ++i) {
            const CQorvuSprite& s = bar.m_segmentSprites[i];
            if (!s.IsVisible()) {
                continue;
            }
            EXPECT_EQ(s.m_y, 20);
            if (s.m_desc.source == bar.m_sheetSurface) {
                ++full;
                EXPECT_EQ(s.m_w, c.segmentWidth);
            } else {
                EXPECT_EQ(s.m_desc.source, bar.m_cutSegmentSurface);
                partial = s.m_w;
            }
            // Rightward from x, or leftward ending at x, a partial one flush with the previous segment.
            const int expectedX = c.direction != 0 ? 200 + i * c.segmentWidth : 200 - i * c.segmentWidth - s.m_w;
            EXPECT_EQ(s.m_x, expectedX) << c.value << " segment " << i;
        }
        EXPECT_EQ(full, c.full) << c.length << "/" << c.maximum << " value " << c.value;
        EXPECT_EQ(partial, c.partial) << c.length << "/" << c.maximum << " value " << c.value;
        BarSegments::Release(bar);
        EXPECT_EQ(bar.m_built, 0);
        EXPECT_EQ(bar.m_segmentSprites, nullptr);
    }
}

// An index of a loaded set that has no picture drawn for it.
int EmptyIndexOfSet(int set)
{
    for (int i = kImageSetTable[set].first; i <= kImageSetTable[set].last; ++i) {
        Rect r{0, 0, 0, 0};
        if (FindImageRect(i, &r) == nullptr || r.w == 0 || r.h == 0) {
            return i;
        }
    }
    return -1;
}

TEST_F(WidgetDataTest, BarSegmentsEaseAndRefuseBadRanges)
{
    ASSERT_EQ(LoadImageSet(kPlaceholderSet), 1);
    GaugeBar bar;
    bar.Reset();
    ASSERT_EQ(BarSegments::Create(bar, 0, 0, kSegmentPicture, 10, 100, 100, 50, nullptr, ovgl::GetRootAllocator()), 1);
    // The displayed value starts full and eases a quarter of the way each step.
    const float expected[] = {75.0f, 56.25f, 42.1875f};
    const int pixels[] = {75, 56, 42};
    for (int k = 0; k < 3; ++k) {
        BarSegments::SetValue(bar, 0, 0.25f);
        EXPECT_FLOAT_EQ(bar.m_displayedValue, expected[k]);
        int shown = 0;
        for (int i = 0; i < bar.m_segmentCount; ++i) {
            shown += bar.m_segmentSprites[i].IsVisible() ? bar.m_segmentSprites[i].m_w : 0;
        }
        EXPECT_EQ(shown, pixels[k]);
    }
    EXPECT_EQ(bar.m_targetValue, 0);
    // Shown 0 keeps laid-out segments hidden until shown again.
    BarSegments::SetShown(bar, 0);
    BarSegments::SetValue(bar, 100, 1.0f);
    EXPECT_FALSE(bar.m_segmentSprites[0].IsVisible());
    BarSegments::SetVisible(bar, 1);
    BarSegments::SetValue(bar, 100, 1.0f);
    EXPECT_TRUE(bar.m_segmentSprites[9].IsVisible());
    EXPECT_EQ(BarSegments::ValueToPixels(bar, 30), 30u);
    BarSegments::Release(bar);

    struct Bad {
        int segmentWidth, length, maximum, picture;
        ovgl::IMemoryAllocator* allocator;
    };
    const Bad bad[] = {
        {0, 100, 50, kSegmentPicture, ovgl::GetRootAllocator()},                  // zero segment width
        {-4, 100, 50, kSegmentPicture, ovgl::GetRootAllocator()},                 // negative width
        {8, 100, -1, kSegmentPicture, ovgl::GetRootAllocator()},                  // negative maximum
        {8, 0, 50, kSegmentPicture, ovgl::GetRootAllocator()},                    // no length
        {8, 100, 50, EmptyIndexOfSet(kPlaceholderSet), ovgl::GetRootAllocator()}, // an index with no picture
        {8, 100, 50, kSegmentPicture, nullptr},
    };
    for (const Bad& b : bad) {
        GaugeBar refused;
        refused.Reset();
        EXPECT_EQ(
            BarSegments::Create(refused, 0, 0, b.picture, b.segmentWidth, b.length, b.maximum, 1, nullptr, b.allocator),
            0);
        EXPECT_EQ(refused.m_built, 0);
        EXPECT_EQ(refused.m_segmentSprites, nullptr);
        EXPECT_EQ(refused.m_cutSegmentSurface, nullptr);
        BarSegments::SetValue(refused, 10, 1.0f); // inactive: nothing to lay out
        EXPECT_EQ(BarSegments::ValueToPixels(refused, 10), 0u);
    }
}

TEST_F(WidgetDataTest, BarWithNumberShowsTheValueInDigitsAndSegments)
{
    ASSERT_EQ(LoadImageSet(kPlaceholderSet), 1);
    SetDigitStripAllocator(ovgl::GetRootAllocator());
    ASSERT_EQ(LoadDigitStrips(), 1);
    BarWithNumberSetup setup{
        kSegmentPicture,         8, 100, 50, 10, 4, 1, 2, 150, 4, 3, nullptr, 77, Rect{20, 30, 200, 40}, -1, 100,
        ovgl::GetRootAllocator()};
    CBarWithNumber gauge;
    ASSERT_EQ(gauge.Build(setup), 1);
    EXPECT_EQ(gauge.m_sprite, nullptr); // no frame picture
    EXPECT_EQ(gauge.m_id, 77);
    EXPECT_EQ(gauge.m_value, 0);
    EXPECT_EQ(gauge.m_bar.m_segmentSprites[0].m_priority, 101u);
    EXPECT_EQ(gauge.m_number.digitSprites[0].m_priority, 102u);
    struct Case {
        int value;
        const char* digits; // the three digit sprites, '-' hidden
        int filled;
    };
    const Case cases[] = {{0, "--0", 0}, {25, "-25", 50}, {50, "-50", 100}, {123, "123", 100}};
    for (const Case& c : cases) {
        gauge.SetValue(c.value);
        for (int j = 0; j < 3; ++j) {
            EXPECT_EQ(gauge.m_number.digitSprites[j].IsVisible(), c.digits[j] != '-') << c.value << " digit " << j;
        }
        int filled = 0;
        for (int i = 0; i < gauge.m_bar.m_segmentCount; ++i) {
            const CQorvuSprite& s = gauge.m_bar.m_segmentSprites[i];
            filled += s.IsVisible() ? s.m_w : 0;
            EXPECT_EQ(s.m_parent, &gauge);
        }
        EXPECT_EQ(filled, c.filled) << c.value;
    }
    gauge.SetVisible(0);
    EXPECT_FALSE(gauge.m_bar.m_segmentSprites[0].IsVisible());
    EXPECT_FALSE(gauge.m_number.digitSprites[2].IsVisible());
    gauge.SetVisible(1);
    EXPECT_TRUE(gauge.m_number.digitSprites[2].IsVisible());
    gauge.SetPriority(500);
    EXPECT_EQ(gauge.GetPriority(), 500u);
    EXPECT_EQ(gauge.m_bar.m_segmentSprites[3].m_priority, 501u);
    gauge.ReleaseSprite();
    EXPECT_EQ(gauge.m_bar.m_built, 0);
    EXPECT_EQ(gauge.m_number.built, 0);

    // With a frame picture the view shows it in its own sprite.
    CBarWithNumber framed;
    setup.frameImage = kSegmentPicture;
    setup.rect = Rect{0, 0, 60, 20};
    ASSERT_EQ(framed.Build(setup), 1);
    ASSERT_NE(framed.m_sprite, nullptr);
    EXPECT_EQ(framed.m_sprite->m_desc.srcW, 60);
    EXPECT_NE(framed.m_sprite->GetManager(), nullptr);
    framed.ReleaseSprite();

    // No allocator: nothing is built. A bar that cannot be made leaves only the number.
    CBarWithNumber refused;
    setup.allocator = nullptr;
    EXPECT_EQ(refused.Build(setup), 0);
    EXPECT_EQ(refused.m_number.built, 0);
    CBarWithNumber numberOnly;
    setup.allocator = ovgl::GetRootAllocator();
    setup.frameImage = -1;
    setup.maximum = -5;
    ASSERT_EQ(numberOnly.Build(setup), 1);
    EXPECT_EQ(numberOnly.m_bar.m_built, 0);
    numberOnly.SetValue(7); // the inactive bar is left alone
    EXPECT_TRUE(numberOnly.m_number.digitSprites[2].IsVisible());
    numberOnly.ReleaseSprite();
}

// --- Loading screen --------------------------------------------------------------------------------

uint32_t PanelAt(const CViewLoading& view, int x, int y)
{
    const CQorvuSurface* panel = view.m_sprite->m_desc.source;
    return panel->Pixels()[y * panel->Pitch() + x];
}

TEST_F(WidgetDataTest, LoadingScreenIsShownSteppedAndHidden)
{
    ASSERT_EQ(CreateLoadingView(ovgl::GetMemoryArena(6)), 1);
    LoadLoadingImages();
    ASSERT_TRUE(IsImageSetLoaded(kLoadingImageSet));
    Rect title{};
    ASSERT_NE(FindImageRect(kLoadingTitleImage, &title), nullptr);
    EXPECT_EQ(title.w, 280);
    CViewLoading* view = GetLoadingView();
    ShowLoadingScreen();
    ASSERT_NE(view->m_sprite, nullptr);
    EXPECT_EQ(view->m_id, kLoadingViewId);
    EXPECT_EQ(view->m_x, GetLogicalScreenWidth() - 747);
    EXPECT_EQ(view->m_y, GetLogicalScreenHeight() - 164);
    EXPECT_TRUE(view->IsVisible());
    EXPECT_NE(view->m_sprite->GetManager(), nullptr);
    CQorvuScreenEffect& effect = GetTopScreen()->GetScreenEffect(0);
    EXPECT_EQ(effect.m_targetLevel, 255);
    EXPECT_EQ(effect.m_kind, 0);
    EXPECT_EQ(PanelAt(*view, 5, 5), 0xFF000000u);

    StepLoadingScreen();
    EXPECT_LE(view->m_frame, 90u);
    EXPECT_EQ(PanelAt(*view, 900, 10), 0xFF000000u); // nothing drawn in the top right corner

    // A point of the band glow outside the title and the highlights: black until the glow rises.
    view->DrawPanel(80);
    const uint32_t dark = PanelAt(*view, 250, 95);
    view->DrawPanel(43);
    const uint32_t lit = PanelAt(*view, 250, 95);
    EXPECT_EQ(dark, 0xFF000000u);
    EXPECT_NE(lit, 0xFF000000u);
    EXPECT_GT((lit >> 16) & 0xFF, lit & 0xFF); // amber: more red than blue
    // The title's letters are drawn at every frame: some pixel of the title row is bright.
    int bright = 0;
    for (int x = 340; x < 620; ++x) {
        bright += ((PanelAt(*view, x, 95) >> 16) & 0xFF) > 150 ? 1 : 0;
    }
    EXPECT_GT(bright, 20);

    HideLoadingScreen();
    EXPECT_EQ(view->m_sprite, nullptr);
    EXPECT_EQ(view->m_effectSurface, nullptr);
    EXPECT_EQ(view->m_arena, nullptr);
    EXPECT_FALSE(view->IsVisible());
    // Shown again after a hide: the pair repeats.
    ShowLoadingScreen();
    ASSERT_NE(view->m_sprite, nullptr);
    StepLoadingScreen();
    HideLoadingScreen();
    EXPECT_EQ(view->m_sprite, nullptr);
}

TEST_F(WidgetDataTest, LoadingScreenShownTwiceKeepsItsArena)
{
    // The arena holds one panel and one effect surface: a show over a show must give the first back.
    ASSERT_EQ(CreateLoadingView(ovgl::GetMemoryArena(6)), 1);
    LoadLoadingImages();
    CViewLoading* view = GetLoadingView();
    // The panel's surfaces from their allocator, as in the running program (the sheets loaded above are not).
    InstallSurfaceAllocatorCalls(
        {[](ovgl::IMemoryAllocator* allocator, size_t bytes) { return allocator->Alloc(bytes, &ovgl::kProgramRecord); },
         [](ovgl::IMemoryAllocator* allocator, void* block) { allocator->Free(block); }});
    for (int round = 0; round < 3; ++round) {
        ShowLoadingScreen();
        ShowLoadingScreen();
        ASSERT_NE(view->m_sprite, nullptr);
        EXPECT_NE(view->m_sprite->m_desc.source, nullptr) << round;
        EXPECT_NE(view->m_effectSurface, nullptr) << round;
        HideLoadingScreen();
        HideLoadingScreen(); // a second hide ends no level below 0
        EXPECT_EQ(GetTopScreen()->GetScreenEffect(0).m_nesting, 0);
    }
    ResetSurfaceAllocatorCalls();
}

TEST_F(WidgetDataTest, LoadingScreenWithoutTheViewDoesNothing)
{
    ASSERT_EQ(GetLoadingView(), nullptr);
    ShowLoadingScreen();
    LoadLoadingImages();
    EXPECT_FALSE(IsImageSetLoaded(kLoadingImageSet));
    StepLoadingScreen(); // one plain frame step
    HideLoadingScreen();
    EXPECT_EQ(CreateLoadingView(nullptr), 0);
    EXPECT_EQ(GetLoadingView(), nullptr);
}

TEST(LoadingFrames, TheCycleRunsAtThirtyFramesASecond)
{
    const struct {
        uint32_t ms, frame;
    } cases[] = {
        {0, 0}, {33, 0}, {34, 1}, {1000, 30}, {3000, 90}, {3034, 0}, {0xFFFFFFFFu, (0xFFFFFFFFu * 30u / 1000u) % 91}};
    for (const auto& c : cases) {
        EXPECT_EQ(LoadingFrameAt(c.ms), c.frame) << c.ms;
    }
}

// --- Scroll bars ----------------------------------------------------------------------------------

TEST_F(WidgetDataTest, ScrollBarsFindTheirArrowsTrackAndThumbPictures)
{
    CView parent;
    CVScrollBar down;
    down.Create(&parent, Rect{0, 0, 16, 200}, 0, 10, nullptr);
    CHScrollBar across;
    across.Create(nullptr, 10, Rect{0, 0, 200, 16}, &parent);
    for (CScroller* bar : {static_cast<CScroller*>(&down), static_cast<CScroller*>(&across)}) {
        for (int state = 0; state < CQorvuButton::kStateCount; ++state) {
            EXPECT_NE(GetButtonStateSurface(bar->m_first, state), nullptr) << state;
            EXPECT_NE(GetButtonStateSurface(bar->m_second, state), nullptr) << state;
        }
        for (int k = 0; k < 3; ++k) {
            ASSERT_NE(bar->m_thumb->m_pieces[k], nullptr) << k;
            ASSERT_NE(bar->m_track->m_pieces[k], nullptr) << k;
        }
        // The composed thumb shows its cap: not clear at its first pixel row's middle.
        bar->m_total = 100;
        bar->m_page = 10;
        bar->Refresh();
        const CQorvuSurface* thumb = bar->m_thumb->m_composed;
        ASSERT_NE(thumb, nullptr);
        EXPECT_EQ(thumb->Width(), bar->m_thumb->m_w);
        EXPECT_NE(thumb->Pixels()[0] >> 24, 0u);
    }
    EXPECT_TRUE(IsImageSetLoaded(83));
    down.ReleaseParts();
    across.ReleaseParts();
    EXPECT_FALSE(IsImageSetLoaded(83));
}

// A dialog's buttons are destroyed at its close and again at its end: the plates' set is given back
// once. Given back twice, it went from under another open dialog, whose plates turned blank and,
// hit by their pictures' alpha, took no clicks.
TEST_F(WidgetDataTest, ADialogDestroyingItsButtonsTwiceGivesThePlatesBackOnce)
{
    constexpr int kPlateSet = 83;
    ASSERT_EQ(LoadImageSet(kPlateSet), 1); // the dialog underneath
    const int held = GetImageSetReferenceCount(kPlateSet);
    {
        CQorvuDialog dialog;
        DialogSetup setup;
        InitDialogSetup(&setup);
        setup.allocator = ovgl::GetRootAllocator();
        dialog.Setup(setup);
        dialog.m_dialogOptions = CQorvuDialog::kFirstButton | CQorvuDialog::kSecondButton;
        dialog.CreateButtons();
        EXPECT_EQ(GetImageSetReferenceCount(kPlateSet), held + 1);
        dialog.DestroyButtons();
        dialog.DestroyButtons();
        EXPECT_EQ(GetImageSetReferenceCount(kPlateSet), held);
        dialog.CreateButtons(); // made again, held again
        EXPECT_EQ(GetImageSetReferenceCount(kPlateSet), held + 1);
        dialog.DestroyButtons();
    }
    EXPECT_EQ(GetImageSetReferenceCount(kPlateSet), held);
    EXPECT_TRUE(IsImageSetLoaded(kPlateSet));
    ReleaseImageSet(kPlateSet);
}

TEST_F(WidgetDataTest, SliderPartsAndButtonsShowTheirPictures)
{
    CView parent;
    CSliderView slider;
    ASSERT_EQ(slider.Create(nullptr, 40, 10, &parent, Rect{0, 0, 500, 36}), 1);
    for (int state = 0; state < CQorvuButton::kStateCount; ++state) {
        EXPECT_NE(GetButtonStateSurface(slider.m_minus, state), nullptr) << state;
        EXPECT_NE(GetButtonStateSurface(slider.m_plus, state), nullptr) << state;
    }
    // Each piece has pixels: the track at its middle, the fill and thumb at their first pixel.
    for (int part = 0; part < CSliderView::kPartCount; ++part) {
        const CQorvuSurface* piece = slider.m_pieces[part];
        ASSERT_NE(piece, nullptr) << part;
        EXPECT_NE(piece->Pixels()[18 * piece->Pitch() + 4] >> 24, 0u) << part;
    }
    slider.ReleaseParts();
}

// --- Sub-command menu -------------------------------------------------------------------------------

TEST_F(WidgetDataTest, SubCommandMenuShowsItsFrameAndRowLooks)
{
    const char* const texts[] = {"進軍", "募兵", "撤退"};
    SubCommandRequest request;
    InitSubCommandRequest(&request);
    request.texts = texts;
    request.entryCount = 3;
    request.flags = SubCommandFlag::kCancelRow;
    CSubCommandWindow menu;
    menu.Create(&request, nullptr, ovgl::GetRootAllocator());
    ASSERT_TRUE(menu.IsOpen());
    // The frame: an opaque rim at the edge and a panel inside, drawn over the whole window.
    const CQorvuSurface* frame = menu.m_background;
    ASSERT_NE(frame, nullptr);
    EXPECT_GE(frame->Pixels()[0] >> 24, 0xF0u);
    EXPECT_NE(frame->Pixels()[(menu.m_h / 2) * frame->Pitch() + menu.m_w / 2] >> 24, 0u);
    EXPECT_FALSE(IsImageSetLoaded(79)) << "held only while the frame is drawn";
    EXPECT_TRUE(IsImageSetLoaded(6));
    // Every row and the cancel row show a framed look in every state.
    for (CSubCmdStrButton* row : {menu.m_rows[0], menu.m_rows[2], menu.m_cancelRow}) {
        const CQorvuStrButton* button = row->GetTextButton();
        for (int state = 0; state < CQorvuButton::kStateCount; ++state) {
            const CQorvuSurface* look = button->m_stateSurfaces[state];
            ASSERT_NE(look, nullptr) << state;
            EXPECT_NE(look->Pixels()[(look->Height() / 2) * look->Pitch() + 1] >> 24, 0u) << state;
        }
    }
    menu.Close();
    EXPECT_FALSE(IsImageSetLoaded(6));
}

// --- Announcement and guide pictures -------------------------------------------------------------

// The pictures come from the default data in their real sizes; a fade runs its 500 ms on the
// clock that idles forward one millisecond a frame.
TEST_F(WidgetDataTest, AnnouncementAndGuidePicturesShowInTheirPlacesAndTheirSizes)
{
    host::headless::SetIdleClockStep(1); // the fades wait on the clock
    ASSERT_EQ(CreateSharedDecodeSurfaces(ovgl::GetRootAllocator(), Size{576, 432}, Size{532, 400}), 1);
    CQorvuSprite sprite;
    for (int picture = 0; picture <= 8; ++picture) {
        FadeInAnnouncementPicture(picture, &sprite);
        ASSERT_NE(sprite.GetManager(), nullptr) << "announcement " << picture << " decodes";
        EXPECT_EQ(sprite.m_w, 576);
        EXPECT_EQ(sprite.m_h, 432);
        const CQorvuSurface* shown = sprite.m_desc.source;
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->Pixels()[(shown->Height() / 2) * shown->Pitch() + shown->Width() / 2] >> 24, 0xFFu)
            << "announcement " << picture << " is opaque at its centre";
        UnlinkOverlaySprite(&sprite);
    }
    const Rect place = GetGuidePictureRect();
    for (int index : {0, 24, 25, 35, 36}) {
        ShowGuidePicture(&sprite, index);
        ASSERT_NE(sprite.GetManager(), nullptr) << "guide picture " << index << " decodes";
        EXPECT_EQ(sprite.m_x, place.x);
        EXPECT_EQ(sprite.m_y, place.y);
        EXPECT_EQ(sprite.m_w, 532);
        EXPECT_EQ(sprite.m_h, 400);
        EXPECT_EQ(sprite.m_desc.tint, 0x40404040u) << "faded fully in";
    }
    ShowGuidePicture(&sprite, 37); // only takes the shown picture away
    EXPECT_EQ(sprite.GetManager(), nullptr);
    ShowGuidePicture(&sprite, -1);
    EXPECT_EQ(sprite.GetManager(), nullptr);
    DestroySharedDecodeSurfaces();
}

// What the window showed at each present: a point of the capture title's plaque and one of the
// band beside it.
std::vector<uint32_t> s_titleSeen, s_bandSeen;
std::vector<int> s_spritesSeen;
host::WindowHandle s_observed = nullptr;

void SeeCapture(host::WindowHandle window)
{
    if (window == s_observed) {
        s_titleSeen.push_back(host::headless::FramePixel(window, 66, 240));
        s_bandSeen.push_back(host::headless::FramePixel(window, 5, 240));
        s_spritesSeen.push_back(GetTopScreen()->CountSprites());
    }
}

int Brightness(uint32_t pixel)
{
    return int((pixel >> 16) & 0xFF) + int((pixel >> 8) & 0xFF) + int(pixel & 0xFF);
}

// On the 640 x 480 window the band (1280 x 448) and the title (588 x 296) are centred; the title
// starts at twice its colours and eases down to its own, then both go.
TEST_F(WidgetDataTest, TheCapturePictureShowsTheBandAndTheEasingTitleThenTakesThemAway)
{
    host::headless::SetIdleClockStep(1);
    ASSERT_EQ(CreateSharedDecodeSurfaces(ovgl::GetRootAllocator()), 1);
    s_titleSeen.clear();
    s_bandSeen.clear();
    s_spritesSeen.clear();
    s_observed = m_window;
    host::headless::SetPresentObserver(SeeCapture);
    const uint32_t before = host::headless::FramePixel(m_window, 66, 240);
    const int spritesBefore = GetTopScreen()->CountSprites();
    EXPECT_EQ(ShowCityCapturePicture(), 1);
    const size_t shownFrames = s_titleSeen.size();
    host::headless::SetPresentObserver(nullptr);
    EXPECT_FALSE(IsImageSetLoaded(kCaptureImageSet)) << "its image set is released";
    ASSERT_GT(shownFrames, 2000u) << "the 2,000 ms ease and the wait, one millisecond a frame";
    EXPECT_NE(s_bandSeen.front(), before) << "the band is shown";
    EXPECT_GT(Brightness(s_titleSeen.front()), Brightness(s_titleSeen[shownFrames - 1]) + 20)
        << "the title starts brighter than it ends";
    ASSERT_FALSE(s_spritesSeen.empty());
    EXPECT_EQ(s_spritesSeen.front(), spritesBefore + 2) << "the band and the title";
    EXPECT_EQ(GetTopScreen()->CountSprites(), spritesBefore) << "both are taken away";
    DestroySharedDecodeSurfaces();
}

TEST(GuidePictureTest, IndicesMapToTheirThreeResourceRanges)
{
    struct Case {
        int index, resource;
    };
    for (const Case& c :
         {Case{0, 1313}, Case{24, 1337}, Case{25, 481}, Case{35, 491}, Case{36, 511}, Case{37, -1}, Case{-1, -1}}) {
        EXPECT_EQ(GetGuidePictureResourceId(c.index), c.resource) << c.index;
    }
}

} // namespace
