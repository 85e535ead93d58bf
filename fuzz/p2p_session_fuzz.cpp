// A peer-to-peer session from one address: a run of datagrams handed over in order as the
// receive thread would (each a two-byte length, then its bytes), the connections ticked after
// each and the accepted stream read between them. Where the one-datagram target sees a packet,
// this one sees a stream's life: the opening, data in and out of order, replays, FIN and RST
// inside and outside the window, then the close.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "online/ovol/ovol_core.h"
#include "online/ovol/ovol_socket.h"
#include "online/ovol/p2p_internal.h"

namespace {

constexpr uint32_t kPeer = 0x0100007Fu; // 127.0.0.1, network order
constexpr uint16_t kPeerPort = 0x8813;  // 5000, network order
constexpr int kMaxDatagrams = 64;

int s_listener = -1;

void Start()
{
    static const bool s_started = [] {
        qv_fuzz::StartPeerLayer("p2p_session");
        s_listener = SocketCreate(kSocketTypeP2PStream);
        if (s_listener < 0 || SocketBind(s_listener, nullptr, 0x00D0) != 0 || SocketListen(s_listener, 1) != 0) {
            qv_fuzz::Fail("p2p_session", "the listener could not be made");
        }
        return true;
    }();
    (void)s_started;
}

void TickAll()
{
    P2PSharedSocket& shared = SharedSocket();
    for (P2PConnection* c = shared.connections; c != nullptr;) {
        P2PConnection* next = c->next;
        P2PTickConnection(c);
        c = next;
    }
    if (shared.queuedPackets > kMaxQueuedPackets || shared.queuedBytes > kMaxQueuedBytes) {
        qv_fuzz::Fail("p2p_session", "the receive queue grew past its bounds");
    }
}

// A stream datagram to the listener's port: type, header length, flags, the two ports, the
// sequence and the acknowledgement (big-endian), then the payload.
qv_fuzz::Bytes Segment(uint8_t flags, uint32_t sequence, const char* payload)
{
    qv_fuzz::Bytes d = {kSocketTypeP2PStream, 16, 0, flags, 0xC1, 0x23, 0xD0, 0x00, 0, 0, 0, 0, 0, 0, 0, 0};
    for (int i = 0; i < 4; ++i) {
        d[size_t(8 + i)] = uint8_t(sequence >> (24 - 8 * i));
    }
    for (const char* p = payload; *p != 0; ++p) {
        d.push_back(uint8_t(*p));
    }
    return d;
}

qv_fuzz::Bytes Session(const std::vector<qv_fuzz::Bytes>& datagrams)
{
    qv_fuzz::Bytes out;
    for (const qv_fuzz::Bytes& d : datagrams) {
        out.push_back(uint8_t(d.size()));
        out.push_back(uint8_t(d.size() >> 8));
        out.insert(out.end(), d.begin(), d.end());
    }
    return out;
}

} // namespace

std::vector<qv_fuzz::Bytes> qv_fuzz::Seeds()
{
    Start();
    const Bytes syn = Segment(kSyn, 5, "");
    const Bytes ack = Segment(kAck, 5, "");
    const Bytes data = Segment(kPsh | kAck, 5, "data");
    const Bytes more = Segment(kPsh | kAck, 9, "more");
    const Bytes fin = Segment(kFin | kAck, 13, "");
    const Bytes rst = Segment(kRst, 13, "");
    return {
        Session({syn, ack, data, more, fin}), Session({syn, ack, more, data, data, fin}), // out of order, then a replay
        Session({syn, data, rst, data}),                                                  // data after a reset
        Session({syn, syn, ack, fin, fin}),   Session({data, fin, rst}),                  // nothing opened
    };
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Start();
    static uint8_t buffer[kReceiveBufferBytes];
    P2PSharedSocket& shared = SharedSocket();
    int accepted = -1;
    size_t at = 0;
    for (int n = 0; n < kMaxDatagrams && at + 2 <= size; ++n) {
        size_t length = size_t(data[at]) | size_t(data[at + 1]) << 8;
        at += 2;
        length = length < size - at ? length : size - at;
        shared.lock.Enter();
        P2PDispatchDatagram(data + at, int(length), kPeer, kPeerPort);
        TickAll();
        shared.lock.Leave();
        at += length;
        OvolNetAddress from;
        uint16_t port = 0;
        if (accepted < 0) {
            accepted = SocketAccept(s_listener, &from, &port);
        }
        if (accepted >= 0) {
            qv_fuzz::Keep(uint32_t(SocketRecv(accepted, buffer, sizeof(buffer))));
        }
    }
    if (accepted >= 0) {
        SocketClose(accepted);
    }
    // The connection's close and anything queued for nobody end with the case.
    shared.lock.Enter();
    TickAll();
    qv_fuzz::DropQueuedPeerPackets();
    shared.lock.Leave();
    return 0;
}
