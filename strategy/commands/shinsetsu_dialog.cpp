#include "strategy/commands/shinsetsu_dialog.h"

#include <algorithm>

#include "sound/person_voice.h"
#include "strategy/commands/command_hooks.h"
#include "strategy/commands/command_messages.h"
#include "strategy/commands/command_picks.h"
#include "strategy/commands/dialog_controls.h"
#include "strategy/commands/shinsetsu_command.h"
#include "strategy/commands/travel_orders.h"
#include "ui/widget/message_window.h"
#include "ui/widget/str_button.h"
#include "world/city.h"
#include "world/district.h"
#include "world/force.h"
#include "world/person.h"
#include "world/rules/force_end.h"

namespace {

constexpr int kAttackFree = 0, kAttackTarget = 1, kAttackForbidden = 2;
constexpr int kTransportFree = 0, kTransportTarget = 1, kTransportForbidden = 2;
constexpr int kMessageNoTransportCity = 10817;
constexpr int kMessageNoAttackCandidate = 10818;
constexpr int kMessageNoTransportCandidate = 10819;
constexpr int kMessageNoCityChosen = 10820;
constexpr int kMessageNoCommander = 10821;
constexpr int kMessageNewCorps = 10830;
constexpr int kMessageNothingChanged = 10836;
constexpr int kMessageDiscardChanges = 10837;
constexpr int kVoiceAppointed = 0;

bool SameSettings(const CorpsSettings& a, const CorpsSettings& b)
{
    return a.gold == b.gold && a.food == b.food && a.attackPolicy == b.attackPolicy &&
           a.attackTarget == b.attackTarget && a.transportPolicy == b.transportPolicy &&
           a.transportTarget == b.transportTarget && std::equal(a.permissions, a.permissions + 8, b.permissions);
}

int Clamp(int amount)
{
    return std::clamp(amount, 0, kResourceCap);
}

} // namespace

CorpsSettings ReadCorpsSettings(int corps)
{
    CorpsSettings s;
    if (const CDistrict* d = GetDistrict(corps); d != nullptr) {
        s.gold = d->GetGold();
        s.food = d->GetFood();
        s.attackPolicy = d->GetAttackPolicy();
        s.attackTarget = d->GetAttackTarget();
        s.transportPolicy = d->GetTransportPolicy();
        s.transportTarget = d->GetTransportTarget();
        for (int i = 0; i < kCorpsPermissionCount; ++i) {
            s.permissions[i] = d->GetSettingFlag(i);
        }
    }
    return s;
}

void WriteCorpsSettings(int corps, const CorpsSettings& s)
{
    CDistrict* d = GetDistrict(corps);
    if (d == nullptr) {
        return;
    }
    d->SetGold(s.gold);
    d->SetFood(s.food);
    d->SetAttackPolicy(s.attackPolicy);
    d->SetAttackTarget(s.attackTarget);
    d->SetTransportPolicy(s.transportPolicy);
    d->SetTransportTarget(s.transportTarget);
    for (int i = 0; i < kCorpsPermissionCount; ++i) {
        d->SetSettingFlag(i, s.permissions[i]);
    }
}

CShinsetsuCmdDialog::~CShinsetsuCmdDialog()
{
    CShinsetsuCmdDialog::DestroyButtons();
    // A dialog that never ended must not leave the scratch corps owned.
    ReleaseScratch();
}

