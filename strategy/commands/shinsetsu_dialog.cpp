/*
 * Lets the player form a new corps or edit the supplies, policies and permissions of existing
 * ones, with one dialog class for both modes. In the new-corps mode a free corps slot serves as
 * scratch, and the chosen cities really join it while the dialog is up, so figures and targets are
 * read from live data. ChooseCities and ChooseCorps lead to ComputeCandidates, and UpdateControls
 * then refreshes what is shown. EndOk gives the scratch corps back and creates the lasting one,
 * while the settings mode edits the corps directly and EndCancel restores what Prepare saved.
 */
#include "strategy/commands/shinsetsu_dialog.h"

#include <algorithm>

#include "blit/surface.h"
#include "info/list_column.h"
#include "platform/ring_string_buffer.h"
#include "sound/person_voice.h"
#include "strategy/commands/command_messages.h"
#include "strategy/commands/command_picks.h"
#include "strategy/commands/shinsetsu_command.h"
#include "strategy/commands/travel_orders.h"
#include "ui/draw/button_images.h"
#include "ui/draw/draw_utils.h"
#include "ui/image/image_set_cache.h"
#include "ui/sprite/sprite_manager.h"
#include "ui/text/text_utils.h"
#include "ui/widget/abacus_input.h"
#include "ui/widget/dialog_controls.h"
#include "ui/widget/group_button.h"
#include "ui/widget/image_button.h"
#include "ui/widget/message_window.h"
#include "ui/widget/param_view.h"
#include "ui/widget/slider_view.h"
#include "ui/widget/str_button.h"
#include "world/city.h"
#include "world/district.h"
#include "world/force.h"
#include "world/person.h"
#include "world/rules/force_end.h"
#include "world/value_text.h"

namespace {

// These values double as button offsets: UpdateToggleButtons adds the policy to the id of its
// row's first button. Free, target and forbidden must therefore keep this order in both rows.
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

// Compares every field of the snapshot. A field added to CorpsSettings has to be added here too,
// or a change to it alone would leave OK disabled and be kept on cancel without a question.
bool SameSettings(const CorpsSettings& a, const CorpsSettings& b)
{
    return a.gold == b.gold && a.food == b.food && a.attackPolicy == b.attackPolicy &&
           a.attackTarget == b.attackTarget && a.transportPolicy == b.transportPolicy &&
           a.transportTarget == b.transportTarget && std::equal(a.permissions, a.permissions + 8, b.permissions);
}

// Keeps an amount between nothing and what a corps can hold; used wherever the dialog's figures
// are written to a corps.
int Clamp(int amount)
{
    return std::clamp(amount, 0, kResourceCap);
}

constexpr int kNoCommanderImage = 1530;
constexpr int kNoCommanderImageSet = 97; // the portrait plates
constexpr Rect kPortraitRect{24, 8, 96, 134};
constexpr Rect kHintRect{134, 163, 520, 20};
constexpr int kAbacusImageSet = 47;
// Left: the portrait, what the corps is with the two pick buttons beside it, its policies and its
// commander. Right: the supplies, each kind's two inputs over the slider that splits it.
constexpr int kRowsX = 132;
constexpr int kRowWidth = 420;
constexpr int kRowPitch = 36;
constexpr int kSubjectWidth = 284;
constexpr Rect kMapPickRect{420, 7, 64, 36};
constexpr Rect kListPickRect{488, 7, 64, 36};
constexpr int kMapPickGroup = 839;
constexpr int kListPickGroup = 832;
constexpr int kSuppliesX = 572;
constexpr int kSuppliesWidth = 428;
constexpr int kSuppliesLabelWidth = 128;
constexpr int kSuppliesColumnX[2] = {700, 852};
constexpr int kSuppliesColumnWidth = 148;
constexpr int kGoldRowY = 44, kFoodRowY = 116;
// Under the hint: the permissions' heading and their rows, the policies, the figures' heading and
// the figures, four rows to a line.
constexpr int kHeadingX = 24, kHeadingWidth = 104;
constexpr int kPermissionsY = 188;
constexpr int kPolicyRowY = 264;
constexpr int kFiguresY = 304;
constexpr int kGridRowWidth = 214;
constexpr int kGridPitch = 218;
constexpr int kButtonWidth = 105;
// A permission's check box at the right end of its row.
constexpr int kCheckBoxGroup = 823;
constexpr int kCheckBoxSize = 36;
constexpr int kPlateSet = 72;
constexpr int kSeparatorSet = 73;
constexpr int kBarFirst = 747, kBarLast = 749;
constexpr int kSeparatorFirst = 750, kSeparatorLast = 752;

// Three buttons of 105 make a group 315 wide and 16 pixels separate the groups: the first starts
// at 132, the second at 132 + 331 = 463.
Rect PolicyGroupRect(int g)
{
    return Rect{kRowsX + g * (3 * kButtonWidth + 16), kPolicyRowY, 3 * kButtonWidth, 36};
}

// Fills four columns from left to right, then goes one row down. Entry 5 of the permissions lands
// in column 1 of the second row: x = 132 + 218 = 350, y = 188 + 36 = 224.
Rect GridRect(int top, int n)
{
    return Rect{kRowsX + (n % 4) * kGridPitch, top + (n / 4) * kRowPitch, kGridRowWidth, 34};
}

enum class RowLook { kPlain, kHeading, kColumn, kGrid };
struct RowPlace {
    Rect at;
    RowLook look;
};

// Turns a row number into its place and look. The permission and figure blocks are ranges and are
// tested first; the single rows follow in the switch, and an unknown row gets an empty rectangle.
RowPlace PlaceOfRow(int row)
{
    if (row >= kCorpsRowFirstPermission && row < kCorpsRowFirstPermission + kCorpsPermissionCount) {
        return {GridRect(kPermissionsY, row - kCorpsRowFirstPermission), RowLook::kGrid};
    }
    if (row >= kCorpsRowFirstFigure && row < kCorpsRowCount) {
        return {GridRect(kFiguresY, row - kCorpsRowFirstFigure), RowLook::kGrid};
    }
    switch (row) {
    case kCorpsRowSubject:
        return {{kRowsX, 8, kSubjectWidth, 34}, RowLook::kPlain};
    case kCorpsRowAttack:
    case kCorpsRowTransport:
        // The vertical place comes from the row's own enum value, so renumbering these two rows
        // moves them on the screen.
        return {{kRowsX, 8 + row * kRowPitch, kRowWidth, 34}, RowLook::kPlain};
    case kCorpsRowCommander:
        return {{kRowsX, 8 + 3 * kRowPitch, kRowWidth, 34}, RowLook::kPlain};
    case kCorpsRowPermissions:
        return {{kHeadingX, kPermissionsY, kHeadingWidth, 34}, RowLook::kHeading};
    case kCorpsRowEdited:
        return {{kHeadingX, kFiguresY, kHeadingWidth, 34}, RowLook::kHeading};
    case kCorpsRowSupplies:
        return {{kSuppliesX, 8, kSuppliesLabelWidth, 34}, RowLook::kHeading};
    case kCorpsRowRulerColumn:
    case kCorpsRowOtherColumn:
        // The second column title must directly follow the first in the enum, because the
        // difference indexes kSuppliesColumnX.
        return {{kSuppliesColumnX[row - kCorpsRowRulerColumn], 8, kSuppliesColumnWidth, 34}, RowLook::kColumn};
    case kCorpsRowGold:
        return {{kSuppliesX, kGoldRowY, kSuppliesLabelWidth, 34}, RowLook::kHeading};
    case kCorpsRowFood:
        return {{kSuppliesX, kFoodRowY, kSuppliesLabelWidth, 34}, RowLook::kHeading};
    default:
        return {{0, 0, 0, 0}, RowLook::kPlain};
    }
}

// The text widths follow the row's rectangle: a heading 104 wide gets 104 - 12 = 92, and a grid
// row 214 wide gets 214 - 108 = 106 for its second part.
ParamViewStyle StyleOfRow(const RowPlace& place)
{
    switch (place.look) {
    case RowLook::kHeading:
        return ParamViewStyle{6, place.at.w - 12, 0, 0, 0, 0, 0};
    case RowLook::kColumn:
        return ParamViewStyle{6, place.at.w - 12, 2, 0, 0, 0, 0};
    case RowLook::kGrid:
        return ParamViewStyle{6, 96, 0, 100, place.at.w - 108, 1, 0};
    default:
        return ViewStyleForWidth(place.at.w, true);
    }
}

// clang-format off
constexpr Rect kPlateRects[CShinsetsuCmdDialog::kPlateCount] = {
    {kHeadingX, kPermissionsY, kHeadingWidth, 34}, {kSuppliesX, 8, kSuppliesWidth, 34},
    {kHeadingX, kFiguresY, kHeadingWidth, 34}, {kSuppliesX - 12, 8, 4, 178},
};
// clang-format on
const char* const kFigureTitles[CShinsetsuCmdDialog::kFigureRowCount] = {"現役",     "前線", "募兵", "金収支",
                                                                         "兵糧収入", "兵力", "衝車", "投石"};
// The position is the number of the setting flag: title i labels the flag that TogglePermission(i)
// turns, so the order cannot be changed for looks alone.
const char* const kPermissionTitles[kCorpsPermissionCount] = {"施設建替", "登用",     "衝車製造", "投石製造",
                                                              "募兵",     "名声上昇", "金調達",   "兵糧調達"};

// An index without a city, such as the -1 of a corps without a target, gives an empty text.
const char* CityNameOf(int city)
{
    const CCity* c = GetCity(city);
    return c != nullptr ? c->GetName() : "";
}

void Put(char* out, size_t size, const char* text)
{
    CopySjisBounded(out, size, text);
}

} // namespace

