/*
 * Checks movie playback at four levels: the plain lookups (paths, volumes, segment and chapter
 * times), the decoder alone, a player running on a clock the test moves by hand, and the still
 * pictures of the stratagem window. Pictures and sound come from the data folder or from small
 * movies written to the temp folder, whose colours and tones tell which moment was decoded. A
 * player test first builds an engine system and sets the sound data folder, then plays one movie
 * and repeats "advance the clock, call OnFrame". The data folder, the sound manager and the
 * stratagem table outlive a single object, so tests put them back before they end.
 */
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/audio_device.h"
#include "host/headless/headless.h"
#include "sound/hisaku_gate_window.h"
#include "sound/movie_decoder.h"
#include "sound/movie_player.h"
#include "sound/movie_window.h"
#include "sound/sound_front.h"
#include "sound/sound_manager.h"
#include "sound/tests/sound_fixtures.h"
#include "tools/sound/movie_writer.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}
#include "world/reference_tables.h"

namespace {

// The movie list spells its paths with backslashes; they become slashes here so that the decoder
// can open the file directly, without the engine's own file layer. The argument must not be null,
// so callers pass only indexes that are in the movie list.
std::string DataFile(const char* relative)
{
    std::string path = std::string(QV_DATA_DIR) + "/" + relative;
    for (char& c : path) {
        c = c == '\\' ? '/' : c;
    }
    return path;
}

TEST(MovieTest, PathsFollowTheQuality)
{
    EXPECT_STREQ(GetMoviePath(2, false), "movie\\Common\\op_High.wmv");
    EXPECT_STREQ(GetMoviePath(2, true), "movie\\Common\\op_Low.wmv");
    // Movie 10 keeps one name at low quality too, while movie 2 switches between _High and _Low.
    // An index past the list, such as 13, gives null and not an empty string.
    EXPECT_STREQ(GetMoviePath(10, true), "movie\\Battle\\MVI_MF.wmv");
    EXPECT_EQ(GetMoviePath(13, false), nullptr);
    // With 4 as the first argument the window size decides: 1280x720 is low, 1366x768 is not. With
    // 1 the answer is low even at 1920x1200.
    EXPECT_TRUE(IsLowMovieQuality(4, 1280, 720));
    EXPECT_FALSE(IsLowMovieQuality(4, 1366, 768));
    EXPECT_TRUE(IsLowMovieQuality(1, 1920, 1200));
}

// A movie's volume in thousandths: the music option x 1000 / 100 for movies 0..3, the effects'
// option x 800 / 100 for the others, each truncated once.
TEST(MovieTest, AMoviesVolumeFollowsItsOption)
{
    struct Case {
        int index, bgm, se;
        float gain;
    };
    // Movies 3 and 4 stand on the two sides of the border between the options. The zeros show that
    // the other option is ignored: movie 3 is at full volume with effects at 0, and movie 5 is
    // silent with music at 100.
    const Case cases[] = {
        {0, 73, 10, 0.730f}, {3, 100, 0, 1.0f},   {4, 10, 57, 0.456f}, // 57 x 8 = 456, not 45 hundredths
        {9, 0, 3, 0.024f},   {12, 50, 100, 0.8f}, {5, 100, 0, 0.0f},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(GetMovieVolume(c.index, c.bgm, c.se), c.gain) << "movie " << c.index;
    }
}

TEST(MovieTest, EveryDefaultMovieDecodesAndItsFramesAreDrawn)
{
    for (int index = 0; index < kMovieCount; ++index) {
        // A movie with a single file for both qualities is simply opened twice.
        for (bool low : {false, true}) {
            CMovieDecoder decoder;
            ASSERT_TRUE(decoder.Open(DataFile(GetMoviePath(index, low)).c_str(), 640, 360)) << index;
            EXPECT_GT(decoder.GetLengthMs(), 1000);
            if (index >= 9) {
                // The duel screen seeks among the chapters: the last one must be in the file.
                EXPECT_GE(decoder.GetLengthMs(), GetSingleCombatChapterStart(kSingleCombatChapters) - 300) << index;
            }
            ASSERT_TRUE(decoder.DecodeTo(500)) << index;
            // Light and dark parts (a disc over a dark field; the duel's glow over the plain).
            int light = 0, dark = 0;
            // The green byte serves as a cheap measure of brightness. The picture has 640 x 360 =
            // 230400 pixels, so 1000 light and 1000 dark ones are a low bar, yet a blank or evenly
            // filled picture fails it.
            for (uint32_t p : decoder.GetPicture()) {
                const uint32_t g = (p >> 8) & 0xFF;
                light += g > 200 ? 1 : 0;
                dark += g < 100 ? 1 : 0;
            }
            EXPECT_GT(light, 1000) << index;
            EXPECT_GT(dark, 1000) << index;
            // Samples of the two channels are interleaved, so 2000 values are 1000 moments of
            // sound.
            std::vector<int16_t> sound;
            decoder.TakeSound(sound);
            EXPECT_GT(sound.size(), 2000u) << index; // its sound decodes beside the picture
        }
    }
}

TEST(MovieTest, AFullScreenMovieFitsSixteenByNineIntoTheWindow)
{
    struct Case {
        int w, h;
        Rect fit;
    };
    // For 1920x1200 the height is 1920 x 9 / 16 = 1080, leaving (1200 - 1080) / 2 = 60 above. For
    // 2560x1080 the width is 1080 x 16 / 9 = 1920, leaving (2560 - 1920) / 2 = 320 at the left.
    const Case cases[] = {
        {1280, 720, {0, 0, 1280, 720}},
        {1920, 1200, {0, 60, 1920, 1080}},  // taller: full width, centred down
        {2560, 1080, {320, 0, 1920, 1080}}, // wider: full height, centred across
    };
    for (const Case& c : cases) {
        const Rect r = FitMovieRect(c.w, c.h);
        EXPECT_EQ(r.x, c.fit.x) << c.w << "x" << c.h;
        EXPECT_EQ(r.y, c.fit.y) << c.w << "x" << c.h;
        EXPECT_EQ(r.w, c.fit.w) << c.w << "x" << c.h;
        EXPECT_EQ(r.h, c.fit.h) << c.w << "x" << c.h;
    }
}

// A small movie made here at 10 pictures a second: red left half, blue right half, a tone; from
// picture greenFrom on all green. withDuration false leaves the container without a length.
std::string MakeTestMovie(const std::string& name, int width, int height, int frames, bool withDuration = true,
                          int greenFrom = 1 << 30)
{
    // Picture n stands at n x 100 ms, which is what lets tests turn a time into an expected
    // colour. The default greenFrom, 1 << 30, is far beyond any picture number used here, so such
    // a movie stays red and blue.
    const std::string path = ::testing::TempDir() + name;
    std::string error;
    const bool made = qvsound::WriteWmvMovie(
        path, width, height, 10, frames,
        [&](int frame, uint32_t* argb) {
            for (int y = 0; y < height; ++y) {
                for (int x = 0; x < width; ++x) {
                    argb[size_t(y) * width + x] =
                        frame >= greenFrom ? 0xFF00FF00u : (x < width / 2 ? 0xFFFF0000u : 0xFF0000FFu);
                }
            }
        },
        [](int64_t i) { return 0.3f * float(std::sin(double(i) * 0.05)); }, error, withDuration);
    // ASSERT_TRUE cannot be used in a function that returns a value, so a failed write is recorded
    // and the path is returned all the same; the caller's own check on opening then stops the
    // test.
    EXPECT_TRUE(made) << error;
    return path;
}

// At its own size the scaler takes its unscaled path, whose vector code writes whole blocks past a
// line: widths that are no multiple of its block overran the picture.
TEST(MovieTest, AMovieOfAnOddWidthDecodesAtItsOwnSize)
{
    // Both widths leave 10 over when divided by 16, and asking for the movie's own width and
    // height is what selects the unscaled path.
    for (const int width : {650, 330}) {
        const int height = 40;
        const std::string path = MakeTestMovie("odd_width_" + std::to_string(width) + ".wmv", width, height, 4);
        CMovieDecoder decoder;
        ASSERT_TRUE(decoder.Open(path.c_str(), width, height)) << width;
        int pictures = 0;
        // Five requests cover the four pictures at 0, 100, 200 and 300 ms; the check below asks
        // for three, leaving room for one that arrives late.
        for (int64_t ms = 0; ms <= 400; ms += 100) {
            pictures += decoder.DecodeTo(ms) ? 1 : 0;
        }
        EXPECT_GE(pictures, 3) << width;
        const std::vector<uint32_t>& picture = decoder.GetPicture();
        ASSERT_EQ(picture.size(), size_t(width) * height);
        for (const int y : {0, height / 2, height - 1}) {
            // Red is in bits 16 to 23 and blue in the lowest byte. The bounds 180 and 80 stand
            // well inside 255 and 0 because the compression is lossy. The right sample is the very
            // last column, where a line cut short or shifted would show first.
            const uint32_t left = picture[size_t(y) * width + 2], right = picture[size_t(y) * width + width - 1];
            EXPECT_GT((left >> 16) & 0xFF, 180u) << width << " row " << y;
            EXPECT_LT(left & 0xFF, 80u) << width << " row " << y;
            EXPECT_GT(right & 0xFF, 180u) << width << " row " << y << ": the last column is the picture's";
            EXPECT_LT((right >> 16) & 0xFF, 80u) << width << " row " << y;
        }
        decoder.Close();
    }
}

// Movie `index` of the list, alone, at the given size through `player`: whether it plays.
bool PlayOneMovie(CMoviePlayer& player, int index, int width, int height, int objectId = -1)
{
    MoviePlayParams params;
    params.index = index;
    // A list of one movie makes IsFinished speak of this movie alone, with no next one to move on
    // to.
    params.count = 1;
    params.objectId = objectId;
    params.width = width;
    params.height = height;
    player.SetParams(params);
    return player.Play();
}

// Tells the two parts of a test movie apart: pure red and pure blue have 0 here, the later
// pictures 255.
uint32_t Green(uint32_t argb)
{
    return (argb >> 8) & 0xFF;
}

TEST(MovieTest, AMovieWithoutADurationFindsItsLengthAndSeeks)
{
    // 30 pictures at 10 a second make 3000 ms, and green starts at picture 15, that is at 1500 ms.
    // The container names no length, so the decoder has to find it by other means.
    const std::string path = MakeTestMovie("no_duration.wmv", 160, 96, 30, false, 15);
    CMovieDecoder decoder;
    ASSERT_TRUE(decoder.Open(path.c_str(), 160, 96));
    EXPECT_GE(decoder.GetLengthMs(), 2900) << "30 pictures at 10 a second";
    EXPECT_LE(decoder.GetLengthMs(), 3200);
    ASSERT_TRUE(decoder.DecodeTo(200));
    EXPECT_LT(Green(decoder.GetPicture()[0]), 100u);
    ASSERT_TRUE(decoder.Seek(2000));
    // The old picture goes at once: the picture shown is the one of the new place.
    EXPECT_GE(decoder.GetPictureMs(), 1500);
    EXPECT_LE(decoder.GetPictureMs(), 2000);
    EXPECT_GT(Green(decoder.GetPicture()[0]), 180u);
    ASSERT_TRUE(decoder.Seek(300));
    EXPECT_LE(decoder.GetPictureMs(), 300);
    EXPECT_LT(Green(decoder.GetPicture()[0]), 100u) << "and back";
}

TEST(MovieTest, AJumpIntoAMovieWithoutADurationLandsWhereAsked)
{
    // Declared before the player so that it is destroyed after it; locals go in reverse order.
    const soundtest::EngineSystem system;
    const std::string folder = ::testing::TempDir() + "no_duration_data";
    // The name repeats the place of movie 0 under a data folder of the test's own, so the player
    // finds this movie by its index.
    const std::string made = MakeTestMovie("no_duration_data/movie/Common/LOGO_company_High.wmv", 160, 96, 30, false);
    SetSoundDataFolder(folder.c_str());
    CMoviePlayer player;
    ASSERT_TRUE(PlayOneMovie(player, 0, 160, 96));
    ASSERT_NE(player.GetCallback(), nullptr);
    player.GetCallback()->PlayFrom(1800);
    EXPECT_NEAR(double(player.GetPosition()), 1800.0, 20.0) << "a resume or a chapter, not the start";
    // A time past the end is held to the last millisecond: for a length of 3000 the position
    // becomes 2999.
    player.GetCallback()->PlayFrom(99999);
    EXPECT_NEAR(double(player.GetPosition()), double(player.GetCallback()->GetLengthMs() - 1), 20.0);
    SetSoundDataFolder(nullptr);
}

// Sound queued before a jump (a segment, a chapter) is of the old place: after the jump the mix
// carries only the new place's sound, here silence.
TEST(MovieTest, SoundQueuedBeforeAJumpDoesNotPlayAfterIt)
{
    const soundtest::EngineSystem system;
    SetSoundDataFolder(QV_DATA_DIR);
    // The manager is started afresh while the folder points at the real data; only afterwards does
    // the folder move to the made movie.
    ShutdownSoundManager();
    ASSERT_NE(InitSoundManager(), nullptr);
    // The test pulls the mix itself with RenderMix, so the device has to be the loopback one.
    ASSERT_TRUE(host::audio::IsLoopback());
    const std::string folder = ::testing::TempDir() + "jump_sound_data";
    const std::string path = ::testing::TempDir() + "jump_sound_data/movie/Common/LOGO_company_High.wmv";
    std::string error;
    // Four seconds of grey with a tone that stops at sample 44100 x 3 / 2 = 66150, that is at 1.5
    // s. All that follows is silence, so any tone heard after a jump there must be left over.
    ASSERT_TRUE(qvsound::WriteWmvMovie(
        path, 160, 96, 10, 40, [](int, uint32_t* argb) { std::fill(argb, argb + 160 * 96, 0xFF808080u); },
        [](int64_t i) { return i < 44100 * 3 / 2 ? 0.5f * float(std::sin(double(i) * 0.1)) : 0.0f; }, error))
        << error;
    SetSoundDataFolder(folder.c_str());
    // Counted before the player exists and again once its scope has closed, so a buffer the movie
    // failed to release shows as a difference.
    const int buffersBefore = host::audio::GetBufferCount();
    {
        CMoviePlayer player;
        ASSERT_TRUE(PlayOneMovie(player, 0, 160, 96));
        // Each step moves the clock by 10 ms and renders kMixRate / 100 frames, also 10 ms, so
        // movie and mixer stay together. OnFrame comes before RenderMix so that sound due now is
        // queued before it is mixed. The buffer grows by two values a frame, one for each channel.
        const auto steps = [&](int count) {
            soundtest::Mix mix;
            const int frames = int(host::audio::kMixRate / 100);
            for (int i = 0; i < count; ++i) {
                host::headless::AdvanceClock(10);
                player.GetCallback()->OnFrame();
                const size_t at = mix.frames.size();
                mix.frames.resize(at + size_t(frames) * 2);
                host::audio::RenderMix(mix.frames.data() + at, frames);
            }
            return mix;
        };
        const soundtest::Mix before = steps(30);
        ASSERT_GT(soundtest::Rms(before, 2, 100, 300), 0.05) << "the tone of the first second and a half";
        // The clock goes from 300 to 800 ms with no mixing between, still inside the tone, so
        // sound piles up unplayed.
        for (int i = 0; i < 5; ++i) { // more of the tone decoded and queued, not yet mixed
            host::headless::AdvanceClock(100);
            player.GetCallback()->OnFrame();
        }
        player.GetCallback()->PlayFrom(2500);
        // The 400 ms heard run from 2500 to 2900, wholly in the silent part. Measuring starts at 5
        // to leave the mixer's short fade out of it.
        const soundtest::Mix after = steps(40);
        // (The mixer fades a stopped voice out over its next 64 frames.)
        EXPECT_LT(soundtest::Rms(after, 2, 5, 400), 0.002) << "the old place's tone went on after the jump";
    }
    EXPECT_EQ(host::audio::GetBufferCount(), buffersBefore) << "the closed movie deleted the sound it had queued";
    SetSoundDataFolder(nullptr);
    ShutdownSoundManager();
}

// The samples the file's sound decodes to at its own rate, read with FFmpeg's libraries here.
int64_t DecodedSoundSamples(const std::string& path, int* rate)
{
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) {
        return -1;
    }
    avformat_find_stream_info(format, nullptr);
    const int index = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    const AVCodec* codec = avcodec_find_decoder(format->streams[index]->codecpar->codec_id);
    AVCodecContext* ctx = avcodec_alloc_context3(codec);
    avcodec_parameters_to_context(ctx, format->streams[index]->codecpar);
    avcodec_open2(ctx, codec, nullptr);
    *rate = ctx->sample_rate;
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    int64_t samples = 0;
    // One packet may yield several frames or none, so frames are taken until the codec has no more
    // to give.
    const auto drain = [&] {
        while (avcodec_receive_frame(ctx, frame) == 0) {
            samples += frame->nb_samples;
        }
    };
    while (av_read_frame(format, packet) >= 0) {
        if (packet->stream_index == index) {
            avcodec_send_packet(ctx, packet);
            drain();
        }
        // The packet is reused for the next read, so its data is released each time, also for
        // packets of the picture stream.
        av_packet_unref(packet);
    }
    // A null packet tells the codec that the input is over. It then hands out the frames it was
    // still holding; without this the count would miss the tail.
    avcodec_send_packet(ctx, nullptr);
    drain();
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&ctx);
    avformat_close_input(&format);
    return samples;
}

