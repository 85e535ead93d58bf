#include "battle/stage/tactic_banner.h"

#include "battle/sim/battle_state.h"
#include "battle/sim/unit_formation.h"
#include "battle/stage/command_window.h"
#include "battle/stage/direction_manager.h"
#include "battle/stage/direction_picture.h"
#include "battle/stage/officer_card.h"
#include "blit/surface.h"
#include "ui/draw/draw_utils.h"
#include "ui/image/image_set_cache.h"
#include "ui/sprite/image_sprite.h"
#include "world/game_data.h"
#include "world/record_bits.h"

namespace {

constexpr uint32_t kBannerPriority = 0x2fff6;
constexpr Rect kFaceRect{44, 8, 48, 60};
constexpr Rect kFaceFrameRect{43, 7, 50, 62};
constexpr Rect kNameRect{102, 8, 100, 20};
constexpr FieldPoint kImageAt{102, 36};

ovgl::IMemoryAllocator* BannerHeap()
{
    const DirectionManager* m = GetDirectionManager();
    return m != nullptr ? m->heap : nullptr;
}

void HoldSetOf(int image, int hold)
{
    const int set = FindImageSetOf(image);
    if (set >= 0) {
        hold != 0 ? (void)LoadImageSet(set) : ReleaseImageSet(set);
    }
}

// The banner's picture: the side's frame, the face from the side's command window in its own
// frame, the leader's tactic's name and picture. Nothing more than the frame when the leader has
// no tactic; no picture at all when the heap has no room.
void Compose(TacticBanner& b, bool viewing)
{
    ovgl::IMemoryAllocator* heap = BannerHeap();
    if (b.canvas != nullptr || heap == nullptr) {
        return;
    }
    b.canvas = CreateDirectionCanvas(heap, Size{kTacticBannerWidth, kTacticBannerHeight}, kBannerPriority);
    if (b.canvas == nullptr) {
        return;
    }
    CQorvuSurface* c = b.canvas->GetOwnSurface();
    const int frame = viewing ? kTacticBannerOwnFrame : kTacticBannerOtherFrame;
    HoldSetOf(frame, 1);
    HoldSetOf(kTacticBannerFaceFrame, 1);
    DrawImageFrame(frame, frame + 8, &c, Rect{0, 0, kTacticBannerWidth, kTacticBannerHeight}, 1, heap,
                   BlitOp::Blend);
    if (CQorvuSurface* face = GetBattleCommandWindow(b.side & 1)->FindFaceSurfaceOfUnit(b.unit)) {
        BlitSurface(kFaceRect, Rect{0, 0, face->Width(), face->Height()}, c, face, 255, kNeutralTint,
                    BlitFilter::Bilinear, BlitOp::Blend);
    }
    DrawImageFrame(kTacticBannerFaceFrame, kTacticBannerFaceFrame + 8, &c, kFaceFrameRect, 1, heap, BlitOp::Blend);
    HoldSetOf(kTacticBannerFaceFrame, 0);
    HoldSetOf(frame, 0);
    const CUnitFormation* u = FindActiveBattleUnit(b.unit, GetBattleUnitManager());
    CTactics* tactic = u != nullptr && u->GetLeaderTactic() >= 0 ? GetGameData()->GetTactics(u->GetLeaderTactic())
                                                                  : nullptr;
    if (tactic != nullptr) {
        PutScaledText(c, kNameRect, Size{kNameRect.w, kNameRect.h}, tactic->GetName(), 0, heap);
        const int image = kTacticBannerFirstImage + int(CRecordView(tactic->GetRecord()).Byte(0));
        HoldSetOf(image, 1);
        const Size size = GetDirectionImageSize(image);
        if (size.w > 0) {
            DrawDirectionImage(c, image, Rect{kImageAt.x, kImageAt.y, size.w, size.h}, 255, BlitOp::Blend);
        }
        HoldSetOf(image, 0);
    }
}

void Place(TacticBanner& b)
{
    if (b.canvas != nullptr) {
        b.canvas->MoveXY(b.x, b.y);
        b.canvas->SetVisible(b.visible);
    }
}

void LetGo(TacticBanner& b)
{
    FreeDirectionCanvas(BannerHeap(), b.canvas);
}

struct BannerSide {
    TacticBanner banners[kTacticBannersPerSide];
    int32_t count = 0;
};

BannerSide s_sides[2];

void Begin(TacticBanner& b)
{
    b.state = kBannerRunning;
    b.visible = 1;
    b.arrived = 0;
    b.elapsed = 0;
    b.startX = b.x;
    b.startY = b.y;
    Compose(b, b.side == GetViewingSide(GetBattleState()));
    Place(b);
}

void RemoveFirst(BannerSide& side)
{
    if (side.count == 0) {
        return;
    }
    LetGo(side.banners[0]);
    for (int i = 1; i < kTacticBannersPerSide; ++i) {
        side.banners[i - 1] = side.banners[i];
    }
    side.banners[kTacticBannersPerSide - 1] = TacticBanner();
    --side.count;
}

void Slide(TacticBanner& b, uint32_t elapsedMs, bool fromLeft)
{
    b.elapsed += elapsedMs;
    const int32_t t = int32_t(b.elapsed);
    const int32_t sign = fromLeft ? 1 : -1;
    const int32_t w = kTacticBannerWidth;
    if (t < 500) {
        b.x = b.startX + sign * t * w / 500;
        b.y = b.startY;
    } else if (t <= 3499) {
        if (b.arrived == 0) {
            b.x = b.startX + sign * w;
            b.arrived = 1;
        }
    } else if (t <= 4299) {
        b.x = b.startX + sign * (4300 - t) * w / 800;
    } else {
        b.state = kBannerFinished;
        b.visible = 0;
    }
}

} // namespace

