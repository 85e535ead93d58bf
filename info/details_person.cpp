#include "info/details_person.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "info/person_columns.h"
#include "ovgl/system.h"
#include "platform/text_format.h"
#include "ui/view/view_event.h"
#include "ui/view/view_objects.h"
#include "ui/widget/str_button.h"
#include "world/person.h"
#include "world/reference_tables.h"

namespace {

constexpr Rect kListRect{32, 42, 116, 320};
constexpr Size kRow{116, 32};
constexpr Rect kRowBar{0, 24, 100, 8};
constexpr int kColReading = 1, kColFirstAbility = 15;

constexpr ParamViewStyle kNameStyle{30, 380, 0, 0, 0, 0, 2};
constexpr ParamViewStyle kText{10, 40, 2, 70, 80, 0, 0};
constexpr ParamViewStyle kFigure{10, 40, 2, 70, 80, 1, 0};
constexpr ParamViewStyle kAbility{10, 40, 2, 70, 30, 1, 0};
constexpr ParamViewStyle kLoyalty{10, 40, 2, 70, 60, 1, 0};
constexpr ParamViewStyle kNote{0, 0, 2, 10, 480, 0, 8};
constexpr ParamViewStyle kTroop{10, 80, 2, 110, 50, 0, 0};
constexpr ParamViewStyle kTroopFigure{10, 80, 2, 110, 50, 1, 0};

const DetailsValueSpec kValues[CDetailsInfoPerson::kValueCount] = {
    {{191, 9, 420, 36}, kNameStyle, -1, nullptr, true},
    {{381, 49, 170, 36}, kText, 69, "勢力"},
    {{381, 79, 170, 36}, kText, 58, "軍団"},
    {{381, 109, 170, 36}, kText, 97, "所属"},
    {{541, 49, 150, 36}, kAbility, 15, "統率", true},
    {{541, 79, 150, 36}, kAbility, 16, "武力", true},
    {{541, 109, 150, 36}, kAbility, 17, "知力", true},
    {{541, 139, 150, 36}, kAbility, 18, "政治", true},
    {{541, 169, 150, 36}, kLoyalty, 56, "忠誠"},
    {{681, 49, 170, 36}, kText, 60, "施設"},
    {{681, 79, 170, 36}, kText, 99, "命令"},
    {{681, 109, 170, 36}, kText, 100, "目標"},
    {{681, 139, 170, 36}, kFigure, 101, "期間"},
    {{841, 49, 170, 36}, kText, 95, "官爵"},
    {{841, 79, 170, 36}, kFigure, 27, "俸禄"},
    {{841, 109, 170, 36}, kText, 98, "待遇"},
    {{841, 139, 170, 36}, kFigure, 57, "仕官"},
    {{841, 169, 170, 36}, kFigure, 65, "年齢"},
    {{501, 219, 500, 36}, kNote, 25, ""},
    {{381, 259, 170, 36}, kTroop, 23, "兵科"},
    {{381, 289, 170, 36}, kTroopFigure, 67, "指揮兵力"},
    {{381, 319, 170, 36}, kTroopFigure, 66, "名品"},
    {{421, 49, 170, 36}, kText, 32, "父親"},
    {{421, 79, 170, 36}, kText, 33, "母親"},
};
constexpr ParamColumnSpec kChangeColumn{100, 40, 1, 0};

// text appended to out (of used bytes) when the whole stays within limit bytes; the new length.
int AppendWithin(char* out, int used, const char* text, int limit)
{
    char cut[64];
    const int room = limit - used;
    if (room <= 0 || text == nullptr) {
        return used;
    }
    CutAndPadText(text, room, cut);
    int n = int(std::strlen(cut));
    while (n > 0 && cut[n - 1] == ' ' && std::strlen(text) < size_t(n)) {
        --n; // the padding is added once, at the end
    }
    std::memcpy(out + used, cut, size_t(n));
    out[used + n] = '\0';
    return used + n;
}

void NameWithCourtesy(const char* name, const char* courtesy, const char* open, const char* close, int width, char* out)
{
    out[0] = '\0';
    int used = AppendWithin(out, 0, name, width);
    if (courtesy != nullptr && courtesy[0] != '\0') {
        used = AppendWithin(out, used, open, width);
        used = AppendWithin(out, used, courtesy, width);
        used = AppendWithin(out, used, close, width);
    }
    char padded[64];
    CutAndPadText(out, width, padded);
    const size_t n = std::min(std::strlen(padded), size_t(width)); // cut between characters already
    std::memcpy(out, padded, n);
    out[n] = '\0';
}

// A column outside the officer table gives no value; the label comes from the view's own table.
const ListColumnDef* PersonColumnOrNone(int column)
{
    return column >= 0 && column < kPersonColumnCount ? GetPersonColumn(column) : nullptr;
}

} // namespace

void FormatPersonNameLine(const char* name, const char* courtesy, const char* reading, const char* courtesyReading,
                          char* out, int outBytes)
{
    char left[64];
    char right[64];
    NameWithCourtesy(name, courtesy, "（", "）", 16, left);
    NameWithCourtesy(reading, courtesyReading, "(", ")", 38, right);
    FormatTextBounded(out, outBytes, "%s  %s", left, right);
}

void CRenderPerson::RenderPage(CImageSprite* page, const ScrollPageRecord& record)
{
    const CPerson* person = static_cast<const CPerson*>(RowObject(record));
    DrawRow(page, record, person != nullptr ? person->GetFullName() : nullptr);
}

