// A watched battle on a battlefield of the default data, drawn headless into the back buffer: the
// map picture covers the screen, soldiers, banners and the minimap's dots show where units stand.
#include "battle/stage/battle_looks.h"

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
#include "battle/sim/map/map_object_hooks.h"
#include "battle/sim/map/obj_manager.h"
#include "battle/sim/map/path_list.h"
#include "battle/sim/tactic_effects.h"
#include "battle/sim/unit_figures.h"
#include "battle/sim/unit_formation.h"
#include "battle/stage/banner_set.h"
#include "battle/stage/battle_camera.h"
#include "battle/stage/battle_hud.h"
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

namespace {

namespace fs = std::filesystem;

constexpr int kArenas[] = {0, 1, 2, 3, 6};
constexpr size_t kArenaSizes[] = {1u << 20, 8u << 20, 16u << 20, 24u << 20, 0x168000};
constexpr int kPlainField = 9;
constexpr uint32_t kStale = 0xFFFF00FFu; // what an earlier screen left in the back buffer

// The effect animations' pools over an arena of their own, freed when the test ends (also when
// one of its assertions ends it early).
struct TestEffectPools {
    std::vector<uint8_t> arena = std::vector<uint8_t>(16u << 20, 0);
    bool made = false;
    TestEffectPools()
    {
        ovgl::GetMemoryArena(kEffectArena)->Initialize(arena.data(), arena.size(), 4, 4, 16);
        made = CreateEffectAnimePools() == 1;
    }
    ~TestEffectPools()
    {
        FreeEffectAnimePools();
        ovgl::GetMemoryArena(kEffectArena)->DetachBlock();
    }
};

int SetOfImage(int image)
{
    for (int set = 0; set < kImageSetCount; ++set) {
        if (image >= kImageSetTable[set].first && image <= kImageSetTable[set].last) {
            return set;
        }
    }
    return -1;
}

bool Inside(const Rect& r, int x, int y)
{
    return x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h;
}

// The number a row of digits shows, read back from its digit cells' pixels; "" when none shows.
std::string DigitsShown(const NumberDisplay& n)
{
    std::string out;
    for (int j = 0; j < n.digitCount && n.digitSprites != nullptr; ++j) {
        const CQorvuSprite& sprite = n.digitSprites[j];
        if (!sprite.IsVisible()) {
            continue;
        }
        const CQorvuSurface* cell = sprite.m_desc.source;
        int found = -1;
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
        out.push_back(found < 0 ? '?' : char('0' + found));
    }
    return out;
}

// Where a row's last digit ends on screen.
int DigitsRightEdge(const NumberDisplay& n)
{
    const CQorvuSprite& last = n.digitSprites[n.digitCount - 1];
    return n.container.m_x + last.m_x + last.m_w;
}

class BattleLooksTest : public DisplayTest {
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
        // The default data's font: the banners carry a character of their leaders' names.
        std::ifstream in(std::string(QV_DATA_DIR) + "/font/F_FONTJ.qvu", std::ios::binary);
        m_font.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        ASSERT_TRUE(SetGlyphFontImage(m_font.data(), m_font.size()));
        host::SendMessage(m_window, WM_ACTIVATE, WA_ACTIVE, 0);
        m_windowSet = SetOfImage(kMinimapIconsImage);
        ASSERT_GE(m_windowSet, 0);
        ASSERT_EQ(LoadImageSet(m_windowSet), 1);

        // Every leader's face one plain colour, for the labels' face icons.
        m_faceSheet = NewSurface(ovgl::GetMemoryArena(kImageSetArena));
        ASSERT_NE(m_faceSheet, nullptr);
        ASSERT_TRUE(m_faceSheet->Create(64, 64, ovgl::GetMemoryArena(kImageSetArena)));
        m_faceSheet->FillRect(Rect{0, 0, 64, 64}, 0, kFaceColour);
        m_faces.sheet = m_faceSheet;
        UseFaceCache(&m_faces);

        m_grid = std::make_unique<BattleGrid>();
        InstallBattleGrid(m_grid.get());
        InstallBtlObjManager(&m_objects);
        InstallTestBattleWorld();
        ASSERT_EQ(LoadFormationTables(), 1);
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
        constexpr U kUnits[] = {{0, 0, 1, 6000}, {1, 1, 0, 5000}, {60, 10, 0, 5000}, {61, 11, 2, 4000}};
        for (const U& u : kUnits) {
            ASSERT_EQ(FillBattleUnitEntryFromPerson(u.person, m_setup.Entry(u.entry), u.type, u.troops), 1);
        }
        // The heaps a battle of the running game takes: the map pictures need most of the first.
        m_arena.assign(kMapHeapBytes + kSecondHeapBytes + kThirdHeapBytes + (4u << 20), 0);
        m_source.Initialize(m_arena.data(), m_arena.size(), 4, 4, 16);
        ASSERT_EQ(TakeBattleHeaps(&m_heaps, &m_source, kMapHeapBytes, kSecondHeapBytes, kThirdHeapBytes), 1);
        PrepareSetup(m_setup);
        ASSERT_EQ(InitBattleState(&m_scene->State(), &m_setup, 0, 0, -1, 0, 0), 1);
        ASSERT_EQ(SetupBattle(&m_setup, &m_heaps.map, &m_heaps.second, &m_heaps.third), 1);
        m_scene->Place(Rect{0, 0, m_display->GetScreenWidth(), m_display->GetScreenHeight()});
        m_scene->Open();
    }
    // The battlefield of the fixture's battle, and what a fixture adds to its set-up.
    virtual int MapId() const { return kPlainField; }
    virtual void PrepareSetup(BattleSetup&) {}
    void TearDown() override
    {
        m_scene->Close();
        ReleaseBattleScene();
        SetBattleFace(m_previousFace);
        DestroyBattleSceneManager();
        ReleaseBattleHeaps(&m_heaps);
        m_source.DetachBlock();
        InstallBtlObjManager(nullptr);
        InstallBattleGrid(nullptr);
        ResetFaceCache();
        DeleteSurface(m_faceSheet);
        ReleaseImageSet(m_windowSet);
        ResetImageSetCache();
        ResetResourcePacks();
        SetResourcePackFolder(nullptr);
        ResetModalLoops();
        ResetGlyphFontState();
        DisplayTest::TearDown();
        for (size_t i = 0; i < std::size(kArenas); ++i) {
            ovgl::GetMemoryArena(kArenas[i])->DetachBlock();
        }
    }
    // Frames of 50 ms of the battle, then one drawing of the top layer into a stale back buffer.
    void RunFrames(int frames)
    {
        for (int i = 0; i < frames; ++i) {
            host::headless::AdvanceClock(50);
            BattleFrameStep(0);
        }
        CQorvuSurface* back = m_display->GetBackBuffer();
        back->FillRect(Rect{0, 0, back->Width(), back->Height()}, 0, kStale);
        m_display->DrawTopScreenSprites();
    }
    // Looks at the player's first unit.
    void CentreOnUnit(int slot)
    {
        const CUnitFormation& u = GetBattleUnitManager()->units[slot];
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
        for (CQorvuBaseLink* l = top->GetHead()->GetNext(); l != top->GetHead(); l = l->GetNext()) {
            const auto* s = static_cast<const CQorvuSprite*>(l);
            if (s == map || s == &GetBattleBackdrop() || s == &GetViewSprite() || !s->IsVisible() ||
                s->m_desc.source == nullptr) {
                continue;
            }
            const FieldPoint o = GetAbsolutePosition(s->m_parent);
            rects.push_back(Rect{s->m_x + o.x, s->m_y + o.y, s->m_w, s->m_h});
        }
        return rects;
    }
    uint32_t RawMapPixelAt(int x, int y) const
    {
        const BattleMapView& view = GetBattleMapView();
        const CQorvuSurface* picture = view.pictures[view.zoomLevel];
        return picture->Pixels()[size_t(y - view.origin.y) * picture->Pitch() + size_t(x - view.origin.x)];
    }
    // The map's pixel as the player sees it: through the sight overlay when it stands.
    uint32_t MapPixelAt(int x, int y) const
    {
        const uint32_t raw = RawMapPixelAt(x, y);
        const CQorvuViewSprite& sight = GetViewSprite();
        if (!sight.IsVisible() || sight.GetManager() == nullptr) {
            return raw;
        }
        return BlendSightPixel(raw, 0, sight.DarknessAt(x, y), kSightHighlightColour, sight.HighlightAt(x, y));
    }
    // The screen point of a unit's leader.
    FieldPoint LeaderOnScreen(int slot) const
    {
        const CUnitFormation& u = GetBattleUnitManager()->units[slot];
        const BattlePoint at = u.leaderSoldier != nullptr ? u.leaderSoldier->position : u.position;
        const BattleMapView& view = GetBattleMapView();
        const PicturePoint p = WorldToPicture(GetCellKindAt(PosToWorldCell(at)), view.zoomLevel, at.x / 1024, at.y / 1024);
        return FieldPoint{p.x + view.origin.x, p.y + view.origin.y};
    }
    uint32_t BackPixel(int x, int y) const
    {
        const CQorvuSurface* back = m_display->GetBackBuffer();
        return back->Pixels()[size_t(y) * back->Pitch() + size_t(x)];
    }

    std::vector<uint8_t> m_blocks[std::size(kArenas)];
    std::vector<uint8_t> m_font;
    std::string m_folder;
    ImageSetCache m_cache;
    struct PlainFaces : qorvuframebuffer {
        int32_t GetFace(int32_t, CQorvuSurface** surface, int32_t* sheetNumber, FaceRect* rect) override
        {
            *surface = sheet;
            *sheetNumber = 0;
            *rect = FaceRect{0, 0, 64, 64};
            return sheet != nullptr ? kImageOk : kImageFailed;
        }
        CQorvuSurface* sheet = nullptr;
    };
    static constexpr uint32_t kFaceColour = 0xFF3080D0;
    PlainFaces m_faces;
    CQorvuSurface* m_faceSheet = nullptr;
    CQorvuDisplayManager* m_display = nullptr;
    int m_windowSet = -1;
    std::unique_ptr<BattleGrid> m_grid;
    CBtlObjManager m_objects;
    CBtlSceneManager* m_scene = nullptr;
    IBattleFace* m_previousFace = nullptr;
    BattleSetup m_setup;
    std::vector<uint8_t> m_arena;
    ovgl::CMemoryAllocator m_source;
    BattleHeaps m_heaps;
};

TEST_F(BattleLooksTest, FrameCoversTheScreenAndDrawsSoldiersOnlyWhereUnitsStand)
{
    ASSERT_EQ(AreBattleLooksBuilt(), 1);
    ASSERT_NE(GetBattleMapView().sprites[0], nullptr);
    CentreOnUnit(0);
    RunFrames(40); // 2 s: twenty ticks, the figures faded in
    const int w = m_display->GetClientWidth(), h = m_display->GetClientHeight();
    int stale = 0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            stale += BackPixel(x, y) == kStale ? 1 : 0;
        }
    }
    EXPECT_EQ(stale, 0) << "pixels of an earlier screen show through";

    // Every pixel that is not the map's lies under a sprite drawn over it: a soldier, a shadow, a
    // banner or a battle window.
    const std::vector<Rect> rects = DrawnRects();
    int differing = 0, outside = 0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (BackPixel(x, y) == MapPixelAt(x, y)) {
                continue;
            }
            ++differing;
            if (std::none_of(rects.begin(), rects.end(), [&](const Rect& r) { return Inside(r, x, y); })) {
                ++outside;
            }
        }
    }
    EXPECT_GT(differing, 0);
    EXPECT_EQ(outside, 0) << "drawn where nothing stands";

    // The leader of the unit looked at: his figure is on screen, drawn over the ground.
    const CUnitFormation& u = GetBattleUnitManager()->units[0];
    const CSoldierFigures* leader = nullptr;
    int shownFigures = 0;
    for (int i = 0; i < GetSoldierFiguresCount(0); ++i) {
        const CSoldierFigures* f = GetSoldierFigures(0, i);
        if (f->GetSoldier() == u.leaderSoldier) {
            leader = f;
        }
        shownFigures += f->Figure(0).body.IsVisible() ? 1 : 0;
    }
    ASSERT_NE(leader, nullptr);
    EXPECT_EQ(leader->GetType(), kSoldierLeaderType);
    EXPECT_GT(shownFigures, 1);
    const Rect body = leader->Figure(0).screen;
    ASSERT_TRUE(body.x >= 0 && body.y >= 0 && body.x + body.w <= w && body.y + body.h <= h) << body.x << "," << body.y;
    int bodyPixels = 0;
    for (int y = body.y; y < body.y + body.h; ++y) {
        for (int x = body.x; x < body.x + body.w; ++x) {
            bodyPixels += BackPixel(x, y) != MapPixelAt(x, y) ? 1 : 0;
        }
    }
    EXPECT_GT(bodyPixels, 20) << "the leader's figure is drawn";

    // His banner stands over him, faded in with him.
    const int banner = GetUnitBanner(0);
    ASSERT_GE(banner, 0);
    const CQorvuSprite& flag = GetBattleBanners()->GetSprite(banner);
    EXPECT_TRUE(flag.IsVisible());
    EXPECT_GT(flag.m_desc.alpha & 0xFFu, 0u);
    int flagPixels = 0;
    for (int y = std::max(0, flag.m_y); y < std::min(h, flag.m_y + flag.m_h); ++y) {
        for (int x = std::max(0, flag.m_x); x < std::min(w, flag.m_x + flag.m_w); ++x) {
            flagPixels += BackPixel(x, y) != MapPixelAt(x, y) ? 1 : 0;
        }
    }
    EXPECT_GT(flagPixels, 10) << "the banner is drawn";

    // His label floats over him with the unit's troops.
    const CUnitLabel* label = GetUnitLabel(0);
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(label->IsShown());
    EXPECT_EQ(label->GetShownNumber(), u.troops);
    const Rect plate = label->GetPlateRect();
    EXPECT_LT(plate.y + plate.h, leader->Figure(0).anchor.y);
    EXPECT_TRUE(plate.x <= leader->Figure(0).anchor.x && leader->Figure(0).anchor.x < plate.x + plate.w);
    // A dotted line in the side's colour runs from the plate's lower edge down to him.
    const CQorvuSprite& first = label->GetDot(0);
    const CQorvuSprite& last = label->GetDot(CUnitLabel::kDots - 1);
    ASSERT_TRUE(first.IsVisible());
    EXPECT_TRUE(last.IsVisible());
    EXPECT_EQ(first.m_y, plate.y + plate.h);
    EXPECT_EQ(first.m_w, 2);
    EXPECT_LE(std::abs(last.m_y - leader->Figure(0).anchor.y), 1);
    EXPECT_LE(std::abs(last.m_x - leader->Figure(0).anchor.x), 1);
    EXPECT_EQ(first.m_desc.source, label->GetDot(1).m_desc.source) << "the plate picture's dot";
}

TEST_F(BattleLooksTest, CameraStartsOnTheViewingSidesHeadquartersAndEscBringsItBack)
{
    // The picture is larger than the screen, so the camera point is the headquarters' own (the
    // clamp would move it only near the picture's edge).
    int32_t hx = 0, hy = 0;
    ASSERT_TRUE(HeadquartersCameraPoint(&hx, &hy));
    const BattleCamera& c = GetBattleCamera();
    const int w = m_display->GetClientWidth(), h = m_display->GetClientHeight();
    const int pw = GetMapPixelWidth(c.zoomLevel), ph = GetMapPixelHeight(c.zoomLevel);
    EXPECT_EQ(c.x, std::clamp(hx, w / 2, pw - w / 2 - 1));
    EXPECT_EQ(c.y, std::clamp(hy, h / 2, ph - h / 2 - 1));
    EXPECT_NE(c.x, w / 2) << "not the picture's corner";
    // The headquarters of the other side is elsewhere: the camera did look for the viewer's.
    BattlePoint own, other;
    GetBattleField().GetHeadquartersObject(GetViewingSide(GetBattleState()))->GetPosition(&own);
    GetBattleField().GetHeadquartersObject(GetOtherSide(GetBattleState()))->GetPosition(&other);
    EXPECT_TRUE(own.x != other.x || own.y != other.y);

    RunFrames(2);    // the battle's clock runs from here
    CentreOnUnit(2); // an enemy unit
    const int32_t awayX = c.x, awayY = c.y;
    ViewEvent e;
    e.code = kEventKeyDown;
    e.id = VK_ESCAPE;
    m_scene->OnEvent(e);
    RunFrames(2);
    EXPECT_TRUE(c.x != awayX || c.y != awayY) << "moving";
    const int32_t homeX = std::clamp(hx, w / 2, pw - w / 2 - 1), homeY = std::clamp(hy, h / 2, ph - h / 2 - 1);
    EXPECT_TRUE(awayX != homeX || awayY != homeY)
        << awayX << "," << awayY << " " << hx << "," << hy << " " << w << "x" << h << " " << pw << "x" << ph;
    EXPECT_TRUE(c.x != homeX || c.y != homeY) << "over a second, not at once";
    RunFrames(20);
    EXPECT_EQ(c.x, homeX);
    EXPECT_EQ(c.y, homeY);
}

TEST_F(BattleLooksTest, ProjectilesFlyAsTrailsLandAndAFullPoolRefuses)
{
    const CQorvuSurface* trail = GetTrailPicture();
    ASSERT_NE(trail, nullptr);
    EXPECT_EQ(trail->Width(), 64);
    EXPECT_EQ(trail->Height(), 48);
    EXPECT_EQ(trail->Pixels()[size_t(8 * 4 + 1) * trail->Pitch() + 15 * 4 + 2], 0xA080A0E0u);
    EXPECT_EQ(trail->Pixels()[size_t(2 * 4) * trail->Pitch() + 4 * 4], 0xA0E06040u);

    CentreOnUnit(0);
    RunFrames(1);
    const BattlePoint from = GetBattleUnitManager()->units[0].leaderSoldier->position;
    const BattlePoint to{from.x + 200 * 1024, from.y};
    // Closer than one millisecond's flight: lands at once; a bad look or the fastest kind.
    EXPECT_EQ(LaunchProjectileKind(0, from, BattlePoint{from.x + 300, from.y}, 0, 0), 0);
    EXPECT_EQ(LaunchProjectile(from, to, 0, 512, 8, 0, 0, 9, 0), 0);
    EXPECT_EQ(LaunchProjectile(from, to, 0, 0, 8, 0, 0, 0, 0), 0);
    EXPECT_EQ(CountActiveProjectiles(0), 0);
    ASSERT_EQ(LaunchProjectileKind(0, from, to, 1, 0), 1); // 400 ms of flight
    // The refused launch moved the pool's rotating start past its slot.
    const Projectile* p = GetProjectile(0, 1);
    ASSERT_EQ(p->active, 1);
    EXPECT_EQ(p->flightTime, 400);
    RunFrames(4);
    int shown = 0;
    for (const CQorvuSprite& dot : p->trail) {
        if (dot.IsVisible()) {
            ++shown;
            EXPECT_EQ(dot.m_desc.source, trail);
            EXPECT_EQ(dot.m_desc.srcY, 4); // camp colour 1 of style 0
        }
    }
    EXPECT_GT(shown, 0) << "the arrow's trail is drawn";
    // It flew toward the target: its head is right of where it left.
    EXPECT_GT(p->current.x, p->start.x);
    RunFrames(6); // past 400 + 100 ms
    EXPECT_EQ(p->active, 0);
    for (const CQorvuSprite& dot : p->trail) {
        EXPECT_FALSE(dot.IsVisible());
    }

    for (int i = 0; i < kProjectilePoolSizes[0]; ++i) {
        ASSERT_EQ(LaunchProjectileKind(0, from, to, 0, 0), 1) << i;
    }
    EXPECT_EQ(LaunchProjectileKind(0, from, to, 0, 0), 0) << "the pool is full";
    EXPECT_EQ(CountActiveProjectiles(0), kProjectilePoolSizes[0]);
    GetBattleState()->unattendedNow = 1;
    EXPECT_EQ(LaunchProjectile(from, to, 0, 512, 8, 0, 0, 0, 1), 0) << "nothing flies unattended";
    GetBattleState()->unattendedNow = 0;
    EXPECT_EQ(LaunchProjectile(from, to, 0, 512, 8, 0, 0, 0, 1), 1);
}

