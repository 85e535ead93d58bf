/*
 * Runs the modal list of saved games and hands back the file name of the slot the player picks.
 * RunSavedataLoadDialog sets up the dialog, whose Open builds a view that reads the slot table
 * once and makes tabs, slot buttons, still pictures of those buttons and a details pane. Hovering
 * a slot fills the details pane, and a click on an intact slot records the choice, which the
 * dialog then finds and turns into its result. Page changes go through SetPage, which only starts
 * a timer; Animate slides the still pictures and brings the live buttons back at the end. The
 * dialog copies the name out in EndOk, because the view is freed when the sprites are detached.
 */
#include "frontend/startup/savedata_load_dialog.h"

#include <algorithm>
#include <cstring>

#include "blit/surface.h"
#include "frontend/startup/startup_layout.h"
#include "frontend/startup/startup_titles.h"
#include "game/save_file.h"
#include "game/save_slot_texts.h"
#include "host/events.h"
#include "ovgl/memory_allocator.h"
#include "platform/err_log_file.h"
#include "platform/text_format.h"
#include "sound/sound_front.h"
#include "strategy/commands/save_dialog.h"
#include "ui/draw/button_images.h"
#include "ui/draw/draw_utils.h"
#include "ui/image/face_cache.h"
#include "ui/image/image_bank.h"
#include "ui/image/image_set_cache.h"
#include "ui/message/wrap_text.h"
#include "ui/sprite/image_sprite.h"
#include "ui/sprite/screen_effect.h"
#include "ui/sprite/sprite_screen.h"
#include "ui/ui_port.h"
#include "ui/view/display_manager.h"
#include "ui/view/view_objects.h"
#include "ui/widget/dialog_controls.h"
#include "ui/widget/group_button.h"
#include "ui/widget/param_view.h"
#include "ui/widget/str_button.h"

namespace {

// Loads (hold 1) or releases (hold 0) the sets first..last.
void HoldImageSets(int first, int last, int hold)
{
    for (int set = first; set <= last; ++set) {
        // Sets are released in the reverse of the order they were loaded: for 91 to 94, loading
        // runs 91, 92, 93, 94 and releasing runs 94, 93, 92, 91, since first + last - set counts
        // down as set counts up.
        HoldImageSet(hold != 0 ? set : first + last - set, hold);
    }
}

constexpr int kTabImageGroup = 879;
constexpr int kSlotImageGroup = 1368;
constexpr int kTabImageSet = 83;
constexpr int kFirstSlotImageSet = 91, kLastSlotImageSet = 94;
constexpr int kCaptionLeft = 0, kCaptionCentred = 2;
constexpr int kSoundPage = 2;
constexpr Rect kTabRect{0, 0, 104, 48};
// Smaller than the tab width of 104, so neighbouring tabs overlap by 10; tab 2 starts at x 188.
constexpr int kTabPitch = 94;
constexpr Rect kSlotRect{16, 57, 500, 64};
// The buttons are 64 high, so a gap of 6 stays between rows; the third row of a page starts at 57
// + 2 * 70 = 197.
constexpr int kSlotPitch = 70;
constexpr int kMiniMapX = 789, kMiniMapY = 238, kMiniMapW = 206, kMiniMapH = 172;
constexpr Rect kFaceRect{532, 77, 240, 342};
constexpr int kHelpTopic = 693;
constexpr int kMinSideBandWidth = 8;
constexpr uint32_t kSideBandColour = 0xFF000000;
constexpr int kLoadDialogContentHeight = 458;
// The darkening behind the list when it is opened over a game.
constexpr int kInGameDimEffect = 0;
constexpr uint32_t kInGameDimMs = 1000, kInGameUndimMs = 500;
constexpr int32_t kInGameDimLevel = 178;

// Detail rows: title line, difficulty, ruler, play time; the comment has a text sprite of its own.
enum DetailRow { kDetailTitle, kDetailDifficulty, kDetailRuler, kDetailPlayTime };
// The comment's area inside its box: (8, 4) 212 x 116 of the 236 x 124 text at (773, 102).
constexpr Rect kCommentRect{773 + 8, 102 + 4, 212, 116};
constexpr int kCommentColumns = 21, kCommentLines = 4;
// Each text on its plate or box: the title line on the title plate, the difficulty on its plate,
// the ruler and the play time in the box over the face's foot, the comment in the comment box (rows
// are 36 high, their text 8 below the top).
constexpr Rect kDetailRects[CSavedataLoadView::kDetailRows] = {
    {556, 49, 435, 36},
    {899, 50, 84, 36},
    {594, 344, 116, 36},
    {564, 376, 180, 36},
};
constexpr ParamViewStyle kDetailStyles[CSavedataLoadView::kDetailRows] = {
    {0, 0, 0, 8, 419, 0, 0},
    {0, 0, 0, 0, 84, 2, 0},
    {0, 0, 0, 10, 96, 2, 0},
    {8, 60, 0, 78, 90, 1, 0},
};
// The detail boxes: a single picture (first == last) or a nine-piece frame, from their image set.
struct DetailBox {
    Rect rect;
    int priority;
    int set, first, last;
};
// The priorities are added to the view's own. They lie above the face at +100 and below the texts
// at kDetailTextPriority, so a box covers the face but not its text.
constexpr DetailBox kDetailBoxSpecs[CSavedataLoadView::kDetailBoxes] = {
    {{530, 48, 556, 48}, 128, 88, 1270, 1270},
    {{744, 93, 272, 142}, 127, 65, 699, 707},
    {{552, 348, 200, 64}, 129, 69, 726, 734},
    {{899, 55, 84, 28}, 129, 37, 533, 541},
};
// The detail texts above every box.
constexpr int kDetailTextPriority = 256;

// Returns null when the view object cannot be made, which callers must check. The parent given
// here only serves Create; the button is not linked until the caller passes it to AddChild.
CQorvuStrButton* MakeStrButton(ovgl::IMemoryAllocator* allocator, int32_t id, uint32_t priority, CView* parent,
                               const Rect& rect, int imageGroup)
{
    CQorvuStrButton* button = MakeView<CQorvuStrButton>(allocator);
    if (button == nullptr) {
        return nullptr;
    }
    button->Create(allocator, id, priority, parent, rect);
    ApplyStrButtonImageSet(imageGroup, button);
    button->m_parent = nullptr; // AddChild links it
    return button;
}

} // namespace