// Takes a snapshot for later comparison or restoring. A missing corps gives the default values.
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

// Writes the amounts as they are, so new figures have to be clamped by the caller. The list of
// cities and the commander are not part of the settings and stay untouched.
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
    // Qualified, since a virtual call in a destructor would stop at this class in any case. Both
    // calls must do nothing when the dialog was closed in the usual way.
    CShinsetsuCmdDialog::DestroyButtons();
    // A dialog that never ended must not leave the scratch corps owned.
    ReleaseScratch();
}

// Loads the force into the members and must succeed before the dialog is shown. m_items holds city
// indexes in the new-corps mode and corps indexes in the settings mode. It gives 0 when the
// ruler's corps cannot be found or, in the settings mode, when the force has no other corps.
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
    // For a new corps the pool to be divided is what the ruler's corps holds now. The settings
    // mode replaces these totals further down.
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
    // The ruler's corps is saved as well, because moving gold or food to another corps changes it
    // too and a cancel must restore both sides.
    for (int i = 0; i < count && m_savedCount < kDistrictCount; ++i) {
        m_savedCorps[m_savedCount] = corps[i]->GetIndex();
        m_saved[m_savedCount++] = ReadCorpsSettings(corps[i]->GetIndex());
        // The ruler's corps cannot be chosen for editing: it is the fixed other side of each
        // split. The first of the remaining corps starts as the edited one.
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
    // The pool is what both corps hold together: 3000 and 2000 gold make 5000, and each later
    // change only moves the border between the two.
    m_totalGold = m_rulerGold + m_otherGold;
    m_totalFood = m_rulerFood + m_otherFood;
    ComputeCandidates();
    return 1;
}

// Called once before the dialog opens, to learn whether a slot is free, and again from Open. The
// second call finds the slot already taken and just answers 1. In the settings mode it takes
// nothing and gives 0.
int CShinsetsuCmdDialog::TakeScratch()
{
    if (m_mode != kModeNewCorps || m_scratch >= 0) {
        return m_scratch >= 0 ? 1 : 0;
    }
    m_scratch = TakeScratchCorps(m_force);
    m_editedCorps = m_scratch;
    // Notes for every candidate city which corps it came from. Cities that are not candidates keep
    // -1, which later means they are never moved back.
    std::fill_n(m_cameFrom, kCityCount, -1);
    for (int i = 0; i < m_itemCount; ++i) {
        if (const CCity* c = GetCity(m_items[i]); c != nullptr) {
            m_cameFrom[m_items[i]] = c->GetDistrictIndex();
        }
    }
    return m_scratch >= 0 ? 1 : 0;
}

// Undoes everything the scratch corps changed in the game's data. Close, EndOk, EndCancel and the
// destructor may all call it; m_scratch is -1 after the first time, so the others return at once.
void CShinsetsuCmdDialog::ReleaseScratch()
{
    if (m_scratch < 0) {
        return;
    }
    for (int c = 0; c < kCityCount; ++c) {
        const CCity* city = GetCity(c);
        // Only cities still in the scratch corps go home. This has to happen before the slot is
        // emptied and disowned below, while the cities' links still tell who belongs to it.
        if (city != nullptr && m_cameFrom[c] >= 0 && city->GetDistrictIndex() == m_scratch) {
            MoveCityToCorps(m_cameFrom[c], c);
        }
    }
    if (CDistrict* scratch = GetDistrict(m_scratch); scratch != nullptr) {
        scratch->ClearCities();
        // Without an owner the slot can be found again by TakeScratchCorps.
        scratch->SetForce(-1);
    }
    m_scratch = -1;
}

