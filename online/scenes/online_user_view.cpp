/*
 * Runs the home scene of an online user: profile, card count, deck and pull-down menus, with fewer
 * of them when the user is someone else. Open requests the data and builds the views; Redraw
 * decodes the raw record into m_values, which the drawing steps and the menus then use. Run puts
 * the fades, notices and modal loop around this and finishes with Close. Choosing another scene
 * does not open it here: an entry is pushed on the driver and the modal result is set, so that the
 * driver goes on from there.
 */
#include "online/scenes/online_user_view.h"

#include <algorithm>

#include "blit/surface.h"
#include "game/game.h"
#include "game/game_options.h"
#include "host/bytes.h"
#include "host/events.h"
#include "online/scenes/online_after_battle_view.h"
#include "online/scenes/online_guide.h"
#include "online/scenes/online_main_manager.h"
#include "online/scenes/online_ranking_view.h"
#include "online/scenes/online_user_deck_view.h"
#include "online/scenes/online_world_copy.h"
#include "online/scenes/qorvu_net.h"
#include "online/scenes/scene_parts.h"
#include "platform/err_log_file.h"
#include "platform/frame_step.h"
#include "platform/main_window.h"
#include "platform/text_format.h"
#include "ui/draw/button_images.h"
#include "ui/draw/draw_utils.h"
#include "ui/image/image_set_cache.h"
#include "ui/sprite/image_sprite.h"
#include "ui/sprite/screen_effect.h"
#include "ui/sprite/sprite_manager.h"
#include "ui/view/display_manager.h"
#include "ui/view/modal_loop.h"
#include "ui/view/view_event.h"
#include "ui/view/view_objects.h"
#include "ui/widget/image_button.h"
#include "ui/widget/message_window.h"
#include "ui/widget/net_card.h"
#include "ui/widget/param_view.h"
#include "ui/widget/pull_down.h"

namespace {

constexpr Size kSceneSize{1024, 428};
constexpr Rect kContainerRect{246, 46, 778, 324};
constexpr int kOwnHelpId = 399, kOtherHelpId = 512;
constexpr int kOwnTitle = 0, kOtherTitle = 1;
constexpr int kDecideKind = 6, kBackKind = 0;
constexpr int kMenuImageGroup = 362, kMenuImageSet = 80;
constexpr int kCoverFadeMs = 500;
constexpr int kPracticeGuideFlag = 1;
constexpr int kMsgHistoryLocked = 6260, kMsgRewardPending = 6268, kMsgRankingLocked = 6270;
constexpr int kMsgAskPractice = 6316, kMsgAnnounceFirst = 6327, kMsgAnnounceSecond = 6328;
constexpr int kGuideFirstEntry = 0, kGuidePractice = 1, kGuideAfterPractice = 2;
constexpr int kGaugeWidth = 276, kGaugeHeight = 24;
// The name field of the plate the home scene draws (the plate itself shortens its own copy).
constexpr int kHomeNameBytes = 32;

struct LabelRow {
    const char* text;
    Rect rect;
};
// Indexed by the label constants, so the order of the rows must match them. The rows for the own
// user and those for another one lie at nearly the same heights; ApplyShown shows one set at a
// time.
constexpr LabelRow kLabelRows[COnlineSceneUserView::kLabelCount] = {
    {"勢力名", {0, 0, 120, 36}}, {"行動力", {0, 64, 120, 36}}, {"編制", {0, 118, 120, 36}},
    {"勇名", {0, 69, 120, 36}},  {"編制", {0, 129, 120, 36}},
};
constexpr ParamViewStyle kLabelStyle{10, 100, 2, 0, 0, 0, 2};
constexpr ParamViewStyle kCardCountStyle{10, 80, 2, 110, 120, 1, 0};
constexpr Rect kCardCountRect{3, 353, 250, 36};
constexpr FieldPoint kCardCountShown{0, 353};
constexpr int32_t kLabelIdBase = 0x1000;

struct FrameRow {
    Rect rect;
    int set, first, last;
};
// Also indexed by constant. The gauge and its back share one rectangle, and so do the plates
// behind the action points and the fame, of which ApplyShown shows one.
constexpr FrameRow kFrameRows[COnlineSceneUserView::kFrameCount] = {
    {{116, 0, 660, 64}, 69, 726, 734},     {{116, 69, 660, 36}, 69, 726, 734}, {{123, 75, 276, 24}, 114, 1805, 1807},
    {{123, 75, 276, 24}, 113, 1802, 1804}, {{116, 69, 660, 36}, 69, 726, 734},
};
constexpr Rect kPortraitRect{11, 38, 224, 312};
constexpr Rect kTextRects[COnlineSceneUserView::kTextCount] = {
    {116, 0, 660, 64}, {116, 69, 660, 36}, {404, 69, 90, 36}};
constexpr const char* kMenuCaptions[COnlineSceneUserView::kMenuCount] = {"編制", "カード", "情報", "ランキング",
                                                                         "機能"};

constexpr const char* kCardMenuOwn[] = {"合成", "一覧", "名鑑", "勢力カード"};
// Runs parallel to kCardMenuOwn: the row chosen there picks the scene here, so a caption added or
// moved needs the same change in this table.
constexpr int32_t kCardMenuOwnScenes[] = {kSceneCompose, kSceneUserCardList, kSceneCollection, kSceneCustomize};
constexpr const char* kCardMenuOther[] = {"一覧"};
constexpr const char* kFunctionMenu[] = {"戦闘演習", "ヘルプ", "ゲーム終了"};

// The cast is unchecked, so the sprite must be an image sprite or derived from one. Null and a
// sprite without a surface are passed over.
void ClearSurfaceOf(CQorvuSprite* sprite)
{
    if (auto* image = static_cast<CImageSprite*>(sprite); image != nullptr && image->GetOwnSurface() != nullptr) {
        CQorvuSurface* s = image->GetOwnSurface();
        s->FillRect(Rect{0, 0, s->Width(), s->Height()}, 0, 0);
    }
}

// Text into a text sprite's area in the online look; right-aligned ends at the area's right edge.
void DrawHomeText(CFontSprite* sprite, const Rect& area, int alignment, const char* text)
{
    if (sprite == nullptr || sprite->GetOwnSurface() == nullptr) {
        return;
    }
    ClearSurfaceOf(sprite);
    CTextArea textArea(sprite->GetOwnSurface());
    ApplyTextStyle(0, &textArea);
    textArea.m_area = area;
    textArea.m_pen = TextPoint{area.x, area.y};
    if (alignment == 0) {
        textArea.DrawString(text);
    } else {
        textArea.DrawStringAligned(nullptr, alignment, text);
    }
}

void ReleaseParamView(ovgl::IMemoryAllocator* allocator, CParamView2*& view)
{
    if (view == nullptr) {
        return;
    }
    // Taken out of its parent first, so that the parent keeps no pointer to a deleted child.
    if (CView* parent = view->GetParentView()) {
        parent->RemoveChild(view);
    }
    view->ReleaseSprite();
    DeleteViewObject(allocator, view);
}

// Visibility and input are switched together, so a hidden view is not left taking clicks.
void ShowView(CView* view, int show)
{
    if (view != nullptr) {
        view->SetVisible(show);
        view->SetInputEnabled(show);
    }
}

CQorvuScreenEffect* CoverEffect()
{
    return OnlineCoverEffect();
}

} // namespace

