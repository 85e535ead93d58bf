/*
 * Builds and animates the startup menu: entry buttons, background layers, side and corner pieces,
 * preview panels and the new-game collage. Create makes the parts and sets the end points of most
 * slides. SetState picks a transition, puts the parts in its opening pose and starts the fades and
 * slides, which Animate then advances; GetState answers -1 until the transition has ended. An
 * m_state of -1 means the menu is idle, and clicks, the hover frame and new previews need that
 * state. Parts may be null after a failed allocation, so helpers and loops test for it.
 * ReleaseSprite frees what Create made.
 */
#include "frontend/startup/startup_anime_view.h"

#include <algorithm>

#include "blit/surface.h"
#include "frontend/startup/startup_base_dialog.h"
#include "frontend/startup/startup_layout.h"
#include "ovgl/system.h"
#include "ui/draw/button_images.h"
#include "ui/draw/draw_utils.h"
#include "ui/image/image_set_cache.h"
#include "ui/sprite/image_sprite.h"
#include "ui/sprite/sprite_manager.h"
#include "ui/view/view_objects.h"
#include "ui/widget/image_button.h"

namespace {

constexpr int kFadeMs = 250;
constexpr int kReturnFadeMs = 200;
constexpr int kBottomBandPicture = 328;
constexpr int kHighlightImage = 1220;
constexpr int kEntryPlateImage = 1276;
constexpr int kQuitGroup = 1239;
// These are offsets added to the priority passed to Create. The page layer sits one step below the
// menu layer, so the two full-area layers have a fixed order.
constexpr uint32_t kEntryPriority = 0x2050, kMenuLayerPriority = 0x2050, kPageLayerPriority = 0x204F;
// Side pieces add their index to kSidePriority, so the ten of them span 0x60 to 0x69 and keep
// clear of the corners, which start at 0x70. The collage pieces take 0x30 to 0x33 in the same way.
constexpr uint32_t kHighlightPriority = 0x2080, kSidePriority = 0x60, kCornerPriority = 0x70, kPanelPriority = 0x30;
constexpr uint32_t kEdgeBarOverParent = 0x1004F, kEdgeBarOwn = 0x10050;
constexpr uint32_t kOpaqueBlack = 0xFF000000u;

// Entry n: its button's image group, its narration.
struct EntryLook {
    int imageGroup;
    const char* narration;
};
// The order is shared with kStartupEntryStates and kStartupEntryPanels, which are indexed by the
// same entry number. Moving a row here without moving theirs would pair a button with another
// entry's state and preview.
constexpr EntryLook kEntryLooks[CStartupAnimeView::kEntryCount] = {
    {1243, "保存したゲームを読み込んで続けます"}, {1227, "シナリオと勢力を選んで始めます"},
    {1231, "ほかの君主と腕を競います"},           {1223, "新しい武将を作り、顔を編集します"},
    {1235, "実績や設定、連動企画を開きます"},     {1239, "ゲームを終了します"},
};

struct Piece {
    int picture, row;
};
// The index of a piece also selects its column in kSideA and kSideB, so the three tables must be
// reordered together.
constexpr Piece kSidePieces[CStartupAnimeView::kSideCount] = {
    {311, kLayoutSideRow5},  {312, kLayoutSideRow6}, {313, kLayoutSideRow7},  {314, kLayoutSideRow8},
    {329, kLayoutSideRow2},  {315, kLayoutSideRow9}, {316, kLayoutSideRow10}, {317, kLayoutSideRow11},
    {318, kLayoutSideRow12}, {330, kLayoutSideRow3},
};
constexpr Piece kCornerPieces[CStartupAnimeView::kCornerCount] = {
    {319, kLayoutCorner0}, {320, kLayoutCorner1}, {321, kLayoutCorner2}, {322, kLayoutCorner3}};
constexpr Piece kNewGamePieces[CStartupAnimeView::kPieceCount] = {
    {334, kLayoutCollage0}, {335, kLayoutCollage1}, {336, kLayoutCollage2}, {337, kLayoutCollage3}};

// Panels 0..4: picture, row, filter (panel 1 is the new-game collage).
struct PanelPicture {
    int picture, row;
    BlitFilter filter;
};
constexpr PanelPicture kPanelPictures[5] = {
    {346, kLayoutWidePanel, BlitFilter::Nearest},    {0, 0, BlitFilter::Bilinear},
    {338, kLayoutCentrePanel, BlitFilter::Bilinear}, {343, kLayoutWidePanel, BlitFilter::Nearest},
    {345, kLayoutCentrePanel, BlitFilter::Nearest},
};
constexpr int kPanelCount = 5;

// clang-format off
// The ends of the slides by size class (small, medium, large), without the design area's origin.
constexpr FieldPoint kSideA[3][CStartupAnimeView::kSideCount] = {
    {{-94, -54}, {0, -54}, {128, -54}, {128, 96}, {0, 506}, {1280, -54}, {1152, -54}, {573, -54}, {1026, 96}, {1056, 506}},
    {{-117, -67}, {0, -67}, {160, -67}, {160, 120}, {0, 633}, {1600, -67}, {1440, -67}, {716, -67}, {1283, 120}, {1320, 633}},
    {{-140, -80}, {0, -80}, {192, -80}, {192, 144}, {0, 760}, {1920, -80}, {1728, -80}, {860, -80}, {1540, 144}, {1584, 760}},
};
// Side B is the second stop, further out than side A: in the small class piece 0 moves on from x
// -94 to -160, and piece 4 sinks from y 506 to 686.
constexpr FieldPoint kSideB[3][CStartupAnimeView::kSideCount] = {
    {{-160, -54}, {-67, -54}, {61, -54}, {61, 96}, {0, 686}, {1346, -54}, {1218, -54}, {640, -54}, {1093, 96}, {1056, 686}},
    {{-200, -67}, {-84, -67}, {76, -67}, {76, 120}, {0, 858}, {1683, -67}, {1523, -67}, {800, -67}, {1366, 120}, {1320, 858}},
    {{-240, -80}, {-100, -80}, {92, -80}, {92, 144}, {0, 1030}, {2020, -80}, {1828, -80}, {960, -80}, {1640, 144}, {1584, 1030}},
};
constexpr FieldPoint kCornerOff[3][CStartupAnimeView::kCornerCount] = {
    {{-1048, -403}, {-715, 49}, {1680, -1}, {1680, 97}},
    {{-1130, 0}, {-714, 62}, {1920, 0}, {1920, 123}},
    {{-1612, -604}, {-1112, 75}, {2560, 0}, {2560, 148}},
};
// Target rectangles of the collage once spread into four quarters. Left and right overlap
// slightly: in the small class the left ones end at 65 + 577 = 642 while the right ones start at
// 640, so no gap opens at the seam.
constexpr Rect kQuarters[3][CStartupAnimeView::kPieceCount] = {
    {{65, 74, 577, 188}, {640, 74, 576, 188}, {65, 261, 577, 369}, {640, 261, 576, 369}},
    {{81, 93, 721, 234}, {800, 93, 720, 234}, {81, 326, 721, 461}, {800, 326, 720, 461}},
    {{98, 112, 864, 280}, {960, 112, 864, 280}, {98, 392, 864, 552}, {960, 392, 864, 552}},
};
// clang-format on

Rect DesignArea()
{
    // Computed from the current screen size on each call. Slides keep the points they got at Init,
    // so after a change of screen size they hold the old origin until they are initialised again.
    return CalcStartupScreenArea(ScreenWidth(), ScreenHeight());
}

// Turns a point of the tables above into a screen position. With the design area at x 160, an x of
// -94 becomes 66.
FieldPoint Placed(const FieldPoint& p)
{
    const Rect area = DesignArea();
    return FieldPoint{p.x + area.x, p.y + area.y};
}

// The layout lookup is called with 1 where a sprite is placed on the screen and with 0 where a
// rectangle is used inside a surface or just for its size. Mixing them up would shift the part by
// the area's origin.
FieldPoint RowPoint(int row)
{
    const Rect r = PickStartupLayoutRow(row, 1);
    return FieldPoint{r.x, r.y};
}

void Show(CImageSprite* sprite, int flag)
{
    if (sprite != nullptr) {
        sprite->SetVisible(flag);
    }
}

void Alpha(CImageSprite* sprite, int alpha)
{
    if (sprite != nullptr) {
        // The clamp has to come before the cast: 256 would otherwise wrap to 0 and -1 to 255,
        // making a part vanish or flash.
        sprite->SetAlpha(uint8_t(std::clamp(alpha, 0, 255)));
    }
}

void MoveTo(CImageSprite* sprite, const FieldPoint& p)
{
    if (sprite != nullptr) {
        sprite->Move(p);
    }
}

void Follow(CImageSprite* sprite, const CStartupAnimePointManager& tween)
{
    MoveTo(sprite, FieldPoint{tween.m_curX, tween.m_curY});
}

// A picture painted at full size into a sprite that has its row's size.
void PaintWhole(CImageSprite* sprite, ovgl::IMemoryAllocator* allocator, int picture, int row)
{
    if (sprite == nullptr) {
        return;
    }
    // The sprite's surface has its own origin, so the picture goes to (0, 0) and the row gives
    // just the width and height.
    const Rect r = PickStartupLayoutRow(row, 0);
    PaintStartupPictureAt(sprite->GetOwnSurface(), allocator, picture, Rect{0, 0, r.w, r.h},
                          GetStartupLayoutPictureSize(row), BlitFilter::Bilinear);
}

CImageSprite* MakeRowSprite(ovgl::IMemoryAllocator* allocator, int row, uint32_t priority, CField* parent)
{
    return MakeStartupSprite(allocator, PickStartupLayoutRow(row, 1), priority, parent);
}

void DrawImageInto(CImageSprite* sprite, int image, const Rect& at, BlitFilter filter, BlitOp op)
{
    Rect source{0, 0, 0, 0};
    CQorvuSurface* sheet = FindImageRect(image, &source);
    // An image that yields no sheet leaves the sprite's surface as it was.
    if (sprite != nullptr && sheet != nullptr) {
        BlitRectAlpha(at, source, sprite->GetOwnSurface(), sheet, 255, filter, op);
    }
}

} // namespace

