// A watched battle on a battlefield of the default data, drawn headless into the back buffer.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "battle/sim/battle_face.h"
#include "battle/sim/battle_field.h"
#include "battle/sim/battle_math.h"
#include "battle/sim/battle_order.h"
#include "battle/sim/battle_run.h"
#include "battle/sim/battle_sound.h"
#include "battle/sim/battle_state.h"
#include "battle/sim/map/battle_grid.h"
#include "battle/sim/map/battle_map_view.h"
#include "battle/sim/map/map_object_port.h"
#include "battle/sim/map/obj_manager.h"
#include "battle/sim/map/path_list.h"
#include "battle/sim/tactic_effects.h"
#include "battle/sim/unit_figures.h"
#include "battle/sim/unit_formation.h"
#include "battle/stage/banner_set.h"
#include "battle/stage/battle_camera.h"
#include "battle/stage/battle_hud.h"
#include "battle/stage/battle_looks.h"
#include "battle/stage/battle_scene.h"
#include "battle/stage/battle_windows.h"
#include "battle/stage/command_window.h"
#include "battle/stage/delegation_menu.h"
#include "battle/stage/direction_manager.h"
#include "battle/stage/focus_window.h"
#include "battle/stage/minimap_view.h"
#include "battle/stage/minimap_window.h"
#include "battle/stage/player_orders.h"
#include "battle/stage/projectiles.h"
#include "battle/stage/sight_overlay.h"
#include "battle/stage/soldier_figures.h"
#include "battle/stage/stage_face.h"
#include "battle/stage/status_markers.h"
#include "battle/stage/tactic_cut_in.h"
#include "battle/stage/total_info_window.h"
#include "battle/stage/unit_labels.h"
#include "battle/stage/unit_slot.h"
#include "battle/tests/battle_fixture.h"
#include "battle/tests/data_display_fixture.h"
#include "battle/tests/map_looks_fixture.h"
#include "blit/blit_dispatch.h"
#include "blit/surface.h"
#include "host/events.h"
#include "host/headless/headless.h"
#include "host/window.h"
#include "ovgl/memory_allocator.h"
#include "platform/cursor_pictures.h"
#include "platform/main_window.h"
#include "platform/registry_settings.h"
#include "platform/resources/file_wait.h"
#include "platform/resources/resource_pack.h"
#include "ui/image/digit_strips.h"
#include "ui/image/face_cache.h"
#include "ui/image/image_set_cache.h"
#include "ui/image/image_set_table.h"
#include "ui/sprite/anime_manager.h"
#include "ui/sprite/effect_anime.h"
#include "ui/tests/display_fixture.h"
#include "ui/tests/scripted_ui_port.h"
#include "ui/text/glyph_font.h"
#include "ui/view/display_manager.h"
#include "ui/view/display_settings.h"
#include "ui/view/modal_loop.h"
#include "ui/widget/bar_with_number.h"
#include "world/adjust_param.h"
#include "world/game_data.h"
#include "world/person_tables.h"

namespace fs = std::filesystem;

constexpr int kPlainField = 9;
constexpr uint32_t kStale = 0xFFFF00FFu; // what an earlier screen left in the back buffer

// The effect animations' pools over an arena of their own, freed when the test ends (also when
// one of its assertions ends it early).
struct TestEffectPools {
    // Holds the pools' memory, so it must not be resized while the struct lives.
    std::vector<uint8_t> arena = std::vector<uint8_t>(16u << 20, 0);
    bool made = false;
    TestEffectPools()
    {
        ovgl::GetMemoryArena(kEffectArena)->Initialize(arena.data(), arena.size(), 4, 4, 16);
        // A constructor cannot use ASSERT, so the result is kept here for the test to check.
        made = CreateEffectAnimePools() == 1;
    }
    ~TestEffectPools()
    {
        // The pools lie inside the arena and are freed before its block is detached; the vector
        // goes last, as a member.
        FreeEffectAnimePools();
        ovgl::GetMemoryArena(kEffectArena)->DetachBlock();
    }
};

// Finds the image set whose range holds the image, both ends included, or -1 when no set does. The
// first match wins.
inline int SetOfImage(int image)
{
    for (int set = 0; set < kImageSetCount; ++set) {
        if (image >= kImageSetTable[set].first && image <= kImageSetTable[set].last) {
            return set;
        }
    }
    return -1;
}

// The right and bottom edges lie outside: with x = 10 and w = 5, 14 is inside and 15 is not.
inline bool Inside(const Rect& r, int x, int y)
{
    return x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h;
}