// The name is not copied: out->name points into the record, so it is good only while the record
// is, and it follows later changes to those bytes. A null record leaves the defaults.
void ReadHomeUserValues(const uint8_t* record, int own, HomeUserValues* out)
{
    *out = HomeUserValues();
    if (record == nullptr) {
        return;
    }
    out->name = reinterpret_cast<const char*>(record);
    out->userId = host::ReadLE32(record + kNetUserIdOffset);
    out->cardsHeld = host::ReadLE16(record + kNetUserCardsHeld);
    out->cardBox = host::ReadLE16(record + kNetUserCardBox);
    out->fame = int32_t(host::ReadLE32(record + kNetUserFame));
    for (int i = 0; i < kHomeDeckSlots; ++i) {
        out->deck[i] = int32_t(host::ReadLE32(record + kNetUserDeck + 4 * i));
    }
    // For another user these fields keep their defaults, whatever the record holds there.
    if (own != 0) {
        out->actionPoints = host::ReadLE16(record + kNetUserActionPoints);
        out->maxActionPoints = host::ReadLE16(record + kNetUserMaxActionPoints);
        out->historyFlag = record[kNetUserHistoryFlag];
        out->rankingFlag = record[kNetUserRankingFlag];
        out->rewardFlag = record[kNetUserRewardFlag];
        out->announceFlag = record[kNetUserAnnounceFlag];
    }
}

// With 50 of 120 points the bar is 276 * 50 / 120 = 115 pixels wide; 150 of 120 would give 345 and
// is cut to 276. The product is taken in 64 bits, so large counts do not overflow.
int32_t HomeGaugeWidth(int32_t current, int32_t maximum)
{
    // A maximum of 0 counts as 1; the bar never runs past its back into the figures beside it.
    if (current <= 0) {
        return 0;
    }
    const int64_t width = int64_t(kGaugeWidth) * current / std::max(maximum, 1);
    return int32_t(std::min<int64_t>(width, kGaugeWidth));
}

