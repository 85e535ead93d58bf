/*
 * Runs the editor's menu pages: two pages with a pair of large choices, and one that lists
 * officers above a row of seven actions. Open builds the plates, buttons, frames and list, then
 * starts a fade that Animate carries to the buttons and plates as one alpha. OnEvent matches a
 * click's id against the enabled buttons and stores the index in m_choice or m_action, which the
 * caller reads once the dialog has ended. The two-choice pages fade out before they end; the
 * seven-action page ends at the click. DetachSprites takes down what Open built, and the int flags
 * beside the image sets record which of them are still to be released.
 */
#include "frontend/editor/officer_menus.h"

#include <algorithm>
#include <initializer_list>

#include "blit/surface.h"
#include "frontend/editor/officer_editor.h"
#include "frontend/editor/officer_editor_files.h"
#include "frontend/editor/person_edit_manager.h"
#include "frontend/editor/previous_installment_import.h"
#include "frontend/startup/startup_layout.h"
#include "frontend/startup/startup_titles.h"
#include "platform/text_format.h"
#include "sound/sound_front.h"
#include "ui/draw/button_images.h"
#include "ui/draw/draw_utils.h"
#include "ui/image/image_set_cache.h"
#include "ui/sprite/sprite_manager.h"
#include "ui/ui_port.h"
#include "ui/view/view_objects.h"
#include "world/person.h"

namespace {

constexpr int kPlatePicture = 1278;
constexpr int kChoiceButtonGroup = 1251;
// The menu buttons' looks and their plates.
constexpr int kMenuPictureSet = 88;
constexpr int kListFrameSet = 44, kPanelFrameSet = 70, kColumnLineSet = 73, kCellLineSet = 72;

// First plate and first button per size class of the design area; the second stands to the right.
constexpr FieldPoint kPlateAt[3] = {{498, 612}, {649, 776}, {814, 926}};
// Each button starts 19 left of its plate and reaches 17 below the plate's top, in all three
// classes: 513 + 116 = 629 against 612. Moving one table without the other breaks that overlap.
constexpr FieldPoint kButtonAt[3] = {{479, 513}, {630, 677}, {795, 827}};
constexpr Size kPlateSize{128, 72};
constexpr Size kButtonSize{164, 116};

// A plate at the menus' 128 x 72, the picture drawn into it (the plate owns its pixels).
void MakeMenuPlate(CImageSprite& plate, ovgl::IMemoryAllocator* allocator, FieldPoint at, uint32_t priority,
                   CField* parent)
{
    // Create answers 0 on failure. The plate then has no picture, and the page carries on without
    // it.
    if (plate.Create(allocator, at, priority, kPlateSize, parent, 1) == 0) {
        return;
    }
    if (CQorvuSurface* s = plate.GetOwnSurface(); s != nullptr) {
        // The picture is blended, not copied, so the surface has to start empty or whatever it
        // held would show through.
        s->Clear();
        DrawImageFrame(kPlatePicture, kPlatePicture, &s, Rect{0, 0, kPlateSize.w, kPlateSize.h}, 0, allocator,
                       BlitOp::Blend);
    }
}

// Gives the index into the three-entry position tables, from the width of the design area rather
// than of the screen: 1280 gives 0, 1281 to 1600 gives 1, anything wider gives 2.
int SizeClass(const Rect& area)
{
    return area.w <= 1280 ? 0 : (area.w <= 1600 ? 1 : 2);
}

} // namespace

// Returns null when the allocation fails, so callers keep the slot and test it before use. The
// button belongs to the caller, who hands it back to DestroyMenuChoiceButtonsAndPlates with the
// same allocator. The index must be unique within the dialog, because OnEvent tells the buttons
// apart by the id built from it.
CQorvuStrNarButton* MakeMenuChoiceButton(CView* dialog, const DialogSetup& setup, int index, const Rect& r,
                                         const char* caption, uint32_t above)
{
    CQorvuStrNarButton* button = NewViewObject<CQorvuStrNarButton>(setup.allocator);
    if (button == nullptr) {
        return nullptr;
    }
    button->Create(setup.allocator, setup.idBase + 4096 + index, setup.priority + above, dialog, r);
    ApplyStrButtonImageSet(kChoiceButtonGroup, button);
    button->SetStateTextColors(58, 60, 59, 61, 59, 61);
    // The text rectangle is relative to the button, so it starts at 0, 0 and not at r's position.
    const Rect whole{0, 0, r.w, r.h};
    button->SetText(caption, &whole, 2);
    button->ApplyStateLook(0);
    // Create was already given the dialog as parent. The link is cleared before AddChild enters
    // the button among the dialog's children; CreateList treats its scroll view the same way.
    button->m_parent = nullptr;
    dialog->AddChild(button);
    return button;
}

