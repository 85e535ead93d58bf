#pragma once

#include <cstdint>
#include <vector>

class CForce;
class CPerson;
class CView;
struct PickItem;

// The registration of the user's new officers into a freshly loaded scenario: who takes part,
// where they stand, whom they serve. It changes only the loaded world and can be undone whole.

// Statuses the registration gives.
enum : int {
    kRegNotYetAppeared = 0,
    kRegUnplaced = 1,
    kRegFree = 2,
    kRegServing = 3,
    kRegOutOfPlay = 5,
};

bool IsRegistrableNewOfficer(const CPerson* p);
bool IsUnplacedRegistrable(const CPerson* p);
bool IsRegisteredNewOfficer(const CPerson* p);
bool IsPlaceableNewOfficer(const CPerson* p);
bool IsPlacedNewOfficer(const CPerson* p);
bool IsFreeUnplacedNewOfficer(const CPerson* p);
bool IsNewOfficerOfAge(const CPerson* p);

int CountRegistrableNewOfficers();
int CountUnplacedRegistrable();
int CountRegisteredNewOfficers();
int CountPlaceableNewOfficers();
int CountPlacedNewOfficers();
int CountFreeUnplacedNewOfficers();
int CountRegisteredByAge(int adult, int placedOnly);
int AnyNewOfficerRegistered();

// Every new officer out of play again (status 5, no place, no corps).
void ResetRegistration();
// The derived lists of the world after a change.
void RebuildWorldLists();

// The take-part choice over items of persons: selected ones take part (1 when of age, else 0),
// the others leave play.
void ApplyTakingPart(const PickItem* items, int count);
// The take-part list's confirm check: 1 when a line differs from the world (selected while out of
// play, or unselected while in it); else the confirm button tells so (message 5008) and 0.
int CheckTakingPartChanged(void* listWindow);
// Places the persons in the city by the rules of the placement: the questions go through the
// registration's questions. 1 when anything changed.
int PlaceOfficersInCity(CPerson* const* persons, int count, int city);
void UnplaceOfficers(CPerson* const* persons, int count);

// The new forces: the forces whose id is 36..39, in table order (kNewForceSlots of them).
// The id of slot n's force, -1 when there is none (or n is outside 0..3).
int GetNewForceIndex(int n);
CForce* GetNewForceOfSlot(int n);
// Valid cities with no force or a force ruled by a new officer.
int CountCitiesForNewForces();
// Valid cities with no valid force.
int CountFreeCities();
// Free unplaced new officers and persons of forces ruled by a new officer.
int CountNewForceCandidates();
bool IsRuledByNewOfficer(const CForce* force);

// Every officer of the force back to unplaced, its cities without district and governor, its
// district given up, no ruler and its own colour again.
void DisbandNewForce(CForce* force);
// Cities of new officers' forces get 10,000 troops, cities without a valid force none.
void MarkNewForceCities();
// Gold and food of each new force's district by its number of cities.
void SetNewForceStores();
// The four tables the new-force editing can change, copied whole.
class CNBManageBackup {
public:
    virtual ~CNBManageBackup() = default;
    void Allocate();
    void Take();
    void Restore();
    void Release();

private:
    std::vector<uint8_t> m_forces, m_forceSeconds, m_districts, m_cities, m_persons;
};
// Ruler and home city of slot force; 1 when it changed.
int FoundNewForce(CView* owner, CForce* force);
int ExtendNewForceCities(CView* owner, CForce* force);
int ChooseNewForceColour(CView* owner, CForce* force);
// The new-force page until the player confirms (changes kept) or cancels (all undone).
void RunNewForceManagement(CView* owner);

// A question of the registration in the message window (force: its object argument, -1 none);
// 1 for yes.
int AskRegistrationQuestion(int messageId, int force);

// The pickers and their actions over the selection flow.
// 1 when confirmed.
int ChooseTakingPart(CView* owner);
int PlaceNewOfficers(CView* owner);
int UnplaceNewOfficers(CView* owner);

// 1: go on to the force choice; 0: the user backed out (all registration undone).
int RunNewOfficerRegistration(CView* owner, int fromLaterStep);
