/*
 * Runs the modal save dialog. A click on a slot button opens the comment window, the confirmed
 * text goes with the slot number to SaveSlotWithComment, and success closes the dialog and becomes
 * the return value of RunSaveSlotDialog. Slots are numbered across pages, so m_page and a row
 * index together name one, and the same number drives the captions, the summary and the small map.
 * Changing page moves two sets of buttons at once, the old page and the new, stepped by Animate
 * until the slide time runs out. Controls are children of the base dialog's content view, so they
 * have to be freed before the base frees that view.
 */
#include "strategy/commands/save_dialog.h"

#include <algorithm>
#include <cstring>

#include "blit/surface.h"
#include "game/save_file.h"
#include "game/save_slot_texts.h"
#include "host/events.h"
#include "ovgl/memory_allocator.h"
#include "ovgl/system.h"
#include "platform/err_log_file.h"
#include "platform/ring_string_buffer.h"
#include "platform/text_format.h"
#include "sound/sound_front.h"
#include "strategy/commands/force_map_geometry.h"
#include "ui/draw/button_images.h"
#include "ui/draw/draw_utils.h"
#include "ui/image/image_set_cache.h"
#include "ui/message/message_request.h"
#include "ui/sprite/image_sprite.h"
#include "ui/ui_port.h"
#include "ui/view/display_manager.h"
#include "ui/view/modal_loop.h"
#include "ui/view/view_objects.h"
#include "ui/widget/dialog_controls.h"
#include "ui/widget/ime_input.h"
#include "ui/widget/message_window.h"
#include "ui/widget/param_view.h"
#include "ui/widget/str_button.h"
#include "world/force_colors.h"

namespace {

constexpr int kSaveImageSet = 69;
constexpr int kSaveDialogId = 37;
constexpr int kMessageOverwrite = 5015;
constexpr int kMessageNewSave = 5016;
constexpr int kMessageSaved = 5017;
constexpr int kSoundPage = 2;
constexpr int kSoundSaved = 14;

// The comment window's plate: the popup window frame the number windows use too.
constexpr int kPlateImageSet = 64;
// The first of nine consecutive frame pieces; Create passes this number and the one eight higher
// as the ends of the range.
constexpr int kPlateFirst = 690;
constexpr uint32_t kPlateGround = 0xFF120E0Au;

// The row for index 0; the others follow at kSlotPitch, so five rows start at y 60, 114, 168, 222
// and 276.
constexpr Rect kSlotRow{20, 60, 560, 48};
constexpr int kSlotPitch = 54;
// Wider than a row (560), so the outgoing and incoming rows keep a gap of 40 between them while
// they slide.
constexpr int kSlideDistance = 600;

// The summary's small map: the strategic map at a twelfth of its reference size.
constexpr int kMiniMapImageSet = 85;
constexpr int kMiniMapImage = 1142;
constexpr int kMiniMapDot = 1143;
constexpr int kMiniMapX = 840, kMiniMapY = 278;
constexpr uint32_t kMiniMapNoForce = 0xFF404040u;

// A tint that turns the white dot into colour, fully opaque (0x40 is one in each of the tint's bytes).
uint32_t OpaqueTint(uint32_t colour)
{
    // Each channel is scaled from 0..255 to 0..63 and the input's own alpha is dropped. The grey
    // 0xFF404040 has 0x40 / 4 = 0x10 per channel and becomes 0x40101010.
    return 0x40000000u | ((colour >> 16 & 0xFF) / 4) << 16 | ((colour >> 8 & 0xFF) / 4) << 8 | (colour & 0xFF) / 4;
}

// Makes a label and value row and hangs it under parent. Returns null when the view can't be made,
// which is why callers test the result before setting texts.
CParamView2* MakeRow(ovgl::IMemoryAllocator* allocator, int32_t id, uint32_t priority, CView* parent, const Rect& rect,
                     int labelWidth)
{
    CParamView2* row = MakeView<CParamView2>(allocator);
    if (row == nullptr) {
        return nullptr;
    }
    // The fourth and fifth numbers always add up to rect.w - 8. A summary row 400 wide with a
    // label width of 96 gets 108 and 284, which ends at 392.
    const ParamViewStyle style{8, labelWidth, 0, labelWidth + 12, rect.w - labelWidth - 20, 0, 0};
    row->Create(rect, allocator, id, priority, style, parent);
    row->m_parent = nullptr;
    parent->AddChild(row);
    return row;
}

// The comment of a header, cut to the field's length without splitting a two-byte character.
void CopyComment(char* out, const char* comment)
{
    // Counts whole characters, so n stands on a character boundary whenever the loop ends. The
    // caller's buffer needs room for kMaxCommentBytes plus the terminator.
    int n = 0;
    while (comment != nullptr && comment[n] != '\0') {
        // A lead byte directly before the terminator counts as one byte, so the scan can't step
        // over the end of the string.
        const int width = IsSjisLeadByte(uint8_t(comment[n])) && comment[n + 1] != '\0' ? 2 : 1;
        // With 79 bytes taken, a two-byte character would make 81, so the copy stops at 79 instead
        // of keeping half of it.
        if (n + width > SaveCommentRecord::kMaxCommentBytes) {
            break;
        }
        n += width;
    }
    std::memcpy(out, comment, size_t(n));
    out[n] = '\0';
}

} // namespace

