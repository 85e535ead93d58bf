// The online log-in form: the saved citizen ID, the text limits, the focus, and confirm and cancel
// with what each writes.
#include "online/scenes/net_certify_dialog.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/game.h"
#include "game/game_paths.h"
#include "game/system_data.h"
#include "host/clock.h"
#include "host/events.h"
#include "host/headless/headless.h"
#include "host/process.h"
#include "host/window.h"
#include "online/scenes/online_dialog_arena.h"
#include "online/scenes/scene_parts.h"
#include "ovgl/memory_allocator.h"
#include "sound/tests/heard_sounds.h"
#include "ui/draw/shared_surfaces.h"
#include "ui/message/message_file.h"
#include "ui/message/message_file_access.h"
#include "ui/message/message_interpreter.h"
#include "ui/tests/display_fixture.h"
#include "ui/tests/scripted_ui_port.h"
#include "ui/view/display_manager.h"
#include "ui/view/modal_loop.h"
#include "ui/widget/image_button.h"
#include "ui/widget/ime_input.h"
#include "ui/widget/param_view.h"

namespace fs = std::filesystem;

namespace {

// Gives each test its own save folder, cleared options, an active window and a record of the
// sounds played. The saved ID lives in two places, the options in memory and the system data file,
// and the helpers below keep them apart so that a test can tell which one the form used.
class NetCertifyDialogTest : public DisplayTest {
protected:
    void SetUp() override
    {
        DisplayTest::SetUp();
        ResetModalLoops();
        InstallScriptedUiPort();
        ResetImeInput();
        // mkdtemp writes the folder's name over the X's, so this has to be a writable array and
        // not a pointer to a literal.
        char tmpl[] = "/tmp/qvcertXXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        m_dir = tmpl;
        SetSaveFolderOverride(m_dir.c_str());
        ResetSystemDataImage();
        // Seventeen zero bytes give the setter a full ID buffer, 16 characters and the terminator,
        // where an empty literal would have a single byte.
        GetGameOptions().SetSavedCitizenId(std::string(17, '\0').c_str());
        ASSERT_NE(MakeDisplay(), nullptr);
        host::SendMessage(m_window, WM_ACTIVATE, WA_ACTIVE, 0);
        host::headless::SetIdleClockStep(1);
        m_heard.emplace(QV_DATA_DIR);
    }
    void TearDown() override
    {
        m_heard.reset(); // before the headless host is reset under its threads
        InstallScriptedUiPort();
        ResetModalLoops();
        SetSaveFolderOverride(nullptr);
        fs::remove_all(m_dir);
        DisplayTest::TearDown();
    }
    // Writes the saved citizen ID into the system data file, as an earlier session did.
    void SaveCitizenId(const char* id)
    {
        char saved[17] = {};
        std::strncpy(saved, id, 16);
        GetGameOptions().SetSavedCitizenId(saved);
        ASSERT_TRUE(SaveSystemData());
        // Clears the ID in memory after the file is written, so a form that shows it afterwards
        // must have loaded it from the file.
        GetGameOptions().SetSavedCitizenId(std::string(17, '\0').c_str());
    }
    // Wipes the ID in memory and reloads the file, so the answer cannot be a leftover of the
    // form's own write to the options. The options hold the file's contents afterwards. The check
    // is an EXPECT because GoogleTest's fatal ASSERT macros need a function returning void.
    std::string SavedOnDisk()
    {
        GetGameOptions().SetSavedCitizenId(std::string(17, '\0').c_str());
        EXPECT_EQ(LoadSystemData(), 1);
        return GetGameOptions().GetSavedCitizenId();
    }
    bool SystemFileExists() const { return fs::exists(m_dir + "/sdata.qvu"); }

    // Optional so that TearDown can end it before the base class's teardown; a plain member would
    // live until the fixture itself is destroyed.
    std::optional<CHeardSounds> m_heard;
    std::string m_dir;
};

// A missing button also reads as unticked, so a test that expects false should first assert that
// the button exists.
bool BoxTicked(const CNetCertifyDialog& form)
{
    return form.m_buttons[0] != nullptr && (form.m_buttons[0]->m_flags & ViewFlags::kLatched) != 0;
}

} // namespace

