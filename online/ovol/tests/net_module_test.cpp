#include "online/ovol/net_module.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <functional>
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

constexpr uint32_t kLoopback = 0x0100007Fu;

uint16_t Net16(uint16_t v)
{
    return uint16_t((v >> 8) | (v << 8));
}

void* TestAlloc(uint32_t alignment, uint32_t size)
{
    return std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
}

struct SeenEvent {
    uint32_t type;
    int32_t result;
    OvolNetEvent record;
};

std::mutex s_eventLock;
std::vector<SeenEvent> s_events;
std::atomic<int> s_datagramsSent{0};

int RecordEvent(uint32_t type, int32_t result, const OvolNetEvent* e)
{
    std::lock_guard<std::mutex> lock(s_eventLock);
    s_events.push_back({type, result, *e});
    return 0;
}

bool CountingFilter(const uint8_t* data, int length)
{
    if (length > 0 && data[0] == kSocketTypeP2PDatagram) {
        ++s_datagramsSent;
    }
    return true;
}

uint32_t Open(const OvolNetOpenParams& params, OvolNetHandle* handle)
{
    return ovolNetOpen(&params, handle);
}

// The match socket's parameters, as the online manager opens it.
OvolNetOpenParams MatchParams()
{
    OvolNetOpenParams p;
    p.portId = Net16(kP2PUdpPort);
    p.typeFlags = kSocketTypeP2PStream | kNetFraming;
    p.largestPayload = 1024;
    p.receiveSize = 2048;
    p.workBufferSize = 0x6000;
    p.securityFlags = kNetSecMac | kNetSecEncrypt;
    return p;
}

class NetModuleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        OvolStartupParams params{&TestAlloc, &std::free, 0, 0, 0};
        ASSERT_EQ(ovolStartup(&params), 0u);
        P2PSetLocalUdpPort(0); // tests run side by side
        OvolNetStartParams net{&RecordEvent, 4, -1};
        ASSERT_EQ(ovolNetStartup(&net), 0u);
        uint8_t mac[8], cipher[16];
        ASSERT_EQ(ovolNetGenerateKeys(mac, cipher), 0u);
        ovolNetSetKeys(mac, cipher);
        s_events.clear();
        s_datagramsSent = 0;
        ovolForceError(0, 0);
    }
    void TearDown() override
    {
        P2PSetSendFilter(nullptr);
        EXPECT_EQ(ovolNetCleanup(), 0u);
        ovolCleanup();
        P2PSetLocalUdpPort(kP2PUdpPort);
    }

    // Runs the library pump, as the frame step does, until done answers true.
    static bool PumpUntil(const std::function<bool()>& done, uint32_t ms = 5000)
    {
        uint32_t start = host::GetTickCountMs();
        while (!done()) {
            if (host::GetTickCountMs() - start > ms) {
                return false;
            }
            ovolPump();
            host::Sleep(1);
        }
        return true;
    }

    static std::vector<SeenEvent> Events(uint32_t type)
    {
        std::lock_guard<std::mutex> lock(s_eventLock);
        std::vector<SeenEvent> out;
        for (const SeenEvent& e : s_events) {
            if (e.type == type) {
                out.push_back(e);
            }
        }
        return out;
    }

    static OvolNetAddress Self()
    {
        OvolNetAddress a;
        a.publicAddress = kLoopback;
        a.publicPort = Net16(P2PGetBoundUdpPort());
        return a;
    }

    // A match stream on the shared socket: the listening object, the connecting one and the
    // accepted one, as the two sides of a match see them.
    void ConnectMatch(OvolNetHandle* listener, OvolNetHandle* client, OvolNetHandle* accepted)
    {
        ASSERT_EQ(Open(MatchParams(), listener), 0u);
        OvolNetOpenParams c = MatchParams();
        c.address = Self();
        ASSERT_EQ(ovolNetOpen(&c, client), 0u);
        ASSERT_TRUE(PumpUntil([&] { return ovolNetIsConnected(*client) && !Events(kNetEventAccepted).empty(); }));
        SeenEvent e = Events(kNetEventAccepted)[0];
        EXPECT_EQ(e.record.handle.serial, listener->serial) << "event 8 names the listening object";
        *accepted = e.record.newHandle;
        ASSERT_TRUE(PumpUntil([&] { return ovolNetIsConnected(*accepted); }));
        EXPECT_EQ(Events(kNetEventReady).at(0).result, 0);
    }

    static int ReceiveWithin(OvolNetHandle h, void* buffer, uint32_t size, uint32_t ms = 5000)
    {
        int n = 0;
        PumpUntil([&] { return (n = ovolNetRecv(h, buffer, size, kNetMessageOrdinary)) != 0; }, ms);
        return n;
    }
};

