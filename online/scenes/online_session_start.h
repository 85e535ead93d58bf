#pragma once

#include <cstdint>

// The first entry into the online mode: connect and log in, take the init data, and make sure
// the user has online data. 1 when the session is ready for the scenes. A failed init data call
// sets the driver's abort flag.
class COnlineMainManager;
int StartOnlineSession(COnlineMainManager* driver);
int EnsureOnlineUserData();
// The createUserData block made from the system probe.
void BuildCreateUserDataBlock(unsigned char* block272);

// The online mode's loop as the start menu runs it: the scene driver, entered again after what it
// asked for, until it leaves; then the session is closed. Installed as the game flow's online loop.
void RunOnlineModeEntry();
// What the loop does after the driver asked for loopResult: the next entry mode, or -1 to leave.
// A user match and the match against the computer are fought here by battle (a user match's record
// lands in result).
struct OnlineBattleResult;
class IUserMatchBattle;
int32_t NextOnlineEntryMode(int32_t loopResult, int32_t mode, OnlineBattleResult* result, IUserMatchBattle& battle);
