#pragma once

#include <cstdint>

#include "info/pick_state.h"
#include "strategy/commands/facility_orders.h"
#include "ui/widget/command_dialog.h"
#include "world/person.h"

class CActionUnit;
class CGroupButton;
class CImageListCtrl;
class CQorvuNarButton;
class CHouse;
class CParamView2;
class CQorvuStrNarButton;
class CView;
struct CommandReasonText;
namespace ovgl {
class IMemoryAllocator;
}

// The work that runs for months at a facility: manufacture (3), development (5), research (6).
bool IsLongWorkCommandType(int type);
// The officer's long work as he would put it (manufacture, development or research); at most
// 127 bytes, never a split character. Other records leave out untouched. Returns out.
char* MakeWorkInProgressText(int officer, char* out, const CActionUnit* record);
// The same work announced as stopping in the city.
char* MakeWorkInterruptedText(int city, char* out, const CActionUnit* record);

// A finished workshop whose city has an officer at hand and which can make a ram or a catapult;
// with a command running there, whether it is a manufacture (no reason).
int CheckSeizouAvailable(int slot);
const CommandReasonText* GetSeizouReason();
// Not under construction, a workshop, an officer posted, and his record a manufacture.
int IsManufacturing(const CHouse* house);
// Asks about the running manufacture and on yes aborts it (refunded). 1 when stopped.
int AskCancelManufacture(CHouse* house);

// The manufacture at a workshop: the weapon (ram or catapult), the officer, the cost against the
// corps' gold and the months.
class CHaizokuSeizouCmdDialog : public CStrategyBaseCmdDialog2 {
public:
    static constexpr int kViewCount = 6;
    static constexpr int kCandidateCap = kOfficerCount;
    enum : int32_t { kRamId = 0x10, kCatapultId = 0x11, kSelectId = 0x12 };
    enum : int { kRam = 0, kCatapult = 1 };

    CHaizokuSeizouCmdDialog() = default;
    ~CHaizokuSeizouCmdDialog() override;

    void Init(int slot);
    int GetOrder(SeizouOrder* destination) const;

    // The weapon costs at the workshop's level, the months for the chosen officer, the gold left.
    int Cost(int weapon) const;
    int Months(int weapon) const;
    int GoldLeft() const;
    bool CanMake(int weapon, int* refusal = nullptr) const;
    void ChooseWeapon(int weapon);
    void ChooseOfficer(int person);
    // The chosen officer is the first card selected in the list (-1 none).
    void TakeListSelection();

    void SetVisible(int flag) override;
    void OnEvent(ViewEvent& event) override;
    int AttachSprites() override;
    int DetachSprites() override;
    void Open() override;
    void CreateButtons() override;
    void DestroyButtons() override;
    void UpdateControls();
    void EndOk() override;

    SeizouOrder m_order{-1, -1, -1, nullptr, 1};
    int32_t m_slot = -1;
    int32_t m_weapon = kRam;
    int32_t m_posted = -1;
    CActionUnit* m_postedRecord = nullptr;
    int32_t m_candidates[kCandidateCap] = {};
    int32_t m_candidateCount = 0;
    int32_t m_chosen = -1;
    PickItem m_items[kCandidateCap] = {};
    int32_t m_itemCount = 0;
    CImageListCtrl* m_list = nullptr;

    CGroupButton* m_weaponGroup = nullptr;
    CQorvuStrNarButton* m_weaponButtons[2] = {};
    CQorvuNarButton* m_selectButton = nullptr;
    CParamView2* m_views[kViewCount] = {};

private:
    void RunPick();
    void CreateList();
    void DrawWeaponPlate();
};

// The city screen's manufacture at the workshop slot; the order issued on confirmation. 1 when
// issued.
int RunSeizou(CView* owner, ovgl::IMemoryAllocator* allocator, int slot);
