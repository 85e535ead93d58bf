/*
 * Holds the replaceable port through which command code asks its yes/no questions, with a logging
 * fallback that answers no while none is set.
 */
#include "strategy/commands/command_pick_port.h"

#include <string>

#include "platform/err_log_file.h"

namespace {

class CNoCommandPickPort final : public ICommandPickPort {
public:
    int AskQuestion(int messageId, const char*) override
    {
        LogLine(("command pick port: question " + std::to_string(messageId) +
                 " asked with no port installed; answered no\n")
                    .c_str());
        return 0;
    }
};

CNoCommandPickPort s_noPickPort;
ICommandPickPort* s_pickPort = nullptr;

} // namespace

ICommandPickPort& GetCommandPickPort()
{
    return s_pickPort != nullptr ? *s_pickPort : s_noPickPort;
}

void SetCommandPickPort(ICommandPickPort* port)
{
    // The port is kept by pointer and not owned, so it must stay alive until another port or null
    // is set.
    s_pickPort = port;
}
