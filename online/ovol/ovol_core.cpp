#include "online/ovol/ovol_core.h"

#include <cstring>
#include <mutex>

namespace {

struct ModuleNode {
    ModuleNode* next;
    uintptr_t value;
    OvolNotifyCallback notify;
    OvolPumpCallback pump;
    uint32_t moduleId;
};

struct Core {
    OvolAllocCallback alloc;
    OvolFreeCallback free;
    ModuleNode* modules;
    uint32_t lastError;
    uint32_t lastDetail;
    uintptr_t userC;
    uint32_t userA;
    uint32_t userB;
    int setting;
};

constexpr int kDefaultSetting = 6;

Core* s_core = nullptr;
// Worker threads and the receive thread record errors too: the store has its own lock.
std::mutex s_errorLock;

struct DeviceOps {
    void (*open)();
    void (*close)();
    bool (*query)();
};

struct Device {
    OvolDeviceCallback callback;
    const DeviceOps* ops;
    uint32_t pendingEvent;
    uint32_t pendingArgument;
};

Device* s_device = nullptr;

void* CoreAlloc(size_t size)
{
    void* p = s_core->alloc(16, uint32_t(size));
    if (p != nullptr) {
        std::memset(p, 0, size);
    }
    return p;
}

uint32_t PrepareModuleInfo()
{
    if (s_core->modules != nullptr) {
        return kOvolErrModuleListPrepared;
    }
    auto* node = static_cast<ModuleNode*>(CoreAlloc(sizeof(ModuleNode)));
    if (node == nullptr) {
        return kOvolErrCoreNoMemory;
    }
    node->moduleId = kOvolModuleCore;
    s_core->modules = node;
    return 0;
}

void ReleaseModuleInfo()
{
    ModuleNode* node = s_core->modules;
    while (node != nullptr) {
        ModuleNode* next = node->next;
        s_core->free(node);
        node = next;
    }
    s_core->modules = nullptr;
}

ModuleNode* FindModule(uint32_t moduleId)
{
    for (ModuleNode* n = s_core != nullptr ? s_core->modules : nullptr; n != nullptr; n = n->next) {
        if (n->moduleId == moduleId) {
            return n;
        }
    }
    return nullptr;
}

uint32_t RegisterModuleInfo(uint32_t moduleId, uintptr_t value, OvolNotifyCallback notify, OvolPumpCallback pump)
{
    ModuleNode* node = s_core->modules;
    if (node == nullptr || node->next != nullptr || node->moduleId != 0) {
        node = static_cast<ModuleNode*>(CoreAlloc(sizeof(ModuleNode)));
        if (node == nullptr) {
            ovolSetError(kOvolErrCoreNoMemory);
            return kOvolErrCoreNoMemory;
        }
        ModuleNode** tail = &s_core->modules;
        while (*tail != nullptr) {
            tail = &(*tail)->next;
        }
        *tail = node;
    }
    node->value = value;
    node->notify = notify;
    node->pump = pump;
    node->moduleId = moduleId;
    return 0;
}

void StubOpen()
{
    s_device->pendingEvent = 1;
    s_device->pendingArgument = 0;
}

void StubClose()
{
    s_device->pendingEvent = 2;
    s_device->pendingArgument = 0;
}

bool StubQuery()
{
    return true;
}

constexpr DeviceOps kStubDeviceOps = {&StubOpen, &StubClose, &StubQuery};

int DevicePump()
{
    if (s_device == nullptr || s_device->pendingEvent == 0) {
        return 0;
    }
    int result = ovolDeviceNotify(s_device->pendingEvent, s_device->pendingArgument);
    if (result < 0) {
        ovolSetError(kOvolErrDeviceNotify);
    }
    s_device->pendingEvent = 0;
    s_device->pendingArgument = 0;
    return result;
}

} // namespace

