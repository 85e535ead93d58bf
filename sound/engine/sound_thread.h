#pragma once

#include <cstdint>

namespace host {
struct ThreadHandle;
}

namespace ovgl {

class CDX9SimpleThread;

// A thread of the music engine: made by the system object's thread factory (stack 65536, the
// given priority index) once the engine has a system object, a plain host thread before that
// (tests that run no engine start).
class CSoundThread {
public:
    // A plain pointer: the engine's thread calls it once started.
    using Procedure = uint32_t (*)(void* arg);

    bool Start(Procedure procedure, void* arg, int priorityIndex, const char* name);
    // Waits for the procedure to return; the procedure must have been told to end.
    void Join();
    bool IsStarted() const { return m_systemThread != nullptr || m_hostThread != nullptr; }

private:
    static uint32_t Run(void* self, CDX9SimpleThread* thread);

    Procedure m_procedure = nullptr;
    void* m_arg = nullptr;
    CDX9SimpleThread* m_systemThread = nullptr;
    host::ThreadHandle* m_hostThread = nullptr;
};

} // namespace ovgl
