/*
 * Runs real dialogs on the headless host and checks their layout, results, sounds, dimming and
 * background surfaces. Scripted UI hooks record what a dialog asks of the rest of the program in
 * file-level lists, which SetUp empties for each test. Build prepares a dialog, ClickAt queues
 * dated mouse input, and RunWithInput enters the modal loop that consumes it, so clicks have to be
 * queued before the loop starts. Tests that need to look between frames use Open, FrameStep and
 * Close instead.
 */
#include "ui/view/dialog.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "blit/surface.h"
#include "host/clock.h"
#include "host/events.h"
#include "host/headless/headless.h"
#include "host/window.h"
#include "ovgl/memory_allocator.h"
#include "ovgl/system.h"
#include "platform/frame_step.h"
#include "ui/draw/shared_surfaces.h"
#include "ui/sprite/image_sprite.h"
#include "ui/sprite/screen_effect.h"
#include "ui/tests/display_fixture.h"
#include "ui/tests/scripted_ui_port.h"
#include "ui/view/display_manager.h"
#include "ui/view/modal_loop.h"
#include "ui/widget/image_button.h"

namespace {

// The hooks append in call order, so a test can compare a whole sequence and notice an extra or
// missing call.
std::vector<int> s_sounds;
std::vector<int> s_helpTopics;
std::vector<int> s_dialogIds;
// Read by the hook at the time of the call, so a test may change it after the dialog is built.
int s_pickDepth = 0;

class DialogTest : public DisplayTest {
protected:
    void SetUp() override
    {
        DisplayTest::SetUp();
        ResetModalLoops();
        InstallScriptedUiPort();
        ResetSharedSurfacePool();
        m_display = MakeDisplay();
        ASSERT_NE(m_display, nullptr);
        // MakeDisplay does not activate the window, so the message is sent here, once the display
        // exists.
        host::SendMessage(m_window, WM_ACTIVATE, WA_ACTIVE, 0);
        ASSERT_EQ(CreateSharedDecodeSurfaces(ovgl::GetRootAllocator(), Size{1280, 720}, Size{1280, 720}), 1);
        s_sounds.clear();
        s_helpTopics.clear();
        s_dialogIds.clear();
        s_pickDepth = 0;
        CScriptedUiPort& hooks = ScriptedUi();
        hooks.onSound = [](int id) { s_sounds.push_back(id); };
        hooks.onHelp = [](int topic, CView*, int, ovgl::IMemoryAllocator*) {
            s_helpTopics.push_back(topic);
            SetModalResult(0); // the test's way out of the loop
        };
        hooks.onPushDialog = [](int id) { s_dialogIds.push_back(id); };
        // Removals go in the same list as pushes but below -100, which keeps their order visible:
        // dialog 12 is pushed as 12 and removed as -100 - 12 = -112.
        hooks.onRemoveDialog = [](int id) { s_dialogIds.push_back(-100 - id); };
        hooks.pickDepthOf = [] { return s_pickDepth; };
    }
    void TearDown() override
    {
        DestroySharedDecodeSurfaces();
        InstallScriptedUiPort();
        ResetModalLoops();
        DisplayTest::TearDown();
    }
    // A 600 x 300 dialog on the 640 x 480 screen: area {0, 0, 640, 480}, dialog at (20, 90), the lower
    // banner at (140, 392), OK at (247, 399), cancel at (317, 399).
    void Build(CQorvuDialog& dialog, uint32_t options, int helpTopic = -1)
    {
        DialogSetup setup;
        InitDialogSetup(&setup);
        setup.allocator = ovgl::GetRootAllocator();
        setup.width = 600;
        setup.height = 300;
        setup.dialogId = 12;
        dialog.Setup(setup);
        // Set ahead of BuildFrame and CreateButtons, so that both work from the options and help
        // topic of this test.
        dialog.m_dialogOptions = options;
        dialog.m_helpTopic = helpTopic;
        dialog.BuildFrame();
        dialog.CreateButtons();
    }
    // DoModal does not return until something ends the loop, so the input that ends it must
    // already be queued. The buttons made by Build are destroyed here, which means a dialog is run
    // once per Build.
    int32_t RunWithInput(CQorvuDialog& dialog)
    {
        const int32_t r = dialog.DoModal();
        dialog.DestroyButtons();
        return r;
    }
    // The move comes first so that the pointer is on the target when the button goes down. One
    // click spans 4 ms, at, at + 2 and at + 4, so clicks queued 20 ms apart do not overlap.
    static void ClickAt(int x, int y, uint32_t at, bool right = false)
    {
        host::headless::PushMouse(WM_MOUSEMOVE, x, y, 0, at);
        host::headless::PushMouse(right ? WM_RBUTTONDOWN : WM_LBUTTONDOWN, x, y, 0, at + 2);
        host::headless::PushMouse(right ? WM_RBUTTONUP : WM_LBUTTONUP, x, y, 0, at + 4);
    }
    // Effect 0 of the top layer, looked up on each call. Its m_nesting counts the begins still
    // open.
    CQorvuScreenEffect& Dim() { return m_display->GetTopScreen()->GetScreenEffect(0); }

