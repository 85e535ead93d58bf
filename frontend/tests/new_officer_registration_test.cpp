// New officers made in the editor over scenario 0 take part in a new game of another scenario.
#include "frontend/editor/new_officer_registration.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "frontend/editor/achievements_lists.h"
#include "frontend/editor/editor_list_pages.h"
#include "frontend/editor/officer_editor.h"
#include "frontend/editor/officer_editor_files.h"
#include "frontend/startup/new_officer_manage_dialogs.h"
#include "frontend/tests/editor_fixture.h"
#include "frontend/tests/startup_game_fixture.h"
#include "game/game.h"
#include "host/process.h"
#include "info/hisaku_columns.h"
#include "info/list_source.h"
#include "info/list_window.h"
#include "info/tests/clicking_lists.h"
#include "ovgl/system.h"
#include "ui/message/message_request.h"
#include "ui/tests/built_messages.h"
#include "ui/tests/clicking_player.h"
#include "ui/view/view.h"
#include "world/city.h"
#include "world/district.h"
#include "world/force.h"
#include "world/game_data.h"

namespace {

namespace fs = std::filesystem;

int s_city = -1;

// The lists take every candidate; the map takes s_city.
int s_placements = 0;

// The column pages the lists were handed, when one was not the registration's own.
const void* s_otherPages = nullptr;

std::vector<const CObject*> EveryRow(const ShownPick& shown)
{
    return std::vector<const CObject*>(shown.objects.begin(), shown.objects.end());
}

// Takes every line; the placement list (the one with a "place" button) places them all once and
// then confirms with nothing selected, as its confirm check asks.
PickAnswer TakeAll(const ShownPick& shown)
{
    if (shown.pages != GetEditorListPages(EditorList::kRegistration)) {
        s_otherPages = shown.pages;
    }
    const bool placing = GetPickExtraConfirmKind() == 1;
    const bool place = placing && s_placements++ % 2 == 0;
    if (place) {
        return Extra(EveryRow(shown));
    }
    return Mark(placing ? std::vector<const CObject*>{} : EveryRow(shown));
}

// The registration's pages, with the lists clicked beside them.
bool ClickRegistrationPages();
bool ClickListsAndPages()
{
    return ClickListForPlayer() || ClickRegistrationPages();
}

int32_t TakeCity(int32_t, PickItem* items, uint32_t count, int32_t, int32_t, int32_t, uint32_t, ovgl::IMemoryAllocator*)
{
    for (uint32_t i = 0; i < count; ++i) {
        if (static_cast<CCity*>(items[i].object)->GetIndex() == s_city) {
            items[i].selected = 1;
            SetPickResult(kPickResultConfirm);
            return int32_t(i);
        }
    }
    SetPickResult(kPickResultCancel);
    return -1;
}

// The player on the registration's pages: each page that opens takes the next action of its
// queue, clicked once the page takes clicks (the hub's actions after their fade-in). Questions go
// to the clicking player beneath; whether the owner was on the screen as each was asked is noted.
struct RegistrationPages {
    std::deque<int> hub;    // 0-4 an action, 5 done, -1 a right click
    std::deque<int> forces; // 0-3 a ruler, 4-11 a change button, -1 confirm, -2 a right click
    const CView* owner = nullptr;
    std::vector<bool> ownerShown;
};
RegistrationPages s_pages;

void RightClickNow()
{
    const uint32_t now = host::TimeGetTime();
    host::headless::PushMouse(WM_RBUTTONDOWN, 10, 10, 0, now);
    host::headless::PushMouse(WM_RBUTTONUP, 10, 10, 0, now + 2);
}

void ClickEnabled(const CView* button, const char* what)
{
    if (button == nullptr || (button->m_flags & ViewFlags::kEnabled) == 0) {
        ADD_FAILURE() << what << " is not there to click";
        EndModalLoop();
        return;
    }
    ClickCentreOf(button);
}

bool ClickRegistrationPages()
{
    CQorvuDisplayManager* display = GetDisplayManager();
    CView* root = display != nullptr ? display->GetInputRoot() : nullptr;
    if (display == nullptr) {
        return false;
    }
    if (dynamic_cast<CYNWindow*>(root) != nullptr) {
        const size_t before = GetClickingPlayer().questions.size();
        ClickForPlayer();
        if (GetClickingPlayer().questions.size() > before) {
            s_pages.ownerShown.push_back(s_pages.owner != nullptr && s_pages.owner->IsVisible());
        }
        return true;
    }
    // The front end's pages hold the input as the open full-screen page, not as a dialog's root.
    CView* page = root == nullptr ? display->GetStartupDialog() : nullptr;
    auto* hub = dynamic_cast<CNewBushouManageDlg*>(page);
    auto* forces = dynamic_cast<CNewForceManageDlg*>(page);
    if (hub == nullptr && forces == nullptr) {
        return false;
    }
    const ModalLoopState& loop = GetModalLoopState();
    if (loop.modalResult != -1 || loop.modalEndFlag != 0 || (display->InputFlags() & InputFlagBits::kInputHeld) != 0 ||
        host::headless::PendingInputCount() > 0 || (hub != nullptr && hub->IsFading())) {
        return true;
    }
    std::deque<int>& queue = hub != nullptr ? s_pages.hub : s_pages.forces;
    if (queue.empty()) {
        ADD_FAILURE() << "a registration page opened with no action left for it";
        EndModalLoop();
        return true;
    }
    const int action = queue.front();
    queue.pop_front();
    if (hub != nullptr) {
        if (action < 0) {
            RightClickNow();
        } else {
            const CView* button = action < CNewBushouManageDlg::kActionCount
                                      ? static_cast<const CView*>(hub->m_buttons[action])
                                      : static_cast<const CView*>(hub->m_button[0]);
            ClickEnabled(button, "the hub's button");
        }
    } else if (action == -2) {
        RightClickNow();
    } else {
        const CView* button = action == -1 ? static_cast<const CView*>(forces->m_button[0])
                              : action < 4 ? static_cast<const CView*>(forces->m_rulerButtons[action])
                                           : static_cast<const CView*>(forces->m_changeButtons[action - 4]);
        ClickEnabled(button, "the new-force page's button");
    }
    return true;
}

// A registration question as the message window shows it.
std::string QuestionText(int messageId, int force = -1)
{
    MessageRequest request;
    MakeMessageRequest(messageId, &request);
    if (force >= 0) {
        SetMessageObjectArg(GetForce(force), 0, &request);
    }
    return GetMessageText(&request);
}

class RegistrationTest : public EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        m_display = OpenStartupDisplay();
        ASSERT_NE(m_display, nullptr);
        ASSERT_TRUE(m_messages.Install(1));
        InstallClickingLists().script = &TakeAll;
        GetClickingPlayer().clickOther = &ClickListsAndPages;
        s_pages = RegistrationPages();
        const fs::path data = fs::path(host::ExecutablePath()).parent_path().parent_path() / "data";
        for (const char* name : {"Scenario/Scenario0.dat", "Scenario/Scenario1.dat", "AdjustParam/AdjustParam.dat"}) {
            const std::vector<uint8_t> bytes = ReadBytes(data / name);
            ASSERT_FALSE(bytes.empty()) << name << ": the default data is built before the tests";
            WriteBytes(ModulePath(name), bytes);
        }
        InstallGameWorldHooks();
        ScriptSelection().map = &TakeCity;
        s_placements = 0;
        s_otherPages = nullptr;
    }
    void TearDown() override
    {
        EXPECT_EQ(s_otherPages, nullptr) << "every officer list shows the registration's pages";
        EXPECT_TRUE(s_pages.hub.empty() && s_pages.forces.empty()) << "every scripted page action was taken";
        EXPECT_TRUE(GetClickingPlayer().answers.empty()) << "every scripted answer was asked for";
        m_messages.Uninstall();
        CloseStartupDisplay();
        EditorTest::TearDown();
    }
    CQorvuDisplayManager* m_display = nullptr;
    BuiltOutcomeMessages m_messages;
};

