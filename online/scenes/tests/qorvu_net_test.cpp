// The online session: the log-in chain and the call path against the reference service, the
// error messages, the server pick and the answers taken over.
#include "online/scenes/qorvu_net.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "game/game.h"
#include "game/game_options.h"
#include "game/game_ports.h"
#include "game/tests/scripted_game_ports.h"
#include "host/bytes.h"
#include "host/events.h"
#include "host/headless/headless.h"
#include "host/process.h"
#include "host/system_info.h"
#include "host/thread.h"
#include "info/image_list_cards.h"
#include "online/ovol/p2p_internal.h"
#include "online/scenes/online_after_battle_view.h"
#include "online/scenes/online_collection_view.h"
#include "online/scenes/online_compose_view.h"
#include "online/scenes/online_connect_anime.h"
#include "online/scenes/online_customize_view.h"
#include "online/scenes/online_deck_edit.h"
#include "online/scenes/online_guide.h"
#include "online/scenes/online_main_manager.h"
#include "online/scenes/online_manager.h"
#include "online/scenes/online_ranking_view.h"
#include "online/scenes/online_session_start.h"
#include "online/scenes/online_user_store.h"
#include "online/scenes/online_user_view.h"
#include "online/scenes/online_world_copy.h"
#include "online/scenes/tests/scripted_user_match_battle.h"
#include "online/scenes/user_match_window.h"
#include "online/service/net_records.h"
#include "online/service/settings_profile.h"
#include "online/tests/service_certificate.h"
#include "ovgl/memory_allocator.h"
#include "platform/startup.h"
#include "platform/tests/scripted_shell_port.h"
#include "ui/sprite/screen_effect.h"
#include "ui/tests/clicking_player.h"
#include "ui/tests/display_fixture.h"
#include "ui/view/display_manager.h"
#include "ui/view/modal_loop.h"
#include "ui/view/view_event.h"
#include "ui/view/view_objects.h"
#include "ui/widget/image_button.h"
#include "ui/widget/yes_no_window.h"
#include "world/adjust_param.h"
#include "world/person_tables.h"
#include "world/reference_tables.h"

namespace fs = std::filesystem;

namespace {

// StartService registers this user with the password below, so a log-in with the pair is accepted.
// The password is also the text searched for in the captured log.
constexpr char kCitizenId[] = "QV-0042";
constexpr char kPassword[] = "hidden-Pass-77";
// The second player of the user-match test.
constexpr char kGuestId[] = "QV-0043";
constexpr char kGuestPassword[] = "other-Pass-78";

// One message the client showed. The tests compare the sequence of these, so a message too many
// fails a test just as a missing one does.
struct Shown {
    int id;
    std::string code;
};

// What the client showed and asked, in order.
struct Recorder {
    std::vector<Shown> shown;
    std::vector<std::vector<std::string>> notices;
    // Each log-in dialog takes the next pair; none left: cancel.
    std::vector<std::pair<std::string, std::string>> logins;
    // Serves as the index of the next log-in pair as well as the count of dialogs opened.
    int dialogs = 0;
    // Counts the frame steps of the whole test, not of one wait; DeliverMessages gives up on it.
    int steps = 0;
    // Stays -1 until the client ends the program. The scripted shell notes the code and returns,
    // so the test goes on after a fatal end.
    int endedWith = -1;
};
// The hooks installed by the fixture carry no state of their own and reach the running test's
// recorder through this pointer. SetUp sets it, and TearDown clears it once the hooks are taken
// out.
Recorder* s_rec = nullptr;

void RecordMessage(int id, const char* code)
{
    // A null code is kept as an empty text, so a test compares with "" for a message that came
    // without a code.
    s_rec->shown.push_back({id, code != nullptr ? code : ""});
}

int RecordLoginDialog(char* userId, char* password)
{
    // The count rises before the check, so a cancelled dialog is counted too: with no pairs given,
    // one connect leaves dialogs at 1.
    size_t n = size_t(s_rec->dialogs++);
    if (n >= s_rec->logins.size()) {
        return -1;
    }
    // At most one byte less than the field is written, so its last byte stays as the caller set
    // it. A shorter text is padded with zeros, which also wipes what an earlier attempt left
    // behind it.
    std::strncpy(userId, s_rec->logins[n].first.c_str(), kStoredUserIdBytes - 1);
    std::strncpy(password, s_rec->logins[n].second.c_str(), kStoredPasswordBytes - 1);
    return 0;
}

void RecordNotices(const std::vector<std::string>& notices)
{
    s_rec->notices.push_back(notices);
}

// The frame step of the tests: the window's messages go to the client, as the window procedure
// hands them on. A wait that never ends fails the test instead of hanging it.
void DeliverMessages()
{
    // Empties the whole queue in one step. One handled message can post the next, and the loop
    // picks that up as well before the step sleeps.
    host::Msg m;
    while (host::PeekMessage(&m)) {
        if (m.message == WM_COMMAND) {
            // The low word of wParam is the command's id; the high word of a WM_COMMAND carries
            // something else and is cut off.
            GetQorvuNet().OnCommand(int(m.wParam & 0xFFFF));
        } else if (m.message >= kMsgOnlineHostResolved && m.message <= kMsgOnlinePatchStatus) {
            // The client's own messages are taken as one unbroken range of ids, so a new one has
            // to lie between these two to be delivered. Their lParam can carry a pointer to an
            // answer record, which is why both parameters go on unchanged.
            GetQorvuNet().OnMessage(m.message, m.wParam, m.lParam);
        } else {
            host::DispatchMessage(&m); // a paint is repeated until the window is painted
        }
    }
    host::Sleep(2);
    // At 2 ms or more for a step the limit comes after 40 seconds at the earliest. ADD_FAILURE
    // only records the failure and would let the wait go on; MarkFailed is what ends it.
    if (++s_rec->steps > 20000) {
        ADD_FAILURE() << "the wait did not end";
        GetQorvuNet().MarkFailed();
    }
}

class OnlineSessionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Set ahead of the hooks, which write through the pointer without checking it.
        s_rec = &m_rec;
        OnlineClientUi& ui = GetOnlineClientUi();
        ui.showMessage = &RecordMessage;
        ui.runLoginDialog = &RecordLoginDialog;
        ui.showNotices = &RecordNotices;
        ui.askForUpdate = [] { return 0; };
        // The client's waits run this step over and over, so a completion is handled inside the
        // blocking call itself. That is how a test can call ConnectOnlineService in one line and
        // read its result.
        ui.waitStep = &DeliverMessages;
        CScriptedShellPort& shell = InstallScriptedShellPort();
        shell.onEndProcess = [](int code) { s_rec->endedWith = code; };
        GetQorvuNet().SetUp(nullptr);
        InitUserDataStore(GetQorvuNet().Store());
        // The client is one object for the whole test program, so the list an earlier test
        // received is emptied here.
        GetQorvuNet().SetServerList({});
    }
    void TearDown() override
    {
        // Disconnecting comes first and the queue is emptied after it, so a message posted on the
        // way out is dropped here and does not reach the next test's client.
        GetQorvuNet().Disconnect();
        host::Msg m;
        while (host::PeekMessage(&m)) {
        }
        ResetOnlineClientUi();
        SetShellPort(nullptr);
        // A test may end the engine, after which a wait fails at once; the reset keeps that from
        // carrying over into the tests that follow.
        ResetStartupState();
        s_rec = nullptr;
    }

    // Drops the code texts and keeps the order, so one vector comparison checks which messages
    // came, how many and in what sequence.
    std::vector<int> ShownIds() const
    {
        std::vector<int> ids;
        for (const Shown& s : m_rec.shown) {
            ids.push_back(s.id);
        }
        return ids;
    }

    Recorder m_rec;
};

// ---- the reference service ----

std::string ReadFile(const std::string& path)
{
    // A file that does not exist yet reads as an empty string, not as an error. The port loops
    // rely on it: std::atoi turns the empty text into 0, which means try again.
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs the client against a real service process. The certificate is made once for the suite,
// while a test has its own directory below it for settings, database and port file, so what one
// test stored on the service is not there for the next.
class OnlineServiceSessionTest : public OnlineSessionTest {
protected:
    // A fixture derived from this one is a suite of its own to gtest, so this runs again for it
    // and s_dir then names a new directory with a new certificate.
    static void SetUpTestSuite()
    {
        // mkdtemp writes the chosen name over the X characters, so the template has to be a
        // writable array and not a pointer to a literal.
        char tmpl[] = "/tmp/qvsessXXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        s_dir = tmpl;
        std::string cert = s_dir + "/cert.pem", key = s_dir + "/key.pem";
        std::string err;
        // Checked by each test's SetUp: a failure here would only mark the tests skipped.
        s_certificateMade = MakeServiceCertificate(cert, key, &err);
        s_certificateError = err;
    }
    static void TearDownTestSuite() { fs::remove_all(s_dir); }

    void SetUp() override
    {
        ASSERT_TRUE(s_certificateMade) << "openssl could not make the test certificate: " << s_certificateError;
        m_dir = s_dir + "/" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::create_directories(m_dir);
        // Set before the profile is opened and before the client is set up, so that both work with
        // this test's directory in force.
        setenv("QORVU_CONFIG_DIR", (m_dir + "/config").c_str(), 1);
        m_profile.Open("Qorvu", "VarnikOstrel");
        OnlineSessionTest::SetUp();
    }
    void TearDown() override
    {
        // The client leaves while the service still answers; the process is stopped after that.
        OnlineSessionTest::TearDown();
        // The pid is 0 where a test started no service or stopped it by itself and cleared the
        // number, so no process is stopped twice.
        if (m_pid > 0) {
            host::StopProcess(m_pid);
        }
        unsetenv("QORVU_CONFIG_DIR");
    }

    // Starts the service with two known users on a new database, waits until it has written its
    // port and points the client's settings at it. It has to run before the connect. An ASSERT in
    // here returns from this helper, not from the test that called it.
    void StartService(const std::vector<std::string>& extra = {})
    {
        std::string script = std::string(QV_SOURCE_DIR) + "/tools/refservice/refservice.py";
        std::string portFile = m_dir + "/service.port";
        std::vector<std::string> args = {"python3",     script,
                                         "--cert",      s_dir + "/cert.pem",
                                         "--key",       s_dir + "/key.pem",
                                         "--db",        m_dir + "/service.db",
                                         "--port-file", portFile,
                                         "--add-user",  kCitizenId,
                                         kPassword,     "--add-user",
                                         kGuestId,      kGuestPassword};
        if (m_serviceTables) {
            args.insert(args.end(), {"--init-tables", QV_SERVICE_TABLES});
        }
        // A test's own options come last, such as the one that makes the service drop a single
        // method.
        args.insert(args.end(), extra.begin(), extra.end());
        std::vector<const char*> argv;
        for (const std::string& a : args) {
            // The pointers lead into the strings of args, so args may not change between this loop
            // and the start of the process.
            argv.push_back(a.c_str());
        }
        argv.push_back(nullptr);
        m_pid = host::StartProcess(argv.data());
        ASSERT_GT(m_pid, 0);
        int port = 0;
        // Up to 1000 tries of 10 ms, so the service has about ten seconds to come up. The port
        // file lies in the test's own directory, so a number found there belongs to this run.
        for (int i = 0; i < 1000 && port == 0; ++i) {
            port = std::atoi(ReadFile(portFile).c_str());
            host::Sleep(10);
        }
        ASSERT_GT(port, 0);
        PointAt(port);
    }

    // Writes where the client finds the service: this machine, the given port and the suite's
    // certificate. The tests of a service that is down pass port 1 without starting a service.
    void PointAt(int port)
    {
        m_profile.SetString("Configs", kServiceHostName, "127.0.0.1");
        m_profile.SetInt("Configs", kServicePortName, port);
        m_profile.SetString("Configs", kServiceCertificateName, (s_dir + "/cert.pem").c_str());
        m_profile.SetInt("Configs", "UseProxy", 1);
    }

    static std::string s_dir;
    static bool s_certificateMade;
    static std::string s_certificateError;
    std::string m_dir;
    SettingsProfile m_profile;
    int m_pid = 0;
    // The service's balance and battle tables in its initial data; off where a test sets its own.
    bool m_serviceTables = true;
};

std::string OnlineServiceSessionTest::s_dir;
bool OnlineServiceSessionTest::s_certificateMade = false;
std::string OnlineServiceSessionTest::s_certificateError;

} // namespace

// What the online loop does after the scenes: a match against the computer and the practice battle
// are fought and the menu comes back whether they were or not; results it does not know run the
// scenes again.
TEST(NextOnlineEntryModeTest, TheComputerMatchIsFoughtByTheBattleAndUnknownResultsKeepTheMode)
{
    CScriptedBattleFlow battles;
    // The practice battle is reached through this global flow, while the match against the
    // computer goes through the battle object passed to the call. Hence two scripted recorders in
    // one test.
    SetBattleFlow(&battles);
    struct Case {
        const char* what;
        int32_t loopResult, mode;
        int answer;
        int32_t next;
        std::vector<std::string> calls;
    };
    // In a row stand the loop's result, the mode before, the battle's answer, the mode expected
    // next and the calls on the passed battle. A next mode of -1 leaves the online loop. The
    // practice row lists no calls because its battle shows in the flow, checked after the loop.
    const Case cases[] = {
        {"fought", kStartCpuMatch, kEnterFirst, 1, kEnterAfterOtherMatch, {"RunCpuMatch"}},
        {"not fought", kStartCpuMatch, kEnterAfterOtherMatch, 0, kEnterAfterOtherMatch, {"RunCpuMatch"}},
        {"leave", kLeaveOnline, kEnterAfterPractice, 1, -1, {}},
        {"practice", kStartPractice, kEnterFirst, 1, kEnterAfterPractice, {}},
        {"unknown", 7, kEnterAfterPractice, 1, kEnterAfterPractice, {}},
    };
    for (const Case& k : cases) {
        CScriptedUserMatchBattle battle;
        battle.cpuMatchAnswer = k.answer;
        OnlineBattleResult result;
        EXPECT_EQ(NextOnlineEntryMode(k.loopResult, k.mode, &result, battle), k.next) << k.what;
        EXPECT_EQ(battle.calls, k.calls) << k.what;
    }
    EXPECT_EQ(battles.calls, (std::vector<std::string>{"ResetBattleTallies", "RunSampleBattle 1"}))
        << "only the practice choice fights the trial battle, in its online form, on fresh tallies";
    // The flow is a local of this test, so the global pointer is cleared before the object goes.
    SetBattleFlow(nullptr);
}

