#pragma once

#include <cstdint>

#include "ui/image/number_display.h"
#include "ui/sprite/image_sprite.h"
#include "ui/view/view.h"

class CUnitFormation;
class IBtlFocusableObj;
class CQorvuSurface;

// The card of one battle unit the scene shows under the cursor: its leader, status, war values,
// tactic, battle skills and the target of what it does.
class CBtlUnitFocusWindow : public CView {
public:
    static constexpr int32_t kViewId = 0x40000;
    static constexpr uint32_t kPriority = 0x2FF01;
    static constexpr int kImageSet = 135;
    static constexpr int kWidth = 196;
    static constexpr int kFullHeight = 186;
    static constexpr int kCompactHeight = 150;
    static constexpr int kStatusIcons = 5;
    static constexpr int kNumbers = 7;
    static constexpr int kSkillIcons = 10;
    static constexpr int kValueCap = 999;

    CBtlUnitFocusWindow();
    ~CBtlUnitFocusWindow() override;

    // 0 without an allocator or when the card sprite cannot be made.
    int Setup(ovgl::IMemoryAllocator* allocator);
    void ReleaseSprite() override;
    void SetVisible(int flag) override;
    // Nothing for a unit whose leader is no person.
    void ShowUnit(CUnitFormation* unit, const FieldPoint& position, int compact);
    int GetSize(Size* out) const;
    void SetPosition(int32_t x, int32_t y) { MoveXY(x, y); }

    int IsBuilt() const { return m_allocator != nullptr ? 1 : 0; }
    int ShownIconCount() const;
    int IconImage(int k) const { return m_iconImage[k]; }
    // What the numbers were last given (the shown values, capped).
    int ShownValue(int k) const { return m_values[k]; }
    uint32_t ValueTint(int k) const { return m_tints[k]; }
    int RedrawCount() const { return m_redraws; }
    const CUnitFormation* LastUnit() const { return m_lastUnit; }
    CQorvuSurface* TacticNameSurface() { return m_tacticName.GetOwnSurface(); }
    // The text a target gives the card's target field; empty for none.
    static void FormatTargetName(const IBtlFocusableObj* target, char* out, int capacity);
    static uint32_t TintFor(int amount);

private:
    void DrawCards();
    void RefreshStatusIcons(const CUnitFormation& u);
    void RefreshValues(const CUnitFormation& u);
    void ShowTacticAndSkills(const CUnitFormation& u);
    void DrawText(CImageSprite& field, const char* text);
    void LayOut(int compact);

    CImageSprite m_card;
    CImageSprite m_icons[kStatusIcons];
    NumberDisplay m_numbers[kNumbers];
    CImageSprite m_tacticName;
    CImageSprite m_tacticDescription;
    CImageSprite m_skills[kSkillIcons];
    CImageSprite m_leaderName;
    CImageSprite m_targetName;
    CQorvuSurface* m_compactCard = nullptr;
    CQorvuSurface* m_fullCard = nullptr;
    int32_t m_iconShown[kStatusIcons] = {};
    int32_t m_iconImage[kStatusIcons] = {-1, -1, -1, -1, -1};
    int32_t m_values[kNumbers] = {};
    uint32_t m_tints[kNumbers] = {};
    CUnitFormation* m_lastUnit = nullptr;
    const IBtlFocusableObj* m_lastTarget = nullptr;
    int32_t m_compact = 0;
    int32_t m_setHeld = 0; // one bit per picture set taken
    int32_t m_redraws = 0;
};

CBtlUnitFocusWindow* GetBattleFocusWindow();
