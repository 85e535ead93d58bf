/*
 * Packs the troubleshooting help pages into one uncompressed ITSF help container, built entirely
 * in memory. MakeTroubleshootingDocument reads index.htm, settles the page order from its links,
 * converts each page to Shift-JIS and builds a contents list from the page titles.
 * BuildHelpDocument then adds the system file, sorts the names, lays the bytes end to end and
 * writes headers, directory and content in that order. Fixed-width numbers are stored
 * little-endian, while directory entries use a variable-length form with the high bits first.
 */
#include "tools/qvdata/help_document.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "tools/qvdata/sjis_text.h"

namespace fs = std::filesystem;

namespace qvtool {

namespace {

constexpr uint32_t kChunkSize = 0x1000;
// The header sizes are stated by hand and must equal the bytes BuildHelpDocument puts out for each
// header, because every later offset is computed from them. Adding a field there means raising its
// size here.
constexpr uint32_t kItsfHeaderSize = 0x60;
constexpr uint32_t kSection0Size = 0x18;
constexpr uint32_t kItspHeaderSize = 0x54;
constexpr uint32_t kPmglHeaderSize = 20;
constexpr uint32_t kDensity = 2; // a quick-reference offset every 1 + 2^density entries
constexpr uint32_t kJapanese = 0x0411;

// {7C01FD10-7BAA-11D0-9E0C-00A0C922E6EC}, {7C01FD11-...} and {5D02926A-212E-11D0-9DF9-00A0C922E6EC},
// as stored (the first three fields little-endian).
constexpr uint8_t kItsfGuid1[16] = {0x10, 0xFD, 0x01, 0x7C, 0xAA, 0x7B, 0xD0, 0x11,
                                    0x9E, 0x0C, 0x00, 0xA0, 0xC9, 0x22, 0xE6, 0xEC};
constexpr uint8_t kItsfGuid2[16] = {0x11, 0xFD, 0x01, 0x7C, 0xAA, 0x7B, 0xD0, 0x11,
                                    0x9E, 0x0C, 0x00, 0xA0, 0xC9, 0x22, 0xE6, 0xEC};
constexpr uint8_t kItspGuid[16] = {0x6A, 0x92, 0x02, 0x5D, 0x2E, 0x21, 0xD0, 0x11,
                                   0x9D, 0xF9, 0x00, 0xA0, 0xC9, 0x22, 0xE6, 0xEC};

void Put16(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

void Put32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i) {
        out.push_back(uint8_t(v >> (8 * i)));
    }
}

void Put64(std::vector<uint8_t>& out, uint64_t v)
{
    for (int i = 0; i < 8; ++i) {
        out.push_back(uint8_t(v >> (8 * i)));
    }
}

void PutBytes(std::vector<uint8_t>& out, const uint8_t* p, size_t n)
{
    out.insert(out.end(), p, p + n);
}

// Seven bits a byte, most significant first, the high bit on every byte but the last.
void PutEncInt(std::vector<uint8_t>& out, uint64_t v)
{
    // Ten groups of seven bits are enough for any 64-bit value.
    uint8_t groups[10];
    int n = 0;
    // The body runs once even for 0, which therefore still takes one byte.
    do {
        groups[n++] = uint8_t(v & 0x7F);
        v >>= 7;
    } while (v != 0);
    // The groups were collected lowest first, so they go out backwards: 300 gives 0x2C then 0x02
    // and is written as 0x82 0x2C.
    while (n > 0) {
        --n;
        out.push_back(uint8_t(groups[n] | (n > 0 ? 0x80 : 0)));
    }
}

std::string Lower(std::string s)
{
    for (char& c : s) {
        // The cast matters because page bytes above 0x7F are negative where char is signed, and
        // tolower is undefined for those.
        c = char(std::tolower(static_cast<unsigned char>(c)));
    }
    return s;
}

// The system file: version 3, then records of code, length and data.
std::vector<uint8_t> SystemFile(const std::string& contentsFile, const std::string& defaultTopic,
                                const std::string& title)
{
    std::vector<uint8_t> out;
    Put32(out, 3);
    auto text = [&](uint32_t code, const std::string& s) {
        Put16(out, code);
        // The stored length counts the terminating zero, so a nine-character name is recorded as
        // 10.
        Put16(out, uint32_t(s.size() + 1));
        out.insert(out.end(), s.begin(), s.end());
        out.push_back(0);
    };
    text(0, contentsFile);
    text(2, defaultTopic);
    text(3, title);
    // Language, double-byte text, no full-text search, no keyword links, time stamp 0.
    Put16(out, 4);
    // The record's length must match the fields below: seven of 4 bytes and one of 8 make 36.
    Put16(out, 36);
    Put32(out, kJapanese);
    Put32(out, 1);
    Put32(out, 0);
    Put32(out, 0);
    Put32(out, 0);
    Put64(out, 0);
    Put32(out, 0);
    Put32(out, 0);
    text(9, "qvdata");
    return out;
}

bool ReadText(const fs::path& path, std::string& out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    out.assign(std::istreambuf_iterator<char>(in), {});
    return true;
}

std::string TitleOf(const std::string& page)
{
    // Lower changes bytes in place and never the length, so positions found in the lowered copy
    // also fit the page itself. The search works on Shift-JIS text because '<' is never the second
    // byte of a character there. A missing or empty title gives "", which the caller reports as an
    // error.
    const size_t a = Lower(page).find("<title>");
    const size_t b = Lower(page).find("</title>");
    return a != std::string::npos && b != std::string::npos && b > a + 7 ? page.substr(a + 7, b - a - 7) : "";
}

// The pages index.htm links, in order, each once.
std::vector<std::string> LinkedPages(const std::string& index)
{
    std::vector<std::string> out;
    const std::string key = "href=\"";
    // Only lower-case, double-quoted href attributes are seen, and each value is taken whole as a
    // file name. The caller must be able to read every one from the help folder, so a web address
    // or a #anchor in index.htm would stop the build.
    for (size_t at = index.find(key); at != std::string::npos; at = index.find(key, at + 1)) {
        const size_t end = index.find('"', at + key.size());
        if (end == std::string::npos) {
            break;
        }
        const std::string name = index.substr(at + key.size(), end - at - key.size());
        if (std::find(out.begin(), out.end(), name) == out.end()) {
            out.push_back(name);
        }
    }
    return out;
}

// The page with its character set declared right after <head>, in Shift-JIS.
bool ConvertPage(const std::string& utf8, std::string& sjis)
{
    std::string page = utf8;
    // Only a plain <head> without attributes is matched; a page lacking it is still converted, but
    // gets no character set declaration.
    const size_t head = Lower(page).find("<head>");
    if (head != std::string::npos) {
        page.insert(head + 6, "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=Shift_JIS\">");
    }
    return Utf8ToSjis(page, sjis);
}

std::vector<uint8_t> Bytes(const std::string& s)
{
    return std::vector<uint8_t>(s.begin(), s.end());
}

} // namespace

