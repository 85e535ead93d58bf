// The link-text markup, the help topic tables and the help browser: parsing and hit tests over
// small texts, the browser's index and history without a display, and a topic followed through
// two links and back over the default data's glossary.
#include <algorithm>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/tests/game_fixture.h"
#include "host/clock.h"
#include "host/headless/headless.h"
#include "host/process.h"
#include "info/help_dialog.h"
#include "info/help_topics.h"
#include "info/link_text.h"
#include "info/tests/info_fixture.h"
#include "ovgl/system.h"
#include "platform/frame_step.h"
#include "ui/message/message_file.h"
#include "ui/message/message_file_access.h"
#include "ui/message/message_interpreter.h"
#include "ui/message/message_request.h"
#include "ui/tests/scripted_ui_port.h"
#include "ui/view/view_event.h"
#include "ui/widget/str_button.h"

namespace {

// Checks the help system from its markup parser up to the open browser window. Link texts are
// parsed into segments whose position, size and link id are compared and hit-tested. The topic
// tables are then checked for tree shape, message ranges and link targets. The browser is driven
// first without a window, through its index rows and history, and then opened over the glossary's
// real messages, where hovering and clicking a segment leads through GetHelpLinkTopic to the next
// topic. The display tests need the message manager loaded and installed before a dialog opens.
struct Seg {
    int flag, number, offset, length, x, y, width, id;
};

// The segment count is compared in full, while the fields are compared just for the segments
// listed here. That lets the overflowing case name its first two segments and leave out the rest.
struct ParseCase {
    const char* name;
    std::string text;
    int result;
    std::vector<Seg> segments; // the first ones; all when result is 1
    int segmentCount;
};

// Returns the opening marker of a link. The parser wants exactly eight decimal digits after it;
// the shown text follows, and kEnd closes the link.
std::string Link(const char* digits)
{
    return std::string("\x1C[\x1CI") + digits;
}
const std::string kEnd = "\x1C]";

const ParseCase kParseCases[] = {
    {"three letters", "abc", 1, {{0, -1, 0, 3, 0, 0, 30, 0}}, 1},
    {"a line break ends the segment", "ab\ncd", 1, {{0, -1, 0, 3, 0, 0, 20, 0}, {0, -1, 3, 2, 0, 24, 20, 0}}, 2},
    {"a link over two lines",
     Link("00000042") + "ab\ncd" + kEnd + "ef",
     1,
     {{1, 1, 0, 3, 0, 0, 20, 42}, {1, 1, 3, 2, 0, 24, 20, 42}, {0, -1, 5, 2, 20, 24, 20, 42}},
     3},
    {"the second link is number 2 whatever its id",
     "x" + Link("00000007") + "y" + kEnd + "z" + Link("00000003") + "w" + kEnd,
     1,
     {{0, -1, 0, 1, 0, 0, 10, 0}, {1, 1, 1, 1, 10, 0, 10, 7}, {0, -1, 2, 1, 20, 0, 10, 7}, {1, 2, 3, 1, 30, 0, 10, 3}},
     4},
    {"eight zeros are id 0, leading zeros change nothing",
     Link("00000000") + "a" + kEnd + Link("00001020") + "b" + kEnd,
     1,
     {{1, 1, 0, 1, 0, 0, 10, 0}, {1, 2, 1, 1, 10, 0, 10, 1020}},
     2},
    {"a two-digit escape takes no width", "\x1B[12xab", 1, {{0, -1, 0, 7, 0, 0, 20, 0}}, 1},
    {"a three-digit escape is six ordinary bytes", "\x1B[123xab", 1, {{0, -1, 0, 8, 0, 0, 80, 0}}, 1},
    {"a double-byte character is 20 wide", "漢a", 1, {{0, -1, 0, 3, 0, 0, 30, 0}}, 1},
    {"a link without its end stays a link", Link("00000005") + "ab", 1, {{1, 1, 0, 2, 0, 0, 20, 5}}, 1},
    {"seven digits and a letter are no link start: the table fills with empty segments",
     "ab" + std::string("\x1C[\x1CI0000001x") + "cd",
     0,
     {{0, -1, 0, 2, 0, 0, 20, 0}, {0, -1, 2, 0, 20, 0, 0, 0}},
     CLinkTextMgr::kSegmentCapacity},
};

class LinkTextTest : public GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        // The buffers come from the engine's root allocator, so this has to follow the base SetUp.
        ASSERT_EQ(m_text.Init(ovgl::GetRootAllocator()), 1);
    }
    void TearDown() override
    {
        m_text.Free(); // before the engine's allocators go
        GameTest::TearDown();
    }
    CLinkTextMgr m_text;
};

