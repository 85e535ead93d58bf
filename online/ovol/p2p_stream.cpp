/*
 * Runs a small TCP-like protocol that makes ordered byte streams out of the datagrams of the
 * shared UDP socket. It is driven from two sides: P2PHandleStreamPacket offers received packets to
 * the connections on their port id, and P2PTickConnection does the resends, late acknowledgements
 * and timeouts. Sent bytes stay in the connection's buffer until acknowledged, while accepted ones
 * go to the shared queue that P2PStreamRecv reads. A finished connection is only marked kClosed;
 * its next tick frees it. Sockets find their connection by ownerId, which is 0 on an incoming one
 * until P2PAccept gives it a socket.
 */
#include <cstring>

#include "host/bytes.h"
#include "host/system_info.h"
#include "online/ovol/ovol_core.h"
#include "online/ovol/p2p_internal.h"

// Timers run on the real clock: the peer and the wire do not follow the headless one.
namespace {

// Limit for the states of opening and closing. Together with kResendMs, an unanswered SYN is
// repeated about six times before the connection is given up.
constexpr uint32_t kStateTimeoutMs = 20000;
constexpr uint32_t kResendMs = 3000;
// Leaves time for outgoing data to carry the acknowledgement along; if none goes out, a bare one
// is sent.
constexpr uint32_t kAckDelayMs = 200;

struct P2PLock {
    P2PLock() { SharedSocket().lock.Enter(); }
    ~P2PLock() { SharedSocket().lock.Leave(); }
};

uint16_t ReadPortId(const uint8_t* p)
{
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}

void WritePortId(uint8_t* p, uint16_t v)
{
    std::memcpy(p, &v, 2);
}

// Not used to enter kEstablished. There stateTime is the moment an acknowledgement became due,
// with 0 for none, so the handshake sets the state directly and clears the time.
void SetState(P2PConnection* c, uint8_t state)
{
    c->state = state;
    c->stateTime = host::GetTickCountMs();
}

// The last field is receiveNext whatever the flags, so data packets acknowledge too and a separate
// ACK is needed only when no data goes out.
void BuildHeader(const P2PConnection& c, uint8_t control, uint32_t sequence, uint8_t header[kP2PHeaderStream])
{
    header[0] = kSocketTypeP2PStream;
    header[1] = kP2PHeaderStream;
    header[2] = c.security;
    header[3] = control;
    WritePortId(header + 4, c.localPortId);
    WritePortId(header + 6, c.peerPortId);
    host::WriteBE32(header + 8, sequence);
    host::WriteBE32(header + 12, c.receiveNext);
}

// Uses the sequence of the next new byte but takes up none itself: a SYN at 0 is followed by data
// at 0.
void P2PSendControl(P2PConnection* c, uint8_t control)
{
    uint8_t header[kP2PHeaderStream];
    BuildHeader(*c, control, c->sendBase + c->unacknowledged, header);
    c->lastSendTime = host::GetTickCountMs();
    if ((control & kAck) != 0 && c->state == kEstablished) {
        c->stateTime = 0; // the acknowledgement went out
    }
    _SocketP2PSendTo(header, nullptr, 0, c->peer);
}

// Answers without a connection: a temporary record, not linked into the list, gives BuildHeader
// the sender's port ids the other way round.
void SendRstTo(const uint8_t* packet, uint32_t address, uint16_t port)
{
    P2PConnection answer{};
    answer.peer.publicAddress = address;
    answer.peer.publicPort = port;
    answer.localPortId = ReadPortId(packet + 6);
    answer.peerPortId = ReadPortId(packet + 4);
    uint8_t header[kP2PHeaderStream];
    // At the sequence the packet acknowledged: the one its sender takes as in its window.
    BuildHeader(answer, kRst, host::ReadBE32(packet + 12), header);
    _SocketP2PSendTo(header, nullptr, 0, answer.peer);
}

// New records go to the end of the list, so P2PAccept meets the oldest first. The buffer lies
// behind the record in the same block and is not cleared; only its first unacknowledged bytes mean
// anything.
P2PConnection* AppendConnection(bool withBuffer)
{
    size_t bytes = sizeof(P2PConnection) + (withBuffer ? kMaxUnacked : 0);
    auto* c = static_cast<P2PConnection*>(ovolAlloc(16, uint32_t(bytes), "_SocketP2PCreateConnection"));
    if (c == nullptr) {
        ovolSetError(kOvolErrNetNoMemory);
        return nullptr;
    }
    std::memset(static_cast<void*>(c), 0, sizeof(P2PConnection));
    c->buffer = withBuffer ? reinterpret_cast<uint8_t*>(c + 1) : nullptr;
    P2PConnection** tail = &SharedSocket().connections;
    while (*tail != nullptr) {
        tail = &(*tail)->next;
    }
    *tail = c;
    return c;
}

// Sends all waiting bytes again in pieces of 1008: 2500 bytes go as 1008, 1008 and 484. The cuts
// need not match the first sending, because the receiver goes by byte positions. The packets also
// carry receiveNext, so an acknowledgement that was due is settled.
void P2PResendUnacked(P2PConnection* c)
{
    uint32_t now = host::GetTickCountMs();
    c->lastSendTime = now;
    c->stateTime = 0;
    for (uint32_t offset = 0; offset < c->unacknowledged; offset += kResendSegment) {
        uint32_t n = c->unacknowledged - offset < uint32_t(kResendSegment) ? c->unacknowledged - offset
                                                                           : uint32_t(kResendSegment);
        uint8_t header[kP2PHeaderStream];
        BuildHeader(*c, kPsh | kAck, c->sendBase + offset, header);
        _SocketP2PSendTo(header, c->buffer + offset, int(n), c->peer);
    }
}

// Answers the bytes taken, 0 when the window is full, or -1. An empty window has room for 65491
// bytes, but _SocketP2PSendTo cuts a packet to 65475, so one call takes at most that many.
int P2PSendData(P2PConnection* c, const uint8_t* data, int length)
{
    if (c->buffer == nullptr) {
        return 0;
    }
    uint32_t room = kMaxUnacked - c->unacknowledged;
    uint32_t n = uint32_t(length) < room ? uint32_t(length) : room;
    if (n == 0) {
        return 0;
    }
    uint8_t header[kP2PHeaderStream];
    BuildHeader(*c, kPsh | kAck, c->sendBase + c->unacknowledged, header);
    c->lastSendTime = host::GetTickCountMs();
    c->stateTime = 0;
    int sent = _SocketP2PSendTo(header, data, int(n), c->peer);
    // Bytes are kept only once the send has succeeded. After -1 the buffer is unchanged and the
    // caller can offer the same bytes again.
    if (sent > 0) {
        std::memcpy(c->buffer + c->unacknowledged, data, size_t(sent));
        c->unacknowledged += uint32_t(sent);
    }
    return sent;
}

// A repeated SYN finds the record of the first one, so a lost answer does not leave two
// connections for the same peer.
P2PConnection* P2PFindConnectionForSyn(const uint8_t* packet, uint32_t address, uint16_t port)
{
    for (P2PConnection* c = SharedSocket().connections; c != nullptr; c = c->next) {
        if (c->state != kListen && P2PMatchConnection(*c, packet, address, port)) {
            return c;
        }
    }
    return AppendConnection(true);
}

// An RST or FIN ends the stream only at a sequence the peer can have sent: between what we took and
// what it may still have unacknowledged. A forged one from the peer's address must know the window.
bool InReceiveWindow(const P2PConnection& c, const uint8_t* data)
{
    if (c.state == kSynSent || c.state == kSynReceived) {
        return true; // no stream yet to lose
    }
    // With receiveNext at 5000, sequences 5000 to 70491 pass. 4999 wraps to 2^32 - 1 and is
    // refused.
    const uint32_t d = host::ReadBE32(data + 8) - c.receiveNext;
    return d <= kMaxUnacked;
}

int PayloadLength(const uint8_t* data, int length)
{
    int n = length - data[1];
    if (data[2] & kSecurityEncrypt) {
        n -= kSaltBytes;
    }
    if (data[2] & kSecurityMac) {
        n -= kMacBytes;
    }
    return n;
}

void HandleEstablished(P2PConnection* c, const uint8_t* data, int length, uint32_t address, uint16_t port)
{
    uint8_t control = data[3];
    if (control & kAck) {
        uint32_t ack = host::ReadBE32(data + 12);
        // The signed difference holds across the wrap: with sendBase 0xFFFFFFF0, an
        // acknowledgement of 0x10 is 32 bytes ahead.
        int32_t d = int32_t(ack - c->sendBase);
        if (d > 0 && uint32_t(d) <= c->unacknowledged) {
            c->peerAcknowledged = ack;
            c->sendBase = ack;
            c->unacknowledged -= uint32_t(d);
            // Keeps buffer[0] at the byte numbered sendBase. With sendBase 1000 and 500 bytes
            // waiting, an acknowledgement of 1200 moves the last 300 to the front.
            std::memmove(c->buffer, c->buffer + d, c->unacknowledged);
        } else if (d <= 0 && c->unacknowledged > 0) {
            // The next tick then sees a send long past and does not wait out kResendMs.
            c->lastSendTime = 0; // a duplicate acknowledgement: resend at once
        }
        // An acknowledgement of bytes never sent is ignored.
    }
    if (control & kPsh) {
        uint32_t sequence = host::ReadBE32(data + 8);
        int payload = PayloadLength(data, length);
        uint32_t end = sequence + uint32_t(payload);
        // Only new bytes move the window: a stale duplicate never takes it back. The payload's own
        // protection is checked first: a forged packet must not move it past what the peer sends.
        if (int32_t(sequence - c->receiveNext) <= 0 && int32_t(end - c->receiveNext) > 0 && data[2] == c->security &&
            P2PPayloadAuthentic(data, length)) {
            // A packet may overlap what was taken before: with receiveNext 1000, one at 900 with
            // 300 bytes moves it to 1200, and the reader skips the first 100. One that starts
            // beyond receiveNext is not taken; the gap has to be filled first.
            c->receiveNext = end;
            _SocketP2PHandleReceiveData(data, length, address, port);
        }
        // Duplicates and packets after a gap count as well, since the repeated acknowledgement
        // tells the peer where this side stands. A due time already set is kept, so steady traffic
        // cannot put the acknowledgement off.
        if (c->stateTime == 0) {
            c->stateTime = host::GetTickCountMs(); // an acknowledgement is due
        }
    }
    if (control & kRst) {
        SetState(c, kClosed);
        return;
    }
    // FIN with ACK answers a FIN, and in this state none has been sent, so only a bare FIN counts.
    if ((control & kFin) != 0 && (control & kAck) == 0 && InReceiveWindow(*c, data)) {
        SetState(c, kCloseWait);
        P2PSendControl(c, kFin | kAck);
    }
}

// Answers whether the packet was handled.
bool HandlePacket(P2PConnection* c, const uint8_t* data, int length, uint32_t address, uint16_t port)
{
    uint8_t control = data[3];
    bool fin = (control & kFin) != 0, ack = (control & kAck) != 0;
    // Answering false lets P2PHandleStreamPacket try the next connection on the port id. Several
    // can share one, because accepted connections keep the id of their listener.
    if (c->state == kClosed) {
        return false;
    }
    if (c->state == kListen) {
        if ((control & kSyn) == 0 || ack) {
            return false;
        }
        // The listen record itself does not change; each peer gets a record of its own, with no
        // owner yet.
        P2PConnection* r = P2PFindConnectionForSyn(data, address, port);
        if (r == nullptr) {
            return true; // dropped; the peer sends SYN again
        }
        r->peer = OvolNetAddress();
        r->peer.publicAddress = address;
        r->peer.publicPort = port;
        r->peerPortId = ReadPortId(data + 4);
        r->localPortId = ReadPortId(data + 6);
        // The protection is taken from the peer's SYN for now; P2PAccept closes the connection if
        // the listener's differs.
        r->security = data[2];
        r->sendBase = 0;
        r->unacknowledged = 0;
        r->receiveNext = host::ReadBE32(data + 8);
        r->receiveStart = r->receiveNext;
        SetState(r, kSynReceived);
        P2PSendControl(r, kSyn | kAck);
        return true;
    }
    if (c->state == kTimeWait) {
        SendRstTo(data, address, port);
        return true;
    }
    if (c->state == kCloseWait) {
        // The peer repeats its FIN until the answer reaches it, so each repeat is answered again.
        if (P2PMatchConnection(*c, data, address, port) && fin && !ack) {
            P2PSendControl(c, kFin | kAck);
        }
        return false;
    }
    if (!P2PMatchConnection(*c, data, address, port)) {
        return false;
    }
    if ((control & kRst) != 0) {
        if (!InReceiveWindow(*c, data)) {
            return true; // forged or stale: the stream goes on
        }
        SetState(c, kClosed);
    }
    switch (c->state) {
    case kSynReceived:
        if ((control & kSyn) != 0 && !ack) {
            SetState(c, kSynReceived); // a repeated SYN
            P2PSendControl(c, kSyn | kAck);
        } else if (ack && (control & kSyn) == 0) {
            c->peerAcknowledged = host::ReadBE32(data + 12);
            c->state = kEstablished;
            c->stateTime = 0;
            // Data packets carry ACK too, so when the bare ACK of the handshake is lost, the first
            // data completes the handshake and its payload is still taken.
            if (control & kPsh) {
                HandleEstablished(c, data, length, address, port);
            }
        }
        break;
    case kSynSent:
        if ((control & kSyn) != 0 && ack) {
            c->receiveNext = host::ReadBE32(data + 8);
            c->receiveStart = c->receiveNext;
            c->peerAcknowledged = host::ReadBE32(data + 12);
            c->state = kEstablished;
            c->stateTime = 0;
            P2PSendControl(c, kAck);
        }
        break;
    case kEstablished:
        if ((control & kSyn) == 0) {
            HandleEstablished(c, data, length, address, port);
        } else if (ack) {
            P2PSendControl(c, kAck); // our ACK of the handshake was lost
        }
        break;
    // The side that closes first goes from here to kFinWait2 when its FIN is answered, then to
    // kTimeWait on the peer's own FIN. The other side goes through kCloseWait and kLastAck to
    // kClosed. A bare FIN in this state means that both sides closed at once.
    case kFinWait1:
        if (fin && ack) {
            SetState(c, kFinWait2);
        } else if (fin) {
            SetState(c, kClosing);
            P2PSendControl(c, kFin | kAck);
        }
        break;
    case kFinWait2:
        if (fin && !ack) {
            SetState(c, kTimeWait);
            P2PSendControl(c, kFin | kAck);
        }
        break;
    case kClosing:
        if (fin && ack) {
            SetState(c, kTimeWait);
        } else if (fin) {
            P2PSendControl(c, kFin | kAck);
        }
        break;
    case kLastAck:
        if (fin && ack) {
            SetState(c, kClosed);
        } else if (fin) {
            P2PSendControl(c, kFin | kAck);
        }
        break;
    default:
        break;
    }
    return true;
}

} // namespace