// ---- The comment window --------------------------------------------------------------------------

CSaveImeDlg::~CSaveImeDlg()
{
    // Has to run here: once the base destructor is entered, a virtual call no longer reaches this
    // class's override, and the children and plate would stay behind.
    CSaveImeDlg::ReleaseSprite();
}

// Draws the plate first, then lays the texts, the field and the two buttons over it as children
// with higher priorities. The window is centred on the screen but not opened; DoModal does that.
void CSaveImeDlg::Create(ovgl::IMemoryAllocator* allocator, uint32_t priority, const SaveCommentRecord& record,
                         const char* message)
{
    m_windowAllocator = allocator != nullptr ? allocator : ovgl::GetRootAllocator();
    m_record = record;
    // Index 80 of the 84-byte array is forced to the terminator, so a record that arrives without
    // one is cut to the permitted length.
    m_record.text[SaveCommentRecord::kMaxCommentBytes] = '\0';
    m_allocator = m_windowAllocator;
    m_priority = priority;
    m_id = 0x7100;
    SetParent(nullptr);
    Place(Rect{(ScreenWidth() - kWidth) / 2, (ScreenHeight() - kHeight) / 2, kWidth, kHeight});
    // Without a plate of its own the texts stood bare over the slot rows behind the window.
    // The ground is filled first: the frame's pieces alone let the slot rows show through.
    HoldImageSet(kPlateImageSet, 1);
    m_plate = NewSurface(m_windowAllocator);
    if (m_plate != nullptr && m_plate->Create(kWidth, kHeight, m_windowAllocator)) {
        m_plate->FillRect(Rect{4, 4, kWidth - 8, kHeight - 8}, 0, kPlateGround);
    }
    DrawImageFrame(kPlateFirst, kPlateFirst + 8, &m_plate, Rect{0, 0, kWidth, kHeight}, 0, m_windowAllocator,
                   BlitOp::BlendMaxAlpha);
    // The frame pieces have been drawn onto m_plate by now, so the image set needs to be held only
    // around the drawing.
    HoldImageSet(kPlateImageSet, 0);
    CreateSprite(Rect{0, 0, kWidth, kHeight});
    if (m_sprite != nullptr && m_plate != nullptr) {
        // The sprite shows m_plate directly and the window owns that surface, so ReleaseSprite
        // must detach it before deleting it.
        m_sprite->m_desc.source = m_plate;
        SetSpriteSourceRect(Rect{0, 0, kWidth, kHeight});
    }
    m_title = MakeRow(m_windowAllocator, 0x7104, priority + 1, this, Rect{0, 0, kWidth, 36}, 200);
    if (m_title != nullptr) {
        m_title->SetLabelText("コメント");
    }
    // The message goes into the label, so the label column takes nearly the full width and the
    // value stays unused.
    m_question = MakeRow(m_windowAllocator, 0x7105, priority + 1, this, Rect{0, 44, kWidth, 36}, kWidth - 40);
    if (m_question != nullptr) {
        m_question->SetLabelText(message);
    }
    m_field = MakeView<CIMEInput>(m_windowAllocator);
    if (m_field != nullptr) {
        // The field is handed the text of m_record, the same record DoModal copies out after a
        // confirmation, with a limit of 80 bytes.
        m_field->Create(m_windowAllocator, kFieldId, priority + 2, Rect{20, 90, kWidth - 40, 36}, kImeInputNative,
                        m_record.text, SaveCommentRecord::kMaxCommentBytes, 0, this, 0);
        m_field->m_parent = nullptr;
        AddChild(m_field);
    }
    HoldImageSets6To9(1);
    m_confirm = MakeTextButton(m_windowAllocator, kConfirmId, priority + 2, this, Rect{150, 144, 140, 40}, "決定");
    m_back = MakeTextButton(m_windowAllocator, kBackId, priority + 2, this, Rect{310, 144, 140, 40}, "戻る");
    HoldImageSets6To9(0);
}

