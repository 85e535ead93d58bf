// The result records' size checks, and the proxy settings' storage.
#include "online/service/net_records.h"

#include <cstdlib>
#include <filesystem>
#include <memory>

#include <gtest/gtest.h>

#include "host/secret_store.h"
#include "online/service/proxy_settings.h"
#include "online/service/settings_profile.h"

namespace fs = std::filesystem;

namespace {

// Sets the block, the count and the entry bytes of an answer and leaves the rest at its defaults.
// The filler is non-zero, so a test whose record reads a count or an offset out of the data has to
// overwrite it first.
CResponseQorvuRPCObject Answer(size_t dt, int32_t sz, size_t ls)
{
    CResponseQorvuRPCObject a;
    a.m_data.assign(dt, 0xAB);
    a.m_sz = sz;
    a.m_ls.assign(ls, 0xCD);
    return a;
}

// One answer shape and what Fill must return for it, 1 or 0. dt and ls are byte sizes, sz an entry
// count: 3 cards need ls = 3 x 24 = 72, so 71 is refused.
struct FillCase {
    const char* what;
    NetRecordKind kind;
    size_t dt;
    int32_t sz;
    size_t ls;
    int fits;
};

// clang-format off
const FillCase kFillCases[] = {
    {"status block exact", NetRecordKind::kUserDataStatus, 8, 0, 0, 1},
    {"status block one short", NetRecordKind::kUserDataStatus, 7, 0, 0, 0},
    {"status block one long", NetRecordKind::kUserDataStatus, 9, 0, 0, 0},
    {"user data block", NetRecordKind::kUserData, 264, 0, 0, 1},
    {"user data without dt takes po and cd", NetRecordKind::kUserData, 0, 0, 0, 1},
    {"user data wrong size", NetRecordKind::kUserData, 263, 0, 0, 0},
    {"match menu", NetRecordKind::kMatchMenu, 528, 0, 0, 1},
    {"history detail", NetRecordKind::kHistoryDetail, 608, 0, 0, 1},
    {"exist flag", NetRecordKind::kGetIsExistUserMatchResult, 4, 0, 0, 1},
    {"cards: count x 24", NetRecordKind::kUserCard, 0, 3, 72, 1},
    {"cards: ls not 24 x sz", NetRecordKind::kUserCard, 0, 3, 71, 0},
    {"cards: count 0 needs an empty ls", NetRecordKind::kUserCard, 0, 0, 0, 1},
    {"cards: count 0 with entries", NetRecordKind::kUserCard, 0, 0, 24, 0},
    {"cards: negative count", NetRecordKind::kUserCard, 0, -1, 0, 0},
    {"cards: count overflowing 32 bits", NetRecordKind::kUserCard, 0, 0x7FFFFFFF, 24, 0},
    {"parts: 16 each", NetRecordKind::kUserParts, 0, 2, 32, 1},
    {"history 25 takes 20", NetRecordKind::kHistory, 0, 25, 3520, 1},
    {"history 25 with 25 entries", NetRecordKind::kHistory, 0, 25, 4400, 0},
    {"history negative", NetRecordKind::kHistory, 0, -3, 0, 0},
    {"ranking without head is empty", NetRecordKind::kRanking, 0, 0, 0, 1},
    {"ranking without head and entries", NetRecordKind::kRanking, 0, 0, 176, 0},
    {"deck for edit: head optional", NetRecordKind::kDeckforEdit, 95, 1, 24, 1},
    {"init data too short for its directory", NetRecordKind::kInitData, 100, 0, 0, 0},
};
// clang-format on

} // namespace

TEST(NetRecords, EveryBlockAndCountIsCheckedAgainstItsSize)
{
    for (const FillCase& c : kFillCases) {
        // The caller owns the made record; a new one per row keeps one row's fill from showing in
        // the next. In the history rows a count of 25 is cut to 20 entries of 176 bytes, so 3520
        // bytes fit and the 4400 of 25 entries do not.
        std::unique_ptr<CQorvuNetRecord> r(MakeQorvuNetRecord(c.kind));
        ASSERT_NE(r, nullptr) << c.what;
        EXPECT_EQ(r->Fill(Answer(c.dt, c.sz, c.ls)), c.fits) << c.what;
    }
    EXPECT_EQ(MakeQorvuNetRecord(NetRecordKind::kNone), nullptr);
}

