// Our client against the reference service (tools/refservice), over TLS on a loopback port.
#include <array>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/bytes.h"
#include "host/clock.h"
#include "host/events.h"
#include "host/https_download.h"
#include "host/process.h"
#include "host/thread.h"
#include "online/service/net_records.h"
#include "online/service/patch_script.h"
#include "online/service/proxy_settings.h"
#include "online/service/qorvu_rpc_document.h"
#include "online/service/rpc_method_table.h"
#include "online/service/settings_profile.h"
#include "online/tests/service_certificate.h"
#include "platform/err_log_file.h"

namespace fs = std::filesystem;

namespace {

// The log test searches the captured log for this id and password, so both are texts that would
// not turn up there by chance.
constexpr char kCitizenId[] = "QV-0042";
constexpr char kPassword[] = "hidden-Pass-77";
constexpr char kRivalId[] = "QV-0077";
constexpr char kRivalPassword[] = "other-Pass-31";

std::string SourceDir()
{
    return QV_SOURCE_DIR;
}

// A file that cannot be opened gives an empty text, which WaitForPort takes to mean that the
// helper is not listening yet.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Waits for a helper's port file (written once it listens).
int WaitForPort(const std::string& portFile)
{
    // Up to 1000 looks 10 ms apart, about ten seconds in all. The 0 returned after that is no
    // valid port, and the tests assert a port above 0.
    for (int i = 0; i < 1000; ++i) {
        std::string text = ReadFile(portFile);
        if (!text.empty()) {
            return std::atoi(text.c_str());
        }
        host::Sleep(10);
    }
    return 0;
}

// One message taken off the queue. The zero defaults are what Wait returns when nothing came, so a
// check of the message number fails then too.
struct Posted {
    uint32_t message = 0;
    uintptr_t wParam = 0;
    intptr_t lParam = 0;
};

// Runs a real client document against the service script started as a process of its own. A test
// calls StartService, which writes the settings the client reads, then a log-in, then its calls;
// each call is followed by WaitResult, which pumps the document until the completion is posted.
// The certificate is shared by the suite, while directory, settings and processes belong to one
// test.
class RefServiceTest : public ::testing::Test {
protected:
    // Making a certificate starts an outside tool, so it is done once and its files are shared by
    // every test of the suite.
    static void SetUpTestSuite()
    {
        char tmpl[] = "/tmp/qvrefXXXXXX";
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
        // Named after the running test, so that databases, port files and settings of two tests do
        // not mix. A port file left by another test would be read as a port at once.
        m_dir = s_dir + "/" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::create_directories(m_dir);
        // The variable has to be set before the profile is opened; the documents of the test then
        // find the same settings.
        setenv("QORVU_CONFIG_DIR", (m_dir + "/config").c_str(), 1);
        m_profile.Open("Qorvu", "VarnikOstrel");
    }
    void TearDown() override
    {
        // The helpers are stopped by the ids Start collected, even when the test ended early on a
        // failed assertion.
        for (int pid : m_processes) {
            host::StopProcess(pid);
        }
        host::Msg m;
        // The queue outlives the test: a message left in it would be taken by the next test's Wait
        // as its own answer.
        while (host::PeekMessage(&m)) {
        }
        unsetenv("QORVU_CONFIG_DIR");
    }

    // Starts the service; the settings then point at it.
    void StartService(const std::vector<std::string>& extra = {})
    {
        std::string script = SourceDir() + "/tools/refservice/refservice.py";
        std::string portFile = m_dir + "/service.port";
        // --add-user takes two values, the id and the password, so the extra options may be added
        // only after both.
        std::vector<std::string> args = {"python3",     script,
                                         "--cert",      s_dir + "/cert.pem",
                                         "--key",       s_dir + "/key.pem",
                                         "--db",        m_dir + "/service.db",
                                         "--port-file", portFile,
                                         "--add-user",  kCitizenId,
                                         kPassword};
        args.insert(args.end(), extra.begin(), extra.end());
        m_servicePort = Start(args, portFile);
        ASSERT_GT(m_servicePort, 0);
        // Host, port and certificate go through the settings, the way the client finds its
        // service. A test that wants other values overwrites them after StartService and before
        // the first call.
        m_profile.SetString("Configs", kServiceHostName, "127.0.0.1");
        m_profile.SetInt("Configs", kServicePortName, m_servicePort);
        m_profile.SetString("Configs", kServiceCertificateName, (s_dir + "/cert.pem").c_str());
        // Mode 1 keeps a proxy out of the way; the proxy test replaces it with 3.
        m_profile.SetInt("Configs", "UseProxy", 1);
    }

    int Start(const std::vector<std::string>& args, const std::string& portFile)
    {
        // The pointers refer to the strings in args, which therefore must outlive StartProcess;
        // the null added at the end closes the list.
        std::vector<const char*> argv;
        for (const std::string& a : args) {
            argv.push_back(a.c_str());
        }
        argv.push_back(nullptr);
        int pid = host::StartProcess(argv.data());
        EXPECT_GT(pid, 0);
        // Noted before the wait for the port, so a helper that never gets to listen is still
        // stopped by TearDown.
        m_processes.push_back(pid);
        return WaitForPort(portFile);
    }

    // Pumps the document as the frame step does until one of its messages is posted.
    Posted Wait()
    {
        // At most 20000 rounds with a 5 ms pause, so at least 100 seconds pass before the wait is
        // given up. That leaves room for slow steps without letting a lost answer hang the run.
        for (int i = 0; i < 20000; ++i) {
            m_doc.Pump();
            // Both documents post to the one queue. The second is pumped only on request, and
            // without it an answer for the rival would not arrive.
            if (m_useRival) {
                m_rival.Pump();
            }
            host::Msg m;
            while (host::PeekMessage(&m)) {
                // Messages outside the online range are dropped. The first one inside it ends the
                // wait and any behind it stay queued for the next call, so answers are seen in the
                // order they were posted.
                if (m.message >= kMsgOnlineHostResolved && m.message <= kMsgOnlinePatchStatus) {
                    return {m.message, m.wParam, m.lParam};
                }
            }
            host::Sleep(5);
        }
        ADD_FAILURE() << "no answer";
        return {};
    }

