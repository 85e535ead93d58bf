#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace qvtool {

// One file of a compiled help document: its path inside the document ("/index.htm") and bytes.
struct HelpDocumentFile {
    std::string name;
    std::vector<uint8_t> bytes;
};

// A compiled help document (ITSF version 3) holding the files uncompressed in content section 0,
// with one directory chunk list and no index chunks; names are sorted as readers expect.
// defaultTopic and title go to the document's system file.
std::vector<uint8_t> BuildHelpDocument(std::vector<HelpDocumentFile> files, const std::string& defaultTopic,
                                       const std::string& contentsFile, const std::string& title);

// The troubleshooting document from data/help/troubleshooting/: every page converted to
// Shift-JIS with its character set declared, and a contents file made from the pages' titles in
// the order index.htm links them. False with error on a missing or unconvertible page.
bool MakeTroubleshootingDocument(const std::string& sourceDir, std::vector<uint8_t>& out, std::string& error);

} // namespace qvtool
