/*
 * Checks world helpers for card composition, card sorting, list row sorting, face images and guide
 * messages. The card tests pack records byte by byte at fixed offsets, load them into the global
 * tables and then call the lookup or comparer on row numbers. The face and guide tests replace the
 * player port with one that records its calls, so the expected result is a list of calls and their
 * order. The compare reference and the column comparers are global too, and the tests that set
 * them clear them afterwards.
 */
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/bytes.h"
#include "world/game_data.h"
#include "world/random.h"
#include "world/rules/guide_faces.h"
#include "world/rules/online_cards.h"
#include "world/tests/scripted_player_port.h"
#include "world/tests/world_fixture.h"

namespace {

// No bounds check is made: the four bytes from the offset must already exist in the vector.
void Put32(std::vector<uint8_t>& bytes, size_t at, uint32_t v)
{
    host::WriteLE32(bytes.data() + at, v);
}

// The cast keeps the two's complement bits of a negative value, so -1 would be stored as FFFF.
void Put16(std::vector<uint8_t>& bytes, size_t at, int v)
{
    host::WriteLE16(bytes.data() + at, uint32_t(v));
}

// ---- Card composition ----------------------------------------------------------------------

struct ComposeEntry {
    // -1 marks an offered composition; an entry with 0 is passed over in the search.
    int32_t state;
    int a, b;
    // Only the low 16 bits come back from the lookup, so 0xABCD0016 is found as 0x16.
    uint32_t result;
};

// Packs each entry into 16 bytes: state at 4, the pair as two 16-bit values at 8 and 10, the
// result at 12. The loaded count is separate from the number of entries, so a test can leave real
// data just beyond the end of the table.
void LoadCompositions(const std::vector<ComposeEntry>& entries, int loaded)
{
    std::vector<uint8_t> bytes(entries.size() * 16, 0);
    for (size_t i = 0; i < entries.size(); ++i) {
        Put32(bytes, 16 * i, 900 + uint32_t(i)); // word 0 is not read
        Put32(bytes, 16 * i + 4, uint32_t(entries[i].state));
        Put16(bytes, 16 * i + 8, entries[i].a);
        Put16(bytes, 16 * i + 10, entries[i].b);
        Put32(bytes, 16 * i + 12, entries[i].result);
    }
    // A failed ASSERT returns from this helper only; the calling test would go on.
    ASSERT_TRUE(GetNetComposeTable()->Load(bytes.data(), loaded));
}

TEST(ComposeTest, FindsTheFirstOfferedCompositionOfThePairInEitherOrder)
{
    BuildSmallWorld();
    LoadCompositions({{-1, 3, 7, 20},
                      {0, 4, 5, 30}, // not offered
                      {-1, 4, 5, 31},
                      {-1, 7, 3, 21}, // a later duplicate never wins
                      {-1, 9, 9, 0xABCD0016u},
                      {-1, 8, 2, 40}}, // beyond the loaded count
                     5);
    // The pair 4 and 5 must pass over result 30, whose state is 0, and reach 31. The pair 8 and 2
    // stands in the sixth entry while five are loaded, so it gives -1 in both orders.
    const struct {
        int a, b, want;
    } cases[] = {{3, 7, 20},   {7, 3, 20}, {4, 5, 31}, {5, 4, 31}, {3, 5, -1},
                 {9, 9, 0x16}, {8, 2, -1}, {2, 8, -1}, {-1, 3, -1}};
    for (const auto& c : cases) {
        EXPECT_EQ(FindComposeResult(c.a, c.b), c.want) << c.a << "+" << c.b;
    }
    // The same pair was found above; with a count of 0 its bytes are present but must not be
    // searched.
    LoadCompositions({{-1, 3, 7, 20}}, 0);
    EXPECT_EQ(FindComposeResult(3, 7), -1);
}

// ---- Card list comparers -------------------------------------------------------------------

struct MasterCard {
    // Raw name bytes, copied by strlen, so they cannot contain a zero.
    const char* text;
    int leadership, war, intelligence, cost, troops;
};

// Rows in these tests are user card numbers. A user card only points to a master card, and the
// comparers judge the name and values of that master, so two different user cards can be equal.
class CardListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        BuildSmallWorld();
        const MasterCard masters[] = {
            {"\xB1\xB2", 50, 60, 70, 3, 1500}, // 0
            {"\xB1", 80, 40, 70, 5, 1000},     // 1
            {"\x30\x31", 50, 90, 20, 3, 2000}, // 2
        };
        // A master record has 79 bytes: the name at 23, troops in two bytes at 61, then cost,
        // leadership, war and intelligence in one byte each. The zero fill also supplies the
        // terminator that the name copy leaves out.
        std::vector<uint8_t> bytes(3 * 79, 0);
        for (int i = 0; i < 3; ++i) {
            uint8_t* r = bytes.data() + 79 * i;
            std::memcpy(r + 23, masters[i].text, std::strlen(masters[i].text));
            // Troops do not fit one byte and are stored low byte first: 1500 becomes 220 and then
            // 5, as 5 * 256 + 220.
            r[61] = uint8_t(masters[i].troops);
            r[62] = uint8_t(masters[i].troops >> 8);
            r[63] = uint8_t(masters[i].cost);
            r[64] = uint8_t(masters[i].leadership);
            r[65] = uint8_t(masters[i].war);
            r[66] = uint8_t(masters[i].intelligence);
        }
        ASSERT_TRUE(GetNetCardTable()->Load(bytes.data(), 3));
        // User cards 0-3 show masters 0, 1, 2, 0; all at the same experience.
        const int masterOf[] = {0, 1, 2, 0};
        std::vector<uint8_t> cards(4 * 24, 0);
        for (int i = 0; i < 4; ++i) {
            // The master number is a 16-bit value at offset 16 of the 24-byte user card.
            Put16(cards, size_t(24 * i + 16), masterOf[i]);
        }
        ASSERT_TRUE(GetNetUserCardTable()->Load(cards.data(), 4));
    }
    // The reference is a global pointer to a user card, so it must not outlive the test that set
    // it.
    void TearDown() override { SetCardCompareReference(nullptr); }
    // Passes the two rows by address, as MergeSort does with array elements, so one pair can be
    // checked without a sort.
    static int Call(RowAdapter compare, int32_t left, int32_t right) { return compare(nullptr, &left, &right); }
    // Sorts its own copy of the rows; the element size given to MergeSort must match the row type
    // the comparers read.
    static std::vector<int32_t> Sorted(std::vector<int32_t> rows, RowAdapter compare)
    {
        MergeSort(rows.data(), rows.size(), sizeof(int32_t), compare, nullptr);
        return rows;
    }
};