TEST_F(RegistrationTest, ANewOfficerJoinsANewGameWithHisFamily)
{
    // The editor works over scenario 0.
    ASSERT_EQ(LoadScenarioIntoWorld(0), 1);
    EXPECT_EQ(CountRegistrableNewOfficers(), 0) << "scenario 0 never registers";
    int father = -1;
    for (int id = 0; id < 900 && father < 0; ++id) {
        const CPerson* p = GetPerson(id);
        if (p->IsValid() && p->IsMale() && p->GetBirthYear() > 130 &&
            p->GetDeathYearField() >= p->GetBirthYear() + 30) {
            father = id;
        }
    }
    ASSERT_GE(father, 0);
    const CPerson* f = GetPerson(father);
    CPerson* x = NewOfficer(0, "東", "風", 0, f->GetBirthYear() + 20, 330);
    x->SetFatherId(father);
    UpdateBloodKin(x);
    CPerson* wife = NewOfficer(1, "南", "花", 1, x->GetBirthYear() + 2, 330);
    SetSpouse(wife, x);
    CPerson* son = NewOfficer(2, "東", "雷", 0, x->GetBirthYear() + 24, 340);
    son->SetFatherId(1000);
    son->SetMotherId(1001);
    UpdateBloodKin(son);
    ASSERT_EQ(son->GetBloodKinId(), f->GetBloodKinId());
    ASSERT_EQ(WriteMakeData(), 1);

    // A new game: scenario 1 is loaded afresh, then the new officers are read over it.
    ASSERT_EQ(LoadScenarioIntoWorld(1), 1);
    EXPECT_FALSE(GetPerson(1000)->IsValid());
    ASSERT_EQ(ReadMakeData(), 1);
    ApplyEditDataAtGameStart();
    EXPECT_EQ(CountRegistrableNewOfficers(), 3);
    s_city = -1;
    for (int c = 0; c < 40 && s_city < 0; ++c) {
        if (GetCity(c)->GetForceIndex() >= 0) {
            s_city = c;
        }
    }
    ASSERT_GE(s_city, 0);
    // Take part, place, done.
    s_pages.hub = {0, 2, 5};
    ASSERT_EQ(RunNewOfficerRegistration(nullptr, 0), 1);

    const int year = GetGameData()->GetYear();
    for (int id : {1000, 1001, 1002}) {
        const CPerson* p = GetPerson(id);
        EXPECT_EQ(p->GetCityIndex(), s_city) << id;
        if (year - p->GetBirthYear() >= 14) {
            EXPECT_EQ(p->GetStatus(), kRegServing) << id;
            EXPECT_EQ(p->GetForceIndex(), GetCity(s_city)->GetForceIndex()) << id;
        } else {
            EXPECT_EQ(p->GetStatus(), kRegNotYetAppeared) << id << ": under age, placed only";
        }
    }
    EXPECT_EQ(GetPerson(1000)->GetFatherId(), father);
    EXPECT_EQ(GetPerson(1000)->GetSpouseId(0), 1001);
    EXPECT_EQ(GetPerson(1001)->GetSpouseId(0), 1000);
    EXPECT_EQ(GetPerson(1002)->GetFatherId(), 1000);
    EXPECT_EQ(GetPerson(1002)->GetMotherId(), 1001);
    EXPECT_EQ(GetPerson(1002)->GetBloodKinId(), GetPerson(father)->GetBloodKinId());
}

