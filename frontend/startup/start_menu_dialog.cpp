/*
 * Runs the start menu as a state machine: on each Animate the dialog reads the state of its
 * animated view, runs the page that belongs to that state as a blocking call and sets the view's
 * next state from the result. The pages are reached through a table of function pointers that
 * ResetStartMenuSteps fills. Scenario, force and choice gather in the dialog's fields. The state
 * in which the dialog ended tells the outer loop whether to return them or to build a new dialog
 * after a change of screen mode.
 */
#include "frontend/startup/start_menu_dialog.h"

#include <algorithm>
#include <new>

#include "frontend/editor/new_officer_registration.h"
#include "frontend/editor/officer_editor_files.h"
#include "frontend/startup/config_edit_manager.h"
#include "frontend/startup/scenario_selection_dialog.h"
#include "frontend/startup/screen_resolution.h"
#include "frontend/startup/settings_dialog.h"
#include "frontend/startup/startup_confirmation_dialog.h"
#include "frontend/startup/startup_map.h"
#include "frontend/startup/title_backdrop_cache.h"
#include "game/game.h"
#include "game/game_flow.h"
#include "game/lnk_file.h"
#include "host/bytes.h"
#include "info/pick_state.h"
#include "info/selection_flow.h"
#include "ovgl/memory_allocator.h"
#include "ovgl/system.h"
#include "ui/draw/button_images.h"
#include "ui/draw/draw_utils.h"
#include "ui/image/image_set_cache.h"
#include "ui/view/modal_loop.h"
#include "ui/view/view_objects.h"
#include "ui/widget/str_button.h"
#include "world/force.h"
#include "world/force_colors.h"
#include "world/game_data.h"
#include "world/person.h"

namespace {

constexpr int kStartMenuHelpTopic = 451;
constexpr int kMenuImageSets[2] = {83, 88};
constexpr int kResultNone = 8;
constexpr int32_t kStartupContextType = 18;

StartMenuSteps s_steps;

int ChooseScenarioPage(ovgl::IMemoryAllocator* allocator, int fadeMs)
{
    return RunScenarioSelection(allocator, fadeMs);
}

// The force step on the regional map, through the selection flow over the valid forces in id order.
int ChooseForceOnMap(ovgl::IMemoryAllocator* allocator, int)
{
    // The list holds valid forces only, so a position in it is not a force id: with forces 0, 3
    // and 7 valid, picking index 1 means force 3. That is why the return value comes from the
    // picked object's GetIndex.
    PickItem items[kForceCount];
    uint32_t count = 0;
    for (int force = 0; force < kForceCount; ++force) {
        CForce* f = GetForce(force);
        if (f != nullptr && f->IsValid()) {
            items[count++] = PickItem{f, 1, 0};
        }
    }
    PickState state;
    ResetPickState(state);
    state.mapPickAllowed = 1;
    state.overOwner = 1;
    SelectionContext& context = GetSelectionContext();
    // A non-null marker, not the address of an object. It stays set only while the selection flow
    // runs; both context fields are reset right after, before any of the returns.
    context.contextObject = reinterpret_cast<CObject*>(uintptr_t(1));
    context.contextTypeCode = kStartupContextType;
    const int32_t index = RunSelectionFlow(nullptr, state, kPickModeForceMap, kPickTypeForces, items, count, 0, 1, 0,
                                           nullptr, 1, 2, allocator, allocator, -1, 0, nullptr, 0);
    context.contextObject = nullptr;
    context.contextTypeCode = -1;
    if (index < 0) {
        return -1;
    }
    if (uint32_t(index) >= count || items[index].object == nullptr) {
        return kForceCount; // no valid force: the view goes back to the scenario step
    }
    return static_cast<CForce*>(items[index].object)->GetIndex();
}

int ConfirmStartPage(ovgl::IMemoryAllocator* allocator, int scenario, int force)
{
    return RunStartupConfirmation(allocator, scenario, force);
}

void ReadNewOfficersAtGameStart()
{
    ReadMakeData();
    ApplyEditDataAtGameStart();
}

int RunNewGameSettings()
{
    // The results steer state 4 of StartMenuStep: 0 goes back towards the force step, 1 goes on to
    // the confirmation, and 2 ends the dialog so that it is rebuilt at the new screen size.
    if (RunStartupConfigurationDialog(0, nullptr) == 0) {
        return 0;
    }
    int32_t mode[3] = {};
    if (GetChosenScreenMode(mode) == 0) {
        return 1;
    }
    ApplyChosenScreenMode(mode[0], mode[1], mode[2]);
    return 2;
}

} // namespace

