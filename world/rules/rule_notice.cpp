#include "world/rules/rule_notice.h"

#include <array>

#include "ui/message/message_request.h"
#include "world/element.h"

namespace {

RuleSoundHook s_sound = nullptr;

} // namespace

void InstallRuleSoundHook(RuleSoundHook hook)
{
    s_sound = hook;
}

void PlayRuleSe(int se)
{
    if (s_sound != nullptr) {
        s_sound(se);
    }
}

void ShowRuleNotice(int messageId, std::initializer_list<CObject*> objects, std::initializer_list<int> numbers,
                    const char* text)
{
    MessageRequest request;
    MakeMessageRequest(messageId, &request);
    std::array<int, 64> slots{};
    for (CObject* object : objects) {
        if (object == nullptr) {
            continue;
        }
        const int type = object->GetTypeId() & 63;
        SetMessageObjectArg(object, slots[size_t(type)]++, &request);
    }
    int n = 0;
    for (int value : numbers) {
        SetMessageNumberArg(&request, n++, value);
    }
    if (text != nullptr) {
        SetMessageStringArg(&request, 0, text);
    }
    ShowMessageNotice(&request);
}