TEST_F(LinkTextTest, ParseGivesTheSegmentsOfEachConstruct)
{
    // One manager parses the cases in turn, so a segment or link number left over from the
    // previous text would show up as a failure here.
    for (const ParseCase& c : kParseCases) {
        EXPECT_EQ(m_text.Parse(c.text.c_str()), c.result) << c.name;
        // Stops the test on a wrong count, because the loop below dereferences the segments by
        // index.
        ASSERT_EQ(m_text.GetSegmentCount(), c.segmentCount) << c.name;
        for (size_t i = 0; i < c.segments.size(); ++i) {
            const LinkSegment* s = m_text.GetSegment(int(i));
            const Seg& e = c.segments[i];
            EXPECT_EQ((std::vector<int>{s->linkFlag, s->linkNumber, s->outputOffset, s->outputLength, s->x, s->y,
                                        s->width, s->height}),
                      (std::vector<int>{e.flag, e.number, e.offset, e.length, e.x, e.y, e.width, 24}))
                << c.name << ", segment " << i;
            // A plain segment after a link can still hold that link's id, as the table's "z" after
            // link 7 does, so the id means something only when linkFlag is 1.
            if (e.flag == 1) {
                EXPECT_EQ(s->linkId, e.id) << c.name << ", segment " << i;
            }
        }
    }
}

TEST_F(LinkTextTest, MarkupBytesStayOutOfTheOutputAndEscapesStayIn)
{
    // The link markers are consumed by the parser, but the 0x1B escape is copied through, so
    // output offsets and lengths count its bytes although it has no width.
    ASSERT_EQ(m_text.Parse((Link("00000001") + "ab" + kEnd + "\x1B[5xc").c_str()), 1);
    EXPECT_STREQ(m_text.GetOutput(), "ab\x1B[5xc");
}

TEST_F(LinkTextTest, TheDisplayTextIsBoundedByItsBuffer)
{
    const std::string longText(3000, 'a');
    // Text that does not fit gives result 0, yet the part before the limit stays usable. One byte
    // of the capacity goes to the terminating zero.
    EXPECT_EQ(m_text.Parse(longText.c_str()), 0);
    EXPECT_EQ(m_text.GetOutputLength(), CLinkTextMgr::kOutputCapacity - 1);
    EXPECT_EQ(std::string(m_text.GetOutput()), longText.substr(0, CLinkTextMgr::kOutputCapacity - 1));
    ASSERT_EQ(m_text.GetSegmentCount(), 1); // what fitted is kept and drawn
    EXPECT_EQ(m_text.GetSegment(0)->outputLength, CLinkTextMgr::kOutputCapacity - 1);
}

TEST_F(LinkTextTest, HitTestIncludesTheEdgesAndHighlightsEveryLineOfTheLink)
{
    ASSERT_EQ(m_text.Parse(("xx" + Link("00000009") + "ab\ncd" + kEnd).c_str()), 1);
    // The link's first line is x 20..40, y 0..24; its second x 0..20, y 24..48.
    struct Point {
        int x, y;
        int hovered;
    };
    // The first three points lie exactly on corners: (40, 24) ends the first line, (20, 0) begins
    // it and (0, 48) is the lower left of the second. (41, 10) is one pixel too far right, and (5,
    // 10) falls on the plain "xx".
    const Point points[] = {{40, 24, 1}, {20, 0, 1}, {0, 48, 1}, {41, 10, -1}, {5, 10, -1}};
    for (const Point& p : points) {
        const LinkSegment* hit = m_text.HitTest(p.x, p.y);
        // The hovered link is kept by its number within the text, here 1, and not by its id 9.
        // That way both lines of a broken link share one highlight, and a miss sets it to -1.
        EXPECT_EQ(m_text.m_hoveredLink, p.hovered) << p.x << "," << p.y;
        EXPECT_EQ(hit != nullptr, p.hovered != -1) << p.x << "," << p.y;
        if (hit != nullptr) {
            EXPECT_EQ(hit->linkId, 9);
        }
    }
    m_text.SetScrollY(24); // the second line now lies at y 0..24
    // The scroll offset is added to the point: (10, 0) becomes y 24, inside the second line's x
    // 0..20. Unscrolled, the same point would lie on the plain "xx".
    EXPECT_NE(m_text.HitTest(10, 0), nullptr);
    m_text.Clear(); // keeps the hovered link for its owner to reset
    EXPECT_EQ(m_text.m_hoveredLink, 1);
}

