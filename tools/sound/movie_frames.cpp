// Decodes moments of a built movie through the game's movie reader into PPM pictures, to look at
// what the movie writers drew: movie_frames <file.wmv> <width> <height> <out prefix> <ms>...
#include <cstdio>
#include <cstdlib>
#include <string>

#include "sound/movie_decoder.h"

// Exits with 2 for missing arguments and 1 when the movie or an output file cannot be opened. A
// moment that cannot be decoded is only reported, and the exit code stays 0.
int main(int argc, char** argv)
{
    if (argc < 6) {
        std::fprintf(stderr, "usage: movie_frames <file.wmv> <width> <height> <out prefix> <ms>...\n");
        return 2;
    }
    const int width = std::atoi(argv[2]), height = std::atoi(argv[3]);
    CMovieDecoder decoder;
    // atoi gives 0 for text that is no number, so a bad size is caught here too.
    if (width <= 0 || height <= 0 || !decoder.Open(argv[1], width, height)) {
        std::fprintf(stderr, "movie_frames: cannot open %s\n", argv[1]);
        return 1;
    }
    std::printf("%s: %lld ms\n", argv[1], static_cast<long long>(decoder.GetLengthMs()));
    for (int i = 5; i < argc; ++i) {
        const long long ms = std::atoll(argv[i]);
        // Seeking for every moment lets the times be given in any order.
        if (!decoder.Seek(ms) || !decoder.DecodeTo(ms)) {
            std::fprintf(stderr, "movie_frames: no picture at %lld ms\n", ms);
            continue;
        }
        // The time is used as typed: prefix shot and 1500 make shot_1500.ppm.
        const std::string path = std::string(argv[4]) + "_" + argv[i] + ".ppm";
        FILE* out = std::fopen(path.c_str(), "wb");
        if (out == nullptr) {
            return 1;
        }
        std::fprintf(out, "P6\n%d %d\n255\n", width, height);
        for (uint32_t p : decoder.GetPicture()) {
            // PPM wants red, green, blue; alpha is dropped.
            const unsigned char rgb[3] = {static_cast<unsigned char>(p >> 16), static_cast<unsigned char>(p >> 8),
                                          static_cast<unsigned char>(p)};
            std::fwrite(rgb, 1, 3, out);
        }
        std::fclose(out);
    }
    return 0;
}
