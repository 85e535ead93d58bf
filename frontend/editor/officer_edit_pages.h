#pragma once

#include <cstdint>

#include "blit/rect.h"
#include "ui/sprite/image_sprite.h"
#include "ui/view/view.h"
#include "ui/widget/ime_input.h"
#include "ui/widget/str_button.h"

namespace ovgl {
class IMemoryAllocator;
}

class CPerson;

// Control offsets from a page's id base, the same the host dialog dispatches on.
enum : int32_t {
    kEditAutoSet = 0x1200,
    kEditFaceButton = 0x1201,
    kEditPersonalityButton = 0x1202,
    kEditAbilityButton = 0x1203,
    kEditBirthDeathButton = 0x1300,
    kEditAgeView = 0x1300,
    kEditFieldFirst = 0x1400, // surname, given name, reading, style name, style reading
    kEditBiography = 0x1500,
    kFaceSlotFirst = 0x1000,
    kFacePageFirst = 0x1100,
    kFaceGroupButton = 0x1200,
};

// The name step of the automatic setting alone.
void PickRandomOfficerName(CPerson* officer);
// The whole automatic setting: name, face and voice by sex, troop type, tactic, skills, abilities,
// bravery and duty.
void AutoSetOfficer(CPerson* officer);
// The editor pages' text labels and text buttons, in one look.
void DrawEditText(CFontSprite& sprite, const char* text, int alignment = 0);
void MakeEditButton(CQorvuStrButton& button, ovgl::IMemoryAllocator* allocator, int32_t id, uint32_t priority,
                    CView* parent, const Rect& rect, const char* caption);
// The six lines of the age panel for a pair of years: "%d年  %s  %d歳" or "%d年  %s  ----".
void FormatAgeLine(char* out, int size, int period, int birth, int death);

// The small panel that tells, for a pair of birth and death years, the officer's age in the first
// year of each of the six periods, so the user sees in which periods he lives.
class CPersonAgeView : public CView {
public:
    static constexpr int kLineCount = 6;

    CPersonAgeView() = default;
    ~CPersonAgeView() override;

    void Create(const Rect& rect, ovgl::IMemoryAllocator* allocator, int32_t id, uint32_t priority, CView* parent);
    void ReleaseSprite() override;
    void SetVisible(int flag) override;
    int AttachSprites() override;
    void SetYears(int birth, int death);
    // The panel and its lines onto another surface, offset by (x, y); for pages that slide.
    void RenderTo(CQorvuSurface* destination, int x, int y) const;
    const CFontSprite& GetLine(int n) const { return m_lines[n]; }

private:
    ovgl::IMemoryAllocator* m_viewAllocator = nullptr;
    CImageSprite m_frame;
    CFontSprite m_lines[kLineCount];
    bool m_built = false;
};

// The main page of the new-officer edit dialog: the names typed in place, the officer's values,
// the portrait, the automatic setting and the face-page button. It always shows the edit manager's
// current person.
class CPersonEditView : public CView {
public:
    static constexpr int kFieldCount = 5;
    static constexpr int kLabelCount = 22;

    CPersonEditView() = default;
    ~CPersonEditView() override;

    void Create(ovgl::IMemoryAllocator* allocator, int32_t idBase, uint32_t priority, CView* parent, const Rect& rect);
    void ReleaseSprite() override;
    void SetVisible(int flag) override;
    void OnEvent(ViewEvent& event) override;
    int AttachSprites() override;
    void Refresh() override;
    void Animate(float seconds) override;
    void AutoSet();
    void KillTextFocus();
    CIMEInput* GetField(int n) { return n >= 0 && n < kFieldCount ? &m_fields[n] : nullptr; }
    int32_t GetLastClickedId() const { return m_lastClicked; }
    const CQorvuStrButton& GetPersonalityButton() const { return m_personalityButton; }
    const CQorvuStrButton& GetAbilityButton() const { return m_abilityButton; }
    const CQorvuStrButton& GetBirthDeathButton() const { return m_birthDeathButton; }

private:
    void SetLabel(int n, const char* text);

    ovgl::IMemoryAllocator* m_pageAllocator = nullptr;
    int32_t m_idBase = 0;
    CIMEInput m_fields[kFieldCount];
    CIMEInput m_biography;
    CFontSprite m_captions[kLabelCount];
    CFontSprite m_values[kLabelCount];
    CImageSprite m_portrait;
    CImageSprite m_backdrop;
    CQorvuStrButton m_autoButton;
    CQorvuStrButton m_faceButton;
    CQorvuStrButton m_personalityButton;
    CQorvuStrButton m_abilityButton;
    CQorvuStrButton m_birthDeathButton;
    CPersonAgeView m_ageView;
    int32_t m_lastClicked = -1;
    int32_t m_portraitPending = -1; // a face the cache is still loading
    bool m_built = false;
};

// The face page: the usable faces in 18 groups of up to 100, ten at a time; hovering previews a
// face, clicking assigns it.
class CFaceEditView : public CView {
public:
    static constexpr int kGroupCount = 18;
    static constexpr int kSlotsPerGroup = 100;
    static constexpr int kSlotsPerPage = 10;

    explicit CFaceEditView(CPerson* target = nullptr) : m_target(target) {}
    ~CFaceEditView() override;

    void Create(ovgl::IMemoryAllocator* allocator, int32_t idBase, uint32_t priority, CView* parent, const Rect& rect);
    void ReleaseSprite() override;
    void SetVisible(int flag) override;
    void OnEvent(ViewEvent& event) override;
    int AttachSprites() override;
    void Refresh() override;
    void Animate(float seconds) override;
    void SetTarget(CPerson* target) { m_target = target; }
    void ResetToTarget();
    void Apply();
    void FillFaceTable();
    void Locate();
    void UpdatePageFlags();
    int GetSlotFace(int k) const;
    static const char* GetGroupName(int group);

    CPerson* m_target = nullptr;
    int32_t m_changed = 0;
    int32_t m_preview = 0;
    int32_t m_group = 0;
    int32_t m_page = 0;
    int32_t m_groupFlags[kGroupCount] = {};
    int32_t m_pageFlags[kSlotsPerPage] = {};
    int32_t m_faces[kGroupCount * kSlotsPerGroup] = {};

private:
    void DrawSlot(int k);
    void DrawPreview();

    int32_t m_previewPending = -1;
    int32_t m_slotPending[kSlotsPerPage] = {};

    ovgl::IMemoryAllocator* m_pageAllocator = nullptr;
    int32_t m_idBase = 0;
    CImageSprite m_backdrop;
    CImageSprite m_portrait;
    CFontSprite m_names[kSlotsPerPage];
    CFontSprite m_groupCaption;
    CQorvuStrButton m_slots[kSlotsPerPage];
    CQorvuStrButton m_pages[kSlotsPerPage];
    CQorvuStrButton m_groupButton;
    bool m_built = false;
};
