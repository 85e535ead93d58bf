/*
 * Decodes a movie file with FFmpeg into one current picture of a fixed size and a growing buffer
 * of stereo 16-bit sound at the host's mix rate. Open() sets up the demuxer, decoders, scaler and
 * resampler; DecodeTo() then feeds packets until the next picture lies beyond the wanted time, and
 * keeps that one pending. Sound decoded on the way gathers until TakeSound() removes it. Seek()
 * clears the decoders and decodes forward to the new place. The decode steps share one frame and
 * one packet, so they must not run at the same time.
 */
#include "sound/movie_decoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include "host/audio_device.h"

CMovieDecoder::~CMovieDecoder()
{
    Close();
}

bool CMovieDecoder::Open(const char* localPath, int width, int height)
{
    Close();
    if (localPath == nullptr || width <= 0 || height <= 0 || width > 4096 || height > 4096) {
        return false;
    }
    av_log_set_level(AV_LOG_ERROR);
    if (!OpenFormat(localPath)) {
        Close();
        return false;
    }
    // The duration is in microseconds, so 2500000 becomes 2500 ms; an unknown duration is negative
    // and becomes 0.
    m_lengthMs = m_format->duration > 0 ? m_format->duration / (AV_TIME_BASE / 1000) : 0;
    if (m_lengthMs <= 0) {
        // The container names no length (a live or cut file): the end of its last packet is the
        // length; the file is opened again to decode from its start.
        m_lengthMs = FindLengthByReading();
        if (!OpenFormat(localPath)) {
            Close();
            return false;
        }
    }
    m_videoStream = av_find_best_stream(m_format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    m_audioStream = av_find_best_stream(m_format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (m_videoStream < 0) {
        Close();
        return false;
    }
    auto openCodec = [this](int index) -> AVCodecContext* {
        const AVCodecParameters* par = m_format->streams[index]->codecpar;
        const AVCodec* codec = avcodec_find_decoder(par->codec_id);
        if (codec == nullptr) {
            return nullptr;
        }
        AVCodecContext* ctx = avcodec_alloc_context3(codec);
        // The context is freed here on failure, so the caller gets either an opened decoder or
        // null.
        if (avcodec_parameters_to_context(ctx, par) < 0 || avcodec_open2(ctx, codec, nullptr) < 0) {
            avcodec_free_context(&ctx);
            return nullptr;
        }
        return ctx;
    };
    m_video = openCodec(m_videoStream);
    if (m_video == nullptr || m_video->width <= 0 || m_video->height <= 0) {
        Close();
        return false;
    }
    // Sound is optional: without a stream, a decoder or a resampler m_audio ends up null, and the
    // other methods test for that.
    if (m_audioStream >= 0) {
        m_audio = openCodec(m_audioStream);
        if (m_audio != nullptr) {
            AVChannelLayout stereo;
            av_channel_layout_default(&stereo, 2);
            if (swr_alloc_set_opts2(&m_resample, &stereo, AV_SAMPLE_FMT_S16, int(host::audio::kMixRate),
                                    &m_audio->ch_layout, m_audio->sample_fmt, m_audio->sample_rate, 0, nullptr) < 0 ||
                swr_init(m_resample) < 0) {
                swr_free(&m_resample);
                avcodec_free_context(&m_audio); // the picture plays on without sound
            }
        }
    }
    m_scale = sws_getContext(m_video->width, m_video->height, m_video->pix_fmt, width, height, AV_PIX_FMT_BGRA,
                             SWS_BILINEAR, nullptr, nullptr, nullptr);
    m_frame = av_frame_alloc();
    m_packet = av_packet_alloc();
    // The 64-byte alignment can pad the rows, so m_scaledLines, not the width, gives the distance
    // between them.
    if (m_scale == nullptr || m_frame == nullptr || m_packet == nullptr ||
        av_image_alloc(m_scaled, m_scaledLines, width, height, AV_PIX_FMT_BGRA, 64) < 0) {
        Close();
        return false;
    }
    m_width = width;
    m_height = height;
    // Opaque black stands in until the first picture is decoded.
    m_picture.assign(size_t(width) * size_t(height), 0xFF000000u);
    return true;
}

bool CMovieDecoder::OpenFormat(const char* localPath)
{
    if (m_format != nullptr) {
        avformat_close_input(&m_format);
    }
    if (avformat_open_input(&m_format, localPath, nullptr, nullptr) < 0) {
        m_format = nullptr;
        return false;
    }
    // On failure here m_format stays open; Open() releases it through Close().
    return avformat_find_stream_info(m_format, nullptr) >= 0;
}

// Reads the file to its end and leaves the demuxer there, which is why Open() opens it again.
// Packets are not decoded.
int64_t CMovieDecoder::FindLengthByReading()
{
    AVPacket* packet = av_packet_alloc();
    int64_t endMs = 0;
    for (int guard = 0; packet != nullptr && guard < 1000000 && av_read_frame(m_format, packet) >= 0; ++guard) {
        const AVStream* stream = m_format->streams[packet->stream_index];
        const int64_t pts = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
        if (pts != AV_NOPTS_VALUE && stream->codecpar->codec_type != AVMEDIA_TYPE_SUBTITLE) {
            // With a time base of 1/90000, a packet at 90000 lasting 3000 ends at 1033 ms. The
            // largest end is kept because packets of different streams, and reordered pictures, do
            // not arrive in order of time.
            const int64_t end = av_rescale_q(pts + (packet->duration > 0 ? packet->duration : 0), stream->time_base,
                                             AVRational{1, 1000});
            endMs = end > endMs ? end : endMs;
        }
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    return endMs;
}

// Works from any half-opened state, since the free calls accept null; Open() relies on this for
// its failures.
void CMovieDecoder::Close()
{
    sws_freeContext(m_scale);
    // Cleared by hand because sws_freeContext takes the pointer by value; the FFmpeg calls given
    // an address null it themselves.
    m_scale = nullptr;
    swr_free(&m_resample);
    avcodec_free_context(&m_video);
    avcodec_free_context(&m_audio);
    av_frame_free(&m_frame);
    av_packet_free(&m_packet);
    // av_image_alloc made one block for the picture, and its first plane pointer owns it.
    av_freep(&m_scaled[0]);
    for (int& line : m_scaledLines) {
        line = 0;
    }
    if (m_format != nullptr) {
        avformat_close_input(&m_format);
    }
    m_format = nullptr;
    m_videoStream = m_audioStream = -1;
    m_pictureMs = m_pendingMs = -1;
    m_havePending = false;
    m_sound.clear();
    m_atEnd = false;
    m_soundFlushed = false;
    m_lengthMs = 0;
}

void CMovieDecoder::DrainVideo()
{
    // Takes one picture at most, as there is a single pending slot; further ones wait inside the
    // decoder.
    while (!m_havePending && avcodec_receive_frame(m_video, m_frame) == 0) {
        const AVRational tb = m_format->streams[m_videoStream]->time_base;
        // A picture without a timestamp counts as time 0 and so is due at once.
        const int64_t pts = m_frame->best_effort_timestamp != AV_NOPTS_VALUE ? m_frame->best_effort_timestamp : 0;
        m_pendingMs = av_rescale_q(pts, tb, AVRational{1, 1000});
        m_pending.resize(size_t(m_width) * size_t(m_height));
        sws_scale(m_scale, m_frame->data, m_frame->linesize, 0, m_frame->height, m_scaled, m_scaledLines);
        for (int y = 0; y < m_height; ++y) {
            // Copied row by row to drop the padding: at width 100 a row holds 400 bytes of picture
            // but the next starts after 448.
            const uint8_t* row = m_scaled[0] + size_t(y) * size_t(m_scaledLines[0]);
            uint32_t* out = m_pending.data() + size_t(y) * size_t(m_width);
            for (int x = 0; x < m_width; ++x) { // BGRA bytes are ARGB words
                const uint8_t* p = row + 4 * x;
                out[x] = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
            }
        }
        m_havePending = true;
    }
}

void CMovieDecoder::DrainAudio()
{
    while (m_audio != nullptr && avcodec_receive_frame(m_audio, m_frame) == 0) {
        // An upper bound per channel, including what the resampler still holds. The buffer grows
        // by that much, times two for stereo, and is then cut back to what was written.
        const int room = swr_get_out_samples(m_resample, m_frame->nb_samples);
        if (room <= 0) {
            continue;
        }
        const size_t at = m_sound.size();
        m_sound.resize(at + size_t(room) * 2);
        uint8_t* out[1] = {reinterpret_cast<uint8_t*>(m_sound.data() + at)};
        const int got = swr_convert(m_resample, out, room, const_cast<const uint8_t**>(m_frame->extended_data),
                                    m_frame->nb_samples);
        m_sound.resize(at + size_t(got > 0 ? got : 0) * 2);
    }
}

// At the end of the file the resampler still holds the last few milliseconds it was given.
void CMovieDecoder::FlushResampler()
{
    if (m_resample == nullptr || m_soundFlushed) {
        return;
    }
    // Done once per run to the end, as DecodeTo() can come here repeatedly; Seek() allows it
    // again.
    m_soundFlushed = true;
    for (int guard = 0; guard < 64; ++guard) {
        const int room = swr_get_out_samples(m_resample, 0);
        if (room <= 0) {
            return;
        }
        const size_t at = m_sound.size();
        m_sound.resize(at + size_t(room) * 2);
        uint8_t* out[1] = {reinterpret_cast<uint8_t*>(m_sound.data() + at)};
        // A null input asks for the held samples without adding new ones.
        const int got = swr_convert(m_resample, out, room, nullptr, 0);
        m_sound.resize(at + size_t(got > 0 ? got : 0) * 2);
        if (got <= 0) {
            return;
        }
    }
}

bool CMovieDecoder::ReadPacket()
{
    // A read error is treated like the end of the file. At the end this may run several times
    // while the last pictures come out one by one.
    if (av_read_frame(m_format, m_packet) < 0) {
        avcodec_send_packet(m_video, nullptr); // drain what the decoder still holds
        if (m_audio != nullptr) {
            avcodec_send_packet(m_audio, nullptr);
        }
        return false;
    }
    if (m_packet->stream_index == m_videoStream) {
        avcodec_send_packet(m_video, m_packet);
    } else if (m_audio != nullptr && m_packet->stream_index == m_audioStream) {
        avcodec_send_packet(m_audio, m_packet);
    }
    // The decoders keep their own reference to the data, and packets of other streams are dropped
    // here.
    av_packet_unref(m_packet);
    return true;
}

// Moves m_picture to the latest picture due at `ms` and returns whether it changed. With pictures
// at 0, 40, 80 and 120 ms, DecodeTo(100) ends on 80 and leaves 120 pending; DecodeTo(110) then
// returns false.
bool CMovieDecoder::DecodeTo(int64_t ms)
{
    if (m_format == nullptr) {
        return false;
    }
    bool made = false;
    for (int guard = 0; guard < 10000; ++guard) { // crafted files must not spin for ever
        DrainVideo();
        DrainAudio();
        if (m_havePending) {
            if (m_pendingMs > ms) {
                break;
            }
            // Swapping avoids a copy, and the old picture's memory serves the next pending one.
            m_picture.swap(m_pending);
            m_pictureMs = m_pendingMs;
            m_havePending = false;
            made = true;
            continue;
        }
        if (m_atEnd) {
            break;
        }
        // Reached only with the pending slot empty and both decoders drained, so they have room
        // for the next packet.
        if (!ReadPacket()) {
            DrainVideo();
            DrainAudio();
            FlushResampler();
            // A picture drained just now must still be shown, so the end is declared only when
            // nothing came out.
            if (!m_havePending) {
                m_atEnd = true;
            }
        }
    }
    return made;
}

void CMovieDecoder::TakeSound(std::vector<int16_t>& out)
{
    // The caller's old contents are discarded, while its memory is reused for the next sound.
    out.swap(m_sound);
    m_sound.clear();
}

bool CMovieDecoder::Seek(int64_t ms)
{
    if (m_format == nullptr) {
        return false;
    }
    // Lands on a point at or before the place, usually a key frame, from which DecodeTo() rolls
    // forward. Stream -1 means the time is in AV_TIME_BASE units.
    if (av_seek_frame(m_format, -1, ms * (AV_TIME_BASE / 1000), AVSEEK_FLAG_BACKWARD) < 0) {
        return false;
    }
    // Drops pictures of the old place and also takes the decoder out of the draining state it
    // enters at the end of the file.
    avcodec_flush_buffers(m_video);
    if (m_audio != nullptr) {
        avcodec_flush_buffers(m_audio);
    }
    if (m_resample != nullptr && swr_init(m_resample) < 0) { // drops what it held of the old place
        return false;
    }
    m_havePending = false;
    m_atEnd = false;
    m_soundFlushed = false;
    // The old picture goes at once: the picture of the new place is decoded now (the first one of
    // the file when the place lies before it).
    m_pictureMs = -1;
    DecodeTo(ms);
    // No picture was due at `ms`, so the pending later one is shown and m_pictureMs lies after the
    // requested time.
    if (m_pictureMs < 0 && m_havePending) {
        m_picture.swap(m_pending);
        m_pictureMs = m_pendingMs;
        m_havePending = false;
    }
    // Sound decoded while rolling forward belongs largely to the stretch before the new place.
    m_sound.clear();
    return true;
}
