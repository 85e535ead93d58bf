#include "tools/sound/duel_movie.h"

#include <cstdlib>
#include <vector>

#include <gtest/gtest.h>

#include "sound/movie_player.h"

namespace {

using qvsound::DrawSingleCombatFrame;
using qvsound::DuelRiderPose;
using qvsound::GetDuelBlow;
using qvsound::GetDuelRiderPose;
using qvsound::kDuelArmourColour;

constexpr int kWidth = 416;
constexpr int kHeight = 234;

// The middle of a chapter, in movie milliseconds.
int64_t ChapterMiddle(int chapter)
{
    return (GetSingleCombatChapterStart(chapter) + GetSingleCombatChapterStart(chapter + 1)) / 2;
}

bool Near(uint32_t a, uint32_t b)
{
    for (int shift = 0; shift <= 16; shift += 8) {
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 12) {
            return false;
        }
    }
    return true;
}

struct ArmourCount {
    int pixels = 0;
    int left = 0;   // in the frame's left half
    int lowest = 0; // the lowest row it reaches
    int highest = kHeight;
};

ArmourCount CountArmour(const std::vector<uint32_t>& frame, int side)
{
    ArmourCount count;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            if (Near(frame[size_t(y) * kWidth + size_t(x)], kDuelArmourColour[side])) {
                ++count.pixels;
                count.left += x < kWidth / 2 ? 1 : 0;
                count.lowest = std::max(count.lowest, y);
                count.highest = std::min(count.highest, y);
            }
        }
    }
    return count;
}

std::vector<uint32_t> Frame(int sexes, int64_t ms)
{
    std::vector<uint32_t> frame(size_t(kWidth) * kHeight);
    DrawSingleCombatFrame(sexes, 0x703030, kWidth, kHeight, ms, frame.data());
    return frame;
}

TEST(DuelMovieTest, TheDuellistsRideInWaitAndMirrorEachOther)
{
    const DuelRiderPose in[2] = {GetDuelRiderPose(0, 0, 0), GetDuelRiderPose(1, 0, 0)};
    EXPECT_LT(in[0].x, 0.0f) << "the left one rides in from beyond the edge";
    EXPECT_GT(in[1].x, 1.0f);
    // Each chapter as the left one lives it, and the one that shows the right one the same.
    const int mirrored[][2] = {{2, 2}, {3, 3}, {4, 4}, {5, 5}, {14, 15}, {18, 19}, {19, 18}, {20, 20}, {23, 23}};
    for (const auto& [mine, theirs] : mirrored) {
        for (float t : {0.0f, 0.5f, 1.0f}) {
            const DuelRiderPose a = GetDuelRiderPose(0, mine, t);
            const DuelRiderPose b = GetDuelRiderPose(1, theirs, t);
            EXPECT_FLOAT_EQ(a.x + b.x, 1.0f) << mine << " " << t;
            EXPECT_FLOAT_EQ(a.facing, -b.facing) << mine << " " << t;
            EXPECT_FLOAT_EQ(a.fall, b.fall) << mine << " " << t;
        }
    }
    const DuelRiderPose waiting = GetDuelRiderPose(0, 4, 0.5f);
    EXPECT_LT(waiting.x, 0.5f);
    EXPECT_FLOAT_EQ(waiting.raise, 1.0f);
    EXPECT_FLOAT_EQ(waiting.fall, 0.0f);
}

