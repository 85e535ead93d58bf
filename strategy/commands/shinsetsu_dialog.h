#pragma once

#include <cstdint>

#include "strategy/commands/command_picks.h"
#include "ui/sprite/image_sprite.h"
#include "ui/widget/command_dialog.h"
#include "world/table_counts.h"

namespace ovgl {
class IMemoryAllocator;
}

class CAbacusInput;
class CGroupButton;
class CParamView2;
class CQorvuButton;
class CQorvuNarButton;
class CSliderView;

constexpr int kCorpsPermissionCount = 8;

// The dialog's 27 rows: what the corps is and its policies; the heading of the permissions and one
// row for each, ticked by its check box; the supplies' heading, the two corps' columns and the gold
// and food rows their inputs stand in; the edited corps' heading, its commander and its figures as
// the corps list shows them.
enum CorpsDialogRow : int {
    kCorpsRowSubject,
    kCorpsRowAttack,
    kCorpsRowTransport,
    kCorpsRowPermissions,
    kCorpsRowFirstPermission,
    kCorpsRowSupplies = kCorpsRowFirstPermission + kCorpsPermissionCount,
    kCorpsRowRulerColumn,
    kCorpsRowOtherColumn,
    kCorpsRowGold,
    kCorpsRowFood,
    kCorpsRowEdited,
    kCorpsRowCommander,
    kCorpsRowFirstFigure,
    kCorpsRowCount = kCorpsRowFirstFigure + 8
};
struct CorpsRowTexts {
    char label[kCorpsRowCount][48] = {};
    char value[kCorpsRowCount][96] = {};
};

// What a corps' settings are made of, kept to put a corps back on cancel.
struct CorpsSettings {
    int gold = 0, food = 0;
    int attackPolicy = 0, attackTarget = -1;
    int transportPolicy = 0, transportTarget = -1;
    int permissions[kCorpsPermissionCount] = {};
};

struct NewCorpsResult {
    int force = -1;
    int commander = -1;
    int ruler = -1;
    int corps = -1;
};

// New corps (mode 1) and corps settings (mode 0). A new corps is formed in a scratch corps slot
// while the dialog is open, so every rule follows the choice; every end gives the cities back and
// frees the slot, and only the confirmation makes the real corps. The settings edit the chosen
// corps and the ruler's in place and put them back on cancel.
class CShinsetsuCmdDialog : public CStrategyBaseCmdDialog2 {
public:
    enum : int { kModeSettings = 0, kModeNewCorps = 1 };
    enum : int32_t {
        kChooseId = 6,
        kFirstPermissionId = 7,
        kFreeAttackId = kFirstPermissionId + kCorpsPermissionCount,
        kTargetAttackId,
        kNoAttackId,
        kFreeTransportId,
        kTargetTransportId,
        kNoTransportId,
        kButtonIdEnd,
        kGoldSliderId = kButtonIdEnd,
        kFoodSliderId,
        kFirstAmountInputId, // the ruler corps' gold, the other's gold, the ruler's food, the other's food
        kChooseOnListId = kFirstAmountInputId + 4,
    };
    static constexpr int kAmountInputCount = 4;
    static constexpr int kOwnButtonCount = kButtonIdEnd - kChooseId;

    ~CShinsetsuCmdDialog() override;
    // 0 when the force, its ruler or his corps is missing.
    int Prepare(int force, int mode);
    void Open() override;
    void Close() override;
    void CreateButtons() override;
    void DestroyButtons() override;
    int AttachSprites() override;
    int DetachSprites() override;
    void UpdateControls();
    void OnEvent(ViewEvent& event) override;
    void EndOk() override;
    void EndCancel() override;

