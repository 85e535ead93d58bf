#pragma once

#include <cstdint>

#include "strategy/commands/sortie.h"
#include "ui/sprite/image_sprite.h"
#include "ui/view/view.h"
#include "ui/widget/command_dialog.h"
#include "ui/widget/image_button.h"
#include "world/person.h"

class CAbacusInput;
class CCity;
class CDistrict;
class CForce;
class CGroupButton;
class CGunzei;
class CPerson;
class CQorvuSurface;
class CParamView2;
class CQorvuStrNarButton;
class CShutsujinCmdDialog;
class CShutsujinPersonView;

// The face button of a slot: its hover shows the slot's officer in the balloon.
class CShutsujinFaceButton : public CQorvuNarButton {
public:
    void OnMouseEnter() override;
    void OnMouseLeave() override;

    CShutsujinPersonView* m_view = nullptr;
};

// One officer slot of the sortie dialog: the officer's face, his troop type and his troops.
class CShutsujinPersonView : public CView {
public:
    static constexpr int kWidth = 140;
    static constexpr int kHeight = 212;
    // Child ids inside the view.
    enum : int32_t { kFaceId = 1, kRemoveId = 2, kOwnTypeId = 3, kRamId = 4, kCatapultId = 5, kTroopsId = 6 };
    static constexpr Rect kFaceRect{4, 0, 132, 144};
    static constexpr Rect kPlateRect{1, 141, 138, 36};
    static constexpr int kRemoveImages = 996;
    static constexpr int kTypeButtonImages[3] = {1413, 1417, 1421};
    static constexpr int kOwnTypeMarks = 1433; // + the officer's troop type
    static constexpr int kRamMark = 1436;
    static constexpr int kCatapultMark = 1437;
    static constexpr int kBusyMarks = 1483; // + the kind of the facility's design

    CShutsujinPersonView() = default;
    ~CShutsujinPersonView() override;

    void Create(CShutsujinCmdDialog* dialog, int32_t id, uint32_t priority, CView* parent, const Rect& rect,
                ovgl::IMemoryAllocator* allocator);
    // Binds the view to a slot of the dialog's order and redraws it (nothing when bound already).
    void SetSlot(SortieSlot* slot);
    void Redraw();
    // The mark of a type button: the officer's own type's, the ram's or the catapult's (-1 none).
    static int GetTypeMark(int button, int ownType);
    // The busy mark of an officer in a running command at a facility (-1 when he is not).
    static int GetBusyMark(int person);
    // The face the button shows (-1 the empty face) and the busy mark shown (-1 hidden).
    int GetShownFace() const { return m_shownFace; }
    int GetShownBusyMark() const { return m_shownBusyMark; }
    void ShowOfficerBalloon();

    void ReleaseSprite() override;
    void SetVisible(int flag) override;
    void OnEvent(ViewEvent& event) override;
    void ShowNarration(const char* text) override;

    CQorvuSurface* m_faceSurfaces[6] = {};
    CShutsujinFaceButton* m_faceButton = nullptr;
    CQorvuNarButton* m_removeButton = nullptr;
    CGroupButton* m_typeGroup = nullptr;
    CQorvuNarButton* m_typeButtons[3] = {};
    CQorvuSurface* m_typeSurfaces[3][6] = {};
    CAbacusInput* m_troopsInput = nullptr;
    CImageSprite m_plate;
    CImageSprite m_busyMarker;
    CFontSprite m_name;
    ovgl::IMemoryAllocator* m_viewAllocator = nullptr;
    SortieSlot* m_slot = nullptr;
    CShutsujinCmdDialog* m_dialog = nullptr;
    int32_t m_active = 1;

private:
    void DrawFace(const CPerson* officer);
    void DrawTypeButtons(int ownType);
    void DrawBusyMarker(int mark);
    int32_t m_shownFace = -2;
    int32_t m_shownOwnType = -2;
    int32_t m_shownBusyMark = -2;
    const CPerson* m_shownOfficer = nullptr;
};

