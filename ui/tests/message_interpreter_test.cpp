#include "ui/message/message_interpreter.h"

#include <string>

#include <gtest/gtest.h>

#include "ui/message/message_request.h"
#include "ui/tests/message_fixture.h"

namespace {

const std::string kEsc = "\x1b";

FakeForce Force(int index, int impression)
{
    FakeForce f;
    f.index = index;
    f.impression = impression;
    return f;
}

template <typename F> FakePerson Person(F set)
{
    FakePerson p;
    set(p);
    return p;
}

struct ExpandCase {
    const char* body; // one entry's source
    int numbers[3];
    const char* expected;
};

// clang-format off
const ExpandCase kExpandCases[] = {
    {"今日は晴れ", {}, "今日は晴れ"},
    {"a{n}b{t}c{b}", {}, "a\nb\tc\b"},
    {"兵{num2}人", {0, 0, 5}, "兵5人"},
    {"{num0}", {-1}, "4294967295"},                       // unsigned form
    {"{num9}", {7}, "0"},                                 // slot 9 names nothing
    {"{num0 + 010}", {0}, "8"},                           // leading 0: octal
    {"{num0 / 0}", {7}, "7"},                             // divisor 0 leaves the value
    {"{num0 % 0}", {7}, "7"},
    {"{num0 - 3 * 2}", {5}, "4"},                         // left to right, no precedence
    {"{num0 / num1}", {-2147483647 - 1, -1}, "2147483648"}, // no trap on the one overflowing quotient
    {"{if num0 == 1}A{end}B", {1}, "A"},                  // true: the text after it runs up to the end
    {"{if num0 == 1}A{end}B", {0}, "B"},                  // false: skipped through the end
    {"{if num0 != 1}A{end}B", {0}, "A"},
    {"{if num0 < 2}A{end}B", {2}, "B"},
    {"{if num0 <= 2}A{end}B", {2}, "A"},
    {"{if num0 > 2}A{end}B", {3}, "A"},
    {"{if num0 >= 4}A{end}B", {3}, "B"},
    {"{if num0 && num1}A{end}B", {0, 1}, "B"},
    {"{if num0 || num1}A{end}B", {0, 1}, "A"},
    {"{if num0 || num1 && num2}A{end}B", {1, 0, 0}, "B"}, // left to right: (1 || 0) && 0
    {"{if num0}{open}A{close}{else}{open}B{close}C", {1}, "AC"}, // else block skipped after a taken if
    {"{if num0}{open}A{close}{else}{if num1}{open}B{close}{close}C", {1, 1}, "AC"}, // an if in it too
    {"{if num0}{if num1}A{end}B{end}C", {1, 1}, "A"},     // nested if handled at once
    {"{skip 1}A{end}B", {}, "B"},
    {"{skip 0}A{end}B", {}, "A"},
    {"{skip num0}A{end}B{end}C", {2}, "C"},
    {"x{x00}{x07}{x1F}y", {}, "xy"},                      // ignored control codes
    {"{x1B}Cz{x1B}Q", {}, "\x1b" "Cz"},                   // ESC C kept, ESC Q dropped
    {"{color 20}赤{/color}", {}, "\x1b[20x赤\x1b[0x"},
    {"{link 00001234}名{/link}", {}, "\x1c[\x1cI00001234名\x1c]"},
    {"{x1C}q!", {}, "!"},                                 // other link letters dropped
    {"ｶﾞﾝﾊﾞﾚ", {}, "がんばれ"},                           // compressed kana as hiragana
    {"{kata}ｶﾞﾝﾊﾞﾚ", {}, "ガンバレ"},
    {"{kata}ｳﾞｧ{n}ｱ", {}, "ヴァ\nあ"},                      // any control code ends katakana
    {"{kata}ﾊﾟｰ", {}, "パー"},
    {"ｱﾞ", {}, "あ゛"},                                    // a mark that does not belong stays a mark
    {"{hkana}ｶﾞ{hira}ｶ", {}, "ｶﾞか"},
    {"{markup}5x赤", {}, "\x1b[5x赤"},
};
// clang-format on

TEST_F(MessageTest, ExpandsEveryTextKind)
{
    std::string source;
    int id = 0;
    for (const ExpandCase& c : kExpandCases) {
        source.append("@").append(std::to_string(id++)).append("\n").append(c.body).append("\n");
    }
    Load(source);
    id = 0;
    for (const ExpandCase& c : kExpandCases) {
        MessageRequest r;
        MakeMessageRequest(id, &r);
        for (int i = 0; i < 3; ++i) {
            SetMessageNumberArg(&r, i, c.numbers[i]);
        }
        EXPECT_EQ(GetMessageText(&r), std::string(c.expected)) << "source: " << c.body;
        ++id;
    }
}

TEST_F(MessageTest, ObjectPlaceholdersShowRowsWithNameColours)
{
    world.persons.reserve(4);
    world.persons.push_back(Person([](FakePerson& p) {
        p.id = 7;
        p.name = "趙雲";
    }));
    world.forces.push_back(Force(3, 80));
    Load("@1\n{person0.50}が来た\n"
         "@2\n{person0.51}\n"       // row 1: plain
         "@3\n{person0.52}\n"       // row 2: a name row, value only in this world
         "@4\n{person0.60 + 1}\n"   // a row's value in an expression
         "@5\n{person0.5}\n"        // field byte below 0x20 gives 0
         "@6\n{person1.50}\n"       // empty slot
         "@7\n{person0.skill(2)}\n" // row 118
         "@8\n{person0.255}\n"      // row outside the table
         "@9\n{force0.51}\n"
         "@10\n{str0}と{str1}\n");
    MessageRequest r;
    MakeMessageRequest(1, &r);
    SetMessageObjectArg(&world.persons[0].handle, 0, &r);
    SetMessageObjectArg(&world.forces[0].handle, 0, &r);
    SetMessageStringArg(&r, 0, "北");
    SetMessageStringArg(&r, 1, "南");
    EXPECT_EQ(Text(1, r), kEsc + "[1x趙雲" + kEsc + "[0xが来た");
    EXPECT_EQ(Text(2, r), "趙雲");
    EXPECT_EQ(Text(3, r), "20");
    EXPECT_EQ(Text(4, r), "101");
    EXPECT_EQ(Text(5, r), "0");
    EXPECT_EQ(Text(6, r), "0");
    EXPECT_EQ(Text(7, r), "1180");
    EXPECT_EQ(Text(8, r), "0");
    EXPECT_EQ(Text(9, r), kEsc + "[1x君主" + kEsc + "[0x");
    EXPECT_EQ(Text(10, r), "北と南");
    // The manager's own request is cleared after every text.
    EXPECT_EQ(manager.OwnRequest().objects[kMsgPerson][0], nullptr);
    EXPECT_EQ(GetMessagePersonArg(&r, 0), &world.persons[0].handle);
}

TEST_F(MessageTest, EveryObjectKindReadsItsOwnSlots)
{
    // The fake world answers row + 1000 for every kind but persons; each kind has its row count.
    struct KindCase {
        const char* kind;
        MessageObjectKind k;
        int lastField; // 50 + rows - 1
    };
    const KindCase kinds[] = {
        {"force", kMsgForce, 119}, {"district", kMsgDistrict, 89}, {"city", kMsgCity, 100},      {"army", kMsgArmy, 61},
        {"unit", kMsgUnit, 95},    {"hisaku", kMsgHisaku, 62},     {"tech", kMsgTechnology, 62}, {"item", kMsgItem, 63},
    };
    std::string source;
    int id = 0;
    for (const KindCase& c : kinds) {
        source += "@" + std::to_string(id++) + "\n{" + c.kind + "3.51}/{" + c.kind + "3." +
                  std::to_string(c.lastField) + "}/{" + c.kind + "3." + std::to_string(c.lastField + 1) + "}/{" +
                  c.kind + "2.51}\n";
    }
    Load(source);
    int object = 0;
    id = 0;
    for (const KindCase& c : kinds) {
        MessageRequest r;
        MakeMessageRequest(id, &r);
        SetMessageKindArg(&r, c.k, 3, &object);
        int rows = c.lastField - 49;
        std::string expected = (c.k == kMsgForce ? "\x1b[1x君主\x1b[0x" : "1001") + std::string("/") +
                               std::to_string(1000 + rows - 1) + "/0/0"; // past the table, empty slot
        EXPECT_EQ(Text(id, r), expected) << c.kind;
        ++id;
    }
}

TEST_F(MessageTest, ParseOnlyOperandsConsumeTheirBytes)
{
    world.persons.reserve(2);
    world.persons.push_back(Person([](FakePerson& p) {
        p.id = 1;
        p.name = "甲";
    }));
    // After a false left side '&' parses the object operand without evaluating it.
    Load("@1\n{if num0 && person0.skill(1) == 5}A{end}B\n"
         "@2\n{if num0 || person0.60 == 5}A{end}B\n");
    MessageRequest r;
    MakeMessageRequest(1, &r);
    SetMessageKindArg(&r, kMsgPerson, 0, &world.persons[0].handle);
    EXPECT_EQ(Text(1, r), "B");
    SetMessageNumberArg(&r, 0, 1);
    EXPECT_EQ(Text(2, r), "A");
}

TEST_F(MessageTest, FunctionsAnswerFromTheWorld)
{
    world.persons.reserve(8);
    world.persons.push_back(Person([](FakePerson& p) {
        p.id = 1;
        p.age = 60;
        p.force = 2;
        p.ruler = true;
    })); // grandfather
    world.persons.push_back(Person([](FakePerson& p) {
        p.id = 2;
        p.father = 1;
        p.age = 40;
        p.force = 2;
        p.rankByte = 5;
    })); // father
    world.persons.push_back(Person([](FakePerson& p) {
        p.id = 3;
        p.father = 2;
        p.age = 15;
        p.force = 2;
        p.rankByte = 9;
    })); // child
    world.persons.push_back(Person([](FakePerson& p) {
        p.id = 4;
        p.father = 1;
        p.age = 45;
    })); // elder uncle
    world.persons.push_back(Person([](FakePerson& p) {
        p.id = 950;
        p.age = 20;
        p.spouse = 1;
    }));
    world.year = 201;
    world.monthIndex = 7;
    world.dateWord = 0x1234FE; // scenario byte -2
    world.global0 = 6u << 19;  // signed 3 bits: -2
    world.roll = 99;
    Load("@1\n{fn6(person0, person1)}{fn6(person0, person2)}{fn11(person0, person2)}\n"
         "@2\n{fn12(person3, person2)}{fn13(person3, person2)}{fn14(person1, person2)}{fn15(person1, person2)}\n"
         "@3\n{fn18(person1, person2)}{fn19(person1, person2)}{fn20(person1, person3)}{fn22(person4, person2)}\n"
         "@4\n{fn2}/{fn3}/{fn4}/{fn30}/{fn26}/{fn25(person0, person1)}\n"
         "@5\n{fn0(98)}{fn0(99)}{fn1(0)}{fn49(0)}{fn49(0 - 1)}\n"
         "@6\n{fn32(person4)}{fn32(person0)}{fn40(person0)}{fn40(person5)}{fn41(force0)}\n"
         "@7\n{fn21(force0, force1)}{fn5}{fn55}\n"
         "@8\n{fn1(100)} {fn1(100)}\n");
    world.forces.push_back(Force(2, 77));
    world.forces.push_back(Force(3, 0));
    MessageRequest r;
    MakeMessageRequest(1, &r);
    for (int i = 0; i < 5; ++i) {
        SetMessageKindArg(&r, kMsgPerson, i, &world.persons[size_t(i)].handle);
    }
    SetMessageKindArg(&r, kMsgForce, 0, &world.forces[0].handle);
    SetMessageKindArg(&r, kMsgForce, 1, &world.forces[1].handle);
    EXPECT_EQ(Text(1, r), "101");
    EXPECT_EQ(Text(2, r), "1010");
    EXPECT_EQ(Text(3, r), "1001"); // person 3 serves no force
    EXPECT_EQ(Text(4, r), "201/2/8/4294967294/4294967294/42");
    EXPECT_EQ(Text(5, r), "01010"); // roll 99: 99 <= 98 fails; fn1 with 0 gives 0 and still steps
    EXPECT_EQ(Text(6, r), "10101");
    EXPECT_EQ(Text(7, r), "7700");
    // The generator: seed = seed * 1812433253 + 12345 from 1, value (seed >> 16) mod e.
    uint32_t seed = 1 * 1812433253u + 12345u; // the step of fn1(0) above
    std::string expected;
    for (int i = 0; i < 2; ++i) {
        seed = seed * 1812433253u + 12345u;
        expected += std::to_string(((seed >> 16) & 0xFFFF) % 100) + (i == 0 ? " " : "");
    }
    EXPECT_EQ(Text(8, r), expected);
}

TEST_F(MessageTest, CallsAndJumpsCrossFilesAndReturn)
{
    Load("@10\nA{call 5001}C\n" // file 0 calls file 1 and comes back into file 0
         "@5001\nB\n"
         "@5002\nX{call 11}Z\n" // file 1 calls file 0 and comes back into file 1
         "@11\nY\n"
         "@12\nP{jump 5003}never\n"
         "@5003\nQ\n"
         "@13\n{call 14}{call 14}\n"
         "@14\nR{return 7}unused\n"
         "@15\n{jump 16}\n"
         "@16\n{return num0 + 9}\n");
    EXPECT_EQ(Text(10), "ABC");
    EXPECT_EQ(Text(5002), "XYZ");
    EXPECT_EQ(Text(12), "PQ");
    EXPECT_EQ(Text(13), "RR");
    EXPECT_EQ(manager.Evaluate(14), 7);
    // Every evaluation has its own jump budget.
    int sum = 0;
    for (int i = 0; i < 1005; ++i) {
        sum += manager.Evaluate(15) == 9 ? 1 : 0;
    }
    EXPECT_EQ(sum, 1005);
}

TEST_F(MessageTest, LimitsEndRunawayTexts)
{
    Load("@3\n{jump 3}\n"                                                   // 1,000 jumps then falls through
         "@4\n{x00}{x00}{x00}{x00}{x00}{x00}{x00}{x00}{x00}{x00}{jump 4}\n" // steps run out first
         "@5\n{call 5}\n"                                                   // deeper than the stack
         "@6\nok{jump 7}\n"
         "@7\n{if num0}{jump 7}{end}done\n"
         "@8\nA{jump 60000}B\n"  // a file that is not loaded: the text ends there
         "@9\nA{call 4000}B\n"); // an entry past the table's count
    EXPECT_EQ(Text(3), "");
    EXPECT_EQ(Text(4), "[Infinity Loop ] MessageID[4]");
    EXPECT_EQ(Text(5), "Indistinct MessageID[5]");
    EXPECT_EQ(Text(6), "okdone");
    EXPECT_EQ(Text(8), "A");
    EXPECT_EQ(Text(9), "A");
    // The manager is sound after a failure.
    EXPECT_EQ(Text(6), "okdone");
}

TEST_F(MessageTest, OutputIsCutAtItsCapacityOnACharacterBoundary)
{
    std::string body(2045, 'a');
    body += "漢字";
    Load("@1\n" + body + "\n@2\n" + std::string(3000, 'b') + "\n");
    std::string cut = Text(1);
    EXPECT_EQ(cut, std::string(2045, 'a')); // the two-byte character does not fit whole
    EXPECT_EQ(Text(2).size(), 2046u);
}

TEST_F(MessageTest, MessageIdsSelectFileAndEntry)
{
    Load("@4999\nlast of 0\n@5000\nfirst of 1\n@7004\nentry 2004\n");
    EXPECT_EQ(Text(4999), "last of 0");
    EXPECT_EQ(Text(5000), "first of 1");
    EXPECT_EQ(Text(7004), "entry 2004");
    EXPECT_EQ(Text(7005), "");  // entry index equal to the count
    EXPECT_EQ(Text(10000), ""); // file 2 not loaded
    EXPECT_EQ(Text(-5), "");
    EXPECT_EQ(Text(5001), ""); // missing entries inside the table are empty messages
}

TEST_F(MessageTest, EventFileHoldsTheTextLastGiven)
{
    Load("@1\nx\n");
    msgc::ByteCode code;
    std::string error;
    ASSERT_TRUE(msgc::CompileMessageText("事件{num0}", code, error)) << error;
    ASSERT_EQ(manager.EventFile().SetText(code.data(), uint32_t(code.size())), 1);
    MessageRequest r;
    MakeMessageRequest(kEventMessageId, &r);
    SetMessageNumberArg(&r, 0, 3);
    EXPECT_STREQ(GetMessageText(&r), "事件3");
    EXPECT_EQ(Text(1), "x");

    std::vector<uint8_t> big(1500, 'z');
    ASSERT_EQ(manager.EventFile().SetText(big.data(), uint32_t(big.size())), 1);
    const uint8_t* block = manager.EventFile().GetPointer(0);
    EXPECT_EQ(block[6 + 1016], 'z');
    EXPECT_EQ(block[1023], 0);
    // 1,017 letters and no end statement: the text runs off its block and fails.
    EXPECT_EQ(Text(kEventMessageId), "Indistinct MessageID[495000]");
}

TEST_F(MessageTest, MalformedTablesFailTheTextNotTheProgram)
{
    // One file per broken entry: the byte code of entry 0 of file n.
    const std::vector<std::vector<uint8_t>> broken = {
        {'A', 'B'},             // runs off the end of the data
        {'A', 0x02},            // ends inside a placeholder
        {'A', 0x02, 0x0A},      // ends inside an object placeholder (no field byte)
        {'A', 0x88},            // ends inside a two-byte character
        {'A', 0x05, 0x05},      // ends inside a statement
        {'A', 0x01, 'J', 0x01}, // ends inside a jump
        {0x02, '1', 0x03},      // ends inside an expression
    };
    std::map<int, std::vector<uint8_t>> tables;
    for (size_t i = 0; i < broken.size(); ++i) {
        tables[int(i)] = msgc::BuildSingleEntryTable(broken[i]);
    }
    // An offset pointing outside the data.
    tables[20] = {1, 0, 0xFF, 0xFF, 0, 0};
    LoadTables(tables);
    for (size_t i = 0; i < broken.size(); ++i) {
        int id = int(i) * kMessageIdsPerFile;
        EXPECT_EQ(Text(id), "Indistinct MessageID[" + std::to_string(id) + "]") << "case " << i;
    }
    EXPECT_EQ(Text(100000), "Indistinct MessageID[100000]");

    CMessageFile shortFile;
    const uint8_t truncated[] = {9, 0, 1, 0};
    EXPECT_EQ(shortFile.LoadFromMemory(0, truncated, sizeof(truncated)), 0); // offsets missing
}

TEST_F(MessageTest, DeeplyNestedIfsAreRefused)
{
    std::string body;
    for (int i = 0; i < 500; ++i) {
        body += "{if 1}";
    }
    body += "deep";
    Load("@1\n" + body + "\n");
    EXPECT_EQ(Text(1), "Indistinct MessageID[1]");
}

} // namespace

namespace {

// Random byte code, biased toward the control codes, must end every text without a crash or a hang.
TEST_F(MessageTest, RandomByteCodeAlwaysEnds)
{
    uint32_t seed = 12345;
    auto next = [&seed]() {
        seed = seed * 1103515245u + 12345u;
        return uint8_t(seed >> 16);
    };
    const uint8_t interesting[] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x1B, 0x1C, 'C', 'J', 'R', 'S', 0x82,
                                   130,  140,  10,   205,  0xB6, 0xDE, '0',  '9',  4,   7,   8,   0};
    std::map<int, msgc::ByteCode> entries;
    for (int e = 0; e < 300; ++e) {
        msgc::ByteCode code;
        size_t n = 1 + next() % 40;
        for (size_t i = 0; i < n; ++i) {
            uint8_t r = next();
            code.push_back(r < 160 ? interesting[r % sizeof(interesting)] : next());
        }
        entries[e] = code;
    }
    LoadTables({{0, msgc::BuildMessageTable(entries)}});
    for (int e = 0; e < 300; ++e) {
        std::string text = Text(e);
        EXPECT_LE(text.size(), 2046u);
        manager.Evaluate(e);
    }
}

} // namespace
