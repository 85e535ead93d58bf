// The negotiation's term pickers over the small world: what an amount may be, what the item and
// captive pickers offer and write back, and the proposal dialog's picker terms, opened by the
// stocks and run in their modal loop.
#include "strategy/commands/gaikou_pickers.h"

#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "game/game.h"
#include "game/game_hooks.h"
#include "ovgl/memory_allocator.h"
#include "ovgl/system.h"
#include "platform/shell_hooks.h"
#include "strategy/commands/command_exec.h"
#include "strategy/commands/diplomacy_exec.h"
#include "strategy/commands/gaikou_dialog.h"
#include "ui/tests/display_fixture.h"
#include "ui/view/display_manager.h"
#include "ui/view/modal_loop.h"
#include "ui/widget/image_button.h"
#include "ui/widget/param_view.h"
#include "world/city.h"
#include "world/district.h"
#include "world/force.h"
#include "world/person.h"
#include "world/record_bits.h"
#include "world/reference_tables.h"
#include "world/rules/negotiation.h"
#include "world/rules/world_rules.h"
#include "world/tests/world_fixture.h"
#include "world/world_hooks.h"

namespace {

constexpr int kEnvoy = 2;  // force 0, district 0
constexpr int kTarget = 1; // ruler 10, district 2, city 3

std::function<void(CStrategyBaseCmdDialog2*)> s_script;
CStrategyBaseCmdDialog2* s_driven = nullptr;
int s_frames = 0;

// The first picker over the proposal dialog gets the script; one that does not end is cancelled.
void DriveFrame()
{
    CQorvuDisplayManager* display = GetDisplayManager();
    auto* dialog = display != nullptr ? dynamic_cast<CStrategyBaseCmdDialog2*>(display->GetInputRoot()) : nullptr;
    if (dialog == nullptr) {
        return;
    }
    if (dialog != s_driven) {
        s_driven = dialog;
        s_frames = 0;
        if (s_script) {
            s_script(dialog);
        }
        return;
    }
    if (++s_frames > 100) {
        ADD_FAILURE() << "the picker did not end";
        EndModalLoop();
    }
}

class GaikouPickersTest : public DisplayTest {
protected:
    void SetUp() override
    {
        DisplayTest::SetUp();
        MakeDisplay();
        BuildSmallWorld();
        ResetGameForTests();
        ResetGameHooks();
        ResetWorldHooks();
        InstallWorldRules();
        ResetCommandExec();
        ResetDiplomacyExec();
        ResetModalLoops();
        ShellHooks shell;
        shell.updateSound = &DriveFrame;
        InstallShellHooks(shell);
        s_script = nullptr;
        s_driven = nullptr;
        GetPerson(kEnvoy)->SetDistrictIndex(0);
    }
    void TearDown() override
    {
        InstallShellHooks(ShellHooks());
        s_script = nullptr;
        ClearWorld(); // later programs' tests expect no world of ours
        ResetWorldHooks();
        ResetGameHooks();
        DisplayTest::TearDown();
    }