uint32_t ovolStartup(const OvolStartupParams* params)
{
    if (s_core != nullptr) {
        return kOvolErrCoreAlreadyStarted;
    }
    if (params == nullptr || params->alloc == nullptr || params->free == nullptr) {
        return kOvolErrCoreInvalidParam;
    }
    auto* core = static_cast<Core*>(params->alloc(16, sizeof(Core)));
    if (core == nullptr) {
        return kOvolErrCoreNoMemory;
    }
    std::memset(core, 0, sizeof(Core));
    core->alloc = params->alloc;
    core->free = params->free;
    core->userA = params->userA;
    core->userB = params->userB;
    core->userC = params->userC;
    core->setting = kDefaultSetting;
    s_core = core;
    uint32_t rc = PrepareModuleInfo();
    if (rc != 0) {
        ReleaseModuleInfo();
        params->free(core);
        s_core = nullptr;
    }
    return rc;
}

uint32_t ovolCleanup()
{
    if (s_core == nullptr) {
        return kOvolErrCoreNotStarted;
    }
    ReleaseModuleInfo();
    OvolFreeCallback freeCallback = s_core->free;
    Core* core = s_core;
    s_core = nullptr;
    freeCallback(core);
    return 0;
}

bool ovolIsStarted()
{
    return s_core != nullptr;
}

uint32_t ovolRegisterModule(uint32_t moduleId, uintptr_t value, OvolNotifyCallback notify, OvolPumpCallback pump)
{
    if (s_core == nullptr) {
        return kOvolErrCoreNotStarted;
    }
    if (FindModule(moduleId) != nullptr) {
        ovolSetError(kOvolErrModuleRegistered);
        return kOvolErrModuleRegistered;
    }
    return RegisterModuleInfo(moduleId, value, notify, pump);
}

uint32_t ovolUnregisterModule(uint32_t moduleId)
{
    if (s_core == nullptr) {
        return kOvolErrCoreNotStarted;
    }
    if (FindModule(moduleId) == nullptr) {
        ovolSetError(kOvolErrModuleNotRegistered);
        return kOvolErrModuleNotRegistered;
    }
    for (ModuleNode** link = &s_core->modules; *link != nullptr; link = &(*link)->next) {
        if ((*link)->moduleId == moduleId) {
            ModuleNode* node = *link;
            *link = node->next;
            s_core->free(node);
            return 0;
        }
    }
    return kOvolErrModuleNotFound;
}

bool ovolIsModuleRegistered(uint32_t moduleId)
{
    return FindModule(moduleId) != nullptr;
}

void ovolPump()
{
    for (ModuleNode* n = s_core != nullptr ? s_core->modules : nullptr; n != nullptr;) {
        ModuleNode* next = n->next; // a callback may unregister its own module
        if (n->pump != nullptr) {
            n->pump();
        }
        n = next;
    }
}

uint32_t ovolNotifyModules(uint32_t a, uint32_t b, uint32_t c)
{
    for (ModuleNode* n = s_core != nullptr ? s_core->modules : nullptr; n != nullptr; n = n->next) {
        if (n->notify != nullptr) {
            n->notify(a, b, c);
        }
    }
    return 0;
}

void* ovolAlloc(uint32_t alignment, uint32_t size, const char*)
{
    if (alignment == 0 || size == 0 || s_core == nullptr) {
        return nullptr;
    }
    return s_core->alloc(alignment, size);
}

void ovolFree(void* pointer, const char*)
{
    if (pointer != nullptr && s_core != nullptr) {
        s_core->free(pointer);
    }
}

namespace {
uint32_t s_errorCode = 0;
uint32_t s_errorDetail = 0;
} // namespace

void ovolSetError(uint32_t code)
{
    ovolSetErrorDetail(code, 0);
}

void ovolSetErrorDetail(uint32_t code, uint32_t detail)
{
    std::lock_guard<std::mutex> lock(s_errorLock);
    if (s_errorDetail == 0) {
        s_errorCode = code;
        s_errorDetail = detail;
    }
}

