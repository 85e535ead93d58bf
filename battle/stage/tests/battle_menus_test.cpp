// The delegation and function menus over the default data set, clicked through the headless host.
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include <gtest/gtest.h>

#include "battle/sim/action_states.h"
#include "battle/sim/battle_guidance.h"
#include "battle/sim/battle_hud.h"
#include "battle/sim/battle_online.h"
#include "battle/sim/battle_order.h"
#include "battle/sim/secret_plans.h"
#include "battle/sim/tactic_effects.h"
#include "battle/sim/battle_scene.h"
#include "battle/sim/battle_state.h"
#include "battle/sim/battle_tallies.h"
#include "battle/sim/map/battle_coords.h"
#include "battle/sim/map/battle_map_view.h"
#include "battle/sim/map/map_objects.h"
#include "battle/sim/pooled_list.h"
#include "battle/sim/unit_figures.h"
#include "battle/sim/unit_formation.h"
#include "battle/stage/after_battle_dialog.h"
#include "battle/stage/battle_button.h"
#include "battle/stage/battle_move_window.h"
#include "battle/stage/battle_windows.h"
#include "battle/stage/command_window.h"
#include "battle/stage/council_scene.h"
#include "battle/stage/delegation_menu.h"
#include "battle/stage/direction_manager.h"
#include "battle/stage/direction_picture.h"
#include "battle/stage/fate_directions.h"
#include "battle/stage/framing_directions.h"
#include "battle/stage/tactic_banner.h"
#include "battle/stage/tactic_cut_in.h"
#include "battle/stage/focus_window.h"
#include "battle/stage/function_menu.h"
#include "battle/stage/map_war_effects.h"
#include "battle/stage/minimap_window.h"
#include "battle/stage/side_gauge.h"
#include "battle/stage/single_combat_ui.h"
#include "battle/stage/stage_parts.h"
#include "battle/stage/total_info_window.h"
#include "battle/stage/unit_slot.h"
#include "ui/text/display_text_style.h"
#include "ui/text/glyph_font.h"
#include "ui/text/glyph_render.h"
#include "world/game_data.h"
#include "battle/tests/battle_fixture.h"
#include "frontend/startup/pick_state.h"
#include "frontend/startup/selection_flow.h"
#include "game/game.h"
#include "info/image_list_types.h"
#include "game/game_options.h"
#include "battle/sim/battle_camera.h"
#include "host/clock.h"
#include "host/events.h"
#include "host/headless/headless.h"
#include "ovgl/system.h"
#include "platform/callback_list.h"
#include "platform/frame_step.h"
#include "platform/resources/file_wait.h"
#include "platform/resources/resource_pack.h"
#include "ui/draw/button_images.h"
#include "ui/draw/shared_surfaces.h"
#include "ui/image/digit_strips.h"
#include "ui/image/image_set_cache.h"
#include "ui/image/image_set_table.h"
#include "ui/sprite/image_sprite.h"
#include "ui/sprite/effect_anime.h"
#include "ui/sprite/screen_effect.h"
#include "ui/sprite/sprite_screen.h"
#include "ui/tests/display_fixture.h"
#include "ui/tests/scripted_ui_port.h"
#include "world/force.h"
#include "world/tests/scripted_player_port.h"
#include "ui/view/display_manager.h"
#include "ui/view/modal_loop.h"
#include "ui/view/window_stack.h"
#include "ui/widget/balloon_info.h"
#include "ui/widget/group_button.h"
#include "ui/widget/loading_view.h"
#include "ui/widget/message_window.h"
#include "ui/widget/param_view.h"
#include "ui/widget/str_button.h"
#include "world/adjust_param.h"
#include "world/city.h"
#include "world/gunzei.h"
#include "world/online_tables.h"
#include "world/person.h"
#include "world/record_bits.h"
#include "world/reference_tables.h"

namespace {

namespace fs = std::filesystem;

constexpr int kArenas[] = {0, 1, 2, 3, 6};
constexpr size_t kArenaSizes[] = {1u << 20, 8u << 20, 16u << 20, 24u << 20, 0x168000};
constexpr int kBattleWindowSet = 155;
constexpr int kTextButtonGroup = 362;

std::vector<int> s_questions;
int s_answer = 0;

int RecordQuestion(int messageId)
{
    s_questions.push_back(messageId);
    return s_answer;
}

// The headless display, the default data's image sets and an attended battle on the open scene.
class BattleMenusTest : public DisplayTest {
protected:
    void SetUp() override
    {
        DisplayTest::SetUp();
        for (size_t i = 0; i < std::size(kArenas); ++i) {
            m_blocks[i].assign(kArenaSizes[i], 0);
            ovgl::GetMemoryArena(kArenas[i])->Initialize(m_blocks[i].data(), kArenaSizes[i], 4, 4, 16);
        }
        ResetFileWait();
        InstallScriptedUiPort();
        ResetModalLoops();
        ResetBtlWindowTable();
        ASSERT_TRUE(fs::exists(fs::path(QV_DATA_DIR) / "resfiles_00.bin")) << "build the data set first";
        m_folder = std::string(QV_DATA_DIR) + "/";
        SetResourcePackFolder(m_folder.c_str());
        ASSERT_EQ(CreateResourcePackManager(), 1);
        ASSERT_EQ(CreateResourcePreloadTable(), 1);
        UseImageSetCache(&m_cache, ovgl::GetMemoryArena(kImageSetArena));
        m_display = MakeDisplay();
        ASSERT_NE(m_display, nullptr);
        host::SendMessage(m_window, WM_ACTIVATE, WA_ACTIVE, 0);
        ASSERT_EQ(LoadImageSet(kBattleWindowSet), 1);
        int images[6] = {};
        int count = 0;
        ASSERT_EQ(GetStrButtonImageGroup(kTextButtonGroup, images, &count), 1);
        m_buttonSet = FindImageSetOf(images[0]);
        ASSERT_EQ(LoadImageSet(m_buttonSet), 1);

        InstallTestBattleWorld();
        m_scene = CreateBattleSceneManager();
        m_setup.Clear();
        ResetBattleSetup(&m_setup);
        for (int k = 0; k < m_playerUnits; ++k) {
            ASSERT_EQ(FillBattleUnitEntryFromPerson(k, m_setup.Entry(k), 0, 3000), 1) << "person " << k;
        }
        ASSERT_EQ(FillBattleUnitEntryFromPerson(10, m_setup.Entry(60), 0, 3000), 1);
        ASSERT_EQ(InitBattleState(&m_scene->State(), &m_setup, 0, 0, -1, 0, 0), 1);
        ASSERT_EQ(SetupBattle(&m_setup, &m_heaps.heaps.map, &m_heaps.heaps.second, &m_heaps.heaps.third), 1);
        m_scene->Place(Rect{0, 0, m_display->GetScreenWidth(), m_display->GetScreenHeight()});
        m_scene->Open();
        s_questions.clear();
        s_answer = 0;
        ScriptedUi().onQuestion = [](int id) { return RecordQuestion(id) != 0; };
    }
    void TearDown() override
    {
        ScriptedUi().onQuestion = nullptr;
        CBtlIninMenu* menu = GetDelegationMenu();
        if (menu->m_built != 0) {
            menu->ReleaseSprite();
        }
        m_scene->Close();
        ReleaseBattleScene();
        DestroyBattleSceneManager();
        FreeDigitStrips();
        ReleaseImageSet(m_buttonSet);
        ReleaseImageSet(kBattleWindowSet);
        ResetImageSetCache();
        ResetResourcePacks();
        SetResourcePackFolder(nullptr);
        ResetModalLoops();
        DisplayTest::TearDown();
        for (size_t i = 0; i < std::size(kArenas); ++i) {
            ovgl::GetMemoryArena(kArenas[i])->DetachBlock();
        }
    }
    // A press and release at the centre of the view, through the host's queue; frames until taken.
    void Click(const CView* view)
    {
        const Rect r = view->GetAbsoluteRect();
        const int x = r.x + r.w / 2;
        const int y = r.y + r.h / 2;
        host::headless::PushMouse(WM_MOUSEMOVE, x, y);
        host::headless::PushMouse(WM_LBUTTONDOWN, x, y, MK_LBUTTON);
        host::headless::PushMouse(WM_LBUTTONUP, x, y);
        for (int i = 0; i < 3; ++i) {
            FrameStep();
        }
    }
    BattleState& State() { return *GetBattleState(); }

    int m_playerUnits = 1;

    std::vector<uint8_t> m_blocks[std::size(kArenas)];
    std::string m_folder;
    ImageSetCache m_cache;
    CQorvuDisplayManager* m_display = nullptr;
    int m_buttonSet = -1;
    CBtlSceneManager* m_scene = nullptr;
    BattleSetup m_setup;
    TestBattleHeaps m_heaps;
};

} // namespace

TEST_F(BattleMenusTest, CommandWindowsOfTheBattle)
{
    // The viewing side 0 gets the player window at the lower left, side 1 the other at the upper right.
    const int w = m_display->GetScreenWidth();
    const int h = m_display->GetScreenHeight();
    CBtlCommandWindow* player = GetPlayerCommandWindow();
    ASSERT_EQ(player, GetBattleCommandWindow(0));
    EXPECT_EQ(player->GetAbsolutePosition().y, h - 164);
    EXPECT_EQ(GetBattleCommandWindow(1)->GetAbsolutePosition().x, w - 532);
    EXPECT_EQ(GetBattleCommandWindow(1)->IsPlayerWindow(), 0);
    EXPECT_EQ(GetBattleCommandWindow(1)->GetDelegationButton(), nullptr) << "the other side delegates nothing";
    EXPECT_EQ(player->PageCount(0), 1);
    EXPECT_EQ(player->CurrentPage(), 0);
    // One army: nothing to page to; no plan: the plan button is dead.
    EXPECT_EQ(player->GetNextPageButton()->m_flags & ViewFlags::kEnabled, 0u);
    EXPECT_EQ(player->GetPlanButton()->m_flags & ViewFlags::kEnabled, 0u);
    EXPECT_NE(player->GetDelegationButton()->m_flags & ViewFlags::kEnabled, 0u);
    EXPECT_EQ(GetBtlWindowInOrder(4), GetDelegationMenu()) << "the menu is brought on top";

    struct Layout {
        int w, h;
        FieldPoint player, other;
    };
    const Layout layouts[] = {
        {1280, 720, {32, 720 - 18 - 164}, {1280 - 32 - 532, 18}}, // 2.5 percent margins
        {1279, 720, {0, 720 - 164}, {1279 - 532, 0}},
        {1024, 768, {0, 768 - 164}, {1024 - 532, 0}},
    };
    for (const Layout& l : layouts) {
        const FieldPoint p = GetCommandWindowPosition(1, l.w, l.h);
        const FieldPoint o = GetCommandWindowPosition(0, l.w, l.h);
        EXPECT_EQ((std::pair{p.x, p.y}), (std::pair{l.player.x, l.player.y})) << l.w << "x" << l.h;
        EXPECT_EQ((std::pair{o.x, o.y}), (std::pair{l.other.x, l.other.y})) << l.w << "x" << l.h;
    }
}

TEST_F(BattleMenusTest, DelegationButtonOpensTheMenuOfTheShownPage)
{
    CBtlCommandWindow* window = GetPlayerCommandWindow();
    ASSERT_NE(window, nullptr);
    CBtlIninMenu* menu = GetDelegationMenu();
    ASSERT_EQ(menu->m_built, 1);
    EXPECT_FALSE(menu->IsVisible()) << "built hidden";
    const FieldPoint at = window->GetAbsolutePosition();
    EXPECT_EQ(menu->GetAbsolutePosition().x, at.x + 520);
    EXPECT_EQ(menu->GetAbsolutePosition().y, at.y - 20);

    // The headless screen is 640 x 480: both slide up and left so that the menu lies on it.
    window->MoveXY(window->m_x - 400, window->m_y - 100);
    menu->MoveXY(menu->m_x - 400, menu->m_y - 100);
    State().delegation[0][1] = 0; // shown as "自動" once the menu opens on army 0
    Click(window->GetDelegationButton());
    ASSERT_TRUE(menu->IsVisible()) << "the delegation button opens the menu";
    EXPECT_EQ(menu->m_page, 0);
    EXPECT_EQ(window->IsDelegationButtonOn(), 1) << "latched while the menu is open";
    EXPECT_FALSE(window->GetDelegationButton()->TakesInput());
    EXPECT_EQ(menu->GetGroup(1)->GetCurrent(), menu->GetButton(1, 0));
    EXPECT_EQ(menu->GetGroup(0)->GetCurrent(), menu->GetButton(0, 1));

    struct Case {
        int group, button;
        int32_t flag;
    };
    const Case cases[] = {
        {2, 0, 0}, // "自動" of group 2: the army's flag automatic
        {0, 0, 0},
        {2, 1, 1}, // and back to "手動"
        {3, 0, 0},
    };
    for (const Case& c : cases) {
        Click(menu->GetButton(c.group, c.button));
        EXPECT_EQ(State().delegation[0][size_t(c.group)], c.flag) << c.group << "/" << c.button;
        EXPECT_EQ(menu->GetGroup(c.group)->GetCurrent(), menu->GetButton(c.group, c.button));
    }
    EXPECT_EQ(State().delegation[0][1], 0) << "an untouched group keeps its flag";
    EXPECT_EQ(State().delegation[10][2], 1) << "another army keeps its flags";

    Click(menu->GetCloseButton());
    EXPECT_FALSE(menu->IsVisible()) << "閉 closes the menu";
    EXPECT_NE(m_display->GetHoverView(), menu->GetCloseButton()) << "a hidden menu keeps no hovered button";
    EXPECT_EQ(window->IsDelegationButtonOn(), 0);
    EXPECT_TRUE(window->GetDelegationButton()->TakesInput()) << "and the button can open it again";
    Click(window->GetDelegationButton());
    EXPECT_TRUE(menu->IsVisible());
}

TEST_F(BattleMenusTest, DelegationMenuIgnoresOtherIds)
{
    CBtlIninMenu* menu = GetDelegationMenu();
    ASSERT_EQ(BuildDelegationMenu(menu, nullptr, 0x500), 1);
    menu->SetVisible(1);
    SetDelegationPage(menu, 0);
    const auto before = State().delegation;
    for (int32_t id : {0x4FFF, 0x5008, 0x50FF, 0x5101}) {
        ViewEvent e;
        e.code = kEventClick;
        e.id = id;
        menu->OnEvent(e);
    }
    EXPECT_EQ(State().delegation, before);
    EXPECT_TRUE(menu->IsVisible());
}

TEST_F(BattleMenusTest, TheOfficerCardShowsUnderTheBandsOfTheOpeningAndTheLeadersFates)
{
    DirectionManager* manager = CreateDirections();
    ASSERT_NE(manager, nullptr);
    ASSERT_EQ(BindDirectionsToHeap(GetBattleState()->secondHeap), 1);
    const CPerson* leader = GetPerson(0);
    ASSERT_NE(leader, nullptr);
    const int w = m_display->GetScreenWidth();
    const int h = m_display->GetScreenHeight();
    struct Case {
        int kind;
        int32_t p0, p1, p2;
        int fullFrom, fullUntil; // the card stands fully lit between these times
    };
    const Case cases[] = {
        {kDirectionOpening, 0, leader->GetFaceId(), 0, 1950, 7550},
        {kDirectionWin, 0, leader->GetFaceId(), 0, 500, 1900},
        {kDirectionTettai, 0, 0, 0, 1100, 2700},
        {kDirectionArrest, 0, 0, 0, 1100, 3280},
        {kDirectionDeath, 0, 0, 0, 950, 1650},
    };
    for (const Case& c : cases) {
        ResetDirectionQueue();
        ASSERT_EQ(PushDirection(manager, c.kind, c.p0, c.p1, c.p2), 1);
        CBtlDirectionBase* d = manager->directions[c.kind];
        int t = 0;
        bool seen = false;
        while (AreDirectionsPending() != 0 && d->m_phase != kDirectionClosingPhase && t < 12'000) {
            RunDirections(50);
            // The first phase's build does not count: the times run from its first step.
            const int at = int(d->m_elapsed);
            if (!seen && at >= (c.fullFrom + c.fullUntil) / 2) {
                seen = true;
                ASSERT_NE(d->m_cardPortrait, nullptr) << c.kind;
                ASSERT_NE(d->m_cardFrame, nullptr) << c.kind;
                EXPECT_TRUE(d->m_cardPortrait->IsVisible()) << c.kind;
                EXPECT_TRUE(d->m_cardFrame->IsVisible()) << c.kind;
                EXPECT_EQ(d->m_cardPortrait->m_desc.alpha & 0xFFu, 255u) << c.kind;
                EXPECT_NE(d->m_cardPortrait->GetManager(), nullptr) << "on the top layer";
                EXPECT_EQ(d->m_cardPortrait->m_w, 360);
                EXPECT_EQ(d->m_cardPortrait->m_h, 512);
                // Across the middle, its top 64 pixels above the band; the frame 35 to the left and 385 down.
                EXPECT_EQ(d->m_cardPortrait->m_x, (w - 360) / 2) << c.kind;
                EXPECT_EQ(d->m_cardPortrait->m_y, (h - 448) / 2 - 64) << c.kind;
                EXPECT_EQ(d->m_cardFrame->m_x, d->m_cardPortrait->m_x - 35) << c.kind;
                EXPECT_EQ(d->m_cardFrame->m_y, d->m_cardPortrait->m_y + 385) << c.kind;
                // The viewing side's frame, with the army's name drawn on its tab.
                CQorvuSurface* frame = d->m_cardFrame->GetOwnSurface();
                ASSERT_NE(frame, nullptr);
                EXPECT_EQ(frame->Width(), 430);
            }
            if (c.kind == kDirectionTettai && d->m_phase == 19) {
                // The title's halves have closed onto the middle, over the portrait.
                const Rect left = GetDirectionPictureRect(1);
                const Rect right = GetDirectionPictureRect(2);
                EXPECT_EQ(left.x + left.w, w / 2);
                EXPECT_EQ(right.x, w / 2);
                EXPECT_EQ(left.y, (h - 448) / 2 + (448 - left.h) / 2);
            }
            t += 50;
        }
        EXPECT_TRUE(seen) << c.kind;
        while (AreDirectionsPending() != 0 && d->m_cardPortrait != nullptr && t < 20'000) {
            RunDirections(50);
            t += 50;
        }
        EXPECT_EQ(d->m_cardPortrait, nullptr) << "the card is released when the direction closes: " << c.kind;
        EXPECT_EQ(d->m_cardFrame, nullptr) << c.kind;
        manager->current = nullptr;
    }
    ReleaseDirections();
    DestroyDirections();
}

