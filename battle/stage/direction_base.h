#pragma once

#include <cstdint>

#include "battle/sim/battle_face.h"

class CImageSprite;
namespace ovgl {
class IMemoryAllocator;
}

// A scripted presentation step of the battle. While one runs the battle stands still.
class CBtlDirectionBase {
public:
    virtual ~CBtlDirectionBase() = default;
    // Keeps the heap; 0 without one.
    virtual int Prepare(ovgl::IMemoryAllocator* heap);
    virtual void Release() {}
    // Adds the time; 1 while running. A kind's Step calls this first and returns 0 when done.
    virtual int Step(uint32_t elapsedMs);
    virtual void Start(const DirectionRequest& request);
    // 1 when finishing without presentation does something.
    virtual int IsApplicable() { return 1; }
    virtual void Unused() {}
    // The lasting effect; also releases what the direction holds.
    virtual void Finish() {}
    // Applied at once, without presentation.
    virtual void Skip() { Finish(); }
    virtual int IsSkippable() { return 0; }
    virtual void ResumeScene();

    int32_t m_holdsResources = 0;
    ovgl::IMemoryAllocator* m_heap = nullptr;
    uint32_t m_elapsed = 0;
    int32_t m_phase = -1;
    int32_t m_kind = kDirectionFree;
    int32_t m_phaseEntered = 0;
    int32_t m_immediate = 0;
    // The officer card some kinds show (officer_card.h); null when none.
    CImageSprite* m_cardPortrait = nullptr;
    CImageSprite* m_cardFrame = nullptr;
    // 1 while the direction's own screen layer stands over the frozen battle.
    int32_t m_ownLayer = 0;

    // A screen layer of the direction's own over a still of the battle; the direction's sprites
    // go onto it. A refused push (the layers are full) leaves the direction on the layer it found,
    // and then the close pops nothing that is not its own.
    void OpenOwnLayer();
    void CloseOwnLayer();

protected:
    // 1 on the first step of the current phase (and marks it entered).
    bool FirstStepOfPhase();
    void GoToPhase(int32_t phase);
};

// The scene after a result screen: the battle windows stay hidden.
void ResumeSceneWithoutHud();