// Works out what depends on the corps' cities: for a new corps its members and commander, and in
// both modes the cities it may attack or send goods to. At the end policies that have lost their
// target are changed in the edited corps itself.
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
        // All cities go back first and the selected ones join again after that. A city that has
        // just been deselected is thereby returned to its corps without having to be found out
        // separately.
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
    // The number of chosen cities matters only for a new corps; the settings mode leaves the
    // member as it was.
    m_chosenCount = m_mode == kModeNewCorps ? cityCount : m_chosenCount;
    for (int i = 0; i < cityCount; ++i) {
        int adjacent[7];
        const int n = GetCity(cities[i])->GetAdjacentCities(adjacent, -1);
        for (int k = 0; k < n; ++k) {
            const CCity* other = GetCity(adjacent[k]);
            // A neighbour is a target when it belongs to nobody or to a hostile force. Marking it
            // in a table by city keeps one that borders several of the corps' cities from being
            // listed twice.
            if (other->GetForceIndex() == -1 || force->IsHostileTo(other->GetForceIndex())) {
                attack[adjacent[k]] = true;
            }
        }
    }
    for (int c = 0; c < kCityCount; ++c) {
        const CCity* city = GetCity(c);
        own[c] = city != nullptr && city->GetForceIndex() == m_force;
    }
    // The commander of a new corps is picked from the governors of its cities. When none of them
    // has a governor, m_commander becomes -1 and OK stays disabled.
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
    // Going through the table by city number puts the targets in ascending order, and the pick's
    // result is an index into this list.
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
            // A destination must belong to the force and have a route longer than 0 from at least
            // one of the corps' cities; the search ends at the first such city.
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
    // A new corps' cities changed: a conquest target no longer beside them, or a transport target no
    // longer the force's, is given up. The settings leave a corps' targets to the month's check.
    const bool newCorps = m_mode == kModeNewCorps;
    // The cast turns a target of -1 into a huge unsigned number, so one comparison rejects
    // negative and too large indexes before the table is read.
    if (newCorps && edited->GetAttackPolicy() == kAttackTarget &&
        (unsigned(edited->GetAttackTarget()) >= unsigned(kCityCount) || !attack[edited->GetAttackTarget()])) {
        SetAttackPolicy(kAttackFree, -1);
    }
    if (m_transportCount == 0 || cityCount == 0) {
        // Nowhere to send goods: transport is forbidden.
        SetTransportPolicy(kTransportForbidden, -1);
    } else if (newCorps && edited->GetTransportPolicy() == kTransportTarget &&
               (unsigned(edited->GetTransportTarget()) >= unsigned(kCityCount) || !own[edited->GetTransportTarget()])) {
        SetTransportPolicy(kTransportFree, -1);
    }
    // Applies to both modes: without any neighbour to conquer, a target policy falls back to free
    // attack.
    if (m_attackCount == 0 && edited->GetAttackPolicy() == kAttackTarget) {
        SetAttackPolicy(kAttackFree, -1);
    }
}

// Proposes a split for a new corps: gold by the number of cities, food by the troops. It needs the
// city lists as ComputeCandidates left them, with the chosen cities already moved out of the
// ruler's corps.
void CShinsetsuCmdDialog::SplitSupplies()
{
    const CDistrict* rulerCorps = GetDistrict(m_rulerCorps);
    const CDistrict* scratch = GetDistrict(m_scratch);
    if (rulerCorps == nullptr || scratch == nullptr) {
        return;
    }
    const int g = rulerCorps->GetCityCount();
    const int n = scratch->GetCityCount();
    // With 5000 gold, four cities left and one taken, the new corps gets 5000 * 1 / 5 = 1000. The
    // product is formed in 64 bits so that it cannot overflow an int.
    m_otherGold = g + n == 0 ? 0 : int(int64_t(m_totalGold) * n / (g + n));
    // The ruler's corps gets the rest by subtraction, so rounding loses nothing: 1000 gold at one
    // city in three gives 333 and 667.
    m_rulerGold = m_totalGold - m_otherGold;
    const int64_t tn = scratch->GetTroops();
    const int64_t tg = rulerCorps->GetTroops();
    // 30000 food with 2000 of 10000 troops in the new corps gives it 6000. With no troops on
    // either side the ruler's corps keeps all of it.
    m_otherFood = tn + tg == 0 ? 0 : int(int64_t(m_totalFood) * tn / (tn + tg));
    m_rulerFood = m_totalFood - m_otherFood;
}

// Only existing corps receive their amounts at once. For a new corps they stay in the members
// until EndOk, since the scratch corps is going to be given up.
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
    // The lower limit keeps the ruler's corps within the cap: if the total is 500 above it, the
    // other corps has to take at least 500. The upper limit is the total or the cap, whichever is
    // smaller.
    m_otherGold = std::clamp(gold, std::max(0, m_totalGold - kResourceCap), std::min(m_totalGold, kResourceCap));
    m_rulerGold = m_totalGold - m_otherGold;
    WriteAmounts();
    UpdateControls();
}

// Inputs 0 and 1 are the gold of the ruler's and the other corps, 2 and 3 their food. Both inputs
// of a kind share one range because the limits are the same from either side.
void CShinsetsuCmdDialog::AmountRange(int k, int* minimum, int* maximum) const
{
    const int total = k < 2 ? m_totalGold : m_totalFood;
    *minimum = std::max(0, total - kResourceCap);
    *maximum = std::max(*minimum, std::min(total, kResourceCap));
}

// Whichever side was typed in, the change goes through the other corps' setter, which gives the
// ruler's corps the remainder. The two figures therefore still add up to the total.
void CShinsetsuCmdDialog::EditAmount(int k, int value)
{
    if (k < 0 || k >= kAmountInputCount) {
        return;
    }
    int low = 0;
    int high = 0;
    AmountRange(k, &low, &high);
    value = std::clamp(value, low, high);
    // The ruler's own inputs (0, 2) leave the rest to the other corps.
    const int total = k < 2 ? m_totalGold : m_totalFood;
    // Even inputs belong to the ruler's corps: 3200 typed there out of 5000 leaves 1800 for the
    // other.
    const int other = k % 2 == 0 ? total - value : value;
    k < 2 ? SetOtherGold(other) : SetOtherFood(other);
}

void CShinsetsuCmdDialog::SetOtherFood(int food)
{
    m_otherFood = std::clamp(food, std::max(0, m_totalFood - kResourceCap), std::min(m_totalFood, kResourceCap));
    m_rulerFood = m_totalFood - m_otherFood;
    WriteAmounts();
    UpdateControls();
}

// Writes straight to the edited corps, which is the scratch one in the new-corps mode. A target is
// stored only with the target policy; otherwise it becomes -1, so no old target remains behind
// another policy.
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

// A bad index or a missing corps changes nothing, but the controls are refreshed all the same.
// That brings the check box back in line with the flag after the click.
void CShinsetsuCmdDialog::TogglePermission(int index)
{
    if (CDistrict* d = GetDistrict(m_editedCorps); d != nullptr && index >= 0 && index < kCorpsPermissionCount) {
        d->SetSettingFlag(index, d->GetSettingFlag(index) != 0 ? 0 : 1);
    }
    UpdateControls();
}