TEST_F(OnlineServiceSessionTest, LogsInThroughTheDialogReadsTheNoticesAndCallsThroughTheCallPath)
{
    StartService();
    m_rec.logins = {{kCitizenId, kPassword}};
    ::testing::internal::CaptureStderr();
    ASSERT_EQ(ConnectOnlineService(0), 1);
    EXPECT_EQ(m_rec.dialogs, 1);
    EXPECT_TRUE(m_rec.shown.empty()) << "first shown " << m_rec.shown[0].id;
    // The negotiation's two notices, then the authentication's one.
    ASSERT_EQ(m_rec.notices.size(), 2u);
    EXPECT_EQ(m_rec.notices[0].size(), 2u);
    EXPECT_EQ(std::string(GetQorvuNet().Store()->userId), kCitizenId);
    // The service lists an entry for either product; without the bit that keeps the list as
    // received, the client filters it down to its own.
    ASSERT_EQ(GetQorvuNet().GetServerList().size(), 1u);

    EXPECT_EQ(RpcGetUserCard(1), 1);
    EXPECT_EQ(GetOnlineWorldTableCount(OnlineWorldTable::kUserCard), 3) << "the three starting cards landed";
    uint8_t block[8] = {};
    EXPECT_EQ(RpcChangeUserCustomize(block), 1) << "a call without an answer record";
    EXPECT_EQ(RpcGetMatchMenu(), 1);
    EXPECT_EQ(RpcGetUserDataStatus(), 1);
    // The capture was started before the connect, so the searched text covers the log-in as well
    // as the calls after it.
    std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(log.find(kPassword), std::string::npos) << "the password is never logged";
}

TEST_F(OnlineServiceSessionTest, AWrongPasswordShowsTheFaultAndTheDialogComesAgainWithClearedFields)
{
    StartService();
    // The first pair is refused and the second accepted, which makes two dialogs and one message.
    m_rec.logins = {{kCitizenId, "wrong"}, {kCitizenId, kPassword}};
    ASSERT_EQ(ConnectOnlineService(kOnlineModeNoNotices), 1);
    EXPECT_EQ(m_rec.dialogs, 2);
    ASSERT_EQ(m_rec.shown.size(), 1u);
    EXPECT_EQ(m_rec.shown[0].id, 6174) << "fault 1001: a status of no row of its own";
    // The code text is 20000 plus the status: 1001 gives 21001.
    EXPECT_EQ(m_rec.shown[0].code, "21001");
    EXPECT_TRUE(m_rec.notices.empty()) << "mode bit 5 hides the notices";
}

TEST_F(OnlineServiceSessionTest, ACancelledDialogEndsTheConnectSilently)
{
    StartService();
    // No log-in pair was given, so the first dialog answers -1 and the connect gives up with 0.
    EXPECT_EQ(ConnectOnlineService(0), 0);
    EXPECT_EQ(m_rec.dialogs, 1);
    EXPECT_TRUE(m_rec.shown.empty());
}

TEST_F(OnlineServiceSessionTest, StoredCredentialsLogInWithoutTheDialog)
{
    StartService();
    CopyUserIdText(GetQorvuNet().Store(), kCitizenId);
    CopyPasswordText(GetQorvuNet().Store(), kPassword);
    // The recorder has no pairs, so a dialog would cancel the connect. A result of 1 therefore
    // already means that the stored texts were used.
    EXPECT_EQ(ConnectOnlineService(kOnlineModeStoredLogin | kOnlineModeNoNotices), 1);
    EXPECT_EQ(m_rec.dialogs, 0);
}

TEST_F(OnlineServiceSessionTest, TheProductSelectorKeepsTheServerEntryOfItsProduct)
{
    StartService();
    CopyUserIdText(GetQorvuNet().Store(), kCitizenId);
    CopyPasswordText(GetQorvuNet().Store(), kPassword);
    ASSERT_EQ(ConnectOnlineService(kOnlineModeProductB | kOnlineModeStoredLogin | kOnlineModeNoNotices), 1);
    ASSERT_EQ(GetQorvuNet().GetServerList().size(), 1u) << "one entry per product on the service's list";
    EXPECT_EQ(GetQorvuNet().GetServerList()[0].pc, kProductCodeB);
    DisconnectOnlineService();
    // The credentials are still in the store after the disconnect, so the second log-in needs no
    // dialog either.
    ASSERT_EQ(ConnectOnlineService(kOnlineModeKeepServerList | kOnlineModeStoredLogin | kOnlineModeNoNotices), 1);
    EXPECT_EQ(GetQorvuNet().GetServerList().size(), 2u) << "mode bit 1 keeps the list as received";
}

TEST_F(OnlineServiceSessionTest, TheFirstEntryTakesTheInitDataAndTheUsersOnlineData)
{
    StartService();
    CopyUserIdText(GetQorvuNet().Store(), kCitizenId);
    CopyPasswordText(GetQorvuNet().Store(), kPassword);
    ASSERT_EQ(ConnectOnlineService(kOnlineModeStoredLogin | kOnlineModeNoNotices), 1);
    // The answer to RpcGetInitData overwrites the strategy tables, which the whole test program
    // shares, so they are saved here and put back below.
    OnlineStrategyTablesSnapshot own;
    own.Take();
    // Emptied first, so the five records counted below can only have come from the service's
    // answer.
    GetHeikaTable()->SetCount(0);
    EXPECT_EQ(RpcGetInitData(), 1);
    // The strategy tables as the data builder made them from the default data.
    EXPECT_EQ(GetAdjustParamTable()->GetOnlineCount(), kAdjustParamCount);
    EXPECT_EQ(GetHeikaTable()->GetCount(), 5);
    EXPECT_EQ(GetHisakuTable()->GetCount(), 20);
    EXPECT_EQ(GetTacticsTable()->GetCount(), 12);
    // The counts read after this show that putting the strategy tables back leaves the delivered
    // card, item and compose masters in place.
    own.Restore();
    EXPECT_EQ(GetOnlineWorldTableCount(OnlineWorldTable::kCardMaster), 185) << "the directory's counts";
    EXPECT_EQ(GetOnlineWorldTableCount(OnlineWorldTable::kItemMaster), 2);
    EXPECT_EQ(GetOnlineWorldTableCount(OnlineWorldTable::kComposeMaster), 2);
    EXPECT_EQ(EnsureOnlineUserData(), 1);
    EXPECT_TRUE(m_rec.shown.empty());
}

TEST_F(OnlineServiceSessionTest, AMatchAgainstTheComputerFieldsTheDeckTheHomeShows)
{
    StartService();
    CopyUserIdText(GetQorvuNet().Store(), kCitizenId);
    CopyPasswordText(GetQorvuNet().Store(), kPassword);
    ASSERT_EQ(ConnectOnlineService(kOnlineModeStoredLogin | kOnlineModeNoNotices), 1);
    ASSERT_EQ(RpcGetInitData(), 1);
    ASSERT_EQ(RpcGetUserData(), 1);
    ASSERT_EQ(RpcGetUserDeckforEdit(), 1); // what the match against the computer loads
    // Offset of the home deck in the user record: six slots of 32 bits, where a negative value is
    // an empty slot.
    constexpr int kHomeDeckAt = 184;
    int filled = 0;
    for (int n = 0; n < 6; ++n) {
        const int32_t home = int32_t(host::ReadLE32(GetNetUserBytes() + kHomeDeckAt + 4 * n));
        const int64_t slot = GetOwnDeckCard(GetQorvuNet().Store()->deckEditHead, n);
        // The edit deck holds 64-bit entries with -1 for an empty slot, the home deck 32-bit ones.
        // An empty entry is compared as -1 and a filled one by its low 32 bits.
        EXPECT_EQ(slot == -1 ? -1 : int32_t(uint32_t(uint64_t(slot))), home) << "slot " << n;
        filled += home >= 0 ? 1 : 0;
    }
    EXPECT_EQ(filled, 3) << "the starting hand";
}

TEST_F(OnlineServiceSessionTest, AServiceThatIsDownShowsTheTransportError)
{
    // A port nobody listens on: the presence registration cannot connect.
    PointAt(1);
    EXPECT_EQ(ConnectOnlineService(0), 0);
    ASSERT_EQ(m_rec.shown.size(), 1u);
    EXPECT_EQ(m_rec.shown[0].id, 6178) << "cannot connect";
    EXPECT_EQ(m_rec.shown[0].code, "12029");
    // The failure comes ahead of the log-in, so the player was not asked for a name.
    EXPECT_EQ(m_rec.dialogs, 0);
}

TEST_F(OnlineServiceSessionTest, AGameCallWithoutASessionIsTheFatalEnd)
{
    // No connect went before. The message and the end of the program are both recorded, and since
    // the scripted shell returns, the call comes back with 0.
    EXPECT_EQ(RpcGetUserParts(), 0);
    EXPECT_EQ(ShownIds(), std::vector<int>{6180});
    EXPECT_EQ(m_rec.endedWith, 1);
}

// ---- the scene driver against the service ----

// The display of the driver's scenes, beside the service fixture.
class DisplayHolder : public DisplayTest {
public:
    // A gtest fixture is abstract without a test body. The empty one allows it to be a plain
    // member of another fixture, and the using-declarations open its protected methods to that
    // owner.
    void TestBody() override {}
    using DisplayTest::MakeDisplay;
    using DisplayTest::SetUp;
    using DisplayTest::TearDown;
};

// The home scene and the match menu are not part of the program yet: this driver stands in for
// the player's choices there and notes what it was shown.
class ScriptedDriver : public COnlineMainManager {
public:
    // Answers for the match menu, used up from the front. In these tests 0 asks for a user match
    // and 2 goes home.
    std::vector<int> menuChoices;
    int homeVisits = 0;
    int newCardKinds = 0;
    bool sawAfterBattle = false;

protected:
    // A first entry goes from home to the match menu once. In another mode, or on a later visit,
    // the end entry takes the place of home, so the scene loop finishes instead of coming back
    // here.
    void RunHomeScene() override
    {
        ++homeVisits;
        if (GetMode() == kEnterFirst && homeVisits == 1) {
            PushScene(MakeSceneEntry(kSceneMatchMenu));
        } else {
            ReplaceTopScene(MakeSceneEntry(kSceneEnd)); // the player leaves the online mode from home
        }
    }
    int RunMatchMenuScene() override
    {
        // With no answer left the menu takes itself off the stack and returns -1, and the driver
        // goes on with the scene beneath it.
        if (menuChoices.empty()) {
            PopScene();
            return -1;
        }
        const int choice = menuChoices.front();
        menuChoices.erase(menuChoices.begin());
        return choice;
    }
    // Counted instead of shown, so no scene waits for the player here.
    void RunGetCardScene(int) override { ++newCardKinds; }
};

// The observer below is a plain function and finds the running driver here. While it is null,
// presented frames press nothing.
ScriptedDriver* s_driver = nullptr;

// The player presses decide in whatever scene runs modally.
void PressDecide(host::WindowHandle)
{
    // Frames are also presented while no scene runs, so the current scene is checked before its
    // type is looked at.
    if (s_driver != nullptr && s_driver->m_currentScene != nullptr) {
        // Noted ahead of the press, because the decide button may end the scene.
        if (dynamic_cast<COnlineAfterBattleView*>(s_driver->m_currentScene) != nullptr) {
            s_driver->sawAfterBattle = true;
        }
        s_driver->OnDecideButton();
    }
}

// Puts the scene driver on top of the service fixture: a display, an observer that plays the
// user's part on presented frames, and game options in which the guides count as seen.
class OnlineDriverServiceTest : public OnlineServiceSessionTest {
protected:
    void SetUp() override
    {
        // The display is set up first and taken down last, with the session fixture between the
        // two.
        m_display.SetUp();
        OnlineServiceSessionTest::SetUp();
        ResetModalLoops();
        ASSERT_NE(m_display.MakeDisplay(), nullptr);
        host::headless::SetIdleClockStep(1);
        host::headless::SetPresentObserver(&PressDecide);
        // The flags set below go into the program's one options record, so the record is kept and
        // written back in TearDown.
        m_savedOptions = GetGameOptions();
        // The one-time guides were seen before (they wait for a click); the practice question is
        // left to each test.
        for (int topic = 0; topic < kOnlineGuideTopics; ++topic) {
            // Topic 1 is the practice question. The tests that run the real home scene or the card
            // scenes set its flag themselves.
            if (topic != 1) {
                GetGameOptions().SetDeckEditFlag(topic);
            }
        }
    }
    void TearDown() override
    {
        // The driver was a local of the test body and is gone by now, so the observer comes off
        // and its pointer is cleared before the rest is taken down.
        host::headless::SetPresentObserver(nullptr);
        s_driver = nullptr;
        ResetModalLoops();
        GetGameOptions() = m_savedOptions;
        OnlineServiceSessionTest::TearDown();
        m_display.TearDown();
    }
    DisplayHolder m_display;
    GameOptionsRecord m_savedOptions;
};

