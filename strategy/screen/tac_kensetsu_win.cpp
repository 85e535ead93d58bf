#include "strategy/screen/tac_kensetsu_win.h"

#include <algorithm>

#include "info/help_dialog.h"
#include "info/image_list_types.h"
#include "platform/text_format.h"
#include "strategy/commands/dialog_controls.h"
#include "strategy/commands/facility_commands.h"
#include "strategy/screen/city_screen_layout.h"
#include "strategy/screen/facility_forecast.h"
#include "ui/draw/draw_utils.h"
#include "ui/image/image_set_cache.h"
#include "ui/text/text_area.h"
#include "ui/ui_hooks.h"
#include "ui/view/view_objects.h"
#include "ui/widget/str_button.h"
#include "world/city.h"
#include "world/district.h"
#include "world/force.h"
#include "world/game_data.h"
#include "world/house.h"
#include "world/reference_tables.h"
#include "world/rules/city_distance.h"

namespace {

constexpr int kSoundClose = 3;
constexpr int kStyleLabel = 20;
constexpr int kStyleValue = 21;
constexpr int kTopLevel = 5;
constexpr int kHelpTopic = 359;
constexpr int kPanelSet = 107, kPanelPicture = 1595;
// The city types' icons by type number (image set 0, which the city screen holds).
constexpr int kCityTypeIcons[5] = {166, 168, 169, 167, 165};
constexpr uint32_t kDesignListPriority = 2158;
constexpr int kDesignBalloon = 18;
// The cards show the name and the build cost.
constexpr ImageListColumnSpec kDesignColumns{0, 2};
constexpr ImageListColumnSpec kNoColumns{-1, -1};
// The cards show the kinds in this order.
constexpr int kCardKinds[kCityWindowCards] = {0, 1, 2, 7, 4, 3, 6, 5};

bool IsUnderConstruction(const CHouse* h)
{
    return h != nullptr && !h->IsEmpty() && h->GetState() == 0;
}

bool IsFinished(const CHouse* h)
{
    return h != nullptr && !h->IsEmpty() && h->GetState() == 1;
}

} // namespace

CTacKensetsuWin::CTacKensetsuWin() = default;

int CTacKensetsuWin::SlotDesign() const
{
    return m_facility != nullptr && !m_facility->IsEmpty() ? m_facility->GetDesignIndex() : -1;
}

int CTacKensetsuWin::Create(CHouse* facility, CCity* city, CView* parent, ovgl::IMemoryAllocator* allocator)
{
    m_facility = facility;
    m_city = city;
    if (city == nullptr || city->GetForce() == nullptr || city->GetDistrict() == nullptr) {
        return 0;
    }
    const int32_t w = ScreenWidth();
    const int32_t h = ScreenHeight();
    BuildFrame(parent, Rect{(w - kWidth) / 2, h - 122, kWidth, kHeight}, allocator);
    MakeControl(kClose, Rect{926, 67, 76, 56}, "閉じる");
    MakeControl(kHelp, Rect{1007, 72, 80, 60}, "ヘルプ");
    MakeControl(kUpgrade, Rect{20, 12, 120, 88}, "");
    MakeControl(kCancelConstruction, Rect{20, 12, 120, 88}, "");
    RefillDesigns();
    void* block = m_allocator != nullptr
                      ? m_allocator->AllocAligned(sizeof(CHouseDesignImageListCtrl), alignof(CHouseDesignImageListCtrl),
                                                  &ovgl::kProgramRecord)
                      : nullptr;
    if (block != nullptr) {
        m_designList =
            new (block) CHouseDesignImageListCtrl(kDesignListPriority, FieldPoint{151, 6}, kCityWindowCards,
                                                  m_designItems, kDesignColumns, kNoColumns, this, m_allocator);
        AddChild(m_designList);
        m_designList->SetButtonsRefObject(city->GetForce());
        m_designList->SetButtonsBalloonData(city); // the design balloon's output is the city's
        m_designList->HideOwnSprite();
        m_designList->SetButtonsBalloonKind(kDesignBalloon);
        m_designList->RefreshButtons();
    }
    m_currentDesign = m_chosenDesign = SlotDesign();
    m_previewedDesign = -1;
    m_upgradeRequest = m_cancelRequest = 0;
    RefillDesigns();
    Rect panel;
    GetConstructionPanelRect(&panel);
    BuildPanel(panel);
    DrawDetailPanel(facility, city, SlotDesign());
    m_running = 1;
    m_apply = 0;
    SetVisible(1);
    UpdateActionButtons();
    return 1;
}

