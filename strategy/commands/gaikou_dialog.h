#pragma once

#include <cstdint>

#include "info/pick_state.h"
#include "strategy/commands/diplomacy_exec.h"
#include "strategy/commands/gaikou.h"
#include "ui/sprite/image_sprite.h"
#include "ui/widget/command_dialog.h"
#include "world/person.h"

class CCity;
class CForce;
class CImageListCtrl;
class CQorvuNarButton;
class CParamView2;
class CPerson;
class CQorvuStrNarButton;
class CView;
namespace ovgl {
class IMemoryAllocator;
}

// The diplomacy command's dialog: the target force (by its ruler) and the envoy, each chosen in a
// picture list or through the region map and the lists, the figures of both sides, and the order
// read back by the caller.
class CGaikouCmdDialog : public CStrategyBaseCmdDialog2 {
public:
    static constexpr int kViewCount = 10;
    static constexpr int kTargetCap = 40;
    static constexpr int kEnvoyCap = kOfficerCount;
    static constexpr int kPickButtonCount = 3; // the target on the map, in the list; the envoy in the list
    enum : int32_t { kFirstPickButtonId = 0x100 };

    CGaikouCmdDialog() = default;
    ~CGaikouCmdDialog() override;

    void Init(int city);
    int GetOrder(GaikouOrder* destination) const;
    // The n-th target ruler or the n-th envoy becomes the one selected; out of range selects none.
    void ChooseTarget(int n);
    void ChooseEnvoy(int n);
    bool CanConfirm() const { return m_targetForce != nullptr && m_envoy != nullptr; }
    // Button 0 and 1: the target forces on the map or in the list; 2: the envoys in the list.
    void RunPickButton(int n);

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
    int32_t m_rulers[kTargetCap] = {};
    int32_t m_rulerCount = 0;
    int32_t m_envoys[kEnvoyCap] = {};
    int32_t m_envoyCount = 0;
    PickItem m_targetItems[kTargetCap];
    PickItem m_envoyItems[kEnvoyCap];

    CImageListCtrl* m_targetList = nullptr;
    CImageListCtrl* m_envoyList = nullptr;
    CQorvuNarButton* m_pickButtons[kPickButtonCount] = {};
    CParamView2* m_views[kViewCount] = {};

private:
    // The chosen target and envoy: the first selected of each list.
    void TakeSelection();
};

// The main screen's diplomacy from the city: the dialog, then the envoy sets out. 1 when sent.
int RunGaikou(ovgl::IMemoryAllocator* allocator, int city, CView* owner);

// One term of the answer: what the player's force would have after giving (side 0) or receiving
// (side 1) it, or the object itself (the item's picture, the captive's face and abilities).
class CGaikouKousyouContentsView : public CView {
public:
    static constexpr int kViewCount = 11;
    static constexpr int kWidth = 420;
    static constexpr int kHeight = 96;
    enum : int { kSideGives = 0, kSideReceives = 1 };

    CGaikouKousyouContentsView() = default;
    ~CGaikouKousyouContentsView() override;

    void Create(int32_t id, uint32_t priority, CView* parent, const Rect& rect, ovgl::IMemoryAllocator* allocator);
    // Redraws only when the kind or the value changed; 1 when it redrew.
    int SetTerm(int kind, int value, int force, int side);
    // The view's label and text ("" for a view the kind does not show).
    const char* GetLabel(int n) const { return n >= 0 && n < kViewCount ? m_labels[n] : ""; }
    const char* GetText(int n) const { return n >= 0 && n < kViewCount ? m_texts[n] : ""; }
    bool IsShown(int n) const { return n >= 0 && n < kViewCount && m_shown[n]; }
    // The text colour of the view's value (0 plain).
    int GetTextColour(int n) const { return n >= 0 && n < kViewCount ? m_colours[n] : 0; }
    int GetPictureId() const { return m_pictureId; }

    void ReleaseSprite() override;
    void SetVisible(int flag) override;

private:
    void Fill();
    void Redraw();

    int32_t m_kind = -1;
    int32_t m_value = -1;
    int32_t m_force = -1;
    int32_t m_side = kSideGives;
    char m_labels[kViewCount][24] = {};
    char m_texts[kViewCount][64] = {};
    bool m_shown[kViewCount] = {};
    int32_t m_colours[kViewCount] = {};
    int32_t m_pictureId = -1; // a face id, or an item's picture
    bool m_itemPicture = false;
    ovgl::IMemoryAllocator* m_viewAllocator = nullptr;
    CParamView2* m_views[kViewCount] = {};
    CImageSprite m_picture;
};