CStartupAnimeView::CStartupAnimeView()
{
    // Init takes the end value before the start value: this fade climbs from 0 to 255, while the
    // ones below fall from 255 to 0. The point slides follow the same order, target first.
    m_fadeIn.Init(kFadeMs, 255, 0);
    for (CStartupAnimeManager* fade : {&m_menuFade, &m_forceFade, &m_registrationFade, &m_forceAfterRegistrationFade,
                                       &m_settingsFade, &m_leaveFade}) {
        fade->Init(kFadeMs, 0, 255);
    }
}

CStartupAnimeView::~CStartupAnimeView()
{
    // Virtual calls made in a destructor resolve to this class anyway; the qualified name makes
    // that plain. After an earlier release the call returns at once.
    CStartupAnimeView::ReleaseSprite();
}

void CStartupAnimeView::Create(ovgl::IMemoryAllocator* allocator, int32_t id, uint32_t priority, const Rect& rect,
                               CView* parent)
{
    // The fallback matters beyond allocation: ReleaseSprite takes a null m_partsAllocator to mean
    // that there is nothing to free.
    m_partsAllocator = allocator != nullptr ? allocator : ovgl::GetRootAllocator();
    m_allocator = m_partsAllocator;
    m_id = id;
    m_priority = priority;
    SetParent(parent);
    Place(rect);
    const int k = GetStartupSizeClass();
    const Rect area = DesignArea();

    const Rect button0 = PickStartupLayoutRow(kLayoutEntryButton, 1);
    // The pitch is the distance between two layout rows. With the first button at x 100 and the
    // next at 240 it is 140, so the third button lands at 100 + 2 * 140 = 380.
    const int buttonPitch = PickStartupLayoutRow(kLayoutEntryButtonNext, 1).x - button0.x;
    // Counts the buttons really made, so a failed allocation leaves no gap in the row or in the
    // ids.
    int placed = 0;
    for (int n = 0; n < kEntryCount; ++n) {
        CQorvuNarButton* button = NewViewObject<CQorvuNarButton>(m_partsAllocator);
        if (button == nullptr) {
            continue;
        }
        PlaceView(button, m_partsAllocator, m_id + kFirstEntryCode + placed, priority + kEntryPriority, this,
                  Rect{button0.x + placed * buttonPitch, button0.y, button0.w, button0.h});
        // The entries overlap at their clear edges: only their opaque pixels take the mouse.
        button->m_flags |= ViewFlags::kAlphaHitTest;
        // The quit entry's images are therefore 1239, 1241 and 1242, which the group helper used
        // for the other entries is not asked to work out.
        if (kEntryLooks[n].imageGroup == kQuitGroup) {
            // Image 1240 is the event window's banner: the quit entry's hover and down looks follow it.
            SetButtonStateImages(button, kQuitGroup, kQuitGroup + 2, kQuitGroup + 3, kQuitGroup + 3, kQuitGroup,
                                 kQuitGroup);
        } else {
            ApplyButtonImageSet(kEntryLooks[n].imageGroup, button);
        }
        button->SetNarrations(kEntryLooks[n].narration, nullptr);
        if (button->m_sprite != nullptr) {
            button->m_sprite->m_desc.filter = int32_t(BlitFilter::Bilinear); // the medallions are drawn smaller
        }
        m_entryButton[n] = button;
        ++placed;
    }

    const Rect whole{0, 0, area.w, area.h};
    m_menuLayer = MakeStartupSprite(m_partsAllocator, area, priority + kMenuLayerPriority, this);
    m_pageLayer = MakeStartupSprite(m_partsAllocator, area, priority + kPageLayerPriority, this);
    // Both layers carry the bottom band, but the entry plates are drawn on the menu layer alone.
    // When the menu layer fades out, the plates go and the band stays on the page layer beneath.
    for (CImageSprite* layer : {m_menuLayer, m_pageLayer}) {
        if (layer != nullptr) {
            layer->GetOwnSurface()->Clear();
            PaintStartupPicture(layer->GetOwnSurface(), m_partsAllocator, kBottomBandPicture, kLayoutBottomBand);
        }
    }
    if (m_menuLayer != nullptr) {
        const Rect plate = PickStartupLayoutRow(kLayoutEntryPlate, 0);
        const int platePitch = PickStartupLayoutRow(kLayoutEntryPlateNext, 0).x - plate.x;
        for (int n = 0; n < kEntryCount; ++n) {
            DrawImageInto(m_menuLayer, kEntryPlateImage, Rect{plate.x + n * platePitch, plate.y, plate.w, plate.h},
                          BlitFilter::None, BlitOp::Blend);
        }
    }

    m_highlightFrame = MakeRowSprite(m_partsAllocator, kLayoutHighlight, priority + kHighlightPriority, this);
    // The frame is drawn once and starts hidden; MoveHighlightFrame later moves and shows this one
    // sprite for whichever entry is hovered.
    if (m_highlightFrame != nullptr) {
        const Rect r = PickStartupLayoutRow(kLayoutHighlight, 0);
        DrawImageInto(m_highlightFrame, kHighlightImage, Rect{0, 0, r.w, r.h}, BlitFilter::Bilinear,
                      BlitOp::BlendMaxAlpha);
        m_highlightFrame->SetVisible(0);
    }

    // Black bars cover what lies beside a design area narrower than the screen.
    const CView* parentView = GetParentView();
    // With the area at x 160, the left bar is 160 wide at x 0 and the right one starts at the
    // area's right edge. With the area at x 0, the width falls back to 8 and the left bar sits at
    // -8, outside the screen, so it covers nothing of the menu.
    const int barW = std::max(8, area.x);
    // The bars are ranked from the parent view's priority if there is one, otherwise from this
    // view's own. SetPartsAlpha and SetVisible leave them alone, so they don't fade or hide with
    // the menu.
    const uint32_t barPriority =
        parentView != nullptr ? parentView->GetPriority() + kEdgeBarOverParent : priority + kEdgeBarOwn;
    const FieldPoint barAt[2] = {{area.x <= 0 ? -8 : 0, 0}, {area.x + area.w, area.y}};
    for (int b = 0; b < 2; ++b) {
        m_edgeBar[b] =
            MakeStartupSprite(m_partsAllocator, Rect{barAt[b].x, barAt[b].y, barW, area.h}, barPriority + b, this);
        if (m_edgeBar[b] != nullptr) {
            m_edgeBar[b]->GetOwnSurface()->FillRect(Rect{0, 0, barW, area.h}, 0, kOpaqueBlack);
        }
    }

    for (int i = 0; i < kSideCount; ++i) {
        m_sidePiece[i] = MakeRowSprite(m_partsAllocator, kSidePieces[i].row, priority + kSidePriority + i, this);
        PaintWhole(m_sidePiece[i], m_partsAllocator, kSidePieces[i].picture, kSidePieces[i].row);
        // Each side piece gets two legs: its layout position to side A on leaving the menu, then
        // side A to side B on opening the force or registration page. The second leg must start
        // where the first ends, or the piece would jump between the two.
        const FieldPoint home = RowPoint(kSidePieces[i].row), a = Placed(kSideA[k][i]), b = Placed(kSideB[k][i]);
        m_sideOut[i].Init(a.x, a.y, home.x, home.y);
        m_sideForce[i].Init(b.x, b.y, a.x, a.y);
        m_sideRegistration[i].Init(b.x, b.y, a.x, a.y);
    }
    for (int j = 0; j < kCornerCount; ++j) {
        m_cornerPiece[j] = MakeRowSprite(m_partsAllocator, kCornerPieces[j].row, priority + kCornerPriority + j, this);
        PaintWhole(m_cornerPiece[j], m_partsAllocator, kCornerPieces[j].picture, kCornerPieces[j].row);
        const FieldPoint home = RowPoint(kCornerPieces[j].row), off = Placed(kCornerOff[k][j]);
        m_cornerOut[j].Init(off.x, off.y, home.x, home.y);
    }
    // The preview panels are created empty and hidden. HighlightEntry paints one when its entry is
    // first highlighted, so pictures nobody looks at aren't loaded here.
    for (int i = 0; i < kPanelCount; ++i) {
        m_entryPanel[i] = MakeStartupSprite(m_partsAllocator, area, priority + kPanelPriority, this);
        Show(m_entryPanel[i], 0);
    }
    for (CStartupAnimePointManager& fade : m_panelFade) {
        // Start and end are the same point, so this tween doesn't move the panel; it is used for
        // its m_value, which Animate applies as alpha.
        fade.Init(area.x, area.y, area.x, area.y);
        fade.SetValueRange();
    }
    for (int n = 0; n < kPieceCount; ++n) {
        m_newGamePiece[n] = MakeRowSprite(m_partsAllocator, kNewGamePieces[n].row, priority + kPanelPriority + n, this);
        Show(m_newGamePiece[n], 0);
    }
    (void)whole;
    // Alpha goes to 0 before the fade starts, so the parts are not seen at full strength before
    // the first Animate.
    SetPartsAlpha(0);
    m_fadeIn.Start();
}

