// The force details and their techniques view, the facility results, and the two small views the
// details place on their pages (the minimap and the technology tile), over the default scenario.
#include "info/details_force.h"

#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "blit/blit_types.h"
#include "info/details_city.h"
#include "info/details_corps.h"
#include "info/details_minimap_view.h"
#include "info/details_result.h"
#include "info/details_technology_view.h"
#include "info/force_columns.h"
#include "info/selection_flow.h"
#include "info/tests/info_fixture.h"
#include "ovgl/system.h"
#include "ui/message/message_file.h"
#include "ui/message/message_file_access.h"
#include "ui/message/message_interpreter.h"
#include "ui/message/message_request.h"
#include "ui/message/message_world_source.h"
#include "ui/sprite/image_sprite.h"
#include "ui/tests/built_messages.h"
#include "ui/view/view_event.h"
#include "ui/view/window_stack.h"
#include "ui/widget/str_button.h"
#include "world/city.h"
#include "world/district.h"
#include "world/force.h"
#include "world/force_colors.h"
#include "world/house.h"
#include "world/person.h"
#include "world/person_tables.h"
#include "world/reference_tables.h"
#include "world/rules/items_growth.h"

namespace {

// Stores a value straight into the object's record, low byte first, at byte 4 * word, so the tests
// can set states without going through a setter. The whole word is replaced: WriteWord(force, 77,
// 2) puts 2 into byte 308 and zeros into 309 to 311. The caller must choose a word that lies
// inside the record.
void WriteWord(CObject* object, int word, uint32_t value)
{
    uint8_t* p = object->GetRecord() + 4 * word;
    for (int b = 0; b < 4; ++b) {
        p[b] = uint8_t(value >> (8 * b));
    }
}

// A missing button counts as disabled, so a false result alone does not tell an absent button from
// a greyed one. The tests that need a button to exist check the pointer itself.
bool Enabled(const CQorvuStrNarButton* button)
{
    return button != nullptr && (button->m_flags & ViewFlags::kEnabled) != 0;
}

// Prepares a display and a pick list of the playable forces, which each dialog here is opened
// over. Rows of the dialog's object list are positions in this list, not force ids.
class DetailsForceTest : public InfoDataTest {
protected:
    void SetUp() override
    {
        InfoDataTest::SetUp();
        MakeDisplay();
        for (int id = 0; id < kForceCount; ++id) {
            CForce* force = GetForce(id);
            // The ruler must resolve to a person because the button test writes into the ruler's
            // record without another check. A force with no such ruler is left out of the list.
            if (force != nullptr && force->IsValid() && GetPerson(force->GetRulerId()) != nullptr) {
                m_forces.push_back(PickItem{force, 1, 0});
            }
        }
        // A fatal failure during set-up makes the test framework skip the test body, so the bodies
        // may index the first rows without checking the size again.
        ASSERT_GE(m_forces.size(), 3u);
    }
    // Opens the dialog over the whole list with the given force current. The pick list, its count
    // and the current force are handed over before Open, which fills the page from them. The
    // dialog works on the storage of m_forces itself, so the vector must not grow while a dialog
    // is open.
    void OpenOn(CDetailsInfoForce& dialog, CForce* force)
    {
        DialogSetup setup;
        InitDialogSetup(&setup);
        setup.allocator = ovgl::GetRootAllocator();
        setup.priority = 0x58000;
        setup.width = 1024;
        setup.height = 372;
        // Control ids are offsets from this base. The click in the button test and the minimap id
        // check add the same 0x10000, so changing it here means changing it there.
        setup.idBase = 0x10000;
        setup.dialogId = CDetailsInfoForce::kDialogId;
        dialog.Setup(setup);
        dialog.SetPickItems(m_forces.data());
        dialog.SetPickCount(int(m_forces.size()));
        dialog.SetCurrentForce(force->GetIndex());
        dialog.Open();
    }
    // Takes a row of m_forces, which must be below its size; the force's own index may be a
    // different number.
    CForce* Other(int n) { return static_cast<CForce*>(m_forces[size_t(n)].object); }

