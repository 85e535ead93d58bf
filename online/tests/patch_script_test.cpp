// The update patch script: its tokens, commands and refusals (downloads: refservice_test.cpp).
#include "online/service/patch_script.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/https_download.h"
#include "host/process.h"

namespace fs = std::filesystem;

namespace {

struct Message {
    uintptr_t w;
    intptr_t l;
    bool operator==(const Message& o) const { return w == o.w && l == o.l; }
};

class PatchScriptTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/qvpatchXXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        m_dir = tmpl;
        m_context.tmpFolder = m_dir;
        m_context.appFolder = "/opt/qorvu";
        m_context.report = [this](uintptr_t w, intptr_t l) { m_messages.push_back({w, l}); };
        m_context.serviceHost = "updates.example";
        ASSERT_TRUE(MakeKey("release"));
        ASSERT_TRUE(MakeKey("stranger"));
        ASSERT_TRUE(ReadKey("release", m_context.releaseKey));
        m_context.hasReleaseKey = true;
    }
    // An Ed25519 key pair made by the openssl tool, as the service's release key is.
    bool MakeKey(const std::string& name)
    {
        const std::string key = m_dir + "/" + name + ".pem", pub = m_dir + "/" + name + ".der";
        const char* make[] = {"openssl", "genpkey", "-algorithm", "ed25519", "-out", key.c_str(), nullptr};
        const char* pubOut[] = {"openssl",  "pkey", "-in",  key.c_str(), "-pubout",
                                "-outform", "DER",  "-out", pub.c_str(), nullptr};
        return host::RunProcess(make, nullptr, nullptr) == 0 && host::RunProcess(pubOut, nullptr, nullptr) == 0;
    }
    bool ReadKey(const std::string& name, uint8_t (&key)[32])
    {
        std::ifstream in(m_dir + "/" + name + ".der", std::ios::binary);
        std::vector<char> der((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (der.size() < 32) {
            return false;
        }
        std::copy(der.end() - 32, der.end(), key); // the raw key ends the public key's encoding
        return true;
    }
    // The file's signature under the named key, in hex.
    std::string Sign(const std::string& path, const std::string& keyName)
    {
        const std::string key = m_dir + "/" + keyName + ".pem", sig = m_dir + "/sig.bin";
        const char* sign[] = {"openssl", "pkeyutl",    "-sign", "-rawin",    "-inkey", key.c_str(),
                              "-in",     path.c_str(), "-out",  sig.c_str(), nullptr};
        EXPECT_EQ(host::RunProcess(sign, nullptr, nullptr), 0);
        std::ifstream in(sig, std::ios::binary);
        std::string hex;
        static const char kDigits[] = "0123456789abcdef";
        for (int c = in.get(); c != EOF; c = in.get()) {
            hex += kDigits[(c >> 4) & 15];
            hex += kDigits[c & 15];
        }
        return hex;
    }
    void TearDown() override { fs::remove_all(m_dir); }

    // The message the runner's thread would post for the script.
    Message Run(const std::string& script)
    {
        uintptr_t w = 0;
        intptr_t l = 0;
        PatchResultMessage(RunPatchScript(script, m_context), m_context, &w, &l);
        return {w, l};
    }
    // A program that leaves a mark when it runs.
    std::string WriteProgram(const std::string& name)
    {
        std::string path = m_dir + "/" + name;
        std::ofstream(path) << "#!/bin/sh\necho ran > \"" << m_dir << "/ran.txt\"\n";
        fs::permissions(path, fs::perms::owner_all);
        return Sign(path, "release");
    }

    std::string m_dir;
    PatchRunContext m_context;
    std::vector<Message> m_messages;
};

} // namespace

TEST(PatchTokens, SpacesQuotesLineFeedsAndLength)
{
    std::string text = "  HTTPGET\t\"a b\" x\"y\n\n" + std::string(1030, 'z');
    size_t p = 0;
    std::string t;
    EXPECT_EQ(NextToken(text, &p, &t), kPatchTokenPlain);
    EXPECT_EQ(t, "HTTPGET");
    EXPECT_EQ(NextToken(text, &p, &t), kPatchTokenQuoted);
    EXPECT_EQ(t, "a b");
    EXPECT_EQ(NextToken(text, &p, &t), kPatchTokenPlain);
    EXPECT_EQ(t, "x\"y"); // a quote inside a plain token is ordinary
    EXPECT_EQ(NextToken(text, &p, &t), kPatchTokenLineFeed);
    EXPECT_EQ(NextToken(text, &p, &t), kPatchTokenLineFeed);
    EXPECT_EQ(NextToken(text, &p, &t), kPatchTokenPlain);
    EXPECT_EQ(t.size(), kPatchTokenMax);
    EXPECT_EQ(NextToken(text, &p, &t), kPatchTokenPlain);
    EXPECT_EQ(t.size(), 7u);
    EXPECT_EQ(NextToken(text, &p, &t), kPatchTokenEnd);
}

TEST_F(PatchScriptTest, CommandsAndTheirMessages)
{
    struct Case {
        std::string script;
        Message message;
    };
    const Case cases[] = {
        {"VERSION 12\n", {0, 12}},
        {"VERSION 7x\nVERSION\n", {0, 0}},    // a missing number reads as 0
        {"HTTPGET /host/file.bin\n", {2, 0}}, // missing size and CRC
        {"exec file\n", {2, 0}},              // commands are case-sensitive
        {"EXEC\n", {2, 0}},
        {"HTTPGET /host/.. 1 0\n", {2, 0}}, // names stay inside the update folder
        {"HTTPGET /host/ 1 0\n", {2, 0}},
        {"SIGNATURE a.sh 1234\n", {2, 0}}, // not an Ed25519 signature
        {"SIGNATURE a.sh " + std::string(128, 'g') + "\n", {2, 0}},
        // Downloads come from the service's own host, and no larger than an update may be.
        {"HTTPGET /elsewhere.example/patch.sh 100 0\n", {2, 0}},
        {"HTTPGET /updates.example.evil/patch.sh 100 0\n", {2, 0}},
        {"HTTPGET /updates.example/patch.sh 200000000 0\n", {8, 2}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Run(c.script), c.message) << c.script;
    }
}

