// A bounded randomized run of the BlitDispatch fuzz target.
#include "blit/tests/blit_fuzz.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "blit/tests/blit_test_support.h"

namespace {

// The fixed seed gives the same inputs, 0 to 71 bytes long, each time, so a reported run number
// can be repeated.
TEST(BlitFuzz, RandomDescriptorsNeverTouchGuardsAndMatchTheModel)
{
    blit_test::Random r(0xB117F022u);
    std::vector<uint8_t> input;
    int failures = 0;
    for (int run = 0; run < 20000 && failures < 5; ++run) {
        input.resize(r.Below(72));
        for (uint8_t& b : input) {
            b = uint8_t(r.Next());
        }
        std::string failure;
        if (!blit_test::FuzzBlitDispatchOne(input.data(), input.size(), &failure)) {
            // A nonfatal failure keeps the loop going; five of them end it.
            ADD_FAILURE() << "run " << run << ": " << failure;
            ++failures;
        }
    }
}

} // namespace