// The player's side of one negotiation attempt. Proposal mode (0): his envoy before a computer
// force's ruler, one request and one offer from the term buttons; an amount, an object, a
// technology or a city is chosen in the term's picker. Answer mode (1): a computer force's envoy
// before him; he refuses the offer, refuses the request or accepts, each after a question.
class CGaikouKousyouCmdDialog : public CStrategyBaseCmdDialog2 {
public:
    static constexpr int kTermCount = 20;
    static constexpr int kViewCount = 5;
    static constexpr int kTermTextCount = 2;
    enum : int32_t { kFirstTermId = 0x100, kInfoId = 0x180 };
    enum : int { kModePropose = 0, kModeAnswer = 1 };

    CGaikouKousyouCmdDialog() = default;
    ~CGaikouKousyouCmdDialog() override;

    void SetState(int targetForce, CPerson* envoy, int attemptsLeft, const NegotiationProposal& proposal);
    void SetMode(int mode) { m_mode = mode == kModeAnswer ? kModeAnswer : kModePropose; }
    // The answer mode's texts of the request (what the player's force gives) and the offer.
    const char* MakeAnswerTermText(bool offer) const;
    // The term's text in the dialog's mode.
    const char* MakeTermText(bool offer) const;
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

    // The technologies the term's giver can teach its taker (request: the target teaches).
    int CollectTermTechnologies(bool request, int32_t* out) const;

private:
    bool RunTermPicker(int n);
    // The technology or city of a term through the list selection; 1 with *value chosen.
    int RunListTerm(int kind, bool request, int current, int* value);
    // Asking for a strategy with no free slot warns first (10757, 10758); false when he declines.
    bool ConfirmHisakuRoom() const;

public:
    static constexpr int kPlateCount = 8;
    static constexpr int kFaceCount = 2;     // the target ruler's, the envoy's
    static constexpr int kSideViewCount = 2; // "相性" under the ruler, "政治" under the envoy
    // Plate 6 is lit when the envoy has the skill of speech, plate 7 when the forces are allied.
    bool IsPlateLit(int plate) const;
    const char* GetPlateText(int plate) const;
    CGaikouKousyouContentsView* GetContents(int n) const { return n >= 0 && n < 2 ? m_contents[n] : nullptr; }
    const CImageSprite& GetFace(int n) const { return m_faces[n]; }
    // The information button: both forces in the force list; the list's result.
    int ShowForcesInfo();
    void CreateProposalViews(ovgl::IMemoryAllocator* allocator, uint32_t priority, bool answer);
    CQorvuStrNarButton* MakeInfoButton(ovgl::IMemoryAllocator* allocator, uint32_t priority, CView* parent);
    CQorvuStrNarButton* GetInfoButton() const { return m_infoButton; }

    // Answer mode: kAnswerRefuseOffer, kAnswerRefuseRequest, or kAnswerAccept (the start value,
    // which counts only with a result of 1).
    int32_t m_answer = kAnswerAccept;
    // Events wait until the first-time guidance after opening has been spoken.
    int32_t m_ready = 0;
    CParamView2* m_termTexts[kTermTextCount] = {};
    NegotiationProposal m_proposal;
    int32_t m_attemptsLeft = 0;
    CForce* m_targetForce = nullptr;
    CForce* m_sourceForce = nullptr;
    CPerson* m_envoy = nullptr;
    CQorvuStrNarButton* m_terms[kTermCount] = {};
    CQorvuStrNarButton* m_infoButton = nullptr; // proposal mode only
    CParamView2* m_views[kViewCount] = {};
    // The view whose value is drawn in the row under it (1 fame effect, 2 evaluation).
    int m_longValueView = -1;
    CParamView2* m_sideViews[kSideViewCount] = {};
    CGaikouKousyouContentsView* m_contents[2] = {};
    CImageSprite m_plates[kPlateCount];
    CImageSprite m_faces[kFaceCount];

private:
    void CreateTermTexts();
    void CreateHeader();
    void DestroyHeader();
};

// The name of a term kind (0-11) as the dialog heads its text; "" for another.
const char* GetNegotiationTermName(int kind);

// Runs the proposal dialog; the proposal made, or an empty one when the player breaks off.
// The proposal dialog made as the command opens it, before it runs.
void SetUpProposalDialog(CGaikouKousyouCmdDialog& dialog, int targetForce, CPerson* envoy, int attemptsLeft,
                         const NegotiationProposal& proposal);
NegotiationProposal RunProposalDialog(int targetForce, CPerson* envoy, int attemptsLeft);

// The dialog in either mode over the caller's values: on a result of 1 the five values are written
// back, and in answer mode the answer code (when given) gets the player's answer. The result.
int RunNegotiationDialog(int* attemptsLeft, int* requestKind, int* requestValue, int* offerKind, int* offerValue,
                         int mode, int targetForce, CPerson* envoy, int* answerCode);
// The player's answer to a computer force's envoy (the diplomacy's answer hook): kAnswerAccept only
// when he accepted; kAnswerRefuseRequest when the dialog cannot run or ends without an answer.
int RunAnswerDialog(int sourceForce, CPerson* envoy, const NegotiationProposal& proposal, int attemptsLeft);
