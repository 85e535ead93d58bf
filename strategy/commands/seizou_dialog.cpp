/*
 * Handles the order to build a siege weapon at a city's workshop: the check whether it can be
 * given, the dialog that picks weapon and officer, the texts about long work and the cancelling of
 * a running job. RunSeizou prepares the dialog with Init, shows it and issues the order that EndOk
 * filled in. A click on a weapon, a card or the pick button ends in UpdateControls, which works
 * out cost, gold and months afresh from m_weapon, m_chosen and the house. m_candidates and m_items
 * run in parallel once the cards are built, so one index means the same officer in both.
 */
#include "strategy/commands/seizou_dialog.h"

#include <algorithm>
#include <memory>

#include "info/image_list.h"
#include "ovgl/system.h"
#include "platform/err_log_file.h"
#include "platform/ring_string_buffer.h"
#include "platform/text_format.h"
#include "strategy/commands/command_messages.h"
#include "strategy/commands/command_picks.h"
#include "strategy/commands/command_reason.h"
#include "strategy/commands/facility_commands.h"
#include "ui/draw/draw_utils.h"
#include "ui/widget/dialog_controls.h"
#include "ui/widget/group_button.h"
#include "ui/widget/image_button.h"
#include "ui/widget/message_window.h"
#include "ui/widget/param_view.h"
#include "ui/widget/str_button.h"
#include "world/action_unit.h"
#include "world/adjust_param.h"
#include "world/city.h"
#include "world/district.h"
#include "world/house.h"
#include "world/person.h"
#include "world/rules/command_rules.h"
#include "world/rules/recruitment.h"

namespace {

constexpr int kKindWorkshop = 3;
// These kinds go into the order and are compared with a record's target. The dialog itself counts
// the ram as 0 and the catapult as 1, and EndOk translates.
constexpr int kWeaponRam = 3;
constexpr int kWeaponCatapult = 4;
constexpr int kTechnologySiege = 9;
constexpr int kParamShortening = 309;
constexpr int kMessageNoneChosen = 5001;
constexpr int kMessageShortOfGold = 5006;
constexpr int kMessageNoOfficer = 10202;
constexpr int kMessageTechnologyLow = 10402;
constexpr int kMessageCannotMake = 10403;
constexpr int kMessageCheckTechnology = 10404;
constexpr int kMessageStockFull = 10405;
constexpr int kMessageCannotManufacture = 10406;
constexpr int kMessageResearching = 10453;
constexpr int kMessageDeveloping = 10455;
constexpr int kMessageManufacturing = 10456;
constexpr int kMessageResearchStops = 10458;
constexpr int kMessageDevelopmentStops = 10460;
constexpr int kMessageManufactureStops = 10461;
constexpr int kWorkTextBytes = 128;
constexpr int kWeaponButtonGroups[2] = {374, 398};
constexpr int kSelectButtonImages = 832; // the standard pick-from-a-list button
constexpr int kHelpTopic = 454;
// The candidates' cards below the views, as wide as the dialog's inside; the frame round the weapons.
constexpr FieldPoint kListAt{24, 132};
constexpr int kListCards = 9;
constexpr Rect kWeaponGroupRect{129, 40, 200, 36};

const char* const kWeaponNames[2] = {"衝車", "投石"};
const char* const kViewLabels[CHaizokuSeizouCmdDialog::kViewCount] = {"製造兵器", "費用", "金残り",
                                                                      "配備武将", "知力", "製造期間"};

// One shared text for the last refusal. GetSeizouReason hands out its address, so what a caller
// holds changes with the next CheckSeizouAvailable.
CommandReasonText s_reason;
// RunPick fills these three afresh each time and only the first m_candidateCount entries count.
// Being static, they are shared by all dialogs of this class.
CObject* s_pickObjects[CHaizokuSeizouCmdDialog::kCandidateCap];
int32_t s_pickEnabled[CHaizokuSeizouCmdDialog::kCandidateCap];
int32_t s_pickSelected[CHaizokuSeizouCmdDialog::kCandidateCap];

// The months of both weapons for the officer; without one nobody shortens them.
void WeaponMonths(int officer, int* ram, int* catapult)
{
    *ram = 0;
    *catapult = 0;
    GetSiegeWeaponMonths(ram, catapult, GetPerson(officer) != nullptr ? officer : -1);
}

} // namespace

