#include "tools/qvdata/image_sets.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <vector>

#include <gtest/gtest.h>

#include "frontend/editor/officer_edit_pages.h"
#include "frontend/startup/startup_titles.h"
#include "host/bytes.h"
#include "strategy/commands/force_map_geometry.h"
#include "tools/qvdata/data_set.h"
#include "tools/qvdata/force_map_pictures.h"
#include "tools/qvdata/online_pictures.h"
#include "tools/qvdata/world_sources.h"
#include "ui/draw/draw_utils.h"

namespace {

using namespace qvtool;

std::string SourceDir()
{
    const char* root = std::getenv("QORVU_SOURCE_DIR");
    return std::string(root != nullptr ? root : QV_SOURCE_DIR) + "/data";
}

uint32_t Le32(const std::vector<uint8_t>& b, size_t at)
{
    return host::ReadLE32(b.data() + at);
}

struct SetView {
    bool ok = false;
    int sheetWidth = 0, sheetHeight = 0;
    std::vector<std::array<uint32_t, 5>> rects; // x, y, w, h, sheet of indices first..last
};

// Reads a set's archive as the image-set cache does: header, first container offset, the last n
// rectangles, then the sheet container.
SetView ReadSet(const std::vector<uint8_t>& a, const ImageSetRow& set)
{
    SetView v;
    v.rects = ReadImageSetRects(a, set);
    if (v.rects.empty()) {
        return v;
    }
    const size_t gt4v = Le32(a, Le32(a, 8));
    if (gt4v + 28 > a.size() || std::string(a.begin() + long(gt4v), a.begin() + long(gt4v) + 4) != "GT4V" ||
        Le32(a, gt4v + 16) < 1) {
        return v;
    }
    const uint32_t format = Le32(a, gt4v + Le32(a, gt4v + 12) + 4 * Le32(a, gt4v + 16));
    v.sheetWidth = 1 << ((format >> 16) & 15);
    v.sheetHeight = 1 << ((format >> 20) & 15);
    v.ok = true;
    return v;
}

class ImageSetsTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        SourceError error;
        ASSERT_TRUE(LoadWorldSources(SourceDir(), s_world, error)) << error.Text();
        std::string drawError;
        ASSERT_TRUE(MakeImageSets(s_world, s_sets, drawError)) << drawError;
    }

    static const std::array<uint32_t, 5>& RectOf(const SetView& v, const ImageSetRow& set, int index)
    {
        return v.rects[size_t(index - set.first)];
    }

    // The rectangle of a global image index in the set whose range holds it; false for none.
    static bool RectOfIndex(int index, std::array<uint32_t, 5>* out)
    {
        for (const ImageSetRow& set : kImageSets) {
            if (index >= set.first && index <= set.last) {
                const SetView v = ReadSet(s_sets.at(set.resourceId), set);
                if (!v.ok) {
                    return false;
                }
                *out = RectOf(v, set, index);
                return true;
            }
        }
        return false;
    }

    struct SizeCase {
        int index;
        uint32_t w, h;
    };
    static void ExpectSizes(std::initializer_list<SizeCase> cases)
    {
        for (const SizeCase& c : cases) {
            std::array<uint32_t, 5> r{};
            ASSERT_TRUE(RectOfIndex(c.index, &r)) << c.index;
            EXPECT_EQ(r[2], c.w) << c.index;
            EXPECT_EQ(r[3], c.h) << c.index;
        }
    }

    static inline WorldSources s_world;
    static inline std::map<int, std::vector<uint8_t>> s_sets;
};

TEST_F(ImageSetsTest, EverySetHasARectangleForEachIndexAndASheet)
{
    ASSERT_EQ(s_sets.size(), 156u);
    for (const ImageSetRow& set : kImageSets) {
        ASSERT_TRUE(s_sets.count(set.resourceId)) << set.resourceId;
        const SetView v = ReadSet(s_sets.at(set.resourceId), set);
        ASSERT_TRUE(v.ok) << set.resourceId;
        EXPECT_EQ(v.rects.size(), size_t(set.last - set.first + 1));
        for (const auto& r : v.rects) {
            EXPECT_LE(r[0] + r[2], uint32_t(v.sheetWidth)) << set.resourceId;
            EXPECT_LE(r[1] + r[3], uint32_t(v.sheetHeight)) << set.resourceId;
            EXPECT_EQ(r[4], 0u);
        }
    }
}

