/*
 * Runs the screen where the player fills a deck of card slots, has it checked and sends it to the
 * service. The array m_scene.slotCards holds user-card table indices, -1 for an empty slot; the
 * slot views and the picker work through pointers into it, and Redraw then brings totals, decide
 * button and slot pictures into line. Clicking a slot hides the deck views and opens the picker,
 * which filters candidates into m_items, the array also given to the detailed card list. Open
 * loads the deck before building the views, and m_pickerMode tells SetVisible and OnBack which of
 * the two layouts is in use.
 */
#include "online/scenes/online_deck_edit.h"

#include <algorithm>
#include <cstring>

#include "blit/surface.h"
#include "host/bytes.h"
#include "info/image_list_cards.h"
#include "info/pick_state.h"
#include "info/selection_flow.h"
#include "online/scenes/online_front_calls.h"
#include "online/scenes/online_guide.h"
#include "online/scenes/online_main_manager.h"
#include "online/scenes/online_user_store.h"
#include "online/scenes/online_world_copy.h"
#include "online/scenes/scene_parts.h"
#include "platform/text_format.h"
#include "sound/sound_front.h"
#include "ui/draw/button_images.h"
#include "ui/draw/draw_utils.h"
#include "ui/image/image_set_cache.h"
#include "ui/sprite/image_sprite.h"
#include "ui/text/text_area.h"
#include "ui/ui_port.h"
#include "ui/view/display_manager.h"
#include "ui/view/modal_loop.h"
#include "ui/view/view_event.h"
#include "ui/view/view_objects.h"
#include "ui/widget/balloon_info.h"
#include "ui/widget/image_button.h"
#include "ui/widget/message_window.h"
#include "ui/widget/net_card.h"
#include "ui/widget/param_view.h"
#include "ui/widget/pull_down.h"
#include "world/adjust_param.h"
#include "world/online_tables.h"
#include "world/person_tables.h"

namespace {

// ---- the deck edit scene ----
constexpr Size kSceneSize{1024, 432};
// The container reaches 80 pixels past both sides of the 1024-wide scene, from x -80 to 1104.
constexpr Rect kContainerRect{-80, 0, 1184, 424};
// Added to a scene x to get a container x, since the container starts at -80. The first total, at
// 92, is placed at 172 and so appears at 92. kWholeDeckRect already includes the shift: 1033
// appears at 953, the x of the picker's own list button.
constexpr int kShift = 80;
constexpr int kHelpId = 620;
constexpr int kTitle = 2;
constexpr int kGuideTopic = 3;
constexpr Rect kTotalRects[3] = {{92, 15, 180, 36}, {272, 15, 150, 36}, {422, 15, 190, 36}};
constexpr ParamViewStyle kTotalStyles[3] = {
    {10, 80, 0, 110, 50, 1, 0}, {10, 40, 0, 70, 60, 1, 0}, {10, 80, 0, 110, 60, 1, 0}};
constexpr const char* kTotalLabels[3] = {"総コスト", "兵力", "予備兵"};
constexpr Rect kWholeDeckRect{1033, 15, 64, 36};
constexpr int kListButtonGroup = 832;
constexpr int kReserveParam = 483;
constexpr int kMsgEmptyDeck = 6263, kMsgSameOfficer = 6266, kMsgOverCost = 6262, kMsgSaveBelowLimit = 6199;
constexpr int kDeckListDialog = 99;
constexpr int kCardListKind = 76;
constexpr uint32_t kOnlineListFlags = 0x400000;
constexpr int32_t kRedValue = 1; // the text colour of a value over its bound

// ---- the slot view ----
constexpr Size kCardButton{168, 240};
constexpr Rect kRemoveRect{139, 2, 28, 28};
constexpr int kRemoveImages[6] = {999, 996, 997, 998, 998, 999};
constexpr int32_t kTacticHoverId = 256;
constexpr int kCardSkillSlots = 5;
constexpr Rect kAbilityRects[3] = {{9, 230, 150, 36}, {9, 260, 150, 36}, {9, 290, 150, 36}};
constexpr ParamViewStyle kAbilityStyle{10, 40, 0, 90, 30, 1, 0};
constexpr const char* kAbilityLabels[3] = {"統率", "武力", "知力"};
constexpr Rect kTacticRect{9, 320, 150, 36};
constexpr int kPlateSet = 97, kFrameSet = 111, kFaceSet = 112, kTacticFrameSet = 69;
constexpr int kEmptyFrameFirst = 1784, kEmptyFrameLast = 1792;
constexpr int kHoverFirst = 1793, kHoverLast = 1801;
constexpr int kTacticFrameFirst = 726, kTacticFrameLast = 734;
constexpr int kEmptyPicture = 1610, kEmptyDisabledPicture = 1611;
constexpr int kMsgNoCardLeft = 6269;
constexpr uint32_t kPlainTint = 0x40404040, kHoverTint = 0x40606060, kDarkTint = 0x40202020;

// ---- the picker ----
constexpr Rect kPickerRect{0, 0, 1024, 432};
constexpr Rect kPickerTotalRect{12, 15, 180, 36};
constexpr ParamViewStyle kPickerTotalStyle{10, 80, 0, 110, 50, 1, 0};
constexpr Rect kDecorationRects[2] = {{222, 9, 456, 48}, {708, 9, 181, 48}};
constexpr Rect kFilterLabelRect{227, 15, 60, 36}, kSortLabelRect{713, 15, 60, 36};
constexpr ParamViewStyle kSmallLabelStyle{10, 40, 0, 0, 0, 2, 2};
// The pull-down tables share one index: 0 sorts, 1 filters by cost, 2 by heika, 3 by rarity. The
// ids kPullDownId + n and the switches in ChoosePullDown and ApplyPullDownRow rely on the same
// order, so moving an entry means changing all of them.
constexpr Rect kPullDownRects[4] = {{773, 15, 110, 36}, {293, 15, 120, 36}, {423, 15, 120, 36}, {553, 15, 120, 36}};
constexpr const char* kPullDownCaptions[4] = {"コスト", "コスト", "兵科", "レアリティ"};
constexpr int kPullDownGroups[4] = {362, 2485, 2485, 2485};
// Caption colours: normal, hover, down, disabled (down and disabled the same when hovered).
constexpr int kPullDownColours[4][4] = {{10, 11, 12, 13}, {39, 40, 41, 42}, {39, 40, 41, 42}, {39, 40, 41, 42}};
constexpr Rect kPickerListButtonRect{953, 15, 64, 36};
constexpr FieldPoint kPickerListAt{10, 61};
constexpr int kPickerSetFirst = 144, kPickerSetLast = 147;
constexpr int kDecorationSet = 70, kDecorationFirst = 735, kDecorationLast = 743;
// The row number is stored unchanged as the sort key, so there is no "no sorting" row here, unlike
// the three filter lists, whose row 0 removes the filter.
constexpr const char* kSortRows[] = {"コスト", "統率", "武力", "知力", "兵力"};
// Rows run from high to low, and ApplyPullDownRow turns them into costs by arithmetic rather than
// by reading the text. Reordering or adding rows breaks that mapping.
constexpr const char* kCostRows[] = {"全て",    "コスト10", "コスト9", "コスト8", "コスト7", "コスト6",
                                     "コスト5", "コスト4",  "コスト3", "コスト2", "コスト1"};
constexpr const char* kHeikaRows[] = {"全て", "槍兵", "騎兵", "弓兵"};
constexpr const char* kRarityRows[] = {"全て", "SR", "R", "UC", "C"};

// Gives null when the table is absent or the index is negative, so the -1 of an empty slot can be
// passed straight in. The rest of the code uses a null result as its test for an empty slot.
CNetUserCard* UserCard(int32_t index)
{
    CNetUserCardElement* table = GetNetUserCardTable();
    return table != nullptr && index >= 0 ? table->GetNetUserCard(index) : nullptr;
}

// Returns null when the allocation fails, and callers keep that null and test it later. The parent
// passed here must be the one given to FreeSceneWidget when the view is released.
CParamView2* MakeParamView(ovgl::IMemoryAllocator* allocator, const Rect& r, uint32_t priority,
                           const ParamViewStyle& style, CView* parent, const char* label)
{
    CParamView2* view = NewViewObject<CParamView2>(allocator);
    if (view != nullptr) {
        view->Create(r, allocator, 0, priority, style, parent);
        view->SetLabelText(label);
        AdoptSceneWidget(parent, view);
    }
    return view;
}

// A negative group skips the image set; the slot view uses this for its two buttons, which get
// their pictures by other means.
CQorvuNarButton* MakeButton(ovgl::IMemoryAllocator* allocator, int32_t id, uint32_t priority, CView* parent,
                            const Rect& r, int group)
{
    CQorvuNarButton* button = NewViewObject<CQorvuNarButton>(allocator);
    if (button != nullptr) {
        PlaceView(button, allocator, id, priority, parent, r);
        if (group >= 0) {
            ApplyButtonImageSet(group, button);
        }
        AdoptSceneWidget(parent, button);
        button->SetVisible(1);
    }
    return button;
}

void EnableView(CView* view, int flag)
{
    if (view != nullptr) {
        view->SetEnabled(flag);
    }
}

// Input follows visibility, so a view hidden this way also stops taking clicks meant for the
// layout shown in its place.
void ShowView(CView* view, int flag)
{
    if (view != nullptr) {
        view->SetVisible(flag);
        view->SetInputEnabled(flag);
    }
}

} // namespace

