/*
 * Exercises a message request from its argument slots to the text it produces. The first two tests
 * load no messages: they cover slot bounds, string truncation and colour markup. The fixture tests
 * load a small script, format requests through the manager and hand a notice to a sink. The
 * formatted text and the installed sink both outlast a single call, so the order of steps matters
 * there.
 */
#include "ui/message/message_request.h"

#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "ui/tests/message_fixture.h"
#include "world/person.h"
#include "world/reference_tables.h"

namespace {

TEST(MessageRequest, SettersFileArgumentsAndIgnoreBadSlots)
{
    CPerson persons[2];
    CKingdom kingdom;
    MessageRequest r;
    MakeMessageRequest(12, &r);
    SetMessageObjectArg(&persons[1], 3, &r);
    EXPECT_EQ(GetMessagePersonArg(&r, 3), &persons[1]);
    SetMessageObjectArg(&kingdom, 0, &r); // type 9 is not filed
    SetMessageObjectArg(&persons[0], 9, &r);
    SetMessageObjectArg(nullptr, 0, &r);
    // Only persons[1] in slot 3 may have been stored; the unfiled type, slot 9 and the null object
    // must leave no trace under any kind.
    for (int k = 0; k < kMsgKindCount; ++k) {
        for (int s = 0; s < kMessageArgSlots; ++s) {
            if (!(k == kMsgPerson && s == 3)) {
                EXPECT_EQ(r.objects[k][s], nullptr);
            }
        }
    }
    SetMessageStringArg(&r, 9, "x");
    SetMessageStringArg(&r, -1, "x");
    std::string hundred(100, 'q');
    SetMessageStringArg(&r, 2, hundred.c_str());
    EXPECT_EQ(std::string(GetMessageStringArg(&r, 2)), std::string(63, 'q'));
    EXPECT_EQ(GetMessageStringArg(&r, 9), nullptr);
    std::string kanji;
    for (int i = 0; i < 40; ++i) {
        kanji += "漢";
    }
    SetMessageStringArg(&r, 4, kanji.c_str());
    // 31 two-byte characters make 62 bytes; a 32nd would end at byte 64, past the 63-byte limit,
    // so it is dropped whole. The count relies on a two-byte literal encoding.
    EXPECT_EQ(std::strlen(GetMessageStringArg(&r, 4)), 62u); // no half character
    SetMessageNumberArg(&r, 8, 5);
    SetMessageNumberArg(&r, 9, 6);
    EXPECT_EQ(GetMessageNumberArg(&r, 8), 5);
    EXPECT_EQ(r.messageId, 12);
    ClearMessageRequest(&r);
    EXPECT_EQ(r.messageId, 12);
    EXPECT_EQ(GetMessageNumberArg(&r, 8), 0);
    EXPECT_EQ(GetMessagePersonArg(&r, 3), nullptr);
}

TEST(MessageRequest, ColorTextWrapsInMarkup)
{
    EXPECT_EQ(std::string(ColorText(1, "ABC")), "\x1b[1xABC\x1b[0x");
    EXPECT_EQ(std::string(ColorText(35, "A")), "\x1b[35xA\x1b[0x");
    const char* text = "ABC";
    // Compares pointers: colour 36 hands back the caller's text itself, not a marked-up copy.
    EXPECT_EQ(ColorText(36, text), text);
    EXPECT_EQ(ColorText(1, nullptr), nullptr);
    std::string longText(300, 'l');
    // The text is cut to 246 so that the closing markup still fits: 5 + 246 + 4 gives 255
    // characters.
    EXPECT_EQ(std::strlen(ColorText(12, longText.c_str())), 5u + 246u + 4u);
}

TEST_F(MessageTest, GetMessageTextUsesTheManagerOutput)
{
    Load("@1\none{num0}\n@2\ntwo\n");
    MessageRequest r;
    InitEmptyMessageRequest(&r);
    EXPECT_STREQ(GetMessageText(&r), "");
    MakeMessageRequest(1, &r);
    SetMessageNumberArg(&r, 0, 4);
    const char* first = GetMessageText(&r);
    EXPECT_STREQ(first, "one4");
    MakeMessageRequest(2, &r);
    const char* second = GetMessageText(&r);
    EXPECT_EQ(first, second); // one shared output: the first text is overwritten
    EXPECT_STREQ(first, "two");

    // The event scripts fill the own request and ask the manager directly.
    SetOwnMessageNumberArg(&manager, 0, 9);
    EXPECT_STREQ(manager.GetText(1), "one9");
    EXPECT_STREQ(manager.GetText(1), "one0"); // cleared after the text

    manager.Shutdown();
    MakeMessageRequest(1, &r);
    EXPECT_STREQ(GetMessageText(&r), ""); // not ready
}

TEST_F(MessageTest, NoticesGoToTheInstalledSink)
{
    Load("@5\n兵糧が尽きた\n");
    struct Recorded {
        int id = 0;
        std::string text;
    } recorded;
    SetMessageNoticeSink(
        [](int id, const char* text, void* context) {
            auto* rec = static_cast<Recorded*>(context);
            rec->id = id;
            rec->text = text;
        },
        &recorded);
    MessageRequest r;
    MakeMessageRequest(5, &r);
    ShowMessageNotice(&r);
    EXPECT_EQ(recorded.id, 5);
    EXPECT_EQ(recorded.text, "兵糧が尽きた");
    // The context points at a local, so a sink left installed would write through a dangling
    // pointer on a later notice.
    SetMessageNoticeSink(nullptr, nullptr);
}

} // namespace