// Adds up the cost and number of the cards, passing over empty slots (-1). A card without a cost
// in the master table ends the count at once, so the sums then cover just the cards before it.
HomeDeckCheck CheckHomeDeck(const int32_t (&deck)[kHomeDeckSlots])
{
    HomeDeckCheck check;
    for (int32_t n : deck) {
        if (n == -1) {
            continue;
        }
        const int cost = GetNetCardCost(n);
        if (cost < 0) {
            check.missingCard = 1;
            return check;
        }
        check.cost += cost;
        check.cards += 1;
    }
    return check;
}

// The cost is tested first, and 0 means the deck may be used. With a limit of 10, a deck costing
// 12 gets the over-cost message and one costing exactly 10 passes. missingCard is not looked at:
// ShowHomeDeck returns before this call when a card is missing.
int HomeDecideMessage(const HomeDeckCheck& check, int32_t costLimit)
{
    if (check.cost > costLimit) {
        return kMsgDeckOverCost;
    }
    return check.cards == 0 ? kMsgDeckEmpty : 0;
}

COnlineSceneUserView::COnlineSceneUserView() = default;

COnlineSceneUserView::~COnlineSceneUserView()
{
    // Covers a scene that was opened but destroyed without Run having reached its Close.
    Close();
}

// An entry without a user (0) means the own home, and so does the own id given outright. The
// result is exactly 0 or 1, which the bit arithmetic in ApplyShown relies on.
int COnlineSceneUserView::IsOwnUserView() const
{
    const int32_t user = m_entry.UserId();
    return user == 0 || uint32_t(user) == GetOwnNetUserId() ? 1 : 0;
}

// Own and other user have separate records. RequestUserData chooses by the same test, so the
// record read here is the one that was asked for.
const uint8_t* COnlineSceneUserView::Record() const
{
    return IsOwnUserView() != 0 ? GetNetUserBytes() : GetNetUser2Bytes();
}

int COnlineSceneUserView::RequestUserData()
{
    return IsOwnUserView() != 0 ? RpcGetUserData() : RpcGetUserData2(m_entry.UserId());
}

// A menu without its button answers -1, the same as no row for the callers.
int COnlineSceneUserView::ChooseMenuItem(int k, const char* const* texts, int count)
{
    return m_menu[k] != nullptr ? m_menu[k]->ChooseItem(texts, count) : -1;
}

int COnlineSceneUserView::ChooseMenuRecord(int k, const PullDownItem* items, int count)
{
    return m_menu[k] != nullptr ? m_menu[k]->ChooseItemFromRecords(items, count) : -1;
}

int COnlineSceneUserView::AskYesNoText(const char* text)
{
    return AskYesNo(text);
}

void COnlineSceneUserView::ShowMessageText(const char* text)
{
    ShowMessage(text, nullptr, 1, 0);
}

void COnlineSceneUserView::ShowGuideOnce(int topic)
{
    ShowOnlineGuideOnce(topic);
    // The practice question is asked once, whether or not its guide had lines to speak.
    if (topic == kGuidePractice) {
        GetGameOptions().SetDeckEditFlag(kPracticeGuideFlag);
    }
}

void COnlineSceneUserView::Open()
{
    // The container doubles as the mark of an open scene, so a second call builds nothing twice.
    if (m_container != nullptr) {
        return;
    }
    if (m_entry.SceneId() != kSceneHome) {
        EndModalLoop();
    } else if (RequestUserData() == 0) {
        AbortDriver();
    }
    PlaceCentred(kSceneSize, 1);
    m_container = MakeSceneContainer(this, kContainerRect);
    if (m_container == nullptr) {
        return;
    }
    CreateHomeSprites();
    CreateHomeLabelRows();
    CreateHomeDeckViews();
    CreateHomeMenuButtons();
    COnlineBaseView::Open();
    if (m_driver != nullptr) {
        const int own = IsOwnUserView();
        m_driver->SetDriverTitle(own != 0 ? kOwnTitle : kOtherTitle);
        SetHelpId(own != 0 ? kOwnHelpId : kOtherHelpId);
        m_driver->m_helpTopic = m_helpId;
        m_driver->SetDriverHelpButton(1);
        // Another user's home passes -1 in place of a decide button, and OnDecide also refuses to
        // go to the match menu from there.
        m_driver->SetDriverButtons(own != 0 ? kDecideKind : -1, kBackKind);
        // The decide button's state follows the deck, drawn before the buttons were set.
        ShowHomeDeck();
    }
}

