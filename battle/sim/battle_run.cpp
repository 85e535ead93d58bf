#include "battle/sim/battle_run.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "battle/sim/ai/battle_ai.h"
#include "battle/sim/battle_face.h"
#include "battle/sim/battle_field.h"
#include "battle/sim/battle_guidance.h"
#include "battle/sim/battle_online.h"
#include "battle/sim/battle_results.h"
#include "battle/sim/battle_setup.h"
#include "battle/sim/battle_sound.h"
#include "battle/sim/battle_state.h"
#include "battle/sim/battle_tallies.h"
#include "battle/sim/map/battle_grid.h"
#include "battle/sim/map/battle_map_layers.h"
#include "battle/sim/map/battle_map_view.h"
#include "battle/sim/map/map_objects.h"
#include "battle/sim/map/obj_manager.h"
#include "battle/sim/replay_file.h"
#include "battle/sim/unit_formation.h"
#include "battle/sim/unit_movement.h"
#include "game/game.h"
#include "game/game_options.h"
#include "host/bytes.h"
#include "host/clock.h"
#include "host/events.h"
#include "ovgl/system.h"
#include "platform/err_log_file.h"
#include "platform/frame_step.h"
#include "platform/main_window.h"
#include "platform/message_pump.h"
#include "platform/ring_string_buffer.h"
#include "sound/sound_front.h"
#include "world/adjust_param.h"
#include "world/city.h"
#include "world/district.h"
#include "world/force.h"
#include "world/game_data.h"
#include "world/gunzei.h"
#include "world/online_tables.h"
#include "world/person.h"
#include "world/random.h"
#include "world/record_bits.h"
#include "world/reference_tables.h"

