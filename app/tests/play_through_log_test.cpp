/*
 * Feeds short hand-written play logs to the two line finders and checks how many lines come back,
 * and in what order, by a phrase from each.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/play_through.h"

namespace {

TEST(PlayThroughLogTest, SkippedStepsAndMissingPortsCountAsMissingParts)
{
    // Lines one, two and four must be found; the third and fifth are ordinary progress, so a
    // finder that returned every line would give 5, not 3.
    const std::string log =
        "12/29 08:00:00\tgame flow: the ending movie is not available; the step is skipped\n"
        "12/29 08:00:01\tui port: PlaySoundById asked with no port installed; the none answer holds\n"
        "12/29 08:00:02\tbegin openning\n"
        "12/29 08:00:03\tplayer port: PickSuccessor with no port set; the none answer is taken\n"
        "12/29 08:00:04\tmonth 3 of scenario 1\n";
    const std::vector<std::string> found = FindMissingDataLines(log);
    // ASSERT ends the test on a wrong count, so the indexing below cannot run past the vector.
    ASSERT_EQ(found.size(), 3u);
    EXPECT_NE(found[0].find("ending movie"), std::string::npos);
    EXPECT_NE(found[1].find("PlaySoundById"), std::string::npos);
    EXPECT_NE(found[2].find("PickSuccessor"), std::string::npos);
}

TEST(PlayThroughLogTest, HeapFaultsAreFoundWhetherTimeStampedOrNot)
{
    // The last line has "memory" in its text but reports no fault, so matching that bare word
    // would give 3 lines instead of 2.
    const std::string log = "memory: free of 0x7f00, a block already free\n"
                            "12/29 08:00:00\tmonth 3 of scenario 1\n"
                            "12/29 08:00:01\tmemory: a listed block is not a free block: block 0x7f40, tag 37\n"
                            "12/29 08:00:02\tthe message window's parts kept in memory: 12\n";
    const std::vector<std::string> found = FindMemoryFaultLines(log);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_NE(found[0].find("already free"), std::string::npos);
    EXPECT_NE(found[1].find("tag 37"), std::string::npos);
}

} // namespace
