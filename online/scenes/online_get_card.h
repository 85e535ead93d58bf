#pragma once

#include <cstdint>

#include "online/scenes/online_base_view.h"
#include "ui/view/field.h"

class CImageSprite;
class CParamView2;
class CQorvuStrNarButton;
class CQorvuScreenEffect;

// The reveal of one new officer card: the card turns up out of light, a banner and four sparkles fly
// in. 7833 ms long; a click or a key after 2833 ms ends it early.
class COnlineGetCardAnime : public CView {
public:
    static constexpr int kSprites = 8;
    static constexpr Size kCardSize{256, 360};
    static constexpr int32_t kLengthMs = 7833, kSkippableMs = 2833;

    ~COnlineGetCardAnime() override;
    void Setup(const FieldPoint& position, int cardId, uint32_t priority, ovgl::IMemoryAllocator* allocator, int dim);
    virtual void Start();
    virtual void Stop();
    // 1 while it runs, 0 once it has ended (or was skipped).
    int Step();
    // Restarts the clock (the fusion shows the reveal after its own part).
    void RestartClock()
    {
        m_startTime = Now();
        m_elapsed = m_previousElapsed = 0;
    }
    void SetVisible(int flag) override;
    int AttachSprites() override;
    int DetachSprites() override;

    // The clock and the skip test; tests replace them.
    virtual uint32_t Now() const;
    virtual int SkipPressed() const;
    virtual void PlaySound(int id);

    FieldPoint m_position{0, 0};
    int32_t m_cardId = -1;
    int32_t m_dim = 0;
    int32_t m_stopped = 0;
    uint32_t m_startTime = 0;
    int32_t m_elapsed = 0, m_previousElapsed = 0;
    CImageSprite* m_sprites[kSprites] = {};
    CQorvuScreenEffect* m_effect = nullptr;
    bool m_started = false;

private:
    void DrawBanner(int scalePercent);
};

// Centred on the screen, above everything, the screen dimmed; returns when the reveal has ended.
void PlayGetCardAnime(int cardId, ovgl::IMemoryAllocator* allocator);

// The scene that hands the user a new officer card: one to three ways to draw one, each paid with an
// item spent through the service, then the reveal of the card that came.
class COnlineGetCardView : public COnlineBaseView {
public:
    static constexpr int kSlots = 3;
    struct Slot {
        CView* view = nullptr;
        CParamView2* labels[2] = {};
        CQorvuStrNarButton* button = nullptr;
        CImageSprite* picturePanel = nullptr;
        CImageSprite* textPanel = nullptr;
    };

    COnlineGetCardView();
    ~COnlineGetCardView() override;

    void SetMode(int mode) { m_mode = mode; }
    int GetMode() const { return m_mode; }
    int IsSlotShown(int slot) const;
    int IsSlotEnabled(int slot) const;
    int SlotCount() const;
    // The item number offered in a slot (-1 for none) and the slot's x in the container.
    int SlotItem(int slot) const;
    int SlotX(int slot) const;

    void Open() override;
    void Close() override;
    void OnEvent(ViewEvent& event) override;
    void SetVisible(int flag) override;
    int AttachSprites() override;
    int DetachSprites() override;
    // 1 when the slot's item was spent (or the spend failed and the driver aborts), 0 when declined.
    int ChooseSlot(int slot);
    int ButtonId(int slot) const { return m_id + 100 + slot; }

    // The question and the reveal; tests replace them.
    virtual int AskYesNoText(const char* text);
    virtual void PlayReveal(int cardId);

    CView* m_container = nullptr;
    Slot m_slots[kSlots];
    int32_t m_mode = 0;

private:
    void BuildSlot(int slot);
    void UpdateButtons();
};

// The card the last spent item brought (the first word of the store's item result); -1 when none
// or not a card of the master table.
int32_t GetSpentItemCard();
