#pragma once

#include <cstdint>

#include "event/event_command.h"
#include "world/reference_tables.h"

// The event script state (variables, strings, working lists, the coalition plan, the situation),
// the operands that read and write the world, and the interpreter that runs a block of script
// words. Every command is checked against the end of the block it stands in.

constexpr int kScriptVariableCount = 256;
constexpr int kStringVariableCount = 10;
constexpr int kStringVariableBytes = 256;
constexpr int kEventIdListCapacity = 1536;
constexpr int kEventTriggerWords = 20;
constexpr int kEventFlagCount = CEventSaveData::kFlagCount;
constexpr int kEventCounterCount = CEventSaveData::kCounterCount;
constexpr int kExpandBufferBytes = 2048;
// Crafted data must not exhaust the stack, and a loop must end even when its body never breaks.
constexpr int kScriptNestingLimit = 64;
constexpr uint32_t kScriptLoopPassLimit = 100'000;

enum EventOperandKind : int {
    kOperandImmediate = 0,
    kOperandVariable = 1,
    kOperandFlag = 3,
    kOperandCounter = 4,
    kOperandTruth = 18,
    kOperandWorld = 27,
    kOperandCity = 28,
    kOperandDistrict = 35,
    kOperandForce = 43,
    kOperandItem = 61,
    kOperandKingdom = 66,
    kOperandPerson = 78,
    kOperandRank = 81,
};

// What a world-counter operand counts, by its reference.
enum WorldCounterRef : int {
    kCounterNamedForces = 0,   // forces in play that carry a kingdom name
    kCounterElapsedMonths = 1, // the game's month counter
    kCounterTopRankRulers = 2, // forces whose ruler holds rank 0
    kCounterBalanceValue = 3,  // balance parameter 433
};

enum ScriptMode : int { kModePlain = 0, kModeAnyOf = 1, kModeAllOf = 2 };

struct EventIdList {
    uint16_t entries[kEventIdListCapacity] = {};
    int count = 0;
    int current = -1;
};

// The trigger record: type, the rank trigger's force and rank, words 6-14 for variables 16-24.
struct EventTrigger {
    int32_t words[kEventTriggerWords] = {};
};
EventTrigger MakeEventTrigger(int type);
EventTrigger MakeRankEventTrigger(int force, int rank, int mode);

struct CEventScriptPlayer {
    int mode = kModePlain;
    int result = 1;
    int lastWasCondition = 0;
    int stop = 0;
    int elsePending = 1;
    int measure = 0;
    int quiet = 0;
    int collectResults = 0;
    int byteCount = 0;
    // A switch body's player runs only its cases.
    int isSwitch = 0;
    int switchValue = 0;
    int armed = 0;
};

// ---- Script state (the scene's situation holder).
void ResetEventScriptState(); // tests; every trigger run calls ResetEventRunState
void ResetEventRunState(uint32_t nowMs);
void SetEventSituation(const EventTrigger& trigger);
const EventTrigger& GetEventSituation();
void LoadSituationVariables();
void ClearEventVariables25To33();
int GetScriptVariable(int n);
void SetScriptVariable(int n, int value);
const char* GetStringVariable(int n);
void SetStringVariable(int n, const char* text);
EventIdList& GetEventListA();
EventIdList& GetEventListB();
int GetLastEventMessageId();
void SetLastEventMessageId(int id);
uint32_t NextScriptRandom(); // bits 16-31 of the advanced shared seed
void GetCoalitionPlan(int* leader, int32_t* members40);
void SetCoalitionPlanLeader(int leader);
void SetCoalitionPlanMember(int force);
void ClearCoalitionPlan();

// Scene flags: bit 0 stop, bit 1 end requested, bit 2 skip question open.
constexpr uint32_t kSceneStop = 1, kSceneEndRequested = 2, kSceneSkipOpen = 4;
uint32_t GetEventSceneFlags();
void SetEventSceneFlags(uint32_t flags);

// ---- Reference resolvers: an id or -1.
int ResolvePersonRef(int ref);
int ResolveCityRef(int ref);
int ResolveDistrictRef(int ref);
int ResolveForceRef(int ref);
int ResolveItemRef(int ref);
int ResolveRankRef(int ref);
int ResolveKingdomRef(int ref);

// ---- Operands.
int ReadOperand(uint32_t operand);
void WriteOperand(uint32_t operand, int value);
int ReadObjectField(uint32_t templateWord, int id);
bool IsObjectOperandKind(int kind);
int EvaluateExpression(uint32_t a, uint32_t b, int op);

// ---- Text: a new expanded copy (delete[] by the caller), never above 2047 bytes, never a cut
// double-byte character.
char* ExpandEventText(const char* text);
char* ExpandSpeakerText(int a, int b, const char* text);
void BindMessageArgsFromVariables();

// ---- The interpreter.
// The block runs from words to end; the result of the player.
int RunEventBlock(CEventScriptPlayer& player, const uint8_t* words, const uint8_t* end);
// Sets the condition flag for modes 1 and 2, runs, answers the condition flag.
int RunEventBlockWithMode(CEventScriptPlayer& player, const uint8_t* words, const uint8_t* end);
int GetConditionFlag();
void SetConditionFlag(int v);
// Set when a command ran past its block, nesting went too deep or a loop did not end; the event
// run fails the event. Cleared by the event run before each event.
bool HasScriptFault();
void ClearScriptFault();
void RaiseScriptFault(const char* what);
int GetDeepestNesting();

// One command of the family handlers: its length in bytes, or 0 for a command that does not fit
// its block (the fault is raised). avail is the bytes left in the block from words.
int ExecuteEventCommand(CEventScriptPlayer& player, const uint8_t* words, uint32_t avail);
int ExecuteListCommand(CEventScriptPlayer& player, EventCommand opcode, const uint8_t* words, uint32_t avail);
int ExecuteMessageCommand(CEventScriptPlayer& player, EventCommand opcode, const uint8_t* words, uint32_t avail);
int ExecuteSoundCommand(CEventScriptPlayer& player, EventCommand opcode, const uint8_t* words, uint32_t avail);
int ExecuteWorldCommand(CEventScriptPlayer& player, EventCommand opcode, const uint8_t* words, uint32_t avail);
int ExecuteSceneCommand(CEventScriptPlayer& player, EventCommand opcode, const uint8_t* words, uint32_t avail);

// Bytes a command of one word plus a text takes, checked against avail: 0 when the text has no
// terminator inside the block.
uint32_t TextCommandLength(const uint8_t* words, uint32_t avail, uint32_t headBytes, int textCount);