TEST_F(LinkTextTest, WithoutBuffersParseFailsAndNothingIsWritten)
{
    CLinkTextMgr none;
    EXPECT_EQ(none.Init(nullptr), 0);
    EXPECT_EQ(none.Parse("abc"), 0);
    EXPECT_EQ(none.GetSegmentCount(), 0);
    EXPECT_STREQ(none.GetOutput(), "");
    // An empty text succeeds even without buffers, since there is nothing to store.
    EXPECT_EQ(none.Parse(""), 1);
}

TEST(HelpTopicTableTest, TheCallersTopicsAndTheFixedLinksAreWhereTheGameOpensThem)
{
    EXPECT_STREQ(kHelpTopics[kHelpIndexRoot].title, "");
    EXPECT_EQ(kHelpTopics[kHelpIndexRoot].messageId, -1);
    const std::pair<int, const char*> opened[] = {
        {298, "オンライン対戦"}, {478, "戦闘画面"}, {562, "配属"}, {359, "建設（全般）"}, {693, "ロード"}};
    for (const auto& [topic, title] : opened) {
        EXPECT_STREQ(kHelpTopics[topic].title, title) << topic;
    }
    // Link ids 0 to 9 go to these hand-picked topics; the index entries follow from id 10 on.
    const int fixed[] = {693, 462, 298, 442, 446, 441, 456, 443, 444, 393};
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(GetHelpLinkTopic(i), fixed[i]);
    }
    // Ids 573 and -1 give the same topic as id 0, so the result can still index kHelpTopics.
    EXPECT_EQ(GetHelpLinkTopic(573), fixed[0]);
    EXPECT_EQ(GetHelpLinkTopic(-1), fixed[0]);
}

TEST(HelpTopicTableTest, TheTreesAreWellFormedAndTheirMessagesStayInTheHelpRange)
{
    std::set<int> messages;
    int rowHeadings = 0;
    for (int t = 0; t < kHelpTopicCount; ++t) {
        EXPECT_EQ(kHelpTopics[t].number, t);
        const int parent = GetHelpTopicParent(t);
        // The table holds two trees, one rooted at topic 0 and one at kHelpIndexRoot. The roots
        // have no parent and are left out of the checks below.
        if (t == 0 || t == kHelpIndexRoot) {
            EXPECT_EQ(parent, -1) << t;
            continue;
        }
        // The lower bound keeps a parent inside its own tree. Together with parent < t below, it
        // means that climbing from a topic moves to smaller numbers and ends at the root.
        ASSERT_GE(parent, t < kHelpIndexRoot ? 0 : kHelpIndexRoot) << t;
        EXPECT_LT(parent, t) << "members follow their heading";
        EXPECT_TRUE(IsHelpHeading(parent)) << t;
        rowHeadings += parent == kHelpIndexRoot ? 1 : 0;
        if (!IsHelpHeading(t)) {
            const int id = kHelpTopics[t].messageId;
            // The two trees use separate message ranges that meet between 20578 and 20579: index
            // texts lie below, battle texts above.
            EXPECT_GE(id, t < kHelpIndexRoot ? 20579 : kHelpFirstMessage) << t;
            EXPECT_LE(id, t < kHelpIndexRoot ? kHelpLastMessage : 20578) << t;
            // insert reports false for an id already in the set, so two topics sharing one message
            // fail here.
            EXPECT_TRUE(messages.insert(id).second) << "message " << id << " used twice";
        }
    }
    EXPECT_EQ(rowHeadings, 9);
    for (int linkId = 0; linkId < kHelpLinkCount; ++linkId) {
        EXPECT_LT(GetHelpLinkTopic(linkId), kHelpTopicCount);
        EXPECT_GE(GetHelpLinkTopic(linkId), 0);
    }
}

TEST(HelpTopicTableTest, ItemTextsStopBeforeTheHelpTexts)
{
    EXPECT_EQ(ItemTextMessageId(0), 20000);
    // Item texts are numbered 20000 plus the item, and 183 is the last item that has one.
    EXPECT_EQ(ItemTextMessageId(183), 20183);
    EXPECT_EQ(ItemTextMessageId(184), -1) << "would be the first help text";
    EXPECT_EQ(ItemTextMessageId(299), -1);
    EXPECT_EQ(ItemTextMessageId(-1), -1);
}