StartMenuSteps& GetStartMenuSteps()
{
    return s_steps;
}

// Until this runs each entry is null, and StartMenuStep then uses a fixed result: scenario and
// force count as cancelled, loading as failed, and registration, settings and confirmation as 1.
void ResetStartMenuSteps()
{
    s_steps.chooseScenario = &ChooseScenarioPage;
    s_steps.loadScenario = &LoadScenarioIntoWorld;
    s_steps.chooseForce = &ChooseForceOnMap;
    s_steps.confirmStart = &ConfirmStartPage;
    s_steps.countRegistrableNewOfficers = &CountRegistrableNewOfficers;
    s_steps.readNewOfficers = &ReadNewOfficersAtGameStart;
    s_steps.runRegistration = &RunNewOfficerRegistration;
    s_steps.runSettings = &RunNewGameSettings;
}

// ---- The controller -------------------------------------------------------------------------------

CTelOpeningStartAnimeDialog::CTelOpeningStartAnimeDialog()
{
    m_helpTopic = kStartMenuHelpTopic;
}

// Has to come before the dialog opens, because Open reads m_startState. A null pair leaves
// scenario and force at -1.
void CTelOpeningStartAnimeDialog::SetupStartMenu(const DialogSetup& setup, int startState, const int* pair)
{
    m_startState = startState;
    if (pair != nullptr) {
        m_scenario = pair[0];
        m_force = pair[1];
    }
    CStartupBaseDialog::Setup(setup);
}

void CTelOpeningStartAnimeDialog::GetStartMenuChoice(int* pair) const
{
    if (pair != nullptr) {
        pair[0] = m_scenario;
        pair[1] = m_force;
    }
}

int CTelOpeningStartAnimeDialog::GetStartMenuResult() const
{
    // Maps the menu choice to the caller's result code; the two orders differ in the middle.
    // Control 4100 gives choice 3, which becomes result 2, while choice 2 becomes 4. The initial
    // choice 7 gives 8, the same as an out-of-range one.
    static constexpr int kResults[8] = {0, 1, 4, 2, 3, 5, 6, 8};
    return m_choice >= 0 && m_choice < 8 ? kResults[m_choice] : kResultNone;
}

void CTelOpeningStartAnimeDialog::SetVisible(int flag)
{
    CStartupBaseDialog::SetVisible(flag);
    if (m_animeView != nullptr) {
        m_animeView->SetVisible(flag);
        // The frame's plates belong to the step pages, not to the menu or its transitions.
        if (m_animeView->GetState() == -1) {
            SetButtonsAndPlatesVisible(0);
        }
    }
}

void CTelOpeningStartAnimeDialog::OnEvent(ViewEvent& event)
{
    if (m_animeView != nullptr) {
        const int32_t c = event.id - m_setup.idBase;
        if (event.code == kEventClick) {
            for (const StartMenuEntry& entry : kStartMenuEntries) {
                // A click counts only when the view is already in the entry's confirming state;
                // otherwise m_choice keeps its value.
                if (entry.controlId == c && m_animeView->m_state == entry.confirmingState) {
                    m_choice = entry.choice;
                }
            }
        } else if (event.code == kEventMouseEnter && c >= 4097 && c <= 4102) {
            // Hovering is ignored while a step is active, and entering the same entry again does
            // not restart its highlight. HighlightEntry takes the id relative to the view's own
            // id, whereas c is relative to the dialog's base.
            if (m_animeView->IsStepActive() == 0 && c != m_lastHoverId) {
                m_lastHoverId = c;
                m_animeView->HighlightEntry(event.id - m_animeView->m_id);
            }
        }
    }
    CStartupBaseDialog::OnEvent(event);
}

int CTelOpeningStartAnimeDialog::AttachSprites()
{
    AttachContent(m_animeView);
    return CStartupBaseDialog::AttachSprites();
}

int CTelOpeningStartAnimeDialog::DetachSprites()
{
    DestroyButtons();
    if (m_content != nullptr && m_animeView != nullptr && m_animeView->m_parent == m_content) {
        m_content->RemoveChild(m_animeView);
        // The parent is set again after the removal, so a detached view still names m_content as
        // its parent and the parent tests here and in Close keep holding.
        m_animeView->SetParent(m_content);
    }
    return CStartupBaseDialog::DetachSprites();
}