// The dialog drops each button before the button's sprite and memory go, so it holds no pointer to
// a deleted child. Slots are set to null afterwards, which makes a second call, or a slot that was
// never filled, pass without effect.
void DestroyMenuChoiceButtonsAndPlates(CView* dialog, ovgl::IMemoryAllocator* allocator, CQorvuStrNarButton** buttons,
                                       CImageSprite* plates, int count)
{
    for (int i = 0; i < count; ++i) {
        if (buttons[i] != nullptr) {
            dialog->RemoveChild(buttons[i]);
            buttons[i]->ReleaseSprite();
            DeleteViewObject(allocator, buttons[i]);
            buttons[i] = nullptr;
        }
        if (plates != nullptr) {
            plates[i].Release();
        }
    }
}

void SetMenuChoicesAlpha(CQorvuStrNarButton* const* buttons, CImageSprite* plates, int count, int alpha)
{
    // Clamped before the narrowing cast: 256 would otherwise wrap to 0 and make everything vanish
    // at the end of a fade. Unlike the destroy function, this one needs a real plates array.
    const uint8_t a = uint8_t(std::clamp(alpha, 0, 255));
    for (int i = 0; i < count; ++i) {
        plates[i].SetAlpha(a);
        if (buttons[i] != nullptr) {
            buttons[i]->SetAlpha(a);
        }
    }
}

// ---- The officer menu -----------------------------------------------------------------------------

CPersonMenuDialog::CPersonMenuDialog()
{
    m_startupFlags = kButton1 | kPaintBand | kWantsHelp;
    m_buttonKind[0] = -1;
    m_buttonKind[1] = 0;
    m_helpTopic = 593;
}

// The size class follows the design area's width, while the step between the two choices follows
// the screen's height. With an area 1280 wide on a screen 900 high, the second button starts at
// area.x + 479 + 180 = area.x + 659, which leaves 16 pixels after the first one's 164.
Rect CPersonMenuDialog::ChoiceRect(int index, bool plate) const
{
    const Rect area = CalcStartupScreenArea(m_screenArea.w, m_screenArea.h);
    const int sizeClass = SizeClass(area);
    const int step = m_screenArea.h < 1000 ? 180 : 190;
    const FieldPoint at = plate ? kPlateAt[sizeClass] : kButtonAt[sizeClass];
    const Size size = plate ? kPlateSize : kButtonSize;
    return Rect{area.x + at.x + index * step, area.y + at.y, size.w, size.h};
}

void CPersonMenuDialog::CreatePlates()
{
    if (m_menuPictures == 0) {
        // Stores 1 only when the load succeeded, so DestroyPlates releases the set exactly when
        // this page holds it, and a repeated call does not load it twice.
        m_menuPictures = LoadImageSet(kMenuPictureSet) != 0 ? 1 : 0;
    }
    for (int i = 0; i < kChoiceCount; ++i) {
        const Rect r = ChoiceRect(i, true);
        // Plates take priority + 1, one below the + 2 that the buttons get by default.
        MakeMenuPlate(m_plates[i], m_setup.allocator, FieldPoint{r.x, r.y}, m_setup.priority + 1, this);
    }
}

void CPersonMenuDialog::DestroyPlates()
{
    for (CImageSprite& plate : m_plates) {
        plate.Release();
    }
    if (m_menuPictures != 0) {
        ReleaseImageSet(kMenuPictureSet);
        m_menuPictures = 0;
    }
}

