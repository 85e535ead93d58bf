#pragma once

#include "world/person.h"

constexpr int kIdouRequestCapacity = kPersonCount;

// Officers sent from their cities to one city, each in a move record of his own.
struct IdouRequest {
    int officers[kIdouRequestCapacity];
    int count = 0;
    int turns = 0;
    int targetCity = -1;
    int quiet = 0;
};

// Goods carried from a city to another under one leader.
struct YusouRequest {
    int leader = -1;
    int sourceCity = -1;
    int targetCity = -1;
    int troops = 0;
    int rams = 0;
    int catapults = 0;
    int turns = 0;
    int food = 0;
    int returnFlag = 0;
};

struct CommandReasonText;

// Officers called from the cities around to one city, each with his own city's turns.
struct YobiyoseRequest {
    int officers[kIdouRequestCapacity];
    int count = 0;
    int reserved = 0;
    int targetCity = -1;
};

// The route distance between two cities for a journey: above 0 when one can travel it.
int GetTravelRouteDistance(int fromCity, int toCity);

// Creates one move record per officer; the player's corps hears of it (unless quiet) only when
// at least one record was made.
void IssueIdou(const IdouRequest& request);
// 1 when officers at hand can be sent somewhere; else 0, the reason in GetIdouReason.
int CheckIdouAvailable(int city);
CommandReasonText* GetIdouReason();

// The officers at hand in city who may be called to summoningCity (another corps' commander
// stays); returns their number.
int CollectSummonable(int city, int summoningCity, int* ids);
int CheckYobiyoseAvailable(int city);
CommandReasonText* GetYobiyoseReason();
void IssueYobiyose(const YobiyoseRequest& request);
// Who speaks for summoned officers: a corps commander first, then a city governor, then the higher
// grade, then the lower person id; -1 for none.
int PickLeadingOfficer(const int* officers, int count);

// The cities the source can send goods to: reachable, with room for a kind the source holds.
int ListTransportTargets(int sourceCity, int* out);
int CheckYusouAvailable(int city);
CommandReasonText* GetYusouReason();
// The record is made first; only then do the goods and the food leave the city.
void IssueYusou(const YusouRequest& request);
// Food of the journey: the turns times one turn's upkeep of the troops.
int CalcTransportFood(int troops, int sourceCity, int targetCity);
