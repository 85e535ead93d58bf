/*
 * Chooses between the SDL and headless backends from the environment and shares a single instance.
 */
#include "host/host.h"

#include <cstdlib>
#include <cstring>

#include "host/backend.h"

namespace host {

const char* BackendName()
{
    const char* env = std::getenv("QORVU_HOST");
    if (env != nullptr && std::strcmp(env, "headless") == 0) {
        return "headless";
    }
    return "sdl";
}

namespace detail {

Backend& GetBackend()
{
    // Built on the first call and kept; a later change of QORVU_HOST does not replace it.
    static std::unique_ptr<Backend> backend =
        std::strcmp(BackendName(), "headless") == 0 ? MakeHeadlessBackend() : MakeSdlBackend();
    return *backend;
}

} // namespace detail
} // namespace host
