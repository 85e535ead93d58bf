#pragma once

#include <cstdint>

#include "ui/view/view.h"

class CImageSprite;
class CQorvuSurface;

// The small banner naming a tactic applied without its cut-in (an online match): it slides in at
// the screen edge of the unit's side, rests, and slides out. One banner per side shows at a time.
constexpr int kTacticBannersPerSide = 60;
constexpr int kTacticBannerWidth = 300;
constexpr int kTacticBannerHeight = 77;

// The frames' first pieces: the viewing side's, the other side's and the face's (image sets 122,
// 123 and 124, held while the queue is open), and the tactics' pictures (set 135).
constexpr int kTacticBannerOwnFrame = 1844;
constexpr int kTacticBannerOtherFrame = 1853;
constexpr int kTacticBannerFaceFrame = 1862;
constexpr int kTacticBannerFirstImage = 2393;
constexpr uint32_t kTacticBannerPriority = 0x2fff6;
constexpr uint32_t kTacticBannerNameColour = 0xFFD9BD80;

enum TacticBannerState : int32_t {
    kBannerNew = -1,
    kBannerRunning = 0,
    kBannerFinished = 1,
    kBannerWaiting = 2,
    kBannerToldToEnd = 3,
};

// A view that shows one canvas of its own and runs by the milliseconds it is handed.
class CBtlSimpleDirectionBase : public CView {
public:
    CBtlSimpleDirectionBase() = default;
    ~CBtlSimpleDirectionBase() override;

    // The canvas and the view's sprite.
    void ReleaseSprite() override;
    // Kept free for a kind of banner that wants it; a banner does nothing here.
    virtual void Reserved() {}
    virtual void Step(uint32_t elapsedMs);
    // Hidden until its turn.
    virtual void Wait();
    virtual void Stop();
    // Shown, sliding from where it stands now.
    virtual void Begin();

    // The view at priority 0x2fff6 without a parent, its sprite showing a w x h canvas from the
    // allocator; 0 when the sprite or the canvas cannot be had.
    int CreateCanvas(int w, int h, ovgl::IMemoryAllocator* allocator);

    int32_t m_state = kBannerNew;
    // Not 0: never destroyed by the queue (0 once the banner is set up).
    int32_t m_reserved = -1;
    CQorvuSurface* m_canvas = nullptr;
    uint32_t m_elapsed = 0;
    int32_t m_startX = 0;
    int32_t m_startY = 0;
    int32_t m_side = -1;
    int32_t m_arrived = 0;
};

// The tactic banner: the side's frame and the tactic's name on the canvas; the leader's face (a
// copy of the side's command window's, which goes with its unit), the face's frame and the
// tactic's picture as sprites of their own standing on the view.
class CBtlSimpleSenpouDirection : public CBtlSimpleDirectionBase {
public:
    CBtlSimpleSenpouDirection() = default;
    ~CBtlSimpleSenpouDirection() override;

    void ReleaseSprite() override;
    void SetVisible(int flag) override;
    void SetAlpha(uint8_t alpha) override;
    // The slide: in over 0.5 s, at rest until 3.5 s, out until 4.3 s, then finished.
    void Step(uint32_t elapsedMs) override;
    // Built hidden for the unit; 0 (nothing made) when the unit is not in the battle.
    virtual int Setup(int unitIndex, ovgl::IMemoryAllocator* allocator);

    CImageSprite* m_face = nullptr;
    CImageSprite* m_faceFrame = nullptr;
    CImageSprite* m_tacticImage = nullptr;
    CQorvuSurface* m_faceFrameSurface = nullptr;
    int32_t m_unit = -1;

private:
    int BuildBannerFrame(ovgl::IMemoryAllocator* allocator);
    void BuildBannerContent(ovgl::IMemoryAllocator* allocator);
    CImageSprite* AddSprite(CImageSprite* sprite, const FieldPoint& at, uint32_t priority);

    // The tactics' pictures stay loaded while the tactic's sprite shows one.
    int32_t m_holdsImageSet = 0;
};

// Each side's banners in display order (the first is the shown one), made from the allocator the
// queue was opened with.
struct TacticBannerQueue {
    CBtlSimpleSenpouDirection* banners[2][kTacticBannersPerSide];
    int32_t counts[2];
    ovgl::IMemoryAllocator* allocator;

    void Clear();
    // Keeps the allocator and holds the frames' pictures until Close.
    void Open(ovgl::IMemoryAllocator* heap);
    // The pictures let go, every banner destroyed.
    void Close();
    // A banner for the unit behind the others of the side; the shown one is told to end.
    void Add(int side, int unitIndex);
    void Insert(int side, CBtlSimpleSenpouDirection* banner);
    // Every frame: the first banner of each side slides, or leaves and lets the next begin.
    void Update(uint32_t elapsedMs);
    void RemoveFirst(int side);
    // The banner let go and freed; the slot is left to the caller.
    void DestroyBanner(int side, int index);
    // The battle windows shown or hidden: the first banner of each side follows (those behind it
    // stay hidden until their turn).
    void SetVisible(int shown);
};

// The battle's queue, made with the battle windows of an online match (from the second heap) and
// gone with them; none otherwise.
TacticBannerQueue* GetTacticBannerQueue();
int CreateTacticBannerQueue();
void ReleaseTacticBannerQueue();

// A banner for the unit's tactic when the battle has a queue and the unit is in use.
void ShowTacticBanner(int unitSlot);
// Every frame with the frame's milliseconds.
void UpdateTacticBanners(uint32_t elapsedMs);
// The shown banner of the side, none.
const CBtlSimpleSenpouDirection* GetShownTacticBanner(int side);
int CountTacticBanners(int side);
void SetTacticBannersVisible(int visible);
// Every banner dropped (the queue stays open).
void ResetTacticBanners();
