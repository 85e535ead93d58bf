/*
 * Exercises the peer-to-peer socket layer inside one process, where both ends share a single UDP
 * socket on the loopback address and are told apart by 16-bit port ids. Outgoing datagrams pass
 * RecordingFilter, which keeps a copy and may drop stream data, so a test can inspect, alter or
 * replay real traffic. Inject takes the opposite path and hands bytes straight to the dispatcher
 * under the shared lock, skipping the network. The fixture starts the library before the sockets
 * and stops them in reverse, with fresh keys per test. Arrivals over the real socket are
 * asynchronous, so tests poll with a time limit.
 */
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/system_info.h"
#include "host/thread.h"
#include "online/ovol/ovol_core.h"
#include "online/ovol/ovol_socket.h"
#include "online/ovol/p2p_internal.h"

namespace {

// aligned_alloc wants a size that is a multiple of the alignment, so the size is rounded up: 20
// bytes at alignment 16 become (20 + 15) / 16 * 16 = 32.
void* TestAlloc(uint32_t alignment, uint32_t size)
{
    return std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
}

// Memory from aligned_alloc goes back through plain free, so this must stay the partner of
// TestAlloc.
void TestFree(void* p)
{
    std::free(p);
}

constexpr uint32_t kLoopback = 0x0100007Fu; // 127.0.0.1 in network order

// Swaps the two bytes, which gives network order on a little-endian host: 0xC101 becomes 0x01C1
// and lies in memory as C1 01.
uint16_t Net16(uint16_t v)
{
    return uint16_t((v >> 8) | (v << 8));
}

// Every datagram sent, as it went out; and an optional rule that drops some.
std::mutex s_sentLock;
// Guarded by s_sentLock, since packets can be sent while a test is reading; tests take a copy
// through Sent().
std::vector<std::vector<uint8_t>> s_sent;
// 0 drops nothing; 4 drops the 4th, 8th, 12th counted data packet and so on.
std::atomic<int> s_dropEvery{0};
// Advances only while a drop rule is set, because the test in RecordingFilter stops at the zero
// rule before it gets to the increment.
std::atomic<int> s_dataSeen{0};
std::vector<std::vector<uint8_t>> s_held; // dropped data packets, for delivering late

// Answers false to drop the datagram. The copy is made before that decision, so s_sent also holds
// packets that were never delivered.
bool RecordingFilter(const uint8_t* data, int length)
{
    std::lock_guard<std::mutex> lock(s_sentLock);
    s_sent.emplace_back(data, data + length);
    // A stream header is 16 bytes, so a packet no longer than that has no payload and is neither
    // counted nor dropped; a bare SYN therefore gets through under any drop rule.
    bool isData = length > 16 && data[0] == kSocketTypeP2PStream;
    int every = s_dropEvery.load();
    if (isData && every > 0 && ++s_dataSeen % every == 0) {
        s_held.emplace_back(data, data + length);
        return false;
    }
    return true;
}

class P2PTest : public ::testing::Test {
protected:
    // The local port is set before a test makes its first socket, because that first socket is
    // what opens the shared UDP socket. The counters are reset here since they are globals that
    // outlive a test.
    void SetUp() override
    {
        OvolStartupParams params{&TestAlloc, &TestFree, 0, 0, 0};
        ASSERT_EQ(ovolStartup(&params), 0u);
        ASSERT_EQ(SocketStartup(), 0);
        P2PSetLocalUdpPort(0); // tests run side by side: let the system choose
        P2PSetSendFilter(&RecordingFilter);
        s_sent.clear();
        s_held.clear();
        s_dropEvery = 0;
        s_dataSeen = 0;
        uint8_t mac[8], cipher[16];
        ASSERT_EQ(ovolNetGenerateKeys(mac, cipher), 0u);
        ovolNetSetKeys(mac, cipher);
        ovolForceError(0, 0);
    }
    // Undoes SetUp from the inside out: sockets go before the library they stand on, and the
    // filter is taken off once they are down. The usual UDP port is put back because the setting
    // is global.
    void TearDown() override
    {
        SocketCleanup();
        ovolCleanup();
        P2PSetSendFilter(nullptr);
        P2PSetLocalUdpPort(kP2PUdpPort);
    }

