#pragma once

#include <initializer_list>

class CObject;
class CPerson;

// A notice spoken by a person in the message window (the player flow's port); a
// plain notice without a speaker. Objects and numbers as in ShowRuleNotice.
void ShowSpokenNotice(const CPerson* speaker, int messageId, std::initializer_list<CObject*> objects,
                      std::initializer_list<int> numbers = {}, const char* text = nullptr);
// Yes (1) or no (0) asked by a person; no when the window cannot ask.
int AskSpokenYesNo(const CPerson* speaker, int messageId, std::initializer_list<CObject*> objects,
                   std::initializer_list<int> numbers = {}, const char* text = nullptr);
// Yes or no asked as a plain message; no when the window cannot ask.
int AskNoticeYesNo(int messageId, std::initializer_list<CObject*> objects, std::initializer_list<int> numbers = {},
                   const char* text = nullptr);