void CTacKensetsuWin::RefillDesigns()
{
    const CForce* force = m_city != nullptr ? m_city->GetForce() : nullptr;
    const CDistrict* district = m_city != nullptr ? m_city->GetDistrict() : nullptr;
    const int slotKind = m_facility != nullptr ? m_facility->GetKind() : -1;
    for (int i = 0; i < kCityWindowCards; ++i) {
        const CHouseDesign* design = GetLevelOneHouseDesign(kCardKinds[i]);
        m_cardDesigns[i] = design != nullptr ? GetSeriesFirstDesign(kCardKinds[i]) : -1;
        bool enabled = false;
        if (design != nullptr && district != nullptr) {
            const bool ownKind = design->GetKind() == slotKind;
            enabled = CHouseDesign::GetBuildCost(force, design) <= district->GetGold() || ownKind;
            if (ownKind && (IsUnderConstruction(m_facility) || IsFinished(m_facility))) {
                enabled = false;
            }
        }
        m_cardEnabled[i] = enabled;
        m_designItems[i].object = const_cast<CHouseDesign*>(design);
        m_designItems[i].enabled = enabled ? 1 : 0;
    }
    if (m_designList != nullptr) {
        m_designList->RefreshButtons();
    }
}

void CTacKensetsuWin::DrawActionButtons()
{
    const CHouseDesign* design = m_facility != nullptr ? m_facility->GetDesign() : nullptr;
    if (design == nullptr) {
        return;
    }
    char text[96];
    if (CQorvuStrNarButton* upgrade = m_controls[kUpgrade]) {
        if (m_facility->GetMonthsRemaining() > 0) {
            FormatTextBounded(text, int(sizeof(text)), "増築中 中止");
        } else if (GetHouseDesign(m_facility->GetDesignIndex() + 1) != nullptr) {
            FormatTextBounded(text, int(sizeof(text)), "%sLv%d %d", "増築", design->GetLevel() + 1,
                              m_facility->GetUpgradeCost());
        } else {
            FormatTextBounded(text, int(sizeof(text)), "%sLv%d", "増築", design->GetLevel() + 1);
        }
        upgrade->SetText(text, nullptr, 2);
    }
    if (CQorvuStrNarButton* cancel = m_controls[kCancelConstruction]) {
        cancel->SetText("建設中 中止", nullptr, 2);
    }
}

void CTacKensetsuWin::UpdateActionButtons()
{
    for (CQorvuStrNarButton* control : m_controls) {
        if (control != nullptr) {
            control->SetVisible(1);
            control->SetEnabled(1);
            control->SetInputEnabled(1);
        }
    }
    DrawActionButtons();
    if (CQorvuStrNarButton* upgrade = m_controls[kUpgrade]) {
        if (IsFinished(m_facility)) {
            upgrade->SetEnabled(m_facility->GetMonthsRemaining() > 0 || CanUpgradeHouse(m_facility) != 0 ? 1 : 0);
            const int shown = m_facility->GetUpgradeCost() >= 0 && !m_facility->IsMaxLevel() ? 1 : 0;
            upgrade->SetVisible(shown);
            upgrade->SetInputEnabled(shown);
        } else {
            upgrade->SetEnabled(0);
            upgrade->SetVisible(0);
            upgrade->SetInputEnabled(0);
        }
    }
    if (CQorvuStrNarButton* cancel = m_controls[kCancelConstruction]) {
        const int shown = IsUnderConstruction(m_facility) ? 1 : 0;
        cancel->SetVisible(shown);
        cancel->SetEnabled(shown);
        cancel->SetInputEnabled(shown);
    }
}