TEST_F(BattleLooksTest, AFortThatChangesHandsRaisesItsTakenFlagOrSinksItsLostFlag)
{
    struct Case {
        int captured, image, drift;
    };
    constexpr Case kCases[] = {{1, 2745, -28}, {0, 2746, 28}};
    const TestEffectPools effects;
    ASSERT_TRUE(effects.made);
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.captured);
        Rect r;
        const CQorvuSurface* sheet = FindImageRect(c.image, &r);
        ASSERT_NE(sheet, nullptr) << "the data set holds the flag";
        EXPECT_EQ(r.w, 96);
        EXPECT_EQ(r.h, 40);
        CEffectAnime* e = ShowFortMarker(c.captured, FieldPoint{400, 300});
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->m_duration, 2000);
        e->Update(0, 0, 125);
        EXPECT_EQ(e->m_sprite.m_desc.alpha & 0xFF, 127u) << "half faded in at 125 of 250 ms";
        e->Update(0, 0, 875); // 1000 ms: the drift ends
        EXPECT_EQ(e->m_sprite.m_x, 400 - 48);
        EXPECT_EQ(e->m_sprite.m_y, 300 - 20 + c.drift);
        EXPECT_EQ(e->m_sprite.m_w, r.w);
        EXPECT_EQ(e->m_sprite.m_desc.alpha & 0xFF, 255u);
        e->Update(0, 0, 500);
        EXPECT_EQ(e->m_sprite.m_y, 300 - 20 + c.drift) << "it stays put after the drift";
        e->Update(0, 0, 600); // 2100 ms
        EXPECT_EQ(e->m_active, 0) << "gone after two seconds";
    }
    GetBattleState()->unattendedNow = 1;
    EXPECT_EQ(ShowFortMarker(1, FieldPoint{400, 300}), nullptr) << "nothing shows unattended";
    GetBattleState()->unattendedNow = 0;
}

// The battle's frame advances the effects it started and carries those standing on the map along
// with the camera; the minimap's flash stays where the window is.
TEST_F(BattleLooksTest, TheFrameStepPlaysTheEffectsAndScrollsThoseOnTheMap)
{
    const TestEffectPools effects;
    ASSERT_TRUE(effects.made);
    CentreOnUnit(2);
    RunFrames(1);
    CEffectAnime* onMap = StartEffectAnime(0, FieldPoint{400, 300}, 0, 0, 0);
    CEffectAnime* onMinimap = StartEffectAnime(CBtlMiniMapWindow::kPointEffect, FieldPoint{100, 100}, 0, 0, 0);
    ASSERT_NE(onMap, nullptr);
    ASSERT_NE(onMinimap, nullptr);
    ASSERT_GT(onMap->m_duration, 100);
    const BattleCamera& c = GetBattleCamera();
    const int32_t fromX = c.x, fromY = c.y;
    ViewEvent e;
    e.code = kEventKeyDown;
    e.id = VK_ESCAPE; // the camera glides home over a second
    m_scene->OnEvent(e);
    RunFrames(2);
    EXPECT_EQ(onMap->m_elapsed, 100) << "two frames of 50 ms";
    EXPECT_EQ(onMinimap->m_elapsed, 100);
    ASSERT_TRUE(c.x != fromX || c.y != fromY) << "the camera moved";
    EXPECT_EQ(onMap->m_x, 400 - (c.x - fromX));
    EXPECT_EQ(onMap->m_y, 300 - (c.y - fromY));
    EXPECT_EQ(onMinimap->m_x, 100);
    EXPECT_EQ(onMinimap->m_y, 100);
    RunFrames(onMap->m_duration / 50 + 1);
    EXPECT_EQ(onMap->m_active, 0) << "a strike's effect ends";
    // A battle run unattended does not play them.
    CEffectAnime* held = StartEffectAnime(0, FieldPoint{400, 300}, 0, 0, 0);
    ASSERT_NE(held, nullptr);
    GetBattleState()->unattendedNow = 1;
    host::headless::AdvanceClock(50);
    BattleFrameStep(0);
    GetBattleState()->unattendedNow = 0;
    EXPECT_EQ(held->m_elapsed, 0);
    // A unit's queued marker plays only when its turn comes, at the queue's pace.
    EffectPoolRecord& pools = GetEffectPoolRecord();
    MarkerQueue q;
    InitMarkerQueue(&q, -1);
    CEffectAnime* first = StartCustomEffectAnime(&pools.pictures[0], &pools.kinds[0], nullptr, FieldPoint{}, 0);
    CEffectAnime* second = StartCustomEffectAnime(&pools.pictures[0], &pools.kinds[0], nullptr, FieldPoint{}, 0);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    QueueMarker(first, &q);
    QueueMarker(second, &q);
    StepMarkerQueue(&q, FieldPoint{10, 20}, 16);
    RunFrames(3);
    EXPECT_EQ(first->m_elapsed, 16) << "the frame update leaves the current marker to its queue";
    EXPECT_EQ(second->m_elapsed, 0) << "a waiting marker does not run out while it waits";
    EXPECT_EQ(second->m_active, 1);
    FreeMarkerQueue(&q);
}

// Charge strikes and prepared attacks pop their damage up over the struck unit's label, in the
// digits of its side, where the player sees it.
TEST_F(BattleLooksTest, DamagePopsUpAsDigitsAtTheStruckUnitsLabel)
{
    const TestEffectPools effects;
    ASSERT_TRUE(effects.made);
    SetDigitStripAllocator(ovgl::GetMemoryArena(kImageSetArena));
    const bool loadedHere = GetDigitStrip(1).surface == nullptr;
    if (loadedHere) {
        ASSERT_EQ(LoadDigitStrips(), 1);
    }
    CentreOnUnit(0);
    RunFrames(20);
    const CUnitFormation& u = GetBattleUnitManager()->units[0];
    const CUnitLabel* label = GetUnitLabel(0);
    ASSERT_NE(label, nullptr);
    const auto digitsShown = [](const CQorvuSurface* strip) {
        std::vector<const CEffectAnime*> shown;
        const EffectPoolRecord& r = GetEffectPoolRecord();
        for (int pool = 0; pool < kEffectPoolCount; ++pool) {
            for (int i = 0; i < kEffectPoolSizes[pool]; ++i) {
                const CEffectAnime& e = r.pools[pool][i];
                if (e.m_active != 0 && e.m_picture == strip) {
                    shown.push_back(&e);
                }
            }
        }
        return shown;
    };
    ASSERT_EQ(ShowDamageNumber(u, 1234), 1);
    const std::vector<const CEffectAnime*> digits = digitsShown(GetDigitStrip(1).surface);
    ASSERT_EQ(digits.size(), 4u) << "four digits in side 0's strip";
    const FieldPoint at = label->GetPosition();
    int leftmost = INT_MAX;
    for (const CEffectAnime* e : digits) {
        leftmost = std::min(leftmost, e->m_x);
    }
    // Least significant first, the middle digit (the hundreds) at the point, 8 pixels apart.
    EXPECT_EQ(leftmost, at.x + 84 - 8);
    EXPECT_EQ(digitsShown(GetDigitStrip(3).surface).size(), 0u);
    GetBattleState()->unattendedNow = 1;
    EXPECT_EQ(ShowDamageNumber(u, 5), 0) << "nothing shows unattended";
    GetBattleState()->unattendedNow = 0;
    if (loadedHere) {
        FreeDigitStrips();
        ClearDigitStrips();
    }
}

// A tactic's markers rise from the struck unit's label + (18, 12) wherever the label stands, and
// keep to it while it moves.
TEST_F(BattleLooksTest, TacticMarkersRiseFromWhereTheLabelStands)
{
    const TestEffectPools effects;
    ASSERT_TRUE(effects.made);
    ShowBattleHud(0);
    CentreOnUnit(0);
    RunFrames(4);
    CUnitFormation& u = GetBattleUnitManager()->units[0];
    CUnitLabel* label = const_cast<CUnitLabel*>(GetUnitLabel(0));
    ASSERT_NE(label, nullptr);
    ASSERT_TRUE(label->IsShown());
    const FieldPoint rest = label->GetPosition();
    label->MoveTo(FieldPoint{rest.x + 60, rest.y - 90}); // as an overlap or a long fight would put it
    label->Glide(true, 0);
    const FieldPoint pushed = label->GetPosition();
    ASSERT_EQ(pushed.x, rest.x + 60);
    const auto markersAtX = [](int x) {
        int n = 0;
        const EffectPoolRecord& r = GetEffectPoolRecord();
        for (int pool = 0; pool < kEffectPoolCount; ++pool) {
            for (int i = 0; i < kEffectPoolSizes[pool]; ++i) {
                n += r.pools[pool][i].m_active != 0 && r.pools[pool][i].m_x == x ? 1 : 0;
            }
        }
        return n;
    };
    TacticFacts facts;
    facts.attackBonus = 20;
    ShowTacticMarkers(u, u, facts);
    EXPECT_EQ(markersAtX(pushed.x + 18), 1);
    EXPECT_EQ(markersAtX(rest.x + 18), 0) << "not where a label over the leader would be";
    // The label glides back over its leader; the marker goes with it frame by frame.
    RunFrames(1);
    const FieldPoint now = label->GetPosition();
    ASSERT_NE(now.x, pushed.x);
    EXPECT_EQ(markersAtX(now.x + 18), 1);
    ReleaseBattleScene();
}

// A unit the player no longer sees fades out over its ticks, its label with it; seen again, the
// unit fades back in and its label stands over the leader at once.
TEST_F(BattleLooksTest, AnUnseenUnitFadesOutAndItsLabelIsNotShown)
{
    ShowBattleHud(0);
    CentreOnUnit(0);
    RunFrames(20);
    const CUnitFormation& u = GetBattleUnitManager()->units[0];
    const CUnitLabel* label = GetUnitLabel(0);
    ASSERT_NE(label, nullptr);
    ASSERT_EQ(u.alpha, 255);
    ASSERT_TRUE(label->IsShown());
    BattleState* state = GetBattleState();
    const uint32_t view = state->viewMask;
    state->viewMask = 0;
    RunFrames(3);
    EXPECT_GT(u.alpha, 0) << "it fades, it does not vanish";
    EXPECT_LT(u.alpha, 255);
    EXPECT_TRUE(label->IsShown());
    EXPECT_EQ(label->GetTroopPlate().m_desc.alpha & 0xFFu, u.alpha) << "its label fades with it";
    RunFrames(20);
    EXPECT_EQ(u.alpha, 0);
    EXPECT_FALSE(label->IsShown());
    state->viewMask = view;
    RunFrames(3);
    EXPECT_GT(u.alpha, 0);
    ASSERT_TRUE(label->IsShown());
    EXPECT_EQ(label->GetPosition().x, label->GetTarget().x);
    EXPECT_EQ(label->GetPosition().y, label->GetTarget().y);
}

// Mode 0 hides every label at once and keeps it hidden over the frames; shown again, each stands
// where it belongs without gliding in.
TEST_F(BattleLooksTest, LabelModeZeroHidesEveryLabelUntilTheyAreShownAgain)
{
    ShowBattleHud(0);
    CentreOnUnit(0);
    RunFrames(20);
    const CUnitLabel* label = GetUnitLabel(0);
    ASSERT_NE(label, nullptr);
    ASSERT_TRUE(label->IsShown());
    SetAllUnitLabelModes(0);
    for (int slot = 0; slot < kBattleUnitSlots; ++slot) {
        if (const CUnitLabel* l = GetUnitLabel(slot)) {
            EXPECT_FALSE(l->IsShown()) << slot;
            EXPECT_FALSE(l->GetFace().IsVisible()) << slot;
            EXPECT_FALSE(l->GetDot(0).IsVisible()) << slot;
        }
    }
    const PicturePoint scroll = GetBattleMapView().scroll;
    SetCameraPosition(scroll.x + 60, scroll.y + 40); // the field moves on under the hidden labels
    RunFrames(5);
    EXPECT_FALSE(label->IsShown());
    EXPECT_FALSE(label->IsAimedShown());
    SetAllUnitLabelModes(1);
    RunFrames(1);
    ASSERT_TRUE(label->IsShown());
    EXPECT_EQ(label->GetPosition().x, label->GetTarget().x);
    EXPECT_EQ(label->GetPosition().y, label->GetTarget().y);
}

// While a tactic's effects play on its targets the field shows no labels and starts no status
// animations; both come back with the battle.
TEST_F(BattleLooksTest, TheLabelsStepAsideWhileATacticsEffectsPlay)
{
    const TestEffectPools effects;
    ASSERT_TRUE(effects.made);
    DirectionManager* manager = CreateDirections();
    ASSERT_NE(manager, nullptr);
    ASSERT_EQ(BindDirectionsToHeap(&m_heaps.map), 1);
    ShowBattleHud(0);
    CentreOnUnit(0);
    RunFrames(10);
    CUnitFormation& u = GetBattleUnitManager()->units[0];
    const CUnitLabel* label = GetUnitLabel(0);
    ASSERT_NE(label, nullptr);
    ASSERT_TRUE(label->IsShown());
    ASSERT_GE(u.GetLeaderTactic(), 0);
    InstallTestTactics();
    WriteTestTactic(u.GetLeaderTactic(), kTacticTargetSelf, 10, 100, 1000, 1);
    AddGauge(u.armyNumber, 120);
    ASSERT_EQ(PushDirection(manager, kDirectionSenpou, u.slot, 0, 0), 1);
    auto* cutIn = static_cast<CBtlDirectionSenpou*>(manager->directions[kDirectionSenpou]);
    ASSERT_EQ(cutIn->m_effectsStarted, 0) << "its target stands on screen";
    bool hidden = false;
    for (int t = 0; t < 8000 && AreDirectionsPending() != 0; t += 50) {
        RunDirections(50);
        UpdateBattleLooks();
        if (AreDirectionsPending() != 0 && cutIn->m_effectsStarted != 0) {
            EXPECT_EQ(label->GetMode(), 0) << t;
            EXPECT_FALSE(label->IsShown()) << t;
            EXPECT_NE(u.flags & kUnitNoStatusAnimation, 0u) << "no status animation starts meanwhile";
            hidden = true;
        }
    }
    EXPECT_TRUE(hidden);
    EXPECT_EQ(AreDirectionsPending(), 0);
    EXPECT_EQ(label->GetMode(), 1);
    EXPECT_EQ(u.flags & kUnitNoStatusAnimation, 0u);
    UpdateBattleLooks();
    EXPECT_TRUE(label->IsShown());
    ReleaseBattleScene();
    DestroyDirections();
}

// A leader of intelligence 100 wins back part of his tactic's cost when the cut-in applies it,
// and the raised-intelligence marker (10) rises over him; a leader without it shows no marker.
TEST_F(BattleLooksTest, ASharpMindsTacticShowsItsInsightMarkerOverTheLeader)
{
    const TestEffectPools effects;
    ASSERT_TRUE(effects.made);
    DirectionManager* manager = CreateDirections();
    ASSERT_NE(manager, nullptr);
    ASSERT_EQ(BindDirectionsToHeap(&m_heaps.map), 1);
    ShowBattleHud(0);
    CentreOnUnit(0);
    RunFrames(10);
    CUnitFormation& u = GetBattleUnitManager()->units[0];
    ASSERT_GE(u.GetLeaderTactic(), 0);
    InstallTestTactics();
    WriteTestTactic(u.GetLeaderTactic(), kTacticTargetSelf, 10, 100, 1000, 1); // it raises no figure
    Rect insight;
    const CQorvuSurface* sheet = FindImageRect(kFirstStatusMarkerImage + 10, &insight);
    ASSERT_NE(sheet, nullptr);
    const auto insightMarkers = [&] {
        int n = 0;
        const EffectPoolRecord& r = GetEffectPoolRecord();
        for (int pool = 0; pool < kEffectPoolCount; ++pool) {
            for (int i = 0; i < kEffectPoolSizes[pool]; ++i) {
                const CEffectAnime& e = r.pools[pool][i];
                const EffectFrame* f = e.m_kindRecord != nullptr ? e.m_kindRecord->frames : nullptr;
                n += e.m_active != 0 && e.m_picture == sheet && f != nullptr &&
                             f->x == float(insight.x) / float(sheet->Width()) &&
                             f->y == float(insight.y) / float(sheet->Height())
                         ? 1
                         : 0;
            }
        }
        return n;
    };
    for (const bool sharp : {false, true}) {
        AddGauge(u.armyNumber, 120);
        const int before = GetBattleState()->gauges[size_t(u.armyNumber)];
        u.abilityFlags = sharp ? u.abilityFlags | kAbilityIntelligence100 : u.abilityFlags & ~kAbilityIntelligence100;
        ASSERT_EQ(PushDirection(manager, kDirectionSenpou, u.slot, 0, 0), 1);
        for (int t = 0; t < 8000 && AreDirectionsPending() != 0; t += 50) {
            RunDirections(50);
            UpdateBattleLooks();
        }
        ASSERT_EQ(AreDirectionsPending(), 0);
        EXPECT_EQ(insightMarkers(), sharp ? 1 : 0) << sharp;
        EXPECT_EQ(GetBattleState()->gauges[size_t(u.armyNumber)],
                  before - 10 + (sharp ? GetAdjustParamValue(159) : 0))
            << sharp;
    }
    // It waits its turn in the unit's queue, then shows at the label + (18, 12).
    const CUnitLabel* label = GetUnitLabel(0);
    ASSERT_NE(label, nullptr);
    RunFrames(1);
    bool shown = false;
    const EffectPoolRecord& r = GetEffectPoolRecord();
    for (int pool = 0; pool < kEffectPoolCount; ++pool) {
        for (int i = 0; i < kEffectPoolSizes[pool]; ++i) {
            const CEffectAnime& e = r.pools[pool][i];
            if (e.m_active != 0 && e.m_picture == sheet && e.IsVisible()) {
                EXPECT_EQ(e.m_x, label->GetPosition().x + 18);
                shown = true;
            }
        }
    }
    EXPECT_TRUE(shown);
    ReleaseBattleScene();
    DestroyDirections();
}

