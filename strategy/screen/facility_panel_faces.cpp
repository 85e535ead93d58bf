/*
 * Plans the facility buttons' pictures as lists of draws and leaves the painting to the caller.
 * PlanPanelLayers walks the four columns and, from the face and its inputs, appends the layers
 * that apply in rising layer order, so painting in list order puts later layers on top. The small
 * selectors turn kind, level, skill and state into image numbers, rows and tints, and the image
 * sizes come in through the imageRect callback. PlanUpgradeProgress does the same for the label's
 * progress strip. BlendThroughMask stands apart and works directly on pixels.
 */
#include "strategy/screen/facility_panel_faces.h"

#include <algorithm>

#include "blit/surface.h"
#include "world/action_unit.h"
#include "world/house.h"
#include "world/person.h"

namespace {

constexpr int kKindWorkshop = 3;
constexpr int kKindResearch = 5;
constexpr int kKindTalentSearch = 6;

constexpr int kImageLevelDigitBase = 149;
constexpr int kImageWorkshopCounter = 159;
constexpr int kImageWorkCounter = 160;
constexpr int kImageCounterDigits = 161;
constexpr int kImageProgressIcon = 162;
constexpr int kImageProgressFrame = 163;
constexpr int kImageProgressBar = 164;
constexpr int kImageKindNameNoWindow = 196;
constexpr int kImageKindName = 197;
constexpr int kImageAbilityIcons = 198;
constexpr int kImageAbilityDigits = 199;
constexpr int kImageMonthsDigits = 201;
constexpr int kDigitWidth = 12;
constexpr uint32_t kPanelTint = 0x40404040;

struct Layer {
    Rect dest;
};
// Indexed by layer number. The rectangles are relative to a column's left edge, so layer 13 at x
// 42 lands at x 262 in column 2.
constexpr Layer kLayers[15] = {
    {{0, 0, 110, 72}},  {{38, 16, 72, 28}}, {{12, 10, 52, 40}}, {{54, 35, 44, 8}},  {{50, 17, 48, 18}},
    {{50, 20, 48, 18}}, {{16, 14, 32, 32}}, {{17, 1, 32, 16}},  {{49, 1, 12, 16}},  {{57, 1, 12, 16}},
    {{65, 1, 12, 16}},  {{0, 32, 20, 20}},  {{15, 43, 12, 16}}, {{42, 43, 32, 16}}, {{74, 43, 32, 16}},
};

// The digits lie side by side in the picture, 12 pixels each, so 7 starts 84 pixels in. The digit
// must be 0 to 9; callers reduce it first, as it is not checked here.
Rect Digit(Rect source, int digit)
{
    source.x += kDigitWidth * digit;
    source.w = kDigitWidth;
    return source;
}

Rect KindRow(Rect source, int kind)
{
    source.y += SelectKindNameRow(kind);
    source.h = 18;
    return source;
}

} // namespace

int GetPanelFrameImage(int kind, int level)
{
    // These three kinds have their own pair of frames, and level 5 takes the second of a pair:
    // kind 3 at level 5 gives 193, kind 0 at level 2 gives 190.
    const bool own = kind == kKindWorkshop || kind == kKindResearch || kind == kKindTalentSearch;
    return (own ? 192 : 190) + (level == 5 ? 1 : 0);
}

int GetBusyPanelImage(int level)
{
    return 194 + (level == 5 ? 1 : 0);
}

uint32_t GetPanelColumnTint(int column)
{
    return column == 3 ? 0x38303030u : kPanelTint;
}

int GetPanelColumnForState(int state)
{
    // Six states share four columns: 2 and 3 use column 2, 4 and 5 use column 3. An unknown state
    // falls back to column 0.
    constexpr int kColumns[6] = {0, 1, 2, 2, 3, 3};
    return state >= 0 && state < 6 ? kColumns[state] : 0;
}

int SelectKindNameRow(int kind)
{
    // The rows are not evenly spaced: 90 and 144 are skipped, so the offset can't be computed as
    // kind x 18.
    constexpr int kRows[8] = {0, 18, 36, 54, 72, 108, 126, 162};
    return kind >= 0 && kind < 8 ? kRows[kind] : 180;
}

int GetSkillIconImage(int skill, bool lit)
{
    if (skill < 0 || skill > 19) {
        return 1438;
    }
    // Skills 12 and 13 share one picture.
    const int offset = skill <= 12 ? skill : skill - 1;
    // With one picture shared, 20 skills need 19 pictures: lit ones run from 1439 to 1457 and
    // unlit ones from 1458. Skills 12 and 13 both give 1451 when lit.
    return (lit ? 1439 : 1458) + offset;
}

