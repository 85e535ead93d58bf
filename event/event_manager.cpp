/*
 * Plays the scripted events of a trigger and keeps the result lines, skip state and channel
 * volumes that go with them. RunEventTrigger saves the sound state, opens the scene and walks the
 * trigger's records; RunEvent checks each one, plays its script through RunEventScript, marks its
 * flag and shows its results. The blocks run in the script interpreter, whose fault and scene
 * flags are shared state and must be cleared between the stages. The manager has to be initialized
 * and its event data loaded before a trigger can find a script.
 */
#include "event/event_manager.h"

#include <cstring>

#include "event/event_port.h"
#include "event/event_scene_manager.h"
#include "host/bytes.h"
#include "platform/err_log_file.h"
#include "world/game_data.h"
#include "world/reference_tables.h"

namespace {

CEventManager s_manager;
char s_resultLines[kEventResultLines][kEventResultLineBytes] = {};
int s_resultLineCount = 0;
int s_skipped = 0;
// Volumes of channels 6-9 as they were when the trigger began; RunEventTrigger puts them back at
// its end.
int s_baseVolumes[4] = {};

constexpr int kFirstEventChannel = 6;
constexpr uint32_t kTurnShadeMs = 2000;
constexpr uint32_t kSceneRestMs = 10000; // a layer that never comes to rest holds nobody longer

// The result window's titles by flag index; a single blank where an event has none.
struct TitleEntry {
    int index;
    const char* title;
};
// clang-format off
constexpr TitleEntry kTitles[] = {
    {0, "官爵叙任"}, {2, "プレエンディング"},
    {3, "乱世の幕開け"}, {4, "義勇兵の来訪"}, {5, "収穫祭"}, {6, "翠嶺落城"},
    {7, "銀砂の交易路"}, {8, "三河の渡し"}, {9, "鷲ヶ峰の狼煙"}, {10, "古都の大火"},
    {11, "祭礼の夜"}, {12, "水車の村"}, {13, "遠征の誓い"}, {14, "藍染の姫"},
    {15, "赤壁の退き口"}, {16, "星見の塔"}, {17, "雪解けの会盟"}, {18, "鉄の掟"},
    {20, "湖畔の密約"}, {21, "黄金の稲穂"}, {22, "老将の遺言"}, {23, "嵐の夜の出陣"},
    {24, "碧玉の献上"}, {25, "峠の関所"}, {26, "月下の決闘"}, {29, "亡命の王子"},
    {30, "塩の道"}, {33, "双子の城"}, {34, "竜骨の船"}, {35, "賢者の弟子"},
    {38, "白旗の使者"}, {39, "鐘楼の誓い"}, {40, "砂漠の隊商"}, {41, "古文書の謎"},
    {42, "狼の谷"}, {43, "宝剣の行方"}, {47, "緑陰の和議"}, {48, "東方の客人"},
    {49, "千人の弓兵"}, {50, "炎の橋"}, {51, "石垣の城"}, {52, "海賊の降伏"},
    {53, "真珠の首飾り"}, {54, "琥珀の玉座"}, {55, "春雷の報"}, {56, "二つの旗"},
    {57, "忠臣の帰還"}, {59, "霜月の変"}, {62, "黒鉄の鎧"}, {63, "薬師の旅"},
    {65, "天馬の牧"}, {66, "大河の決戦"}, {67, "新しき時代"},
};
// clang-format on

CEventSaveData* EventFlags()
{
    CEventSaveDataElement* table = GetEventSaveDataTable();
    return table != nullptr ? table->GetEventSaveData() : nullptr;
}

bool HasTriggerFirstBlock(int type)
{
    return type != 1 && type != 7;
}

void FinishEventPresentation(int mode)
{
    // Mode 0 ends only the effects, mode 1 also the sounds, portraits and pictures, and mode 2 the
    // background as well. RunEvent uses 1, so the background survives from one event to the next
    // until the trigger is over.
    if (mode != 0) {
        IEventPresenter& h = GetEventPresenter();
        for (int c = 0; c < 4; ++c) {
            h.StopSoundChannel(kFirstEventChannel + c, 0);
        }
        EventSceneState& scene = GetEventScene();
        for (int slot = 0; slot < kEventPortraitSlots; ++slot) {
            if (scene.portraits[slot] != -1) {
                h.HidePortrait(scene.portraits[slot]);
                scene.portraits[slot] = -1;
            }
        }
        for (int slot = 0; slot < kEventPictureSlots; ++slot) {
            if (scene.pictures[slot] != -1) {
                h.HidePicture(slot);
                scene.pictures[slot] = -1;
            }
        }
        if (mode != 1 && scene.backgroundCount > 0) {
            scene.backgroundCount = 0;
            h.ShowBackground(-1);
        }
    }
    std::memset(GetEventScene().effects, 0, sizeof GetEventScene().effects);
    IEventPresenter& h = GetEventPresenter();
    h.StopEffects();
    // What was just stopped or hidden fades out before the next window or event.
    WaitForEventSceneRest();
}

} // namespace