TEST_F(CardListTest, NamesCompareAsBytesAndMissingCardsGoLast)
{
    // Four cards are loaded, so rows 8, 9 and -1 have none. A missing card goes after a present
    // one, two missing ones are equal, and 0 equals 3 through their common master.
    const struct {
        int32_t left, right;
        int want;
    } cases[] = {{2, 0, -1}, {0, 2, 1}, {1, 0, -1}, {0, 3, 0}, {9, 0, 1}, {0, 9, -1}, {9, 8, 0}, {-1, 0, 1}};
    for (const auto& c : cases) {
        EXPECT_EQ(Call(CompareCardsByName, c.left, c.right), c.want) << c.left << " vs " << c.right;
    }
    // Byte order: the digits before the narrow kana, the shorter reading first.
    EXPECT_EQ(Sorted({0, 9, 1, 2}, CompareCardsByName), (std::vector<int32_t>{2, 1, 0, 9}));
}

TEST_F(CardListTest, ValueComparersPutTheLargerFirstAndSkipTheSameMaster)
{
    // Equal values keep their input order: leadership is 50, 80, 50, so row 1 moves to the front
    // and 0 stays before 2.
    const struct {
        const char* name;
        RowAdapter compare;
        std::vector<int32_t> want; // of {0, 1, 2} sorted
    } cases[] = {
        {"leadership", CompareCardsByLeadership, {1, 0, 2}},
        {"war power", CompareCardsByWarPower, {2, 0, 1}},
        {"intelligence", CompareCardsByIntelligence, {0, 1, 2}},
        {"cost", CompareCardsByCost, {1, 0, 2}},
        {"troops", CompareCardsByTroops, {2, 0, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Sorted({0, 1, 2}, c.compare), c.want);
        EXPECT_EQ(Call(c.compare, 0, 3), 0); // the same master card
        // A missing card counts as equal here on either side, unlike in the name comparer, which
        // moves it to the end.
        EXPECT_EQ(Call(c.compare, 0, 9), 0);
        EXPECT_EQ(Call(c.compare, 9, 0), 0);
    }
    // The value comparers tell only whether the pair is out of order: 50 before 80 gives 1, but 80
    // before 50 gives 0 and not -1.
    EXPECT_EQ(Call(CompareCardsByLeadership, 0, 1), 1);
    EXPECT_EQ(Call(CompareCardsByLeadership, 1, 0), 0);
}

TEST_F(CardListTest, TheReferenceCardsGroupComesFirst)
{
    EXPECT_EQ(Call(CompareByReferenceGroup, 1, 0), 0);                 // no reference yet
    SetCardCompareReference(GetNetUserCardTable()->GetNetUserCard(3)); // master 0
    // Cards 0 and 3 share the reference's master and form the group; 1 and 2 are equal to each
    // other outside it. A missing left card gives 1 even against another missing one, where the
    // name comparer gives 0.
    const struct {
        int32_t left, right;
        int want;
    } cases[] = {{0, 1, -1}, {1, 0, 1}, {0, 3, 0}, {1, 2, 0}, {9, 0, 1}, {0, 9, -1}, {9, 9, 1}};
    for (const auto& c : cases) {
        EXPECT_EQ(Call(CompareByReferenceGroup, c.left, c.right), c.want) << c.left << " vs " << c.right;
    }
    EXPECT_EQ(Sorted({1, 0, 2, 3}, CompareByReferenceGroup), (std::vector<int32_t>{0, 3, 1, 2}));
}

// ---- Information list row adapters ---------------------------------------------------------

struct Row12 {
    // The tests sort by key and keep the input position in a, which shows how rows with equal keys
    // were placed.
    int32_t key, a, b;
};

// The results are 5 and -5, so an adapter must go by the sign and cannot expect exactly 1 or -1.
int CompareRowKeys(const void* left, const void* right)
{
    const int32_t x = static_cast<const Row12*>(left)->key;
    const int32_t y = static_cast<const Row12*>(right)->key;
    return x < y ? -5 : (x > y ? 5 : 0);
}

TEST(RowAdapterTest, SlotZeroSortsAscendingAndTheOthersDescending)
{
    // All slots get the same comparer, so a different order can come only from the adapter.
    for (int slot = 0; slot < kRowColumnAdapterCount; ++slot) {
        InstallRowColumnCompare(slot, CompareRowKeys);
    }
    for (int slot = 0; slot < kRowColumnAdapterCount; ++slot) {
        SCOPED_TRACE(slot);
        std::vector<Row12> rows = {{3, 0, 0}, {1, 1, 0}, {2, 2, 0}, {1, 3, 0}};
        MergeSort(rows.data(), rows.size(), sizeof(Row12), GetRowColumnAdapter(slot), nullptr);
        std::vector<int> order;
        for (const Row12& r : rows) {
            order.push_back(r.a);
        }
        // The two rows with key 1 stay in input order, 1 before 3, in both directions. Descending
        // is thus not the ascending list reversed, which would end in 3, 1.
        EXPECT_EQ(order, slot == 0 ? (std::vector<int>{1, 3, 2, 0}) : (std::vector<int>{0, 2, 1, 3}));
    }
    EXPECT_EQ(GetRowColumnAdapter(7), nullptr);
    const Row12 low{1, 0, 0}, high{2, 0, 0};
    // With no valid slot, or a slot without a comparer as below, the rows count as equal.
    EXPECT_EQ(CompareRowsWithColumn(-1, &low, &high), 0);
    InstallRowColumnCompare(4, nullptr);
    EXPECT_EQ(CompareRowsWithColumn(4, &low, &high), 0);
    // The comparers stay installed by slot for the whole program, so each slot is emptied again.
    for (int slot = 0; slot < kRowColumnAdapterCount; ++slot) {
        InstallRowColumnCompare(slot, nullptr);
    }
}

// ---- Faces ---------------------------------------------------------------------------------

struct FaceCall {
    int face, size;
    void* target;
};

// The face cache as the world sees it: faces 37 and 412 are present, each call recorded.
class CFacePort : public CScriptedPlayerPort {
public:
    std::vector<FaceCall> calls;
    // The call is recorded before the presence check, so failed requests are seen too, and the
    // rectangle is left alone on failure. On success it depends on face and size: face 37 in size
    // 1 gives x 5 * 64, y 100, width 56 and height 72.
    bool GetFace(int face, int size, void* target, QvRect* rect) override
    {
        calls.push_back({face, size, target});
        if (!IsFacePresent(face)) {
            return false;
        }
        *rect = {face % 16 * 64, size * 100, 64 - 8 * size, 80 - 8 * size};
        return true;
    }
};

class FaceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        BuildSmallWorld();
        // Person 2 gets a face the port has, person 3 one that it lacks.
        m_port.facesPresent = {37, 412};
        GetPerson(2)->SetFaceId(37);
        GetPerson(3)->SetFaceId(38);
    }
    CFacePort m_port;
    // Only its address matters: it is compared with the target the port received.
    int m_surface = 0;
};