void ovolForceError(uint32_t code, uint32_t detail)
{
    std::lock_guard<std::mutex> lock(s_errorLock);
    s_errorCode = code;
    s_errorDetail = detail;
}

uint32_t ovolGetError()
{
    std::lock_guard<std::mutex> lock(s_errorLock);
    return s_errorCode;
}

uint32_t ovolTakeError()
{
    std::lock_guard<std::mutex> lock(s_errorLock);
    uint32_t code = s_errorCode;
    s_errorCode = 0;
    return code;
}

uint32_t ovolGetErrorDetail()
{
    std::lock_guard<std::mutex> lock(s_errorLock);
    return s_errorDetail;
}

void ovolSetErrorDetailOnly(uint32_t detail)
{
    std::lock_guard<std::mutex> lock(s_errorLock);
    s_errorDetail = detail;
}

uint32_t ovolTakeErrorDetail()
{
    std::lock_guard<std::mutex> lock(s_errorLock);
    uint32_t detail = s_errorDetail;
    s_errorDetail = 0;
    return detail;
}

uint32_t ovolGetUserA()
{
    return s_core != nullptr ? s_core->userA : 0;
}

uint32_t ovolGetUserB()
{
    return s_core != nullptr ? s_core->userB : 0;
}

uintptr_t ovolGetUserC()
{
    return s_core != nullptr ? s_core->userC : 0;
}

int ovolGetSetting()
{
    return s_core != nullptr ? s_core->setting : 0;
}

void ovolSetSetting(int value)
{
    if (s_core != nullptr) {
        s_core->setting = value;
    }
}

uint32_t ovolDeviceStartup(const OvolDeviceParams* params)
{
    uint32_t rc = ovolRegisterModule(kOvolModuleDevice, 0, nullptr, &DevicePump);
    if (rc != 0) {
        return rc;
    }
    if (params == nullptr || params->callback == nullptr) {
        rc = kOvolErrDeviceInvalidParam;
    } else if (s_device != nullptr) {
        rc = kOvolErrDeviceStarted;
    } else {
        s_device = static_cast<Device*>(ovolAlloc(16, sizeof(Device), "_ovolDeviceStartup"));
        if (s_device == nullptr) {
            rc = kOvolErrDeviceNoMemory;
        } else {
            std::memset(s_device, 0, sizeof(Device));
            s_device->callback = params->callback;
            s_device->ops = &kStubDeviceOps;
        }
    }
    if (rc != 0) {
        ovolUnregisterModule(kOvolModuleDevice);
    }
    return rc;
}

uint32_t ovolDeviceCleanup()
{
    if (s_device == nullptr) {
        ovolSetError(kOvolErrDeviceNotStarted);
        return kOvolErrDeviceNotStarted;
    }
    ovolFree(s_device, "_ovolDeviceCleanup");
    s_device = nullptr;
    ovolUnregisterModule(kOvolModuleDevice);
    return 0;
}

uint32_t ovolDeviceOpen(const void*)
{
    if (s_device == nullptr) {
        return kOvolErrDeviceNotStarted;
    }
    s_device->ops->open();
    return 0;
}

uint32_t ovolDeviceClose()
{
    if (s_device == nullptr) {
        return kOvolErrDeviceNotStarted;
    }
    s_device->ops->close();
    return 0;
}

bool ovolDeviceQuery()
{
    return s_device != nullptr && s_device->ops->query();
}

OvolDeviceCallback ovolDeviceSetCallback(OvolDeviceCallback callback)
{
    if (s_device == nullptr) {
        return nullptr;
    }
    OvolDeviceCallback old = s_device->callback;
    s_device->callback = callback;
    return old;
}

int ovolDeviceNotify(uint32_t eventType, uint32_t argument)
{
    if (argument != 0) {
        ovolSetError(argument);
    }
    if (s_device == nullptr || s_device->callback == nullptr) {
        ovolSetError(kOvolErrDeviceNotify);
        return -1;
    }
    return s_device->callback(eventType, argument, 0);
}
