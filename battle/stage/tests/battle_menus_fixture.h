// The battle menus' fixture: the headless display, the default data's image sets and an attended battle.
#pragma once

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "battle/sim/action_states.h"
#include "battle/sim/battle_face.h"
#include "battle/sim/battle_guidance.h"
#include "battle/sim/battle_online.h"
#include "battle/sim/battle_order.h"
#include "battle/sim/battle_state.h"
#include "battle/sim/battle_tallies.h"
#include "battle/sim/map/battle_coords.h"
#include "battle/sim/map/battle_map_view.h"
#include "battle/sim/map/map_objects.h"
#include "battle/sim/pooled_list.h"
#include "battle/sim/secret_plans.h"
#include "battle/sim/tactic_effects.h"
#include "battle/sim/unit_figures.h"
#include "battle/sim/unit_formation.h"
#include "battle/stage/after_battle_dialog.h"
#include "battle/stage/battle_button.h"
#include "battle/stage/battle_camera.h"
#include "battle/stage/battle_hud.h"
#include "battle/stage/battle_move_window.h"
#include "battle/stage/battle_scene.h"
#include "battle/stage/battle_windows.h"
#include "battle/stage/command_window.h"
#include "battle/stage/council_scene.h"
#include "battle/stage/delegation_menu.h"
#include "battle/stage/direction_manager.h"
#include "battle/stage/direction_picture.h"
#include "battle/stage/fate_directions.h"
#include "battle/stage/focus_window.h"
#include "battle/stage/framing_directions.h"
#include "battle/stage/function_menu.h"
#include "battle/stage/map_war_effects.h"
#include "battle/stage/minimap_window.h"
#include "battle/stage/side_gauge.h"
#include "battle/stage/single_combat_ui.h"
#include "battle/stage/stage_face.h"
#include "battle/stage/stage_parts.h"
#include "battle/stage/tactic_banner.h"
#include "battle/stage/tactic_cut_in.h"
#include "battle/stage/total_info_window.h"
#include "battle/stage/unit_slot.h"
#include "battle/tests/battle_fixture.h"
#include "battle/tests/data_display_fixture.h"
#include "battle/tests/map_looks_fixture.h"
#include "game/game.h"
#include "game/game_options.h"
#include "host/clock.h"
#include "host/events.h"
#include "host/headless/headless.h"
#include "info/image_list_types.h"
#include "info/pick_state.h"
#include "info/selection_flow.h"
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
#include "ui/message/world_messages.h"
#include "ui/sprite/effect_anime.h"
#include "ui/sprite/image_sprite.h"
#include "ui/sprite/screen_effect.h"
#include "ui/sprite/sprite_screen.h"
#include "ui/tests/clicking_player.h"
#include "ui/tests/display_fixture.h"
#include "ui/tests/scripted_ui_port.h"
#include "ui/text/display_text_style.h"
#include "ui/text/glyph_font.h"
#include "ui/text/glyph_render.h"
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
#include "world/force.h"
#include "world/game_data.h"
#include "world/gunzei.h"
#include "world/online_tables.h"
#include "world/person.h"
#include "world/record_bits.h"
#include "world/reference_tables.h"
#include "world/tests/scripted_player_port.h"

namespace fs = std::filesystem;

constexpr int kBattleWindowSet = 155;
constexpr int kTextButtonGroup = 362;

// The texts of message ids, as the message window shows them in a question.
inline std::vector<std::string> QuestionTexts(std::initializer_list<int> ids)
{
    std::vector<std::string> texts;
    for (int id : ids) {
        const char* text = GetWorldMessageText(id);
        texts.emplace_back(text != nullptr ? text : "");
    }
    return texts;
}

