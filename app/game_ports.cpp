/*
 * Answers the calls the game flow makes through its ports by passing them on to the subsystem that
 * does the work, adapting the arguments on the way. Where a subsystem wants an object, the index
 * from the port is looked up first; where it takes an int flag, a bool becomes 1 or 0. Notices
 * become text through NoticeText, and the two petition lists share RunPickList. InstallGamePorts
 * hands the static port objects to the game flow, after which its calls arrive here.
 */
#include "app/game_ports.h"

#include <memory>
#include <vector>

#include "battle/sim/battle_run.h"
#include "battle/sim/battle_setup.h"
#include "battle/sim/battle_tallies.h"
#include "battle/stage/after_battle_dialog.h"
#include "battle/stage/council_scene.h"
#include "event/event_manager.h"
#include "event/recollection.h"
#include "frontend/editor/officer_editor.h"
#include "frontend/startup/logo_sequence.h"
#include "frontend/startup/menu_background.h"
#include "frontend/startup/option_menu_dialog.h"
#include "frontend/startup/savedata_load_dialog.h"
#include "frontend/startup/startup_flow.h"
#include "game/after_battle_result.h"
#include "info/pick_state.h"
#include "info/result_columns.h"
#include "info/selection_flow.h"
#include "online/scenes/online_main_manager.h"
#include "online/scenes/online_session_start.h"
#include "platform/frame_step.h"
#include "sound/movie_window.h"
#include "sound/person_voice.h"
#include "sound/sound_front.h"
#include "sound/sound_manager.h"
#include "strategy/ai/hisaku_targets.h"
#include "strategy/ai/strategy_algo_manager.h"
#include "strategy/ai/strategy_base_algo.h"
#include "strategy/commands/battle_plan_pick.h"
#include "strategy/commands/command_exec.h"
#include "strategy/commands/facility_orders.h"
#include "strategy/commands/kazou_dialog.h"
#include "strategy/commands/save_dialog.h"
#include "strategy/commands/sortie_responses.h"
#include "strategy/commands/touyou_dialog.h"
#include "strategy/screen/main_screen_port.h"
#include "ui/draw/draw_utils.h"
#include "ui/message/message_request.h"
#include "ui/message/world_messages.h"
#include "ui/text/text_utils.h"
#include "ui/widget/guide_overlay.h"
#include "ui/widget/ime_input.h"
#include "ui/widget/message_window.h"
#include "world/person.h"
#include "world/person_tables.h"
#include "world/player_port.h"
#include "world/reference_tables.h"
#include "world/rules/command_rules.h"
#include "world/world_notice.h"

namespace {

constexpr int kPetitionDialogId = 53;
constexpr int kFirstSpecialItem = 179;
constexpr int kEndingMovie = 3;

// Fills the caller's request and returns the text made from it. The request is the caller's local,
// so it still exists while the dialog given the text runs; one local to this function would be
// gone by then.
const char* NoticeText(const WorldNotice& notice, MessageRequest* request)
{
    MakeWorldNoticeRequest(notice, request);
    return GetMessageText(request);
}

// A list of the selection flow: one entry chosen (its position, -1 when left).
int RunPickList(int32_t typeCode, const std::vector<CObject*>& objects, const int* enabled)
{
    // With nothing to list the flow is not opened, and the caller gets the same -1 as for a list
    // the player left.
    if (objects.empty()) {
        return -1;
    }
    // One row per object in the same order, so the position the flow returns is also an index into
    // objects. When enabled is given it must hold at least objects.size() entries; null marks
    // every row with 1.
    std::vector<PickItem> items(objects.size());
    for (size_t i = 0; i < objects.size(); ++i) {
        items[i] = PickItem{objects[i], enabled != nullptr ? enabled[i] : 1, 0};
    }
    auto state = std::make_unique<PickState>();
    ResetPickState(*state);
    return RunSelectionFlow(nullptr, *state, kPickModeList, typeCode, items.data(), uint32_t(items.size()), 0, 1, 0,
                            nullptr, 0, 2, nullptr, nullptr, -1, -1, nullptr, -1);
}

// The petition command's two lists, dialog 53 on the dialog-id stack meanwhile.
int PickForPetition(int32_t typeCode, const std::vector<CObject*>& objects, const int* enabled)
{
    // RunPickList comes back here even for an empty list, so the push is matched by the removal
    // and the id does not stay on the stack.
    PushDialogId(kPetitionDialogId);
    const int chosen = RunPickList(typeCode, objects, enabled);
    RemoveDialogId(kPetitionDialogId);
    return chosen;
}

// Statics, because InstallGamePorts passes on their addresses: the objects have to outlive the
// calls the game flow makes through them.
CGameStartMenus s_startMenus;
CGamePlayerFlow s_playerFlow;
CStrategyFlow s_strategyFlow;
CGameBattleFlow s_battleFlow;
CGameEventsAndSound s_eventsAndSound;
CStrategyMainScreen s_mainScreen;

} // namespace

