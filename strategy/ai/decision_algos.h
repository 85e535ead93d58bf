#pragma once

#include "strategy/ai/strategy_base_algo.h"

// The twenty decision classes, in algo-index order; each adds nothing to the base but its run.
#define QV_DECISION_CLASS(name)                                                                                        \
    class name : public CStrategyBaseAlgo {                                                                            \
    public:                                                                                                            \
        int Run(MainScreenHolder* screen) override;                                                                    \
    }

QV_DECISION_CLASS(CStrategyHoryoShobatsuAlgo);
QV_DECISION_CLASS(CStrategyHaikaShobatsuAlgo);
QV_DECISION_CLASS(CStrategyKanshakuAlgo);
QV_DECISION_CLASS(CStrategyHoubiAlgo);
QV_DECISION_CLASS(CStrategyKazouAlgo);
QV_DECISION_CLASS(CStrategyKankokuAlgo);
QV_DECISION_CLASS(CStrategyShutsujinAlgo);
QV_DECISION_CLASS(CStrategyHisakuHatsudouAlgo);
QV_DECISION_CLASS(CStrategyKensakuAlgo);
QV_DECISION_CLASS(CStrategyHisakuKaihatsuAlgo);
QV_DECISION_CLASS(CStrategyGihouKenkyuuAlgo);
QV_DECISION_CLASS(CStrategyBusshiKoushouAlgo);
QV_DECISION_CLASS(CStrategyDoumeiAlgo);
QV_DECISION_CLASS(CStrategyIdouAlgo);
QV_DECISION_CLASS(CStrategyYusouAlgo);
QV_DECISION_CLASS(CStrategyTouyouTansakuAlgo);
QV_DECISION_CLASS(CStrategySeizouAlgo);
QV_DECISION_CLASS(CStrategyHaizokuAlgo);
QV_DECISION_CLASS(CStrategyKensetsuAlgo);
QV_DECISION_CLASS(CStrategyZouchikuAlgo);

#undef QV_DECISION_CLASS

class CForce;
// Where the player's force stands among an alliance's targets: 0 not among them, 2 only the player
// will do (the force is weaker than him and than every other enemy he borders), 3 never the player
// above beginner, 1 at beginner.
int JudgePlayerThreat(const CForce* force, const int* targets, int count);
