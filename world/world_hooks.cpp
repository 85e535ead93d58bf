/*
 * Holds the one hook table, which callers change in place.
 */
#include "world/world_hooks.h"

namespace {

WorldHooks s_hooks;

} // namespace

WorldHooks& GetWorldHooks()
{
    return s_hooks;
}

void ResetWorldHooks()
{
    s_hooks = WorldHooks();
}