int GetPostedAbilityValue(const CPerson* officer, int abilityType)
{
    // No officer gives 0 and an unknown ability gives -1; PlanPanelLayers puts no digits for
    // either, since it starts at 1.
    if (officer == nullptr) {
        return 0;
    }
    switch (abilityType) {
    case 0:
        return officer->GetLeadership();
    case 1:
        return officer->GetWarPower();
    case 2:
        return officer->GetIntelligence();
    case 3:
        return officer->GetPolitics();
    default:
        return -1;
    }
}

int GetFacilityWorkCounter(const CHouse* facility)
{
    const CActionUnit* unit = facility != nullptr ? facility->GetPostedActionUnit() : nullptr;
    if (unit == nullptr) {
        return -1;
    }
    const int kind = facility->GetKind();
    const int command = unit->GetType();
    // The facility's kind and the unit's command must match as a pair. The fallback is -1 and not
    // 0, because a counter of 0 is still drawn, as the digit 0.
    if ((kind == kKindResearch && command == kActionResearch) || (kind == kKindWorkshop && command == kActionSeizou)) {
        return unit->GetMonthsRemaining();
    }
    return -1;
}

std::vector<PanelDraw> PlanPanelLayers(const PanelFaceInputs& in, int displayWidth, const ImageRectFn& imageRect)
{
    std::vector<PanelDraw> draws;
    // An empty slot and a building site get just the frame and the name row; level, ability and
    // skills need an idle or busy face.
    const bool shown = in.face == PanelFace::kIdle || in.face == PanelFace::kBusy;
    const bool busy = in.face == PanelFace::kBusy;
    // The shift is given for a 1920-pixel display and scaled with truncation: at 1280 it becomes
    // 14 and 33.
    const int labelDx = 22 * displayWidth / 1920;
    const int labelDy = 50 * displayWidth / 1920;
    for (int c = 0; c < kPanelColumns; ++c) {
        const uint32_t tint = GetPanelColumnTint(c);
        auto put = [&](int layer, int image, Rect source, bool toLabel = false) {
            Rect dest = kLayers[layer].dest;
            dest.x += kPanelColumnWidth * c;
            // Label draws keep their column offset, so the label surface has the same four
            // columns, 110 pixels apart, as the sheet.
            if (toLabel) {
                dest.x -= labelDx;
                dest.y += labelDy;
            }
            draws.push_back(PanelDraw{layer, image, source, dest, tint, toLabel});
        };
        auto whole = [&](int layer, int image, bool toLabel = false) { put(layer, image, imageRect(image), toLabel); };
        // The empty slot's frame is always the plain one.
        whole(1, in.face == PanelFace::kEmpty ? 190 : GetPanelFrameImage(in.kind, in.level));
        if (busy) {
            whole(2, GetBusyPanelImage(in.level));
        }
        if (shown) {
            // The level picks the picture directly, so it must stay within 0 to 9: level 10 would
            // reach 159, the workshop counter's picture.
            whole(3, kImageLevelDigitBase + in.level, true);
            const int image = in.noWindow ? kImageKindNameNoWindow : kImageKindName;
            put(4, image, KindRow(imageRect(image), in.kind));
        } else {
            // An empty slot passes -1 whatever the kind field holds, which selects the row at 180.
            put(5, kImageKindName, KindRow(imageRect(kImageKindName), in.face == PanelFace::kEmpty ? -1 : in.kind));
        }
        if (busy && in.hasOfficer) {
            // The face has no image number, so imageRect is not asked; the source is a fixed 32 x
            // 32 square.
            put(6, kFaceLayerImage, Rect{0, 0, 32, 32});
        }
        if (shown && in.digits) {
            if (in.abilityType >= 0 && in.abilityType <= 3) {
                // Quarter t starts at t x h / 4, so a height not divisible by four loses no row.
                Rect icons = imageRect(kImageAbilityIcons);
                // The offset needs the full height, so it is taken before the height is quartered:
                // with a height of 64, type 3 starts at 48 and is 16 high.
                icons.y += in.abilityType * icons.h / 4;
                icons.h /= 4;
                put(7, kImageAbilityIcons, icons);
            }
            // An idle face counts as value 0, which leaves the ability icon without digits.
            const int v = busy ? in.abilityValue : 0;
            const Rect digits = imageRect(kImageAbilityDigits);
            // Leading zeros are left out but inner ones stay: 87 fills layers 9 and 10, while 105
            // puts 1, 0 and 5 in layers 8 to 10.
            if (v >= 100) {
                put(8, kImageAbilityDigits, Digit(digits, v / 100 % 10));
            }
            if (v >= 10) {
                put(9, kImageAbilityDigits, Digit(digits, v % 100 / 10));
            }
            if (v >= 1) {
                put(10, kImageAbilityDigits, Digit(digits, v % 10));
            }
        }
        if (busy && in.workCounter >= 0) {
            whole(11, in.kind == kKindWorkshop ? kImageWorkshopCounter : kImageWorkCounter);
            // There is room for one digit, so 12 months show as 2.
            put(12, kImageCounterDigits, Digit(imageRect(kImageCounterDigits), in.workCounter % 10));
        }
        if (shown && in.skills) {
            // An icon is lit only on a busy face; an idle one shows both skills unlit.
            for (int k = 0; k < 2; ++k) {
                // Without a design the layer's base picture stands in.
                const int image =
                    in.hasDesign ? GetSkillIconImage(in.skills2[k], busy && in.skillLit[k]) : kImageCounterDigits;
                whole(13 + k, image);
            }
        }
    }
    return draws;
}