    // The completion of one step: its kind, answered flag and record (owned by the caller).
    CNetRecord* WaitResult(int kind, int answered)
    {
        // wParam packs two numbers: the kind in the low 16 bits and the answered flag above them.
        // An answered negotiation, kind 1, is 0x10001. The checks do not stop the test, because
        // the function has a value to return; without an answer that value is null, which may be
        // deleted.
        Posted p = Wait();
        EXPECT_EQ(p.message, kMsgOnlineCallResult) << "wParam " << p.wParam;
        EXPECT_EQ(int(p.wParam & 0xFFFF), kind);
        EXPECT_EQ(int(p.wParam >> 16), answered);
        return reinterpret_cast<CNetRecord*>(p.lParam);
    }

    void LogIn() { LogInAs(m_doc, kCitizenId, kPassword, nullptr); }

    // One call at a time: the posted messages do not say which document answered.
    void LogInAs(CQorvuRPCDocument& doc, const char* citizenId, const char* password, int32_t* userId)
    {
        // Hides the member of the same name, so the calls below go to the given document. Wait
        // still pumps the fixture's own, and the rival only while m_useRival is set, so that flag
        // must be set before the rival logs in.
        CQorvuRPCDocument& m_doc = doc;
        ASSERT_EQ(m_doc.RegisterPresence(), 1);
        Posted p = Wait();
        ASSERT_EQ(p.message, kMsgOnlinePresence);
        ASSERT_EQ(p.wParam, 200u);
        // Only the first document is sure to find settings without a patch level.
        // EnsureProductInfo supplies one, and the rival reads the same settings. Until then
        // Negotiate sends nothing and answers -3.
        if (&doc == &this->m_doc) {
            ASSERT_EQ(m_doc.Negotiate(), -3); // no patch level yet
        }
        m_doc.EnsureProductInfo();
        ASSERT_EQ(m_doc.Negotiate(), 0);
        // Kinds 1, 2 and 3 are negotiation, authentication and login, taken in this order because
        // a second call would be refused while one is under way.
        CNetRecord* r = WaitResult(1, 1);
        auto* negotiation = dynamic_cast<CNetNegotiationData*>(r);
        ASSERT_NE(negotiation, nullptr);
        EXPECT_EQ(negotiation->m_ok, 1);
        EXPECT_EQ(negotiation->m_notices.size(), 2u); // the service's two notices, cut at the separator
        delete r;
        ASSERT_EQ(m_doc.Authenticate(citizenId, password), 0);
        r = WaitResult(2, 1);
        auto* auth = dynamic_cast<CNetAuthData*>(r);
        ASSERT_NE(auth, nullptr);
        ASSERT_EQ(auth->m_servers.size(), 2u) << "one entry per product";
        EXPECT_EQ(auth->m_servers[0].pc, kProductCodeA);
        EXPECT_EQ(auth->m_servers[1].pc, kProductCodeB);
        // Copied out because the record is deleted before Login, which needs the numbers.
        std::vector<int32_t> numbers = auth->m_numbers;
        delete r;
        ASSERT_FALSE(numbers.empty());
        // The first number is the user's id, by which the match tests name an opponent and a
        // winner.
        if (userId != nullptr) {
            *userId = numbers[0];
        }
        ASSERT_EQ(m_doc.Login(citizenId, numbers), 0);
        r = WaitResult(3, 1);
        ASSERT_NE(dynamic_cast<CNetLoginData*>(r), nullptr);
        delete r;
    }

