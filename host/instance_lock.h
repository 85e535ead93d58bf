#pragma once

// A named lock that keeps a second copy of the program out. The holder keeps it until the process
// ends; the system drops it then, however the process ends. A second copy can ask the holder to
// bring its window to the front: the holder restores its window of the class with the lock's name
// (or its first window) on its next message pump. Only processes of the same user can ask.
namespace host {

enum class InstanceLockResult {
    kAcquired,    // this process holds it now
    kHeldByOther, // another running process holds it
    kUnavailable, // no lock could be made (no writable runtime folder): run unguarded
};

InstanceLockResult AcquireInstanceLock(const char* name);
// true when the holder was reached.
bool RaiseInstanceHolder(const char* name);
// Drops a lock this process holds (tests).
void ReleaseInstanceLock(const char* name);

} // namespace host
