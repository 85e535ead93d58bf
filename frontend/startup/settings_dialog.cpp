/*
 * Runs the settings dialog: four tabbed pages of option rows, three volume sliders and a screen
 * mode entry, edited against the shared record from GetConfigEditManager. The dialog prepares that
 * record first, then its view builds widgets from the kRows table and selects the stored values.
 * Row choices stay in the widgets until OK, when CollectChoices writes them back, whereas volumes
 * reach the record and the sound system as they change, so cancelling has to restore them.
 * Switching tabs draws the old and new pages into one double-width picture and scrolls across it.
 * Picking a screen mode closes the dialog with a pending mark in the record, and the next opening
 * carries on from those edits.
 */
#include "frontend/startup/settings_dialog.h"

#include "frontend/startup/config_edit_manager.h"
#include "frontend/startup/screen_resolution.h"
#include "frontend/startup/startup_titles.h"
#include "ovgl/memory_allocator.h"
#include "platform/registry_settings.h"
#include "platform/text_format.h"
#include "sound/sound_front.h"
#include "ui/draw/button_images.h"
#include "ui/draw/draw_utils.h"
#include "ui/image/image_set_cache.h"
#include "ui/message/message_request.h"
#include "ui/sprite/image_sprite.h"
#include "ui/sprite/sprite_screen.h"
#include "ui/ui_port.h"
#include "ui/view/display_manager.h"
#include "ui/view/modal_loop.h"
#include "ui/view/touch_manipulator.h"
#include "ui/view/view_objects.h"
#include "ui/widget/dialog_controls.h"
#include "ui/widget/group_button.h"
#include "ui/widget/image_button.h"
#include "ui/widget/param_view.h"
#include "ui/widget/slider_view.h"
#include "ui/widget/str_button.h"

namespace {

// Loads (hold 1) or releases (hold 0) the sets first..last.
void HoldImageSets(int first, int last, int hold)
{
    for (int set = first; set <= last; ++set) {
        // Releasing runs backwards, so the sets are let go in the reverse of the order they were
        // loaded: for 2 to 21, set 2 maps to 2 + 21 - 2 = 21 and the last step maps to 2.
        HoldImageSet(hold != 0 ? set : first + last - set, hold);
    }
}

constexpr int kHelpTopic = 308;
constexpr int kTabImageGroup = 1282; // 208 x 48 tabs
constexpr int kFirstChoiceGroup = 374, kMiddleChoiceGroup = 386, kLastChoiceGroup = 398;
constexpr int kTextButtonGroup = 362;
constexpr int kFirstFrameSet = 2, kLastFrameSet = 21;
constexpr int kTabImageSet = 88;
constexpr float kSlideSeconds = 0.4f;
// kSlideWidth and kSlideHeight are the visible window of the sliding picture, whose surface is
// twice as wide. kPageTop is the window's top inside the view and is subtracted again when page
// parts are drawn into the picture.
constexpr int kSlideWidth = 1024, kSlideHeight = 412, kPageTop = 34;
constexpr int kCaptionCentred = 2;
constexpr int kSoundPage = 2;
constexpr int kLastEffectSound = 167; // preview sounds below 168 are effects, others voices
constexpr int kScreenModeDialogId = 26;

enum Tab { kTabGame1, kTabGame2, kTabBattle, kTabSystem };
constexpr const char* kTabCaptions[CStartupConfigurationView::kTabCount] = {"ゲーム設定１", "ゲーム設定２",
                                                                            "戦闘環境設定", "システム設定"};
// First tab shown and whether each tab is shown, by context.
constexpr int kStartTab[3] = {kTabGame1, kTabGame2, kTabBattle};
// The first index is the context, the second the tab. The tab named in kStartTab for a context has
// to be true in its line here, or the dialog would open on a page whose tab is hidden.
constexpr bool kTabShown[3][CStartupConfigurationView::kTabCount] = {
    {true, true, true, true}, {false, true, true, true}, {false, false, true, true}};

// One row of exclusive choices. The index of the chosen button is the very value stored through
// the member pointer, so reordering the choices changes the meaning of stored settings.
struct SettingsRow {
    int tab;
    const char* label;
    const char* choices[4];
    int count;
    int help;
    int32_t CConfigEditManager::*field;
    // The row's buttons take consecutive ids from here, so firstId + count must not run into the
    // next row's range: 0x1100 with three choices ends just before 0x1103.
    int32_t firstId; // relative to the view's id
};

// clang-format off
constexpr const char* kIncomeChoices[4] = {"標準", "自勢力のみ多め", "他勢力のみ多め", "多め"};
// The order of rows within a tab sets their order on the page, because RowLine counts the earlier
// rows of the same tab. A new row needs a free id range, and the tab's help box must still fit
// below the last line.
const SettingsRow kRows[CStartupConfigurationView::kRowCount] = {
    {kTabGame1, "難易度", {"初級", "中級", "上級"}, 3, 5154, &CConfigEditManager::m_difficulty, 0x1100},
    {kTabGame1, "寿命", {"史実", "長寿", "なし"}, 3, 5159, &CConfigEditManager::m_lifespan, 0x1103},
    {kTabGame1, "女性", {"武将として登場", "イベントのみ"}, 2, 5156, &CConfigEditManager::m_women, 0x1106},
    {kTabGame1, "登場都市", {"史実", "仮想"}, 2, 5160, &CConfigEditManager::m_appearingCities, 0x1108},
    {kTabGame1, "歴史イベント", {"あり", "なし"}, 2, 5157, &CConfigEditManager::m_historicalEvents, 0x110A},
    {kTabGame2, "戦略解説", {"あり", "なし"}, 2, 5161, &CConfigEditManager::m_strategyCommentary, 0x1180},
    {kTabGame2, "討死", {"なし", "標準", "多い"}, 3, 5155, &CConfigEditManager::m_battleDeaths, 0x1182},
    {kTabGame2, "金収入", {kIncomeChoices[0], kIncomeChoices[1], kIncomeChoices[2], kIncomeChoices[3]}, 4, 5162,
     &CConfigEditManager::m_goldIncome, 0x1185},
    {kTabGame2, "兵糧収入", {kIncomeChoices[0], kIncomeChoices[1], kIncomeChoices[2], kIncomeChoices[3]}, 4, 5163,
     &CConfigEditManager::m_foodIncome, 0x1189},
    {kTabGame2, "募兵量", {kIncomeChoices[0], kIncomeChoices[1], kIncomeChoices[2], kIncomeChoices[3]}, 4, 5164,
     &CConfigEditManager::m_recruitment, 0x118D},
    {kTabBattle, "他国の戦闘", {"観戦するか選択", "委任軍団のみ選択", "結果のみ表示"}, 3, 5158,
     &CConfigEditManager::m_otherBattles, 0x1200},
    {kTabBattle, "操作タイプ", {"マウス準拠", "タッチ準拠"}, 2, 5165, &CConfigEditManager::m_controlType, 0x1203},
    {kTabBattle, "戦闘速度", {"普通", "速い", "最速"}, 3, 5166, &CConfigEditManager::m_battleSpeed, 0x1205},
    {kTabBattle, "スクロール速度", {"遅い", "普通", "速い"}, 3, 5167, &CConfigEditManager::m_scrollSpeed, 0x1208},
    {kTabBattle, "選択中の停止", {"しない", "する"}, 2, 5168, &CConfigEditManager::m_pauseWhileSelecting, 0x120B},
    {kTabSystem, "メッセージ速度", {"停止", "遅い", "普通", "速い"}, 4, 5171, &CConfigEditManager::m_messageSpeed,
     0x1301},
    {kTabSystem, "ムービー", {"ＯＦＦ", "ＯＮ"}, 2, 5172, &CConfigEditManager::m_movieEnabled, 0x1305},
};
// clang-format on
constexpr int kRowScreenModeHelp = 5170;
// The slider arrays here share one index with the value lists in BuildSliders and CollectChoices:
// music, effects, voice. Reordering one means reordering them together.
constexpr const char* kSliderLabels[CStartupConfigurationView::kSliderCount] = {"ＢＧＭ音量", "効果音音量",
                                                                                "ボイス音量"};
constexpr int kSliderHelp[CStartupConfigurationView::kSliderCount] = {5173, 5174, 5175};
// A negative entry means no preview, since the music volume is heard while it changes. Sound 1
// falls in the effects range and 845 in the voice range, which is how PlayPreview picks the volume
// to set.
constexpr int kSliderPreview[CStartupConfigurationView::kSliderCount] = {-1, 1, 845};
constexpr int kSliderY[CStartupConfigurationView::kSliderCount] = {199, 247, 295};

// The help boxes' frame (image set 69) and the option rows' plates (image set 80).
constexpr int kBoxFrameSet = 69, kBoxFrameFirst = 726;
constexpr int kRowFrameSet = 80, kRowFrameFirst = 783;

// The row's position on its page: tab 3 puts the screen mode first, then its two rows.
int RowLine(int row)
{
    int line = kRows[row].tab == kTabSystem ? 1 : 0;
    for (int r = 0; r < row; ++r) {
        if (kRows[r].tab == kRows[row].tab) {
            ++line;
        }
    }
    return line;
}

Rect LabelRect(int line)
{
    return Rect{20, 55 + 48 * line, 160, 36};
}

CParamView2* MakeLabel(ovgl::IMemoryAllocator* allocator, int32_t id, uint32_t priority, CView* parent,
                       const Rect& rect, int labelWidth)
{
    CParamView2* label = MakeView<CParamView2>(allocator);
    if (label == nullptr) {
        return nullptr;
    }
    // The value part starts where the caption ends and stops 10 short of the right edge. A 160
    // wide label with a 140 caption leaves no room for a value, while a caption width of 0 in a
    // 400 wide label gives the value 380.
    const ParamViewStyle style{10, labelWidth, 0, labelWidth + 10, rect.w - labelWidth - 20, 0, 0};
    label->Create(rect, allocator, id, priority, style, parent);
    // Create was already given the parent; the link is cleared so that AddChild is the call that
    // joins the two.
    label->m_parent = nullptr;
    parent->AddChild(label);
    return label;
}

// Returns a button that is not yet joined to its parent: m_parent is null and the caller must pass
// it to AddButton or AddChild. Null comes back when the button could not be made.
CQorvuStrButton* MakeChoice(ovgl::IMemoryAllocator* allocator, int32_t id, uint32_t priority, CView* parent,
                            const Rect& rect, int imageGroup, const char* caption)
{
    CQorvuStrButton* button = MakeView<CQorvuStrButton>(allocator);
    if (button == nullptr) {
        return nullptr;
    }
    button->Create(allocator, id, priority, parent, rect);
    ApplyStrButtonImageSet(imageGroup, button);
    const Rect whole{0, 0, rect.w, rect.h};
    button->SetText(caption, &whole, kCaptionCentred);
    button->m_parent = nullptr;
    return button;
}

// Pushes the record's volumes to the sound system. EndCancel uses it after restoring the record,
// to undo what the sliders made audible.
void SendVolumesToSound(const CConfigEditManager& record)
{
    SetBgmVolume(record.m_bgmVolume, 0);
    SetSeVolume(record.m_seVolume);
    SetVoiceVolume(record.m_voiceVolume);
}

} // namespace