void CTacKensetsuWin::Retarget(CHouse* facility)
{
    if (m_city == nullptr || m_city->GetForce() == nullptr || m_city->GetDistrict() == nullptr) {
        return;
    }
    m_apply = m_upgradeRequest = m_cancelRequest = 0;
    m_running = 1;
    m_facility = facility;
    m_currentDesign = m_chosenDesign = SlotDesign();
    DrawDetailPanel(facility, m_city, m_currentDesign);
    RefillDesigns();
    UpdateActionButtons();
}

void CTacKensetsuWin::Reload()
{
    m_apply = 0;
    m_running = 1;
    DrawDetailPanel(m_facility, m_city, m_currentDesign);
    UpdateActionButtons();
    RefillDesigns();
}

int CTacKensetsuWin::CardOfEvent(const ViewEvent& event) const
{
    const int index = event.id - kImageListButtonId;
    if (m_designList == nullptr || index < 0 || index >= kImageListMaxButtons) {
        return -1;
    }
    // Enter events name the item already; clicks name the button that shows it.
    if (event.code == kEventMouseEnter) {
        return index;
    }
    return m_designList->GetButton(index) != nullptr ? m_designList->ItemOfButton(index) : -1;
}

void CTacKensetsuWin::OnEvent(ViewEvent& event)
{
    const int card = CardOfEvent(event);
    const bool onCard = card >= 0 && card < kCityWindowCards;
    const int control = GetControlIndex(kCityWindowDialogId, uint32_t(event.id));
    if (event.code == kEventMouseEnter) {
        if (onCard) {
            if (m_cardDesigns[card] != m_previewedDesign) {
                DrawDetailPanel(m_facility, m_city, m_cardDesigns[card]);
                m_previewedDesign = m_cardDesigns[card];
            }
        } else if (control == kUpgrade || control == kCancelConstruction) {
            int d = m_currentDesign;
            const CHouseDesign* design = m_facility != nullptr ? m_facility->GetDesign() : nullptr;
            if (design != nullptr && design->GetLevel() < kTopLevel) {
                d = m_facility->GetDesignIndex() + 1;
            }
            DrawDetailPanel(m_facility, m_city, d);
        } else {
            DrawDetailPanel(m_facility, m_city, m_facility != nullptr ? SlotDesign() : m_currentDesign);
            m_previewedDesign = -1;
        }
        return;
    }
    if (event.code == kEventMouseLeave) {
        if (onCard || control == kUpgrade) {
            DrawDetailPanel(m_facility, m_city, m_facility != nullptr ? SlotDesign() : m_currentDesign);
            m_previewedDesign = -1;
        }
        return;
    }
    if (event.code != kEventClick) {
        return;
    }
    m_chosenDesign = -1;
    if (onCard && m_cardEnabled[card] && m_cardDesigns[card] != -1) {
        m_chosenDesign = m_cardDesigns[card];
    }
    if (m_chosenDesign != -1) {
        m_running = 0;
        m_apply = 1;
        m_upgradeRequest = 0;
        m_cancelRequest = 0;
    }
    switch (control) {
    case kClose:
        m_chosenDesign = -1;
        GetUiHooks().playSoundById(kSoundClose);
        m_running = 0;
        m_apply = 0;
        break;
    case kUpgrade:
        m_chosenDesign = -1;
        m_running = 0;
        m_apply = 1;
        m_upgradeRequest = 1;
        break;
    case kCancelConstruction:
        m_chosenDesign = -1;
        m_running = 0;
        m_apply = 1;
        m_cancelRequest = 1;
        break;
    case kHelp:
        OpenHelpDialog(m_allocator, kHelpTopic, this, 0);
        break;
    default:
        break;
    }
    UpdateActionButtons();
    if (control != kUpgrade) {
        DrawDetailPanel(m_facility, m_city, m_chosenDesign);
    }
}

