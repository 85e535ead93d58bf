#pragma once

#include "ui/sprite/image_sprite.h"

class CActionUnit;
class CForce;
struct MainScreenHolder;
class CPerson;

constexpr int kNegotiationTermCapacity = 30;

// Proposals the player has turned down during one negotiation.
struct NegotiationTermList {
    int count = 0;
    int kinds[kNegotiationTermCapacity] = {};
    int values[kNegotiationTermCapacity] = {};

    void Clear() { *this = NegotiationTermList(); }
    bool HasKind(int kind) const;
    bool Has(int kind, int value) const;
    // Not recorded once full.
    void Add(int kind, int value);
};

// One proposal: what the target is asked to give and what the source gives.
struct NegotiationProposal {
    int requestKind = 0;
    int requestValue = 0;
    int offerKind = 0;
    int offerValue = 0;
};

// The answers of the player's side, in the order the negotiation dialog gives them.
enum : int {
    kAnswerRefuseOffer = 1,
    kAnswerRefuseRequest = 2,
    kAnswerAccept = 3,
};

// The player's parts of a negotiation: the proposal dialog (his envoy abroad; an empty proposal
// breaks off), the answer dialog (a computer envoy before him) and the choice of a held strategy to
// give up for an incoming one (-1: none given up, the incoming strategy is declined). The defaults
// break off, refuse the request and decline.
struct DiplomacyPlayerSide {
    NegotiationProposal (*propose)(int targetForce, CPerson* envoy, int attemptsLeft);
    int (*answer)(int sourceForce, CPerson* envoy, const NegotiationProposal& proposal, int attemptsLeft);
    int (*receiveEnvoy)(CPerson* envoy);
    // dialogId: 11 when the strategy was asked for, 15 when it is offered.
    int (*chooseHisakuToDiscard)(int force, int incoming, int dialogId);
};
DiplomacyPlayerSide& GetDiplomacyPlayerSide();

// The impression change of a proposal: positive when the offer outweighs the request.
int RateProposalBalance(int source, int target, const NegotiationProposal& proposal, bool giftRaise);

// Carries out an agreed proposal. Both terms are checked first: a term whose object is gone, or a
// strategy the taker has no room for and does not make room for, leaves both sides as they were
// (0). 1 when carried out.
int ApplyNegotiationTerms(CActionUnit* record, int offerValue, int targetForce, int requestKind, int requestValue,
                          int offerKind);
// Whether the force can take the strategy now; a full force gives one up (the player chooses,
// a computer force its least one). False leaves both forces unchanged.
bool MakeRoomForHisaku(CForce* taker, int incoming, bool offered);

int ChooseAiDemand(int source, int target, const NegotiationTermList& refused, NegotiationTermList* candidates);
int ChooseAiNegotiationTerms(const NegotiationTermList& refusedOffers, int source, CActionUnit* record, int target,
                             const NegotiationTermList& refusedRequests, NegotiationProposal* out);
void RewardEnvoy(CPerson* envoy, int source, int agreements);

// The full-screen picture behind a negotiation with the player, under the dialogs and messages.
class NegotiationBackground {
public:
    static constexpr int kRankedRulerPicture = 302;
    static constexpr int kPlainRulerPicture = 303;
    static constexpr int kPictureWidth = 1920;
    static constexpr int kPictureHeight = 1440;
    static constexpr uint32_t kPriority = 0x4F000;

    NegotiationBackground() = default;
    ~NegotiationBackground() { Hide(); }
    NegotiationBackground(const NegotiationBackground&) = delete;
    NegotiationBackground& operator=(const NegotiationBackground&) = delete;

    void Reset() { Hide(); }
    // The picture's middle over the screen; 0 when it could not be shown.
    int Show(int picture);
    void Hide();
    bool IsShown() const { return m_shown != 0; }
    int GetPicture() const { return m_picture; }

private:
    CImageSprite m_sprite;
    int32_t m_shown = 0;
    int32_t m_picture = -1;
};
// The picture for a negotiation held before the ruler.
int NegotiationBackgroundPicture(const CPerson* targetRuler);
// The envoy's words for the proposal's request (offer false) or offer: the message id with the
// request filled, or -1 when there is nothing to say (no term, or its item, strategy or
// technology no longer exists).
struct MessageRequest;
int MakeProposalMessage(bool offer, const NegotiationProposal& q, CPerson* envoy, CPerson* targetRuler,
                        MessageRequest* request);

// The whole negotiation of an arrived envoy. The record is left to the caller, which turns it back.
// A surrender fades the target's cities to the source's colour on the screen's map, when there is one.
void ExecuteDiplomacy(CActionUnit* record, CForce* source, CForce* target, MainScreenHolder* screen);

void ResetDiplomacyExec();