// ---- The volume slider ---------------------------------------------------------------------------

void CConfigSliderView::PlayPreview()
{
    // Applies the slider's value before playing the sample, so the sample is heard at the new
    // volume. The record is changed here too, ahead of OK, which is why cancelling calls
    // RestoreVolumes.
    if (m_previewSound < 0) {
        return;
    }
    CConfigEditManager& record = GetConfigEditManager();
    if (m_previewSound <= kLastEffectSound) {
        // The channels are stopped before the new sample starts, so quick steps do not pile
        // previews on top of one another.
        StopAllSoundChannels(0);
        record.m_seVolume = uint8_t(m_value);
        SetSeVolume(int(m_value));
    } else {
        StopVoiceChannels(0);
        record.m_voiceVolume = uint8_t(m_value);
        SetVoiceVolume(int(m_value));
    }
    PlaySoundById(m_previewSound);
}

void CConfigSliderView::OnLButtonDown(const InputMessage& message)
{
    // The value is noted before the base class handles the press, because that handling may
    // already move the slider. The flag then holds back the preview in OnEvent until the button is
    // released.
    m_valueAtPress = int32_t(m_value);
    m_previewOn = 1;
    CSliderView::OnLButtonDown(message);
}

void CConfigSliderView::OnLButtonUp(const InputMessage& message)
{
    CSliderView::OnLButtonUp(message);
    // The base class has finished with the release by now, so m_value is final. A press that ends
    // on the value it began with stays silent; a drag from 40 to 70 plays one sample, at 70.
    if (m_previewOn != 0 && int32_t(m_value) != m_valueAtPress) {
        PlayPreview();
    }
    m_previewOn = 0;
}

void CConfigSliderView::OnEvent(ViewEvent& event)
{
    CSliderView::OnEvent(event);
    // Clicks carrying the slider's own id are left out, and so are those arriving during a press
    // on the slider itself, which OnLButtonUp previews once at the end.
    if (event.code == kEventClick && event.id != m_id && m_previewOn == 0) {
        PlayPreview(); // a part button stepped the value
    }
}

