// The socket workers of the net module: each object's work buffer and context, its thread, the
// datagram, stream and listening loops, and the caller's drain of what the worker hands back.
#include <cstring>
#include <new>

#include "host/bytes.h"
#include "host/net_socket.h"
#include "host/system_info.h"
#include "online/ovol/message_framing.h"
#include "online/ovol/net_internal.h"
#include "online/ovol/ovol_core.h"

namespace {

constexpr uint32_t kWorkBufferLimit = 16u << 20; // a larger request is refused, not attempted

uint32_t Round16(uint32_t n)
{
    return (n + 15) & ~15u;
}

void* Carve(NetObject& o, uint32_t bytes, uint32_t* rc)
{
    uint32_t need = Round16(bytes);
    if (*rc != 0 || need > o.workSize - o.workNext) {
        if (*rc == 0) {
            ovolSetError(kOvolErrNetNoMemory);
            *rc = kOvolErrNetNoMemory;
        }
        return nullptr;
    }
    void* p = o.workBuffer + o.workNext;
    o.workNext += need;
    return p;
}

bool Expired(uint32_t since, uint32_t interval, uint32_t now)
{
    return now - since >= interval;
}

int RaiseFromWorker(uint32_t type, NetObject& o, const OvolNetAddress* address, uint16_t portId)
{
    return NetRaise(type, 0, o, address, portId, 0, nullptr);
}

// The send ring's unsent bytes go out (operation 9); answers 0 or the error.
uint32_t SendRing(NetObject& o)
{
    NetContext& c = *o.context;
    NetByteRing& r = c.sendRing;
    if (r.write == r.read) {
        return 0;
    }
    RaiseFromWorker(kNetEventSending, o, &o.address, o.portId);
    int n = SocketSend(o.socketIndex, r.start + r.read, int(r.write - r.read));
    if (n < 0) {
        ovolSetError(kOvolErrNetSend);
        return kOvolErrNetSend;
    }
    r.read += uint32_t(n);
    if (n > 0) {
        uint32_t now = host::GetTickCountMs();
        c.lastActivity = now;
        c.lastSend = now;
        c.heldSend = false;
    }
    if (r.read == r.write) {
        r.read = r.write = 0;
    }
    return 0;
}

uint32_t FlushStream(NetObject& o)
{
    NetContext& c = *o.context;
    NetByteRing& r = c.sendRing;
    if (r.write != r.read) {
        uint32_t rc = SendRing(o);
        if (rc != 0 || r.write != r.read) {
            return rc;
        }
    }
    r.read = r.write = 0;
    bool moved = false;
    while (!c.sent.Full()) {
        NetNode* node = c.partialSend;
        if (node == nullptr && !c.sendRequests.Pop(&node)) {
            break;
        }
        uint32_t offset = c.partialSend != nullptr ? c.partialSendOffset : 0;
        uint32_t left = node->filled - offset;
        uint32_t room = r.size - r.write;
        uint32_t take = left < room ? left : room;
        std::memcpy(r.start + r.write, node->data + offset, take);
        r.write += take;
        if (take < left) {
            c.partialSend = node; // continued once the ring has gone out
            c.partialSendOffset = offset + take;
            break;
        }
        c.partialSend = nullptr;
        c.sent.Push(node);
        moved = true;
    }
    uint32_t rc = SendRing(o);
    if (moved) {
        o.notifyFlags.Set(kFlagSend);
    }
    return rc;
}

uint32_t SendPendingDatagram(NetObject& o)
{
    NetContext& c = *o.context;
    NetByteRing& r = c.sendRing;
    bool p2p = NetSocketType(o) == kSocketTypeP2PDatagram;
    if (c.heldTrailing != nullptr) {
        std::memcpy(r.start + r.write, c.heldTrailing->data, c.heldTrailing->filled);
        r.write += c.heldTrailing->filled;
        c.sent.Push(c.heldTrailing);
        c.heldTrailing = nullptr;
    }
    if (p2p) {
        host::WriteBE16(r.start, c.pendingCountBytes);
    }
    RaiseFromWorker(kNetEventSending, o, &c.pendingAddress, c.pendingPortId);
    int n = SocketSendTo(o.socketIndex, r.start, int(r.write), &c.pendingAddress, c.pendingPortId);
    c.pendingDatagram = false;
    r.read = r.write = 0;
    if (n < 0) {
        ovolSetError(kOvolErrNetSend);
        return kOvolErrNetSend;
    }
    uint32_t now = host::GetTickCountMs();
    c.lastActivity = now;
    c.lastSend = now;
    c.heldSend = false;
    return 0;
}

void StartDatagram(NetContext& c, const NetNode& node, bool p2p)
{
    c.pendingDatagram = true;
    c.pendingAddress = node.address;
    c.pendingPortId = node.portId;
    c.pendingCountBytes = 0;
    c.sendRing.read = 0;
    c.sendRing.write = p2p ? 2 : 0;
}

uint32_t FlushDatagram(NetObject& o)
{
    NetContext& c = *o.context;
    bool p2p = NetSocketType(o) == kSocketTypeP2PDatagram;
    bool framed = NetIsFramed(o);
    bool moved = false;
    uint32_t rc = 0;
    NetNode* node = nullptr;
    while (rc == 0 && c.sent.Count() < kNetRingEntries - 1 && c.sendRequests.Pop(&node)) {
        moved = true;
        bool same = c.pendingDatagram && node->portId == c.pendingPortId &&
                    OvolNetCompareAddress(node->address, c.pendingAddress);
        if (!same && c.pendingDatagram) {
            rc = SendPendingDatagram(o);
        }
        if (!c.pendingDatagram) {
            StartDatagram(c, *node, p2p);
        }
        uint32_t held = c.heldTrailing != nullptr ? c.heldTrailing->filled : 0;
        if (node->messageType == kNetMessageTrailing) {
            if (c.heldTrailing != nullptr || c.sendRing.write + node->filled > c.datagramCapacity) {
                rc = rc != 0 ? rc : SendPendingDatagram(o);
                StartDatagram(c, *node, p2p);
            }
            c.heldTrailing = node; // one a datagram, and last
            continue;
        }
        bool fits = c.sendRing.write + node->filled + held <= c.datagramCapacity;
        bool another = c.pendingCountBytes > 0 && !framed;
        if (!fits || another) {
            NetNode* keep = c.heldTrailing;
            c.heldTrailing = nullptr;
            rc = rc != 0 ? rc : SendPendingDatagram(o);
            StartDatagram(c, *node, p2p);
            c.heldTrailing = keep;
        }
        std::memcpy(c.sendRing.start + c.sendRing.write, node->data, node->filled);
        c.sendRing.write += node->filled;
        c.pendingCountBytes += node->filled;
        c.sent.Push(node);
    }
    if (rc == 0 && c.pendingDatagram) {
        rc = SendPendingDatagram(o);
    }
    if (moved) {
        o.notifyFlags.Set(kFlagSend);
    }
    return rc;
}

uint32_t Flush(NetObject& o)
{
    return NetIsDatagram(o) ? FlushDatagram(o) : FlushStream(o);
}

bool PushDescriptor(NetObject& o, uint32_t offset, uint32_t length, uint32_t capacity, const OvolNetAddress& from,
                    uint16_t portId, uint8_t type)
{
    NetContext& c = *o.context;
    NetReceivedDesc d{offset, length, capacity, from, portId, type};
    if (!c.received.Push(d)) {
        return false;
    }
    ++c.outstanding;
    return true;
}

// Cuts the received bytes not yet described into message descriptors, until the received ring
// is full; the rest is cut after the caller has taken some.
uint32_t UnframeStream(NetObject& o)
{
    NetContext& c = *o.context;
    const uint8_t* bytes = c.receiveRing.start;
    uint32_t end = c.receiveRing.write;
    uint32_t limit = c.largestPayload > c.receiveSize ? c.largestPayload : c.receiveSize;
    while (c.parsed < end && !c.received.Full()) {
        if (!c.inBody) {
            c.prefixBytes[c.prefixCount++] = bytes[c.parsed++];
            uint32_t prefixLength = 0, length = 0;
            int r = ReadPrefix(c.prefixBytes, c.prefixCount, &prefixLength, &length);
            if (r < 0 || (r > 0 && length > limit)) {
                ovolSetError(kOvolErrNetBadPrefix); // a peer cannot make us hold more than we took
                return kOvolErrNetBadPrefix;
            }
            if (r == 0) {
                continue;
            }
            c.prefixCount = 0;
            c.bodyLength = c.bodyLeft = length;
            c.inBody = length != 0;
            if (length == 0) {
                PushDescriptor(o, c.parsed, 0, 0, o.address, o.portId, kNetMessageOrdinary);
            }
            continue;
        }
        uint32_t take = end - c.parsed < c.bodyLeft ? end - c.parsed : c.bodyLeft;
        PushDescriptor(o, c.parsed, take, c.bodyLength, o.address, o.portId, kNetMessageOrdinary);
        c.parsed += take;
        c.bodyLeft -= take;
        c.inBody = c.bodyLeft != 0;
    }
    return 0;
}

void ReleaseConsumed(NetContext& c)
{
    uint32_t n = 0;
    while (c.consumed.Pop(&n)) {
        c.outstanding -= int(n);
    }
    if (c.outstanding <= 0) {
        c.outstanding = 0;
    }
}

// Every described byte was copied out and nothing waits to be cut: the ring starts again.
void ResetReceiveRingWhenIdle(NetContext& c)
{
    if (c.outstanding == 0 && c.parsed == c.receiveRing.write && !c.unpacking) {
        c.receiveRing.read = c.receiveRing.write = c.parsed = 0;
    }
}

uint32_t ReceiveStream(NetObject& o)
{
    NetContext& c = *o.context;
    NetByteRing& r = c.receiveRing;
    int before = c.received.Count();
    uint32_t rc = NetIsFramed(o) ? UnframeStream(o) : 0;
    while (rc == 0 && !c.received.Full() && c.parsed == r.write) {
        ResetReceiveRingWhenIdle(c);
        uint32_t room = r.size - r.write;
        if (room == 0) {
            break;
        }
        int n = SocketRecv(o.socketIndex, r.start + r.write, int(room));
        if (n == 0) {
            break;
        }
        if (n == -1 && SocketGetLastError() != host::kWsaEconnreset) {
            if (c.outstanding == 0 && c.received.Count() == before) {
                rc = kOvolErrNetPeerClosed; // only once every byte was taken
                ovolSetError(rc);
            }
            break;
        }
        if (n < 0) {
            rc = kOvolErrNetRecv;
            ovolSetError(rc);
            break;
        }
        c.lastActivity = host::GetTickCountMs();
        r.write += uint32_t(n);
        if (NetIsFramed(o)) {
            rc = UnframeStream(o);
        } else {
            PushDescriptor(o, c.parsed, uint32_t(n), uint32_t(n), o.address, o.portId, kNetMessageOrdinary);
            c.parsed = r.write;
        }
    }
    if (c.received.Count() != before) {
        o.notifyFlags.Set(kFlagReceive);
    }
    return rc;
}

// Descriptors for the messages of the datagram being unpacked, until the received ring is full.
uint32_t UnpackDatagram(NetObject& o)
{
    NetContext& c = *o.context;
    const uint8_t* p = c.receiveRing.start + c.unpackAt;
    bool framed = NetIsFramed(o);
    while (c.unpackPos < c.unpackOrdinaryEnd && !c.received.Full()) {
        if (!framed) {
            uint32_t n = c.unpackOrdinaryEnd - c.unpackPos;
            PushDescriptor(o, c.unpackAt + c.unpackPos, n, n, c.unpackFrom, c.unpackPortId, kNetMessageOrdinary);
            c.unpackPos = c.unpackOrdinaryEnd;
            break;
        }
        uint32_t left = c.unpackOrdinaryEnd - c.unpackPos;
        uint32_t prefixLength = 0, length = 0;
        if (ReadPrefix(p + c.unpackPos, left, &prefixLength, &length) != 1 || length > left - prefixLength) {
            c.unpacking = false;
            c.parsed = c.receiveRing.write;
            ovolSetError(kOvolErrNetBadPrefix);
            return kOvolErrNetBadPrefix; // a length past the datagram
        }
        PushDescriptor(o, c.unpackAt + c.unpackPos + prefixLength, length, length, c.unpackFrom, c.unpackPortId,
                       kNetMessageOrdinary);
        c.unpackPos += prefixLength + length;
    }
    if (c.unpackPos < c.unpackOrdinaryEnd) {
        return 0;
    }
    if (c.unpackPos < c.unpackCount) {
        if (c.received.Full()) {
            return 0;
        }
        uint32_t n = c.unpackCount - c.unpackPos;
        PushDescriptor(o, c.unpackAt + c.unpackPos, n, n, c.unpackFrom, c.unpackPortId, kNetMessageTrailing);
    }
    c.unpacking = false;
    c.parsed = c.receiveRing.write;
    return 0;
}

uint32_t ReceiveDatagram(NetObject& o)
{
    NetContext& c = *o.context;
    NetByteRing& r = c.receiveRing;
    int before = c.received.Count();
    bool p2p = NetSocketType(o) == kSocketTypeP2PDatagram;
    uint32_t rc = c.unpacking ? UnpackDatagram(o) : 0;
    while (rc == 0 && !c.unpacking && !c.received.Full()) {
        ResetReceiveRingWhenIdle(c);
        uint32_t at = (r.write + kNetReceiveRecord + 3) & ~3u; // the payload starts 4-byte aligned
        if (at + c.receiveSize > r.size) {
            o.notifyFlags.Set(kFlagReceive);
            break;
        }
        OvolNetAddress from;
        uint16_t portId = 0;
        int n = SocketRecvFrom(o.socketIndex, r.start + at, int(c.receiveSize), &from, &portId);
        if (n == 0) {
            break;
        }
        if (n < 0) {
            rc = kOvolErrNetRecv;
            ovolSetError(rc);
            break;
        }
        uint8_t* record = r.start + r.write;
        host::WriteLE32(record, uint32_t(n));
        std::memcpy(record + 4, &from.publicAddress, 4);
        std::memcpy(record + 8, &from.privateAddress, 4);
        std::memcpy(record + 12, &from.publicPort, 2);
        std::memcpy(record + 14, &from.privatePort, 2);
        std::memcpy(record + 16, &portId, 2);
        r.write = at + uint32_t(n);
        c.lastActivity = host::GetTickCountMs();
        uint32_t ordinary = uint32_t(n);
        uint32_t pos = 0;
        if (p2p) {
            if (n < 2 || host::ReadBE16(r.start + at) > uint32_t(n) - 2) {
                ovolSetError(kOvolErrNetBadPrefix);
                rc = kOvolErrNetBadPrefix;
                break;
            }
            ordinary = host::ReadBE16(r.start + at);
            pos = 2;
        }
        c.unpacking = true;
        c.unpackAt = at;
        c.unpackCount = uint32_t(n);
        c.unpackPos = pos;
        c.unpackOrdinaryEnd = pos + ordinary;
        c.unpackFrom = from;
        c.unpackPortId = portId;
        rc = UnpackDatagram(o);
    }
    if (c.received.Count() != before) {
        o.notifyFlags.Set(kFlagReceive);
    }
    return rc;
}

uint32_t ReceivePump(NetObject& o)
{
    return NetIsDatagram(o) ? ReceiveDatagram(o) : ReceiveStream(o);
}

uint32_t ConnectCheck(NetObject& o)
{
    SocketIndexSet w, e;
    w.count = 1;
    w.indexes[0] = o.socketIndex;
    int r = SocketSelect(&w, &e, 0);
    if (r < 0) {
        ovolSetError(kOvolErrNetConnect);
        return kOvolErrNetConnect;
    }
    if (e.count > 0) {
        // The connect failed: its reason goes with the error.
        ovolSetErrorDetail(kOvolErrNetWinsock, uint32_t(SocketGetError(o.socketIndex)));
        return kOvolErrNetWinsock;
    }
    if (w.count > 0) {
        o.workerState = kWorkerRunning;
    }
    return 0;
}

// Step 3.3: the pump's confirmation, and the module's stop.
bool FollowObjectState(NetObject& o)
{
    if (o.workerState == kWorkerRunning && o.state == kNetStateReady) {
        o.workerState = kWorkerConfirmed;
    }
    if (o.state == kNetStateStopped) {
        o.workerState = kWorkerEnded;
        return false;
    }
    return true;
}

uint32_t StreamOrDatagramStep(NetObject& o)
{
    NetContext& c = *o.context;
    if (o.threadWait == 0) {
        o.wakeFlags.Wait(-1);
    }
    if (o.workerState == kWorkerConnecting) {
        uint32_t rc = ConnectCheck(o);
        if (rc != 0) {
            return rc;
        }
    }
    if (!FollowObjectState(o)) {
        return 0;
    }
    bool confirmed = o.workerState == kWorkerConfirmed;
    for (;;) {
        uint32_t bit = o.mainFlags.Wait(0);
        if (bit == kFlagFailed) {
            o.workerState = kWorkerEnded;
            return o.workerError != 0 ? 0u : uint32_t(kOvolErrNetSocketType);
        }
        if (bit == kFlagTimeout) {
            if (confirmed) {
                uint32_t rc = ReceivePump(o);
                if (rc != 0) {
                    return rc;
                }
            }
            break;
        }
        if (bit == kFlagReceive && confirmed) {
            ReleaseConsumed(c);
        } else if (bit == kFlagSend && confirmed) {
            uint32_t now = host::GetTickCountMs();
            if (c.sendInterval == 0 || Expired(c.lastSend, c.sendInterval, now)) {
                uint32_t rc = Flush(o);
                if (rc != 0) {
                    return rc;
                }
            } else {
                RaiseFromWorker(kNetEventHeldSend, o, &o.address, o.portId);
                c.heldSend = true;
            }
        } else if (bit == kFlagStop) {
            // What was handed over before the close still goes out; requests exist only once
            // the object was ready.
            if (c.sendRequests.Count() > 0 || c.partialSend != nullptr) {
                Flush(o);
            }
            o.workerState = kWorkerEnded;
            break;
        }
    }
    if (o.workerState != kWorkerConfirmed) {
        return 0;
    }
    uint32_t now = host::GetTickCountMs();
    // What one flush could not hand to the socket goes on the next step.
    bool leftover = c.partialSend != nullptr || c.sendRequests.Count() > 0 ||
                    (!NetIsDatagram(o) && c.sendRing.write != c.sendRing.read);
    if ((c.heldSend || leftover) && Expired(c.lastSend, c.sendInterval, now)) {
        uint32_t rc = Flush(o);
        if (rc != 0) {
            return rc;
        }
    }
    if (c.idleInterval != 0 && Expired(c.lastSend, c.idleInterval, now) &&
        Expired(c.lastIdleEvent, c.idleInterval, now)) {
        c.lastIdleEvent = now;
        if (RaiseFromWorker(kNetEventIdle, o, &o.address, o.portId) < 0) {
            return kOvolErrNetEventRefused;
        }
    }
    if (c.silenceInterval != 0 && Expired(c.lastActivity, c.silenceInterval, now)) {
        c.lastActivity = now;
        if (RaiseFromWorker(kNetEventSilence, o, &o.address, o.portId) < 0) {
            return kOvolErrNetEventRefused;
        }
    }
    return 0;
}

void AcceptOne(NetObject& listener)
{
    OvolNetAddress peer;
    uint16_t peerPort = 0;
    int s = SocketAccept(listener.socketIndex, &peer, &peerPort);
    if (s < 0) {
        return;
    }
    NetModule* m = NetModuleState();
    m->lock.Enter();
    NetObject* o = nullptr;
    for (int i = 0; i < m->count && o == nullptr; ++i) {
        if (m->objects[i].state == kNetStateFree && m->objects[i].serial == 0) {
            o = &m->objects[i];
        }
    }
    if (o == nullptr) {
        m->lock.Leave();
        SocketClose(s);
        return;
    }
    m->serialCounter = uint16_t(m->serialCounter >= 0xFFFE ? 1 : m->serialCounter + 1);
    o->serial = m->serialCounter;
    ++m->inUse;
    OvolNetOpenParams params = listener.context->listenParams;
    params.address = peer;
    params.portId = peerPort;
    params.workBufferSize = 0;
    o->openMode = kOpenAccepted;
    o->listenSerial = listener.serial;
    o->listenIndex = uint16_t(&listener - m->objects);
    o->address = peer;
    o->portId = peerPort;
    o->userValue = -1;
    uint32_t rc = NetPrepareObject(*o, params);
    if (rc == 0) {
        rc = NetOpenSocket(*o, params, s);
    } else {
        SocketClose(s);
    }
    if (rc == 0) {
        o->threadWait = params.threadWait;
        o->context->sendInterval = params.sendInterval;
        o->context->idleInterval = params.idleInterval;
        o->context->silenceInterval = params.silenceInterval;
        o->workerState = kWorkerRunning; // accepted: running at once
        o->state = kNetStateOpened;
        rc = NetStartWorker(*o);
        if (rc != 0) {
            SocketClose(o->socketIndex);
        }
    }
    if (rc != 0) {
        NetReleaseObject(*o);
        o->state = kNetStateFree;
        o->workerState = kWorkerNotStarted;
        o->serial = 0;
        --m->inUse;
    } else {
        o->state = kNetStateStarting;
    }
    m->lock.Leave();
}

uint32_t ListenStep(NetObject& o)
{
    if (o.threadWait == 0) {
        o.wakeFlags.Wait(-1);
    }
    if (!FollowObjectState(o)) {
        return 0;
    }
    for (;;) {
        uint32_t bit = o.mainFlags.Wait(0);
        if (bit == kFlagFailed) {
            return kOvolErrNetInternal;
        }
        if (bit == kFlagStop) {
            o.workerState = kWorkerEnded;
            return 0;
        }
        if (bit == kFlagTimeout) {
            break;
        }
    }
    if (o.workerState == kWorkerConfirmed) {
        AcceptOne(o);
    }
    return 0;
}

uint32_t WorkerMain(void* arg)
{
    NetObject& o = *static_cast<NetObject*>(arg);
    host::SetCurrentThreadName("OvolNetWorker");
    int type = NetSocketType(o);
    bool datagram = type == kSocketTypeUdp || type == kSocketTypeP2PDatagram;
    bool stream = type == kSocketTypeTcp || type == kSocketTypeP2PStream;
    if (!datagram && !stream) {
        o.workerError = kOvolErrNetInternal;
        o.workerState = kWorkerEnded;
        return 0;
    }
    if (o.context == nullptr) {
        o.workerError = kOvolErrNetBadHandle;
        o.workerState = kWorkerEnded;
        return 0;
    }
    bool listening = stream && o.openMode == kOpenListen;
    if (datagram) {
        o.workerState = kWorkerRunning;
    } else if (listening) {
        if (SocketListen(o.socketIndex, 5) != 0) {
            o.workerError = kOvolErrNetListen;
            o.workerState = kWorkerEnded;
            return 0;
        }
        o.workerState = kWorkerRunning;
    } else if (o.openMode == kOpenConnect) {
        if (SocketConnect(o.socketIndex, &o.address, o.portId) == 0) {
            o.workerState = kWorkerRunning;
        } else if (SocketWouldBlock()) {
            o.workerState = kWorkerConnecting;
        } else {
            o.workerError = kOvolErrNetConnect;
            o.workerState = kWorkerEnded;
            return 0;
        }
    }
    NetModule* m = NetModuleState();
    for (;;) {
        uint32_t rc = listening ? ListenStep(o) : StreamOrDatagramStep(o);
        if (rc != 0) {
            o.workerError = rc;
            break;
        }
        uint8_t ws = o.workerState;
        bool goOn = ws == kWorkerRunning || ws == kWorkerConfirmed || (!datagram && ws == kWorkerConnecting);
        if (!goOn) {
            break;
        }
        if (o.threadWait != 0) {
            host::WaitEvent(m->timer, o.threadWait);
        }
    }
    o.workerState = kWorkerEnded;
    return 0;
}

} // namespace

