// The war council: its plates, the unit lists, the commentary toggle and its controls.
#include "battle/stage/battle_plan_dialog.h"
#include "battle/stage/tests/battle_menus_fixture.h"

namespace {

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
        CQorvuStrNarButton* b =
            council.Button(viewSide == 0 ? CCouncilSceneManager::kUnitsMine : CCouncilSceneManager::kUnitsOther);
        ASSERT_NE(b, nullptr);
        s_listedSide = -1;
        ViewEvent e;
        e.code = kEventClick;
        e.id = b->m_id;
        council.OnEvent(e);
        const int side =
            viewSide == 0 ? GetViewingSide(GetBattleState()) & 1 : 1 - (GetViewingSide(GetBattleState()) & 1);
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
// The name plate lies over the face's chin (the face fills the tile): inside its rim its ground is
// solid, so no face shows through the name, while its rim keeps the frame's soft edge.
TEST_F(BattleMenusTest, AnOfficerTilesFaceDoesNotShowThroughItsNamePlate)
{
    const Rect at{100, 200, CCouncilPersonView::kWidth, CCouncilPersonView::kHeight};
    CCouncilPersonView tile;
    ASSERT_EQ(tile.Create(0x7000, 0x5000, ovgl::GetRootAllocator(), m_scene, at), 1);
    tile.SetUnit(GetPlayerCommandWindow()->Slot(0).unit, 1);
    const CQorvuSurface* plate = tile.NamePlate().GetOwnSurface();
    ASSERT_NE(plate, nullptr);
    ASSERT_EQ(plate->Width(), 90);
    ASSERT_EQ(plate->Height(), 22);
    int seeThrough = 0;
    for (int y = 2; y < 20; ++y) {
        for (int x = 2; x < 88; ++x) {
            seeThrough += (plate->Pixels()[y * plate->Pitch() + x] >> 24) != 0xFFu ? 1 : 0;
        }
    }
    EXPECT_EQ(seeThrough, 0) << "pixels inside the plate's rim let the face through";
    m_scene->RemoveChild(&tile);
    tile.ReleaseSprite();
}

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
    for (const CImageSprite* part :
         {&tile.Icon(), &tile.NamePlate(), &tile.TroopPlate(), static_cast<const CImageSprite*>(&tile.NameText())}) {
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

TEST_F(BattleMenusTest, TheSampleBattlesCouncilShowsItsArmyTabsWholeBesideTheCommentaryRow)
{
    State().sampleFlag = 1;
    State().tutorialSwitch = 1;
    const int keepMode = State().mode;
    State().mode = kBattleModeArmy;
    SetWarCouncilScript([](CCouncilSceneManager& council) {
        const auto inside = [](const Rect& r, const Rect& in, int margin) {
            return r.x >= in.x + margin && r.y >= in.y + margin && r.x + r.w <= in.x + in.w - margin &&
                   r.y + r.h <= in.y + in.h - margin;
        };
        const auto meet = [](const Rect& a, const Rect& b) {
            return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
        };
        ASSERT_NE(council.m_contentView, nullptr);
        const Rect content = council.m_contentView->GetAbsoluteRect();
        const CQorvuStrNarButton* toggle = council.Button(CCouncilSceneManager::kCommentary);
        ASSERT_NE(toggle, nullptr);
        const FieldPoint origin{content.x, content.y};
        const Rect row{origin.x + 72, origin.y + 406, 220, 36}; // the commentary's row
        for (int control = CCouncilSceneManager::kMineMain; control <= CCouncilSceneManager::kOtherReinforcements;
             ++control) {
            const CQorvuStrNarButton* tab = council.Button(control);
            ASSERT_NE(tab, nullptr) << control;
            const Rect r = tab->GetAbsoluteRect();
            EXPECT_TRUE(inside(r, content, 6)) << "clear of the frame's edge: " << control << " at " << r.y;
            EXPECT_FALSE(meet(r, toggle->GetAbsoluteRect())) << control;
            EXPECT_FALSE(meet(r, row)) << control;
            // Under the second line of officers (y 260, 112 high).
            EXPECT_GE(r.y, origin.y + 260 + 112) << control;
        }
        council.EndOk();
    });
    int32_t plans[2] = {-1, -1};
    int32_t preset = 0;
    EXPECT_EQ(RunWarCouncil(m_scene, plans, nullptr, &preset), 1);
    SetWarCouncilScript(nullptr);
    State().mode = keepMode;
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

namespace {

// The plan dialog: its frame lies under the council's plates and words, so the council must not
// stand over it while the plan is picked.
const CCouncilSceneManager* s_pickedOver = nullptr;
bool s_councilShownUnderPicker = false;
int s_picks = 0;

class CRecordingPlanDialog final : public IBattlePlanDialog {
public:
    int PickForceBattleHisaku(int, int, int) override
    {
        ++s_picks;
        s_councilShownUnderPicker = s_pickedOver->IsVisible() ||
                                    s_pickedOver->PlateSprite(CCouncilSceneManager::kPanelPlates).IsVisible() ||
                                    s_pickedOver->OfficerView(0, 0)->IsVisible();
        return 12;
    }
};

void PickThePlan(CCouncilSceneManager& council)
{
    ++s_councilPasses;
    s_pickedOver = &council;
    CQorvuStrNarButton* b = council.Button(CCouncilSceneManager::kPlanButton);
    ASSERT_NE(b, nullptr);
    ViewEvent e;
    e.code = kEventClick;
    e.id = b->m_id;
    council.OnEvent(e);
    EXPECT_EQ(s_picks, 1);
    EXPECT_FALSE(s_councilShownUnderPicker) << "the council stood over the plan dialog";
    EXPECT_TRUE(council.IsVisible()) << "the council comes back when the plan is picked";
    EXPECT_TRUE(council.PlateSprite(CCouncilSceneManager::kPanelPlates).IsVisible());
    EXPECT_TRUE(council.OfficerView(0, 0)->IsVisible());
    council.EndOk();
}

} // namespace

TEST_F(BattleMenusTest, TheCouncilStepsAsideWhileThePlayerPicksThePlan)
{
    CRecordingPlanDialog dialog;
    SetBattlePlanDialog(&dialog);
    s_picks = 0;
    s_councilPasses = 0;
    SetWarCouncilScript(&PickThePlan);
    int32_t plans[2] = {-1, -1};
    int32_t preset = 0;
    EXPECT_EQ(RunWarCouncil(m_scene, plans, nullptr, &preset), 1);
    EXPECT_EQ(s_councilPasses, 1);
    EXPECT_TRUE(plans[0] == 12 || plans[1] == 12) << "the picked plan goes to the player's side";
    SetWarCouncilScript(nullptr);
    SetBattlePlanDialog(nullptr);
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
        EXPECT_EQ(view->m_partSurface[CParamView2::kValue] != nullptr, row % 4 != 3)
            << "only the officers' row has no value";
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

// At the smallest screen mode every control of the council, its ○ and × under the frame too,
// lies inside the client where the pointer reaches it.
TEST_F(BattleMenusTest, AtTheSmallestScreenEveryCouncilControlLiesInsideTheClient)
{
    const int screen[2] = {m_display->GetScreenWidth(), m_display->GetScreenHeight()};
    struct ScreenBack {
        CQorvuDisplayManager* display;
        int w, h;
        ~ScreenBack() { display->SetScreenSize(w, h); }
    } const back{m_display, screen[0], screen[1]};
    State().sampleFlag = 1;
    State().tutorialSwitch = 1;
    const int keepMode = State().mode;
    State().mode = kBattleModeArmy; // the sample battle: both buttons, the commentary and the tabs
    static Size s_client;
    for (const Size client : {Size{1024, 576}, Size{1024, 600}, Size{1280, 720}}) {
        m_display->SetScreenSize(client.w, client.h);
        s_client = client;
        SetWarCouncilScript([](CCouncilSceneManager& council) {
            const auto inside = [](const Rect& r) {
                return r.x >= 0 && r.y >= 0 && r.x + r.w <= s_client.w && r.y + r.h <= s_client.h;
            };
            const auto say = [](const Rect& r) {
                return std::to_string(s_client.h) + ": " + std::to_string(r.x) + "," + std::to_string(r.y) + " " +
                       std::to_string(r.w) + "x" + std::to_string(r.h);
            };
            for (int b : {CQorvuDialog::kButtonFirst, CQorvuDialog::kButtonSecond}) {
                ASSERT_NE(council.m_buttons[b], nullptr) << b;
                const Rect r = council.m_buttons[b]->GetAbsoluteRect();
                EXPECT_TRUE(inside(r)) << "button " << b << " at " << say(r);
            }
            for (int c = CCouncilSceneManager::kUnitsMine; c <= CCouncilSceneManager::kLookAtField; ++c) {
                const CQorvuStrNarButton* control = council.Button(c);
                ASSERT_NE(control, nullptr) << c;
                const Rect r = control->GetAbsoluteRect();
                EXPECT_TRUE(inside(r)) << "control " << c << " at " << say(r);
            }
            // The frame holds its contents: the commentary's row, the lowest, stays inside it.
            const Rect content = council.m_contentView->GetAbsoluteRect();
            EXPECT_TRUE(inside(content)) << say(content);
            EXPECT_LE(406 + 36, content.h) << say(content);
            const Rect ok = council.m_buttons[CQorvuDialog::kButtonFirst]->GetAbsoluteRect();
            EXPECT_GE(ok.y, content.y + content.h) << "the buttons stand under the frame: " << say(ok);
            council.EndOk();
        });
        int32_t plans[2] = {-1, -1};
        int32_t preset = 0;
        EXPECT_EQ(RunWarCouncil(m_scene, plans, nullptr, &preset), 1) << client.h;
    }
    SetWarCouncilScript(nullptr);
    State().mode = keepMode;
    State().sampleFlag = 0;
}
