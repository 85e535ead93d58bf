/*
 * Checks travel times between cities, the distance table they can be loaded from, transport routes
 * and cut-off cities, and also the web page addresses and monthly facility results. The distance
 * tests separate two measures: hops through a force's own cities, which an enemy city can block,
 * and hops over all cities, which ignore ownership. World changes made directly on cities need
 * RebuildWorldLinks before hops are read. The table-driven tests set up their state again in each
 * row, since parameters, plans and records stay as the last row left them.
 */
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
        // Parameter 48 acts as the hops covered in one turn: two hops take 2 turns at 1 and 1 turn
        // at 2. Plan 4 also brings two hops down to 1 turn. An unreachable city gives -1 but a
        // missing one 0, so callers must tell the two apart.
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
    // The own-force route fails with -1 while the all-city measure still finds 3 hops, which at
    // one hop per turn makes 3 turns.
    EXPECT_EQ(GetCity(0)->GetOwnForceHops(4), -1);
    EXPECT_EQ(GetCommandTurns(0, 4), -1);
    EXPECT_EQ(GetCity(0)->GetAllCityHops(4), 3);
    EXPECT_EQ(GetCommandTurnsByDistance(4, 0), 3);
}

TEST_F(WorldRulesTest, DistResourceIsUsedOnlyWhenWellFormed)
{
    // Static, so that the reader lambda can use it without a capture and the bytes stay alive for
    // as long as the reader is installed.
    static std::vector<uint8_t> s_bytes;
    auto make = [](int count) {
        // 6408 bytes are an 8-byte header plus 40 * 40 entries of 4 bytes. Only the lowest byte of
        // an entry is set, so each one reads as 7 hops.
        s_bytes.assign(6408, 0);
        std::memcpy(s_bytes.data(), "DIST", 4);
        s_bytes[4] = uint8_t(count);
        for (int i = 0; i < 1600; ++i) {
            s_bytes[size_t(8 + 4 * i)] = 7;
        }
    };
    SetDistResourceReader([](uint8_t* buffer, int size) {
        // The copy is limited to the smaller of the buffer and the data, and the returned count
        // tells the loader how much it really got.
        std::memcpy(buffer, s_bytes.data(), size_t(std::min<int>(size, int(s_bytes.size()))));
        return std::min<int>(size, int(s_bytes.size()));
    });
    make(40);
    EXPECT_EQ(LoadCityDistanceTable(), 1);
    // The stored 7 differs from the computed 3, so this value shows which source is in use. A
    // count of 39 in the header must bring the computed 3 back.
    EXPECT_EQ(GetCity(0)->GetAllCityHops(4), 7);
    make(39);
    EXPECT_EQ(LoadCityDistanceTable(), 0);
    EXPECT_EQ(GetCity(0)->GetAllCityHops(4), 3);
    make(40);
    // The header is right again, but 100 bytes cannot hold the 1600 entries, so the load still
    // fails.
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
    // One ram decides the answer: with 500 rams and 500 catapults beside the million troops there
    // is no route, and with 499 rams the 2 turns are back.
    GetCity(2)->SetRams(499);
    EXPECT_EQ(GetTransportTurns(2, 0), 2);
}

TEST_F(WorldRulesTest, BlockingCitiesOfAForceWithoutCutOffCities)
{
    int out[40];
    EXPECT_EQ(CollectBlockingCities(0, out), 0);
    // Taking city 1 cuts city 2 off from the ruler's city 0, so city 1 is the one blocking city
    // reported.
    AssignCityToDistrict(1, 2, 1, 0, 0, nullptr);
    ASSERT_TRUE(GetCity(2)->IsIsolated());
    ASSERT_EQ(CollectBlockingCities(0, out), 1);
    EXPECT_EQ(out[0], 1);
}

TEST_F(WorldRulesTest, WebPagesOpenOnlyHttpAddressesOfTheConfiguredHost)
{
    // The host must match as a whole, so a longer name that merely starts with it is refused. The
    // scheme must be http or https, a space in the address is refused, and a configured host that
    // is no plain host name fails even when the address looks right.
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
    // A reference to the port's own list, so it grows with each page opened below.
    std::vector<std::string>& opened = m_port.openedAddresses;
    SetWebPageHosts("reg.example", "home.example", "svc.example");
    EXPECT_EQ(OpenWebPage(0), 1);
    EXPECT_EQ(OpenWebPage(3), 0);
    // A null host leaves the earlier setting in place: page 2 still gives svc.example further
    // down. The malformed host makes page 1 refuse to open, and the list stays at one entry.
    SetWebPageHosts(nullptr, "bad host/..", nullptr);
    EXPECT_EQ(OpenWebPage(1), 0);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], "https://reg.example/regist_c/user/qorvu/procedure/");
    char address[64];
    ASSERT_TRUE(GetWebPageAddress(2, address, sizeof address));
    EXPECT_STREQ(address, "https://svc.example/") << "the address a link shows is the one it opens";
    // A failed lookup must also empty the buffer, or the address of page 2 would still be in it.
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