// Frees the children while the window still stands, then the plate, and leaves the window's own
// sprite to the base.
void CSaveImeDlg::ReleaseSprite()
{
    FreeChild(this, m_field, m_windowAllocator);
    FreeChild(this, m_confirm, m_windowAllocator);
    FreeChild(this, m_back, m_windowAllocator);
    FreeChild(this, m_title, m_windowAllocator);
    FreeChild(this, m_question, m_windowAllocator);
    // The source is cleared before the surface goes, otherwise the sprite would point at a deleted
    // surface until the base releases it.
    if (m_sprite != nullptr) {
        m_sprite->m_desc.source = nullptr;
    }
    DeleteSurface(m_plate);
    m_plate = nullptr;
    CWindow::ReleaseSprite();
}

void CSaveImeDlg::SetVisible(int flag)
{
    CWindow::SetVisible(flag);
}

int CSaveImeDlg::AttachSprites()
{
    return CWindow::AttachSprites();
}

int CSaveImeDlg::DetachSprites()
{
    return CWindow::DetachSprites();
}

void CSaveImeDlg::Open()
{
    // Makes this window the root for input, so the dialog behind it is bypassed. The former root
    // is kept because Close has to put it back.
    if (CQorvuDisplayManager* display = GetDisplayManager()) {
        m_previousInputRoot = display->GetInputRoot();
        display->SetInputRoot(this);
    }
    CWindow::Open();
    if (m_field != nullptr) {
        m_field->SetFocus();
    }
}

// Undoes Open in reverse: the field gives up the focus, the window closes, and then input goes
// back to the root saved in m_previousInputRoot.
void CSaveImeDlg::Close()
{
    if (m_field != nullptr && m_field->HasFocus()) {
        m_field->KillFocus();
    }
    CWindow::Close();
    if (CQorvuDisplayManager* display = GetDisplayManager()) {
        display->SetInputRoot(m_previousInputRoot);
    }
    m_previousInputRoot = nullptr;
}

// Only a click on one of the two buttons or a right click ends the window. Each path sets
// m_result, which DoModal reads after the loop, as well as the modal result.
void CSaveImeDlg::OnEvent(ViewEvent& event)
{
    // A right click is "戻る", as in every dialog: the window is never a dead end.
    if (event.code == kEventRightClick) {
        PlaySoundById(kCancelSound);
        m_result = 0;
        SetModalResult(0);
        return;
    }
    if (event.code != kEventClick) {
        return;
    }
    if (event.id == kConfirmId) {
        PlaySoundById(kConfirmSound);
        m_result = 1;
        SetModalResult(1);
    } else if (event.id == kBackId) {
        PlaySoundById(kCancelSound);
        m_result = 0;
        SetModalResult(0);
    }
}

int CSaveImeDlg::DoModal(SaveCommentRecord* record)
{
    // Starts as "back", so a loop that ends in some other way than the confirm button counts as
    // not confirmed.
    m_result = 0;
    Open();
    RunModalLoop(1);
    Close();
    // The caller's record is written only on confirmation; going back leaves it as it was.
    if (m_result == 1 && record != nullptr) {
        *record = m_record;
    }
    return m_result;
}

// ---- The save dialog ------------------------------------------------------------------------------

CSaveMiniMap::~CSaveMiniMap()
{
    CSaveMiniMap::ReleaseSprite();
}

