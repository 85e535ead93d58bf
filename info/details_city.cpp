#include "info/details_city.h"

#include <cstdio>
#include <cstring>

#include "info/city_columns.h"
#include "ovgl/system.h"
#include "platform/err_log_file.h"
#include "strategy/commands/dialog_controls.h"
#include "ui/view/view_event.h"
#include "ui/view/view_objects.h"
#include "ui/widget/param_view.h"
#include "ui/widget/str_button.h"
#include "world/city.h"
#include "world/house.h"
#include "world/person.h"
#include "world/rules/command_rules.h"

namespace {

constexpr int kDialogWidth = 1024;
constexpr int kDialogHeight = 372;
constexpr uint32_t kDialogFlags = 0x58000;
constexpr int kBaseControlId = 0x10000;
constexpr Rect kListRect{32, 42, 116, 320};
constexpr Size kRow{116, 32};
constexpr Rect kRowBar{0, 24, 100, 8};

// Column numbers of the city table; -1 for a view whose value the drawing sets itself.
enum CityColumn {
    kColReading = 1,
    kColForce = 2,
    kColGovernor = 3,
    kColCorps = 4,
    kColServing = 5,
    kColCaptive = 7,
    kColFree = 8,
    kColTroops = 11,
    kColWounded = 12,
    kColGold = 15,
    kColFood = 16,
    kColBaseGold = 41,
    kColBaseFood = 42,
};

struct ValueLayout {
    Rect rect;
    ParamViewStyle style;
    int column;        // the label's column (and the value's unless own)
    const char* label; // replaces the column's title
    bool ownValue;     // the drawing writes the value
};
constexpr ParamViewStyle kNameStyle{10, 120, 0, 0, 0, 0, 2};
constexpr ParamViewStyle kText{10, 40, 2, 70, 80, 0, 0};
constexpr ParamViewStyle kFigure{10, 40, 2, 70, 80, 1, 0};
constexpr ParamViewStyle kCount{10, 40, 2, 70, 70, 1, 0};
constexpr ParamViewStyle kWide{10, 40, 2, 70, 190, 1, 0};
constexpr ParamViewStyle kFacility{10, 100, 2, 130, 80, 0, 0};
constexpr ParamViewStyle kIncome{10, 80, 2, 110, 50, 1, 0};
constexpr ParamViewStyle kShare{10, 40, 2, 70, 50, 1, 0};

ValueLayout Layout(int n)
{
    static constexpr ValueLayout kFixed[] = {
        {{191, 9, 140, 36}, kNameStyle, -1, nullptr, true},
        {{331, 9, 170, 36}, kText, kColGovernor, nullptr, false},
        {{321, 49, 170, 36}, kText, kColForce, nullptr, false},
        {{321, 79, 170, 36}, kText, kColCorps, nullptr, false},
        {{321, 109, 170, 36}, kText, 25, nullptr, false},
        {{321, 139, 170, 36}, kFigure, 33, nullptr, false},
        {{481, 49, 160, 36}, kCount, kColServing, nullptr, false},
        {{481, 79, 160, 36}, kCount, kColFree, nullptr, false},
        {{481, 109, 160, 36}, kCount, kColCaptive, nullptr, false},
        {{631, 49, 280, 36}, kWide, kColTroops, nullptr, true},
        {{631, 79, 280, 36}, kWide, kColWounded, nullptr, true},
        {{631, 109, 160, 36}, kFigure, 13, nullptr, false},
        {{631, 139, 160, 36}, kFigure, 14, nullptr, false},
    };
    static constexpr ValueLayout kTail[] = {
        {{631, 179, 180, 36}, kIncome, kColGold, nullptr, false},
        {{671, 209, 140, 36}, kShare, kColBaseGold, "基本", false},
        {{671, 239, 140, 36}, kShare, -1, "施設", true},
        {{631, 269, 180, 36}, kIncome, kColFood, nullptr, false},
        {{671, 299, 140, 36}, kShare, kColBaseFood, "基本", false},
        {{671, 329, 140, 36}, kShare, -1, "施設", true},
    };
    if (n < CDetailsInfoCity::kFirstFacility) {
        return kFixed[n];
    }
    if (n < CDetailsInfoCity::kFirstFacility + kHouseSlotsPerCity) {
        const int k = (n - CDetailsInfoCity::kFirstFacility) % 6;
        const int x = n - CDetailsInfoCity::kFirstFacility < 6 ? 191 : 411;
        return ValueLayout{{x, 179 + 30 * k, 230, 36}, kFacility, -1, "", true};
    }
    return kTail[n - CDetailsInfoCity::kFirstFacility - kHouseSlotsPerCity];
}

int ColumnValue(int column, const CCity* city)
{
    const ListColumnDef* def = GetCityColumn(column);
    return def != nullptr && def->getValue != nullptr ? def->getValue(city) : 0;
}

bool IsLeadByte(unsigned char c)
{
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

// text cut to at most width bytes on a character boundary, padded with blanks to width.
void CutAndPad(const char* text, int width, char* out)
{
    int n = 0;
    for (int i = 0; text != nullptr && text[i] != '\0';) {
        const int step = IsLeadByte(static_cast<unsigned char>(text[i])) && text[i + 1] != '\0' ? 2 : 1;
        if (n + step > width) {
            break;
        }
        for (int k = 0; k < step; ++k) {
            out[n++] = text[i++];
        }
    }
    while (n < width) {
        out[n++] = ' ';
    }
    out[n] = '\0';
}

} // namespace

void FormatCityNameLine(const char* name, const char* reading, char* out, int outBytes)
{
    char cutName[8];
    char cutReading[8];
    CutAndPad(name, 4, cutName);
    CutAndPad(reading, 6, cutReading);
    std::snprintf(out, size_t(outBytes), "%s  %s", cutName, cutReading);
}

void CRenderCity::RenderPage(CImageSprite* page, const ScrollPageRecord& record)
{
    const CCity* city = static_cast<const CCity*>(RowObject(record));
    DrawRow(page, record, city != nullptr ? city->GetName() : nullptr);
}

CDetailsInfoCity::~CDetailsInfoCity()
{
    FreeViews();
}

CRenderScrollSpriteDIBase* CDetailsInfoCity::CreateRenderer()
{
    CRenderCity* renderer = NewViewObject<CRenderCity>(m_setup.allocator);
    if (renderer != nullptr) {
        renderer->CreateRowSurface(m_setup.allocator, kRow, kRowBar);
    }
    return renderer;
}

void CDetailsInfoCity::SetCurrentCity(int cityId)
{
    m_cityId = cityId;
    m_city = GetCity(cityId);
}

bool CDetailsInfoCity::SetCurrentObject(CObject* object)
{
    const CCity* city = static_cast<const CCity*>(object);
    if (city == nullptr || GetCity(city->GetIndex()) != city) {
        return false;
    }
    SetCurrentCity(city->GetIndex());
    return true;
}

CObject* CDetailsInfoCity::GetCurrentObject() const
{
    return m_city;
}

void CDetailsInfoCity::SetLabel(int n, const char* text)
{
    std::snprintf(m_labels[n], kTextBytes, "%s", text != nullptr ? text : "");
    if (m_values[n] != nullptr) {
        m_values[n]->SetLabelText(m_labels[n]);
    }
}

void CDetailsInfoCity::SetValue(int n, const char* text)
{
    std::snprintf(m_texts[n], kTextBytes, "%s", text != nullptr ? text : "");
    if (m_values[n] != nullptr) {
        m_values[n]->SetValueText(m_texts[n]);
    }
}

void CDetailsInfoCity::BuildValueViews()
{
    for (int n = 0; n < kValueCount; ++n) {
        const ValueLayout layout = Layout(n);
        CParamView2* view = NewViewObject<CParamView2>(m_setup.allocator);
        if (view != nullptr && m_contentView != nullptr) {
            view->Create(layout.rect, m_setup.allocator, m_setup.idBase + 1 + n, m_setup.priority + 2, layout.style,
                         m_contentView);
            m_contentView->AddChild(view);
        }
        m_values[n] = view;
        const ListColumnDef* column = layout.column >= 0 ? GetCityColumn(layout.column) : nullptr;
        SetLabel(n, layout.label != nullptr ? layout.label : column != nullptr ? column->title : "");
    }
}

void CDetailsInfoCity::FreeViews()
{
    for (CParamView2*& view : m_values) {
        FreeChild(m_contentView, view, m_setup.allocator);
    }
}

void CDetailsInfoCity::DrawCurrentObject()
{
    const CCity* city = m_city;
    if (city == nullptr) {
        return;
    }
    char line[kTextBytes];
    for (int n = 0; n < kValueCount; ++n) {
        const ValueLayout layout = Layout(n);
        const ListColumnDef* column = layout.column >= 0 ? GetCityColumn(layout.column) : nullptr;
        if (!layout.ownValue && column != nullptr) {
            SetValue(n, column->getText != nullptr ? column->getText(city) : "");
        }
    }
    const ListColumnDef* reading = GetCityColumn(kColReading);
    FormatCityNameLine(city->GetName(), reading->getText != nullptr ? reading->getText(city) : "", line, kTextBytes);
    SetLabel(0, line);

    const int returning = CalcWoundedRecovery(city->GetIndex());
    std::snprintf(line, sizeof line, "%d(+%d/月)", ColumnValue(kColTroops, city), city->GetIncome(2) + returning);
    SetValue(9, line);
    std::snprintf(line, sizeof line, "%d(-%d/月)", ColumnValue(kColWounded, city), returning);
    SetValue(10, line);

    for (int s = 0; s < kHouseSlotsPerCity; ++s) {
        const int n = kFirstFacility + s;
        SetLabel(n, "");
        SetValue(n, "");
        if (s >= city->GetHouseSlotCount()) {
            continue;
        }
        const CHouse* house = GetHouse(city->GetIndex() * kHouseSlotsPerCity + s);
        if (house == nullptr || house->IsEmpty() || house->GetLevel() <= 0) {
            continue;
        }
        std::snprintf(line, sizeof line, "%s Lv%d", house->GetName(), house->GetLevel());
        SetLabel(n, line);
        const CPerson* officer = house->GetPostedPerson();
        SetValue(n, house->GetState() == 0 ? "建設中" : officer != nullptr ? officer->GetFullName() : "");
    }
    std::snprintf(line, sizeof line, "%d", ColumnValue(kColGold, city) - ColumnValue(kColBaseGold, city));
    SetValue(27, line);
    std::snprintf(line, sizeof line, "%d", ColumnValue(kColFood, city) - ColumnValue(kColBaseFood, city));
    SetValue(30, line);

    if (CQorvuStrNarButton* officers = m_actions[kOfficersAction]) {
        const int people =
            ColumnValue(kColServing, city) + ColumnValue(kColCaptive, city) + ColumnValue(kColFree, city);
        if (people > 0) {
            officers->m_flags |= ViewFlags::kEnabled;
        } else {
            officers->m_flags &= ~ViewFlags::kEnabled;
        }
        officers->Refresh();
    }
    ShowCurrentPage();
}

void CDetailsInfoCity::Open()
{
    BuildFrame();
    CreateButtons();
    BuildValueViews();
    MakeActionButton(kOfficersAction, "武将");
    BuildObjectList(kListRect, kRow, m_city);
    CDetailsInfoBase::Open();
    DrawCurrentObject();
}

int CDetailsInfoCity::DetachSprites()
{
    DestroyObjectList();
    FreeActionButtons();
    FreeViews();
    DestroyButtons();
    return CDetailsInfoBase::DetachSprites();
}

void CDetailsInfoCity::OnEvent(ViewEvent& event)
{
    CDetailsInfoBase::OnEvent(event);
}

int32_t OpenCityDetails(ovgl::IMemoryAllocator* allocator, PickItem* items, int count, CView* owner, int cityId,
                        int frameStyle, int32_t* cancelled, int32_t* exitAction)
{
    CDetailsInfoCity dialog;
    DialogSetup setup;
    InitDialogSetup(&setup);
    setup.allocator = allocator != nullptr ? allocator : ovgl::GetRootAllocator();
    setup.priority = kDialogFlags;
    setup.width = kDialogWidth;
    setup.height = kDialogHeight;
    setup.idBase = kBaseControlId;
    setup.dialogId = CDetailsInfoCity::kDialogId;
    dialog.Setup(setup);
    dialog.SetPickItems(items);
    dialog.SetPickCount(count);
    dialog.SetCurrentCity(cityId);
    if (frameStyle != 0) {
        dialog.m_backgroundKind = 5;
    }
    dialog.DoModalOver(owner);
    if (cancelled != nullptr) {
        *cancelled = dialog.IsCancelled();
    }
    if (exitAction != nullptr) {
        *exitAction = dialog.GetExitAction();
    }
    return dialog.GetSelectedRow();
}
