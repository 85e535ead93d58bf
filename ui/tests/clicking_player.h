#pragma once

#include <deque>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/clock.h"
#include "host/headless/headless.h"
#include "ui/view/display_manager.h"
#include "ui/view/modal_loop.h"
#include "ui/view/view.h"
#include "ui/widget/image_button.h"
#include "ui/widget/message_window.h"
#include "ui/widget/yes_no_window.h"

// The player's mouse on the headless host, for code that waits in the message window and its
// popups: at every present a message that waits is clicked on, a notice's OK is clicked, and a
// yes/no question is answered by a click on Yes or No from the queue, its text kept as the message
// window showed it. A question with no answer left fails the test and is answered No. Any other
// modal wait is the test's own driver's; one that lasts 300 frames fails and is ended, so that a
// fault never hangs a test, and a fixture whose other waits are not its point has them left at
// once, as a closed window leaves them. The clicks are made at the clock's time, so they arrive
// with the clock frozen too.
struct ClickingPlayer {
    std::deque<bool> answers;
    std::vector<std::string> questions;
    bool leaveOtherWaits = false;
    // A driver of a higher folder's windows (the lists), tried first; true when it held the input.
    bool (*clickOther)() = nullptr;
    const CView* waitingRoot = nullptr;
    int framesWaited = 0;
};

inline ClickingPlayer& GetClickingPlayer()
{
    static ClickingPlayer s_player;
    return s_player;
}

inline void ClickCentreOf(const CView* view)
{
    const Rect r = view->GetAbsoluteRect();
    host::headless::PushClick(r.x + r.w / 2, r.y + r.h / 2, host::TimeGetTime());
}

// One frame's clicks; for a frame driver of a test's own that also takes the messages on. False
// when neither the message window nor one of its popups holds the input.
inline bool ClickForPlayer()
{
    CQorvuDisplayManager* display = GetDisplayManager();
    CView* root = display != nullptr ? display->GetInputRoot() : nullptr;
    if (root == nullptr) {
        return false;
    }
    ClickingPlayer& player = GetClickingPlayer();
    auto* popup = dynamic_cast<CYNWindow*>(root);
    auto* notice = dynamic_cast<CNoticeWindow*>(root);
    CMesWin* messages = GetMessageWindow();
    const bool message = root == messages && messages->IsMessageOpen();
    if (popup == nullptr && notice == nullptr && !message) {
        return false;
    }
    // A wait just begun drops what this frame's pump delivers; the last click may not have arrived.
    if ((display->InputFlags() & InputFlagBits::kInputHeld) != 0 || host::headless::PendingInputCount() > 0) {
        return true;
    }
    if (popup != nullptr) {
        auto* owner = dynamic_cast<const CMesWin*>(popup->m_owner);
        player.questions.push_back(owner != nullptr ? owner->GetShownText() : "");
        bool yes = false;
        if (player.answers.empty()) {
            ADD_FAILURE() << "a question no answer was given for: " << player.questions.back();
        } else {
            yes = player.answers.front();
            player.answers.pop_front();
        }
        if (CView* button = yes ? popup->m_yesButton : popup->m_noButton) {
            ClickCentreOf(button);
        }
    } else if (notice != nullptr) {
        if (notice->m_okButton != nullptr) {
            ClickCentreOf(notice->m_okButton);
        }
    } else if (messages->IsWaiting()) {
        ClickCentreOf(messages);
    }
    return true;
}

// The installed player's answer to any other modal wait: left at once when the fixture says so,
// else a failure after 300 frames.
inline void LeaveOtherWait()
{
    ClickingPlayer& player = GetClickingPlayer();
    CQorvuDisplayManager* display = GetDisplayManager();
    const CView* root = display != nullptr ? display->GetInputRoot() : nullptr;
    if (root == nullptr || GetModalLoopState().depth == 0) {
        return;
    }
    if (root != player.waitingRoot) {
        player.waitingRoot = root;
        player.framesWaited = 0;
    }
    if (player.leaveOtherWaits) {
        EndModalLoop();
    } else if (++player.framesWaited == 300) {
        ADD_FAILURE() << "a modal wait nothing ends";
        EndModalLoop();
    }
}

// A fresh player, clicking at every present until the headless host is reset.
inline ClickingPlayer& InstallClickingPlayer()
{
    GetClickingPlayer() = ClickingPlayer();
    host::headless::SetPresentObserver([](host::WindowHandle) {
        bool (*other)() = GetClickingPlayer().clickOther;
        if ((other == nullptr || !other()) && !ClickForPlayer()) {
            LeaveOtherWait();
        }
    });
    return GetClickingPlayer();
}