// ==== CDeckEditPersonView ====

CDeckEditPersonView::~CDeckEditPersonView()
{
    // The qualified name fixes the call to this class's version; by the time the base destructor
    // runs, the overrides and members of this class are gone.
    CDeckEditPersonView::ReleaseSprite();
}

void CDeckEditPersonView::Create(ovgl::IMemoryAllocator* allocator, int32_t id, uint32_t priority, CView* parent,
                                 int32_t x, int32_t y)
{
    PlaceView(this, allocator, id, priority, parent, Rect{x, y, kWidth, kHeight});
    m_flags |= ViewFlags::kVisible | ViewFlags::kTakesInput | ViewFlags::kPassEvents;
    LoadImageSet(kPlateSet);
    // Remembers that kPlateSet was loaded, so ReleaseSprite gives it back once even though it can
    // run again from the destructor.
    m_setHeld = 1;
    // One full-size surface per button state. They belong to this view, are redrawn in place by
    // SetCardPicture and are deleted in ReleaseSprite.
    for (CQorvuSurface*& state : m_states) {
        state = NewClearSurface(allocator, kCardButton.w, kCardButton.h);
    }
    m_buttons[0] = MakeButton(allocator, id + 1, priority + 1, this, Rect{0, 0, kCardButton.w, kCardButton.h}, -1);
    if (m_buttons[0] != nullptr) {
        // This is the reason given for a disabled slot: Redraw disables an empty slot once the
        // owned cards are all placed.
        m_buttons[0]->SetDisabledNarration(SceneMessageText(kMsgNoCardLeft));
    }
    m_buttons[1] = MakeButton(allocator, id + 2, priority + 2, this, kRemoveRect, -1);
    if (m_buttons[1] != nullptr) {
        m_buttons[1]->SetStateImages(kRemoveImages, 6);
        m_buttons[1]->SetVisible(0);
    }
    m_tactic = MakeScenePicture(allocator, kTacticRect, priority + 1, this, BlitOp::Blend);
    // A container laid over the tactic label, so that moving the cursor there arrives as an event
    // with its own id. OnEvent compares that id to choose the tactic balloon over the skill
    // balloon.
    m_tacticHover = MakeSceneContainer(this, kTacticRect);
    if (m_tacticHover != nullptr) {
        m_tacticHover->m_id = id + kTacticHoverId;
    }
    m_tacticText =
        MakeSceneText(allocator, Rect{kTacticRect.x, kTacticRect.y + 8, kTacticRect.w, 20}, priority + 2, this);
    for (int k = 0; k < 3; ++k) {
        m_abilities[k] =
            MakeParamView(allocator, kAbilityRects[k], priority + 1, kAbilityStyle, this, kAbilityLabels[k]);
    }
}

// The view keeps the address of the slot, not its value, so changes made to the deck elsewhere
// show at the next Refresh. The array behind it must outlive the view.
void CDeckEditPersonView::BindSlot(int32_t* slot, COnlineSceneDeckEdit* owner)
{
    m_slot = slot;
    m_owner = owner;
}

// Redraws the whole slot from the bound index. An index that finds no card is drawn as -1, the
// empty picture. The flag affects just the card button; the remove button follows whether a card
// is present.
void CDeckEditPersonView::Refresh(int enabled)
{
    if (m_slot == nullptr) {
        return;
    }
    SetCardPicture(UserCard(*m_slot) != nullptr ? *m_slot : -1);
    ShowAbilities();
    DrawTacticLabel();
    EnableView(m_buttons[0], enabled);
}

