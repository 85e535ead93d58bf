// clicked_play_through_check: the player's roads by mouse under the real engine over the default
// data, on the headless host: the title, a new game, a command, a month, a save and a load from the
// function menu, its help and back, the start menu, the online mode and back, and the quit. Every
// click goes to the middle of a control found in the window that stands open, as the display
// manager hands it on; nothing is called past the input. A step that does not come about (a modal
// loop left running, a window that takes no click), a frame left black or a modal loop still
// running where the road is back at a menu fails the run. CTest runs it from the build folder; it
// prints each step and exits 1 at the first failure.
//
// QORVU_PLAY_SHOTS names a folder for a BMP picture of the screen at every step. QV_ROAD_SIZE=WxH
// sets the window's size (1280x720 unless given); the monitor must hold it (QORVU_HEADLESS_SCREEN).

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <typeinfo>
#include <vector>

#include "app/delegating_startup.h"
#include "app/engine_wiring.h"
#include "app/play_through.h"
#include "event/event_result_window.h"
#include "frontend/startup/force_map_dialog.h"
#include "frontend/startup/savedata_load_dialog.h"
#include "frontend/startup/scenario_selection_dialog.h"
#include "frontend/startup/settings_dialog.h"
#include "frontend/startup/start_menu_dialog.h"
#include "frontend/startup/startup_anime_view.h"
#include "frontend/startup/startup_confirmation_dialog.h"
#include "frontend/startup/title_dialog.h"
#include "game/game_options.h"
#include "game/save_file.h"
#include "host/clock.h"
#include "host/headless/headless.h"
#include "host/process.h"
#include "info/help_dialog.h"
#include "info/list_window.h"
#include "info/result_columns.h"
#include "info/special_list_bases.h"
#include "platform/callback_list.h"
#include "platform/registry_settings.h"
#include "platform/startup.h"
#include "strategy/commands/hisaku_kaihatsu_dialog.h"
#include "strategy/commands/save_dialog.h"
#include "strategy/screen/function_menu.h"
#include "strategy/screen/tac_main_base.h"
#include "ui/view/dialog.h"
#include "ui/view/display_manager.h"
#include "ui/view/modal_loop.h"
#include "ui/widget/image_button.h"
#include "ui/widget/message_window.h"
#include "ui/widget/str_button.h"
#include "ui/widget/yes_no_window.h"
#include "world/action_unit.h"
#include "world/city.h"
#include "world/force.h"
#include "world/game_data.h"
#include "world/rules/items_growth.h"

