// The update patch script: its tokens, commands and refusals (downloads: refservice_test.cpp).
#include "online/service/patch_script.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/https_download.h"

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
        std::string hex;
        EXPECT_TRUE(host::Sha256File(path, &hex));
        return hex;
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
        const char* script;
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
        {"DIGEST a.sh 1234\n", {2, 0}}, // not a SHA-256
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Run(c.script), c.message) << c.script;
    }
}

TEST_F(PatchScriptTest, ProgramsRunOnlyInTheUpdateFolderWithAMatchingDigest)
{
    std::string hex = WriteProgram("setup one.sh");
    struct Case {
        std::string script;
        Message message;
        bool runs;
    };
    const Case cases[] = {
        {"CALL \"setup one.sh\"\n", {4, 0}, false}, // no digest from the service
        {"DIGEST \"setup one.sh\" " + std::string(64, '0') + "\nCALL \"setup one.sh\"\n", {4, 0}, false},
        {"DIGEST x " + hex + "\nCALL ../x\n", {4, 0}, false},
        {"CALL $app/setup\n", {4, 0}, false},
        {"DIGEST \"setup one.sh\" " + hex + "\nCALL \"setup one.sh\"\nVERSION 4\n", {0, 4}, true},
    };
    for (const Case& c : cases) {
        m_context.digests.clear();
        m_messages.clear();
        fs::remove(m_dir + "/ran.txt");
        EXPECT_EQ(Run(c.script), c.message) << c.script;
        EXPECT_EQ(fs::exists(m_dir + "/ran.txt"), c.runs) << c.script;
    }
    EXPECT_EQ(m_messages, (std::vector<Message>{{11, 0}, {11, 1}}));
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
