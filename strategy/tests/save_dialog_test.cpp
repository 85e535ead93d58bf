// The save dialog by mouse and keyboard on the headless host: a slot is clicked, a comment typed
// and confirmed, the game is written, and loading that slot brings the saved world back.
#include "strategy/commands/save_dialog.h"

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/game.h"
#include "game/game_flow.h"
#include "game/game_ports.h"
#include "game/save_file.h"
#include "game/save_slot_texts.h"
#include "game/tests/game_fixture.h"
#include "game/tests/scripted_game_ports.h"
#include "host/clock.h"
#include "host/display.h"
#include "host/events.h"
#include "host/headless/headless.h"
#include "host/process.h"
#include "host/window.h"
#include "ovgl/memory_allocator.h"
#include "ovgl/system.h"
#include "platform/display_checks.h"
#include "platform/main_window.h"
#include "platform/message_pump.h"
#include "platform/resources/resource_pack.h"
#include "platform/resources/resource_streams.h"
#include "platform/shell_display.h"
#include "strategy/commands/force_map_geometry.h"
#include "ui/draw/shared_surfaces.h"
#include "ui/image/image_set_cache.h"
#include "ui/tests/display_fixture.h"
#include "ui/tests/scripted_ui_port.h"
#include "ui/view/display_manager.h"
#include "ui/view/modal_loop.h"
#include "ui/view/view_objects.h"
#include "ui/widget/ime_input.h"
#include "ui/widget/param_view.h"
#include "ui/widget/str_button.h"
#include "world/city.h"
#include "world/force_colors.h"
#include "world/game_data.h"
#include "world/tests/world_fixture.h"

namespace {

constexpr char kTypedComment[] = "遠征前";
const char* TypedCommentUtf8()
{
    return reinterpret_cast<const char*>(u8"遠征前");
}

std::string s_chosenFile;

class SaveDialogTest : public GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        m_display = OpenHeadlessDisplay(HeadlessScreen{});
        ASSERT_NE(m_display, nullptr);
        InstallScriptedUiPort();
        ResetSharedSurfacePool();
        ASSERT_EQ(CreateSharedDecodeSurfaces(ovgl::GetRootAllocator(), Size{1280, 800}, Size{1280, 800}), 1);
        BuildSmallWorld();
        s_chosenFile.clear();
    }
    void TearDown() override
    {
        DestroySharedDecodeSurfaces();
        InstallScriptedUiPort();
        ResetModalLoops();
        CloseHeadlessDisplay();
        GameTest::TearDown();
    }
    static void ClickAt(int x, int y, uint32_t at)
    {
        host::headless::PushMouse(WM_MOUSEMOVE, x, y, 0, at);
        host::headless::PushMouse(WM_LBUTTONDOWN, x, y, 0, at + 2);
        host::headless::PushMouse(WM_LBUTTONUP, x, y, 0, at + 4);
    }
    // The screen centre of slot button i of the page shown.
    static FieldPoint SlotButton(int i)
    {
        CSaveDlg probe;
        DialogSetup setup;
        InitDialogSetup(&setup);
        setup.width = 1024;
        setup.height = 389;
        probe.Setup(setup);
        return FieldPoint{probe.m_areaRect.x + probe.m_dialogRect.x + 20 + 280,
                          probe.m_areaRect.y + probe.m_dialogRect.y + 60 + 54 * i + 24};
    }
    static FieldPoint CommentButton(int n) // 0 決定, 1 戻る
    {
        return FieldPoint{(ScreenWidth() - CSaveImeDlg::kWidth) / 2 + 150 + 160 * n + 70,
                          (ScreenHeight() - CSaveImeDlg::kHeight) / 2 + 144 + 20};
    }
    // Clicks a slot, types the comment and answers the comment window; a right click afterwards
    // leaves the dialog should anything have been missed.
    static void ScriptSave(int slotButton, int answer)
    {
        const uint32_t now = host::TimeGetTime();
        const FieldPoint slot = SlotButton(slotButton);
        ClickAt(slot.x, slot.y, now + 100);
        host::headless::PushText(TypedCommentUtf8(), now + 300);
        // Enter ends the typing (while the field has the focus it takes every click).
        host::headless::PushKey(VK_RETURN, true, now + 400);
        host::headless::PushKey(VK_RETURN, false, now + 402);
        const FieldPoint button = CommentButton(answer);
        ClickAt(button.x, button.y, now + 500);
        if (answer == 0) {
            ClickAt(640, 400, now + 900); // the "saved" message
        }
        host::headless::PushMouse(WM_RBUTTONDOWN, 10, 10, 0, now + 3000);
        host::headless::PushMouse(WM_RBUTTONUP, 10, 10, 0, now + 3002);
    }

    CQorvuDisplayManager* m_display = nullptr;
};