namespace {

// The face whose stage the running battle set up.
IBattleFace* s_stageFace = nullptr;

int s_replayIndex = 0;
bool s_mapLoaded = false;

constexpr int kAlignLog2 = 4;
constexpr int kBinShift = 4;
constexpr int kBinCount = 16;
constexpr int kSampleDurability = 200;
constexpr int kLastCityMap = 44;
constexpr int kUnitsPerCategory = 8;

ovgl::IMemoryAllocator* SystemAllocator()
{
    ovgl::CDX9System* system = ovgl::GetSystem();
    return system != nullptr ? system->GetEmbeddedAllocator() : nullptr;
}

void InitHeap(ovgl::CMemoryAllocator& heap, void* block, size_t size)
{
    heap.Initialize(block, size, kAlignLog2, kBinShift, kBinCount);
}

// Each army's entries go to slots of its category, at most eight; placed by their own troop
// type's order.
void CreateBattleUnits(BattleState* state, BattleSetup* setup)
{
    BattleUnitManager* m = GetBattleUnitManager();
    for (int side = 0; side < 2; ++side) {
        state->reserveTroops[side] = MaxInt(0, setup->GetReserveTroops(side));
        state->totalTroops[side] = state->reserveTroops[side];
        state->fieldTroops[side] = 0;
    }
    int added[4] = {};
    int placed[2] = {};
    for (int k = 0; k < kBattleArmySlots; ++k) {
        const int side = k / 10;
        const int c = (k % 10 != 0 ? 1 : 0) + 2 * side;
        PooledList order;
        order.Init();
        for (int j = 0; j < kBattleEntriesPerArmy; ++j) {
            const int e = k * kBattleEntriesPerArmy + j;
            BattleUnitEntry entry = setup->Entry(e);
            if (!entry.IsInUse() || added[c] >= kUnitsPerCategory) {
                continue;
            }
            const int slot = kUnitsPerCategory * c + added[c];
            if (!AddBattleUnit(slot, entry, side, k)) {
                continue;
            }
            ++added[c];
            CUnitFormation& u = m->units[slot];
            u.SetEntryIndex(e);
            static constexpr int kTypeOrder[5] = {1, 2, 3, 3, 3};
            const int own = entry.GetOwnTroopType();
            order.Add(&u, unsigned(own) < 5u ? kTypeOrder[own] : 3, true);
            state->fieldTroops[side] += u.troops;
            state->totalTroops[side] += u.troops;
        }
        order.Sort(true);
        for (PooledNode* n = order.First(); n != nullptr; n = n->next) {
            CUnitFormation& u = *static_cast<CUnitFormation*>(n->object);
            const int i = MinInt(placed[side]++, 9);
            BattleField& field = GetBattleField();
            BattlePoint p = field.GetPlacement(side, i);
            if (field.IsBlocked(p)) {
                field.GetHeadquartersObject(side)->GetPosition(&p);
            }
            PlaceUnit(u, p, field.GetFacing(side, i) - p);
        }
        order.Clear();
    }
    m->allUnits.Sort(true);
    m->sideLists[0].Sort(true);
    m->sideLists[1].Sort(true);
    if (state->playerArmy >= 0 && state->unattendedNow == 0) {
        for (PooledNode* n = m->allUnits.First(); n != nullptr; n = n->next) {
            CUnitFormation& u = *static_cast<CUnitFormation*>(n->object);
            if (u.armyNumber == state->playerArmy || u.armyNumber == state->secondPlayerArmy) {
                u.interfaceFlags |= kUiPlayerControlled;
            }
        }
    }
}

// The map's layers, objects and grid when the run has a grid and an object manager and the data
// holds the map; otherwise the field installed stays (open ground unless a test set one).
void LoadBattleField(const BattleSetup& setup, ovgl::IMemoryAllocator* mapHeap, int attended)
{
    s_mapLoaded = false;
    if (GetBattleGrid() == nullptr || GetBtlObjManager() == nullptr) {
        return;
    }
    const int mapId = setup.GetMapId();
    // The map's pictures live in the battle heap with everything else of the battle.
    SetMapPictureAllocator(mapHeap);
    if (LoadBattleMap(0, mapId, nullptr, attended, 0) == 0 || LoadBattleObjects(mapId, mapHeap, attended) == 0 ||
        BuildBattleGrid(mapHeap) == 0) {
        LogLine(FormatScratchString(GetScratchRing(), "battle: map %d could not be loaded; open ground\n", mapId));
        FreeBattleObjects();
        FreeBattleGrid();
        FreeMapLayers();
        return;
    }
    s_mapLoaded = true;
    InstallBattleField(GetGridBattleField());
}

// The map's first four durable objects: 200 in a sample battle, else the gates take the city's
// three gate values in turn and a pass gate the other value.
void SetGateDurabilities(const BattleSetup& setup, int sample)
{
    int nextGate = 0;
    for (int n = 0; n < 4; ++n) {
        CBtlObjDoor* gate = GetGateByIndex(n);
        if (gate == nullptr) {
            continue;
        }
        int value;
        if (sample != 0) {
            value = kSampleDurability;
        } else if (gate->m_passGate != 0) {
            value = setup.GetOtherDurability();
        } else {
            value = setup.GetGateDurability(MinInt(nextGate++, 2));
        }
        gate->m_durability = gate->m_previousDurability = value;
    }
}

// A frame that counts no battle time: the units, objects and windows stand where the battle
// begins before the council and the opening are shown over them.
void SettleBattleView(BattleState* state)
{
    if (state->unattendedNow != 0) {
        return; // nothing is drawn
    }
    ResetBattleClocks(state);
    BattleFrameStep(1);
}

const char* ArmyDisplayName(const CGunzei& army)
{
    if (CForce* force = GetForce(army.GetForceIndex())) {
        if (CPerson* ruler = GetPerson(force->GetRulerId())) {
            return ruler->GetFullName();
        }
    }
    if (CPerson* commander = GetPerson(army.GetCommanderId())) {
        return commander->GetFullName();
    }
    return "";
}

} // namespace

// Beside the arenas the root heap keeps far less than a battle's three heaps; the general arena is
// sized for them and the strategy screens let go of it before a battle. Tests and tools that run
// without arenas take them from the root.
ovgl::IMemoryAllocator* BattleHeapSource()
{
    ovgl::IMemoryAllocator* system = SystemAllocator();
    constexpr size_t kAll = kMapHeapBytes + kSecondHeapBytes + kThirdHeapBytes;
    if (system != nullptr && system->GetLargestFree() >= kAll) {
        return system;
    }
    ovgl::IMemoryAllocator* general = ovgl::GetMemoryArena(ovgl::kGeneralArena);
    if (general != nullptr && general->GetTotalSize() != 0) {
        if (general->GetLargestFree() < kAll) {
            char line[160];
            std::snprintf(line, sizeof(line),
                          "battle: the general arena still holds %zu bytes in %d blocks; largest free %zu\n",
                          general->GetUsedSize(), general->CountUsedBlocks(), general->GetLargestFree());
            LogLine(line);
        }
        return general;
    }
    return system;
}

int GetReplayRingIndex()
{
    return s_replayIndex;
}

void ResetBattleRun()
{
    s_replayIndex = 0;
}

