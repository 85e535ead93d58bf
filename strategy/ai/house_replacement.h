#pragma once

class CCity;
class CForce;
class CStrategyBaseAlgo;

// Figures of the corps a caller already holds; any left at its default is computed.
struct CorpsFigures {
    const int* goldBalance = nullptr;
    const int* goldIncome = nullptr;
    const int* foodIncome = nullptr;
};

// The facility of the city best given up for a building of the kind (slot or -1, firstPass 1
// when it came from the surplus pass), and how many of the city's facilities could be given up.
int ChooseFacilityToReplace(const CCity* city, CStrategyBaseAlgo* algo, int kind, int* slot, int* firstPass,
                            const CorpsFigures* figures);
// The corps' cities with at least two research facilities, the best research cities last-first.
void ListCitiesByResearchFacilities(int* out, CStrategyBaseAlgo* algo, int* count);
int CountSpecialistOfficers(const CCity* city);
// The force holds the secret strategy, has it active or is developing it.
bool HasHisakuInAnyForm(const CForce* force, int hisaku);
