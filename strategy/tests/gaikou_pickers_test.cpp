// The negotiation's term pickers over the small world: what an amount may be, what the item and
// captive pickers offer and write back, and the proposal dialog's picker terms, opened by the
// stocks and run in their modal loop.
#include "strategy/commands/gaikou_pickers.h"

#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "game/game.h"
#include "game/game_ports.h"
#include "host/clock.h"
#include "host/headless/headless.h"
#include "info/details_force.h"
#include "info/image_list.h"
#include "info/tests/clicking_lists.h"
#include "info/tests/scripted_selection_presenter.h"
#include "ovgl/memory_allocator.h"
#include "ovgl/system.h"
#include "platform/tests/scripted_shell_port.h"
#include "strategy/commands/command_exec.h"
#include "strategy/commands/command_messages.h"
#include "strategy/commands/command_picks.h"
#include "strategy/commands/diplomacy_exec.h"
#include "strategy/commands/gaikou_dialog.h"
#include "strategy/tests/command_dialog_fixture.h"
#include "ui/tests/display_fixture.h"
#include "ui/view/display_manager.h"
#include "ui/view/modal_loop.h"
#include "ui/view/window_stack.h"
#include "ui/widget/image_button.h"
#include "ui/widget/param_view.h"
#include "ui/widget/scroll_view.h"
#include "ui/widget/str_button.h"
#include "world/city.h"
#include "world/district.h"
#include "world/force.h"
#include "world/person.h"
#include "world/person_tables.h"
#include "world/record_bits.h"
#include "world/reference_tables.h"
#include "world/rules/negotiation.h"
#include "world/tests/world_fixture.h"
#include "world/world_links.h"

namespace {

// Also the ruler-side stand for gold and food in these tests: SetUp puts this person in district
// 0, so the stocks of GetDistrict(0) are the ones the pickers count as the envoy's own.
constexpr int kEnvoy = 2;  // force 0, district 0
constexpr int kTarget = 1; // ruler 10, district 2, city 3

// Called once for a dialog that DriveFrame has not just seen. The lambdas stored here often
// capture a test's locals by reference, so one must not be left in place after its test body
// returns.
std::function<void(CStrategyBaseCmdDialog2*)> s_script;
// The dialog last handed to the script, known by address alone. A test that opens a second picker
// sets this to null first, since the new one may be built at the address of the old.
CStrategyBaseCmdDialog2* s_driven = nullptr;
// Frames the present dialog has stayed open since its script ran; it starts again from 0 with the
// next dialog.
int s_frames = 0;

// The first picker over the proposal dialog gets the script; one that does not end is cancelled.
void DriveFrame()
{
    CQorvuDisplayManager* display = GetDisplayManager();
    auto* dialog = display != nullptr ? dynamic_cast<CStrategyBaseCmdDialog2*>(display->GetInputRoot()) : nullptr;
    if (dialog == nullptr) {
        return;
    }
    // A change of root is what triggers the script. A dialog that gets the input back after
    // another one closed counts as new again, because the other one was remembered in between. The
    // address is stored before the call, so frames that pass inside the script do not start it a
    // second time for the same dialog.
    if (dialog != s_driven) {
        s_driven = dialog;
        s_frames = 0;
        if (s_script) {
            s_script(dialog);
        }
        return;
    }
    // The script gets 100 further frames to take effect. On the 101st the test is failed and the
    // loop ended, so a script that forgets to close its picker gives a failure and not a hang.
    if (++s_frames > 100) {
        ADD_FAILURE() << "the picker did not end";
        EndModalLoop();
    }
}

// Sets up the small world with a scripted shell whose frame hook is DriveFrame. A test stores its
// actions in s_script, then makes the blocking call that opens a picker; the script acts on the
// picker from inside that call, and the test checks the results after it returns.
class GaikouPickersTest : public CommandDialogTest {
protected:
    void SetUp() override
    {
        CommandDialogTest::SetUp();
        ResetDiplomacyExec();
        ResetModalLoops();
        CScriptedShellPort& shell = InstallScriptedShellPort();
        shell.onUpdateSound = &DriveFrame;
        // The script and the remembered dialog are statics that outlive a test, so both are
        // cleared before the first frame of the new one.
        s_script = nullptr;
        s_driven = nullptr;
        GetPerson(kEnvoy)->SetDistrictIndex(0);
    }
    // Ends with DisplayTest::TearDown and not with that of the direct base, so the steps before it
    // have to undo what the strategy layer set up. The shell port goes before the script does:
    // once it is gone, no frame can reach DriveFrame.
    void TearDown() override
    {
        ResetScriptedSelection();
        SetShellPort(nullptr);
        s_script = nullptr;
        ClearWorld(); // later programs' tests expect no world of ours
        ResetGamePorts();
        DisplayTest::TearDown();
    }

    // Looks the corps up through the force on each call, so it follows the ruler if a test changes
    // his district.
    static CDistrict* TargetCorps() { return GetDistrict(GetForce(kTarget)->GetRulerDistrictIndex()); }

