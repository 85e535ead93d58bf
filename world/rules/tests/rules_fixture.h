#pragma once

// The small world every rule test runs on, with the notices and sounds the rules raise recorded.

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/game.h"
#include "ui/message/message_request.h"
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
#include "world/world_rule_hooks.h"

inline std::vector<int> s_notices;
inline std::vector<int> s_sounds;

inline void RecordNotice(int messageId, const char*, void*)
{
    s_notices.push_back(messageId);
}

inline void RecordSound(int se)
{
    s_sounds.push_back(se);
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
        InstallWorldRules();
        InstallDistResourceReader([](uint8_t*, int) { return 0; });
        ResetGameForTests();
        BuildSmallWorld();
        s_notices.clear();
        s_sounds.clear();
        SetMessageNoticeSink(RecordNotice, nullptr);
        InstallRuleSoundHook(RecordSound);
    }
    void TearDown() override
    {
        SetMessageNoticeSink(nullptr, nullptr);
        InstallRuleSoundHook(nullptr);
        InstallDistResourceReader(nullptr);
        InstallWorldRuleHooks(WorldRuleHooks());
        InstallKinshipDegreeHook(nullptr);
        InstallCityDistanceLoader(nullptr);
        InstallCityHopRefresher(nullptr);
    }
    static bool InList(int city, int list, int person) { return GetCity(city)->IsInPersonList(list, person); }
};
