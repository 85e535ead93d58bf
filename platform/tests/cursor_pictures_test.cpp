// The program's cursor pictures: the file's form, what a damaged file gives, and the cursors the
// shell shows once the pictures are read.
#include "platform/cursor_pictures.h"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "host/headless/headless.h"
#include "platform/main_window.h"

namespace {

// Fills the whole picture with one colour, so the pixel count is width times height: 24 by 16
// gives 384 values. Both factors are widened to size_t before the product.
CursorPicture Plain(int resource, int w, int h, int hotX, int hotY, uint32_t colour)
{
    CursorPicture p;
    p.resource = resource;
    p.width = w;
    p.height = h;
    p.hotX = hotX;
    p.hotY = hotY;
    p.pixels.assign(size_t(w) * size_t(h), colour);
    return p;
}

TEST(CursorPicturesTest, TheFileReadsBackAndADamagedOneGivesNothing)
{
    // The second picture has unequal width, height and hot spot values, so a reader that swaps two
    // fields or loses its place after the first picture's pixels fails the checks below.
    const std::vector<CursorPicture> written = {Plain(129, 32, 32, 1, 1, 0xFFFFFFFF),
                                                Plain(138, 24, 16, 12, 8, 0x80C02020)};
    const std::vector<uint8_t> bytes = WriteCursorFile(written);
    std::vector<CursorPicture> read;
    ASSERT_TRUE(ParseCursorFile(bytes.data(), bytes.size(), read));
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[1].resource, 138);
    EXPECT_EQ(read[1].width, 24);
    EXPECT_EQ(read[1].hotY, 8);
    EXPECT_EQ(read[1].pixels, written[1].pixels);

    struct Damage {
        const char* what;
        size_t at; // byte changed, or the length cut to
        int value; // -1: cut
    };
    // The offsets follow the file's form: magic at 0, version at 4, count at 8, first picture
    // record at 12. Inside the record the width is at 4 and the hot spot at 8, so 40 there lies
    // outside a 32 by 32 picture.
    constexpr Damage kDamages[] = {
        {"magic", 0, 'X'},
        {"version", 4, 2},
        {"count beyond the limit", 8, 200},
        {"a hot spot outside the picture", 12 + 8, 40},
        {"a zero width", 12 + 4, 0},
        {"pixels cut short", 0, -1},
    };
    for (const Damage& d : kDamages) {
        std::vector<uint8_t> bad = bytes;
        if (d.value < 0) {
            bad.resize(bad.size() - 4);
        } else {
            bad[d.at] = uint8_t(d.value);
        }
        // The leftover entry makes the empty check mean something: a failed parse must clear the
        // caller's list, not just leave it alone.
        read.push_back(CursorPicture{});
        EXPECT_FALSE(ParseCursorFile(bad.data(), bad.size(), read)) << d.what;
        EXPECT_TRUE(read.empty()) << d.what;
    }
    EXPECT_FALSE(ParseCursorFile(nullptr, 0, read));
}

TEST(CursorPicturesTest, TheShellShowsThePictureOfAResourceAndTheSystemShapeWithout)
{
    host::headless::Reset();
    const std::filesystem::path path = std::filesystem::temp_directory_path() / "qv_cursor_pictures_test.qvu";
    {
        // The inner block ends the stream's life, which flushes and closes the file before it is
        // loaded.
        const std::vector<uint8_t> bytes = WriteCursorFile({Plain(135, 32, 32, 1, 1, 0xFF2060C0)});
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    EXPECT_EQ(LoadCursorPictures("/nowhere/CURSOR.QVU"), 0);
    ASSERT_EQ(LoadCursorPictures(path.string().c_str()), 1);
    std::filesystem::remove(path);
    ASSERT_NE(GetPictureCursor(135), nullptr);
    EXPECT_EQ(GetPictureCursor(136), nullptr);

    SetCursorByIndex(3); // resource 135
    // This is a reference, so the later checks see the current cursor without asking again; the
    // change count is copied into an int to have a fixed value to compare with.
    const host::headless::ShownCursor& shown = host::headless::GetShownCursor();
    EXPECT_GE(shown.image, 0);
    EXPECT_EQ(shown.width, 32);
    EXPECT_EQ(shown.hotX, 1);
    const int changes = shown.changes;
    SetCursorByIndex(3);
    EXPECT_EQ(shown.changes, changes) << "the same cursor again tells the desktop nothing";
    SetCursorByIndex(4); // resource 136: no picture, the system's shape
    EXPECT_EQ(shown.image, -1);
    EXPECT_EQ(shown.systemId, host::IDC_IBEAM);
    EXPECT_EQ(shown.changes, changes + 1);
}

} // namespace