uint32_t NetDefaultWorkBufferSize(const OvolNetOpenParams& params, int openMode)
{
    if (openMode == kOpenListen) {
        return kNetWorkBufferBase;
    }
    uint64_t variable = uint64_t(params.largestPayload) + params.receiveSize;
    uint64_t size = variable * (openMode == kOpenAccepted ? 8 : 2) + kNetWorkBufferBase;
    return size > kWorkBufferLimit ? kWorkBufferLimit + 1 : uint32_t(size);
}

uint32_t NetPrepareObject(NetObject& o, const OvolNetOpenParams& params)
{
    uint32_t size = params.workBufferSize != 0 ? params.workBufferSize : NetDefaultWorkBufferSize(params, o.openMode);
    if (size > kWorkBufferLimit) {
        ovolSetError(kOvolErrNetOutOfRange);
        return kOvolErrNetOutOfRange;
    }
    o.workBuffer = static_cast<uint8_t*>(ovolAlloc(16, size, "_ovolNetWorkBufferInitialize"));
    if (o.workBuffer == nullptr) {
        ovolSetError(kOvolErrNetNoMemory);
        return kOvolErrNetNoMemory;
    }
    o.workNext = 0;
    o.workSize = size;
    uint32_t rc = 0;
    void* at = Carve(o, sizeof(NetContext), &rc);
    if (rc != 0) {
        NetReleaseObject(o);
        return rc;
    }
    NetContext* c = new (at) NetContext{};
    o.context = c;
    c->listenParams = params;
    if (o.openMode != kOpenListen) {
        int type = int(params.typeFlags & kNetTypeMask);
        bool framed = (params.typeFlags & kNetFraming) != 0;
        RingSizes rings = ComputeRingSizes(params.largestPayload, params.receiveSize, framed, type,
                                           uint8_t(params.securityFlags & 3));
        c->sendRing = {static_cast<uint8_t*>(Carve(o, rings.send, &rc)), 0, 0, rings.send};
        c->receiveRing = {static_cast<uint8_t*>(Carve(o, rings.receive, &rc)), 0, 0, rings.receive};
        auto* requests = static_cast<NetNode**>(Carve(o, sizeof(NetNode*) * kNetRingEntries, &rc));
        auto* consumed = static_cast<uint32_t*>(Carve(o, sizeof(uint32_t) * kNetRingEntries, &rc));
        auto* sent = static_cast<NetNode**>(Carve(o, sizeof(NetNode*) * kNetRingEntries, &rc));
        auto* received = static_cast<NetReceivedDesc*>(Carve(o, sizeof(NetReceivedDesc) * kNetRingEntries, &rc));
        uint32_t left = rc == 0 ? o.workSize - o.workNext : 0;
        uint32_t sendPart = (left / 2) & ~15u;
        auto* sendPool = static_cast<uint8_t*>(Carve(o, sendPart, &rc));
        auto* receivePool = static_cast<uint8_t*>(Carve(o, (left - sendPart) & ~15u, &rc));
        if (rc == 0) {
            rc = c->sendPool.Initialize(sendPool, sendPart);
        }
        if (rc == 0) {
            rc = c->receivePool.Initialize(receivePool, (left - sendPart) & ~15u);
        }
        if (rc != 0) {
            NetReleaseObject(o);
            return rc;
        }
        c->sendQueue.Initialize(&c->sendPool);
        c->receiveQueue.Initialize(&c->receivePool);
        c->sendRequests.Initialize(requests);
        c->consumed.Initialize(consumed);
        c->sent.Initialize(sent);
        c->received.Initialize(received);
        c->ringsReady = true;
        c->largestPayload = params.largestPayload;
        c->receiveSize = params.receiveSize + (framed ? 8 : 0);
        c->datagramCapacity = params.largestPayload + (framed ? 8 : 0) + (type == kSocketTypeP2PDatagram ? 2 : 0);
    }
    if (!o.mainFlags.Create() || !o.notifyFlags.Create() || !o.wakeFlags.Create()) {
        NetReleaseObject(o);
        ovolSetError(kOvolErrNetNoMemory);
        return kOvolErrNetNoMemory;
    }
    return 0;
}

