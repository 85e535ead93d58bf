/*
 * Exercises the core's start and stop, module registry, error slot and device events through their
 * public calls. The fixture starts the core before each test and stops it afterwards, so test
 * bodies begin with a running core. Callbacks handed to the core record into file-level variables,
 * which the tests read after calling ovolPump. Those variables outlive a single test, so the
 * fixture resets them each time.
 */
#include "online/ovol/ovol_core.h"

#include <cstdlib>
#include <vector>

#include <gtest/gtest.h>

namespace {

void* TestAlloc(uint32_t alignment, uint32_t size)
{
    // aligned_alloc wants a size that is a multiple of the alignment, so the size is rounded up:
    // 20 bytes at alignment 16 become 32.
    return std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
}

void TestFree(void* p)
{
    std::free(p);
}

std::vector<uint32_t> s_deviceEvents;

int DeviceCallback(uint32_t type, uint32_t, uint32_t)
{
    s_deviceEvents.push_back(type);
    return 0;
}

int s_pumps = 0;
int CountPump()
{
    ++s_pumps;
    return 0;
}

class OvolCoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        OvolStartupParams params{&TestAlloc, &TestFree, 1, 2, 3};
        ASSERT_EQ(ovolStartup(&params), 0u);
        // A pending error with a detail blocks later ones, and one test ends with such an error
        // set, so the slot is emptied here.
        ovolForceError(0, 0);
        s_deviceEvents.clear();
        s_pumps = 0;
    }
    void TearDown() override { ovolCleanup(); }
};

TEST_F(OvolCoreTest, StartupTwiceOrWithoutCallbacksFailsAndKeepsTheFirstStart)
{
    OvolStartupParams again{&TestAlloc, &TestFree, 9, 9, 9};
    EXPECT_EQ(ovolStartup(&again), kOvolErrCoreAlreadyStarted);
    EXPECT_EQ(ovolGetUserA(), 1u);
    EXPECT_EQ(ovolGetUserC(), 3u);
    EXPECT_EQ(ovolGetSetting(), 6);
    ASSERT_EQ(ovolCleanup(), 0u);
    EXPECT_EQ(ovolCleanup(), kOvolErrCoreNotStarted);
    OvolStartupParams missing{&TestAlloc, nullptr, 0, 0, 0};
    EXPECT_EQ(ovolStartup(&missing), kOvolErrCoreInvalidParam);
    EXPECT_EQ(ovolStartup(nullptr), kOvolErrCoreInvalidParam);
    EXPECT_EQ(ovolGetError(), 0u) << "start and stop only answer their errors";
    OvolStartupParams params{&TestAlloc, &TestFree, 1, 2, 3};
    // Started again because TearDown stops the core once more after this body.
    ASSERT_EQ(ovolStartup(&params), 0u);
}

TEST_F(OvolCoreTest, ModulesRegisterOnceAndPumpInOrder)
{
    EXPECT_TRUE(ovolIsModuleRegistered(kOvolModuleCore));
    ASSERT_EQ(ovolRegisterModule(kOvolModuleNet, 0, nullptr, &CountPump), 0u);
    EXPECT_EQ(ovolRegisterModule(kOvolModuleNet, 0, nullptr, &CountPump), kOvolErrModuleRegistered);
    EXPECT_EQ(ovolTakeError(), kOvolErrModuleRegistered);
    ovolPump();
    EXPECT_EQ(s_pumps, 1);
    EXPECT_EQ(ovolUnregisterModule(kOvolModuleNet), 0u);
    EXPECT_EQ(ovolUnregisterModule(kOvolModuleNet), kOvolErrModuleNotRegistered);
    // The count stays at 1 because an unregistered module's pump is no longer called.
    ovolPump();
    EXPECT_EQ(s_pumps, 1);
    EXPECT_EQ(ovolAlloc(0, 16, "test"), nullptr);
    EXPECT_EQ(ovolAlloc(16, 0, "test"), nullptr);
}

TEST_F(OvolCoreTest, ErrorWithDetailStaysUntilTheDetailIsTaken)
{
    ovolSetError(kOvolErrNetNoRoom);
    ovolSetError(kOvolErrNetInvalidParam);
    EXPECT_EQ(ovolGetError(), kOvolErrNetInvalidParam) << "errors without detail overwrite each other";
    // The detail locks the slot: neither the plain error nor the second detailed one below
    // replaces it, until taking 10054 frees it.
    ovolSetErrorDetail(kOvolErrNetWinsock, 10054);
    ovolSetError(kOvolErrNetNoRoom);
    ovolSetErrorDetail(kOvolErrNetMac, 5);
    EXPECT_EQ(ovolGetError(), kOvolErrNetWinsock);
    EXPECT_EQ(ovolTakeErrorDetail(), 10054u);
    ovolSetError(kOvolErrNetNoRoom);
    EXPECT_EQ(ovolTakeError(), kOvolErrNetNoRoom);
    EXPECT_EQ(ovolGetError(), 0u);
    ovolForceError(kOvolErrNetMac, 7);
    EXPECT_EQ(ovolGetErrorDetail(), 7u);
}

TEST_F(OvolCoreTest, DeviceEventsArriveOnTheNextPumpOneSlotOnly)
{
    // Zeroed parameters carry no callback, which the start rejects.
    OvolDeviceParams bad{};
    EXPECT_EQ(ovolDeviceStartup(&bad), kOvolErrDeviceInvalidParam);
    EXPECT_FALSE(ovolIsModuleRegistered(kOvolModuleDevice)) << "a failed start unregisters itself";
    EXPECT_EQ(ovolDeviceOpen(nullptr), kOvolErrDeviceNotStarted);
    OvolDeviceParams params{&DeviceCallback};
    ASSERT_EQ(ovolDeviceStartup(&params), 0u);
    // The repeated start fails at module registration, hence a module error code rather than a
    // device one.
    EXPECT_EQ(ovolDeviceStartup(&params), kOvolErrModuleRegistered);
    EXPECT_TRUE(ovolDeviceQuery());
    ASSERT_EQ(ovolDeviceOpen(nullptr), 0u);
    EXPECT_TRUE(s_deviceEvents.empty()) << "not at once";
    ovolPump();
    ASSERT_EQ(s_deviceEvents.size(), 1u);
    EXPECT_EQ(s_deviceEvents[0], 1u);
    // Two requests before one pump yield one event, so the total goes from 1 to 2, not 3.
    ovolDeviceOpen(nullptr);
    ovolDeviceClose();
    ovolPump();
    ASSERT_EQ(s_deviceEvents.size(), 2u);
    EXPECT_EQ(s_deviceEvents[1], 2u) << "the close replaced the open";
    EXPECT_EQ(ovolDeviceCleanup(), 0u);
    EXPECT_EQ(ovolDeviceCleanup(), kOvolErrDeviceNotStarted);
    EXPECT_FALSE(ovolDeviceQuery());
}

} // namespace
