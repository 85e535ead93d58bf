/*
 * Sets the terms the network library shares: how an error number is built, what the caller hands
 * over at startup, how modules register, and where failures are kept. The socket layer shows the
 * pattern of use: it takes its tables from ovolAlloc, gives them back through ovolFree, and
 * reports failures with ovolSetError or ovolSetErrorDetail. ovolStartup has to run before the
 * allocator is used, because the memory comes from the callbacks passed to it.
 */
#pragma once

#include <cstddef>
#include <cstdint>

// The network library's core: start and stop with the caller's memory callbacks, the module list
// and its per-frame pump, and the library's error store. Functions answer 0 or an error code
// 0x80000000 + module id * 0x10000 + code.

constexpr uint32_t kOvolModuleCore = 1;
constexpr uint32_t kOvolModuleNet = 40;
constexpr uint32_t kOvolModuleDevice = 90;

// Example: module 40 is 0x28, so OvolError(40, 0x2401) is 0x80000000 + 0x280000 + 0x2401 =
// 0x80282401. The code must stay below 0x10000, or it carries into the module part and reads as
// another module's error. Being constexpr lets the enum below use it.
constexpr uint32_t OvolError(uint32_t module, uint32_t code)
{
    return 0x80000000u + module * 0x10000u + code;
}

// clang-format off
enum : uint32_t {
    // The fixed uint32_t type is needed because each value has the top bit set and would not fit a
    // signed 32-bit int. That same bit keeps each of them apart from the success value 0.
    kOvolErrCoreNoMemory        = OvolError(kOvolModuleCore, 0x0001),
    kOvolErrCoreInvalidParam    = OvolError(kOvolModuleCore, 0x0002),
    kOvolErrCoreNotStarted      = OvolError(kOvolModuleCore, 0x0009),
    kOvolErrCoreAlreadyStarted  = OvolError(kOvolModuleCore, 0x000A),
    kOvolErrModuleRegistered    = OvolError(kOvolModuleCore, 0x1001),
    kOvolErrModuleNotRegistered = OvolError(kOvolModuleCore, 0x1002),
    kOvolErrModuleListPrepared  = OvolError(kOvolModuleCore, 0x1801),
    kOvolErrModuleNotFound      = OvolError(kOvolModuleCore, 0x1802),
    kOvolErrDeviceNoMemory      = OvolError(kOvolModuleDevice, 0x0001),
    kOvolErrDeviceInvalidParam  = OvolError(kOvolModuleDevice, 0x0002),
    kOvolErrDeviceNotify        = OvolError(kOvolModuleDevice, 0x0005),
    kOvolErrDeviceStarted       = OvolError(kOvolModuleDevice, 0x0008),
    // The low part repeats between modules: 0x0009 is "not started" for core (0x80010009), device
    // (0x805A0009) and net (0x80280009). Compare the whole value, not the low 16 bits.
    kOvolErrDeviceNotStarted    = OvolError(kOvolModuleDevice, 0x0009),
    kOvolErrNetNoMemory         = OvolError(kOvolModuleNet, 0x0001),
    kOvolErrNetInvalidParam     = OvolError(kOvolModuleNet, 0x0002),
    kOvolErrNetListening        = OvolError(kOvolModuleNet, 0x0003),
    kOvolErrNetNoRoom           = OvolError(kOvolModuleNet, 0x0004),
    kOvolErrNetEventRefused     = OvolError(kOvolModuleNet, 0x0005),
    kOvolErrNetOutOfRange       = OvolError(kOvolModuleNet, 0x0006),
    kOvolErrNetStarted          = OvolError(kOvolModuleNet, 0x0008),
    kOvolErrNetNotStarted       = OvolError(kOvolModuleNet, 0x0009),
    kOvolErrNetNoOsSocket       = OvolError(kOvolModuleNet, 0x000A),
    kOvolErrNetInternal         = OvolError(kOvolModuleNet, 0x000B),
    kOvolErrNetWinsockStartup   = OvolError(kOvolModuleNet, 0x0400),
    // SocketCreate stores this for a type other than 1, 2, 17 or 18; it sets no Winsock number
    // then.
    kOvolErrNetSocketType       = OvolError(kOvolModuleNet, 0x080B),
    kOvolErrNetBadHandle        = OvolError(kOvolModuleNet, 0x1001),
    kOvolErrNetNoSocketObject   = OvolError(kOvolModuleNet, 0x1002),
    kOvolErrNetNotConnected     = OvolError(kOvolModuleNet, 0x1003),
    kOvolErrNetRingRead         = OvolError(kOvolModuleNet, 0x1011),
    kOvolErrNetNoMessageNode    = OvolError(kOvolModuleNet, 0x1012),
    kOvolErrNetRingFull         = OvolError(kOvolModuleNet, 0x1013),
    kOvolErrNetBadPrefix        = OvolError(kOvolModuleNet, 0x1014),
    kOvolErrNetClosedEarly      = OvolError(kOvolModuleNet, 0x1031),
    kOvolErrNetPeerClosed       = OvolError(kOvolModuleNet, 0x1032),
    kOvolErrNetNoWorker         = OvolError(kOvolModuleNet, 0x1401),
    kOvolErrNetOptionAtOpen     = OvolError(kOvolModuleNet, 0x2001),
    kOvolErrNetBindAtOpen       = OvolError(kOvolModuleNet, 0x2002),
    kOvolErrNetListen           = OvolError(kOvolModuleNet, 0x2004),
    kOvolErrNetConnect          = OvolError(kOvolModuleNet, 0x2005),
    kOvolErrNetSend             = OvolError(kOvolModuleNet, 0x2007),
    kOvolErrNetRecv             = OvolError(kOvolModuleNet, 0x2008),
    // One code for the system socket failures; the Winsock number that tells them apart travels as
    // the detail.
    kOvolErrNetWinsock          = OvolError(kOvolModuleNet, 0x2401),
    kOvolErrNetKeyBuffer        = OvolError(kOvolModuleNet, 0x3002),
    kOvolErrNetProtect          = OvolError(kOvolModuleNet, 0x3401),
    kOvolErrNetDecrypt          = OvolError(kOvolModuleNet, 0x3402),
    kOvolErrNetMac              = OvolError(kOvolModuleNet, 0x3403),
};
// clang-format on