// Builds one picture of the card, or of the empty frame, on a work surface and derives the six
// button states from it. If the work surface cannot be made, the previous pictures stay.
void CDeckEditPersonView::SetCardPicture(int32_t card)
{
    ovgl::IMemoryAllocator* allocator = m_allocator;
    const Size face = card >= 0 ? GetNetCardSize(2) : kCardButton;
    CQorvuSurface* work = NewClearSurface(allocator, std::max(face.w, 1), std::max(face.h, 1));
    if (work == nullptr) {
        return;
    }
    // Both sets are needed just for the drawing below and are released, in reverse order, once the
    // six states are finished.
    LoadImageSet(kFaceSet);
    LoadImageSet(kFrameSet);
    if (card >= 0) {
        DrawNetUserCardInPlace(work, card, allocator); // the 144 x 220 face of the work surface
    } else {
        DrawImageFrame(kEmptyFrameFirst, kEmptyFrameLast, &work, Rect{0, 0, face.w, face.h}, 0, allocator,
                       BlitOp::Copy);
        BlitImageToRect(Rect{12, 10, 144, 220}, kEmptyPicture, work, BlitOp::Blend, BlitFilter::Bilinear);
    }
    // A card face is smaller than the button and is centred on it: 144 x 220 in 168 x 240 leaves
    // margins of (168 - 144) / 2 = 12 and (240 - 220) / 2 = 10. The empty picture already fills
    // the button and is copied from the corner.
    const Rect to = card >= 0 ? Rect{12, 10, face.w, face.h} : Rect{0, 0, face.w, face.h};
    const Rect from{0, 0, face.w, face.h};
    const Rect whole{0, 0, kCardButton.w, kCardButton.h};
    for (int s = 0; s < 6; ++s) {
        CQorvuSurface* state = m_states[s];
        if (state == nullptr) {
            continue;
        }
        // The surfaces are reused between calls, so the former card is wiped first; otherwise it
        // would show through around the smaller face.
        state->FillRect(whole, 0, 0);
        // States 0 and 2 are plain, 1 and 3 put the brighter face over the hover frame, and 4 and
        // 5 put a darkened face over the empty frame. An empty slot has its own disabled picture
        // instead of a darkened one.
        if (s == 0 || s == 2) {
            BlitRectTinted(to, from, state, work, kPlainTint, 255, BlitFilter::None, BlitOp::Copy);
        } else if (s == 1 || s == 3) {
            DrawImageFrame(kHoverFirst, kHoverLast, &state, whole, 0, allocator, BlitOp::Copy);
            BlitRectTinted(to, from, state, work, kHoverTint, 255, BlitFilter::None, BlitOp::Blend);
        } else {
            DrawImageFrame(kEmptyFrameFirst, kEmptyFrameLast, &state, whole, 0, allocator, BlitOp::Copy);
            if (card >= 0) {
                BlitRectTinted(to, from, state, work, kDarkTint, 255, BlitFilter::None, BlitOp::Blend);
            } else {
                BlitImageToRect(Rect{12, 10, 144, 220}, kEmptyDisabledPicture, state, BlitOp::Blend,
                                BlitFilter::Bilinear);
            }
        }
    }
    ReleaseImageSet(kFrameSet);
    ReleaseImageSet(kFaceSet);
    DeleteSurface(work);
    if (m_buttons[0] != nullptr) {
        const Rect* const whole[6] = {};
        SetButtonStateSurfaces(m_buttons[0], m_states, whole);
        m_buttons[0]->Refresh();
    }
    if (m_buttons[1] != nullptr) {
        // IsVisible is checked because Refresh also runs while the picker covers the deck; without
        // it the remove button would be switched on inside a hidden slot.
        m_buttons[1]->SetVisible(card >= 0 && IsVisible() ? 1 : 0);
    }
}

// An empty slot gets blank texts rather than zeros, so that it can't be read as a card with no
// ability. The zeros in the array merely fill the places.
void CDeckEditPersonView::ShowAbilities()
{
    const CNetUserCard* card = UserCard(SlotCard());
    const int values[3] = {card != nullptr ? card->GetLeadership() : 0, card != nullptr ? card->GetWarPower() : 0,
                           card != nullptr ? card->GetIntelligence() : 0};
    for (int k = 0; k < 3; ++k) {
        if (m_abilities[k] == nullptr) {
            continue;
        }
        char text[16] = "";
        if (card != nullptr) {
            FormatTextBounded(text, int(sizeof(text)), "%d", values[k]);
        }
        m_abilities[k]->SetValueText(text);
    }
}

// Redraws the frame and then the text, which is the tactic name and its cost. Without a card, a
// tactics table or a matching tactic the text is empty, but the frame is still drawn.
void CDeckEditPersonView::DrawTacticLabel()
{
    DrawScenePictureFrame(m_tactic, kTacticFrameSet, kTacticFrameFirst, kTacticFrameLast, m_allocator);
    const CNetUserCard* card = UserCard(SlotCard());
    const CTactics* tactic = card != nullptr && GetTacticsTable() != nullptr
                                 ? GetTacticsTable()->GetTactics(card->GetTacticsIndex())
                                 : nullptr;
    char text[64] = "";
    if (tactic != nullptr) {
        // The cost is shown in tenths of the stored value, rounded down: a stored 40 prints as
        // "/4", and so does 45. The card can't be null here, as a tactic is looked up only through
        // one.
        const int32_t cost = tactic->GetCommandCost();
        FormatTextBounded(text, int(sizeof(text)), "%s/%d", card->GetTacticName(), cost / 10);
    }
    DrawSceneText(m_tacticText, 2, text);
    ShowSceneSprite(m_tactic, IsVisible() ? 1 : 0);
    ShowSceneSprite(m_tacticText, IsVisible() ? 1 : 0);
}

// Takes the view apart and can be called twice, since the surfaces are set to null and m_setHeld
// is cleared. The buttons go before the state surfaces because SetButtonStateSurfaces handed those
// surfaces to the card button.
void CDeckEditPersonView::ReleaseSprite()
{
    ovgl::IMemoryAllocator* allocator = m_allocator;
    for (CParamView2*& view : m_abilities) {
        FreeSceneWidget(this, view, allocator);
    }
    FreeScenePicture(allocator, m_tactic);
    FreeSceneText(allocator, m_tacticText);
    FreeSceneWidget(this, m_tacticHover, allocator);
    for (CQorvuNarButton*& button : m_buttons) {
        FreeSceneWidget(this, button, allocator);
    }
    for (CQorvuSurface*& state : m_states) {
        if (state != nullptr) {
            DeleteSurface(state);
            state = nullptr;
        }
    }
    if (m_setHeld != 0) {
        ReleaseImageSet(kPlateSet);
        m_setHeld = 0;
    }
    CView::ReleaseSprite();
}

// Showing the slot brings the remove button back only if a card is there, so an empty slot offers
// nothing to remove. The balloon is not held by this view but fetched through a global call, so
// hiding the slot has to hide it explicitly.
void CDeckEditPersonView::SetVisible(int flag)
{
    CView::SetVisible(flag);
    if (m_buttons[0] != nullptr) {
        m_buttons[0]->SetVisible(flag);
    }
    if (m_buttons[1] != nullptr) {
        m_buttons[1]->SetVisible(flag != 0 && UserCard(SlotCard()) != nullptr ? 1 : 0);
    }
    if (m_tacticHover != nullptr) {
        m_tacticHover->SetVisible(flag);
    }
    ShowSceneSprite(m_tactic, flag);
    ShowSceneSprite(m_tacticText, flag);
    if (flag == 0) {
        HideBalloonTooltip();
    }
}

// Every part is attached even after one has failed; the result is 1 only if none did, because a
// later success keeps the earlier value of ok instead of replacing it.
int CDeckEditPersonView::AttachSprites()
{
    int ok = AttachSceneSprite(m_tactic);
    ok = AttachSceneSprite(m_tacticText) != 0 ? ok : 0;
    return CView::AttachSprites() != 0 ? ok : 0;
}

int CDeckEditPersonView::DetachSprites()
{
    DetachSceneSprite(m_tacticText);
    DetachSceneSprite(m_tactic);
    return CView::DetachSprites();
}

