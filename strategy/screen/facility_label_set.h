#pragma once

#include <cstdint>

#include "blit/rect.h"
#include "ui/sprite/sprite.h"
#include "ui/view/field.h"

namespace ovgl {
class IMemoryAllocator;
}

class CQorvuButton;
class CQorvuSurface;
class CView;

constexpr int kFacilityLabelCount = 12;
constexpr uint32_t kFacilityButtonPriority = 2148;
constexpr uint32_t kFacilityLabelPriority = kFacilityButtonPriority + 10;

// The panel face last drawn at a position.
enum FacilityPanelType : int {
    kPanelEmptyOrSite = 0,
    kPanelIdleWorkshop = 1,   // kind 3
    kPanelIdleOwnCommand = 2, // kinds 5 and 6
    kPanelIdleOther = 3,
    kPanelBusy = 4,
    kPanelNone = 7,
};

// The city screen's facility buttons: one picture button per facility slot with its four looks
// composed into a 440 x 72 sheet, and a label above it carrying the level digit and the progress
// of an upgrade. Faces are drawn only when the screen refreshes; the buttons then switch columns.
class FacilityLabelSet {
public:
    FacilityLabelSet();
    ~FacilityLabelSet();
    FacilityLabelSet(const FacilityLabelSet&) = delete;
    FacilityLabelSet& operator=(const FacilityLabelSet&) = delete;

    // At most 12 positions; 0 at the first failed allocation (Release frees what was made).
    int Create(ovgl::IMemoryAllocator* allocator, int count);
    void Release();
    // The buttons into the screen's children (by priority) and the labels into the top screen.
    void AttachButtons(CView* screen);
    void DetachButtons(CView* screen);

    // Each ignores a position outside 0..count-1.
    void SetSlot(int i, int slot);
    void Show(int i, int on);
    void SetEnabled(int i, int on);
    void SetPriority(int i, uint32_t priority);
    // The button stands 12 pixels above the point; the label 50 (at 1920 wide) above the button.
    void Place(int i, int32_t x, int32_t y);
    FieldPoint GetButtonPos(int i) const;
    Rect GetButtonRect(int i) const; // button 0's for a position out of range

    // Faces of the facility in slot i's house; nothing when the slot names none.
    void DrawEmptyPanel(int i);
    void DrawConstructionPanel(int i);
    // The recorded type follows the kind: 1 workshop, 2 research or talent office, 3 other.
    void DrawIdlePanel(int i, int digits, int skills, int noWindow);
    void DrawBusyPanel(int i, int digits, int skills, int noWindow, int officerId, int workCounter);
    void DrawUpgradeProgress(int i);

    int GetCount() const { return m_count; }
    CQorvuButton* GetButton(int i) const { return InRange(i) ? m_buttons[i] : nullptr; }
    int GetSlot(int i) const { return InRange(i) ? m_slots[i] : -1; }
    int GetPanelType(int i) const { return InRange(i) ? m_panelTypes[i] : kPanelNone; }
    const CQorvuSprite& GetLabelSprite(int i) const { return m_labels[i]; }
    CQorvuSurface* GetLabelSurface(int i) const { return InRange(i) ? m_labelSurfaces[i] : nullptr; }
    CQorvuSurface* GetPanelSheet(int i) const { return InRange(i) ? m_sheets[i] : nullptr; }
    FieldPoint GetLabelOffset() const { return m_labelOffset; }
    ovgl::IMemoryAllocator* GetAllocator() const { return m_allocator; }

    int m_hovered = -1; // the facility button under the pointer

private:
    bool InRange(int i) const { return i >= 0 && i < m_count && i < kFacilityLabelCount; }
    void DrawFace(int i, int face, int type, int digits, int skills, int noWindow, int officerId, int workCounter);

    CQorvuSprite m_labels[kFacilityLabelCount];
    CQorvuButton* m_buttons[kFacilityLabelCount] = {};
    CQorvuSurface* m_labelSurfaces[kFacilityLabelCount] = {};
    CQorvuSurface* m_sheets[kFacilityLabelCount] = {};
    int m_panelTypes[kFacilityLabelCount];
    FieldPoint m_places[kFacilityLabelCount] = {};
    int m_slots[kFacilityLabelCount];
    int m_count = 0;
    FieldPoint m_labelOffset{};
    ovgl::IMemoryAllocator* m_allocator = nullptr;
    bool m_holdsImageSet = false;
};