void CPersonMenuDialog::MakeChoices(const char* const captions[kChoiceCount])
{
    // The hold spans the whole loop, so the shared sets stay in place while each button gets its
    // look. The release after the loop must be reached on every path.
    HoldImageSets6To9(1);
    for (int i = 0; i < kChoiceCount; ++i) {
        m_choices[i] = MakeMenuChoiceButton(this, m_setup, i, ChoiceRect(i, false), captions[i]);
    }
    HoldImageSets6To9(0);
}

void CPersonMenuDialog::CreateChoiceButtons()
{
    // The position of a caption is also the button's index and the value left in m_choice, so
    // reordering the captions changes what the caller is told.
    static const char* const kCaptions[kChoiceCount] = {"新武将\n登録", "武将\n顔編集"};
    MakeChoices(kCaptions);
}

void CPersonMenuDialog::DestroyChoiceButtons()
{
    DestroyMenuChoiceButtonsAndPlates(this, m_setup.allocator, m_choices, nullptr, kChoiceCount);
}

void CPersonMenuDialog::ApplyFade(int alpha)
{
    SetMenuChoicesAlpha(m_choices, m_plates, kChoiceCount, alpha);
}

// Builds everything first, opens the base dialog, then starts the fade. CreateChoiceButtons is
// virtual, so a derived page brings its own captions, and m_title must have its value before this
// runs.
void CPersonMenuDialog::Open()
{
    CStartupBaseDialog::BuildFrame();
    CStartupBaseDialog::CreateParts();
    CreatePlates();
    CreateChoiceButtons();
    PaintStartupBackdrop(m_backdrop != nullptr ? m_backdrop->GetOwnSurface() : nullptr, m_setup.allocator);
    DrawStartupDialogTitle(this, m_title);
    // Clears the choice of an earlier visit.
    m_choice = kNoChoice;
    CStartupBaseDialog::Open();
    // The arguments are the duration, the end alpha and the start alpha: 250 ms up to 255 from 0.
    // The fade-out in OnEvent swaps the last two.
    m_fade.Init(kFadeInMs, 255, 0);
    m_fade.ResetForward();
    m_fade.Start();
    // Set by hand because Animate has not run yet; without it the choices could flash at full
    // strength before the first step of the fade.
    ApplyFade(0);
    m_closing = 0;
}

void CPersonMenuDialog::Animate(float seconds)
{
    CStartupBaseDialog::Animate(seconds);
    if (m_fade.Update() != 0) {
        ApplyFade(m_fade.m_current);
    }
    // Ends the page once the fade-out started by a click has finished. The fade-in cannot trigger
    // this, since m_closing is still 0 then, and clearing m_closing first lets EndOk run once per
    // choice.
    if (m_closing != 0 && m_choice != kNoChoice && !IsFading()) {
        m_closing = 0;
        EndOk();
    }
}

void CPersonMenuDialog::SetVisible(int flag)
{
    for (int i = 0; i < kChoiceCount; ++i) {
        m_plates[i].SetVisible(flag);
        if (m_choices[i] != nullptr) {
            m_choices[i]->SetVisible(flag);
        }
    }
    CStartupBaseDialog::SetVisible(flag);
}

void CPersonMenuDialog::OnEvent(ViewEvent& event)
{
    // While a fade runs or a choice is closing, the choices are not matched, so a second click
    // cannot replace m_choice. Such a click still goes on to the base dialog.
    if (event.code == kEventClick && !IsFading() && m_closing == 0) {
        for (int i = 0; i < kChoiceCount; ++i) {
            if (m_choices[i] != nullptr && event.id == m_choices[i]->m_id &&
                (m_choices[i]->m_flags & ViewFlags::kEnabled) != 0) {
                // The choice fades out first; the page ends when it is gone.
                m_fade.Init(kFadeOutMs, 0, 255);
                m_fade.ResetForward();
                m_fade.Start();
                m_closing = 1;
                m_choice = i;
                return;
            }
        }
    }
    // Only the sound waits for the fade; the event itself reaches the base dialog either way.
    if (event.code == kEventRightClick && !IsFading()) {
        PlaySoundById(kCancelSound);
    }
    CStartupBaseDialog::OnEvent(event); // the frame's buttons do not wait for the fade
}