int CShinsetsuCmdDialog::Prepare(int force, int mode)
{
    m_mode = mode;
    m_itemCount = 0;
    m_savedCount = 0;
    const CForce* f = GetForce(force);
    const CPerson* ruler = f == nullptr ? nullptr : GetPerson(f->GetRulerId());
    const CDistrict* rulerCorps = ruler == nullptr ? nullptr : GetDistrict(ruler->GetDistrictIndex());
    if (rulerCorps == nullptr) {
        return 0;
    }
    m_force = force;
    m_ruler = ruler->GetId();
    m_rulerCorps = rulerCorps->GetIndex();
    m_rulerGold = m_totalGold = rulerCorps->GetGold();
    m_rulerFood = m_totalFood = rulerCorps->GetFood();
    m_otherGold = m_otherFood = 0;
    std::fill_n(m_cameFrom, kCityCount, -1);
    if (mode == kModeNewCorps) {
        m_itemCount = CollectNewCorpsCandidates(force, m_items);
        std::fill_n(m_itemSelected, kDistrictCount, 0);
        return 1;
    }
    int count = 0;
    CDistrict* const* corps = f->GetDistricts(&count);
    for (int i = 0; i < count && m_savedCount < kDistrictCount; ++i) {
        m_savedCorps[m_savedCount] = corps[i]->GetIndex();
        m_saved[m_savedCount++] = ReadCorpsSettings(corps[i]->GetIndex());
        if (corps[i]->GetIndex() != m_rulerCorps) {
            m_itemSelected[m_itemCount] = m_itemCount == 0 ? 1 : 0;
            m_items[m_itemCount++] = corps[i]->GetIndex();
        }
    }
    if (m_itemCount == 0) {
        return 0;
    }
    m_editedCorps = m_items[0];
    m_otherGold = GetDistrict(m_editedCorps)->GetGold();
    m_otherFood = GetDistrict(m_editedCorps)->GetFood();
    m_totalGold = m_rulerGold + m_otherGold;
    m_totalFood = m_rulerFood + m_otherFood;
    ComputeCandidates();
    return 1;
}

int CShinsetsuCmdDialog::TakeScratch()
{
    if (m_mode != kModeNewCorps || m_scratch >= 0) {
        return m_scratch >= 0 ? 1 : 0;
    }
    m_scratch = TakeScratchCorps(m_force);
    m_editedCorps = m_scratch;
    std::fill_n(m_cameFrom, kCityCount, -1);
    for (int i = 0; i < m_itemCount; ++i) {
        if (const CCity* c = GetCity(m_items[i]); c != nullptr) {
            m_cameFrom[m_items[i]] = c->GetDistrictIndex();
        }
    }
    return m_scratch >= 0 ? 1 : 0;
}

void CShinsetsuCmdDialog::ReleaseScratch()
{
    if (m_scratch < 0) {
        return;
    }
    for (int c = 0; c < kCityCount; ++c) {
        const CCity* city = GetCity(c);
        if (city != nullptr && m_cameFrom[c] >= 0 && city->GetDistrictIndex() == m_scratch) {
            MoveCityToCorps(m_cameFrom[c], c);
        }
    }
    if (CDistrict* scratch = GetDistrict(m_scratch); scratch != nullptr) {
        scratch->ClearCities();
        scratch->SetForce(-1);
    }
    m_scratch = -1;
}

