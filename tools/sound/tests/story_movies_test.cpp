/*
 * Checks the story movies at three levels: the table of segment times, the frames drawn from it,
 * and the built files read back through the game's decoder. The expected boundaries are written
 * out here, then compared with both the drawing side and the player's own lookup, so a time moved
 * on one side alone fails. Frames are compared by two measures: the share of clearly changed
 * pixels for telling drawings apart, and the mean channel difference for matching a decoded
 * picture to its drawing. The file tests need the data built beforehand under QV_DATA_DIR.
 */
#include "tools/sound/story_movies.h"

#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

extern "C" {
#include <libavformat/avformat.h>
}

#include "sound/movie_decoder.h"
#include "sound/movie_player.h"
#include "tools/qvdata/data_set.h"
#include "tools/qvdata/world_sources.h"

namespace {

using qvsound::CStoryMovie;
using qvsound::MovieWorld;
using qvsound::StratagemSegment;

// The default data's names, lettered with the tools' font, as the data build has them.
const MovieWorld& DefaultWorld()
{
    // Loaded once, on first use, and kept until the program ends. CStoryMovie holds a reference to
    // its world, so a temporary here would leave the movies dangling.
    static const MovieWorld world = [] {
        qvtool::WorldSources sources;
        qvtool::SourceError error;
        // The lambda returns a value, so ASSERT_TRUE would not compile here. A failed load is
        // reported in the first test that asks for the world, and the run goes on with whatever
        // was loaded.
        EXPECT_TRUE(qvtool::LoadWorldSources(std::string(QV_SOURCE_DIR) + "/data", sources, error)) << error.Text();
        return qvtool::MakeMovieWorld(sources, qvtool::BuildOptions{}.fontPath);
    }();
    return world;
}

// The width and height must be those the movie was constructed with, since DrawFrame gets only a
// bare pointer and no size.
std::vector<uint32_t> Draw(CStoryMovie& movie, int width, int height, int64_t ms)
{
    std::vector<uint32_t> frame(size_t(width) * size_t(height));
    movie.DrawFrame(ms, frame.data());
    return frame;
}

// The share of pixels where some channel differs by more than a compression's noise.
float ChangedShare(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b)
{
    size_t changed = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        // Shifts 0, 8 and 16 cover the three colour channels; alpha at 24 is ignored. A difference
        // of 41 counts and 40 does not, and the break counts a pixel once however many channels
        // differ.
        for (int shift = 0; shift <= 16; shift += 8) {
            if (std::abs(int((a[i] >> shift) & 0xFF) - int((b[i] >> shift) & 0xFF)) > 40) {
                ++changed;
                break;
            }
        }
    }
    return float(changed) / float(a.size());
}

// Averages over pixels and channels, giving 0 to 255. Two pixels with a single channel off by 30
// give 30 / 6 = 5. Both pictures must have the same size and not be empty, or the division is 0 /
// 0.
float MeanDifference(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b)
{
    double sum = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        for (int shift = 0; shift <= 16; shift += 8) {
            sum += std::abs(int((a[i] >> shift) & 0xFF) - int((b[i] >> shift) & 0xFF));
        }
    }
    return float(sum / (3.0 * double(a.size())));
}

int64_t Middle(const StratagemSegment& s)
{
    // Integer division rounds down to a multiple of 100: 14350 to 21150 has its middle at 17750
    // and gives 17700.
    return (s.start + s.end) / 2 / 100 * 100; // on a frame at 10 frames a second
}

// Ten segments need eleven boundaries: the first is the end of the common part, and segment k runs
// from boundary k to k + 1. In movie 5, k = 2 is stratagem 12, from 28150 to 34850.
struct StratagemMovieCase {
    int index;
    int firstStratagem;
    int64_t boundaries[11];
};

// The strategy map's movie on the unsegmented row with the strategic stratagems, the battle's two
// on the rows of variants 0 and 1 with the battle plans.
// clang-format off
const StratagemMovieCase kStratagemMovies[] = {
    {4, 0, {17250, 24350, 31450, 38550, 45650, 52750, 59850, 66950, 74050, 81150, 88250}},
    {5, 10, {14650, 21350, 28150, 34850, 41550, 48350, 55050, 61750, 68550, 75250, 81950}},
    {6, 10, {7650, 14350, 21150, 27850, 34550, 41350, 48050, 54750, 61550, 68250, 74600}},
};
// clang-format on

