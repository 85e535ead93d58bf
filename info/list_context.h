#pragma once

// The reference objects that some column tables read and the opener of a list sets first: the city
// a command is issued from (transport and command turns), the force the diplomacy dialog runs for
// (impressions, treaties, requests, compatibility, captives) and the city its envoy leaves from.
// -1 is none. The rank list also names the force whose rank holders it shows.
void SetCommandOriginCity(int city);
int GetCommandOriginCity();
void SetDiplomacyForce(int force);
int GetDiplomacyForce();
void SetDiplomacyOriginCity(int city);
int GetDiplomacyOriginCity();
// The force whose holders the rank list shows, and the one whose levels the technique list shows.
void SetRankListForce(int force);
int GetRankListForce();
void SetTechniqueListForce(int force);
int GetTechniqueListForce();

// The recruiting officer (a person id) and the recruitment context value (the design of his
// facility, -1 none) the talent dialog sets for its target list's prospects, and the destination
// city of a command for its months.
void SetRecruitListContext(int recruiter, int context);
int GetRecruitListRecruiter();
int GetRecruitListContext();
void SetCommandTargetCity(int city);
int GetCommandTargetCity();

// Command turns from the lists' reference city (the diplomacy dialog's, else the command's) to
// city; -1 without one. The world's force and city sorts go by it.
int GetListCityTurns(int city);

// Tests: all back to none.
void ResetListContext();
