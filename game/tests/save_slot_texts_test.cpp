// The save dialog's slot pages, buttons and summary texts over slot files written here.
#include "game/save_slot_texts.h"

#include <cstring>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "game/save_file.h"
#include "game/tests/game_fixture.h"
#include "world/game_data.h"

namespace {

namespace fs = std::filesystem;

// Starts each test from an empty slot table, so no entry or last saved slot from an earlier test
// can choose the page or the latest mark.
class SaveSlotTextsTest : public GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        ResetSaveSlots();
    }
};

TEST_F(SaveSlotTextsTest, WithoutSavesTheDialogOpensOnTheFirstPageWithBareNumbers)
{
    EXPECT_EQ(EnumerateSaveSlots(), 0);
    EXPECT_EQ(GetSaveDialogStartPage(), 0);
    SaveSlotButtonTexts texts;
    // Slot indexes count from 0 and the button shows index + 1, padded to two places. An empty
    // slot leaves the other texts empty, not unset.
    FormatSaveSlotButton(&texts, 0);
    EXPECT_STREQ(texts.number, " 1");
    EXPECT_STREQ(texts.ruler, "");
    EXPECT_STREQ(texts.written, "");
    EXPECT_STREQ(texts.latest, "");
}

TEST_F(SaveSlotTextsTest, TheNewestSaveChoosesThePageAndIsMarkedLatest)
{
    ASSERT_EQ(SaveSlotWithComment(2, "abc"), 1);
    ASSERT_EQ(SaveSlotWithComment(16, "def"), 1);
    // The slot shown as 17 is the newer file.
    const auto now = fs::last_write_time(SavePath(MakeSaveSlotName(16)));
    using Duration = fs::file_time_type::duration;
    // One second in ticks of the file clock: with a period of 1/1000000000 this is 1000000000
    // ticks.
    const Duration second(Duration::period::den / Duration::period::num);
    // The table keeps the old dates until the next enumeration, so the time has to be changed
    // first.
    fs::last_write_time(SavePath(MakeSaveSlotName(2)), now - 3600 * second);
    ASSERT_EQ(EnumerateSaveSlots(), 2);
    // Five slots to a page, counted from 0: 16 / 5 = 3, whose label runs from 3 x 5 + 1 = 16 to
    // 20.
    EXPECT_EQ(GetSaveDialogStartPage(), 3);
    char label[32];
    FormatSavePageLabel(label, int(sizeof(label)), 3);
    EXPECT_STREQ(label, "16～20");
    SaveSlotButtonTexts texts;
    FormatSaveSlotButton(&texts, 16);
    EXPECT_STREQ(texts.number, "17");
    EXPECT_STREQ(texts.latest, "最新");
    EXPECT_EQ(std::strlen(texts.written), 16u) << texts.written; // "yyyy/mm/dd hh:mm"
    FormatSaveSlotButton(&texts, 2);
    EXPECT_STREQ(texts.latest, "");
    const SaveFileHeader& header = GetSaveSlotEntry(2).header;
    EXPECT_STREQ(header.GetComment(), "abc") << "the comment reaches the slot's header";
}

TEST_F(SaveSlotTextsTest, PagesLabelsPlayTimesAndDifficulty)
{
    char text[64];
    FormatSavePageLabel(text, int(sizeof(text)), 0);
    EXPECT_STREQ(text, " 1～ 5");
    FormatSavePageLabel(text, int(sizeof(text)), 5);
    EXPECT_STREQ(text, "26～30");
    // Stepping stops at pages 0 and 5 and does not wrap around.
    EXPECT_EQ(StepSavePage(5, 1), 5) << "right on page 6 keeps page 6";
    EXPECT_EQ(StepSavePage(0, -1), 0);
    EXPECT_EQ(StepSavePage(2, 1), 3);
    FormatSavePlayTime(text, int(sizeof(text)), 3725);
    // 3725 = 1 x 3600 + 2 x 60 + 5.
    EXPECT_STREQ(text, "001:02:05");
    SaveFileHeader header;
    // The signed 3-bit field modulo 3: 3 is 0 again, -1 (7) is 2.
    const char* const words[8] = {"初級", "中級", "上級", "初級", "上級", "初級", "中級", "上級"};
    for (uint32_t field = 0; field < 8; ++field) {
        // The sixteen bits below the field are all set, so the test fails if the months leak into
        // the difficulty. Field 4 reads as -4, which modulo 3 is 2.
        header.SetWord(kSaveHdrGameWord, field << 16 | 0x0000FFFFu);
        EXPECT_STREQ(GetSaveDifficultyWord(header), words[field]) << field;
    }
    header.SetWord(kSaveHdrScenario, 3);
    // Month index 4 is shown as month 5.
    header.SetWord(kSaveHdrDateWord, 205u << 10 | 4u << 22);
    header.SetText(kSaveHdrTitle, "T", 21);
    FormatSaveSummaryLine(text, int(sizeof(text)), header);
    // The title is padded to 16, then three spaces and the empty text.
    EXPECT_EQ(std::string(text), " 3   205年 5月   T" + std::string(15 + 3, ' '));
}

} // namespace
