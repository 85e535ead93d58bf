#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace qvtool {

// One compiled event file pair: the header ("SEH") and the scrambled script blocks ("SES").
struct EventFileImage {
    uint32_t id = 0;
    std::string baseName; // "ECF00000"
    std::vector<uint8_t> header;
    std::vector<uint8_t> scripts;
};

// Compiles one readable event source (UTF-8, see data/events/README.md) into its file pair. A
// line that does not compile is refused with the source's name and line number.
// sjisSource: the texts are Shift-JIS already (the tests' own literals).
bool CompileEventSource(const std::string& text, const std::string& sourceName, EventFileImage& out, std::string& error,
                        bool sjisSource = false);

// One block of script statements (no "end"), for the interpreter's tests: the words of the block
// with its end word.
bool CompileEventBlock(const std::string& text, std::vector<uint32_t>& words, std::string& error,
                       bool sjisSource = false);

// Every data/events/*.evs, keyed by the output file name ("event/ECF00000.SEH").
bool MakeEventFiles(const std::string& sourceDir, std::map<std::string, std::vector<uint8_t>>& files,
                    std::string& error);

// The writers, shared by the compiler and the readers' tests.
struct EventRecordSource {
    int trigger = 3;
    uint16_t flags = 0;
    uint32_t scriptIndex = 0;
    uint32_t flagIndex = 0xFFFFFF;
    uint32_t chapter = 0;
    std::vector<uint32_t> condition, second, result; // each with its end word
};
std::vector<uint8_t> BuildEventHeader(uint32_t id, const std::vector<EventRecordSource>& records,
                                      const std::vector<uint32_t>& numbers, uint32_t highestNumber,
                                      uint32_t highestFlagA, uint32_t highestChapter);
std::vector<uint8_t> BuildEventScripts(uint32_t id, const std::vector<std::vector<uint32_t>>& blocks);

} // namespace qvtool
