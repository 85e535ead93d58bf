// A movie file as the movie player reads one: opened at a small size, decoded picture by picture
// with its sound, jumped into and played to its end. A crafted container or stream must fail the
// open or end the movie, never write outside the picture or spin for ever.
#include "fuzz/fuzz_support.h"
#include "sound/movie_decoder.h"
#include "tools/sound/movie_writer.h"

namespace {

constexpr int kWidth = 66, kHeight = 38; // no multiple of the scaler's blocks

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
    for (const bool withDuration : {true, false}) {
        std::string error;
        const int width = withDuration ? 64 : 50, height = withDuration ? 36 : 30;
        if (!qvsound::WriteWmvMovie(
                FuzzPath().string(), width, height, 10, 6,
                [&](int frame, uint32_t* argb) {
                    for (int i = 0; i < width * height; ++i) {
                        argb[i] = 0xFF000000u | uint32_t(frame * 40) << 16 | uint32_t(i % width * 4);
                    }
                },
                [](int64_t i) { return float(i % 100) / 400.0f; }, error, withDuration)) {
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
    return 0;
}