CSavedataLoadView::~CSavedataLoadView()
{
    CSavedataLoadView::ReleaseSprite();
}

// Rebuilds the per-slot tables from the save folder listing and returns the number listed.
// m_present holds the slot's own number, or -1 when there is no file. A damaged file still counts
// as present, with the reason kept in m_damage.
int CSavedataLoadView::ListSaveSlots()
{
    // Each slot is reset first because the second loop skips slots without a file and would
    // otherwise leave their previous state in place.
    for (int s = 0; s < kSlotCount; ++s) {
        m_present[s] = -1;
        m_damage[s] = SaveRefusal::kNone;
        m_fileNames[s][0] = '\0';
    }
    // Every valid slot file 0-29 is listed, however many stray files share the pattern.
    m_listedCount = EnumerateSaveSlots();
    for (int s = 0; s < kSlotCount; ++s) {
        const SaveSlotEntry& entry = GetSaveSlotEntry(s);
        if (entry.fileName.empty()) {
            continue;
        }
        m_present[s] = s;
        m_damage[s] = entry.damage;
        CopyTextN(m_fileNames[s], int(sizeof(m_fileNames[s])) - 1, entry.fileName.c_str());
    }
    // The most recent slot is asked for only when something was listed; -1 makes Create open the
    // first page and keeps the newest mark off every button.
    m_newestSlot = m_listedCount > 0 ? GetMostRecentSaveSlot() : -1;
    return m_listedCount;
}

// The order matters: ListSaveSlots must run before BuildSlotButtons, which takes captions and
// enabled states from its tables, and the buttons must exist before UpdatePartVisibility sorts
// them by page. The tab and slot image sets are held only while the buttons are built.
void CSavedataLoadView::Create(ovgl::IMemoryAllocator* allocator, int32_t id, uint32_t priority, const Rect& rect,
                               CView* parent)
{
    m_viewAllocator = PlaceStartupView(this, allocator, id, priority, rect, parent);
    m_panel = MakeStartupPanel(m_viewAllocator, Rect{-80, 34, 1184, 389}, priority, this);
    ListSaveSlots();
    HoldImageSet(kTabImageSet, 1);
    HoldImageSets(kFirstSlotImageSet, kLastSlotImageSet, 1);
    BuildTabs();
    BuildSlotButtons();
    HoldImageSets(kFirstSlotImageSet, kLastSlotImageSet, 0);
    HoldImageSet(kTabImageSet, 0);
    BuildDetails();
    // The list opens on the page of the newest save. The page is assigned directly rather than
    // through SetPage, so no slide runs on opening.
    m_currentPage = m_newestSlot >= 0 ? m_newestSlot / kSlotsPerPage : 0;
    if (m_tabGroup != nullptr && m_tabs[m_currentPage] != nullptr) {
        m_tabGroup->Select(m_tabs[m_currentPage], 0);
    }
    UpdatePartVisibility();
    ShowSlotDetails(-1);
    AllowPenFlicks(1); // a flick turns the page
}

void CSavedataLoadView::BuildTabs()
{
    m_tabGroup = MakeView<CGroupButton>(m_viewAllocator);
    if (m_tabGroup == nullptr) {
        return;
    }
    m_tabGroup->Create(m_viewAllocator, kPageCount, m_priority + 48, Rect{0, 0, 624, 48}, this);
    m_tabGroup->m_parent = nullptr;
    AddChild(m_tabGroup);
    for (int i = 0; i < kPageCount; ++i) {
        const Rect rect{kTabRect.x + kTabPitch * i, kTabRect.y, kTabRect.w, kTabRect.h};
        // The tab's id carries its page number, which OnEvent recovers by subtracting the view's
        // id and kFirstTabId.
        CQorvuStrButton* tab = MakeStrButton(m_viewAllocator, m_id + kFirstTabId + i, m_priority + 48 + i, m_tabGroup,
                                             rect, kTabImageGroup);
        if (tab == nullptr) {
            continue;
        }
        tab->SetFontSize(1);
        tab->SetStateTextColors(37, 38, 37, 37, 38, 37);
        char caption[16] = {};
        FormatSavePageLabel(caption, int(sizeof(caption)), i);
        const Rect whole{3, -3, rect.w, rect.h};
        tab->SetText(caption, &whole, kCaptionCentred);
        m_tabGroup->AddButton(tab);
        m_tabs[i] = tab;
    }
}

