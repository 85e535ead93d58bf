#include "sound/movie_decoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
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
    if (avformat_open_input(&m_format, localPath, nullptr, nullptr) < 0) {
        m_format = nullptr;
        return false;
    }
    if (avformat_find_stream_info(m_format, nullptr) < 0) {
        Close();
        return false;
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
    if (m_scale == nullptr || m_frame == nullptr || m_packet == nullptr) {
        Close();
        return false;
    }
    m_width = width;
    m_height = height;
    m_picture.assign(size_t(width) * size_t(height), 0xFF000000u);
    m_lengthMs = m_format->duration > 0 ? m_format->duration / (AV_TIME_BASE / 1000) : 0;
    return true;
}

void CMovieDecoder::Close()
{
    sws_freeContext(m_scale);
    m_scale = nullptr;
    swr_free(&m_resample);
    avcodec_free_context(&m_video);
    avcodec_free_context(&m_audio);
    av_frame_free(&m_frame);
    av_packet_free(&m_packet);
    if (m_format != nullptr) {
        avformat_close_input(&m_format);
    }
    m_format = nullptr;
    m_videoStream = m_audioStream = -1;
    m_pictureMs = m_pendingMs = -1;
    m_havePending = false;
    m_sound.clear();
    m_atEnd = false;
    m_lengthMs = 0;
}

void CMovieDecoder::DrainVideo()
{
    while (!m_havePending && avcodec_receive_frame(m_video, m_frame) == 0) {
        const AVRational tb = m_format->streams[m_videoStream]->time_base;
        const int64_t pts = m_frame->best_effort_timestamp != AV_NOPTS_VALUE ? m_frame->best_effort_timestamp : 0;
        m_pendingMs = av_rescale_q(pts, tb, AVRational{1, 1000});
        m_pending.resize(size_t(m_width) * size_t(m_height));
        uint8_t* dst[1] = {reinterpret_cast<uint8_t*>(m_pending.data())}; // BGRA bytes are ARGB words
        const int dstStride[1] = {m_width * 4};
        sws_scale(m_scale, m_frame->data, m_frame->linesize, 0, m_frame->height, dst, dstStride);
        m_havePending = true;
    }
}

void CMovieDecoder::DrainAudio()
{
    while (m_audio != nullptr && avcodec_receive_frame(m_audio, m_frame) == 0) {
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

bool CMovieDecoder::ReadPacket()
{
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
    av_packet_unref(m_packet);
    return true;
}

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
            m_picture.swap(m_pending);
            m_pictureMs = m_pendingMs;
            m_havePending = false;
            made = true;
            continue;
        }
        if (m_atEnd) {
            break;
        }
        if (!ReadPacket()) {
            DrainVideo();
            DrainAudio();
            if (!m_havePending) {
                m_atEnd = true;
            }
        }
    }
    return made;
}

void CMovieDecoder::TakeSound(std::vector<int16_t>& out)
{
    out.swap(m_sound);
    m_sound.clear();
}

bool CMovieDecoder::Seek(int64_t ms)
{
    if (m_format == nullptr) {
        return false;
    }
    if (av_seek_frame(m_format, -1, ms * (AV_TIME_BASE / 1000), AVSEEK_FLAG_BACKWARD) < 0) {
        return false;
    }
    avcodec_flush_buffers(m_video);
    if (m_audio != nullptr) {
        avcodec_flush_buffers(m_audio);
    }
    m_havePending = false;
    m_atEnd = false;
    m_sound.clear();
    return true;
}