void CTelOpeningStartAnimeDialog::Open()
{
    // The image sets are loaded before the view is built; Close releases them in reverse order
    // once the view is gone.
    for (int set : kMenuImageSets) {
        LoadImageSet(set);
    }
    m_platesShown = 0;
    CStartupBaseDialog::BuildFrame();
    CStartupBaseDialog::CreateParts();
    if (m_animeView == nullptr && m_setup.allocator != nullptr) {
        void* block = m_setup.allocator->AllocAligned(sizeof(CStartupAnimeView), alignof(CStartupAnimeView),
                                                      &ovgl::kProgramRecord);
        if (block != nullptr) {
            m_animeView = new (block) CStartupAnimeView();
            m_animeView->Create(m_setup.allocator, m_setup.idBase + 1, m_setup.priority + 1,
                                Rect{0, 0, ScreenWidth(), ScreenHeight()}, m_content);
            // A start state other than -1 resumes the new-game road in a fresh dialog. The step is
            // marked active, so menu entries do not react to hovering.
            if (m_startState != -1) {
                m_animeView->SetState(m_startState);
                m_animeView->SetStepActive(1);
            }
        }
    }
    CStartupBaseDialog::Open();
    SetVisible(1);
    RefreshState();
}

void CTelOpeningStartAnimeDialog::Close()
{
    // Keeps a second call from releasing the image sets twice. The view was built by placement new
    // in allocator memory, so it needs the explicit destructor call before Free.
    if (!IsOpen()) {
        return;
    }
    DestroyButtons();
    if (m_animeView != nullptr) {
        if (m_animeView->m_parent == m_content && m_content != nullptr) {
            m_content->RemoveChild(m_animeView);
        }
        m_animeView->~CStartupAnimeView();
        m_setup.allocator->Free(m_animeView);
        m_animeView = nullptr;
    }
    CStartupBaseDialog::Close();
    for (int n = 1; n >= 0; --n) {
        ReleaseImageSet(kMenuImageSets[n]);
    }
}

void CTelOpeningStartAnimeDialog::EndOk()
{
    // Saved here because Close destroys the view, while RunStartMenuPages reads the end state
    // after the modal loop has returned.
    m_endState = m_animeView != nullptr ? m_animeView->GetState() : -1;
    CStartupBaseDialog::EndOk();
}

void CTelOpeningStartAnimeDialog::EndCancel()
{
    // In state -1, the main menu itself, cancel is ignored and the dialog stays open.
    if (m_animeView == nullptr || m_animeView->GetState() == -1) {
        return;
    }
    CStartupBaseDialog::EndCancel();
}

void CTelOpeningStartAnimeDialog::Animate(float seconds)
{
    CStartupBaseDialog::Animate(seconds);
    StartMenuStep();
}

// Runs before a step's page is called. The caller has to read whatever it needs of the view's
// state first, as StartMenuStep does with s and the previous state, since ClearState drops it. The
// view must exist.
void CTelOpeningStartAnimeDialog::BeginStep()
{
    m_animeView->ClearState();
    m_animeView->SetStepActive(1);
    SetVisible(0);
}