void WaitForEventSceneRest()
{
    IEventPresenter& h = GetEventPresenter();
    const uint32_t start = h.GetClockMs();
    // The unsigned difference stays right when the clock wraps: from 0xFFFFFFF0 to 0x10 it gives
    // 32 ms. FrameStep has to run in the loop so that frames go on while waiting.
    while (h.IsSceneBusy() && h.GetClockMs() - start < kSceneRestMs) {
        h.FrameStep();
    }
}

void CEventManager::Initialize()
{
    // Until this has run the pointer may be null, which is why the other methods and
    // RunEventScript test it.
    m_scriptFile = &m_scriptFileObject;
    m_scriptFile->Reset();
}

void CEventManager::Start(int group, int)
{
    if (m_scriptFile != nullptr) {
        m_scriptFile->Reset();
    }
    const int scenario = GetGameData() != nullptr ? GetGameData()->GetScenarioNumber() : 0;
    LoadForGame(group, scenario);
    m_started = 1;
}

bool CEventManager::Save(ISaveBlockSink& out)
{
    return CEventDataManager::Save(out);
}

bool CEventManager::Load(ISaveBlockSource& in)
{
    if (m_scriptFile != nullptr) {
        m_scriptFile->Reset();
    }
    return CEventDataManager::Load(in);
}

void CEventManager::Shutdown()
{
    // A second call does nothing, nor does one without a Start before it.
    if (m_started == 0) {
        return;
    }
    if (m_scriptFile != nullptr) {
        m_scriptFile->Reset();
    }
    ReleaseAll();
    m_started = 0;
}

CEventInterface& GetEventInterface()
{
    return s_manager;
}

CEventManager& GetEventManager()
{
    return s_manager;
}

void ResetEventManager()
{
    s_manager.Shutdown();
    // Shutdown returns early on a manager that was never started, so the release is repeated here
    // to drop data loaded by other ways.
    s_manager.ReleaseAll();
    s_manager.Initialize();
    ResetEventScriptState();
    ResetEventScene();
    ResetEventChannelSounds();
    ClearEventResultLines();
    ClearScriptFault();
    s_skipped = 0;
}

void AddEventResultLine(const char* text)
{
    if (s_resultLineCount >= kEventResultLines || text == nullptr) {
        LogLine("event results: more than ten lines, the rest dropped");
        return;
    }
    char* line = s_resultLines[s_resultLineCount++];
    size_t i = 0;
    while (text[i] != '\0') {
        // A two-byte character is copied whole or not at all. A lead byte right before the
        // terminator counts as one byte, so the copy cannot step over the end of the text.
        const size_t step = host::IsSjisLeadByte(uint8_t(text[i])) && text[i + 1] != '\0' ? 2 : 1;
        if (i + step > kEventResultLineBytes - 1) {
            break; // cut at a whole character
        }
        std::memcpy(line + i, text + i, step);
        i += step;
    }
    line[i] = '\0';
}

void ClearEventResultLines()
{
    s_resultLineCount = 0;
    std::memset(s_resultLines, 0, sizeof s_resultLines);
}

int GetEventResultLineCount()
{
    return s_resultLineCount;
}

const char* GetEventResultLine(int n)
{
    return n >= 0 && n < s_resultLineCount ? s_resultLines[n] : "";
}

const char* GetEventTitle(uint32_t flagIndex)
{
    // Indexes without an entry, such as 1 or 19, fall through to the blank title.
    for (const TitleEntry& e : kTitles) {
        if (uint32_t(e.index) == flagIndex) {
            return e.title;
        }
    }
    return " ";
}

int GetEventSkipped()
{
    return s_skipped;
}

void SetEventSkipped(int skipped)
{
    s_skipped = skipped;
}

int GetEventBaseChannelVolume(int slot)
{
    return slot >= 0 && slot < 4 ? s_baseVolumes[slot] : 0;
}

