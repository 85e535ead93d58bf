#include "battle/stage/tactic_banner.h"

#include "battle/sim/battle_state.h"
#include "battle/sim/unit_formation.h"
#include "battle/stage/direction_picture.h"

namespace {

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
}

void RemoveFirst(BannerSide& side)
{
    if (side.count == 0) {
        return;
    }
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
        }
    }
}

void ResetTacticBanners()
{
    for (BannerSide& side : s_sides) {
        side = BannerSide();
    }
}
