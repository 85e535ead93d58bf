// The settings dialog run by clicks: a choice kept across a restart, the pages each context shows,
// Cancel's volumes, and a new screen mode picked from the list, applied and stored.
#include "frontend/startup/settings_dialog.h"

#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

#include "frontend/startup/screen_resolution.h"
#include "frontend/tests/startup_game_fixture.h"
#include "game/game.h"
#include "game/game_options.h"
#include "game/system_data.h"
#include "platform/registry_settings.h"
#include "sound/tests/heard_sounds.h"
#include "ui/sprite/image_sprite.h"
#include "ui/tests/scripted_ui_port.h"
#include "ui/view/display_manager.h"
#include "ui/view/touch_manipulator.h"
#include "ui/view/view_event.h"
#include "ui/widget/group_button.h"
#include "ui/widget/param_view.h"
#include "ui/widget/slider_view.h"
#include "ui/widget/str_button.h"
#include "world/game_data.h"
#include "world/record_bits.h"

namespace {

// Rows of the view's table.
constexpr int kRowDifficulty = 0, kRowLifespan = 1, kRowEvents = 4, kRowMessageSpeed = 15;
// Numbers of the tabs, counted from 0 over all four, including those a context hides.
constexpr int kTabBattle = 2, kTabSystem = 3;

// The tests work in two ways. Some open a dialog without running it and call its parts directly.
// Others first measure where the buttons lie, queue clicks with their times and then run the
// dialog, which takes the clicks from inside its own loop.
class SettingsDialogTest : public StartupGameTest {
protected:
    void SetUp() override
    {
        StartupGameTest::SetUp();
        ReadSystemData(); // the first run: the file is made with the defaults
    }
    static DialogSetup SettingsSetup()
    {
        DialogSetup setup;
        setup.allocator = ovgl::GetRootAllocator();
        setup.priority = 0x50000;
        setup.width = 1024;
        setup.height = 420;
        setup.idBase = 0x10000;
        return setup;
    }
    // An open dialog of the context, not run: its parts where the run will have them.
    static void OpenProbe(CStartupConfigurationDlg& dialog, int context)
    {
        // The setup, the context and the buttons are given before Open, so that the parts are laid
        // out for that context. The caller closes the dialog, and resets the edit manager if a
        // later opening must not see what this one left there.
        dialog.Setup(SettingsSetup());
        dialog.SetContext(context);
        dialog.SetButtons(0, 0, -1);
        dialog.Open();
    }
    static int SelectedChoice(const CStartupConfigurationView& view, int row)
    {
        const CGroupButton* group = view.GetRowGroup(row);
        // Gives -1 both for a row without a group and for a group in which nothing is chosen.
        return group != nullptr && group->GetCurrent() != nullptr ? group->IndexOf(group->GetCurrent()) : -1;
    }
    // The choice and OK rectangles of a context's dialog, taken from an open probe.
    struct Places {
        Rect tabs[4];
        Rect choices[CStartupConfigurationView::kRowCount][4];
        Rect change, ok;
        Rect bgmMinus, bgmMinimum;
    };
    static Places PlacesOf(int context)
    {
        // Value-initialized, so a part the context lacks keeps an empty rectangle. Tests check a
        // width before clicking where a missing part would send the click to a meaningless place.
        Places p{};
        CStartupConfigurationDlg probe;
        OpenProbe(probe, context);
        CStartupConfigurationView* view = probe.m_view;
        // The null check sits in the loop condition, so a dialog that failed to make its view
        // gives empty rectangles instead of a crash.
        for (int t = 0; view != nullptr && t < 4; ++t) {
            if (view->m_tabs[t] != nullptr) {
                p.tabs[t] = view->m_tabs[t]->GetAbsoluteRect();
            }
        }
        for (int r = 0; view != nullptr && r < CStartupConfigurationView::kRowCount; ++r) {
            for (int k = 0; k < 4; ++k) {
                if (CQorvuStrButton* b = view->GetChoiceButton(r, k)) {
                    p.choices[r][k] = b->GetAbsoluteRect();
                }
            }
        }
        if (view != nullptr && view->m_change != nullptr) {
            p.change = view->m_change->GetAbsoluteRect();
        }
        if (probe.m_button[0] != nullptr) {
            p.ok = probe.m_button[0]->GetAbsoluteRect();
        }
        if (CSliderView* bgm = view != nullptr ? view->GetSlider(0) : nullptr) {
            p.bgmMinus = bgm->m_minus != nullptr ? bgm->m_minus->GetAbsoluteRect() : Rect{};
            p.bgmMinimum = bgm->m_minButton != nullptr ? bgm->m_minButton->GetAbsoluteRect() : Rect{};
        }
        // The probe must leave nothing behind: the run that follows has to start from the stored
        // options, not from the edit state of this opening.
        probe.Close();
        ResetConfigEditManager();
        return p;
    }
};

TEST_F(SettingsDialogTest, AChoiceClickedAndConfirmedIsReadBackAfterARestart)
{
    // Starts from a value other than the one clicked, so that reading 2 later proves the click
    // took effect.
    GetGameOptions().SetDifficultySetting(0);
    const Places p = PlacesOf(0);
    ASSERT_GT(p.choices[kRowDifficulty][2].w, 0);
    ASSERT_GT(p.ok.w, 0);
    uint32_t t = host::TimeGetTime();
    // The clicks are queued before the run because the run does not return until the dialog
    // closes. Each carries the time at which it is due.
    ClickCentre(p.choices[kRowDifficulty][2], t + 200); // "上級"
    ClickCentre(p.ok, t + 600);
    RightClick(t + 3000); // leaves the dialog should a click have been missed
    EXPECT_EQ(RunStartupConfigurationDialog(0, nullptr), 1);
    EXPECT_EQ(GetGameOptions().GetDifficultySetting(), 2);

    // The next run of the program: the system data file read into a fresh record.
    ResetSystemDataImage();
    // Empties the options in memory as well, so the 2 read below can have come from nowhere but
    // the file.
    GetGameOptions().Clear();
    ResetConfigEditManager();
    ASSERT_EQ(LoadSystemData(), 1);
    EXPECT_EQ(GetGameOptions().GetDifficultySetting(), 2);
    CStartupConfigurationDlg dialog;
    // The stored value also has to reach the dialog: the third choice is the one marked when it
    // opens again.
    OpenProbe(dialog, 0);
    ASSERT_NE(dialog.m_view, nullptr);
    EXPECT_EQ(SelectedChoice(*dialog.m_view, kRowDifficulty), 2);
    dialog.Close();
}

TEST_F(SettingsDialogTest, EachContextShowsItsTabsAndStartsOnItsFirst)
{
    struct ContextCase {
        int context;
        const char* shown; // tabs 0-3
        int startTab;
    };
    // An x stands for a visible tab and a dot for one that is hidden or was not made. The start
    // tab is the first x: context 1 hides tab 0 and so opens on tab 1.
    const ContextCase cases[] = {{0, "xxxx", 0}, {1, ".xxx", 1}, {2, "..xx", kTabBattle}};
    for (const ContextCase& c : cases) {
        CStartupConfigurationDlg dialog;
        OpenProbe(dialog, c.context);
        ASSERT_NE(dialog.m_view, nullptr);
        CStartupConfigurationView& view = *dialog.m_view;
        std::string shown;
        for (int tab = 0; tab < 4; ++tab) {
            shown += view.m_tabs[tab] != nullptr && view.m_tabs[tab]->IsVisible() ? 'x' : '.';
        }
        EXPECT_EQ(shown, c.shown) << "context " << c.context;
        EXPECT_EQ(view.GetCurrentTab(), c.startTab);
        // Asks for tab 0 in every context. Where it is hidden the request is dropped and the
        // current tab stays, rather than moving to the nearest shown one.
        view.SetCurrentTab(0);
        EXPECT_EQ(view.GetCurrentTab(), c.context == 0 ? 0 : c.startTab) << "a hidden tab is never switched to";
        EXPECT_EQ((dialog.m_startupFlags & CStartupBaseDialog::kBackground300) != 0, c.context == 1);
        dialog.Close();
        // The edit manager can carry a tab and unsaved edits into the next opening, which would
        // disturb the start tab of the next context.
        ResetConfigEditManager();
    }
}

// Each tab's help box has its frame and each option row its plate, shown with their page only.
TEST_F(SettingsDialogTest, TheHelpBoxFramesAndRowPlatesShowWithTheirPage)
{
    CStartupConfigurationDlg dialog;
    OpenProbe(dialog, 0);
    ASSERT_NE(dialog.m_view, nullptr);
    CStartupConfigurationView& view = *dialog.m_view;
    // Goes up from 0 to 3 and then down to 1, so pages are left and entered in both directions.
    for (const int tab : {0, 3, 1}) {
        view.SetCurrentTab(tab);
        view.Animate(0.5f); // past the slide
        SCOPED_TRACE(tab);
        for (int t = 0; t < 4; ++t) {
            const CImageSprite* frame = view.m_frames.At(view.m_helpFrame[t]);
            ASSERT_NE(frame, nullptr) << "help box " << t;
            EXPECT_EQ(frame->IsVisible(), t == tab) << "help box " << t;
        }
        for (int r = 0; r < CStartupConfigurationView::kRowCount; ++r) {
            const CImageSprite* plate = view.m_frames.At(view.m_rowFrame[r]);
            ASSERT_NE(plate, nullptr) << "row " << r;
            // A plate has to match its own row in both states: one left visible without its row
            // would show as an empty bar on another page.
            EXPECT_EQ(plate->IsVisible(), view.GetRowGroup(r)->IsVisible()) << "row " << r;
        }
    }
    dialog.Close();
}

TEST_F(SettingsDialogTest, ATabsPageSlidesInFromItsSideAndThenTakesInput)
{
    CStartupConfigurationDlg dialog;
    OpenProbe(dialog, 0);
    ASSERT_NE(dialog.m_view, nullptr);
    CStartupConfigurationView& view = *dialog.m_view;
    CImageSprite* slide = view.m_slideSprite;
    ASSERT_NE(slide, nullptr);
    dialog.AttachSprites(); // the pages are drawn from the sprites on screen
    EXPECT_FALSE(slide->IsVisible());
    view.SetCurrentTab(3);
    EXPECT_TRUE(slide->IsVisible());
    // The sprite shows a window onto the old and the new page side by side, and srcX is where that
    // window begins. Going to a higher tab it moves from 0 towards 1024.
    EXPECT_EQ(slide->m_desc.srcX, 0) << "the old page first, the new one coming from the right";
    // While the sprite slides, the controls of both the old and the new page are hidden, so
    // neither can be clicked.
    EXPECT_FALSE(view.GetSlider(0)->IsVisible());
    EXPECT_FALSE(view.GetRowGroup(0)->IsVisible());
    view.Animate(0.1f);
    // A quarter of 1024 after 0.1, so the whole way takes 0.4. The margin of 1 allows for rounding
    // of the float steps.
    EXPECT_NEAR(slide->m_desc.srcX, 256, 1);
    // Brings the total to 0.5, past the end: the sprite goes and the controls of the new page
    // appear.
    view.Animate(0.4f);
    EXPECT_FALSE(slide->IsVisible());
    EXPECT_TRUE(view.GetSlider(0)->IsVisible());
    EXPECT_FALSE(view.GetRowGroup(0)->IsVisible());
    view.SetCurrentTab(1);
    EXPECT_EQ(slide->m_desc.srcX, 1024) << "to a lower tab: from the left";
    view.Animate(0.5f);
    EXPECT_FALSE(view.GetSlider(0)->IsVisible());
    dialog.Close();
}

TEST_F(SettingsDialogTest, ASwipeTurnsToTheNeighbouringShownTabOncePerGesture)
{
    CHeardSounds heard(QV_DATA_DIR);
    CStartupConfigurationDlg dialog;
    OpenProbe(dialog, 1); // tabs 1-3 shown, the first one current
    ASSERT_NE(dialog.m_view, nullptr);
    CStartupConfigurationView& view = *dialog.m_view;
    // The message carries the distance moved in x and y, not a position. The flags tell a finger's
    // move (0) from inertia and from the end of the gesture.
    const auto pan = [&view](int32_t dx, int32_t dy, int32_t flags) {
        InputMessage m;
        m.x = dx;
        m.y = dy;
        m.flags = flags;
        view.OnGesturePan(m);
    };
    ASSERT_EQ(view.GetCurrentTab(), 1);
    pan(40, 0, 0);
    EXPECT_EQ(view.GetCurrentTab(), 1) << "rightward from the first shown tab: tab 0 is hidden";
    EXPECT_TRUE(heard.Cues().empty());
    // A move to the left turns to the next tab, with one cue. The refused move before it made no
    // sound.
    pan(-40, 3, 0);
    EXPECT_EQ(view.GetCurrentTab(), 2);
    EXPECT_EQ(heard.Cues(), std::vector<int>{2});
    // Lets the slide finish first, so that the refusal below comes from the one-switch rule and
    // not from a running slide.
    view.Animate(0.5f);
    pan(-40, 0, 0);
    EXPECT_EQ(view.GetCurrentTab(), 2) << "one switch per gesture";
    // The end of a gesture is what permits the next switch.
    pan(0, 0, kGestureEnd);
    pan(-5, 60, kGestureInertia);
    EXPECT_EQ(view.GetCurrentTab(), 2) << "an upright flick is snapped to its axis: no switch";
    // Inertia may switch tabs too, provided the gesture has not done so yet. The upright flick
    // before it did not use up the switch.
    pan(-60, 5, kGestureInertia);
    EXPECT_EQ(view.GetCurrentTab(), 3);
    pan(0, 0, kGestureEnd);
    pan(60, 0, 0);
    EXPECT_EQ(view.GetCurrentTab(), 3) << "ignored while the slide runs";
    view.Animate(0.5f);
    // The same gesture as the ignored move: a move refused because of the slide does not use up
    // the gesture's one switch, so this one turns from tab 3 to tab 2.
    pan(60, 0, 0);
    EXPECT_EQ(view.GetCurrentTab(), 2);
    dialog.Close();

    struct SnapCase {
        int32_t dx, dy, x, y;
    };
    // The smaller part is dropped when it is less than a tenth of the larger: 9 beside 100 goes,
    // 10 beside 100 stays, and 3 beside 40 goes. Signs are kept, and a pan of 0, 0 stays as it is.
    for (const SnapCase& c :
         {SnapCase{100, 9, 100, 0}, SnapCase{100, 10, 100, 10}, SnapCase{-3, -40, 0, -40}, SnapCase{0, 0, 0, 0}}) {
        int32_t x = c.dx, y = c.dy;
        SnapPanToAxis(&x, &y);
        EXPECT_EQ(x, c.x) << c.dx << "," << c.dy;
        EXPECT_EQ(y, c.y) << c.dx << "," << c.dy;
    }
}

TEST_F(SettingsDialogTest, AValueNoChoiceOffersIsKeptAndLockedRowsRefuseTheirOtherChoices)
{
    GetGameOptions().SetMessageSpeedSetting(5);                           // the record allows 0..5, the row 0..3
    GetGameData()->Game().SetBits(0, 19, 3, 2);                           // the scenario fixes lifespan to "なし"
    CRecordView(GetGameData()->HeaderBlock().data()).SetBits(0, 8, 4, 3); // and historical events
    CStartupConfigurationDlg dialog;
    OpenProbe(dialog, 0);
    ASSERT_NE(dialog.m_view, nullptr);
    CStartupConfigurationView& view = *dialog.m_view;
    // No choice is marked for the 5. Marking the nearest one would make OK overwrite a value the
    // user never touched.
    EXPECT_EQ(SelectedChoice(view, kRowMessageSpeed), -1);
    EXPECT_EQ(SelectedChoice(view, kRowLifespan), 2);
    // The choice that matches the scenario stays enabled and the other two are disabled, so a
    // click cannot move the row away from the fixed value.
    EXPECT_EQ(view.GetChoiceButton(kRowLifespan, 0)->m_flags & ViewFlags::kEnabled, 0u);
    EXPECT_EQ(view.GetChoiceButton(kRowLifespan, 1)->m_flags & ViewFlags::kEnabled, 0u);
    EXPECT_NE(view.GetChoiceButton(kRowLifespan, 2)->m_flags & ViewFlags::kEnabled, 0u);
    EXPECT_EQ(SelectedChoice(view, kRowEvents), 1);
    EXPECT_EQ(view.GetChoiceButton(kRowEvents, 0)->m_flags & ViewFlags::kEnabled, 0u);
    dialog.EndOk();
    EXPECT_EQ(GetGameOptions().GetMessageSpeedSetting(), 5) << "a row without a choice leaves its field";
    // OK writes the value fixed by the scenario into the options, although the user chose nothing
    // in that row.
    EXPECT_EQ(GetGameOptions().GetLifespanSetting(), 2);
    dialog.Close();
}

TEST_F(SettingsDialogTest, CancelPutsBackTheVolumesHeardBefore)
{
    GetGameOptions().SetVoiceVolumeSetting(80);
    CStartupConfigurationDlg dialog;
    OpenProbe(dialog, 2);
    ASSERT_NE(dialog.m_view, nullptr);
    CSliderView* voice = dialog.m_view->GetSlider(2);
    ASSERT_NE(voice, nullptr);
    EXPECT_EQ(voice->m_value, 80u);
    voice->SetRange(100, 0, 15);
    // The preview belongs to the derived slider while GetSlider hands out the base type. The cast
    // relies on the dialog making its volume sliders of the derived kind.
    static_cast<CConfigSliderView*>(voice)->PlayPreview();
    EXPECT_EQ(GetConfigEditManager().m_voiceVolume, 15) << "heard at once";
    // The moved slider had already changed the volume in use, so Cancel has to put 80 back there
    // as well as leave the option alone.
    dialog.EndCancel();
    EXPECT_EQ(GetConfigEditManager().m_voiceVolume, 80);
    EXPECT_EQ(GetGameOptions().GetVoiceVolumeSetting(), 80);
    dialog.Close();
}

// A tab answers with the page sound; the slider's step and end buttons play no click of their own
// (the BGM slider has no preview either, so its steps are silent).
TEST_F(SettingsDialogTest, TheTabsSoundIsThePageSoundAndTheSlidersButtonsStepSilently)
{
    // Starts well above 0, so that the 0 expected at the end shows the minimum button was reached.
    GetGameOptions().SetBgmVolumeSetting(50);
    const Places p = PlacesOf(2);
    ASSERT_GT(p.bgmMinus.w, 0);
    ASSERT_GT(p.bgmMinimum.w, 0);
    // Made after the places are measured, so the probe's opening and closing cannot add cues to
    // the list.
    CHeardSounds heard(QV_DATA_DIR);
    uint32_t t = host::TimeGetTime();
    ClickCentre(p.tabs[kTabSystem], t + 200);
    // The slider takes no input until the page has slid in, so the click is set a full second
    // after the one on the tab.
    ClickCentre(p.bgmMinus, t + 1200); // after the slide
    ClickCentre(p.bgmMinimum, t + 1600);
    ClickCentre(p.ok, t + 2000);
    RightClick(t + 4000);
    EXPECT_EQ(RunSettingsDialog(2), 7);
    EXPECT_EQ(GetGameOptions().GetBgmVolumeSetting(), 0) << "both buttons took their clicks";
    // The tab's sound, then OK's.
    EXPECT_EQ(heard.Cues(), (std::vector<int>{2, 1}));
}

TEST_F(SettingsDialogTest, HelpFollowsThePointerAndEmptiesOverNothing)
{
    CStartupConfigurationDlg dialog;
    OpenProbe(dialog, 0);
    ASSERT_NE(dialog.m_view, nullptr);
    // Works from a control id, so no pointer position is needed here; finding the control under
    // the pointer is tested separately below.
    dialog.m_view->ShowOptionHelp(0x1104); // a lifespan choice
    EXPECT_EQ(dialog.m_view->GetShownHelp(), 5159);
    dialog.m_view->ShowOptionHelp(CStartupConfigurationView::kChangeId);
    EXPECT_EQ(dialog.m_view->GetShownHelp(), 5170);
    dialog.m_view->ShowOptionHelp(0x1625); // a part of the voice slider
    EXPECT_EQ(dialog.m_view->GetShownHelp(), 5175);
    // An id of -1 means nothing is under the pointer. The help shown before has to go, not linger.
    dialog.m_view->ShowOptionHelp(-1);
    EXPECT_EQ(dialog.m_view->GetShownHelp(), -1);
    dialog.Close();
}

// A move over the page finds what lies under the pointer: a row's choices or its label give the
// row's help, the system page's volume labels and sliders theirs, the page's empty parts none.
TEST_F(SettingsDialogTest, AMoveOverARowOrItsLabelShowsTheRowsHelp)
{
    CStartupConfigurationDlg dialog;
    OpenProbe(dialog, 0);
    CStartupConfigurationView* view = dialog.m_view;
    ASSERT_NE(view, nullptr);
    // Sends a mouse move to the centre of a part, shifted by dx if given. The event names the page
    // itself and not the part, so the view has to find the part from the position.
    const auto moveOver = [view](const CView* part, int dx = 0) {
        ViewEvent event;
        event.code = kEventMouseMove;
        event.id = view->m_id;
        const Rect r = part != nullptr ? part->GetAbsoluteRect() : Rect{0, 0, 0, 0};
        event.x = r.x + r.w / 2 + dx;
        event.y = r.y + r.h / 2;
        view->OnEvent(event);
        return view->GetShownHelp();
    };
    constexpr int kLifespan = 1, kGoldIncome = 7;
    EXPECT_EQ(moveOver(view->m_labels[kLifespan]), 5159) << "the lifespan label";
    EXPECT_EQ(moveOver(view->GetChoiceButton(kLifespan, 2)), 5159) << "a lifespan choice";
    EXPECT_EQ(moveOver(view->m_labels[kGoldIncome]), 5156) << "the shown page's row there, not the hidden one's";
    EXPECT_EQ(moveOver(view->m_labels[kLifespan], -200), -1) << "left of the labels: nothing";
    view->SetCurrentTab(3);
    // Two steps of 0.3 add up to 0.6, past the slide's 0.4. Before that, the controls of the new
    // page are hidden and could not be found.
    view->Animate(0.3f);
    view->Animate(0.3f);
    // Labels are stored as one per row, then one per slider, then the screen mode's, so the voice
    // slider, number 2, has its label at kRowCount + 2.
    EXPECT_EQ(moveOver(view->m_labels[CStartupConfigurationView::kRowCount + 2]), 5175) << "the voice label";
    EXPECT_EQ(moveOver(view->GetSlider(0)), 5173) << "the BGM slider";
    EXPECT_EQ(moveOver(view->m_change), 5170);
    EXPECT_EQ(moveOver(view->m_labels[CStartupConfigurationView::kRowCount + view->kSliderCount]), 5170)
        << "the screen mode's label";
    dialog.Close();
}

TEST_F(SettingsDialogTest, CancelAndOkWithoutAScreenChangeAnswerTwoAndSeven)
{
    // A right click closes the dialog as Cancel does, which this run answers with 2.
    RightClick(host::TimeGetTime() + 200);
    EXPECT_EQ(RunSettingsDialog(2), 2);
    const Places p = PlacesOf(2);
    ClickCentre(p.ok, host::TimeGetTime() + 200);
    // If the click on OK missed, this one would end the run with 2, so the test would fail instead
    // of waiting for ever.
    RightClick(host::TimeGetTime() + 3000);
    EXPECT_EQ(RunSettingsDialog(2), 7);
}

TEST_F(SettingsDialogTest, APickedScreenModeIsAppliedStoredAndTheNextOpeningKeepsTheEdits)
{
    GetGameOptions().SetMessageSpeedSetting(0);
    const Places p = PlacesOf(2);
    // The list's rows: full screen 1024x768, 1280x720, 1280x800, 1920x1080, then the windows
    // 1024x576, ...
    CScreenResolution listProbe;
    // The mode list is set up like the settings but with its own height, which its row rectangles
    // depend on. It is never opened: the setup is enough to work out where a row will lie.
    DialogSetup listSetup = SettingsSetup();
    listSetup.height = 388;
    listProbe.Setup(listSetup);
    // Rows count from 0, so the four full-screen modes take 0 to 3 and row 4 is the first window,
    // 1024x576.
    const Rect window1024 = listProbe.GetRowScreenRect(4);
    uint32_t t = host::TimeGetTime();
    // Context 2 opens on the battle tab, so the system tab has to come first to bring up the
    // message speed row and the change button.
    ClickCentre(p.tabs[kTabSystem], t + 200);
    ClickCentre(p.choices[kRowMessageSpeed][3], t + 1200); // after the slide
    ClickCentre(p.change, t + 1600);
    ClickCentre(window1024, t + 2400);
    RightClick(t + 6000);
    // A screen change ends the run with an answer of its own, 5, apart from the 7 of OK and the 2
    // of Cancel.
    EXPECT_EQ(RunSettingsDialog(2), 5);
    EXPECT_EQ(ScreenWidth(), 1024);
    EXPECT_EQ(ScreenHeight(), 576);
    uint32_t v = 0;
    ASSERT_EQ(GetRegistryDword("ScreenMode", &v), 1);
    // A window is stored as mode 0, with its size in the two values below.
    EXPECT_EQ(v, 0u);
    ASSERT_EQ(GetRegistryDword("WindowSizeX", &v), 1);
    EXPECT_EQ(v, 1024u);
    ASSERT_EQ(GetRegistryDword("WindowSizeY", &v), 1);
    EXPECT_EQ(v, 576u);
    EXPECT_EQ(GetGameOptions().GetMessageSpeedSetting(), 0) << "not applied with a screen change";

    // The edit manager is deliberately not reset here: it holds the tab and the unsaved message
    // speed that the new opening has to show.
    CStartupConfigurationDlg again;
    OpenProbe(again, 2);
    ASSERT_NE(again.m_view, nullptr);
    EXPECT_EQ(again.m_view->GetCurrentTab(), kTabSystem);
    EXPECT_EQ(SelectedChoice(*again.m_view, kRowMessageSpeed), 3) << "the edit made before the change";
    // Only now does the choice reach the options, which still held 0 after the screen change.
    again.EndOk();
    EXPECT_EQ(GetGameOptions().GetMessageSpeedSetting(), 3);
    again.Close();
}

TEST_F(SettingsDialogTest, TheModeListsButtonLiesOverTheSecondButtonAndReturnsToTheSettingsUnchanged)
{
    const Places p = PlacesOf(2);
    CStartupConfigurationDlg probe;
    OpenProbe(probe, 2);
    // With the first button left out, the second one is measured where it will lie under the
    // list's own button.
    probe.SetButtons(-1, 0, -1); // as the list leaves the settings' plate while it runs
    ASSERT_NE(probe.m_button[1], nullptr);
    const Rect second = probe.m_button[1]->GetAbsoluteRect();
    // The two places must differ, or the click meant for the list's button could not be told from
    // one on OK.
    EXPECT_NE(second.x, p.ok.x);
    probe.Close();
    ResetConfigEditManager();

    uint32_t t = host::TimeGetTime();
    ClickCentre(p.tabs[kTabSystem], t + 200);
    ClickCentre(p.change, t + 1200);
    ClickCentre(second, t + 2000); // the list's own button, over the settings' second one
    ClickCentre(p.ok, t + 2800);   // the settings page is back with OK in its place
    RightClick(t + 6000);
    EXPECT_EQ(RunSettingsDialog(2), 7) << "closed with OK and no screen change";
    EXPECT_EQ(ScreenWidth(), 1280);
    // Nothing may stay pending after the list was left without a pick, or a mode change could
    // still follow the OK.
    EXPECT_EQ(GetConfigEditManager().m_screenChangePending, 0);
}

} // namespace
