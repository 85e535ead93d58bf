/*
 * Takes the online manager through starting, stopping, failed starts, the match socket and the
 * probes of a stalled match, with both ends of each connection in one process on one shared UDP
 * socket. Waiting is done through UpdateUntil, which keeps calling UpdateOnlineManager, since
 * device and connection states change during updates and not in the call that asks for them. Tests
 * that need a connection begin with ConnectMatchSocket, which starts the manager, listens and
 * connects a second handle. The library's memory comes from one arena that the fixture fills and
 * checks for leftovers after each test.
 */
#include "online/scenes/online_manager.h"

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/system_info.h"
#include "host/thread.h"
#include "online/ovol/ovol_core.h"
#include "online/ovol/p2p_internal.h"
#include "ovgl/memory_allocator.h"

namespace {

// Has to be the arena the manager gives the library, or the block counts in these tests would say
// nothing.
constexpr int kOnlineMemoryArena = 13;

// Swaps the two bytes for the port fields in network order, so 0x5101 becomes 0x0151; it assumes a
// little-endian machine.
uint16_t Net16(uint16_t v)
{
    return uint16_t((v >> 8) | (v << 8));
}

class OnlineManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_block.resize(2u << 20);
        m_arena = ovgl::GetMemoryArena(kOnlineMemoryArena);
        m_arena->Initialize(m_block.data(), m_block.size(), 4, 4, 16);
        // Port 0 lets the system choose a free port, so the real one has to be asked for with
        // P2PGetBoundUdpPort.
        P2PSetLocalUdpPort(0); // tests run side by side
        ResetOnlineManager();
    }
    void TearDown() override
    {
        // Comes before the count and the detaching: the manager's blocks lie in m_block and have
        // to go back while the arena still has it.
        ResetOnlineManager();
        EXPECT_EQ(m_arena->CountUsedBlocks(), 0) << "everything the library took went back";
        m_arena->DetachBlock();
        P2PSetLocalUdpPort(kP2PUdpPort);
    }

    // Tests the condition before the first update and stops at the first true, so a condition may
    // itself receive a message without a later pass overwriting it. False means the time ran out.
    static bool UpdateUntil(const std::function<bool()>& done, uint32_t ms = 5000)
    {
        uint32_t start = host::GetTickCountMs();
        while (!done()) {
            // The unsigned difference stays right when the tick counter wraps past its 32 bits.
            if (host::GetTickCountMs() - start > ms) {
                return false;
            }
            UpdateOnlineManager();
            host::Sleep(1);
        }
        return true;
    }

    // The manager listens; the other side connects on the same shared socket.
    static void ConnectMatchSocket(COnlineManager& m, OvolNetHandle* other)
    {
        ASSERT_EQ(m.Start(), 1);
        m.CloseSocket(); // nothing open: nothing happens
        ASSERT_EQ(m.OpenSocket(1), 1);
        EXPECT_TRUE(m.IsSocketOpen());
        EXPECT_EQ(m.NetSend("x", 1), -1) << "the listening object cannot send";
        EXPECT_EQ(ovolGetError(), kOvolErrNetListening);

        OvolNetOpenParams peer;
        // Loopback in network order: on a little-endian machine the lowest byte, 0x7F, comes first
        // in memory.
        peer.address.publicAddress = 0x0100007Fu;
        // The UDP port is the one the system chose, while portId below keeps the fixed number: the
        // id picks an object on the shared socket, not the socket.
        peer.address.publicPort = Net16(P2PGetBoundUdpPort());
        peer.portId = Net16(kP2PUdpPort);
        peer.typeFlags = kSocketTypeP2PStream | kNetFraming;
        peer.largestPayload = 1024;
        peer.receiveSize = 2048;
        peer.workBufferSize = 0x6000;
        peer.securityFlags = kNetSecMac | kNetSecEncrypt;
        ASSERT_EQ(ovolNetOpen(&peer, other), 0u);
        ASSERT_TRUE(UpdateUntil([&] { return m.TestEventBit(kOnlineEventAccepted) && ovolNetIsConnected(*other); }));
        EXPECT_FALSE(m.TestEventBit(kOnlineEventConnected)) << "the listener's own ready is no connection";
        // The match socket is a new handle made for the accepted peer, separate from the listening
        // one. It needs a wait of its own below, as being accepted does not yet mean it can send.
        EXPECT_NE(m.GetMatchSocket().serial, 0);
        ASSERT_TRUE(UpdateUntil([&] { return ovolNetIsConnected(m.GetMatchSocket()); }));
    }

    std::vector<uint8_t> m_block;
    ovgl::CSafeMemoryAllocator* m_arena = nullptr;
};