// ---- The title and the start menus.

void CGameStartMenus::PlayOpeningMovie(int movie, bool skippable)
{
    PlayFullScreenMovie(movie, skippable);
}

// The :: reaches the free function of the same name. Without it the name would resolve to this
// member, which would call itself without end.
void CGameStartMenus::PlayLogoSequence()
{
    ::PlayLogoSequence();
}

// The title over its music.
int CGameStartMenus::RunTitle()
{
    ::PlayBgm(0);
    return RunTitleOnce();
}

int CGameStartMenus::RunStartDialog(int* scenario, int* force)
{
    return RunStartMenuForFlow(scenario, force);
}

void CGameStartMenus::RunOfficerEditor()
{
    ::RunOfficerEditor();
}

void CGameStartMenus::RunOptionMenu()
{
    RunOptionMenuLoop();
}

void CGameStartMenus::ShowMenuBackground()
{
    ::ShowMenuBackground();
}

void CGameStartMenus::HideMenuBackground()
{
    ::HideMenuBackground();
}

bool CGameStartMenus::ChooseSaveFile(char* name, int size, bool fromMainScreen)
{
    return RunSavedataLoadDialog(name, size, fromMainScreen ? 1 : 0);
}

int CGameStartMenus::RunSaveDialog()
{
    return RunSaveSlotDialog();
}

void CGameStartMenus::RunOnlineLoop()
{
    RunOnlineModeEntry();
}

// The start menu fades under the cover the online mode's first scene raises.
void CGameStartMenus::FadeToOnline()
{
    BeginScreenEffectAndWait(kOnlineCoverEffect, 500);
}

// The online mode leaves its cover raised when the player leaves home.
void CGameStartMenus::FadeBackFromOnline()
{
    EndScreenEffectAndWait(kOnlineCoverEffect, 500);
}

// ---- The player's questions and presentations, in the message window and the dialogs.

bool CGamePlayerFlow::AskYesNo(const WorldNotice& notice)
{
    MessageRequest request;
    return ::AskYesNo(NoticeText(notice, &request)) != 0;
}

void CGamePlayerFlow::ShowPersonNotice(int speaker, const WorldNotice& notice)
{
    MessageRequest request;
    ShowPersonMessage(GetPerson(speaker), NoticeText(notice, &request));
}

bool CGamePlayerFlow::AskPersonYesNo(int speaker, const WorldNotice& notice)
{
    MessageRequest request;
    return ::AskPersonYesNo(GetPerson(speaker), NoticeText(notice, &request)) != 0;
}

bool CGamePlayerFlow::AskSpecialItems()
{
    MessageRequest request;
    // Unlike the other questions, this one has no WorldNotice: the request is built here, and the
    // item is set on it before GetMessageText makes the text, so that the text can draw on it.
    MakeMessageRequest(5250, &request);
    SetMessageObjectArg(GetItem(kFirstSpecialItem), 0, &request);
    return ::AskYesNo(GetMessageText(&request)) != 0;
}

