/*
 * Fetches one page of the ranking at a time and shows it as record cards, with paging, a name
 * search and a way into a player's home scene. A reply lands in the shared ranking table;
 * LoadRankingPage or SearchByName then takes the focus rank, row count and total from it, and
 * CollectRows turns its entries into the items the list shows. That order matters, because
 * CollectRows works from the row count just read. The focus rank and scroll position live outside
 * the view, so a later view opens where the last one stood. Clicks and Enter arrive in OnEvent,
 * while UpdateButtons runs each frame to keep the controls in step with a pending call.
 */
#include "online/scenes/online_ranking_view.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "host/bytes.h"
#include "info/image_list_cards.h"
#include "online/scenes/online_front_calls.h"
#include "online/scenes/online_main_manager.h"
#include "online/scenes/online_user_store.h"
#include "online/scenes/online_world_copy.h"
#include "online/scenes/scene_parts.h"
#include "ovgl/memory_allocator.h"
#include "ovgl/system.h"
#include "platform/text_format.h"
#include "ui/draw/button_images.h"
#include "ui/draw/draw_utils.h"
#include "ui/sprite/image_sprite.h"
#include "ui/view/modal_loop.h"
#include "ui/view/view_event.h"
#include "ui/widget/image_button.h"
#include "ui/widget/ime_input.h"
#include "ui/widget/message_window.h"
#include "ui/widget/param_view.h"
#include "world/online_tables.h"

namespace {

constexpr Size kSceneSize{1024, 464};
constexpr Rect kContainerRect{0, 0, 1024, 464};
constexpr int kHelpId = 461;
constexpr int kTitle = 12;
constexpr int kMsgNoHits = 6121;
constexpr int kRowsPerPage = 100;
constexpr int kMaxFocusRow = 96;
// Pages count from 0 and are shown plus one, so the highest shows as 99999 and still fits the
// five-digit page text.
constexpr int32_t kMaxPage = 99998;
constexpr int kEnterKey = 13;
constexpr Rect kNameRect{3, 426, 150, 36};
// Indexed by Button, not by place on screen: from left to right the page buttons are first (739),
// previous (774), next (950) and last (985), with the page text between previous and next.
constexpr Rect kButtonRects[COnlineSceneRankingView::kButtons] = {
    {153, 426, 90, 36}, {774, 424, 40, 36}, {950, 424, 40, 36}, {739, 424, 40, 36}, {985, 424, 40, 36}};
constexpr int kButtonGroups[COnlineSceneRankingView::kButtons] = {1614, 1626, 1630, 1618, 1622};
constexpr Rect kPageRect{812, 424, 140, 36};
constexpr ParamViewStyle kPageStyle{0, 0, 2, 0, 140, 2, 8};
// A mend of the layout: at (818, 472) the time stood below the 464-high scene, off its panel, on
// whatever lay behind. It stands in the panel's bottom bar instead, right-aligned in the free
// stretch between the search button and the page buttons, in the panel's light letters.
constexpr Rect kUpdateRect{535, 432, 200, 20};
constexpr int kUpdateTextAlignment = 1;

// Ranks count from 0, and -1 means nothing is kept: LoadRankingPage then sends the blank request,
// and Open picks the scroll position from the reply.
int32_t s_focusRank = -1;
int32_t s_listPosition = -1;

CNetRankingElement* Ranking()
{
    return GetNetRankingTable();
}

// Reads the n-th little-endian 32-bit word of the table header, so word 3 starts at byte 12. Used
// here are word 1, the focus row within the page, word 3, the number of search hits, and word 4,
// the total of ranks. Without a table each reads as 0.
int32_t HeaderWord(int n)
{
    CNetRankingElement* table = Ranking();
    return table != nullptr ? int32_t(host::ReadLE32(table->GetHeader() + 4 * n)) : 0;
}

// Gives 0 for an empty item or an object of another type; OpenUserHome treats that 0 like the
// player's own id.
int32_t UserIdOf(const PickItem& item)
{
    const CNetRanking* entry = dynamic_cast<const CNetRanking*>(item.object);
    return entry != nullptr ? entry->GetUserId() : 0;
}

} // namespace

void ResetRankingPosition()
{
    s_focusRank = -1;
    s_listPosition = -1;
}

int32_t GetRankingFocusRank()
{
    return s_focusRank;
}

int32_t GetRankingListPosition()
{
    return s_listPosition;
}