OvolNetOpenParams UdpParams(uint32_t type, uint16_t portId, bool framed)
{
    OvolNetOpenParams p;
    p.portId = portId;
    p.typeFlags = type | (framed ? kNetFraming : 0);
    p.largestPayload = 512;
    p.receiveSize = 1024;
    return p;
}

TEST_F(NetModuleTest, HandlesNameOneUseOfAnObject)
{
    OvolNetHandle h[4];
    for (int i = 0; i < 4; ++i) {
        ASSERT_EQ(Open(UdpParams(kSocketTypeUdp, 0, false), &h[i]), 0u) << i;
    }
    OvolNetHandle extra;
    EXPECT_EQ(Open(UdpParams(kSocketTypeUdp, 0, false), &extra), kOvolErrNetNoSocketObject);
    EXPECT_EQ(extra.serial, 0);
    EXPECT_EQ(extra.index, 0xFFFF);

    EXPECT_EQ(ovolNetClose(h[1]), 0u);
    EXPECT_EQ(ovolNetClose(h[1]), kOvolErrNetListening) << "a second close";
    ASSERT_TRUE(PumpUntil([&] { return ovolNetGetState(h[1]) == 0; }));
    OvolNetHandle again;
    ASSERT_EQ(Open(UdpParams(kSocketTypeUdp, 0, false), &again), 0u);
    EXPECT_EQ(again.index, h[1].index) << "the freed object is taken again";
    EXPECT_NE(again.serial, h[1].serial);
    EXPECT_EQ(ovolNetClose(h[1]), kOvolErrNetBadHandle) << "the old handle names nothing now";
    char b[8];
    EXPECT_EQ(ovolNetRecv(h[1], b, sizeof(b), 1), -1);
    EXPECT_EQ(ovolGetError(), kOvolErrNetBadHandle);
}

TEST_F(NetModuleTest, OpenRefusesWhatItCannotCarry)
{
    struct Case {
        const char* what;
        OvolNetOpenParams params;
        uint32_t error;
    };
    OvolNetOpenParams bigUdp = UdpParams(kSocketTypeUdp, 0, false);
    bigUdp.largestPayload = 65508;
    OvolNetOpenParams bigP2P = UdpParams(kSocketTypeP2PDatagram, Net16(0xC001), false);
    bigP2P.largestPayload = 65490;
    OvolNetOpenParams noPort = UdpParams(kSocketTypeP2PDatagram, 0, false);
    OvolNetOpenParams unknown = UdpParams(3, 0, false);
    OvolNetOpenParams huge = MatchParams();
    huge.workBufferSize = 0;
    huge.address.publicAddress = kLoopback; // a connecting object: its rings count
    huge.largestPayload = 0x1FFFFFFF;
    OvolNetOpenParams extension = UdpParams(kSocketTypeUdp, 0, false);
    extension.securityFlags = kNetSecExtension;
    OvolNetOpenParams small = MatchParams();
    small.workBufferSize = 0x1000;
    small.address.publicAddress = kLoopback;
    const Case cases[] = {
        {"UDP send ring over 65,507", bigUdp, kOvolErrNetOutOfRange},
        {"P2P datagram ring over 65,499", bigP2P, kOvolErrNetOutOfRange},
        {"P2P datagram port id 0", noPort, kOvolErrNetOutOfRange},
        {"unknown type", unknown, kOvolErrNetOutOfRange},
        {"a work buffer past any sense", huge, kOvolErrNetOutOfRange},
        {"no socket extension installed", extension, kOvolErrNetInvalidParam},
        {"rings larger than the work buffer", small, kOvolErrNetNoMemory},
    };
    for (const Case& c : cases) {
        OvolNetHandle h{7, 7};
        EXPECT_EQ(ovolNetOpen(&c.params, &h), c.error) << c.what;
        EXPECT_EQ(h.serial, 0) << c.what;
        EXPECT_EQ(h.index, 0xFFFF) << c.what;
    }
    OvolNetHandle h[4];
    for (OvolNetHandle& one : h) {
        EXPECT_EQ(Open(UdpParams(kSocketTypeUdp, 0, false), &one), 0u) << "failed opens freed their objects";
    }
}