namespace {

// A run of one direction frame by frame: look(phase, t) after every frame until it closes; the
// time it ran, or -1 past the limit.
template <typename Look>
int WatchDirection(CBtlDirectionBase* d, Look look, int limitMs = 12'000)
{
    int t = 0;
    while (AreDirectionsPending() != 0 && d->m_phase != kDirectionClosingPhase) {
        if (t > limitMs) {
            return -1;
        }
        RunDirections(50);
        t += 50;
        // Only phases that have begun: a phase that has just been reached builds on its next step.
        if (d->m_phase != kDirectionClosingPhase && d->m_phaseEntered != 0) {
            look(d->m_phase, int(d->m_elapsed));
        }
    }
    for (int k = 0; k < 40 && AreDirectionsPending() != 0 && GetRunningDirectionKind() == d->m_kind; ++k) {
        RunDirections(50);
    }
    return t;
}

// The bands are decoded into the first shared surface, as in the game.
struct BandDecodeSurfaces {
    BandDecodeSurfaces() { created = CreateSharedDecodeSurfaces(ovgl::GetRootAllocator(), Size{1280, 720}, Size{1280, 720}); }
    ~BandDecodeSurfaces() { DestroySharedDecodeSurfaces(); }
    int created = 0;
};

bool AllDirectionPicturesEmpty()
{
    for (int slot = 0; slot < kDirectionPictureSlots; ++slot) {
        if (GetDirectionPictureRect(slot).w != 0) {
            return false;
        }
    }
    return true;
}

// The count of pixels with some colour in a rectangle of the surface.
int LitPixels(const CQorvuSurface* s, const Rect& r)
{
    int lit = 0;
    for (int y = r.y; y < r.y + r.h && y < s->Height(); ++y) {
        for (int x = r.x; x < r.x + r.w && x < s->Width(); ++x) {
            lit += (s->Pixels()[size_t(y) * size_t(s->Pitch()) + size_t(x)] & 0xFFFFFFu) != 0 ? 1 : 0;
        }
    }
    return lit;
}

} // namespace

TEST_F(BattleMenusTest, TheCutInsTacticTextsFollowTheDisplaysTextStyle)
{
    std::ifstream in(m_folder + "font/F_FONTJ.qvu", std::ios::binary);
    const std::vector<uint8_t> font{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ASSERT_TRUE(SetGlyphFontImage(font.data(), font.size()));
    CreateGlyphWorkSurfaces(&GetDisplayManager()->GetArena()); // outlines draw through them
    BandDecodeSurfaces bands;
    InstallTestTactics();
    DirectionManager* manager = CreateDirections();
    ASSERT_EQ(BindDirectionsToHeap(GetBattleState()->secondHeap), 1);
    CUnitFormation* u = FindActiveBattleUnit(0, GetBattleUnitManager());
    ASSERT_NE(u, nullptr);
    WriteTestTactic(u->GetLeaderTactic(), kTacticTargetSelf, 10, 100, 1000, 1);
    const CRecordView tactic(GetGameData()->GetTactics(u->GetLeaderTactic())->GetRecord());
    tactic.SetText(4, 11, "火計");
    tactic.SetText(30, 24, "敵陣に火を放つ");
    auto* cutIn = static_cast<CBtlDirectionSenpou*>(manager->directions[kDirectionSenpou]);
    // The name and the second text as the band is built with the display's text style kind.
    const auto textsWith = [&](int kind) {
        SetDisplayTextStyleKind(kind);
        AddGauge(u->armyNumber, 120);
        ResetDirectionQueue();
        PushDirection(manager, kDirectionSenpou, 0, 0, 0);
        RunDirections(16);
        std::vector<uint32_t> pixels;
        for (const CQorvuSurface* t : {cutIn->m_nameSurface, cutIn->m_textSurface}) {
            if (t != nullptr) {
                pixels.insert(pixels.end(), t->Pixels(), t->Pixels() + size_t(t->Pitch()) * size_t(t->Height()));
            }
        }
        cutIn->Finish(); // lets the band go
        ResetDirectionQueue();
        return pixels;
    };
    const std::vector<uint32_t> plain = textsWith(0);
    const std::vector<uint32_t> outlined = textsWith(2);
    SetDisplayTextStyleKind(0);
    ResetDirectionQueue();
    DestroyDirections();
    ReleaseGlyphWorkSurfaces();
    ResetGlyphFontState();
    ASSERT_FALSE(plain.empty());
    ASSERT_EQ(plain.size(), outlined.size());
    EXPECT_TRUE(std::any_of(plain.begin(), plain.end(), [](uint32_t p) { return p != 0; }))
        << "the texts are written";
    EXPECT_NE(plain, outlined) << "in the display's style, not the card's fixed one";
}

TEST_F(BattleMenusTest, TheTacticCutInComposesItsBandFromPictureStreaksTextsAndFrame)
{
    BandDecodeSurfaces bands;
    ASSERT_EQ(bands.created, 1);
    InstallTestTactics();
    DirectionManager* manager = CreateDirections();
    ASSERT_EQ(BindDirectionsToHeap(GetBattleState()->secondHeap), 1);
    CUnitFormation* u = FindActiveBattleUnit(0, GetBattleUnitManager());
    ASSERT_NE(u, nullptr);
    ASSERT_GE(u->GetLeaderTactic(), 0);
    WriteTestTactic(u->GetLeaderTactic(), kTacticTargetSelf, 10, 100, 1000, 1);
    AddGauge(u->armyNumber, 120);
    ResetDirectionQueue();
    ASSERT_EQ(PushDirection(manager, kDirectionSenpou, 0, 0, 0), 1);
    auto* cutIn = static_cast<CBtlDirectionSenpou*>(manager->directions[kDirectionSenpou]);
    std::vector<uint32_t> earlier;
    bool scrolled = false, rimmed = false;
    const int ran = WatchDirection(cutIn, [&](int phase, int t) {
        if (cutIn->m_band == nullptr) {
            return;
        }
        CQorvuSurface* band = cutIn->m_band->GetOwnSurface();
        const uint32_t* row = band->Pixels() + size_t(224) * size_t(band->Pitch());
        if (phase == 9) {
            // The streaks sweep across the band from frame to frame.
            std::vector<uint32_t> now(row, row + 1280);
            scrolled = scrolled || (!earlier.empty() && now != earlier);
            earlier = now;
        }
        if (phase == 4 && t > 900 && t < 1000) {
            // The frame's gold rim lies along the growing band's top row.
            const size_t at = size_t(224 - cutIn->m_bandHalf + 2) * size_t(band->Pitch()) + 640;
            const uint32_t rim = band->Pixels()[at];
            const uint32_t under = cutIn->m_classPicture->Pixels()[at];
            rimmed = rimmed || ((rim >> 16) & 0xFF) > ((under >> 16) & 0xFF) + 0x40;
        }
    });
    EXPECT_GT(ran, 3000);
    EXPECT_TRUE(scrolled);
    EXPECT_TRUE(rimmed);
    EXPECT_EQ(cutIn->m_band, nullptr);
    EXPECT_EQ(GetImageSetReferenceCount(128), 0) << "the cut-in's set is let go";
    manager->current = nullptr;
    ReleaseDirections();
    DestroyDirections();
}

TEST_F(BattleMenusTest, TheOpeningAndTheResultsAnimateTheirBandsAndTitles)
{
    BandDecodeSurfaces bands;
    ASSERT_EQ(bands.created, 1);
    DirectionManager* manager = CreateDirections();
    ASSERT_EQ(BindDirectionsToHeap(GetBattleState()->secondHeap), 1);
    const CPerson* leader = GetPerson(0);
    ASSERT_NE(leader, nullptr);
    const int w = m_display->GetScreenWidth();
    const int h = m_display->GetScreenHeight();
    const int bandX = (w - 1280) / 2;
    const int bandY = (h - 448) / 2;

    // The opening: a 40-row strip slides in, opens to the whole band, shakes; the title flashes
    // while two copies split off to both sides.
    ResetDirectionQueue();
    ASSERT_EQ(PushDirection(manager, kDirectionOpening, 0, leader->GetFaceId(), 0), 1);
    CBtlDirectionBase* d = manager->directions[kDirectionOpening];
    int lastStripX = INT32_MAX, lastHeight = 0;
    bool strip = false, opened = false, shook = false, split = false;
    WatchDirection(d, [&](int phase, int t) {
        const Rect band = GetDirectionPictureRect(0);
        if (phase == 2) {
            EXPECT_EQ(band.h, 40);
            EXPECT_EQ(band.y, (h - 40) / 2);
            EXPECT_LE(band.x, lastStripX);
            lastStripX = band.x;
            strip = strip || band.x > bandX;
        } else if (phase == 4) {
            EXPECT_GE(band.h, lastHeight);
            EXPECT_EQ(band.y, (h - band.h) / 2);
            lastHeight = band.h;
            opened = opened || (band.h > 40 && band.h < 448);
        } else if (phase == 6 && t < 5750) {
            const FieldPoint s = GetOpeningShake(t);
            EXPECT_EQ(band.x, bandX + s.x) << t;
            EXPECT_EQ(band.y, bandY + s.y) << t;
            shook = shook || s.x != 0;
        } else if (phase == 15 && t < 7500) {
            const Rect a = GetDirectionPictureRect(1), b = GetDirectionPictureRect(2), c = GetDirectionPictureRect(3);
            EXPECT_EQ(a.x - c.x, c.x - b.x) << "the copies split evenly";
            EXPECT_EQ(GetDirectionPictureTint(3) >> 24, 0xFFu);
            EXPECT_EQ(GetDirectionPictureTint(3) & 0xFFFFFFu, GetOpeningFlashGrey(t));
            split = split || a.x > c.x;
        }
    });
    EXPECT_TRUE(strip && opened && shook && split);
    EXPECT_TRUE(AllDirectionPicturesEmpty());
    EXPECT_EQ(GetImageSetReferenceCount(131), 0);
    EXPECT_EQ(GetOpeningFlashGrey(7050), 0x7F7F7Fu) << "brightest in the middle of the split";
    EXPECT_EQ(GetOpeningFlashGrey(6550), 0x404040u);

    // The victory: the strokes one a frame at most, then the whole title; its flash.
    ResetDirectionQueue();
    ASSERT_EQ(PushDirection(manager, kDirectionWin, 0, leader->GetFaceId(), 0), 1);
    auto* win = static_cast<CBtlDirectionWin*>(manager->directions[kDirectionWin]);
    int lastStroke = 0, strokeLit = 0;
    bool flashed = false;
    WatchDirection(win, [&](int phase, int t) {
        EXPECT_LE(win->m_stroke - lastStroke, 1) << "one stroke a frame at most";
        lastStroke = win->m_stroke;
        ASSERT_NE(win->m_titleCanvas, nullptr);
        CQorvuSurface* canvas = win->m_titleCanvas->GetOwnSurface();
        if (phase == 14 && win->m_stroke == 8) {
            strokeLit = LitPixels(canvas, Rect{0, 0, canvas->Width(), canvas->Height()});
        }
        if (phase == 16) {
            flashed = flashed || win->m_titleCanvas->m_desc.tint != 0xff404040u;
            EXPECT_GT(LitPixels(canvas, Rect{0, 0, canvas->Width(), canvas->Height()}), strokeLit)
                << "the whole title replaces the strokes";
        }
        (void)t;
    });
    EXPECT_EQ(lastStroke, 24);
    EXPECT_GT(strokeLit, 0) << "the strokes so far are written on the canvas";
    EXPECT_TRUE(flashed);
    EXPECT_EQ(win->m_titleCanvas, nullptr);
    EXPECT_EQ(GetVictoryFlashTint(4500), 0xffffffffu);
    EXPECT_EQ(GetVictoryFlashTint(4100), 0xff404040u);
    manager->current = nullptr;

    // The defeat's title sinks onto the screen's centre, not the band's corner.
    ResetDirectionQueue();
    ASSERT_EQ(PushDirection(manager, kDirectionLose, 1, 0, 0), 1);
    bool sank = false;
    WatchDirection(manager->directions[kDirectionLose], [&](int phase, int) {
        const Rect title = GetDirectionPictureRect(1);
        if (phase == 14) {
            EXPECT_EQ(title.x, (w - title.w) / 2);
            EXPECT_LE(title.y, (h - title.h) / 2);
            EXPECT_GE(title.y, (h - title.h) / 2 - 80);
            sank = true;
        } else if (phase == 9) {
            EXPECT_EQ(title.y, (h - title.h) / 2);
        }
    });
    EXPECT_TRUE(sank);
    EXPECT_TRUE(AllDirectionPicturesEmpty());
    manager->current = nullptr;
    ReleaseDirections();
    DestroyDirections();
}

TEST_F(BattleMenusTest, TheLeadersFatesSlideTheirBandsDropStampsAndPourTheDeath)
{
    BandDecodeSurfaces bands;
    ASSERT_EQ(bands.created, 1);
    DirectionManager* manager = CreateDirections();
    ASSERT_EQ(BindDirectionsToHeap(GetBattleState()->secondHeap), 1);
    const int w = m_display->GetScreenWidth();
    const int h = m_display->GetScreenHeight();

    // The retreat: the band slides in and its picture scrolls into place inside the canvas.
    ResetDirectionQueue();
    ASSERT_EQ(PushDirection(manager, kDirectionTettai, 0, 0, 0), 1);
    auto* retreat = static_cast<CBtlDirectionTettai*>(manager->directions[kDirectionTettai]);
    int lastOffset = INT32_MAX;
    bool scrolled = false;
    WatchDirection(retreat, [&](int phase, int) {
        ASSERT_NE(retreat->m_band, nullptr);
        EXPECT_EQ(retreat->m_band->GetOwnSurface()->Width(), 1500);
        EXPECT_EQ(retreat->m_band->m_w, retreat->m_bandWidth);
        if (phase == 3) {
            EXPECT_LE(retreat->m_bandOffset, lastOffset);
            lastOffset = retreat->m_bandOffset;
            scrolled = scrolled || (retreat->m_bandOffset > 0 && retreat->m_bandOffset < 1500 - 1280);
        } else if (phase == 13) {
            EXPECT_EQ(retreat->m_bandOffset, 0);
            EXPECT_EQ(retreat->m_band->m_x, (w - retreat->m_bandWidth) / 2);
        }
    });
    EXPECT_TRUE(scrolled);
    EXPECT_EQ(retreat->m_band, nullptr);
    EXPECT_EQ(GetImageSetReferenceCount(132), 0);

    // The arrest: the band slides in, the stamp drops from the top edge and flashes.
    ResetDirectionQueue();
    ASSERT_EQ(PushDirection(manager, kDirectionArrest, 0, 0, 0), 1);
    int lastX = INT32_MAX, lastY = INT32_MIN;
    bool slid = false, dropped = false, flashed = false;
    WatchDirection(manager->directions[kDirectionArrest], [&](int phase, int t) {
        const Rect band = GetDirectionPictureRect(0);
        const Rect stamp = GetDirectionPictureRect(1);
        if (phase == 2) {
            EXPECT_LE(band.x, lastX);
            lastX = band.x;
            slid = slid || band.x > (w - band.w) / 2;
        } else if (phase == 14) {
            EXPECT_GE(stamp.y, lastY);
            lastY = stamp.y;
            dropped = dropped || stamp.y < (h - stamp.h) / 2;
        } else if (phase == 16) {
            EXPECT_EQ(stamp.y, (h - stamp.h) / 2);
            EXPECT_EQ(GetDirectionPictureTint(1), GetArrestStampTint(t));
            flashed = flashed || GetDirectionPictureTint(1) != 0x40404040u;
        }
    });
    EXPECT_TRUE(slid && dropped && flashed);
    EXPECT_TRUE(AllDirectionPicturesEmpty());
    EXPECT_EQ(GetArrestStampTint(2380), 0xff7f7f7fu) << "brightest halfway";

    // The death: the picture pours down the tall canvas, the face greys, the banner falls into
    // view, the wisps rise and fade, the caption sinks to the centre.
    ResetDirectionQueue();
    ASSERT_EQ(PushDirection(manager, kDirectionDeath, 16, 0, 0), 1);
    auto* death = static_cast<CBtlDirectionDeath*>(manager->directions[kDirectionDeath]);
    int pouredAt = 0, lastShown = -1, lastWispY = INT32_MAX, lastCaptionY = INT32_MIN;
    bool grey = false, fell = false, rose = false, sank = false;
    WatchDirection(death, [&](int phase, int t) {
        ASSERT_NE(death->m_band, nullptr);
        CQorvuSurface* band = death->m_band->GetOwnSurface();
        if (phase == 7) {
            pouredAt = LitPixels(band, Rect{0, 880, 1280, 20});
        }
        if (phase == 19) {
            ASSERT_NE(death->m_caption, nullptr);
            EXPECT_EQ(death->m_caption->m_y, (h - death->m_caption->m_h) / 2) << "the caption has sunk to the centre";
            EXPECT_EQ(death->m_caption->m_desc.alpha & 0xFFu, 255u);
        }
        if (phase == 3) {
            if (t > 1750 && t < 1850 && death->m_cardPortrait != nullptr) {
                const CQorvuSurface* face = death->m_cardPortrait->GetOwnSurface();
                const uint32_t p = face->Pixels()[size_t(256) * size_t(face->Pitch()) + 180];
                const int r = int(p >> 16 & 0xFF), g = int(p >> 8 & 0xFF), b = int(p & 0xFF);
                grey = grey || (std::abs(r - g) < 24 && std::abs(g - b) < 24);
            }
        } else if (phase == 7) {
            const Rect fall = GetDirectionPictureRect(0);
            EXPECT_GE(fall.h, lastShown) << "more of the banner shows as it falls";
            EXPECT_GE(fall.y, (h - 900) / 2) << "never above the band's top";
            // Its lower rows, read inside the banner's own place on its sheet.
            Rect sheet;
            ASSERT_NE(FindImageRect(1903, &sheet), nullptr);
            const Rect part = GetDirectionPictureSource(0);
            EXPECT_EQ(part.x, sheet.x);
            EXPECT_EQ(part.y + part.h, sheet.y + sheet.h);
            lastShown = fall.h;
            fell = true;
        } else if (phase == 8) {
            const Rect wisp = GetDirectionPictureRect(1);
            EXPECT_LE(wisp.y, lastWispY);
            lastWispY = wisp.y;
            rose = rose || wisp.y < 300;
        } else if (phase == 14) {
            ASSERT_NE(death->m_caption, nullptr);
            EXPECT_GE(death->m_caption->m_y, lastCaptionY);
            lastCaptionY = death->m_caption->m_y;
            sank = true;
        }
    });
    EXPECT_GT(pouredAt, 0) << "the picture has poured down to the canvas's foot";
    EXPECT_TRUE(grey && fell && rose && sank);
    EXPECT_EQ(death->m_band, nullptr);
    EXPECT_EQ(death->m_caption, nullptr);
    EXPECT_TRUE(AllDirectionPicturesEmpty());
    EXPECT_EQ(GetImageSetReferenceCount(129), 0);
    manager->current = nullptr;
    ReleaseDirections();
    DestroyDirections();
}

namespace {

// Notes every frame stepped while the defeat is in its closing phase with its pictures gone.
class DefeatCloseFrames : public CCallbackBase {
public:
    explicit DefeatCloseFrames(const CBtlDirectionBase* defeat) : m_defeat(defeat) {}
    void OnFrame() override
    {
        if (GetRunningDirectionKind() == kDirectionLose && m_defeat->m_phase == kDirectionClosingPhase &&
            AllDirectionPicturesEmpty()) {
            ++frames;
        }
    }
    int frames = 0;

private:
    const CBtlDirectionBase* m_defeat;
};

int MaxRed(const CQorvuSurface* s, const Rect& r)
{
    int most = 0;
    for (int y = r.y; y < r.y + r.h && y < s->Height(); ++y) {
        for (int x = r.x; x < r.x + r.w && x < s->Width(); ++x) {
            most = std::max(most, int(s->Pixels()[size_t(y) * size_t(s->Pitch()) + size_t(x)] >> 16 & 0xFFu));
        }
    }
    return most;
}

} // namespace

TEST_F(BattleMenusTest, TheCardDirectionsStandOnALayerOfTheirOwnOverTheFrozenBattle)
{
    BandDecodeSurfaces bands;
    ASSERT_EQ(bands.created, 1);
    InstallTestTactics();
    DirectionManager* manager = CreateDirections();
    ASSERT_EQ(BindDirectionsToHeap(GetBattleState()->secondHeap), 1);
    const CPerson* leader = GetPerson(0);
    ASSERT_NE(leader, nullptr);
    CUnitFormation* u = FindActiveBattleUnit(0, GetBattleUnitManager());
    ASSERT_NE(u, nullptr);
    ASSERT_GE(u->GetLeaderTactic(), 0);
    WriteTestTactic(u->GetLeaderTactic(), kTacticTargetSelf, 10, 100, 1000, 1);
    CQorvuSpriteScreen* battle = GetTopScreen();
    ASSERT_NE(battle, nullptr);
    const bool ownCallbacks = GetCallbackList() == nullptr;
    if (ownCallbacks) {
        ASSERT_NE(CreateCallbackList(), nullptr);
    }
    struct Case {
        int kind;
        int32_t p0, p1;
        bool ownLayer;
    };
    // The opening, the cut-in and the leaders' fates stand over a still of the battle; the
    // results draw on the battle's own layer. The victory ends the battle, so the results last.
    const Case cases[] = {
        {kDirectionOpening, 0, leader->GetFaceId(), true}, {kDirectionSenpou, 0, 0, true},
        {kDirectionTettai, 0, 0, true},                     {kDirectionArrest, 0, 0, true},
        {kDirectionDeath, 0, 0, true},                      {kDirectionLose, 1, 0, false},
        {kDirectionWin, 0, leader->GetFaceId(), false},
    };
    for (const Case& c : cases) {
        if (c.kind == kDirectionSenpou) {
            AddGauge(u->armyNumber, 120);
        }
        ResetDirectionQueue();
        ASSERT_EQ(PushDirection(manager, c.kind, c.p0, c.p1, 0), 1);
        CBtlDirectionBase* d = manager->directions[c.kind];
        DefeatCloseFrames closeFrames(d);
        RegisterCallback(GetCallbackList(), &closeFrames);
        int looked = 0;
        WatchDirection(d, [&](int phase, int) {
            if (phase == 1) {
                return;
            }
            const CQorvuSpriteScreen* top = GetTopScreen();
            EXPECT_EQ(top != battle, c.ownLayer) << c.kind;
            EXPECT_EQ(d->m_ownLayer != 0, c.ownLayer) << c.kind;
            if (c.ownLayer) {
                EXPECT_TRUE(top->HasOwnBackground()) << c.kind << ": over a still of the screen";
            }
            if (d->m_cardPortrait != nullptr) {
                EXPECT_EQ(d->m_cardPortrait->GetManager(), top) << c.kind;
            }
            ++looked;
        });
        UnregisterCallback(&closeFrames, GetCallbackList());
        EXPECT_GT(looked, 0) << c.kind;
        EXPECT_EQ(GetTopScreen(), battle) << c.kind << ": its layer goes with it";
        EXPECT_EQ(d->m_ownLayer, 0) << c.kind;
        if (c.kind == kDirectionLose) {
            EXPECT_GE(closeFrames.frames, 1) << "the screen shows the battle again before the defeat ends it";
        }
        manager->current = nullptr;
    }

    // With the layers full the direction draws on the one it finds, and its close leaves that
    // layer standing.
    m_display->OpenScreenLayer();
    CQorvuSpriteScreen* other = GetTopScreen();
    ASSERT_NE(other, battle);
    ResetDirectionQueue();
    ASSERT_EQ(PushDirection(manager, kDirectionTettai, 0, 0, 0), 1);
    WatchDirection(manager->directions[kDirectionTettai], [&](int, int) { EXPECT_EQ(GetTopScreen(), other); });
    EXPECT_EQ(GetTopScreen(), other) << "a layer the direction did not open is not closed by it";
    m_display->CloseScreenLayer();
    EXPECT_EQ(GetTopScreen(), battle);

    // A battle torn down while a direction stands over it leaves no layer behind.
    ResetDirectionQueue();
    ASSERT_EQ(PushDirection(manager, kDirectionTettai, 0, 0, 0), 1);
    for (int k = 0; k < 10; ++k) {
        RunDirections(50);
    }
    ASSERT_NE(GetTopScreen(), battle);
    manager->current = nullptr;
    ReleaseDirections();
    EXPECT_EQ(GetTopScreen(), battle);
    DestroyDirections();
    if (ownCallbacks) {
        ResetCallbackList();
    }
}

TEST_F(BattleMenusTest, TheDeathsVeilPoursAsASecondAddedLayNeverPilingUpIntoAGlare)
{
    BandDecodeSurfaces bands;
    ASSERT_EQ(bands.created, 1);
    DirectionManager* manager = CreateDirections();
    ASSERT_EQ(BindDirectionsToHeap(GetBattleState()->secondHeap), 1);
    ResetDirectionQueue();
    ASSERT_EQ(PushDirection(manager, kDirectionDeath, 16, 0, 0), 1);
    auto* death = static_cast<CBtlDirectionDeath*>(manager->directions[kDirectionDeath]);
    int veilRed = -1, most = 0;
    bool added = false;
    const Rect all{0, 0, 1280, 900};
    WatchDirection(death, [&](int phase, int t) {
        ASSERT_NE(death->m_band, nullptr);
        ASSERT_NE(death->m_work, nullptr) << "the first lay is kept to pour from";
        const CQorvuSurface* band = death->m_band->GetOwnSurface();
        if (veilRed < 0) {
            veilRed = MaxRed(death->m_work, all);
        }
        if (phase != 3 && phase != 7) {
            return;
        }
        most = std::max(most, MaxRed(band, all));
        // Where the second lay overlaps the first, the two add.
        const int y = GetDeathPourOffset(t, 448);
        if (y > 40 && y < 400) {
            const int row = y + 20;
            const uint32_t first = death->m_work->Pixels()[size_t(row) * size_t(death->m_work->Pitch()) + 640];
            const uint32_t now = band->Pixels()[size_t(row) * size_t(band->Pitch()) + 640];
            added = added || (now >> 16 & 0xFFu) > (first >> 16 & 0xFFu);
        }
    });
    EXPECT_GT(veilRed, 0);
    EXPECT_TRUE(added);
    EXPECT_LE(most, 2 * veilRed + 2) << "the two lays at most, however many frames the pour took";
    EXPECT_EQ(death->m_work, nullptr) << "released at the close";
    EXPECT_EQ(GetDeathPourOffset(1650, 448), 0);
    EXPECT_EQ(GetDeathPourOffset(2450, 448), 452);
    EXPECT_EQ(GetDeathPourOffset(9000, 448), 452);
    manager->current = nullptr;
    ReleaseDirections();
    DestroyDirections();
}

namespace {

// The active effect of the kind started last in the pools, none when there is none.
const CEffectAnime* FindActiveEffect(int kind)
{
    const EffectPoolRecord& pools = GetEffectPoolRecord();
    for (int p = 0; p < kEffectPoolCount; ++p) {
        for (int i = 0; pools.pools[p] != nullptr && i < kEffectPoolSizes[p]; ++i) {
            if (pools.pools[p][i].m_active != 0 && pools.pools[p][i].m_kind == kind) {
                return &pools.pools[p][i];
            }
        }
    }
    return nullptr;
}

} // namespace

TEST_F(BattleMenusTest, TheFatesAndTheRoutMarkTheLeaderWhereHeStandsOnTheScreen)
{
    std::vector<uint8_t> effectArena(16u << 20, 0);
    ovgl::GetMemoryArena(kEffectArena)->Initialize(effectArena.data(), effectArena.size(), 4, 4, 16);
    ASSERT_EQ(CreateEffectAnimePools(), 1);
    ASSERT_NE(CreateDirections(), nullptr);
    ASSERT_EQ(BindDirectionsToHeap(GetBattleState()->secondHeap), 1);
    CUnitFormation* enemy = FindActiveBattleUnit(16, GetBattleUnitManager());
    ASSERT_NE(enemy, nullptr);
    ASSERT_NE(enemy->GetLeaderSoldier(), nullptr);
    const ScreenPlace leader = GetLeaderScreenPlace(*enemy);
    // The rout, applied at once as the morale step queues it: over the leader, in his side's colour.
    ResetDirectionQueue();
    ASSERT_EQ(QueueDirection(kDirectionKaisou, 1, enemy->slot, 0, 0), 1);
    RunDirections(50);
    const CEffectAnime* rout = FindActiveEffect(5);
    ASSERT_NE(rout, nullptr);
    EXPECT_EQ(rout->m_x, leader.point.x);
    EXPECT_EQ(rout->m_y, leader.point.y);
    CEffectAnime coloured;
    coloured.SetTintPreset(SideColour(enemy->side));
    EXPECT_EQ(rout->m_sprite.m_desc.tint, coloured.m_sprite.m_desc.tint);
    // Presented, the rout first glides the view onto the leader in 250 ms.
    StopAllEffectAnimes();
    ASSERT_EQ(QueueDirection(kDirectionKaisou, 0, enemy->slot, 0, 0), 1);
    const BattleCamera before = GetBattleCamera();
    RunDirections(50);
    const PicturePoint origin = GetViewOrigin();
    const CameraMove& glide = GetBattleCamera().scripted;
    EXPECT_EQ(glide.kind, kCameraMoveLinear);
    EXPECT_EQ(glide.duration, 250);
    EXPECT_EQ(glide.fromX, before.x);
    EXPECT_EQ(glide.fromX + glide.deltaX, leader.point.x - origin.x);
    EXPECT_EQ(glide.fromY + glide.deltaY, leader.point.y - origin.y);
    EXPECT_EQ(GetBattleCamera().locked, 1);
    for (int k = 0; k < 40 && AreDirectionsPending() != 0; ++k) {
        RunDirections(50);
    }
    EXPECT_EQ(GetBattleCamera().locked, 0);
    // A routed siege unit goes back to its leader's own troop type, marked as changed; other types
    // keep theirs.
    for (const int type : {3, 1}) {
        SCOPED_TRACE(type);
        enemy->unitType = type;
        enemy->entry.SetOwnTroopType(0);
        enemy->flags &= ~uint32_t(kUnitTypeChanged);
        ASSERT_EQ(QueueDirection(kDirectionKaisou, 1, enemy->slot, 0, 0), 1);
        RunDirections(50);
        EXPECT_EQ(enemy->unitType, type == 3 ? 0 : 1);
        EXPECT_EQ((enemy->flags & kUnitTypeChanged) != 0, type == 3);
    }
    // The leader leaving the field on an arrest, at once.
    StopAllEffectAnimes();
    ASSERT_EQ(QueueDirection(kDirectionArrest, 1, enemy->slot, 0, 0), 1);
    RunDirections(50);
    const CEffectAnime* leaves = FindActiveEffect(25);
    ASSERT_NE(leaves, nullptr);
    EXPECT_EQ(leaves->m_x, leader.point.x);
    EXPECT_EQ(leaves->m_y, leader.point.y);
    EXPECT_NE(enemy->flags & kUnitLeaderCaptured, 0u);
    ReleaseDirections();
    DestroyDirections();
    FreeEffectAnimePools();
    ovgl::GetMemoryArena(kEffectArena)->DetachBlock();
}

TEST_F(BattleMenusTest, AnArrowPointsWhereTheBattleDrawsItsTargetWhereverTheViewIsScrolled)
{
    std::vector<uint8_t> effectArena(16u << 20, 0);
    ovgl::GetMemoryArena(kEffectArena)->Initialize(effectArena.data(), effectArena.size(), 4, 4, 16);
    ASSERT_EQ(CreateEffectAnimePools(), 1);
    ASSERT_NE(CreateDirections(), nullptr);
    ASSERT_EQ(BindDirectionsToHeap(GetBattleState()->secondHeap), 1);
    CUnitFormation* enemy = FindActiveBattleUnit(16, GetBattleUnitManager());
    ASSERT_NE(enemy, nullptr);
    BattleMapView& view = GetBattleMapView();
    const PicturePoint kept = view.origin;
    // The view as it stands, then scrolled well into the field (the origin is minus the scroll).
    for (const PicturePoint scroll : {PicturePoint{0, 0}, PicturePoint{300, 180}}) {
        view.origin = PicturePoint{-scroll.x, -scroll.y};
        const PicturePoint origin = view.origin;
        StopAllEffectAnimes();
        ResetDirectionQueue();
        const int32_t block[kDirectionParams] = {enemy->position.x, enemy->position.y, -1, -1, 0, 0, 0, 2000};
        ASSERT_EQ(PushArrowDirection(GetDirectionManager(), block), 1);
        RunDirections(50);
        const ScreenPlace drawn = BattlePosToScreen(enemy->position);
        const CEffectAnime* arrow = nullptr;
        for (int kind = 32; kind <= 39 && arrow == nullptr; ++kind) {
            arrow = FindActiveEffect(kind);
        }
        ASSERT_NE(arrow, nullptr) << origin.x << "," << origin.y;
        EXPECT_EQ(arrow->m_x, drawn.point.x) << origin.x;
        EXPECT_EQ(arrow->m_y, drawn.point.y) << origin.y;
        GetDirectionManager()->current = nullptr;
    }
    view.origin = kept;
    ReleaseDirections();
    DestroyDirections();
    FreeEffectAnimePools();
    ovgl::GetMemoryArena(kEffectArena)->DetachBlock();
}

TEST_F(BattleMenusTest, ATacticBannerIsPicturedWithItsSidesFrameTheFaceAndTheTactic)
{
    ASSERT_NE(CreateDirections(), nullptr);
    ASSERT_EQ(BindDirectionsToHeap(GetBattleState()->secondHeap), 1);
    InstallTestTactics();
    ASSERT_EQ(CreateTacticBannerQueue(), 1);
    const int viewing = GetViewingSide(GetBattleState());
    const int own = viewing == 0 ? 0 : 16, other = viewing == 0 ? 16 : 0;
    const int w = GetDirectionScreenWidth();
    const int h = GetDirectionScreenHeight();
    // Without the windows made the banners stand where the windows would be made.
    EXPECT_EQ(GetBattleWindowPos(1).y, GetCommandWindowPosition(1, w, h).y);
    EXPECT_EQ(GetBattleWindowPos(2).y, GetCommandWindowPosition(0, w, h).y);
    ShowTacticBanner(own);
    ShowTacticBanner(other);
    const CBtlSimpleSenpouDirection* mine = GetShownTacticBanner(viewing);
    const CBtlSimpleSenpouDirection* theirs = GetShownTacticBanner(1 - viewing);
    ASSERT_NE(mine, nullptr);
    ASSERT_NE(theirs, nullptr);
    ASSERT_NE(mine->m_canvas, nullptr) << "made when it is added";
    ASSERT_NE(mine->m_sprite, nullptr);
    ASSERT_NE(theirs->m_canvas, nullptr);
    EXPECT_FALSE(mine->IsVisible() || mine->m_sprite->IsVisible()) << "hidden until its turn";
    EXPECT_EQ(mine->m_state, kBannerWaiting);
    EXPECT_EQ(mine->m_x, -kTacticBannerWidth);
    EXPECT_EQ(mine->m_y, GetBattleWindowPos(1).y - kTacticBannerHeight - 10) << "above the player's window";
    EXPECT_EQ(theirs->m_x, w);
    EXPECT_EQ(theirs->m_y, GetBattleWindowPos(2).y + 122) << "below the other's window";
    const CQorvuSurface* a = mine->m_canvas;
    const CQorvuSurface* b = theirs->m_canvas;
    EXPECT_EQ(a->Width(), kTacticBannerWidth);
    EXPECT_EQ(a->Height(), kTacticBannerHeight);
    const auto px = [](const CQorvuSurface* s, int x, int y) { return s->Pixels()[size_t(y) * size_t(s->Pitch()) + size_t(x)]; };
    EXPECT_NE(px(a, 250, 60) >> 24, 0u) << "the frame's ground";
    EXPECT_NE(px(a, 250, 60), px(b, 250, 60)) << "each side its own frame";
    EXPECT_EQ(mine->m_sprite->GetManager(), GetTopScreen());
    EXPECT_EQ(mine->m_sprite->m_desc.source, mine->m_canvas) << "the view's sprite shows its canvas";
    // The face (a copy of its own), its frame and the tactic's picture stand on the banner.
    ASSERT_NE(mine->m_face, nullptr);
    ASSERT_NE(mine->m_faceFrame, nullptr);
    ASSERT_NE(mine->m_tacticImage, nullptr);
    struct Part {
        const CImageSprite* sprite;
        int x, y;
        uint32_t priority;
    };
    for (const Part p : {Part{mine->m_face, 44, 8, kTacticBannerPriority + 2},
                         Part{mine->m_faceFrame, 43, 7, kTacticBannerPriority + 1},
                         Part{mine->m_tacticImage, 102, 36, kTacticBannerPriority + 1}}) {
        EXPECT_EQ(p.sprite->m_parent, mine);
        EXPECT_EQ(p.sprite->m_x, p.x);
        EXPECT_EQ(p.sprite->m_y, p.y);
        EXPECT_EQ(p.sprite->m_priority, p.priority);
        EXPECT_EQ(p.sprite->m_desc.op, int32_t(BlitOp::BlendMaxAlpha));
        EXPECT_EQ(p.sprite->GetManager(), GetTopScreen());
        EXPECT_FALSE(p.sprite->IsVisible());
    }
    EXPECT_NE(mine->m_face->GetOwnSurface(), nullptr) << "not the command window's, which goes with its unit";
    EXPECT_EQ(mine->m_faceFrame->m_desc.source, mine->m_faceFrameSurface);
    EXPECT_NE(px(mine->m_faceFrameSurface, 0, 0) >> 24, 0u) << "the face's frame is drawn";
    UpdateTacticBanners(0); // both begin
    EXPECT_TRUE(mine->m_face->IsVisible() && mine->m_tacticImage->IsVisible()) << "the sprites show with the banner";
    // It slides with the banner and goes with it.
    UpdateTacticBanners(250);
    EXPECT_EQ(GetAbsolutePosition(mine->m_sprite).x, mine->m_x);
    EXPECT_EQ(GetAbsolutePosition(mine->m_face).x, mine->m_x + 44);
    EXPECT_EQ(mine->m_x, -kTacticBannerWidth + kTacticBannerWidth / 2);
    EXPECT_TRUE(mine->m_sprite->IsVisible());
    SetTacticBannersVisible(0);
    EXPECT_FALSE(mine->m_face->IsVisible() || mine->m_faceFrame->IsVisible() || mine->m_tacticImage->IsVisible());
    SetTacticBannersVisible(1);
    for (int t = 0; t < 4400; t += 50) {
        UpdateTacticBanners(50);
    }
    EXPECT_EQ(CountTacticBanners(viewing), 0);
    ReleaseDirections(); // the other's picture goes with the battle
    EXPECT_EQ(GetShownTacticBanner(1 - viewing), nullptr);
    ReleaseTacticBannerQueue();
    DestroyDirections();
}

TEST_F(BattleMenusTest, TheTacticBannersFollowTheCommandWindowsWhereTheyStand)
{
    ASSERT_NE(CreateDirections(), nullptr);
    ASSERT_EQ(BindDirectionsToHeap(GetBattleState()->secondHeap), 1);
    ASSERT_EQ(CreateBattleWindows(), 1);
    ResetTacticBanners();
    const int viewing = GetViewingSide(GetBattleState());
    CBtlCommandWindow* player = GetBattleCommandWindow(viewing);
    CBtlCommandWindow* rival = GetBattleCommandWindow(1 - viewing);
    player->MoveXY(player->m_x, player->m_y - 40); // the player moved them
    rival->MoveXY(rival->m_x, rival->m_y + 30);
    EXPECT_EQ(GetBattleWindowPos(1).y, player->m_y);
    EXPECT_EQ(GetBattleWindowPos(2).y, rival->m_y);
    ASSERT_EQ(CreateTacticBannerQueue(), 1);
    ShowTacticBanner(viewing == 0 ? 0 : 16);
    ShowTacticBanner(viewing == 0 ? 16 : 0);
    ASSERT_NE(GetShownTacticBanner(viewing), nullptr);
    ASSERT_NE(GetShownTacticBanner(1 - viewing), nullptr);
    EXPECT_EQ(GetShownTacticBanner(viewing)->m_y, player->m_y - kTacticBannerHeight - 10);
    EXPECT_EQ(GetShownTacticBanner(1 - viewing)->m_y, rival->m_y + 122);
    ResetTacticBanners();
    ReleaseBattleWindows();
    ReleaseDirections();
    DestroyDirections();
}

TEST_F(BattleMenusTest, TheBannerQueueLivesWithTheWindowsOfAnOnlineMatchAndHoldsTheFramesPictures)
{
    ASSERT_NE(CreateDirections(), nullptr);
    ASSERT_EQ(BindDirectionsToHeap(GetBattleState()->secondHeap), 1);
    InstallTestTactics();
    const int viewing = GetViewingSide(GetBattleState());
    const int own = viewing == 0 ? 0 : 16;
    const auto heldFrames = [] {
        return GetImageSetReferenceCount(122) + GetImageSetReferenceCount(123) + GetImageSetReferenceCount(124);
    };
    const int before = heldFrames();
    ASSERT_EQ(CreateBattleWindows(), 1);
    EXPECT_EQ(GetTacticBannerQueue(), nullptr) << "an offline battle shows its cut-ins instead";
    ShowTacticBanner(own);
    EXPECT_EQ(CountTacticBanners(viewing), 0);
    ReleaseBattleWindows();
    State().mode = kBattleModeOnline1;
    ASSERT_EQ(CreateBattleWindows(), 1);
    ASSERT_NE(GetTacticBannerQueue(), nullptr);
    EXPECT_EQ(heldFrames(), before + 3) << "the three frames' sets stay loaded while the queue is open";
    ShowTacticBanner(own);
    ShowTacticBanner(own);
    EXPECT_EQ(CountTacticBanners(viewing), 2);
    UpdateTacticBanners(0); // the first was told to end: it goes, the second begins
    const CBtlSimpleSenpouDirection* shown = GetShownTacticBanner(viewing);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(CountTacticBanners(viewing), 1);
    EXPECT_EQ(shown->m_state, kBannerRunning);
    EXPECT_EQ(shown->m_x, -kTacticBannerWidth) << "from its own start position";
    // The banner that shows follows the battle windows; one waiting its turn stays hidden.
    ShowTacticBanner(own);
    ShowBattleHud(0);
    EXPECT_FALSE(shown->IsVisible() || shown->m_face->IsVisible());
    ShowBattleHud(1);
    EXPECT_TRUE(shown->IsVisible() && shown->m_tacticImage->IsVisible());
    EXPECT_FALSE(GetTacticBannerQueue()->banners[viewing][1]->IsVisible());
    // At most 60 a side: the oldest makes room.
    for (int i = 0; i < 70; ++i) {
        ShowTacticBanner(own);
    }
    EXPECT_EQ(CountTacticBanners(viewing), kTacticBannersPerSide);
    ReleaseBattleWindows();
    EXPECT_EQ(GetTacticBannerQueue(), nullptr);
    EXPECT_EQ(heldFrames(), before) << "let go with the windows";
    ReleaseDirections();
    DestroyDirections();
}

TEST_F(BattleMenusTest, TheCutInsTargetEffectsWaitUntilTheDimHasLifted)
{
    BandDecodeSurfaces bands;
    ASSERT_EQ(bands.created, 1);
    InstallTestTactics();
    DirectionManager* manager = CreateDirections();
    ASSERT_EQ(BindDirectionsToHeap(GetBattleState()->secondHeap), 1);
    CUnitFormation* u = FindActiveBattleUnit(0, GetBattleUnitManager());
    ASSERT_NE(u, nullptr);
    WriteTestTactic(u->GetLeaderTactic(), kTacticTargetSelf, 10, 100, 1000, 1);
    auto* cutIn = static_cast<CBtlDirectionSenpou*>(manager->directions[kDirectionSenpou]);
    CQorvuScreenEffect& dim = GetTopScreen()->GetScreenEffect(0); // the battle's layer
    const auto closeWith = [&](int level) {
        ResetDirectionQueue();
        AddGauge(u->armyNumber, 120);
        PushDirection(manager, kDirectionSenpou, 0, 0, 0);
        RunDirections(50);
        EXPECT_EQ(cutIn->m_holdsResources, 1);
        SkipToEndPhase(cutIn);
        // The battle's own layer still returning from a dim, not drawn since: its level stays.
        dim.Begin(150, 0x2ffff, 128, 0);
        dim.m_level = level;
        dim.End(150, 0);
        RunDirections(10); // the close lets the card and its layer go
        EXPECT_EQ(cutIn->m_holdsResources, 0);
    };
    closeWith(64);
    const int started = cutIn->m_effectsStarted;
    for (int i = 0; i < 5; ++i) {
        RunDirections(10);
        EXPECT_EQ(cutIn->m_effectsStarted, started) << "nothing plays on the dark battle";
        EXPECT_EQ(GetRunningDirectionKind(), kDirectionSenpou);
    }
    dim.m_level = 0;
    bool marked = false;
    for (int i = 0; i < 200 && GetRunningDirectionKind() >= 0; ++i) {
        RunDirections(50);
        marked = marked || (cutIn->m_effectsStarted != 0 && (u->flags & kUnitNoStatusAnimation) != 0);
    }
    EXPECT_EQ(GetRunningDirectionKind(), -1);
    EXPECT_TRUE(started != 0 || marked) << "no unit starts a status animation while the effects play";
    EXPECT_EQ(u->flags & kUnitNoStatusAnimation, 0u) << "and all may again once they are done";
    // A dim that is never drawn holds the close no longer than its own return.
    closeWith(64);
    int frames = 0;
    for (; frames < 200 && GetRunningDirectionKind() >= 0; ++frames) {
        RunDirections(50);
    }
    EXPECT_LT(frames, 200);
    ReleaseDirections();
    DestroyDirections();
}

TEST_F(BattleMenusTest, SixthMovableWindowIsRefused)
{
    ResetBtlWindowTable();
    CBtlMoveWindow windows[6];
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(RegisterBtlWindow(&windows[i]), 1);
    }
    EXPECT_EQ(RegisterBtlWindow(&windows[5]), 0);
    BringBtlWindowToFront(&windows[1]);
    EXPECT_EQ(GetBtlWindowInOrder(4), &windows[1]);
    EXPECT_EQ(windows[1].m_priority, 0x900u);
    EXPECT_EQ(windows[0].m_priority, 0x500u);
    EXPECT_EQ(windows[2].m_priority, 0x600u);
    ResetBtlWindowTable();
}

TEST_F(BattleMenusTest, FunctionMenuChoicesByClick)
{
    struct Case {
        int button;
        int answer;
        int32_t result;
        std::vector<int> questions;
        bool ended;
    };
    const Case cases[] = {
        {4, 0, CBtlKinouWin::kResultBack, {}, false},         // "戻る" changes nothing
        {2, 0, CBtlKinouWin::kResultBack, {5021}, false},     // no: the menu stays, then back
        {2, 1, CBtlKinouWin::kResultStartMenu, {5021}, true}, // the battle ends at once
    };
    for (const Case& c : cases) {
        State().flags = kBattleEndChecksArmed;
        GetBattleTallies().gameAbandoned = 0;
        s_questions.clear();
        s_answer = c.answer;
        const int w = m_display->GetScreenWidth();
        const int h = m_display->GetScreenHeight();
        // The menu is centred; its buttons are 50 pixels apart from (47, 24).
        auto at = [&](int button) {
            return std::pair{(w - CBtlKinouWin::kWidth) / 2 + 47 + 100,
                             (h - CBtlKinouWin::kHeight) / 2 + 24 + 50 * button + 20};
        };
        const uint32_t t = host::TimeGetTime();
        host::headless::SetIdleClockStep(1);
        const auto [x, y] = at(c.button);
        host::headless::PushMouseMove(x, y, t + 20);
        host::headless::PushClick(x, y, t + 30);
        if (c.answer == 0 && c.button != 4) {
            const auto [bx, by] = at(4);
            host::headless::PushMouseMove(bx, by, t + 60);
            host::headless::PushClick(bx, by, t + 70);
        }
        EXPECT_EQ(RunBattleFunctionMenu(m_scene), c.result) << c.button;
        EXPECT_EQ(s_questions, c.questions) << c.button;
        EXPECT_EQ((State().flags & kBattleEnded) != 0, c.ended) << c.button;
        EXPECT_EQ(GetBattleTallies().gameAbandoned, c.ended ? 1 : 0) << c.button;
        EXPECT_EQ(m_display->GetInputRoot(), nullptr) << "the input is given back";
    }
}

TEST_F(BattleMenusTest, SettingsFromTheFunctionMenuEndItWithOkAndLayTheWindowsOutAgain)
{
    static int s_dialogs = 0;
    static int s_ok = 0;
    ScriptedUi().settings = [] {
        ++s_dialogs;
        return s_ok;
    };
    CBtlCommandWindow* player = GetPlayerCommandWindow();
    ASSERT_NE(player, nullptr);
    const int w = m_display->GetScreenWidth();
    const int h = m_display->GetScreenHeight();
    const FieldPoint home = GetCommandWindowPosition(1, w, h);
    auto at = [&](int button) {
        return std::pair{(w - CBtlKinouWin::kWidth) / 2 + 47 + 100, (h - CBtlKinouWin::kHeight) / 2 + 24 + 50 * button + 20};
    };
    host::headless::SetIdleClockStep(1);
    for (int ok : {0, 1}) {
        s_dialogs = 0;
        s_ok = ok;
        player->MoveXY(home.x + 40, home.y - 30); // the player dragged it away
        const uint32_t t = host::TimeGetTime();
        const auto [x, y] = at(1);
        host::headless::PushMouseMove(x, y, t + 20);
        host::headless::PushClick(x, y, t + 30);
        if (ok == 0) {
            const auto [bx, by] = at(4); // a cancelled dialog leaves the menu open
            host::headless::PushMouseMove(bx, by, t + 60);
            host::headless::PushClick(bx, by, t + 70);
        }
        const int32_t result = RunBattleFunctionMenu(m_scene);
        EXPECT_EQ(s_dialogs, 1) << ok;
        EXPECT_EQ(result, ok != 0 ? CBtlKinouWin::kResultSettings : CBtlKinouWin::kResultBack);
        const FieldPoint now = player->GetAbsolutePosition();
        if (ok != 0) {
            EXPECT_EQ(now.x, home.x) << "the windows are laid out for the screen again";
            EXPECT_EQ(now.y, home.y);
            const FieldPoint menu = GetDelegationMenu()->GetAbsolutePosition();
            EXPECT_EQ(menu.x, home.x + 520);
            EXPECT_EQ(menu.y, home.y - 20);
        } else {
            EXPECT_EQ(now.x, home.x + 40) << "a cancelled dialog changes nothing";
        }
    }
    ScriptedUi().settings = nullptr;
}

TEST_F(BattleMenusTest, ThePausePictureBreathesWhilePausedAndStandsAsideForDirectionsAndTheMenu)
{
    const CImageSprite& picture = GetPausePicture();
    ASSERT_TRUE(IsPartPresent(picture)) << "made with the windows";
    const int w = m_display->GetScreenWidth();
    const int h = m_display->GetScreenHeight();
    EXPECT_EQ(picture.m_x, (w - picture.m_w) / 2);
    EXPECT_EQ(picture.m_y, (h - picture.m_h) / 2);
    EXPECT_GT(picture.m_w, 0);
    RefreshBattleWindows(16);
    EXPECT_FALSE(picture.IsVisible()) << "hidden until the battle pauses";

    TogglePause(&State());
    ASSERT_EQ(State().pausePictureFlag, 1);
    // Its opacity is a one-second triangle over the last tick time.
    for (uint32_t t : {0u, 250u, 500u, 1750u}) {
        State().lastTickTime = t;
        RefreshBattleWindows(16);
        EXPECT_TRUE(picture.IsVisible()) << t;
        EXPECT_EQ(int(picture.m_desc.alpha & 0xFFu), GetPausePictureOpacity(t)) << t;
    }
    // A direction holds the scene: the picture steps aside, and comes back after it.
    State().directionRunning = 1;
    RefreshBattleWindows(16);
    EXPECT_FALSE(picture.IsVisible());
    State().directionRunning = 0;
    RefreshBattleWindows(16);
    EXPECT_TRUE(picture.IsVisible());

    // The function menu hides it while it stands, and the paused battle shows it again at once.
    static bool s_shownUnderMenu = true;
    s_shownUnderMenu = true;
    ScriptedUi().onQuestion = [](int) {
        s_shownUnderMenu = GetPausePicture().IsVisible();
        return false;
    };
    const auto at = [&](int button) {
        return std::pair{(w - CBtlKinouWin::kWidth) / 2 + 47 + 100, (h - CBtlKinouWin::kHeight) / 2 + 24 + 50 * button + 20};
    };
    host::headless::SetIdleClockStep(1);
    const uint32_t t = host::TimeGetTime();
    for (int k = 0; k < 2; ++k) {
        const auto [x, y] = at(k == 0 ? 2 : 4); // the start-menu question, refused; then back
        host::headless::PushMouseMove(x, y, t + 20 + 40 * uint32_t(k));
        host::headless::PushClick(x, y, t + 30 + 40 * uint32_t(k));
    }
    EXPECT_EQ(RunBattleFunctionMenu(m_scene), CBtlKinouWin::kResultBack);
    EXPECT_FALSE(s_shownUnderMenu) << "hidden under the menu";
    EXPECT_TRUE(picture.IsVisible()) << "the battle is still paused";
    ScriptedUi().onQuestion = [](int id) { return RecordQuestion(id) != 0; };

    // A new screen layout centres it again; unpaused, it goes.
    const_cast<CImageSprite&>(picture).m_x += 37;
    RelayoutBattleWindows();
    EXPECT_EQ(picture.m_x, (w - picture.m_w) / 2);
    State().paused = 1; // the pause took hold at the turn
    TogglePause(&State());
    RefreshBattleWindows(16);
    EXPECT_FALSE(picture.IsVisible());
    ReleaseBattleWindows();
    EXPECT_FALSE(IsPartPresent(picture)) << "released with the windows";
}

TEST_F(BattleMenusTest, F10OpensTheFunctionMenuAndTabPagesTheCommandWindow)
{
    // F10 on the battle screen, then "スタートメニュー" and yes: the battle ends unapplied.
    State().flags = kBattleEndChecksArmed;
    GetBattleTallies().gameAbandoned = 0;
    s_answer = 1;
    const int x = (m_display->GetScreenWidth() - CBtlKinouWin::kWidth) / 2 + 147;
    const int y = (m_display->GetScreenHeight() - CBtlKinouWin::kHeight) / 2 + 24 + 50 * 2 + 20;
    const uint32_t t = host::TimeGetTime();
    host::headless::SetIdleClockStep(1);
    host::headless::PushMouseMove(300, 200, t + 5); // keys go to the view under the cursor
    host::headless::PushKey(VK_F10, true, t + 10);
    host::headless::PushKey(VK_F10, false, t + 12);
    host::headless::PushMouseMove(x, y, t + 40);
    host::headless::PushClick(x, y, t + 50);
    for (int i = 0; i < 200 && s_questions.empty(); ++i) {
        FrameStep();
    }
    EXPECT_EQ(s_questions, std::vector<int>{5021});
    EXPECT_NE(State().flags & kBattleEnded, 0u);
    EXPECT_EQ(GetBattleTallies().gameAbandoned, 1);

    // Tab walks the occupied pages; with one army it stays.
    CBtlCommandWindow* w = GetPlayerCommandWindow();
    ASSERT_NE(w, nullptr);
    host::headless::PushKey(VK_TAB, true);
    host::headless::PushKey(VK_TAB, false);
    FrameStep();
    EXPECT_EQ(w->CurrentPage(), 0);
}

TEST_F(BattleMenusTest, PlanButtonIssuesTheSidesPlanOrder)
{
    struct Case {
        int plan;
        bool enabled;
    };
    // Battle plans are 10-19; below or above there are no looks and nothing to use.
    const Case cases[] = {{-1, false}, {9, false}, {20, false}, {10, true}, {19, true}};
    for (const Case& c : cases) {
        State().secretPlan[0] = c.plan;
        ASSERT_EQ(CreateBattleWindows(), 1) << c.plan;
        CBtlCommandWindow* w = GetPlayerCommandWindow();
        EXPECT_EQ((w->GetPlanButton()->m_flags & ViewFlags::kEnabled) != 0, c.enabled) << c.plan;
        EXPECT_NE(GetButtonStateSurface(w->GetPlanButton(), 0), nullptr) << "a look for every plan, or none";
    }
    State().secretPlan[0] = 11;
    ASSERT_EQ(CreateBattleWindows(), 1);
    CBtlCommandWindow* w = GetPlayerCommandWindow();
    BattleOrderQueue* q = GetBattleUnitManager()->delayedQueue;
    const int before = q->writeIndex[0];
    ViewEvent click;
    click.code = kEventClick;
    click.id = CBtlCommandWindow::kPlanId;
    w->OnEvent(click);
    ASSERT_EQ(q->writeIndex[0], before + 1);
    const BattleOrder& order = q->rings[0][q->writeIndex[0] - 1];
    EXPECT_EQ(order.kind, kOrderSecretPlan);
    EXPECT_EQ(order.arguments[0], 0);
    EXPECT_EQ(order.arguments[1], 11);
    EXPECT_EQ(w->GetPlanButton()->m_flags & ViewFlags::kEnabled, 0u) << "used once";
    // The other side's window never uses a plan.
    GetBattleCommandWindow(1)->OnEvent(click);
    EXPECT_EQ(q->writeIndex[0], before + 1);
}

TEST_F(BattleMenusTest, NextPageWalksTheArmiesAndTheMenuFollows)
{
    // A second army of side 0 that is not the player's.
    ASSERT_EQ(FillBattleUnitEntryFromPerson(1, m_setup.Entry(6), 0, 2000), 1);
    ASSERT_EQ(AddBattleUnit(6, m_setup.Entry(6), 0, 1), 1);
    ASSERT_EQ(CreateBattleWindows(), 1);
    // On the small headless screen the minimap covers the next-page button.
    GetBattleMiniMapWindow()->SetVisible(0);
    CBtlCommandWindow* w = GetPlayerCommandWindow();
    CBtlIninMenu* menu = GetDelegationMenu();
    EXPECT_EQ(w->PageCount(1), 1);
    ASSERT_NE(w->GetNextPageButton()->m_flags & ViewFlags::kEnabled, 0u) << "two pages hold units";
    EXPECT_TRUE(menu->GetButton(0, 0)->TakesInput());

    Click(w->GetNextPageButton());
    EXPECT_EQ(w->CurrentPage(), 1);
    EXPECT_EQ(menu->m_page, 1);
    EXPECT_FALSE(menu->GetButton(0, 0)->TakesInput()) << "another's army: nothing to decide";
    Click(w->GetNextPageButton());
    EXPECT_EQ(w->CurrentPage(), 0) << "round to the first occupied page";
    EXPECT_TRUE(menu->GetButton(0, 0)->TakesInput());
}

TEST_F(BattleMenusTest, HiddenHudTakesTheWindowsAndTheOpenMenu)
{
    CBtlCommandWindow* w = GetPlayerCommandWindow();
    CBtlIninMenu* menu = GetDelegationMenu();
    ASSERT_NE(w, nullptr);
    menu->SetVisible(1);
    ShowBattleHud(0);
    EXPECT_FALSE(w->IsVisible());
    EXPECT_FALSE(GetBattleCommandWindow(1)->IsVisible());
    EXPECT_FALSE(menu->IsVisible());
    ShowBattleHud(0); // twice hidden: still remembered as open
    ShowBattleHud(1);
    EXPECT_TRUE(w->IsVisible());
    EXPECT_TRUE(menu->IsVisible());
    CloseDelegationMenu();
    ShowBattleHud(0);
    ShowBattleHud(1);
    EXPECT_FALSE(menu->IsVisible()) << "a closed menu stays closed";
}

// The duel window and the cut-ins hide the HUD: the totals and the minimap go with it and come
// back only when they were shown.
TEST_F(BattleMenusTest, HiddenHudTakesTheTotalsAndTheMinimap)
{
    CBtlTotalInfoWindow* totals = GetBattleTotalWindow();
    CBtlMiniMapWindow* minimap = GetBattleMiniMapWindow();
    ASSERT_NE(totals->IsBuilt(), 0);
    ASSERT_NE(minimap->IsBuilt(), 0);
    totals->SetVisible(1);
    minimap->SetVisible(1);
    ShowBattleHud(0);
    EXPECT_FALSE(totals->IsVisible());
    EXPECT_FALSE(minimap->IsVisible());
    ShowBattleHud(1);
    EXPECT_TRUE(totals->IsVisible());
    EXPECT_TRUE(minimap->IsVisible());
    minimap->SetVisible(0);
    ShowBattleHud(0);
    ShowBattleHud(1);
    EXPECT_TRUE(totals->IsVisible());
    EXPECT_FALSE(minimap->IsVisible()) << "a minimap not shown stays hidden";
}

namespace {

// Five units in the player's army: one page of slots to reorder.
class CommandSlotsTest : public BattleMenusTest {
protected:
    void SetUp() override
    {
        m_playerUnits = 5;
        BattleMenusTest::SetUp();
        m_window = GetPlayerCommandWindow();
        ASSERT_NE(m_window, nullptr);
        ASSERT_EQ(m_window->PageCount(0), 5);
    }
    // Slot index at each display position 0..4 of page 0.
    std::vector<int> Order() const
    {
        std::vector<int> order;
        for (int p = 0; p < 5; ++p) {
            order.push_back(m_window->SlotAtPosition(p));
        }
        return order;
    }
    FieldPoint SlotCentre(int position, int dx) const
    {
        const FieldPoint at = m_window->GetAbsolutePosition();
        const FieldPoint p = m_window->GetSlotPosition(position);
        return FieldPoint{at.x + p.x + dx, at.y + p.y + 30};
    }
    CBtlCommandWindow* m_window = nullptr;
};

} // namespace

TEST(UnitSlotPulse, PulseAlphaFollowsTheSharedCounter)
{
    struct Case {
        int value, rising, alpha;
    };
    const Case cases[] = {
        {100, 1, 128}, // the top of a rise
        {100, 0, 0},   // the bottom of a fall
        {0, 1, 64},    // d = -100: (20000 - 10000) x 128 / 20000
        {0, 0, 64},    {200, 0, 64},
    };
    for (const Case& c : cases) {
        ResetSelectionPulse();
        GetSelectionPulse().value = c.value;
        GetSelectionPulse().rising = c.rising;
        EXPECT_EQ(BtlUnitSlot::GetPulseAlpha(128), c.alpha) << c.value << "/" << c.rising;
    }
    ResetSelectionPulse();
}

TEST(UnitSlotPulse, TacticCostDigitPlaces)
{
    DigitPlace d[2];
    ASSERT_EQ(GetTacticCostDigits(9, d), 1);
    EXPECT_EQ((std::pair{d[0].digit, d[0].x}), (std::pair{9, 48}));
    ASSERT_EQ(GetTacticCostDigits(12, d), 2);
    EXPECT_EQ((std::pair{d[0].digit, d[0].x}), (std::pair{2, 50})) << "units right";
    EXPECT_EQ((std::pair{d[1].digit, d[1].x}), (std::pair{1, 44})) << "tens left";
}

TEST(SideGaugeFlash, FlashPicturesByClock)
{
    struct Case {
        int row, j, clock, rising, image;
    };
    const Case cases[] = {
        {0, 0, 499, 0, -1},
        {0, 0, 500, 0, 2772},
        {0, 0, 600, 0, 2772}, // the first window holds both ends
        {0, 0, 601, 0, 2773},
        {0, 0, 1100, 0, 2777},
        {0, 0, 1101, 0, -1},
        {0, 2, 700, 1, 2788},
        {1, 0, 600, 0, 2778},
        {1, 0, 1600, 0, 2787},
        {1, 3, 1400, 1, 2778 + 16 + 4},
        {1, 3, 1900, 1, 2787 + 16}, // the last spark of the row
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BtlSideGauge::FlashSpriteImage(c.row, c.j, c.clock, c.rising), c.image)
            << c.row << "/" << c.j << " at " << c.clock;
    }
    const int pips[][3] = {{0, 0, 2561}, {500, 0, 2561}, {501, 0, 2562}, {800, 1, 2569}, {801, 0, -1}};
    for (const auto& p : pips) {
        EXPECT_EQ(BtlSideGauge::FlashPipImage(p[0], p[1]), p[2]) << p[0];
    }
    EXPECT_EQ(BtlSideGauge::GlowImage(0), -1);
    EXPECT_EQ(BtlSideGauge::GlowImage(2), 2558);
    EXPECT_EQ(BtlSideGauge::GlowImage(3), 2559);
    EXPECT_EQ(BtlSideGauge::GlowImage(6), 2560);
}