TEST(StoryMovieTest, StratagemMoviesAreCutOnTheirRowOfBoundaries)
{
    for (const StratagemMovieCase& c : kStratagemMovies) {
        const std::vector<StratagemSegment> segments = qvsound::GetStratagemSegments(c.index);
        // Stops the test before the loop below indexes ten segments.
        ASSERT_EQ(segments.size(), 10u) << c.index;
        EXPECT_EQ(qvsound::GetStratagemCommonEnd(c.index), c.boundaries[0]) << c.index;
        EXPECT_GE(qvsound::GetStoryMovieLengthMs(c.index), c.boundaries[10]) << "the last segment is in the file";
        EXPECT_EQ(qvsound::GetStratagemShownAt(c.index, c.boundaries[0] - 1), -1) << "still the council";
        for (int k = 0; k < 10; ++k) {
            const StratagemSegment& s = segments[size_t(k)];
            EXPECT_EQ(s.stratagem, c.firstStratagem + k) << c.index;
            EXPECT_EQ(s.start, c.boundaries[k]) << c.index << " " << k;
            EXPECT_EQ(s.end, c.boundaries[k + 1]) << c.index << " " << k;
            EXPECT_EQ(qvsound::GetStratagemShownAt(c.index, s.start), s.stratagem) << c.index << " " << k;
            // Segments are half-open: the end belongs to the next one, so the last moment of this
            // one is end - 1.
            EXPECT_EQ(qvsound::GetStratagemShownAt(c.index, s.end - 1), s.stratagem) << c.index << " " << k;
            // Where the movie's player seeks for the same stratagem, as the window chooses the movie.
            HisakuMovieTimes times;
            // Stratagems 10 to 19 appear in both movie 5 and movie 6, so the number alone does not
            // pick the times; the last two arguments do.
            ASSERT_TRUE(GetHisakuMovieTimes(s.stratagem, c.index != 4, c.index == 6 ? 1 : 0, &times));
            EXPECT_EQ(times.segmentStart, s.start) << c.index << " " << k;
            EXPECT_EQ(times.segmentEnd, s.end) << c.index << " " << k;
        }
    }
    for (int index : {0, 1, 2, 3, 7, 8}) {
        EXPECT_TRUE(qvsound::GetStratagemSegments(index).empty()) << index;
        EXPECT_EQ(qvsound::GetStratagemShownAt(index, 1000), -1) << index;
        // Longer than 2000 ms, so the moment 1000 asked above lies inside the movie and -1 is not
        // merely the answer for a time past its end.
        EXPECT_GT(qvsound::GetStoryMovieLengthMs(index), 2000) << index;
    }
}

TEST(StoryMovieTest, EachSegmentShowsItsOwnStratagemUnlikeItsNeighbours)
{
    constexpr int kW = 256, kH = 144;
    for (const StratagemMovieCase& c : kStratagemMovies) {
        CStoryMovie movie(c.index, DefaultWorld(), kW, kH);
        const std::vector<StratagemSegment> segments = qvsound::GetStratagemSegments(c.index);
        std::vector<std::vector<uint32_t>> middles;
        for (const StratagemSegment& s : segments) {
            middles.push_back(Draw(movie, kW, kH, Middle(s)));
        }
        const std::vector<uint32_t> council = Draw(movie, kW, kH, c.boundaries[0] / 2);
        EXPECT_GT(ChangedShare(council, middles[0]), 0.2f) << c.index;
        for (size_t k = 0; k + 1 < middles.size(); ++k) {
            EXPECT_GT(ChangedShare(middles[k], middles[k + 1]), 0.1f) << c.index << " " << k;
        }
    }
    // The segment letters the stratagem's name from the data: another name changes only its own.
    MovieWorld renamed = DefaultWorld();
    ASSERT_GT(renamed.stratagemNames.size(), 12u);
    renamed.stratagemNames[12] = U"改名";
    CStoryMovie plain(5, DefaultWorld(), kW, kH), changed(5, renamed, kW, kH);
    // Movie 5 starts at stratagem 10, so the renamed 12 is segment 2 and segment 3 is the
    // untouched neighbour.
    const std::vector<StratagemSegment> segments = qvsound::GetStratagemSegments(5);
    const int64_t own = Middle(segments[2]), other = Middle(segments[3]);
    EXPECT_NE(Draw(plain, kW, kH, own), Draw(changed, kW, kH, own));
    EXPECT_EQ(Draw(plain, kW, kH, other), Draw(changed, kW, kH, other));
}