TEST_F(FaceTest, APersonsFaceIsAskedForByHisFaceIdInTheGivenSize)
{
    // The nines would show through if the rectangle were not written.
    QvRect rect{9, 9, 9, 9};
    EXPECT_EQ(GetPersonFaceImage(1, &m_surface, &rect, GetPerson(2)), 1);
    ASSERT_EQ(m_port.calls.size(), 1u);
    EXPECT_EQ(m_port.calls[0].face, 37);
    EXPECT_EQ(m_port.calls[0].size, 1);
    EXPECT_EQ(m_port.calls[0].target, &m_surface);
    EXPECT_EQ(rect.x, 5 * 64);
    EXPECT_EQ(rect.y, 100);
    EXPECT_EQ(rect.width, 56);
    EXPECT_EQ(rect.height, 72);

    // The small image takes no rectangle and uses size 3.
    EXPECT_EQ(GetPersonFaceImageSmall(&m_surface, GetPerson(2)), 1);
    EXPECT_EQ(m_port.calls.back().size, 3);

    // A face the cache cannot serve, or no person: nothing, and an empty rectangle.
    EXPECT_EQ(GetPersonFaceImage(0, &m_surface, &rect, GetPerson(3)), 0);
    // The port does not touch the rectangle when it fails, so the zero comes from
    // GetPersonFaceImage.
    EXPECT_EQ(rect.width, 0);
    // Without a person there is no face id to ask for, so the number of port calls must not grow.
    const size_t calls = m_port.calls.size();
    rect = {9, 9, 9, 9};
    EXPECT_EQ(GetPersonFaceImage(0, &m_surface, &rect, nullptr), 0);
    EXPECT_EQ(rect.height, 0);
    EXPECT_EQ(m_port.calls.size(), calls);
}

