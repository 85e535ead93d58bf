// Standalone driver of the BlitDispatch fuzz target (sanitizer builds):
//   blit_fuzz              a long randomized run
//   blit_fuzz N [seed]     N random inputs
//   blit_fuzz FILE...      replays inputs saved as files
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "blit/tests/blit_fuzz.h"
#include "blit/tests/blit_test_support.h"

// Chooses between replaying saved inputs and generating random ones. Exit code 1 means at least
// one input failed.
int main(int argc, char** argv)
{
    // strtol gives 0 for text that does not start with a number, which selects replay. A file
    // called 7crash would count as 7 runs, so pass it as ./7crash.
    if (argc > 1 && std::strtol(argv[1], nullptr, 10) == 0) {
        int failed = 0;
        for (int i = 1; i < argc; ++i) {
            std::ifstream file(argv[i], std::ios::binary);
            const std::vector<uint8_t> input((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
            std::string failure;
            if (!blit_test::FuzzBlitDispatchOne(input.data(), input.size(), &failure)) {
                std::fprintf(stderr, "%s: %s\n", argv[i], failure.c_str());
                // Replay goes on after a failure, so one call reports each failing file.
                ++failed;
            }
        }
        return failed == 0 ? 0 : 1;
    }
    const long runs = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 1000000;
    blit_test::Random r(argc > 2 ? uint32_t(std::strtoul(argv[2], nullptr, 10)) : 12345u);
    std::vector<uint8_t> input;
    for (long run = 0; run < runs; ++run) {
        input.resize(r.Below(96));
        for (uint8_t& b : input) {
            b = uint8_t(r.Next());
        }
        std::string failure;
        if (!blit_test::FuzzBlitDispatchOne(input.data(), input.size(), &failure)) {
            // The inputs depend on the seed alone: run 41 with seed 7 comes back with the
            // arguments 42 7.
            std::fprintf(stderr, "run %ld: %s\n", run, failure.c_str());
            return 1;
        }
    }
    std::printf("%ld inputs, no fault\n", runs);
    return 0;
}
