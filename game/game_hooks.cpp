#include "game/game_hooks.h"

namespace {

GameHooks s_hooks;

} // namespace

GameHooks& GetGameHooks()
{
    return s_hooks;
}

void ResetGameHooks()
{
    s_hooks = GameHooks();
}
