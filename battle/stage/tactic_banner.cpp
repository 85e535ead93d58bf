#include "battle/stage/tactic_banner.h"

#include "battle/sim/battle_state.h"
#include "battle/sim/unit_formation.h"
#include "battle/stage/battle_windows.h"
#include "battle/stage/command_window.h"
#include "battle/stage/direction_manager.h"
#include "battle/stage/direction_picture.h"
#include "blit/surface.h"
#include "ui/draw/draw_utils.h"
#include "ui/image/image_set_cache.h"
#include "ui/sprite/image_sprite.h"
#include "ui/sprite/sprite_manager.h"
#include "ui/text/display_text_style.h"
#include "ui/text/text_area.h"
#include "ui/view/view_objects.h"
#include "world/game_data.h"
#include "world/record_bits.h"

namespace {

constexpr Size kFaceSize{48, 60};
constexpr FieldPoint kFaceAt{44, 8};
constexpr Size kFaceFrameSize{50, 62};
constexpr FieldPoint kFaceFrameAt{43, 7};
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

// A sprite of the banner standing on its canvas, kept by the highest alpha, on the top layer.
bool OnCanvas(CImageSprite* sprite, const TacticBanner& b)
{
    if (sprite == nullptr) {
        return false;
    }
    sprite->m_parent = b.canvas;
    sprite->m_desc.op = int32_t(BlitOp::BlendMaxAlpha);
    sprite->SetVisible(0);
    AddSpriteToTopScreen(sprite);
    return true;
}

CImageSprite* NewSprite(ovgl::IMemoryAllocator* heap, const FieldPoint& at, const Size& size, uint32_t priority,
                        const TacticBanner& b)
{
    CImageSprite* sprite = CreateDirectionCanvas(heap, size, priority);
    if (sprite != nullptr) {
        sprite->MoveXY(at.x, at.y);
        OnCanvas(sprite, b);
    }
    return sprite;
}

// The tactic's name in the display's text style, gold, centred in its line (drawn twice over
// itself, so it stands out on the frame).
void DrawBannerName(CQorvuSurface* canvas, const char* name)
{
    CTextArea area(canvas);
    area.m_area = kNameRect;
    area.m_pen = {kNameRect.x, kNameRect.y};
    area.m_style = StyleBitsOfKind(GetDisplayTextStyleKind());
    area.SetColors(kTacticBannerNameColour, 0);
    area.m_colorC = 0;
    area.m_colorD = 0;
    for (int i = 0; i < 2; ++i) {
        area.m_pen = {kNameRect.x, kNameRect.y};
        area.DrawStringCentered(name);
    }
}

// The leader's face, the face's frame and the tactic's picture; nothing when the leader has no
// tactic. The first sprite that cannot be had ends the list.
void BuildBannerContent(TacticBanner& b, ovgl::IMemoryAllocator* heap, CQorvuSurface* faceFrame)
{
    const CUnitFormation* u = FindActiveBattleUnit(b.unit, GetBattleUnitManager());
    CTactics* tactic = u != nullptr && u->GetLeaderTactic() >= 0 ? GetGameData()->GetTactics(u->GetLeaderTactic())
                                                                  : nullptr;
    if (tactic == nullptr) {
        return;
    }
    DrawBannerName(b.canvas->GetOwnSurface(), tactic->GetName());
    b.face = NewSprite(heap, kFaceAt, kFaceSize, kTacticBannerPriority + 2, b);
    if (b.face == nullptr) {
        return;
    }
    if (CQorvuSurface* face = GetBattleCommandWindow(b.side & 1)->FindFaceSurfaceOfUnit(b.unit)) {
        BlitSurface(Rect{0, 0, kFaceSize.w, kFaceSize.h}, Rect{0, 0, face->Width(), face->Height()},
                    b.face->GetOwnSurface(), face, 255, kNeutralTint, BlitFilter::Bilinear, BlitOp::Copy);
    }
    b.faceFrame = NewSprite(heap, kFaceFrameAt, kFaceFrameSize, kTacticBannerPriority + 1, b);
    if (b.faceFrame == nullptr) {
        return;
    }
    const Rect whole{0, 0, kFaceFrameSize.w, kFaceFrameSize.h};
    BlitSurface(whole, whole, b.faceFrame->GetOwnSurface(), faceFrame, 255, kNeutralTint, BlitFilter::None,
                BlitOp::Copy);
    const int image = kTacticBannerFirstImage + int(CRecordView(tactic->GetRecord()).Byte(0));
    const int set = FindImageSetOf(image);
    CImageSprite* sprite = NewViewObject<CImageSprite>(heap);
    if (sprite == nullptr || set < 0 || LoadImageSet(set) == 0) {
        DeleteViewObject(heap, sprite);
        return;
    }
    if (sprite->CreateFromImage(kImageAt, kTacticBannerPriority + 1, image, b.canvas, heap) == 0) {
        ReleaseImageSet(set);
        DeleteViewObject(heap, sprite);
        return;
    }
    b.image = sprite;
    b.imageSet = set;
    OnCanvas(b.image, b);
}

// The banner's frame for its side on a canvas of its own, the face's frame on a surface of its
// own, then the content; hidden. Without the heap's room or a frame's pictures the banner stays
// bare or empty for its time.
void SetupBanner(TacticBanner& b, bool viewing)
{
    ovgl::IMemoryAllocator* heap = BannerHeap();
    b.canvas = CreateDirectionCanvas(heap, Size{kTacticBannerWidth, kTacticBannerHeight}, kTacticBannerPriority);
    if (b.canvas == nullptr) {
        return;
    }
    CQorvuSurface* c = b.canvas->GetOwnSurface();
    CQorvuSurface* faceFrame = CreateDirectionSurface(heap, kFaceFrameSize);
    const int frame = viewing ? kTacticBannerOwnFrame : kTacticBannerOtherFrame;
    HoldSetOf(frame, 1);
    HoldSetOf(kTacticBannerFaceFrame, 1);
    const bool framed =
        faceFrame != nullptr &&
        DrawImageFrame(frame, frame + 8, &c, Rect{0, 0, kTacticBannerWidth, kTacticBannerHeight}, 1, heap,
                       BlitOp::Blend) != 0 &&
        DrawImageFrame(kTacticBannerFaceFrame, kTacticBannerFaceFrame + 8, &faceFrame,
                       Rect{0, 0, kFaceFrameSize.w, kFaceFrameSize.h}, 1, heap, BlitOp::Blend) != 0;
    HoldSetOf(kTacticBannerFaceFrame, 0);
    HoldSetOf(frame, 0);
    if (framed) {
        BuildBannerContent(b, heap, faceFrame);
    }
    FreeDirectionSurface(faceFrame);
}

void Place(TacticBanner& b)
{
    if (b.canvas != nullptr) {
        b.canvas->MoveXY(b.x, b.y);
    }
    for (CImageSprite* s : {b.canvas, b.face, b.faceFrame, b.image}) {
        if (s != nullptr) {
            s->SetVisible(b.visible);
        }
    }
}

void LetGo(TacticBanner& b)
{
    ovgl::IMemoryAllocator* heap = BannerHeap();
    FreeDirectionCanvas(heap, b.image);
    FreeDirectionCanvas(heap, b.faceFrame);
    FreeDirectionCanvas(heap, b.face);
    FreeDirectionCanvas(heap, b.canvas);
    if (b.imageSet >= 0) {
        ReleaseImageSet(b.imageSet);
        b.imageSet = -1;
    }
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
    SetupBanner(b, viewing);
    // Beside the command windows where they stand now: above the player's, below the other's.
    b.x = viewing ? -kTacticBannerWidth : GetDirectionScreenWidth();
    b.y = viewing ? GetBattleWindowPos(1).y - kTacticBannerHeight - 10 : GetBattleWindowPos(2).y + 122;
    Place(b);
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
