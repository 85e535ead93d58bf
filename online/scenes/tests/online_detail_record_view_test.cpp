// The detailed record: its figures bounded for their fields, the marks of the last battles, and
// the scene's ways out.
#include "online/scenes/online_detail_record_view.h"

#include <cstring>

#include <gtest/gtest.h>

#include "host/bytes.h"
#include "online/scenes/online_main_manager.h"
#include "ui/tests/display_fixture.h"
#include "ui/tests/scripted_ui_port.h"
#include "ui/view/modal_loop.h"

namespace {

// A user detail record as raw bytes, with the name at offset 0 and the figures as little-endian
// words at fixed offsets. Bytes not set here are zero, so the result count at offset 230 starts at
// 0. A negative figure keeps its bits through the cast.
struct Detail {
    uint8_t b[240] = {};
    Detail(int32_t fame, int battles, int wins, int losses, int draws)
    {
        std::strcpy(reinterpret_cast<char*>(b), "東国の老将");
        host::WriteLE32(b + 140, uint32_t(fame));
        host::WriteLE32(b + 144, 321);
        host::WriteLE32(b + 148, uint32_t(battles));
        host::WriteLE32(b + 152, uint32_t(wins));
        host::WriteLE32(b + 156, uint32_t(losses));
        host::WriteLE32(b + 176, uint32_t(draws));
    }
};

TEST(DetailRecordValuesTest, FiguresAreBoundedAndTheForfeitsAreWhatTheOthersLeave)
{
    Detail d(28999, 10, 3, 2, 1);
    // Two 16-bit card figures, both above 999, so that each has to be cut to the three digits
    // expected below.
    host::WriteLE16(d.b + 164, 1200);
    host::WriteLE16(d.b + 166, 1500);
    DetailRecordValues v;
    ReadDetailRecordValues(d.b, &v);
    EXPECT_EQ(v.cardsHeld, 999);
    EXPECT_EQ(v.cardCapacity, 999);
    EXPECT_EQ(v.fameToNextTitle, 1) << "28999: title 28, 29000 to go";
    // Forfeits are not stored but worked out: 10 battles - 3 wins - 2 losses - 1 draw = 4. In the
    // next record 5 - 3 - 2 - 1 = -1 is raised to 0.
    EXPECT_EQ(v.forfeits, 4);
    Detail odd(100, 5, 3, 2, 1); // more results than battles
    ReadDetailRecordValues(odd.b, &v);
    EXPECT_EQ(v.forfeits, 0) << "never a negative count";
    // At 29000 the last title is reached and no next one exists, so the distance is 0 there and
    // stays 0 above it.
    for (int32_t fame : {29000, 45000}) {
        Detail top(fame, 0, 0, 0, -3);
        ReadDetailRecordValues(top.b, &v);
        EXPECT_EQ(v.fameToNextTitle, 0) << fame;
        EXPECT_EQ(v.draws, 0) << "negative draws show 0";
    }
    Detail low(0, 0, 0, 0, 0);
    ReadDetailRecordValues(low.b, &v);
    EXPECT_EQ(v.fameToNextTitle, 1000);
}

TEST(DetailRecordValuesTest, MarksFollowTheResultCountAndBadResultsShowNoBattle)
{
    Detail d(100, 0, 0, 0, 0);
    // The ten results lie at offset 220 and their count follows at 230. The 7 is not a known
    // result.
    const uint8_t results[10] = {1, 0, 2, 7, 1, 1, 1, 1, 1, 1};
    std::memcpy(d.b + 220, results, 10);
    DetailRecordValues v;
    ReadDetailRecordValues(d.b, &v);
    for (int k = 0; k < 10; ++k) {
        EXPECT_EQ(v.marks[k], 3) << "a count of 0: no battle in slot " << k;
    }
    d.b[230] = 4;
    ReadDetailRecordValues(d.b, &v);
    // With a count of 4 the first four results are read: 1, 0 and 2 pass through, and the 7
    // becomes 3. The later slots are 3 because they lie beyond the count, although their bytes
    // hold 1.
    const int expected[10] = {1, 0, 2, 3, 3, 3, 3, 3, 3, 3};
    for (int k = 0; k < 10; ++k) {
        EXPECT_EQ(v.marks[k], expected[k]) << k;
    }
}

// Every load fails with 0 and leaves the asked user behind; -1 would mean that the scene never
// asked.
class OfflineRecord : public COnlineSceneDetailRecordView {
public:
    int LoadUserDetail(int32_t userId) override
    {
        askedFor = userId;
        return 0;
    }
    int32_t askedFor = -1;
};

class DetailRecordSceneTest : public DisplayTest {
protected:
    void SetUp() override
    {
        DisplayTest::SetUp();
        ResetModalLoops();
        InstallScriptedUiPort();
        ASSERT_NE(MakeDisplay(), nullptr);
        m_driver.Setup(MakeOnlineDriverSetup());
        m_driver.Open();
        m_driver.ReplaceTopScene(MakeSceneEntry(kSceneHome));
        OnlineSceneEntry entry = MakeSceneEntry(kSceneDetailRecord);
        entry.words[kSceneEntryUserWord] = 4321;
        m_driver.PushScene(entry);
    }
    void TearDown() override
    {
        m_driver.m_currentScene = nullptr;
        m_driver.Close();
        InstallScriptedUiPort();
        ResetModalLoops();
        DisplayTest::TearDown();
    }
    COnlineMainManager m_driver;
};

TEST_F(DetailRecordSceneTest, AFailedLoadAbortsAndBackAndDecideLeaveEachTheirWay)
{
    {
        OfflineRecord view;
        view.Attach(m_driver.m_setup.allocator, &m_driver, m_driver.TopScene());
        view.Open();
        EXPECT_EQ(view.askedFor, 4321) << "the entry's user";
        EXPECT_EQ(m_driver.IsAborted(), 1);
        EXPECT_EQ(view.m_block, nullptr);
        EXPECT_EQ(m_driver.GetTitlePicture(), 97 + 7);
        EXPECT_EQ(view.m_helpId, 474);
        view.OnDecide();
        EXPECT_EQ(m_driver.TopScene().SceneId(), kSceneHome) << "decide pushes the home scene";
        // The positions count from 0: home at 0, the record at 1 and the pushed home at 2. A
        // failed load does not take this way out away.
        EXPECT_EQ(m_driver.GetTop(), 2);
        view.Close();
    }
    OfflineRecord view;
    view.Attach(m_driver.m_setup.allocator, &m_driver, MakeSceneEntry(kSceneDetailRecord));
    view.Open();
    // Measured afresh, because the first view's decide left one more scene on the stack. Back
    // takes off one scene from whatever is there.
    const int top = m_driver.GetTop();
    view.OnBack();
    EXPECT_EQ(m_driver.GetTop(), top - 1);
    view.Close();
}

} // namespace
