/*
 * Speaks guide lines through the message window, with an optional picture on one overlay sprite.
 * Whether that sprite is linked to a sprite manager is the state these functions share: it means a
 * picture is up, so a line with a picture and a line without one each decide from it whether to
 * restart the window or fade first. The once-only guide looks up a topic's rows, speaks them in
 * turn, closes the overlay, then sets the topic's flag and saves the options.
 */
#include "online/scenes/online_guide.h"

#include <algorithm>

#include "blit/blit_types.h"
#include "game/game.h"
#include "game/game_options.h"
#include "game/system_data.h"
#include "host/clock.h"
#include "online/scenes/online_world_copy.h"
#include "platform/err_log_file.h"
#include "platform/frame_step.h"
#include "sound/sound_front.h"
#include "ui/draw/draw_utils.h"
#include "ui/draw/shared_surfaces.h"
#include "ui/message/message_request.h"
#include "ui/sprite/screen_effect.h"
#include "ui/sprite/sprite.h"
#include "ui/sprite/sprite_manager.h"
#include "ui/sprite/sprite_screen.h"
#include "ui/view/display_manager.h"
#include "ui/widget/message_window.h"
#include "world/online_tables.h"
#include "world/person.h"
#include "world/rules/guide_faces.h"

namespace {

constexpr Size kPictureSize{532, 400};
constexpr int kPictureSurface = 2;
constexpr uint32_t kPicturePriority = 0x10000FFF;
constexpr uint32_t kFadeMs = 500;
constexpr uint32_t kColourBits = 0x00404040;
constexpr uint32_t kDimReturnMs = 500;
constexpr int kGuideSound = 22;

// Each row is a message id, a picture index and a kind. The -1 here is no valid picture index, so
// these rows go through ShowGuideLine.
constexpr OnlineGuideRow kRows[] = {
    {6305, -1, 0}, {6306, -1, 0}, {6307, -1, 0}, {6311, -1, 0}, {6313, -1, 0}, {6314, -1, 0}, {6315, -1, 0},
};
struct TopicRange {
    int first, last;
};
// Indexed by topic, both ends inclusive. Topics 4 and 5 share row 0 with topic 0, and topic 6 maps
// to row 4, message 6313.
constexpr TopicRange kTopics[kOnlineGuideTopics] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {0, 0},
                                                    {0, 0}, {4, 4}, {5, 5}, {6, 6}};

bool IsLinked(const CQorvuSprite* sprite)
{
    return sprite != nullptr && sprite->GetManager() != nullptr;
}

// An unlinked sprite skips the removal and is just reset, so this can be called again on the same
// sprite.
void Unlink(CQorvuSprite* sprite)
{
    if (CQorvuSpriteManager* manager = sprite->GetManager()) {
        manager->RemoveSprite(sprite);
    }
    sprite->ResetState();
}

void RestartMessageWindow()
{
    if (CMesWin* window = GetMessageWindow()) {
        window->EndMessage();
        window->BeginMessage(0, CMesWin::kPriority);
    }
}

} // namespace

void DestroyOverlaySprite(CQorvuSprite* sprite)
{
    if (sprite == nullptr) {
        return;
    }
    Unlink(sprite);
}

void FadeOutOverlaySprite(CQorvuSprite* sprite)
{
    if (!IsLinked(sprite)) {
        return;
    }
    const uint32_t start = host::TimeGetTime();
    for (;;) {
        // The unsigned difference stays right when the millisecond clock wraps, and the clamp to
        // 500 keeps the subtraction below from going under zero.
        const uint32_t e = std::min(host::TimeGetTime() - start, kFadeMs);
        const uint32_t left = kFadeMs - e;
        // Alpha falls with the square of the time left: 64 at the start, 16 at 250 ms (64 * 250 *
        // 250 / 250000) and 0 at 500 ms. The low 24 bits keep the neutral colour.
        sprite->m_desc.tint = kColourBits | ((64u * left * left) / 250000u) << 24;
        if (FrameStepKeepingQuit() != 0) {
            Unlink(sprite); // closing: the rest of the fade is not shown
            return;
        }
        if (e >= kFadeMs) {
            break;
        }
    }
    sprite->m_desc.tint = kColourBits;
    FrameStepKeepingQuit();
    Unlink(sprite);
}

