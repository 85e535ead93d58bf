#pragma once

#include <cstdint>

#include "blit/rect.h"
#include "strategy/commands/kensaku.h"
#include "ui/widget/command_dialog.h"

class CCity;
class CForce;
class CGroupButton;
class CParamView2;
class CQorvuStrNarButton;
class CQorvuSurface;
class CView;
namespace ovgl {
class IMemoryAllocator;
}

// The council over the active strategy: one card per proposing officer (his intelligence, the
// chance mark, the cost and what he proposes); a card is open only while the corps can pay it, and
// OK needs a chosen card.
class CKensakuCmdDialog : public CStrategyBaseCmdDialog2 {
public:
    static constexpr int kViewCount = 3;
    static constexpr int kCardWidth = 300;
    static constexpr int kCardHeight = 224;
    enum : int32_t { kFirstCardId = 0x100 };

    CKensakuCmdDialog() = default;
    ~CKensakuCmdDialog() override;

    void SetProposal(const HisakuProposal& proposal);
    // The proposal with the chosen card as its chosen index.
    int GetProposal(HisakuProposal* destination) const;
    bool IsCardOpen(int candidate) const;
    void SelectCard(int candidate);

    void OnEvent(ViewEvent& event) override;
    int AttachSprites() override;
    int DetachSprites() override;
    void Open() override;
    void CreateButtons() override;
    void DestroyButtons() override;
    void UpdateControls();
    void EndOk() override;

    // Where the cards of count candidates stand in the dialog: one in the middle, two as a centred
    // pair, three at the three places.
    static Rect LayoutCandidate(int index, int count);
    // A candidate's card at w x h: the plate, his name, intelligence, chance mark and cost, what he
    // proposes and, when he carries the strategy out with its key skill, the skill's tag.
    void DrawCandidateCard(int candidate, CQorvuSurface* surface, int w, int h) const;
    // The lit grounds behind the cards, in the dialog's picture.
    void DrawCardGrounds();
    // The skill drawn on the candidate's tag, or -1.
    int GetCardSkillTag(int candidate) const;

    HisakuProposal m_proposal;
    CCity* m_city = nullptr;
    CForce* m_force = nullptr;
    int32_t m_selected = -1;
    CGroupButton* m_cardGroup = nullptr;
    CQorvuStrNarButton* m_cards[kKensakuCandidates] = {};
    CParamView2* m_views[kViewCount] = {};
};

// "◎", "○", "△" or "×" by balance parameters 37, 38 and 39.
const char* GetChanceMark(int chance);
// What the candidate proposes; empty when the object it needs is gone.
const char* MakeProposalText(const HisakuProposal& proposal, int candidate);
// Each candidate the corps can pay speaks his proposal.
void AnnounceProposals(const HisakuProposal& proposal);
// The council of the shared proposal that the check filled: the candidates speak, the dialog, and
// the chosen proposal carried out. 1 when one was.
int RunKensakuCommand(CView* owner, ovgl::IMemoryAllocator* allocator);