TEST_F(OnlineDriverServiceTest, TheFirstEntryLogsInReadsTheNoticesAndAsksForAUserMatch)
{
    StartService();
    m_rec.logins = {{kCitizenId, kPassword}};
    ScriptedDriver driver;
    s_driver = &driver;
    // Home pushes the match menu, where this answer asks for a user match. The loop then ends with
    // that result, so home is visited once.
    driver.menuChoices = {0};
    driver.Setup(MakeOnlineDriverSetup());
    driver.SetMode(kEnterFirst);
    EXPECT_EQ(driver.RunOnlineScenes(), 0);
    EXPECT_EQ(driver.GetResult(), kStartUserMatch);
    EXPECT_EQ(driver.TopScene().SceneId(), kSceneEnd) << "the menu ended the loop";
    EXPECT_EQ(m_rec.dialogs, 1);
    ASSERT_FALSE(m_rec.notices.empty());
    EXPECT_FALSE(m_rec.notices[0].empty());
    EXPECT_TRUE(m_rec.shown.empty()) << "first shown " << m_rec.shown[0].id;
    EXPECT_EQ(driver.homeVisits, 1);
    EXPECT_EQ(driver.IsAborted(), 0);
}

TEST_F(OnlineDriverServiceTest, TheFirstEntryCoversAtOnceAndAFailedInitDataShowsTheAbortMessage)
{
    // The service drops this one method, so the log-in still works and the failure falls on the
    // initial data.
    StartService({"--drop", "qorvu.getInitData"});
    m_rec.logins = {{kCitizenId, kPassword}};
    ScriptedDriver driver;
    s_driver = &driver;
    driver.Setup(MakeOnlineDriverSetup());
    driver.SetMode(kEnterFirst);
    EXPECT_EQ(driver.RunOnlineScenes(), 0);
    const CQorvuScreenEffect* cover = OnlineCoverEffect();
    ASSERT_NE(cover, nullptr);
    EXPECT_EQ(cover->m_kind, 0) << "darken";
    EXPECT_EQ(cover->m_targetLevel, 255);
    EXPECT_EQ(cover->m_duration, 0u) << "at once";
    EXPECT_EQ(cover->GetPriority(), 0x0FFFFFFFu);
    EXPECT_EQ(driver.IsAborted(), 1);
    EXPECT_EQ(driver.GetResult(), kLeaveOnline);
    // The failed call may show a message of its own first. The abort message 6135 therefore has to
    // be the last one and to appear once, but not to be alone.
    const std::vector<int> shown = ShownIds();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), 6135);
    EXPECT_EQ(std::count(shown.begin(), shown.end(), 6135), 1);
    EXPECT_EQ(driver.homeVisits, 0);
}

TEST_F(OnlineDriverServiceTest, AfterAFoughtMatchTheResultFameAndNewCardLeadBackHome)
{
    StartService();
    CopyUserIdText(GetQorvuNet().Store(), kCitizenId);
    CopyPasswordText(GetQorvuNet().Store(), kPassword);
    ASSERT_EQ(ConnectOnlineService(kOnlineModeStoredLogin | kOnlineModeNoNotices), 1);
    ASSERT_EQ(RpcGetUserData(), 1);
    // Offset 160 of the user record is the own user's id. The battle record names the sides and
    // the winner by such ids, so a made-up number would not be recognised as the own side.
    const uint32_t ownId = host::ReadLE32(GetNetUserBytes() + 160);
    // The match as the battle leaves it: the own user on side 1 won with one unit left.
    OnlineBattleResult result;
    for (int side = 0; side < 2; ++side) {
        for (int slot = 0; slot < kBattleUnitSlots; ++slot) {
            // A unit row begins with its 16-bit id, and a row without the empty mark counts as a
            // unit. All rows are marked empty first, then a single unit is entered for side 1.
            host::WriteLE16(result.start + kBattleSideBytes * side + kBattleUnitBytes * slot, kEmptyUnitId);
        }
    }
    host::WriteLE16(result.start + kBattleSideBytes, 3);
    host::WriteLE16(result.start + kBattleSideBytes + 2, 4000);
    // Offset 96 of a side's block holds that side's user. The other side gets the own id plus 1,
    // which is sure to differ.
    host::WriteLE32(result.start + kBattleSideBytes + 96, ownId);
    host::WriteLE32(result.start + 96, ownId + 1);
    // The battle's record starts as a copy of the starting one. The writes after this put the
    // troops killed over the first bytes of the unit's row, where its id stood, so the ids remain
    // readable in start alone.
    std::memcpy(result.bytes, result.start, kBattleResultBytes);
    host::WriteLE32(result.bytes + kBattleSideBytes, 1500); // troops killed
    host::WriteLE32(result.bytes + kBattleSideBytes + 12, 2600);
    // Offset 256 names the winner by user id; here it is the own user.
    host::WriteLE32(result.bytes + 256, ownId);

    ScriptedDriver driver;
    s_driver = &driver;
    driver.menuChoices = {2}; // home from the match menu
    driver.Setup(MakeOnlineDriverSetup());
    driver.SetMode(kEnterAfterUserMatch);
    driver.SetUserMatchResult(&result);
    EXPECT_EQ(driver.RunOnlineScenes(), 0);
    EXPECT_TRUE(driver.sawAfterBattle) << "the match's result came first";
    EXPECT_EQ(driver.GetResult(), kLeaveOnline);
    EXPECT_EQ(driver.IsAborted(), 0);
    EXPECT_EQ(driver.homeVisits, 1) << "back at home after the new card and the match menu";
    // A full card box shows its message and gives the card up with deleteActMatchFlag; otherwise
    // the new card is shown.
    const std::vector<int> shown = ShownIds();
    EXPECT_TRUE(driver.newCardKinds == 1 || shown == std::vector<int>{6118});
}

TEST_F(OnlineDriverServiceTest, AServiceThatIsDownLeavesTheOnlineModeWithTheTransportErrorOnly)
{
    PointAt(1);
    ScriptedDriver driver;
    s_driver = &driver;
    driver.Setup(MakeOnlineDriverSetup());
    // No log-in pair and no mode were given: the driver enters with its default mode, and the
    // connect fails before home is reached.
    EXPECT_EQ(driver.RunOnlineScenes(), 0);
    EXPECT_EQ(driver.GetResult(), kLeaveOnline);
    EXPECT_EQ(ShownIds(), std::vector<int>{6178}) << "no 6135: the session never started";
    EXPECT_EQ(driver.homeVisits, 0);
}

// What the player saw of the notices of a failed log-in: the cover is drawn under a notice only
// when it lies below the notice's priority or is down.
struct NoticeLook {
    int shown = 0;
    int seenUnderTheCover = 0;
    // Frames presented while the notice had the input. Past 3000 of them the observer ends the
    // modal loop, so a click without effect fails the test and does not hang it.
    int presents = 0;
    // Holds the answer of the last click tried, as it is written again on each frame with a
    // notice.
    bool clicked = false;
};
NoticeLook* s_look = nullptr;
// The client's own message function, kept here because the hook that calls it captures nothing.
void (*s_realShowMessage)(int, const char*) = nullptr;

void LookAtTheNoticeAndClickItsButton(host::WindowHandle)
{
    CQorvuDisplayManager* display = GetDisplayManager();
    auto* notice = display != nullptr ? dynamic_cast<CNoticeWindow*>(display->GetInputRoot()) : nullptr;
    // Frames before the notice opens, and frames after it has closed, are passed over.
    if (s_look == nullptr || notice == nullptr) {
        return;
    }
    const CQorvuScreenEffect* cover = OnlineCoverEffect();
    // The cover hides the notice if it is visible, has some level and does not lie below the
    // notice. Equal priority counts as hiding.
    if (cover != nullptr && cover->IsVisible() && cover->m_level > 0 && cover->GetPriority() >= notice->GetPriority()) {
        ++s_look->seenUnderTheCover;
    }
    // The player clicks the notice's button where it is on the screen.
    s_look->clicked = ClickForPlayer();
    if (++s_look->presents > 3000) {
        ADD_FAILURE() << "the click did not close the notice";
        EndModalLoop();
    }
}

TEST_F(OnlineDriverServiceTest, AServiceThatIsDownShowsItsNoticeOverTheCoverAndAClickGoesBack)
{
    PointAt(1);
    // The base fixture installed recording hooks. The reset brings back the real message window,
    // which this test wants to see on the display; the wait step went with it and has to be put in
    // again.
    ResetOnlineClientUi();
    s_realShowMessage = GetOnlineClientUi().showMessage;
    GetOnlineClientUi().waitStep = &DeliverMessages;
    // Records the message and then opens the real window. The counting comes first, since the real
    // function does not return until the notice is closed.
    GetOnlineClientUi().showMessage = [](int id, const char* code) {
        RecordMessage(id, code);
        ++s_look->shown;
        s_realShowMessage(id, code);
    };
    NoticeLook look;
    s_look = &look;
    host::headless::SetPresentObserver(&LookAtTheNoticeAndClickItsButton);
    // The start menu's fade into the online mode: the cover held topmost at full.
    CQorvuScreenEffect* cover = OnlineCoverEffect();
    ASSERT_NE(cover, nullptr);
    cover->Begin(0, 0xFFFFFFFFu, 255, 0);
    RunOnlineModeEntry();
    s_look = nullptr;
    EXPECT_EQ(ShownIds(), std::vector<int>{6178});
    EXPECT_EQ(look.shown, 1);
    EXPECT_TRUE(look.clicked) << "the notice was shown and took input";
    EXPECT_EQ(look.seenUnderTheCover, 0) << "the notice lay under the cover";
}

TEST_F(OnlineDriverServiceTest, AFailedCallInAFlowShowsTheAbortMessageOnceAndLeaves)
{
    StartService();
    CopyUserIdText(GetQorvuNet().Store(), kCitizenId);
    CopyPasswordText(GetQorvuNet().Store(), kPassword);
    ASSERT_EQ(ConnectOnlineService(kOnlineModeStoredLogin | kOnlineModeNoNotices), 1);
    // The service goes away between two calls: the match menu's getUserData fails.
    host::StopProcess(m_pid);
    m_pid = 0;
    ScriptedDriver driver;
    s_driver = &driver;
    driver.Setup(MakeOnlineDriverSetup());
    // This mode comes in at the match menu, so the first failing call is made there and home is
    // not reached.
    driver.SetMode(kEnterAfterOtherMatch);
    EXPECT_EQ(driver.RunOnlineScenes(), 0);
    EXPECT_EQ(driver.IsAborted(), 1);
    EXPECT_EQ(driver.GetResult(), kLeaveOnline);
    const std::vector<int> shown = ShownIds();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), 6135);
    EXPECT_EQ(std::count(shown.begin(), shown.end(), 6135), 1);
    EXPECT_EQ(driver.homeVisits, 0);
}

// ---- a user match between two programs ----

constexpr char kGuestRole[] = "QV_USER_MATCH_GUEST"; // service port:match server port:certificate
// Both programs count to this number: the host the echoes, the guest the messages.
constexpr int kBattleMessages = 40;

// The battle of the test: the host sends numbered messages over the match socket, the guest sends
// each back; both wait for the whole exchange, then the host's side is the winner.
int ExchangeOverTheMatchSocket(int ownSide, OnlineBattleResult* result)
{
    // The host does not wait for an echo before it sends the next number, so several messages can
    // be under way at once. The guest sends nothing of its own, and its received count is the
    // number it expects next.
    COnlineManager& manager = GetOnlineManager();
    int sent = 0, received = 0;
    // The difference of the two unsigned clock values stays right even if the clock wraps, so the
    // limit of 30 seconds holds.
    const uint32_t start = host::GetTickCountMs();
    while (received < kBattleMessages && host::GetTickCountMs() - start < 30000) {
        // The manager is moved on from this loop, on every pass, whether or not there is something
        // to send.
        UpdateOnlineManager();
        if (ownSide == 0 && sent < kBattleMessages) {
            uint8_t m[8];
            host::WriteLE32(m, 0x5155u);
            host::WriteLE32(m + 4, uint32_t(sent));
            // The number advances only when the whole message was taken. A send that was refused
            // is repeated with the same number on the next pass, so the sequence has no gaps.
            if (manager.NetSend(m, sizeof(m)) == int(sizeof(m))) {
                ++sent;
            }
        }
        uint8_t in[8];
        const int n = manager.NetReceive(in, sizeof(in));
        if (n == int(sizeof(in))) {
            // A message has to carry the count of those received before it, so a lost, doubled or
            // swapped one shows at once. The 0 returned reports the battle as not fought.
            if (host::ReadLE32(in + 4) != uint32_t(received)) {
                ADD_FAILURE() << "message " << received << " came as " << host::ReadLE32(in + 4);
                return 0;
            }
            ++received;
            if (ownSide == 1) {
                manager.NetSend(in, sizeof(in));
            }
        }
        host::Sleep(1);
    }
    // Long enough for the last echo to leave before the socket closes.
    for (uint32_t wait = host::GetTickCountMs(); host::GetTickCountMs() - wait < 300;) {
        UpdateOnlineManager();
        host::Sleep(5);
    }
    // The record as the battle leaves it: over every unit row its troops killed and the troops
    // now (one per unit), 60 reserve left, no plan, 250 seconds left; side 0 won.
    for (int side = 0; side < 2; ++side) {
        uint8_t* b = result->bytes + kBattleSideBytes * side;
        for (int slot = 0; slot < kBattleUnitSlots; ++slot) {
            uint8_t* unit = b + kBattleUnitBytes * slot;
            // The id is tested before the row is written, because the troops killed go over the
            // same bytes. With 1 troop left in each unit and 60 in reserve, a side of three
            // officers comes home with 63.
            if (host::ReadLE16(unit) != kEmptyUnitId) {
                host::WriteLE32(unit, 0x00FF00FFu);
                host::WriteLE32(unit + 12, 1);
            }
        }
        host::WriteLE32(b + 104, 60);
        // Read as a signed 16-bit value this is -1, which the summary reports for no secret plan.
        host::WriteLE16(b + 112, 0xFFFF);
    }
    // The winner is the user of side 0, not the own one, so both programs write the same outcome
    // whichever side they are.
    host::WriteLE32(result->bytes + 256, host::ReadLE32(result->bytes + 96));
    host::WriteLE16(result->bytes + 282, 250);
    return received == kBattleMessages ? 1 : 0;
}