TEST(HelpLinesTest, AClosingLineFeedStartsNoLine)
{
    struct Case {
        const char* text;
        std::vector<int> starts;
    };
    // In "ab\n\n" the first line feed starts a line at offset 3, and the second is the text's last
    // byte and starts none, giving {0, 3}. A carriage return splits like a line feed, and an empty
    // text still has one line.
    const Case cases[] = {
        {"", {0}}, {"ab", {0}}, {"ab\n", {0}}, {"ab\n\n", {0, 3}}, {"ab\ncd", {0, 3}}, {"ab\rcd\n", {0, 3}},
    };
    for (const Case& c : cases) {
        ScrollRowRecord rows[8];
        const uint32_t n = SplitHelpLines(c.text, rows, 8);
        std::vector<int> starts;
        for (uint32_t i = 0; i < n; ++i) {
            // The first word of a row record is the byte offset at which its line starts.
            starts.push_back(rows[i].words[0]);
        }
        EXPECT_EQ(starts, c.starts) << "\"" << c.text << "\"";
    }
    // 300 line feeds make 300 lines, the closing one starting none. The count must stop at the
    // size of the array passed in.
    const std::string many(300, '\n');
    ScrollRowRecord rows[CHelpDlg::kExplanationRows];
    EXPECT_EQ(SplitHelpLines(many.c_str(), rows, CHelpDlg::kExplanationRows), uint32_t(CHelpDlg::kExplanationRows));
}

// The index entries of the default glossary that the browser tests walk.
constexpr int kRowA = 268;     // あ行
// These are positions in the topic table, so inserting or removing an index entry before them
// shifts the numbers and the row expectations below.
constexpr int kLetterI = 271;  // い
constexpr int kMarket = 272;   // 市場
// 279 is seven places after 市場, which stands in row 1 below the up row, hence row 8 in the tests.
constexpr int kMovement = 279; // 移動

// These tests skip Setup and Open: topic, group, index rows and history work on the dialog object
// alone.
class HelpBrowserStateTest : public GameTest {};

TEST_F(HelpBrowserStateTest, OpeningOutsideTheIndexOpensOnItsRoot)
{
    // 100, 0 and 266 are battle topics, 266 being the last number before the index root; -1 and
    // 900 are no index topics either.
    for (int topic : {100, 900, -1, 0, 266}) {
        CHelpDlg dialog(topic);
        EXPECT_EQ(dialog.GetTopic(), kHelpIndexRoot) << topic;
        EXPECT_EQ(dialog.GetGroup(), kHelpIndexRoot) << topic;
        dialog.BuildIndex();
        EXPECT_EQ(dialog.GetIndexRowCount(), 9) << "the row headings, no up row";
        EXPECT_EQ(dialog.GetIndexRowTopic(0), kRowA);
    }
}

TEST_F(HelpBrowserStateTest, ATopicOpensAmongItsLetterHeadingsMembersWithTheUpRow)
{
    CHelpDlg dialog(kMarket);
    // The group is the heading whose members the index lists, so opening on a member selects that
    // member's heading.
    EXPECT_EQ(dialog.GetGroup(), kLetterI);
    dialog.ShowTopic(true);
    ASSERT_EQ(dialog.GetIndexRowCount(), 1 + 11);
    EXPECT_EQ(dialog.GetIndexRowTopic(0), kHelpUpRow);
    EXPECT_EQ(dialog.GetIndexRowTopic(1), kMarket);
    EXPECT_EQ(dialog.GetSelectedIndexRow(), 1);
    EXPECT_EQ(dialog.GetIndexTopRow(), 1) << "twelve rows: the selected one on top, at most count - 10";

    // 移動 is row 8: the top row stops at 12 - 10.
    dialog.ChooseIndexRow(8);
    EXPECT_EQ(dialog.GetTopic(), kMovement);
    dialog.BuildIndex();
    EXPECT_EQ(dialog.GetSelectedIndexRow(), 8);
    EXPECT_EQ(dialog.GetIndexTopRow(), 2);
}

