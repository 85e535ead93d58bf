/*
 * Runs a modal help window with a topic index on the left and the chosen topic's text, with
 * clickable links, on the right. The state is a pair, the group whose children the index lists and
 * the topic shown; clicks change the pair, record it in a history ring and call ShowTopic, which
 * redraws from it. The explanation list draws no text itself: its scrolling moves the link text,
 * which is painted on a separate sprite. Open builds the parts after the frame, and DetachSprites
 * or the destructor frees them.
 */
#include "info/help_dialog.h"

#include <algorithm>
#include <cstring>

#include "blit/surface.h"
#include "info/help_topics.h"
#include "ovgl/system.h"
#include "platform/err_log_file.h"
#include "ui/draw/draw_utils.h"
#include "ui/image/image_set_cache.h"
#include "ui/message/message_request.h"
#include "ui/sprite/image_sprite.h"
#include "ui/sprite/sprite_screen.h"
#include "ui/text/text_area.h"
#include "ui/ui_port.h"
#include "ui/view/display_manager.h"
#include "ui/view/view_objects.h"
#include "ui/widget/dialog_controls.h"
#include "ui/widget/str_button.h"

namespace {

constexpr int kDialogWidth = 1024;
constexpr int kDialogHeight = 376;
constexpr uint32_t kDialogPriority = 0x50000;
constexpr int kBaseControlId = 0x1000;
constexpr int kDialogId = 40;

// Both list areas are 16 pixels wider than their rows: 236 against 220 here, 540 against 524 for
// the explanation. The text sprite in kPanels has the row width, 524, at the same origin as the
// explanation list, so mouse positions relative to the list also fit the text.
constexpr Rect kIndexRect{31, 32, 236, 320};
constexpr Size kIndexRow{220, 32};
constexpr Rect kExplanationRect{336, 60, 540, 284};
constexpr Size kExplanationRow{524, 24};
constexpr Rect kTitleRect{343, 25, 200, 20};
constexpr Rect kIndexTextRect{10, 4, 200, 20};
// 320 / 32 = 10. BuildIndex uses it to choose the first row, so it has to follow kIndexRect and
// kIndexRow.
constexpr int kVisibleIndexRows = 10; // the index height over the row height

// Frames lie under what they frame: panels + 1, the text and the lists + 2, the title and buttons + 3.
struct PanelLayout {
    Rect rect;
    int imageSet, first, last; // no pictures for the text sprite
};
constexpr PanelLayout kPanels[CHelpDlg::kPanelCount] = {
    {{296, 12, 604, 352}, 70, 735, 743}, {{328, 17, 230, 36}, 95, 1380, 1388}, {{328, 52, 540, 300}, 69, 726, 734},
    {{336, 60, 524, 284}, -1, 0, 0},     {{-5, 6, 284, 364}, 45, 605, 613},
};

struct ButtonLayout {
    Rect rect;
    int32_t id;
    const char* caption;
};
constexpr ButtonLayout kButtons[CHelpDlg::kHelpButtonCount] = {
    {{6, -38, 130, 36}, CHelpDlg::kContentsButton, "目次へ"},
    {{136, -38, 70, 36}, CHelpDlg::kBackButton, "←"},
    {{206, -38, 70, 36}, CHelpDlg::kForwardButton, "→"},
};

// The font has no glyphs for the two up-arrow codes of the index's up row: a caption of its own.
constexpr char kUpRowCaption[] = "↑ひとつ上の見出しへ";
constexpr int kRowBarSet = 72;
constexpr int kRowBarFirst = 747;
constexpr int kRowBarLast = 749;
// The bar fills the lowest 8 of the row's 32 pixels. kIndexTextRect ends at 4 + 20 = 24, so the
// title stays clear of it.
constexpr Rect kRowBar{0, 24, 220, 8};

// The text goes through "%s", so a percent sign in a title is printed and not taken as a format.
// Null or empty text leaves the surface untouched, which is why callers clear it first.
void DrawPlainText(CQorvuSurface* surface, const Rect& rect, const char* text)
{
    if (surface == nullptr || text == nullptr || text[0] == '\0') {
        return;
    }
    CTextArea area(surface);
    area.SetFontSize(0);
    ApplyTextStyle(0, &area);
    area.m_area = rect;
    area.m_wrap = 0;
    area.DrawFormatAnchored(0, 0, 0, "%s", text);
}

template <class T> void DeleteSprite(ovgl::IMemoryAllocator* allocator, T*& sprite)
{
    if (sprite != nullptr) {
        sprite->Release();
    }
    DeleteViewObject(allocator, sprite);
}

} // namespace

