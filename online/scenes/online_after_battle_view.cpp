/*
 * Shows the outcome of a battle for two sides, the player's own as side 0 and the opponent as side
 * 1, with pictures, user plates and rows of figures. Open creates a container, hangs picture and
 * text sprites on it, draws the values into the row surfaces, and only then opens the base view.
 * The figures come from m_summary and the plates from the online store, read once while building,
 * so both must be filled before Open. Close frees the sprites first and the container last,
 * because it is their parent.
 */
#include "online/scenes/online_after_battle_view.h"

#include "blit/surface.h"
#include "host/bytes.h"
#include "online/scenes/online_user_store.h"
#include "online/scenes/online_world_copy.h"
#include "online/scenes/qorvu_net.h"
#include "platform/text_format.h"
#include "ui/draw/draw_utils.h"
#include "ui/image/image_set_cache.h"
#include "ui/sprite/image_sprite.h"
#include "ui/sprite/sprite_manager.h"
#include "ui/text/text_area.h"
#include "ui/view/view_objects.h"
#include "ui/widget/image_button.h"
#include "ui/widget/net_card.h"

namespace {

constexpr Size kViewSize{1024, 388};
constexpr Rect kContainerRect{-80, 0, 1184, 388};
// The container begins 80 left of the view and is 80 wider on both sides (1184 = 1024 + 2 * 80).
// Sprites add this shift to their view coordinates: the own banner at x 45 is placed at 125 in the
// container and so appears at 45 again.
constexpr int kContainerShift = 80;
constexpr int kHelpId = 506;
constexpr int kTitle = 16;
constexpr int kResultSets[2] = {125, 109};
constexpr int kGaugeLeft = 2471, kGaugeRight = 2477, kGaugeSide = 160;
constexpr int kBoxSet = 69, kBoxFirst = 726, kBoxLast = 734;
constexpr int kPlanCount = 20;
constexpr uint32_t kPartsPriority = 255;

// Own banner, result picture, plate; then the opponent's (view coordinates).
constexpr Rect kPictureRects[6] = {{45, 18, 68, 36},  {113, 10, 96, 52}, {22, 65, 224, 312},
                                   {801, 18, 68, 36}, {869, 10, 96, 52}, {778, 65, 224, 312}};
// The first four rows compare both sides; the fifth is the box for the time.
constexpr Rect kRowRects[5] = {
    {252, 140, 520, 36}, {252, 170, 520, 36}, {252, 200, 520, 36}, {252, 230, 520, 36}, {397, 295, 230, 36}};
constexpr Rect kLabelRects[5] = {
    {472, 148, 80, 20}, {472, 178, 80, 20}, {472, 208, 80, 20}, {472, 238, 80, 20}, {447, 303, 80, 20}};
constexpr Rect kOwnValueRects[5] = {
    {296, 148, 150, 20}, {376, 178, 70, 20}, {416, 208, 30, 20}, {346, 238, 100, 20}, {547, 303, 30, 20}};
// One entry fewer than the own values, since the time row has no opponent's value.
constexpr Rect kOtherValueRects[4] = {{578, 148, 150, 20}, {578, 178, 70, 20}, {578, 208, 30, 20}, {578, 238, 100, 20}};
constexpr const char* kLabels[5] = {"残り兵力", "予備兵", "残り武将", "使用秘策", "残り時間"};
constexpr char kNoPlan[] = "－";

CImageSprite* MakePictureSprite(ovgl::IMemoryAllocator* allocator, const Rect& r, uint32_t priority, CView* parent)
{
    CImageSprite* sprite = NewViewObject<CImageSprite>(allocator);
    if (sprite != nullptr &&
        sprite->Create(allocator, FieldPoint{r.x + kContainerShift, r.y}, priority, Size{r.w, r.h}, parent, 1) == 0) {
        DeleteViewObject(allocator, sprite);
    }
    return sprite;
}

// The text of r (view coordinates) drawn into the row text surface whose rectangle is row.
void DrawInRow(CQorvuSurface* surface, const Rect& row, const Rect& r, int alignment, const char* text)
{
    // Empty text is a normal case: FormatRowValue leaves it when a row has nothing to show.
    if (surface == nullptr || text == nullptr || text[0] == '\0') {
        return;
    }
    CTextArea area(surface);
    ApplyTextStyle(0, &area);
    // Moves the rectangle from view coordinates into the row's surface: the first own value at
    // (296, 148) in the row at (252, 140) is drawn at (44, 8).
    area.m_area = Rect{r.x - row.x, r.y - row.y, r.w, r.h};
    area.DrawStringAligned(nullptr, alignment, text);
}

const char* PlanName(int32_t plan)
{
    // Plans 0 to 19 have names. A number outside that range, or a plan whose name is missing,
    // shows as the dash.
    if (plan < 0 || plan >= kPlanCount) {
        return kNoPlan;
    }
    const char* name = GetSecretPlanName(plan);
    return name != nullptr ? name : kNoPlan;
}

} // namespace