    // Each entry is the object, its enabled flag and its selected flag, in that order; the entries
    // start enabled and unselected.
    std::vector<PickItem> m_forces;
};

TEST_F(DetailsForceTest, TheBasicPageShowsTheForceColumnsAndTheNameLine)
{
    CForce* force = Other(1);
    CDetailsInfoForce dialog;
    OpenOn(dialog, force);
    // The dialog was given the force's index and had to find the matching row itself; Other(1)
    // sits at row 1.
    EXPECT_EQ(dialog.GetSelectedRow(), 1);
    struct Case {
        int view, column;
        const char* label;
    };
    // Labels are checked twice, against the fixed text and against the title in the column table,
    // so a shifted column number cannot pass just because both sides moved together. Entries with
    // a null label are compared with the table only.
    const Case cases[] = {{1, 48, "官爵"}, {2, 46, "名声"},   {6, 17, "都市"},   {8, 3, "兵力"},
                          {12, 5, "金"},   {18, 12, nullptr}, {22, 19, nullptr}, {26, 44, nullptr}};
    for (const Case& c : cases) {
        if (c.label != nullptr) {
            EXPECT_STREQ(dialog.GetLabel(c.view), c.label) << c.view;
        }
        EXPECT_STREQ(dialog.GetLabel(c.view), GetForceColumn(c.column)->title) << c.view;
        EXPECT_STREQ(dialog.GetValue(c.view), GetForceColumn(c.column)->getText(force)) << c.view;
    }
    EXPECT_STREQ(dialog.GetLabel(19), "秘策");
    EXPECT_STREQ(dialog.GetLabel(20), "発動中秘策") << "over the column's own title";
    EXPECT_STREQ(dialog.GetLabel(23), "関係");
    const std::string line = dialog.GetLabel(0);
    // The widths are bytes, not characters: the name fills 8, two blanks follow, and the reading
    // is padded to 24. The fatal check comes first so that the cut at byte 8 below stays within
    // the string.
    ASSERT_EQ(line.size(), 34u) << "8 + 2 + 24";
    EXPECT_EQ(line.substr(8, 2), "  ");
    // Page 1's first label is already filled while page 0 is showing, so the texts of both pages
    // are set on opening and not on the page switch.
    EXPECT_STREQ(dialog.GetLabel(CDetailsInfoForce::kPage1First), GetForceColumn(0)->getText(force));
    EXPECT_NE(dialog.GetMinimap(), nullptr);
    EXPECT_EQ(dialog.GetForceTint(), MakeForceMarkerTint(force->GetColorIndex()));
    for (int slot = 0; slot < CDetailsInfoBase::kActionCount; ++slot) {
        EXPECT_NE(dialog.GetActionButton(slot), nullptr) << slot;
    }
    ASSERT_NE(dialog.GetObjectList(), nullptr);
    EXPECT_EQ(dialog.GetObjectList()->m_rowCount, uint32_t(m_forces.size()));
    dialog.Close();
    // Each dialog opened in this file lets go of its sprites before it leaves scope, whether or
    // not Close was called first.
    dialog.DetachSprites();
}

// The relation with the player's force: an alliance outranks a ceasefire; neither leaves both empty.
TEST_F(DetailsForceTest, RelationRequestStrategiesAndCoalitionLines)
{
    Other(0)->SetPlayer(true);
    const int player = GetPlayerForceIndex();
    ASSERT_EQ(player, Other(0)->GetIndex());
    CForce* force = nullptr;
    // A relation needs two different forces. Row 0 was just made the player, so this normally
    // settles on row 1.
    for (size_t i = 0; i < m_forces.size() && force == nullptr; ++i) {
        force = Other(int(i))->GetIndex() != player ? Other(int(i)) : nullptr;
    }
    ASSERT_NE(force, nullptr);
    struct Case {
        int alliance, ceasefire;
        const char* kind;
        const char* period;
    };
    // The months are padded to two places, so 5 gives a blank before the digit and 12 gives none.
    // The last case has both relations running, 3 and 7 months, and must show the alliance with
    // its 3.
    const Case cases[] = {
        {0, 0, "", ""}, {5, 0, "同盟", "期間 5"}, {0, 12, "停戦", "期間12"}, {3, 7, "同盟", "期間 3"}};
    for (const Case& c : cases) {
        // Both counters are written in each round because the force is shared by the cases.
        // Without the zero, the third case would still carry the 5 alliance months of the second
        // and show an alliance.
        force->SetAllianceMonths(player, c.alliance);
        force->SetCeasefireMonths(player, c.ceasefire);
        // One strategy, in the third slot: it is shown first.
        WriteWord(force, 75, 0xFFFFFFFFu);
        // All ones is -1, an empty strategy slot. Words 75 to 77 are the three slots, and only the
        // last one gets a strategy.
        WriteWord(force, 76, 0xFFFFFFFFu);
        WriteWord(force, 77, 2);
        force->SetRequestTarget(GetCity(0) != nullptr ? 0 : -1);
        // The alliance months double as the request's months, so one table drives both lines: 5
        // and 3 give a request with the same period text as the relation, while 0 gives none even
        // though a target city is set.
        force->SetRequestMonths(c.alliance);
        CDetailsInfoForce dialog;
        OpenOn(dialog, force);
        EXPECT_STREQ(dialog.GetColumnValue(23, 0), c.kind) << c.alliance << "/" << c.ceasefire;
        EXPECT_STREQ(dialog.GetColumnValue(23, 1), c.period);
        EXPECT_STREQ(dialog.GetColumnValue(19, 0), GetForceHisakuText(force, 0));
        // The comparison above takes its expected text from the same helper, so two empty strings
        // would agree; this line rules that out.
        EXPECT_STRNE(dialog.GetColumnValue(19, 0), "") << "the strategy of slot 3";
        EXPECT_STREQ(dialog.GetColumnValue(19, 1), "");
        if (c.alliance > 0) {
            EXPECT_STREQ(dialog.GetColumnValue(25, 0), GetCity(0)->GetName());
            EXPECT_STREQ(dialog.GetColumnValue(25, 1), c.period);
        } else {
            EXPECT_STREQ(dialog.GetColumnValue(25, 0), "") << "no months, no request";
        }
        dialog.Close();
        dialog.DetachSprites();
    }
}

TEST_F(DetailsForceTest, TheButtonsFollowCorpsRankAndItems)
{
    CForce* force = Other(0);
    CPerson* ruler = GetPerson(force->GetRulerId());
    // Takes away the items the force has by either route, through an officer who holds one or
    // through the item's own force id. Leaving either in place would keep the items button enabled
    // and spoil the first half of the test.
    for (int i = 0; i < kItemCount; ++i) {
        if (CItem* item = GetItem(i)) {
            const CPerson* holder = GetPerson(item->GetHolderId());
            if ((holder != nullptr && holder->GetForceIndex() == force->GetIndex()) ||
                item->GetOwnerForce() == force->GetIndex()) {
                item->SetHolder(-1);
                item->SetOwnerForce(-1);
            }
        }
    }
    WriteWord(ruler, 39, 0); // rank bits 3-10 all zero: rank 0 held
    {
        // The first dialog is gone before the records change, and a second is opened afterwards,
        // so each set of button states belongs to one known state of the world.
        CDetailsInfoForce dialog;
        OpenOn(dialog, force);
        // The corps button needs more than one district: a force with one has it disabled, a force
        // with two has it enabled. The expectation is computed because the count comes from the
        // scenario.
        EXPECT_EQ(Enabled(dialog.GetActionButton(CDetailsInfoForce::kCorpsAction)), force->GetDistrictCount() > 1);
        EXPECT_TRUE(Enabled(dialog.GetActionButton(CDetailsInfoForce::kRanksAction)));
        EXPECT_FALSE(Enabled(dialog.GetActionButton(CDetailsInfoForce::kItemsAction))) << "the force owns nothing";
        EXPECT_TRUE(Enabled(dialog.GetActionButton(CDetailsInfoForce::kCitiesAction)));
        EXPECT_TRUE(Enabled(dialog.GetActionButton(CDetailsInfoForce::kOfficersAction)));
        dialog.Close();
        dialog.DetachSprites();
    }
    // 0xFF << 3 is 0x7F8, which sets bits 3 to 10. As the write replaces the whole word, its other
    // bits become zero as well.
    WriteWord(ruler, 39, 0xFFu << 3); // no rank
    // Only the force id is set and the holder is left as it is, so this covers ownership by the
    // force itself, the second of the two routes cleared above.
    GetItem(0)->SetOwnerForce(force->GetIndex());
    CDetailsInfoForce dialog;
    OpenOn(dialog, force);
    EXPECT_FALSE(Enabled(dialog.GetActionButton(CDetailsInfoForce::kRanksAction)));
    EXPECT_TRUE(Enabled(dialog.GetActionButton(CDetailsInfoForce::kItemsAction))) << "an item with its force id";
    // The lambda is called on the spot to build the click in place. Its event is static because a
    // pointer to it is returned and read after the lambda has ended.
    dialog.OnEvent(*[] {
        static ViewEvent event;
        event.code = kEventClick;
        event.id = 0x10000 + CDetailsInfoBase::kFirstAction + CDetailsInfoForce::kItemsAction;
        return &event;
    }());
    EXPECT_EQ(dialog.GetExitAction(), CDetailsInfoForce::kItemsAction);
    // Starts at -1 so that the value checked below must have been written by the call.
    int32_t next = -1;
    // Feeds the dialog's exit action to the selection flow's step function, which must answer that
    // a further list opens and name its type. This ties the button's slot number to the flow's own
    // table.
    EXPECT_EQ(GetDetailsStepResult(kPickTypeForces, 0, DetailsOutcome{1, 0, dialog.GetExitAction(), 0}, 0, &next),
              kPickResultSubList);
    EXPECT_EQ(next, 61);
    dialog.Close();
    dialog.DetachSprites();
}

TEST_F(DetailsForceTest, TheTechniquesViewOpensOnItsPageWithoutButtons)
{
    CForce* force = Other(0);
    // The bound is the last technology id and not a count, hence the inclusive comparison. With
    // each cap at 0 and no research link, nothing is researched or within reach.
    for (int t = 0; t <= CDetailsInfoForce::kLastTechnology; ++t) {
        force->SetTechnologyCap(t, 0);
    }
    force->SetResearchLink(-1);
    CDetailsInfoForce dialog;
    // Must precede opening, since the starting page and the absence of buttons are checked as the
    // dialog's state straight after Open.
    dialog.SetViewOnly(1);
    OpenOn(dialog, force);
    EXPECT_EQ(dialog.GetCurrentPage(), 1);
    for (int slot = 0; slot < CDetailsInfoBase::kActionCount; ++slot) {
        EXPECT_EQ(dialog.GetActionButton(slot), nullptr) << slot;
    }
    // This bit also decides what a right click means. With a confirm button the click confirms and
    // the dialog is not cancelled; here it is clear, so the click at the end of the test must
    // cancel.
    EXPECT_EQ(dialog.m_dialogOptions & CQorvuDialog::kFirstButton, 0u) << "no confirm button";
    EXPECT_STREQ(dialog.GetValue(CDetailsInfoForce::kPage1First + 1), "") << "nothing researched";
    EXPECT_STREQ(dialog.GetValue(CDetailsInfoForce::kPage1First + 2), "");
    // The number of visible tiles depends on the data, so the test counts them and asks only for
    // at least one. Hidden tiles are legitimate, but a null tile is not.
    int shownTiles = 0;
    for (int t = 0; t < CDetailsInfoForce::kTileCount; ++t) {
        const CDITechnologyView* tile = dialog.GetTile(t);
        ASSERT_NE(tile, nullptr);
        shownTiles += tile->IsVisible() ? 1 : 0;
        if (tile->IsVisible()) {
            // The tile, not the dialog, takes the hover: its balloon shows under a real window.
            const Rect at = tile->GetAbsoluteRect();
            EXPECT_EQ(FindViewAt(&dialog, FieldPoint{at.x + at.w / 2, at.y + at.h / 2}), tile) << t;
        }
    }
    // A tile with nothing to show still exists and is merely hidden, so callers can fetch it by
    // index without a null check but must expect a null technology.
    EXPECT_EQ(dialog.GetTile(17)->GetTechnology(), nullptr) << "no own technology within reach";
    EXPECT_FALSE(dialog.GetTile(17)->IsVisible());
    EXPECT_GT(shownTiles, 0);
    // The minimap is created even when the dialog opens on page 1; the page only controls whether
    // it is visible.
    EXPECT_FALSE(dialog.GetMinimap()->IsVisible()) << "the minimap belongs to page 0";
    ASSERT_NE(dialog.GetPageIndicator(0), nullptr);
    EXPECT_TRUE(dialog.GetPageIndicator(0)->IsVisible()) << "the left bar only";
    EXPECT_FALSE(dialog.GetPageIndicator(1)->IsVisible());
    ASSERT_NE(dialog.GetTransitionSprite(), nullptr);
    EXPECT_FALSE(dialog.GetTransitionSprite()->IsVisible()) << "no slide at the start";
    // Without a confirm button a right click goes back.
    ViewEvent right;
    right.code = kEventRightClick;
    dialog.OnEvent(right);
    EXPECT_EQ(dialog.IsCancelled(), 1);
    EXPECT_EQ(dialog.GetExitAction(), CDetailsInfoBase::kNoAction);
    dialog.Close();
    dialog.DetachSprites();
}

TEST_F(DetailsForceTest, TechnologyPipsShowReachedReachableAndAbsentLevels)
{
    CForce* force = Other(0);
    CTechnology* technology = GetTechnologyTable()->GetTechnology(0);
    ASSERT_NE(technology, nullptr);
    const int t = technology->GetKind();
    struct Case {
        int reached, reachable;
        int pips[5];
    };
    // A pip is 2 when its level is reached, 1 when it lies within the cap but is not reached, and
    // 0 beyond the cap. With 2 reached and a cap of 4, pips 0 and 1 are 2, pips 2 and 3 are 1, and
    // pip 4 is 0.
    const Case cases[] = {
        {2, 4, {2, 2, 1, 1, 0}},
        {0, 0, {0, 0, 0, 0, 0}},
        {5, 5, {2, 2, 2, 2, 2}},
        {0, 1, {1, 0, 0, 0, 0}},
    };
    CDITechnologyView view;
    view.Create(Rect{0, 0, 144, 48}, ovgl::GetRootAllocator(), 1, 0x1000, technology, nullptr);
    for (const Case& c : cases) {
        force->SetTechnologyLevel(t, c.reached);
        force->SetTechnologyCap(t, c.reachable);
        // The technology is given to the view again after each change, so that the pips are worked
        // out from the new level and cap.
        view.SetTechnology(technology, force);
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(view.GetPipState(i), c.pips[i]) << c.reached << "/" << c.reachable << " pip " << i;
        }
    }
    view.SetTechnology(technology, nullptr);
    EXPECT_FALSE(view.IsVisible()) << "a tile without force is hidden";

