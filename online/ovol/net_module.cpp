#include "online/ovol/net_module.h"

#include <cstring>
#include <new>

#include "host/net_socket.h"
#include "host/system_info.h"
#include "online/ovol/message_framing.h"
#include "online/ovol/net_internal.h"
#include "online/ovol/ovol_core.h"

namespace {

NetModule* s_net = nullptr;

constexpr int kPriorities[] = {-15, -2, -1, 0, 1, 2, 15};
constexpr uint32_t kBroadcast = 0xFFFFFFFFu;

uint16_t Swap16(uint16_t v)
{
    return uint16_t((v >> 8) | (v << 8));
}

uint32_t Fail(uint32_t code)
{
    ovolSetError(code);
    return code;
}

NetObject* ObjectOf(OvolNetHandle h)
{
    if (s_net == nullptr || h.index >= s_net->count || h.serial == 0) {
        return nullptr;
    }
    NetObject* o = &s_net->objects[h.index];
    return o->serial == h.serial ? o : nullptr;
}

void FreeObject(NetObject& o)
{
    s_net->lock.Enter();
    if (o.socketIndex >= 0) {
        SocketClose(o.socketIndex);
        o.socketIndex = -1;
    }
    NetReleaseObject(o);
    o.flags = 0;
    o.workerState = kWorkerNotStarted;
    o.workerError = 0;
    o.state = kNetStateFree;
    o.serial = 0;
    --s_net->inUse;
    s_net->lock.Leave();
}

// Undoes a failed open in reverse order.
void AbandonObject(NetObject& o, bool socketOpen)
{
    if (!socketOpen) {
        o.socketIndex = -1;
    }
    FreeObject(o);
}

uint32_t CheckParams(const OvolNetOpenParams& p)
{
    int type = int(p.typeFlags & kNetTypeMask);
    if (type != kSocketTypeUdp && type != kSocketTypeP2PDatagram && type != kSocketTypeTcp &&
        type != kSocketTypeP2PStream) {
        return Fail(kOvolErrNetOutOfRange);
    }
    bool framed = (p.typeFlags & kNetFraming) != 0;
    RingSizes rings = ComputeRingSizes(p.largestPayload, p.receiveSize, framed, type, uint8_t(p.securityFlags & 3));
    if ((type == kSocketTypeUdp && rings.send > kNetUdpSendLimit) ||
        (type == kSocketTypeP2PDatagram && rings.send > kNetP2PDatagramSendLimit)) {
        return Fail(kOvolErrNetOutOfRange);
    }
    // A size near the 32-bit limit would wrap the ring sizes.
    if (p.largestPayload > kMaxMessageLength || p.receiveSize > kMaxMessageLength) {
        return Fail(kOvolErrNetOutOfRange);
    }
    if ((p.securityFlags & kNetSecExtension) != 0) {
        return Fail(kOvolErrNetInvalidParam); // no socket extension is ever installed
    }
    return 0;
}

uint32_t OpenObject(NetObject& o, const OvolNetOpenParams& params)
{
    static const OvolNetAddress kZero;
    bool stream = (params.typeFlags & kNetStreamBit) != 0;
    o.openMode = stream && OvolNetCompareAddress(params.address, kZero) ? kOpenListen : kOpenConnect;
    o.socketIndex = -1;
    uint32_t rc = CheckParams(params);
    if (rc == 0) {
        rc = NetPrepareObject(o, params);
    }
    if (rc != 0) {
        return rc;
    }
    o.address = params.address;
    o.portId = params.portId;
    rc = NetOpenSocket(o, params, -1);
    if (rc != 0) {
        NetReleaseObject(o);
        return rc;
    }
    o.threadWait = params.threadWait;
    if (o.context != nullptr && o.openMode != kOpenListen) {
        o.context->sendInterval = params.sendInterval;
        o.context->idleInterval = params.idleInterval;
        o.context->silenceInterval = params.silenceInterval;
    }
    o.workerState = kWorkerNotStarted;
    o.state = kNetStateOpened;
    rc = NetStartWorker(o);
    if (rc != 0) {
        SocketClose(o.socketIndex);
        o.socketIndex = -1;
        NetReleaseObject(o);
        return rc;
    }
    o.state = kNetStateStarting;
    return 0;
}

// Checks shared by post, flush and receive, in their order. afterEnd: what arrived before the
// peer went away stays readable until the caller closes.
NetObject* ReadyObject(OvolNetHandle h, bool needData, const void* data, uint32_t* rc, bool afterEnd = false)
{
    NetObject* o = ObjectOf(h);
    if (o == nullptr) {
        *rc = Fail(kOvolErrNetBadHandle);
    } else if (needData && data == nullptr) {
        *rc = Fail(kOvolErrNetInvalidParam);
    } else if (o->openMode == kOpenListen) {
        *rc = Fail(kOvolErrNetListening);
    } else if (o->context == nullptr) {
        *rc = Fail(kOvolErrNetBadHandle);
    } else if (o->state != kNetStateReady && !(afterEnd && (o->flags & kObjCloseRequested) == 0 &&
                                               (o->state == kNetStateEnded || o->state == kNetStateClosing))) {
        *rc = Fail(kOvolErrNetNotConnected);
    } else {
        *rc = 0;
        return o;
    }
    return nullptr;
}

int Post(OvolNetHandle h, const void* data, uint32_t size, uint32_t type, const OvolNetAddress& to, uint16_t portId)
{
    uint32_t rc = 0;
    NetObject* o = ReadyObject(h, true, data, &rc);
    if (o == nullptr) {
        return -1;
    }
    bool framed = NetIsFramed(*o);
    uint32_t needed = 0;
    if (type == kNetMessageOrdinary) {
        needed = framed ? FramedSize(size) : size;
    } else if (type == kNetMessageTrailing && NetSocketType(*o) == kSocketTypeP2PDatagram) {
        needed = size;
    } else {
        Fail(kOvolErrNetInvalidParam);
        return -1;
    }
    if (needed == 0 || (NetIsDatagram(*o) && needed > o->context->largestPayload)) {
        Fail(kOvolErrNetOutOfRange);
        return -1;
    }
    NetNode* node = o->context->sendQueue.Allocate(needed);
    if (node == nullptr) {
        return -1;
    }
    node->address = to;
    node->portId = portId;
    node->messageType = type;
    if (framed && type == kNetMessageOrdinary) {
        EncodeFramed(node->data, needed, static_cast<const uint8_t*>(data), size);
    } else {
        std::memcpy(node->data, data, size);
    }
    node->filled = needed;
    node->state = kNodeReady;
    return int(size);
}

int Receive(OvolNetHandle h, void* buffer, uint32_t size, uint32_t mask, OvolNetAddress* address, uint16_t* portId)
{
    uint32_t rc = 0;
    NetObject* o = ReadyObject(h, true, buffer, &rc, true);
    if (o == nullptr) {
        return -1;
    }
    NetDrain(*o);
    NetContext& c = *o->context;
    o->lock.Enter();
    NetNode* node = c.receiveQueue.TakeReady(mask);
    if (node == nullptr) {
        o->lock.Leave();
        return 0;
    }
    uint32_t left = node->filled - node->readOffset;
    bool framed = NetIsFramed(*o);
    if (framed && size < left) {
        c.receiveQueue.PutBack(node); // stays first in line for a larger buffer
        o->lock.Leave();
        Fail(kOvolErrNetNoRoom);
        return -1;
    }
    uint32_t n = left < size ? left : size;
    std::memcpy(buffer, node->data + node->readOffset, n);
    if (address != nullptr) {
        *address = node->address;
    }
    if (portId != nullptr) {
        *portId = node->portId;
    }
    node->readOffset += n;
    bool keep = !framed && !NetIsDatagram(*o) && node->readOffset < node->filled;
    if (keep) {
        c.receiveQueue.PutBack(node); // the rest of the stream's bytes come next
    } else {
        c.receiveQueue.Free(node);
    }
    o->lock.Leave();
    return int(n);
}

void CloseAfterRefusal(NetObject& o)
{
    o.flags |= kObjCloseRequested | kObjNoEvents;
    o.mainFlags.Set(kFlagStop);
    o.state = kNetStateClosing;
    ovolSetError(kOvolErrNetEventRefused);
}

void PumpObject(NetObject& o)
{
    switch (o.state.load()) {
    case kNetStateOpened:
        if (o.workerState != kWorkerNotStarted) {
            o.state = kNetStateStarting;
        }
        break;
    case kNetStateStarting:
        switch (o.workerState.load()) {
        case kWorkerNotStarted:
            if (!NetWorkerRunning(o)) {
                o.state = kNetStateEndedEarly;
            }
            break;
        case kWorkerRunning: {
            bool accepted = o.openMode == kOpenAccepted;
            int r = 0;
            if (accepted) {
                OvolNetEvent e;
                e.handle = OvolNetHandle{o.listenSerial, o.listenIndex};
                e.newHandle = NetHandleOf(o);
                e.address = o.address;
                e.portId = o.portId;
                r = s_net->callback != nullptr ? s_net->callback(kNetEventAccepted, 0, &e) : 0;
            } else {
                r = NetRaise(kNetEventReady, 0, o, &o.address, o.portId, 0, nullptr);
            }
            if (r < 0) {
                CloseAfterRefusal(o);
            } else if (o.state == kNetStateStarting) { // the callback may have closed it
                if (o.context != nullptr) {
                    uint32_t now = host::GetTickCountMs();
                    o.context->lastActivity = now;
                    o.context->lastIdleEvent = now;
                    o.context->lastSend = 0;
                }
                o.state = kNetStateReady;
            }
            break;
        }
        case kWorkerConnecting:
        case kWorkerStopRequested:
            break;
        default:
            o.state = kNetStateEndedEarly;
            break;
        }
        break;
    case kNetStateReady:
        switch (o.workerState.load()) {
        case kWorkerConfirmed:
            NetDrain(o);
            break;
        case kWorkerRunning:
        case kWorkerStopRequested:
            break;
        default:
            NetDrain(o); // what arrived before the end stays readable
            o.state = (o.flags & kObjCloseRequested) != 0 ? kNetStateClosing : kNetStateEnded;
            break;
        }
        break;
    case kNetStateEndedEarly:
        if (NetWorkerRunning(o)) {
            break;
        }
        NetCloseThread(o);
        {
            int32_t result =
                (o.flags & kObjCloseRequested) != 0 ? int32_t(kOvolErrNetClosedEarly) : int32_t(o.workerError.load());
            if ((o.flags & kObjNoEvents) == 0) {
                NetRaise(kNetEventReady, result, o, &o.address, o.portId, 0, nullptr);
            }
        }
        FreeObject(o);
        return;
    case kNetStateEnded:
        if ((o.flags & (kObjCloseRequested | kObjEndReported)) == 0) {
            if ((o.flags & kObjNoEvents) == 0) {
                NetRaise(kNetEventEnded, int32_t(o.workerError.load()), o, &o.address, o.portId, 0, nullptr);
            }
            o.flags |= kObjEndReported;
        }
        o.state = kNetStateClosing;
        break;
    case kNetStateClosing:
        if (NetWorkerRunning(o) || (o.flags & kObjCloseRequested) == 0) {
            break;
        }
        NetCloseThread(o);
        if ((o.flags & kObjNoEvents) == 0) {
            NetRaise(kNetEventClosed, 0, o, &o.address, o.portId, 0, nullptr);
        }
        FreeObject(o);
        return;
    default:
        return;
    }
    uint8_t state = o.state;
    if (state >= kNetStateStarting && state <= kNetStateClosing && o.threadWait == 0 && NetWorkerRunning(o)) {
        NetWakeWorker(o);
    }
}

} // namespace