void SetParam(int index, int value)
{
    // An index without a parameter is passed over silently. The table is shared by the whole
    // program, so a value set here stays until it is set again or restored.
    if (CAdjustParam* p = GetAdjustParamTable()->GetAdjustParam(index)) {
        p->SetValue(value);
    }
}

// Adds what a match between two programs needs: short limits, a match server, memory for the
// network library and a scripted battle that exchanges messages over the real match socket.
class UserMatchServiceTest : public OnlineDriverServiceTest {
protected:
    void SetUp() override
    {
        // Which program runs which test: the other player only runs the guest's.
        const bool guestTest = std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) == "Guest";
        // The role variable and the test's name have to agree. Without the variable the Guest test
        // is skipped and the others run; in the second program, which has it, only Guest may run.
        if (guestTest != (std::getenv(kGuestRole) != nullptr)) {
            m_skipped = true;
            GTEST_SKIP() << (guestTest ? "run by the user-match test as the other player"
                                       : "the guest runs its own test");
        }
        OnlineDriverServiceTest::SetUp();
        // The match's limits (ms), its resend interval, two attempts and the reserve troops: the
        // test's own, which the service's balance parameters would replace.
        m_serviceTables = false;
        // Rows of parameter index and value. Three come back in the tests: 415 is the phase limit
        // the polling test shortens, 421 the number of attempts, and 483 the reserve of 100 that
        // the summary check adds to the officers' troops.
        const int params[][2] = {{412, 20000}, {413, 200},   {414, 5000}, {415, 40000}, {416, 10000}, {417, 10000},
                                 {418, 10000}, {419, 15000}, {420, 100},  {421, 2},     {483, 100}};
        for (const auto& p : params) {
            SetParam(p[0], p[1]);
        }
        CScriptedShellPort& shell = ScriptedShell();
        // The scripted shell reports the real state of the network and passes its updates to the
        // real manager, so the connection also moves on outside the battle's own loop.
        shell.onlineStarted = &IsOnlineNetworkStarted;
        shell.onOnlineUpdate = &UpdateOnlineManager;
        // Each card of the match starts with 1,000 troops; the battle is the socket exchange.
        m_battle.SetTroopsEverywhere(1000);
        m_battle.battle = &ExchangeOverTheMatchSocket;
        // The network library's memory: the online arena, as the program makes it.
        m_block.resize(2u << 20);
        // The arena works inside m_block, so the vector may not be resized or freed before the
        // arena is detached from it in TearDown.
        ovgl::GetMemoryArena(kOnlineArena)->Initialize(m_block.data(), m_block.size(), 4, 4, 16);
    }
    void TearDown() override
    {
        // gtest runs TearDown after a skip in SetUp as well. The base fixture was not set up then,
        // so nothing below may run.
        if (m_skipped) {
            return;
        }
        // The network library takes its memory from the arena, so the manager is reset before the
        // arena gives up its block.
        ResetOnlineManager();
        // The settings of these tests use another port than the default; this puts the default
        // back for whatever runs next.
        P2PSetLocalUdpPort(kP2PUdpPort);
        if (m_matchPid > 0) {
            host::StopProcess(m_matchPid);
        }
        ovgl::GetMemoryArena(kOnlineArena)->DetachBlock();
        OnlineDriverServiceTest::TearDown();
    }
    // Called before the match starts, since the match takes its addresses from these settings.
    void PointAtMatchServer(int port)
    {
        m_profile.SetString("Configs", "MatchServer", "127.0.0.1");
        m_profile.SetInt("Configs", "MatchServerPort", port);
        m_profile.SetInt("Configs", "P2PPort", 0); // two programs on one machine
    }
    // Returns 0 when the server has written no port after about ten seconds, so the caller has to
    // check the answer before using it.
    int StartMatchServer()
    {
        std::string script = std::string(QV_SOURCE_DIR) + "/tools/refservice/match_server.py";
        std::string portFile = m_dir + "/match.port";
        const char* argv[] = {"python3", script.c_str(), "--port-file", portFile.c_str(), "--noise", nullptr};
        m_matchPid = host::StartProcess(argv);
        int port = 0;
        for (int i = 0; i < 1000 && port == 0; ++i) {
            port = std::atoi(ReadFile(portFile).c_str());
            host::Sleep(10);
        }
        return port;
    }
    static constexpr int kOnlineArena = 13;
    std::vector<uint8_t> m_block;
    int m_matchPid = 0;
    bool m_skipped = false;
    CScriptedUserMatchBattle m_battle;
};

TEST_F(UserMatchServiceTest, TwoProgramsAreMatchedConnectExchangeOverTheMatchSocketAndComeBackHome)
{
    StartService();
    const int matchPort = StartMatchServer();
    ASSERT_GT(matchPort, 0);
    PointAtMatchServer(matchPort);
    // Read back from the settings, where StartService has put it, to be handed on to the second
    // program.
    const int servicePort = m_profile.GetInt("Configs", kServicePortName, 0);

    // The other player: this program again, logged in as the second user.
    const std::string role = std::string(kGuestRole) + "=" + std::to_string(servicePort) + ":" +
                             std::to_string(matchPort) + ":" + s_dir + "/cert.pem";
    const std::string self = host::ExecutablePath();
    // The filter leaves the one Guest test to the second program, so it does not start a further
    // copy of this test.
    const char* guestArgv[] = {self.c_str(), "--gtest_filter=UserMatchServiceTest.Guest", nullptr};
    const char* guestEnv[] = {role.c_str(), "QORVU_HOST=headless", nullptr};
    // A value that is no success, so the final check cannot pass unless the second program really
    // ran and returned 0.
    int guestExit = -2;
    std::string guestErr;
    // RunProcess waits for the program's end, so it gets a thread of its own while this one plays
    // the first player. The thread writes guestExit and guestErr, which may not be read before the
    // join.
    std::thread guest([&] { guestExit = host::RunProcess(guestArgv, guestEnv, &guestErr); });

    m_rec.logins = {{kCitizenId, kPassword}};
    OnlineBattleResult result;
    int32_t mode = kEnterFirst;
    {
        ScriptedDriver driver;
        s_driver = &driver;
        driver.menuChoices = {0};
        driver.Setup(MakeOnlineDriverSetup());
        driver.SetMode(mode);
        driver.RunOnlineScenes();
        EXPECT_EQ(driver.GetResult(), kStartUserMatch);
        ASSERT_FALSE(m_rec.notices.empty()) << "the notices were read";
        // The driver ends with this block, while the match that follows goes on presenting frames,
        // so the observer must not find it any more.
        s_driver = nullptr;
    }
    mode = NextOnlineEntryMode(kStartUserMatch, mode, &result, m_battle);
    EXPECT_EQ(mode, kEnterAfterUserMatch) << "the match was made, connected and fought";
    // Which program becomes side 0 is not fixed here, so the side is read from the record: the own
    // id at offset 96 of the first block means side 0, otherwise it is side 1.
    const int ownSide = host::ReadLE32(result.bytes + 96) == host::ReadLE32(GetNetUserBytes() + 160) ? 0 : 1;
    EXPECT_EQ(m_battle.calls,
              (std::vector<std::string>{"FillSetup", "ConfirmStart", "RunBattle " + std::to_string(ownSide)}))
        << "set up, confirmed at the service, then fought on the own side";
    EXPECT_FALSE(IsOnlineNetworkStarted()) << "the library stops after the match";
    const uint32_t ownId = host::ReadLE32(GetNetUserBytes() + 160);
    EXPECT_TRUE(host::ReadLE32(result.bytes + 96) == ownId || host::ReadLE32(result.bytes + 128 + 96) == ownId)
        << "the result record names the own user on one side";
    // The figures that come home: the starting ones from the match window, the rest from the battle.
    AfterBattleSummary summary;
    // The summary needs the own id to tell the two sides of the record apart. With three officers
    // it should give 1000 x 3 + 100 = 3100 troops at the start and 3 + 60 = 63 left.
    BuildUserMatchSummary(result, ownId, &summary);
    EXPECT_GT(summary.ownOfficers, 0);
    EXPECT_GT(summary.otherOfficers, 0);
    EXPECT_EQ(summary.ownTroopsStart, 1000 * summary.ownOfficers + 100);
    EXPECT_EQ(summary.otherTroopsStart, 1000 * summary.otherOfficers + 100);
    EXPECT_EQ(summary.ownTroopsLeft, summary.ownOfficers + 60);
    EXPECT_EQ(summary.ownSecretPlan, -1);
    EXPECT_EQ(summary.timeLeft, 250);
    // A sum of 1 excludes a draw and a double win without saying which side this program was.
    EXPECT_EQ(summary.ownWon + summary.otherWon, 1) << "one side won";
    {
        ScriptedDriver driver;
        s_driver = &driver;
        driver.menuChoices = {2};
        driver.Setup(MakeOnlineDriverSetup());
        // The mode the match returned is what leads the new driver into the result first, and the
        // record it shows is handed over beside it.
        driver.SetMode(mode);
        driver.SetUserMatchResult(&result);
        driver.RunOnlineScenes();
        EXPECT_TRUE(driver.sawAfterBattle) << "the match's result came first";
        EXPECT_EQ(driver.homeVisits, 1) << "back at home";
        EXPECT_EQ(driver.IsAborted(), 0);
        s_driver = nullptr;
    }
    // The second program must have finished before its exit code and its error text are read.
    guest.join();
    EXPECT_EQ(guestExit, 0) << guestErr;
    const std::vector<int> shown = ShownIds();
    EXPECT_EQ(std::count(shown.begin(), shown.end(), 6122), 0) << "no failed match";
}

// The second player of the test above.
TEST_F(UserMatchServiceTest, Guest)
{
    // SetUp has skipped this test if the variable is unset, so getenv returns a text here.
    const std::string text = std::getenv(kGuestRole);
    // For 5000:6000:/x/cert.pem a is 4 and b is 9, which gives the two ports and, from 10 on, the
    // path. The path stands last, so a colon inside it does no harm. Without any colon a + 1 wraps
    // to 0 and b is npos as well, so the one check after this covers both.
    const size_t a = text.find(':'), b = text.find(':', a + 1);
    ASSERT_NE(b, std::string::npos);
    PointAt(std::atoi(text.substr(0, a).c_str()));
    // PointAt has just named the certificate of this program's own directory. The service uses the
    // one of the program that started it, so the setting is replaced, and the order of the two
    // matters.
    m_profile.SetString("Configs", kServiceCertificateName, text.substr(b + 1).c_str());
    PointAtMatchServer(std::atoi(text.substr(a + 1, b - a - 1).c_str()));
    CopyUserIdText(GetQorvuNet().Store(), kGuestId);
    CopyPasswordText(GetQorvuNet().Store(), kGuestPassword);
    ASSERT_EQ(ConnectOnlineService(kOnlineModeStoredLogin | kOnlineModeNoNotices), 1);
    // No scene driver runs in this program, so the calls it would make before a match are made
    // here by hand.
    ASSERT_EQ(RpcGetInitData(), 1);
    ASSERT_EQ(EnsureOnlineUserData(), 1);
    ASSERT_EQ(RpcGetUserData(), 1);
    OnlineBattleResult result;
    EXPECT_EQ(NextOnlineEntryMode(kStartUserMatch, kEnterFirst, &result, m_battle), kEnterAfterUserMatch);
    EXPECT_EQ(ShownIds(), std::vector<int>{}) << "no message but the connected one";
}

// The player presses the notice window's button while the service looks for an opponent, the
// connecting picture moving meanwhile.
int s_presentsBeforeCancel = 0;
// Taken at the moment of the press, because the picture goes away with the window and could not be
// checked afterwards.
bool s_animeAtCancel = false;
void PressTheNoticeButton(host::WindowHandle)
{
    CQorvuDisplayManager* display = GetDisplayManager();
    auto* notice = display != nullptr ? dynamic_cast<CNoticeWindow*>(display->GetInputRoot()) : nullptr;
    // The count falls only on frames where the notice is visible and has the input, and the press
    // comes on the frame that reaches 0. Later frames take it below 0, so there is no second
    // press.
    if (notice != nullptr && notice->IsVisible() && --s_presentsBeforeCancel == 0) {
        notice->m_accepted = 1; // as its button's click does
        s_animeAtCancel = GetConnectAnime() != nullptr;
        SetModalResult(1);
    }
}

