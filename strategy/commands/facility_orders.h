#pragma once

class CActionUnit;
class CPerson;
struct MessageRequest;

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

// The spoken report of a new posting (message 10463): the officer, his ruler, the other person (the
// officer himself when none), the code that words it and a text (empty when none).
MessageRequest* MakeAssignmentReportMessage(MessageRequest* request, CPerson* officer, CPerson* ruler, CPerson* other,
                                            int code, const char* text);
MessageRequest* MakePersonStringMessage(int messageId, MessageRequest* request, CPerson* person, const char* text);
// The officer's voice, then the report in his window; no report for an officer without a ruler.
void ShowAssignmentReport(int officer, int other, int code, const char* text);
// The report code of a plain posting at a facility of the kind (-1 for the kinds with commands of
// their own): its skill's second wording when the officer has the kind's skill.
int GetPostingReportCode(int kind, int person);
// Whether a posting at the house tells the player (his ruler's corps, the order asking for it).
bool TellsPlayerOfPosting(int house, int notify);

// The old officer of the slot and the new officer's old work are released first, then the
// record of the facility's kind is made (gold, food, conscription, schemes, inspection); the
// other kinds have commands of their own and get nobody. Told to the player, a stopped long work
// is announced, a vacated post named (10479) and the new post reported.
void IssueHaizoku(const HaizokuOrder& order);
// The posting of a workshop: the record counts down the weapon's months; the corps pays it.
void IssueSeizou(const SeizouOrder& order);
// Starts the slot's next level: turns left from the upgrade time (at most 12), the cost charged;
// nothing when the corps lacks the gold.
void IssueHouseUpgrade(int house);
// Replaces whatever the slot held by the design, under construction, charged to its corps.
void StartHouseConstruction(const HouseConstructionOrder& order);