// Builds the surface the map is painted on and shows it as this view's sprite. On failure it gives
// back what it took and returns 0, and the caller then deletes the view.
int CSaveMiniMap::Create(ovgl::IMemoryAllocator* allocator, int32_t id, uint32_t priority, CView* parent, int x, int y,
                         int width, int height)
{
    // An existing surface means the map is already built; going on would lose that surface and
    // take a second hold on the image set.
    if (m_surface != nullptr || parent == nullptr) {
        return 0;
    }
    m_allocator = allocator != nullptr ? allocator : ovgl::GetRootAllocator();
    // Loaded before the lookup below and kept after success, because MapRect and Draw look the
    // pictures up again on every call. ReleaseSprite gives it back.
    LoadImageSet(kMiniMapImageSet);
    Rect src;
    CQorvuSurface* sheet = FindImageRect(kMiniMapImage, &src);
    const int w = width > 0 ? width : src.w;
    const int h = height > 0 ? height : src.h;
    // Without the map picture no surface is made, so a missing picture and a failed allocation
    // share the branch below.
    m_surface = sheet != nullptr ? NewSurface(m_allocator) : nullptr;
    if (m_surface == nullptr || !m_surface->Create(w, h, m_allocator)) {
        DeleteSurface(m_surface);
        m_surface = nullptr;
        ReleaseImageSet(kMiniMapImageSet);
        return 0;
    }
    m_surface->SetFlags(uint16_t(m_surface->Flags() | kSurfaceHasAlpha));
    PlaceWithSprite(m_allocator, id, priority, parent, Rect{x, y, w, h});
    if (m_sprite != nullptr) {
        m_sprite->m_desc.source = m_surface;
        SetSpriteSourceRect(Rect{0, 0, w, h});
    }
    SetVisible(1);
    AttachSprites();
    // Paints the map without dots, so the view has a picture before a slot is chosen.
    Draw(nullptr);
    return 1;
}

Rect CSaveMiniMap::MapRect() const
{
    Rect src;
    // An empty rectangle covers a missing surface or picture and also keeps the divisions below
    // from dividing by zero.
    if (m_surface == nullptr || FindImageRect(kMiniMapImage, &src) == nullptr || src.w <= 0 || src.h <= 0) {
        return Rect{0, 0, 0, 0};
    }
    const int w = m_surface->Width();
    const int h = m_surface->Height();
    // The largest uniform scale that fits: the map keeps its shape in a box of another one.
    const bool byWidth = (long long)w * src.h <= (long long)h * src.w;
    // The side that limits the scale fills the box and the other follows from the picture's
    // proportions. A 300 by 200 picture in a 200 by 200 box is limited by width: 200 wide, 200 *
    // 200 / 300 = 133 high, placed 33 down. The products are 64-bit so that large sizes can't
    // overflow.
    const int mw = byWidth ? w : int((long long)src.w * h / src.h);
    const int mh = byWidth ? int((long long)src.h * w / src.w) : h;
    return Rect{(w - mw) / 2, (h - mh) / 2, mw, mh};
}

void CSaveMiniMap::Draw(const SaveFileHeader* header)
{
    Rect src;
    CQorvuSurface* sheet = FindImageRect(kMiniMapImage, &src);
    if (m_surface == nullptr || sheet == nullptr) {
        return;
    }
    // The surface is reused for each slot, so the previous slot's dots have to go first.
    m_surface->Clear();
    const Rect map = MapRect();
    // At the picture's own size the pixels are copied unfiltered; only a resized map needs
    // smoothing.
    const bool same = map.w == src.w && map.h == src.h;
    BlitRectAlpha(map, src, m_surface, sheet, kNoGlobalAlpha, same ? BlitFilter::None : BlitFilter::Bilinear,
                  BlitOp::Copy);
    Rect dotSrc;
    // For a null header dotSheet stays null, which stops the loop below before header is read.
    CQorvuSurface* dotSheet = header != nullptr ? FindImageRect(kMiniMapDot, &dotSrc) : nullptr;
    for (int c = 0; c < kCityCount && dotSheet != nullptr; ++c) {
        // The header keeps the holder's colour number, -1 for none.
        const int colourNumber = header->GetCityOwner(c);
        // A colour number below zero never reaches GetForceColor. It gives 0, and so may an
        // unknown number; either way the next line falls back to grey.
        const uint32_t colour = colourNumber >= 0 ? GetForceColor(colourNumber, 0) : 0;
        const uint32_t tint = OpaqueTint(colour != 0 ? colour : kMiniMapNoForce);
        // Multiplies before dividing to keep the integer precision, then moves back half a dot to
        // centre it. On a map a twelfth of the reference width, x 600 gives 50, and a dot 5 wide
        // starts at 48, plus map.x.
        const int x = map.x + kCityMarkPoints[c].x * map.w / kForceMapReferenceWidth - dotSrc.w / 2;
        const int y = map.y + kCityMarkPoints[c].y * map.h / kForceMapReferenceHeight - dotSrc.h / 2;
        BlitRectTinted(Rect{x, y, dotSrc.w, dotSrc.h}, dotSrc, m_surface, dotSheet, tint, kNoGlobalAlpha,
                       BlitFilter::None, BlitOp::Blend);
    }
    if (m_sprite != nullptr) {
        Refresh();
    }
}

