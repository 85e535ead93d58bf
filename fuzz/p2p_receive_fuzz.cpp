// The peer-to-peer receive path: one datagram as the receive thread hands it over, then the
// readers of a protected datagram socket, a listener and a connected stream take what it left.
#include <cstdlib>
#include <cstring>

#include "fuzz/fuzz_support.h"
#include "online/ovol/ovol_core.h"
#include "online/ovol/ovol_socket.h"
#include "online/ovol/p2p_internal.h"

namespace {

// Both constants are spelled as a little-endian host stores them: 0x8813 lies in memory as the
// bytes 13 88, which read in network order are 0x1388, or 5000.
constexpr uint32_t kPeer = 0x0100007Fu; // 127.0.0.1, network order
constexpr uint16_t kPeerPort = 0x8813;  // 5000, network order

int s_datagram = -1, s_listener = -1;

void Start()
{
    // The initializer of a function-local static runs once per process, so every input reuses the
    // same two sockets. Whatever an input leaves on them must be cleared before it returns.
    static const bool s_started = [] {
        qv_fuzz::StartPeerLayer("p2p_receive");
        s_datagram = SocketCreate(kSocketTypeP2PDatagram);
        s_listener = SocketCreate(kSocketTypeP2PStream);
        if (s_datagram < 0 || s_listener < 0 || SocketBind(s_datagram, nullptr, 0x01C0) != 0 ||
            SocketBind(s_listener, nullptr, 0x00D0) != 0 || SocketListen(s_listener, 1) != 0) {
            qv_fuzz::Fail("p2p_receive", "the sockets could not be made");
        }
        SocketEnableMac(s_datagram);
        SocketEnableEncryption(s_datagram);
        return true;
    }();
    (void)s_started;
}

} // namespace

std::vector<qv_fuzz::Bytes> qv_fuzz::Seeds()
{
    Start();
    // The first row is an 8-byte header, 16 more bytes and one byte of payload. The others have
    // 16-byte headers with the flags in the fourth byte; the last carries sequence 4, just past
    // the four bytes of "data" sent at sequence 0.
    return {
        {2, 8, 3, 0, 0x01, 0xC0, 0x01, 0xC0, 1, 2, 3, 4, 5, 6, 7, 8, 1, 2, 3, 4, 5, 6, 7, 8, 'x'},
        {18, 16, 0, 0x02, 0x00, 0xC1, 0x00, 0xD0, 0, 0, 0, 0, 0, 0, 0, 0},
        {18, 16, 0, 0x10, 0x00, 0xC1, 0x00, 0xD0, 0, 0, 0, 0, 0, 0, 0, 0},
        {18, 16, 0, 0x18, 0x00, 0xC1, 0x00, 0xD0, 0, 0, 0, 0, 0, 0, 0, 0, 'd', 'a', 't', 'a'},
        {18, 16, 0, 0x11, 0x00, 0xC1, 0x00, 0xD0, 0, 0, 0, 4, 0, 0, 0, 0},
    };
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Start();
    P2PSharedSocket& shared = SharedSocket();
    // One hold of the lock covers the dispatch, the ticks and the reading of the queue counters;
    // it is released before the socket calls.
    shared.lock.Enter();
    P2PDispatchDatagram(data, int(size < 70000 ? size : 70000), kPeer, kPeerPort);
    for (P2PConnection* c = shared.connections; c != nullptr;) {
        // The next link is read before the tick, so the walk does not need c to be still linked or
        // alive afterwards.
        P2PConnection* next = c->next;
        P2PTickConnection(c);
        c = next;
    }
    if (shared.queuedPackets > kMaxQueuedPackets || shared.queuedBytes > kMaxQueuedBytes) {
        qv_fuzz::Fail("p2p_receive", "the receive queue grew past its bounds");
    }
    shared.lock.Leave();
    static uint8_t buffer[kReceiveBufferBytes];
    OvolNetAddress from;
    uint16_t port = 0;
    while (SocketRecvFrom(s_datagram, buffer, sizeof(buffer), &from, &port) != 0) {
    }
    int accepted = SocketAccept(s_listener, &from, &port);
    // A negative result means no stream was waiting. An accepted one is read once and closed, so
    // that it does not carry over into the next input.
    if (accepted >= 0) {
        SocketRecv(accepted, buffer, sizeof(buffer));
        SocketClose(accepted);
    }
    // Unread packets of nobody's port stay until the layer stops; keep the runs independent.
    shared.lock.Enter();
    qv_fuzz::DropQueuedPeerPackets();
    shared.lock.Leave();
    return 0;
}