bool IsLongWorkCommandType(int type)
{
    // EndOk uses this to decide whether taking an officer away needs a question. A type added here
    // also needs its message in MakeWorkText, which leaves the buffer untouched for types it does
    // not know.
    return type == kActionSeizou || type == kActionHisakuDevelopment || type == kActionResearch;
}

namespace {

// The long work's message by record type: the officer doing it (person slot 0), or the city where
// it stops (city slot 0); ids for development, research and manufacture.
struct WorkMessages {
    int development, research, manufacture;
};

// Picks the message by the record's type, then fills its first slots: the officer or the city, and
// the Hisaku, technology or weapon that the record's target names. The two public functions differ
// only in their three ids and in what who stands for.
char* MakeWorkText(const WorkMessages& ids, bool byOfficer, int who, char* out, const CActionUnit* record)
{
    if (out == nullptr || record == nullptr) {
        return out;
    }
    const int target = record->GetTarget();
    int id = -1;
    // Other types leave here before a message is built, so below the switch id is one of the three
    // passed in.
    switch (record->GetType()) {
    case kActionHisakuDevelopment:
        id = ids.development;
        break;
    case kActionResearch:
        id = ids.research;
        break;
    case kActionSeizou:
        id = ids.manufacture;
        break;
    default:
        return out;
    }
    CCommandMessage message(id);
    if (byOfficer) {
        message.Person(0, GetPerson(who));
    } else {
        message.City(0, who);
    }
    if (record->GetType() == kActionHisakuDevelopment) {
        message.Hisaku(0, target);
    } else if (record->GetType() == kActionResearch) {
        message.Technology(0, target);
    } else {
        // Only kind 3 reads as the ram; whatever else a manufacture record aims at is named as the
        // catapult.
        message.Text(0, target == kWeaponRam ? kWeaponNames[0] : kWeaponNames[1]);
    }
    const char* text = message.GetText();
    // The limit is 128 - 1 = 127 bytes, so a caller's buffer needs kWorkTextBytes, as the ones in
    // this dialog have.
    CopySjisText(text != nullptr ? text : "", out, kWorkTextBytes - 1);
    return out;
}

} // namespace

char* MakeWorkInProgressText(int officer, char* out, const CActionUnit* record)
{
    return MakeWorkText(WorkMessages{kMessageDeveloping, kMessageResearching, kMessageManufacturing}, true, officer,
                        out, record);
}

char* MakeWorkInterruptedText(int city, char* out, const CActionUnit* record)
{
    return MakeWorkText(WorkMessages{kMessageDevelopmentStops, kMessageResearchStops, kMessageManufactureStops}, false,
                        city, out, record);
}

const CommandReasonText* GetSeizouReason()
{
    return &s_reason;
}

// Goes from the house to its posted officer and on to his record, and gives 0 at the first gap,
// null included. After a 1 the posted record exists, which AskCancelManufacture relies on when it
// uses it without a null test.
int IsManufacturing(const CHouse* house)
{
    if (house == nullptr || house->GetState() == 0 || house->GetKind() != kKindWorkshop) {
        return 0;
    }
    const CActionUnit* record = house->GetPostedPerson() != nullptr ? house->GetPostedActionUnit() : nullptr;
    return record != nullptr && record->GetType() == kActionSeizou ? 1 : 0;
}