void COnlineSceneUserView::CreateHomeSprites()
{
    ovgl::IMemoryAllocator* allocator = m_allocator;
    for (int n = 0; n < kFrameCount; ++n) {
        m_frames[n] = MakeScenePicture(allocator, kFrameRows[n].rect, m_priority + 1, m_container, BlitOp::Blend);
        // Hidden until the user's data is drawn; ApplyShown then picks the frames that suit the
        // user.
        ShowSceneSprite(m_frames[n], 0);
    }
    // The gauge itself is missing from this list because its width changes with the points:
    // DrawHomeProfile draws it each time.
    for (int n : {kFrameName, kFramePoints, kFrameFame, kFrameGaugeBack}) {
        const FrameRow& row = kFrameRows[n];
        DrawScenePictureFrame(m_frames[n], row.set, row.first, row.last, allocator);
    }
    m_portrait = MakeScenePicture(allocator, kPortraitRect, m_priority + 1, this, BlitOp::Blend);
    ShowSceneSprite(m_portrait, 0);
    for (int n = 0; n < kTextCount; ++n) {
        m_texts[n] = MakeSceneText(allocator, kTextRects[n], m_priority + 2, m_container);
    }
}

void COnlineSceneUserView::CreateHomeLabelRows()
{
    ovgl::IMemoryAllocator* allocator = m_allocator;
    for (int n = 0; n < kLabelCount; ++n) {
        m_labels[n] = NewViewObject<CParamView2>(allocator);
        // A label that could not be made stays null and is skipped here and by the later steps, so
        // the scene opens without it.
        if (m_labels[n] == nullptr) {
            continue;
        }
        m_labels[n]->Create(kLabelRows[n].rect, allocator, kLabelIdBase + n, m_priority + 1, kLabelStyle, m_container);
        m_labels[n]->SetLabelText(kLabelRows[n].text);
    }
    m_cardCount = NewViewObject<CParamView2>(allocator);
    if (m_cardCount != nullptr) {
        // Placed against the scene and not the container, like the portrait, so its position
        // counts from the scene's corner.
        m_cardCount->Create(kCardCountRect, allocator, kLabelIdBase, m_priority + 1, kCardCountStyle, this);
        m_cardCount->SetLabelText("カード");
    }
}

void COnlineSceneUserView::CreateHomeDeckViews()
{
    const int own = IsOwnUserView();
    for (int i = 0; i < kHomeDeckSlots; ++i) {
        auto* view = NewViewObject<COnlineSceneUserDeckView>(m_allocator);
        if (view == nullptr) {
            continue;
        }
        // Cards 90 wide stand 98 apart, leaving a gap of 8: slot 2 is at 124 + 196 = 320. Another
        // user's deck sits 11 pixels lower, in line with its own caption row.
        const Rect r{124 + 98 * i, own != 0 ? 121 : 132, 90, 128};
        view->Create(m_allocator, m_priority + 1, r, m_container);
        view->SetVisible(0);
        // Create has set the parent already; it is cleared so that AddChild starts from a view
        // without one.
        view->m_parent = nullptr;
        m_container->AddChild(view);
        m_deck[i] = view;
    }
}

void COnlineSceneUserView::CreateHomeMenuButtons()
{
    // The image sets are held and loaded just while the buttons take their pictures, and both
    // calls are undone after the loop.
    HoldImageSets6To9(1);
    LoadImageSet(kMenuImageSet);
    for (int k = 0; k < kMenuCount; ++k) {
        auto* button = NewViewObject<CPullDownButton>(m_allocator);
        if (button == nullptr) {
            continue;
        }
        // The id is k + 1, and OnEvent finds the menu again by comparing m_id. All the buttons are
        // made for either user; UpdateHomeMenuButtons decides which of them appear.
        button->Create(m_allocator, k + 1, m_priority + 4, this, Rect{240 + 130 * k, 5, 130, 36}, 1, 0);
        ApplyStrButtonImageSet(kMenuImageGroup, button);
        button->SetText(kMenuCaptions[k], nullptr, 2);
        button->m_parent = nullptr;
        AddChild(button);
        ShowView(button, 0);
        m_menu[k] = button;
    }
    ReleaseImageSet(kMenuImageSet);
    HoldImageSets6To9(0);
}