namespace {

// A target among the candidates, the current one marked: -1 cancelled, count none chosen, else
// the chosen candidate's place.
int PickTarget(CView* owner, CommandPickView& view, const int32_t* candidates, int count, bool targeted, int target,
               int32_t* selected)
{
    // The old target is marked only while the policy really is to follow one.
    for (int i = 0; i < count; ++i) {
        selected[i] = targeted && candidates[i] == target ? 1 : 0;
    }
    return PickCityOrNoneIn(owner, view, candidates, selected, count);
}

} // namespace

// The result of the pick has three meanings. With three candidates, 0 to 2 set that target, 3
// means confirmed without one, and -1 leaves the policy alone.
void CShinsetsuCmdDialog::PickAttackTarget()
{
    const CDistrict* edited = GetDistrict(m_editedCorps);
    int32_t selected[kCityCount] = {};
    const int chosen =
        edited == nullptr ? -1
                          : PickTarget(this, m_targetPick, m_attackCandidates, m_attackCount,
                                       edited->GetAttackPolicy() == kAttackTarget, edited->GetAttackTarget(), selected);
    if (chosen >= 0 && chosen < m_attackCount) {
        // A result equal to the count cannot come from a missing corps, which gives -1, so edited
        // may be used here.
        SetAttackPolicy(kAttackTarget, m_attackCandidates[chosen]);
    } else if (chosen == m_attackCount && edited->GetAttackPolicy() == kAttackTarget) {
        SetAttackPolicy(kAttackFree, -1); // confirmed without a target
    }
    UpdateControls();
}

// Works like PickAttackTarget with the list of destinations; confirming without one turns a target
// policy into free transport.
void CShinsetsuCmdDialog::PickTransportTarget()
{
    const CDistrict* edited = GetDistrict(m_editedCorps);
    int32_t selected[kCityCount] = {};
    const int chosen = edited == nullptr ? -1
                                         : PickTarget(this, m_targetPick, m_transportCandidates, m_transportCount,
                                                      edited->GetTransportPolicy() == kTransportTarget,
                                                      edited->GetTransportTarget(), selected);
    if (chosen >= 0 && chosen < m_transportCount) {
        SetTransportPolicy(kTransportTarget, m_transportCandidates[chosen]);
    } else if (chosen == m_transportCount && edited->GetTransportPolicy() == kTransportTarget) {
        SetTransportPolicy(kTransportFree, -1);
    }
    UpdateControls();
}

// Works on a copy of the selection, so cancelling the pick leaves the earlier cities in place.
void CShinsetsuCmdDialog::ChooseCities(int startMode)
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
    m_choicePick.startMode = startMode;
    if (PickObjectsIn(this, m_choicePick, kCommandPickCities, objects, enabled, selected, m_itemCount, m_itemCount) >=
        0) {
        std::copy_n(selected, m_itemCount, m_itemSelected);
        // The order counts: ComputeCandidates moves the cities, then SplitSupplies counts them.
        // Amounts set by hand before are replaced by the new proposal.
        ComputeCandidates();
        SplitSupplies();
    }
    UpdateControls();
}

void CShinsetsuCmdDialog::ChooseCorps(int startMode)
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
    m_choicePick.startMode = startMode;
    const int chosen = PickObjectsIn(this, m_choicePick, kCommandPickCorps, objects, enabled, selected, m_itemCount, 1);
    if (chosen >= 0 && m_items[chosen] != m_editedCorps) {
        // The current split is stored before the edited corps changes; afterwards the members
        // describe a different pair and the old figures would be gone.
        WriteAmounts();
        m_editedCorps = m_items[chosen];
        // The ruler's corps is read again, after the write above, because it now forms a new pool
        // with the newly chosen corps.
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

// Compares the live corps with the snapshots, not whether something was clicked: gold moved away
// and back again counts as unchanged. In the new-corps mode nothing was saved, so the answer is 1.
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
    // Has to come before UpdateControls, which reads the edited corps for nearly every row.
    TakeScratch();
    CreateButtons();
    CreateSupplyControls();
    // The two policy rows framed on the dialog's picture behind them.
    for (int g = 0; g < 2; ++g) {
        const Rect area = PolicyGroupRect(g);
        // The frames reach 4 pixels past each group on both sides. They are drawn into the
        // background before the base class opens the dialog.
        DrawPlateFrame(m_backgroundSurface, 1,
                       Rect{m_dialogRect.x + area.x - 4, m_dialogRect.y + area.y, area.w + 8, area.h});
    }
    CStrategyBaseCmdDialog2::Open();
    UpdateControls();
}

// Gathers the text of every row into fixed buffers and touches no control. Rows without a value,
// such as the headings, keep the empty text from the reset.
void CShinsetsuCmdDialog::FillRowTexts(CorpsRowTexts* out) const
{
    *out = CorpsRowTexts();
    const CDistrict* edited = GetDistrict(m_editedCorps);
    // Kept apart from the scratch ring, which the figures' texts turn over.
    char other[96];
    Put(other, sizeof(other), OtherCorpsName());
    // Both helpers cut a text to its field's size and copy it, so a pointer into the scratch ring
    // need last only for the one call.
    auto label = [out](int row, const char* text) { Put(out->label[row], sizeof(out->label[row]), text); };
    auto value = [out](int row, const char* text) { Put(out->value[row], sizeof(out->value[row]), text); };
    label(kCorpsRowSubject, m_mode == kModeNewCorps ? "都市" : "軍団");
    label(kCorpsRowAttack, "攻略方針");
    label(kCorpsRowTransport, "輸送方針");
    label(kCorpsRowPermissions, "内政方針");
    for (int i = 0; i < kCorpsPermissionCount; ++i) {
        label(kCorpsRowFirstPermission + i, kPermissionTitles[i]);
    }
    label(kCorpsRowSupplies, "軍団物資");
    label(kCorpsRowRulerColumn, "君主軍団");
    label(kCorpsRowOtherColumn, other);
    label(kCorpsRowGold, "金");
    label(kCorpsRowFood, "兵糧");
    label(kCorpsRowEdited, other);
    label(kCorpsRowCommander, "都督");
    for (int n = 0; n < kFigureRowCount; ++n) {
        label(kCorpsRowFirstFigure + n, kFigureTitles[n]);
        value(kCorpsRowFirstFigure + n, GetFigureText(n));
    }
    if (m_mode == kModeNewCorps) {
        // Names the first chosen city and counts the rest: with three cities chosen, the first is
        // followed by 他 and 2.
        int first = -1;
        for (int i = 0; i < m_itemCount; ++i) {
            if (m_itemSelected[i] != 0) {
                first = m_items[i];
                break;
            }
        }
        if (first != -1) {
            value(kCorpsRowSubject, m_chosenCount > 1 ? FormatScratchString(GetScratchRing(), "%4s  他%4d",
                                                                            CityNameOf(first), m_chosenCount - 1)
                                                      : CityNameOf(first));
        }
    } else if (edited != nullptr) {
        value(kCorpsRowSubject, other);
    }
    if (edited != nullptr) {
        const int attack = edited->GetAttackPolicy();
        const int transport = edited->GetTransportPolicy();
        // The target policy is shown with the city's name, the other two with their standard text,
        // and a value outside 0 to 2 as nothing.
        value(kCorpsRowAttack, attack == kAttackTarget     ? FormatScratchString(GetScratchRing(), "%sを攻略",
                                                                                 CityNameOf(edited->GetAttackTarget()))
                               : attack >= 0 && attack < 3 ? GetAttackPolicyText(attack)
                                                           : "");
        value(kCorpsRowTransport,
              transport == kTransportTarget
                  ? FormatScratchString(GetScratchRing(), "%sへ輸送", CityNameOf(edited->GetTransportTarget()))
              : transport >= 0 && transport < 3 ? GetTransportPolicyText(transport)
                                                : "");
    }
    // A new corps has its proposed commander in m_commander, an existing one has him in the corps
    // itself; -1 gives an empty name.
    const CPerson* commander = GetPerson(m_mode == kModeNewCorps ? m_commander
                                         : edited != nullptr     ? edited->GetCommanderId()
                                                                 : -1);
    value(kCorpsRowCommander, commander != nullptr ? commander->GetFullName() : "");
}