TEST_F(HelpBrowserStateTest, HeadingsDescendAndTheUpRowClimbsToTheParentHeading)
{
    CHelpDlg dialog(kHelpIndexRoot);
    dialog.ShowTopic(true);
    dialog.ChooseIndexRow(0); // あ行
    EXPECT_EQ(dialog.GetGroup(), kRowA);
    EXPECT_EQ(dialog.GetTopic(), kRowA);
    // The choice has already refilled the rows, so the next row number refers to the new list.
    EXPECT_EQ(dialog.GetIndexRowTopic(0), kHelpUpRow);
    EXPECT_EQ(dialog.GetIndexRowCount(), 1 + 5) << "あ い う え お";
    // Row 0 is the up row and row 1 is あ, which puts い in row 2.
    dialog.ChooseIndexRow(2); // い
    EXPECT_EQ(dialog.GetGroup(), kLetterI);
    dialog.ChooseIndexRow(0); // up
    EXPECT_EQ(dialog.GetGroup(), kRowA);
    EXPECT_EQ(dialog.GetTopic(), kRowA) << "the parent heading itself is shown";
    dialog.ChooseIndexRow(0); // up to the root: no up row any more
    EXPECT_EQ(dialog.GetGroup(), kHelpIndexRoot);
    EXPECT_EQ(dialog.GetIndexRowTopic(0), kRowA);
    // A choice outside the rows must not add a history entry, or Back would appear to do nothing
    // once.
    const int pushes = dialog.GetHistoryCount();
    dialog.ChooseIndexRow(50); // past the rows: nothing
    dialog.ChooseIndexRow(-1);
    EXPECT_EQ(dialog.GetHistoryCount(), pushes);
}

TEST_F(HelpBrowserStateTest, BackReturnsAndANewChoiceDropsTheEntriesAhead)
{
    CHelpDlg dialog(kHelpIndexRoot);
    dialog.ShowTopic(true);
    dialog.ChooseIndexRow(0); // あ行
    dialog.ChooseIndexRow(2); // い
    dialog.ChooseIndexRow(1); // 市場
    // The constructor pushed the root, and the three choices add あ行, い and 市場 at positions 1 to 3.
    EXPECT_EQ(dialog.GetHistoryCount(), 4);
    dialog.HistoryBack();
    EXPECT_EQ(dialog.GetTopic(), kLetterI);
    dialog.HistoryBack();
    EXPECT_EQ(dialog.GetTopic(), kRowA);
    dialog.HistoryForward();
    EXPECT_EQ(dialog.GetTopic(), kLetterI);
    EXPECT_EQ(dialog.GetHistoryCursor(), 2);
    // With the cursor at 2, the new topic takes position 3 in place of 市場, so the count stays at
    // 4.
    dialog.ChooseIndexRow(8); // 移動, instead of 市場
    EXPECT_EQ(dialog.GetHistoryCount(), 4);
    dialog.HistoryForward();
    EXPECT_EQ(dialog.GetTopic(), kMovement) << "nothing ahead";
    dialog.HistoryBack();
    EXPECT_EQ(dialog.GetTopic(), kLetterI);
}

TEST_F(HelpBrowserStateTest, TheHistoryKeepsTheNewest200)
{
    CHelpDlg dialog(kHelpIndexRoot); // push 1: the root
    for (int i = 0; i < 250; ++i) {
        dialog.FollowLink(10 + (i % 400)); // index entries 267 + (i % 400)
    }
    EXPECT_EQ(dialog.GetHistoryCount(), CHelpDlg::kHistorySize);
    // More steps than there are entries, to show that going back stops at the oldest one.
    for (int i = 0; i < 300; ++i) {
        dialog.HistoryBack();
    }
    EXPECT_EQ(dialog.GetHistoryCursor(), 0);
    // The newest 200 entries are those of i = 50 to 249, so the oldest one left came from link 10
    // + 50, which is the topic 50 places after the index root.
    EXPECT_EQ(dialog.GetTopic(), kHelpIndexRoot + 50) << "the 200th-newest of 251 entries";
}

TEST_F(HelpBrowserStateTest, ALinkIntoTheBattleTreeKeepsTheIndexGroup)
{
    CHelpDlg dialog(kMarket);
    int battleLink = -1;
    // Looks for the first link id whose topic lies before the index root, that is, in the battle
    // tree. A non-matching id puts -1 back and the search goes on.
    for (int id = 437; id < kHelpLinkCount && battleLink < 0; ++id) {
        battleLink = GetHelpLinkTopic(id) < kHelpIndexRoot ? id : -1;
    }
    ASSERT_GE(battleLink, 0);
    dialog.FollowLink(battleLink);
    EXPECT_LT(dialog.GetTopic(), kHelpIndexRoot);
    // A battle topic has no place in the index, so the list stays on the letter the reader came
    // from.
    EXPECT_EQ(dialog.GetGroup(), kLetterI);
    dialog.HistoryBack();
    EXPECT_EQ(dialog.GetTopic(), kMarket);
}