void COnlineSceneUserView::Run()
{
    Open();
    // An abort leaves before any fade, guide or message, but still through Close, since Open may
    // have built the views.
    if (m_driver != nullptr && m_driver->IsAborted() != 0) {
        Close();
        return;
    }
    const int32_t mode = m_driver != nullptr ? m_driver->GetMode() : kEnterFirst;
    if (mode == kEnterFirst) {
        // The cover is lifted only if it is still up, and before the guide, which would otherwise
        // speak beneath it.
        if (CQorvuScreenEffect* cover = CoverEffect(); cover != nullptr && cover->m_level > 0) {
            cover->End(kCoverFadeMs, 1);
            if (!WaitForScreenEffect(kOnlineCoverEffect, false, kCoverFadeMs)) {
                host::PostQuitMessage(0); // the home's loop leaves at once
            }
        }
        ShowGuideOnce(kGuideFirstEntry);
    } else if (mode == kEnterAfterPractice) {
        ShowGuideOnce(kGuideAfterPractice);
    }
    // The flags come from m_values, so the record must have been decoded by this point. They are
    // meaningful for the own user alone.
    if (IsOwnUserView() != 0 && m_values.rewardFlag != 0) {
        m_rewardPending = 1;
        ShowMessageText(SceneMessageText(kMsgRewardPending));
    }
    // A modeless scene skips the driver's frame, the notices and the loop, and goes straight to
    // Close.
    if (IsModeless() == 0) {
        ShowDriverFrame(1);
        if (IsOwnUserView() != 0) {
            if (m_driver != nullptr) {
                m_driver->ShowOnlineNotices(0);
            }
            if (m_values.announceFlag != 0) {
                ShowMessageText(SceneMessageText(kMsgAnnounceFirst));
                ShowMessageText(SceneMessageText(kMsgAnnounceSecond));
            }
        }
        const int32_t result = RunModalLoop(1);
        // Pushing a scene or asking for the practice battle sets the result to 1, so those ways
        // out get no fade.
        if (result == -1 && IsOwnUserView() != 0) {
            // Leaving the own home fades to black before the scene goes.
            if (CQorvuScreenEffect* cover = CoverEffect()) {
                cover->Begin(kCoverFadeMs, 0xFFFFFFFFu, 255, 0);
                if (!WaitForScreenEffect(kOnlineCoverEffect, true, kCoverFadeMs)) {
                    host::PostQuitMessage(0);
                }
            }
        }
        ShowDriverFrame(0);
        FrameStepKeepingQuit(); // a quit that ended the loop goes on outward
    }
    Close();
}

void COnlineSceneUserView::Close()
{
    // Without a container nothing was built, so closing an unopened scene does nothing.
    if (m_container == nullptr) {
        return;
    }
    COnlineBaseView::Close();
    ovgl::IMemoryAllocator* allocator = m_allocator;
    for (CPullDownButton*& button : m_menu) {
        if (button != nullptr) {
            // Buttons and deck views leave their parents' child lists before they are deleted, so
            // no list keeps a dead pointer.
            RemoveChild(button);
            button->ReleaseSprite();
            DeleteViewObject(allocator, button);
        }
    }
    for (COnlineSceneUserDeckView*& view : m_deck) {
        if (view != nullptr) {
            m_container->RemoveChild(view);
            view->ReleaseSprite();
            DeleteViewObject(allocator, view);
        }
    }
    for (CParamView2*& label : m_labels) {
        ReleaseParamView(allocator, label);
    }
    ReleaseParamView(allocator, m_cardCount);
    for (CFontSprite*& text : m_texts) {
        FreeSceneText(allocator, text);
    }
    for (CImageSprite*& frame : m_frames) {
        FreeScenePicture(allocator, frame);
    }
    FreeScenePicture(allocator, m_portrait);
    // The container goes after the deck views, labels, texts and frames, since it is their parent
    // and RemoveChild is still called on it above.
    DestroySceneContainer(this, m_container);
    COnlineBaseView::ReleaseSprite();
}

void COnlineSceneUserView::Redraw()
{
    // Decoding comes first: the four steps below draw from m_values and would otherwise show the
    // previous state of the record.
    ReadHomeUserValues(Record(), IsOwnUserView(), &m_values);
    DrawHomeProfile();
    ShowHomeCardCount();
    ShowHomeDeck();
    UpdateHomeMenuButtons();
}