COnlineSceneRankingView::COnlineSceneRankingView()
{
    for (PickItem& item : m_items) {
        InitPickItem(item);
    }
    SetHelpId(kHelpId);
}

COnlineSceneRankingView::~COnlineSceneRankingView()
{
    // The qualified name states that this class's own Close runs, as virtual calls in a destructor
    // reach no further derived class. After an earlier Close the container is null and this does
    // nothing.
    COnlineSceneRankingView::Close();
}

int COnlineSceneRankingView::RequestRanking(const uint8_t* block152)
{
    return RpcGetUserRanking(block152);
}

int COnlineSceneRankingView::IsCallPending()
{
    return IsOnlineCallPending();
}

void COnlineSceneRankingView::ShowNoHits()
{
    ShowMessage(SceneMessageText(kMsgNoHits), nullptr, 1, 0);
}

// Returns 1 once a page is in, 0 if a call is pending or the request failed; a failure also aborts
// the driver. It updates the counts and the focus but not m_items, so CollectRows must follow
// before the rows are used.
int COnlineSceneRankingView::LoadRankingPage(int32_t rank)
{
    if (IsCallPending() != 0) {
        return 0;
    }
    uint8_t block[kRankingRequestBytes];
    if (rank == -1) {
        // Set before the request, so even after a failure the next load asks by rank 0 and no
        // longer with the blank request.
        s_focusRank = 0;
        ClearRankingRequestBlank(block);
    } else {
        ClearRankingRequest(block);
        SetRankingRequestByRank(block, rank);
    }
    if (RequestRanking(block) == 0) {
        AbortDriver();
        return 0;
    }
    DrawUpdateText();
    CNetRankingElement* table = Ranking();
    // The focus comes from the reply, not from the rank asked for: a first rank of 200 with focus
    // row 37 gives 237, which is page 2 counted from 0.
    s_focusRank = (table != nullptr ? table->GetFirstRank() : 0) + HeaderWord(1);
    m_rowCount = uint32_t(std::max(table != nullptr ? table->GetCount() : 0, 0));
    m_total = uint32_t(HeaderWord(4));
    return 1;
}

// Packs the entries that exist to the front of m_items and lowers m_rowCount to match, so every
// row below m_rowCount has an object. The items point at the table's entries and hold no copies,
// so this has to run again after each new reply.
void COnlineSceneRankingView::CollectRows()
{
    CNetRankingElement* table = Ranking();
    uint32_t n = 0;
    for (uint32_t k = 0; k < m_rowCount && k < 100 && table != nullptr; ++k) {
        if (CNetRanking* entry = table->GetNetRanking(int(k))) {
            InitPickItem(m_items[n]);
            m_items[n].object = entry;
            ++n;
        }
    }
    m_rowCount = n;
}

int32_t COnlineSceneRankingView::CurrentPage() const
{
    return std::min(std::max(s_focusRank, 0) / kRowsPerPage, kMaxPage);
}

int32_t COnlineSceneRankingView::LastPage() const
{
    // An empty ranking counts as one rank, which gives page 0. A total of 200 gives 199 / 100 = 1,
    // and 201 gives 2.
    const int32_t total = m_total == 0 ? 1 : int32_t(m_total);
    return std::min((total - 1) / kRowsPerPage, kMaxPage);
}

void COnlineSceneRankingView::DrawUpdateText()
{
    CNetRankingElement* table = Ranking();
    char text[64];
    FormatTextBounded(text, int(sizeof(text)), "最終更新 %s", table != nullptr ? table->GetUpdateTimeText() : "");
    DrawSceneText(m_updateText, kUpdateTextAlignment, text);
    // The view's own visibility decides, so a redraw while it is hidden does not bring the text
    // up.
    ShowSceneSprite(m_updateText, IsVisible() ? 1 : 0);
}

// Builds the list in memory from the view's allocator, directly on m_items and m_rowCount, so
// CollectRows must have run. If the allocation fails m_list stays null, which the callers check.
void COnlineSceneRankingView::MakeList()
{
    ovgl::IMemoryAllocator* allocator = m_allocator;
    void* block =
        allocator != nullptr ? allocator->Alloc(sizeof(CRecordCardImageListCtrl), &ovgl::kProgramRecord) : nullptr;
    if (block == nullptr) {
        return;
    }
    m_list = new (block)
        CRecordCardImageListCtrl(m_priority + 1, FieldPoint{0, 0}, int(m_rowCount), m_items, ImageListColumnSpec{},
                                 ImageListColumnSpec{}, m_container, allocator, 4, 12);
    AdoptSceneWidget(m_container, m_list);
    m_list->HideOwnSprite();
}

