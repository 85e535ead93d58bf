// msgc: compiles UTF-8 message sources into the message files QVUMSGnn.QVU.
//   msgc OUTPUT_FOLDER SOURCE...
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <string>

#include <iconv.h>

#include "tools/msgc/msgc.h"

namespace {

// Converts the whole text in one iconv call and closes the descriptor before testing the result,
// so neither outcome leaks it. iconv returns -1 both for malformed or cut-off UTF-8 and for a
// character without a CP932 code, which is why the caller's message names both.
bool ToShiftJis(const std::string& utf8, std::string& sjis)
{
    iconv_t cd = iconv_open("CP932", "UTF-8");
    if (cd == iconv_t(-1)) {
        return false;
    }
    // Two bytes per input byte is more than CP932 needs, and the slack keeps the buffer non-empty
    // for an empty file. The resize below cuts off what iconv left unused.
    sjis.assign(utf8.size() * 2 + 16, '\0');
    char* in = const_cast<char*>(utf8.data());
    size_t inLeft = utf8.size();
    char* out = sjis.data();
    size_t outLeft = sjis.size();
    size_t r = iconv(cd, &in, &inLeft, &out, &outLeft);
    iconv_close(cd);
    if (r == size_t(-1)) {
        return false;
    }
    sjis.resize(sjis.size() - outLeft);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::cerr << "usage: msgc OUTPUT_FOLDER SOURCE...\n";
        return 2;
    }
    // Gathers the messages of all sources before anything is written, so a compile error in the
    // last source leaves the output folder untouched.
    std::map<int, msgc::ByteCode> all;
    for (int i = 2; i < argc; ++i) {
        std::ifstream in(argv[i], std::ios::binary);
        if (!in) {
            std::cerr << argv[i] << ": cannot open\n";
            return 1;
        }
        std::string utf8((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::string sjis;
        if (!ToShiftJis(utf8, sjis)) {
            std::cerr << argv[i] << ": not UTF-8, or a character Shift-JIS cannot hold\n";
            return 1;
        }
        std::map<int, msgc::ByteCode> entries;
        std::string error;
        if (!msgc::CompileMessageSource(sjis, entries, error)) {
            std::cerr << argv[i] << ": " << error << "\n";
            return 1;
        }
        for (auto& [id, code] : entries) {
            // emplace refuses an id already present, which catches duplicates across sources;
            // those within one source are reported by CompileMessageSource.
            if (!all.emplace(id, std::move(code)).second) {
                std::cerr << argv[i] << ": message " << id << " is defined in an earlier source too\n";
                return 1;
            }
        }
    }
    std::map<int, std::vector<uint8_t>> files;
    std::string error;
    if (!msgc::BuildMessageFiles(all, files, error)) {
        std::cerr << error << "\n";
        return 1;
    }
    for (const auto& [fileId, bytes] : files) {
        std::string path = std::string(argv[1]) + "/" + msgc::MessageFileName(fileId);
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        // A failed open is caught here too, because the stream keeps its error state through the
        // write.
        if (!out) {
            std::cerr << path << ": cannot write\n";
            return 1;
        }
    }
    return 0;
}
