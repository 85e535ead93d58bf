/*
 * Carries the peer-to-peer sockets over one shared UDP socket: opens it for the first user, closes
 * it after the last, and runs the thread that reads it. That thread passes incoming datagrams
 * through P2PDispatchDatagram, which checks their shape and hands them to the receive queue or to
 * the stream protocol, which queues the data it accepts. SocketRecvFromExP2P later takes them off
 * the queue, decrypts them and copies them out. Outgoing packets, datagram and stream alike, get
 * their salt, MAC and encryption in _SocketP2PSendTo. A socket needs P2POpenSharedSocket and then
 * P2PAllocatePortId before its traffic can be told from that of the others.
 */
#include <cstdio>
#include <cstring>
#include <vector>

#include "host/bytes.h"
#include "host/net_socket.h"
#include "host/system_info.h"
#include "online/ovol/ovol_core.h"
#include "online/ovol/p2p_internal.h"
#include "platform/err_log_file.h"

namespace {

// Host order; OpenUdp swaps it when binding. A change does not reach a socket already open, only
// the next one opened.
uint16_t s_udpPortSetting = kP2PUdpPort;
P2PSendFilter s_sendFilter = nullptr;

// The lock is recursive, so a function holding it may call another that takes it: P2PAccept holds
// it across P2POpenSharedSocket and P2PAllocatePortId.
struct P2PLock {
    P2PLock() { SharedSocket().lock.Enter(); }
    ~P2PLock() { SharedSocket().lock.Leave(); }
};

// Swapping the two bytes converts in both directions: host 0xC001 becomes 0x01C0, and the same
// call turns it back.
uint16_t Net16(uint16_t v)
{
    return uint16_t((v >> 8) | (v << 8));
}

// Reads the code at once, before another socket call can replace it; for the same reason OpenUdp
// calls this before it closes the failed socket.
void RecordWinsock()
{
    int code = host::LastSocketErrorCode();
    SocketSetLastError(code);
    ovolSetErrorDetail(kOvolErrNetWinsock, uint32_t(code));
}

// Port ids stay in network order in memory, as on the wire: bytes at their offsets.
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

// One pass either handles one datagram or, when none waits, ticks the connections and sleeps, so
// the stream timers run only on passes that found nothing to read. The lock is let go between
// passes, and that is when the socket calls of other threads get in.
uint32_t ReceiveThreadProc(void* arg)
{
    host::SetCurrentThreadName("ovol p2p");
    P2PSharedSocket& shared = SharedSocket();
    // The generation comes with the thread: one that first runs after its socket was replaced
    // must not take the new socket for its own (a new socket may even reuse the old number).
    const uint32_t generation = uint32_t(reinterpret_cast<uintptr_t>(arg));
    auto* buffer = static_cast<uint8_t*>(ovolAlloc(16, kReceiveBufferBytes, "_SocketP2PThreadProc"));
    if (buffer == nullptr) {
        ovolSetError(kOvolErrNetNoMemory);
        return 1;
    }
    shared.lock.Enter();
    host::OsSocket mine = shared.udp;
    shared.lock.Leave();
    for (;;) {
        shared.lock.Enter();
        // The check, the wait and the read share one hold of the lock. P2PReleaseSharedSocket
        // closes the socket under the same lock, so the socket cannot go away between them.
        if (shared.udp != mine || mine == host::kNoSocket || shared.udpGeneration != generation) {
            shared.lock.Leave();
            break; // closing the UDP socket ends the thread
        }
        int ready = host::WaitSocketReadable(mine, 1);
        if (ready < 0) {
            SocketSetLastError(host::LastSocketErrorCode());
            shared.lock.Leave();
            break;
        }
        if (ready > 0) {
            uint32_t from = 0;
            uint16_t fromPort = 0;
            int n = host::RecvFromSocket(mine, buffer, kReceiveBufferBytes, &from, &fromPort);
            if (n < 0) {
                int code = host::LastSocketErrorCode();
                SocketSetLastError(code);
                // These two codes are not recorded as errors of the layer. Windows reports a
                // connection reset on a UDP socket when an earlier send met a closed port, so one
                // departed peer would otherwise raise an error for the whole socket.
                if (code != host::kWsaEwouldblock && code != host::kWsaEconnreset) {
                    ovolSetErrorDetail(kOvolErrNetWinsock, uint32_t(code));
                }
            } else {
                P2PDispatchDatagram(buffer, n, from, fromPort);
            }
            shared.lock.Leave();
            continue;
        }
        shared.lock.Leave();
        shared.lock.Enter();
        P2PConnection* c = shared.connections;
        shared.lock.Leave();
        while (c != nullptr) {
            shared.lock.Enter();
            P2PConnection* next = c->next; // a tick may destroy the record
            P2PTickConnection(c);
            shared.lock.Leave();
            c = next;
        }
        host::Sleep(10);
    }
    ovolFree(buffer, "_SocketP2PThreadProc");
    return 0;
}

// The old receive thread ends at its next look at the generation. It is not waited for here:
// the caller may hold the lock more than once, and the thread needs the lock to leave. False when
// every retired place holds a thread still running (the old thread is then still counted on).
bool RetireReceiveThread(P2PSharedSocket& shared)
{
    // A wait of 0 only asks whether the thread has ended, so nothing blocks here. Ended threads
    // give up their places first, which makes room for the loop below.
    for (host::ThreadHandle*& retired : shared.retiredThreads) {
        if (retired != nullptr && host::WaitThread(retired, 0)) {
            host::CloseThread(retired);
            retired = nullptr;
        }
    }
    for (host::ThreadHandle*& retired : shared.retiredThreads) {
        if (retired == nullptr) {
            retired = shared.receiveThread;
            shared.receiveThread = nullptr;
            return true;
        }
    }
    SocketSetLastError(host::kWsaEmfile);
    return false;
}

// Expects the lock held and shared.udp at kNoSocket. A failure closes the new socket and leaves
// shared.udp at kNoSocket, so the next P2POpenSharedSocket starts over.
bool OpenUdp(P2PSharedSocket& shared)
{
    host::OsSocket s = host::OpenSocket(host::SocketKind::kUdp);
    if (s == host::kNoSocket) {
        RecordWinsock();
        return false;
    }
    if (host::SetSocketReuseAddress(s) != 0 || host::BindSocket(s, 0, Net16(s_udpPortSetting)) != 0) {
        RecordWinsock();
        host::CloseSocket(s);
        return false;
    }
    uint32_t boundAddress = 0;
    uint16_t boundPort = 0;
    // The port is asked back from the socket because a setting of 0 lets the system choose it.
    host::GetSocketName(s, &boundAddress, &boundPort);
    shared.localUdpPort = boundPort;
    shared.publicAddress = 0; // no port mapping: the public address is learnt from the match server
    shared.publicPort = 0;
    if (shared.receiveThread != nullptr && !RetireReceiveThread(shared)) {
        host::CloseSocket(s);
        return false;
    }
    // Socket and generation must be in place before the thread runs: it gets the generation as its
    // argument and leaves at its first pass if the shared one differs or the socket is kNoSocket.
    shared.udp = s;
    ++shared.udpGeneration;
    host::ThreadHandle* thread = host::CreateThreadSuspended(
        &ReceiveThreadProc, reinterpret_cast<void*>(uintptr_t(shared.udpGeneration)), 0, nullptr);
    if (thread == nullptr) {
        shared.udp = host::kNoSocket;
        host::CloseSocket(s);
        return false;
    }
    // The thread was created suspended, so its handle is stored here before it runs its first
    // instruction.
    shared.receiveThread = thread;
    host::ResumeThread(thread);
    return true;
}

// Connections waiting to be accepted carry owner 0, so a socket without a connection id must find
// nothing rather than one of those.
P2PConnection* OwnedConnection(const SocketTableEntry& e)
{
    return e.connectionId != 0 ? FindOwnedConnection(e.connectionId) : nullptr;
}

} // namespace