TEST_F(UserMatchServiceTest, ACancelWhileTheServiceLooksForAnOpponentEndsTheMatchMakingWithItsMessage)
{
    StartService();
    const int matchPort = StartMatchServer();
    ASSERT_GT(matchPort, 0);
    PointAtMatchServer(matchPort);
    CopyUserIdText(GetQorvuNet().Store(), kCitizenId);
    CopyPasswordText(GetQorvuNet().Store(), kPassword);
    ASSERT_EQ(ConnectOnlineService(kOnlineModeStoredLogin | kOnlineModeNoNotices), 1);
    ASSERT_EQ(RpcGetUserData(), 1);
    // Nobody else asks: the window polls the service until the player gives up.
    s_presentsBeforeCancel = 200;
    s_animeAtCancel = false;
    host::headless::SetPresentObserver(&PressTheNoticeButton);
    OnlineBattleResult result;
    const int32_t mode = NextOnlineEntryMode(kStartUserMatch, kEnterFirst, &result, m_battle);
    host::headless::SetPresentObserver(nullptr);
    // The window stays up while the cancelled match is given back to the service (cancelUserMatch),
    // and the moving picture is presented through that wait too: frames after the press are
    // expected.
    EXPECT_LE(s_presentsBeforeCancel, 0) << "the notice window was up while the service was asked";
    EXPECT_TRUE(s_animeAtCancel) << "the connecting picture moved while the service looked";
    EXPECT_EQ(GetConnectAnime(), nullptr) << "and went with the window";
    EXPECT_EQ(mode, kEnterAfterOtherMatch);
    EXPECT_EQ(ShownIds(), std::vector<int>{6292}) << "the cancel's message, not the failure's";
    EXPECT_TRUE(m_battle.calls.empty()) << "no battle for a cancelled match";
    EXPECT_FALSE(IsOnlineNetworkStarted());
}

TEST_F(UserMatchServiceTest, APhaseThatRunsOutWhileTheServiceIsPolledEndsTheWaitAndTheAttempt)
{
    StartService();
    const int matchPort = StartMatchServer();
    ASSERT_GT(matchPort, 0);
    PointAtMatchServer(matchPort);
    CopyUserIdText(GetQorvuNet().Store(), kCitizenId);
    CopyPasswordText(GetQorvuNet().Store(), kPassword);
    ASSERT_EQ(ConnectOnlineService(kOnlineModeStoredLogin | kOnlineModeNoNotices), 1);
    ASSERT_EQ(RpcGetUserData(), 1);
    // Nobody else asks; the first poll would come long after the phase's limit. The poll's own
    // timer does nothing once timed out, so only the limit can end the wait.
    SetParam(413, 1000000);
    // The phase ends after 300 ms while the poll stands at 1000000 ms, so no poll can come first.
    // With one attempt allowed no second one follows, and the failure message appears once.
    SetParam(415, 300);
    SetParam(421, 1);
    OnlineBattleResult result;
    EXPECT_EQ(NextOnlineEntryMode(kStartUserMatch, kEnterFirst, &result, m_battle), kEnterAfterOtherMatch);
    EXPECT_EQ(ShownIds(), std::vector<int>{6122});
}

TEST_F(UserMatchServiceTest, NoAttemptWithoutMatchMakingAttemptsShowsTheFailure)
{
    StartService();
    PointAtMatchServer(1);
    CopyUserIdText(GetQorvuNet().Store(), kCitizenId);
    CopyPasswordText(GetQorvuNet().Store(), kPassword);
    ASSERT_EQ(ConnectOnlineService(kOnlineModeStoredLogin | kOnlineModeNoNotices), 1);
    ASSERT_EQ(RpcGetUserData(), 1);
    // Put back directly after the call and before the checks, so a failed check cannot leave the
    // table without attempts.
    const int attempts = GetAdjustParamValue(421);
    SetParam(421, 0);
    OnlineBattleResult result;
    const int32_t mode = NextOnlineEntryMode(kStartUserMatch, kEnterFirst, &result, m_battle);
    SetParam(421, attempts);
    EXPECT_EQ(mode, kEnterAfterOtherMatch) << "back to the match menu";
    EXPECT_EQ(ShownIds(), std::vector<int>{6122});
    EXPECT_TRUE(m_battle.calls.empty()) << "no battle without a match";
}

// The album against the reference service: the home scene opens it once, the player looks and goes
// back, and leaves from home.
class AlbumDriver : public ScriptedDriver {
public:
    // Stays -1 if the album was not seen, which no real count of masters equals.
    int32_t albumTotal = -1;
    int albumObtainedCards = 0;

protected:
    // The first visit opens the album, and the second ends the run. Two visits therefore show that
    // the album led back home.
    void RunHomeScene() override
    {
        ++homeVisits;
        if (homeVisits == 1) {
            PushScene(MakeSceneEntry(kSceneCollection));
        } else {
            ReplaceTopScene(MakeSceneEntry(kSceneEnd));
        }
    }
};

AlbumDriver* s_albumDriver = nullptr;

void PressBackInTheAlbum(host::WindowHandle)
{
    AlbumDriver* driver = s_albumDriver;
    if (driver == nullptr || driver->m_currentScene == nullptr) {
        return;
    }
    if (auto* album = dynamic_cast<COnlineSceneCollectionView*>(driver->m_currentScene)) {
        driver->albumTotal = album->m_total;
        // The observer runs on each presented frame, so the count starts again from 0; otherwise
        // the cards would add up from frame to frame.
        driver->albumObtainedCards = 0;
        for (CQorvuButton* card : album->m_cards) {
            // An enabled card button stands for a card that was obtained; places without a button
            // are null and count nothing.
            driver->albumObtainedCards += card != nullptr && card->HasFlags(ViewFlags::kEnabled) ? 1 : 0;
        }
    }
    // As the player would: the back button takes one press, then it is disabled until the next scene.
    if (driver->m_button[1] != nullptr && driver->m_button[1]->HasFlags(ViewFlags::kEnabled)) {
        driver->OnBackButton();
    }
}

TEST_F(OnlineDriverServiceTest, TheAlbumShowsTheCardsTheServiceSaysWereObtained)
{
    StartService();
    CopyUserIdText(GetQorvuNet().Store(), kCitizenId);
    CopyPasswordText(GetQorvuNet().Store(), kPassword);
    ASSERT_EQ(ConnectOnlineService(kOnlineModeStoredLogin | kOnlineModeNoNotices), 1);
    ASSERT_EQ(RpcGetInitData(), 1);
    const int masters = GetOnlineWorldTableCount(OnlineWorldTable::kCardMaster);
    ASSERT_GT(masters, 1);
    AlbumDriver driver;
    s_albumDriver = &driver;
    host::headless::SetPresentObserver(&PressBackInTheAlbum);
    driver.Setup(MakeOnlineDriverSetup());
    // This mode enters at home, so the session opened above is used and no log-in scene runs.
    driver.SetMode(kEnterAfterPractice);
    EXPECT_EQ(driver.RunOnlineScenes(), 0);
    host::headless::SetPresentObserver(nullptr);
    s_albumDriver = nullptr;
    EXPECT_EQ(driver.IsAborted(), 0);
    EXPECT_EQ(driver.homeVisits, 2) << "back home from the album";
    EXPECT_EQ(driver.albumTotal, masters);
    EXPECT_EQ(GetOnlineWorldTableCount(OnlineWorldTable::kUserCardGet), 2) << "the service's two entries";
    EXPECT_EQ(HasObtainedNetCard(1), 1);
    EXPECT_EQ(driver.albumObtainedCards, 1) << "both entries name card 1";
}

// ---- the home scene and the driver's lists against the service ----

// The driver with the real home scene; the match menu goes back at once, the lists pick a row.
class HomeDriver : public COnlineMainManager {
public:
    using COnlineMainManager::DiscardCardForNewCard;
    using COnlineMainManager::RunMatchHistoryList;
    using COnlineMainManager::RunUserCardList;
    // pressedIn holds the number of the home run in which a button was last pressed. While it
    // equals homeRuns the observer stays still, so a run gets one press.
    int homeRuns = 0, pressedIn = 0, matchMenus = 0;
    std::vector<int32_t> tabs; // the kept tab each list opened on (-1: none kept)
    int32_t leaveOnTab = 0;
    HomeUserValues seen;
    bool decideEnabled = false;
    std::vector<int> listed;
    // A pickRow of -1 leaves a list without a choice, and yes is the answer given to any question
    // of the driver.
    int pickRow = -1, yes = 1;

protected:
    // Counts the run and then shows the real home scene, unlike the scripted driver above.
    void RunHomeScene() override
    {
        ++homeRuns;
        COnlineMainManager::RunHomeScene();
    }
    int RunMatchMenuScene() override
    {
        ++matchMenus;
        PopScene();
        return -1;
    }
    int PickListEntry(PickState&, int32_t, PickItem*, int count, int32_t, int32_t, int32_t, int32_t, const void*,
                      int32_t* keptTab) override
    {
        // Stands in for the list window: it notes how many rows the list had and on which tab it
        // opened, then leaves the tab the test asked for, as a player who had switched would.
        listed.push_back(count);
        tabs.push_back(keptTab != nullptr ? *keptTab : -1);
        if (keptTab != nullptr) {
            *keptTab = leaveOnTab;
        }
        // A row past the end becomes -1, so an empty list picks nothing whatever the test asked
        // for.
        return pickRow < count ? pickRow : -1;
    }
    int AskDriverYesNo(const char*) override { return yes; }
};

HomeDriver* s_homeDriver = nullptr;

// At home the first time the player presses decide (the match menu), the second time back.
void DriveTheHome(host::WindowHandle)
{
    HomeDriver* driver = s_homeDriver;
    auto* home = driver != nullptr ? dynamic_cast<COnlineSceneUserView*>(driver->m_currentScene) : nullptr;
    if (home == nullptr || driver->pressedIn == driver->homeRuns) {
        return;
    }
    driver->pressedIn = driver->homeRuns;
    if (driver->homeRuns == 1) {
        // The values are copied while the scene is still there, since the press after this leads
        // away from it.
        driver->seen = home->m_values;
        driver->decideEnabled = driver->m_button[0] != nullptr && driver->m_button[0]->HasFlags(ViewFlags::kEnabled);
        driver->OnDecideButton();
    } else {
        driver->OnBackButton();
    }
}

TEST_F(OnlineDriverServiceTest, TheHomeShowsTheServicesUserOpensTheMatchMenuAndLeavesByItsBackButton)
{
    StartService();
    CopyUserIdText(GetQorvuNet().Store(), kCitizenId);
    CopyPasswordText(GetQorvuNet().Store(), kPassword);
    ASSERT_EQ(ConnectOnlineService(kOnlineModeStoredLogin | kOnlineModeNoNotices), 1);
    ASSERT_EQ(RpcGetInitData(), 1);
    const GameOptionsRecord saved = GetGameOptions();
    GetGameOptions().SetDeckEditFlag(1); // the practice question was answered before
    HomeDriver driver;
    s_homeDriver = &driver;
    host::headless::SetPresentObserver(&DriveTheHome);
    driver.Setup(MakeOnlineDriverSetup());
    driver.SetMode(kEnterAfterPractice);
    EXPECT_EQ(driver.RunOnlineScenes(), 0);
    host::headless::SetPresentObserver(nullptr);
    s_homeDriver = nullptr;
    GetGameOptions() = saved;
    EXPECT_EQ(driver.IsAborted(), 0);
    EXPECT_EQ(driver.homeRuns, 2) << "home, the match menu, home again";
    EXPECT_EQ(driver.matchMenus, 1);
    EXPECT_EQ(driver.GetResult(), kLeaveOnline) << "back from the bottom scene leaves";
    EXPECT_STREQ(driver.seen.name, "ヴァルニク太郎");
    EXPECT_EQ(driver.seen.userId, GetOwnNetUserId());
    // The starting hand fills the first three of the six slots, beginning with card 0, so slot 3
    // is the first empty one.
    EXPECT_EQ(driver.seen.deck[0], 0);
    EXPECT_EQ(driver.seen.deck[3], -1);
    EXPECT_EQ(driver.seen.cardsHeld, 3);
    EXPECT_TRUE(driver.decideEnabled) << "the service's deck is within its cost limit";
}

TEST_F(OnlineDriverServiceTest, TheCardListShowsTheUsersCardsAndTheDiscardPickerRemovesTheOneChosen)
{
    StartService();
    CopyUserIdText(GetQorvuNet().Store(), kCitizenId);
    CopyPasswordText(GetQorvuNet().Store(), kPassword);
    ASSERT_EQ(ConnectOnlineService(kOnlineModeStoredLogin | kOnlineModeNoNotices), 1);
    ASSERT_EQ(RpcGetUserData(), 1);
    HomeDriver driver;
    driver.Setup(MakeOnlineDriverSetup());
    OnlineSceneEntry entry = MakeSceneEntry(kSceneUserCardList);
    // The entry's user word tells the list whose cards to show; here it is the own user.
    entry.words[kSceneEntryUserWord] = int32_t(GetOwnNetUserId());
    driver.ReplaceTopScene(entry);
    driver.RunUserCardList();
    ASSERT_EQ(driver.listed, std::vector<int>{3}) << "the service's three cards";
    // Nothing picked and the new card not given up: asked again; then given up.
    driver.listed.clear();
    driver.yes = 1;
    driver.pickRow = -1;
    EXPECT_EQ(driver.DiscardCardForNewCard(), 0);
    // The first card picked and confirmed: the service removes it.
    driver.pickRow = 0;
    EXPECT_EQ(driver.DiscardCardForNewCard(), 1);
    EXPECT_EQ(driver.IsAborted(), 0);
    // The cards are fetched again, so 2 of the former 3 shows that the removal happened on the
    // service and not just in the table kept here.
    ASSERT_EQ(RpcGetUserCard(int32_t(GetOwnNetUserId())), 1);
    EXPECT_EQ(GetOnlineWorldTableCount(OnlineWorldTable::kUserCard), 2);
}

