#pragma once

#include <cstdint>

#include "battle/stage/phased_direction.h"

class CImageSprite;
class CQorvuSurface;
class CUnitFormation;

// Kind 10: a unit's leader is captured (p0 unit index).
class CBtlDirectionArrest : public CBtlPhasedDirection {
public:
    CBtlDirectionArrest();
    void Start(const DirectionRequest& request) override;
    int Step(uint32_t elapsedMs) override;
    void Finish() override;
    void Skip() override;
    int IsSkippable() override { return 1; }

    int32_t m_unitIndex = -1;
    CUnitFormation* m_unit = nullptr;

protected:
    int EnterPhase(int32_t phase) override;
    void AnimatePhase(int32_t phase, int32_t t) override;
    int Close() override;

private:
    void ReleasePictures();
};

// The arrest stamp's flash at time t (2080 to 2680 ms), neutral after.
uint32_t GetArrestStampTint(int32_t t);

// Kind 9: a unit's leader is killed (p0 unit index).
class CBtlDirectionDeath : public CBtlPhasedDirection {
public:
    CBtlDirectionDeath();
    void Start(const DirectionRequest& request) override;
    int Step(uint32_t elapsedMs) override;
    void Finish() override;
    void Skip() override;
    int IsSkippable() override { return 1; }

    int32_t m_unitIndex = -1;
    CUnitFormation* m_unit = nullptr;
    int32_t m_savedCameraX = 0;
    int32_t m_savedCameraY = 0;
    // Where the leader stood on the battle picture at the start: the closing glance starts there.
    int32_t m_leaderMapX = 0;
    int32_t m_leaderMapY = 0;
    // The 1280 x 900 canvas the band pours down; the caption on one of its own.
    CImageSprite* m_band = nullptr;
    CImageSprite* m_caption = nullptr;
    // The veil as laid at the start; each frame's pour begins from it.
    CQorvuSurface* m_work = nullptr;

protected:
    int EnterPhase(int32_t phase) override;
    void AnimatePhase(int32_t phase, int32_t t) override;
    int Close() override;

private:
    int BandY() const;
    void PourBand(int32_t t);
    void ReleasePictures();
};

// How far down the death's second veil stands at time t (0 until 1650 ms, the foot at 2450).
int GetDeathPourOffset(int32_t t, int bandHeight);

// Kind 1: a side's secret plan with its movie (p0 side, p1 plan id).
class CBtlDirectionHisaku : public CBtlDirectionBase {
public:
    void Start(const DirectionRequest& request) override;
    int Step(uint32_t elapsedMs) override;
    int IsApplicable() override { return m_active; }
    void Finish() override;

    int32_t m_plan = -1;
    int32_t m_commander = -1;
    int32_t m_side = 0;
    int32_t m_active = 0;
    char m_caption[64] = {};
};

// The plan's running time: its record's duration lengthened by the planners' intelligence.
int GetSecretPlanDuration(int side, int plan);

// Kind 4: a unit without troops routs (p0 unit index); normally applied at once.
class CBtlDirectionKaisou : public CBtlDirectionBase {
public:
    void Start(const DirectionRequest& request) override;
    int Step(uint32_t elapsedMs) override;
    void Finish() override;
    void Skip() override;

    int32_t m_moveTime = 250;
    int32_t m_holdTime = 800;
    int32_t m_thirdTime = 250;
    CUnitFormation* m_unit = nullptr;
    // Where the camera stood at the start and where the leader stands on the battle picture.
    int32_t m_savedCameraX = 0;
    int32_t m_savedCameraY = 0;
    int32_t m_leaderMapX = 0;
    int32_t m_leaderMapY = 0;
};