void P2PSetLocalUdpPort(uint16_t port)
{
    s_udpPortSetting = port;
}

uint16_t P2PGetBoundUdpPort()
{
    P2PLock lock;
    return SharedSocket().udp != host::kNoSocket ? Net16(SharedSocket().localUdpPort) : 0;
}

void P2PSetSendFilter(P2PSendFilter filter)
{
    s_sendFilter = filter;
}

// Answers a socket table index or -1. Each success counts one use of the UDP socket, which
// P2PReleaseSharedSocket has to give back later.
int P2POpenSharedSocket(int type)
{
    P2PLock lock;
    P2PSharedSocket& shared = SharedSocket();
    if (shared.udp == host::kNoSocket && !OpenUdp(shared)) {
        return -1;
    }
    // The same OS socket is registered again for each user; the entries are told apart by type and
    // port id.
    int index = RegisterOsSocket(shared.udp, uint8_t(type));
    if (index < 0) {
        SocketSetLastError(host::kWsaEmfile);
        // With no use counted, nobody would be left to close the socket just opened. With other
        // users it has to stay open.
        if (shared.useCount == 0) {
            host::CloseSocket(shared.udp);
            shared.udp = host::kNoSocket;
        }
        return -1;
    }
    ++shared.useCount;
    return index;
}

