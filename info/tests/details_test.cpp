// The details dialogs: the shared object list, page keys and results over a city pick list, the
// city's values over the default scenario, and the flow's next step after each kind.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "blit/surface.h"
#include "host/bytes.h"
#include "host/clock.h"
#include "host/headless/headless.h"
#include "info/city_columns.h"
#include "info/corps_columns.h"
#include "info/details_base.h"
#include "info/details_city.h"
#include "info/details_corps.h"
#include "info/details_force.h"
#include "info/details_item.h"
#include "info/details_minimap_view.h"
#include "info/details_net_card.h"
#include "info/details_person.h"
#include "info/details_result.h"
#include "info/item_columns.h"
#include "info/person_columns.h"
#include "info/result_columns.h"
#include "info/selection_flow.h"
#include "info/tests/info_fixture.h"
#include "info/tests/list_then_details.h"
#include "info/tests/scripted_selection_presenter.h"
#include "ovgl/memory_allocator.h"
#include "ovgl/system.h"
#include "sound/tests/heard_sounds.h"
#include "ui/message/wrap_text.h"
#include "ui/sprite/image_sprite.h"
#include "ui/tests/scripted_ui_port.h"
#include "ui/view/display_manager.h"
#include "ui/view/modal_loop.h"
#include "ui/view/view_event.h"
#include "ui/view/window_stack.h"
#include "ui/widget/balloon_info.h"
#include "ui/widget/group_button.h"
#include "ui/widget/marker_view.h"
#include "ui/widget/str_button.h"
#include "world/action_unit.h"
#include "world/city.h"
#include "world/district.h"
#include "world/force.h"
#include "world/game_data.h"
#include "world/house.h"
#include "world/online_tables.h"
#include "world/person.h"
#include "world/person_tables.h"
#include "world/reference_tables.h"
#include "world/rules/person_status.h"
#include "world/short_texts.h"
#include "world/value_text.h"

namespace {

class DetailsTest : public InfoDataTest {
protected:
    void SetUp() override
    {
        InfoDataTest::SetUp();
        MakeDisplay();
        for (int id = 0; id < kCityCount; ++id) {
            if (CCity* city = GetCity(id)) {
                m_cities.push_back(PickItem{city, 1, 0});
            }
        }
        ASSERT_GE(m_cities.size(), 25u);
    }
    void OpenOn(CDetailsInfoCity& dialog, int count, int row)
    {
        DialogSetup setup;
        InitDialogSetup(&setup);
        setup.allocator = ovgl::GetRootAllocator();
        setup.priority = 0x58000;
        setup.width = 1024;
        setup.height = 372;
        setup.idBase = 0x10000;
        setup.dialogId = CDetailsInfoCity::kDialogId;
        dialog.Setup(setup);
        dialog.SetPickItems(m_cities.data());
        dialog.SetPickCount(count);
        dialog.SetCurrentCity(static_cast<CCity*>(m_cities[size_t(row)].object)->GetIndex());
        dialog.Open();
    }
    void OpenOn(CDetailsInfoPerson& dialog, const CPerson& person, uint32_t priority)
    {
        DialogSetup setup;
        InitDialogSetup(&setup);
        setup.allocator = ovgl::GetRootAllocator();
        setup.priority = priority;
        setup.width = 1024;
        setup.height = 372;
        setup.idBase = 0x10000;
        dialog.Setup(setup);
        dialog.SetPickItems(m_items.data());
        dialog.SetPickCount(int(m_items.size()));
        dialog.SetCurrentPerson(person.GetId());
        dialog.Open();
    }
    static void Send(CDetailsInfoBase& dialog, int code, int id)
    {
        ViewEvent event;
        event.code = code;
        event.id = id;
        dialog.OnEvent(event);
    }

    // The tab group above the dialog's left corner: one tab per title, the chosen one alone latched.
    static void ExpectTabs(const CDetailsInfoBase& dialog, const std::vector<std::string>& titles, int chosen)
    {
        const CGroupButton* group = dialog.GetTabGroup();
        ASSERT_NE(group, nullptr);
        const int n = int(titles.size());
        EXPECT_EQ(group->CountMembers(), n);
        const Rect at = group->GetAbsoluteRect();
        const FieldPoint origin = dialog.GetAbsolutePosition();
        EXPECT_EQ(at.x, origin.x + dialog.m_dialogRect.x + 34);
        EXPECT_EQ(at.y, origin.y + dialog.m_dialogRect.y - 36);
        EXPECT_EQ(at.w, 94 * n);
        EXPECT_EQ(at.h, 48);
        for (int i = 0; i < n; ++i) {
            const CQorvuStrButton* tab = dialog.GetPageTab(i);
            ASSERT_NE(tab, nullptr) << i;
            EXPECT_EQ(tab->m_id, 0x10000 + CDetailsInfoBase::kFirstTab + i);
            EXPECT_STREQ(tab->m_caption, titles[size_t(i)].c_str());
            EXPECT_EQ(tab->GetAbsoluteRect().x, at.x + 94 * i);
            EXPECT_EQ(tab->GetAbsoluteRect().w, 104);
            EXPECT_EQ(tab->m_pressSound, 2);
            EXPECT_EQ(tab->IsDown() != 0, i == chosen) << i;
        }
        EXPECT_EQ(group->GetCurrent(), dialog.GetPageTab(chosen));
        EXPECT_EQ(dialog.GetPageTab(n), nullptr);
    }