// Over the default data: the glossary's messages, a display, the browser open.
class HelpBrowserDataTest : public InfoDataTest {
protected:
    void SetUp() override
    {
        InfoDataTest::SetUp();
        MakeDisplay();
        // The glossary's file of the default data, read where the data build left it.
        const std::string file = (std::filesystem::path(host::ExecutablePath()).parent_path().parent_path() / "data" /
                                  "Msg" / "QVUMSG04.QVU")
                                     .string();
        ASSERT_EQ(m_access.Init(), 1);
        // The slot is filled first, then appended, and the manager is initialized before it is
        // installed as the one message lookups use.
        CMessageFile* slot = m_manager->GetFileSlot(0);
        ASSERT_EQ(slot->Load(4, file.c_str(), &m_access), 1) << file << ": the default data is built before the tests";
        // The file access is needed for the load alone; the texts are read from the slot
        // afterwards.
        m_access.Shutdown();
        m_manager->AppendMessageFile(slot);
        ASSERT_EQ(InitializeMessageManager(m_manager.get()), 1);
        SetMessageManagerForTest(m_manager.get());
        // The list is static and would otherwise still hold the ids recorded by the previous test.
        s_dialogIds.clear();
        ScriptedUi().onPushDialog = [](int id) { s_dialogIds.push_back(id); };
    }
    void TearDown() override
    {
        // The installed pointer is withdrawn before the manager is destroyed, so that it does not
        // dangle.
        SetMessageManagerForTest(nullptr);
        m_manager.reset(); // its files go back to the engine's allocators, before those go
        InfoDataTest::TearDown();
    }
    // The first link segment of the shown explanation whose text starts with the given bytes.
    static const LinkSegment* FindLink(const CHelpDlg& dialog, const char* shown)
    {
        const CLinkTextMgr& text = dialog.GetLinkText();
        for (int i = 0; i < text.GetSegmentCount(); ++i) {
            const LinkSegment* s = text.GetSegment(i);
            // The comparison covers the whole segment, so a link broken over two lines is not
            // found by its full title. The returned pointer refers to the dialog's current page
            // and should be used before another topic is shown.
            if (s->linkFlag == 1 && std::string(text.GetOutput() + s->outputOffset, size_t(s->outputLength)) == shown) {
                return s;
            }
        }
        return nullptr;
    }
    // The mouse over a link, then a click on the explanation, as the dialog receives them.
    static void ClickLink(CHelpDlg& dialog, const LinkSegment* link)
    {
        // A missing link ends this helper before the pointer is used, but the calling test runs on
        // and fails at its next topic check.
        ASSERT_NE(link, nullptr);
        // The hover has to come first: the click event filled in below names just the explanation
        // list, so the dialog takes the link from the one last hovered. Two pixels in from the
        // corner lies within the segment.
        dialog.HoverExplanation(link->x + 2, link->y + 2);
        ViewEvent click;
        click.code = kEventClick;
        click.id = dialog.m_setup.idBase + CHelpDlg::kExplanationList;
        dialog.OnEvent(click);
    }

    // The help window as the game opens it: full width over the lower screen, dialog id 40.
    static void OpenOnTheScreen(CHelpDlg& dialog)
    {
        DialogSetup setup;
        setup.allocator = ovgl::GetRootAllocator();
        setup.width = 1024;
        setup.height = 376;
        // Child controls get ids counted from this base, which is why ClickLink adds it to the
        // list's number.
        setup.idBase = 0x1000;
        setup.dialogId = 40;
        dialog.Setup(setup);
        dialog.Open();
    }

    CQorvuMessageFileAccess m_access;
    // Held by pointer so that TearDown can destroy it ahead of the engine, not when the fixture
    // object goes.
    std::unique_ptr<CQorvuMessageManager> m_manager = std::make_unique<CQorvuMessageManager>();
    // Static so that the dialog hook can record ids without capturing the fixture.
    static inline std::vector<int> s_dialogIds;
};

