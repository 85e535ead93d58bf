/*
 * Shows the card collection as sets of pages, with a button, a name plate and a name for each
 * place on the page. Opening loads the obtained cards and builds the fixed parts once; afterwards
 * each change of set or page alters m_set or m_page and redraws the same parts through
 * ShowCollectionPage. The card pictures live in six surfaces per place that this scene owns and
 * lends to the buttons, so closing takes them back from the buttons before deleting them. A click
 * on a card opens the details with the obtained cards, then redraws the page.
 */
#include "online/scenes/online_collection_view.h"

#include <algorithm>
#include <vector>

#include "blit/surface.h"
#include "info/details_net_card.h"
#include "info/pick_state.h"
#include "online/scenes/online_main_manager.h"
#include "online/scenes/online_world_copy.h"
#include "online/scenes/qorvu_net.h"
#include "online/scenes/scene_parts.h"
#include "platform/text_format.h"
#include "ui/draw/button_images.h"
#include "ui/draw/draw_utils.h"
#include "ui/image/image_set_cache.h"
#include "ui/sprite/image_sprite.h"
#include "ui/view/view_event.h"
#include "ui/view/view_objects.h"
#include "ui/widget/group_button.h"
#include "ui/widget/image_button.h"
#include "ui/widget/net_card.h"
#include "ui/widget/param_view.h"
#include "ui/widget/str_button.h"
#include "world/rules/city_distance.h"

namespace {

constexpr Size kViewSize{1024, 428};
// As wide as the view plus 80 pixels on each side, 1024 + 160 = 1184. Positions inside it
// therefore need kShift added to land where the view's own coordinates say.
constexpr Rect kContainerRect{-80, 0, 1184, 428};
constexpr int kShift = 80; // the container begins 80 pixels left of the view
constexpr int kHelpId = 590;
constexpr int kTitle = 13;
constexpr Rect kCountRect{1, 15, 180, 36};
constexpr ParamViewStyle kCountStyle{10, 70, 0, 80, 90, 1, 0};
constexpr char kCountLabel[] = "取得済";
constexpr int kCountDialog = 0xFF00;
constexpr Rect kFrameRect{107, 62, 810, 36};
constexpr Rect kGroupRect{112, 62, 810, 36};
constexpr Size kTabSize{100, 36};
// Images for the first tab, the tabs between and the last tab, in that order.
constexpr int kTabGroups[3] = {374, 386, 398};
// The order fixes each button's meaning for ChangeSet and ShowCollectionPage: one set back, one
// set forward, first set, last set. kSetGroups follows the same order.
constexpr Rect kSetRects[COnlineSceneCollectionView::kSetButtons] = {
    {72, 62, 40, 36}, {912, 62, 40, 36}, {37, 62, 40, 36}, {947, 62, 40, 36}};
constexpr int kSetGroups[COnlineSceneCollectionView::kSetButtons] = {1626, 1630, 1618, 1622};
constexpr Size kCardSize{90, 128};
constexpr int kFaceSet = 112, kBlankCard = 1613, kHoverFirst = 1793, kHoverLast = 1801;
constexpr int kPlateSets[2] = {65, 52};
constexpr int kPlateFirst = 642, kPlateLast = 650;
constexpr uint32_t kPlainTint = 0x40404040, kHoverTint = 0x40606060;
constexpr uint32_t kPointerStateFlag = 0x10000;

// Places run nine to a row from the left. Place 10 is the second of the second row: x = 35 + 108 +
// 80 = 223, y = 118 + 148 = 266. PlateRect and NameRect use the same steps, so the three stay
// aligned.
Rect CardRect(int s)
{
    return Rect{35 + 108 * (s % 9) + kShift, 118 + 148 * (s / 9), kCardSize.w, kCardSize.h};
}

Rect PlateRect(int s)
{
    return Rect{32 + 108 * (s % 9) + kShift, 222 + 148 * (s / 9), 96, 24};
}

Rect NameRect(int s)
{
    return Rect{40 + 108 * (s % 9) + kShift, 223 + 148 * (s / 9), 80, 20};
}

Rect Shifted(const Rect& r)
{
    return Rect{r.x + kShift, r.y, r.w, r.h};
}

// Takes the child out of its parent only if the parent still counts it as its own, then releases
// its sprite before the object goes. A null child is skipped, so parts that could not be created
// need no test by the caller.
template <class T> void FreeChild(CView* parent, T*& child, ovgl::IMemoryAllocator* allocator)
{
    if (child == nullptr) {
        return;
    }
    if (parent != nullptr && child->m_parent == parent) {
        parent->RemoveChild(child);
    }
    child->ReleaseSprite();
    DeleteViewObject(allocator, child);
}

} // namespace

