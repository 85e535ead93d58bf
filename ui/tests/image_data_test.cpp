// The image-set cache, digit strips, faces and effects over real resource packs: the default data
// set (built by tools/qvdata) and small packs made here with our own writers.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <vector>

#include <gtest/gtest.h>

#include "blit/surface.h"
#include "host/bytes.h"
#include "ovgl/memory_allocator.h"
#include "ovgl/system.h"
#include "platform/err_log_file.h"
#include "platform/resources/file_wait.h"
#include "platform/resources/resource_pack.h"
#include "platform/resources/resource_streams.h"
#include "tools/pack/pack_set_writer.h"
#include "tools/qvdata/effects.h"
#include "tools/qvdata/faces.h"
#include "tools/qvdata/gt4v_writer.h"
#include "tools/qvdata/tests/temp_folder.h"
#include "tools/qvdata/world_sources.h"
#include "ui/draw/button_images.h"
#include "ui/image/digit_strips.h"
#include "ui/image/face_cache.h"
#include "ui/image/image_set_cache.h"
#include "ui/image/number_display.h"
#include "ui/sprite/anime.h"
#include "ui/sprite/anime_manager.h"
#include "ui/sprite/effect_anime.h"
#include "ui/tests/data_display_fixture.h"
#include "ui/tests/scripted_ui_port.h"
#include "ui/widget/image_button.h"
#include "ui/widget/str_button.h"

using host::WriteLE32;

namespace {

namespace fs = std::filesystem;

// Fixture for tests that read real packs. A test opens either the default packs or a set written
// for it, then creates the cache or pools it needs. Log output goes to a temporary file, so a test
// can check the reason for a refusal as well as the refusal.
class ImageDataTest : public DataDisplayTest {
protected:
    // Arenas the readers take: resource packs, preloads, work buffers, image sets, effects, faces.
    ImageDataTest()
        : DataDisplayTest(
              {{0, 1u << 20}, {1, 8u << 20}, {2, 16u << 20}, {3, 16u << 20}, {8, 16u << 20}, {10, 16u << 20}})
    {
    }

    void SetUp() override
    {
        DataDisplayTest::SetUp();
        // The += on a path appends text without a separator, so this names a single .txt file and
        // not a file inside a folder.
        m_log = MakeTempFolderName("qv_image_log") += ".txt";
        ASSERT_TRUE(OpenLogFileAtPath(m_log.string().c_str()));
    }
    void TearDown() override
    {
        // Frees the users of the pack data first, then the packs, then the log. The base fixture
        // goes last because the arenas were handed to it and the objects above still give memory
        // back to them.
        FreeEffectAnimePools();
        FreeEffectResources();
        FreeDigitStrips();
        ResetFaceCache();
        ResetImageSetCache();
        ResetResourcePacks();
        SetResourcePackFolder(nullptr);
        CloseLogFile();
        // With an error code the remove calls report failure instead of throwing, so a missing
        // file cannot stop the rest of the teardown.
        std::error_code ec;
        fs::remove(m_log, ec);
        if (!m_packs.empty()) {
            fs::remove_all(m_packs, ec);
        }
        DataDisplayTest::TearDown();
    }

    // Small packs with the given resources (every other id empty).
    void OpenFixturePacks(const qvpack::CPackSetWriter& writer)
    {
        m_packs = MakeTempFolderName("qv_image_packs");
        fs::create_directories(m_packs);
        ASSERT_TRUE(writer.WriteFiles(m_packs.string() + "/"));
        OpenPacks(m_packs.string() + "/");
    }
    std::string LogText()
    {
        // Closing first puts everything logged so far into the file before it is read. The log is
        // opened again afterwards so that later messages still have somewhere to go and the
        // teardown finds an open log.
        CloseLogFile();
        std::ifstream in(m_log);
        std::stringstream s;
        s << in.rdbuf();
        OpenLogFileAtPath(m_log.string().c_str());
        return s.str();
    }