// For an existing corps the text lies in the scratch ring and is overwritten after enough further
// formatting, so a caller that formats more must copy it first.
const char* CShinsetsuCmdDialog::OtherCorpsName() const
{
    const CDistrict* edited = GetDistrict(m_editedCorps);
    return m_mode == kModeNewCorps || edited == nullptr
               ? "新軍団"
               : FormatScratchString(GetScratchRing(), "%s軍団", edited->GetCommanderFullName());
}

const char* CShinsetsuCmdDialog::GetFigureTitle(int n)
{
    return n >= 0 && n < kFigureRowCount ? kFigureTitles[n] : "";
}

// The title is the key to the column of the corps list whose text function is then used. A title
// changed here must also exist there, or the figure stays empty. For a new corps the figures come
// from the scratch corps with its real cities.
const char* CShinsetsuCmdDialog::GetFigureText(int n) const
{
    const ListColumnDef* column = FindListColumn(kListTableCorps, GetFigureTitle(n));
    const CDistrict* corps = GetDistrict(m_editedCorps);
    if (column == nullptr || column->getText == nullptr || corps == nullptr) {
        return "";
    }
    const char* text = column->getText(corps);
    return text != nullptr ? text : "";
}

void CShinsetsuCmdDialog::CreateRows()
{
    for (int r = 0; r < kCorpsRowCount; ++r) {
        CParamView2* row = MakeView<CParamView2>(m_setup.allocator);
        if (row == nullptr) {
            // A row that could not be made stays null, and UpdateSupplyControls skips it.
            continue;
        }
        const RowPlace place = PlaceOfRow(r);
        row->Create(place.at, m_setup.allocator, m_setup.idBase + 11 + r, m_setup.priority + 4, StyleOfRow(place),
                    m_contentView);
        row->m_parent = nullptr;
        m_contentView->AddChild(row);
        m_rows[r] = row;
    }
}

// Builds all that goes beyond the buttons: text rows, sliders, portrait, hint, plates and amount
// inputs. The first row shows whether this has been done already. DestroyButtons takes all of it
// down again.
void CShinsetsuCmdDialog::CreateSupplyControls()
{
    if (m_contentView == nullptr || m_rows[0] != nullptr) {
        return;
    }
    CreateRows();
    // Each kind's slider under its two inputs, the whole width of the supplies.
    for (int food = 0; food < 2; ++food) {
        CSliderView*& slider = food != 0 ? m_foodSlider : m_goldSlider;
        slider = MakeView<CSliderView>(m_setup.allocator);
        if (slider == nullptr) {
            continue;
        }
        const Rect at{kSuppliesX, (food != 0 ? kFoodRowY : kGoldRowY) + kRowPitch - 1, kSuppliesWidth,
                      CSliderView::kHeight};
        if (slider->Create(m_setup.allocator, food != 0 ? kFoodSliderId : kGoldSliderId, m_setup.priority + 4,
                           m_contentView, at) == 0) {
            // A slider that failed to set itself up is deleted and its member cleared, so later
            // code sees no slider instead of a half-made one.
            DeleteViewObject(m_setup.allocator, slider);
            slider = nullptr;
            continue;
        }
        slider->m_parent = nullptr;
        m_contentView->AddChild(slider);
    }
    if (m_portrait.Create(m_setup.allocator, FieldPoint{kPortraitRect.x, kPortraitRect.y}, m_setup.priority + 4,
                          Size{kPortraitRect.w, kPortraitRect.h}, m_contentView, 1) != 0) {
        AddSpriteToTopScreen(&m_portrait);
    }
    if (m_hint.Create(m_setup.allocator, FieldPoint{kHintRect.x, kHintRect.y}, m_setup.priority + 4,
                      Size{kHintRect.w, kHintRect.h}, m_contentView, 1) != 0) {
        // The hint never changes, so it is drawn once here.
        DrawPlainTextInRect("※許可する項目にチェックを入れてください", &m_hint, Rect{0, 0, kHintRect.w, kHintRect.h});
        AddSpriteToTopScreen(&m_hint);
    }
    // Both sets are needed only while the plates are drawn into their own surfaces, so they are
    // let go right after the loop.
    HoldImageSet(kPlateSet, 1);
    HoldImageSet(kSeparatorSet, 1);
    for (int n = 0; n < kPlateCount; ++n) {
        const Rect& at = kPlateRects[n];
        if (m_plates[n].Create(m_setup.allocator, FieldPoint{at.x, at.y}, m_setup.priority + 3, Size{at.w, at.h},
                               m_contentView, 1) == 0) {
            continue;
        }
        CQorvuSurface* surface = m_plates[n].GetOwnSurface();
        // The last plate is the upright line left of the supplies; the others are the bars behind
        // the headings.
        const bool separator = n == kPlateCount - 1;
        DrawImageFrame(separator ? kSeparatorFirst : kBarFirst, separator ? kSeparatorLast : kBarLast, &surface,
                       Rect{0, 0, at.w, at.h}, 0, m_setup.allocator, BlitOp::Blend);
        AddSpriteToTopScreen(&m_plates[n]);
    }
    HoldImageSet(kSeparatorSet, 0);
    HoldImageSet(kPlateSet, 0);
    // The four amounts typed in under their corps' columns (framed text buttons: their plates come
    // from the button sets).
    CHeldButtonImageSets held;
    // This hold lasts as long as the inputs do. DestroyButtons releases it when the first input
    // exists.
    HoldImageSet(kAbacusImageSet, 1);
    for (int k = 0; k < kAmountInputCount; ++k) {
        m_inputs[k] = MakeView<CAbacusInput>(m_setup.allocator);
        if (m_inputs[k] != nullptr) {
            // Input 3, the other corps' food, gets column 1 and the food row: x = 852, y = 116 - 1
            // = 115.
            const Rect at{kSuppliesColumnX[k % 2], (k < 2 ? kGoldRowY : kFoodRowY) - 1, kSuppliesColumnWidth, 36};
            m_inputs[k]->Create(kFirstAmountInputId + k, m_setup.priority + 5, at, m_contentView, m_setup.allocator);
            m_inputs[k]->ApplyLook();
            m_inputs[k]->m_parent = nullptr;
            m_contentView->AddChild(m_inputs[k]);
        }
    }
}