void CSaveMiniMap::ReleaseSprite()
{
    if (m_sprite != nullptr) {
        m_sprite->m_desc.source = nullptr;
    }
    DestroySprite();
    // A surface exists only after a successful Create, and so does the hold on the image set.
    // Testing it keeps load and release paired when this runs twice or after a failed Create.
    if (m_surface != nullptr) {
        DeleteSurface(m_surface);
        m_surface = nullptr;
        ReleaseImageSet(kMiniMapImageSet);
    }
}

CSaveDlg::~CSaveDlg()
{
    CSaveDlg::DestroyButtons();
}

// Prepares the frame, the page and the controls before the base opens, then fills in the captions
// and the summary, which need the controls to exist.
void CSaveDlg::Open()
{
    LoadImageSet(kSaveImageSet);
    BuildFrame();
    m_currentSlot = GetMostRecentSaveSlot();
    // Integer division finds the page holding the slot: with five slots to a page, slot 12 is on
    // page 2, counted from 0.
    m_page = m_currentSlot / kSaveSlotsPerPage;
    m_previousPage = m_page;
    CreateButtons();
    CStrategyBaseCmdDialog2::Open();
    ShowPage(m_page);
    DrawSummary(m_currentSlot);
}

void CSaveDlg::Close()
{
    CStrategyBaseCmdDialog2::Close();
    ReleaseImageSet(kSaveImageSet);
    DestroyButtons();
}

// Creates the controls on the content view. Their ids lie in separate ranges from kFirstSlotId:
// slots at +0, pages at +0x10, outgoing slots at +0x20, summary rows at +0x40 and the map at
// +0x50. OnEvent turns an id back into an index by subtraction, so a new control must stay out of
// the slot and page ranges.
void CSaveDlg::CreateButtons()
{
    CStrategyBaseCmdDialog2::CreateButtons();
    // Existing slot buttons mean the controls are already built; a second pass would overwrite the
    // pointers and lose the first set.
    if (m_contentView == nullptr || m_slotButtons[0] != nullptr) {
        return;
    }
    ovgl::IMemoryAllocator* allocator = m_setup.allocator;
    HoldImageSets6To9(1);
    for (int page = 0; page < kSavePageCount; ++page) {
        char label[32] = {};
        FormatSavePageLabel(label, int(sizeof(label)), page);
        m_pageButtons[page] = MakeTextButton(allocator, kFirstPageId + page, m_setup.priority + 4, m_contentView,
                                             Rect{20 + 94 * page, 10, 90, 40}, label);
    }
    for (int i = 0; i < kSaveSlotsPerPage; ++i) {
        Rect at = kSlotRow;
        at.y += kSlotPitch * i;
        m_slotButtons[i] = MakeTextButton(allocator, kFirstSlotId + i, m_setup.priority + 4, m_contentView, at, "");
    }
    HoldImageSets6To9(0);
    for (int k = 0; k < kSummaryRows; ++k) {
        // Five rows at a pitch of 44 end at y 272, just above the small map at 278.
        m_summary[k] = MakeRow(allocator, kFirstSlotId + 0x40 + k, m_setup.priority + 4, m_contentView,
                               Rect{600, 60 + 44 * k, 400, 36}, 96);
    }
    for (int i = 0; i < kSaveSlotsPerPage; ++i) {
        // All five start on the first row's place; PlaceSlotButtons gives them their own rows when
        // a slide begins. Their priority is one below that of the live buttons.
        m_outgoingButtons[i] =
            MakeTextButton(allocator, kFirstSlotId + 0x20 + i, m_setup.priority + 3, m_contentView, kSlotRow, "");
        if (m_outgoingButtons[i] != nullptr) {
            m_outgoingButtons[i]->SetVisible(0);
            // They stay disabled for good, since they only display the old page; a slide changes
            // their visibility alone.
            m_outgoingButtons[i]->SetEnabled(0);
        }
    }
    m_miniMap = MakeView<CSaveMiniMap>(allocator);
    if (m_miniMap != nullptr && m_miniMap->Create(allocator, kFirstSlotId + 0x50, m_setup.priority + 4, m_contentView,
                                                  kMiniMapX, kMiniMapY) == 0) {
        // The dialog works without the map: the view is deleted and the pointer cleared, and
        // DrawSummary tests it before drawing.
        LogLine("save dialog: the small map picture is missing\n");
        DeleteViewObject(allocator != nullptr ? allocator : ovgl::GetRootAllocator(), m_miniMap);
        m_miniMap = nullptr;
    }
}