NetModule* NetModuleState()
{
    return s_net;
}

int NetSocketType(const NetObject& o)
{
    return int(o.typeFlags & kNetTypeMask);
}

bool NetIsDatagram(const NetObject& o)
{
    return (o.typeFlags & kNetStreamBit) == 0;
}

bool NetIsFramed(const NetObject& o)
{
    return (o.typeFlags & kNetFraming) != 0;
}

OvolNetHandle NetHandleOf(const NetObject& o)
{
    return {o.serial, uint16_t(&o - s_net->objects)};
}

int NetRaise(uint32_t type, int32_t result, const NetObject& o, const OvolNetAddress* address, uint16_t portId,
             uint32_t value, const NetObject* accepted)
{
    OvolNetCallback callback = s_net != nullptr ? s_net->callback : nullptr;
    if (callback == nullptr) {
        return 0;
    }
    OvolNetEvent e;
    e.handle = NetHandleOf(o);
    if (accepted != nullptr) {
        e.newHandle = NetHandleOf(*accepted);
    }
    if (address != nullptr) {
        e.address = *address;
    }
    e.portId = portId;
    e.value = value;
    int r = callback(type, result, &e);
    if (r < 0) {
        ovolSetError(kOvolErrNetEventRefused);
    }
    return r;
}