TEST(MovieTest, AMoviesSoundRunsToItsEnd)
{
    const std::string path = MakeTestMovie("sound_end.wmv", 160, 96, 20);
    int rate = 0;
    const int64_t in = DecodedSoundSamples(path, &rate);
    ASSERT_GT(in, 0);
    CMovieDecoder decoder;
    ASSERT_TRUE(decoder.Open(path.c_str(), 160, 96));
    int64_t out = 0;
    // The limit of 10000 ms only stops a decoder that never reports its end; the movie lasts 2 s.
    // Sound is taken after each DecodeTo, also in the round that reaches the end, so the last
    // samples are counted.
    for (int64_t ms = 0; !decoder.IsAtEnd() && ms < 10000; ms += 100) {
        decoder.DecodeTo(ms);
        std::vector<int16_t> sound;
        decoder.TakeSound(sound);
        out += int64_t(sound.size() / 2);
    }
    ASSERT_TRUE(decoder.IsAtEnd());
    // The resampler's last milliseconds come out at the end too.
    const double expected = double(in) * host::audio::kMixRate / rate;
    EXPECT_NEAR(double(out), expected, 2.0);
}

TEST(MovieTest, BadFilesDoNotOpen)
{
    // One decoder goes through a missing file, a file that is no movie and a good file with a
    // width of 0. None of them may leave it half open, so DecodeTo must refuse as well.
    CMovieDecoder decoder;
    EXPECT_FALSE(decoder.Open("/nonexistent/movie.wmv", 640, 360));
    EXPECT_FALSE(decoder.Open(DataFile("SND/BANK/Common/000common_2D.whd").c_str(), 640, 360));
    EXPECT_FALSE(decoder.Open(DataFile(GetMoviePath(0, false)).c_str(), 0, 360));
    EXPECT_FALSE(decoder.DecodeTo(100));
}