TEST_F(OnlineManagerTest, StartsOnceStopsCleanlyAndStartsAgain)
{
    COnlineManager& m = GetOnlineManager();
    ASSERT_EQ(m.Start(), 1);
    EXPECT_TRUE(IsOnlineNetworkStarted());
    EXPECT_EQ(m.GetStartedSteps(),
              kOnlineStepLibrary | kOnlineStepDeviceModule | kOnlineStepNetModule | kOnlineStepDone);
    // These values are read back from the library, which shows that Start handed its settings
    // over.
    EXPECT_EQ(ovolGetUserA(), 0xFFFFFFFFu);
    EXPECT_EQ(ovolGetUserC(), 0x12345678u);
    EXPECT_EQ(ovolNetGetThreadPriority(), -1);
    EXPECT_GT(m_arena->CountUsedBlocks(), 0) << "the library's memory comes from the online arena";
    EXPECT_EQ(m.Start(), 1) << "a second start changes nothing";

    ASSERT_EQ(m.OpenDevice(), 1);
    // OpenDevice returning 1 means only that the request was taken; closing works the same way.
    EXPECT_EQ(m.GetDeviceState(), 0) << "ready with the next update";
    ASSERT_TRUE(UpdateUntil([&] { return m.GetDeviceState() == 1; }));
    ASSERT_EQ(m.CloseDevice(), 1);
    ASSERT_TRUE(UpdateUntil([&] { return m.GetDeviceState() == 0; }));

    m.Stop();
    EXPECT_FALSE(IsOnlineNetworkStarted());
    EXPECT_EQ(m.GetStartedSteps(), 0u);
    EXPECT_EQ(m_arena->CountUsedBlocks(), 0);
    // Left running on purpose: TearDown's reset has to stop it and give all its blocks back.
    EXPECT_EQ(m.Start(), 1);
}

TEST_F(OnlineManagerTest, AFailedStartLeavesOnlineOffAndCanBeRetried)
{
    // The library is already taken: the first step fails.
    OvolStartupParams other{[](uint32_t a, uint32_t size) { return std::aligned_alloc(a, (size + a - 1) / a * a); },
                            &std::free, 0, 0, 0};
    // The allocator above rounds sizes up to a multiple of the alignment, as std::aligned_alloc
    // wants: 20 bytes at 16 become 32. It uses the heap, so the arena stays untouched.
    ASSERT_EQ(ovolStartup(&other), 0u);
    COnlineManager& m = GetOnlineManager();
    EXPECT_EQ(m.Start(), 0);
    EXPECT_FALSE(IsOnlineNetworkStarted());
    ovolCleanup();
    // Arenas too small for one step after another: each failure undoes the steps before it, and
    // a large enough arena starts without a restart.
    int result = 0;
    int failures = 0;
    // The arena grows by 256 bytes a try, up to 8192 tries in the 2 MB block, so the shortage
    // moves through the start's steps one after another. The first success ends the loop.
    for (size_t size = 256; size <= m_block.size() && result == 0; size += 256) {
        m_arena->DetachBlock();
        m_arena->Initialize(m_block.data(), size, 4, 4, 16);
        result = m.Start();
        if (result == 0) {
            ++failures;
            EXPECT_FALSE(IsOnlineNetworkStarted()) << size;
            EXPECT_EQ(m.GetStartedSteps(), 0u) << size;
            EXPECT_FALSE(ovolIsStarted()) << "nothing is left half started: " << size;
            EXPECT_EQ(m_arena->CountUsedBlocks(), 0) << size;
        }
    }
    EXPECT_EQ(result, 1);
    EXPECT_GT(failures, 2) << "the library and the net module failed for want of memory";
}

TEST_F(OnlineManagerTest, MatchSocketCarriesWholeMessagesBothWays)
{
    COnlineManager& m = GetOnlineManager();
    OvolNetHandle other;
    ConnectMatchSocket(m, &other);
    // An ASSERT in a helper returns only from the helper, so the test has to look for the failure
    // itself before using the handles.
    if (HasFatalFailure()) {
        return;
    }

    const std::string order = "move the third column east";
    ASSERT_EQ(ovolNetSend(other, order.data(), uint32_t(order.size()), 1), int(order.size()));
    char small[8], big[64];
    int n = 0;
    // 0 means nothing has arrived yet, so the wait also ends on the -1 expected here. The message
    // has 26 bytes and the buffer 8; the failed read leaves it queued for the larger buffer.
    ASSERT_TRUE(UpdateUntil([&] { return (n = m.NetReceive(small, sizeof(small))) != 0; }));
    EXPECT_EQ(n, -1) << "too small a buffer";
    EXPECT_EQ(ovolGetError(), kOvolErrNetNoRoom);
    EXPECT_EQ(m.NetReceive(big, sizeof(big)), int(order.size())) << "the same message, whole";
    EXPECT_EQ(std::string(big, order.size()), order);
    EXPECT_EQ(m.NetReceive(big, sizeof(big)), 0);

    EXPECT_EQ(m.NetSend("ack", 3), 3);
    ASSERT_TRUE(UpdateUntil([&] { return (n = ovolNetRecv(other, big, sizeof(big), 1)) != 0; }));
    EXPECT_EQ(std::string(big, size_t(n)), "ack");

    m.CloseSocket();
    EXPECT_FALSE(m.IsSocketOpen());
    EXPECT_EQ(m.NetSend("late", 4), -1);
    m.Stop(); // the listening object and the other side end with the library
}

