#include "online/scenes/online_manager.h"

#include <cstdlib>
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

constexpr int kOnlineMemoryArena = 13;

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
        P2PSetLocalUdpPort(0); // tests run side by side
        ResetOnlineManager();
    }
    void TearDown() override
    {
        ResetOnlineManager();
        EXPECT_EQ(m_arena->CountUsedBlocks(), 0) << "everything the library took went back";
        m_arena->DetachBlock();
        P2PSetLocalUdpPort(kP2PUdpPort);
    }

    static bool UpdateUntil(const std::function<bool()>& done, uint32_t ms = 5000)
    {
        uint32_t start = host::GetTickCountMs();
        while (!done()) {
            if (host::GetTickCountMs() - start > ms) {
                return false;
            }
            UpdateOnlineManager();
            host::Sleep(1);
        }
        return true;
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
    EXPECT_EQ(ovolGetUserA(), 0xFFFFFFFFu);
    EXPECT_EQ(ovolGetUserC(), 0x12345678u);
    EXPECT_EQ(ovolNetGetThreadPriority(), -1);
    EXPECT_GT(m_arena->CountUsedBlocks(), 0) << "the library's memory comes from the online arena";
    EXPECT_EQ(m.Start(), 1) << "a second start changes nothing";

    ASSERT_EQ(m.OpenDevice(), 1);
    EXPECT_EQ(m.GetDeviceState(), 0) << "ready with the next update";
    ASSERT_TRUE(UpdateUntil([&] { return m.GetDeviceState() == 1; }));
    ASSERT_EQ(m.CloseDevice(), 1);
    ASSERT_TRUE(UpdateUntil([&] { return m.GetDeviceState() == 0; }));

    m.Stop();
    EXPECT_FALSE(IsOnlineNetworkStarted());
    EXPECT_EQ(m.GetStartedSteps(), 0u);
    EXPECT_EQ(m_arena->CountUsedBlocks(), 0);
    EXPECT_EQ(m.Start(), 1);
}

TEST_F(OnlineManagerTest, AFailedStartLeavesOnlineOffAndCanBeRetried)
{
    // The library is already taken: the first step fails.
    OvolStartupParams other{[](uint32_t a, uint32_t size) { return std::aligned_alloc(a, (size + a - 1) / a * a); },
                            &std::free, 0, 0, 0};
    ASSERT_EQ(ovolStartup(&other), 0u);
    COnlineManager& m = GetOnlineManager();
    EXPECT_EQ(m.Start(), 0);
    EXPECT_FALSE(IsOnlineNetworkStarted());
    ovolCleanup();
    // Arenas too small for one step after another: each failure undoes the steps before it, and
    // a large enough arena starts without a restart.
    int result = 0;
    int failures = 0;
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
    ASSERT_EQ(m.Start(), 1);
    m.CloseSocket(); // nothing open: nothing happens
    ASSERT_EQ(m.OpenSocket(1), 1);
    EXPECT_TRUE(m.IsSocketOpen());
    EXPECT_EQ(m.NetSend("x", 1), -1) << "the listening object cannot send";
    EXPECT_EQ(ovolGetError(), kOvolErrNetListening);

    // The other side, on the same shared socket.
    OvolNetOpenParams peer;
    peer.address.publicAddress = 0x0100007Fu;
    peer.address.publicPort = Net16(P2PGetBoundUdpPort());
    peer.portId = Net16(kP2PUdpPort);
    peer.typeFlags = kSocketTypeP2PStream | kNetFraming;
    peer.largestPayload = 1024;
    peer.receiveSize = 2048;
    peer.workBufferSize = 0x6000;
    peer.securityFlags = kNetSecMac | kNetSecEncrypt;
    OvolNetHandle other;
    ASSERT_EQ(ovolNetOpen(&peer, &other), 0u);
    ASSERT_TRUE(UpdateUntil([&] { return m.TestEventBit(kOnlineEventAccepted) && ovolNetIsConnected(other); }));
    EXPECT_FALSE(m.TestEventBit(kOnlineEventConnected)) << "the listener's own ready is no connection";
    EXPECT_NE(m.GetMatchSocket().serial, 0);
    ASSERT_TRUE(UpdateUntil([&] { return ovolNetIsConnected(m.GetMatchSocket()); }));

    const std::string order = "move the third column east";
    ASSERT_EQ(ovolNetSend(other, order.data(), uint32_t(order.size()), 1), int(order.size()));
    char small[8], big[64];
    int n = 0;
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

} // namespace