    // Call it after a socket has been made: with none open the bound port is 0 and the address
    // leads nowhere. The private half keeps its defaults.
    OvolNetAddress Self() const
    {
        OvolNetAddress a;
        a.publicAddress = kLoopback;
        a.publicPort = Net16(P2PGetBoundUdpPort());
        return a;
    }

    // Returns a copy, so the caller can index it freely while further packets are being recorded.
    std::vector<std::vector<uint8_t>> Sent()
    {
        std::lock_guard<std::mutex> lock(s_sentLock);
        return s_sent;
    }

    // As if the datagram had come in from our own socket.
    void Inject(const std::vector<uint8_t>& d)
    {
        // The dispatcher changes queues and connections that the receive thread also uses, so it
        // is called with the shared lock held. It runs to its end here, so a test can check the
        // effect right after Inject without waiting.
        SharedSocket().lock.Enter();
        P2PDispatchDatagram(d.data(), int(d.size()), kLoopback, Net16(P2PGetBoundUdpPort()));
        SharedSocket().lock.Leave();
    }

    // Returns on the first non-zero result, so -1 comes back at once and 0 means that nothing came
    // within the time. The unsigned difference stays right when the tick counter wraps.
    int ReadWithin(int index, void* buffer, int size, uint32_t ms, OvolNetAddress* from = nullptr)
    {
        uint32_t start = host::GetTickCountMs();
        for (;;) {
            int n = SocketRecvFrom(index, buffer, size, from, nullptr);
            if (n != 0 || host::GetTickCountMs() - start > ms) {
                return n;
            }
            host::Sleep(2);
        }
    }