TEST_F(BattleMenusTest, SideGaugePointChangesFlash)
{
    BtlSideGauge& g = GetPlayerCommandWindow()->Gauge();
    ASSERT_EQ(g.built, 1);
    struct Case {
        int before, after, state;
    };
    const Case cases[] = {
        {4, 3, BtlSideGauge::kFalling}, {4, 4, BtlSideGauge::kFalling}, {4, 5, BtlSideGauge::kRising}};
    for (const Case& c : cases) {
        g.SetPointCount(c.before, 0);
        EXPECT_EQ(g.flashState, BtlSideGauge::kNoFlash) << "without animation only the count";
        g.SetPointCount(c.after, 1);
        EXPECT_EQ(g.flashState, c.state) << c.before << " -> " << c.after;
        EXPECT_EQ(g.heldPoints, c.after);
        g.Animate(2001);
        EXPECT_EQ(g.flashState, BtlSideGauge::kNoFlash) << "a flash ends after two seconds";
    }
    g.SetPointCount(0, 0);
    g.Animate(16);
    EXPECT_FALSE(g.glow.IsVisible()) << "no points, no glow";
}

TEST_F(BattleMenusTest, SlotShowsTroopsThenMorale)
{
    CBtlCommandWindow* w = GetPlayerCommandWindow();
    BtlUnitSlot& slot = w->Slot(0);
    ASSERT_FALSE(slot.IsEmpty());
    ASSERT_NE(slot.faceButton, nullptr);
    EXPECT_EQ(slot.faceButton->m_id, CBtlCommandWindow::kFirstFaceId);
    EXPECT_EQ(slot.background.m_x, 118) << "the first slot of the player window";
    CUnitFormation& u = *slot.unit;
    u.interfaceFlags |= kUiPlayerControlled;
    GetBattleUnitManager()->visibilityMasks[0] |= 1u << u.slot; // the player sees his own units
    w->Refresh(16);
    EXPECT_EQ(slot.troopsShown, 1);
    EXPECT_EQ(slot.moraleShown, 0);
    u.troops = 0;
    u.morale = 730;
    w->Refresh(16);
    EXPECT_EQ(slot.troopsShown, 0);
    EXPECT_EQ(slot.moraleShown, 1) << "without troops the morale shows";
    // The other window's slot never shows the enemy's troops.
    BtlUnitSlot& enemy = GetBattleCommandWindow(1)->Slot(0);
    ASSERT_FALSE(enemy.IsEmpty());
    EXPECT_EQ(enemy.tacticButton, nullptr);
    EXPECT_EQ(enemy.troopsShown, 0);
    EXPECT_EQ(enemy.faceButton->m_pressSound, -1);
}

// Over a unit's face its slot shows what the unit does, and nothing while it only waits.
TEST_F(BattleMenusTest, SlotShowsWhatItsUnitDoes)
{
    CBtlCommandWindow* w = GetPlayerCommandWindow();
    BtlUnitSlot& slot = w->Slot(0);
    ASSERT_FALSE(slot.IsEmpty());
    CUnitFormation& u = *slot.unit;
    GetBattleUnitManager()->visibilityMasks[0] |= 1u << u.slot;
    u.flags &= ~uint32_t(kUnitMoving);
    w->Refresh(16);
    EXPECT_FALSE(slot.actionMarker.IsVisible()) << "it waits: nothing to show";
    u.flags |= kUnitMoving;
    w->Refresh(16);
    EXPECT_EQ(slot.actionMarkerImage, 2718);
    EXPECT_EQ(slot.actionMarker.IsVisible(), slot.visible != 0);
    EXPECT_EQ(slot.actionMarker.m_w, 18);
    u.flags &= ~uint32_t(kUnitMoving);
    w->Refresh(16);
    EXPECT_FALSE(slot.actionMarker.IsVisible());
}

// A unit sent home waits there in the battle: its face in the command window selects it, as the
// camp does; a unit out of the battle is not selected.
TEST_F(BattleMenusTest, AUnitWaitingAtHomeIsSelectedByItsFace)
{
    CBtlCommandWindow* w = GetPlayerCommandWindow();
    BtlUnitSlot& slot = w->Slot(0);
    ASSERT_FALSE(slot.IsEmpty());
    CUnitFormation& u = *slot.unit;
    u.interfaceFlags |= kUiPlayerControlled;
    u.troops = 0;
    WithdrawToHeadquarters(u, 0);
    ASSERT_EQ(u.ActionCode(), kActionWithdrawn);
    w->SelectSlotUnit(0, 0);
    EXPECT_NE(u.interfaceFlags & kUiSelected, 0u);
    EXPECT_EQ(w->SelectGroup(w->GroupOf(0), 0, 1), 0) << "already selected: the tab clears it";

    u.interfaceFlags &= ~uint32_t(kUiSelected);
    u.flags |= kUnitOutOfBattle;
    w->SelectSlotUnit(0, 0);
    EXPECT_EQ(u.interfaceFlags & kUiSelected, 0u);
    EXPECT_EQ(w->SelectGroup(w->GroupOf(0), 0, 0), 0);
}