// Draws the commander's face, or a plate when there is none, and only when the face differs from
// the one last drawn.
void CShinsetsuCmdDialog::ShowPortrait()
{
    CQorvuSurface* surface = m_portrait.GetOwnSurface();
    const CDistrict* edited = GetDistrict(m_editedCorps);
    const CPerson* commander = GetPerson(m_mode == kModeNewCorps ? m_commander
                                         : edited != nullptr     ? edited->GetCommanderId()
                                                                 : -1);
    const int face = commander != nullptr ? commander->GetFaceId() : -1;
    // -1 is a valid state meaning that the empty plate is shown. DestroyButtons therefore resets
    // the member to -2, which matches neither a face nor the plate and forces a drawing on the new
    // surface.
    if (surface == nullptr || face == m_shownFace) {
        return;
    }
    m_shownFace = face;
    surface->Clear();
    const Rect inner{3, 3, 90, 128};
    if (face >= 0) {
        BlendFaceIntoRect(surface, face, inner);
    } else {
        HoldImageSet(kNoCommanderImageSet, 1);
        Rect src;
        if (CQorvuSurface* sheet = FindImageRect(kNoCommanderImage, &src)) {
            BlitRectAlpha(inner, src, surface, sheet, 255, BlitFilter::Bilinear, BlitOp::Blend);
        }
        HoldImageSet(kNoCommanderImageSet, 0);
    }
    // The state frame only: a plate frame's ground covered the face.
    DrawButtonStateFrame(surface, m_setup.allocator != nullptr ? m_setup.allocator : ovgl::GetRootAllocator(), 0, 1,
                         Rect{0, 0, kPortraitRect.w, kPortraitRect.h});
}

// Brings rows, inputs, sliders and portrait in line with the members and the edited corps. It runs
// after each change, so a control must not report its update as new input.
void CShinsetsuCmdDialog::UpdateSupplyControls()
{
    CorpsRowTexts texts;
    FillRowTexts(&texts);
    for (int r = 0; r < kCorpsRowCount; ++r) {
        if (m_rows[r] != nullptr) {
            m_rows[r]->SetLabelText(texts.label[r]);
            m_rows[r]->SetValueText(texts.value[r]);
        }
    }
    const int amounts[kAmountInputCount] = {m_rulerGold, m_otherGold, m_rulerFood, m_otherFood};
    for (int k = 0; k < kAmountInputCount; ++k) {
        if (m_inputs[k] != nullptr) {
            m_inputs[k]->ShowValue(amounts[k]);
        }
    }
    // A slider reports every change of its value as a click: set only when it differs.
    const int32_t totals[2] = {m_totalGold, m_totalFood};
    const int32_t values[2] = {m_otherGold, m_otherFood};
    for (int food = 0; food < 2; ++food) {
        CSliderView* slider = food != 0 ? m_foodSlider : m_goldSlider;
        if (slider == nullptr) {
            continue;
        }
        // The same limits as in SetOtherGold and SetOtherFood, so the slider cannot reach a value
        // that would be cut back.
        const uint32_t low = uint32_t(std::max(0, totals[food] - kResourceCap));
        const uint32_t high = uint32_t(std::max(0, std::min(totals[food], kResourceCap)));
        if (slider->m_minimum != low || slider->m_maximum != high || slider->m_value != uint32_t(values[food])) {
            // SetRange can raise the same click as the player's hand. OnEvent drops it while this
            // flag is set; otherwise it would call the setter, which updates the controls again.
            m_updatingSliders = true;
            slider->SetRange(high, low, uint32_t(std::max(0, values[food])));
            m_updatingSliders = false;
        }
    }
    ShowPortrait();
}

void CShinsetsuCmdDialog::Close()
{
    // The cities return to their corps before the dialog closes, however it was ended.
    ReleaseScratch();
    CStrategyBaseCmdDialog2::Close();
}