// Prepares the background shared by the index rows once, so that pages need only a blit. Releasing
// first lets it be called again without losing the earlier surface. If the surface can't be made,
// m_rowSurface stays null and ResetPage leaves rows without a bar; if only the image set fails to
// load, the empty surface is kept.
void CRenderScrollSpriteHelpIdx::CreateRowSurface(ovgl::IMemoryAllocator* allocator)
{
    ReleaseRowSurface();
    CQorvuSurface* surface = NewSurface(allocator);
    if (surface == nullptr || !surface->Create(kIndexRow.w, kIndexRow.h, allocator)) {
        DeleteSurface(surface);
        return;
    }
    surface->SetFlags(uint16_t(surface->Flags() | kSurfaceHasAlpha));
    if (LoadImageSet(kRowBarSet) != 0) {
        DrawImageFrame(kRowBarFirst, kRowBarLast, &surface, kRowBar, 0, allocator, BlitOp::Blend);
        ReleaseImageSet(kRowBarSet);
    }
    m_rowSurface = surface;
}

void CRenderScrollSpriteHelpIdx::ReleaseRowSurface()
{
    DeleteSurface(m_rowSurface);
    m_rowSurface = nullptr;
}

// The fill with 0 has to come before the blend, or the previous title would remain under the new
// one when a page is used again for another row.
void CRenderScrollSpriteHelpIdx::ResetPage(CImageSprite* page)
{
    CQorvuSurface* surface = page != nullptr ? page->GetOwnSurface() : nullptr;
    if (surface == nullptr) {
        return;
    }
    surface->FillRect(Rect{0, 0, surface->Width(), surface->Height()}, 0, 0);
    if (m_rowSurface != nullptr) {
        BlitRectAlpha(Rect{0, 0, kIndexRow.w, kIndexRow.h}, Rect{0, 0, kIndexRow.w, kIndexRow.h}, surface, m_rowSurface,
                      255, BlitFilter::None, BlitOp::Blend);
    }
}

// words[2] holds the topic number that BuildIndex stored. The up row is tested before the range
// check because its marker stands for no topic; any other number outside the table gives an empty
// title.
void CRenderScrollSpriteHelpIdx::RenderPage(CImageSprite* page, const ScrollPageRecord& record)
{
    ResetPage(page);
    const int topic = record.row.words[2];
    const char* title = topic == kHelpUpRow                     ? kUpRowCaption
                        : topic >= 0 && topic < kHelpTopicCount ? kHelpTopics[topic].title
                                                                : "";
    DrawPlainText(page != nullptr ? page->GetOwnSurface() : nullptr, kIndexTextRect, title);
}

// Ties the text to the list: whenever the list redraws, its top row is turned into a pixel offset,
// so top row 3 scrolls the text by 3 * kLineHeight. kLineHeight has to agree with the 24-pixel
// rows of kExplanationRow, or text and list would drift apart.
void CScrollViewHelpExp::Redraw(int force)
{
    CScrollView::Redraw(force);
    if (m_owner != nullptr) {
        m_owner->ScrollExplanation(int(m_topRow) * CHelpDlg::kLineHeight);
    }
}

// Opens on the given topic with its parent as the group, so the index shows the topic among its
// siblings; the root is its own group. The starting pair is pushed at once, so the history is
// never empty and HistoryBack and HistoryForward can read an entry without checking.
CHelpDlg::CHelpDlg(int topic)
{
    m_dialogOptions = kSecondButton;
    m_button2Kind = 1;
    m_topic = ClampToHelpIndex(topic);
    m_group = m_topic == kHelpIndexRoot ? kHelpIndexRoot : ClampToHelpIndex(GetHelpTopicParent(m_topic));
    m_indexSource = ScrollRowSource{0, {}, kIndexRow.w, kIndexRow.h, m_indexRows};
    m_explanationSource = ScrollRowSource{0, {}, kExplanationRow.w, kExplanationRow.h, m_explanationRows};
    PushHistory();
}

CHelpDlg::~CHelpDlg()
{
    FreeParts();
    DestroyButtons();
}