    // An id the force record keeps no level for shows no pips.
    CDITechnologyView high;
    // Backs the stand-alone technology below. It must outlive that object, which is bound to this
    // memory and holds no record of its own. The copy fills it from the real record, and then only
    // word 0, the id, is replaced.
    std::vector<uint8_t> record(244, 0);
    CTechnology fake;
    fake.BindRecord(record.data());
    std::memcpy(record.data(), technology->GetRecord(), record.size());
    WriteWord(&fake, 0, 40);
    high.Create(Rect{0, 0, 144, 48}, ovgl::GetRootAllocator(), 2, 0x1000, &fake, nullptr);
    // Gives the copied technology a full level, so that a view which wrongly used it for id 40
    // would show five reached pips instead of none.
    force->SetTechnologyLevel(t, 5);
    high.SetTechnology(&fake, force);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(high.GetPipState(i), 0) << i;
    }
}

// Live mode follows the holders' colours and blinks a focus once a second; fixed mode reads only
// the caller's list and gives white the same tint as live mode.
TEST_F(DetailsForceTest, TheMinimapTintsBlinksAndFixedColours)
{
    CDIMinimapView map;
    // The last argument chooses the mode: 0 here for live, 1 for the fixed map further down.
    map.Create(Rect{797, 186, 206, 172}, ovgl::GetRootAllocator(), 0x1D, 0x1000, nullptr, 0);
    // Each keeps the first city of its sort: with city 0 unowned and cities 1 and 2 owned, free
    // becomes 0 and held 1. A scenario may have no unowned city, in which case free stays -1 and
    // its check is skipped.
    int held = -1, free = -1;
    for (int i = 0; i < kCityCount; ++i) {
        const CCity* city = GetCity(i);
        const bool hasForce = city != nullptr && GetForce(city->GetForceIndex()) != nullptr;
        (hasForce ? held : free) = (hasForce ? held : free) < 0 ? i : (hasForce ? held : free);
    }
    ASSERT_GE(held, 0);
    const CForce* owner = GetForce(GetCity(held)->GetForceIndex());
    const uint32_t plain = MakeForceMarkerTint(owner->GetColorIndex());
    EXPECT_EQ(map.GetMarkerTint(held), plain);
    if (free >= 0) {
        EXPECT_EQ(map.GetMarkerTint(free), kNeutralTint) << "a city without force keeps the first tint";
    }
    // The phase advances even without a focus, only nothing is tinted by it. The blink checks
    // below rely on this half second having been counted.
    map.Animate(0.5f);
    EXPECT_EQ(map.GetMarkerTint(held), plain) << "no focus, no blink";

    // The force is fetched again by index because owner is a pointer to const. Setting the focus
    // does not restart the phase, which stays at 0.5.
    map.SetFocusForce(GetForce(owner->GetIndex()));
    map.Animate(0.0f); // phase 0.5: the peak, the plain marker colour
    EXPECT_EQ(map.GetMarkerTint(held) & 0xFFFFFFu, 0x404040u);
    EXPECT_EQ(map.GetMarkerTint(held) >> 24, plain >> 24) << "alpha stays";
    map.Animate(0.5f); // phase 0: the force colour again
    EXPECT_EQ(map.GetMarkerTint(held), plain);
    // Whole seconds drop out of the phase: from 0, a step of 1.25 leaves 0.25.
    map.Animate(1.25f);
    EXPECT_FLOAT_EQ(map.GetBlinkPhase(), 0.25f);

    // Fixed mode: white gives the unchanged 0x40 channels, as live mode's rescale does.
    int white = -1;
    // Only the low 24 bits are compared, so the alpha of the palette entry does not matter. If the
    // palette has no white, the index stays -1 and the white checks are skipped.
    for (int c = 0; c < kForceColorCount && white < 0; ++c) {
        white = (GetForceColor(c, 0) & 0xFFFFFFu) == 0xFFFFFFu ? c : -1;
    }
    CDIMinimapView fixedMap;
    fixedMap.Create(Rect{0, 0, 206, 172}, ovgl::GetRootAllocator(), 1, 0x1000, nullptr, 1);
    // One colour index per city; -1 leaves the city's marker neutral.
    int32_t colours[kCityCount];
    for (int32_t& c : colours) {
        c = -1;
    }
    // City 3 gets the owner's colour whoever holds it in the scenario, so a matching tint can only
    // come from this list.
    colours[3] = owner->GetColorIndex();
    if (white >= 0) {
        colours[4] = white;
    }
    fixedMap.SetFixedColors(colours);
    EXPECT_EQ(fixedMap.GetMarkerTint(0), kNeutralTint);
    EXPECT_EQ(fixedMap.GetMarkerTint(3), plain) << "the same tint as live mode";
    if (white >= 0) {
        EXPECT_EQ(fixedMap.GetMarkerTint(4) & 0xFFFFFFu, 0x404040u);
    }
    fixedMap.Animate(0.3f);
    EXPECT_EQ(fixedMap.GetMarkerTint(3), plain) << "fixed mode never reads the world";
    const uint32_t before = map.GetMarkerTint(3);
    map.SetFixedColors(colours);
    EXPECT_EQ(map.GetMarkerTint(3), before) << "live mode ignores a fixed list";
}