// A vertical bar's three pieces stand in a column on their sheet (the frame drawing takes pieces
// side by side for a row): the page-edge bars, the column separators, the vertical scroll bars.
TEST_F(ImageSetsTest, TheVerticalBarsPiecesStandInAColumn)
{
    for (const int first :
         {kImageListPageStrip, kImageDetailsColumnSeparator, kImageScrollTrackV, kImageScrollThumbV}) {
        std::array<uint32_t, 5> r[3];
        for (int k = 0; k < 3; ++k) {
            ASSERT_TRUE(RectOfIndex(first + k, &r[k])) << first + k;
            ASSERT_GT(r[k][2] * r[k][3], 0u) << first + k;
        }
        EXPECT_EQ(r[1][0], r[0][0]) << first;
        EXPECT_EQ(r[2][0], r[0][0]) << first;
        EXPECT_EQ(r[1][1], r[0][1] + r[0][3]) << first;
        EXPECT_EQ(r[2][1], r[1][1] + r[1][3]) << first;
    }
}

TEST_F(ImageSetsTest, CitySelectionMapAndAreasHaveTheirSizes)
{
    const ImageSetRow& set = kImageSets[0];
    const SetView v = ReadSet(s_sets.at(set.resourceId), set);
    ASSERT_TRUE(v.ok);
    EXPECT_EQ(RectOf(v, set, kImageCityMap)[2], 320u);
    EXPECT_EQ(RectOf(v, set, kImageCityMap)[3], 320u);
    EXPECT_EQ(RectOf(v, set, kImageFirstCityArea + 16)[2], 100u); // city 16's area is 100 x 44
    EXPECT_EQ(RectOf(v, set, kImageFirstCityArea + 16)[3], 44u);
    EXPECT_EQ(RectOf(v, set, kImageDotSheet)[2], 8u);
    EXPECT_EQ(RectOf(v, set, 208)[2], 0u) << "an index nothing is drawn for stays empty";
    EXPECT_EQ(RectOf(v, set, 203)[2], 88u);                // the construction window's market picture
    EXPECT_EQ(RectOf(v, set, kImageMainEndTurn)[2], 104u); // the end-of-turn button
    EXPECT_EQ(RectOf(v, set, kImageMainSubCommandFirst)[3], 36u);

    const ImageSetRow& faces = kImageSets[88];
    const SetView f = ReadSet(s_sets.at(faces.resourceId), faces);
    ASSERT_TRUE(f.ok);
    EXPECT_EQ(RectOf(f, faces, kImageLargeFacePlaceholder)[2], 360u);
    EXPECT_EQ(RectOf(f, faces, kImageLargeFacePlaceholder)[3], 512u);
    EXPECT_EQ(RectOf(f, faces, kImageSmallFacePlaceholder)[2], 90u);
    EXPECT_EQ(RectOf(f, faces, kImageSmallFacePlaceholder)[3], 128u);
}

