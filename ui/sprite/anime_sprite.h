#pragma once

#include <cstdint>

#include "ui/sprite/alpha_sprite.h"

struct CellStepper;
class CQorvuSurface;

namespace ovgl {
class IMemoryAllocator;
}

// A sprite whose source rectangle (stepper A) and second rectangle (stepper B) step through the
// cells of a sheet, once per Tick of its owner.
class CAnimeSprite : public CAlphaSprite {
public:
    CAnimeSprite() = default;
    ~CAnimeSprite() override;

    virtual void ApplyFrames();
    // Into the top layer; with flag and the auto flag the sprite becomes active. 1/0.
    virtual int Show(int flag);
    // Out of its layer (1 also when it was in none).
    virtual int Hide();
    // Changed: 1/0.
    virtual int Tick();

    // Hidden, op Blend, steppers from the general allocator.
    void Setup(const Rect& rect, CField* parent, uint32_t priority);
    // A new stepper A for the sheet, the sheet shown and its current cell; null only frees the old
    // stepper. The new cell rectangle ({0, 0, 0, 0} for a sheet narrower than one cell, which is
    // then not shown).
    Rect SetSheet(CQorvuSurface* sheet, const Size& cell);
    // Steps each stopped stepper one cell; changed: 1/0.
    int StepStopped();
    void Release();

    CellStepper* GetStepperA() const { return m_stepperA; }
    CellStepper* GetStepperB() const { return m_stepperB; }
    // Stepper B drives the second rectangle; the sprite owns it from here on.
    void SetStepperB(CellStepper* stepper);
    // A stepper from the sprite's stepper allocator, with the defaults; null when none can be had.
    CellStepper* NewStepper();

    int32_t m_auto = 0;
    int32_t m_active = 0;

private:
    void FreeStepper(CellStepper** stepper);

    CellStepper* m_stepperA = nullptr;
    CellStepper* m_stepperB = nullptr;
    ovgl::IMemoryAllocator* m_stepperAllocator = nullptr;
};
