#pragma once

// The month start: the fixed series of world updates that begins every month, before the forces
// take their turns. Its screens and sounds are reached through the game ports.

// The whole series in its order; ends early only on a leave request (the time limit).
void RunMonthStartSeries();

// How often the player has talked with each city this month (the index clamped to 0..39);
// cleared when a month starts.
int& GetCityTalkCounter(int city);
void ResetCityTalkCounters();

// The year whose first month start ends every game: its notice, then back to the title.
constexpr int kGameTimeLimitYear = 350;
void CheckGameTimeLimit();
void ReleaseLostSpecialItem();

// Persons: newcomers in January, deaths of the ill past their death year, health and captives'
// loyalty.
void AppearNewPersons();
void RunNaturalDeaths();
void UpdatePersonHealth();

// Captives, departures and free persons.
void RunCaptiveEscapes();
void RunDepartures();
void MoveFreePersons();

// Income, salaries and city upkeep.
void CollectMonthlyIncome();
void ReviewSalaries();
void PaySalaries();
void UpdateCityUpkeep();

// Coalition, troop stage and treaties.
void UpdateCoalitionAndTroopStage();
void UpdateTreatyCountdowns();