bool GetOnlineUserPlateData(int player, NetUserPlateData* out)
{
    // A nonzero player selects the record that BuildPictures uses as the player's own; zero
    // selects the second one. A first byte of 0 marks an empty record, and then out is left
    // untouched.
    const uint8_t* record = player != 0 ? GetNetUserBytes() : GetNetUser2Bytes();
    if (record == nullptr || record[0] == 0) {
        return false;
    }
    ReadNetUserPlate(record, out);
    return true;
}

COnlineAfterBattleView::COnlineAfterBattleView()
{
    m_helpId = kHelpId;
}

COnlineAfterBattleView::~COnlineAfterBattleView()
{
    Close();
}

int COnlineAfterBattleView::ResultPicture(int side) const
{
    // With neither flag set, both sides show the draw picture. Otherwise each side goes by its own
    // flag and not by the opposite of the other's.
    if (m_summary.ownWon == 0 && m_summary.otherWon == 0) {
        return kDrawPicture;
    }
    const int32_t won = side == 0 ? m_summary.ownWon : m_summary.otherWon;
    return won != 0 ? kWonPicture : kLostPicture;
}

void COnlineAfterBattleView::FormatRowValue(int row, int side, char* out, int size) const
{
    // Cleared first, so an unknown row, or row 5 for the opponent, gives an empty string. The
    // buffer must have room for at least one byte.
    out[0] = '\0';
    const AfterBattleSummary& s = m_summary;
    const bool own = side == 0;
    // Rows count from 1 here, while the rectangle and label arrays count from 0.
    switch (row) {
    case 1:
        // Remaining over starting strength: 1200 left of 5000 reads "1200/5000".
        FormatTextBounded(out, size, "%d/%d", own ? s.ownTroopsLeft : s.otherTroopsLeft,
                          own ? s.ownTroopsStart : s.otherTroopsStart);
        break;
    case 2:
        FormatTextBounded(out, size, "%d", own ? s.ownReserveLeft : s.otherReserveLeft);
        break;
    case 3:
        FormatTextBounded(out, size, "%d/%d", own ? s.ownOfficersLeft : s.otherOfficersLeft,
                          own ? s.ownOfficers : s.otherOfficers);
        break;
    case 4:
        FormatTextBounded(out, size, "%s", PlanName(own ? s.ownSecretPlan : s.otherSecretPlan));
        break;
    case 5:
        if (own) {
            FormatTextBounded(out, size, "%d", s.timeLeft);
        }
        break;
    default:
        break;
    }
}

void COnlineAfterBattleView::Open()
{
    // An existing container means the view is already built; building again would lose the
    // pointers to the old parts.
    if (m_container != nullptr) {
        return;
    }
    PlaceCentred(kViewSize, 1);
    ovgl::IMemoryAllocator* allocator = m_allocator;
    m_container = NewViewObject<CView>(allocator);
    if (m_container != nullptr) {
        m_container->m_allocator = allocator;
        m_container->m_priority = m_priority;
        m_container->m_id = 0;
        m_container->SetParent(this);
        m_container->Place(kContainerRect);
        AddChild(m_container);
    }
    // The order matters: pictures and rows take m_container as their parent, and DrawTexts writes
    // into surfaces that BuildRows creates.
    BuildPictures();
    BuildRows();
    DrawTexts();
    COnlineBaseView::Open();
    // Without a driver the view still opens; only the title and the buttons are left out.
    if (m_driver != nullptr) {
        m_driver->SetDriverTitle(kTitle);
        m_driver->SetDriverHelpButton(1);
        if (m_history != 0) {
            m_driver->SetDriverButtons(-1, 0);
        } else {
            m_driver->SetDriverButtons(1, -1);
        }
        if (m_driver->m_helpButton != nullptr) {
            m_driver->m_helpButton->SetEnabled(1);
        }
    }
}