void CSaveDlg::DestroyButtons()
{
    for (CQorvuStrNarButton*& button : m_slotButtons) {
        FreeChild(m_contentView, button, m_setup.allocator);
    }
    for (CQorvuStrNarButton*& button : m_pageButtons) {
        FreeChild(m_contentView, button, m_setup.allocator);
    }
    for (CParamView2*& row : m_summary) {
        FreeChild(m_contentView, row, m_setup.allocator);
    }
    for (CQorvuStrNarButton*& button : m_outgoingButtons) {
        FreeChild(m_contentView, button, m_setup.allocator);
    }
    FreeChild(m_contentView, m_miniMap, m_setup.allocator);
    CStrategyBaseCmdDialog2::DestroyButtons();
}

int CSaveDlg::AttachSprites()
{
    ReinsertChild(m_contentView);
    return CStrategyBaseCmdDialog2::AttachSprites();
}

// The controls live on the content view, which the base frees: they go first.
int CSaveDlg::DetachSprites()
{
    DestroyButtons();
    return CStrategyBaseCmdDialog2::DetachSprites();
}

void CSaveDlg::SetVisible(int flag)
{
    CStrategyBaseCmdDialog2::SetVisible(flag);
}

void CSaveDlg::OnSysKeyDown(const InputMessage& message)
{
    CStrategyBaseCmdDialog2::OnSysKeyDown(message);
}

void CSaveDlg::OnSysKeyUp(const InputMessage& message)
{
    CStrategyBaseCmdDialog2::OnSysKeyUp(message);
}

void CSaveDlg::EndCancel()
{
    CStrategyBaseCmdDialog2::EndCancel();
}

void CSaveDlg::Animate(float seconds)
{
    CStrategyBaseCmdDialog2::Animate(seconds);
    if (m_slideLeft <= 0) {
        return;
    }
    // Stopping at zero makes the last step pass a progress of exactly 1, which settles the rows
    // and hides the old ones. With 0.3 of the 0.4 seconds left, progress is 0.25.
    m_slideLeft = std::max(0.0f, m_slideLeft - seconds);
    PlaceSlotButtons(1.0f - m_slideLeft / kSlideSeconds);
}

void CSaveDlg::PlaceSlotButtons(float progress)
{
    // The new row slides in from the right over the slide time while the old one leaves to the left.
    const float p = std::clamp(progress, 0.0f, 1.0f);
    // At progress 0.25 the offset is 450, so the new rows stand at x 470 and the old ones 600
    // further left, at -130. At 1 the new rows rest at x 20.
    const int offset = int(float(kSlideDistance) * (1.0f - p));
    for (int i = 0; i < kSaveSlotsPerPage; ++i) {
        const Rect row{kSlotRow.x + offset, kSlotRow.y + kSlotPitch * i, kSlotRow.w, kSlotRow.h};
        if (m_slotButtons[i] != nullptr) {
            m_slotButtons[i]->Place(row);
        }
        if (m_outgoingButtons[i] != nullptr) {
            m_outgoingButtons[i]->Place(Rect{row.x - kSlideDistance, row.y, row.w, row.h});
            // Hidden once the slide is complete, so the old page isn't left beside the new one.
            m_outgoingButtons[i]->SetVisible(p < 1.0f ? 1 : 0);
        }
    }
}