P2PConnection* FindOwnedConnection(uint32_t ownerId)
{
    for (P2PConnection* c = SharedSocket().connections; c != nullptr; c = c->next) {
        // A listen record carries its socket's id as well, but it has no peer and no buffer, so it
        // is passed over.
        if (c->ownerId == ownerId && c->state != kListen) {
            return c;
        }
    }
    return nullptr;
}

// The ids cross over: the packet's sender id is our peer's, its receiver id ours. The local id
// alone would not do, as connections of one listener share it.
bool P2PMatchConnection(const P2PConnection& c, const uint8_t* packet, uint32_t address, uint16_t port)
{
    OvolNetAddress source;
    source.publicAddress = address;
    source.publicPort = port;
    return ReadPortId(packet + 6) == c.localPortId && ReadPortId(packet + 4) == c.peerPortId &&
           OvolNetCompareAddress(c.peer, source);
}

// Runs under the caller's lock. A packet that no connection takes is dropped without an answer.
void P2PHandleStreamPacket(const uint8_t* data, int length, uint32_t address, uint16_t port)
{
    uint16_t localPortId = ReadPortId(data + 6);
    for (P2PConnection* c = SharedSocket().connections; c != nullptr;) {
        P2PConnection* next = c->next;
        if (c->localPortId == localPortId && HandlePacket(c, data, length, address, port)) {
            return;
        }
        c = next;
    }
}

