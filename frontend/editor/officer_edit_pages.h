#pragma once

#include <cstdint>
#include <vector>

#include "blit/rect.h"
#include "info/pick_state.h"
#include "ui/sprite/image_sprite.h"
#include "ui/view/view.h"
#include "ui/widget/group_button.h"
#include "ui/widget/ime_input.h"
#include "ui/widget/marker_view.h"
#include "ui/widget/pull_down.h"
#include "ui/widget/str_button.h"

namespace ovgl {
class IMemoryAllocator;
}

class CPerson;

// Control offsets from a page's id base, the same the host dialog dispatches on.
enum : int32_t {
    kEditTabFirst = 0x1000, // basic, kin, biography
    kEditAutoSet = 0x1200,
    kEditFaceButton = 0x1201,
    kEditPersonalityButton = 0x1202,
    kEditAbilityButton = 0x1203,
    kEditDomesticSkills = 0x1204,
    kEditBattleSkills = 0x1205,
    kEditTacticButton = 0x1206,
    kEditBirthDeathButton = 0x1300,
    kEditKinFirst = 0x1301,   // per link a "変更" (+2k) and a "取消" (+2k+1)
    kEditFieldFirst = 0x1400, // surname, given name, reading, style name, style reading
    kEditBiography = 0x1500,
    kEditTroopRadio = 0x1600,
    kEditAgeView = 1,
    kFaceSlotFirst = 0x1000,
    kFacePageFirst = 0x1100,
    kFaceGroupButton = 0x1200,
};

// The main page's kin links, in button order.
enum EditKinLink : int32_t {
    kKinFather,
    kKinMother,
    kKinSpouse,
    kKinSworn,
    kKinCompatibility,
    kKinLiked,
    kKinDisliked
};
constexpr int kEditKinLinkCount = 7;
// The dialog ids the pickers push while they run: each names the title of its list.
constexpr int32_t kTacticPickDialogId = 69, kSkillPickDialogId = 70;
constexpr int32_t kFirstKinPickDialogId = 71; // one a link, in link order

// The pages' yes/no questions with the message text made; null: the message window asks.
void SetEditQuestion(int (*ask)(int messageId, const char* text));
int AskEditQuestion(int messageId, const char* first = nullptr, const char* second = nullptr);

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

// The main page of the new-officer edit dialog on three tabs: names, values, skills, troop type and
// tactic; birth, death and kin links; the biography. It always shows the edit manager's current
// person and keeps no copy of him.
class CPersonEditView : public CView {
public:
    static constexpr int kFieldCount = 5;
    static constexpr int kBasicLabelCount = 19;
    static constexpr int kKinLabelCount = 11;
    static constexpr int kMarkerCount = 21; // the tactic, then the 20 skills
    static constexpr int kBasicButtonCount = 7;
    static constexpr int kKinButtonCount = 15;
    static constexpr int kTabCount = 3;
    static constexpr int kPickListCount = 5;
    static constexpr int kContentWidth = 1024;
    // The lowest page that holds the tight layout of every tab (tab bar, skill grid, inset).
    static constexpr int kLeastPageHeight = 456;
    static constexpr float kSlideSeconds = 0.4f;

    CPersonEditView() = default;
    ~CPersonEditView() override;

    void Create(ovgl::IMemoryAllocator* allocator, int32_t idBase, uint32_t priority, CView* parent, const Rect& rect);
    void ReleaseSprite() override;
    void SetVisible(int flag) override;
    void OnEvent(ViewEvent& event) override;
    void OnSysKeyDown(const InputMessage& message) override;
    void OnSysKeyUp(const InputMessage& message) override;
    int AttachSprites() override;
    void Refresh() override;
    void Animate(float seconds) override;
    void AutoSet();
    void KillTextFocus();
    bool HasTextFocus() const;
    // The caret of the focused text field moved into view.
    void UpdateFocusCaret();

    void SelectTab(int tab);
    // {0x105, right arrow} steps on, {0x104, left arrow} back.
    void StepTab(uint32_t message, int key);
    int GetTab() const { return m_tab; }
    bool IsSliding() const { return m_slideTime > 0.0f; }
    int GetSlideWindowX() const { return m_slideX; }