TEST_F(BattleMenusTest, LeaderWhoLeftEmptiesTheSlot)
{
    CBtlCommandWindow* w = GetPlayerCommandWindow();
    ASSERT_FALSE(w->Slot(0).IsEmpty());
    w->Slot(0).unit->flags |= kUnitLeaderKilled;
    w->Refresh(16);
    EXPECT_TRUE(w->Slot(0).IsEmpty());
    EXPECT_EQ(w->PageCount(0), 0);
    w->Refresh(16); // an empty slot is left alone
    EXPECT_EQ(w->FindFaceSurfaceOfUnit(0), nullptr);
}

TEST_F(CommandSlotsTest, EveryUnitStartsInAGroupOfItsOwn)
{
    EXPECT_EQ(Order(), (std::vector<int>{0, 1, 2, 3, 4}));
    for (int s = 0; s < 5; ++s) {
        EXPECT_EQ(m_window->GroupOf(s), s);
        ASSERT_NE(m_window->GetTab(s), nullptr);
        EXPECT_TRUE(m_window->GetTab(s)->IsVisible()) << "tab " << s;
        EXPECT_EQ(m_window->GetTab(s)->m_w, 64);
    }
    EXPECT_FALSE(m_window->GetTab(5)->IsVisible()) << "no sixth unit";
}

TEST_F(CommandSlotsTest, DroppingAFaceReordersTheGroup)
{
    struct Case {
        int from, onto, dx;
        std::vector<int> order;
    };
    const Case cases[] = {
        {4, 2, 10, {0, 1, 4, 2, 3}}, // left half of position 2: before it
        {4, 2, 40, {0, 1, 2, 4, 3}}, // right half: after it
        {0, 2, 10, {1, 0, 2, 3, 4}}, // from the left, before position 2 lands on 1
        {0, 2, 40, {1, 2, 0, 3, 4}},
    };
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        const FieldPoint at = SlotCentre(c.onto, c.dx);
        m_window->DropSlot(c.from, at.x, at.y);
        EXPECT_EQ(Order(), c.order) << c.from << " onto " << c.onto << " +" << c.dx;
        EXPECT_EQ(m_window->GroupOf(c.from), c.onto) << "it joins the group of the slot hit";
    }
    // The joined group's tab covers both, the dragged one's own tab is gone.
    EXPECT_EQ(m_window->GetTab(2)->m_w, 58 * 2 + 6);
    EXPECT_FALSE(m_window->GetTab(0)->IsVisible());
}

TEST_F(CommandSlotsTest, DropOutsideLeavesALoneSlotAndSplitsAGroup)
{
    m_window->DropSlot(3, -100, -100);
    EXPECT_EQ(Order(), (std::vector<int>{0, 1, 2, 3, 4})) << "alone in its group: nothing changes";
    const FieldPoint on = SlotCentre(1, 40);
    m_window->DropSlot(3, on.x, on.y); // 3 joins group 1 after slot 1
    ASSERT_EQ(Order(), (std::vector<int>{0, 1, 3, 2, 4}));
    m_window->DropSlot(3, -100, -100);
    EXPECT_EQ(m_window->GroupOf(3), 3) << "the lowest empty group";
    EXPECT_EQ(Order(), (std::vector<int>{0, 1, 2, 4, 3})) << "after the last position";
}

TEST_F(CommandSlotsTest, NumberKeysOnTheBattleScreenSelectAGroupOnceTheBattleHasStarted)
{
    for (int s = 0; s < 5; ++s) {
        m_window->Slot(s).unit->interfaceFlags |= kUiPlayerControlled;
    }
    auto key = [this](int vk) {
        ViewEvent e;
        e.code = kEventKeyDown;
        e.id = vk;
        m_scene->OnEvent(e);
    };
    auto selected = [this](int slot) { return (m_window->Slot(slot).unit->interfaceFlags & kUiSelected) != 0; };
    m_scene->State().notStarted = 1;
    key('1');
    EXPECT_FALSE(selected(0)) << "no commands before the opening has ended";
    m_scene->State().notStarted = 0;
    key('1');
    EXPECT_TRUE(selected(0));
    key('2');
    EXPECT_FALSE(selected(0)) << "another group's key selects that group alone";
    EXPECT_TRUE(selected(1));
    key('7');
    EXPECT_TRUE(selected(1)) << "there is no seventh group";
}

TEST_F(BattleMenusTest, ThePlanButtonStaysDeadForAPlayerWhoLeadsNoMainArmy)
{
    BattleState& s = State();
    s.notStarted = 0;
    CBtlCommandWindow* w = GetPlayerCommandWindow();
    ASSERT_NE(w->GetPlanButton(), nullptr);
    for (const int army : {0, 1}) {
        SCOPED_TRACE(army);
        s.playerArmy = army;
        w->SetPlanButtonEnabled(1);
        ResetBattleClocks(&s);
        const int ticks = s.tickCount;
        for (int frame = 0; frame < 3; ++frame) {
            host::headless::AdvanceClock(100);
            BattleFrameStep(0);
        }
        ASSERT_GT(s.tickCount, ticks);
        EXPECT_EQ((w->GetPlanButton()->m_flags & ViewFlags::kEnabled) != 0, army == 0);
    }
}

TEST_F(CommandSlotsTest, OnlyAHeldCtrlMakesANumberKeyPutTheSelectionIntoTheGroup)
{
    for (int s = 0; s < 5; ++s) {
        m_window->Slot(s).unit->interfaceFlags |= kUiPlayerControlled;
    }
    m_scene->State().notStarted = 0;
    auto key = [this](int vk) {
        ViewEvent e;
        e.code = kEventKeyDown;
        e.id = vk;
        m_scene->OnEvent(e);
    };
    // Ctrl pressed and let go before the key: the key only selects group 2.
    m_window->Slot(4).unit->interfaceFlags |= kUiSelected;
    host::headless::SetKeyDown(VK_CONTROL, true);
    host::headless::SetKeyDown(VK_CONTROL, false);
    key('3');
    EXPECT_EQ(m_window->GroupOf(4), 4);
    EXPECT_NE(m_window->Slot(2).unit->interfaceFlags & kUiSelected, 0u);
    EXPECT_EQ(m_window->Slot(4).unit->interfaceFlags & kUiSelected, 0u);
    // Held: the selection joins the group.
    m_window->Slot(4).unit->interfaceFlags |= kUiSelected;
    host::headless::SetKeyDown(VK_CONTROL, true);
    key('3');
    host::headless::SetKeyDown(VK_CONTROL, false);
    EXPECT_EQ(m_window->GroupOf(4), 2);
}

TEST_F(CommandSlotsTest, GroupKeysAndTabsSelect)
{
    for (int s = 0; s < 5; ++s) {
        m_window->Slot(s).unit->interfaceFlags |= kUiPlayerControlled;
    }
    const FieldPoint on = SlotCentre(0, 40);
    m_window->DropSlot(1, on.x, on.y); // group 0 = slots 0 and 1
    EXPECT_EQ(m_window->SelectGroup(0, 0, 1), 1);
    EXPECT_NE(m_window->Slot(0).unit->interfaceFlags & kUiSelected, 0u);
    EXPECT_NE(m_window->Slot(1).unit->interfaceFlags & kUiSelected, 0u);
    EXPECT_EQ(m_window->Slot(2).unit->interfaceFlags & kUiSelected, 0u);
    EXPECT_EQ(m_window->SelectGroup(0, 0, 1), 0) << "a second tab click";
    EXPECT_EQ(m_window->Slot(0).unit->interfaceFlags & kUiSelected, 0u) << "clears the group";

    // Ctrl + 6 on a page of five does nothing; Ctrl + 3 puts the selection into group 2.
    m_window->Slot(4).unit->interfaceFlags |= kUiSelected;
    m_window->AssignSelectionToGroup(5);
    EXPECT_EQ(m_window->GroupOf(4), 4);
    m_window->AssignSelectionToGroup(2);
    EXPECT_EQ(m_window->GroupOf(4), 2);
    EXPECT_EQ(m_window->DisplayPosition(4), m_window->DisplayPosition(2) + 1) << "after the group's last member";
}

TEST_F(CommandSlotsTest, RemovedUnitClosesUpItsGroup)
{
    // A group of three at positions 0-2; the unit at 0 leaves.
    for (int s : {1, 2}) {
        const FieldPoint on = SlotCentre(s - 1, 40);
        m_window->DropSlot(s, on.x, on.y);
    }
    ASSERT_EQ(m_window->GroupOf(2), 0);
    m_window->Slot(0).unit->flags |= kUnitLeaderCaptured;
    m_window->Refresh(16);
    EXPECT_EQ(m_window->DisplayPosition(1), 0);
    EXPECT_EQ(m_window->DisplayPosition(2), 1);
    EXPECT_EQ(m_window->PageCount(0), 4);
    EXPECT_EQ(m_window->GetTab(0)->m_w, 58 * 2 + 6) << "the tab is redrawn around the two left";
    EXPECT_EQ(m_window->Slot(1).background.m_x, m_window->GetSlotPosition(0).x);
}

TEST_F(BattleMenusTest, TotalsWindowSpeedAndPauseControls)
{
    CBtlTotalInfoWindow* t = GetBattleTotalWindow();
    ASSERT_EQ(t->IsBuilt(), 1);
    EXPECT_EQ(t->GetAbsolutePosition().x, 0) << "no margins on the small headless screen";
    struct Case {
        int speed;
        bool faster, slower;
    };
    const Case cases[] = {{0, true, false}, {1, true, true}, {2, false, true}};
    for (const Case& c : cases) {
        SetBattleSpeed(&State(), c.speed);
        t->RefreshSpeedButtons();
        EXPECT_EQ((t->GetFasterButton()->m_flags & ViewFlags::kEnabled) != 0, c.faster) << "speed " << c.speed;
        EXPECT_EQ((t->GetSlowerButton()->m_flags & ViewFlags::kEnabled) != 0, c.slower) << "speed " << c.speed;
        EXPECT_TRUE(t->GetSpeedStateButton(1 + c.speed)->IsVisible()) << "the state button of the speed";
    }
    SetBattleSpeed(&State(), 0);
    t->RefreshSpeedButtons();
    ASSERT_EQ(State().paused, 0);
    Click(t->GetPauseButton(0));
    EXPECT_EQ(State().pauseRequest, 1) << "the pause button asks for the pause at the next turn";
    State().paused = 1;
    State().pauseRequest = 0;
    t->RefreshSpeedButtons();
    EXPECT_TRUE(t->GetSpeedStateButton(0)->IsVisible()) << "paused";
    EXPECT_TRUE(t->GetPauseButton(1)->IsVisible()) << "the resume button";
    EXPECT_FALSE(t->GetPauseButton(0)->IsVisible());
    Click(t->GetPauseButton(1));
    EXPECT_EQ(State().paused, 0) << "resumed at once";
}

// The troop bars run their full length on the totals' panel, and their segments join into one
// band under the troop figures (no ticks between them to cut through the digits).
TEST_F(BattleMenusTest, TotalsWindowBarsStayOnItsPanelAsOneBand)
{
    CBtlTotalInfoWindow* t = GetBattleTotalWindow();
    ASSERT_EQ(t->IsBuilt(), 1);
    for (int viewing : {0, 1}) {
        const CBarWithNumber& g = t->Gauge(viewing);
        EXPECT_LE(g.m_x + g.m_setup.barX + g.m_setup.barLength, t->m_w) << "the bar's end on the panel: " << viewing;
        Rect r{};
        const CQorvuSurface* sheet = FindImageRect(g.m_setup.segmentImage, &r);
        ASSERT_NE(sheet, nullptr) << viewing;
        const auto at = [&](int x, int y) { return sheet->Pixels()[(r.y + y) * sheet->Pitch() + r.x + x]; };
        const int middle = r.h / 2;
        EXPECT_EQ(at(0, middle), at(r.w / 2, middle)) << "no edge on the segment's left: " << viewing;
        EXPECT_EQ(at(r.w - 1, middle), at(r.w / 2, middle)) << "no edge on the segment's right: " << viewing;
    }
}

TEST_F(BattleMenusTest, TotalsWindowGaugeMaximumAndMissingValues)
{
    ReleaseBattleWindows();
    CBtlTotalInfoWindow* t = GetBattleTotalWindow();
    const int32_t zero = 0;
    EXPECT_EQ(t->Setup(FieldPoint{0, 0}, &zero, &zero, &zero, &zero, nullptr, &m_heaps.heaps.second), 0)
        << "a missing time pointer is refused";
    ASSERT_EQ(t->Setup(FieldPoint{0, 0}, &zero, &zero, &zero, &zero, &zero, &m_heaps.heaps.second), 1);
    EXPECT_EQ(t->GaugeMaximum(), 1) << "both sides at 0: the maximum is 1";
    t->ReleaseSprite();

    struct Case {
        int value, rising, level;
    };
    const Case cases[] = {{250, 1, 64}, {250, 0, 16}, {0, 1, 40}, {0, 0, 40}};
    for (const Case& c : cases) {
        EXPECT_EQ(CBtlTotalInfoWindow::AttackPulseLevel(PulseCounter{c.value, 500, c.rising}), c.level) << c.value;
    }
}

TEST_F(BattleMenusTest, FocusCardShowsStatusValuesAndRedrawsOnlyANewUnit)
{
    CBtlUnitFocusWindow* f = GetBattleFocusWindow();
    ASSERT_EQ(f->IsBuilt(), 1);
    CUnitFormation* u = GetPlayerCommandWindow()->Slot(0).unit;
    ASSERT_NE(u, nullptr);
    u->flags |= kUnitHidden | kUnitConfused | kUnitBuffMark;
    u->meleeAttack = 1234;
    f->ShowUnit(u, FieldPoint{10, 20}, 0);
    EXPECT_TRUE(f->IsVisible());
    EXPECT_EQ(f->GetAbsolutePosition().x, 10);
    EXPECT_EQ(f->ShownIconCount(), 3);
    EXPECT_EQ(f->IconImage(0), 2711) << "hidden";
    EXPECT_EQ(f->IconImage(1), 2722) << "confused, which hides the debuff";
    EXPECT_EQ(f->IconImage(2), 2721) << "buffed";
    EXPECT_EQ(f->ShownValue(3), 999) << "capped";
    EXPECT_EQ(f->ValueTint(3), 0x3F3F170Eu) << "a confused unit's attack is tinted down";
    Size size;
    ASSERT_EQ(f->GetSize(&size), 1);
    EXPECT_EQ(size.h, CBtlUnitFocusWindow::kFullHeight);

    const int redraws = f->RedrawCount();
    f->ShowUnit(u, FieldPoint{10, 20}, 1);
    EXPECT_EQ(f->RedrawCount(), redraws) << "the same unit: name, tactic and skills stay";
    ASSERT_EQ(f->GetSize(&size), 1);
    EXPECT_EQ(size.h, CBtlUnitFocusWindow::kCompactHeight);

    CBtlObjHeadQuarters hq;
    char text[32];
    CBtlUnitFocusWindow::FormatTargetName(&hq, text, sizeof(text));
    EXPECT_STREQ(text, "本陣");
    CBtlUnitFocusWindow::FormatTargetName(nullptr, text, sizeof(text));
    EXPECT_STREQ(text, "");
    f->SetVisible(0);
    EXPECT_FALSE(f->IsVisible());
}

TEST_F(BattleMenusTest, FocusCardOfALeaderWithoutATacticShowsNoTactic)
{
    CBtlUnitFocusWindow* f = GetBattleFocusWindow();
    ASSERT_EQ(f->IsBuilt(), 1);
    CUnitFormation* armed = GetPlayerCommandWindow()->Slot(0).unit;
    CUnitFormation* bare = GetBattleCommandWindow(1)->Slot(0).unit;
    ASSERT_NE(armed, nullptr);
    ASSERT_NE(bare, nullptr);
    ASSERT_GE(armed->GetLeaderTactic(), 0);
    bare->entry.SetTacticIndex(-1);
    const auto inked = [&] {
        const CQorvuSurface* s = f->TacticNameSurface();
        int n = 0;
        for (int y = 0; s != nullptr && y < s->Height(); ++y) {
            for (int x = 0; x < s->Width(); ++x) {
                n += (s->Pixels()[size_t(y) * s->Pitch() + size_t(x)] >> 24) != 0 ? 1 : 0;
            }
        }
        return n;
    };
    f->ShowUnit(armed, FieldPoint{10, 20}, 0);
    ASSERT_GT(inked(), 0) << "the tactic's name is drawn";
    f->ShowUnit(bare, FieldPoint{10, 20}, 0);
    EXPECT_EQ(inked(), 0) << "not the name of the tactic shown before";
}

TEST_F(BattleMenusTest, FaceIdsNameThePageOfArmiesPastFifteen)
{
    // Army 16 of side 1 stands on page 6: its face and tactic ids carry 6, not 16 mod 16 = 0.
    ASSERT_EQ(FillBattleUnitEntryFromPerson(11, m_setup.Entry(100), 0, 2000), 1);
    ASSERT_EQ(AddBattleUnit(20, m_setup.Entry(100), 1, 16), 1);
    ASSERT_EQ(CreateBattleWindows(), 1);
    CBtlCommandWindow* other = GetBattleCommandWindow(1);
    EXPECT_EQ(other->PageCount(6), 1);
    const BtlUnitSlot& slot = other->Slot(6 * CBtlCommandWindow::kSlotsPerPage);
    ASSERT_FALSE(slot.IsEmpty());
    ASSERT_NE(slot.faceButton, nullptr);
    EXPECT_EQ(slot.faceButton->m_id, 0x300 + 16 * 6);
}

TEST_F(BattleMenusTest, TheBattleMakesItsBalloonAndAnOfficerTileShowsItsUnitCardAboveIt)
{
    CBalloonInfo* balloon = GetBalloonTooltip();
    ASSERT_NE(balloon, nullptr) << "the battle windows make the battle screens' balloon";
    CUnitFormation* unit = GetPlayerCommandWindow()->Slot(0).unit;
    ASSERT_NE(unit, nullptr);
    CCouncilPersonView tile;
    ASSERT_EQ(tile.Create(0x7000, 0x5000, ovgl::GetRootAllocator(), m_scene, Rect{100, 200, 90, 112}), 1);
    tile.SetUnit(unit, 1);
    tile.OnMouseMove(InputMessage{});
    EXPECT_TRUE(balloon->IsVisible());
    EXPECT_EQ(balloon->GetShownKind(), kBalloonUnit);
    EXPECT_EQ(balloon->m_data[0], static_cast<const void*>(unit->entry.Bytes())) << "the unit's set-up entry";
    const Rect at = tile.GetAbsoluteRect();
    EXPECT_EQ(balloon->m_anchor.x, at.x);
    EXPECT_EQ(balloon->m_anchor.y, at.y - 40);
    tile.OnMouseLeave();
    EXPECT_FALSE(balloon->IsVisible());
    tile.OnMouseMove(InputMessage{});
    HideFocusAndBalloon(); // a direction starting
    EXPECT_FALSE(balloon->IsVisible());
    tile.SetUnit(nullptr, 1);
    tile.OnMouseMove(InputMessage{});
    EXPECT_FALSE(balloon->IsVisible()) << "an empty tile shows nothing";
    m_scene->RemoveChild(&tile);
    tile.ReleaseSprite();

    // Under the pointer the tile, not the council dialog above its content view, takes the hover.
    CView dialog;
    dialog.Place(Rect{0, 0, 640, 480});
    dialog.m_priority = 0x50000;
    CView content;
    content.Place(Rect{64, 40, 512, 400});
    dialog.AddChild(&content);
    CCouncilPersonView hovered;
    ASSERT_EQ(hovered.Create(0x7001, 0x50005, ovgl::GetRootAllocator(), &content, Rect{44, 140, 90, 112}), 1);
    hovered.SetUnit(unit, 1);
    EXPECT_EQ(FindViewAt(&dialog, FieldPoint{64 + 60, 40 + 160}), &hovered);
    content.RemoveChild(&hovered);
    hovered.ReleaseSprite();
    dialog.RemoveChild(&content);

    ReleaseBattleWindows();
    EXPECT_EQ(GetBalloonTooltip(), nullptr) << "freed with the windows, before the battle's heaps go";
    // A balloon that was there before the battle is the caller's: kept and left in place.
    CreateBalloonTooltip(GetBalloonHolder(), ovgl::GetRootAllocator());
    CBalloonInfo* own = GetBalloonTooltip();
    ASSERT_EQ(CreateBattleWindows(), 1);
    EXPECT_EQ(GetBalloonTooltip(), own);
    ReleaseBattleWindows();
    EXPECT_EQ(GetBalloonTooltip(), own);
    FreeBalloonTooltip(GetBalloonHolder());
}

// A finger dragged over the field through the host's touch input: the battle screen takes it as
// a pan and the view follows the finger (the ground moves with it, so the camera goes the other
// way), and the ended pan is remembered as a touch scroll.
TEST_F(BattleMenusTest, AFingerDraggedOverTheFieldScrollsTheView)
{
    host::headless::SetIdleClockStep(1);
    const int cx = m_display->GetScreenWidth() / 2;
    const int cy = m_display->GetScreenHeight() / 2;
    const BattleCamera& camera = GetBattleCamera();
    SetCameraPosition(camera.x + 300, camera.y + 300); // room to move
    const int32_t x0 = camera.x, y0 = camera.y;
    ResetCameraScroll();
    host::headless::PushMouseMove(cx, cy); // gestures go to the view under the cursor
    const uint32_t t = host::TimeGetTime();
    host::headless::PushTouch(1, host::TouchPhase::kDown, cx, cy, t + 5);
    for (int i = 1; i <= 6; ++i) {
        host::headless::PushTouch(1, host::TouchPhase::kMove, cx + 15 * i, cy, t + 5 + 20 * uint32_t(i));
    }
    host::headless::PushTouch(1, host::TouchPhase::kUp, cx + 90, cy, t + 200);
    while (host::headless::PendingInputCount() > 0 || host::TimeGetTime() < t + 400) {
        FrameStep();
        ScrollCameraByMouse(0, 0, 0); // the battle frame's share
    }
    EXPECT_LT(camera.x, x0) << "the finger went right, the view left";
    EXPECT_GE(camera.x, x0 - 90) << "at most the finger's way";
    EXPECT_EQ(camera.y, y0);
    EXPECT_EQ(GetCameraScroll().touchScrolling, 0);
    EXPECT_EQ(GetCameraScroll().touchScrolled, 1);
    ResetCameraScroll();
}

TEST_F(BattleMenusTest, MinimapButtonsBalloonsAndCouncilMap)
{
    CBtlMiniMapWindow* m = GetBattleMiniMapWindow();
    ASSERT_EQ(m->IsBuilt(), 1);
    EXPECT_STREQ(CBtlMiniMapWindow::BalloonText(CBtlMiniMapWindow::kRetreatId), "総退却");
    State().playerArmy = -1;
    EXPECT_STREQ(CBtlMiniMapWindow::BalloonText(CBtlMiniMapWindow::kRetreatId), "スキップ");
    State().playerArmy = 0;
    State().sampleFlag = 1;
    EXPECT_STREQ(CBtlMiniMapWindow::BalloonText(CBtlMiniMapWindow::kRetreatId), "中断");
    State().sampleFlag = 0;
    EXPECT_EQ(CBtlMiniMapWindow::BalloonText(0x20005), nullptr);

    // Mode 0 on the battle: one zoom button, retreat and menu; as the council map: back instead.
    m->SetVisible(1);
    EXPECT_TRUE(m->GetButton(CBtlMiniMapWindow::kRetreat)->IsVisible());
    EXPECT_TRUE(m->GetButton(CBtlMiniMapWindow::kMenu)->IsVisible());
    EXPECT_FALSE(m->GetButton(CBtlMiniMapWindow::kBack)->IsVisible());
    EXPECT_NE(m->GetButton(CBtlMiniMapWindow::kZoomIn)->IsVisible(),
              m->GetButton(CBtlMiniMapWindow::kZoomOut)->IsVisible());
    m->OpenAsCouncilMap();
    EXPECT_TRUE(m->GetButton(CBtlMiniMapWindow::kBack)->IsVisible());
    EXPECT_FALSE(m->GetButton(CBtlMiniMapWindow::kRetreat)->IsVisible());
    EXPECT_FALSE(m->GetButton(CBtlMiniMapWindow::kZoomIn)->IsVisible());
    m->CloseCouncilMap();
    EXPECT_EQ(m->IsCouncilMap(), 0);
    EXPECT_FALSE(m->IsVisible());
    m->SetVisible(1);

    // The general retreat goes to the player's army at once.
    BattleOrderQueue* q = GetBattleUnitManager()->immediateQueue;
    const int before = q->writeIndex[0];
    ViewEvent click;
    click.code = kEventClick;
    click.id = CBtlMiniMapWindow::kRetreatId;
    m->OnEvent(click);
    ASSERT_EQ(q->writeIndex[0], before + 1);
    EXPECT_EQ(q->rings[0][before].kind, kOrderWithdraw);
    EXPECT_EQ(q->rings[0][before].arguments[0], 0);
}

TEST_F(BattleMenusTest, TheOnlineSurrenderQuestionIsPolledWhileTheMatchRuns)
{
    // The minimap window of an online match: it holds the yes/no popup.
    CBtlMiniMapWindow* m = GetBattleMiniMapWindow();
    m->ReleaseSprite();
    State().mode = kBattleModeOnline1;
    const FieldPoint place = GetMiniMapWindowPosition(m_display->GetScreenWidth(), m_display->GetScreenHeight());
    ASSERT_EQ(m->Setup(place, State().secondHeap), 1);
    ASSERT_NE(m->GetQuestion(), nullptr);
    m->SetVisible(1);
    BattleOrderQueue* q = GetBattleUnitManager()->delayedQueue;
    ViewEvent retreat;
    retreat.code = kEventClick;
    retreat.id = CBtlMiniMapWindow::kRetreatId;

    // Not in danger: the button is shown but not enabled.
    CAdjustParam* dangerTroops = GetAdjustParamTable()->GetAdjustParam(411);
    CAdjustParam* dangerTime = GetAdjustParamTable()->GetAdjustParam(484);
    const int savedTroops = dangerTroops->GetValue();
    const int savedTime = dangerTime->GetValue();
    dangerTroops->SetValue(1000);
    dangerTime->SetValue(0);
    State().totalTroops[0] = 1'000'000;
    State().timeLeft = 1'000'000;
    m->Update(0);
    EXPECT_EQ(m->GetButton(CBtlMiniMapWindow::kRetreat)->m_flags & ViewFlags::kEnabled, 0u);
    State().totalTroops[0] = 0;
    m->Update(0);
    EXPECT_NE(m->GetButton(CBtlMiniMapWindow::kRetreat)->m_flags & ViewFlags::kEnabled, 0u);

    // Asked: the popup stands beside the message and the battle's input waits; the match runs on.
    m->OnEvent(retreat);
    ASSERT_EQ(m->IsQuestionOpen(), 1);
    EXPECT_EQ(State().modalFlag, 1);
    EXPECT_EQ(IsBattleInputBlocked(&State()), 1);
    const int before = q->writeIndex[0];
    m->Update(0);
    EXPECT_EQ(m->IsQuestionOpen(), 1) << "no answer yet";
    m->OnEvent(retreat);
    EXPECT_EQ(q->writeIndex[0], before) << "one question at a time";

    // No: the question ends without an order.
    ViewEvent no;
    no.code = kEventRightClick;
    m->GetQuestion()->OnEvent(no);
    m->Update(0);
    EXPECT_EQ(m->IsQuestionOpen(), 0);
    EXPECT_EQ(State().modalFlag, 0);
    EXPECT_EQ(q->writeIndex[0], before);

    // Yes: the surrender order for the viewing side, delayed as every order of a match.
    m->OnEvent(retreat);
    ASSERT_EQ(m->IsQuestionOpen(), 1);
    ViewEvent yes;
    yes.code = kEventClick;
    yes.id = CYNWindow::kYesId;
    m->GetQuestion()->OnEvent(yes);
    m->Update(0);
    EXPECT_EQ(m->IsQuestionOpen(), 0);
    EXPECT_EQ(State().modalFlag, 0);
    ASSERT_EQ(q->writeIndex[0], before + 1);
    EXPECT_EQ(q->rings[0][before].kind, kOrderSurrender);
    EXPECT_EQ(q->rings[0][before].arguments[0], 0);

    // Released while asked: the popup and the message go with the window.
    m->OnEvent(retreat);
    ASSERT_EQ(m->IsQuestionOpen(), 1);
    m->ReleaseSprite();
    EXPECT_EQ(State().modalFlag, 0);
    EXPECT_EQ(GetMessageWindow()->IsMessageOpen(), false);
    State().mode = kBattleModeArmy;
    dangerTroops->SetValue(savedTroops);
    dangerTime->SetValue(savedTime);
}

TEST(MinimapPlaces, BattlePositionsMapOntoTheField)
{
    constexpr int32_t kCell = kPositionUnitsPerCell;
    struct Case {
        int32_t x, y;
        int mx, my;
    };
    const Case cases[] = {
        {64 * kCell, 64 * kCell, 0, 0},       // the field's first cell
        {128 * kCell, 96 * kCell, 96, 48},    // 1.5 pixels a cell
        {191 * kCell, 191 * kCell, 190, 190}, // the last cell
        {0, 300 * kCell, 0, 191},             // clamped onto the map
    };
    for (const Case& c : cases) {
        const FieldPoint m = CBtlMiniMapWindow::PositionToMap(BattlePoint{c.x, c.y});
        EXPECT_EQ((std::pair{m.x, m.y}), (std::pair{c.mx, c.my})) << c.x / kCell << "," << c.y / kCell;
    }
    const BattlePoint back = CBtlMiniMapWindow::MapToPosition(FieldPoint{96, 48});
    EXPECT_EQ(back.x, 128 * kCell);
    EXPECT_EQ(back.y, 96 * kCell);
}

