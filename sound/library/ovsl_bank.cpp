/*
 * Parses bank bytes and decodes samples from them, keeping no state of its own. A whole file first
 * goes through GetBankFileBody, and the body it returns serves as the header or data argument of
 * the rest. Both record readers go through SoundRecord, which validates the header and proves that
 * a record with all its layers lies inside it. The BankLayer they yield then drives
 * GetBankLayerDataSize and DecodeBankLayer against the data body.
 */
#include "sound/library/ovsl_bank.h"

#include <cstring>

#include "host/bytes.h"
#include "sound/library/ovsl_adpcm.h"

namespace {

float ReadFloat(const uint8_t* p)
{
    const uint32_t bits = host::ReadLE32(p);
    float f;
    std::memcpy(&f, &bits, sizeof(f));
    return f;
}

// The record of a sound: its head and layers inside the header, or null.
const uint8_t* SoundRecord(std::span<const uint8_t> header, int number)
{
    if (!IsBankHeaderValid(header) || number < 0 || number >= GetBankSoundCount(header)) {
        return nullptr;
    }
    // The offset table starts after 16 fixed bytes, 4 bytes a sound: sound 3 has its offset at
    // byte 28.
    const size_t slot = 16 + 4 * size_t(number);
    if (slot + 4 > header.size()) {
        return nullptr;
    }
    const uint32_t offset = host::ReadLE32(header.data() + slot);
    // An offset of 0 marks a number without a sound. The offset is compared with the size before
    // the subtraction, which is unsigned and would wrap.
    if (offset == 0 || offset > header.size() || header.size() - offset < kBankSoundHeadSize) {
        return nullptr;
    }
    const uint8_t* record = header.data() + offset;
    const size_t layers = record[3];
    // Division avoids any overflow. With 200 bytes left from the offset, (200 - 28) / 52 = 3
    // layers fit, so a record that claims 4 is refused.
    if ((header.size() - offset - kBankSoundHeadSize) / kBankLayerSize < layers) {
        return nullptr;
    }
    return record;
}

} // namespace

std::span<const uint8_t> GetBankFileBody(std::span<const uint8_t> file, const char tag[4])
{
    if (file.size() < kBankHeadSize || std::memcmp(file.data(), tag, 4) != 0 ||
        std::memcmp(file.data() + 4, "0000", 4) != 0) {
        return {};
    }
    const uint32_t size = host::ReadLE32(file.data() + 8);
    // The size word counts the head too: 100 yields a body of 88 bytes. Bytes past the declared
    // size are dropped.
    if (size < kBankHeadSize || size > file.size()) {
        return {};
    }
    return file.subspan(kBankHeadSize, size - kBankHeadSize);
}

bool IsBankHeaderValid(std::span<const uint8_t> header)
{
    if (header.size() < 16 || (header[0] & kBankFlagValid) == 0 || header[1] > kBankMaxBias) {
        return false;
    }
    const int count = header[2] | header[3] << 8;
    return count <= kBankMaxSounds && 16 + 4 * size_t(count) <= header.size();
}

int GetBankSoundCount(std::span<const uint8_t> header)
{
    return header.size() < 4 ? 0 : (header[2] | header[3] << 8);
}

int GetBankPriorityBias(std::span<const uint8_t> header)
{
    return header.size() < 2 ? 0 : header[1];
}

bool ReadBankSound(std::span<const uint8_t> header, int number, BankSound& sound)
{
    const uint8_t* r = SoundRecord(header, number);
    if (r == nullptr) {
        return false;
    }
    sound.flags = r[0];
    sound.priority = r[2];
    sound.layerCount = r[3];
    sound.instanceLimit = r[4];
    sound.exclusionClass = r[5];
    sound.classLimit = r[6];
    sound.choiceCount = r[7];
    sound.minDistance = ReadFloat(r + 8);
    sound.maxDistance = ReadFloat(r + 12);
    sound.autoStop = host::ReadLE16(r + 16);
    sound.autoStopAdd = host::ReadLE16(r + 18);
    sound.fadeIn = host::ReadLE16(r + 20);
    sound.fadeInAdd = host::ReadLE16(r + 22);
    sound.fadeOut = host::ReadLE16(r + 24);
    sound.fadeOutAdd = host::ReadLE16(r + 26);
    return true;
}

