/*
 * Shows one card of the online mode in a details dialog, either one of the player's cards or a
 * master card, depending on a mode number. Open builds the sprites, surfaces, marker and row list
 * once, and DrawCurrentObject refills them for the card chosen. Both modes meet in ShownCard,
 * which yields the master card that supplies the tactic and the biography. The text panels are
 * composed off screen from a frame drawn once and a work surface redrawn per card. The mode has to
 * be set before the dialog runs, since the row renderer, the setters and the getters branch on it.
 */
#include "info/details_net_card.h"

#include <cstdio>

#include "blit/surface.h"
#include "info/person_columns.h"
#include "ovgl/system.h"
#include "ui/draw/draw_utils.h"
#include "ui/image/image_set_cache.h"
#include "ui/message/wrap_text.h"
#include "ui/sprite/image_sprite.h"
#include "ui/sprite/sprite_screen.h"
#include "ui/text/text_area.h"
#include "ui/view/view_event.h"
#include "ui/view/view_objects.h"
#include "ui/widget/marker_view.h"
#include "ui/widget/net_card.h"
#include "world/online_tables.h"
#include "world/person_tables.h"

namespace {

constexpr Rect kListRect{32, 42, 116, 320};
constexpr Size kRow{116, 32};
// The rect ends exactly at the row's bottom edge: 24 + 8 = 32, the height in kRow.
constexpr Rect kRowBar{0, 24, 100, 8};
constexpr int kLargeCardLayout = 3;
constexpr int kMarkerStyle = 38;
constexpr int kTitleStyle = 7;
constexpr int kTextStyle = 0;
constexpr int kTitleSet = 74, kTitleFirst = 753, kTitleLast = 755;
constexpr int kPanelSet = 69, kPanelFirst = 726, kPanelLast = 734;
// 0x40 in each channel is the neutral tint, so the panel blits keep the colours of their source.
constexpr uint32_t kFrameTint = 0x40404040;

// Its label is the title of officer column 68 (列伝); the view draws no value of its own.
constexpr int kBiographyColumn = 68;
const DetailsValueSpec kBiographyLabelSpec{{448, 78, 60, 36}, {10, 40, 2, 0, 0, 2, 2}, kBiographyColumn, nullptr, true};

// Returns a cleared surface with alpha that the caller must delete, or null. A surface that was
// allocated but not created is deleted here, so no half-made one reaches m_surfaces.
CQorvuSurface* MakePanelSurface(ovgl::IMemoryAllocator* allocator, int w, int h)
{
    CQorvuSurface* surface = NewSurface(allocator);
    if (surface == nullptr || !surface->Create(w, h, allocator)) {
        DeleteSurface(surface);
        return nullptr;
    }
    // The alpha flag is added to the flags Create left, not put in their place.
    surface->SetFlags(uint16_t(surface->Flags() | kSurfaceHasAlpha));
    surface->Clear();
    return surface;
}

// priorityOffset is added to the dialog's own priority when Open creates the sprite.
struct SpritePlace {
    Rect rect;
    int priorityOffset;
};
// The order must match the enum kTitlePlate, kPicture, kTacticPanel, kBiographyPanel, because Open
// and the drawing code index by it. The two panel sizes must also equal the panels array in Open,
// as DrawPanel copies whole surfaces between them.
const SpritePlace kSprites[] = {
    {{0, 10, 162, 32}, 3},     // title plate
    {{174, 6, 256, 360}, 1},   // card picture
    {{448, 36, 500, 36}, 3},   // tactic panel
    {{448, 114, 540, 252}, 3}, // biography panel
};
// Lies inside the title plate: x runs from 42 to 122 in a plate 162 wide, y from 16 to 36 in a
// plate from 10 to 42.
constexpr Rect kTitleRect{42, 16, 80, 20};
constexpr Rect kMarkerRect{448, 8, 140, 28};

// Draws text from (x, y) within an area that reaches the surface's right and bottom edges. At (10,
// 8) on the 500 x 36 tactic panel that leaves 490 x 28. Null or empty text draws nothing, so a
// card without a tactic leaves just the panel's frame.
void DrawText(CQorvuSurface* surface, int style, int x, int y, const char* text)
{
    if (surface == nullptr || text == nullptr || text[0] == '\0') {
        return;
    }
    CTextArea area(surface);
    area.SetFontSize(0);
    ApplyTextStyle(style, &area);
    area.m_area = Rect{x, y, surface->Width() - x, surface->Height() - y};
    area.m_pen = TextPoint{x, y};
    // The text goes in as an argument, never as the format, so a percent sign in a description is
    // drawn as it stands.
    area.DrawFormatAnchored(0, 0, 0, "%s", text);
}

} // namespace