void CGamePlayerFlow::ShowAnnouncementPicture(int picture)
{
    ShowSharedAnnouncementPicture(picture);
}

void CGamePlayerFlow::ShowNewOfficerDialog(int person, int city)
{
    ::ShowNewOfficerDialog(person, city);
}

int CGamePlayerFlow::ShowSalaryRaiseDialog(std::span<const int> ids, int* chosen)
{
    return RunKazouReview(nullptr, nullptr, ids.data(), int(ids.size()), chosen);
}

// Each guidance line beside its guide picture, one overlay for the sequence.
void CGamePlayerFlow::ShowGuideNotice(int speaker, int picture, const WorldNotice& notice)
{
    MessageRequest request;
    ShowGuideNoticeLine(speaker, picture, NoticeText(notice, &request));
}

void CGamePlayerFlow::EndGuidance()
{
    // Closes the overlay that ShowGuideNotice keeps across the lines of one sequence, so it
    // belongs after the last line, not between two of them.
    EndGuideOverlay();
}

// Returns a position in petitions, not a petition id: for petitions {4, 9, 12} with the second row
// chosen the result is 1, and the caller finds id 9 at petitions[1]. The enabled flags run
// parallel to petitions, one per id in the same order.
int CGamePlayerFlow::PickPetition(std::span<const int> petitions, const int* enabled)
{
    std::vector<CObject*> objects;
    for (const int id : petitions) {
        objects.push_back(GetPetitionTable()->GetPetition(id));
    }
    return PickForPetition(kPickTypePetitions, objects, enabled);
}

// Like PickPetition, this returns a position in persons, not a person's index. The null flags give
// each officer the enabled value 1.
int CGamePlayerFlow::PickPetitionOfficer(std::span<const int> persons)
{
    std::vector<CObject*> objects;
    for (const int id : persons) {
        objects.push_back(GetPerson(id));
    }
    return PickForPetition(kPickTypeOfficers, objects, nullptr);
}

void CGamePlayerFlow::SetSpectatorMode(bool on)
{
    ::SetSpectatorMode(on ? 1 : 0);
}

bool CGamePlayerFlow::IsSpectatorMode()
{
    return ::IsSpectatorMode() != 0;
}

// Movie 3 over a black screen; the player watches it to its end.
void CGamePlayerFlow::PlayEndingMovie()
{
    PlayFullScreenMovie(kEndingMovie, false);
}

void CGamePlayerFlow::ShowEndingRecollections()
{
    PlayRecollection();
}

void CGamePlayerFlow::ShowAfterBattleDialog(const AfterBattleResult& result)
{
    ::ShowAfterBattleDialog(result);
}

// The dialog takes the victor first and the captive second, the reverse of this method's order.
// Both are plain ints, so a swap would still compile and present the two rulers in each other's
// roles.
bool CGamePlayerFlow::AskKeepCapturedRuler(int captive, int victorRuler)
{
    return RunCapturedRulerDialog(victorRuler, captive) != 0;
}

void CGamePlayerFlow::ShowCapturePicture()
{
    ShowCityCapturePicture();
}

// The month's facility results of the ruler's corps: one summary row per city of the corps, as
// the results list's columns read them (the result records themselves, handed over as rows, were
// read as summaries: figures from their memory, no city, and a click opened no city's results).
void CGamePlayerFlow::ShowTurnReports(std::span<const int> results)
{
    // Only the first id is looked up, to learn which corps the report is for; the other ids are
    // not read. With an empty span or a null record corps is -1.
    const CResult* first = results.empty() ? nullptr : GetResultTable()->GetResult(results.front());
    const int corps = first != nullptr ? first->GetDistrictIndex() : -1;
    std::vector<PickItem> items;
    // BuildCorpsResults runs once, in the loop's initialiser, and returns the row count;
    // MakeCorpsResultItem then fetches rows by number alone, so the build has to come first. For
    // results {12, 15, 20} where record 12 has district index 2 and that corps yields three rows,
    // n is 3 and rows 0, 1 and 2 are added.
    for (int i = 0, n = BuildCorpsResults(corps); i < n; ++i) {
        items.push_back(MakeCorpsResultItem(i));
    }
    if (items.empty()) {
        return;
    }
    auto state = std::make_unique<PickState>();
    // The reset comes first so that it cannot undo subjectCorps, which is set right after it.
    ResetPickState(*state);
    state->subjectCorps = corps; // the list names its corps above the rows
    RunSelectionFlow(nullptr, *state, kPickModeList, kPickTypeResults, items.data(), uint32_t(items.size()), 0, 1, 0,
                     nullptr, 0, 2, nullptr, nullptr, -1, -1, nullptr, -1);
}

