/*
 * Compares the text helpers with fixed results: the sine lookup, the change to half-width katakana
 * with its character tests, the cut of long error texts and the spectator flag. The cases call
 * free functions directly and share no fixture. The error shower and the spectator flag outlive a
 * case, so the cases that set them put them back.
 */
#include "ui/text/text_utils.h"

#include <cstring>
#include <string>

#include <gtest/gtest.h>

namespace {

TEST(TextUtils, SineLookupCoversTheFourQuadrants)
{
    const int angles[] = {0, 32, 64, 96, 128, 160, 192, 224, 255};
    // A full turn is 256 steps and the results are scaled by 256. Angle 32 is 45 degrees, so 256 *
    // 0.7071 gives 181; angle 255 is one step before a full turn and gives -6.
    const int values[] = {0, 181, 256, 181, 0, -181, -256, -181, -6};
    for (size_t i = 0; i < std::size(angles); ++i) {
        EXPECT_EQ(SineLookup(uint8_t(angles[i])), values[i]) << "angle " << angles[i];
    }
}

TEST(TextUtils, ToHalfWidthKatakana)
{
    struct Case {
        const char* text;
        int size;
        const char* expected;
    };
    const Case cases[] = {
        {"ガンバ", 32, "ｶﾞﾝﾊﾞ"}, {"パ", 32, "ﾊﾟ"}, {"ヴ", 32, "ｳﾞ"}, {"アイ漢ウ", 32, "ｱｲ"}, // stops before the kanji
        {"ｱｲｳ", 32, "ｱｲｳ"},      {"アガ", 3, "ｱ"}, // the voiced pair would take the last byte
        {"アイウ", 3, "ｱｲ"},     {"ー", 8, "ｰ"},
    };
    for (const Case& c : cases) {
        char out[32];
        // With no zero byte left in the buffer, the comparison below can only match if the
        // function writes its own terminator.
        std::memset(out, 'Z', sizeof(out));
        EXPECT_EQ(ToHalfWidthKatakana(out, c.size, c.text), 1);
        EXPECT_EQ(std::string(out), std::string(c.expected)) << c.text;
    }
}

TEST(TextUtils, HalfWidthKanaTests)
{
    EXPECT_EQ(IsHalfWidthKanaText(0, ""), 1);
    EXPECT_EQ(IsHalfWidthKanaText(0, "ｱｲｳ"), 1);
    EXPECT_EQ(IsHalfWidthKanaText(0, "ｱa"), 0);
    EXPECT_EQ(IsHalfWidthKanaText(1, "ｱa"), 1);
    EXPECT_EQ(IsHalfWidthVoicedKana("ｶﾞ"), 1);
    EXPECT_EQ(IsHalfWidthVoicedKana("ﾊﾟ"), 1);
    EXPECT_EQ(IsHalfWidthVoicedKana("ｶﾟ"), 0);
    EXPECT_EQ(IsHalfWidthVoicedKana("ｱﾞ"), 0);
    EXPECT_EQ(HasHalfWidthKana(0x8340), 1);   // ァ
    EXPECT_EQ(HasHalfWidthKana(0x838E), 0);   // ヮ
    EXPECT_EQ(HasHalfWidthKana(0x815B), 1);   // ー
    EXPECT_EQ(ToHalfWidthKana(0x8341), 0xB1); // ア
    EXPECT_EQ(ToHalfWidthKana(0x834B), 0xE0); // ガ, the first voiced glyph
    EXPECT_EQ(ToHalfWidthKana(0x837C), 0xF8); // ポ, the last
    EXPECT_EQ(ToHalfWidthKana(0x8394), 0xF9); // ヴ
    EXPECT_EQ(ToHalfWidthKana(0x8390), ' ');  // ヰ
}

TEST(TextUtils, ExecutionErrorTextIsCut)
{
    // Static, so that the lambda can write it without a capture.
    static std::string shown;
    SetExecutionErrorShower([](const char*, const char* text) {
        shown = text;
        return 7;
    });
    std::string longText(1500, 'e');
    EXPECT_EQ(ShowExecutionErrorText(longText.c_str()), 7);
    EXPECT_EQ(shown.size(), 1023u);
    EXPECT_EQ(ShowExecutionError("%s=%d", "code", 12), 7);
    EXPECT_EQ(shown, "code=12");
    SetExecutionErrorShower(nullptr);
    EXPECT_EQ(ShowExecutionErrorText("x"), 1); // the headless box answers OK
}

TEST(TextUtils, SpectatorModeIsAFlag)
{
    WaitForMouseRelease(); // no active window: returns at once
    SetSpectatorMode(1);
    EXPECT_EQ(IsSpectatorMode(), 1);
    // The flag would otherwise stay set for later tests.
    SetSpectatorMode(0);
}

} // namespace
