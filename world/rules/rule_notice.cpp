/*
 * Builds a player-facing message from an id, objects, numbers and optional text, and hands it to
 * the player port as a notice, a spoken notice or a yes/no question. Each of these paths gets its
 * content from MakeRuleNotice, so the limits applied there hold for them all.
 */
#include "world/rules/rule_notice.h"

#include "world/person.h"
#include "world/player_port.h"

void PlayRuleSe(int se)
{
    GetPlayerPort().PlaySe(se);
}

WorldNotice MakeRuleNotice(int messageId, std::initializer_list<CObject*> objects, std::initializer_list<int> numbers,
                           const char* text)
{
    WorldNotice notice;
    notice.messageId = messageId;
    for (CObject* object : objects) {
        // Null objects leave no gap: {A, null, B} fills slots 0 and 1. Objects beyond
        // kWorldNoticeObjects are dropped silently.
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

void ShowRuleNotice(int messageId, std::initializer_list<CObject*> objects, std::initializer_list<int> numbers,
                    const char* text)
{
    GetPlayerPort().ShowNotice(MakeRuleNotice(messageId, objects, numbers, text));
}

void ShowSpokenRuleNotice(const CPerson* speaker, int messageId, std::initializer_list<CObject*> objects,
                          std::initializer_list<int> numbers, const char* text)
{
    WorldNotice notice = MakeRuleNotice(messageId, objects, numbers, text);
    // Set after building, because MakeRuleNotice does not touch the speaker; -1 means nobody
    // speaks.
    notice.speaker = speaker != nullptr ? speaker->GetId() : -1;
    GetPlayerPort().ShowNotice(notice);
}

bool AskRuleQuestion(int messageId, std::initializer_list<CObject*> objects, std::initializer_list<int> numbers,
                     const char* text)
{
    return GetPlayerPort().AskYesNo(MakeRuleNotice(messageId, objects, numbers, text));
}