void CRenderNetUserCard::RenderPage(CImageSprite* page, const ScrollPageRecord& record)
{
    // The cast is unchecked: this renderer may only serve a list of user cards, which
    // CreateRenderer ensures by choosing the renderer by mode.
    const auto* card = static_cast<const CNetUserCard*>(RowObject(record));
    DrawRow(page, record, card != nullptr ? card->GetFullName() : nullptr);
}

void CRenderNetCard::RenderPage(CImageSprite* page, const ScrollPageRecord& record)
{
    // The master cards' rows keep the plain text whatever their state.
    ScrollPageRecord plain = record;
    // The record is const, so the state flags are cleared on the copy that DrawRow gets.
    plain.hovered = plain.pressed = plain.selected = 0;
    const auto* card = static_cast<const CNetCard*>(RowObject(record));
    DrawRow(page, plain, card != nullptr ? card->GetFullName() : nullptr);
}

// Catches a dialog destroyed without DetachSprites. It runs before the base destructor, while the
// base members m_setup and m_contentView that FreeSprites reads still exist.
CDetailsInfoNetUserCard::~CDetailsInfoNetUserCard()
{
    FreeSprites();
}

// The mode is read once, when the renderer is made. Changing it afterwards would leave a renderer
// that casts the rows to the wrong card type. Null is returned when the allocation fails.
CRenderScrollSpriteDIBase* CDetailsInfoNetUserCard::CreateRenderer()
{
    CRenderScrollSpriteDIBase* renderer =
        m_mode == 1 ? static_cast<CRenderScrollSpriteDIBase*>(NewViewObject<CRenderNetCard>(m_setup.allocator))
                    : NewViewObject<CRenderNetUserCard>(m_setup.allocator);
    if (renderer != nullptr) {
        renderer->CreateRowSurface(m_setup.allocator, kRow, kRowBar);
    }
    return renderer;
}

void CDetailsInfoNetUserCard::SetCurrentUserCard(int index)
{
    m_userCardIndex = index;
    // The unsigned comparison rejects negative indexes too: -1 becomes 4294967295, far above the
    // limit, and gives a null card. The index itself is kept as given.
    m_userCard = unsigned(index) <= unsigned(kNetCardIdLimit) ? GetNetUserCardTable()->GetNetUserCard(index) : nullptr;
    m_mode = 0;
}

// Selecting a master card also switches to mode 1, just as SetCurrentUserCard switches to mode 0,
// so the mode and the card pointer in use stay in step.
void CDetailsInfoNetUserCard::SetCurrentCard(int id)
{
    m_cardId = id;
    m_card = unsigned(id) <= unsigned(kNetCardIdLimit) ? GetNetCardTable()->GetNetCard(id) : nullptr;
    m_mode = 1;
}

// What the id means depends on the mode: a card id in mode 1, an index into the user card table
// otherwise.
void CDetailsInfoNetUserCard::SetCurrentId(int id)
{
    if (m_mode == 1) {
        SetCurrentCard(id);
    } else {
        SetCurrentUserCard(id);
    }
}

// The dynamic_cast turns null and objects of the other mode's kind into null, so they are refused
// and the current card stays. An accepted card is looked up again by its number, so the dialog
// points at the table's entry rather than at the object passed in.
bool CDetailsInfoNetUserCard::SetCurrentObject(CObject* object)
{
    if (m_mode == 1) {
        const auto* card = dynamic_cast<const CNetCard*>(object);
        if (card == nullptr || card->GetCardId() == -1) {
            return false;
        }
        SetCurrentCard(card->GetCardId());
        return true;
    }
    const auto* userCard = dynamic_cast<const CNetUserCard*>(object);
    if (userCard == nullptr || userCard->GetTableIndex() == -1) {
        return false;
    }
    SetCurrentUserCard(userCard->GetTableIndex());
    return true;
}

// In user-card mode this is the user card itself, not its master, since the list's rows are user
// cards and Open passes this object to the list.
CObject* CDetailsInfoNetUserCard::GetCurrentObject() const
{
    return m_mode == 1 ? static_cast<CObject*>(m_card) : m_userCard;
}

const CNetCard* CDetailsInfoNetUserCard::ShownCard() const
{
    if (m_mode == 1) {
        return m_card;
    }
    return m_userCard != nullptr ? m_userCard->GetMaster() : nullptr;
}

