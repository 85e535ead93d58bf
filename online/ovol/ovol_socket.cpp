/*
 * Looks a socket index up in a fixed table and, by the entry's type, hands the call to the
 * peer-to-peer layer or to the host's socket wrapper. The table and the shared peer-to-peer state
 * exist only between SocketStartup and SocketCleanup. System sockets take their entry in
 * RegisterOsSocket and give it back in SocketClose, both under the lock in the shared state.
 * Failures are reported in two places: a Winsock number in one slot common to all sockets, and a
 * library code with detail in the error store.
 */
#include "online/ovol/ovol_socket.h"

#include <atomic>
#include <cstring>

#include "host/net_socket.h"
#include "online/ovol/ovol_core.h"
#include "online/ovol/p2p_internal.h"

namespace {

// Null means not started: SocketIsStarted, SocketEntry and RegisterOsSocket all test this pointer.
// It is set only once both blocks are fully prepared.
SocketTableEntry* s_table = nullptr;
P2PSharedSocket* s_shared = nullptr;
// One slot for the whole process, not one per socket or thread, so a later failure on another
// socket overwrites it.
std::atomic<int> s_lastSocketError{0};

constexpr int kWinsockVersionNotSupported = 10092;

// Only the low five bits count: 0x22 & 0x1F is 2, so it is still a peer-to-peer datagram. TCP, 17,
// stays 17 and answers false.
bool IsP2PType(uint8_t type)
{
    uint8_t t = type & 0x1F;
    return t == kSocketTypeP2PDatagram || t == kSocketTypeP2PStream;
}

// Call it straight after the failing host call, before another socket call can replace the
// system's last error. A code of 10054 goes to the slot as it is and to the error store as
// 0x80282401 with detail 10054.
void RecordWinsock()
{
    int code = host::LastSocketErrorCode();
    SocketSetLastError(code);
    ovolSetErrorDetail(kOvolErrNetWinsock, uint32_t(code));
}

// Dereferences the shared state through SharedSocket, so it may be built only while the layer is
// started.
struct TableLock {
    TableLock() { SharedSocket().lock.Enter(); }
    ~TableLock() { SharedSocket().lock.Leave(); }
};

// The private half and both ports stay 0. The port is dropped here because callers hand it back
// through their separate port argument.
OvolNetAddress PublicOnly(uint32_t address, uint16_t)
{
    OvolNetAddress a;
    a.publicAddress = address;
    return a;
}

} // namespace

// An address with no private half matches if its public pair equals either pair of the other.
// Example: a with public 5, port 7 and private 0 equals b with private 5, port 7, whatever b's
// public pair is. When both have a private half, all four fields must agree.
bool OvolNetCompareAddress(const OvolNetAddress& a, const OvolNetAddress& b)
{
    auto halfEqual = [](const OvolNetAddress& x, const OvolNetAddress& y) {
        return (x.publicAddress == y.publicAddress && x.publicPort == y.publicPort) ||
               (x.publicAddress == y.privateAddress && x.publicPort == y.privatePort);
    };
    if (a.privateAddress == 0) {
        return halfEqual(a, b);
    }
    if (b.privateAddress == 0) {
        return halfEqual(b, a);
    }
    return a.publicAddress == b.publicAddress && a.privateAddress == b.privateAddress && a.publicPort == b.publicPort &&
           a.privatePort == b.privatePort;
}

SocketTableEntry* SocketTable()
{
    return s_table;
}

P2PSharedSocket& SharedSocket()
{
    return *s_shared;
}

// Turns an index into an entry, or null when the layer is stopped, the index is outside 0 to 63,
// or the slot is free. Stores no error; EntryOrFail adds that.
SocketTableEntry* SocketEntry(int index)
{
    if (s_table == nullptr || index < 0 || index >= kSocketTableSize || s_table[index].osSocket == host::kNoSocket) {
        return nullptr;
    }
    return &s_table[index];
}

// Answers the slot index, or -1 when the table is full or not there. The socket stays the caller's
// on failure, and the callers close it.
int RegisterOsSocket(host::OsSocket s, uint8_t type)
{
    if (s == host::kNoSocket || s_table == nullptr) {
        return -1;
    }
    TableLock lock;
    for (int i = 0; i < kSocketTableSize; ++i) {
        // The search starts at the handle's value modulo 64 and wraps round. Handle 130 tries slot
        // 2 first, then 3, up to 63, then 0 and 1, so each slot is tried once.
        int slot = int((uint32_t(s) + uint32_t(i)) % kSocketTableSize);
        if (s_table[slot].osSocket == host::kNoSocket) {
            std::memset(&s_table[slot], 0, sizeof(SocketTableEntry));
            s_table[slot].osSocket = s;
            s_table[slot].type = type;
            return slot;
        }
    }
    return -1;
}