TEST_F(NetCertifyDialogTest, WithoutASavedIdTheFormStartsEmptyAndConfirmWritesZeroBytes)
{
    CNetCertifyDialog form;
    form.Open();
    ASSERT_NE(form.m_fields[0], nullptr);
    ASSERT_NE(form.m_buttons[0], nullptr);
    EXPECT_STREQ(form.m_citizenId, "");
    EXPECT_EQ(form.m_saveId, 0);
    EXPECT_FALSE(BoxTicked(form));
    form.SetInitialFocus();
    EXPECT_TRUE(form.m_fields[0]->HasFocus()) << "an empty id takes the focus";
    form.SetCitizenId("VARNIK-0042");
    ViewEvent enter{kEventKeyDown, 13};
    form.OnEvent(enter);
    EXPECT_EQ(GetModalLoopState().modalResult, 1);
    EXPECT_TRUE(m_heard->Cues().empty()) << "Enter confirms without a sound";
    form.Close();
    // The save folder started empty, so the form wrote this file even though the box was unticked;
    // only the ID in it is blank.
    EXPECT_TRUE(SystemFileExists());
    EXPECT_EQ(SavedOnDisk(), "") << "the box was not ticked";
}

// The form builds in the online dialog arena, not in what the start-up arenas leave of the system's
// heap, and gives every byte back on closing.
TEST_F(NetCertifyDialogTest, TheFormBuildsInTheOnlineDialogArenaAndGivesItBack)
{
    constexpr int kOnlineDialogArena = 16;
    std::vector<uint8_t> block(6u << 20);
    auto* arena = ovgl::GetMemoryArena(kOnlineDialogArena);
    arena->Initialize(block.data(), block.size(), 4, 4, 16);
    // Guards the measurement: if the dialogs took their memory elsewhere, the used size of this
    // arena would say nothing about the form.
    ASSERT_EQ(GetOnlineDialogAllocator(), arena);
    const size_t before = arena->GetUsedSize();
    {
        CNetCertifyDialog form;
        form.Open();
        ASSERT_NE(form.m_surface, nullptr);
        ASSERT_NE(form.m_fields[0], nullptr);
        EXPECT_GT(arena->GetUsedSize(), before) << "its controls and sprites";
        form.Close();
        // Measured while the form still exists, so it is Close and not the destructor that has to
        // give the memory back.
        EXPECT_EQ(arena->GetUsedSize(), before);
    }
    // The arena must let go of the block before the vector that owns it is destroyed at the end of
    // the test.
    arena->DetachBlock();
}

// Both explanations of the default data are read to their last word in their panels.
TEST_F(NetCertifyDialogTest, EachPanelShowsItsWholeText)
{
    // The message files where the data build left them.
    CQorvuMessageFileAccess access;
    auto manager = std::make_unique<CQorvuMessageManager>();
    // Goes up from the executable's folder and across to the data: a test at /b/bin/t reads
    // /b/data/Msg.
    const fs::path folder = fs::path(host::ExecutablePath()).parent_path().parent_path() / "data" / "Msg";
    ASSERT_EQ(access.Init(), 1);
    for (int n = 1; n <= 5; ++n) {
        const std::string file = (folder / ("QVUMSG0" + std::to_string(n) + ".QVU")).string();
        // Files count from 1 and slots from 0, so QVUMSG03.QVU goes into slot 2.
        CMessageFile* slot = manager->GetFileSlot(n - 1);
        ASSERT_EQ(slot->Load(n, file.c_str(), &access), 1) << file << ": the default data is built before the tests";
        manager->AppendMessageFile(slot);
    }
    access.Shutdown();
    ASSERT_EQ(InitializeMessageManager(manager.get()), 1);
    SetMessageManagerForTest(manager.get());
    // An empty message would fit its panel whatever its size, so both texts must have content
    // before the fit means anything.
    ASSERT_GT(std::strlen(SceneMessageText(6286)), 0u);
    ASSERT_GT(std::strlen(SceneMessageText(6287)), 0u);
    CNetCertifyDialog form;
    form.Open();
    for (int k = 0; k < 2; ++k) {
        ASSERT_NE(form.m_panelTexts[k], nullptr) << k;
        EXPECT_TRUE(form.m_panelTextWhole[k]) << "panel " << k << " cuts its text";
    }
    form.Close();
    // Takes the manager out of shared use before it is destroyed, and after the form that shows
    // its texts has closed.
    SetMessageManagerForTest(nullptr);
    manager.reset();
}

