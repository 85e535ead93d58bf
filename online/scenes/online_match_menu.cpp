/*
 * Runs the menu that offers a match against a user or against the computer, and leaves the pick in
 * m_choice. The small readers at the top take points, text and card count from a byte block in the
 * user store and the cost from the configuration bytes, and turn missing data into 0 or an empty
 * text. Open builds the views inside one container, Redraw fills them from those readers, and
 * Close takes them down again. A click on an enabled button stores the choice and sets modal
 * result 1; going back ends the loop without touching the choice.
 */
#include "online/scenes/online_match_menu.h"

#include "host/bytes.h"
#include "online/scenes/online_main_manager.h"
#include "online/scenes/online_user_store.h"
#include "online/scenes/online_world_copy.h"
#include "online/scenes/qorvu_net.h"
#include "online/scenes/scene_parts.h"
#include "platform/err_log_file.h"
#include "platform/text_format.h"
#include "ui/draw/button_images.h"
#include "ui/draw/draw_utils.h"
#include "ui/image/image_set_cache.h"
#include "ui/sprite/image_sprite.h"
#include "ui/view/modal_loop.h"
#include "ui/view/view_event.h"
#include "ui/view/view_objects.h"
#include "ui/widget/image_button.h"
#include "ui/widget/message_window.h"
#include "ui/widget/param_view.h"

namespace {

constexpr Size kMenuSize{1024, 428};
constexpr int kHelpId = 507;
constexpr int kTitle = 14;
constexpr int kMsgCardBoxFull = 6185, kMsgNoActionPoints = 6257;

// Frames, bar, gauge background and gauge: rectangle, image set, first and last image.
struct PictureRow {
    Rect rect;
    int set, first, last;
};
constexpr PictureRow kPictureRows[COnlineMatchMenu::kPictures] = {
    {{202, 12, 620, 252}, 69, 726, 734},     {{295, 322, 160, 36}, 69, 726, 734},
    {{569, 322, 160, 36}, 69, 726, 734},     {{260, 368, 504, 44}, 70, 735, 743},
    {{387, 378, 276, 402}, 114, 1805, 1807}, {{387, 378, 276, 402}, 113, 1802, 1804},
};
// Row 5 shares its rectangle with the gauge background in row 4. The 276 by 402 size there matches
// kGaugeWidth and kGaugeHeight, which Redraw uses as the full extent, so the three must change
// together.
constexpr int kGaugePicture = 5;
// In the order Redraw fills them: menu text, cost of the user match, cost of the computer match,
// points as current/maximum. The first three lie inside the frames of picture rows 0 to 2.
constexpr Rect kTextRects[COnlineMatchMenu::kTexts] = {
    {212, 22, 600, 232}, {305, 330, 140, 20}, {579, 330, 140, 20}, {668, 380, 90, 20}};
constexpr Rect kLabelRect{264, 372, 120, 36};
constexpr ParamViewStyle kLabelStyle{10, 100, 2, 0, 0, 0, 2};
constexpr Rect kButtonRects[COnlineMatchMenu::kButtons] = {{283, 257, 184, 80}, {557, 257, 184, 80}};
constexpr int kButtonGroups[COnlineMatchMenu::kButtons] = {1602, 1606};
constexpr char kCostFormat[] = "消費行動力%4d";
constexpr char kPointsFormat[] = "%d/%d";
constexpr char kPointsLabel[] = "行動力";

// The match-menu block: current and maximum action points, the menu text, the officer cards held.
constexpr int kMenuPoints = 0, kMenuMaxPoints = 2, kMenuText = 4, kMenuCardsHeld = 517;
// The text starts at byte 4, and 4 + 513 = 517 is where the count of held cards begins, so a
// longer read would run into that count.
constexpr int kMenuTextBytes = 513;
constexpr int kConfigUserMatchCost = 4;
constexpr int kUserCardBox = 166;

// Null when there is no store. The pointer leads into the store itself, so callers see its present
// bytes and must not free it.
const uint8_t* MatchMenuBlock()
{
    OnlineUserStore* store = GetQorvuNet().Store();
    return store != nullptr ? store->matchMenu : nullptr;
}

} // namespace