// Covers what makes up the resting menu. Preview panels, collage pieces and edge bars are left out
// because their visibility is handled elsewhere.
void CStartupAnimeView::SetPartsAlpha(int alpha)
{
    for (CQorvuNarButton* button : m_entryButton) {
        if (button != nullptr) {
            button->SetAlpha(uint8_t(std::clamp(alpha, 0, 255)));
        }
    }
    Alpha(m_menuLayer, alpha);
    Alpha(m_pageLayer, alpha);
    Alpha(m_highlightFrame, alpha);
    SetSidesAlpha(alpha);
    for (CImageSprite* corner : m_cornerPiece) {
        Alpha(corner, alpha);
    }
}

void CStartupAnimeView::SetSidesAlpha(int alpha)
{
    for (CImageSprite* side : m_sidePiece) {
        Alpha(side, alpha);
    }
}

void CStartupAnimeView::SetPiecesAlpha(int alpha)
{
    for (CImageSprite* piece : m_newGamePiece) {
        Alpha(piece, alpha);
    }
}

void CStartupAnimeView::PlaceSides(const FieldPoint (&points)[kSideCount])
{
    for (int i = 0; i < kSideCount; ++i) {
        MoveTo(m_sidePiece[i], Placed(points[i]));
    }
}

void CStartupAnimeView::StartFadeIn()
{
    // The fade is shortened from 250 to 200 ms for a return to the menu, and the new duration
    // stays in m_fadeIn afterwards.
    m_fadeIn.ResetForward();
    m_fadeIn.m_duration = kReturnFadeMs;
    SetPartsAlpha(0);
    m_fadeIn.Start();
}