// Makes buttons for the slots of all pages at once. Slots with the same remainder by kSlotsPerPage
// share one position, so UpdatePartVisibility has to keep all but the current page hidden.
void CSavedataLoadView::BuildSlotButtons()
{
    for (int s = 0; s < kSlotCount; ++s) {
        const Rect rect{kSlotRect.x, kSlotRect.y + (s % kSlotsPerPage) * kSlotPitch, kSlotRect.w, kSlotRect.h};
        CQorvuStrButton* button =
            MakeStrButton(m_viewAllocator, m_id + kFirstSlotId + s, m_priority + 64, this, rect, kSlotImageGroup);
        if (button == nullptr) {
            continue;
        }
        button->SetStateTextColors(78, 79, 80, 79, 81, 81);
        const Rect captionRect{12, 0, rect.w - 24, rect.h};
        button->SetText(GetSlotButtonText(s), &captionRect, kCaptionLeft);
        if (m_present[s] < 0) {
            button->SetEnabled(0); // an absent slot takes no choice
        }
        AddChild(button);
        m_slotButtons[s] = button;
        // This comes last because the snapshot copies the button's finished look, caption and
        // disabled state included, and finds the button through m_slotButtons.
        MakeSnapshot(s);
    }
    m_slot0Rect = kSlotRect;
}

// Copies the slot button's picture into a sprite of its own, which stands in for the button while
// pages slide. The button must already be in m_slotButtons, since it is used without a null check.
void CSavedataLoadView::MakeSnapshot(int slot)
{
    CQorvuStrButton* button = m_slotButtons[slot];
    const Rect rect{kSlotRect.x, kSlotRect.y + (slot % kSlotsPerPage) * kSlotPitch, kSlotRect.w, kSlotRect.h};
    CImageSprite* snapshot = MakeView<CImageSprite>(m_viewAllocator);
    if (snapshot == nullptr) {
        return;
    }
    if (snapshot->Create(m_viewAllocator, FieldPoint{rect.x, rect.y}, m_priority + 64, Size{rect.w, rect.h}, this, 1) ==
        0) {
        // On failure the entry in m_snapshots is not set, and the slide passes over that row.
        DeleteViewObject(m_viewAllocator, snapshot);
        return;
    }
    // The look of the button at rest (its shown surface is set only by its first refresh).
    const int state = button->StateFor(0);
    if (button->m_stateSurfaces[state] != nullptr) {
        BlitRectAlpha(Rect{0, 0, rect.w, rect.h}, button->m_stateRects[state], snapshot->GetOwnSurface(),
                      button->m_stateSurfaces[state], 255, BlitFilter::None, BlitOp::Copy);
    }
    // Snapshots stay hidden except during a slide; PlaceSnapshots shows them and Animate hides
    // them again.
    snapshot->SetVisible(0);
    m_snapshots[slot] = snapshot;
}

// Builds the details pane once, hidden or empty; ShowSlotDetails later fills the same parts for
// whichever slot is hovered. Parts that cannot be created are dropped, so every later use checks
// for null.
void CSavedataLoadView::BuildDetails()
{
    // Under the detail rows, so their texts stay readable over the face.
    m_faceSprite = MakeView<CImageSprite>(m_viewAllocator);
    if (m_faceSprite != nullptr &&
        m_faceSprite->Create(m_viewAllocator, FieldPoint{kFaceRect.x, kFaceRect.y}, m_priority + 100,
                             Size{kFaceRect.w, kFaceRect.h}, this, 1) == 0) {
        DeleteViewObject(m_viewAllocator, m_faceSprite);
    }
    for (int k = 0; k < kDetailRows; ++k) {
        CParamView2* row = MakeView<CParamView2>(m_viewAllocator);
        if (row == nullptr) {
            continue;
        }
        row->Create(kDetailRects[k], m_viewAllocator, m_id + 0x1080 + k, m_priority + kDetailTextPriority,
                    kDetailStyles[k], this);
        row->m_parent = nullptr;
        AddChild(row);
        m_details[k] = row;
    }
    for (int b = 0; b < kDetailBoxes; ++b) {
        const DetailBox& spec = kDetailBoxSpecs[b];
        CImageSprite* box = MakeStartupSprite(m_viewAllocator, spec.rect, m_priority + spec.priority, this);
        m_detailBoxes[b] = box;
        if (box == nullptr || box->GetOwnSurface() == nullptr) {
            continue;
        }
        // The image set is needed only while the box is painted, because the result stays in the
        // box's own surface; it is released again before the next box.
        LoadImageSet(spec.set);
        CQorvuSurface* holder = box->GetOwnSurface();
        if (spec.first == spec.last) {
            Rect source{0, 0, 0, 0};
            if (CQorvuSurface* sheet = FindImageRect(spec.first, &source)) {
                BlitRectAlpha(Rect{0, 0, spec.rect.w, spec.rect.h}, source, holder, sheet, 255, BlitFilter::Bilinear,
                              BlitOp::Copy);
            }
        } else {
            DrawImageFrame(spec.first, spec.last, &holder, Rect{0, 0, spec.rect.w, spec.rect.h}, 0, m_viewAllocator,
                           BlitOp::Copy);
        }
        ReleaseImageSet(spec.set);
        box->SetVisible(0);
    }
    m_commentText = MakeView<CFontSprite>(m_viewAllocator);
    if (m_commentText != nullptr &&
        m_commentText->Create(m_viewAllocator, FieldPoint{kCommentRect.x, kCommentRect.y},
                              m_priority + kDetailTextPriority, Size{kCommentRect.w, kCommentRect.h}, this) == 0) {
        DeleteViewObject(m_viewAllocator, m_commentText);
    }
    if (m_commentText != nullptr) {
        m_commentText->SetVisible(0);
    }
    m_miniMap = MakeView<CSaveMiniMap>(m_viewAllocator);
    if (m_miniMap != nullptr && m_miniMap->Create(m_viewAllocator, m_id + kMiniMapId, m_priority + 128, this, kMiniMapX,
                                                  kMiniMapY, kMiniMapW, kMiniMapH) == 0) {
        DeleteViewObject(m_viewAllocator, m_miniMap);
        m_miniMap = nullptr;
    }
}