    static std::string s_dir;
    static bool s_certificateMade;
    static std::string s_certificateError;
    std::string m_dir;
    SettingsProfile m_profile;
    std::vector<int> m_processes;
    int m_servicePort = 0;
    CQorvuRPCDocument m_doc;
    // Only the user-match test pumps the second client.
    CQorvuRPCDocument m_rival;
    bool m_useRival = false;
};

std::string RefServiceTest::s_dir;
bool RefServiceTest::s_certificateMade = false;
std::string RefServiceTest::s_certificateError;

// What each call of the table sends through our operations (null: the program never calls it,
// the test sends it plainly), and what its record must hold.
struct MethodCase {
    // Pairs a method code with the operation that sends it. The calls are plain function pointers,
    // which the lambdas below can become because they capture nothing.
    int code;
    int (*call)(CQorvuRPCDocument& doc);
};

// Static, so the lambdas reach it without a capture, and all zero. One block serves every
// operation that wants some input but whose content the test does not care about.
uint8_t s_block[1024];
constexpr int kReadyUserMatchCode = 62;

int CallCompose(CQorvuRPCDocument& doc)
{
    // The user's first starting card (id 1) made stronger by the other two: a 32-byte block. The
    // service refuses cards the user does not hold.
    uint8_t block[8 * 2 + 16] = {};
    // A 16-byte head is followed by one 8-byte entry per material. Byte 0 is the card made
    // stronger, byte 12 the 2 materials, and the entries at 16 and 24 name cards 2 and 3: 16 + 2 x
    // 8 = 32 bytes.
    block[0] = 1;
    block[12] = 2;
    block[16] = 2;
    block[24] = 3;
    return doc.ComposeUserCard(block);
}

// clang-format off
const MethodCase kMethodCases[] = {
    {10, [](CQorvuRPCDocument& d) { return d.GetInitData(); }},
    {20, [](CQorvuRPCDocument& d) { return d.GetUserDataStatus(); }},
    {21, [](CQorvuRPCDocument& d) { return d.CreateUserData(s_block); }},
    {22, [](CQorvuRPCDocument& d) { return d.GetUserData(); }},
    {23, [](CQorvuRPCDocument& d) { return d.GetUserData2(1); }},
    {24, [](CQorvuRPCDocument& d) { return d.GetUserDetailData(1); }},
    {26, [](CQorvuRPCDocument& d) { return d.ChangeUserCustomize(s_block); }},
    {27, [](CQorvuRPCDocument& d) { return d.DeleteActMatchFlag(); }},
    {30, [](CQorvuRPCDocument& d) { return d.GetUserCard(1); }},
    {31, [](CQorvuRPCDocument& d) { return d.RemoveUserCard(s_block); }},
    {33, [](CQorvuRPCDocument& d) { return d.GetUserSecretPlan(); }},
    {34, [](CQorvuRPCDocument& d) { return d.GetUserParts(); }},
    {37, [](CQorvuRPCDocument& d) { return d.GetUserCardGet(); }},
    {41, [](CQorvuRPCDocument& d) { return d.GetUserDeckforEdit(0); }},
    {42, [](CQorvuRPCDocument& d) { return d.EditUserDeck(s_block, 5); }},
    {50, [](CQorvuRPCDocument& d) { return d.GetUserHistory(); }},
    {51, [](CQorvuRPCDocument& d) { return d.GetUserHistoryDetail(7, 1); }},
    {60, [](CQorvuRPCDocument& d) { return d.MakeUserMatch(s_block); }},
    {61, [](CQorvuRPCDocument& d) { return d.MakeUserMatchConfirm(s_block, 2); }},
    {62, [](CQorvuRPCDocument& d) { return d.ReadyUserMatch(); }},
    {63, [](CQorvuRPCDocument& d) { return d.StartUserMatch(s_block); }},
    {64, [](CQorvuRPCDocument& d) { return d.StartUserMatchConfirm(); }},
    {65, [](CQorvuRPCDocument& d) { return d.EndUserMatch(s_block); }},
    {66, [](CQorvuRPCDocument& d) { return d.EndUserMatchConfirm(); }},
    {67, [](CQorvuRPCDocument& d) { return d.CancelUserMatch(); }},
    {68, [](CQorvuRPCDocument& d) { return d.GetIsExistUserMatch(1); }},
    {70, [](CQorvuRPCDocument& d) { return d.GetMatchMenu(); }},
    {71, [](CQorvuRPCDocument& d) { return d.StartCpuMatch(); }},
    {72, [](CQorvuRPCDocument& d) { return d.EndCpuMatch(1); }},
    {80, [](CQorvuRPCDocument& d) { return d.GetUserRanking(s_block); }},
    {92, [](CQorvuRPCDocument& d) { return d.SpendItem(3); }},
    {93, CallCompose},
    {110, [](CQorvuRPCDocument& d) { return d.UploadConnectInfo(s_block); }},
    {112, [](CQorvuRPCDocument& d) { return d.ReportDisconnect(s_block); }},
};
// clang-format on

int (*FindCall(int code))(CQorvuRPCDocument&)
{
    // A code that is not listed gives null, and the caller then sends the method plainly.
    for (const MethodCase& c : kMethodCases) {
        if (c.code == code) {
            return c.call;
        }
    }
    return nullptr;
}

// The record's own size checks passed; these are the sizes the service's blocks must have.
void CheckRecordSizes(int code, CNetRecord* r)
{
    // The record's real type picks the check, not the method code, so several methods may share
    // one. A null record or a type not listed here matches no branch and passes.
    if (auto* init = dynamic_cast<CQorvuNetInitData*>(r)) {
        // Checked first because the reads below go up to byte 16 of the directory; a shorter block
        // would be read past its end.
        ASSERT_GE(init->m_block.size(), kInitDataDirectoryOffset + 64u);
        // Directory pairs are (count, offset): the card master's 185 cards of 79 bytes (the starting
        // cards, then those the computer fields in a match against it).
        const uint8_t* pair = init->m_block.data() + kInitDataDirectoryOffset + 8;
        // The 8 bytes skipped are the first pair, so this is the second: count first, offset 4
        // bytes on. 185 cards of 79 bytes are 14615 bytes, and the block must reach that far
        // beyond the offset.
        EXPECT_EQ(host::ReadLE32(pair), 185u);
        EXPECT_GE(init->m_block.size(), host::ReadLE32(pair + 4) + 185u * 79);
    } else if (auto* cards = dynamic_cast<CQorvuNetUserCard*>(r)) {
        // Three entries of 24 bytes, 72 in all.
        EXPECT_EQ(cards->m_count, 3) << "the three starting cards";
        EXPECT_EQ(cards->m_entries.size(), 3u * 24);
    } else if (auto* ranking = dynamic_cast<CQorvuNetRanking*>(r)) {
        EXPECT_EQ(ranking->m_count, 1);
        EXPECT_EQ(ranking->m_entries.size(), 176u);
    } else if (auto* compose = dynamic_cast<CQorvuNetComposeUserCardResult*>(r)) {
        EXPECT_EQ(compose->m_result[4], 2) << "the service saw two materials";
    } else if (auto* deck = dynamic_cast<CQorvuNetDeckforEdit*>(r)) {
        // The number of cards in the deck is left open; only the count and the bytes that follow
        // it have to agree.
        EXPECT_EQ(deck->m_entries.size(), size_t(deck->m_count) * 24);
    }
    (void)code;
}

} // namespace

TEST_F(RefServiceTest, EveryMethodOfTheTableAnswersWithItsRecord)
{
    StartService();
    // The log is not open in this program, so its lines go to standard error.
    ::testing::internal::CaptureStderr();
    // Logging in inside the capture matters: this is the step that handles the id and the password
    // searched for at the end.
    LogIn();
    size_t count = 0;
    const RpcMethod* methods = GetRpcMethods(&count);
    for (size_t i = 0; i < count; ++i) {
        const RpcMethod& m = methods[i];
        auto call = FindCall(m.code);
        // 0 means the call was sent. Anything else stops the test here, as the wait below would
        // find no answer.
        int sent = call != nullptr ? call(m_doc) : m_doc.SendPlainCall(m.code);
        ASSERT_EQ(sent, 0) << m.fullName;
        // Whether a match still stands, and its result, are asked only of a made match: here none is made.
        const bool refused = m.code == kReadyUserMatchCode || std::string(m.fullName) == "qorvu.endUserMatch";
        // A refusal is an answer too: it comes with the answered flag 0 and a fault record in
        // place of the method's own.
        CNetRecord* r = WaitResult(m.kind, refused ? 0 : 1);
        if (refused) {
            EXPECT_NE(dynamic_cast<CNetFaultData*>(r), nullptr) << m.fullName;
        } else if (m.record == NetRecordKind::kNone) {
            // A method without a record still completes with the answered flag 1, only with a null
            // pointer.
            EXPECT_EQ(r, nullptr) << m.fullName;
        } else {
            EXPECT_NE(r, nullptr) << m.fullName << ": the answer did not fit its record";
            // A null record does no harm here: the casts inside give null again, and the failure
            // is already noted.
            CheckRecordSizes(m.code, r);
        }
        delete r;
    }
    // Closed before the capture ends, so the lines written while closing are searched as well.
    m_doc.CloseSession();
    EXPECT_FALSE(m_doc.IsRegistered());
    std::string log = ::testing::internal::GetCapturedStderr();
    // A line known to be logged is looked for first. With nothing captured, the two searches below
    // would pass without proving anything.
    EXPECT_NE(log.find("CheckProductInfo PL=1"), std::string::npos) << "the log was captured";
    EXPECT_EQ(log.find(kPassword), std::string::npos);
    EXPECT_EQ(log.find(kCitizenId), std::string::npos);
}

