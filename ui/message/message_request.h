#pragma once

// Message requests: a message id with the objects, numbers and strings its placeholders show.
// A request lives in its caller's storage; GetMessageText formats it with the message manager.

#include <cstdint>

#include "ui/message/message_object_source.h"

class CObject;
class CPerson;
class CForce;
class CDistrict;
class CCity;
class CGunzei;
class CButai;
class CHisaku;
class CTechnology;
class CItem;
class CTelMessageManager;

constexpr int kMessageArgSlots = 9;
constexpr int kMessageStringBytes = 64;

struct MessageRequest {
    int32_t messageId = -1;
    // Objects by kind (MessageObjectKind) and slot, each a pointer of its kind's class; not owned.
    void* objects[kMsgKindCount][kMessageArgSlots] = {};
    char strings[kMessageArgSlots][kMessageStringBytes] = {};
    int32_t numbers[kMessageArgSlots] = {};
};

// A 32-bit cell set to 0 or to the value; the cell back, to pass on.
inline int32_t* ClearIntCell(int32_t* cell)
{
    *cell = 0;
    return cell;
}
inline int32_t* StoreIntCell(int32_t* cell, int32_t value)
{
    *cell = value;
    return cell;
}

MessageRequest* MakeMessageRequest(int messageId, MessageRequest* request);
void ClearMessageRequest(MessageRequest* request);
void InitEmptyMessageRequest(MessageRequest* request);

// Files the object under its kind (through the installed object source); others are ignored.
void SetMessageObjectArg(CObject* object, int slot, MessageRequest* request);
void SetMessageStringArg(MessageRequest* request, int slot, const char* text);
void SetMessageNumberArg(MessageRequest* request, int slot, int value);

// A slot of any kind; null above slot 8.
void* GetMessageObjectArg(const MessageRequest* request, MessageObjectKind kind, int slot);
void SetMessageKindArg(MessageRequest* request, MessageObjectKind kind, int slot, void* object);

CPerson* GetMessagePersonArg(const MessageRequest* request, int slot);
CForce* GetMessageForceArg(const MessageRequest* request, int slot);
CDistrict* GetMessageDistrictArg(const MessageRequest* request, int slot);
CCity* GetMessageCityArg(const MessageRequest* request, int slot);
CGunzei* GetMessageArmyArg(const MessageRequest* request, int slot);
CButai* GetMessageUnitArg(const MessageRequest* request, int slot);
CHisaku* GetMessageHisakuArg(const MessageRequest* request, int slot);
CTechnology* GetMessageTechnologyArg(const MessageRequest* request, int slot);
CItem* GetMessageItemArg(const MessageRequest* request, int slot);
const char* GetMessageStringArg(const MessageRequest* request, int slot);
int GetMessageNumberArg(const MessageRequest* request, int slot);

void SetMessagePersonArg(MessageRequest* request, int slot, CPerson* person);
void SetMessageForceArg(MessageRequest* request, int slot, CForce* force);
void SetMessageDistrictArg(MessageRequest* request, int slot, CDistrict* district);
void SetMessageCityArg(MessageRequest* request, int slot, CCity* city);
void SetMessageArmyArg(MessageRequest* request, int slot, CGunzei* army);
void SetMessageUnitArg(MessageRequest* request, int slot, CButai* unit);
void SetMessageHisakuArg(MessageRequest* request, int slot, CHisaku* hisaku);
void SetMessageTechnologyArg(MessageRequest* request, int slot, CTechnology* technology);
void SetMessageItemArg(MessageRequest* request, int slot, CItem* item);

// Copies everything; strings without splitting a two-byte character.
void CopyMessageRequest(const MessageRequest* source, MessageRequest* destination);

// The expanded text of the request from the global manager; "" without one. The text lives in
// the manager's output until its next text operation.
const char* GetMessageText(const MessageRequest* request);
const char* GetMessageTextWith(CTelMessageManager* manager, const MessageRequest* request);

// The manager's own request, filled directly by the event scripts.
void SetOwnMessageObjectArg(CTelMessageManager* manager, CObject* object, int slot);
void SetOwnMessageStringArg(CTelMessageManager* manager, int slot, const char* text);
void SetOwnMessageNumberArg(CTelMessageManager* manager, int slot, int value);

// ESC "[n x" text ESC "[0x" in a shared 256-byte buffer (until the next call); null for a null
// text, the text itself for a markup number above 35.
const char* ColorText(int markup, const char* text);

// The notice interface: a formatted message handed to whoever shows notices (the message window
// once it exists; a recorder in tests). Without a sink the text is dropped.
using MessageNoticeSink = void (*)(int messageId, const char* text, void* context);
void SetMessageNoticeSink(MessageNoticeSink sink, void* context);
// Formats the request and hands the text to the sink; returns the text ("" without a manager).
const char* ShowMessageNotice(const MessageRequest* request);
