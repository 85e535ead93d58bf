/*
 * Shows a sliding banner with name, face and picture when a unit uses its leader's tactic, with a
 * separate queue for each side. ShowTacticBanner builds a banner and inserts it waiting;
 * UpdateTacticBanners then moves the first banner of each side through waiting, running and
 * finished, and removes it. The queue lives in a block of the battle's second heap, and its
 * banners come from that heap too. Create it before use and release it while that heap still
 * exists; in between, most outside calls do nothing if there is no queue.
 */
#include "battle/stage/tactic_banner.h"

#include "battle/sim/battle_state.h"
#include "battle/sim/unit_formation.h"
#include "battle/stage/battle_windows.h"
#include "battle/stage/command_window.h"
#include "battle/stage/direction_picture.h"
#include "blit/surface.h"
#include "ui/draw/draw_utils.h"
#include "ui/image/image_set_cache.h"
#include "ui/sprite/image_sprite.h"
#include "ui/sprite/sprite_manager.h"
#include "ui/text/display_text_style.h"
#include "ui/text/text_area.h"
#include "ui/view/view_objects.h"
#include "ui/view/window.h"
#include "world/game_data.h"
#include "world/record_bits.h"

namespace {

constexpr int kOwnFrameSet = 122;
constexpr int kOtherFrameSet = 123;
constexpr int kFaceFrameSet = 124;
constexpr int kTacticPictureSet = 135;
constexpr Size kFaceSize{48, 60};
// The face lies inside its frame with one pixel to spare on each side: the frame starts at 43, 7
// and is 2 larger both ways.
constexpr FieldPoint kFaceAt{44, 8};
constexpr Size kFaceFrameSize{50, 62};
constexpr FieldPoint kFaceFrameAt{43, 7};
constexpr Rect kNameRect{102, 8, 100, 20};
constexpr FieldPoint kImageAt{102, 36};

} // namespace

CBtlSimpleDirectionBase::~CBtlSimpleDirectionBase()
{
    // The class is named because a virtual call in a destructor does not reach a derived override;
    // the derived destructor has already released its own parts by then.
    CBtlSimpleDirectionBase::ReleaseSprite();
}

int CBtlSimpleDirectionBase::CreateCanvas(int w, int h, ovgl::IMemoryAllocator* allocator)
{
    m_allocator = allocator;
    m_priority = kTacticBannerPriority;
    SetParent(nullptr);
    Place(Rect{0, 0, w, h});
    CreateSprite(Rect{0, 0, w, h});
    m_canvas = m_sprite != nullptr ? CreateDirectionSurface(allocator, Size{w, h}) : nullptr;
    if (m_canvas == nullptr) {
        return 0;
    }
    // The alpha flag is set before anything is drawn, so the cleared canvas can take the frame
    // pictures by blending.
    m_canvas->SetFlags(uint16_t(m_canvas->Flags() | kSurfaceHasAlpha));
    m_canvas->Clear();
    m_sprite->m_desc.source = m_canvas;
    m_sprite->SetSourceRect(Rect{0, 0, w, h});
    return 1;
}

void CBtlSimpleDirectionBase::ReleaseSprite()
{
    if (m_sprite != nullptr) {
        // The sprite is detached and loses its source before the canvas is released, so it never
        // points at a freed surface.
        DetachSprite(m_sprite);
        m_sprite->m_desc.source = nullptr;
    }
    ReleaseWindowSurface(m_canvas);
    CView::ReleaseSprite();
}

void CBtlSimpleDirectionBase::Step(uint32_t elapsedMs)
{
    m_elapsed += elapsedMs;
}

void CBtlSimpleDirectionBase::Wait()
{
    m_state = kBannerWaiting;
    SetVisible(0);
}

void CBtlSimpleDirectionBase::Stop()
{
    m_state = kBannerToldToEnd;
}

void CBtlSimpleDirectionBase::Begin()
{
    m_state = kBannerRunning;
    SetVisible(1);
    m_arrived = 0;
    // The slide is measured from where the banner stands now, so it has to be in its starting
    // place before Begin.
    m_startX = m_x;
    m_startY = m_y;
}

CBtlSimpleSenpouDirection::~CBtlSimpleSenpouDirection()
{
    CBtlSimpleSenpouDirection::ReleaseSprite();
}

