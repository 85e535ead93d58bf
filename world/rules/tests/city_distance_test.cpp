#include "world/rules/city_distance.h"

#include "world/rules/tests/rules_fixture.h"

namespace {

TEST_F(WorldRulesTest, CommandTurns)
{
    struct Case {
        const char* name;
        int from, to, p48, plan, want;
    } cases[] = {
        {"same city", 0, 0, 2, -1, 1},
        {"two hops, one per turn", 0, 2, 1, -1, 2},
        {"two hops, parameter 0 counts as 1", 0, 2, 0, -1, 2},
        {"two hops, two per turn", 0, 2, 2, -1, 1},
        {"swift plan", 0, 2, 1, 4, 1},
        {"hostile city", 0, 3, 1, 4, -1},
        {"missing city", 0, 41, 1, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetParam(48, c.p48);
        GetForce(0)->SetActiveHisaku(c.plan, 0, false);
        EXPECT_EQ(GetCommandTurns(c.from, c.to), c.want);
    }
}

TEST_F(WorldRulesTest, OwnCityBehindHostileCitiesIsUnreachableButHasADistance)
{
    // City 4 joins force 0, city 5 force 1: from city 0 it lies behind cities 3 and 5.
    GetDistrict(3)->RemoveCity(4);
    GetCity(4)->SetDistrict(0);
    GetCity(5)->SetDistrict(2);
    RebuildWorldLinks();
    SetParam(48, 1);
    EXPECT_EQ(GetCity(0)->GetOwnForceHops(4), -1);
    EXPECT_EQ(GetCommandTurns(0, 4), -1);
    EXPECT_EQ(GetCity(0)->GetAllCityHops(4), 3);
    EXPECT_EQ(GetCommandTurnsByDistance(4, 0), 3);
}

TEST_F(WorldRulesTest, DistResourceIsUsedOnlyWhenWellFormed)
{
    static std::vector<uint8_t> s_bytes;
    auto make = [](int count) {
        s_bytes.assign(6408, 0);
        std::memcpy(s_bytes.data(), "DIST", 4);
        s_bytes[4] = uint8_t(count);
        for (int i = 0; i < 1600; ++i) {
            s_bytes[size_t(8 + 4 * i)] = 7;
        }
    };
    SetDistResourceReader([](uint8_t* buffer, int size) {
        std::memcpy(buffer, s_bytes.data(), size_t(std::min<int>(size, int(s_bytes.size()))));
        return std::min<int>(size, int(s_bytes.size()));
    });
    make(40);
    EXPECT_EQ(LoadCityDistanceTable(), 1);
    EXPECT_EQ(GetCity(0)->GetAllCityHops(4), 7);
    make(39);
    EXPECT_EQ(LoadCityDistanceTable(), 0);
    EXPECT_EQ(GetCity(0)->GetAllCityHops(4), 3);
    make(40);
    s_bytes.resize(100);
    EXPECT_EQ(LoadCityDistanceTable(), 0);
}

TEST_F(WorldRulesTest, TransportRoutesNeedSomethingThatCanMove)
{
    SetParam(49, 1);
    EXPECT_EQ(GetTransportTurns(2, 0), 2);
    GetCity(2)->SetTroops(1'000'000);
    GetCity(2)->SetRams(500);
    GetCity(2)->SetCatapults(500);
    GetCity(0)->SetRams(3);
    EXPECT_EQ(GetTransportTurns(2, 0), -1);
    GetCity(2)->SetRams(499);
    EXPECT_EQ(GetTransportTurns(2, 0), 2);
}

TEST_F(WorldRulesTest, BlockingCitiesOfAForceWithoutCutOffCities)
{
    int out[40];
    EXPECT_EQ(CollectBlockingCities(0, out), 0);
    AssignCityToDistrict(1, 2, 1, 0, 0, nullptr);
    ASSERT_TRUE(GetCity(2)->IsIsolated());
    ASSERT_EQ(CollectBlockingCities(0, out), 1);
    EXPECT_EQ(out[0], 1);
}

TEST_F(WorldRulesTest, WebPagesOpenOnlyHttpAddressesOfTheConfiguredHost)
{
    struct Case {
        const char* address;
        const char* host;
        bool ok;
    } cases[] = {
        {"https://a.example/x", "a.example", true},       {"http://a.example", "a.example", true},
        {"https://a.example.evil/x", "a.example", false}, {"file:///etc/passwd", "a.example", false},
        {"https://a.example/x y", "a.example", false},    {"https://a.example/", "a.example;rm", false},
        {"javascript:alert(1)", "a.example", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsAllowedWebAddress(c.address, c.host), c.ok) << c.address;
    }
    std::vector<std::string>& opened = m_port.openedAddresses;
    SetWebPageHosts("reg.example", "home.example", "svc.example");
    EXPECT_EQ(OpenWebPage(0), 1);
    EXPECT_EQ(OpenWebPage(3), 0);
    SetWebPageHosts(nullptr, "bad host/..", nullptr);
    EXPECT_EQ(OpenWebPage(1), 0);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], "https://reg.example/regist_c/user/qorvu/procedure/");
    char address[64];
    ASSERT_TRUE(GetWebPageAddress(2, address, sizeof address));
    EXPECT_STREQ(address, "https://svc.example/") << "the address a link shows is the one it opens";
    EXPECT_FALSE(GetWebPageAddress(3, address, sizeof address));
    EXPECT_STREQ(address, "");
    // The book's page: its own host, refused like the others when the setting is not a host name.
    opened.clear();
    SetBookWebPageHost("books.example");
    EXPECT_EQ(OpenHarrowdeepWebPage(), 1);
    SetBookWebPageHost("books.example\" && calc");
    EXPECT_EQ(OpenHarrowdeepWebPage(), 0);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], "https://books.example/qorvu/harrowdeep/");
    SetBookWebPageHost("books.varnikostrel.example");
}

} // namespace
