#include "ui/draw/button_images.h"

#include <array>
#include <vector>

#include <gtest/gtest.h>

#include "blit/surface.h"
#include "ui/draw/draw_utils.h"
#include "ui/tests/image_set_fixture.h"

namespace {

using StateImages = std::array<int, 6>;

struct GroupCase {
    int group;
    StateImages images;
};

TEST(ButtonImageGroupTest, GroupsGiveTheSixStateImagesOfTheirShape)
{
    const GroupCase cases[] = {
        {828, {828, 829, 830, 830, 831, 831}}, // four images
        {1678, {1678, 1679, 1680, 1680, 1681, 1681}},
        {825, {825, 826, 827, 827, 825, 825}}, // three: disabled shows the normal image
        {2238, {2238, 2239, 2240, 2240, 2238, 2238}},
        {823, {823, 823, 824, 824, 823, 823}}, // two
        {957, {957, 958, 959, 960, 957, 957}}, // its own run
    };
    for (const GroupCase& c : cases) {
        StateImages got{};
        ASSERT_EQ(GetButtonImageGroup(c.group, got.data()), 1) << c.group;
        EXPECT_EQ(got, c.images) << c.group;
    }
    for (int unknown : {824, 0, -1, 958, 350}) {
        StateImages got{7, 7, 7, 7, 7, 7};
        EXPECT_EQ(GetButtonImageGroup(unknown, got.data()), 0) << unknown;
        EXPECT_EQ(got, (StateImages{7, 7, 7, 7, 7, 7})) << unknown;
    }
    ApplyButtonImageSet(828, nullptr); // a null button is ignored
}

TEST(ButtonImageGroupTest, TextButtonGroupsCarryTheirPieceCount)
{
    struct Case {
        int group;
        StateImages images;
        int count;
    };
    const Case cases[] = {
        {374, {374, 377, 380, 380, 383, 383}, 3}, // 3-piece runs per state
        {2485, {2485, 2488, 2491, 2491, 2494, 2494}, 3}, {1223, {1223, 1224, 1225, 1225, 1226, 1226}, 3}, // consecutive
        {882, {882, 883, 884, 884, 885, 885}, 1},        {1282, {1282, 1282, 1283, 1283, 1282, 1282}, 1},
        {2238, {2238, 2239, 2240, 2240, 2238, 2238}, 1},
    };
    for (const Case& c : cases) {
        StateImages got{};
        int count = 0;
        ASSERT_EQ(GetStrButtonImageGroup(c.group, got.data(), &count), 1) << c.group;
        EXPECT_EQ(got, c.images) << c.group;
        EXPECT_EQ(count, c.count) << c.group;
    }
    StateImages got{};
    int count = 5;
    EXPECT_EQ(GetStrButtonImageGroup(957, got.data(), &count), 0) << "an image-button group only";
    EXPECT_EQ(GetStrButtonImageGroup(828, got.data(), &count), 0);
    EXPECT_EQ(count, 5);
    ApplyStrButtonImageSet(374, nullptr);
}

TEST(AspectCropTest, OnlyTheHeightOrTheWidthShrinks)
{
    struct Case {
        Rect source;
        Size target;
        Rect crop;
    };
    const Case cases[] = {
        {{2, 3, 90, 128}, {90, 128}, {2, 3, 90, 128}}, // same size: unchanged
        {{2, 3, 90, 128}, {45, 64}, {2, 3, 90, 128}},  // same proportions
        // Tall into square: rx 42 >= ry 30; t = 84 > 60: h = 512 - ((1536 x 24) >> 8) = 368.
        {{0, 0, 360, 512}, {60, 60}, {0, 0, 360, 368}},
        // Wide into square: ry 256 > rx 128; t = 100 > 50: w = 100 - ((256 x 50) >> 8) = 50.
        {{5, 6, 100, 50}, {50, 50}, {5, 6, 50, 50}},
        {{0, 0, 0, 50}, {50, 50}, {0, 0, 0, 50}}, // no picture: nothing to divide by
    };
    for (const Case& c : cases) {
        Rect got = CropToAspect(c.source, c.target);
        EXPECT_EQ(got.x, c.crop.x);
        EXPECT_EQ(got.y, c.crop.y);
        EXPECT_EQ(got.w, c.crop.w) << c.source.w << " x " << c.source.h;
        EXPECT_EQ(got.h, c.crop.h) << c.source.w << " x " << c.source.h;
    }
}

constexpr uint32_t kUntouched = 0xFF0000FFu;
constexpr uint32_t kPlateGrey = 0xFF202020u;
constexpr uint32_t kFaceGrey = 0xFF404040u;

// A 10 x 10 button: a grey plate, state frames whose centre piece is transparent, a grey face.
class PictureButtonTest : public ImageSetTest {
protected:
    void SetUp() override
    {
        ImageSetTest::SetUp();
        InstallNinePieces(kButtonPlateSet, [](int) { return kPlateGrey; });
        for (int state = 0; state < 5; ++state) { // states 4 and 5 share a frame
            // Frame borders tell the states apart; the centre lets the picture through.
            InstallNinePieces(GetStateFrameSet(state),
                              [state](int i) { return i == 4 ? 0u : 0xFF000000u | uint32_t(state + 1) << 16; });
        }
        CQorvuSurface* face = Surface(8, 8, kFaceGrey);
        InstallFace(kFace, 1, face, FaceRect{0, 0, 8, 8});
        InstallFace(kEmptyFace, 1, face, FaceRect{0, 0, 0, 8});
        std::vector<Size> marks(137, Size{1, 1});
        InstallSet(97, Row(marks));
        for (CQorvuSurface*& s : m_states) {
            s = Surface(10, 10, kUntouched);
        }
    }
    template <typename Colour> void InstallNinePieces(int set, Colour colour)
    {
        std::vector<Rect> rects;
        for (int i = 0; i < 9; ++i) {
            rects.push_back(Rect{i, 0, 1, 1});
        }
        CQorvuSurface* sheet = InstallSheet(set, 9, 1, rects);
        for (int i = 0; i < 9; ++i) {
            sheet->Pixels()[i] = colour(i);
        }
    }
    void Build(int faceId, int count, int mark = -1)
    {
        BuildPictureButtonImages(mark, m_states, faceId, 1, nullptr, Allocator(), count, 0, 0, kFull, kInner, Rect{},
                                 FieldPoint{0, 0});
    }
    static uint32_t Red(uint32_t c) { return (c >> 16) & 0xFF; }