void CStartupAnimeView::SetStepActive(int active)
{
    // Ends a fade-in that is still under way: clicks and the panel previews wait for
    // m_fadeIn.m_finished.
    m_fadeIn.Finish();
    m_stepActive = active;
}

void CStartupAnimeView::Animate(float seconds)
{
    if (m_fadeIn.Update() == 1) {
        SetPartsAlpha(m_fadeIn.m_current);
    }
    // The slides advance just inside their fade's block, so they must not last longer than the
    // fade. One that did would stop short when the fade ended, and GetState, which also waits for
    // the first slide of the set, would stay at -1.
    if (m_menuFade.IsRunning() != 0 && m_menuFade.Update() == 1) {
        const int v = m_menuFade.m_current;
        Alpha(m_menuLayer, v);
        for (CQorvuNarButton* button : m_entryButton) {
            if (button != nullptr) {
                button->SetAlpha(uint8_t(std::clamp(v, 0, 255)));
            }
        }
        for (int j = 0; j < kCornerCount; ++j) {
            m_cornerOut[j].Update();
            Follow(m_cornerPiece[j], m_cornerOut[j]);
        }
        for (int i = 0; i < kSideCount; ++i) {
            m_sideOut[i].Update();
            Follow(m_sidePiece[i], m_sideOut[i]);
        }
        for (int n = 0; n < kPieceCount; ++n) {
            m_newGameSpread[n].Update();
            Follow(m_newGamePiece[n], m_newGameSpread[n]);
        }
    }
    if (m_forceFade.IsRunning() != 0 && m_forceFade.Update() == 1) {
        Alpha(m_pageLayer, m_forceFade.m_current);
        // The collage pieces fade together with the page layer while the side pieces travel
        // between side A and side B.
        SetPiecesAlpha(m_forceFade.m_current);
        for (int i = 0; i < kSideCount; ++i) {
            m_sideForce[i].Update();
            Follow(m_sidePiece[i], m_sideForce[i]);
        }
    }
    if (m_registrationFade.IsRunning() != 0 && m_registrationFade.Update() == 1) {
        const int v = m_registrationFade.m_current;
        Alpha(m_entryPanel[1], v);
        SetPiecesAlpha(v);
        SetSidesAlpha(v);
        for (int i = 0; i < kSideCount; ++i) {
            m_sideRegistration[i].Update();
            Follow(m_sidePiece[i], m_sideRegistration[i]);
        }
    }
    if (m_forceAfterRegistrationFade.IsRunning() != 0 && m_forceAfterRegistrationFade.Update() == 1) {
        Alpha(m_pageLayer, m_forceAfterRegistrationFade.m_current);
        // A cross-fade: the sides take the complement of the page layer, so a page alpha of 200
        // leaves them at 55.
        SetSidesAlpha(255 - m_forceAfterRegistrationFade.m_current);
    }
    if (m_settingsFade.IsRunning() != 0 && m_settingsFade.Update() == 1) {
        SetSidesAlpha(m_settingsFade.m_current);
    }
    // The tag is tested after Update on purpose of order: for 17 and 19 the fade still runs to its
    // end, which GetState waits for, but the page layer, corners, sides and collage keep their
    // alpha.
    if (m_leaveFade.IsRunning() != 0 && m_leaveFade.Update() == 1 && m_leaveFade.m_tag != 17 &&
        m_leaveFade.m_tag != 19) {
        const int v = m_leaveFade.m_current;
        Alpha(m_pageLayer, v);
        for (int j = 0; j < kCornerCount; ++j) {
            // A part fades here just while its own slide is running; the slides were advanced
            // earlier in this call by the m_menuFade block.
            if (m_cornerOut[j].m_running != 0) {
                Alpha(m_cornerPiece[j], v);
            }
        }
        for (int i = 0; i < kSideCount; ++i) {
            if (m_sideOut[i].m_running != 0) {
                Alpha(m_sidePiece[i], v);
            }
        }
        for (int n = 0; n < kPieceCount; ++n) {
            if (m_newGameSpread[n].m_running != 0) {
                Alpha(m_newGamePiece[n], v);
            }
        }
    }
    // Previews wait for the menu's fade-in, so a panel highlighted early begins to appear once the
    // menu is fully there.
    if (m_fadeIn.m_finished != 0) {
        for (int i = 0; i < kPanelCount; ++i) {
            if (m_entryPanel[i] != nullptr && m_panelFade[i].Update() == 1) {
                Alpha(m_entryPanel[i], m_panelFade[i].m_value);
                Follow(m_entryPanel[i], m_panelFade[i]);
            }
        }
    }
    CView::Animate(seconds);
}

