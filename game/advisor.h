#pragma once

// The advisor (the force's strategist) talks to the player's ruler: the opening briefing in the
// first month, at most one proposal a turn, and one-time guidance sequences while the advisor
// option is on. Its state lives in the game block and is saved with the game.

constexpr int kProposalCount = 13;
constexpr int kGuidanceSequenceCount = 15;

// The advisor's part of the player's turn, in its order.
void RunAdvisorTurn(int force, int isLoadedGame);
void RunAdvisorBriefing(int force);
void RunAdvisorProposals(int force);
// Sequence 1-15; envoy is the speaker sequence 9 asks for (-1: the advisor).
void ShowGuidanceSequence(int sequence, int force, int envoy = -1);
// The one-time guidance of the diplomacy (spoken by the person, or by the advisor for -1), of the
// salary raise and of the sortie dialog; each only for the player's force.
void ShowDiplomacyGuidance(int person, int force);
void ShowKazouGuidance(int force);
void ShowAdvisorSortieGuide(int force);
// The one-time guidance of the main screen's menus and commands, each only for the player's
// force: the facility menu (sequence 3, which ends the map's and the city screen's guide marks),
// research (11), the military menu (5), the corps menu (6, while the ruler's city exists) and
// the secret-strategy commands (8).
void ShowFacilityMenuGuidance(int force);
void ShowResearchGuidance(int force);
void ShowMilitaryMenuGuidance(int force);
void ShowCorpsMenuGuidance(int force, int rulerCity);
void ShowHisakuGuidance(int force);

int IsMapGuidancePending();
int IsCityGuidancePending();
int IsBuildingGuidancePending();

// Proposal 1-13: the month from which it may speak again, and the object it named last.
int GetProposalMonth(int proposal);
void SetProposalMonth(int proposal, int month);
int GetProposalLastObject(int proposal);
void SetProposalLastObject(int proposal, int id);
void SetProposal12Month(int month);
void SetProposal8Person(int person);
void SetProposal8Month(int month);
void SetProposal1Month(int month);
void SetProposal3Month(int month);
void SetProposal4Month(int month);
int IsGuidanceShown(int sequence);
