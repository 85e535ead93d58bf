#pragma once

#include <vector>

#include "battle/sim/battle_face.h"

// The battle's face for tests: records what the model shows and queues scenes only while told to.
class CScriptedBattleFace final : public IBattleFace {
public:
    struct Effect {
        int unitSlot, effect;
        uint32_t flags;
    };
    struct Number {
        int unitSlot;
        int32_t value;
        int line;
    };
    struct ShownEffect {
        int effect, tint;
    };

    int QueueScene(const DirectionRequest& request) override
    {
        if (accept == 0) {
            return 0;
        }
        scenes.push_back(request);
        return 1;
    }
    void ShowLeaderEffect(const CUnitFormation& unit, int effect, uint32_t, uint32_t flags) override;
    void ShowDamageNumber(const CUnitFormation& struck, int32_t value, int line) override;
    void ShowEffect(int effect, const FieldPoint&, uint32_t, int tint) override { shownEffects.push_back({effect, tint}); }
    void ShowTacticMarkers(const CUnitFormation&, const CUnitFormation&, const TacticFacts&) override { ++tacticMarkers; }
    void UpdateUnitLooks() override { ++lookUpdates; }
    void SettleUnitLooks() override { ++lookSettles; }
    void RefreshUnitType(CUnitFormation& unit) override;
    void FinishQueuedScenes() override { ++finishes; }
    int IsOnCommandWindow(int, const FieldPoint&) override { return overCommandWindow; }
    void ShowSecretPlanStarted(int) override {}
    void ShowSecretPlanCharge(int, int) override {}
    void ShowSecretPlanEnded(int, int) override {}

    int accept = 1;
    std::vector<DirectionRequest> scenes;
    std::vector<Effect> effects;
    std::vector<Number> numbers;
    std::vector<ShownEffect> shownEffects;
    int tacticMarkers = 0;
    int lookUpdates = 0;
    int lookSettles = 0;
    std::vector<int> typeRefreshes;
    int finishes = 0;
    int overCommandWindow = 0;
};

// Installs the double for the test's scope and takes it out again.
class ScopedBattleFace {
public:
    explicit ScopedBattleFace(IBattleFace* face) : m_previous(GetBattleFace()) { SetBattleFace(face); }
    ~ScopedBattleFace() { SetBattleFace(m_previous); }

private:
    IBattleFace* m_previous;
};