int CPersonMenuDialog::AttachSprites()
{
    for (CImageSprite& plate : m_plates) {
        // A sprite that already has a manager is skipped, so calling this again does not add a
        // plate twice.
        if (plate.GetManager() == nullptr) {
            AddSpriteToTopScreen(&plate);
        }
    }
    return CStartupBaseDialog::AttachSprites();
}

// The page's own pieces go before the base detaches. Image set 88 is released inside
// DestroyPlates, after the plates.
int CPersonMenuDialog::DetachSprites()
{
    DestroyChoiceButtons();
    DestroyPlates();
    DestroyButtons();
    return CStartupBaseDialog::DetachSprites();
}

// ---- The face-edit menu ---------------------------------------------------------------------------

CFaceEditMenuDialog::CFaceEditMenuDialog()
{
    m_helpTopic = 591;
    m_title = startup_title::kFaceEditMenu;
}

void CFaceEditMenuDialog::CreateChoiceButtons()
{
    static const char* const kCaptions[kChoiceCount] = {"顔編集", "初期化"};
    MakeChoices(kCaptions);
}

void CFaceEditMenuDialog::Open()
{
    // The reset button can be judged only after the base has opened the page, because
    // UpdateResetButton returns early while the page is hidden or the button does not exist.
    CPersonMenuDialog::Open();
    UpdateResetButton();
}

void CFaceEditMenuDialog::SetVisible(int flag)
{
    CPersonMenuDialog::SetVisible(flag);
    UpdateResetButton();
}

// Called after each change of visibility, so the button follows the current answer of
// AnyFaceEdited when the page comes back from editing.
void CFaceEditMenuDialog::UpdateResetButton()
{
    if (!IsVisible() || m_choices[1] == nullptr) {
        return;
    }
    const bool edited = AnyFaceEdited();
    m_choices[1]->SetEnabled(edited ? 1 : 0);
    m_choices[1]->SetDisabledNarration(edited ? "" : EditorMessageText(5219));
}

// ---- The new-officer menu -------------------------------------------------------------------------

namespace {

// Export is offered while the counted exchange files stay below this: 4999 still passes, 5000 does
// not.
constexpr int kExchangeLimit = 5000;
constexpr Size kRowSize{542, 30};
constexpr int kCellLineFirst = 747, kCellLineLast = 749;
constexpr int kListFrameFirst = 596, kListFrameLast = 604;
constexpr int kPanelFrameFirst = 735, kPanelFrameLast = 743;
constexpr int kColumnLineFirst = 750, kColumnLineLast = 752;
constexpr uint32_t kListPanelColour = 0xE0201A14, kInnerPanelColour = 0xF0120E0A;

constexpr FieldPoint kCountAt[3] = {{797, 162}, {957, 283}, {1117, 383}};
// The headings stand one pixel in from the panel's corner and the list starts 30 below its top, in
// every size class. The heading, panel and list tables therefore have to be moved together.
constexpr FieldPoint kHeadingAt[3] = {{366, 214}, {526, 335}, {686, 435}};
constexpr FieldPoint kListFrameAt[3] = {{253, 198}, {413, 319}, {573, 419}};
constexpr FieldPoint kPanelAt[3] = {{365, 213}, {525, 334}, {685, 434}};
constexpr FieldPoint kListAt[3] = {{365, 243}, {525, 364}, {685, 464}};
constexpr FieldPoint kActionPlateAt[3] = {{193, 612}, {324, 773}, {484, 926}};
constexpr FieldPoint kActionButtonAt[3] = {{174, 513}, {305, 674}, {465, 827}};

constexpr const char* kHeadings[6] = {"姓名", "生没年", "統率", "武力", "知力", "政治"};
// In the order of m_action's values and of the rules table in UpdateButtons; the three must stay
// in step.
constexpr const char* kActionCaptions[CNewBushouMenuDialog::kActionCount] = {
    "新武将\n作成",       "新武将\n変更",       "新武将\n削除",     "生年\n一括編集",
    "新武将\nデータ出力", "新武将\nデータ読込", "Pelun\n新武将読込"};

// Draws one cell's text. x counts from the row's left edge, and the 20-high box leaves 5 pixels
// above and below it in the 30-high row.
void DrawRowText(CImageSprite* page, const char* text, int x, int width, int alignment)
{
    SpriteTextSpec spec;
    spec.text = text;
    spec.alignment = alignment;
    // Over the row's background and its other cells: clearing the page left only the last cell.
    DrawSpriteTextOverInRect(page, spec, Rect{x, 5, width, 20});
}

} // namespace

