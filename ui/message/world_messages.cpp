/*
 * Turns the world's notices and two fixed ability notices into message requests, and shows or
 * formats them. Each builder starts the request first, since that clears it, and then files the
 * arguments. Where a request is local to a function it ends with the call, while the text stays
 * with the message manager.
 */
#include "ui/message/world_messages.h"

#include <array>

#include "ui/message/message_request.h"
#include "world/element.h"
#include "world/person.h"
#include "world/world_notice.h"

void MakeWorldNoticeRequest(const WorldNotice& notice, MessageRequest* request)
{
    MakeMessageRequest(notice.messageId, request);
    // One slot counter for each type id, with & 63 keeping the index inside the array. Person,
    // city, person gives person slots 0 and 1 and city slot 0; a tenth object of one type gets
    // slot 9, which is ignored.
    std::array<int, 64> slots{};
    for (int i = 0; i < notice.objectCount; ++i) {
        CObject* object = notice.objects[i];
        const int type = object->GetTypeId() & 63;
        SetMessageObjectArg(object, slots[size_t(type)]++, request);
    }
    for (int n = 0; n < notice.numberCount; ++n) {
        SetMessageNumberArg(request, n, notice.numbers[n]);
    }
    if (notice.text != nullptr) {
        SetMessageStringArg(request, 0, notice.text);
    }
}

void ShowWorldNotice(const WorldNotice& notice)
{
    MessageRequest request;
    MakeWorldNoticeRequest(notice, &request);
    ShowMessageNotice(&request);
}

const char* GetWorldMessageText(int messageId)
{
    MessageRequest request;
    MakeMessageRequest(messageId, &request);
    return GetMessageText(&request);
}

MessageRequest* MakeAbilityGainMessage(MessageRequest* request, CPerson* person, int number0, int number1,
                                       const char* text)
{
    MakeMessageRequest(5147, request);
    SetMessageObjectArg(person, 0, request);
    SetMessageNumberArg(request, 0, number0);
    SetMessageNumberArg(request, 1, number1);
    SetMessageStringArg(request, 0, text);
    return request;
}

MessageRequest* MakeTwoPersonMessage(MessageRequest* request, CPerson* person0, CPerson* person1, int number,
                                     const char* text)
{
    MakeMessageRequest(5140, request);
    // A null person0 leaves slot 0 empty; person1 still goes to slot 1.
    SetMessageObjectArg(person0, 0, request);
    SetMessageObjectArg(person1, 1, request);
    SetMessageNumberArg(request, 0, number);
    SetMessageStringArg(request, 0, text);
    return request;
}