// The facility buttons' layers and the design skills' icons are drawn in the sizes the faces cut
// them by: the kind names hold eleven 18-pixel rows, the digit strips ten cells.
TEST_F(ImageSetsTest, FacilityButtonPicturesHaveTheirSizes)
{
    const ImageSetRow& set = kImageSets[0];
    const SetView v = ReadSet(s_sets.at(set.resourceId), set);
    ASSERT_TRUE(v.ok);
    struct SizeCase {
        int index;
        uint32_t w, h;
    };
    for (const SizeCase& c :
         {SizeCase{150, 44, 8}, SizeCase{154, 44, 8}, SizeCase{159, 20, 20}, SizeCase{160, 20, 20},
          SizeCase{161, 120, 16}, SizeCase{162, 20, 20}, SizeCase{163, 52, 14}, SizeCase{164, 48, 4},
          SizeCase{190, 72, 28}, SizeCase{193, 72, 28}, SizeCase{194, 52, 40}, SizeCase{195, 52, 40},
          SizeCase{196, 48, 198}, SizeCase{197, 48, 198}, SizeCase{198, 32, 64}, SizeCase{199, 120, 16},
          SizeCase{200, 32, 32}, SizeCase{201, 120, 20}}) {
        EXPECT_EQ(RectOf(v, set, c.index)[2], c.w) << c.index;
        EXPECT_EQ(RectOf(v, set, c.index)[3], c.h) << c.index;
    }
    const ImageSetRow& skills = kImageSets[97];
    const SetView s = ReadSet(s_sets.at(skills.resourceId), skills);
    ASSERT_TRUE(s.ok);
    for (int index = 1438; index <= 1476; ++index) {
        EXPECT_EQ(RectOf(s, skills, index)[2], 32u) << index;
        EXPECT_EQ(RectOf(s, skills, index)[3], 16u) << index;
    }
    // The city types' pictures of the city lists share the set.
    for (int index = 1398; index <= 1402; ++index) {
        EXPECT_EQ(RectOf(s, skills, index)[2], 96u) << index;
        EXPECT_EQ(RectOf(s, skills, index)[3], 96u) << index;
    }
}

// The unit label's pieces: the selection frame, the face frame, the troop plate strip whose last 20
// pixels the label cuts, and the morale plate.
TEST_F(ImageSetsTest, TheUnitLabelsPiecesHaveTheirSizes)
{
    ExpectSizes({{2823, 64, 64}, {2762, 32, 32}, {2764, 120, 16}, {2754, 32, 32}, {2819, 106, 40}});
}

// The war council's plan choice in its four looks, the officer tile's troop plate and the
// council's plates (it showed plain text buttons and drawn boxes without them).
TEST_F(ImageSetsTest, TheCouncilsPlanButtonAndTroopPlateHaveTheirSizes)
{
    ExpectSizes({{2575, 180, 40}, {2576, 180, 40}, {2577, 180, 40}, {2578, 180, 40}, {2750, 90, 20}});
    // Its plates: the officer panels, the map area, a seat, the name plate, the countdown's and
    // the tabs' grounds, each the size of the place it covers.
    ExpectSizes(
        {{2696, 316, 255}, {2697, 312, 316}, {2698, 90, 112}, {2699, 312, 30}, {2700, 84, 30}, {2701, 168, 32}});
}

// The start-up pages' buttons: every state's piece of the settings choices and the load slots, and
// both looks of the two tab sizes, are drawn (an empty one leaves the button invisible).
TEST_F(ImageSetsTest, StartupChoiceTabAndSlotPicturesHaveEveryState)
{
    struct Want {
        int first, count, w, h; // w 0: any width
    };
    const Want wants[] = {
        {kImageChoiceFirst, 12, 0, 36}, {kImageChoiceMiddle, 12, 0, 36}, {kImageChoiceLast, 12, 0, 36},
        {kImagePageTab, 2, 104, 48},    {kImageWidePageTab, 2, 208, 48}, {kImageSaveSlotFrames, 12, 0, 64},
    };
    for (const Want& want : wants) {
        for (int index = want.first; index < want.first + want.count; ++index) {
            std::array<uint32_t, 5> r{};
            ASSERT_TRUE(RectOfIndex(index, &r)) << index;
            EXPECT_GT(r[2], 0u) << index;
            if (want.w != 0) {
                EXPECT_EQ(r[2], uint32_t(want.w)) << index;
            }
            EXPECT_EQ(r[3], uint32_t(want.h)) << index;
        }
    }
}

// The list window's command buttons are pictures with their words, the details dialogs' action
// buttons plates under theirs: every look at the size they are placed at (a missing one left the
// button invisible or a bare word).
// The dialogs' lettered end buttons a look of theirs names: four looks of 76 x 56 each, so none
// stands blank.
TEST_F(ImageSetsTest, TheDialogsLetteredEndButtonsHaveEveryLook)
{
    for (int first : {kImageJudgeButton, kImageBanishButton, kImageTakeOnButton, kImageCarryOutButton,
                      kImageDeclineVisitorButton}) {
        for (int index = first; index < first + 4; ++index) {
            std::array<uint32_t, 5> r{};
            ASSERT_TRUE(RectOfIndex(index, &r)) << index;
            EXPECT_EQ(r[2], 76u) << index;
            EXPECT_EQ(r[3], 56u) << index;
        }
    }
}