// The cut-in plays its effects when a target's leader stands on screen, wherever the rest of his
// unit is.
TEST_F(BattleLooksTest, TheCutInLooksForItsTargetsLeadersOnScreen)
{
    DirectionManager* manager = CreateDirections();
    ASSERT_NE(manager, nullptr);
    ASSERT_EQ(BindDirectionsToHeap(&m_heaps.map), 1);
    ShowBattleHud(0);
    CentreOnUnit(0);
    RunFrames(4);
    CUnitFormation& u = GetBattleUnitManager()->units[0];
    ASSERT_NE(u.leaderSoldier, nullptr);
    InstallTestTactics();
    WriteTestTactic(u.GetLeaderTactic(), kTacticTargetSelf, 10, 100, 1000, 1);
    auto* cutIn = static_cast<CBtlDirectionSenpou*>(manager->directions[kDirectionSenpou]);
    const BattlePoint unitAt = u.position, leaderAt = u.leaderSoldier->position;
    // Thirty cells off: beyond the screen's edge, still on the field.
    const int off = (unitAt.x < 64 * 50 * 1024 ? 1 : -1) * 30 * 50 * 1024;
    const BattlePoint far{unitAt.x + off, unitAt.y};
    const FieldPoint farOnScreen = BattlePosToScreen(far).point;
    ASSERT_TRUE(farOnScreen.x < 0 || farOnScreen.x >= m_display->GetScreenWidth()) << farOnScreen.x;
    struct Case {
        bool unitFar, leaderFar;
        int32_t effectsStarted;
    };
    for (const Case c : {Case{true, false, 0}, Case{false, true, 1}}) {
        u.position = c.unitFar ? far : unitAt;
        u.leaderSoldier->position = c.leaderFar ? far : leaderAt;
        AddGauge(u.armyNumber, 120);
        ASSERT_EQ(PushDirection(manager, kDirectionSenpou, u.slot, 0, 0), 1);
        RunDirections(0); // it starts
        ASSERT_EQ(GetRunningDirectionKind(), kDirectionSenpou);
        EXPECT_EQ(cutIn->m_presentable, 1);
        EXPECT_EQ(cutIn->m_effectsStarted, c.effectsStarted) << c.unitFar;
        u.position = unitAt;
        u.leaderSoldier->position = leaderAt;
        for (int t = 0; t < 8000 && AreDirectionsPending() != 0; t += 50) {
            RunDirections(50);
        }
    }
    ReleaseBattleScene();
    DestroyDirections();
}

// The hovered (focused) unit's label is drawn over the others, every piece of it; it goes back
// among them when the cursor leaves.
TEST_F(BattleLooksTest, TheFocusedUnitsLabelIsDrawnOverTheOthers)
{
    ShowBattleHud(0);
    CentreOnUnit(0);
    RunFrames(10);
    BattleUnitManager* m = GetBattleUnitManager();
    const CUnitLabel* a = GetUnitLabel(0);
    const CUnitLabel* b = GetUnitLabel(1);
    ASSERT_TRUE(a != nullptr && b != nullptr);
    ASSERT_TRUE(a->IsShown() && b->IsShown());
    const auto lowest = [](const CUnitLabel& l) {
        return std::min({l.GetSelectionFrame().m_priority, l.GetTroopPlate().m_priority, l.GetFace().m_priority});
    };
    const auto highest = [](const CUnitLabel& l) {
        return std::max({l.GetSelectionFrame().m_priority, l.GetTroopPlate().m_priority, l.GetFace().m_priority,
                         l.GetTacticHighlight().m_priority});
    };
    EXPECT_EQ(lowest(*a), lowest(*b)) << "side by side, none over another";
    m->hoveredUnit = &m->units[1];
    RunFrames(1);
    EXPECT_TRUE(b->IsOnTop());
    EXPECT_FALSE(a->IsOnTop());
    EXPECT_GT(lowest(*b), highest(*a)) << "the whole focused label over the other";
    m->hoveredUnit = nullptr;
    RunFrames(1);
    EXPECT_FALSE(b->IsOnTop());
    EXPECT_EQ(lowest(*a), lowest(*b));
}

// What a unit does, as the battle windows show it: what it fights first (a camp or a gate by
// whether the player commands its side), then a leader alone, back in the camp, on the move, set
// upon while it waits; nothing else shows a picture.
TEST_F(BattleLooksTest, TheStatusIconTellsWhatAUnitDoes)
{
    BattleUnitManager* m = GetBattleUnitManager();
    CUnitFormation& u = m->units[0];
    CUnitFormation& foe = m->units[16];
    IBtlFocusableObj* camp = GetBattleField().GetHeadquartersObject(1);
    ASSERT_NE(camp, nullptr);
    BattleState* state = GetBattleState();
    const uint8_t commanded = state->playerSideMask;
    const uint32_t flags = u.flags;
    const int troops = u.troops;
    struct Case {
        const char* what;
        int push;                  // an action state pushed, or -1
        IBtlFocusableObj* fought;  // what it fights
        bool commandedSide, leaderOnly, moving, setUpon;
        int image;
    } const cases[] = {
        {"nothing to tell", -1, nullptr, true, false, false, false, -1},
        {"attacking the enemy camp", kActionAttackObjectOrder, camp, true, false, false, false, 2712},
        {"the same for a side the player does not command", kActionAttackObjectOrder, camp, false, false, false,
         false, 2716},
        {"fighting a unit, moving too", kActionFightUnit, &foe, true, false, true, false, 2723},
        {"a leader alone", -1, nullptr, true, true, true, false, 2720},
        {"back in the camp", kActionWithdrawn, nullptr, true, false, true, false, 2714},
        {"on the move", -1, nullptr, true, false, true, true, 2718},
        {"set upon while it waits", -1, nullptr, true, false, false, true, 2715},
    };
    for (const Case& c : cases) {
        state->playerSideMask = c.commandedSide ? uint8_t(commanded | (1u << (u.side & 1)))
                                                : uint8_t(commanded & ~(1u << (u.side & 1)));
        u.flags = (flags & ~uint32_t(kUnitMoving)) | (c.moving ? uint32_t(kUnitMoving) : 0u);
        u.troops = c.leaderOnly ? 0 : troops;
        u.flags = c.leaderOnly ? (u.flags | kUnitLeaderOnly) : (u.flags & ~uint32_t(kUnitLeaderOnly));
        if (c.push >= 0) {
            u.actionStates.Push(c.push, nullptr, nullptr, c.fought);
        }
        if (c.setUpon) {
            u.attackers.Add(&foe, 0, false);
        }
        EXPECT_EQ(UnitStatusIconImage(u), c.image) << c.what;
        if (c.push >= 0) {
            u.actionStates.Pop();
        }
        u.attackers.Clear();
    }
    state->playerSideMask = commanded;
    u.flags = flags;
    u.troops = troops;
}

// A label is picked by its plate while it is shown, and not once it is hidden.
TEST_F(BattleLooksTest, ALabelIsPickedByItsPlateWhileShown)
{
    ShowBattleHud(0);
    CentreOnUnit(0);
    RunFrames(4);
    const CUnitLabel* label = GetUnitLabel(0);
    ASSERT_NE(label, nullptr);
    ASSERT_TRUE(label->IsShown());
    const FieldPoint at = label->GetPosition();
    const FieldPoint corner{at.x - 30, at.y + 10};
    struct Case {
        FieldPoint p;
        bool on;
    } const points[] = {{corner, true},
                        {{corner.x + kLabelWidth - 1, corner.y + kLabelHeight - 1}, true},
                        {{corner.x - 1, corner.y}, false},
                        {{corner.x, corner.y - 1}, false},
                        {{corner.x + kLabelWidth, corner.y}, false},
                        {{corner.x, corner.y + kLabelHeight}, false}};
    for (const Case& c : points) {
        EXPECT_EQ(IsPointOnUnitLabel(c.p, *label), c.on) << c.p.x - corner.x << "," << c.p.y - corner.y;
    }
    EXPECT_TRUE(DoesRectMeetUnitLabel(*label, Rect{corner.x - 10, corner.y - 10, 11, 11}));
    EXPECT_FALSE(DoesRectMeetUnitLabel(*label, Rect{corner.x - 10, corner.y - 10, 10, 10}));
    const PicturePoint scroll = GetBattleMapView().scroll;
    SetCameraPosition(scroll.x + 2000, scroll.y);
    RunFrames(1);
    ASSERT_FALSE(label->IsShown());
    const FieldPoint gone = label->GetPosition();
    EXPECT_FALSE(IsPointOnUnitLabel(FieldPoint{gone.x, gone.y + 20}, *label));
    EXPECT_FALSE(DoesRectMeetUnitLabel(*label, label->GetPlateRect()));
}

// The map objects let their sounds go once off the map view: the view they read is the battle's.
TEST_F(BattleLooksTest, TheMapObjectsReadTheMapViewsSize)
{
    RunFrames(1);
    const BattleMapView& view = GetBattleMapView();
    ASSERT_GT(view.viewWidth, 0);
    EXPECT_NE(view.viewWidth, 1920) << "the screen differs from the objects' default view";
    EXPECT_EQ(GetMapObjectFacts().viewWidth, view.viewWidth);
    EXPECT_EQ(GetMapObjectFacts().viewHeight, view.viewHeight);
}

// A selected unit's soldiers brighten and dim with the selection pulse (without it they sank to a
// quarter of their brightness and stayed there).
TEST_F(BattleLooksTest, ASelectedUnitsSoldiersPulse)
{
    CentreOnUnit(0);
    CUnitFormation& u = GetBattleUnitManager()->units[0];
    u.interfaceFlags |= kUiSelected;
    RunFrames(20);
    const CSoldierFigures* figures = GetSoldierFigures(0, 0);
    ASSERT_NE(figures, nullptr);
    int low = 255, high = 0;
    for (int i = 0; i < 20; ++i) {
        RunFrames(1);
        const int channel = int(figures->Figure(0).body.m_desc.tint & 0xFFu);
        low = std::min(low, channel);
        high = std::max(high, channel);
    }
    EXPECT_GE(high - low, 8) << "it pulses";
    EXPECT_GT(high, 48);
    u.interfaceFlags &= ~uint32_t(kUiSelected);
}

// A struck unit's soldiers light up at once and fade back to their plain look when the flash has
// run out; a unit nobody struck keeps its look.
TEST_F(BattleLooksTest, AStruckUnitsSoldiersFlash)
{
    CentreOnUnit(0);
    CUnitFormation& u = GetBattleUnitManager()->units[0];
    RunFrames(20);
    const CSoldierFigures* figures = GetSoldierFigures(0, 0);
    const CSoldierFigures* other = GetSoldierFigures(1, 0);
    ASSERT_NE(figures, nullptr);
    ASSERT_NE(other, nullptr);
    const auto channel = [](const CSoldierFigures* f) { return int(f->Figure(0).body.m_desc.tint & 0xFFu); };
    const int plain = channel(figures);
    EXPECT_EQ(plain, 64) << "the neutral tint before the blow";
    const int troops = u.troops;
    ASSERT_GT(ApplyTroopLoss(100, u), 0);
    EXPECT_EQ(u.troops, troops - 100);
    int peak = 0;
    for (int i = 0; i < 4; ++i) {
        RunFrames(1);
        peak = std::max(peak, channel(figures));
    }
    EXPECT_GT(peak, plain + 16) << "the blow lights the soldiers up";
    EXPECT_EQ(channel(other), 64) << "the unit that was not struck";
    RunFrames(40);
    EXPECT_EQ(u.hitFlashRemaining, 0);
    EXPECT_EQ(channel(figures), plain) << "back to the plain look";
}

// The label carries the leader's framed face, the troops' band (a leader alone: the morale seal) and,
// while the unit is selected, the selection frame round the face.
TEST_F(BattleLooksTest, TheLabelShowsTheFramedFaceTheNumberPlatesAndTheSelectionFrame)
{
    CentreOnUnit(0);
    RunFrames(40);
    CUnitFormation& u = GetBattleUnitManager()->units[0];
    const CUnitLabel* label = GetUnitLabel(0);
    ASSERT_NE(label, nullptr);
    ASSERT_TRUE(label->IsShown());
    const Rect plate = label->GetPlateRect();

    const CImageSprite& face = label->GetFace();
    ASSERT_TRUE(face.IsVisible());
    ASSERT_NE(face.GetOwnSurface(), nullptr);
    EXPECT_EQ(face.m_w, kLabelFaceSize);
    EXPECT_EQ(face.m_h, kLabelFaceSize);
    EXPECT_TRUE(face.m_x >= plate.x && face.m_x + face.m_w <= plate.x + plate.w);
    const CQorvuSurface* icon = face.GetOwnSurface();
    const uint32_t rim = icon->Pixels()[1 * icon->Pitch() + 16];
    const uint32_t inside = icon->Pixels()[16 * icon->Pitch() + 16];
    for (int shift : {0, 8, 16}) { // the frame picture's rim colour, within the blend's rounding
        EXPECT_LE(std::abs(int((rim >> shift) & 0xFFu) - int((0xC8A060u >> shift) & 0xFFu)), 2) << shift;
    }
    EXPECT_EQ(inside, kFaceColour) << "the leader's face inside it";

    const CImageSprite& mark = label->GetTroopPlate();
    EXPECT_TRUE(mark.IsVisible());
    EXPECT_EQ(mark.m_desc.srcW, 20);
    EXPECT_EQ(mark.m_desc.srcH, 16);
    EXPECT_TRUE(mark.m_x >= plate.x && mark.m_x + mark.m_w <= plate.x + plate.w);
    EXPECT_FALSE(label->GetMoralePlate().IsVisible());
    EXPECT_FALSE(label->GetSelectionFrame().IsVisible());

    u.interfaceFlags |= kUiSelected;
    RunFrames(1);
    const CImageSprite& frame = label->GetSelectionFrame();
    EXPECT_TRUE(frame.IsVisible());
    EXPECT_EQ(frame.m_w, 64);
    EXPECT_EQ(frame.m_h, 64);
    EXPECT_EQ(frame.m_x + frame.m_w / 2, face.m_x + face.m_w / 2) << "centred on the face";
    EXPECT_EQ(frame.m_y + frame.m_h / 2, face.m_y + face.m_h / 2);
    EXPECT_EQ(frame.m_desc.tint, 0x40AFAFAFu);
    u.interfaceFlags &= ~uint32_t(kUiSelected);
    // The target of the focused unit is framed too, more dimly.
    u.flags |= 0x10000u;
    RunFrames(1);
    EXPECT_TRUE(frame.IsVisible());
    EXPECT_EQ(frame.m_desc.tint, 0x407F7F7Fu);
    u.flags &= ~0x10000u;
    RunFrames(1);
    EXPECT_FALSE(frame.IsVisible());

    // Heavy losses (the next loss sample decides it again): the face blinks between its plain
    // and its reddened look with the labels' quick blink.
    EXPECT_EQ(face.m_desc.srcX, 0);
    CUnitLabel* shown = const_cast<CUnitLabel*>(label);
    u.wavering = 1;
    for (int rising : {1, 0, 1}) {
        GetLabelBlinkPulse().rising = rising;
        shown->Show();
        EXPECT_EQ(face.m_desc.srcX, rising != 0 ? kLabelFaceSize : 0) << rising;
        EXPECT_EQ(face.m_desc.srcW, kLabelFaceSize);
    }
    // The blink steps with every frame (400 ms each way), and the face blinks with it.
    int looks[2] = {};
    for (int frame = 0; frame < 60; ++frame) {
        StepLabelPulse(50);
        shown->Show();
        ++looks[face.m_desc.srcX == kLabelFaceSize ? 1 : 0];
    }
    EXPECT_GT(looks[0], 20);
    EXPECT_GT(looks[1], 20);
    u.wavering = 0;
    shown->Show();
    EXPECT_EQ(face.m_desc.srcX, 0);

    // A unit whose troops are gone is left with its leader alone.
    u.troops = 0;
    RunFrames(20);
    ASSERT_TRUE(u.IsLeaderOnly());
    EXPECT_FALSE(label->GetSelectionFrame().IsVisible());
    EXPECT_FALSE(label->GetTroopPlate().IsVisible());
    EXPECT_TRUE(label->GetMoralePlate().IsVisible());
    EXPECT_EQ(label->GetMoralePlate().m_w, 32);
    EXPECT_EQ(face.m_desc.srcX, 2 * kLabelFaceSize) << "a leader alone shows his face darkened";
    const uint32_t dark = icon->Pixels()[16 * icon->Pitch() + 2 * kLabelFaceSize + 16];
    EXPECT_LT(dark & 0xFFu, kFaceColour & 0xFFu);
}

// The plate's pieces stand where the label puts them, from its position: the plate at (-30, 10),
// the face in its well, the type icon at (7, 20), the troops at (28, 23) and a leader alone's
// morale at (48, 23), each over its number plate; both numbers end at one place inside the plate.
TEST_F(BattleLooksTest, ThePlatesPiecesStandAtTheirPlacesFromTheLabel)
{
    ShowBattleHud(0);
    CentreOnUnit(0);
    RunFrames(40);
    CUnitFormation& u = GetBattleUnitManager()->units[0];
    CUnitLabel* label = const_cast<CUnitLabel*>(GetUnitLabel(0));
    ASSERT_NE(label, nullptr);
    ASSERT_TRUE(label->IsShown());
    const FieldPoint at = label->GetPosition();
    struct Piece {
        const char* name;
        const CQorvuSprite* sprite;
        Rect place; // from the label's position
    };
    auto expectPieces = [&](std::initializer_list<Piece> pieces) {
        for (const Piece& p : pieces) {
            EXPECT_TRUE(p.sprite->IsVisible()) << p.name;
            EXPECT_EQ(p.sprite->m_x - at.x, p.place.x) << p.name;
            EXPECT_EQ(p.sprite->m_y - at.y, p.place.y) << p.name;
            EXPECT_EQ(p.sprite->m_w, p.place.w) << p.name;
            EXPECT_EQ(p.sprite->m_h, p.place.h) << p.name;
        }
    };
    expectPieces({{"plate", &label->GetPlate(), {-30, 10, kLabelWidth, kLabelHeight}},
                  {"face", &label->GetFace(), {-26, 14, kLabelFaceSize, kLabelFaceSize}},
                  {"type icon", &label->GetTypeIcon(), {7, 20, 20, 20}},
                  {"troop plate", &label->GetTroopPlate(), {28, 23, 48, 16}}});
    const NumberDisplay& troops = label->GetTroopNumber();
    EXPECT_EQ(troops.digitCount, 5);
    EXPECT_EQ(troops.x - at.x, 28);
    EXPECT_EQ(troops.y - at.y, 23);
    EXPECT_EQ(DigitsRightEdge(troops) - at.x, 75) << "flush right, inside the plate's right edge (76)";
    EXPECT_FALSE(label->GetMoralePlate().IsVisible());

    u.flags |= kUnitLeaderOnly;
    label->Show();
    expectPieces({{"plate", &label->GetPlate(), {-30, 10, kLabelWidth, kLabelHeight}},
                  {"type icon", &label->GetTypeIcon(), {7, 20, 20, 20}},
                  {"morale plate", &label->GetMoralePlate(), {44, 14, 32, 32}}});
    const NumberDisplay& morale = label->GetMoraleNumber();
    EXPECT_EQ(morale.digitCount, 3);
    EXPECT_EQ(morale.x - at.x, 48);
    EXPECT_EQ(morale.y - at.y, 23);
    EXPECT_EQ(DigitsRightEdge(morale), DigitsRightEdge(troops)) << "both numbers end at one place";
    EXPECT_FALSE(label->GetTroopPlate().IsVisible());
    u.flags &= ~uint32_t(kUnitLeaderOnly);

    // The plate picture gives the dotted line a pale dot, which the side's colour tints.
    const CQorvuSprite& dot = label->GetDot(0);
    ASSERT_NE(dot.m_desc.source, nullptr);
    const uint32_t pixel = dot.m_desc.source->Pixels()[dot.m_desc.srcY * dot.m_desc.source->Pitch() + dot.m_desc.srcX];
    EXPECT_EQ(pixel >> 24, 0xFFu);
    EXPECT_GE(std::min({(pixel >> 16) & 0xFFu, (pixel >> 8) & 0xFFu, pixel & 0xFFu}), 0xC0u) << std::hex << pixel;
}

