// The event compiler: the words of its statements, its refusals with their lines, and the file
// pair it writes.
#include "tools/qvdata/event_compiler.h"

#include <gtest/gtest.h>

#include "game/scramble.h"
#include "host/bytes.h"

namespace {

using qvtool::CompileEventBlock;
using qvtool::CompileEventSource;
using qvtool::EventFileImage;

// In this block a command keeps its number in the low byte, and one that owns following words
// carries its total length higher up. The cond takes 3 words (length at bit 20); the if also takes
// 3 (length at bit 19), counting its own word, the bgm and the body's end word. With one word for
// kill and the zero that ends the block, that makes eight.
TEST(EventCompiler, StatementsBecomeTheirWords)
{
    std::vector<uint32_t> words;
    std::string error;
    ASSERT_TRUE(CompileEventBlock("cond var:5 >= 3\n"
                                  "if 1 {\n"
                                  "  bgm 12\n"
                                  "}\n"
                                  "kill 7 none\n",
                                  words, error))
        << error;
    // The operand var:5 has 1 in its low byte and its index from bit 20; the immediate 3 has a
    // zero low byte and its value from bit 8.
    const std::vector<uint32_t> expected = {10u | 9u << 16 | 3u << 20,
                                            1u | 5u << 20,
                                            3u << 8,                 // the condition: operator 9 over two operands
                                            4u | 1u << 8 | 3u << 19, // if 1, three words with its body
                                            32u | 12u << 8,
                                            0u,                          // the body and its end word
                                            47u | 7u << 8 | 1527u << 19, // kill 7, no successor
                                            0u};
    EXPECT_EQ(words, expected);
}

TEST(EventCompiler, TextsPadToWordsAndCarryHiraganaAsSingleBytes)
{
    std::vector<uint32_t> words;
    std::string error;
    const char8_t* source = u8"narrate 0 \"\u3042\u3044\"\ntext 1 \"abcd\"\n"; // UTF-8, as the sources are
    ASSERT_TRUE(CompileEventBlock(reinterpret_cast<const char*>(source), words, error)) << error;
    // narrate takes a command word and one text word, text a command word and two text words, and
    // a zero ends the block: 2 + 3 + 1. The check is fatal because the lines below index into the
    // list.
    ASSERT_EQ(words.size(), 6u);
    EXPECT_EQ(words[1], 0xB2B1u) << "あい as two stored bytes and the terminator";
    // The first character goes into the lowest byte: a is 0x61, d is 0x64.
    EXPECT_EQ(words[3], 0x64636261u);
    EXPECT_EQ(words[4], 0u) << "four bytes of text take a second word for the terminator";
}

// The error is matched as a part of the compiler's message, so the message may hold more around
// it.
struct RefusalCase {
    const char* source;
    const char* error;
};

const RefusalCase kRefusals[] = {
    {"bgm\n", "line 1: \"bgm\" takes 1 values"},
    {"cond 1 ==\n", "line 1: an expression is A, or A OP B"},
    {"\nfrobnicate 3\n", "line 2: unknown command: frobnicate"},
    {"if 1 {\n bgm 3\n", "a block without its \"}\""},
    {"set 3 = 1 + 9999999\n", "line 1: an immediate outside 20 bits: 9999999"},
    {"maplabel 40 0\n", "line 1: a number outside 0-39: 40"},
    {"say 0 1 2 \"open\n", "line 1: a text without its closing quote"},
};

TEST(EventCompiler, RefusesWhatDoesNotCompileWithItsLine)
{
    for (const RefusalCase& c : kRefusals) {
        // Fresh for each case, so a message left by one source cannot satisfy the next.
        std::vector<uint32_t> words;
        std::string error;
        EXPECT_FALSE(CompileEventBlock(c.source, words, error)) << c.source;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.source << " gave: " << error;
    }
}

TEST(EventCompiler, SourcesWriteAHeaderAndScrambledScripts)
{
    const char* source = "file ECF00000\n"
                         "event trigger=3 flag=4\ncondition\nend\nsecond\nend\nresult\nend\nscript\n bgm 1\nend\n"
                         "event trigger=0 flag=3 again\ncondition\nend\nsecond\nend\nresult\nend\nscript\nend\n";
    EventFileImage image;
    std::string error;
    ASSERT_TRUE(CompileEventSource(source, "t.evs", image, error)) << error;
    // The id is the hexadecimal number after the letters EC; the base name keeps the whole word.
    EXPECT_EQ(image.id, 0xF00000u);
    EXPECT_EQ(image.baseName, "ECF00000");
    const std::vector<uint8_t>& h = image.header;
    ASSERT_GE(h.size(), 120u);
    EXPECT_EQ(host::ReadLE32(h.data() + 104), h.size()) << "the size field";
    EXPECT_EQ(host::ReadLE32(h.data() + 16), 4u) << "the highest event number";
    // From byte 28 each trigger has a count and then the offset of its records, 8 bytes together.
    // Trigger 3's count is therefore at 28 + 3 * 8 = 52, and trigger 0's offset at 32.
    EXPECT_EQ(host::ReadLE32(h.data() + 28), 1u) << "one record of trigger 0";
    EXPECT_EQ(host::ReadLE32(h.data() + 28 + 24), 1u) << "one of trigger 3";
    EXPECT_EQ(host::ReadLE32(h.data() + 108), 2u) << "two event numbers";
    // Records stand in trigger order, not source order: the trigger 0 event is second in the
    // source, yet its record comes first, at byte 120.
    const uint32_t first = host::ReadLE32(h.data() + 32);
    EXPECT_EQ(first, 120u);
    EXPECT_EQ(host::ReadLE16(h.data() + first + 2), 1u) << "trigger 0 first, with its again flag";

    // The block table follows the 16-byte head of the scripts. Scrambling a copy again with the
    // same key gives the plain words back; its first entry, 28, is counted from the start of the
    // scripts, just past the table.
    std::vector<uint8_t> table(image.scripts.begin() + 16, image.scripts.begin() + 28);
    ScrambleBuffer(12, table.data(), image.id);
    EXPECT_EQ(host::ReadLE32(table.data()), 28u);
    // Block 0 is the first event of the source, although its record comes second in the header.
    // Its 8 bytes are the bgm word and the end word.
    std::vector<uint8_t> block(image.scripts.begin() + 28, image.scripts.begin() + 36);
    ScrambleBuffer(8, block.data(), image.id);
    EXPECT_EQ(host::ReadLE32(block.data()), 32u | 1u << 8) << "block 0 with key id + 0";

    EXPECT_FALSE(
        CompileEventSource("file ECF00000\nevent flag=3\ncondition\nend\nsecond\nend\nresult\nend\n"
                           "script\nend\nevent flag=3\ncondition\nend\nsecond\nend\nresult\nend\nscript\nend\n",
                           "t.evs", image, error));
    EXPECT_NE(error.find("flag 3 given twice"), std::string::npos) << error;
    EXPECT_FALSE(CompileEventSource("file EX000000\n", "t.evs", image, error));
}

} // namespace