// Every view of a details page answers to its own control id, the minimap too, and follows the
// dialog's object.
TEST_F(DetailsForceTest, ThePageViewsHaveDistinctIdsAndTheMinimapFollowsTheObject)
{
    // Gathers the ids of the content view's direct children. A multiset keeps repeated ids, which
    // a plain set would swallow before they could be counted.
    const auto idsOf = [](const CDetailsInfoBase& dialog) {
        std::multiset<int32_t> ids;
        for (const CView* v = dialog.m_contentView->m_firstChild; v != nullptr; v = v->m_nextSibling) {
            ids.insert(v->m_id);
        }
        return ids;
    };
    const auto expectDistinct = [](const std::multiset<int32_t>& ids, const char* kind) {
        for (int32_t id : ids) {
            EXPECT_EQ(ids.count(id), 1u) << kind << " id " << std::hex << id;
        }
    };
    DialogSetup setup;
    InitDialogSetup(&setup);
    setup.allocator = ovgl::GetRootAllocator();
    setup.width = 1024;
    setup.height = 372;
    setup.idBase = 0x10000;
    {
        CDetailsInfoForce dialog;
        OpenOn(dialog, Other(0));
        expectDistinct(idsOf(dialog), "force");
        ASSERT_NE(dialog.GetMinimap(), nullptr);
        EXPECT_EQ(dialog.GetMinimap()->m_id, 0x10000 + CDetailsInfoForce::kMinimapId);
        dialog.DetachSprites();
    }
    std::vector<PickItem> cities;
    // Only cities with a force are listed, because the blink check needs a marker that starts in a
    // force's colour.
    for (int i = 0; i < kCityCount; ++i) {
        if (GetCity(i) != nullptr && GetForce(GetCity(i)->GetForceIndex()) != nullptr) {
            cities.push_back(PickItem{GetCity(i), 1, 0});
        }
    }
    ASSERT_FALSE(cities.empty());
    CDetailsInfoCity city;
    city.Setup(setup);
    city.SetPickItems(cities.data());
    city.SetPickCount(int(cities.size()));
    CCity* shown = static_cast<CCity*>(cities[0].object);
    city.SetCurrentCity(shown->GetIndex());
    city.Open();
    expectDistinct(idsOf(city), "city");
    ASSERT_NE(city.GetMinimap(), nullptr);
    EXPECT_EQ(city.GetMinimap()->m_id, 0x10000 + CDetailsInfoCity::kMinimapId);
    const CDIMinimapView* map = city.GetMinimap();
    const uint32_t plain = map->GetMarkerTint(shown->GetIndex());
    // The test sets no focus itself, so a changed tint shows that the dialog passed its current
    // city to the map. Half a second takes the phase from 0 to its peak, where the difference is
    // largest.
    const_cast<CDIMinimapView*>(map)->Animate(0.5f);
    EXPECT_NE(map->GetMarkerTint(shown->GetIndex()), plain) << "the shown city blinks";
    city.DetachSprites();

    std::vector<PickItem> corps;
    for (int i = 0; i < kDistrictCount; ++i) {
        // A corps without a commander who resolves to a person is left out of the list.
        if (GetDistrict(i) != nullptr && GetPerson(GetDistrict(i)->GetCommanderId()) != nullptr) {
            corps.push_back(PickItem{GetDistrict(i), 1, 0});
        }
    }
    ASSERT_FALSE(corps.empty());
    CDetailsInfoDistrict district;
    district.Setup(setup);
    district.SetPickItems(corps.data());
    district.SetPickCount(int(corps.size()));
    district.SetCurrentCorps(static_cast<CDistrict*>(corps[0].object)->GetIndex());
    district.Open();
    expectDistinct(idsOf(district), "corps");
    EXPECT_NE(district.GetMinimap(), nullptr);
    district.DetachSprites();
}