// Rebuilds a text panel in three steps: the frame onto the cleared work surface, the text over it,
// and the result onto the sprite. The frame surface is only read, so no earlier card's text builds
// up on it. Without a work surface the sprite keeps its picture; without a frame the text stands
// on a cleared ground.
void CDetailsInfoNetUserCard::DrawPanel(int frame, int work, int sprite, const char* text, int x, int y)
{
    CQorvuSurface* target = m_surfaces[work];
    if (target == nullptr) {
        return;
    }
    target->Clear();
    if (m_surfaces[frame] != nullptr) {
        const Rect whole{0, 0, target->Width(), target->Height()};
        BlitRectTinted(whole, whole, target, m_surfaces[frame], kFrameTint, 255, BlitFilter::None, BlitOp::Copy);
    }
    DrawText(target, kTextStyle, x, y, text);
    if (CImageSprite* s = m_sprites[sprite]; s != nullptr && s->GetOwnSurface() != nullptr) {
        CQorvuSurface* shown = s->GetOwnSurface();
        const Rect whole{0, 0, shown->Width(), shown->Height()};
        shown->Clear();
        BlitRectTinted(whole, whole, shown, target, kFrameTint, 255, BlitFilter::None, BlitOp::Copy);
    }
}

void CDetailsInfoNetUserCard::DrawCurrentObject()
{
    if (m_userCard == nullptr && m_card == nullptr) {
        return; // the page keeps what it showed
    }
    const CNetCard* card = ShownCard();
    const CTactics* tactic = card != nullptr ? GetTacticsTable()->GetTactics(card->GetTacticsIndex()) : nullptr;
    // A card without a tactic gives two empty strings, which replace the former card's texts in
    // the panel and the marker.
    std::snprintf(m_tacticText, sizeof m_tacticText, "%s", tactic != nullptr ? tactic->GetDescription() : "");
    std::snprintf(m_tacticName, sizeof m_tacticName, "%s", tactic != nullptr ? tactic->GetName() : "");
    DrawPanel(kTacticFrame, kTacticWork, kTacticPanel, m_tacticText, 10, 8);
    // Only a card that stands for its historical officer carries a biography.
    m_biography[0] = '\0';
    // m_biography was emptied just before, so a missing card cannot leave the previous biography
    // in place. The wrap is limited to 50 columns and 10 lines.
    if (card != nullptr) {
        WrapTextLines(m_biography, sizeof m_biography, card->GetBiographyText(), kBiographyColumns, kBiographyLines);
    }
    DrawPanel(kBiographyFrame, kBiographyWork, kBiographyPanel, m_biography, 8, 8);
    if (CImageSprite* picture = m_sprites[kPicture]; picture != nullptr && picture->GetOwnSurface() != nullptr) {
        picture->GetOwnSurface()->Clear();
        if (m_mode == 1) {
            DrawNetCard(m_cardId, 0, kLargeCardLayout, picture->GetOwnSurface(), 0, m_setup.allocator);
        } else {
            DrawNetUserCard(picture->GetOwnSurface(), m_userCardIndex, m_setup.allocator);
        }
    }
    if (m_marker != nullptr) {
        m_marker->SetText(m_tacticName);
    }
    // Comes last, once the panels, picture and marker hold the new card.
    ShowCurrentPage();
}

void CDetailsInfoNetUserCard::ShowCurrentPage()
{
    // Without this test, drawing a new card in a hidden dialog would switch its views on.
    // SetVisible calls here again when the dialog is shown.
    if (!IsVisible()) {
        return;
    }
    CDetailsInfoBase::ShowCurrentPage();
    const int first = m_currentPage == 0 ? 1 : 0;
    if (m_values[0] != nullptr) {
        m_values[0]->SetVisible(first);
        m_values[0]->SetInputEnabled(first);
    }
    if (m_marker != nullptr) {
        m_marker->SetVisible(first);
        m_marker->SetInputEnabled(first);
    }
    for (int s : {kTacticPanel, kBiographyPanel}) {
        if (m_sprites[s] != nullptr) {
            m_sprites[s]->SetVisible(first);
        }
    }
}

