/*
 * Serialises sound assets into little-endian byte vectors: sample banks, Ogg Vorbis streams and
 * the containers that wrap such streams, with a tone generator for source PCM. The Put helpers
 * append and Set32 overwrites, so a table can be reserved first and filled in once the offsets it
 * points to are known. SynthTone's PCM can feed a bank layer or EncodeVorbis, whose bytes can in
 * turn go into BuildZvs, the ATSP segments or the ATSL entries. No state is kept between calls and
 * nothing is written to disk here.
 */
#include "tools/sound/sound_writers.h"

#include <cmath>
#include <cstring>

#include <vorbis/vorbisenc.h>

#include "host/bytes.h"
#include "sound/library/ovsl_adpcm.h"
#include "sound/library/zvs_format.h"

namespace qvsound {

namespace {

void Put8(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back(uint8_t(v));
}

void Put16(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

void Put32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i) {
        out.push_back(uint8_t(v >> (8 * i)));
    }
}

void PutFloat(std::vector<uint8_t>& out, float f)
{
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    Put32(out, bits);
}

// Overwrites four bytes that already exist. The vector is not grown, so at + 4 must not pass its
// size.
void Set32(std::vector<uint8_t>& out, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i) {
        out[at + size_t(i)] = uint8_t(v >> (8 * i));
    }
}

// The size field counts the 12-byte head itself: a body of 100 bytes is stored as 112.
std::vector<uint8_t> Head(const char* tag, size_t bodySize)
{
    std::vector<uint8_t> out(12);
    for (int i = 0; i < 4; ++i) {
        out[size_t(i)] = uint8_t(tag[i]);
        out[size_t(4 + i)] = '0';
    }
    Set32(out, 8, uint32_t(bodySize + 12));
    return out;
}

} // namespace

// Grows the record body and the sample data side by side and puts a head before both at the end,
// when their sizes are known. Offsets stored in the body therefore count from the start of the
// body or of the sample data, not from the start of a file.
void BuildBank(const std::vector<BankSoundSpec>& sounds, int priorityBias, std::vector<uint8_t>& header,
               std::vector<uint8_t>& data)
{
    std::vector<uint8_t> body;
    Put8(body, 0x80);
    Put8(body, uint32_t(priorityBias));
    Put16(body, uint32_t(sounds.size()));
    // 16 fixed bytes, then a 4-byte slot per sound; with 3 sounds the first record lands at 28. An
    // absent sound keeps slot 0, which no record can have as its offset.
    body.resize(16 + 4 * sounds.size(), 0);
    std::vector<uint8_t> samples;
    for (size_t n = 0; n < sounds.size(); ++n) {
        const BankSoundSpec& s = sounds[n];
        if (!s.present) {
            continue;
        }
        // Must be taken before the record's first byte is appended. A record is 28 bytes, followed
        // directly by 52 for each layer.
        Set32(body, 16 + 4 * n, uint32_t(body.size()));
        Put8(body, s.flags);
        Put8(body, 0);
        Put8(body, uint32_t(s.priority));
        Put8(body, uint32_t(s.layers.size()));
        Put8(body, uint32_t(s.instanceLimit));
        Put8(body, uint32_t(s.exclusionClass));
        Put8(body, uint32_t(s.classLimit));
        Put8(body, uint32_t(s.choiceCount));
        PutFloat(body, s.minDistance);
        PutFloat(body, s.maxDistance);
        Put16(body, s.autoStop);
        Put16(body, 0);
        Put16(body, s.fadeIn);
        Put16(body, 0);
        Put16(body, s.fadeOut);
        Put16(body, 0);
        for (const BankLayerSpec& l : s.layers) {
            // Frames, not values: 1000 interleaved stereo values are 500 frames. The channel count
            // must not be 0.
            const uint32_t frames = uint32_t(l.pcm.size() / size_t(l.channels));
            // Layers start on a 4-byte boundary: after 3 mono PCM values (6 bytes) the next one
            // starts at 8.
            while (samples.size() % 4 != 0) {
                samples.push_back(0);
            }
            const uint32_t offset = uint32_t(samples.size());
            if (l.adpcm) {
                std::vector<uint8_t> coded(ImaAdpcmDataSize(frames, l.channels, l.samplesPerBlock));
                EncodeImaAdpcm(l.pcm.data(), frames, l.channels, l.samplesPerBlock, coded.data());
                samples.insert(samples.end(), coded.begin(), coded.end());
            } else {
                for (int16_t v : l.pcm) {
                    Put16(samples, uint16_t(v));
                }
            }
            // Rate in the low 27 bits, channels from bit 27, coding in the top two bits. Mono PCM
            // at 48000 gives 0x4800BB80. More than 7 channels would run into the coding bits.
            const uint32_t format =
                (l.rate & 0x7FFFFFFu) | uint32_t(l.channels) << 27 | (l.adpcm ? 0x80000000u : 0x40000000u);
            Put32(body, format);
            Put16(body, 0);
            Put16(body, uint32_t(l.adpcm ? l.samplesPerBlock : 0));
            Put32(body, 0);
            Put32(body, frames);
            Put32(body, offset);
            Put32(body, 0);
            Put32(body, l.loopStart);
            Put8(body, uint32_t(l.flags | (l.loop ? 1 : 0)));
            // Five bits are kept, so a choice of 33 would be stored as 1.
            Put8(body, uint32_t(l.choiceId & 0x1F));
            Put16(body, uint16_t(l.volume));
            Put16(body, l.pitchFactor);
            Put16(body, uint16_t(l.pan));
            Put32(body, 0);
            PutFloat(body, l.volumeVariation);
            PutFloat(body, l.pitchVariation);
            Put16(body, l.delay);
            Put16(body, 0);
        }
    }
    header = Head("_HBW", body.size());
    header.insert(header.end(), body.begin(), body.end());
    data = Head("_DBW", samples.size());
    data.insert(data.end(), samples.begin(), samples.end());
}

