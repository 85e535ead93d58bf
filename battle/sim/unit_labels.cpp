/*
 * Shows one unit's label as three sprites: plate, type icon and number. Build creates them hidden,
 * and Update places, tints and shows them from the leader's screen anchor each time it is called.
 * The label keeps only a pointer to the unit, so the unit must stay valid until Release or the
 * next Build.
 */
#include "battle/sim/unit_labels.h"

#include <algorithm>

#include "battle/sim/battle_hud.h"
#include "battle/sim/battle_state.h"
#include "battle/sim/unit_formation.h"
#include "ui/draw/draw_utils.h"
#include "ui/sprite/sprite_manager.h"

namespace {

constexpr FieldPoint kFromLeader{-16, -78};
constexpr FieldPoint kPlateFromLabel{-30, 10};
constexpr FieldPoint kIconOnPlate{6, 10};
constexpr FieldPoint kNumberOnPlate{30, 12};
constexpr Size kNumberSize{70, 20};
constexpr uint32_t kRedTint = 0x40402D2Du;      // troops below a quarter of the unit's maximum
constexpr uint32_t kSelectedTint = 0x40585858u; // a selected unit's plate is lit

FieldPoint Add(FieldPoint a, FieldPoint b)
{
    return FieldPoint{a.x + b.x, a.y + b.y};
}

} // namespace

int UnitLabelNumber(const CUnitFormation& u)
{
    if (u.IsLeaderOnly()) {
        return std::max(1, u.morale / 10);
    }
    return std::max(0, int(u.troops));
}

int CUnitLabel::Build(CUnitFormation& u, ovgl::IMemoryAllocator* allocator)
{
    Release();
    m_unit = &u;
    // Each run of eight slots shares one category: slot 19 reads entry 2. The clamp keeps the
    // plate image within its four pictures.
    const int colour = std::clamp(int(GetBattleState()->armyCategories[(u.slot >> 3) & 3]), 0, 3);
    // Only the plate is essential: without it Build undoes everything and returns 0, while a
    // missing icon or number just stays hidden in Update.
    if (m_plate.CreateFromImage(FieldPoint{}, kLabelPriority, kLabelPlateImage + colour, nullptr, allocator) == 0 ||
        AddSpriteToTopScreen(&m_plate) == 0) {
        Release();
        return 0;
    }
    const int icon = GetUnitMarkerImage(colour, std::clamp(int(u.unitType), 0, 3), 0);
    if (icon >= 0 && m_icon.CreateFromImage(FieldPoint{}, kLabelPriority + 1, icon, nullptr, allocator) != 0) {
        AddSpriteToTopScreen(&m_icon);
    }
    if (m_troops.Create(allocator, FieldPoint{}, kLabelPriority + 1, kNumberSize, nullptr) != 0) {
        AddSpriteToTopScreen(&m_troops);
    }
    m_plate.SetVisible(0);
    m_icon.SetVisible(0);
    m_troops.SetVisible(0);
    return 1;
}

void CUnitLabel::Release()
{
    m_plate.Release();
    m_icon.Release();
    m_troops.Release();
    m_unit = nullptr;
    // No label number is negative, so -1 makes the first visible Update draw the digits.
    m_number = -1;
}

Rect CUnitLabel::GetPlateRect() const
{
    const FieldPoint p = Add(m_position, kPlateFromLabel);
    return Rect{p.x, p.y, kLabelWidth, kLabelHeight};
}

void CUnitLabel::Update(FieldPoint leaderAnchor, bool shown)
{
    if (m_unit == nullptr) {
        return;
    }
    const CUnitFormation& u = *m_unit;
    const bool visible = shown && u.alpha > 0 && (u.flags & kUnitGoneMask) == 0;
    m_plate.SetVisible(visible ? 1 : 0);
    m_icon.SetVisible(visible && m_icon.m_desc.source != nullptr ? 1 : 0);
    m_troops.SetVisible(visible && m_troops.GetOwnSurface() != nullptr ? 1 : 0);
    // While hidden, the position and the plate rectangle keep their last shown values.
    if (!visible) {
        return;
    }
    // An anchor at (100, 200) puts the label at (84, 122), the plate at (54, 132), the icon at
    // (60, 142) and the number at (84, 144).
    m_position = Add(leaderAnchor, kFromLeader);
    const FieldPoint plate = Add(m_position, kPlateFromLabel);
    m_plate.Move(plate);
    m_plate.SetAlpha(u.alpha);
    m_plate.m_desc.tint = (u.interfaceFlags & kUiSelected) != 0 ? kSelectedTint : kNeutralTint;
    m_icon.Move(Add(plate, kIconOnPlate));
    m_icon.SetAlpha(u.alpha);
    m_troops.Move(Add(plate, kNumberOnPlate));
    m_troops.SetAlpha(u.alpha);
    const int number = UnitLabelNumber(u);
    if (number != m_number && m_troops.GetOwnSurface() != nullptr) {
        m_number = number;
        DrawSpriteNumber(number, &m_troops, SpriteTextSpec{});
    }
    // Strictly below a quarter: of 1000 men, 249 turn red and 250 do not. The 64-bit product
    // cannot overflow.
    const bool low = !u.IsLeaderOnly() && int64_t(u.troops) * 4 < int64_t(u.maximumTroops);
    m_troops.m_desc.tint = low ? kRedTint : kNeutralTint;
}
