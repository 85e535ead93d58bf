#include "strategy/commands/travel_orders.h"

#include <algorithm>

#include "platform/err_log_file.h"
#include "strategy/commands/command_exec.h"
#include "world/action_unit.h"
#include "world/city.h"
#include "world/district.h"
#include "world/force.h"
#include "world/gunzei.h"
#include "world/person.h"
#include "world/rules/city_distance.h"

namespace {

constexpr int kFoodCap = 10'000'000;
constexpr int kFastTransportHisaku = 4;

CActionUnit* CreateYusouRecord(const YusouRequest& r)
{
    const CPerson* leader = GetPerson(r.leader);
    const CCity* source = GetCity(r.sourceCity);
    if (leader == nullptr || source == nullptr || GetCity(r.targetCity) == nullptr) {
        return nullptr;
    }
    CActionUnit* record = TakeFreeActionUnit();
    if (record == nullptr) {
        return nullptr;
    }
    const int members[5] = {r.leader, -1, -1, -1, -1};
    record->Fill(kActionTransport, members, source->GetDistrictIndex(), r.sourceCity, r.targetCity, r.turns,
                 r.returnFlag != 0, r.troops, r.rams, r.catapults, false, nullptr, 0, -1);
    return record;
}

} // namespace

void IssueIdou(const IdouRequest& request)
{
    const int count = std::clamp(request.count, 0, kIdouRequestCapacity);
    for (int i = 0; i < count; ++i) {
        const CPerson* officer = GetPerson(request.officers[i]);
        if (officer == nullptr) {
            continue;
        }
        CreateIdouRecord({officer->GetId(), officer->GetDistrictIndex(), officer->GetCityIndex(), request.targetCity,
                          request.turns});
    }
    // The announcement to the player belongs to the move dialog; the quiet requests of the
    // computer show nothing.
}

int CalcTransportFood(int troops, int sourceCity, int targetCity)
{
    const CCity* source = GetCity(sourceCity);
    if (source == nullptr || GetCity(targetCity) == nullptr || troops < 1) {
        return 0;
    }
    const CForce* force = source->GetForce();
    int turns = GetTransportTurns(targetCity, sourceCity);
    if (force != nullptr && force->HasActiveHisaku(kFastTransportHisaku)) {
        turns = 1;
    }
    const int forceIndex = force == nullptr ? -1 : force->GetIndex();
    return std::max(0, turns) * CalcFoodUpkeep(true, troops, forceIndex, 0);
}

void IssueYusou(const YusouRequest& request)
{
    if (CreateYusouRecord(request) == nullptr) {
        return;
    }
    CCity* source = GetCity(request.sourceCity);
    CDistrict* district = source->GetDistrict();
    if (district == nullptr) {
        return;
    }
    district->SetFood(std::clamp(district->GetFood() - request.food, 0, kFoodCap));
    source->SetTroops(source->GetTroops() - std::max(0, request.troops));
    source->SetRams(source->GetRams() - std::max(0, request.rams));
    source->SetCatapults(source->GetCatapults() - std::max(0, request.catapults));
    source->AddReserved(std::max(0, request.troops), std::max(0, request.rams), std::max(0, request.catapults));
}