// The unsigned comparison covers both ends of the range: a slot of -1 becomes a huge number, fails
// the test and gives the empty string.
const char* CSavedataLoadView::GetSlotFileName(int slot) const
{
    return unsigned(slot) < unsigned(kSlotCount) ? m_fileNames[slot] : "";
}

// Reports damage only for a slot that has a file, so an absent or out-of-range slot reads as
// undamaged; pair it with a presence check where that difference matters.
SaveRefusal CSavedataLoadView::GetSlotDamage(int slot) const
{
    return unsigned(slot) < unsigned(kSlotCount) && m_present[slot] >= 0 ? m_damage[slot] : SaveRefusal::kNone;
}

// The result points to one static buffer that the next call overwrites, so use it before asking
// for another slot. Absent and out-of-range slots give an empty text.
const char* CSavedataLoadView::GetSlotButtonText(int slot) const
{
    static char s_text[128];
    s_text[0] = '\0';
    if (unsigned(slot) >= unsigned(kSlotCount) || m_present[slot] < 0) {
        return s_text;
    }
    SaveSlotButtonTexts texts;
    FormatSaveSlotButton(&texts, slot);
    // A damaged slot is marked as such, even the newest.
    const char* mark = m_damage[slot] != SaveRefusal::kNone ? "破損" : slot == m_newestSlot ? "最新" : "";
    // Slots count from 0 but are shown from 1, so slot 0 reads as " 1". The ruler's name is padded
    // to 20 bytes to line up the text that follows it.
    FormatTextBounded(s_text, int(sizeof(s_text)), "%2d  %-20s%s  \x1b[36x%s\x1b[0x", slot + 1, texts.ruler,
                      texts.written, mark);
    return s_text;
}

// Takes an id relative to the view, not a slot number: kFirstSlotId + 3 shows slot 3. An id that
// names no present slot, such as the -1 passed by several callers, empties and hides the details.
// A damaged slot counts as present here and still shows its header.
void CSavedataLoadView::ShowSlotDetails(int32_t relativeId)
{
    const int slot = relativeId - kFirstSlotId;
    const bool present = slot >= 0 && slot < kSlotCount && m_present[slot] >= 0;
    // Must be set before ShowDetailBoxes below, which shows the boxes only when m_detailsSlot
    // names a slot.
    m_detailsSlot = present ? slot : -1;
    for (CParamView2* row : m_details) {
        if (row != nullptr) {
            row->SetLabelText("");
            row->SetValueText("");
            row->SetVisible(present ? 1 : 0);
        }
    }
    if (m_miniMap != nullptr) {
        m_miniMap->Draw(present ? &GetSaveSlotEntry(slot).header : nullptr);
        m_miniMap->SetVisible(present ? 1 : 0);
    }
    ShowDetailBoxes(present ? 1 : 0);
    DrawRulerFace(present ? GetSaveSlotEntry(slot).header.GetRulerFace() : -1);
    if (!present) {
        return;
    }
    const SaveFileHeader& header = GetSaveSlotEntry(slot).header;
    char title[128] = {};
    FormatSaveSummaryLine(title, int(sizeof(title)), header);
    char ruler[32] = {};
    FormatTextBounded(ruler, int(sizeof(ruler)), "%s", header.GetRulerName());
    char playTime[32] = {};
    FormatSavePlayTime(playTime, int(sizeof(playTime)), header.GetPlayTime());
    const char* values[kDetailRows][2] = {
        {"", title}, {"", GetSaveDifficultyWord(header)}, {"", ruler}, {kSavePlayTimeLabel, playTime}};
    // The comment is wrapped after ShowDetailBoxes has run, at 21 columns and 4 lines at most,
    // into the member buffer that the sprite text is drawn from.
    WrapTextLines(m_shownComment, sizeof(m_shownComment), header.GetComment(), kCommentColumns, kCommentLines);
    if (m_commentText != nullptr && m_commentText->GetOwnSurface() != nullptr) {
        // The surface keeps its pixels between hovers, so without clearing it the new comment
        // would be drawn over the last one.
        m_commentText->GetOwnSurface()->Clear();
        SpriteTextSpec spec;
        spec.text = m_shownComment;
        DrawSpriteTextSpaced(m_commentText, spec, 0, 4);
        m_commentText->SetVisible(IsVisible() ? 1 : 0);
    }
    for (int k = 0; k < kDetailRows; ++k) {
        if (m_details[k] != nullptr) {
            m_details[k]->SetLabelText(values[k][0]);
            m_details[k]->SetValueText(values[k][1]);
        }
    }
}