// Adds the outcome message texts and a city with emptied facility results to the force fixture,
// for the tests of the results window.
class FacilityResultsTest : public DetailsForceTest {
protected:
    // The outcome sentences' file of the default data (ids 10000-14999), as the data build left it.
    void SetUp() override
    {
        DetailsForceTest::SetUp();
        ASSERT_TRUE(m_messages.Install());
    }
    void TearDown() override
    {
        // Taken down in the reverse order of set-up: the messages go before the world data they
        // were installed over.
        m_messages.Uninstall();
        DetailsForceTest::TearDown();
    }
    // Prepares the first city that has a district and returns it, or null if there is none. Its
    // results are the twelve records from 12 * index on, so city 3 owns 36 to 47. All twelve are
    // emptied, also those past the slot count, so that a test sees only what it sets.
    CCity* CityWithSlots(int slots)
    {
        for (int i = 0; i < kCityCount; ++i) {
            CCity* city = GetCity(i);
            if (city != nullptr && GetDistrict(city->GetDistrictIndex()) != nullptr) {
                city->SetHouseSlotCount(slots);
                for (int s = 0; s < 12; ++s) {
                    CResult* result = GetResultTable()->GetResult(12 * i + s);
                    result->SetDesign(-1);
                    // Matches the city's own corps, so a result counts as listed as soon as a test
                    // gives it a design.
                    result->SetDistrict(city->GetDistrictIndex());
                }
                return city;
            }
        }
        return nullptr;
    }
    BuiltOutcomeMessages m_messages;
    static void Open(CDetailsInfoResult& dialog, int city)
    {
        DialogSetup setup;
        InitDialogSetup(&setup);
        setup.allocator = ovgl::GetRootAllocator();
        setup.priority = 0x59000;
        setup.width = 1024;
        setup.height = 422;
        setup.idBase = 0x10000;
        setup.dialogId = CDetailsInfoResult::kDialogId;
        dialog.Setup(setup);
        dialog.SetCity(city);
        dialog.Open();
    }
};