COnlineSceneCollectionView::COnlineSceneCollectionView()
{
    SetHelpId(kHelpId);
}

COnlineSceneCollectionView::~COnlineSceneCollectionView()
{
    Close();
}

int COnlineSceneCollectionView::LoadObtainedCards()
{
    return RpcGetUserCardGet();
}

void COnlineSceneCollectionView::ShowCardDetails(PickItem* items, int count, int cardId)
{
    OpenNetCardDetails(m_allocator, items, count, this, cardId);
}

// The container marks the scene as open: a second call returns at once, and Close does nothing
// without it. It is made before the parts because they are all placed inside it.
void COnlineSceneCollectionView::Open()
{
    if (m_container != nullptr) {
        return;
    }
    if (LoadObtainedCards() == 0) {
        AbortDriver();
    }
    PlaceCentred(kViewSize, 1);
    m_container = MakeSceneContainer(this, kContainerRect);
    if (m_container == nullptr) {
        return;
    }
    ovgl::IMemoryAllocator* allocator = m_allocator;
    m_count = NewViewObject<CParamView2>(allocator);
    if (m_count != nullptr) {
        m_count->Create(Shifted(kCountRect), allocator, int32_t(MakeControlId(kCountDialog, 0)), m_priority + 1,
                        kCountStyle, m_container);
        m_count->SetLabelText(kCountLabel);
        char text[32];
        // Obtained cards over all cards in the master table, for instance "12/300". It is written
        // once per opening and not refreshed by page changes.
        FormatTextBounded(text, int(sizeof(text)), "%d/%d", GetOnlineWorldTableCount(OnlineWorldTable::kUserCardGet),
                          GetOnlineWorldTableCount(OnlineWorldTable::kCardMaster));
        m_count->SetValueText(text);
    }
    // The plate images are needed only while the frames are drawn into the plates' own surfaces,
    // so both sets are released right after the loop, in reverse order.
    for (int set : kPlateSets) {
        LoadImageSet(set);
    }
    for (int s = 0; s < kSlots; ++s) {
        m_plates[s] = MakeScenePicture(allocator, PlateRect(s), m_priority + 2, m_container, BlitOp::Blend);
        if (m_plates[s] != nullptr) {
            CQorvuSurface* surface = m_plates[s]->GetOwnSurface();
            DrawImageFrame(kPlateFirst, kPlateLast, &surface, Rect{0, 0, 96, 24}, 1, allocator, BlitOp::Blend);
        }
    }
    for (int k = 1; k >= 0; --k) {
        ReleaseImageSet(kPlateSets[k]);
    }
    for (int s = 0; s < kSlots; ++s) {
        m_names[s] = MakeSceneText(allocator, NameRect(s), m_priority + 3, m_container);
    }
    BuildParts();
    COnlineBaseView::Open();
    if (m_driver != nullptr) {
        m_driver->SetDriverTitle(kTitle);
        m_driver->SetDriverHelpButton(1);
        m_driver->SetDriverButtons(-1, 0);
        if (m_driver->m_button[1] != nullptr) {
            m_driver->m_button[1]->SetEnabled(1);
        }
    }
    // Comes last because it fills the tabs, buttons, surfaces and names made above.
    ShowCollectionPage();
}