// The history is a ring: m_historyStart is the slot of the oldest entry, and m_historyCursor
// counts from that entry, not from slot 0. With 4 entries and the cursor at 1, a push cuts the
// count to 2, writes the third entry and leaves count 3, cursor 2.
void CHelpDlg::PushHistory()
{
    if (m_historyCount > 0 && m_historyCursor < m_historyCount - 1) {
        m_historyCount = m_historyCursor + 1; // a new choice drops the entries ahead
    }
    m_history[(m_historyStart + m_historyCount) % kHistorySize] = HistoryEntry{m_group, m_topic};
    if (m_historyCount < kHistorySize) {
        ++m_historyCount;
    } else {
        // When the ring is full, the write above landed on the oldest entry's slot, since start +
        // size wraps to start. Moving the start on makes the next oldest entry the first.
        m_historyStart = (m_historyStart + 1) % kHistorySize;
    }
    m_historyCursor = m_historyCount - 1;
}

// Moves only the cursor, so the entries ahead stay available to HistoryForward until the next
// push. At the oldest entry the cursor stays and that entry is shown again. The index is rebuilt
// because the entry may belong to another group.
void CHelpDlg::HistoryBack()
{
    if (m_historyCursor > 0) {
        --m_historyCursor;
    }
    const HistoryEntry& entry = m_history[(m_historyStart + m_historyCursor) % kHistorySize];
    m_group = entry.group;
    m_topic = entry.topic;
    ShowTopic(true);
}

void CHelpDlg::HistoryForward()
{
    if (m_historyCursor < m_historyCount - 1) {
        ++m_historyCursor;
    }
    const HistoryEntry& entry = m_history[(m_historyStart + m_historyCursor) % kHistorySize];
    m_group = entry.group;
    m_topic = entry.topic;
    ShowTopic(true);
}

// The contents page is pushed like any other choice, so the back button returns to the topic left
// behind.
void CHelpDlg::GoToContents()
{
    m_group = m_topic = kHelpIndexRoot;
    PushHistory();
    ShowTopic(true);
}

void CHelpDlg::ChooseIndexRow(int row)
{
    // Rows past the count are left from an earlier group.
    if (row < 0 || row >= int(m_indexSource.rowCount)) {
        return;
    }
    const int chosen = m_indexRows[row].words[2];
    bool rebuild = false;
    // The up row leads to the parent of the group, not of the topic, and shows that parent as the
    // topic too.
    if (chosen == kHelpUpRow) {
        m_group = m_topic = GetHelpTopicParent(m_group);
        rebuild = true;
    } else if (chosen == m_topic) {
        // Choosing the topic already shown pushes nothing, so repeated clicks don't fill the
        // history; the text is still rebuilt and returns to its top.
        ShowTopic(false);
        return;
    } else {
        m_topic = chosen;
        // A heading becomes the group, and the index is rebuilt with its children. A plain topic
        // keeps its group, so the rows need no rebuilding.
        if (IsHelpHeading(chosen)) {
            m_group = chosen;
            rebuild = true;
        }
    }
    m_group = ClampToHelpIndex(m_group);
    m_topic = ClampToHelpIndex(m_topic);
    PushHistory();
    ShowTopic(rebuild);
}

// Only the topic changes; the index stays on the group the reader came from. The hover is dropped
// first because it belongs to the old text, which ShowTopic replaces by parsing the new one.
void CHelpDlg::FollowLink(int linkId)
{
    m_topic = GetHelpLinkTopic(linkId);
    m_hoveredLink = nullptr;
    m_linkText.m_hoveredLink = -1;
    PushHistory();
    ShowTopic(false);
}

// x and y are relative to the explanation's top left corner. The text is redrawn only when the
// segment under the pointer changes, so moving within one link costs no drawing. The segment is
// kept for OnEvent, which follows it on a click.
bool CHelpDlg::HoverExplanation(int x, int y)
{
    const LinkSegment* segment = m_linkText.HitTest(x, y);
    const bool changed = segment != m_hoveredLink;
    m_hoveredLink = segment;
    if (changed && m_panels[kTextSprite] != nullptr) {
        m_linkText.Draw(m_panels[kTextSprite]->GetOwnSurface());
    }
    return changed;
}

void CHelpDlg::SetButtonEnabled(int index, bool enabled)
{
    if (m_helpButtons[index] != nullptr) {
        m_helpButtons[index]->SetEnabled(enabled ? 1 : 0);
    }
}