TEST_F(FacilityResultsTest, EmptySlotsAndResultsOfAnotherCorpsAreNotListed)
{
    CCity* city = CityWithSlots(4);
    ASSERT_NE(city, nullptr);
    const int first = 12 * city->GetIndex();
    GetResultTable()->GetResult(first + 0)->SetDesign(0);
    GetResultTable()->GetResult(first + 2)->SetDesign(5);
    GetResultTable()->GetResult(first + 3)->SetDesign(10);
    // The remainder wraps the last district round to 0, which keeps the index valid while still
    // naming another corps.
    GetResultTable()->GetResult(first + 3)->SetDistrict((city->GetDistrictIndex() + 1) % kDistrictCount);
    GetResultTable()->GetResult(first + 4)->SetDesign(15); // past the city's slot count
    CDetailsInfoResult dialog;
    Open(dialog, city->GetIndex());
    // Of the four results given a design, slot 3 drops out for its corps and slot 4 for lying past
    // the count of 4. Slots 0 and 2 remain and become rows 0 and 1, so row numbers are not slot
    // numbers.
    ASSERT_EQ(dialog.GetRowCount(), 2);
    EXPECT_EQ(dialog.GetRowResult(0), GetResultTable()->GetResult(first));
    EXPECT_EQ(dialog.GetRowResult(1), GetResultTable()->GetResult(first + 2));
    ASSERT_NE(dialog.GetList(), nullptr);
    EXPECT_EQ(dialog.GetList()->m_rowCount, 2u);
    dialog.DetachSprites();

    CDetailsInfoResult none;
    Open(none, 99);
    EXPECT_EQ(none.GetRowCount(), 0) << "no city, no rows";
    none.DetachSprites();
}