// The caption lives in the shared scratch ring, not in memory of its own, so hand it on at once
// instead of keeping the pointer.
const char* CSaveDlg::SlotCaption(int slot)
{
    SaveSlotButtonTexts texts;
    FormatSaveSlotButton(&texts, slot);
    return FormatScratchString(GetScratchRing(), "%s  %s  %s  %s", texts.number, texts.ruler, texts.written,
                               texts.latest);
}

void CSaveDlg::ShowPage(int page)
{
    // An out-of-range page is pulled to the nearest valid one, so the slot numbers built from it
    // stay within the 30 slots. Row 1 of page 2 is slot 11.
    m_page = std::clamp(page, 0, kSavePageCount - 1);
    for (int i = 0; i < kSaveSlotsPerPage; ++i) {
        if (m_slotButtons[i] == nullptr) {
            continue;
        }
        m_slotButtons[i]->SetText(SlotCaption(m_page * kSaveSlotsPerPage + i), nullptr, 0);
    }
    for (int j = 0; j < kSavePageCount; ++j) {
        if (m_pageButtons[j] != nullptr) {
            // The page shown keeps its button pressed in; the others can be chosen.
            m_pageButtons[j]->SetEnabled(j == m_page ? 0 : 1);
        }
    }
}

// Starts the slide to another page. A page already shown or out of range is ignored, so no slide
// runs without a change.
void CSaveDlg::SelectPage(int page)
{
    if (page == m_page || page < 0 || page >= kSavePageCount) {
        return;
    }
    // Has to be noted before ShowPage overwrites m_page, because the outgoing captions are built
    // from it.
    m_previousPage = m_page;
    for (int i = 0; i < kSaveSlotsPerPage; ++i) {
        if (m_outgoingButtons[i] != nullptr) {
            m_outgoingButtons[i]->SetText(SlotCaption(m_previousPage * kSaveSlotsPerPage + i), nullptr, 0);
        }
    }
    ShowPage(page);
    m_slideLeft = kSlideSeconds;
    // Puts the rows at their starting places right away; otherwise the new captions would stand in
    // the resting place until the next Animate. A call during a slide starts it afresh.
    PlaceSlotButtons(0.0f);
}

void CSaveDlg::DrawSummary(int slot)
{
    // Blanked first, so an empty slot leaves no texts from the one shown before.
    for (CParamView2* row : m_summary) {
        if (row != nullptr) {
            row->SetLabelText("");
            row->SetValueText("");
        }
    }
    // The range is tested before the slot is looked up, so a number such as -1 simply gives an
    // empty summary.
    const bool held = slot >= 0 && slot < kSaveSlotsPerPage * kSavePageCount && IsSaveSlotValid(slot);
    // Drawn for an empty slot too: the null header wipes the dots of the slot before.
    if (m_miniMap != nullptr) {
        m_miniMap->Draw(held ? &GetSaveSlotEntry(slot).header : nullptr);
    }
    if (!held) {
        return;
    }
    const SaveFileHeader& header = GetSaveSlotEntry(slot).header;
    char playTime[32] = {};
    FormatSavePlayTime(playTime, int(sizeof(playTime)), header.GetPlayTime());
    char line[128] = {};
    FormatSaveSummaryLine(line, int(sizeof(line)), header);
    const char* values[kSummaryRows][2] = {{"", header.GetComment()},
                                           {"", header.GetRulerName()},
                                           {kSavePlayTimeLabel, playTime},
                                           {"", line},
                                           {"", GetSaveDifficultyWord(header)}};
    for (int k = 0; k < kSummaryRows; ++k) {
        if (m_summary[k] != nullptr) {
            m_summary[k]->SetLabelText(values[k][0]);
            m_summary[k]->SetValueText(values[k][1]);
        }
    }
}

