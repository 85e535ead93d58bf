#pragma once

// Progress that outlasts single games, kept in the system data file: best achievements, officers
// met, special officers unlocked, scenarios cleared. game/ gives it; without it nothing is raised,
// marked or kept, and every operation logs that once.
class IProgressPort {
public:
    virtual ~IProgressPort() = default;
    // None: 0x7FFFFFFF (nothing beats it).
    virtual int GetBestAchievement(int counter) = 0;
    virtual void SetBestAchievement(int counter, int value) = 0;
    virtual int GetBestAchievementTotal() = 0;
    virtual void SetBestAchievementTotal(int total) = 0;
    // The special officers 1,150-1,164 exist only once unlocked. None: locked.
    virtual bool IsSpecialOfficerUnlocked(int personId) = 0;
    virtual void UnlockSpecialOfficer(int personId) = 0;
    // None: every person is known.
    virtual bool IsPersonKnown(int personId) = 0;
    virtual void MarkPersonKnown(int personId) = 0;
    // The current scenario is marked cleared (and kept).
    virtual void MarkScenarioCleared() = 0;
    virtual void SaveSystemData() = 0;
};

IProgressPort& GetProgressPort();
void SetProgressPort(IProgressPort* port);