TEST_F(RegistrationTest, BackingOutPutsEveryNewOfficerOutOfPlay)
{
    ASSERT_EQ(LoadScenarioIntoWorld(0), 1);
    NewOfficer(0, "東", "風", 0, 160, 330);
    ASSERT_EQ(WriteMakeData(), 1);
    ASSERT_EQ(LoadScenarioIntoWorld(1), 1);
    GetClickingLists().script = nullptr; // the list is left
    s_pages.hub = {0, -1};               // take part, then leave with nobody registered: no question
    EXPECT_EQ(RunNewOfficerRegistration(nullptr, 0), 0);
    EXPECT_TRUE(GetClickingPlayer().questions.empty());
    EXPECT_EQ(GetPerson(1000)->GetStatus(), kRegOutOfPlay);
    EXPECT_EQ(GetPerson(1000)->GetLocation(), -1);

    NewOfficer(0, "東", "風", 0, 160, GetGameData()->GetStartYear());
    EXPECT_EQ(CountRegistrableNewOfficers(), 0) << "dead by the start year";
}

// The registration dialog's questions (undo everything, leave with registrations) are asked with the
// owner window hidden and show it again whatever the answer.
TEST_F(RegistrationTest, TheRegistrationsQuestionsHideTheOwnerWhileTheyAreAsked)
{
    ASSERT_EQ(LoadScenarioIntoWorld(0), 1);
    NewOfficer(0, "東", "風", 0, 160, 330);
    ASSERT_EQ(WriteMakeData(), 1);
    ASSERT_EQ(LoadScenarioIntoWorld(1), 1);
    CView window;
    window.SetVisible(1);
    s_pages.owner = &window;
    // Take part, undo all (yes), take part again, then leave and decline, then leave and accept.
    s_pages.hub = {0, 4, 0, -1, -1};
    GetClickingPlayer().answers = {true, false, true};
    EXPECT_EQ(RunNewOfficerRegistration(&window, 0), 0);
    EXPECT_EQ(GetClickingPlayer().questions,
              (std::vector<std::string>{QuestionText(5187), QuestionText(5153), QuestionText(5153)}));
    EXPECT_EQ(s_pages.ownerShown, (std::vector<bool>{false, false, false}));
    EXPECT_TRUE(window.IsVisible()) << "shown again";
    EXPECT_EQ(GetPerson(1000)->GetStatus(), kRegOutOfPlay);
}

