/*
 * Keeps the reference objects of the open list in file-local integers, each behind a setter and a
 * getter, and derives one value from them, the command turns to a city. The setters store what
 * they are given unchecked, so a reader has to be ready for -1. The program has one copy of each
 * value, which stays until it is set again or ResetListContext clears it.
 */
#include "info/list_context.h"

#include "world/city.h"
#include "world/rules/city_distance.h"

namespace {

int s_commandOriginCity = -1;
int s_diplomacyForce = -1;
int s_diplomacyOriginCity = -1;
int s_rankListForce = -1;
int s_techniqueListForce = -1;
int s_recruiter = -1;
int s_recruitContext = -1; // the facility design, -1 none
int s_commandTargetCity = -1;

} // namespace

void SetCommandOriginCity(int city)
{
    s_commandOriginCity = city;
}

int GetCommandOriginCity()
{
    return s_commandOriginCity;
}

void SetDiplomacyForce(int force)
{
    s_diplomacyForce = force;
}

int GetDiplomacyForce()
{
    return s_diplomacyForce;
}

void SetDiplomacyOriginCity(int city)
{
    s_diplomacyOriginCity = city;
}

int GetDiplomacyOriginCity()
{
    return s_diplomacyOriginCity;
}

int GetListCityTurns(int city)
{
    // City 0 counts as set, since the test is >= 0. With the diplomacy origin at 3 and the command
    // origin at 7 the turns are counted from 3; with the diplomacy origin at -1 they are counted
    // from 7.
    const int origin = s_diplomacyOriginCity >= 0 ? s_diplomacyOriginCity : s_commandOriginCity;
    if (GetCity(origin) == nullptr || GetCity(city) == nullptr) {
        return -1;
    }
    return GetCommandTurnsByDistance(city, origin);
}

void SetRankListForce(int force)
{
    s_rankListForce = force;
}

int GetRankListForce()
{
    return s_rankListForce;
}

void SetTechniqueListForce(int force)
{
    s_techniqueListForce = force;
}

int GetTechniqueListForce()
{
    return s_techniqueListForce;
}

void ResetListContext()
{
    s_techniqueListForce = -1;
    s_rankListForce = -1;
    s_commandOriginCity = -1;
    s_diplomacyForce = -1;
    s_diplomacyOriginCity = -1;
    s_recruiter = -1;
    s_recruitContext = -1;
    s_commandTargetCity = -1;
}

void SetRecruitListContext(int recruiter, int context)
{
    s_recruiter = recruiter;
    s_recruitContext = context;
}

int GetRecruitListRecruiter()
{
    return s_recruiter;
}

int GetRecruitListContext()
{
    return s_recruitContext;
}

void SetCommandTargetCity(int city)
{
    s_commandTargetCity = city;
}

int GetCommandTargetCity()
{
    return s_commandTargetCity;
}
