/*
 * Drives a sprite from two cell steppers: A picks the source rectangle on the sheet, B the second
 * rectangle. Tick and StepStopped move the steppers, and ApplyFrames copies their cells to the
 * sprite when one has changed. The sprite owns both steppers and frees them through
 * m_stepperAllocator.
 */
#include "ui/sprite/anime_sprite.h"

#include <initializer_list>
#include <new>

#include "blit/surface.h"
#include "ovgl/memory_allocator.h"
#include "ovgl/system.h"
#include "ui/sprite/cell_stepper.h"
#include "ui/sprite/sprite_manager.h"

CAnimeSprite::~CAnimeSprite()
{
    Release();
}

void CAnimeSprite::Setup(const Rect& rect, CField* parent, uint32_t priority)
{
    m_stepperAllocator = ovgl::GetRootAllocator();
    Init(priority, rect, parent, int32_t(BlitOp::Blend));
    m_auto = 0;
    m_active = 0;
    SetVisible(0);
}

CellStepper* CAnimeSprite::NewStepper()
{
    // Covers a sprite that gets its sheet before Setup has run.
    if (m_stepperAllocator == nullptr) {
        m_stepperAllocator = ovgl::GetRootAllocator();
    }
    if (m_stepperAllocator == nullptr) {
        return nullptr;
    }
    void* block = m_stepperAllocator->Alloc(sizeof(CellStepper), &ovgl::kProgramRecord);
    return block != nullptr ? new (block) CellStepper() : nullptr;
}

// The sequence is freed first, while the stepper that holds it still exists.
void CAnimeSprite::FreeStepper(CellStepper** stepper)
{
    if (*stepper == nullptr) {
        return;
    }
    (*stepper)->FreeSequence();
    if (m_stepperAllocator != nullptr) {
        m_stepperAllocator->Free(*stepper);
    }
    *stepper = nullptr;
}

// Takes ownership. The stepper must come from the same allocator and differ from the current one,
// which is freed first.
void CAnimeSprite::SetStepperB(CellStepper* stepper)
{
    FreeStepper(&m_stepperB);
    m_stepperB = stepper;
}

Rect CAnimeSprite::SetSheet(CQorvuSurface* sheet, const Size& cell)
{
    FreeStepper(&m_stepperA);
    // The sprite's source stays as it was, but stepper A is gone.
    if (sheet == nullptr) {
        return Rect{};
    }
    m_stepperA = NewStepper();
    if (m_stepperA == nullptr) {
        return Rect{};
    }
    m_stepperA->Setup(cell, Size{sheet->Width(), sheet->Height()});
    m_desc.source = sheet;
    const Rect cellRect = m_stepperA->GetCellRect();
    SetSourceRect(cellRect);
    return cellRect;
}

void CAnimeSprite::ApplyFrames()
{
    if (m_stepperA != nullptr) {
        SetSourceRect(m_stepperA->GetCellRect());
    }
    if (m_stepperB != nullptr) {
        SetSecondRect(m_stepperB->GetCellRect());
    }
}

int CAnimeSprite::Show(int flag)
{
    if (AddSpriteToTopScreen(this) == 0) {
        return 0;
    }
    // Setup clears m_auto, so the flag has no effect until m_auto is set.
    if (flag != 0 && m_auto != 0) {
        m_active = 1;
    }
    return 1;
}

int CAnimeSprite::Hide()
{
    // A sprite without a manager counts as removed.
    const int removed = GetManager() == nullptr ? 1 : RemoveFromManager();
    if (m_auto != 0) {
        m_active = 0;
    }
    return removed;
}

int CAnimeSprite::Tick()
{
    int changed = 0;
    for (CellStepper* stepper : {m_stepperA, m_stepperB}) {
        // Both steppers advance before the rectangles are applied once.
        if (stepper != nullptr && stepper->Tick() != 0) {
            changed = 1;
        }
    }
    if (changed != 0) {
        ApplyFrames();
    }
    return changed;
}

int CAnimeSprite::StepStopped()
{
    int changed = 0;
    for (CellStepper* stepper : {m_stepperA, m_stepperB}) {
        // A running stepper is left to Tick; only stopped ones are stepped by hand.
        if (stepper != nullptr && stepper->IsStopped() && stepper->Step() != 0) {
            changed = 1;
        }
    }
    if (changed != 0) {
        ApplyFrames();
    }
    return changed;
}

void CAnimeSprite::Release()
{
    FreeStepper(&m_stepperA);
    FreeStepper(&m_stepperB);
    CAlphaSprite::Release();
}
