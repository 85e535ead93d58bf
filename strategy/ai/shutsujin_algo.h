#pragma once

class CForce;

constexpr int kReconnectionCapacity = 40;

// The hostile cities on the cheapest routes from the force's ruler's city to its cut-off cities
// (a hostile city costs 100, any other 1); each listed once; their number.
int FindReconnectionTargets(const CForce* force, int* out);

enum SortieJudgement : int {
    kJudgeEmptyCity = 0,
    kJudgeAlone = 1,
    kJudgeJointAttack = 2,
    kJudgeWithSupport = 3,
    kJudgeNoSortie = 4,
};
