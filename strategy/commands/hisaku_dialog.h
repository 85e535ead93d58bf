#pragma once

#include <cstdint>
#include <functional>

#include "strategy/commands/hisaku_use.h"
#include "ui/widget/command_dialog.h"

class CDistrict;
class CForce;
class CGroupButton;
class CQorvuStrNarButton;
class CQorvuSurface;
class CView;
namespace ovgl {
class IMemoryAllocator;
}

// The dialog of a force's held secret strategies, one card each: the use command (mode 0, a click
// on a card uses it), the war council's choice (1), the diplomacy picker (2) and the choice of a
// strategy to give up (3, OK only while a card is chosen).
class CHisakuCmdDialog : public CStrategyBaseCmdDialog2 {
public:
    static constexpr int kSlots = 3;
    enum : int32_t { kFirstCardId = 1 };

    CHisakuCmdDialog() = default;
    ~CHisakuCmdDialog() override;

    void SetMode(int mode);
    void SetForce(CForce* force);
    void SetDistrict(CDistrict* district) { m_district = district; }
    // Values outside 0..19 become -1 here and in the caller's list; the force becomes none.
    void SetHisakuList(int* list);
    void SetPreset(int hisaku) { m_preset = hisaku; }
    // Mode 3: the prompt shown once when the dialog opens names the strategy that comes in (-1:
    // the plain prompt); suppressed, none is shown.
    void SetDiscardPrompt(int incoming, bool suppressed);
    int GetSelection(HisakuUseSelection* destination) const;
    // Whether the card may be chosen: a strategy that reaches no hostile city is used only when
    // the player insists.
    bool ConfirmChoice(int hisaku);
    void SelectCard(int card);

    void OnEvent(ViewEvent& event) override;
    int AttachSprites() override;
    int DetachSprites() override;
    void Open() override;
    void CreateButtons() override;
    void DestroyButtons() override;
    void UpdateControls();
    void EndOk() override;

    CQorvuStrNarButton* m_cards[kSlots] = {};
    CGroupButton* m_cardGroup = nullptr; // the cards as one choice
    HisakuUseSelection m_selection{-1, -1, -1, 0};
    CForce* m_force = nullptr;
    CDistrict* m_district = nullptr;
    int32_t m_cardCount = 0;
    int32_t m_slots[kSlots] = {-1, -1, -1};
    int32_t m_mode = 0;
    int32_t m_selectedCard = -1;
    int32_t m_preset = -1;
    int32_t m_promptSuppressed = 0;
    int32_t m_promptHisaku = -1;
    int32_t m_promptShown = 0;

private:
    void RefreshCards();
};

// The six state pictures of a strategy's card button: the card, brighter under the pointer and
// darker when disabled, each in the frame of its state.
void MakeCardStates(CQorvuStrNarButton* button, int hisaku, ovgl::IMemoryAllocator* allocator);
// The same for any card: draw puts the card into a cleared surface of the button's size (w x h).
using CardDrawer = std::function<void(CQorvuSurface* surface, int w, int h)>;
void MakeCardStatesWith(CQorvuStrNarButton* button, const CardDrawer& draw, ovgl::IMemoryAllocator* allocator);

// The main screen's use of a secret strategy by the city's force. 1 when one was used.
int RunHisakuCommand(ovgl::IMemoryAllocator* allocator, int city, CView* owner);
// The reach of the strategy for the city's force on the region map: 1 confirmed, 0 backed out (or
// nothing to show).
int ShowHisakuArea(ovgl::IMemoryAllocator* allocator, int city, int hisaku, CView* owner);

// The player's choice of a held strategy to give up for the incoming one (the dialog in mode 3):
// the one chosen, or -1 when he keeps his three. The development command asks under dialog id 11,
// a negotiation under 11 for a strategy asked for and 15 for one offered.
int ChooseHisakuToDiscard(int force, int incoming, int dialogId);
// The same under the given dialog id and height (the development's completion asks under 46).
int ChooseHisakuToDiscardIn(int force, int incoming, int dialogId, int height);
// One asking of the choice: 1 with *chosen given up, 0 when the player left it without a choice,
// -1 when no choice can be asked (no force, or the program is leaving).
int AskHisakuToDiscard(int force, int incoming, int dialogId, int height, int* chosen);
// Sets a secret-strategy dialog up as it opens over the game: from the root allocator, 1024 wide.
void SetUpHisakuDialog(CHisakuCmdDialog& dialog, int height, int dialogId);
// A developed strategy for a force holding three, swapped for the one the player gives up: a
// choice left without one is asked again. Always 1.
int SwapInDevelopedHisaku(int newHisaku, int force);
using DiscardAsker = int (*)(int force, int incoming, int* chosen);
int SwapInDevelopedHisakuWith(int newHisaku, int force, DiscardAsker ask);
