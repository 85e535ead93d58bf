// The scenario page's list, read from the scenario folder's headers, and its card strip.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "frontend/startup/scenario_selection_dialog.h"
#include "frontend/startup/startup_map.h"
#include "game/game.h"
#include "game/game_options.h"
#include "game/lnk_file.h"
#include "game/tests/game_fixture.h"
#include "host/bytes.h"
#include "ovgl/system.h"
#include "tools/lnk/lnk_writer.h"
#include "ui/widget/str_button.h"

namespace {

class ScenarioListTest : public GameTest {
protected:
    // A scenario file holding only its header: number byte, start year 190 + number, month 3.
    void WriteScenario(const std::string& name, int numberByte, const char* title = "T")
    {
        std::vector<uint8_t> header(kScenarioHeaderSize, 0);
        uint32_t word = uint32_t(numberByte) & 0xFF;
        word |= uint32_t(190 + (numberByte & 0x3F)) << 12 | 2u << 22;
        host::WriteLE32(header.data(), word);
        std::memcpy(header.data() + 4, title, std::min<size_t>(std::strlen(title), 21));
        const LinkChunk chunks[] = {{149, header}, {130, std::vector<uint8_t>(16, 1)}};
        WriteBytes(ModulePath("Scenario/" + name), BuildScenarioContainer(chunks));
    }
    static std::vector<int> Numbers(const std::vector<ScenarioHeader>& headers)
    {
        std::vector<int> numbers;
        for (const ScenarioHeader& h : headers) {
            numbers.push_back(GetScenarioHeaderNumber(h));
        }
        return numbers;
    }
};

TEST_F(ScenarioListTest, TheListIsOrderedByTheNumberByteAndLeavesOutWhatCannotBePlayed)
{
    WriteScenario("Scenario12.dat", 12);
    WriteScenario("Scenario2.dat", 2);
    WriteScenario("Scenario0.dat", 0);                                             // the base scenario: never listed
    WriteScenario("Scenario100.dat", 100);                                         // numbered above 99
    WriteScenario("Scenario5.dat", -3);                                            // a number byte below 1
    WriteScenario("Scenario8.dat", 8);                                             // the bonus scenario, locked
    WriteScenario("Scenario6.txt", 6);                                             // not ".dat"
    WriteScenario("Scenariox.dat", 9);                                             // not named after the pattern
    WriteBytes(ModulePath("Scenario/Scenario4.dat"), std::vector<uint8_t>(10, 0)); // unreadable
    EXPECT_EQ(Numbers(LoadScenarioList()), (std::vector<int>{2, 12}));
    GetGameOptions().SetInt(kOptBonusScenario, 1);
    EXPECT_EQ(Numbers(LoadScenarioList()), (std::vector<int>{2, 8, 12}));
}

TEST_F(ScenarioListTest, AnEmptyFolderGivesAnEmptyList)
{
    EXPECT_TRUE(LoadScenarioList().empty());
}

TEST_F(ScenarioListTest, LinesAreCutToTheTitleFieldAndNeverSplitACharacter)
{
    ScenarioHeader header{};
    host::WriteLE32(header.data(), 3u | 200u << 12 | 4u << 22);
    // 21 bytes of title without a terminator, then the description: the title stops at its field,
    // before the character whose second byte would be the 22nd.
    const char title[] = "あいうえおかきくけこX"; // 20 bytes of kana, then one more
    std::memcpy(header.data() + 4, title, 21);
    std::memcpy(header.data() + 25, "説明", 5);
    char line[64];
    FormatScenarioHeaderLine(header, "%3d年%2d月  %s", line, int(sizeof line));
    EXPECT_STREQ(line, "200年 5月  あいうえおかきくけこX");
    std::memcpy(header.data() + 4, "ああああああああああ\x82", 21); // a lead byte in the last place
    FormatScenarioHeaderLine(header, "%3d年%2d月  %s", line, int(sizeof line));
    EXPECT_STREQ(line, "200年 5月  ああああああああああ");
    char description[8];
    CopyScenarioDescription(header, description, int(sizeof description));
    EXPECT_STREQ(description, "説明");
    CopyScenarioDescription(header, description, 4);
    EXPECT_STREQ(description, "説") << "cut to the buffer at a character";
}

TEST_F(ScenarioListTest, TenScenariosScrollSevenCardsUntilTheLastIsShown)
{
    CStartupScenarioView view;
    view.m_headers.resize(10);
    for (int i = 0; i < 10; ++i) {
        view.m_headers[size_t(i)][0] = uint8_t(i + 1);
    }
    view.m_shownCount = 7;
    view.m_selected = 2;
    for (int expected : {1, 2, 3, 3}) {
        view.ScrollCards(1);
        EXPECT_EQ(view.m_firstShown, expected);
        EXPECT_EQ(view.m_selected, -1) << "scrolling clears the choice";
    }
    view.ScrollCards(-1);
    EXPECT_EQ(view.m_firstShown, 2);
    view.Preview(6, 1);
    EXPECT_EQ(view.GetSelectedScenarioNumber(), 9) << "card 6 over first 2 is header 8";
    view.Preview(7, 1);
    EXPECT_EQ(view.m_previewed, -1) << "no card 7";
    view.m_headers.resize(7);
    view.m_firstShown = 0;
    view.ScrollCards(1);
    EXPECT_EQ(view.m_firstShown, 0) << "seven scenarios never scroll";
}

// In the smallest layout the map reaches over the tops of the first cards: the strip is drawn
// above it (at the map's level the map covered the cards' dates and titles).
TEST_F(ScenarioListTest, TheCardsLieAboveTheStartUpMap)
{
    WriteScenario("Scenario1.dat", 1);
    WriteScenario("Scenario2.dat", 2);
    CStartupScenarioView view;
    constexpr uint32_t kViewPriority = 100;
    view.Create(ovgl::GetRootAllocator(), 0, 4096, kViewPriority, Rect{0, 0, 1280, 720}, nullptr);
    ASSERT_EQ(view.m_shownCount, 2);
    // The map stands at its owner's priority plus one, its owner being the view's plus one.
    const uint32_t mapPriority = view.m_map != nullptr ? view.m_map->m_priority : kViewPriority + 2;
    for (int i = 0; i < 2; ++i) {
        ASSERT_NE(view.m_cards[i], nullptr);
        EXPECT_GT(view.m_cards[i]->m_priority, mapPriority + 1) << "card " << i << " over the map and its cities";
    }
    view.ReleaseSprite();
}

} // namespace