// The probes of a stalled match go as datagrams of their own to the peer's probe object; a
// probe from the peer is answered at once, and only answers are handed over.
TEST_F(OnlineManagerTest, ProbesReachThePeerAndItsProbesAreAnswered)
{
    COnlineManager& m = GetOnlineManager();
    OvolNetHandle other;
    ConnectMatchSocket(m, &other);
    if (HasFatalFailure()) {
        return;
    }
    uint8_t probe[kMatchProbeBytes] = {160};
    EXPECT_EQ(m.SendProbe(probe, sizeof(probe)), -1) << "no probe object yet";
    // Both probe objects sit on the same UDP socket, so only their different port ids keep the
    // datagrams apart.
    const uint16_t ownPortId = Net16(0x5101), peerPortId = Net16(0x5102);
    ASSERT_EQ(m.OpenProbes(ownPortId, peerPortId), 1);
    // The peer's probe object, on the same shared socket.
    OvolNetOpenParams params;
    params.portId = peerPortId;
    params.typeFlags = kSocketTypeP2PDatagram;
    params.largestPayload = 64;
    params.receiveSize = 256;
    OvolNetHandle peerProbes;
    ASSERT_EQ(ovolNetOpen(&params, &peerProbes), 0u);
    ASSERT_TRUE(UpdateUntil([&] { return ovolNetIsConnected(peerProbes); }));
    // The manager's machine as the peer sees it: loopback and the shared socket's port.
    OvolNetAddress self;
    self.publicAddress = 0x0100007Fu;
    self.publicPort = Net16(P2PGetBoundUdpPort());

    // Byte 8 marks whose probe it is, 77 for the manager's and 99 for the peer's, so an answer can
    // be matched to its probe.
    probe[8] = 77;
    // Sending is repeated until the full size is taken, since the probe object may not be ready at
    // the first try.
    ASSERT_TRUE(UpdateUntil([&] { return m.SendProbe(probe, sizeof(probe)) == kMatchProbeBytes; }));
    uint8_t got[64] = {};
    OvolNetAddress from;
    uint16_t fromPortId = 0;
    int n = 0;
    ASSERT_TRUE(
        UpdateUntil([&] { return (n = ovolNetRecvFrom(peerProbes, got, sizeof(got), 1, &from, &fromPortId)) != 0; }));
    EXPECT_EQ(n, kMatchProbeBytes);
    EXPECT_EQ(got[0], 160);
    EXPECT_EQ(got[8], 77);
    EXPECT_EQ(fromPortId, ownPortId) << "sent from the manager's probe object";

    // The peer's own probe is answered with the mark while the match is read, stalled or not;
    // nothing is handed over for it.
    uint8_t theirs[kMatchProbeBytes] = {160};
    theirs[8] = 99;
    ASSERT_EQ(ovolNetSendTo(peerProbes, theirs, sizeof(theirs), 1, self, ownPortId), kMatchProbeBytes);
    ASSERT_TRUE(UpdateUntil([&] {
        EXPECT_EQ(m.NetReceive(got, sizeof(got)), 0);
        return (n = ovolNetRecvFrom(peerProbes, got, sizeof(got), 1, nullptr, nullptr)) != 0;
    }));
    EXPECT_EQ(n, kMatchProbeBytes);
    // The answer is the probe sent back with this byte changed from 0 to 1; the rest, such as the
    // 99, stays.
    EXPECT_EQ(got[kMatchProbeAnswerAt], 1);
    EXPECT_EQ(got[8], 99);
    EXPECT_EQ(m.ReceiveProbe(got, sizeof(got)), 0);

    // An answer of the wrong size is dropped; an answer of ours is handed over.
    uint8_t answer[kMatchProbeBytes] = {160, 1};
    answer[8] = 77;
    // The short datagram goes first, so ReceiveProbe has to get past it to reach the full one; n
    // must then be the full size.
    ASSERT_EQ(ovolNetSendTo(peerProbes, answer, 8, 1, self, ownPortId), 8);
    ASSERT_EQ(ovolNetSendTo(peerProbes, answer, sizeof(answer), 1, self, ownPortId), kMatchProbeBytes);
    // The buffer still holds the 99 of the last answer; clearing it makes sure the 77 was received
    // now.
    std::memset(got, 0, sizeof(got));
    ASSERT_TRUE(UpdateUntil([&] { return (n = m.ReceiveProbe(got, sizeof(got))) != 0; }));
    EXPECT_EQ(n, kMatchProbeBytes);
    EXPECT_EQ(got[8], 77);
    EXPECT_EQ(m.ReceiveProbe(got, sizeof(got)), 0);

    m.CloseProbes();
    // With the probe object closed, sending fails with -1 while receiving just reports nothing, as
    // 0.
    EXPECT_EQ(m.SendProbe(probe, sizeof(probe)), -1);
    EXPECT_EQ(m.ReceiveProbe(got, sizeof(got)), 0);
    ovolNetClose(peerProbes);
    m.Stop();
}

} // namespace