// Each outcome kind asks for its own sentence; a gain names an item for value 10, else an officer.
TEST_F(FacilityResultsTest, OutcomeSentencesByDesignKind)
{
    CCity* city = CityWithSlots(1);
    ASSERT_NE(city, nullptr);
    CResult* result = GetResultTable()->GetResult(12 * city->GetIndex());
    struct Case {
        int kind, messageId;
    };
    const Case cases[] = {{0, 10429}, {1, 10430}, {2, 10432}, {3, 10433}, {4, 10434}, {5, 10436}, {7, 10431}};
    for (const Case& c : cases) {
        int design = -1;
        // Finds the first design of the wanted kind, as the sentence is chosen by the design's
        // kind and not by its id.
        for (int d = 0; d < kHouseDesignCount && design < 0; ++d) {
            const CHouseDesign* h = GetHouseDesignTable()->GetHouseDesign(d);
            design = h != nullptr && h->GetKind() == c.kind ? d : -1;
        }
        if (design < 0) {
            continue; // no such series in the default data
        }
        result->SetDesign(design);
        result->SetOutcome(2);
        result->SetValue(120);
        MessageRequest request;
        // One call returns the finished text and fills in the request behind it, so both the
        // chosen message and its expansion can be checked.
        const std::string text = GetResultOutcomeText(result, &request);
        EXPECT_EQ(request.messageId, c.messageId) << c.kind;
        EXPECT_FALSE(text.empty()) << c.kind;
        EXPECT_EQ(text.find("Indistinct"), std::string::npos) << text;
        if (c.kind <= 3 || c.kind == 7) {
            EXPECT_NE(text.find("120"), std::string::npos) << text;
        }
    }
    MessageRequest request;
    CItem* item = GetItem(0);
    CPerson* person = GetPerson(static_cast<CPerson*>(m_items[0].object)->GetId());
    MakeGainMessage(&request, item, nullptr, 10, 0);
    EXPECT_EQ(GetMessageItemArg(&request, 0), item);
    const std::string itemText = GetMessageText(&request);
    EXPECT_NE(itemText.find("見つけ出しました"), std::string::npos) << itemText;
    // The item and officer sentences differ in their verb, so the text must contain the one and
    // not the other.
    EXPECT_EQ(itemText.find("見いだしました"), std::string::npos) << itemText;
    MakeGainMessage(&request, person, nullptr, 3, person->GetId());
    EXPECT_EQ(GetMessagePersonArg(&request, 0), person);
    // The request is the one used for the item just before, so a null here shows that the earlier
    // item argument does not linger.
    EXPECT_EQ(GetMessageItemArg(&request, 0), nullptr);
    const std::string personText = GetMessageText(&request);
    EXPECT_NE(personText.find(person->GetFullName()), std::string::npos) << personText;
}

} // namespace
