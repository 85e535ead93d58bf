// The update download window: its bar and percentage over the byte counts and its abort button.
#include "online/scenes/patch_dialog_view.h"

#include <gtest/gtest.h>

#include "online/scenes/qorvu_net.h"
#include "online/service/qorvu_rpc_document.h"
#include "ui/sprite/image_sprite.h"
#include "ui/tests/display_fixture.h"
#include "ui/view/view_event.h"
#include "ui/widget/str_button.h"

namespace {

// Replaces the virtual cancel step by a counter, so a test can see that the abort button reached
// it although no download is running.
class CountingDialog : public CPatchDialogView {
public:
    void CancelDownload() override { ++cancels; }
    int cancels = 0;
};

class PatchDialogTest : public DisplayTest {
protected:
    void SetUp() override
    {
        DisplayTest::SetUp();
        ASSERT_NE(MakeDisplay(), nullptr);
    }
};

TEST_F(PatchDialogTest, TheBarAndPercentageFollowTheCountsAndStopShortOfAHundredUntilTheEnd)
{
    struct Case {
        uint32_t total, done;
        int32_t bar, percent;
    };
    // The full bar is 264 wide, and both figures are cut, not rounded: 3999999999 of 4000000000 is
    // 263.99 of the bar and 99.99 percent, expected as 263 and 99. That product is about 1.06e12
    // and does not fit 32 bits. A total of 0 gives an empty bar but 100 percent.
    const Case cases[] = {
        {1, 0, 0, 0},
        {1, 500, 264, 100}, // no size announced: the first count completes it
        {0, 0, 0, 100},
        {1000, 500, 132, 50},
        {4000000000u, 3999999999u, 263, 99}, // above 2^31: the product stays exact
        {4000000000u, 2000000000u, 132, 50},
        {4000000000u, 4000000000u, 264, 100},
    };
    for (const Case& c : cases) {
        CountingDialog dialog;
        // The counts are written without Open, so both figures have to come from the two numbers
        // alone, with no widget built.
        dialog.m_total = c.total;
        dialog.m_done = c.done;
        EXPECT_EQ(dialog.BarWidth(), c.bar) << c.done << " of " << c.total;
        EXPECT_EQ(dialog.Percentage(), c.percent) << c.done << " of " << c.total;
    }
}

TEST_F(PatchDialogTest, TheAbortButtonCancelsWhileBytesAreMissingAndIsDisabledAtTheEnd)
{
    CountingDialog dialog;
    dialog.Open();
    EXPECT_TRUE(dialog.IsOpen());
    EXPECT_EQ(dialog.GetRect().w, 460);
    ASSERT_NE(dialog.m_abort, nullptr);
    ASSERT_NE(dialog.m_barFill, nullptr);
    dialog.SetTotal(2000);
    dialog.SetDone(1000);
    EXPECT_EQ(dialog.m_barFill->GetRect().w, 132);
    EXPECT_TRUE(dialog.m_abort->HasFlags(ViewFlags::kEnabled));
    ViewEvent click{kEventClick, dialog.m_abort->m_id};
    dialog.OnEvent(click);
    EXPECT_EQ(dialog.cancels, 1);
    dialog.SetDone(2000);
    EXPECT_FALSE(dialog.m_abort->HasFlags(ViewFlags::kEnabled));
    dialog.Close();
    EXPECT_FALSE(dialog.IsOpen());
    EXPECT_EQ(dialog.m_abort, nullptr);
}

TEST_F(PatchDialogTest, OneDialogLivesFromTheAnnouncedSizeToTheEnd)
{
    // A size of 0 is stored as a total of 1, so the 7 bytes given below are 7 of 1, held at 100
    // percent.
    BeginPatchDownloadDialog(0);
    ASSERT_NE(GetPatchDownloadDialog(), nullptr);
    EXPECT_EQ(GetPatchDownloadDialog()->m_total, 1u) << "no size announced";
    UpdatePatchDownloadDialog(0);
    EXPECT_EQ(GetPatchDownloadDialog()->m_done, 0u) << "a count of 0 is not given";
    UpdatePatchDownloadDialog(7);
    EXPECT_EQ(GetPatchDownloadDialog()->Percentage(), 100);
    EndPatchDownloadDialog();
    EXPECT_EQ(GetPatchDownloadDialog(), nullptr);
    // Ending once more with no dialog left has to be accepted.
    EndPatchDownloadDialog();
}

// A program the script calls ending (status 11, value 1) leaves the download and its dialog going;
// a final status closes the dialog.
TEST_F(PatchDialogTest, TheDialogOutlivesACalledProgramsEndAndClosesOnTheFinalStatus)
{
    CQorvuRPCDocument document;
    CQorvuNet net{document};
    // Status 9 brings the size and opens the dialog; status 10 brings the count so far.
    net.OnMessage(kMsgOnlinePatchStatus, 9, 4000);
    ASSERT_NE(GetPatchDownloadDialog(), nullptr);
    net.OnMessage(kMsgOnlinePatchStatus, 11, 1);
    EXPECT_NE(GetPatchDownloadDialog(), nullptr);
    net.OnMessage(kMsgOnlinePatchStatus, 10, 1000);
    ASSERT_NE(GetPatchDownloadDialog(), nullptr);
    EXPECT_EQ(GetPatchDownloadDialog()->m_done, 1000u);
    net.OnMessage(kMsgOnlinePatchStatus, 2, 0); // a malformed script: no message
    EXPECT_EQ(GetPatchDownloadDialog(), nullptr);
    // The success bit is absent: the waiting call ends, but as failed.
    EXPECT_EQ(net.GetCallState(), kCallDone);
}

} // namespace