// The last release closes the socket and sets kNoSocket, which the receive thread takes as its
// sign to end. The thread is not waited for: a tick that destroys the last owned connection
// arrives here on that very thread.
void P2PReleaseSharedSocket()
{
    P2PLock lock;
    P2PSharedSocket& shared = SharedSocket();
    if (--shared.useCount <= 0) {
        shared.useCount = 0;
        if (shared.udp != host::kNoSocket) {
            host::CloseSocket(shared.udp);
            shared.udp = host::kNoSocket;
        }
    }
}

// Gives the socket its port id and a fresh connection id. portId is in network order, and 0 asks
// for a free one. Another value is taken without a search, which P2PAccept relies on: an accepted
// socket shares the port id of its listener.
int P2PAllocatePortId(int index, uint16_t portId)
{
    P2PLock lock;
    SocketTableEntry* e = SocketEntry(index);
    if (e == nullptr) {
        SocketSetLastError(host::kWsaEnotsock);
        return -1;
    }
    P2PSharedSocket& shared = SharedSocket();
    if (portId == 0) {
        // 0x4000 tries visit each id from 0xC000 to 0xFFFF once, as the counter goes from 0xFFFF
        // back to 0xC000. None of these is 0, so a portId still 0 after the loop means that
        // connections hold them all.
        for (int tries = 0; tries < 0x4000; ++tries) {
            uint16_t candidate = shared.portIdCounter;
            shared.portIdCounter = candidate == 0xFFFF ? 0xC000 : uint16_t(candidate + 1);
            bool used = false;
            for (P2PConnection* c = shared.connections; c != nullptr; c = c->next) {
                used = used || c->localPortId == Net16(candidate);
            }
            if (!used) {
                portId = Net16(candidate);
                break;
            }
        }
        if (portId == 0) {
            SocketSetLastError(host::kWsaEaddrinuse);
            return -1;
        }
    }
    e->localPortId = portId;
    // An ownerId of 0 means that no socket owns the connection, so the counter skips 0 when it
    // wraps.
    if (++shared.connectionIdCounter == 0) {
        ++shared.connectionIdCounter;
    }
    e->connectionId = shared.connectionIdCounter;
    e->deliveredPosition = 0;
    return 0;
}