int TakeBattleHeaps(BattleHeaps* heaps, ovgl::IMemoryAllocator* source, size_t mapBytes, size_t secondBytes,
                    size_t thirdBytes)
{
    if (heaps == nullptr) {
        return 0;
    }
    *heaps = BattleHeaps();
    if (source == nullptr) {
        LogLine("battle: no allocator for the battle heaps\n");
        return 0;
    }
    const size_t sizes[3] = {mapBytes, secondBytes, thirdBytes};
    for (int i = 0; i < 3; ++i) {
        heaps->blocks[i] = source->Alloc(sizes[i], &ovgl::kProgramRecord);
        if (heaps->blocks[i] == nullptr) {
            LogLine("battle: a battle heap could not be taken\n");
            for (int j = 0; j < i; ++j) {
                source->Free(heaps->blocks[j]);
                heaps->blocks[j] = nullptr;
            }
            return 0;
        }
    }
    heaps->source = source;
    InitHeap(heaps->map, heaps->blocks[0], mapBytes);
    InitHeap(heaps->second, heaps->blocks[1], secondBytes);
    InitHeap(heaps->third, heaps->blocks[2], thirdBytes);
    return 1;
}

int ReleaseBattleHeaps(BattleHeaps* heaps)
{
    ReleaseBattleScene();
    if (heaps == nullptr || heaps->source == nullptr) {
        return 0;
    }
    ovgl::CMemoryAllocator* order[3] = {&heaps->third, &heaps->second, &heaps->map};
    const int blockIndex[3] = {2, 1, 0};
    for (int i = 0; i < 3; ++i) {
        order[i]->DetachBlock();
        if (heaps->blocks[blockIndex[i]] != nullptr) {
            heaps->source->Free(heaps->blocks[blockIndex[i]]);
            heaps->blocks[blockIndex[i]] = nullptr;
        }
    }
    const int used = heaps->source->CountUsedBlocks();
    heaps->source = nullptr;
    return used;
}

int SetupBattle(BattleSetup* setup, ovgl::IMemoryAllocator* mapHeap, ovgl::IMemoryAllocator* secondHeap,
                ovgl::IMemoryAllocator* thirdHeap)
{
    BattleState* state = GetBattleState();
    if (setup == nullptr || mapHeap == nullptr || secondHeap == nullptr || thirdHeap == nullptr ||
        GetBattleHeap() != nullptr) {
        LogLine("battle: set-up without its heaps\n");
        ReleaseBattleScene();
        return 0;
    }
    SetBattleHeap(mapHeap);
    state->secondHeap = secondHeap;
    state->thirdHeap = thirdHeap;
    // A watched battle loads its map behind the loading screen.
    const bool attended = state->unattendedNow == 0;
    IBattleFace* face = GetBattleFace();
    if (attended && face != nullptr) {
        face->ShowLoadingScreen(1);
    }
    UpdateMapObjectFacts(state); // the objects are made for this battle's mode, not the last one's
    LoadBattleField(*setup, mapHeap, attended ? 1 : 0);
    if (attended && face != nullptr) {
        face->ShowLoadingScreen(0);
    }
    SetGateDurabilities(*setup, state->sampleFlag);
    // The formation tables are read once and kept for the run.
    if ((!AreFormationTablesLoaded() && LoadFormationTables() == 0) || !InitPooledNodePool(mapHeap) ||
        !InitBattleUnits(mapHeap)) {
        ReleaseBattleScene();
        return 0;
    }
    // The groups the player handed to the computer last time are handed again in his own armies;
    // every other army, and the sample battle, decides for itself (manual).
    const GameOptionsRecord& options = GetGameOptions();
    for (int k = 0; k < kBattleArmySlots; ++k) {
        const bool players = state->playerArmy >= 0 && (k == state->playerArmy || k == state->secondPlayerArmy);
        for (int j = 0; j < 4; ++j) {
            state->delegation[size_t(k)][size_t(j)] =
                players && state->sampleFlag == 0 && options.GetDelegationPreference(j) != 0 ? 0 : 1;
        }
    }
    CreateBattleUnits(state, setup);
    // Without room for its objects the battle runs on the plain orders of the unit turn.
    if (InitBattleAI(setup->GetMapId())) {
        ChooseStrategy(0);
        ChooseStrategy(1);
    }
    ResetBattleTallies();
    FillTallyPersons();
    // The checksum of an online match mixes in the user's name block.
    if (const uint8_t* block = GetBattleOnline()->GetNameBlock()) {
        std::copy(block, block + state->onlineNameBlock.size(), state->onlineNameBlock.begin());
    }
    if (face != nullptr) {
        s_stageFace = face->SetUpStage(mapHeap, state->unattendedNow == 0 ? 1 : 0) != 0 ? face : nullptr;
    }
    // Until the opening direction ends the player gives no orders.
    state->notStarted = 1;
    return 1;
}

