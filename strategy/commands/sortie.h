#pragma once

struct CommandReasonText;
class CGunzei;

constexpr int kSortieSlots = 6;
constexpr int kArmyTroopCap = 800'000;

enum SortieKind : int {
    kSortieAttack = 0,
    kSortieAttackReinforcement = 1,
    kSortieDefence = 2,
    kSortieDefenceReinforcement = 3,
};

// One officer of a sortie: his troop type (0-4; 3 ram, 4 catapult) and troops.
struct SortieSlot {
    int officer = -1;
    int troopType = -1;
    int troops = 0;
    int spare = 0;
};

// Built on the caller's stack, reset with InitSortieOrder, not kept after the carry-out.
struct SortieOrder {
    SortieSlot slots[kSortieSlots];
    int sourceCity = -1;
    int targetCity = -1;
    int reinforcementCity = -1;
    int armyToUse = -1; // -1: the first free army
    int attackingArmy = -1;
    int defendingArmy = -1;
    int attackerReinforcementArmy = -1;
    int attackingForce = -1;
    int reserveTroops = 0;
    int announce = 1;
    int kind = kSortieAttack;
    int fulfilsRequest = 0;
};

void InitSortieOrder(SortieOrder* order);

// Turns the order into an army at once: the army, or none when no army is free, the source city
// or its corps is missing, or no officer could join (then nothing at all is changed).
CGunzei* IssueShutsujin(const SortieOrder* order, int* armyId);

// 1 when the city can send a sortie; otherwise 0 with the reason in GetShutsujinReason (a city
// without a corps gives 0 and leaves the reason as it was).
int CheckShutsujinAvailable(int city);
CommandReasonText* GetShutsujinReason();

// The cities the main screen's sortie may march on from the city, ascending; their number.
int CollectSortieTargets(int city, int* out);