// ---- The view ------------------------------------------------------------------------------------

CStartupConfigurationView::~CStartupConfigurationView()
{
    // Does nothing if the view was released earlier, because ReleaseSprite clears m_viewAllocator
    // and returns at once when it is null.
    CStartupConfigurationView::ReleaseSprite();
}

int CStartupConfigurationView::IsTabShown(int tab) const
{
    if (tab < 0 || tab >= kTabCount) {
        return 0;
    }
    // A context outside 0 to 2 is treated as 2, the one with the fewest tabs. Create applies the
    // same fallback before storing it.
    const int context = m_context >= 0 && m_context <= 2 ? m_context : 2;
    return kTabShown[context][tab] ? 1 : 0;
}

void CStartupConfigurationView::Create(ovgl::IMemoryAllocator* allocator, int32_t id, uint32_t priority,
                                       const Rect& rect, CView* parent, int context, int startTabOverride)
{
    m_viewAllocator = PlaceStartupView(this, allocator, id, priority, rect, parent);
    m_context = context >= 0 && context <= 2 ? context : 2;
    m_panel = MakeStartupPanel(m_viewAllocator, Rect{-80, 34, 1184, 412}, priority, this);
    // Zero means no override, so the context's own start tab is used. The dialog passes
    // kTabSystem, which is 3, when it reopens after a screen change.
    m_currentTab = startTabOverride != 0 ? startTabOverride : kStartTab[m_context];
    // The text-button frames (sets 2-21) and the tab pictures' sets, while the buttons take their looks.
    HoldImageSets(kFirstFrameSet, kLastFrameSet, 1);
    HoldImageSet(kTabImageSet, 1);
    m_frames.Init(m_viewAllocator, this);
    BuildLabels();
    BuildRows();
    BuildTabs();
    BuildSliders();
    // The sets are released in the opposite order to their loading, and not before the last
    // builder has run, since the builders are what needs them.
    HoldImageSet(kTabImageSet, 0);
    HoldImageSets(kFirstFrameSet, kLastFrameSet, 0);
    // Both refreshes read widgets made above: the screen mode label from BuildLabels and the
    // sliders from BuildSliders.
    RefreshScreenModeLabel();
    RefreshVolumeLabels();
    m_slideSprite = NewViewObject<CImageSprite>(m_viewAllocator);
    // The surface is two pages wide, so the old and new pages lie side by side and a slide only
    // has to move the source window. The sprite is optional: without it SetCurrentTab switches
    // pages at once.
    if (m_slideSprite != nullptr && m_slideSprite->Create(m_viewAllocator, FieldPoint{0, kPageTop}, m_priority + 64,
                                                          Size{2 * kSlideWidth, kSlideHeight}, this, 1) == 0) {
        DeleteViewObject(m_viewAllocator, m_slideSprite);
    }
    if (m_slideSprite != nullptr) {
        // The sprite shows one page's width of its 2048 wide surface, starting at the left half.
        m_slideSprite->m_w = kSlideWidth;
        m_slideSprite->SetSourceRect(Rect{0, 0, kSlideWidth, kSlideHeight});
        m_slideSprite->m_desc.op = int32_t(BlitOp::Blend);
        m_slideSprite->SetVisible(0);
    }
    // The builders create the widgets of every tab, so this has to come last to hide those that
    // belong to other pages.
    ShowCurrentTabPage();
}

// Fills m_labels in a fixed layout that other methods index by hand: first the option rows, then
// the three sliders at kRowCount + n, then the screen mode caption at kRowCount + kSliderCount.
void CStartupConfigurationView::BuildLabels()
{
    for (int r = 0; r < kRowCount; ++r) {
        m_labels[r] =
            MakeLabel(m_viewAllocator, m_id + kFirstLabelId + r, m_priority + 128, this, LabelRect(RowLine(r)), 140);
        if (m_labels[r] != nullptr) {
            m_labels[r]->SetLabelText(kRows[r].label);
        }
    }
    for (int n = 0; n < kSliderCount; ++n) {
        m_labels[kRowCount + n] = MakeLabel(m_viewAllocator, m_id + kFirstLabelId + kRowCount + n, m_priority + 128,
                                            this, Rect{20, kSliderY[n], 160, 36}, 140);
        if (m_labels[kRowCount + n] != nullptr) {
            m_labels[kRowCount + n]->SetLabelText(kSliderLabels[n]);
        }
        // A caption width of 0 gives the whole label to the number that RefreshVolumeLabels
        // writes.
        m_volumeLabels[n] = MakeLabel(m_viewAllocator, m_id + kFirstLabelId + 0x20 + n, m_priority + 128, this,
                                      Rect{886, kSliderY[n], 80, 36}, 0);
    }
    CParamView2*& screenRow = m_labels[kRowCount + kSliderCount];
    screenRow = MakeLabel(m_viewAllocator, m_id + kFirstLabelId + 0x30, m_priority + 128, this, LabelRect(0), 140);
    if (screenRow != nullptr) {
        screenRow->SetLabelText("画面モード");
    }
    m_screenModeLabel =
        MakeLabel(m_viewAllocator, m_id + kFirstLabelId + 0x31, m_priority + 128, this, Rect{200, 55, 400, 36}, 0);
    for (int t = 0; t < kTabCount; ++t) {
        // The system page has a sixth line, whose slider ends at 295 + 36 = 331, so its help box
        // is lower and shorter. The other pages end at 283 after five lines and leave room for a
        // box starting at 301.
        const Rect box = t == kTabSystem ? Rect{112, 349, 800, 44} : Rect{112, 301, 800, 92};
        m_helpFrame[t] = m_frames.AddFrame(box, m_priority + 127, kBoxFrameSet, kBoxFrameFirst, kBoxFrameFirst + 8);
        m_helpBoxes[t] = MakeLabel(m_viewAllocator, m_id + kFirstLabelId + 0x40 + t, m_priority + 128, this, box, 0);
    }
}