std::vector<uint8_t> BuildHelpDocument(std::vector<HelpDocumentFile> files, const std::string& defaultTopic,
                                       const std::string& contentsFile, const std::string& title)
{
    // Added before the sort so that the system file gets its directory entry and its place like
    // any page.
    files.push_back({"/#SYSTEM", SystemFile(contentsFile, defaultTopic, title)});
    std::sort(files.begin(), files.end(),
              [](const HelpDocumentFile& a, const HelpDocumentFile& b) { return Lower(a.name) < Lower(b.name); });
    // Content section 0: the files one after another, uncompressed.
    std::vector<uint8_t> content;
    std::vector<uint8_t> entries;
    std::vector<uint32_t> entryOffsets;
    auto entry = [&](const std::string& name, uint64_t offset, uint64_t length) {
        // Taken before the entry is appended, so it counts from the first entry, just after the
        // chunk's 20-byte header. The quick reference stores these values unchanged.
        entryOffsets.push_back(uint32_t(entries.size()));
        PutEncInt(entries, name.size());
        entries.insert(entries.end(), name.begin(), name.end());
        PutEncInt(entries, 0); // content section 0
        PutEncInt(entries, offset);
        PutEncInt(entries, length);
    };
    // The root entry goes in ahead of the sorted files, which keeps the order right as long as
    // every file name starts with "/".
    entry("/", 0, 0);
    for (const HelpDocumentFile& f : files) {
        // The size of the content so far is the file's offset within the content section, so the
        // entry must be made before the bytes are appended.
        entry(f.name, content.size(), f.bytes.size());
        content.insert(content.end(), f.bytes.begin(), f.bytes.end());
    }
    const uint32_t entryCount = uint32_t(entryOffsets.size());
    // The first entry is not referenced, hence the minus one: 5 entries need no offsets, 6 need
    // one, and 11 need two, for entries 5 and 10.
    const uint32_t quickRefs = (entryCount - 1) / (1 + (1u << kDensity));
    const uint32_t tail = 2 + 2 * quickRefs;
    if (kPmglHeaderSize + entries.size() + tail > kChunkSize) {
        return {}; // one listing chunk holds every entry; a reader without index chunks looks only there
    }
    // The free space includes the quick reference at the chunk's end, not just the unused gap
    // before it.
    const uint32_t freeSpace = kChunkSize - kPmglHeaderSize - uint32_t(entries.size());
    std::vector<uint8_t> chunk = {'P', 'M', 'G', 'L'};
    Put32(chunk, freeSpace);
    Put32(chunk, 0);
    Put32(chunk, 0xFFFFFFFFu); // no previous chunk
    Put32(chunk, 0xFFFFFFFFu); // no next chunk
    chunk.insert(chunk.end(), entries.begin(), entries.end());
    // Padding to full size comes first because the quick reference is written by position from the
    // end; the size check above keeps it from overlapping the entries.
    chunk.resize(kChunkSize, 0);
    // Quick reference from the end: the entry count, then offsets of every fifth entry backwards.
    chunk[kChunkSize - 2] = uint8_t(entryCount);
    chunk[kChunkSize - 1] = uint8_t(entryCount >> 8);
    for (uint32_t q = 1; q <= quickRefs; ++q) {
        const uint32_t offset = entryOffsets[q * (1 + (1u << kDensity))];
        // The first offset lands in bytes 4092 and 4093, just below the entry count, and each
        // further one two bytes lower.
        chunk[kChunkSize - 2 - 2 * q] = uint8_t(offset);
        chunk[kChunkSize - 1 - 2 * q] = uint8_t(offset >> 8);
    }

    const uint64_t directoryOffset = kItsfHeaderSize + kSection0Size;
    const uint64_t directoryLength = kItspHeaderSize + kChunkSize;
    // With these sizes the directory starts at 0x78 and the content at 0x10CC, whatever the number
    // of files.
    const uint64_t contentOffset = directoryOffset + directoryLength;
    const uint64_t fileSize = contentOffset + content.size();
    std::vector<uint8_t> out = {'I', 'T', 'S', 'F'};
    Put32(out, 3);
    Put32(out, kItsfHeaderSize);
    Put32(out, 1);
    Put32(out, 0); // time stamp: none, so that a build is repeatable
    Put32(out, kJapanese);
    PutBytes(out, kItsfGuid1, 16);
    PutBytes(out, kItsfGuid2, 16);
    Put64(out, kItsfHeaderSize);
    Put64(out, kSection0Size);
    Put64(out, directoryOffset);
    Put64(out, directoryLength);
    Put64(out, contentOffset);
    // Header section 0.
    Put32(out, 0x01FE);
    Put32(out, 0);
    Put64(out, fileSize);
    Put32(out, 0);
    Put32(out, 0);
    // The directory header.
    out.insert(out.end(), {'I', 'T', 'S', 'P'});
    Put32(out, 1);
    Put32(out, kItspHeaderSize);
    Put32(out, 0x0A);
    Put32(out, kChunkSize);
    Put32(out, kDensity);
    Put32(out, 1);           // depth: listing chunks only
    Put32(out, 0xFFFFFFFFu); // no root index chunk
    Put32(out, 0);           // first listing chunk
    Put32(out, 0);           // last listing chunk
    Put32(out, 0xFFFFFFFFu);
    Put32(out, 1); // directory chunks
    Put32(out, kJapanese);
    PutBytes(out, kItspGuid, 16);
    Put32(out, kItspHeaderSize);
    for (int i = 0; i < 3; ++i) {
        Put32(out, 0xFFFFFFFFu);
    }
    out.insert(out.end(), chunk.begin(), chunk.end());
    out.insert(out.end(), content.begin(), content.end());
    return out;
}

