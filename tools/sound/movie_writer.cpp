#include "tools/sound/movie_writer.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <vector>

#include "sound/movie_player.h"
#include "tools/sound/duel_movie.h"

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

bool Encode(AVCodecContext* codec, AVFrame* frame, AVStream* stream, AVFormatContext* format)
{
    if (avcodec_send_frame(codec, frame) < 0) {
        return false;
    }
    AVPacket* packet = av_packet_alloc();
    bool ok = true;
    while (avcodec_receive_packet(codec, packet) == 0) {
        av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
        packet->stream_index = stream->index;
        ok = ok && av_interleaved_write_frame(format, packet) >= 0;
    }
    av_packet_free(&packet);
    return ok;
}

} // namespace

bool WriteWmvMovie(const std::string& path, int width, int height, int fps, int frameCount,
                   const std::function<void(int, uint32_t*)>& draw, const std::function<float(int64_t)>& audio,
                   std::string& error)
{
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    av_log_set_level(AV_LOG_ERROR); // the encoder's notes on clipped coefficients are not ours to show
    AVFormatContext* format = nullptr;
    if (avformat_alloc_output_context2(&format, nullptr, "asf", path.c_str()) < 0 || format == nullptr) {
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
    video->gop_size = fps;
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
    bool ok = avcodec_open2(video, videoCodec, nullptr) >= 0 && avcodec_open2(sound, audioCodec, nullptr) >= 0 &&
              avcodec_parameters_from_context(videoStream->codecpar, video) >= 0 &&
              avcodec_parameters_from_context(audioStream->codecpar, sound) >= 0;
    videoStream->time_base = video->time_base;
    audioStream->time_base = sound->time_base;
    ok = ok && avio_open(&format->pb, path.c_str(), AVIO_FLAG_WRITE) >= 0;
    ok = ok && avformat_write_header(format, nullptr) >= 0;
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
    samples->nb_samples = sound->frame_size > 0 ? sound->frame_size : 2048;
    samples->sample_rate = kAudioRate;
    av_channel_layout_copy(&samples->ch_layout, &sound->ch_layout);
    av_frame_get_buffer(samples, 0);
    std::vector<uint32_t> argb(size_t(width) * height);
    int64_t audioDone = 0;
    for (int i = 0; ok && i < frameCount; ++i) {
        draw(i, argb.data());
        av_frame_make_writable(picture);
        const uint8_t* src[1] = {reinterpret_cast<const uint8_t*>(argb.data())}; // BGRA bytes: ARGB words
        const int srcStride[1] = {width * 4};
        sws_scale(scale, src, srcStride, 0, height, picture->data, picture->linesize);
        picture->pts = i;
        ok = Encode(video, picture, videoStream, format);
        const int64_t audioTarget = int64_t(i + 1) * kAudioRate / fps;
        while (ok && audioDone < audioTarget) {
            av_frame_make_writable(samples);
            for (int k = 0; k < samples->nb_samples; ++k) {
                const float v = audio(audioDone + k);
                reinterpret_cast<float*>(samples->data[0])[k] = v;
                reinterpret_cast<float*>(samples->data[1])[k] = v;
            }
            samples->pts = audioDone;
            audioDone += samples->nb_samples;
            ok = Encode(sound, samples, audioStream, format);
        }
    }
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
    if (format->pb != nullptr) {
        avio_closep(&format->pb);
    }
    avformat_free_context(format);
    return ok;
}

namespace {

struct MovieSpec {
    const char* name; // under movie\, without quality and extension
    bool twoQualities;
    uint32_t hue; // the movie's own colour
    float seconds;
    int duellists = -1; // the single-combat movies: bit 0 the left duellist is a man, bit 1 the right
};

// clang-format off
constexpr MovieSpec kMovies[] = {
    {"Common/LOGO_company", true, 0x2050A0, 2.0f}, {"Common/LOGO_series", true, 0xA08020, 2.0f},
    {"Common/op", true, 0x803020, 4.0f},           {"Common/ed", true, 0x204060, 4.0f},
    {"Strategy/MVS_01", true, 0x602080, 3.0f},     {"Battle/MVS_00", true, 0x806020, 3.0f},
    {"Battle/MVS_02", true, 0x208060, 3.0f},       {"Battle/MVJ_00", true, 0x604020, 3.0f},
    {"Battle/MVJ_01", true, 0x402060, 3.0f},
    {"Battle/MVI_MM", false, 0x703030, 107.5f, 3}, {"Battle/MVI_MF", false, 0x307030, 107.5f, 1},
    {"Battle/MVI_FM", false, 0x303070, 107.5f, 2}, {"Battle/MVI_FF", false, 0x707030, 107.5f, 0},
};
// clang-format on

// The single-combat movies stage the duel; the others are a dark field in the movie's colour with
// a bright disc that crosses it and a band of light sweeping down.
void DrawFrame(const MovieSpec& spec, int width, int height, int frame, int frames, int fps, uint32_t* argb)
{
    if (spec.duellists >= 0) {
        DrawSingleCombatFrame(spec.duellists, spec.hue, width, height, int64_t(frame) * 1000 / fps, argb);
        return;
    }
    const float t = float(frame) / float(frames > 1 ? frames - 1 : 1);
    const uint32_t hue = spec.hue;
    const int cx = int(float(width) * (0.15f + 0.7f * t)), cy = height / 2, r = height / 6;
    const int band = int(float(height) * t);
    for (int y = 0; y < height; ++y) {
        const float shade = 0.35f + 0.4f * float(y) / float(height);
        uint32_t rr = uint32_t(float((hue >> 16) & 0xFF) * shade);
        uint32_t gg = uint32_t(float((hue >> 8) & 0xFF) * shade);
        uint32_t bb = uint32_t(float(hue & 0xFF) * shade);
        if (std::abs(y - band) < height / 40) {
            rr = std::min(255u, rr + 80), gg = std::min(255u, gg + 80), bb = std::min(255u, bb + 80);
        }
        uint32_t* row = argb + size_t(y) * size_t(width);
        std::fill(row, row + width, 0xFF000000u | rr << 16 | gg << 8 | bb);
        const int dy = y - cy;
        if (dy * dy < r * r) { // the disc's span on this row
            const int half = int(std::sqrt(float(r * r - dy * dy)));
            std::fill(row + std::max(0, cx - half), row + std::min(width, cx + half), 0xFFF0F0F0u);
        }
    }
}

} // namespace

bool BuildDefaultMovies(const std::string& outDir, std::string& error)
{
    constexpr int kFps = 10;
    for (const MovieSpec& spec : kMovies) {
        const int frames = int(spec.seconds * kFps);
        struct Quality {
            const char* suffix;
            int width, height;
        };
        const Quality both[] = {{"_High", 1024, 576}, {"_Low", 832, 468}};
        const Quality single[] = {{"", 832, 468}};
        const int count = spec.twoQualities ? 2 : 1;
        for (int q = 0; q < count; ++q) {
            const Quality& quality = spec.twoQualities ? both[q] : single[0];
            const std::string path = outDir + "/movie/" + spec.name + quality.suffix + ".wmv";
            const float base = 110.0f * float(1 + (spec.hue % 5));
            auto audio = [base, frames](int64_t i) {
                const double t = double(i) / kAudioRate;
                const double fade = std::min(1.0, std::min(t * 4.0, double(frames) / kFps - t));
                return float(0.2 * std::max(0.0, fade) * std::sin(2.0 * M_PI * base * t) *
                             (0.6 + 0.4 * std::sin(2.0 * M_PI * 2.0 * t)));
            };
            auto draw = [&spec, &quality, frames](int frame, uint32_t* argb) {
                DrawFrame(spec, quality.width, quality.height, frame, frames, kFps, argb);
            };
            if (!WriteWmvMovie(path, quality.width, quality.height, kFps, frames, draw, audio, error)) {
                return false;
            }
        }
    }
    return true;
}

} // namespace qvsound