// Makes one button group for each row and selects the stored choice. A group or button that cannot
// be made is skipped, so users of m_rows and m_choices test for null.
void CStartupConfigurationView::BuildRows()
{
    const CConfigEditManager& record = GetConfigEditManager();
    const bool lifespanLocked = ScenarioLocksLifespan() != 0;
    const bool eventsLocked = ScenarioLocksHistoricalEvents() != 0;
    for (int r = 0; r < kRowCount; ++r) {
        const SettingsRow& row = kRows[r];
        const int line = RowLine(r);
        // A plate behind the row's choices, a little larger than they are.
        m_rowFrame[r] = m_frames.AddFrame(Rect{196, 51 + 48 * line, 200 * row.count + 8, 44}, m_priority + 63,
                                          kRowFrameSet, kRowFrameFirst, kRowFrameFirst + 8);
        CGroupButton* group = MakeView<CGroupButton>(m_viewAllocator);
        if (group == nullptr) {
            continue;
        }
        // The group covers its buttons exactly, at 200 a choice, and the plate extends 4 beyond it
        // on each side: three choices give a group 600 wide at x 200 and a plate 608 wide at x
        // 196.
        group->Create(m_viewAllocator, row.count, m_priority + 64, Rect{200, 55 + 48 * line, 200 * row.count, 36},
                      this);
        group->m_parent = nullptr;
        AddChild(group);
        m_rows[r] = group;
        for (int k = 0; k < row.count; ++k) {
            // The end buttons have their own pictures and those between share one. A row of two
            // uses the first and last pictures and no middle one.
            const int image = k == 0 ? kFirstChoiceGroup : (k == row.count - 1 ? kLastChoiceGroup : kMiddleChoiceGroup);
            CQorvuStrButton* button = MakeChoice(m_viewAllocator, m_id + row.firstId + k, m_priority + 65, group,
                                                 Rect{200 * k, 0, 200, 36}, image, row.choices[k]);
            if (button == nullptr) {
                continue;
            }
            group->AddButton(button);
            m_choices[r][k] = button;
        }
        const int value = record.*row.field;
        // A stored value outside the row's choices selects nothing here instead of indexing past
        // the buttons.
        if (value >= 0 && value < row.count && m_choices[r][value] != nullptr) {
            group->Select(m_choices[r][value], 0);
        }
        // Rows the scenario fixes keep its value.
        if (row.field == &CConfigEditManager::m_lifespan && lifespanLocked) {
            // Disables the first two lifespan choices and leaves the third usable. This does not
            // move the selection, which still comes from the record.
            for (int k = 0; k < 2; ++k) {
                if (m_choices[r][k] != nullptr) {
                    m_choices[r][k]->SetEnabled(0);
                }
            }
        }
        if (row.field == &CConfigEditManager::m_historicalEvents && eventsLocked && m_choices[r][0] != nullptr) {
            m_choices[r][0]->SetEnabled(0);
        }
    }
    // The button follows the screen mode label, which ends at x 600. Its click is answered by the
    // dialog's OnEvent, because changing the mode also closes the dialog.
    m_change = MakeChoice(m_viewAllocator, m_id + kChangeId, m_priority + 65, this, Rect{620, 55, 160, 36},
                          kTextButtonGroup, "変更");
    if (m_change != nullptr) {
        AddChild(m_change);
    }
}

// Hidden tabs are created as well, so that m_tabs can be indexed by tab number and button ids stay
// at kFirstTabId + t in every context.
void CStartupConfigurationView::BuildTabs()
{
    m_tabGroup = MakeView<CGroupButton>(m_viewAllocator);
    if (m_tabGroup == nullptr) {
        return;
    }
    m_tabGroup->Create(m_viewAllocator, kTabCount, m_priority + 48, Rect{0, 0, 1024, 48}, this);
    m_tabGroup->m_parent = nullptr;
    AddChild(m_tabGroup);
    int x = 0;
    for (int t = 0; t < kTabCount; ++t) {
        const bool shown = IsTabShown(t) != 0;
        CQorvuStrButton* tab = MakeChoice(m_viewAllocator, m_id + kFirstTabId + t, m_priority + 48, m_tabGroup,
                                          Rect{shown ? x : 0, 0, 208, 48}, kTabImageGroup, kTabCaptions[t]);
        if (tab == nullptr) {
            continue;
        }
        tab->SetFontSize(1);
        tab->m_pressSound = kSoundPage;
        m_tabGroup->AddButton(tab);
        if (shown) {
            // Tabs are 208 wide but advance by 198, so neighbours overlap by 10. In context 2 the
            // battle tab lands at 0 and the system tab at 198.
            x += 198; // hidden tabs take no place
        } else {
            tab->SetVisible(0);
            // The missing input is what makes OnGesturePan step over this tab when it looks for
            // the next page.
            tab->SetInputEnabled(0);
        }
        m_tabs[t] = tab;
    }
    // Marks the starting tab's button. The page itself is shown at the end of Create, without a
    // slide.
    if (m_tabs[m_currentTab] != nullptr) {
        m_tabGroup->Select(m_tabs[m_currentTab], 0);
    }
}

void CStartupConfigurationView::BuildSliders()
{
    const CConfigEditManager& record = GetConfigEditManager();
    // Same order as the slider tables, so values[n] belongs to slider n.
    const uint8_t values[kSliderCount] = {record.m_bgmVolume, record.m_seVolume, record.m_voiceVolume};
    // With sound switched off the sliders hold their values.
    const bool soundOn = IsSoundEnabled() != 0;
    for (int n = 0; n < kSliderCount; ++n) {
        CConfigSliderView* slider = MakeView<CConfigSliderView>(m_viewAllocator);
        if (slider == nullptr) {
            continue;
        }
        // Each slider owns a block of kSliderIdSpan ids, which leaves room for its part buttons.
        // Event and help lookups accept the whole block as that slider.
        if (slider->Create(m_viewAllocator, m_id + kFirstSliderId + kSliderIdSpan * n, m_priority + 64, this,
                           Rect{200, kSliderY[n], 680, 36}) == 0) {
            DeleteViewObject(m_viewAllocator, slider);
            continue;
        }
        slider->m_parent = nullptr;
        AddChild(slider);
        if (soundOn) {
            slider->SetRange(100, 0, values[n]);
        } else {
            // Upper limit, lower limit and value coincide, so a stored 70 can only stay 70 and
            // CollectChoices writes the same 70 back.
            slider->SetRange(values[n], values[n], values[n]);
        }
        slider->m_previewSound = kSliderPreview[n];
        // The slider speaks through its preview alone: its step and end buttons click silently.
        for (CButton* part : {static_cast<CButton*>(slider->m_minus), static_cast<CButton*>(slider->m_plus),
                              static_cast<CButton*>(slider->m_minButton), static_cast<CButton*>(slider->m_maxButton)}) {
            if (part != nullptr) {
                part->m_pressSound = -1;
            }
        }
        m_sliders[n] = slider;
    }
}