void CStartupAnimeView::OnEvent(ViewEvent& event)
{
    const int32_t code = event.id - m_id;
    const int entry = code - kFirstEntryCode;
    if (event.code == kEventClick) {
        // SetState leaves -1 at once, so a second click during a transition is ignored and can't
        // start another one.
        if (m_fadeIn.m_finished != 0 && m_state == -1 && entry >= 0 && entry < kEntryCount) {
            SetState(kStartupEntryStates[entry]);
        }
    } else if (event.code == kEventMouseEnter) {
        if (entry >= 0 && entry < kEntryCount) {
            // The code is passed with kFirstEntryCode still in it, because MoveHighlightFrame
            // subtracts that itself.
            MoveHighlightFrame(code);
        }
    } else if (event.code == kEventMouseLeave) {
        MoveHighlightFrame(-1);
    }
}

void CStartupAnimeView::MoveHighlightFrame(int32_t entryCode)
{
    if (m_highlightFrame == nullptr || m_state != -1) {
        return;
    }
    const int i = entryCode - kFirstEntryCode;
    if (i < 0 || i >= kEntryCount) {
        m_highlightFrame->SetVisible(0);
        return;
    }
    const Rect r0 = PickStartupLayoutRow(kLayoutHighlight, 1), r1 = PickStartupLayoutRow(kLayoutHighlightNext, 1);
    // Positions are stepped from two layout rows. With the rows at x 100 and 250, entry 3 gets 100
    // + 3 * 150 = 550; y is stepped the same way.
    m_highlightFrame->Move(FieldPoint{r0.x + i * (r1.x - r0.x), r0.y + i * (r1.y - r0.y)});
    m_highlightFrame->SetVisible(1);
}

// Switches the preview to the given entry. All panels are first hidden at alpha 0, then the chosen
// one is shown still transparent and Animate raises it through m_panelFade. A code outside the
// entries just clears m_highlightedPanel and leaves the sprites as they are.
void CStartupAnimeView::HighlightEntry(int32_t entryCode)
{
    if (m_state != -1) {
        return;
    }
    const int entry = entryCode - kFirstEntryCode;
    if (entry < 0 || entry >= kEntryCount) {
        m_highlightedPanel = -1;
        return;
    }
    // A negative value means that the entry has no preview: the old panel is hidden and nothing
    // replaces it.
    const int p = kStartupEntryPanels[entry];
    if (p >= 0) {
        m_panelFade[p].ResetForward();
        m_panelFade[p].Start();
    }
    for (CImageSprite* panel : m_entryPanel) {
        Show(panel, 0);
        Alpha(panel, 0);
    }
    if (p >= 0 && p < kPanelCount && m_entryPanel[p] != nullptr) {
        // Each panel is painted once and then reused. Code that changes a panel's surface later
        // has to restore it, since this flag stops a second painting; ShowForcePage does so for
        // panel 1.
        if (m_panelPainted[p] == 0) {
            m_panelPainted[p] = 1;
            if (p == 1) {
                PaintNewGamePanel(0);
            } else {
                PaintStartupPicture(m_entryPanel[p]->GetOwnSurface(), m_partsAllocator, kPanelPictures[p].picture,
                                    kPanelPictures[p].row, kPanelPictures[p].filter);
            }
        }
        Show(m_entryPanel[p], 1);
    }
    for (CImageSprite* piece : m_newGamePiece) {
        Show(piece, 0);
        Alpha(piece, 0);
    }
    m_highlightedPanel = p;
}

// Paints the four collage pictures into panel 1, either as the overlapping collage of the menu
// preview (0) or spread into quarters (nonzero). The surface is cleared first because both
// arrangements share it and one would show through the other.
void CStartupAnimeView::PaintNewGamePanel(int quarters)
{
    CImageSprite* panel = m_entryPanel[1];
    if (panel == nullptr) {
        return;
    }
    panel->GetOwnSurface()->Clear();
    const int k = GetStartupSizeClass();
    for (int n = 0; n < kPieceCount; ++n) {
        const Rect at = quarters != 0 ? kQuarters[k][n] : PickStartupLayoutRow(kNewGamePieces[n].row, 0);
        PaintStartupPictureAt(panel->GetOwnSurface(), m_partsAllocator, kNewGamePieces[n].picture, at,
                              GetStartupLayoutPictureSize(kNewGamePieces[n].row), BlitFilter::Bilinear);
    }
}

// Turns the flat collage on panel 1 into four separate sprites that can move. They start at the
// layout rows the panel was painted from, so hiding the panel at the end swaps them without a
// visible jump. The slide end points are set here rather than in Create, so this has to run before
// the pieces are placed for the new-game transition.
void CStartupAnimeView::PaintNewGamePieces()
{
    m_newGamePiecesPainted = 1;
    const int k = GetStartupSizeClass();
    for (int n = 0; n < kPieceCount; ++n) {
        PaintWhole(m_newGamePiece[n], m_partsAllocator, kNewGamePieces[n].picture, kNewGamePieces[n].row);
        Show(m_newGamePiece[n], 1);
        const FieldPoint from = RowPoint(kNewGamePieces[n].row);
        const FieldPoint to = Placed(FieldPoint{kQuarters[k][n].x, kQuarters[k][n].y});
        m_newGameSpread[n].Init(to.x, to.y, from.x, from.y);
    }
    Show(m_entryPanel[1], 0);
}

