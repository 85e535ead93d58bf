#pragma once

// Message compiler: readable message sources to the byte code of the message files and to the
// files themselves. The source syntax is described in tools/msgc/README.md.
//
// Sources handed to these functions are Shift-JIS bytes (the CLI converts UTF-8 files first; a
// narrow literal in our C++ already is Shift-JIS).

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace msgc {

using ByteCode = std::vector<uint8_t>;

// One entry body (the text between two "@id" lines, line breaks already removed) to byte code.
// The end statement is appended. False with a message in error.
bool CompileMessageText(std::string_view body, ByteCode& code, std::string& error);

// A whole source: "@id" lines start entries, "#" lines are comments. Entries by message id.
bool CompileMessageSource(std::string_view source, std::map<int, ByteCode>& entries, std::string& error);

// The message table of one file: entry count, offsets, byte code. Entry e of the file is
// entries[e]; missing entries up to the highest get an empty message (the end statement).
std::vector<uint8_t> BuildMessageTable(const std::map<int, ByteCode>& entriesByIndex);

// A table of a single entry with the given byte code, as the event message file holds it.
std::vector<uint8_t> BuildSingleEntryTable(const ByteCode& code);

// The packed container around a payload: 16 header bytes, the symbol table, one entry; packed
// with the engine's packer when asked and smaller, else stored as it is.
std::vector<uint8_t> BuildMessageContainer(const std::vector<uint8_t>& payload, bool pack);

// Splits entries by file (message id / 5000) and builds each file's (packed) container.
// Ids of 150,000 and above are refused.
bool BuildMessageFiles(const std::map<int, ByteCode>& entries, std::map<int, std::vector<uint8_t>>& files,
                       std::string& error);

// "QVUMSGnn.QVU" for a file id 0-99.
std::string MessageFileName(int fileId);

} // namespace msgc