// House, running command, available officers and weapons are tested in that order and the first
// obstacle decides the reason. A missing or ownerless house, or a running command of another type,
// is refused without a message, so a caller must cope with a 0 that explains nothing.
int CheckSeizouAvailable(int slot)
{
    SetCommandReason("", &s_reason);
    const CHouse* house = GetHouse(slot);
    if (house == nullptr || house->GetForceIndex() == -1) {
        return 0;
    }
    if (house->HasRunningAction()) {
        // A manufacture already running still counts as available; a different command on the
        // house does not.
        return IsManufacturing(house);
    }
    int count = 0;
    CollectCityAvailablePersons(house->GetCityIndex(), nullptr, &count, 0, 0);
    if (count == 0) {
        SetReasonMessage(kMessageNoOfficer, &s_reason);
        return 0;
    }
    int ram = 0, ramReason = 0, catapult = 0, catapultReason = 0;
    house->GetSiegeProductionState(&ram, &ramReason, &catapult, &catapultReason);
    // One weapon that can be made is enough. The dialog disables the button of the other one.
    if (ram != 0 || catapult != 0) {
        return 1;
    }
    // The ram's refusal speaks for both.
    if (ramReason == 1) {
        // Reason 1 is the technology and 3 the full stock. Reason 2, the shortage of gold, falls
        // to the general message here, while UpdateControls names it on the weapon's button.
        SetCommandReason(CCommandMessage(kMessageCheckTechnology).Technology(0, kTechnologySiege).GetText(), &s_reason);
    } else if (ramReason == 3) {
        SetCommandReason(CCommandMessage(kMessageStockFull).City(0, house->GetCityIndex()).GetText(), &s_reason);
    } else {
        SetReasonMessage(kMessageCannotManufacture, &s_reason);
    }
    return 0;
}

int AskCancelManufacture(CHouse* house)
{
    if (IsManufacturing(house) == 0) {
        return 0;
    }
    CActionUnit* record = house->GetPostedActionUnit();
    char text[kWorkTextBytes] = {};
    MakeWorkInProgressText(house->GetPostedPersonId(), text, record);
    if (AskYesNo(text) == 0) {
        return 0;
    }
    // Nothing has been changed up to this point, so answering no leaves the work running as it
    // was.
    CancelActionUnit(record->GetIndex(), 0);
    return 1;
}

CHaizokuSeizouCmdDialog::~CHaizokuSeizouCmdDialog()
{
    // A virtual call made in a destructor stops at this class, and the qualified name makes that
    // plain. After RunSeizou this is a repeated call, so DestroyButtons has to stand being run
    // twice.
    CHaizokuSeizouCmdDialog::DestroyButtons();
}

// Has to run before the dialog opens, because Open builds the cards from the candidates gathered
// here. A missing house or a city with no available officer leaves the count at 0, which makes
// RunPick do nothing and keeps the pick button disabled.
void CHaizokuSeizouCmdDialog::Init(int slot)
{
    m_slot = slot;
    m_candidateCount = 0;
    const CHouse* house = GetHouse(slot);
    if (house == nullptr) {
        return;
    }
    m_posted = house->GetPostedPerson() != nullptr ? house->GetPostedPersonId() : -1;
    // Kept apart from the officer's id because EndOk both asks about this work and hands the
    // record on in the order.
    m_postedRecord = m_posted != -1 ? house->GetPostedActionUnit() : nullptr;
    // One less than the array holds: the free place is for the posted officer who may be appended
    // below. Without it a full collection would push that write past the end.
    m_candidateCount = CollectCityAvailablePersonsUpTo(house->GetCityIndex(), m_candidates, kCandidateCap - 1, 0, 0);
    if (m_candidateCount <= 0) {
        m_candidateCount = 0;
        return;
    }
    // The posted officer is busy making the weapon, so the collection left him out.
    if (m_posted != -1 &&
        std::find(m_candidates, m_candidates + m_candidateCount, m_posted) == m_candidates + m_candidateCount) {
        m_candidates[m_candidateCount++] = m_posted;
    }
    const CHouseDesign* design = house->GetDesign();
    // Sorting follows the append so that the posted officer gets his place too. The order must
    // then stay as it is, since the cards are built from it by index.
    SortHaizokuCandidates(m_posted, m_candidates, design != nullptr ? design->GetAbilityKind() : 3, m_candidateCount,
                          design);
    // The ram is preselected when it can be made. Otherwise the catapult is, even if that cannot
    // be made either, and EndOk then refuses.
    m_weapon = CanMake(kRam) ? kRam : kCatapult;
    m_chosen = -1;
}

int CHaizokuSeizouCmdDialog::GetOrder(SeizouOrder* destination) const
{
    if (destination != nullptr) {
        *destination = m_order;
    }
    return 1;
}

