#pragma once

class CPerson;

// Talking with the officers of a city on the city screen: one conversation a use, chosen by how
// often the player has talked there this month and by rolls fixed for the month and the city.
// Nothing happens, and the counter stays, without a player force or its ruler.
void CityTalk(int cityIndex, int& counter);
// What one talk will show: at most one of a facility report, a visitor, a remark and a hint.
struct CityTalkPlan {
    int facilitySlot = -1;
    int visitorId = -1;
    CPerson* remarked = nullptr;
    int hintMessage = -1; // 10890 or 10891
};
// The talk the counter's value gives in the city this month (the same all month); empty without a
// player force, its ruler or the city.
CityTalkPlan PlanCityTalk(int cityIndex, int counter);

// The report of the officer posted at facility slot `slot` (house index 12c + n).
void CityTalkFacility(int slot, CPerson* ruler, int cityIndex);
// A visitor's comment; an id outside the five visitors shows nothing.
void CityTalkVisitor(int cityIndex, int visitorId, CPerson* ruler);

// 1 for a person of outstanding ability (a base ability of 85 or the four summing to 320).
int IsTalentedPerson(const CPerson* person);
// 1 for a person of plain ability (every base ability below 70, or the four below 220).
int IsWeakPerson(const CPerson* person);
