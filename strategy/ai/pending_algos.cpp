#include "strategy/ai/decision_algos.h"

// Decisions not carried yet (recruitment): they decide nothing, so the
// corps's other steps still run in their order.
int CStrategyTouyouTansakuAlgo::Run(MainScreenHolder*)
{
    return 0;
}