// Both prices come from one call and depend on the workshop's level; a missing house is priced at
// level 0.
int CHaizokuSeizouCmdDialog::Cost(int weapon) const
{
    const CHouse* house = GetHouse(m_slot);
    int ram = 0;
    int catapult = 0;
    GetSiegeWeaponCosts(house != nullptr ? house->GetLevel() : 0, &ram, &catapult);
    return weapon == kRam ? ram : catapult;
}

// The officer counts here, so the figure can change with each choice although the weapon stays the
// same.
int CHaizokuSeizouCmdDialog::Months(int weapon) const
{
    int ram = 0;
    int catapult = 0;
    WeaponMonths(m_chosen, &ram, &catapult);
    return weapon == kRam ? ram : catapult;
}

// Can go below zero: 300 gold against a price of 500 gives -200. A missing house or corps counts
// as having no gold.
int CHaizokuSeizouCmdDialog::GoldLeft() const
{
    const CHouse* house = GetHouse(m_slot);
    const CDistrict* corps = house != nullptr ? GetDistrict(house->GetDistrictIndex()) : nullptr;
    return (corps != nullptr ? corps->GetGold() : 0) - Cost(m_weapon);
}

// One query fills the state of both weapons and the argument only selects which pair is returned.
// Without a house the refusal stays -1, which UpdateControls shows as the general message.
bool CHaizokuSeizouCmdDialog::CanMake(int weapon, int* refusal) const
{
    const CHouse* house = GetHouse(m_slot);
    int ram = 0, ramReason = -1, catapult = 0, catapultReason = -1;
    if (house != nullptr) {
        house->GetSiegeProductionState(&ram, &ramReason, &catapult, &catapultReason);
    }
    if (refusal != nullptr) {
        *refusal = weapon == kRam ? ramReason : catapultReason;
    }
    return (weapon == kRam ? ram : catapult) != 0;
}

// A weapon that cannot be made is ignored and the earlier choice stands.
void CHaizokuSeizouCmdDialog::ChooseWeapon(int weapon)
{
    if ((weapon == kRam || weapon == kCatapult) && CanMake(weapon)) {
        m_weapon = weapon;
    }
}

// Someone who is not a candidate clears the choice to -1 instead of keeping the old one, and that
// disables the OK button.
void CHaizokuSeizouCmdDialog::ChooseOfficer(int person)
{
    m_chosen = std::find(m_candidates, m_candidates + m_candidateCount, person) != m_candidates + m_candidateCount
                   ? person
                   : -1;
}

// The choice is cleared and the cards are built before UpdateControls reads either. The plate is
// drawn into the background before the base class opens the dialog.
void CHaizokuSeizouCmdDialog::Open()
{
    BuildFrame();
    CreateButtons();
    m_chosen = -1;
    CreateList();
    DrawWeaponPlate();
    CStrategyBaseCmdDialog2::Open();
    UpdateControls();
}

void CHaizokuSeizouCmdDialog::CreateList()
{
    // Ids without a person are left out; nothing is chosen at first.
    m_itemCount = 0;
    // Packs the ids in place. The write position never passes the read position, so no unread id
    // is lost: 12, an id without a person, 30 becomes 12, 30 with a count of 2.
    for (int i = 0; i < m_candidateCount; ++i) {
        CPerson* person = GetPerson(m_candidates[i]);
        if (person == nullptr) {
            continue;
        }
        m_candidates[m_itemCount] = m_candidates[i];
        InitPickItem(m_items[m_itemCount]);
        m_items[m_itemCount].object = person;
        m_items[m_itemCount].enabled = 1;
        ++m_itemCount;
    }
    // Both counts must agree, because the pick's result, the cards and TakeListSelection share one
    // index.
    m_candidateCount = m_itemCount;
    if (m_list != nullptr || m_itemCount == 0) {
        return;
    }
    const CHouse* house = GetHouse(m_slot);
    const CHouseDesign* design = house != nullptr ? house->GetDesign() : nullptr;
    const ImageListColumnSpec ability = FacilityAbilityColumns(design);
    const ImageListColumnSpec skills = FacilitySkillColumns(design);
    m_list =
        MakeOfficerImageList(*this, kListAt, m_itemCount, kCandidateCap, m_items, 1, kListCards, 0, &ability, &skills);
}