// The plate shows the troops in five digits, red below a quarter of the unit's most; a leader alone
// shows his morale in tenths (never below 1) in three digits instead; a hidden label shows neither.
TEST_F(BattleLooksTest, ThePlateShowsTheTroopsOrALeaderAlonesMoraleInDigits)
{
    ShowBattleHud(0);
    CentreOnUnit(0);
    RunFrames(40);
    CUnitFormation& u = GetBattleUnitManager()->units[0];
    CUnitLabel* label = const_cast<CUnitLabel*>(GetUnitLabel(0));
    ASSERT_NE(label, nullptr);
    ASSERT_TRUE(label->IsShown());
    EXPECT_EQ(DigitsShown(label->GetTroopNumber()), std::to_string(u.troops));
    EXPECT_EQ(DigitsShown(label->GetMoraleNumber()), "");
    struct Case {
        bool alone;
        int troops, maximum, morale;
        const char* troopDigits;
        const char* moraleDigits;
        bool red;
    };
    constexpr Case kCases[] = {
        {false, 6000, 6000, 500, "6000", "", false},  {false, 1500, 6000, 500, "1500", "", false},
        {false, 1499, 6000, 500, "1499", "", true},   {false, 12345, 20000, 500, "12345", "", false},
        {false, 7, 6000, 500, "7", "", true},         {true, 0, 6000, 999, "", "99", false},
        {true, 0, 6000, 1000, "", "100", false},      {true, 0, 6000, 5, "", "1", false},
        {false, 6000, 6000, 500, "6000", "", false}, // and back
    };
    const uint32_t flags = u.flags;
    const int maximum = u.maximumTroops;
    for (const Case& c : kCases) {
        u.flags = c.alone ? flags | kUnitLeaderOnly : flags & ~uint32_t(kUnitLeaderOnly);
        u.troops = c.troops;
        u.maximumTroops = c.maximum;
        u.morale = c.morale;
        label->Show();
        EXPECT_EQ(DigitsShown(label->GetTroopNumber()), c.troopDigits) << c.troops;
        EXPECT_EQ(DigitsShown(label->GetMoraleNumber()), c.moraleDigits) << c.morale;
        EXPECT_EQ(label->GetShownNumber(), c.alone ? std::max(1, c.morale / 10) : c.troops);
        const NumberDisplay& shown = c.alone ? label->GetMoraleNumber() : label->GetTroopNumber();
        EXPECT_EQ(shown.digitSprites[shown.digitCount - 1].m_desc.tint, c.red ? 0x40402D2Du : 0x40404040u)
            << c.troops << "/" << c.maximum;
    }
    u.maximumTroops = maximum;
    SetUnitLabelMode(label, 0);
    EXPECT_EQ(DigitsShown(label->GetTroopNumber()), "");
    EXPECT_EQ(DigitsShown(label->GetMoraleNumber()), "");
    SetUnitLabelMode(label, 1);
    RunFrames(1);
    EXPECT_EQ(DigitsShown(label->GetTroopNumber()), std::to_string(u.troops));
}

// With the label display off a label stands 20 pixels higher over its leader; quick, it glides 95
// percent of its way in a long frame instead of 92. The machine's settings name it for a battle.
TEST_F(BattleLooksTest, TheLabelDisplayRaisesTheLabelsOrQuickensTheirGlide)
{
    ShowBattleHud(0);
    CentreOnUnit(0);
    RunFrames(4);
    CUnitLabel* label = const_cast<CUnitLabel*>(GetUnitLabel(0));
    ASSERT_NE(label, nullptr);
    ASSERT_TRUE(label->IsShown());
    // Without a tick the leaders stand still while the looks are stepped.
    const FieldPoint normal = label->GetTarget();
    SetLabelDisplaySetting(kLabelDisplayOff);
    UpdateBattleLooks();
    EXPECT_EQ(label->GetTarget().x, normal.x);
    EXPECT_EQ(label->GetTarget().y, normal.y - 20);
    for (int setting : {kLabelDisplayNormal, kLabelDisplayQuick}) {
        SetLabelDisplaySetting(setting);
        for (int i = 0; i < 12; ++i) {
            UpdateBattleLooks();
        }
        const FieldPoint at = label->GetPosition();
        EXPECT_EQ(at.y, normal.y) << setting;
        label->MoveTo(FieldPoint{at.x, at.y - 100});
        label->Glide(false, 500);
        EXPECT_EQ(label->GetPosition().y, at.y - (setting == kLabelDisplayQuick ? 95 : 92)) << setting;
    }
    SetLabelDisplaySetting(kLabelDisplayNormal);

    // A settings folder of its own: the same binary may run beside this one.
    const fs::path config = fs::path(testing::TempDir()) / ("qorvu-label-display-" + std::to_string(std::random_device{}()));
    fs::create_directories(config);
    const char* before = std::getenv("QORVU_CONFIG_DIR");
    const std::string oldConfig = before != nullptr ? before : "";
    ASSERT_EQ(setenv("QORVU_CONFIG_DIR", config.c_str(), 1), 0);
    ASSERT_EQ(SetRegistryDword(kLabelDisplayValue, kLabelDisplayQuick), 1);
    CreateBattleLooks(&m_heaps.map);
    EXPECT_EQ(GetLabelDisplaySetting(), kLabelDisplayQuick);
    ASSERT_EQ(SetRegistryDword(kLabelDisplayValue, 9), 1);
    CreateBattleLooks(&m_heaps.map);
    EXPECT_EQ(GetLabelDisplaySetting(), kLabelDisplayNormal) << "an unknown value is taken as normal";
    if (before != nullptr) {
        setenv("QORVU_CONFIG_DIR", oldConfig.c_str(), 1);
    } else {
        unsetenv("QORVU_CONFIG_DIR");
    }
    fs::remove_all(config);
    SetLabelDisplaySetting(kLabelDisplayNormal);
}

// Labels standing level are moved apart in the units' order, those of leaders alone last: of two
// labels at one height the first in that order gives way, standing above the other.
TEST_F(BattleLooksTest, LeadersAloneComeLastWhenLabelsAreMovedApart)
{
    ShowBattleHud(0);
    CentreOnUnit(0);
    RunFrames(40);
    BattleUnitManager* m = GetBattleUnitManager();
    CUnitFormation& first = m->units[0];
    CUnitFormation& second = m->units[1];
    ASSERT_NE(first.leaderSoldier, nullptr);
    ASSERT_NE(second.leaderSoldier, nullptr);
    const CUnitLabel* a = GetUnitLabel(0);
    const CUnitLabel* b = GetUnitLabel(1);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // The second leader stands where the first does, so their labels are aimed at one height; no
    // unit is focused (its label would be passed by the others).
    m->hoveredUnit = nullptr;
    auto leaderAnchor = [](int slot) {
        const CUnitFormation& u = GetBattleUnitManager()->units[slot];
        for (int i = 0; i < GetSoldierFiguresCount(slot); ++i) {
            if (GetSoldierFigures(slot, i)->GetSoldier() == u.leaderSoldier) {
                return GetSoldierFigures(slot, i)->Figure(0).anchor;
            }
        }
        return FieldPoint{-1, -1};
    };
    for (bool firstAlone : {false, true}) {
        first.flags = firstAlone ? first.flags | kUnitLeaderOnly : first.flags & ~uint32_t(kUnitLeaderOnly);
        // The figures of the two kinds stand a little apart on one spot: the second leader is
        // nudged up or down the field until his figure stands level with the first's.
        const BattlePoint spot = first.leaderSoldier->position;
        bool level = false;
        for (int nudge = -32768; nudge <= 32768 && !level; nudge += 64) {
            second.leaderSoldier->position = BattlePoint{spot.x, spot.y + nudge};
            second.leaderSoldier->previousPosition = second.leaderSoldier->position;
            UpdateBattleLooks();
            level = leaderAnchor(1).y == leaderAnchor(0).y;
        }
        ASSERT_TRUE(level);
        ASSERT_TRUE(a->IsAimedShown());
        ASSERT_TRUE(b->IsAimedShown());
        const CUnitLabel* gives = firstAlone ? b : a;
        const CUnitLabel* stays = firstAlone ? a : b;
        EXPECT_EQ(gives->GetTarget().y, stays->GetTarget().y - kLabelHeight - 2) << firstAlone;
    }
    first.flags &= ~uint32_t(kUnitLeaderOnly);
}

// Stones and fire bolts are heard where they land on screen.
TEST_F(BattleLooksTest, AProjectileWithAnImpactSoundPlaysItWhereItLands)
{
    CentreOnUnit(0);
    RunFrames(1);
    CBtlSoundManager* m = GetBattleSoundManager();
    StopBattleSounds(m);
    auto heard = [m](int id, BattlePoint* at) {
        for (const CBtlSEObject& o : m->objects) {
            if (o.id == id && !o.IsFree()) {
                *at = o.position;
                return true;
            }
        }
        return false;
    };
    const BattlePoint from = GetBattleUnitManager()->units[0].leaderSoldier->position;
    const BattlePoint to{from.x + 60 * 1024, from.y + 20 * 1024};
    ASSERT_EQ(LaunchProjectileKind(8, from, to, 0, 0), 1); // lands within a millisecond
    RunFrames(2);
    BattlePoint at;
    ASSERT_TRUE(heard(139, &at)) << "the impact sound of look 6";
    // The landing point seen on screen, taken back to the field: near the target.
    EXPECT_LT(std::abs(at.x - to.x), 32 * 1024);
    EXPECT_LT(std::abs(at.y - to.y), 32 * 1024);
    StopBattleSounds(m);
}

TEST_F(BattleLooksTest, MinimapShowsDotsWhereUnitsStand)
{
    CBtlMiniMapWindow* window = GetBattleMiniMapWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(window->ShowsOverview()) << "the map's overview picture loads";
    RunFrames(4);
    window->Update(0);
    const MinimapView& view = window->View();
    const CQorvuSurface& drawn = view.spriteSurface;
    const CQorvuSurface& base = view.baseSurface;
    auto differs = [&](int x, int y) {
        x = std::clamp(x, 0, kMinimapSide - 1);
        y = std::clamp(y, 0, kMinimapSide - 1);
        return drawn.Pixels()[y * drawn.Pitch() + x] != base.Pixels()[y * base.Pitch() + x];
    };
    // Each shown unit's dot is at its leader's place.
    int dots = 0;
    for (int slot : {0, 1}) {
        const CUnitFormation& u = GetBattleUnitManager()->units[slot];
        FieldPoint m;
        ScreenToMinimap(m, BattlePosToScreen(u.leaderSoldier->position).point);
        EXPECT_TRUE(differs(m.x, m.y)) << "unit " << slot << " at " << m.x << "," << m.y;
        ++dots;
    }
    EXPECT_EQ(dots, 2);
    // Far from the units, the headquarters and the view frame the overview is as loaded: a corner
    // the frame does not reach is untouched unless something stands there.
    int changed = 0;
    for (int y = 0; y < kMinimapSide; ++y) {
        for (int x = 0; x < kMinimapSide; ++x) {
            changed += differs(x, y) ? 1 : 0;
        }
    }
    EXPECT_GT(changed, 0);
    EXPECT_LT(changed, kMinimapSide * kMinimapSide / 8) << "marks, not a repainted map";
}

TEST_F(BattleLooksTest, ZoomSwitchMovesThePictureSheetsAndBanners)
{
    CentreOnUnit(0);
    RunFrames(20);
    ToggleBattleViewMode(GetBattleState());
    RunFrames(2);
    const BattleMapView& view = GetBattleMapView();
    EXPECT_EQ(view.zoomLevel, 1);
    EXPECT_EQ(view.sprites[0]->m_desc.source, view.pictures[1]);
    EXPECT_EQ(view.sprites[0]->m_w, GetMapPixelWidth(1));
    EXPECT_EQ(GetBattleBanners()->GetCurrentSize(), 1);
    const CUnitFormation& u = GetBattleUnitManager()->units[0];
    for (int i = 0; i < GetSoldierFiguresCount(0); ++i) {
        const CSoldierFigures* f = GetSoldierFigures(0, i);
        if (f->GetSoldier() == u.leaderSoldier) {
            // The reduced sheet of the leader's camp colour.
            EXPECT_EQ(f->Figure(0).body.m_desc.source,
                      GetUnitEffectPicture(0, SoldierSheetIndex(kSoldierLeaderType, 1, CampColourOfSlot(0))));
        }
    }
}

} // namespace

namespace {

TEST(MinimapGeometry, PicturePointsPinToTheMinimapAndBack)
{
    ResetMapView(640, 480);
    struct Case {
        PicturePoint picture;
        FieldPoint minimap;
    };
    const Case cases[] = {
        {{304, 580}, {0, 0}},                   // the covered rectangle's corner
        {{304 + 2508, 580 + 1653}, {192, 192}}, // its far corner, before any clamping
        {{304 + 1254, 580 + 826}, {96, 95}},    // 826 x 192 / 1653 = 95.9, truncated
        {{0, 0}, {-23, -67}},                   // outside: truncated toward zero
    };
    for (const Case& c : cases) {
        FieldPoint m{-1, -1};
        PictureToMinimap(c.picture, m);
        EXPECT_EQ(m.x, c.minimap.x) << c.picture.x;
        EXPECT_EQ(m.y, c.minimap.y) << c.picture.y;
    }
    MinimapView view;
    ConstructMinimapView(view);
    view.x = 44;
    view.y = 29;
    PicturePoint p;
    MinimapToPicture(view, p, FieldPoint{0, 100}); // left of the minimap
    EXPECT_EQ(p.x, 304);
    MinimapToPicture(view, p, FieldPoint{44 + 192 + 50, 29 + 192});
    EXPECT_EQ(p.x, 304 + 2508);
    EXPECT_EQ(p.y, 580 + 1653);
    EXPECT_EQ(IsPointOnMinimap(view, FieldPoint{44 + 192, 29}), 1); // edges included
    EXPECT_EQ(IsPointOnMinimap(view, FieldPoint{44 + 193, 29}), 0);
}

TEST(SoldierLooks, SheetsFiguresAndNameCharacters)
{
    EXPECT_EQ(SoldierSheetIndex(0, 0, 0), 0);
    EXPECT_EQ(SoldierSheetIndex(5, 1, 3), 47);
    EXPECT_EQ(SoldierSheetIndex(9, 0, 7), 43); // clamped into the table
    EXPECT_EQ(SoldierFigureOffset(1, 0), (BattlePoint{0, 0}));
    EXPECT_EQ(SoldierFigureOffset(3, 0), (BattlePoint{-20480, 0}));
    EXPECT_EQ(SoldierFigureOffset(3, 2), (BattlePoint{20480, -20480}));
    char c[4];
    FirstNameCharacter("表示", c); // a lead byte and a trail byte of 0x5C
    EXPECT_EQ(std::string(c), std::string("表"));
    FirstNameCharacter("Ab", c);
    EXPECT_EQ(std::string(c), "A");
    FirstNameCharacter(nullptr, c);
    EXPECT_EQ(c[0], 0);
}

// The core of each plate (16 pixels in from each edge) is kept clear of the other plates.
bool PlatesClear(const std::vector<FieldPoint>& p)
{
    for (size_t l = 0; l < p.size(); ++l) {
        for (size_t m = 0; m < p.size(); ++m) {
            const int ax = p[l].x - 30, ay = p[l].y + 10;
            const int bx = p[m].x - 30 + 16, by = p[m].y + 10 + 16;
            if (l != m && ax < bx + kLabelWidth - 32 && bx < ax + kLabelWidth && ay < by + kLabelHeight - 32 &&
                by < ay + kLabelHeight) {
                return false;
            }
        }
    }
    return true;
}

TEST(UnitLabels, LabelsStandingOnOneAnotherAreMovedApart)
{
    struct Case {
        const char* what;
        std::vector<FieldPoint> at;
        int moves;
    };
    const Case kCases[] = {
        {"far apart", {{100, 100}, {300, 100}}, 0},
        {"touching at the ends only", {{100, 100}, {200, 100}}, 0},
        {"one a little lower", {{100, 100}, {110, 110}}, 1},
        {"on the same spot", {{100, 100}, {100, 100}}, 1},
        {"three on one spot", {{100, 100}, {100, 100}, {100, 100}}, 3},
    };
    for (const Case& c : kCases) {
        std::vector<FieldPoint> p = c.at;
        const int moves = ResolveLabelOverlaps(p.data(), int(p.size()));
        EXPECT_EQ(moves, c.moves) << c.what;
        EXPECT_TRUE(PlatesClear(p)) << c.what;
        for (size_t i = 0; i < p.size(); ++i) {
            EXPECT_EQ(p[i].x, c.at[i].x) << c.what << ": labels move up or down only";
        }
    }
    // A crowd with no room between its plates gives up after 256 moves.
    std::vector<FieldPoint> crowd = {{100, 100}, {104, 102}, {98, 97}, {101, 100}, {120, 105}};
    EXPECT_LE(ResolveLabelOverlaps(crowd.data(), int(crowd.size())), 256);
    // The higher of two goes over the other, clear of it by two pixels.
    std::vector<FieldPoint> two = {{100, 110}, {100, 100}};
    ResolveLabelOverlaps(two.data(), 2);
    EXPECT_EQ(two[0].y, 110);
    EXPECT_EQ(two[1].y, 110 - kLabelHeight - 2);
}

// A label hanging below its leader is pushed further down, one hanging above further up; no label
// keeps off the focused unit's, and every label keeps off the cores of the shown windows.
TEST(UnitLabels, OverlapsFollowTheLabelsDirectionSkipTheFocusedOneAndKeepOffWindows)
{
    struct Case {
        const char* what;
        std::vector<FieldPoint> at;
        std::vector<bool> down;
        int ignored;
        std::vector<Rect> windows;
        std::vector<int> y; // where each stands after
    };
    const Case kCases[] = {
        {"above: the first goes over", {{100, 100}, {100, 100}}, {false, false}, -1, {}, {58, 100}},
        {"below and no higher: under", {{100, 100}, {100, 100}}, {true, false}, -1, {}, {126, 100}},
        {"below but higher: still over", {{100, 90}, {100, 100}}, {true, false}, -1, {}, {58, 100}},
        {"the focused one is not kept off", {{100, 100}, {100, 100}}, {false, false}, 0, {}, {58, 100}},
        {"the focused one keeps off the rest", {{100, 100}, {100, 100}}, {false, false}, 1, {}, {100, 58}},
        {"a window: over it", {{100, 100}}, {false}, -1, {{40, 100, 200, 100}}, {48}},
        {"a window, hanging below: under it", {{100, 120}}, {true}, -1, {{40, 100, 200, 100}}, {176}},
        {"a window at the top: under it, on screen", {{100, 20}}, {false}, -1, {{40, 0, 200, 100}}, {76}},
        {"a window's rim may be overlapped", {{100, 100}}, {false}, -1, {{40, 144, 200, 100}}, {100}},
        {"a hidden window (no size) is no obstacle", {{100, 100}}, {false}, -1, {{40, 100, 0, 0}}, {100}},
    };
    for (const Case& c : kCases) {
        std::vector<FieldPoint> p = c.at;
        std::unique_ptr<bool[]> down(new bool[c.down.size()]);
        std::copy(c.down.begin(), c.down.end(), down.get());
        ResolveLabelOverlaps(p.data(), int(p.size()), down.get(), c.ignored, c.windows.data(),
                             int(c.windows.size()));
        for (size_t i = 0; i < p.size(); ++i) {
            EXPECT_EQ(p[i].y, c.y[i]) << c.what << ": label " << i;
            EXPECT_EQ(p[i].x, c.at[i].x) << c.what;
            for (const Rect& w : c.windows) {
                const Rect plate{p[i].x - 30, p[i].y + 10, kLabelWidth, kLabelHeight};
                const Rect core{w.x + 16, w.y + 16, w.w - 32, w.h - 32};
                EXPECT_FALSE(core.w > 0 && core.h > 0 && plate.x < core.x + core.w && core.x < plate.x + plate.w &&
                             plate.y < core.y + core.h && core.y < plate.y + plate.h)
                    << c.what;
            }
        }
    }
    // Hemmed in between a window and a crowd it gives up after 256 moves.
    std::vector<FieldPoint> crowd = {{100, 100}, {100, 100}, {100, 60}};
    const Rect wall{0, 0, 400, 400};
    EXPECT_LE(ResolveLabelOverlaps(crowd.data(), 3, nullptr, -1, &wall, 1), 256);
}

TEST(UnitLabels, TroopsOrALeaderAlonesMoraleInTenths)
{
    struct Case {
        bool leaderOnly;
        int troops, morale, shown;
    };
    constexpr Case kCases[] = {
        {false, 4000, 500, 4000}, {false, 0, 500, 0}, {true, 0, 999, 99}, {true, 0, 5, 1}, // never below 1
    };
    for (const Case& c : kCases) {
        auto u = std::make_unique<CUnitFormation>();
        u->flags = c.leaderOnly ? uint32_t(kUnitLeaderOnly) : 0u;
        u->troops = c.troops;
        u->morale = c.morale;
        EXPECT_EQ(UnitLabelNumber(*u), c.shown) << c.troops << " " << c.morale;
    }
}

// The labels' pulses rise by the frame time to their tops (1000, and 400 for the quick blink), turn
// and fall to 0, and rise again; a negative frame time steps nothing; a new battle starts them over.
TEST(UnitLabels, ThePulsesRiseToTheirTopsFallAndRiseAgain)
{
    InitLabelPulse();
    struct Step {
        int32_t time;
        int32_t pulse, pulseRising, blink, blinkRising;
    };
    constexpr Step kSteps[] = {
        {300, 300, 1, 300, 1}, {150, 450, 1, 400, 0}, {350, 800, 1, 50, 0},  {100, 900, 1, 0, 1},
        {100, 1000, 0, 100, 1}, {-50, 1000, 0, 100, 1}, {0, 1000, 0, 100, 1}, {1000, 0, 1, 400, 0},
        {5000, 1000, 0, 0, 1},
    };
    for (const Step& s : kSteps) {
        StepLabelPulse(s.time);
        EXPECT_EQ(GetLabelPulse().value, s.pulse) << s.time;
        EXPECT_EQ(GetLabelPulse().rising, s.pulseRising) << s.time;
        EXPECT_EQ(GetLabelBlinkPulse().value, s.blink) << s.time;
        EXPECT_EQ(GetLabelBlinkPulse().rising, s.blinkRising) << s.time;
    }
    EXPECT_EQ(GetLabelPulse().maximum, 1000);
    EXPECT_EQ(GetLabelBlinkPulse().maximum, 400);
    GetSelectionPulse().value = 150;
    InitLabelPulse();
    for (const PulseCounter* p : {&GetLabelPulse(), &GetLabelBlinkPulse(), &GetSelectionPulse()}) {
        EXPECT_EQ(p->value, 0);
        EXPECT_EQ(p->rising, 1);
    }
    EXPECT_EQ(GetSelectionPulse().maximum, 200);
}

// Where a label stands plainly over its leader and how fast it glides, by the label display.
TEST(UnitLabels, TheLabelDisplaySetsThePlainPlaceAndTheGlide)
{
    struct Case {
        int setting;
        FieldPoint plain;
        int cap;
    };
    constexpr Case kCases[] = {{kLabelDisplayOff, {184, 202}, 92},
                               {kLabelDisplayNormal, {184, 222}, 92},
                               {kLabelDisplayQuick, {184, 222}, 95},
                               {-1, {184, 222}, 92},
                               {3, {184, 222}, 92}};
    for (const Case& c : kCases) {
        SetLabelDisplaySetting(c.setting);
        const FieldPoint p = PlainLabelPosition(FieldPoint{200, 300});
        EXPECT_EQ(p.x, c.plain.x) << c.setting;
        EXPECT_EQ(p.y, c.plain.y) << c.setting;
        EXPECT_EQ(LabelGlideCap(), c.cap) << c.setting;
    }
    SetLabelDisplaySetting(kLabelDisplayNormal);
}

// The units' order for their labels: as they come, those of a leader alone after all the others.
TEST(UnitLabels, LeadersAloneAreOrderedAfterTheOthersKeepingTheirOrder)
{
    std::vector<std::unique_ptr<CUnitFormation>> units;
    constexpr bool kAlone[] = {true, false, true, false, false, true};
    std::vector<const CUnitFormation*> order;
    for (bool alone : kAlone) {
        units.push_back(std::make_unique<CUnitFormation>());
        units.back()->flags = alone ? uint32_t(kUnitLeaderOnly) : 0u;
        order.push_back(units.back().get());
    }
    OrderUnitsForLabels(order.data(), int(order.size()));
    const std::vector<const CUnitFormation*> expected = {units[1].get(), units[3].get(), units[4].get(),
                                                         units[0].get(), units[2].get(), units[5].get()};
    EXPECT_EQ(order, expected);
    OrderUnitsForLabels(order.data(), 0); // nothing to order
    EXPECT_EQ(order, expected);
}

} // namespace