// The number a row of digits shows, read back from its digit cells' pixels; "" when none shows.
inline std::string DigitsShown(const NumberDisplay& n)
{
    std::string out;
    for (int j = 0; j < n.digitCount && n.digitSprites != nullptr; ++j) {
        const CQorvuSprite& sprite = n.digitSprites[j];
        // Hidden cells are skipped, so unused places of a short number leave no mark in the text.
        if (!sprite.IsVisible()) {
            continue;
        }
        const CQorvuSurface* cell = sprite.m_desc.source;
        int found = -1;
        // The strip holds the digits 0 to 9 side by side, digit d starting at x = d x cellWidth.
        // Each is compared pixel by pixel with the cell until one matches completely.
        for (int d = 0; d < 10 && found < 0; ++d) {
            bool same = true;
            for (int y = 0; y < n.cellHeight && same; ++y) {
                for (int x = 0; x < n.cellWidth && same; ++x) {
                    same = cell->Pixels()[y * cell->Pitch() + x] ==
                           n.strip->Pixels()[y * n.strip->Pitch() + d * n.cellWidth + x];
                }
            }
            found = same ? d : -1;
        }
        // A visible cell that matches no digit becomes '?', so a wrong drawing shows up in the
        // comparison and is not lost.
        out.push_back(found < 0 ? '?' : char('0' + found));
    }
    return out;
}

// Where a row's last digit ends on screen.
inline int DigitsRightEdge(const NumberDisplay& n)
{
    // Needs at least one digit sprite. The result is the first x past the digit, because the width
    // is added to the position.
    const CQorvuSprite& last = n.digitSprites[n.digitCount - 1];
    return n.container.m_x + last.m_x + last.m_w;
}

