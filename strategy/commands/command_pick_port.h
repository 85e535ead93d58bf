#pragma once

#include <cstdint>

// The command dialogs' yes/no questions, by message: the message window in the game (app/); tests
// set their scripted double; without one every question is answered no.
class ICommandPickPort {
public:
    virtual ~ICommandPickPort() = default;
    virtual int AskQuestion(int messageId, const char* text) = 0;
};
ICommandPickPort& GetCommandPickPort();
void SetCommandPickPort(ICommandPickPort* port); // null: the none port