void COnlineSceneRankingView::Open()
{
    // The container doubles as the open mark: a second Open does nothing until Close has set it
    // back to null.
    if (m_container != nullptr) {
        return;
    }
    if (m_entry.SceneId() == kSceneRanking) {
        LoadRankingPage(s_focusRank);
    }
    PlaceCentred(kSceneSize, 1);
    ovgl::IMemoryAllocator* allocator = m_allocator;
    m_container = MakeSceneContainer(this, kContainerRect);
    if (m_container == nullptr) {
        return;
    }
    m_updateText = MakeSceneText(allocator, kUpdateRect, m_priority + 2, this);
    // The sprite is made only now, after the page was loaded above, so the time has to be drawn
    // here.
    DrawUpdateText();
    m_pageView = NewViewObject<CParamView2>(allocator);
    if (m_pageView != nullptr) {
        m_pageView->Create(kPageRect, allocator, 0, m_priority + 1, kPageStyle, m_container);
        AdoptSceneWidget(m_container, m_pageView);
    }
    HoldImageSets6To9(1);
    for (int n = 0; n < kButtons; ++n) {
        CQorvuNarButton* button = NewViewObject<CQorvuNarButton>(allocator);
        if (button != nullptr) {
            PlaceView(button, allocator, ButtonId(n), m_priority + 1, m_container, kButtonRects[n]);
            ApplyButtonImageSet(kButtonGroups[n], button);
            AdoptSceneWidget(m_container, button);
            button->SetVisible(1);
        }
        // A button that could not be made is stored as null; the code that walks m_buttons skips
        // such entries.
        m_buttons[n] = button;
    }
    HoldImageSets6To9(0);
    m_nameField = NewViewObject<CIMEInput>(allocator);
    if (m_nameField != nullptr) {
        // The field gets m_name itself, which the search reads; the array has one byte more than
        // kNameBytes for the terminator. Its id is m_id + 1, just below the buttons, which start
        // at m_id + 2.
        m_nameField->Create(allocator, m_id + 1, m_priority + 2, kNameRect, 0, m_name, kNameBytes, 0, m_container, 0);
        AdoptSceneWidget(m_container, m_nameField);
    }
    CollectRows();
    if (m_rowCount > 0) {
        MakeList();
        if (m_list != nullptr) {
            // A kept scroll position wins, held to the row count. Otherwise a focus at the very
            // top starts the list at 0, and any other focus scrolls to its row, at most 96: focus
            // row 98 gives 96.
            if (s_listPosition >= 0) {
                m_list->SetScrollValue(std::min<int32_t>(s_listPosition, int32_t(m_rowCount)));
            } else if (s_focusRank <= 0) {
                s_listPosition = 0;
                m_list->SetScrollValue(0);
            } else {
                m_list->SetScrollValue(std::min(HeaderWord(1), kMaxFocusRow));
            }
            m_list->SetVisible(1);
        }
    }
    COnlineBaseView::Open();
    if (m_driver != nullptr) {
        m_driver->SetDriverTitle(kTitle);
        m_driver->SetDriverHelpButton(1);
        m_driver->SetDriverButtons(-1, 0);
    }
    UpdateButtons();
}

void COnlineSceneRankingView::Close()
{
    if (m_container == nullptr) {
        return;
    }
    // Must be read before the list is freed below; the next Open scrolls back to it.
    if (m_list != nullptr) {
        s_listPosition = m_list->GetScrollValue();
    }
    COnlineBaseView::Close();
    ovgl::IMemoryAllocator* allocator = m_allocator;
    if (m_nameField != nullptr) {
        m_nameField->KillFocus();
    }
    // The widgets go before the container that adopted them, since each call still needs it.
    FreeSceneWidget(m_container, m_nameField, allocator);
    for (CQorvuNarButton*& button : m_buttons) {
        FreeSceneWidget(m_container, button, allocator);
    }
    FreeSceneWidget(m_container, m_pageView, allocator);
    FreeSceneWidget(m_container, m_list, allocator);
    FreeSceneText(allocator, m_updateText);
    DestroySceneContainer(this, m_container);
    m_container = nullptr;
    ReleaseSprite();
}

