#pragma once

class CActionUnit;
class CCity;

// Rules of the later world Parts (status changes, transfers, treaties, map hops, staffing) that
// the record operations here call. Start-up installs them; while one is missing its step does
// nothing and a query answers its "none" value.
struct WorldRuleHooks {
    void (*changePersonStatus)(int personId, int newStatus, int location, int quiet) = nullptr;
    void (*transferPersonToDistrict)(int personId, int status, int district, int city) = nullptr;
    void (*cancelActionUnit)(CActionUnit* record, int quiet) = nullptr;
    void (*cancelCeaseFire)(int forceA, int forceB, int quiet) = nullptr;
    void (*refreshCityGovernor)(int city) = nullptr;
    void (*computeCityHops)(int city, int* table, int mode) = nullptr;
    int (*getTransportTurns)(int targetCity, int sourceCity) = nullptr;        // none: 0
    void (*getSiegeWeaponCosts)(int level, int* ram, int* catapult) = nullptr; // none: 0 and 0
    int (*countAvailablePersons)(const CCity* city) = nullptr;                 // none: 0
    // Picks one of the candidate ids (a district's new commander); none: -1.
    int (*chooseSuccessor)(const int* candidates, int count, int district) = nullptr;
    void (*dissolveDistrict)(int district, int flag, int context) = nullptr;
    void (*updatePersonDistrict)(int personId, int district, int a, int b) = nullptr;
    // Recruit candidates of a city for a force; returns their count.
    int (*collectRecruitCandidates)(int city, int* out, int force, int wide, int reserved) = nullptr;
    // Adds a recollection of a kind for a force, city and person, with a value and a first text.
    void (*addKaisouRecord)(int kind, int force, int city, int person, int playerFlag, int value,
                            const char* text) = nullptr;
};

void InstallWorldRuleHooks(const WorldRuleHooks& hooks);
const WorldRuleHooks& GetWorldRuleHooks();