uint32_t ovolNetStartup(const OvolNetStartParams* params)
{
    uint32_t rc = ovolRegisterModule(kOvolModuleNet, 0, nullptr, &ovolNetPump);
    if (rc != 0) {
        return rc;
    }
    if (s_net != nullptr) {
        rc = kOvolErrNetStarted;
    } else if (params == nullptr || params->callback == nullptr || params->objectCount <= 0 ||
               params->objectCount > 0xFFFF) {
        rc = kOvolErrNetInvalidParam;
    } else {
        void* memory = ovolAlloc(16, sizeof(NetModule), "_ovolNetStartup");
        void* objects = ovolAlloc(16, uint32_t(sizeof(NetObject) * size_t(params->objectCount)), "_ovolNetStartup");
        host::EventHandle* timer = host::CreateEvent(false, false);
        if (memory == nullptr || objects == nullptr || timer == nullptr) {
            ovolFree(memory, "_ovolNetStartup");
            ovolFree(objects, "_ovolNetStartup");
            if (timer != nullptr) {
                host::CloseEvent(timer);
            }
            rc = kOvolErrNetNoMemory;
        } else {
            s_net = new (memory) NetModule{};
            s_net->callback = params->callback;
            s_net->count = params->objectCount;
            s_net->objects = static_cast<NetObject*>(objects);
            for (int i = 0; i < s_net->count; ++i) {
                new (&s_net->objects[i]) NetObject{};
                s_net->objects[i].socketIndex = -1;
                s_net->objects[i].lock.Initialize();
            }
            s_net->threadPriority = -1;
            for (int p : kPriorities) {
                if (p == params->threadPriority) {
                    s_net->threadPriority = p;
                }
            }
            s_net->timer = timer;
            s_net->lock.Initialize();
            if (SocketStartup() != 0) {
                for (int i = 0; i < s_net->count; ++i) {
                    s_net->objects[i].lock.Delete();
                }
                int code = SocketGetLastError();
                rc = code == host::kWsaEinprogress || code == 10091 || code == 10092 ? kOvolErrNetWinsockStartup
                                                                                     : kOvolErrNetWinsock;
                s_net->lock.Delete();
                host::CloseEvent(timer);
                ovolFree(objects, "_ovolNetCleanup");
                ovolFree(memory, "_ovolNetCleanup");
                s_net = nullptr;
            }
        }
    }
    if (rc != 0) {
        ovolSetError(rc);
        ovolUnregisterModule(kOvolModuleNet);
    }
    return rc;
}

