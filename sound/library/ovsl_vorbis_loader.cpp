/*
 * Opens an Ogg Vorbis payload at an offset in a stream file and turns it into interleaved 16-bit
 * PCM in the speaker order the host mixes. Open() reads the head, fixes the payload window and
 * hands the decoder a callback table; from then on the decoder pulls its bytes through those
 * callbacks, which see positions relative to the payload and undo the scrambling of its first
 * bytes. Read() decodes, reorders the channels and, when the channel mask asks for it, mixes them
 * into the host layout. The file position, the payload window and the mix matrix are shared
 * members without a lock here.
 */
#include "sound/library/ovsl_vorbis_loader.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <vorbis/vorbisfile.h>

#include "host/bytes.h"
#include "platform/err_log_file.h"
#include "sound/library/ovsl_types.h"
#include "sound/library/zvs_format.h"

namespace {

size_t ReadCallback(void* out, size_t size, size_t count, void* source)
{
    return static_cast<COvslVorbisStrLoader*>(source)->CallbackRead(out, size, count);
}

int SeekCallback(void* source, ogg_int64_t offset, int origin)
{
    return static_cast<COvslVorbisStrLoader*>(source)->CallbackSeek(offset, origin);
}

int CloseCallback(void*)
{
    errno = 0;
    return 0; // the loader closes the file itself
}

long TellCallback(void* source)
{
    errno = 0;
    return static_cast<COvslVorbisStrLoader*>(source)->CallbackTell();
}

// The decoder gives five and six channels in the stream's own order (front left, centre, front
// right, back left, back right, bass); the wave layout of the format puts front right before the
// centre and the bass before the back channels. Unmoved, a back channel would play as the bass.
void ToWaveOrder(int16_t* pcm, size_t frames, int channels)
{
    // With one, two or four channels the decoder's order already matches the wave layout.
    if (channels != 5 && channels != 6) {
        return;
    }
    for (size_t i = 0; i < frames; ++i) {
        int16_t* f = pcm + i * size_t(channels);
        const int16_t centre = f[1];
        f[1] = f[2];
        f[2] = centre;
        // Six channels FL C FR BL BR bass are now FL FR C BL BR bass; the back pair moves up one
        // slot and the bass drops to slot 3. The moves run from the top down so that no sample is
        // overwritten before it is copied.
        if (channels == 6) {
            const int16_t bass = f[5];
            f[5] = f[4];
            f[4] = f[3];
            f[3] = bass;
        }
    }
}

// The speakers of a wave channel mask, by bit.
enum Speaker : int {
    kFrontLeft,
    kFrontRight,
    kFrontCentre,
    kBass,
    kBackLeft,
    kBackRight,
    kFrontLeftOfCentre,
    kFrontRightOfCentre,
    kBackCentre,
    kSideLeft,
    kSideRight,
    kTopCentre,
    kTopFrontLeft,
    kTopFrontCentre,
    kTopFrontRight,
    kTopBackLeft,
    kTopBackCentre,
    kTopBackRight,
    kSpeakerCount
};

// The layout the host mixes for a channel count (wave order): the slot of each speaker it has.
int LayoutSlot(int channels, int speaker)
{
    // Meant for four, five or six channels, the counts for which a mask is set up. Four have
    // neither centre nor bass, so their back pair sits in slots 2 and 3; -1 tells AddSpeaker() to
    // spread the speaker over others.
    switch (speaker) {
    case kFrontLeft:
        return 0;
    case kFrontRight:
        return 1;
    case kFrontCentre:
        return channels >= 5 ? 2 : -1;
    case kBass:
        return channels == 6 ? 3 : -1;
    case kBackLeft:
        return channels == 6 ? 4 : channels == 5 ? 3 : 2;
    case kBackRight:
        return channels == 6 ? 5 : channels == 5 ? 4 : 3;
    default:
        return -1;
    }
}

// The square is 0.5, so two neighbours at this gain together carry the power of the one speaker
// they replace.
constexpr float kHalfPower = 0.70710678f;

// Where a speaker the layout lacks is heard: on its neighbours, a centre shared at half power.
void AddSpeaker(float mix[6][6], int channels, int in, int speaker, float gain)
{
    // Adding rather than assigning lets several stream channels share one slot. The fallbacks
    // below name front or back left and right, or a centre already found present, and these have
    // slots from four channels up, so the recursion ends.
    if (const int slot = LayoutSlot(channels, speaker); slot >= 0) {
        mix[slot][in] += gain;
        return;
    }
    switch (speaker) {
    case kFrontCentre:
    case kTopCentre:
    case kTopFrontCentre:
        if (LayoutSlot(channels, kFrontCentre) >= 0) {
            AddSpeaker(mix, channels, in, kFrontCentre, gain);
        } else {
            AddSpeaker(mix, channels, in, kFrontLeft, gain * kHalfPower);
            AddSpeaker(mix, channels, in, kFrontRight, gain * kHalfPower);
        }
        return;
    case kBass:
        AddSpeaker(mix, channels, in, kFrontLeft, gain * 0.5f);
        AddSpeaker(mix, channels, in, kFrontRight, gain * 0.5f);
        return;
    case kFrontLeftOfCentre:
    case kTopFrontLeft:
        AddSpeaker(mix, channels, in, kFrontLeft, gain);
        return;
    case kFrontRightOfCentre:
    case kTopFrontRight:
        AddSpeaker(mix, channels, in, kFrontRight, gain);
        return;
    case kBackCentre:
    case kTopBackCentre:
        AddSpeaker(mix, channels, in, kBackLeft, gain * kHalfPower);
        AddSpeaker(mix, channels, in, kBackRight, gain * kHalfPower);
        return;
    case kSideLeft:
    case kTopBackLeft:
        AddSpeaker(mix, channels, in, kBackLeft, gain);
        return;
    case kSideRight:
    case kTopBackRight:
        AddSpeaker(mix, channels, in, kBackRight, gain);
        return;
    default:
        return;
    }
}

// Positional initialisation: the order must stay read, seek, close, tell, as ov_callbacks declares
// them.
constexpr ov_callbacks kCallbacks = {&ReadCallback, &SeekCallback, &CloseCallback, &TellCallback};

} // namespace

