#pragma once

#include <cstdint>

#include "online/scenes/online_base_view.h"

class CImageSprite;
class CFontSprite;
class CParamView2;
class CQorvuButton;
class CQorvuNarButton;
class CQorvuStrButton;
class CGroupButton;
class CQorvuSurface;
struct PickItem;

// The player's card album: every card of the master table has a numbered place; the places of the
// cards obtained at least once show the card's face and name. 18 places a page, 8 pages a set.
class COnlineSceneCollectionView : public COnlineBaseView {
public:
    static constexpr int kSlots = 18, kPages = 8, kSetCards = kSlots * kPages, kSetButtons = 4;
    static constexpr int kCardButtonId = 0x1000, kPageTabId = 0x1100, kSetButtonId = 0x1200;

    COnlineSceneCollectionView();
    ~COnlineSceneCollectionView() override;

    void Open() override;
    void Close() override;
    void OnEvent(ViewEvent& event) override;
    void OnBack() override;
    void SetVisible(int flag) override;
    int AttachSprites() override;
    int DetachSprites() override;
    void ShowCollectionPage();
    // The service's list of obtained cards (1 loaded) and the card details over the obtained cards;
    // a test replaces them.
    virtual int LoadObtainedCards();
    virtual void ShowCardDetails(PickItem* items, int count, int cardId);

    void SetTotal(int32_t total) { m_total = total; }
    int32_t CardAt(int slot) const { return slot + kSlots * (m_page + kPages * m_set); }
    int32_t LastSet() const { return m_total / kSetCards; }

    CView* m_container = nullptr;
    CParamView2* m_count = nullptr;
    CImageSprite* m_plates[kSlots] = {};
    CFontSprite* m_names[kSlots] = {};
    CQorvuButton* m_cards[kSlots] = {};
    CQorvuSurface* m_states[kSlots][6] = {};
    CQorvuStrButton* m_tabs[kPages] = {};
    CGroupButton* m_pageGroup = nullptr;
    CImageSprite* m_pageFrame = nullptr;
    CQorvuNarButton* m_setButtons[kSetButtons] = {};
    int32_t m_page = 0, m_set = 0, m_total = 0;

private:
    void BuildParts();
    void DestroyParts();
    void ChangeSet(int button);
};
