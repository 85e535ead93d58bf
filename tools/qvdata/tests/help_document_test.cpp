/*
 * Builds help documents and unpacks them again with an independent reader that follows the file's
 * own offsets from header to directory to content. The reader returns a map from name to bytes,
 * which the tests compare with what went in or search for links and titles. One test covers the
 * real troubleshooting pages, the other file sizes and the limit on names.
 */
#include "tools/qvdata/help_document.h"

#include <cstring>
#include <map>
#include <string>

#include <gtest/gtest.h>

namespace {

using namespace qvtool;

// Little-endian, up to 8 bytes, taken from the last byte down. The checked at() throws on an
// offset past the end, so a broken document ends the test instead of reading stray memory.
uint64_t Le(const std::vector<uint8_t>& b, size_t at, int bytes)
{
    uint64_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) {
        v = v << 8 | b.at(at + size_t(i));
    }
    return v;
}

// Seven bits per byte, highest group first, with the top bit set on each byte but the last. For
// example 0x82 0x2C is 2 * 128 + 44 = 300. The position moves past the number, so calls in a row
// read consecutive fields.
uint64_t EncInt(const std::vector<uint8_t>& b, size_t& at)
{
    uint64_t v = 0;
    uint8_t byte;
    do {
        byte = b.at(at++);
        v = v << 7 | (byte & 0x7F);
    } while (byte & 0x80);
    return v;
}

// Reads a document the way a help viewer does: header, directory, the listing chunk's entries
// up to its free space, and each file from content section 0.
std::map<std::string, std::string> ReadDocument(const std::vector<uint8_t>& d)
{
    std::map<std::string, std::string> files;
    // The checks here are EXPECT because the fatal ASSERT macros need a function that returns
    // void.
    EXPECT_EQ(std::memcmp(d.data(), "ITSF", 4), 0);
    EXPECT_EQ(Le(d, 4, 4), 3u);
    EXPECT_EQ(Le(d, 0x60 + 8, 8), d.size()) << "header section 0 gives the file size";
    const size_t directory = size_t(Le(d, 0x48, 8));
    const size_t content = size_t(Le(d, 0x58, 8));
    EXPECT_EQ(std::memcmp(d.data() + directory, "ITSP", 4), 0);
    const size_t chunkSize = size_t(Le(d, directory + 0x10, 4));
    EXPECT_EQ(Le(d, directory + 0x2C, 4), 1u);
    const size_t chunk = directory + size_t(Le(d, directory + 8, 4));
    EXPECT_EQ(std::memcmp(d.data() + chunk, "PMGL", 4), 0);
    // The chunk's word at + 4 is the size of the unused tail, which also covers the closing entry
    // count. Entries end where that tail begins.
    const size_t end = chunk + chunkSize - size_t(Le(d, chunk + 4, 4));
    size_t count = 0;
    for (size_t at = chunk + 20; at < end; ++count) {
        const size_t nameLength = size_t(EncInt(d, at));
        const std::string name(d.begin() + long(at), d.begin() + long(at + nameLength));
        at += nameLength;
        // An entry is name length, name, section, offset and length, in that order. The section
        // must be 0, as the offset is taken from the start of that section's content.
        EXPECT_EQ(EncInt(d, at), 0u) << name;
        const size_t offset = size_t(EncInt(d, at));
        const size_t length = size_t(EncInt(d, at));
        EXPECT_LE(content + offset + length, d.size()) << name;
        files[name] = std::string(d.begin() + long(content + offset), d.begin() + long(content + offset + length));
    }
    EXPECT_EQ(Le(d, chunk + chunkSize - 2, 2), count) << "the entry count closes the chunk";
    return files;
}

TEST(HelpDocumentTest, TheTroubleshootingDocumentHoldsEveryLinkedPageInShiftJis)
{
    std::vector<uint8_t> doc;
    std::string error;
    ASSERT_TRUE(MakeTroubleshootingDocument(std::string(QV_SOURCE_DIR) + "/data", doc, error)) << error;
    const std::map<std::string, std::string> files = ReadDocument(doc);
    ASSERT_TRUE(files.count("/index.htm"));
    ASSERT_TRUE(files.count("/contents.hhc"));
    ASSERT_TRUE(files.count("/#SYSTEM"));
    const std::string& index = files.at("/index.htm");
    EXPECT_NE(index.find("charset=Shift_JIS"), std::string::npos);
    // "トラブルシューティング" in Shift-JIS starts with ト (83 67).
    EXPECT_NE(index.find("<title>\x83\x67"), std::string::npos);
    // Every page index.htm links is in the document and in the contents.
    for (size_t at = index.find("href=\""); at != std::string::npos; at = index.find("href=\"", at + 1)) {
        // The 6 skips the characters of href=" and the name runs to the next quote, so
        // href="a.htm" gives a.htm. Stored names have a leading slash, while the contents list
        // them without it.
        const std::string page = index.substr(at + 6, index.find('"', at + 6) - at - 6);
        EXPECT_TRUE(files.count("/" + page)) << page;
        EXPECT_NE(files.at("/contents.hhc").find("value=\"" + page + "\""), std::string::npos) << page;
    }
    // The system file names the default topic and the contents.
    const std::string& system = files.at("/#SYSTEM");
    // The explicit length 10 keeps the closing zero byte in the searched string; built from the
    // literal alone it would stop before it.
    EXPECT_NE(system.find(std::string("index.htm\0", 10)), std::string::npos);
    EXPECT_NE(system.find(std::string("contents.hhc\0", 13)), std::string::npos);
}

TEST(HelpDocumentTest, LargeFilesReadBackAndTooManyNamesAreRefused)
{
    // The names are given out of order, and both lengths need more than one byte in the directory:
    // 300 takes two, 20000 takes three (0x81 0x9C 0x20).
    std::vector<HelpDocumentFile> files = {
        {"/b.htm", std::vector<uint8_t>(300, 'b')},
        {"/A.htm", std::vector<uint8_t>(20000, 'a')},
    };
    const std::vector<uint8_t> doc = BuildHelpDocument(files, "A.htm", "", "t");
    const std::map<std::string, std::string> read = ReadDocument(doc);
    EXPECT_EQ(read.at("/A.htm"), std::string(20000, 'a'));
    EXPECT_EQ(read.at("/b.htm"), std::string(300, 'b'));
    // More names than one listing chunk holds: refused rather than written unreadable.
    std::vector<HelpDocumentFile> many;
    // The files are empty, so only their names can fill the chunk: 10 of 10 characters, 90 of 11
    // and 300 of 12 make 4690 bytes before any other field. The refusal is an empty result.
    for (int i = 0; i < 400; ++i) {
        many.push_back({"/page" + std::to_string(i) + ".htm", {}});
    }
    EXPECT_TRUE(BuildHelpDocument(many, "page0.htm", "", "t").empty());
}

} // namespace
