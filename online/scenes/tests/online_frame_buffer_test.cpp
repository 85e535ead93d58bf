// The online frame buffer over small resource packs made here: the kinds' id ranges, a bank decoded
// once for the entries of its container, another container read in its place, and refused banks.
#include "online/scenes/online_frame_buffer.h"

#include <filesystem>
#include <map>
#include <vector>

#include <gtest/gtest.h>

#include "blit/surface.h"
#include "host/bytes.h"
#include "ovgl/memory_allocator.h"
#include "platform/resources/resource_pack.h"
#include "tools/pack/pack_set_writer.h"
#include "tools/qvdata/gt4v_writer.h"
#include "tools/qvdata/tests/temp_folder.h"
#include "ui/tests/display_fixture.h"

namespace fs = std::filesystem;

namespace {

constexpr int kArenas[] = {0, 1, 2};
// Sizes pair with the arena numbers above by position, so both lists must keep the same length and
// order.
constexpr size_t kArenaSizes[] = {1u << 20, 8u << 20, 16u << 20};

// A bank: entries name containers by number (-1 none); each container is one picture filled with
// its colour.
std::vector<uint8_t> MakeBankArchive(const std::vector<int>& entries, const std::vector<uint32_t>& colours, Size size)
{
    // Two tables follow the 32-byte head: 8 bytes an entry for the container's offset, then 12
    // bytes an entry for the picture. With 152 entries they start at 32 and 32 + 8 * 152 = 1248,
    // and the first container lies at 1248 + 12 * 152 = 3072.
    const size_t table1 = 32, table2 = table1 + 8 * entries.size();
    std::vector<uint8_t> out(table2 + 12 * entries.size(), 0);
    out[0] = 'L';
    out[1] = 'I';
    out[2] = 'N';
    out[3] = 'K';
    host::WriteLE32(out.data() + 4, uint32_t(entries.size()));
    host::WriteLE32(out.data() + 8, uint32_t(table1));
    host::WriteLE32(out.data() + 12, uint32_t(entries.size()));
    host::WriteLE32(out.data() + 16, uint32_t(table2));
    std::vector<uint32_t> offsets;
    for (uint32_t colour : colours) {
        // The offset is taken before the container is appended, while the end of the buffer is
        // still its start.
        offsets.push_back(uint32_t(out.size()));
        const std::vector<uint8_t> gt4v = qvtool::MakeGt4v({qvtool::Gt4vImage(size.w, size.h, colour)});
        out.insert(out.end(), gt4v.begin(), gt4v.end());
    }
    // The rows are filled after the last insert, because growing the vector may move its buffer
    // and leave earlier pointers dangling. Entries that name the same container get the same
    // offset, which is how the bank can tell that they share it.
    for (size_t k = 0; k < entries.size(); ++k) {
        uint8_t* r = out.data() + table2 + 12 * k;
        if (entries[k] < 0) {
            // An entry without a picture is marked by all ones in the row's last word; its
            // container offset and size stay 0.
            host::WriteLE32(r + 8, 0xFFFFFFFFu);
            continue;
        }
        host::WriteLE32(out.data() + table1 + 8 * k, offsets[size_t(entries[k])]);
        host::WriteLE16(r + 4, uint32_t(size.w));
        host::WriteLE16(r + 6, uint32_t(size.h));
    }
    return out;
}

class OnlineFrameBufferTest : public DisplayTest {
protected:
    void SetUp() override
    {
        DisplayTest::SetUp();
        for (size_t i = 0; i < std::size(kArenas); ++i) {
            m_blocks[i].assign(kArenaSizes[i], 0);
            ovgl::GetMemoryArena(kArenas[i])->Initialize(m_blocks[i].data(), kArenaSizes[i], 4, 4, 16);
        }
    }
    void TearDown() override
    {
        // The buffer goes first, while the arenas and packs it was built on are still there. It
        // may be gone already when a test destroyed it itself, so this call has to work without
        // one.
        DestroyOnlineFrameBuffer();
        ResetResourcePacks();
        SetResourcePackFolder(nullptr);
        std::error_code ec;
        // Set only by OpenPacks. The test over the default data leaves it empty, which keeps that
        // data folder from being deleted here.
        if (!m_packs.empty()) {
            fs::remove_all(m_packs, ec);
        }
        for (size_t i = 0; i < std::size(kArenas); ++i) {
            ovgl::GetMemoryArena(kArenas[i])->DetachBlock();
        }
        DisplayTest::TearDown();
    }
    // Every bank of the table with one shared container, unless the test gives its own.
    void OpenPacks(std::map<int, std::vector<uint8_t>> banks)
    {
        qvpack::CPackSetWriter writer;
        for (int n = 0; n < kOnlineImageBankCount; ++n) {
            const OnlineImageBankDesc& d = GetOnlineImageBankTable()[n];
            // A bank the test did not name gets one 8 by 8 picture for all its ids, in a colour
            // made from the bank's number. The ids run from first to last inclusive, hence the +
            // 1.
            if (banks.count(d.resourceId) == 0) {
                const int count = int(d.lastId - d.firstId + 1);
                banks[d.resourceId] =
                    MakeBankArchive(std::vector<int>(size_t(count), 0), {0xFF000000u + uint32_t(n)}, Size{8, 8});
            }
        }
        for (const auto& [id, bytes] : banks) {
            // An empty archive means that the resource is left out of the packs altogether, which
            // is how a test asks for a missing bank.
            if (!bytes.empty()) {
                writer.SetStored(id, bytes);
            }
        }
        m_packs = MakeTempFolderName("qv_online_banks");
        fs::create_directories(m_packs);
        ASSERT_TRUE(writer.WriteFiles(m_packs.string() + "/"));
        // Kept in a member so that the pointer given to the pack code stays valid until TearDown
        // sets the folder to null.
        m_folder = m_packs.string() + "/";
        SetResourcePackFolder(m_folder.c_str());
        ASSERT_EQ(CreateResourcePackManager(), 1);
    }