// Mouse moves pick a balloon, leaving hides it, and clicks are turned into calls on the owning
// scene. The scene changes the deck and redraws, so this view does not alter its slot itself.
void CDeckEditPersonView::OnEvent(ViewEvent& event)
{
    if (event.code == kEventRightClick) {
        if (m_owner != nullptr) {
            m_owner->OnEvent(event);
        }
        return;
    }
    if (event.code == kEventMouseMove) {
        if (m_buttons[0] != nullptr && event.id == m_buttons[0]->m_id) {
            ShowSkillBalloon(GetCursorClientPos());
        } else if (m_tacticHover != nullptr && event.id == m_tacticHover->m_id) {
            ShowTacticBalloon(GetCursorClientPos());
        }
        return;
    }
    if (event.code == kEventMouseLeave) {
        HideBalloonTooltip();
        return;
    }
    if (event.code != kEventClick || m_owner == nullptr) {
        return;
    }
    for (int b = 0; b < 2; ++b) {
        CQorvuNarButton* button = m_buttons[b];
        // The enabled test drops clicks on a card button that Redraw has disabled, so the picker
        // doesn't open with no card left to offer.
        if (button == nullptr || !button->HasFlags(ViewFlags::kEnabled) || button->m_id != event.id) {
            continue;
        }
        if (b == 0) {
            m_owner->OpenSlotPicker(this);
        } else {
            m_owner->ClearSlot(m_slot);
        }
        return;
    }
}

void CDeckEditPersonView::OnMouseLeave()
{
    HideBalloonTooltip();
    CView::OnMouseLeave();
}

void CDeckEditPersonView::ShowNarration(const char* text)
{
    // The card button's reason goes to the scene, wherever the slot sits in the view tree.
    if (m_owner != nullptr) {
        m_owner->ShowNarration(text);
        return;
    }
    CView::ShowNarration(text);
}

namespace {

// A slot value of -1 means no skill there, so a card counts as having skills as soon as one of its
// five places differs from -1. A null card has none.
bool CardHasSkill(const CNetUserCard* card)
{
    for (int k = 0; card != nullptr && k < kCardSkillSlots; ++k) {
        if (card->GetSkill(k) != -1) {
            return true;
        }
    }
    return false;
}

// The balloon for a part under the cursor, null (and the balloon hidden) when the cursor is off it.
CBalloonInfo* BalloonOver(const CView* part, FieldPoint cursor)
{
    CBalloonInfo* balloon = GetBalloonTooltip();
    if (balloon == nullptr || part == nullptr) {
        return nullptr;
    }
    const Rect r = part->GetAbsoluteRect();
    // The left and top edges count as inside, the right and bottom ones do not: a part at x 9 with
    // width 150 covers 9 to 158. A part outside the current modal view is treated as not being
    // under the cursor.
    if (cursor.x < r.x || cursor.y < r.y || cursor.x >= r.x + r.w || cursor.y >= r.y + r.h ||
        IsOutsideModalView(part) != 0) {
        balloon->SetVisible(0);
        return nullptr;
    }
    return balloon;
}

void ShowBalloonAt(CBalloonInfo* balloon, int32_t x, int32_t y)
{
    balloon->MoveXY(x, y);
    balloon->SetVisible(1);
}

} // namespace

// Shows the skills of the card in this slot, and hides the balloon when the slot is empty or its
// card has no skill, so that no text from another slot stays up.
void CDeckEditPersonView::ShowSkillBalloon(FieldPoint cursor)
{
    CBalloonInfo* balloon = m_buttons[0] != nullptr ? BalloonOver(m_buttons[0], cursor) : nullptr;
    if (balloon == nullptr) {
        return;
    }
    const int32_t card = SlotCard();
    if (!CardHasSkill(UserCard(card))) {
        balloon->SetVisible(0);
        return;
    }
    balloon->ShowCardSkills(card);
    const FieldPoint at = GetAbsolutePosition();
    // The balloon opens towards the wider side of the screen. With the cursor in the right half it
    // goes to the left of the slot by its own width; otherwise it starts at 170, two pixels past
    // the 168-wide card button.
    ShowBalloonAt(balloon, cursor.x > ScreenWidth() / 2 ? at.x - CBalloonInfo::kSurfaceWidth : at.x + 170, at.y + 20);
}

// Works like ShowSkillBalloon, but is placed from the tactic label and needs just a card in the
// slot, whether or not that card has skills.
void CDeckEditPersonView::ShowTacticBalloon(FieldPoint cursor)
{
    CBalloonInfo* balloon = m_buttons[0] != nullptr ? BalloonOver(m_tacticHover, cursor) : nullptr;
    if (balloon == nullptr) {
        return;
    }
    const int32_t card = SlotCard();
    if (UserCard(card) == nullptr) {
        balloon->SetVisible(0);
        return;
    }
    balloon->ShowCardTactic(card);
    const FieldPoint at = m_tacticHover->GetAbsolutePosition();
    ShowBalloonAt(balloon, cursor.x > ScreenWidth() / 2 ? at.x - 208 : at.x + 140, at.y - 80);
}

// ==== CDeckEditSelectCardView ====

CDeckEditSelectCardView::~CDeckEditSelectCardView()
{
    CDeckEditSelectCardView::ReleaseSprite();
}

// Builds the picker as a child of the scene, with a priority well above the deck's widgets. The
// items array belongs to the scene, and the list control works on the same array, so it has to
// outlive the picker.
void CDeckEditSelectCardView::Create(COnlineSceneDeckEdit* owner, ovgl::IMemoryAllocator* allocator, PickItem* items)
{
    m_owner = owner;
    m_items = items;
    const uint32_t p = owner->m_priority + 4096;
    PlaceView(this, allocator, kViewId, p, owner, kPickerRect);
    m_flags |= ViewFlags::kVisible | ViewFlags::kTakesInput | ViewFlags::kPassEvents;
    void* block = allocator->Alloc(sizeof(CNetUserCardImageListCtrl), &ovgl::kProgramRecord);
    // If the allocation fails, m_list stays null; the methods that use the list test for that, and
    // AttachSprites then reports failure.
    if (block != nullptr) {
        m_list = new (block) CNetUserCardImageListCtrl(p + 256, kPickerListAt, items, ImageListColumnSpec{},
                                                       ImageListColumnSpec{}, this, allocator, 48, 6);
        AdoptSceneWidget(this, m_list);
    }
    m_labels[0] = MakeParamView(allocator, kPickerTotalRect, p + 2, kPickerTotalStyle, this, "総コスト");
    m_labels[1] = MakeParamView(allocator, kFilterLabelRect, p + 2, kSmallLabelStyle, this, "絞込");
    m_labels[2] = MakeParamView(allocator, kSortLabelRect, p + 2, kSmallLabelStyle, this, "並替");
    // The image sets are held only while the buttons are created and given their images, then
    // released in reverse order.
    for (int set = kPickerSetFirst; set <= kPickerSetLast; ++set) {
        LoadImageSet(set);
    }
    HoldImageSets6To9(1);
    for (int n = 0; n < 4; ++n) {
        CPullDownButton* pull = NewViewObject<CPullDownButton>(allocator);
        if (pull == nullptr) {
            continue;
        }
        pull->Create(allocator, kPullDownId + n, p + 512, this, kPullDownRects[n], 1, 1);
        ApplyStrButtonImageSet(kPullDownGroups[n], pull);
        const int* colours = kPullDownColours[n];
        // The table has four colours but the call takes six: the fourth and sixth get -1, and the
        // disabled colour goes in fifth place.
        pull->SetStateTextColors(colours[0], colours[1], colours[2], -1, colours[3], -1);
        pull->SetText(kPullDownCaptions[n], nullptr, 2);
        AdoptSceneWidget(this, pull);
        m_pullDowns[n] = pull;
    }
    m_listButton = MakeButton(allocator, kListButtonId, p + 512, this, kPickerListButtonRect, kListButtonGroup);
    HoldImageSets6To9(0);
    for (int set = kPickerSetLast; set >= kPickerSetFirst; --set) {
        ReleaseImageSet(set);
    }
    for (int k = 0; k < 2; ++k) {
        m_decorations[k] = MakeScenePicture(allocator, kDecorationRects[k], p + 1, this, BlitOp::Blend);
        DrawScenePictureFrame(m_decorations[k], kDecorationSet, kDecorationFirst, kDecorationLast, allocator);
    }
}