TEST(MovieTest, AMoviePlaysOnItsClockAndAClickSkipsIt)
{
    const soundtest::EngineSystem system; // the movie files open through the engine's files
    SetSoundDataFolder("/nonexistent");
    {
        CMoviePlayer missing;
        EXPECT_FALSE(PlayOneMovie(missing, 0, 320, 180)); // logs its line; nothing plays
        // A movie that fails to start counts as finished, so a loop that waits for IsFinished does
        // not hang.
        EXPECT_TRUE(missing.IsFinished());
    }
    SetSoundDataFolder(QV_DATA_DIR);
    CMoviePlayer player;
    ASSERT_TRUE(PlayOneMovie(player, 0, 320, 180));
    ASSERT_NE(player.GetCallback(), nullptr);
    ASSERT_TRUE(player.GetCallback()->IsOpen());
    for (int i = 0; i < 10; ++i) { // ten frame steps, 100 ms apart
        host::headless::AdvanceClock(100);
        player.GetCallback()->OnFrame();
    }
    EXPECT_GE(player.GetCallback()->GetFramesDrawn(), 9);
    EXPECT_NEAR(double(player.GetPosition()), 1000.0, 20.0);
    EXPECT_FALSE(player.IsFinished());
    // An ordinary movie ends at the first click; a stratagem movie needs two, as tested further
    // down.
    player.Click();
    EXPECT_TRUE(player.WasSkipped());
    EXPECT_TRUE(player.IsFinished());
    SetSoundDataFolder(nullptr);
}

