#include "app/install_hooks.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "app/online_match_link.h"
#include "battle/sim/battle_guidance.h"
#include "battle/sim/battle_looks.h"
#include "battle/sim/battle_run.h"
#include "battle/sim/battle_setup.h"
#include "battle/sim/battle_sound.h"
#include "battle/sim/battle_state.h"
#include "battle/sim/battle_tallies.h"
#include "battle/sim/map/map_object_hooks.h"
#include "battle/sim/projectiles.h"
#include "battle/sim/soldier_figures.h"
#include "battle/sim/unit_figures.h"
#include "battle/stage/after_battle_dialog.h"
#include "battle/stage/command_window.h"
#include "battle/stage/minimap_window.h"
#include "blit/surface.h"
#include "event/event_manager.h"
#include "event/recollection.h"
#include "frontend/editor/new_officer_registration.h"
#include "frontend/editor/officer_editor.h"
#include "frontend/startup/menu_background.h"
#include "frontend/startup/new_officer_manage_dialogs.h"
#include "frontend/startup/option_menu_dialog.h"
#include "frontend/startup/pick_state.h"
#include "frontend/startup/savedata_load_dialog.h"
#include "frontend/startup/selection_flow.h"
#include "frontend/startup/settings_dialog.h"
#include "frontend/startup/startup_flow.h"
#include "game/game.h"
#include "game/game_hooks.h"
#include "game/system_data.h"
#include "host/clock.h"
#include "host/events.h"
#include "info/details_base.h"
#include "info/force_columns.h"
#include "info/help_dialog.h"
#include "info/info_window.h"
#include "info/list_column.h"
#include "info/list_context.h"
#include "info/message_rows.h"
#include "info/pick_list.h"
#include "online/scenes/online_after_battle_view.h"
#include "online/scenes/online_frame_buffer.h"
#include "online/scenes/online_guide.h"
#include "online/scenes/online_manager.h"
#include "online/scenes/online_session_start.h"
#include "online/scenes/qorvu_net.h"
#include "online/service/rpc_document_instance.h"
#include "ovgl/memory_allocator.h"
#include "ovgl/system.h"
#include "platform/frame_step.h"
#include "platform/registry_settings.h"
#include "platform/shell_hooks.h"
#include "sound/movie_window.h"
#include "sound/sound_front.h"
#include "sound/sound_manager.h"
#include "strategy/ai/hisaku_targets.h"
#include "strategy/ai/strategy_algo_manager.h"
#include "strategy/commands/command_exec.h"
#include "strategy/commands/command_hooks.h"
#include "strategy/commands/command_picks.h"
#include "strategy/commands/diplomacy_exec.h"
#include "strategy/commands/facility_orders.h"
#include "strategy/commands/gaikou_dialog.h"
#include "strategy/commands/hisaku_dialog.h"
#include "strategy/commands/kazou_dialog.h"
#include "strategy/commands/middle_map_dialog.h"
#include "strategy/commands/project_actions.h"
#include "strategy/commands/save_dialog.h"
#include "strategy/commands/search_actions.h"
#include "strategy/commands/sortie_responses.h"
#include "strategy/commands/touyou_dialog.h"
#include "strategy/commands/travel_actions.h"
#include "strategy/screen/city_screen_layout.h"
#include "strategy/screen/force_map.h"
#include "strategy/screen/invasion_effect.h"
#include "strategy/screen/main_screen_window.h"
#include "ui/draw/draw_utils.h"
#include "ui/image/face_cache.h"
#include "ui/message/message_request.h"
#include "ui/message/message_world_source.h"
#include "ui/message/world_messages.h"
#include "ui/sprite/effect_anime.h"
#include "ui/sprite/screen_effect.h"
#include "ui/sprite/sprite.h"
#include "ui/sprite/sprite_screen.h"
#include "ui/text/text_utils.h"
#include "ui/ui_hooks.h"
#include "ui/view/display_manager.h"
#include "ui/widget/guide_overlay.h"
#include "ui/widget/ime_input.h"
#include "ui/widget/loading_view.h"
#include "ui/widget/message_window.h"
#include "world/force.h"
#include "world/person.h"
#include "world/person_tables.h"
#include "world/random.h"
#include "world/reference_tables.h"
#include "world/rules/city_distance.h"
#include "world/rules/command_rules.h"
#include "world/rules/items_growth.h"
#include "world/rules/person_status.h"
#include "world/rules/rule_notice.h"
#include "world/rules/succession.h"
#include "world/rules/world_rules.h"
#include "world/world_hooks.h"