// Reading clears the slot in one atomic step, so a code is handed out once. With nothing stored it
// falls back to the system's own last error.
int SocketGetLastError()
{
    int code = s_lastSocketError.exchange(0);
    return code != 0 ? code : host::LastSocketErrorCode();
}

void SocketSetLastError(int code)
{
    s_lastSocketError.store(code);
}

bool SocketIsStarted()
{
    return s_table != nullptr;
}

// A second call answers 0 and changes nothing. Starts are not counted, so a single SocketCleanup
// ends the layer for every user.
int SocketStartup()
{
    if (s_table != nullptr) {
        return 0;
    }
    auto* table =
        static_cast<SocketTableEntry*>(ovolAlloc(16, sizeof(SocketTableEntry) * kSocketTableSize, "SocketStartup"));
    auto* shared = static_cast<P2PSharedSocket*>(ovolAlloc(16, sizeof(P2PSharedSocket), "SocketStartup"));
    // The crypto start comes last in the test, so it is not tried when memory is short and needs
    // no undoing on this path.
    if (table == nullptr || shared == nullptr || !PacketCryptoStart()) {
        ovolFree(table, "SocketStartup");
        ovolFree(shared, "SocketStartup");
        return -1;
    }
    for (int i = 0; i < kSocketTableSize; ++i) {
        std::memset(&table[i], 0, sizeof(SocketTableEntry));
        // A free slot is marked by kNoSocket, not by zeroed bytes, so the mark has to follow the
        // fill.
        table[i].osSocket = host::kNoSocket;
    }
    std::memset(static_cast<void*>(shared), 0, sizeof(P2PSharedSocket));
    shared->udp = host::kNoSocket;
    shared->lock.Initialize();
    shared->portIdCounter = 0xC000;
    s_table = table;
    s_shared = shared;
    return 0;
}

int SocketCleanup()
{
    if (s_table == nullptr) {
        return 0;
    }
    PacketCryptoStop();
    host::ThreadHandle* thread = nullptr;
    // The thread handles are moved out and their fields cleared under the lock, but the waits come
    // after it is released. Waiting with it held would block for good if a thread still needed the
    // lock to finish.
    s_shared->lock.Enter();
    if (s_shared->udp != host::kNoSocket) {
        host::CloseSocket(s_shared->udp);
        s_shared->udp = host::kNoSocket;
    }
    thread = s_shared->receiveThread;
    s_shared->receiveThread = nullptr;
    host::ThreadHandle* retired[kRetiredReceiveThreads];
    for (int i = 0; i < kRetiredReceiveThreads; ++i) {
        retired[i] = s_shared->retiredThreads[i];
        s_shared->retiredThreads[i] = nullptr;
    }
    s_shared->lock.Leave();
    if (thread != nullptr) {
        // No time limit: cleanup returns only when the current and the retired receive threads
        // have all ended.
        host::WaitThread(thread, host::kInfinite);
        host::CloseThread(thread);
    }
    for (host::ThreadHandle* old : retired) {
        if (old != nullptr) {
            host::WaitThread(old, host::kInfinite);
            host::CloseThread(old);
        }
    }
    for (int i = 0; i < kSocketTableSize; ++i) {
        // Peer-to-peer entries are passed over because they share the one UDP socket, already
        // closed above.
        if (s_table[i].osSocket != host::kNoSocket && !IsP2PType(s_table[i].type)) {
            host::CloseSocket(s_table[i].osSocket);
        }
    }
    P2PFreeAll();
    // The lock lives inside the shared block, so it is deleted before that memory is freed, and
    // after the threads that could use it have ended.
    s_shared->lock.Delete();
    ovolFree(s_shared, "SocketCleanup");
    ovolFree(s_table, "SocketCleanup");
    s_shared = nullptr;
    s_table = nullptr;
    (void)kWinsockVersionNotSupported;
    return 0;
}

