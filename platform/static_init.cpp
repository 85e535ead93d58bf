#include "platform/static_init.h"

#include <cstdlib>

#include "ovgl/memory_allocator.h"
#include "platform/err_log_file.h"
#include "platform/ring_string_buffer.h"

namespace {

// Constant-initialised and never destroyed by the runtime: their exits are the registered steps
// below, in the program's order.
template <typename T> union StaticObject {
    T value;
    constexpr StaticObject() : value() {}
    ~StaticObject() {}
};

constinit StaticObject<CRingStringBuffer> s_ring;
constinit StaticObject<CErrLogFile> s_errLog;

void RingExit()
{
    s_ring.value.Reset();
}

void ErrLogExit()
{
    CloseLogFile();
}

struct Step {
    void (*init)();   // set-up, or null
    void (*atExit)(); // registered exit, or null
};

// The order of the program's file-level objects. Empty steps belong to subsystems that add their
// objects here as they come: set-up function first, exit second.
constexpr Step kSteps[] = {
    {nullptr, nullptr},     // 1 online client's shared empty strings (online service)
    {nullptr, nullptr},     // 2 layout numbers of the battle, battle-presentation and command screens
    {nullptr, nullptr},     // 3 command action singletons and their table (InitCommandActions)
    {nullptr, nullptr},     // 4 the callback list's allocator (frame step)
    {nullptr, nullptr},     // 5 image-range records of face pictures
    {nullptr, nullptr},     // 6 a pair of layout numbers (widgets)
    {nullptr, nullptr},     // 7 CGame
    {nullptr, nullptr},     // 8 a CQorvuSprite of the game flow
    {nullptr, nullptr},     // 9 a CQorvuSurface of the game flow
    {nullptr, nullptr},     // 10 the message window CMesWin
    {nullptr, nullptr},     // 11 30 CSaveDataFile objects
    {nullptr, nullptr},     // 12 a view object of the widget framework
    {nullptr, nullptr},     // 13 CImeManager
    {nullptr, &RingExit},   // 14 CRingStringBuffer
    {nullptr, nullptr},     // 15 column tables of the information lists
    {nullptr, nullptr},     // 16 CAdjustParamElement
    {nullptr, nullptr},     // 17 CGameData
    {nullptr, nullptr},     // 18 CPersonEditManager
    {nullptr, nullptr},     // 19 CDebugMemoryFile
    {nullptr, nullptr},     // 20 CEventIdentifyTable
    {nullptr, nullptr},     // 21 CEventManager
    {nullptr, nullptr},     // 22 event place-name texts
    {nullptr, nullptr},     // 23 layout numbers of the information views
    {nullptr, nullptr},     // 24 16 pick-state records
    {nullptr, nullptr},     // 25 a start-menu object
    {nullptr, nullptr},     // 26 CQorvuNet
    {nullptr, nullptr},     // 27 COnlineManager
    {nullptr, nullptr},     // 28 online-scene layout numbers and image ranges
    {nullptr, nullptr},     // 29 a text pointer of the command screens
    {nullptr, nullptr},     // 30 the 17 arenas: constant-initialised in the engine library, never detached
    {nullptr, nullptr},     // 31 the single-instance lock handle (shell)
    {nullptr, nullptr},     // 32 a settings-screen object and CConfigEditManager
    {nullptr, nullptr},     // 33 texts and layout of the main screen and the settings
    {nullptr, nullptr},     // 34 objects of the command screens
    {nullptr, nullptr},     // 35 CForceMap
    {nullptr, nullptr},     // 36 widget-framework objects and layout numbers
    {nullptr, nullptr},     // 37 the engine shell state (ResetEngineGlobals, shell)
    {nullptr, nullptr},     // 38 a table of input callbacks
    {nullptr, nullptr},     // 39 a CQorvuSprite used by several screens
    {nullptr, &ErrLogExit}, // 40 CErrLogFile: writes "Close" and closes the log when open
};
static_assert(sizeof(kSteps) / sizeof(kSteps[0]) == 40);

int s_stepsRun = 0;

struct StaticInitialiser {
    StaticInitialiser()
    {
        for (const Step& step : kSteps) {
            if (step.init != nullptr) {
                step.init();
            }
            if (step.atExit != nullptr) {
                std::atexit(step.atExit);
            }
            ++s_stepsRun;
        }
    }
};

StaticInitialiser s_initialiser;

} // namespace

int GetStaticInitStepsRun()
{
    return s_stepsRun;
}

CRingStringBuffer& GetScratchRing()
{
    return s_ring.value;
}

CErrLogFile& GetErrLogFile()
{
    return s_errLog.value;
}