void CHelpDlg::DrawTitle()
{
    CQorvuSurface* surface = m_title != nullptr ? m_title->GetOwnSurface() : nullptr;
    if (surface == nullptr) {
        return;
    }
    surface->FillRect(Rect{0, 0, surface->Width(), surface->Height()}, 0, 0);
    if (m_topic >= 0 && m_topic < kHelpTopicCount) {
        DrawPlainText(surface, Rect{0, 0, kTitleRect.w, kTitleRect.h}, kHelpTopics[m_topic].title);
    }
}

// The index and the explanation follow the topic also while the dialog is not up, so what it
// shows next is ready; only the drawing waits for the parts.
void CHelpDlg::ShowTopic(bool rebuildIndex)
{
    DrawTitle();
    // The contents button is off only when both group and topic are the root. Back and forward
    // follow the cursor: with 3 entries and the cursor at 2, back is on and forward is off.
    SetButtonEnabled(kButtonContents, m_group != kHelpIndexRoot || m_topic != kHelpIndexRoot);
    SetButtonEnabled(kButtonBack, m_historyCursor > 0);
    SetButtonEnabled(kButtonForward, m_historyCursor < m_historyCount - 1);
    if (rebuildIndex) {
        BuildIndex();
    }
    BuildExplanation();
}

// Lists the group's children in table order, with an up row in front unless the group is the root.
// The row number n counts the up row too, and filling stops at kIndexRows, the size of
// m_indexRows.
void CHelpDlg::BuildIndex()
{
    uint32_t n = 0;
    if (m_group != kHelpIndexRoot) {
        m_indexRows[n] = ScrollRowRecord{int32_t(n), {0, 1, kHelpUpRow}};
        ++n;
    }
    // Row 0 stays selected when the topic is not among the children, as after choosing a heading,
    // whose own number is now the group.
    m_selectedIndexRow = 0;
    for (int j = 0; j < kHelpTopicCount && n < kIndexRows; ++j) {
        if (GetHelpTopicParent(j) != m_group) {
            continue;
        }
        if (j == m_topic) {
            m_selectedIndexRow = int32_t(n);
        }
        m_indexRows[n] = ScrollRowRecord{int32_t(n), {j == m_topic ? 1 : 0, 1, j}};
        ++n;
    }
    m_indexSource.rowCount = n;
    const int count = int(n);
    // Puts the selected row at the top unless that would leave blank rows below the last one. With
    // 14 rows and row 12 selected, min(12, 14 - 10) = 4, so rows 4 to 13 show; with fewer than 10
    // rows the list starts at 0.
    m_indexTopRow = count < kVisibleIndexRows ? 0 : std::min(m_selectedIndexRow, count - kVisibleIndexRows);
    if (m_indexList != nullptr) {
        m_indexList->Reload(m_indexSource);
        for (uint32_t i = 0; i < n; ++i) {
            m_indexList->SetRowData(&m_indexRows[i], i); // Reload reads only the count and the geometry
        }
        m_indexList->SetRowCount(n, uint32_t(m_indexTopRow), 0);
        m_indexList->m_selectedRow = m_selectedIndexRow;
        m_indexList->Redraw(1);
    }
}

// Without a valid topic or message the text is empty, which still gives one row. The scroll
// position returns to 0 for each new text, so a long topic left halfway down doesn't shift the
// next one.
void CHelpDlg::BuildExplanation()
{
    const int messageId = m_topic >= 0 && m_topic < kHelpTopicCount ? kHelpTopics[m_topic].messageId : -1;
    m_text = "";
    if (messageId >= 0) {
        MessageRequest request;
        const char* text = GetMessageText(MakeMessageRequest(messageId, &request));
        m_text = text != nullptr ? text : "";
    }
    m_linkText.SetScrollY(0);
    m_linkText.Parse(m_text); // a failed parse keeps what it read
    const uint32_t lines = SplitHelpLines(m_text, m_explanationRows, kExplanationRows);
    m_explanationSource.rowCount = lines;
    if (m_explanationList != nullptr) {
        m_explanationList->Reload(m_explanationSource);
        for (uint32_t i = 0; i < lines; ++i) {
            m_explanationList->SetRowData(&m_explanationRows[i], i);
        }
        m_explanationList->SetRowCount(lines, 0, 1);
    }
    // Also draws the new text when the list could not be made, since it needs only the text
    // sprite.
    ScrollExplanation(0);
}