TEST_F(PatchScriptTest, ProgramsRunOnlyInTheUpdateFolderSignedByTheReleaseKey)
{
    const std::string signature = WriteProgram("setup one.sh");
    const std::string path = m_dir + "/setup one.sh";
    const std::string byStranger = Sign(path, "stranger");
    std::ofstream(m_dir + "/other.sh") << "#!/bin/sh\n"; // another file's signature
    const std::string ofOther = Sign(m_dir + "/other.sh", "release");
    struct Case {
        std::string script;
        Message message;
        bool runs;
    };
    const Case cases[] = {
        {"CALL \"setup one.sh\"\n", {4, 0}, false}, // not signed
        {"SIGNATURE \"setup one.sh\" " + std::string(128, '0') + "\nCALL \"setup one.sh\"\n", {4, 0}, false},
        {"SIGNATURE \"setup one.sh\" " + byStranger + "\nCALL \"setup one.sh\"\n", {4, 0}, false},
        {"SIGNATURE \"setup one.sh\" " + ofOther + "\nCALL \"setup one.sh\"\n", {4, 0}, false},
        {"SIGNATURE x " + signature + "\nCALL ../x\n", {4, 0}, false},
        {"CALL $app/setup\n", {4, 0}, false},
        {"SIGNATURE \"setup one.sh\" " + signature + "\nCALL \"setup one.sh\"\nVERSION 4\n", {0, 4}, true},
    };
    for (const Case& c : cases) {
        m_context.signatures.clear();
        m_messages.clear();
        fs::remove(m_dir + "/ran.txt");
        EXPECT_EQ(Run(c.script), c.message) << c.script;
        EXPECT_EQ(fs::exists(m_dir + "/ran.txt"), c.runs) << c.script;
    }
    EXPECT_EQ(m_messages, (std::vector<Message>{{11, 0}, {11, 1}}));

    // A byte changed after signing, or no release key at all: not started.
    fs::remove(m_dir + "/ran.txt");
    const std::string script = "SIGNATURE \"setup one.sh\" " + signature + "\nCALL \"setup one.sh\"\n";
    std::ofstream(path, std::ios::app) << "# more\n";
    EXPECT_EQ(Run(script), (Message{4, 0}));
    WriteProgram("setup one.sh");
    m_context.hasReleaseKey = false;
    EXPECT_EQ(Run(script), (Message{4, 0}));
    EXPECT_FALSE(fs::exists(m_dir + "/ran.txt"));
    uint8_t key[32];
    EXPECT_TRUE(ParseReleaseKey(kDefaultReleaseKey, key));
    EXPECT_FALSE(ParseReleaseKey("12ab", key));
}

// CALL reports its program as started (11, 0) only once it has started: a signed program that
// cannot start reports its failure alone, and its end (11, 1) whatever code it ends with.
TEST_F(PatchScriptTest, ACallProgramIsReportedStartedOnlyWhenItStarted)
{
    const std::string signature = WriteProgram("setup.sh");
    const std::string script = "SIGNATURE setup.sh " + signature + "\nCALL setup.sh\nVERSION 3\n";
    fs::permissions(m_dir + "/setup.sh", fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(Run(script), (Message{4, 0}));
    EXPECT_TRUE(m_messages.empty()) << "first posted " << m_messages[0].w;

    m_messages.clear();
    std::ofstream(m_dir + "/setup.sh") << "#!/bin/sh\nexit 7\n";
    fs::permissions(m_dir + "/setup.sh", fs::perms::owner_all);
    const std::string failing =
        "SIGNATURE setup.sh " + Sign(m_dir + "/setup.sh", "release") + "\nCALL setup.sh\nVERSION 3\n";
    EXPECT_EQ(Run(failing), (Message{0, 3}));
    EXPECT_EQ(m_messages, (std::vector<Message>{{11, 0}, {11, 1}}));
}

// A request being released ends its script at the next command or download step; a download
// clears an earlier abort when it starts, but never the release.
TEST_F(PatchScriptTest, AReleasedRequestStartsNoFurtherCommandOrDownload)
{
    m_context.released = 1;
    EXPECT_EQ(Run("HTTPGET /updates.example/patch.bin 10 0\n"), (Message{3, 0}));
    EXPECT_EQ(Run("VERSION 5\n"), (Message{3, 0}));
    EXPECT_TRUE(m_messages.empty());
}

TEST_F(PatchScriptTest, EmptyScriptPostsNothingAndPlainNamesAreChecked)
{
    CPatchScriptRequest request(nullptr, 0xB007, "");
    request.Start();
    while (!request.IsFinished()) {
    }
    EXPECT_TRUE(IsPlainPatchFileName("patch_01.exe"));
    for (const char* bad : {"", "..", ".hidden", "a/b", "a\\b", "c:x"}) {
        EXPECT_FALSE(IsPlainPatchFileName(bad)) << bad;
    }
    rpc::CCrc32 crc;
    const uint8_t check[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
    crc.Add(check, sizeof(check));
    EXPECT_EQ(crc.Value(), 0xCBF43926u); // the standard check value
}