// Asks for the comment, writes the save and reports it. Returns 0 both when the player goes back
// and when the write fails, and the dialog then stays open.
int CSaveDlg::SaveIntoSlot(int slot)
{
    m_savingSlot = slot;
    // Decides between the overwrite and the new-save question, and whether the field starts with
    // the slot's present comment.
    m_savingHeld = IsSaveSlotValid(slot) ? 1 : 0;
    m_comment = SaveCommentRecord();
    if (m_savingHeld != 0) {
        CopyComment(m_comment.text, GetSaveSlotEntry(slot).header.GetComment());
    }
    MessageRequest request;
    MakeMessageRequest(m_savingHeld != 0 ? kMessageOverwrite : kMessageNewSave, &request);
    // Slots count from 0 in the code but from 1 in the message.
    SetMessageNumberArg(&request, 0, slot + 1);
    // While this is set OnEvent drops everything, so a second slot can't be started from under the
    // comment window.
    m_busy = 1;
    int saved = 0;
    {
        CSaveImeDlg comment;
        comment.Create(m_setup.allocator, m_setup.priority + 0x100, m_comment, GetMessageText(&request));
        // The write is attempted only after a confirmation, because the second condition isn't
        // evaluated when the first fails. This block also ends the comment window's life before
        // the final message appears.
        if (comment.DoModal(&m_comment) == 1 && SaveSlotWithComment(slot, m_comment.text) == 1) {
            saved = 1;
        }
    }
    m_busy = 0;
    if (saved == 0) {
        return 0; // a failed write has shown its own notice; the dialog stays
    }
    PlaySoundById(kSoundSaved);
    m_currentSlot = slot;
    // The slot list is read again before ShowPage, so the captions include the save just written.
    EnumerateSaveSlots();
    ShowPage(m_page);
    MessageRequest done;
    MakeMessageRequest(kMessageSaved, &done);
    ShowMessage(GetMessageText(&done), nullptr, 1, 0);
    return 1;
}

void CSaveDlg::OnEvent(ViewEvent& event)
{
    if (m_busy != 0) {
        return;
    }
    // The code relies on the id ranges here: 0x7011 gives slot index 17, which is out of range,
    // and page index 1, which is valid.
    const int slotIndex = event.id - kFirstSlotId;
    const int pageIndex = event.id - kFirstPageId;
    if (event.code == kEventClick && slotIndex >= 0 && slotIndex < kSaveSlotsPerPage) {
        if (SaveIntoSlot(m_page * kSaveSlotsPerPage + slotIndex) == 1) {
            // Set before the dialog ends, since RunSaveSlotDialog returns it after the loop.
            m_saved = 1;
            CStrategyBaseCmdDialog2::EndOk();
        }
        return;
    }
    if (event.code == kEventClick && pageIndex >= 0 && pageIndex < kSavePageCount) {
        SelectPage(pageIndex);
        return;
    }
    if ((event.code == kEventMouseEnter || event.code == kEventMouseMove) && slotIndex >= 0 &&
        slotIndex < kSaveSlotsPerPage) {
        const int slot = m_page * kSaveSlotsPerPage + slotIndex;
        // Mouse moves repeat, so the summary is redrawn only for a different slot. The comparison
        // uses the full slot number, so the same row on another page counts as new.
        if (slot != m_hoverSlot) {
            m_hoverSlot = slot;
            DrawSummary(slot);
        }
        return;
    }
    if (event.code == kEventKeyDown && (event.id == VK_LEFT || event.id == VK_RIGHT)) {
        const int next = StepSavePage(m_page, event.id == VK_LEFT ? -1 : 1);
        // When the step leads nowhere the page stays as it is, without a slide or a sound.
        if (next != m_page) {
            SelectPage(next);
            PlaySoundById(kSoundPage);
        }
        return;
    }
    CStrategyBaseCmdDialog2::OnEvent(event);
}

int RunSaveSlotDialog()
{
    CSaveDlg dialog;
    DialogSetup setup;
    InitDialogSetup(&setup);
    // The dialog's surfaces come from the general arena (the root allocator has too little left in
    // the running game); before the arenas exist (tests), from the root allocator.
    setup.allocator = ovgl::GetGeneralArenaOrRoot();
    setup.priority = 0x50000;
    setup.width = 1024;
    setup.height = 389;
    setup.idBase = 4096;
    setup.dialogId = kSaveDialogId;
    dialog.Setup(setup);
    dialog.m_dialogOptions = CQorvuDialog::kSecondButton;
    dialog.DoModalOver(nullptr);
    dialog.DestroyButtons();
    // Still 0 when the dialog was cancelled, since only a completed save sets it.
    return dialog.m_saved;
}