CQorvuStrButton* CStartupConfigurationView::GetChoiceButton(int row, int choice) const
{
    // The unsigned comparison rejects negative numbers along with those that are too large, since
    // -1 turns into the largest unsigned value.
    if (unsigned(row) >= unsigned(kRowCount) || unsigned(choice) >= 4u) {
        return nullptr;
    }
    return m_choices[row][choice];
}

// Reads the mode from the record, so it has to be called again after the record's mode changes, as
// RunScreenModeList does.
void CStartupConfigurationView::RefreshScreenModeLabel()
{
    if (m_screenModeLabel == nullptr) {
        return;
    }
    const CConfigEditManager& record = GetConfigEditManager();
    char text[64] = {};
    FormatScreenModeText(text, int(sizeof(text)), record.m_fullScreen, int(record.m_width), int(record.m_height));
    m_screenModeLabel->SetValueText(text);
}

void CStartupConfigurationView::RefreshVolumeLabels()
{
    for (int n = 0; n < kSliderCount; ++n) {
        // The number is taken from the slider and not from the record, so both widgets must exist.
        if (m_volumeLabels[n] != nullptr && m_sliders[n] != nullptr) {
            m_volumeLabels[n]->SetValueInt(int(m_sliders[n]->m_value));
        }
    }
}

// Makes visibility follow m_currentTab alone. The value -1 matches no tab and hides every page;
// DrawSlide and SetVisible set it for a moment to get that effect, then put the real tab back.
void CStartupConfigurationView::ShowCurrentTabPage()
{
    // Input is switched together with visibility, so widgets of other pages that share the same
    // place take no clicks.
    const auto show = [](CView* view, bool on) {
        if (view != nullptr) {
            view->SetVisible(on ? 1 : 0);
            view->SetInputEnabled(on ? 1 : 0);
        }
    };
    for (int r = 0; r < kRowCount; ++r) {
        const bool on = kRows[r].tab == m_currentTab;
        show(m_labels[r], on);
        show(m_rows[r], on);
        m_frames.SetPartVisible(m_rowFrame[r], on ? 1 : 0);
    }
    const bool system = m_currentTab == kTabSystem;
    for (int n = 0; n < kSliderCount; ++n) {
        show(m_labels[kRowCount + n], system);
        show(m_sliders[n], system);
        show(m_volumeLabels[n], system);
    }
    show(m_labels[kRowCount + kSliderCount], system);
    show(m_screenModeLabel, system);
    show(m_change, system);
    for (int t = 0; t < kTabCount; ++t) {
        show(m_helpBoxes[t], t == m_currentTab);
        m_frames.SetPartVisible(m_helpFrame[t], t == m_currentTab ? 1 : 0);
    }
}

void CStartupConfigurationView::SetCurrentTab(int tab)
{
    // Choosing the current tab again must not start a slide from a page to itself, and a tab
    // hidden in this context cannot be reached.
    if (tab == m_currentTab || IsTabShown(tab) == 0) {
        return;
    }
    m_previousTab = m_currentTab;
    m_currentTab = tab;
    // Runs after m_currentTab has changed, and clears the help text in the boxes of all tabs, so
    // the old page's text does not return with it later.
    ShowOptionHelp(-1);
    if (m_slideSprite == nullptr) {
        ShowCurrentTabPage();
        return;
    }
    // m_slideStart makes the next Animate draw the two pages once; later calls only move the
    // window. Another tab click during a slide starts afresh from the page that was sliding in.
    m_slideLeft = kSlideSeconds;
    m_slideStart = 1;
    m_sliding = 1;
    Animate(0.0f); // the first picture at once: the new page never shows before it moves
}

void CStartupConfigurationView::Animate(float seconds)
{
    if (m_sliding != 0) {
        // Clamped at zero, so a long frame ends the slide instead of pushing the window past the
        // picture.
        m_slideLeft = m_slideLeft > seconds ? m_slideLeft - seconds : 0.0f;
        if (m_slideStart != 0) {
            m_slideStart = 0;
            DrawSlide();
        }
        if (m_slideLeft > 0.0f) {
            // Moving to a higher tab shifts the window right with elapsed time, and moving to a
            // lower one shifts it left with the time remaining. With 0.3 seconds left of 0.4, the
            // window starts near 256 going forward and near 768 going back.
            const float t = m_currentTab < m_previousTab ? m_slideLeft : kSlideSeconds - m_slideLeft;
            m_slideSprite->SetSourceRect(Rect{int(t * kSlideWidth / kSlideSeconds), 0, kSlideWidth, kSlideHeight});
        } else {
            m_sliding = 0;
            m_slideSprite->SetVisible(0);
            // DrawSlide hid the page parts, so the new page has to be shown again once the picture
            // is gone.
            ShowCurrentTabPage();
        }
    }
    CView::Animate(seconds);
}

// Copies the page as it is currently shown into the surface, shifted right by x. It reads only
// visible sprites, so ShowCurrentTabPage must have run for the wanted tab beforehand.
void CStartupConfigurationView::DrawShownPageInto(CQorvuSurface* surface, int x)
{
    CQorvuSpriteScreen* screen = GetTopScreen();
    if (screen == nullptr) {
        return;
    }
    const FieldPoint origin = ::GetAbsolutePosition(this);
    CQorvuBaseLink* head = screen->GetHead();
    // The list is a ring whose head is not drawn. The walk starts after the head and stops on
    // returning to it or on a null link.
    for (CQorvuBaseLink* link = head != nullptr ? head->GetNext() : nullptr; link != nullptr && link != head;
         link = link->GetNext()) {
        CQorvuSprite* sprite = static_cast<CQorvuSprite*>(link);
        // The slide sprite would otherwise be copied into its own surface. The panel is left out
        // because it stays in place behind the moving pages.
        if (!sprite->IsVisible() || sprite->m_desc.source == nullptr || sprite == m_slideSprite || sprite == m_panel) {
            continue;
        }
        // Only the parts of the page: under this view, not under the tab bar.
        bool inPage = false;
        // The tab bar is itself a child of this view, so the climb from a tab's sprite meets
        // m_tabGroup first and stops there. Sprites of other views reach the top without meeting
        // either.
        for (const CField* f = sprite->GetParent(); f != nullptr; f = f->GetParent()) {
            if (f == m_tabGroup) {
                break;
            }
            if (f == this) {
                inPage = true;
                break;
            }
        }
        if (!inPage) {
            continue;
        }
        // Screen positions become positions in the picture by taking off the view's origin and
        // kPageTop. A part at y 55 in the view is drawn at 21, and its x gains 1024 when the page
        // goes into the right half.
        const FieldPoint at = ::GetAbsolutePosition(sprite->GetParent());
        const BlitDesc& d = sprite->m_desc;
        BlitRectAlpha(
            Rect{x + at.x + sprite->m_x - origin.x, at.y + sprite->m_y - origin.y - kPageTop, sprite->m_w, sprite->m_h},
            Rect{d.srcX, d.srcY, d.srcW, d.srcH}, surface, d.source, 255, BlitFilter::None, BlitOp::Blend);
    }
}

