/*
 * Holds one shared hook table; a reset brings back its defaults.
 */
#include "ui/ui_hooks.h"

namespace {
UiHooks s_hooks;
}

UiHooks& GetUiHooks()
{
    return s_hooks;
}

void ResetUiHooks()
{
    s_hooks = UiHooks();
}