// Writes one record per line, with the line's starting byte offset in words[0], and returns the
// count, at most maxRows. "ab\ncd\n" gives 2 rows with offsets 0 and 3. Null or empty text gives
// one row at offset 0; 0 is returned only when there is no room for rows.
uint32_t SplitHelpLines(const char* text, ScrollRowRecord* rows, uint32_t maxRows)
{
    if (rows == nullptr || maxRows == 0) {
        return 0;
    }
    if (text == nullptr) {
        text = "";
    }
    const int length = int(std::strlen(text));
    uint32_t lines = 1;
    rows[0] = ScrollRowRecord{0, {0, 0, 0}};
    for (int i = 0; i < length && lines < maxRows; ++i) {
        if (text[i] != '\n' && text[i] != '\r') {
            continue;
        }
        if (i + 1 == length && text[i] == '\n') {
            break; // a closing line feed starts no empty line
        }
        rows[lines] = ScrollRowRecord{int32_t(lines), {i + 1, 0, 0}};
        ++lines;
    }
    return lines;
}

void CHelpDlg::ScrollExplanation(int pixels)
{
    m_linkText.SetScrollY(pixels);
    if (m_panels[kTextSprite] != nullptr) {
        m_linkText.Draw(m_panels[kTextSprite]->GetOwnSurface());
    }
}

// A panel that fails is logged and skipped, and the dialog goes on without it, so every use of
// m_panels and m_title has to allow for null. The panels are placed through the content view, so
// it must exist before this runs.
void CHelpDlg::BuildPanels()
{
    ovgl::IMemoryAllocator* allocator = m_setup.allocator;
    for (int i = 0; i < kPanelCount; ++i) {
        const PanelLayout& layout = kPanels[i];
        CImageSprite* sprite = NewViewObject<CImageSprite>(allocator);
        if (sprite == nullptr || sprite->Create(allocator, FieldPoint{layout.rect.x, layout.rect.y},
                                                m_setup.priority + (i == kTextSprite ? 2 : 1),
                                                Size{layout.rect.w, layout.rect.h}, m_contentView, 1) == 0) {
            DeleteViewObject(allocator, sprite);
            LogLine("help: a panel could not be made\n");
            continue;
        }
        // The text sprite has image set -1 and is left bare for the link text. A set is released
        // only after it was loaded, which keeps the two calls paired.
        if (layout.imageSet >= 0 && LoadImageSet(layout.imageSet) != 0) {
            CQorvuSurface* surface = sprite->GetOwnSurface();
            DrawImageFrame(layout.first, layout.last, &surface, Rect{0, 0, layout.rect.w, layout.rect.h}, 0, allocator,
                           BlitOp::Blend);
            ReleaseImageSet(layout.imageSet);
        }
        m_panels[i] = sprite;
    }
    m_title = NewViewObject<CFontSprite>(allocator);
    if (m_title != nullptr && m_title->Create(allocator, FieldPoint{kTitleRect.x, kTitleRect.y}, m_setup.priority + 3,
                                              Size{kTitleRect.w, kTitleRect.h}, m_contentView) == 0) {
        DeleteViewObject(allocator, m_title);
    }
    HoldImageSets6To9(1);
    // The buttons stand above the content view, over the frame: as the content view's children they
    // would lie outside its rectangle, where no click reaches them. The dialog holds them, at the same
    // place on the screen.
    const FieldPoint content =
        m_contentView != nullptr ? FieldPoint{m_contentView->m_x, m_contentView->m_y} : FieldPoint{0, 0};
    for (int i = 0; i < kHelpButtonCount; ++i) {
        Rect rect = kButtons[i].rect;
        // The layout is relative to the content view, but the dialog is the parent, so the view's
        // offset is added here. A y of -38 with a height of 36 ends 2 pixels above the content
        // view.
        rect.x += content.x;
        rect.y += content.y;
        m_helpButtons[i] = MakeTextButton(allocator, kButtons[i].id + m_setup.idBase, m_setup.priority + 3, this, rect,
                                          kButtons[i].caption);
    }
    HoldImageSets6To9(0);
}

