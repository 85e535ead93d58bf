#pragma once

#include <cstdint>

#include "blit/rect.h"
#include "frontend/editor/officer_edit_pages.h"
#include "frontend/startup/startup_base_dialog.h"
#include "info/pick_state.h"
#include "ui/sprite/image_sprite.h"
#include "ui/view/view.h"
#include "ui/widget/pull_down.h"
#include "ui/widget/slider_view.h"
#include "ui/widget/str_button.h"

namespace ovgl {
class IMemoryAllocator;
}

// Control offsets of the sub-pages, from each page's id base.
enum : int32_t {
    kSubPageSliderFirst = 0x1000,
    kSubPageDecide = 0x1100,
    kSubPageBack = 0x1101,
    kSubPagePlay = 0x1102,
    kSubPageRadioFirst = 0x1200,
};

// What the sub-pages share: a framed panel, captions and values, "決定" and "戻る".
class CEditSubPage : public CView {
public:
    ~CEditSubPage() override;

    void ReleaseSprite() override;
    void SetVisible(int flag) override;
    int AttachSprites() override;
    const CFontSprite& GetValueLabel(int n) const { return m_values[n]; }
    const CQorvuStrButton& GetDecideButton() const { return m_decide; }
    const CQorvuStrButton& GetBackButton() const { return m_back; }
    const CFontSprite& GetNote() const { return m_note; }
    const CImageSprite& GetFrame() const { return m_frame; }

protected:
    static constexpr int kMaxRows = 6;

    void CreatePage(ovgl::IMemoryAllocator* allocator, int32_t idBase, uint32_t priority, CView* parent,
                    const Rect& rect, const char* heading);
    void AddRow(int row, const char* caption);
    void SetRowValue(int row, int value);
    // A line of guidance across the page at y, shown and attached with the page's labels.
    void AddNote(int y, const char* text);
    virtual void ReleaseParts() {}

    ovgl::IMemoryAllocator* m_pageAllocator = nullptr;
    int32_t m_idBase = 0;
    CImageSprite m_frame;
    CFontSprite m_heading;
    CFontSprite m_captions[kMaxRows];
    CFontSprite m_values[kMaxRows];
    CFontSprite m_note;
    CQorvuStrButton m_decide;
    CQorvuStrButton m_back;
    bool m_built = false;
};

// The four abilities set with sliders; stored only by "決定".
class CAbilityEditView : public CEditSubPage {
public:
    static constexpr int kAbilityCount = 4;

    ~CAbilityEditView() override;
    void Create(ovgl::IMemoryAllocator* allocator, int32_t idBase, uint32_t priority, CView* parent, const Rect& rect);
    void Load();
    void SetRanges();
    void UpdateDisplays();
    void Apply();
    void OnEvent(ViewEvent& event) override;

    CSliderView m_sliders[kAbilityCount];
    int32_t m_values4[kAbilityCount] = {1, 1, 1, 1};

private:
    void ReleaseParts() override;
};

// Sex, voice, bravery and duty by radio buttons, with a sample of the chosen voice.
class CPersonalityEditView : public CEditSubPage {
public:
    static constexpr int kRadioCount = 4;

    ~CPersonalityEditView() override;
    void Create(ovgl::IMemoryAllocator* allocator, int32_t idBase, uint32_t priority, CView* parent, const Rect& rect);
    void Load();
    void UpdateValues();
    void Apply();
    void OnEvent(ViewEvent& event) override;

    CRadioButtonView m_radios[kRadioCount];
    CQorvuStrButton m_play;
    int32_t m_working[kRadioCount] = {};
    int32_t m_applied = 0;

private:
    void ReleaseParts() override;
};

// Birth year and lifespan; the death year follows. In bulk mode the lifespan cannot move.
class CBirthDeathEditView : public CEditSubPage {
public:
    ~CBirthDeathEditView() override;
    void Create(ovgl::IMemoryAllocator* allocator, int bulk, int32_t idBase, uint32_t priority, CView* parent,
                const Rect& rect);
    void SetBirthRange(int minimum, int maximum);
    void SetRanges();
    void Load();
    void UpdateDisplays();
    bool IsChanged() const;
    void Apply();
    void OnEvent(ViewEvent& event) override;

    CSliderView m_birthSlider;
    CSliderView m_lifeSlider;
    CPersonAgeView m_ageView;
    int32_t m_birth = 135;
    int32_t m_birthMinimum = 135;
    int32_t m_birthMaximum = 250;
    int32_t m_lifespan = 30;
    int32_t m_applied = 0;
    int32_t m_bulk = 0;

private:
    void ReleaseParts() override;
};

// The birth years of several new officers shifted together, measured on the edit manager's current
// person (the reference). Ends 1 when the shift is stored, 0 when left.
class CBirthDeathEditDlg : public CStartupBaseDialog {
public:
    CBirthDeathEditDlg(PickItem* selected, int count);
    ~CBirthDeathEditDlg() override = default;

    void SetVisible(int flag) override;
    void OnEvent(ViewEvent& event) override;
    int AttachSprites() override;
    int DetachSprites() override;
    void Open() override;

    // True when a kin link of a selected officer would break: a father, mother, spouse or sworn
    // brother left out, or an unselected new officer whose father is selected.
    bool WouldBreakKin() const;
    // Every selected officer moved by the reference's change; their kin repaired without a question.
    void ApplyShift();

    PickItem* m_selected = nullptr;
    int m_count = 0;
    CBirthDeathEditView m_page;

private:
    bool IsSelected(int personId) const;
};