TEST_F(BattleMenusTest, HoveredFaceShowsTheCardUntilTheCursorLeaves)
{
    CBtlCommandWindow* w = GetPlayerCommandWindow();
    GetBattleMiniMapWindow()->SetVisible(0); // it covers part of the small headless screen
    CBtlButton* face = w->Slot(0).faceButton;
    ASSERT_NE(face, nullptr);
    const Rect r = face->GetAbsoluteRect();
    host::headless::PushMouse(WM_MOUSEMOVE, r.x + 10, r.y + 10);
    for (int i = 0; i < 3; ++i) {
        FrameStep();
    }
    RefreshBattleWindows(16);
    EXPECT_EQ(GetBattleUnitManager()->focusedUnit, w->Slot(0).unit);
    EXPECT_TRUE(GetBattleFocusWindow()->IsVisible()) << "the card of the hovered face";
    host::headless::PushMouse(WM_MOUSEMOVE, 320, 200);
    for (int i = 0; i < 3; ++i) {
        FrameStep();
    }
    RefreshBattleWindows(16);
    EXPECT_EQ(GetBattleUnitManager()->focusedUnit, nullptr);
    EXPECT_FALSE(GetBattleFocusWindow()->IsVisible()) << "gone with the cursor";
}

namespace {

CUnitFormation* FirstUnitOfSide(int side)
{
    PooledList* list = GetSideUnitList(side);
    PooledNode* n = list != nullptr ? list->First() : nullptr;
    return n != nullptr ? static_cast<CUnitFormation*>(n->object) : nullptr;
}

int s_scriptPasses = 0;

// The player plays his first card alone in every bout.
void PlayFirstCard(CBtlSingleCombatUI& duel)
{
    ++s_scriptPasses;
    // By the player's first choice the opening has brought everything in.
    EXPECT_EQ(duel.HandsAlpha(), 255);
    EXPECT_EQ(duel.AreLateSpritesShown(), 1);
    EXPECT_EQ(duel.AreMyCardsFaceDown(), 0);
    EXPECT_EQ(duel.BannerKind(), kDuelBannerOpening);
    EXPECT_EQ(duel.IsBannerPictureShown(), 1) << "the pair's banner is its own picture";
    EXPECT_TRUE(duel.FixedPart(CBtlSingleCombatUI::kFixedBanner).IsVisible());
    ViewEvent e;
    e.code = kEventClick;
    e.id = CBtlSingleCombatUI::kMyCardId;
    duel.OnEvent(e);
    e.id = CBtlSingleCombatUI::kConfirmId;
    duel.OnEvent(e);
}

void ClickControl(CBtlSingleCombatUI& duel, int32_t id)
{
    ViewEvent e;
    e.code = kEventClick;
    e.id = id;
    duel.OnEvent(e);
}

// Me's hand: two cards of type 0 (5 and 3) and one of type 1 (7), the strike alone; the other's:
// a 4 of type 1 and a 6 of type 2.
void DealTestHands(DuelState& d)
{
    d.count[0] = 3;
    d.hand[0][0] = {0, 5};
    d.hand[0][1] = {0, 3};
    d.hand[0][2] = {1, 7};
    d.hand[0][3] = d.hand[0][4] = DuelCard();
    d.special[0][kDuelStrike] = 1;
    d.special[0][kDuelCounter] = 0;
    d.count[1] = 2;
    d.hand[1][0] = {1, 4};
    d.hand[1][1] = {2, 6};
    d.hand[1][2] = d.hand[1][3] = d.hand[1][4] = DuelCard();
}

bool AnyPixel(const CQorvuSurface* s)
{
    for (int y = 0; s != nullptr && y < s->Height(); y += 7) {
        for (int x = 0; x < s->Width(); x += 7) {
            if (s->Pixels()[y * s->Pitch() + x] != 0) {
                return true;
            }
        }
    }
    return false;
}

} // namespace

// The officer panels print the name and the war value under the face, not over it: the panel's
// upper part is the portrait as drawn alone.
TEST_F(BattleMenusTest, TheDuelPanelsLeaveTheFaceUncovered)
{
    CUnitFormation* mine = FirstUnitOfSide(0);
    CUnitFormation* theirs = FirstUnitOfSide(1);
    ASSERT_NE(mine, nullptr);
    ASSERT_NE(theirs, nullptr);
    CBtlSingleCombatUI duel;
    duel.ResetDuel();
    duel.SetupDuel(0, &m_heaps.heaps.third, 0, 0, 0, mine, theirs, mine->entry, theirs->entry);
    ASSERT_EQ(duel.IsBuilt(), 1);
    for (int panel = 0; panel < 2; ++panel) {
        const CQorvuSurface* s = duel.PanelPart(panel).GetOwnSurface();
        ASSERT_NE(s, nullptr);
        // The portrait alone; without a face in the cache the panel's plain ground.
        CQorvuSurface alone;
        ASSERT_TRUE(alone.Create(s->Width(), s->Height(), &m_heaps.heaps.third));
        const BattleUnitEntry entry((panel == 0 ? mine : theirs)->entry);
        const bool face = PutCanvasFace(&alone, Rect{2, 2, s->Width() - 4, s->Height() - 4}, entry.GetFaceId()) == 1;
        const auto expected = [&](int x, int y) {
            return face ? alone.Pixels()[y * alone.Pitch() + x] : s->Pixels()[4 * s->Pitch() + s->Width() / 2];
        };
        int differing = 0;
        // Hair, eyes and chin: the upper three fifths of the portrait.
        for (int y = 8; y < s->Height() * 3 / 5; y += 6) {
            for (int x = 8; x < s->Width() - 8; x += 6) {
                differing += s->Pixels()[y * s->Pitch() + x] != expected(x, y) ? 1 : 0;
            }
        }
        EXPECT_EQ(differing, 0) << "panel " << panel;
    }
}

TEST_F(BattleMenusTest, TheDuelWindowBuildsThePlayersPlay)
{
    CUnitFormation* mine = FirstUnitOfSide(0);
    CUnitFormation* theirs = FirstUnitOfSide(1);
    ASSERT_NE(mine, nullptr);
    ASSERT_NE(theirs, nullptr);
    CBtlSingleCombatUI duel;
    duel.ResetDuel();
    duel.SetupDuel(0, &m_heaps.heaps.third, 0, 0, 0, mine, theirs, mine->entry, theirs->entry);
    ASSERT_EQ(duel.IsBuilt(), 1);
    EXPECT_TRUE(AnyPixel(duel.PanelPart(0).GetOwnSurface())) << "me's officer panel is drawn";
    DuelState& d = duel.Duel();
    DealTestHands(d);
    duel.ShowDuelHands();
    EXPECT_EQ(duel.MatchupIcon(0), 0) << "nothing chosen, nothing pointed at: no marks";
    // Me's strike shows while he chooses, not while the computer chooses for him; the other's
    // specials show whenever held.
    d.special[1][kDuelCounter] = 1;
    EXPECT_EQ(duel.SpecialShown(0, kDuelStrike), 1);
    EXPECT_EQ(duel.SpecialShown(0, kDuelCounter), 0);
    d.autoMe = 1;
    EXPECT_EQ(duel.SpecialShown(0, kDuelStrike), 0);
    EXPECT_EQ(duel.SpecialShown(1, kDuelCounter), 1);
    d.autoMe = 0;

    EXPECT_EQ(duel.ControlAt(113 + 60 + 5, 490), CBtlSingleCombatUI::kMyCardId + 1);
    EXPECT_EQ(duel.ControlAt(430, 510), CBtlSingleCombatUI::kConfirmId);
    EXPECT_EQ(duel.ControlAt(113 + 4 * 60 + 5, 490), 0) << "no fifth card in a hand of three";

    ClickControl(duel, CBtlSingleCombatUI::kMyCardId + 0);
    ClickControl(duel, CBtlSingleCombatUI::kMyCardId + 1);
    EXPECT_EQ(duel.BuiltPlay().type, 0);
    EXPECT_EQ(duel.BuiltPlay().ValueSum(), 8);
    EXPECT_EQ(duel.IsConfirmEnabled(), 1);
    // The marks over the opponent's two cards: the play as built (two cards weigh), the card or
    // special under the pointer, the play again once it leaves.
    const auto marks = [&duel] {
        return std::vector<int>{duel.MatchupIcon(0), duel.MatchupIcon(1), duel.MatchupIcon(2)};
    };
    EXPECT_EQ(marks(),
              (std::vector<int>{GetDuelMatchupIcon(0, 1, kDuelEmpty, 1), GetDuelMatchupIcon(0, 2, kDuelEmpty, 1), 0}));
    ViewEvent over;
    over.code = kEventMouseEnter;
    over.id = CBtlSingleCombatUI::kMyCardId + 2;
    duel.OnEvent(over);
    EXPECT_EQ(marks(),
              (std::vector<int>{GetDuelMatchupIcon(1, 1, kDuelEmpty, 1), GetDuelMatchupIcon(1, 2, kDuelEmpty, 1), 0}));
    over.id = CBtlSingleCombatUI::kStrikeId;
    duel.OnEvent(over);
    EXPECT_EQ(duel.MatchupIcon(1), GetDuelMatchupIcon(0, 2, kDuelStrike, 1));
    over.code = kEventMouseLeave;
    duel.OnEvent(over);
    EXPECT_EQ(duel.MatchupIcon(0), GetDuelMatchupIcon(0, 1, kDuelEmpty, 1));
    ClickControl(duel, CBtlSingleCombatUI::kStrikeId);
    EXPECT_EQ(duel.CaptionFactor(), 2);
    // A card of the other type starts a new play; the strike stays chosen.
    ClickControl(duel, CBtlSingleCombatUI::kMyCardId + 2);
    EXPECT_EQ(duel.BuiltPlay().type, 1);
    EXPECT_EQ(duel.BuiltPlay().ValueCount(), 1);
    EXPECT_EQ(duel.BuiltPlay().special, kDuelStrike);
    EXPECT_EQ(duel.IsCardDown(0), 0);
    EXPECT_EQ(duel.IsCardDown(1), 0);
    ClickControl(duel, CBtlSingleCombatUI::kCounterId); // not held: nothing
    EXPECT_EQ(duel.BuiltPlay().special, kDuelStrike);
    ClickControl(duel, CBtlSingleCombatUI::kStrikeId);
    EXPECT_EQ(duel.CaptionFactor(), 1);
    // Taking back the only card leaves nothing to confirm.
    ClickControl(duel, CBtlSingleCombatUI::kMyCardId + 2);
    EXPECT_EQ(duel.BuiltPlay().ValueCount(), 0);
    EXPECT_EQ(duel.BuiltPlay().type, kDuelEmpty);
    EXPECT_EQ(duel.IsConfirmEnabled(), 0);
    ClickControl(duel, CBtlSingleCombatUI::kConfirmId);
    EXPECT_EQ(duel.PollDuelInput(), 0);

    ClickControl(duel, CBtlSingleCombatUI::kMyCardId + 0);
    ClickControl(duel, CBtlSingleCombatUI::kConfirmId);
    EXPECT_EQ(duel.PollDuelInput(), 1);
    EXPECT_EQ(d.plays[0][0].ValueSum(), 5);
    ClickControl(duel, CBtlSingleCombatUI::kMyCardId + 1); // confirmed: no more input
    EXPECT_EQ(duel.BuiltPlay().ValueCount(), 1);
    duel.HideDuelInput();
    EXPECT_EQ(duel.BuiltPlay().ValueCount(), 0);
    EXPECT_EQ(duel.IsConfirmed(), 0);
    EXPECT_EQ(duel.MatchupIcon(0), 0) << "the marks go with the input";
    // The exchange turns me's hand face down and takes the play cards away at its end; the
    // next bout shows the hand again.
    DuelPlay myPlay;
    myPlay.type = 0;
    myPlay.AddValue(5);
    DuelPlay theirPlay;
    theirPlay.type = 1;
    theirPlay.AddValue(4);
    const int changes[2] = {9, -9};
    // The rules have replaced the cards played by now; the exchange still shows the bout's hands.
    d.hand[1][0] = {2, 9};
    duel.ShowDuelExchange(myPlay, theirPlay, 109, changes);
    EXPECT_EQ(duel.AreMyCardsFaceDown(), 1);
    EXPECT_EQ(duel.ArePlayCardsShown(), 0);
    EXPECT_FALSE(duel.PlayPart(0).IsVisible());
    EXPECT_FALSE(duel.PlayPart(1).IsVisible());
    EXPECT_EQ(duel.ShownCard(1, 0).value, 4);
    duel.ShowDuelHands();
    EXPECT_EQ(duel.AreMyCardsFaceDown(), 0);
    EXPECT_EQ(duel.ShownCard(1, 0).value, 9) << "the next bout shows the new card";
    duel.ReleaseSprite();
    EXPECT_EQ(duel.IsBuilt(), 0);
}

namespace {

// A press and release of the left button at a screen point, with the move before it.
void PressAt(const FieldPoint& p)
{
    CQorvuDisplayManager* d = GetDisplayManager();
    d->HandleInputMessage(WM_MOUSEMOVE, 0, MAKELPARAM(p.x, p.y));
    d->HandleInputMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
    d->HandleInputMessage(WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
}

FieldPoint CentreOf(const CView& v)
{
    const Rect r = v.GetAbsoluteRect();
    return FieldPoint{r.x + r.w / 2, r.y + r.h / 2};
}

std::vector<int> PlaceOf(const CField& v)
{
    return {v.m_x, v.m_y, v.m_w, v.m_h};
}

bool IsChildOf(const CView& parent, const CView& child)
{
    for (const CView* c = parent.m_firstChild; c != nullptr; c = c->m_nextSibling) {
        if (c == &child) {
            return true;
        }
    }
    return false;
}

} // namespace

TEST_F(BattleMenusTest, TheDuelsControlsAreButtonsAndBarsThePlayerWorksWithTheMouse)
{
    CUnitFormation* mine = FirstUnitOfSide(0);
    CUnitFormation* theirs = FirstUnitOfSide(1);
    ASSERT_NE(mine, nullptr);
    ASSERT_NE(theirs, nullptr);
    // The whole window on the screen, where the pointer can reach its foot.
    const int screen[2] = {m_display->GetScreenWidth(), m_display->GetScreenHeight()};
    m_display->SetScreenSize(1280, 720);
    struct ScreenBack {
        CQorvuDisplayManager* display;
        int w, h;
        ~ScreenBack() { display->SetScreenSize(w, h); }
    } const back{m_display, screen[0], screen[1]};
    CBtlSingleCombatUI duel;
    duel.ResetDuel();
    duel.SetupDuel(0, &m_heaps.heaps.third, 0, 0, 0, mine, theirs, mine->entry, theirs->entry);
    ASSERT_EQ(duel.IsBuilt(), 1);
    DuelState& d = duel.Duel();
    DealTestHands(d);
    d.special[1][kDuelStrike] = 0;
    d.special[1][kDuelCounter] = 1;
    duel.ShowDuelHands();

    // Each card of both hands is a button of the window at its place, its value as its caption;
    // only me's take the pointer, and empty slots stand hidden.
    const auto caption = [&duel](int panel, int k) { return std::string(duel.CardButton(panel, k).m_caption); };
    for (int k = 0; k < kDuelHandSlots; ++k) {
        const CQorvuStrButton& b = duel.CardButton(0, k);
        EXPECT_TRUE(IsChildOf(duel, b)) << k;
        EXPECT_EQ(b.IsVisible(), k < 3) << k;
        EXPECT_EQ(b.TakesInput(), k < 3) << k;
        EXPECT_EQ(PlaceOf(b), (std::vector<int>{113 + 60 * k, 484, 60, 76})) << k;
        const CQorvuStrButton& o = duel.CardButton(1, k);
        EXPECT_EQ(o.IsVisible(), k < 2) << k;
        EXPECT_FALSE(o.TakesInput()) << "the opponent's cards are never clicked";
        EXPECT_EQ(PlaceOf(o), (std::vector<int>{611 + 60 * k, 484, 60, 76})) << k;
    }
    EXPECT_EQ((std::vector<std::string>{caption(0, 0), caption(0, 1), caption(0, 2), caption(1, 0), caption(1, 1)}),
              (std::vector<std::string>{"5", "3", "7", "4", "6"}));
    EXPECT_TRUE(duel.SpecialButton(0, kDuelStrike).IsVisible());
    EXPECT_TRUE(duel.SpecialButton(0, kDuelStrike).TakesInput());
    EXPECT_FALSE(duel.SpecialButton(0, kDuelCounter).IsVisible()) << "not held";
    EXPECT_TRUE(duel.SpecialButton(1, kDuelCounter).IsVisible());
    EXPECT_FALSE(duel.SpecialButton(1, kDuelCounter).TakesInput());
    EXPECT_FALSE(duel.ConfirmButton().IsVisible()) << "nothing to confirm yet";
    // The balance of the shares over its full backing; offline no countdown.
    using UI = CBtlSingleCombatUI;
    EXPECT_TRUE(duel.Bar(UI::kBalanceBarIndex).IsVisible());
    EXPECT_EQ(duel.Bar(UI::kBalanceBarIndex).m_value, d.share[d.me]);
    EXPECT_EQ(duel.Bar(UI::kBalanceBackIndex).m_value, kDuelShareTotal);
    EXPECT_FALSE(duel.Bar(UI::kCountdownBarIndex).IsVisible());
    for (int k = 0; k < UI::kDuelBars; ++k) {
        EXPECT_EQ(duel.Bar(k).m_bar.m_built, 1) << k;
    }
    // Me's share of 200 fills as much of the 600-pixel bar.
    const GaugeBar& balance = duel.Bar(UI::kBalanceBarIndex).m_bar;
    ASSERT_NE(balance.m_segmentSprites, nullptr);
    EXPECT_EQ(balance.m_segmentSprites[0].m_w, 600 * d.share[d.me] / kDuelShareTotal);
    for (int k = 0; k < kDuelHandSlots; ++k) {
        EXPECT_FALSE(duel.MatchupSprite(k).IsVisible()) << k;
    }
    // The fixed layout's nineteen sprites are parts of their own at their places: the image set's
    // pictures and the plates read from theirs, the panels and play cards drawn by the window. The
    // opening puts the banner up, an exchange the play cards, an online choice the countdown.
    struct Fixed {
        int x, y, w, h;
        bool shown, pictured;
    };
    const Fixed fixed[UI::kFixedSprites] = {
        {0, 0, 1024, 576, true, true},     {272, 92, 480, 72, false, false},  {196, 50, 632, 42, true, true},
        {412, 20, 200, 30, true, true},    {8, 112, 180, 28, true, true},     {476, 272, 72, 72, true, true},
        {0, 452, 1024, 120, true, true},   {836, 112, 180, 28, true, true},   {8, 144, 180, 256, true, false},
        {836, 144, 180, 256, true, false}, {8, 144, 180, 256, true, true},    {836, 144, 180, 256, true, true},
        {380, 250, 90, 116, false, false}, {554, 250, 90, 116, false, false}, {113, 456, 300, 24, true, true},
        {611, 456, 300, 24, true, true},   {5, 440, 108, 24, true, true},     {911, 440, 108, 24, true, true},
        {272, 406, 480, 26, false, true}};
    for (int k = 0; k < UI::kFixedSprites; ++k) {
        const CImageSprite& part = duel.FixedPart(k);
        const Fixed& f = fixed[k];
        if (k == UI::kFixedBanner) {
            continue; // made once the pair's picture is read
        }
        EXPECT_TRUE(IsPartPresent(part)) << k;
        EXPECT_EQ(part.IsVisible(), f.shown) << k;
        EXPECT_EQ(duel.IsFixedPictureRead(k), f.pictured ? 1 : 0) << k;
        EXPECT_EQ(PlaceOf(part), (std::vector<int>{f.x, f.y, f.w, f.h})) << k;
    }
    EXPECT_EQ(&duel.PanelPart(1), &duel.FixedPart(UI::kFixedPanelOther));
    EXPECT_EQ(&duel.CaptionPart(2), &duel.FixedPart(UI::kFixedSpecialCaptionMe));
    EXPECT_EQ(&duel.PlayPart(0), &duel.FixedPart(UI::kFixedPlayMe));
    // A plate's picture is its own: the frame's rim is drawn, its middle open onto the portrait.
    const CQorvuSurface* frame = duel.FixedPart(UI::kFixedPortraitFrameMe).GetOwnSurface();
    ASSERT_NE(frame, nullptr);
    EXPECT_NE(frame->Pixels()[2 * frame->Pitch() + 90] >> 24, 0u) << "the rim";
    EXPECT_EQ(frame->Pixels()[128 * frame->Pitch() + 90] >> 24, 0u) << "the open middle";

    // The mouse: the pointer over a card shows its marks over the opponent's cards.
    const FieldPoint third = CentreOf(duel.CardButton(0, 2));
    GetDisplayManager()->HandleInputMessage(WM_MOUSEMOVE, 0, MAKELPARAM(third.x, third.y));
    EXPECT_EQ(duel.MatchupIcon(0), GetDuelMatchupIcon(1, 1, kDuelEmpty, 0));
    EXPECT_TRUE(duel.MatchupSprite(0).IsVisible());
    EXPECT_TRUE(duel.MatchupSprite(1).IsVisible());
    EXPECT_FALSE(duel.MatchupSprite(2).IsVisible()) << "no third card";
    // A click chooses the card: it stands raised and down, and the confirm button comes.
    PressAt(CentreOf(duel.CardButton(0, 0)));
    EXPECT_EQ(duel.IsCardDown(0), 1);
    EXPECT_EQ(duel.CardButton(0, 0).IsDown(), 1);
    EXPECT_EQ(duel.CardButton(0, 0).m_y, 484 - 12);
    EXPECT_EQ(duel.BuiltPlay().ValueSum(), 5);
    EXPECT_TRUE(duel.ConfirmButton().IsVisible());
    EXPECT_TRUE(duel.ConfirmButton().TakesInput());
    // The strike doubles the captions; a card of the other type starts a new play.
    PressAt(CentreOf(duel.SpecialButton(0, kDuelStrike)));
    EXPECT_EQ(duel.BuiltPlay().special, kDuelStrike);
    EXPECT_EQ(duel.SpecialButton(0, kDuelStrike).IsDown(), 1);
    EXPECT_EQ((std::vector<std::string>{caption(0, 0), caption(0, 1), caption(0, 2), caption(1, 0)}),
              (std::vector<std::string>{"10", "6", "14", "4"}));
    PressAt(CentreOf(duel.CardButton(0, 2)));
    EXPECT_EQ(duel.BuiltPlay().type, 1);
    EXPECT_EQ(duel.CardButton(0, 0).IsDown(), 0) << "released with the first type";
    EXPECT_EQ(duel.CardButton(0, 0).m_y, 484);
    EXPECT_EQ(duel.CardButton(0, 2).IsDown(), 1);
    // Confirmed, me's hand and specials take no more input.
    PressAt(CentreOf(duel.ConfirmButton()));
    EXPECT_EQ(duel.IsConfirmed(), 1);
    EXPECT_EQ(duel.PollDuelInput(), 1);
    EXPECT_EQ(d.plays[0][0].ValueSum(), 7);
    EXPECT_EQ(d.plays[0][0].special, kDuelStrike);
    EXPECT_FALSE(duel.CardButton(0, 1).TakesInput());
    EXPECT_FALSE(duel.SpecialButton(0, kDuelStrike).TakesInput());
    PressAt(CentreOf(duel.CardButton(0, 1)));
    EXPECT_EQ(duel.IsCardDown(1), 0);
    duel.HideDuelInput();
    EXPECT_FALSE(duel.ConfirmButton().IsVisible());
    EXPECT_EQ(duel.CardButton(0, 2).IsDown(), 0);
    EXPECT_FALSE(duel.MatchupSprite(0).IsVisible()) << "the marks go with the input";

    // Released, the window leaves no control behind, and none is the pressed one.
    duel.ReleaseSprite();
    EXPECT_FALSE(IsChildOf(duel, duel.CardButton(0, 0)));
    EXPECT_EQ(duel.CardButton(0, 0).m_sprite, nullptr);
    EXPECT_EQ(IsPressedButton(&duel.ConfirmButton()), 0);
    EXPECT_NE(GetDisplayManager()->GetHoverView(), &duel.CardButton(0, 2));
}

// Online the player chooses against time: the countdown runs in its frame while he chooses, and
// when it runs out with nothing chosen the first card of his hand is played.
TEST_F(BattleMenusTest, TheOnlineCountdownRunsInItsFrameAndPlaysTheFirstCardWhenItRunsOut)
{
    CUnitFormation* mine = FirstUnitOfSide(0);
    CUnitFormation* theirs = FirstUnitOfSide(1);
    ASSERT_NE(mine, nullptr);
    ASSERT_NE(theirs, nullptr);
    CAdjustParam* limit = GetAdjustParamTable()->GetAdjustParam(kParamDuelChoiceMs);
    ASSERT_NE(limit, nullptr);
    const int kept = limit->GetValue();
    limit->SetValue(10000);
    {
        using UI = CBtlSingleCombatUI;
        CBtlSingleCombatUI duel;
        duel.ResetDuel();
        duel.SetupDuel(0, &m_heaps.heaps.third, 1, 0, 0, mine, theirs, mine->entry, theirs->entry);
        ASSERT_EQ(duel.IsBuilt(), 1);
        DealTestHands(duel.Duel());
        duel.ShowDuelHands();
        const CImageSprite& frame = duel.FixedPart(UI::kFixedCountdownFrame);
        const CBarWithNumber& bar = duel.Bar(UI::kCountdownBarIndex);
        EXPECT_TRUE(frame.IsVisible());
        EXPECT_TRUE(bar.IsVisible());
        EXPECT_GE(bar.m_x, frame.m_x);
        EXPECT_LE(bar.m_x + bar.m_w, frame.m_x + frame.m_w) << "the bar runs inside its frame";
        EXPECT_GE(bar.m_y, frame.m_y);
        EXPECT_LE(bar.m_y + bar.m_h, frame.m_y + frame.m_h);
        duel.UpdateDuelCountdown(4000);
        EXPECT_EQ(bar.m_value, 6000);
        EXPECT_EQ(duel.PollDuelInput(), 0);
        duel.UpdateDuelCountdown(10000);
        EXPECT_EQ(bar.m_value, 0);
        EXPECT_EQ(duel.PollDuelInput(), 1) << "time is up";
        EXPECT_EQ(duel.BuiltPlay().type, 0);
        EXPECT_EQ(duel.BuiltPlay().ValueSum(), 5) << "the first card of the hand";
        duel.HideDuelInput();
        EXPECT_FALSE(frame.IsVisible()) << "gone with the choice";
        duel.ReleaseSprite();
    }
    limit->SetValue(kept);
}

TEST_F(BattleMenusTest, AWatchedDuelIsFoughtThroughItsWindowAndReportedToTheBattle)
{
    CUnitFormation* pair[2] = {FirstUnitOfSide(0), FirstUnitOfSide(1)};
    ASSERT_NE(pair[0], nullptr);
    ASSERT_NE(pair[1], nullptr);
    State().delegation[size_t(pair[0]->armyNumber)][3] = 1; // the player leads his duels
    s_scriptPasses = 0;
    SetSingleCombatInputScript(&PlayFirstCard);
    State().musicBranchKey = 3; // the field's music before the duel
    int32_t result[4] = {-1, -1, INT32_MAX, 0};
    const int code = LaunchSingleCombat(pair, result);
    SetSingleCombatInputScript(nullptr);
    EXPECT_EQ(code, -1);
    EXPECT_EQ(State().musicBranchKey, 3) << "the duel's music gives way to the field's again";
    EXPECT_GE(s_scriptPasses, 1);
    EXPECT_LE(s_scriptPasses, kDuelBouts);
    EXPECT_EQ(GetSingleCombatMarker(), 1);
    EXPECT_EQ(State().duelGateFlag, 1) << "one duel a battle";
    EXPECT_EQ(State().singleCombatRunning, 0);
    EXPECT_EQ(GetRunningSingleCombat(), nullptr);
    if (result[2] != 0) {
        EXPECT_TRUE((result[0] == pair[0]->slot && result[1] == pair[1]->slot) ||
                    (result[0] == pair[1]->slot && result[1] == pair[0]->slot));
    } else {
        EXPECT_EQ(result[0], -1);
    }
    EXPECT_EQ(CheckDuelChallenge(pair, 0), 0) << "the gate stays shut";
}

namespace {

// The opponent's machine in an online duel: what it is sent, its play (if any), its answers to
// the probes and the breaks reported.
class DuelPeer : public IBattleOnline {
public:
    std::vector<std::vector<uint8_t>> sent;
    uint8_t play[kDuelPlayBytes] = {};
    bool plays = false, answersProbes = false;
    int probes = 0;
    uint32_t stamp = 0;
    std::vector<int> reports;

