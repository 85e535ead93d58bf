/*
 * Checks the scan that collects, from program source text, the ids of messages, resources, image
 * sets and pictures, and then checks the built default data against that scan. The first tests
 * hand ScanUsedIds small made-up sources and compare the ids it returns, with uses it cannot
 * resolve counted in its dynamic list. The DefaultDataIdsTest suite scans the real source tree
 * once, keeps the result in static members, and looks each id up in the built data folder. Message
 * ids are read straight from the message files by MessageFiles, while resources, image sets and
 * pictures go through the game's pack manager, which a test opens with OpenPacks and shuts with
 * ClosePacks.
 */
#include "tools/qvdata/used_ids.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "blit/surface.h"
#include "host/bytes.h"
#include "ovgl/memory_allocator.h"
#include "ovgl/system.h"
#include "platform/lw2_mem_file.h"
#include "platform/resources/file_wait.h"
#include "platform/resources/frame_picture.h"
#include "platform/resources/resource_ids.h"
#include "platform/resources/resource_pack.h"
#include "tools/qvdata/data_set.h"
#include "tools/qvdata/image_sets.h"
#include "tools/qvdata/tests/built_data.h"
#include "ui/message/message_file.h"

namespace {

using namespace qvtool;
namespace fs = std::filesystem;

// Drops the places and keeps the ids. The map is walked in key order, so the result is ascending
// and without duplicates, and the expected lists in the cases below must be written the same way,
// whatever the order of the calls in the source.
std::vector<int> Ids(const std::map<int, std::vector<IdUse>>& used)
{
    std::vector<int> ids;
    for (const auto& [id, uses] : used) {
        ids.push_back(id);
    }
    return ids;
}

// Each case: the sources, and the ids the scan must find in them.
struct ScanCase {
    // Added to each failed comparison, since one test loops over all the cases and the line number
    // alone would not tell them apart.
    const char* what;
    // Scanned together as one program, so a constant in one source can resolve a call in another.
    std::vector<SourceText> sources;
    std::vector<int> messages;
    std::vector<int> resources;
    std::vector<int> imageSets;
    // How many uses the scan must report as not resolved. The count is compared, not the places.
    size_t dynamic;
};

// Expected ids are the computed values, not the literals in the text: n::kBase + 2 is 302,
// static_cast<int>(kPanel) + 1 is 192, kB counts on from 10070 to 10071, and kC is 10070 + 10 =
// 10080. The -1 in the first case is expected neither as a message nor as a dynamic use.
const ScanCase kScanCases[] = {
    {"literal ids of each kind, decimal, hexadecimal and with separators",
     {{"a.cpp", "void F() { ShowRuleNotice(5032, {p}); LoadResource(0x1F5, buf); MakeMessageRequest(15'000, &r);"
                " LoadImageSet(75u); MakeMessageRequest(-1, &r); }"}},
     {5032, 15000},
     {501},
     {75},
     0},
    {"named constants, also from another file, qualified and through casts",
     {{"ids.h", "constexpr int kNoticeFall = 5068; namespace n { constexpr int kBase = 300; }"},
      {"b.cpp", "static constexpr uint32_t kPanel = 191; void F() { ShowRuleNotice(kNoticeFall, {f});"
                " PreloadResource(n::kBase + 2); GetResourceSize(int(kPanel));"
                " LoadResource(static_cast<int>(kPanel) + 1, b); }"}},
     {5068},
     {191, 192, 302},
     {},
     0},
    {"both branches of a conditional, nested, with a scoped condition",
     {{"c.cpp", "void F() { ShowRuleNotice(force->IsPlayer() ? 5041 : 5065, {s});"
                " MakeMessageRequest(a::B() ? 1 : (c ? 2 : 3), &r); }"}},
     {1, 2, 3, 5041, 5065},
     {},
     {},
     0},
    {"every element of a constant array, enumerators counting on",
     {{"d.cpp", "enum Ids { kA = 10070, kB, kC = kA + 10 }; static const int kSets[3] = {80, 83, 88};"
                " void F(int i) { LoadImageSet(kSets[i]); ShowRuleNotice(kB, {}); MakeMessageRequest(kC, &r); }"}},
     {10071, 10080},
     {},
     {80, 83, 88},
     0},
    {"comments, strings and declarations are no uses; run-time values are listed",
     {{"e.cpp", "// LoadResource(5, b);\n/* ShowRuleNotice(6, {}); */ const char* s = \"LoadResource(7, b)\";\n"
                "auto r = R\"x(MakeMessageRequest(8, &q))x\"; char q = '(';\n"
                "int LoadResource(int id, void* destination);\n"
                "void F(int id) { LoadResource(id, b); MakeMessageRequest(table[id].message, &q); }"}},
     {},
     {},
     {},
     2},
    {"the id argument where it is not the first",
     {{"f.cpp", "void F() { DrawFramePicture(t, p, 171, r); DrawNineSlicePicture(&t, 194, r, a, 0);"
                " GetFramePictureLayout(&l, 168); }"}},
     {},
     {168, 171, 194},
     {},
     0},
    {"a resource stream opened by id; other Open calls are not resource uses",
     {{"g.cpp", "int F() { CResManFileInputStream stream; CFile file; if (stream.Open(501) == 0) {}"
                " file.Open(7); CArchiveInputStream* a = nullptr; a->Open(kDist); }\n"
                "constexpr int kDist = 502;"}},
     {},
     {501, 502},
     {},
     0},
};

// A use must land in the list of its own kind, so each case compares all three id lists; an id
// filed under the wrong kind fails twice, once as missing and once as extra.
TEST(UsedIdsScanTest, FindsTheIdsOfEachCallForm)
{
    for (const ScanCase& c : kScanCases) {
        const UsedIds used = ScanUsedIds(c.sources);
        EXPECT_EQ(Ids(used.messages), c.messages) << c.what;
        EXPECT_EQ(Ids(used.resources), c.resources) << c.what;
        EXPECT_EQ(Ids(used.imageSets), c.imageSets) << c.what;
        // Catches both a call dropped in silence and a false hit. In the case with comments and
        // strings, the two calls on run-time values give 2, and the declaration of LoadResource
        // must not raise it to 3.
        EXPECT_EQ(used.dynamic.size(), c.dynamic) << c.what;
    }
}

// Every way the program names a message it shows: the getters and any function declared with a
// message id parameter, class constants in headers, members, returns, counters and row tables.
const ScanCase kMessageWayCases[] = {
    {"a function declared with a message id, wherever the parameter stands",
     {{"w.h", "const char* GetWorldMessageText(int messageId); int AskAbout(CObject* o, int questionId);"},
      {"a.cpp", "void F() { GetWorldMessageText(5282); AskAbout(p, 6205); Pass(7); }"}},
     {5282, 6205},
     {},
     {},
     0},
    {"a name that another declaration gives other parameters is not taken",
     {{"a.h", "void Show(int messageId); void Show(int flags);"}, {"a.cpp", "void F() { Show(3); }"}},
     {},
     {},
     {},
     0},
    {"a class constant of the included header, though another file uses the name for another value",
     {{"battle/minimap.h", "class CMap { public: static constexpr int32_t kSkipQuestion = 5282; };"},
      {"event/scene.cpp", "constexpr int kSkipQuestion = 26784; void E() { MakeMessageRequest(kSkipQuestion, &r); }"},
      {"battle/minimap.cpp",
       "#include \"battle/minimap.h\"\nvoid CMap::Skip() { GetWorldMessageText(kSkipQuestion); }"},
      {"w.h", "const char* GetWorldMessageText(int messageId);"}},
     {5282, 26784},
     {},
     {},
     0},
    {"the second constant of one declaration",
     {{"a.cpp", "constexpr int kWaiting = 6130, kTimedOut = 6120; void F() { ShowRuleNotice(kTimedOut, {}); }"}},
     {6120},
     {},
     {},
     0},
    {"what a function returns, when every return is a constant; 0 is no message",
     {{"a.cpp", "int FailureMessage(int e) { switch (e) { case 1: return 5022; case 2: return kDenied; }"
                " return 5018; } constexpr int kDenied = 5023; int Problem(int n) { return n > 0 ? 5208 : 0; }"
                " int Count(int n) { return n; }"
                " void F(int e) { const int m = FailureMessage(e); ShowRuleNotice(m, {});"
                " MakeMessageRequest(Problem(e), &r); MakeMessageRequest(Count(e), &r); }"}},
     {5018, 5022, 5023, 5208},
     {},
     {},
     1},
    {"a member given constants in its class's files; a loop's counter; a clamped code",
     {{"d.h", "class CD { int32_t m_hint = 0; int32_t m_code = 0; };"},
      {"d.cpp", "#include \"d.h\"\nvoid CD::Set(bool slow) { m_hint = slow ? 10240 : 10241; m_code = Code(); }"
                " void CD::Show() { MessageNarration(m_hint); MessageNarration(m_code);"
                " for (int k = 0; k < 4; ++k) { ShowRuleNotice(6288 + k, {}); }"
                " MessageNarration(10840 + std::clamp(c, 2, 5) - 2); }"}},
     {6288, 6289, 6290, 6291, 10240, 10241, 10840, 10841, 10842, 10843},
     {},
     {},
     1},
    {"the rows a range-for walks and a pointer to rows of a header's struct",
     {{"g.h", "struct GuideRow { int messageId; int picture; };"},
      {"g.cpp", "#include \"g.h\"\nconstexpr GuideRow kRows[] = {{6305, -1}, {6306, 2}};"
                " void F(int n) { const GuideRow* rows = Rows(n); MakeMessageRequest(rows[0].messageId, &r);"
                " struct Group { int message; int city; }; const Group groups[] = {{10886, 1}, {10887, 2}};"
                " for (const Group& g : groups) { ShowRuleNotice(g.message, {}); } }"}},
     {6305, 6306, 10886, 10887},
     {},
     {},
     0},
    {"a local of another function is not seen; a pointer to constant arrays gives their elements",
     {{"a.cpp", "void F() { const int id = 10; } void G(int id) { ShowRuleNotice(id, {}); }"
                " constexpr int kMove[2] = {10084, 10085}; constexpr int kCarry[2] = {10098, 10099};"
                " void H(bool carry, int k) { const int* messages = carry ? kCarry : kMove;"
                " ShowRuleNotice(messages[k], {}); }"}},
     {10084, 10085, 10098, 10099},
     {},
     {},
     1},
};

// Compares messages and the dynamic count; the resource and image set columns of these cases are
// not looked at. A bounded expression gives every value it can take: 6288 + k with k from 0 to 3
// gives 6288 to 6291, and 10840 + clamp(c, 2, 5) - 2 gives 10840 to 10843. A member set from a
// call with no constant returns, like m_code, counts as one dynamic use.
TEST(UsedIdsScanTest, FollowsEveryWayAMessageIsNamed)
{
    for (const ScanCase& c : kMessageWayCases) {
        const UsedIds used = ScanUsedIds(c.sources);
        EXPECT_EQ(Ids(used.messages), c.messages) << c.what;
        EXPECT_EQ(used.dynamic.size(), c.dynamic) << c.what;
    }
}

TEST(UsedIdsScanTest, AFieldOfATableOfRowsGivesTheFieldOfEveryRow)
{
    // The row struct is local, two of its fields share one declaration, one cell holds a call with
    // its own parentheses, and kLast is defined after the function. The scan has to count fields
    // and cells correctly through all of that to pick the third cell of each row.
    const UsedIds used = ScanUsedIds({{"a.cpp", "void F(int n) { struct Group { int first; bool reached; int message,"
                                                " param; } groups[3] = {{1150, n >= Param(422), 5029, 422},"
                                                " {1153, n > 1, kLast - 1, 423}, {1156, true, kLast, -1},};"
                                                " for (int g = 0; g < 3; ++g) ShowRuleNotice(groups[g].message, {}); }"
                                                "constexpr int kLast = 5031;"},
                                      {"b.cpp", "struct Row { int id; int picture; }; void G(const Row& r)"
                                                " { LoadResource(r.picture, b); }"}});
    // From the three rows: 5029 as written, kLast - 1 = 5030, and kLast = 5031. Numbers from the
    // neighbouring cells, such as 1150 or 422, would show that the wrong column was taken.
    EXPECT_EQ(Ids(used.messages), (std::vector<int>{5029, 5030, 5031}));
    EXPECT_TRUE(used.resources.empty());
    EXPECT_EQ(used.dynamic.size(), 1u); // a row passed in: nothing to follow
}

// A frame's first and last piece name every piece between them; a button's looks each name one.
TEST(UsedIdsScanTest, PicturesAreTheFramesPiecesAndTheButtonsLooks)
{
    // Covers a span (660 to 662), a span whose two ends are the same (1099 once), a span of 10 to
    // 900 that is not filled in, and button looks where 830 is given twice and -1 stands for no
    // picture. Both repeats collapse because the ids are map keys.
    const UsedIds used = ScanUsedIds({{"a.cpp", "constexpr int kFrame = 660; void F(CQorvuSurface** s, int look) {"
                                                " DrawImageFrame(kFrame, kFrame + 2, s, r, 0, nullptr, BlitOp::Blend);"
                                                " DrawImageFrame(1099, 1099, s, r, 0, nullptr, BlitOp::Blend);"
                                                " DrawImageFrame(10, 900, s, r, 0, nullptr, BlitOp::Blend);"
                                                " SetButtonStateImages(b, 828, 829, 830, 830, 831, -1);"
                                                " FindImageRect(look, &out); }"}});
    EXPECT_EQ(Ids(used.pictures), (std::vector<int>{10, 660, 661, 662, 828, 829, 830, 831, 900, 1099}))
        << "a span too wide for a frame keeps its two ends only";
    EXPECT_EQ(used.dynamic.size(), 1u) << "the look asked at run time";
}

TEST(UsedIdsScanTest, NamesTheFileAndLineOfEachUse)
{
    const UsedIds used = ScanUsedIds({{"world/x.cpp", "\n\nvoid F()\n{\n    ShowRuleNotice(5073, {c});\n}\n"}});
    ASSERT_EQ(used.messages.count(5073), 1u);
    EXPECT_EQ(used.messages.at(5073)[0].where, "world/x.cpp:5");
    EXPECT_EQ(used.messages.at(5073)[0].call, "ShowRuleNotice");
}

TEST(UsedIdsScanTest, AConstantDefinedTwiceWithDifferentValuesIsNotGuessed)
{
    // The file of the call decides. c.cpp has no kId of its own and the other files disagree on
    // the value, so its call becomes the one dynamic use; d.cpp defines kId as 3 and that wins
    // over the others.
    const UsedIds used = ScanUsedIds({{"a.cpp", "constexpr int kId = 1;"},
                                      {"b.cpp", "constexpr int kId = 2;"},
                                      {"c.cpp", "void F() { ShowRuleNotice(kId, {}); }"},
                                      {"d.cpp", "constexpr int kId = 3; void G() { ShowRuleNotice(kId, {}); }"}});
    EXPECT_EQ(Ids(used.messages), std::vector<int>{3}); // d.cpp's own definition
    EXPECT_EQ(used.dynamic.size(), 1u);
}

TEST(UsedIdsScanTest, ALocalConstantIsTheOneDefinedLastBeforeTheCall)
{
    // F and G both have a local named id, and each call must take the one of its own function:
    // 10024 or 10020 in F, 10039 in G. H uses a class constant that is defined further down, which
    // must still be found because no nearer definition exists.
    const UsedIds used = ScanUsedIds({{"a.cpp", "void F(bool p) { const int id = p ? 10024 : 10020;"
                                                " ShowRuleNotice(id, {}); }\n"
                                                "void G() { const int id = 10039; ShowRuleNotice(id, {}); }\n"
                                                "void H() { ShowRuleNotice(kLater, {}); }\n"
                                                "struct S { static constexpr int kLater = 10033; };"}});
    EXPECT_EQ(Ids(used.messages), (std::vector<int>{10020, 10024, 10033, 10039}));
    // A second use here would mean that the call in F had also been given G's constant.
    EXPECT_EQ(used.messages.at(10039).size(), 1u);
}

// The default data must hold every id the program asks for.
class DefaultDataIdsTest : public testing::Test {
protected:
    // Runs once for the suite, because scanning the whole source tree and locating the data set
    // need not be repeated for each test. The results are shared and the tests only read them.
    static void SetUpTestSuite()
    {
        // Without the font the function leaves s_used and s_root null. SetUp makes the same check
        // and skips the test, so no test body reaches those pointers; the two conditions must stay
        // the same.
        if (!fs::exists(BuildOptions().fontPath)) {
            return;
        }
        s_used = new UsedIds(ScanProgramSources(SourceRoot()));
        // The build's own default data set is the one the game reads.
        s_root = new fs::path(BuiltDataFolder());
        const std::string missing = MissingBuiltData();
        // An empty text means nothing is missing; otherwise the text says what is, and is kept for
        // SetUp to print.
        s_built = missing.empty();
        if (!s_built) {
            // Reported by each test's SetUp: a failure here would only mark the tests skipped.
            s_error = new std::string(missing);
        }
    }
    // The skip has to come before the assertion: with no font s_built is still false, and the
    // tests would fail instead of being skipped.
    void SetUp() override
    {
        if (!fs::exists(BuildOptions().fontPath)) {
            GTEST_SKIP() << "fonts-ipafont-gothic is not installed";
        }
        ASSERT_TRUE(s_built) << (s_error != nullptr ? *s_error : std::string());
    }

