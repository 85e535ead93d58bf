// The information menu over the default data on the headless host: its buttons and their enabled
// states, and the world officer list opened from it by mouse and closed again.
#include "info/info_window.h"

#include <vector>

#include <gtest/gtest.h>

#include "host/clock.h"
#include "host/headless/headless.h"
#include "info/city_columns.h"
#include "info/corps_columns.h"
#include "info/details_base.h"
#include "info/force_columns.h"
#include "info/heika_columns.h"
#include "info/hisaku_columns.h"
#include "info/item_columns.h"
#include "info/list_window.h"
#include "info/pick_state.h"
#include "info/rank_columns.h"
#include "info/selection_flow.h"
#include "info/tactics_columns.h"
#include "info/tests/info_fixture.h"
#include "info/tests/scripted_selection_presenter.h"
#include "sound/tests/heard_sounds.h"
#include "ui/tests/scripted_ui_port.h"
#include "ui/view/display_manager.h"
#include "ui/widget/str_button.h"
#include "world/city.h"
#include "world/district.h"
#include "world/force.h"
#include "world/game_data.h"
#include "world/rules/items_growth.h"
#include "world/table_counts.h"

namespace {

constexpr int kOfficers = 3;
constexpr int kResults = 8;
constexpr int kOwnCities = 10;
constexpr int kOwnOfficers = 11;

// What the flow showed: the kind, the dialog id on top of the stack and the presentation.
struct Shown {
    int32_t typeCode, dialogId;
    char how; // 'l' list, 'm' map, 'd' details
};
std::vector<Shown> s_shown;

// The map is another subsystem's: here it asks for the list at once.
int32_t MapToList(int32_t typeCode, PickItem*, uint32_t, int32_t, int32_t, int32_t, uint32_t, ovgl::IMemoryAllocator*)
{
    s_shown.push_back({typeCode, GetTopDialogId(), 'm'});
    SetPickResult(kPickResultShowList);
    return -1;
}

// The list and details windows are the flow's own: seen from the frame step, once for each window
// opened (a window opened where the last one stood shows first with the input its loop holds).
void RecordListsAndDetails(host::WindowHandle)
{
    static const CView* s_seen = nullptr;
    static bool s_wasHeld = false;
    CQorvuDisplayManager* display = GetDisplayManager();
    const CView* root = display != nullptr ? display->GetInputRoot() : nullptr;
    // A list counts when the flow shows it, with its kind (秘策's status list opens by itself).
    const bool flow = GetPickTypeCode() > 0;
    const char how = flow && dynamic_cast<const CListBase*>(root) != nullptr  ? 'l'
                     : dynamic_cast<const CDetailsInfoBase*>(root) != nullptr ? 'd'
                                                                              : 0;
    const bool held = display != nullptr && (display->InputFlags() & InputFlagBits::kInputHeld) != 0;
    const bool opened = held && !s_wasHeld;
    s_wasHeld = held;
    if (how == 0) {
        s_seen = nullptr;
    } else if (root != s_seen || opened) {
        s_seen = root;
        s_shown.push_back({GetPickTypeCode(), GetTopDialogId(), how});
    }
}

class InfoWindowTest : public InfoDataTest {
protected:
    void SetUp() override
    {
        InfoDataTest::SetUp();
        ResetInfoWindowStates();
        ResetScriptedSelection();
        ScriptSelection().map = &MapToList;
        s_shown.clear();
        MakeDisplay();
        host::headless::SetPresentObserver(&RecordListsAndDetails);
        for (int f = 0; f < kForceCount; ++f) {
            if (GetForce(f)->IsValid()) {
                GetForce(f)->SetPlayer(true);
                m_player = GetForce(f);
                break;
            }
        }
        ASSERT_NE(m_player, nullptr);
    }
    // A screen point of a menu button of the centred 292 x 484 window.
    static int ButtonX(int x) { return (1280 - 292) / 2 + x + 55; }
    static int ButtonY(int y) { return (800 - 484) / 2 + y + 18; }

    void TearDown() override
    {
        host::headless::SetPresentObserver(nullptr);
        ResetScriptedSelection();
        ResetInfoWindowStates();
        InfoDataTest::TearDown();
    }