// Feeds the PCM in chunks of up to 4096 frames and drains the encoder after each one. The result
// is empty when the encoder refuses the combination of channels, rate and quality, which is how a
// caller can tell failure.
std::vector<uint8_t> EncodeVorbis(const std::vector<int16_t>& pcm, int channels, uint32_t rate,
                                  const std::vector<std::string>& comments, float quality)
{
    std::vector<uint8_t> out;
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, channels, long(rate), quality) != 0) {
        vorbis_info_clear(&vi);
        return out;
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    for (const std::string& c : comments) {
        vorbis_comment_add(&vc, c.c_str());
    }
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, 0x51564F52); // a fixed serial: the same sources give the same bytes
    ogg_packet header, comment, code;
    vorbis_analysis_headerout(&vd, &vc, &header, &comment, &code);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comment);
    ogg_stream_packetin(&os, &code);
    ogg_page page;
    auto append = [&out](const ogg_page& p) {
        out.insert(out.end(), p.header, p.header + p.header_len);
        out.insert(out.end(), p.body, p.body + p.body_len);
    };
    // Flushing here ends the page after the three header packets, so the audio begins on a page of
    // its own, as Vorbis in Ogg requires.
    while (ogg_stream_flush(&os, &page) != 0) {
        append(page);
    }
    const size_t frames = pcm.size() / size_t(channels);
    size_t done = 0;
    bool eos = false;
    while (!eos) {
        const size_t chunk = frames - done < 4096 ? frames - done : 4096;
        // A write of 0 frames tells the encoder that the input has ended, which lets it release
        // its last blocks. Empty PCM comes straight here on the first pass.
        if (chunk == 0) {
            vorbis_analysis_wrote(&vd, 0);
        } else {
            float** buffer = vorbis_analysis_buffer(&vd, int(chunk));
            for (size_t i = 0; i < chunk; ++i) {
                for (int c = 0; c < channels; ++c) {
                    // The encoder wants one float array per channel in -1 to 1, so the interleaved
                    // values are split up and scaled.
                    buffer[c][i] = float(pcm[(done + i) * size_t(channels) + size_t(c)]) / 32768.0f;
                }
            }
            vorbis_analysis_wrote(&vd, int(chunk));
            done += chunk;
        }
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            // No packet is taken here because the bitrate manager hands them out in the loop
            // below.
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet op;
            while (vorbis_bitrate_flushpacket(&vd, &op) == 1) {
                ogg_stream_packetin(&os, &op);
                while (ogg_stream_pageout(&os, &page) != 0) {
                    append(page);
                    eos = ogg_page_eos(&page) != 0;
                }
            }
        }
        // The last page may be only partly filled and pageout would hold it back, so it is
        // flushed. Setting eos here ends the loop whatever the pages said.
        if (chunk == 0) {
            while (ogg_stream_flush(&os, &page) != 0) {
                append(page);
            }
            eos = true;
        }
    }
    // The info goes last, since the block and the analysis state were set up from it.
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return out;
}

