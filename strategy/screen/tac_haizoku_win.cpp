#include "strategy/screen/tac_haizoku_win.h"

#include <algorithm>

#include "platform/err_log_file.h"
#include "platform/text_format.h"
#include "strategy/ai/strategy_algo_manager.h"
#include "strategy/commands/facility_commands.h"
#include "strategy/screen/city_screen_layout.h"
#include "strategy/screen/facility_forecast.h"
#include "ui/text/text_area.h"
#include "ui/ui_hooks.h"
#include "ui/view/view_objects.h"
#include "ui/widget/str_button.h"
#include "world/adjust_param.h"
#include "world/city.h"
#include "world/district.h"
#include "world/force.h"
#include "world/house.h"
#include "world/person.h"
#include "world/person_tables.h"
#include "world/rules/city_distance.h"
#include "world/rules/recruitment.h"

namespace {

constexpr int kSoundClose = 3;
constexpr int kStyleLabel = 20;
constexpr int kStyleValue = 21;
constexpr int kStyleWorse = 22;
constexpr int kStyleBetter = 23;
constexpr int kStyleSkill = 8;
constexpr int kKindFame = 7;

constexpr const char* kSortCaptions[4] = {"統率", "武力", "知力", "政治"};

const char* YieldTitle(int kind)
{
    switch (kind) {
    case 0:
        return "金収入";
    case 1:
        return "兵糧収入";
    case 2:
        return "募兵量";
    case 7:
        return "名声上昇量";
    default:
        return "";
    }
}

} // namespace

CTacHaizokuWin::CTacHaizokuWin() = default;

int CTacHaizokuWin::Create(CCity* city, CView* parent, CHouse* facility, ovgl::IMemoryAllocator* allocator,
                           ovgl::IMemoryAllocator* heap)
{
    m_city = city;
    m_facility = facility;
    m_heap = heap;
    const int32_t w = ScreenWidth();
    const int32_t h = ScreenHeight();
    BuildFrame(parent, Rect{(w - kWidth) / 2, h - 148, kWidth, kHeight}, allocator);
    MakeControl(kClose, Rect{899, 89, 76, 56}, "閉じる");
    MakeControl(kAutoAssign, Rect{879, 11, 110, 36}, "自動配属");
    MakeControl(kOfficerList, Rect{1001, 11, 64, 36}, "一覧");
    MakeControl(kHelp, Rect{990, 95, 80, 60}, "ヘルプ");
    MakeControl(kSort, Rect{940, 52, 130, 36}, "関連");
    MakeControl(kPageBack, Rect{29, 127, 80, 26}, "前へ");
    MakeControl(kPageOn, Rect{781, 127, 80, 26}, "次へ");
    MakeCards(Rect{29, 7, 832, 118});
    m_sortType = -1;
    CollectCandidates();
    SortCandidates(-1, 1);
    m_postedOfficer = m_chosenOfficer = facility != nullptr ? facility->GetPostedPersonId() : -1;
    SelectOnly(m_postedOfficer);
    Rect panel;
    GetOfficerPanelRect(&panel);
    BuildPanel(panel);
    DrawDetailPanel(city, facility, m_postedOfficer);
    m_running = 1;
    m_apply = 0;
    RefillCards();
    SetVisible(1);
    return 1;
}

void CTacHaizokuWin::CollectCandidates()
{
    // The table holds 1300: a city with more officers at hand shows the first 1300.
    m_candidateCount = m_city != nullptr ? CollectCityAvailablePersonsUpTo(m_city->GetIndex(), m_candidateIds,
                                                                           kCandidateCapacity, 0, 0)
                                         : 0;
    // A posted officer works at the facility and is not at hand; he keeps his card.
    const int posted = m_facility != nullptr ? m_facility->GetPostedPersonId() : -1;
    if (posted != -1 && m_candidateCount < kCandidateCapacity &&
        std::find(m_candidateIds, m_candidateIds + m_candidateCount, posted) == m_candidateIds + m_candidateCount &&
        GetPerson(posted) != nullptr) {
        m_candidateIds[m_candidateCount++] = posted;
    }
    std::fill(std::begin(m_selected), std::end(m_selected), false);
    m_firstCard = 0;
}

void CTacHaizokuWin::SortCandidates(int abilityType, int pin)
{
    if (m_facility == nullptr || m_candidateCount == 0) {
        return;
    }
    const CHouseDesign* design = m_facility->GetDesign();
    const int type = abilityType != -1 ? abilityType : (design != nullptr ? design->GetAbilityKind() : -1);
    SortHaizokuCandidates(pin != 0 ? m_facility->GetPostedPersonId() : -1, m_candidateIds, type, m_candidateCount,
                          design);
}

void CTacHaizokuWin::SelectOnly(int personId)
{
    for (int i = 0; i < m_candidateCount; ++i) {
        m_selected[i] = personId != -1 && m_candidateIds[i] == personId;
    }
}