void ReleaseBattleScene()
{
    // What the player set in this battle is there for the next one.
    SaveBattleOptions(GetBattleState());
    ResumeBgm(); // never left held past the battle
    // The stage that was set up is released, even when another face was installed meanwhile.
    if (IBattleFace* face = s_stageFace != nullptr ? s_stageFace : GetBattleFace()) {
        face->ReleaseStage(); // before the units and the map its sprites show
    }
    s_stageFace = nullptr;
    ReleaseBattleAI();
    ReleaseBattleUnits();
    ReleasePooledNodePool();
    if (s_mapLoaded) {
        FreeBattleObjects();
        FreeBattleGrid();
        FreeMapLayers();
        InstallBattleField(nullptr);
        s_mapLoaded = false;
    }
    SetMapPictureAllocator(nullptr);
    BattleState* state = GetBattleState();
    state->secondHeap = nullptr;
    state->thirdHeap = nullptr;
    SetBattleHeap(nullptr);
}

void RunBattleUnattended(int switched)
{
    BattleState* state = GetBattleState();
    const int wasUnattended = state->unattendedNow;
    state->unattendedNow = 1;
    IBattleFace* face = GetBattleFace();
    if (face != nullptr) {
        face->SetInputEnabled(0);
    }
    state->paused = 0;
    int ticks = 0;
    // 100 ms of battle time a tick, one tick each 3 ms of the clock (at once while the player
    // hurries, on every pass after a switch); the time limit bounds the loop.
    while ((state->flags & kBattleEnded) == 0) {
        const bool hurry = face != nullptr && face->IsHurried() != 0;
        if (switched == 0) {
            const uint32_t now = host::TimeGetTime();
            if (now - state->lastFrameTime <= (hurry ? 0u : 3u)) {
                PumpMessages();
                host::TimeSleep(1); // the clock moves on in every host, never a spin
                continue;
            }
            state->lastFrameTime = now;
        }
        RunOneUnattendedTick(state);
        const int winner = state->sideWon[1] != 0 ? 1 : (state->sideWon[0] != 0 ? 0 : -1);
        if ((ticks++ % (switched != 0 || hurry ? 100 : 25)) == 0 || winner >= 0) {
            if (face != nullptr && switched == 0) {
                face->ShowUnattendedProgress(winner);
            } else if (face != nullptr) {
                face->StepLoadingScreen(); // the battle switched to automatic runs behind the loading screen
            }
        }
        if (state->tickCount > 20'000) {
            LogLine("battle: no end after the time limit\n");
            break;
        }
        if ((state->flags & kBattleEnded) == 0) {
            PumpMessages();
        }
    }
    state->unattendedNow = wasUnattended;
    state->onlineStopFlag = 0;
    if (face != nullptr) {
        face->SetInputEnabled(1);
    }
    ResetBattleClocks(state);
}

int RunBattle(BattleSetup* setup, int playerArmy, int secondPlayerArmy, int unattended, int playerSide, int sampleFlag,
              void* matchRecord, BattleHeaps* heaps)
{
    if (setup == nullptr || heaps == nullptr || heaps->source == nullptr) {
        return 0;
    }
    CGameData* game = GetGameData();
    setup->SetStamp(kBattleSetupStamp);
    setup->SetSeed(game->GetGameSeed());
    setup->SetGameWordLow(int(game->Game().Word(0) & 0xFFFFu));
    BattleState* state = GetBattleState();
    if (!InitBattleState(state, setup, playerArmy, unattended, secondPlayerArmy, playerSide, sampleFlag)) {
        return 0;
    }
    if (!SetupBattle(setup, &heaps->map, &heaps->second, &heaps->third)) {
        return 0;
    }
    SettleBattleView(state);
    if (!WaitForPeerStart(state)) {
        ReleaseBattleScene();
        // The fade of the failed start lifts as the online scenes take over again.
        if (IBattleFace* face = GetBattleFace()) {
            face->LiftScreenFade();
        }
        return 0;
    }
    state->councilValue = 0;
    IBattleFace* face = GetBattleFace();
    if (unattended == 0 && playerArmy != -1 && face != nullptr) {
        int32_t plans[2] = {setup->GetSecretPlan(0), setup->GetSecretPlan(1)};
        int32_t preset = 0;
        const int councilled = face->RunWarCouncil(plans, matchRecord, &preset);
        if (councilled == 0) {
            ReleaseBattleScene();
            return 0; // called off in the council
        }
        for (int side = 0; side < 2; ++side) {
            setup->SetSecretPlan(side, plans[side]);
            state->secretPlan[side] = plans[side] >= 0 && plans[side] < kSecretPlanIds ? plans[side] : -1;
        }
        state->councilValue = preset;
    }
    if (face != nullptr) {
        face->BeginBattleScenes();
    }
    if (unattended == 0) {
        QueueBattleOpening(state);
        StartTutorialGuidance(state);
    }
    SettleBattleView(state);
    ResetBattleClocks(state);
    if (unattended != 0) {
        if (face != nullptr) {
            face->BeginUnattendedBattle(*setup);
        }
        RunBattleUnattended(0);
        if (face != nullptr) {
            face->EndUnattendedBattle();
        }
    } else {
        while (BattleFrameStep(0) != 0) {
            if (FrameStep() != 0) {
                break; // the application is quitting (the frame step took WM_QUIT)
            }
            if (state->unattendedNow != 0) {
                // Switched to automatic: the rest is fought at once behind the loading screen.
                StopBattleSounds(GetBattleSoundManager());
                StopAllSoundChannels(500);
                if (face != nullptr) {
                    face->ShowLoadingScreen(1);
                }
                RunBattleUnattended(1);
                if (face != nullptr) {
                    face->ShowLoadingScreen(0);
                }
                break;
            }
        }
    }
    StopBattleSounds(GetBattleSoundManager());
    StopAllSoundChannels(500);
    SetDefaultCursor();
    BattleUnitManager* m = GetBattleUnitManager();
    WriteReplay(s_replayIndex, *setup, m->delayedQueue, m->immediateQueue, state->tickCount);
    s_replayIndex = (s_replayIndex + 1) % kReplayRingSize;
    return state->resultCode < 0 || state->resultCode > 2 ? 1 : 0;
}