// The confirm checks the editor's lists run with the list window: taking part needs a change, a
// multiple pick a selection.
TEST_F(RegistrationTest, TheListsConfirmChecksAskForAChangeOrASelection)
{
    ASSERT_EQ(LoadScenarioIntoWorld(0), 1);
    CPerson* in = NewOfficer(0, "東", "風", 0, 160, 330);
    CPerson* out = NewOfficer(1, "南", "花", 1, 162, 330);
    in->SetStatusField(kRegUnplaced);
    out->SetStatusField(kRegOutOfPlay);
    PickItem rows[2];
    rows[0].object = in;
    rows[1].object = out;
    ListSource source;
    source.rows = rows;
    source.count = 2;
    CListBaseDL drawer(&source);
    CListBox list;
    CQorvuNarButton decide; // the list's decide is a picture button
    list.m_drawer = &drawer;
    list.m_decide = &decide;
    const struct {
        int selected0, selected1, changed;
    } cases[] = {{1, 0, 0}, {0, 0, 1}, {1, 1, 1}, {0, 1, 1}};
    for (const auto& c : cases) {
        rows[0].selected = c.selected0;
        rows[1].selected = c.selected1;
        std::strcpy(decide.m_disabledNarration, "-");
        EXPECT_EQ(CheckTakingPartChanged(&list), c.changed) << c.selected0 << c.selected1;
        EXPECT_STREQ(decide.m_disabledNarration, c.changed != 0 ? "-" : EditorMessageText(5008))
            << "a held-back confirm tells why";
        source.selectedCount = c.selected0 + c.selected1;
        EXPECT_EQ(RequireSelection(&list), source.selectedCount > 0 ? 1 : 0);
    }
    EXPECT_EQ(CheckTakingPartChanged(nullptr), 0);
    EXPECT_EQ(RequireSelection(nullptr), 0);
    list.m_drawer = nullptr;
    list.m_decide = nullptr;
}