// The plate frame round the weapon choice, drawn into the dialog's picture behind it.
void CHaizokuSeizouCmdDialog::DrawWeaponPlate()
{
    const Rect& r = kWeaponGroupRect;
    // The group's place is relative to the dialog, so the dialog's origin is added. The frame
    // reaches 4 pixels past the group on both sides: it starts at 129 - 4 = 125 and is 200 + 8 =
    // 208 wide.
    DrawPlateFrame(m_backgroundSurface, 1, Rect{m_dialogRect.x + r.x - 4, m_dialogRect.y + r.y, r.w + 8, r.h});
}

void CHaizokuSeizouCmdDialog::TakeListSelection()
{
    m_chosen = -1;
    for (int i = 0; i < m_itemCount; ++i) {
        if (m_items[i].selected != 0) {
            m_chosen = m_candidates[i];
            break;
        }
    }
}

void CHaizokuSeizouCmdDialog::CreateButtons()
{
    CStrategyBaseCmdDialog2::CreateButtons();
    // The pick button stands for the whole set: once it exists, a second call adds nothing.
    if (m_contentView == nullptr || m_selectButton != nullptr) {
        return;
    }
    ovgl::IMemoryAllocator* allocator = m_setup.allocator;
    const uint32_t priority = m_setup.priority + 4;
    const CHeldButtonImageSets held;
    // The two weapons are one choice; their choice pictures live in sets 10 to 21.
    HoldImageSets10To21(1);
    m_weaponGroup = MakeButtonGroup(allocator, priority, m_contentView, kWeaponGroupRect, 2);
    for (int w = 0; w < 2; ++w) {
        m_weaponButtons[w] =
            AddGroupTextButton(m_weaponGroup, allocator, w == kRam ? kRamId : kCatapultId, priority + 1,
                               Rect{100 * w, 0, 100, 36}, kWeaponNames[w], kWeaponButtonGroups[w]);
    }
    // Pairs with the hold before the group was made; a return added between the two would leave
    // the sets held.
    HoldImageSets10To21(0);
    m_selectButton =
        MakePictureButton(allocator, kSelectId, priority, m_contentView, Rect{936, 86, 64, 36}, kSelectButtonImages);
    // One rectangle for each entry of kViewLabels, in the same order. The first view never gets a
    // value, since the weapon buttons lie beside its label.
    const Rect rects[kViewCount] = {{24, 40, 130, 36}, {334, 40, 290, 36}, {614, 40, 190, 36},
                                    {24, 86, 250, 36}, {274, 86, 330, 36}, {604, 86, 150, 36}};
    for (int n = 0; n < kViewCount; ++n) {
        CParamView2* view = MakeView<CParamView2>(allocator);
        if (view == nullptr) {
            continue;
        }
        view->Create(rects[n], allocator, m_setup.idBase + 0x200 + n, priority, ViewStyleForWidth(rects[n].w, true),
                     m_contentView);
        view->SetLabelText(kViewLabels[n]);
        view->m_parent = nullptr;
        m_contentView->AddChild(view);
        m_views[n] = view;
    }
}

// The weapon buttons go before the group that holds them, and everything here goes before the base
// class clears its own part. The loops take references so that the helper works on the members
// themselves and not on copies.
void CHaizokuSeizouCmdDialog::DestroyButtons()
{
    FreeChild(m_contentView, m_list, m_setup.allocator);
    for (CQorvuStrNarButton*& button : m_weaponButtons) {
        FreeGroupMember(m_weaponGroup, button, m_setup.allocator);
    }
    FreeChild(m_contentView, m_weaponGroup, m_setup.allocator);
    FreeChild(m_contentView, m_selectButton, m_setup.allocator);
    for (CParamView2*& view : m_views) {
        FreeChild(m_contentView, view, m_setup.allocator);
    }
    CStrategyBaseCmdDialog2::DestroyButtons();
}

int CHaizokuSeizouCmdDialog::AttachSprites()
{
    ReinsertChild(m_contentView);
    return CStrategyBaseCmdDialog2::AttachSprites();
}

int CHaizokuSeizouCmdDialog::DetachSprites()
{
    DestroyButtons();
    return CStrategyBaseCmdDialog2::DetachSprites();
}