// Takes a pointer no longer in the list without harm: it is only compared until found, and then
// nothing is freed.
void _SocketP2PDestroyConnection(P2PConnection* c)
{
    P2PConnection** link = &SharedSocket().connections;
    while (*link != nullptr && *link != c) {
        link = &(*link)->next;
    }
    if (*link == nullptr) {
        return;
    }
    *link = c->next;
    // Read before the record is freed. Only an owned connection stands for a use of the shared
    // socket; one that was not accepted has none to give back.
    bool owned = c->ownerId != 0;
    ovolFree(c, "_SocketP2PDestroyConnection");
    if (owned) {
        P2PReleaseSharedSocket();
    }
}

// The record may be gone on return, so callers must take its next link beforehand. The unsigned
// differences stay right when the millisecond counter wraps.
void P2PTickConnection(P2PConnection* c)
{
    uint32_t now = host::GetTickCountMs();
    uint32_t inState = now - c->stateTime;
    uint32_t sinceSend = now - c->lastSendTime;
    switch (c->state) {
    case kClosed:
        _SocketP2PDestroyConnection(c);
        return;
    case kListen:
        return;
    case kEstablished:
        // Resending comes first because its packets carry the acknowledgement too, which makes a
        // separate one needless.
        if (c->unacknowledged > 0 && sinceSend > kResendMs) {
            P2PResendUnacked(c);
        } else if (c->stateTime != 0 && inState > kAckDelayMs) {
            P2PSendControl(c, kAck);
        }
        return;
    case kSynSent:
    case kFinWait1:
    case kLastAck:
        if (inState > kStateTimeoutMs) {
            SetState(c, kClosed);
        } else if (sinceSend > kResendMs) {
            P2PSendControl(c, c->state == kSynSent ? kSyn : kFin);
        }
        return;
    default:
        // The remaining states only wait for the peer: nothing is repeated, and the timeout closes
        // them.
        if (inState > kStateTimeoutMs) {
            SetState(c, kClosed);
        }
        return;
    }
}