void NetReleaseObject(NetObject& o)
{
    o.mainFlags.Destroy();
    o.notifyFlags.Destroy();
    o.wakeFlags.Destroy();
    if (o.context != nullptr) {
        NetContext* c = o.context;
        if (c->ringsReady) {
            c->sendQueue.Finalize();
            c->receiveQueue.Finalize();
            c->sendPool.Finalize();
            c->receivePool.Finalize();
            c->sendRequests.Finalize();
            c->consumed.Finalize();
            c->sent.Finalize();
            c->received.Finalize();
        }
        c->~NetContext();
        o.context = nullptr;
    }
    ovolFree(o.workBuffer, "_ovolNetWorkBufferFinalize");
    o.workBuffer = nullptr;
    o.workNext = o.workSize = 0;
}

uint32_t NetOpenSocket(NetObject& o, const OvolNetOpenParams& params, int acceptedSocket)
{
    int type = int(params.typeFlags & kNetTypeMask);
    bool stream = (params.typeFlags & kNetStreamBit) != 0;
    o.typeFlags = params.typeFlags;
    o.securityFlags = params.securityFlags;
    int s = acceptedSocket;
    if (s < 0) {
        uint16_t port = uint16_t((params.portId >> 8) | (params.portId << 8));
        if (type == kSocketTypeP2PDatagram && port == 0) {
            ovolSetError(kOvolErrNetOutOfRange);
            return kOvolErrNetOutOfRange;
        }
        s = SocketCreate(type);
        if (s < 0) {
            ovolSetError(kOvolErrNetNoOsSocket);
            return kOvolErrNetNoOsSocket;
        }
        int bound = 0;
        if (!stream) {
            bound = SocketBind(s, nullptr, params.portId);
        } else if (o.openMode == kOpenListen) {
            bound = SocketSetReuseAddress(s) != 0 ? -1 : SocketBind(s, &params.address, params.portId);
        }
        if (bound != 0) {
            SocketClose(s);
            ovolSetError(kOvolErrNetBindAtOpen);
            return kOvolErrNetBindAtOpen;
        }
    }
    bool failed = SocketSetNonBlocking(s) != 0;
    if ((params.securityFlags & kNetSecEncrypt) != 0) {
        failed = failed || SocketEnableEncryption(s) != 1;
    }
    if ((params.securityFlags & kNetSecMac) != 0) {
        failed = failed || SocketEnableMac(s) != 1;
    }
    if (stream && (params.securityFlags & kNetSecNoDelay) != 0) {
        failed = failed || SocketSetNoDelay(s) != 0;
    }
    if (failed) {
        SocketClose(s);
        ovolSetError(kOvolErrNetOptionAtOpen);
        return kOvolErrNetOptionAtOpen;
    }
    if (o.context != nullptr && o.context->ringsReady) {
        // A stream read takes the receive ring's room; a datagram read its receive size.
        SocketSetLargestRead(s, stream ? o.context->receiveRing.size : o.context->receiveSize);
    }
    o.socketIndex = s;
    return 0;
}