TEST_F(OnlineDriverServiceTest, TheMatchHistoryOpensWhereItWasLeftFromPassToPass)
{
    StartService();
    CopyUserIdText(GetQorvuNet().Store(), kCitizenId);
    CopyPasswordText(GetQorvuNet().Store(), kPassword);
    ASSERT_EQ(ConnectOnlineService(kOnlineModeStoredLogin | kOnlineModeNoNotices), 1);
    HomeDriver driver;
    driver.Setup(MakeOnlineDriverSetup());
    // Each run of the list pops its own entry, so two are stacked above home. The top index goes
    // from 2 over 1 to 0, and the kept tab has to outlive the first entry.
    driver.ReplaceTopScene(MakeSceneEntry(kSceneHome));
    driver.PushScene(MakeSceneEntry(kSceneMatchHistory));
    driver.PushScene(MakeSceneEntry(kSceneMatchHistory));
    driver.leaveOnTab = 3;
    driver.RunMatchHistoryList();
    driver.leaveOnTab = 1;
    driver.RunMatchHistoryList();
    EXPECT_EQ(driver.tabs, (std::vector<int32_t>{0, 3})) << "first at the top, then where it was left";
    EXPECT_EQ(driver.GetTop(), 0) << "each left list popped its entry";
    EXPECT_EQ(driver.IsAborted(), 0);
}

// ---- the handlers and error messages, without a service ----

// A client of its own: no state of the session tests carries over.
class OnlineHandlerTest : public OnlineSessionTest {
protected:
    void SetUp() override
    {
        OnlineSessionTest::SetUp();
        // The messages of this second client land in the same recorder, because the hooks are not
        // tied to one client. The state checked by the tests is that of m_net.
        m_net.SetUp(nullptr);
    }
    CQorvuRPCDocument m_document;
    CQorvuNet m_net{m_document};
};

struct TextOrderCase {
    const char* a;
    const char* b;
    int smaller;
};

TEST(IsTextSmallerTest, BWinsAtAnyPositionBeforeAEndsWhereItsCharacterIsSmaller)
{
    // clang-format off
    const TextOrderCase cases[] = {
        {"B2", "A9", 1},
        {"A9", "A8", 1},
        {"A8", "B2", 1},   // not an order of whole texts: the second position decides
        {"A8", "A8", 0},
        {"A8", "A", 0},    // b ends first
        {"", "A", 0},      // an empty a is never beaten
        {nullptr, "A", 0},
        {"A", nullptr, 0},
        {"A", "\x81", 1},  // signed bytes: a lead byte of Shift-JIS is below every ASCII letter
    };
    // clang-format on
    for (const TextOrderCase& c : cases) {
        // Streaming a null char pointer is undefined, so a null text is printed as a word.
        EXPECT_EQ(IsTextSmaller(c.a, c.b), c.smaller) << (c.a ? c.a : "null") << " / " << (c.b ? c.b : "null");
    }
}

ServerEntry Server(int pc, const char* et)
{
    ServerEntry e;
    e.pc = pc;
    e.ac = std::string("srv-") + et;
    e.et = et;
    return e;
}

TEST_F(OnlineHandlerTest, TheServerPickFollowsTheTextRuleAndTheFilterKeepsTheProductsEntries)
{
    CQorvuNet& net = m_net;
    // B2 loses to A9 in its first character, and A9 loses to A8 in its second, so the entry at
    // index 2 is expected.
    net.SetServerList({Server(kProductCodeA, "B2"), Server(kProductCodeA, "A9"), Server(kProductCodeA, "A8")});
    EXPECT_EQ(net.PickServerEntry(), 2);

    net.SetServerList({Server(kProductCodeB, "A1"), Server(kProductCodeA, "C5"), Server(kProductCodeB, "A0")});
    net.FilterServerList();
    ASSERT_EQ(net.GetServerList().size(), 1u);
    EXPECT_EQ(net.GetServerList()[0].et, "C5");

    // An et text past the best text's 15 bytes is compared by its first 15.
    net.SetServerList({Server(kProductCodeA, "ZZZZZZZZZZZZZZZZZZZZ"), Server(kProductCodeA, "ZZZZZZZZZZZZZZZA")});
    // The smaller letter of the second text stands behind the 15 bytes that are compared. The two
    // count as equal, and the entry that came first is kept.
    EXPECT_EQ(net.PickServerEntry(), 0);
}

struct ErrorCase {
    // A pointer to the member that shows the error, so one table covers the client's separate
    // functions for faults, statuses, transport, lookup and the rest.
    void (CQorvuNet::*show)(int);
    int code;
    std::vector<int> ids;
    std::string codeText; // of the last message; "" for none
};

TEST_F(OnlineHandlerTest, EachErrorShowsItsMessageWithItsCodeText)
{
    // clang-format off
    const ErrorCase cases[] = {
        {&CQorvuNet::ShowServiceFault, -1053, {6183}, "31053"},
        {&CQorvuNet::ShowServiceFault, -1050, {6184}, "31050"},
        {&CQorvuNet::ShowServiceFault, -1060, {6144, 6145}, ""},
        {&CQorvuNet::ShowServiceFault, -1022, {6283}, ""},
        {&CQorvuNet::ShowServiceFault, -1015, {5235}, ""},
        {&CQorvuNet::ShowServiceFault, -7, {6165}, "30007"},
        {&CQorvuNet::ShowStatusError, 404, {6172}, "20404"},
        {&CQorvuNet::ShowStatusError, 501, {6169}, "20501"},
        {&CQorvuNet::ShowStatusError, 1001, {6174}, "21001"},
        {&CQorvuNet::ShowTransportError, 12002, {6176}, "12002"},
        {&CQorvuNet::ShowTransportError, 12029, {6178}, "12029"},
        {&CQorvuNet::ShowTransportError, 5, {6179}, "00005"},
        {&CQorvuNet::ShowHostLookupError, 11001, {6175}, "11001"},
        {&CQorvuNet::ShowErrorCode, 7, {6164}, "00007"},
        {&CQorvuNet::ShowErrorCode, -1, {6164}, "-0001"},      // the sign counts in the five
        {&CQorvuNet::ShowErrorCode, -12345, {6164}, "-12345"},
        {&CQorvuNet::ShowServiceFault, INT32_MIN, {6165}, "2147513648"}, // a fault code of any value
        {&CQorvuNet::ShowStatusError, INT32_MAX, {6174}, "2147503647"},
        {&CQorvuNet::ShowSessionBusyError, 21, {6163}, "02100"}, // 21 x 100 + the idle session
        {&CQorvuNet::ShowConnectionError, 407, {6168}, "20407"},
        {&CQorvuNet::ShowConnectionError, 600, {6164}, "00600"},
    };
    // clang-format on
    for (const ErrorCase& c : cases) {
        m_rec.shown.clear();
        (m_net.*c.show)(c.code);
        // Compared as a whole list, because one code shows two messages: the fault -1060 gives
        // 6144 and then 6145.
        EXPECT_EQ(ShownIds(), c.ids) << "code " << c.code;
        ASSERT_FALSE(m_rec.shown.empty());
        // A service fault shows 30000 plus its size, so -7 gives 30007, and a status shows 20000
        // plus itself, so 404 gives 20404. Plain codes are filled with zeros to five places. The
        // extreme rows do not fit 32 bits: 30000 + 2147483648 is 2147513648.
        EXPECT_EQ(m_rec.shown.back().code, c.codeText) << "code " << c.code;
    }
}

TEST_F(OnlineHandlerTest, CompletionMessagesOfTheChainShowTheirErrorOrGoBackToTheDialog)
{
    CQorvuNet& net = m_net;
    // The state is 0 after this, so the done bit found later was set by the message under test.
    net.ClearCallState();
    net.OnMessage(kMsgOnlineHostResolved, 11001, 0);
    EXPECT_EQ(net.GetCallState(), kCallDone) << "the one service host: the connect fails";
    EXPECT_EQ(ShownIds(), std::vector<int>{6175});

    m_rec.shown.clear();
    net.ClearCallState();
    net.OnMessage(kMsgOnlinePresence, 404, 0);
    EXPECT_EQ(net.GetCallState(), kCallDone);
    ASSERT_EQ(m_rec.shown.size(), 1u);
    EXPECT_EQ(m_rec.shown[0].id, 6172);
    EXPECT_EQ(m_rec.shown[0].code, "20404");

    // A 401 of the session: the credentials go and the dialog comes again; the call still waits.
    m_rec.shown.clear();
    net.ClearCallState();
    CopyUserIdText(net.Store(), kCitizenId);
    CopyPasswordText(net.Store(), kPassword);
    net.OnMessage(kMsgOnlineCallError, 401, 0);
    // A state of 0 means that the caller goes on waiting, now for the repeated log-in.
    EXPECT_EQ(net.GetCallState(), 0u);
    EXPECT_EQ(net.Store()->userId[0], 0);
    EXPECT_EQ(net.Store()->password[0], 0);
    host::Msg m;
    // The handler does not open the dialog itself but posts the command for it. No wait runs in
    // this test, so the command is still in the queue and can be read from there.
    ASSERT_TRUE(host::PeekMessage(&m));
    EXPECT_EQ(m.message, uint32_t(WM_COMMAND));
    EXPECT_EQ(int(m.wParam), kCmdAuthenticate);
}

TEST_F(OnlineHandlerTest, ARefusedNegotiationWithoutNoticesShowsTheRefusalText)
{
    CQorvuNet& net = m_net;
    net.ClearCallState();
    auto* refused = new CNetNegotiationData;
    refused->m_ok = 0;
    // The low word of wParam is the kind of call, here 1 for the negotiation, and the bit above it
    // says that an answer came. The record goes with the message and is not deleted by the test.
    net.OnMessage(kMsgOnlineCallResult, 1u << 16 | 1u, reinterpret_cast<intptr_t>(refused));
    EXPECT_EQ(net.GetCallState(), kCallDone);
    ASSERT_EQ(m_rec.notices.size(), 1u);
    EXPECT_EQ(m_rec.notices[0].size(), 1u) << "one notice: message 6160";
}

TEST_F(OnlineHandlerTest, AnAuthenticationFaultWithoutServersShowsTheNoServerTextAndAsksAgain)
{
    CQorvuNet& net = m_net;
    net.ClearCallState();
    auto* fault = new CNetFaultData;
    fault->m_code = -1002;
    // Kind 2 is the authentication, and the missing bit above it marks the call as not answered,
    // so the record is a fault. The state stays 0 because the player is asked once more.
    net.OnMessage(kMsgOnlineCallResult, 2u, reinterpret_cast<intptr_t>(fault));
    EXPECT_EQ(ShownIds(), std::vector<int>{6148});
    EXPECT_EQ(net.GetCallState(), 0u);
}

struct ResultCase {
    int kind;
    bool answered;
    // A function and not a record, so a row makes its record at the moment of delivery and the
    // client takes it over from there.
    CNetRecord* (*make)();
    uint32_t state;
    std::vector<int> ids;
};

CNetRecord* NoRecord()
{
    return nullptr;
}

CNetRecord* Fault(int code)
{
    auto* f = new CNetFaultData;
    f->m_code = code;
    return f;
}

TEST_F(OnlineHandlerTest, GameCallResultsSucceedOnlyWithTheirAnswerTakenOver)
{
    // Failure is the done bit without the success bit: the wait ends in both cases, and the caller
    // tells them apart by the second bit.
    const uint32_t ok = kCallDone | kCallSuccess, failed = kCallDone;
    // clang-format off
    const ResultCase cases[] = {
        {29, true, NoRecord, failed, {}},   // getUserParts: its answer did not fit a record
        {21, true, NoRecord, ok, {}},       // changeUserCustomize has no answer record
        {17, false, [] { return Fault(-1003); }, ok, {}},  // getUserData: no online data yet
        {17, false, [] { return Fault(-5); }, failed, {}}, // its other faults are silent
        {25, false, [] { return Fault(-5); }, failed, {6165}},
        {25, false, [] { return Fault(404); }, failed, {6172}},
        {25, false, NoRecord, failed, {}},
        {99, true, NoRecord, failed, {}},   // no such kind: the call must still end
    };
    // clang-format on
    for (const ResultCase& c : cases) {
        m_rec.shown.clear();
        m_net.ClearCallState();
        // Builds wParam as the worker would: kind 29 with an answer is 0x1001D, kind 17 without
        // one is 0x11.
        m_net.OnMessage(kMsgOnlineCallResult, uint32_t(c.answered) << 16 | uint32_t(c.kind),
                        reinterpret_cast<intptr_t>(c.make()));
        EXPECT_EQ(m_net.GetCallState(), c.state) << "kind " << c.kind;
        EXPECT_EQ(ShownIds(), c.ids) << "kind " << c.kind;
    }
}

