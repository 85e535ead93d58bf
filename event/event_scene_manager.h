#pragma once

#include <cstdint>

#include "event/event_script.h"
#include "world/table_counts.h"

class CEventSoleWindow;
class CView;

// What a running script asks of its scene: the record of the situation the event fired in.
class CEventEnvironment {
public:
    virtual const EventTrigger& GetSituation() const = 0;
    virtual ~CEventEnvironment() = default;
};

// The script state of a trigger run: variables, strings, the working lists, the coalition plan
// and the trigger record.
class CEventSituationHolder : public CEventEnvironment {
public:
    const EventTrigger& GetSituation() const override { return situation; }

    int32_t variables[kScriptVariableCount] = {};
    char strings[kStringVariableCount][kStringVariableBytes] = {};
    uint32_t startTime = 0;
    EventIdList listA, listB;
    int lastMessageId = -1;
    int coalitionLeader = -1;
    int32_t coalitionMembers[kForceCount] = {};
    EventTrigger situation = MakeEventTrigger(0);
};

// The scene of the event system: the script state, the stop flags and the hand-over of the
// global message window to the event's sole window.
class CEventSceneManager : public CEventSituationHolder {
public:
    // Before every message a command shows: the message window goes under the sole window (when
    // there is one), keeps the sole window as the input root and opens.
    void BeginEventMessage();
    void EndEventMessage();
    // Command 37.
    void CloseEventMessage();
    // Once per trigger run, at its start and at its end.
    void BeginEventScene();
    void EndEventScene();
    bool IsEventStopRequested(const CEventScriptPlayer& player) const;

    int savedMessageMode = 0;
    uint32_t flags = 0; // kSceneStop, kSceneEndRequested, kSceneSkipOpen
    int sceneBegun = 0;
    int skipAutoShow = 1; // the message commands show the skip button until command 54 decides
    int skipShown = 0;
    CEventSoleWindow* soleWindow = nullptr; // while a main script runs
    CView* savedMessageParent = nullptr;    // the message window's parent before the event took it
};

CEventSceneManager& GetEventSceneManager();

// The skip button of the running script shown or hidden, and remembered.
void ShowEventSkipButton(int on);

// The skip question of the skip button: asked unless it is open already; a yes stops the running
// script, marks the event skipped and closes the event's message. 1 when the player said yes.
int ConfirmEventSkip();
