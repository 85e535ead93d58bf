/*
 * Sends notices and yes-or-no questions to the player flow, spoken by a person when one is given
 * and as plain messages otherwise. The port's boolean answers come back as 1 or 0.
 */
#include "game/spoken_notice.h"

#include "game/game_ports.h"
#include "world/person.h"
#include "world/rules/rule_notice.h"
#include "world/world_notice.h"

void ShowSpokenNotice(const CPerson* speaker, int messageId, std::initializer_list<CObject*> objects,
                      std::initializer_list<int> numbers, const char* text)
{
    // The port takes the speaker's id, so a null speaker has to leave here, before the pointer is
    // used.
    if (speaker == nullptr) {
        ShowRuleNotice(messageId, objects, numbers, text);
        return;
    }
    GetPlayerFlow().ShowPersonNotice(speaker->GetId(), MakeRuleNotice(messageId, objects, numbers, text));
}

int AskSpokenYesNo(const CPerson* speaker, int messageId, std::initializer_list<CObject*> objects,
                   std::initializer_list<int> numbers, const char* text)
{
    if (speaker == nullptr) {
        // Already 1 or 0, so it is returned unchanged.
        return AskNoticeYesNo(messageId, objects, numbers, text);
    }
    return GetPlayerFlow().AskPersonYesNo(speaker->GetId(), MakeRuleNotice(messageId, objects, numbers, text)) ? 1 : 0;
}

int AskNoticeYesNo(int messageId, std::initializer_list<CObject*> objects, std::initializer_list<int> numbers,
                   const char* text)
{
    return GetPlayerFlow().AskYesNo(MakeRuleNotice(messageId, objects, numbers, text)) ? 1 : 0;
}
