#include "strategy/ai/decision_algos.h"

// Decisions not carried yet (goods negotiation, recruitment): they decide nothing, so the
// corps's other steps still run in their order.
int CStrategyBusshiKoushouAlgo::Run(MainScreenHolder*)
{
    return 0;
}

int CStrategyTouyouTansakuAlgo::Run(MainScreenHolder*)
{
    return 0;
}