void QueueBattleOpening(const BattleState* state)
{
    const int view = GetViewingSide(state);
    const int side = view == 1 ? 1 : 0; // a viewer of neither side watches from the attacker's
    if (IBattleFace* face = GetBattleFace()) {
        face->QueueOpening(side);
    }
}

int FillArmyBattleSetup(BattleSetup* setup, const int* armyIds, const int* secretPlans, int mapId)
{
    if (setup == nullptr || armyIds == nullptr || secretPlans == nullptr) {
        return 0;
    }
    setup->Clear();
    ResetBattleSetup(setup);
    ResetEntryButaiIds();
    for (int side = 0; side < 2; ++side) {
        setup->SetSecretPlan(side, secretPlans[side]);
        CGunzei* main = GetGunzei(armyIds[side * 10]);
        if (main == nullptr || main->IsFree()) {
            continue;
        }
        setup->SetCommander(side, main->GetCommanderId());
        setup->SetReserveTroops(side, main->GetReserveSoldiers());
        if (CForce* force = GetForce(main->GetForceIndex())) {
            for (int k = 0; k < kBattleTechnologyKinds; ++k) {
                setup->SetTechnologyLevel(side, k, force->GetTechnologyLevel(k));
            }
        }
    }
    for (int k = 0; k < kBattleArmySlots; ++k) {
        CGunzei* army = GetGunzei(armyIds[k]);
        if (army == nullptr || army->IsFree()) {
            continue;
        }
        int j = 0;
        for (int s = 0; s < kBattleEntriesPerArmy; ++s) {
            const int unitId = army->GetButaiId(s);
            CButai* unit = GetButai(unitId);
            if (unit == nullptr || unit->GetTroops() <= 0) {
                continue;
            }
            const int e = k * kBattleEntriesPerArmy + j;
            if (FillBattleUnitEntryFromButai(setup->Entry(e), unitId)) {
                SetEntryButaiId(e, unitId);
                ++j;
            }
        }
        setup->SetArmyName(k, ArmyDisplayName(*army));
    }
    setup->SetMode(kBattleModeArmy);
    setup->SetMapId(mapId);
    if (mapId >= 0 && mapId <= kLastCityMap) {
        // A map no city names keeps durability 0.
        if (const CCity* city = FindBattleMapCity(mapId)) {
            for (int g = 0; g < 3; ++g) {
                setup->SetGateDurability(g, city->GetGateDefense(g));
            }
            setup->SetOtherDurability(city->GetPassDefense());
        }
    }
    return 1;
}

int GetInvasionMapId(const int* armyIds)
{
    CGunzei* first = armyIds != nullptr ? GetGunzei(armyIds[0]) : nullptr;
    if (first == nullptr || first->IsFree()) {
        LogLine("battle: the invading army is missing\n");
        return -1;
    }
    CCity* city = GetCity(first->GetTargetCityIndex());
    if (city == nullptr) {
        LogLine("battle: the invaded city is missing\n");
        return -1;
    }
    // An army from one of the city's approach sources is met on the road, on the approach map.
    return city->IsApproachSource(first->GetHomeCityIndex()) ? city->GetApproachMap() : city->GetDefenceMap();
}