void CTacHaizokuWin::RefillCards()
{
    const CHouseDesign* design = m_facility != nullptr ? m_facility->GetDesign() : nullptr;
    for (int k = 0; k < kCityWindowCards; ++k) {
        CQorvuStrNarButton* card = m_cards[k];
        if (card == nullptr) {
            continue;
        }
        const int item = m_firstCard + k;
        const CPerson* p = item < m_candidateCount ? GetPerson(m_candidateIds[item]) : nullptr;
        if (p == nullptr) {
            card->SetText("", nullptr, 2);
            card->SetEnabled(0);
            continue;
        }
        char caption[96];
        FormatTextBounded(caption, int(sizeof(caption)), "%s%s %d", m_selected[item] ? "●" : "", p->GetFullName(),
                          GetDesignAbility(p, design));
        card->SetText(caption, nullptr, 2);
        card->SetEnabled(1);
    }
    if (m_controls[kPageBack] != nullptr) {
        m_controls[kPageBack]->SetEnabled(m_firstCard > 0 ? 1 : 0);
    }
    if (m_controls[kPageOn] != nullptr) {
        m_controls[kPageOn]->SetEnabled(m_firstCard + kCityWindowCards < m_candidateCount ? 1 : 0);
    }
}

void CTacHaizokuWin::Retarget(CHouse* facility)
{
    m_apply = 0;
    m_running = 1;
    m_facility = facility;
    m_postedOfficer = m_chosenOfficer = facility != nullptr ? facility->GetPostedPersonId() : -1;
    DrawDetailPanel(m_city, facility, m_postedOfficer);
    // The list is rebuilt to the new count: ids left over from the last facility would name persons
    // who are no longer at hand.
    CollectCandidates();
    if (facility != nullptr && facility->GetDesign() != nullptr) {
        SortCandidates(-1, 1);
    }
    m_sortType = -1;
    if (m_controls[kSort] != nullptr) {
        m_controls[kSort]->SetText("関連", nullptr, 2);
    }
    SelectOnly(m_chosenOfficer);
    RefillCards();
}

void CTacHaizokuWin::Reload()
{
    m_apply = 0;
    m_running = 1;
    m_postedOfficer = m_chosenOfficer = m_facility != nullptr ? m_facility->GetPostedPersonId() : -1;
    DrawDetailPanel(m_city, m_facility, m_postedOfficer);
    SelectOnly(m_chosenOfficer);
    RefillCards();
}

void CTacHaizokuWin::TakeListSelection()
{
    const int previous = m_chosenOfficer;
    m_chosenOfficer = -1;
    for (int i = 0; i < m_candidateCount; ++i) {
        if (m_selected[i] && GetPerson(m_candidateIds[i]) != nullptr) {
            m_chosenOfficer = m_candidateIds[i];
            break;
        }
    }
    if (m_chosenOfficer == previous) {
        return;
    }
    if (m_chosenOfficer == -1) {
        m_chosenOfficer = previous; // the click took the selection away: the city screen vacates the post
    }
    m_running = 0;
    m_apply = 1;
}

void CTacHaizokuWin::ClickCard(int item)
{
    if (item < 0 || item >= m_candidateCount) {
        return;
    }
    const bool was = m_selected[item];
    SelectOnly(-1);
    m_selected[item] = !was;
    TakeListSelection();
    RefillCards();
}

void CTacHaizokuWin::AutoAssign()
{
    if (HasStrategyAlgoManager() && m_city != nullptr) {
        AutoHaizokuCityWithManager(m_city->GetIndex());
    }
    m_running = 0;
    m_apply = 1;
    m_chosenOfficer = -1;
    SelectOnly(m_facility != nullptr ? m_facility->GetPostedPersonId() : -1);
    RefillCards();
}

void CTacHaizokuWin::OnEvent(ViewEvent& event)
{
    const int card = GetControlIndex(kCityWindowCardDialogId, uint32_t(event.id));
    const int item = card >= 0 && card < kCityWindowCards ? m_firstCard + card : -1;
    const int person = item >= 0 && item < m_candidateCount ? m_candidateIds[item] : -1;
    if (event.code == kEventMouseEnter && person != -1 && GetPerson(person) != nullptr) {
        if (person != m_previewedOfficer) {
            DrawDetailPanel(m_city, m_facility, person);
            m_previewedOfficer = person;
        }
        return;
    }
    if (event.code == kEventMouseLeave && item != -1) {
        m_previewedOfficer = -1;
        return;
    }
    if (event.code != kEventClick) {
        return;
    }
    if (item != -1) {
        ClickCard(item);
        return;
    }
    switch (GetControlIndex(kCityWindowDialogId, uint32_t(event.id))) {
    case kClose:
        m_chosenOfficer = -1;
        GetUiHooks().playSoundById(kSoundClose);
        m_running = 0;
        m_apply = 0;
        break;
    case kAutoAssign:
        AutoAssign();
        break;
    case kSort:
        // Each click takes the next ability; the posted officer is no longer pinned.
        m_sortType = (m_sortType + 1) % 4;
        SortCandidates(m_sortType, 0);
        if (m_controls[kSort] != nullptr) {
            m_controls[kSort]->SetText(kSortCaptions[m_sortType], nullptr, 2);
        }
        m_firstCard = 0;
        RefillCards();
        break;
    case kPageBack:
        m_firstCard = std::max(0, m_firstCard - kCityWindowCards);
        RefillCards();
        break;
    case kPageOn:
        if (m_firstCard + kCityWindowCards < m_candidateCount) {
            m_firstCard += kCityWindowCards;
        }
        RefillCards();
        break;
    case kOfficerList:
    case kHelp:
        LogLine("officer window: the officer list and the help are not reached from here yet\n");
        break;
    default:
        break;
    }
}