// Prepares the background that the rows share. CreateList loads the cell line set just before
// calling this, as the lines are drawn here. Returns 0 when there is no row surface.
int CRenderScrollSpriteNBMenu::Create(ovgl::IMemoryAllocator* allocator)
{
    CreateRowSurface(allocator, kRowSize, Rect{0, 0, 0, 0});
    if (m_rowSurface == nullptr) {
        return 0;
    }
    // Six cell lines under the columns.
    for (int c = 0; c < 6; ++c) {
        DrawImageFrame(kCellLineFirst, kCellLineLast, &m_rowSurface, Rect{1 + 90 * c, 24, 90, 8}, 0, allocator,
                       BlitOp::Blend);
    }
    return 1;
}

void CRenderScrollSpriteNBMenu::RenderPage(CImageSprite* page, const ScrollPageRecord& record)
{
    // Reset before the checks below, so a row whose person is no longer valid ends up without text
    // instead of keeping an earlier one's.
    ResetPage(page);
    // A row carries its person's id: a handle does not fit a row word on every machine.
    const CPerson* p = GetPerson(record.row.words[2]);
    if (page == nullptr || page->GetOwnSurface() == nullptr || p == nullptr || !p->IsValid()) {
        return;
    }
    char text[32];
    DrawRowText(page, p->GetFullName(), 6, 170, 0);
    FormatText(text, "%d～%d", p->GetBirthYear(), p->GetDeathYearField());
    DrawRowText(page, text, 96, 80, 1);
    const int abilities[4] = {p->GetBaseLeadership(), p->GetBaseWarPower(), p->GetBaseIntelligence(),
                              p->GetBasePolitics()};
    // The cells are 80 wide inside columns of 90 and share their centres with the headings. In the
    // smallest class the first ability spans 365 + 186 = 551 to 631, under a heading from 546 to
    // 636. The order of the abilities must match kHeadings.
    for (int k = 0; k < 4; ++k) {
        FormatText(text, "%d", abilities[k]);
        DrawRowText(page, text, 186 + 90 * k, 80, 1);
    }
}

CNewBushouMenuDialog::CNewBushouMenuDialog()
{
    m_startupFlags = kButton1 | kPaintBand | kWantsHelp;
    m_buttonKind[0] = -1;
    m_buttonKind[1] = 0;
    m_helpTopic = 445;
}

// Takes the table as a reference to an array of exactly three, so a table of another length does
// not compile. The result includes the design area's origin.
FieldPoint CNewBushouMenuDialog::LayoutPoint(const FieldPoint (&classes)[3]) const
{
    const Rect area = CalcStartupScreenArea(m_screenArea.w, m_screenArea.h);
    const FieldPoint at = classes[SizeClass(area)];
    return FieldPoint{area.x + at.x, area.y + at.y};
}

void CNewBushouMenuDialog::CreateLabels()
{
    const uint32_t top = m_setup.priority + 3;
    const FieldPoint count = LayoutPoint(kCountAt);
    // The count label stays without text here; UpdateButtons writes it once the page is visible.
    m_labels[0].Create(m_setup.allocator, count, top, Size{230, 36}, this);
    const FieldPoint heading = LayoutPoint(kHeadingAt);
    for (int c = 0; c < 6; ++c) {
        m_labels[1 + c].Create(m_setup.allocator, FieldPoint{heading.x + 90 * c, heading.y}, top, Size{90, 30}, this);
        SpriteTextSpec spec;
        spec.text = kHeadings[c];
        spec.alignment = 1;
        DrawSpriteTextInRect(&m_labels[1 + c], spec, Rect{0, 4, 90, 24});
    }
}

void CNewBushouMenuDialog::DestroyLabels()
{
    for (CFontSprite& label : m_labels) {
        label.Release();
    }
}

