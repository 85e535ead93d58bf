#pragma once

#include <cstdint>

#include "info/pick_state.h"
#include "online/scenes/deck_candidates.h"
#include "online/scenes/online_base_view.h"

class CImageSprite;
class CFontSprite;
class CParamView2;
class CPullDownButton;
class CQorvuButton;
class CQorvuNarButton;
class CQorvuSurface;
class CNetUserCardImageListCtrl;
class COnlineSceneDeckEdit;
class COnlineMainManager;

// One slot of the deck: the card as a large button, a remove button, the three abilities and the
// tactic. It holds no deck data: it draws the scene's slot card it is bound to.
class CDeckEditPersonView : public CView {
public:
    static constexpr int kWidth = 168, kHeight = 356;
    ~CDeckEditPersonView() override;

    void Create(ovgl::IMemoryAllocator* allocator, int32_t id, uint32_t priority, CView* parent, int32_t x, int32_t y);
    void BindSlot(int32_t* slot, COnlineSceneDeckEdit* owner);
    void Refresh(int enabled);
    void ReleaseSprite() override;
    void SetVisible(int flag) override;
    void OnEvent(ViewEvent& event) override;
    void OnMouseLeave() override;
    void ShowNarration(const char* text) override;
    int AttachSprites() override;
    int DetachSprites() override;
    // The card's skills beside the picture and its tactic above the label, for the cursor given; a
    // cursor off the part, an empty slot (or a card without skills) hides the balloon.
    void ShowSkillBalloon(FieldPoint cursor);
    void ShowTacticBalloon(FieldPoint cursor);

    int32_t SlotCard() const { return m_slot != nullptr ? *m_slot : -1; }

    CQorvuSurface* m_states[6] = {};
    CQorvuNarButton* m_buttons[2] = {}; // 0 the card, 1 remove
    CParamView2* m_abilities[3] = {};
    CImageSprite* m_tactic = nullptr;
    CFontSprite* m_tacticText = nullptr;
    CView* m_tacticHover = nullptr; // the tactic label's hover target, id own id + 256
    int32_t* m_slot = nullptr;
    COnlineSceneDeckEdit* m_owner = nullptr;
    int m_setHeld = 0;

private:
    void SetCardPicture(int32_t card);
    void ShowAbilities();
    void DrawTacticLabel();
};

// The card picker for one slot: the candidates as a strip of large cards, three filters and a sort key,
// and the detailed list over the same cards.
class CDeckEditSelectCardView : public CView {
public:
    static constexpr int32_t kViewId = 0x202020;
    static constexpr int32_t kPullDownId = 0x500000, kListButtonId = 0x800000;
    ~CDeckEditSelectCardView() override;

    void Create(COnlineSceneDeckEdit* owner, ovgl::IMemoryAllocator* allocator, PickItem* items);
    void Reset();
    void SetList(int count, CDeckEditPersonView* slotView);
    void Rebuild();
    void ShowTotalCost(int total);
    void ReleaseSprite() override;
    void SetVisible(int flag) override;
    void SetInputEnabled(int flag) override;
    int AttachSprites() override;
    int DetachSprites() override;
    void OnEvent(ViewEvent& event) override;
    // Row r of pull-down n applied to the settings (the list rebuilt); -1 for no choice.
    void ApplyPullDownRow(int n, int row);
    void TakePickedCard();

    COnlineSceneDeckEdit* m_owner = nullptr;
    CNetUserCardImageListCtrl* m_list = nullptr;
    PickItem* m_items = nullptr;
    int32_t m_count = -1;
    CDeckEditPersonView* m_slotView = nullptr;
    CParamView2* m_labels[3] = {}; // total cost, filter, sort
    CImageSprite* m_decorations[2] = {};
    PickerSettings m_settings;
    CPullDownButton* m_pullDowns[4] = {};
    CQorvuNarButton* m_listButton = nullptr;

private:
    void ChoosePullDown(int n);
    void OpenDetailedList();
};

// The deck's six slots filled from the card collection and saved to the service.
class COnlineSceneDeckEdit : public COnlineBaseView {
public:
    static constexpr int32_t kWholeDeckButtonId = 0x400000;
    static constexpr int32_t kSlotViewId = 0x40000;

    COnlineSceneDeckEdit();
    ~COnlineSceneDeckEdit() override;

    void Open() override;
    void Close() override;
    void OnDecide() override;
    void OnBack() override;
    void Redraw() override;
    void OnEvent(ViewEvent& event) override;
    void SetVisible(int flag) override;
    int AttachSprites() override;
    int DetachSprites() override;
    void SetEntryMode(int32_t mode) { m_entryMode = mode; }

    void OpenSlotPicker(CDeckEditPersonView* slotView);
    void ClosePicker();
    void ClearSlot(int32_t* slot);
    void PickWholeDeck();
    void SetDeckViewsShown(int flag);
    void ShowTotalCost(int total, CParamView2* view) const;
    int32_t CostLimit() const;
    // The card list's cost panel: mode 0 the ticked cards' sum, 1 the deck's total, against the limit.
    void SetCardListCost(PickState& state, int costMode) const;

    // Service calls, questions and the selection lists; a test replaces them.
    virtual int LoadDeckFromService();
    virtual int SaveDeckToService(const uint8_t* block48);
    virtual int AskSave(int messageId);
    // The selection list over the items: the chosen index, the count for an empty choice, or < 0.
    virtual int RunCardList(int count, int maximum, int costMode);

    // 0 valid, else the message of the first rule that fails.
    int ValidationMessage() const;
    void RecalcTotals();
    void BuildSaveBlock(uint8_t* block48) const;

    CView* m_container = nullptr;
    CParamView2* m_totals[3] = {};
    CDeckEditPersonView* m_slotViews[kDeckSlotCount] = {};
    DeckCandidateScene m_scene; // the slot cards (user-card indexes, -1 empty) and the items
    int32_t m_entryMode = -1;
    int32_t m_owned = 0;
    int32_t m_totalCost = 0;
    int32_t m_totalTroops = 0;
    CDeckEditSelectCardView* m_picker = nullptr;
    PickItem m_items[kDeckCandidateCapacity];
    CQorvuNarButton* m_wholeDeckButton = nullptr;
    int32_t m_pickerMode = 0;
    int m_loaded = 0;

private:
    void LoadDeck();
    void Validate();
    void SetDriverButtonsShown(int decide, int back, int title);
};
