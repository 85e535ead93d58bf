// A movie file as the movie player reads one: opened at a small size, decoded picture by picture
// with its sound, jumped into and played to its end, then opened again at one seed's own size. A
// crafted container or stream must fail the open or end the movie, never write outside the picture
// or spin for ever.
#include "fuzz/fuzz_support.h"
#include "sound/movie_decoder.h"
#include "tools/sound/movie_writer.h"

namespace {

constexpr int kWidth = 66, kHeight = 38; // no multiple of the scaler's blocks
// The width of one seed, decoded at its own size too: the scaler's unscaled path, whose vector
// code writes whole blocks past a line, overran pictures of such widths.
constexpr int kOwnWidth = 650, kOwnHeight = 8;

std::filesystem::path FuzzPath()
{
    return qv_fuzz::TempRoot() / "fuzz_movie.wmv";
}

} // namespace

// Small movies made by our own movie builder, with and without a length in the container.
std::vector<qv_fuzz::Bytes> qv_fuzz::Seeds()
{
    StartEngine();
    std::vector<Bytes> seeds;
    struct Seed {
        int width, height;
        bool withDuration;
    };
    for (const Seed& seed : {Seed{64, 36, true}, Seed{50, 30, false}, Seed{kOwnWidth, kOwnHeight, true}}) {
        std::string error;
        const int width = seed.width, height = seed.height;
        if (!qvsound::WriteWmvMovie(
                FuzzPath().string(), width, height, seed.width == kOwnWidth ? 3 : 10, 6,
                [&](int frame, uint32_t* argb) {
                    for (int i = 0; i < width * height; ++i) {
                        argb[i] = 0xFF000000u | uint32_t(frame * 40) << 16 | uint32_t(i % width * 4 % 256);
                    }
                },
                [](int64_t i) { return float(i % 100) / 400.0f; }, error, seed.withDuration)) {
            Fail("movie", "the movie builder did not write a seed: " + error);
        }
        seeds.push_back(ReadFile(FuzzPath()));
    }
    return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qv_fuzz::StartEngine();
    qv_fuzz::WriteFile(FuzzPath(), qv_fuzz::Bytes(data, data + size));
    CMovieDecoder decoder;
    if (!decoder.Open(FuzzPath().c_str(), kWidth, kHeight)) {
        return 0;
    }
    std::vector<int16_t> sound;
    uint32_t seen = 0;
    for (int64_t ms = 0; ms <= 1500 && !decoder.IsAtEnd(); ms += 100) {
        decoder.DecodeTo(ms);
        decoder.TakeSound(sound);
        seen += uint32_t(sound.size());
    }
    if (decoder.GetPicture().size() != size_t(kWidth) * kHeight) {
        qv_fuzz::Fail("movie", "the picture is not of the size asked for");
    }
    if (decoder.Seek(decoder.GetLengthMs() / 2)) {
        decoder.DecodeTo(decoder.GetLengthMs());
        decoder.TakeSound(sound);
        seen += uint32_t(sound.size());
    }
    qv_fuzz::Keep(seen + decoder.GetPicture()[0]);
    decoder.Close();
    if (decoder.Open(FuzzPath().c_str(), kOwnWidth, kOwnHeight)) {
        for (int64_t ms = 0; ms <= 300 && !decoder.IsAtEnd(); ms += 100) {
            decoder.DecodeTo(ms);
        }
        if (decoder.GetPicture().size() != size_t(kOwnWidth) * kOwnHeight) {
            qv_fuzz::Fail("movie", "the picture is not of the size asked for");
        }
        qv_fuzz::Keep(decoder.GetPicture().back());
    }
    return 0;
}