// A request to show counts only while m_detailsSlot names a slot, so making the whole view visible
// does not bring up empty boxes. Hiding also empties the stored comment, which ShowSlotDetails has
// to wrap again.
void CSavedataLoadView::ShowDetailBoxes(int flag)
{
    const int show = flag != 0 && m_detailsSlot >= 0 ? 1 : 0;
    for (CImageSprite* box : m_detailBoxes) {
        if (box != nullptr) {
            box->SetVisible(show);
        }
    }
    if (m_commentText != nullptr) {
        m_commentText->SetVisible(show);
    }
    if (show == 0) {
        m_shownComment[0] = '\0';
    }
}

// Redraws the face sprite for a face id; a negative id just clears it. m_shownFace ends up as the
// id only when the picture was really drawn, and SetVisible relies on that to keep an empty sprite
// hidden.
void CSavedataLoadView::DrawRulerFace(int face)
{
    if (m_faceSprite == nullptr || m_faceSprite->GetOwnSurface() == nullptr) {
        return;
    }
    CQorvuSurface* surface = m_faceSprite->GetOwnSurface();
    surface->Clear();
    m_shownFace = -1;
    CQorvuSurface* sheet = nullptr;
    int32_t sheetNumber = 0;
    FaceRect place;
    // A face id the cache does not hold leaves the sprite empty.
    if (face >= 0 && GetFaceImage(face, 0, GetFaceCache(), &sheet, &sheetNumber, &place) == kImageOk &&
        sheet != nullptr) {
        // The cache gives edges, while the blit wants a size: left 10 and right 250 make a width
        // of 240. The source is scaled to the sprite's full 240 x 342.
        const Rect src{place.left, place.top, place.right - place.left, place.bottom - place.top};
        BlitSurface(Rect{0, 0, kFaceRect.w, kFaceRect.h}, src, surface, sheet, kNoGlobalAlpha, kNeutralTint,
                    BlitFilter::Bilinear, BlitOp::Blend);
        m_shownFace = face;
    }
    m_faceSprite->SetVisible(m_shownFace >= 0 && IsVisible() ? 1 : 0);
}

// Gives the current page's buttons both display and input and takes both from all others, which
// occupy the same positions.
void CSavedataLoadView::UpdatePartVisibility()
{
    for (int s = 0; s < kSlotCount; ++s) {
        CQorvuStrButton* button = m_slotButtons[s];
        if (button == nullptr) {
            continue;
        }
        const bool shown = s / kSlotsPerPage == m_currentPage;
        button->SetVisible(shown ? 1 : 0);
        button->SetInputEnabled(shown ? 1 : 0);
    }
}

// Starts the change to another page; an out-of-range page or the current one does nothing.
// m_currentPage changes at once, but the buttons follow only when Animate finishes the slide. The
// tab group is not touched, so a caller other than a tab click must select the tab itself.
void CSavedataLoadView::SetPage(int page)
{
    if (page < 0 || page >= kPageCount || page == m_currentPage) {
        return;
    }
    m_previousPage = m_currentPage;
    m_currentPage = page;
    m_slideStart = 1;
    m_slidePending = 1;
    m_slideLeft = kSlideSeconds;
    ShowSlotDetails(-1); // hidden until the next hover
}

// Places the snapshots of the old and new page for the time left in m_slideLeft. The old page
// moves away from the resting place while the new one closes in on it, about kSlideDistance apart
// throughout. Going to a lower page moves both left; going to a higher page moves both right.
void CSavedataLoadView::PlaceSnapshots()
{
    const float t = m_slideLeft;
    const bool lower = m_currentPage < m_previousPage;
    // With a quarter of the time gone, gone is a quarter of kSlideDistance and coming is three
    // quarters: towards a higher page the old buttons stand a quarter to the right and the new
    // ones three quarters to the left.
    const int gone = int((kSlideSeconds - t) * kSlideDistance / kSlideSeconds);
    const int coming = int(t * kSlideDistance / kSlideSeconds);
    for (int k = 0; k < kSlotsPerPage; ++k) {
        const int pages[2] = {m_previousPage, m_currentPage};
        const int offsets[2] = {lower ? -gone : gone, lower ? coming : -coming};
        for (int n = 0; n < 2; ++n) {
            // m_previousPage may name no page; the check keeps it from indexing outside
            // m_snapshots.
            if (pages[n] < 0 || pages[n] >= kPageCount) {
                continue;
            }
            CImageSprite* snapshot = m_snapshots[pages[n] * kSlotsPerPage + k];
            if (snapshot != nullptr) {
                // Only x changes; each snapshot keeps the row it was created on.
                snapshot->Move(FieldPoint{m_slot0Rect.x + offsets[n], snapshot->GetRect().y});
                snapshot->SetVisible(1);
            }
        }
    }
}

