#pragma once

// World rules and screens the new-game set-up calls that live in other subsystems; start-up
// installs them. A missing service skips its step, except where a plain field write stands in.
struct NewGameServices {
    void (*playSound)(int id) = nullptr;
    // The status rule (city lists kept in step); without it the status and location fields are
    // written directly and the links are rebuilt at the end.
    void (*changePersonStatus)(int person, int status, int location, int quiet) = nullptr;
    void (*passOnSwornBrotherhood)(int person) = nullptr;
    void (*initLoyaltyForDistrict)(int person, int district) = nullptr;
    // Salary a person deserves in a force; without it the salary is left as the scenario set it.
    int (*calcDeservedSalary)(int person, int force, int flag) = nullptr;
    void (*refreshCityGovernor)(int city) = nullptr;
    void (*issueHaizoku)(int house, int person) = nullptr;
    // Message 5250 with item 179, asked yes or no.
    bool (*askSpecialItems)() = nullptr;
    // Binds the strategy AI, posts officers of the city to facilities, clears the AI again.
    void (*autoHaizokuForCity)(int city) = nullptr;
    void (*addKaisouRecord)(int kind, int force, int city, int person, int flag) = nullptr;
    void (*fadeScreenToBlack)() = nullptr;
};

void InstallNewGameServices(const NewGameServices& services);

// Ids 1,000-1,299: officers made by the user and the special officers.
bool IsAddedPersonId(int id);

// Turns the scenario in the world into a new game for the chosen force; 1 when set up, 0 (the
// world unchanged) when the selection is incomplete or the force does not exist.
int StartNewGame(int scenario, int force);