void CBtlSimpleSenpouDirection::ReleaseSprite()
{
    // Order matters: the sprites go first, then the frame surface one of them shows, then the
    // picture set, and last the base class's canvas and view sprite.
    for (CImageSprite** s : {&m_face, &m_faceFrame, &m_tacticImage}) {
        if (*s != nullptr) {
            DetachSprite(*s);
            (*s)->Release();
            DeleteViewObject(m_allocator, *s);
        }
    }
    ReleaseWindowSurface(m_faceFrameSurface); // after the sprite that shows it
    if (m_holdsImageSet != 0) {
        ReleaseImageSet(kTacticPictureSet);
        m_holdsImageSet = 0;
    }
    CBtlSimpleDirectionBase::ReleaseSprite();
}

void CBtlSimpleSenpouDirection::SetVisible(int flag)
{
    CView::SetVisible(flag);
    // Face, frame and picture are sprites of their own, not drawn into the canvas, so visibility
    // and alpha have to be passed to each.
    for (CImageSprite* s : {m_face, m_faceFrame, m_tacticImage}) {
        if (s != nullptr) {
            s->SetVisible(flag);
        }
    }
}

void CBtlSimpleSenpouDirection::SetAlpha(uint8_t alpha)
{
    if (m_sprite != nullptr) {
        m_sprite->SetAlpha(alpha);
    }
    for (CImageSprite* s : {m_face, m_faceFrame, m_tacticImage}) {
        if (s != nullptr) {
            s->SetAlpha(alpha);
        }
    }
}

void CBtlSimpleSenpouDirection::Step(uint32_t elapsedMs)
{
    CBtlSimpleDirectionBase::Step(elapsedMs);
    const int32_t t = int32_t(m_elapsed);
    // The viewing side's banner enters rightwards from the left edge, the other side's leftwards
    // from the right.
    const int32_t sign = m_side == GetViewingSide(GetBattleState()) ? 1 : -1;
    const int32_t w = m_w;
    // Slides in for 500 ms, stands until 3499, slides out until 4299 and finishes at 4300. With a
    // width of 200 it has moved 100 pixels at 250 ms, and at 3900 it is again 100 from its start,
    // on the way out.
    if (t < 500) {
        MoveXY(m_startX + sign * t * w / 500, m_startY);
    } else if (t <= 3499) {
        // The last sliding step seldom falls on exactly 500 ms, so the full width is set here
        // once; m_arrived keeps later steps from moving it again.
        if (m_arrived == 0) {
            MoveXY(m_startX + sign * w, m_y); // flush with its screen edge
            m_arrived = 1;
        }
    } else if (t <= 4299) {
        MoveXY(m_startX + sign * (4300 - t) * w / 800, m_y);
    } else {
        // Only marks the end. The queue removes the banner on its next update, so it is not
        // destroyed inside its own Step.
        m_state = kBannerFinished;
        SetVisible(0);
    }
}

// The view's canvas in the side's frame and the face's frame on a surface of its own; 0 when a
// surface cannot be made or a frame cannot be drawn.
int CBtlSimpleSenpouDirection::BuildBannerFrame(ovgl::IMemoryAllocator* allocator)
{
    if (CreateCanvas(kTacticBannerWidth, kTacticBannerHeight, allocator) == 0) {
        return 0;
    }
    const int frame = m_side == GetViewingSide(GetBattleState()) ? kTacticBannerOwnFrame : kTacticBannerOtherFrame;
    if (DrawImageFrame(frame, frame + 8, &m_canvas, Rect{0, 0, kTacticBannerWidth, kTacticBannerHeight}, 1, allocator,
                       BlitOp::Blend) == 0) {
        return 0;
    }
    m_faceFrameSurface = CreateDirectionSurface(allocator, kFaceFrameSize);
    if (m_faceFrameSurface == nullptr ||
        DrawImageFrame(kTacticBannerFaceFrame, kTacticBannerFaceFrame + 8, &m_faceFrameSurface,
                       Rect{0, 0, kFaceFrameSize.w, kFaceFrameSize.h}, 1, allocator, BlitOp::Blend) == 0) {
        return 0;
    }
    // Reached only with both frames drawn. On an earlier return the surfaces already made stay in
    // their members, and ReleaseSprite frees them.
    AttachSprites();
    return 1;
}