    std::vector<PickItem> m_cities;
};

TEST_F(DetailsTest, TheObjectListShowsThePickListFromTheRightTopRow)
{
    struct Case {
        int count, current, rows, top;
    };
    for (const Case c : {Case{8, 5, 8, 0}, Case{10, 9, 10, 0}, Case{25, 20, 25, 15}, Case{25, 3, 25, 3}}) {
        CDetailsInfoCity dialog;
        OpenOn(dialog, c.count, c.current);
        EXPECT_EQ(dialog.GetRowCount(), c.rows) << c.count;
        EXPECT_EQ(dialog.GetTopRow(), c.top) << c.count << " " << c.current;
        EXPECT_EQ(dialog.GetSelectedRow(), c.current);
        EXPECT_EQ(m_cities[size_t(c.current)].selected, 1) << "the current row is marked in the caller's list";
        ASSERT_NE(dialog.GetObjectList(), nullptr);
        EXPECT_EQ(dialog.GetObjectList()->m_rowCount, uint32_t(c.rows));
        dialog.Close();
        for (const PickItem& item : m_cities) {
            EXPECT_EQ(item.selected, 0) << "closing clears every flag";
        }
        dialog.DetachSprites();
    }
}

TEST_F(DetailsTest, AnEmptyEntryEndsTheListAndAnObjectOutsideItSelectsRowZero)
{
    m_cities[2].object = nullptr;
    CDetailsInfoCity dialog;
    OpenOn(dialog, 6, 4);
    EXPECT_EQ(dialog.GetRowCount(), 2);
    EXPECT_EQ(dialog.GetSelectedRow(), 0) << "the city of row 4 is past the list's end";
    dialog.ChooseRow(-1);
    EXPECT_EQ(dialog.GetSelectedRow(), 0) << "a click on no row keeps the row";
    dialog.ChooseRow(1);
    EXPECT_EQ(dialog.GetCurrentObject(), m_cities[1].object);
    const CObject* before = dialog.GetCurrentObject();
    dialog.ChooseRow(5); // a row without object changes nothing shown
    EXPECT_EQ(dialog.GetCurrentObject(), before);
    dialog.DetachSprites();
}

TEST_F(DetailsTest, PageKeysGesturesAndTheEndsOfTheDialog)
{
    CHeardSounds heard(QV_DATA_DIR);
    CDetailsInfoCity dialog;
    OpenOn(dialog, 10, 0);
    ExpectTabs(dialog, {"基本"}, 0);
    EXPECT_NE(m_display->InputFlags() & InputFlagBits::kFlicksAllowed, 0u) << "a flick turns the page while it is open";
    // One page: the arrows turn nothing but still answer with the tab sound.
    dialog.OnPageKey(false, 39);
    dialog.OnPageKey(true, 37);
    EXPECT_EQ(dialog.GetCurrentPage(), 0);
    ExpectTabs(dialog, {"基本"}, 0);
    EXPECT_EQ(heard.Cues(), (std::vector<int>{2, 2}));
    // An arrow key event turns only after a gesture notice, and only once.
    heard.Clear();
    Send(dialog, kEventKeyDown, 39);
    EXPECT_TRUE(heard.Cues().empty());
    Send(dialog, kEventGestureNotify, 0);
    Send(dialog, kEventKeyDown, 39);
    Send(dialog, kEventKeyDown, 39);
    EXPECT_EQ(heard.Cues(), std::vector<int>{2});

    // A page switch runs 0.4 seconds; keys are ignored meanwhile.
    dialog.SelectPage(1);
    EXPECT_EQ(dialog.IsBusy(), 1);
    dialog.OnPageKey(true, 37);
    EXPECT_EQ(dialog.GetCurrentPage(), 1);
    dialog.Animate(0.25f);
    EXPECT_EQ(dialog.IsBusy(), 1);
    EXPECT_NEAR(dialog.GetTransitionTime(), 0.15f, 1e-5);
    dialog.Animate(0.25f);
    EXPECT_EQ(dialog.IsBusy(), 0);
    EXPECT_EQ(dialog.GetTransitionTime(), 0.0f);

    // The 武将 action ends with action 2, not cancelled; button 2 cancels with no action.
    EXPECT_EQ(dialog.GetExitAction(), CDetailsInfoBase::kNoAction);
    ASSERT_NE(dialog.GetActionButton(CDetailsInfoCity::kOfficersAction), nullptr);
    EXPECT_EQ(dialog.GetActionButton(0), nullptr);
    Send(dialog, kEventClick, 0x10000 + CDetailsInfoBase::kFirstAction + 2);
    EXPECT_EQ(dialog.GetExitAction(), 2);
    EXPECT_EQ(dialog.IsCancelled(), 0);
    dialog.SetExitAction(7); // out of range: kept
    EXPECT_EQ(dialog.GetExitAction(), 2);
    dialog.EndCancel();
    EXPECT_EQ(dialog.IsCancelled(), 1);
    dialog.Close();
    EXPECT_EQ(m_display->InputFlags() & InputFlagBits::kFlicksAllowed, 0u) << "and no more once it closed";
    dialog.DetachSprites();
}

TEST_F(DetailsTest, TheCityPageShowsItsValuesAndFacilitySlots)
{
    CCity* city = static_cast<CCity*>(m_cities[0].object);
    city->SetHouseSlotCount(3);
    const int first = city->GetIndex() * kHouseSlotsPerCity;
    int design = -1;
    for (int d = 0; d < kHouseDesignCount && design < 0; ++d) {
        if (GetHouseDesign(d) != nullptr && GetHouseDesign(d)->GetLevel() > 0) {
            design = d;
        }
    }
    ASSERT_GE(design, 0);
    GetHouse(first)->SetDesign(design);
    GetHouse(first)->SetState(0); // being built
    GetHouse(first + 1)->SetDesign(-1);
    GetHouse(first + 2)->SetDesign(design);
    GetHouse(first + 2)->SetState(1);
    GetHouse(first + 2)->SetPostedPersonId(-1);
    GetHouse(first + 3)->SetDesign(design); // past the slot count

    CDetailsInfoCity dialog;
    OpenOn(dialog, 10, 0);
    EXPECT_STREQ(dialog.GetLabel(1), "太守");
    EXPECT_STREQ(dialog.GetLabel(2), "勢力");
    EXPECT_STREQ(dialog.GetLabel(26), "基本");
    EXPECT_STREQ(dialog.GetLabel(27), "施設");
    char line[64];
    FormatCityNameLine(city->GetName(), city->GetNameReading(), line, sizeof line);
    EXPECT_STREQ(dialog.GetLabel(0), line);
    EXPECT_EQ(std::string(dialog.GetValue(9)).substr(0, std::to_string(city->GetTroops()).size()),
              std::to_string(city->GetTroops()));
    EXPECT_NE(std::string(dialog.GetValue(9)).find("/月)"), std::string::npos);

    const std::string built =
        std::string(GetHouse(first)->GetName()) + " Lv" + std::to_string(GetHouse(first)->GetLevel());
    EXPECT_EQ(dialog.GetLabel(13), built);
    EXPECT_STREQ(dialog.GetValue(13), "建設中");
    EXPECT_STREQ(dialog.GetLabel(14), "") << "an empty slot stays empty";
    EXPECT_EQ(dialog.GetLabel(15), built);
    EXPECT_STREQ(dialog.GetValue(15), "") << "no officer posted";
    for (int n = 16; n < 25; ++n) {
        EXPECT_STREQ(dialog.GetLabel(n), "") << n;
        EXPECT_STREQ(dialog.GetValue(n), "") << n;
    }
    const int gold = GetCityColumn(15)->getValue(city) - GetCityColumn(41)->getValue(city);
    EXPECT_EQ(dialog.GetValue(27), std::to_string(gold));
    dialog.DetachSprites();
}

// The feature and state marks follow the city; the feature mark wins the pointer's search over the
// dialog for its balloon; the emperor's badge shows in his city only, his name in its balloon.
TEST_F(DetailsTest, TheCityMarksAndTheEmperorsBadge)
{
    CCity* city = static_cast<CCity*>(m_cities[0].object);
    CCity* other = static_cast<CCity*>(m_cities[1].object);
    city->SetCityFlag(true);
    city->SetIsolated(true);
    other->SetCityFlag(false);
    other->SetIsolated(false);
    CDetailsInfoCity dialog;
    OpenOn(dialog, int(m_cities.size()), 0);
    ASSERT_NE(dialog.GetMarker(0), nullptr);
    EXPECT_EQ(dialog.GetMarker(0)->m_text, std::string(GetCityColumn(10)->getText(city)));
    EXPECT_EQ(dialog.GetMarker(0)->m_balloonCityId, city->GetIndex());
    EXPECT_TRUE(dialog.GetMarker(1)->IsVisible());
    EXPECT_STREQ(dialog.GetMarker(1)->m_text, "州都");
    EXPECT_TRUE(dialog.GetMarker(3)->IsVisible());
    EXPECT_NE(dialog.GetMarker(0)->m_id, dialog.GetMinimap()->m_id) << "the minimap has an id of its own";
    CImageSprite* portrait = dialog.GetSprite(CDetailsInfoCity::kPortrait);
    ASSERT_NE(portrait, nullptr);
    EXPECT_EQ(portrait->IsVisible(), GetPerson(city->GetGovernorId()) != nullptr);
    const Rect at = dialog.GetMarker(0)->GetAbsoluteRect();
    EXPECT_EQ(FindViewAt(&dialog, FieldPoint{at.x + at.w / 2, at.y + at.h / 2}), dialog.GetMarker(0));
    dialog.ChooseRow(1);
    EXPECT_FALSE(dialog.GetMarker(1)->IsVisible());
    EXPECT_FALSE(dialog.GetMarker(3)->IsVisible());
    EXPECT_TRUE(dialog.GetMarker(0)->IsVisible());

    // An officer of some listed city stands in as the emperor.
    const CPerson* emperor = nullptr;
    for (const PickItem& item : m_items) {
        const auto* p = static_cast<const CPerson*>(item.object);
        if (emperor == nullptr && p->GetCityIndex() >= 0 && p->GetCityIndex() < int(m_cities.size())) {
            emperor = p;
        }
    }
    ASSERT_NE(emperor, nullptr);
    GetGameData()->SetEmperorId(emperor->GetId());
    const int emperorCity = GetEmperorCityIndex();
    ASSERT_EQ(emperorCity, emperor->GetCityIndex());
    int emperorRow = -1;
    for (size_t row = 0; row < m_cities.size(); ++row) {
        dialog.ChooseRow(int(row));
        const CCity* shown = dialog.GetCurrentCity();
        ASSERT_NE(dialog.GetSprite(CDetailsInfoCity::kEmperorBadge), nullptr);
        EXPECT_EQ(dialog.GetSprite(CDetailsInfoCity::kEmperorBadge)->IsVisible(), shown->GetIndex() == emperorCity)
            << row;
        emperorRow = shown->GetIndex() == emperorCity ? int(row) : emperorRow;
    }
    ASSERT_GE(emperorRow, 0);
    {
        CreateBalloonTooltip(ResetBalloonHolder(), ovgl::GetRootAllocator());
        dialog.ChooseRow(emperorRow);
        const FieldPoint badge = ::GetAbsolutePosition(dialog.GetSprite(CDetailsInfoCity::kEmperorBadge));
        dialog.UpdateEmperorBalloon(FieldPoint{badge.x + 4, badge.y + 4});
        ASSERT_NE(GetBalloonTooltip(), nullptr);
        EXPECT_TRUE(GetBalloonTooltip()->IsVisible());
        EXPECT_EQ(GetBalloonTooltip()->m_kind, kBalloonText);
        EXPECT_STREQ(GetBalloonTooltip()->m_text, emperor->GetFullName());
        dialog.UpdateEmperorBalloon(FieldPoint{badge.x - 40, badge.y + 4});
        EXPECT_FALSE(GetBalloonTooltip()->IsVisible());
        FreeBalloonTooltip(GetBalloonHolder());
    }
    dialog.DetachSprites();
}

// Through the selection flow from a list row: button 1 (or a right click) goes back to where the
// level was last shown, button 2 leaves the whole selection, the 武将 button sends the flow on to
// the officers of that city.
TEST_F(DetailsTest, AListRowOpensTheCityDetailsThroughTheFlow)
{
    FieldPoint button{0, 0};
    FieldPoint back{0, 0};
    {
        CDetailsInfoCity probe;
        OpenOn(probe, 10, 3);
        ASSERT_NE(probe.GetActionButton(CDetailsInfoCity::kOfficersAction), nullptr);
        ASSERT_NE(probe.m_buttons[CQorvuDialog::kButtonSecond], nullptr);
        button = probe.GetActionButton(CDetailsInfoCity::kOfficersAction)->GetAbsolutePosition();
        back = probe.m_buttons[CQorvuDialog::kButtonSecond]->GetAbsolutePosition();
        probe.Close();
        probe.DetachSprites();
    }
    ResetModalLoops();
    ResetScriptedSelection();
    static std::string s_shown;
    static CObject* s_listParent = nullptr;
    InstallClickingLists().script = [](const ShownPick& shown) {
        s_shown += "list " + std::to_string(shown.typeCode) + ";";
        s_listParent = GetSelectionContext().active->parentObjects[GetPickDepth() - 1];
        return Leave();
    };
    ScriptSelection().map = [](int32_t typeCode, PickItem*, uint32_t, int32_t, int32_t, int32_t, uint32_t,
                               ovgl::IMemoryAllocator*) {
        s_shown += "map " + std::to_string(typeCode) + ";";
        SetPickResult(kPickResultCancel);
        return -1;
    };
    const auto run = [&] {
        s_shown.clear();
        PickState state;
        ResetPickState(state);
        return RunSelectionFlow(nullptr, state, kPickModeDetails, kPickTypeCities, m_cities.data(),
                                uint32_t(m_cities.size()), 1, 1, 0, nullptr, 0x60000, 1, ovgl::GetRootAllocator(),
                                nullptr, 3, 0, nullptr, 0);
    };
    // Started in the details, the level was never a list: back from them is the map.
    ClickAt(640, 400, host::TimeGetTime() + 100, true);
    EXPECT_EQ(run(), -1);
    EXPECT_EQ(s_shown, "map 28;");
    EXPECT_EQ(m_cities[3].selected, 0);

    // A missed button leaves the details waiting: the clicking player fails and ends that wait.
    ClickAt(back.x + 10, back.y + 10, host::TimeGetTime() + 100);
    EXPECT_EQ(run(), -1);
    EXPECT_EQ(s_shown, "") << "button 2 leaves the selection: " << back.x << "," << back.y;

    ClickAt(button.x + 10, button.y + 10, host::TimeGetTime() + 100);
    EXPECT_EQ(run(), -1) << button.x << "," << button.y;
    EXPECT_EQ(s_shown, "list 78;");
    EXPECT_EQ(s_listParent, m_cities[3].object);
    host::headless::SetPresentObserver(nullptr);
    ResetScriptedSelection();
}

// The player at a details window the flow opens, seen from the frame step: each window takes the
// next step of the script (a right click goes back, button 2 leaves, a slot number clicks that
// action) and is recorded by its dialog id; with no step left it is left back. A window is taken
// as new whenever it shows with no input pending (a window opened again lies at the same place),
// so a step that failed to close its window is recorded twice.
struct DetailsPlayer {
    static constexpr int kBack = -1;
    static constexpr int kLeave = -2;
    std::vector<int> steps;
    std::vector<int> shown;
};
DetailsPlayer s_detailsPlayer;

// False when no details window holds the input.
bool ClickDetails()
{
    DetailsPlayer& player = s_detailsPlayer;
    CQorvuDisplayManager* display = GetDisplayManager();
    CView* root = display != nullptr ? display->GetInputRoot() : nullptr;
    auto* dialog = dynamic_cast<CStrategyBaseCmdDialog2*>(root);
    if (dialog == nullptr ||
        (dynamic_cast<CDetailsInfoBase*>(root) == nullptr && dynamic_cast<CDetailsInfoResult*>(root) == nullptr)) {
        return false;
    }
    // A wait just begun drops what this frame's pump delivers.
    if ((display->InputFlags() & InputFlagBits::kInputHeld) != 0 || host::headless::PendingInputCount() > 0) {
        return true;
    }
    player.shown.push_back(dialog->m_setup.dialogId);
    int step = DetailsPlayer::kBack;
    if (!player.steps.empty()) {
        step = player.steps.front();
        player.steps.erase(player.steps.begin());
    }
    const CView* target = root;
    auto* details = dynamic_cast<CDetailsInfoBase*>(root);
    if (step == DetailsPlayer::kLeave) {
        target = dialog->m_buttons[CQorvuDialog::kButtonSecond];
    } else if (step >= 0 && details != nullptr) {
        target = details->GetActionButton(step);
    }
    if (target == nullptr) {
        ADD_FAILURE() << "no control for step " << step;
        target = root;
    }
    const Rect r = target->GetAbsoluteRect();
    host::headless::PushClick(r.x + r.w / 2, r.y + r.h / 2, host::TimeGetTime(), step == DetailsPlayer::kBack ? 1 : 0);
    return true;
}

void PlayDetails(host::WindowHandle)
{
    ClickDetails();
}

// The clicking lists with the details player beside them.
ClickingLists& InstallListsAndDetails()
{
    ClickingLists& lists = InstallClickingLists();
    GetClickingPlayer().clickOther = [] { return ClickListForPlayer() || ClickDetails(); };
    return lists;
}

// Details opened from a list: going back shows the list again with the shown line's mark taken
// off; leaving ends the run at once; a results row goes back too and hands back no index.
TEST_F(DetailsTest, FromAListTheDetailsGoBackToItOrLeaveTheRun)
{
    ResetScriptedSelection();
    InstallListsAndDetails().script = &ListThenDetails;
    int district = -1;
    for (int d = 0; d < kDistrictCount && district < 0; ++d) {
        if (GetDistrict(d) != nullptr && GetDistrict(d)->GetCityCount() >= 3) {
            district = d;
        }
    }
    ASSERT_GE(district, 0);
    ASSERT_GE(BuildCorpsResults(district), 3);
    std::vector<PickItem> results;
    for (int i = 0; i < 3; ++i) {
        results.push_back(MakeCorpsResultItem(i));
    }
    struct Case {
        int32_t type, step, lists, window;
    };
    const Case cases[] = {
        {kPickTypeCities, DetailsPlayer::kBack, 2, CDetailsInfoCity::kDialogId},
        {kPickTypeCities, DetailsPlayer::kLeave, 1, CDetailsInfoCity::kDialogId},
        {kPickTypeResults, DetailsPlayer::kBack, 2, CDetailsInfoResult::kDialogId},
    };
    for (const Case& c : cases) {
        std::vector<PickItem> items = c.type == kPickTypeResults ? results : m_cities;
        items.resize(3);
        PickState state;
        ResetPickState(state);
        s_detailsLists = 0;
        s_detailsPlayer = DetailsPlayer();
        s_detailsPlayer.steps = {c.step};
        EXPECT_EQ(RunSelectionFlow(nullptr, state, kPickModeList, c.type, items.data(), 3, 1, 1, 3, nullptr, 0, 2,
                                   ovgl::GetRootAllocator(), nullptr, -1, -1, nullptr, -1),
                  -1);
        EXPECT_EQ(s_detailsLists, c.lists) << c.type << " step " << c.step;
        EXPECT_EQ(s_detailsPlayer.shown, std::vector<int>{c.window}) << c.type;
        EXPECT_EQ(items[2].selected, 0) << c.type;
    }
    host::headless::SetPresentObserver(nullptr);
    ResetScriptedSelection();
}

// From a force's details its 都市 action opens the force's cities one level down; back from them
// is the details again, and back from those the list. Every level's array is given back.
struct Walk {
    int listCalls = 0;
    std::vector<int> depths;
    std::vector<CObject*> subObjects;
};
Walk s_walk;

// The first force's row opens its details (the list's row click opens them), the cities' list goes
// back by a right click, and the forces' list is left.
PickAnswer WalkList(const ShownPick& shown)
{
    s_walk.depths.push_back(GetPickDepth());
    switch (s_walk.listCalls++) {
    case 0:
        return Mark({shown.handed.at(0)});
    case 1:
        EXPECT_EQ(shown.typeCode, kPickTypeCities);
        s_walk.subObjects = shown.handed;
        return Back();
    default:
        return Leave();
    }
}

TEST_F(DetailsTest, AForcesCitiesOpenFromItsDetailsAndBackFreesThem)
{
    ResetScriptedSelection();
    InstallListsAndDetails().script = &WalkList;
    const auto citiesOf = [](int force) {
        size_t n = 0;
        for (int c = 0; c < kCityCount; ++c) {
            n += GetCity(c) != nullptr && GetCity(c)->GetForceIndex() == force ? 1 : 0;
        }
        return n;
    };
    std::vector<PickItem> forces;
    for (int f = 0; f < kForceCount; ++f) {
        if (GetForce(f)->IsValid() && citiesOf(f) > 0) {
            forces.push_back(PickItem{GetForce(f), 1, 0});
        }
    }
    ASSERT_GE(forces.size(), 2u);
    forces.resize(2);
    const CForce* force = static_cast<CForce*>(forces[0].object);
    std::vector<uint8_t> block(32u << 20);
    ovgl::CMemoryAllocator heap;
    heap.Initialize(block.data(), block.size(), 4, 4, 16);
    s_walk = Walk();
    s_detailsPlayer = DetailsPlayer();
    s_detailsPlayer.steps = {CDetailsInfoForce::kCitiesAction, DetailsPlayer::kBack};
    PickState state;
    ResetPickState(state);
    EXPECT_EQ(RunSelectionFlow(nullptr, state, kPickModeList, kPickTypeForces, forces.data(), 2, 1, 1, 3, nullptr, 0, 2,
                               &heap, &heap, -1, -1, nullptr, -1),
              -1);
    EXPECT_EQ(s_walk.depths, (std::vector<int>{1, 2, 1})) << "list, cities, list";
    EXPECT_EQ(s_detailsPlayer.shown, (std::vector<int>{CDetailsInfoForce::kDialogId, CDetailsInfoForce::kDialogId}));
    ASSERT_EQ(s_walk.subObjects.size(), citiesOf(force->GetIndex()));
    for (CObject* city : s_walk.subObjects) {
        EXPECT_EQ(static_cast<CCity*>(city)->GetForceIndex(), force->GetIndex());
    }
    EXPECT_EQ(forces[0].selected, 0) << "a cancelled run leaves the caller's array alone";
    EXPECT_EQ(heap.GetUsedSize(), 0u) << "every level's array is given back";
    host::headless::SetPresentObserver(nullptr);
    ResetScriptedSelection();
}

// A confirmation at a deeper level (the force's officers, from its details' 武将), whose list is
// longer than the caller's one force: the copy-back writes nothing past the caller's count.
TEST_F(DetailsTest, ADeeperConfirmationNeverWritesPastTheCallersArray)
{
    ResetScriptedSelection();
    static size_t s_deeperCount;
    s_deeperCount = 0;
    InstallListsAndDetails().script = [](const ShownPick& shown) {
        if (GetPickDepth() == 1) {
            return Mark({shown.handed.at(0)});
        }
        // Its rows open their details too: the extra command takes the list as it stands.
        s_deeperCount = shown.objects.size();
        return Extra();
    };
    s_detailsPlayer = DetailsPlayer();
    s_detailsPlayer.steps = {CDetailsInfoForce::kOfficersAction};
    CForce* force = nullptr;
    CForce* other = nullptr;
    for (int f = 0; f < kForceCount && other == nullptr; ++f) {
        CForce* candidate = GetForce(f);
        if (!candidate->IsValid()) {
            continue;
        }
        int officers = 0;
        for (int p = 0; p < kPersonCount; ++p) {
            officers += GetPerson(p)->IsValid() && GetPerson(p)->GetForceIndex() == f ? 1 : 0;
        }
        if (force == nullptr && officers >= 2) {
            force = candidate;
        } else if (force != nullptr) {
            other = candidate;
        }
    }
    ASSERT_NE(other, nullptr);
    PickItem items[2] = {{force, 1, 0}, {other, 7, 7}}; // the second is past the count
    std::vector<uint8_t> block(32u << 20);
    ovgl::CMemoryAllocator heap;
    heap.Initialize(block.data(), block.size(), 4, 4, 16);
    PickState state;
    ResetPickState(state);
    state.extraConfirmKind = 0;
    int32_t extra = 0;
    const int32_t index = RunSelectionFlow(nullptr, state, kPickModeList, kPickTypeForces, items, 1, 1, 1, 3, nullptr,
                                           0, 2, &heap, &heap, -1, -1, &extra, -1);
    EXPECT_EQ(s_detailsPlayer.shown, std::vector<int>{CDetailsInfoForce::kDialogId});
    ASSERT_GE(s_deeperCount, 2u) << "the deeper list had more lines";
    EXPECT_EQ(index, -1) << "no row was marked";
    EXPECT_EQ(extra, 1);
    EXPECT_EQ(items[1].object, other);
    EXPECT_EQ(items[1].enabled, 7);
    EXPECT_EQ(items[1].selected, 7);
    EXPECT_EQ(heap.GetUsedSize(), 0u);
    host::headless::SetPresentObserver(nullptr);
    ResetScriptedSelection();
}

// Unmasked, an officer's details are his details window; back from them, a run started there goes
// to the map, as the level was never a list.
TEST_F(DetailsTest, AnUnmaskedOfficersDetailsAreHisDetailsWindow)
{
    ResetScriptedSelection();
    static int s_maps;
    s_maps = 0;
    ScriptSelection().map = [](int32_t, PickItem*, uint32_t, int32_t, int32_t, int32_t, uint32_t,
                               ovgl::IMemoryAllocator*) {
        ++s_maps;
        SetPickResult(kPickResultCancel);
        return -1;
    };
    host::headless::SetPresentObserver(&PlayDetails);
    s_detailsPlayer = DetailsPlayer();
    PickState state;
    ResetPickState(state);
    ASSERT_GE(m_items.size(), 6u);
    EXPECT_EQ(RunSelectionFlow(nullptr, state, kPickModeDetails, kPickTypeOfficers, m_items.data(), 6, 0, 1, 0, nullptr,
                               0, 2, ovgl::GetRootAllocator(), nullptr, 3, -1, nullptr, -1),
              -1);
    EXPECT_EQ(s_detailsPlayer.shown, std::vector<int>{CDetailsInfoPerson::kDialogId});
    EXPECT_EQ(s_maps, 1) << "back from the details";
    host::headless::SetPresentObserver(nullptr);
    ResetScriptedSelection();
}

// The corps page over the scenario's corps: the labels of its columns, the name line padded so the
// reading starts at one place, and no policies for a ruler's own corps.
TEST_F(DetailsTest, TheCorpsPageShowsItsColumnsAndNoPoliciesForTheRulersCorps)
{
    std::vector<PickItem> corps;
    for (int id = 0; id < kDistrictCount; ++id) {
        CDistrict* d = GetDistrict(id);
        if (d != nullptr && GetPerson(d->GetCommanderId()) != nullptr) {
            corps.push_back(PickItem{d, 1, 0});
        }
    }
    ASSERT_FALSE(corps.empty());
    bool sawRuler = false;
    for (size_t i = 0; i < corps.size(); ++i) {
        const CDistrict* d = static_cast<CDistrict*>(corps[i].object);
        CDetailsInfoDistrict dialog;
        DialogSetup setup;
        InitDialogSetup(&setup);
        setup.allocator = ovgl::GetRootAllocator();
        setup.width = 1024;
        setup.height = 372;
        setup.idBase = 0x10000;
        dialog.Setup(setup);
        dialog.SetPickItems(corps.data());
        dialog.SetPickCount(int(corps.size()));
        dialog.SetCurrentCorps(d->GetIndex());
        dialog.Open();
        EXPECT_EQ(dialog.GetSelectedRow(), int(i));
        EXPECT_STREQ(dialog.GetLabel(1), "勢力");
        EXPECT_STREQ(dialog.GetLabel(2), "官爵");
        EXPECT_STREQ(dialog.GetLabel(12), "予想金");
        EXPECT_STREQ(dialog.GetLabel(16), "攻略方針");
        const std::string line = dialog.GetLabel(0);
        ASSERT_GE(line.size(), 10u);
        EXPECT_EQ(line.substr(8, 2), "  ") << "the reading starts after 8 bytes of name";
        const std::string reading = std::string(GetCorpsColumn(2)->getText(d)).substr(0, 24);
        EXPECT_EQ(line.substr(10, reading.size()), reading);
        EXPECT_EQ(line.size(), 34u) << "name and reading padded to their widths";
        const CPerson* commander = GetPerson(d->GetCommanderId());
        if (GetRank(commander->GetRankIndex()) == nullptr) {
            EXPECT_STREQ(dialog.GetValue(2), "");
        }
        if (d->IsRulerDistrict()) {
            sawRuler = true;
            for (int n = CDetailsInfoDistrict::kFirstOrder; n < CDetailsInfoDistrict::kValueCount; ++n) {
                EXPECT_STREQ(dialog.GetValue(n), "") << n;
                EXPECT_STRNE(dialog.GetLabel(n), "") << n;
            }
        } else {
            EXPECT_STREQ(dialog.GetValue(16), GetCorpsColumn(19)->getText(d));
        }
        EXPECT_NE(dialog.GetActionButton(CDetailsInfoDistrict::kCitiesAction), nullptr);
        EXPECT_NE(dialog.GetActionButton(CDetailsInfoDistrict::kOfficersAction), nullptr);
        if (i == 0) {
            ExpectTabs(dialog, {"基本"}, 0);
            // The title plate, the commander's portrait and the force's colour mark in its frame.
            const Size kSizes[CDetailsInfoDistrict::kSpriteCount] = {{162, 32}, {96, 122}, {20, 20}, {24, 24}};
            for (int n = 0; n < CDetailsInfoDistrict::kSpriteCount; ++n) {
                const CImageSprite* sprite = dialog.GetSprite(n);
                ASSERT_NE(sprite, nullptr) << n;
                ASSERT_NE(sprite->GetOwnSurface(), nullptr) << n;
                EXPECT_EQ(sprite->GetOwnSurface()->Width(), kSizes[n].w) << n;
                EXPECT_EQ(sprite->GetOwnSurface()->Height(), kSizes[n].h) << n;
            }
            const CForce* force = GetForce(d->GetForceIndex());
            ASSERT_NE(force, nullptr);
            EXPECT_EQ(dialog.GetSprite(CDetailsInfoDistrict::kForceMark)->m_desc.tint,
                      MakeForceMarkerTint(force->GetColorIndex()))
                << "the mark in the force's colour";
        }
        dialog.Close();
        dialog.DetachSprites();
    }
    EXPECT_TRUE(sawRuler);
}

// The item page: its columns, the name line at its widths, and the owner's name only for an item
// an officer holds.
TEST_F(DetailsTest, TheItemPageShowsItsColumnsAndItsOwner)
{
    CHeardSounds heard(QV_DATA_DIR);
    std::vector<PickItem> items;
    for (int id = 0; id < kItemCount; ++id) {
        CItem* item = GetItem(id);
        if (item != nullptr && item->IsValid()) {
            items.push_back(PickItem{item, 1, 0});
        }
    }
    ASSERT_GE(items.size(), 2u);
    CItem* held = static_cast<CItem*>(items[0].object);
    CItem* loose = static_cast<CItem*>(items[1].object);
    const int holder = held->GetHolderId();
    loose->SetHolder(-1);
    if (GetPerson(holder) == nullptr) {
        held->SetHolder(static_cast<CPerson*>(m_items[0].object)->GetId());
    }
    CDetailsInfoItem dialog;
    DialogSetup setup;
    InitDialogSetup(&setup);
    setup.allocator = ovgl::GetRootAllocator();
    setup.width = 1024;
    setup.height = 372;
    setup.idBase = 0x10000;
    dialog.Setup(setup);
    dialog.SetPickItems(items.data());
    dialog.SetPickCount(int(items.size()));
    dialog.SetCurrentItem(held->GetIndex());
    dialog.Open();
    EXPECT_EQ(dialog.GetRowCount(), int(items.size()));
    EXPECT_STREQ(dialog.GetLabel(1), "所有勢力");
    EXPECT_STREQ(dialog.GetLabel(5), "価値");
    EXPECT_STREQ(dialog.GetLabel(6), "所有");
    EXPECT_STREQ(dialog.GetValue(2), GetItemColumn(5)->getText(held));
    EXPECT_EQ(std::string(dialog.GetLabel(0)).size(), 38u) << "12 + 2 + 24 bytes";
    EXPECT_STREQ(dialog.GetOwnerName(), GetPerson(held->GetHolderId())->GetFullName());
    EXPECT_EQ(dialog.GetActionButton(0), nullptr);
    ExpectTabs(dialog, {"基本"}, 0);
    // The title plate, the item's picture and the owner's portrait, each at its size (the test's
    // data draws no pictures into them).
    const struct {
        int n;
        int w, h;
    } kPictures[] = {{CDetailsInfoItem::kTitlePlate, 204, 32},
                     {CDetailsInfoItem::kItemPicture, 246, 246},
                     {CDetailsInfoItem::kOwnerPortrait, 96, 122}};
    for (const auto& p : kPictures) {
        const CImageSprite* sprite = dialog.GetPicture(p.n);
        ASSERT_NE(sprite, nullptr) << p.n;
        ASSERT_NE(sprite->GetOwnSurface(), nullptr) << p.n;
        EXPECT_EQ(sprite->GetOwnSurface()->Width(), p.w) << p.n;
        EXPECT_EQ(sprite->GetOwnSurface()->Height(), p.h) << p.n;
    }
    EXPECT_TRUE(dialog.GetPicture(CDetailsInfoItem::kOwnerPortrait)->IsVisible());

    dialog.ChooseRow(1);
    EXPECT_EQ(dialog.GetCurrentObject(), loose);
    EXPECT_STREQ(dialog.GetOwnerName(), "") << "no holder, no name";
    EXPECT_FALSE(dialog.GetPicture(CDetailsInfoItem::kOwnerPortrait)->IsVisible()) << "nor a portrait";
    EXPECT_STREQ(dialog.GetValue(2), GetItemColumn(5)->getText(loose));
    // A right click while the confirm button is there confirms: not cancelled, the cancel sound.
    heard.Clear();
    Send(dialog, kEventRightClick, 0);
    EXPECT_EQ(dialog.IsCancelled(), 0);
    EXPECT_EQ(dialog.m_dialogResult, 1);
    EXPECT_EQ(heard.Cues(), std::vector<int>{3});
    dialog.EndCancel();
    EXPECT_EQ(dialog.IsCancelled(), 1);
    dialog.Close();
    dialog.DetachSprites();
}

// The officer: his columns on page 0, the parents on page 1, the ability changes, and the 名品
// button following what he holds.
TEST_F(DetailsTest, TheOfficerPagesAndTheTreasureButton)
{
    CPerson* person = static_cast<CPerson*>(m_items[0].object);
    for (int i = 0; i < kItemCount; ++i) {
        if (GetItem(i) != nullptr && GetItem(i)->GetHolderId() == person->GetId()) {
            GetItem(i)->SetHolder(-1);
        }
    }
    CDetailsInfoPerson dialog;
    OpenOn(dialog, *person, 0);
    EXPECT_EQ(dialog.GetSelectedRow(), 0);
    EXPECT_STREQ(dialog.GetLabel(CDetailsInfoPerson::kFirstPage0), "勢力");
    EXPECT_STREQ(dialog.GetLabel(CDetailsInfoPerson::kFirstPage0 + 3), "統率");
    EXPECT_STREQ(dialog.GetLabel(CDetailsInfoPerson::kFirstPage1), "父親");
    EXPECT_STREQ(dialog.GetLabel(CDetailsInfoPerson::kFirstPage1 + 1), "母親");
    EXPECT_EQ(std::string(dialog.GetLabel(CDetailsInfoPerson::kNameLine)).size(), 56u) << "16 + 2 + 38";
    const int base = person->GetBaseLeadership() + person->GetGrowth(0);
    EXPECT_EQ(dialog.GetValue(CDetailsInfoPerson::kFirstPage0 + 3), std::to_string(base));
    const int change = person->GetLeadership() - base;
    char expected[8] = "";
    if (change != 0) {
        std::snprintf(expected, sizeof expected, change > 0 ? "+%2d" : "-%2d", change > 0 ? change : -change);
    }
    EXPECT_STREQ(dialog.GetAbilityChange(0), expected);

    CQorvuStrNarButton* treasures = dialog.GetActionButton(CDetailsInfoPerson::kItemsAction);
    ASSERT_NE(treasures, nullptr);
    EXPECT_EQ(treasures->m_flags & ViewFlags::kEnabled, 0u) << "he holds nothing";
    CItem* item = nullptr;
    for (int i = 0; i < kItemCount && item == nullptr; ++i) {
        item = GetItem(i) != nullptr && GetItem(i)->IsValid() ? GetItem(i) : nullptr;
    }
    ASSERT_NE(item, nullptr);
    item->SetHolder(person->GetId());
    dialog.ChooseRow(0);
    EXPECT_NE(treasures->m_flags & ViewFlags::kEnabled, 0u) << "his row clicked again after the gift";

    // Two pages: Alt+right turns on release, Alt+left back on press; the tab clicks choose the page.
    dialog.OnPageKey(false, 39);
    EXPECT_EQ(dialog.GetCurrentPage(), 1);
    dialog.Animate(0.5f);
    dialog.OnPageKey(true, 37);
    EXPECT_EQ(dialog.GetCurrentPage(), 0);
    dialog.Animate(0.5f);
    Send(dialog, kEventClick, 0x10000 + CDetailsInfoBase::kFirstTab + 1);
    EXPECT_EQ(dialog.GetCurrentPage(), 1);
    Send(dialog, kEventClick, 0x10000 + CDetailsInfoBase::kFirstAction + CDetailsInfoPerson::kItemsAction);
    EXPECT_EQ(dialog.GetExitAction(), CDetailsInfoPerson::kItemsAction);
    dialog.Close();
    dialog.DetachSprites();
}

// The target of a research command is the technique itself; the officer list's column adds its level.
TEST_F(DetailsTest, AnOfficerResearchingShowsTheTechniqueAsHisTarget)
{
    CPerson* person = nullptr;
    for (const PickItem& item : m_items) {
        CPerson* candidate = static_cast<CPerson*>(item.object);
        if (person == nullptr && candidate->GetForceIndex() >= 0 && candidate->GetCityIndex() >= 0) {
            person = candidate;
        }
    }
    ASSERT_NE(person, nullptr);
    CActionUnit* unit = nullptr;
    for (int i = 0; i < 1300 && unit == nullptr; ++i) {
        unit = GetActionUnit(i) != nullptr && GetActionUnit(i)->IsFree() ? GetActionUnit(i) : nullptr;
    }
    ASSERT_NE(unit, nullptr);
    const CTechnology* technique = GetTechnologyTable()->GetTechnology(2);
    ASSERT_NE(technique, nullptr);
    const int members[5] = {person->GetId(), -1, -1, -1, -1};
    unit->Fill(kActionResearch, members, person->GetDistrictIndex(), person->GetCityIndex(), 2, 3, false, 0, 0, 0,
               false, nullptr, 1, -1);
    CDetailsInfoPerson dialog;
    OpenOn(dialog, *person, 0);
    EXPECT_STREQ(dialog.GetLabel(CDetailsInfoPerson::kFirstPage0 + 10), "目標");
    EXPECT_STREQ(dialog.GetValue(CDetailsInfoPerson::kFirstPage0 + 10), GetRecordName(technique));
    EXPECT_STRNE(GetPersonColumn(100)->getText(person), GetRecordName(technique)) << "the column names the level";
    dialog.Close();
    dialog.DetachSprites();
    unit->Release();
}

// The marks, kin and biography of the officer pages; the skill marks win the pointer's search over
// the dialog (a mark below the dialog's priority would lose the hover, and no balloon would show).
TEST_F(DetailsTest, TheOfficerMarksKinAndBiography)
{
    CPerson* person = static_cast<CPerson*>(m_items[0].object);
    CPerson* wife = static_cast<CPerson*>(m_items[1].object);
    CPerson* other = static_cast<CPerson*>(m_items[2].object);
    for (int slot = 0; slot < 3; ++slot) {
        person->SetSpouseId(slot, -1);
    }
    person->SetSpouseId(1, wife->GetId());
    person->SetSpouseId(2, other->GetId()); // the first free column, whichever word holds him
    person->SetHealth(1);
    for (int k = 0; k < 20; ++k) {
        person->SetSkill(k == 3 ? 1 : 0, k);
    }
    CDetailsInfoPerson dialog;
    OpenOn(dialog, *person, 0x58000);

    EXPECT_STREQ(dialog.GetLabel(CDetailsInfoPerson::kSpouses), "配偶者");
    EXPECT_STREQ(dialog.GetColumnValue(CDetailsInfoPerson::kSpouses, 0), wife->GetFullName());
    EXPECT_STREQ(dialog.GetColumnValue(CDetailsInfoPerson::kSpouses, 1), other->GetFullName());
    EXPECT_STREQ(dialog.GetColumnValue(CDetailsInfoPerson::kSpouses, 2), "");
    char biography[1024];
    WrapTextLines(biography, sizeof biography, GetPersonBiographyText(person), 50, 10);
    EXPECT_STREQ(dialog.GetBiography(), biography);

    // Unwell: the health mark in style 43 and the abilities in style 3.
    ASSERT_NE(dialog.GetStatusMarker(CDetailsInfoPerson::kHealthMark), nullptr);
    EXPECT_STREQ(dialog.GetStatusMarker(CDetailsInfoPerson::kHealthMark)->m_text, GetHealthText(1));
    EXPECT_EQ(dialog.GetStatusMarker(CDetailsInfoPerson::kSexMark)->m_text,
              std::string(GetPersonColumn(10)->getText(person)));
    ASSERT_NE(dialog.GetTacticMarker(), nullptr);
    EXPECT_EQ(dialog.GetTacticMarker()->m_text, std::string(GetPersonColumn(24)->getText(person)));
    EXPECT_NE(dialog.GetTacticMarker()->m_id, dialog.GetStatusMarker(CDetailsInfoPerson::kStatusMark)->m_id);
    ASSERT_NE(dialog.GetSkillMarker(3), nullptr);
    EXPECT_EQ(dialog.GetSkillMarker(3)->m_textColor, 8) << "a skill he has";
    EXPECT_EQ(dialog.GetSkillMarker(4)->m_textColor, 9) << "one he lacks";
    EXPECT_EQ(dialog.GetSkillMarker(4)->m_balloonSkillId, 4);
    EXPECT_STREQ(dialog.GetSkillMarker(4)->m_text, GetSkillNameText(4));

    CMarkerView* skill = dialog.GetSkillMarker(5);
    const Rect at = skill->GetAbsoluteRect();
    EXPECT_EQ(FindViewAt(&dialog, FieldPoint{at.x + at.w / 2, at.y + at.h / 2}), skill);

    // 列伝: the marks of page 0 step aside, the biography shows, the status marks stay.
    Send(dialog, kEventClick, 0x10000 + CDetailsInfoBase::kFirstTab + 1);
    dialog.Animate(0.5f);
    EXPECT_FALSE(skill->IsVisible());
    EXPECT_TRUE(dialog.GetStatusMarker(CDetailsInfoPerson::kSexMark)->IsVisible());
    ASSERT_NE(dialog.GetSprite(CDetailsInfoPerson::kBiographyText), nullptr);
    EXPECT_TRUE(dialog.GetSprite(CDetailsInfoPerson::kBiographyText)->IsVisible());
    dialog.Close();
    dialog.DetachSprites();
    EXPECT_EQ(dialog.GetSkillMarker(5), nullptr);
}

// The officer's pages slide: while the 0.4 seconds run, page 0's views and marks and page 1's
// biography are hidden and drawn, one page width apart, into the slide, whose window walks from the
// first page to the second; at the end the slide hides and the new page's own views show.
TEST_F(DetailsTest, TheOfficerPagesSlideThroughTheTransitionSurface)
{
    CPerson* person = static_cast<CPerson*>(m_items[0].object);
    CDetailsInfoPerson dialog;
    OpenOn(dialog, *person, 0x58000);
    dialog.SetVisible(1);
    const CImageSprite* slide = dialog.GetTransitionSprite();
    ASSERT_NE(slide, nullptr);
    ASSERT_NE(slide->GetOwnSurface(), nullptr);
    EXPECT_EQ(slide->GetOwnSurface()->Width(), 1704);
    EXPECT_EQ(slide->m_x, 172);
    EXPECT_EQ(slide->m_w, 852);
    EXPECT_EQ(slide->m_h, 362);
    EXPECT_FALSE(slide->IsVisible()) << "no slide at rest";
    ASSERT_NE(dialog.GetPageIndicator(0), nullptr);
    EXPECT_FALSE(dialog.GetPageIndicator(0)->IsVisible());
    EXPECT_TRUE(dialog.GetPageIndicator(1)->IsVisible()) << "page 0 shows the right bar";

    CMarkerView* skill = dialog.GetSkillMarker(0);
    ASSERT_NE(skill, nullptr);
    EXPECT_TRUE(skill->IsVisible());
    // The pictures of the test's data are not drawn: a mark's text and the biography's frame get
    // pixels of their own, so the slide shows where it draws them.
    ASSERT_NE(skill->m_textSprite, nullptr);
    CQorvuSurface* text = skill->m_textSprite->GetOwnSurface();
    ASSERT_NE(text, nullptr);
    text->FillRect(Rect{0, 0, text->Width(), text->Height()}, 0, 0xFF8040C0u);
    CQorvuSurface* frame = dialog.GetSprite(CDetailsInfoPerson::kBiographyFrame)->GetOwnSurface();
    ASSERT_NE(frame, nullptr);
    frame->FillRect(Rect{0, 0, frame->Width(), frame->Height()}, 0, 0xFF406080u);
    ExpectTabs(dialog, {"基本", "列伝"}, 0);
    Send(dialog, kEventClick, 0x10000 + CDetailsInfoBase::kFirstTab + 1);
    EXPECT_TRUE(skill->IsVisible()) << "nothing moves before the first frame";
    ExpectTabs(dialog, {"基本", "列伝"}, 1); // the chosen tab shows chosen
    dialog.Animate(0.1f);
    EXPECT_TRUE(slide->IsVisible());
    EXPECT_FALSE(skill->IsVisible());
    EXPECT_EQ(skill->m_flags & ViewFlags::kTakesInput, 0u) << "no input while it slides";
    EXPECT_FALSE(dialog.GetSprite(CDetailsInfoPerson::kBiographyText)->IsVisible());
    EXPECT_EQ(slide->m_desc.srcX, 213) << "a quarter of the way to page 1";
    EXPECT_EQ(slide->m_desc.srcW, 852);
    const CQorvuSurface* surface = slide->GetOwnSurface();
    const auto alphaAt = [surface](int x, int y) { return surface->Pixels()[y * surface->Pitch() + x] >> 24; };
    EXPECT_GT(alphaAt(CDetailsInfoBase::SlideX(421 + 2, 1), 109 + 2), 0u) << "the biography's frame on page 1";
    EXPECT_GT(alphaAt(CDetailsInfoBase::SlideX(566 + 30, 0), 263 + 14), 0u) << "skill 0's mark on page 0";
    EXPECT_EQ(alphaAt(CDetailsInfoBase::SlideX(300, 1), 263 + 14), 0u) << "the portrait stays out of the slide";
    dialog.Animate(0.2f);
    EXPECT_EQ(slide->m_desc.srcX, 639);
    dialog.OnPageKey(true, 37);
    EXPECT_EQ(dialog.GetCurrentPage(), 1) << "a page key during the slide is ignored";

    dialog.Animate(0.2f);
    EXPECT_EQ(dialog.GetTransitionTime(), 0.0f);
    EXPECT_FALSE(slide->IsVisible());
    EXPECT_EQ(slide->m_desc.srcX, 0);
    EXPECT_FALSE(skill->IsVisible());
    EXPECT_TRUE(dialog.GetSprite(CDetailsInfoPerson::kBiographyText)->IsVisible());
    EXPECT_TRUE(dialog.GetPageIndicator(0)->IsVisible()) << "page 1 shows the left bar";
    EXPECT_FALSE(dialog.GetPageIndicator(1)->IsVisible());

    // Back: the window walks from the second page to the first.
    dialog.OnPageKey(true, 37);
    dialog.Animate(0.1f);
    EXPECT_EQ(slide->m_desc.srcX, 639);
    dialog.Animate(0.4f);
    EXPECT_TRUE(skill->IsVisible());
    EXPECT_FALSE(dialog.GetSprite(CDetailsInfoPerson::kBiographyText)->IsVisible());
    dialog.Close();
    dialog.DetachSprites();
    EXPECT_EQ(dialog.GetTransitionSprite(), nullptr);
    EXPECT_EQ(dialog.GetPageIndicator(0), nullptr);
}

TEST(DetailsNameLineTest, NamesAndReadingsAreCutOnCharactersAndPadded)
{
    struct Case {
        const char* name;
        const char* reading;
        const char* line;
    };
    const Case cases[] = {
        {"業", "ぎょう", "業    ぎょう"}, {"長安", "ちょうあん", "長安  ちょう"}, {"北平原", "ほく", "北平  ほく  "},
        {"", "", "            "},         {"ab", "abcdefgh", "ab    abcdef"},
    };
    for (const Case& c : cases) {
        char line[64];
        FormatCityNameLine(c.name, c.reading, line, sizeof line);
        EXPECT_STREQ(line, c.line) << c.name;
    }
    // A five-character item name: 10 bytes and two blanks, the two of the format, the reading to 24.
    char line[64];
    struct PersonCase {
        const char* name;
        const char* courtesy;
        const char* left; // the first 16 bytes
    };
    const PersonCase people[] = {
        {"張三", "子明", "張三（子明）    "},     {"司馬四郎", "仲達", "司馬四郎（仲達）"},
        {"諸葛五郎", "孔明", "諸葛五郎（孔明）"}, {"長い名前の武将", "子明", "長い名前の武将（"},
        {"李四", "", "李四            "},
    };
    for (const PersonCase& c : people) {
        char person[128];
        FormatPersonNameLine(c.name, c.courtesy, "ちょうさん", "しめい", person, sizeof person);
        EXPECT_EQ(std::string(person).substr(0, 16), c.left) << c.name;
        EXPECT_EQ(std::string(person).size(), 56u) << c.name;
    }
    FormatItemNameLine("青龍偃月刀", "せいりゅう", line, sizeof line);
    EXPECT_EQ(std::string(line), std::string("青龍偃月刀") + "  " + "  " + "せいりゅう" + std::string(14, ' '));
}

} // namespace

