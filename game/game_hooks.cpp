/*
 * Holds the one hooks table that the game calls through, and the names of steps already logged,
 * which a reset forgets too.
 */
#include "game/game_hooks.h"

#include <set>
#include <string>

#include "platform/err_log_file.h"

namespace {

GameHooks s_hooks;
std::set<std::string> s_skipped;

} // namespace

GameHooks& GetGameHooks()
{
    return s_hooks;
}

void ResetGameHooks()
{
    s_hooks = GameHooks();
    s_skipped.clear();
}

void LogSkippedStep(const char* what)
{
    if (s_skipped.insert(what).second) {
        LogLine((std::string("game flow: ") + what + " is not available; the step is skipped\n").c_str());
    }
}