void CStartupConfigurationView::DrawSlide()
{
    CQorvuSurface* surface = m_slideSprite->GetOwnSurface();
    if (surface == nullptr) {
        return;
    }
    // The surface is kept between slides, and the pages are blended onto it, so the previous
    // picture has to be wiped first.
    surface->FillRect(Rect{0, 0, surface->Width(), surface->Height()}, 0, 0);
    const int shown = m_currentTab;
    // The picture keeps the order of the tabs: going from tab 0 to 2 puts the old page in the left
    // half and the new one in the right, and going back reverses this.
    const bool newOnRight = m_currentTab > m_previousTab;
    // m_currentTab is borrowed to show the two pages in turn. It must hold the new tab again on
    // leaving, because Animate compares it with m_previousTab for the direction.
    m_currentTab = m_previousTab;
    ShowCurrentTabPage();
    DrawShownPageInto(surface, newOnRight ? 0 : kSlideWidth);
    m_currentTab = shown;
    ShowCurrentTabPage();
    DrawShownPageInto(surface, newOnRight ? kSlideWidth : 0);
    // Every page part hidden while the picture moves.
    m_currentTab = -1;
    ShowCurrentTabPage();
    m_currentTab = shown;
    // The window starts on the half with the old page, so the first picture looks like the page
    // being left.
    m_slideSprite->SetSourceRect(Rect{newOnRight ? 0 : kSlideWidth, 0, kSlideWidth, kSlideHeight});
    m_slideSprite->SetVisible(1);
}

// Writes the widgets' state into the given record without applying it; EndOk decides about that. A
// row with no group or no current button leaves its field as it was.
void CStartupConfigurationView::CollectChoices(CConfigEditManager& record) const
{
    for (int r = 0; r < kRowCount; ++r) {
        if (m_rows[r] == nullptr) {
            continue;
        }
        const CButton* current = m_rows[r]->GetCurrent();
        const int index = current != nullptr ? m_rows[r]->IndexOf(current) : -1;
        if (index >= 0 && index < kRows[r].count) {
            record.*kRows[r].field = index;
        }
    }
    // Pointers in slider order. The value is capped at 100 before it is narrowed to a byte, and a
    // slider that was not created leaves its volume alone.
    uint8_t* volumes[kSliderCount] = {&record.m_bgmVolume, &record.m_seVolume, &record.m_voiceVolume};
    for (int n = 0; n < kSliderCount; ++n) {
        if (m_sliders[n] != nullptr) {
            *volumes[n] = uint8_t(m_sliders[n]->m_value > 100 ? 100 : m_sliders[n]->m_value);
        }
    }
}

// Finds the help text by control id, relative to the view. Id 0x1186 lies in the range of four
// from 0x1185 and so gives the gold income help, 5162. An id that matches nothing, such as -1,
// clears the box.
void CStartupConfigurationView::ShowOptionHelp(int32_t relativeId)
{
    int help = -1;
    for (int r = 0; r < kRowCount && help < 0; ++r) {
        if (relativeId >= kRows[r].firstId && relativeId < kRows[r].firstId + kRows[r].count) {
            help = kRows[r].help;
        }
    }
    if (relativeId == kChangeId) {
        help = kRowScreenModeHelp;
    }
    for (int n = 0; n < kSliderCount && help < 0; ++n) {
        const int32_t first = kFirstSliderId + kSliderIdSpan * n;
        if (relativeId >= first && relativeId < first + kSliderIdSpan) {
            help = kSliderHelp[n];
        }
    }
    ShowHelpMessage(help);
}

// Finds the help text by position, which also covers the captions beside the controls. Returns -1
// when the point is over nothing that has help.
int CStartupConfigurationView::FindHelpAt(const FieldPoint& point) const
{
    // Hidden views do not count, which keeps widgets of other pages at the same place from
    // answering.
    const auto over = [&point](const CView* view, bool needInput) {
        return view != nullptr && view->IsVisible() && (!needInput || view->TakesInput()) &&
               view->ContainsPoint(point) != 0;
    };
    const auto overRow = [&](int r) {
        // On the battle page a row or button must also take input to count; on the other pages a
        // disabled choice still shows its row's help.
        bool hit = over(m_rows[r], m_currentTab == kTabBattle);
        for (int k = 0; k < kRows[r].count && !hit; ++k) {
            hit = over(m_choices[r][k], m_currentTab == kTabBattle);
        }
        return hit;
    };
    // The page's choice rows first, then their labels.
    for (int r = 0; r < kRowCount; ++r) {
        if (kRows[r].tab == m_currentTab && overRow(r)) {
            return kRows[r].help;
        }
    }
    for (int r = 0; r < kRowCount; ++r) {
        if (kRows[r].tab == m_currentTab && over(m_labels[r], false)) {
            return kRows[r].help;
        }
    }
    if (m_currentTab != kTabSystem) {
        return -1;
    }
    // The rest exists on the system page alone: captions are tested first, then the sliders with
    // their numbers, then the change button.
    if (over(m_labels[kRowCount + kSliderCount], false)) {
        return kRowScreenModeHelp;
    }
    for (int n = 0; n < kSliderCount; ++n) {
        if (over(m_labels[kRowCount + n], false)) {
            return kSliderHelp[n];
        }
    }
    for (int n = 0; n < kSliderCount; ++n) {
        if (over(m_sliders[n], false) || over(m_volumeLabels[n], false)) {
            return kSliderHelp[n];
        }
    }
    return over(m_change, false) ? kRowScreenModeHelp : -1;
}

void CStartupConfigurationView::ShowHelpMessage(int help)
{
    // Mouse moves arrive in quick succession, so the text is rewritten only when the help number
    // changes.
    if (help == m_helpShown) {
        return;
    }
    m_helpShown = help;
    MessageRequest request;
    const char* text = "";
    if (help >= 0) {
        MakeMessageRequest(help, &request);
        text = GetMessageText(&request);
    }
    for (int t = 0; t < kTabCount; ++t) {
        if (m_helpBoxes[t] != nullptr) {
            m_helpBoxes[t]->SetValueText(""); // the part is drawn over, not replaced
            // Only the current tab's box gets the text and the others are emptied. A null message
            // text is shown as an empty one.
            m_helpBoxes[t]->SetValueText(t == m_currentTab && text != nullptr ? text : "");
        }
    }
}

