/*
 * Encodes drawn frames and computed sound into movie files, and builds the game's default set with
 * it. BuildDefaultMovies turns the movie table into jobs that a small pool of threads takes one by
 * one; WriteMovie picks the drawing and sound callbacks for a job, and WriteWmvMovie calls them
 * while it encodes. Pictures and sound are written in step, one frame and then the sound up to its
 * end, so the streams interleave closely. The threads share only the job list, the next index and
 * the first error.
 */
#include "tools/sound/movie_writer.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

#include "sound/movie_player.h"
#include "tools/sound/duel_movie.h"
#include "tools/sound/story_movies.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

namespace qvsound {

namespace {

constexpr int kAudioRate = 44100;

// Sends one frame and writes whatever packets the encoder has ready, which may be none or several.
// A null frame tells the encoder that the input is over and drains what it still holds.
bool Encode(AVCodecContext* codec, AVFrame* frame, AVStream* stream, AVFormatContext* format)
{
    if (avcodec_send_frame(codec, frame) < 0) {
        return false;
    }
    AVPacket* packet = av_packet_alloc();
    bool ok = true;
    while (avcodec_receive_packet(codec, packet) == 0) {
        // The encoder counts in its own time base and the muxer may have chosen another when the
        // header was written. Frame 15 at 10 frames a second becomes 1500 in a stream that counts
        // milliseconds.
        av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
        packet->stream_index = stream->index;
        // After a failed write the rest is drained but no longer written. The muxer takes over the
        // packet's data, so only the empty packet is left to free afterwards.
        ok = ok && av_interleaved_write_frame(format, packet) >= 0;
    }
    av_packet_free(&packet);
    return ok;
}

} // namespace

// Once the encoders are found, failures only clear ok: the later steps are skipped, and control
// still reaches the one clean-up at the end. The callbacks run on the calling thread and are not
// kept after the return.
bool WriteWmvMovie(const std::string& path, int width, int height, int fps, int frameCount,
                   const std::function<void(int, uint32_t*)>& draw, const std::function<float(int64_t)>& audio,
                   std::string& error, bool withDuration)
{
    std::error_code ec;
    // An error here is ignored on purpose of the later open, which fails if the directory is
    // missing.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    av_log_set_level(AV_LOG_ERROR); // the encoder's notes on clipped coefficients are not ours to show
    AVFormatContext* format = nullptr;
    if (avformat_alloc_output_context2(&format, nullptr, withDuration ? "asf" : "matroska", path.c_str()) < 0 ||
        format == nullptr) {
        error = "movie: no ASF muxer";
        return false;
    }
    const AVCodec* videoCodec = avcodec_find_encoder(AV_CODEC_ID_WMV2);
    const AVCodec* audioCodec = avcodec_find_encoder(AV_CODEC_ID_WMAV2);
    if (videoCodec == nullptr || audioCodec == nullptr) {
        avformat_free_context(format);
        error = "movie: no WMV2 or WMA2 encoder";
        return false;
    }
    AVStream* videoStream = avformat_new_stream(format, nullptr);
    AVCodecContext* video = avcodec_alloc_context3(videoCodec);
    video->width = width;
    video->height = height;
    video->time_base = AVRational{1, fps};
    video->framerate = AVRational{fps, 1};
    video->pix_fmt = AV_PIX_FMT_YUV420P;
    video->bit_rate = int64_t(width) * height * 2;
    // At most one second between key frames, which keeps seeking in the movie quick.
    video->gop_size = fps;
    // Some containers want the codec's setup data in their header rather than in the stream; the
    // flag must be set before the encoder is opened.
    if (format->oformat->flags & AVFMT_GLOBALHEADER) {
        video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    }
    AVStream* audioStream = avformat_new_stream(format, nullptr);
    AVCodecContext* sound = avcodec_alloc_context3(audioCodec);
    sound->sample_rate = kAudioRate;
    sound->sample_fmt = AV_SAMPLE_FMT_FLTP;
    av_channel_layout_default(&sound->ch_layout, 2);
    sound->bit_rate = 96000;
    sound->time_base = AVRational{1, kAudioRate};
    if (format->oformat->flags & AVFMT_GLOBALHEADER) {
        sound->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    }
    // The encoders must be open before their parameters are copied to the streams, and the streams
    // complete before the header is written.
    bool ok = avcodec_open2(video, videoCodec, nullptr) >= 0 && avcodec_open2(sound, audioCodec, nullptr) >= 0 &&
              avcodec_parameters_from_context(videoStream->codecpar, video) >= 0 &&
              avcodec_parameters_from_context(audioStream->codecpar, sound) >= 0;
    videoStream->time_base = video->time_base;
    audioStream->time_base = sound->time_base;
    ok = ok && avio_open(&format->pb, path.c_str(), AVIO_FLAG_WRITE) >= 0;
    AVDictionary* options = nullptr;
    if (!withDuration) {
        av_dict_set(&options, "live", "1", 0); // no duration, no cues
    }
    ok = ok && avformat_write_header(format, &options) >= 0;
    av_dict_free(&options);
    if (!ok) {
        error = "movie: cannot start " + path;
    }
    SwsContext* scale = sws_getContext(width, height, AV_PIX_FMT_BGRA, width, height, AV_PIX_FMT_YUV420P, SWS_BILINEAR,
                                       nullptr, nullptr, nullptr);
    AVFrame* picture = av_frame_alloc();
    picture->format = AV_PIX_FMT_YUV420P;
    picture->width = width;
    picture->height = height;
    av_frame_get_buffer(picture, 0);
    AVFrame* samples = av_frame_alloc();
    samples->format = AV_SAMPLE_FMT_FLTP;
    // The opened encoder dictates how many samples a frame holds; 2048 serves when it names no
    // size.
    samples->nb_samples = sound->frame_size > 0 ? sound->frame_size : 2048;
    samples->sample_rate = kAudioRate;
    av_channel_layout_copy(&samples->ch_layout, &sound->ch_layout);
    av_frame_get_buffer(samples, 0);
    std::vector<uint32_t> argb(size_t(width) * height);
    int64_t audioDone = 0;
    for (int i = 0; ok && i < frameCount; ++i) {
        draw(i, argb.data());
        // The encoder may still hold the buffer of the previous frame, so a fresh one is made if
        // needed before it is overwritten.
        av_frame_make_writable(picture);
        const uint8_t* src[1] = {reinterpret_cast<const uint8_t*>(argb.data())}; // BGRA bytes: ARGB words
        const int srcStride[1] = {width * 4};
        sws_scale(scale, src, srcStride, 0, height, picture->data, picture->linesize);
        picture->pts = i;
        ok = Encode(video, picture, videoStream, format);
        // Sound needed to the end of this picture. At 10 frames a second the first target is 4410,
        // which takes three blocks of 2048 and reaches 6144; the next is 8820 and takes two more.
        // Computing it from i each time keeps rounding from adding up.
        const int64_t audioTarget = int64_t(i + 1) * kAudioRate / fps;
        while (ok && audioDone < audioTarget) {
            av_frame_make_writable(samples);
            for (int k = 0; k < samples->nb_samples; ++k) {
                // Whole blocks are always filled, so the callback is also asked for samples beyond
                // the movie's end and must answer them. The mono value goes to both channels.
                const float v = audio(audioDone + k);
                reinterpret_cast<float*>(samples->data[0])[k] = v;
                reinterpret_cast<float*>(samples->data[1])[k] = v;
            }
            // The encoder's priming samples come before the first one: counted in, the sound starts
            // at 0 and the muxer need not shift every picture later to keep its times positive.
            samples->pts = audioDone + sound->initial_padding;
            audioDone += samples->nb_samples;
            ok = Encode(sound, samples, audioStream, format);
        }
    }
    // Both encoders hold back packets until they are flushed, so this has to come before the
    // trailer.
    ok = ok && Encode(video, nullptr, videoStream, format) && Encode(sound, nullptr, audioStream, format);
    ok = ok && av_write_trailer(format) >= 0;
    if (!ok && error.empty()) {
        error = "movie: cannot encode " + path;
    }
    av_frame_free(&picture);
    av_frame_free(&samples);
    sws_freeContext(scale);
    avcodec_free_context(&video);
    avcodec_free_context(&sound);
    // Still null when the file was never opened.
    if (format->pb != nullptr) {
        avio_closep(&format->pb);
    }
    avformat_free_context(format);
    return ok;
}

namespace {

// One movie of the game. A negative duellists value marks a story movie, drawn by CStoryMovie; 0
// and above select the single-combat drawing, so 0 is a real pair and not an absence.
struct MovieSpec {
    const char* name;   // under movie\, without quality and extension
    int index;          // the game's movie index
    uint32_t hue = 0;   // the single-combat movies' own colour
    int duellists = -1; // the single-combat movies: bit 0 the left duellist is a man, bit 1 the right
};

// clang-format off
constexpr MovieSpec kMovies[] = {
    {"Common/LOGO_company", 0}, {"Common/LOGO_series", 1}, {"Common/op", 2}, {"Common/ed", 3},
    {"Strategy/MVS_01", 4},     {"Battle/MVS_00", 5},      {"Battle/MVS_02", 6},
    {"Battle/MVJ_00", 7},       {"Battle/MVJ_01", 8},
    {"Battle/MVI_MM", 9, 0x703030, 3}, {"Battle/MVI_MF", 10, 0x307030, 1},
    {"Battle/MVI_FM", 11, 0x303070, 2}, {"Battle/MVI_FF", 12, 0x707030, 0},
};
// clang-format on

constexpr int kFps = 10;
constexpr float kDuelSeconds = 107.5f;

struct Quality {
    const char* suffix;
    int width, height;
};

// A movie in one quality. The spec points into the constant table, so it stays valid for every
// thread.
struct MovieJob {
    const MovieSpec* spec;
    Quality quality;
};

bool WriteMovie(const MovieJob& job, const std::string& outDir, const MovieWorld& world, std::string& error)
{
    const MovieSpec& spec = *job.spec;
    const Quality& q = job.quality;
    const std::string path = outDir + "/movie/" + spec.name + q.suffix + ".wmv";
    if (spec.duellists >= 0) {
        const int frames = int(kDuelSeconds * kFps);
        // The remainder of the colour picks a pitch from 110 to 550 Hz: 0x703030 leaves 3 and
        // gives 440, 0x707030 leaves 2 and gives 330.
        const float base = 110.0f * float(1 + (spec.hue % 5));
        auto audio = [base, frames](int64_t i) {
            const double t = double(i) / kAudioRate;
            // Rises over the first quarter second and falls over the last full second. Past the
            // end it turns negative, and the clamp below makes that silence.
            const double fade = std::min(1.0, std::min(t * 4.0, double(frames) / kFps - t));
            return float(0.2 * std::max(0.0, fade) * std::sin(2.0 * M_PI * base * t) *
                         (0.6 + 0.4 * std::sin(2.0 * M_PI * 2.0 * t)));
        };
        auto draw = [&spec, &q](int frame, uint32_t* argb) {
            DrawSingleCombatFrame(spec.duellists, spec.hue, q.width, q.height, int64_t(frame) * 1000 / kFps, argb);
        };
        return WriteWmvMovie(path, q.width, q.height, kFps, frames, draw, audio, error);
    }
    CStoryMovie movie(spec.index, world, q.width, q.height);
    // Rounded up so that a last partial frame is kept: 12345 ms at 10 frames a second gives 124
    // frames.
    const int frames = int((movie.GetLengthMs() * kFps + 999) / 1000);
    const std::vector<float> sound = movie.MakeSound(kAudioRate);
    // Silence after the prepared sound, since the encoder asks for whole blocks.
    auto audio = [&sound](int64_t i) { return i >= 0 && size_t(i) < sound.size() ? sound[size_t(i)] : 0.0f; };
    auto draw = [&movie](int frame, uint32_t* argb) { movie.DrawFrame(int64_t(frame) * 1000 / kFps, argb); };
    return WriteWmvMovie(path, q.width, q.height, kFps, frames, draw, audio, error);
}

} // namespace

// Fails as a whole when one movie fails, but files already written stay in place.
bool BuildDefaultMovies(const std::string& outDir, const MovieWorld& world, std::string& error)
{
    std::vector<MovieJob> jobs;
    for (const MovieSpec& spec : kMovies) {
        if (spec.duellists >= 0) {
            jobs.push_back({&spec, {"", 832, 468}});
        } else {
            jobs.push_back({&spec, {"_High", 1024, 576}});
            jobs.push_back({&spec, {"_Low", 832, 468}});
        }
    }
    // The longest first, so the pool's threads finish together; each movie has its own encoder.
    std::stable_sort(jobs.begin(), jobs.end(), [](const MovieJob& a, const MovieJob& b) {
        auto length = [](const MovieJob& j) {
            return j.spec->duellists >= 0 ? int64_t(kDuelSeconds * 1000) : GetStoryMovieLengthMs(j.spec->index);
        };
        return length(a) > length(b);
    });
    // hardware_concurrency may report 0 when it does not know, hence the lower bound of 1.
    const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
    std::atomic<size_t> next{0};
    std::mutex lock;
    std::string firstError;
    auto work = [&]() {
        // The atomic increment hands each index to exactly one thread. The list itself is not
        // changed once the threads run, so reading it needs no lock.
        for (size_t i = next++; i < jobs.size(); i = next++) {
            std::string jobError;
            if (!WriteMovie(jobs[i], outDir, world, jobError)) {
                const std::lock_guard<std::mutex> guard(lock);
                if (firstError.empty()) {
                    firstError = jobError;
                }
                // Moves the index to the end so that no further job is taken; movies already being
                // written by other threads still run to their end.
                next = jobs.size();
            }
        }
    };
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < threads; ++t) {
        pool.emplace_back(work);
    }
    for (std::thread& t : pool) {
        t.join();
    }
    // Read without the lock, which is sound only after every thread has been joined. An empty text
    // means success, so a failing WriteMovie must leave a message.
    if (!firstError.empty()) {
        error = firstError;
        return false;
    }
    return true;
}

} // namespace qvsound
