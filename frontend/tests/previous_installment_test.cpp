/*
 * Builds officer files byte by byte and checks how the previous-installment import turns them into
 * exchange slots and then officers. File makes one well-formed record, Put writes it into the
 * import folder, and the tests feed it either straight to ReadPreviousInstallmentSlot or through
 * the folder scan. Slots live in a shared exchange table, so SetUp creates that table before a
 * test reads or fills it. Texts are counted in bytes of a double-byte encoding, which is why the
 * name lengths matter.
 */
#include <cstring>
#include <filesystem>
#include <vector>

#include <gtest/gtest.h>

#include "frontend/editor/officer_editor_files.h"
#include "frontend/editor/person_edit_manager.h"
#include "frontend/editor/previous_installment_import.h"
#include "frontend/tests/editor_fixture.h"
#include "host/file.h"

namespace {

class PreviousInstallmentTest : public EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        std::filesystem::create_directories(m_documents / "OSTREL" / "Pelun" / "TPrsn");
        CreateExchangeTable(nullptr);
    }
    // An officer file of the previous installment.
    static std::vector<uint8_t> File(const char* surname, const char* given, int sex, int birth, int death)
    {
        // Zero filling ends the texts: the copies below write no terminator of their own.
        std::vector<uint8_t> f(kPlnFileBytes, 0);
        WriteLE32(f.data(), 1);
        // The two name fields are five bytes each and lie back to back at 4 and 9, so a five-byte
        // surname has no terminator before the given name.
        std::memcpy(f.data() + 4, surname, std::min<size_t>(5, std::strlen(surname)));
        std::memcpy(f.data() + 9, given, std::min<size_t>(5, std::strlen(given)));
        std::strcpy(reinterpret_cast<char*>(f.data() + 19), "トウ");
        WriteLE32(f.data() + 64, uint32_t(sex));
        WriteLE32(f.data() + 80, uint32_t(birth));
        WriteLE32(f.data() + 84, uint32_t(death));
        f[108] = 200;
        WriteLE32(f.data() + 156, 1);
        WriteLE32(f.data() + 160, 3);
        WriteLE32(f.data() + 180, 0xF2);
        f[196] = 80;
        f[197] = 0;
        f[198] = 150;
        f[199] = 60;
        WriteLE32(f.data() + 224, 10);
        WriteLE32(f.data() + 248, 1);
        WriteLE32(f.data() + 252, 2);
        WriteLE32(f.data() + 256, 4);
        WriteLE32(f.data() + 260, 4);
        std::strcpy(reinterpret_cast<char*>(f.data() + 272), "一行目\r\n二行目");
        return f;
    }
    void Put(const char* name, const std::vector<uint8_t>& bytes)
    {
        WriteBytes(m_documents / "OSTREL" / "Pelun" / "TPrsn" / name, bytes);
    }
};

TEST_F(PreviousInstallmentTest, TroopTypesTacticsAndSkillsFromTheTables)
{
    // A later type has to beat the best so far strictly. In the last case zeros do not displace
    // the first type although its own value is -5.
    EXPECT_EQ(PlnTroopType(3, 3, 2, 3), 0) << "ties keep the earlier; cavalry must be greater";
    EXPECT_EQ(PlnTroopType(1, 2, 4, 4), 2);
    EXPECT_EQ(PlnTroopType(1, 2, 4, 5), 1);
    EXPECT_EQ(PlnTroopType(-5, 0, 0, 0), 0);
    EXPECT_EQ(PlnTactic(14, 0), 5);
    EXPECT_EQ(PlnSkill(14), -1);
    EXPECT_EQ(PlnTactic(10, 0), 11);
    EXPECT_EQ(PlnSkill(10), 7);
    EXPECT_EQ(PlnTactic(90, 1), 7) << "the personality's fallback";
    EXPECT_EQ(PlnSkill(90), 1);
    EXPECT_EQ(PlnTactic(-1, 5), 0);
    EXPECT_EQ(PlnVoiceType(3), 2);
    EXPECT_EQ(PlnVoiceType(9), 12);
}

TEST_F(PreviousInstallmentTest, AFileBecomesASlotWithItsValuesClampedIntoTheirFields)
{
    // Several raw values lie outside the slot's ranges on purpose: birth 50 rises to 130, death
    // 900 falls to 353, and the ability bytes 0 and 150 become 1 and 100.
    ASSERT_TRUE(ReadPreviousInstallmentSlot(File("東", "風", 1, 50, 900), 3));
    const CExchangePerson* s = GetExchangePerson(3);
    EXPECT_STREQ(s->GetSurname(), "東");
    EXPECT_STREQ(s->GetNameReading(), "\xC4\xB3") << "ﾄｳ";
    EXPECT_EQ(s->GetFaceId(), 1250) << "a woman's face";
    EXPECT_EQ(s->GetBirthYear(), 130);
    EXPECT_EQ(s->GetDebutYear(), 144);
    EXPECT_EQ(s->GetDeathYearField(), 353);
    EXPECT_EQ(s->GetBaseWarPower(), 1);
    EXPECT_EQ(s->GetBaseIntelligence(), 100);
    EXPECT_EQ(s->GetCompatibility(), 149);
    EXPECT_EQ(s->GetSenseOfDuty(), 2);
    EXPECT_EQ(s->GetHeikaIndex(), 2);
    EXPECT_EQ(s->GetTacticsIndex(), 11);
    EXPECT_TRUE(s->HasOwnSkill(7));
    EXPECT_EQ(s->GetVoiceType(), 2);
    EXPECT_EQ(s->GetId(), 3);
    EXPECT_STREQ(reinterpret_cast<const char*>(s->GetBiographyBytes() + 4), "一行目\n二行目") << "CR removed";
}

TEST_F(PreviousInstallmentTest, NamesAreCutWithoutSplittingACharacter)
{
    // "AB東" takes 1+1+2 = 4 bytes and fits. "C東風" takes 5, and a plain cut at four would leave
    // half of 風, so only three bytes are kept.
    ASSERT_TRUE(ReadPreviousInstallmentSlot(File("AB東", "C東風", 0, 180, 240), 0));
    EXPECT_STREQ(GetExchangePerson(0)->GetSurname(), "AB東");
    EXPECT_STREQ(GetExchangePerson(0)->GetGivenName(), "C東") << "風 would pass the fourth byte";
}

TEST_F(PreviousInstallmentTest, TheScanCountsOnlyWholeOfficerFiles)
{
    Put("a.pln", File("東", "風", 0, 180, 240));
    std::vector<uint8_t> other = File("南", "星", 0, 180, 240);
    // The leading word is 1 in a file that counts; with 2 this one has the right size but is
    // passed over.
    WriteLE32(other.data(), 2);
    Put("b.pln", other);
    std::vector<uint8_t> shortFile = File("西", "雨", 0, 180, 240);
    shortFile.resize(500);
    Put("c.pln", shortFile);
    EXPECT_EQ(ImportPreviousInstallmentFiles(1), 1);
    ASSERT_EQ(ImportPreviousInstallmentFiles(0), 1);
    EXPECT_STREQ(GetExchangePerson(0)->GetFullName(), "東風");
    EXPECT_FALSE(GetExchangePerson(1)->IsValid());
    // Slot 0 of the exchange table becomes officer 1000, whose blood kin is its own id.
    ASSERT_EQ(ImportOfficer(0), 1);
    EXPECT_STREQ(GetPerson(1000)->GetFullName(), "東風");
    EXPECT_EQ(GetPerson(1000)->GetBloodKinId(), 1000);
}

} // namespace
