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
#include "world/tests/scripted_player_port.h"
#include "world/tests/world_fixture.h"
#include "world/value_text.h"
#include "world/world_links.h"

// The game's side of leaving the strategy loop, as the rules ask for it.
enum Leave { kLeaveNone, kLeaveReturnToTitle, kLeaveGameEnd };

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
        SetDistResourceReader([](uint8_t*, int) { return 0; });
        BuildSmallWorld();
        m_port.notices.clear();
        m_port.sounds.clear();
    }
    void TearDown() override { SetDistResourceReader(nullptr); }
    // Whether the rules asked to leave the strategy loop, and how.
    int Leave() const
    {
        return !m_port.gameEnds.empty() ? kLeaveGameEnd : m_port.returnsToTitle > 0 ? kLeaveReturnToTitle : kLeaveNone;
    }
    int EndCode() const { return m_port.gameEnds.empty() ? 0 : m_port.gameEnds.back().first; }
    void ClearLeave()
    {
        m_port.gameEnds.clear();
        m_port.returnsToTitle = 0;
        m_port.leaving = false;
    }
    CScriptedPlayerPort m_port;
    static bool InList(int city, int list, int person) { return GetCity(city)->IsInPersonList(list, person); }
};
