/*
 * Shows the player a summary of the game about to start and asks for OK or back.
 * RunStartupConfirmation fills a DialogSetup and runs the dialog modally; the dialog keeps the
 * scenario and force until MakePageView hands them to the view it builds. The view's Create reads
 * the world data, the ruler and the game options once and turns them into sprites, text parts and
 * parameter rows, so a later change to them does not show. ReleaseSprite undoes Create, with
 * m_viewAllocator as the mark that there is something to release.
 */
#include "frontend/startup/startup_confirmation_dialog.h"

#include "blit/surface.h"
#include "frontend/startup/startup_titles.h"
#include "game/game.h"
#include "game/game_options.h"
#include "host/bytes.h"
#include "ovgl/memory_allocator.h"
#include "platform/text_format.h"
#include "ui/draw/button_images.h"
#include "ui/image/image_set_cache.h"
#include "ui/sprite/sprite_manager.h"
#include "ui/widget/dialog_controls.h"
#include "ui/widget/param_view.h"
#include "world/force.h"
#include "world/game_data.h"
#include "world/person.h"
#include "world/table_counts.h"

namespace {

constexpr int kHelpTopic = 464;
constexpr int kPanelSet = 44, kPanelFirst = 596, kPanelLast = 604;
constexpr int kTitleBarImage = 1270;
constexpr int kForceBoxFirst = 1380, kForceBoxLast = 1388;
// Held only while Create builds the frames, the title bar and the face, then released in reverse
// order.
constexpr int kViewImageSets[4] = {69, 95, 37, 36};
constexpr int kTitleBarSet = 88;
constexpr int kLineStyle = 0, kForceStyle = 6;

constexpr Rect kPanelRect{-80, 0, 1184, 416};
constexpr Rect kFaceRect{40, 74, 240, 342};
constexpr Rect kTitleBarRect{13, 5, 328, 48};
constexpr Rect kScenarioLineRect{44, 13, 252, 24};
// Spans y 49 to 85, so it overlaps the first 11 rows of the face, which starts at y 74.
constexpr Rect kForceBoxRect{13, 49, 200, 36};
// Wider than the box's 90 pixels of text: a ruler's name after the caption needs the whole box.
constexpr Rect kForceLineRect{24, 57, 189, 20};
constexpr Rect kHeaderRect{324, 71, 684, 30};
constexpr FieldPoint kRowsOrigin{321, 115};
constexpr int kRowPitch = 48;
constexpr Size kRowSize{340, 40};
// Rows are 340 wide, so a second column at 347 leaves 7 pixels between the two.
constexpr int kHalfColumnX = 347;

constexpr ParamViewStyle kRowStyle{10, 120, 0, 140, 190, 0, 0};
constexpr ParamViewStyle kHeaderStyle{10, 660, 2, 0, 0, 2, 0};

// One setting: the number get returns is the index into values. count tells how many texts are
// filled in; the entries after it are null and must not be read.
struct ConfirmationRow {
    const char* label;
    const char* values[4];
    int count;
    int (GameOptionsRecord::*get)() const;
};

// clang-format off
const ConfirmationRow kRows[CStartupConfirmationView::kRowCount] = {
    {"難易度", {"初級", "中級", "上級"}, 3, &GameOptionsRecord::GetDifficultySetting},
    {"寿命", {"史実", "長寿", "なし"}, 3, &GameOptionsRecord::GetLifespanSetting},
    {"女性", {"武将として登場", "イベントのみ"}, 2, &GameOptionsRecord::GetFemaleOfficerSetting},
    {"登場都市", {"史実", "仮想"}, 2, &GameOptionsRecord::GetAppearingCitiesSetting},
    {"歴史イベント", {"あり", "なし"}, 2, &GameOptionsRecord::GetHistoricalEventsSetting},
    {"戦略解説", {"あり", "なし"}, 2, &GameOptionsRecord::GetAdvisorSetting},
    {"討死", {"なし", "標準", "多い"}, 3, &GameOptionsRecord::GetBattleDeathSetting},
    {"金収入", {"標準", "自勢力のみ多め", "他勢力のみ多め", "多め"}, 4, &GameOptionsRecord::GetGoldIncomeSetting},
    {"兵糧収入", {"標準", "自勢力のみ多め", "他勢力のみ多め", "多め"}, 4, &GameOptionsRecord::GetFoodIncomeSetting},
    {"募兵量", {"標準", "自勢力のみ多め", "他勢力のみ多め", "多め"}, 4, &GameOptionsRecord::GetRecruitSetting},
};
// clang-format on

// The force's ruler, when the id names a force with a ruler.
CPerson* RulerOf(int force)
{
    // The id may be -1, the members' default, so the range is checked before the force is looked
    // up.
    if (force < 0 || force >= kForceCount) {
        return nullptr;
    }
    CForce* f = GetForce(force);
    CPerson* ruler = f != nullptr && f->IsValid() ? GetPerson(f->GetRulerId()) : nullptr;
    return ruler != nullptr && ruler->IsValid() ? ruler : nullptr;
}

// The header's title is 21 bytes: kept whole characters up to 20 bytes, even unterminated.
void CopyTitle(char (&out)[21], const char* title)
{
    // n counts bytes, not characters. Ten two-byte characters fill the 20 bytes exactly; with 19
    // bytes taken, a lead byte would need 21 and the loop stops, so no half character ends up in
    // the line.
    size_t n = 0;
    while (title != nullptr && n < sizeof out - 1 && title[n] != '\0') {
        const bool lead = IsSjisLeadByte(uint8_t(title[n]));
        if (lead && (n + 2 > sizeof out - 1 || title[n + 1] == '\0')) {
            break;
        }
        n += lead ? 2 : 1;
    }
    for (size_t i = 0; i < n; ++i) {
        out[i] = title[i];
    }
    out[n] = '\0';
}

// Null when the view cannot be allocated. The row belongs to the page view, which gives it back
// through FreeChild in ReleaseSprite, so allocator has to be the view's own.
CParamView2* MakeRow(ovgl::IMemoryAllocator* allocator, CView* parent, const Rect& rect, int32_t id, uint32_t priority,
                     const ParamViewStyle& style, const char* label)
{
    CParamView2* row = MakeView<CParamView2>(allocator);
    if (row == nullptr) {
        return nullptr;
    }
    row->Create(rect, allocator, id, priority, style, parent);
    row->m_parent = nullptr; // AddChild links it
    parent->AddChild(row);
    row->SetLabelText(label);
    return row;
}

} // namespace