TEST(MovieTest, AMovieNotSkippedEndsAtItsLength)
{
    const soundtest::EngineSystem system; // the movie files open through the engine's files
    SetSoundDataFolder(QV_DATA_DIR);
    CMoviePlayer player;
    ASSERT_TRUE(PlayOneMovie(player, 1, 320, 180));
    int steps = 0;
    // The limit of 100 steps keeps a movie that never ends from hanging the test.
    while (!player.IsFinished() && steps < 100) {
        host::headless::AdvanceClock(100);
        player.GetCallback()->OnFrame();
        ++steps;
    }
    EXPECT_TRUE(player.IsFinished());
    // Finished by length and finished by click must stay distinguishable.
    EXPECT_FALSE(player.WasSkipped());
    EXPECT_GE(steps, 19); // two seconds of movie
    EXPECT_LT(steps, 30);
    SetSoundDataFolder(nullptr);
}

} // namespace

namespace {

TEST(MovieTest, StratagemMoviesFindTheirSegments)
{
    struct Case {
        int stratagem;
        bool segmented;
        int variant;
        bool found;
        int64_t commonEnd, start, end;
    };
    // Segmented stratagems take their segment from index - 10 and their row from the variant: 12
    // with variant 1 is segment 2 of row 1. The others take the index itself in row 2, where
    // segments are 7100 ms apart: segment 3 starts at 17250 + 3 x 7100 = 38550. A variant of 3 has
    // no row.
    const Case cases[] = {
        {3, false, 0, true, 17250, 38550, 45650}, // row 2, segment 3
        {0, false, 2, true, 17250, 17250, 24350}, // the variant is not read without segments
        {12, true, 1, true, 7650, 21150, 27850},  // row 1, segment 2
        {19, true, 0, true, 14650, 75250, 81950},
        {5, true, 0, false, 0, 0, 0},   // segmented indexes are 10..19
        {10, false, 0, false, 0, 0, 0}, // and the others 0..9
        {12, true, 3, false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        HisakuMovieTimes t;
        ASSERT_EQ(GetHisakuMovieTimes(c.stratagem, c.segmented, c.variant, &t), c.found) << c.stratagem;
        if (c.found) {
            EXPECT_EQ(t.commonEnd, c.commonEnd) << c.stratagem;
            EXPECT_EQ(t.segmentStart, c.start) << c.stratagem;
            EXPECT_EQ(t.segmentEnd, c.end) << c.stratagem;
        }
    }
}

TEST(MovieTest, SingleCombatChaptersEndBeforeTheirNextTime)
{
    struct Case {
        int64_t position;
        int chapter;
    };
    // Chapter 0 ends at 2850, 300 ms before chapter 1 begins at 3150. A position in that gap
    // belongs to neither and gives 24, the same answer as any checked position from 106983 on.
    const Case cases[] = {{0, 0}, {2849, 0}, {2850, 24}, {3150, 1}, {106982, 23}, {106983, 24}, {200000, 24}};
    for (const Case& c : cases) {
        EXPECT_EQ(GetSingleCombatChapter(c.position), c.chapter) << c.position;
    }
    EXPECT_EQ(GetSingleCombatChapterStart(4), 17803);
}

TEST(MovieTest, AClickInAStratagemMovieJumpsToItsSegmentThenEndsIt)
{
    const soundtest::EngineSystem system; // the movie files open through the engine's files
    SetSoundDataFolder(QV_DATA_DIR);
    // Stratagem 0 with no stratagem table loaded: not segmented, segment 0 from 17250 ms.
    CMoviePlayer player;
    ASSERT_TRUE(PlayOneMovie(player, 5, 320, 180, 0));
    // The player picks the type of callback by the movie, and the cast gives null if it picked
    // another one.
    auto* hisaku = dynamic_cast<CHisakuMovieCallback*>(player.GetCallback());
    ASSERT_NE(hisaku, nullptr);
    EXPECT_FALSE(hisaku->IsSegmented());
    host::headless::AdvanceClock(100);
    hisaku->OnFrame();
    EXPECT_EQ(hisaku->GetPhase(), 0);
    // The first click leaves the common part and must not count as a skip; only a click in phase 1
    // ends the movie.
    player.Click();
    EXPECT_EQ(hisaku->GetPhase(), 1);
    EXPECT_FALSE(player.WasSkipped());
    // The jump lands on the stratagem's segment of the unsegmented row.
    EXPECT_EQ(player.GetPosition(), 17250);
    player.Click();
    EXPECT_TRUE(player.WasSkipped());
    EXPECT_TRUE(player.IsFinished());

    CMoviePlayer duel; // the single-combat movie has a callback of its own
    ASSERT_TRUE(PlayOneMovie(duel, 9, 320, 180, 0));
    auto* chapters = dynamic_cast<CSingleCombatMovieCallback*>(duel.GetCallback());
    ASSERT_NE(chapters, nullptr);
    // The seek has to land inside chapter 1. Landing in the 300 ms before it would read back as
    // 24.
    chapters->SeekChapter(1);
    EXPECT_EQ(chapters->GetChapter(), 1);
    SetSoundDataFolder(nullptr);
}

} // namespace

namespace {

TEST(MovieTest, TheStratagemWindowChoosesItsMovieAndPictures)
{
    CHisakuElement* table = GetHisakuTable();
    // Twenty entries cover both index ranges, 0..9 and 10..19, so that 3 and 12 exist.
    ASSERT_TRUE(table->SetCount(20));
    CHisaku* plain = table->GetHisaku(3);
    CHisaku* flagged = table->GetHisaku(12);
    plain->SetIndex(3);
    plain->SetFlagged(false);
    flagged->SetIndex(12);
    flagged->SetFlagged(true);
    EXPECT_EQ(ChooseHisakuGateMovie(flagged, 0, false), 4);
    EXPECT_EQ(ChooseHisakuGateMovie(plain, 1, false), 6);
    EXPECT_EQ(ChooseHisakuGateMovie(plain, 0, true), 5);
    // No stratagem at all is a valid case: the last argument then chooses between movies 7 and 8,
    // and the still pictures may lack a second one, given as -1.
    EXPECT_EQ(ChooseHisakuGateMovie(nullptr, 0, true), 7);
    EXPECT_EQ(ChooseHisakuGateMovie(nullptr, 0, false), 8);
    EXPECT_EQ(ChooseHisakuStillPictures(plain, false).first, 468);
    EXPECT_EQ(ChooseHisakuStillPictures(plain, false).second, 1306);
    EXPECT_EQ(ChooseHisakuStillPictures(flagged, false).first, 1302);
    EXPECT_EQ(ChooseHisakuStillPictures(flagged, false).second, 471);
    EXPECT_EQ(ChooseHisakuStillPictures(nullptr, true).first, 479);
    EXPECT_EQ(ChooseHisakuStillPictures(nullptr, false).second, -1);
    // The table is shared by the whole program; emptied again, it leaves other tests with no
    // stratagems loaded, as the click test above expects.
    table->SetCount(0);
}

TEST(MovieTest, StillPicturesFadeOnTheirTimingsAndClicksMoveOrEndThem)
{
    struct Step {
        uint32_t at;
        bool click;
        bool goesOn;
        int alpha;
        bool firstShown;
    };
    struct Case {
        const char* what;
        bool longTimings;
        std::vector<Step> steps;
    };
    // With short timings the second picture fades in from 1000 to 1300 ms: at 1150 the alpha is
    // 150 x 255 / 300 = 127, truncated. The first picture stays shown until the alpha reaches 255.
    // A click at 200 moves the fade to 200..500, so 350 gives 127 too. After the fade a single
    // click is enough to end.
    const Case cases[] = {
        {"short",
         false,
         {{500, false, true, 0, true},
          {1150, false, true, 127, true},
          {1300, false, true, 255, false},
          {2999, false, true, 255, false},
          {3000, false, false, 255, false}}},
        {"long",
         true,
         {{1999, false, true, 0, true},
          {2500, false, true, 127, true},
          {6400, false, true, 255, false},
          {6500, false, false, 255, false}}},
        // A click before the fade's end starts it at once, keeping its 300 ms; a second click ends.
        {"moved",
         false,
         {{200, true, true, 0, true},
          {350, false, true, 127, true},
          {600, false, true, 255, false},
          {700, true, false, 255, false}}},
        {"after", false, {{1350, false, true, 255, false}, {1400, true, false, 255, false}}},
    };
    for (const Case& c : cases) {
        CHisakuStillSequence sequence(true, c.longTimings, true);
        // Starting at 1000 and not at 0 shows that times are measured from Begin and not from the
        // clock's zero.
        sequence.Begin(1000);
        for (const Step& s : c.steps) {
            // Step comes first because it works out the state the two getters below report. It
            // returns false on the very millisecond of the end: 2999 goes on, 3000 does not.
            EXPECT_EQ(sequence.Step(1000 + s.at, s.click), s.goesOn) << c.what << " at " << s.at;
            EXPECT_EQ(sequence.GetSecondAlpha(), s.alpha) << c.what << " at " << s.at;
            EXPECT_EQ(sequence.IsFirstShown(), s.firstShown) << c.what << " at " << s.at;
        }
    }
    CHisakuStillSequence gate(false, true, false);
    gate.Begin(0);
    EXPECT_TRUE(gate.Step(100, true)); // not skippable: the click does nothing
    EXPECT_TRUE(gate.Step(2999, false));
    EXPECT_FALSE(gate.Step(3000, false)); // one picture for 3 s, long timings or not
    EXPECT_FALSE(RunHisakuGateWindow(HisakuGateParams())) << "no screen to show it on";
}

} // namespace
