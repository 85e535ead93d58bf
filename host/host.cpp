#include "host/host.h"

#include <cstdlib>
#include <cstring>

namespace host {

const char* BackendName()
{
    const char* env = std::getenv("QORVU_HOST");
    if (env != nullptr && std::strcmp(env, "headless") == 0) {
        return "headless";
    }
    return "sdl";
}

} // namespace host