TEST_F(RefServiceTest, WrongPasswordIsRefusedAndGameCallsNeedALogin)
{
    StartService();
    // Here the client itself refuses, with -1, since there is no presence yet. The phase must stay
    // 0, or the registration that follows would find the session busy.
    EXPECT_EQ(m_doc.GetUserCard(1), -1) << "without a presence session nothing is sent";
    EXPECT_EQ(m_doc.GetPhase(), 0) << "and the session stays usable";
    ASSERT_EQ(m_doc.RegisterPresence(), 1);
    ASSERT_EQ(Wait().wParam, 200u);
    m_doc.EnsureProductInfo();
    // 0 says only that the call went out. The refusal of the password comes later, as a fault with
    // code 1001.
    ASSERT_EQ(m_doc.Authenticate(kCitizenId, "wrong"), 0);
    CNetRecord* r = WaitResult(2, 0);
    auto* fault = dynamic_cast<CNetFaultData*>(r);
    ASSERT_NE(fault, nullptr);
    EXPECT_EQ(fault->m_code, 1001);
    delete r;
    // With a presence the client does send a game call, and it is the service that refuses it for
    // want of a login. Compare the -1 above, where nothing was sent.
    ASSERT_EQ(m_doc.GetUserParts(), 0);
    r = WaitResult(GetRpcCallKind(34), 0);
    EXPECT_NE(dynamic_cast<CNetFaultData*>(r), nullptr);
    delete r;
}

TEST_F(RefServiceTest, BusySessionRefusesASecondCallWithoutTouchingTheFirst)
{
    StartService();
    LogIn();
    ASSERT_EQ(m_doc.GetUserCard(1), 0);
    // No pump runs between these calls, so the first cannot have finished: -2 is the answer to a
    // call made while one is under way.
    EXPECT_EQ(m_doc.GetUserParts(), -2);
    EXPECT_EQ(m_doc.Negotiate(), -2);
    // The refused calls must not have replaced the expected answer, so the next completion is
    // still that of the first call.
    CNetRecord* r = WaitResult(GetRpcCallKind(30), 1);
    EXPECT_NE(dynamic_cast<CQorvuNetUserCard*>(r), nullptr);
    delete r;
}

TEST_F(RefServiceTest, TimeOutAndDroppedConnectionGiveTheirCodes)
{
    // The service holds back the answer to one method and cuts the connection on the other, which
    // gives the client two different transport errors.
    StartService({"--stall", "qorvu.getUserParts", "--drop", "qorvu.getUserCardGet"});
    // Written before the log-in, so the client works with a limit of 500 ms and the stalled call
    // fails soon.
    m_profile.SetInt("Configs", kServiceTimeoutName, 500);
    LogIn();
    ASSERT_EQ(m_doc.GetUserParts(), 0);
    Posted p = Wait();
    EXPECT_EQ(p.message, kMsgOnlineTransportError);
    // For a transport error wParam holds the error code, not a kind and a flag, so WaitResult
    // cannot be used here.
    EXPECT_EQ(p.wParam, uintptr_t(host::kRpcErrorTimeout));
    EXPECT_EQ(m_doc.GetPhase(), 0);
    m_doc.RecoverFromTimeout(); // the session goes on after a time-out once it is cleared
    ASSERT_EQ(m_doc.GetUserDataStatus(), 0);
    // A full answer after the recovery shows that the same presence and login go on being used.
    delete WaitResult(GetRpcCallKind(20), 1);
    ASSERT_EQ(m_doc.GetUserCardGet(), 0);
    p = Wait();
    EXPECT_EQ(p.message, kMsgOnlineTransportError);
    EXPECT_EQ(p.wParam, uintptr_t(host::kRpcErrorConnectionAborted));
    EXPECT_EQ(m_doc.GetUserDataStatus(), -1) << "a dropped connection ends the session's calls";
}

TEST_F(RefServiceTest, UntrustedCertificateIsRefused)
{
    StartService();
    // A null value takes the setting away, so the service's certificate, made for the tests, has
    // nothing left to vouch for it.
    m_profile.SetString("Configs", kServiceCertificateName, nullptr); // the system's authorities only
    // The registration does start and answers 1. The refusal comes only with the handshake, as a
    // posted error.
    ASSERT_EQ(m_doc.RegisterPresence(), 1);
    Posted p = Wait();
    EXPECT_EQ(p.message, kMsgOnlineTransportError);
    EXPECT_EQ(p.wParam, uintptr_t(host::kRpcErrorSecureFailure));
    EXPECT_FALSE(m_doc.IsRegistered());
}

TEST_F(RefServiceTest, ProxySettingIsHonouredWithItsSealedPassword)
{
    StartService();
    std::string portFile = m_dir + "/proxy.port", log = m_dir + "/proxy.log";
    int proxyPort = Start({"python3", SourceDir() + "/tools/refservice/connect_proxy.py", "--port-file", portFile,
                           "--log", log, "--user", "proxyman", "--password", "pr0xy-secret"},
                          portFile);
    ASSERT_GT(proxyPort, 0);
    CRPCProxySettings settings;
    // Has to come after StartService, which stores mode 1, and before the log-in, which opens the
    // connection. Mode 3 is the named proxy and the one that stores server, user and password.
    settings.Set(3, "127.0.0.1:" + std::to_string(proxyPort), "proxyman", "pr0xy-secret");
    settings.Save();
    std::string stored = m_profile.GetString("Configs", "ProxyPasswd", nullptr);
    EXPECT_FALSE(stored.empty());
    EXPECT_EQ(stored.find("pr0xy-secret"), std::string::npos);
    LogIn();
    // The proxy logs the target and the user name. This line shows that the connection went
    // through it and that the user name arrived; the log-in above could not have worked if the
    // proxy had turned it away.
    EXPECT_NE(ReadFile(log).find("CONNECT 127.0.0.1:" + std::to_string(m_servicePort) + " proxyman"),
              std::string::npos);
}