// Puts captions, settings and scroll position back to their defaults. It does not refill the list;
// OpenSlotPicker does that straight afterwards.
void CDeckEditSelectCardView::Reset()
{
    for (int n = 0; n < 4; ++n) {
        if (m_pullDowns[n] != nullptr) {
            m_pullDowns[n]->SetText(kPullDownCaptions[n], nullptr, 2);
        }
    }
    m_settings = PickerSettings();
    if (m_list != nullptr) {
        m_list->SetScrollValue(0);
    }
}

// Takes over a list that has already been written to the shared items, together with the slot it
// is for. A null slot view changes nothing, so the earlier slot and count remain. An empty list is
// hidden rather than shown blank.
void CDeckEditSelectCardView::SetList(int count, CDeckEditPersonView* slotView)
{
    if (slotView == nullptr) {
        return;
    }
    m_slotView = slotView;
    m_count = count;
    if (m_list == nullptr) {
        return;
    }
    m_list->SetItemCount(count);
    m_list->RefreshButtons();
    if (count > 0) {
        m_list->SetVisible(1);
        m_list->SetInputEnabled(1);
        m_list->SetScrollValue(0);
    } else {
        m_list->SetVisible(0);
    }
}

// Refilters the candidates for the current slot. It does nothing while the picker is hidden, so
// callers must make the picker visible first.
void CDeckEditSelectCardView::Rebuild()
{
    if (!IsVisible() || m_owner == nullptr || m_list == nullptr || m_slotView == nullptr) {
        return;
    }
    const int count = BuildSlotCandidates(m_owner->m_scene, &m_settings, m_slotView->SlotCard());
    SetList(count, m_slotView);
}

void CDeckEditSelectCardView::ShowTotalCost(int total)
{
    if (m_owner != nullptr) {
        m_owner->ShowTotalCost(total, m_labels[0]);
    }
}

// Translates a chosen row into a setting and refilters. A row outside the expected range, such as
// the -1 used for no choice, leaves the settings as they are, though the list is still rebuilt.
void CDeckEditSelectCardView::ApplyPullDownRow(int n, int row)
{
    auto resetCaption = [this, n] {
        if (m_pullDowns[n] != nullptr) {
            m_pullDowns[n]->SetText(kPullDownCaptions[n], nullptr, 2);
        }
    };
    switch (n) {
    case 0:
        if (row >= 0 && row <= 4) {
            m_settings.sortKey = row;
        }
        break;
    case 1:
        if (row >= 1 && row <= 10) {
            // Row 1 gives cost 10 and row 10 gives cost 1, matching the descending texts. Row 0
            // stores -1 for no filter and restores the caption, so the button names its filter
            // again.
            m_settings.cost = 11 - row;
        } else if (row == 0) {
            m_settings.cost = -1;
            resetCaption();
        }
        break;
    case 2:
        if (row >= 1 && row <= 3) {
            // Rows 1 to 3 become 0 to 2, because row 0 is taken by the entry that removes the
            // filter.
            m_settings.heika = row - 1;
        } else if (row == 0) {
            m_settings.heika = -1;
            resetCaption();
        }
        break;
    case 3:
        if (row >= 1 && row <= 4) {
            // The list starts with the rarest, while the stored value grows with rarity: row 1
            // (SR) becomes 3 and row 4 (C) becomes 0.
            m_settings.rarity = 4 - row;
        } else if (row == 0) {
            m_settings.rarity = -1;
            resetCaption();
        }
        break;
    default:
        return;
    }
    Rebuild();
    // The detailed list is offered only when the filters leave at least one card to show in it.
    EnableView(m_listButton, m_count != 0 ? 1 : 0);
}

void CDeckEditSelectCardView::ChoosePullDown(int n)
{
    CPullDownButton* pull = m_pullDowns[n];
    int row = -1;
    if (pull != nullptr) {
        switch (n) {
        case 0:
            row = pull->ChooseItem(kSortRows, int(std::size(kSortRows)));
            break;
        case 1:
            row = pull->ChooseItem(kCostRows, int(std::size(kCostRows)));
            break;
        case 2:
            row = pull->ChooseItem(kHeikaRows, int(std::size(kHeikaRows)));
            break;
        default:
            row = pull->ChooseItem(kRarityRows, int(std::size(kRarityRows)));
            break;
        }
    }
    ApplyPullDownRow(n, row);
}

// Writes the first selected item into the slot and closes the picker. With nothing selected the
// slot keeps its card, but the picker closes all the same.
void CDeckEditSelectCardView::TakePickedCard()
{
    if (m_owner == nullptr || m_items == nullptr) {
        return;
    }
    const int count = std::max(m_count, 0);
    for (int k = 0; k < count; ++k) {
        if (m_items[k].selected == 0) {
            continue;
        }
        // The slot stores the card's table index, not its place in the list, which changes with
        // each sort or filter. An item that is no user card fails the cast and leaves the slot
        // alone.
        const auto* card = dynamic_cast<const CNetUserCard*>(m_items[k].object);
        if (card != nullptr && m_slotView != nullptr && m_slotView->m_slot != nullptr) {
            *m_slotView->m_slot = card->GetTableIndex();
        }
        break;
    }
    m_owner->Redraw();
    m_owner->ClosePicker();
}

// Runs the detailed list over the same candidates. A result from 0 up to but not including m_count
// means a card was picked; anything else returns to the picker with its earlier settings.
void CDeckEditSelectCardView::OpenDetailedList()
{
    if (m_owner == nullptr) {
        return;
    }
    const PickerSettings kept = m_settings;
    Rebuild();
    const int result = m_owner->RunCardList(std::max(m_count, 0), 1, 1);
    // The deck views are hidden again and the picker shown, so that the picker layout is in place
    // whatever the card list did to visibility. This must come before the last Rebuild, which does
    // nothing on a hidden picker.
    m_owner->SetDeckViewsShown(0);
    SetVisible(1);
    SetInputEnabled(1);
    if (result >= 0 && result < m_count) {
        TakePickedCard();
        return;
    }
    m_settings = kept;
    Rebuild();
}