void CHaizokuSeizouCmdDialog::SetVisible(int flag)
{
    CStrategyBaseCmdDialog2::SetVisible(flag);
}

// Skips any control that was not made. With no officer chosen, the name and intelligence fields
// are blanked and OK is disabled, while cost, gold left and months are still shown.
void CHaizokuSeizouCmdDialog::UpdateControls()
{
    const CPerson* officer = GetPerson(m_chosen);
    if (m_views[1] != nullptr) {
        m_views[1]->SetValueText(FormatScratchString(GetScratchRing(), "%s:%d %s:%d", kWeaponNames[0], Cost(kRam),
                                                     kWeaponNames[1], Cost(kCatapult)));
    }
    if (m_views[2] != nullptr) {
        m_views[2]->SetValueInt(GoldLeft());
    }
    if (m_views[3] != nullptr) {
        m_views[3]->SetValueText(officer != nullptr ? officer->GetFullName() : "");
    }
    if (m_views[4] != nullptr) {
        // The intelligence is followed by adjust parameter 309, the value from which the months
        // get shorter, as the text itself says.
        m_views[4]->SetValueText(officer != nullptr ? FormatScratchString(GetScratchRing(), "%3u ※%d以上期間短縮",
                                                                          unsigned(officer->GetIntelligence()),
                                                                          GetAdjustParamValue(kParamShortening))
                                                    : "");
    }
    if (m_views[5] != nullptr) {
        m_views[5]->SetValueInt(Months(m_weapon));
    }
    for (int w = 0; w < 2; ++w) {
        CQorvuStrNarButton* button = m_weaponButtons[w];
        if (button == nullptr) {
            continue;
        }
        // Here w is both the button's index and the weapon, which works because kRam is 0 and
        // kCatapult is 1.
        int refusal = -1;
        const bool can = CanMake(w, &refusal);
        const char* narration = "";
        if (!can) {
            narration = refusal == 1 ? CCommandMessage(kMessageTechnologyLow).Technology(0, kTechnologySiege).GetText()
                        : refusal == 2 ? CCommandMessage(kMessageShortOfGold).GetText()
                                       : CCommandMessage(kMessageCannotMake).Text(0, kWeaponNames[w]).GetText();
        }
        EnableWithNarration(button, can, FormatScratchString(GetScratchRing(), "%s", narration));
    }
    ShowGroupChoice(m_weaponGroup, m_weaponButtons[m_weapon == kRam ? 0 : 1]);
    if (m_selectButton != nullptr) {
        m_selectButton->SetEnabled(m_candidateCount > 0 ? 1 : 0);
    }
    // OK depends on the officer alone. A weapon that cannot be made is caught in EndOk.
    if (CQorvuNarButton* ok = m_buttons[kButtonFirst]; ok != nullptr) {
        ok->SetEnabled(officer != nullptr ? 1 : 0);
        ok->SetDisabledNarration(MessageNarration(kMessageNoneChosen));
    }
}

// Offers the same candidates in the separate pick window with the current choice marked. The
// result is carried into the cards' selected flags, and OnEvent then takes m_chosen from the
// cards, just as after a click on a card.
void CHaizokuSeizouCmdDialog::RunPick()
{
    if (m_candidateCount == 0) {
        return;
    }
    for (int i = 0; i < m_candidateCount; ++i) {
        s_pickObjects[i] = GetPerson(m_candidates[i]);
        s_pickEnabled[i] = s_pickObjects[i] != nullptr ? 1 : 0;
        s_pickSelected[i] = m_candidates[i] == m_chosen ? 1 : 0;
    }
    // The workshop's work goes by its design's ability: that figure leads the list.
    const CHouse* house = GetHouse(m_slot);
    const CHouseDesign* design = house != nullptr ? house->GetDesign() : nullptr;
    SetOfficerPickPage(GetOfficerPageForAbility(design != nullptr ? design->GetAbilityKind() : -1));
    const int32_t chosen = RunCommandPick(this, 0, kCommandPickOfficers, s_pickObjects, s_pickEnabled, s_pickSelected,
                                          m_candidateCount, 1);
    // A cancelled pick leaves the cards and the choice alone.
    if (chosen < 0 || chosen >= m_candidateCount) {
        return;
    }
    // The pick's choice becomes the list's: the card of the one chosen selected, the others not.
    for (int i = 0; i < m_itemCount; ++i) {
        m_items[i].selected = i == chosen ? 1 : 0;
    }
    if (m_list != nullptr) {
        m_list->RefreshButtons();
    }
    if (m_itemCount == 0) {
        ChooseOfficer(m_candidates[chosen]); // no list was made: the pick chooses directly
    }
}