// Lays out header, salt if encrypted, MAC if asked for, then payload. The header itself steers
// this: its second byte is its length, its third the protection flags. The answer can be less than
// the length asked for, so callers must go by it.
int _SocketP2PSendTo(const uint8_t* header, const uint8_t* payload, int length, const OvolNetAddress& to)
{
    P2PSharedSocket& shared = SharedSocket();
    uint32_t address = to.publicAddress != 0 ? to.publicAddress : to.privateAddress;
    uint16_t port = to.publicAddress != 0 ? to.publicPort : to.privatePort;
    if (address == 0 || port == 0) {
        SocketSetLastError(host::kWsaEaddrnotavail); // a zero address is refused
        return -1;
    }
    int headerLength = header[1];
    uint8_t security = header[2];
    if (length < 0 || (length > 0 && payload == nullptr)) {
        return -1;
    }
    // Room is kept for both protection blocks whatever the flags: 65507 - 16 - 8 - 8 = 65475
    // payload bytes in a stream packet, 65483 in a datagram. A longer payload is cut to that.
    int room = kMaxDatagram - headerLength - kSaltBytes - kMacBytes;
    if (length > room) {
        length = room;
    }
    // 100 payload bytes in a stream packet with both flags make 16 + 100 + 8 + 8 = 132. Without a
    // payload the packet is the bare header, so control packets carry no salt or MAC even when the
    // flags are set.
    int total = headerLength + (length > 0 ? length + ((security & kSecurityEncrypt) ? kSaltBytes : 0) +
                                                 ((security & kSecurityMac) ? kMacBytes : 0)
                                           : 0);
    auto* packet = static_cast<uint8_t*>(ovolAlloc(16, uint32_t(total), "_SocketP2PSendTo"));
    if (packet == nullptr) {
        ovolSetError(kOvolErrNetNoMemory);
        return -1;
    }
    std::memcpy(packet, header, size_t(headerLength));
    if (length > 0) {
        uint8_t* body = packet + headerLength;
        uint8_t* salt = nullptr;
        if (security & kSecurityEncrypt) {
            salt = body;
            body += kSaltBytes;
        }
        // Encryption starts here: at the MAC if there is one, else at the payload.
        uint8_t* region = body;
        if (security & kSecurityMac) {
            body += kMacBytes;
        }
        std::memcpy(body, payload, size_t(length));
        bool ok = true;
        // The MAC is made over the plain payload and then encrypted with it, so a receiver must
        // decrypt before it can verify. Of the 132 bytes above the last 108 are encrypted; the
        // salt stays readable because decryption needs it.
        if (security & kSecurityMac) {
            ok = ComputePacketMac(region, body, size_t(length));
        }
        if (ok && salt != nullptr) {
            ok = FillSalt(salt) && EncryptPacketBody(salt, region, size_t(packet + total - region));
        }
        if (!ok) {
            ovolSetError(kOvolErrNetProtect);
            ovolFree(packet, "_SocketP2PSendTo");
            return -1;
        }
    }
    // A packet the filter drops leaves rc at 0 and counts as sent, just like one lost on the wire.
    // The filter sees the packet with its protection already applied.
    int rc = 0;
    if (s_sendFilter == nullptr || s_sendFilter(packet, total)) {
        rc = host::SendToSocket(shared.udp, packet, size_t(total), address, port);
    }
    ovolFree(packet, "_SocketP2PSendTo");
    if (rc < 0) {
        int code = host::LastSocketErrorCode();
        SocketSetLastError(code);
        // An unreachable host is noted as the last error but still answered as sent. A stream thus
        // keeps the bytes and sends them again later, and a short loss of the route does not break
        // it.
        if (code != host::kWsaEhostunreach) {
            ovolSetErrorDetail(kOvolErrNetWinsock, uint32_t(code));
            return -1;
        }
    }
    return length;
}

// Works on a copy because decryption is done in place: the original goes into the queue still
// encrypted, and SocketRecvFromExP2P decrypts it there. The length must already cover the header,
// as P2PDispatchDatagram makes sure.
bool P2PPayloadAuthentic(const uint8_t* data, int length)
{
    const uint8_t security = data[2];
    if ((security & kSecurityMac) == 0) {
        return true;
    }
    int offset = data[1];
    std::vector<uint8_t> body(data + offset, data + length);
    size_t at = 0;
    if (security & kSecurityEncrypt) {
        if (body.size() < size_t(kSaltBytes) ||
            !DecryptPacketBody(body.data(), body.data() + kSaltBytes, body.size() - kSaltBytes)) {
            return false;
        }
        at = kSaltBytes;
    }
    if (body.size() - at < size_t(kMacBytes)) {
        return false;
    }
    return VerifyPacketMac(body.data() + at, body.data() + at + kMacBytes, body.size() - at - kMacBytes);
}

int P2PSendDatagram(int index, const void* data, int length, const OvolNetAddress& peer, uint16_t portId)
{
    P2PLock lock;
    SocketTableEntry* e = SocketEntry(index);
    if (e == nullptr || e->type != kSocketTypeP2PDatagram) {
        SocketSetLastError(host::kWsaEnotsock);
        return -1;
    }
    // Type, header length, protection, a zero, then the port ids of sender and receiver.
    // P2PDispatchDatagram drops a datagram whose second byte is not 8 or whose fourth is not 0.
    uint8_t header[kP2PHeaderDatagram] = {kSocketTypeP2PDatagram, kP2PHeaderDatagram, e->security, 0};
    WritePortId(header + 4, e->localPortId);
    WritePortId(header + 6, portId);
    return _SocketP2PSendTo(header, static_cast<const uint8_t*>(data), length, peer);
}

