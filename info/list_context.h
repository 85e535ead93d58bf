#pragma once

// The reference objects that some column tables read and the opener of a list sets first: the city
// a command is issued from (transport and command turns), the force the diplomacy dialog runs for
// (impressions, treaties, requests, compatibility, captives) and the city its envoy leaves from.
// -1 is none.
void SetCommandOriginCity(int city);
int GetCommandOriginCity();
void SetDiplomacyForce(int force);
int GetDiplomacyForce();
void SetDiplomacyOriginCity(int city);
int GetDiplomacyOriginCity();

// Tests: all three back to none.
void ResetListContext();