void CStartupAnimeView::SetState(int state)
{
    m_previousState = m_state;
    // Stored before the switch because ResetPanelsAndNewGamePieces reads m_state to decide which
    // previews survive.
    m_state = state;
    // Once m_state is not -1, MoveHighlightFrame returns early and a mouse-leave could no longer
    // hide the frame, so it is hidden here.
    Show(m_highlightFrame, 0);
    switch (state) {
    case 0:
        if (m_newGamePiecesPainted == 0) {
            PaintNewGamePieces();
        }
        // Puts the parts in the menu's resting pose, from which the slides started next depart. It
        // reads the start points of the collage slides, so the pieces must have been painted by
        // now.
        ShowMainMenu(0);
        LeaveMenuForNewGame();
        break;
    case 1:
        // With 0 the page functions just set up the opening pose, and the fade and slides are
        // started here. With 1, as in states 10 to 13, they start the reverse transition
        // themselves.
        ShowRegistrationPage(0);
        m_registrationFade.Start();
        for (CStartupAnimePointManager& slide : m_sideRegistration) {
            slide.Start();
        }
        break;
    case 2:
        ShowForcePage(0);
        m_forceFade.Start();
        for (CStartupAnimePointManager& slide : m_sideForce) {
            slide.Start();
        }
        break;
    case 3:
        ShowForceAfterRegistration(0);
        m_forceAfterRegistrationFade.Start();
        break;
    case 4:
        ShowSettingsPage(0);
        m_settingsFade.Start();
        break;
    case 6:
        // Back after a rebuild for a new screen size: straight into the settings.
        m_previousState = 2;
        m_state = 4;
        // Jumps to the end poses of two transitions. The order counts: the first call leaves the
        // side pieces at side A, the second moves them on to side B, where the settings transition
        // expects them.
        PlaceAfterNewGame();
        PlaceAfterForcePage();
        m_settingsFade.ResetForward(); // a fade that ended before would settle the state at once
        m_settingsFade.Start();
        break;
    case 10:
        ShowForcePage(1);
        break;
    case 11:
        ShowRegistrationPage(1);
        break;
    case 12:
        ShowSettingsPage(1);
        break;
    case 13:
        ShowForceAfterRegistration(1);
        break;
    case 16:
    case 17:
    case 18:
    case 19:
    case 20:
        LeaveMenu(state);
        break;
    default:
        break;
    }
}

// Reports the state once its transition is over and -1 before that. It is more than a getter: for
// the reverse states it also writes the page landed on into m_state, so 10 becomes 0 and 12
// becomes 2. A caller has to keep asking until the answer is no longer -1.
int CStartupAnimeView::GetState()
{
    auto ended = [](const CStartupAnimeManager& fade) { return fade.m_finished != 0; };
    auto settle = [this](int as) {
        m_state = as;
        return as;
    };
    switch (m_state) {
    case 0:
        // The first slide stands for the whole set, since all slides of a set are started
        // together.
        return ended(m_menuFade) && m_sideOut[0].m_finished != 0 ? 0 : -1;
    case 1:
        return ended(m_registrationFade) && m_sideRegistration[0].m_finished != 0 ? 1 : -1;
    case 2:
        return ended(m_forceFade) && m_sideForce[0].m_finished != 0 ? 2 : -1;
    case 3:
        return ended(m_forceAfterRegistrationFade) ? 3 : -1;
    case 4:
        return ended(m_settingsFade) ? 4 : -1;
    case 5:
    case 6:
    case 7:
    case 8:
        return m_state;
    case 10:
        return ended(m_forceFade) && m_sideForce[0].m_finished != 0 ? settle(0) : -1;
    case 11:
        return ended(m_registrationFade) && m_sideRegistration[0].m_finished != 0 ? settle(1) : -1;
    case 12:
        return ended(m_settingsFade) ? settle(2) : -1;
    case 13:
        return ended(m_forceAfterRegistrationFade) ? settle(11) : -1;
    case 14:
        return settle(4);
    case 16:
    case 17:
    case 18:
    case 19:
    case 20:
        // m_state keeps the leave value after the fade, so clicks and hover stay blocked until
        // SetState is called again.
        return ended(m_leaveFade) ? m_state : -1;
    default:
        return -1;
    }
}

void CStartupAnimeView::ShowMainMenu(int animate)
{
    // This resets the sides and corners too, whose alpha may still be low from an earlier page or
    // leave transition.
    SetPartsAlpha(255);
    m_menuFade.ResetForward();
    if (animate != 0) {
        m_menuFade.ResetReverse();
        m_menuFade.Start();
    }
    for (CStartupAnimePointManager& t : m_cornerOut) {
        t.ResetForward();
    }
    for (CStartupAnimePointManager& t : m_sideOut) {
        t.ResetForward();
    }
    for (CStartupAnimePointManager& t : m_newGameSpread) {
        t.ResetForward();
    }
    Alpha(m_menuLayer, 255);
    for (CQorvuNarButton* button : m_entryButton) {
        if (button != nullptr) {
            button->SetAlpha(255);
        }
    }
    for (int j = 0; j < kCornerCount; ++j) {
        MoveTo(m_cornerPiece[j], FieldPoint{m_cornerOut[j].m_fromX, m_cornerOut[j].m_fromY});
    }
    for (int i = 0; i < kSideCount; ++i) {
        MoveTo(m_sidePiece[i], FieldPoint{m_sideOut[i].m_fromX, m_sideOut[i].m_fromY});
    }
    for (int n = 0; n < kPieceCount; ++n) {
        MoveTo(m_newGamePiece[n], FieldPoint{m_newGameSpread[n].m_fromX, m_newGameSpread[n].m_fromY});
    }
    // Brings back the preview that was showing. HighlightEntry returns unless m_state is -1, so
    // this has no effect when SetState(0) uses the function to set up the pose before leaving.
    for (int entry = 0; entry < kEntryCount; ++entry) {
        if (m_highlightedPanel >= 0 && kStartupEntryPanels[entry] == m_highlightedPanel) {
            HighlightEntry(kFirstEntryCode + entry);
        }
    }
}

void CStartupAnimeView::LeaveMenuForNewGame()
{
    ResetPanelsAndNewGamePieces();
    m_menuFade.Start();
    for (CStartupAnimePointManager& t : m_cornerOut) {
        t.Start();
    }
    for (CStartupAnimePointManager& t : m_sideOut) {
        t.Start();
    }
    for (int n = 0; n < kPieceCount; ++n) {
        m_newGameSpread[n].Start();
        Show(m_newGamePiece[n], 1);
    }
}