namespace {

// Two master cards (the first stands for its historical officer, the second for nobody) and a user
// card of each.
class NetCardDetailsTest : public DetailsTest {
protected:
    void SetUp() override
    {
        DetailsTest::SetUp();
        // Biographies are message texts, not loaded here: the page must show whatever the officer's is.
        ASSERT_FALSE(m_items.empty());
        m_officer = static_cast<const CPerson*>(m_items[0].object);
        m_tactic = GetTacticsTable()->GetTactics(1);
        ASSERT_NE(m_tactic, nullptr);
        constexpr int kMasterBytes = 79;
        uint8_t masters[2 * kMasterBytes] = {};
        for (int i = 0; i < 2; ++i) {
            uint8_t* r = masters + i * kMasterBytes;
            host::WriteLE32(r, uint32_t(i));
            host::WriteLE16(r + 4, uint16_t(m_officer->GetId()));
            std::memcpy(r + 8, "武", 2);
            std::memcpy(r + 13, i == 0 ? "甲" : "乙", 2);
            r[68] = 1;
            host::WriteLE16(r + 76, i == 0 ? 0xFFFF : 3); // only the first is the historical officer
        }
        ASSERT_TRUE(GetNetCardTable()->Load(masters, 2));
        constexpr int kUserBytes = 24;
        uint8_t users[2 * kUserBytes] = {};
        for (int i = 0; i < 2; ++i) {
            uint8_t* r = users + i * kUserBytes;
            host::WriteLE32(r + 8, uint32_t(i));
            host::WriteLE32(r + 12, 120);
            r[16] = uint8_t(i);
            m_cardItems.push_back(PickItem{GetNetCardTable()->GetNetCard(i), 1, 0});
        }
        ASSERT_TRUE(GetNetUserCardTable()->Load(users, 2));
        m_userItems = {PickItem{GetNetUserCardTable()->GetNetUserCard(0), 1, 0},
                       PickItem{GetNetUserCardTable()->GetNetUserCard(1), 1, 0}};
    }
    void TearDown() override
    {
        GetNetUserCardTable()->Load(nullptr, 0);
        GetNetCardTable()->Load(nullptr, 0);
        DetailsTest::TearDown();
    }
    void OpenOn(CDetailsInfoNetUserCard& dialog, int mode, int id)
    {
        DialogSetup setup;
        InitDialogSetup(&setup);
        setup.allocator = ovgl::GetRootAllocator();
        setup.priority = 0x58000;
        setup.width = 1024;
        setup.height = 372;
        setup.idBase = 0x10000;
        setup.dialogId =
            mode == 1 ? CDetailsInfoNetUserCard::kCardDialogId : CDetailsInfoNetUserCard::kUserCardDialogId;
        dialog.Setup(setup);
        std::vector<PickItem>& items = mode == 1 ? m_cardItems : m_userItems;
        dialog.SetPickItems(items.data());
        dialog.SetPickCount(int(items.size()));
        dialog.SetCardMode(mode);
        dialog.SetCurrentId(id);
        dialog.Open();
    }
    std::string Wrapped(const char* text) const
    {
        char out[CDetailsInfoNetUserCard::kTextBytes];
        WrapTextLines(out, sizeof out, text, CDetailsInfoNetUserCard::kBiographyColumns,
                      CDetailsInfoNetUserCard::kBiographyLines);
        return out;
    }