// The stream's own picture size, read from the file.
bool SourceSize(const std::string& path, int& width, int& height)
{
    AVFormatContext* format = nullptr;
    // On failure libavformat frees the context itself, so returning without closing leaks nothing.
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) {
        return false;
    }
    bool found = false;
    if (avformat_find_stream_info(format, nullptr) >= 0) {
        for (unsigned i = 0; i < format->nb_streams; ++i) {
            const AVCodecParameters* p = format->streams[i]->codecpar;
            if (p->codec_type == AVMEDIA_TYPE_VIDEO) {
                width = p->width;
                height = p->height;
                found = true;
                break;
            }
        }
    }
    // Reached whether or not a video stream was found; width and height are left unchanged when
    // none was.
    avformat_close_input(&format);
    return found;
}

TEST(StoryMovieTest, TheBuiltMoviesDecodeInTheGamesReaderAtTheirSizeAndTimes)
{
    for (int index = qvsound::kFirstStoryMovie; index <= qvsound::kLastStoryMovie; ++index) {
        for (bool low : {false, true}) {
            std::string path = std::string(QV_DATA_DIR) + "/" + GetMoviePath(index, low);
            // The game's paths may use backslashes, which are not separators on every platform the
            // test runs on.
            for (char& ch : path) {
                ch = ch == '\\' ? '/' : ch;
            }
            const int width = low ? 832 : 1024, height = low ? 468 : 576;
            int w = 0, h = 0;
            ASSERT_TRUE(SourceSize(path, w, h)) << path;
            EXPECT_EQ(w, width) << path;
            EXPECT_EQ(h, height) << path;
            CMovieDecoder decoder;
            ASSERT_TRUE(decoder.Open(path.c_str(), width, height)) << path;
            const int64_t length = qvsound::GetStoryMovieLengthMs(index);
            EXPECT_NEAR(double(decoder.GetLengthMs()), double(length), 200.0) << path;
            // What the file shows at a moment is what the writer drew for it: a stratagem's
            // segment at its own times, and not its neighbour's.
            CStoryMovie movie(index, DefaultWorld(), width, height);
            // The middle of the whole movie comes first, then the segments' middles in order.
            // Movies without segments are checked at this one moment.
            std::vector<int64_t> moments{length / 2 / 100 * 100};
            for (const StratagemSegment& s : qvsound::GetStratagemSegments(index)) {
                moments.push_back(Middle(s));
            }
            for (size_t m = 0; m < moments.size(); ++m) {
                const int64_t ms = moments[m];
                ASSERT_TRUE(decoder.Seek(ms)) << path << " " << ms; // the picture of ms is ready at once
                decoder.DecodeTo(ms);
                const std::vector<uint32_t>& picture = decoder.GetPicture();
                ASSERT_EQ(picture.size(), size_t(width) * size_t(height));
                const float same = MeanDifference(picture, Draw(movie, width, height, ms));
                // Exact equality works because the moments are multiples of 100 ms, the frame
                // step.
                EXPECT_EQ(decoder.GetPictureMs(), ms) << "each picture on its own time, " << path;
                EXPECT_LT(same, 8.0f) << path << " " << ms;
                // Skips the whole movie's middle, which is no segment's, and the last segment,
                // which has no next. The bound grows with the compression error: a match of 3
                // requires the neighbour to differ by more than 10.
                if (m > 0 && m + 1 < moments.size()) {
                    EXPECT_GT(MeanDifference(picture, Draw(movie, width, height, moments[m + 1])), 2 * same + 4)
                        << path << " " << ms;
                }
            }
        }
    }
}

} // namespace
