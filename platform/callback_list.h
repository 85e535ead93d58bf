#pragma once

// Objects told of every frame and of the pause and resume around the quit question.
class CCallbackBase {
public:
    CCallbackBase();
    virtual ~CCallbackBase();
    virtual void OnRegister() {}
    virtual void OnUnregister() {}
    virtual void OnFrame() {}
    virtual void OnReserved() {} // not called by the shell
    virtual void OnPause() {}
    virtual void OnResume() {}
};

struct CallbackList;

// Made once at engine start; none before.
CallbackList* CreateCallbackList();
CallbackList* GetCallbackList();
// Appends and calls OnRegister; nothing when no node is left.
void RegisterCallback(CallbackList* list, CCallbackBase* callback);
// Removes the first node holding the callback and calls its OnUnregister; others are ignored.
void UnregisterCallback(CCallbackBase* callback, CallbackList* list);
int GetCallbackCount(const CallbackList* list);
// In registration order; a callback may unregister itself meanwhile.
void BroadcastFrame();
void BroadcastPause();
void BroadcastResume();
// Tests: drops the list.
void ResetCallbackList();