// Each list is given its renderer when created, so both objects must exist first, and FreeParts
// has to take them down in the reverse order. The options, and the owner of the explanation list,
// are set before Create.
void CHelpDlg::BuildLists()
{
    ovgl::IMemoryAllocator* allocator = m_setup.allocator;
    m_indexRenderer = NewViewObject<CRenderScrollSpriteHelpIdx>(allocator);
    m_indexList = NewViewObject<CScrollView>(allocator);
    if (m_indexRenderer != nullptr && m_indexList != nullptr) {
        m_indexRenderer->CreateRowSurface(allocator);
        m_indexList->m_options = CScrollView::kHighlight;
        if (m_indexList->Create(allocator, m_setup.idBase + kIndexList, m_setup.priority + 2, m_indexRenderer,
                                m_contentView, kIndexRect, m_indexSource) == 0) {
            LogLine("help: the index could not be made\n");
        } else if (m_contentView != nullptr) {
            m_indexList->m_parent = nullptr; // Create only names the parent
            m_contentView->AddChild(m_indexList);
        }
    }
    m_explanationRenderer = NewViewObject<CRenderScrollSpriteHelpExp>(allocator);
    m_explanationList = NewViewObject<CScrollViewHelpExp>(allocator);
    if (m_explanationRenderer != nullptr && m_explanationList != nullptr) {
        m_explanationList->m_owner = this;
        m_explanationList->m_options = CScrollView::kNoRowMarks | CScrollView::kNoSelectRedraw |
                                       CScrollView::kNoPressRedraw | CScrollView::kSilentPress;
        if (m_explanationList->Create(allocator, m_setup.idBase + kExplanationList, m_setup.priority + 2,
                                      m_explanationRenderer, m_contentView, kExplanationRect,
                                      m_explanationSource) == 0) {
            LogLine("help: the explanation could not be made\n");
        } else if (m_contentView != nullptr) {
            // As for the index, the parent is cleared so that AddChild makes the real link.
            m_explanationList->m_parent = nullptr;
            m_contentView->AddChild(m_explanationList);
        }
    }
}

// The order matters: BuildFrame comes before the parts placed in the content view, and the link
// text is initialised before ShowTopic parses into it. ShowTopic runs last of these, once the
// lists and sprites it fills are there.
void CHelpDlg::Open()
{
    BuildFrame();
    CreateButtons();
    m_linkText.Init(m_setup.allocator);
    m_linkText.Clear();
    BuildPanels();
    BuildLists();
    CStrategyBaseCmdDialog2::Open();
    ShowTopic(true);
    // The window takes gestures while the help is up: no touch registration meanwhile.
    if (CQorvuDisplayManager* display = GetDisplayManager()) {
        // Only the touch bit is saved, so Close can put it back without undoing other input flags
        // changed in the meantime.
        m_savedTouchFlag = display->InputFlags() & InputFlagBits::kTouchWindow;
        display->InputFlags() &= ~InputFlagBits::kTouchWindow;
        display->ApplyTouchRegistration();
    }
}

void CHelpDlg::Close()
{
    CStrategyBaseCmdDialog2::Close();
    if (CQorvuDisplayManager* display = GetDisplayManager()) {
        display->InputFlags() = (display->InputFlags() & ~InputFlagBits::kTouchWindow) | m_savedTouchFlag;
        display->ApplyTouchRegistration();
    }
}

void CHelpDlg::SetVisible(int flag)
{
    for (CImageSprite* panel : m_panels) {
        if (panel != nullptr) {
            panel->HideTemporarily(flag != 0 ? 1 : 0);
        }
    }
    for (CQorvuStrNarButton* button : m_helpButtons) {
        if (button != nullptr) {
            button->SetVisible(flag);
        }
    }
    if (m_title != nullptr) {
        m_title->HideTemporarily(flag != 0 ? 1 : 0);
    }
    if (m_indexList != nullptr) {
        m_indexList->SetVisible(flag);
    }
    if (m_explanationList != nullptr) {
        m_explanationList->SetVisible(flag);
    }
    CStrategyBaseCmdDialog2::SetVisible(flag);
    // Draws the title and text again without rebuilding the index; the explanation starts from its
    // top.
    ShowTopic(false);
}

