/*
 * Decides whether a force may form a new corps or edit its existing ones, and does the bookkeeping
 * of cities and corps slots for the dialog that does so. Each check leaves its refusal in its own
 * static text, which stays as it was when the check succeeds, so it should be read only after a 0.
 */
#include "strategy/commands/shinsetsu_command.h"

#include "platform/err_log_file.h"
#include "strategy/commands/command_messages.h"
#include "strategy/commands/command_reason.h"
#include "world/city.h"
#include "world/district.h"
#include "world/force.h"
#include "world/person.h"

namespace {

constexpr int kCorpsPerForce = 4;
constexpr int kMessageFourCorps = 10813;
constexpr int kMessageNoCandidate = 10814;
constexpr int kMessageNoOfficerInCandidates = 10815;
constexpr int kMessageOneCorps = 10835;
constexpr int kTransportForbidden = 2;

CommandReasonText s_newCorpsReason;
CommandReasonText s_settingsReason;

} // namespace

// Counts even when ids is null; otherwise the array needs room for kCityCount entries, since every
// city might qualify.
int CollectNewCorpsCandidates(int force, int* ids)
{
    const CForce* f = GetForce(force);
    if (f == nullptr) {
        return 0;
    }
    const int rulerCorps = f->GetRulerDistrictIndex();
    int n = 0;
    for (int c = 0; c < kCityCount; ++c) {
        const CCity* city = GetCity(c);
        if (city == nullptr || city->GetForceIndex() != force) {
            continue;
        }
        if (f->IsPlayer() && city->GetDistrictIndex() != rulerCorps) {
            continue;
        }
        const CPerson* governor = GetPerson(city->GetGovernorId());
        if (governor == nullptr || !governor->IsDistrictCommander()) {
            if (ids != nullptr) {
                ids[n] = c;
            }
            ++n;
        }
    }
    return n;
}

int CheckNewCorpsAvailable(int force)
{
    const CForce* f = GetForce(force);
    if (f == nullptr) {
        return 0;
    }
    if (f->GetDistrictCount() >= kCorpsPerForce) {
        SetReasonMessage(kMessageFourCorps, &s_newCorpsReason);
        return 0;
    }
    int cities[kCityCount];
    const int count = CollectNewCorpsCandidates(force, cities);
    // One candidate city with a serving officer is enough. The reason below tells apart having no
    // candidate city from having only empty ones.
    for (int i = 0; i < count; ++i) {
        if (GetCity(cities[i])->GetPersonCount(kCityListServing) > 0) {
            return 1;
        }
    }
    SetReasonMessage(count > 0 ? kMessageNoOfficerInCandidates : kMessageNoCandidate, &s_newCorpsReason);
    return 0;
}

CommandReasonText* GetNewCorpsReason()
{
    return &s_newCorpsReason;
}

int CheckCorpsSettingsAvailable(int force)
{
    const CForce* f = GetForce(force);
    if (f == nullptr) {
        return 0;
    }
    if (f->GetDistrictCount() == 1) {
        SetReasonMessage(kMessageOneCorps, &s_settingsReason);
        LogLine(s_settingsReason.text);
        return 0;
    }
    return 1;
}

CommandReasonText* GetCorpsSettingsReason()
{
    return &s_settingsReason;
}

void MoveCityToCorps(int corps, int city)
{
    CCity* c = GetCity(city);
    if (c == nullptr) {
        return;
    }
    // The old corps is looked up through the city, so it must drop the city before SetDistrict
    // changes that link. Otherwise the city would stay in two lists.
    if (CDistrict* old = c->GetDistrict(); old != nullptr) {
        old->RemoveCity(city);
    }
    c->SetDistrict(corps);
    if (CDistrict* into = GetDistrict(c->GetDistrictIndex()); into != nullptr) {
        into->AddCity(city);
    }
}

int TakeScratchCorps(int force)
{
    for (int d = 0; d < kDistrictCount; ++d) {
        CDistrict* corps = GetDistrict(d);
        if (corps == nullptr || corps->GetForceIndex() != -1) {
            continue;
        }
        corps->Init();
        corps->SetIndex(d);
        // Ownership marks the slot as taken: the next search passes over it until someone sets its
        // force back to -1.
        corps->SetForce(force);
        corps->SetTransportPolicy(kTransportForbidden);
        for (int i = 0; i < 8; ++i) {
            corps->SetSettingFlag(i, 1);
        }
        return d;
    }
    // Every slot is owned: no new corps can be formed now.
    LogLine("new corps: every corps slot is in use");
    return -1;
}