TEST_F(HelpBrowserDataTest, ATopicFollowedThroughTwoLinksAndBack)
{
    CHelpDlg dialog(kMarket);
    OpenOnTheScreen(dialog);
    EXPECT_EQ(s_dialogIds, std::vector<int>{40});
    // The index list draws the rows it is handed: up row, then い's members.
    const CScrollView* index = dialog.GetIndexList();
    ASSERT_NE(index, nullptr);
    ASSERT_EQ(index->m_rowCount, 12u);
    for (uint32_t row = 0; row < index->m_rowCount; ++row) {
        ASSERT_NE(index->m_rowData[row], nullptr) << row;
        // The third word of an index row carries its topic number, which ties what the list view
        // draws to what ChooseIndexRow acts on.
        EXPECT_EQ(index->m_rowData[row]->words[2], dialog.GetIndexRowTopic(int(row))) << row;
    }
    EXPECT_EQ(dialog.GetExplanationLineCount(), 3);
    EXPECT_NE(std::string(dialog.GetLinkText().GetOutput()).find("金の収入"), std::string::npos);

    ClickLink(dialog, FindLink(dialog, "配属"));
    EXPECT_STREQ(kHelpTopics[dialog.GetTopic()].title, "配属");
    EXPECT_EQ(dialog.GetGroup(), kLetterI) << "a link keeps the index where it was";
    // The hovered number belongs to the page just left, and clearing the link text keeps it.
    // Unless the dialog resets it, the link with the same number on the new page would count as
    // hovered.
    EXPECT_EQ(dialog.GetLinkText().m_hoveredLink, -1);
    ClickLink(dialog, FindLink(dialog, "都市画面"));
    EXPECT_STREQ(kHelpTopics[dialog.GetTopic()].title, "都市画面");
    EXPECT_NE(FindLink(dialog, "建設"), nullptr);

    dialog.HistoryBack();
    EXPECT_STREQ(kHelpTopics[dialog.GetTopic()].title, "配属");
    dialog.HistoryBack();
    EXPECT_EQ(dialog.GetTopic(), kMarket);
    // Two links and two steps back put the cursor on the first entry, so nothing lies behind it
    // and two entries lie ahead.
    EXPECT_EQ(dialog.GetHelpButton(CHelpDlg::kButtonBack)->m_flags & ViewFlags::kEnabled, 0u);
    EXPECT_NE(dialog.GetHelpButton(CHelpDlg::kButtonForward)->m_flags & ViewFlags::kEnabled, 0u);
    dialog.Close();
}

// The three buttons above the index take a player's click where they are drawn, over the dialog's
// frame above its content.
TEST_F(HelpBrowserDataTest, TheButtonsAboveTheIndexTakeAClickWhereTheyAreDrawn)
{
    CHelpDlg dialog(kMarket);
    OpenOnTheScreen(dialog);
    // Following one link first gives the Back button somewhere to go.
    ClickLink(dialog, FindLink(dialog, "配属"));
    ASSERT_STREQ(kHelpTopics[dialog.GetTopic()].title, "配属");
    auto click = [&](int button) {
        const CView* view = dialog.GetHelpButton(button);
        ASSERT_NE(view, nullptr);
        // The click is aimed at the button's centre in screen coordinates, so it passes through
        // the real hit testing instead of being handed to the dialog.
        const Rect r = view->GetAbsoluteRect();
        const uint32_t t = host::TimeGetTime();
        host::headless::PushMouse(WM_MOUSEMOVE, r.x + r.w / 2, r.y + r.h / 2, 0, t);
        host::headless::PushMouse(WM_LBUTTONDOWN, r.x + r.w / 2, r.y + r.h / 2, MK_LBUTTON, t + 1);
        host::headless::PushMouse(WM_LBUTTONUP, r.x + r.w / 2, r.y + r.h / 2, 0, t + 2);
        // The mouse messages are merely queued; the frames let the interface take them in and act
        // on the click.
        for (int i = 0; i < 4; ++i) {
            FrameStep();
        }
    };
    click(CHelpDlg::kButtonBack);
    EXPECT_EQ(dialog.GetTopic(), kMarket) << "← went back";
    click(CHelpDlg::kButtonForward);
    EXPECT_STREQ(kHelpTopics[dialog.GetTopic()].title, "配属") << "→ went forward";
    click(CHelpDlg::kButtonContents);
    EXPECT_EQ(dialog.GetTopic(), kHelpIndexRoot) << "目次へ went to the index's top";
    EXPECT_EQ(dialog.GetGroup(), kHelpIndexRoot);
    dialog.Close();
}

