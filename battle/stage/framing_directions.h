#pragma once

#include <cstdint>

#include "battle/stage/phased_direction.h"
#include "battle/stage/soldier_figures.h"
#include "ui/view/field.h"

class CImageSprite;
class CUnitFormation;

enum BattleFlagOfDirection : uint32_t {
    kBattleOpeningShown = 0x1,
    kBattleVictoryShown = 0x1000,
    kBattleDefeatShown = 0x2000,
    kBattleDrawShown = 0x4000,
};

// Kind 0: the viewing side's commander opens the battle (p0 person, p1 face, p2 side).
class CBtlDirectionOpening : public CBtlPhasedDirection {
public:
    CBtlDirectionOpening();
    int Prepare(ovgl::IMemoryAllocator* heap) override;
    void Start(const DirectionRequest& request) override;
    void Finish() override;
    int IsSkippable() override { return 1; }

    int32_t m_person = -1;
    int32_t m_side = -1;
    int32_t m_face = -1;

protected:
    int EnterPhase(int32_t phase) override;
    void AnimatePhase(int32_t phase, int32_t t) override;
    int Close() override;

private:
    void ReleasePictures();
};

// Kind 5: the victory screen; its close ends the battle.
class CBtlDirectionWin : public CBtlPhasedDirection {
public:
    static constexpr int kStrokes = 24;

    CBtlDirectionWin();
    int Prepare(ovgl::IMemoryAllocator* heap) override;
    void Start(const DirectionRequest& request) override;
    void Finish() override;
    void ResumeScene() override { ResumeSceneWithoutHud(); }

    int32_t m_stroke = 0;
    int32_t m_person = -1;
    int32_t m_side = -1;
    int32_t m_face = -1;
    // The title written stroke by stroke, then whole.
    CImageSprite* m_titleCanvas = nullptr;

protected:
    int EnterPhase(int32_t phase) override;
    void AnimatePhase(int32_t phase, int32_t t) override;
    int Close() override;

private:
    void WriteStroke(int stroke);
    void ReleasePictures();
};

// Time (ms after 2100) at which victory title stroke i appears.
int GetVictoryStrokeTime(int stroke);
// The opening band's shake at time t (4950 to 5750 ms); none outside.
FieldPoint GetOpeningShake(int32_t t);
// The grey of the opening title's flash at time t of its split (6550 to 7550 ms).
uint32_t GetOpeningFlashGrey(int32_t t);
// The victory title's tint at time t of its flash (4100 to 4900 ms), neutral after.
uint32_t GetVictoryFlashTint(int32_t t);

// Kind 6: the defeat screen; its close ends the battle.
class CBtlDirectionLose : public CBtlPhasedDirection {
public:
    CBtlDirectionLose();
    void Start(const DirectionRequest& request) override;
    void Finish() override;
    void ResumeScene() override { ResumeSceneWithoutHud(); }

protected:
    int EnterPhase(int32_t phase) override;
    void AnimatePhase(int32_t phase, int32_t t) override;
    int Close() override;
};

// Kind 3: a unit's leader escapes (p0 unit index).
class CBtlDirectionTettai : public CBtlPhasedDirection {
public:
    CBtlDirectionTettai();
    void Start(const DirectionRequest& request) override;
    int Step(uint32_t elapsedMs) override;
    void Finish() override;
    void Skip() override;
    int IsSkippable() override { return 1; }

    int32_t m_unitIndex = -1;
    CUnitFormation* m_unit = nullptr;
    // The 1500-pixel canvas the band's picture scrolls in; the band shows its first m_bandWidth.
    CImageSprite* m_band = nullptr;
    int32_t m_bandWidth = 1280;
    int32_t m_bandOffset = 0;

protected:
    int EnterPhase(int32_t phase) override;
    void AnimatePhase(int32_t phase, int32_t t) override;
    int Close() override;

private:
    void DrawBand(int offset);
    void ReleasePictures();
};

// Where the unit's leader stands on the battle screen, with his depth there.
ScreenPlace GetLeaderScreenPlace(const CUnitFormation& unit);