void COnlineSceneUserView::DrawHomeProfile()
{
    const int own = IsOwnUserView();
    if (m_portrait != nullptr && m_portrait->GetOwnSurface() != nullptr) {
        // Cleared even when there is no record, so that the portrait of an earlier drawing does
        // not stay.
        ClearSurfaceOf(m_portrait);
        NetUserPlateData plate;
        ReadNetUserPlate(Record(), &plate);
        if (Record() != nullptr) {
            DrawNetUserPlate(m_portrait->GetOwnSurface(), &plate);
        }
        m_portrait->SetVisible(1);
    }
    // The name is cut at the plate's name field.
    char name[kHomeNameBytes + 1] = {};
    // The buffer is one byte longer than the field and starts zeroed, so a name filling all 32
    // bytes is still terminated.
    for (int n = 0; n < kHomeNameBytes && m_values.name[n] != 0; ++n) {
        name[n] = m_values.name[n];
    }
    DrawHomeText(m_texts[kTextName], Rect{10, 8, 640, 44}, 0, name);
    char text[32];
    if (own != 0) {
        const FrameRow& gauge = kFrameRows[kFrameGauge];
        DrawScenePictureFrame(m_frames[kFrameGauge], gauge.set, gauge.first, gauge.last, m_allocator);
        if (CImageSprite* sprite = m_frames[kFrameGauge]) {
            const int32_t w = HomeGaugeWidth(m_values.actionPoints, m_values.maxActionPoints);
            // The sprite and its source rectangle shrink together, so the bar is cut off at its
            // right end and not squeezed: at 115 pixels it shows the left 115 of the picture.
            sprite->Resize(Size{w, kGaugeHeight});
            sprite->SetSourceRect(Rect{0, 0, w, kGaugeHeight});
        }
        FormatTextBounded(text, int(sizeof(text)), "%d/%d", m_values.actionPoints, m_values.maxActionPoints);
        DrawHomeText(m_texts[kTextPoints], Rect{0, 8, 90, 20}, 1, text);
        // ApplyShown shows the text sprites as a group, so the one not used for this user has to
        // be emptied.
        ClearSurfaceOf(m_texts[kTextFame]);
    } else {
        FormatTextBounded(text, int(sizeof(text)), "%d", m_values.fame);
        DrawHomeText(m_texts[kTextFame], Rect{10, 8, 640, 20}, 0, text);
        ClearSurfaceOf(m_texts[kTextPoints]);
    }
    ApplyShown(1);
}

// Each element's visibility for the user shown: hidden ones stay hidden when the scene is shown again.
void COnlineSceneUserView::ApplyShown(int flag)
{
    const int own = IsOwnUserView();
    const int on = flag != 0 ? 1 : 0;
    ShowSceneSprite(m_frames[kFrameName], on);
    // Both values are 0 or 1, so the bitwise and shows a frame only when the scene is shown and
    // the user fits; 1 - own turns the test round for the fame plate.
    ShowSceneSprite(m_frames[kFramePoints], on & own);
    ShowSceneSprite(m_frames[kFrameGaugeBack], on & own);
    ShowSceneSprite(m_frames[kFrameGauge], on & own);
    ShowSceneSprite(m_frames[kFrameFame], on & (1 - own));
    ShowSceneSprite(m_portrait, on);
    ShowSceneSprites(m_texts, on);
    for (int n = 0; n < kLabelCount; ++n) {
        // The name label belongs to both sets; points and fame, and the two deck captions, exclude
        // each other.
        const bool forOwn = n == kLabelName || n == kLabelPoints || n == kLabelDeckOwn;
        const bool forOther = n == kLabelName || n == kLabelFame || n == kLabelDeckOther;
        ShowView(m_labels[n], on != 0 && (own != 0 ? forOwn : forOther) ? 1 : 0);
    }
    ShowView(m_cardCount, on);
}

void COnlineSceneUserView::ShowHomeCardCount()
{
    char text[32];
    FormatTextBounded(text, int(sizeof(text)), "%d/%d枚", m_values.cardsHeld, m_values.cardBox);
    if (m_cardCount != nullptr) {
        m_cardCount->SetValueText(text);
        // Created at x 3, the row is brought to x 0 with the first count drawn.
        m_cardCount->Move(kCardCountShown);
    }
    ApplyShown(1);
}

void COnlineSceneUserView::ShowHomeDeck()
{
    const int own = IsOwnUserView();
    for (int i = 0; i < kHomeDeckSlots; ++i) {
        COnlineSceneUserDeckView* view = m_deck[i];
        const int32_t n = m_values.deck[i];
        // An empty slot also loses its input. SetCard is not called for it, so hiding is left to
        // this branch.
        if (view != nullptr && n == -1) {
            view->SetVisible(0);
            view->SetInputEnabled(0);
        } else if (view != nullptr) {
            view->SetCard(n);
            view->SetInputEnabled(1);
        }
        // The own deck stops at a card without its master entry: the slots after it and the
        // decide button keep their state.
        if (own != 0 && n != -1 && GetNetCardCost(n) < 0) {
            return;
        }
    }
    // The decide button is judged for the own deck alone, and only once a driver is there to hold
    // it; Open calls this again after setting the buttons.
    if (own == 0 || m_driver == nullptr) {
        return;
    }
    const HomeDeckCheck check = CheckHomeDeck(m_values.deck);
    const uint8_t* config = GetNetConfigBytes();
    // The cost limit is the first 32-bit value of the configuration. Without a configuration it is
    // 0, so a deck with any cost is refused as too expensive.
    const int32_t limit = config != nullptr ? int32_t(host::ReadLE32(config)) : 0;
    const int message = HomeDecideMessage(check, limit);
    if (CQorvuNarButton* decide = m_driver->m_button[0]) {
        decide->SetEnabled(message == 0 ? 1 : 0);
        // The second text carries the reason for a refusal; with a usable deck both are emptied,
        // so an old reason does not stay on the button.
        decide->SetNarrations("", message != 0 ? SceneMessageText(message) : "");
        decide->Refresh();
    }
}