uint32_t ovolNetCleanup()
{
    if (s_net == nullptr) {
        return Fail(kOvolErrNetNotStarted);
    }
    for (int i = 0; i < s_net->count; ++i) {
        NetObject& o = s_net->objects[i];
        if (o.state == kNetStateFree) {
            continue;
        }
        if (o.thread != nullptr) {
            // The worker reads its context to its end: wait for it before freeing.
            o.state = kNetStateStopped;
            o.mainFlags.Set(kFlagStop);
            NetWakeWorker(o);
            NetCloseThread(o);
        }
        if (o.socketIndex >= 0) {
            SocketClose(o.socketIndex);
            o.socketIndex = -1;
        }
        NetReleaseObject(o);
        o.state = kNetStateFree;
        o.serial = 0;
    }
    SocketCleanup();
    for (int i = 0; i < s_net->count; ++i) {
        s_net->objects[i].lock.Delete();
        s_net->objects[i].~NetObject();
    }
    host::CloseEvent(s_net->timer);
    s_net->lock.Delete();
    ovolFree(s_net->objects, "_ovolNetCleanup");
    s_net->~NetModule();
    ovolFree(s_net, "_ovolNetCleanup");
    s_net = nullptr;
    ovolUnregisterModule(kOvolModuleNet);
    return 0;
}

bool ovolNetIsStarted()
{
    return s_net != nullptr;
}

int ovolNetGetThreadPriority()
{
    return s_net != nullptr ? s_net->threadPriority : -1;
}