    int NetSend(const uint8_t* data, int size) override
    {
        sent.emplace_back(data, data + size);
        return size;
    }
    int NetReceive(uint8_t* buffer, int size) override
    {
        if (!plays || size < kDuelPlayBytes) {
            return 0;
        }
        plays = false;
        std::memcpy(buffer, play, kDuelPlayBytes);
        return kDuelPlayBytes;
    }
    int SendProbe(const uint8_t* data, int size) override
    {
        ++probes;
        ReadPeerProbeStamp(data, size, &stamp);
        return size;
    }
    int ReceiveProbe(uint8_t* buffer, int size) override
    {
        if (!answersProbes || probes == 0 || size < kPeerProbeBytes) {
            return 0;
        }
        WritePeerProbe(buffer, stamp);
        return kPeerProbeBytes;
    }
    int ReportDisconnect(int reason) override
    {
        reports.push_back(reason);
        return 1;
    }
};

} // namespace

TEST_F(BattleMenusTest, AnOnlineDuelBreaksOffOnABadPlayOrASilentPeerAndReportsIt)
{
    CUnitFormation* mine = FirstUnitOfSide(0);
    CUnitFormation* theirs = FirstUnitOfSide(1);
    ASSERT_NE(mine, nullptr);
    ASSERT_NE(theirs, nullptr);
    CAdjustParam* wait = GetAdjustParamTable()->GetAdjustParam(kParamDuelPeerWait);
    CAdjustParam* probeAfter = GetAdjustParamTable()->GetAdjustParam(kParamDuelProbeAfter);
    const int saved[2] = {wait->GetValue(), probeAfter->GetValue()};
    wait->SetValue(2);
    probeAfter->SetValue(0);
    struct Case {
        const char* what;
        bool plays, answersProbes;
        int code;
        std::vector<int> reports;
    } const cases[] = {
        {"a play of a card it never held", true, false, 1, {kDisconnectInvalidData}},
        {"no play, the machine answering", false, true, 0, {kDisconnectNoAnswer}},
        {"no play, no answer at all", false, false, 0, {}},
    };
    for (const Case& c : cases) {
        DuelPeer peer;
        DuelPlay bad;
        bad.type = 0;
        bad.AddValue(200);
        WriteDuelPlay(bad, peer.play);
        peer.plays = c.plays;
        peer.answersProbes = c.answersProbes;
        InstallBattleOnline(&peer);
        {
            CBtlSingleCombatUI duel;
            duel.ResetDuel();
            duel.SetupDuel(0, &m_heaps.heaps.third, 1, 1, 1, mine, theirs, mine->entry, theirs->entry);
            EXPECT_EQ(duel.RunDuel(), c.code) << c.what;
            EXPECT_EQ(duel.Duel().peerAlive, c.answersProbes ? 1 : 0) << c.what;
        }
        InstallBattleOnline(nullptr);
        EXPECT_EQ(peer.reports, c.reports) << c.what;
        ASSERT_EQ(peer.sent.size(), 1u) << c.what << ": the first bout's play went out";
        EXPECT_EQ(peer.sent[0].size(), size_t(kDuelPlayBytes));
        if (!c.plays) {
            // A probe a second while nobody answers; none once the machine has answered.
            EXPECT_GE(peer.probes, 1) << c.what;
            EXPECT_LE(peer.probes, c.answersProbes ? 1 : 3) << c.what;
        }
    }
    wait->SetValue(saved[0]);
    probeAfter->SetValue(saved[1]);
}

namespace {

int s_councilPasses = 0;

// The place of the sprite in the top layer's drawing order; -1 when that layer does not draw it.
int DrawIndex(const CQorvuSprite* sprite)
{
    const CQorvuSpriteScreen* top = GetTopScreen();
    if (top == nullptr || sprite == nullptr || top->GetHead() == nullptr) {
        return -1;
    }
    const CQorvuBaseLink* sentinel = top->GetHead();
    int index = 0;
    for (const CQorvuBaseLink* link = sentinel->GetNext(); link != sentinel; link = link->GetNext(), ++index) {
        if (link == sprite) {
            return index;
        }
    }
    return -1;
}

// The back buffer after a frame's sprites are drawn onto a cleared one.
std::vector<uint32_t> DrawnFrame()
{
    CQorvuSurface* back = GetDisplayManager()->GetBackBuffer();
    back->Clear();
    GetDisplayManager()->DrawTopScreenSprites();
    return std::vector<uint32_t>(back->Pixels(), back->Pixels() + size_t(back->Pitch()) * size_t(back->Height()));
}

// A dialog's canvas shows when it is drawn after the dialog's background, visible, and changes
// the frame on screen.
void ExpectCanvasShownOver(const CView& dialog, CStageCanvas* canvas)
{
    ASSERT_NE(canvas, nullptr);
    const CImageSprite& sprite = canvas->Sprite();
    EXPECT_TRUE(sprite.IsVisible());
    EXPECT_GE(DrawIndex(&sprite), 0) << "linked into the layer that is drawn";
    EXPECT_GT(DrawIndex(&sprite), DrawIndex(dialog.m_sprite)) << "over the dialog's background";
    const std::vector<uint32_t> shown = DrawnFrame();
    canvas->SetVisible(0);
    const std::vector<uint32_t> hidden = DrawnFrame();
    canvas->SetVisible(1);
    EXPECT_NE(shown, hidden) << "the canvas leaves its mark on the frame";
}

std::string RectText(const Rect& r)
{
    return std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.w) + "x" + std::to_string(r.h);
}

// The council's plates: each one the battle has a use for is made at its place, wears its
// picture, shows over the dialog's background and under what it carries; the rest are not made.
void ExpectCouncilPlates(const CCouncilSceneManager& council, bool online, bool armyTabs)
{
    using C = CCouncilSceneManager;
    // The tabs give way to the commentary's row, down at the dialog's foot.
    const int tabsY = council.Row(8) != nullptr ? 438 : 388;
    struct Want {
        int plate, image;
        Rect at;
        bool made;
    };
    std::vector<Want> wants = {
        {C::kPanelPlates, C::kPanelImage, {34, 130, 316, 255}, true},
        {C::kPanelPlates + 1, C::kPanelImage, {684, 130, 316, 255}, true},
        {C::kMapAreaPlate, C::kMapAreaImage, {354, 46, 312, 316}, true},
        {C::kTerrainPlate, C::kNamePlateImage, {354, 54, 312, 30}, true},
        {C::kPlanPlate, C::kNamePlateImage, {354, 322, 312, 30}, true},
        {C::kCountdownPlate, C::kCountdownImage, {470, 6, 84, 30}, online},
        {C::kTabPlates, C::kTabGroundImage, {34, tabsY, 168, 32}, armyTabs},
        {C::kTabPlates + 1, C::kTabGroundImage, {684, tabsY, 168, 32}, armyTabs},
    };
    for (int side = 0; side < 2; ++side) {
        for (int k = 0; k < C::kOfficerViews; ++k) {
            wants.push_back({C::kSeatPlates + side * C::kOfficerViews + k, C::kSeatImage,
                             council.OfficerView(side, k)->GetRect(), true});
        }
    }
    ASSERT_EQ(wants.size(), size_t(C::kPlates));
    const int backgroundAt = DrawIndex(council.m_sprite);
    for (const Want& w : wants) {
        const CImageSprite& plate = council.PlateSprite(w.plate);
        ASSERT_EQ(IsPartPresent(plate), w.made) << "plate " << w.plate;
        if (!w.made) {
            continue;
        }
        EXPECT_EQ(RectText(plate.GetRect()), RectText(w.at)) << "plate " << w.plate;
        Rect src{};
        const CQorvuSurface* sheet = FindImageRect(w.image, &src);
        ASSERT_NE(sheet, nullptr) << "picture " << w.image;
        EXPECT_EQ(plate.m_desc.source, sheet) << "plate " << w.plate;
        EXPECT_EQ(plate.m_desc.srcX, src.x) << "plate " << w.plate;
        EXPECT_EQ(plate.m_desc.srcY, src.y) << "plate " << w.plate;
        EXPECT_TRUE(plate.IsVisible()) << "plate " << w.plate;
        EXPECT_GT(DrawIndex(&plate), backgroundAt) << "plate " << w.plate;
    }
    // Seats under their tiles, the panels under the seats, the map area under the overview.
    const CCouncilPersonView* tile = council.OfficerView(0, 0);
    EXPECT_LT(DrawIndex(&council.PlateSprite(C::kSeatPlates)), DrawIndex(&tile->NamePlate()));
    EXPECT_LT(DrawIndex(&council.PlateSprite(C::kPanelPlates)), DrawIndex(&council.PlateSprite(C::kSeatPlates)));
    if (council.Minimap().visible != 0) {
        EXPECT_LT(DrawIndex(&council.PlateSprite(C::kMapAreaPlate)), DrawIndex(&council.Minimap().sprite));
    }
    // The plates leave their mark on the frame.
    CImageSprite& panel = const_cast<CImageSprite&>(council.PlateSprite(C::kPanelPlates));
    const std::vector<uint32_t> shown = DrawnFrame();
    panel.SetVisible(0);
    const std::vector<uint32_t> hidden = DrawnFrame();
    panel.SetVisible(1);
    EXPECT_NE(shown, hidden);
}

// The guide's lines shown before the council's loop, and how many there were when it began.
struct CouncilGuideLine {
    const CPerson* speaker;
};
std::vector<CouncilGuideLine> s_councilGuideLines;
size_t s_guideLinesAtLoop = 0;

// The guide's lines of the council, by speaker.
class CCouncilGuidePort : public CScriptedPlayerPort {
public:
    void ShowGuidePersonText(int, int, const char*, const CPerson* person, int, int) override
    {
        s_councilGuideLines.push_back({person});
    }
};

void ConfirmCouncil(CCouncilSceneManager& council)
{
    ++s_councilPasses;
    s_guideLinesAtLoop = s_councilGuideLines.size();
    EXPECT_NE(council.OfficerView(0, 0), nullptr);
    EXPECT_NE(council.OfficerView(0, 0)->GetUnit(), nullptr) << "the player's unit";
    EXPECT_EQ(council.OfficerView(0, 1)->GetUnit(), nullptr) << "empty tiles for the rest";
    EXPECT_FALSE(council.OfficerView(0, 1)->IsVisible());
    EXPECT_NE(council.OfficerView(1, 0)->GetUnit(), nullptr);
    EXPECT_NE(council.Button(CCouncilSceneManager::kPlanButton), nullptr);
    // Set up as a view of its own kind, over the view it was handed, in its own frame.
    EXPECT_EQ(council.m_id, CCouncilSceneManager::kViewKind);
    EXPECT_EQ(council.GetOwner(), GetBattleSceneManager());
    EXPECT_EQ(council.m_backgroundKind, CCouncilSceneManager::kFrameKind);
    ExpectCouncilPlates(council, false, GetBattleState()->mode == kBattleModeArmy);
    // The battlefield's overview stands in the map area, over its plate.
    const MinimapView& map = council.Minimap();
    EXPECT_NE(map.visible, 0);
    EXPECT_TRUE(map.sprite.IsVisible());
    EXPECT_EQ(map.sprite.m_w, kMinimapSide);
    EXPECT_GT(DrawIndex(&map.sprite), DrawIndex(&council.PlateSprite(CCouncilSceneManager::kMapAreaPlate)));
    council.SetTab(0, 1); // no reinforcement army: the tab stays
    EXPECT_EQ(council.GetTab(0), 0);
    // Without a plan the plan's plate is bare: the text is the plan's name, nothing else.
    if (council.GetPlan() < 0) {
        const CQorvuSurface* text = council.PlanText().GetOwnSurface();
        ASSERT_NE(text, nullptr);
        bool inked = false;
        for (int y = 0; y < text->Height() && !inked; ++y) {
            for (int x = 0; x < text->Width() && !inked; ++x) {
                inked = (text->Pixels()[y * text->Pitch() + x] >> 24) != 0;
            }
        }
        EXPECT_FALSE(inked) << "no plan, no words";
    }
    council.EndOk();
}

// The unit lists of both sides: every unit of the side, whatever its army.
int s_listedSide = -1;
std::vector<const void*> s_listedUnits;

// The list's plates are translucent: the council under it (its banner and title above all) must
// not show through them.
const CCouncilSceneManager* s_listedOver = nullptr;
bool s_councilShownUnderList = false;

void RecordUnitList(int side, const PickItem* items, int count)
{
    s_councilShownUnderList = s_listedOver->IsVisible() ||
                              s_listedOver->PlateSprite(CCouncilSceneManager::kPanelPlates).IsVisible() ||
                              s_listedOver->OfficerView(0, 0)->IsVisible();
    s_listedSide = side;
    s_listedUnits.clear();
    for (int i = 0; i < count; ++i) {
        s_listedUnits.push_back(items[i].object);
        EXPECT_NE(items[i].enabled, 0);
    }
}

void ListBothSidesUnits(CCouncilSceneManager& council)
{
    ++s_councilPasses;
    SetCouncilUnitListShower(&RecordUnitList);
    s_listedOver = &council;
    for (int viewSide = 0; viewSide < 2; ++viewSide) {
        CQorvuStrNarButton* b = council.Button(viewSide == 0 ? CCouncilSceneManager::kUnitsMine
                                                             : CCouncilSceneManager::kUnitsOther);
        ASSERT_NE(b, nullptr);
        s_listedSide = -1;
        ViewEvent e;
        e.code = kEventClick;
        e.id = b->m_id;
        council.OnEvent(e);
        const int side = viewSide == 0 ? GetViewingSide(GetBattleState()) & 1 : 1 - (GetViewingSide(GetBattleState()) & 1);
        EXPECT_EQ(s_listedSide, side) << viewSide;
        std::vector<const void*> expected;
        PooledList* list = GetSideUnitList(side);
        for (PooledNode* n = list != nullptr ? list->First() : nullptr; n != nullptr; n = n->next) {
            expected.push_back(n->object);
        }
        EXPECT_FALSE(expected.empty());
        EXPECT_EQ(s_listedUnits, expected) << viewSide;
        EXPECT_FALSE(s_councilShownUnderList) << viewSide;
        EXPECT_TRUE(council.IsVisible()) << "the council comes back when the list closes";
        EXPECT_TRUE(council.PlateSprite(CCouncilSceneManager::kPanelPlates).IsVisible());
        EXPECT_TRUE(council.OfficerView(0, 0)->IsVisible());
    }
    SetCouncilUnitListShower(nullptr);
    council.EndOk();
}

// The council's unit list, stood in for by a view over the council's ○ that takes the click
// closing it, as the list's × stands over the ○ on the screen.
Rect s_okRect;
int s_standInShown = 0;
int s_standInClicks = 0;
int s_resultAfterDoubleClick = -1;

class CListStandIn : public CView {
public:
    void OnLButtonUp(const InputMessage&) override { ++s_standInClicks; }
};

void Deliver(uint32_t message, int x, int y)
{
    GetDisplayManager()->HandleInputMessage(message, message == WM_LBUTTONDOWN ? MK_LBUTTON : 0, MAKELPARAM(x, y));
}

FieldPoint OkCentre()
{
    return FieldPoint{s_okRect.x + s_okRect.w / 2, std::min(s_okRect.y + s_okRect.h / 2, 477)};
}

void ShowStandInOverOk(int, const PickItem*, int)
{
    ++s_standInShown;
    CListStandIn list;
    list.SetPriority(0x70000);
    list.Place(Rect{s_okRect.x - 20, s_okRect.y - 20, s_okRect.w + 40, s_okRect.h + 40});
    list.SetVisible(1);
    list.SetInputEnabled(1);
    CQorvuDisplayManager* d = GetDisplayManager();
    CView* root = d->GetInputRoot();
    d->SetInputRoot(&list);
    const FieldPoint p = OkCentre();
    Deliver(WM_MOUSEMOVE, p.x, p.y);
    Deliver(WM_LBUTTONDOWN, p.x, p.y);
    Deliver(WM_LBUTTONUP, p.x, p.y); // the first click of the double click closes the list
    d->SetInputRoot(root);
    d->SetHoverView(nullptr);
}

void DoubleClickTheListsClose(CCouncilSceneManager& council)
{
    ++s_councilPasses;
    CQorvuNarButton* ok = council.m_buttons[CQorvuDialog::kButtonFirst];
    CQorvuStrNarButton* units = council.Button(CCouncilSceneManager::kUnitsMine);
    ASSERT_NE(ok, nullptr);
    ASSERT_NE(units, nullptr);
    ok->MoveXY(ok->m_x, ok->m_y - 10); // its top onto the small headless screen
    s_okRect = ok->GetAbsoluteRect();
    SetCouncilUnitListShower(&ShowStandInOverOk);
    ViewEvent e;
    e.code = kEventClick;
    e.id = units->m_id;
    council.OnEvent(e);
    // Its second press, 300 ms on, finds the ○ under the cursor.
    host::TimeSleep(300);
    const FieldPoint p = OkCentre();
    Deliver(WM_MOUSEMOVE, p.x, p.y);
    Deliver(WM_LBUTTONDOWN, p.x, p.y);
    host::TimeSleep(20);
    Deliver(WM_LBUTTONUP, p.x, p.y);
    s_resultAfterDoubleClick = council.m_dialogResult;
    // A click of its own, once the double click is long over, confirms.
    host::TimeSleep(2000);
    Deliver(WM_MOUSEMOVE, p.x + 1, p.y);
    Deliver(WM_LBUTTONDOWN, p.x + 1, p.y);
    Deliver(WM_LBUTTONUP, p.x + 1, p.y);
    SetCouncilUnitListShower(nullptr);
}

void CancelCouncil(CCouncilSceneManager& council)
{
    ++s_councilPasses;
    council.EndCancel();
}

// The sample battle's council: the commentary toggle starts from the option; turned off and
// confirmed, the option and the battle's tutorial switch follow.
void TurnCommentaryOff(CCouncilSceneManager& council)
{
    ++s_councilPasses;
    s_guideLinesAtLoop = s_councilGuideLines.size();
    CQorvuStrNarButton* b = council.Button(CCouncilSceneManager::kCommentary);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(b->m_flags & ViewFlags::kLatched, 0u) << "on, as the option";
    // The advisor's guide picture is decoded into a shared surface while he speaks over the
    // council: none of the council's plates may show one of them.
    for (int k = 0; k < CCouncilSceneManager::kPlates; ++k) {
        EXPECT_EQ(IsPartPresent(council.PlateSprite(k)), k < CCouncilSceneManager::kCountdownPlate)
            << "neither the countdown's nor the army tabs' ground in the sample battle";
        for (int shared = 0; shared < kSharedSurfaceCount && IsPartPresent(council.PlateSprite(k)); ++shared) {
            EXPECT_NE(council.PlateSprite(k).m_desc.source, GetSharedDecodeSurface(shared)) << k;
        }
    }
    // The commentary's row carries its words; the toggle before it only the mark.
    const CParamView2* row = council.Row(8);
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(row->IsVisible());
    EXPECT_EQ(RectText(row->GetRect()), RectText(Rect{72, 406, 220, 36}));
    EXPECT_NE(row->m_partSurface[CParamView2::kLabel], nullptr);
    EXPECT_LE(b->GetRect().x + b->GetRect().w, row->GetRect().x) << "the toggle stands before its row";
    b->m_flags &= ~ViewFlags::kLatched;
    council.EndOk();
}

} // namespace

// The officer tile is built of its parts: the unit's icon, the leader's face on a button under the
// name and troop plates, the leadership in digits; an empty tile shows none of them.
TEST_F(BattleMenusTest, AnOfficerTileShowsItsUnitsIconFacePlatesAndLeadership)
{
    CUnitFormation* unit = GetPlayerCommandWindow()->Slot(0).unit;
    ASSERT_NE(unit, nullptr);
    CCouncilPersonView tile;
    ASSERT_EQ(tile.Create(0x7000, 0x5000, ovgl::GetRootAllocator(), m_scene, Rect{100, 200, 90, 112}), 1);
    EXPECT_FALSE(tile.NamePlate().IsVisible()) << "hidden until a unit is set";
    tile.SetUnit(unit, 1);
    EXPECT_TRUE(tile.IsVisible());
    for (const CImageSprite* part : {&tile.Icon(), &tile.NamePlate(), &tile.TroopPlate()}) {
        EXPECT_TRUE(IsPartPresent(*part));
        EXPECT_TRUE(part->IsVisible());
    }
    Rect icon{};
    ASSERT_NE(FindImageRect(GetUnitMarkerImage(BattleUnitCategory(*unit), unit->unitType, 1), &icon), nullptr);
    EXPECT_EQ(tile.Icon().m_w, icon.w) << "the icon of the unit's kind and side";
    Rect troopPlate{};
    ASSERT_NE(FindImageRect(CCouncilPersonView::kTroopPlateImage, &troopPlate), nullptr);
    EXPECT_EQ(tile.TroopPlate().m_w, troopPlate.w);
    EXPECT_TRUE(AnyPixel(tile.NamePlate().GetOwnSurface())) << "the plate's frame";
    // The words themselves need the font, which the headless fixture lacks: their parts are there.
    EXPECT_TRUE(tile.NameText().IsVisible());
    EXPECT_TRUE(tile.TroopText().IsVisible());
    EXPECT_EQ(tile.LeadershipShown(), unit->GetLeadership());
    ASSERT_NE(tile.Leadership().built, 0);
    int digits = 0;
    for (int i = 0; i < tile.Leadership().digitCount; ++i) {
        digits += tile.Leadership().digitSprites[i].IsVisible() ? 1 : 0;
    }
    EXPECT_EQ(digits, unit->GetLeadership() >= 100 ? 3 : unit->GetLeadership() >= 10 ? 2 : 1) << "no leading zeros";
    // The face: the leader on a 96 x 118 button around the tile, which leaves the pointer to the tile.
    CImageListPersonBtn* face = tile.FaceButton();
    ASSERT_NE(face, nullptr);
    ASSERT_NE(tile.GetLeader(), nullptr);
    ASSERT_NE(face->GetItem(), nullptr);
    EXPECT_EQ(face->GetItem()->object, static_cast<const CObject*>(tile.GetLeader()));
    EXPECT_EQ(face->m_w, CCouncilPersonView::kFaceButtonW);
    EXPECT_EQ(face->m_h, CCouncilPersonView::kFaceButtonH);
    EXPECT_TRUE(face->IsVisible());
    EXPECT_EQ(FindViewAt(m_scene, FieldPoint{100 + 45, 200 + 30}), &tile);
    tile.OnMouseEnter();
    EXPECT_NE(face->m_flags & ViewFlags::kHovered, 0u) << "the face takes its hover look";
    tile.OnMouseLeave();
    EXPECT_EQ(face->m_flags & ViewFlags::kHovered, 0u);

    tile.SetUnit(nullptr, 1);
    EXPECT_FALSE(tile.IsVisible());
    for (const CImageSprite* part : {&tile.Icon(), &tile.NamePlate(), &tile.TroopPlate(),
                                     static_cast<const CImageSprite*>(&tile.NameText())}) {
        EXPECT_FALSE(part->IsVisible());
    }
    EXPECT_FALSE(face->IsVisible());
    for (int i = 0; i < tile.Leadership().digitCount; ++i) {
        EXPECT_FALSE(tile.Leadership().digitSprites[i].IsVisible()) << i;
    }
    tile.SetVisible(1);
    EXPECT_FALSE(tile.IsVisible()) << "an empty tile never shows";
    m_scene->RemoveChild(&tile);
    tile.ReleaseSprite();
}

TEST_F(BattleMenusTest, ADoubleClickThatClosesTheCouncilsUnitListDoesNotPressTheCouncilsButtonBeneath)
{
    s_councilPasses = 0;
    s_standInShown = 0;
    s_standInClicks = 0;
    s_resultAfterDoubleClick = -1;
    SetWarCouncilScript(&DoubleClickTheListsClose);
    int32_t plans[2] = {-1, -1};
    int32_t preset = 0;
    EXPECT_EQ(RunWarCouncil(m_scene, plans, nullptr, &preset), 1) << "the later click confirmed";
    SetWarCouncilScript(nullptr);
    EXPECT_EQ(s_councilPasses, 1);
    EXPECT_EQ(s_standInShown, 1);
    EXPECT_EQ(s_standInClicks, 1) << "the list took the click that closed it";
    EXPECT_EQ(s_resultAfterDoubleClick, 0) << "the second half of the double click pressed nothing beneath";
}

TEST_F(BattleMenusTest, TheSampleBattlesCouncilStoresTheCommentaryToggle)
{
    GameOptionsRecord& options = GetGameOptions();
    const int saved = options.GetBattleCommentarySetting();
    options.SetBattleCommentarySetting(1);
    State().sampleFlag = 1;
    State().tutorialSwitch = 1;
    CCouncilGuidePort guide;
    s_councilGuideLines.clear();
    s_guideLinesAtLoop = 0;
    s_councilPasses = 0;
    SetWarCouncilScript(&TurnCommentaryOff);
    int32_t plans[2] = {17, -1};
    int32_t preset = 0;
    const int keepMode = State().mode;
    State().mode = kBattleModeSample;
    EXPECT_EQ(RunWarCouncil(m_scene, plans, nullptr, &preset), 1);
    EXPECT_EQ(s_councilPasses, 1);
    EXPECT_EQ(options.GetBattleCommentarySetting(), 0);
    EXPECT_EQ(State().tutorialSwitch, 0);
    // The advisor's three opening lines come before the player may touch the council; outside
    // army battles the guide speaks them.
    EXPECT_EQ(s_guideLinesAtLoop, 3u);
    ASSERT_EQ(s_councilGuideLines.size(), 3u);
    EXPECT_EQ(s_councilGuideLines[0].speaker, GetPerson(kAdvisorOutsideArmyBattles));

    // A sample battle on the strategy map's terms: the council chooses the advisor first, who
    // speaks to the player's ruler (before, the advisor was still unchosen and nothing showed).
    State().mode = kBattleModeArmy;
    State().advisor = -1;
    State().playerRuler = -1;
    State().tutorialSwitch = 1;
    CForce* force = GetForce(0);
    ASSERT_NE(force, nullptr);
    const bool wasPlayer = force->IsPlayer();
    force->SetPlayer(true);
    s_councilGuideLines.clear();
    SetWarCouncilScript(&ConfirmCouncil);
    EXPECT_EQ(RunWarCouncil(m_scene, plans, nullptr, &preset), 1);
    const int advisor = State().advisor;
    EXPECT_EQ(State().playerRuler, force->GetRulerId());
    EXPECT_EQ(advisor, PickBattleAdvisor(&State(), 0));
    ASSERT_NE(GetPerson(advisor), nullptr);
    ASSERT_EQ(s_councilGuideLines.size(), 3u);
    EXPECT_EQ(s_councilGuideLines[0].speaker, GetPerson(advisor));
    force->SetPlayer(wasPlayer);

    // A battle without the tutorial: no advice.
    s_councilGuideLines.clear();
    SetWarCouncilScript(&ConfirmCouncil);
    State().tutorialSwitch = 0;
    EXPECT_EQ(RunWarCouncil(m_scene, plans, nullptr, &preset), 1);
    EXPECT_TRUE(s_councilGuideLines.empty());
    State().mode = keepMode;
    SetWarCouncilScript(nullptr);
    options.SetBattleCommentarySetting(saved);
    State().sampleFlag = 0;
}

TEST_F(BattleMenusTest, TheSampleBattlesCouncilTogglesFromTheOptionWhenTheLoopBegins)
{
    GameOptionsRecord& options = GetGameOptions();
    const int saved = options.GetBattleCommentarySetting();
    State().sampleFlag = 1;
    State().tutorialSwitch = 1;
    options.SetBattleCommentarySetting(0);
    SetWarCouncilScript([](CCouncilSceneManager& council) {
        const CQorvuStrNarButton* b = council.Button(CCouncilSceneManager::kCommentary);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->m_flags & ViewFlags::kLatched, 0u) << "off, as the option";
        council.EndOk();
    });
    int32_t plans[2] = {-1, -1};
    int32_t preset = 0;
    EXPECT_EQ(RunWarCouncil(m_scene, plans, nullptr, &preset), 1);
    EXPECT_EQ(State().tutorialSwitch, 0) << "confirmed off";
    SetWarCouncilScript(nullptr);
    options.SetBattleCommentarySetting(saved);
    State().sampleFlag = 0;
}

TEST_F(BattleMenusTest, TheWarCouncilShowsBothSidesAndDecidesWhetherTheBattleGoesAhead)
{
    s_councilPasses = 0;
    SetWarCouncilScript(&ConfirmCouncil);
    int32_t plans[2] = {-1, 4};
    int32_t preset = 7;
    EXPECT_EQ(RunWarCouncil(m_scene, plans, nullptr, &preset), 1);
    EXPECT_EQ(s_councilPasses, 1);
    EXPECT_EQ(plans[0], -1) << "a side without plans keeps the one handed in";
    EXPECT_EQ(plans[1], 4);
    EXPECT_EQ(preset, 0);

    SetWarCouncilScript(&CancelCouncil);
    EXPECT_EQ(RunWarCouncil(m_scene, plans, nullptr, &preset), 0) << "called off";

    // 部隊一覧 on either side lists that side's units (before, the click did nothing).
    s_councilPasses = 0;
    SetWarCouncilScript(&ListBothSidesUnits);
    EXPECT_EQ(RunWarCouncil(m_scene, plans, nullptr, &preset), 1);
    EXPECT_EQ(s_councilPasses, 1);
    SetWarCouncilScript(nullptr);
}

namespace {

// A button's looks are the pictures first..first + 3 (normal, hover, on, disabled), read back at
// points of the plate's rim clear of any word.
void ExpectWearsPictures(const CQorvuStrNarButton* button, int first, int w, int h)
{
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->GetRect().w, w);
    EXPECT_EQ(button->GetRect().h, h);
    const int set = FindImageSetOf(first);
    const int held = LoadImageSet(set);
    struct Case {
        int state, picture;
    };
    for (const Case& c : {Case{0, first}, Case{1, first + 1}, Case{2, first + 2}, Case{4, first + 3}}) {
        Rect src{};
        const CQorvuSurface* sheet = FindImageRect(c.picture, &src);
        ASSERT_NE(sheet, nullptr) << "picture " << c.picture;
        const CQorvuSurface* base = button->m_baseSurfaces[c.state];
        ASSERT_NE(base, nullptr) << "state " << c.state;
        for (const auto& [x, y] : {std::pair{1, 1}, std::pair{w - 2, h - 2}, std::pair{2, h / 2}}) {
            EXPECT_EQ(base->Pixels()[y * base->Pitch() + x], sheet->Pixels()[(src.y + y) * sheet->Pitch() + src.x + x])
                << "picture " << c.picture << " at " << x << "," << y;
        }
    }
    if (held != 0) {
        ReleaseImageSet(set);
    }
}