// Sets up a complete four-unit battle over the default data set and opens its scene. A test then
// advances it with RunFrames and compares the back buffer with the map picture, the sprites and
// the unit positions. Derived fixtures can choose another map or change the set-up through the two
// virtual methods.
class BattleLooksTest : public BattleDataDisplayTest {
protected:
    void SetUp() override
    {
        BattleDataDisplayTest::SetUp();
        // A failed ASSERT in the base SetUp only returns from that function, so it has to be asked
        // for here before going on.
        if (HasFatalFailure()) {
            return;
        }
        // The default data's font: the banners carry a character of their leaders' names.
        std::ifstream in(std::string(QV_DATA_DIR) + "/font/F_FONTJ.qvu", std::ios::binary);
        m_font.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        ASSERT_TRUE(SetGlyphFontImage(m_font.data(), m_font.size()));
        // Nobody clicks on a headless window, so the activation message is sent by hand.
        host::SendMessage(m_window, WM_ACTIVATE, WA_ACTIVE, 0);
        // The set is looked up from one of its images and remembered, because TearDown must
        // release the same one.
        m_windowSet = SetOfImage(kMinimapIconsImage);
        ASSERT_GE(m_windowSet, 0);
        ASSERT_EQ(LoadImageSet(m_windowSet), 1);

        // Every leader's face one plain colour, for the labels' face icons.
        m_faceSheet = NewSurface(ovgl::GetMemoryArena(kImageSetArena));
        ASSERT_NE(m_faceSheet, nullptr);
        ASSERT_TRUE(m_faceSheet->Create(64, 64, ovgl::GetMemoryArena(kImageSetArena)));
        m_faceSheet->FillRect(Rect{0, 0, 64, 64}, 0, kFaceColour);
        m_faces.sheet = m_faceSheet;
        // The cache is pointed at a member of the fixture, so TearDown resets it before the sheet
        // is deleted.
        UseFaceCache(&m_faces);

        m_grid = std::make_unique<BattleGrid>();
        InstallBattleGrid(m_grid.get());
        InstallBtlObjManager(&m_objects);
        InstallTestBattleWorld();
        // Must follow InstallTestBattleWorld, which installs the test's own formation tables; this
        // puts the data set's in their place.
        ASSERT_EQ(LoadFormationTables(), 1);
        // Remembered so that TearDown can put it back for the tests that follow.
        m_previousFace = GetBattleFace();
        SetBattleFace(GetStageBattleFace()); // as the engine's start-up installs it
        m_scene = CreateBattleSceneManager();
        m_setup.Clear();
        ResetBattleSetup(&m_setup);
        m_setup.SetMode(kBattleModeArmy);
        m_setup.SetMapId(MapId());
        m_setup.SetCommander(0, 0);
        m_setup.SetCommander(1, 10);
        struct U {
            int entry, person, type, troops;
        };
        // Entries 0 and 1 fight for side 0 under person 0, entries 60 and 61 for side 1 under
        // person 10. The commanders set above are therefore both on the field.
        constexpr U kUnits[] = {{0, 0, 1, 6000}, {1, 1, 0, 5000}, {60, 10, 0, 5000}, {61, 11, 2, 4000}};
        for (const U& u : kUnits) {
            ASSERT_EQ(FillBattleUnitEntryFromPerson(u.person, m_setup.Entry(u.entry), u.type, u.troops), 1);
        }
        // The heaps a battle of the running game takes: the map pictures need most of the first.
        m_arena.assign(kMapHeapBytes + kSecondHeapBytes + kThirdHeapBytes + (4u << 20), 0);
        // The arena is the sum of the three heaps plus 4 MB, which leaves the allocator room for
        // its own bookkeeping.
        m_source.Initialize(m_arena.data(), m_arena.size(), 4, 4, 16);
        ASSERT_EQ(TakeBattleHeaps(&m_heaps, &m_source, kMapHeapBytes, kSecondHeapBytes, kThirdHeapBytes), 1);
        // The last chance to change the set-up: modes, map, commanders and units are filled in by
        // now, and InitBattleState reads the result next.
        PrepareSetup(m_setup);
        ASSERT_EQ(InitBattleState(&m_scene->State(), &m_setup, 0, 0, -1, 0, 0), 1);
        // Needs both the initialised state and the three heaps. The scene is placed and opened
        // only once the battle stands.
        ASSERT_EQ(SetupBattle(&m_setup, &m_heaps.map, &m_heaps.second, &m_heaps.third), 1);
        m_scene->Place(Rect{0, 0, m_display->GetScreenWidth(), m_display->GetScreenHeight()});
        m_scene->Open();
    }
    // The battlefield of the fixture's battle, and what a fixture adds to its set-up.
    virtual int MapId() const { return kPlainField; }
    // Does nothing here. It is called from SetUp and not from a constructor, so an override in a
    // derived fixture takes effect.
    virtual void PrepareSetup(BattleSetup&) {}
    void TearDown() override
    {
        // Works backwards through SetUp: the scene is closed and released while the heaps, objects
        // and grid it uses are still there, the heaps go back before their block is detached, and
        // the base class comes last.
        m_scene->Close();
        ReleaseBattleScene();
        SetBattleFace(m_previousFace);
        DestroyBattleSceneManager();
        ReleaseBattleHeaps(&m_heaps);
        m_source.DetachBlock();
        InstallBtlObjManager(nullptr);
        InstallBattleGrid(nullptr);
        // The cache lets go of the plain faces before their sheet is deleted.
        ResetFaceCache();
        DeleteSurface(m_faceSheet);
        ReleaseImageSet(m_windowSet);
        ResetGlyphFontState();
        BattleDataDisplayTest::TearDown();
    }
    // Frames of 50 ms of the battle, then one drawing of the top layer into a stale back buffer.
    void RunFrames(int frames)
    {
        for (int i = 0; i < frames; ++i) {
            // The clock moves before the step, so each step finds 50 ms gone; RunFrames(20) plays
            // one second. With 0 frames the screen is only drawn again.
            host::headless::AdvanceClock(50);
            BattleFrameStep(0);
        }
        CQorvuSurface* back = m_display->GetBackBuffer();
        // A place nobody draws keeps this colour, so a test can tell a missing drawing from a dark
        // one.
        back->FillRect(Rect{0, 0, back->Width(), back->Height()}, 0, kStale);
        m_display->DrawTopScreenSprites();
    }
    // Looks at the player's first unit.
    void CentreOnUnit(int slot)
    {
        const CUnitFormation& u = GetBattleUnitManager()->units[slot];
        // Positions have 1024 steps to a map unit, hence the divisions. The cell kind under the
        // unit takes part in the projection, and the camera's zoom level decides the scale.
        const PicturePoint p = WorldToPicture(GetCellKindAt(PosToWorldCell(u.position)), GetBattleCamera().zoomLevel,
                                              u.position.x / 1024, u.position.y / 1024);
        SetCameraPosition(p.x, p.y);
    }
    // Every visible sprite of the top layer but the map picture and the ground under it.
    std::vector<Rect> DrawnRects() const
    {
        std::vector<Rect> rects;
        const CQorvuSpriteScreen* top = m_display->GetTopScreen();
        const CQorvuSprite* map = GetBattleMapView().sprites[0];
        // The list is a ring: starting behind the head, the walk ends when it comes back to it.
        // The cast relies on the top screen holding only sprites.
        for (CQorvuBaseLink* l = top->GetHead()->GetNext(); l != top->GetHead(); l = l->GetNext()) {
            const auto* s = static_cast<const CQorvuSprite*>(l);
            // The sight overlay is left out here too, along with sprites that are hidden or have
            // no picture.
            if (s == map || s == &GetBattleBackdrop() || s == &GetViewSprite() || !s->IsVisible() ||
                s->m_desc.source == nullptr) {
                continue;
            }
            // A sprite's position is relative to its parent, so the parent's absolute position is
            // added to get screen coordinates.
            const FieldPoint o = GetAbsolutePosition(s->m_parent);
            rects.push_back(Rect{s->m_x + o.x, s->m_y + o.y, s->m_w, s->m_h});
        }
        return rects;
    }
    uint32_t RawMapPixelAt(int x, int y) const
    {
        const BattleMapView& view = GetBattleMapView();
        const CQorvuSurface* picture = view.pictures[view.zoomLevel];
        // The origin is where the picture's corner lies on the screen, and subtracting it gives
        // the picture's own pixel: with origin -300, screen x 20 is column 320. The point must lie
        // on the picture, since nothing is clamped.
        return picture->Pixels()[size_t(y - view.origin.y) * picture->Pitch() + size_t(x - view.origin.x)];
    }
    // The map's pixel as the player sees it: through the sight overlay when it stands.
    uint32_t MapPixelAt(int x, int y) const
    {
        const uint32_t raw = RawMapPixelAt(x, y);
        const CQorvuViewSprite& sight = GetViewSprite();
        // An overlay that is hidden or belongs to no manager is not drawn, so the raw pixel is
        // what shows.
        if (!sight.IsVisible() || sight.GetManager() == nullptr) {
            return raw;
        }
        // Repeats the overlay's blending for one pixel, with the darkness and highlight at that
        // screen point, so the result can be compared with BackPixel directly.
        return BlendSightPixel(raw, 0, sight.DarknessAt(x, y), kSightHighlightColour, sight.HighlightAt(x, y));
    }
    // The screen point of a unit's leader.
    FieldPoint LeaderOnScreen(int slot) const
    {
        const CUnitFormation& u = GetBattleUnitManager()->units[slot];
        // A unit without a leader figure is looked up at its own position instead.
        const BattlePoint at = u.leaderSoldier != nullptr ? u.leaderSoldier->position : u.position;
        const BattleMapView& view = GetBattleMapView();
        const PicturePoint p =
            WorldToPicture(GetCellKindAt(PosToWorldCell(at)), view.zoomLevel, at.x / 1024, at.y / 1024);
        // The reverse of RawMapPixelAt: adding the origin turns a picture point into a screen
        // point.
        return FieldPoint{p.x + view.origin.x, p.y + view.origin.y};
    }
    uint32_t BackPixel(int x, int y) const
    {
        const CQorvuSurface* back = m_display->GetBackBuffer();
        // The pitch counts pixels, not bytes, as it is added to an index into 32-bit pixels.
        return back->Pixels()[size_t(y) * back->Pitch() + size_t(x)];
    }