int SocketCreate(int type)
{
    if (s_table == nullptr) {
        SocketSetLastError(host::kWsaEnotsock);
        return -1;
    }
    if (type == kSocketTypeP2PDatagram || type == kSocketTypeP2PStream) {
        return P2POpenSharedSocket(type);
    }
    if (type != kSocketTypeUdp && type != kSocketTypeTcp) {
        ovolSetError(kOvolErrNetSocketType);
        return -1;
    }
    host::OsSocket s = host::OpenSocket(type == kSocketTypeUdp ? host::SocketKind::kUdp : host::SocketKind::kTcp);
    if (s == host::kNoSocket) {
        RecordWinsock();
        return -1;
    }
    // An object without an address sends to 255.255.255.255, which the system refuses otherwise.
    if (type == kSocketTypeUdp && host::SetSocketBroadcast(s) != 0) {
        // Recorded before the close, which could replace the system's last error.
        RecordWinsock();
        host::CloseSocket(s);
        return -1;
    }
    int index = RegisterOsSocket(s, uint8_t(type));
    if (index < 0) {
        host::CloseSocket(s);
        SocketSetLastError(host::kWsaEmfile);
    }
    return index;
}

bool SocketIsP2P(int index)
{
    SocketTableEntry* e = SocketEntry(index);
    return e != nullptr && IsP2PType(e->type);
}

namespace {

SocketTableEntry* EntryOrFail(int index)
{
    SocketTableEntry* e = SocketEntry(index);
    if (e == nullptr) {
        SocketSetLastError(host::kWsaEnotsock);
    }
    return e;
}

int OsResult(int rc)
{
    if (rc < 0) {
        RecordWinsock();
    }
    return rc;
}

} // namespace

int SocketBind(int index, const OvolNetAddress* address, uint16_t port)
{
    SocketTableEntry* e = EntryOrFail(index);
    if (e == nullptr) {
        return -1;
    }
    // For peer-to-peer sockets the port is a port id and the address is ignored. For system
    // sockets a null address becomes 0, which binds to all local interfaces.
    if (IsP2PType(e->type)) {
        return P2PAllocatePortId(index, port);
    }
    return OsResult(host::BindSocket(e->osSocket, address != nullptr ? address->publicAddress : 0, port));
}

int SocketListen(int index, int backlog)
{
    SocketTableEntry* e = EntryOrFail(index);
    if (e == nullptr) {
        return -1;
    }
    if (IsP2PType(e->type)) {
        return P2PListen(index);
    }
    return OsResult(host::ListenSocket(e->osSocket, backlog));
}

int SocketAccept(int index, OvolNetAddress* address, uint16_t* port)
{
    SocketTableEntry* e = EntryOrFail(index);
    if (e == nullptr) {
        return -1;
    }
    if (IsP2PType(e->type)) {
        return P2PAccept(index, address, port);
    }
    uint32_t peer = 0;
    uint16_t peerPort = 0;
    host::OsSocket s = host::AcceptSocket(e->osSocket, &peer, &peerPort);
    if (s == host::kNoSocket) {
        int code = host::LastSocketErrorCode();
        SocketSetLastError(code);
        // Would-block only means that no connection is waiting, so it reaches the last-error slot
        // but not the error store.
        if (code != host::kWsaEwouldblock) {
            ovolSetErrorDetail(kOvolErrNetWinsock, uint32_t(code));
        }
        return -1;
    }
    int accepted = RegisterOsSocket(s, kSocketTypeTcp);
    if (accepted < 0) {
        host::CloseSocket(s);
        return -1;
    }
    if (address != nullptr) {
        *address = PublicOnly(peer, peerPort);
    }
    if (port != nullptr) {
        *port = peerPort;
    }
    return accepted;
}

int SocketConnect(int index, const OvolNetAddress* address, uint16_t port)
{
    SocketTableEntry* e = EntryOrFail(index);
    if (e == nullptr || address == nullptr) {
        return -1;
    }
    if (IsP2PType(e->type)) {
        return P2PConnect(index, *address, port);
    }
    int rc = host::ConnectSocket(e->osSocket, address->publicAddress, port);
    if (rc < 0) {
        int code = host::LastSocketErrorCode();
        SocketSetLastError(code);
        // A non-blocking connect normally fails this way at first. The caller still gets a
        // negative result and can ask SocketWouldBlock whether it is merely under way.
        if (code != host::kWsaEinprogress && code != host::kWsaEwouldblock) {
            ovolSetErrorDetail(kOvolErrNetWinsock, uint32_t(code));
        }
    }
    return rc;
}

