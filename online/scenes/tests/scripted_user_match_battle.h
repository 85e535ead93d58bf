#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "online/scenes/user_match_window.h"

// The user match's battle as a test scripts it: each call is recorded; the set-up hands out the
// scripted troops (every unit none unless set), the start stands, the battle is the test's own
// function (none: not fought) and the match against the computer answers cpuMatchAnswer.
class CScriptedUserMatchBattle final : public IUserMatchBattle {
public:
    std::vector<std::string> calls;
    int32_t troops[2][kMatchDeckSlots] = {};
    int setupAnswer = 1;
    int confirmAnswer = 1;
    int cpuMatchAnswer = 0;
    std::function<int(int ownSide, OnlineBattleResult* result)> battle;

    // Every slot of both sides starts with n troops.
    void SetTroopsEverywhere(int32_t n)
    {
        for (auto& side : troops) {
            for (int32_t& slot : side) {
                slot = n;
            }
        }
    }

    int FillSetup(const UserMatchPlan&, int32_t out[2][kMatchDeckSlots]) override
    {
        calls.push_back("FillSetup");
        for (int side = 0; side < 2; ++side) {
            for (int slot = 0; slot < kMatchDeckSlots; ++slot) {
                out[side][slot] = troops[side][slot];
            }
        }
        return setupAnswer;
    }
    int ConfirmStart() override
    {
        calls.push_back("ConfirmStart");
        return confirmAnswer;
    }
    int RunBattle(int ownSide, OnlineBattleResult* result) override
    {
        calls.push_back("RunBattle " + std::to_string(ownSide));
        return battle ? battle(ownSide, result) : 0;
    }
    int RunCpuMatch() override
    {
        calls.push_back("RunCpuMatch");
        return cpuMatchAnswer;
    }
};