    void BuildFatherCandidates();
    void BuildMotherCandidates();
    void BuildSpouseCandidates();
    void BuildSwornBrotherCandidates();
    void BuildCandidates();
    PickItem* GetPickList(int n);
    int GetPickCount(int n) const;
    // The troop type from the radio, asking when the tactic does not suit it.
    void ChangeTroopType();
    void ClearKinLink(int link);

    CIMEInput* GetField(int n) { return n >= 0 && n < kFieldCount ? &m_fields[n] : nullptr; }
    CIMEInput& GetBiographyField() { return m_biography; }
    int32_t GetLastClickedId() const { return m_lastClicked; }
    // The basic button a tap without a control id fell on (its id, -1 for none), once.
    int32_t TakeLastClickedId();
    // True for a click id that names none of the page's controls.
    bool TookClick(int32_t id) const;
    // A click without a control id, at an absolute point.
    void HitTestClick(const FieldPoint& point);
    const CQorvuStrButton& GetFaceButton() const { return m_basicButtons[1]; }
    const CImageSprite& GetPortrait() const { return m_portrait; }
    const CQorvuStrButton& GetPersonalityButton() const { return m_basicButtons[2]; }
    const CQorvuStrButton& GetAbilityButton() const { return m_basicButtons[3]; }
    const CQorvuStrButton& GetBasicButton(int n) const { return m_basicButtons[n]; }
    const CQorvuStrButton& GetBirthDeathButton() const { return m_kinButtons[0]; }
    const CQorvuStrNarButton& GetKinPickButton(int link) const { return m_kinButtons[1 + 2 * link]; }
    const CQorvuStrNarButton& GetKinClearButton(int link) const { return m_kinButtons[2 + 2 * link]; }
    const CQorvuStrButton& GetTabButton(int tab) const { return m_tabs[tab]; }
    CRadioButtonView& GetTroopRadio() { return m_troopRadio; }
    const CMarkerView& GetMarker(int n) const { return m_markers[n]; }
    const CFontSprite& GetKinValue(int n) const { return m_kinValues[n]; }
    const CFontSprite& GetBasicValue(int n) const { return m_basicValues[n]; }
    const char* GetKinValueText(int n) const { return n >= 0 && n < kKinLabelCount ? m_kinTexts[n] : ""; }
    const char* GetBasicValueText(int n) const { return n >= 0 && n < kBasicLabelCount ? m_basicTexts[n] : ""; }

private:
    void SetBasicValue(int n, const char* text);
    void SetKinValue(int n, const char* text);
    void ApplyTabRules();
    void ShowTab(int tab, int flag);
    void RenderTab(int tab, CQorvuSurface* surface, int32_t left);
    void DrawPageSurface(bool sliding);
    void FinishSlide();

    ovgl::IMemoryAllocator* m_pageAllocator = nullptr;
    int32_t m_idBase = 0;
    FieldPoint m_content; // the tabs' area within the page
    int32_t m_contentHeight = 0;
    CIMEInput m_fields[kFieldCount];
    CIMEInput m_biography;
    CFontSprite m_basicCaptions[kBasicLabelCount];
    CFontSprite m_basicValues[kBasicLabelCount];
    CFontSprite m_kinCaptions[kKinLabelCount];
    CFontSprite m_kinValues[kKinLabelCount];
    char m_basicTexts[kBasicLabelCount][64] = {};
    char m_kinTexts[kKinLabelCount][64] = {};
    CImageSprite m_portrait;
    CImageSprite m_backdrop;
    CMarkerView m_markers[kMarkerCount];
    CQorvuStrButton m_basicButtons[kBasicButtonCount];
    CQorvuStrNarButton m_kinButtons[kKinButtonCount];
    CRadioButtonView m_troopRadio;
    CPersonAgeView m_ageView;
    CGroupButton m_tabGroup;
    CQorvuStrButton m_tabs[kTabCount];
    CImageSprite m_pageSprite; // twice the content width while the tabs slide
    int32_t m_tab = 0;
    int32_t m_previousTab = -1;
    float m_slideTime = 0.0f;
    int32_t m_slideStartPending = 0;
    int32_t m_slideEndPending = 0;
    int32_t m_slideX = 0;
    std::vector<PickItem> m_picks[kPickListCount];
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

    static constexpr int32_t kWidth = 1040;
    static constexpr int32_t kHeight = 560;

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
    const CQorvuStrButton& GetSlotButton(int k) const { return m_slots[k]; }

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