void CShinsetsuCmdDialog::ComputeCandidates()
{
    const CForce* force = GetForce(m_force);
    if (force == nullptr) {
        return;
    }
    bool attack[kCityCount] = {};
    bool own[kCityCount] = {};
    int32_t cities[kCityCount];
    int cityCount = 0;
    if (m_mode == kModeNewCorps) {
        for (int c = 0; c < kCityCount; ++c) {
            const CCity* city = GetCity(c);
            if (city != nullptr && m_cameFrom[c] >= 0 && city->GetDistrictIndex() == m_scratch) {
                MoveCityToCorps(m_cameFrom[c], c);
            }
        }
        for (int i = 0; i < m_itemCount; ++i) {
            if (m_itemSelected[i] != 0 && m_scratch >= 0) {
                MoveCityToCorps(m_scratch, m_items[i]);
                cities[cityCount++] = m_items[i];
            }
        }
    } else if (const CDistrict* edited = GetDistrict(m_editedCorps); edited != nullptr) {
        for (int i = 0; i < edited->GetCityCount(); ++i) {
            cities[cityCount++] = edited->GetCities()[i]->GetIndex();
        }
    }
    m_chosenCount = m_mode == kModeNewCorps ? cityCount : m_chosenCount;
    for (int i = 0; i < cityCount; ++i) {
        int adjacent[7];
        const int n = GetCity(cities[i])->GetAdjacentCities(adjacent, -1);
        for (int k = 0; k < n; ++k) {
            const CCity* other = GetCity(adjacent[k]);
            if (other->GetForceIndex() == -1 || force->IsHostileTo(other->GetForceIndex())) {
                attack[adjacent[k]] = true;
            }
        }
    }
    for (int c = 0; c < kCityCount; ++c) {
        const CCity* city = GetCity(c);
        own[c] = city != nullptr && city->GetForceIndex() == m_force;
    }
    if (m_mode == kModeNewCorps) {
        int32_t governors[kCityCount];
        int governorCount = 0;
        for (int i = 0; i < cityCount; ++i) {
            if (GetPerson(GetCity(cities[i])->GetGovernorId()) != nullptr) {
                governors[governorCount++] = GetCity(cities[i])->GetGovernorId();
            }
        }
        const CPerson* speaker = governorCount > 0 ? PickGroupSpeaker(governors, governorCount) : nullptr;
        m_commander = speaker != nullptr ? speaker->GetId() : -1;
        if (CDistrict* scratch = GetDistrict(m_scratch); scratch != nullptr) {
            scratch->SetCommander(m_commander);
        }
    }
    m_attackCount = 0;
    for (int c = 0; c < kCityCount; ++c) {
        if (attack[c]) {
            m_attackCandidates[m_attackCount++] = c;
        }
    }
    m_transportCount = 0;
    for (int k = 0; k < kCityCount; ++k) {
        bool reached = false;
        for (int i = 0; i < cityCount && !reached; ++i) {
            reached = own[k] && GetTravelRouteDistance(cities[i], k) > 0;
        }
        if (reached) {
            m_transportCandidates[m_transportCount++] = k;
        }
    }
    CDistrict* edited = GetDistrict(m_editedCorps);
    if (edited == nullptr) {
        return;
    }
    if (edited->GetAttackPolicy() == kAttackTarget &&
        std::find(m_attackCandidates, m_attackCandidates + m_attackCount, edited->GetAttackTarget()) ==
            m_attackCandidates + m_attackCount) {
        SetAttackPolicy(kAttackFree, -1);
    }
    if (m_transportCount == 0 || cityCount == 0) {
        // Nowhere to send goods: transport is forbidden.
        SetTransportPolicy(kTransportForbidden, -1);
    } else if (edited->GetTransportPolicy() == kTransportTarget &&
               std::find(m_transportCandidates, m_transportCandidates + m_transportCount,
                         edited->GetTransportTarget()) == m_transportCandidates + m_transportCount) {
        SetTransportPolicy(kTransportFree, -1);
    }
    if (m_attackCount == 0 && edited->GetAttackPolicy() == kAttackTarget) {
        SetAttackPolicy(kAttackFree, -1);
    }
}

void CShinsetsuCmdDialog::SplitSupplies()
{
    const CDistrict* rulerCorps = GetDistrict(m_rulerCorps);
    const CDistrict* scratch = GetDistrict(m_scratch);
    if (rulerCorps == nullptr || scratch == nullptr) {
        return;
    }
    const int g = rulerCorps->GetCityCount();
    const int n = scratch->GetCityCount();
    m_otherGold = g + n == 0 ? 0 : int(int64_t(m_totalGold) * n / (g + n));
    m_rulerGold = m_totalGold - m_otherGold;
    const int64_t tn = scratch->GetTroops();
    const int64_t tg = rulerCorps->GetTroops();
    m_otherFood = tn + tg == 0 ? 0 : int(int64_t(m_totalFood) * tn / (tn + tg));
    m_rulerFood = m_totalFood - m_otherFood;
}

void CShinsetsuCmdDialog::WriteAmounts()
{
    if (m_mode != kModeSettings) {
        return;
    }
    if (CDistrict* d = GetDistrict(m_rulerCorps); d != nullptr) {
        d->SetGold(Clamp(m_rulerGold));
        d->SetFood(Clamp(m_rulerFood));
    }
    if (CDistrict* d = GetDistrict(m_editedCorps); d != nullptr) {
        d->SetGold(Clamp(m_otherGold));
        d->SetFood(Clamp(m_otherFood));
    }
}

void CShinsetsuCmdDialog::SetOtherGold(int gold)
{
    m_otherGold = std::clamp(gold, std::max(0, m_totalGold - kResourceCap), std::min(m_totalGold, kResourceCap));
    m_rulerGold = m_totalGold - m_otherGold;
    WriteAmounts();
    UpdateControls();
}