// Creates the parts that stay for the whole life of the scene, without any card content. Whatever
// cannot be created stays null, and the drawing, event and closing code tests for that.
void COnlineSceneCollectionView::BuildParts()
{
    ovgl::IMemoryAllocator* allocator = m_allocator;
    for (int s = 0; s < kSlots; ++s) {
        // Each place gets one surface for each of the button's six states. They are cleared here
        // and filled by ShowCollectionPage, and DestroyParts deletes them.
        for (CQorvuSurface*& state : m_states[s]) {
            state = NewSurface(allocator);
            if (state != nullptr && !state->Create(kCardSize.w, kCardSize.h, allocator)) {
                DeleteSurface(state);
                state = nullptr;
            }
            if (state != nullptr) {
                state->FillRect(Rect{0, 0, kCardSize.w, kCardSize.h}, 0, 0);
            }
        }
        m_cards[s] = NewViewObject<CQorvuButton>(allocator);
        if (m_cards[s] != nullptr) {
            PlaceView(m_cards[s], allocator, m_id + kCardButtonId + s, m_priority + 1, m_container, CardRect(s));
            m_cards[s]->m_parent = nullptr;
            m_container->AddChild(m_cards[s]);
        }
    }
    // The image sets are held from here until the frame and all the tabs have their pictures; the
    // set buttons below use another range, held in the same way.
    HoldImageSets10To21(1);
    m_pageFrame = MakeScenePicture(allocator, Shifted(kFrameRect), m_priority + 1, m_container, BlitOp::Blend);
    if (m_pageFrame != nullptr && m_pageFrame->GetOwnSurface() != nullptr) {
        DrawPlateFrame(m_pageFrame->GetOwnSurface(), 1, Rect{0, 0, kFrameRect.w, kFrameRect.h});
    }
    m_pageGroup = NewViewObject<CGroupButton>(allocator);
    if (m_pageGroup != nullptr) {
        m_pageGroup->Create(allocator, kPages, m_priority + 1, Shifted(kGroupRect), m_container);
        m_pageGroup->m_parent = nullptr;
        m_container->AddChild(m_pageGroup);
        for (int i = 0; i < kPages; ++i) {
            CQorvuStrButton* tab = NewViewObject<CQorvuStrButton>(allocator);
            if (tab == nullptr) {
                // Leaving the loop keeps the remaining tabs null; the page still works with the
                // tabs made so far.
                break;
            }
            tab->Create(allocator, m_id + kPageTabId + i, m_priority + 1, m_pageGroup,
                        Rect{kTabSize.w * i, 0, kTabSize.w, kTabSize.h});
            // The first tab takes group 374, the last 398 and those between 386.
            ApplyStrButtonImageSet(kTabGroups[i == 0 ? 0 : i == kPages - 1 ? 2 : 1], tab);
            tab->m_parent = nullptr;
            m_pageGroup->AddButton(tab);
            m_tabs[i] = tab;
        }
    }
    HoldImageSets10To21(0);
    HoldImageSets6To9(1);
    for (int k = 0; k < kSetButtons; ++k) {
        CQorvuNarButton* button = NewViewObject<CQorvuNarButton>(allocator);
        if (button == nullptr) {
            break;
        }
        PlaceView(button, allocator, m_id + kSetButtonId + k, m_priority + 1, m_container, Shifted(kSetRects[k]));
        ApplyButtonImageSet(kSetGroups[k], button);
        button->m_parent = nullptr;
        m_container->AddChild(button);
        button->SetVisible(1);
        m_setButtons[k] = button;
    }
    HoldImageSets6To9(0);
}