// *loopStart is written only on success, so a caller's default survives a comment that does not
// match.
bool ParseLoopComment(const char* comment, uint32_t* loopStart)
{
    if (comment == nullptr || std::strncmp(comment, "LOOP=", 5) != 0) {
        return false;
    }
    // As "%u" reads: blanks, a plus sign, then the digits up to the first other character.
    const char* p = comment + 5;
    while (*p == ' ' || (*p >= '\t' && *p <= '\r')) {
        ++p;
    }
    if (*p == '+') {
        ++p;
    }
    if (*p < '0' || *p > '9') {
        return false; // no number; a minus sign names no frame either
    }
    uint64_t value = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        value = value * 10 + uint64_t(*p - '0');
        // Testing after each digit keeps the 64-bit sum from overflowing however long the digit
        // run is: 4294967295 passes, 4294967296 is refused.
        if (value > 0xFFFFFFFFu) {
            return false;
        }
    }
    *loopStart = uint32_t(value);
    return true;
}

COvslVorbisStrLoader::COvslVorbisStrLoader() : m_vf(new OggVorbis_File()) {}

COvslVorbisStrLoader::~COvslVorbisStrLoader()
{
    Close();
    delete m_vf;
}

bool COvslVorbisStrLoader::Open(std::span<const uint8_t> file, uint32_t offset)
{
    // Close() comes first because m_file may still hold a reference to m_memoryFile from an
    // earlier open.
    Close();
    m_memoryFile.Close();
    if (file.empty() || m_memoryFile.OpenMemory(file.data(), file.size()) != kOvslOk) {
        return false;
    }
    return Open(&m_memoryFile, offset);
}