void CDetailsInfoNetUserCard::SetVisible(int flag)
{
    // The base goes first so that IsVisible gives the new state when ShowCurrentPage asks at the
    // end.
    CDetailsInfoBase::SetVisible(flag);
    for (CImageSprite* s : m_sprites) {
        if (s != nullptr) {
            // The argument follows the flag, whatever the name suggests: 1 when the dialog is
            // shown, 0 when it is hidden.
            s->HideTemporarily(flag != 0 ? 1 : 0);
        }
    }
    if (m_title != nullptr) {
        m_title->HideTemporarily(flag != 0 ? 1 : 0);
    }
    ShowCurrentPage();
}

// The single page never changes, so only the compose at Open runs, with no slide to draw.
void CDetailsInfoNetUserCard::ComposePageTransition()
{
    if (!BeginPageTransition()) {
        ShowCurrentPage();
        return;
    }
    SlideView(m_values[0], 0);
    SlideView(m_marker, 0);
    SlideSprite(m_sprites[kTacticPanel], 0);
    SlideSprite(m_sprites[kBiographyPanel], 0);
}

void CDetailsInfoNetUserCard::OnEvent(ViewEvent& event)
{
    // A click on a row of the object list is the base's; only the current object changes kind.
    CDetailsInfoBase::OnEvent(event);
}

void CDetailsInfoNetUserCard::Open()
{
    // The back button alone: its right click goes back too.
    m_dialogOptions = kSecondButton | kNoDim;
    m_button1Kind = -1;
    m_button2Kind = 0;
    m_button3Kind = -1;
    // Frame style 4: no backdrop picture, the online scene behind stays in sight.
    m_backgroundKind = 4;
    BuildFrame();
    CreatePageTransition();
    CreateButtons();
    BuildValueViews(&kBiographyLabelSpec, 1, GetPersonColumn);
    ovgl::IMemoryAllocator* allocator = m_setup.allocator;
    for (int i = 0; i < kSpriteCount; ++i) {
        const SpritePlace& p = kSprites[i];
        m_sprites[i] = NewViewObject<CImageSprite>(allocator);
        if (m_sprites[i] != nullptr &&
            m_sprites[i]->Create(allocator, FieldPoint{p.rect.x, p.rect.y}, m_setup.priority + p.priorityOffset,
                                 Size{p.rect.w, p.rect.h}, m_contentView, 1) == 0) {
            // A sprite that cannot be created is dropped and the dialog opens without it, which is
            // why later uses test the slot for null.
            DeleteViewObject(allocator, m_sprites[i]);
        }
    }
    if (m_sprites[kTitlePlate] != nullptr && LoadImageSet(kTitleSet) != 0) {
        CQorvuSurface* plate = m_sprites[kTitlePlate]->GetOwnSurface();
        DrawImageFrame(kTitleFirst, kTitleLast, &plate, Rect{0, 0, 162, 32}, 0, allocator, BlitOp::Blend);
        // The set can go at once, since the plate's pixels are now in the sprite's own surface.
        ReleaseImageSet(kTitleSet);
    }
    // The panels' frames once; the work surfaces are drawn anew per card.
    const Size panels[2] = {{500, 36}, {540, 252}};
    // One load serves both panels. If it fails, the surfaces are still made and the texts appear
    // without a frame.
    const int held = LoadImageSet(kPanelSet);
    for (int k = 0; k < 2; ++k) {
        for (int j = 0; j < 2; ++j) {
            // Follows the enum of surfaces: k picks the panel, j frame or work. The biography's
            // frame is 2 * 1 + 0 = 2 and its work surface is 3.
            CQorvuSurface*& surface = m_surfaces[2 * k + j];
            surface = MakePanelSurface(allocator, panels[k].w, panels[k].h);
            if (surface != nullptr && j == 0 && held != 0) {
                DrawImageFrame(kPanelFirst, kPanelLast, &surface, Rect{0, 0, panels[k].w, panels[k].h}, 0, allocator,
                               BlitOp::Blend);
            }
        }
    }
    if (held != 0) {
        ReleaseImageSet(kPanelSet);
    }
    m_title = NewViewObject<CFontSprite>(allocator);
    if (m_title != nullptr && m_title->Create(allocator, FieldPoint{kTitleRect.x, kTitleRect.y}, m_setup.priority + 4,
                                              Size{kTitleRect.w, kTitleRect.h}, m_contentView) == 0) {
        DeleteViewObject(allocator, m_title);
    }
    if (m_title != nullptr && m_title->GetOwnSurface() != nullptr) {
        CTextArea area(m_title->GetOwnSurface());
        area.SetFontSize(0);
        ApplyTextStyle(kTitleStyle, &area);
        area.m_area = Rect{0, 0, kTitleRect.w, kTitleRect.h};
        area.DrawFormatAnchored(kTitleRect.w / 2, 1, 0, "%s", "武将");
    }
    m_marker = NewViewObject<CMarkerView>(allocator);
    if (m_marker != nullptr) {
        m_marker->Create(kMarkerRect, allocator, m_setup.idBase + kTacticMarker, m_setup.priority + 2, kMarkerStyle,
                         m_contentView);
        if (m_contentView != nullptr) {
            m_contentView->AddChild(m_marker);
        }
    }
    MakeBasicPageTab();
    // The card must be set before Open, as the list is given the current object here.
    BuildObjectList(kListRect, kRow, GetCurrentObject());
    CreatePageIndicators();
    CDetailsInfoBase::Open();
    ComposePageTransition();
    // Drawn last, because it fills the sprites, surfaces and marker made above.
    DrawCurrentObject();
}