// Drives the slide in three steps: the first frame hides the live buttons, each frame with time
// left places the snapshots, and the frame that uses up the time restores the buttons. A frame
// longer than the time left goes straight from the first step to the last.
void CSavedataLoadView::Animate(float seconds)
{
    if (m_slideLeft > 0.0f) {
        m_slideLeft = m_slideLeft > seconds ? m_slideLeft - seconds : 0.0f;
        if (m_slideStart != 0) {
            m_slideStart = 0;
            for (CQorvuStrButton* button : m_slotButtons) {
                if (button != nullptr) {
                    button->SetVisible(0);
                    button->SetInputEnabled(0);
                }
            }
            // A hover between SetPage and this frame may have filled the details again, so they
            // are hidden once more.
            ShowSlotDetails(-1);
        }
        if (m_slideLeft > 0.0f) {
            PlaceSnapshots();
        }
    }
    // m_slidePending makes this closing step run once per slide; the timer alone would also read 0
    // on every idle frame.
    if (m_slideLeft <= 0.0f && m_slidePending != 0) {
        m_slidePending = 0;
        for (CImageSprite* snapshot : m_snapshots) {
            if (snapshot != nullptr) {
                snapshot->SetVisible(0);
            }
        }
        UpdatePartVisibility();
        ShowSlotDetails(-1);
    }
    CView::Animate(seconds);
}

// Turns to the nearest page in the given direction whose tab takes input, passing over tabs that
// do not. From page 3, a left request tries 2, then 1, then 0; there is no wrapping at the ends.
// The kind and key must agree, otherwise nothing happens.
void CSavedataLoadView::HandlePageTurnRequest(int kind, int key)
{
    // While a slide runs the request is dropped, not queued, so a held key turns one page per
    // slide.
    if (m_slidePending != 0) {
        return;
    }
    int page = -1;
    if (kind == kTurnBack && key == kKeyLeft) {
        for (int p = m_currentPage - 1; p >= 0 && page < 0; --p) {
            if (m_tabs[p] != nullptr && m_tabs[p]->TakesInput()) {
                page = p;
            }
        }
    } else if (kind == kTurnOn && key == kKeyRight) {
        for (int p = m_currentPage + 1; p < kPageCount && page < 0; ++p) {
            if (m_tabs[p] != nullptr && m_tabs[p]->TakesInput()) {
                page = p;
            }
        }
    }
    if (page < 0) {
        return;
    }
    SetPage(page);
    if (m_tabGroup != nullptr && m_tabs[page] != nullptr) {
        // SetPage leaves the tabs alone, so the highlighted tab is brought into step here.
        m_tabGroup->Select(m_tabs[page], 0);
    }
    PlaySoundById(kSoundPage);
}

int CSavedataLoadView::IsChoiceMade() const
{
    return m_chosenSlot >= 0 && m_chosenSlot < kSlotCount && m_present[m_chosenSlot] >= 0 ? 1 : 0;
}

// Ids arrive absolute and are made relative to the view before being matched against the tab and
// slot ranges. This only records the choice; closing is left to the dialog, which checks
// IsChoiceMade.
void CSavedataLoadView::OnEvent(ViewEvent& event)
{
    const int32_t relative = event.id - m_id;
    if (event.code == kEventClick) {
        const int tab = relative - kFirstTabId;
        if (tab >= 0 && tab < kPageCount) {
            SetPage(tab);
            return;
        }
        const int slot = relative - kFirstSlotId;
        // Once a slot is chosen, later slot clicks fail the m_chosenSlot < 0 test, so the first
        // accepted click stands.
        if (m_chosenSlot < 0 && slot >= 0 && slot < kSlotCount && m_present[slot] >= 0 &&
            m_slotButtons[slot] != nullptr && (m_slotButtons[slot]->m_flags & ViewFlags::kEnabled) != 0) {
            if (m_damage[slot] != SaveRefusal::kNone) {
                // m_chosenSlot is left unset, so IsChoiceMade stays 0 and the dialog does not
                // close on this click.
                ShowSaveRefusal(m_damage[slot], 0); // the list stays open, the slot marked
                return;
            }
            m_chosenSlot = slot;
        }
        return;
    }
    if (event.code == kEventMouseEnter) {
        const int slot = relative - kFirstSlotId;
        // Wider than the real slots: an id past the last slot but below 128 still reaches
        // ShowSlotDetails and clears the details, as an absent slot does. Other ids leave the
        // shown details in place.
        if (slot >= 0 && slot < 128) {
            ShowSlotDetails(relative);
        }
    }
}