// Looks only at the first index in writeSet; further ones are dropped from the result. Example:
// with index 5 writable, writeSet comes back with count 1 holding 5 and exceptSet with count 0; if
// the connect failed, 5 is in exceptSet instead. On a timeout both are empty.
int SocketSelect(SocketIndexSet* writeSet, SocketIndexSet* exceptSet, uint32_t timeoutMs)
{
    if (writeSet == nullptr || exceptSet == nullptr || writeSet->count < 1) {
        SocketSetLastError(host::kWsaEinval);
        return -1;
    }
    int index = writeSet->indexes[0];
    SocketTableEntry* e = SocketEntry(index);
    // Has to run before the counts are cleared, because the peer-to-peer poll takes the sets as
    // its input.
    if (e != nullptr && IsP2PType(e->type)) {
        return P2PPollSocket(writeSet, exceptSet);
    }
    writeSet->count = exceptSet->count = 0;
    if (e == nullptr) {
        SocketSetLastError(host::kWsaEnotsock);
        return -1;
    }
    bool failed = false;
    int n = host::WaitSocketWritable(e->osSocket, timeoutMs, &failed);
    if (n < 0) {
        RecordWinsock();
        return -1;
    }
    if (n >= 1) {
        if (failed) {
            exceptSet->indexes[exceptSet->count++] = index;
        } else {
            writeSet->indexes[writeSet->count++] = index;
        }
    }
    return n;
}

int SocketClose(int index)
{
    SocketTableEntry* e = EntryOrFail(index);
    if (e == nullptr) {
        return -1;
    }
    // P2PCloseSocket below runs with this lock already held.
    TableLock lock;
    int rc = 0;
    if (IsP2PType(e->type)) {
        rc = P2PCloseSocket(index);
    } else {
        rc = OsResult(host::CloseSocket(e->osSocket));
    }
    // The slot is freed even when the close reported an error, so the index must not be used again
    // whatever the result.
    std::memset(e, 0, sizeof(SocketTableEntry));
    e->osSocket = host::kNoSocket;
    return rc;
}

int SocketSend(int index, const void* data, int length)
{
    SocketTableEntry* e = EntryOrFail(index);
    if (e == nullptr || data == nullptr || length < 0) {
        return -1;
    }
    if (IsP2PType(e->type)) {
        return P2PStreamSend(index, data, length);
    }
    int n = host::SendSocket(e->osSocket, data, size_t(length));
    if (n < 0) {
        // Would-block becomes 0 bytes sent, so the caller can try again later; a negative result
        // is a real failure.
        if (host::LastSocketErrorCode() == host::kWsaEwouldblock) {
            SocketSetLastError(host::kWsaEwouldblock);
            return 0;
        }
        RecordWinsock();
    }
    return n;
}

// The results differ from plain recv: 0 means nothing to read yet, and -1 covers both an error and
// a peer that closed.
int SocketRecv(int index, void* buffer, int size)
{
    SocketTableEntry* e = EntryOrFail(index);
    if (e == nullptr || buffer == nullptr || size <= 0) {
        return -1;
    }
    if (IsP2PType(e->type)) {
        return P2PStreamRecv(index, buffer, size);
    }
    int n = host::RecvSocket(e->osSocket, buffer, size_t(size));
    if (n == 0) {
        return -1; // the peer closed
    }
    if (n < 0) {
        if (host::LastSocketErrorCode() == host::kWsaEwouldblock) {
            SocketSetLastError(host::kWsaEwouldblock);
            return 0;
        }
        RecordWinsock();
    }
    return n;
}

int SocketSendTo(int index, const void* data, int length, const OvolNetAddress* address, uint16_t port)
{
    SocketTableEntry* e = EntryOrFail(index);
    if (e == nullptr || address == nullptr || (data == nullptr && length != 0) || length < 0) {
        return -1;
    }
    if (IsP2PType(e->type)) {
        return P2PSendDatagram(index, data, length, *address, port);
    }
    if (address->publicAddress == 0 || port == 0) {
        SocketSetLastError(host::kWsaEaddrnotavail); // a zero address is refused
        return -1;
    }
    int n = host::SendToSocket(e->osSocket, data, size_t(length), address->publicAddress, port);
    if (n < 0) {
        // An unreachable host counts as sent, as if the datagram were lost on the way, and neither
        // error place is written.
        if (host::LastSocketErrorCode() == host::kWsaEhostunreach) {
            return length;
        }
        RecordWinsock();
    }
    return n;
}

int SocketRecvFrom(int index, void* buffer, int size, OvolNetAddress* address, uint16_t* port)
{
    SocketTableEntry* e = EntryOrFail(index);
    if (e == nullptr || buffer == nullptr || size <= 0) {
        return -1;
    }
    if (IsP2PType(e->type)) {
        return SocketRecvFromExP2P(index, buffer, size, address, port);
    }
    uint32_t from = 0;
    uint16_t fromPort = 0;
    int n = host::RecvFromSocket(e->osSocket, buffer, size_t(size), &from, &fromPort);
    if (n < 0) {
        int code = host::LastSocketErrorCode();
        SocketSetLastError(code);
        // On a UDP socket Windows reports a connection reset when an earlier send met a closed
        // port. Treating it as "nothing received" keeps one vanished peer from failing a socket
        // that serves others. The code still reaches the last-error slot.
        if (code == host::kWsaEwouldblock || code == host::kWsaEconnreset) {
            return 0;
        }
        ovolSetErrorDetail(kOvolErrNetWinsock, uint32_t(code));
        return -1;
    }
    if (address != nullptr) {
        *address = PublicOnly(from, fromPort);
    }
    if (port != nullptr) {
        *port = fromPort;
    }
    return n;
}