void CShinsetsuCmdDialog::SetOtherFood(int food)
{
    m_otherFood = std::clamp(food, std::max(0, m_totalFood - kResourceCap), std::min(m_totalFood, kResourceCap));
    m_rulerFood = m_totalFood - m_otherFood;
    WriteAmounts();
    UpdateControls();
}

void CShinsetsuCmdDialog::SetAttackPolicy(int policy, int target)
{
    if (CDistrict* d = GetDistrict(m_editedCorps); d != nullptr) {
        d->SetAttackPolicy(policy);
        d->SetAttackTarget(policy == kAttackTarget ? target : -1);
    }
}

void CShinsetsuCmdDialog::SetTransportPolicy(int policy, int target)
{
    if (CDistrict* d = GetDistrict(m_editedCorps); d != nullptr) {
        d->SetTransportPolicy(policy);
        d->SetTransportTarget(policy == kTransportTarget ? target : -1);
    }
}

void CShinsetsuCmdDialog::TogglePermission(int index)
{
    if (CDistrict* d = GetDistrict(m_editedCorps); d != nullptr && index >= 0 && index < kCorpsPermissionCount) {
        d->SetSettingFlag(index, d->GetSettingFlag(index) != 0 ? 0 : 1);
    }
    UpdateControls();
}

void CShinsetsuCmdDialog::PickAttackTarget()
{
    int32_t selected[kCityCount] = {};
    const int chosen = PickCity(this, 1, m_attackCandidates, selected, m_attackCount);
    if (chosen >= 0) {
        SetAttackPolicy(kAttackTarget, m_attackCandidates[chosen]);
    }
    UpdateControls();
}

void CShinsetsuCmdDialog::PickTransportTarget()
{
    int32_t selected[kCityCount] = {};
    const int chosen = PickCity(this, 1, m_transportCandidates, selected, m_transportCount);
    if (chosen >= 0) {
        SetTransportPolicy(kTransportTarget, m_transportCandidates[chosen]);
    }
    UpdateControls();
}

void CShinsetsuCmdDialog::ChooseCities()
{
    if (m_mode != kModeNewCorps || m_itemCount == 0) {
        return;
    }
    CObject* objects[kCityCount] = {};
    int32_t enabled[kCityCount] = {};
    int32_t selected[kCityCount] = {};
    for (int i = 0; i < m_itemCount; ++i) {
        objects[i] = GetCity(m_items[i]);
        enabled[i] = 1;
        selected[i] = m_itemSelected[i];
    }
    if (PickObjects(this, 1, kCommandPickCities, objects, enabled, selected, m_itemCount, m_itemCount) >= 0) {
        std::copy_n(selected, m_itemCount, m_itemSelected);
        ComputeCandidates();
        SplitSupplies();
    }
    UpdateControls();
}

void CShinsetsuCmdDialog::ChooseCorps()
{
    if (m_mode != kModeSettings || m_itemCount == 0) {
        return;
    }
    CObject* objects[kDistrictCount] = {};
    int32_t enabled[kDistrictCount] = {};
    int32_t selected[kDistrictCount] = {};
    for (int i = 0; i < m_itemCount; ++i) {
        objects[i] = GetDistrict(m_items[i]);
        enabled[i] = 1;
        selected[i] = m_items[i] == m_editedCorps ? 1 : 0;
    }
    const int chosen = PickObjects(this, 0, kCommandPickCorps, objects, enabled, selected, m_itemCount, 1);
    if (chosen >= 0 && m_items[chosen] != m_editedCorps) {
        WriteAmounts();
        m_editedCorps = m_items[chosen];
        m_rulerGold = GetDistrict(m_rulerCorps)->GetGold();
        m_rulerFood = GetDistrict(m_rulerCorps)->GetFood();
        m_otherGold = GetDistrict(m_editedCorps)->GetGold();
        m_otherFood = GetDistrict(m_editedCorps)->GetFood();
        m_totalGold = m_rulerGold + m_otherGold;
        m_totalFood = m_rulerFood + m_otherFood;
        ComputeCandidates();
    }
    UpdateControls();
}

