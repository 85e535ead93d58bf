#pragma once

#include <cstddef>
#include <cstdint>

#include "online/ovol/ovol_socket.h"

// The net module (module 40): a fixed table of socket objects named by handles, each with a worker
// thread that moves whole messages between its queues and the socket layer. The caller sends and
// receives on the window thread; ovolNetPump, run by the library pump once a frame, advances the
// objects and reports their events to one callback.

struct OvolNetHandle {
    uint16_t serial = 0;
    uint16_t index = 0xFFFF;
};

// Type flags: bits 0-4 the socket type, 0x80 message framing.
constexpr uint32_t kNetTypeMask = 0x1F, kNetStreamBit = 0x10, kNetFraming = 0x80;
// Security flags.
constexpr uint32_t kNetSecMac = 0x01, kNetSecEncrypt = 0x02, kNetSecExtension = 0x04, kNetSecNoDelay = 0x08;
// Message types.
constexpr uint32_t kNetMessageOrdinary = 1, kNetMessageTrailing = 4;

struct OvolNetOpenParams {
    OvolNetAddress address; // stream: the peer, or all zero to listen; datagram: unused
    uint16_t portId = 0;    // network order
    uint32_t typeFlags = 0;
    uint32_t largestPayload = 0;
    uint32_t receiveSize = 0;
    uint32_t workBufferSize = 0; // 0: computed from the sizes and the open mode
    uint32_t threadWait = 0;     // ms; 0: the worker runs when the pump wakes it
    uint32_t sendInterval = 0;
    uint32_t idleInterval = 0;
    uint32_t silenceInterval = 0;
    uint32_t securityFlags = 0;
};

// clang-format off
enum : uint32_t {
    kNetEventReady     = 1, // result 0, or the failure of an object that never became ready
    kNetEventClosed    = 2, // a close the caller asked for has finished
    kNetEventSending   = 3, // worker thread: a send to address and port id follows
    kNetEventReceived  = 4, // value: the message type
    kNetEventHeldSend  = 5, // worker thread
    kNetEventIdle      = 6, // worker thread
    kNetEventSilence   = 7, // worker thread
    kNetEventAccepted  = 8, // handle: the listening object; newHandle: the accepted one
    kNetEventEnded     = 9, // result: the worker's error
};
// clang-format on

struct OvolNetEvent {
    OvolNetHandle handle;
    OvolNetHandle newHandle;
    OvolNetAddress address;
    uint16_t portId = 0;
    uint32_t value = 0;
};

// A result below 0 means the event could not be delivered.
using OvolNetCallback = int (*)(uint32_t eventType, int32_t result, const OvolNetEvent* event);

struct OvolNetStartParams {
    OvolNetCallback callback = nullptr;
    int objectCount = 0;
    int threadPriority = 0; // -15, -2, -1, 0, 1, 2 or 15; anything else is kept as -1
};

// Needs ovolStartup. Registers module 40 and starts the socket layer.
uint32_t ovolNetStartup(const OvolNetStartParams* params);
// Ends every worker, frees every object, stops the socket layer and unregisters module 40.
uint32_t ovolNetCleanup();
bool ovolNetIsStarted();
int ovolNetGetThreadPriority();

uint32_t ovolNetOpen(const OvolNetOpenParams* params, OvolNetHandle* handle);
uint32_t ovolNetClose(OvolNetHandle handle);
// Queue one message (size answered, or -1 with the error recorded).
int ovolNetPost(OvolNetHandle handle, const void* data, uint32_t size, uint32_t messageType);
int ovolNetPostTo(OvolNetHandle handle, const void* data, uint32_t size, uint32_t messageType,
                  const OvolNetAddress& address, uint16_t portId);
uint32_t ovolNetFlush(OvolNetHandle handle);
int ovolNetSend(OvolNetHandle handle, const void* data, uint32_t size, uint32_t messageType);
int ovolNetSendTo(OvolNetHandle handle, const void* data, uint32_t size, uint32_t messageType,
                  const OvolNetAddress& address, uint16_t portId);
// Bytes copied, 0 when nothing waits, -1 on failure (a framed message longer than the buffer
// stays first in line: 0x80280004).
int ovolNetRecv(OvolNetHandle handle, void* buffer, uint32_t size, uint32_t typeMask);
int ovolNetRecvFrom(OvolNetHandle handle, void* buffer, uint32_t size, uint32_t typeMask, OvolNetAddress* address,
                    uint16_t* portId);
uint32_t ovolNetGetLocalAddress(OvolNetHandle handle, OvolNetAddress* address, uint16_t* portId);
uint32_t ovolNetGetPeerAddress(OvolNetHandle handle, OvolNetAddress* address, uint16_t* portId);
uint32_t ovolNetGetSelfAddress(OvolNetAddress* address, uint16_t* portId);
bool ovolNetIsSameAddress(const OvolNetAddress& a, const OvolNetAddress& b);
// IPv4 socket address parts in network order.
void ovolNetSockaddrToAddress(uint32_t ipv4, uint16_t port, OvolNetAddress* address, uint16_t* portId);
void ovolNetAddressToSockaddr(uint32_t ipv4, uint16_t port, uint32_t* outIpv4, uint16_t* outPort);
void ovolNetPortIdToInt(uint16_t portId, int* value);
void ovolNetIntToPortId(int value, uint16_t* portId);
int ovolNetGetState(OvolNetHandle handle);
bool ovolNetIsConnected(OvolNetHandle handle);
OvolNetCallback ovolNetSetCallback(OvolNetCallback callback);
int ovolNetPump();

// Object states.
enum : uint8_t {
    kNetStateFree = 0,
    kNetStateOpened = 1,
    kNetStateStarting = 2,
    kNetStateReady = 3,
    kNetStateEndedEarly = 4,
    kNetStateEnded = 5,
    kNetStateClosing = 6,
    kNetStateStopped = 7,
};

// Tests: the work-buffer size an object opened with params would get, and the free bytes of an
// object's send pool (-1 for a bad handle).
uint32_t NetDefaultWorkBufferSize(const OvolNetOpenParams& params, int openMode);
int NetFreeSendPoolBytes(OvolNetHandle handle);
// Tests: whether the object's worker sleeps until the pump wakes it (false for a bad handle).
bool NetWorkerParked(OvolNetHandle handle);