TEST_F(OnlineHandlerTest, AnEndOfMatchAnswerFillsTheStoreAndTheUserRecordHead)
{
    auto* end = new CQorvuNetEndUserMatchResult;
    // The marks are placed at the borders. Bytes 0 and 159 are the ends of the 160 that also go
    // into the user record, right before the user's id at offset 160, and byte 369 lies beyond
    // them and is looked for in the store.
    end->m_block[0] = 'Q';
    end->m_block[159] = 0x5A;
    end->m_block[369] = 1;
    m_net.ClearCallState();
    m_net.OnMessage(kMsgOnlineCallResult, 1u << 16 | 60u, reinterpret_cast<intptr_t>(end));
    EXPECT_EQ(m_net.GetCallState(), kCallDone | kCallSuccess);
    EXPECT_EQ(m_net.Store()->matchEnd[369], 1);
    EXPECT_EQ(GetNetUserBytes()[0], 'Q');
    EXPECT_EQ(GetNetUserBytes()[159], 0x5A);
}

TEST_F(OnlineHandlerTest, ARankingAnswerAboveTheTablesCapacityLeavesItUnchanged)
{
    auto* ranking = new CQorvuNetRanking;
    // The first number of the head is the count of rows, set here above what the table can hold.
    ranking->m_head[0] = 101;
    m_net.ClearCallState();
    const int before = GetOnlineRankingCount();
    m_net.OnMessage(kMsgOnlineCallResult, 1u << 16 | 75u, reinterpret_cast<intptr_t>(ranking));
    // The call itself still succeeds; the count that is too large only keeps the table from being
    // filled.
    EXPECT_EQ(m_net.GetCallState(), kCallDone | kCallSuccess);
    EXPECT_EQ(GetOnlineRankingCount(), before);
}

// The strategy game's tables of the init data: parts 0 (balance, a byte size), 3 (secret plans),
// 4 (tactics) and 5 (troop types); the other parts empty.
struct StrategyParts {
    // The value given to balance parameter 7, the one parameter the tests look at.
    int balanceValue7 = 0; // 0: no balance part
    int plans = 0, tactics = 0, troops = 0;
    uint32_t badOffset = 0; // nonzero: every part's offset
};

CNetRecord* MakeInitData(const StrategyParts& p)
{
    auto* init = new CQorvuNetInitData;
    // Lays out the answer as a zeroed head with a directory, behind which the parts are appended.
    // A part that is not put keeps the count 0 and the offset 0.
    std::vector<uint8_t>& b = init->m_block;
    b.assign(kInitDataDirectoryOffset + 8 * kInitDataDirectoryPairs, 0);
    // Appends one part and enters it in the directory, where a part has 8 bytes: the count and
    // then the offset from the start of the block. Part 3 thus has its count at 24 and its offset
    // at 28 of the directory.
    auto put = [&b, &p](int part, int count, size_t bytes, auto fill) {
        const size_t at = b.size();
        b.resize(at + bytes);
        // The address is taken after the resize, which may have moved the block.
        fill(b.data() + at);
        host::WriteLE32(b.data() + kInitDataDirectoryOffset + 8 * part, uint32_t(count));
        host::WriteLE32(b.data() + kInitDataDirectoryOffset + 8 * part + 4,
                        p.badOffset != 0 ? p.badOffset : uint32_t(at));
    };
    if (p.balanceValue7 != 0) {
        // The balance part has a head of 24 bytes and 8 bytes for each parameter, with the value
        // in the second four. Parameter 7 therefore lies at 24 + 56 + 4 = 84. The directory gets
        // the byte size for this part, where the others give a number of records.
        const int size = 24 + kAdjustParamCount * 8;
        put(0, size, size_t(size),
            [&p](uint8_t* e) { host::WriteLE32(e + 24 + 7 * 8 + 4, uint32_t(p.balanceValue7)); });
    }
    // With 0 plans this appends no bytes and enters a count of 0, which is how a test sends an
    // empty part. The same holds for the two parts after it.
    put(3, p.plans, size_t(p.plans) * 16, [&p](uint8_t* e) {
        for (int i = 0; i < p.plans; ++i) {
            e[16 * i + 9] = 0xF6; // a cost of -10
        }
    });
    put(4, p.tactics, size_t(p.tactics) * 60, [&p](uint8_t* e) {
        for (int i = 0; i < p.tactics; ++i) {
            e[60 * i + 24] = 55;
        }
    });
    put(5, p.troops, size_t(p.troops) * 32, [&p](uint8_t* e) {
        for (int i = 0; i < p.troops; ++i) {
            host::WriteLE16(e + 32 * i + 12, 321);
        }
    });
    return init;
}

// One value from the first record of each table beside the table's count, so a test sees both that
// a table was replaced and that its records were read at the right place.
struct StrategyLook {
    int balance7, planCount, plan0Cost, tacticCount, tactic0Cost, troopCount, troop0Attack;
    bool operator==(const StrategyLook&) const = default;
};

StrategyLook LookAtStrategyTables()
{
    CHisaku* plan = GetHisakuTable()->GetHisaku(0);
    CTactics* tactic = GetTacticsTable()->GetTactics(0);
    CHeika* troop = GetHeikaTable()->GetHeika(0);
    // An empty table has no first record. It then reads -999, a figure the test data does not use,
    // so a missing record cannot pass for a real one.
    return {GetAdjustParamValue(7),
            GetHisakuTable()->GetCount(),
            plan != nullptr ? plan->GetCost() : -999,
            GetTacticsTable()->GetCount(),
            tactic != nullptr ? tactic->GetCommandCost() : -999,
            GetHeikaTable()->GetCount(),
            troop != nullptr ? troop->GetAttack() : -999};
}

class InitDataTablesTest : public OnlineHandlerTest {
protected:
    void SetUp() override
    {
        OnlineHandlerTest::SetUp();
        // Taken before the tables are changed below, so TearDown brings back what the program had
        // before the test.
        m_saved.Take();
        // The strategy game's own: 5 plans, 4 tactics and 5 troop types.
        GetAdjustParamTable()->GetAdjustParam(7)->SetValue(70);
        GetHisakuTable()->SetCount(5);
        GetHisakuTable()->GetHisaku(0)->SetCost(1000);
        GetTacticsTable()->SetCount(4);
        GetTacticsTable()->GetTactics(0)->SetCommandCost(30);
        GetHeikaTable()->SetCount(5);
        GetHeikaTable()->GetHeika(0)->SetAttack(100);
        // Read back after the writes, so the expectation is what the tables really return: 70, 5
        // plans at 1000, 4 tactics at 30, 5 troop types at 100.
        m_local = LookAtStrategyTables();
    }
    void TearDown() override
    {
        m_saved.Restore();
        OnlineHandlerTest::TearDown();
    }

    // Hands one set of parts to the client as the answer of kind 6. The call has to succeed
    // whatever the parts are like: a malformed one costs its table the new data, not the call its
    // success.
    void Deliver(const StrategyParts& p)
    {
        m_net.ClearCallState();
        m_net.OnMessage(kMsgOnlineCallResult, 1u << 16 | 6u, reinterpret_cast<intptr_t>(MakeInitData(p)));
        EXPECT_EQ(m_net.GetCallState(), kCallDone | kCallSuccess);
    }

    OnlineStrategyTablesSnapshot m_saved;
    StrategyLook m_local{};
};

TEST_F(InitDataTablesTest, DeliveredPartsReplaceTheTablesAndEmptyOrMalformedOnesKeepTheGamesOwn)
{
    // What MakeInitData writes for 700, 2, 3 and 3: two plans at -10, three tactics at 55 and
    // three troop types with an attack of 321.
    const StrategyLook online{700, 2, -10, 3, 55, 3, 321};
    struct Case {
        const char* what;
        // Given in the order balance value, plans, tactics, troop types and offset.
        StrategyParts parts;
        // The last row mixes the two sources: balance, plans and tactics stay the game's own, and
        // the 3 and 321 at the end are delivered.
        StrategyLook expected;
    };
    // clang-format off
    const Case cases[] = {
        {"every part delivered", {700, 2, 3, 3, 0}, online},
        {"every part empty", {0, 0, 0, 0, 0}, m_local},
        {"offsets past the block", {700, 2, 3, 3, 1u << 30}, m_local},
        {"counts past the tables", {0, 257, 257, 257, 0}, m_local},
        {"only the troop types", {0, 0, 0, 3, 0}, {70, 5, 1000, 4, 30, 3, 321}},
    };
    // clang-format on
    for (const Case& c : cases) {
        // Every row has to begin with the game's own tables. Without the snapshot a row that
        // expects m_local would find what the first one delivered.
        OnlineStrategyTablesSnapshot before;
        before.Take();
        Deliver(c.parts);
        EXPECT_EQ(LookAtStrategyTables(), c.expected) << c.what;
        before.Restore();
    }
}

TEST_F(InitDataTablesTest, LeavingTheOnlineModePutsTheGamesOwnTablesBack)
{
    OnlineStrategyTablesSnapshot entry;
    entry.Take();
    std::vector<uint8_t> plans(CHisakuElement::kBlockBytes);
    GetHisakuTable()->CopyRecordsTo(plans.data());
    Deliver({700, 2, 3, 3, 0});
    // Makes sure that the delivery changed something, since otherwise the restore below would have
    // nothing to prove.
    ASSERT_NE(LookAtStrategyTables(), m_local);
    entry.Restore();
    EXPECT_EQ(LookAtStrategyTables(), m_local);
    std::vector<uint8_t> after(CHisakuElement::kBlockBytes);
    GetHisakuTable()->CopyRecordsTo(after.data());
    EXPECT_EQ(after, plans) << "every record, not only the fields looked at";
}

// ---- the user-data store ----

TEST(OnlineUserStoreTest, RankingRequestsAndOutOfRangeReadersKeepTheirBounds)
{
    uint8_t block[kRankingRequestBytes];
    ClearRankingRequest(block);
    // The field keeps 129 of the 200 characters and fills up to its last byte, so a reader has to
    // stop at the field's end and cannot count on a zero within it.
    SetRankingRequestByName(block, std::string(200, 'n').c_str(), 9);
    EXPECT_EQ(block[128], 'n') << "129 characters";
    EXPECT_EQ(block[129], 0) << "and no terminator of their own";
    EXPECT_EQ(block[130], 1);
    EXPECT_EQ(block[148], 9);
    EXPECT_EQ(block[144], 0xFF);

    // Works on the same block, so the name of the request before has to be cleared. The rank is
    // stored in two bytes, low one first: 300 is 44 + 1 x 256.
    SetRankingRequestByRank(block, 300);
    EXPECT_EQ(block[0], 0);
    EXPECT_EQ(block[136] | block[137] << 8, 300);

    uint8_t detail[kHistoryDetailBytes] = {};
    uint8_t head[kDeckEditHeadBytes] = {};
    // Valid sides are 0 and 1, and valid slots 0 to 5, so 2, -1 and 6 lie just outside. The
    // readers answer -1 or null instead of reading past the block.
    EXPECT_EQ(GetHistorySecretPlan(2, detail), -1);
    EXPECT_EQ(GetHistorySidePlate(-1, detail), nullptr);
    EXPECT_EQ(GetHistoryUnitId(0, 6, detail), -1);
    EXPECT_EQ(GetDeckEditEntry(6, head), -1);
    // The block of side 1 starts at 288 and has its secret plan at 112, so the two bytes lie at
    // 400 and 401. 0xFFFE has to come out as -2, not 65534, which shows that the value is read
    // with its sign.
    detail[288 + 112] = 0xFE;
    detail[288 + 113] = 0xFF;
    EXPECT_EQ(GetHistorySecretPlan(1, detail), -2);
}

TEST(OnlineUserStoreTest, CredentialsAreCutToTheirFieldsAtAWholeCharacter)
{
    OnlineUserStore store;
    InitUserDataStore(&store);
    // Nineteen characters go in and sixteen stay, with the terminator behind them.
    CopyUserIdText(&store, "0123456789abcdefXYZ");
    EXPECT_STREQ(store.userId, "0123456789abcdef");
    // Nineteen bytes and a two-byte character: the character does not fit the 20 of the field.
    CopyPasswordText(&store, "0123456789012345678\x88\x9F");
    EXPECT_STREQ(store.password, "0123456789012345678");
}

TEST_F(OnlineSessionTest, AWaitEndsFailedOnceTheProgramHasEnded)
{
    EndEngine(); // the window is destroyed: no completion can arrive
    GetQorvuNet().ClearCallState();
    EXPECT_EQ(WaitRpcReply(), 0);
    // The ended program is noticed before the first step; a single step would already mean waiting
    // for an answer that cannot come.
    EXPECT_EQ(m_rec.steps, 0);
}

// The card scenes against the reference service: home opens each scene in turn; what the player
// changed is on the service after a new login.
class SavingDeckEdit : public COnlineSceneDeckEdit {
public:
    int AskSave(int messageId) override
    {
        // The id also serves the observer as a mark: once it is nonzero, the decide button has
        // been pressed and the deck is left alone.
        asked = messageId;
        return 1;
    }
    int asked = 0;
};