TEST_F(NetModuleTest, DefaultWorkBufferFollowsTheOpenMode)
{
    OvolNetOpenParams p = MatchParams();
    uint32_t variable = 1024 + 2048;
    EXPECT_EQ(NetDefaultWorkBufferSize(p, 2), variable * 2 + 0x8000);
    EXPECT_EQ(NetDefaultWorkBufferSize(p, 3), variable * 8 + 0x8000);
    EXPECT_EQ(NetDefaultWorkBufferSize(p, 3) - 0x8000, 4 * (NetDefaultWorkBufferSize(p, 2) - 0x8000));
    EXPECT_EQ(NetDefaultWorkBufferSize(p, 1), 0x8000u);
}

TEST_F(NetModuleTest, MatchStreamCarriesWholeMessagesInOrder)
{
    OvolNetHandle listener, client, accepted;
    ConnectMatch(&listener, &client, &accepted);
    ASSERT_NE(accepted.serial, 0);

    char small[4];
    EXPECT_EQ(ovolNetSend(listener, "x", 1, 1), -1) << "a listening object cannot send";
    EXPECT_EQ(ovolGetError(), kOvolErrNetListening);

    std::vector<std::string> sent;
    for (int i = 0; i < 60; ++i) {
        // Sizes across the prefix forms and up to the largest payload, a send ring's worth and more.
        size_t size = size_t(1 + i * 97 % 1024);
        sent.push_back(std::string(size, char('A' + i % 26)) + std::to_string(i));
        sent.back().resize(size);
    }
    size_t next = 0;
    std::vector<std::string> got;
    char buffer[2048];
    uint32_t start = host::GetTickCountMs();
    while (got.size() < sent.size() && host::GetTickCountMs() - start < 20000) {
        if (next < sent.size()) {
            int n = ovolNetSend(client, sent[next].data(), uint32_t(sent[next].size()), 1);
            if (n == int(sent[next].size())) {
                ++next;
            } else {
                ASSERT_EQ(ovolGetError(), kOvolErrNetNoRoom) << "only a full pool holds a message back";
            }
        }
        ovolPump();
        if (got.size() == 5) {
            // A buffer too small for a waiting message: it stays first in line.
            int n = 0;
            PumpUntil([&] { return (n = ovolNetRecv(accepted, small, sizeof(small), 1)) != 0; });
            EXPECT_EQ(n, -1);
            EXPECT_EQ(ovolGetError(), kOvolErrNetNoRoom);
        }
        int n = ovolNetRecv(accepted, buffer, sizeof(buffer), 1);
        ASSERT_GE(n, 0);
        if (n > 0) {
            got.emplace_back(buffer, size_t(n));
        }
        host::Sleep(1);
    }
    ASSERT_EQ(got.size(), sent.size());
    for (size_t i = 0; i < sent.size(); ++i) {
        EXPECT_EQ(got[i], sent[i]) << "message " << i;
    }

    // The peer goes away: the accepted side hears of it once, and frees on its own close.
    ASSERT_EQ(ovolNetClose(client), 0u);
    ASSERT_TRUE(PumpUntil([&] { return !Events(kNetEventClosed).empty(); }));
    ASSERT_TRUE(PumpUntil([&] { return !Events(kNetEventEnded).empty(); }, 15000));
    EXPECT_EQ(Events(kNetEventEnded)[0].record.handle.serial, accepted.serial);
    EXPECT_EQ(ovolNetClose(accepted), 0u);
    ASSERT_TRUE(PumpUntil([&] { return ovolNetGetState(accepted) == 0; }));
    EXPECT_EQ(Events(kNetEventEnded).size(), 1u);
    EXPECT_EQ(ovolNetClose(listener), 0u);
    ASSERT_TRUE(PumpUntil([&] { return ovolNetGetState(listener) == 0; }));
}