// The socket needs its port id and connection id beforehand, since both are copied into the record
// here. No buffer is allocated, as a listen record sends no data.
int P2PListen(int index)
{
    P2PLock lock;
    SocketTableEntry* e = SocketEntry(index);
    P2PConnection* c = e != nullptr ? AppendConnection(false) : nullptr;
    if (c == nullptr) {
        SocketSetLastError(host::kWsaEnotsock);
        return -1;
    }
    c->ownerId = e->connectionId;
    c->localPortId = e->localPortId;
    c->security = e->security;
    SetState(c, kListen);
    return 0;
}

int P2PAccept(int index, OvolNetAddress* address, uint16_t* portId)
{
    P2PLock lock;
    SocketTableEntry* listener = SocketEntry(index);
    if (listener == nullptr) {
        SocketSetLastError(host::kWsaEnotsock);
        return -1;
    }
    for (P2PConnection* c = SharedSocket().connections; c != nullptr; c = c->next) {
        if (c->state != kEstablished || c->ownerId != 0 || c->localPortId != listener->localPortId) {
            continue;
        }
        if (c->security != listener->security) {
            SetState(c, kClosed); // not the protection this side agreed to
            continue;
        }
        uint8_t security = listener->security;
        int accepted = P2POpenSharedSocket(kSocketTypeP2PStream);
        // On failure the connection stays in the list without an owner, so a later call can still
        // accept it.
        if (accepted < 0 || P2PAllocatePortId(accepted, c->localPortId) != 0) {
            break;
        }
        SocketTableEntry* e = SocketEntry(accepted);
        e->security = security;
        // From here on the connection stands for the use counted by P2POpenSharedSocket, and
        // destroying it gives that use back.
        c->ownerId = e->connectionId;
        if (address != nullptr) {
            *address = c->peer;
        }
        if (portId != nullptr) {
            *portId = c->peerPortId;
        }
        return accepted;
    }
    SocketSetLastError(host::kWsaEwouldblock);
    return -1;
}