// Sprites that already have a manager are skipped, so a repeated call doesn't add them twice. One
// failure doesn't stop the rest: the others are still added, the base class still runs because it
// stands first in the condition, and the result is 0.
int CHelpDlg::AttachSprites()
{
    ReinsertChild(m_contentView);
    int ok = 1;
    for (CQorvuSprite* sprite :
         {static_cast<CQorvuSprite*>(m_panels[kPanel]), static_cast<CQorvuSprite*>(m_panels[kTitlePlate]),
          static_cast<CQorvuSprite*>(m_panels[kTextFrame]), static_cast<CQorvuSprite*>(m_panels[kTextSprite]),
          static_cast<CQorvuSprite*>(m_panels[kIndexFrame]), static_cast<CQorvuSprite*>(m_title)}) {
        if (sprite != nullptr && sprite->GetManager() == nullptr && AddSpriteToTopScreen(sprite) == 0) {
            ok = 0;
        }
    }
    return CStrategyBaseCmdDialog2::AttachSprites() != 0 && ok != 0 ? 1 : 0;
}

int CHelpDlg::DetachSprites()
{
    FreeParts();
    DestroyButtons();
    return CStrategyBaseCmdDialog2::DetachSprites();
}

// Runs from DetachSprites and again from the destructor, so the pointers must be null after the
// first pass. Each list gives up its parts before its renderer is deleted, because it was created
// on that renderer. The hovered segment is forgotten before the link text is freed.
void CHelpDlg::FreeParts()
{
    ovgl::IMemoryAllocator* allocator = m_setup.allocator;
    if (m_indexList != nullptr) {
        m_indexList->ReleaseParts();
    }
    FreeChild(m_contentView, m_indexList, allocator);
    if (m_indexRenderer != nullptr) {
        m_indexRenderer->ReleaseRowSurface();
    }
    DeleteViewObject(allocator, m_indexRenderer);
    if (m_explanationList != nullptr) {
        m_explanationList->ReleaseParts();
    }
    FreeChild(m_contentView, m_explanationList, allocator);
    DeleteViewObject(allocator, m_explanationRenderer);
    DeleteSprite(allocator, m_title);
    for (CQorvuStrNarButton*& button : m_helpButtons) {
        FreeChild(this, button, allocator);
    }
    for (CImageSprite*& panel : m_panels) {
        DeleteSprite(allocator, panel);
    }
    m_hoveredLink = nullptr;
    m_linkText.Free();
}

// Control ids were made by adding idBase, so it is taken off before comparing. A click in the
// explanation carries no link of its own: it follows the one found by the last mouse move, and
// does nothing when there was none. The base class receives every event afterwards, handled here
// or not.
void CHelpDlg::OnEvent(ViewEvent& event)
{
    const int id = event.id - m_setup.idBase;
    switch (event.code) {
    case kEventClick:
        if (id == kContentsButton) {
            GoToContents();
        } else if (id == kBackButton) {
            HistoryBack();
        } else if (id == kForwardButton) {
            HistoryForward();
        } else if (id == kIndexList && m_indexList != nullptr) {
            ChooseIndexRow(m_indexList->m_selectedRow);
        } else if (id == kExplanationList && m_hoveredLink != nullptr) {
            FollowLink(m_hoveredLink->linkId);
        }
        break;
    case kEventMouseMove:
        if (m_explanationList != nullptr) {
            const FieldPoint origin = m_explanationList->GetAbsolutePosition();
            HoverExplanation(event.x - origin.x, event.y - origin.y);
        }
        break;
    default:
        break;
    }
    CStrategyBaseCmdDialog2::OnEvent(event);
}

// A null allocator is replaced by the root allocator. Setup has to come before DoModalOver, since
// building the parts reads the allocator, priority and id base from m_setup. The dialog is a local
// object, destroyed with its parts when this function returns.
void OpenHelpDialog(ovgl::IMemoryAllocator* allocator, int topic, CView* owner, int frameStyle)
{
    if (allocator == nullptr) {
        allocator = ovgl::GetRootAllocator();
    }
    CHelpDlg dialog(topic);
    DialogSetup setup;
    InitDialogSetup(&setup);
    setup.allocator = allocator;
    setup.priority = kDialogPriority;
    setup.width = kDialogWidth;
    setup.height = kDialogHeight;
    setup.idBase = kBaseControlId;
    setup.dialogId = kDialogId;
    dialog.Setup(setup);
    dialog.m_backgroundKind = frameStyle;
    dialog.DoModalOver(owner);
}