void CNewBushouMenuDialog::CreateFrames()
{
    const int sets[] = {kListFrameSet, kPanelFrameSet, kMenuPictureSet, kColumnLineSet};
    int held[std::size(sets)] = {};
    for (size_t i = 0; i < std::size(sets); ++i) {
        // Remembers which loads succeeded, so the loop at the end releases just those. The sets
        // are needed only while drawing, because the frames keep their own pixels.
        held[i] = LoadImageSet(sets[i]);
    }
    const FieldPoint frame = LayoutPoint(kListFrameAt);
    const FieldPoint panel = LayoutPoint(kPanelAt);
    m_frames[0].Create(m_setup.allocator, frame, m_setup.priority + 1, Size{774, 302}, this, 1);
    m_frames[1].Create(m_setup.allocator, panel, m_setup.priority + 2, Size{542, 272}, this, 1);
    // The panels are filled first, so the list stands on them whatever the frame pieces cover.
    if (CQorvuSurface* s = m_frames[0].GetOwnSurface(); s != nullptr) {
        s->FillRect(Rect{0, 0, 774, 302}, 0, kListPanelColour);
        DrawImageFrame(kListFrameFirst, kListFrameLast, &s, Rect{0, 0, 774, 302}, 0, m_setup.allocator, BlitOp::Blend);
    }
    if (CQorvuSurface* s = m_frames[1].GetOwnSurface(); s != nullptr) {
        s->FillRect(Rect{0, 0, 542, 272}, 0, kInnerPanelColour);
        DrawImageFrame(kPanelFrameFirst, kPanelFrameLast, &s, Rect{0, 0, 542, 272}, 0, m_setup.allocator,
                       BlitOp::Blend);
        // Each line piece is 8 wide and centred on a column edge: the second column starts at 1 +
        // 90 = 91, so its line runs from 87 to 95.
        for (int x : {87, 177, 267, 357, 447}) {
            DrawImageFrame(kColumnLineFirst, kColumnLineLast, &s, Rect{x, 1, 8, 270}, 0, m_setup.allocator,
                           BlitOp::Blend);
        }
    }
    for (size_t i = 0; i < std::size(sets); ++i) {
        if (held[i] != 0) {
            ReleaseImageSet(sets[i]);
        }
    }
}

void CNewBushouMenuDialog::DestroyFrames()
{
    for (CImageSprite& frame : m_frames) {
        frame.Release();
    }
}

void CNewBushouMenuDialog::CreateActionButtons()
{
    const FieldPoint plate = LayoutPoint(kActionPlateAt);
    const FieldPoint first = LayoutPoint(kActionButtonAt);
    // With a step of 130 the 128-wide plates stand 2 pixels apart, and the seventh starts 780 to
    // the right of the first.
    const int step = m_screenArea.h < 1000 ? 130 : 140;
    if (m_menuPictures == 0) {
        m_menuPictures = LoadImageSet(kMenuPictureSet) != 0 ? 1 : 0;
    }
    HoldImageSets6To9(1);
    for (int i = 0; i < kActionCount; ++i) {
        MakeMenuPlate(m_plates[i], m_setup.allocator, FieldPoint{plate.x + step * i, plate.y}, m_setup.priority + 1,
                      this);
        m_buttons[i] = MakeMenuChoiceButton(
            this, m_setup, i, Rect{first.x + step * i, first.y, kButtonSize.w, kButtonSize.h}, kActionCaptions[i]);
    }
    HoldImageSets6To9(0);
}

void CNewBushouMenuDialog::DestroyActionButtons()
{
    DestroyMenuChoiceButtonsAndPlates(this, m_setup.allocator, m_buttons, m_plates, kActionCount);
    if (m_menuPictures != 0) {
        ReleaseImageSet(kMenuPictureSet);
        m_menuPictures = 0;
    }
}

