#pragma once

class CActionUnit;

// An officer posted at a facility slot (no officer: the slot is vacated).
struct HaizokuOrder {
    int house = -1;
    int officer = -1;
    CActionUnit* posted = nullptr; // the record now posted there; filled by callers, not read
    int notify = 0;
};

// A workshop set to make a weapon (3 battering ram, 4 catapult).
struct SeizouOrder {
    int house = -1;
    int officer = -1;
    int weaponKind = -1;
    CActionUnit* posted = nullptr;
    int notify = 0;
};

struct HouseConstructionOrder {
    int ignored = 0;
    int house = -1;
    int design = -1;
};

// The old officer of the slot and the new officer's old work are released first, then the
// record of the facility's kind is made (gold, food, conscription, schemes, inspection); the
// other kinds have commands of their own and get nobody.
void IssueHaizoku(const HaizokuOrder& order);
// The posting of a workshop: the record counts down the weapon's months; the corps pays it.
void IssueSeizou(const SeizouOrder& order);
// Starts the slot's next level: turns left from the upgrade time (at most 12), the cost charged;
// nothing when the corps lacks the gold.
void IssueHouseUpgrade(int house);
// Replaces whatever the slot held by the design, under construction, charged to its corps.
void StartHouseConstruction(const HouseConstructionOrder& order);