int RunArmyBattle(const int* armyIds, const int* secretPlans, int playerArmy, int secondPlayerArmy, int mapId,
                  int unattended, int playerSide)
{
    if (armyIds == nullptr || secretPlans == nullptr) {
        return 0;
    }
    ResetBattleTallies(); // nothing of the last battle, its quit included, speaks for this one
    static BattleSetup setup;
    if (!FillArmyBattleSetup(&setup, armyIds, secretPlans, mapId)) {
        return 0;
    }
    BattleHeaps heaps;
    if (!TakeBattleHeaps(&heaps, BattleHeapSource(), kMapHeapBytes, kSecondHeapBytes, kThirdHeapBytes)) {
        // Not taken as a won battle of the attacker's (his armies' result word would say so): the
        // battle was never fought, so the defender holds and every army keeps the troops it came with.
        LogLine("battle: no room for the battle's heaps; the battle is not fought and the defender holds\n");
        for (int k = 0; k < kBattleArmySlots; ++k) {
            CGunzei* army = GetGunzei(armyIds[k]);
            if (army != nullptr && !army->IsFree()) {
                army->SetSpareValue(1, k < 10 ? 1 : 0);
            }
        }
        return 0;
    }
    const int ok = RunBattle(&setup, playerArmy, secondPlayerArmy, unattended, playerSide, 0, nullptr, &heaps);
    if (GetBattleTallies().gameAbandoned == 0) {
        ApplyBattleResults(armyIds, BattleOutcomeMessagesOn(unattended), ok == 0 ? 1 : 0);
        ReturnBattleTroops(armyIds);
    }
    ReleaseBattleHeaps(&heaps);
    return ok;
}

InvasionPlayerArmies FindInvasionPlayerArmies(const int* armyIds)
{
    InvasionPlayerArmies out;
    for (int slot = 0; armyIds != nullptr && slot < kBattleArmySlots; ++slot) {
        const CGunzei* army = GetGunzei(armyIds[slot]);
        const CDistrict* corps = army != nullptr && !army->IsFree() ? GetDistrict(army->GetDistrictIndex()) : nullptr;
        if (corps == nullptr || !corps->IsPlayerDistrict()) {
            continue;
        }
        out.side = slot / 10;
        if (!corps->IsPlayerRulerDistrict()) {
            continue; // a delegated corps of the player's fights by the computer's hand
        }
        if (out.army < 0) {
            out.army = slot;
        } else if (out.secondArmy < 0) {
            out.secondArmy = slot;
        }
    }
    return out;
}

int BattleOutcomeMessagesOn(int unattended)
{
    // A battle the player handed to the computer midway ends as quietly as one he never watched.
    return unattended == 0 && GetBattleTallies().switchedToAutomatic == 0 ? 1 : 0;
}

void MarkInvasionAttackers(const int* armyIds)
{
    for (int slot = 0; armyIds != nullptr && slot < kBattleArmySlots; ++slot) {
        if (CGunzei* army = GetGunzei(armyIds[slot])) {
            army->m_attacker = slot < 10;
        }
    }
}

int RunInvasionBattle(const int* armyIds, const int* secretPlans, int unattended)
{
    ResetBattleTallies();
    MarkInvasionAttackers(armyIds);
    const int mapId = GetInvasionMapId(armyIds);
    if (mapId < 0) {
        return 0;
    }
    const InvasionPlayerArmies player = FindInvasionPlayerArmies(armyIds);
    return RunArmyBattle(armyIds, secretPlans, player.army, player.secondArmy, mapId, unattended, player.side);
}

int StartArmyBattle(const int* armyIds, const int* settings, int modeFlag)
{
    static constexpr int kNoPlans[2] = {-1, -1};
    // Battle mode 1 asks for the result only: the battle runs without display.
    RunInvasionBattle(armyIds, settings != nullptr ? settings : kNoPlans, modeFlag == 1 ? 1 : 0);
    return GetBattleTallies().gameAbandoned != 0 ? 1 : 0;
}

