#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// Whole-file reads and replacing writes of the game's own files (scenarios, system data, save
// slots) through the engine's files. A replacing write goes to "<path>.tmp" and is renamed over
// the old file only once complete, so a failed write never costs the previous file.

// False when the file cannot be opened (logged by the open) or read (logged here).
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& out);
// Up to count bytes from the start, and the file's whole size when asked; false when the file
// cannot be opened.
bool ReadFileHead(const std::string& path, uint32_t count, std::vector<uint8_t>& out, uint32_t* fileSize = nullptr);
// False with *error set (the host's error number, or -1 when it has none); the old file, if any,
// is then unchanged.
bool WriteFileReplacing(const std::string& path, std::span<const uint8_t> data, int* error);

// Tests: the next replacing write fails after writing this many bytes (-1: never).
void FailNextWriteAfterForTests(int64_t bytes);

// The names of the files (not folders) in the folder (a path ending in a separator) that match the
// pattern, in the order the host lists them; none when the folder is missing.
std::vector<std::string> ListFileNames(const std::string& folder, const char* pattern);

// Removes the temporary files a save or system-data write killed halfway leaves in the folder
// (names ending in ".tmp"); the files they were to replace are untouched. The count removed.
int RemoveStrayTemporaryFiles(const std::string& folder);
