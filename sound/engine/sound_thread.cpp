#include "sound/engine/sound_thread.h"

#include "host/thread.h"
#include "ovgl/system.h"

namespace ovgl {

namespace {

constexpr size_t kSoundThreadStack = 65536;
constexpr int kHostPriorityCap = 2; // the host's highest

} // namespace

uint32_t CSoundThread::Run(void* self, CDX9SimpleThread*)
{
    CSoundThread* thread = static_cast<CSoundThread*>(self);
    return thread->m_procedure(thread->m_arg);
}

bool CSoundThread::Start(Procedure procedure, void* arg, int priorityIndex, const char* name)
{
    if (procedure == nullptr || IsStarted()) {
        return false;
    }
    m_procedure = procedure;
    m_arg = arg;
    if (CDX9System* system = GetSystem()) {
        m_systemThread = system->CreateThread(&CSoundThread::Run, this, kSoundThreadStack, priorityIndex, 0, name);
        if (m_systemThread == nullptr) {
            return false;
        }
        m_systemThread->Start();
        return true;
    }
    m_hostThread = host::CreateThreadSuspended(procedure, arg, kSoundThreadStack, nullptr);
    if (m_hostThread == nullptr) {
        return false;
    }
    host::SetThreadPriority(m_hostThread, priorityIndex > kHostPriorityCap ? kHostPriorityCap : priorityIndex);
    host::ResumeThread(m_hostThread);
    return true;
}

void CSoundThread::Join()
{
    if (m_systemThread != nullptr) {
        m_systemThread->Wait();
        m_systemThread->ReleaseRef(); // the creator's reference; the thread gave up its own
        m_systemThread = nullptr;
    }
    if (m_hostThread != nullptr) {
        host::WaitThread(m_hostThread, host::kInfinite);
        host::CloseThread(m_hostThread);
        m_hostThread = nullptr;
    }
}

} // namespace ovgl