int RunSampleBattle(int inOnlineMode)
{
    ResetBattleTallies();
    static BattleSetup setup;
    setup.Clear();
    ResetBattleSetup(&setup);
    setup.SetMode(inOnlineMode != 0 ? kBattleModeSample : kBattleModeArmy);
    setup.SetMapId(inOnlineMode != 0 ? 45 : 9);
    setup.SetArmyName(0, "味方");
    setup.SetArmyName(10, "敵");
    setup.SetSecretPlan(0, 17);
    setup.SetSecretPlan(1, -1);
    setup.SetCommander(0, 1361);
    setup.SetCommander(1, 1364);
    setup.SetReserveTroops(0, 4000);
    setup.SetReserveTroops(1, 4000);
    struct SampleUnit {
        int entry, person, type, troops;
    };
    static constexpr SampleUnit kUnits[] = {
        {0, 1361, 1, 6000},  {1, 1362, 0, 5000},  {2, 1363, 2, 5000},
        {60, 1364, 1, 4000}, {61, 1365, 0, 3000}, {62, 1366, 2, 3000},
    };
    for (const SampleUnit& u : kUnits) {
        FillBattleUnitEntryFromPerson(u.person, setup.Entry(u.entry), u.type, u.troops);
    }
    for (int g = 0; g < 3; ++g) {
        setup.SetGateDurability(g, kSampleDurability);
    }
    setup.SetOtherDurability(kSampleDurability);
    BattleHeaps heaps;
    if (!TakeBattleHeaps(&heaps, BattleHeapSource(), kMapHeapBytes, kSecondHeapBytes, kThirdHeapBytes)) {
        return 0;
    }
    // Each showing plays differently: the battle draws from a seed of the clock, and the game's own
    // seed (a campaign's, on the strategy screen) comes back afterwards.
    CGameData* game = GetGameData();
    const int gameSeed = game->GetGameSeed();
    SetGameRandomSeed(int(host::TimeGetTime() & 0x7FFFu));
    const int ok = RunBattle(&setup, 0, -1, 0, 0, 1, nullptr, &heaps);
    SetGameRandomSeed(gameSeed);
    ReleaseBattleHeaps(&heaps);
    return ok;
}

namespace {

constexpr int kCpuMatchFirstMap = 45;
constexpr int kCpuMatchCardLimit = 1000;
constexpr int kParamMatchReserve = 483;
constexpr int kLastPlanId = 19;

struct OpponentRow {
    int low, high;
    int cards[6];
};

// clang-format off
constexpr OpponentRow kOpponentRows[] = {
    {1, 5, {111, 120, 151, -1, -1, -1}},
    {6, 10, {147, 169, 148, 50, -1, -1}},
    {11, 15, {102, 106, 43, 82, -1, -1}},
    {16, 20, {99, 30, 138, 84, -1, -1}},
    {21, 25, {176, 35, 118, 107, -1, -1}},
    {26, 99, {184, 0, 1, 2, 4, 5}},
};
// clang-format on

// A plan of the user's plan list that a battle can offer: it exists and is not held back.
bool IsUsablePlan(int plan)
{
    if (plan < 0 || plan > kLastPlanId) {
        return false;
    }
    CHisaku* h = GetHisakuTable()->GetHisaku(plan);
    return h != nullptr && h->IsValid() && !h->IsFlagged();
}

// The result message of an online match: the winner's value, 4 zero bytes and the record; then
// the service's reply is awaited. 1 when the result was recorded or handed over.
int ReportOnlineBattleResult(uint8_t* record)
{
    BattleState* state = GetBattleState();
    if (state->mode == kBattleModeArmy || record == nullptr) {
        return 0;
    }
    FillOnlineBattleResult(record);
    IBattleOnline* online = GetBattleOnline();
    // A match that went on against the computer ends as that match, not as the user match.
    if (state->mode >= kBattleModeOnlineVsCpu && online->IsInComputerMatch() != 0) {
        return online->HandOverComputerMatch() != 0 ? 1 : 0;
    }
    uint8_t message[8 + kOnlineResultBytes] = {};
    std::memcpy(message, record + 256, 4);
    std::memcpy(message + 8, record, kOnlineResultBytes);
    if (online->SendBattleResult(message, int(sizeof(message))) == 0) {
        LogLine("battle: the match result could not be reported\n");
        return 0;
    }
    return AwaitOnlineResultReply(state);
}

} // namespace

int CollectUserBattlePlans(int* out, int capacity)
{
    CNetUserHisakuElement* list = GetNetUserHisakuTable();
    int n = 0;
    for (int i = 0; i < list->GetCount() && n < capacity; ++i) {
        CNetUserHisaku* entry = list->GetNetUserHisaku(i);
        if (entry == nullptr) {
            continue;
        }
        const int plan = entry->GetHisakuIndex();
        if (IsUsablePlan(plan)) {
            out[n++] = plan;
        }
    }
    return n;
}

