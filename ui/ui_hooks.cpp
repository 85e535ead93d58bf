#include "ui/ui_hooks.h"

#include "ui/sprite/sprite.h"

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

void UnlinkOverlaySprite(CQorvuSprite* sprite)
{
    if (sprite != nullptr && sprite->RemoveFromManager() != 0) {
        sprite->ResetState();
    }
}