// Answers -1 even when all went well: kWsaEwouldblock then means that the handshake is under way,
// and P2PPollSocket tells how it ends.
int P2PConnect(int index, const OvolNetAddress& peer, uint16_t portId)
{
    P2PLock lock;
    SocketTableEntry* e = SocketEntry(index);
    if (e == nullptr || P2PAllocatePortId(index, 0) != 0) {
        SocketSetLastError(host::kWsaEnotsock);
        return -1;
    }
    if ((peer.publicAddress == 0 || peer.publicPort == 0) && (peer.privateAddress == 0 || peer.privatePort == 0)) {
        SocketSetLastError(host::kWsaEaddrnotavail); // a zero address is refused
        return -1;
    }
    P2PConnection* c = AppendConnection(true);
    if (c == nullptr) {
        SocketSetLastError(host::kWsaEnobufs);
        return -1;
    }
    c->ownerId = e->connectionId;
    c->peer = peer;
    c->peerPortId = portId;
    c->localPortId = e->localPortId;
    c->security = e->security;
    SetState(c, kSynSent);
    P2PSendControl(c, kSyn);
    // Set after the SYN is sent, because a failing send records an error of its own.
    SocketSetLastError(host::kWsaEwouldblock);
    return -1;
}

int P2PPollSocket(SocketIndexSet* writeSet, SocketIndexSet* exceptSet)
{
    P2PLock lock;
    // Taken before the counts are cleared, since the sets serve as both input and answer. Only the
    // first socket of the write set is looked at.
    int index = writeSet->indexes[0];
    writeSet->count = exceptSet->count = 0;
    SocketTableEntry* e = SocketEntry(index);
    P2PConnection* c = e != nullptr ? FindOwnedConnection(e->connectionId) : nullptr;
    if (c == nullptr) {
        exceptSet->indexes[exceptSet->count++] = index;
        SocketSetLastError(host::kWsaEnotsock);
        return 1;
    }
    if (c->state == kEstablished) {
        writeSet->indexes[writeSet->count++] = index;
        return 1;
    }
    if (c->state == kSynSent) {
        return 0;
    }
    exceptSet->indexes[exceptSet->count++] = index;
    SocketSetLastError(host::kWsaEtimedout);
    return 1;
}