// The placement list: "place" with lines selected, confirm only after a placement with none; leaving
// after placements asks, and yes undoes them all.
TEST_F(RegistrationTest, PlacementsLoopUntilConfirmedAndLeavingUndoesThem)
{
    ASSERT_EQ(LoadScenarioIntoWorld(1), 1);
    CPerson* x = NewOfficer(0, "東", "風", 0, GetGameData()->GetStartYear() - 30, 330);
    x->SetStatusField(kRegUnplaced);
    s_city = -1;
    for (int c = 0; c < kCityCount && s_city < 0; ++c) {
        if (GetCity(c)->IsValid() && GetCity(c)->GetForceIndex() < 0) {
            s_city = c;
        }
    }
    ASSERT_GE(s_city, 0) << "scenario 1 has a city without a force";
    ClickingPlayer& player = GetClickingPlayer();
    // Place, then confirm: the placement stays.
    player.answers = {true};
    EXPECT_EQ(PlaceNewOfficers(nullptr), 1);
    EXPECT_EQ(x->GetCityIndex(), s_city);
    EXPECT_EQ(x->GetStatus(), kRegFree);
    EXPECT_EQ(player.questions, std::vector<std::string>{QuestionText(5184)});

    // Place, then leave: declining the question returns to the list, yes undoes the placement.
    UnplaceOfficers(&x, 1);
    ASSERT_EQ(x->GetLocation(), -1);
    static int round;
    round = 0;
    GetClickingLists().script = [](const ShownPick& shown) { return round++ == 0 ? Extra(EveryRow(shown)) : Leave(); };
    player.questions.clear();
    player.answers = {true, false, true}; // place; stay on leaving once, then leave
    EXPECT_EQ(PlaceNewOfficers(nullptr), 0);
    EXPECT_EQ(player.questions, (std::vector<std::string>{QuestionText(5184), QuestionText(5010), QuestionText(5010)}));
    EXPECT_EQ(x->GetLocation(), -1) << "the placement was undone";
    EXPECT_EQ(x->GetStatus(), kRegUnplaced);

    // Leaving before any placement asks nothing.
    round = 1;
    player.questions.clear();
    EXPECT_EQ(PlaceNewOfficers(nullptr), 0);
    EXPECT_TRUE(player.questions.empty());
}

TEST_F(RegistrationTest, UnderAgeOfficersArePlacedWithoutAQuestionAndGrownOnesAreAskedToServe)
{
    ASSERT_EQ(LoadScenarioIntoWorld(1), 1);
    const int start = GetGameData()->GetStartYear();
    CPerson* child = NewOfficer(0, "東", "風", 0, start - 5, start + 60);
    CPerson* persons[] = {child};
    ASSERT_EQ(PlaceOfficersInCity(persons, 1, 3), 1);
    EXPECT_TRUE(GetClickingPlayer().questions.empty());
    EXPECT_EQ(child->GetCityIndex(), 3);
    EXPECT_EQ(child->GetDistrictIndex(), -1);

    // A grown one placed in a force's city is asked whether he serves that force, named; no
    // leaves him free there.
    int city = -1;
    for (int c = 0; c < kCityCount && city < 0; ++c) {
        city = GetCity(c)->IsValid() && GetCity(c)->GetForceIndex() >= 0 ? c : -1;
    }
    ASSERT_GE(city, 0);
    CPerson* grown = NewOfficer(1, "西", "雲", 0, start - 30, start + 40);
    grown->SetStatusField(kRegUnplaced);
    persons[0] = grown;
    GetClickingPlayer().answers = {false};
    ASSERT_EQ(PlaceOfficersInCity(persons, 1, city), 1);
    EXPECT_EQ(GetClickingPlayer().questions,
              std::vector<std::string>{QuestionText(5182, GetCity(city)->GetForceIndex())});
    EXPECT_EQ(grown->GetCityIndex(), city);
    EXPECT_EQ(grown->GetStatus(), kRegFree);
}

