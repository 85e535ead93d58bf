// The officers' achievement list: its counts over the default data, its bar, the band above the
// rows, and the one-time hint before the list takes input.
#include "info/special_list_bases.h"

#include <gtest/gtest.h>

#include "host/clock.h"
#include "info/person_columns.h"
#include "info/tests/info_fixture.h"
#include "ui/widget/param_view.h"
#include "world/person.h"
#include "world/world_hooks.h"

namespace {

class PersonJissekiTest : public InfoDataTest {
protected:
    void SetUp() override
    {
        InfoDataTest::SetUp();
        ResetPersonJissekiHint();
    }
    void TearDown() override
    {
        ResetPersonJissekiHint();
        InfoDataTest::TearDown();
    }
};

TEST(PersonJissekiBarTest, WidthIsTheKnownShareOfFourHundredPixels)
{
    struct BarCase {
        int total, known, width;
    };
    constexpr BarCase kCases[] = {
        {300, 300, 400}, {300, 0, 0}, {0, 0, 0}, {300, 150, 200}, {7, 3, 171}, // 400 / 7 x 3 = 171.4
        {3, 5, 400},                                                           // more known than counted: capped
    };
    for (const BarCase& c : kCases) {
        EXPECT_EQ(GetPersonAchievementBarWidth(c.total, c.known), c.width) << c.total << " " << c.known;
    }
}

TEST_F(PersonJissekiTest, CountsTheExistingOfficersAndThoseMet)
{
    GetWorldHooks().isPersonKnown = [](int id) { return id % 2 == 0; };
    int32_t total = 0, known = 0;
    CountKnownPersons(&total, &known);
    int expectTotal = 0, expectKnown = 0;
    for (int id = 0; id < 1500; ++id) {
        const CPerson* p = GetPerson(id);
        if ((id < 900 || (id >= 1300 && id < 1350)) && p != nullptr && p->IsValid()) {
            ++expectTotal;
            expectKnown += id % 2 == 0 ? 1 : 0;
        }
    }
    EXPECT_EQ(total, expectTotal);
    EXPECT_EQ(known, expectKnown);
    EXPECT_GT(total, 0);
}

TEST_F(PersonJissekiTest, TheBandSitsAboveLoweredRowsAndTheHintComesOnce)
{
    MakeDisplay();
    GetWorldHooks().isPersonKnown = [](int) { return false; };
    ListSource source;
    InitListSource(&source, m_items.data(), uint32_t(m_items.size()), 0, 1, 0, 0, GetPersonColumn,
                   GetTestPersonPages());
    BindListSource(&source, nullptr);
    CPersonJissekiListBase list(&source);
    ASSERT_EQ(list.Create(nullptr, 0, 1, 0, 0x60000, 1), 1);
    EXPECT_EQ(list.m_listRect.y, ComputeListLayout(1280, 800, 32, 0).list.y + 32);
    EXPECT_EQ(list.m_known, 0);
    EXPECT_NE(list.m_panels[0], nullptr);
    EXPECT_NE(list.m_bars[0], nullptr);
    EXPECT_EQ(list.m_bars[1], nullptr) << "no officer known: no bar";
    list.ReleaseSprite();

    // The first run waits for the hint's click, then a right click closes the list; the second run
    // has no hint, so its first right click closes it.
    const uint32_t t = host::TimeGetTime();
    ClickAt(640, 400, t + 100);
    ClickAt(640, 400, t + 1000, true);
    EXPECT_EQ(CreatePersonJissekiListBaseWindow(GetTestPersonPages(), m_items.data(), uint32_t(m_items.size()), 0, 1, 0,
                                                nullptr, 0x60000, 1, nullptr),
              -1);
    ClickAt(640, 400, host::TimeGetTime() + 100, true);
    EXPECT_EQ(CreatePersonJissekiListBaseWindow(GetTestPersonPages(), m_items.data(), uint32_t(m_items.size()), 0, 1, 0,
                                                nullptr, 0x60000, 1, nullptr),
              -1);
}

} // namespace
