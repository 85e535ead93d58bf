#pragma once

#include <cstdint>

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
// Places the persons in the city by the rules of the placement: the questions go through the
// registration's ask hook. 1 when anything changed.
int PlaceOfficersInCity(CPerson* const* persons, int count, int city);
void UnplaceOfficers(CPerson* const* persons, int count);

// The registration's dialogs (14.123) and questions; tests and app/ fill them.
struct RegistrationHooks {
    // The registration dialog's action (0 take part, 1 new forces, 2 place, 3 unplace, 4 reset,
    // 5 done), -1 when cancelled. Null: take part, then place, then done.
    int (*runManageDialog)(CView* owner) = nullptr;
    // A yes/no question (message id, object argument: a force id or -1). Null: yes.
    int (*askYesNo)(int messageId, int force) = nullptr;
};
RegistrationHooks& GetRegistrationHooks();
void ResetRegistrationHooks();

// The pickers and their actions over the selection flow.
// 1 when confirmed.
int ChooseTakingPart(CView* owner);
int PlaceNewOfficers(CView* owner);
int UnplaceNewOfficers(CView* owner);

// 1: go on to the force choice; 0: the user backed out (all registration undone).
int RunNewOfficerRegistration(CView* owner, int fromLaterStep);