int CShinsetsuCmdDialog::IsUnchanged() const
{
    for (int i = 0; i < m_savedCount; ++i) {
        if (!SameSettings(ReadCorpsSettings(m_savedCorps[i]), m_saved[i])) {
            return 0;
        }
    }
    return 1;
}

void CShinsetsuCmdDialog::Open()
{
    BuildFrame();
    TakeScratch();
    CreateButtons();
    CStrategyBaseCmdDialog2::Open();
    UpdateControls();
}

void CShinsetsuCmdDialog::Close()
{
    ReleaseScratch();
    CStrategyBaseCmdDialog2::Close();
}

void CShinsetsuCmdDialog::CreateButtons()
{
    CStrategyBaseCmdDialog2::CreateButtons();
    if (m_contentView == nullptr || m_ownButtons[0] != nullptr) {
        return;
    }
    static const char* const kCaptions[kOwnButtonCount] = {"都市選択", "施設建替", "登用",     "衝車製造", "投石製造",
                                                           "募兵",     "名声上昇", "金調達",   "兵糧調達", "任意攻略",
                                                           "指定攻略", "攻略禁止", "任意輸送", "指定輸送", "輸送禁止"};
    for (int n = 0; n < kOwnButtonCount; ++n) {
        const char* caption = n == 0 && m_mode == kModeSettings ? "軍団選択" : kCaptions[n];
        m_ownButtons[n] = MakeTextButton(m_setup.allocator, kChooseId + n, m_setup.priority + 4, m_contentView,
                                         Rect{24 + 124 * (n % 8), 120 + 44 * (n / 8), 120, 36}, caption);
    }
}

void CShinsetsuCmdDialog::DestroyButtons()
{
    for (CQorvuStrNarButton*& button : m_ownButtons) {
        FreeChild(m_contentView, button, m_setup.allocator);
    }
    CStrategyBaseCmdDialog2::DestroyButtons();
}

int CShinsetsuCmdDialog::AttachSprites()
{
    if (m_contentView != nullptr) {
        if (m_contentView->m_parent == this) {
            RemoveChild(m_contentView);
        }
        AddChild(m_contentView);
    }
    return CStrategyBaseCmdDialog2::AttachSprites();
}

int CShinsetsuCmdDialog::DetachSprites()
{
    DestroyButtons();
    return CStrategyBaseCmdDialog2::DetachSprites();
}

void CShinsetsuCmdDialog::UpdateControls()
{
    CView* ok = m_buttons[kButtonFirst];
    if (m_mode == kModeNewCorps) {
        if (m_chosenCount == 0) {
            EnableWithNarration(ok, false, MessageNarration(kMessageNoCityChosen));
        } else if (m_commander < 0) {
            EnableWithNarration(ok, false, MessageNarration(kMessageNoCommander));
        } else {
            EnableWithNarration(ok, true);
        }
    } else {
        EnableWithNarration(ok, IsUnchanged() == 0, MessageNarration(kMessageNothingChanged));
    }
    EnableWithNarration(m_ownButtons[kTargetAttackId - kChooseId], m_attackCount > 0,
                        MessageNarration(kMessageNoAttackCandidate));
    const bool noCity = m_mode == kModeNewCorps && m_chosenCount == 0;
    const bool transport = !noCity && m_transportCount > 0;
    const char* why = MessageNarration(noCity ? kMessageNoTransportCity : kMessageNoTransportCandidate);
    EnableWithNarration(m_ownButtons[kFreeTransportId - kChooseId], transport, why);
    EnableWithNarration(m_ownButtons[kTargetTransportId - kChooseId], transport, why);
}

void CShinsetsuCmdDialog::OnEvent(ViewEvent& event)
{
    if (event.code == kEventClick && event.id >= kChooseId && event.id < kButtonIdEnd) {
        const int32_t id = event.id;
        if (id == kChooseId) {
            m_mode == kModeNewCorps ? ChooseCities() : ChooseCorps();
        } else if (id < kFreeAttackId) {
            TogglePermission(id - kFirstPermissionId);
        } else if (id == kTargetAttackId) {
            PickAttackTarget();
        } else if (id == kTargetTransportId) {
            PickTransportTarget();
        } else {
            if (id == kFreeAttackId || id == kNoAttackId) {
                SetAttackPolicy(id == kFreeAttackId ? kAttackFree : kAttackForbidden, -1);
            } else {
                SetTransportPolicy(id == kFreeTransportId ? kTransportFree : kTransportForbidden, -1);
            }
            UpdateControls();
        }
        return;
    }
    CStrategyBaseCmdDialog2::OnEvent(event);
}

