// A sample bank as the sound manager reads one: the ".whd" file (its size word says where it ends)
// followed by the ".wbd" file. Every sound and layer is read and decoded, and the bank is played
// through the effect pool on the loopback device, so a crafted count, offset or size must fail its
// sound without reading outside the files or sizing a buffer from a bad count.
#include <cstddef>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "host/bytes.h"
#include "sound/library/ovsl_bank.h"
#include "sound/library/ovsl_device.h"
#include "sound/library/ovsl_effect_pool.h"
#include "sound/library/ovsl_interface.h"
#include "sound/sound_table.h"

std::vector<qv_fuzz::Bytes> qv_fuzz::Seeds()
{
    std::vector<Bytes> seeds;
    for (int bank = 0; bank < kSoundBankCount; ++bank) {
        std::string base = GetSoundBankPath(bank);
        for (char& c : base) {
            c = c == '\\' ? '/' : c;
        }
        Bytes file = ReadFile(DataFolder() / (base + ".whd"));
        const Bytes data = ReadFile(DataFolder() / (base + ".wbd"));
        if (file.empty() || data.empty() || data.size() > (64u << 10)) {
            continue; // small banks keep the cases quick
        }
        file.insert(file.end(), data.begin(), data.end());
        seeds.push_back(file);
    }
    return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::span<const uint8_t> input(data, size);
    size_t headerSize = size >= 12 ? host::ReadLE32(data + 8) : 0;
    headerSize = headerSize <= size ? headerSize : size;
    const std::span<const uint8_t> header = GetBankFileBody(input.first(headerSize), "_HBW");
    const std::span<const uint8_t> body = GetBankFileBody(input.subspan(headerSize), "_DBW");
    for (int n = 0; n < GetBankSoundCount(header) && n < kBankMaxSounds; ++n) {
        BankSound sound;
        if (!ReadBankSound(header, n, sound)) {
            continue;
        }
        for (int l = 0; l < sound.layerCount; ++l) {
            BankLayer layer;
            if (!ReadBankLayer(header, n, l, layer)) {
                continue;
            }
            const size_t bytes = GetBankLayerDataSize(layer);
            if (bytes != 0 && layer.dataOffset <= body.size() && body.size() - layer.dataOffset >= bytes) {
                std::vector<int16_t> pcm(size_t(layer.frames) * size_t(layer.channels));
                qv_fuzz::Keep(DecodeBankLayer(layer, body, pcm.data()) ? 1u : 0u);
            }
        }
    }
    static OvslDevice device;
    static OvslEffectPool* pool = nullptr;
    static std::vector<std::max_align_t> block;
    static bool ready = false;
    if (!ready) {
        ready = device.Open() == kOvslOk;
        OvslEffectPoolParams params;
        params.voices = 8;
        params.records2D = 8;
        block.resize(OvslGetEffectPoolSize(&params) / sizeof(std::max_align_t) + 1);
        ready = ready && OvslCreateEffectPool(&pool, &device, &params, block.data(),
                                              block.size() * sizeof(std::max_align_t)) == kOvslOk;
    }
    if (ready && !header.empty() && !body.empty() && pool->SetBank(0, 0, header, body) == kOvslOk) {
        for (int n = 0; n < 4; ++n) {
            OvslEffectRequest request;
            request.sound = uint8_t(n);
            pool->PlayEffect(0, request, nullptr);
        }
        device.Update(0, 1000);
        device.Update(0, 1100);
        pool->ClearBank(0, 0);
        device.Update(0, 1200);
    }
    return 0;
}