uint32_t ovolNetOpen(const OvolNetOpenParams* params, OvolNetHandle* handle)
{
    if (handle != nullptr) {
        *handle = OvolNetHandle{};
    }
    if (s_net == nullptr) {
        return Fail(kOvolErrNetNotStarted);
    }
    if (params == nullptr || handle == nullptr) {
        return Fail(kOvolErrNetInvalidParam);
    }
    s_net->lock.Enter();
    NetObject* o = nullptr;
    for (int i = 0; i < s_net->count && o == nullptr; ++i) {
        if (s_net->objects[i].state == kNetStateFree && s_net->objects[i].serial == 0) {
            o = &s_net->objects[i];
        }
    }
    if (o == nullptr) {
        s_net->lock.Leave();
        return Fail(kOvolErrNetNoSocketObject);
    }
    s_net->serialCounter = uint16_t(s_net->serialCounter >= 0xFFFE ? 1 : s_net->serialCounter + 1);
    o->serial = s_net->serialCounter;
    ++s_net->inUse;
    *handle = NetHandleOf(*o);
    o->userValue = -1;
    o->flags = 0;
    o->workerError = 0;
    uint32_t rc = OpenObject(*o, *params);
    if (rc != 0) {
        o->socketIndex = -1;
        AbandonObject(*o, false);
        *handle = OvolNetHandle{};
    }
    s_net->lock.Leave();
    return rc;
}

uint32_t ovolNetClose(OvolNetHandle handle)
{
    NetObject* o = ObjectOf(handle);
    if (o == nullptr) {
        return Fail(kOvolErrNetBadHandle);
    }
    if ((o->flags & kObjCloseRequested) != 0) {
        return Fail(kOvolErrNetListening);
    }
    o->flags |= kObjCloseRequested;
    if (o->thread != nullptr && host::GetCurrentThreadId() == o->threadId) {
        o->workerState = kWorkerStopRequested;
    } else if (NetWorkerRunning(*o)) {
        o->lock.Enter();
        o->mainFlags.Set(kFlagStop);
        o->lock.Leave();
    }
    uint8_t s = o->state;
    if (s == kNetStateOpened || s == kNetStateStarting) {
        o->state = kNetStateEndedEarly;
    } else if (s == kNetStateReady || s == kNetStateEnded) {
        o->state = kNetStateClosing;
    }
    return 0;
}

int ovolNetPost(OvolNetHandle handle, const void* data, uint32_t size, uint32_t messageType)
{
    NetObject* o = ObjectOf(handle);
    OvolNetAddress to = o != nullptr ? o->address : OvolNetAddress{};
    return Post(handle, data, size, messageType, to, o != nullptr ? o->portId : 0);
}

int ovolNetPostTo(OvolNetHandle handle, const void* data, uint32_t size, uint32_t messageType,
                  const OvolNetAddress& address, uint16_t portId)
{
    return Post(handle, data, size, messageType, address, portId);
}

uint32_t ovolNetFlush(OvolNetHandle handle)
{
    NetObject* o = ObjectOf(handle);
    if (o == nullptr) {
        return Fail(kOvolErrNetBadHandle);
    }
    if (o->openMode == kOpenListen) {
        return 0;
    }
    uint32_t rc = 0;
    o = ReadyObject(handle, false, nullptr, &rc);
    if (o == nullptr) {
        return rc;
    }
    NetDrain(*o);
    NetContext& c = *o->context;
    o->lock.Enter();
    for (;;) {
        while (c.sendRequests.Full()) {
            o->mainFlags.Set(kFlagSend);
            NetWakeWorker(*o);
            o->lock.Leave();
            host::Sleep(10);
            NetDrain(*o);
            o->lock.Enter();
            if (o->workerState == kWorkerEnded) {
                o->lock.Leave();
                return Fail(kOvolErrNetNotConnected);
            }
        }
        NetNode* node = c.sendQueue.TakeReady(0xFFFFFFFFu);
        if (node == nullptr) {
            break;
        }
        c.sendRequests.Push(node);
    }
    o->mainFlags.Set(kFlagSend);
    o->lock.Leave();
    return 0;
}

int ovolNetSend(OvolNetHandle handle, const void* data, uint32_t size, uint32_t messageType)
{
    NetObject* o = ObjectOf(handle);
    OvolNetAddress to = o != nullptr ? o->address : OvolNetAddress{};
    static const OvolNetAddress kZero;
    if (OvolNetCompareAddress(to, kZero)) {
        to.publicAddress = kBroadcast;
    }
    int n = Post(handle, data, size, messageType, to, o != nullptr ? o->portId : 0);
    if (n < 0 || ovolNetFlush(handle) != 0) {
        return -1;
    }
    return n;
}

int ovolNetSendTo(OvolNetHandle handle, const void* data, uint32_t size, uint32_t messageType,
                  const OvolNetAddress& address, uint16_t portId)
{
    int n = Post(handle, data, size, messageType, address, portId);
    if (n < 0 || ovolNetFlush(handle) != 0) {
        return -1;
    }
    return n;
}