TEST_F(FaceTest, AFaceByIdIsOnlyAskedForWhenPresent)
{
    QvRect rect{};
    // A face asked for by id comes in size 0, the full 64 width; 412 % 16 is 12, so x is 768.
    EXPECT_EQ(GetFaceImageById(&rect, 412, &m_surface), 1);
    ASSERT_EQ(m_port.calls.size(), 1u);
    EXPECT_EQ(m_port.calls[0].size, 0);
    EXPECT_EQ(rect.x, 412 % 16 * 64);
    EXPECT_EQ(rect.width, 64);
    // Presence is checked first, so the absent face 413 never reaches GetFace and the call count
    // stays 1.
    EXPECT_EQ(GetFaceImageById(&rect, 413, &m_surface), 0);
    EXPECT_EQ(m_port.calls.size(), 1u);
    SetPlayerPort(nullptr); // no face cache
    EXPECT_EQ(GetFaceImageById(&rect, 412, &m_surface), 0);
}

// ---- Guide messages ------------------------------------------------------------------------

// The guide's window calls with their arguments, and whether the sprite counts as on screen.
class CGuidePort : public CScriptedPlayerPort {
public:
    bool linked = false;
    std::vector<std::string> log;
    bool IsSpriteLinked(const CQorvuSprite*) override { return linked; }
    void EndGuideMessage() override { log.push_back("end"); }
    void BeginGuideMessage(uint32_t flags) override { log.push_back("begin " + std::to_string(flags)); }
    void ShowGuidePicture(CQorvuSprite*, int n) override { log.push_back("picture " + std::to_string(n)); }
    void FadeOutOverlaySprite(CQorvuSprite*) override { log.push_back("fade out"); }
    // Writes all arguments into one line in their order, with the person as his id, or -1 for
    // none.
    void ShowGuidePersonText(int mode, int zero, const char* text, const CPerson* person, int pictureFlag,
                             int last) override
    {
        log.push_back("text " + std::to_string(mode) + " " + std::to_string(zero) + " " + text + " " +
                      std::to_string(person == nullptr ? -1 : person->GetId()) + " " + std::to_string(pictureFlag) +
                      " " + std::to_string(last));
    }
    void BeginScreenEffect(int kind, int level, uint32_t ms, uint32_t priority) override
    {
        log.push_back("effect " + std::to_string(kind) + " " + std::to_string(level) + " " + std::to_string(ms) + " " +
                      std::to_string(priority));
    }
};

