#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// Whole-file reads and replacing writes for the game's own files (scenarios, system data, save
// slots). A replacing write goes to "<path>.tmp" and is renamed over the old file only once
// complete, so a failed write never costs the previous file.

// False with *error set (the host's error number) when the file cannot be opened or read.
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& out, int* error);
// False with *error set; the old file, if any, is then unchanged.
bool WriteFileReplacing(const std::string& path, std::span<const uint8_t> data, int* error);

// Tests: the next replacing write fails after writing this many bytes (-1: never).
void FailNextWriteAfterForTests(int64_t bytes);