    // A peer at `fakePort` of our own address opens a stream to port 0xD000 from `sequence`: its
    // SYN and ACK are injected; what `listener` accepted within 3 s, -1 for nothing. The SYN's
    // header is left in `syn` for the packets that follow.
    int AcceptForgedPeer(int listener, uint16_t fakePort, uint32_t sequence, std::vector<uint8_t>& syn)
    {
        // Header layout: type, header length, security flags, control bits, source port id,
        // destination port id, then the sequence from byte 8. Port ids are big-endian, so 0xC124
        // is written as C1 24.
        syn = {kSocketTypeP2PStream, 16, 0, kSyn, uint8_t(fakePort >> 8), uint8_t(fakePort), 0xD0, 0x00};
        syn.resize(16, 0);
        // Writes the sequence with its high byte first: 0x7FFFFFFE gives 7F FF FF FE in bytes 8 to
        // 11.
        for (int i = 0; i < 4; ++i) {
            syn[8 + size_t(i)] = uint8_t(sequence >> (24 - 8 * i));
        }
        Inject(syn);
        // Completes the handshake on behalf of the peer, which does not exist as a socket. It
        // differs from the SYN in the control byte alone and so has the same sequence.
        std::vector<uint8_t> ack = syn;
        ack[3] = kAck;
        Inject(ack);
        int accepted = -1;
        const uint32_t begin = host::GetTickCountMs();
        while (accepted < 0 && host::GetTickCountMs() - begin < 3000) {
            accepted = SocketAccept(listener, nullptr, nullptr);
            host::Sleep(2);
        }
        return accepted;
    }
};

TEST_F(P2PTest, DatagramsCarrySaltAndMacAsTheirFlagsSay)
{
    // Both sockets share one UDP socket; the port ids bound below decide which of them gets a
    // datagram.
    int a = SocketCreate(kSocketTypeP2PDatagram);
    int b = SocketCreate(kSocketTypeP2PDatagram);
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    ASSERT_EQ(SocketBind(a, nullptr, Net16(0xC101)), 0);
    ASSERT_EQ(SocketBind(b, nullptr, Net16(0xC102)), 0);
    const char payload[] = "orders";
    OvolNetAddress to = Self();

    // MAC only: the MAC stands in the clear before the payload.
    SocketEnableMac(a);
    SocketEnableMac(b);
    ASSERT_EQ(SocketSendTo(a, payload, 6, &to, Net16(0xC102)), 6);
    char buffer[64] = {};
    OvolNetAddress from;
    ASSERT_EQ(ReadWithin(b, buffer, sizeof(buffer), 2000, &from), 6);
    EXPECT_EQ(std::string(buffer, 6), "orders");
    EXPECT_EQ(from.publicAddress, kLoopback);
    std::vector<uint8_t> sent = Sent().back();
    // 8 bytes of header, 8 of MAC and 6 of payload make 22, so the payload starts at byte 16.
    ASSERT_EQ(sent.size(), 8u + 8u + 6u);
    EXPECT_EQ(sent[0], kSocketTypeP2PDatagram);
    EXPECT_EQ(sent[2], kSecurityMac);
    EXPECT_EQ(std::memcmp(sent.data() + 16, payload, 6), 0);

    // A changed bit fails the check at the reader.
    std::vector<uint8_t> forged = sent;
    // Byte 20 is the fifth payload byte, the second r of "orders". Header and length stay valid,
    // so the MAC is the one thing that can give the change away.
    forged[20] ^= 1;
    Inject(forged);
    // The forged datagram is queued like a good one and refused when it is read, which is why the
    // error shows up here and not in Inject.
    EXPECT_EQ(SocketRecvFrom(b, buffer, sizeof(buffer), nullptr, nullptr), -1);
    EXPECT_EQ(ovolTakeError(), kOvolErrNetMac);

    // Both: the salt is clear, MAC and payload enciphered; two sends differ.
    SocketEnableEncryption(a);
    SocketEnableEncryption(b);
    ASSERT_EQ(SocketSendTo(a, payload, 6, &to, Net16(0xC102)), 6);
    ASSERT_EQ(SocketSendTo(a, payload, 6, &to, Net16(0xC102)), 6);
    auto all = Sent();
    std::vector<uint8_t> first = all[all.size() - 2], second = all.back();
    // The salt now stands at 8 to 15, the MAC at 16 to 23 and the payload at 24 to 29, 30 bytes in
    // all. The 14 bytes compared below from byte 16 are MAC and payload together.
    ASSERT_EQ(first.size(), 8u + 8u + 8u + 6u);
    EXPECT_NE(std::memcmp(first.data() + 8, second.data() + 8, 8), 0) << "fresh salts";
    EXPECT_NE(std::memcmp(first.data() + 24, payload, 6), 0) << "enciphered";
    EXPECT_NE(std::memcmp(first.data() + 16, second.data() + 16, 14), 0);
    // Both datagrams must come back to the same text although their bytes on the wire differ.
    for (int i = 0; i < 2; ++i) {
        std::memset(buffer, 0, sizeof(buffer));
        ASSERT_EQ(ReadWithin(b, buffer, sizeof(buffer), 2000), 6);
        EXPECT_EQ(std::string(buffer, 6), "orders");
    }
}

TEST_F(P2PTest, ReadsNeverTakeWhatDoesNotFitOrIsNotTheirs)
{
    int a = SocketCreate(kSocketTypeP2PDatagram);
    int b = SocketCreate(kSocketTypeP2PDatagram);
    ASSERT_EQ(SocketBind(a, nullptr, Net16(0xC201)), 0);
    ASSERT_EQ(SocketBind(b, nullptr, Net16(0xC202)), 0);
    OvolNetAddress to = Self();
    // Takes the lock because the receive thread may be changing the count at the same moment.
    const auto queuedNow = [] {
        SharedSocket().lock.Enter();
        const int n = SharedSocket().queuedPackets;
        SharedSocket().lock.Leave();
        return n;
    };
    const int before = queuedNow();
    std::string big(100, 'x');
    ASSERT_EQ(SocketSendTo(a, big.data(), 100, &to, Net16(0xC202)), 100);
    ASSERT_EQ(SocketSendTo(a, "z", 1, &to, Net16(0x1234)), 1); // nobody reads that port id
    // The receive thread queues what arrives: wait for it, not for a fixed time, on a loaded machine.
    for (uint32_t start = host::GetTickCountMs(); queuedNow() == before && host::GetTickCountMs() - start < 5000;) {
        host::Sleep(2);
    }
    // The buffer must have room for the header as well. A read that is too small answers 0, as if
    // nothing were waiting, and leaves the packet queued for a larger buffer.
    char small[50];
    EXPECT_EQ(SocketRecvFrom(b, small, sizeof(small), nullptr, nullptr), 0) << "header included, 108 > 50";
    EXPECT_EQ(SocketRecvFrom(b, small, sizeof(small), nullptr, nullptr), 0) << "it stays first in line";
    char fits[200];
    EXPECT_EQ(SocketRecvFrom(b, fits, sizeof(fits), nullptr, nullptr), 100);

    // A forged packet no read could ever take is dropped, and what follows it is read: longer
    // than the owner's largest read, or than any datagram a peer sends.
    struct Oversized {
        uint32_t largestRead;
        size_t length;
    };
    // With a largest read of 200, a datagram of 201 can never be taken. With 0 no owner's limit
    // applies, and the bound is UDP over IPv4: 65535 less 20 and 8 bytes of headers leaves 65507,
    // so 65508 is one too many.
    for (const Oversized& o : {Oversized{200, 201}, Oversized{0, 65508}}) {
        SocketSetLargestRead(b, o.largestRead);
        std::vector<uint8_t> forged(o.length, 'f');
        // A well-formed unprotected header from port id 0xC201 to 0xC202, so nothing but the
        // length speaks against the packet.
        const uint8_t header[] = {2, 8, 0, 0, 0xC2, 0x01, 0xC2, 0x02};
        std::memcpy(forged.data(), header, sizeof(header));
        Inject(forged);
        Inject({2, 8, 0, 0, 0xC2, 0x01, 0xC2, 0x02, 'n'});
        // The very first read must return the small packet: had the oversized one stayed at the
        // head, it would have blocked the queue for good.
        EXPECT_EQ(SocketRecvFrom(b, small, sizeof(small), nullptr, nullptr), 1) << o.length;
        EXPECT_EQ(small[0], 'n');
    }
    SocketSetLargestRead(b, 0);

    OvolNetAddress zero;
    EXPECT_EQ(SocketSendTo(a, "z", 1, &zero, Net16(0xC202)), -1) << "a zero address is refused";
    EXPECT_EQ(SocketGetLastError(), 10049);
    // The public half stays zero, so a send that succeeds must have gone to the private address.
    OvolNetAddress privateOnly;
    privateOnly.privateAddress = kLoopback;
    privateOnly.privatePort = to.publicPort;
    EXPECT_EQ(SocketSendTo(a, "p", 1, &privateOnly, Net16(0xC202)), 1) << "reached at its private address";
    EXPECT_EQ(ReadWithin(b, fits, sizeof(fits), 2000), 1);

    // Packets that the wire format forbids are dropped before they queue.
    int queued = SharedSocket().queuedPackets;
    // The first four are addressed to b's port id, so they are not dropped merely for want of a
    // reader. The fourth has 4 bytes after its header where the MAC by itself takes 8.
    std::vector<std::vector<uint8_t>> bad = {
        {2, 8, 0, 1, 0xC2, 0x01, 0xC2, 0x02},             // control bits on a datagram
        {2, 9, 0, 0, 0xC2, 0x01, 0xC2, 0x02, 0},          // wrong header length
        {2, 8, 4, 0, 0xC2, 0x01, 0xC2, 0x02, 1},          // unknown security bit
        {2, 8, 1, 0, 0xC2, 0x01, 0xC2, 0x02, 1, 2, 3, 4}, // MAC flag without room for a MAC and payload
        {2, 8, 0},                                        // short
    };
    for (const auto& d : bad) {
        Inject(d);
    }
    EXPECT_EQ(SharedSocket().queuedPackets, queued);
    SharedSocket().lock.Enter();
    // Dispatched directly, because Inject gives loopback as the source. The same bytes are queued
    // in the loop below, so here it is the zero source that gets them refused.
    const uint8_t ok[] = {2, 8, 0, 0, 0xC2, 0x01, 0xC2, 0x02, 'k'};
    P2PDispatchDatagram(ok, sizeof(ok), 0, Net16(5000));
    SharedSocket().lock.Leave();
    EXPECT_EQ(SharedSocket().queuedPackets, queued) << "a zero source address";

    // Ten more than the limit, on top of whatever is still queued: the count has to stop at the
    // limit and not grow with what arrives.
    for (int i = 0; i < kMaxQueuedPackets + 10; ++i) {
        Inject(std::vector<uint8_t>(ok, ok + sizeof(ok)));
    }
    EXPECT_EQ(SharedSocket().queuedPackets, kMaxQueuedPackets) << "unread datagrams are bounded";
}

TEST_F(P2PTest, SocketTableHoldsSixtyFourAndRefusesBadIndexes)
{
    std::vector<int> made;
    for (int i = 0; i < kSocketTableSize; ++i) {
        int s = SocketCreate(kSocketTypeP2PDatagram);
        ASSERT_GE(s, 0) << i;
        made.push_back(s);
    }
    EXPECT_EQ(SocketCreate(kSocketTypeP2PDatagram), -1);
    // 64 is the first index past a table that runs from 0 to 63, and the call answers 0 for it.
    EXPECT_EQ(SocketEnableMac(64), 0);
    // The table is still full at this point, yet the error reported is the one for the type.
    EXPECT_EQ(SocketCreate(5), -1);
    EXPECT_EQ(ovolTakeError(), kOvolErrNetSocketType);
    for (int s : made) {
        EXPECT_EQ(SocketClose(s), 0);
    }
    EXPECT_EQ(P2PGetBoundUdpPort(), 0) << "the last close closes the UDP socket";
    OvolNetAddress self;
    EXPECT_EQ(SocketGetLocalAddress(-1, &self, nullptr), -1);
    EXPECT_EQ(ovolGetErrorDetail(), 10038u);
    int again = SocketCreate(kSocketTypeP2PDatagram);
    EXPECT_GE(again, 0) << "the next open makes socket and thread again";
    EXPECT_NE(P2PGetBoundUdpPort(), 0);
}

// Connects a stream to a listener on the same shared socket; answers the two ends.
void Connect(bool protect, int* client, int* server)
{
    // A failed ASSERT leaves this function but not the test that called it. The results are
    // written at the very end for that reason, and callers start them at -1 and check the client
    // before going on.
    int listener = SocketCreate(kSocketTypeP2PStream);
    ASSERT_GE(listener, 0);
    // Filled in after the listener exists, since the bound UDP port is not known before the first
    // socket.
    OvolNetAddress self;
    self.publicAddress = kLoopback;
    self.publicPort = Net16(P2PGetBoundUdpPort());
    ASSERT_EQ(SocketBind(listener, nullptr, Net16(0xD000)), 0);
    int c = SocketCreate(kSocketTypeP2PStream);
    ASSERT_GE(c, 0);
    // Protection is switched on before listening and connecting. The accepted stream gets no such
    // calls of its own; it takes its protection from the listener.
    if (protect) {
        SocketEnableMac(listener);
        SocketEnableEncryption(listener);
        SocketEnableMac(c);
        SocketEnableEncryption(c);
    }
    ASSERT_EQ(SocketListen(listener, 1), 0);
    // Connecting does not wait: it answers -1 with 10035 while the handshake goes on, and the
    // select loop below finds out when it is done.
    EXPECT_EQ(SocketConnect(c, &self, Net16(0xD000)), -1);
    EXPECT_EQ(SocketGetLastError(), 10035) << "the SYN went out";
    int accepted = -1;
    uint32_t start = host::GetTickCountMs();
    while (accepted < 0 && host::GetTickCountMs() - start < 5000) {
        accepted = SocketAccept(listener, nullptr, nullptr);
        host::Sleep(2);
    }
    ASSERT_GE(accepted, 0);
    SocketIndexSet w, e;
    w.count = 1;
    w.indexes[0] = c;
    for (start = host::GetTickCountMs(); host::GetTickCountMs() - start < 5000;) {
        // The set is both question and answer, so it is filled again before each poll. A result of
        // 1 means the client can be written to, that is, connected.
        w.count = 1;
        w.indexes[0] = c;
        if (SocketSelect(&w, &e, 0) == 1) {
            break;
        }
        host::Sleep(2);
    }
    ASSERT_EQ(w.count, 1) << "established";
    // The accepted stream lives on without its listener, and the port id is free again.
    SocketClose(listener);
    *client = c;
    *server = accepted;
}

TEST_F(P2PTest, StreamArrivesInOrderThroughLossAndLateDuplicates)
{
    int client = -1, server = -1;
    Connect(true, &client, &server);
    ASSERT_GE(client, 0);
    // Set after Connect, so the losses start with the stream's data and not during the handshake.
    s_dropEvery = 4; // every fourth data packet is lost on the way
    std::string sent, received;
    for (int i = 0; i < 24; ++i) {
        // Lengths vary so that packet edges do not line up with chunks: the filler is 296 letters
        // for i = 8 and wraps to 33 for i = 9. The number and the changing letter make a swapped
        // or repeated chunk visible.
        std::string chunk = "order " + std::to_string(i) + std::string(size_t(i * 37 % 300), char('a' + i % 26)) + ";";
        int at = 0;
        // A send may take part of the chunk, or nothing while there is no room, so the loop moves
        // on by what was taken and pauses after a 0.
        while (at < int(chunk.size())) {
            int n = SocketSend(client, chunk.data() + at, int(chunk.size()) - at);
            ASSERT_GE(n, 0);
            at += n;
            if (n == 0) {
                host::Sleep(5);
            }
        }
        sent += chunk;
        if (i == 12) {
            // The lost packets turn up late, after their resends: nothing twice, the window never back.
            std::vector<std::vector<uint8_t>> late;
            {
                // Copied first and injected after the lock is released: a packet sent while Inject
                // runs would enter RecordingFilter and wait there for this same non-recursive
                // mutex.
                std::lock_guard<std::mutex> lock(s_sentLock);
                late = s_held;
            }
            for (const auto& d : late) {
                Inject(d);
            }
        }
        // Reading as the sending goes on makes room at the receiver, so that the sender does not
        // stall for good in the loop above.
        char buffer[4096];
        int n = 0;
        while ((n = SocketRecv(server, buffer, sizeof(buffer))) > 0) {
            received.append(buffer, size_t(n));
        }
    }
    // From here packets get through, and what was lost earlier arrives by resending, for which the
    // long limit below leaves time.
    s_dropEvery = 0;
    uint32_t start = host::GetTickCountMs();
    while (received.size() < sent.size() && host::GetTickCountMs() - start < 30000) {
        char buffer[4096];
        int n = SocketRecv(server, buffer, sizeof(buffer));
        ASSERT_GE(n, 0) << "connected throughout";
        received.append(buffer, size_t(n > 0 ? n : 0));
        if (n == 0) {
            host::Sleep(5);
        }
    }
    EXPECT_EQ(received, sent);

    // A clean close: FIN both ways, then the records go.
    SocketClose(client);
    char buffer[16];
    start = host::GetTickCountMs();
    // 0 means that the close has not arrived yet; the loop ends when the read turns to -1.
    while (SocketRecv(server, buffer, sizeof(buffer)) == 0 && host::GetTickCountMs() - start < 5000) {
        host::Sleep(5);
    }
    EXPECT_EQ(SocketRecv(server, buffer, sizeof(buffer)), -1) << "the peer closed";
    SocketClose(server);
    start = host::GetTickCountMs();
    bool closing = true;
    while (closing && host::GetTickCountMs() - start < 5000) {
        SharedSocket().lock.Enter();
        closing = false;
        // The list is walked under the lock because records may be unlinked meanwhile. An empty
        // list counts as finished too, as does a record in kTimeWait or kClosed.
        for (P2PConnection* c = SharedSocket().connections; c != nullptr; c = c->next) {
            closing = closing || (c->state != kTimeWait && c->state != kClosed);
        }
        SharedSocket().lock.Leave();
        host::Sleep(10);
    }
    EXPECT_FALSE(closing) << "both ends reached the end of the close";
}

TEST_F(P2PTest, StrayControlPacketsAndForeignSourcesAreIgnored)
{
    int client = -1, server = -1;
    Connect(false, &client, &server);
    ASSERT_GE(client, 0);
    uint16_t clientPort = 0;
    OvolNetAddress local;
    // The port id comes back in network order, so its two bytes can be copied into the header
    // below without swapping.
    ASSERT_EQ(SocketGetLocalAddress(client, &local, &clientPort), 0);
    // An RST from another address, and a SYN with a payload, change nothing.
    SharedSocket().lock.Enter();
    std::vector<uint8_t> rst = {18, 16, 0, kRst, 0xD0, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    std::memcpy(rst.data() + 6, &clientPort, 2);
    P2PDispatchDatagram(rst.data(), int(rst.size()), 0x0200007Fu, Net16(P2PGetBoundUdpPort()));
    // This one does come from the right address; what is wrong with it is a SYN that arrives with
    // a payload byte.
    std::vector<uint8_t> synData = rst;
    synData[3] = kSyn;
    synData.push_back('x');
    P2PDispatchDatagram(synData.data(), int(synData.size()), kLoopback, Net16(P2PGetBoundUdpPort()));
    SharedSocket().lock.Leave();
    EXPECT_EQ(SocketSend(client, "ok", 2), 2) << "still established";
    char buffer[64]; // room for the header too
    uint32_t start = host::GetTickCountMs();
    int n = 0;
    while ((n = SocketRecv(server, buffer, sizeof(buffer))) == 0 && host::GetTickCountMs() - start < 3000) {
        host::Sleep(2);
    }
    EXPECT_EQ(n, 2);
}

// The last data packet the client sent, as it went out.
std::vector<uint8_t> LastDataPacket(const std::vector<std::vector<uint8_t>>& sent)
{
    // Searches from the newest packet back and skips bare headers and packets without kPsh; the
    // result is empty if there is none. The record mixes both ends, so it must be called before
    // the server has sent data.
    for (auto it = sent.rbegin(); it != sent.rend(); ++it) {
        if (it->size() > 16 && (*it)[0] == kSocketTypeP2PStream && ((*it)[3] & kPsh) != 0) {
            return *it;
        }
    }
    return {};
}

void PutBE32(std::vector<uint8_t>& d, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i) {
        d[at + size_t(i)] = uint8_t(v >> (24 - 8 * i));
    }
}

uint32_t GetBE32(const std::vector<uint8_t>& d, size_t at)
{
    // The high byte is widened before the shift, because as an int a value of 0x80 or more would
    // be shifted into the sign bit.
    return uint32_t(d[at]) << 24 | uint32_t(d[at + 1]) << 16 | uint32_t(d[at + 2]) << 8 | d[at + 3];
}

TEST_F(P2PTest, ForgedAndReplayedPacketsFromThePeersAddressDoNotEndTheStream)
{
    int client = -1, server = -1;
    Connect(true, &client, &server);
    ASSERT_GE(client, 0);
    char buffer[256];
    ASSERT_EQ(SocketSend(client, "hello", 5), 5);
    ASSERT_EQ(ReadWithin(server, buffer, sizeof(buffer), 3000), 5);
    const std::vector<uint8_t> hello = LastDataPacket(Sent());
    ASSERT_FALSE(hello.empty());
    // Sequences count payload bytes alone, so "hello" moves them on by 5 although its packet also
    // carries protection bytes.
    const uint32_t next = GetBE32(hello, 8) + 5;

    std::vector<std::vector<uint8_t>> forged;
    // RSTs and FINs at sequences the peer never reached, or long behind.
    for (uint32_t sequence : {next + 70000u, next - 70000u, 0x80000000u + next}) {
        for (uint8_t control : {kRst, uint8_t(kRst | kAck), kFin}) {
            // Takes the genuine 16-byte header with its port ids and protection flags, so that the
            // control bits and the sequence are what has to be judged. The third sequence lies
            // half the number space away, where ahead and behind are equally far.
            std::vector<uint8_t> d(hello.begin(), hello.begin() + 16);
            d[3] = control;
            PutBE32(d, 8, sequence);
            forged.push_back(d);
        }
    }
    // Data at the next sequence whose payload does not pass its MAC, and with other protection flags.
    std::vector<uint8_t> bad = hello;
    // Moved to the sequence expected next, so the packet cannot be turned away as old and the MAC
    // has to be checked.
    PutBE32(bad, 8, next);
    bad.back() ^= 0x5A;
    forged.push_back(bad);
    bad = hello;
    PutBE32(bad, 8, next);
    // Claims to be unprotected on a protected stream; if the flags of the packet were believed,
    // its bytes would be read as plain payload.
    bad[2] = 0;
    forged.push_back(bad);
    forged.push_back(hello); // a replay
    for (const auto& d : forged) {
        Inject(d);
    }
    // 0 rules out both delivered data and a stream that was ended, which would give -1.
    EXPECT_EQ(ReadWithin(server, buffer, sizeof(buffer), 200), 0) << "nothing forged is read";
    ASSERT_EQ(SocketSend(client, "world", 5), 5);
    int n = ReadWithin(server, buffer, sizeof(buffer), 3000);
    ASSERT_EQ(n, 5) << "the stream goes on";
    EXPECT_EQ(std::string(buffer, 5), "world");
    ASSERT_EQ(SocketSend(server, "back", 4), 4);
    EXPECT_EQ(ReadWithin(client, buffer, sizeof(buffer), 3000), 4);
}

// A peer whose SYN starts at any sequence, also near and past 2^31 and across the wrap: the accepted
// stream delivers from there.
TEST_F(P2PTest, AStreamStartsAtTheSequenceItsSynNames)
{
    // From 0x7FFFFFFE the first three bytes lead past 2^31 to 0x80000001. From 0xFFFFFFFC they
    // lead to 0xFFFFFFFF, and the next five wrap it to 4.
    const uint32_t starts[] = {5u, 0x7FFFFFFEu, 0x80000000u, 0xFFFFFFFCu};
    // Raised before each round, so that a new peer is not taken for one whose record may still
    // exist.
    uint16_t fakePort = 0xC123;
    for (uint32_t start : starts) {
        SCOPED_TRACE(start);
        int listener = SocketCreate(kSocketTypeP2PStream);
        ASSERT_GE(listener, 0);
        ASSERT_EQ(SocketBind(listener, nullptr, Net16(0xD000)), 0);
        ASSERT_EQ(SocketListen(listener, 1), 0);
        ++fakePort;
        std::vector<uint8_t> syn;
        const int accepted = AcceptForgedPeer(listener, fakePort, start, syn);
        ASSERT_GE(accepted, 0);
        std::string sent;
        // The SYN uses up no sequence number here: the first payload byte has the very number that
        // the SYN named.
        uint32_t sequence = start;
        for (const char* part : {"abc", "defgh", "ij"}) {
            std::vector<uint8_t> data = syn;
            data[3] = kPsh | kAck;
            PutBE32(data, 8, sequence);
            data.insert(data.end(), part, part + std::strlen(part));
            Inject(data);
            Inject(data); // a duplicate is not read twice
            sequence += uint32_t(std::strlen(part));
            sent += part;
        }
        std::string received;
        char buffer[64];
        int n = 0;
        // Reads until 300 ms pass without data, so that a duplicate delivered late would still be
        // caught by the comparison.
        while ((n = ReadWithin(accepted, buffer, sizeof(buffer), 300)) > 0) {
            received.append(buffer, size_t(n));
        }
        EXPECT_GE(n, 0);
        EXPECT_EQ(received, sent);
        SocketClose(accepted);
        SocketClose(listener);
    }
}

} // namespace

