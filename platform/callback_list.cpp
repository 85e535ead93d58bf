/*
 * Keeps one ordered list of callback objects and calls them in turn for each frame, pause and
 * resume. CreateCallbackList allocates its nodes up front and threads them onto a free list;
 * registering moves a node from there to the tail of the live list, and unregistering moves it
 * back. The list owns its nodes but not the callbacks, so a callback must be unregistered before
 * it is destroyed.
 */
#include "platform/callback_list.h"

#include <memory>
#include <vector>

namespace {

struct Node {
    CCallbackBase* callback = nullptr;
    Node* previous = nullptr;
    Node* next = nullptr;
};

// The nodes of a 1 MiB block at 32 bytes each.
constexpr size_t kNodeCapacity = (1u << 20) / 32;

} // namespace

struct CallbackList {
    Node* first = nullptr;
    Node* last = nullptr;
    int count = 0;
    // Sized once and never resized, since both chains hold raw pointers into it.
    std::vector<Node> storage;
    Node* freeNodes = nullptr;
};

namespace {

std::unique_ptr<CallbackList> s_list;

Node* TakeNode(CallbackList* list)
{
    Node* n = list->freeNodes;
    if (n != nullptr) {
        // The free link is read before the node is reset; a leftover next would lead a broadcast
        // from the tail into free nodes.
        list->freeNodes = n->next;
        *n = Node();
    }
    return n;
}

void FreeNode(CallbackList* list, Node* n)
{
    n->callback = nullptr;
    n->previous = nullptr;
    n->next = list->freeNodes;
    list->freeNodes = n;
}

template <typename Call> void Broadcast(Call call)
{
    if (s_list == nullptr) {
        return;
    }
    for (Node* n = s_list->first; n != nullptr;) {
        // FreeNode overwrites next with the free-list link, so it must be read before the call.
        Node* next = n->next; // the callback may unregister itself
        if (n->callback != nullptr) {
            call(n->callback);
        }
        n = next;
    }
}

} // namespace

CCallbackBase::CCallbackBase() = default;
CCallbackBase::~CCallbackBase() = default;

CallbackList* CreateCallbackList()
{
    auto list = std::make_unique<CallbackList>();
    list->storage.resize(kNodeCapacity);
    // Back to front, so that storage[0] is handed out first.
    for (size_t i = kNodeCapacity; i > 0; --i) {
        FreeNode(list.get(), &list->storage[i - 1]);
    }
    s_list = std::move(list);
    return s_list.get();
}

CallbackList* GetCallbackList()
{
    return s_list.get();
}

void RegisterCallback(CallbackList* list, CCallbackBase* callback)
{
    if (list == nullptr || callback == nullptr) {
        return;
    }
    // A callback registered twice holds two nodes and is called twice per broadcast.
    Node* n = TakeNode(list);
    if (n == nullptr) {
        return;
    }
    n->callback = callback;
    n->previous = list->last;
    if (list->last != nullptr) {
        list->last->next = n;
    } else {
        list->first = n;
    }
    list->last = n;
    list->count += 1;
    callback->OnRegister();
}

void UnregisterCallback(CCallbackBase* callback, CallbackList* list)
{
    if (list == nullptr) {
        return;
    }
    for (Node* n = list->first; n != nullptr; n = n->next) {
        if (n->callback != callback) {
            continue;
        }
        if (n->previous != nullptr) {
            n->previous->next = n->next;
        } else {
            list->first = n->next;
        }
        if (n->next != nullptr) {
            n->next->previous = n->previous;
        } else {
            list->last = n->previous;
        }
        // Runs once the node is unlinked but before the count drops, so GetCallbackCount still
        // includes it here.
        callback->OnUnregister();
        FreeNode(list, n);
        list->count -= 1;
        return;
    }
}

int GetCallbackCount(const CallbackList* list)
{
    return list != nullptr ? list->count : 0;
}

void BroadcastFrame()
{
    Broadcast([](CCallbackBase* c) { c->OnFrame(); });
}

void BroadcastPause()
{
    Broadcast([](CCallbackBase* c) { c->OnPause(); });
}

void BroadcastResume()
{
    Broadcast([](CCallbackBase* c) { c->OnResume(); });
}

void ResetCallbackList()
{
    s_list.reset();
}
