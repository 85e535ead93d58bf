#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The cursor pictures of the program folder (DATA\CURSOR.QVU), by cursor resource id: the arrow
// 129, the battle's shapes 134 to 138 and the move cursor 139. The file: "QVCR", version 1, the count, then for each
// picture its resource id (32 bits), width, height, hot spot x and y (16 bits each) and width x
// height 0xAARRGGBB pixels, rows top-down; every number little-endian.
constexpr char kCursorFileName[] = "CURSOR.QVU";
constexpr uint32_t kCursorFileVersion = 1;
constexpr int kMaxCursorSide = 64;
constexpr int kMaxCursorPictures = 16;

struct CursorPicture {
    int resource = 0;
    int width = 0, height = 0, hotX = 0, hotY = 0;
    std::vector<uint32_t> pixels;
};

// The pictures of a file's bytes; false (and nothing) for a damaged file.
bool ParseCursorFile(const uint8_t* bytes, size_t size, std::vector<CursorPicture>& out);
std::vector<uint8_t> WriteCursorFile(const std::vector<CursorPicture>& pictures);

namespace host {
struct Cursor;
}
// The host cursor made from the picture of a resource; none when the program has no picture for
// it (the caller shows the system's shape). The file is read at the first call that finds it.
host::Cursor* GetPictureCursor(int resource);
// Reads the pictures of a file in place of the program folder's (tests); 0 when it is missing or
// damaged, and the program then has none.
int LoadCursorPictures(const char* path);