TEST_F(NetCertifyDialogTest, ASavedIdFillsTheFieldTicksTheBoxAndUntickingErasesIt)
{
    SaveCitizenId("OSTREL-1138");
    CNetCertifyDialog form;
    form.Open();
    EXPECT_STREQ(form.m_citizenId, "OSTREL-1138");
    EXPECT_EQ(form.m_saveId, 1);
    EXPECT_TRUE(BoxTicked(form));
    // The stored user id replaces the loaded one; the box keeps its state.
    form.SetCitizenId("OSTREL-2000");
    EXPECT_TRUE(BoxTicked(form));
    // A click on the label toggles like the box itself.
    const Rect label = form.m_labels[2]->GetAbsoluteRect();
    ViewEvent click{kEventClick, 0};
    // The event's id is 0, so only the position, five pixels inside the label, can tell the form
    // what was clicked.
    click.x = label.x + 5;
    click.y = label.y + 5;
    form.OnEvent(click);
    EXPECT_EQ(form.m_saveId, 0);
    EXPECT_FALSE(BoxTicked(form));
    EXPECT_EQ(m_heard->Cues(), std::vector<int>{1});
    form.OnCertifyAction(1);
    form.Close();
    // Confirming with the box unticked overwrites the earlier ID with an empty one, although the
    // form still held OSTREL-2000.
    EXPECT_EQ(SavedOnDisk(), "");
}

TEST_F(NetCertifyDialogTest, ATickedBoxSavesTheIdOnConfirm)
{
    CNetCertifyDialog form;
    form.Open();
    form.SetCitizenId("KESTRA-7");
    ViewEvent box{kEventClick, CNetCertifyDialog::kSaveBoxId};
    form.OnEvent(box);
    EXPECT_TRUE(BoxTicked(form));
    ViewEvent ok{kEventClick, CNetCertifyDialog::kOkId};
    form.OnEvent(ok);
    EXPECT_EQ(GetModalLoopState().modalResult, 1);
    form.Close();
    EXPECT_EQ(SavedOnDisk(), "KESTRA-7");
}

TEST_F(NetCertifyDialogTest, TextsKeepTheirLimitsAndFilledTextsTakeNoFocus)
{
    CNetCertifyDialog form;
    form.Open();
    form.SetCitizenId("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    EXPECT_STREQ(form.m_citizenId, "ABCDEFGHIJKLMNOP");
    form.SetPassword("0123456789abcdefghijklmnop");
    EXPECT_STREQ(form.m_password, "0123456789abcdefghij");
    // Fifteen single bytes and a two-byte character at byte 15: the character is not split.
    form.SetCitizenId("123456789012345\x82\xa0");
    // The limit of 16 bytes leaves room for one more, but that would be 0x82 alone, the first half
    // of the character, so the text ends at 15.
    EXPECT_STREQ(form.m_citizenId, "123456789012345");
    form.SetInitialFocus();
    EXPECT_FALSE(form.m_fields[0]->HasFocus());
    EXPECT_FALSE(form.m_fields[1]->HasFocus());
    form.Close();
}

TEST_F(NetCertifyDialogTest, ARightClickCancelsAndTouchesNothing)
{
    SaveCitizenId("OSTREL-1138");
    const auto before = fs::last_write_time(m_dir + "/sdata.qvu");
    char userId[17] = "STORED-ID";
    char password[21] = "stored-pw";
    // The input is queued before the dialog runs, because the call returns only once the modal run
    // has ended.
    host::headless::PushMouse(WM_RBUTTONDOWN, 300, 300, 0, host::TimeGetTime() + 10);
    host::headless::PushMouse(WM_RBUTTONUP, 300, 300, 0, host::TimeGetTime() + 12);
    EXPECT_EQ(RunNetCertifyDialog(userId, password), -1);
    EXPECT_STREQ(userId, "STORED-ID");
    EXPECT_STREQ(password, "stored-pw");
    // Compared as well as the contents, since writing the same ID again would leave the file's
    // text unchanged but not its time.
    EXPECT_EQ(fs::last_write_time(m_dir + "/sdata.qvu"), before);
    EXPECT_EQ(SavedOnDisk(), "OSTREL-1138");
}

TEST_F(NetCertifyDialogTest, EnterInTheModalRunGivesTheTypedTexts)
{
    char userId[17] = "";
    char password[21] = "";
    host::headless::PushText("ID77", host::TimeGetTime() + 10);
    // Key 9 is Tab. Both texts are empty, so typing starts in the ID field, and Tab must move the
    // focus before "pw" arrives. The rising time stamps keep that order: ID at 10, Tab at 12 and
    // 13, password at 14, Enter at 16.
    host::headless::PushKey(9, true, host::TimeGetTime() + 12);
    host::headless::PushKey(9, false, host::TimeGetTime() + 13);
    host::headless::PushText("pw", host::TimeGetTime() + 14);
    host::headless::PushKey(13, true, host::TimeGetTime() + 16);
    host::headless::PushKey(13, false, host::TimeGetTime() + 17);
    EXPECT_EQ(RunNetCertifyDialog(userId, password), 1);
    EXPECT_STREQ(userId, "ID77");
    EXPECT_STREQ(password, "pw");
}
