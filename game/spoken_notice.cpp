#include "game/spoken_notice.h"

#include "game/game_ports.h"
#include "world/person.h"
#include "world/rules/rule_notice.h"
#include "world/world_notice.h"

namespace {

WorldNotice MakeNotice(int messageId, std::initializer_list<CObject*> objects, std::initializer_list<int> numbers,
                       const char* text)
{
    WorldNotice notice;
    notice.messageId = messageId;
    for (CObject* object : objects) {
        if (object != nullptr && notice.objectCount < kWorldNoticeObjects) {
            notice.objects[notice.objectCount++] = object;
        }
    }
    for (int value : numbers) {
        if (notice.numberCount < kWorldNoticeNumbers) {
            notice.numbers[notice.numberCount++] = value;
        }
    }
    notice.text = text;
    return notice;
}

} // namespace

void ShowSpokenNotice(const CPerson* speaker, int messageId, std::initializer_list<CObject*> objects,
                      std::initializer_list<int> numbers, const char* text)
{
    if (speaker == nullptr) {
        ShowRuleNotice(messageId, objects, numbers, text);
        return;
    }
    GetPlayerFlow().ShowPersonNotice(speaker->GetId(), MakeNotice(messageId, objects, numbers, text));
}

int AskSpokenYesNo(const CPerson* speaker, int messageId, std::initializer_list<CObject*> objects,
                   std::initializer_list<int> numbers, const char* text)
{
    if (speaker == nullptr) {
        return AskNoticeYesNo(messageId, objects, numbers, text);
    }
    return GetPlayerFlow().AskPersonYesNo(speaker->GetId(), MakeNotice(messageId, objects, numbers, text)) ? 1 : 0;
}

int AskNoticeYesNo(int messageId, std::initializer_list<CObject*> objects, std::initializer_list<int> numbers,
                   const char* text)
{
    return GetPlayerFlow().AskYesNo(MakeNotice(messageId, objects, numbers, text)) ? 1 : 0;
}