// The flags stand in Button order, and nothing is enabled while a call is pending. With a total of
// 237 and focus 150 the page is 1 and the last is 2, so the text reads 2 of 3 and all four page
// buttons work. With no ranks it reads 0 of 0.
void COnlineSceneRankingView::UpdateButtons()
{
    const int pending = IsCallPending();
    const int32_t page = CurrentPage();
    const int32_t last = LastPage();
    const int enabled[kButtons] = {pending == 0 && m_name[0] != '\0', pending == 0 && page != 0,
                                   pending == 0 && page != last, pending == 0 && page != 0,
                                   pending == 0 && page != last};
    for (int n = 0; n < kButtons; ++n) {
        if (m_buttons[n] != nullptr) {
            // SearchByName disables its button itself; the extra test keeps a frame that runs
            // during the search from enabling it again.
            m_buttons[n]->SetEnabled(enabled[n] && !(n == kSearch && m_searching != 0) ? 1 : 0);
        }
    }
    if (m_pageView != nullptr) {
        char text[32];
        if (m_total == 0) {
            FormatTextBounded(text, int(sizeof(text)), "%5d/%5d", 0, 0);
        } else {
            FormatTextBounded(text, int(sizeof(text)), "%5d/%5d", page + 1, last + 1);
        }
        m_pageView->SetValueText(text);
    }
    if (m_nameField != nullptr) {
        m_nameField->SetInputEnabled(pending == 0 ? 1 : 0);
    }
    if (m_driver != nullptr) {
        if (m_driver->m_button[1] != nullptr) {
            m_driver->m_button[1]->SetEnabled(pending == 0 && m_driver->HasPreviousScene() ? 1 : 0);
        }
        // Nothing of the frame acts while a page is on its way.
        if (m_driver->m_button[0] != nullptr) {
            m_driver->m_button[0]->SetEnabled(pending == 0 ? 1 : 0);
        }
        if (m_driver->m_helpButton != nullptr) {
            m_driver->m_helpButton->SetEnabled(pending == 0 ? 1 : 0);
        }
    }
}

void COnlineSceneRankingView::Redraw()
{
    DrawUpdateText();
    UpdateButtons();
}

void COnlineSceneRankingView::Animate(float seconds)
{
    // A call can start or end between frames, so the state is worked out anew each time.
    UpdateButtons();
    CView::Animate(seconds);
}

// Previous and next move the focus by 100 ranks and so aim at the same row of the neighbouring
// page: 237 goes to 137 or 337. On a failed load the old rows and focus stay.
void COnlineSceneRankingView::MovePage(int button)
{
    int32_t rank = 0;
    const int32_t lastRank = std::max(int32_t(m_total) - 1, 0);
    switch (button) {
    case kPrevious:
        // Held at the first rank: a focus of 50 goes to 0, not to -50.
        rank = s_focusRank > 100 ? s_focusRank - 100 : 0;
        break;
    case kNext:
        // Held to the last rank, so a short last page can still be reached: from 180 with a total
        // of 230, 280 becomes 229.
        rank = std::min(s_focusRank + 100, lastRank);
        break;
    case kFirst:
        rank = 0;
        break;
    case kLast:
        rank = lastRank;
        break;
    default:
        return;
    }
    if (LoadRankingPage(rank) == 0) {
        return;
    }
    CollectRows();
    if (m_list != nullptr) {
        m_list->SetItems(int(m_rowCount), m_items);
    } else if (m_rowCount > 0) {
        // There is no list yet if the view opened without rows. One made here has its sprites
        // attached by hand, which Open does not do for its own.
        MakeList();
        if (m_list != nullptr) {
            m_list->AttachSprites();
            m_list->SetVisible(1);
        }
    }
    UpdateButtons();
}