    std::vector<uint8_t> m_font;
    // Stands in for the face cache: whoever is asked for gets the same 64 x 64 sheet, so a label's
    // face can be recognised by its one colour. Without a sheet the answer is kImageFailed.
    struct PlainFaces : qorvuframebuffer {
        int32_t GetFace(int32_t, CQorvuSurface** surface, int32_t* sheetNumber, FaceRect* rect) override
        {
            *surface = sheet;
            *sheetNumber = 0;
            *rect = FaceRect{0, 0, 64, 64};
            return sheet != nullptr ? kImageOk : kImageFailed;
        }
        // Borrowed from m_faceSheet, which the fixture creates and deletes.
        CQorvuSurface* sheet = nullptr;
    };
    static constexpr uint32_t kFaceColour = 0xFF3080D0;
    PlainFaces m_faces;
    CQorvuSurface* m_faceSheet = nullptr;
    int m_windowSet = -1;
    // Installed by address, so TearDown uninstalls it before the member is destroyed.
    std::unique_ptr<BattleGrid> m_grid;
    ScopedMapLooks m_looks; // before the objects: their sprites go back through it
    CBtlObjManager m_objects;
    CBtlSceneManager* m_scene = nullptr;
    IBattleFace* m_previousFace = nullptr;
    BattleSetup m_setup;
    // Memory under m_source and the three heaps; it must not be resized between SetUp and
    // TearDown.
    std::vector<uint8_t> m_arena;
    ovgl::CMemoryAllocator m_source;
    BattleHeaps m_heaps;
};
