// The facility buttons' layered faces: which pictures each face lays down, where, from which part
// of its picture, and the upgrade's progress on the label.
#include "strategy/screen/facility_panel_faces.h"

#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

#include "blit/surface.h"
#include "ui/tests/display_fixture.h"

namespace {

// Every picture stands at (10, 20) on its sheet; the progress bar is 48 wide, the others 120 x 216.
Rect FakeImageRect(int image)
{
    // The offset (10, 20) differs in x and y and is not zero, so a plan that forgets to add the
    // picture's place on its sheet, or swaps the axes, gives wrong source coordinates.
    return image == 164 ? Rect{10, 20, 48, 4} : Rect{10, 20, 120, 216};
}

// Picks one layer's sheet draws in one column. The column follows from the destination: x 258 /
// 110 is column 2. Label draws are left out, since their shifted x would not give a reliable
// column.
std::vector<PanelDraw> Layer(const std::vector<PanelDraw>& draws, int layer, int column = 0)
{
    std::vector<PanelDraw> out;
    for (const PanelDraw& d : draws) {
        if (d.layer == layer && d.dest.x / kPanelColumnWidth == column && !d.toLabel) {
            out.push_back(d);
        }
    }
    return out;
}

// Lists column 0's layers in drawing order, label draws included. Columns 0 to 2 share the tint,
// so x must narrow it down. Label draws sit 22 further left, hence the limit of 88 for them; that
// shift holds only for plans made at width 1920.
std::vector<int> Layers(const std::vector<PanelDraw>& draws)
{
    std::vector<int> out;
    for (const PanelDraw& d : draws) {
        if (d.tint == 0x40404040u && d.dest.x < kPanelColumnWidth - (d.toLabel ? 22 : 0)) {
            out.push_back(d.layer);
        }
    }
    return out;
}

// Starting point with a design and an officer; all other fields keep their defaults, and tests
// switch on digits, skills or the counter as needed.
PanelFaceInputs Busy(int kind, int level)
{
    PanelFaceInputs in;
    in.face = PanelFace::kBusy;
    in.kind = kind;
    in.level = level;
    in.hasDesign = true;
    in.hasOfficer = true;
    return in;
}

TEST(FacilityPanelFacesTest, PicturesByKindLevelStateAndSkill)
{
    struct FrameCase {
        int kind, level, frame;
    };
    // Level 5 takes the second picture of a pair, 191 or 193. The kinds do not split at one
    // threshold: 4 uses the first pair although 3 and 5 use the second.
    for (const FrameCase& c : {FrameCase{0, 1, 190}, FrameCase{3, 2, 192}, FrameCase{5, 5, 193}, FrameCase{6, 1, 192},
                               FrameCase{4, 5, 191}, FrameCase{-1, 0, 190}}) {
        EXPECT_EQ(GetPanelFrameImage(c.kind, c.level), c.frame) << c.kind << " " << c.level;
    }
    EXPECT_EQ(GetBusyPanelImage(4), 194);
    EXPECT_EQ(GetBusyPanelImage(5), 195);

    const int columns[6] = {0, 1, 2, 2, 3, 3};
    for (int s = 0; s < 6; ++s) {
        EXPECT_EQ(GetPanelColumnForState(s), columns[s]) << s;
    }
    EXPECT_EQ(GetPanelColumnTint(2), 0x40404040u);
    EXPECT_EQ(GetPanelColumnTint(3), 0x38303030u);

    // Rows are 18 high, but the steps are uneven: 90 and 144 are passed over, so the row cannot be
    // computed as kind x 18. No kind (-1) has its own row at 180.
    const int rows[9] = {0, 18, 36, 54, 72, 108, 126, 162, 180};
    for (int k = 0; k < 8; ++k) {
        EXPECT_EQ(SelectKindNameRow(k), rows[k]) << k;
    }
    EXPECT_EQ(SelectKindNameRow(-1), rows[8]);

    struct SkillCase {
        int skill;
        bool lit;
        int image;
    };
    // Lit icons run from 1439 + skill up to skill 12. Skill 13 shares 1451 with 12, so from 14 on
    // it is 1438 + skill. Grey icons lie 19 further: 1451 becomes 1470. An unknown skill gives
    // 1438, lit or not.
    for (const SkillCase& c :
         {SkillCase{0, true, 1439}, SkillCase{11, true, 1450}, SkillCase{12, true, 1451}, SkillCase{13, true, 1451},
          SkillCase{14, true, 1452}, SkillCase{19, true, 1457}, SkillCase{0, false, 1458}, SkillCase{13, false, 1470},
          SkillCase{19, false, 1476}, SkillCase{25, true, 1438}, SkillCase{-1, false, 1438}}) {
        EXPECT_EQ(GetSkillIconImage(c.skill, c.lit), c.image) << c.skill << " " << c.lit;
    }
}

TEST(FacilityPanelFacesTest, AbilityDigitsShowOnlyTheNeededPlaces)
{
    PanelFaceInputs in = Busy(0, 1);
    in.digits = true;
    in.abilityType = 2;
    // Layers 8, 9 and 10 hold hundreds, tens and ones. The zero in 105 has to be drawn because a
    // hundred stands before it, while 7 leaves both higher places out.
    in.abilityValue = 105;
    auto draws = PlanPanelLayers(in, 1920, FakeImageRect);
    ASSERT_EQ(Layer(draws, 7).size(), 1u);
    // Quarter 2 of the four stacked icons.
    EXPECT_EQ(Layer(draws, 7)[0].source.y, 20 + 2 * 54);
    EXPECT_EQ(Layer(draws, 7)[0].source.h, 54);
    ASSERT_EQ(Layer(draws, 8).size(), 1u);
    ASSERT_EQ(Layer(draws, 9).size(), 1u);
    ASSERT_EQ(Layer(draws, 10).size(), 1u);
    EXPECT_EQ(Layer(draws, 8)[0].source.x, 10 + 12 * 1);
    EXPECT_EQ(Layer(draws, 9)[0].source.x, 10 + 12 * 0);
    EXPECT_EQ(Layer(draws, 10)[0].source.x, 10 + 12 * 5);
    EXPECT_EQ(Layer(draws, 10)[0].source.w, 12);

    in.abilityValue = 7;
    draws = PlanPanelLayers(in, 1920, FakeImageRect);
    EXPECT_TRUE(Layer(draws, 8).empty());
    EXPECT_TRUE(Layer(draws, 9).empty());
    ASSERT_EQ(Layer(draws, 10).size(), 1u);
    EXPECT_EQ(Layer(draws, 10)[0].source.x, 10 + 12 * 7);

    // Quarter t of an icon picture h high starts at t x h / 4 (30 high: 0, 7, 15, 22), h / 4 high.
    const auto iconsOf = [](int h) {
        // Only picture 198, the ability icons, changes its height. The height is captured by value
        // because the returned function outlives this call.
        return [h](int image) { return image == 198 ? Rect{10, 20, 32, h} : FakeImageRect(image); };
    };
    struct QuarterCase {
        int h, type, y, height;
    };
    // Multiplying before dividing matters: type 2 of 30 starts at 60 / 4 = 15, so y is 35. Two
    // quarters of the truncated height 7 would give 34.
    for (const QuarterCase& c : {QuarterCase{30, 0, 20, 7}, QuarterCase{30, 1, 27, 7}, QuarterCase{30, 2, 35, 7},
                                 QuarterCase{30, 3, 42, 7}, QuarterCase{64, 3, 68, 16}}) {
        in.abilityType = c.type;
        const auto icon = Layer(PlanPanelLayers(in, 1920, iconsOf(c.h)), 7);
        ASSERT_EQ(icon.size(), 1u) << c.h << " " << c.type;
        EXPECT_EQ(icon[0].source.y, c.y) << c.h << " " << c.type;
        EXPECT_EQ(icon[0].source.h, c.height) << c.h << " " << c.type;
    }

    // An idle face has no officer: the icon but no digits. Another ability type has no icon.
    in.face = PanelFace::kIdle;
    in.abilityType = 4;
    draws = PlanPanelLayers(in, 1920, FakeImageRect);
    EXPECT_TRUE(Layer(draws, 7).empty());
    EXPECT_TRUE(Layer(draws, 10).empty());
}

TEST(FacilityPanelFacesTest, EachFaceLaysDownItsOwnLayers)
{
    // The defaults describe an empty slot: no kind, hence the name row at 180, and no level digit
    // on the label.
    PanelFaceInputs empty;
    auto draws = PlanPanelLayers(empty, 1920, FakeImageRect);
    EXPECT_EQ(Layers(draws), (std::vector<int>{1, 5}));
    EXPECT_EQ(Layer(draws, 1)[0].image, 190);
    EXPECT_EQ(Layer(draws, 5)[0].source.y, 20 + 180);
    EXPECT_EQ(Layer(draws, 5)[0].source.h, 18);
    EXPECT_TRUE(std::none_of(draws.begin(), draws.end(), [](const PanelDraw& d) { return d.toLabel; }));

    PanelFaceInputs site;
    site.face = PanelFace::kBuildingSite;
    site.kind = 5;
    site.level = 5;
    draws = PlanPanelLayers(site, 1920, FakeImageRect);
    EXPECT_EQ(Layers(draws), (std::vector<int>{1, 5}));
    EXPECT_EQ(Layer(draws, 1)[0].image, 193);
    EXPECT_EQ(Layer(draws, 5)[0].source.y, 20 + 108);

    // The officer flag from Busy stays set on purpose of the check below: an idle face must ignore
    // it, along with the lit flag of skill 4.
    PanelFaceInputs idle = Busy(3, 2);
    idle.face = PanelFace::kIdle;
    idle.noWindow = false;
    idle.skills = true;
    idle.skills2[0] = 4;
    idle.skills2[1] = 25;
    idle.skillLit[0] = true;
    draws = PlanPanelLayers(idle, 1920, FakeImageRect);
    EXPECT_EQ(Layers(draws), (std::vector<int>{1, 3, 4, 13, 14}));
    EXPECT_EQ(Layer(draws, 4)[0].image, 197);
    EXPECT_EQ(Layer(draws, 13)[0].image, 1462); // grey: no officer on an idle face
    EXPECT_EQ(Layer(draws, 14)[0].image, 1438);

    PanelFaceInputs busy = Busy(3, 5);
    busy.skills = true;
    busy.skills2[0] = 4;
    busy.skills2[1] = 13;
    busy.skillLit[0] = true;
    busy.workCounter = 12;
    draws = PlanPanelLayers(busy, 1920, FakeImageRect);
    // Compared with the idle face, a busy one adds layers 2 and 6, and the counter's 11 and 12.
    // Layer 3, the level digit, comes from the label draws.
    EXPECT_EQ(Layers(draws), (std::vector<int>{1, 2, 3, 4, 6, 11, 12, 13, 14}));
    EXPECT_EQ(Layer(draws, 2)[0].image, 195);
    EXPECT_EQ(Layer(draws, 4)[0].image, 196);
    EXPECT_EQ(Layer(draws, 11)[0].image, 159);
    // Only the last digit of the counter is drawn: 12 shows 2, taken 24 pixels into the strip.
    EXPECT_EQ(Layer(draws, 12)[0].source.x, 10 + 12 * 2);
    EXPECT_EQ(Layer(draws, 13)[0].image, 1443);
    EXPECT_EQ(Layer(draws, 14)[0].image, 1470);

    // A design-less busy slot shows the base picture in the skill layers; no counter below 0.
    busy.kind = 5;
    busy.hasDesign = false;
    busy.workCounter = -1;
    draws = PlanPanelLayers(busy, 1920, FakeImageRect);
    EXPECT_TRUE(Layer(draws, 11).empty());
    EXPECT_EQ(Layer(draws, 13)[0].image, 161);
    // Zero is a real counter value and is shown, with picture 160 behind it where 12 had 159; only
    // a negative value hides it.
    busy.workCounter = 0;
    draws = PlanPanelLayers(busy, 1920, FakeImageRect);
    ASSERT_EQ(Layer(draws, 11).size(), 1u);
    EXPECT_EQ(Layer(draws, 11)[0].image, 160);
}

TEST(FacilityPanelFacesTest, ColumnsRepeatTheLayersWithTheirTints)
{
    PanelFaceInputs busy = Busy(0, 3);
    const auto draws = PlanPanelLayers(busy, 1280, FakeImageRect);
    for (int c = 0; c < kPanelColumns; ++c) {
        const auto frame = Layer(draws, 1, c);
        ASSERT_EQ(frame.size(), 1u) << c;
        // Positions inside the sheet do not scale with the screen: at 1280 the frame still starts
        // at 38 and the columns still step by 110. Only the label shift depends on the width.
        EXPECT_EQ(frame[0].dest.x, 38 + 110 * c);
        EXPECT_EQ(frame[0].tint, c == 3 ? 0x38303030u : 0x40404040u);
    }
    // The level digit goes into the label: moved by (-22 x W / 1920, +50 x W / 1920), truncated.
    std::vector<PanelDraw> label;
    std::copy_if(draws.begin(), draws.end(), std::back_inserter(label), [](const PanelDraw& d) { return d.toLabel; });
    // One level digit for each of the four columns, and nothing else goes to the label from this
    // plan.
    ASSERT_EQ(label.size(), 4u);
    EXPECT_EQ(label[0].image, 149 + 3);
    // 22 x 1280 / 1920 is 14.67 and 50 x 1280 / 1920 is 33.33; truncated, the digit lands at (40,
    // 68).
    EXPECT_EQ(label[0].dest.x, 54 - 14);
    EXPECT_EQ(label[0].dest.y, 35 + 33);
}

TEST(FacilityPanelFacesTest, UpgradeProgressBarAndMonths)
{
    EXPECT_TRUE(PlanUpgradeProgress(0, 6, FakeImageRect).empty());
    auto draws = PlanUpgradeProgress(3, 6, FakeImageRect);
    ASSERT_EQ(draws.size(), 4u);
    EXPECT_EQ(draws[2].image, 164);
    // The bar shows the share still to go: 3 of 6 months is 3 x 48 / 6 = 24 pixels. Source and
    // destination are cut alike, so the bar is cropped and not squeezed.
    EXPECT_EQ(draws[2].source.w, 24);
    EXPECT_EQ(draws[2].dest.w, 24);
    EXPECT_EQ(draws[3].image, 201);
    EXPECT_EQ(draws[3].source.x, 10 + 12 * 3);
    EXPECT_EQ(draws[3].dest.x, 70);

    draws = PlanUpgradeProgress(12, 12, FakeImageRect);
    // Twelve months show as 2, because only the last digit has a place. The bar is full at 48.
    EXPECT_EQ(draws[3].source.x, 10 + 12 * 2);
    EXPECT_EQ(draws[2].dest.w, 48);
    // An upgrade time of 0 or less counts as one month.
    draws = PlanUpgradeProgress(1, 0, FakeImageRect);
    EXPECT_EQ(draws[2].dest.w, 48);
    draws = PlanUpgradeProgress(1, -4, FakeImageRect);
    EXPECT_EQ(draws[2].dest.w, 48);
}

using FacilityPanelMaskTest = DisplayTest;

TEST_F(FacilityPanelMaskTest, FaceBlendsThroughTheMaskKeepingTheSheetsAlpha)
{
    CQorvuSurface& dst = *SolidSurface(4, 1, 0);
    CQorvuSurface& src = *SolidSurface(4, 1, 0);
    CQorvuSurface& mask = *SolidSurface(4, 1, 0);
    // Only the mask's top byte counts: none, full, about half, full. The fourth pixel has full
    // cover so that it would change if the destination's width of 3 were ignored.
    const uint32_t masks[4] = {0x00000000, 0xFF000000, 0x80000000, 0xFF000000};
    for (int x = 0; x < 4; ++x) {
        dst.Pixels()[x] = 0x40102030;
        src.Pixels()[x] = 0xFFF0E0D0;
        mask.Pixels()[x] = masks[x];
    }
    BlendThroughMask(&dst, Rect{0, 0, 3, 1}, &src, Rect{0, 0, 4, 1}, &mask, Rect{0, 0, 4, 1});
    EXPECT_EQ(dst.Pixels()[0], 0x40102030u);
    EXPECT_EQ(dst.Pixels()[1], 0x40F0E0D0u);
    // Half cover weighs the source 128 and the sheet 127. Red is (240 x 128 + 16 x 127) / 255 =
    // 128, and the other two channels also come to 128, giving 0x40808080 with the sheet's own
    // alpha.
    EXPECT_EQ(dst.Pixels()[2], 0x40000000u | ((0xF0 * 128 + 0x10 * 127) / 255) << 16 |
                                   ((0xE0 * 128 + 0x20 * 127) / 255) << 8 | ((0xD0 * 128 + 0x30 * 127) / 255));
    EXPECT_EQ(dst.Pixels()[3], 0x40102030u); // outside the destination rectangle
    // Rectangles reaching off the surfaces are cut, not read past.
    BlendThroughMask(&dst, Rect{2, 0, 8, 8}, &src, Rect{-3, 0, 8, 8}, &mask, Rect{0, 0, 8, 8});
    // A null destination must be a quiet no-op; the check is that the call returns.
    BlendThroughMask(nullptr, Rect{0, 0, 1, 1}, &src, Rect{0, 0, 1, 1}, &mask, Rect{0, 0, 1, 1});
}

} // namespace