std::vector<uint8_t> BuildZvs(const std::vector<uint8_t>& ogg, uint32_t loopStart, bool playOnce, uint32_t channelMask)
{
    std::vector<uint8_t> out = {'Z', 'B', 'V', 'S'};
    Put32(out, uint32_t(ogg.size()));
    Put32(out, loopStart);
    Put32(out, channelMask);
    Put32(out, playOnce ? kZvsFlagPlayOnce : 0);
    // Magic and four fields take 20 bytes; zeros fill the head up to kZvsHeadSize, where the
    // payload starts.
    out.resize(kZvsHeadSize, 0);
    for (size_t i = 0; i < ogg.size(); ++i) {
        out.push_back(i < kZvsScrambledBytes ? ScrambleZvsByte(ogg[i], uint32_t(i)) : ogg[i]);
    }
    return out;
}

std::vector<uint8_t> BuildVoiceContainer(const std::vector<uint8_t>& stream)
{
    std::vector<uint8_t> out = {'_', 'L', '4', 'V', '0', '0', '0', '0'};
    // 28 is the 8-byte tag and the five 32-bit fields below, and also the offset of the stream:
    // 100 bytes of stream make a total of 128.
    const uint32_t total = uint32_t(28 + stream.size());
    Put32(out, total);
    Put32(out, total); // kept in memory: all of it
    Put32(out, 0);
    Put32(out, 1); // one entry
    Put32(out, 28);
    out.insert(out.end(), stream.begin(), stream.end());
    return out;
}

namespace {

// Leaves the remaining fields zero for the caller to set. BuildAtsp writes as far as byte 55
// before it grows the vector, so kAtHeaderSize must be at least 56.
std::vector<uint8_t> AtHeader(const char* magic, uint8_t kind)
{
    std::vector<uint8_t> h(kAtHeaderSize, 0);
    std::memcpy(h.data(), magic, 4);
    Set32(h, 4, uint32_t(kAtHeaderSize));
    h[15] = kind;
    return h;
}

} // namespace

// Lays out header, node table, segment table and then the streams, so the table offsets follow
// from the two counts. programSize is where the first stream begins.
std::vector<uint8_t> BuildAtsp(const std::vector<AtspNode>& nodes, const std::vector<AtspSegmentSpec>& segments,
                               uint32_t leadTime)
{
    std::vector<uint8_t> out = AtHeader("ATSP", kAtspKind);
    const size_t nodeTable = out.size();
    const size_t segmentTable = nodeTable + nodes.size() * kAtspNodeSize;
    const size_t programSize = segmentTable + segments.size() * kAtspSegmentSize;
    Set32(out, 20, uint32_t(nodes.size()));
    Set32(out, 24, uint32_t(segments.size()));
    Set32(out, 32, uint32_t(nodeTable));
    Set32(out, 36, uint32_t(segmentTable));
    Set32(out, 40, uint32_t(programSize));
    Set32(out, 52, leadTime);
    out.resize(programSize, 0);
    for (size_t i = 0; i < nodes.size(); ++i) {
        uint8_t* p = out.data() + nodeTable + i * kAtspNodeSize;
        host::WriteLE16(p, nodes[i].key);
        host::WriteLE16(p + 2, nodes[i].segment);
        host::WriteLE32(p + 4, uint32_t(nodes[i].next));
        host::WriteLE32(p + 8, uint32_t(nodes[i].alternative));
    }
    for (size_t i = 0; i < segments.size(); ++i) {
        // An index and not a pointer, because appending the stream below can move the vector's
        // storage.
        const size_t at = segmentTable + i * kAtspSegmentSize;
        // The current end is where this segment's stream will land, so it must be read before the
        // append.
        Set32(out, at, uint32_t(out.size()));
        Set32(out, at + 4, uint32_t(segments[i].ogg.size()));
        Set32(out, at + 8, uint32_t(segments[i].startLead));
        Set32(out, at + 12, uint32_t(segments[i].length));
        out.insert(out.end(), segments[i].ogg.begin(), segments[i].ogg.end());
    }
    return out;
}