CRenderScrollSpriteDIBase* CDetailsInfoPerson::CreateRenderer()
{
    CRenderPerson* renderer = NewViewObject<CRenderPerson>(m_setup.allocator);
    if (renderer != nullptr) {
        renderer->CreateRowSurface(m_setup.allocator, kRow, kRowBar);
    }
    return renderer;
}

void CDetailsInfoPerson::SetCurrentPerson(int personId)
{
    m_personId = personId;
    m_person = personId >= 0 && personId < kPersonCount ? GetPerson(personId) : nullptr;
}

bool CDetailsInfoPerson::SetCurrentObject(CObject* object)
{
    const CPerson* person = static_cast<const CPerson*>(object);
    if (person == nullptr || person->GetId() < 0 || GetPerson(person->GetId()) != person) {
        return false;
    }
    SetCurrentPerson(person->GetId());
    return true;
}

CObject* CDetailsInfoPerson::GetCurrentObject() const
{
    return m_person;
}

void CDetailsInfoPerson::UpdateTreasureButton()
{
    CQorvuStrNarButton* button = m_actions[kItemsAction];
    if (button == nullptr || m_person == nullptr) {
        return;
    }
    bool holds = false;
    for (int i = 0; i < kItemCount && !holds; ++i) {
        const CItem* item = GetItem(i);
        holds = item != nullptr && item->IsValid() && item->GetHolderId() == m_person->GetId();
    }
    if (holds) {
        button->m_flags |= ViewFlags::kEnabled;
    } else {
        button->m_flags &= ~ViewFlags::kEnabled;
    }
    button->Refresh();
}

void CDetailsInfoPerson::DrawCurrentObject()
{
    const CPerson* person = m_person;
    if (person == nullptr) {
        return;
    }
    FillColumnValues(person);
    char line[kValueTextBytes];
    for (int a = 0; a < 4; ++a) {
        const int stored = a == 0   ? person->GetBaseLeadership()
                           : a == 1 ? person->GetBaseWarPower()
                           : a == 2 ? person->GetBaseIntelligence()
                                    : person->GetBasePolitics();
        const int base = stored + person->GetGrowth(a);
        const int current = a == 0   ? person->GetLeadership()
                            : a == 1 ? person->GetWarPower()
                            : a == 2 ? person->GetIntelligence()
                                     : person->GetPolitics();
        std::snprintf(line, sizeof line, "%d", base);
        SetValueText(kFirstPage0 + 3 + a, line);
        if (current > base) {
            std::snprintf(m_changes[a], sizeof m_changes[a], "+%2d", std::min(current - base, 999));
        } else if (current < base) {
            std::snprintf(m_changes[a], sizeof m_changes[a], "-%2d", std::min(base - current, 999));
        } else {
            m_changes[a][0] = '\0';
        }
        if (CParamView2* view = m_values[kFirstPage0 + 3 + a]) {
            view->SetColumnText(0, m_changes[a]);
        }
    }
    const ListColumnDef* reading = PersonColumnOrNone(kColReading);
    FormatPersonNameLine(person->GetFullName(), person->GetCourtesyName(),
                         reading != nullptr && reading->getText != nullptr ? reading->getText(person) : "",
                         person->GetCourtesyNameReading(), line, sizeof line);
    SetValueLabel(kNameLine, line);
    UpdateTreasureButton();
    ShowCurrentPage();
}

void CDetailsInfoPerson::ShowCurrentPage()
{
    CDetailsInfoBase::ShowCurrentPage();
    for (int n = kFirstPage0; n < kValueCount; ++n) {
        if (m_values[n] == nullptr) {
            continue;
        }
        const bool shown = (n < kFirstPage1) == (m_currentPage == 0);
        m_values[n]->SetVisible(shown ? 1 : 0);
        m_values[n]->SetInputEnabled(shown ? 1 : 0);
    }
}

void CDetailsInfoPerson::OnEvent(ViewEvent& event)
{
    const int id = event.id - m_setup.idBase;
    if (event.code == kEventClick && (id == kFirstTab || id == kFirstTab + 1)) {
        SelectPage(id - kFirstTab);
        ShowCurrentPage();
        return;
    }
    CDetailsInfoBase::OnEvent(event);
}

void CDetailsInfoPerson::Open()
{
    BuildFrame();
    CreateButtons();
    BuildValueViews(kValues, kValueCount, &PersonColumnOrNone);
    for (int a = 0; a < 4; ++a) {
        if (m_values[kFirstPage0 + 3 + a] != nullptr) {
            m_values[kFirstPage0 + 3 + a]->CreateColumns(&kChangeColumn, 1);
        }
    }
    static const char* const kTabs[] = {"基本", "列伝"};
    MakePageTabs(kTabs, 2);
    MakeActionButton(kItemsAction, "名品");
    BuildObjectList(kListRect, kRow, m_person);
    CDetailsInfoBase::Open();
    DrawCurrentObject();
}

int CDetailsInfoPerson::DetachSprites()
{
    DestroyObjectList();
    FreeActionButtons();
    FreePageTabs();
    FreeValueViews();
    DestroyButtons();
    return CDetailsInfoBase::DetachSprites();
}

int32_t OpenPersonDetails(ovgl::IMemoryAllocator* allocator, PickItem* items, int count, CView* owner, int personId,
                          int frameStyle, int32_t* cancelled, int32_t* exitAction)
{
    CDetailsInfoPerson dialog;
    return RunDetailsDialog(dialog, allocator, CDetailsInfoPerson::kDialogId, items, count, owner, personId, frameStyle,
                            cancelled, exitAction);
}
