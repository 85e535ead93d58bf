/*
 * Checks text, control id, time, kana and event rules against fixed expected values, on the small
 * world the fixture builds. Most tests compare return values directly, while the quiet test runs
 * whole events and then looks at the notices and sounds the port recorded. Names, abilities and
 * targets are changed just before the check that depends on them, so the order of statements
 * inside a test matters.
 */
#include <string>

#include "world/rules/tests/rules_fixture.h"

namespace {

TEST_F(WorldRulesTest, ValueTextsAndFallbacks)
{
    // Kept as a pointer until the loop below, after all the formatters in the table have run, so a
    // text must outlive the calls that follow it.
    struct Case {
        const char* got;
        const char* want;
    } cases[] = {
        {GetSexText(2), ""},
        {GetSexText(-1), ""},
        {GetSexText(1), "女"},
        {GetTreatmentText(1), ""},
        {GetTreatmentText(-1), "－"},
        {GetCommandTypeText(255), ""},
        {GetCommandTypeText(15), "－"},
        {GetCommandTypeText(14), "出陣"},
        {FormatPersonCountText(0), "0名"},
        {FormatPersonCountText(-1), "-名"},
        {FormatPlusText(0), ""},
        {FormatPlusText(3), "+3"},
        {FormatItemEffectText(1, 4), "武力+4"},
        {FormatItemEffectText(9, 4), " "},
        {GetPersonNameWithCourtesy(0), "蒼一"},
        {FormatAttackTargetText(0), "北砦を攻略"},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(c.got, c.want);
    }
    // Editor voice numbers differ from voice numbers by a varying step: 14 maps to 15 but 16 to
    // 22, and 17 gives the empty text.
    EXPECT_STREQ(GetEditorVoiceText(14), GetVoiceText(15));
    EXPECT_STREQ(GetEditorVoiceText(16), GetVoiceText(22));
    EXPECT_STREQ(GetEditorVoiceText(17), "");
    EXPECT_EQ(std::strlen(GetScenarioTitleText(1)), 10u);
    // A scenario's title is its period's name padded; outside 0-5 both say "－".
    for (int i = 0; i < 6; ++i) {
        EXPECT_STREQ(GetScenarioTitleText(i), (std::string(GetScenarioPeriodName(i)) + "  ").c_str()) << i;
    }
    EXPECT_STREQ(GetScenarioPeriodName(3), "北方統一");
    EXPECT_STREQ(GetScenarioPeriodName(6), "－");
    EXPECT_STREQ(GetScenarioPeriodName(-1), "－");
    EXPECT_STREQ(GetScenarioTitleText(6), "－");
    EXPECT_STREQ(GetProvinceText(13), "－");
    // Set after the table above, which expects the bare name while no courtesy name is stored.
    GetPerson(0)->SetCourtesyName("字");
    EXPECT_STREQ(GetPersonNameWithCourtesy(0), "蒼一（字）");
    // A data text holding a format directive is shown as it is.
    GetCity(5)->SetName("%s%n");
    EXPECT_STREQ(FormatAttackTargetText(5), "%s%nを攻略");
}

TEST_F(WorldRulesTest, EllipsisControlIdsRectanglesAndMillis)
{
    // The mark counts as two of the eight, which leaves six digits. A text of exactly eight stays
    // whole, and a limit of 1 has no room for the mark.
    EXPECT_STREQ(EllipsizeText("0123456789", 8), "012345…");
    EXPECT_STREQ(EllipsizeText("01234567", 8), "01234567");
    EXPECT_STREQ(EllipsizeText("abc", 1), "");
    // The group sits above the low 16 bits and the index is stored plus one, so group 17, index 0
    // gives 1114113.
    EXPECT_EQ(MakeControlId(17, 0), 17u * 65536u + 1u);
    EXPECT_EQ(GetControlIndex(17, MakeControlId(17, 0)), 0);
    EXPECT_EQ(GetControlIndex(17, MakeControlIdWithSub(17, 0, 2)), -1);
    EXPECT_EQ(GetControlIndex(18, MakeControlId(17, 0)), -1);
    const QvRect r{10, 10, 5, 5};
    // The rectangle covers x from 10 to 14, so 14 is its last column: inside, but on the border
    // and therefore not strictly inside.
    EXPECT_TRUE(IsPointInRect(r, {14, 12}));
    EXPECT_FALSE(IsPointStrictlyInside(r, {14, 12}));
    EXPECT_FALSE(IsPointInRect({0, 0, 0, 5}, {0, 0}));
    EXPECT_EQ(MillisToSecondsCapped(45'000), 29);
    EXPECT_EQ(SecondsToMillis(30), -1);
    EXPECT_EQ(SecondsToMillis(3), 3000);
    EXPECT_EQ(ClassifyMillis(4999), 0);
    EXPECT_EQ(ClassifyMillis(20'000), 2);
    GetPerson(2)->SetBasePolitics(60);
    GetPerson(2)->SetBaseLeadership(60);
    // Politics and leadership tie at 60, and the tie must come out as kind 0 although politics was
    // set first.
    EXPECT_EQ(GetBestAbilityKind(2), 0);
}

TEST_F(WorldRulesTest, NarrowKatakana)
{
    struct Case {
        // Shift-JIS codes against their one-byte form. Voiced letters get values above 0xDF, where
        // the JIS X 0201 katakana end; a code outside the kana, such as 0x8140, comes back
        // unchanged.
        int code, want;
    } cases[] = {{0x8341, 0xB1}, {0x834B, 0xE0}, {0x837C, 0xF8}, {0x8394, 0xF9},  {0x837F, 0x20},
                 {0x8392, 0xA6}, {0x815B, 0xB0}, {0x8200, 0xB0}, {0x8140, 0x8140}};
    for (const Case& c : cases) {
        EXPECT_EQ(ToNarrowKatakana(c.code), c.want) << std::hex << c.code;
    }
    EXPECT_TRUE(IsValidVoicedPair(0xCA, 0xDF));
    EXPECT_FALSE(IsValidVoicedPair(0xB6, 0xDF));
    EXPECT_TRUE(IsValidVoicedPair(0xB6, 0xDE));
}

TEST_F(WorldRulesTest, QuietRunsShowNothingAndPlayNothing)
{
    struct Case {
        const char* name;
        void (*run)();
    } cases[] = {
        {"death of a ruler", [] { KillPerson(10, -1, 1, 1); }},
        {"death of a commander", [] { KillPerson(1, -1, 1, 1); }},
        {"emperor's city",
         [] {
             GetPerson(40)->SetStatusField(kStatusEmperor);
             GetPerson(40)->SetLocation(4);
             GetGameData()->Game().SetBits(66, 0, 12, 40);
             CaptureEmperorCity(4, 1);
         }},
        {"orders cancelled",
         [] {
             GetDistrict(0)->SetAttackTarget(3);
             const int city = 3;
             CancelDistrictOrders(&city, 1, nullptr, 0, 0, 1);
         }},
        {"destroyed by event", [] { DestroyForceByEvent(2, 3); }},
        {"alliance", [] { ConcludeAlliance(12, 0, 1, 1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A run changes the world, so it is rebuilt for each case. The port is emptied after the
        // rebuild so that what it holds at the end comes from the run alone.
        ClearLeave();
        BuildSmallWorld();
        m_port.notices.clear();
        m_port.sounds.clear();
        c.run();
        EXPECT_TRUE(m_port.notices.empty());
        EXPECT_TRUE(m_port.sounds.empty());
    }
    // The same order cancel, not quiet, tells the player.
    BuildSmallWorld();
    m_port.notices.clear();
    GetDistrict(0)->SetAttackTarget(3);
    const int city = 3;
    // The last argument is the quiet flag: 0 here, 1 in the table above.
    CancelDistrictOrders(&city, 1, nullptr, 0, 0, 0);
    EXPECT_TRUE(Has(m_port.notices, 5033));
    EXPECT_EQ(GetDistrict(0)->GetAttackPolicy(), 2);
    EXPECT_EQ(GetDistrict(0)->GetAttackTarget(), -1);
}

} // namespace