void ShowOverlayPicture(CQorvuSprite* sprite, int index)
{
    if (sprite == nullptr) {
        return;
    }
    if (IsLinked(sprite)) {
        FadeOutOverlaySprite(sprite);
    }
    // The unsigned compare also turns away -1. This test comes after the fade, so a shown picture
    // is gone even when no new one follows.
    if (unsigned(index) > 1u) {
        return;
    }
    Rect face;
    GetSpeakerFaceRect(1, &face);
    CQorvuSurface* decoded =
        DecodePictureToSharedSurface(kPictureSurface, kPictureSize, kOnlineGuidePictureFirst + index);
    // The old picture has already faded by now, so a failed decode leaves the line to be spoken
    // without one.
    if (decoded == nullptr) {
        LogLine("online guide: a guide picture cannot be decoded\n");
        return;
    }
    sprite->SetSurface(decoded, kPicturePriority, nullptr, int32_t(BlitOp::Blend));
    sprite->SetSourceRect(Rect{0, 0, kPictureSize.w, kPictureSize.h});
    AddSpriteToTopScreen(sprite);
    sprite->MoveXY(face.x + 360, face.y + 6);
    sprite->ResizeWH(kPictureSize.w, kPictureSize.h);
    sprite->SetVisible(1);
    FadeSpriteIn(sprite);
}

void EndModalOverlay(CQorvuSprite* sprite)
{
    if (CMesWin* window = GetMessageWindow()) {
        window->EndMessage();
    }
    if (IsLinked(sprite)) {
        FadeOutOverlaySprite(sprite);
    }
    // Counted down even from 0, so a dim left at its level still returns.
    if (CQorvuSpriteScreen* top = GetTopScreen()) {
        top->GetScreenEffect(0).End(kDimReturnMs, 0);
    }
}

void ShowGuideLineWithPicture(CQorvuSprite* sprite, const CPerson* person, int index, const char* text)
{
    // Going from no picture to a picture starts the message window afresh; consecutive picture
    // lines keep the window they have.
    if (!IsLinked(sprite)) {
        RestartMessageWindow();
    }
    ShowOverlayPicture(sprite, index);
    ShowPersonText(person, 1, -1, 1, 0, text != nullptr ? text : "");
}

void ShowGuideLine(CQorvuSprite* sprite, const CPerson* person, const char* text)
{
    // The reverse change: the window is restarted before the picture fades, so the old text does
    // not stand through the 500 ms.
    if (IsLinked(sprite)) {
        RestartMessageWindow();
        FadeOutOverlaySprite(sprite);
    }
    ShowPersonText(person, 0, -1, 1, 0, text != nullptr ? text : "");
}

void ShowOnlineGuideLine(CQorvuSprite* sprite, int index, const CPerson* person, const char* text)
{
    if (unsigned(index) <= 1u) {
        ShowGuideLineWithPicture(sprite, person, index, text);
    } else {
        ShowGuideLine(sprite, person, text);
    }
}

int GetOnlineGuideRows(int topic, const OnlineGuideRow** first)
{
    if (unsigned(topic) >= unsigned(kOnlineGuideTopics)) {
        *first = nullptr;
        return 0;
    }
    *first = &kRows[kTopics[topic].first];
    return kTopics[topic].last - kTopics[topic].first + 1;
}

void ShowOnlineGuideOnce(int topic)
{
    const OnlineGuideRow* rows = nullptr;
    const int count = GetOnlineGuideRows(topic, &rows);
    // The flag is looked up by topic, not by row, so topics that share a row are still remembered
    // apart.
    if (count == 0 || GetGameOptions().IsDeckEditFlagSet(topic) != 0) {
        return;
    }
    const CNetUser* user = GetNetUser();
    const char* name = user != nullptr ? user->GetShortName() : "";
    const CPerson* person = GetPerson(kOnlineGuideSpeaker);
    PlaySoundById(kGuideSound);
    HideGuideImage();
    CQorvuSprite sprite;
    for (int k = 0; k < count; ++k) {
        if (rows[k].kind != 0 && rows[k].kind != 1) {
            continue;
        }
        MessageRequest request;
        MakeMessageRequest(rows[k].messageId, &request);
        if (rows[k].kind == 1) {
            SetMessageStringArg(&request, 0, name);
        }
        ShowOnlineGuideLine(&sprite, rows[k].picture, person, GetMessageText(&request));
    }
    EndModalOverlay(&sprite);
    // Set after the last line has been spoken. If the save fails, the flag still holds in the
    // loaded options and the failure is logged.
    GetGameOptions().SetDeckEditFlag(topic);
    if (!SaveSystemData()) {
        LogLine("online guide: the options could not be saved\n");
    }
    // The sprite lives on this stack frame, so it must be off its manager before the function
    // returns.
    DestroyOverlaySprite(&sprite);
}