// The default data's later scenario carries the all-officers flag: a child is of age there and an
// officer dead by the start year may still take part; the first scenario keeps both limits.
TEST_F(RegistrationTest, AnAllOfficersScenarioLiftsTheAgeAndDeathYearLimits)
{
    const fs::path data = fs::path(host::ExecutablePath()).parent_path().parent_path() / "data";
    const std::vector<uint8_t> bytes = ReadBytes(data / "Scenario/Scenario2.dat");
    ASSERT_FALSE(bytes.empty()) << "the default data is built before the tests";
    WriteBytes(ModulePath("Scenario/Scenario2.dat"), bytes);
    struct Case {
        int scenario;
        bool allOfficers;
    };
    constexpr Case kCases[] = {{1, false}, {2, true}};
    for (const Case& c : kCases) {
        ASSERT_EQ(LoadScenarioIntoWorld(c.scenario), 1) << c.scenario;
        EXPECT_EQ(GetGameData()->IsAllOfficersScenario(), c.allOfficers) << c.scenario;
        const int start = GetGameData()->GetStartYear();
        CPerson* child = NewOfficer(0, "東", "風", 0, start - 5, start + 60);
        CPerson* gone = NewOfficer(1, "西", "雲", 0, start - 60, start);
        EXPECT_TRUE(IsRegistrableNewOfficer(child)) << c.scenario;
        EXPECT_EQ(IsNewOfficerOfAge(child), c.allOfficers) << c.scenario;
        EXPECT_EQ(IsRegistrableNewOfficer(gone), c.allOfficers) << c.scenario;
    }
}

