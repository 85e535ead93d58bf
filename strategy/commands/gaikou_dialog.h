#pragma once

#include <cstdint>

#include "strategy/commands/command_dialog.h"
#include "strategy/commands/diplomacy_exec.h"
#include "strategy/commands/gaikou.h"

class CCity;
class CForce;
class CParamView2;
class CPerson;
class CQorvuStrNarButton;
class CView;
namespace ovgl {
class IMemoryAllocator;
}

// The diplomacy command's dialog: the target force (by its ruler) and the envoy, each chosen with
// a row of buttons, the figures of both sides, and the order read back by the caller.
class CGaikouCmdDialog : public CStrategyBaseCmdDialog2 {
public:
    static constexpr int kViewCount = 10;
    static constexpr int kTargetRows = 8;
    static constexpr int kEnvoyRows = 12;
    static constexpr int kEnvoyCap = 1300;
    enum : int32_t { kFirstTargetId = 0x100, kFirstEnvoyId = 0x200 };

    CGaikouCmdDialog() = default;
    ~CGaikouCmdDialog() override;

    void Init(int city);
    int GetOrder(GaikouOrder* destination) const;
    // The n-th target ruler's force or the n-th envoy; out of range chooses none.
    void ChooseTarget(int n);
    void ChooseEnvoy(int n);
    bool CanConfirm() const { return m_targetForce != nullptr && m_envoy != nullptr; }

    void OnEvent(ViewEvent& event) override;
    int AttachSprites() override;
    int DetachSprites() override;
    void Open() override;
    void CreateButtons() override;
    void DestroyButtons() override;
    void UpdateControls();
    void EndOk() override;

    int32_t m_cityIndex = -1;
    CCity* m_city = nullptr;
    CForce* m_sourceForce = nullptr;
    CForce* m_targetForce = nullptr;
    CPerson* m_envoy = nullptr;
    int32_t m_turns = 0;
    int32_t m_rulers[40] = {};
    int32_t m_rulerCount = 0;
    int32_t m_envoys[kEnvoyCap] = {};
    int32_t m_envoyCount = 0;

    CQorvuStrNarButton* m_targetButtons[kTargetRows] = {};
    CQorvuStrNarButton* m_envoyButtons[kEnvoyRows] = {};
    CParamView2* m_views[kViewCount] = {};
};

// The main screen's diplomacy from the city: the dialog, then the envoy sets out. 1 when sent.
int RunGaikou(ovgl::IMemoryAllocator* allocator, int city, CView* owner);

// The player's side of one negotiation attempt. Proposal mode (0): his envoy before a computer
// force's ruler, one request and one offer from the term buttons; the terms that need an amount or
// an object stay closed until their pickers are built. Answer mode (1): a computer force's envoy
// before him; he refuses the offer, refuses the request or accepts, each after a question.
class CGaikouKousyouCmdDialog : public CStrategyBaseCmdDialog2 {
public:
    static constexpr int kTermCount = 20;
    static constexpr int kViewCount = 5;
    static constexpr int kTermTextCount = 2;
    enum : int32_t { kFirstTermId = 0x100 };
    enum : int { kModePropose = 0, kModeAnswer = 1 };

    CGaikouKousyouCmdDialog() = default;
    ~CGaikouKousyouCmdDialog() override;

    void SetState(int targetForce, CPerson* envoy, int attemptsLeft, const NegotiationProposal& proposal);
    void SetMode(int mode) { m_mode = mode == kModeAnswer ? kModeAnswer : kModePropose; }
    // The answer mode's texts of the request (what the player's force gives) and the offer.
    const char* MakeAnswerTermText(bool offer) const;
    // The answer mode's evaluation: the impression of the player's force the envoy's force keeps.
    int ImpressionAfterAnswer() const;
    // Term button n (0-19) as a click would set it; false when it is not open now.
    bool ChooseTerm(int n);
    bool IsTermOpen(int n) const;
    // The terms whose value a picker chooses (amounts, items, captives, strategies).
    static bool IsPickerTerm(int n);
    // 0 when the picker term may be chosen, else the message that says why not (-1: no reason).
    int PickerNarration(int n) const;
    // 0 when the proposal may be made, else the message that says why not.
    int ConfirmRefusal() const;
    // -1 with no chance to show, else 0..100.
    int CalcChance() const;

    void OnEvent(ViewEvent& event) override;
    int AttachSprites() override;
    int DetachSprites() override;
    void Open() override;
    void CreateButtons() override;
    void DestroyButtons() override;
    void UpdateControls();
    void EndOk() override;
    void EndCancel() override;
    void OnButton3() override;

    int32_t m_mode = kModePropose;

private:
    bool RunTermPicker(int n);
    // Asking for a strategy with no free slot warns first (10757, 10758); false when he declines.
    bool ConfirmHisakuRoom() const;

public:
    // Answer mode: kAnswerRefuseOffer, kAnswerRefuseRequest, or kAnswerAccept (the start value,
    // which counts only with a result of 1).
    int32_t m_answer = kAnswerAccept;
    CParamView2* m_termTexts[kTermTextCount] = {};
    NegotiationProposal m_proposal;
    int32_t m_attemptsLeft = 0;
    CForce* m_targetForce = nullptr;
    CForce* m_sourceForce = nullptr;
    CPerson* m_envoy = nullptr;
    CQorvuStrNarButton* m_terms[kTermCount] = {};
    CParamView2* m_views[kViewCount] = {};
};

// Runs the proposal dialog; the proposal made, or an empty one when the player breaks off.
NegotiationProposal RunProposalDialog(int targetForce, CPerson* envoy, int attemptsLeft);

// The dialog in either mode over the caller's values: on a result of 1 the five values are written
// back, and in answer mode the answer code (when given) gets the player's answer. The result.
int RunNegotiationDialog(int* attemptsLeft, int* requestKind, int* requestValue, int* offerKind, int* offerValue,
                         int mode, int targetForce, CPerson* envoy, int* answerCode);
// The player's answer to a computer force's envoy (the diplomacy's answer hook): kAnswerAccept only
// when he accepted; kAnswerRefuseRequest when the dialog cannot run or ends without an answer.
int RunAnswerDialog(int sourceForce, CPerson* envoy, const NegotiationProposal& proposal, int attemptsLeft);