    // Leaves the selection at its default, meaning no preset; a test that wants one sets it on the
    // returned copy.
    DiplomacyPickRequest Request(int side)
    {
        DiplomacyPickRequest r;
        r.side = side;
        r.source = fixture::kPlayerForce;
        r.target = kTarget;
        r.envoy = kEnvoy;
        return r;
    }
};

// The maximum is the smaller of what the giver has and the room left under the receiver's cap. The
// side decides who gives: on a request the target gives to the source, on an offer the source
// gives to the target.
TEST_F(GaikouPickersTest, AnAmountNeverTakesMoreThanTheGiverHasOrTheReceiverCanHold)
{
    struct Case {
        const char* name;
        int resource, side;
        int ownStock, otherStock; // the envoy's corps (troops: the source ruler's city), the target's
        int maximum;
    };
    // First row: the source holds 9,999,000 of at most 10,000,000, so only 1,000 of the target's
    // 5,000 fit. Fifth row: the target's city holds 999,500 of at most 1,000,000 troops, so only
    // 500 of the 2,000 can go there.
    const Case cases[] = {
        {"request gold: the envoy's corps stops at the cap", kAmountGold, kPickSideRequest, 9'999'000, 5000, 1000},
        {"request gold: the target's stock", kAmountGold, kPickSideRequest, 0, 5000, 5000},
        {"offer food: the own stock", kAmountFood, kPickSideOffer, 300, 0, 300},
        {"offer food: the target's room", kAmountFood, kPickSideOffer, 300, 9'999'900, 100},
        {"offer troops: the target ruler's city stops at the cap", kAmountTroops, kPickSideOffer, 2000, 999'500, 500},
        {"request troops: nothing there", kAmountTroops, kPickSideRequest, 100, 0, 0},
    };
    for (const Case& c : cases) {
        CDistrict* own = GetDistrict(0);
        CDistrict* other = TargetCorps();
        // Troops belong to a city and not to a corps, so the stock is set through force, ruler and
        // the ruler's city. The envoy's own whereabouts play no part in it.
        if (c.resource == kAmountTroops) {
            GetCity(GetPerson(GetForce(0)->GetRulerId())->GetCityIndex())->SetTroops(c.ownStock);
            GetCity(GetPerson(GetForce(kTarget)->GetRulerId())->GetCityIndex())->SetTroops(c.otherStock);
        } else if (c.resource == kAmountGold) {
            own->SetGold(c.ownStock);
            other->SetGold(c.otherStock);
        } else {
            own->SetFood(c.ownStock);
            other->SetFood(c.otherStock);
        }
        // Both stocks are written for each row before this call, so no row depends on the one
        // before it for its own resource.
        EXPECT_EQ(CalcAmountPickMaximum(c.resource, c.side, 0, kTarget, GetPerson(kEnvoy)), c.maximum) << c.name;
    }
}

TEST_F(GaikouPickersTest, TheAmountPickerClampsAndWritesItsSidesValue)
{
    // With 100 of its own and 800 at the target, the wish for 5,000 comes down to 800. The views
    // then show the target going from 800 to 0 and the source reaching 100 + 800 = 900.
    GetDistrict(0)->SetGold(100);
    TargetCorps()->SetGold(800);
    AmountPickRequest request;
    request.resource = kAmountGold;
    request.side = kPickSideRequest;
    request.requestKind = kNegoGold;
    request.requestValue = 5000; // more than there is: clamped
    request.envoy = kEnvoy;
    CGaikouBusshiCmdDialog dialog;
    dialog.SetRequest(request, 0, kTarget);
    EXPECT_EQ(dialog.GetAmount(), 800);
    EXPECT_STREQ(dialog.GetViewText(1), "800→0") << "the target's corps before and after";
    EXPECT_STREQ(dialog.GetViewText(4), "900") << "the own stock after";
    // EndOk is called here although CanConfirm is false: the refusal has to sit in EndOk itself,
    // not just in a disabled button, and the dialog result has to stay 0.
    dialog.SetAmount(0);
    EXPECT_FALSE(dialog.CanConfirm());
    dialog.EndOk();
    EXPECT_EQ(dialog.m_dialogResult, 0) << "nothing to give: no confirmation";
    dialog.SetAmount(300);
    dialog.EndOk();
    // Filled from a fresh request, so what it holds comes from the dialog or from the defaults:
    // the chosen 300 lands on the request side and the offer side reads 0.
    AmountPickRequest out;
    dialog.GetRequest(&out);
    EXPECT_EQ(dialog.m_dialogResult, 1);
    EXPECT_EQ(out.requestValue, 300);
    EXPECT_EQ(out.offerValue, 0);

    // A maximum of 0 can never be confirmed.
    TargetCorps()->SetGold(0);
    // The maximum depends on the stocks, so an emptied target needs a new dialog. Both the preset
    // 5,000 and the later 50 are brought down to 0, and an amount of 0 cannot be confirmed.
    CGaikouBusshiCmdDialog empty;
    empty.SetRequest(request, 0, kTarget);
    empty.SetAmount(50);
    EXPECT_EQ(empty.GetAmount(), 0);
    EXPECT_FALSE(empty.CanConfirm());
}

TEST_F(GaikouPickersTest, TheItemPickerListsTheGiversStoreAndShowsDashesWithoutAChoice)
{
    // One item on each side of the table: 5 goes to the source and 6 to the target, so a picker
    // that read the wrong store would be caught by the item's number.
    CItem* mine = GetItem(5);
    CItem* theirs = GetItem(6);
    for (CItem* item : {mine, theirs}) {
        item->SetValid(true); // a live item
    }
    mine->SetName("青磁の壺");
    mine->SetOwnerForce(0);
    theirs->SetName("金の茶釜");
    theirs->SetOwnerForce(kTarget);

    CGaikouListPickDialog request(kNegoTreasure);
    request.SetRequest(Request(kPickSideRequest));
    ASSERT_EQ(request.GetCandidateCount(), 1) << "the target's store only";
    EXPECT_EQ(request.GetCandidate(0), 6);
    EXPECT_STREQ(request.GetViewText(1), "－－");
    // Without a choice, the change shown in the first view has a dash after its arrow, where the
    // later value would stand.
    EXPECT_EQ(std::string(request.GetViewText(0)).find("→－") != std::string::npos, true) << request.GetViewText(0);
    EXPECT_FALSE(request.CanConfirm());
    // Choose takes a row of the candidate list, not an item number. Row 0 is item 6 here, and it
    // is the item number 6 that GetRequest writes back.
    request.Choose(0);
    EXPECT_STREQ(request.GetViewText(1), "金の茶釜");
    request.EndOk();
    DiplomacyPickRequest out;
    request.GetRequest(&out);
    EXPECT_EQ(out.requestValue, 6);

    // The offer side lists the source's store; a preset that is no candidate is dropped.
    DiplomacyPickRequest offer = Request(kPickSideOffer);
    // Item 6 is the target's, so it is not among the source's items on the offer side. The picker
    // starts as if nothing had been preset and cannot be confirmed.
    offer.selection = 6;
    CGaikouListPickDialog given(kNegoTreasure);
    given.SetRequest(offer);
    ASSERT_EQ(given.GetCandidateCount(), 1);
    EXPECT_EQ(given.GetCandidate(0), 5);
    EXPECT_FALSE(given.CanConfirm());
}

TEST_F(GaikouPickersTest, ProposalGoldTermRunsThePickerAndACancelChangesNothing)
{
    // The proposal dialog is given its state but never opened here. Just the picker that
    // ChooseTerm starts runs a modal loop, and DriveFrame finds that picker as the input root.
    CGaikouKousyouCmdDialog dialog;
    dialog.SetState(kTarget, GetPerson(kEnvoy), 3, NegotiationProposal());
    constexpr int kGoldRequest = 2;
    // The three stock settings walk through the reasons for a closed term: a giver with 0, then a
    // receiver at the cap although the giver has 400, then 400 against room for plenty, which
    // opens it. A non-zero narration is the message that tells the player why.
    TargetCorps()->SetGold(0);
    EXPECT_FALSE(dialog.IsTermOpen(kGoldRequest));
    EXPECT_EQ(dialog.PickerNarration(kGoldRequest), 10716) << "nothing to give";
    GetDistrict(0)->SetGold(kGoldFoodCap);
    TargetCorps()->SetGold(400);
    EXPECT_EQ(dialog.PickerNarration(kGoldRequest), 10717) << "no room for it";
    GetDistrict(0)->SetGold(1000);
    ASSERT_TRUE(dialog.IsTermOpen(kGoldRequest));

    // An ASSERT inside the lambda returns from the lambda alone. The picker would then stay open
    // until the frame limit in DriveFrame ends it, and the code after ChooseTerm would still run.
    s_script = [](CStrategyBaseCmdDialog2* picker) {
        auto* amount = dynamic_cast<CGaikouBusshiCmdDialog*>(picker);
        ASSERT_NE(amount, nullptr);
        amount->SetAmount(250);
        amount->EndOk();
    };
    EXPECT_TRUE(dialog.ChooseTerm(kGoldRequest));
    EXPECT_EQ(dialog.m_proposal.requestKind, kNegoGold);
    EXPECT_EQ(dialog.m_proposal.requestValue, 250);

    // Picked again and cancelled: the term keeps its value.
    s_driven = nullptr;
    s_script = [](CStrategyBaseCmdDialog2* picker) { picker->EndCancel(); };
    EXPECT_FALSE(dialog.ChooseTerm(kGoldRequest));
    EXPECT_EQ(dialog.m_proposal.requestValue, 250);

    // Offers close while surrender advice is asked for.
    dialog.m_proposal.requestKind = kNegoSurrender;
    EXPECT_EQ(dialog.PickerNarration(12), 10742);
    EXPECT_EQ(dialog.PickerNarration(16), 10742) << "nor a technology";
}

// The strategy picker offers the confirm button and the cancel button beside it, like its twins.
TEST_F(GaikouPickersTest, TheStrategyPickerShowsItsCancelButtonAndItLeavesWithoutAChoice)
{
    CForce* mine = GetForce(fixture::kPlayerForce);
    // Gives the source two strategies to offer, so that the picker has something to list and can
    // open.
    for (int h : {1, 3}) {
        mine->AddHisaku(h);
    }
    // The checks on the buttons run inside the script. If no picker opened they would be skipped
    // without a word, so this flag has to prove that the script ran.
    bool seen = false;
    s_script = [&seen](CStrategyBaseCmdDialog2* picker) {
        seen = true;
        CQorvuNarButton* confirm = picker->m_buttons[CQorvuDialog::kButtonFirst];
        CQorvuNarButton* cancel = picker->m_buttons[CQorvuDialog::kButtonSecond];
        ASSERT_NE(confirm, nullptr);
        ASSERT_NE(cancel, nullptr);
        EXPECT_TRUE(cancel->IsVisible());
        EXPECT_TRUE(cancel->HasFlags(ViewFlags::kEnabled));
        EXPECT_NE(cancel->GetRect().x, confirm->GetRect().x) << "beside the confirm button";
        ASSERT_NE(cancel->m_sprite, nullptr);
        // A sprite can exist without being on a screen. Having a manager is the sign that the
        // plate was handed over for drawing.
        EXPECT_NE(cancel->m_sprite->GetManager(), nullptr) << "its plate is shown";
        picker->EndCancel();
    };
    // The start value 7 is neither of the two strategies held, 1 and 3, so finding it again after
    // the cancel shows that the picker wrote nothing.
    int value = 7;
    EXPECT_EQ(RunHisakuPicker(Request(kPickSideOffer), nullptr, &value), 0);
    EXPECT_TRUE(seen);
    EXPECT_EQ(value, 7);
}

} // namespace

namespace {

// Over the running game the root allocator is nearly all given to the arenas, so the proposal
// dialog and its pickers draw on the general arena: on the root their frame and content views
// could not be made, and the picker showed only its background and buttons.
TEST_F(GaikouPickersTest, ThePickersOverTheProposalDialogDrawOnTheGeneralArena)
{
    // 32 MiB, that is 33,554,432 bytes, lent to the arena. The vector owns the memory and is
    // declared before the dialog, so it is still there when the dialog is destroyed at the end of
    // the test.
    std::vector<uint8_t> block(size_t(32) << 20);
    // Arena 7 is the one GetGeneralArenaOrRoot hands out once it has a block; until then that
    // function falls back to the root allocator.
    ovgl::CSafeMemoryAllocator* general = ovgl::GetMemoryArena(7);
    general->Initialize(block.data(), block.size(), 4, 4, 16);
    EXPECT_EQ(ovgl::GetGeneralArenaOrRoot(), general);

    CGaikouKousyouCmdDialog dialog;
    dialog.SetState(kTarget, GetPerson(kEnvoy), 3, NegotiationProposal());
    GetDistrict(0)->SetGold(1000);
    TargetCorps()->SetGold(400);
    // Noted while the picker is open, since its views cannot be looked at after ChooseTerm has
    // returned.
    bool drawn = false;
    s_script = [&drawn, general](CStrategyBaseCmdDialog2* picker) {
        auto* amount = dynamic_cast<CGaikouBusshiCmdDialog*>(picker);
        ASSERT_NE(amount, nullptr);
        EXPECT_EQ(amount->m_setup.allocator, general);
        ASSERT_NE(amount->m_contentView, nullptr);
        // A visible content view with no visible child would still look empty to the player, so
        // the first child is checked as well.
        const CView* first = amount->m_contentView->m_firstChild;
        drawn = amount->m_contentView->IsVisible() && first != nullptr && first->IsVisible();
        amount->SetAmount(100);
        amount->EndOk();
    };
    EXPECT_TRUE(dialog.ChooseTerm(2));
    EXPECT_TRUE(drawn) << "the picker's content is shown";
    EXPECT_EQ(dialog.m_proposal.requestValue, 100);
    // The arena object outlives this test but its memory does not. Without the detach, a later
    // test would allocate from a block the vector has already freed.
    general->DetachBlock();
    EXPECT_EQ(ovgl::GetGeneralArenaOrRoot(), ovgl::GetRootAllocator()) << "before the arenas exist";
}

} // namespace

namespace {

// The list selection the dialog asked for: what it offered and preset, and the line to choose.
struct ListPick {
    int32_t typeCode = -1;
    std::vector<CObject*> objects;
    std::vector<int32_t> preset;
    int32_t choose = -1;
} s_listPick;

// Stands in for the player at a list. It copies what was offered before it answers, so a cancelled
// list can be examined too. A row that is negative or past the end leaves the list; otherwise that
// one row is marked.
PickAnswer RecordListPick(const ShownPick& shown)
{
    s_listPick.typeCode = shown.typeCode;
    s_listPick.objects = shown.objects;
    s_listPick.preset = shown.selected;
    const int32_t row = s_listPick.choose;
    return row >= 0 && size_t(row) < shown.objects.size() ? Mark({shown.objects[size_t(row)]}) : Leave();
}

// Adds the scripted object lists to the picker fixture. Terms that open a plain list are answered
// by RecordListPick through s_listPick.choose, while terms with a picker dialog of their own still
// go through s_script.
class NegotiationTermsTest : public GaikouPickersTest {
protected:
    void SetUp() override
    {
        GaikouPickersTest::SetUp();
        // Static like the script, so the record and the row to choose are put back to their
        // defaults for each test.
        s_listPick = ListPick();
        InstallClickingLists().script = &RecordListPick;
        // Technologies 3 and 4: the target is ahead in 3, the source in 4; both may still learn.
        CForce* source = GetForce(0);
        CForce* target = GetForce(kTarget);
        for (CForce* f : {source, target}) {
            // Starting both forces at level 1 with cap 5 in all 22 technologies leaves no lead
            // anywhere. The two levels raised afterwards are then the only differences: 3 against
            // 1 in technology 3 for the target, and the same in technology 4 for the source.
            for (int k = 0; k < 22; ++k) {
                f->SetTechnologyLevel(k, 1);
                f->SetTechnologyCap(k, 5);
            }
        }
        target->SetTechnologyLevel(3, 3);
        source->SetTechnologyLevel(4, 3);
    }
};

// Indices of the dialog's terms, the numbers that IsTermOpen, PickerNarration and ChooseTerm take;
// they are not the kinds stored in a proposal.
constexpr int kTechRequest = 8;
constexpr int kTechOffer = 16;
constexpr int kAttackRequest = 1;

TEST_F(NegotiationTermsTest, TechnologyTermsNeedTheTradeStrategyAndATechnologyToTeach)
{
    CGaikouKousyouCmdDialog dialog;
    dialog.SetState(kTarget, GetPerson(kEnvoy), 3, NegotiationProposal());
    EXPECT_EQ(dialog.PickerNarration(kTechRequest), 10726) << "the trade strategy is not active";
    EXPECT_EQ(dialog.PickerNarration(kTechOffer), 10726);
    // Strategy 7 on the source's force alone is enough: it opens the technology term in both
    // directions, with nothing active at the target.
    GetForce(0)->SetActiveHisaku(7, 12, false);
    ASSERT_TRUE(dialog.IsTermOpen(kTechRequest));
    ASSERT_TRUE(dialog.IsTermOpen(kTechOffer));

    int32_t taught[40] = {};
    // The flag true asks for the request side, where the target teaches; false asks for the offer
    // side. The return value is the number of entries written into the array.
    ASSERT_EQ(dialog.CollectTermTechnologies(true, taught), 1);
    EXPECT_EQ(taught[0], 3) << "the target teaches where it is ahead";
    ASSERT_EQ(dialog.CollectTermTechnologies(false, taught), 1);
    EXPECT_EQ(taught[0], 4);

    // Picked from the technology list; a second pick presets the term's own.
    s_listPick.choose = 0;
    EXPECT_TRUE(dialog.ChooseTerm(kTechRequest));
    EXPECT_EQ(s_listPick.typeCode, kCommandPickTechnologies);
    ASSERT_EQ(s_listPick.objects.size(), 1u);
    EXPECT_EQ(s_listPick.objects[0], GetTechnologyTable()->GetTechnology(3));
    EXPECT_EQ(s_listPick.preset[0], 0);
    EXPECT_EQ(dialog.m_proposal.requestKind, kNegoTechnique);
    EXPECT_EQ(dialog.m_proposal.requestValue, 3);
    s_listPick.choose = -1; // cancelled: nothing changes
    // The cancelled list was still recorded, so its preset flag can show that the picker marked
    // the technology the term already held.
    EXPECT_FALSE(dialog.ChooseTerm(kTechRequest));
    EXPECT_EQ(s_listPick.preset[0], 1) << "the requested technology preselected";
    EXPECT_EQ(dialog.m_proposal.requestValue, 3);
    s_listPick.choose = 0;
    EXPECT_TRUE(dialog.ChooseTerm(kTechOffer));
    EXPECT_EQ(dialog.m_proposal.offerKind, kNegoTechnique);
    EXPECT_EQ(dialog.m_proposal.offerValue, 4);
    EXPECT_EQ(dialog.ConfirmRefusal(), 0) << "two technologies may change hands";

    // The expected sentence is built from the same message with the name filled in, so the test
    // does not hang on the wording. Mind the flag of MakeTermText: false means the request side
    // here, while CollectTermTechnologies uses true for it.
    CCommandMessage asked(10708);
    asked.Text(0, GetTechnologyTable()->GetTechnology(3)->GetName());
    EXPECT_EQ(std::string(dialog.MakeTermText(false)), asked.GetText());

    // Nothing left to teach either way.
    GetForce(0)->SetTechnologyLevel(3, 3);
    GetForce(kTarget)->SetTechnologyLevel(4, 3);
    EXPECT_EQ(dialog.PickerNarration(kTechRequest), 10722);
    EXPECT_EQ(dialog.PickerNarration(kTechOffer), 10748);
}

TEST_F(NegotiationTermsTest, AnAttackRequestNeedsAnAllyACityNextToBothAndNoRequestOfTheirsRunning)
{
    // City 4 (force 2) borders the source's city 2 and the target's city 3.
    FixtureLink(2, 4);
    RebuildWorldLinks();
    CGaikouKousyouCmdDialog dialog;
    dialog.SetState(kTarget, GetPerson(kEnvoy), 3, NegotiationProposal());
    EXPECT_EQ(dialog.PickerNarration(kAttackRequest), 10730) << "not allied";
    // Each force keeps its own count of alliance months towards the other, so the alliance is
    // entered on both sides.
    GetForce(0)->SetAllianceMonths(kTarget, 12);
    GetForce(kTarget)->SetAllianceMonths(0, 12);

    int32_t cities[40] = {};
    ASSERT_EQ(CollectRequestCities(0, kTarget, cities), 1);
    EXPECT_EQ(cities[0], 4);
    // City 4 is the sole candidate. Once it is the city of a request still running, the list falls
    // from 1 to 0 and the term closes.
    GetForce(0)->SetRequestTarget(4);
    GetForce(0)->SetRequestMonths(3);
    EXPECT_EQ(CollectRequestCities(0, kTarget, cities), 0) << "the city of our own running request";
    EXPECT_EQ(dialog.PickerNarration(kAttackRequest), 10731);
    // Setting the months to 0 is enough to end the request; the city number stays in the force's
    // record and no longer counts.
    GetForce(0)->SetRequestMonths(0);

    GetForce(kTarget)->SetRequestAddressee(0);
    GetForce(kTarget)->SetRequestMonths(2);
    EXPECT_EQ(dialog.PickerNarration(kAttackRequest), 10732) << "their request to us is running";
    GetForce(kTarget)->SetRequestMonths(0);
    ASSERT_TRUE(dialog.IsTermOpen(kAttackRequest));

    s_listPick.choose = 0;
    EXPECT_TRUE(dialog.ChooseTerm(kAttackRequest));
    EXPECT_EQ(s_listPick.typeCode, kCommandPickCities);
    EXPECT_EQ(dialog.m_proposal.requestKind, kNegoAttackRequest);
    EXPECT_EQ(dialog.m_proposal.requestValue, 4);
    s_listPick.choose = -1;
    EXPECT_FALSE(dialog.ChooseTerm(kAttackRequest)) << "cancelled";
    // Unlike the technology list, the city list does not mark the city already requested, although
    // the proposal still holds city 4 at this point.
    EXPECT_EQ(s_listPick.preset[0], 0) << "the city pick starts with nothing chosen";
    EXPECT_EQ(dialog.m_proposal.requestValue, 4);
    CCommandMessage asked(10712);
    asked.City(0, 4);
    EXPECT_EQ(std::string(dialog.MakeTermText(false)), asked.GetText());
}

TEST_F(NegotiationTermsTest, TheCaptivePickerChoosesFromTheFacesOfItsList)
{
    // Persons 1 and 3 (force 0) held in the target's city 3.
    for (int person : {1, 3}) {
        GetPerson(person)->SetStatusField(kStatusCaptive);
        GetPerson(person)->SetLocation(3);
    }
    RebuildWorldLinks();
    CGaikouKousyouCmdDialog dialog;
    dialog.SetState(kTarget, GetPerson(kEnvoy), 3, NegotiationProposal());
    constexpr int kCaptiveRequest = 5;
    ASSERT_TRUE(dialog.IsTermOpen(kCaptiveRequest));
    int listed = 0;
    // Three outcomes can be told apart: -1 if the script never got as far as the click, 0 if the
    // click chose nothing, 1 if it did.
    int chosen = -1;
    s_script = [&](CStrategyBaseCmdDialog2* picker) {
        auto* captives = dynamic_cast<CGaikouListPickDialog*>(picker);
        ASSERT_NE(captives, nullptr);
        CImageListCtrl* list = captives->GetList();
        ASSERT_NE(list, nullptr) << "the captives as a picture list";
        listed = list->m_itemCount;
        // A click on the card of the second captive: the list selects it, the picker takes it.
        for (int i = 0; i < list->m_buttonCount; ++i) {
            CImageListBtn* button = list->GetButton(i);
            if (button != nullptr && list->ItemOfButton(i) == 1) {
                ViewEvent click{};
                click.code = kEventClick;
                // The dialog receives the event as if the list had passed it on, so it carries the
                // id of the clicked card. The card has to be served first: the dialog takes what
                // the list has selected by then.
                click.id = button->m_id;
                button->OnEvent(click);   // the card turns its item on
                captives->OnEvent(click); // and the dialog hears of the click
                break;
            }
        }
        chosen = captives->CanConfirm() ? 1 : 0;
        captives->EndOk();
    };
    EXPECT_TRUE(dialog.ChooseTerm(kCaptiveRequest));
    EXPECT_EQ(listed, 2);
    EXPECT_EQ(chosen, 1) << "the card's click chose its captive";
    EXPECT_EQ(dialog.m_proposal.requestKind, kNegoCaptive);
    // Either captive is accepted, because the test does not fix the order in which the list shows
    // them.
    EXPECT_TRUE(dialog.m_proposal.requestValue == 1 || dialog.m_proposal.requestValue == 3);
}

TEST_F(NegotiationTermsTest, TheAnswersContentsShowWhatThePlayersForceWouldHave)
{
    GetDistrict(0)->SetGold(900);
    CGaikouKousyouContentsView view;
    // Asked for 1,000 gold of 900: never below 0.
    EXPECT_EQ(view.SetTerm(kNegoGold, 1000, 0, CGaikouKousyouContentsView::kSideGives), 1);
    EXPECT_STREQ(view.GetLabel(9), "金");
    EXPECT_STREQ(view.GetText(9), "0");
    EXPECT_EQ(view.GetTextColour(9), 1) << "what is left after giving in the losing colour";
    EXPECT_EQ(view.GetTextColour(10), 0);
    EXPECT_TRUE(view.IsShown(10));
    EXPECT_FALSE(view.IsShown(0));
    EXPECT_EQ(view.SetTerm(kNegoGold, 1000, 0, CGaikouKousyouContentsView::kSideGives), 0) << "unchanged: no redraw";
    view.SetTerm(kNegoFood, 300, 0, CGaikouKousyouContentsView::kSideReceives);
    EXPECT_STREQ(view.GetLabel(10), "兵糧収入");
    // The expected text applies the same cap of 10,000,000 that the view has to keep when 300 food
    // are added.
    EXPECT_EQ(std::string(view.GetText(9)), std::to_string(std::min(GetDistrict(0)->GetFood() + 300, 10'000'000)));
    EXPECT_EQ(view.GetTextColour(9), 2) << "what is had after receiving in the gaining colour";
    view.SetTerm(kNegoTroops, 50, 0, CGaikouKousyouContentsView::kSideGives);
    EXPECT_EQ(view.GetTextColour(9), 1);

    CPerson* captive = GetPerson(31);
    // A captive uses other views than the stocks do: the face, intelligence in view 2 and age in
    // view 5. View 9, in use a moment ago for the troops, has to disappear.
    view.SetTerm(kNegoCaptive, 31, 0, CGaikouKousyouContentsView::kSideReceives);
    EXPECT_EQ(view.GetPictureId(), captive->GetFaceId());
    EXPECT_EQ(std::string(view.GetText(2)), std::to_string(captive->GetIntelligence()));
    EXPECT_EQ(std::string(view.GetText(5)), std::to_string(captive->GetAge()));
    EXPECT_FALSE(view.IsShown(9));

    view.SetTerm(kNegoTechnique, 3, 0, CGaikouKousyouContentsView::kSideReceives);
    EXPECT_STREQ(view.GetText(9), GetTechnologyTable()->GetTechnology(3)->GetName());
    EXPECT_EQ(view.GetTextColour(9), 0) << "a name has no gain or loss";
    // Follows a technology term on the same view object, so this also shows that the views of the
    // earlier term are hidden again.
    view.SetTerm(kNegoAlliance, 0, 0, CGaikouKousyouContentsView::kSideGives);
    for (int n = 0; n < CGaikouKousyouContentsView::kViewCount; ++n) {
        EXPECT_FALSE(view.IsShown(n)) << "an alliance has no contents";
    }
}

TEST_F(NegotiationTermsTest, TheHeaderLightsTheSkillOfSpeechAndTheAlliance)
{
    CGaikouKousyouCmdDialog dialog;
    dialog.SetState(kTarget, GetPerson(kEnvoy), 3, NegotiationProposal());
    // In SetSkill the first argument is whether the skill is held and the second is its number: 0
    // takes skill 9 away and 1 gives it. Plate 6 follows that skill, plate 7 the alliance.
    GetPerson(kEnvoy)->SetSkill(0, 9);
    EXPECT_FALSE(dialog.IsPlateLit(6));
    EXPECT_FALSE(dialog.IsPlateLit(7));
    GetPerson(kEnvoy)->SetSkill(1, 9);
    GetForce(kTarget)->SetAllianceMonths(0, 6);
    EXPECT_TRUE(dialog.IsPlateLit(6));
    EXPECT_TRUE(dialog.IsPlateLit(7));
    EXPECT_STREQ(dialog.GetPlateText(7), "同盟");
    EXPECT_STREQ(dialog.GetPlateText(0), GetForce(kTarget)->GetRulerFullName());
    EXPECT_STREQ(dialog.GetPlateText(1), GetPerson(kEnvoy)->GetFullName());

    // The information button opens both forces' details, the more famous first and shown; a right
    // click closes them. The player's force comes marked: at the details' first frame its row
    // record carries the mark beside the shown force's, whichever stands first.
    static std::vector<int32_t> s_marks, s_rowMarks;
    // Starts at -2, a value that is no row, so a script that never ran cannot pass for row 0.
    static int32_t s_currentRow = -2;
    s_script = [](CStrategyBaseCmdDialog2* picker) {
        auto* details = dynamic_cast<CDetailsInfoForce*>(picker);
        ASSERT_NE(details, nullptr);
        // Here the script itself fills s_listPick, as a handy place for the result. No list is
        // opened through RecordListPick in this part.
        s_listPick.typeCode = kPickTypeForces;
        s_listPick.objects.clear();
        s_marks.clear();
        s_rowMarks.clear();
        const CScrollView* rows = details->GetObjectList();
        ASSERT_NE(rows, nullptr);
        for (int i = 0; i < details->GetPickCount(); ++i) {
            s_listPick.objects.push_back(details->GetPickItems()[i].object);
            s_marks.push_back(details->GetPickItems()[i].selected);
            // The first word of a row's record is the mark; -1 stands for a row without a record
            // and matches neither expected value.
            s_rowMarks.push_back(rows->m_rowData[i] != nullptr ? rows->m_rowData[i]->words[0] : -1);
        }
        s_currentRow = rows->m_selectedRow;
        EXPECT_EQ(details->GetCurrentObject(), s_listPick.objects.front());
        const Rect r = picker->GetAbsoluteRect();
        // Only puts the click in the queue. The modal loop handles it after the script has
        // returned, and the last argument 1 makes it the right button.
        host::headless::PushClick(r.x + r.w / 2, r.y + r.h / 2, host::TimeGetTime(), 1);
    };
    struct Case {
        int moreFamous;
        std::vector<int32_t> marks; // the player's force 0 and the shown first row
    };
    // With the player's force first, both marks fall on row 0, giving 1 and 0. With the target
    // first, row 0 is marked as the shown force and row 1 as the player's, giving 1 and 1.
    const Case cases[] = {{0, {1, 0}}, {kTarget, {1, 1}}};
    for (const Case& c : cases) {
        const int other = c.moreFamous == 0 ? kTarget : 0;
        // Always 500 above the other's present value, so the order is certain whatever the fixture
        // started with. In the second case the target passes a source that was itself raised in
        // the first.
        GetForce(c.moreFamous)->SetFameBase(GetForce(other)->GetFameBase() + 500);
        s_driven = nullptr;
        dialog.ShowForcesInfo();
        EXPECT_EQ(s_listPick.typeCode, kPickTypeForces);
        ASSERT_EQ(s_listPick.objects.size(), 2u);
        EXPECT_EQ(s_listPick.objects[0], GetForce(c.moreFamous));
        EXPECT_EQ(s_listPick.objects[1], GetForce(other));
        EXPECT_EQ(s_marks, c.marks) << "the items as the details hold them";
        EXPECT_EQ(s_rowMarks, c.marks) << "the object list's rows";
        EXPECT_EQ(s_currentRow, 0) << "the shown force's row is the list's current row";
    }
}

// The information's details, opened by a click and closed by their ○ or ✕, give the negotiation
// back with its own buttons (提案, 打切, help) on the screen and taking clicks.
TEST_F(NegotiationTermsTest, TheNegotiationsButtonsOutliveTheInformationsDetails)
{
    struct Case {
        const char* name;
        bool confirm; // the details' ○, else their ✕
    };
    for (const Case& c : {Case{"closed by the cross", false}, Case{"closed by the ring", true}}) {
        SCOPED_TRACE(c.name);
        CGaikouKousyouCmdDialog dialog;
        SetUpProposalDialog(dialog, kTarget, GetPerson(kEnvoy), 3, NegotiationProposal());
        dialog.m_ready = 1; // no guidance
        // Being static, these are not set anew by their declarations on the second pass, so the
        // assignments below have to do it before the dialog opens.
        static bool s_confirm;
        static int s_seen;
        static CGaikouKousyouCmdDialog* s_dialog;
        s_confirm = c.confirm;
        s_seen = 0;
        s_dialog = &dialog;
        s_driven = nullptr;
        // Runs three times in one pass: on the negotiation, where it clicks the information
        // button; on the details, where it clicks the ring or the cross; and on the negotiation
        // again, where it checks the buttons. The third call comes about because the details were
        // the last dialog DriveFrame remembered.
        s_script = [](CStrategyBaseCmdDialog2* shown) {
            // Clicks the middle of a view with the left button. The click is queued in screen
            // coordinates, so it has to find its view through the ordinary hit test.
            auto click = [](auto* view) {
                ASSERT_NE(view, nullptr);
                const Rect r = view->GetAbsoluteRect();
                host::headless::PushClick(r.x + r.w / 2, r.y + r.h / 2, host::TimeGetTime(), 0);
            };
            if (shown != s_dialog) { // the details
                click(shown->m_buttons[s_confirm ? CQorvuDialog::kButtonFirst : CQorvuDialog::kButtonSecond]);
                return;
            }
            // 0 at the first sight of the negotiation, raised to 1 there and to 2 on the return.
            // The final check for 2 catches details that never gave the input back.
            if (s_seen++ == 0) {
                click(s_dialog->GetInfoButton());
                return;
            }
            for (int b : {CQorvuDialog::kButtonFirst, CQorvuDialog::kButtonSecond, CQorvuDialog::kButtonHelp}) {
                SCOPED_TRACE(b);
                CQorvuNarButton* button = s_dialog->m_buttons[b];
                ASSERT_NE(button, nullptr);
                ASSERT_NE(button->m_sprite, nullptr);
                EXPECT_EQ(button->m_sprite->GetManager(), GetTopScreen()) << "on the screen";
                EXPECT_TRUE(button->m_sprite->IsVisible());
                EXPECT_TRUE(button->IsVisible());
                // Where the player clicks it, it is the view hit (a click where 打切 was did nothing).
                const Rect r = button->GetAbsoluteRect();
                // Visible is not enough: a view left lying over the button would take its clicks.
                // The search from the input root has to end at the button itself.
                EXPECT_EQ(FindViewAt(GetDisplayManager()->GetInputRoot(), FieldPoint{r.x + r.w / 2, r.y + r.h / 2}),
                          button);
            }
            // Nothing else would close the negotiation now, and DoModalOver does not return until
            // its loop ends.
            EndModalLoop();
        };
        dialog.DoModalOver(nullptr);
        EXPECT_EQ(s_seen, 2) << "back at the negotiation after the details";
        // Done before the local dialog goes out of scope, so the second pass builds its own dialog
        // and buttons with nothing of the first still open.
        dialog.Close();
        dialog.DestroyButtons();
    }
}

TEST_F(NegotiationTermsTest, TheBackgroundShowsTheRulersHallAndGoesWithTheNegotiation)
{
    CPerson* ruler = GetPerson(GetForce(kTarget)->GetRulerId());
    // The picture depends on the ruler's rank: with 0 he gets the plain one, with 5 the ranked
    // one.
    ruler->SetRankField(0);
    EXPECT_EQ(NegotiationBackgroundPicture(ruler), NegotiationBackground::kPlainRulerPicture);
    ruler->SetRankField(5);
    EXPECT_EQ(NegotiationBackgroundPicture(ruler), NegotiationBackground::kRankedRulerPicture);
    {
        NegotiationBackground background;
        ASSERT_EQ(background.Show(NegotiationBackground::kRankedRulerPicture), 1);
        EXPECT_TRUE(background.IsShown());
        EXPECT_EQ(background.GetPicture(), NegotiationBackground::kRankedRulerPicture);
        // Shown without a Hide in between, to check that a new picture replaces the old one.
        background.Show(NegotiationBackground::kPlainRulerPicture); // one picture at a time
        EXPECT_EQ(background.GetPicture(), NegotiationBackground::kPlainRulerPicture);
        background.Hide();
        EXPECT_FALSE(background.IsShown());
        // Shown again so that the background is still up when the scope ends and its destructor
        // has something to take down.
        background.Show(NegotiationBackground::kPlainRulerPicture);
    } // and gone with its negotiation
}

} // namespace
