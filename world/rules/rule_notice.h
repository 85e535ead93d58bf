#pragma once

#include <initializer_list>

class CObject;

// Sound effects the world rules ask for (13 neutral, 15 good news, 16 a death, 17 bad news,
// 105 a fall). The sound manager installs the player; without one nothing sounds.
using RuleSoundHook = void (*)(int se);
void InstallRuleSoundHook(RuleSoundHook hook);
void PlayRuleSe(int se);

// A player notice: the message with its objects (each kind fills its own slots in order, null
// entries skipped) and numbers, through the message-request interface.
void ShowRuleNotice(int messageId, std::initializer_list<CObject*> objects, std::initializer_list<int> numbers = {},
                    const char* text = nullptr);