// ---- The sight overlay over the drawn battle.

class SightOverlayLooksTest : public BattleLooksTest {
protected:
    // Every pixel of the screen that no sprite covers is the map's pixel through the overlay.
    int PixelsOffTheOverlay() const
    {
        const std::vector<Rect> rects = DrawnRects();
        const int w = m_display->GetScreenWidth(), h = m_display->GetScreenHeight();
        int wrong = 0;
        for (int y = 0; y < h; y += 3) {
            for (int x = 0; x < w; x += 3) {
                if (std::none_of(rects.begin(), rects.end(), [&](const Rect& r) { return Inside(r, x, y); })) {
                    wrong += BackPixel(x, y) != MapPixelAt(x, y) ? 1 : 0;
                }
            }
        }
        return wrong;
    }
    // A screen point of no sprite whose darkness is the one asked for; {-1, -1} when none.
    FieldPoint FindUncovered(int darkness) const
    {
        const std::vector<Rect> rects = DrawnRects();
        const int w = m_display->GetScreenWidth(), h = m_display->GetScreenHeight();
        for (int y = 0; y < h; y += 4) {
            for (int x = 0; x < w; x += 4) {
                if (GetViewSprite().DarknessAt(x, y) == darkness &&
                    std::none_of(rects.begin(), rects.end(), [&](const Rect& r) { return Inside(r, x, y); })) {
                    return FieldPoint{x, y};
                }
            }
        }
        return FieldPoint{-1, -1};
    }
    // Looks at the picture's corner farthest from the viewing side's units.
    void LookAwayFromTheUnits()
    {
        const BattleMapView& view = GetBattleMapView();
        const FieldPoint u = LeaderOnScreen(0);
        const int ux = u.x - view.origin.x, uy = u.y - view.origin.y;
        SetCameraPosition(ux < view.pictureWidth / 2 ? view.pictureWidth : 0, uy < view.pictureHeight / 2 ? view.pictureHeight : 0);
    }
};

TEST_F(SightOverlayLooksTest, WhatNoUnitSeesIsDarkenedTowardBlackAndAUnitsSurroundingsAreNot)
{
    const CQorvuViewSprite& sight = GetViewSprite();
    ASSERT_TRUE(sight.IsAttached());
    ASSERT_TRUE(sight.IsInTree());
    EXPECT_EQ(sight.m_priority, kSightOverlayPriority) << "over the map, under the soldiers' shadows and bodies";
    CentreOnUnit(0);
    RunFrames(4);
    const CUnitFormation& u = GetBattleUnitManager()->units[0];
    ASSERT_GT(u.sight, 100) << "a unit of the default data has a fully lit core";
    const FieldPoint at = LeaderOnScreen(0);
    EXPECT_EQ(sight.DarknessAt(at.x, at.y), 0) << "the leader stands in his own light";
    EXPECT_EQ(sight.HighlightAt(at.x, at.y), 0) << "no unit is focused";
    const FieldPoint lit = FindUncovered(0);
    ASSERT_GE(lit.x, 0);
    EXPECT_EQ(BackPixel(lit.x, lit.y), RawMapPixelAt(lit.x, lit.y)) << "in sight the map is as drawn";
    EXPECT_EQ(PixelsOffTheOverlay(), 0);

    LookAwayFromTheUnits();
    RunFrames(1);
    const FieldPoint dark = FindUncovered(128);
    ASSERT_GE(dark.x, 0) << "far from every unit";
    const uint32_t raw = RawMapPixelAt(dark.x, dark.y);
    const uint32_t seen = BackPixel(dark.x, dark.y);
    for (int shift : {0, 8, 16}) {
        EXPECT_EQ((seen >> shift) & 0xFFu, (((raw >> shift) & 0xFFu) * 128u) >> 8) << "half way to black, channel " << shift;
    }
    EXPECT_EQ(PixelsOffTheOverlay(), 0);
}

TEST_F(SightOverlayLooksTest, AWholeSightPlanOrABattleWithoutThePlayersArmyDarkensNothing)
{
    LookAwayFromTheUnits();
    RunFrames(1);
    ASSERT_GE(FindUncovered(128).x, 0);
    BattleState& s = m_scene->State();
    const int plan = s.activePlan[0];
    const int army = s.playerArmy;
    for (int k = 0; k < 2; ++k) {
        s.activePlan[0] = k == 0 ? 11 : plan;
        s.planTimeLeft[0] = s.planDuration[0] = 600'000; // the plan lasts through the frames
        s.playerArmy = k == 0 ? army : -1;
        RunFrames(1);
        const int w = m_display->GetScreenWidth(), h = m_display->GetScreenHeight();
        int darkened = 0;
        for (int y = 0; y < h; y += 8) {
            for (int x = 0; x < w; x += 8) {
                darkened += GetViewSprite().DarknessAt(x, y) != 0 ? 1 : 0;
            }
        }
        EXPECT_EQ(darkened, 0) << (k == 0 ? "secret plan 11" : "no player army");
        EXPECT_EQ(PixelsOffTheOverlay(), 0);
    }
    s.activePlan[0] = plan;
    s.playerArmy = army;
}

TEST_F(SightOverlayLooksTest, TheFocusedUnitsTacticAreaCarriesTheHighlightWithASoftEdge)
{
    BattleUnitManager* m = GetBattleUnitManager();
    // The first unit's leader's tactic reaches an area 300 along his facing, 250 across, 200 ahead.
    const int slot = 0;
    const int tactic = m->units[slot].GetLeaderTactic();
    ASSERT_GE(tactic, 0);
    GetGameData()->CTacticsElement::SetCount(tactic + 1); // the small world loads no tactics
    CTactics* t = GetGameData()->GetTactics(tactic);
    ASSERT_NE(t, nullptr);
    t->SetAreaHeight(300);
    t->SetAreaWidth(250);
    t->SetAreaDistance(200);
    CentreOnUnit(slot);
    m->hoveredUnit = &m->units[slot];
    RunFrames(40); // faded in: the caps follow the unit's alpha
    ASSERT_EQ(m->units[slot].alpha, 255);
    const CQorvuViewSprite& sight = GetViewSprite();
    ASSERT_TRUE(sight.GetEllipse().present);
    const int w = m_display->GetScreenWidth(), h = m_display->GetScreenHeight();
    int strongest = 0, edge = 0, none = 0;
    for (int y = 0; y < h; y += 4) {
        for (int x = 0; x < w; x += 4) {
            const int k = sight.HighlightAt(x, y);
            strongest = std::max(strongest, k);
            edge += k > 32 && k < 100 ? 1 : 0;
            none += k == 0 ? 1 : 0;
        }
    }
    EXPECT_GE(strongest, 120) << "the area's ring is lit";
    EXPECT_GT(edge, 10) << "the light fades toward the area's edge";
    EXPECT_GT(none, 0) << "outside the area nothing is lit";
    EXPECT_EQ(PixelsOffTheOverlay(), 0);

    m->hoveredUnit = nullptr;
    RunFrames(1);
    EXPECT_FALSE(sight.GetEllipse().present);
    EXPECT_EQ(sight.HighlightAt(w / 2, h / 2), 0);
}

TEST_F(SightOverlayLooksTest, AScrollCopiesOnlyTheNewStripAndMatchesAFullRefresh)
{
    CentreOnUnit(0);
    RunFrames(1);
    const CQorvuViewSprite& sight = GetViewSprite();
    const BattleMapView& view = GetBattleMapView();
    const int w = m_display->GetScreenWidth(), h = m_display->GetScreenHeight();
    struct Step {
        int dx, dy;
    };
    constexpr Step kSteps[] = {{1, 0}, {0, 1}, {-3, 0}, {5, -2}};
    for (const Step& step : kSteps) {
        const PicturePoint before = view.scroll;
        SetCameraPosition(GetBattleCamera().x + step.dx, GetBattleCamera().y + step.dy);
        host::headless::AdvanceClock(16);
        BattleFrameStep(0);
        const int dx = std::abs(view.scroll.x - before.x), dy = std::abs(view.scroll.y - before.y);
        ASSERT_EQ(dx, std::abs(step.dx));
        ASSERT_EQ(dy, std::abs(step.dy));
        EXPECT_EQ(sight.GetCache().CopiedLastRefresh(), dx * h + dy * w - dx * dy) << step.dx << "," << step.dy;
        SightCache full;
        ASSERT_EQ(full.Resize(w, h), 1);
        full.Refresh(GetMapSightPicture(view.zoomLevel), view.scroll.x, view.scroll.y, 1);
        int differing = 0;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const SightPoint a = sight.GetCache().At(view.scroll.x + x, view.scroll.y + y);
                const SightPoint b = full.At(view.scroll.x + x, view.scroll.y + y);
                differing += a.x != b.x || a.y != b.y ? 1 : 0;
            }
        }
        EXPECT_EQ(differing, 0) << step.dx << "," << step.dy;
    }
    // A zoom switch rebuilds the whole window.
    ToggleBattleViewMode(&m_scene->State());
    host::headless::AdvanceClock(16);
    BattleFrameStep(0);
    EXPECT_EQ(sight.GetCache().CopiedLastRefresh(), std::min(w, GetMapPixelWidth(1)) * std::min(h, GetMapPixelHeight(1)));
}

TEST_F(SightOverlayLooksTest, WithoutRoomForItsBuffersOrWhileTheCouncilRunsTheBattleIsSeenUndarkened)
{
    LookAwayFromTheUnits();
    RunFrames(1);
    const FieldPoint dark = FindUncovered(128);
    ASSERT_GE(dark.x, 0);
    ASSERT_NE(BackPixel(dark.x, dark.y), RawMapPixelAt(dark.x, dark.y));

    // The council stands over the battle: off, then on again.
    SetViewSpriteEnabled(0);
    RunFrames(1);
    EXPECT_FALSE(GetViewSprite().IsVisible());
    EXPECT_EQ(BackPixel(dark.x, dark.y), RawMapPixelAt(dark.x, dark.y));
    SetViewSpriteEnabled(1);
    RunFrames(1);
    EXPECT_NE(BackPixel(dark.x, dark.y), RawMapPixelAt(dark.x, dark.y));

    // A heap too small for the cache: no overlay, and the battle goes on.
    std::vector<uint8_t> small(1u << 20);
    ovgl::CMemoryAllocator tiny;
    tiny.Initialize(small.data(), small.size(), 4, 4, 16);
    EXPECT_EQ(AttachViewSprite(&tiny), 0);
    EXPECT_FALSE(GetViewSprite().IsInTree());
    EXPECT_EQ(tiny.CountUsedBlocks(), 0) << "what it took is given back";
    RunFrames(1);
    EXPECT_EQ(BackPixel(dark.x, dark.y), RawMapPixelAt(dark.x, dark.y));
    EXPECT_EQ(PixelsOffTheOverlay(), 0);
    tiny.DetachBlock();
}

TEST_F(SightOverlayLooksTest, ANewScreenSizeAttachesItAgainAtThatSize)
{
    const int w = m_display->GetScreenWidth(), h = m_display->GetScreenHeight();
    LookAwayFromTheUnits();
    RunFrames(1);
    m_display->SetScreenSize(w - 160, h - 120);
    RelayoutBattleWindows();
    const CQorvuViewSprite& sight = GetViewSprite();
    EXPECT_TRUE(sight.IsAttached());
    EXPECT_TRUE(sight.IsInTree());
    EXPECT_EQ(sight.m_w, w - 160);
    RunFrames(1);
    EXPECT_EQ(sight.GetCache().CopiedLastRefresh(), (w - 160) * (h - 120)) << "the whole new window";
    m_display->SetScreenSize(w, h);
    RelayoutBattleWindows();
}

TEST_F(SightOverlayLooksTest, TheSse2PassGivesThePortableValuesWithinTheirLowestBits)
{
    if (GetSimdLevel() != SimdLevel::Sse2) {
        GTEST_SKIP() << "no SSE2 here";
    }
    BattleUnitManager* m = GetBattleUnitManager();
    const int tactic = m->units[0].GetLeaderTactic();
    ASSERT_GE(tactic, 0);
    GetGameData()->CTacticsElement::SetCount(tactic + 1);
    CTactics* t = GetGameData()->GetTactics(tactic);
    t->SetAreaHeight(300);
    t->SetAreaWidth(250);
    t->SetAreaDistance(200);
    m->hoveredUnit = &m->units[0];
    CentreOnUnit(0);
    RunFrames(40);
    const CQorvuViewSprite& sight = GetViewSprite();
    const int w = m_display->GetScreenWidth(), h = m_display->GetScreenHeight();
    std::vector<int> portable;
    std::vector<uint32_t> portablePixels;
    CQorvuViewSprite::AllowSse2(false);
    RunFrames(0);
    for (int y = 0; y < h; y += 4) {
        for (int x = 0; x < w; x += 4) {
            portable.push_back(sight.DarknessAt(x, y));
            portable.push_back(sight.HighlightAt(x, y));
        }
    }
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            portablePixels.push_back(BackPixel(x, y));
        }
    }
    CQorvuViewSprite::AllowSse2(true);
    RunFrames(0);
    size_t i = 0;
    int apart = 0, same = 0, partial = 0;
    for (int y = 0; y < h; y += 4) {
        for (int x = 0; x < w; x += 4, i += 2) {
            const int dm = std::abs(sight.DarknessAt(x, y) - portable[i]);
            const int dk = std::abs(sight.HighlightAt(x, y) - portable[i + 1]);
            apart += dm > 1 || dk > 1 ? 1 : 0;
            same += dm == 0 && dk == 0 ? 1 : 0;
            partial += portable[i] > 0 && portable[i] < 128 ? 1 : 0;
        }
    }
    EXPECT_EQ(apart, 0) << "darkness and highlight differ by more than one";
    EXPECT_GT(partial, 0) << "the light's soft edge is on screen";
    EXPECT_GT(same * 10, int(portable.size() / 2) * 9) << "most blocks agree exactly";
    int channelsApart = 0;
    i = 0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x, ++i) {
            const uint32_t a = portablePixels[i], b = BackPixel(x, y);
            for (int shift = 0; shift < 32; shift += 8) {
                channelsApart += std::abs(int((a >> shift) & 0xFFu) - int((b >> shift) & 0xFFu)) > 2 ? 1 : 0;
            }
        }
    }
    EXPECT_EQ(channelsApart, 0);
    m->hoveredUnit = nullptr;
}

