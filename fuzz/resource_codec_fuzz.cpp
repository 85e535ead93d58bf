// The decompressor of stored resources: any stream either decompresses inside the destination or
// is refused (-1); never more bytes than the destination holds.
#include <algorithm>

#include "fuzz/fuzz_support.h"
#include "platform/resources/resource_codec.h"

std::vector<qv_fuzz::Bytes> qv_fuzz::Seeds()
{
    StartEngine();
    return DefaultStoredResources(8);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::span<const uint8_t> stored(data, size);
    const uint32_t claimed = GetStoredResourceSize(stored);
    // The game allocates the claimed size; past a bound no stored resource of ours comes near,
    // a short destination shows the refusal instead.
    qv_fuzz::Bytes destination(std::min<uint32_t>(claimed, 4u << 20));
    const int64_t written = DecompressResource(stored, destination);
    if (written < -1 || written > int64_t(destination.size())) {
        qv_fuzz::Fail("resource_codec", "the decompressor reports " + std::to_string(written) + " bytes for a " +
                                            std::to_string(destination.size()) + "-byte destination");
    }
    // A destination a byte short of what came out must be refused.
    if (written > 0) {
        qv_fuzz::Bytes shorter(size_t(written) - 1);
        if (DecompressResource(stored, shorter) != -1) {
            qv_fuzz::Fail("resource_codec", "a destination too short was filled");
        }
    }
    return 0;
}