bool COvslVorbisStrLoader::Open(COvslStrFile* file, uint32_t offset)
{
    Close();
    if (file == nullptr || !file->IsOpen()) {
        LogLine("sound: a stream's file is not open\n");
        return false;
    }
    const uint64_t size = file->GetSize();
    uint8_t head[kZvsHeadSize] = {};
    // An offset beyond the end counts as nothing left instead of wrapping to a huge unsigned size.
    const uint64_t rest = offset <= size ? size - offset : 0;
    if (rest < 4 || file->Read(head, uint32_t(rest < kZvsHeadSize ? rest : kZvsHeadSize), offset) != kOvslOk) {
        LogLine("sound: a stream's file ends before its head\n");
        return false;
    }
    uint32_t loopStart = 0;
    if (std::memcmp(head, "ZBVS", 4) == 0) {
        const uint32_t payload = host::ReadLE32(head + 4);
        // The head size is tested first, so the subtraction cannot wrap. With 100 bytes left from
        // the offset, the payload may claim at most 68.
        if (rest < kZvsHeadSize || payload > rest - kZvsHeadSize) {
            LogLine("sound: a stream's payload runs past the end of its file\n");
            return false;
        }
        m_payloadOffset = uint64_t(offset) + kZvsHeadSize;
        m_payloadSize = payload;
        loopStart = host::ReadLE32(head + 8);
        m_channelMask = host::ReadLE32(head + 12);
        m_playOnce = (host::ReadLE32(head + 16) & kZvsFlagPlayOnce) != 0;
        m_scrambled = true;
    } else if (std::memcmp(head, "OggS", 4) == 0) {
        if (rest >= (uint64_t(1) << 32)) {
            LogLine("sound: a plain Ogg stream of 4 GiB or more\n");
            return false;
        }
        m_payloadOffset = offset;
        m_payloadSize = rest;
        m_channelMask = 0; // form 2 has none
        m_scrambled = false;
        // Holds until a valid LOOP comment is found below; the comments can be read only after the
        // decoder has opened the stream.
        m_playOnce = true;
    } else {
        LogLine("sound: a stream with an unknown magic\n");
        return false;
    }
    // The reference, window, scramble flag and position must all be in place before
    // ov_open_callbacks, which reads and seeks through the callbacks during the call.
    m_file = COvslStrFileRef(file);
    m_position = 0;
    if (ov_open_callbacks(this, m_vf, nullptr, 0, kCallbacks) != 0) {
        LogLine("sound: the decoder refuses a stream\n");
        m_file.Reset();
        return false;
    }
    // Set only once the decoder has accepted the stream, because Close() calls ov_clear on the
    // strength of this flag.
    m_open = true;
    const vorbis_info* info = ov_info(m_vf, -1);
    const ogg_int64_t total = ov_pcm_total(m_vf, -1);
    // The total also reports errors as negative values. The upper limit lets it fit the 32-bit
    // frame count stored below.
    if (info == nullptr || info->rate <= 0 || total <= 0 || total >= ogg_int64_t(0xFFFFFFFFu)) {
        LogLine("sound: a stream without a usable rate or length\n");
        Close();
        return false;
    }
    const int channels = info->channels;
    // Three channels and more than six are turned away; the six-entry arrays of the mixing code
    // rely on that upper limit.
    if (channels != 1 && channels != 2 && channels != 4 && channels != 5 && channels != 6) {
        LogLine("sound: a stream's channel count has no layout\n");
        Close();
        return false;
    }
    if (!m_scrambled) {
        const vorbis_comment* comment = ov_comment(m_vf, -1);
        // The first comment that parses wins; malformed LOOP comments are passed over.
        for (int i = 0; comment != nullptr && i < comment->comments; ++i) {
            if (ParseLoopComment(comment->user_comments[i], &loopStart)) {
                m_playOnce = false;
                break;
            }
        }
    }
    m_remap = false;
    // A mask that cannot be used does not fail the open: m_remap stays false and the channels play
    // in wave order.
    if (channels > 2 && m_channelMask != 0 && !SetUpChannelMask(channels)) {
        LogLine("sound: a stream's channel mask does not name one speaker per channel; the default layout plays\n");
    }
    m_info.channels = channels;
    m_info.rate = uint32_t(info->rate);
    m_info.totalFrames = uint32_t(total);
    // A loop start at or past the end falls back to 0, which keeps the subtraction in
    // GetLoopBytes() above zero.
    m_info.loopStart = loopStart < m_info.totalFrames ? loopStart : 0;
    return true;
}

void COvslVorbisStrLoader::Close()
{
    if (m_open) {
        ov_clear(m_vf);
    }
    m_open = false;
    m_file.Reset();
    m_payloadOffset = m_payloadSize = 0;
    m_channelMask = 0;
    m_remap = false;
    m_info = OvslStreamInfo();
    m_position = 0;
}

uint64_t COvslVorbisStrLoader::GetLoopBytes() const
{
    if (m_playOnce || !m_open) {
        return 0;
    }
    // For stereo with 48000 frames and a loop start of 12000 this is 4 * 36000 = 144000 bytes.
    return uint64_t(GetBlockAlign()) * (m_info.totalFrames - m_info.loopStart);
}

// Fills the buffer as far as the stream allows. ov_read delivers whole frames, so `bytes` should
// be a multiple of GetBlockAlign(). An error part way returns -1, and the count decoded before it
// is not reported.
long COvslVorbisStrLoader::Read(int16_t* out, size_t bytes)
{
    if (!m_open || out == nullptr) {
        return -1;
    }
    size_t done = 0;
    char* p = reinterpret_cast<char*>(out);
    while (done < bytes) {
        int section = 0;
        // One call yields only a part of a large request, hence the loop; the cap keeps the size
        // within an int. The arguments ask for little-endian, two-byte, signed samples.
        const long got = ov_read(m_vf, p + done, int(bytes - done > 65536 ? 65536 : bytes - done), 0, 2, 1, &section);
        if (got < 0) {
            return -1;
        }
        if (got == 0) {
            break;
        }
        done += size_t(got);
    }
    // Reordering waits until the whole read is done, so frames are counted from the start of the
    // buffer. It must precede ToHostLayout(), whose matrix columns follow the wave order.
    ToWaveOrder(out, done / GetBlockAlign(), m_info.channels);
    if (m_remap) {
        ToHostLayout(out, done / GetBlockAlign());
    }
    return long(done);
}