// The headless display, the default data's image sets and an attended battle on the open scene.
class BattleMenusTest : public BattleDataDisplayTest {
protected:
    void SetUp() override
    {
        BattleDataDisplayTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        host::SendMessage(m_window, WM_ACTIVATE, WA_ACTIVE, 0);
        ASSERT_EQ(LoadImageSet(kBattleWindowSet), 1);
        int images[6] = {};
        int count = 0;
        ASSERT_EQ(GetStrButtonImageGroup(kTextButtonGroup, images, &count), 1);
        m_buttonSet = FindImageSetOf(images[0]);
        ASSERT_EQ(LoadImageSet(m_buttonSet), 1);

        InstallTestBattleWorld();
        m_previousFace = GetBattleFace();
        SetBattleFace(GetStageBattleFace()); // as the engine's start-up installs it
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
        // The menus' questions are the message window's, answered by the clicking player.
        ASSERT_EQ(BuildMessageWindow(ovgl::GetRootAllocator()), 1);
    }
    void TearDown() override
    {
        ResetMessageWindow();
        CBtlIninMenu* menu = GetDelegationMenu();
        if (menu->m_built != 0) {
            menu->ReleaseSprite();
        }
        if (m_scene != nullptr) { // a set-up that failed early made no scene
            m_scene->Close();
            ReleaseBattleScene();
            SetBattleFace(m_previousFace);
            DestroyBattleSceneManager();
        }
        FreeDigitStrips();
        ReleaseImageSet(m_buttonSet);
        ReleaseImageSet(kBattleWindowSet);
        BattleDataDisplayTest::TearDown();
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

    int m_buttonSet = -1;
    ScopedMapLooks m_looks; // as the engine's start-up installs them
    CBtlSceneManager* m_scene = nullptr;
    IBattleFace* m_previousFace = nullptr;
    BattleSetup m_setup;
    TestBattleHeaps m_heaps;
};

inline CUnitFormation* FirstUnitOfSide(int side)
{
    PooledList* list = GetSideUnitList(side);
    PooledNode* n = list != nullptr ? list->First() : nullptr;
    return n != nullptr ? static_cast<CUnitFormation*>(n->object) : nullptr;
}

inline int s_scriptPasses = 0;

// The player plays his first card alone in every bout.
inline void PlayFirstCard(CBtlSingleCombatUI& duel)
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

inline bool AnyPixel(const CQorvuSurface* s)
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

inline int s_councilPasses = 0;

// The place of the sprite in the top layer's drawing order; -1 when that layer does not draw it.
inline int DrawIndex(const CQorvuSprite* sprite)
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
inline std::vector<uint32_t> DrawnFrame()
{
    CQorvuSurface* back = GetDisplayManager()->GetBackBuffer();
    back->Clear();
    GetDisplayManager()->DrawTopScreenSprites();
    return std::vector<uint32_t>(back->Pixels(), back->Pixels() + size_t(back->Pitch()) * size_t(back->Height()));
}

// A dialog's canvas shows when it is drawn after the dialog's background, visible, and changes
// the frame on screen.
inline void ExpectCanvasShownOver(const CView& dialog, CStageCanvas* canvas)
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

inline std::string RectText(const Rect& r)
{
    return std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.w) + "x" + std::to_string(r.h);
}

// The council's plates: each one the battle has a use for is made at its place, wears its
// picture, shows over the dialog's background and under what it carries; the rest are not made.
inline void ExpectCouncilPlates(const CCouncilSceneManager& council, bool online, bool armyTabs)
{
    using C = CCouncilSceneManager;
    // The tabs give way to the commentary's row, up on the panels' foot.
    const int tabsY = council.Row(8) != nullptr ? 374 : 388;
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
inline std::vector<CouncilGuideLine> s_councilGuideLines;
inline size_t s_guideLinesAtLoop = 0;

// The guide's lines of the council, by speaker.
class CCouncilGuidePort : public CScriptedPlayerPort {
public:
    void ShowGuidePersonText(int, int, const char*, const CPerson* person, int, int) override
    {
        s_councilGuideLines.push_back({person});
    }
};

inline void ConfirmCouncil(CCouncilSceneManager& council)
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