int32_t GetMatchMenuActionPoints()
{
    const uint8_t* block = MatchMenuBlock();
    return block != nullptr ? host::ReadLE16(block + kMenuPoints) : 0;
}

int32_t GetMatchMenuMaxActionPoints()
{
    const uint8_t* block = MatchMenuBlock();
    return block != nullptr ? host::ReadLE16(block + kMenuMaxPoints) : 0;
}

const char* GetMatchMenuText()
{
    // One static buffer serves every call: the next call overwrites the text returned before. The
    // extra byte leaves room for the terminator when the field is filled to its end.
    static char text[kMenuTextBytes + 1];
    text[0] = '\0';
    if (const uint8_t* block = MatchMenuBlock()) {
        // The service's text may fill its field: it is cut there rather than read beyond.
        int n = 0;
        while (n < kMenuTextBytes && block[kMenuText + n] != 0) {
            text[n] = char(block[kMenuText + n]);
            ++n;
        }
        text[n] = '\0';
    }
    return text;
}

int32_t GetUserMatchCost()
{
    // Without a configuration the cost is 0, which CanAffordUserMatch then finds payable, even
    // with 0 points (0 <= 0).
    const uint8_t* config = GetNetConfigBytes();
    return config != nullptr ? int32_t(host::ReadLE32(config + kConfigUserMatchCost)) : 0;
}

// Missing data counts as not full, so OnEvent then asks no question.
int IsOfficerCardBoxFull()
{
    OnlineUserStore* store = GetQorvuNet().Store();
    if (store == nullptr) {
        LogLine("Bushou card full check failed. (Error No: 0)\n");
        return 0;
    }
    const uint8_t* user = GetNetUserBytes();
    if (user == nullptr) {
        LogLine("Bushou card full check failed. (Error No: 1)\n");
        return 0;
    }
    const unsigned held = host::ReadLE16(store->matchMenu + kMenuCardsHeld);
    const unsigned capacity = host::ReadLE16(user + kUserCardBox);
    // Equal counts as full: 100 cards held in a box of 100 gives 1, 99 gives 0.
    return held >= capacity ? 1 : 0;
}

int CanAffordUserMatch()
{
    return GetUserMatchCost() <= GetMatchMenuActionPoints() ? 1 : 0;
}

int32_t MatchMenuGaugeWidth(int32_t current, int32_t maximum)
{
    if (maximum <= 0) {
        return 0;
    }
    // Multiplies before dividing to keep the fraction, in 64 bits so that large points cannot
    // overflow: 50 of 120 gives 276 * 50 / 120 = 115. Points above the maximum are cut to 276 and
    // negative ones to 0.
    const int64_t w = int64_t(COnlineMatchMenu::kGaugeWidth) * current / maximum;
    return int32_t(w < 0 ? 0 : w > COnlineMatchMenu::kGaugeWidth ? COnlineMatchMenu::kGaugeWidth : w);
}

COnlineMatchMenu::COnlineMatchMenu()
{
    SetHelpId(kHelpId);
}

COnlineMatchMenu::~COnlineMatchMenu()
{
    // Does nothing when the menu was closed before, as Close returns at once without a container.
    Close();
}

int COnlineMatchMenu::AskYesNoText(const char* text)
{
    return AskYesNo(text);
}

