/*
 * Runs a generated bank of one sound, first whole and then damaged, through the bank reader and
 * through the effect pool. OneSoundBank makes two files, a header and a data file; GetBankFileBody
 * checks and strips their heads, and the bodies go either straight to ReadBankSound, ReadBankLayer
 * and DecodeBankLayer or to a pool's SetBank. The pool tests open a device, create the pool on it,
 * and then let Render move the sound along before they ask for voices or status.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "host/audio_device.h"
#include "sound/library/ovsl_adpcm.h"
#include "sound/library/ovsl_bank.h"
#include "sound/library/ovsl_device.h"
#include "sound/library/ovsl_effect_pool.h"
#include "sound/tests/sound_fixtures.h"
#include "tools/sound/sound_writers.h"

namespace {

void OneSoundBank(std::vector<uint8_t>& header, std::vector<uint8_t>& data)
{
    qvsound::BankSoundSpec s;
    s.present = true;
    qvsound::BankLayerSpec l;
    l.pcm = soundtest::Sine(48000, 1000.0, 100, 0.5);
    s.layers.push_back(l);
    qvsound::BuildBank({s}, 0, header, data);
}

TEST(BankTest, FileHeadsAreChecked)
{
    std::vector<uint8_t> header, data;
    OneSoundBank(header, data);
    EXPECT_FALSE(GetBankFileBody(header, "_HBW").empty());
    EXPECT_TRUE(GetBankFileBody(header, "_DBW").empty()); // the other tag
    std::vector<uint8_t> version = header;
    // The tag and size are untouched here, so the refusal comes from byte 7 alone.
    version[7] = '1';
    EXPECT_TRUE(GetBankFileBody(version, "_HBW").empty());
    std::vector<uint8_t> longer = header;
    longer[8] = uint8_t(longer[8] + 1); // a size word past the file's end
    EXPECT_TRUE(GetBankFileBody(longer, "_HBW").empty());
    // Eleven bytes keep the tag and byte 7 but cut the size word that starts at byte 8, so the
    // head itself is incomplete.
    EXPECT_TRUE(GetBankFileBody(std::span<const uint8_t>(header.data(), 11), "_HBW").empty());
}

// One byte to overwrite; the offset counts from the start of the header body, after the file head.
struct HeaderCase {
    size_t offset;
    uint8_t value;
    const char* why;
};

TEST(BankTest, CraftedHeadersFailTheirSoundsWithoutReadingOutside)
{
    std::vector<uint8_t> header, data;
    OneSoundBank(header, data);
    // Both calls view the same header, so begin and end form one valid range; a return type that
    // owned its bytes would break this.
    const std::vector<uint8_t> body(GetBankFileBody(header, "_HBW").begin(), GetBankFileBody(header, "_HBW").end());
    const HeaderCase cases[] = {
        {0, 0x00, "no valid flag"},
        {1, 101, "bias above 100"},
        {3, 0x01, "count 256+"},
        {2, 129, "count 129"},
        {16, 0xF0, "sound offset past the header"},
        {16 + 28 + 3, 200, "layer count beyond the header"}, // the sound's layer count
    };
    for (const HeaderCase& c : cases) {
        std::vector<uint8_t> bad = body;
        // 47 serves as a marker, not a position: the sound's offset is read from body byte 16 and
        // the layer count sits 3 bytes after it, so an offset of 32 would put the value in byte
        // 35.
        if (c.offset == 16 + 28 + 3) {
            bad[size_t(bad[16]) + 3] = c.value;
        } else {
            bad[c.offset] = c.value;
        }
        BankSound sound;
        EXPECT_FALSE(ReadBankSound(bad, 0, sound)) << c.why;
    }
    // A layer whose samples lie past the data body decodes to nothing.
    BankLayer layer;
    ASSERT_TRUE(ReadBankLayer(body, 0, 0, layer));
    const std::span<const uint8_t> dataBody = GetBankFileBody(data, "_DBW");
    std::vector<int16_t> pcm(layer.frames);
    EXPECT_TRUE(DecodeBankLayer(layer, dataBody, pcm.data()));
    EXPECT_FALSE(DecodeBankLayer(layer, dataBody.first(dataBody.size() - 2), pcm.data()));
    // Near the top of 32 bits a sum of offset and size wraps: 0xFFFFFFF0 + 0x20 gives 0x10, which
    // would pass for an end inside the body.
    layer.dataOffset = 0xFFFFFFF0u;
    EXPECT_FALSE(DecodeBankLayer(layer, dataBody, pcm.data()));
}

// A mono ADPCM layer needs N / 2 + 4 bytes a block: 1117 frames in blocks of 1017 sit in 566 bytes,
// the last block ending inside its last word.
TEST(BankTest, AMonoAdpcmLayerEndingInsideAWordDecodes)
{
    BankLayer layer;
    layer.rate = 22050;
    layer.channels = 1;
    layer.adpcm = true;
    layer.bits16 = true;
    layer.samplesPerBlock = 1017;
    layer.frames = 1117;
    // The full block takes 1016 / 2 + 4 = 512 bytes. The other 100 frames need 99 nibbles, rounded
    // up to 50 bytes, plus 4: 54, which is not a multiple of 4.
    EXPECT_EQ(GetBankLayerDataSize(layer), 566u);
    std::vector<int16_t> pcm(1117);
    for (size_t i = 0; i < pcm.size(); ++i) {
        pcm[i] = int16_t(8000.0 * std::sin(double(i) * 0.1));
    }
    std::vector<uint8_t> data(566);
    ASSERT_EQ(EncodeImaAdpcm(pcm.data(), 1117, 1, 1017, data.data()), 566u);
    std::vector<int16_t> out(1117);
    ASSERT_TRUE(DecodeBankLayer(layer, data, out.data()));
    // An IMA ADPCM block head stores its first sample unpacked, so equality holds here where other
    // samples are approximate.
    EXPECT_EQ(out[1017], pcm[1017]) << "the last block starts at its exact sample";
    EXPECT_FALSE(DecodeBankLayer(layer, std::span<const uint8_t>(data.data(), 565), out.data()));
}

TEST(BankTest, PoolRefusesABadBankAndAPlayFromItEndsSilently)
{
    OvslDevice device;
    ASSERT_EQ(device.Open(), kOvslOk);
    soundtest::EffectPoolBlock pool;
    OvslEffectPoolParams params;
    params.slots = 2;
    params.voices = 4;
    params.records2D = 4;
    ASSERT_EQ(pool.Create(&device, params), kOvslOk);
    std::vector<uint8_t> header, data;
    OneSoundBank(header, data);
    std::vector<uint8_t> bad(GetBankFileBody(header, "_HBW").begin(), GetBankFileBody(header, "_HBW").end());
    bad[0] = 0;
    EXPECT_EQ(pool->SetBank(0, 0, bad, GetBankFileBody(data, "_DBW")), kOvslBadArgument);
    EXPECT_EQ(pool->SetBank(0, 5, GetBankFileBody(header, "_HBW"), GetBankFileBody(data, "_DBW")), kOvslBadArgument);
    OvslEffectRequest request; // slot 0 stays empty
    uint32_t handle = 0;
    ASSERT_EQ(pool->PlayEffect(0, request, &handle), kOvslOk);
    uint32_t now = 1000;
    soundtest::Render(device, now, 30);
    int32_t status = -1;
    EXPECT_EQ(pool->GetEffectStatus(handle, &status), kOvslOk);
    EXPECT_EQ(status, kEffectSilent);
    EXPECT_EQ(pool->GetEffectStatus(handle ^ 0x10000u, &status), kOvslBadHandle); // stale generation
    EXPECT_EQ(pool->GetEffectStatus(handle, nullptr), kOvslBadArgument);
}

TEST(BankTest, ABankClearedWhileItsVoiceSoundsLeavesTheVoiceItsOwnCopy)
{
    OvslDevice device;
    ASSERT_EQ(device.Open(), kOvslOk);
    soundtest::EffectPoolBlock pool;
    OvslEffectPoolParams params;
    params.voices = 4;
    params.records2D = 4;
    ASSERT_EQ(pool.Create(&device, params), kOvslOk);
    std::vector<uint8_t> header, data;
    OneSoundBank(header, data);
    std::vector<uint8_t> h(GetBankFileBody(header, "_HBW").begin(), GetBankFileBody(header, "_HBW").end());
    std::vector<uint8_t> d(GetBankFileBody(data, "_DBW").begin(), GetBankFileBody(data, "_DBW").end());
    ASSERT_EQ(pool->SetBank(0, 0, h, d), kOvslOk);
    OvslEffectRequest request;
    ASSERT_EQ(pool->PlayEffect(0, request, nullptr), kOvslOk);
    uint32_t now = 1000;
    soundtest::Render(device, now, 20);
    ASSERT_EQ(pool->GetActiveVoiceCount(), 1);
    ASSERT_EQ(pool->ClearBank(0, 0), kOvslOk);
    // assign with the same size overwrites the buffers in place, so a voice still reading them
    // would play 0xCD bytes.
    h.assign(h.size(), 0xCD); // the caller frees the bank's memory
    d.assign(d.size(), 0xCD);
    const soundtest::Mix mix = soundtest::Render(device, now, 200);
    EXPECT_EQ(pool->GetActiveVoiceCount(), 0); // faded out and ended, from its own copy
}

} // namespace
