/*
 * Advances a journey record by one turn per Execute call and settles it when its countdown reaches
 * 0. Each Execute keeps the same order: reject a null or free record, cancel one without a first
 * member, check that the journey can still go on, count down, and only then handle the arrival. A
 * blocked journey is turned round with ConvertToReturn and reported as kExecAborted, while
 * kExecContinues leaves the record for the next call. An envoy's arrival differs: it goes to the
 * callback in s_negotiation, the only state kept here between calls.
 */
#include "strategy/commands/travel_actions.h"

#include <algorithm>

#include "strategy/commands/command_messages.h"
#include "strategy/commands/travel_summary.h"
#include "world/action_unit.h"
#include "world/city.h"
#include "world/district.h"
#include "world/force.h"
#include "world/person.h"
#include "world/record_bits.h"

namespace {

constexpr int kMessageEnvoyTargetGone = 10102;

// Null until SetGaikouNegotiation installs a callback; an envoy who arrives while it is null
// simply turns back.
GaikouNegotiation s_negotiation = nullptr;

int CityDistrict(int city)
{
    const CCity* c = GetCity(city);
    return c == nullptr ? -1 : c->GetDistrictIndex();
}

bool IsPlayerRulerCorps(int district)
{
    const CDistrict* d = GetDistrict(district);
    return d != nullptr && d->IsPlayerRulerDistrict();
}

void AddTransport(const CActionUnit* record, int to, int turnedBack)
{
    AddTransportSummary(record->GetFirstMember()->GetId(), to, record->GetAmount(0), record->GetAmount(1),
                        record->GetAmount(2), turnedBack);
}

// A record without a first member is cancelled like every other action's.
bool HasLeader(CCmdActionBase* action, CActionUnit* record)
{
    if (record->GetFirstMember() != nullptr) {
        return true;
    }
    action->Cancel(record);
    return false;
}

} // namespace

void CountDownActionUnit(CActionUnit* record)
{
    if (record != nullptr) {
        // The floor holds an overdue record at 0: 1 gives 0, and 0 gives max(-1, 0) = 0, so it
        // still counts as arrived.
        record->SetMonthsRemaining(std::max(record->GetMonthsRemaining() - 1, 0));
    }
}

bool IsRouteOpen(int fromCity, int toCity)
{
    // The entry is read from the destination's side, indexed by the starting city. An unknown city
    // at either end counts as a closed route.
    const CCity* to = GetCity(toCity);
    return to != nullptr && GetCity(fromCity) != nullptr && to->GetOwnForceHops(fromCity) >= 0;
}

int CStraegyIdouCmdAction::Execute(CActionUnit* record, MainScreenHolder*)
{
    if (record == nullptr || record->IsFree()) {
        return kExecNoMember;
    }
    if (!HasLeader(this, record)) {
        return kExecNoMember;
    }
    const CPerson* leader = record->GetFirstMember();
    const int from = record->GetCityIndex();
    const int to = record->GetTarget();
    // A corps commander never walks into another corps' city: he would leave his corps headless.
    const bool intoOtherCorps = leader->IsDistrictCommander() && CityDistrict(to) != CityDistrict(from);
    // Tested on every call and before the countdown, so a route that closes in the last month
    // still turns the party back. The leader's post is read anew each time too.
    if (!IsRouteOpen(from, to) || intoOtherCorps) {
        if (record->IsInPlayerRulerDistrict()) {
            AddMoveSummary(leader->GetId(), to, 1);
        }
        record->ConvertToReturn();
        return kExecAborted;
    }
    CountDownActionUnit(record);
    // With 2 months left, one call leaves 1 and continues; the next leaves 0 and goes on to the
    // arrival.
    if (record->GetMonthsRemaining() > 0) {
        return kExecContinues;
    }
    if (IsPlayerRulerCorps(CityDistrict(leader->GetCityIndex())) || IsPlayerRulerCorps(CityDistrict(to))) {
        AddMoveSummary(leader->GetId(), to, 0);
    }
    record->Arrive();
    return kExecFinished;
}

int CStraegyKikanCmdAction::Execute(CActionUnit* record, MainScreenHolder*)
{
    if (record == nullptr || record->IsFree()) {
        return kExecNoMember;
    }
    if (!HasLeader(this, record)) {
        return kExecNoMember;
    }
    // A way home has the record's own city as its target. A record aimed elsewhere is converted
    // without counting down in this call.
    if (record->GetTarget() != record->GetCityIndex()) {
        record->ConvertToReturn();
        return kExecAborted;
    }
    CountDownActionUnit(record);
    if (record->GetMonthsRemaining() > 0) {
        return kExecContinues;
    }
    if (IsPlayerRulerCorps(record->GetFirstMember()->GetDistrictIndex())) {
        AddMoveSummary(record->GetFirstMember()->GetId(), record->GetTarget(), 0);
    }
    record->Arrive();
    return kExecFinished;
}

int CStraegyYusouCmdAction::Execute(CActionUnit* record, MainScreenHolder*)
{
    if (record == nullptr || record->IsFree()) {
        return kExecNoMember;
    }
    if (!HasLeader(this, record)) {
        return kExecNoMember;
    }
    const CPerson* leader = record->GetFirstMember();
    const int from = record->GetCityIndex();
    const int to = record->GetTarget();
    if (!IsRouteOpen(from, to)) {
        if (record->IsInPlayerRulerDistrict()) {
            AddTransport(record, to, 1);
        }
        record->ConvertToReturn(); // the goods travel back with the members
        return kExecAborted;
    }
    CountDownActionUnit(record);
    if (record->GetMonthsRemaining() > 0) {
        return kExecContinues;
    }
    // Unlike a move, a transport is stopped on the road only by a closed route; the commander's
    // corps matters first here, on arrival.
    if (leader->IsDistrictCommander() && CityDistrict(to) != CityDistrict(from)) {
        // The goods are delivered; the commander's party goes home to its corps.
        record->SetReturnFlag(true);
    }
    if (IsPlayerRulerCorps(CityDistrict(leader->GetCityIndex())) || IsPlayerRulerCorps(CityDistrict(to))) {
        AddTransport(record, to, 0);
    }
    record->Arrive();
    return kExecFinished;
}

int CStraegyGaikouCmdAction::Execute(CActionUnit* record, MainScreenHolder* screen)
{
    if (record == nullptr || record->IsFree()) {
        return kExecNoMember;
    }
    if (!HasLeader(this, record)) {
        return kExecNoMember;
    }
    CForce* target = GetForce(record->GetTarget());
    if (target != nullptr && target->IsValid()) {
        CountDownActionUnit(record);
        if (record->GetMonthsRemaining() > 0) {
            return kExecContinues;
        }
        if (s_negotiation != nullptr) {
            s_negotiation(record, record->GetForce(), target, screen);
        }
        // The callback may have freed the record or given it another type. Only a record that is
        // still an envoy's is sent home here, so one already changed is not converted again.
        if (!record->IsFree() && record->GetType() == kActionGaikou) {
            record->ConvertToReturn();
        }
        return kExecFinished;
    }
    const CForce* own = record->GetForce();
    if (own != nullptr && own->IsPlayer()) {
        CCommandMessage(kMessageEnvoyTargetGone).Person(0, record->GetFirstMember()).ShowBy(nullptr);
    }
    record->ConvertToReturn();
    return kExecAborted;
}

void SetGaikouNegotiation(GaikouNegotiation negotiation)
{
    s_negotiation = negotiation;
}