void CNewBushouMenuDialog::CreateList()
{
    m_rowCount = 0;
    m_createdCount = 0;
    // Lists the valid officers from the first new-officer id upwards and stops when m_rows is
    // full. Ids past kLastNewOfficer get a row but are not counted as created, so m_createdCount
    // can be smaller than m_rowCount.
    for (int id = kFirstNewOfficer; id < kOfficerCount && m_rowCount < kRowCapacity; ++id) {
        const CPerson* p = GetPerson(id);
        if (p == nullptr || !p->IsValid()) {
            continue;
        }
        // RenderPage reads the id back from the third word.
        m_rows[m_rowCount] = ScrollRowRecord{m_rowCount, {0, 0, id}};
        ++m_rowCount;
        m_createdCount += id <= kLastNewOfficer ? 1 : 0;
    }
    if (m_cellLines == 0) {
        m_cellLines = LoadImageSet(kCellLineSet) != 0 ? 1 : 0;
    }
    m_renderer.Create(m_setup.allocator);
    m_list = NewViewObject<CScrollView>(m_setup.allocator);
    if (m_list == nullptr) {
        return;
    }
    ScrollRowSource source;
    source.rowCount = uint32_t(m_rowCount);
    source.rowWidth = kRowSize.w;
    source.rowHeight = kRowSize.h;
    source.rows = m_rows;
    const FieldPoint at = LayoutPoint(kListAt);
    if (m_list->Create(m_setup.allocator, m_setup.idBase + 0x2000, m_setup.priority + 3, &m_renderer, this,
                       Rect{at.x, at.y, 558, 242}, source) == 0) {
        // A view that could not be created is deleted at once and the pointer cleared; the other
        // methods take a null m_list to mean that there is no list.
        DeleteViewObject(m_setup.allocator, m_list);
        m_list = nullptr;
        return;
    }
    m_list->m_parent = nullptr;
    AddChild(m_list);
    // The rows are for reading: OnEvent matches only the action buttons, so a press on a row
    // chooses nothing.
    m_list->m_options |= CScrollView::kNoRowMarks | CScrollView::kNoSelectRedraw | CScrollView::kNoPressRedraw |
                         CScrollView::kSilentPress;
    m_list->SetRowCount(uint32_t(m_rowCount), 0, 1);
    m_list->Redraw(1);
}

// The row surface and the image set are released even when m_list is null, because CreateList can
// stop after taking both.
void CNewBushouMenuDialog::DestroyList()
{
    if (m_list != nullptr) {
        RemoveChild(m_list);
        m_list->ReleaseSprite();
        DeleteViewObject(m_setup.allocator, m_list);
        m_list = nullptr;
    }
    m_renderer.ReleaseRowSurface();
    if (m_cellLines != 0) {
        ReleaseImageSet(kCellLineSet);
        m_cellLines = 0;
    }
}

void CNewBushouMenuDialog::UpdateButtons()
{
    // Does nothing while hidden, so it has to run after the visibility has changed, as it does in
    // Open and SetVisible.
    if (!IsVisible()) {
        return;
    }
    char count[32];
    FormatText(count, "作成済新武将 %3d/%3d", m_createdCount, kNewOfficerCount);
    SpriteTextSpec spec;
    spec.text = count;
    spec.alignment = 1;
    if (m_labels[0].GetOwnSurface() != nullptr) {
        m_labels[0].GetOwnSurface()->Clear();
        DrawSpriteTextInRect(&m_labels[0], spec, Rect{0, 6, 230, 24});
    }
    // These two decide most of the rules below. With no officer created, actions 1 to 4 are off
    // with message 5191. Export with officers but 5000 files gets 5192 instead. For the two
    // imports a lack of files is reported before a lack of room.
    const bool room = m_createdCount<kNewOfficerCount, any = m_createdCount> 0;
    // Enabled, and the narration while not.
    const struct {
        bool enabled;
        int narration;
    } rules[kActionCount] = {
        {room, 5190},
        {any, 5191},
        {any, 5191},
        {any, 5191},
        {any && m_exchangeFiles < kExchangeLimit, any ? 5192 : 5191},
        {m_exchangeFiles > 0 && room, m_exchangeFiles > 0 ? 5190 : 5193},
        {m_previousFiles > 0 && room, m_previousFiles > 0 ? 5190 : 5194},
    };
    for (int i = 0; i < kActionCount; ++i) {
        if (m_buttons[i] != nullptr) {
            m_buttons[i]->SetEnabled(rules[i].enabled ? 1 : 0);
            m_buttons[i]->SetDisabledNarration(rules[i].enabled ? "" : EditorMessageText(rules[i].narration));
        }
    }
}