// A right click takes the scene's back path, which closes the picker alone while it is open. List
// buttons are recognised by id range: with 12 candidates, the 12 ids from kImageListButtonId on
// count as a pick.
void CDeckEditSelectCardView::OnEvent(ViewEvent& event)
{
    if (event.code == kEventRightClick) {
        if (m_owner != nullptr) {
            m_owner->OnBack();
        }
        return;
    }
    if (event.code != kEventClick) {
        return;
    }
    if (event.id >= kImageListButtonId && event.id < kImageListButtonId + std::max(m_count, 0)) {
        TakePickedCard();
        return;
    }
    if (event.id >= kPullDownId && event.id < kPullDownId + 4) {
        ChoosePullDown(event.id - kPullDownId);
        return;
    }
    if (event.id == kListButtonId) {
        OpenDetailedList();
    }
}

void CDeckEditSelectCardView::ReleaseSprite()
{
    ovgl::IMemoryAllocator* allocator = m_allocator;
    for (CImageSprite*& decoration : m_decorations) {
        FreeScenePicture(allocator, decoration);
    }
    FreeSceneWidget(this, m_listButton, allocator);
    for (CPullDownButton*& pull : m_pullDowns) {
        FreeSceneWidget(this, pull, allocator);
    }
    for (CParamView2*& label : m_labels) {
        FreeSceneWidget(this, label, allocator);
    }
    FreeSceneWidget(this, m_list, allocator);
    CView::ReleaseSprite();
}

// The list stays hidden when there are no candidates, even if the picker itself is shown, which
// agrees with what SetList does for a count of 0.
void CDeckEditSelectCardView::SetVisible(int flag)
{
    CView::SetVisible(flag);
    if (m_list != nullptr) {
        m_list->SetVisible(flag != 0 && m_count > 0 ? 1 : 0);
    }
    ShowSceneSprites(m_decorations, flag);
}

void CDeckEditSelectCardView::SetInputEnabled(int flag)
{
    CView::SetInputEnabled(flag);
    if (m_list != nullptr) {
        m_list->SetInputEnabled(flag);
    }
}

int CDeckEditSelectCardView::AttachSprites()
{
    // Without a scene or a list the picker is of no use, so it fails before attaching anything and
    // leaves nothing half attached.
    if (m_owner == nullptr || m_list == nullptr) {
        return 0;
    }
    const int ok = AttachSceneSprites(m_decorations);
    return CView::AttachSprites() != 0 ? ok : 0;
}

int CDeckEditSelectCardView::DetachSprites()
{
    DetachSceneSprites(m_decorations);
    return CView::DetachSprites();
}

// ==== COnlineSceneDeckEdit ====

COnlineSceneDeckEdit::COnlineSceneDeckEdit()
{
    for (PickItem& item : m_items) {
        InitPickItem(item);
    }
    // BuildSlotCandidates and BuildWholeDeckCandidates get the array through m_scene. One array
    // serves the picker, the detailed list and the whole-deck choice, so each new build replaces
    // the candidates of the one before.
    m_scene.items = m_items;
    SetHelpId(kHelpId);
}

COnlineSceneDeckEdit::~COnlineSceneDeckEdit()
{
    COnlineSceneDeckEdit::Close();
}

int COnlineSceneDeckEdit::LoadDeckFromService()
{
    return RpcGetUserDeckforEdit();
}

int COnlineSceneDeckEdit::SaveDeckToService(const uint8_t* block48)
{
    return RpcEditUserDeck(block48);
}

int COnlineSceneDeckEdit::AskSave(int messageId)
{
    return AskYesNo(SceneMessageText(messageId));
}

// Runs the selection flow over the first count entries of m_items and returns its result; the
// picks themselves are read from the selected flags. The maximum is 1 for a single slot and
// kDeckSlotCount for the whole deck. The dialog id is pushed and removed around the flow, so an
// early return added between them would leave it behind.
int COnlineSceneDeckEdit::RunCardList(int count, int maximum, int costMode)
{
    PickState state;
    ResetPickState(state);
    SetCardListCost(state, costMode);
    SetDriverButtonsShown(0, 0, 0);
    PushDialogId(kDeckListDialog);
    const int32_t result = RunSelectionFlow(this, state, 0, kCardListKind, m_items, uint32_t(count), 0, maximum, 1,
                                            nullptr, kOnlineListFlags, 2, m_allocator, m_allocator, -1, 0, nullptr, 0);
    RemoveDialogId(kDeckListDialog);
    SetDriverButtonsShown(0, 1, 1);
    return result;
}

// Passes the deck's total and limit to the list's panel. The total is the one from the last
// RecalcTotals, so the deck must have been redrawn since its last change.
void COnlineSceneDeckEdit::SetCardListCost(PickState& state, int costMode) const
{
    state.panelKind = costMode;
    state.panelValue = m_totalCost;
    state.panelValue2 = CostLimit();
}

// The limit is the first four bytes of the configuration, lowest byte first: 30 0 0 0 reads as 30.
// Without a configuration it is 0, and a deck with any positive cost is then over the limit.
int32_t COnlineSceneDeckEdit::CostLimit() const
{
    const uint8_t* config = GetNetConfigBytes();
    return config != nullptr ? int32_t(host::ReadLE32(config)) : 0;
}

void COnlineSceneDeckEdit::LoadDeck()
{
    // Emptying the slots first means that a skipped or failed load leaves an empty deck instead of
    // indices from an earlier visit.
    for (int32_t& slot : m_scene.slotCards) {
        slot = -1;
    }
    if (m_entry.SceneId() != kSceneDeckEdit) {
        return;
    }
    if (LoadDeckFromService() == 0) {
        AbortDriver();
        return;
    }
    m_loaded = 1;
    m_owned = GetOnlineWorldTableCount(OnlineWorldTable::kUserCard);
    OnlineUserStore* store = GetOnlineUserStore();
    for (int i = 0; i < kDeckSlotCount && store != nullptr; ++i) {
        // Only the low 32 bits of the entry are the card index; the upper half is cut off before
        // the conversion to a signed value.
        const int32_t index = int32_t(uint64_t(GetDeckEditEntry(i, store->deckEditHead)) & 0xFFFFFFFFu);
        // A stored index that is not a loaded card is an empty slot.
        m_scene.slotCards[i] = UserCard(index) != nullptr ? index : -1;
    }
}