    fs::path m_log;
    fs::path m_packs;
};

// --- Image sets ---------------------------------------------------------------------------------

TEST_F(ImageDataTest, ImageSetsAreReferenceCounted)
{
    OpenDefaultPacks();
    MakeImageSetCache();
    constexpr int kSet = 88; // the face placeholders 1317 and 1318
    // A release without a load must leave the count at 0 and not take it to -1, or the first load
    // below would not count as one. The counts then run 0, 1, 2, 1, 0, and the set stays loaded
    // until the last step.
    ReleaseImageSet(kSet);   // not loaded: nothing
    EXPECT_EQ(GetImageSetReferenceCount(kSet), 0);
    ASSERT_EQ(LoadImageSet(kSet), 1);
    ASSERT_EQ(LoadImageSet(kSet), 1);
    EXPECT_EQ(GetImageSetReferenceCount(kSet), 2);
    ReleaseImageSet(kSet);
    EXPECT_TRUE(IsImageSetLoaded(kSet));
    Rect r;
    CQorvuSurface* sheet = FindImageRect(1317, &r);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(r.w, 90);
    EXPECT_EQ(r.h, 128);
    EXPECT_GE(sheet->Width(), r.x + r.w);
    ReleaseImageSet(kSet);
    EXPECT_FALSE(IsImageSetLoaded(kSet));
    EXPECT_EQ(FindImageRect(1317, &r), nullptr);
    EXPECT_EQ(ovgl::GetMemoryArena(kImageSetArena)->GetUsedSize(), 0u); // the sheets went back
}

TEST_F(ImageDataTest, FindImageRectTakesTheFirstLoadedSetThatHoldsTheIndex)
{
    OpenDefaultPacks();
    MakeImageSetCache();
    ASSERT_EQ(LoadImageSet(87), 1); // indices 1174-1217
    // The odd starting values show that a miss leaves the caller's rectangle as it was.
    Rect untouched{7, 7, 7, 7};
    EXPECT_EQ(FindImageRect(1170, &untouched), nullptr);
    EXPECT_EQ(untouched.x, 7);
    EXPECT_EQ(FindImageRect(1174, nullptr), &GetImageSetCache()->sheetArrays[87][0]);
    // 2459 is in sets 135 and 140: table order decides.
    ASSERT_EQ(LoadImageSet(140), 1);
    EXPECT_EQ(FindImageRect(2459, nullptr), &GetImageSetCache()->sheetArrays[140][0]);
    // Set 135 is loaded after 140 and still wins, so the search goes by set number and not by the
    // order of loading.
    ASSERT_EQ(LoadImageSet(135), 1);
    EXPECT_EQ(FindImageRect(2459, nullptr), &GetImageSetCache()->sheetArrays[135][0]);
}

TEST_F(ImageDataTest, TheStandardButtonPicturesComeFromTheDefaultData)
{
    OpenDefaultPacks();
    MakeImageSetCache();
    for (int set : {2, 3, 4, 5, 80, 83}) { // text-button frames, the plate frame, the dialog buttons
        ASSERT_EQ(LoadImageSet(set), 1) << set;
    }
    // The dialog's accept button: four distinct looks, disabled in both of its states.
    CQorvuButton ok;
    ApplyButtonImageSet(828, &ok);
    for (int i = 0; i < 6; ++i) {
        ASSERT_NE(ok.m_stateSurfaces[i], nullptr) << i;
        EXPECT_EQ(ok.m_stateRects[i].w, 76) << i;
        EXPECT_EQ(ok.m_stateRects[i].h, 56) << i;
    }
    // Slots 2 and 3 are the two disabled states and share one picture; slots 0 and 1 must differ.
    // This is how six slots hold four looks.
    EXPECT_EQ(ok.m_stateRects[2].x, ok.m_stateRects[3].x);
    EXPECT_NE(ok.m_stateRects[0].x, ok.m_stateRects[1].x);

    // A text button on the frame group: the plate at the corners, the state frame from x 5.
    CQorvuStrButton text;
    text.Create(ovgl::GetRootAllocator(), 1, 101, nullptr, Rect{0, 0, 80, 32});
    ApplyStrButtonImageSet(350, &text);
    text.SetText(nullptr, nullptr, 2);
    const CQorvuSurface* base = text.m_baseSurfaces[0];
    ASSERT_NE(base, nullptr);
    // Rows lie Pitch() pixels apart, which need not equal the width, so an index built from
    // Width() could read the wrong row.
    const auto at = [](const CQorvuSurface* s, int x, int y) { return s->Pixels()[y * s->Pitch() + x]; };
    EXPECT_EQ(at(base, 0, 0), 0xFF8C6A44u) << "the plate frame's corner";
    EXPECT_EQ(at(base, 5, 16), 0xFFC8A870u) << "the normal frame's left rim";
    EXPECT_EQ(at(text.m_baseSurfaces[1], 5, 16), 0xFFF0D898u) << "the hover frame";
    EXPECT_EQ(at(text.m_stateSurfaces[4], 5, 16), 0xFF706860u) << "composed: the disabled frame";
}

// Every caption kind a dialog's frame buttons may ask for has its four looks in the default data:
// a group without pictures leaves an invisible button that still takes clicks.
TEST_F(ImageDataTest, EveryDialogCaptionGroupHasItsPictures)
{
    OpenDefaultPacks();
    MakeImageSetCache();
    // This is the only set loaded, so each group below has to find its pictures in set 83.
    ASSERT_EQ(LoadImageSet(83), 1);
    for (int group : {828, 843, 970, 974, 982, 986, 990}) {
        CQorvuButton button;
        ApplyButtonImageSet(group, &button);
        for (int i = 0; i < 6; ++i) {
            ASSERT_NE(button.m_stateSurfaces[i], nullptr) << group << " look " << i;
            EXPECT_EQ(button.m_stateRects[i].w, 76) << group << " look " << i;
            EXPECT_EQ(button.m_stateRects[i].h, 56) << group << " look " << i;
        }
    }
}

std::vector<uint8_t> LinkArchive(uint32_t offsetTable, uint32_t rectCount, uint32_t rectTable, uint32_t sheetAt,
                                 const std::vector<uint8_t>& tail)
{
    // Builds a 32-byte header, an 8-byte offset table at 32 whose first word is the sheet offset,
    // zeroed 12-byte rectangle records from 40, and then the tail. The body keeps this layout
    // whatever the header arguments say, so a wrong argument makes the header disagree with the
    // bytes behind it.
    std::vector<uint8_t> out(32, 0);
    std::memcpy(out.data(), "LINK", 4);
    WriteLE32(out.data() + 4, 1);
    WriteLE32(out.data() + 8, offsetTable);
    WriteLE32(out.data() + 12, rectCount);
    WriteLE32(out.data() + 16, rectTable);
    out.resize(32 + 8, 0);
    WriteLE32(out.data() + 32, sheetAt);
    out.resize(40 + 12 * rectCount, 0);
    out.insert(out.end(), tail.begin(), tail.end());
    return out;
}

TEST_F(ImageDataTest, BadImageSetArchivesAreRefusedAndNeverCountAsLoaded)
{
    constexpr int kSet = 87; // resource 1, indices 1174-1217: 44 images
    const std::vector<uint8_t> sheet = qvtool::MakeGt4v({qvtool::Gt4vImage(8, 8, 0xFF112233)});
    // Start of the sheet container when all 44 records are present: 40 + 528 = 568. The same
    // number serves as the sheet offset and as the place of the container's first byte, which one
    // case spoils.
    const uint32_t good = 40 + 12 * 44;
    struct Case {
        const char* what;
        std::vector<uint8_t> archive;
        const char* logged;
    };
    std::vector<uint8_t> notLink = LinkArchive(32, 44, 40, good, sheet);
    notLink[0] = 'X';
    std::vector<uint8_t> badSheet = LinkArchive(32, 44, 40, good, sheet);
    badSheet[good] = 'X';
    // Each case breaks one thing and names the message it must cause. With 10 records the tail
    // starts at 160, so the sheet offset of 568 no longer meets it, but the message looked for is
    // the one about the short table. The offset 8 lies before the offset table at 32, which is why
    // it counts as behind the reader.
    const Case cases[] = {
        {"not a LINK archive", notLink, "not a LINK archive"},
        {"offset table beyond the end", LinkArchive(100000, 44, 40, good, sheet), "offset table outside"},
        {"rectangle table shorter than the set", LinkArchive(32, 10, 40, good, sheet), "shorter than the set"},
        {"rectangle table behind the reader", LinkArchive(32, 44, 8, good, sheet), "rectangle table outside"},
        {"sheets beyond the end", LinkArchive(32, 44, 40, 900000, sheet), "sheet container outside"},
        {"sheets that do not load", badSheet, "sheets do not load"},
        {"an empty archive", {}, "cannot be opened"},
    };
    for (const Case& c : cases) {
        qvpack::CPackSetWriter writer;
        // The empty case writes no resource at all, so the id is empty in the pack and opening it
        // is what fails.
        if (!c.archive.empty()) {
            writer.SetCompressed(kImageSetTable[kSet].resourceId, c.archive);
        }
        OpenFixturePacks(writer);
        MakeImageSetCache();
        // A refused set must leave no trace: no reference, no image to find and no memory in the
        // arena. A sheet left over from a late failure, such as the container that does not load,
        // would show in the used size.
        EXPECT_EQ(LoadImageSet(kSet), 0) << c.what;
        EXPECT_FALSE(IsImageSetLoaded(kSet)) << c.what;
        EXPECT_EQ(GetImageSetReferenceCount(kSet), 0) << c.what;
        EXPECT_EQ(FindImageRect(1174, nullptr), nullptr) << c.what;
        EXPECT_NE(LogText().find(c.logged), std::string::npos) << c.what;
        EXPECT_EQ(ovgl::GetMemoryArena(kImageSetArena)->GetUsedSize(), 0u) << c.what;
        // The cache goes before the packs, as in the teardown, and the next case starts with
        // neither.
        ResetImageSetCache();
        ResetResourcePacks();
    }
    // No packs are open here, so these two calls can only be refused by number. The message gives
    // the count as 156, which makes 0 to 155 the valid sets.
    MakeImageSetCache();
    EXPECT_EQ(LoadImageSet(kImageSetCount), 0);
    EXPECT_EQ(LoadImageSet(-1), 0);
    EXPECT_NE(LogText().find("image set 156: no such set"), std::string::npos);
}

TEST_F(ImageDataTest, AnImageNamingAMissingSheetShowsNothing)
{
    constexpr int kSet = 2; // resource 219, indices 350-352
    std::vector<uint8_t> archive = LinkArchive(32, 3, 40, 40 + 36, qvtool::MakeGt4v({qvtool::Gt4vImage(8, 8)}));
    // Record 1 starts at 40 + 12 = 52 and its sheet number is the word at offset 8, so byte 60 is
    // changed. The archive holds one sheet, number 0. The set still loads and its neighbour 350
    // still works; only the lookup of 351 comes back null.
    WriteLE32(archive.data() + 40 + 12 + 8, 5); // index 351 on sheet 5 of 1
    qvpack::CPackSetWriter writer;
    writer.SetCompressed(kImageSetTable[kSet].resourceId, archive);
    OpenFixturePacks(writer);
    MakeImageSetCache();
    ASSERT_EQ(LoadImageSet(kSet), 1);
    EXPECT_NE(FindImageRect(350, nullptr), nullptr);
    EXPECT_EQ(FindImageRect(351, nullptr), nullptr);
}

// --- Number display -----------------------------------------------------------------------------

TEST_F(ImageDataTest, NumberDisplayShowsTheDigitsWithoutLeadingZeros)
{
    OpenDefaultPacks();
    MakeDisplay();
    // The strips take their memory from this allocator, so it is set before they are loaded.
    SetDigitStripAllocator(ovgl::GetRootAllocator());
    ASSERT_EQ(LoadDigitStrips(), 1);
    const DigitStrip strip = GetDigitStrip(1); // 10 x 16 cells
    ASSERT_EQ(strip.cellWidth, 10);
    struct Case {
        uint32_t alignment;
        int value;
        const char* shown; // what the five sprites show, '-' hidden
        int containerX;    // x = 100, step = 10 + 2
    };
    // For 42, three of five sprites are hidden, which is 3 x 12 = 36 pixels of empty space on the
    // left. Alignment 1 leaves the container at 100, alignment 0 moves it to 64 and alignment 2
    // moves it half as far, to 82. Zero still shows one digit, and a negative value is shown as 0.
    const Case cases[] = {
        {1, 42, "---42", 100},
        {0, 42, "---42", 100 - 3 * 12}, // the visible digits start at x
        {2, 42, "---42", 100 - 3 * 12 / 2},
        {1, 0, "----0", 100},
        {1, 123456, "23456", 100}, // digits beyond the count are dropped
        {1, -5, "----0", 100},
    };
    for (const Case& c : cases) {
        NumberDisplay display;
        ASSERT_EQ(
            display.Build(NumberDisplaySetup{1, 2, 5, 100, nullptr, 100, 50}, c.alignment, ovgl::GetRootAllocator()),
            1);
        display.SetValue(c.value);
        EXPECT_EQ(display.container.m_x, c.containerX) << c.value;
        for (int j = 0; j < 5; ++j) {
            const CQorvuSprite& sprite = display.digitSprites[j];
            EXPECT_EQ(sprite.IsVisible(), c.shown[j] != '-') << c.value << " sprite " << j;
            if (c.shown[j] == '-') {
                continue;
            }
            // Digit d fills columns d x 10 to d x 10 + 9 of the strip, so a 4 is compared with
            // columns 40 to 49. Pixels are compared instead of pointers because the sprite's
            // source is read from its own column 0.
            const int digit = c.shown[j] - '0';
            const CQorvuSurface* cell = sprite.m_desc.source;
            bool same = true;
            for (int y = 0; y < 16; ++y) {
                for (int x = 0; x < 10; ++x) {
                    same = same && cell->Pixels()[y * cell->Pitch() + x] ==
                                       strip.surface->Pixels()[y * strip.surface->Pitch() + digit * 10 + x];
                }
            }
            EXPECT_TRUE(same) << c.value << " sprite " << j << " shows " << digit;
        }
    }
    // Each call has one bad value: 16 digits, alignment 3, or no allocator. All are refused with
    // 0.
    NumberDisplay refused;
    EXPECT_EQ(refused.Build(NumberDisplaySetup{1, 0, 16, 0, nullptr, 0, 0}, 0, ovgl::GetRootAllocator()), 0);
    EXPECT_EQ(refused.Build(NumberDisplaySetup{1, 0, 3, 0, nullptr, 0, 0}, 3, ovgl::GetRootAllocator()), 0);
    EXPECT_EQ(refused.Build(NumberDisplaySetup{1, 0, 3, 0, nullptr, 0, 0}, 0, nullptr), 0);
}

TEST_F(ImageDataTest, DigitStripsSmallerThanTheirCellsAreRefused)
{
    std::vector<qvtool::Gt4vImage> strips;
    for (int n = 0; n < 10; ++n) {
        // At 64 pixels strip 4 is narrower than the 120 it needs, while the others are 512 wide.
        // One bad strip is enough to fail the whole load.
        strips.emplace_back(n == 4 ? 64 : 512, 32); // strip 4 needs 10 x 12 pixels per digit: 120 wide
    }
    qvpack::CPackSetWriter writer;
    const std::vector<uint8_t> container = qvtool::MakeGt4v(strips);
    writer.SetStored(kDigitStripResource, container);
    OpenFixturePacks(writer);
    SetDigitStripAllocator(ovgl::GetRootAllocator());
    EXPECT_EQ(LoadDigitStrips(), 0);
    EXPECT_EQ(GetDigitStrip(4).surface, nullptr);
    EXPECT_NE(LogText().find("smaller than its ten cells"), std::string::npos);
}

// --- Faces --------------------------------------------------------------------------------------

class FaceDataTest : public ImageDataTest {
protected:
    void SetUp() override
    {
        ImageDataTest::SetUp();
        OpenDefaultPacks();
        MakeImageSetCache();
        // Loads the source tables that the expected pictures are drawn from, so a test can draw a
        // face itself and compare it with the one read from the packs.
        qvtool::SourceError error;
        ASSERT_TRUE(qvtool::LoadWorldSources(QV_SOURCE_DIR "/data", m_world, error)) << error.Text();
    }
    // A face drawn in the large kinds: a ruler's.
    int RulerFace()
    {
        // Goes from the first force to its ruler's id, then to that person's row and face number.
        // The result of Find is used unchecked, so the ruler must be in the person table.
        const int ruler = int(m_world.forces.Int(m_world.forces.rows[0], "ruler"));
        return int(m_world.persons.Int(*m_world.persons.Find(ruler), "face"));
    }
    qvtool::WorldSources m_world;
};

TEST_F(FaceDataTest, EverySizeKindShowsThePictureTheBuilderDrew)
{
    ASSERT_NE(CreateFaceCache(), nullptr);
    qorvuframebuffer* cache = GetFaceCache();
    const int ruler = RulerFace();
    // The test program's folder has no DATA\KAODATA.QVU: no face counts as present, yet all are served.
    EXPECT_EQ(IsFacePresent(ruler, cache), 0);
    // Kinds 0-3 hold the ruler's portrait; kind 4 the first item's picture.
    const int itemPicture = qvtool::ItemPictureNumber(m_world, m_world.items.rows[0]);
    for (int kind = 0; kind < kFaceSizeKinds; ++kind) {
        const int face = kind == 4 ? itemPicture : ruler;
        CQorvuSurface* surface = nullptr;
        int32_t sheet = -1;
        FaceRect rect;
        ASSERT_EQ(GetFaceImage(face, kind, cache, &surface, &sheet, &rect), kImageOk) << kind;
        EXPECT_EQ(sheet, 0);
        const qvtool::FaceKind& size = qvtool::kFaceKinds[kind];
        EXPECT_EQ(rect.right - rect.left, size.faceWidth) << kind;
        EXPECT_EQ(rect.bottom - rect.top, size.faceHeight) << kind;
        qvtool::Gt4vImage expected = qvtool::DrawFacePicture(m_world, face, kind);
        // Counting the differing pixels gives one failure with a total, where a check per pixel
        // would report thousands for a wrong picture.
        int wrong = 0;
        for (int y = 0; y < size.faceHeight; ++y) {
            for (int x = 0; x < size.faceWidth; ++x) {
                wrong += surface->Pixels()[y * surface->Pitch() + x] != expected.At(x, y);
            }
        }
        EXPECT_EQ(wrong, 0) << "kind " << kind;
        // Asked again: the same slot, nothing read.
        CQorvuSurface* again = nullptr;
        ASSERT_EQ(GetFaceImage(face, kind, cache, &again, &sheet, &rect), kImageOk);
        EXPECT_EQ(again, surface);
    }
    // Special face 801 of kind 1 comes from bank 6 (resource 515), picture 1.
    CQorvuSurface* special = nullptr;
    int32_t sheet = 0;
    FaceRect rect;
    ASSERT_EQ(GetFaceImage(801, 1, cache, &special, &sheet, &rect), kImageOk);
    EXPECT_EQ(special->Pixels()[40 * special->Pitch() + 40], qvtool::DrawFacePicture(m_world, 801, 1).At(40, 40));
    EXPECT_EQ(IsFacePresent(2000, cache), 0);
    EXPECT_NE(GetFacePlaceholder(0, cache), nullptr);
    EXPECT_EQ(GetFacePlaceholder(0, cache)->Width(), 360);
    EXPECT_EQ(GetFacePlaceholder(2, cache), nullptr);
    // Kind 4 has faces 0-178 only: 179 must not turn into face 0 of kind 0.
    EXPECT_EQ(GetFaceImage(179, 4, cache, &special, &sheet, &rect), kImageFailed);
}

// The message window's portrait is of kind 0: an officer who is no ruler (the advisor who speaks
// the guidance, a petitioner) has it too.
TEST_F(FaceDataTest, AnOfficerWhoIsNoRulerHasHisLargePortrait)
{
    ASSERT_NE(CreateFaceCache(), nullptr);
    std::set<int64_t> rulers;
    for (const qvtool::SourceRow& f : m_world.forces.rows) {
        rulers.insert(m_world.forces.Int(f, "ruler"));
    }
    const qvtool::SourceRow* officer = nullptr;
    for (const qvtool::SourceRow& p : m_world.persons.rows) {
        // Keeps the first person in table order who rules no force. The pointer stays null if
        // there is none, which the assertion below turns into a plain failure.
        if (officer == nullptr && rulers.count(m_world.persons.Int(p, "id")) == 0) {
            officer = &p;
        }
    }
    ASSERT_NE(officer, nullptr);
    const int face = int(m_world.persons.Int(*officer, "face"));
    CQorvuSurface* surface = nullptr;
    int32_t sheet = -1;
    FaceRect rect;
    ASSERT_EQ(GetFaceImage(face, 0, GetFaceCache(), &surface, &sheet, &rect), kImageOk);
    EXPECT_EQ(rect.right - rect.left, 360);
    // The width would fit any portrait of this kind; the sampled pixel ties the picture to this
    // officer's face.
    EXPECT_EQ(surface->Pixels()[100 * surface->Pitch() + 100], qvtool::DrawFacePicture(m_world, face, 0).At(100, 100));
}

TEST_F(FaceDataTest, TheLeastRecentlyUsedSlotIsReusedAndAPinnedFaceSurvives)
{
    ASSERT_NE(CreateFaceCache(), nullptr);
    qorvuframebuffer* cache = GetFaceCache();
    // Faces of kind 3 (512 slots) would take long to fill: the special faces 800-803 of kind 0
    // and the rulers' faces give enough distinct kind-0 faces.
    std::vector<int> faces = {800, 801, 802, 803};
    for (const qvtool::SourceRow& f : m_world.forces.rows) {
        const int face = int(m_world.persons.Int(*m_world.persons.Find(m_world.forces.Int(f, "ruler")), "face"));
        // A face listed twice would be found in the cache and take no new slot, which would upset
        // the slot numbers expected below.
        if (std::find(faces.begin(), faces.end(), face) == faces.end()) {
            faces.push_back(face);
        }
    }
    // Nine faces fill the slots of kind 0 and two more force a reuse each.
    ASSERT_GE(faces.size(), 11u);
    CQorvuSurface* surface = nullptr;
    int32_t sheet = 0;
    FaceRect rect;
    // The pinned face is also the first one requested, so without the pin its slot would be the
    // next to go.
    cache->SetPinnedFace(faces[0]); // kind 0: the id is the face number
    std::vector<CQorvuSurface*> slots;
    for (int i = 0; i < 9; ++i) {
        ASSERT_EQ(GetFaceImage(faces[i], 0, cache, &surface, &sheet, &rect), kImageOk);
        slots.push_back(surface);
    }
    // The tenth takes the least recently used slot that is not pinned: the second face's.
    ASSERT_EQ(GetFaceImage(faces[9], 0, cache, &surface, &sheet, &rect), kImageOk);
    EXPECT_EQ(surface, slots[1]);
    ASSERT_EQ(GetFaceImage(faces[10], 0, cache, &surface, &sheet, &rect), kImageOk);
    EXPECT_EQ(surface, slots[2]);
    ASSERT_EQ(GetFaceImage(faces[0], 0, cache, &surface, &sheet, &rect), kImageOk);
    EXPECT_EQ(surface, slots[0]); // still held
    // A released slot is reused first.
    ReleaseFace(cache, faces[5]);
    // Face 1 lost its slot to the tenth face and has to be read again. By age slot 3 would be
    // next, so getting slot 5 shows that a released slot goes before the oldest one.
    ASSERT_EQ(GetFaceImage(faces[1], 0, cache, &surface, &sheet, &rect), kImageOk);
    EXPECT_EQ(surface, slots[5]);
}

// --- Effects ------------------------------------------------------------------------------------

TEST_F(ImageDataTest, AnEffectFrameShowsTheCellTheBuilderDrew)
{
    OpenDefaultPacks();
    MakeDisplay();
    ASSERT_EQ(CreateEffectAnimePools(), 1);
    constexpr int kKind = 0; // Blend, not premultiplied; 8 frames at 12 per second: 666 ms
    EXPECT_EQ(EffectKindDuration(GetEffectPoolRecord().kinds[kKind]), 666);
    CEffectAnime* effect = StartEffectAnime(kKind, FieldPoint{200, 150}, 5000, 0, 1000);
    ASSERT_NE(effect, nullptr);
    // The depth is 5000 less the 1000 given as the last argument.
    EXPECT_EQ(effect->m_sprite.m_desc.constDepth, 4000u);
    EXPECT_TRUE(effect->IsVisible());
    UpdateEffectAnimes(0, 260, 0); // frame trunc(8 x 260 / 666) = 3
    const qvtool::EffectPicture drawn = qvtool::DrawEffectKindPicture(kKind);
    const BlitDesc& d = effect->m_sprite.m_desc;
    EXPECT_EQ(d.srcX, 3 * 64);
    EXPECT_EQ(d.srcW, 64);
    EXPECT_EQ(effect->m_sprite.m_x, 200 - 32); // the pivot is the cell's centre
    EXPECT_EQ(effect->m_sprite.m_y, 150 - 32);
    int wrong = 0;
    for (int y = 0; y < d.srcH; ++y) {
        for (int x = 0; x < d.srcW; ++x) {
            wrong += d.source->Pixels()[(d.srcY + y) * d.source->Pitch() + d.srcX + x] !=
                     drawn.pixels[size_t(d.srcY + y) * size_t(drawn.width) + size_t(d.srcX + x)];
        }
    }
    EXPECT_EQ(wrong, 0);
    // Time adds up over the calls: 260 + 406 = 666, the full duration. The frame formula would
    // give 8 there, one past the last frame, so the effect has to end at exactly this point.
    UpdateEffectAnimes(0, 406, 0); // 666 ms: a non-looping effect ends
    EXPECT_EQ(effect->m_active, 0);
    EXPECT_FALSE(effect->IsVisible());
    EXPECT_EQ(StartEffectAnime(kEffectKindCount, FieldPoint{}, 0, 0, 0), nullptr);
    // The same kind started above and its effect has ended, so this refusal comes from the flag.
    ScriptedUi().effectsSuppressed = true;
    EXPECT_EQ(StartEffectAnime(kKind, FieldPoint{}, 0, 0, 0), nullptr);
}

TEST_F(ImageDataTest, AFullPoolStartsNothingUntilAnEffectStops)
{
    OpenDefaultPacks();
    MakeDisplay();
    ASSERT_EQ(CreateEffectAnimePools(), 1);
    std::vector<CEffectAnime*> started;
    // Eight kinds take turns in one pool of 64. No update runs in this test, so time cannot end an
    // effect and free its place.
    for (int i = 0; i < 64; ++i) {
        started.push_back(StartEffectAnime(44 + i % 8, FieldPoint{}, 0, 1, 0)); // kinds 44-51: pool 3
        ASSERT_NE(started.back(), nullptr);
    }
    EXPECT_EQ(StartEffectAnime(44, FieldPoint{}, 0, 1, 0), nullptr);
    started[10]->Stop();
    // Kind 45 gets the object that kind 46 gave up, so places belong to the pool and not to a
    // kind.
    EXPECT_EQ(StartEffectAnime(45, FieldPoint{}, 0, 1, 0), started[10]);
}

TEST_F(ImageDataTest, FadesAndScrollFollowTheMotionRecord)
{
    OpenDefaultPacks();
    MakeDisplay();
    ASSERT_EQ(CreateEffectAnimePools(), 1);
    // A custom kind: 10 frames at 20 per second (500 ms); fade in 100, fade out from 400.
    EffectFrame frames[10];
    for (int i = 0; i < 10; ++i) {
        // Each frame is a tenth of the picture's width, given as fractions: frame 9 starts at 0.9
        // and is 0.1 wide.
        frames[i] = EffectFrame{i / 10.0f, 0, 0.1f, 1, 0, 0};
    }
    EffectKindRecord kind{10, 20.0f, 1.0f, 0, frames};
    EffectMotion motion{100, 0, 1000, 100, 400};
    CQorvuSurface* picture = &GetEffectPoolRecord().pictures[0];
    CEffectAnime* effect = StartCustomEffectAnime(picture, &kind, &motion, FieldPoint{10, 10}, 0);
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->m_duration, 500);
    struct Step {
        int ms, alpha;
    };
    // The first number is the time added, not the time reached. At 50 ms the fade-in is half done,
    // 255 x 50 / 100 = 127 after truncation. At 450 ms half of the fade-out from 400 to 500 is
    // left, which gives 127 again.
    constexpr Step kSteps[] = {{50, 127}, {150, 255}, {250, 127}}; // at 50, 200, 450 ms
    for (const Step& s : kSteps) {
        UpdateEffectAnimes(0, s.ms, 0);
        EXPECT_EQ(effect->m_sprite.m_desc.alpha & 0xFF, uint32_t(s.alpha)) << effect->m_elapsed;
    }
    EXPECT_EQ(effect->m_sprite.m_desc.srcX, 9 * picture->Width() / 10); // frame trunc(10 x 450 / 500)
    // Scrolling moves it against the scroll; drift adds 100 px/s for 450 ms.
    EXPECT_EQ(effect->m_sprite.m_x, 10 + 45);
    // No time passes here, so only the scroll acts: 10 - 5 = 5 and 10 - 3 = 7. The effect's own
    // position leaves out the drift of 45, which was seen in the sprite's position above.
    UpdateEffectAnimes(5, 0, 3);
    EXPECT_EQ(effect->m_x, 5);
    EXPECT_EQ(effect->m_y, 7);
}