void CShinsetsuCmdDialog::CreateButtons()
{
    CStrategyBaseCmdDialog2::CreateButtons();
    // Place 1 is tested because place 0 of the array is never filled: the two choose buttons have
    // members of their own.
    if (m_contentView == nullptr || m_ownButtons[1] != nullptr) {
        return;
    }
    CHeldButtonImageSets held;
    HoldImageSets10To21(1);
    // The six policies: each three one choice row (rounded at its outer ends, no gap inside), the
    // chosen one lit.
    for (int g = 0; g < 2; ++g) {
        const Rect area = PolicyGroupRect(g);
        m_policyGroups[g] = MakeView<CGroupButton>(m_setup.allocator);
        if (m_policyGroups[g] != nullptr) {
            m_policyGroups[g]->Create(m_setup.allocator, 3, m_setup.priority + 4, area, m_contentView);
            m_policyGroups[g]->m_parent = nullptr;
            m_contentView->AddChild(m_policyGroups[g]);
        }
    }
    for (int n = 1; n < kOwnButtonCount; ++n) {
        // Places 1 to 8 are the permissions, the later ones the policies. An id is kChooseId plus
        // the place, which is how the other methods find a button from its id.
        const bool policy = n > kCorpsPermissionCount;
        if (!policy) {
            // A permission's check box at the right end of its row, ticked while the corps may.
            const Rect row = GridRect(kPermissionsY, n - 1);
            // The first box starts at 132 + 214 - 36 - 4 = 306, which leaves 4 pixels to the end
            // of its row.
            const Rect box{row.x + row.w - kCheckBoxSize - 4, row.y - 1, kCheckBoxSize, kCheckBoxSize};
            CQorvuNarButton* toggle = MakePictureButton(m_setup.allocator, kChooseId + n, m_setup.priority + 5,
                                                        m_contentView, box, kCheckBoxGroup);
            if (toggle != nullptr) {
                toggle->m_flags |= ViewFlags::kToggle;
            }
            m_ownButtons[n] = toggle;
            continue;
        }
        // Counts the policy buttons from 0. Place 12 gives column 12 - 1 - 8 = 3: the second
        // group, first button, text of transport policy 0.
        const int column = n - 1 - kCorpsPermissionCount;
        CGroupButton* group = m_policyGroups[column / 3];
        if (group == nullptr) {
            continue;
        }
        static constexpr int kChoiceGroups[3] = {374, 386, 398};
        const Rect rect{(column % 3) * kButtonWidth, 0, kButtonWidth, 36}; // inside the group
        CQorvuStrNarButton* button = MakeView<CQorvuStrNarButton>(m_setup.allocator);
        if (button == nullptr) {
            continue;
        }
        button->Create(m_setup.allocator, kChooseId + n, m_setup.priority + 5, group, rect);
        ApplyStrButtonImageSet(kChoiceGroups[column % 3], button);
        const Rect whole{0, 0, rect.w, rect.h};
        button->SetText(column < 3 ? GetAttackPolicyText(column) : GetTransportPolicyText(column - 3), &whole, 2);
        button->Refresh();
        button->m_parent = nullptr;
        group->AddButton(button);
        m_ownButtons[n] = button;
    }
    HoldImageSets10To21(0);
    // The cities (or the corps) picked on the map, or from the list.
    const struct {
        CQorvuNarButton** button;
        int32_t id;
        Rect rect;
        int group;
    } picks[2] = {{&m_chooseOnMap, kChooseId, kMapPickRect, kMapPickGroup},
                  {&m_chooseOnList, kChooseOnListId, kListPickRect, kListPickGroup}};
    // Both choose buttons open the same choice; their ids decide in OnEvent whether it starts on
    // the map or on the list.
    for (const auto& pick : picks) {
        *pick.button =
            MakePictureButton(m_setup.allocator, pick.id, m_setup.priority + 4, m_contentView, pick.rect, pick.group);
    }
}

void CShinsetsuCmdDialog::DestroyButtons()
{
    for (int n = 0; n < kOwnButtonCount; ++n) {
        const bool policy = n > kCorpsPermissionCount;
        // A policy button is freed through its group and a check box through the content view, so
        // the buttons have to go before the groups below. Place 0 is null and belongs to neither.
        FreeChild(policy ? static_cast<CView*>(m_policyGroups[(n - 1 - kCorpsPermissionCount) / 3]) : m_contentView,
                  m_ownButtons[n], m_setup.allocator);
    }
    for (CGroupButton*& group : m_policyGroups) {
        FreeChild(m_contentView, group, m_setup.allocator);
    }
    FreeChild(m_contentView, m_chooseOnMap, m_setup.allocator);
    FreeChild(m_contentView, m_chooseOnList, m_setup.allocator);
    for (CParamView2*& row : m_rows) {
        FreeChild(m_contentView, row, m_setup.allocator);
    }
    FreeChild(m_contentView, m_goldSlider, m_setup.allocator);
    FreeChild(m_contentView, m_foodSlider, m_setup.allocator);
    // Must be read before the loop, which frees the inputs it is asking about.
    const bool inputsMade = m_inputs[0] != nullptr;
    for (int k = 0; k < kAmountInputCount; ++k) {
        FreeChild(m_contentView, m_inputs[k], m_setup.allocator);
    }
    for (CImageSprite& plate : m_plates) {
        plate.Release();
    }
    if (inputsMade) {
        // Matches the hold in CreateSupplyControls, and only if that was made, so calling this
        // method again does not release the set twice.
        HoldImageSet(kAbacusImageSet, 0);
    }
    m_hint.Release();
    m_portrait.Release();
    m_shownFace = -2;
    CStrategyBaseCmdDialog2::DestroyButtons();
}

int CShinsetsuCmdDialog::AttachSprites()
{
    ReinsertChild(m_contentView);
    return CStrategyBaseCmdDialog2::AttachSprites();
}

int CShinsetsuCmdDialog::DetachSprites()
{
    // Detaching discards the controls altogether, so a dialog that is shown again has to build
    // them anew.
    DestroyButtons();
    return CStrategyBaseCmdDialog2::DetachSprites();
}

// Decides what may be pressed and why not, then refreshes the buttons and the supplies. A new
// corps needs a city and a commander, and the first one missing gives the reason shown; the
// settings need at least one difference from the snapshots.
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
    // Only the button for a target needs a candidate; free attack and no attack can always be
    // chosen.
    EnableWithNarration(m_ownButtons[kTargetAttackId - kChooseId], m_attackCount > 0,
                        MessageNarration(kMessageNoAttackCandidate));
    const bool noCity = m_mode == kModeNewCorps && m_chosenCount == 0;
    // Free transport needs a destination just as a target does, so both are disabled together and
    // only the forbidding button remains.
    const bool transport = !noCity && m_transportCount > 0;
    const char* why = MessageNarration(noCity ? kMessageNoTransportCity : kMessageNoTransportCandidate);
    EnableWithNarration(m_ownButtons[kFreeTransportId - kChooseId], transport, why);
    EnableWithNarration(m_ownButtons[kTargetTransportId - kChooseId], transport, why);
    UpdateToggleButtons();
    UpdateSupplyControls();
}

// Shows the corps' state on the buttons instead of trusting what the clicks did to them. A check
// box is redrawn only when its flag really changed.
void CShinsetsuCmdDialog::UpdateToggleButtons()
{
    const CDistrict* edited = GetDistrict(m_editedCorps);
    if (edited == nullptr) {
        return;
    }
    for (int i = 0; i < kCorpsPermissionCount; ++i) {
        CQorvuButton* toggle = m_ownButtons[kFirstPermissionId - kChooseId + i];
        if (toggle == nullptr) {
            continue;
        }
        const uint32_t before = toggle->m_flags;
        toggle->m_flags = edited->GetSettingFlag(i) != 0 ? toggle->m_flags | ViewFlags::kLatched
                                                         : toggle->m_flags & ~ViewFlags::kLatched;
        if (toggle->m_flags != before) {
            toggle->Refresh();
        }
    }
    const int policies[2] = {edited->GetAttackPolicy(), edited->GetTransportPolicy()};
    const int32_t firstIds[2] = {kFreeAttackId, kFreeTransportId};
    for (int g = 0; g < 2; ++g) {
        CGroupButton* group = m_policyGroups[g];
        // A policy outside 0 to 2 has no button, so the row keeps the one it shows.
        if (group == nullptr || policies[g] < 0 || policies[g] > 2) {
            continue;
        }
        // Transport policy 2 is the third button from kFreeTransportId. Selecting only when it
        // differs avoids needless work.
        CQorvuButton* chosen = m_ownButtons[firstIds[g] + policies[g] - kChooseId];
        if (chosen != nullptr && group->GetCurrent() != chosen) {
            group->Select(chosen, 0);
        }
    }
}