const char* GetConfirmationValueText(int row, int value)
{
    // The row is tested before kRows[row] is read. Row 1 has three texts: value 2 gives the last
    // of them, value 3 gives "" and not the null entry behind it.
    if (row < 0 || row >= CStartupConfirmationView::kRowCount || value < 0 || value >= kRows[row].count) {
        return "";
    }
    return kRows[row].values[value];
}

CStartupConfirmationView::~CStartupConfirmationView()
{
    CStartupConfirmationView::ReleaseSprite();
}

void CStartupConfirmationView::Create(ovgl::IMemoryAllocator* allocator, int scenario, int32_t id, uint32_t priority,
                                      const Rect& rect, CView* parent, int force)
{
    m_scenario = scenario;
    m_force = force;
    // The allocator PlaceStartupView took is the one kept, since the parts, the face and the rows
    // are made from it and freed to it.
    m_viewAllocator = PlaceStartupView(this, allocator, id, priority, rect, parent);
    m_parts.Init(m_viewAllocator, this);
    m_parts.AddFrame(kPanelRect, priority, kPanelSet, kPanelFirst, kPanelLast);
    for (int set : kViewImageSets) {
        LoadImageSet(set);
    }
    m_parts.AddImage(kTitleBarRect.x, kTitleBarRect.y, priority + 48, kTitleBarSet, kTitleBarImage);
    m_parts.AddFrame(kForceBoxRect, priority + 49, kTitleBarSet, kForceBoxFirst, kForceBoxLast);
    CPerson* ruler = RulerOf(force);
    // Create stands first in the condition, so the face sprite is made even when there is no
    // ruler; it then simply gets no face copied in.
    if (m_faceSprite.Create(m_viewAllocator, FieldPoint{kFaceRect.x, kFaceRect.y}, priority + 4098,
                            Size{kFaceRect.w, kFaceRect.h}, this, 1) != 0 &&
        ruler != nullptr) {
        if (CQorvuSurface* s = m_faceSprite.GetOwnSurface()) {
            CopyFaceIntoRect(ruler->GetFaceId(), m_viewAllocator, s, 0, Rect{0, 0, kFaceRect.w, kFaceRect.h});
        }
    }
    for (int n = 3; n >= 0; --n) {
        ReleaseImageSet(kViewImageSets[n]);
    }
    char title[21];
    CGameData* world = GetGameData();
    CopyTitle(title, world != nullptr ? world->GetScenarioTitle() : "");
    char line[96];
    // The month index counts from 0, hence the + 1: index 0 reads as month 1. Without world data
    // the line shows year 0, month 0 and no title.
    FormatTextBounded(line, int(sizeof line), "%3d年%2d月  %s", world != nullptr ? world->GetYear() : 0,
                      world != nullptr ? world->GetMonthIndex() + 1 : 0, title);
    m_scenarioLine = m_parts.AddText(kScenarioLineRect, priority + 144, line, CStartupPageParts::kLeft, kLineStyle);
    // Without a ruler the line is left out and m_forceLine keeps its -1.
    if (ruler != nullptr) {
        FormatTextBounded(line, int(sizeof line), "担当勢力：%s", ruler->GetFullName());
        // Above the face, whose top edge reaches into the box: the ruler's name stays whole.
        m_forceLine = m_parts.AddText(kForceLineRect, priority + 4098 + 1, line, CStartupPageParts::kLeft, kForceStyle);
    }
    const GameOptionsRecord& options = GetGameOptions();
    for (int i = 0; i < kRowCount; ++i) {
        // Five rows to a column, filled downwards. Row 7 goes to x 321 + 347 = 668 and y 115 + 48
        // * 2 = 211.
        const int column = i < 5 ? 0 : kHalfColumnX;
        const Rect r{kRowsOrigin.x + column, kRowsOrigin.y + kRowPitch * (i % 5), kRowSize.w, kRowSize.h};
        // The ten rows take id + 4099 to id + 4108 and the header takes id + 4109, so a further
        // row would need the header's id moved.
        m_rows[i] = MakeRow(m_viewAllocator, this, r, id + 4099 + i, priority + 128, kRowStyle, kRows[i].label);
        if (m_rows[i] != nullptr) {
            m_rows[i]->SetValueText(GetConfirmationValueText(i, (options.*kRows[i].get)()));
        }
    }
    // The header is the same kind of view with another style; it has a label and gets no value
    // text.
    m_settingsHeader =
        MakeRow(m_viewAllocator, this, kHeaderRect, id + 4109, priority + 128, kHeaderStyle, "ゲーム設定");
}

