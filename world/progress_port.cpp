/*
 * Gives access to the progress kept beyond single games, with a built-in substitute while no port
 * is set. The substitute stores nothing: its setters only log, and its getters give the same
 * answers before and after them. SetProgressPort switches between the two, and GetProgressPort
 * looks the choice up anew at each call.
 */
#include "world/progress_port.h"

#include <set>
#include <string>

#include "platform/err_log_file.h"

namespace {

void LogNone(const char* operation)
{
    static std::set<std::string> s_logged;
    if (s_logged.insert(operation).second) {
        LogLine(("progress port: " + std::string(operation) + " with no port set; the none answer is taken\n").c_str());
    }
}

class CNoneProgressPort final : public IProgressPort {
public:
    int GetBestAchievement(int) override
    {
        LogNone("GetBestAchievement");
        // The largest 32-bit int, so a test for "greater than the best" fails for every score.
        return 0x7FFFFFFF;
    }
    void SetBestAchievement(int, int) override { LogNone("SetBestAchievement"); }
    int GetBestAchievementTotal() override
    {
        LogNone("GetBestAchievementTotal");
        return 0x7FFFFFFF;
    }
    void SetBestAchievementTotal(int) override { LogNone("SetBestAchievementTotal"); }
    bool IsSpecialOfficerUnlocked(int) override
    {
        LogNone("IsSpecialOfficerUnlocked");
        return false;
    }
    void UnlockSpecialOfficer(int) override { LogNone("UnlockSpecialOfficer"); }
    bool IsPersonKnown(int) override
    {
        LogNone("IsPersonKnown");
        return true;
    }
    void MarkPersonKnown(int) override { LogNone("MarkPersonKnown"); }
    void MarkScenarioCleared() override { LogNone("MarkScenarioCleared"); }
    void SaveSystemData() override { LogNone("SaveSystemData"); }
};

CNoneProgressPort s_none;
IProgressPort* s_port = nullptr;

} // namespace

IProgressPort& GetProgressPort()
{
    return s_port != nullptr ? *s_port : s_none;
}

// Only the pointer is kept; the caller owns the port and must keep it alive while it is set.
void SetProgressPort(IProgressPort* port)
{
    s_port = port;
}
