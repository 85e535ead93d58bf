#pragma once

#include <deque>
#include <functional>
#include <vector>

#include "strategy/commands/command_pick_port.h"
#include "strategy/commands/command_picks.h"
#include "ui/widget/message_window.h"

// The command dialogs' pick as a test scripts it: records the lists asked for and answers from the
// test's pick script, else from the queue of chosen indexes, else -1 (the player left).
class CScriptedCommandPickPort : public ICommandPickPort {
public:
    using PickScript =
        std::function<int32_t(CView*, int32_t, int32_t, CObject* const*, const int32_t*, int32_t*, int32_t, int32_t)>;
    std::vector<int32_t> typeCodes;
    std::deque<int32_t> answers;
    PickScript pick;
    // The questions: the test's script, else the message window as the game asks.
    std::function<int(int, const char*)> question;

    int32_t Pick(CView* owner, int32_t startMode, int32_t typeCode, CObject* const* objects, const int32_t* enabled,
                 int32_t* selected, int32_t count, int32_t maximum) override
    {
        typeCodes.push_back(typeCode);
        if (pick) {
            return pick(owner, startMode, typeCode, objects, enabled, selected, count, maximum);
        }
        if (answers.empty()) {
            return -1;
        }
        const int32_t chosen = answers.front();
        answers.pop_front();
        return chosen;
    }
    int AskQuestion(int messageId, const char* text) override
    {
        return question ? question(messageId, text) : AskYesNo(text);
    }
};

inline CScriptedCommandPickPort& ScriptedPicks()
{
    static CScriptedCommandPickPort s_port;
    SetCommandPickPort(&s_port);
    return s_port;
}

// A fresh double, nothing scripted; the officer lists open on their first page again.
inline CScriptedCommandPickPort& InstallScriptedCommandPickPort()
{
    CScriptedCommandPickPort& port = ScriptedPicks();
    port = CScriptedCommandPickPort();
    SetOfficerPickPage(kOfficerPageMain);
    return port;
}