int CDetailsInfoNetUserCard::AttachSprites()
{
    int ok = 1;
    for (CQorvuSprite* sprite :
         {static_cast<CQorvuSprite*>(m_sprites[kTitlePlate]), static_cast<CQorvuSprite*>(m_sprites[kPicture]),
          static_cast<CQorvuSprite*>(m_sprites[kTacticPanel]), static_cast<CQorvuSprite*>(m_sprites[kBiographyPanel]),
          static_cast<CQorvuSprite*>(m_title)}) {
        // A sprite that already has a manager is skipped, so a second call does not add it twice.
        // One failure does not stop the others; it only turns the result to 0.
        if (sprite != nullptr && sprite->GetManager() == nullptr && AddSpriteToTopScreen(sprite) == 0) {
            ok = 0;
        }
    }
    return CDetailsInfoBase::AttachSprites() != 0 && ok != 0 ? 1 : 0;
}

void CDetailsInfoNetUserCard::FreeSprites()
{
    // A dialog that was never set up has no allocator, so the root allocator stands in.
    ovgl::IMemoryAllocator* allocator = m_setup.allocator != nullptr ? m_setup.allocator : ovgl::GetRootAllocator();
    if (m_marker != nullptr) {
        if (m_contentView != nullptr) {
            // The marker leaves its parent before it is deleted, or the content view would keep a
            // pointer to a dead child.
            m_contentView->RemoveChild(m_marker);
        }
        m_marker->ReleaseSprite();
    }
    DeleteViewObject(allocator, m_marker);
    if (m_title != nullptr) {
        m_title->Release();
    }
    DeleteViewObject(allocator, m_title);
    for (CImageSprite*& s : m_sprites) {
        if (s != nullptr) {
            s->Release();
        }
        DeleteViewObject(allocator, s);
    }
    for (CQorvuSurface*& surface : m_surfaces) {
        DeleteSurface(surface);
        // Cleared because both DetachSprites and the destructor come here, and the second run must
        // not delete the surface again.
        surface = nullptr;
    }
}

// The dialog's own parts go before the base call, while m_contentView, which FreeSprites needs to
// take the marker out, is still in use.
int CDetailsInfoNetUserCard::DetachSprites()
{
    DestroyPageIndicators();
    DestroyObjectList();
    FreePageTabs();
    FreeSprites();
    FreeValueViews();
    DestroyButtons();
    DestroyPageTransition();
    return CDetailsInfoBase::DetachSprites();
}

namespace {

int32_t OpenCardDetailsDialog(ovgl::IMemoryAllocator* allocator, PickItem* items, int count, CView* owner, int mode,
                              int id)
{
    CDetailsInfoNetUserCard dialog;
    // Must come before the run: the id is read as a card id or as a table index according to the
    // mode.
    dialog.SetCardMode(mode);
    const int dialogId =
        mode == 1 ? CDetailsInfoNetUserCard::kCardDialogId : CDetailsInfoNetUserCard::kUserCardDialogId;
    return RunDetailsDialog(dialog, allocator, dialogId, items, count, owner, id, 0, nullptr, nullptr);
}

} // namespace

int32_t OpenNetUserCardDetails(ovgl::IMemoryAllocator* allocator, PickItem* items, int count, CView* owner,
                               int userCardIndex)
{
    return OpenCardDetailsDialog(allocator, items, count, owner, 0, userCardIndex);
}

int32_t OpenNetCardDetails(ovgl::IMemoryAllocator* allocator, PickItem* items, int count, CView* owner, int cardId)
{
    return OpenCardDetailsDialog(allocator, items, count, owner, 1, cardId);
}