namespace {

int s_failures = 0;
bool s_ran = false;
std::string s_shotFolder;

void Check(bool ok, const std::string& what)
{
    std::printf("%s: %s\n", ok ? "ok" : "FAILED", what.c_str());
    std::fflush(stdout);
    if (!ok) {
        ++s_failures;
    }
}

// The run cannot go on past a road that did not come about: report and end as the engine ends.
[[noreturn]] void Abort(const std::string& what)
{
    Check(false, what);
    std::printf("%d step(s) failed\n", s_failures);
    std::fflush(stdout);
    host::QuickExit(1);
}

CQorvuDisplayManager* Display()
{
    return GetDisplayManager();
}

// The window the player's clicks reach: the input root when one is set, else the active window.
template <class T> T* Front()
{
    CQorvuDisplayManager* d = Display();
    if (d == nullptr) {
        return nullptr;
    }
    if (T* root = dynamic_cast<T*>(d->GetInputRoot())) {
        return root;
    }
    return dynamic_cast<T*>(d->GetActiveWindow());
}

std::string FrontName()
{
    CQorvuDisplayManager* d = Display();
    CView* root = d != nullptr ? d->GetInputRoot() : nullptr;
    CView* active = d != nullptr ? d->GetActiveWindow() : nullptr;
    std::string text = "active window ";
    text += active != nullptr ? typeid(*active).name() : "none";
    text += ", input root ";
    text += root != nullptr ? typeid(*root).name() : "none";
    text += ", modal depth " + std::to_string(GetModalLoopState().depth);
    return text;
}

bool Clickable(const CView* v)
{
    return v != nullptr && v->IsVisible() && v->TakesInput() && v->HasFlags(ViewFlags::kEnabled);
}

std::optional<FieldPoint> CentreOf(const CView* v)
{
    if (!Clickable(v)) {
        return std::nullopt;
    }
    const Rect r = v->GetAbsoluteRect();
    return FieldPoint{r.x + r.w / 2, r.y + r.h / 2};
}

// ---- The pictures of the steps and the black-frame watch.

host::WindowHandle s_window = nullptr;
uint32_t s_blackSince = 0; // 0: the last frame looked at was not black
const char* s_stepName = "";

bool FrameIsBlack(host::WindowHandle window)
{
    const int w = Display()->GetScreenWidth(), h = Display()->GetScreenHeight();
    for (int y = h / 20; y < h; y += h / 10) {
        for (int x = w / 20; x < w; x += w / 16) {
            if ((host::headless::FramePixel(window, x, y) & 0xFFFFFF) != 0) {
                return false;
            }
        }
    }
    return true;
}

void WriteShot(const std::string& name)
{
    if (s_shotFolder.empty() || s_window == nullptr) {
        return;
    }
    static int s_number = 0;
    char prefix[8];
    std::snprintf(prefix, sizeof(prefix), "%02d_", s_number++);
    WriteFrameBmp(s_window, Display()->GetScreenWidth(), Display()->GetScreenHeight(),
                  (std::filesystem::path(s_shotFolder) / (prefix + name + ".bmp")).string());
}

// Fades and loading pass through black; a screen that stays black this long is lost.
constexpr uint32_t kBlackLimitMs = 6000;

void WatchPresent(host::WindowHandle window)
{
    s_window = window;
    static int s_count = 0;
    if (++s_count % 8 != 0) {
        return;
    }
    if (!FrameIsBlack(window)) {
        s_blackSince = 0;
        return;
    }
    const uint32_t now = host::TimeGetTime();
    if (s_blackSince == 0) {
        s_blackSince = now;
    } else if (now - s_blackSince > kBlackLimitMs) {
        Abort(std::string("the screen stayed black at the step \"") + s_stepName + "\" (" + FrontName() + ")");
    }
}

// ---- The road.

// One step: where to click while it is not yet done, and when it is done.
struct Step {
    const char* name;
    std::optional<FieldPoint> (*target)();
    bool (*done)();
};

int s_month = -1;         // elapsed months when the game began
int s_baseDepth = -1;     // the start menu's modal depth
int s_screenDepth = -1;   // the main screen's modal depth
int s_slot = -1;          // the slot saved into
uint32_t s_savedHash = 0; // the world as it was saved
bool s_quitAsked = false;
int s_notices = 0; // notices acknowledged on the way

CTacMainBase* MainScreen()
{
    CTacMainBase* screen = Front<CTacMainBase>();
    return screen != nullptr && screen->TakesInput() ? screen : nullptr;
}

// The main screen stands alone again: no menu or dialog over it is still running its loop.
CTacMainBase* BackAtMainScreen()
{
    return s_screenDepth >= 0 && GetModalLoopState().depth == s_screenDepth ? MainScreen() : nullptr;
}

std::optional<FieldPoint> MainButton(int index)
{
    CTacMainBase* screen = BackAtMainScreen();
    return screen != nullptr ? CentreOf(screen->GetButton(index)) : std::nullopt;
}

// The start menu standing idle at the depth it first ran at: no loop of a road left running under it.
CTelOpeningStartAnimeDialog* StartMenu()
{
    if (s_baseDepth >= 0 && GetModalLoopState().depth != s_baseDepth) {
        return nullptr;
    }
    auto* menu = Front<CTelOpeningStartAnimeDialog>();
    return menu != nullptr && menu->m_animeView != nullptr && menu->m_animeView->GetState() == -1 &&
                   menu->m_animeView->IsStepActive() == 0
               ? menu
               : nullptr;
}

std::optional<FieldPoint> StartEntry(int entry)
{
    CTelOpeningStartAnimeDialog* menu = StartMenu();
    return menu != nullptr ? CentreOf(menu->m_animeView->m_entryButton[entry]) : std::nullopt;
}

template <class T> std::optional<FieldPoint> MenuItem(int item)
{
    T* menu = Front<T>();
    return menu != nullptr ? CentreOf(menu->m_buttons[item]) : std::nullopt;
}

// The function menu's items.
constexpr int kKinouSave = 0, kKinouLoad = 1, kKinouHelp = 5, kKinouStartMenu = 6;
constexpr int kHelpGlossary = 0, kHelpBack = 3;
// The start menu's entries: new game, online, quit.
constexpr int kEntryNewGame = 1, kEntryOnline = 2, kEntryQuit = 5;
constexpr int kMainFunctionMenu = 2, kMainDevelopHisaku = 11, kMainEndTurn = 17;

// Action units of a kind now set out (a command carried out leaves one).
int CountActionUnits(int type)
{
    int n = 0;
    for (int r = 0; r < kActionUnitCount; ++r) {
        const CActionUnit* unit = GetActionUnit(r);
        n += unit != nullptr && unit->GetType() == type ? 1 : 0;
    }
    return n;
}

int s_developments = -1; // developments under way before the command
bool s_listPick = false; // a list on the way is the step's own, not read and closed
int s_listClicks = 0;

// The first line of the list standing open, then its decide button.
std::optional<FieldPoint> FirstListLine()
{
    auto* list = Front<CListBox>();
    if (list == nullptr || list->m_rowArea == nullptr || list->m_rowCount == 0) {
        return std::nullopt;
    }
    if (s_listClicks++ % 2 == 1 && Clickable(list->m_decide)) {
        return CentreOf(list->m_decide);
    }
    const Rect r = list->m_rowArea->GetAbsoluteRect();
    return FieldPoint{r.x + r.w / 4, r.y + list->m_rowHeight / 2};
}

const Step kSteps[] = {
    {"the title takes a click",
     [] {
         auto* title = Front<CStartupTitleDialog>();
         return title != nullptr ? std::optional<FieldPoint>(
                                       FieldPoint{Display()->GetScreenWidth() / 2, Display()->GetScreenHeight() / 2})
                                 : std::nullopt;
     },
     [] {
         if (StartMenu() == nullptr) {
             return false;
         }
         s_baseDepth = GetModalLoopState().depth;
         return true;
     }},
    {"the start menu's new game", [] { return StartEntry(kEntryNewGame); },
     [] { return Front<CTelOpeningScenarioSelectionDialog>() != nullptr; }},
    {"the first scenario's card",
     [] {
         auto* page = Front<CTelOpeningScenarioSelectionDialog>();
         auto* view = page != nullptr ? dynamic_cast<CStartupScenarioView*>(page->m_view) : nullptr;
         return view != nullptr && !view->IsFading() ? CentreOf(view->m_cards[0]) : std::nullopt;
     },
     [] { return Front<CTelOpeningMiddleMapSelectDialog>() != nullptr; }},
    {"a force's city on the map",
     [] {
         auto* page = Front<CTelOpeningMiddleMapSelectDialog>();
         for (int c = 0; page != nullptr && page->m_map != nullptr && c < kCityCount; ++c) {
             const CCity* city = GetCity(c);
             if (city != nullptr && city->GetForce() != nullptr) {
                 return std::optional<FieldPoint>(GetForceMapCityPoint(c));
             }
         }
         return std::optional<FieldPoint>();
     },
     [] { return Front<CStartupConfirmationDialog>() != nullptr; }},
    {"the confirmation's OK",
     [] {
         auto* page = Front<CStartupConfirmationDialog>();
         return page != nullptr ? CentreOf(page->m_button[0]) : std::nullopt;
     },
     [] {
         // The main screen with nothing over it: the depth its own loop runs at.
         if (MainScreen() == nullptr || Display()->GetInputRoot() != nullptr) {
             return false;
         }
         s_month = GetGameData()->GetElapsedMonths();
         s_screenDepth = GetModalLoopState().depth;
         return true;
     }},
    {"the secret-strategy development's button",
     [] {
         s_listPick = true;
         s_developments = CountActionUnits(kActionHisakuDevelopment);
         return MainButton(kMainDevelopHisaku);
     },
     [] { return Front<CListBox>() != nullptr; }},
    {"the first strategy of its list", &FirstListLine, [] { return Front<CHisakuKaihatsuCmdDialog>() != nullptr; }},
    {"the development's OK, answered yes",
     [] {
         s_listPick = false;
         auto* dialog = Front<CHisakuKaihatsuCmdDialog>();
         return dialog != nullptr ? CentreOf(dialog->m_buttons[CQorvuDialog::kButtonFirst]) : std::nullopt;
     },
     [] { return BackAtMainScreen() != nullptr && CountActionUnits(kActionHisakuDevelopment) > s_developments; }},
    {"the end of the turn", [] { return MainButton(kMainEndTurn); },
     [] { return GetGameData()->GetElapsedMonths() > s_month; }},
    {"the next month's turn", [] { return std::optional<FieldPoint>(); }, [] { return BackAtMainScreen() != nullptr; }},
    {"the function menu, to save", [] { return MainButton(kMainFunctionMenu); },
     [] { return Front<CTacKinouWin>() != nullptr; }},
    {"its save item", [] { return MenuItem<CTacKinouWin>(kKinouSave); }, [] { return Front<CSaveDlg>() != nullptr; }},
    {"a slot of the save dialog",
     [] {
         auto* dialog = Front<CSaveDlg>();
         return dialog != nullptr && dialog->m_slideLeft <= 0 ? CentreOf(dialog->m_slotButtons[1]) : std::nullopt;
     },
     [] { return Front<CSaveImeDlg>() != nullptr; }},
    {"the comment's confirm",
     [] {
         auto* dialog = Front<CSaveImeDlg>();
         return dialog != nullptr ? CentreOf(dialog->m_confirm) : std::nullopt;
     },
     [] {
         if (BackAtMainScreen() == nullptr || GetLastSavedSlot() < 0) {
             return false;
         }
         s_slot = GetLastSavedSlot();
         s_savedHash = HashWorld();
         return true;
     }},
    {"the function menu, to load", [] { return MainButton(kMainFunctionMenu); },
     [] { return Front<CTacKinouWin>() != nullptr; }},
    {"its load item", [] { return MenuItem<CTacKinouWin>(kKinouLoad); },
     [] { return Front<CSavedataLoadDlg>() != nullptr; }},
    {"the saved slot in the load dialog",
     [] {
         auto* dialog = Front<CSavedataLoadDlg>();
         return dialog != nullptr && dialog->m_view != nullptr && s_slot >= 0
                    ? CentreOf(dialog->m_view->m_slotButtons[s_slot])
                    : std::nullopt;
     },
     [] {
         if (Front<CSavedataLoadDlg>() != nullptr || BackAtMainScreen() == nullptr) {
             return false;
         }
         Check(HashWorld() == s_savedHash, "the loaded world is the one saved");
         return true;
     }},
    {"the function menu, for help", [] { return MainButton(kMainFunctionMenu); },
     [] { return Front<CTacKinouWin>() != nullptr; }},
    {"its help item", [] { return MenuItem<CTacKinouWin>(kKinouHelp); },
     [] { return Front<CTacKinouSubWin_Help>() != nullptr; }},
    {"the glossary", [] { return MenuItem<CTacKinouSubWin_Help>(kHelpGlossary); },
     [] { return Front<CHelpDlg>() != nullptr; }},
    {"the help browser's close",
     [] {
         auto* help = Front<CHelpDlg>();
         return help != nullptr ? CentreOf(help->m_buttons[CQorvuDialog::kButtonSecond]) : std::nullopt;
     },
     [] { return Front<CTacKinouSubWin_Help>() != nullptr; }},
    {"the help menu's back", [] { return MenuItem<CTacKinouSubWin_Help>(kHelpBack); },
     [] { return Front<CTacKinouWin>() != nullptr && Front<CTacKinouSubWin_Help>() == nullptr; }},
    {"the function menu's start menu, answered yes", [] { return MenuItem<CTacKinouWin>(kKinouStartMenu); },
     [] { return StartMenu() != nullptr; }},
    {"the start menu's online", [] { return StartEntry(kEntryOnline); }, [] { return StartMenu() == nullptr; }},
    {"back from the online mode", [] { return std::optional<FieldPoint>(); },
     [] {
         if (StartMenu() == nullptr) {
             return false;
         }
         std::printf("the online mode showed %d notice(s) on the way\n", s_notices);
         return true;
     }},
    {"the start menu's quit, answered yes",
     [] {
         s_quitAsked = true;
         return StartEntry(kEntryQuit);
     },
     [] { return false; }}, // the game ends
};
constexpr size_t kStepCount = std::size(kSteps);

size_t s_step = 0;
uint32_t s_stepStart = 0;
uint32_t s_clickedAt = 0;
int s_clicks = 0;
// A click the window did not take is given again after a while; a step that never comes about
// within its time fails (the month and the online mode take the longest).
constexpr uint32_t kRetryMs = 3000;
constexpr uint32_t kStepLimitMs = 120'000;

// A question is answered yes, a notice acknowledged and a waiting message clicked on, as a player
// who reads on; true when one was.
uint32_t s_answeredAt = 0;
bool s_reportRead = false;
int s_frontFrames = 0; // frames the window in front has stood

void ClickAnswer(const CView* control)
{
    if (auto p = CentreOf(control)) {
        host::headless::PushClick(p->x, p->y);
        s_answeredAt = host::TimeGetTime();
    }
}

bool AnswerInterruption()
{
    // An answer is given once; the window it closes takes a while to go.
    if (host::headless::PendingInputCount() != 0 || host::TimeGetTime() - s_answeredAt < 800) {
        return true;
    }
    // A window is read once it has come in (and its picture taken).
    if (s_frontFrames < 45 && (Front<CYNWindow>() != nullptr || Front<CNoticeWindow>() != nullptr ||
                               Front<CEvResultWin>() != nullptr || Front<CListBox>() != nullptr)) {
        return true;
    }
    if (auto* yesNo = Front<CYNWindow>()) {
        ClickAnswer(yesNo->m_yesButton);
        return true;
    }
    // The new game's settings as they stand.
    if (auto* settings = Front<CStartupConfigurationDlg>()) {
        ClickAnswer(settings->m_button[0]);
        return true;
    }
    if (auto* result = Front<CEvResultWin>()) {
        ClickAnswer(result->GetConfirmButton());
        return true;
    }
    // The month's report: one summary row per city of the ruler's corps, its totals their sums.
    if (auto* report = Front<CResultListBase>(); report != nullptr && !s_reportRead) {
        s_reportRead = true;
        const CForce* player = GetPlayerForce();
        const int corps = player != nullptr ? player->GetRulerDistrictIndex() : -1;
        bool rowsAreCities = report->m_source != nullptr && report->m_source->count > 0;
        int32_t gold = 0;
        for (uint32_t r = 0; rowsAreCities && r < report->m_source->count; ++r) {
            const auto* row = reinterpret_cast<const CorpsCityResult*>(report->m_source->rows[r].object);
            const CCity* city = row != nullptr ? GetCity(row->cityIndex) : nullptr;
            rowsAreCities = city != nullptr && city->GetDistrictIndex() == corps && row->gold >= 0 && row->food >= 0;
            gold += rowsAreCities ? row->gold : 0;
        }
        Check(rowsAreCities, "the month's report lists the cities of the ruler's corps");
        Check(gold == report->m_totals[0], "the report's gold total is the sum of its rows");
    }
    // A list shown on the way (the month's reports) is read and closed.
    if (auto* list = Front<CListBox>(); list != nullptr && !s_listPick) {
        ClickAnswer(Clickable(list->m_close) ? list->m_close : list->m_decide);
        return true;
    }
    if (auto* notice = Front<CNoticeWindow>()) {
        static const CNoticeWindow* s_lastNotice = nullptr;
        s_notices += notice != s_lastNotice ? 1 : 0;
        s_lastNotice = notice;
        ClickAnswer(notice->m_okButton);
        return true;
    }
    CMesWin* messages = GetMessageWindow();
    if (messages != nullptr && messages->IsMessageOpen() && messages->IsWaiting()) {
        const Rect r = messages->GetAbsoluteRect();
        host::headless::PushClick(r.x + r.w / 2, r.y + r.h / 2);
        s_answeredAt = host::TimeGetTime();
        return true;
    }
    return false;
}

class CRoadDriver final : public CCallbackBase {
public:
    void OnFrame() override
    {
        if (s_step >= kStepCount) {
            return;
        }
        const Step& step = kSteps[s_step];
        s_stepName = step.name;
        // Every window met on the way, for the log.
        static std::string s_front;
        if (std::string front = FrontName(); front != s_front) {
            s_front = front;
            s_frontFrames = 0;
            std::printf("  now: %s\n", front.c_str());
            std::fflush(stdout);
        } else if (++s_frontFrames == 40) {
            // A window's picture once it has faded in.
            std::string kept = "window";
            for (const char c : front) {
                kept += std::isalnum(static_cast<unsigned char>(c)) != 0 ? c : '_';
            }
            WriteShot(kept.substr(0, 60));
        }
        const uint32_t now = host::TimeGetTime();
        if (s_stepStart == 0) {
            s_stepStart = now;
        }
        if (step.done()) {
            Check(true, step.name);
            WriteShot(std::to_string(s_step));
            ++s_step;
            s_stepStart = now;
            s_clickedAt = 0;
            s_clicks = 0;
            return;
        }
        if (now - s_stepStart > kStepLimitMs) {
            WriteShot("stuck");
            Abort(std::string("the step \"") + step.name + "\" did not come about (" + FrontName() + ")");
        }
        if (AnswerInterruption()) {
            return;
        }
        if (s_clickedAt != 0 && now - s_clickedAt < kRetryMs) {
            return;
        }
        if (const std::optional<FieldPoint> p = step.target()) {
            if (s_clicks >= 4) {
                WriteShot("refused");
                Abort(std::string("the click of \"") + step.name + "\" was not taken (" + FrontName() + ")");
            }
            std::printf("  click (%d, %d) for \"%s\" (%s)\n", p->x, p->y, step.name, FrontName().c_str());
            std::fflush(stdout);
            host::headless::PushClick(p->x, p->y);
            s_clickedAt = now;
            ++s_clicks;
        }
    }
};

CRoadDriver s_driver;

void RunRoad(IEngineStartup* game)
{
    s_ran = true;
    // Each idle pass of the host moves its clock by a frame's time: fades and waits take the frames
    // they take on a desktop.
    host::headless::SetIdleClockStep(16);
    host::headless::SetPresentObserver(&WatchPresent);
    RegisterCallback(GetCallbackList(), &s_driver);
    game->RunGame();
    UnregisterCallback(&s_driver, GetCallbackList());
    host::headless::SetPresentObserver(nullptr);
    Check(s_step + 1 == kStepCount && s_quitAsked, "the road ended with the start menu's quit");
    Check(s_reportRead, "the month's report was shown");
    Check(GetModalLoopState().depth == 0, "no modal loop is left running after the quit");
    std::printf("%d step(s) failed\n", s_failures);
    std::fflush(stdout);
    // Ends as the engine's own exit does, without static destructors (the sound threads run on).
    host::QuickExit(s_failures == 0 ? 0 : 1);
}

class CClickedRoadStartup final : public CDelegatingStartup {
public:
    explicit CClickedRoadStartup(IEngineStartup* game) : CDelegatingStartup(game), m_real(game) {}
    void RunGame() override { RunRoad(m_real); }

private:
    IEngineStartup* m_real;
};

} // namespace