void ShowTacticBanner(int unitSlot)
{
    const CUnitFormation* u = FindActiveBattleUnit(unitSlot, GetBattleUnitManager());
    if (u == nullptr || unsigned(u->side) > 1u) {
        return;
    }
    BannerSide& side = s_sides[u->side];
    if (side.count >= kTacticBannersPerSide) {
        RemoveFirst(side); // the oldest makes room
    } else if (side.count > 0) {
        side.banners[0].state = kBannerToldToEnd;
        for (int i = 1; i < side.count; ++i) {
            side.banners[i].state = kBannerWaiting;
            side.banners[i].visible = 0;
        }
    }
    TacticBanner b;
    b.unit = unitSlot;
    b.side = u->side;
    b.state = kBannerWaiting;
    const bool viewing = u->side == GetViewingSide(GetBattleState());
    const int h = GetDirectionScreenHeight();
    // The resting places beside the battle windows: above the player's, below the other's.
    b.x = viewing ? -kTacticBannerWidth : GetDirectionScreenWidth();
    b.y = viewing ? h - 160 - kTacticBannerHeight - 10 : 122;
    side.banners[side.count++] = b;
}

void UpdateTacticBanners(uint32_t elapsedMs)
{
    const int viewing = GetViewingSide(GetBattleState());
    for (int s = 0; s < 2; ++s) {
        BannerSide& side = s_sides[s];
        if (side.count == 0) {
            continue;
        }
        TacticBanner& first = side.banners[0];
        switch (first.state) {
        case kBannerRunning:
            Slide(first, elapsedMs, s == viewing);
            Place(first);
            break;
        case kBannerFinished:
        case kBannerToldToEnd:
            RemoveFirst(side);
            if (side.count > 0) {
                Begin(side.banners[0]);
            }
            break;
        default:
            Begin(first);
            break;
        }
    }
}

const TacticBanner* GetShownTacticBanner(int side)
{
    if (unsigned(side) > 1u || s_sides[side].count == 0) {
        return nullptr;
    }
    return &s_sides[side].banners[0];
}

int CountTacticBanners(int side)
{
    return unsigned(side) < 2u ? s_sides[side].count : 0;
}

void SetTacticBannersVisible(int visible)
{
    for (BannerSide& side : s_sides) {
        if (side.count > 0 && side.banners[0].state == kBannerRunning) {
            side.banners[0].visible = visible != 0 ? 1 : 0;
            Place(side.banners[0]);
        }
    }
}

void ResetTacticBanners()
{
    for (BannerSide& side : s_sides) {
        for (TacticBanner& b : side.banners) {
            LetGo(b);
        }
        side = BannerSide();
    }
}