int CStartupConfigurationView::WantsGestures(const FieldPoint& point)
{
    for (CConfigSliderView* slider : m_sliders) {
        if (slider != nullptr && slider->IsVisible() && slider->ContainsPoint(point) != 0) {
            return 0; // dragging a slider is never a swipe
        }
    }
    return CView::WantsGestures(point);
}

void CStartupConfigurationView::OnGesturePan(const InputMessage& message)
{
    // The end of the gesture is handled before the sliding test, so the latch is released even if
    // the finger lifts while the page still moves.
    if ((message.flags & kGestureEnd) != 0) {
        m_panLatched = 0;
        return;
    }
    // One gesture turns one page: after a switch the latch ignores the remaining pan messages
    // until the end flag arrives.
    if (m_sliding != 0 || m_panLatched != 0) {
        return;
    }
    int32_t dx = message.x, dy = message.y;
    if ((message.flags & kGestureInertia) != 0) {
        SnapPanToAxis(&dx, &dy);
    }
    if (dx == 0) {
        return;
    }
    // Leftward brings the page on the right.
    const int step = dx < 0 ? 1 : -1;
    // Skips tabs that take no input. In context 2, a rightward pan on tab 2 passes 1 and 0,
    // reaches -1 and is dropped without setting the latch.
    int tab = m_currentTab + step;
    while (tab >= 0 && tab < kTabCount && (m_tabs[tab] == nullptr || !m_tabs[tab]->TakesInput())) {
        tab += step;
    }
    if (tab < 0 || tab >= kTabCount) {
        return;
    }
    m_tabs[tab]->m_flags |= ViewFlags::kPressed;
    if (m_tabGroup != nullptr) {
        // The tab bar is updated here because no tab button was clicked; SetCurrentTab moves the
        // page but does not touch the bar.
        m_tabGroup->Select(m_tabs[tab], 0);
    }
    SetCurrentTab(tab);
    PlaySoundById(kSoundPage);
    m_panLatched = 1;
}

void CStartupConfigurationView::OnEvent(ViewEvent& event)
{
    // Ids are compared relative to the view's own, the same base the builders added when creating
    // the controls.
    const int32_t relative = event.id - m_id;
    if (event.code == kEventClick) {
        const int tab = relative - kFirstTabId;
        if (tab >= 0 && tab < kTabCount) {
            if (IsTabShown(tab) != 0) {
                SetCurrentTab(tab);
            }
            return;
        }
        for (int n = 0; n < kSliderCount; ++n) {
            const int32_t first = kFirstSliderId + kSliderIdSpan * n;
            if (relative >= first && relative < first + kSliderIdSpan && m_sliders[n] != nullptr) {
                // Only the music slider is applied here, so its change is heard at once. The
                // effect and voice sliders set their volumes in PlayPreview.
                if (n == 0) {
                    GetConfigEditManager().m_bgmVolume = uint8_t(m_sliders[0]->m_value);
                    SetBgmVolume(int(m_sliders[0]->m_value), 0);
                }
                RefreshVolumeLabels();
            }
        }
        return;
    }
    // Moves are looked up by position, so captions give help too; entering a control uses its id,
    // and leaving one clears the text.
    if (event.code == kEventMouseMove) {
        ShowHelpMessage(FindHelpAt(FieldPoint{event.x, event.y}));
    } else if (event.code == kEventMouseEnter) {
        ShowOptionHelp(relative);
    } else if (event.code == kEventMouseLeave) {
        ShowOptionHelp(-1);
    }
}

int CStartupConfigurationView::AttachSprites()
{
    for (CImageSprite* sprite : {m_panel, m_slideSprite}) {
        // A sprite that already has a manager is on a screen, so calling this again does not add
        // it twice.
        if (sprite != nullptr && sprite->GetManager() == nullptr) {
            AddSpriteToTopScreen(sprite);
        }
    }
    m_frames.Attach();
    return CView::AttachSprites();
}

// Showing the view must not reveal pages or tabs that should stay hidden, so the base call comes
// first and the finer state is set again after it.
void CStartupConfigurationView::SetVisible(int flag)
{
    if (m_panel != nullptr) {
        m_panel->SetVisible(flag);
    }
    CView::SetVisible(flag);
    if (m_slideSprite != nullptr) {
        m_slideSprite->SetVisible(flag != 0 && m_sliding != 0 ? 1 : 0);
    }
    // Only hiding goes to the frames as a whole. On showing, ShowCurrentTabPage decides for each
    // frame by its tab.
    if (flag == 0) {
        m_frames.SetVisible(0);
    }
    if (flag != 0) {
        if (m_sliding == 0) {
            ShowCurrentTabPage(); // the other tabs' parts stay hidden
        } else {
            const int shown = m_currentTab;
            m_currentTab = -1; // the slide shows the pages
            ShowCurrentTabPage();
            m_currentTab = shown;
        }
        for (int t = 0; t < kTabCount; ++t) {
            if (m_tabs[t] != nullptr && IsTabShown(t) == 0) {
                m_tabs[t]->SetVisible(0);
            }
        }
    }
}

// Frees the widgets from the inside out: tabs before the tab bar and choices before their row,
// since FreeChild is given the parent to free them from. A null allocator means nothing was built
// or it is already released.
void CStartupConfigurationView::ReleaseSprite()
{
    ovgl::IMemoryAllocator* allocator = m_viewAllocator;
    if (allocator == nullptr) {
        return;
    }
    for (CQorvuStrButton*& tab : m_tabs) {
        FreeChild(m_tabGroup, tab, allocator);
    }
    FreeChild(this, m_tabGroup, allocator);
    for (int r = 0; r < kRowCount; ++r) {
        for (CQorvuStrButton*& choice : m_choices[r]) {
            FreeChild(m_rows[r], choice, allocator);
        }
        FreeChild(this, m_rows[r], allocator);
    }
    FreeChild(this, m_change, allocator);
    for (CParamView2*& label : m_labels) {
        FreeChild(this, label, allocator);
    }
    FreeChild(this, m_screenModeLabel, allocator);
    for (int n = 0; n < kSliderCount; ++n) {
        FreeChild(this, m_sliders[n], allocator);
        FreeChild(this, m_volumeLabels[n], allocator);
    }
    for (CParamView2*& box : m_helpBoxes) {
        FreeChild(this, box, allocator);
    }
    m_frames.Release();
    if (m_slideSprite != nullptr) {
        m_slideSprite->Release();
        DeleteViewObject(allocator, m_slideSprite);
    }
    // Animate uses m_slideSprite without a test while this is set, so it must not outlive the
    // sprite.
    m_sliding = 0;
    FreeStartupPanel(allocator, m_panel);
    m_viewAllocator = nullptr;
    CView::ReleaseSprite();
}