// Picks card index 0 as base and index 1 as material, says yes, and skips the animations.
class ChoosingCompose : public COnlineSceneComposeView {
public:
    int RunCardPicker(PickItem* items, int count, int multiple) override
    {
        // The picker is opened with multiple set for the material and clear for the base, which is
        // how the wanted card is told apart. A disabled item is passed over, and without a match
        // the answer is -1, nothing picked.
        const uint8_t* wanted = GetNetUserCardBytes(multiple != 0 ? 1 : 0);
        for (int k = 0; k < count; ++k) {
            if (items[k].object != nullptr && wanted != nullptr && items[k].enabled != 0 &&
                host::ReadLE32(wanted + 8) == uint32_t(multiple != 0 ? 1 : 0) &&
                PickedIndex(items[k]) == (multiple != 0 ? 1 : 0)) {
                // The choice is reported in two ways, by the mark on the item and by the returned
                // row.
                items[k].selected = 1;
                return k;
            }
        }
        return -1;
    }
    static int PickedIndex(const PickItem& item);
    // Keeps each question in order and says yes, so a test can see that no further warning was
    // asked on the way.
    int AskCompose(int messageId) override
    {
        asked.push_back(messageId);
        return 1;
    }
    void PlayFusion(const CardFusionSetup&) override { ++fusions; }
    void PlayReinforce(const CardReinforceSetup& setup) override
    {
        // The count replaces the animation, which would otherwise hold up the modal scene.
        ++reinforcements;
        expAfter = setup.expAfter;
    }
    std::vector<int> asked;
    int fusions = 0, reinforcements = 0, expAfter = -1;
};

class CardScenesDriver : public ScriptedDriver {
public:
    // Scenes still to be opened, one for each visit home. With the list empty home ends the run,
    // so a single scene makes two visits.
    std::vector<int32_t> scenes;
    int deckAsked = 0;
    // The values that start at -1 show that the observer did not get to see the scene, as a real
    // result is 0 or more.
    int deckDecideWasEnabled = -1;
    int composeSent = -1;
    std::vector<int> composeAsked;
    int reinforcements = 0, fusions = 0, composeBaseAfter = -2, composeMaterialsAfter = -1;
    uint32_t rankingRows = 0, rankingTotal = 0;
    int32_t rankingFirstUser = 0;
    std::string rankingPage;
    bool rankingNextEnabled = true;
    int customizeOpenedOn = -1, customizeListed = -1, customizeOwned = -1, customizeDone = 0;

protected:
    void RunHomeScene() override
    {
        ++homeVisits;
        if (scenes.empty()) {
            ReplaceTopScene(MakeSceneEntry(kSceneEnd));
            return;
        }
        PushScene(MakeSceneEntry(scenes.front()));
        scenes.erase(scenes.begin());
    }
    void RunDeckEditScene() override
    {
        SavingDeckEdit view;
        RunDeckEditView(view);
        // The view ends with this method, so what the test wants to check is copied into the
        // driver after the run.
        deckAsked = view.asked;
    }
    void RunComposeScene() override
    {
        ChoosingCompose view;
        RunSceneView(view);
        composeAsked = view.asked;
        reinforcements = view.reinforcements;
        fusions = view.fusions;
        // Read after the scene has closed, so these show the choice as the composing left it, not
        // as it was picked.
        composeBaseAfter = view.m_choice.base;
        composeMaterialsAfter = view.m_choice.MaterialCount();
    }
};

CardScenesDriver* s_cardDriver = nullptr;

void PlayTheCardScenes(host::WindowHandle)
{
    CardScenesDriver* driver = s_cardDriver;
    if (driver == nullptr || driver->m_currentScene == nullptr) {
        return;
    }
    if (auto* deck = dynamic_cast<SavingDeckEdit*>(driver->m_currentScene)) {
        // The view is built some frames after it becomes the current scene, and frames go on after
        // the press. The first case has no container yet, the second has a question already asked.
        if (deck->asked != 0 || deck->m_container == nullptr) {
            return;
        }
        // Two officers of the three, as the picker would put them; the starting hand's third goes.
        EXPECT_EQ(deck->m_scene.slotCards[2], 2) << "the deck opens on the starting hand";
        deck->m_scene.slotCards[0] = 2;
        deck->m_scene.slotCards[1] = 0;
        deck->m_scene.slotCards[2] = -1;
        // The slots were written directly, so the view is redrawn before the state of the decide
        // button is read from it.
        deck->Redraw();
        CQorvuNarButton* decide = driver->m_button[0];
        driver->deckDecideWasEnabled = decide != nullptr && decide->HasFlags(ViewFlags::kEnabled) ? 1 : 0;
        driver->OnDecideButton();
        return;
    }
    if (auto* customize = dynamic_cast<COnlineSceneCustomizeView*>(driver->m_currentScene)) {
        // Waits until the view is built and then acts once.
        if (customize->m_container == nullptr || driver->customizeDone != 0) {
            return;
        }
        COnlineSceneCustomizeView::TabBlock& backgrounds = customize->m_tabs[0];
        driver->customizeOpenedOn = backgrounds.filter;
        driver->customizeOwned = backgrounds.ownedCount;
        // Colour 5 holds the other background: pick it, let a frame take it, and decide.
        ViewEvent click{kEventClick, customize->ColourButtonId(5)};
        // Opens the list of that colour, so the count read next is the number of backgrounds in
        // it.
        customize->OnEvent(click);
        driver->customizeListed = backgrounds.listed;
        if (backgrounds.list != nullptr && backgrounds.listed > 0) {
            backgrounds.list->SelectItem(0, 1);
        }
        customize->ApplyPartsChoice();
        // Marked before the press, so a frame presented from inside it would find nothing left to
        // do.
        driver->customizeDone = 1;
        driver->OnDecideButton();
        return;
    }
    if (auto* ranking = dynamic_cast<COnlineSceneRankingView*>(driver->m_currentScene)) {
        driver->rankingRows = ranking->m_rowCount;
        driver->rankingTotal = ranking->m_total;
        // A page without rows has no first item to read, so the user is 0 then, which the test
        // tells apart from a real one.
        driver->rankingFirstUser =
            ranking->m_rowCount > 0 ? int32_t(host::ReadLE32(ranking->m_items[0].object->GetRecord() + 164)) : 0;
        driver->rankingNextEnabled = ranking->m_buttons[COnlineSceneRankingView::kNext]->HasFlags(ViewFlags::kEnabled);
        if (driver->m_button[1] != nullptr && driver->m_button[1]->HasFlags(ViewFlags::kEnabled)) {
            driver->OnBackButton();
        }
        return;
    }
    if (auto* compose = dynamic_cast<ChoosingCompose*>(driver->m_currentScene)) {
        if (compose->m_container == nullptr) {
            return;
        }
        // The clicks are sent once, as composeSent is set to 0 or more after them. On later frames
        // the observer only tries the back button.
        if (driver->composeSent < 0) {
            // The clicks on the base slot and the material slot each open the picker, which
            // answers at once. Both have to be filled before the reinforce button is pressed.
            for (int slot = 0; slot < 2; ++slot) {
                ViewEvent click{kEventClick, compose->SlotButtonId(slot)};
                compose->OnEvent(click);
            }
            ViewEvent click{kEventClick, COnlineSceneComposeView::kReinforceButtonId};
            compose->OnEvent(click);
            driver->composeSent = compose->reinforcements + compose->fusions;
        }
        if (driver->m_button[1] != nullptr && driver->m_button[1]->HasFlags(ViewFlags::kEnabled)) {
            driver->OnBackButton();
        }
    }
}

class CardScenesServiceTest : public OnlineDriverServiceTest {
protected:
    // Fetches the initial data and the user again after the connect. The tests call it a second
    // time after a disconnect, so what they check then comes from the service and not from the
    // session that made the change.
    void LogIn()
    {
        CopyUserIdText(GetQorvuNet().Store(), kCitizenId);
        CopyPasswordText(GetQorvuNet().Store(), kPassword);
        ASSERT_EQ(ConnectOnlineService(kOnlineModeStoredLogin | kOnlineModeNoNotices), 1);
        ASSERT_EQ(RpcGetInitData(), 1);
        ASSERT_EQ(RpcGetUserData(), 1);
    }
    void Play(CardScenesDriver& driver)
    {
        GetGameOptions().SetDeckEditFlag(1); // the practice question was answered before
        s_cardDriver = &driver;
        host::headless::SetPresentObserver(&PlayTheCardScenes);
        driver.Setup(MakeOnlineDriverSetup());
        driver.SetMode(kEnterAfterPractice);
        EXPECT_EQ(driver.RunOnlineScenes(), 0);
        // The observer is taken off and the pointer cleared before returning, as the driver
        // belongs to the caller.
        host::headless::SetPresentObserver(nullptr);
        s_cardDriver = nullptr;
        EXPECT_EQ(driver.IsAborted(), 0);
    }
};

TEST_F(CardScenesServiceTest, AnEditedDeckIsOnTheServiceAfterANewLogin)
{
    StartService();
    LogIn();
    CardScenesDriver driver;
    driver.scenes = {kSceneDeckEdit};
    Play(driver);
    EXPECT_EQ(driver.deckDecideWasEnabled, 1);
    EXPECT_EQ(driver.deckAsked, 6199) << "3 + 5 of a limit of 30: asked first";
    EXPECT_EQ(driver.homeVisits, 2) << "saved, the scene popped itself back to home";
    DisconnectOnlineService();
    LogIn();
    ASSERT_EQ(RpcGetUserDeckforEdit(), 1);
    const uint8_t* head = GetQorvuNet().Store()->deckEditHead;
    // The slots hold what the observer put there, card 2 ahead of card 0, so the order of the deck
    // was saved along with its cards.
    EXPECT_EQ(int32_t(GetDeckEditEntry(0, head)), 2);
    EXPECT_EQ(int32_t(GetDeckEditEntry(1, head)), 0);
    for (int slot = 2; slot < 6; ++slot) {
        EXPECT_EQ(int32_t(GetDeckEditEntry(slot, head)), -1) << slot;
    }
}

int ChoosingCompose::PickedIndex(const PickItem& item)
{
    // An item is recognised by the address of its record, not by its contents, so two equal cards
    // stay distinct. The search ends at the first index without a card; the limit of 1000 is a
    // second stop.
    for (int k = 0; k < 1000; ++k) {
        const uint8_t* bytes = GetNetUserCardBytes(k);
        if (bytes == nullptr) {
            break;
        }
        if (item.object != nullptr && item.object->GetRecord() == bytes) {
            return k;
        }
    }
    return -1;
}

TEST_F(CardScenesServiceTest, TwoCardsComposedByTheRulesAreOnTheServiceAfterANewLogin)
{
    StartService();
    LogIn();
    CardScenesDriver driver;
    driver.scenes = {kSceneCompose};
    Play(driver);
    // The one composing is a reinforcement, so the sum of both kinds is 1 and the material is
    // taken from the three starting cards, which leaves the 2 counted after the new log-in.
    EXPECT_EQ(driver.composeSent, 1);
    EXPECT_EQ(driver.composeAsked, std::vector<int>{kComposeReinforceMessage}) << "no fusion, no experience warning";
    EXPECT_EQ(driver.reinforcements, 1);
    EXPECT_EQ(driver.composeBaseAfter, 0) << "the old base found again by its key in the new table";
    EXPECT_EQ(driver.composeMaterialsAfter, 0);
    DisconnectOnlineService();
    LogIn();
    ASSERT_EQ(RpcGetUserCard(int32_t(GetOwnNetUserId())), 1);
    ASSERT_EQ(GetOnlineWorldTableCount(OnlineWorldTable::kUserCard), 2) << "the material was used up";
    // Offset 12 of a card record is its experience.
    EXPECT_EQ(host::ReadLE32(GetNetUserCardBytes(0) + 12), 50u) << "the base kept its experience";
}

TEST_F(CardScenesServiceTest, TheRankingShowsTheServicesPageAroundThePlayer)
{
    StartService();
    LogIn();
    // The position is kept from visit to visit across the whole program, so one left by an earlier
    // test would open another page.
    ResetRankingPosition();
    CardScenesDriver driver;
    driver.scenes = {kSceneRanking};
    Play(driver);
    EXPECT_EQ(driver.rankingRows, 2u) << "both users of the service";
    EXPECT_EQ(driver.rankingTotal, 2u);
    EXPECT_NE(driver.rankingFirstUser, 0);
    EXPECT_FALSE(driver.rankingNextEnabled) << "one page only";
    EXPECT_GE(GetRankingFocusRank(), 1) << "kept for the next visit";
    EXPECT_EQ(driver.homeVisits, 2);
}

TEST_F(CardScenesServiceTest, ACustomizedBackgroundIsOnTheServiceAfterANewLogin)
{
    StartService();
    LogIn();
    // The background begins as 0, so the 1 read after the second log-in is the change made in the
    // scene.
    EXPECT_EQ(host::ReadLE16(GetNetUserBytes() + COnlineSceneCustomizeView::kBackgroundField), 0);
    CardScenesDriver driver;
    driver.scenes = {kSceneCustomize};
    Play(driver);
    EXPECT_EQ(driver.customizeOpenedOn, 0) << "the colour of the background in use";
    EXPECT_EQ(driver.customizeOwned, 2) << "two backgrounds owned";
    EXPECT_EQ(driver.customizeListed, 1) << "one of colour 5";
    EXPECT_EQ(driver.homeVisits, 2) << "decided: the scene popped itself";
    DisconnectOnlineService();
    LogIn();
    EXPECT_EQ(host::ReadLE16(GetNetUserBytes() + COnlineSceneCustomizeView::kBackgroundField), 1);
    EXPECT_EQ(host::ReadLE16(GetNetUserBytes() + COnlineSceneCustomizeView::kAvatarField), 2) << "unchanged";
    EXPECT_EQ(host::ReadLE16(GetNetUserBytes() + COnlineSceneCustomizeView::kPlateField), 4) << "unchanged";
}