TEST_F(NetModuleTest, SendPoolHoldsOnlyWhatFits)
{
    OvolNetHandle listener, client, accepted;
    ConnectMatch(&listener, &client, &accepted);
    int before = NetFreeSendPoolBytes(client);
    ASSERT_GT(before, 1024);
    std::string message(1000, 'p');
    int queued = 0;
    while (ovolNetPost(client, message.data(), uint32_t(message.size()), 1) == int(message.size())) {
        ++queued;
        ASSERT_LT(queued, 100);
    }
    EXPECT_EQ(ovolGetError(), kOvolErrNetNoRoom);
    EXPECT_GT(queued, 0);
    EXPECT_LT(NetFreeSendPoolBytes(client), 1024 + 64);
    // Once handed over and sent, the nodes come back to the pool.
    ASSERT_EQ(ovolNetFlush(client), 0u);
    ASSERT_TRUE(PumpUntil([&] { return NetFreeSendPoolBytes(client) == before; }));
    char buffer[1024];
    for (int i = 0; i < queued; ++i) {
        ASSERT_EQ(ReceiveWithin(accepted, buffer, sizeof(buffer)), int(message.size())) << i;
    }
}

// More than the receiving side's pool holds, sent while it reads nothing: what the pool could not
// take waits in the received ring, and comes out as the reader frees nodes, the last messages too
// (the drain gave up on them until more bytes arrived, so the stream's tail stayed unread).
TEST_F(NetModuleTest, MessagesThePoolCouldNotTakeComeOutOnceTheReaderFreesNodes)
{
    OvolNetHandle listener, client, accepted;
    ConnectMatch(&listener, &client, &accepted);
    constexpr int kMessages = 90;
    int posted = 0;
    uint32_t start = host::GetTickCountMs();
    while (posted < kMessages && host::GetTickCountMs() - start < 20000) {
        std::string message(1000, char('a' + posted % 26));
        message += std::to_string(posted);
        if (ovolNetPost(client, message.data(), uint32_t(message.size()), 1) == int(message.size())) {
            ++posted;
        } else {
            ASSERT_EQ(ovolGetError(), kOvolErrNetNoRoom);
            ASSERT_EQ(ovolNetFlush(client), 0u);
        }
        ovolPump();
    }
    ASSERT_EQ(posted, kMessages);
    ASSERT_EQ(ovolNetFlush(client), 0u);
    PumpUntil([&] { return false; }, 1000); // everything the stream lets through arrives unread
    char buffer[1100];
    for (int i = 0; i < kMessages; ++i) {
        std::string due(1000, char('a' + i % 26));
        due += std::to_string(i);
        int n = ReceiveWithin(accepted, buffer, sizeof(buffer));
        ASSERT_EQ(n, int(due.size())) << "message " << i;
        EXPECT_EQ(std::string(buffer, size_t(n)), due) << "message " << i;
    }
}