// A sprite of the banner standing on the view, kept by the highest alpha, on the top layer.
CImageSprite* CBtlSimpleSenpouDirection::AddSprite(CImageSprite* sprite, const FieldPoint& at, uint32_t priority)
{
    sprite->m_parent = this;
    // Set before the sprite is added, since one already in the manager would have to be
    // repositioned after a change.
    sprite->m_priority = priority;
    sprite->MoveXY(at.x, at.y);
    sprite->m_desc.op = int32_t(BlitOp::BlendMaxAlpha);
    AddSpriteToTopScreen(sprite);
    return sprite;
}

// The tactic's name in the display's text style, then the leader's face, the face's frame and the
// tactic's picture; nothing when the leader has no tactic. The first sprite that cannot be had ends
// the list.
void CBtlSimpleSenpouDirection::BuildBannerContent(ovgl::IMemoryAllocator* allocator)
{
    const CUnitFormation* u = FindActiveBattleUnit(m_unit, GetBattleUnitManager());
    CTactics* tactic =
        u != nullptr && u->GetLeaderTactic() >= 0 ? GetGameData()->GetTactics(u->GetLeaderTactic()) : nullptr;
    if (tactic == nullptr) {
        return;
    }
    CTextArea area(m_canvas);
    area.SetRect(kNameRect);
    area.m_style = StyleBitsOfKind(GetDisplayTextStyleKind());
    area.SetColors(kTacticBannerNameColour, 0);
    area.m_colorC = 0;
    area.m_colorD = 0;
    for (int i = 0; i < 2; ++i) { // twice over itself, so it stands out on the frame
        area.SetRect(kNameRect);
        area.DrawStringCentered(tactic->GetName());
    }
    CImageSprite* face = NewViewObject<CImageSprite>(allocator);
    if (face == nullptr || face->Create(allocator, kFaceAt, 0, kFaceSize, nullptr, 1) == 0) {
        DeleteViewObject(allocator, face);
        return;
    }
    // The portrait is scaled from the one the side's command window already holds. If it has none
    // for this unit, the face sprite is still added, without a portrait.
    if (CQorvuSurface* held = GetBattleCommandWindow(m_side & 1)->FindFaceSurfaceOfUnit(m_unit)) {
        BlitSurface(Rect{0, 0, kFaceSize.w, kFaceSize.h}, Rect{0, 0, held->Width(), held->Height()},
                    face->GetOwnSurface(), held, 255, kNeutralTint, BlitFilter::Bilinear, BlitOp::Copy);
    }
    m_face = AddSprite(face, kFaceAt, m_priority + 2);
    CImageSprite* frame = NewViewObject<CImageSprite>(allocator);
    // The sprite only borrows m_faceFrameSurface; the banner keeps it and releases it after the
    // sprite.
    if (frame == nullptr || frame->SetSurface(m_faceFrameSurface) == 0) {
        DeleteViewObject(allocator, frame);
        return;
    }
    frame->SetSourceRect(Rect{0, 0, kFaceFrameSize.w, kFaceFrameSize.h});
    m_faceFrame = AddSprite(frame, kFaceFrameAt, m_priority + 1);
    const int held = LoadImageSet(kTacticPictureSet);
    CImageSprite* image = NewViewObject<CImageSprite>(allocator);
    const int index = kTacticBannerFirstImage + tactic->GetIndexByte();
    if (image == nullptr || image->CreateFromImage(kImageAt, m_priority + 1, index, this, allocator) == 0) {
        DeleteViewObject(allocator, image);
        if (held != 0) {
            ReleaseImageSet(kTacticPictureSet);
        }
        return;
    }
    // Recorded only now: the failure path above has already given the set back itself, and a flag
    // set earlier would make ReleaseSprite release it a second time.
    m_holdsImageSet = held;
    m_tacticImage = AddSprite(image, kImageAt, m_priority + 1);
}

int CBtlSimpleSenpouDirection::Setup(int unitIndex, ovgl::IMemoryAllocator* allocator)
{
    m_unit = unitIndex;
    m_allocator = allocator;
    m_elapsed = 0;
    // Looked up before anything is made, so on 0 the caller has only the object itself to delete.
    // Every other outcome returns 1, even if frame or content failed.
    const CUnitFormation* u = FindActiveBattleUnit(unitIndex, GetBattleUnitManager());
    if (u == nullptr) {
        return 0;
    }
    m_side = u->side;
    if (BuildBannerFrame(allocator) != 0) {
        BuildBannerContent(allocator);
    }
    // Even bare (no room or no frame pictures) it runs its time and is let go.
    SetVisible(0);
    m_reserved = 0;
    return 1;
}

