/*
 * Checks the message compiler from single bodies up to finished files. Bodies go through
 * CompileMessageText and are compared byte for byte; whole sources go through CompileMessageSource
 * into a map of id to code, which BuildMessageFiles then packs. A refusal must return false, and
 * the tests of bodies and of file size also look at the error text.
 */
#include "tools/msgc/msgc.h"

#include <map>
#include <string>

#include <gtest/gtest.h>

namespace {

TEST(MessageCompiler, EmitsTheByteCode)
{
    struct Case {
        const char* body;
        std::vector<uint8_t> code; // without the appended end statement
    };
    // The numbers of call and jump take two bytes, low byte first: 5001 is 0x1389, so 0x89, 0x13.
    // Skip keeps its digit as a character instead. A doubled opening brace gives one literal
    // brace, and 漢 becomes its two Shift-JIS bytes.
    const Case cases[] = {
        {"ab", {'a', 'b'}},
        {"{num2}", {0x02, 0x84}},
        {"{person1.50}", {0x02, 11, 50}},
        {"{person0.skill(3)}", {0x02, 10, 205, '3'}},
        {"{num0 + 7 % 2}", {0x02, 130, 0x03, '+', '7', 0x03, '%', '2'}},
        {"{if num0 >= 1 && str1}", {5, 5, 4, 0x02, 130, 0x04, '}', '1', 0x06, '&', 0x02, 141}},
        {"{call 5001}{jump 2}", {0x01, 'C', 0x89, 0x13, 0x01, 'J', 2, 0}},
        {"{return num0}{skip 1}{F}", {0x01, 'R', 0x02, 130, 0x01, 'S', '1', 0x01, 'F'}},
        {"{fn6(person0, person1)}", {0x02, 206, 0x02, 10, 0x02, 11}},
        {"{color 12}{/color}", {0x02, 150, '1', '2', 'x', 0x02, 150, '0', 'x'}},
        {"{{x}", {'{', 'x', '}'}},
        {"ｶﾞ", {0xB6, 0xDE}},
        {"漢", {0x8A, 0xBF}},
    };
    for (const Case& c : cases) {
        msgc::ByteCode code;
        std::string error;
        ASSERT_TRUE(msgc::CompileMessageText(c.body, code, error)) << c.body << ": " << error;
        std::vector<uint8_t> expected = c.code;
        expected.insert(expected.end(), {5, 5, 5});
        EXPECT_EQ(code, expected) << c.body;
    }
}

TEST(MessageCompiler, RefusesBadSources)
{
    const char* bodies[] = {
        "{num0",        "{7}",        "{nosuch}",    "{num0 +}", "{person0.}", "{person0.256}",
        "{call 70000}", "{link 123}", "{if (num0)}", "{fn56}",   "a\x01b",     "{num0 num1}",
    };
    for (const char* body : bodies) {
        msgc::ByteCode code;
        std::string error;
        EXPECT_FALSE(msgc::CompileMessageText(body, code, error)) << body;
        EXPECT_FALSE(error.empty()) << body;
    }
    std::map<int, msgc::ByteCode> entries;
    std::string error;
    EXPECT_FALSE(msgc::CompileMessageSource("text before\n@1\nx\n", entries, error));
    EXPECT_FALSE(msgc::CompileMessageSource("@1\nx\n@1\ny\n", entries, error));
    EXPECT_FALSE(msgc::CompileMessageSource("@x\n", entries, error));
    // The # line and the words after an id are dropped, and the line break between x and y leaves
    // no byte in entry 2.
    ASSERT_TRUE(msgc::CompileMessageSource("# note\n@2 a note\nx\ny\n@150000\nz\n", entries, error)) << error;
    EXPECT_EQ(entries.at(2), (msgc::ByteCode{'x', 'y', 5, 5, 5}));
    std::map<int, std::vector<uint8_t>> files;
    EXPECT_FALSE(msgc::BuildMessageFiles(entries, files, error)); // 150,000 lies past file 29
}

TEST(MessageCompiler, RefusesAFileLargerThanTheGameReads)
{
    // Bytes that do not pack: the stored container grows with the entries.
    auto entries = [](int count) {
        std::map<int, msgc::ByteCode> out;
        // The fixed seed gives the same bytes on each run.
        uint32_t s = 7;
        for (int id = 0; id < count; ++id) {
            msgc::ByteCode code(4000);
            for (uint8_t& b : code) {
                s = s * 1664525u + 1013904223u;
                b = uint8_t(s >> 24);
            }
            out[id] = code;
        }
        return out;
    };
    std::map<int, std::vector<uint8_t>> files;
    std::string error;
    // 100 entries hold 400,000 bytes, under the limit of 524,288; 140 hold 560,000, which is
    // already over it before packing.
    ASSERT_TRUE(msgc::BuildMessageFiles(entries(100), files, error)) << error;
    ASSERT_LE(files[0].size(), 524'288u);
    EXPECT_FALSE(msgc::BuildMessageFiles(entries(140), files, error));
    EXPECT_NE(error.find("QVUMSG00.QVU"), std::string::npos) << error;
    // The map still held the 100-entry build, so a refused build has to clear its output.
    EXPECT_TRUE(files.empty());
}

} // namespace
