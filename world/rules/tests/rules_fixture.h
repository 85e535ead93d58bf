#pragma once

// The small world every rule test runs on, with the notices and sounds the rules raise recorded.

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "world/game_data.h"
#include "world/random.h"
#include "world/rules/city_capture.h"
#include "world/rules/city_distance.h"
#include "world/rules/command_rules.h"
#include "world/rules/force_end.h"
#include "world/rules/hisaku_staffing.h"
#include "world/rules/items_growth.h"
#include "world/rules/negotiation.h"
#include "world/rules/person_status.h"
#include "world/rules/recruitment.h"
#include "world/rules/rule_notice.h"
#include "world/rules/succession.h"
#include "world/rules/world_rules.h"
#include "world/tests/world_fixture.h"
#include "world/value_text.h"
#include "world/world_links.h"
#include "world/world_hooks.h"

inline std::vector<int> s_notices;
inline std::vector<int> s_sounds;

inline void RecordSound(int se)
{
    s_sounds.push_back(se);
}

inline void RecordNotice(const WorldNotice& notice)
{
    s_notices.push_back(notice.messageId);
}

// The game's side of leaving the strategy loop, as the rules ask for it.
enum Leave { kLeaveNone, kLeaveReturnToTitle, kLeaveGameEnd };
struct LeaveRecord {
    int leave = kLeaveNone;
    int code = 0;
};
inline LeaveRecord s_leave;

inline void InstallRecordingHooks()
{
    WorldHooks& hooks = GetWorldHooks();
    hooks.showNotice = RecordNotice;
    hooks.playSe = RecordSound;
    hooks.isLeavingGame = [] { return s_leave.leave != kLeaveNone; };
    hooks.requestReturnToTitle = [] { s_leave.leave = kLeaveReturnToTitle; };
    hooks.requestGameEnd = [](int code, int) { s_leave = {kLeaveGameEnd, code}; };
}

inline bool Has(const std::vector<int>& list, int value)
{
    for (int v : list) {
        if (v == value) {
            return true;
        }
    }
    return false;
}

// A secret plan needing the two skills (-1 none) over the given development months.
inline CHisaku* MakePlan(int index, int skillA, int skillB, int months)
{
    GetHisakuTable()->SetCount(20);
    CHisaku* plan = GetGameData()->GetHisaku(index);
    if (plan == nullptr) {
        return nullptr;
    }
    CRecordView r(plan->GetRecord());
    r.SetWord(1, 1);
    r.SetBits(17, 17, 7, uint32_t(months));
    r.SetWord(18, uint32_t(skillA));
    r.SetWord(19, uint32_t(skillB));
    r.SetWord(20, 0xFFFFFFFFu);
    r.SetBits(21, 0, 5, 1);
    return plan;
}

class WorldRulesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetWorldHooks();
        InstallWorldRules();
        GetWorldHooks().readDistResource = [](uint8_t*, int) { return 0; };
        s_leave = {};
        BuildSmallWorld();
        s_notices.clear();
        s_sounds.clear();
        InstallRecordingHooks();
    }
    void TearDown() override
    {
        GetWorldHooks().readDistResource = WorldHooks().readDistResource;
        ResetWorldHooks();
        GetWorldHooks().getKinshipDegree = WorldHooks().getKinshipDegree;
        GetWorldHooks().loadCityDistances = WorldHooks().loadCityDistances;
        GetWorldHooks().refreshCityHops = WorldHooks().refreshCityHops;
    }
    static bool InList(int city, int list, int person) { return GetCity(city)->IsInPersonList(list, person); }
};