// ---- The dialog ----------------------------------------------------------------------------------

CStartupConfigurationDlg::CStartupConfigurationDlg()
{
    m_helpTopic = kHelpTopic;
}

// Has to be called before Open, which uses the context to begin the record and build the view.
void CStartupConfigurationDlg::SetContext(int context)
{
    m_context = context;
    if (context == 1) {
        m_startupFlags |= kBackground300;
    } else {
        m_startupFlags &= ~kBackground300;
    }
}

void CStartupConfigurationDlg::Open()
{
    CConfigEditManager& record = GetConfigEditManager();
    // The mark lives in the record and so outlasts the dialog that set it. It is cleared once
    // seen, so a later opening begins a fresh edit.
    if (record.m_screenChangePending != 0) {
        // Reopened after a screen change: the edits made before it stay.
        record.m_screenChangePending = 0;
        m_openOnSystemTab = 1;
    } else {
        // The record must be ready before the view is created below, because the builders read
        // their starting values from it.
        record.Begin(m_context == 1 ? 1 : 0);
    }
    CStartupBaseDialog::BuildFrame();
    CStartupBaseDialog::CreateParts();
    m_view = MakeView<CStartupConfigurationView>(m_setup.allocator);
    if (m_view != nullptr && m_content != nullptr) {
        // The view's id is idBase + 1, and the relative ids of its controls are counted from
        // there.
        m_view->Create(m_setup.allocator, m_setup.idBase + 1, m_setup.priority + 1,
                       Rect{0, 0, m_contentRect.w, m_contentRect.h}, m_content, m_context,
                       m_openOnSystemTab != 0 ? kTabSystem : 0);
        m_view->m_parent = nullptr;
    }
    DrawStartupDialogTitle(this, startup_title::kSettings);
    CStartupBaseDialog::Open();
}

int CStartupConfigurationDlg::AttachSprites()
{
    AttachContent(m_view);
    return CStartupBaseDialog::AttachSprites();
}

// Frees the view before the base class detaches its own parts, since the view sits inside
// m_content.
int CStartupConfigurationDlg::DetachSprites()
{
    if (m_view != nullptr) {
        FreeChild(m_content, m_view, m_setup.allocator);
        m_view = nullptr;
    }
    DestroyButtons();
    return CStartupBaseDialog::DetachSprites();
}

void CStartupConfigurationDlg::OnEvent(ViewEvent& event)
{
    if (event.code == kEventDeactivated) {
        return;
    }
    if (event.code == kEventClick && m_view != nullptr &&
        event.id == m_view->m_id + CStartupConfigurationView::kChangeId) {
        // A picked mode ends the dialog as if OK had been pressed, which collects the choices made
        // so far. If nothing was picked the dialog stays open.
        if (RunScreenModeList() != 0) {
            EndOk();
        }
        return;
    }
    if (event.code == kEventRightClick) {
        // Only the sound is added here; the right click still goes on to the base dialog.
        PlaySoundById(kCancelSound);
    }
    CStartupBaseDialog::OnEvent(event);
}

int CStartupConfigurationDlg::RunScreenModeList()
{
    CScreenResolution list;
    DialogSetup setup;
    setup.allocator = m_setup.allocator;
    // The higher priority sets the list apart from the dialog that stays open underneath it.
    setup.priority = m_setup.priority + 4096;
    setup.width = 1024;
    setup.height = 388;
    setup.idBase = 0x10000;
    setup.dialogId = kScreenModeDialogId;
    list.Setup(setup);
    list.m_startupFlags = (list.m_startupFlags & ~(kButton0 | kButton2)) | kButton1; // its own button only
    const int32_t result = list.RunOver(this);
    int32_t mode[3] = {};
    // Closing the list without a pick leaves the record and the pending mark untouched.
    if (result == 0 || list.GetPickedScreenMode(mode) == 0) {
        return 0;
    }
    CConfigEditManager& record = GetConfigEditManager();
    record.m_fullScreen = mode[0];
    record.m_width = uint32_t(mode[1]);
    record.m_height = uint32_t(mode[2]);
    // Must be set before EndOk runs, which then skips Apply, and it makes the next Open keep the
    // record's edits.
    record.m_screenChangePending = 1;
    if (m_view != nullptr) {
        m_view->RefreshScreenModeLabel();
    }
    return 1;
}

void CStartupConfigurationDlg::EndOk()
{
    CConfigEditManager& record = GetConfigEditManager();
    if (m_view != nullptr) {
        // The choices are collected even when a screen change is pending, because the reopened
        // dialog builds its widgets from the record.
        m_view->CollectChoices(record);
    }
    if (record.m_screenChangePending == 0) {
        record.Apply();
    }
    CStartupBaseDialog::EndOk();
}

void CStartupConfigurationDlg::EndCancel()
{
    CConfigEditManager& record = GetConfigEditManager();
    // The record is restored first, and its old volumes are then sent to the sound system. Row
    // choices need no undoing, as they have not left the widgets.
    record.RestoreVolumes();
    SendVolumesToSound(record);
    CStartupBaseDialog::EndCancel();
}

// Runs the dialog to its end and returns 1 if it was accepted, 0 otherwise. A null allocator is
// replaced by the general arena or the root.
int RunStartupConfigurationDialog(int context, CView* owner, ovgl::IMemoryAllocator* allocator)
{
    CStartupConfigurationDlg dialog;
    DialogSetup setup;
    setup.allocator = allocator != nullptr ? allocator : ovgl::GetGeneralArenaOrRoot();
    setup.priority = 0x50000;
    setup.width = 1024;
    setup.height = 420;
    setup.idBase = 0x10000;
    setup.dialogId = -1;
    dialog.Setup(setup);
    dialog.SetContext(context);
    dialog.SetButtons(0, 0, -1);
    return dialog.DoModalOver(owner) != 0 ? 1 : 0;
}

// Returns 0 when cancelled, 1 when accepted, and 2 when accepted and a chosen screen mode was also
// applied successfully.
int RunInGameSettingsDialog(ovgl::IMemoryAllocator* allocator)
{
    if (RunStartupConfigurationDialog(1, nullptr, allocator) == 0) {
        return 0;
    }
    int32_t mode[3] = {};
    // The mode is applied only after the dialog object is gone, as the call above has returned by
    // then.
    if (GetChosenScreenMode(mode) != 0 && ApplyChosenScreenMode(mode[0], mode[1], mode[2]) != 0) {
        return 2;
    }
    return 1;
}
