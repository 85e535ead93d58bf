#include "tools/sound/duel_movie.h"

#include <algorithm>
#include <cmath>

#include "sound/movie_player.h"
#include "tools/sound/movie_canvas.h"

namespace qvsound {

namespace {

constexpr float kStance = 0.36f; // the left duellist's place while they wait; the right one mirrors it
constexpr float kGround = 0.72f; // the ground line, in frame heights

// A charge to `reach` and back, at its farthest in the middle of the chapter.
DuelRiderPose Charge(float t, float reach)
{
    const float p = t < 0.5f ? Ease(t / 0.5f) : Ease((1 - t) / 0.5f);
    DuelRiderPose pose;
    pose.x = kStance + (reach - kStance) * p;
    pose.lean = p;
    pose.raise = 0.3f * (1 - p);
    return pose;
}

// Struck by the other's charge: thrown back and half out of the saddle for a moment.
DuelRiderPose Struck(float t, float recoil, float tilt)
{
    const float b = Bump(t, 0.45f, 0.95f);
    DuelRiderPose pose;
    pose.x = kStance - recoil * b;
    pose.fall = tilt * b;
    pose.raise = 0.6f;
    return pose;
}

// The chapters that show the same moment from the other duellist's side.
int MirrorChapter(int chapter)
{
    switch (chapter) {
    case 6:
    case 8:
    case 10:
    case 14:
    case 16:
    case 18:
        return chapter + 1;
    case 7:
    case 9:
    case 11:
    case 15:
    case 17:
    case 19:
        return chapter - 1;
    default:
        return chapter;
    }
}

// The left duellist's pose; the right one's is the mirrored chapter's, mirrored.
DuelRiderPose LeftPose(int chapter, float t)
{
    DuelRiderPose pose;
    pose.x = kStance;
    pose.raise = 1;
    switch (chapter) {
    case 0: // riding in from beyond the edge
        pose.x = -0.12f + (kStance + 0.12f) * Ease(t / 0.85f);
        pose.raise = 0.2f;
        pose.lean = 0.3f * (1 - Ease(t / 0.85f));
        break;
    case 1: // the spear comes up
        pose.raise = 0.2f + 0.8f * Ease(t);
        break;
    case 23: // the plays are laid: both lower their spears and edge forward
        pose.x = kStance + 0.03f * Ease(t);
        pose.raise = 1 - 0.7f * Ease(t);
        pose.lean = 0.5f * Ease(t);
        break;
    case 6:
    case 8:
    case 10: // a charge that lands, light, heavy or with the special
        pose = Charge(t, 0.56f);
        break;
    case 7:
        pose = Struck(t, 0.03f, 0.12f);
        break;
    case 9:
        pose = Struck(t, 0.05f, 0.2f);
        break;
    case 11:
        pose = Struck(t, 0.07f, 0.3f);
        break;
    case 12: // the spears meet in the middle and neither gives way
        pose = Charge(t, 0.46f);
        break;
    case 13: // twice
        pose = Charge(t < 0.5f ? 2 * t : 2 * t - 1, 0.46f);
        break;
    case 15: // staggered by the bout just lost
        pose.x = kStance - 0.04f * std::sin(kPi * Clamp01(t));
        pose.fall = 0.25f * std::sin(kPi * Clamp01(t));
        pose.raise = 0.5f;
        break;
    case 16: { // his share is gone: the last blow throws him to the ground
        const float fall = Ease((t - 0.15f) / 0.5f);
        pose.x = kStance - 0.03f * fall;
        pose.fall = fall;
        pose.raise = 0.5f * (1 - fall);
        break;
    }
    case 17: // the thrust that ends the other's share
        pose.x = kStance + 0.18f * Bump(t, 0.0f, 0.35f);
        pose.lean = Bump(t, 0.0f, 0.35f);
        break;
    case 19: // beaten, he lies where he fell
        pose.x = kStance - 0.03f;
        pose.fall = 1;
        pose.raise = 0;
        break;
    case 20: { // a draw: both turn away and ride back to their lines
        const float away = Ease((t - 0.1f) / 0.9f);
        pose.facing = t > 0.1f ? -1.0f : 1.0f;
        pose.x = kStance - (kStance + 0.15f) * away;
        pose.raise = 0.6f;
        pose.lean = 0.3f * Bump(t, 0.1f, 1.0f);
        break;
    }
    default: // 2-5, 14, 18, 21, 22: waiting, spear up (the winner keeps it there)
        break;
    }
    return pose;
}

// Sky darkening upwards from a pale glow on the horizon, far hills, dark ground with grass.
void DrawPlain(Canvas& c, uint32_t hue)
{
    const float h = float(c.height);
    const int ground = int(kGround * h);
    const uint32_t sky = Scale(hue, 0.45f);
    const uint32_t glow = 0xFFF2DCA8;
    const uint32_t earth = Mix(0xFF2A2418, hue, 0.15f);
    for (int y = 0; y < c.height; ++y) {
        uint32_t colour;
        if (y < ground) {
            const float up = float(ground - y) / float(ground);                   // 0 on the horizon
            colour = Mix(glow, sky, std::pow(Clamp01((up - 0.1f) * 2.2f), 0.7f)); // the glow rises above the hills
        } else {
            colour = Mix(earth, Scale(earth, 0.6f), float(y - ground) / (h - float(ground)));
        }
        std::fill(c.argb + size_t(y) * size_t(c.width), c.argb + size_t(y + 1) * size_t(c.width), colour);
    }
    const uint32_t hills = Mix(Scale(hue, 0.3f), 0xFF202028, 0.5f);
    for (int x = 0; x < c.width; ++x) {
        const float u = float(x) / float(c.width);
        const float rise = h * (0.035f + 0.02f * std::sin(u * 9.0f + 1.3f) + 0.012f * std::sin(u * 23.0f));
        for (int y = ground - int(rise); y < ground; ++y) {
            c.Blend(x, y, hills, 1);
        }
    }
    for (int k = 0; k < 90; ++k) { // grass tufts, the same in every frame
        const float x = float((k * 7919) % 1000) / 1000.0f * float(c.width);
        const float y = float(ground) + float((k * 104729) % 1000) / 1000.0f * (h - float(ground));
        const float len = h * (0.012f + 0.01f * float(k % 3));
        c.Stroke(x, y, x + float(k % 5) - 2, y - len, 1.5f, Mix(earth, 0xFF506030, 0.5f));
    }
}

void DrawRider(Canvas& c, const DuelRiderPose& pose, int side, bool male, float gallop, int64_t ms)
{
    const float h = float(c.height);
    const float f = pose.facing;
    const float cx = pose.x * float(c.width);
    const float gy = kGround * h;
    const uint32_t horse = side == 0 ? 0xFF5A3C24 : 0xFF3A3430;
    const uint32_t dark = Scale(horse, 0.7f);
    // The horse: legs swinging as it gallops, body, neck and head towards the facing, tail.
    const float swing = std::sin(float(ms) * 0.025f) * 0.35f * gallop;
    const float legTop = gy - 0.11f * h;
    const float legs[4][2] = {{0.055f, 1}, {0.035f, -1}, {-0.04f, -1}, {-0.06f, 1}};
    for (const auto& leg : legs) {
        const float a = swing * leg[1];
        const float x0 = cx + f * leg[0] * h;
        c.Stroke(x0, legTop, x0 + f * std::sin(a) * 0.11f * h, legTop + std::cos(a) * 0.11f * h, 0.016f * h,
                 leg[1] > 0 ? horse : dark);
    }
    c.Stroke(cx - f * 0.08f * h, gy - 0.15f * h, cx - f * 0.12f * h, gy - 0.09f * h, 0.018f * h, dark); // tail
    c.Ellipse(cx, gy - 0.14f * h, 0.09f * h, 0.045f * h, horse);
    const float headX = cx + f * 0.125f * h, headY = gy - 0.225f * h;
    c.Stroke(cx + f * 0.06f * h, gy - 0.15f * h, headX, headY, 0.04f * h, horse);
    c.Ellipse(headX + f * 0.02f * h, headY + 0.008f * h, 0.033f * h, 0.017f * h, horse);
    c.Stroke(cx + f * 0.05f * h, gy - 0.19f * h, headX - f * 0.01f * h, headY - 0.015f * h, 0.012f * h, dark); // mane
    // The rider: from the saddle, or thrown back behind the horse down to the ground.
    const float saddleX = cx - f * 0.01f * h, saddleY = gy - 0.18f * h;
    const float hipX = saddleX + (cx - f * 0.16f * h - saddleX) * pose.fall;
    const float hipY = saddleY + (gy - 0.02f * h - saddleY) * pose.fall;
    const float angle = -kPi / 2 + f * pose.lean * 0.6f - f * pose.fall * kPi / 2; // upright, leaning, lying back
    const float dx = std::cos(angle), dy = std::sin(angle);
    const float shoulderX = hipX + dx * 0.085f * h, shoulderY = hipY + dy * 0.085f * h;
    const uint32_t armour = kDuelArmourColour[side & 1];
    c.Stroke(hipX, hipY, shoulderX, shoulderY, 0.042f * h, armour);
    if (pose.fall < 0.5f) { // the leg over the horse's flank
        c.Stroke(hipX, hipY, hipX + f * 0.02f * h, hipY + 0.05f * h, 0.02f * h, Scale(armour, 0.7f));
    }
    const float headCx = shoulderX + dx * 0.03f * h, headCy = shoulderY + dy * 0.03f * h;
    c.Ellipse(headCx, headCy, 0.021f * h, 0.021f * h, 0xFFE8C8A0);
    if (male) { // a helmet with its crest
        c.Ellipse(headCx, headCy - 0.008f * h, 0.023f * h, 0.014f * h, 0xFF303038);
        c.Stroke(headCx - 0.012f * h, headCy - 0.02f * h, headCx - 0.022f * h, headCy - 0.045f * h, 0.006f * h,
                 0xFFD8B040);
        c.Stroke(headCx + 0.012f * h, headCy - 0.02f * h, headCx + 0.022f * h, headCy - 0.045f * h, 0.006f * h,
                 0xFFD8B040);
    } else { // a headband and long hair streaming behind
        c.Ellipse(headCx, headCy - 0.01f * h, 0.022f * h, 0.013f * h, 0xFF181410);
        const float wave = std::sin(float(ms) * 0.01f) * 0.01f * h;
        c.Stroke(headCx - f * 0.01f * h, headCy - 0.005f * h, headCx - f * 0.05f * h, headCy + 0.03f * h + wave,
                 0.014f * h, 0xFF181410);
        c.Stroke(headCx - 0.021f * h, headCy - 0.006f * h, headCx + 0.021f * h, headCy - 0.006f * h, 0.006f * h,
                 Scale(armour, 1.3f));
    }
    // The spear: held up, levelled for a charge, or lying on the ground when he has fallen.
    if (pose.fall < 0.6f) {
        const float up = std::clamp(pose.raise, 0.0f, 1.0f) * 1.1f;
        const float sx = std::cos(up) * f, sy = -std::sin(up);
        const float gripX = shoulderX + f * 0.01f * h, gripY = shoulderY + 0.02f * h;
        const float len = 0.26f * h;
        c.Stroke(gripX - sx * 0.08f * h, gripY - sy * 0.08f * h, gripX + sx * len, gripY + sy * len, 0.008f * h,
                 0xFF6A4828);
        c.Stroke(gripX + sx * len, gripY + sy * len, gripX + sx * (len + 0.03f * h), gripY + sy * (len + 0.03f * h),
                 0.012f * h, 0xFFC8C8D0);
    } else {
        const float y = gy + 0.01f * h;
        c.Stroke(hipX - 0.1f * h, y, hipX + 0.14f * h, y - 0.01f * h, 0.008f * h, 0xFF6A4828);
    }
}

// Where a blow lands: a burst of light with rays, as bright as the blow is heavy.
void DrawBlow(Canvas& c, const DuelBlow& blow, int64_t ms)
{
    if (blow.strength <= 0) {
        return;
    }
    const float h = float(c.height);
    const float cx = blow.x * float(c.width), cy = (kGround - 0.24f) * h;
    const float r = (0.02f + 0.05f * blow.strength) * h;
    for (int y = int(cy - r); y <= int(cy + r); ++y) {
        for (int x = int(cx - r); x <= int(cx + r); ++x) {
            const float d = std::hypot(float(x) - cx, float(y) - cy) / r;
            c.Blend(x, y, 0xFFFFE8A0, blow.strength * (1 - d) * (1 - d));
        }
    }
    const float turn = float(ms % 1000) / 1000.0f;
    for (int k = 0; k < 8; ++k) {
        const float a = (float(k) + turn) * kPi / 4;
        c.Stroke(cx + std::cos(a) * r * 0.4f, cy + std::sin(a) * r * 0.4f, cx + std::cos(a) * r * 1.5f,
                 cy + std::sin(a) * r * 1.5f, 0.004f * h, 0xFFFFD060, blow.strength * 0.8f);
    }
}

} // namespace

DuelRiderPose GetDuelRiderPose(int side, int chapter, float t)
{
    if (side == 0) {
        return LeftPose(chapter, t);
    }
    DuelRiderPose pose = LeftPose(MirrorChapter(chapter), t);
    pose.x = 1 - pose.x;
    pose.facing = -pose.facing;
    return pose;
}

DuelBlow GetDuelBlow(int chapter, float t)
{
    constexpr float kAtRight = 1 - kStance - 0.03f;
    constexpr float kAtLeft = kStance + 0.03f;
    switch (chapter) {
    case 6:
    case 8:
    case 10:
        return {kAtRight, (chapter == 6 ? 0.5f : chapter == 8 ? 0.75f : 1.0f) * Bump(t, 0.42f, 0.72f)};
    case 7:
    case 9:
    case 11:
        return {kAtLeft, (chapter == 7 ? 0.5f : chapter == 9 ? 0.75f : 1.0f) * Bump(t, 0.42f, 0.72f)};
    case 12:
        return {0.5f, 0.6f * Bump(t, 0.4f, 0.65f)};
    case 13:
        return {0.5f, 0.6f * (Bump(t, 0.2f, 0.32f) + Bump(t, 0.7f, 0.82f))};
    case 16:
        return {kAtLeft, Bump(t, 0.08f, 0.3f)};
    case 17:
        return {kAtRight, Bump(t, 0.08f, 0.3f)};
    default:
        return {};
    }
}

void DrawSingleCombatFrame(int sexes, uint32_t hue, int width, int height, int64_t ms, uint32_t* argb)
{
    Canvas c{width, height, argb};
    DrawPlain(c, hue);
    // By the chapters' start times: the player's own chapter test ends each one early.
    int chapter = 0;
    while (chapter + 1 < kSingleCombatChapters && GetSingleCombatChapterStart(chapter + 1) <= ms) {
        ++chapter;
    }
    const int64_t start = GetSingleCombatChapterStart(chapter);
    const int64_t length = std::max<int64_t>(1, GetSingleCombatChapterStart(chapter + 1) - start);
    const auto at = [&](int64_t when) { return Clamp01(float(when - start) / float(length)); };
    for (int side = 0; side < 2; ++side) {
        const DuelRiderPose pose = GetDuelRiderPose(side, chapter, at(ms));
        const DuelRiderPose later = GetDuelRiderPose(side, chapter, at(ms + 100));
        const float gallop = Clamp01(std::fabs(later.x - pose.x) * 60.0f);
        DrawRider(c, pose, side, (sexes >> side & 1) != 0, gallop, ms);
    }
    DrawBlow(c, GetDuelBlow(chapter, at(ms)), ms);
}

} // namespace qvsound
