// A stream file as the music slot and the voice channels read one: a ".zvs" (or a plain Ogg
// stream) opened by the Vorbis loader, decoded to the end and seeked, so a crafted head, payload
// size or Ogg page must end the stream with a failure, never read outside the bytes.
#include "fuzz/fuzz_support.h"
#include "sound/library/ovsl_vorbis_loader.h"

std::vector<qv_fuzz::Bytes> qv_fuzz::Seeds()
{
    std::vector<Bytes> seeds;
    for (const char* path : {"SND/VOICE/Battle/B_RPT_001.v4l", "SND/VOICE/Strategy/S_BK_001.v4l"}) {
        Bytes file = ReadFile(DataFolder() / path);
        if (file.size() > 28) {
            seeds.emplace_back(file.begin() + 28, file.end()); // the container's one entry
        }
    }
    return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    COvslVorbisStrLoader loader;
    if (!loader.Open(std::span<const uint8_t>(data, size), 0)) {
        return 0;
    }
    std::vector<int16_t> pcm(4096);
    long total = 0;
    for (int i = 0; i < 4000; ++i) {
        const long got = loader.Read(pcm.data(), pcm.size() * 2);
        if (got <= 0) {
            break;
        }
        total += got;
    }
    qv_fuzz::Keep(uint32_t(total));
    qv_fuzz::Keep(loader.Seek(loader.GetInfo().loopStart) ? 1u : 0u);
    return 0;
}