std::vector<PanelDraw> PlanUpgradeProgress(int months, int total, const ImageRectFn& imageRect)
{
    std::vector<PanelDraw> draws;
    if (months <= 0) {
        return draws;
    }
    // Keeps the division below from meeting a zero or negative total.
    total = std::max(total, 1);
    draws.push_back(
        PanelDraw{0, kImageProgressIcon, imageRect(kImageProgressIcon), Rect{0, 0, 20, 20}, kPanelTint, true});
    draws.push_back(
        PanelDraw{1, kImageProgressFrame, imageRect(kImageProgressFrame), Rect{18, 6, 52, 14}, kPanelTint, true});
    Rect bar = imageRect(kImageProgressBar);
    // The bar shows the months left, so it shrinks as work goes on: 3 of 12 months with a 48-pixel
    // bar gives 12. The same width goes to source and destination, so the bar is cut and not
    // squeezed.
    const int w = int(int64_t(months) * bar.w / total);
    bar.w = w;
    draws.push_back(PanelDraw{2, kImageProgressBar, bar, Rect{20, 8, w, 4}, kPanelTint, true});
    draws.push_back(PanelDraw{3, kImageMonthsDigits, Digit(imageRect(kImageMonthsDigits), months % 10),
                              Rect{70, 0, 12, 20}, kPanelTint, true});
    return draws;
}

void BlendThroughMask(CQorvuSurface* dst, const Rect& dstRect, const CQorvuSurface* src, const Rect& srcRect,
                      const CQorvuSurface* mask, const Rect& maskRect)
{
    if (dst == nullptr || src == nullptr || mask == nullptr || dst->Pixels() == nullptr || src->Pixels() == nullptr ||
        mask->Pixels() == nullptr) {
        return;
    }
    // The smallest of the three sizes counts, so no rectangle is read past its own extent; a zero
    // or negative size draws nothing.
    const int w = std::min({dstRect.w, srcRect.w, maskRect.w});
    const int h = std::min({dstRect.h, srcRect.h, maskRect.h});
    for (int y = 0; y < h; ++y) {
        const int dy = dstRect.y + y, sy = srcRect.y + y, my = maskRect.y + y;
        // Pixels outside a surface are skipped one by one instead of moving the rectangles, which
        // keeps destination, source and mask aligned.
        if (dy < 0 || dy >= dst->Height() || sy < 0 || sy >= src->Height() || my < 0 || my >= mask->Height()) {
            continue;
        }
        for (int x = 0; x < w; ++x) {
            const int dx = dstRect.x + x, sx = srcRect.x + x, mx = maskRect.x + x;
            if (dx < 0 || dx >= dst->Width() || sx < 0 || sx >= src->Width() || mx < 0 || mx >= mask->Width()) {
                continue;
            }
            uint32_t& d = dst->Pixels()[dy * dst->Pitch() + dx];
            const uint32_t s = src->Pixels()[sy * src->Pitch() + sx];
            const uint32_t a = mask->Pixels()[my * mask->Pitch() + mx] >> 24;
            uint32_t out = d & 0xFF000000u;
            for (int shift = 0; shift < 24; shift += 8) {
                // The two weights add up to 255, so alpha 255 gives the source and 0 the
                // destination. Source 200 over 100 at alpha 128 gives 38300 / 255 = 150.
                const uint32_t c = (((s >> shift) & 0xFF) * a + ((d >> shift) & 0xFF) * (255 - a)) / 255;
                out |= std::min(c, 255u) << shift;
            }
            d = out;
        }
    }
}