int s_lookPasses = 0;
bool s_councilShownWhileLooking = false;
int32_t s_ticksAtLook = 0;

int LookThreePasses(CCouncilSceneManager& council, int pass)
{
    s_lookPasses = pass + 1;
    s_councilShownWhileLooking = s_councilShownWhileLooking ||
                                 council.PlateSprite(CCouncilSceneManager::kPanelPlates).IsVisible() ||
                                 council.OfficerView(0, 0)->IsVisible();
    EXPECT_EQ(GetBattleState()->tickCount, s_ticksAtLook) << "the battle does not run meanwhile";
    EXPECT_EQ(GetTopScreen()->GetScreenEffect(0).m_targetLevel, 0) << "the council's dim is lifted";
    // The battle's overview is the council's map meanwhile, with its back button.
    CBtlMiniMapWindow* overview = GetBattleMiniMapWindow();
    EXPECT_EQ(overview->IsCouncilMap(), 1);
    EXPECT_TRUE(overview->GetButton(CBtlMiniMapWindow::kBack)->IsVisible());
    EXPECT_FALSE(overview->GetButton(CBtlMiniMapWindow::kRetreat)->IsVisible());
    return pass >= 2 ? 1 : 0;
}

// The look at the battlefield moved with the mouse: the cursor at the screen's right edge, then a
// drag of 100 pixels to the left; the drag's release does not end the look, a click does.
int32_t s_lookX[4] = {};
int LookAroundWithTheMouse(CCouncilSceneManager&, int pass)
{
    s_lookPasses = pass + 1;
    EXPECT_EQ(GetBattleState()->tickCount, s_ticksAtLook) << "the battle does not run meanwhile";
    const int w = GetDisplayManager()->GetClientWidth();
    const int h = GetDisplayManager()->GetClientHeight();
    const BattleCamera& camera = GetBattleCamera();
    host::TimeSleep(50); // the frame's time, which the edge scroll's step follows
    switch (pass) {
    case 0:
        s_lookX[0] = camera.x;
        host::headless::PushMouseMove(w - 1, h / 2);
        break;
    case 1:
        s_lookX[1] = camera.x;
        host::headless::PushMouseMove(w / 2, h / 2);
        host::headless::SetKeyDown(VK_LBUTTON, true);
        break;
    case 2:
        s_lookX[2] = camera.x;
        host::headless::PushMouseMove(w / 2 - 100, h / 2);
        break;
    case 3:
        s_lookX[3] = camera.x;
        host::headless::SetKeyDown(VK_LBUTTON, false);
        break;
    case 4:
        // A click: down and up between two passes.
        host::headless::SetKeyDown(VK_LBUTTON, true);
        host::headless::SetKeyDown(VK_LBUTTON, false);
        break;
    default:
        return 1; // the click did not end it
    }
    return 0;
}

// The overview's buttons while it is the council's map, clicked through the host's queue and the
// window stack: the zoom switches the view and the look goes on; the back button ends it.
int32_t s_viewModeAtLook = 0;
int ClickTheOverviewsButtons(CCouncilSceneManager&, int pass)
{
    s_lookPasses = pass + 1;
    CBtlMiniMapWindow* overview = GetBattleMiniMapWindow();
    const auto click = [](const CView* button) {
        const Rect r = button->GetAbsoluteRect();
        host::headless::PushClick(r.x + r.w / 2, r.y + r.h / 2);
    };
    switch (pass) {
    case 0: {
        EXPECT_EQ(GetDisplayManager()->GetInputRoot(), overview) << "the overview takes the pointer";
        const CBtlButton* zoom = overview->GetButton(CBtlMiniMapWindow::kCouncilZoomIn);
        if (!zoom->IsVisible()) {
            zoom = overview->GetButton(CBtlMiniMapWindow::kCouncilZoomOut);
        }
        EXPECT_TRUE(zoom->IsVisible());
        s_viewModeAtLook = GetBattleState()->viewMode;
        click(zoom);
        return 0;
    }
    case 1:
        EXPECT_NE(GetBattleState()->viewMode, s_viewModeAtLook) << "the zoom button was clicked";
        EXPECT_EQ(overview->IsCouncilMap(), 1) << "a click on the overview does not end the look";
        click(overview->GetButton(CBtlMiniMapWindow::kBack));
        return 0;
    default:
        return 1; // the back button did not end it
    }
}

// A finger dragged over the field while it is looked at from the council: the view follows it,
// the look goes on.
int32_t s_cameraXAtLook = 0;
int DragAFingerOverTheField(CCouncilSceneManager&, int pass)
{
    s_lookPasses = pass + 1;
    const int cx = GetDisplayManager()->GetScreenWidth() / 2;
    const int cy = GetDisplayManager()->GetScreenHeight() / 2;
    static uint32_t s_start = 0;
    if (pass == 0) {
        host::headless::SetIdleClockStep(1);
        s_cameraXAtLook = GetBattleCamera().x;
        host::headless::PushMouseMove(cx, cy);
        s_start = host::TimeGetTime();
        host::headless::PushTouch(1, host::TouchPhase::kDown, cx, cy, s_start + 5);
        for (int i = 1; i <= 6; ++i) {
            host::headless::PushTouch(1, host::TouchPhase::kMove, cx + 15 * i, cy, s_start + 5 + 20 * uint32_t(i));
        }
        host::headless::PushTouch(1, host::TouchPhase::kUp, cx + 90, cy, s_start + 200);
        return 0;
    }
    if (host::headless::PendingInputCount() > 0 || host::TimeGetTime() < s_start + 400) {
        return pass > 5000 ? 1 : 0;
    }
    EXPECT_LT(GetBattleCamera().x, s_cameraXAtLook) << "the view followed the finger";
    return 1;
}

void UseTheCouncilsControls(CCouncilSceneManager& council)
{
    ++s_councilPasses;
    ExpectWearsPictures(council.Button(CCouncilSceneManager::kPlanButton), 2575, 180, 40);
    ExpectWearsPictures(council.Button(CCouncilSceneManager::kLookAtField), 1076, 64, 36);
    // The rows of a battle on the strategy map: both sides' names, main armies, reinforcements and
    // officers; no commentary row outside advice battles.
    for (int row = 0; row < 8; ++row) {
        const CParamView2* view = council.Row(row);
        ASSERT_NE(view, nullptr) << row;
        EXPECT_TRUE(view->IsVisible()) << row;
        EXPECT_EQ(view->m_partSurface[CParamView2::kValue] != nullptr, row % 4 != 3) << "only the officers' row has no value";
    }
    EXPECT_EQ(council.Row(8), nullptr);
    // The defending player's tabs are on the left; the attacker, on the right, has reinforcements.
    EXPECT_EQ(GetViewingSide(GetBattleState()), 1);
    CQorvuStrNarButton* otherMain = council.Button(CCouncilSceneManager::kOtherMain);
    CQorvuStrNarButton* otherReinforcements = council.Button(CCouncilSceneManager::kOtherReinforcements);
    ASSERT_NE(otherMain, nullptr);
    ASSERT_NE(otherReinforcements, nullptr);
    EXPECT_NE(otherMain->m_flags & ViewFlags::kLatched, 0u) << "the main army is the choice shown";
    EXPECT_EQ(council.OfficerView(1, 0)->GetUnit(), nullptr) << "the attacker's one unit is of his reinforcements";
    council.SetTab(1, 1);
    EXPECT_EQ(council.GetTab(1), 1);
    EXPECT_NE(otherReinforcements->m_flags & ViewFlags::kLatched, 0u);
    EXPECT_EQ(otherMain->m_flags & ViewFlags::kLatched, 0u);
    ASSERT_NE(council.OfficerView(1, 0)->GetUnit(), nullptr);
    EXPECT_EQ(council.OfficerView(1, 0)->GetUnit()->armyNumber & 1, 1);
    // The pointer over an officer finds his tile, not the canvas the council draws its plates on
    // (which took every move, so no unit card ever showed).
    const Rect tile = council.OfficerView(1, 0)->GetAbsoluteRect();
    EXPECT_EQ(FindViewAt(&council, FieldPoint{tile.x + tile.w / 2, tile.y + tile.h / 2}), council.OfficerView(1, 0));
    council.SetTab(0, 1);
    EXPECT_EQ(council.GetTab(0), 0) << "the player's own side has no reinforcements";
    EXPECT_NE(council.Button(CCouncilSceneManager::kMineMain)->m_flags & ViewFlags::kLatched, 0u);

    // 確認: the battlefield in the council's place, then the council again out of the dark.
    s_lookPasses = 0;
    s_councilShownWhileLooking = false;
    s_ticksAtLook = GetBattleState()->tickCount;
    const bool overviewShown = GetBattleMiniMapWindow()->IsVisible();
    SetCouncilFieldLookScript(&LookThreePasses);
    ViewEvent e;
    e.code = kEventClick;
    e.id = council.Button(CCouncilSceneManager::kLookAtField)->m_id;
    council.OnEvent(e);
    SetCouncilFieldLookScript(nullptr);
    EXPECT_EQ(s_lookPasses, 3);
    EXPECT_FALSE(s_councilShownWhileLooking);
    EXPECT_EQ(GetBattleMiniMapWindow()->IsCouncilMap(), 0);
    EXPECT_EQ(GetBattleMiniMapWindow()->IsVisible(), overviewShown) << "the overview as it was";
    EXPECT_TRUE(council.PlateSprite(CCouncilSceneManager::kPanelPlates).IsVisible());
    EXPECT_TRUE(council.OfficerView(0, 0)->IsVisible());
    const CQorvuScreenEffect& fade = GetTopScreen()->GetScreenEffect(1);
    EXPECT_NE(fade.m_kind, CQorvuScreenEffect::kInactive) << "the council comes back through a fade";
    EXPECT_EQ(fade.m_duration, 1000u);
    EXPECT_EQ(fade.m_startLevel, 255) << "from the dark";
    EXPECT_EQ(fade.m_targetLevel, 0);
    EXPECT_GT(GetTopScreen()->GetScreenEffect(0).m_targetLevel, 0) << "and the council's dim is back";

    // Looked at again, the field scrolls with the mouse: at the screen's edge and by a drag.
    {
        const BattleCamera& camera = GetBattleCamera();
        const int32_t fromX = camera.x, fromY = camera.y;
        SetCameraPosition(camera.x + 400, camera.y); // room to move either way
        s_lookPasses = 0;
        SetCouncilFieldLookScript(&LookAroundWithTheMouse);
        council.OnEvent(e);
        SetCouncilFieldLookScript(nullptr);
        EXPECT_EQ(s_lookPasses, 6) << "the drag's release went on looking, the click ended it";
        EXPECT_GT(s_lookX[1], s_lookX[0]) << "the cursor at the right edge scrolls right";
        EXPECT_EQ(s_lookX[3] - s_lookX[2], 100) << "the ground follows the hand";
        EXPECT_EQ(GetBattleState()->tickCount, s_ticksAtLook);
        host::headless::PushMouseMove(0, 0);
        SetCameraPosition(fromX, fromY);
    }

    {
        const BattleCamera& camera = GetBattleCamera();
        const int32_t fromX = camera.x, fromY = camera.y;
        SetCameraPosition(camera.x + 400, camera.y);
        s_lookPasses = 0;
        SetCouncilFieldLookScript(&DragAFingerOverTheField);
        council.OnEvent(e);
        SetCouncilFieldLookScript(nullptr);
        EXPECT_GT(s_lookPasses, 2) << "the finger's lift did not end the look";
        EXPECT_LT(s_lookPasses, 5000);
        SetCameraPosition(fromX, fromY);
        ResetCameraScroll();
    }

    s_lookPasses = 0;
    SetCouncilFieldLookScript(&ClickTheOverviewsButtons);
    council.OnEvent(e);
    SetCouncilFieldLookScript(nullptr);
    EXPECT_EQ(s_lookPasses, 2) << "the back button ended the look";
    EXPECT_EQ(GetBattleMiniMapWindow()->IsCouncilMap(), 0);
    EXPECT_EQ(GetDisplayManager()->GetInputRoot(), &council) << "the pointer is the council's again";
    if (GetBattleState()->viewMode != s_viewModeAtLook) {
        ToggleBattleViewMode(GetBattleState());
    }
    council.EndOk();
}

} // namespace

TEST_F(BattleMenusTest, TheCouncilsButtonsWearTheirPicturesTheTabsChooseByTheSidesOwnUnitsAndTheFieldIsLookedAt)
{
    CUnitFormation* attacker = GetPlayerCommandWindow()->Slot(0).unit;
    ASSERT_NE(attacker, nullptr);
    const int32_t keepArmy = attacker->armyNumber;
    const uint8_t keepMask = State().playerSideMask;
    attacker->armyNumber |= 1;
    State().playerSideMask = 2;
    s_councilPasses = 0;
    SetWarCouncilScript(&UseTheCouncilsControls);
    int32_t plans[2] = {-1, -1};
    int32_t preset = 0;
    EXPECT_EQ(RunWarCouncil(m_scene, plans, nullptr, &preset), 1);
    EXPECT_EQ(s_councilPasses, 1);
    SetWarCouncilScript(nullptr);
    State().playerSideMask = keepMask;
    attacker->armyNumber = keepArmy;
}

namespace {

// The service side of an online council: what was sent, polled and reported.
class CouncilService : public IBattleOnline {
public:
    uint32_t opponent = 77;
    int sendOk = 1, pollOk = 1, stands = 1;
    // The notice the send's answer leaves, and the one a poll finds from poll number arrivalPoll on.
    uint8_t onSend[kCouncilNoticeBytes] = {};
    uint8_t onPoll[kCouncilNoticeBytes] = {};
    int arrivalPoll = 1;
    std::vector<int> sent, reports;
    int polls = 0;

    static void Arrived(uint8_t* notice, int plan, int preset)
    {
        notice[kNoticeArrivedAt] = 1;
        notice[kNoticePresetAt] = uint8_t(preset);
        host::WriteLE32(notice + kNoticePlanAt, uint32_t(plan));
    }
    uint32_t GetOpponentUserId() override { return opponent; }
    int SendCouncilChoice(int plan, uint8_t* notice) override
    {
        sent.push_back(plan);
        std::memcpy(notice, onSend, kCouncilNoticeBytes);
        return sendOk;
    }
    int PollCouncilConfirm(uint8_t* notice) override
    {
        ++polls;
        if (polls >= arrivalPoll) {
            std::memcpy(notice, onPoll, kCouncilNoticeBytes);
        }
        return pollOk;
    }
    int IsMatchStanding() override { return stands; }
    int ReportDisconnect(int reason) override
    {
        reports.push_back(reason);
        return 1;
    }
};

CouncilService* s_service = nullptr;
void (*s_onlineSteps)(CCouncilSceneManager&) = nullptr;
uint8_t s_matchRecord[288] = {};

class OnlineCouncilTest : public BattleMenusTest {
protected:
    void SetUp() override
    {
        BattleMenusTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        // Plans 0-19 exist; 3 is held back from battles.
        ASSERT_TRUE(GetHisakuTable()->SetCount(20));
        for (int p = 0; p < 20; ++p) {
            const CRecordView r(GetHisakuTable()->RecordBytes(p));
            r.SetWord(1, 1);
            r.SetBits(22, 8, 1, p == 3 ? 1 : 0);
        }
        LoadUserPlans({3, 11, 13, 15}, 15);
        for (int param : {404, 405}) {
            m_saved.push_back(GetAdjustParamTable()->GetAdjustParam(param)->GetValue());
        }
        GetAdjustParamTable()->GetAdjustParam(404)->SetValue(30);
        GetAdjustParamTable()->GetAdjustParam(405)->SetValue(10);
        State().mode = kBattleModeOnline1;
        // The council's waits count on the virtual clock: let it run.
        host::headless::SetIdleClockStep(100);
        s_service = &m_service;
        InstallBattleOnline(&m_service);
        SetWarCouncilScript([](CCouncilSceneManager& c) { s_onlineSteps(c); });
    }
    void TearDown() override
    {
        SetWarCouncilScript(nullptr);
        InstallBattleOnline(nullptr);
        host::headless::SetIdleClockStep(1);
        s_service = nullptr;
        GetAdjustParamTable()->GetAdjustParam(404)->SetValue(m_saved[0]);
        GetAdjustParamTable()->GetAdjustParam(405)->SetValue(m_saved[1]);
        LoadUserPlans({}, 0);
        BattleMenusTest::TearDown();
    }
    static void LoadUserPlans(const std::vector<int>& plans, uint32_t preset)
    {
        std::vector<uint8_t> list(8 * plans.size() + 8, 0);
        for (size_t i = 0; i < plans.size(); ++i) {
            host::WriteLE16(list.data() + 8 * i, uint16_t(plans[i]));
        }
        GetNetUserHisakuTable()->Load(list.data(), int(plans.size()), preset);
    }
    int Run(void (*steps)(CCouncilSceneManager&), int32_t plans[2], int32_t* preset)
    {
        s_onlineSteps = steps;
        return RunWarCouncil(m_scene, plans, s_matchRecord, preset);
    }

    CouncilService m_service;
    std::vector<int> m_saved;
};

} // namespace

namespace {

// The online plan list stood in for: it sees whether the council shows beneath it and picks the
// last row.
const CCouncilSceneManager* s_pickedOver = nullptr;
bool s_councilShownUnderPlanList = true;
const void* s_pickedPlan = nullptr;
int32_t PickTheLastPlan(PickState& state, int32_t, PickItem* items, uint32_t count, int32_t, int32_t, int32_t,
                        int32_t, int32_t, uint32_t, const void*, CView*)
{
    s_councilShownUnderPlanList = s_pickedOver->IsVisible() ||
                                  s_pickedOver->PlateSprite(CCouncilSceneManager::kPanelPlates).IsVisible() ||
                                  s_pickedOver->CountdownMark(s_pickedOver->CountdownMarker()).IsVisible();
    for (uint32_t i = 0; i < count; ++i) {
        items[i].selected = i + 1 == count ? 1 : 0;
    }
    s_pickedPlan = count > 0 ? items[count - 1].object : nullptr;
    state.resultCode = kPickResultConfirm;
    return int32_t(count) - 1;
}

} // namespace

// The online plan list stands over the council stood aside (its translucent plates would show
// the council's banner through them; the list covers the countdown anyway), and its pick is the plan.
TEST_F(OnlineCouncilTest, ThePlanListStandsOverTheCouncilSteppedAsideAndItsPickIsThePlan)
{
    auto* const keepList = GetSelectionPresenters().list;
    GetSelectionPresenters().list = &PickTheLastPlan;
    CouncilService::Arrived(m_service.onSend, 12, 1);
    int32_t plans[2] = {-1, -1};
    int32_t preset = 0;
    ASSERT_EQ(Run(
                  [](CCouncilSceneManager& c) {
                      s_pickedOver = &c;
                      s_councilShownUnderPlanList = true;
                      s_pickedPlan = nullptr;
                      ViewEvent e;
                      e.code = kEventClick;
                      e.id = c.Button(CCouncilSceneManager::kPlanButton)->m_id;
                      c.OnEvent(e);
                      EXPECT_FALSE(s_councilShownUnderPlanList);
                      EXPECT_TRUE(c.IsVisible()) << "back when the list closes";
                      EXPECT_TRUE(c.PlateSprite(CCouncilSceneManager::kPanelPlates).IsVisible());
                      ASSERT_NE(s_pickedPlan, nullptr);
                      ASSERT_GE(c.GetPlan(), 0);
                      EXPECT_EQ(s_pickedPlan, GetHisakuTable()->GetHisaku(c.GetPlan())) << "the pick is the plan";
                      c.EndOk();
                  },
                  plans, &preset),
              1);
    EXPECT_EQ(m_service.sent, std::vector<int>{plans[0]}) << "the picked plan was sent";
    GetSelectionPresenters().list = keepList;
}

TEST_F(OnlineCouncilTest, TheChoiceGoesToTheServiceAndTheOpponentsSideTakesThePlanHeSent)
{
    CouncilService::Arrived(m_service.onSend, 12, 1);
    int32_t plans[2] = {-1, -1};
    int32_t preset = 0;
    ASSERT_EQ(Run(
                  [](CCouncilSceneManager& c) {
                      EXPECT_EQ(c.IsOnline(), 1);
                      EXPECT_EQ(c.GetPlan(), 15) << "the user's preset plan";
                      EXPECT_EQ(c.UserPlanCount(), 3) << "a plan held back from battles is not offered";
                      EXPECT_EQ(c.Button(CCouncilSceneManager::kUnitsMine), nullptr) << "no unit lists online";
                      ASSERT_NE(c.Button(CCouncilSceneManager::kPlanButton), nullptr);
                      EXPECT_NE(c.Button(CCouncilSceneManager::kPlanButton)->m_flags & ViewFlags::kEnabled, 0u);
                      EXPECT_EQ(c.m_buttons[CQorvuDialog::kButtonSecond], nullptr) << "no way out but OK";
                      EXPECT_GE(c.CountdownSeconds(), 29);
                      EXPECT_LE(c.CountdownSeconds(), 30);
                      // Of the eleven tenth-second marks, the one of the time left is lit.
                      c.Animate(0.0f);
                      int lit = 0;
                      for (int k = 0; k < 11; ++k) {
                          lit += c.CountdownMark(k).IsVisible() ? 1 : 0;
                      }
                      EXPECT_EQ(lit, 1);
                      // The marks count down: as the clock runs on the one lit may be the next higher
                      // (or 0 just before the second turned over to 10).
                      const int now = c.CountdownMarker();
                      EXPECT_TRUE(c.CountdownMark(now).IsVisible() ||
                                  c.CountdownMark(now == 10 ? 0 : now + 1).IsVisible())
                          << "the time left's mark";
                      EXPECT_TRUE(c.TerrainText().IsVisible());
                      EXPECT_TRUE(c.PlanText().IsVisible());
                      // Online: the countdown's plate, no army tabs.
                      ExpectCouncilPlates(c, true, false);
                      c.EndOk();
                  },
                  plans, &preset),
              1);
    EXPECT_EQ(m_service.sent, std::vector<int>{15});
    EXPECT_EQ(plans[0], 15);
    EXPECT_EQ(plans[1], 12) << "the opponent's plan, as he sent it";
    EXPECT_EQ(preset, 1);
    EXPECT_TRUE(m_service.reports.empty());

    // No preset plan: the first the user holds that a battle offers; an opponent without a plan
    // leaves his side's plan as it was.
    LoadUserPlans({3, 11, 13}, 0xFFFFFFFFu);
    CouncilService::Arrived(m_service.onSend, -1, 0);
    m_service.sent.clear();
    int32_t second[2] = {-1, 6};
    ASSERT_EQ(Run([](CCouncilSceneManager& c) { c.EndOk(); }, second, &preset), 1);
    EXPECT_EQ(m_service.sent, std::vector<int>{11});
    EXPECT_EQ(second[0], 11);
    EXPECT_EQ(second[1], 6);
    EXPECT_EQ(preset, 0);
}

TEST_F(OnlineCouncilTest, TheCouncilPollsUntilTheOpponentConfirmsAndAnUnansweredChoiceIsSentAtTheTimeOut)
{
    // The player never confirms: the choice time-out sends his plan as it stands, and the waiting
    // time-out is armed; the opponent's confirmation arrives on the second poll.
    CouncilService::Arrived(m_service.onPoll, 13, 0);
    m_service.arrivalPoll = 2;
    int32_t plans[2] = {-1, -1};
    int32_t preset = 0;
    ASSERT_EQ(Run(
                  [](CCouncilSceneManager& c) {
                      c.OnTimer(CCouncilSceneManager::kChoiceTimer, 1);
                      EXPECT_EQ(s_service->sent, std::vector<int>{15});
                      EXPECT_EQ(c.IsChoiceSent(), 1);
                      CQorvuDisplayManager* d = GetDisplayManager();
                      EXPECT_NE(d->FindViewTimer(&c, CCouncilSceneManager::kWaitTimer), nullptr);
                      EXPECT_NE(d->FindViewTimer(&c, CCouncilSceneManager::kPollTimer), nullptr);
                      EXPECT_EQ(c.m_buttons[CQorvuDialog::kButtonFirst]->m_flags & ViewFlags::kEnabled, 0u);
                      EXPECT_TRUE(GetMessageWindow()->IsMessageOpen()) << "the waiting message";
                      // The council darkens beneath the message, not beneath itself.
                      ASSERT_NE(GetTopScreen(), nullptr);
                      const CQorvuScreenEffect& dim = GetTopScreen()->GetScreenEffect(1);
                      EXPECT_EQ(c.IsWaitingLookShown(), 1);
                      EXPECT_EQ(dim.m_nesting, 1);
                      EXPECT_EQ(dim.m_kind, 0);
                      EXPECT_GT(dim.m_targetLevel, 0);
                      EXPECT_GT(dim.m_priority, c.m_setup.priority + 4) << "above the council's buttons";
                      EXPECT_LT(dim.m_priority, CMesWin::kPriority) << "below the message";
                      c.OnTimer(CCouncilSceneManager::kPollTimer, 1);
                      EXPECT_EQ(c.m_dialogResult, 0) << "nothing arrived yet";
                      EXPECT_NE(d->FindViewTimer(&c, CCouncilSceneManager::kPollTimer), nullptr) << "re-armed";
                      c.EndOk();
                      EXPECT_EQ(s_service->sent.size(), 1u) << "never sent twice";
                      EXPECT_EQ(dim.m_nesting, 1) << "one wait, one effect";
                      c.OnTimer(CCouncilSceneManager::kPollTimer, 1);
                      EXPECT_EQ(c.m_dialogResult, 1);
                      EXPECT_EQ(d->FindViewTimer(&c, CCouncilSceneManager::kWaitTimer), nullptr);
                      EXPECT_EQ(c.IsWaitingLookShown(), 0);
                      EXPECT_EQ(dim.m_nesting, 0) << "the effect closes with the wait";
                      EXPECT_EQ(dim.m_targetLevel, 0);
                      EXPECT_EQ(dim.m_duration, 500u);
                  },
                  plans, &preset),
              1);
    EXPECT_EQ(plans[0], 15);
    EXPECT_EQ(plans[1], 13);
    EXPECT_FALSE(GetMessageWindow()->IsMessageOpen());
}

TEST_F(OnlineCouncilTest, ABrokenExchangeCallsTheBattleOffAndReportsTheOpponent)
{
    struct Case {
        const char* what;
        void (*steps)(CCouncilSceneManager&);
        int send, poll;
        uint32_t opponent;
        int state;
    };
    const Case cases[] = {
        {"the send fails", [](CCouncilSceneManager& c) { c.EndOk(); }, 0, 1, 77, CCouncilSceneManager::kSendFailed},
        {"no opponent", [](CCouncilSceneManager& c) { c.EndOk(); }, 1, 1, 0, CCouncilSceneManager::kSendFailed},
        {"the poll fails",
         [](CCouncilSceneManager& c) {
             c.EndOk();
             c.OnTimer(CCouncilSceneManager::kPollTimer, 1);
         },
         1, 0, 77, CCouncilSceneManager::kPeerGone},
        {"no answer in time",
         [](CCouncilSceneManager& c) {
             c.EndOk();
             c.OnTimer(CCouncilSceneManager::kWaitTimer, 1);
             EXPECT_EQ(GetDisplayManager()->FindViewTimer(&c, CCouncilSceneManager::kPollTimer), nullptr);
         },
         1, 1, 77, CCouncilSceneManager::kPeerGone},
    };
    for (const Case& k : cases) {
        m_service.sendOk = k.send;
        m_service.pollOk = k.poll;
        m_service.opponent = k.opponent;
        m_service.reports.clear();
        m_service.arrivalPoll = 1000;
        int32_t plans[2] = {-1, -1};
        int32_t preset = 0;
        static int s_state;
        s_state = -1;
        static void (*s_steps)(CCouncilSceneManager&);
        s_steps = k.steps;
        EXPECT_EQ(Run(
                      [](CCouncilSceneManager& c) {
                          s_steps(c);
                          s_state = c.GetOnlineState();
                          EXPECT_EQ(c.IsWaitingLookShown(), 0) << "a broken wait closes its screen effect";
                          EXPECT_EQ(GetTopScreen()->GetScreenEffect(1).m_nesting, 0);
                      },
                      plans, &preset),
                  0)
            << k.what;
        EXPECT_EQ(s_state, k.state) << k.what;
        EXPECT_EQ(m_service.reports, std::vector<int>{kDisconnectNoAnswer}) << k.what;
        EXPECT_EQ(plans[0], -1) << k.what;
        ResetModalLoops();
    }
}