bool ReadBankLayer(std::span<const uint8_t> header, int number, int layer, BankLayer& out)
{
    const uint8_t* r = SoundRecord(header, number);
    // r[3] is the layer count that SoundRecord has already checked against the end of the header,
    // so the reads below stay inside it.
    if (r == nullptr || layer < 0 || layer >= r[3]) {
        return false;
    }
    const uint8_t* l = r + kBankSoundHeadSize + kBankLayerSize * size_t(layer);
    // One word packs rate, channels, width and codec: 0x5000BB80 is 48000 Hz, 2 channels, 16-bit,
    // not ADPCM.
    const uint32_t format = host::ReadLE32(l);
    out.rate = format & 0x7FFFFFFu;
    out.channels = int((format >> 27) & 7u);
    out.bits16 = (format & 0x40000000u) != 0;
    out.adpcm = (format & 0x80000000u) != 0;
    out.samplesPerBlock = host::ReadLE16(l + 6);
    out.channelMask = host::ReadLE32(l + 8);
    out.frames = host::ReadLE32(l + 12);
    out.dataOffset = host::ReadLE32(l + 16);
    out.loopStart = host::ReadLE32(l + 24);
    out.flags = l[28];
    out.choiceId = l[29] & 0x1F;
    // Read as unsigned, then reinterpreted: 0xFF9C becomes -100, one decibel down.
    out.volume = int16_t(host::ReadLE16(l + 30));
    out.pitchFactor = host::ReadLE16(l + 32);
    out.pan = int16_t(host::ReadLE16(l + 34));
    out.volumeVariation = ReadFloat(l + 40);
    out.pitchVariation = ReadFloat(l + 44);
    out.delay = host::ReadLE16(l + 48);
    out.delayAdd = host::ReadLE16(l + 50);
    return true;
}

size_t GetBankLayerDataSize(const BankLayer& layer)
{
    // Only mono and stereo pass. The 0 also makes DecodeBankLayer fail, so it needs no format
    // checks of its own.
    if (layer.channels < 1 || layer.channels > 2 || layer.rate == 0 || layer.frames == 0) {
        return 0;
    }
    if (layer.adpcm) {
        return ImaAdpcmDataSize(layer.frames, layer.channels, layer.samplesPerBlock);
    }
    return size_t(layer.frames) * size_t(layer.channels) * (layer.bits16 ? 2 : 1);
}

bool DecodeBankLayer(const BankLayer& layer, std::span<const uint8_t> data, int16_t* out)
{
    const size_t bytes = GetBankLayerDataSize(layer);
    // The caller's out must hold frames * channels samples; its size cannot be checked here.
    if (bytes == 0 || out == nullptr || layer.dataOffset > data.size() || data.size() - layer.dataOffset < bytes) {
        return false;
    }
    const uint8_t* p = data.data() + layer.dataOffset;
    const size_t samples = size_t(layer.frames) * size_t(layer.channels);
    if (layer.adpcm) {
        return DecodeImaAdpcm(p, bytes, layer.channels, layer.samplesPerBlock, layer.frames, out);
    }
    if (layer.bits16) {
        for (size_t i = 0; i < samples; ++i) {
            out[i] = int16_t(host::ReadLE16(p + 2 * i));
        }
    } else {
        for (size_t i = 0; i < samples; ++i) {
            // Centres on 128 and scales to 16 bits: 0 becomes -32768, 128 becomes 0 and 255
            // becomes 32512.
            out[i] = int16_t((int(p[i]) - 128) * 256); // 8-bit samples are unsigned
        }
    }
    return true;
}