    std::vector<uint8_t> m_blocks[std::size(kArenas)];
    fs::path m_packs;
    std::string m_folder;
};

// A missing array reads as 0, which matches no fixture colour, since those all have an alpha of
// 0xFF.
uint32_t FirstPixel(CQorvuSurface* surfaces, int32_t index)
{
    return surfaces != nullptr ? surfaces[index].Pixels()[0] : 0;
}

} // namespace

TEST_F(OnlineFrameBufferTest, KindsAndNumbersGiveTheGlobalIds)
{
    struct Case {
        int number, kind, id;
    };
    // Each kind adds its own base to the number: 63 for kind 1, 215 for 2, 218 for 3, 227 for 4
    // and 257 for 5, so number 4 of kind 3 is 218 + 4 = 222. Kinds 0 and 6 share the base 0.
    const Case cases[] = {{4, 3, 222}, {5, 0, 5}, {5, 6, 5}, {0, 1, 63}, {2, 2, 217}, {29, 4, 256}, {3, 5, 260}};
    for (const Case& c : cases) {
        EXPECT_EQ(OnlineImageIdForKind(c.number, c.kind), c.id) << c.number << " of kind " << c.kind;
    }
}

TEST_F(OnlineFrameBufferTest, ABankIsDecodedOnceForTheEntriesOfItsContainer)
{
    // Bank 1: entries 0 and 1 share container 0, entry 2 has a container of its own.
    std::vector<int> entries(152, 0);
    // Only these two entries differ from the rest: number 2 has the second colour to itself and
    // number 5 has no picture.
    entries[2] = 1;
    entries[5] = -1;
    OpenPacks({{390, MakeBankArchive(entries, {0xFF112233u, 0xFF445566u}, Size{16, 8})}});
    COnlineFrameBuffer* buffer = CreateOnlineFrameBuffer();
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(GetOnlineFrameBuffer(), buffer);
    CQorvuSurface* first = nullptr;
    CQorvuSurface* second = nullptr;
    int32_t index = -1;
    FaceRect rect;
    ASSERT_EQ(GetOnlineImageByKind(buffer, &rect, 0, 1, &first, &index), kImageOk);
    EXPECT_EQ(rect.right, 16);
    EXPECT_EQ(rect.bottom, 8);
    EXPECT_EQ(FirstPixel(first, index), 0xFF112233u);
    ASSERT_EQ(GetOnlineImageByKind(buffer, &rect, 1, 1, &second, &index), kImageOk);
    EXPECT_EQ(second, first) << "the same container: no second decode";
    // Another container is read in place of the first, not served from its array.
    ASSERT_EQ(GetOnlineImageByKind(buffer, &rect, 2, 1, &second, &index), kImageOk);
    // The colour is compared and not the pointer, because the new container may be decoded into
    // the same place as the old one.
    EXPECT_EQ(FirstPixel(second, index), 0xFF445566u);
    EXPECT_EQ(GetOnlineImageByKind(buffer, &rect, 5, 1, &second, &index), kImageFailed) << "an entry without a picture";
    EXPECT_EQ(second, nullptr);
    // One release after several gets is enough to leave nothing loaded.
    buffer->ReleaseByKind(2, 1);
    EXPECT_EQ(buffer->GetBank(1).loaded, 0);
    // The plates' hooks: a picture and its rectangle, given back after use.
    Rect at;
    // The bank was emptied above, so this has to decode container 0 anew. The returned pointer is
    // the picture itself, with no index to apply.
    CQorvuSurface* picture = TakeOnlinePicture(0, 1, &at);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(at.w, 16);
    EXPECT_EQ(picture->Pixels()[0], 0xFF112233u);
    GiveBackOnlinePicture(0, 1);
    EXPECT_EQ(buffer->GetBank(1).loaded, 0);
}