    const CPerson* m_officer = nullptr;
    const CTactics* m_tactic = nullptr;
    std::vector<PickItem> m_userItems;
    std::vector<PickItem> m_cardItems;
};

TEST_F(NetCardDetailsTest, AUserCardShowsItsMastersTacticAndBiographyAndOnlyTheBackButton)
{
    CDetailsInfoNetUserCard dialog;
    OpenOn(dialog, 0, 0);
    EXPECT_EQ(dialog.GetMode(), 0);
    EXPECT_EQ(dialog.ShownCard(), GetNetCardTable()->GetNetCard(0));
    EXPECT_STREQ(dialog.GetTacticName(), m_tactic->GetName());
    EXPECT_STREQ(dialog.GetTacticText(), m_tactic->GetDescription());
    ASSERT_NE(dialog.GetTacticMarker(), nullptr);
    EXPECT_STREQ(dialog.GetTacticMarker()->m_text, m_tactic->GetName());
    EXPECT_EQ(dialog.GetBiography(), Wrapped(GetPersonBiographyText(m_officer)));
    EXPECT_STREQ(dialog.GetLabel(0), "列伝");
    EXPECT_EQ(dialog.m_dialogOptions, CQorvuDialog::kSecondButton | CQorvuDialog::kNoDim) << "back only, no dim";
    EXPECT_EQ(dialog.m_backgroundKind, 4) << "and no backdrop picture over the scene behind";
    EXPECT_EQ(dialog.GetActionButton(0), nullptr);
    EXPECT_EQ(dialog.GetRowCount(), 2);

    // The second card stands for nobody: no biography. A card past the table keeps the page.
    dialog.ChooseRow(1);
    EXPECT_EQ(dialog.ShownCard(), GetNetCardTable()->GetNetCard(1));
    EXPECT_STREQ(dialog.GetBiography(), "");
    EXPECT_STREQ(dialog.GetTacticName(), m_tactic->GetName());
    dialog.SetCurrentUserCard(5);
    dialog.DrawCurrentObject();
    EXPECT_EQ(dialog.ShownCard(), nullptr);
    EXPECT_STREQ(dialog.GetTacticName(), m_tactic->GetName()) << "the page keeps what it showed";
    // With the back button alone a right click goes back.
    Send(dialog, kEventRightClick, 0);
    EXPECT_EQ(dialog.IsCancelled(), 1);
    dialog.Close();
    dialog.DetachSprites();
}

TEST_F(NetCardDetailsTest, CardModeShowsTheMasterCardsThemselves)
{
    CDetailsInfoNetUserCard dialog;
    OpenOn(dialog, 1, 0);
    EXPECT_EQ(dialog.GetMode(), 1);
    EXPECT_EQ(dialog.GetCurrentObject(), GetNetCardTable()->GetNetCard(0));
    EXPECT_EQ(dialog.GetBiography(), Wrapped(GetPersonBiographyText(m_officer)));
    dialog.ChooseRow(1);
    EXPECT_EQ(dialog.GetCurrentObject(), GetNetCardTable()->GetNetCard(1));
    EXPECT_EQ(dialog.GetMode(), 1);
    EXPECT_NE(dialog.GetPicture(), nullptr);
    dialog.EndCancel();
    dialog.Close();
    dialog.DetachSprites();
}

} // namespace