void COnlineMatchMenu::Open()
{
    // The container marks the menu as open; a second Open would otherwise build a second set of
    // views over the pointers to the first.
    if (m_container != nullptr) {
        return;
    }
    PlaceCentred(kMenuSize, 1);
    CView* content = m_driver != nullptr ? m_driver->m_content : nullptr;
    // The container covers the driver's content view, or the menu's own 1024 by 428 when there is
    // none.
    const Rect whole{0, 0, content != nullptr ? content->GetRect().w : kMenuSize.w,
                     content != nullptr ? content->GetRect().h : kMenuSize.h};
    m_container = MakeSceneContainer(this, whole);
    if (m_container == nullptr) {
        return;
    }
    ovgl::IMemoryAllocator* allocator = m_allocator;
    for (int n = 0; n < kPictures; ++n) {
        m_pictures[n] = MakeScenePicture(allocator, kPictureRows[n].rect, m_priority + 1, m_container, BlitOp::Blend);
        if (m_pictures[n] == nullptr) {
            return;
        }
    }
    for (int n = 0; n < kTexts; ++n) {
        m_texts[n] = MakeSceneText(allocator, kTextRects[n], m_priority + 2, m_container);
        if (m_texts[n] == nullptr) {
            return;
        }
    }
    m_label = NewViewObject<CParamView2>(allocator);
    if (m_label == nullptr) {
        return;
    }
    m_label->Create(kLabelRect, allocator, 0, m_priority + 2, kLabelStyle, m_container);
    m_label->SetLabelText(kPointsLabel);
    // Taken before the buttons get their images. Close gives the hold back only after the buttons
    // are deleted.
    HoldImageSets6To9(1);
    for (int n = 0; n < kButtons; ++n) {
        CQorvuNarButton* button = NewViewObject<CQorvuNarButton>(allocator);
        if (button == nullptr) {
            break;
        }
        PlaceView(button, allocator, ButtonId(n), m_priority + 1, m_container, kButtonRects[n]);
        ApplyButtonImageSet(kButtonGroups[n], button);
        button->m_parent = nullptr;
        m_container->AddChild(button);
        button->SetVisible(1);
        m_buttons[n] = button;
    }
    COnlineBaseView::Open();
    if (m_driver != nullptr) {
        m_driver->SetDriverTitle(kTitle);
        m_driver->SetDriverHelpButton(1);
        m_driver->ShowDriverHelp(1);
        m_driver->SetDriverButtons(-1, 0);
        for (CView* button :
             {static_cast<CView*>(m_driver->m_button[1]), static_cast<CView*>(m_driver->m_helpButton)}) {
            if (button != nullptr) {
                button->SetEnabled(1);
            }
        }
    }
    // Reset here so that a menu opened again does not report the choice of the time before.
    m_choice = kChoiceNone;
}

void COnlineMatchMenu::Close()
{
    if (m_container == nullptr) {
        return;
    }
    COnlineBaseView::Close();
    ovgl::IMemoryAllocator* allocator = m_allocator;
    // Children leave the container before they are deleted, and the container itself goes after
    // the label, texts and pictures, so it never holds a deleted button.
    for (CQorvuNarButton*& button : m_buttons) {
        if (button != nullptr) {
            m_container->RemoveChild(button);
            button->ReleaseSprite();
            DeleteViewObject(allocator, button);
        }
    }
    HoldImageSets6To9(0);
    if (m_label != nullptr) {
        if (m_label->m_parent == m_container) {
            m_container->RemoveChild(m_label);
        }
        m_label->ReleaseSprite();
        DeleteViewObject(allocator, m_label);
    }
    for (CFontSprite*& text : m_texts) {
        FreeSceneText(allocator, text);
    }
    for (CImageSprite*& picture : m_pictures) {
        FreeScenePicture(allocator, picture);
    }
    DestroySceneContainer(this, m_container);
    COnlineBaseView::ReleaseSprite();
}