// Redraws everything that depends on m_set and m_page, and changes neither. Callers set both first
// and then call this.
void COnlineSceneCollectionView::ShowCollectionPage()
{
    char caption[32];
    for (int i = 0; i < kPages; ++i) {
        if (m_tabs[i] == nullptr) {
            continue;
        }
        // Captions count from 1 while card ids count from 0. The first tab of the first set
        // therefore starts at "1", and the test below takes 1 off again: a tab is enabled when the
        // card it starts with exists.
        const int first = kSetCards * m_set + kSlots * i + 1;
        FormatTextBounded(caption, int(sizeof(caption)), "%d-%d", first, first + kSlots - 1);
        m_tabs[i]->SetText(caption, nullptr, 2);
        m_tabs[i]->SetEnabled(first - 1 < m_total ? 1 : 0);
        m_tabs[i]->Refresh();
    }
    // The selection is set anew on every redraw because ChangeSet moves to page 0 without a click
    // on a tab.
    if (m_pageGroup != nullptr && m_tabs[m_page] != nullptr) {
        m_pageGroup->ClearSelection();
        m_pageGroup->Select(m_tabs[m_page], 0);
    }
    for (int k = 0; k < kSetButtons; ++k) {
        if (m_setButtons[k] == nullptr) {
            continue;
        }
        // Buttons 0 and 2 lead back and are enabled from the second set on; 1 and 3 lead forward
        // and are enabled until the last set.
        const bool back = k == 0 || k == 2;
        m_setButtons[k]->SetEnabled(back ? (m_set >= 1 ? 1 : 0) : (LastSet() > m_set ? 1 : 0));
        m_setButtons[k]->Refresh();
    }
    // Held during the whole loop and released after it; the early break below also reaches that
    // release.
    LoadImageSet(kFaceSet);
    const Size face = GetNetCardSize(0);
    for (int s = 0; s < kSlots; ++s) {
        const int32_t id = CardAt(s);
        // The last page can have more places than cards. The range test comes first so that an id
        // past the end is never looked up as an obtained card.
        const bool inRange = id < m_total;
        const bool obtained = inRange && HasObtainedNetCard(id) != 0;
        // The card is drawn once into a temporary surface, blended from there into the six states,
        // and deleted before the next place.
        CQorvuSurface* picture = NewSurface(m_allocator);
        if (picture != nullptr && !picture->Create(face.w, face.h, m_allocator)) {
            DeleteSurface(picture);
            picture = nullptr;
        }
        if (picture == nullptr) {
            break; // the remaining places keep their look
        }
        picture->FillRect(Rect{0, 0, face.w, face.h}, 0, 0);
        if (obtained) {
            DrawNetCard(id, 0, 0, picture, 0, m_allocator);
        } else {
            // A card not yet obtained shows the blank face. Places past the end get it too, but
            // their button is hidden.
            BlitImageToRect(Rect{0, 0, kCardSize.w, kCardSize.h}, kBlankCard, picture, BlitOp::Copy,
                            BlitFilter::Bilinear);
        }
        for (int k = 0; k < 6; ++k) {
            CQorvuSurface* state = m_states[s][k];
            if (state == nullptr) {
                continue;
            }
            // The surfaces are used again for every page, and the card is blended on, not copied;
            // without the clearing the previous card could show through.
            state->FillRect(Rect{0, 0, state->Width(), state->Height()}, 0, 0);
            // States 1 and 3 get the hover look, the other four the plain one.
            const bool hover = k == 1 || k == 3;
            const Rect whole{0, 0, face.w, face.h};
            // The hover frame lies under the card: only the brighter tint shows where the card is opaque.
            if (hover) {
                // The drawing call takes the address of a surface pointer, so it is given a local
                // copy and the entry in m_states stays as it is.
                CQorvuSurface* holder = state;
                DrawImageFrame(kHoverFirst, kHoverLast, &holder, whole, 1, m_allocator, BlitOp::Blend);
            }
            BlitRectTinted(whole, whole, state, picture, hover ? kHoverTint : kPlainTint, 255, BlitFilter::None,
                           BlitOp::Blend);
        }
        DeleteSurface(picture);
        CQorvuButton* button = m_cards[s];
        if (button != nullptr) {
            CQorvuSurface* const* states = m_states[s];
            const Rect* rects[6] = {};
            // Handing over the surfaces again makes the button use the new pictures. It only
            // borrows them: m_states stays the owner.
            SetButtonStateSurfaces(button, states, rects);
            button->m_flags &= ~kPointerStateFlag;
            // An obtained card can be clicked, a missing one is visible but disabled, and a place
            // past the end is hidden and takes no input.
            button->SetEnabled(obtained ? 1 : 0);
            button->SetVisible(inRange ? 1 : 0);
            button->SetInputEnabled(inRange ? 1 : 0);
            button->Refresh();
        }
        ShowSceneSprite(m_plates[s], obtained ? 1 : 0);
        // An empty text is drawn for a missing card so that the name from the previous page
        // disappears.
        DrawSceneText(m_names[s], 2, obtained ? GetNetCardFullName(id) : "");
        ShowSceneSprite(m_names[s], 1);
    }
    ReleaseImageSet(kFaceSet);
}