TEST_F(RegistrationTest, ANewForceOnAFreeCityTakesTroopsAndStoresAndDissolvesBackToNothing)
{
    ASSERT_EQ(LoadScenarioIntoWorld(1), 1);
    CForce* slot = GetNewForceOfSlot(0);
    ASSERT_NE(slot, nullptr) << "the scenario keeps the new forces' slots 36-39";
    EXPECT_GE(slot->GetIndex(), 36);
    EXPECT_EQ(GetNewForceOfSlot(4), nullptr);
    EXPECT_EQ(GetNewForceIndex(-1), -1);
    ASSERT_FALSE(slot->IsValid());
    // A city of a scenario force is freed; another one of that force keeps its troops.
    s_city = -1;
    int kept = -1;
    for (int c = 0; c < kCityCount && kept < 0; ++c) {
        if (GetCity(c)->IsValid() && GetCity(c)->GetForceIndex() >= 0) {
            if (s_city < 0) {
                s_city = c;
            } else {
                kept = c;
            }
        }
    }
    ASSERT_GE(kept, 0);
    GetCity(s_city)->SetDistrict(-1);
    RebuildWorldLists();
    const int keptTroops = GetCity(kept)->GetTroops();
    const int start = GetGameData()->GetStartYear();
    CPerson* ruler = NewOfficer(0, "東", "風", 0, start - 30, start + 40);
    ruler->SetStatusField(kRegUnplaced);
    ruler->SetLocation(-1);
    RebuildWorldLists();
    EXPECT_EQ(CountNewForceCandidates(), 1);
    EXPECT_GE(CountFreeCities(), 1);

    CNBManageBackup backup;
    backup.Allocate();
    backup.Take();
    const std::vector<uint8_t> forces(GetForceTable()->Block().begin(), GetForceTable()->Block().end());
    const std::vector<uint8_t> persons(GetPersonTable()->Block().begin(), GetPersonTable()->Block().end());
    const std::vector<uint8_t> cities(GetCityTable()->Block().begin(), GetCityTable()->Block().end());

    ASSERT_EQ(FoundNewForce(nullptr, slot), 1);
    MarkNewForceCities();
    SetNewForceStores();
    EXPECT_TRUE(slot->IsValid());
    EXPECT_EQ(slot->GetRulerId(), 1000);
    EXPECT_EQ(ruler->GetStatus(), kRegServing);
    EXPECT_EQ(ruler->GetCityIndex(), s_city);
    EXPECT_EQ(GetCity(s_city)->GetForceIndex(), slot->GetIndex());
    EXPECT_EQ(GetCity(s_city)->GetTroops(), 10'000);
    EXPECT_EQ(GetCity(kept)->GetTroops(), keptTroops) << "the scenario's forces keep their troops";
    const CDistrict* district = GetDistrict(slot->GetRulerDistrictIndex());
    ASSERT_NE(district, nullptr);
    EXPECT_EQ(district->GetGold(), 15'000) << "one city: 5,000 + 10,000";
    EXPECT_EQ(district->GetFood(), 25'000);
    EXPECT_EQ(IsForceColourUsed(slot->GetColorIndex()), 1);
    EXPECT_EQ(IsForceColourUsed(-1), 1);

    DisbandNewForce(slot);
    EXPECT_FALSE(slot->IsValid());
    EXPECT_EQ(ruler->GetStatus(), kRegUnplaced);
    EXPECT_EQ(ruler->GetLocation(), -1);
    EXPECT_EQ(GetCity(s_city)->GetForceIndex(), -1);
    EXPECT_EQ(GetCity(s_city)->GetTroops(), 0) << "a city left without a force";
    EXPECT_EQ(slot->GetColorIndex(), slot->GetIndex());

    backup.Restore();
    EXPECT_TRUE(std::equal(forces.begin(), forces.end(), GetForceTable()->Block().begin()));
    EXPECT_TRUE(std::equal(persons.begin(), persons.end(), GetPersonTable()->Block().begin()));
    EXPECT_TRUE(std::equal(cities.begin(), cities.end(), GetCityTable()->Block().begin()));
    backup.Release();
}

TEST_F(RegistrationTest, NewForceActionsOfMissingSlotsChangeNothing)
{
    ASSERT_EQ(LoadScenarioIntoWorld(1), 1);
    EXPECT_EQ(FoundNewForce(nullptr, nullptr), 0);
    EXPECT_EQ(ExtendNewForceCities(nullptr, nullptr), 0);
    EXPECT_EQ(ChooseNewForceColour(nullptr, nullptr), 0);
    DisbandNewForce(nullptr);
    // The page's ruler of the last slot with no ruler chosen, then the confirm: no force is made.
    s_pages.forces = {3, -1};
    GetClickingLists().script = nullptr; // no ruler is chosen
    RunNewForceManagement(nullptr);
    EXPECT_TRUE(GetClickingPlayer().questions.empty()) << "a confirm asks nothing";
    EXPECT_FALSE(GetNewForceOfSlot(3) != nullptr && GetNewForceOfSlot(3)->IsValid());
}

struct SeenList {
    int32_t typeCode = -1;
    std::vector<PickItem> items;
};
SeenList s_seen;

PickAnswer SeeList(const ShownPick& shown)
{
    s_seen.typeCode = shown.typeCode;
    s_seen.items.clear();
    for (CObject* object : shown.objects) {
        s_seen.items.push_back(PickItem{object, 1, 0});
    }
    return Leave();
}

TEST_F(RegistrationTest, AchievementListsShowTheScenarioOfficersAndTwentyStrategiesInOrder)
{
    struct Case {
        int id;
        bool shown;
    };
    for (const Case& c : {Case{0, true}, Case{899, true}, Case{900, false}, Case{1000, false}, Case{1299, false},
                          Case{1300, true}, Case{1349, true}, Case{1350, false}, Case{-1, false}}) {
        EXPECT_EQ(IsAchievementListPerson(c.id), c.shown) << c.id;
    }
    ASSERT_EQ(LoadScenarioIntoWorld(0), 1);
    NewOfficer(0, "東", "風", 0, 160, 330); // a new officer never appears
    GetClickingLists().script = &SeeList;
    ShowOfficerAchievements(ovgl::GetRootAllocator(), 0);
    EXPECT_EQ(s_seen.typeCode, kPickTypeOfficers);
    ASSERT_FALSE(s_seen.items.empty());
    for (const PickItem& item : s_seen.items) {
        EXPECT_TRUE(IsAchievementListPerson(static_cast<const CPerson*>(item.object)->GetId()));
    }
    ShowSecretStrategyAchievements(ovgl::GetRootAllocator(), 0);
    EXPECT_EQ(s_seen.typeCode, 58);
    ASSERT_EQ(s_seen.items.size(), 20u);
    const ListColumnDef* first = GetHisakuListColumn(0);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(first->compare, nullptr);
    for (size_t i = 1; i < s_seen.items.size(); ++i) {
        EXPECT_LE(first->compare(&s_seen.items[i - 1], &s_seen.items[i]), 0) << "line " << i; // rows are compared
    }
}

} // namespace