TEST_F(NetModuleTest, DatagramsToOnePeerShareOneDatagram)
{
    P2PSetSendFilter(&CountingFilter);
    OvolNetHandle a, b;
    ASSERT_EQ(Open(UdpParams(kSocketTypeP2PDatagram, Net16(0xC001), true), &a), 0u);
    ASSERT_EQ(Open(UdpParams(kSocketTypeP2PDatagram, Net16(0xC002), true), &b), 0u);
    ASSERT_TRUE(PumpUntil([&] { return ovolNetIsConnected(a) && ovolNetIsConnected(b); }));
    OvolNetAddress self = Self();
    ASSERT_EQ(ovolNetPostTo(a, "trailing", 8, kNetMessageTrailing, self, Net16(0xC002)), 8);
    ASSERT_EQ(ovolNetPostTo(a, "one", 3, 1, self, Net16(0xC002)), 3);
    ASSERT_EQ(ovolNetPostTo(a, "two", 3, 1, self, Net16(0xC002)), 3);
    s_datagramsSent = 0;
    ASSERT_EQ(ovolNetFlush(a), 0u);
    char buffer[64];
    std::vector<std::string> got;
    ASSERT_TRUE(PumpUntil([&] {
        OvolNetAddress from;
        uint16_t port = 0;
        int n = ovolNetRecvFrom(b, buffer, sizeof(buffer), kNetMessageOrdinary | kNetMessageTrailing, &from, &port);
        if (n > 0) {
            got.emplace_back(buffer, size_t(n));
            EXPECT_EQ(port, Net16(0xC001));
            EXPECT_EQ(from.publicAddress, kLoopback);
        }
        return got.size() == 3;
    }));
    EXPECT_EQ(s_datagramsSent.load(), 1) << "one destination, one datagram";
    EXPECT_EQ(got, (std::vector<std::string>{"one", "two", "trailing"})) << "the type-4 message comes last";

    // Two destinations: two datagrams.
    s_datagramsSent = 0;
    ASSERT_EQ(ovolNetPostTo(a, "to b", 4, 1, self, Net16(0xC002)), 4);
    ASSERT_EQ(ovolNetPostTo(a, "to a", 4, 1, self, Net16(0xC001)), 4);
    ASSERT_EQ(ovolNetFlush(a), 0u);
    ASSERT_TRUE(PumpUntil([&] { return s_datagramsSent.load() == 2; }));
    ASSERT_EQ(ReceiveWithin(a, buffer, sizeof(buffer)), 4);
    EXPECT_EQ(std::string(buffer, 4), "to a");

    // Type 4 belongs to peer-to-peer datagrams only.
    OvolNetHandle udp;
    ASSERT_EQ(Open(UdpParams(kSocketTypeUdp, 0, true), &udp), 0u);
    ASSERT_TRUE(PumpUntil([&] { return ovolNetIsConnected(udp); }));
    EXPECT_EQ(ovolNetPostTo(udp, "x", 1, kNetMessageTrailing, self, Net16(0xC002)), -1);
    EXPECT_EQ(ovolGetError(), kOvolErrNetInvalidParam);
    // A message over the largest payload does not fit one datagram.
    std::string big(513, 'b');
    EXPECT_EQ(ovolNetPostTo(a, big.data(), uint32_t(big.size()), 1, self, Net16(0xC002)), -1);
    EXPECT_EQ(ovolGetError(), kOvolErrNetOutOfRange);
}

TEST_F(NetModuleTest, UnframedTcpStreamKeepsTheRestAndItsDataAfterThePeerCloses)
{
    OvolNetOpenParams lp;
    lp.typeFlags = kSocketTypeTcp;
    lp.largestPayload = 256;
    lp.receiveSize = 256;
    lp.threadWait = 5; // this one also runs on its own
    OvolNetHandle listener;
    ASSERT_EQ(ovolNetOpen(&lp, &listener), 0u);
    OvolNetAddress local;
    uint16_t port = 0;
    ASSERT_TRUE(PumpUntil([&] { return ovolNetIsConnected(listener); }));
    ASSERT_EQ(ovolNetGetLocalAddress(listener, &local, &port), 0u);
    ASSERT_NE(port, 0);
    OvolNetOpenParams cp = lp;
    cp.address.publicAddress = kLoopback;
    cp.portId = port;
    cp.securityFlags = kNetSecNoDelay;
    OvolNetHandle client;
    ASSERT_EQ(ovolNetOpen(&cp, &client), 0u);
    ASSERT_TRUE(PumpUntil([&] { return ovolNetIsConnected(client) && !Events(kNetEventAccepted).empty(); }));
    OvolNetHandle accepted = Events(kNetEventAccepted)[0].record.newHandle;
    ASSERT_TRUE(PumpUntil([&] { return ovolNetIsConnected(accepted); }));

    ASSERT_EQ(ovolNetSend(client, "abcdefghij", 10, 1), 10);
    ASSERT_EQ(ovolNetClose(client), 0u);
    char buffer[4];
    std::string got;
    ASSERT_TRUE(PumpUntil([&] {
        int n = ovolNetRecv(accepted, buffer, sizeof(buffer), 1);
        if (n > 0) {
            got.append(buffer, size_t(n));
        }
        return got.size() >= 10;
    }));
    EXPECT_EQ(got, "abcdefghij") << "a short buffer takes part of the bytes, the rest comes next";
    ASSERT_TRUE(PumpUntil([&] { return !Events(kNetEventEnded).empty(); }));
    EXPECT_EQ(uint32_t(Events(kNetEventEnded)[0].result), kOvolErrNetPeerClosed);
    EXPECT_EQ(ovolNetClose(accepted), 0u);
    EXPECT_EQ(ovolNetClose(listener), 0u);
    ASSERT_TRUE(PumpUntil([&] { return ovolNetGetState(listener) == 0 && ovolNetGetState(accepted) == 0; }));
}