// The values of a facility's month result, by the kind of the design the record names (the
// output type plays no part: the fame facility has none), its grade and amount. A workshop's amount
// is the weapon kind: finished (grade 4), 1 is a catapult made, 0 a ram.
TEST_F(WorldRulesTest, FacilityResultValuesByDesignKindGradeAndAmount)
{
    struct Case {
        const char* name;
        int kind, output, grade, amount;
        int gold, food, recruits, done, pending, special;
    } cases[] = {
        {"gold", 0, 0, 2, 300, 300, 0, 0, 0, 0, 0},
        {"gold with the fame bonus", 0, 0, 3, 300, 300, 0, 0, 0, 0, 1},
        {"gold, grade 0, nothing made", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {"gold, grade 0 with an amount", 0, 0, 0, 40, 40, 0, 0, 0, 0, 0},
        {"food, busy", 1, 1, 1, 90, 0, 0, 0, 0, 0, 0},
        {"food", 1, 1, 2, 90, 0, 90, 0, 0, 0, 0},
        {"recruits", 2, 2, 2, 250, 0, 0, 250, 0, 0, 0},
        {"recruits never take the bonus grade", 2, 2, 3, 250, 0, 0, 0, 0, 0, 0},
        {"workshop, catapult finished", 3, 3, 4, 1, 0, 0, 0, 1, 0, 0},
        {"workshop, ram finished", 3, 3, 4, 0, 0, 0, 0, 0, 1, 0},
        {"workshop, catapult under way", 3, 3, 3, 1, 0, 0, 0, 0, 0, 0},
        {"research finished", 5, -1, 4, 1, 0, 0, 0, 0, 0, 0},
        {"fame facility", 7, -1, 2, 35, 0, 0, 0, 0, 0, 35},
        {"fame facility, other grade", 7, -1, 3, 35, 0, 0, 0, 0, 0, 0},
    };
    constexpr int kSlot = 5; // city 0, slot 5
    constexpr int kDesign = 12;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The rows share one design and one record, so all the values that decide the result are
        // set again each time. Gold is paid at any grade, even 40 at grade 0, and grade 3 adds 1
        // to the special value. Food at grade 1 and recruits at grade 3 give 0.
        CHouseDesign* design = GetHouseDesign(kDesign);
        design->SetKind(c.kind);
        design->SetOutputType(c.output);
        CResult* r = GetGameData()->GetResult(kSlot);
        r->SetDesign(kDesign);
        r->SetOutcome(c.grade);
        r->SetValue(c.amount);
        EXPECT_EQ(GetResultGold(kSlot), c.gold);
        EXPECT_EQ(GetResultFood(kSlot), c.food);
        EXPECT_EQ(GetResultRecruits(kSlot), c.recruits);
        EXPECT_EQ(IsResultBuildDone(kSlot), c.done);
        EXPECT_EQ(IsResultBuildPending(kSlot), c.pending);
        EXPECT_EQ(GetResultSpecial(kSlot), c.special);
    }
    // The record keeps its design when the slot's facility is pulled down after the month's work;
    // a record without a design, and a slot outside the table, give 0.
    GetHouseDesign(kDesign)->SetKind(0);
    CResult* r = GetGameData()->GetResult(kSlot);
    r->SetOutcome(2);
    r->SetValue(120);
    // The house loses its design but the record still names design 12, so the 120 gold stands.
    // Clearing the record's design is what makes it 0.
    GetHouse(kSlot)->SetDesign(-1);
    EXPECT_EQ(GetResultGold(kSlot), 120);
    r->SetDesign(-1);
    EXPECT_EQ(GetResultGold(kSlot), 0);
    EXPECT_EQ(GetResultGold(-1), 0);
    // 480 is outside the table, as -1 is on the other side.
    EXPECT_EQ(GetResultSpecial(480), 0);
}

} // namespace