bool MakeTroubleshootingDocument(const std::string& sourceDir, std::vector<uint8_t>& out, std::string& error)
{
    const fs::path folder = fs::path(sourceDir) / "help" / "troubleshooting";
    std::string index;
    if (!ReadText(folder / "index.htm", index)) {
        error = (folder / "index.htm").string() + ": cannot read";
        return false;
    }
    // index.htm leads the contents list, and its title becomes the title of the whole document.
    std::vector<std::string> order = {"index.htm"};
    for (const std::string& name : LinkedPages(index)) {
        if (std::find(order.begin(), order.end(), name) == order.end()) {
            order.push_back(name);
        }
    }
    std::vector<std::string> others;
    std::error_code ec;
    // Pages that index.htm does not link are still included, after the linked ones. With ec, a
    // folder that cannot be opened gives an empty range instead of an exception.
    for (const auto& e : fs::directory_iterator(folder, ec)) {
        const std::string name = e.path().filename().string();
        if (e.path().extension() == ".htm" && std::find(order.begin(), order.end(), name) == order.end()) {
            others.push_back(name);
        }
    }
    // Directory iteration has no fixed order, so sorting keeps the output the same from build to
    // build.
    std::sort(others.begin(), others.end());
    order.insert(order.end(), others.begin(), others.end());

    std::vector<HelpDocumentFile> files;
    std::string contents = "<!DOCTYPE HTML PUBLIC \"-//IETF//DTD HTML//EN\">\n<HTML><HEAD><meta "
                           "http-equiv=\"Content-Type\" content=\"text/html; charset=Shift_JIS\"></HEAD><BODY>\n"
                           "<OBJECT type=\"text/site properties\"></OBJECT>\n<UL>\n";
    std::string documentTitle;
    for (const std::string& name : order) {
        std::string page;
        if (!ReadText(folder / name, page)) {
            error = (folder / name).string() + ": cannot read (linked from index.htm)";
            return false;
        }
        std::string sjis;
        if (!ConvertPage(page, sjis)) {
            error = (folder / name).string() + ": a character has no Shift-JIS form";
            return false;
        }
        // The title is taken from the converted page, so the contents list is already in Shift-JIS
        // and is stored below without another conversion.
        const std::string title = TitleOf(sjis);
        if (title.empty()) {
            error = (folder / name).string() + ": the page has no title";
            return false;
        }
        if (documentTitle.empty()) {
            documentTitle = title;
        }
        contents += "<LI><OBJECT type=\"text/sitemap\"><param name=\"Name\" value=\"" + title +
                    "\"><param name=\"Local\" value=\"" + name + "\"></OBJECT>\n";
        files.push_back({"/" + name, Bytes(sjis)});
    }
    contents += "</UL>\n</BODY></HTML>\n";
    files.push_back({"/contents.hhc", Bytes(contents)});
    out = BuildHelpDocument(std::move(files), "index.htm", "contents.hhc", documentTitle);
    // An empty result can only mean the directory overflowed its chunk, since a finished document
    // always holds its headers.
    if (out.empty()) {
        error = folder.string() + ": too many pages for one directory chunk";
        return false;
    }
    return true;
}

} // namespace qvtool
