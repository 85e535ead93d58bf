#include "strategy/ai/decision_algos.h"
int CStrategyIdouAlgo::Run(MainScreenHolder*)
{
    return 0;
}
int CStrategyYusouAlgo::Run(MainScreenHolder*)
{
    return 0;
}
int CStrategySeizouAlgo::Run(MainScreenHolder*)
{
    return 0;
}
int CStrategyKensetsuAlgo::Run(MainScreenHolder*)
{
    return 0;
}
int CStrategyZouchikuAlgo::Run(MainScreenHolder*)
{
    return 0;
}
