#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "sound/library/ovsl_str_file.h"

struct OggVorbis_File;

// Stream information (GetInfo): channels, rate, total frames, loop start.
struct OvslStreamInfo {
    int channels = 0;
    uint32_t rate = 0;
    uint32_t totalFrames = 0;
    uint32_t loopStart = 0;
};

// Decodes an Ogg Vorbis stream inside a stream file (a whole ".zvs", a voice container's entry or
// a plain Ogg stream) to 16-bit PCM, reading the file in pieces as it decodes. It holds one
// reference to the file while open. Bytes given as a span belong to the caller and must outlive it.
class COvslVorbisStrLoader {
public:
    COvslVorbisStrLoader();
    ~COvslVorbisStrLoader();
    COvslVorbisStrLoader(const COvslVorbisStrLoader&) = delete;
    COvslVorbisStrLoader& operator=(const COvslVorbisStrLoader&) = delete;

    // Form 1 or form 2 at `offset`. false (and closed) for another magic, a payload that runs past
    // the bytes, a stream the decoder refuses or a channel count other than 1, 2, 4, 5, 6.
    // A stream whose file is shorter than its head says is refused with a log line.
    bool Open(COvslStrFile* file, uint32_t offset);
    bool Open(std::span<const uint8_t> file, uint32_t offset);
    void Close();
    bool IsOpen() const { return m_open; }
    // Reads up to `bytes` bytes of interleaved PCM; the count delivered (0 at the end), -1 on error.
    long Read(int16_t* out, size_t bytes);
    bool Seek(uint32_t frame);

    const OvslStreamInfo& GetInfo() const { return m_info; }
    uint32_t GetBlockAlign() const { return uint32_t(m_info.channels) * 2; }
    uint64_t GetTotalBytes() const { return uint64_t(GetBlockAlign()) * m_info.totalFrames; }
    // 0 when the stream plays once.
    uint64_t GetLoopBytes() const;
    bool PlaysOnce() const { return m_playOnce; }
    // Form 1's mask for more than two channels (0 the default layout). A mask that names other
    // speakers than the layout of its channel count is mixed into that layout as it is read: side
    // speakers play behind, a centre the layout lacks on its two neighbours at half power.
    uint32_t GetChannelMask() const { return m_channelMask; }

    // The decoder's callbacks (public for the callback table).
    size_t CallbackRead(void* out, size_t size, size_t count);
    int CallbackSeek(int64_t offset, int origin);
    long CallbackTell() const { return long(m_position); }

private:
    // false when the mask does not give one speaker to each channel.
    bool SetUpChannelMask(int channels);
    void ToHostLayout(int16_t* pcm, size_t frames) const;

    COvslStrFile m_memoryFile; // the span of the second Open
    COvslStrFileRef m_file;
    uint64_t m_payloadOffset = 0, m_payloadSize = 0;
    bool m_scrambled = false;
    bool m_playOnce = true;
    bool m_open = false;
    uint32_t m_channelMask = 0;
    bool m_remap = false;
    float m_mix[6][6] = {}; // [host slot][stream channel]
    size_t m_position = 0;
    OggVorbis_File* m_vf = nullptr;
    OvslStreamInfo m_info;
};

// The "LOOP=%u" comment, read as that format reads it: blanks and a plus sign may come before
// the digits, and what follows them is ignored; no digits, a minus sign or more than 32 bits: no loop.
bool ParseLoopComment(const char* comment, uint32_t* loopStart);