    CQorvuDisplayManager* m_display = nullptr;
};

TEST_F(DialogTest, TheFrameLaysOutBannersButtonsAndNarrationOnA720Screen)
{
    // Changes the size the layout is computed for; the fixture's window was made 640 x 480.
    m_display->SetScreenSize(1280, 720);
    CQorvuDialog dialog;
    DialogSetup setup;
    InitDialogSetup(&setup);
    EXPECT_EQ(setup.priority, 0x50000u);
    EXPECT_EQ(setup.width, 1024);
    EXPECT_EQ(setup.idBase, 1024);
    EXPECT_EQ(setup.dialogId, -1);
    setup.allocator = ovgl::GetRootAllocator();
    setup.height = 432;
    dialog.Setup(setup);
    EXPECT_EQ(dialog.m_areaRect.h, 720);
    // Centred with the default width: (1280 - 1024) / 2 = 128 across and (720 - 432) / 2 = 144
    // down.
    EXPECT_EQ(dialog.m_dialogRect.x, 128);
    EXPECT_EQ(dialog.m_dialogRect.y, 144);
    const Rect upper = GetBannerRectAbove(dialog.m_dialogRect, 0);
    EXPECT_EQ(upper.x, 460);
    EXPECT_EQ(upper.y, 47);
    // The dialog ends at 144 + 432 = 576, so the lower banner begins 14 pixels beneath it.
    EXPECT_EQ(GetBannerRectBelow(dialog.m_dialogRect, 0).y, 590);
    dialog.m_dialogOptions = CQorvuDialog::kFirstButton | CQorvuDialog::kSecondButton;
    dialog.BuildFrame();
    // The first button is 7 below the top of the lower banner, 590 + 7 = 597, and the second is 70
    // to its right, 567 + 70 = 637. Build's smaller layout has the same steps: 392 + 7 = 399 and
    // 247 + 70 = 317.
    EXPECT_EQ(dialog.m_buttonRects[0].x, 567);
    EXPECT_EQ(dialog.m_buttonRects[0].y, 597);
    EXPECT_EQ(dialog.m_buttonRects[1].x, 637);
    EXPECT_EQ(dialog.m_narrationRect.x, 702);
    EXPECT_EQ(dialog.m_narrationRect.y, 605);
    EXPECT_EQ(dialog.m_backgroundSlot, 1) << "surface 1 first without a preference";
    // The dialog holds the input before Open is called; Close is what gives it up.
    EXPECT_EQ(m_display->GetInputRoot(), &dialog);
    dialog.Open();
    dialog.Close();
    EXPECT_EQ(m_display->GetInputRoot(), nullptr);
    EXPECT_EQ(dialog.m_backgroundSlot, -1);
}

TEST_F(DialogTest, OkReturnsOneAndARightClickCancelsWithItsSound)
{
    // The fixture starts with a clock that stands still on idle waits. Moving it 1 ms each time
    // lets the loop reach the clicks dated 20 ms ahead.
    host::headless::SetIdleClockStep(1);
    CQorvuDialog dialog;
    Build(dialog, CQorvuDialog::kFirstButton | CQorvuDialog::kSecondButton);
    ASSERT_NE(dialog.m_buttons[0], nullptr);
    // The default idBase of 1024 plus 0x10000, for the button at index 0.
    EXPECT_EQ(dialog.m_buttons[0]->m_id, 1024 + 0x10000);
    EXPECT_EQ(dialog.m_buttons[1]->m_pressSound, 3);
    // Inside the OK button, whose corner is at (247, 399).
    ClickAt(250, 410, host::TimeGetTime() + 20);
    EXPECT_EQ(RunWithInput(dialog), 1);
    EXPECT_EQ(s_sounds, (std::vector<int>{1})) << "the OK press";
    // One push followed by one removal, so the dialog was registered once and taken off again.
    EXPECT_EQ(s_dialogIds, (std::vector<int>{12, -112}));

    CQorvuDialog second;
    Build(second, CQorvuDialog::kFirstButton | CQorvuDialog::kSecondButton);
    // Drops the OK press of the first dialog, which would otherwise stand ahead of the cancel
    // sound.
    s_sounds.clear();
    ClickAt(600, 20, host::TimeGetTime() + 20, true); // anywhere, outside every child
    EXPECT_EQ(RunWithInput(second), 0);
    // The same sound as the cancel button's m_pressSound, though the button itself was not
    // clicked.
    EXPECT_EQ(s_sounds, (std::vector<int>{3}));

    CQorvuDialog picking; // while a pick is active a right click confirms
    Build(picking, CQorvuDialog::kFirstButton | CQorvuDialog::kSecondButton);
    s_pickDepth = 2;
    ClickAt(600, 20, host::TimeGetTime() + 20, true);
    EXPECT_EQ(RunWithInput(picking), 1);
}

TEST_F(DialogTest, ClicksOutsideTheChildrenStopAtTheDialogAndTheHelpButtonOpensHelp)
{
    host::headless::SetIdleClockStep(1);
    CQorvuDialog dialog;
    Build(dialog, CQorvuDialog::kFirstButton, 77); // no cancel button: a right click does nothing
    ASSERT_NE(dialog.m_buttons[CQorvuDialog::kButtonHelp], nullptr);
    const Rect help = dialog.m_buttons[CQorvuDialog::kButtonHelp]->GetAbsoluteRect();
    EXPECT_EQ(help.w, 48);
    const uint32_t now = host::TimeGetTime();
    // Three clicks in a fixed order: a right click with no cancel button to answer it, a left
    // click outside the dialog, and the help button. Had either of the first two ended the loop,
    // the help topic would not have been recorded.
    ClickAt(600, 20, now + 20, true);
    ClickAt(5, 5, now + 40);
    ClickAt(help.x + 10, help.y + 10, now + 60);
    EXPECT_EQ(RunWithInput(dialog), 0) << "the loop ended by the help hook, the dialog result untouched";
    EXPECT_EQ(s_helpTopics, (std::vector<int>{77}));
    EXPECT_TRUE(s_sounds == (std::vector<int>{1})) << "only the help button's press sound";
}

TEST_F(DialogTest, HoveringANarrationButtonShowsTheNarrationBar)
{
    CQorvuDialog dialog;
    Build(dialog, CQorvuDialog::kFirstButton | CQorvuDialog::kSecondButton);
    dialog.m_buttons[0]->SetNarrations("決定する", nullptr);
    // Opened without a modal loop, so the test decides when each frame runs and can look at the
    // bar between two of them.
    dialog.Open();
    ASSERT_NE(dialog.m_narrationImage, nullptr);
    EXPECT_FALSE(dialog.m_narrationImage->IsVisible());
    // Over the OK button. One FrameStep is enough both to deliver the move and to show the bar;
    // the move to (600, 20) later leaves every button and hides it again.
    host::headless::PushMouse(WM_MOUSEMOVE, 250, 410);
    FrameStep();
    EXPECT_TRUE(dialog.m_narrationImage->IsVisible());
    EXPECT_TRUE(dialog.m_narrationText->IsVisible());
    host::headless::PushMouse(WM_MOUSEMOVE, 600, 20);
    FrameStep();
    EXPECT_FALSE(dialog.m_narrationImage->IsVisible());
    dialog.Close();
    dialog.DestroyButtons();
}

TEST_F(DialogTest, NestedDialogsDimOnceAndOnlyTheirOwnDimEnds)
{
    CQorvuDialog outer, inner, plain;
    Build(outer, CQorvuDialog::kFirstButton);
    outer.Open();
    EXPECT_EQ(Dim().m_nesting, 1);
    Build(inner, CQorvuDialog::kFirstButton);
    inner.Open();
    EXPECT_EQ(Dim().m_nesting, 2) << "counted up, not darkened twice";
    // Inner dialogs are closed before outer ones; the input then returns to the dialog that held
    // it before.
    inner.Close();
    inner.DestroyButtons();
    EXPECT_EQ(Dim().m_nesting, 1) << "the outer dim stays";
    EXPECT_EQ(m_display->GetInputRoot(), &outer);

    Build(plain, CQorvuDialog::kFirstButton | CQorvuDialog::kNoDim);
    plain.Open();
    plain.Close();
    plain.DestroyButtons();
    // Its Close has to skip the dim as its Open did. Ending it anyway would take the count from 1
    // to 0 and brighten the screen under the outer dialog.
    EXPECT_EQ(Dim().m_nesting, 1) << "a dialog without dim does not end the outer dialog's";
    outer.Close();
    outer.DestroyButtons();
    EXPECT_EQ(Dim().m_nesting, 0);
}

TEST_F(DialogTest, TheSharedSurfacesAreLentHighFirstAndTheAreaFollowsTheScreen)
{
    SharedSurfacePool& pool = GetSharedSurfacePool();
    int slots[4];
    for (int& slot : slots) {
        // A preference of 1 hands out the highest free surface first, 2, 1, 0, and then -1 when
        // none is left. A preference of 0, tried further down, starts at surface 1.
        AcquireSharedSurface(&slot, pool, 1);
    }
    EXPECT_EQ(slots[0], 2);
    EXPECT_EQ(slots[1], 1);
    EXPECT_EQ(slots[2], 0);
    EXPECT_EQ(slots[3], -1);
    CQorvuDialog starved; // every surface lent: the dialog is shown without background
    Build(starved, CQorvuDialog::kFirstButton);
    EXPECT_EQ(starved.m_backgroundSurface, nullptr);
    starved.Open();
    starved.Close();
    starved.DestroyButtons();
    int none = -1;
    // Giving back a slot of -1 must leave the counts alone. The starved dialog is covered too: the
    // sum is still 3 after it was opened and closed.
    ReleaseSharedSurface(pool, &none);
    EXPECT_EQ(pool.inUse[0] + pool.inUse[1] + pool.inUse[2], 3u);
    for (int& slot : slots) {
        ReleaseSharedSurface(pool, &slot);
    }
    EXPECT_EQ(pool.inUse[0] + pool.inUse[1] + pool.inUse[2], 0u);
    int slot = -1;
    AcquireSharedSurface(&slot, pool, 0);
    EXPECT_EQ(slot, 1);
    ReleaseSharedSurface(pool, &slot);

    // Made over memory that held other pixels: each surface is clear when it is first handed out,
    // whichever way that is.
    DestroySharedDecodeSurfaces();
    // Room for three surfaces of 1280 * 720 * 4 = 3686400 bytes and 64 KB over. The 0xAB filling
    // makes a pixel that was not cleared differ from 0.
    std::vector<uint8_t> region(size_t(1280) * 720 * 4 * 3 + (1u << 16), 0xAB);
    ovgl::CMemoryAllocator arena;
    arena.Initialize(region.data(), region.size(), 4, 4, 16);
    // Installed after the surfaces from SetUp are gone and before the new ones are made, so that
    // the new pixels come from the filled arena and are freed to it.
    InstallSurfaceAllocatorCalls({[](ovgl::IMemoryAllocator* allocator, size_t bytes) {
                                      return allocator->AllocAligned(bytes, 64, &ovgl::kProgramRecord);
                                  },
                                  [](ovgl::IMemoryAllocator* allocator, void* block) { allocator->Free(block); }});
    ASSERT_EQ(CreateSharedDecodeSurfaces(&arena, Size{1280, 720}, Size{1280, 720}), 1);
    // The row pointer is to 32-bit pixels, so the pitch counts pixels here, not bytes. Pixels
    // between the width and the pitch are not looked at.
    auto allClear = [](const CQorvuSurface* s) {
        for (int y = 0; y < s->Height(); ++y) {
            const uint32_t* row = s->Pixels() + size_t(y) * size_t(s->Pitch());
            if (!std::all_of(row, row + s->Width(), [](uint32_t p) { return p == 0; })) {
                return false;
            }
        }
        return true;
    };
    AcquireSharedSurface(&slot, pool, 1);
    ASSERT_EQ(slot, 2);
    EXPECT_TRUE(allClear(GetSharedDecodeSurface(2))) << "lent";
    ReleaseSharedSurface(pool, &slot);
    // Surfaces 1 and 0 have not been lent since they were made, so this checks the clearing on the
    // other way out, by number.
    EXPECT_TRUE(allClear(GetSharedDecodeSurface(1))) << "asked for by number";
    EXPECT_TRUE(allClear(GetSharedDecodeSurface(0)));
    DestroySharedDecodeSurfaces(); // before the arena goes
    ResetSurfaceAllocatorCalls();

    struct AreaCase {
        int w, h;
        Rect area;
    };
    // On the two tallest screens the area is 899 high and centred, with halves cut off: (1080 -
    // 899) / 2 = 90 and (1200 - 899) / 2 = 150. The smaller screens are used whole.
    for (const AreaCase& c : {AreaCase{1024, 576, {0, 0, 1024, 576}}, AreaCase{1280, 720, {0, 0, 1280, 720}},
                              AreaCase{1920, 1080, {0, 90, 1920, 899}}, AreaCase{1920, 1200, {0, 150, 1920, 899}},
                              AreaCase{640, 480, {0, 0, 640, 480}}}) {
        const Rect r = ComputeDialogAreaFor(c.w, c.h);
        EXPECT_EQ(r.y, c.area.y) << c.h;
        EXPECT_EQ(r.w, c.area.w) << c.h;
        EXPECT_EQ(r.h, c.area.h) << c.h;
    }
}

} // namespace

