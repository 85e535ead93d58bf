/*
 * Checks the editor's save files by writing them to disk, wiping or altering what is in memory,
 * and reading them back. MakeData.qvu for new officers and EditData.qvu for changed faces live in
 * the edit folder. Single officers travel through the exchange folder by way of a slot table: an
 * export fills a slot and writes a file, an import loads files into slots and then copies one slot
 * to a free new officer place. Place n is person 1000 + n. The tables are global and must be
 * created before they are used.
 */
#include "frontend/editor/officer_editor_files.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "frontend/editor/person_edit_manager.h"
#include "frontend/tests/editor_fixture.h"
#include "game/game.h"
#include "host/file.h"
#include "platform/paths.h"
#include "world/game_data.h"

namespace {

namespace fs = std::filesystem;

class EditorFilesTest : public EditorTest {
protected:
    // The names in the exchange folder, as the game sees them.
    static std::vector<std::string> ExchangeNames()
    {
        std::vector<std::string> names;
        host::FindData found;
        host::FindHandle* find = host::FindFirstFile(MakeExchangePath("*.qvu"), &found);
        // The first match is already in found when the search opens, so the body runs before the
        // search moves on; a null handle skips the loop.
        for (bool more = find != nullptr; more; more = host::FindNextFile(find, &found)) {
            names.push_back(found.name);
        }
        if (find != nullptr) {
            host::FindClose(find);
        }
        // Sorted by byte so that whole lists can be compared: '.' (0x2E) comes before '~' (0x7E),
        // which puts 東風.qvu ahead of 東風~0.qvu.
        std::sort(names.begin(), names.end());
        return names;
    }
    // The desktop's path of an exchange file named in Shift-JIS.
    static fs::path Local(const char* name)
    {
        char out[1024] = {};
        // EXPECT, because the ASSERT macros return without a value and so cannot stand in a
        // function that returns a path.
        EXPECT_TRUE(host::MapToLocalPath(MakeExchangePath(name), out, sizeof out));
        return fs::path(out);
    }
    // Everything the editor holds in memory is forgotten, as after a restart.
    static void ForgetEverything()
    {
        GetGameData()->ClearAllRecords();
        GetGameData()->Reset();
        ResetPersonEditManager();
    }
};

TEST_F(EditorFilesTest, ANewOfficerSurvivesARestartThroughMakeData)
{
    CPerson* x = NewOfficer(4, "東", "風", 1, 181, 234);
    x->SetFatherId(120);
    std::strcpy(GetMakePersonTable()->GetMakePerson(4)->GetBiography()->GetTextBuffer(), "北の港で育つ。");
    ASSERT_EQ(WriteMakeData(), 1);
    EXPECT_EQ(fs::file_size(EditFolder() / "MakeData.qvu"), uintmax_t(kMakeDataBytes));
    EXPECT_FALSE(fs::exists(EditFolder() / "MakeData.qvu.tmp")) << "the write replaces the file once done";

    ForgetEverything();
    EXPECT_FALSE(GetPerson(1004)->IsValid());
    ASSERT_EQ(ReadMakeData(), 1);
    EXPECT_STREQ(GetPerson(1004)->GetFullName(), "東風");
    EXPECT_EQ(GetPerson(1004)->GetSex(), 1);
    EXPECT_EQ(GetPerson(1004)->GetFatherId(), 120);
    EXPECT_STREQ(GetMakePersonTable()->GetMakePerson(4)->GetBiographyText(), "北の港で育つ。");
}

TEST_F(EditorFilesTest, AWrongMagicOrAShortFileLeavesTheWorldUntouched)
{
    NewOfficer(0, "東", "風");
    ASSERT_EQ(WriteMakeData(), 1);
    const std::vector<uint8_t> good = ReadBytes(EditFolder() / "MakeData.qvu");
    // Place 0 now differs from the saved file, so a read that copied the officer before refusing
    // the file would show in the name.
    NewOfficer(0, "西", "雨");

    std::vector<uint8_t> other = good;
    // Length and records stay as saved; the first 15 bytes alone become those of the other file
    // kind.
    std::memcpy(other.data(), kEditMagic, 15);
    WriteBytes(EditFolder() / "MakeData.qvu", other);
    EXPECT_EQ(ReadMakeData(), 0) << "another file's magic";

    std::vector<uint8_t> shortFile(good.begin(), good.begin() + 30'000);
    WriteBytes(EditFolder() / "MakeData.qvu", shortFile);
    EXPECT_EQ(ReadMakeData(), 0) << "a short file is not read half";
    EXPECT_STREQ(GetPerson(1000)->GetFullName(), "西雨");
    EXPECT_NE(LogText().find("nothing read"), std::string::npos);

    fs::remove(EditFolder() / "MakeData.qvu");
    EXPECT_EQ(ReadMakeData(), 0);
    EXPECT_STREQ(GetPerson(1000)->GetFullName(), "西雨");

    // With no file of his own the user starts from the data set's default one (the special officers).
    GetPerson(1150)->SetSurname("風");
    GetPerson(1150)->SetGivenName("間");
    fs::create_directories(ModulePath("DATA"));
    WriteBytes(ModulePath("DATA") / "MakeData.qvu", MakeNewOfficerFile(*GetGameData()));
    // The default file was built from memory while person 1150 had a name; clearing the name
    // afterwards leaves the file as its only source.
    GetPerson(1150)->SetSurname("");
    GetPerson(1150)->SetGivenName("");
    ASSERT_EQ(ReadMakeData(), 1);
    EXPECT_STREQ(GetPerson(1150)->GetSurname(), "風");
    GetPerson(1150)->SetSurname("");
    WriteBytes(EditFolder() / "MakeData.qvu", other);
    EXPECT_EQ(ReadMakeData(), 0) << "the user's own file, even a broken one, is never replaced by the default";
    EXPECT_STREQ(GetPerson(1150)->GetSurname(), "");
}

TEST_F(EditorFilesTest, FaceEditsGoThroughEditData)
{
    Plain(30, "甲", 0, 170, 230)->SetFaceId(30);
    CreateEditTable(nullptr);
    GetEditPerson(30)->SetFaceId(1210);
    // SetFaceId does not raise this flag, and an entry without it is passed over when the faces
    // are applied.
    GetEditPerson(30)->SetEdited(true);
    ASSERT_EQ(WriteEditData(), 1);
    EXPECT_EQ(fs::file_size(EditFolder() / "EditData.qvu"), uintmax_t(kEditDataBytes));
    ReleaseEditTable(nullptr);
    EXPECT_EQ(WriteEditData(), 0) << "no table";
    ApplyEditDataAtGameStart();
    EXPECT_EQ(GetPerson(30)->GetFaceId(), 1210);
    EXPECT_EQ(GetEditPerson(0), nullptr) << "the table is released again";
}

TEST_F(EditorFilesTest, ExchangeFileNamesCountUpAndStayInTheFolder)
{
    struct Case {
        const char* fullName;
        int n;
        const char* name;
    };
    // An n of -1 gives the plain name, 0 or more adds ~n. Characters unfit for a file name turn
    // into one underscore apiece, so the three in ../ become ___, and an empty name becomes a
    // single underscore.
    const Case cases[] = {
        {"東風", -1, "東風.qvu"}, {"東風", 0, "東風~0.qvu"}, {"../x", -1, "___x.qvu"}, {"a/b:c\\d", 3, "a_b_c_d~3.qvu"},
        {"表示", -1, "表示.qvu"}, // the trail byte of 表 is 0x5C and stays part of it
        {"", -1, "_.qvu"},
    };
    for (const Case& c : cases) {
        char name[kExchangeFileName];
        MakeExchangeFileName(name, sizeof name, c.fullName, c.n);
        EXPECT_STREQ(name, c.name) << c.fullName;
    }

    CreateExchangeTable(nullptr);
    NewOfficer(0, "東", "風");
    NewOfficer(1, "東", "風");
    NewOfficer(2, "東", "風");
    char written[kExchangeFileName] = {};
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(ExportOfficer(i, written, sizeof written), 1);
    }
    EXPECT_STREQ(written, "東風~1.qvu");
    EXPECT_EQ(ExchangeNames(), (std::vector<std::string>{"東風.qvu", "東風~0.qvu", "東風~1.qvu"}));
    fs::remove(Local("東風.qvu"));
    ASSERT_EQ(ExportOfficer(0, written, sizeof written), 1);
    EXPECT_STREQ(written, "東風.qvu") << "the plain name is free again";
    // Three exports and a fourth after the removal took slots 0 to 3; deleting a file on disk
    // gives no slot back.
    EXPECT_EQ(FindFreeExchangeSlot(), 4) << "each export keeps its slot";
}

TEST_F(EditorFilesTest, AnExportedOfficerComesBackAsANewOfficer)
{
    CreateExchangeTable(nullptr);
    CPerson* x = NewOfficer(0, "東", "風", 0, 181, 234);
    x->SetFaceId(1207);
    x->SetBaseLeadership(91);
    x->SetBloodKinId(-1);
    ASSERT_EQ(ExportOfficer(0, nullptr, 0), 1);
    EXPECT_EQ(fs::file_size(Local("東風.qvu")), uintmax_t(kExchangeFileBytes));
    // Has the right length and the right extension, so its content is the one thing that can rule
    // it out.
    WriteBytes(ExchangeFolder() / "other.qvu", std::vector<uint8_t>(kExchangeFileBytes, 'x'));

    ReleaseExchangeTable(nullptr);
    CreateExchangeTable(nullptr);
    // The argument 1 asks for the count of usable files; the call with 0 after it loads them into
    // slots.
    EXPECT_EQ(ImportExchangeFiles(1), 1) << "another magic is not counted";
    ASSERT_EQ(ImportExchangeFiles(0), 1);
    EXPECT_TRUE(GetExchangePerson(0)->IsValid());
    // Place 0 still holds the exported original, so the import lands in place 1, person 1001.
    ASSERT_EQ(ImportOfficer(0), 1);
    const CPerson* y = GetPerson(1001);
    EXPECT_STREQ(y->GetFullName(), "東風");
    EXPECT_EQ(y->GetFaceId(), 1207);
    EXPECT_EQ(y->GetBaseLeadership(), 91);
    EXPECT_EQ(y->GetBloodKinId(), 1001) << "no blood kin: his own id";
    EXPECT_EQ(GetMakePersonTable()->GetMakePerson(1)->GetIndex(), 1);
}

TEST_F(EditorFilesTest, ImportedRecordsAreCheckedFieldByField)
{
    CreateExchangeTable(nullptr);
    NewOfficer(0, "東", "風");
    ASSERT_EQ(ExportOfficer(0, nullptr, 0), 1);
    std::vector<uint8_t> file = ReadBytes(Local("東風.qvu"));
    uint8_t* r = file.data() + kEditorFileHeaderBytes;
    // The view writes through r into file, so the vector must keep its size until the edits are
    // done.
    CRecordView v(r);
    // After the position come the lowest bit, the width and the value. Twelve bits reach 4095, so
    // 1005 and 1400 both fit the field and the import's own checks have to turn them away.
    v.SetBits(40, 12, 12, 1005); // father: a new officer of another installation
    v.SetBits(41, 0, 12, 1400);  // mother out of range
    v.SetWord(42, 77);           // a historical spouse stays
    v.SetWord(46, 0x12345678u);  // liked: no person
    v.SetBits(39, 11, 4, 3);     // serving
    v.SetBits(58, 17, 13, 12);   // in city 12
    v.SetBits(39, 3, 8, 7);      // a rank
    v.SetBits(18, 5, 8, 200);    // no such tactic
    v.SetByte(70, 0);            // intelligence 0
    r[8] = 'Z';                  // the given name's terminator missing
    WriteBytes(ExchangeFolder() / "crafted.qvu", file);
    fs::remove(Local("東風.qvu"));

    // The export left its officer in slot 0, yet the crafted record is found there next (spouse 77
    // shows it), so loading starts over at slot 0.
    ASSERT_EQ(ImportExchangeFiles(0), 1);
    ASSERT_EQ(ImportOfficer(0), 1);
    const CPerson* y = GetPerson(1001);
    EXPECT_EQ(y->GetFatherId(), -1);
    EXPECT_EQ(y->GetMotherId(), -1);
    EXPECT_EQ(y->GetSpouseId(0), 77);
    EXPECT_EQ(y->GetLikedId(0), -1);
    EXPECT_EQ(y->GetStatus(), kStatusDead) << "out of play until registered";
    EXPECT_EQ(y->GetLocation(), -1);
    EXPECT_EQ(y->GetRankIndex(), -1);
    EXPECT_EQ(y->GetTacticsIndex(), 0);
    EXPECT_EQ(y->GetBaseIntelligence(), 1);
    EXPECT_EQ(y->GetGivenName()[4], 0) << "the given name ends inside its field";
}

TEST_F(EditorFilesTest, AShortExchangeFileIsSkippedAndAFullTableRefusesTheExport)
{
    CreateExchangeTable(nullptr);
    NewOfficer(0, "東", "風");
    ASSERT_EQ(ExportOfficer(0, nullptr, 0), 1);
    std::vector<uint8_t> file = ReadBytes(Local("東風.qvu"));
    file.resize(600);
    WriteBytes(Local("東風.qvu"), file);
    EXPECT_EQ(ImportExchangeFiles(0), 0);
    // The export had filled slot 0, so an import run clears old slots even when it loads nothing.
    EXPECT_FALSE(GetExchangePerson(0)->IsValid());

    for (int n = 0; n < kExchangeSlotCount; ++n) {
        GetExchangePerson(n)->SetSurname("A");
    }
    NewOfficer(1, "南", "星");
    EXPECT_EQ(ExportOfficer(1, nullptr, 0), 0) << "no free slot is a failure";
    EXPECT_FALSE(fs::exists(Local("南星.qvu")));
    EXPECT_EQ(ExportOfficer(400, nullptr, 0), 0);
}

TEST_F(EditorFilesTest, ImportStopsWhenEveryNewOfficerPlaceIsTaken)
{
    CreateExchangeTable(nullptr);
    // Fills places 0 to 149, persons 1000 to 1149, so a valid slot finds no place to go.
    for (int i = 0; i < 150; ++i) {
        NewOfficer(i, "東", "風");
    }
    ASSERT_EQ(ExportOfficer(0, nullptr, 0), 1);
    ASSERT_EQ(ImportExchangeFiles(0), 1);
    EXPECT_EQ(ImportOfficer(0), 0);
    EXPECT_EQ(ImportOfficer(1), 0) << "an empty slot";
}

} // namespace