TEST_F(SaveDialogTest, ASlotSavedWithATypedCommentLoadsBackTheSavedWorld)
{
    ASSERT_FALSE(IsSaveSlotValid(2));
    GetCity(3)->SetTroops(12'345);
    EnumerateSaveSlots();
    ScriptSave(2, 0);
    EXPECT_EQ(RunSaveSlotDialog(), 1);
    ASSERT_TRUE(IsSaveSlotValid(2));
    EXPECT_STREQ(GetSaveSlotEntry(2).header.GetComment(), kTypedComment);
    EXPECT_EQ(GetMostRecentSaveSlot(), 2);

    // Through the load of the main screen, with the save list answering with that slot's file.
    GetCity(3)->SetTroops(1);
    s_chosenFile = MakeSaveSlotName(2);
    CScriptedStartMenus menus;
    menus.saveFiles.push_back(s_chosenFile);
    SetStartMenus(&menus);
    ASSERT_EQ(LoadGameFromSlot(nullptr), 1);
    EXPECT_EQ(GetCity(3)->GetTroops(), 12'345);
}

// The comment window stands on a plate of its own: under its title, question and field nothing of
// the slot rows behind it shows through.
TEST_F(SaveDialogTest, TheCommentWindowHasAnOpaquePlateUnderItsTexts)
{
    CSaveImeDlg comment;
    comment.Create(ovgl::GetRootAllocator(), 0x1000, SaveCommentRecord{}, "question");
    ASSERT_NE(comment.m_sprite, nullptr);
    const CQorvuSurface* plate = comment.m_sprite->m_desc.source;
    ASSERT_NE(plate, nullptr);
    ASSERT_EQ(plate->Width(), CSaveImeDlg::kWidth);
    ASSERT_EQ(plate->Height(), CSaveImeDlg::kHeight);
    EXPECT_LT(comment.m_priority, comment.m_title->m_priority) << "the plate is under the texts";
    for (const CView* row : {static_cast<const CView*>(comment.m_title), static_cast<const CView*>(comment.m_question),
                             static_cast<const CView*>(comment.m_field)}) {
        ASSERT_NE(row, nullptr);
        const Rect r = row->GetRect();
        for (int x = r.x + 8; x < r.x + r.w - 8; x += 16) {
            const uint32_t pixel = plate->Pixels()[(r.y + r.h / 2) * plate->Width() + x];
            ASSERT_EQ(pixel >> 24, 0xFFu) << "at " << x << ", " << r.y + r.h / 2;
        }
    }
    comment.ReleaseSprite();
}

// Typed without Enter, the field still holds the focus when the pointer goes to 決定: the first
// click there only ends the entry (the parents see a click on nothing), the next one saves, and the
// typed comment survives the click that ended it.
TEST_F(SaveDialogTest, TheFirstClickOnConfirmAfterTypingEndsTheEntryTheNextSaves)
{
    struct Case {
        int confirmClicks;
        bool saved;
    };
    for (const Case& c : {Case{1, false}, Case{2, true}}) {
        SCOPED_TRACE(c.confirmClicks);
        const int slot = c.confirmClicks;
        EnumerateSaveSlots();
        ASSERT_FALSE(IsSaveSlotValid(slot));
        uint32_t at = host::TimeGetTime() + 100;
        const FieldPoint slotButton = SlotButton(slot);
        ClickAt(slotButton.x, slotButton.y, at);
        host::headless::PushText(TypedCommentUtf8(), at += 200);
        const FieldPoint confirm = CommentButton(0);
        for (int i = 0; i < c.confirmClicks; ++i) {
            ClickAt(confirm.x, confirm.y, at += 200);
        }
        if (c.saved) {
            ClickAt(640, 400, at += 400); // the "saved" message
        } else {
            // 戻る by a right click on the comment window, then out of the save dialog.
            host::headless::PushMouse(WM_RBUTTONDOWN, confirm.x, confirm.y - 60, 0, at += 400);
            host::headless::PushMouse(WM_RBUTTONUP, confirm.x, confirm.y - 60, 0, at + 2);
        }
        host::headless::PushMouse(WM_RBUTTONDOWN, 10, 10, 0, at += 2000);
        host::headless::PushMouse(WM_RBUTTONUP, 10, 10, 0, at + 2);
        EXPECT_EQ(RunSaveSlotDialog(), c.saved ? 1 : 0);
        ASSERT_EQ(IsSaveSlotValid(slot), c.saved);
        if (c.saved) {
            EXPECT_STREQ(GetSaveSlotEntry(slot).header.GetComment(), kTypedComment);
        }
    }
}

TEST_F(SaveDialogTest, GoingBackFromTheCommentWritesNothing)
{
    EnumerateSaveSlots();
    ScriptSave(0, 1);
    EXPECT_EQ(RunSaveSlotDialog(), 0);
    EXPECT_FALSE(IsSaveSlotValid(0));
}

TEST_F(SaveDialogTest, APageChangeSlidesTheOldRowOutAndTheNewOneIn)
{
    EnumerateSaveSlots();
    CSaveDlg dialog;
    DialogSetup setup;
    InitDialogSetup(&setup);
    setup.allocator = ovgl::GetRootAllocator();
    setup.priority = 0x50000;
    setup.width = 1024;
    setup.height = 389;
    setup.idBase = 4096;
    dialog.Setup(setup);
    dialog.Open();
    ASSERT_NE(dialog.m_outgoingButtons[0], nullptr);
    ASSERT_NE(dialog.m_slotButtons[0], nullptr);
    ASSERT_EQ(dialog.m_page, 0);
    EXPECT_FALSE(dialog.m_outgoingButtons[0]->IsVisible());
    const Rect rest = dialog.m_slotButtons[0]->GetAbsoluteRect();

    dialog.SelectPage(1);
    // The old page's first slot leaves from where the row stood; the new page's comes from the right.
    EXPECT_TRUE(dialog.m_outgoingButtons[0]->IsVisible());
    EXPECT_EQ(dialog.m_outgoingButtons[0]->GetAbsoluteRect().x, rest.x);
    EXPECT_GT(dialog.m_slotButtons[0]->GetAbsoluteRect().x, rest.x);
    SaveSlotButtonTexts old;
    FormatSaveSlotButton(&old, 0);
    EXPECT_NE(std::strstr(dialog.m_outgoingButtons[0]->m_caption, old.number), nullptr);

    dialog.Animate(CSaveDlg::kSlideSeconds / 2);
    const int halfway = dialog.m_slotButtons[0]->GetAbsoluteRect().x;
    EXPECT_GT(halfway, rest.x);
    EXPECT_LT(dialog.m_outgoingButtons[0]->GetAbsoluteRect().x, rest.x);
    EXPECT_EQ(halfway - dialog.m_outgoingButtons[0]->GetAbsoluteRect().x, 600) << "the rows keep their distance";

    dialog.Animate(CSaveDlg::kSlideSeconds);
    EXPECT_EQ(dialog.m_slotButtons[0]->GetAbsoluteRect().x, rest.x);
    EXPECT_FALSE(dialog.m_outgoingButtons[0]->IsVisible());
    dialog.Close();
}

// The small map over the default data's pictures: a dot in the holder's colour, grey for none.
TEST_F(SaveDialogTest, TheSmallMapDotsEachCityInItsHoldersColour)
{
    constexpr int kArenas[] = {0, 1, 2, 3};
    constexpr size_t kArenaSizes[] = {1u << 20, 32u << 20, 32u << 20, 16u << 20};
    std::vector<uint8_t> blocks[std::size(kArenas)];
    for (size_t i = 0; i < std::size(kArenas); ++i) {
        blocks[i].assign(kArenaSizes[i], 0);
        ovgl::GetMemoryArena(kArenas[i])->Initialize(blocks[i].data(), kArenaSizes[i], 4, 4, 16);
    }
    const std::string folder =
        (std::filesystem::path(host::ExecutablePath()).parent_path().parent_path() / "data").string() + "/";
    SetResourcePackFolder(folder.c_str());
    ASSERT_EQ(CreateResourcePackManager(), 1);
    ASSERT_EQ(CreateResourcePreloadTable(), 1);
    ImageSetCache cache;
    UseImageSetCache(&cache, ovgl::GetMemoryArena(kImageSetArena));
    // The picture's own size (the save dialog), and the load page's 206 x 172 box, which the map
    // fills as far as its shape allows, centred, its dots moved with it.
    for (const Size box : {Size{0, 0}, Size{206, 172}}) {
        SCOPED_TRACE(box.w);
        CView parent;
        CSaveMiniMap map;
        ASSERT_EQ(map.Create(ovgl::GetRootAllocator(), 1, 0x50000, &parent, 0, 0, box.w, box.h), 1)
            << "pictures 1142 and 1143";
        const Rect at = map.MapRect();
        if (box.w > 0) {
            EXPECT_EQ(map.m_surface->Width(), box.w);
            EXPECT_EQ(map.m_surface->Height(), box.h);
            EXPECT_TRUE(at.w == box.w || at.h == box.h) << at.w << " x " << at.h;
            EXPECT_NEAR(double(at.w) / at.h, 1920.0 / 1200.0, 0.02) << "the map keeps its shape";
            EXPECT_EQ(at.x, (box.w - at.w) / 2);
            EXPECT_EQ(at.y, (box.h - at.h) / 2);
        } else {
            EXPECT_EQ(at.x, 0);
            EXPECT_EQ(at.y, 0);
            EXPECT_EQ(at.w, map.m_surface->Width());
        }
        SaveFileHeader header;
        for (int c = 0; c < kCityCount; ++c) {
            header.Bytes()[size_t(kSaveHdrCityOwners + c)] = uint8_t(int8_t(c == 0 ? 3 : -1));
        }
        map.Draw(&header);
        const auto pixel = [&](int city) {
            const int x = at.x + kCityMarkPoints[city].x * at.w / 1920,
                      y = at.y + kCityMarkPoints[city].y * at.h / 1200;
            return map.m_surface->Pixels()[size_t(y) * size_t(map.m_surface->Pitch()) + size_t(x)] & 0xFFFFFFu;
        };
        // The tint works in quarter steps: each channel within 4 of the colour.
        const auto near = [](uint32_t a, uint32_t b) {
            for (int shift = 0; shift < 24; shift += 8) {
                if (std::abs(int(a >> shift & 0xFF) - int(b >> shift & 0xFF)) > 4) {
                    return false;
                }
            }
            return true;
        };
        EXPECT_TRUE(near(pixel(0), GetForceColor(3, 0))) << std::hex << pixel(0);
        EXPECT_TRUE(near(pixel(1), 0x404040u)) << std::hex << pixel(1);
        map.ReleaseSprite();
    }
    ResetImageSetCache();
    ResetResourcePacks();
    SetResourcePackFolder(nullptr);
    for (int arena : kArenas) {
        ovgl::GetMemoryArena(arena)->DetachBlock();
    }
}

} // namespace
