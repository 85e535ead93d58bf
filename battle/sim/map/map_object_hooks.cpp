/*
 * Owns the single facts and hooks objects that callers read and change through references.
 */
#include "battle/sim/map/map_object_hooks.h"

namespace {

MapObjectFacts s_facts;
MapObjectHooks s_hooks;

} // namespace

MapObjectFacts& GetMapObjectFacts()
{
    return s_facts;
}

MapObjectHooks& GetMapObjectHooks()
{
    return s_hooks;
}

void ResetMapObjectHooks()
{
    s_facts = MapObjectFacts();
    s_hooks = MapObjectHooks();
}