// Clears the previews before a transition and depends on m_state already holding the new state.
// For state 0 the four collage pieces are shown opaque in place of panel 1, because they are about
// to spread; for other states they are hidden.
void CStartupAnimeView::ResetPanelsAndNewGamePieces()
{
    for (int i = 0; i < kPanelCount; ++i) {
        if (m_entryPanel[i] == nullptr) {
            continue;
        }
        m_panelFade[i].ResetForward();
        // The options and officer-editor previews stay while the page they lead to opens.
        if ((i == 4 && m_state == 19) || (i == 2 && m_state == 17)) {
            continue;
        }
        Show(m_entryPanel[i], 0);
        Alpha(m_entryPanel[i], 0);
    }
    if (m_state == 0) {
        for (CImageSprite* piece : m_newGamePiece) {
            Show(piece, 1);
            Alpha(piece, 255);
        }
        Show(m_entryPanel[1], 0);
        Alpha(m_entryPanel[1], 0);
    } else {
        for (CImageSprite* piece : m_newGamePiece) {
            Show(piece, 0);
            Alpha(piece, 0);
        }
    }
}

void CStartupAnimeView::PlaceAfterNewGame()
{
    // The fades and slides are reset as well as the parts moved, so no old motion carries on from
    // the end pose set here.
    m_menuFade.ResetForward();
    Alpha(m_menuLayer, 0);
    for (CQorvuNarButton* button : m_entryButton) {
        if (button != nullptr) {
            button->SetAlpha(0);
        }
    }
    for (int j = 0; j < kCornerCount; ++j) {
        m_cornerOut[j].ResetForward();
        MoveTo(m_cornerPiece[j], FieldPoint{m_cornerOut[j].m_toX, m_cornerOut[j].m_toY});
    }
    for (int i = 0; i < kSideCount; ++i) {
        m_sideOut[i].ResetForward();
        MoveTo(m_sidePiece[i], FieldPoint{m_sideOut[i].m_toX, m_sideOut[i].m_toY});
    }
    for (int n = 0; n < kPieceCount; ++n) {
        m_newGameSpread[n].ResetForward();
        MoveTo(m_newGamePiece[n], FieldPoint{m_newGameSpread[n].m_toX, m_newGameSpread[n].m_toY});
    }
}

void CStartupAnimeView::ShowForcePage(int reverse)
{
    m_forceFade.ResetForward();
    Alpha(m_pageLayer, 255);
    if (reverse == 0) {
        Show(m_pageLayer, 1);
    }
    Alpha(m_menuLayer, 0);
    for (CImageSprite* piece : m_newGamePiece) {
        Alpha(piece, 0);
        Show(piece, 0);
    }
    for (CStartupAnimePointManager& t : m_sideForce) {
        t.ResetForward();
    }
    PlaceSides(kSideA[GetStartupSizeClass()]);
    if (reverse != 0) {
        // The page layer holds while the side pieces slide back from side B to side A.
        m_forceFade.ResetReverse();
        // Equal ends keep the alpha constant, yet the fade must still run: the slides advance in
        // its block in Animate, and GetState waits for it.
        m_forceFade.m_from = m_forceFade.m_to;
        m_forceFade.Start();
        for (CStartupAnimePointManager& t : m_sideForce) {
            t.ResetReverse();
            t.Start();
        }
        // The registration page repaints panel 1 in quarters. The collage is restored here because
        // HighlightEntry would find the panel marked as painted and show the quarters in the menu.
        PaintNewGamePanel(0);
    }
}

void CStartupAnimeView::PlaceAfterForcePage()
{
    m_forceFade.ResetForward();
    for (CStartupAnimePointManager& t : m_sideForce) {
        t.ResetForward();
    }
    Alpha(m_pageLayer, 0);
    SetPiecesAlpha(0);
    PlaceSides(kSideB[GetStartupSizeClass()]);
}

void CStartupAnimeView::ShowRegistrationPage(int reverse)
{
    m_registrationFade.ResetForward();
    for (CStartupAnimePointManager& t : m_sideRegistration) {
        t.ResetForward();
    }
    Alpha(m_pageLayer, 255);
    Alpha(m_menuLayer, 0);
    if (reverse == 0 && m_entryPanel[1] != nullptr) {
        // The quarters match the positions the separate pieces have spread to, so the single panel
        // can replace them; the pieces are then made transparent and hidden.
        PaintNewGamePanel(1);
        Alpha(m_entryPanel[1], 255);
        Show(m_entryPanel[1], 1);
    }
    for (CImageSprite* piece : m_newGamePiece) {
        Alpha(piece, 0);
        if (reverse == 0) {
            Show(piece, 0);
        }
    }
    PlaceSides(kSideA[GetStartupSizeClass()]);
    for (CImageSprite* side : m_sidePiece) {
        Alpha(side, reverse == 0 ? 255 : 0);
        Show(side, 1);
    }
    if (reverse != 0) {
        m_registrationFade.ResetReverse();
        m_registrationFade.Start();
        for (CStartupAnimePointManager& t : m_sideRegistration) {
            t.ResetForward();
            t.Start();
        }
    }
}

void CStartupAnimeView::ShowForceAfterRegistration(int reverse)
{
    m_forceAfterRegistrationFade.ResetForward();
    for (CImageSprite* side : m_sidePiece) {
        // The starting alpha mirrors the cross-fade in Animate: forward the sides begin at 0 and
        // rise, in reverse they begin at 255 and fall.
        Alpha(side, reverse == 0 ? 0 : 255);
        Show(side, 1);
    }
    if (reverse != 0) {
        m_forceAfterRegistrationFade.ResetReverse();
        m_forceAfterRegistrationFade.Start();
        PlaceSides(kSideB[GetStartupSizeClass()]);
    }
}

void CStartupAnimeView::ShowSettingsPage(int reverse)
{
    m_settingsFade.ResetForward();
    // Forward the sides start opaque and fade away for the settings; in reverse they start clear
    // and come back.
    SetSidesAlpha(reverse == 0 ? 255 : 0);
    if (reverse != 0) {
        m_settingsFade.ResetReverse();
        m_settingsFade.Start();
        Alpha(m_pageLayer, 0);
    }
}