namespace {

void* AllocSurfaceFromArena(ovgl::IMemoryAllocator* allocator, size_t bytes)
{
    return allocator->AllocAligned(bytes, 64, &ovgl::kProgramRecord);
}

void FreeSurfaceIntoArena(ovgl::IMemoryAllocator* allocator, void* block)
{
    allocator->Free(block);
}

// The merge sort's scratch run comes from arena 2, the short-lived working arena.
void* AllocSortScratch(size_t bytes)
{
    return ovgl::GetMemoryArena(2)->Alloc(bytes, &ovgl::kProgramRecord);
}

void FreeSortScratch(void* block)
{
    ovgl::GetMemoryArena(2)->Free(block);
}

bool GetSettingsDword(const char* name, uint32_t* value)
{
    return GetRegistryDword(name, value) != 0;
}

void SetSettingsDword(const char* name, uint32_t value)
{
    SetRegistryDword(name, value);
}

bool IsCachedFacePresent(int faceId)
{
    return IsFacePresent(faceId, GetFaceCache()) != 0;
}

// target is the caller's surface slot; the rectangle goes back as {x, y, width, height}.
bool GetCachedFace(int faceId, int sizeKind, void* target, QvRect* rect)
{
    CQorvuSurface* surface = nullptr;
    int32_t sheet = 0;
    FaceRect place;
    if (GetFaceImage(faceId, sizeKind, GetFaceCache(), &surface, &sheet, &place) != kImageOk) {
        return false;
    }
    if (target != nullptr) {
        *static_cast<CQorvuSurface**>(target) = surface;
    }
    if (rect != nullptr) {
        *rect = QvRect{place.left, place.top, place.right - place.left, place.bottom - place.top};
    }
    return true;
}

// The world's and the notice interface's texts wait for a click in the global message window.
void ShowTextAndWait(const char* text)
{
    ShowMessage(text, nullptr, 1, 0);
}

void ShowNoticeText(int, const char* text, void*)
{
    ShowTextAndWait(text);
}

// The guide's arguments: wait, time, text, speaker, face layout (1 beside a guide picture), face id.
void ShowGuidePersonText(int wait, int timeMs, const char* text, const CPerson* person, int layout, int faceOverride)
{
    ShowPersonText(person, layout, faceOverride, wait, timeMs, text);
}

constexpr int kPetitionDialogId = 53;
constexpr int kPickTypePetitions = 107; // the list of title message 107

// The petition command's two lists: one entry chosen (its position, -1 when left), dialog 53 on
// the dialog-id stack meanwhile.
int PickForPetition(int32_t typeCode, CObject* const* objects, const int* enabled, int count)
{
    if (count <= 0 || objects == nullptr) {
        return -1;
    }
    std::vector<PickItem> items(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        items[size_t(i)] = PickItem{objects[i], enabled != nullptr ? enabled[i] : 1, 0};
    }
    auto state = std::make_unique<PickState>();
    ResetPickState(*state);
    PushDialogId(kPetitionDialogId);
    const int32_t chosen = RunSelectionFlow(nullptr, *state, kPickModeList, typeCode, items.data(), uint32_t(count), 0,
                                            1, 0, nullptr, 0, 2, nullptr, nullptr, -1, -1, nullptr, -1);
    RemoveDialogId(kPetitionDialogId);
    return chosen;
}

int PickPetition(const int* petitions, const int* enabled, int count)
{
    std::vector<CObject*> objects;
    for (int i = 0; i < count; ++i) {
        objects.push_back(GetPetitionTable()->GetPetition(petitions[i]));
    }
    return PickForPetition(kPickTypePetitions, objects.data(), enabled, count);
}

int PickPetitionOfficer(const int* persons, int count)
{
    std::vector<CObject*> objects;
    for (int i = 0; i < count; ++i) {
        objects.push_back(GetPerson(persons[i]));
    }
    return PickForPetition(kPickTypeOfficers, objects.data(), nullptr, count);
}

constexpr int kFirstSpecialItem = 179;
constexpr int kUnificationBgm = 37;
constexpr int kUnificationVoiceSteps = 5000;

bool AskSpecialItems()
{
    MessageRequest request;
    MakeMessageRequest(5250, &request);
    SetMessageObjectArg(GetItem(kFirstSpecialItem), 0, &request);
    return AskYesNo(GetMessageText(&request)) != 0;
}

// The new officers' registration asks and tells in the message window (force: object argument 0).
int AskRegistrationYesNo(int messageId, int force)
{
    MessageRequest request;
    MakeMessageRequest(messageId, &request);
    if (force >= 0) {
        SetMessageObjectArg(GetForce(force), 0, &request);
    }
    return AskYesNo(GetMessageText(&request));
}

// A question of the game flow, answered in the message window.
int AskWorldNoticeYesNo(const WorldNotice& notice)
{
    MessageRequest request;
    MakeWorldNoticeRequest(notice, &request);
    return AskYesNo(GetMessageText(&request));
}

// The month start's and the advisor's spoken lines, in the message window with the speaker.
void ShowPersonNotice(int speaker, const WorldNotice& notice)
{
    MessageRequest request;
    MakeWorldNoticeRequest(notice, &request);
    ShowPersonMessage(GetPerson(speaker), GetMessageText(&request));
}

// The player's unification: its music, and the ruler announcing it; the announcement stays until
// his voice has ended.
void PresentUnification(int forceIndex)
{
    CForce* force = GetForce(forceIndex);
    if (force == nullptr) {
        return;
    }
    MessageRequest request;
    MakeMessageRequest(5072, &request);
    SetMessageObjectArg(force, 0, &request);
    PlayBgm(kUnificationBgm);
    ShowPersonMessage(GetPerson(force->GetRulerId()), GetMessageText(&request));
    for (int step = 0; step < kUnificationVoiceSteps && IsVoicePlaying(); ++step) {
        if (FrameStep() != 0) {
            host::PostQuitMessage(0); // kept for the game's own loops
            break;
        }
    }
}

int AskPersonNoticeYesNo(int speaker, const WorldNotice& notice)
{
    MessageRequest request;
    MakeWorldNoticeRequest(notice, &request);
    return AskPersonYesNo(GetPerson(speaker), GetMessageText(&request));
}

bool HasTopScreen()
{
    return GetTopScreen() != nullptr;
}

void BeginTopScreenEffect(int kind, int level, uint32_t ms, uint32_t priority)
{
    if (CQorvuSpriteScreen* top = GetTopScreen()) {
        top->GetScreenEffect(0).Begin(ms, priority, level, kind);
    }
}

void FillPlatformHooks()
{
    ShellHooks shell;
    // sound/
    shell.soundManagerExists = [] { return GetSoundManager() != nullptr; };
    shell.setSoundActive = [](int active) {
        if (CSoundManager* manager = GetSoundManager()) {
            manager->SetOutputEnabled(active != 0);
        }
    };
    shell.updateSound = &UpdateSound;
    shell.fadeOutBgm = &FadeOutBgm;
    shell.stopAllSoundChannels = [](int ms) { StopAllSoundChannels(ms); };
    // The shell's input seams wait for the framework: null for now.
    // A file wait steps the loading panel (or one plain frame without it) before its own frame step.
    shell.fileWaitStep = &StepLoadingScreen;
    // online/: the service client's calls complete in the frame step.
    shell.pumpRpcDocument = &PumpQorvuRPCDocument;
    shell.onOnlineMessage = &HandleOnlineMessage;
    shell.onlineLoginStep = &HandleOnlineCommand;
    shell.disconnectOnlineService = &DisconnectOnlineService;
    // The network library advances once a frame while it is started.
    shell.onlineManagerExists = [] { return true; };
    shell.isOnlineNetworkStarted = &IsOnlineNetworkStarted;
    shell.onlineManagerUpdate = &UpdateOnlineManager;
    InstallShellHooks(shell);
}

void FillWorldHooks()
{
    InstallWorldRules();
    WorldHooks& world = GetWorldHooks();
    // ui/
    world.showNotice = &ShowWorldNotice;
    world.getMessageText = &GetWorldMessageText;
    world.isSpriteLinked = [](const CQorvuSprite* sprite) { return sprite->GetManager() != nullptr; };
    world.faces.isFacePresent = &IsCachedFacePresent;
    world.faces.getFace = &GetCachedFace;
    world.showWorldMessage = &ShowTextAndWait;
    // The guide's lines go through the global message window over the dimmed screen.
    world.guide.beginMessage = [](uint32_t priority) { GetMessageWindow()->BeginMessage(0, priority); };
    world.guide.endMessage = [] { GetMessageWindow()->EndMessage(); };
    world.guide.showPersonText = &ShowGuidePersonText;
    world.guide.showGuidePicture = &ShowGuidePicture;
    world.guide.fadeOutOverlaySprite = [](CQorvuSprite* sprite) { GetUiHooks().fadeOutOverlaySprite(sprite); };
    world.guide.hasTopScreen = &HasTopScreen;
    world.guide.beginScreenEffect = &BeginTopScreenEffect;
    // sound/
    world.playSe = [](int se) { PlaySoundById(se); };
    // game/
    world.isLeavingGame = [] { return GetGame()->GetLeaveRequest() != kLeaveNone; };
    world.requestReturnToTitle = &RequestReturnToTitle;
    world.requestGameEnd = &RequestGameEnd;
    world.presentUnification = &PresentUnification;
    world.getBestAchievement = [](int counter) { return GetGameOptions().GetBestAchievementValue(counter); };
    world.setBestAchievement = [](int counter, int value) { GetGameOptions().SetBestAchievementValue(counter, value); };
    world.getBestAchievementTotal = [] { return GetGameOptions().GetBestAchievementTotal(); };
    world.setBestAchievementTotal = [](int total) { GetGameOptions().SetBestAchievementTotal(total); };
    world.unlockSpecialOfficer = [](int id) { GetGameOptions().UnlockSpecialPerson(id); };
    world.isPersonKnown = [](int id) { return GetGameOptions().IsPersonKnown(id) != 0; };
    world.markPersonKnown = [](int id) { GetGameOptions().MarkPersonKnown(id); };
    world.saveSystemData = [] { SaveSystemData(); };
    // event/: every world reset builds the event data of the scenario again.
    world.restartEvents = [] { GetEventInterface().Start(0, 0); };
    // game/ fills openScenario, decodeAdjustParams and isSpecialOfficerUnlocked itself when the
    // game starts (InitGame: InstallGameWorldHooks), as its tests do.
    // info/: the sorts' command turns from the lists' reference city.
    world.getListCityTurns = &GetListCityTurns;
    // Seams the later subsystems fill (see world/world_hooks.h): countPersonsAtHand,
    // isSpectating, pickSuccessor, pickCaptives, presentForceFall,
    // markScenarioCleared (the game end request marks the scenario), openWebAddress and isScenarioAvailable; getClockMs
    // stays unset as today (the reset's stamp is 0).
    // info/: the seven list column compares the world's card sorting reaches through its slots.
    InstallListColumnCompares();
}

// Frame steps until the top screen's effect reaches its level; bounded by the effect's duration
// and a second more, so a stalled clock or a hidden effect cannot hold the game.
void WaitForScreenEffect(int index, bool rising, uint32_t ms)
{
    CQorvuSpriteScreen* top = GetTopScreen();
    if (top == nullptr) {
        return;
    }
    const CQorvuScreenEffect& effect = top->GetScreenEffect(index);
    const uint32_t start = host::TimeGetTime();
    while ((rising ? effect.m_level < 255 : effect.m_level > 0) && host::TimeGetTime() - start < ms + 1000) {
        if (FrameStep() != 0) {
            host::PostQuitMessage(0); // kept for the game's own loops
            return;
        }
    }
}

void BeginEffectAndWait(int index, uint32_t ms)
{
    if (CQorvuSpriteScreen* top = GetTopScreen()) {
        top->GetScreenEffect(index).Begin(ms, 0xFFFFFFFFu, 255, 0);
        WaitForScreenEffect(index, true, ms);
    }
}

void EndEffectAndWait(int index, uint32_t ms)
{
    if (CQorvuSpriteScreen* top = GetTopScreen()) {
        top->GetScreenEffect(index).End(ms, 1);
        WaitForScreenEffect(index, false, ms);
    }
}

// Sound 16 and message 5018 with the system's error number.
void ShowSaveFailure(int error)
{
    PlayRuleSe(16);
    ShowRuleNotice(5018, {}, {error});
}

// The new-game set-up's services: the world rules that exist; the screens' (the question of
// message 5250, the facility postings of the strategy AI) join with their subsystems.
void FillNewGameServices(NewGameServices& services)
{
    services.playSound = [](int id) { PlayRuleSe(id); };
    services.changePersonStatus = &ChangePersonStatus;
    services.passOnSwornBrotherhood = &PassOnSwornBrotherhood;
    services.initLoyaltyForDistrict = [](int person, int district) {
        if (CPerson* p = GetPerson(person)) {
            p->InitLoyaltyForDistrict(district);
        }
    };
    services.calcDeservedSalary = [](int person, int force, int flag) {
        int amount = 0;
        if (const CPerson* p = GetPerson(person)) {
            p->CalcDeservedSalary(&amount, force, flag != 0);
        }
        return amount;
    };
    services.refreshCityGovernor = &RefreshCityGovernor;
    services.fadeScreenToBlack = [] { BeginEffectAndWait(2, 1000); };
    services.addKaisouRecord = [](int kind, int force, int city, int person, int flag) {
        AddKaisouRecord(kind, force, city, person, flag, 0, nullptr, nullptr, nullptr);
    };
}

void FillGameHooks()
{
    GetGameHooks().getClockMs = &host::TimeGetTime;
    GetGameHooks().getSettingsDword = &GetSettingsDword;
    GetGameHooks().setSettingsDword = &SetSettingsDword;
    GetGameHooks().showSaveFailure = &ShowSaveFailure;
    FillNewGameServices(GetGameHooks().newGame);
    GetGameHooks().newGame.askSpecialItems = &AskSpecialItems;
    GetGameHooks().flow.askYesNo = &AskWorldNoticeYesNo;
    GetGameHooks().flow.startArmyBattle = &StartArmyBattle;
    GetGameHooks().flow.runSampleBattle = &RunSampleBattle;
    GetGameHooks().flow.resetBattleTallies = &ResetBattleTallies;
    GetGameHooks().flow.showPersonNotice = &ShowPersonNotice;
    GetGameHooks().flow.askPersonYesNo = &AskPersonNoticeYesNo;
    // The month start's seams: announcements, the map's blinks, newcomers and the money pass.
    GetGameHooks().flow.showAnnouncementPicture = &ShowSharedAnnouncementPicture;
    GetGameHooks().flow.blinkCities = &BlinkMonthStartCities;
    GetGameHooks().flow.showNewOfficerDialog = [](int person, int city) { ShowNewOfficerDialog(person, city); };
    GetGameHooks().flow.runCollectMoneyAction = &RunCollectMoneyAction;
    // The advisor's guidance: each line beside its guide picture, one overlay for the sequence.
    GetGameHooks().flow.showGuideNotice = [](int speaker, int picture, const WorldNotice& notice) {
        MessageRequest request;
        MakeWorldNoticeRequest(notice, &request);
        ShowGuideNoticeLine(speaker, picture, GetMessageText(&request));
    };
    GetGameHooks().flow.endGuidance = &EndGuideOverlay;
    // The petition command's lists and the time limit's music fade.
    GetGameHooks().flow.pickPetition = &PickPetition;
    GetGameHooks().flow.pickPetitionOfficer = &PickPetitionOfficer;
    GetGameHooks().flow.getBgmVolume = &GetCurrentBgmVolume;
    GetGameHooks().flow.fadeBgmVolumeTo = [](int volume) { FadeBgmVolumeTo(volume); };
    GetGameHooks().flow.playSoundOnChannel = &PlaySoundById; // kNoSoundChannel is -1
    GetGameHooks().flow.stopSoundChannel = [](int channel, int fadeMs) { StopSoundChannel(channel, fadeMs); };
    GetGameHooks().flow.showSalaryRaiseDialog = [](const int* ids, int count, int* chosen) {
        return RunKazouReview(nullptr, nullptr, ids, count, chosen);
    };
    // The short fades between the strategy screens: screen effect 0 of the top screen.
    GetGameHooks().mainScreen.fadeOut = [] { BeginEffectAndWait(0, 150); };
    GetGameHooks().mainScreen.fadeIn = [] { EndEffectAndWait(0, 150); };
    // The strategy main screen (strategy/screen/).
    GetGameHooks().mainScreen.create = &CreateMainScreenWindow;
    GetGameHooks().mainScreen.destroy = &DestroyMainScreenWindow;
    GetGameHooks().mainScreen.recordFacilityWorkFlags = &RecordFacilityWorkFlags;
    GetGameHooks().mainScreen.setPanelsShown = &SetMainScreenControlsShown;
    GetGameHooks().mainScreen.refresh = &RefreshMainScreenWindow;
    GetGameHooks().mainScreen.setInputLock = &SetMainScreenInputActive;
    GetGameHooks().mainScreen.getInputLock = &GetMainScreenInputActive;
    GetGameHooks().mainScreen.pollResult = &PollMainScreenResult;
    GetGameHooks().mainScreen.refreshTerritories = &RefreshMainScreenMap;
    GetGameHooks().mainScreen.blinkCity = &BlinkMainScreenCity;
    GetGameHooks().mainScreen.showCityMarks = &ShowMainScreenCityMarks;
    GetGameHooks().mainScreen.showForceBanner = &ShowMainScreenForceBar;
    GetGameHooks().mainScreen.paintCityColor = &PaintMainScreenCity;
    GetGameHooks().mainScreen.focusCity = &FocusMainScreenCity;
    GetGameHooks().mainScreen.showArmyMarch = &ShowMainScreenArmyMarch;
    GetGameHooks().mainScreen.runFunctionMenu = &RunMainScreenFunctionMenu;
    GetGameHooks().mainScreen.enterMainScreen = &EnterStrategyScreens;
    GetGameHooks().mainScreen.leaveMainScreen = &LeaveStrategyScreens;
    GetGameHooks().mainScreen.showForceMap = &ShowForceMap;
    GetGameHooks().mainScreen.closeForceMap = &CloseForceMap;
    GetGameHooks().flow.setSpectatorMode = &SetSpectatorMode;
    GetGameHooks().flow.showMenuBackground = &ShowMenuBackground;
    GetGameHooks().flow.hideMenuBackground = &HideMenuBackground;
    // online/: the start menu's online entry.
    GetGameHooks().flow.runOnlineLoop = &RunOnlineModeEntry;
    // online/ and battle/: the user match's set-up and battle.
    InstallOnlineMatchLink();
    GetGameHooks().flow.isSpectatorMode = [] { return IsSpectatorMode() != 0; };
    // The opening: the two logo movies, then the title over its music (frontend/ and sound/).
    GetGameHooks().flow.playOpening = [] {
        PlayFullScreenMovie(0, true);
        PlayFullScreenMovie(1, true);
        PlayBgm(0);
        PlayOpeningTitle();
    };
    // frontend/: the start menu with its new-game road.
    GetGameHooks().flow.runStartDialog = &RunStartMenuForFlow;
    // frontend/: the new officers' registration pages of the new-game road and their questions.
    InstallNewOfficerManageDialogs();
    GetRegistrationHooks().askYesNo = &AskRegistrationYesNo;
    GetRegistrationHooks().showNotice = [](int messageId) {
        MessageRequest request;
        MakeMessageRequest(messageId, &request);
        ShowMessage(GetMessageText(&request), nullptr, 1, 0);
    };
    // frontend/editor/: the officer editor the start menu opens.
    GetGameHooks().flow.runOfficerEditor = &RunOfficerEditor;
    // frontend/startup/: the option menu with the tie-in pages and the settings.
    GetGameHooks().flow.runOptionMenu = [] { RunOptionMenuLoop(); };
    // frontend/startup/: the save-data load dialog of the start menu and the function menu.
    GetGameHooks().flow.chooseSaveFile = [](char* name, int size, MainScreenHolder* owner) {
        return RunSavedataLoadDialog(name, size, owner != nullptr ? 1 : 0);
    };
    GetGameHooks().flow.playBgm = [](int track) { PlayBgm(track); };
    GetGameHooks().flow.showAfterBattleDialog = [](const AfterBattleResult& r) { ShowAfterBattleDialog(r); };
    GetGameHooks().flow.fadeOutBgm = &FadeOutBgm;
    // sound/
    GetGameHooks().applyVolumes = [](int bgm, int se, int voice) {
        SetBgmVolume(bgm, 0);
        SetSeVolume(se);
        SetVoiceVolume(voice);
    };
    GetGameHooks().newGame.playSound = [](int id) { PlaySoundById(id); };
    // Each force's turn: the travel phase, then the work phase of its corps.
    GetGameHooks().flow.executeForceCommands = &ExecuteForceCommands;
    GetGameHooks().flow.executeDistrictCommands = &ExecuteDistrictCommands;
    // The strategy AI (strategy/ai/): every force's run, and the new game's facility postings.
    GetGameHooks().flow.hasStrategyAi = &HasStrategyAlgoManager;
    GetGameHooks().flow.runStrategyAi = &RunStrategyAiForForce;
    GetGameHooks().flow.chooseHisakuTargets = &ChooseHisakuTargetsForDistrict;
    GetGameHooks().newGame.autoHaizokuForCity = &AutoHaizokuCityWithManager;
    GetGameHooks().newGame.issueHaizoku = [](int house, int person) {
        HaizokuOrder order;
        order.house = house;
        order.officer = person;
        IssueHaizoku(order);
    };
    // Arrivals: the sortie check, and the partners and defenders forming armies.
    GetGameHooks().flow.canSortieFromCity = &CanSortieFromCity;
    GetGameHooks().flow.runPartnerSortieDialog = &RunPartnerSortieForFlow;
    GetGameHooks().flow.runDefenderSortieDialog = &RunDefenderSortieForFlow;
    GetGameHooks().flow.runDefencePartnerSortieDialog = &RunDefencePartnerSortieForFlow;
    // The function menu's save.
    GetGameHooks().flow.runSaveDialog = &RunSaveSlotDialog;
    // event/: the trigger points of the game flow run the event scripts; the game's end shows the
    // recollection.
    GetGameHooks().flow.runEventTrigger = &RunEventTriggerOfType;
    GetGameHooks().flow.showEndingRecollections = &PlayRecollection;
    // The player's envoy abroad proposes through the negotiation dialog.
    GetDiplomacyPlayerSide().propose = &RunProposalDialog;
    GetDiplomacyPlayerSide().answer = &RunAnswerDialog;
    GetDiplomacyPlayerSide().chooseHisakuToDiscard = &ChooseHisakuToDiscard;
    SetHisakuDiscardChooser(&SwapInDevelopedHisaku);
    // An arriving envoy negotiates through the diplomacy's execution.
    SetGaikouNegotiation([](CActionUnit* record, CForce* own, CForce* target, MainScreenHolder* screen) {
        ExecuteDiplomacy(record, own, target, screen);
    });
}

void FillUiHooks()
{
    // The other ui/ seams wait for a later subsystem, so each keeps its default (see ui/ui_hooks.h):
    // areEffectsSuppressed and the battle map's size and origin (battle/), getStartupBannerRect and
    // pickStartupLayoutRect (frontend/),
    GetUiHooks() = UiHooks();
    // online/: the guide pictures fade out over 500 ms.
    GetUiHooks().fadeOutOverlaySprite = &FadeOutOverlaySprite;
    // frontend/: the dialog-id stack and the selection's depth.
    InitSelectionContext();
    GetUiHooks().pushDialogId = [](int id) { PushDialogId(id); };
    GetUiHooks().removeDialogId = [](int id) { RemoveDialogId(id); };
    GetUiHooks().getPickDepth = [] { return int(GetPickDepth()); };
    // sound/
    GetUiHooks().playSoundById = [](int soundId) { PlaySoundById(soundId); };
    GetUiHooks().playSoundOnChannel = [](int soundId) { return PlaySoundById(soundId); };
    GetUiHooks().stopSoundChannel = [](int channel, int fadeMs) { StopSoundChannel(channel, fadeMs); };
    GetUiHooks().isVoicePlaying = &IsVoicePlaying;
    // info/
    GetUiHooks().findListColumn = &FindListColumn;
    GetUiHooks().setInfoViewingForce = [](int force) {
        const int previous = GetDiplomacyForce();
        SetDiplomacyForce(force);
        return previous;
    };
    GetUiHooks().forceHisakuText = &GetForceHisakuText;
    // info/: the selection flow's list presentation and the default columns of its types.
    GetSelectionPresenters().list = &RunListPick;
    GetSelectionPresenters().defaultColumns = &GetDefaultListColumns;
    GetSelectionPresenters().details = &OpenDetailsForPick;
    GetSelectionPresenters().setRankColumnsForce = &SetRankListForce;
    // strategy/commands/: cities, corps and forces picked on the region map.
    GetSelectionPresenters().map = &RunMapPick;
    // strategy/commands/: the information menu's diplomacy on the region map.
    GetInfoHooks().showForceMapDialog = &ShowDiplomacyOnRegionMap;
    GetUiHooks().openHelpDialog = [](int topic, CView* owner, int backgroundKind, ovgl::IMemoryAllocator* allocator) {
        OpenHelpDialog(allocator, topic, owner, backgroundKind);
    };
    // online/: the user plates' part pictures and records.
    GetUiHooks().takeOnlinePicture = &TakeOnlinePicture;
    GetUiHooks().giveBackOnlinePicture = &GiveBackOnlinePicture;
    GetUiHooks().getNetUserPlateData = &GetOnlineUserPlateData;
    // battle/: the unit balloon's leader name from the unit's set-up entry.
    GetUiHooks().unitLeaderFullName = [](const uint8_t* record) {
        return GetUnitLeaderFullName(BattleUnitEntry(const_cast<uint8_t*>(record)));
    };
}

// battle/sim/map/: what gates, forts and headquarters show, play and do to the units.
BattlePoint ObjectScreenPoint(BattlePoint position, int level)
{
    const ScreenPlace place = BattlePosToScreenOnLevel(position, level);
    return {place.point.x, place.point.y};
}

void ReleaseObjectSound(uint32_t sound, int fade)
{
    CBtlSEObject* o = FindBattleSoundByTicket(GetBattleSoundManager(), sound);
    if (o == nullptr) {
        return;
    }
    if (fade != 0) {
        o->Stop();
        return;
    }
    if (o->channel >= 0) {
        StopSoundChannel(o->channel, 0);
    }
    o->Clear();
}

void FillMapObjectHooks()
{
    MapObjectHooks& h = GetMapObjectHooks();
    // ui/sprite/: effects start and move at the screen place of the battle position.
    h.startEffect = [](int kind, BattlePoint position, int level) -> void* {
        const BattlePoint screen = ObjectScreenPoint(position, level);
        return StartEffectAnime(kind, FieldPoint{screen.x, screen.y}, 0, 0, 0);
    };
    h.effectEnded = [](void* effect) { return static_cast<CEffectAnime*>(effect)->m_active == 0 ? 1 : 0; };
    h.moveEffect = [](void* effect, BattlePoint position, int level) {
        const BattlePoint screen = ObjectScreenPoint(position, level);
        static_cast<CEffectAnime*>(effect)->SetPosition(FieldPoint{screen.x, screen.y});
    };
    // battle/sim/: the battle's sound requests.
    h.playSoundAt = [](int id, BattlePoint position) { PlayBattleSoundAt(GetBattleSoundManager(), id, position, 0); };
    h.playSound = [](int id) { PlayBattleSoundById(id); };
    h.startLoopSoundAt = [](int id, BattlePoint position) -> uint32_t {
        CBtlSoundManager* m = GetBattleSoundManager();
        return GetBattleSoundTicket(m, PlayBattleSoundAt(m, id, position, 1));
    };
    h.soundPlaying = [](uint32_t sound) {
        return FindBattleSoundByTicket(GetBattleSoundManager(), sound) != nullptr ? 1 : 0;
    };
    h.soundPlayedMs = [](uint32_t sound) {
        const CBtlSEObject* o = FindBattleSoundByTicket(GetBattleSoundManager(), sound);
        return o != nullptr ? int(o->elapsed) : 0;
    };
    h.releaseSound = &ReleaseObjectSound;
    h.toScreen = &ObjectScreenPoint;
    // battle/stage/: the minimap flashes a fort that changed hands; the side gauges count forts.
    h.markMinimap = [](BattlePoint position) { GetBattleMiniMapWindow()->ShowPointEffect(position); };
    h.showFortMarker = [](int captured, BattlePoint screen) { ShowFortMarker(captured, FieldPoint{screen.x, screen.y}); };
    h.addStrongpoint = [](int side, int delta) {
        if (CBtlCommandWindow* w = GetBattleCommandWindow(side)) {
            w->Gauge().SetPointCount(w->Gauge().heldPoints + delta, 1);
        }
    };
    // battle/sim/: a fort the player's side takes brings the sample battle's advice on forts.
    h.fortTakenByPlayer = [](int fortIndex, BattlePoint) { RunFortGuidanceAt(GetBattleState(), fortIndex); };
    // battle/sim/: the headquarters shoot at the units besieging them.
    h.getSiegeUnit = &ReadSiegeUnit;
    h.applyTroopLoss = [](int slot, int32_t loss) -> int32_t { return ApplySlotTroopLoss(slot, loss); };
    h.addSideTally = [](int side, int32_t casualties, int destroyed) {
        AddTallySiegeKills(side, casualties);
        if (destroyed != 0) {
            AddTallyBesiegersWiped(side);
        }
    };
    h.getReserveTroops = [](int side) -> int32_t {
        const BattleState* s = GetBattleState();
        return s != nullptr && unsigned(side) < 2u ? s->reserveTroops[side] : 0;
    };
    // battle/sim/: shooting forts and headquarters send their arrows into the air.
    h.launchProjectile = [](int kind, BattlePoint from, BattlePoint to, int camp) {
        LaunchProjectileKind(kind, from, to, camp, 0);
    };
}

// strategy/commands/: the command dialogs' picks through the one selection engine.
constexpr uint32_t kCommandListLayerStep = 4096;
constexpr uint32_t kCommandListLayer = 0x60000;

int32_t RunCommandPick(CView* owner, int32_t startMode, int32_t typeCode, CObject* const* objects,
                       const int32_t* enabled, int32_t* selected, int32_t count, int32_t maximum)
{
    if (count <= 0 || objects == nullptr || selected == nullptr) {
        return -1;
    }
    auto* items = new PickItem[size_t(count)];
    for (int32_t i = 0; i < count; ++i) {
        items[i] = PickItem{objects[i], enabled != nullptr ? enabled[i] : 1, selected[i]};
    }
    PickState* state = new PickState;
    ResetPickState(*state);
    // The map offers the list beside it; a dialog's own pick offers the map from the list too.
    CommandPickView* view = TakeCommandPickView();
    state->mapPickAllowed = startMode == kPickModeMap || view != nullptr ? 1 : 0;
    state->balloonRelation = typeCode == kCommandPickCities ? TakeCityPickRelation() : 0;
    // An officer list shows the first tab its dialog chose; the setting never outlives this pick.
    const void* pages = TakeOfficerPickPages();
    // The list lies above the dialog it is picked for (layer 0 put it under the dialog's plates).
    const uint32_t layer = owner != nullptr ? owner->m_priority + kCommandListLayerStep : kCommandListLayer;
    const int32_t chosen = RunSelectionFlow(owner, *state, startMode, typeCode, items, uint32_t(count), 0, maximum, 0,
                                            typeCode == kCommandPickOfficers ? pages : nullptr, layer, 2, nullptr,
                                            nullptr, -1, -1, nullptr, -1);
    if (chosen >= 0) {
        for (int32_t i = 0; i < count; ++i) {
            selected[i] = items[i].selected;
        }
    }
    if (view != nullptr) {
        view->startMode = state->shownMode == kPickModeMap ? kCommandPickOnMap : kCommandPickOnList;
    }
    delete state;
    delete[] items;
    return chosen;
}

} // namespace