// A sprite that already has a manager is skipped, so calling this again does not add it twice.
int CSavedataLoadView::AttachSprites()
{
    if (m_panel != nullptr && m_panel->GetManager() == nullptr) {
        AddSpriteToTopScreen(m_panel);
    }
    for (CImageSprite* snapshot : m_snapshots) {
        if (snapshot != nullptr && snapshot->GetManager() == nullptr) {
            AddSpriteToTopScreen(snapshot);
        }
    }
    if (m_faceSprite != nullptr && m_faceSprite->GetManager() == nullptr) {
        AddSpriteToTopScreen(m_faceSprite);
    }
    // The boxes are listed by hand to share the loop with the comment text; a box added to
    // kDetailBoxSpecs must be added here too.
    for (CImageSprite* box : {m_detailBoxes[0], m_detailBoxes[1], m_detailBoxes[2], m_detailBoxes[3],
                              static_cast<CImageSprite*>(m_commentText)}) {
        if (box != nullptr && box->GetManager() == nullptr) {
            AddSpriteToTopScreen(box);
        }
    }
    return CView::AttachSprites();
}

// The base call comes before the button and details steps, so the page rules have the last word
// over what it shows. During a slide the snapshots are left to Animate, which restores the buttons
// when the slide ends.
void CSavedataLoadView::SetVisible(int flag)
{
    if (m_panel != nullptr) {
        m_panel->SetVisible(flag);
    }
    if (m_faceSprite != nullptr) {
        m_faceSprite->SetVisible(flag != 0 && m_shownFace >= 0 ? 1 : 0);
    }
    ShowDetailBoxes(flag);
    CView::SetVisible(flag);
    for (CImageSprite* snapshot : m_snapshots) {
        if (snapshot != nullptr && (flag == 0 || m_slidePending == 0)) {
            snapshot->SetVisible(0);
        }
    }
    if (flag != 0 && m_slidePending == 0) {
        // The other pages' slots and the details stay hidden.
        UpdatePartVisibility();
        // Filling the details again is needed because hiding the view emptied the stored comment,
        // and it must follow the base call because the face and comment ask IsVisible().
        ShowSlotDetails(m_detailsSlot >= 0 ? kFirstSlotId + m_detailsSlot : -1);
    }
}

// Runs its work once: m_viewAllocator is cleared at the end, so the destructor's call after an
// earlier release returns at once. A view that was never created returns there too.
void CSavedataLoadView::ReleaseSprite()
{
    ovgl::IMemoryAllocator* allocator = m_viewAllocator;
    if (allocator == nullptr) {
        return;
    }
    AllowPenFlicks(0);
    // The tabs are children of the tab group, so they are freed through it before the group itself
    // goes.
    for (CQorvuStrButton*& tab : m_tabs) {
        FreeChild(m_tabGroup, tab, allocator);
    }
    FreeChild(this, m_tabGroup, allocator);
    for (CQorvuStrButton*& button : m_slotButtons) {
        FreeChild(this, button, allocator);
    }
    for (CParamView2*& row : m_details) {
        FreeChild(this, row, allocator);
    }
    FreeChild(this, m_miniMap, allocator);
    for (CImageSprite*& snapshot : m_snapshots) {
        if (snapshot != nullptr) {
            snapshot->Release();
            DeleteViewObject(allocator, snapshot);
        }
    }
    for (CImageSprite*& box : m_detailBoxes) {
        FreeStartupSprite(allocator, box);
    }
    if (m_commentText != nullptr) {
        m_commentText->Release();
        DeleteViewObject(allocator, m_commentText);
    }
    if (m_faceSprite != nullptr) {
        m_faceSprite->Release();
        DeleteViewObject(allocator, m_faceSprite);
    }
    FreeStartupPanel(allocator, m_panel);
    m_viewAllocator = nullptr;
    CView::ReleaseSprite();
}

// ---- The dialog ----------------------------------------------------------------------------------

CSavedataLoadDlg::CSavedataLoadDlg()
{
    m_helpTopic = kHelpTopic;
}

// The frame and parts come first because the view is created inside m_content; without m_content
// the view is left uncreated. The base Open runs last, once the view, bands and title are in
// place.
void CSavedataLoadDlg::Open()
{
    CStartupBaseDialog::BuildFrame();
    CStartupBaseDialog::CreateParts();
    m_view = MakeView<CSavedataLoadView>(m_setup.allocator);
    if (m_view != nullptr && m_content != nullptr) {
        m_view->Create(m_setup.allocator, m_setup.idBase + 1, m_setup.priority + 1,
                       Rect{0, 0, m_contentRect.w, m_contentRect.h}, m_content);
        m_view->m_parent = nullptr;
    }
    if ((m_startupFlags & (kBackground300 | kBackground498)) == 0) {
        MakeSideBands();
    }
    DrawStartupDialogTitle(this, startup_title::kLoad);
    CStartupBaseDialog::Open();
}