    // The environment variable takes precedence over the path compiled in, so the test program can
    // be pointed at a source tree in another place without a rebuild.
    static std::string SourceRoot()
    {
        const char* root = std::getenv("QORVU_SOURCE_DIR");
        return root != nullptr ? root : QV_SOURCE_DIR;
    }

    // Joins the uses of one id for a failure text, for example "world/x.cpp:5 (ShowRuleNotice),
    // b.cpp:2 (LoadResource)". The separator depends on whether anything has been written yet, so
    // none stands in front of the first use.
    static std::string Places(const std::vector<IdUse>& uses)
    {
        std::string out;
        for (const IdUse& use : uses) {
            out += (out.empty() ? "" : ", ") + use.where + " (" + use.call + ")";
        }
        return out;
    }

    // Opens the packs of the built set through the game's pack manager.
    static void OpenPacks()
    {
        static std::vector<uint8_t>& s_systemBlock = *new std::vector<uint8_t>(); // kept for the whole run
        // Allocated once and not destroyed at exit, like the system block, since the arenas go on
        // pointing into these blocks after the function returns.
        static std::vector<uint8_t>* s_arenaBlocks = new std::vector<uint8_t>[3];
        ResetResourcePacks();
        // The system lives inside s_systemBlock and stays from one test to the next. Refilling the
        // block while the system exists would overwrite it, so the 64 MiB are assigned and the
        // system created just once.
        if (ovgl::GetSystem() == nullptr) {
            s_systemBlock.assign(64u << 20, 0);
            ASSERT_NE(ovgl::CreateSystem(s_systemBlock.data(), s_systemBlock.size(), &ovgl::kEngineSystemConfig),
                      nullptr);
        }
        const size_t sizes[3] = {1u << 20, 8u << 20, 8u << 20};
        for (int i = 0; i < 3; ++i) {
            // Unlike the system, the arenas are zeroed and set up again on each call, so nothing
            // allocated from them in one test may be used after the next OpenPacks. The sizes are
            // 1 MiB, 8 MiB and 8 MiB.
            s_arenaBlocks[i].assign(sizes[i], 0);
            ovgl::GetMemoryArena(i)->Initialize(s_arenaBlocks[i].data(), sizes[i], 4, 4, 16);
        }
        ResetFileWait();
        // Static so that the characters behind c_str() outlive this function; the packs are read
        // after it has returned. ClosePacks sets the folder to null again.
        static std::string folder;
        folder = s_root->string() + "/";
        SetResourcePackFolder(folder.c_str());
        ASSERT_EQ(CreateResourcePackManager(), 1);
        ASSERT_EQ(CreateResourcePreloadTable(), 1);
    }
    // Each test that calls OpenPacks calls this once its lookups are done, so the pack state and
    // the folder do not carry over into later tests.
    static void ClosePacks()
    {
        ResetResourcePacks();
        SetResourcePackFolder(nullptr);
    }

