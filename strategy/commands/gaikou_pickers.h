#pragma once

#include <cstdint>

#include "info/pick_state.h"
#include "strategy/commands/diplomacy_exec.h"
#include "strategy/commands/hisaku_dialog.h"
#include "ui/widget/command_dialog.h"
#include "world/person.h"

namespace ovgl {
class IMemoryAllocator;
}

class CAbacusInput;
class CImageListCtrl;
class CParamView2;
class CPerson;
class CQorvuStrNarButton;
class CSliderView;

// The pickers of a negotiation term's value: an amount of gold, food or troops, a stored item, a
// captive, or a secret strategy. Each shows what the value would do to the target's impression and
// writes the chosen value into the request value (side 1) or the offer value (side 0).

enum DiplomacyPickSide : int32_t {
    kPickSideOffer = 0,   // the source gives
    kPickSideRequest = 1, // the target gives
};

struct DiplomacyPickRequest {
    int32_t side = kPickSideRequest;
    int32_t source = -1; // the envoy's force
    int32_t target = -1;
    int32_t count = 0;
    int32_t selection = -1; // an item index or a person id
    int32_t requestKind = 0;
    int32_t offerKind = 0;
    int32_t requestValue = 0;
    int32_t offerValue = 0;
    int32_t envoy = -1;
};

enum AmountResource : int32_t { kAmountGold = 0, kAmountFood = 1, kAmountTroops = 2 };

struct AmountPickRequest {
    int32_t resource = kAmountGold;
    int32_t side = kPickSideRequest;
    int32_t envoyCorps = -1;
    int32_t targetCorps = -1; // the corps the target's ruler commands
    int32_t maximum = 0;
    int32_t requestKind = 0;
    int32_t offerKind = 0;
    int32_t requestValue = 0;
    int32_t offerValue = 0;
    int32_t envoy = -1;
};

constexpr int kGoldFoodCap = 10'000'000;
constexpr int kTroopsCap = 1'000'000;

// -1 with no chance to show, else 0..100 (the negotiation dialog's success chance).
int CalcProposalChance(int target, int source, const CPerson* envoy, const NegotiationProposal& proposal);
// The term kind of the resource: gold 1, food 2, troops 6.
int AmountResourceKind(int resource);
// The most that may change hands: never beyond the giver's stock or the receiver's room.
int CalcAmountPickMaximum(int resource, int side, int source, int target, const CPerson* envoy);
// "%d→%d" with the impression after the proposal with value put into the side's term, or "%d→－"
// when nothing is chosen or there is no chance to show.
const char* FormatPickImpression(int source, int target, int envoy, int side, int kind, int value, bool chosen,
                                 const NegotiationProposal& proposal);

// The stored-item and captive pickers: the candidates as a picture list (the items' pictures, the
// captives' faces), and the whole list through the selection (the extra button).
class CGaikouListPickDialog : public CStrategyBaseCmdDialog2 {
public:
    static constexpr int kCandidateCap = kOfficerCount;
    static constexpr int kMaxViews = 7;
    enum : int32_t { kListId = 0x180 };

    explicit CGaikouListPickDialog(int kind) : m_kind(kind) {}
    ~CGaikouListPickDialog() override;

    void SetRequest(const DiplomacyPickRequest& request);
    void GetRequest(DiplomacyPickRequest* out) const;
    // Candidate n becomes the selection (out of range: none).
    void Choose(int n);
    int GetCandidateCount() const { return m_candidateCount; }
    int GetCandidate(int n) const { return n >= 0 && n < m_candidateCount ? m_candidates[n] : -1; }
    bool CanConfirm() const { return m_request.selection != -1; }
    const char* GetViewText(int n) const;
    CImageListCtrl* GetList() const { return m_list; }
    // The list's selection taken as the picker's (none when nothing is selected).
    void TakeListSelection();

    void OnEvent(ViewEvent& event) override;
    int AttachSprites() override;
    int DetachSprites() override;
    void Open() override;
    void CreateButtons() override;
    void DestroyButtons() override;
    void UpdateControls();
    void EndOk() override;

protected:
    void CollectCandidates();
    void FillViews();
    void PickFromList();

    int32_t m_kind; // kNegoTreasure or kNegoCaptive
    DiplomacyPickRequest m_request;
    int32_t m_candidates[kCandidateCap] = {};
    int32_t m_candidateCount = 0;
    PickItem m_items[kCandidateCap] = {};
    char m_viewTexts[kMaxViews][96] = {};
    CImageListCtrl* m_list = nullptr;
    CQorvuStrNarButton* m_listButton = nullptr;
    CParamView2* m_views[kMaxViews] = {};
};

// The amount picker: a number input and a slider from 0 to the maximum.
class CGaikouBusshiCmdDialog : public CStrategyBaseCmdDialog2 {
public:
    static constexpr int kViewCount = 5;
    enum : int32_t { kSliderId = 0x100, kInputId = 0x101 };

    CGaikouBusshiCmdDialog() = default;
    ~CGaikouBusshiCmdDialog() override;

    // Also takes the current amount (the side's value) and looks both corps up.
    void SetRequest(const AmountPickRequest& request, int source, int target);
    void GetRequest(AmountPickRequest* out) const;
    void SetAmount(int amount);
    int GetAmount() const { return m_amount; }
    bool CanConfirm() const { return m_amount > 0; }
    const char* GetViewText(int n) const { return n >= 0 && n < kViewCount ? m_viewTexts[n] : ""; }

    void OnEvent(ViewEvent& event) override;
    int AttachSprites() override;
    int DetachSprites() override;
    void Open() override;
    void CreateButtons() override;
    void DestroyButtons() override;
    void UpdateControls();
    void EndOk() override;

private:
    AmountPickRequest m_request;
    int32_t m_source = -1;
    int32_t m_target = -1;
    int32_t m_amount = 0;
    bool m_updating = false;
    char m_viewTexts[kViewCount][96] = {};
    char m_viewLabels[kViewCount][64] = {};
    CParamView2* m_views[kViewCount] = {};
    CSliderView* m_slider = nullptr;
    CAbacusInput* m_input = nullptr;
};

// The secret-strategy picker: the holder's cards, and the impression the chosen one would give.
class CGaikouHisakuCmdDialog : public CHisakuCmdDialog {
public:
    CGaikouHisakuCmdDialog() = default;
    ~CGaikouHisakuCmdDialog() override;

    void SetRequest(const DiplomacyPickRequest& request);
    int GetChosen() const { return m_chosen; }
    const char* GetImpressionText() const { return m_impression; }
    void Refresh();

    void OnEvent(ViewEvent& event) override;
    void Open() override;
    void DestroyButtons() override;
    void EndOk() override;

private:
    DiplomacyPickRequest m_request;
    int32_t m_chosen = -1;
    char m_impression[32] = {};
    CParamView2* m_view = nullptr;
};

// Each runs its picker over the negotiation dialog (hidden meanwhile); 1 with the value chosen in
// *value, 0 when cancelled (nothing changes).
int RunItemPicker(const DiplomacyPickRequest& request, CView* owner, int* value);
int RunCaptivePicker(const DiplomacyPickRequest& request, CView* owner, int* value);
int RunAmountPicker(const AmountPickRequest& request, int source, int target, CView* owner, int* value);
int RunHisakuPicker(const DiplomacyPickRequest& request, CView* owner, int* value);