namespace {

// A session reset and a new one through the same listener: the shared socket stays open while
// the listener lives.
TEST_F(P2PTest, AListenerOutlivesAResetStreamAndAcceptsTheNext)
{
    int listener = SocketCreate(kSocketTypeP2PStream);
    ASSERT_GE(listener, 0);
    ASSERT_EQ(SocketBind(listener, nullptr, Net16(0xD000)), 0);
    ASSERT_EQ(SocketListen(listener, 1), 0);
    std::vector<uint8_t> syn;
    const int first = AcceptForgedPeer(listener, 0xC201, 5, syn);
    ASSERT_GE(first, 0);
    // Carries sequence 5, which is also the next one expected because no data followed the
    // handshake. That makes this reset a valid one, unlike the far-off resets in the forgery test.
    std::vector<uint8_t> rst = syn;
    rst[3] = kRst;
    Inject(rst);
    SocketClose(first);
    EXPECT_NE(P2PGetBoundUdpPort(), 0) << "the listener still needs the shared socket";
    // A different port id makes this a new peer, even though its sequence starts at 5 like the
    // first one's.
    const int second = AcceptForgedPeer(listener, 0xC202, 5, syn);
    EXPECT_GE(second, 0);
    SocketClose(second);
    SocketClose(listener);
}

} // namespace
