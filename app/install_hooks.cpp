#include "app/install_hooks.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "app/game_ports.h"
#include "app/player_port.h"
#include "app/ui_ports.h"
#include "battle/sim/battle_run.h"
#include "battle/sim/battle_setup.h"
#include "battle/stage/after_battle_dialog.h"
#include "battle/stage/battle_unit_columns.h"
#include "battle/stage/soldier_figures.h"
#include "battle/stage/stage_map_looks.h"
#include "battle/stage/stage_map_objects.h"
#include "blit/surface.h"
#include "event/event_manager.h"
#include "event/recollection.h"
#include "frontend/editor/new_officer_registration.h"
#include "frontend/editor/officer_editor.h"
#include "frontend/startup/menu_background.h"
#include "frontend/startup/new_officer_manage_dialogs.h"
#include "frontend/startup/option_menu_dialog.h"
#include "frontend/startup/savedata_load_dialog.h"
#include "frontend/startup/settings_dialog.h"
#include "frontend/startup/startup_flow.h"
#include "frontend/startup/title_selection_screens.h"
#include "game/game.h"
#include "game/main_screen.h"
#include "game/system_data.h"
#include "host/clock.h"
#include "host/events.h"
#include "info/force_columns.h"
#include "info/help_dialog.h"
#include "info/list_column.h"
#include "info/list_context.h"
#include "info/message_rows.h"
#include "info/pick_state.h"
#include "info/selection_flow.h"
#include "info/selection_presenter.h"
#include "online/scenes/online_after_battle_view.h"
#include "online/scenes/online_frame_buffer.h"
#include "online/scenes/online_guide.h"
#include "online/scenes/online_main_manager.h"
#include "online/scenes/online_manager.h"
#include "online/scenes/online_session_start.h"
#include "online/scenes/qorvu_net.h"
#include "online/service/rpc_document_instance.h"
#include "ovgl/memory_allocator.h"
#include "ovgl/system.h"
#include "platform/frame_step.h"
#include "platform/registry_settings.h"
#include "platform/shell_port.h"
#include "sound/movie_window.h"
#include "sound/sound_front.h"
#include "sound/sound_manager.h"
#include "strategy/ai/hisaku_targets.h"
#include "strategy/ai/strategy_algo_manager.h"
#include "strategy/commands/battle_plan_pick.h"
#include "strategy/commands/command_exec.h"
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
#include "ui/ui_port.h"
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

// The world's and the notice interface's texts wait for a click in the global message window.
void ShowTextAndWait(const char* text)
{
    ShowMessage(text, nullptr, 1, 0);
}

void ShowNoticeText(int, const char* text, void*)
{
    ShowTextAndWait(text);
}

// The selection's pick presentations on strategy/'s region map.
class CGameSelectionPresenter final : public ISelectionPresenter {
public:
    int32_t ShowOnMap(int32_t typeCode, PickItem* items, uint32_t count, int32_t minimum, int32_t maximum,
                      int32_t listStyle, uint32_t windowFlags, ovgl::IMemoryAllocator* allocator) override
    {
        return RunMapPick(typeCode, items, count, minimum, maximum, listStyle, windowFlags, allocator);
    }
    int32_t ShowDiplomacyMap(ovgl::IMemoryAllocator* allocator, PickItem* items, CView* owner) override
    {
        return ShowDiplomacyOnRegionMap(allocator, items, owner);
    }
};

CGameSelectionPresenter s_selectionPresenter;

void InstallSelectionPresenter()
{
    SetSelectionPresenter(&s_selectionPresenter);
}

void FillWorldHooks()
{
    InstallPlayerPort();
    // info/: the seven list column compares the world's card sorting reaches through its slots.
    InstallListColumnCompares();
}

// The game flow's ports, and the seams of the new-game road and the diplomacy that are not theirs.
void FillGameFlow()
{
    InstallGamePorts();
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
    // info/: the dialog-id stack and the selection's depth.
    InitSelectionContext();
    // frontend/: the selection's force map and officer dictionary.
    InstallSelectionScreens();
    // battle/: the battle units' list table over the running battle.
    InstallBattleUnitTable();
    // strategy/commands/: the secret-plan dialog of the battle's council.
    InstallBattlePlanDialog();
    // strategy/commands/: the selection's picks on the region map.
    InstallSelectionPresenter();
}

} // namespace

void InstallAllHooks()
{
    // ui/, platform/, event/ and the command dialogs: their ports.
    InstallUiPorts();
    FillWorldHooks();
    FillGameFlow();
    FillUiHooks();
    // strategy/commands/: the interview of a found person.
    SetRecruitInterview(&InterviewRecruit);
    // ui/: the world as the message interpreter's object source.
    InstallWorldMessageSource();
    // info/: the texts' object fields are the rows of the information lists' columns.
    SetMessageRowProvider(MessageRowProvider{&GetMessageRowText, &GetMessageRowValue});
    // ui/: formatted notices (the world rules' among them) wait for a click in the message window.
    SetMessageNoticeSink(&ShowNoticeText, nullptr);
    // battle/stage/: the sprites the battle and city maps show their pictures by, and what the
    // map's gates, forts and headquarters show, play and do to the units.
    InstallMapLooks();
    InstallMapObjectPort();
}

void InstallSystemHooks()
{
    // blit/ keeps its own install call (a separate library): surfaces made on an allocator take
    // their planes from it, as the arenas are sized for them.
    InstallSurfaceAllocatorCalls({&AllocSurfaceFromArena, &FreeSurfaceIntoArena});
}

void InstallArenaHooks()
{
    SetSortScratchAllocator(&AllocSortScratch, &FreeSortScratch);
}