    // Null until SetUpTestSuite has got past its font check; the same holds for s_used.
    static fs::path* s_root;
    static bool s_built;
    static UsedIds* s_used;
    // Set when the built data is incomplete and null otherwise, which is why SetUp tests it before
    // reading it.
    static std::string* s_error;
};

fs::path* DefaultDataIdsTest::s_root = nullptr;
bool DefaultDataIdsTest::s_built = false;
UsedIds* DefaultDataIdsTest::s_used = nullptr;
std::string* DefaultDataIdsTest::s_error = nullptr;

// A message is there when its file holds the entry and the entry is not the shared empty one.
class MessageFiles {
public:
    explicit MessageFiles(const fs::path& folder) : m_folder(folder) {}

    // An id is a file number and an entry number in one: 10071 is entry 71 of file 2, and 20184 is
    // entry 184 of file 4. The file is loaded on the first question about it and then kept.
    bool Has(int id)
    {
        const int fileId = id / 5000;
        const int entry = id % 5000;
        // Files 0 to 29 exist, so the ids that can be held run from 0 to 149999. Anything outside
        // is reported as missing without touching the disk.
        if (id < 0 || fileId > 29) {
            return false;
        }
        // Load puts a table into the map before it can fail, so a file that is absent or
        // unreadable is tried once and not again for each of its ids.
        if (!m_tables.count(fileId)) {
            Load(fileId);
        }
        const CMessageFile& table = m_tables[fileId];
        if (entry >= table.GetEntryCount()) {
            return false;
        }
        // The offsets are 4 bytes each and start after the first 2 bytes of the file: entry 71 has
        // its offset at 2 + 4 * 71 = 286.
        const uint8_t* p = table.GetPointer(uint32_t(2 + 4 * entry));
        if (p == nullptr) {
            return false;
        }
        const uint32_t offset = host::ReadLE32(p);
        const uint8_t* text = table.GetPointer(offset);
        // The comparison below reads three bytes, so a pointer to the third is asked for as well,
        // and an entry whose text breaks off before it counts as missing.
        const uint8_t* last = table.GetPointer(offset + 2);
        return text != nullptr && last != nullptr && !(text[0] == 5 && text[1] == 5 && text[2] == 5);
    }

private:
    // Reads the file, unwraps the one entry of its container and gives that to the message table.
    // Each failure returns with the table as it was constructed, and Has then decides by that
    // table's entry count.
    void Load(int fileId)
    {
        char name[32];
        // Two digits with a leading zero, as in Msg/QVUMSG02.QVU. The name takes 16 characters,
        // and file numbers stay below 30 because Has has checked them.
        std::snprintf(name, sizeof(name), "Msg/QVUMSG%02d.QVU", fileId);
        std::ifstream in(m_folder / name, std::ios::binary);
        // A file that cannot be opened yields no characters, so a missing file shows up as an
        // empty vector in the test below.
        m_bytes[fileId].assign(std::istreambuf_iterator<char>(in), {});
        const std::vector<uint8_t>& file = m_bytes[fileId];
        // References into a std::map stay valid when other keys are inserted, so holding this one
        // and the one to the bytes while m_payloads grows is fine.
        CMessageFile& table = m_tables[fileId];
        CLw2MemFile container;
        if (file.empty() || container.Attach(nullptr, uint32_t(file.size()), file.data(), 0) == 0) {
            return;
        }
        std::vector<uint8_t>& payload = m_payloads[fileId];
        payload.resize(container.GetEntrySize());
        // A short read is dropped as a whole, so the table does not see a partly filled payload.
        if (container.ReadEntry(payload.data()) == payload.size()) {
            table.LoadFromMemory(fileId, payload.data(), uint32_t(payload.size()));
        }
    }