// A framed TCP listener and an unframed client that can write any bytes at it.
void ConnectRawToFramed(OvolNetHandle* listener, OvolNetHandle* client, OvolNetHandle* accepted)
{
    OvolNetOpenParams lp;
    lp.typeFlags = kSocketTypeTcp | kNetFraming;
    lp.largestPayload = 256;
    lp.receiveSize = 256;
    ASSERT_EQ(ovolNetOpen(&lp, listener), 0u);
    s_events.clear();
    uint32_t start = host::GetTickCountMs();
    while (!ovolNetIsConnected(*listener) && host::GetTickCountMs() - start < 5000) {
        ovolPump();
        host::Sleep(1);
    }
    OvolNetAddress local;
    uint16_t port = 0;
    ASSERT_EQ(ovolNetGetLocalAddress(*listener, &local, &port), 0u);
    OvolNetOpenParams cp;
    cp.typeFlags = kSocketTypeTcp;
    cp.largestPayload = 256;
    cp.receiveSize = 256;
    cp.address.publicAddress = kLoopback;
    cp.portId = port;
    ASSERT_EQ(ovolNetOpen(&cp, client), 0u);
    for (start = host::GetTickCountMs(); host::GetTickCountMs() - start < 5000;) {
        ovolPump();
        std::lock_guard<std::mutex> lock(s_eventLock);
        for (const SeenEvent& e : s_events) {
            if (e.type == kNetEventAccepted) {
                *accepted = e.record.newHandle;
            }
        }
        if (accepted->serial != 0 && ovolNetIsConnected(*client) && ovolNetIsConnected(*accepted)) {
            return;
        }
        host::Sleep(1);
    }
    FAIL() << "no connection";
}

TEST_F(NetModuleTest, ABadOrOverlongPrefixEndsTheStream)
{
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {"first byte 1111xxxx", {0xF0, 'a'}},
        {"the unused 1110 form", {0xE0, 0, 0, 1, 'a'}},
        {"a length past what the object holds", {0xC0, 0x01, 0x00, 0x00, 'a'}},
    };
    for (const Case& c : cases) {
        OvolNetHandle listener, client, accepted;
        ConnectRawToFramed(&listener, &client, &accepted);
        if (HasFatalFailure()) {
            return;
        }
        ASSERT_EQ(ovolNetSend(client, c.bytes.data(), uint32_t(c.bytes.size()), 1), int(c.bytes.size()));
        ASSERT_TRUE(PumpUntil([&] { return !Events(kNetEventEnded).empty(); })) << c.what;
        EXPECT_EQ(uint32_t(Events(kNetEventEnded)[0].result), kOvolErrNetBadPrefix) << c.what;
        char buffer[8];
        EXPECT_EQ(ovolNetRecv(accepted, buffer, sizeof(buffer), 1), 0) << "nothing was taken for a message";
        for (OvolNetHandle h : {client, accepted, listener}) {
            ovolNetClose(h);
        }
        ASSERT_TRUE(PumpUntil([&] {
            return ovolNetGetState(client) == 0 && ovolNetGetState(accepted) == 0 && ovolNetGetState(listener) == 0;
        })) << c.what;
    }
}