void CTacKensetsuWin::OnRButtonUp(const InputMessage&)
{
    m_chosenDesign = -1;
    GetUiHooks().playSoundById(kSoundClose);
    m_running = 0;
}

int CTacKensetsuWin::AttachSprites()
{
    LinkPanel();
    return CView::AttachSprites();
}

void CTacKensetsuWin::SetVisible(int flag)
{
    SetAllVisible(flag);
    if (m_designList != nullptr) {
        m_designList->SetVisible(flag);
    }
}

void CTacKensetsuWin::ReleaseSprite()
{
    FreeChild(this, m_designList, m_allocator);
    ReleaseWindow();
    m_facility = nullptr;
    m_allocator = nullptr;
}

void CTacKensetsuWin::DrawDetailPanel(CHouse* facility, CCity* city, int design)
{
    const CForce* force = city != nullptr ? city->GetForce() : nullptr;
    if (force == nullptr || m_panelSurface == nullptr || m_panelRedraw == 0) {
        return;
    }
    CTextArea area;
    if (!BeginPanel(area, kPanelSet, kPanelPicture)) {
        return;
    }
    m_panelDesign = design;
    const Rect& p = m_panelRect;
    DrawPanelLabel(area, p, Rect{23, 31, 40, 20}, kStyleValue, city->GetName(), 1);
    if (const CCityType* type = GetGameData()->GetCityType(city->GetCityType())) {
        ApplyTextStyle(kStyleValue, &area);
        const int number = type->GetNumber();
        Rect icon;
        if (number >= 0 && number < 5 && FindImageRect(kCityTypeIcons[number], &icon) != nullptr) {
            BlitImageToRect(Rect{p.x + 70, p.y + 31, 44, 20}, kCityTypeIcons[number], m_panelSurface, BlitOp::Copy,
                            BlitFilter::None);
        } else {
            area.DrawFormatAt(p.x + 70, p.y + 31, "%s", type->GetName()); // no icon: its name
        }
        DrawPanelText(area, p, Rect{22, 61, 140, 68}, kStyleValue, type->GetDescription());
    }
    DrawPanelLabel(area, p, Rect{11, 139, 40, 20}, kStyleLabel, "名声", 1);
    DrawPanelNumber(area, p, Rect{92, 139, 80, 20}, kStyleValue, "%7u", force->GetFame(), 1);
    DrawPanelLabel(area, p, Rect{11, 164, 40, 20}, kStyleLabel, "金", 1);
    DrawPanelNumber(area, p, Rect{92, 164, 80, 20}, kStyleValue, "%7u", force->GetGold(), 1);
    DrawPanelLabel(area, p, Rect{11, 189, 40, 20}, kStyleLabel, "兵糧", 1);
    DrawPanelNumber(area, p, Rect{92, 189, 80, 20}, kStyleValue, "%7u", force->GetFood(), 1);
    DrawPanelLabel(area, p, Rect{11, 214, 40, 20}, kStyleLabel, "兵力", 1);
    DrawPanelNumber(area, p, Rect{92, 214, 80, 20}, kStyleValue, "%7u", city->GetTroops(), 1);
    DrawPanelLabel(area, p, Rect{23, 254, 140, 20}, kStyleLabel, "建設後予想", 1);
    const FacilityForecast forecast = CalcFacilityForecast(facility, city, design);
    DrawPanelLabel(area, p, Rect{11, 284, 80, 20}, kStyleLabel, "名声", 1);
    DrawPanelNumber(area, p, Rect{92, 284, 80, 20}, kStyleValue, "%7u", forecast.fame, 1);
    constexpr const char* kOutputs[3] = {"金収入", "兵糧収入", "募兵量"};
    for (int t = 0; t < 3; ++t) {
        DrawPanelLabel(area, p, Rect{11, 309 + 25 * t, 80, 20}, kStyleLabel, kOutputs[t], 1);
        DrawPanelNumber(area, p, Rect{92, 309 + 25 * t, 80, 20}, kStyleValue, "%7u", forecast.output[t], 1);
    }
}