// Queues a copy of the whole packet, header included and still encrypted; the reader undoes the
// protection. The caller holds the lock.
void _SocketP2PHandleReceiveData(const uint8_t* data, int length, uint32_t address, uint16_t port)
{
    P2PSharedSocket& shared = SharedSocket();
    if (shared.queuedPackets >= kMaxQueuedPackets || shared.queuedBytes + size_t(length) > kMaxQueuedBytes) {
        ovolSetError(kOvolErrNetNoRoom); // nobody reads: the datagram is lost
        return;
    }
    // Record and bytes share one block, so one ovolFree of the record releases both.
    auto* p = static_cast<P2PReceivedPacket*>(
        ovolAlloc(16, uint32_t(sizeof(P2PReceivedPacket) + size_t(length)), "_SocketP2PHandleReceiveData"));
    if (p == nullptr) {
        ovolSetError(kOvolErrNetNoMemory);
        return;
    }
    p->next = nullptr;
    p->bytes = reinterpret_cast<uint8_t*>(p + 1);
    std::memcpy(p->bytes, data, size_t(length));
    p->length = uint32_t(length);
    // Only stream packets have a sequence at offset 8. In a datagram those are payload bytes, and
    // the field is not read for it; the length test keeps the read inside a short one.
    p->sequence = length >= 12 ? host::ReadBE32(data + 8) : 0;
    p->sourceAddress = address;
    p->sourcePort = port;
    if (shared.queueTail != nullptr) {
        shared.queueTail->next = p;
    } else {
        shared.queueHead = p;
    }
    shared.queueTail = p;
    ++shared.queuedPackets;
    shared.queuedBytes += size_t(length);
}

// Later steps lean on these checks: they take data[1] as the payload's offset and read port ids
// and sequence at fixed places without looking at the length again. Keys and MACs are not looked
// at here.
void P2PDispatchDatagram(const uint8_t* data, int length, uint32_t address, uint16_t port)
{
    if (data == nullptr || length < kP2PHeaderDatagram || address == 0 || port == 0) {
        return;
    }
    uint8_t type = data[0] & 0x1F;
    uint8_t security = data[2];
    if ((security & ~(kSecurityMac | kSecurityEncrypt)) != 0) {
        return;
    }
    int protection = ((security & kSecurityEncrypt) ? kSaltBytes : 0) + ((security & kSecurityMac) ? kMacBytes : 0);
    if (type == kSocketTypeP2PDatagram) {
        if (data[1] != kP2PHeaderDatagram || data[3] != 0) {
            return;
        }
        // With both flags the protection takes 16 bytes, so a datagram of 24 bytes is dropped and
        // one of 25 is the shortest with a payload. An empty one of exactly 8 bytes passes.
        if (length > kP2PHeaderDatagram && length - kP2PHeaderDatagram <= protection) {
            return; // protection blocks without a payload
        }
        _SocketP2PHandleReceiveData(data, length, address, port);
        return;
    }
    if (type != kSocketTypeP2PStream || data[1] != kP2PHeaderStream || length < kP2PHeaderStream) {
        return;
    }
    uint8_t control = data[3];
    if ((control & ~(kFin | kSyn | kRst | kPsh | kAck)) != 0) {
        return;
    }
    // Without kPsh a packet must be exactly the 16-byte header with at least one flag, and SYN may
    // go with ACK but not with FIN or RST.
    bool hasPayload = length > kP2PHeaderStream;
    // Control packets carry nothing; data carries more than its protection blocks.
    if ((control & kPsh) != 0) {
        if ((control & (kSyn | kFin | kRst)) != 0 || length - kP2PHeaderStream <= protection) {
            return;
        }
    } else if (hasPayload || control == 0 || ((control & kSyn) != 0 && (control & (kFin | kRst)) != 0)) {
        return;
    }
    P2PHandleStreamPacket(data, length, address, port);
}