TEST_F(ImageDataTest, UnitEffectResourcesLoadFromTheDefaultData)
{
    OpenDefaultPacks();
    ASSERT_EQ(LoadEffectResources(ovgl::GetMemoryArena(8), 0, 1, 0, 1, 0), 1);
    ASSERT_EQ(LoadEffectResources(ovgl::GetMemoryArena(8), 1, 1, 1, 1, 1), 1);
    EXPECT_NE(GetUnitEffectPicture(0, 0), nullptr);
    // Pictures left out stay as null entries and the numbers after them do not move up: number 4
    // is still found below although 3 is absent.
    EXPECT_EQ(GetUnitEffectPicture(0, 3), nullptr);  // yellow variants left out
    EXPECT_EQ(GetUnitEffectPicture(0, 33), nullptr); // sub-group 4 left out
    // The soldier sheets: 12 facings of four 20 x 26 frames across, 8 motion rows down.
    EXPECT_EQ(GetUnitEffectPicture(0, 0)->Width(), 48 * 20);
    EXPECT_EQ(GetUnitEffectPicture(0, 4)->Width(), 48 * 20 * 3 / 4);
    const CQorvuAnime* anime = GetUnitEffectAnime(0, 0);
    ASSERT_EQ(anime->m_frameTotal, 8 * 12 * 4);
    // Column 2 x 4 + 1 = 9 gives x from 180 to 200, and motion row 1 gives y 26. The whole sheet
    // is 8 x 12 x 4 = 384 frames.
    const AnimePixelFrame* f = anime->GetFrame(1, 2, 1); // walking, facing 2, second frame
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->x0, 9 * 20);
    EXPECT_EQ(f->x1, 10 * 20);
    EXPECT_EQ(f->y0, 26);
    EXPECT_EQ(f->dx, 10); // the feet
    EXPECT_EQ(f->dy, 24);
    EXPECT_NE(GetUnitEffectPicture(1, 9), nullptr);
    FreeEffectResources();
    EXPECT_EQ(GetUnitEffectPicture(0, 0), nullptr);
    EXPECT_EQ(ovgl::GetMemoryArena(8)->GetUsedSize(), 0u);
}