// Builds the scene once; a second call finds the container and returns. The deck is loaded first,
// since the slot count, the totals and the guide depend on it. Parts that can't be allocated stay
// null and are skipped later.
void COnlineSceneDeckEdit::Open()
{
    if (m_container != nullptr) {
        return;
    }
    LoadDeck();
    PlaceCentred(kSceneSize, 1);
    ovgl::IMemoryAllocator* allocator = m_allocator;
    m_container = MakeSceneContainer(this, kContainerRect);
    if (m_container == nullptr) {
        return;
    }
    HoldImageSets6To9(1);
    m_wholeDeckButton =
        MakeButton(allocator, kWholeDeckButtonId, m_priority + 1, m_container, kWholeDeckRect, kListButtonGroup);
    HoldImageSets6To9(0);
    for (int i = 0; i < kDeckSlotCount; ++i) {
        CDeckEditPersonView* view = NewViewObject<CDeckEditPersonView>(allocator);
        if (view == nullptr) {
            continue;
        }
        // Slots stand 169 apart, so slot 0 is at container x 85 and slot 1 at 254, which appear at
        // 5 and 174. View ids rise by one per slot while the buttons use id + 1 and id + 2, so
        // slot 0's remove button has the same id as slot 1's card button: button ids are distinct
        // only within one slot view.
        view->Create(allocator, kSlotViewId + i, m_priority + 1, m_container, 5 + 169 * i + kShift, 61);
        AdoptSceneWidget(m_container, view);
        view->BindSlot(&m_scene.slotCards[i], this);
        m_slotViews[i] = view;
    }
    m_picker = NewViewObject<CDeckEditSelectCardView>(allocator);
    if (m_picker != nullptr) {
        m_picker->Create(this, allocator, m_items);
        // The picker hangs on the scene, not on the container like the deck widgets, and Close has
        // to free it from the same parent.
        AdoptSceneWidget(this, m_picker);
        m_picker->SetVisible(0);
        m_picker->SetInputEnabled(0);
    }
    for (int k = 0; k < 3; ++k) {
        const Rect r{kTotalRects[k].x + kShift, kTotalRects[k].y, kTotalRects[k].w, kTotalRects[k].h};
        m_totals[k] = MakeParamView(allocator, r, m_priority + 2, kTotalStyles[k], m_container, kTotalLabels[k]);
    }
    if (m_driver != nullptr) {
        m_driver->SetDriverTitle(kTitle);
        m_driver->SetDriverHelpButton(1);
        EnableView(m_driver->m_helpButton, 1);
        if (m_entryMode == 1) {
            m_driver->SetDriverButtons(0, 0);
        } else if (m_entryMode == 0) {
            m_driver->SetDriverButtons(4, 0);
        }
    }
    COnlineBaseView::Open();
    if (m_driver != nullptr) {
        EnableView(m_driver->m_button[1], 1);
    }
    m_pickerMode = 0;
    if (m_loaded != 0) {
        ShowOnlineGuideOnce(kGuideTopic);
    }
}

// Undoes Open: the children are freed from the parents they were given to, and the container goes
// after its own children. The test at the top lets the destructor call this for a scene that was
// never opened or is already closed.
void COnlineSceneDeckEdit::Close()
{
    if (m_container == nullptr) {
        return;
    }
    COnlineBaseView::Close();
    ovgl::IMemoryAllocator* allocator = m_allocator;
    for (CParamView2*& view : m_totals) {
        FreeSceneWidget(m_container, view, allocator);
    }
    FreeSceneWidget(this, m_picker, allocator);
    for (CDeckEditPersonView*& view : m_slotViews) {
        FreeSceneWidget(m_container, view, allocator);
    }
    FreeSceneWidget(m_container, m_wholeDeckButton, allocator);
    DestroySceneContainer(this, m_container);
    m_container = nullptr;
    ReleaseSprite();
}

// Serves both the deck's total and the picker's. A total equal to the limit keeps the normal
// colour: 30/30 is plain and 31/30 is red, the same bound that ValidationMessage uses.
void COnlineSceneDeckEdit::ShowTotalCost(int total, CParamView2* view) const
{
    if (view == nullptr) {
        return;
    }
    char text[32];
    const int32_t limit = CostLimit();
    FormatTextBounded(text, int(sizeof(text)), "%d/%d", total, limit);
    view->m_partTextColor[CParamView2::kValue] = total > limit ? kRedValue : 0;
    view->SetValueText(text);
}

// Sums cost and troops over the filled slots and updates both layouts. The picker's label is
// refreshed even while it is hidden, so it is right when the picker opens.
void COnlineSceneDeckEdit::RecalcTotals()
{
    m_totalCost = 0;
    m_totalTroops = 0;
    for (int32_t index : m_scene.slotCards) {
        if (const CNetUserCard* card = UserCard(index)) {
            m_totalCost += card->GetCost();
            m_totalTroops += card->GetTroops();
        }
    }
    const int reserve = GetAdjustParamValue(kReserveParam);
    if (m_totals[0] != nullptr && m_driver != nullptr) {
        ShowTotalCost(m_totalCost, m_totals[0]);
    }
    if (m_totals[1] != nullptr) {
        m_totals[1]->SetValueInt(m_totalTroops);
    }
    if (m_totals[2] != nullptr) {
        m_totals[2]->SetValueInt(reserve);
    }
    if (m_picker != nullptr) {
        m_picker->ShowTotalCost(m_totalCost);
    }
}

// Returns the first rule the deck breaks, or 0. An empty deck is refused only in entry mode 0. Two
// cards clash when their person ids match, even if they are different cards, and a cost equal to
// the limit passes.
int COnlineSceneDeckEdit::ValidationMessage() const
{
    int filled = 0;
    for (int32_t index : m_scene.slotCards) {
        filled += UserCard(index) != nullptr ? 1 : 0;
    }
    if (m_entryMode == 0 && filled == 0) {
        return kMsgEmptyDeck;
    }
    for (int i = 0; i < kDeckSlotCount; ++i) {
        const CNetUserCard* a = UserCard(m_scene.slotCards[i]);
        // Starting at i + 1 compares each pair once and keeps a card from being matched with
        // itself.
        for (int j = i + 1; j < kDeckSlotCount && a != nullptr; ++j) {
            const CNetUserCard* b = UserCard(m_scene.slotCards[j]);
            if (b != nullptr && a->GetPersonId() == b->GetPersonId()) {
                return kMsgSameOfficer;
            }
        }
    }
    int cost = 0;
    for (int32_t index : m_scene.slotCards) {
        if (const CNetUserCard* card = UserCard(index)) {
            cost += card->GetCost();
        }
    }
    return cost > CostLimit() ? kMsgOverCost : 0;
}

// Disables the decide button for a deck that breaks a rule and gives the message as its reason.
// OnDecide does not repeat these checks, so a change to the slots must be followed by Redraw.
void COnlineSceneDeckEdit::Validate()
{
    if (m_driver == nullptr || m_driver->m_button[0] == nullptr) {
        return;
    }
    CQorvuNarButton* decide = m_driver->m_button[0];
    const int message = ValidationMessage();
    if (message != 0) {
        decide->SetDisabledNarration(SceneMessageText(message));
    }
    decide->SetEnabled(message == 0 ? 1 : 0);
}

// To be called after any change to the slots. Totals, decide button and pictures are all worked
// out afresh from slotCards.
void COnlineSceneDeckEdit::Redraw()
{
    RecalcTotals();
    Validate();
    int filled = 0;
    for (int32_t index : m_scene.slotCards) {
        filled += UserCard(index) != nullptr ? 1 : 0;
    }
    for (int i = 0; i < kDeckSlotCount; ++i) {
        if (m_slotViews[i] != nullptr) {
            const int holds = UserCard(m_scene.slotCards[i]) != nullptr ? 1 : 0;
            // A filled slot stays enabled so that its card can be swapped. An empty one needs an
            // unplaced card: with 3 cards owned and 3 placed, the empty slots are disabled; take
            // one out and they open again.
            m_slotViews[i]->Refresh(holds != 0 || m_owned - filled != 0 ? 1 : 0);
        }
    }
}