TEST_F(ImageSetsTest, TheListCommandButtonsHaveEveryLookAtTheirSize)
{
    struct Want {
        int first, w, h;
    };
    for (const Want& want :
         {Want{kImageJudgeButton, 76, 56}, Want{kImageListPlaceButton, 76, 56}, Want{kImageListMapButton, 64, 36},
          Want{kImageListPickButton, 64, 36}, Want{kImageListSelectAllButton, 64, 36},
          Want{kImageListSelectNoneButton, 64, 36}, Want{kImageDetailsActionButton, 64, 36}}) {
        for (int index = want.first; index < want.first + 4; ++index) {
            std::array<uint32_t, 5> r{};
            ASSERT_TRUE(RectOfIndex(index, &r)) << index;
            EXPECT_EQ(r[2], uint32_t(want.w)) << index;
            EXPECT_EQ(r[3], uint32_t(want.h)) << index;
        }
    }
}

// The online card scenes' page arrows, name search and colour swatches were missing, which left
// those buttons invisible: every look at the size the scenes place them at.
TEST_F(ImageSetsTest, TheOnlineCardScenesButtonsHaveEveryLookAtTheirSize)
{
    struct Want {
        int first, w, h, looks;
    };
    std::vector<Want> wants = {{kImageOnlineSearchButton, 90, 36, 4}, {kImageOnlineFirstPage, 40, 36, 4},
                               {kImageOnlineLastPage, 40, 36, 4},     {kImageOnlinePreviousPage, 40, 36, 4},
                               {kImageOnlineNextPage, 40, 36, 4},     {1611, 144, 220, 1}};
    // The colour buttons: the two swatches a button shows, after the two strips of the one before.
    for (int first : kImageOnlineColourButtons) {
        wants.push_back({first, kColourStripWidth, 44, 2});
        wants.push_back({first + 2, 44, 44, 2});
    }
    for (const Want& want : wants) {
        for (int index = want.first; index < want.first + want.looks; ++index) {
            std::array<uint32_t, 5> r{};
            ASSERT_TRUE(RectOfIndex(index, &r)) << index;
            EXPECT_EQ(r[2], uint32_t(want.w)) << index;
            EXPECT_EQ(r[3], uint32_t(want.h)) << index;
        }
    }
}

TEST_F(ImageSetsTest, EveryStartupTitleHasItsPictureInTheSetItsNumberNames)
{
    namespace t = startup_title;
    const int titles[] = {t::kLoad,         t::kSettings,       t::kScenario,
                          t::kForce,        t::kConfirmation,   t::kNewOfficerPlacement,
                          t::kNewForce,     t::kNewOfficerMenu, t::kNewOfficerEdit,
                          t::kFaceEdit,     t::kBirthYearEdit,  t::kMobileTieIn,
                          t::kOfficerMenu,  t::kOptionMenu,     t::kFaceEditMenu,
                          t::kAchievements, t::kDictionary,     t::kSiblingTieIn,
                          t::kBookTieIn};
    for (const int title : titles) {
        const int setIndex = t::ImageSetOf(title);
        ASSERT_GE(setIndex, 0) << title;
        const ImageSetRow& set = kImageSets[setIndex];
        const int picture = t::PictureOf(title);
        ASSERT_TRUE(picture >= set.first && picture <= set.last) << "title " << title << " outside set " << setIndex;
        const SetView v = ReadSet(s_sets.at(set.resourceId), set);
        ASSERT_TRUE(v.ok) << title;
        const auto& r = RectOf(v, set, picture);
        EXPECT_EQ(r[2], uint32_t(t::kTextW)) << title;
        EXPECT_EQ(r[3], uint32_t(t::kTextH)) << title;
    }
    // 53 is the last of set 84, 96 the last of set 90; past them no picture is read.
    EXPECT_EQ(t::PictureOf(53), kImageSets[t::kLowSet].last);
    EXPECT_EQ(t::PictureOf(t::kLast), kImageSets[t::kHighSet].last);
    EXPECT_EQ(t::PictureOf(t::kLast + 1), -1);
    EXPECT_EQ(t::PictureOf(-1), -1);
}