void CTelOpeningStartAnimeDialog::StartMenuStep()
{
    if (m_animeView == nullptr) {
        return;
    }
    const int s = m_animeView->GetState();
    const StartMenuSteps& steps = GetStartMenuSteps();
    ovgl::IMemoryAllocator* allocator = m_setup.allocator;
    int next = -1;
    // States without a case, such as 10, 12, 13 and 14, are ignored here: nothing runs until the
    // view itself moves on to a state that has one.
    switch (s) {
    case 0: {
        const int fadeMs = m_animeView->GetPreviousState() == 2 ? 200 : 250;
        BeginStep();
        const int scenario = steps.chooseScenario != nullptr ? steps.chooseScenario(allocator, fadeMs) : -1;
        // Cancelling returns straight to the main menu and skips the SetState at the end, so no
        // next step is scheduled.
        if (scenario < 0) {
            m_animeView->SetStepActive(0);
            m_animeView->ShowMainMenu(1);
            m_animeView->StartFadeIn();
            SetVisible(1);
            return;
        }
        m_scenario = scenario;
        // A scenario that fails to load leads back to state 0, which asks for a scenario again.
        // The user's officers are read only after a successful load, because they go over the
        // loaded world, and they are counted after that: any to register leads to state 1, none to
        // state 2.
        if (steps.loadScenario == nullptr || steps.loadScenario(scenario) == 0) {
            next = 0;
        } else {
            if (steps.readNewOfficers != nullptr) {
                steps.readNewOfficers();
            }
            const int newOfficers =
                steps.countRegistrableNewOfficers != nullptr ? steps.countRegistrableNewOfficers() : 0;
            next = newOfficers != 0 ? 1 : 2;
        }
        break;
    }
    case 1:
    case 11: {
        BeginStep();
        const int on = steps.runRegistration != nullptr ? steps.runRegistration(this, s == 11 ? 1 : 0) : 1;
        SetVisible(1);
        next = on != 0 ? 3 : 10;
        break;
    }
    case 2:
    case 3: {
        BeginStep();
        PushDialogId(55);
        const int force = steps.chooseForce != nullptr ? steps.chooseForce(allocator, m_scenario) : -1;
        RemoveDialogId(55);
        // A cancel goes back to registration when there are officers to register, otherwise
        // towards the scenario. Any other value outside 0 to kForceCount - 1, such as the
        // kForceCount returned when no force is valid, goes directly to state 0.
        if (force == -1) {
            const int newOfficers =
                steps.countRegistrableNewOfficers != nullptr ? steps.countRegistrableNewOfficers() : 0;
            next = newOfficers != 0 ? 13 : 10;
        } else if (force < 0 || force >= kForceCount) {
            next = 0;
        } else {
            m_force = force;
            next = 4;
        }
        break;
    }
    case 4: {
        BeginStep();
        const int settings = steps.runSettings != nullptr ? steps.runSettings() : 1;
        // State 5 ends this dialog with scenario and force already chosen; RunStartMenuPages then
        // opens another one in state 6.
        if (settings == 2) {
            m_choice = 0;
            next = 5;
        } else {
            next = settings == 1 ? 7 : 12; // cancelled: back to the force step
        }
        break;
    }
    case 7: {
        BeginStep();
        const int ok = steps.confirmStart != nullptr ? steps.confirmStart(allocator, m_scenario, m_force) : 1;
        if (ok != 0) {
            m_choice = 0;
            next = 8;
        } else {
            next = 14; // back to the settings
        }
        break;
    }
    // States 5 and 8 end the new-game road; 16 to 20 are the confirming states of the other menu
    // entries.
    case 5:
    case 8:
    case 16:
    case 17:
    case 18:
    case 19:
    case 20:
        EndOk();
        return;
    default:
        return;
    }
    // After the settings and the confirmation the dialog stays hidden, as BeginStep left it.
    if (s != 4 && s != 7) {
        // The menu's transition into the next step plays between the pages.
        SetVisible(1);
    }
    m_animeView->SetState(next);
}

namespace {

int RunStartMenuPages(ovgl::IMemoryAllocator* allocator, int* scenario, int* force)
{
    // Lives outside the loop to carry scenario and force from one dialog to the next. Ending in
    // state 5 with scenario 2 and force 5, the next pass reads the new screen size and starts in
    // state 6 with {2, 5}.
    int pair[2] = {-1, -1};
    int startState = -1;
    for (;;) {
        CTelOpeningStartAnimeDialog dialog;
        DialogSetup setup;
        setup.allocator = allocator;
        setup.priority = 15;
        setup.width = ScreenWidth();
        setup.height = ScreenHeight();
        setup.idBase = 4096;
        setup.dialogId = -1;
        dialog.SetupStartMenu(setup, startState, startState == -1 ? nullptr : pair);
        dialog.DoModalOver(nullptr);
        if (dialog.m_endState == 5 || dialog.m_endState == 8) {
            dialog.GetStartMenuChoice(pair);
        }
        if (dialog.m_endState == 5) {
            startState = 6;
            continue;
        }
        // The outputs are written only when the game was confirmed; with any other ending the
        // caller's values stay untouched.
        if (dialog.m_endState == 8) {
            if (scenario != nullptr) {
                *scenario = pair[0];
            }
            if (force != nullptr) {
                *force = pair[1];
            }
        }
        return dialog.GetStartMenuResult();
    }
}

} // namespace

int RunStartMenuDialog(ovgl::IMemoryAllocator* allocator, int* scenario, int* force)
{
    // Every page of the menu paints the backdrop; it is decoded once for the menu's lifetime.
    CacheTitleBackdropPicture();
    const int result = RunStartMenuPages(allocator, scenario, force);
    ReleaseTitleBackdropPicture();
    return result;
}