// May take fewer bytes than offered, or 0 while the window is full; the caller has to offer the
// rest again.
int P2PStreamSend(int index, const void* data, int length)
{
    P2PLock lock;
    SocketTableEntry* e = SocketEntry(index);
    P2PConnection* c = e != nullptr ? FindOwnedConnection(e->connectionId) : nullptr;
    if (c == nullptr || c->state != kEstablished) {
        SocketSetLastError(host::kWsaEnotconn);
        return -1;
    }
    return P2PSendData(c, static_cast<const uint8_t*>(data), length);
}

int P2PStreamRecv(int index, void* buffer, int size)
{
    // The queue is read before the state is looked at, so data that arrived before the peer closed
    // can still be read. Here 0 means nothing yet and -1 the end of the stream, unlike recv, where
    // 0 is the end.
    int n = SocketRecvFromExP2P(index, buffer, size, nullptr, nullptr);
    if (n != 0) {
        return n;
    }
    P2PLock lock;
    SocketTableEntry* e = SocketEntry(index);
    P2PConnection* c = e != nullptr ? FindOwnedConnection(e->connectionId) : nullptr;
    if (c != nullptr && c->state == kEstablished) {
        SocketSetLastError(host::kWsaEwouldblock);
        return 0;
    }
    SocketSetLastError(host::kWsaEnotconn);
    return -1;
}

// Starts the closing and returns; the ticks and the peer's answers finish it after the socket is
// gone. A connection not yet established, or a listen record, goes straight to kClosed.
void P2PCloseStream(SocketTableEntry& entry)
{
    bool ownsRecord = false;
    for (P2PConnection* c = SharedSocket().connections; c != nullptr; c = c->next) {
        if (c->ownerId != entry.connectionId || entry.connectionId == 0) {
            continue;
        }
        ownsRecord = true;
        if (c->state == kEstablished) {
            SetState(c, kFinWait1);
            P2PSendControl(c, kFin);
        } else if (c->state == kCloseWait) {
            SetState(c, kLastAck);
            P2PSendControl(c, kFin);
        } else {
            SetState(c, kClosed);
        }
    }
    if (!ownsRecord) {
        P2PReleaseSharedSocket(); // nothing will release its use later
    }
}