std::vector<uint8_t> BuildAtsl(const std::vector<AtslEntrySpec>& entries, uint32_t leadTime)
{
    std::vector<uint8_t> out = AtHeader("ATSL", kAtslKind);
    Set32(out, 16, leadTime);
    Set32(out, 20, uint32_t(entries.size()));
    const size_t entryTable = out.size();
    Set32(out, 24, uint32_t(entryTable));
    out.resize(entryTable + entries.size() * kAtslEntrySize, 0);
    // Transition tables, then rule tables, then the streams.
    std::vector<size_t> transitionAt(entries.size());
    // Reserves the transition tables of all entries before any rule is appended; otherwise rules
    // would land between them and the tables would not be contiguous.
    for (size_t i = 0; i < entries.size(); ++i) {
        transitionAt[i] = out.size();
        out.resize(out.size() + entries[i].transitions.size() * kAtslTransitionSize, 0);
    }
    for (size_t i = 0; i < entries.size(); ++i) {
        for (size_t t = 0; t < entries[i].transitions.size(); ++t) {
            const AtslTransitionSpec& tr = entries[i].transitions[t];
            const size_t at = transitionAt[i] + t * kAtslTransitionSize;
            Set32(out, at + 4, uint32_t(tr.target));
            // The rules of this transition are appended right below, so the present end is their
            // start. With no rules the count of 0 marks the offset as unused.
            Set32(out, at + 8, uint32_t(out.size()));
            Set32(out, at + 12, uint32_t(tr.rules.size()));
            for (const AtslRule& r : tr.rules) {
                const size_t ra = out.size();
                out.resize(ra + kAtslRuleSize, 0);
                Set32(out, ra, r.flags);
                Set32(out, ra + 4, r.a);
                Set32(out, ra + 8, r.b);
                Set32(out, ra + 12, r.c);
                Set32(out, ra + 16, r.d);
                Set32(out, ra + 20, r.e);
            }
        }
    }
    Set32(out, 32, uint32_t(out.size()));
    for (size_t i = 0; i < entries.size(); ++i) {
        const AtslEntrySpec& e = entries[i];
        const size_t at = entryTable + i * kAtslEntrySize;
        Set32(out, at, uint32_t(e.key));
        Set32(out, at + 4, uint32_t(out.size()));
        Set32(out, at + 8, uint32_t(e.ogg.size()));
        Set32(out, at + 12, e.rate);
        Set32(out, at + 20, e.loopStart);
        Set32(out, at + 24, e.loopLength);
        Set32(out, at + 28, uint32_t(e.startLead));
        Set32(out, at + 32, uint32_t(transitionAt[i]));
        Set32(out, at + 36, uint32_t(e.transitions.size()));
        out.insert(out.end(), e.ogg.begin(), e.ogg.end());
    }
    return out;
}

std::vector<int16_t> SynthTone(uint32_t rate, float hz, uint32_t ms, float amplitude, float decayPerSecond)
{
    // 250 ms at 48000 Hz gives 12000 samples, with ramps of 240 at both ends.
    const size_t n = size_t(rate) * ms / 1000;
    std::vector<int16_t> out(n);
    const size_t attack = rate / 200; // 5 ms, no click
    for (size_t i = 0; i < n; ++i) {
        const double t = double(i) / rate;
        double env = std::exp(-decayPerSecond * t);
        if (i < attack) {
            env *= double(i) / double(attack);
        }
        // The closing ramp mirrors the attack. Below 200 Hz the attack is 0 samples and neither
        // ramp runs, so nothing is divided by 0.
        if (n - i < attack) {
            env *= double(n - i) / double(attack);
        }
        // An amplitude above 1 could leave the 16-bit range.
        out[i] = int16_t(std::lround(32767.0 * amplitude * env * std::sin(2.0 * M_PI * hz * t)));
    }
    return out;
}

} // namespace qvsound
