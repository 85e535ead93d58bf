// Notices, message builders and computed texts of the world, through a real message manager and
// the world hooks as app/ fills them.

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ring_string_buffer.h"
#include "ui/message/message_request.h"
#include "ui/message/message_world_source.h"
#include "ui/message/world_messages.h"
#include "ui/tests/message_fixture.h"
#include "ui/text/text_utils.h"
#include "world/force.h"
#include "world/game_data.h"
#include "world/online_tables.h"
#include "world/person.h"
#include "world/person_tables.h"
#include "world/record_bits.h"
#include "world/reference_tables.h"
#include "world/rules/city_distance.h"
#include "world/rules/rule_notice.h"
#include "world/short_texts.h"
#include "world/tests/scripted_player_port.h"
#include "world/tests/world_fixture.h"

namespace {

// One notice as the sink received it. The text is kept with its color escapes removed, so a test
// can compare it with a plain literal.
struct Notice {
    int id;
    std::string text;
};

// Filled by the sink that SetUp installs. The sink captures nothing, so the list has to live
// outside the fixture object.
std::vector<Notice> s_notices;
// Sound numbers in the order PlaySe was called. Nothing is really played.
std::vector<int> s_sounds;

// Forces show as "勢" and their index, secret strategies as "策" and theirs, persons by full name.
bool RowText(MessageObjectKind kind, const void* object, int row, char* out, int size)
{
    std::string text;
    // Only row 0 has a text here. Any other row, like any other kind further down, returns false
    // and leaves out untouched.
    if (row != 0) {
        return false;
    }
    if (kind == kMsgForce) {
        text = "勢" + std::to_string(static_cast<const CForce*>(object)->GetIndex());
    } else if (kind == kMsgHisaku) {
        text = "策" + std::to_string(static_cast<const CHisaku*>(object)->GetIndex());
    } else if (kind == kMsgPerson) {
        text = static_cast<const CPerson*>(object)->GetFullName();
    } else {
        return false;
    }
    CopySjisBounded(out, size_t(size), text.c_str());
    return true;
}

// Color escapes dropped, so the tables read as plain text.
std::string Plain(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\x1b') {
            // Lands on the 'x' that ends the escape, and the loop's ++i then steps past it. In
            // "\x1b[1xA" i goes from 0 to 3, and the next character looked at is the A.
            i = text.find('x', i);
            continue;
        }
        out += text[i];
    }
    return out;
}

class WorldTextTest : public MessageTest {
protected:
    void SetUp() override
    {
        BuildSmallWorld();
        // Each "@" line gives a message number and the text follows it. The numbers after num, str
        // and person pick the argument of the request, so {num1} shows the second number filed.
        Load("@5035\n{force0.50}の名声が{num0}上がった\n"
             "@5036\n{force0.50}の名声が{num0}下がった\n"
             "@10082\n{force0.50}の{hisaku0.50}が終わった\n"
             "@10083\n{hisaku0.50}は来月まで\n"
             "@5147\n{person0.50}:{num0}:{num1}:{str0}\n"
             "@5140\n{person0.50}と{person1.50}:{num0}:{str0}\n"
             "@15003\n三の列伝\n"
             "@15852\n千百五十の列伝\n");
        InstallWorldMessageSource();
        MessageRowProvider rows;
        rows.text = RowText;
        SetMessageRowProvider(rows);
        s_notices.clear();
        s_sounds.clear();
        // Plain returns a string of its own, so the recorded text does not depend on the buffer
        // passed to the sink.
        SetMessageNoticeSink([](int id, const char* text, void*) { s_notices.push_back({id, Plain(text)}); }, nullptr);
    }
    // The rules' notices and texts through the message window, as the program wires them.
    class CMessagePort : public CScriptedPlayerPort {
    public:
        // Sends a rule's notice on to the message window side, whose sink then adds it to
        // s_notices.
        void ShowNotice(const WorldNotice& notice) override { ShowWorldNotice(notice); }
        const char* GetMessageText(int messageId) override { return GetWorldMessageText(messageId); }
        void PlaySe(int se) override { s_sounds.push_back(se); }
    };
    CMessagePort m_player;
    void TearDown() override
    {
        // The sink and the row provider are set through free functions and do not end with the
        // fixture, so empty ones are put back before the world is cleared.
        SetMessageNoticeSink(nullptr, nullptr);
        SetMessageRowProvider(MessageRowProvider{});
        MessageTest::TearDown();
        ClearWorld();
    }