// Each search for the same name asks for the next hit and wraps round: with 3 hits the requests
// carry 0, 1, 2 and then 0 again. A changed name starts over at 0.
void COnlineSceneRankingView::SearchByName()
{
    // A search that comes in while one is still running is dropped, so m_hit moves on once per
    // reply.
    if (m_searching != 0) {
        return;
    }
    m_searching = 1;
    if (m_name[0] != '\0') {
        if (std::strncmp(m_name, m_lastName, sizeof(m_name)) != 0) {
            m_hit = 0;
            std::memcpy(m_lastName, m_name, sizeof(m_name));
        }
        uint8_t block[kRankingRequestBytes];
        ClearRankingRequest(block);
        SetRankingRequestByName(block, m_name, m_hit);
        if (m_buttons[kSearch] != nullptr) {
            m_buttons[kSearch]->SetEnabled(0);
        }
        // After a failed request m_hit has not moved, so the next try asks for the same hit. With
        // no hits the rows and the focus on screen stay as they are.
        if (RequestRanking(block) != 0) {
            DrawUpdateText();
            const int32_t hits = HeaderWord(3);
            if (hits == 0) {
                ShowNoHits();
            } else {
                m_hit = m_hit + 1 >= hits ? 0 : m_hit + 1;
                CNetRankingElement* table = Ranking();
                s_focusRank = (table != nullptr ? table->GetFirstRank() : 0) + HeaderWord(1);
                m_rowCount = uint32_t(std::max(table != nullptr ? table->GetCount() : 0, 0));
                m_total = uint32_t(HeaderWord(4));
                CollectRows();
                if (m_list != nullptr) {
                    m_list->SetItems(int(m_rowCount), m_items);
                    m_list->SetScrollValue(std::min(HeaderWord(1), kMaxFocusRow));
                }
            }
        }
        if (m_buttons[kSearch] != nullptr) {
            m_buttons[kSearch]->SetEnabled(1);
        }
    }
    m_searching = 0;
}

void COnlineSceneRankingView::OpenUserHome(int row)
{
    if (m_driver == nullptr || row < 0 || row >= int(m_rowCount)) {
        return;
    }
    const int32_t userId = UserIdOf(m_items[row]);
    // The player's own row, or one without a user id, goes back a scene and ends the loop. Any
    // other row pushes a home scene carrying that user id.
    if (userId == 0 || uint32_t(userId) == GetOwnNetUserId()) {
        m_driver->PopScene();
        EndModalLoop();
        return;
    }
    OnlineSceneEntry entry = MakeSceneEntry(kSceneHome);
    entry.words[kSceneEntryUserWord] = userId;
    m_driver->PushScene(entry);
    SetModalResult(1);
}

void COnlineSceneRankingView::OnEvent(ViewEvent& event)
{
    // Enter starts a search whichever control the event came from, before clicks are looked at.
    if (event.code == kEventKeyDown && event.id == kEnterKey) {
        SearchByName();
        return;
    }
    if (event.code != kEventClick) {
        return;
    }
    if (m_list != nullptr && m_list->TakesInput()) {
        for (int row = 0; row < int(m_rowCount); ++row) {
            if (m_items[row].selected != 0 && m_items[row].object != nullptr && m_items[row].enabled != 0) {
                // The list marks a clicked row in the item itself, so the mark is cleared here;
                // left set, the next click anywhere would open the same row again.
                m_items[row].selected = 0;
                OpenUserHome(row);
                return;
            }
        }
    }
    for (int n = 0; n < kButtons; ++n) {
        CQorvuNarButton* button = m_buttons[n];
        // A disabled button takes no click, so the states set by UpdateButtons also block paging
        // during a pending call.
        if (button == nullptr || !button->HasFlags(ViewFlags::kEnabled) || button->m_id != event.id) {
            continue;
        }
        if (n == kSearch) {
            SearchByName();
        } else {
            MovePage(n);
        }
        return;
    }
    if (m_nameField != nullptr && event.id == m_nameField->m_id && m_nameField->TakesInput()) {
        m_nameField->SetFocus();
    }
}

void COnlineSceneRankingView::OnDecide()
{
    if (m_driver != nullptr) {
        // This entry carries no user id, unlike the one OpenUserHome pushes.
        m_driver->PushScene(MakeSceneEntry(kSceneHome));
    }
    EndModalLoop();
    COnlineBaseView::OnDecide();
}

void COnlineSceneRankingView::OnBack()
{
    if (m_driver != nullptr) {
        m_driver->PopScene();
    }
    EndModalLoop();
    COnlineBaseView::OnBack();
}

void COnlineSceneRankingView::SetVisible(int flag)
{
    CView::SetVisible(flag);
    // The update text is not adopted by the container as the other widgets are, so showing,
    // attaching and detaching it are each passed on by hand.
    ShowSceneSprite(m_updateText, flag);
}

int COnlineSceneRankingView::AttachSprites()
{
    // The base attach runs even if the text failed, and the result is 0 if either of them did.
    const int ok = AttachSceneSprite(m_updateText);
    return CView::AttachSprites() != 0 ? ok : 0;
}

int COnlineSceneRankingView::DetachSprites()
{
    DetachSceneSprite(m_updateText);
    return CView::DetachSprites();
}