// Limits the new set to the range from 0 to LastSet(). With a last set of 4, going forward from 4
// gives 5 and is cut back to 4; going back from 0 gives -1 and becomes 0. The page returns to 0
// because a later page may have no cards in the new set.
void COnlineSceneCollectionView::ChangeSet(int k)
{
    int set = m_set;
    set = k == 0 ? set - 1 : k == 1 ? set + 1 : k == 2 ? 0 : LastSet();
    set = std::min(set, LastSet());
    m_set = set < 1 ? 0 : set;
    m_page = 0;
    ShowCollectionPage();
}

void COnlineSceneCollectionView::OnEvent(ViewEvent& event)
{
    // Events other than clicks, and clicks without an id, go to the base class. The rest are
    // matched by id against the tabs, the set buttons and the cards, in that order.
    if (event.code != kEventClick || event.id == 0) {
        COnlineBaseView::OnEvent(event);
        return;
    }
    for (int i = 0; i < kPages; ++i) {
        if (m_tabs[i] != nullptr && m_tabs[i]->m_id == event.id) {
            m_page = i;
            ShowCollectionPage();
            return;
        }
    }
    for (int k = 0; k < kSetButtons; ++k) {
        if (m_setButtons[k] != nullptr && m_setButtons[k]->m_id == event.id) {
            ChangeSet(k);
            return;
        }
    }
    for (int s = 0; s < kSlots; ++s) {
        if (m_cards[s] == nullptr || m_cards[s]->m_id != event.id) {
            continue;
        }
        const int32_t clicked = CardAt(s);
        // The list has room for 1000 entries and the loop stops at id 1000 at the latest, so count
        // cannot run past the end. It collects obtained cards from all sets, not just this page,
        // and the clicked id tells the details which one was chosen.
        std::vector<PickItem> items(1000);
        int count = 0;
        for (int id = 0; id < std::min(m_total, 1000); ++id) {
            if (HasObtainedNetCard(id) != 0) {
                items[size_t(count++)].object = GetNetCardObject(id);
            }
        }
        if (m_driver != nullptr) {
            // The title is hidden before the details open; once the call returns, the title and
            // the button settings from Open are put back.
            m_driver->SetDriverButtons(-1, -1);
            m_driver->ShowDriverTitle(0);
        }
        ShowCardDetails(items.data(), count, clicked);
        if (m_driver != nullptr) {
            m_driver->ShowDriverTitle(1);
            m_driver->SetDriverButtons(-1, 0);
            if (m_driver->m_button[1] != nullptr) {
                m_driver->m_button[1]->SetVisible(1);
                m_driver->m_button[1]->SetEnabled(1);
            }
        }
        ShowCollectionPage();
        return;
    }
}