void CStartupConfirmationView::SetVisible(int flag)
{
    // The face is a sprite and was never added as a child view, so the flag has to be passed on to
    // it here.
    m_parts.SetVisible(flag);
    m_faceSprite.SetVisible(flag);
    CView::SetVisible(flag);
}

int CStartupConfirmationView::AttachSprites()
{
    m_parts.Attach();
    // A sprite that already has a manager is not added again, so attaching twice does no harm; one
    // whose surface could not be made is left out.
    if (m_faceSprite.GetManager() == nullptr && m_faceSprite.GetOwnSurface() != nullptr) {
        AddSpriteToTopScreen(&m_faceSprite);
    }
    return CView::AttachSprites();
}

void CStartupConfirmationView::ReleaseSprite()
{
    // Runs from the destructor as well as from outside. The first call empties m_viewAllocator at
    // its end, which turns later calls, and calls before Create, into no-ops.
    if (m_viewAllocator == nullptr) {
        return;
    }
    m_parts.Release();
    // Taken off the screen's manager before its surface goes, so the manager does not keep a
    // released sprite.
    if (CQorvuSpriteManager* manager = m_faceSprite.GetManager()) {
        manager->RemoveSprite(&m_faceSprite);
    }
    m_faceSprite.Release();
    for (CParamView2*& row : m_rows) {
        FreeChild(this, row, m_viewAllocator);
    }
    FreeChild(this, m_settingsHeader, m_viewAllocator);
    m_viewAllocator = nullptr;
    CView::ReleaseSprite();
}

CStartupConfirmationDialog::CStartupConfirmationDialog()
    : CStartupTieInPageDialog(kHelpTopic, startup_title::kConfirmation)
{
    // Or-ed in, so the help flag set by the base class stays.
    m_startupFlags |= kButton0 | kButton1;
    m_buttonKind[0] = 0;
    m_buttonKind[1] = 0;
}

void CStartupConfirmationDialog::SetupConfirmation(const DialogSetup& setup, int scenario, int force)
{
    // Stored before the page is opened, because MakePageView reads both when it builds the view.
    m_scenario = scenario;
    m_force = force;
    CStartupBaseDialog::Setup(setup);
}

CView* CStartupConfirmationDialog::MakePageView()
{
    CStartupConfirmationView* view = MakeView<CStartupConfirmationView>(m_setup.allocator);
    if (view != nullptr) {
        // The view fills the content area, so its rectangles count from the content's top left
        // corner. Its id of idBase + 1 is the base for the ids of the setting rows.
        view->Create(m_setup.allocator, m_scenario, m_setup.idBase + 1, m_setup.priority + 1,
                     Rect{0, 0, m_contentRect.w, m_contentRect.h}, m_content, m_force);
    }
    return view;
}

int RunStartupConfirmation(ovgl::IMemoryAllocator* allocator, int scenario, int force)
{
    CStartupConfirmationDialog dialog;
    DialogSetup setup;
    setup.allocator = ovgl::GetGeneralArenaOrRoot(allocator);
    setup.viewId = 0;
    setup.priority = 0x50000;
    setup.width = 1024;
    setup.height = 425;
    setup.idBase = 0x10000;
    setup.dialogId = -1;
    dialog.SetupConfirmation(setup, scenario, force);
    // A null owner is passed, and whatever non-zero result the loop gives is reported as 1.
    return dialog.DoModalOver(nullptr) != 0 ? 1 : 0;
}