void TacticBannerQueue::Clear()
{
    for (auto& side : banners) {
        for (CBtlSimpleSenpouDirection*& b : side) {
            b = nullptr;
        }
    }
    // The banners of a side stand without gaps from index 0 and counts holds their number; Insert,
    // RemoveFirst and Update all rely on this.
    counts[0] = counts[1] = 0;
    allocator = nullptr;
}

void TacticBannerQueue::Open(ovgl::IMemoryAllocator* heap)
{
    Clear();
    allocator = heap;
    // The frame sets stay loaded while the queue is open, so a banner does not load them itself;
    // the tactic picture set is loaded by each banner.
    for (int set : {kOwnFrameSet, kOtherFrameSet, kFaceFrameSet}) {
        LoadImageSet(set);
    }
}

void TacticBannerQueue::Close()
{
    for (int set : {kFaceFrameSet, kOtherFrameSet, kOwnFrameSet}) {
        ReleaseImageSet(set);
    }
    // Slots are emptied in place without shifting, since all of them go. The allocator stays set,
    // because the release function still needs it to free the queue's own block.
    for (int side = 0; side < 2; ++side) {
        for (int i = 0; i < kTacticBannersPerSide; ++i) {
            if (banners[side][i] != nullptr) {
                DestroyBanner(side, i);
                banners[side][i] = nullptr;
                --counts[side];
            }
        }
    }
}

void TacticBannerQueue::Add(int side, int unitIndex)
{
    CBtlSimpleSenpouDirection* banner = NewViewObject<CBtlSimpleSenpouDirection>(allocator);
    if (banner == nullptr) {
        return;
    }
    if (banner->Setup(unitIndex, allocator) == 0) {
        DeleteViewObject(allocator, banner); // its unit left the battle: nothing was made
        return;
    }
    Insert(side, banner);
}

void TacticBannerQueue::Insert(int side, CBtlSimpleSenpouDirection* banner)
{
    banner->Wait();
    int n = counts[side];
    if (n >= kTacticBannersPerSide) {
        // RemoveFirst does nothing when slot 0 is empty, so it could not make room in that case.
        if (n > kTacticBannersPerSide || banners[side][0] == nullptr) {
            DeleteViewObject(allocator, banner); // no room: not kept, not leaked
            return;
        }
        RemoveFirst(side); // the oldest makes room
        n = counts[side];
    } else if (n > 0) {
        if (banners[side][0] != nullptr) {
            // A new banner cuts the present one short: the next update removes it and begins the
            // one behind it. Those further back are kept waiting.
            banners[side][0]->Stop();
        }
        for (int i = 1; i < n; ++i) {
            if (banners[side][i] != nullptr) {
                banners[side][i]->Wait();
            }
        }
    }
    banners[side][n] = banner;
    counts[side] = n + 1;
    // Beside the command windows where they stand now: above the player's, below the other's.
    if (banner->m_side == GetViewingSide(GetBattleState())) {
        // Both places lie just off the screen, and Begin takes them as the start of the slide.
        // With window 1 at y 400 and a banner 80 high, the own banner stands at y 310. A window
        // that moves later does not move the banner.
        banner->MoveXY(-banner->m_w, GetBattleWindowPos(1).y - banner->m_h - 10);
    } else {
        banner->MoveXY(GetDirectionScreenWidth(), GetBattleWindowPos(2).y + 122);
    }
}

void TacticBannerQueue::Update(uint32_t elapsedMs)
{
    for (int side = 0; side < 2; ++side) {
        // Only the first banner of a side is ever stepped; the others stay hidden with their time
        // at 0.
        CBtlSimpleSenpouDirection* first = banners[side][0];
        if (first == nullptr) {
            continue;
        }
        switch (first->m_state) {
        case kBannerRunning:
            first->Step(elapsedMs);
            break;
        case kBannerFinished:
        case kBannerToldToEnd:
            RemoveFirst(side);
            // The next banner begins in the same update, so there is no empty one between two
            // banners.
            if (banners[side][0] != nullptr) {
                banners[side][0]->Begin();
            }
            break;
        case kBannerWaiting:
            // The time of this update is not counted; the first step comes with the next one.
            first->Begin();
            break;
        default:
            break;
        }
    }
}

