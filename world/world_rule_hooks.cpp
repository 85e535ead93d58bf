/*
 * Keeps one rule table, replaced whole on install, read-only to callers.
 */
#include "world/world_rule_hooks.h"

namespace {

WorldRuleHooks s_hooks;

} // namespace

void InstallWorldRuleHooks(const WorldRuleHooks& hooks)
{
    s_hooks = hooks;
}

const WorldRuleHooks& GetWorldRuleHooks()
{
    return s_hooks;
}