void COnlineAfterBattleView::BuildPictures()
{
    // Loaded just for the drawing below. The sprites keep the pixels on their own surfaces, so the
    // sets are released again at the end.
    for (int set : kResultSets) {
        LoadImageSet(set);
    }
    OnlineUserStore* store = GetQorvuNet().Store();
    for (int side = 0; side < 2; ++side) {
        const uint32_t priorities[3] = {m_priority + kPartsPriority, m_priority + kPartsPriority, m_priority + 1};
        for (int k = 0; k < 3; ++k) {
            // Three pictures a side, in the order of kPictureRects: the opponent's plate is 1 * 3
            // + 2 = 5.
            const int n = side * 3 + k;
            m_pictures[n] = MakePictureSprite(m_allocator, kPictureRects[n], priorities[k], m_container);
        }
        CImageSprite* banner = m_pictures[side * 3];
        CImageSprite* result = m_pictures[side * 3 + 1];
        CImageSprite* plate = m_pictures[side * 3 + 2];
        if (banner != nullptr) {
            BlitImageToRect(Rect{0, 0, kPictureRects[side * 3].w, kPictureRects[side * 3].h},
                            side == 0 ? kOwnBanner : kOtherBanner, banner->GetOwnSurface(), BlitOp::BlendMaxAlpha,
                            BlitFilter::None);
        }
        if (result != nullptr) {
            BlitImageToRect(Rect{0, 0, kPictureRects[side * 3 + 1].w, kPictureRects[side * 3 + 1].h},
                            ResultPicture(side), result->GetOwnSurface(), BlitOp::BlendMaxAlpha, BlitFilter::None);
        }
        // Without a store the plates stay blank, but banners and results are still drawn.
        if (plate != nullptr && store != nullptr) {
            const uint8_t* record = nullptr;
            if (m_history != 0) {
                const uint8_t* self = GetNetUserBytes();
                const uint32_t ownId = self != nullptr ? host::ReadLE32(self + 160) : 0;
                // A stored battle lists its two users in a fixed order, so the player may be
                // either one. If the first user's ID is 7 and the player's is 9, own becomes 1:
                // side 0 then takes record 1 and side 1 takes record 0.
                const int own = uint32_t(GetHistoryFirstUserId(store->historyDetail)) == ownId ? 0 : 1;
                record = GetHistorySidePlate(side == 0 ? own : 1 - own, store->historyDetail);
            } else {
                // The match-end data is asked for by side directly, with no swap.
                record = GetMatchEndSide(side, store->matchEnd);
            }
            NetUserPlateData user;
            ReadNetUserPlate(record, &user);
            if (record != nullptr && record[0] != 0) {
                DrawNetUserPlate(plate->GetOwnSurface(), &user);
            }
        }
    }
    for (int k = 1; k >= 0; --k) {
        ReleaseImageSet(kResultSets[k]);
    }
}

void COnlineAfterBattleView::BuildRows()
{
    ovgl::IMemoryAllocator* allocator = m_allocator;
    for (int n = 0; n < kTextSprites; ++n) {
        // Sprites 0 to 3 carry the gauges, 4 the framed box, and those from 5 on are left blank
        // for text. The latter reuse the row rectangles: sprite 7 lies over row rectangle 2.
        const Rect& r = kRowRects[n < 5 ? n : n - 5];
        CFontSprite* text = NewViewObject<CFontSprite>(allocator);
        if (text != nullptr && text->Create(allocator, FieldPoint{r.x + kContainerShift, r.y},
                                            m_priority + kPartsPriority, Size{r.w, r.h}, m_container) == 0) {
            DeleteViewObject(allocator, text);
        }
        m_texts[n] = text;
        if (text == nullptr) {
            continue;
        }
        CQorvuSurface* surface = text->GetOwnSurface();
        if (n < 4) {
            DrawTwoSidedGauge(kGaugeLeft, kGaugeRight, &surface, Rect{0, 0, r.w, r.h}, kGaugeSide, kGaugeSide, 1);
        } else if (n == 4) {
            // Only this one sprite needs the set, so it is loaded and released around the single
            // drawing.
            LoadImageSet(kBoxSet);
            DrawImageFrame(kBoxFirst, kBoxLast, &surface, Rect{0, 0, r.w, r.h}, 0, allocator, BlitOp::Blend);
            ReleaseImageSet(kBoxSet);
        }
    }
}

