#pragma once

constexpr int kIdouRequestCapacity = 1500;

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

void IssueIdou(const IdouRequest& request);
// The record is made first; only then do the goods and the food leave the city.
void IssueYusou(const YusouRequest& request);
// Food of the journey: the turns times one turn's upkeep of the troops.
int CalcTransportFood(int troops, int sourceCity, int targetCity);
