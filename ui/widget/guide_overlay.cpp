#include "ui/widget/guide_overlay.h"

#include "ui/draw/draw_utils.h"
#include "ui/sprite/sprite.h"
#include "ui/sprite/sprite_screen.h"
#include "ui/ui_port.h"
#include "ui/view/display_manager.h"
#include "ui/widget/message_window.h"
#include "world/person.h"
#include "world/rules/guide_faces.h"

namespace {

constexpr uint32_t kGuideDimReturnMs = 500;

CQorvuSprite s_guideSprite;

} // namespace

void ShowGuideNoticeLine(int speaker, int picture, const char* text)
{
    // "No picture" is any index past the table: the line then takes the plain face layout.
    const int index = picture < 0 ? kLastGuidePictureIndex + 1 : picture;
    ShowGuideMessage(&s_guideSprite, index, GetPerson(speaker), text != nullptr ? text : "");
}

void EndGuideOverlay()
{
    if (CMesWin* window = GetMessageWindow()) {
        window->EndMessage();
    }
    if (s_guideSprite.GetManager() != nullptr) {
        GetUiPort().FadeOutOverlaySprite(&s_guideSprite);
    }
    // Counted down even from 0: a dim left at its level by an uneven count still returns.
    if (CQorvuSpriteScreen* top = GetTopScreen()) {
        top->GetScreenEffect(0).End(kGuideDimReturnMs, 0);
    }
    ResetGuideOverlay();
}

void ResetGuideOverlay()
{
    UnlinkOverlaySprite(&s_guideSprite);
}