// Answers the bytes copied, 0 when there is nothing to hand out now, or -1 for a bad argument or
// failed protection. The size is compared with the whole packet, not the payload: 100 payload
// bytes in a 132-byte stream packet need a size of 132.
int SocketRecvFromExP2P(int index, void* buffer, int size, OvolNetAddress* address, uint16_t* portId)
{
    P2PSharedSocket& shared = SharedSocket();
    shared.lock.Enter();
    SocketTableEntry* e = SocketEntry(index);
    if (e == nullptr || buffer == nullptr || size <= 0) {
        shared.lock.Leave();
        SocketSetLastError(host::kWsaEnotsock);
        return -1;
    }
    P2PConnection* c = e->type == kSocketTypeP2PStream ? OwnedConnection(*e) : nullptr;
    // A packet longer than any read of this socket could take would stay first in line for
    // ever, and one forged datagram from the peer's address would stall every later one.
    const uint32_t largest =
        e->largestRead != 0 && e->largestRead < uint32_t(kMaxDatagram) ? e->largestRead : uint32_t(kMaxDatagram);
    P2PReceivedPacket* previous = nullptr;
    P2PReceivedPacket* p = nullptr;
    for (;;) {
        previous = nullptr;
        // The queue holds packets of all sockets, so the match may sit in the middle; previous
        // trails one step behind to unlink it there.
        for (p = shared.queueHead; p != nullptr; previous = p, p = p->next) {
            if ((p->bytes[0] & 0x1F) != e->type) {
                continue;
            }
            if (e->type == kSocketTypeP2PStream) {
                if (c != nullptr && P2PMatchConnection(*c, p->bytes, p->sourceAddress, p->sourcePort)) {
                    break;
                }
            } else if (ReadPortId(p->bytes + 6) == e->localPortId) {
                break;
            }
        }
        if (p == nullptr || (p->length > uint32_t(size) && p->length <= largest)) {
            shared.lock.Leave();
            return 0; // a larger read can still take it
        }
        if (previous != nullptr) {
            previous->next = p->next;
        } else {
            shared.queueHead = p->next;
        }
        // When the last packet goes, the tail moves back, to null if the queue is now empty; the
        // next arrival is then linked as the head.
        if (shared.queueTail == p) {
            shared.queueTail = previous;
        }
        --shared.queuedPackets;
        shared.queuedBytes -= p->length;
        // A packet that gets past this test is longer than largest. It is already off the queue,
        // so it is dropped and the search starts again from the head.
        if (p->length <= uint32_t(size)) {
            break;
        }
        char line[120];
        std::snprintf(line, sizeof(line), "p2p: a %u-byte packet, longer than any read of socket %d (%u), dropped\n",
                      unsigned(p->length), index, unsigned(largest));
        LogLine(line);
        ovolFree(p, "SocketRecvFromExP2P");
    }
    if (address != nullptr) {
        *address = OvolNetAddress();
        address->publicAddress = p->sourceAddress;
        address->publicPort = p->sourcePort;
    }
    if (portId != nullptr) {
        *portId = ReadPortId(p->bytes + 4);
    }
    uint8_t socketSecurity = e->security;
    bool stream = e->type == kSocketTypeP2PStream;
    uint32_t* delivered = &e->deliveredPosition;
    int answer = 0;
    uint8_t* bytes = p->bytes;
    int total = int(p->length);
    int offset = bytes[1];
    if (bytes[2] != socketSecurity) {
        answer = 0; // not the protection this socket agreed
    } else {
        bool ok = true;
        if (bytes[2] & kSecurityEncrypt) {
            if (total - offset < kSaltBytes ||
                !DecryptPacketBody(bytes + offset, bytes + offset + kSaltBytes, size_t(total - offset - kSaltBytes))) {
                ovolSetError(kOvolErrNetDecrypt);
                ok = false;
            }
            offset += kSaltBytes;
        }
        if (ok && (bytes[2] & kSecurityMac)) {
            if (total - offset < kMacBytes ||
                !VerifyPacketMac(bytes + offset, bytes + offset + kMacBytes, size_t(total - offset - kMacBytes))) {
                ovolSetError(kOvolErrNetMac);
                ok = false;
            }
            offset += kMacBytes;
        }
        if (!ok) {
            answer = -1;
        } else {
            bool deliver = true;
            if (stream) {
                // Counted from the peer's first sequence, which need not be 0; modulo 2^32.
                const uint32_t start = c != nullptr ? c->receiveStart : 0;
                // Counts the leading bytes of this packet that were handed out before. With start
                // 0 and 1000 delivered, a packet at 900 with 300 bytes gives 100: those are
                // skipped and 200 are copied. A packet at 1200 gives 2^32 - 200, far over the
                // limit, and so shows a gap.
                const uint32_t d = *delivered + start - p->sequence;
                if (d > uint32_t(kMaxDatagram)) {
                    deliver = false; // beyond what was delivered: it comes again
                } else if (int(d) >= total - offset) {
                    deliver = false; // all of it delivered before
                } else {
                    offset += int(d);
                }
            }
            int n = total - offset;
            if (deliver && n > 0) {
                *delivered += uint32_t(n);
                std::memcpy(buffer, bytes + offset, size_t(n));
                answer = n;
            }
        }
    }
    shared.lock.Leave();
    // The packet is off the queue and belongs to this call alone, so it is freed without the lock.
    ovolFree(p, "SocketRecvFromExP2P");
    return answer;
}

