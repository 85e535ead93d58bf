/*
 * Fills, reads, copies and formats message requests. A caller starts a request with its id, which
 * also clears it, then files arguments by slot and asks for the text; the arguments reach the
 * expansion by being copied into the manager's own request under its lock. The setters and getters
 * check the slot, so a bad slot or null request is ignored on writing and gives null or 0 on
 * reading. The object source, notice sink and colour buffer are shared by the whole program.
 */
#include "ui/message/message_request.h"

#include <cstring>

#include "platform/text_format.h"
#include "ui/message/message_interpreter.h"
#include "ui/text/text_utils.h"
#include "world/city.h"
#include "world/district.h"
#include "world/force.h"
#include "world/gunzei.h"
#include "world/person.h"
#include "world/person_tables.h"
#include "world/reference_tables.h"

namespace {

// Borrowed pointer: whoever installs the source must keep it alive while it stays installed.
IMessageObjectSource* s_source = nullptr;
MessageNoticeSink s_noticeSink = nullptr;
void* s_noticeContext = nullptr;
char s_colorText[256];

bool SlotOk(int slot)
{
    return slot >= 0 && slot < kMessageArgSlots;
}

// The kind an object is filed under, by its type id, and the pointer as that kind's class.
bool ClassifyObject(CObject* object, MessageObjectKind* kind, void** typed)
{
    // The cast to the concrete class comes before the pointer turns into void*, because the
    // getters cast void* straight back to that class and a base offset would be lost otherwise.
    // Type ids are not kinds: id 2 goes to kMsgPerson, which is 0.
    switch (object->GetTypeId()) {
    case 2:
        *kind = kMsgPerson;
        *typed = static_cast<CPerson*>(object);
        return true;
    case 6:
        *kind = kMsgForce;
        *typed = static_cast<CForce*>(object);
        return true;
    case 10:
        *kind = kMsgDistrict;
        *typed = static_cast<CDistrict*>(object);
        return true;
    case 3:
        *kind = kMsgCity;
        *typed = static_cast<CCity*>(object);
        return true;
    case 13:
        *kind = kMsgArmy;
        *typed = static_cast<CGunzei*>(object);
        return true;
    case 14:
        *kind = kMsgUnit;
        *typed = static_cast<CButai*>(object);
        return true;
    case 18:
        *kind = kMsgHisaku;
        *typed = static_cast<CHisaku*>(object);
        return true;
    case 24:
        *kind = kMsgTechnology;
        *typed = static_cast<CTechnology*>(object);
        return true;
    case 12:
        *kind = kMsgItem;
        *typed = static_cast<CItem*>(object);
        return true;
    default:
        return false;
    }
}

// The kind comes from the object's own type id; the installed source is not asked. Each kind has
// its own row of slots, so a person and a city can both sit in slot 0. A null object leaves the
// slot as it was, unlike SetMessageKindArg, where null empties it.
void FileObject(MessageRequest* request, CObject* object, int slot)
{
    if (request == nullptr || object == nullptr || !SlotOk(slot)) {
        return;
    }
    MessageObjectKind kind = kMsgPerson;
    void* typed = nullptr;
    if (ClassifyObject(object, &kind, &typed)) {
        request->objects[kind][slot] = typed;
    }
}

// A null text leaves the slot empty. The slot is zeroed before the copy, so text must not point
// into that same slot; a text too long for 64 bytes is cut by the bounded copy.
void StoreString(MessageRequest* request, int slot, const char* text)
{
    if (request == nullptr || !SlotOk(slot)) {
        return;
    }
    std::memset(request->strings[slot], 0, kMessageStringBytes);
    if (text != nullptr) {
        CopySjisBounded(request->strings[slot], kMessageStringBytes, text);
    }
}

} // namespace

IMessageObjectSource* GetMessageObjectSource()
{
    return s_source;
}

void SetMessageObjectSource(IMessageObjectSource* source)
{
    s_source = source;
}

MessageRequest* MakeMessageRequest(int messageId, MessageRequest* request)
{
    if (request == nullptr) {
        return nullptr;
    }
    request->messageId = messageId;
    ClearMessageRequest(request);
    return request;
}