int RunEventScript(uint32_t scriptIndex, uint32_t eventFileId)
{
    CScriptFile* file = s_manager.GetScriptFile();
    // Returns 0 both when the block cannot be loaded, before any window opens, and when the script
    // faults, after the window is closed again.
    if (file == nullptr || file->LoadBlock(eventFileId, scriptIndex) == 0) {
        return 0;
    }
    // The block is copied: a nested trigger may load another block into the same buffer.
    std::vector<uint8_t> block(file->GetBlock(), file->GetBlock() + file->GetBlockLength());
    IEventPresenter& h = GetEventPresenter();
    CEventSceneManager& scene = GetEventSceneManager();
    // The skip button's state is set anew for each main script, so nothing carries over from the
    // event before.
    scene.skipAutoShow = 1;
    scene.skipShown = 0;
    h.OpenEventWindow();
    CEventScriptPlayer player;
    RunEventBlockWithMode(player, block.data(), block.data() + block.size());
    h.CloseMessage();
    h.CloseEventWindow();
    return HasScriptFault() ? 0 : 1;
}

int RunEvent(const uint8_t* record, uint32_t recordBytes, uint32_t eventFileId, int anyRan)
{
    // A record is a header followed by three blocks back to back: the conditions, a second block
    // and the result block. No offsets are read for them, so each start is found by measuring the
    // blocks before it. Returns 1 only when the event was played.
    if (recordBytes < kEventRecordHeaderBytes) {
        return 0;
    }
    const uint32_t flags = host::ReadLE16(record + 2);
    const uint32_t scriptIndex = host::ReadLE32(record + 4);
    const uint32_t flagIndex = host::ReadLE32(record + 8);
    const uint32_t chapter = host::ReadLE32(record + 12);
    CEventSaveData* eventFlags = EventFlags();
    if (flagIndex != kNoEventFlag) {
        // Each flag names one proper event file; a record with the same flag from another file is
        // passed over. Events without a flag skip this and the chapter test.
        const std::vector<int32_t>& proper = s_manager.GetProperFiles();
        if (flagIndex >= proper.size() || uint32_t(proper[flagIndex]) != eventFileId) {
            return 0;
        }
        // Flag indexes outside the world's 200 flags read nothing.
        if (flagIndex < kEventFlagCount && eventFlags != nullptr && eventFlags->IsFlagSet(int(flagIndex))) {
            return 0;
        }
        if (chapter != 0) {
            const int state = s_manager.GetChapters().Get(chapter);
            if (state == -1 || state == 2) {
                return 0;
            }
        }
    }
    // Bit 1 of the flags marks an event that gives way once another has run in the same trigger.
    if (anyRan == 1 && (flags & 2) != 0) {
        return 0;
    }
    IEventPresenter& h = GetEventPresenter();
    // Every failure from here ends one level of the dim, begun or not (an end without a begin only
    // restarts the way back to level 0).
    const auto fail = [&h] {
        h.DimScene(0);
        return 0;
    };
    const int type = GetEventSituation().words[0];
    if (!HasTriggerFirstBlock(type)) {
        return fail();
    }
    ClearScriptFault();
    const uint8_t* blocks = record + kEventRecordHeaderBytes;
    const uint8_t* end = record + recordBytes;
    CEventScriptPlayer condition;
    // All conditions must hold. A passing block has been read to its end word, so its byte count
    // is also the offset of the second block.
    condition.mode = kModeAllOf;
    condition.measure = 1;
    if (RunEventBlockWithMode(condition, blocks, end) == 0 || HasScriptFault()) {
        return fail();
    }
    const uint32_t l1 = uint32_t(condition.byteCount);
    CEventScriptPlayer second;
    second.measure = 1;
    // The second block is run quietly just to learn its length, without which the result block
    // cannot be found.
    second.quiet = 1;
    RunEventBlockWithMode(second, blocks + l1, end);
    const uint32_t l2 = uint32_t(second.byteCount);
    if (HasScriptFault()) {
        return fail();
    }
    h.DimScene(1);
    if (RunEventScript(scriptIndex, eventFileId) == 0) {
        return fail();
    }
    // The flag is set only after the script ended without a fault, so a broken event is not marked
    // as seen. Bit 0 of the flags leaves it unset, and the event can come again.
    if (flagIndex != kNoEventFlag && (flags & 1) == 0 && flagIndex < kEventFlagCount && eventFlags != nullptr) {
        eventFlags->SetFlag(int(flagIndex), 1);
    }
    // Only when the script left an end request is the second block run for real, this time not
    // quiet.
    if ((GetEventSceneFlags() & kSceneEndRequested) != 0) {
        CEventScriptPlayer replay;
        RunEventBlockWithMode(replay, blocks + l1, end);
    }
    ClearEventResultLines();
    // A stop flag still set would end the result block after its first command, and a fault from
    // the replay would keep it from starting.
    SetEventSceneFlags(GetEventSceneFlags() & ~kSceneStop);
    s_skipped = 0;
    ClearScriptFault();
    CEventScriptPlayer result;
    result.collectResults = 1;
    // With 16 bytes of conditions and a second block of 24, the results start 40 bytes after the
    // header.
    RunEventBlockWithMode(result, blocks + l1 + l2, end);
    // In spectator mode the result block has still run; only its window is left out.
    if (s_resultLineCount > 0 && !h.IsSpectatorMode()) {
        FinishEventPresentation(0);
        const char* lines[kEventResultLines];
        for (int i = 0; i < s_resultLineCount; ++i) {
            lines[i] = s_resultLines[i];
        }
        h.ShowResults(GetEventTitle(flagIndex), lines, s_resultLineCount);
    }
    ClearEventResultLines();
    h.DimScene(0);
    FinishEventPresentation(1);
    return 1;
}