// A datagram socket gives back its use of the UDP socket at once. A stream's connection can
// outlive its socket to finish the closing exchange, and gives the use back when it is destroyed.
// An unknown index counts as closed.
int P2PCloseSocket(int index)
{
    P2PLock lock;
    SocketTableEntry* e = SocketEntry(index);
    if (e == nullptr) {
        return 0;
    }
    if (e->type == kSocketTypeP2PStream) {
        P2PCloseStream(*e);
    } else {
        P2PReleaseSharedSocket();
    }
    return 0;
}

int P2PGetSelfAddress(OvolNetAddress* address, uint16_t* portId)
{
    P2PLock lock;
    P2PSharedSocket& shared = SharedSocket();
    if (shared.udp == host::kNoSocket || address == nullptr) {
        ovolSetErrorDetail(kOvolErrNetWinsock, host::kWsaEnotsock);
        SocketSetLastError(host::kWsaEnotsock);
        return -1;
    }
    address->privateAddress = host::BestInterfaceAddress(0);
    address->publicAddress = address->privateAddress;
    address->privatePort = address->publicPort = shared.localUdpPort;
    // The answer describes the shared UDP socket and not one table entry, so there is no port id
    // to give.
    if (portId != nullptr) {
        *portId = 0;
    }
    return 0;
}

int P2PGetSocketAddress(int index, OvolNetAddress* address, uint16_t* portId)
{
    P2PLock lock;
    SocketTableEntry* e = SocketEntry(index);
    if (e == nullptr || address == nullptr) {
        SocketSetLastError(host::kWsaEnotsock);
        return -1;
    }
    P2PSharedSocket& shared = SharedSocket();
    *address = OvolNetAddress();
    address->publicAddress = shared.publicAddress;
    address->publicPort = shared.publicPort;
    P2PConnection* c = OwnedConnection(*e);
    if (c != nullptr) {
        // The local address depends on the route, so it is asked for with the peer as the target.
        // Without a connection the private address keeps its default.
        uint32_t toward = c->peer.publicAddress != 0 ? c->peer.publicAddress : c->peer.privateAddress;
        address->privateAddress = host::BestInterfaceAddress(toward);
    }
    address->privatePort = shared.localUdpPort;
    if (portId != nullptr) {
        *portId = e->localPortId;
    }
    return 0;
}

int P2PGetPeerAddress(int index, OvolNetAddress* address, uint16_t* portId)
{
    P2PLock lock;
    SocketTableEntry* e = SocketEntry(index);
    if (e == nullptr || address == nullptr) {
        SocketSetLastError(host::kWsaEnotsock);
        return -1;
    }
    *address = OvolNetAddress();
    uint16_t peerPortId = 0;
    P2PConnection* c = OwnedConnection(*e);
    if (c != nullptr) {
        *address = c->peer;
        // A connection made from a received SYN knows only the packet's source, stored as the
        // public pair; the private pair is filled from it.
        if (address->privateAddress == 0) {
            address->privateAddress = address->publicAddress;
            address->privatePort = address->publicPort;
        }
        peerPortId = c->peerPortId;
    }
    if (portId != nullptr) {
        *portId = peerPortId;
    }
    return 0;
}

// Takes no lock, so the caller must hold it or have the receive thread ended. Connections are
// freed directly and not through _SocketP2PDestroyConnection, so the use count stays as it is.
void P2PFreeAll()
{
    P2PSharedSocket& shared = SharedSocket();
    while (shared.queueHead != nullptr) {
        P2PReceivedPacket* next = shared.queueHead->next;
        ovolFree(shared.queueHead, "SocketCleanup");
        shared.queueHead = next;
    }
    shared.queueTail = nullptr;
    shared.queuedPackets = 0;
    shared.queuedBytes = 0;
    while (shared.connections != nullptr) {
        P2PConnection* next = shared.connections->next;
        ovolFree(shared.connections, "SocketCleanup");
        shared.connections = next;
    }
}