TEST(NetRecords, FilledFieldsKeepTheAnswer)
{
    CQorvuNetUserData user;
    CResponseQorvuRPCObject a = Answer(0, 0, 0);
    a.m_po = 3;
    a.m_cd = 7;
    ASSERT_EQ(user.Fill(a), 1);
    EXPECT_EQ(user.m_po, 3);
    EXPECT_EQ(user.m_cd, 7);
    EXPECT_EQ(user.m_block[0], 0);

    CQorvuNetHistory history;
    ASSERT_EQ(history.Fill(Answer(0, 25, 3520)), 1);
    EXPECT_EQ(history.m_count, 20);

    CQorvuNetRanking ranking;
    CResponseQorvuRPCObject r = Answer(64, 0, 2 * 176);
    // Left as filler, the head's first word would read 0xABABAB02 instead of 2. sz stays 0 here,
    // so the 2 in m_count comes from the head.
    std::fill(r.m_data.begin(), r.m_data.end(), 0);
    r.m_data[0] = 2; // the head's first word is the count
    ASSERT_EQ(ranking.Fill(r), 1);
    EXPECT_EQ(ranking.m_count, 2);

    // The init data's directory may not point past the block.
    CQorvuNetInitData init;
    CResponseQorvuRPCObject d = Answer(800, 0, 0);
    std::fill(d.m_data.begin(), d.m_data.end(), 0);
    EXPECT_EQ(init.Fill(d), 1);
    // The 4 skips the first pair's count and the 1 picks the offset's second byte: 0x10 x 256 =
    // 4096. The count is still 0, so the offset alone gets the block refused.
    d.m_data[kInitDataDirectoryOffset + 4 + 1] = 0x10; // offset 4096 of an 800-byte block
    EXPECT_EQ(init.Fill(d), 0);

    CResponseAuthObject auth;
    auth.m_servers.push_back({1, 2, "a", 5, "e"});
    CNetAuthData authData;
    ASSERT_EQ(authData.Fill(auth), 1);
    EXPECT_EQ(authData.m_servers[0].st, 2);
}

// Gives each test a config directory of its own and a second view of the settings: what m_profile
// writes CRPCProxySettings loads, and what Save stores m_profile reads back.
class ProxySettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/qvproxyXXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        m_dir = tmpl;
        // Set before Open, and unset again in TearDown so that no later test is pointed at a
        // directory already removed.
        setenv("QORVU_CONFIG_DIR", m_dir.c_str(), 1);
        m_profile.Open("Qorvu", "VarnikOstrel");
    }
    void TearDown() override
    {
        unsetenv("QORVU_CONFIG_DIR");
        fs::remove_all(m_dir);
    }
    std::string m_dir;
    SettingsProfile m_profile;
};

TEST_F(ProxySettingsTest, ModesLoadAsStoredOrDirectWhenUnknown)
{
    for (int stored : {0, 1, 2, 3, 7}) {
        m_profile.SetInt("Configs", "UseProxy", stored);
        CRPCProxySettings s;
        s.Load();
        EXPECT_EQ(s.GetMode(), stored == 1 || stored == 3 ? stored : 0) << stored;
    }
}

TEST_F(ProxySettingsTest, PasswordIsSealedByTheStoreAndTamperingEmptiesIt)
{
    CRPCProxySettings s;
    s.Set(3, "proxy:8080", "me", "secret-1");
    s.Save();
    std::string stored = m_profile.GetString("Configs", "ProxyPasswd", nullptr);
    EXPECT_EQ(stored.find("secret-1"), std::string::npos);
    CRPCProxySettings loaded;
    loaded.Load();
    EXPECT_EQ(loaded.GetPassword(), "secret-1");
    EXPECT_EQ(loaded.GetServer(), "proxy:8080");

    // Two seals of one password differ; both open.
    std::string again = host::ProtectSecret("secret-1");
    EXPECT_NE(again, stored);
    std::string plain;
    EXPECT_TRUE(host::UnprotectSecret(again, &plain));

    // Picking the replacement by the present character makes sure the text changes: writing 'A'
    // over an 'A' would leave the seal intact and prove nothing.
    stored[stored.size() - 3] = stored[stored.size() - 3] == 'A' ? 'B' : 'A';
    m_profile.SetString("Configs", "ProxyPasswd", stored.c_str());
    loaded.Load();
    EXPECT_EQ(loaded.GetPassword(), "");

    // Without this user's key file the value cannot be opened.
    fs::remove(m_dir + "/secret.key");
    // The second seal still opened above, so the missing key file is what stops it now.
    EXPECT_FALSE(host::UnprotectSecret(again, &plain));
}

TEST_F(ProxySettingsTest, SaveWritesOnlyTheModeUnlessNamedProxy)
{
    CRPCProxySettings s;
    s.Set(3, "proxy:1", "u", "p");
    s.Save();
    s.Set(1, "other:2", "v", "q");
    // Mode 1 stores the mode and nothing else, so the server saved under mode 3 stays proxy:1
    // instead of becoming other:2.
    s.Save();
    EXPECT_EQ(m_profile.GetInt("Configs", "UseProxy", -1), 1);
    EXPECT_EQ(m_profile.GetString("Configs", "ProxyServer", nullptr), "proxy:1");
    s.Set(3, "proxy:1", "u", "");
    s.Save();
    // The default comes back for an absent value, which tells a deleted password from one stored
    // empty.
    EXPECT_EQ(m_profile.GetString("Configs", "ProxyPasswd", "gone"), "gone") << "an empty password deletes it";
}
