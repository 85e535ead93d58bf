#pragma once

#include <cstdint>

#include "online/scenes/online_get_card.h"
#include "ui/view/view.h"

class CImageSprite;
class CQorvuSurface;

// What the compose scene hands the fusion: two cards flying together and the card they made.
struct FusionRequest {
    ovgl::IMemoryAllocator* allocator = nullptr;
    uint32_t priority = 0;
    int32_t cardA = -1, ax = 0, ay = 0;
    int32_t cardB = -1, bx = 0, by = 0;
    int32_t result = -1;
    CView* fadeView = nullptr; // faded out while the cards fly, or null
};

// The figures the compose scene's experience gauge is drawn with.
struct ExpGaugeValues {
    uint32_t shown, after, levelStart, nextLevel;
    int32_t target;
    uint32_t before, cap;
};
using ExpGaugeDrawer = void (*)(CView* gauge, const ExpGaugeValues& values);

struct ReinforceRequest {
    ovgl::IMemoryAllocator* allocator = nullptr;
    uint32_t priority = 0;
    int32_t target = -1, tx = 0, ty = 0;
    int32_t materials[3] = {-1, -1, -1};
    int32_t mx = 0, my = 0;
    CView* gaugeView = nullptr;
    uint32_t expBefore = 0, expAfter = 0, expCap = 0;
    ExpGaugeDrawer drawGauge = nullptr;
    // The picture of several materials (the compose scene's); null draws the first material.
    CQorvuSurface* materialsPicture = nullptr;
};
void InitReinforceRequest(ReinforceRequest* request);
int CountReinforceMaterials(const ReinforceRequest& request);

// Card levels by experience (1..9) and the experience that begins the next and the current level;
// the threshold index wraps at the top level.
uint32_t NextLevelExp(uint32_t experience);
uint32_t PrevLevelExp(uint32_t experience);

// Both animations run to their end in a loop of their own over the whole screen; the clock and the
// sounds are virtual for tests.
class COnlineCardFusionAnime : public CView {
public:
    static constexpr int kSprites = 4;
    static constexpr Size kCard{144, 220}, kLight{256, 360};

    ~COnlineCardFusionAnime() override;
    void Setup(const FusionRequest& request);
    virtual void Start();
    virtual void Stop();
    int Step();
    void SetVisible(int flag) override;
    int AttachSprites() override;
    int DetachSprites() override;
    virtual uint32_t Now() const;
    virtual void PlaySound(int id);
    // The embedded reveal; a test gives its own.
    virtual COnlineGetCardAnime& Reveal() { return m_ownReveal; }

    FusionRequest m_request;
    CImageSprite* m_sprites[kSprites] = {};
    CQorvuSurface* m_cards[2] = {};
    Rect m_rects[4] = {};
    FieldPoint m_meeting{0, 0};
    uint32_t m_startTime = 0;
    int32_t m_elapsed = 0, m_previousElapsed = 0;
    bool m_revealShown = false;
    bool m_started = false;

private:
    void RenderCard(int n, int white, int scale);
    COnlineGetCardAnime m_ownReveal;
};

class COnlineCardReinforceAnime : public CView {
public:
    static constexpr int kSprites = 6;
    enum Phase : int32_t { kMoving = 0, kGauge = 1, kLevelUp = 2, kFinished = 3 };

    ~COnlineCardReinforceAnime() override;
    void Setup(const ReinforceRequest& request);
    virtual void Start();
    virtual void Stop();
    int Step();
    int IsGaugeRunning() const { return m_gaugeStart != -1 && (m_phase == kMoving || m_phase == kGauge) ? 1 : 0; }
    void SetVisible(int flag) override;
    int AttachSprites() override;
    int DetachSprites() override;
    virtual uint32_t Now() const;
    virtual void PlaySound(int id);

    ReinforceRequest m_request;
    CImageSprite* m_sprites[kSprites] = {};
    Rect m_rects[kSprites] = {};
    int32_t m_phase = kMoving, m_requestedPhase = -1;
    uint32_t m_shown = 0, m_nextLevel = 0, m_levelStart = 0;
    uint32_t m_startTime = 0;
    int32_t m_elapsed = 0, m_previousElapsed = 0;
    int32_t m_gaugeStart = -1, m_pulseBase = 0, m_levelUpStart = -1;
    int32_t m_levelUps = 0;
    bool m_started = false;

private:
    void UpdateExpGauge();
    void ApplyVisibility(int flag);
    void PlayStepSounds();
    bool Passed(int32_t moment) const { return m_previousElapsed <= moment && moment < m_elapsed; }
};

void PlayCardFusionAnime(const FusionRequest& request);
void PlayCardReinforceAnime(const ReinforceRequest& request);