// A selected unit of the player's shows where its last order sends it and at most ten turns of the
// route the player drew; a second selected unit sent to the same point does not show it again, and
// nothing shows once the unit is no longer selected.
TEST_F(BattleLooksTest, ASelectedUnitShowsItsGoalAndTheTurnsOfItsRoute)
{
    CentreOnUnit(0);
    RunFrames(2);
    ASSERT_NE(GetRouteMarker(0, -1), nullptr);
    ASSERT_NE(GetRouteMarker(1, -1), nullptr);
    EXPECT_EQ(GetRouteMarker(0, 10), nullptr);
    EXPECT_FALSE(GetRouteMarker(0, -1)->IsVisible());
    const BattlePoint at{GetBattleUnitManager()->units[0].position.x + 150 * 1024,
                         GetBattleUnitManager()->units[0].position.y};
    for (int slot : {0, 1}) {
        CUnitFormation& v = GetBattleUnitManager()->units[slot];
        v.orderGoalPoint = at;
        v.flags |= kUnitHasOrderGoal;
        v.interfaceFlags |= kUiSelected;
    }
    RunFrames(1);
    // One of the two keeps the goal; the other's markers stay hidden.
    const bool firstShares = (GetBattleUnitManager()->units[0].flags & kUnitSharedGoal) != 0;
    ASSERT_NE(firstShares, (GetBattleUnitManager()->units[1].flags & kUnitSharedGoal) != 0);
    const int keeper = firstShares ? 1 : 0;
    CUnitFormation& u = GetBattleUnitManager()->units[keeper];
    EXPECT_FALSE(GetRouteMarker(1 - keeper, -1)->IsVisible()) << "the second unit to the same point shows none";
    const CImageSprite& goal = *GetRouteMarker(keeper, -1);
    ASSERT_TRUE(goal.IsVisible());
    const int plainLook = goal.m_desc.srcX;
    ASSERT_NE(u.playerRoute, nullptr);
    for (int i = 0; i < 12; ++i) {
        PushPathPosition(*u.playerRoute, BattlePoint{u.position.x + i * 10 * 1024, u.position.y + 40 * 1024}, at);
    }
    u.flags |= kUnitHasPlayerRoute;
    RunFrames(1);
    const FieldPoint p = BattlePosToScreen(at).point;
    EXPECT_EQ(goal.m_x, p.x - 27);
    EXPECT_EQ(goal.m_y, p.y - 74);
    EXPECT_EQ(goal.m_w, 54);
    EXPECT_EQ(goal.m_desc.srcW, 54);
    const PathNode* node = FirstPathNode(*u.playerRoute);
    for (int i = 0; i < 10; ++i, node = node->next) {
        SCOPED_TRACE(i);
        const CImageSprite& leg = *GetRouteMarker(keeper, i);
        ASSERT_TRUE(leg.IsVisible());
        const FieldPoint q = BattlePosToScreen(node->position).point;
        EXPECT_EQ(leg.m_x, q.x - 27);
        EXPECT_EQ(leg.m_y, q.y - 74);
    }
    // Sent against the enemy camp, the goal takes the other look and stands on the camp.
    u.orderGoalObject = GetBattleField().GetHeadquartersObject(1);
    RunFrames(1);
    BattlePoint camp;
    u.orderGoalObject->GetPosition(&camp);
    EXPECT_EQ(goal.m_desc.srcX, plainLook + 54);
    EXPECT_EQ(goal.m_x, BattlePosToScreen(camp).point.x - 27);
    u.interfaceFlags &= ~uint32_t(kUiSelected);
    RunFrames(1);
    EXPECT_FALSE(goal.IsVisible());
    EXPECT_FALSE(GetRouteMarker(keeper, 0)->IsVisible());
}

// Over a leader the player sees loops what ails or helps his unit: confusion first, then a
// strengthening (here a friendly tactic's effect); each stops when its reason is gone.
TEST_F(BattleLooksTest, AStatusAnimationLoopsOverTheLeaderWhileItsReasonLasts)
{
    const TestEffectPools effects;
    ASSERT_TRUE(effects.made);
    CentreOnUnit(0);
    RunFrames(4);
    CUnitFormation& u = GetBattleUnitManager()->units[0];
    EXPECT_EQ(GetStatusAnimation(0), nullptr);
    u.flags |= kUnitConfused;
    u.confusionTime = 60'000;
    RunFrames(2);
    const CEffectAnime* e = GetStatusAnimation(0);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->m_kind, 7);
    EXPECT_NE(e->m_loop, 0);
    constexpr int kRally = 3;
    InstallTestTactics();
    WriteTestTactic(kRally, 0, 30, 400, 60'000, 0);
    ASSERT_GE(ApplyTacticEffect(u, u, kRally), 0);
    RunFrames(2);
    ASSERT_NE(GetStatusAnimation(0), nullptr);
    EXPECT_EQ(GetStatusAnimation(0)->m_kind, 7) << "confusion comes first";
    u.flags &= ~uint32_t(kUnitConfused);
    u.confusionTime = 0;
    RunFrames(2);
    ASSERT_NE(GetStatusAnimation(0), nullptr);
    EXPECT_EQ(GetStatusAnimation(0)->m_kind, 2);
    EXPECT_NE(u.flags & kUnitBuffAnimation, 0u);
    EndAllTacticEffects(u);
    RunFrames(2);
    EXPECT_EQ(GetStatusAnimation(0), nullptr);
    ReleaseBattleScene(); // its looks stop what they still hold before the pools go
}

// A unit fighting for more than two seconds keeps its label off the side it fights on; it keeps
// that place while the fight goes on and stands over its leader again once the fight is over.
TEST_F(BattleLooksTest, ALabelStandsOffTheSideOfALongFight)
{
    ShowBattleHud(0); // on this small screen the windows would push the label about
    CentreOnUnit(0);
    RunFrames(4);
    CUnitFormation& u = GetBattleUnitManager()->units[0];
    CUnitFormation& foe = GetBattleUnitManager()->units[16];
    const CUnitLabel* label = GetUnitLabel(0);
    ASSERT_NE(label, nullptr);
    ASSERT_TRUE(label->IsShown());
    const FieldPoint plain = label->GetPosition();
    EXPECT_FALSE(label->PointsDown()) << "a plain label hangs above its leader";
    u.actionStates.Push(kActionFightUnit, nullptr, nullptr, &foe);
    u.engagementTime = 1000;
    UpdateBattleLooks();
    EXPECT_EQ(label->GetTarget().x, plain.x) << "a fight of a second leaves it over the leader";
    u.engagementTime = 2100;
    UpdateBattleLooks();
    BattlePoint d{foe.Position().x - u.leaderSoldier->previousPosition.x,
                  foe.Position().y - u.leaderSoldier->previousPosition.y};
    BattlePoint unit;
    SetVectorLength(d, &unit, 32768);
    const FieldPoint anchor{plain.x + 16, plain.y + 78};
    const FieldPoint aimed = AimedLabelPosition(anchor, unit);
    EXPECT_EQ(label->GetTarget().x, aimed.x);
    EXPECT_EQ(label->GetTarget().y, aimed.y);
    EXPECT_NE(aimed.x, plain.x);
    EXPECT_EQ(label->PointsDown(), aimed.y > plain.y);
    // It glides there: a 50 ms frame takes it half the way, and it arrives in a few frames.
    const FieldPoint half = label->GetPosition();
    EXPECT_EQ(half.x, plain.x + (aimed.x - plain.x) / 2);
    EXPECT_EQ(half.y, plain.y + (aimed.y - plain.y) / 2);
    u.actionStates.Pop();
    u.engagementTime = 1500; // disengaging: the aim stays
    for (int i = 0; i < 12; ++i) {
        UpdateBattleLooks();
    }
    EXPECT_EQ(label->GetPosition().x, aimed.x);
    EXPECT_EQ(label->GetPosition().y, aimed.y);
    u.engagementTime = 0;
    UpdateBattleLooks();
    EXPECT_EQ(label->GetTarget().x, plain.x);
    EXPECT_EQ(label->GetTarget().y, plain.y);
    for (int i = 0; i < 12; ++i) {
        UpdateBattleLooks();
    }
    EXPECT_EQ(label->GetPosition().x, plain.x);
    EXPECT_EQ(label->GetPosition().y, plain.y);
}

// From the battle's first frame a label waits for its leader's figure: shown at all, it stands
// over him at once instead of gliding in from where a figure not yet laid out would put it.
TEST_F(BattleLooksTest, ALabelFirstStandsOverItsLeaderOnceHisFigureIsLaidOut)
{
    ShowBattleHud(0);
    CentreOnUnit(0);
    const CUnitFormation& u = GetBattleUnitManager()->units[0];
    const CUnitLabel* label = GetUnitLabel(0);
    ASSERT_NE(label, nullptr);
    bool seen = false;
    for (int frame = 0; frame < 8; ++frame) {
        RunFrames(1);
        const CSoldierFigures* leader = nullptr;
        for (int i = 0; i < GetSoldierFiguresCount(0); ++i) {
            if (GetSoldierFigures(0, i)->GetSoldier() == u.leaderSoldier) {
                leader = GetSoldierFigures(0, i);
            }
        }
        ASSERT_NE(leader, nullptr);
        if (!label->IsShown()) {
            EXPECT_FALSE(seen) << "frame " << frame << ": once shown it stays";
            continue;
        }
        EXPECT_TRUE(leader->IsLaidOut()) << "frame " << frame;
        EXPECT_EQ(label->GetPosition().x, leader->Figure(0).anchor.x - 16) << "frame " << frame;
        EXPECT_EQ(label->GetPosition().y, label->GetTarget().y) << "frame " << frame;
        seen = true;
    }
    EXPECT_TRUE(seen);
}

// A label glides toward where it is aimed (the frame's milliseconds as a percentage of the way, at
// most 92), its dotted line starting from where it stood of late; a scroll takes it along at once.
TEST_F(BattleLooksTest, ALabelGlidesToItsPlaceAndJumpsWithTheScroll)
{
    ShowBattleHud(0);
    CentreOnUnit(0);
    RunFrames(4);
    CUnitLabel* label = const_cast<CUnitLabel*>(GetUnitLabel(0));
    ASSERT_NE(label, nullptr);
    ASSERT_TRUE(label->IsShown());
    const FieldPoint at = label->GetPosition();
    ASSERT_EQ(at.y, label->GetTarget().y);
    const CQorvuSprite& dot = label->GetDot(0);
    ASSERT_TRUE(dot.IsVisible());
    const int restingDot = dot.m_y;
    EXPECT_EQ(restingDot, at.y + 10 + kLabelHeight) << "the line starts at the plate's lower edge";

    label->MoveTo(FieldPoint{at.x, at.y - 100}); // as an overlap would push it
    label->Glide(false, 500);
    label->Show();
    EXPECT_EQ(label->GetPosition().y, at.y - 92) << "never more than 92 percent in one frame";
    EXPECT_LT(dot.m_y, restingDot);
    EXPECT_GT(dot.m_y, at.y - 92 + 10 + kLabelHeight) << "the line lags behind the plate";
    for (int i = 0; i < 20; ++i) {
        label->Glide(false, 16);
        label->Show();
    }
    EXPECT_EQ(label->GetPosition().y, at.y - 100) << "it arrives, to the last pixel";
    EXPECT_EQ(dot.m_y, at.y - 100 + 10 + kLabelHeight) << "and its line after it";

    // A scroll of the map: the label stands over its leader at once, its line with it.
    RunFrames(20);
    const FieldPoint before = label->GetPosition();
    const PicturePoint scroll = GetBattleMapView().scroll;
    SetCameraPosition(scroll.x + 40, scroll.y + 30);
    RunFrames(1);
    const FieldPoint after = label->GetPosition();
    EXPECT_NE(after.x, before.x);
    EXPECT_EQ(after.x, label->GetTarget().x);
    EXPECT_EQ(after.y, label->GetTarget().y);
    if (dot.IsVisible()) {
        EXPECT_EQ(dot.m_y, after.y + 10 + kLabelHeight);
    }
    // Its leader beside the screen: the label is not shown; back on it, it stands over him at once.
    SetCameraPosition(scroll.x + 2000, scroll.y);
    RunFrames(1);
    EXPECT_FALSE(label->IsShown());
    EXPECT_FALSE(label->IsAimedShown());
    SetCameraPosition(scroll.x, scroll.y);
    RunFrames(1);
    EXPECT_TRUE(label->IsShown());
    EXPECT_EQ(label->GetPosition().x, label->GetTarget().x);
}

// The shown battle windows push the labels off their cores.
TEST_F(BattleLooksTest, LabelsKeepOffTheShownBattleWindows)
{
    CentreOnUnit(0);
    RunFrames(40);
    int shown = 0;
    for (int slot = 0; slot < kBattleUnitSlots; ++slot) {
        const CUnitLabel* label = GetUnitLabel(slot);
        if (label == nullptr || !label->IsShown()) {
            continue;
        }
        ++shown;
        const Rect plate = label->GetPlateRect();
        for (const CView* w : {static_cast<const CView*>(GetBattleCommandWindow(0)),
                               static_cast<const CView*>(GetBattleCommandWindow(1)),
                               static_cast<const CView*>(GetBattleMiniMapWindow()),
                               static_cast<const CView*>(GetBattleTotalWindow())}) {
            if (w == nullptr || !w->IsVisible()) {
                continue;
            }
            const FieldPoint a = w->GetAbsolutePosition();
            const Rect core{a.x + 16, a.y + 16, w->m_w - 32, w->m_h - 32};
            EXPECT_FALSE(plate.x < core.x + core.w && core.x < plate.x + plate.w && plate.y < core.y + core.h &&
                         core.y < plate.y + plate.h)
                << "label " << slot << " under a window at " << a.x << "," << a.y;
        }
    }
    EXPECT_GT(shown, 0);
}

// A unit newly under the cursor flashes its label's selection frame once with the label's own
// pulse; the frame then goes out again.
TEST_F(BattleLooksTest, ANewlyHoveredUnitsLabelFlashesItsFrameOnce)
{
    ShowBattleHud(0);
    CentreOnUnit(0);
    RunFrames(20);
    BattleUnitManager* m = GetBattleUnitManager();
    const CUnitLabel* label = GetUnitLabel(0);
    ASSERT_NE(label, nullptr);
    ASSERT_TRUE(label->IsShown());
    const CImageSprite& frame = label->GetSelectionFrame();
    ASSERT_FALSE(frame.IsVisible());
    m->hoveredUnit = &m->units[0];
    UpdateBattleLooks(); // 50 ms frames
    EXPECT_EQ(label->GetPulse(), 51);
    EXPECT_TRUE(frame.IsVisible());
    EXPECT_EQ(frame.m_desc.tint, 0x40404040u) << "neither selected nor targeted";
    EXPECT_EQ(int(frame.m_desc.alpha & 0xFF), 51 * 255 / 100);
    UpdateBattleLooks();
    EXPECT_EQ(label->GetPulse(), 100);
    for (int i = 0; i < 2; ++i) {
        UpdateBattleLooks();
    }
    EXPECT_EQ(label->GetPulse(), 0);
    EXPECT_FALSE(frame.IsVisible()) << "once only, though still hovered";
    m->hoveredUnit = nullptr;
    UpdateBattleLooks();
    EXPECT_EQ(label->GetPulse(), 0);
}

// A unit the focused unit's tactic would reach has its plate lit by the glow of its side's colour,
// blinking with the shared pulse; without the mark the plate is plain.
TEST_F(BattleLooksTest, ATacticTargetsPlateIsLitAndBlinks)
{
    ShowBattleHud(0);
    CentreOnUnit(0);
    RunFrames(20);
    CUnitFormation& u = GetBattleUnitManager()->units[0];
    const CUnitLabel* label = GetUnitLabel(0);
    ASSERT_NE(label, nullptr);
    ASSERT_TRUE(label->IsShown());
    const CQorvuSprite& lit = label->GetTacticHighlight();
    EXPECT_FALSE(lit.IsVisible());
    const Rect plate = label->GetPlateRect();
    CQorvuSurface* back = m_display->GetBackBuffer();
    const int px = plate.x + 70, py = plate.y + 36;
    auto brightness = [&] {
        back->FillRect(Rect{0, 0, back->Width(), back->Height()}, 0, kStale);
        m_display->DrawTopScreenSprites();
        const uint32_t c = back->Pixels()[py * back->Pitch() + px];
        return int(c & 0xFF) + int(c >> 8 & 0xFF) + int(c >> 16 & 0xFF);
    };
    const int plain = brightness();

    u.flags |= kUnitTacticHighlight;
    PulseCounter& pulse = GetLabelPulse();
    pulse.value = pulse.maximum / 2 - 50; // the frame steps it by 50 ms
    pulse.rising = 1;
    UpdateBattleLooks();
    ASSERT_TRUE(lit.IsVisible());
    EXPECT_EQ(lit.m_desc.op, int32_t(BlitOp::AddBlend));
    // The glow of the side's colour, scaled to three fifths (256 x 64 to 156 x 40), over the plate.
    EXPECT_EQ(lit.m_desc.source, GetLabelHighlight(0));
    EXPECT_EQ(lit.m_w, 156);
    EXPECT_EQ(lit.m_h, 40);
    EXPECT_EQ(lit.m_x + lit.m_w / 2, plate.x + plate.w / 2);
    EXPECT_EQ(lit.m_y + lit.m_h / 2, plate.y + plate.h / 2);
    const int bright = int(lit.m_desc.alpha & 0xFF);
    EXPECT_GT(bright, 100);
    EXPECT_GT(brightness(), plain) << "the plate is lit";
    pulse.value = pulse.maximum / 2 + 50;
    pulse.rising = 0; // the other half of the blink
    UpdateBattleLooks();
    EXPECT_LT(int(lit.m_desc.alpha & 0xFF), bright / 4) << "and dims with the pulse";

    u.flags &= ~uint32_t(kUnitTacticHighlight);
    UpdateBattleLooks();
    EXPECT_FALSE(lit.IsVisible());
}

// After a direction held the field every soldier starts the pose of what he does now from its
// beginning, and every label stands over its leader at once.
// A man lost falls: his fade drops by 8 on the tick he is killed, then by 4 a tick while he lies
// dead, playing the fall once, where he fell even when his place is moved; when his unit gains men
// he stands up, fading in from nothing.
TEST_F(BattleLooksTest, AFallenSoldierLiesWhereHeFellFadingUntilHisUnitGainsMen)
{
    CentreOnUnit(0);
    RunFrames(40);
    CUnitFormation& u = GetBattleUnitManager()->units[0];
    const int troops = u.troops;
    u.troops = 300;
    CUnitSoldier* fallen = nullptr;
    const CSoldierFigures* look = nullptr;
    for (int frame = 0; frame < 6 && fallen == nullptr; ++frame) {
        RunFrames(1);
        for (int i = 0; i < u.soldierCapacity; ++i) {
            if ((u.soldiers[i].flags & kSoldierKilled) != 0 && GetSoldierFigures(0, i)->GetFade().fade == 247) {
                fallen = &u.soldiers[i];
                look = GetSoldierFigures(0, i);
            }
        }
    }
    ASSERT_NE(fallen, nullptr) << "a man falls on the tick his unit loses him, his fade down by 8";
    const BattlePoint lies = look->Figure(0).point;
    RunFrames(2);
    EXPECT_NE(fallen->flags & kSoldierDead, 0u);
    EXPECT_EQ(look->GetFade().fade, 243) << "dead, he fades by 4 a tick";
    EXPECT_EQ(look->GetMotion(), kMotionFall);
    fallen->position = fallen->previousPosition = fallen->position + BattlePoint{40 * 1024, 0};
    RunFrames(10);
    EXPECT_EQ(look->GetFade().fade, 223);
    EXPECT_EQ(look->Figure(0).point, lies) << "he lies where he fell";
    const Rect lying = look->Figure(0).source;
    RunFrames(20);
    EXPECT_EQ(look->Figure(0).source.x, lying.x) << "the fall played once and rests on its last frame";
    EXPECT_EQ(look->Figure(0).source.y, lying.y);
    RunFrames(120);
    EXPECT_EQ(look->GetFade().fade, 0);
    EXPECT_FALSE(look->Figure(0).body.IsVisible());

    // While he lay his unit went back to foot (as a routed siege unit does): he stands up as foot,
    // while the men who never fell keep the look they had.
    const CSoldierFigures* standing = nullptr;
    for (int i = 0; i < u.soldierCapacity && standing == nullptr; ++i) {
        if (u.activeSoldiers.Find(&u.soldiers[i]) != nullptr && &u.soldiers[i] != u.leaderSoldier) {
            standing = GetSoldierFigures(0, i);
        }
    }
    ASSERT_NE(standing, nullptr);
    ASSERT_EQ(look->GetType(), 1);
    u.unitType = 0;
    u.flags |= kUnitTypeChanged;
    u.troops = troops;
    RunFrames(2);
    EXPECT_EQ(fallen->flags & (kSoldierDown | kSoldierHidden), 0u) << "he stands up with the new men";
    EXPECT_NE(look->GetMotion(), kMotionFall);
    EXPECT_EQ(look->GetFade().fade, 16) << "and fades in from nothing";
    EXPECT_EQ(look->GetType(), 0);
    const CQorvuSurface* sheet = look->Figure(0).body.m_desc.source;
    EXPECT_TRUE(sheet == GetUnitEffectPicture(0, SoldierSheetIndex(0, 0, CampColourOfSlot(0))) ||
                sheet == GetUnitEffectPicture(0, SoldierSheetIndex(0, 1, CampColourOfSlot(0))))
        << "drawn from the foot sheet";
    EXPECT_EQ(standing->GetType(), 1);
}