namespace {

// A tall dialog over an allocator that has no block for its frame still gets the frame, from the
// short-lived working arena; without that the dialog showed no frame at all.
TEST_F(DialogTest, AFrameTooLargeForTheDialogsAllocatorComesFromTheWorkingArena)
{
    InstallSurfaceAllocatorCalls({[](ovgl::IMemoryAllocator* allocator, size_t bytes) {
                                      return allocator->AllocAligned(bytes, 64, &ovgl::kProgramRecord);
                                  },
                                  [](ovgl::IMemoryAllocator* allocator, void* block) { allocator->Free(block); }});
    // 1048576 bytes, while the frame's pixels alone take 1184 * 300 * 4 = 1420800, so the dialog's
    // heap cannot hold them. The 4 MB working arena can.
    std::vector<uint8_t> small(size_t(1) << 20);
    ovgl::CMemoryAllocator dialogHeap;
    dialogHeap.Initialize(small.data(), small.size(), 4, 4, 16);
    std::vector<uint8_t> working(size_t(4) << 20);
    ovgl::CSafeMemoryAllocator* scratch = ovgl::GetMemoryArena(2);
    scratch->Initialize(working.data(), working.size(), 4, 4, 16);
    {
        // The inner scope destroys the dialog while both heaps still exist, so the heap checks
        // after it see what its destruction gave back.
        CQorvuDialog dialog;
        DialogSetup setup;
        InitDialogSetup(&setup);
        setup.allocator = &dialogHeap;
        setup.width = 600;
        setup.height = 300; // a 1184 x 300 frame: more than the dialog's 1 MB
        dialog.Setup(setup);
        dialog.BuildFrame();
        // The peak mark remembers the frame after it is freed, and the count of used blocks shows
        // that it was freed.
        EXPECT_GE(scratch->GetPeakMark(), size_t(1184) * 300 * 4) << "the frame came from the working arena";
        EXPECT_EQ(scratch->CountUsedBlocks(), 0) << "the frame lives only while it is copied";
        dialog.Open();
        dialog.Close();
    }
    // The surface and its pixels both: its object, from the dialog's heap, was given back to the
    // working arena, which laid a block of one heap in the other's bins.
    EXPECT_TRUE(static_cast<ovgl::CMemoryAllocator*>(scratch->GetUnlocked())->CheckHeap());
    EXPECT_TRUE(dialogHeap.CheckHeap());
    // The arena is shared by the whole process and outlives this test's vector, so it has to let
    // go of the block before the vector is freed.
    scratch->DetachBlock();
    // Put back before TearDown, which destroys the shared surfaces SetUp made without these calls.
    ResetSurfaceAllocatorCalls();
}

} // namespace