// Writes eight bytes per slot, the two key words of the card with the lowest byte first, so slot 2
// fills bytes 16 to 23. Empty slots stay zero and keep their place instead of being closed up. The
// 48 bytes have room for six slots.
void COnlineSceneDeckEdit::BuildSaveBlock(uint8_t* block48) const
{
    std::memset(block48, 0, 48);
    for (int i = 0; i < kDeckSlotCount; ++i) {
        if (const CNetUserCard* card = UserCard(m_scene.slotCards[i])) {
            host::WriteLE32(block48 + 8 * i, card->GetKeyWord(0));
            host::WriteLE32(block48 + 8 * i + 4, card->GetKeyWord(1));
        }
    }
}

void COnlineSceneDeckEdit::OnDecide()
{
    RecalcTotals();
    // The question appears only when the cost is below the limit, and an answer of 0 keeps the
    // player in the scene with nothing sent. A deck exactly at the limit is saved without asking.
    if (m_totalCost < CostLimit() && AskSave(kMsgSaveBelowLimit) == 0) {
        return;
    }
    uint8_t block[48];
    BuildSaveBlock(block);
    // If the save fails, the modal loop ends and the driver is aborted before the modal result is
    // set to 1, so that result stands for a stored deck.
    if (SaveDeckToService(block) == 0) {
        EndModalLoop();
        AbortDriver();
        return;
    }
    if (m_driver != nullptr) {
        m_driver->PopScene();
    }
    SetModalResult(1);
    COnlineBaseView::OnDecide();
}

void COnlineSceneDeckEdit::OnBack()
{
    // While the picker is open, back means leaving the picker: the slot keeps its card and the
    // scene goes on. Otherwise the scene itself is popped, without saving the deck.
    if (m_pickerMode != 0) {
        ClosePicker();
        PlaySoundById(kCancelSound);
        return;
    }
    if (m_driver != nullptr) {
        m_driver->PopScene();
    }
    EndModalLoop();
    COnlineBaseView::OnBack();
}

void COnlineSceneDeckEdit::OnEvent(ViewEvent& event)
{
    if (event.code == kEventClick && event.id == kWholeDeckButtonId && m_wholeDeckButton != nullptr &&
        m_wholeDeckButton->HasFlags(ViewFlags::kEnabled)) {
        PickWholeDeck();
        Redraw();
    }
}

// Switches the deck layout as one group, input included. The picker is left alone, so callers have
// to show or hide it themselves.
void COnlineSceneDeckEdit::SetDeckViewsShown(int flag)
{
    for (CDeckEditPersonView* view : m_slotViews) {
        ShowView(view, flag);
    }
    for (CParamView2* view : m_totals) {
        ShowView(view, flag);
    }
    ShowView(m_wholeDeckButton, flag);
}

// Only the layout in use follows the flag and the other is kept hidden, so showing the scene again
// while the picker is open doesn't bring the deck views up behind it.
void COnlineSceneDeckEdit::SetVisible(int flag)
{
    CView::SetVisible(flag);
    if (m_pickerMode == 0) {
        SetDeckViewsShown(flag);
        if (m_picker != nullptr) {
            m_picker->SetVisible(0);
        }
    } else {
        if (m_picker != nullptr) {
            m_picker->SetVisible(flag);
        }
        SetDeckViewsShown(0);
    }
}

int COnlineSceneDeckEdit::AttachSprites()
{
    return CView::AttachSprites();
}

int COnlineSceneDeckEdit::DetachSprites()
{
    return CView::DetachSprites();
}

// Swaps the deck layout for the picker and fills it for one slot. The first list is built without
// settings, in line with Reset having just cleared the filters.
void COnlineSceneDeckEdit::OpenSlotPicker(CDeckEditPersonView* slotView)
{
    if (m_picker == nullptr || slotView == nullptr) {
        return;
    }
    SetDeckViewsShown(0);
    if (m_driver != nullptr) {
        m_driver->SetDriverButtons(-1, 0);
        m_driver->ShowDriverButtons(1);
    }
    m_picker->SetInputEnabled(1);
    // At this point the picker still has the count of its previous use, which may show or hide the
    // list wrongly; SetList below corrects that with the new count.
    m_picker->SetVisible(1);
    m_picker->Reset();
    const int count = BuildSlotCandidates(m_scene, nullptr, slotView->SlotCard());
    m_picker->SetList(count, slotView);
    m_pickerMode = 1;
}

// Returns to the deck layout, whether or not a card was picked. The deck views are shown before
// Redraw because the slot pictures turn on the remove button and tactic label according to
// IsVisible.
void COnlineSceneDeckEdit::ClosePicker()
{
    SetDeckViewsShown(1);
    if (m_driver != nullptr) {
        m_driver->SetDriverButtons(0, 0);
        m_driver->ShowDriverButtons(1);
    }
    Redraw();
    if (m_picker != nullptr) {
        m_picker->SetInputEnabled(0);
        m_picker->SetVisible(0);
    }
    m_pickerMode = 0;
}

// The pointer leads into slotCards, so the deck itself changes. Redraw runs even for a null slot,
// and it also lets empty slots be chosen again now that a card is free.
void COnlineSceneDeckEdit::ClearSlot(int32_t* slot)
{
    if (slot != nullptr) {
        *slot = -1;
    }
    Redraw();
}

// Replaces the deck with the cards ticked in one list. A result below count takes the ticked
// cards, a result equal to count empties the deck, and a negative one leaves it as it was.
void COnlineSceneDeckEdit::PickWholeDeck()
{
    const int count = BuildWholeDeckCandidates(m_scene);
    const int result = RunCardList(count, kDeckSlotCount, 0);
    if (m_picker != nullptr) {
        m_picker->SetVisible(0);
    }
    if (result >= 0 && result < count) {
        int slot = 0;
        // Ticked cards fill the slots from 0 in list order, and the loop stops when the deck is
        // full. With three ticked, slots 0 to 2 are set and the rest become -1, so no card of the
        // old deck remains.
        for (int k = 0; k < count && slot < kDeckSlotCount; ++k) {
            if (m_items[k].selected == 0) {
                continue;
            }
            if (const auto* card = dynamic_cast<const CNetUserCard*>(m_items[k].object)) {
                m_scene.slotCards[slot++] = card->GetTableIndex();
            }
        }
        for (; slot < kDeckSlotCount; ++slot) {
            m_scene.slotCards[slot] = -1;
        }
    } else if (result == count) {
        for (int32_t& slot : m_scene.slotCards) {
            slot = -1;
        }
    }
    Redraw();
}

void COnlineSceneDeckEdit::SetDriverButtonsShown(int decide, int back, int title)
{
    if (m_driver == nullptr) {
        return;
    }
    if (m_driver->m_button[0] != nullptr) {
        m_driver->m_button[0]->SetVisible(decide);
    }
    if (m_driver->m_button[1] != nullptr) {
        m_driver->m_button[1]->SetVisible(back);
    }
    m_driver->ShowDriverTitle(title);
    // The layout is redone with the same flags, so the buttons still visible are arranged without
    // the hidden ones.
    m_driver->LayoutDriverButtons(decide, back, 0);
}
