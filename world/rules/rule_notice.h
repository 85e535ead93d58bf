#pragma once

#include <initializer_list>

class CObject;
class CPerson;
struct WorldNotice;

// A sound effect through the player port.
void PlayRuleSe(int se);

// A player notice: the message with its objects (each kind fills its own slots in order, null
// entries skipped) and numbers, through the player port.
void ShowRuleNotice(int messageId, std::initializer_list<CObject*> objects, std::initializer_list<int> numbers = {},
                    const char* text = nullptr);
// The same notice spoken by a person (a plain one without him).
void ShowSpokenRuleNotice(const CPerson* speaker, int messageId, std::initializer_list<CObject*> objects,
                          std::initializer_list<int> numbers = {}, const char* text = nullptr);
// The notice itself, for a port operation that shows it inside a presentation.
WorldNotice MakeRuleNotice(int messageId, std::initializer_list<CObject*> objects,
                           std::initializer_list<int> numbers = {}, const char* text = nullptr);
// The same message as a question to the player; true when he answers yes.
bool AskRuleQuestion(int messageId, std::initializer_list<CObject*> objects, std::initializer_list<int> numbers = {},
                     const char* text = nullptr);