void CTacHaizokuWin::OnRButtonUp(const InputMessage&)
{
    m_chosenOfficer = -1;
    GetUiHooks().playSoundById(kSoundClose);
    m_running = 0;
}

int CTacHaizokuWin::AttachSprites()
{
    LinkPanel();
    return CView::AttachSprites();
}

void CTacHaizokuWin::SetVisible(int flag)
{
    SetAllVisible(flag);
}

void CTacHaizokuWin::ReleaseSprite()
{
    ReleaseWindow();
    m_facility = nullptr;
    m_candidateCount = 0;
    m_heap = nullptr;
    m_allocator = nullptr;
}

void CTacHaizokuWin::DrawDetailPanel(CCity* city, CHouse* facility, int previewedId)
{
    const CDistrict* district = city != nullptr ? city->GetDistrict() : nullptr;
    const CForce* force = city != nullptr ? city->GetForce() : nullptr;
    if (district == nullptr || force == nullptr || facility == nullptr || facility->GetDesign() == nullptr) {
        return;
    }
    CTextArea area;
    if (!BeginPanel(area)) {
        return;
    }
    const Rect& p = m_panelRect;
    DrawPanelLabel(area, p, Rect{11, 27, 40, 20}, kStyleLabel, "名声", 0);
    DrawPanelNumber(area, p, Rect{92, 27, 80, 20}, kStyleValue, "%8u", force->GetFame(), 0);
    DrawPanelLabel(area, p, Rect{11, 52, 40, 20}, kStyleLabel, "金", 0);
    DrawPanelNumber(area, p, Rect{92, 52, 80, 20}, kStyleValue, "%8u", force->GetGold(), 0);
    DrawPanelLabel(area, p, Rect{11, 77, 40, 20}, kStyleLabel, "兵糧", 0);
    DrawPanelNumber(area, p, Rect{92, 77, 80, 20}, kStyleValue, "%8u", force->GetFood(), 0);
    DrawPanelLabel(area, p, Rect{11, 102, 40, 20}, kStyleLabel, "兵力", 0);
    DrawPanelNumber(area, p, Rect{92, 102, 80, 20}, kStyleValue, "%8u", city->GetTroops(), 0);
    DrawPanelLabel(area, p, Rect{11, 132, 60, 20}, kStyleLabel, facility->GetName(), 0);
    DrawPanelNumber(area, p, Rect{142, 132, 30, 20}, kStyleValue, "Lv%u", facility->GetLevel(), 0);
    const int kind = facility->GetKind();
    DrawPanelLabel(area, p, Rect{42, 172, 100, 20}, kStyleLabel, YieldTitle(kind), 1);
    DrawPanelLabel(area, p, Rect{17, 202, 60, 20}, kStyleLabel, "配属前", 0);
    DrawPanelLabel(area, p, Rect{17, 232, 60, 20}, kStyleLabel, "配属後", 0);

    const OfficerYield before = CalcOfficerYield(facility, facility->GetPostedPerson());
    const OfficerYield after = CalcOfficerYield(facility, GetPerson(previewedId));
    const int style =
        after.value < before.value ? kStyleWorse : (after.value > before.value ? kStyleBetter : kStyleValue);
    const Rect rows[2] = {{87, 202, 80, 20}, {87, 232, 80, 20}};
    const OfficerYield* values[2] = {&before, &after};
    for (int r = 0; r < 2; ++r) {
        const OfficerYield& y = *values[r];
        const int rowStyle = r == 0 ? kStyleValue : style;
        if (kind == kKindFame) {
            ApplyTextStyle(y.heldFame < 0 ? kStyleValue : rowStyle, &area);
            if (y.heldFame < 0) {
                area.DrawFormatAnchored(p.x + rows[r].x + rows[r].w, 1, p.y + rows[r].y, "0");
            } else {
                area.DrawFormatAnchored(p.x + rows[r].x + rows[r].w, 1, p.y + rows[r].y, "%d/月 +%2d",
                                        std::max(y.value, 0), y.heldFame);
            }
        } else {
            DrawPanelNumber(area, p, rows[r], rowStyle, "%8d", std::max(y.value, 0), 0);
        }
    }
    const CHouseDesign* design = facility->GetDesign();
    for (int j = 0; j < 2; ++j) {
        const CSkill* skill = GetSkillTable()->GetSkill(design->GetSkill(j));
        if (design->GetSkill(j) != -1 && skill != nullptr) {
            DrawPanelLabel(area, p, Rect{20, 284 + 50 * j, 48, 28}, kStyleSkill, skill->GetName(), 0);
        }
    }
}