// Every help the game opens lands on the topic its screen names, and that topic explains itself: the
// index's numbering is where the callers' topic numbers point.
TEST_F(HelpBrowserDataTest, EveryTopicTheGameOpensHasItsTitleAndAnExplanation)
{
    const std::pair<int, const char*> kOpened[] = {
        {279, "移動"},
        {297, "オプションメニュー"},
        {298, "オンライン対戦"},
        {301, "外交"},
        {307, "加増"},
        {308, "環境設定"},
        {331, "技法所"},
        {336, "求人所"},
        {359, "建設（全般）"},
        {371, "交渉"},
        {393, "Pelun新武将読込"},
        {401, "実績メニュー"},
        {402, "シナリオ選択"},
        {435, "新勢力管理"},
        {436, "新設"},
        {440, "新武将削除"},
        {441, "新武将作成"},
        {442, "新武将データ出力"},
        {443, "新武将データ入力"},
        {444, "新武将登録"},
        {445, "新武将変更"},
        {446, "人脈"},
        {451, "スタートメニュー"},
        {454, "製造所"},
        {456, "生年一括編集"},
        {459, "勢力選択"},
        {462, "セーブ"},
        {464, "設定確認"},
        {478, "戦闘画面"},
        {506, "対戦結果"},
        {507, "対戦選択"},
        {508, "対戦履歴"},
        {562, "配属"},
        {580, "Pellagon"},
        {591, "武将顔編集"},
        {593, "武将メニュー"},
        {619, "編制（コマンド）"},
        {627, "方針"},
        {628, "褒美"},
        {656, "Pocketlark"},
        {668, "輸送"},
        {680, "呼寄"},
        {693, "ロード"},
    };
    for (const auto& [topic, title] : kOpened) {
        EXPECT_STREQ(kHelpTopics[topic].title, title) << topic;
        // A heading has message id -1, so this stops the test before a lookup with an id that
        // names no text.
        ASSERT_GE(kHelpTopics[topic].messageId, kHelpFirstMessage) << topic;
        MessageRequest request;
        const char* text = GetMessageText(MakeMessageRequest(kHelpTopics[topic].messageId, &request));
        EXPECT_TRUE(text != nullptr && text[0] != '\0') << topic << " " << title << ": no explanation";
    }
    // The fixed links name opened topics too.
    for (int i = 0; i < 10; ++i) {
        const int topic = GetHelpLinkTopic(i);
        EXPECT_TRUE(
            std::any_of(std::begin(kOpened), std::end(kOpened), [&](const auto& o) { return o.first == topic; }))
            << "fixed link " << i << " to " << topic;
    }
}

// Every topic of the index opens a page with text on it, each line inside the 524-pixel text, and each of
// its links leads to a topic that has an explanation of its own (no index entry opens an empty page).
TEST_F(HelpBrowserDataTest, EveryIndexTopicOpensAnExplanationWhoseLinksLeadToExplainedTopics)
{
    CHelpDlg dialog(kMarket);
    OpenOnTheScreen(dialog);
    // The range check comes first because the topic number is then used as an index; a heading
    // counts as unexplained.
    const auto explained = [](int topic) {
        if (topic < 0 || topic >= kHelpTopicCount || kHelpTopics[topic].messageId < 0) {
            return false;
        }
        MessageRequest request;
        const char* text = GetMessageText(MakeMessageRequest(kHelpTopics[topic].messageId, &request));
        return text != nullptr && text[0] != '\0';
    };
    int topics = 0;
    for (int topic = kHelpIndexRoot; topic < kHelpTopicCount; ++topic) {
        if (kHelpTopics[topic].messageId < 0) {
            continue; // a heading
        }
        ++topics;
        // Link ids 10.. name the index entries in order.
        dialog.FollowLink(10 + topic - kHelpIndexRoot);
        // For topic 279 the link id is 10 + 279 - 267 = 22. A mismatch stops the test, since the
        // checks below would describe the wrong page.
        ASSERT_EQ(dialog.GetTopic(), topic);
        EXPECT_TRUE(explained(topic)) << topic << " " << kHelpTopics[topic].title << ": no explanation";
        EXPECT_GE(dialog.GetExplanationLineCount(), 1) << topic;
        const CLinkTextMgr& text = dialog.GetLinkText();
        // Plain segments are measured too, because a line can run over the edge without containing
        // a link.
        for (int i = 0; i < text.GetSegmentCount(); ++i) {
            const LinkSegment* s = text.GetSegment(i);
            EXPECT_LE(s->x + s->width, 524) << topic << " " << kHelpTopics[topic].title << ": a line too wide";
            if (s->linkFlag == 1) {
                EXPECT_TRUE(explained(GetHelpLinkTopic(s->linkId)))
                    << topic << " " << kHelpTopics[topic].title << ": link " << s->linkId << " to an empty page";
            }
        }
    }
    // Guards against a table in which nearly everything counts as a heading, which would let the
    // loop pass with little checked. This many visits also exceeds the 200 history entries, so old
    // ones are dropped along the way.
    EXPECT_GT(topics, 370);
    dialog.Close();
}

} // namespace