    CForce* m_player = nullptr;
};

TEST_F(InfoWindowTest, OwnButtonsFollowTheCorpsAndResultsWaitForTheFirstMonth)
{
    CInfoWin window;
    window.Setup(InfoWinSetup{});
    window.SetCity(GetPlayerRulerCityIndex());
    ASSERT_NE(window.m_district, nullptr);
    ASSERT_TRUE(window.m_district->IsPlayerRulerDistrict());
    EXPECT_EQ(window.IsCategoryEnabled(kOwnOfficers), 1);
    EXPECT_EQ(window.IsCategoryEnabled(kOwnCities), 1);
    EXPECT_EQ(window.IsCategoryEnabled(kResults), GetGameData()->GetElapsedMonths() > 0 ? 1 : 0);
    // A city of another force: every own-domain button off, the world ones on.
    int other = -1;
    for (int c = 0; c < kCityCount && other < 0; ++c) {
        if (GetCity(c)->GetForceIndex() >= 0 && GetCity(c)->GetForceIndex() != m_player->GetIndex()) {
            other = c;
        }
    }
    ASSERT_GE(other, 0);
    window.SetCity(other);
    for (int i = kResults; i < CInfoWin::kCategoryCount; ++i) {
        EXPECT_EQ(window.IsCategoryEnabled(i), 0) << i;
    }
    EXPECT_EQ(window.IsCategoryEnabled(kOfficers), 1);
    window.SetCity(kCityCount); // no city: nothing of his own
    EXPECT_EQ(window.m_force, nullptr);
    EXPECT_EQ(window.IsCategoryEnabled(kOwnOfficers), 0);
}

TEST_F(InfoWindowTest, TheWorldOfficerListOpensFromTheMenuAndTheMenuComesBack)
{
    const uint32_t t = host::TimeGetTime();
    ClickAt(ButtonX(36), ButtonY(204), t + 100);  // 武将 (world)
    ClickAt(640, 400, t + 1000, true);            // a right click closes the list
    ClickAt(ButtonX(91), ButtonY(415), t + 2000); // 戻る
    CInfoWin window;
    window.Setup(InfoWinSetup{});
    window.SetCity(GetPlayerRulerCityIndex());
    window.Open();
    for (int i = 0; i < CInfoWin::kButtonCount; ++i) {
        EXPECT_NE(window.m_buttons[i], nullptr) << i;
    }
    window.Close();
    window.ReleaseSprite();
    EXPECT_EQ(window.DoModal(), 0);
    EXPECT_EQ(window.m_lastCategory, kOfficers);
    EXPECT_EQ(window.m_lastRowCount, int(m_items.size())) << "every listed officer, none of 1300 and up";
    ASSERT_EQ(s_shown.size(), 1u) << "the list through the selection flow";
    EXPECT_EQ(s_shown[0].typeCode, 78);
    EXPECT_EQ(s_shown[0].dialogId, 31) << "the officers' dialog id while the list runs";
    EXPECT_EQ(GetTopDialogId(), -1) << "and taken off again";
    window.ReleaseSprite();
}

// The back button answers with the cancel sound, as the right click that ends the menu does.
TEST_F(InfoWindowTest, TheBackButtonAndTheRightClickPlayTheCancelSound)
{
    CHeardSounds heard(QV_DATA_DIR);
    for (const bool right : {false, true}) {
        heard.Clear();
        const uint32_t t = host::TimeGetTime();
        ClickAt(ButtonX(91), ButtonY(415), t + 100, right); // 戻る, or a right click over it
        CInfoWin window;
        window.Setup(InfoWinSetup{});
        window.SetCity(GetPlayerRulerCityIndex());
        EXPECT_EQ(window.DoModal(), 0) << right;
        EXPECT_EQ(heard.Cues(), std::vector<int>{3}) << right;
        window.ReleaseSprite();
    }
}

// Each category runs its list over its own column table; a right click ends each list.
TEST_F(InfoWindowTest, EveryCategoryListOpensWithItsOwnColumns)
{
    struct CategoryCase {
        int category;
        ListColumnGetter columns;
        int rows; // -1: at least one
    };
    int validForces = 0;
    for (int f = 0; f < kForceCount; ++f) {
        validForces += GetForce(f)->IsValid() ? 1 : 0;
    }
    int ownCities = 0;
    for (int c = 0; c < kCityCount; ++c) {
        ownCities += GetCity(c)->GetForceIndex() == m_player->GetIndex() ? 1 : 0;
    }
    int corps = 0;
    m_player->GetDistricts(&corps);
    const CategoryCase cases[] = {
        {1, GetForceColumn, validForces}, {2, GetCityColumn, kCityCount}, {4, GetItemColumn, -1},
        {5, GetRankColumn, -1},           {6, GetHeikaColumn, -1},        {7, GetTacticsColumn, -1},
        {9, GetCorpsColumn, corps},       {10, GetCityColumn, ownCities}, {15, GetForceColumn, validForces},
        {14, GetHisakuListColumn, 20},
    };
    CInfoWin window;
    window.Setup(InfoWinSetup{});
    window.SetCity(GetPlayerRulerCityIndex());
    window.Open();
    for (const CategoryCase& c : cases) {
        ClickAt(640, 400, host::TimeGetTime() + 500, true);
        window.RunCategory(c.category);
        EXPECT_EQ(window.m_lastCategory, c.category);
        EXPECT_EQ(window.m_lastColumns, c.columns) << c.category;
        if (c.rows >= 0) {
            EXPECT_EQ(window.m_lastRowCount, c.rows) << c.category;
        } else {
            EXPECT_GT(window.m_lastRowCount, 0) << c.category;
        }
    }
    window.Close();
    window.ReleaseSprite();
}

// The categories run through the selection flow as their kinds: forces, cities and corps start on
// the map (and the next opening starts where the last was left), the techniques open the player's
// force's details, and each pushes its dialog id while it runs.
TEST_F(InfoWindowTest, TheCategoriesRunThroughTheSelectionFlowOnTheirKinds)
{
    CInfoWin window;
    window.Setup(InfoWinSetup{});
    window.SetCity(GetPlayerRulerCityIndex());
    window.Open();
    struct FlowCase {
        int category;
        std::vector<Shown> shown;
    };
    // 外交 shows the forces on the region map and 秘策 its status list, both without the flow.
    ScriptSelection().diplomacy = [](ovgl::IMemoryAllocator*, PickItem*, CView*) {
        s_shown.push_back({-1, GetTopDialogId(), 'r'});
        return int32_t(kForceCount);
    };
    const FlowCase cases[] = {
        {1, {{43, 28, 'm'}, {43, 28, 'l'}}}, // the map, switched to the list
        {1, {{43, 28, 'l'}}},                // left in the list: opens on the list
        {2, {{28, 30, 'm'}, {28, 30, 'l'}}},
        {9, {{35, 29, 'm'}, {35, 29, 'l'}}},
        {10, {{28, 30, 'm'}, {28, 30, 'l'}}},
        {3, {{78, 31, 'l'}}},
        {11, {{78, 31, 'l'}}},
        {4, {{61, 32, 'l'}}},
        {12, {{61, 32, 'l'}}},
        {5, {{81, 33, 'l'}}},
        {13, {{81, 33, 'l'}}},
        {6, {{52, 34, 'l'}}},
        {7, {{92, 35, 'l'}}},
        {8, {{82, 26, 'l'}}},
        {15, {{43, 28, 'd'}}}, // the techniques, straight away
        {0, {{-1, 27, 'r'}}},
        {14, {}},
    };
    for (const FlowCase& c : cases) {
        s_shown.clear();
        ClickAt(640, 400, host::TimeGetTime() + 500, true);
        window.RunCategory(c.category);
        ASSERT_EQ(s_shown.size(), c.shown.size()) << c.category;
        for (size_t k = 0; k < c.shown.size(); ++k) {
            EXPECT_EQ(s_shown[k].typeCode, c.shown[k].typeCode) << c.category;
            EXPECT_EQ(s_shown[k].dialogId, c.shown[k].dialogId) << c.category;
            EXPECT_EQ(s_shown[k].how, c.shown[k].how) << c.category << " " << k;
        }
        EXPECT_EQ(GetTopDialogId(), -1) << c.category;
    }
    ScriptSelection().diplomacy = nullptr;
    window.Close();
    window.ReleaseSprite();
}

} // namespace
