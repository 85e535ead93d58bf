#include "world/rules/rule_notice.h"

#include "world/world_hooks.h"

void PlayRuleSe(int se)
{
    GetWorldHooks().playSe(se);
}

void ShowRuleNotice(int messageId, std::initializer_list<CObject*> objects, std::initializer_list<int> numbers,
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
    GetWorldHooks().showNotice(notice);
}