void TacticBannerQueue::RemoveFirst(int side)
{
    if (banners[side][0] == nullptr) {
        return;
    }
    // The banner is destroyed while still in slot 0; then the rest move up by one and the freed
    // last slot is cleared, or it would repeat the one before it.
    DestroyBanner(side, 0);
    for (int i = 1; i < kTacticBannersPerSide; ++i) {
        banners[side][i - 1] = banners[side][i];
    }
    banners[side][kTacticBannersPerSide - 1] = nullptr;
    --counts[side];
}

void TacticBannerQueue::DestroyBanner(int side, int index)
{
    CBtlSimpleSenpouDirection* b = banners[side][index];
    if (b == nullptr || b->m_reserved != 0 || allocator == nullptr) {
        return;
    }
    b->ReleaseSprite();
    DeleteViewObject(allocator, b);
}

void TacticBannerQueue::SetVisible(int shown)
{
    for (auto& side : banners) {
        if (side[0] != nullptr) {
            side[0]->SetVisible(shown != 0 ? 1 : 0);
        }
    }
}

TacticBannerQueue* GetTacticBannerQueue()
{
    return GetBattleState()->bannerQueue;
}

int CreateTacticBannerQueue()
{
    // An older queue is closed and freed first, so calling this twice leaves just one.
    ReleaseTacticBannerQueue();
    BattleState* s = GetBattleState();
    if (s->secondHeap == nullptr) {
        return 0;
    }
    void* block =
        s->secondHeap->AllocAligned(sizeof(TacticBannerQueue), alignof(TacticBannerQueue), &ovgl::kProgramRecord);
    if (block == nullptr) {
        return 0;
    }
    s->bannerQueue = static_cast<TacticBannerQueue*>(block);
    // The block comes raw from the heap and no constructor runs on it, so Open has to set the
    // slots, counts and allocator before any other call.
    s->bannerQueue->Open(s->secondHeap);
    return 1;
}

void ReleaseTacticBannerQueue()
{
    BattleState* s = GetBattleState();
    if (TacticBannerQueue* q = s->bannerQueue) {
        q->Close();
        // Read before the block is freed, because the allocator is stored inside it. The state's
        // pointer is cleared first as well, so it does not outlive the queue.
        ovgl::IMemoryAllocator* heap = q->allocator;
        s->bannerQueue = nullptr;
        if (heap != nullptr) {
            heap->Free(q);
        }
    }
}

void ShowTacticBanner(int unitSlot)
{
    TacticBannerQueue* q = GetTacticBannerQueue();
    const CUnitFormation* u = q != nullptr ? FindActiveBattleUnit(unitSlot, GetBattleUnitManager()) : nullptr;
    // The side indexes the queue's arrays; compared as unsigned, a negative one is turned away
    // too.
    if (u != nullptr && unsigned(u->side) < 2u) {
        q->Add(u->side, unitSlot);
    }
}

void UpdateTacticBanners(uint32_t elapsedMs)
{
    if (TacticBannerQueue* q = GetTacticBannerQueue()) {
        q->Update(elapsedMs);
    }
}

const CBtlSimpleSenpouDirection* GetShownTacticBanner(int side)
{
    const TacticBannerQueue* q = GetTacticBannerQueue();
    return q != nullptr && unsigned(side) < 2u ? q->banners[side][0] : nullptr;
}

int CountTacticBanners(int side)
{
    const TacticBannerQueue* q = GetTacticBannerQueue();
    return q != nullptr && unsigned(side) < 2u ? q->counts[side] : 0;
}

void SetTacticBannersVisible(int visible)
{
    if (TacticBannerQueue* q = GetTacticBannerQueue()) {
        q->SetVisible(visible);
    }
}

void ResetTacticBanners()
{
    if (TacticBannerQueue* q = GetTacticBannerQueue()) {
        for (int side = 0; side < 2; ++side) {
            // Each removal moves the next banner into slot 0, so the loop ends when the side is
            // empty. The queue itself stays open for new banners.
            while (q->banners[side][0] != nullptr) {
                q->RemoveFirst(side);
            }
        }
    }
}