// Leaves messageId alone, which is why MakeMessageRequest may set the id before calling it.
void ClearMessageRequest(MessageRequest* request)
{
    if (request == nullptr) {
        return;
    }
    std::memset(request->objects, 0, sizeof(request->objects));
    std::memset(request->strings, 0, sizeof(request->strings));
    for (int32_t& number : request->numbers) {
        ClearIntCell(&number);
    }
}

// The id -1 makes GetMessageTextWith return an empty text without reaching GetText.
void InitEmptyMessageRequest(MessageRequest* request)
{
    MakeMessageRequest(-1, request);
}

void SetMessageObjectArg(CObject* object, int slot, MessageRequest* request)
{
    FileObject(request, object, slot);
}

void SetMessageStringArg(MessageRequest* request, int slot, const char* text)
{
    StoreString(request, slot, text);
}

void SetMessageNumberArg(MessageRequest* request, int slot, int value)
{
    if (request != nullptr && SlotOk(slot)) {
        StoreIntCell(&request->numbers[slot], value);
    }
}

void* GetMessageObjectArg(const MessageRequest* request, MessageObjectKind kind, int slot)
{
    if (request == nullptr || !SlotOk(slot) || kind < 0 || kind >= kMsgKindCount) {
        return nullptr;
    }
    return request->objects[kind][slot];
}

// Stores the pointer unchecked: object must already be a pointer of the kind's own class, as the
// typed setters below ensure through their parameter types.
void SetMessageKindArg(MessageRequest* request, MessageObjectKind kind, int slot, void* object)
{
    if (request != nullptr && SlotOk(slot) && kind >= 0 && kind < kMsgKindCount) {
        request->objects[kind][slot] = object;
    }
}

// clang-format off
CPerson* GetMessagePersonArg(const MessageRequest* r, int s) { return static_cast<CPerson*>(GetMessageObjectArg(r, kMsgPerson, s)); }
CForce* GetMessageForceArg(const MessageRequest* r, int s) { return static_cast<CForce*>(GetMessageObjectArg(r, kMsgForce, s)); }
CDistrict* GetMessageDistrictArg(const MessageRequest* r, int s) { return static_cast<CDistrict*>(GetMessageObjectArg(r, kMsgDistrict, s)); }
CCity* GetMessageCityArg(const MessageRequest* r, int s) { return static_cast<CCity*>(GetMessageObjectArg(r, kMsgCity, s)); }
CGunzei* GetMessageArmyArg(const MessageRequest* r, int s) { return static_cast<CGunzei*>(GetMessageObjectArg(r, kMsgArmy, s)); }
CButai* GetMessageUnitArg(const MessageRequest* r, int s) { return static_cast<CButai*>(GetMessageObjectArg(r, kMsgUnit, s)); }
CHisaku* GetMessageHisakuArg(const MessageRequest* r, int s) { return static_cast<CHisaku*>(GetMessageObjectArg(r, kMsgHisaku, s)); }
CTechnology* GetMessageTechnologyArg(const MessageRequest* r, int s) { return static_cast<CTechnology*>(GetMessageObjectArg(r, kMsgTechnology, s)); }
CItem* GetMessageItemArg(const MessageRequest* r, int s) { return static_cast<CItem*>(GetMessageObjectArg(r, kMsgItem, s)); }

void SetMessagePersonArg(MessageRequest* r, int s, CPerson* o) { SetMessageKindArg(r, kMsgPerson, s, o); }
void SetMessageForceArg(MessageRequest* r, int s, CForce* o) { SetMessageKindArg(r, kMsgForce, s, o); }
void SetMessageDistrictArg(MessageRequest* r, int s, CDistrict* o) { SetMessageKindArg(r, kMsgDistrict, s, o); }
void SetMessageCityArg(MessageRequest* r, int s, CCity* o) { SetMessageKindArg(r, kMsgCity, s, o); }
void SetMessageArmyArg(MessageRequest* r, int s, CGunzei* o) { SetMessageKindArg(r, kMsgArmy, s, o); }
void SetMessageUnitArg(MessageRequest* r, int s, CButai* o) { SetMessageKindArg(r, kMsgUnit, s, o); }
void SetMessageHisakuArg(MessageRequest* r, int s, CHisaku* o) { SetMessageKindArg(r, kMsgHisaku, s, o); }
void SetMessageTechnologyArg(MessageRequest* r, int s, CTechnology* o) { SetMessageKindArg(r, kMsgTechnology, s, o); }
void SetMessageItemArg(MessageRequest* r, int s, CItem* o) { SetMessageKindArg(r, kMsgItem, s, o); }
// clang-format on