    static constexpr int kFace = 12;
    static constexpr int kEmptyFace = 13;
    static constexpr Rect kFull{0, 0, 10, 10};
    static constexpr Rect kInner{3, 3, 4, 4};
    CQorvuSurface* m_states[6] = {};
};

TEST_F(PictureButtonTest, FaceStatesAreTintedAndFramed)
{
    Build(kFace, 6);
    // Borders: each state's own frame (states 4 and 5 share one).
    const uint32_t borders[6] = {1, 2, 3, 4, 5, 5};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(At(m_states[i], 0, 0), 0xFF000000u | borders[i] << 16) << "state " << i;
    }
    // Centre: the face added into the plate, brighter when hovered, darker when disabled.
    uint32_t normal = At(m_states[0], 5, 5);
    EXPECT_GT(Red(normal), Red(kPlateGrey) + 0x30) << "plate plus face";
    EXPECT_EQ(At(m_states[2], 5, 5), normal);
    EXPECT_GT(Red(At(m_states[1], 5, 5)), Red(normal));
    EXPECT_EQ(At(m_states[1], 5, 5), At(m_states[3], 5, 5));
    EXPECT_LT(Red(At(m_states[4], 5, 5)), Red(normal));
    // Outside the inner rect the plate alone.
    EXPECT_TRUE(Near(At(m_states[0], 1, 1), kPlateGrey));
    for (int set : {53, 22, 26, 97}) {
        EXPECT_EQ(GetImageSetReferenceCount(set), kInstalledReferences) << set;
    }
}