void CShinsetsuCmdDialog::EndOk()
{
    if (m_mode == kModeNewCorps) {
        if (m_chosenCount == 0 || m_commander < 0 || m_scratch < 0) {
            return;
        }
        CorpsSettings copy = ReadCorpsSettings(m_scratch);
        copy.gold = Clamp(m_otherGold);
        copy.food = Clamp(m_otherFood);
        int32_t cities[kCityCount];
        const int count = CopySelected(m_items, m_itemSelected, m_itemCount, cities, kCityCount);
        ReleaseScratch();
        const int corps = CreateDistrict(m_force, m_commander, cities, count);
        if (corps < 0) {
            return;
        }
        WriteCorpsSettings(corps, copy);
        if (CDistrict* rulerCorps = GetDistrict(m_rulerCorps); rulerCorps != nullptr) {
            rulerCorps->SetGold(Clamp(m_rulerGold));
            rulerCorps->SetFood(Clamp(m_rulerFood));
        }
        m_result = {m_force, m_commander, m_ruler, corps};
    } else {
        WriteAmounts();
    }
    m_confirmed = 1;
    CStrategyBaseCmdDialog2::EndOk();
}

void CShinsetsuCmdDialog::EndCancel()
{
    if (m_mode == kModeNewCorps) {
        ReleaseScratch();
    } else {
        WriteAmounts();
        if (IsUnchanged() == 0) {
            if (AskYesNo(MessageNarration(kMessageDiscardChanges)) == 0) {
                return;
            }
            for (int i = 0; i < m_savedCount; ++i) {
                WriteCorpsSettings(m_savedCorps[i], m_saved[i]);
            }
        }
    }
    CStrategyBaseCmdDialog2::EndCancel();
}

void AnnounceNewCorps(const NewCorpsResult& result)
{
    const CForce* force = GetForce(result.force);
    CPerson* commander = GetPerson(result.commander);
    if (force == nullptr || !force->IsPlayer() || commander == nullptr) {
        return;
    }
    PlayPersonVoice(commander, kVoiceAppointed);
    CCommandMessage(kMessageNewCorps).Person(0, commander).PersonId(1, result.ruler).ShowBy(commander);
}

namespace {

void RunCorpsDialog(ovgl::IMemoryAllocator* allocator, CView* owner, int force, int mode)
{
    auto* dialog = new CShinsetsuCmdDialog;
    SetUpCommandDialog(*dialog, allocator, 1024, 418, mode == CShinsetsuCmdDialog::kModeNewCorps ? 23 : 24);
    dialog->m_helpTopic = mode == CShinsetsuCmdDialog::kModeNewCorps ? 436 : 627;
    if (dialog->Prepare(force, mode) != 0) {
        // A new corps needs a free corps slot to be formed in; without one nothing opens.
        const bool ready = mode != CShinsetsuCmdDialog::kModeNewCorps || dialog->TakeScratch() != 0;
        if (ready && dialog->DoModalOver(owner) == 1 && dialog->m_confirmed != 0 &&
            mode == CShinsetsuCmdDialog::kModeNewCorps) {
            AnnounceNewCorps(dialog->m_result);
        }
    }
    delete dialog;
}

} // namespace

void RunNewCorpsCommand(ovgl::IMemoryAllocator* allocator, CView* owner, int force)
{
    if (CheckNewCorpsAvailable(force) != 0) {
        RunCorpsDialog(allocator, owner, force, CShinsetsuCmdDialog::kModeNewCorps);
    }
}

void RunCorpsSettingsCommand(ovgl::IMemoryAllocator* allocator, CView* owner, int force)
{
    if (CheckCorpsSettingsAvailable(force) != 0) {
        RunCorpsDialog(allocator, owner, force, CShinsetsuCmdDialog::kModeSettings);
    }
}