// A list shows the title of the dialog id pushed while it runs: the editor's pickers had none, so
// their title plates stood empty above the list.
TEST_F(ImageSetsTest, TheOfficerEditorsPickersHaveTheirListTitles)
{
    std::vector<int> ids = {kTacticPickDialogId, kSkillPickDialogId};
    for (int link = 0; link < kEditKinLinkCount; ++link) {
        ids.push_back(kFirstKinPickDialogId + link);
    }
    for (const int id : ids) {
        std::array<uint32_t, 5> r{};
        ASSERT_TRUE(RectOfIndex(GetTitleImageIndex(id), &r)) << id;
        EXPECT_EQ(r[2], 232u) << "dialog " << id << ": a lettered title, not an empty cell";
        EXPECT_EQ(r[3], 40u) << id;
    }
}

// The information window's categories push dialog ids 26 to 36 while their views run: the
// diplomacy map (27) and the rank, troop type, tactic and strategy lists (33-36) stood under empty
// title plates.
TEST_F(ImageSetsTest, EveryInformationCategoryHasItsTitle)
{
    for (int id = 26; id <= 36; ++id) {
        std::array<uint32_t, 5> r{};
        ASSERT_TRUE(RectOfIndex(GetTitleImageIndex(id), &r)) << id;
        EXPECT_EQ(r[2], 232u) << "dialog " << id << ": a lettered title, not an empty cell";
        EXPECT_EQ(r[3], 40u) << id;
    }
}

TEST_F(ImageSetsTest, TheNewOfficerMenusPickersHaveTheirTitles)
{
    // Change, delete, the birth years' two lists, export, the two imports: no list with a blank plate.
    for (int id = 78; id <= 84; ++id) {
        std::array<uint32_t, 5> r{};
        ASSERT_TRUE(RectOfIndex(GetTitleImageIndex(id), &r)) << id;
        EXPECT_GT(r[2], 0u) << "dialog " << id << ": a lettered title, not an empty cell";
    }
}

TEST_F(ImageSetsTest, TheTitleScreensPicturesAreInSet88AndKeepItsSheetSmall)
{
    const ImageSetRow& set = kImageSets[88];
    const SetView v = ReadSet(s_sets.at(set.resourceId), set);
    ASSERT_TRUE(v.ok);
    const struct {
        int picture;
        TitlePictureSize size;
    } pictures[] = {
        {kImageTitlePrompt, kTitlePromptSize}, {kImageTitleFoot, kTitleFootSize}, {kImageTitleLogo, kTitleLogoSize}};
    for (const auto& p : pictures) {
        ASSERT_TRUE(p.picture >= set.first && p.picture <= set.last) << p.picture;
        const auto& r = RectOf(v, set, p.picture);
        EXPECT_EQ(r[2], uint32_t(p.size.w)) << p.picture;
        EXPECT_EQ(r[3], uint32_t(p.size.h)) << p.picture;
    }
    // The start-up pages load this set into 16 MB arenas beside others; a 1024 x 4096 sheet did not fit.
    EXPECT_LE(size_t(v.sheetWidth) * size_t(v.sheetHeight) * 4, size_t(8) << 20);
}

// Under the speaker's name the frame is the bare panel, as beside it: the window hides the name of
// a text without a speaker, and a plate drawn into the frame stood there empty.
TEST(MessageWindowFrameTest, TheNamesPlaceIsBarePanelSoATextWithoutASpeakerShowsNoEmptyPlate)
{
    Gt4vImage frame = DrawMessageWindowFrame();
    ASSERT_EQ(frame.width, 972);
    ASSERT_EQ(frame.height, 212);
    const uint32_t panel = frame.At(400, 150) == 0xFF241A10u ? frame.At(401, 150) : frame.At(400, 150);
    // The name sprite's place: 100 x 28 at (118, 64).
    for (int y = 64; y < 64 + 28; ++y) {
        for (int x = 118; x < 118 + 100; ++x) {
            const uint32_t at = frame.At(x, y);
            ASSERT_TRUE(at == panel || at == 0xFF241A10u) << x << "," << y << " " << std::hex << at;
        }
    }
}