TEST_F(OnlineFrameBufferTest, OnlyOneBankSetAtATimeAndRefusedBanksServeNothing)
{
    std::vector<uint8_t> notLink = MakeBankArchive({0}, {0xFF000001u}, Size{4, 4});
    notLink[0] = 'X';
    std::vector<uint8_t> huge = MakeBankArchive({0}, {0xFF000001u}, Size{4, 4});
    // The word at offset 4 is the entry count. 2001 is more than the buffer accepts, and more than
    // this archive holds.
    host::WriteLE32(huge.data() + 4, 2001);
    // Three ways for a bank to fail: a wrong mark at the start, too large a count and no resource
    // at all.
    OpenPacks({{391, notLink}, {392, huge}, {393, {}}});
    COnlineFrameBuffer* buffer = CreateOnlineFrameBuffer();
    // A null return does not mean that nothing was made: the object stays reachable through
    // GetOnlineFrameBuffer and serves the banks that did load.
    EXPECT_EQ(buffer, nullptr) << "three banks did not load";
    ASSERT_NE(GetOnlineFrameBuffer(), nullptr) << "the object is kept";
    EXPECT_EQ(CreateOnlineFrameBuffer(), nullptr) << "a bank set is loaded already";
    CQorvuSurface* surfaces = nullptr;
    int32_t index = 0;
    FaceRect rect;
    // One id from each refused bank: the first ids of kinds 0, 2 and 3.
    for (int id : {0, 215, 218}) {
        EXPECT_EQ(GetOnlineFrameBuffer()->GetImageFromArena(uint32_t(id), &surfaces, &index, &rect), kImageFailed)
            << id;
    }
    EXPECT_EQ(GetOnlineFrameBuffer()->GetImageFromArena(227, &surfaces, &index, &rect), kImageOk) << "bank 4 is fine";
    EXPECT_EQ(GetOnlineFrameBuffer()->GetImageFromArena(999, &surfaces, &index, &rect), kImageFailed) << "no bank";
    DestroyOnlineFrameBuffer();
    EXPECT_EQ(GetOnlineFrameBuffer(), nullptr);
}

TEST_F(OnlineFrameBufferTest, TheDefaultDataHoldsEveryBankWithPicturesAtThePlatesSizes)
{
    ASSERT_TRUE(fs::exists(fs::path(QV_DATA_DIR) / "resfiles_00.bin")) << "build the data set first";
    m_folder = std::string(QV_DATA_DIR) + "/";
    SetResourcePackFolder(m_folder.c_str());
    ASSERT_EQ(CreateResourcePackManager(), 1);
    ASSERT_EQ(CreateResourcePreloadTable(), 1);
    COnlineFrameBuffer* buffer = CreateOnlineFrameBuffer();
    ASSERT_NE(buffer, nullptr) << "all six banks load";
    struct Case {
        int number, kind, w, h;
    };
    // Avatars, backgrounds, score frames, plates, titles, medals (the last one made from resource 509).
    const Case cases[] = {{0, 0, 224, 312}, {62, 0, 224, 312}, {151, 1, 224, 312}, {2, 2, 224, 312},
                          {8, 3, 224, 312}, {29, 4, 168, 48},  {0, 5, 144, 144},   {3, 5, 144, 144}};
    for (const Case& c : cases) {
        CQorvuSurface* surfaces = nullptr;
        int32_t index = -1;
        FaceRect rect;
        ASSERT_EQ(GetOnlineImageByKind(buffer, &rect, c.number, c.kind, &surfaces, &index), kImageOk)
            << c.number << " of kind " << c.kind;
        ASSERT_NE(surfaces, nullptr);
        EXPECT_EQ(rect.right - rect.left, c.w);
        EXPECT_EQ(rect.bottom - rect.top, c.h);
        // The rectangle alone comes from the bank's rows; the used extent looks at the decoded
        // picture, so an empty one of the right size would still fail.
        Size used;
        surfaces[index].GetUsedExtent(&used);
        EXPECT_GT(used.w, 0) << "a drawn picture, not an empty one";
        // Given back before the next case, so that the arenas need not hold all the pictures at
        // once.
        buffer->ReleaseByKind(c.number, c.kind);
    }
}