// The log holds the flags in decimal, so the expected line is converted from the hexadecimal value
// in the same way.
const std::string kBegin = "begin " + std::to_string(0x10001000u);

struct GuideCase {
    const char* name;
    int picture;
    // Whether the sprite is already on screen when the message is requested.
    bool linked;
    std::vector<std::string> want;
};

TEST(GuideMessageTest, PicturesComeAndGoWithTheMessageWindowAboveThem)
{
    BuildSmallWorld();
    CGuidePort port;
    // The world only passes the sprite on and asks the port whether it is on screen.
    int standIn = 0;
    CQorvuSprite* sprite = reinterpret_cast<CQorvuSprite*>(&standIn);
    // The window restarts when a picture appears or goes away, and stays when one merely replaces
    // another. The fifth number of the text line is the picture flag: 1 for pictures 5 and 36, 0
    // for 37 and 40.
    const GuideCase cases[] = {
        {"a first picture restarts the window", 5, false, {"end", kBegin, "picture 5", "text 1 0 hi 2 1 -1"}},
        {"a picture already shown keeps the window", 36, true, {"picture 36", "text 1 0 hi 2 1 -1"}},
        {"37 takes a shown picture away", 37, true, {"end", kBegin, "fade out", "text 1 0 hi 2 0 -1"}},
        {"37 without a picture only speaks", 40, false, {"text 1 0 hi 2 0 -1"}},
    };
    for (const GuideCase& c : cases) {
        SCOPED_TRACE(c.name);
        port.log.clear();
        port.linked = c.linked;
        ShowGuideMessage(sprite, c.picture, GetPerson(2), "hi");
        EXPECT_EQ(port.log, c.want);
    }
    // Without a sprite there is no picture to show or take away.
    port.log.clear();
    ShowGuideMessage(nullptr, 3, nullptr, "hi");
    // The window restarts and the picture flag is 1 as with a sprite; only the picture call itself
    // is absent. The port still reports no linked sprite from the last case.
    EXPECT_EQ(port.log, (std::vector<std::string>{"end", kBegin, "text 1 0 hi -1 1 -1"}));
}

TEST(GuideMessageTest, HidingDimsTheTopScreenWhenThereIsOne)
{
    CGuidePort port;
    port.topScreen = true;
    HideGuideImage();
    // The effect, lasting 1000 milliseconds, must be started before the window begins. Hiding
    // makes no end call, with or without a top screen.
    EXPECT_EQ(port.log, (std::vector<std::string>{"effect 0 128 1000 " + std::to_string(0x10000ffeu), kBegin}));
    port.log.clear();
    port.topScreen = false;
    HideGuideImage();
    EXPECT_EQ(port.log, (std::vector<std::string>{kBegin}));
}

} // namespace
