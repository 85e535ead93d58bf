/*
 * Three strategy passes that issue no orders and return 0 whatever they are given.
 */
#include "strategy/ai/decision_algos.h"
int CStrategyYusouAlgo::Run(MainScreenHolder*)
{
    return 0;
}
int CStrategySeizouAlgo::Run(MainScreenHolder*)
{
    return 0;
}
int CStrategyZouchikuAlgo::Run(MainScreenHolder*)
{
    return 0;
}