TEST_F(BattleLooksTest, AfterADirectionTheSoldiersTakeTheirPosesAgainAndTheLabelsTheirPlaces)
{
    CentreOnUnit(0);
    RunFrames(6);
    ASSERT_GT(GetSoldierFiguresCount(0), 0);
    bool anyRunning = false;
    for (int i = 0; i < GetSoldierFiguresCount(0); ++i) {
        anyRunning = anyRunning || GetSoldierFigures(0, i)->GetElapsed() > 0;
    }
    ASSERT_TRUE(anyRunning);
    RefreshAllSoldierPoses();
    for (int slot : {0, 16}) {
        for (int i = 0; i < GetSoldierFiguresCount(slot); ++i) {
            EXPECT_EQ(GetSoldierFigures(slot, i)->GetElapsed(), 0) << slot << " " << i;
        }
    }
    CUnitLabel* label = const_cast<CUnitLabel*>(GetUnitLabel(0));
    ASSERT_NE(label, nullptr);
    const FieldPoint placed = label->GetPosition();
    label->MoveTo(FieldPoint{placed.x + 300, placed.y + 200}); // where an overlap pushed it
    PlaceAllUnitLabels();
    EXPECT_EQ(label->GetPosition().x, placed.x);
    EXPECT_EQ(label->GetPosition().y, placed.y);
}

// The pointer picks a soldier by his first figure's rectangle, edges included, never a dead one or
// one of a unit out of the battle; a unit by its label first, else by the figure nearest the viewer;
// the unit under the pointer becomes the hovered unit. Enemies not in sight are never picked.
TEST_F(BattleLooksTest, ThePointerPicksSoldiersByTheirFiguresAndUnitsByLabelFirst)
{
    CentreOnUnit(0);
    RunFrames(40);
    CUnitFormation& u = GetBattleUnitManager()->units[0];
    const CSoldierFigures* look = nullptr;
    int index = -1;
    for (int i = 0; i < GetSoldierFiguresCount(0) && look == nullptr; ++i) {
        const CSoldierFigures* f = GetSoldierFigures(0, i);
        if (f->GetSoldier() != u.leaderSoldier && u.activeSoldiers.Find(f->GetSoldier()) != nullptr &&
            f->Figure(0).body.IsVisible()) {
            look = f;
            index = i;
        }
    }
    ASSERT_NE(look, nullptr);
    const Rect r = look->Figure(0).screen;
    ASSERT_GT(r.w, 0);
    struct Case {
        const char* what;
        FieldPoint point;
        int hit;
    };
    const Case kCases[] = {
        {"inside", {r.x + r.w / 2, r.y + r.h / 2}, 1},  {"top left corner", {r.x, r.y}, 1},
        {"bottom right corner", {r.x + r.w, r.y + r.h}, 1}, {"one past the right", {r.x + r.w + 1, r.y}, 0},
        {"one above", {r.x, r.y - 1}, 0},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(look->HitTest(c.point), c.hit) << c.what;
    }
    EXPECT_EQ(look->IntersectsRect(Rect{r.x + r.w, r.y + r.h, 10, 10}), 1) << "touching at a corner";
    EXPECT_EQ(look->IntersectsRect(Rect{r.x - 11, r.y, 10, 10}), 0);

    // The unit: the figure under the pointer, keyed by its height on screen.
    const FieldPoint on{r.x + r.w / 2, r.y + r.h / 2};
    const CUnitLabel* label = GetUnitLabel(0);
    ASSERT_NE(label, nullptr);
    const Rect plate = label->GetPlateRect();
    const bool underLabel = on.x >= plate.x && on.x <= plate.x + plate.w && on.y >= plate.y && on.y <= plate.y + plate.h;
    ASSERT_FALSE(underLabel) << "the fixture's figure stands clear of the label";
    const int key = HitTestUnit(on, u, 1);
    EXPECT_GT(key, 0);
    EXPECT_LT(key, 0x10000000);
    EXPECT_NE(u.interfaceFlags & kUiUnderCursor, 0u);
    const FieldPoint onLabel{plate.x + 2, plate.y + 2};
    if (label->IsShown()) {
        EXPECT_EQ(HitTestUnit(onLabel, u, 1), label->GetPosition().y + 0x10000000) << "labels win";
        EXPECT_NE(HitTestUnit(onLabel, u, 0), label->GetPosition().y + 0x10000000) << "unless labels are off";
    }
    UpdateHover(on);
    EXPECT_EQ(GetBattleUnitManager()->hoveredUnit, &u);
    EXPECT_NE(u.interfaceFlags & kUiHovered, 0u);
    UpdateHover(FieldPoint{-5000, -5000});
    EXPECT_EQ(GetBattleUnitManager()->hoveredUnit, nullptr);
    EXPECT_EQ(u.interfaceFlags & kUiHovered, 0u);

    // A dead soldier is never hit; nor is anything of a unit out of the battle.
    CUnitSoldier& s = *look->GetSoldier();
    s.flags |= kSoldierDead;
    EXPECT_EQ(look->HitTest(on), 0);
    s.flags &= ~uint32_t(kSoldierDead);
    u.flags |= kUnitOutOfBattle;
    EXPECT_EQ(look->HitTest(on), 0);
    EXPECT_EQ(look->IntersectsRect(r), 0);
    u.flags &= ~uint32_t(kUnitOutOfBattle);
    EXPECT_EQ(GetSoldierFigures(0, index), look);

    // An enemy out of sight is not picked wherever the pointer is.
    CUnitFormation& enemy = GetBattleUnitManager()->units[16];
    if (!IsUnitShownToPlayer(16)) {
        for (int i = 0; i < GetSoldierFiguresCount(16); ++i) {
            const Rect e = GetSoldierFigures(16, i)->Figure(0).screen;
            EXPECT_EQ(HitTestUnit(FieldPoint{e.x + e.w / 2, e.y + e.h / 2}, enemy, 1), 0);
        }
        EXPECT_EQ(RectTestUnit(enemy, Rect{-100000, -100000, 200000, 200000}), 0);
    }
    EXPECT_EQ(RectTestUnit(u, Rect{r.x, r.y, 1, 1}), 1);
}

// Clicks on the battle itself: before the battle has started a click selects nothing; then a click
// on one of the player's soldiers selects his unit, a right click orders it to the ground under the
// pointer, and a click on open ground drops the selection.
TEST_F(BattleLooksTest, ClicksOnTheBattleSelectTheUnitUnderThePointerAndOrderIt)
{
    CentreOnUnit(0);
    RunFrames(40);
    BattleState& s = m_scene->State();
    CUnitFormation& u = GetBattleUnitManager()->units[0];
    ASSERT_NE(u.interfaceFlags & kUiPlayerControlled, 0u);
    const CSoldierFigures* look = nullptr;
    for (int i = 0; i < GetSoldierFiguresCount(0) && look == nullptr; ++i) {
        const CSoldierFigures* f = GetSoldierFigures(0, i);
        if (u.activeSoldiers.Find(f->GetSoldier()) != nullptr && f->Figure(0).body.IsVisible()) {
            look = f;
        }
    }
    ASSERT_NE(look, nullptr);
    const Rect r = look->Figure(0).screen;
    const FieldPoint on{r.x + r.w / 2, r.y + r.h / 2};
    auto click = [this](FieldPoint p) {
        InputMessage m;
        m.x = p.x;
        m.y = p.y;
        m_scene->OnLButtonDown(m);
        m_scene->OnLButtonUp(m);
        host::headless::AdvanceClock(1000); // never a double click
    };
    s.notStarted = 1;
    click(on);
    EXPECT_EQ(u.interfaceFlags & kUiSelected, 0u) << "not before the battle has started";
    s.notStarted = 0;
    click(on);
    EXPECT_NE(u.interfaceFlags & kUiSelected, 0u);

    // The ground a little ahead of the unit, clear of every figure.
    const ScreenPlace ahead = BattlePosToScreen(u.position + BattlePoint{0, 300 * 1024});
    u.flags &= ~uint32_t(kUnitHasOrderGoal);
    InputMessage right;
    right.x = ahead.point.x;
    right.y = ahead.point.y;
    m_scene->OnRButtonUp(right);
    EXPECT_NE(u.flags & kUnitHasOrderGoal, 0u) << "ordered to the ground";
    const BattlePoint goal = ScreenToBattlePos(ahead.point);
    EXPECT_LT(VectorLength(goal - (u.position + BattlePoint{0, 300 * 1024})), 100 * 1024)
        << "the order point lies where the pointer is";
    click(ahead.point);
    EXPECT_EQ(u.interfaceFlags & kUiSelected, 0u) << "a click on open ground drops the selection";
}

namespace {

// A point of the unit's figures that picks that unit and no other.
bool FindPickPoint(int slot, FieldPoint* out)
{
    for (int i = 0; i < GetSoldierFiguresCount(slot); ++i) {
        const CSoldierFigures* f = GetSoldierFigures(slot, i);
        if (f == nullptr || f->GetFigureCount() < 1 || !f->Figure(0).body.IsVisible()) {
            continue;
        }
        const Rect& r = f->Figure(0).screen;
        const FieldPoint p{r.x + r.w / 2, r.y + r.h / 2};
        if (PickAtPoint(p) == &GetBattleUnitManager()->units[slot]) {
            *out = p;
            return true;
        }
    }
    return false;
}

InputMessage At(FieldPoint p)
{
    InputMessage m;
    m.x = p.x;
    m.y = p.y;
    return m;
}

bool Selected(int slot)
{
    return (GetBattleUnitManager()->units[slot].interfaceFlags & kUiSelected) != 0;
}

} // namespace

TEST_F(BattleLooksTest, ThePointerSelectsByClickRectangleAndDoubleClickAndTheRightButtonOrders)
{
    BattleState& s = m_scene->State();
    s.notStarted = 0;
    CentreOnUnit(0);
    RunFrames(40); // the figures stand and are shown
    FieldPoint own{}, ally{};
    ASSERT_TRUE(FindPickPoint(0, &own));
    ASSERT_TRUE(FindPickPoint(1, &ally));
    const BattleOrderQueue* delayed = GetBattleUnitManager()->delayedQueue;

    // The card of the unit under the pointer follows the pointer, and goes with the hover.
    host::Point onScreen{own.x, own.y};
    host::ClientToScreen(GetMainWindow(), &onScreen);
    ASSERT_TRUE(host::SetCursorPos(onScreen.x, onScreen.y));
    ASSERT_EQ(GetCursorClientPos().x, own.x);
    m_scene->OnMouseMove(At(own));
    RefreshBattleWindows(16);
    const CBtlUnitFocusWindow* card = GetBattleFocusWindow();
    ASSERT_EQ(card->IsBuilt(), 1);
    EXPECT_TRUE(card->IsVisible());
    const FieldPoint cardAt = card->GetAbsolutePosition();
    EXPECT_EQ(cardAt.x, std::min(own.x + 20, m_display->GetScreenWidth() - CBtlUnitFocusWindow::kWidth));
    EXPECT_GE(cardAt.y, 100);
    m_scene->OnMouseMove(At(FieldPoint{8, 8}));
    RefreshBattleWindows(16);
    EXPECT_FALSE(card->IsVisible());

    // A click on an own unit selects it alone; a click on open ground lets it go.
    m_scene->OnLButtonDown(At(own));
    m_scene->OnLButtonUp(At(own));
    EXPECT_TRUE(Selected(0));
    EXPECT_FALSE(Selected(1));
    host::headless::AdvanceClock(1000); // no double click
    const FieldPoint ground{8, 8};
    ASSERT_EQ(PickAtPoint(ground), nullptr) << "the corner is open ground";
    m_scene->OnLButtonDown(At(ground));
    m_scene->OnLButtonUp(At(ground));
    EXPECT_FALSE(Selected(0));

    // A rectangle dragged over both units selects both; the enemy's units are never taken.
    const FieldPoint from{std::min(own.x, ally.x) - 40, std::min(own.y, ally.y) - 40};
    const FieldPoint to{std::max(own.x, ally.x) + 40, std::max(own.y, ally.y) + 40};
    host::headless::AdvanceClock(1000);
    m_scene->OnLButtonDown(At(from));
    m_scene->OnMouseMove(At(to));
    ASSERT_GT(s.dragRect[2], 0);
    ASSERT_GT(s.dragRect[3], 0);
    UpdateSelectionRect();
    EXPECT_TRUE(GetSelectionEdge(0).IsVisible());
    EXPECT_EQ(GetSelectionEdge(0).m_x, from.x);
    EXPECT_EQ(GetSelectionEdge(0).m_w, to.x - from.x + 1) << "each edge one pixel longer";
    EXPECT_EQ(GetSelectionEdge(3).m_x, to.x);
    EXPECT_EQ(GetSelectionEdge(3).m_h, to.y - from.y + 1);
    m_scene->OnLButtonUp(At(to));
    EXPECT_TRUE(Selected(0));
    EXPECT_TRUE(Selected(1));
    EXPECT_FALSE(Selected(2));
    EXPECT_EQ(s.dragRect[2], 0) << "the rectangle ends with the release";
    UpdateSelectionRect();
    EXPECT_FALSE(GetSelectionEdge(0).IsVisible());

    // The right button sends the selection to the ground under it.
    const int32_t before = delayed->writeIndex[0];
    const FieldPoint ahead{own.x - 120, own.y};
    ASSERT_EQ(GetBattleMiniMapWindow()->ContainsPoint(ahead), 0);
    m_scene->OnRButtonUp(At(ahead));
    ASSERT_EQ(delayed->writeIndex[0], before + 1);
    const BattleOrder& move = delayed->rings[0][before % kOrderRingSize];
    EXPECT_EQ(move.kind, kOrderPlayerMove);
    EXPECT_EQ(uint32_t(move.arguments[0]), 0x3u);

    // A double click on an own unit selects every own unit on screen.
    host::headless::AdvanceClock(1000);
    m_scene->OnLButtonDown(At(own));
    m_scene->OnLButtonUp(At(own));
    EXPECT_FALSE(Selected(1));
    host::headless::AdvanceClock(100);
    m_scene->OnLButtonDown(At(own));
    m_scene->OnLButtonUp(At(own));
    EXPECT_TRUE(Selected(0));
    EXPECT_TRUE(Selected(1));

    // Before the battle has started the right button only closes the council's map.
    GetBattleMiniMapWindow()->OpenAsCouncilMap();
    s.notStarted = 1;
    const int32_t waiting = delayed->writeIndex[0];
    m_scene->OnRButtonUp(At(ahead));
    EXPECT_EQ(delayed->writeIndex[0], waiting);
    EXPECT_EQ(GetBattleMiniMapWindow()->IsCouncilMap(), 0);
}

TEST_F(BattleLooksTest, InTouchOperationATapSelectsAndOrdersAndTheRightButtonLetsGo)
{
    BattleState& s = m_scene->State();
    s.notStarted = 0;
    s.touchOperation = 1;
    CentreOnUnit(0);
    RunFrames(40);
    FieldPoint own{};
    ASSERT_TRUE(FindPickPoint(0, &own));
    const BattleOrderQueue* delayed = GetBattleUnitManager()->delayedQueue;
    m_scene->OnLButtonDown(At(own));
    m_scene->OnLButtonUp(At(own));
    EXPECT_TRUE(Selected(0));
    host::headless::AdvanceClock(1000);
    const int32_t before = delayed->writeIndex[0];
    const FieldPoint ground{own.x - 120, own.y};
    m_scene->OnLButtonDown(At(ground));
    m_scene->OnLButtonUp(At(ground));
    ASSERT_EQ(delayed->writeIndex[0], before + 1) << "a tap beside the selection orders it there";
    EXPECT_EQ(delayed->rings[0][before % kOrderRingSize].kind, kOrderPlayerMove);
    EXPECT_TRUE(Selected(0));
    // A drag of the finger scrolls and neither selects nor orders; the windows stand aside
    // meanwhile.
    ShowBattleHud(1);
    const CBtlCommandWindow* window = GetPlayerCommandWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(window->IsVisible());
    const BattleCamera& c = GetBattleCamera();
    const int32_t x0 = c.x;
    m_scene->OnLButtonDown(At(ground));
    host::headless::SetKeyDown(VK_LBUTTON, true);
    m_scene->OnMouseMove(At(FieldPoint{ground.x - 60, ground.y}));
    RunFrames(1);
    EXPECT_FALSE(window->IsVisible());
    host::headless::SetKeyDown(VK_LBUTTON, false);
    m_scene->OnLButtonUp(At(FieldPoint{ground.x - 60, ground.y}));
    RunFrames(1);
    EXPECT_TRUE(window->IsVisible());
    EXPECT_EQ(delayed->writeIndex[0], before + 1);
    EXPECT_GT(c.x, x0) << "the ground followed the finger";
    m_scene->OnRButtonUp(At(own));
    EXPECT_FALSE(Selected(0));

    // Two fingers span a rectangle that selects what lies between them.
    FieldPoint ally{};
    ASSERT_TRUE(FindPickPoint(0, &own)) << "where the scroll left it";
    ASSERT_TRUE(FindPickPoint(1, &ally));
    ViewEvent two;
    two.code = kEventTwoFingerTouch;
    two.x = std::min(own.x, ally.x) - 40;
    two.y = std::min(own.y, ally.y) - 40;
    two.x2 = std::max(own.x, ally.x) + 40;
    two.y2 = std::max(own.y, ally.y) + 40;
    m_scene->OnEvent(two);
    EXPECT_GT(s.dragRect[2], 0) << "the fingers open the rectangle in touch operation";
    two.id = kGestureEnd;
    m_scene->OnEvent(two);
    EXPECT_TRUE(Selected(0));
    EXPECT_TRUE(Selected(1));
    EXPECT_FALSE(Selected(2));
    EXPECT_EQ(s.dragRect[2], 0);
    EXPECT_EQ(s.secondSelection, 0);
}

namespace {

// The screen point of a map object's own position.
FieldPoint ObjectOnScreen(const IBtlFocusableObj* o)
{
    BattlePoint at;
    o->GetPosition(&at);
    return BattlePosToScreen(at).point;
}

// Looks at a map object.
void CentreOnObject(const IBtlFocusableObj* o)
{
    BattlePoint at;
    o->GetPosition(&at);
    const PicturePoint p =
        WorldToPicture(GetCellKindAt(PosToWorldCell(at)), GetBattleCamera().zoomLevel, at.x / 1024, at.y / 1024);
    SetCameraPosition(p.x, p.y);
}

// A point near the object's picture that picks it (and no unit), or (-1, -1).
FieldPoint FindObjectPoint(const IBtlFocusableObj* o)
{
    const FieldPoint centre = ObjectOnScreen(o);
    for (int dy = -60; dy <= 60; dy += 4) {
        for (int dx = -60; dx <= 60; dx += 4) {
            const FieldPoint q{centre.x + dx, centre.y + dy};
            if (PickAtPoint(q) == o) {
                return q;
            }
        }
    }
    return FieldPoint{-1, -1};
}

int FirstUnitOfSide(int side)
{
    for (int slot = 0; slot < 32; ++slot) {
        const CUnitFormation& u = GetBattleUnitManager()->units[slot];
        if (u.IsActive() && u.side == side) {
            return slot;
        }
    }
    return -1;
}

} // namespace