void COnlineMatchMenu::Redraw()
{
    const int afford = CanAffordUserMatch();
    for (int n = 0; n < kButtons; ++n) {
        CQorvuNarButton* button = m_buttons[n];
        if (button == nullptr) {
            continue;
        }
        button->SetVisible(1);
        button->SetInputEnabled(1);
        // Only the user match depends on the points; the computer match stays open to a player who
        // has none left.
        const int enabled = n == 0 ? afford : 1;
        button->SetEnabled(enabled);
        if (n == 0) {
            // Set on each redraw in both cases, so the message about missing points goes away once
            // the match can be paid.
            button->SetNarrations("", enabled != 0 ? "" : SceneMessageText(kMsgNoActionPoints));
        }
        button->Refresh();
    }
    if (m_driver != nullptr && m_driver->m_button[1] != nullptr) {
        m_driver->m_button[1]->SetEnabled(1);
    }
    for (int n = 0; n < kPictures; ++n) {
        const PictureRow& row = kPictureRows[n];
        DrawScenePictureFrame(m_pictures[n], row.set, row.first, row.last, m_allocator);
        if (m_pictures[n] != nullptr) {
            m_pictures[n]->SetVisible(1);
        }
    }
    const int32_t current = GetMatchMenuActionPoints();
    const int32_t maximum = GetMatchMenuMaxActionPoints();
    if (CImageSprite* gauge = m_pictures[kGaugePicture]) {
        // The sprite and its source rectangle shrink together, so the gauge is cut off at the
        // right and not squeezed: 60 of 120 points shows the left 138 of 276 pixels. An empty
        // gauge gets height 0 as well.
        const int32_t w = MatchMenuGaugeWidth(current, maximum);
        const int32_t h = w > 0 ? kGaugeHeight : 0;
        gauge->Resize(Size{w, h});
        gauge->SetSourceRect(Rect{0, 0, w, h});
    }
    // Reused for the three formatted texts, so a string must be drawn before the next one is
    // formatted.
    char text[32];
    DrawSceneText(m_texts[0], 0, GetMatchMenuText());
    FormatTextBounded(text, int(sizeof(text)), kCostFormat, GetUserMatchCost());
    DrawSceneText(m_texts[1], 2, text);
    FormatTextBounded(text, int(sizeof(text)), kCostFormat, 0);
    DrawSceneText(m_texts[2], 2, text);
    FormatTextBounded(text, int(sizeof(text)), kPointsFormat, current, maximum);
    DrawSceneText(m_texts[3], 1, text);
    ShowSceneSprites(m_texts, 1);
}

void COnlineMatchMenu::OnEvent(ViewEvent& event)
{
    if (event.code != kEventClick) {
        COnlineBaseView::OnEvent(event);
        return;
    }
    for (int n = 0; n < kButtons; ++n) {
        CQorvuNarButton* button = m_buttons[n];
        // A disabled button is passed over even when its id matches, so a user match that cannot
        // be paid is not chosen by a click.
        if (button == nullptr || !button->HasFlags(ViewFlags::kEnabled) || button->m_id != event.id) {
            continue;
        }
        // Asked before the choice is stored: answering no leaves the menu open with m_choice
        // unchanged. The computer match never asks.
        if (n == 0 && IsOfficerCardBoxFull() == 1 && AskYesNoText(SceneMessageText(kMsgCardBoxFull)) == 0) {
            return;
        }
        m_choice = n == 0 ? kChoiceUserMatch : kChoiceCpuMatch;
        SetModalResult(1);
        return;
    }
}

void COnlineMatchMenu::OnBack()
{
    // m_choice is left alone here, so a caller that finds kChoiceNone knows the menu was left
    // without a pick.
    if (m_driver != nullptr) {
        m_driver->PopScene();
    }
    EndModalLoop();
    COnlineBaseView::OnBack();
}

void COnlineMatchMenu::OnDecide()
{
    // Deciding acts as going back and picks no match. The qualified name calls this class's OnBack
    // even where a derived class overrides it.
    COnlineMatchMenu::OnBack();
    COnlineBaseView::OnDecide();
}

void COnlineMatchMenu::SetVisible(int flag)
{
    for (CQorvuNarButton* button : m_buttons) {
        if (button != nullptr) {
            button->SetVisible(flag);
            // Hidden buttons must not take input either, so both switches follow the same flag.
            button->SetInputEnabled(flag);
        }
    }
    ShowSceneSprites(m_pictures, flag);
    ShowSceneSprites(m_texts, flag);
    if (m_label != nullptr) {
        m_label->SetVisible(flag);
    }
}

int COnlineMatchMenu::AttachSprites()
{
    // A failed attach does not stop the ones after it; the result is 0 when one of the three
    // fails.
    int ok = AttachSceneSprites(m_pictures);
    if (AttachSceneSprites(m_texts) == 0) {
        ok = 0;
    }
    return CView::AttachSprites() != 0 ? ok : 0;
}

int COnlineMatchMenu::DetachSprites()
{
    // Goes in the reverse order of AttachSprites for the two sprite groups.
    DetachSceneSprites(m_texts);
    DetachSceneSprites(m_pictures);
    return CView::DetachSprites();
}