void COnlineSceneUserView::UpdateHomeMenuButtons()
{
    const int own = IsOwnUserView();
    for (int k = 0; k < kMenuCount; ++k) {
        CPullDownButton* button = m_menu[k];
        if (button == nullptr) {
            continue;
        }
        if (own != 0) {
            button->Move(FieldPoint{240 + 130 * k, 5});
            ShowView(button, 1);
        } else if (k == kMenuCards || k == kMenuInfo) {
            // Another user has just two menus, and they move up to the left end: cards goes from
            // 370 to 240 and information from 500 to 370.
            button->Move(FieldPoint{240 + 130 * (k - kMenuCards), 5});
            ShowView(button, 1);
        } else {
            ShowView(button, 0);
        }
    }
    if (m_driver != nullptr) {
        // The decide button, m_button[0], is left out here because its state belongs to
        // ShowHomeDeck.
        for (CView* button :
             {static_cast<CView*>(m_driver->m_button[1]), static_cast<CView*>(m_driver->m_helpButton)}) {
            if (button != nullptr) {
                button->SetEnabled(1);
            }
        }
    }
}

void COnlineSceneUserView::SetVisible(int flag)
{
    // The base class goes first; the parts are then set one by one, since showing the scene must
    // not bring up empty slots or elements meant for the other kind of user.
    CView::SetVisible(flag);
    for (COnlineSceneUserDeckView* view : m_deck) {
        if (view != nullptr) {
            view->SetVisible(flag != 0 && view->m_card != -1 ? 1 : 0);
        }
    }
    ApplyShown(flag);
    if (flag != 0) {
        // Showing goes through the update, which knows the menus allowed for this user; hiding
        // needs no such choice.
        UpdateHomeMenuButtons();
    } else {
        for (CPullDownButton* button : m_menu) {
            ShowView(button, 0);
        }
    }
}

int COnlineSceneUserView::AttachSprites()
{
    int ok = CView::AttachSprites();
    // Each group is attached even if an earlier one failed, and a single failure makes the result
    // 0.
    ok = AttachSceneSprites(m_frames) != 0 ? ok : 0;
    ok = AttachSceneSprite(m_portrait) != 0 ? ok : 0;
    ok = AttachSceneSprites(m_texts) != 0 ? ok : 0;
    return ok;
}

int COnlineSceneUserView::DetachSprites()
{
    // Taken off in the reverse order of attaching, with the base view last.
    DetachSceneSprites(m_texts);
    DetachSceneSprite(m_portrait);
    DetachSceneSprites(m_frames);
    return CView::DetachSprites();
}

void COnlineSceneUserView::OnEvent(ViewEvent& event)
{
    if (event.code == kEventClick) {
        for (int k = 0; k < kMenuCount; ++k) {
            if (m_menu[k] != nullptr && m_menu[k]->m_id == event.id) {
                // A click on a menu button ends here; other events go on to the base class.
                OpenHomeMenu(k);
                return;
            }
        }
    }
    COnlineBaseView::OnEvent(event);
}

// Hands the next scene to the driver and sets the modal result afterwards, so the entry is in
// place when the loop ends. Without a driver nothing happens and the scene stays open.
void COnlineSceneUserView::PushEntry(int32_t sceneId, int withUser)
{
    if (m_driver == nullptr) {
        return;
    }
    OnlineSceneEntry entry = MakeSceneEntry(sceneId);
    if (withUser != 0) {
        const int32_t user = m_entry.UserId();
        // The entry gets a real id: on the home of user 1234 it is 1234, and on the own home,
        // where the word may be 0, the own id is filled in.
        entry.words[kSceneEntryUserWord] = user != 0 ? user : int32_t(GetOwnNetUserId());
    }
    if (sceneId == kSceneDeckEdit) {
        entry.words[kSceneEntryDeckFlagWord] = 1;
    }
    m_driver->PushScene(entry);
    SetModalResult(1);
}