int FillCpuMatchSetup(BattleSetup* setup)
{
    IBattleOnline* online = GetBattleOnline();
    if (setup == nullptr || online->IsUserDataLoaded() == 0) {
        LogLine("battle: no online user data for a match against the computer\n");
        return 0;
    }
    const uint32_t progress = online->GetProgressValue();
    const int grade = MinInt(int(progress / 1000u), 29) + 1;
    const OpponentRow* row = nullptr;
    for (const OpponentRow& r : kOpponentRows) {
        if (grade >= r.low && grade <= r.high) {
            row = &r;
            break;
        }
    }
    int plans[256];
    const int planCount = CollectUserBattlePlans(plans, 256);
    if (row == nullptr || planCount == 0) {
        LogLine("battle: no opponent or no usable secret plan for the match\n");
        return 0;
    }
    setup->Clear();
    ResetBattleSetup(setup);
    setup->SetMode(kBattleModeCpuMatch);
    // Drawn from the clock: the game's seed alone gave the same map and plan to every match of a month.
    const int seed = int(host::TimeGetTime() & 0xFFFFu);
    setup->SetMapId(kCpuMatchFirstMap + SeededRandom(2, seed, 0, 0, 0));
    for (int n = 0; n < 6; ++n) {
        const int64_t slot = online->GetDeckSlot(n);
        const int card = int(int32_t(uint32_t(uint64_t(slot))));
        if (slot != -1 && card >= 0 && card < kCpuMatchCardLimit) {
            FillBattleUnitEntryFromCard(uint32_t(uint64_t(slot) >> 32), setup->Entry(n), card);
        }
        if (row->cards[n] >= 0) {
            FillBattleUnitEntryFromCard(0, setup->Entry(60 + n), row->cards[n]);
        }
    }
    const int chosen = online->GetChosenSecretPlan();
    setup->SetSecretPlan(0, IsUsablePlan(chosen) ? chosen : plans[planCount - 1]);
    setup->SetSecretPlan(1, plans[SeededRandom(uint32_t(planCount - 1), seed, 1, 0, 0)]);
    // The commanders are the persons of the cards, not the cards' numbers.
    setup->SetCommander(0, GetEntryPersonId(setup->Entry(0), kBattleModeCpuMatch));
    setup->SetCommander(1, GetEntryPersonId(setup->Entry(60), kBattleModeCpuMatch));
    const int reserve = GetAdjustParamValue(kParamMatchReserve);
    setup->SetReserveTroops(0, reserve);
    setup->SetReserveTroops(1, reserve);
    setup->SetArmyName(0, online->GetPlayerName());
    CNetCard* opponent = GetNetCardTable()->GetNetCard(setup->Entry(60).GetLeaderId());
    setup->SetArmyName(10, opponent != nullptr ? opponent->GetFullName() : "");
    return 1;
}

int RunCpuMatchBattle()
{
    ResetBattleTallies();
    IBattleOnline* online = GetBattleOnline();
    if (online->IsUserDataLoaded() == 0) {
        LogLine("battle: no online user data for a match against the computer\n");
        return 0;
    }
    online->LoadUserSecretPlans();
    online->LoadUserDeck();
    SetGameRandomSeed(int(host::TimeGetTime() & 0xFFFFu));
    static BattleSetup setup;
    if (!FillCpuMatchSetup(&setup)) {
        return 0;
    }
    BattleHeaps heaps;
    if (!TakeBattleHeaps(&heaps, BattleHeapSource(), kMapHeapBytes, kSecondHeapBytes, kThirdHeapBytes)) {
        return 0;
    }
    const int ok = RunBattle(&setup, 0, -1, 0, 0, 0, nullptr, &heaps);
    if (ok != 0) {
        uint8_t record[kOnlineResultBytes] = {};
        ReportOnlineBattleResult(record);
    }
    ReleaseBattleHeaps(&heaps);
    return ok;
}

int RunOnlineMatchBattle(BattleSetup* setup, int ourSide, void* matchRecord)
{
    ResetBattleTallies();
    if (setup == nullptr || unsigned(ourSide) > 1u) {
        return 0;
    }
    BattleHeaps heaps;
    if (!TakeBattleHeaps(&heaps, BattleHeapSource(), kMapHeapBytes, kSecondHeapBytes, kThirdHeapBytes)) {
        return 0;
    }
    const int ok = RunBattle(setup, ourSide * 10, -1, 0, ourSide, 0, matchRecord, &heaps);
    // The online form: the result goes into the match record and to the service.
    const int reported = ok != 0 ? ReportOnlineBattleResult(static_cast<uint8_t*>(matchRecord)) : 0;
    ReleaseBattleHeaps(&heaps);
    return ok != 0 && reported != 0 ? 1 : 0;
}