// Sorts clicks by id: sliders, the list button, the amount inputs, then the block of the dialog's
// own buttons. Whatever is left goes to the base class.
void CShinsetsuCmdDialog::OnEvent(ViewEvent& event)
{
    if (event.code == kEventClick && (event.id == kGoldSliderId || event.id == kFoodSliderId)) {
        CSliderView* slider = event.id == kGoldSliderId ? m_goldSlider : m_foodSlider;
        if (slider != nullptr && !m_updatingSliders) {
            event.id == kGoldSliderId ? SetOtherGold(int(slider->m_value)) : SetOtherFood(int(slider->m_value));
        }
        return;
    }
    if (event.code == kEventClick && event.id == kChooseOnListId) {
        m_mode == kModeNewCorps ? ChooseCities(kCommandPickOnList) : ChooseCorps(kCommandPickOnList);
        return;
    }
    if (event.code == kEventClick && event.id >= kFirstAmountInputId &&
        event.id < kFirstAmountInputId + kAmountInputCount) {
        const int k = event.id - kFirstAmountInputId;
        if (CAbacusInput* input = m_inputs[k]) {
            // The same order as in UpdateSupplyControls and AmountRange: gold for both corps, then
            // food for both.
            const int amounts[kAmountInputCount] = {m_rulerGold, m_otherGold, m_rulerFood, m_otherFood};
            int low = 0;
            int high = 0;
            AmountRange(k, &low, &high);
            // The limits are set anew before each opening, because the totals change with the
            // edited corps.
            input->SetRange(low, amounts[k], high);
            int32_t value = amounts[k];
            if (input->Open(&value, m_setup.allocator) == 1) { // a cancelled keypad changes nothing
                EditAmount(k, value);
            }
        }
        return;
    }
    if (event.code == kEventClick && event.id >= kChooseId && event.id < kButtonIdEnd) {
        const int32_t id = event.id;
        if (id == kChooseId) {
            m_mode == kModeNewCorps ? ChooseCities() : ChooseCorps();
        } else if (id < kFreeAttackId) {
            // The ids between the choose button and the first policy are the permissions, which is
            // why this test comes after the one for kChooseId.
            TogglePermission(id - kFirstPermissionId);
        } else if (id == kTargetAttackId) {
            PickAttackTarget();
        } else if (id == kTargetTransportId) {
            PickTransportTarget();
        } else {
            // The four ids left are free and forbidden for either policy. Neither setter refreshes
            // the controls, so that is done below.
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

// For a new corps this replaces the scratch corps by a lasting one with the same settings; for
// existing corps the changes are already in place and only the amounts are written once more.
void CShinsetsuCmdDialog::EndOk()
{
    if (m_mode == kModeNewCorps) {
        if (m_chosenCount == 0 || m_commander < 0 || m_scratch < 0) {
            return;
        }
        // Copied before the release, after which the slot may be handed out again. The supplies
        // come from the members because the scratch corps never received them.
        CorpsSettings copy = ReadCorpsSettings(m_scratch);
        copy.gold = Clamp(m_otherGold);
        copy.food = Clamp(m_otherFood);
        int32_t cities[kCityCount];
        const int count = CopySelected(m_items, m_itemSelected, m_itemCount, cities, kCityCount);
        // The cities must be back in their own corps and the slot free before CreateDistrict forms
        // the real corps, which may need that very slot.
        ReleaseScratch();
        const int corps = CreateDistrict(m_force, m_commander, cities, count);
        if (corps < 0) {
            return;
        }
        WriteCorpsSettings(corps, copy);
        // The ruler's corps gives up what the new one received; without this the goods would exist
        // twice.
        if (CDistrict* rulerCorps = GetDistrict(m_rulerCorps); rulerCorps != nullptr) {
            rulerCorps->SetGold(Clamp(m_rulerGold));
            rulerCorps->SetFood(Clamp(m_rulerFood));
        }
        // Kept for the announcement, which is made after the dialog has ended.
        m_result = {m_force, m_commander, m_ruler, corps};
    } else {
        WriteAmounts();
    }
    m_confirmed = 1;
    CStrategyBaseCmdDialog2::EndOk();
}

// A new corps is undone by giving back the scratch corps. In the settings mode the changes are
// already in the corps, so they are taken back only after a question, and a no returns to the
// dialog.
void CShinsetsuCmdDialog::EndCancel()
{
    if (m_mode == kModeNewCorps) {
        ReleaseScratch();
    } else {
        // Written first so that the comparison below sees the amounts the dialog shows.
        WriteAmounts();
        if (IsUnchanged() == 0) {
            if (AskYesNo(MessageNarration(kMessageDiscardChanges)) == 0) {
                return;
            }
            // Restores every saved corps, not just the last one edited, since several may have
            // been changed in turn.
            for (int i = 0; i < m_savedCount; ++i) {
                WriteCorpsSettings(m_savedCorps[i], m_saved[i]);
            }
        }
    }
    CStrategyBaseCmdDialog2::EndCancel();
}

// Speaks only for the player's forces. The new commander gives the message himself, with the ruler
// as its second person.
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

// Runs one dialog from start to end and owns it throughout. If Prepare fails or no slot is free,
// nothing is shown and the dialog is just deleted.
void RunCorpsDialog(ovgl::IMemoryAllocator* allocator, CView* owner, int force, int mode)
{
    auto* dialog = new CShinsetsuCmdDialog;
    SetUpCommandDialog(*dialog, allocator, 1024, 418, mode == CShinsetsuCmdDialog::kModeNewCorps ? 23 : 24);
    dialog->m_helpTopic = mode == CShinsetsuCmdDialog::kModeNewCorps ? 436 : 627;
    if (dialog->Prepare(force, mode) != 0) {
        // A new corps needs a free corps slot to be formed in; without one nothing opens.
        const bool ready = mode != CShinsetsuCmdDialog::kModeNewCorps || dialog->TakeScratch() != 0;
        // Both the modal result and m_confirmed must say yes. The result is read from the dialog,
        // so the announcement has to come before the delete.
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
    // The check runs again here even if a menu has already made it; on a refusal the reason can be
    // fetched with GetNewCorpsReason.
    if (CheckNewCorpsAvailable(force) != 0) {
        RunCorpsDialog(allocator, owner, force, CShinsetsuCmdDialog::kModeNewCorps);
    }
}

void RunCorpsSettingsCommand(ovgl::IMemoryAllocator* allocator, CView* owner, int force)
{
    // With a single corps there is nothing to edit beside the ruler's own, and the dialog does not
    // open.
    if (CheckCorpsSettingsAvailable(force) != 0) {
        RunCorpsDialog(allocator, owner, force, CShinsetsuCmdDialog::kModeSettings);
    }
}