    static CDistrict* TargetCorps() { return GetDistrict(GetForce(kTarget)->GetRulerDistrictIndex()); }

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

TEST_F(GaikouPickersTest, AnAmountNeverTakesMoreThanTheGiverHasOrTheReceiverCanHold)
{
    struct Case {
        const char* name;
        int resource, side;
        int ownStock, otherStock; // the envoy's corps (troops: the source ruler's city), the target's
        int maximum;
    };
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
        EXPECT_EQ(CalcAmountPickMaximum(c.resource, c.side, 0, kTarget, GetPerson(kEnvoy)), c.maximum) << c.name;
    }
}

TEST_F(GaikouPickersTest, TheAmountPickerClampsAndWritesItsSidesValue)
{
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
    dialog.SetAmount(0);
    EXPECT_FALSE(dialog.CanConfirm());
    dialog.EndOk();
    EXPECT_EQ(dialog.m_dialogResult, 0) << "nothing to give: no confirmation";
    dialog.SetAmount(300);
    dialog.EndOk();
    AmountPickRequest out;
    dialog.GetRequest(&out);
    EXPECT_EQ(dialog.m_dialogResult, 1);
    EXPECT_EQ(out.requestValue, 300);
    EXPECT_EQ(out.offerValue, 0);

    // A maximum of 0 can never be confirmed.
    TargetCorps()->SetGold(0);
    CGaikouBusshiCmdDialog empty;
    empty.SetRequest(request, 0, kTarget);
    empty.SetAmount(50);
    EXPECT_EQ(empty.GetAmount(), 0);
    EXPECT_FALSE(empty.CanConfirm());
}

TEST_F(GaikouPickersTest, TheItemPickerListsTheGiversStoreAndShowsDashesWithoutAChoice)
{
    CItem* mine = GetItem(5);
    CItem* theirs = GetItem(6);
    for (CItem* item : {mine, theirs}) {
        CRecordView(item->GetRecord()).SetWord(1, 1); // a live item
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
    EXPECT_EQ(std::string(request.GetViewText(0)).find("→－") != std::string::npos, true) << request.GetViewText(0);
    EXPECT_FALSE(request.CanConfirm());
    request.Choose(0);
    EXPECT_STREQ(request.GetViewText(1), "金の茶釜");
    request.EndOk();
    DiplomacyPickRequest out;
    request.GetRequest(&out);
    EXPECT_EQ(out.requestValue, 6);

    // The offer side lists the source's store; a preset that is no candidate is dropped.
    DiplomacyPickRequest offer = Request(kPickSideOffer);
    offer.selection = 6;
    CGaikouListPickDialog given(kNegoTreasure);
    given.SetRequest(offer);
    ASSERT_EQ(given.GetCandidateCount(), 1);
    EXPECT_EQ(given.GetCandidate(0), 5);
    EXPECT_FALSE(given.CanConfirm());
}

TEST_F(GaikouPickersTest, ProposalGoldTermRunsThePickerAndACancelChangesNothing)
{
    CGaikouKousyouCmdDialog dialog;
    dialog.SetState(kTarget, GetPerson(kEnvoy), 3, NegotiationProposal());
    constexpr int kGoldRequest = 2;
    TargetCorps()->SetGold(0);
    EXPECT_FALSE(dialog.IsTermOpen(kGoldRequest));
    EXPECT_EQ(dialog.PickerNarration(kGoldRequest), 10716) << "nothing to give";
    GetDistrict(0)->SetGold(kGoldFoodCap);
    TargetCorps()->SetGold(400);
    EXPECT_EQ(dialog.PickerNarration(kGoldRequest), 10717) << "no room for it";
    GetDistrict(0)->SetGold(1000);
    ASSERT_TRUE(dialog.IsTermOpen(kGoldRequest));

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
    EXPECT_EQ(dialog.PickerNarration(8), -1) << "the technology pick is not offered";
}

} // namespace

namespace {

// Over the running game the root allocator is nearly all given to the arenas, so the proposal
// dialog and its pickers draw on the general arena: on the root their frame and content views
// could not be made, and the picker showed only its background and buttons.
TEST_F(GaikouPickersTest, ThePickersOverTheProposalDialogDrawOnTheGeneralArena)
{
    std::vector<uint8_t> block(size_t(32) << 20);
    ovgl::CSafeMemoryAllocator* general = ovgl::GetMemoryArena(7);
    general->Initialize(block.data(), block.size(), 4, 4, 16);
    EXPECT_EQ(GetNegotiationAllocator(), general);

    CGaikouKousyouCmdDialog dialog;
    dialog.SetState(kTarget, GetPerson(kEnvoy), 3, NegotiationProposal());
    GetDistrict(0)->SetGold(1000);
    TargetCorps()->SetGold(400);
    bool drawn = false;
    s_script = [&drawn, general](CStrategyBaseCmdDialog2* picker) {
        auto* amount = dynamic_cast<CGaikouBusshiCmdDialog*>(picker);
        ASSERT_NE(amount, nullptr);
        EXPECT_EQ(amount->m_setup.allocator, general);
        ASSERT_NE(amount->m_contentView, nullptr);
        const CView* first = amount->m_contentView->m_firstChild;
        drawn = amount->m_contentView->IsVisible() && first != nullptr && first->IsVisible();
        amount->SetAmount(100);
        amount->EndOk();
    };
    EXPECT_TRUE(dialog.ChooseTerm(2));
    EXPECT_TRUE(drawn) << "the picker's content is shown";
    EXPECT_EQ(dialog.m_proposal.requestValue, 100);
    general->DetachBlock();
    EXPECT_EQ(GetNegotiationAllocator(), ovgl::GetRootAllocator()) << "before the arenas exist";
}

} // namespace
