// The scene part of the event system: the hand-over of the global message window to the event and
// the skip question.
#include "event/event_scene_manager.h"

#include "event/event_manager.h"
#include "event/event_port.h"
#include "event/event_sole_window.h"
#include "ui/message/message_request.h"
#include "ui/sprite/screen_effect.h"
#include "ui/sprite/sprite_screen.h"
#include "ui/view/display_manager.h"
#include "ui/view/modal_loop.h"
#include "ui/widget/message_window.h"

namespace {

constexpr int kSkipQuestionOpening = 26785; // the month turns of a new game
constexpr int kSkipQuestion = 26784;
constexpr uint32_t kSkipDimMs = 500, kSkipDimPriority = 0x10001fff;
constexpr int32_t kSkipDimLevel = 150;
constexpr char kSkipQuestionFallback[] = "このイベントを飛ばしますか？";

CQorvuScreenEffect* TopEffect()
{
    CQorvuSpriteScreen* top = GetTopScreen();
    return top != nullptr ? &top->GetScreenEffect(0) : nullptr;
}

} // namespace

void CEventSceneManager::BeginEventMessage()
{
    CMesWin* window = GetMessageWindow();
    // An open message is left as it is, so its saved mode and parent are not overwritten.
    if (window == nullptr || window->IsMessageOpen()) {
        return;
    }
    // Read before BeginMessage, which is given a keep value of its own. EndEventMessage puts the
    // old one back.
    savedMessageMode = window->m_keepRoot;
    // Without the sole window the message window stays where it is and takes the input itself.
    int keep = 0;
    if (soleWindow != nullptr && window->GetParentView() != soleWindow) {
        savedMessageParent = window->GetParentView();
        if (savedMessageParent != nullptr) {
            savedMessageParent->RemoveChild(window);
        }
        soleWindow->AddChild(window);
    }
    // Also applies when the window was already inside the sole window and did not have to move.
    if (soleWindow != nullptr) {
        keep = 1;
    }
    window->BeginMessage(keep, CMesWin::kPriority);
}

void CEventSceneManager::EndEventMessage()
{
    CMesWin* window = GetMessageWindow();
    if (window == nullptr) {
        return;
    }
    if (window->IsMessageOpen()) {
        window->EndMessage();
        window->m_keepRoot = savedMessageMode;
    }
    // Tested apart from the open message, so the window leaves the sole window even if its message
    // was closed elsewhere. Without a saved parent it ends up under none.
    if (soleWindow != nullptr && window->GetParentView() == soleWindow) {
        soleWindow->RemoveChild(window);
        if (savedMessageParent != nullptr) {
            savedMessageParent->AddChild(window); // back where it was
        }
        savedMessageParent = nullptr;
    }
}

void CEventSceneManager::CloseEventMessage()
{
    EndEventMessage();
}

void CEventSceneManager::BeginEventScene()
{
    if (CMesWin* window = GetMessageWindow()) {
        savedMessageMode = window->m_keepRoot;
    }
    sceneBegun = 1;
}

void CEventSceneManager::EndEventScene()
{
    // Without a matching BeginEventScene there is no saved mode to restore.
    if (sceneBegun == 0) {
        return;
    }
    if (CMesWin* window = GetMessageWindow()) {
        window->m_keepRoot = savedMessageMode;
    }
    sceneBegun = 0;
}

bool CEventSceneManager::IsEventStopRequested(const CEventScriptPlayer& player) const
{
    // Either source is enough: the scene flag set by a confirmed skip, or the player's own stop.
    return (flags & kSceneStop) != 0 || player.stop != 0;
}

void ShowEventSkipButton(int on)
{
    GetEventSceneManager().skipShown = on != 0 ? 1 : 0;
    GetEventPresenter().ShowSkipButton(on != 0 ? 1 : 0);
}

int ConfirmEventSkip()
{
    CEventSceneManager& scene = GetEventSceneManager();
    if ((scene.flags & kSceneSkipOpen) != 0) {
        return 0; // a second click while the question is open
    }
    // Held from here until the dim is ended, since clicks can still arrive while the question
    // waits for its answer.
    scene.flags |= kSceneSkipOpen;
    CQorvuScreenEffect* dim = TopEffect();
    if (dim != nullptr) {
        dim->Begin(kSkipDimMs, kSkipDimPriority, kSkipDimLevel, 0);
    }
    CMesWin* window = GetMessageWindow();
    // Remembers that the message window was hidden here, so one that was already invisible is not
    // shown afterwards.
    const bool covered = window != nullptr && window->IsMessageOpen() && window->IsVisible();
    if (covered) {
        SetMessageWindowVisible(0);
    }
    MessageRequest request;
    MakeMessageRequest(scene.situation.words[0] == 0 ? kSkipQuestionOpening : kSkipQuestion, &request);
    const char* text = GetMessageText(&request);
    // The fallback is used when the message lookup gives null or an empty text.
    const int yes =
        GetEventPresenter().AskSkipQuestion(text != nullptr && text[0] != '\0' ? text : kSkipQuestionFallback);
    if (yes == 1) {
        // Set before the waiting message is released, so that IsEventStopRequested already reports
        // the stop when the script goes on.
        scene.flags |= kSceneStop;
        SetEventSkipped(1);
        // The message the question interrupted stops waiting for its click.
        if (window != nullptr && window->IsWaiting()) {
            SetModalResult(1);
        }
        scene.EndEventMessage();
    }
    if (dim != nullptr) {
        dim->End(kSkipDimMs, 0);
    }
    scene.flags &= ~kSceneSkipOpen;
    // After a yes the message has been ended above and the window stays hidden. After a no it is
    // still open and comes back.
    if (covered && window->IsMessageOpen()) {
        SetMessageWindowVisible(1);
    }
    return yes == 1 ? 1 : 0;
}