TEST_F(NetModuleTest, AConnectThatFailsReportsAndFreesItself)
{
    // A TCP port on loopback that nobody listens on: take one and give it back.
    OvolNetOpenParams lp;
    lp.typeFlags = kSocketTypeTcp;
    lp.largestPayload = 64;
    lp.receiveSize = 64;
    OvolNetHandle listener;
    ASSERT_EQ(ovolNetOpen(&lp, &listener), 0u);
    ASSERT_TRUE(PumpUntil([&] { return ovolNetIsConnected(listener); }));
    OvolNetAddress local;
    uint16_t port = 0;
    ASSERT_EQ(ovolNetGetLocalAddress(listener, &local, &port), 0u);
    ovolNetClose(listener);
    ASSERT_TRUE(PumpUntil([&] { return ovolNetGetState(listener) == 0; }));
    s_events.clear();

    OvolNetOpenParams cp = lp;
    cp.address.publicAddress = kLoopback;
    cp.portId = port;
    OvolNetHandle client;
    ASSERT_EQ(ovolNetOpen(&cp, &client), 0u);
    ASSERT_TRUE(PumpUntil([&] { return !Events(kNetEventReady).empty(); }));
    const int32_t result = Events(kNetEventReady)[0].result;
    // Refused once the connect completed: the socket error, with its reason as detail.
    EXPECT_EQ(result, int32_t(kOvolErrNetWinsock)) << std::hex << result;
    EXPECT_EQ(ovolNetGetState(client), 0) << "the handle names nothing any more";
    EXPECT_EQ(ovolNetClose(client), kOvolErrNetBadHandle);
}

TEST_F(NetModuleTest, WithoutThePumpNothingMoves)
{
    OvolNetHandle a, b;
    ASSERT_EQ(Open(UdpParams(kSocketTypeP2PDatagram, Net16(0xC001), false), &a), 0u);
    ASSERT_EQ(Open(UdpParams(kSocketTypeP2PDatagram, Net16(0xC002), false), &b), 0u);
    ASSERT_TRUE(PumpUntil([&] { return ovolNetIsConnected(a) && ovolNetIsConnected(b); }));
    // The last pump's wake may still be on its way to a worker: let both finish that step.
    uint32_t start = host::GetTickCountMs();
    while (!(NetWorkerParked(a) && NetWorkerParked(b))) {
        ASSERT_LT(host::GetTickCountMs() - start, 5000u) << "the workers never went back to sleep";
        host::Sleep(1);
    }
    P2PSetSendFilter(&CountingFilter);
    s_datagramsSent = 0;
    ASSERT_EQ(ovolNetSendTo(a, "quiet", 5, 1, Self(), Net16(0xC002)), 5);
    host::Sleep(50);
    EXPECT_EQ(s_datagramsSent.load(), 0) << "thread wait 0: the worker runs when the pump wakes it";
    char buffer[16];
    EXPECT_EQ(ReceiveWithin(b, buffer, sizeof(buffer)), 5);
    EXPECT_EQ(s_datagramsSent.load(), 1);
}

// One forged datagram longer than the object's receive size, from anyone, must not hold up what
// the peer sends after it.
TEST_F(NetModuleTest, AForgedDatagramNoReadCanTakeDoesNotStallTheObject)
{
    OvolNetHandle a, b;
    ASSERT_EQ(Open(UdpParams(kSocketTypeP2PDatagram, Net16(0xC021), false), &a), 0u);
    ASSERT_EQ(Open(UdpParams(kSocketTypeP2PDatagram, Net16(0xC022), false), &b), 0u);
    ASSERT_TRUE(PumpUntil([&] { return ovolNetIsConnected(a) && ovolNetIsConnected(b); }));
    std::vector<uint8_t> forged(1024 + 1 + 8, 'f'); // one byte past the receive size, header apart
    const uint8_t header[] = {2, 8, 0, 0, 0xC0, 0x21, 0xC0, 0x22};
    std::memcpy(forged.data(), header, sizeof(header));
    SharedSocket().lock.Enter();
    P2PDispatchDatagram(forged.data(), int(forged.size()), kLoopback, Net16(P2PGetBoundUdpPort()));
    SharedSocket().lock.Leave();
    ASSERT_EQ(ovolNetSendTo(a, "after", 5, 1, Self(), Net16(0xC022)), 5);
    char buffer[16] = {};
    EXPECT_EQ(ReceiveWithin(b, buffer, sizeof(buffer)), 5);
    EXPECT_EQ(std::string(buffer, 5), "after");
}