// The window lies over dialogs: a see-through panel let a dialog's buttons show through the text.
TEST(MessageWindowFrameTest, ThePanelIsOpaqueFromRimToRim)
{
    Gt4vImage frame = DrawMessageWindowFrame();
    ASSERT_EQ(frame.width, 972);
    // Across the middle row and down the text's column, from the panel's rim to its rim.
    for (int x = 90; x < 90 + 792; ++x) {
        ASSERT_EQ(frame.At(x, 120) >> 24, 0xFFu) << x;
    }
    for (int y = 40; y < 40 + 164; ++y) {
        ASSERT_EQ(frame.At(500, y) >> 24, 0xFFu) << y;
    }
    EXPECT_EQ(frame.At(10, 10) >> 24, 0u) << "outside the panel stays clear";
}

// A list opened over a command dialog lays its title and button plates over the dialog's: a
// see-through plate let the dialog's title show faintly behind the list's.
TEST(StartupPlatePictureTest, TheTitleAndButtonPlatesAreOpaque)
{
    for (Gt4vImage plate : {DrawStartupTitlePlate(), DrawStartupButtonPlate()}) {
        ASSERT_EQ(plate.width, 360);
        ASSERT_EQ(plate.height, 88);
        for (int y = 0; y < plate.height; ++y) {
            for (int x = 0; x < plate.width; ++x) {
                ASSERT_EQ(plate.At(x, y) >> 24, 0xFFu) << x << "," << y;
            }
        }
    }
}

// A dialog's narration bar stands at the lower banner's x + 242, the cancel button 76 wide at
// x + 177 (with three buttons at + 212): at 1280 x 720 the bar's strip covered 8 pixels of the x.
TEST(StartupPlatePictureTest, TheNarrationBarsLeaveTheCancelButtonClear)
{
    const struct {
        int clear, buttonEnd;
    } bars[] = {{kNarrationBarClearLeft, 177 + 76}, {kNarrationBarWideClearLeft, 212 + 76}};
    for (const auto& b : bars) {
        Gt4vImage bar = DrawNarrationBar(b.clear);
        ASSERT_EQ(bar.width, 484);
        ASSERT_EQ(bar.height, 40);
        EXPECT_GE(242 + b.clear, b.buttonEnd);
        for (int y = 0; y < bar.height; ++y) {
            for (int x = 0; x < b.clear; ++x) {
                ASSERT_EQ(bar.At(x, y) >> 24, 0u) << x << "," << y;
            }
            ASSERT_NE(bar.At(b.clear, y) >> 24, 0u) << "painted from " << b.clear;
        }
    }
}

// The empty slot's face fills the new-force dialog's 240 x 242 ruler button (inset by 3, from
// y 31), whose name plate starts at y 239: the word "未配置" stood half under the plate.
TEST(EmptySlotPortraitTest, ItsWordStaysClearOfTheNewForceNamePlate)
{
    const std::string font = BuildOptions().fontPath;
    if (!std::filesystem::exists(font)) {
        GTEST_SKIP() << "no font to letter with";
    }
    Gt4vImage plain = DrawEmptySlotPortrait({});
    Gt4vImage lettered = DrawEmptySlotPortrait(font);
    ASSERT_EQ(lettered.width, 124);
    ASSERT_EQ(lettered.height, 136);
    int top = -1, bottom = -1;
    for (int y = 0; y < 136; ++y) {
        for (int x = 0; x < 124; ++x) {
            if (plain.At(x, y) != lettered.At(x, y)) {
                top = top < 0 ? y : top;
                bottom = y;
            }
        }
    }
    ASSERT_GE(top, 0) << "the word is drawn";
    constexpr int kButtonY = 31, kInset = 3, kInnerHeight = 242 - 2 * kInset, kPlateY = 239;
    EXPECT_LT(kButtonY + kInset + (bottom + 1) * kInnerHeight / 136, kPlateY - 4) << "rows " << top << "-" << bottom;
    EXPECT_GT(top, 136 / 2) << "below the head, on the shoulders";
}

