#pragma once

// The twenty secret strategies by number, named by what each does: 0-9 act on the strategy map
// while a force has one active, 10-19 are the battle strategies a force takes into a sortie.
constexpr int kHisakuCount = 20;

enum HisakuId : int {
    kHisakuSummonWorthies = 0, // every free person of the map is a candidate for recruiting
    kHisakuPoach = 1,          // lures officers away from enemy cities in reach
    kHisakuBreach = 2,         // works on the walls of enemy cities in reach
    kHisakuMobilise = 3,       // doubles the troops an officer may command
    kHisakuSwiftRoads = 4,     // travel and transport take one month
    kHisakuGrainShift = 5,     // turns gold into food each month
    kHisakuStronghold = 6,     // wears down the troops of hostile cities beside the force
    kHisakuTrade = 7,          // lets a force trade troops and strategies with others
    kHisakuObstruct = 8,       // hinders the secret strategies of neighbouring forces
    kHisakuUnity = 9,          // raises loyalty with the force's fame
    kHisakuSealPlans = 10,
    kHisakuFarSight = 11,
    kHisakuAmbush = 12,
    kHisakuSiege = 13,
    kHisakuReinforce = 14,
    kHisakuRetreat = 15,
    kHisakuStarve = 16,
    kHisakuRally = 17,
    kHisakuPinDown = 18,
    kHisakuCutRetreat = 19,
};
