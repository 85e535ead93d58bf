#include "strategy/ai/decision_algos.h"

// Decisions whose commands (diplomacy, secret strategies, ranks, rewards, salaries, captives,
// research, recruitment) are not carried yet: they decide nothing, so the corps's other steps
// still run in their order.
int CStrategyHisakuHatsudouAlgo::Run(MainScreenHolder*)
{
    return 0;
}

int CStrategyHisakuKaihatsuAlgo::Run(MainScreenHolder*)
{
    return 0;
}

int CStrategyBusshiKoushouAlgo::Run(MainScreenHolder*)
{
    return 0;
}

int CStrategyTouyouTansakuAlgo::Run(MainScreenHolder*)
{
    return 0;
}