// The dialog's height: its lowest row (the reserve and the city's stock) ends at 486; at 1280 x 720
// the plates above and below it stay on the screen.
constexpr int kSortieDialogHeight = 504;

// The dialog in which the player organises one sortie of any kind; it edits a copy of the order
// and never changes the world (the caller issues the order it reads back).
class CShutsujinCmdDialog : public CStrategyBaseCmdDialog2 {
public:
    static constexpr int kPanelCount = 29;
    static constexpr int kCandidateCap = kPersonCount;
    static constexpr int32_t kMinSlotTroops = 1000;
    static constexpr int32_t kReserveCap = 500'000;
    // The text sprites: two headers per kind (kind x 2 + group), then the figures the city keeps.
    static constexpr int kTextCount = 14;
    enum : int {
        kFirstHeaderText = 0,
        kTroopsLeftCaption = 8,
        kTroopsLeftText = 9,
        kRamsLeftCaption = 10,
        kRamsLeftText = 11,
        kCatapultsLeftCaption = 12,
        kCatapultsLeftText = 13,
    };
    // Control ids inside the content view: the narrow buttons 0-5, the text buttons 6-11, the
    // reserve input, the person views.
    enum : int32_t {
        kPickReinforcementForAttackId = 0,
        kAttackingArmyListId = 1,
        kAttackersListId = 2,
        kPickReinforcementForDefenceId = 3,
        kAttackersListForPartnerId = 4,
        kDefendingArmyListId = 5,
        kAutoOrganiseId = 6,
        kOfficersAtOnceId = 7,
        kMaximumTroopsId = 8,
        kTroopsAtOnceId = 9,
        kCancelAttackReinforcementId = 10,
        kCancelDefenceReinforcementId = 11,
        kReserveInputId = 12,
        kFirstPersonViewId = 0x100,
    };

    CShutsujinCmdDialog();
    ~CShutsujinCmdDialog() override;

    void SetMaxSortieOfficers(int number);
    void SetOrder(const SortieOrder& order);
    int GetOrder(SortieOrder* destination) const;

    void SetVisible(int flag) override;
    void OnEvent(ViewEvent& event) override;
    int AttachSprites() override;
    int DetachSprites() override;
    void Open() override;
    void CreateButtons() override;
    void DestroyButtons() override;
    void UpdateControls();
    void EndOk() override;

    // The figures of the order being edited (0 without a source city or corps).
    int CalcAssignedTroops() const;
    int CalcFreeTroops() const;
    int CountOccupiedSlots() const;
    int CountCandidatesLeft() const;
    bool IsTroopTypeAllowed(int slot, int troopType) const;
    // The lookups of Open and the candidate list, without any view (tests call it directly).
    void LookUpOrder();
    // "自動編制", "兵力最大" and the slot edits.
    void OrganiseAutomatically();
    void FillMaximumTroops();
    void SetSlotOfficer(int slot, int person);
    void ClearSlot(int slot);
    void SetSlotTroopType(int slot, int troopType);
    void SetSlotTroops(int slot, int troops);
    // The next candidate not in a slot after the slot's officer (-1 none).
    int NextFreeCandidate(int slot) const;
    // The face button's list: the slot's officer and the free candidates; the one chosen takes
    // the slot, none chosen empties it.
    void RunSlotOfficerPick(int slot);
    // "武将一括": the officers of the chosen list stay or join (the others leave) and the troops are
    // dealt; the list itself runs in RunOfficersAtOnce. The most officers the list lets one choose.
    void TakeOfficersAtOnce(const int32_t* chosen, int count);
    int CountOfficersAtOnceLimit() const;
    void RunOfficersAtOnce();
    // "兵力一括": the largest number every occupied slot may get (below 1000: none), and the deal.
    int CalcTroopsAtOnceMaximum() const;
    void SetTroopsAtOnce(int troops);
    void RunTroopsAtOnce();
    // The reinforcement city's pick of an attack or a defence: every city, those that may send
    // one enabled, the refused ones with their reason (-1 elsewhere). Their number of enabled ones.
    int CollectReinforcementChoices(int32_t* enabled, int32_t* reasons) const;
    void PickReinforcementCity();
    void SetReinforcementCity(int city);
    CQorvuNarButton* GetNarrowButton(int id) const { return id >= 0 && id < 6 ? m_narrowButtons[id] : nullptr; }