    // The scratch corps taken for a new corps; 0 when every slot is owned.
    int TakeScratch();
    // The scratch corps freed and the cities back where they came from.
    void ReleaseScratch();
    // Started on the map (kCommandPickOnMap) or on the list: the two choose buttons.
    void ChooseCities(int startMode = kCommandPickOnMap);
    void ChooseCorps(int startMode = kCommandPickOnMap);
    // The chosen cities into the scratch corps, its commander, the conquest and transport
    // candidates and the policies that no longer fit.
    void ComputeCandidates();
    void SplitSupplies();
    void SetOtherGold(int gold);
    void SetOtherFood(int food);
    void SetAttackPolicy(int policy, int target);
    void SetTransportPolicy(int policy, int target);
    void TogglePermission(int index);
    // The check boxes from the edited corps' permissions, the lit policy buttons from its policies.
    void UpdateToggleButtons();
    void PickAttackTarget();
    void PickTransportTarget();
    int IsUnchanged() const;
    void WriteAmounts();
    int GetEditedCorps() const { return m_editedCorps; }
    // The rows' labels and values as they stand.
    void FillRowTexts(CorpsRowTexts* out) const;
    CSliderView* GetSlider(int food) const { return food != 0 ? m_foodSlider : m_goldSlider; }
    // The title of figure row n (現役, 前線, 募兵, 金収支, 兵糧収入, 兵力, 衝車, 投石) and its text for the
    // edited corps ("" without one).
    static constexpr int kFigureRowCount = 8;
    static const char* GetFigureTitle(int n);
    const char* GetFigureText(int n) const;
    // Input k (0 ruler gold, 1 other gold, 2 ruler food, 3 other food) takes the value; its partner
    // of the same kind gets the rest of the total. The keypad's range is that of AmountRange.
    void EditAmount(int k, int value);
    void AmountRange(int k, int* minimum, int* maximum) const;
    CAbacusInput* GetAmountInput(int k) const { return k >= 0 && k < kAmountInputCount ? m_inputs[k] : nullptr; }

    int32_t m_mode = kModeSettings;
    int32_t m_force = -1;
    int32_t m_ruler = -1;
    int32_t m_rulerCorps = -1;
    int32_t m_editedCorps = -1;
    int32_t m_scratch = -1;
    int32_t m_totalGold = 0, m_totalFood = 0;
    int32_t m_rulerGold = 0, m_rulerFood = 0;
    int32_t m_otherGold = 0, m_otherFood = 0;
    // New corps: candidate cities; settings: the other corps.
    int32_t m_items[kDistrictCount] = {};
    int32_t m_itemSelected[kDistrictCount] = {};
    int32_t m_itemCount = 0;
    int32_t m_cameFrom[kCityCount] = {};
    int32_t m_attackCandidates[kCityCount] = {};
    int32_t m_attackCount = 0;
    int32_t m_transportCandidates[kCityCount] = {};
    int32_t m_transportCount = 0;
    int32_t m_chosenCount = 0;
    int32_t m_commander = -1;
    CorpsSettings m_saved[kDistrictCount];
    int32_t m_savedCorps[kDistrictCount] = {};
    int32_t m_savedCount = 0;
    NewCorpsResult m_result;
    int32_t m_confirmed = 0;
    // m_ownButtons[0] stays empty: the first choice is the map pick button. Then the eight
    // permission check boxes and the six policy buttons.
    CQorvuButton* m_ownButtons[kOwnButtonCount] = {};
    // The conquest and the transport policies, each three one choice.
    CGroupButton* m_policyGroups[2] = {};
    CQorvuNarButton* m_chooseOnMap = nullptr;
    CQorvuNarButton* m_chooseOnList = nullptr;
    CParamView2* m_rows[kCorpsRowCount] = {};
    CSliderView* m_goldSlider = nullptr;
    CSliderView* m_foodSlider = nullptr;
    CImageSprite m_portrait;
    CImageSprite m_hint;
    // The plates behind the headings of the permissions, the supplies and the figures, and the line
    // between the corps and its supplies.
    static constexpr int kPlateCount = 4;
    CImageSprite m_plates[kPlateCount];
    CAbacusInput* m_inputs[kAmountInputCount] = {};
    // The picks of the cities (or the corps) and of the targets; the targets' opens where the
    // player left it the last time.
    CommandPickView m_choicePick;
    CommandPickView m_targetPick;
    int32_t m_shownFace = -2;
    bool m_updatingSliders = false;

private:
    // "新軍団", or the edited corps' name in the settings.
    const char* OtherCorpsName() const;
    void CreateRows();
    void CreateSupplyControls();
    void UpdateSupplyControls();
    void ShowPortrait();
};

CorpsSettings ReadCorpsSettings(int corps);
void WriteCorpsSettings(int corps, const CorpsSettings& settings);
// The player hears the new commander; others hear nothing.
void AnnounceNewCorps(const NewCorpsResult& result);
void RunNewCorpsCommand(ovgl::IMemoryAllocator* allocator, CView* owner, int force);
void RunCorpsSettingsCommand(ovgl::IMemoryAllocator* allocator, CView* owner, int force);
