#pragma once

#include <cstdint>

#include "battle/stage/battle_button.h"
#include "battle/stage/battle_move_window.h"
#include "battle/stage/unit_slot.h"
#include "ui/image/number_display.h"
#include "ui/sprite/image_sprite.h"
#include "ui/widget/bar_with_number.h"

// The battle's status panel in the upper left: both armies' names and total troops, their reserves,
// the time left, and the pause and speed controls (mode 0 only).
class CBtlTotalInfoWindow : public CBtlMoveWindow {
public:
    static constexpr int32_t kFrameImage = 2760;
    static constexpr int32_t kOtherModeFrameImage = 2832;
    static constexpr int32_t kSpeedStateId = 0x10000;
    static constexpr int32_t kFasterId = 0x10001;
    static constexpr int32_t kSlowerId = 0x10002;
    static constexpr int32_t kPauseId = 0x10003;
    static constexpr int32_t kPulseMaximum = 500;

    CBtlTotalInfoWindow();
    ~CBtlTotalInfoWindow() override;

    // 0 when a pointer or the allocator is missing or a part cannot be made.
    int Setup(const FieldPoint& position, const int32_t* viewingReserve, const int32_t* otherReserve,
              const int32_t* viewingTotal, const int32_t* otherTotal, const int32_t* timeLeft,
              ovgl::IMemoryAllocator* allocator);
    void ReleaseSprite() override;
    void SetVisible(int flag) override;
    void OnEvent(ViewEvent& event) override;
    void Update(uint32_t frameTime) override;
    void SetWindowPriority(uint32_t priority) override;
    void RefreshSpeedButtons();

    int IsBuilt() const { return m_allocator != nullptr ? 1 : 0; }
    CBtlButton* GetSpeedStateButton(int state) { return m_speedStates[state]; }
    CBtlButton* GetFasterButton() { return m_faster; }
    CBtlButton* GetSlowerButton() { return m_slower; }
    CBtlButton* GetPauseButton(int paused) { return paused != 0 ? m_resume : m_pause; }
    const NumberDisplay& TimeNumber() const { return m_numbers[2]; }
    const NumberDisplay& ReserveNumber(int viewing) const { return m_numbers[viewing != 0 ? 0 : 1]; }
    CBarWithNumber& Gauge(int viewing) { return m_gauges[viewing != 0 ? 0 : 1]; }
    int32_t GaugeMaximum() const { return m_maximum; }
    // 16..64: the red and green of an attacked side's reserve number.
    static int AttackPulseLevel(const PulseCounter& pulse);

private:
    void DrawArmyNames();
    void ReleaseButtons();

    CQorvuSurface* m_nameSurfaces[2] = {};
    CQorvuSprite m_nameSprites[2];
    CBarWithNumber m_gauges[2];
    NumberDisplay m_numbers[3];
    int32_t m_numberShown[3] = {};
    CBtlButton* m_speedStates[4] = {};
    CBtlButton* m_faster = nullptr;
    CBtlButton* m_slower = nullptr;
    CBtlButton* m_resume = nullptr;
    CBtlButton* m_pause = nullptr;
    const int32_t* m_values[5] = {};
    int32_t m_maximum = 1;
    PulseCounter m_pulses[2];
    int32_t m_mode = 0;
};

CBtlTotalInfoWindow* GetBattleTotalWindow();
// At (mx, my), the command windows' margins.
FieldPoint GetTotalWindowPosition(int w, int h);
