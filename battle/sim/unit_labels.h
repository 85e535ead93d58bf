#pragma once

#include <cstdint>

#include "blit/rect.h"
#include "ui/sprite/image_sprite.h"

namespace ovgl {
class IMemoryAllocator;
}
class CUnitFormation;

constexpr int kLabelPlateImage = 2819; // by side colour 0, 1, 2, other: 2819..2822
constexpr int kLabelWidth = 106;
constexpr int kLabelHeight = 40;
constexpr uint32_t kLabelPriority = 0x480; // over the figures and banners, under the battle windows

// The plate floating over a unit: its side's colour, its type icon and its troops (a leader alone
// shows his morale in tenths instead). It stands where the leader is, above his banner.
class CUnitLabel {
public:
    CUnitLabel() = default;
    ~CUnitLabel() { Release(); }
    CUnitLabel(const CUnitLabel&) = delete;
    CUnitLabel& operator=(const CUnitLabel&) = delete;

    // 0 when a picture is missing or the sprites cannot be made.
    int Build(CUnitFormation& unit, ovgl::IMemoryAllocator* allocator);
    void Release();
    // The label over the leader's screen anchor, at the unit's alpha; hidden while the unit is not
    // shown to the player.
    void Update(FieldPoint leaderAnchor, bool shown);

    // Target position: (x - 16, y - 78) of the leader; the plate starts 30 left of it and 10 below.
    FieldPoint GetPosition() const { return m_position; }
    Rect GetPlateRect() const;
    bool IsShown() const { return m_plate.IsVisible(); }
    // The number the plate shows now.
    int GetShownNumber() const { return m_number; }

private:
    CUnitFormation* m_unit = nullptr;
    CImageSprite m_plate;
    CImageSprite m_icon;
    CFontSprite m_troops;
    FieldPoint m_position{};
    int32_t m_number = -1;
};

// The number a unit's label shows: its troops, or for a leader alone his morale / 10, at least 1.
int UnitLabelNumber(const CUnitFormation& unit);