// ---- The battles.

// The player's delegated side: his pick in the secret-plan dialog, none preset.
int CGameBattleFlow::PickBattleHisaku(int force)
{
    return PickForceBattleHisaku(force, -1, 1);
}

int CGameBattleFlow::PickAiBattleHisaku(int force, int reserveSoldiers, int side)
{
    return ChooseComputerHisaku(force, reserveSoldiers, side);
}

int CGameBattleFlow::StartArmyBattle(const int* setup, const int* strategies, bool resultOnly)
{
    return ::StartArmyBattle(setup, strategies, resultOnly ? 1 : 0);
}

int CGameBattleFlow::RunSampleBattle(bool inOnlineMode)
{
    return ::RunSampleBattle(inOnlineMode ? 1 : 0);
}

void CGameBattleFlow::ResetBattleTallies()
{
    ::ResetBattleTallies();
}

// ---- The event scripts and the sound.

int CGameEventsAndSound::RunEventTrigger(int type, int force, int rank, int kind)
{
    return RunEventTriggerOfType(type, force, rank, kind);
}

void CGameEventsAndSound::PlayBgm(int track)
{
    ::PlayBgm(track);
}

void CGameEventsAndSound::FadeOutBgm(int ms)
{
    ::FadeOutBgm(ms);
}

int CGameEventsAndSound::GetBgmVolume()
{
    return GetCurrentBgmVolume();
}

void CGameEventsAndSound::FadeBgmVolumeTo(int volume)
{
    ::FadeBgmVolumeTo(volume);
}

int CGameEventsAndSound::PlaySoundOnChannel(int id)
{
    return PlaySoundById(id); // kNoSoundChannel is -1
}

void CGameEventsAndSound::StopSoundChannel(int channel, int fadeMs)
{
    ::StopSoundChannel(channel, fadeMs);
}

void CGameEventsAndSound::ApplyVolumes(int bgm, int se, int voice)
{
    SetBgmVolume(bgm, 0);
    SetSeVolume(se);
    SetVoiceVolume(voice);
}

void CGameEventsAndSound::PlayPersonVoiceToPerson(int speaker, int addressee, int situation)
{
    ::PlayPersonVoiceToPerson(GetPerson(speaker), GetPerson(addressee), situation);
}

void CGameEventsAndSound::PlayPersonVoice(int person, int situation)
{
    ::PlayPersonVoice(GetPerson(person), situation);
}

// The free function takes the line before the person, the reverse of this method.
void CGameEventsAndSound::PlayPersonVoiceLine(int person, int line)
{
    ::PlayPersonVoiceLine(line, GetPerson(person));
}

void InstallGamePorts()
{
    // Code that wants to replace some answers wraps the installed port afterwards, as the turn
    // check does with GetPlayerFlow and SetPlayerFlow. Running this again would put the plain
    // objects back and drop such wrappers.
    SetMainScreen(&s_mainScreen);
    SetStartMenus(&s_startMenus);
    SetPlayerFlow(&s_playerFlow);
    SetStrategyFlow(&s_strategyFlow);
    SetBattleFlow(&s_battleFlow);
    SetEventsAndSound(&s_eventsAndSound);
}