void COnlineSceneCollectionView::OnBack()
{
    COnlineBaseView::OnBack();
    // PopScene is the last step, so nothing of this scene is used after it.
    if (m_driver != nullptr) {
        m_driver->PopScene();
    }
}

void COnlineSceneCollectionView::SetVisible(int flag)
{
    for (int s = 0; s < kSlots; ++s) {
        // The casts give the picture and the text sprite one common pointer type, which the braced
        // list needs.
        for (CQorvuSprite* sprite : {static_cast<CQorvuSprite*>(m_plates[s]), static_cast<CQorvuSprite*>(m_names[s])}) {
            if (sprite != nullptr) {
                sprite->HideTemporarily(flag);
            }
        }
        if (m_cards[s] != nullptr) {
            m_cards[s]->HideTemporarily(flag);
        }
    }
    if (m_pageFrame != nullptr) {
        m_pageFrame->HideTemporarily(flag);
    }
    CView::SetVisible(flag);
}

// Every group is attached even after an earlier one has failed, because the call stands in the
// condition; the result is 0 if any of them failed.
int COnlineSceneCollectionView::AttachSprites()
{
    int ok = AttachSceneSprites(m_plates);
    ok = AttachSceneSprites(m_names) != 0 ? ok : 0;
    ok = AttachSceneSprite(m_pageFrame) != 0 ? ok : 0;
    return CView::AttachSprites() != 0 ? ok : 0;
}

// Runs in the reverse order of AttachSprites and leaves the base class for last.
int COnlineSceneCollectionView::DetachSprites()
{
    DetachSceneSprite(m_pageFrame);
    DetachSceneSprites(m_names);
    DetachSceneSprites(m_plates);
    return CView::DetachSprites();
}

void COnlineSceneCollectionView::DestroyParts()
{
    ovgl::IMemoryAllocator* allocator = m_allocator;
    for (CQorvuNarButton*& button : m_setButtons) {
        FreeChild(m_container, button, allocator);
    }
    for (CQorvuStrButton*& tab : m_tabs) {
        // A tab belongs to the group as a button as well as a child, so it leaves the button list
        // before it is freed. All the tabs go before the group itself.
        if (tab != nullptr && m_pageGroup != nullptr) {
            m_pageGroup->RemoveButton(tab);
        }
        FreeChild(m_pageGroup, tab, allocator);
    }
    FreeChild(m_container, m_pageGroup, allocator);
    for (int s = 0; s < kSlots; ++s) {
        if (m_cards[s] != nullptr) {
            // The button is given empty states first, since it still points at the surfaces in
            // m_states that are deleted below.
            const Rect* rects[6] = {};
            CQorvuSurface* none[6] = {};
            SetButtonStateSurfaces(m_cards[s], none, rects);
        }
        FreeChild(m_container, m_cards[s], allocator);
        for (CQorvuSurface*& state : m_states[s]) {
            if (state != nullptr) {
                DeleteSurface(state);
                state = nullptr;
            }
        }
    }
    FreeScenePicture(allocator, m_pageFrame);
}

// Undoes Open. The container goes after all its parts because FreeChild needs it to take them out.
// The destructor calls this too, and the first test makes that harmless after an earlier Close.
void COnlineSceneCollectionView::Close()
{
    if (m_container == nullptr) {
        return;
    }
    COnlineBaseView::Close();
    DestroyParts();
    for (CFontSprite*& name : m_names) {
        FreeSceneText(m_allocator, name);
    }
    FreeChild(m_container, m_count, m_allocator);
    for (CImageSprite*& plate : m_plates) {
        FreeScenePicture(m_allocator, plate);
    }
    DestroySceneContainer(this, m_container);
    COnlineBaseView::ReleaseSprite();
}