void InstallAllHooks()
{
    FillPlatformHooks();
    FillWorldHooks();
    FillGameHooks();
    FillUiHooks();
    GetCommandPickHooks().pick = &RunCommandPick;
    // strategy/commands/: the interview of a found person.
    SetRecruitInterview(&InterviewRecruit);
    // frontend/startup/: the settings dialog of the function menu.
    GetCommandPickHooks().runSettings = [] { return RunInGameSettingsDialog(); };
    // frontend/startup/: the same dialog from the battle's function menu.
    GetUiHooks().runInGameSettings = [] { return RunInGameSettingsDialog(); };
    // ui/: the world as the message interpreter's object source.
    InstallWorldMessageSource();
    // info/: the texts' object fields are the rows of the information lists' columns.
    SetMessageRowProvider(MessageRowProvider{&GetMessageRowText, &GetMessageRowValue});
    // ui/: formatted notices (the world rules' among them) wait for a click in the message window.
    SetMessageNoticeSink(&ShowNoticeText, nullptr);
    FillMapObjectHooks();
}

void InstallSystemHooks()
{
    // blit/ keeps its own install call (a separate library): surfaces made on an allocator take
    // their planes from it, as the arenas are sized for them.
    InstallSurfaceAllocatorCalls({&AllocSurfaceFromArena, &FreeSurfaceIntoArena});
}

void InstallArenaHooks()
{
    GetWorldHooks().sortScratch = {&AllocSortScratch, &FreeSortScratch};
}