void COnlineSceneUserView::OpenHomeMenu(int k)
{
    const int own = IsOwnUserView();
    // The same rule by which UpdateHomeMenuButtons hides the other menus, kept here as well for
    // the action itself.
    if (own == 0 && k != kMenuCards && k != kMenuInfo) {
        return;
    }
    switch (k) {
    case kMenuDeck:
        PushEntry(kSceneDeckEdit, 0);
        return;
    case kMenuCards: {
        if (own == 0) {
            if (ChooseMenuItem(k, kCardMenuOther, 1) == 0) {
                PushEntry(kSceneUserCardList, 1);
            }
            return;
        }
        const int row = ChooseMenuItem(k, kCardMenuOwn, int(std::size(kCardMenuOwn)));
        // Closing the menu without a choice gives a negative row, which fails the first test.
        if (row >= 0 && row < int(std::size(kCardMenuOwnScenes))) {
            const int32_t scene = kCardMenuOwnScenes[row];
            // The card list is the one scene of this menu that is opened for a particular user;
            // the others get no user id.
            PushEntry(scene, scene == kSceneUserCardList ? 1 : 0);
        }
        return;
    }
    case kMenuInfo: {
        PullDownItem items[3];
        items[0].text = "戦績";
        if (own == 0) {
            // Passing a count of 1 offers another user's battle record only; the two rows after it
            // are not filled in yet.
            if (ChooseMenuRecord(k, items, 1) == 0) {
                PushEntry(kSceneDetailRecord, 1);
            }
            return;
        }
        items[1].text = "対戦履歴";
        items[1].enabled = m_values.historyFlag != 0 ? 1 : 0;
        FormatTextBounded(items[1].disabledNarration, int(sizeof(items[1].disabledNarration)), "%s",
                          SceneMessageText(kMsgHistoryLocked));
        items[2].text = "秘策";
        const int row = ChooseMenuRecord(k, items, 3);
        if (row == 0) {
            PushEntry(kSceneDetailRecord, 1);
        } else if (row == 1 && items[1].enabled != 0) {
            PushEntry(kSceneMatchHistory, 0);
        } else if (row == 2) {
            PushEntry(kSceneSecretPlanList, 0);
        }
        return;
    }
    case kMenuRanking: {
        // The ranking opens at the own entry again, not where it was last left.
        ResetRankingPosition();
        PullDownItem item;
        item.text = "勢力";
        item.enabled = m_values.rankingFlag != 0 ? 1 : 0;
        FormatTextBounded(item.disabledNarration, int(sizeof(item.disabledNarration)), "%s",
                          SceneMessageText(kMsgRankingLocked));
        if (ChooseMenuRecord(k, &item, 1) == 0 && item.enabled != 0 && m_driver != nullptr) {
            OnlineSceneEntry entry = MakeSceneEntry(kSceneRanking);
            // The user word is passed on as it is, so on the own home it can stay 0, unlike in
            // PushEntry.
            entry.words[kSceneEntryUserWord] = m_entry.UserId();
            m_driver->PushScene(entry);
            SetModalResult(1);
        }
        return;
    }
    case kMenuFunctions: {
        const int row = ChooseMenuItem(k, kFunctionMenu, int(std::size(kFunctionMenu)));
        if (row == 0) {
            // Practice is no scene of its own: nothing is pushed, and the request is left in
            // m_practiceRequested before the loop ends.
            m_practiceRequested = 1;
            ShowGuideOnce(kGuidePractice);
            SetModalResult(1);
        } else if (row == 1) {
            PushEntry(kSceneHelp, 0);
        } else if (row == 2) {
            if (host::WindowHandle w = GetMainWindow()) {
                // Posts the same system command as the window's close box. The scene does not end
                // here; closing starts when the message is handled.
                host::PostMessage(w, WM_SYSCOMMAND, SC_CLOSE, 0);
            }
        }
        return;
    }
    default:
        return;
    }
}

void COnlineSceneUserView::OnDecide()
{
    // Until the practice question has been answered, pressing decide asks it and does nothing
    // else. Yes leaves for the practice battle, with ShowGuideOnce setting the flag; no sets the
    // flag here, so the next press goes on to the match menu.
    if (GetGameOptions().IsDeckEditFlagSet(kPracticeGuideFlag) == 0) {
        if (AskYesNoText(SceneMessageText(kMsgAskPractice)) != 0) {
            m_practiceRequested = 1;
            ShowGuideOnce(kGuidePractice);
            SetModalResult(1);
        } else {
            GetGameOptions().SetDeckEditFlag(kPracticeGuideFlag);
        }
        return;
    }
    if (IsOwnUserView() == 0 || m_driver == nullptr) {
        return;
    }
    m_driver->PushScene(MakeSceneEntry(kSceneMatchMenu));
    SetModalResult(1);
    COnlineBaseView::OnDecide();
}

void COnlineSceneUserView::OnBack()
{
    // The menus lose their input first, so no further choice can push a scene while this one is
    // being left.
    for (CPullDownButton* button : m_menu) {
        if (button != nullptr) {
            button->SetInputEnabled(0);
        }
    }
    if (m_driver != nullptr) {
        // The scene is popped before the loop ends, so the driver's stack is already right when
        // Run returns.
        m_driver->PopScene();
    }
    EndModalLoop();
    COnlineBaseView::OnBack();
}