// Runs the menu's exit for states 16 to 20. The menu fade, the leave fade and the slides are given
// one common duration, because the slides move just while the menu fade runs and would be cut off
// if they took longer.
void CStartupAnimeView::LeaveMenu(int state)
{
    ResetPanelsAndNewGamePieces();
    m_menuFade.m_duration = m_leaveFade.m_duration;
    m_menuFade.Start();
    m_leaveFade.ResetForward(); // an earlier leave must not end this one at once
    // Animate reads the tag to decide whether the page layer and the moving pieces fade along.
    m_leaveFade.SetTag(state);
    m_leaveFade.Start();
    auto start = [this](CStartupAnimePointManager& t) {
        t.m_duration = m_leaveFade.m_duration;
        t.Start();
    };
    for (CStartupAnimePointManager& t : m_cornerOut) {
        start(t);
    }
    for (CStartupAnimePointManager& t : m_sideOut) {
        start(t);
    }
    for (CStartupAnimePointManager& t : m_newGameSpread) {
        start(t);
    }
}

void CStartupAnimeView::SetVisible(int flag)
{
    for (CQorvuNarButton* button : m_entryButton) {
        if (button != nullptr) {
            // Hover and press marks are dropped so that a button doesn't come back looking hovered
            // or pressed when the mouse has moved on meanwhile.
            button->m_flags &= ~(ViewFlags::kHovered | ViewFlags::kPressed);
            button->SetVisible(flag);
        }
    }
    Show(m_menuLayer, flag);
    Show(m_pageLayer, flag);
    for (CImageSprite* side : m_sidePiece) {
        Show(side, flag);
    }
    for (CImageSprite* corner : m_cornerPiece) {
        Show(corner, flag);
    }
    // Hidden whatever the flag says; the next mouse-enter on an entry shows the frame again.
    Show(m_highlightFrame, 0);
    for (CImageSprite* panel : m_entryPanel) {
        Show(panel, 0);
    }
    for (CImageSprite* piece : m_newGamePiece) {
        Show(piece, 0);
    }
    // Previews belong to the idle menu, so they are restored in state -1 alone and stay hidden
    // while a page is open.
    if (m_state == -1) {
        if (m_highlightedPanel == 1) {
            for (CImageSprite* piece : m_newGamePiece) {
                Show(piece, flag);
            }
        } else if (m_highlightedPanel >= 0 && m_highlightedPanel < kEntryCount) {
            Show(m_entryPanel[m_highlightedPanel], flag);
        }
    }
    CView::SetVisible(flag);
}

int CStartupAnimeView::AttachSprites()
{
    for (CQorvuNarButton* button : m_entryButton) {
        if (button != nullptr) {
            // A button that is already a child is taken out before it is added, so repeated calls
            // don't list it twice.
            if (button->m_parent == this) {
                RemoveChild(button);
            }
            AddChild(button);
        }
    }
    auto link = [](CImageSprite* sprite) {
        // Sprites that already have a manager are skipped, which lets this be called again without
        // linking them a second time.
        if (sprite != nullptr && sprite->GetManager() == nullptr) {
            AddSpriteToTopScreen(sprite);
        }
    };
    link(m_menuLayer);
    link(m_pageLayer);
    link(m_highlightFrame);
    for (CImageSprite* s : m_sidePiece) {
        link(s);
    }
    for (CImageSprite* s : m_cornerPiece) {
        link(s);
    }
    for (CImageSprite* s : m_entryPanel) {
        link(s);
    }
    for (CImageSprite* s : m_newGamePiece) {
        link(s);
    }
    for (CImageSprite* s : m_edgeBar) {
        link(s);
    }
    return CView::AttachSprites();
}

void CStartupAnimeView::ReleaseSprite()
{
    // Makes a second release harmless, such as the destructor's after an explicit call; the base
    // class release is skipped then as well.
    if (m_partsAllocator == nullptr) {
        return;
    }
    for (CQorvuNarButton*& button : m_entryButton) {
        if (button == nullptr) {
            continue;
        }
        // The button leaves the child list before it is deleted, so the view isn't left with a
        // pointer to a freed child.
        if (button->m_parent == this) {
            RemoveChild(button);
        }
        button->ReleaseSprite();
        DeleteViewObject(m_partsAllocator, button);
    }
    FreeStartupSprite(m_partsAllocator, m_menuLayer);
    FreeStartupSprite(m_partsAllocator, m_pageLayer);
    FreeStartupSprite(m_partsAllocator, m_highlightFrame);
    for (CImageSprite*& s : m_cornerPiece) {
        FreeStartupSprite(m_partsAllocator, s);
    }
    for (CImageSprite*& s : m_sidePiece) {
        FreeStartupSprite(m_partsAllocator, s);
    }
    for (CImageSprite*& s : m_entryPanel) {
        FreeStartupSprite(m_partsAllocator, s);
    }
    for (CImageSprite*& s : m_newGamePiece) {
        FreeStartupSprite(m_partsAllocator, s);
    }
    for (CImageSprite*& s : m_edgeBar) {
        FreeStartupSprite(m_partsAllocator, s);
    }
    // Cleared after the last part is freed, since each of the calls above needs the allocator.
    m_partsAllocator = nullptr;
    CView::ReleaseSprite();
}

// Paints the side pieces into a surface at the places their sprites reach at side B. Nothing is
// drawn when the target is null.
void PaintStartupSidePiecesAtSideB(CQorvuSurface* target, ovgl::IMemoryAllocator* allocator)
{
    if (target == nullptr) {
        return;
    }
    const int k = GetStartupSizeClass();
    for (int i = 0; i < CStartupAnimeView::kSideCount; ++i) {
        const Rect home = PickStartupLayoutRow(kSidePieces[i].row, 0);
        PaintStartupPictureAt(target, allocator, kSidePieces[i].picture,
                              Rect{kSideB[k][i].x, kSideB[k][i].y, home.w, home.h},
                              GetStartupLayoutPictureSize(kSidePieces[i].row), BlitFilter::Bilinear);
    }
}