int RunEventTrigger(const EventTrigger& trigger)
{
    IEventPresenter& h = GetEventPresenter();
    if (h.IsLeaveRequested()) {
        return 0;
    }
    SetEventSceneFlags(0);
    // Track and volumes are read before any script can change them, so they can be restored at the
    // end.
    const int bgm = h.GetCurrentBgm();
    for (int c = 0; c < 4; ++c) {
        s_baseVolumes[c] = h.GetSoundChannelVolume(kFirstEventChannel + c);
    }
    ResetEventRunState(h.GetClockMs());
    GetEventSceneManager().BeginEventScene();
    h.BeginScene();
    // The situation must be in place before the records are visited, since RunEvent reads the
    // trigger type from it.
    SetEventSituation(trigger);
    LoadSituationVariables();
    int anyRan = 0;
    const int type = trigger.words[0];
    // A type outside the table plays nothing but still passes through the scene's begin and end
    // and the sound restore.
    if (type >= 0 && type < kEventTriggerTypes) {
        const CEventTriggerData& table = s_manager.GetTrigger(type);
        const uint8_t* record = table.GetBlock();
        const uint8_t* end = record + table.GetUsedBytes();
        // Only the records that were added are visited: a refused append leaves none behind.
        for (uint32_t j = 0; j < table.GetAdded() && !h.IsLeaveRequested(); ++j) {
            // The record states its length in words in its first two bytes. One shorter than a
            // header or longer than what is left ends the walk, because the next record could not
            // be found.
            const uint32_t len = 4 * host::ReadLE16(record);
            if (len < kEventRecordHeaderBytes || len > uint32_t(end - record)) {
                break;
            }
            // These variables start fresh for each record, so one event cannot pass values in them
            // to the next.
            ClearEventVariables25To33();
            if (RunEvent(record, len, table.GetId(j), anyRan) == 1) {
                anyRan = 1;
            }
            // An end asked for by one event must not replay the next event's second block.
            SetEventSceneFlags(0);
            record += len;
        }
    }
    if (anyRan != 0) {
        FinishEventPresentation(2);
    }
    h.EndScene();
    GetEventSceneManager().EndEventScene();
    if (CScriptFile* file = s_manager.GetScriptFile()) {
        file->Reset();
    }
    // Trigger types 0-2 let the music fade out over two seconds; the others go back to the track
    // that played before, if there was one.
    if (type >= 0 && type <= 2) {
        h.FadeOutBgm(2000);
    } else if (bgm != -1) {
        h.PlayBgm(bgm);
    }
    for (int c = 0; c < 4; ++c) {
        h.SetSoundChannelVolume(kFirstEventChannel + c, s_baseVolumes[c]);
    }
    if (GetEventSituation().words[0] == 0) {
        h.EndTurnShade(kTurnShadeMs); // the month's turns give the screen back only once it is clear
    }
    return anyRan;
}

int RunEventTriggerOfType(int type, int force, int rank, int mode)
{
    // Only type 8 uses force, rank and mode; for the other types they are ignored.
    return RunEventTrigger(type == 8 ? MakeRankEventTrigger(force, rank, mode) : MakeEventTrigger(type));
}