int main()
{
    if (const char* shots = std::getenv("QORVU_PLAY_SHOTS")) {
        s_shotFolder = shots;
    }
    // A first run: no save or system data of an earlier run.
    if (const char* documents = std::getenv("QORVU_DOCUMENTS")) {
        std::error_code error;
        std::filesystem::remove_all(std::filesystem::path(documents) / "VarnikOstrel" / "Qorvu" / "SAVEDATA", error);
    }
    int width = 1280, height = 720;
    if (const char* size = std::getenv("QV_ROAD_SIZE")) {
        if (std::sscanf(size, "%dx%d", &width, &height) != 2 || width <= 0 || height <= 0) {
            std::printf("FAILED: QV_ROAD_SIZE \"%s\" is not WxH\n", size);
            return 1;
        }
    }
    std::printf("the road at %d x %d\n", width, height);
    SetRegistryDword("ScreenMode", 1);
    SetRegistryDword("WindowSizeX", uint32_t(width));
    SetRegistryDword("WindowSizeY", uint32_t(height));
    static int s_instance;
    WireEngine();
    static CClickedRoadStartup s_check(GetEngineStartup());
    SetEngineStartup(&s_check);
    WinMain(&s_instance, nullptr, "", 1);
    if (!s_ran) {
        std::printf("FAILED: the engine did not start the road\n");
        return 1;
    }
    return s_failures == 0 ? 0 : 1;
}