void COnlineAfterBattleView::DrawTexts()
{
    char value[64];
    for (int row = 1; row <= 4; ++row) {
        // Row 1 writes into sprite 5, which covers the gauge in sprite 0. If the sprite is
        // missing, the surface is null and DrawInRow skips it.
        CFontSprite* text = m_texts[4 + row];
        CQorvuSurface* surface = text != nullptr ? text->GetOwnSurface() : nullptr;
        const Rect& band = kRowRects[row - 1];
        FormatRowValue(row, 0, value, int(sizeof(value)));
        DrawInRow(surface, band, kOwnValueRects[row - 1], 1, value);
        // The buffer is reused, so the own value has to be drawn before this call overwrites it.
        FormatRowValue(row, 1, value, int(sizeof(value)));
        DrawInRow(surface, band, kOtherValueRects[row - 1], 0, value);
        DrawInRow(surface, band, kLabelRects[row - 1], 2, kLabels[row - 1]);
    }
    // The time row has only the own value; it is drawn on the framed box.
    if (m_texts[4] != nullptr) {
        FormatRowValue(5, 0, value, int(sizeof(value)));
        DrawInRow(m_texts[4]->GetOwnSurface(), kRowRects[4], kOwnValueRects[4], 1, value);
        DrawInRow(m_texts[4]->GetOwnSurface(), kRowRects[4], kLabelRects[4], 2, kLabels[4]);
    }
}

void COnlineAfterBattleView::Close()
{
    // Nothing built means nothing to undo, so closing a view that was never opened does not reach
    // the base class.
    if (m_container == nullptr && m_pictures[0] == nullptr && m_texts[0] == nullptr) {
        return;
    }
    // The base view is closed while the sprites still exist; they are freed only afterwards.
    COnlineBaseView::Close();
    ovgl::IMemoryAllocator* allocator = m_allocator;
    for (CImageSprite*& sprite : m_pictures) {
        if (sprite != nullptr) {
            sprite->Release();
            DeleteViewObject(allocator, sprite);
        }
    }
    for (CFontSprite*& sprite : m_texts) {
        if (sprite != nullptr) {
            sprite->Release();
            DeleteViewObject(allocator, sprite);
        }
    }
    // Comes after the sprites, which were created with the container as their parent. It is taken
    // out of the child list before it is deleted, so the view keeps no pointer to it.
    if (m_container != nullptr) {
        RemoveChild(m_container);
        m_container->ReleaseSprite();
        DeleteViewObject(allocator, m_container);
    }
    COnlineBaseView::ReleaseSprite();
}

int COnlineAfterBattleView::AttachSprites()
{
    int ok = CView::AttachSprites();
    for (CImageSprite* sprite : m_pictures) {
        // Sprites that already have a manager are passed over, which makes a repeated call
        // harmless. A failed add makes the result 0 without stopping the rest.
        if (sprite != nullptr && sprite->GetManager() == nullptr && AddSpriteToTopScreen(sprite) == 0) {
            ok = 0;
        }
    }
    for (CFontSprite* sprite : m_texts) {
        if (sprite != nullptr && sprite->GetManager() == nullptr && AddSpriteToTopScreen(sprite) == 0) {
            ok = 0;
        }
    }
    return ok;
}

int COnlineAfterBattleView::DetachSprites()
{
    // Runs in the reverse order of attaching: texts, pictures, then the view's own sprite. The
    // sprites are not freed here and can be attached again.
    for (CFontSprite* sprite : m_texts) {
        if (sprite != nullptr && sprite->GetManager() != nullptr) {
            sprite->GetManager()->RemoveSprite(sprite);
        }
    }
    for (CImageSprite* sprite : m_pictures) {
        if (sprite != nullptr && sprite->GetManager() != nullptr) {
            sprite->GetManager()->RemoveSprite(sprite);
        }
    }
    return CView::DetachSprites();
}

void COnlineAfterBattleView::SetVisible(int flag)
{
    // The picture and text sprites are added to the top screen one by one, so the flag is handed
    // to each of them as well as to the view.
    for (CImageSprite* sprite : m_pictures) {
        if (sprite != nullptr) {
            sprite->SetVisible(flag);
        }
    }
    for (CFontSprite* sprite : m_texts) {
        if (sprite != nullptr) {
            sprite->SetVisible(flag);
        }
    }
    CView::SetVisible(flag);
}