    fs::path m_folder;
    // The stored bytes and the unpacked payloads are kept for the life of this object, not just
    // during Load. Members are destroyed in reverse order, so m_tables, declared last, goes before
    // the buffers it was loaded from.
    std::map<int, std::vector<uint8_t>> m_bytes;
    std::map<int, std::vector<uint8_t>> m_payloads;
    std::map<int, CMessageFile> m_tables;
};

TEST_F(DefaultDataIdsTest, EveryMessageTheProgramShowsIsWritten)
{
    MessageFiles files(*s_root);
    // Misses are gathered and checked once at the end, so a single run names every missing message
    // with the places that use it.
    std::ostringstream missing;
    for (const auto& [id, uses] : s_used->messages) {
        if (!files.Has(id)) {
            missing << "\n  message " << id << ": " << Places(uses);
        }
    }
    EXPECT_TRUE(missing.str().empty()) << "the default data lacks:" << missing.str();
}

// The item details show message 20000 + the item's id as its description: every item of the
// default data has one, below the help texts that start at 20184.
TEST_F(DefaultDataIdsTest, EveryItemHasItsDescription)
{
    MessageFiles files(*s_root);
    std::ifstream table(SourceRoot() + "/data/items.tsv");
    ASSERT_TRUE(table.good());
    std::string line;
    std::ostringstream missing;
    int items = 0;
    bool header = true;
    while (std::getline(table, line)) {
        if (line.empty() || line[0] == '#') {
            continue;
        }
        // The first line that is neither blank nor a comment holds the column names and must not
        // be counted as an item.
        if (header) {
            header = false; // the column names
            continue;
        }
        // atoi stops at the tab after the first cell, so this relies on the id being the first
        // column of the table.
        const int id = std::atoi(line.c_str());
        ++items;
        // Item ids can go up to 183; item 184 would land on 20184, the first help text, and Has
        // would then accept the wrong text as its description.
        EXPECT_LT(20000 + id, 20184) << "item " << id << ": its text would be a help text";
        if (!files.Has(20000 + id)) {
            missing << " " << id;
        }
    }
    // Without this, a table with no rows would pass, as there would be nothing to miss.
    EXPECT_GT(items, 0);
    EXPECT_TRUE(missing.str().empty()) << "items without a description:" << missing.str();
}

TEST_F(DefaultDataIdsTest, EveryResourceAndImageSetTheProgramLoadsIsInThePacks)
{
    OpenPacks();
    std::ostringstream missing;
    // Entries by their stored bytes: some (the hop table) are read as stored, not unpacked.
    for (const auto& [id, uses] : s_used->resources) {
        // The two null arguments leave out the details of the mapping, since here it matters only
        // whether the id maps at all. An entry with a stored size of 0 counts as missing too.
        if (!MapResourceId(id, nullptr, nullptr) || GetResourceStoredSize(id) == 0) {
            missing << "\n  resource " << id << ": " << Places(uses);
        }
    }
    // An image set is its archive resource, unpacked by the pack manager into a LINK archive.
    for (const auto& [id, uses] : s_used->imageSets) {
        // Left empty when the id is outside kImageSets or the load does not return the full size,
        // so both cases end in the same report below.
        std::vector<uint8_t> archive;
        if (id >= 0 && id < int(std::size(kImageSets))) {
            archive.resize(GetResourceSize(kImageSets[id].resourceId));
            if (LoadResource(kImageSets[id].resourceId, archive.data()) != int(archive.size())) {
                archive.clear();
            }
        }
        // The size is tested first because the string is built from the first four bytes, which
        // must exist.
        if (archive.size() < 4 || std::string(archive.begin(), archive.begin() + 4) != "LINK") {
            missing << "\n  image set " << id << ": " << Places(uses);
        }
    }
    ClosePacks();
    EXPECT_TRUE(missing.str().empty()) << "the default data lacks:" << missing.str();
}

// Every picture the program draws from an image set has a rectangle there: a piece left out of a
// set draws nothing, so a frame or a button would be missing without a word.
TEST_F(DefaultDataIdsTest, EveryPictureTheProgramDrawsIsInItsImageSet)
{
    OpenPacks();
    std::map<int, std::vector<std::array<uint32_t, 5>>> rects; // by set
    std::ostringstream missing;
    for (const auto& [index, uses] : s_used->pictures) {
        int set = -1;
        // Both ends of a set's range belong to it. The loop runs on after a match, so if two
        // ranges overlapped the later set would be taken.
        for (int s = 0; s < int(std::size(kImageSets)); ++s) {
            if (index >= kImageSets[s].first && index <= kImageSets[s].last) {
                set = s;
            }
        }
        if (set < 0) {
            missing << "\n  picture " << index << " (in no image set): " << Places(uses);
            continue;
        }
        // Many pictures share a set, so its archive is unpacked and its rectangles read just once.
        if (!rects.count(set)) {
            std::vector<uint8_t> archive(GetResourceSize(kImageSets[set].resourceId));
            if (LoadResource(kImageSets[set].resourceId, archive.data()) != int(archive.size())) {
                archive.clear();
            }
            rects[set] = ReadImageSetRects(archive, kImageSets[set]);
        }
        const auto& r = rects[set];
        // Rectangles are listed from the set's first picture: in a set that starts at 600, picture
        // 662 is at place 62. A place beyond the list, or a zero in element 2 or 3, counts as a
        // picture left out.
        const size_t at = size_t(index - kImageSets[set].first);
        if (at >= r.size() || r[at][2] == 0 || r[at][3] == 0) {
            missing << "\n  picture " << index << " (set " << set << "): " << Places(uses);
        }
    }
    ClosePacks();
    EXPECT_FALSE(s_used->pictures.empty());
    EXPECT_TRUE(missing.str().empty()) << "the default data lacks:" << missing.str();
}

// Every resource the frame drawing knows a slice layout for loads as a picture that holds the slices.
TEST_F(DefaultDataIdsTest, EveryFramedPictureLoadsAndCoversItsSlices)
{
    OpenPacks();
    std::ostringstream missing;
    int framed = 0;
    // Tries every id below kResourceIdNone and lets GetFramePictureLayout pick the framed ones, so
    // a newly added layout is covered without changing this test.
    for (int id = 0; id < kResourceIdNone; ++id) {
        FramePictureLayout layout;
        if (!GetFramePictureLayout(&layout, id)) {
            continue;
        }
        ++framed;
        CQorvuSurface* picture = nullptr;
        if (!LoadPictureResource(id, &picture, ovgl::GetRootAllocator()) || picture == nullptr) {
            missing << "\n  framed picture " << id << ": does not load";
            // The picture is released on this path as well as after the slice checks, so each turn
            // of the loop gives back what it loaded.
            ReleasePicture(&picture);
            continue;
        }
        // Layouts of kind 2 are cut into nine slices, the others into three; entries of the array
        // past that count are not looked at.
        const int slices = layout.kind == 2 ? 9 : 3;
        for (int s = 0; s < slices; ++s) {
            const FrameRect& r = layout.slices[s];
            // A slice may touch the edge: x 24 with w 8 fits a picture 32 wide, while w 9 does
            // not. The first slice that does not fit ends the check, so a picture is reported
            // once.
            if (r.x + r.w > picture->Width() || r.y + r.h > picture->Height()) {
                missing << "\n  framed picture " << id << ": " << picture->Width() << " x " << picture->Height()
                        << " does not hold slice " << s;
                break;
            }
        }
        ReleasePicture(&picture);
    }
    ClosePacks();
    // Guards against passing on nothing, should no id have a layout.
    EXPECT_GT(framed, 0);
    EXPECT_TRUE(missing.str().empty()) << "the default data lacks:" << missing.str();
}

// What the scan could not follow is printed, so a new run-time id source does not pass unseen.
TEST_F(DefaultDataIdsTest, TheScanFindsTheProgramsIds)
{
    // The one thing that can fail here is a scan that finds no messages, which would let the
    // message test above pass with nothing checked. Uses that could not be followed are listed but
    // do not fail the test.
    EXPECT_FALSE(s_used->messages.empty());
    for (const IdUse& use : s_used->dynamic) {
        std::printf("not followed: %s (%s)\n", use.where.c_str(), use.call.c_str());
    }
}

} // namespace