    // Writes a minimal strategy straight into the table's bytes: word 0 holds the id, word 1 is
    // set to 1. The count becomes 20, so id has to be below 20.
    static void MakeStrategy(int id)
    {
        CRecordView record(GetHisakuTable()->RecordBytes(id));
        record.SetWord(0, uint32_t(id));
        record.SetWord(1, 1);
        GetHisakuTable()->SetCount(20);
    }
};

TEST_F(WorldTextTest, FameChangesPlayTheirSoundAndShowTheRiseOrFall)
{
    struct Case {
        int force;
        int base;
        int change;
        bool notice;
        std::vector<int> sounds;
        std::vector<std::string> texts; // the notices, "id text"
    };
    // The player's force has one sound for a rise (14) and another for a fall (16), while another
    // force has 13 for both. The text shows the change that really took place: 100 - 20,000 stops
    // at 0 and reads 100, and 9,990 + 50 stops at 9,999 and reads 9. When nothing changes there is
    // neither sound nor notice.
    const Case cases[] = {
        {fixture::kPlayerForce, 100, 50, true, {14}, {"5035 勢0の名声が50上がった"}},
        {fixture::kForceB, 100, 50, true, {13}, {"5035 勢1の名声が50上がった"}},
        {fixture::kPlayerForce, 100, -20'000, true, {16}, {"5036 勢0の名声が100下がった"}},
        {fixture::kForceB, 100, -30, true, {13}, {"5036 勢1の名声が30下がった"}},
        {fixture::kPlayerForce, 9'990, 50, true, {14}, {"5035 勢0の名声が9上がった"}}, // the rise that is left
        {fixture::kPlayerForce, 100, 50, false, {}, {}},                               // quiet
        {fixture::kPlayerForce, 9'999, 10, true, {}, {}},                              // already at the top
        {fixture::kForceB, 0, -5, true, {}, {}},                                       // already at the bottom
        {fixture::kForceB, 40, 0, true, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("force " + std::to_string(c.force) + " base " + std::to_string(c.base) + " change " +
                     std::to_string(c.change));
        s_notices.clear();
        s_sounds.clear();
        CForce* force = GetForce(c.force);
        // Each case sets its own base, because the same two forces are used again and keep the
        // fame of the case before.
        force->SetFameBase(c.base);
        const int fame = force->AddFame(c.change, c.notice);
        // AddFame returns the fame reached, not the amount it changed by.
        EXPECT_EQ(fame, force->GetFame());
        EXPECT_EQ(s_sounds, c.sounds);
        std::vector<std::string> texts;
        for (const Notice& n : s_notices) {
            texts.push_back(std::to_string(n.id) + " " + n.text);
        }
        EXPECT_EQ(texts, c.texts);
    }
}

TEST_F(WorldTextTest, ClosingARequestAnnouncesItsFameOnlyWhenAsked)
{
    // Parameter 303 supplies the amount of fame, which is where the 20 in the expected notice
    // comes from.
    SetParam(303, 20);
    GetForce(fixture::kForceB)->CloseRequest(1, false);
    EXPECT_TRUE(s_notices.empty());
    GetForce(fixture::kForceB)->CloseRequest(1, true);
    ASSERT_EQ(s_notices.size(), 1u);
    EXPECT_EQ(s_notices[0].text, "勢1の名声が20上がった");
}

TEST_F(WorldTextTest, TheActiveStrategyWarnsAMonthAheadAndAnnouncesItsEnd)
{
    MakeStrategy(5);
    CForce* player = GetForce(fixture::kPlayerForce);
    CForce* other = GetForce(fixture::kForceB);
    player->SetActiveHisaku(5, 3, true);
    // Two months against the player's three. The updates in the loop below run on the player only,
    // so this count still stands at 2 afterwards.
    other->SetActiveHisaku(5, 2, true);

    struct Step {
        int monthsAfter;
        std::vector<int> sounds;
        std::vector<std::string> texts;
    };
    // One update takes one month off: 3 to 2 is silent, 2 to 1 warns, 1 to 0 plays the sound and
    // announces the end. A further update stays at 0 and does not announce again.
    const Step steps[] = {
        {2, {}, {}},
        {1, {}, {"10083 策5は来月まで"}},
        {0, {13}, {"10082 勢0の策5が終わった"}},
        {0, {}, {}}, // nothing is active any more
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.monthsAfter);
        s_notices.clear();
        s_sounds.clear();
        player->UpdateActiveHisaku();
        EXPECT_EQ(player->GetActiveHisakuMonths(), step.monthsAfter);
        std::vector<std::string> texts;
        for (const Notice& n : s_notices) {
            texts.push_back(std::to_string(n.id) + " " + n.text);
        }
        EXPECT_EQ(texts, step.texts);
        EXPECT_EQ(s_sounds, step.sounds);
    }
    // -1 means that no strategy is active. It cannot be 0, which would read as an id.
    EXPECT_EQ(player->GetActiveHisaku(), -1);

    // Another force's strategy runs out without a word.
    s_notices.clear();
    s_sounds.clear();
    // Two months need two updates. The first passes the count of 1 at which the player would have
    // been warned.
    other->UpdateActiveHisaku();
    other->UpdateActiveHisaku();
    EXPECT_EQ(other->GetActiveHisaku(), -1);
    EXPECT_TRUE(s_notices.empty());
    EXPECT_TRUE(s_sounds.empty());

    // A strategy of one month ends at once: the end notice only.
    player->SetActiveHisaku(5, 1, false);
    player->UpdateActiveHisaku();
    // The list was just checked to be empty, so this one entry comes from the update above.
    ASSERT_EQ(s_notices.size(), 1u);
    EXPECT_EQ(s_notices[0].id, 10082);
}

TEST_F(WorldTextTest, AbilityMessagesFileTheirArguments)
{
    CPerson* a = GetPerson(0);
    CPerson* b = GetPerson(10);
    // One request serves all the builders on purpose, so that anything left over from an earlier
    // message would show.
    MessageRequest request;
    ASSERT_EQ(MakeAbilityGainMessage(&request, a, 3, 71, "武力"), &request);
    EXPECT_EQ(request.messageId, 5147);
    EXPECT_EQ(GetMessagePersonArg(&request, 0), a);
    EXPECT_EQ(Plain(GetMessageText(&request)), std::string(a->GetFullName()) + ":3:71:武力");

    // The second builder starts from a clean request: nothing of the first stays behind.
    ASSERT_EQ(MakeTwoPersonMessage(&request, a, b, 2, "知力"), &request);
    EXPECT_EQ(request.messageId, 5140);
    EXPECT_EQ(GetMessagePersonArg(&request, 1), b);
    // The first message filed 71 as its second number. This one files a single number, so 0 here
    // shows that the request was cleared.
    EXPECT_EQ(GetMessageNumberArg(&request, 1), 0);
    EXPECT_EQ(Plain(GetMessageText(&request)), std::string(a->GetFullName()) + "と" + b->GetFullName() + ":2:知力");

    MakeAbilityGainMessage(&request, a, 1, 2, nullptr);
    // A null string is filed as an empty one, so reading the argument back gives a valid pointer.
    EXPECT_STREQ(GetMessageStringArg(&request, 0), "");
    EXPECT_EQ(MakeTwoPersonMessage(nullptr, a, b, 1, "x"), nullptr);
}

TEST_F(WorldTextTest, NamesLiveInTheSharedScratchRing)
{
    // A name stays readable until the ring has handed out all its other slots.
    const char* name = GetPerson(0)->GetFullName();
    // The copy is needed because name points into the ring and changes when its slot is used
    // again.
    const std::string copy = name;
    ASSERT_FALSE(copy.empty());
    // The temporary vector lives to the end of this whole statement, so the bytes are still there
    // when GetFullName runs.
    const char* card = GetNetCardTable()->Load(std::vector<uint8_t>(79, 0).data(), 1)
                           ? GetNetCardTable()->GetNetCard(0)->GetFullName()
                           : nullptr;
    const char* year = GetGameData()->FormatYear();
    EXPECT_NE(card, name);
    EXPECT_EQ(std::string(year), "190年");
    // Name, card and year have taken three slots, so this loop hands out the rest. With 8 slots
    // that would be 5 more, and the next one taken would be the slot of name.
    for (int i = 0; i < CRingStringBuffer::kSlotCount - 3; ++i) {
        TakeScratchString(GetScratchRing());
    }
    EXPECT_EQ(std::string(name), copy);
    TakeScratchString(GetScratchRing());
    EXPECT_STREQ(name, ""); // the ring came round to it
    GetNetCardTable()->Load(nullptr, 0);
}

TEST_F(WorldTextTest, BiographiesComeFromMessagesOrTheNewOfficerRecord)
{
    GetPerson(3)->SetId(3);
    EXPECT_EQ(std::string(GetPersonBiographyText(GetPerson(3))), "三の列伝");
    GetPerson(1150)->SetId(1150);
    // The message number is not the person's number plus one fixed amount: 3 leads to 15003, but
    // 1150 leads to 15852.
    EXPECT_EQ(std::string(GetPersonBiographyText(GetPerson(1150))), "千百五十の列伝");
    GetPerson(2)->SetId(2);
    EXPECT_EQ(std::string(GetPersonBiographyText(GetPerson(2))), ""); // no message for him

    // Added officer 1,004 has the biography of new-officer slot 4.
    GetPerson(1004)->SetId(1004);
    // The text starts 4 bytes into the record, and the slot is 1,004 - 1,000 = 4.
    std::strcpy(reinterpret_cast<char*>(GetPersonBiographyTable()->RecordBytes(4) + 4), "新しい列伝");
    EXPECT_EQ(std::string(GetPersonBiographyText(GetPerson(1004))), "新しい列伝");

    GetPerson(1400)->SetId(1400);
    EXPECT_EQ(std::string(GetPersonBiographyText(GetPerson(1400))), "");
    // Even for a null person the result has to be an empty string, since building a std::string
    // from a null pointer is undefined.
    EXPECT_EQ(std::string(GetPersonBiographyText(nullptr)), "");
}

TEST_F(WorldTextTest, CardBiographiesOnlyForHistoricalOfficers)
{
    // Two master records of 79 bytes each. Byte 4 names the person shown.
    std::vector<uint8_t> masters(2 * 79, 0);
    masters[4] = 3; // card 0 shows person 3, historical
    // Bytes 76 and 77 are the only difference between the two records, so they alone decide that
    // card 0 counts as historical.
    masters[76] = 0xFF;
    masters[77] = 0xFF;
    masters[79 + 4] = 3; // card 1 shows him too, but is not historical
    ASSERT_TRUE(GetNetCardTable()->Load(masters.data(), 2));
    GetPerson(3)->SetId(3);
    // Three user cards of 24 bytes, each with the index of its master at byte 16. The third names
    // master 7 while only 0 and 1 are loaded, and must give an empty text.
    std::vector<uint8_t> cards(3 * 24, 0);
    cards[16] = 0;
    cards[24 + 16] = 1;
    cards[48 + 16] = 7; // no such master
    ASSERT_TRUE(GetNetUserCardTable()->Load(cards.data(), 3));
    EXPECT_EQ(std::string(GetNetUserCardTable()->GetNetUserCard(0)->GetBiographyText()), "三の列伝");
    EXPECT_EQ(std::string(GetNetUserCardTable()->GetNetUserCard(1)->GetBiographyText()), "");
    EXPECT_EQ(std::string(GetNetUserCardTable()->GetNetUserCard(2)->GetBiographyText()), "");
    GetNetCardTable()->Load(nullptr, 0);
    GetNetUserCardTable()->Load(nullptr, 0);
}

} // namespace
