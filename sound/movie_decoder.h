#pragma once

#include <cstdint>
#include <vector>

struct AVFormatContext;
struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct SwsContext;
struct SwrContext;

// Decodes a ".wmv" movie with FFmpeg's libraries: pictures scaled to the caller's size as ARGB,
// sound as 16-bit stereo at the mix rate. One movie at a time; every failure closes it.
class CMovieDecoder {
public:
    ~CMovieDecoder();
    // path: a local file name. false (with the decoder closed) when it cannot be opened or holds no video.
    bool Open(const char* localPath, int width, int height);
    void Close();
    bool IsOpen() const { return m_format != nullptr; }
    int64_t GetLengthMs() const { return m_lengthMs; }

    // Decodes until the picture due at `ms` is ready; true when a new picture was made.
    bool DecodeTo(int64_t ms);
    const std::vector<uint32_t>& GetPicture() const { return m_picture; }
    int64_t GetPictureMs() const { return m_pictureMs; }
    bool IsAtEnd() const { return m_atEnd; }
    // The sound decoded so far and not yet taken (interleaved stereo).
    void TakeSound(std::vector<int16_t>& out);
    // Goes to ms: the picture there is ready at once and the sound goes on from there.
    bool Seek(int64_t ms);

private:
    bool OpenFormat(const char* localPath);
    int64_t FindLengthByReading();
    void FlushResampler();
    bool ReadPacket();
    void DrainVideo();
    void DrainAudio();

    AVFormatContext* m_format = nullptr;
    AVCodecContext* m_video = nullptr;
    AVCodecContext* m_audio = nullptr;
    AVFrame* m_frame = nullptr;
    AVPacket* m_packet = nullptr;
    SwsContext* m_scale = nullptr;
    SwrContext* m_resample = nullptr;
    // The scaler's own picture: its vector code writes whole blocks past a line's end, so lines are
    // aligned and the block has slack; rows are copied out of it.
    uint8_t* m_scaled[4] = {};
    int m_scaledLines[4] = {};
    int m_videoStream = -1, m_audioStream = -1;
    int m_width = 0, m_height = 0;
    int64_t m_lengthMs = 0;
    std::vector<uint32_t> m_picture;
    int64_t m_pictureMs = -1;
    bool m_havePending = false;
    std::vector<uint32_t> m_pending;
    int64_t m_pendingMs = -1;
    std::vector<int16_t> m_sound;
    bool m_atEnd = false;
    bool m_soundFlushed = false;
};