// The pointer's shape over the battle, for each thing it may hover with own units selected, and
// the arrow whenever the player cannot command; the host shows the shape's own picture.
TEST_F(BattleLooksTest, TheCursorTakesTheShapeOfWhatThePointerWouldCommand)
{
    BattleState& s = m_scene->State();
    s.notStarted = 0;
    s.viewMask = 3; // the enemy's units are in sight
    ASSERT_EQ(LoadCursorPictures((std::string(QV_DATA_DIR) + "/DATA/CURSOR.QVU").c_str()), 1);
    const int enemy = FirstUnitOfSide(1);
    ASSERT_GE(enemy, 0);
    auto shapeAt = [this, &s](FieldPoint p) {
        m_scene->OnMouseMove(At(p));
        UpdateHoveredRecord(BattlePoint{p.x, p.y});
        return ChooseBattleCursorShape(&s, p.x, p.y);
    };

    // Units: the enemy's only with an own unit selected; an own unit keeps the arrow.
    CentreOnUnit(enemy);
    RunFrames(40);
    FieldPoint onEnemy{};
    ASSERT_TRUE(FindPickPoint(enemy, &onEnemy));
    EXPECT_EQ(shapeAt(onEnemy), kCursorNormal) << "nothing selected";
    SelectUnit(GetBattleUnitManager()->units[0], 0, 0);
    EXPECT_EQ(shapeAt(onEnemy), kCursorEnemyUnit);
    // Through the frame step the host shows the attack picture.
    host::Point onScreen{onEnemy.x, onEnemy.y};
    host::ClientToScreen(GetMainWindow(), &onScreen);
    ASSERT_TRUE(host::SetCursorPos(onScreen.x, onScreen.y));
    RunFrames(1);
    EXPECT_EQ(GetBattleCursorShape(), kCursorEnemyUnit);
    ASSERT_NE(GetPictureCursor(138), nullptr);
    const int attackPicture = host::headless::GetShownCursor().image;
    EXPECT_GE(attackPicture, 0) << "the attack shape's own picture";
    EXPECT_EQ(host::headless::GetShownCursor().hotX, 1);

    // Blocked input, a point at the screen's edge, a player without commands: the arrow.
    s.directionRunning = 1;
    EXPECT_EQ(shapeAt(onEnemy), kCursorNormal) << "a direction holds the battle";
    s.directionRunning = 0;
    s.notStarted = 1;
    EXPECT_EQ(shapeAt(onEnemy), kCursorNormal) << "before the battle has started";
    s.notStarted = 0;
    EXPECT_EQ(shapeAt(FieldPoint{0, onEnemy.y}), kCursorNormal);
    EXPECT_EQ(shapeAt(FieldPoint{m_display->GetScreenWidth() - 1, onEnemy.y}), kCursorNormal);

    // The camps: the enemy's to take, the own to go back into, and the open ground of the own
    // camp's area where no picture stands.
    for (int side = 0; side < 2; ++side) {
        IBtlFocusableObj* camp = GetBattleField().GetHeadquartersObject(side);
        ASSERT_NE(camp, nullptr);
        CentreOnObject(camp);
        RunFrames(2);
        const FieldPoint onCamp = FindObjectPoint(camp);
        ASSERT_GE(onCamp.x, 0) << side;
        EXPECT_EQ(shapeAt(onCamp), side == 0 ? kCursorOwnCamp : kCursorEnemyCamp) << side;
    }
    CentreOnObject(GetBattleField().GetHeadquartersObject(0));
    RunFrames(2);
    const FieldPoint home = ObjectOnScreen(GetBattleField().GetHeadquartersObject(0));
    int ownGround = 0, plainGround = 0;
    for (int dy = -200; dy <= 200; dy += 10) {
        for (int dx = -200; dx <= 200; dx += 10) {
            const FieldPoint q{home.x + dx, home.y + dy};
            if (PickAtPoint(q) != nullptr) {
                continue;
            }
            const GridCell* cell = GetGridCell(PosToWorldCell(ScreenToBattlePos(q)));
            ASSERT_NE(cell, nullptr);
            const bool free = (cell->flags & (kCellImpassable | kCellClimb)) == 0;
            const int want = free && (cell->flags & kCellHeadquarters0) != 0 ? kCursorOwnGround : kCursorNormal;
            EXPECT_EQ(shapeAt(q), want) << q.x << "," << q.y << " flags " << cell->flags;
            (want == kCursorOwnGround ? ownGround : plainGround) += 1;
        }
    }
    EXPECT_GT(ownGround, 0) << "some of the camp's own ground lies about it";
    EXPECT_GT(plainGround, 0);

    // The duel takes the arrow back, and so does the end of the battle.
    SetBattleCursorShape(kCursorEnemyCamp);
    const int campPicture = host::headless::GetShownCursor().image;
    SetBattleCursorShape(kCursorNormal);
    const int arrowPicture = host::headless::GetShownCursor().image;
    EXPECT_GE(arrowPicture, 0);
    EXPECT_NE(arrowPicture, attackPicture);
    EXPECT_NE(campPicture, attackPicture);
    EXPECT_NE(campPicture, arrowPicture);
}

// The reserve gauges stand over the camps at (-60, -146) from them, showing the reserve up to the
// gauge's maximum, and come and go with the HUD.
TEST_F(BattleLooksTest, TheReserveGaugesStandOverTheCampsWithTheHud)
{
    BattleState& s = m_scene->State();
    IBtlFocusableObj* camp = GetBattleField().GetHeadquartersObject(0);
    ASSERT_NE(camp, nullptr);
    CentreOnObject(camp);
    RunFrames(2);
    const CBarWithNumber& own = GetReserveGauge(0);
    ASSERT_NE(own.m_allocator, nullptr) << "made with the battle windows";
    EXPECT_TRUE(own.IsVisible());
    const FieldPoint at = ObjectOnScreen(camp);
    EXPECT_EQ(own.m_x, at.x - 60);
    EXPECT_EQ(own.m_y, at.y - 146);
    const int32_t maximum = own.m_setup.maximum;
    EXPECT_EQ(own.m_value, std::min(s.reserveTroops[0], maximum));
    s.reserveTroops[0] = maximum + 5000;
    RunFrames(1);
    EXPECT_EQ(own.m_value, maximum) << "never beyond the gauge";
    s.reserveTroops[0] = 120;
    RunFrames(1);
    EXPECT_EQ(own.m_value, 120);
    ShowBattleHud(0);
    RunFrames(1);
    EXPECT_FALSE(own.IsVisible());
    EXPECT_FALSE(GetReserveGauge(1).IsVisible());
    ShowBattleHud(1);
    RunFrames(1);
    EXPECT_TRUE(own.IsVisible());
    EXPECT_TRUE(GetReserveGauge(1).IsVisible());
    EXPECT_EQ(GetDurabilityGauge(0).m_allocator, nullptr) << "an open field has no gates";
}

// The route arrows: placed along the one selected unit's route once a second of frame time (at
// once after an order), each step's arrow by its direction; none for two selected units.
TEST_F(BattleLooksTest, RouteArrowsFollowTheOneSelectedUnitsRouteOnceASecond)
{
    const TestEffectPools effects;
    ASSERT_TRUE(effects.made);
    BattleState& s = m_scene->State();
    s.notStarted = 0;
    CentreOnUnit(0);
    RunFrames(20);
    CUnitFormation& u = GetBattleUnitManager()->units[0];
    SelectUnit(u, 0, 0);
    // Far enough ahead that the route runs across the screen.
    const ScreenPlace ahead = BattlePosToScreen(u.position + BattlePoint{-600 * 1024, 250 * 1024});
    m_scene->OnRButtonUp(At(ahead.point));
    for (int i = 0; i < 20 && (u.route == nullptr || u.route->cells.count < 3); ++i) {
        RunFrames(1); // the order is carried out by the tick
    }
    ASSERT_NE(u.route, nullptr);
    ASSERT_GE(u.route->cells.count, 3);
    ResetRouteArrows();
    EXPECT_EQ(GetRouteArrowTimer(), kRouteArrowPeriod) << "the next frame places them";
    EXPECT_EQ(CountRouteArrows(), 0);
    // The arrows now playing read the route's steps from where the unit stands, in order.
    auto expectArrowsAlongRoute = [&u]() {
        int images[kRouteArrowEffects];
        const int placed = CountRouteArrows(images, kRouteArrowEffects);
        EXPECT_GT(placed, 0);
        EXPECT_LE(placed, kRouteArrowSegments);
        const PathNode* n = u.route->current != nullptr ? u.route->current : FirstPathNode(u.route->cells);
        for (int i = 0; i < placed && n != nullptr && n->next != nullptr; n = n->next) {
            const CellPoint a = CellWorldPoint(*n->cell);
            const CellPoint b = CellWorldPoint(*n->next->cell);
            if (a.x != b.x || a.y != b.y) {
                EXPECT_EQ(images[i], GetRouteArrowImage(b.x - a.x, b.y - a.y)) << i;
                ++i;
            }
        }
        return placed;
    };
    RunFrames(1);
    const int placed = expectArrowsAlongRoute();
    EXPECT_EQ(GetRouteArrowTimer(), 0);
    RunFrames(10); // 500 ms: the same arrows, fading
    EXPECT_EQ(GetRouteArrowTimer(), 500);
    EXPECT_EQ(CountRouteArrows(), placed);
    RunFrames(10); // a second: the old ones have played out, new ones stand where the unit is now
    EXPECT_EQ(GetRouteArrowTimer(), 0);
    expectArrowsAlongRoute();

    // Two selected units show no route.
    SelectUnit(GetBattleUnitManager()->units[1], 1, 0);
    ResetRouteArrows();
    RunFrames(1);
    EXPECT_EQ(CountRouteArrows(), 0);
}

// In touch operation a tap both selects and orders; Ctrl held with it adds to the selection (or
// takes away) and makes the order a waypoint, and Shift makes the tap and the drag select only.
TEST_F(BattleLooksTest, ShiftAndCtrlChangeWhatATapDoesInTouchOperation)
{
    BattleState& s = m_scene->State();
    s.notStarted = 0;
    s.touchOperation = 1;
    CentreOnUnit(0);
    RunFrames(40);
    FieldPoint own{}, ally{};
    ASSERT_TRUE(FindPickPoint(0, &own));
    ASSERT_TRUE(FindPickPoint(1, &ally));
    const BattleOrderQueue* delayed = GetBattleUnitManager()->delayedQueue;
    InputMessage fromTouch;
    fromTouch.flags = 1; // made from a finger
    auto tap = [this, &fromTouch](FieldPoint p) {
        fromTouch.x = p.x;
        fromTouch.y = p.y;
        m_scene->OnLButtonDown(fromTouch);
        m_scene->OnLButtonUp(fromTouch);
        host::headless::AdvanceClock(1000); // never a double tap
    };
    auto hold = [](int vk, bool down) { host::headless::SetKeyDown(vk, down); };

    tap(own);
    ASSERT_TRUE(Selected(0));
    hold(VK_CONTROL, true);
    tap(ally);
    EXPECT_TRUE(Selected(0)) << "Ctrl keeps the selection";
    EXPECT_TRUE(Selected(1));
    tap(ally);
    EXPECT_FALSE(Selected(1)) << "and takes a selected unit away";
    // A tap on the ground with Ctrl: a waypoint for the selection.
    const FieldPoint ground{own.x - 120, own.y};
    ASSERT_EQ(PickAtPoint(ground), nullptr);
    int32_t before = delayed->writeIndex[0];
    tap(ground);
    ASSERT_EQ(delayed->writeIndex[0], before + 1);
    EXPECT_EQ(delayed->rings[0][before % kOrderRingSize].kind, kOrderAddWaypoint);
    hold(VK_CONTROL, false);
    before = delayed->writeIndex[0];
    tap(ground);
    ASSERT_GE(delayed->writeIndex[0], before + 1);
    EXPECT_EQ(delayed->rings[0][before % kOrderRingSize].kind, kOrderPlayerMove) << "without Ctrl: a move";

    // Shift: a tap on the ground lets the selection go instead of ordering it.
    hold(VK_SHIFT, true);
    before = delayed->writeIndex[0];
    tap(ground);
    EXPECT_EQ(delayed->writeIndex[0], before) << "no order";
    EXPECT_FALSE(Selected(0));
    // And a finger's drag spans a rectangle instead of scrolling.
    const BattleCamera& c = GetBattleCamera();
    const int32_t x0 = c.x;
    const FieldPoint from{std::min(own.x, ally.x) - 40, std::min(own.y, ally.y) - 40};
    const FieldPoint to{std::max(own.x, ally.x) + 40, std::max(own.y, ally.y) + 40};
    fromTouch.x = from.x;
    fromTouch.y = from.y;
    m_scene->OnLButtonDown(fromTouch);
    hold(VK_LBUTTON, true);
    fromTouch.x = to.x;
    fromTouch.y = to.y;
    m_scene->OnMouseMove(fromTouch);
    EXPECT_GT(s.dragRect[2], 0);
    hold(VK_LBUTTON, false);
    m_scene->OnLButtonUp(fromTouch);
    hold(VK_SHIFT, false);
    RunFrames(1);
    EXPECT_EQ(c.x, x0) << "the ground did not move";
    EXPECT_TRUE(Selected(0));
    EXPECT_TRUE(Selected(1));
}

// Over a castle: a durability gauge stands over each gate while it holds and goes for good when
// it breaks; the pointer over an enemy gate with units selected takes the breaking shape.
class CastleLooksTest : public BattleLooksTest {
protected:
    int MapId() const override { return 15; } // four gates
    void PrepareSetup(BattleSetup& setup) override
    {
        for (int g = 0; g < 3; ++g) {
            setup.SetGateDurability(g, 300);
        }
        setup.SetOtherDurability(300);
    }
};

TEST_F(CastleLooksTest, GateGaugesGoForGoodWhenTheGateBreaksAndTheCursorBreaksGates)
{
    BattleState& s = m_scene->State();
    s.notStarted = 0;
    CBtlObjDoor* gate = GetGateByIndex(0);
    ASSERT_NE(gate, nullptr);
    ASSERT_GT(gate->m_durability, 0);
    CentreOnObject(gate);
    RunFrames(2);
    int gauges = 0;
    for (int n = 0; n < kDurabilityGauges; ++n) {
        if (GetGateByIndex(n) != nullptr) {
            ++gauges;
            EXPECT_TRUE(GetDurabilityGauge(n).IsVisible()) << n;
            EXPECT_EQ(GetDurabilityGauge(n).m_value, GetGateByIndex(n)->m_durability) << n;
        }
    }
    EXPECT_GE(gauges, 2);
    const CBarWithNumber& g = GetDurabilityGauge(0);
    const FieldPoint at = ObjectOnScreen(gate);
    EXPECT_EQ(g.m_x + g.m_w / 2, at.x) << "centred over the gate";
    EXPECT_EQ(g.m_y, at.y);
    gate->m_durability = 37;
    RunFrames(1);
    EXPECT_EQ(g.m_value, 37);

    // The pointer over the defenders' gate with an attacker selected.
    SelectUnit(GetBattleUnitManager()->units[0], 0, 0);
    ASSERT_NE(gate->GetSide(), GetViewingSide(&s));
    const FieldPoint onGate = FindObjectPoint(gate);
    ASSERT_GE(onGate.x, 0);
    m_scene->OnMouseMove(At(onGate));
    UpdateHoveredRecord(BattlePoint{onGate.x, onGate.y});
    EXPECT_EQ(ChooseBattleCursorShape(&s, onGate.x, onGate.y), kCursorEnemyGate);

    gate->m_durability = 0;
    RunFrames(1);
    EXPECT_FALSE(g.IsVisible());
    gate->m_durability = 60; // mended or not, a broken gate's gauge stays gone
    ShowBattleHud(0);
    ShowBattleHud(1);
    RunFrames(1);
    EXPECT_FALSE(g.IsVisible());
    if (GetGateByIndex(1) != nullptr) {
        EXPECT_TRUE(GetDurabilityGauge(1).IsVisible()) << "the other gates' gauges stay";
    }
}

// The own camp under the pointer stands for the units waiting in it (they have no figures on the
// field): a press and release on it, or a rectangle over it, selects them; a unit the press or the
// rectangle newly takes restarts its label's pulse.
TEST_F(BattleLooksTest, ThePlayersCampUnderThePointerTakesTheUnitsWaitingInIt)
{
    BattleState& s = m_scene->State();
    s.notStarted = 0;
    CUnitFormation& waiting = GetBattleUnitManager()->units[1];
    waiting.actionStates.Push(kActionWithdrawn);
    IBtlFocusableObj* camp = GetBattleField().GetHeadquartersObject(0);
    ASSERT_NE(camp, nullptr);
    BattlePoint home;
    camp->GetPosition(&home);
    const PicturePoint p = WorldToPicture(GetCellKindAt(PosToWorldCell(home)), GetBattleCamera().zoomLevel,
                                          home.x / 1024, home.y / 1024);
    SetCameraPosition(p.x, p.y);
    RunFrames(10);
    // A point of the camp's picture where no unit stands.
    const FieldPoint centre = BattlePosToScreen(home).point;
    FieldPoint onCamp{-1, -1};
    for (int dy = -60; dy <= 60 && onCamp.x < 0; dy += 4) {
        for (int dx = -60; dx <= 60 && onCamp.x < 0; dx += 4) {
            const FieldPoint q{centre.x + dx, centre.y + dy};
            if (PickAtPoint(q) == camp) {
                onCamp = q;
            }
        }
    }
    ASSERT_GE(onCamp.x, 0) << "the camp's picture is under the pointer somewhere";
    InputMessage at;
    at.x = onCamp.x;
    at.y = onCamp.y;
    waiting.pulseValue = 77;
    m_scene->OnLButtonDown(at);
    EXPECT_NE(waiting.interfaceFlags & kUiPendingSelection, 0u) << "pressed on the camp";
    EXPECT_EQ(waiting.pulseValue, 0);
    m_scene->OnLButtonUp(at);
    EXPECT_TRUE(Selected(1));
    EXPECT_FALSE(Selected(0)) << "nothing but the waiting units";
    host::headless::AdvanceClock(1000);

    // A rectangle over the camp, from open ground beside it.
    DeselectAllUnits();
    const FieldPoint from{onCamp.x - 30, onCamp.y - 30};
    s.dragStart[0] = from.x - GetAbsolutePosition(GetBattleMapView().owner).x;
    s.dragStart[1] = from.y - GetAbsolutePosition(GetBattleMapView().owner).y;
    DragSelect(FieldPoint{onCamp.x + 30, onCamp.y + 30}, 1);
    EXPECT_GT(s.dragRect[2], 0);
    EXPECT_NE(waiting.interfaceFlags & kUiPendingSelection, 0u) << "the camp lies in the rectangle";
    DragSelect(FieldPoint{from.x + 1, from.y + 1}, 1);
    EXPECT_EQ(waiting.interfaceFlags & kUiPendingSelection, 0u) << "and no longer";
    DragSelect(FieldPoint{onCamp.x + 30, onCamp.y + 30}, 0);
    EXPECT_EQ(s.dragRect[2], 0) << "a drag that is not active closes the rectangle";
}
