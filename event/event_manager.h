#pragma once

#include <cstdint>

#include "event/event_data.h"
#include "event/event_script.h"

class ISaveBlockSink;
class ISaveBlockSource;

constexpr int kEventResultLines = 10;
constexpr int kEventResultLineBytes = 256;
constexpr int kEventPortraitSlots = 3;
constexpr int kEventPictureSlots = 5;
constexpr int kEventBackgroundQueue = 64;
constexpr int kEventItemPictureBase = 0x10000; // item pictures are told from scene pictures by this

// What the scene shows now, slot by slot (the layers draw it).
struct EventSceneState {
    int portraitLayout = 0;
    int portraits[kEventPortraitSlots] = {-1, -1, -1};
    int pictures[kEventPictureSlots] = {-1, -1, -1, -1, -1};
    int backgrounds[kEventBackgroundQueue] = {};
    int backgroundCount = 0;
    bool effects[18] = {};
    int mapCityOwner[40] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                            -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    int mapMarkers[16] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
};

// The event system's interface to the game: built once, started at every world reset.
class CEventInterface {
public:
    virtual ~CEventInterface() = default;
    virtual void Initialize() = 0;
    virtual void Start(int group, int ignored) = 0;
    virtual bool Save(ISaveBlockSink& out) = 0;
    virtual bool Load(ISaveBlockSource& in) = 0;
    virtual void Shutdown() = 0;
};

class CEventManager : public CEventInterface, public CEventDataManager {
public:
    void Initialize() override;
    void Start(int group, int ignored) override;
    bool Save(ISaveBlockSink& out) override;
    bool Load(ISaveBlockSource& in) override;
    void Shutdown() override;

    bool IsStarted() const { return m_started != 0; }
    CScriptFile* GetScriptFile() { return m_scriptFile; }

private:
    CScriptFile m_scriptFileObject;
    CScriptFile* m_scriptFile = nullptr;
    int m_started = 0;
};

CEventInterface& GetEventInterface();
CEventManager& GetEventManager();
// Tests: the manager back to its built state, with the script state and the scene.
void ResetEventManager();

// The trigger run: 1 when at least one event ran.
int RunEventTrigger(const EventTrigger& trigger);
// The game flow's call: (type, force, rank, mode) as the rank trigger reads them.
int RunEventTriggerOfType(int type, int force, int rank, int mode);
int RunEvent(const uint8_t* record, uint32_t recordBytes, uint32_t eventFileId, int anyRan);
int RunEventScript(uint32_t scriptIndex, uint32_t eventFileId);
// Frame steps while a scene layer still moves or fades, ten seconds at most.
void WaitForEventSceneRest();

void AddEventResultLine(const char* text);
void ClearEventResultLines();
int GetEventResultLineCount();
const char* GetEventResultLine(int n);
// The title of the result window: a blank for every index without one.
const char* GetEventTitle(uint32_t flagIndex);
int GetEventSkipped();
void SetEventSkipped(int skipped);

// The volumes of channels 6-9 when the trigger run began.
int GetEventBaseChannelVolume(int slot);
void ResetEventChannelSounds();
int GetEventChannelSound(int slot);

EventSceneState& GetEventScene();
void ResetEventScene();