// --- Bad animation input ------------------------------------------------------------------------

std::vector<uint8_t> Bytes(std::initializer_list<uint32_t> words)
{
    // Writes each word low byte first, so 0x10000 becomes the bytes 0, 0, 1, 0.
    std::vector<uint8_t> out;
    for (uint32_t w : words) {
        for (int i = 0; i < 4; ++i) {
            out.push_back(uint8_t(w >> (8 * i)));
        }
    }
    return out;
}

TEST_F(ImageDataTest, BadRawPicturesAndAnimationsAreRefused)
{
    struct RawCase {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    // The words are width, height and then pixels. 0x10000 x 0x10000 is 2 to the power 32, which
    // wraps to 0 in 32 bits and would pass for an empty picture. The 2 x 2 picture needs four
    // pixels and has three.
    const RawCase raws[] = {
        {"width times height overflows", Bytes({0x10000, 0x10000, 0})},
        {"zero width", Bytes({0, 4})},
        {"pixels truncated", Bytes({2, 2, 1, 2, 3})},
        {"size truncated", Bytes({2})},
    };
    for (const RawCase& c : raws) {
        ovgl::CByteArrayInputStream stream;
        stream.Attach(c.bytes.data(), 0, uint32_t(c.bytes.size()));
        CQorvuSurface surface;
        EXPECT_EQ(ReadRawPicture(&stream, &surface, ovgl::GetRootAllocator()), 0) << c.what;
        EXPECT_EQ(surface.Pixels(), nullptr) << c.what;
    }
    CQorvuSurface picture;
    ASSERT_TRUE(picture.Create(64, 32, ovgl::GetRootAllocator()));
    // The first letter sits in the low byte, so Bytes writes the letters in reading order.
    const uint32_t aimg = 'A' | 'I' << 8 | 'M' << 16 | uint32_t('G') << 24;
    const uint32_t v1 = '0' | '0' << 8 | '0' << 16 | uint32_t('1') << 24;
    const uint32_t v2 = '0' | '0' << 8 | '0' << 16 | uint32_t('2') << 24;
    // After the mark and the version come two counts whose product is the number of index cells,
    // then two words per cell, the second being a number of frames. The last case asks for
    // 0xFFFFFFFF frames twice, and that sum wraps in 32 bits too. After any refusal the index must
    // be null.
    const RawCase animes[] = {
        {"version 0002", Bytes({aimg, v2, 1, 1, 0, 0})},
        {"no rows", Bytes({aimg, v1, 0, 1})},
        {"an index of four billion cells", Bytes({aimg, v1, 0x10000, 0x10000})},
        {"frames truncated", Bytes({aimg, v1, 1, 1, 0, 2, 0, 0})},
        {"four billion frames", Bytes({aimg, v1, 1, 2, 0, 0xFFFFFFFFu, 0, 0xFFFFFFFFu})},
    };
    for (const RawCase& c : animes) {
        ovgl::CByteArrayInputStream stream;
        stream.Attach(c.bytes.data(), 0, uint32_t(c.bytes.size()));
        CQorvuAnime anime;
        EXPECT_EQ(LoadAnime(&anime, &stream, &picture, ovgl::GetRootAllocator()), 0) << c.what;
        EXPECT_EQ(anime.m_index, nullptr) << c.what;
    }
    EXPECT_NE(LogText().find("animation: unknown version"), std::string::npos);
}

TEST_F(ImageDataTest, RecolorKeyedColoursOnlyKeyPixelsByTheirBrightness)
{
    const uint32_t green[4] = {0xFF00FF00, 0x8000C000, 0xFF10FF10, 0x00000000};
    uint32_t out[4] = {};
    // The output starts as zeros, so equality shows that pixels without the key are copied
    // through, and none of the new colour may appear.
    RecolorKeyed(out, 2, 2, green, Size{2, 2}, 0xFF4040);
    EXPECT_TRUE(std::equal(std::begin(out), std::end(out), std::begin(green))); // no key pixels
    // Key pixels: the brightest becomes the colour, a darker one scales down; alpha kept.
    const uint32_t keyed[2] = {0xFFC040C0, 0x80602060};
    RecolorKeyed(out, 2, 1, keyed, Size{2, 1}, 0x2080FF);
    EXPECT_EQ(out[0], 0xFF2080FFu);
    // e = (0x60 + 0x20 + 0x60) / 3 = 74 of m = (0xC0 + 0x40 + 0xC0) / 3 = 149: 0x20, 0x80, 0xFF x 74 / 149.
    EXPECT_EQ(out[1], 0x800F3F7Eu);
}

} // namespace