    SortieOrder m_order;
    int32_t m_targetCityId = -1;
    CCity* m_sourceCity = nullptr;
    CCity* m_targetCity = nullptr;
    CCity* m_reinforcementCity = nullptr;
    CDistrict* m_sourceDistrict = nullptr;
    CDistrict* m_targetDistrict = nullptr;
    CForce* m_sourceForce = nullptr;
    CForce* m_targetForce = nullptr;
    CForce* m_reinforcementForce = nullptr;
    CGunzei* m_attackingArmy = nullptr;
    CGunzei* m_defendingArmy = nullptr;
    CGunzei* m_attackerReinforcementArmy = nullptr;
    int32_t m_candidateCount = 0;
    int32_t m_candidates[kCandidateCap] = {};
    int32_t m_openingFood = 0;
    int32_t m_reserve = 0;
    int32_t m_maxOfficers = 0;
    int32_t m_active = 1;
    int32_t m_pendingRequest = 0;

    CQorvuNarButton* m_narrowButtons[6] = {};
    CQorvuStrNarButton* m_textButtons[6] = {};
    CParamView2* m_panels[kPanelCount] = {};
    CShutsujinPersonView* m_personViews[kSortieSlots] = {};
    CAbacusInput* m_reserveInput = nullptr;
    bool m_holdsImageSets = false; // the slot and narrow buttons' pictures, while they live
    CFontSprite m_texts[kTextCount];
    int32_t m_textColours[kTextCount] = {}; // the text colour each was last drawn in

    // The header and figure sprites over the parent (the content view when the dialog opens).
    void CreateTexts(CField* parent);
    void ReleaseTexts();
    // The figures the city keeps: troops (red below 1000), rams and catapults (red at 0).
    void DrawCityStock();
    int CalcStockLeft(int troopType) const;
    // The force's active stronghold strategy would lose every busy officer of the city's scheme
    // facilities to this sortie.
    bool TakesEveryStrongholdOfficer() const;

private:
    void DrawFrames();
    bool IsDefenceKind() const;
    bool Ask(int messageId, int number);
    void CreatePanels();
    void CreateNarrowButtons();
    void UpdateNarrowButtons();
    void FillPanels();
    void ShowArmyOfficers(int buttonId);
    void DrawText(int n, const char* text, int colour, int alignment);
    void ShowKindTexts(int flag);
};

// The main screen's sortie from the player's city: the target picked over the map, the dialog (a
// cancel there goes back to the pick), the carry-out.
void RunShutsujin(ovgl::IMemoryAllocator* allocator, int city, CView* owner);
// Runs the dialog over a filled order (kind, cities, armies) with OK and, unless it is a defence,
// Cancel; 1 with the edited order in *order when confirmed. maxOfficers 0 keeps the default.
// cancelLook 3 shows Cancel as the refusal of a sortie the city was asked for.
int RunShutsujinDialog(SortieOrder* order, ovgl::IMemoryAllocator* allocator, CView* owner, int maxOfficers,
                       int dialogId, int cancelLook = 0);
// The dialog's buttons for the order: OK always, Cancel in the given look unless it is a defence
// that can be ordered (one that cannot gets Cancel after all, or it could never end).
void SetUpSortieDialogButtons(CShutsujinCmdDialog* dialog, int kind, int cancelLook);