int SocketGetLocalAddress(int index, OvolNetAddress* address, uint16_t* port)
{
    // Index -1 names no socket: it asks the peer-to-peer layer for this machine's own address, so
    // it must be handled before the table lookup rejects it.
    if (index == -1) {
        return P2PGetSelfAddress(address, port);
    }
    SocketTableEntry* e = EntryOrFail(index);
    if (e == nullptr || address == nullptr) {
        return -1;
    }
    if (IsP2PType(e->type)) {
        return P2PGetSocketAddress(index, address, port);
    }
    uint32_t a = 0;
    uint16_t p = 0;
    if (OsResult(host::GetSocketName(e->osSocket, &a, &p)) < 0) {
        return -1;
    }
    *address = PublicOnly(a, p);
    if (port != nullptr) {
        *port = p;
    }
    return 0;
}

int SocketGetPeerAddress(int index, OvolNetAddress* address, uint16_t* port)
{
    SocketTableEntry* e = EntryOrFail(index);
    if (e == nullptr || address == nullptr) {
        return -1;
    }
    if (IsP2PType(e->type)) {
        return P2PGetPeerAddress(index, address, port);
    }
    uint32_t a = 0;
    uint16_t p = 0;
    if (OsResult(host::GetSocketPeer(e->osSocket, &a, &p)) < 0) {
        return -1;
    }
    *address = PublicOnly(a, p);
    if (port != nullptr) {
        *port = p;
    }
    return 0;
}

// Unlike the two options below, this one does not test the type, so a peer-to-peer entry's system
// socket is switched too.
int SocketSetNonBlocking(int index)
{
    SocketTableEntry* e = EntryOrFail(index);
    return e != nullptr ? OsResult(host::SetSocketNonBlocking(e->osSocket)) : -1;
}

int SocketSetReuseAddress(int index)
{
    SocketTableEntry* e = EntryOrFail(index);
    if (e == nullptr) {
        return -1;
    }
    return IsP2PType(e->type) ? 0 : OsResult(host::SetSocketReuseAddress(e->osSocket));
}

int SocketSetNoDelay(int index)
{
    SocketTableEntry* e = EntryOrFail(index);
    if (e == nullptr) {
        return -1;
    }
    return IsP2PType(e->type) ? 0 : OsResult(host::SetSocketNoDelay(e->osSocket));
}

// Answers 1 for done and 0 for a bad index, unlike the 0 and -1 used elsewhere here. The flags add
// up: MAC and encryption together make 0x03, and nothing here clears one again short of closing
// the socket.
int SocketEnableMac(int index)
{
    SocketTableEntry* e = SocketEntry(index);
    if (e == nullptr) {
        return 0;
    }
    e->security |= kSecurityMac;
    return 1;
}

void SocketSetLargestRead(int index, uint32_t bytes)
{
    // Silently ignored for system sockets and bad indexes.
    if (SocketTableEntry* e = SocketEntry(index); e != nullptr && IsP2PType(e->type)) {
        e->largestRead = bytes;
    }
}

int SocketEnableEncryption(int index)
{
    SocketTableEntry* e = SocketEntry(index);
    if (e == nullptr) {
        return 0;
    }
    e->security |= kSecurityEncrypt;
    return 1;
}

// The answer is itself the error number, so a bad index yields kWsaEnotsock rather than -1. For a
// peer-to-peer socket this also clears the shared slot.
int SocketGetError(int index)
{
    SocketTableEntry* e = SocketEntry(index);
    if (e == nullptr) {
        return host::kWsaEnotsock;
    }
    if (IsP2PType(e->type)) {
        return SocketGetLastError();
    }
    int code = host::GetSocketPendingError(e->osSocket);
    if (code < 0) {
        RecordWinsock();
        return host::LastSocketErrorCode();
    }
    return code;
}

// Consumes the stored code, so ask once after a failed call; a second call sees only the system's
// last error.
bool SocketWouldBlock()
{
    int code = SocketGetLastError();
    return code == host::kWsaEwouldblock || code == host::kWsaEinprogress;
}