TEST_F(OnlineCouncilTest, ACouncilLeftAloneConfirmsByItselfOnceTheChoiceTimeRunsOut)
{
    // The real modal loop: its timers and countdown run with the frames.
    SetWarCouncilScript(nullptr);
    GetAdjustParamTable()->GetAdjustParam(404)->SetValue(2);
    CouncilService::Arrived(m_service.onPoll, 16, 0);
    m_service.arrivalPoll = 2;
    int32_t plans[2] = {-1, -1};
    int32_t preset = 0;
    const uint32_t start = host::TimeGetTime();
    EXPECT_EQ(RunWarCouncil(m_scene, plans, s_matchRecord, &preset), 1);
    EXPECT_GE(host::TimeGetTime() - start, 2000u) << "not before the choice time ran out";
    EXPECT_EQ(m_service.sent, std::vector<int>{15});
    EXPECT_EQ(m_service.polls, 2);
    EXPECT_EQ(plans[0], 15);
    EXPECT_EQ(plans[1], 16);
}

TEST_F(OnlineCouncilTest, TheMatchStartIsConfirmedWithTheServiceOrReportedAsBroken)
{
    EXPECT_EQ(ConfirmOnlineMatchStart(), 1);
    EXPECT_TRUE(m_service.reports.empty());
    m_service.stands = 0;
    EXPECT_EQ(ConfirmOnlineMatchStart(), 0);
    EXPECT_EQ(m_service.reports, std::vector<int>{kDisconnectNoAnswer});
}

TEST_F(BattleMenusTest, TheAfterBattleReportShowsEachArmyAndEnablesTheListsThatHoldOfficers)
{
    AfterBattleResult r;
    r.armies[0][0] = 0;
    r.armies[1][0] = 1;
    r.figures[0][AfterBattleResult::kStartTroops] = 5000;
    r.figures[0][AfterBattleResult::kRemaining] = 4100;
    const int32_t killed[] = {10};
    r.killed[2] = killed;
    r.killedCount[2] = 1;
    // The attacker won and keeps troops in the field; the defender lost with none left.
    ASSERT_NE(GetGunzei(0), nullptr);
    ASSERT_NE(GetGunzei(1), nullptr);
    CRecordView(GetGunzei(0)->GetRecord()).SetBits(15, 0, 3, 0);
    CRecordView(GetGunzei(1)->GetRecord()).SetBits(15, 0, 3, 1);
    EXPECT_EQ(GetAfterBattleArmyMark(0), kArmyWonMark);
    EXPECT_EQ(GetAfterBattleArmyMark(1), kArmyLostMark);
    EXPECT_EQ(GetAfterBattleResultMark(r, 0), kArmyStandsMark);
    EXPECT_EQ(GetAfterBattleResultMark(r, 1), kArmyBrokenMark);
    CAfterBattleDialog dialog;
    DialogSetup setup;
    InitDialogSetup(&setup);
    setup.allocator = ovgl::GetRootAllocator();
    setup.width = CAfterBattleDialog::kWidth;
    setup.height = CAfterBattleDialog::kHeight;
    setup.dialogId = CAfterBattleDialog::kDialogId;
    dialog.Setup(setup);
    dialog.Init(r);
    dialog.Open();
    EXPECT_EQ(dialog.RowCount(), 2) << "one row a side without reinforcements";
    ASSERT_NE(dialog.ListButton(0), nullptr);
    ASSERT_NE(dialog.ListButton(1), nullptr);
    EXPECT_EQ(dialog.ListButton(0)->m_flags & ViewFlags::kEnabled, 0u) << "nobody captured";
    EXPECT_NE(dialog.ListButton(1)->m_flags & ViewFlags::kEnabled, 0u);
    EXPECT_TRUE(AnyPixel(dialog.Surface()));
    // Each side's header opens with its won or lost mark, not the plain plate under it.
    const CQorvuSurface* report = dialog.Surface();
    ASSERT_NE(report, nullptr);
    const uint32_t plate = report->Pixels()[300 * report->Pitch() + 8];
    EXPECT_NE(report->Pixels()[28 * report->Pitch() + 20], plate) << "the left side's mark";
    EXPECT_NE(report->Pixels()[28 * report->Pitch() + 532], plate) << "the right side's mark";
    EXPECT_NE(report->Pixels()[46 * report->Pitch() + 16 + 264 + 48], plate) << "the left side's army mark";
    EXPECT_NE(report->Pixels()[46 * report->Pitch() + 528 + 264 + 48], plate) << "the right side's army mark";
    // The four result plates are two-sided bars: the player's half and the other's in their own
    // colours, both unlike the ground.
    for (int k = 0; k < 4; ++k) {
        const Rect bar = dialog.ResultPlateRect(k);
        const int y = bar.y + bar.h / 2;
        const uint32_t left = report->Pixels()[y * report->Pitch() + bar.x + 12];
        const uint32_t right = report->Pixels()[y * report->Pitch() + bar.x + bar.w - 13];
        EXPECT_NE(left, plate) << k;
        EXPECT_NE(right, plate) << k;
        EXPECT_NE(left, right) << "plate " << k << " shows both sides' bars";
        EXPECT_LT(bar.y + bar.h, report->Height()) << k;
        // A side without reinforcements has one cell on each half of the plate.
        const Rect mine = dialog.ResultCellRect(k, 0, 0, 1);
        const Rect theirs = dialog.ResultCellRect(k, 1, 0, 1);
        EXPECT_LT(mine.x + mine.w, theirs.x) << "the caption between the halves";
    }
    ExpectCanvasShownOver(dialog, dialog.Canvas());
    ViewEvent e;
    e.code = kEventClick;
    e.id = CAfterBattleDialog::kCapturedId;
    dialog.OnEvent(e);
    EXPECT_EQ(dialog.GetResult(), -1) << "a disabled list is not shown";
    e.id = CAfterBattleDialog::kKilledId;
    dialog.OnEvent(e);
    EXPECT_EQ(dialog.GetResult(), CAfterBattleDialog::kShowKilled);
    dialog.EndOk();
    EXPECT_EQ(dialog.GetResult(), CAfterBattleDialog::kClose);
    dialog.Close();
    ResetModalLoops();
}

namespace {

int s_listsShown[2] = {};

void CountList(int killed, const int32_t*, int count)
{
    s_listsShown[killed != 0 ? 1 : 0] += count;
}

int s_reportPasses = 0;

// The captured list first, then OK.
void ReadReport(CAfterBattleDialog& dialog)
{
    ViewEvent e;
    e.code = kEventClick;
    e.id = ++s_reportPasses == 1 ? CAfterBattleDialog::kCapturedId : CAfterBattleDialog::kKilledId;
    dialog.OnEvent(e);
    if (s_reportPasses > 1) {
        EXPECT_EQ(dialog.GetResult(), -1) << "nobody killed: the list stays shut";
        dialog.EndOk();
    }
}

} // namespace

TEST_F(BattleMenusTest, AWatchedBattleRunsFromTheCouncilThroughADuelToTheAfterBattleReport)
{
    // The council: the battle goes ahead.
    s_councilPasses = 0;
    SetWarCouncilScript(&ConfirmCouncil);
    int32_t plans[2] = {-1, -1};
    int32_t preset = 0;
    ASSERT_EQ(RunWarCouncil(m_scene, plans, nullptr, &preset), 1);
    SetWarCouncilScript(nullptr);

    // Two leaders in melee: the challenge order runs the duel and issues its result.
    CUnitFormation* a = FirstUnitOfSide(0);
    CUnitFormation* b = FirstUnitOfSide(1);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    a->target = b;
    b->target = a;
    a->entry.SetBravery(3);
    b->entry.SetBravery(3);
    State().delegation[size_t(a->armyNumber)][3] = 1;
    State().duelGateFlag = 1; // held by the challenge
    SetSingleCombatInputScript(&PlayFirstCard);
    BattleOrder challenge;
    challenge.kind = kOrderDuelChallenge;
    challenge.arguments[0] = a->slot;
    challenge.arguments[1] = b->slot;
    DispatchOrder(challenge);
    SetSingleCombatInputScript(nullptr);
    EXPECT_EQ(GetSingleCombatMarker(), 1);
    EXPECT_EQ(State().duelGateFlag, 1);

    // The report after the battle, closed with a right click; the lists it offers hold officers.
    AfterBattleResult r;
    r.armies[0][0] = 0;
    r.armies[1][0] = 1;
    const int32_t captured[] = {10};
    r.captured[2] = captured;
    r.capturedCount[2] = 1;
    s_listsShown[0] = s_listsShown[1] = 0;
    s_reportPasses = 0;
    SetAfterBattleListShower(&CountList);
    SetAfterBattleDialogScript(&ReadReport);
    ShowAfterBattleDialog(r);
    SetAfterBattleDialogScript(nullptr);
    SetAfterBattleListShower(nullptr);
    EXPECT_EQ(s_reportPasses, 2) << "the report opens again after its list";
    EXPECT_EQ(s_listsShown[0], 1) << "the captured officer";
    EXPECT_EQ(s_listsShown[1], 0);
    ResetModalLoops();
}

TEST_F(BattleMenusTest, ADialogCanvasBorrowsASharedSurfaceAndGivesItBack)
{
    // A window-sized surface of its own does not fit the root allocator in a battle: the canvas
    // takes a shared one while one is free, and makes its own only when all are lent.
    ASSERT_EQ(CreateSharedDecodeSurfaces(ovgl::GetRootAllocator(), Size{640, 480}, Size{640, 480}), 1);
    CView parent;
    parent.SetVisible(1);
    CStageCanvas canvas;
    ASSERT_EQ(canvas.Create(5, ovgl::GetRootAllocator(), &parent, Rect{0, 0, 400, 300}), 1);
    const CQorvuSurface* s = canvas.Surface();
    EXPECT_TRUE(s == GetSharedDecodeSurface(0) || s == GetSharedDecodeSurface(1) || s == GetSharedDecodeSurface(2));
    EXPECT_EQ(canvas.Sprite().m_w, 400);
    EXPECT_EQ(canvas.Sprite().m_desc.srcH, 300) << "only the canvas's part of the shared surface shows";
    EXPECT_TRUE(canvas.Sprite().IsVisible());
    canvas.ReleaseSprite();
    EXPECT_EQ(canvas.Surface(), nullptr);
    int slots[3] = {-1, -1, -1};
    for (int& slot : slots) {
        EXPECT_NE(AcquireSharedSurface(&slot, GetSharedSurfacePool(), 1), nullptr) << "every surface is free again";
    }
    for (int& slot : slots) {
        ReleaseSharedSurface(GetSharedSurfacePool(), &slot);
    }
    parent.RemoveChild(&canvas);
    DestroySharedDecodeSurfaces();
}

TEST_F(BattleMenusTest, ThePlanButtonTakesTheCouncilsPlanShowsItsBalloonAndChargesWhileItRuns)
{
    // The windows are made before the council: its plan reaches the button afterwards.
    State().secretPlan[0] = -1;
    State().secretPlan[1] = 12;
    ASSERT_EQ(CreateBattleWindows(), 1);
    CBtlCommandWindow* player = GetPlayerCommandWindow();
    CBtlCommandWindow* other = GetBattleCommandWindow(1);
    EXPECT_EQ(player->GetPlanButton()->m_flags & ViewFlags::kEnabled, 0u);
    State().secretPlan[0] = 11;
    GiveCommandWindowsPlans();
    EXPECT_NE(player->GetPlanButton()->m_flags & ViewFlags::kEnabled, 0u) << "the council's plan can be used";
    ASSERT_TRUE(IsPartPresent(player->PlanBalloon()));
    EXPECT_FALSE(IsPartPresent(other->PlanBalloon())) << "the other side's plan is not shown before it is used";
    EXPECT_EQ(player->IsPlanBalloonShown(), 0);

    // Over the button the balloon shows above it; away from it, it goes.
    GetBattleMiniMapWindow()->SetVisible(0);
    const Rect b = player->GetPlanButton()->GetAbsoluteRect();
    host::headless::PushMouse(WM_MOUSEMOVE, b.x + 20, b.y + 20);
    for (int i = 0; i < 3; ++i) {
        FrameStep();
    }
    RefreshBattleWindows(16);
    EXPECT_EQ(player->IsPlanBalloonShown(), 1);
    EXPECT_EQ(player->PlanBalloon().m_y, b.y - 80);
    EXPECT_TRUE(AnyPixel(player->PlanBalloon().GetOwnSurface()));
    host::headless::PushMouse(WM_MOUSEMOVE, b.x + b.w + 300, b.y - 200);
    for (int i = 0; i < 3; ++i) {
        FrameStep();
    }
    RefreshBattleWindows(16);
    EXPECT_EQ(player->IsPlanBalloonShown(), 0);

    // The other side uses its plan: its window shows it, and the charge fills its disabled looks.
    StartSecretPlan(1, 1000);
    EXPECT_TRUE(IsPartPresent(other->PlanBalloon()));
    EXPECT_NE(player->GetPlanButton()->m_flags & ViewFlags::kEnabled, 0u) << "plan 12 bars nothing";
    const auto chargeAt = [&](int y) {
        const CQorvuSurface* c = other->PlanChargeSurface();
        return c != nullptr ? c->Pixels()[y * c->Pitch() + c->Width() / 2] : 0u;
    };
    TickSecretPlans(&State()); // 10 percent
    ASSERT_NE(other->PlanChargeSurface(), nullptr);
    EXPECT_EQ(GetButtonStateSurface(other->GetPlanButton(), 4), other->PlanChargeSurface());
    EXPECT_EQ(GetButtonStateSurface(other->GetPlanButton(), 5), other->PlanChargeSurface());
    // The bar grows from row 7 by the percent of the 70 rows inside its rim.
    const uint32_t row40 = chargeAt(40), row60 = chargeAt(60);
    for (int i = 0; i < 5; ++i) {
        TickSecretPlans(&State());
    }
    EXPECT_NE(chargeAt(40), row40) << "at 60 percent the bar reaches row 49";
    EXPECT_EQ(chargeAt(60), row60);
    for (int i = 0; i < 4; ++i) {
        TickSecretPlans(&State());
    }
    EXPECT_EQ(State().activePlan[1], -1);

    // Plan 10 of the other side bars the viewer's plan while it runs and frees it at its end.
    State().planUsed[1] = 0;
    State().secretPlan[1] = 10;
    StartSecretPlan(1, 300);
    EXPECT_EQ(player->GetPlanButton()->m_flags & ViewFlags::kEnabled, 0u);
    for (int i = 0; i < 3; ++i) {
        TickSecretPlans(&State());
    }
    EXPECT_NE(player->GetPlanButton()->m_flags & ViewFlags::kEnabled, 0u);
}

namespace {

// The panel over an unattended battle: the same display and data set, the battle run unattended
// from its start.
struct MapWarWatch {
    int frames = 0;
    int slideFrames = 0;
    int animateFrames = 0;
    int resultFrames = 0;
    int maxVisiblePieces = 0;
    bool titleHiddenDuringSlide = true;
    // The battle's minimap inside the panel: shown while the blows are exchanged, at its place
    // over the emblem, as a picture only.
    int minimapFrames = 0;
    bool minimapInPlace = true;
    bool minimapOnlyAMap = true;
    bool minimapHiddenForResult = true;
    uint32_t minimapPixels = 0;
};
MapWarWatch s_watch;

void WatchMapWar(host::WindowHandle)
{
    const CMapWarEffects* p = GetMapWarEffects();
    if (p->IsActive() == 0) {
        return;
    }
    ++s_watch.frames;
    int shown = 0;
    for (int k = 0; k < CMapWarEffects::kPieces; ++k) {
        shown += IsPartPresent(p->Piece(k)) && p->Piece(k).IsVisible() ? 1 : 0;
    }
    s_watch.maxVisiblePieces = std::max(s_watch.maxVisiblePieces, shown);
    CBtlMiniMapWindow* m = GetBattleMiniMapWindow();
    if (m->IsBuilt() != 0 && m->IsVisible()) {
        ++s_watch.minimapFrames;
        const FieldPoint at = m->GetAbsolutePosition();
        const FieldPoint panel = p->GetAbsolutePosition();
        s_watch.minimapInPlace = s_watch.minimapInPlace && at.x == panel.x + 575 - 78 && at.y == panel.y + 339 - 237;
        for (int k = 0; k < CBtlMiniMapWindow::kButtons; ++k) {
            const CBtlButton* b = m->GetButton(k);
            s_watch.minimapOnlyAMap = s_watch.minimapOnlyAMap && (b == nullptr || !b->IsVisible());
        }
        s_watch.minimapOnlyAMap = s_watch.minimapOnlyAMap && !m->TakesInput();
        s_watch.minimapHiddenForResult = s_watch.minimapHiddenForResult && p->ResultStart() == 0;
        // What the map shows: the overview picture, else the drawn field.
        const CQorvuSurface* map = m->ShowsOverview() ? m->View().sprite.m_desc.source : m->MapSprite().GetOwnSurface();
        if (map != nullptr && map->Pixels() != nullptr) {
            s_watch.minimapPixels = 0;
            for (int y = 0; y < map->Height(); y += 8) {
                for (int x = 0; x < map->Width(); x += 8) {
                    s_watch.minimapPixels |= map->Pixels()[size_t(y) * size_t(map->Pitch()) + size_t(x)];
                }
            }
        }
    }
    if (p->ResultStart() != 0) {
        ++s_watch.resultFrames;
    } else if (p->Total() < 1000) {
        ++s_watch.slideFrames;
        s_watch.titleHiddenDuringSlide = s_watch.titleHiddenDuringSlide && !p->Piece(2).IsVisible();
    } else {
        ++s_watch.animateFrames;
    }
}

class MapWarTest : public BattleMenusTest {
protected:
    void SetUp() override
    {
        BattleMenusTest::SetUp();
        m_scene->Close();
        ReleaseBattleScene(); // the fixture's attended battle; each test runs its own
        m_setup.SetCommander(0, 0);
        m_setup.SetCommander(1, 10);
        m_setup.SetReserveTroops(0, 500);
        // Only city 4 fights on the battle's map.
        SetCitiesMap(201);
        CRecordView(GetCity(4)->GetRecord()).SetBits(13, 9, 8, uint32_t(m_setup.GetMapId()));
        s_watch = MapWarWatch();
    }
    void TearDown() override
    {
        host::headless::SetPresentObserver(nullptr);
        BattleMenusTest::TearDown();
    }
    static void SetCitiesMap(int map)
    {
        for (int c = 0; c < 40; ++c) {
            const CRecordView r(GetCity(c)->GetRecord());
            r.SetBits(13, 9, 8, uint32_t(map));
            r.SetBits(13, 17, 8, uint32_t(map));
        }
    }
    int RunUnattended()
    {
        host::headless::SetPresentObserver(&WatchMapWar);
        const int ok = RunBattle(&m_setup, -1, -1, 1, 0, 0, nullptr, &m_heaps.heaps);
        host::headless::SetPresentObserver(nullptr);
        return ok;
    }
};

TEST_F(MapWarTest, AnUnattendedBattleStepsThePanelToItsResultAndFreesWhatItMade)
{
    const BattleState& s = State();
    ASSERT_EQ(RunUnattended(), 1);
    ASSERT_EQ(s.sideWon[0] + s.sideWon[1], 1) << "the battle came to a result";
    const CMapWarEffects* p = GetMapWarEffects();
    EXPECT_EQ(p->CityIndex(), 4) << "the city whose battle map was fought on";
    // Slide-in with the title and the emblem held back, the exchange of blows, then a second of
    // result frames.
    EXPECT_GT(s_watch.slideFrames, 0);
    EXPECT_TRUE(s_watch.titleHiddenDuringSlide);
    EXPECT_GT(s_watch.animateFrames, 0);
    EXPECT_EQ(s_watch.maxVisiblePieces, CMapWarEffects::kPieces);
    EXPECT_GE(s_watch.resultFrames, 1000 / 17) << "the result lasts its second";
    // The opening sound first, the clash of the result last; clashes and the ambient sounds between.
    ASSERT_GE(p->CountPlayedSounds(), 2);
    EXPECT_EQ(p->PlayedSound(0), 111);
    EXPECT_EQ(p->PlayedSound(p->CountPlayedSounds() - 1), 112);
    bool clash = false, ambient = false;
    for (int k = 1; k < p->CountPlayedSounds() - 1 && k < 64; ++k) {
        clash = clash || p->PlayedSound(k) == 123 || p->PlayedSound(k) == 124;
        ambient = ambient || p->PlayedSound(k) == 133;
    }
    EXPECT_TRUE(ambient) << "the first ambient sound comes with the first blows";
    EXPECT_TRUE(clash || s_watch.animateFrames < 3);
    // Closed by the run: no piece left in a layer, its image sets let go.
    EXPECT_EQ(p->IsActive(), 0);
    for (int k = 0; k < CMapWarEffects::kPieces; ++k) {
        EXPECT_FALSE(IsPartPresent(p->Piece(k))) << k;
        EXPECT_EQ(p->Piece(k).GetOwnSurface(), nullptr) << k;
    }
    EXPECT_FALSE(IsImageSetLoaded(139));
    EXPECT_FALSE(IsImageSetLoaded(81));
    EXPECT_EQ(s.unattendedNow, 1) << "the result gives the flag back after its visible directions";
    // The battle's minimap stood in the panel through the blows, drawn, without its buttons, and
    // went with the battle.
    EXPECT_GT(s_watch.minimapFrames, 0);
    EXPECT_TRUE(s_watch.minimapInPlace);
    EXPECT_TRUE(s_watch.minimapOnlyAMap);
    EXPECT_TRUE(s_watch.minimapHiddenForResult);
    EXPECT_NE(s_watch.minimapPixels & 0x00FFFFFFu, 0u) << "the map is drawn";
    ReleaseBattleScene();
    EXPECT_EQ(GetBattleMiniMapWindow()->IsBuilt(), 0);
}

TEST_F(MapWarTest, ThePanelIsRefusedWithoutItsHeapPersonsOrCityAndTheBattleStillRuns)
{
    CMapWarEffects panel;
    const int map = m_setup.GetMapId();
    EXPECT_EQ(panel.Open(0, 100, 10, 100, map, -1, m_scene), 0) << "no battle heap outside a battle";
    ASSERT_EQ(SetupBattle(&m_setup, &m_heaps.heaps.map, &m_heaps.heaps.second, &m_heaps.heaps.third), 1);
    struct Case {
        int commander0, commander1, map;
        const char* why;
    };
    const Case kCases[] = {
        {-1, 10, map, "side 0 has no person"},
        {0, 5000, map, "side 1 has no person"},
        {0, 10, 200, "no city fights on the map"},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(panel.Open(c.commander0, 100, c.commander1, 100, c.map, -1, m_scene), 0) << c.why;
        EXPECT_EQ(panel.IsActive(), 0) << c.why;
        EXPECT_EQ(panel.Update(-1, 1, 0, 1, 0), 0) << c.why;
        EXPECT_FALSE(IsImageSetLoaded(139)) << c.why;
    }
    ReleaseBattleScene();
    // A battle whose map no city names runs without the panel.
    SetCitiesMap(201);
    ASSERT_EQ(RunUnattended(), 1);
    EXPECT_EQ(s_watch.frames, 0);
    EXPECT_EQ(State().sideWon[0] + State().sideWon[1], 1);
}

// A watched battle switched to automatic: what the frames show while it is fought to its end.
struct SwitchWatch {
    bool switched = false;
    int loadingFrames = 0;
    int framesAfterSwitch = 0;
    bool windowsDeaf = true;
    bool pointed = false;
    int waited = 0;
    bool hovered = false;
};
SwitchWatch s_switch;

void SwitchOnFirstTick(host::WindowHandle)
{
    BattleState* s = GetBattleState();
    if (!s_switch.switched) {
        host::TimeSleep(20); // the headless clock moves only when told
        CBtlCommandWindow* player = GetPlayerCommandWindow();
        if (s->tickCount < 1 || player == nullptr || player->Slot(0).faceButton == nullptr) {
            return;
        }
        // The player has the delegation menu open and the cursor on his first unit's face.
        if (!s_switch.pointed) {
            GetBattleMiniMapWindow()->SetVisible(0); // it covers part of the small headless screen
            const Rect r = player->Slot(0).faceButton->GetAbsoluteRect();
            host::headless::PushMouse(WM_MOUSEMOVE, r.x + 10, r.y + 10);
            s_switch.pointed = true;
            return;
        }
        if (GetBattleUnitManager()->focusedUnit == nullptr && ++s_switch.waited < 50) {
            return;
        }
        s_switch.hovered = GetBattleUnitManager()->focusedUnit != nullptr;
        player->GetDelegationButton()->m_flags |= ViewFlags::kLatched;
        SwitchBattleToAutomatic(s);
        s_switch.switched = true;
        return;
    }
    ++s_switch.framesAfterSwitch;
    if (const CViewLoading* l = GetLoadingView(); l != nullptr && l->IsVisible()) {
        ++s_switch.loadingFrames;
    }
    for (int k = 0; k < kBtlWindowSlots; ++k) {
        if (const CBtlMoveWindow* w = GetBtlWindowInOrder(k); w != nullptr && w->TakesInput()) {
            s_switch.windowsDeaf = false;
        }
    }
}

TEST_F(MapWarTest, ABattleSwitchedToAutomaticIsFoughtOutBehindTheLoadingScreenWithTheWindowsDeaf)
{
    ASSERT_EQ(CreateLoadingView(ovgl::GetMemoryArena(6)), 1);
    s_switch = SwitchWatch();
    host::headless::SetPresentObserver(&SwitchOnFirstTick);
    const int ok = RunBattle(&m_setup, -1, -1, 0, 0, 0, nullptr, &m_heaps.heaps);
    host::headless::SetPresentObserver(nullptr);
    ASSERT_EQ(ok, 1);
    ASSERT_TRUE(s_switch.switched);
    const BattleState& s = State();
    EXPECT_NE(s.flags & kBattleEnded, 0u) << "fought to its end at once";
    EXPECT_EQ(s.sideWon[0] + s.sideWon[1], 1);
    EXPECT_EQ(GetBattleTallies().switchedToAutomatic, 1);
    // The loading screen is stepped every 100 ticks and the last frames are its own; the map war
    // panel never opens for a switched battle.
    EXPECT_GE(s_switch.loadingFrames, s.tickCount / 100 - 1);
    EXPECT_GT(s_switch.loadingFrames, 0);
    EXPECT_EQ(GetMapWarEffects()->IsActive(), 0);
    EXPECT_FALSE(GetLoadingView()->IsVisible()) << "hidden after the run";
    EXPECT_TRUE(s_switch.windowsDeaf) << "no battle window takes input while the battle runs by itself";
    EXPECT_TRUE(s_switch.hovered) << "the face under the cursor lit its unit";
    EXPECT_EQ(GetBattleUnitManager()->focusedUnit, nullptr) << "the hover went with the input";
    // The input is back for the windows shown, and the delegation menu the player had open with it.
    EXPECT_TRUE(GetPlayerCommandWindow()->TakesInput());
    EXPECT_TRUE(GetDelegationMenu()->IsVisible());
    EXPECT_TRUE(GetDelegationMenu()->TakesInput());
    ResetLoadingView();
}

TEST_F(MapWarTest, ThePlayersSideStandsLeftElseSideZero)
{
    ASSERT_EQ(SetupBattle(&m_setup, &m_heaps.heaps.map, &m_heaps.heaps.second, &m_heaps.heaps.third), 1);
    constexpr int kLeftOf[3][2] = {{1, 0}, {1, 0}, {0, 1}}; // player side -1, 0, 1
    for (int playerSide = -1; playerSide <= 1; ++playerSide) {
        CMapWarEffects panel;
        ASSERT_EQ(panel.Open(0, 100, 10, 100, m_setup.GetMapId(), playerSide, m_scene), 1);
        EXPECT_EQ(panel.IsLeftSide(0), kLeftOf[playerSide + 1][0]) << playerSide;
        EXPECT_EQ(panel.IsLeftSide(1), kLeftOf[playerSide + 1][1]) << playerSide;
        panel.ReleaseSprite();
    }
    EXPECT_FALSE(IsImageSetLoaded(139));
}

} // namespace

TEST_F(BattleMenusTest, TheCommandWindowsStandStillWhileTheBattleIsPaused)
{
    // The windows step with the time that reaches the battle: a paused frame brings them none,
    // while the frame's own time still passes.
    BattleState& s = State();
    s.notStarted = 0;
    const BtlSideGauge& gauge = GetPlayerCommandWindow()->Gauge();
    ResetBattleClocks(&s);
    host::headless::AdvanceClock(40);
    BattleFrameStep(0);
    const int32_t running = gauge.glowClock;
    host::headless::AdvanceClock(40);
    BattleFrameStep(0);
    EXPECT_NE(gauge.glowClock, running) << "a running battle's windows move on";
    s.paused = 1;
    const int32_t paused = gauge.glowClock;
    for (int frame = 0; frame < 3; ++frame) {
        host::headless::AdvanceClock(40);
        BattleFrameStep(0);
    }
    EXPECT_EQ(s.frameTime, 40);
    EXPECT_EQ(s.worldFrameTime, 0);
    EXPECT_EQ(gauge.glowClock, paused);
}

TEST_F(BattleMenusTest, EnterUsesThePlanAndGreysItsButtonLikeTheButtonItself)
{
    BattleState& s = State();
    s.notStarted = 0;
    s.secretPlan[0] = 12;
    CBtlCommandWindow* w = GetBattleCommandWindow(GetViewingSide(&s) & 1);
    ASSERT_NE(w->GetPlanButton(), nullptr);
    w->SetPlanButtonEnabled(1);
    const int32_t before = GetBattleUnitManager()->delayedQueue->writeIndex[0];
    ViewEvent e;
    e.code = kEventKeyDown;
    e.id = VK_RETURN;
    m_scene->OnEvent(e);
    EXPECT_EQ(GetBattleUnitManager()->delayedQueue->writeIndex[0], before + 1);
    EXPECT_EQ(w->GetPlanButton()->m_flags & ViewFlags::kEnabled, 0u);
}