// Fills the strips left and right of the startup area. Their priority is above that of the slot
// snapshots, which therefore pass behind the bands as they slide out.
void CSavedataLoadDlg::MakeSideBands()
{
    const Rect area = CalcStartupScreenArea(ScreenWidth(), ScreenHeight());
    const int margin = area.x;
    const int w = std::max(margin, kMinSideBandWidth);
    // With a margin of 100 the left band covers x 0 to 100. With no margin it is 8 wide at x -8,
    // just off the screen, so the sprite still has a usable size.
    const Rect bands[2] = {{margin > 0 ? 0 : -kMinSideBandWidth, area.y, w, area.h},
                           {area.x + area.w, area.y, w, area.h}};
    for (int n = 0; n < 2; ++n) {
        if (m_sideBands[n] != nullptr) {
            continue;
        }
        m_sideBands[n] = MakeStartupSprite(m_setup.allocator, bands[n], m_setup.priority + 256 + n, this);
        if (m_sideBands[n] != nullptr && m_sideBands[n]->GetOwnSurface() != nullptr) {
            CQorvuSurface* surface = m_sideBands[n]->GetOwnSurface();
            surface->FillRect(Rect{0, 0, surface->Width(), surface->Height()}, 0, kSideBandColour);
        }
    }
}

void CSavedataLoadDlg::FreeSideBands()
{
    for (CImageSprite*& band : m_sideBands) {
        FreeStartupSprite(m_setup.allocator, band);
    }
}

int CSavedataLoadDlg::AttachSprites()
{
    AttachContent(m_view);
    for (CImageSprite* band : m_sideBands) {
        if (band != nullptr && band->GetManager() == nullptr) {
            AddSpriteToTopScreen(band);
        }
    }
    return CStartupBaseDialog::AttachSprites();
}

// Frees the view while m_content still exists, then the buttons and bands, and lets the base
// finish. The chosen slot is lost with the view, so later readers depend on the name EndOk copied.
int CSavedataLoadDlg::DetachSprites()
{
    if (m_view != nullptr) {
        FreeChild(m_content, m_view, m_setup.allocator);
        m_view = nullptr;
    }
    DestroyButtons();
    FreeSideBands();
    return CStartupBaseDialog::DetachSprites();
}

void CSavedataLoadDlg::OnEvent(ViewEvent& event)
{
    // While the view exists every key press ends here, whether or not it turns a page; the base
    // dialog does not see it.
    if (event.code == kEventKeyDown && m_view != nullptr) {
        if (event.id == CSavedataLoadView::kKeyLeft) {
            m_view->HandlePageTurnRequest(CSavedataLoadView::kTurnBack, CSavedataLoadView::kKeyLeft);
        } else if (event.id == CSavedataLoadView::kKeyRight) {
            m_view->HandlePageTurnRequest(CSavedataLoadView::kTurnOn, CSavedataLoadView::kKeyRight);
        }
        return;
    }
    // Depends on the view having handled the same click first: only then is a choice recorded and
    // the dialog closed. Any other click goes on to the base.
    if (event.code == kEventClick && m_view != nullptr && m_view->IsChoiceMade() != 0) {
        EndOk();
        return;
    }
    if (event.code == kEventRightClick) {
        PlaySoundById(kCancelSound);
    }
    CStartupBaseDialog::OnEvent(event);
}

void CSavedataLoadDlg::EndOk()
{
    if (m_view != nullptr && m_view->IsChoiceMade() != 0) {
        // Copied into the dialog now, since the view that owns the names is gone by the time
        // RunSavedataLoadDialog asks for it.
        CopyTextN(m_chosenFileName, int(sizeof(m_chosenFileName)) - 1,
                  m_view->GetSlotFileName(m_view->GetChosenSlot()));
    }
    CStartupBaseDialog::EndOk();
}

// Returns true only when a slot was chosen. On cancel the caller's buffer is left untouched; name
// may be null or size 0 when only the answer is wanted.
bool RunSavedataLoadDialog(char* name, int size, int inGame)
{
    CSavedataLoadDlg dialog;
    DialogSetup setup;
    setup.allocator = ovgl::GetGeneralArenaOrRoot();
    setup.viewId = 0;
    setup.priority = 0x50000;
    setup.width = 1024;
    setup.height = kLoadDialogContentHeight;
    setup.idBase = 0x10000;
    setup.dialogId = -1;
    dialog.Setup(setup);
    // Over a game the screen behind darkens while the list opens (the dim just under the dialog, so
    // the list itself stays bright) and comes back once it is left.
    CQorvuScreenEffect* dim = nullptr;
    if (inGame != 0) {
        dialog.SetInGameMode();
        if (CQorvuSpriteScreen* top = GetTopScreen()) {
            // dim stays null when not in a game or without a top screen, so the End after the
            // modal loop runs only if Begin did.
            dim = &top->GetScreenEffect(kInGameDimEffect);
            dim->Begin(kInGameDimMs, setup.priority - 1, kInGameDimLevel, 0);
        }
    }
    dialog.SetButtons(-1, 0, -1);
    const int32_t result = dialog.DoModalOver(nullptr);
    if (dim != nullptr) {
        dim->End(kInGameUndimMs, 0);
    }
    // An accepted result still counts as a cancel when no file name was stored, so a caller never
    // gets true with an empty name.
    if (result == 0 || dialog.GetChosenFileName()[0] == '\0') {
        return false;
    }
    if (name != nullptr && size > 0) {
        CopyTextN(name, size - 1, dialog.GetChosenFileName());
    }
    return true;
}