TEST_F(PictureButtonTest, CountLimitsTheStatesAndAFaceWithoutPictureChangesNothing)
{
    Build(kFace, 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_NE(At(m_states[i], 0, 0), kUntouched) << i;
    }
    EXPECT_EQ(At(m_states[4], 0, 0), kUntouched);
    EXPECT_EQ(At(m_states[5], 5, 5), kUntouched);

    for (CQorvuSurface* s : m_states) {
        s->FillRect(kFull, 0, kUntouched);
    }
    Build(kEmptyFace, 6);
    Build(99, 6); // no such face
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(At(m_states[i], 0, 0), kUntouched) << i;
        EXPECT_EQ(At(m_states[i], 5, 5), kUntouched) << i;
    }
    BuildPictureButtonImages(-1, m_states, kFace, 1, nullptr, Allocator(), 6, 0, 0, Rect{0, 0, 0, 10}, kInner, Rect{},
                             FieldPoint{0, 0});
    EXPECT_EQ(At(m_states[0], 0, 0), kUntouched) << "a zero-size button";
}

TEST_F(PictureButtonTest, MarkAndPlaceholder)
{
    Build(kFace, 1, 1400);
    EXPECT_TRUE(Near(At(m_states[0], 0, 0), PieceColour(1400 - 1398, 0, 0))) << "the mark over the frame";

    // Placeholder: image 1411 enabled, 1412 disabled, each added into the plate.
    Build(-1, 6);
    uint32_t enabled = At(m_states[0], 5, 5);
    uint32_t disabled = At(m_states[4], 5, 5);
    EXPECT_NE(enabled, kPlateGrey);
    EXPECT_NE(enabled, disabled);
    EXPECT_EQ(At(m_states[1], 5, 5), enabled) << "placeholders are not tinted";
    EXPECT_EQ(At(m_states[5], 5, 5), disabled);
}

TEST_F(PictureButtonTest, FacesCopiedAndBlendedIntoARect)
{
    CQorvuSurface* s = Surface(20, 20);
    CopyFaceIntoRect(kFace, Allocator(), s, 1, Rect{2, 2, 4, 4});
    EXPECT_EQ(At(s, 2, 2), kFaceGrey);
    EXPECT_EQ(At(s, 5, 5), kFaceGrey);
    EXPECT_EQ(At(s, 6, 6), 0u);
    CopyFaceIntoRect(-1, Allocator(), s, 1, Rect{10, 10, 4, 4});
    BlendFaceIntoRect(s, kFace, Rect{10, 10, 0, 4});
    EXPECT_EQ(At(s, 10, 10), 0u);
    BlendFaceIntoRect(s, kFace, Rect{10, 10, 4, 4});
    EXPECT_TRUE(Near(At(s, 11, 11), kFaceGrey));

    // Size kind 0 is flattened onto black first: a half-transparent portrait comes out opaque.
    CQorvuSurface* sheet = Surface(360, 512, 0x80400000u);
    InstallFace(kFace, 0, sheet, FaceRect{0, 0, 90, 128});
    CQorvuSurface* t = Surface(20, 20);
    CopyFaceIntoRect(kFace, Allocator(), t, 0, Rect{0, 0, 9, 12});
    EXPECT_EQ(At(t, 4, 4) >> 24, 0xFFu);
}

// A face inside a button plate (the new-force slots, the details portraits): the plate's
// composition keeps the plate's alpha, so the face goes in after the plate; drawn before, it is lost.
TEST_F(PictureButtonTest, AFaceDrawnAfterThePlateShowsInsideIt)
{
    CQorvuSurface* after = Surface(20, 20);
    DrawButtonStateFrame(after, Allocator(), 0, 0, Rect{0, 0, 20, 20});
    BlendFaceIntoRect(after, kFace, Rect{3, 3, 14, 14});
    EXPECT_TRUE(Near(At(after, 10, 10), kFaceGrey)) << std::hex << At(after, 10, 10);

    CQorvuSurface* before = Surface(20, 20);
    BlendFaceIntoRect(before, kFace, Rect{3, 3, 14, 14});
    DrawButtonStateFrame(before, Allocator(), 0, 0, Rect{0, 0, 20, 20});
    EXPECT_FALSE(Near(At(before, 10, 10), kFaceGrey)) << "the order the slots had";
}

} // namespace