void CNewBushouMenuDialog::Open()
{
    CStartupBaseDialog::BuildFrame();
    CStartupBaseDialog::CreateParts();
    CreateLabels();
    CreateFrames();
    CreateActionButtons();
    CreateList();
    DrawStartupDialogTitle(this, startup_title::kNewOfficerMenu);
    m_action = kNoAction;
    CStartupBaseDialog::Open();
    // Counted on the first opening of a visit: an export within it does not change them.
    if (m_countsTaken == 0) {
        // With 1 as the argument, the call is used here for the number of files it returns.
        m_exchangeFiles = ImportExchangeFiles(1);
        m_previousFiles = ImportPreviousInstallmentFiles(1);
        m_countsTaken = 1;
    }
    // Needs the counts taken above; while they are still 0 both imports come out disabled.
    UpdateButtons();
    m_fade.Init(CPersonMenuDialog::kFadeInMs, 255, 0);
    m_fade.ResetForward();
    m_fade.Start();
}

void CNewBushouMenuDialog::Animate(float seconds)
{
    CStartupBaseDialog::Animate(seconds);
    if (m_fade.Update() != 0) {
        SetMenuChoicesAlpha(m_buttons, m_plates, kActionCount, m_fade.m_current);
    }
    // Ends the page for a stored action whose result is still 0. After a click this is normally
    // settled already, as OnEvent calls EndOk itself.
    if (m_action != kNoAction && !IsFading() && m_result == 0) {
        EndOk();
    }
}

void CNewBushouMenuDialog::SetVisible(int flag)
{
    for (CFontSprite& label : m_labels) {
        label.SetVisible(flag);
    }
    for (CImageSprite& frame : m_frames) {
        frame.SetVisible(flag);
    }
    for (int i = 0; i < kActionCount; ++i) {
        m_plates[i].SetVisible(flag);
        if (m_buttons[i] != nullptr) {
            m_buttons[i]->SetVisible(flag);
        }
    }
    if (m_list != nullptr) {
        m_list->SetVisible(flag);
    }
    CStartupBaseDialog::SetVisible(flag);
    // Comes last, because UpdateButtons asks IsVisible and must see the new state.
    UpdateButtons();
}

void CNewBushouMenuDialog::OnEvent(ViewEvent& event)
{
    if (event.code == kEventClick && !IsFading()) {
        for (int i = 0; i < kActionCount; ++i) {
            if (m_buttons[i] != nullptr && event.id == m_buttons[i]->m_id &&
                (m_buttons[i]->m_flags & ViewFlags::kEnabled) != 0) {
                // Stored before EndOk so that the action is in place when the dialog ends. There
                // is no fade-out here, unlike on the two-choice pages.
                m_action = i;
                EndOk();
                return;
            }
        }
    }
    if (event.code == kEventRightClick && !IsFading()) {
        PlaySoundById(kCancelSound);
    }
    CStartupBaseDialog::OnEvent(event); // the frame's buttons do not wait for the fade
}

int CNewBushouMenuDialog::AttachSprites()
{
    for (CQorvuSprite* s : std::initializer_list<CQorvuSprite*>{&m_frames[0], &m_frames[1]}) {
        if (s->GetManager() == nullptr) {
            AddSpriteToTopScreen(s);
        }
    }
    for (CImageSprite& plate : m_plates) {
        if (plate.GetManager() == nullptr) {
            AddSpriteToTopScreen(&plate);
        }
    }
    for (CFontSprite& label : m_labels) {
        // A label without a surface has nothing to show and is left out; one that already has a
        // manager is not added again.
        if (label.GetOwnSurface() != nullptr && label.GetManager() == nullptr) {
            AddSpriteToTopScreen(&label);
        }
    }
    return CStartupBaseDialog::AttachSprites();
}

// Takes the parts down in the reverse of the order in which Open made them, then leaves the rest
// to the base.
int CNewBushouMenuDialog::DetachSprites()
{
    DestroyList();
    DestroyActionButtons();
    DestroyFrames();
    DestroyLabels();
    DestroyButtons();
    return CStartupBaseDialog::DetachSprites();
}