TEST_F(NetModuleTest, TimerEventsFollowTheirIntervals)
{
    const auto countFor = [](uint32_t type, const OvolNetHandle& h) {
        int n = 0;
        for (const SeenEvent& e : Events(type)) {
            n += e.record.handle.serial == h.serial && e.record.handle.index == h.index ? 1 : 0;
        }
        return n;
    };
    // An object that sends and hears nothing: idle (6) and silence (7) come round again and again.
    OvolNetOpenParams quietParams = UdpParams(kSocketTypeP2PDatagram, Net16(0xC003), true);
    quietParams.idleInterval = 20;
    quietParams.silenceInterval = 40;
    OvolNetHandle quiet;
    ASSERT_EQ(Open(quietParams, &quiet), 0u);
    ASSERT_TRUE(PumpUntil([&] { return countFor(6, quiet) >= 2 && countFor(7, quiet) >= 2; }));
    EXPECT_EQ(countFor(5, quiet), 0) << "nothing was sent, nothing was held";

    // A send interval holds a second send back (event 5); it still goes out, after the first.
    OvolNetOpenParams senderParams = UdpParams(kSocketTypeP2PDatagram, Net16(0xC004), true);
    senderParams.sendInterval = 150;
    OvolNetHandle sender, receiver;
    ASSERT_EQ(Open(senderParams, &sender), 0u);
    ASSERT_EQ(Open(UdpParams(kSocketTypeP2PDatagram, Net16(0xC005), true), &receiver), 0u);
    ASSERT_TRUE(PumpUntil([&] { return ovolNetIsConnected(sender) && ovolNetIsConnected(receiver); }));
    ASSERT_EQ(ovolNetSendTo(sender, "first", 5, 1, Self(), Net16(0xC005)), 5);
    char buffer[16];
    ASSERT_EQ(ReceiveWithin(receiver, buffer, sizeof(buffer)), 5);
    ASSERT_EQ(ovolNetSendTo(sender, "later", 5, 1, Self(), Net16(0xC005)), 5);
    ASSERT_TRUE(PumpUntil([&] { return countFor(5, sender) >= 1; }));
    ASSERT_EQ(ReceiveWithin(receiver, buffer, sizeof(buffer)), 5);
    EXPECT_EQ(std::string(buffer, 5), "later");
    for (OvolNetHandle h : {quiet, sender, receiver}) {
        EXPECT_EQ(ovolNetClose(h), 0u);
    }
}

} // namespace

namespace {

// A UDP object without an address sends to 255.255.255.255 at its port; on this machine the
// broadcast goes out on the local network and comes back to the object itself. Run by
// net_broadcast_test.sh inside a network namespace of its own (the machine's own loopback does
// not carry broadcasts reliably).
TEST_F(NetModuleTest, ASendWithoutAnAddressIsABroadcastThatComesBackToTheObject)
{
    if (std::getenv("QV_BROADCAST_NET") == nullptr) {
        GTEST_SKIP() << "run by net_broadcast_test.sh in a network namespace of its own";
    }
    OvolNetOpenParams p = UdpParams(kSocketTypeUdp, Net16(45123), false);
    OvolNetHandle udp;
    ASSERT_EQ(Open(p, &udp), 0u);
    ASSERT_TRUE(PumpUntil([&] { return ovolNetIsConnected(udp); }));
    ASSERT_EQ(ovolNetSend(udp, "to everyone", 11, kNetMessageOrdinary), 11);
    char buffer[64] = {};
    OvolNetAddress from;
    uint16_t port = 0;
    int n = 0;
    ASSERT_TRUE(PumpUntil([&] {
        n = ovolNetRecvFrom(udp, buffer, sizeof(buffer), kNetMessageOrdinary, &from, &port);
        return n != 0;
    })) << "the broadcast never came back";
    ASSERT_EQ(n, 11);
    EXPECT_EQ(std::string(buffer, 11), "to everyone");
    EXPECT_EQ(port, Net16(45123));
    EXPECT_TRUE(Events(kNetEventEnded).empty()) << "the worker ended on the send";
    EXPECT_EQ(ovolNetClose(udp), 0u);
}

} // namespace