int ovolNetRecv(OvolNetHandle handle, void* buffer, uint32_t size, uint32_t typeMask)
{
    return Receive(handle, buffer, size, typeMask, nullptr, nullptr);
}

int ovolNetRecvFrom(OvolNetHandle handle, void* buffer, uint32_t size, uint32_t typeMask, OvolNetAddress* address,
                    uint16_t* portId)
{
    return Receive(handle, buffer, size, typeMask, address, portId);
}

uint32_t ovolNetGetLocalAddress(OvolNetHandle handle, OvolNetAddress* address, uint16_t* portId)
{
    NetObject* o = ObjectOf(handle);
    if (o == nullptr || o->socketIndex < 0) {
        return Fail(kOvolErrNetBadHandle);
    }
    if (SocketGetLocalAddress(o->socketIndex, address, portId) != 0) {
        return Fail(kOvolErrNetWinsock);
    }
    return 0;
}

uint32_t ovolNetGetPeerAddress(OvolNetHandle handle, OvolNetAddress* address, uint16_t* portId)
{
    NetObject* o = ObjectOf(handle);
    if (o == nullptr || o->socketIndex < 0) {
        return Fail(kOvolErrNetBadHandle);
    }
    if (SocketGetPeerAddress(o->socketIndex, address, portId) != 0) {
        return Fail(kOvolErrNetWinsock);
    }
    return 0;
}

uint32_t ovolNetGetSelfAddress(OvolNetAddress* address, uint16_t* portId)
{
    if (SocketGetLocalAddress(-1, address, portId) != 0) {
        return Fail(kOvolErrNetWinsock);
    }
    return 0;
}

bool ovolNetIsSameAddress(const OvolNetAddress& a, const OvolNetAddress& b)
{
    return OvolNetCompareAddress(a, b);
}

void ovolNetSockaddrToAddress(uint32_t ipv4, uint16_t port, OvolNetAddress* address, uint16_t* portId)
{
    if (address != nullptr) {
        *address = OvolNetAddress{};
        if (ipv4 != 0) {
            address->publicAddress = ipv4;
            address->publicPort = Swap16(kP2PUdpPort);
        }
    }
    if (portId != nullptr) {
        *portId = port;
    }
}

void ovolNetAddressToSockaddr(uint32_t ipv4, uint16_t port, uint32_t* outIpv4, uint16_t* outPort)
{
    if (outIpv4 != nullptr) {
        *outIpv4 = ipv4;
    }
    if (outPort != nullptr) {
        *outPort = port;
    }
}

void ovolNetPortIdToInt(uint16_t portId, int* value)
{
    if (value != nullptr) {
        *value = Swap16(portId);
    }
}

void ovolNetIntToPortId(int value, uint16_t* portId)
{
    if (portId != nullptr) {
        *portId = Swap16(uint16_t(value));
    }
}

int ovolNetGetState(OvolNetHandle handle)
{
    NetObject* o = ObjectOf(handle);
    return o != nullptr ? o->state.load() : 0;
}

bool ovolNetIsConnected(OvolNetHandle handle)
{
    return ovolNetGetState(handle) == kNetStateReady;
}

OvolNetCallback ovolNetSetCallback(OvolNetCallback callback)
{
    if (s_net == nullptr) {
        return nullptr;
    }
    OvolNetCallback previous = s_net->callback;
    s_net->callback = callback;
    return previous;
}

int ovolNetPump()
{
    if (s_net == nullptr) {
        return 0;
    }
    for (int i = 0; i < s_net->count; ++i) {
        s_net->lock.Enter();
        NetObject& o = s_net->objects[i];
        if (o.state != kNetStateFree) {
            PumpObject(o);
        }
        s_net->lock.Leave();
    }
    return 0;
}

int NetFreeSendPoolBytes(OvolNetHandle handle)
{
    NetObject* o = ObjectOf(handle);
    if (o == nullptr || o->context == nullptr || o->openMode == kOpenListen) {
        return -1;
    }
    NetDrain(*o);
    return int(o->context->sendPool.FreeBytes());
}

bool NetWorkerParked(OvolNetHandle handle)
{
    NetObject* o = ObjectOf(handle);
    return o != nullptr && o->threadWait == 0 && o->wakeFlags.Parked();
}