using OvolAllocCallback = void* (*)(uint32_t alignment, uint32_t size);
using OvolFreeCallback = void (*)(void* pointer);
using OvolNotifyCallback = int (*)(uint32_t a, uint32_t b, uint32_t c);
using OvolPumpCallback = int (*)();

struct OvolStartupParams {
    // Alignment comes first, then size. A callback that forwards to _aligned_malloc must swap the
    // two, and its partner must then release with _aligned_free.
    OvolAllocCallback alloc = nullptr;
    OvolFreeCallback free = nullptr;
    uint32_t userA = 0;
    uint32_t userB = 0;
    // Wide enough to carry a pointer; on a 64-bit build the two 32-bit values above are not.
    uintptr_t userC = 0;
};

uint32_t ovolStartup(const OvolStartupParams* params);
uint32_t ovolCleanup();
bool ovolIsStarted();
uint32_t ovolRegisterModule(uint32_t moduleId, uintptr_t value, OvolNotifyCallback notify, OvolPumpCallback pump);
uint32_t ovolUnregisterModule(uint32_t moduleId);
bool ovolIsModuleRegistered(uint32_t moduleId);
void ovolPump();
uint32_t ovolNotifyModules(uint32_t a, uint32_t b, uint32_t c);
// alignment 16 in every call of the library; none for alignment or size 0. tag: the caller's name.
void* ovolAlloc(uint32_t alignment, uint32_t size, const char* tag);
// The tag names the function that frees, not the one that allocated: the socket table is allocated
// under "SocketStartup" and released by SocketCleanup under its own name.
void ovolFree(void* pointer, const char* tag);

// The error store. Code and detail are written only while the stored detail is 0, so the first
// failure with a system detail stays until the detail is taken. Safe from every library thread.
void ovolSetError(uint32_t code);
// The socket layer passes the Winsock number as detail, for example 10054 for a reset connection.
// Its accept, connect, send and receive calls keep would-block out of here, since a routine result
// stored first would hold the place against a real failure.
void ovolSetErrorDetail(uint32_t code, uint32_t detail);
void ovolForceError(uint32_t code, uint32_t detail);
uint32_t ovolGetError();
uint32_t ovolTakeError();
uint32_t ovolGetErrorDetail();
void ovolSetErrorDetailOnly(uint32_t detail);
uint32_t ovolTakeErrorDetail();
uint32_t ovolGetUserA();
uint32_t ovolGetUserB();
uintptr_t ovolGetUserC();
int ovolGetSetting();
void ovolSetSetting(int value);

// The stub device module (module 90): open and close become events 1 and 2 on the next pump.
using OvolDeviceCallback = int (*)(uint32_t eventType, uint32_t argument, uint32_t reserved);
struct OvolDeviceParams {
    OvolDeviceCallback callback = nullptr;
};
uint32_t ovolDeviceStartup(const OvolDeviceParams* params);
uint32_t ovolDeviceCleanup();
uint32_t ovolDeviceOpen(const void* unused);
uint32_t ovolDeviceClose();
bool ovolDeviceQuery();
OvolDeviceCallback ovolDeviceSetCallback(OvolDeviceCallback callback);
int ovolDeviceNotify(uint32_t eventType, uint32_t argument);