// The nth set bit, counted from the lowest, names the speaker of channel n. Mask 0x107 with four
// channels gives front left, front right, front centre and back centre: the centre goes to slots 0
// and 1 and the back centre to slots 2 and 3, each at 0.7071.
bool COvslVorbisStrLoader::SetUpChannelMask(int channels)
{
    int speakers[6] = {};
    int n = 0;
    for (int bit = 0; bit < 32; ++bit) {
        if ((m_channelMask >> bit) & 1u) {
            // Stops before a further entry is stored, which also keeps the index inside
            // speakers[].
            if (n == channels || bit >= kSpeakerCount) {
                return false;
            }
            speakers[n++] = bit;
        }
    }
    if (n != channels) {
        return false;
    }
    float mix[6][6] = {};
    bool identity = true;
    for (int in = 0; in < channels; ++in) {
        AddSpeaker(mix, channels, in, speakers[in], 1.0f);
        // A side speaker has no slot of its own, so mask 0x603 turns the remap on even though its
        // channels land in their own slots.
        identity = identity && LayoutSlot(channels, speakers[in]) == in;
    }
    std::memcpy(m_mix, mix, sizeof m_mix);
    m_remap = !identity;
    return true;
}

void COvslVorbisStrLoader::ToHostLayout(int16_t* pcm, size_t frames) const
{
    const int channels = m_info.channels;
    for (size_t i = 0; i < frames; ++i) {
        int16_t* f = pcm + i * size_t(channels);
        // The frame is copied first because each output slot may need any input channel, and the
        // results overwrite the frame in place.
        float in[6];
        for (int c = 0; c < channels; ++c) {
            in[c] = float(f[c]);
        }
        for (int o = 0; o < channels; ++o) {
            float v = 0.0f;
            for (int c = 0; c < channels; ++c) {
                v += m_mix[o][c] * in[c];
            }
            // Sums can leave the 16-bit range: full-scale front left plus a full-scale centre at
            // 0.7071 reaches about 55900 and is held at 32767.
            f[o] = int16_t(v > 32767.0f ? 32767.0f : v < -32768.0f ? -32768.0f : v);
        }
    }
}

// Counts PCM frames from the start of the stream, not bytes.
bool COvslVorbisStrLoader::Seek(uint32_t frame)
{
    return m_open && ov_pcm_seek(m_vf, ogg_int64_t(frame)) == 0;
}

size_t COvslVorbisStrLoader::CallbackRead(void* out, size_t size, size_t count)
{
    // The decoder tells a failure from the end of the data by errno: a return of 0 with errno 0 is
    // the end, with errno set a read error. So each path sets it.
    if (!m_file) {
        errno = EBADF;
        return 0;
    }
    size_t bytes = size * count;
    if (m_position >= m_payloadSize) {
        errno = 0;
        return 0;
    }
    if (bytes > m_payloadSize - m_position) {
        bytes = size_t(m_payloadSize - m_position);
    }
    uint8_t* dst = static_cast<uint8_t*>(out);
    if (m_file.Get()->Read(dst, uint32_t(bytes), m_payloadOffset + m_position) != kOvslOk) {
        errno = EINVAL; // the decoder ends the stream early
        return 0;
    }
    if (m_scrambled) {
        // The key depends on the payload position, not on the place in this buffer, so reads after
        // a seek come out right: 20 bytes from position 250 have only the first six unscrambled.
        for (size_t i = 0; i < bytes && m_position + i < kZvsScrambledBytes; ++i) {
            dst[i] = UnscrambleZvsByte(dst[i], uint32_t(m_position + i));
        }
    }
    // Moves only after a successful read, so a failed one leaves the position where it was.
    m_position += bytes;
    errno = 0;
    return size != 0 ? bytes / size : 0;
}

int COvslVorbisStrLoader::CallbackSeek(int64_t offset, int origin)
{
    if (!m_file) {
        errno = EBADF;
        return -1;
    }
    int64_t base = 0;
    if (origin == SEEK_CUR) {
        base = int64_t(m_position);
    } else if (origin == SEEK_END) {
        if (offset > 0) {
            errno = EINVAL;
            return -1;
        }
        base = int64_t(m_payloadSize);
    } else if (origin != SEEK_SET) {
        errno = EINVAL;
        return -1;
    }
    const int64_t target = base + offset;
    // The end itself is a valid target, which lets the decoder measure the payload by seeking to
    // its end and asking for the position.
    if (target < 0 || target > int64_t(m_payloadSize)) {
        errno = EINVAL;
        return -1;
    }
    m_position = size_t(target);
    errno = 0;
    return 0;
}
