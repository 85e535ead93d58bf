#pragma once

#include <initializer_list>

class CObject;

// A sound effect through the world hooks (see WorldHooks::playSe).
void PlayRuleSe(int se);

// A player notice: the message with its objects (each kind fills its own slots in order, null
// entries skipped) and numbers, through the world hooks' notice.
void ShowRuleNotice(int messageId, std::initializer_list<CObject*> objects, std::initializer_list<int> numbers = {},
                    const char* text = nullptr);