// The detailed record's last battle slot reads "10" as one number: lettered in square cells its
// figures stood a cell apart ("1 0").
TEST(RecordSlotPictureTest, TheTenthSlotsFiguresStandSideBySide)
{
    const std::string font = BuildOptions().fontPath;
    if (!std::filesystem::exists(font)) {
        GTEST_SKIP() << "no font to letter with";
    }
    std::map<int, Gt4vImage> pictures = DrawOnlineScenePictures(font);
    for (const int picture : {1842, 1843}) {
        Gt4vImage& slot = pictures.at(picture);
        ASSERT_EQ(slot.width, 40);
        std::vector<int> runs; // the first and last column of each run of lettered columns
        for (int x = 2; x < slot.width - 2; ++x) {
            bool ink = false;
            for (int y = 2; y < slot.height - 2 && !ink; ++y) {
                ink = (slot.At(x, y) >> 8 & 0xFF) > 0xA0; // the figures' light green over a dark ground
            }
            if (ink && (runs.empty() || runs.back() != x - 1)) {
                runs.push_back(x);
                runs.push_back(x);
            } else if (ink) {
                runs.back() = x;
            }
        }
        ASSERT_EQ(runs.size(), picture == 1843 ? 4u : 2u) << picture << ": one run per figure";
        if (picture == 1843) {
            EXPECT_LE(runs[2] - runs[1], 4) << "the gap between 1 and 0";
            EXPECT_LE(std::abs((runs[0] + runs[3]) / 2 - 20), 2) << "centred";
        }
    }
}

// Nothing is drawn beside the text either: a rule down the speaker's side stood alone beside a text
// without a speaker.
TEST(MessageWindowFrameTest, BesideTheTextTheFrameIsBarePanel)
{
    Gt4vImage frame = DrawMessageWindowFrame();
    ASSERT_EQ(frame.width, 972);
    // Inside the panel's inner line (the panel is 90..881 x 40..203), left of the text (x 244).
    for (int y = 50; y < 194; ++y) {
        for (int x = 100; x < 244; ++x) {
            const uint32_t at = frame.At(x, y);
            ASSERT_TRUE(at == 0xFF1C140Cu || at == 0xFF241A10u) << x << "," << y << " " << std::hex << at;
        }
    }
}

// The yes/no and notice windows may be placed or dragged to hang 64 pixels past the screen's left
// edge, 76 past its right and 22 below its foot: their plate keeps to the rest, and holds the
// buttons (Yes at 107, No at 177, OK at 142, 76 x 56 from y 7). A plate filling the 360 x 88
// window lost its foot below a three-line notice at 720 lines.
TEST(PopupPlateTest, ThePlateKeepsToThePartOfTheWindowThatStaysOnScreenAndHoldsTheButtons)
{
    Gt4vImage plate = DrawPopupPlate();
    ASSERT_EQ(plate.width, 360);
    ASSERT_EQ(plate.height, 88);
    int right = 0, bottom = 0, left = 360;
    for (int y = 0; y < 88; ++y) {
        for (int x = 0; x < 360; ++x) {
            if ((plate.At(x, y) >> 24) != 0) {
                left = std::min(left, x);
                right = std::max(right, x + 1);
                bottom = std::max(bottom, y + 1);
            }
        }
    }
    EXPECT_GE(left, 64);
    EXPECT_LE(right, 360 - 76);
    EXPECT_LE(bottom, 88 - 22);
    for (int x0 : {107, 177, 142}) {
        for (int y = 7; y < 7 + 56; ++y) {
            for (int x = x0; x < x0 + 76; ++x) {
                ASSERT_NE(plate.At(x, y) >> 24, 0u) << "under the button at " << x0 << ": " << x << "," << y;
            }
        }
    }
}