uint32_t NetStartWorker(NetObject& o)
{
    o.thread = host::CreateThreadSuspended(&WorkerMain, &o, 0, &o.threadId);
    if (o.thread == nullptr) {
        ovolSetErrorDetail(kOvolErrNetNoWorker, 0);
        return kOvolErrNetNoWorker;
    }
    host::ResumeThread(o.thread);
    return 0;
}

bool NetWorkerRunning(const NetObject& o)
{
    return o.thread != nullptr && host::GetThreadExitCode(o.thread) == host::kStillActive;
}

void NetWakeWorker(NetObject& o)
{
    o.wakeFlags.Set(kFlagWake);
    host::SetEvent(NetModuleState()->timer);
}

void NetCloseThread(NetObject& o)
{
    if (o.thread != nullptr) {
        host::WaitThread(o.thread, host::kInfinite); // it reads the object until its very end
        host::CloseThread(o.thread);
        o.thread = nullptr;
    }
}

void NetDrain(NetObject& o)
{
    NetContext* c = o.context;
    if (c == nullptr || o.openMode == kOpenListen) {
        return;
    }
    bool leftInRing = false;
    for (;;) {
        uint32_t bit = o.notifyFlags.Wait(0);
        if (bit == kFlagSend) {
            NetNode* node = nullptr;
            while (c->sent.Pop(&node)) {
                c->sendQueue.Free(node);
            }
        } else if (bit == kFlagReceive) {
            NetReceivedDesc d;
            uint32_t consumed = 0;
            while (c->received.Peek(&d)) {
                NetNode* node = c->partialReceive;
                if (node == nullptr) {
                    node = c->receiveQueue.Allocate(d.capacity);
                    if (node == nullptr) {
                        leftInRing = true; // waits in the ring until the caller takes messages
                        break;
                    }
                    node->address = d.address;
                    node->portId = d.portId;
                    node->messageType = d.messageType;
                }
                uint32_t take = d.length <= node->length - node->filled ? d.length : node->length - node->filled;
                std::memcpy(node->data + node->filled, c->receiveRing.start + d.offset, take);
                node->filled += take;
                c->received.Pop(&d);
                ++consumed;
                if (node->filled == node->length) {
                    c->partialReceive = nullptr;
                    node->state = kNodeReady;
                    NetRaise(kNetEventReceived, 0, o, &node->address, node->portId, node->messageType, nullptr);
                } else {
                    c->partialReceive = node;
                }
            }
            consumed += c->consumedPending;
            c->consumedPending = 0;
            if (consumed > 0) {
                if (!c->consumed.Push(consumed)) {
                    c->consumedPending = consumed;
                }
                o.mainFlags.Set(kFlagReceive);
            }
        } else if (bit == kFlagTimeout || bit == kFlagFailed) {
            // The next drain tries again: the worker adds nothing more while the ring is full or the
            // peer has sent its last, so waiting for its signal left the stream's tail unread.
            if (leftInRing) {
                o.notifyFlags.Set(kFlagReceive);
            }
            return;
        }
    }
}