void CHaizokuSeizouCmdDialog::OnEvent(ViewEvent& event)
{
    if (event.code == kEventClick && (event.id == kRamId || event.id == kCatapultId || event.id == kSelectId)) {
        if (event.id == kSelectId) {
            RunPick();
        } else {
            ChooseWeapon(event.id == kRamId ? kRam : kCatapult);
        }
        // Weapon clicks pass through here as well; rereading the unchanged cards gives the same
        // officer again.
        if (m_itemCount > 0) {
            TakeListSelection();
        }
        UpdateControls();
        return;
    }
    // Which card was hit does not matter, because the selected flags are all read again.
    if (event.code == kEventClick && event.id >= kImageListButtonId &&
        event.id < kImageListButtonId + kImageListMaxButtons) {
        TakeListSelection(); // the list has turned the clicked card on or off
        UpdateControls();
        return;
    }
    CStrategyBaseCmdDialog2::OnEvent(event);
}

void CHaizokuSeizouCmdDialog::EndOk()
{
    // Returning early keeps the dialog open with the choices intact.
    if (GetPerson(m_chosen) == nullptr || !CanMake(m_weapon)) {
        return;
    }
    // Leaving the posted officer at his work needs no question. With someone else up to two can
    // follow, one for each officer on long work, and a single no stops the order.
    if (m_chosen != m_posted) {
        char text[128] = {};
        // Taking someone off work of months is asked first, for the posted officer and the new one.
        if (m_postedRecord != nullptr && IsLongWorkCommandType(m_postedRecord->GetType()) &&
            AskYesNo(MakeWorkInProgressText(m_posted, text, m_postedRecord)) == 0) {
            return;
        }
        const CActionUnit* busy = GetPerson(m_chosen)->GetActionUnit();
        text[0] = '\0';
        if (busy != nullptr && IsLongWorkCommandType(busy->GetType()) &&
            AskYesNo(MakeWorkInProgressText(m_chosen, text, busy)) == 0) {
            return;
        }
    }
    m_order.house = m_slot;
    m_order.officer = m_chosen;
    m_order.weaponKind = m_weapon == kRam ? kWeaponRam : kWeaponCatapult;
    m_order.posted = m_postedRecord;
    m_order.notify = 1;
    CStrategyBaseCmdDialog2::EndOk();
}

int RunSeizou(CView* owner, ovgl::IMemoryAllocator* allocator, int slot)
{
    if (GetHouse(slot) == nullptr) {
        LogLine(FormatScratchString(GetScratchRing(), "manufacture: no facility slot %d\n", slot));
        return 0;
    }
    auto dialog = std::make_unique<CHaizokuSeizouCmdDialog>();
    DialogSetup setup;
    InitDialogSetup(&setup);
    setup.allocator = allocator != nullptr ? allocator : ovgl::GetRootAllocator();
    setup.width = 1024;
    setup.height = 320;
    setup.dialogId = 0;
    dialog->m_button1Kind = 7;
    dialog->Setup(setup);
    dialog->m_dialogOptions = CQorvuDialog::kFirstButton | CQorvuDialog::kSecondButton;
    // Init belongs after Setup and before DoModalOver, which opens the dialog on the data Init
    // gathered.
    dialog->Init(slot);
    dialog->m_helpTopic = kHelpTopic;
    const int result = dialog->DoModalOver(owner);
    dialog->DestroyButtons();
    // Only 1 means confirmed. The order is copied out while the dialog still exists and is issued
    // after its controls are gone.
    if (result != 1) {
        return 0;
    }
    SeizouOrder order;
    dialog->GetOrder(&order);
    IssueSeizou(order);
    return 1;
}