// The outcome chapters: 6, 8, 10 the left one's charge lands (light, heavy, with the special),
// 7, 9, 11 the right one's; 12 and 13 the spears meet in the middle; 16/17 a share gone; 18/19
// the result; 20 a draw.
TEST(DuelMovieTest, EachOutcomeChapterStagesItsBlowAndItsFall)
{
    struct Case {
        int chapter;
        int attacker; // -1 both meet in the middle
        float strength;
    };
    const Case charges[] = {{6, 0, 0.5f},  {8, 0, 0.75f}, {10, 0, 1.0f}, {7, 1, 0.5f},
                            {9, 1, 0.75f}, {11, 1, 1.0f}, {12, -1, 0.6f}};
    for (const Case& c : charges) {
        const DuelRiderPose left = GetDuelRiderPose(0, c.chapter, 0.5f);
        const DuelRiderPose right = GetDuelRiderPose(1, c.chapter, 0.5f);
        const qvsound::DuelBlow blow = GetDuelBlow(c.chapter, 0.55f);
        EXPECT_GT(blow.strength, 0.9f * c.strength) << c.chapter;
        EXPECT_LE(blow.strength, c.strength) << c.chapter;
        EXPECT_FLOAT_EQ(GetDuelBlow(c.chapter, 0.1f).strength, 0.0f) << "the blow lands mid-charge, " << c.chapter;
        if (c.attacker == 0) {
            EXPECT_GT(left.x, 0.5f) << c.chapter;
            EXPECT_GT(blow.x, 0.5f) << "it lands on the right one, " << c.chapter;
            EXPECT_GT(GetDuelRiderPose(1, c.chapter, 0.7f).fall, 0.0f) << c.chapter;
        } else if (c.attacker == 1) {
            EXPECT_LT(right.x, 0.5f) << c.chapter;
            EXPECT_LT(blow.x, 0.5f) << c.chapter;
            EXPECT_GT(GetDuelRiderPose(0, c.chapter, 0.7f).fall, 0.0f) << c.chapter;
        } else {
            EXPECT_FLOAT_EQ(blow.x, 0.5f);
            EXPECT_LT(left.x, right.x) << "they meet without passing";
        }
        EXPECT_FLOAT_EQ(GetDuelRiderPose(c.attacker == 1 ? 1 : 0, c.chapter, 1).x, c.attacker == 1 ? 0.64f : 0.36f)
            << "back at his place, " << c.chapter;
    }
    // A share gone throws its duellist down; he lies there in the other's victory.
    EXPECT_FLOAT_EQ(GetDuelRiderPose(0, 16, 1).fall, 1.0f);
    EXPECT_FLOAT_EQ(GetDuelRiderPose(1, 16, 1).fall, 0.0f);
    EXPECT_FLOAT_EQ(GetDuelRiderPose(1, 17, 1).fall, 1.0f);
    EXPECT_FLOAT_EQ(GetDuelRiderPose(1, 18, 0.5f).fall, 1.0f);
    EXPECT_FLOAT_EQ(GetDuelRiderPose(0, 18, 0.5f).raise, 1.0f);
    EXPECT_FLOAT_EQ(GetDuelRiderPose(0, 19, 0.5f).fall, 1.0f);
    // A draw: both turn their backs and ride out of the frame.
    EXPECT_LT(GetDuelRiderPose(0, 20, 1).x, 0.0f);
    EXPECT_GT(GetDuelRiderPose(1, 20, 1).x, 1.0f);
    EXPECT_FLOAT_EQ(GetDuelRiderPose(0, 20, 0.5f).facing, -1.0f);
    EXPECT_FLOAT_EQ(GetDuelRiderPose(1, 20, 0.5f).facing, 1.0f);
}

TEST(DuelMovieTest, FramesShowBothDuellistsOnThePlainWithoutACrossingDisc)
{
    // Waiting: the left one's armour on the left, the right one's on the right, both upright.
    for (int sexes = 0; sexes < 4; ++sexes) {
        const std::vector<uint32_t> frame = Frame(sexes, ChapterMiddle(4));
        const ArmourCount left = CountArmour(frame, 0);
        const ArmourCount right = CountArmour(frame, 1);
        EXPECT_GT(left.pixels, 100) << sexes;
        EXPECT_EQ(left.left, left.pixels) << sexes;
        EXPECT_GT(right.pixels, 100) << sexes;
        EXPECT_EQ(right.left, 0) << sexes;
        EXPECT_LT(left.lowest, kHeight * 72 / 100 - kHeight / 10) << "in the saddle, " << sexes;
        // The test picture's white disc that crossed the middle is gone: nothing near white.
        int white = 0;
        for (uint32_t p : frame) {
            white += ((p >> 16) & 0xFF) > 225 && ((p >> 8) & 0xFF) > 225 && (p & 0xFF) > 225 ? 1 : 0;
        }
        EXPECT_EQ(white, 0) << sexes;
    }
    // The left one lies on the ground in the right one's victory.
    const ArmourCount fallen = CountArmour(Frame(3, ChapterMiddle(19)), 0);
    EXPECT_GT(fallen.pixels, 50);
    EXPECT_GT(fallen.highest, kHeight * 72 / 100 - kHeight / 20) << "no higher than a man lying down";
    // The movie moves: the frames of a charge differ from the waiting ones.
    EXPECT_NE(Frame(3, ChapterMiddle(8)), Frame(3, ChapterMiddle(4)));
}

} // namespace
