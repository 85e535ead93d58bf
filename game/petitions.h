#pragma once

class CCity;
class CForce;
class CPetition;

// Officers' petitions to the player's ruler: offered each quarter from the seventh month of play,
// carried out by an officer the player picks, at most balance parameter 442 per quarter.

// New offers for the player's force in the first month of each quarter.
void OfferPetitions(int force);
// Whether the petition command is available in the city: 1 or 0.
int CanSubmitPetition(const CForce* force, const CCity* city);
void RunPetitionCommand(int force);

// The offering draws: one petition of each ability kind, and up to two skill petitions of
// different ability kinds.
void PickOfferedPetition(int force, int count, const int* list, int key);
void PickSkillPetitions(const int* list, int force, int count);

// The player's choices (through the player flow port); none: null or -1.
CPetition* SelectPetition(int force);
int ChoosePetitionOfficer(const CPetition* petition, const int* persons, int count);
void ExecutePetition(int officer, int force, const CPetition* petition);