TEST_F(RefServiceTest, PatchScriptDownloadsOverTlsAndChecksSizeAndCrc)
{
    std::string files = m_dir + "/files";
    fs::create_directories(files);
    {
        // The stream is a temporary and closes at the end of the statement, so the whole file is
        // written before its CRC is taken and the service hands it out.
        std::ofstream(files + "/update.sh") << "#!/bin/sh\necho ran > \"$(dirname \"$0\")/ran.txt\"\n";
    }
    StartService({"--files", files});
    std::string tmp = m_dir + "/tmp";
    fs::create_directories(tmp);
    rpc::CCrc32 crc;
    int error = 0;
    // Reading the file also counts its bytes: Total gives the size for the script line and Value
    // the CRC.
    ASSERT_EQ(crc.FileCrc(files + "/update.sh", &error), 1);
    std::string hex;
    ASSERT_TRUE(host::Sha256File(files + "/update.sh", &hex));
    char crcText[16];
    // Eight hex digits with leading zeros, the form the script line carries.
    std::snprintf(crcText, sizeof(crcText), "%08X", crc.Value());
    // The first part of the path is the host with its port, and the rest is what is asked of it.
    std::string location = "/127.0.0.1:" + std::to_string(m_servicePort) + "/files/update.sh";

    PatchRunContext context;
    context.tmpFolder = tmp;
    // Without this file the download would not accept the service's certificate, as the last part
    // of the test shows.
    context.caFile = s_dir + "/cert.pem";
    // Named without a port, although the location has one: the host alone is what has to match.
    context.serviceHost = "127.0.0.1";
    context.proxyMode = 1;
    std::vector<uintptr_t> kinds;
    context.report = [&](uintptr_t w, intptr_t) { kinds.push_back(w); };
    // The line names location, size in bytes and CRC. The later parts of the test change one of
    // the three, or the served file, at a time.
    std::string script = "HTTPGET " + location + " " + std::to_string(crc.Total()) + " " + crcText + "\n";
    EXPECT_EQ(RunPatchScript(script, context), kPatchDone);
    ASSERT_FALSE(kinds.empty());
    EXPECT_EQ(kinds.front(), 9u) << "a download began";
    EXPECT_TRUE(fs::exists(tmp + "/update.sh"));

    // A server sending more than the script named is cut off, the part removed: (8, 2).
    const std::string shorter = "HTTPGET " + location + " 10 " + crcText + "\n";
    // The good file from the first run has to go, or the check that nothing is left behind would
    // find it.
    fs::remove(tmp + "/update.sh");
    {
        uintptr_t w = 0;
        intptr_t l = 0;
        // Turns the runner's result into the pair a thread would post. The context is passed again
        // because details of the failure are kept there.
        PatchResultMessage(RunPatchScript(shorter, context), context, &w, &l);
        EXPECT_EQ(w, 8u);
        EXPECT_EQ(l, 2);
        EXPECT_FALSE(fs::exists(tmp + "/update.sh"));
    }

    // One wrong byte of the right size: (8, 3).
    {
        // Opening for both reading and writing keeps the old content, where writing alone would
        // empty the file. Byte 3, the b of /bin, becomes X; the size stays the same, so the size
        // check passes and only the CRC can object.
        std::fstream f(files + "/update.sh", std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(3);
        f.put('X');
    }
    uintptr_t w = 0;
    intptr_t l = 0;
    PatchResultMessage(RunPatchScript(script, context), context, &w, &l);
    EXPECT_EQ(w, 8u);
    EXPECT_EQ(l, 3);

    // The server's certificate is checked; a missing file is a transport error.
    context.caFile.clear();
    // Kind 7 is a failure of the transfer itself, before size or CRC are looked at, unlike kind 8
    // above.
    PatchResultMessage(RunPatchScript(script, context), context, &w, &l);
    EXPECT_EQ(w, 7u);
    context.caFile = s_dir + "/cert.pem";
    // The size 1 and the CRC 0 do not matter, since no file arrives to be checked. The second
    // number of the message is then the HTTP status, 404.
    std::string missing = "HTTPGET /127.0.0.1:" + std::to_string(m_servicePort) + "/files/none.bin 1 0\n";
    PatchResultMessage(RunPatchScript(missing, context), context, &w, &l);
    EXPECT_EQ(w, 7u);
    EXPECT_EQ(l, 404);
}

namespace {

// Makes the redirect handler callable from outside, so redirects can be tried without a service
// that sends them.
struct ExposedDocument : CQorvuRPCDocument {
    using CQorvuRPCDocument::OnPresenceRedirect;
};

} // namespace

TEST_F(RefServiceTest, RedirectsAndHostLookup)
{
    struct Case {
        const char* location;
        const char* host;
        uint16_t port;
    };
    // An address without a port gets 80. A text too short to hold an address leaves the host
    // empty, and the port is 80 again.
    const Case cases[] = {
        {"http://other.example:8080/rl", "other.example", 8080},
        {"http://other.example/rl", "other.example", 80},
        {"short", "", 80},
    };
    ExposedDocument doc;
    for (const Case& c : cases) {
        // One document takes every row, so each redirect also has to replace the host and port of
        // the one before.
        doc.OnPresenceRedirect(302, c.location);
        EXPECT_EQ(doc.GetRedirectHost(), c.host) << c.location;
        EXPECT_EQ(doc.GetRedirectPort(), c.port) << c.location;
    }
    doc.OnPresenceRedirect(302, "http://other.example:8080/rl");
    // Moving on to the next host forgets the redirect: the host becomes empty and the port 0, and
    // the index wraps back to 0.
    EXPECT_EQ(doc.NextServiceHost(), 0) << "one host: always wraps";
    EXPECT_EQ(doc.GetRedirectHost(), "");
    EXPECT_EQ(doc.GetHostIndex(), 0);
    EXPECT_EQ(doc.GetRedirectPort(), 0);
    host::Msg m;
    // Every redirect above posted a presence message with its status. They are taken off here,
    // because Wait below would otherwise return one of them in place of the lookup's result.
    while (host::PeekMessage(&m)) {
        EXPECT_EQ(m.message, kMsgOnlinePresence);
        EXPECT_EQ(m.wParam, 302u);
    }

    // No service is started: the lookup needs nothing but a name, and this one gives the loopback
    // address.
    m_profile.SetString("Configs", kServiceHostName, "localhost");
    m_doc.ResolveServiceHost();
    Posted p = Wait();
    EXPECT_EQ(p.message, kMsgOnlineHostResolved);
    // 0 stands for a name that was found; otherwise wParam holds the lookup's error code, as
    // below.
    EXPECT_EQ(p.wParam, 0u);
    EXPECT_EQ(m_doc.GetServiceAddress(), "127.0.0.1");
    // The ending .invalid is reserved for names that must not exist, so the lookup fails on any
    // network.
    m_profile.SetString("Configs", kServiceHostName, "no-such-host.invalid");
    m_doc.ResolveServiceHost();
    p = Wait();
    EXPECT_EQ(p.message, kMsgOnlineHostResolved);
    EXPECT_EQ(p.wParam, uintptr_t(host::kLookupHostNotFound));
}

TEST_F(RefServiceTest, KeepAliveAfterTenIdleMinutesAndACallQueuedBehindIt)
{
    StartService();
    LogIn();
    m_doc.Pump();
    EXPECT_EQ(m_doc.GetPhase(), 0) << "no keep-alive before ten minutes";
    // The clock jumps by the whole interval, so the next pump finds the keep-alive due.
    host::TimeSleep(CRPCDocumentBase::kKeepAliveIntervalMs); // the headless clock moves at once
    m_doc.Pump();
    ASSERT_EQ(m_doc.GetPhase(), CRPCDocumentBase::kKeepAlive);
    // The answer 1 means put in the queue, where 0 would mean sent. The queue holds one call, so
    // the next is refused with -2.
    EXPECT_EQ(m_doc.GetUserCard(1), 1) << "queued behind the keep-alive";
    EXPECT_TRUE(m_doc.HasPendingCall());
    EXPECT_EQ(m_doc.GetUserParts(), -2) << "one pending call only";
    // The first message to arrive is already that of the cards: the finished keep-alive posts none
    // of its own, and the queued call goes out without being asked for again.
    CNetRecord* r = WaitResult(GetRpcCallKind(30), 1);
    EXPECT_NE(dynamic_cast<CQorvuNetUserCard*>(r), nullptr);
    delete r;
    EXPECT_FALSE(m_doc.HasPendingCall());
}

// Closing only takes the answers: a keep-alive falling due just then would hold the connection, and
// the unregistration behind it would be refused, leaving the presence in place.
TEST_F(RefServiceTest, AKeepAliveDueWhenTheSessionClosesIsNotSentAndThePresenceEnds)
{
    StartService();
    LogIn();
    host::TimeSleep(CRPCDocumentBase::kKeepAliveIntervalMs); // due now
    // No pump runs between the jump and the close, so the keep-alive is due but not yet sent when
    // closing begins.
    m_doc.CloseSession();
    EXPECT_FALSE(m_doc.IsRegistered());
    EXPECT_EQ(m_doc.GetPhase(), 0);
}

TEST_F(RefServiceTest, AKeepAlivePutOffWhileTheConnectionIsBusyWaitsItsRetryTime)
{
    // The service holds the answer to the unregistration for 1500 ms, which keeps the connection
    // busy while the pump below runs.
    StartService({"--stall", "rl-unregister", "--stall-ms", "1500"});
    LogIn();
    host::TimeSleep(CRPCDocumentBase::kKeepAliveIntervalMs); // due now
    ASSERT_EQ(m_doc.UnregisterPresence(), 1);                // held by the service: the connection stays busy
    ASSERT_TRUE(m_doc.IsLibraryBusy());
    // Read after the jump and before the pump, so a tick left over from before the jump is too
    // small to pass the check below.
    const uint32_t now = host::TimeGetTime();
    m_doc.Pump();
    EXPECT_EQ(m_doc.GetPhase(), 0) << "no keep-alive while busy";
    EXPECT_GE(m_doc.GetKeepAliveTick(), now) << "the put-off is recorded";
}

// After a transport error the pump sends nothing more, neither a keep-alive nor a queued call, until
// the error is cleared: a time-out by the reset before a new session, anything else by a new
// registration. A call queued when the error came ends with it rather than waiting for ever.
TEST_F(RefServiceTest, AfterATimeOutThePumpSendsNothingUntilTheTimeOutIsCleared)
{
    // Both the game call and the keep-alive are held back, so the test can bring about a time-out
    // from either.
    StartService({"--stall", "qorvu.getUserParts", "--stall", "rl-keepalive"});
    m_profile.SetInt("Configs", kServiceTimeoutName, 500);
    LogIn();
    ASSERT_EQ(m_doc.GetUserParts(), 0);
    ASSERT_EQ(Wait().wParam, uintptr_t(host::kRpcErrorTimeout));
    // -1, not the 1 of a queued call: while the error stands the call is turned away and nothing
    // is kept for later.
    EXPECT_EQ(m_doc.GetUserCard(1), -1) << "no call goes out while the time-out stands";
    EXPECT_EQ(m_doc.GetPhase(), 0);
    host::TimeSleep(CRPCDocumentBase::kKeepAliveIntervalMs);
    // The keep-alive is due by the clock, so the standing error is what holds it back. After the
    // recovery the same pump call sends it.
    m_doc.Pump();
    EXPECT_EQ(m_doc.GetPhase(), 0) << "no keep-alive while the time-out stands";
    m_doc.RecoverFromTimeout();
    EXPECT_EQ(m_doc.GetLastTransportError(), 0);
    m_doc.Pump();
    ASSERT_EQ(m_doc.GetPhase(), CRPCDocumentBase::kKeepAlive) << "due, and sent once the time-out is cleared";
    // The keep-alive times out too, with a call queued behind it.
    ASSERT_EQ(m_doc.GetUserCard(1), 1);
    Posted p = Wait();
    EXPECT_EQ(p.message, kMsgOnlineTransportError) << "the queued call ends with the keep-alive's error";
    // The call behind the keep-alive was never sent, yet its caller is told of an error and the
    // queue is empty again, so a new call can be made.
    EXPECT_EQ(p.wParam, uintptr_t(host::kRpcErrorTimeout));
    EXPECT_FALSE(m_doc.HasPendingCall());
    EXPECT_EQ(m_doc.GetPhase(), 0);
}

TEST_F(RefServiceTest, OnlyATimeOutIsClearedByTheRecovery)
{
    StartService({"--drop", "qorvu.getUserCardGet"});
    LogIn();
    ASSERT_EQ(m_doc.GetUserCardGet(), 0);
    ASSERT_EQ(Wait().wParam, uintptr_t(host::kRpcErrorConnectionAborted));
    // The call has no effect on an aborted connection: the error stays, and with it the refusal of
    // further calls.
    m_doc.RecoverFromTimeout();
    EXPECT_EQ(m_doc.GetLastTransportError(), host::kRpcErrorConnectionAborted);
    EXPECT_EQ(m_doc.GetUserCardGet(), -1) << "nothing is sent while the error stands";
    EXPECT_EQ(m_doc.GetPhase(), 0);
}

namespace {

// What the match test keeps of an answer after its record is deleted. The -1 of opponent and host
// is no answer the test expects, so a field that was not filled shows up. keys holds the 16-byte
// cipher key followed by the 8-byte MAC key.
struct MatchView {
    int32_t opponent = -1;
    int host = -1;
    std::array<uint8_t, 16> token{};
    std::array<uint8_t, 24> keys{};
    bool hasKeys = false;
    int ownCard0 = 0, opponentCard0 = 0, ownCard5 = 0;
};

} // namespace

// Two clients ask for a user match: the first waits and hosts, the second is paired with it at
// once; both then hold one token and one pair of match keys, handed over only in the TLS answer.
TEST_F(RefServiceTest, UserMatchPairsTwoClientsAndHandsBothTheKeys)
{
    StartService({"--add-user", kRivalId, kRivalPassword});
    // Set before the rival's log-in, whose answers come only if Wait pumps him too.
    m_useRival = true;
    int32_t ownId = 0, rivalId = 0;
    LogInAs(m_doc, kCitizenId, kPassword, &ownId);
    LogInAs(m_rival, kRivalId, kRivalPassword, &rivalId);
    ASSERT_NE(ownId, rivalId);

    uint8_t block[72] = {};
    // Takes one pairing answer of the given kind, copies what the test compares and frees the
    // record. Kind 55 answers the request itself and 56 the question whether somebody has come
    // since.
    auto take = [&](int kind) {
        MatchView v;
        CNetRecord* r = WaitResult(kind, 1);
        auto* m = dynamic_cast<CQorvuNetMakeUserMatchResult*>(r);
        EXPECT_NE(m, nullptr);
        if (m != nullptr) {
            v.opponent = int32_t(host::ReadLE32(m->m_block.data() + 388));
            v.host = m->m_block[369];
            std::memcpy(v.token.data(), m->m_block.data() + 160, 16);
            // Asked before the key pointers are used, since the answer to a client still waiting
            // has no keys.
            v.hasKeys = m->HasKeys();
            if (v.hasKeys) {
                std::memcpy(v.keys.data(), m->CipherKey(), 16);
                std::memcpy(v.keys.data() + 16, m->MacKey(), 8);
            }
            // Card slots are signed 16-bit numbers, so the bytes FF FF read as -1, an empty slot.
            // The user's slots begin at 408, which puts slot 5 at 408 + 5 x 2 = 418; the
            // opponent's begin at 448.
            v.ownCard0 = int16_t(host::ReadLE16(m->m_block.data() + 408));
            v.ownCard5 = int16_t(host::ReadLE16(m->m_block.data() + 418));
            v.opponentCard0 = int16_t(host::ReadLE16(m->m_block.data() + 448));
        }
        delete r;
        return v;
    };

    ASSERT_EQ(m_doc.MakeUserMatch(block), 0);
    MatchView first = take(55);
    EXPECT_EQ(first.opponent, 0) << "nobody to meet yet";
    EXPECT_FALSE(first.hasKeys);

    // The same empty request as the first client's. What makes the rival the guest is that
    // somebody is already waiting.
    ASSERT_EQ(m_rival.MakeUserMatch(block), 0);
    MatchView guest = take(55);
    EXPECT_EQ(guest.opponent, ownId);
    EXPECT_EQ(guest.host, 0);
    ASSERT_TRUE(guest.hasKeys);
    EXPECT_EQ(guest.ownCard0, 0) << "the rival's first starting card, of master card 0";
    EXPECT_EQ(guest.ownCard5, -1) << "three cards: the last slots are empty";
    EXPECT_EQ(guest.opponentCard0, 0);

    // The host was told of no opponent when he asked, so he has to ask again to learn of the
    // pairing and get his keys.
    ASSERT_EQ(m_doc.MakeUserMatchConfirm(block, 0), 0);
    MatchView hostSide = take(56);
    EXPECT_EQ(hostSide.opponent, rivalId);
    EXPECT_EQ(hostSide.host, 1);
    ASSERT_TRUE(hostSide.hasKeys);
    EXPECT_EQ(hostSide.token, guest.token);
    EXPECT_EQ(hostSide.keys, guest.keys);
    EXPECT_NE(hostSide.keys, (std::array<uint8_t, 24>{}));

    // The match exists until one side cancels it; then it is gone for the other side too.
    auto exists = [&](CQorvuRPCDocument& doc, int32_t opponent) {
        // Gives the service's 1 or 0, or -1 if no fitting record came, which neither of the
        // expectations below accepts.
        EXPECT_EQ(doc.GetIsExistUserMatch(opponent), 0);
        CNetRecord* r = WaitResult(63, 1);
        auto* e = dynamic_cast<CQorvuNetGetIsExistUserMatchResult*>(r);
        int32_t answer = e != nullptr ? int32_t(host::ReadLE32(e->m_block.data())) : -1;
        delete r;
        return answer;
    };
    EXPECT_EQ(exists(m_doc, rivalId), 1);

    // The war council: the match still stands for both; each sends his plan and learns the other's
    // once both have sent.
    auto ready = [&](CQorvuRPCDocument& doc, int answered) {
        // True only if the answer carries the user's plans. A refusal brings a fault record
        // instead, so the result is false and the answered flag 0.
        EXPECT_EQ(doc.ReadyUserMatch(), 0);
        CNetRecord* r = WaitResult(57, answered);
        const bool plans = dynamic_cast<CQorvuNetUserSecretPlan*>(r) != nullptr;
        delete r;
        return plans;
    };
    EXPECT_TRUE(ready(m_doc, 1)) << "the answer brings the user's plans";
    EXPECT_TRUE(ready(m_rival, 1));
    auto start = [&](CQorvuRPCDocument& doc, int32_t opponent, int32_t plan, bool confirm) {
        // The choice is two little-endian 32-bit numbers, the opponent and then the plan, with -1
        // for no plan. Asking again with confirm set sends no choice, so the plan given then has
        // no effect.
        uint8_t choice[8];
        host::WriteLE32(choice, uint32_t(opponent));
        host::WriteLE32(choice + 4, uint32_t(plan));
        EXPECT_EQ(confirm ? doc.StartUserMatchConfirm() : doc.StartUserMatch(choice), 0);
        CNetRecord* r = WaitResult(confirm ? 59 : 58, 1);
        auto* n = dynamic_cast<CQorvuNetStartUserMatchResult*>(r);
        // Byte 0 of the notice tells whether both plans are in, and bytes 4 to 7 hold the other
        // side's plan. Without a record it stays zero.
        std::array<uint8_t, 8> notice{};
        EXPECT_NE(n, nullptr);
        if (n != nullptr) {
            std::memcpy(notice.data(), n->m_block.data(), 8);
        }
        delete r;
        return notice;
    };
    std::array<uint8_t, 8> ownFirst = start(m_doc, rivalId, 13, false);
    EXPECT_EQ(ownFirst[0], 0) << "the rival has not sent his plan yet";
    // The 11 is not sent, because this only asks again. The rival below is shown 13, the plan from
    // the first request.
    EXPECT_EQ(start(m_doc, rivalId, 11, true)[0], 0);
    std::array<uint8_t, 8> rivalSees = start(m_rival, ownId, -1, false);
    EXPECT_EQ(rivalSees[0], 1);
    EXPECT_EQ(int32_t(host::ReadLE32(rivalSees.data() + 4)), 13) << "the plan the first side sent";
    std::array<uint8_t, 8> ownSees = start(m_doc, rivalId, 0, true);
    EXPECT_EQ(ownSees[0], 1);
    // The rival's -1 travels as FF FF FF FF and has to be read as a signed number to come back as
    // -1.
    EXPECT_EQ(int32_t(host::ReadLE32(ownSees.data() + 4)), -1) << "the rival fights without a plan";

    ASSERT_EQ(m_rival.CancelUserMatch(), 0);
    delete WaitResult(62, 1);
    // The first client did nothing himself; he learns of the rival's cancel by asking.
    EXPECT_EQ(exists(m_doc, rivalId), 0);
    EXPECT_FALSE(ready(m_doc, 0)) << "a cancelled match no longer stands";

    // A fresh request after the cancel waits again instead of reusing the old match.
    ASSERT_EQ(m_doc.MakeUserMatch(block), 0);
    EXPECT_EQ(take(55).opponent, 0);
}

// The end of a user match: the service records it only once both sides have sent their results,
// and refuses two results that name different winners; the side that sent first learns of the
// record by asking again.
TEST_F(RefServiceTest, AMatchEndIsRecordedOnceBothSidesSentTheSameWinner)
{
    StartService({"--add-user", kRivalId, kRivalPassword});
    m_useRival = true;
    int32_t ownId = 0, rivalId = 0;
    LogInAs(m_doc, kCitizenId, kPassword, &ownId);
    LogInAs(m_rival, kRivalId, kRivalPassword, &rivalId);
    uint8_t block[72] = {};
    // Pairs the two clients anew. The first request waits and the second is matched with it; the
    // first client's question whether somebody came is left out, since the ends below work without
    // it.
    auto match = [&] {
        ASSERT_EQ(m_doc.MakeUserMatch(block), 0);
        delete WaitResult(55, 1);
        ASSERT_EQ(m_rival.MakeUserMatch(block), 0);
        delete WaitResult(55, 1);
    };
    struct End {
        int recorded = -1, refused = -1;
        std::array<uint8_t, 20> name{};
    };
    // Sends or asks for the end of a match and takes the answer: kind 60 sends a result, 61 asks
    // again, anything else ends the match against the computer. winner goes out with kind 60
    // alone, so the 0 given for the others means nothing.
    auto end = [&](CQorvuRPCDocument& doc, int kind, int32_t winner) {
        uint8_t message[296] = {};
        // The winner's id is written in two places, at the start and at 8 + 256 = 264, so both
        // parts of the message name the same one.
        host::WriteLE32(message, uint32_t(winner));
        host::WriteLE32(message + 8 + 256, uint32_t(winner));
        EXPECT_EQ(kind == 60   ? doc.EndUserMatch(message)
                  : kind == 61 ? doc.EndUserMatchConfirm()
                               : doc.EndCpuMatch(ownId),
                  0);
        CNetRecord* r = WaitResult(kind, 1);
        auto* e = dynamic_cast<CQorvuNetEndUserMatchResult*>(r);
        End v;
        EXPECT_NE(e, nullptr);
        if (e != nullptr) {
            // Two separate flags: recorded says the match is settled, refused that the two results
            // did not agree. The first 20 bytes are the name, kept for the comparison at the end.
            v.recorded = e->m_block[369];
            v.refused = e->m_block[371];
            std::memcpy(v.name.data(), e->m_block.data(), v.name.size());
        }
        delete r;
        return v;
    };

    match();
    EXPECT_EQ(end(m_doc, 60, ownId).recorded, 0) << "the rival has not sent his result yet";
    EXPECT_EQ(end(m_doc, 61, 0).recorded, 0);
    // Both sides name the same winner, the first client, and this second result is what settles
    // the match.
    End rivalEnd = end(m_rival, 60, ownId);
    EXPECT_EQ(rivalEnd.recorded, 1);
    EXPECT_EQ(rivalEnd.refused, 0);
    // The first answer to this client was given before the rival's result came in, so only a new
    // question brings him the record.
    End ownEnd = end(m_doc, 61, 0);
    EXPECT_EQ(ownEnd.recorded, 1) << "asked again, the first side learns of the record";
    EXPECT_EQ(ownEnd.refused, 0);

    match();
    EXPECT_EQ(end(m_doc, 60, ownId).recorded, 0) << "a new match starts unrecorded";
    // Each side names itself as the winner. The match counts as settled, recorded 1, and is marked
    // refused at the same time, so a caller has to look at both flags.
    End disputed = end(m_rival, 60, rivalId);
    EXPECT_EQ(disputed.recorded, 1);
    EXPECT_EQ(disputed.refused, 1) << "the two results name different winners";
    EXPECT_EQ(end(m_doc, 61, 0).refused, 1);

    // A match against the computer ends with the user's own plate, as a user match does.
    ASSERT_EQ(m_doc.StartCpuMatch(), 0);
    delete WaitResult(66, 1);
    End cpu = end(m_doc, 67, 0);
    EXPECT_EQ(cpu.recorded, 1);
    // The name matches the one the first client got at the end of his user match, so both kinds of
    // match give back the same user.
    EXPECT_EQ(cpu.name, ownEnd.name);
}