const char* GetMessageStringArg(const MessageRequest* request, int slot)
{
    if (request == nullptr || !SlotOk(slot)) {
        // An unset slot in range gives an empty string instead, so null marks a bad slot or
        // request.
        return nullptr;
    }
    return request->strings[slot];
}

int GetMessageNumberArg(const MessageRequest* request, int slot)
{
    return request != nullptr && SlotOk(slot) ? request->numbers[slot] : 0;
}

void CopyMessageRequest(const MessageRequest* source, MessageRequest* destination)
{
    // Copying onto itself does nothing, which GetMessageTextWith relies on when it is handed the
    // manager's own request; memcpy may not be given overlapping blocks.
    if (source == nullptr || destination == nullptr || source == destination) {
        return;
    }
    destination->messageId = source->messageId;
    std::memcpy(destination->objects, source->objects, sizeof(source->objects));
    std::memcpy(destination->numbers, source->numbers, sizeof(source->numbers));
    for (int i = 0; i < kMessageArgSlots; ++i) {
        CopySjisBounded(destination->strings[i], kMessageStringBytes, source->strings[i]);
    }
}

const char* GetMessageText(const MessageRequest* request)
{
    CTelMessageManager* manager = GetMessageManager();
    if (manager == nullptr) {
        return "";
    }
    return GetMessageTextWith(manager, request);
}

const char* GetMessageTextWith(CTelMessageManager* manager, const MessageRequest* request)
{
    if (manager == nullptr || request == nullptr || !manager->IsReady() || request->messageId == -1) {
        return "";
    }
    auto* own = dynamic_cast<CQorvuMessageManager*>(manager);
    // Another kind of manager has no request to fill, so it gets the id alone and the arguments
    // are not passed on.
    if (own == nullptr) {
        return manager->GetText(request->messageId);
    }
    // GetText takes just the id, so the arguments must be copied first, and one lock covers both
    // steps. The copy overwrites what the SetOwn functions had filed, unless the request is that
    // same one.
    own->Lock();
    CopyMessageRequest(request, &own->OwnRequest());
    const char* text = own->GetText(request->messageId);
    own->Unlock();
    return text;
}

// Does nothing for a manager without its own request, or for a null manager, on which dynamic_cast
// yields null.
void SetOwnMessageObjectArg(CTelMessageManager* manager, CObject* object, int slot)
{
    auto* own = dynamic_cast<CQorvuMessageManager*>(manager);
    if (own != nullptr) {
        FileObject(&own->OwnRequest(), object, slot);
    }
}

void SetOwnMessageStringArg(CTelMessageManager* manager, int slot, const char* text)
{
    auto* own = dynamic_cast<CQorvuMessageManager*>(manager);
    if (own != nullptr) {
        StoreString(&own->OwnRequest(), slot, text);
    }
}

void SetOwnMessageNumberArg(CTelMessageManager* manager, int slot, int value)
{
    auto* own = dynamic_cast<CQorvuMessageManager*>(manager);
    if (own != nullptr) {
        SetMessageNumberArg(&own->OwnRequest(), slot, value);
    }
}

const char* ColorText(int markup, const char* text)
{
    if (text == nullptr) {
        return nullptr;
    }
    if (markup > 35 || markup < 0) {
        return text;
    }
    // The size leaves room for the markup: up to 5 bytes in front (ESC, [, two digits, x), 246 of
    // text, 4 behind and the terminator make 256. Cutting the text here keeps the closing markup
    // whole, and the copy lets text be the result of an earlier call.
    char body[247];
    CopySjisBounded(body, sizeof(body), text);
    FormatTextBounded(s_colorText, sizeof(s_colorText), "\033[%dx%s\033[0x", markup, body);
    return s_colorText;
}

void SetMessageNoticeSink(MessageNoticeSink sink, void* context)
{
    s_noticeSink = sink;
    s_noticeContext = context;
}

const char* ShowMessageNotice(const MessageRequest* request)
{
    const char* text = GetMessageText(request);
    // The sink is called even for an empty text, but not for a null request, which has no id to
    // pass. The text still belongs to the manager, so a sink that keeps it must copy it.
    if (s_noticeSink != nullptr && request != nullptr) {
        s_noticeSink(request->messageId, text, s_noticeContext);
    }
    return text;
}