TEST(SaveMiniMapPictureTest, TheSmallMapShowsLandUnderEveryCityAndSeaInTheCorners)
{
    const std::map<int, Gt4vImage> pictures = DrawMainScreenPictures();
    ASSERT_EQ(pictures.count(kImageSaveMiniMap), 1u);
    ASSERT_EQ(pictures.count(kImageSaveMiniMapDot), 1u);
    Gt4vImage map = pictures.at(kImageSaveMiniMap);
    ASSERT_EQ(map.width, kForceMapReferenceWidth / 12);
    ASSERT_EQ(map.height, kForceMapReferenceHeight / 12);
    const uint32_t sea = map.At(0, map.height - 1);
    for (int c = 0; c < kCityCount; ++c) {
        const uint32_t at = map.At(kCityMarkPoints[c].x / 12, kCityMarkPoints[c].y / 12);
        EXPECT_NE(at & 0xFFFF00u, sea & 0xFFFF00u) << "city " << c << " stands on land";
    }
    Gt4vImage dot = pictures.at(kImageSaveMiniMapDot);
    EXPECT_EQ(dot.At(dot.width / 2, dot.height / 2), 0xFFFFFFFFu) << "white, so the owner's tint shows";
    EXPECT_EQ(dot.At(0, 0) >> 24, 0u);
}

TEST(MainSidePanelPictureTest, TheMapScreensRightPanelShowsTheLandInSmall)
{
    const std::map<int, Gt4vImage> pictures = DrawMainScreenPictures();
    Gt4vImage panel = DrawMainSidePanel(pictures.at(kImageSaveMiniMap));
    ASSERT_EQ(panel.width, 257);
    ASSERT_EQ(panel.height, 178);
    // The mini map's sea and the land under its first city both show inside, and all of it is opaque.
    Gt4vImage mini = pictures.at(kImageSaveMiniMap);
    const uint32_t sea = mini.At(0, mini.height - 1);
    const uint32_t land = mini.At(kCityMarkPoints[0].x / 12, kCityMarkPoints[0].y / 12);
    // Only rows above the panel's buttons (from row 106) and the screen's foot (row 151) show it.
    int seaSeen = 0, landSeen = 0;
    for (int y = 0; y < panel.height; ++y) {
        for (int x = 0; x < panel.width; ++x) {
            if (y >= 106) {
                ASSERT_TRUE(panel.At(x, y) != sea && panel.At(x, y) != land) << x << "," << y;
                continue;
            }
            ASSERT_EQ(panel.At(x, y) >> 24, 0xFFu) << x << "," << y;
            seaSeen += panel.At(x, y) == sea ? 1 : 0;
            landSeen += panel.At(x, y) == land ? 1 : 0;
        }
    }
    EXPECT_GT(seaSeen, 100);
    EXPECT_GT(landSeen, 100);
    // An empty map leaves the bare plate.
    EXPECT_EQ(DrawMainSidePanel(Gt4vImage(0, 0)).width, 257);
}

TEST(ImageSetTableTest, RangesCoverEveryIndexOnce)
{
    std::vector<int> owners(2833, 0);
    for (const ImageSetRow& set : kImageSets) {
        for (int i = set.first; i <= set.last; ++i) {
            ++owners[size_t(i)];
        }
    }
    for (int i = 0; i < 2833; ++i) {
        EXPECT_EQ(owners[size_t(i)], i == 2459 ? 2 : 1) << i; // 2459 is shared by two sets
    }
}

} // namespace

// The lists copy these pieces under every row: an outlined bar read as a frame round each row
// (the 秘策開発 list looked framed twice). One rule and its shadow, nothing above or below them.
TEST(RowSeparatorPictureTest, TheRuleUnderARowIsOneLineFadingAtItsEnds)
{
    for (int k = 0; k < 3; ++k) {
        Gt4vImage piece = DrawRowSeparatorPiece(k);
        ASSERT_EQ(piece.height, 8);
        for (int y = 0; y < piece.height; ++y) {
            for (int x = 0; x < piece.width; ++x) {
                const uint32_t alpha = piece.At(x, y) >> 24;
                EXPECT_EQ(alpha != 0, y == 3 || y == 4) << k << ": " << x << "," << y;
            }
        }
    }
    EXPECT_EQ(DrawRowSeparatorPiece(1).At(0, 3) >> 24, 0xFFu) << "the middle is whole";
    EXPECT_LT(DrawRowSeparatorPiece(0).At(0, 3) >> 24, DrawRowSeparatorPiece(0).At(5, 3) >> 24) << "fades to the left";
    EXPECT_LT(DrawRowSeparatorPiece(2).At(5, 3) >> 24, DrawRowSeparatorPiece(2).At(0, 3) >> 24) << "fades to the right";
}
