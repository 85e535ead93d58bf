/*
 * Builds and runs a modal pick list with tabs, header, rows, scroll bar, command buttons and an
 * optional card panel. CListWindow turns pointer, wheel and pan events into a top row and a hover
 * row, CListCtrlWin draws, sorts and slides the pages, CListBox applies the selection rules, and
 * CListBase creates and frees the parts around a ListSource. Events enter at CListBase::OnEvent
 * and pass down to the base classes unless a level consumes them. The list ends through Cancel or
 * EndWith, which set the modal loop's result and m_closed. Sprites only borrow their surfaces, so
 * a release detaches a sprite before its surface goes.
 */
#include "info/list_window.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "blit/surface.h"
#include "host/clock.h"
#include "host/events.h"
#include "info/details_base.h"
#include "info/image_list_cards.h"
#include "info/image_list_types.h"
#include "info/pick_state.h"
#include "ovgl/memory_allocator.h"
#include "ovgl/system.h"
#include "platform/err_log_file.h"
#include "platform/frame_step.h"
#include "sound/sound_front.h"
#include "ui/draw/button_images.h"
#include "ui/draw/draw_utils.h"
#include "ui/draw/shared_surfaces.h"
#include "ui/image/image_set_cache.h"
#include "ui/sprite/image_sprite.h"
#include "ui/sprite/sprite.h"
#include "ui/text/text_area.h"
#include "ui/ui_port.h"
#include "ui/view/display_manager.h"
#include "ui/view/modal_loop.h"
#include "ui/view/touch_manipulator.h"
#include "ui/view/view_input.h"
#include "ui/view/view_objects.h"
#include "ui/widget/group_button.h"
#include "ui/widget/image_button.h"
#include "ui/widget/scroll_bar.h"
#include "ui/widget/str_button.h"

namespace {

// The kinds of card panel that Create can be asked for. ImagePanelSize takes the whole range from
// the first to the last as valid, so the numbers must stay contiguous; a kind outside it, such as
// -1, gives a list without a panel.
constexpr int kImagePanelPersons = 0;
constexpr int kImagePanelUnits = 1;
constexpr int kImagePanelItems = 2;
constexpr int kImagePanelHisaku = 3;
constexpr int kImagePanelForces = 4;
constexpr int kImagePanelNetCards = 5;
constexpr int kImagePanelNetUserCards = 6;
constexpr int kNetCardCapacity = 1500;
constexpr int kSoundRefused = 5;
constexpr int kTabButtonGroup = 879;
constexpr int kTabImageSet = 83;
constexpr int kMarkImageSet = 83;       // the row check marks and the sort marks
constexpr int kCheckTitleImageSet = 85; // the check column's title picture
// The header holds its sets from Build to ReleaseSprite: the lit and pressed title plates (31,
// 32), its two blocks (54, 55), the marks and the check title.
constexpr int kHeaderImageSets[] = {31, 32, 54, 55, kMarkImageSet, kCheckTitleImageSet};
constexpr int kImageCheckEnabled = 820;
constexpr int kImageCheckSelected = 821;
constexpr int kImageCheckDisabled = 822;
constexpr int kImageCheckTitle = 1099;
constexpr int kImageSortMark[2] = {851, 853}; // by sort direction
// The frame pictures: the banner behind header and rows, the first column's frame, the line under
// a row, and the hover and pressed frames; each in its own image set.
constexpr int kImageBannerFirst = 596;
constexpr int kImageNameFrameFirst = 605;
constexpr int kImageSeparatorFirst = 666;
constexpr int kImageHoverFirst = 455;
constexpr int kImagePressedFirst = 473;
constexpr int kImageMarkedFirst = 464;
constexpr int kImagePageStrip = 669;
constexpr int kFrameImageSets[] = {27, 28, 29, 44, 45, 56, 57};
constexpr int32_t kBannerWidth = 1184;
constexpr int32_t kBannerRim = 4;
constexpr int32_t kBandAboveBanner = 76; // the band's panels start 112 above the rows, the banner 42
constexpr uint32_t kGroundColour = 0xFF1C1610u;
// How far above the rows the page tabs stand.
constexpr int32_t kTabsAbove = 76;
constexpr int32_t kHighlightMargin = 6; // the frames reach this far above and below their row
constexpr int32_t kScrollBarWidth = 20;
constexpr int32_t kScrollBarFootGap = 6; // the bar ends this far above the list's foot
constexpr int32_t kAreaMargin = 32;
constexpr int32_t kHeaderFirstTitle = 57;
constexpr int32_t kCheckWidth = 30;
constexpr int32_t kMaxRingRows = 14; // the row ring of 16 slots holds 14 whole rows
constexpr int32_t kTabStep = 94;
constexpr int32_t kPanDeadZone = 10;
constexpr Size kTabSize{104, 48};
constexpr int kTabSound = 2;
constexpr uint32_t kSelectedColour = 0x4060A0E0u;
constexpr uint32_t kLineColour = 0x80A08050u;
// Text colours of the header titles.
constexpr int kTitleColour = 34;

// Makes a cleared surface with the alpha flag, so that what is blended onto it later leaves the
// rest see-through. The result is null when the object or its pixels cannot be had, and a
// half-made object is freed first. The caller owns the surface and gives it back with
// DeleteSurface.
CQorvuSurface* NewCleared(ovgl::IMemoryAllocator* allocator, int32_t w, int32_t h)
{
    CQorvuSurface* s = NewSurface(allocator);
    if (s != nullptr && !s->Create(w, h, allocator)) {
        DeleteSurface(s);
        return nullptr;
    }
    if (s != nullptr) {
        s->Clear();
        s->SetFlags(uint16_t(s->Flags() | kSurfaceHasAlpha));
    }
    return s;
}

// The sprite gets a pointer to the surface, not the surface itself. Whoever deletes the surface
// first sets m_desc.source to null, as the ReleaseSprite methods below do.
void ShowSurface(CView* view, CQorvuSurface* surface, const Rect& rect)
{
    view->CreateSprite(Rect{0, 0, rect.w, rect.h});
    if (view->m_sprite != nullptr && surface != nullptr) {
        view->m_sprite->m_desc.source = surface;
        view->SetSpriteSourceRect(Rect{0, 0, rect.w, rect.h});
    }
}

template <class Button = CQorvuStrButton>
Button* MakeTextButton(ovgl::IMemoryAllocator* allocator, CView* parent, int32_t id, uint32_t priority,
                       const Rect& rect, const char* caption, int group)
{
    Button* button = NewViewObject<Button>(allocator);
    if (button == nullptr) {
        return nullptr;
    }
    button->Create(allocator, id, priority, parent, rect);
    ApplyStrButtonImageSet(group, button);
    button->SetText(caption, nullptr, 2);
    button->Refresh();
    parent->AddChild(button);
    return button;
}

// A command button drawn by its pictures (normal, hover, down, down with hover, disabled); it
// takes the pointer only where its picture is drawn, and the list plays the command sounds.
CQorvuNarButton* MakePictureButton(ovgl::IMemoryAllocator* allocator, CView* parent, int32_t id, uint32_t priority,
                                   const Rect& rect, const int (&looks)[5], bool alphaHit = true)
{
    CQorvuNarButton* button = NewViewObject<CQorvuNarButton>(allocator);
    if (button == nullptr) {
        return nullptr;
    }
    PlaceView(button, allocator, id, priority, parent, rect);
    if (alphaHit) {
        button->m_flags |= ViewFlags::kAlphaHitTest;
    }
    button->m_pressSound = -1;
    // The call takes six state pictures and the table has five, so the disabled one is used for
    // the last two.
    SetButtonStateImages(button, looks[0], looks[1], looks[2], looks[3], looks[4], looks[4]);
    button->Refresh();
    parent->AddChild(button);
    return button;
}

// Taken out of the parent before the delete, so the parent keeps no pointer to a freed child. The
// pointer is passed by reference and nulled, which makes a second release do nothing.
template <class Button> void FreeButton(CView* parent, ovgl::IMemoryAllocator* allocator, Button*& button)
{
    if (button != nullptr) {
        parent->RemoveChild(button);
        DeleteViewObject(allocator, button);
        button = nullptr;
    }
}

// The extra command's pictures by the pick state's extra kind (kind 1 places the marked officers in
// a city): 一括, 配置, else the decide's ring.
const int (&ExtraLooks(int kind))[5]
{
    static constexpr int kAllAtOnce[5] = {925, 926, 927, 927, 928};
    static constexpr int kPlace[5] = {937, 938, 939, 939, 940};
    static constexpr int kRing[5] = {828, 829, 830, 830, 831};
    return kind == 0 ? kAllAtOnce : kind == 1 ? kPlace : kRing;
}

constexpr int32_t kNarrationW = 484;
constexpr int32_t kNarrationH = 40;
// The plates (image set 83): title, command plate for one button, two, or with the extra command,
// and the narration line's plate; the kind whose title is its own picture (dialog title 26).
constexpr int kPlateImageSet = 83;
constexpr int kSelectImageSet = 85;
constexpr int kImageTitlePlate = 1003;
constexpr int kImageCommandPlateOne = 1000;
constexpr int kImageCommandPlateTwo = 1001;
constexpr int kImageCommandPlateExtra = 1002;
constexpr int kImageNarrationPlate = 861;
constexpr int kOwnTitleNumber = 26; // picture 1031
constexpr int32_t kCommandW = 76, kCommandH = 56;
constexpr int32_t kPlateW = 360, kPlateH = 88;
constexpr int32_t kSmallButtonW = 64, kSmallButtonH = 36;

// Width of the fixed left block of a row: a name column of 8 cells with a check column gives 12 +
// 80 + 30 = 122. The header's m_leftWidth comes to the same sum by another way, so a change here
// needs one in CListHeaderView::Draw.
int LeftBlockWidth(const CDrawListLine* drawer)
{
    if (drawer == nullptr) {
        return 0;
    }
    return 12 + 10 * drawer->GetColumnCells(0, 0) + (drawer->HasCheckColumn() != 0 ? kCheckWidth : 0);
}

} // namespace

// ---- layout

ListLayout ComputeListLayout(int32_t W, int32_t H, int32_t R, int32_t panelWidth)
{
    // The row height divides below, so 0 is turned into 1.
    R = R == 0 ? 1 : R;
    // What a screen higher than 576 adds to the list, in whole rows and counted up to a height of
    // 720: at H = 1080 and R = 32 it is 144 / 32 = 4 rows, 128 pixels, which makes the list 450
    // high.
    const int32_t extra = H < 576 ? 0 : ((std::min(H, 720) - 576) / R) * R;
    // The window's top on a high screen, kept at 0 or more. H = 1080 gives 180 - 96 = 84; H = 720
    // gives 0.
    const int32_t t = H >= 720 && (H - 720) / 2 - 96 > 0 ? (H - 720) / 2 - 96 : 0;
    // The window's height, never past the screen's foot: at H = 1080 it is 180 + 631 + 172 - 84 =
    // 899, at H = 720 the sum of 803 is cut to 720.
    const int32_t b = std::min((H < 720 ? H - 79 : (H - 720) / 2 + 631) + 172, H) - t;
    // The line the list is centred around, counted from t: 180 + 374 - 84 = 470 at H = 1080.
    const int32_t m = (H <= 586 ? 307 : H < 720 ? 374 - (720 - H) / 2 : (H - 720) / 2 + 374) - t;
    // Without a card panel a margin of 42 pixels takes its place left of the list.
    const int32_t P = panelWidth > 0 ? panelWidth : 42;
    ListLayout layout;
    layout.window = Rect{0, (H - b) / 2, W, b};
    // The list rectangle is relative to the window, as the views made from it are its children.
    // For 1280 x 1080 with rows of 32 and no panel it is x 170, y 470 - 289 + 78 = 259, 982 wide
    // and 450 high.
    layout.list = Rect{(W - (1024 - P) - P) / 2 + P, m - (extra + 322 + 128) / 2 + 78, 1024 - P, extra + 322};
    return layout;
}

void DrawListBackdrop(CQorvuSurface* background, int picture, Size window, ovgl::IMemoryAllocator* allocator)
{
    if (background == nullptr) {
        return;
    }
    // The part drawn is limited by the window, the picture and the surface together, so neither
    // the source nor the target rectangle can be larger than what it is cut from.
    const int32_t w = std::min({window.w, kListBackdropSize.w, background->Width()});
    const int32_t h = std::min({window.h, kListBackdropSize.h, background->Height()});
    if (w <= 0 || h <= 0) {
        return;
    }
    // A window larger than the picture shows it in its middle.
    const Rect src{(kListBackdropSize.w - w) / 2, (kListBackdropSize.h - h) / 2, w, h};
    const Rect dst{std::max(0, (window.w - w) / 2), std::max(0, (window.h - h) / 2), w, h};
    CQorvuSurface* holder = background;
    // A picture that cannot be read is logged and the list goes on without a backdrop.
    if (LoadRawPictureResource(picture, &holder, allocator, kListBackdropSize, src, dst) == 0) {
        char line[64];
        std::snprintf(line, sizeof(line), "list: backdrop picture %d cannot be read\n", picture);
        LogLine(line);
    }
}

// ---- the header

CListHeaderView::~CListHeaderView()
{
    // Named with its class, since a destructor reaches no override of a derived class.
    // ReleaseSprite nulls what it frees and clears m_heldSets, so it does no harm if it has run
    // before.
    CListHeaderView::ReleaseSprite();
}

void CListHeaderView::Build(CDrawListLine* drawer, uint32_t priority, const Rect& rect,
                            ovgl::IMemoryAllocator* allocator, CView* parent)
{
    if (drawer == nullptr) {
        return;
    }
    m_drawer = drawer;
    // -1 means that no page is sliding in.
    m_pageB = -1;
    m_inputDisabled = 0;
    m_hoverColumn = -1;
    m_hoverPressed = 0;
    PlaceView(this, allocator, kListHeaderId, priority, parent, rect);
    m_surface = NewCleared(allocator, rect.w, rect.h);
    // Part 0 takes the plates and the first title, part 1 the other titles of the shown page, part
    // 2 those of the incoming page. DrawSlide puts them together on m_surface, so a slide moves
    // finished pictures instead of writing the titles again for each frame.
    for (CQorvuSurface*& part : m_parts) {
        part = NewCleared(allocator, rect.w, rect.h);
    }
    ShowSurface(this, m_surface, rect);
    // m_heldSets pairs this load with the one release in ReleaseSprite, also when Build runs
    // again.
    if (m_heldSets == 0) {
        for (int set : kHeaderImageSets) {
            LoadImageSet(set);
        }
        m_heldSets = 1;
    }
    Draw();
}

void CListHeaderView::ReleaseSprite()
{
    // The view's sprite still points at the surface that is deleted next, so the pointer goes
    // first.
    if (m_sprite != nullptr) {
        m_sprite->m_desc.source = nullptr;
    }
    DeleteSurface(m_surface);
    m_surface = nullptr;
    for (CQorvuSurface*& part : m_parts) {
        DeleteSurface(part);
        part = nullptr;
    }
    if (m_heldSets != 0) {
        for (int set : kHeaderImageSets) {
            ReleaseImageSet(set);
        }
        m_heldSets = 0;
    }
    CView::ReleaseSprite();
}

namespace {

// The text colours of a header title: normal, lit, and lit while pressed; the lit ones stand on the
// pale plate of the lit title.
constexpr uint32_t kHeaderTitleArgb = 0xFFF8F0E0u;
constexpr int kHeaderTitleLit = 35;
constexpr int kHeaderTitlePressed = 36;
// The header's pictures: the first column's block, the other titles' block, the lit title's plate
// and the pressed one (three pieces each).
constexpr int kImageHeaderLeftBlock = 660;
constexpr int kImageHeaderRightBlock = 663;
constexpr int kImageHeaderHover = 491;
constexpr int kImageHeaderPressed = 494;

} // namespace

void CListHeaderView::Draw()
{
    if (m_drawer == nullptr || m_surface == nullptr) {
        return;
    }
    const int32_t w = m_surface->Width();
    const int check = m_drawer->HasCheckColumn() != 0 ? kCheckWidth : 0;
    // The x where the first column's block ends, in header coordinates. The header begins 57
    // pixels left of the rows, so 8 cells with a check column give B = 179 and a left width of
    // 122, the same as the rows' left block.
    const int32_t B = 69 + 10 * m_drawer->GetColumnCells(0, 0) + check;
    m_leftWidth = B - kHeaderFirstTitle;
    // When the part surface could not be made, everything is drawn straight onto m_surface, and
    // DrawSlide then has nothing to compose.
    CQorvuSurface* base = m_parts[0] != nullptr ? m_parts[0] : m_surface;
    base->Clear();
    CQorvuSurface* plates = base;
    DrawImageFrame(kImageHeaderLeftBlock, kImageHeaderLeftBlock + 2, &plates, Rect{0, 0, B, kHeight}, 0, nullptr,
                   BlitOp::Blend);
    DrawImageFrame(kImageHeaderRightBlock, kImageHeaderRightBlock + 2, &plates, Rect{B, 0, w - B, kHeight}, 0, nullptr,
                   BlitOp::Blend);
    // While a slide runs no title is lit, as the titles are moving away under the pointer.
    const bool lit = m_inputDisabled == 0 && m_hoverColumn != -1;
    if (lit) {
        const int plate = m_hoverPressed != 0 ? kImageHeaderPressed : kImageHeaderHover;
        DrawImageFrame(plate, plate + 2, &plates, m_hoverRect, 0, nullptr, BlitOp::BlendMaxAlpha);
    }
    // Titles of a page; the right block's go to their part (part 0 alone when there are no parts).
    const auto titles = [&](int part, int page, CQorvuSurface* right) {
        // The base is not cleared here: when it stands in for the part it already carries the
        // plates.
        if (right != nullptr && right != base) {
            right->Clear();
        }
        const unsigned n = m_drawer->GetColumnCount(part);
        int32_t h = kHeaderFirstTitle + check;
        for (unsigned i = 0; i < n; ++i) {
            const int32_t cw = 10 * m_drawer->GetColumnCells(int(i), part);
            const char* title = m_drawer->GetColumnTitle(int(i), part);
            CQorvuSurface* target = i == 0 ? base : right;
            // The first title belongs to the fixed block and is drawn for the shown page only;
            // drawing it for the incoming page too would write it twice into the base.
            if (title != nullptr && target != nullptr && (i != 0 || part == 0)) {
                CTextArea area(target);
                if (lit && part == 0 && int(i) == m_hoverColumn) {
                    ApplyTextStyle(m_hoverPressed != 0 ? kHeaderTitlePressed : kHeaderTitleLit, &area);
                } else {
                    ApplyTextStyle(kTitleColour, &area);
                    area.SetColors(kHeaderTitleArgb, kHeaderTitleArgb);
                }
                const int32_t length = int32_t(std::strlen(title));
                // Centred when it is shorter than the column, else from the column's left edge: 4
                // bytes over 10 cells start 30 pixels in.
                const int32_t x = h + (length * 10 < cw ? (cw - 10 * length) / 2 : 0);
                area.m_pen = TextPoint{x, 6};
                area.DrawString(title);
                // The first column is sorted on every page; another only on the page it was sorted on.
                const bool sorted =
                    i == 0 ? part == 0 && m_sortColumn == 0 : m_sortPage == page && m_sortColumn == int(i);
                if (sorted) {
                    CQorvuSurface* holder = target;
                    const int mark = kImageSortMark[m_sortDirection != 0 ? 1 : 0];
                    DrawImageFrame(mark, mark, &holder, Rect{x + 10 * length, 13, 12, 12}, 0, nullptr, BlitOp::Blend);
                }
            }
            // HitColumn steps by the same gaps, and both follow the rows: the second column's text
            // stands at 12 + 26 = 38 pixels past the name column's cells in a row and its title
            // field at 36, the same 2 pixels apart as in the first column.
            h += cw + (i == 0 ? 36 : 20);
        }
    };
    titles(0, m_pageA, m_parts[1] != nullptr ? m_parts[1] : base);
    if (m_pageB != -1 && m_parts[2] != nullptr) {
        titles(1, m_pageB, m_parts[2]);
    }
    if (check != 0) {
        const unsigned n = m_drawer->GetColumnCount(0);
        DrawImageFrame(kImageCheckTitle, kImageCheckTitle, &plates, Rect{kHeaderFirstTitle, 6, 20, 20}, 0, nullptr,
                       BlitOp::Blend);
        // The check column has the number after the shown page's last column, as in HitColumn and
        // in the drawer's SortByColumn. Its sort mark stands right behind the 20 pixel picture, at
        // 57 + 20 = 77.
        if (m_sortColumn == int(n)) {
            const int mark = kImageSortMark[m_sortDirection != 0 ? 1 : 0];
            DrawImageFrame(mark, mark, &plates, Rect{77, 13, 12, 12}, 0, nullptr, BlitOp::Blend);
        }
    }
    // A running slide composes its own frames.
    if (m_inputDisabled == 0 || m_pageB == -1) {
        DrawSlide(0, 0);
    }
}

// Composes the visible header: the base with the fixed block, and over it the right blocks of one
// or two pages shifted by offset. Kind 1 moves them to the left, kind 2 to the right, and any
// other kind shows the current page at rest.
void CListHeaderView::DrawSlide(int32_t offset, int kind)
{
    if (m_surface == nullptr || m_parts[0] == nullptr) {
        return;
    }
    const int32_t h = m_surface->Height();
    const Rect whole{0, 0, m_surface->Width(), h};
    BlitCopy(whole, m_parts[0], m_surface, 0, 0);
    const int32_t D = RightBlockX();
    const int32_t W = RightBlockWidth();
    // Clamped so that neither W - o nor o turns negative, whatever the progress of the slide
    // gives.
    const int32_t o = std::clamp(offset, 0, std::max(W, 0));
    const auto put = [&](CQorvuSurface* part, int32_t from, int32_t width, int32_t to) {
        if (part != nullptr && width > 0) {
            BlitSurface(Rect{to, 0, width, h}, Rect{from, 0, width, h}, m_surface, part, 255, 0x40404040,
                        BlitFilter::None, BlitOp::Blend);
        }
    };
    CQorvuSurface* incoming = m_pageB != -1 ? m_parts[2] : nullptr;
    if (kind == 1) {
        // With W = 600 and o = 150 the shown page loses its first 150 pixels and its other 450
        // start at D; the first 150 pixels of the incoming page fill the place from D + 450.
        put(m_parts[1], D + o, W - o, D);
        put(incoming, D, o, D + W - o);
    } else if (kind == 2) {
        // The mirror case: the shown page's first 450 pixels start at D + 150, and the last 150 of
        // the incoming page appear at D.
        put(m_parts[1], D, W - o, D + o);
        put(incoming, D + W - o, o, D);
    } else {
        put(m_parts[1], D, W, D);
    }
    Refresh();
}

void CListHeaderView::SetHover(const Rect* rect, int hit, int column, int pressed)
{
    // Mouse moves arrive all the time, and Draw writes the whole header again, so an unchanged
    // state ends here.
    if (column == m_hoverColumn && pressed == m_hoverPressed) {
        return;
    }
    // No title under the pointer: the light goes out, with a redraw only if one was lit.
    if (hit == 0) {
        if (m_hoverColumn != -1) {
            m_hoverColumn = -1;
            m_hoverPressed = 0;
            Draw();
        }
        return;
    }
    if (column == -1 || rect == nullptr) {
        return;
    }
    // The lit plate reaches 10 pixels past the title field on both sides: a field at 57 with a
    // width of 100 gets a plate from 47 to 167.
    m_hoverRect = Rect{rect->x - 10, rect->y, rect->w + 20, rect->h};
    m_hoverColumn = column;
    m_hoverPressed = pressed;
    Draw();
}

void CListHeaderView::OnMouseMove(const InputMessage& message)
{
    if (m_inputDisabled == 0) {
        Rect at;
        const int column = HitColumn(FieldPoint{message.x, message.y}, &at);
        // The pressed look is kept while the pointer stays on its title. On another title it falls
        // back to merely lit.
        SetHover(&at, column != -1 ? 1 : 0, column, column != -1 && column == m_hoverColumn ? m_hoverPressed : 0);
    }
    CView::OnMouseMove(message);
}

void CListHeaderView::OnMouseLeave()
{
    if (m_inputDisabled == 0) {
        SetHover(nullptr, 0, -1, 0);
    }
    CView::OnMouseLeave();
}

void CListHeaderView::OnLButtonDown(const InputMessage& message)
{
    if (m_inputDisabled == 0) {
        Rect at;
        const int column = HitColumn(FieldPoint{message.x, message.y}, &at);
        SetHover(&at, column != -1 ? 1 : 0, column, 1);
    }
    CView::OnLButtonDown(message);
}

void CListHeaderView::OnLButtonUp(const InputMessage& message)
{
    if (m_inputDisabled == 0) {
        Rect at;
        const int column = HitColumn(FieldPoint{message.x, message.y}, &at);
        SetHover(&at, column != -1 ? 1 : 0, column, 0);
    }
    CView::OnLButtonUp(message); // the click reaches the list, also during a slide
}

// Finds the title under a point given in window coordinates; it returns the column, the column
// count for the check title, or -1. The optional out gets the title field in header coordinates,
// without the check part. The shown page's columns count, also while another slides in.
int CListHeaderView::HitColumn(const FieldPoint& point, Rect* out) const
{
    if (m_drawer == nullptr || m_w == 0 || m_h == 0) {
        return -1;
    }
    const FieldPoint at = GetAbsolutePosition();
    // The comparisons are strict, so the outermost pixels of the header hit nothing.
    if (!(at.x < point.x && point.x < at.x + m_w - 1 && at.y < point.y && point.y < at.y + m_h - 1)) {
        return -1;
    }
    const int32_t lx = point.x - at.x;
    const int32_t ly = point.y - at.y;
    const bool check = m_drawer->HasCheckColumn() != 0;
    const unsigned n = m_drawer->GetColumnCount(0);
    int32_t h = kHeaderFirstTitle;
    for (unsigned i = 0; i < n; ++i) {
        int32_t w = 10 * m_drawer->GetColumnCells(int(i), 0);
        if (i == 0 && check) {
            // The check title lies in front of the first column's title, so it is tested first and
            // takes its own number, the column count.
            if (h < lx && lx < h + 29 && 0 < ly && ly < 31) {
                if (out != nullptr) {
                    *out = Rect{h, 0, 20, 32};
                }
                return int(n);
            }
            // The first field is made wider by the check part, so the step to the second column is
            // right: with 8 cells it starts at 57 + 110 + 36 = 203, where Draw puts it too.
            w += kCheckWidth;
        }
        if (w > 0 && h < lx && lx < h + w - 1 && 0 < ly && ly < 31) {
            // The check part is taken out of the reported field again, so the plate lights under
            // the title alone.
            int32_t x = h;
            if (i == 0 && check) {
                x += kCheckWidth;
                w -= kCheckWidth;
            }
            if (out != nullptr) {
                *out = Rect{x, 0, w, 32};
            }
            return int(i);
        }
        h += w + (i == 0 ? 36 : 20);
    }
    return -1;
}

// ---- CListArea

void CListArea::OnLButtonDown(const InputMessage& message)
{
    if (m_owner != nullptr) {
        m_owner->SetPressed(1);
    }
    CView::OnLButtonDown(message);
}

void CListArea::OnLButtonUp(const InputMessage& message)
{
    if (m_owner != nullptr) {
        m_owner->SetPressed(0);
    }
    CView::OnLButtonUp(message);
}

void CListArea::OnMouseLeave()
{
    // Leaving with the button still down keeps the pressed state, so a drag over the rows goes on
    // when the pointer comes back.
    if (m_owner != nullptr && IsKeyDown(VK_LBUTTON) == 0) {
        m_owner->SetPressed(0);
    }
    CView::OnMouseLeave();
}

void CListArea::SetVisible(int flag)
{
    CView::SetVisible(flag);
    // Shown with the window only while it stands on a row.
    if (m_highlight != nullptr && (flag == 0 || m_highlightRow < 0)) {
        m_highlight->SetVisible(0);
    }
}

void CListArea::BuildHighlight(uint32_t priority, ovgl::IMemoryAllocator* allocator)
{
    // The look and size of the highlight come from the owner's frame surfaces, so they have to be
    // drawn before this call; Create does it in that order.
    if (m_owner == nullptr || m_owner->m_highlights[0] == nullptr) {
        return;
    }
    m_highlight = NewViewObject<CView>(allocator);
    if (m_highlight == nullptr) {
        return;
    }
    const CQorvuSurface* frame = m_owner->m_highlights[0];
    // Starts 6 pixels above the row area, as the frame is 12 pixels higher than a row and reaches
    // over it at both ends.
    PlaceView(m_highlight, allocator, 0, priority, this, Rect{0, -kHighlightMargin, frame->Width(), frame->Height()});
    m_highlight->CreateSprite(Rect{0, 0, frame->Width(), frame->Height()});
    // The highlight lies over the row it marks; without input the pointer still reaches the row
    // area.
    m_highlight->SetInputEnabled(0);
    AddChild(m_highlight);
    // SetHighlightLook does nothing for the look it already has, so the stored look is made
    // invalid first and look 0 is really set.
    m_look = kNoLook;
    SetHighlightLook(0);
    HideRowHighlight();
}

void CListArea::ReleaseSprite()
{
    if (m_highlight != nullptr) {
        // The frame belongs to the owner window, which deletes it itself; the sprite just lets go
        // of it.
        if (m_highlight->m_sprite != nullptr) {
            m_highlight->m_sprite->m_desc.source = nullptr;
        }
        RemoveChild(m_highlight);
        DeleteViewObject(m_allocator, m_highlight);
        m_highlight = nullptr;
    }
    m_look = kNoLook;
    m_highlightRow = -1;
    CView::ReleaseSprite();
}

void CListArea::ShowRowHighlight(int row)
{
    // Remembered even when nothing can be shown, because SetVisible decides by it whether the
    // highlight may stay.
    m_highlightRow = row;
    if (m_highlight == nullptr || m_highlightEnabled == 0 || m_owner == nullptr) {
        return;
    }
    // The frame's margin is taken off the row's top: row 3 at a height of 32 puts it at 96 - 6 =
    // 90.
    m_highlight->Place(Rect{0, m_owner->m_rowHeight * row - kHighlightMargin, m_highlight->m_w, m_highlight->m_h});
    m_highlight->SetVisible(IsVisible() ? 1 : 0);
    m_highlight->Refresh();
}

void CListArea::HideRowHighlight()
{
    m_highlightRow = -1;
    if (m_highlight != nullptr) {
        m_highlight->SetVisible(0);
    }
}

// A look is an index into the owner's three frames: 0 hover, 1 pressed, 2 marked. An unknown look,
// a repeated one or a frame that could not be made leaves the picture as it is.
void CListArea::SetHighlightLook(int look)
{
    if (look < 0 || look >= kNoLook || look == m_look || m_owner == nullptr || m_highlight == nullptr ||
        m_highlight->m_sprite == nullptr || m_owner->m_highlights[look] == nullptr) {
        return;
    }
    m_look = look;
    CQorvuSurface* frame = m_owner->m_highlights[look];
    m_highlight->m_sprite->m_desc.source = frame;
    m_highlight->SetSpriteSourceRect(Rect{0, 0, frame->Width(), frame->Height()});
    m_highlight->Refresh();
}

int CListArea::RowUnderHighlight() const
{
    if (m_highlight == nullptr || !m_highlight->IsVisible() || m_owner == nullptr) {
        return -1;
    }
    const FieldPoint at = m_highlight->GetAbsolutePosition();
    // Adds the margin back that ShowRowHighlight took off. Without it the tested point would lie
    // in the row above: 90 / 32 is 2, 96 / 32 is 3.
    return m_owner->HitRow(FieldPoint{at.x, at.y + kHighlightMargin});
}

// ---- CSelArea

void CSelArea::Build(uint32_t priority, const Rect& rect, CView* parent, ovgl::IMemoryAllocator* allocator)
{
    PlaceView(this, allocator, kListRowAreaId, priority, parent, rect);
    m_surface = NewCleared(allocator, rect.w, rect.h);
    ShowSurface(this, m_surface, rect);
    // The layer covers the whole row area and has the same id; it takes no input, so clicks go to
    // the rows under it.
    SetInputEnabled(0);
}

void CSelArea::ReleaseSprite()
{
    if (m_sprite != nullptr) {
        m_sprite->m_desc.source = nullptr;
    }
    DeleteSurface(m_surface);
    m_surface = nullptr;
    CView::ReleaseSprite();
}

void CSelArea::Clear()
{
    if (m_surface != nullptr) {
        m_surface->Clear();
        Refresh();
    }
}

void CSelArea::DrawFrame(const CQorvuSurface* frame, int row, int32_t rowHeight)
{
    if (m_surface == nullptr || frame == nullptr || row < 0) {
        return;
    }
    // Blended and not copied: a frame reaches 6 pixels into both neighbouring rows, and a copy
    // would wipe out the frame of a marked neighbour there.
    BlitSurface(Rect{0, row * rowHeight - kHighlightMargin, frame->Width(), frame->Height()},
                Rect{0, 0, frame->Width(), frame->Height()}, m_surface, const_cast<CQorvuSurface*>(frame), 255,
                0x40404040, BlitFilter::None, BlitOp::Blend);
    Refresh();
}

void CSelArea::ClearBand(int row, int32_t rowHeight)
{
    if (m_surface == nullptr || row < 0) {
        return;
    }
    // The band with the frame's reach above and below it.
    const int32_t y = std::max(row * rowHeight - kHighlightMargin, 0);
    // The band is cut at the surface's edges: with rows of 32, row 0 clears from 0 to 38 and row 3
    // from 90 to 134.
    const int32_t end = std::min(row * rowHeight + rowHeight + kHighlightMargin, m_surface->Height());
    if (end > y) {
        m_surface->FillRect(Rect{0, y, m_surface->Width(), end - y}, 0, 0);
        Refresh();
    }
}

// ---- CListWindow

void CListWindow::DragTo(const InputMessage& message)
{
    if (m_movable != 0) {
        CMoveWindow::DragTo(message);
    }
}

CListWindow::~CListWindow()
{
    CListWindow::ReleaseSprite();
}

void CListWindow::ReleaseSprite()
{
    // The child views go before the surfaces further down, since their sprites show those
    // surfaces.
    if (m_scrollBar != nullptr) {
        RemoveChild(m_scrollBar);
        DeleteViewObject(m_listAllocator, m_scrollBar);
    }
    if (m_rowArea != nullptr) {
        if (m_rowArea->m_sprite != nullptr) {
            m_rowArea->m_sprite->m_desc.source = nullptr;
        }
        RemoveChild(m_rowArea);
        DeleteViewObject(m_listAllocator, m_rowArea);
    }
    if (m_selArea != nullptr) {
        RemoveChild(m_selArea);
        DeleteViewObject(m_listAllocator, m_selArea);
    }
    if (m_sprite != nullptr) {
        m_sprite->m_desc.source = nullptr;
    }
    DeleteSurface(m_rowSurface);
    m_rowSurface = nullptr;
    DeleteSurface(m_separator);
    m_separator = nullptr;
    for (CQorvuSurface*& frame : m_highlights) {
        DeleteSurface(frame);
        frame = nullptr;
    }
    if (m_heldFrameSets != 0) {
        for (int set : kFrameImageSets) {
            ReleaseImageSet(set);
        }
        m_heldFrameSets = 0;
    }
    // A slot of -1 means that the frame is the list's own and is deleted. A borrowed one goes back
    // to the pool and must not be deleted, as others use it after this list.
    if (m_backgroundSlot != -1) {
        m_frame->SetFlags(m_backgroundFlags); // the other borrowers see the surface as it was lent
        ReleaseSharedSurface(GetSharedSurfacePool(), &m_backgroundSlot);
    } else {
        DeleteSurface(m_frame);
    }
    m_frame = nullptr;
    CView::ReleaseSprite();
}

// Returns the row counted from the top of the area, not the row of the list; callers add m_topRow.
// It knows nothing of the number of rows, so a point in the empty space below the last row still
// gives a number, which callers compare with m_rowCount.
int CListWindow::HitRow(const FieldPoint& point) const
{
    if (m_rowArea == nullptr || m_rowHeight <= 0) {
        return -1;
    }
    const FieldPoint at = m_rowArea->GetAbsolutePosition();
    if (point.x < at.x || point.y < at.y || point.x - at.x >= m_rowArea->m_w || point.y - at.y >= m_rowArea->m_h) {
        return -1;
    }
    const int r = (point.y - at.y) / m_rowHeight;
    return r > m_visibleRows ? -1 : r;
}

// Scrolls as little as it takes to bring the row into view: with 14 visible rows and top row 0,
// row 20 gives a top row of 20 - 14 + 1 = 7, and a row that is already visible moves nothing.
void CListWindow::ScrollToRow(int row)
{
    if (m_visibleRows <= 0 || row < 0 || uint32_t(row) >= m_rowCount) {
        return;
    }
    int p = int(m_topRow);
    if (row < p) {
        p = row;
    } else if (row >= p + m_visibleRows) {
        p = row - m_visibleRows + 1;
    }
    // Keeps the last page full; the clamp to 0 after it covers a list shorter than the view.
    p = std::min(p, int(m_rowCount) - m_visibleRows);
    m_topRow = uint32_t(std::max(p, 0));
    if (m_scrollBar != nullptr) {
        // The bar holds its own position, and OnEvent copies it back into m_topRow. Left behind,
        // it would make the list jump back at the next wheel or pan.
        m_scrollBar->m_position = m_topRow;
        m_scrollBar->Refresh();
    }
    // The hover follows the requested row only while the pointer is over a filled row or the card
    // panel, so no row lights up under an absent pointer.
    if (m_selectionEnabled != 0 && IsCursorOffRows() == 0) {
        m_hover = row - int(m_topRow);
    }
    Redraw(0);
}

// 0 while the pointer is over a filled row or over the visible card panel, which counts as
// standing on a row. A pan counts as off the rows, wherever the finger is.
int CListWindow::IsCursorOffRows() const
{
    if (m_panning != 0) {
        return 1;
    }
    const FieldPoint cursor = GetCursorClientPos();
    const int r = HitRow(cursor);
    if (r >= 0 && r < m_visibleRows && m_topRow + uint32_t(r) < m_rowCount) {
        return 0;
    }
    return m_imagePanel != nullptr && m_imagePanel->IsVisible() && m_imagePanel->ContainsPoint(cursor) != 0 ? 0 : 1;
}

void CListWindow::SetPressed(int on)
{
    const int32_t pressed = on != 0 ? 1 : 0;
    if (pressed == m_pressed) {
        return;
    }
    m_pressed = pressed;
    if (m_rowArea != nullptr) {
        m_rowArea->SetHighlightLook(pressed != 0 ? 1 : 0);
    }
    Redraw(0);
}

void CListWindow::HideRowHighlight()
{
    if (m_hover != -1) {
        m_hover = -1;
        Redraw(0);
    }
}

void CListWindow::Cancel()
{
    // The list ends once: after the first end its result must not be overwritten by a later event.
    if (m_closed != 0) {
        return;
    }
    m_cursor = -1;
    GetModalLoopState().modalResult = -1;
    GetModalLoopState().modalEndFlag = 1;
    SetPickResult(kPickResultCancel);
    m_closed = 1;
}

void CListWindow::Redraw(int) {}

void CListWindow::OnEvent(ViewEvent& event)
{
    if (m_closed != 0) {
        return;
    }
    if (event.code == kEventClick && m_scrollBar != nullptr) {
        // The bar's parts have ids that start at the bar's own, so the difference names the part.
        // For these parts the bar's position leads and the list takes it over.
        switch (event.id - m_scrollBar->m_id) {
        case ScrollId::kUp:
        case ScrollId::kDown:
        case ScrollId::kThumbV:
        case ScrollId::kPageUp:
        case ScrollId::kPageDown:
            m_topRow = m_scrollBar->m_position;
            Redraw(0);
            FollowImagePanel();
            return;
        default:
            break;
        }
    }
    if (event.code == kEventPan) {
        if ((event.id & kGestureEnd) != 0) {
            // A pan starts beyond 10 pixels in x or y, so a touch that trembles still counts as a
            // click. CListBox drops clicks while m_panning is set.
            m_panning = 0;
        } else if (std::abs(event.x) > kPanDeadZone || std::abs(event.y) > kPanDeadZone) {
            m_panning = 1;
        }
    }
    if (event.code == kEventWheel || event.code == kEventPan) {
        if (m_scrollBar != nullptr) {
            // A wheel over the bar has been stepped by the bar on its way up already.
            if (!(event.code == kEventWheel && m_scrollBar->ContainsPoint(FieldPoint{event.x, event.y}) != 0)) {
                m_scrollBar->OnEvent(event);
            }
            if (m_scrollBar->m_position != m_topRow) {
                m_topRow = m_scrollBar->m_position;
                Redraw(0);
            }
        } else if (event.code == kEventWheel) {
            // A list without a bar scrolls by itself. With 30 rows and 14 visible the last top row
            // is 16; a positive value goes up, so from row 5 a value of 3 leads to row 2.
            const int last = std::max(int(m_rowCount) - m_visibleRows, 0);
            const int top = std::clamp(int(m_topRow) - event.value, 0, last);
            if (uint32_t(top) != m_topRow) {
                m_topRow = uint32_t(top);
                Redraw(0);
            }
        }
    } else if (event.code == kEventMouseMove && event.id == kListRowAreaId) {
        const int r = HitRow(FieldPoint{event.x, event.y});
        // The empty space below the last row is no hover.
        const int hover = r >= 0 && m_topRow + uint32_t(r) < m_rowCount && r < m_visibleRows ? r : -1;
        if (hover != m_hover) {
            const int previous = m_hover;
            m_hover = hover;
            // The key is asked as well as m_pressed: a button released outside the row area never
            // reached it, so m_pressed alone may still be set.
            if (m_pressed != 0 && IsKeyDown(VK_LBUTTON) != 0) {
                DragSelect(previous, hover);
            }
            Redraw(0);
        }
    } else if (event.code == kEventMouseLeave && m_hover != -1) {
        m_hover = -1;
        Redraw(0);
    }
    FollowImagePanel();
}

void CListWindow::FollowImagePanel()
{
    if (m_imagePanel == nullptr) {
        return;
    }
    // The cards are laid out first, then brought to the hovered row. Without a hover they stay
    // where they are.
    m_imagePanel->Layout();
    if (m_hover >= 0 && m_topRow + uint32_t(m_hover) < m_rowCount) {
        m_imagePanel->ScrollToItem(int(m_topRow) + m_hover);
    }
}

// ---- CListCtrlWin

void CListCtrlWin::DrawSlot(int slot, int row)
{
    // Draws one list row into one surface of the ring, with texts, selection ground and check
    // mark. The hover's frame and the marked frame are not part of it; they lie in views of their
    // own, so most changes need no new texts.
    CQorvuSurface* s = m_ringSurfaces[slot];
    if (s == nullptr) {
        return;
    }
    s->Clear();
    if (row < 0 || uint32_t(row) >= m_rowCount) {
        return; // the slot above the first row, or below the last
    }
    ++m_ringDrawCount;
    const int32_t L = LeftBlockWidth(m_drawer);
    const int32_t w = s->Width();
    const int columns = CountColumnsFit(m_firstColumn, 0);
    if (m_drawer->IsRowSelected(row) != 0) {
        s->FillRect(Rect{0, 0, w, m_rowHeight}, 0, kSelectedColour);
    }
    const bool highlighted = m_selectionEnabled != 0 && m_hover >= 0 && uint32_t(row) == m_topRow + uint32_t(m_hover);
    m_drawer->SetRowColour(row, highlighted ? 1 : 0, 0);
    // Both calls draw on the same slot. The left block keeps to the first L pixels and the right
    // one starts at L, which is where ComposeSlide cuts the rows apart.
    m_drawer->DrawRow(row, int(m_firstColumn), columns, s, nullptr, Rect{0, 0, L, m_rowHeight}, 0);
    m_drawer->DrawRow(row, int(m_firstColumn), columns, nullptr, s, Rect{L, 0, w - L, m_rowHeight}, 0);
    if (m_drawer->HasCheckColumn() != 0) {
        // Over the drawn row: the row drawer clears its blocks first.
        const int mark = m_drawer->IsRowSelected(row) != 0
                             ? kImageCheckSelected
                             : (m_drawer->IsRowEnabled(row) != 0 ? kImageCheckEnabled : kImageCheckDisabled);
        CQorvuSurface* holder = s;
        DrawImageFrame(mark, mark, &holder, Rect{4, (m_rowHeight - 20) / 2, 20, 20}, 0, nullptr, BlitOp::Blend);
    }
}

void CListCtrlWin::RedrawRowSlot(int row)
{
    const int size = std::min(m_visibleRows + 2, kRingSlots);
    // The ring starts one row above the top row. With m_ringTop 10, m_ringStart 3 and size 16, row
    // 12 has d = 3 and lies in slot 6. A row outside the ring is left alone; it is drawn when it
    // scrolls in.
    const int d = row - (m_ringTop - 1);
    if (m_ringStart >= 0 && size > 0 && d >= 0 && d < size) {
        DrawSlot((m_ringStart + d) % size, row);
    }
}

uint32_t CListCtrlWin::GetEnabledMask() const
{
    // One bit for each ring row that can be picked, bit 0 being the row above the top. DragSelect
    // compares two of these masks to see whether a selection has just become full or has room
    // again.
    uint32_t mask = 0;
    const int size = std::min(m_visibleRows + 2, kRingSlots);
    for (int d = 0; m_drawer != nullptr && d < size; ++d) {
        const int row = m_ringTop - 1 + d;
        if (row >= 0 && uint32_t(row) < m_rowCount && m_drawer->IsRowEnabled(row) != 0) {
            mask |= 1u << d;
        }
    }
    return mask;
}

// Brings the ring of row surfaces up to date. It has room for the visible rows and one more at
// each end, and it is refilled as a whole when forced, on first use or after a long jump;
// otherwise just the rows that come in are drawn.
void CListCtrlWin::DrawRows(int force)
{
    const int size = std::min(m_visibleRows + 2, kRingSlots);
    if (size <= 0) {
        return;
    }
    if (m_ringSurfaces[0] == nullptr) {
        // Made on the first draw and kept until ReleaseSprite, so scrolling allocates nothing.
        for (int k = 0; k < size; ++k) {
            m_ringSurfaces[k] = NewCleared(m_listAllocator, m_rowSurface->Width(), m_rowHeight);
        }
    }
    // A jump of the whole ring or more leaves no row to keep. A short list lowers the limit to its
    // row count, and it never drops below 1, or a list that stands still would be refilled each
    // time.
    const int threshold = std::max(std::min(size, int(m_rowCount)), 1);
    const int top = int(m_topRow);
    const int hoverRow = m_selectionEnabled != 0 && m_hover >= 0 ? top + m_hover : -1;
    const bool hoverChanged = hoverRow != m_ringHoverRow;
    if (m_ringStart < 0 || force != 0 || std::abs(top - m_ringTop) >= threshold) {
        m_ringTop = top;
        m_ringStart = 0;
        for (int d = 0; d < size; ++d) {
            DrawSlot(d, top - 1 + d);
        }
    } else if (top != m_ringTop) {
        // Only the rows that come into view are drawn; the others keep their slots.
        const int delta = top - m_ringTop;
        const int oldFirst = m_ringTop - 1, oldEnd = m_ringTop - 1 + size;
        // Slots stay where they are and just the start moves round: start 15 and delta 3 give slot
        // 2. The second size is added because % keeps the sign in C++: start 0 and delta -1 give
        // -1, which becomes 15.
        m_ringStart = ((m_ringStart + delta) % size + size) % size;
        m_ringTop = top;
        for (int d = 0; d < size; ++d) {
            const int row = top - 1 + d;
            // From top row 10 to 12 with 16 slots the ring held rows 9 to 24 and now wants 11 to
            // 26, so just 25 and 26 are drawn, in the slots that rows 9 and 10 gave up.
            if (row < oldFirst || row >= oldEnd) {
                DrawSlot((m_ringStart + d) % size, row);
            }
        }
    }
    if (hoverChanged) {
        // The row leaving the highlight and the one entering it change their text colours.
        for (int row : {m_ringHoverRow, hoverRow}) {
            // Either row may have left the ring, or be -1 for no hover; then there is no slot to
            // draw.
            const int d = row - (m_ringTop - 1);
            if (row >= 0 && d >= 0 && d < size) {
                DrawSlot((m_ringStart + d) % size, row);
            }
        }
        m_ringHoverRow = hoverRow;
    }
}

// Puts the visible picture together in layers: ring slots, separators, highlights, and during a
// slide the shifted right blocks. Force 1 is needed when the rows' content, order or marks have
// changed, as the ring would otherwise go on showing its stored texts.
void CListCtrlWin::Redraw(int force)
{
    if (m_rowSurface == nullptr || m_drawer == nullptr) {
        return;
    }
    DrawRows(force);
    m_rowSurface->Clear();
    const int32_t L = LeftBlockWidth(m_drawer);
    const int32_t w = m_rowSurface->Width();
    const int size = std::min(m_visibleRows + 2, kRingSlots);
    for (int v = 0; v < m_visibleRows && m_topRow + uint32_t(v) < m_rowCount; ++v) {
        // The slot of visible row v: the ring begins one row above the top row.
        if (CQorvuSurface* slot = m_ringSurfaces[(m_ringStart + v + 1) % size]) {
            BlitCopy(Rect{0, 0, slot->Width(), slot->Height()}, slot, m_rowSurface, 0, v * m_rowHeight);
        }
    }
    // The line under every row reaches into the next one, so it goes over the copied rows.
    for (int v = 0; v < m_visibleRows && m_topRow + uint32_t(v) < m_rowCount; ++v) {
        const int32_t y = v * m_rowHeight;
        if (m_separator != nullptr) {
            BlitSurface(Rect{0, y + m_rowHeight - 4, m_separator->Width(), m_separator->Height()},
                        Rect{0, 0, m_separator->Width(), m_separator->Height()}, m_rowSurface, m_separator, 255,
                        0x40404040, BlitFilter::None, BlitOp::Blend);
        } else {
            m_rowSurface->FillRect(Rect{0, y + m_rowHeight - 2, w, 1}, 0, kLineColour);
        }
    }
    DrawHighlights();
    // Last, because the slide cuts its shown page out of the finished rows, separators included.
    // The header gets the same progress but its own width, so titles and columns move together.
    if (m_slide.m_kind != CListCallback::kNone) {
        ComposeSlide(L);
        if (m_header != nullptr) {
            m_header->DrawSlide(int32_t(m_slide.m_progress * float(m_header->RightBlockWidth())), m_slide.m_kind);
        }
    }
    if (m_rowArea != nullptr) {
        m_rowArea->Refresh();
    }
}

void CListCtrlWin::DrawHighlights()
{
    // The rows really on show: 30 rows from top row 25 with 14 visible are 5. The signed 64 bit
    // subtraction gives a negative number, not a huge one, should the top row lie past the end,
    // and the clamp makes it 0.
    const int shown = int(std::clamp<int64_t>(int64_t(m_rowCount) - int64_t(m_topRow), 0, m_visibleRows));
    const bool hovering = m_hover >= 0 && m_hover < shown && m_selectionEnabled != 0;
    if (m_selArea != nullptr) {
        m_selArea->Clear();
        if (m_selectionEnabled != 0) {
            // A marked row shows the marked frame while the hover's frame is elsewhere.
            for (int v = 0; v < shown; ++v) {
                if (v != m_hover && IsRowMarked(int(m_topRow) + v) != 0) {
                    m_selArea->DrawFrame(m_highlights[2], v, m_rowHeight);
                }
            }
            // The rows between two resting fingers wear the hover's frame.
            for (int v = m_rangeFirst; m_rangeMode != 0 && v >= 0 && v <= m_rangeLast && v < shown; ++v) {
                m_selArea->DrawFrame(m_highlights[0], v, m_rowHeight);
            }
        }
    }
    // The hovered row's frame over its texts: the pressed look while the button is held on it.
    if (m_rowArea != nullptr) {
        if (hovering) {
            m_rowArea->SetHighlightLook(m_pressed != 0 ? 1 : 0);
            m_rowArea->ShowRowHighlight(m_hover);
        } else {
            m_rowArea->HideRowHighlight();
        }
    }
}

// Rewrites one row straight into the row surface and not into its ring slot, so the next Redraw
// puts the stored row back. Rows outside the view are ignored.
void CListCtrlWin::RedrawCursorRow(int row, int state)
{
    const int64_t top = int64_t(m_topRow);
    const int64_t shown = std::min<int64_t>(int64_t(m_visibleRows) + 1, int64_t(m_rowCount));
    if (m_drawer == nullptr || m_rowSurface == nullptr || row < top || row >= top + shown) {
        return;
    }
    // The row just below the last whole one has no band in the area.
    const int32_t y = int32_t(row - top) * m_rowHeight;
    if (y >= m_rowSurface->Height()) {
        return;
    }
    const Rect band{0, y, m_rowSurface->Width(), std::min(m_rowHeight, m_rowSurface->Height() - y)};
    // The old texts go first; DrawRowSimple just writes, so the new text would stand on top of the
    // old one.
    m_rowSurface->FillRect(band, 0, 0);
    m_drawer->DrawRowSimple(row, int(m_firstColumn), CountColumnsFit(m_firstColumn, 0), m_rowSurface, band, state);
    if (m_selArea != nullptr) {
        m_selArea->ClearBand(int(row - top), m_rowHeight);
        if (state == 0 && m_selectionEnabled != 0 && IsRowMarked(row) != 0) {
            m_selArea->DrawFrame(m_highlights[2], int(row - top), m_rowHeight);
        }
    }
    if (m_rowArea != nullptr) {
        m_rowArea->Refresh();
    }
}

// Replaces the right part of the finished rows by two pages in motion. L is the width of the name
// block, which stands still.
void CListCtrlWin::ComposeSlide(int32_t L)
{
    const int32_t w = m_rowSurface->Width();
    const int32_t h = m_rowSurface->Height();
    const int32_t W = w - L;
    if (W <= 0) {
        return;
    }
    // Made on the first frame of a slide. A new surface is empty, so the incoming page must be
    // drawn into it.
    for (CQorvuSurface*& s : m_slideSurfaces) {
        if (s == nullptr) {
            s = NewCleared(m_listAllocator, W, h);
            m_pageBRedraw = 1;
        }
    }
    CQorvuSurface* a = m_slideSurfaces[0];
    CQorvuSurface* b = m_slideSurfaces[1];
    if (a == nullptr || b == nullptr) {
        return;
    }
    // The incoming page's right blocks, row by row as the shown ones, once per slide: the rows
    // stand still while it runs.
    if (m_pageBRedraw != 0) {
        m_pageBRedraw = 0;
        b->Clear();
        const int columns = CountColumnsFit(m_firstColumn, m_pageBPart);
        for (int v = 0; v < m_visibleRows && m_topRow + uint32_t(v) < m_rowCount; ++v) {
            const int row = int(m_topRow) + v;
            m_drawer->SetRowColour(row, 0, 0);
            m_drawer->DrawRow(row, int(m_firstColumn), columns, nullptr, b, Rect{0, v * m_rowHeight, W, m_rowHeight},
                              m_pageBPart);
            ++m_pageBDrawCount;
        }
    }
    a->Clear();
    // The shown page is taken from the row surface as it stands, then its place is cleared and
    // both pages are blended in at the new offset. With W = 700 and o = 200 the shown page keeps
    // 500 pixels and the incoming one gets 200.
    BlitCopy(Rect{L, 0, W, h}, m_rowSurface, a, 0, 0);
    m_rowSurface->FillRect(Rect{L, 0, W, h}, 0, 0);
    const int32_t o = GetSlideOffset();
    const auto put = [&](CQorvuSurface* s, int32_t sx, int32_t sw, int32_t dx) {
        if (sw > 0) {
            BlitSurface(Rect{L + dx, 0, sw, h}, Rect{sx, 0, sw, h}, m_rowSurface, s, 255, 0x40404040, BlitFilter::None,
                        BlitOp::Blend);
        }
    };
    if (m_slide.m_kind == CListCallback::kTowardsNext) {
        put(a, o, W - o, 0); // the shown page leaves to the left
        put(b, 0, o, W - o); // the next comes in from the right
    } else {
        put(a, 0, W - o, o);
        put(b, W - o, o, 0);
    }
}

// Counts the columns from first on whose cells, at 8 pixels each, still end inside the row
// surface. From an offset of 0, columns of 10, 20 and 30 cells end at 80, 240 and 480, so a width
// of 300 fits two.
int CListCtrlWin::CountColumnsFit(uint32_t first, int part) const
{
    if (m_drawer == nullptr) {
        return 0;
    }
    const int32_t width = m_rowSurface != nullptr ? m_rowSurface->Width() : 0;
    const uint32_t count = m_drawer->GetColumnCount(part);
    int fit = 0;
    int32_t x = m_leftOffset;
    for (uint32_t c = first; c < count; ++c) {
        x += 8 * m_drawer->GetColumnCells(int(c), part);
        if (x > width) {
            break;
        }
        ++fit;
    }
    return fit;
}

void CListCtrlWin::ScrollColumnsRight()
{
    // At least one column a step: from where none fits the command would never move.
    const uint32_t next = m_firstColumn + uint32_t(std::max(CountColumnsFit(m_firstColumn, 0), 1));
    SetColumnScroll(std::min(next, m_lastFirstColumn), m_lastFirstColumn, m_leftOffset);
}

void CListCtrlWin::ScrollColumnsLeft()
{
    const uint32_t back = uint32_t(std::max(CountColumnsFit(m_firstColumn, 0), 1));
    // The comparison stands before the subtraction since both numbers are unsigned: from column 2
    // a step back of 5 gives 0 and not a huge number.
    SetColumnScroll(m_firstColumn > back ? m_firstColumn - back : 0, m_lastFirstColumn, m_leftOffset);
}

void CListCtrlWin::SetColumnScroll(uint32_t first, uint32_t lastFirst, int32_t leftOffset)
{
    const bool moved = first != m_firstColumn || leftOffset != m_leftOffset;
    m_lastFirstColumn = lastFirst;
    m_firstColumn = std::min(first, lastFirst);
    m_leftOffset = leftOffset;
    if (moved) {
        // Forced, because the ring's slots still show the old columns.
        Redraw(1);
    }
}

int32_t CListCtrlWin::GetSlideOffset() const
{
    if (m_rowSurface == nullptr || m_slide.m_kind == CListCallback::kNone) {
        return 0;
    }
    const int32_t W = m_rowSurface->Width() - LeftBlockWidth(m_drawer);
    // The pixels the pages have moved so far: a progress of 0.25 over 700 pixels gives 175. The
    // clamp also covers a window narrower than its name block.
    return std::clamp(int32_t(m_slide.m_progress * float(W)), 0, std::max(W, 0));
}

void CListCtrlWin::ReleaseSprite()
{
    for (CQorvuSurface*& slot : m_ringSurfaces) {
        DeleteSurface(slot);
        slot = nullptr;
    }
    // A start of -1 makes the next DrawRows fill the whole ring, and a hover of -1 leaves no old
    // row to repaint.
    m_ringStart = m_ringTop = m_ringHoverRow = -1;
    for (int k = 0; k < 4; ++k) {
        if (CView*& strip = m_pageStrips[k]) {
            if (strip->m_sprite != nullptr) {
                strip->m_sprite->m_desc.source = nullptr;
            }
            RemoveChild(strip);
            DeleteViewObject(m_listAllocator, strip);
            strip = nullptr;
        }
        DeleteSurface(m_pageStripSurfaces[k]);
        m_pageStripSurfaces[k] = nullptr;
    }
    CListWindow::ReleaseSprite();
}

// Takes how many pages lie on either side, of which up to two count. Strips 0 and 2 are the inner
// ones and show from one page on; strips 1 and 3 stand outside them and join in from two.
void CListCtrlWin::SetPageArrows(int left, int right)
{
    const int shown[4] = {left >= 1, left >= 2, right >= 1, right >= 2};
    for (int k = 0; k < 4; ++k) {
        if (m_pageStrips[k] != nullptr) {
            m_pageStrips[k]->SetVisible(shown[k]);
            m_pageStrips[k]->Refresh();
        }
    }
}

int CListCtrlWin::CountShownPageStrips(int side) const
{
    int n = 0;
    // Side 0 is the left pair, strips 0 and 1; side 1 the right pair, strips 2 and 3.
    for (int k = 2 * side; k < 2 * side + 2; ++k) {
        n += m_pageStrips[k] != nullptr && m_pageStrips[k]->IsVisible() != 0 ? 1 : 0;
    }
    return n;
}

void CListCtrlWin::SetHeaderPages(int pageA, int pageB)
{
    if (m_header != nullptr) {
        m_header->m_pageA = pageA;
        m_header->m_pageB = pageB;
        m_header->Draw();
        m_header->Refresh();
    }
}

void CListCtrlWin::RegisterSlide()
{
    CallbackList* list = GetCallbackList();
    if (list == nullptr || m_slideRegistered) {
        return;
    }
    RegisterCallback(list, &m_slide);
    // Set after the registration, since OnRegister clears m_owner, and without an owner OnFrame
    // does nothing.
    m_slide.m_owner = this;
    m_slideRegistered = true;
}

void CListCtrlWin::UnregisterSlide()
{
    // The callback is taken off the list before its surfaces go, so no later frame composes into
    // them.
    if (m_slideRegistered) {
        UnregisterCallback(&m_slide, GetCallbackList());
        m_slideRegistered = false;
    }
    m_slide.m_owner = nullptr;
    m_slide.m_kind = CListCallback::kNone;
    for (CQorvuSurface*& s : m_slideSurfaces) {
        DeleteSurface(s);
        s = nullptr;
    }
}

// ---- CListCallback

void CListCallback::OnRegister()
{
    m_kind = kNone;
    m_owner = nullptr;
    m_lastTime = host::TimeGetTime();
    m_elapsed = 0;
    m_duration = kDuration;
    m_progress = 0.0f;
    m_target = -1;
}

void CListCallback::StartSlide(int kind)
{
    m_lastTime = host::TimeGetTime();
    m_kind = kind;
    // An elapsed time of 0 tells OnFrame that this is the slide's first frame. m_previous and
    // m_target are set by GoToPage before the start and stay as they are.
    m_elapsed = 0;
    m_progress = 0.0f;
}

void CListCallback::OnFrame()
{
    if (m_kind == kNone || m_owner == nullptr) {
        return;
    }
    // Preparation for the slide: the header writes the titles of both pages and the incoming rows
    // are marked for drawing. It happens here and not in StartSlide, so a slide started anew in
    // its course is prepared for its new target.
    if (m_elapsed == 0) {
        if (m_owner->m_header != nullptr) {
            // No lit or pressed title while the titles move; clicks still sort.
            m_owner->m_header->m_inputDisabled = 1;
            m_owner->m_header->SetHover(nullptr, 0, -1, 0);
        }
        m_owner->SetHeaderPages(m_previous, m_target);
        m_owner->m_pageBPart = 1;
        m_owner->m_pageBRedraw = 1;
    }
    const uint32_t now = host::TimeGetTime();
    m_elapsed += now - m_lastTime; // unsigned: a clock that wrapped still moves forward
    m_lastTime = now;
    const bool finished = m_elapsed >= m_duration;
    if (finished) {
        // The last step is cut to the full duration, so the progress ends at exactly 1 and the
        // incoming page reaches its place.
        m_elapsed = m_duration;
    }
    // A duration of 0 counts as finished and is not divided by. At a quarter of the duration the
    // progress is 0.25.
    m_progress = m_duration == 0 ? 1.0f : float(m_elapsed) / float(m_duration);
    m_owner->Redraw(0);
    if (finished) {
        // The kind is cleared before SetPage, whose Redraw would otherwise compose the slide once
        // more over the new page.
        m_kind = kNone;
        if (m_owner->m_header != nullptr) {
            m_owner->m_header->m_inputDisabled = 0;
        }
        // CommitPage makes the incoming page the shown one in the source, and SetPage then brings
        // tabs, header, rows and arrows in line with it.
        m_owner->CommitPage();
        m_owner->SetPage(m_target);
        m_elapsed = 0;
    }
}

void CListCtrlWin::SortByColumn(int column)
{
    int direction = 0;
    const int page = m_drawer != nullptr ? m_drawer->GetPage(0) : 0;
    // A second click on the same column of the same page turns the order, and forgetting the
    // column makes the third click start over: the directions run 0, 1, 0, 1. After a page change
    // the first click starts at 0 again.
    if (column == m_lastSortColumn && page == m_lastSortPage) {
        direction = 1;
        m_lastSortColumn = -1;
    } else {
        m_lastSortColumn = column;
    }
    m_lastSortPage = page;
    if (m_drawer == nullptr) {
        return;
    }
    // Columns with firstAsIs 1 start with direction 1, the compare as it is, and run 1, 0, 1, 0.
    // The check column's number is past the page's columns, so it is not looked up here.
    if (column < int(m_drawer->GetColumnCount(0)) && m_drawer->GetFirstAsIs(column, 0) == 1) {
        direction = 1 - direction;
    }
    // The rows are reordered only once the buttons are up; a quit ends the wait and the list.
    while (IsKeyDown(VK_LBUTTON) != 0 || IsKeyDown(VK_RBUTTON) != 0) {
        if (FrameStep() != 0) {
            host::PostQuitMessage(0);
            Cancel();
            return;
        }
    }
    PlaySoundById(kConfirmSound);
    // 0 means that the column does not exist, so neither the header's mark nor the rows change.
    if (m_drawer->SortByColumn(column, direction, m_cursor, 0) == 0) {
        return;
    }
    if (m_imagePanel != nullptr) {
        m_imagePanel->Layout(); // the cards take the rows' new order now, not at the next hover
    }
    if (m_header != nullptr) {
        // The page is stored with the column because the same number is a different column on
        // another page.
        m_header->m_sortPage = m_header->m_pageA;
        m_header->m_sortColumn = column;
        m_header->m_sortDirection = direction;
        m_header->Draw();
    }
    // Forced: the row numbers are the same, but other rows stand behind them now.
    Redraw(1);
}

void CListCtrlWin::SetPage(int page)
{
    if (m_header != nullptr) {
        m_header->m_pageA = page;
        m_header->m_pageB = -1;
        m_header->Draw();
    }
    m_pageBPart = 0;
    Redraw(1);
}

// Marks or unmarks the clicked row and returns 1 when a row was hit, even if the row refused the
// change. 0 tells the caller that the click met no row.
int CListCtrlWin::HandleRowClick(const ViewEvent& event)
{
    if (!IsVisible() || m_closed != 0 || event.id != kListRowAreaId || m_drawer == nullptr) {
        return 0;
    }
    const int r = HitRow(FieldPoint{event.x, event.y});
    const uint32_t row = m_topRow + uint32_t(r);
    // r is tested first: for -1 the sum above has wrapped and means nothing.
    if (r < 0 || row >= m_rowCount) {
        return 0;
    }
    if (m_selectionEnabled != 0) {
        bool changed = true;
        // A marked row is let go, except in a choice of exactly one. There the click falls through
        // to the next branch, where a row that can be picked is simply marked again.
        if (m_drawer->IsRowSelected(int(row)) != 0 && m_drawer->IsExactlyOne() == 0) {
            PlaySoundById(kConfirmSound);
            m_drawer->SetRowSelected(int(row), 0);
        } else if (m_drawer->IsRowEnabled(int(row)) != 0) {
            PlaySoundById(kConfirmSound);
            m_drawer->SetRowSelected(int(row), 1);
        } else {
            PlaySoundById(kSoundRefused);
            changed = false;
        }
        // The cursor goes to the clicked row even when it was refused, which is why the callers
        // ask CanDecideRow before they decide on it. After a change ResetCursor moves it to the
        // first marked row.
        m_cursor = int(row);
        if (changed) {
            Redraw(1);
            ResetCursor();
            UpdateButtons();
        }
    }
    return 1;
}

// Ends the list with the row for the modal loop and the pick result for the caller. A negative
// sound plays nothing, for clicks that have already sounded. Callers check m_closed before they
// come here, so the first result stands.
void CListCtrlWin::EndWith(int32_t result, int pickResult, int sound)
{
    if (sound >= 0) {
        PlaySoundById(sound);
    }
    GetModalLoopState().modalResult = result;
    GetModalLoopState().modalEndFlag = 1;
    SetPickResult(pickResult);
    m_closed = 1;
}

void CListCtrlWin::OnEvent(ViewEvent& event)
{
    CListWindow::OnEvent(event);
    // The base class may have closed the list just now, so m_closed is asked after its turn.
    if (event.code != kEventClick || m_closed != 0) {
        return;
    }
    switch (event.id) {
    case kListDecideId:
        EndWith(m_cursor, kPickResultConfirm, kConfirmSound);
        break;
    case kListExtraId:
        EndWith(m_cursor, kPickResultExtraConfirm, kConfirmSound);
        break;
    // A list opened over another one reports its decision as going back, but keeps the row in the
    // result.
    case kListNestedDecideId:
        EndWith(m_cursor, kPickResultBack, kCancelSound);
        break;
    case kListCloseId:
    case kListNestedCloseId:
        m_cursor = -1;
        EndWith(-1, kPickResultCancel, kCancelSound);
        break;
    case kListMapId:
        m_cursor = -1;
        EndWith(-1, kPickResultShowMap, -1);
        break;
    case kListScrollColumnsLeftId:
        ScrollColumnsLeft();
        break;
    case kListScrollColumnsRightId:
        ScrollColumnsRight();
        break;
    case kListHeaderId:
        if (m_header != nullptr) {
            const int column = m_header->ColumnAt(FieldPoint{event.x, event.y});
            if (column != -1) {
                SortByColumn(column);
            }
        }
        break;
    default:
        break;
    }
}

// ---- CListBox

int CListBox::CanDecideRow(int) const
{
    return 0;
}

void CListBox::InitCursor()
{
    m_cursor = -1;
    if (m_drawer == nullptr) {
        return;
    }
    // A list that may be left with nothing picked starts on row 0. Otherwise the first marked row
    // is taken, and without one the cursor stays at -1.
    if (m_drawer->GetMinSelect() == 0) {
        m_cursor = 0;
        return;
    }
    for (uint32_t r = 0; r < m_rowCount; ++r) {
        if (m_drawer->IsRowSelected(int(r)) != 0) {
            m_cursor = int(r);
            return;
        }
    }
}

void CListBox::ResetCursor()
{
    m_cursor = -1;
    if (m_drawer == nullptr) {
        return;
    }
    // The first marked row, else the first that can be picked, else -1. In a single choice that
    // has just been clicked, the first marked row is the clicked one, and CListBox::OnEvent
    // decides by it.
    for (uint32_t r = 0; r < m_rowCount && m_cursor == -1; ++r) {
        if (m_drawer->IsRowSelected(int(r)) != 0) {
            m_cursor = int(r);
        }
    }
    for (uint32_t r = 0; r < m_rowCount && m_cursor == -1; ++r) {
        if (m_drawer->IsRowEnabled(int(r)) != 0) {
            m_cursor = int(r);
        }
    }
    ShowNarration("");
}

void CListBox::UpdateButtons()
{
    if (m_drawer == nullptr) {
        return;
    }
    const int sel = m_drawer->GetSelectedCount();
    // The pick state may hold each command back; the limits always hold the decide button back.
    auto allowed = [this](PickSummaryCallback callback) { return callback == nullptr || callback(this) != 0; };
    if (m_decide != nullptr) {
        // Both limits are included: with a minimum of 1 and a maximum of 3 the button works for 1,
        // 2 and 3 marked rows. Callback A is asked only once the limits hold.
        const bool inLimits = sel >= m_drawer->GetMinSelect() && sel <= m_drawer->GetMaxSelect();
        m_decide->SetEnabled(inLimits && allowed(GetPickSummaryCallbackA()) ? 1 : 0);
        m_decide->Refresh();
    }
    if (m_close != nullptr) {
        m_close->SetEnabled(allowed(GetPickSummaryCallbackB()) ? 1 : 0);
        m_close->Refresh();
    }
    if (m_extra != nullptr) {
        m_extra->SetEnabled(allowed(GetPickSummaryCallbackC()) ? 1 : 0);
        m_extra->Refresh();
    }
}

void CListBox::ShowNarration(const char* text)
{
    // An empty text does not always empty the line: once the maximum is reached, the pick state's
    // text for the list takes its place. That is why ShowNarration("") is called after each change
    // of the selection.
    if ((text == nullptr || text[0] == '\0') && m_drawer != nullptr && m_drawer->GetMaxSelect() > 0 &&
        m_drawer->GetSelectedCount() >= m_drawer->GetMaxSelect()) {
        text = GetPickListText();
    }
    // Kept even when there is no view to show it, as SetVisible reads it to decide whether the
    // line comes back.
    CopyNarration(m_narrationText, text);
    if (m_narrationLine == nullptr || m_narrationSurface == nullptr) {
        return;
    }
    m_narrationSurface->Clear();
    if (m_narrationText[0] != '\0') {
        if (m_narrationPlate != nullptr) {
            BlitCopy(Rect{0, 0, m_narrationPlate->Width(), m_narrationPlate->Height()}, m_narrationPlate,
                     m_narrationSurface, 0, 0);
        }
        CTextArea area(m_narrationSurface);
        ApplyTextStyle(0, &area);
        area.SetColors(0xFFF8F0E0u, 0xFFF8F0E0u);
        area.m_pen = TextPoint{42, 10};
        area.DrawString(m_narrationText);
    }
    m_narrationLine->SetVisible(m_narrationText[0] != '\0' ? 1 : 0);
    m_narrationLine->Refresh();
}

void CListBox::SelectAll()
{
    if (m_drawer == nullptr) {
        return;
    }
    // Rows that cannot be taken (disabled by the caller) are passed over; the walk ends at the last
    // row even when the maximum is never reached.
    for (uint32_t r = 0; r < m_rowCount && m_drawer->GetSelectedCount() < m_drawer->GetMaxSelect(); ++r) {
        m_drawer->SetRowSelected(int(r), 1);
        // The cursor ends on the last marked row that the walk passed, not on a row that refused
        // the mark.
        if (m_drawer->IsRowSelected(int(r)) != 0) {
            m_cursor = int(r);
        }
    }
    RefreshAfterSelection();
}

void CListBox::RefreshAfterSelection()
{
    // Rows, buttons and narration all depend on the selected count, so they are refreshed
    // together, after the marks have been changed.
    Redraw(1);
    UpdateButtons();
    ShowNarration("");
    if (m_imagePanel != nullptr) {
        m_imagePanel->RefreshButtons(); // the cards show the rows' new marks
    }
}

void CListBox::SelectNone()
{
    if (m_drawer == nullptr) {
        return;
    }
    // The drawer ignores disabled rows, so one that came in marked keeps its mark and the count
    // may never reach 0; the row count ends the walk then.
    for (uint32_t r = 0; r < m_rowCount && m_drawer->GetSelectedCount() != 0; ++r) {
        m_drawer->SetRowSelected(int(r), 0);
    }
    m_cursor = 0;
    RefreshAfterSelection();
}

void CListBox::DragSelect(int previous, int hover)
{
    // Painting marks by dragging is for mode 1 with more than one choice. Without a previous row
    // the pointer has just come in, and no row has been left yet.
    if (m_mode != 1 || m_drawer == nullptr || m_drawer->GetMaxSelect() <= 1 || previous < 0) {
        return;
    }
    // A fast pointer skips rows, so the walk fills the gap: from row 3 to 6 it toggles 3, 4 and 5,
    // from 3 to 1 it toggles 3 and 2. Leaving the rows gives distance 0, which still toggles the
    // one row left.
    const int distance = hover >= 0 ? (hover > previous ? hover - previous : previous - hover) : 0;
    const int n = distance > 1 ? distance : 1;
    const int step = hover >= 0 && hover < previous ? -1 : 1;
    // The rows left behind are toggled; the row being entered waits until it is left.
    const uint32_t enabledBefore = GetEnabledMask();
    bool toggled = false;
    for (int k = 0; k < n; ++k) {
        const int row = int(m_topRow) + previous + step * k;
        if (ToggleRowByHand(row) != 0) {
            m_cursor = row;
            toggled = true;
            RedrawRowSlot(row); // a fast move skips rows the hover never redraws
        }
    }
    if (toggled) {
        // A selection that fills up disables the other rows: they need their new look too.
        if (GetEnabledMask() != enabledBefore) {
            Redraw(1);
        }
        ResetCursor();
        UpdateButtons();
    }
}

// Turns one row's mark round under the limits of a click and returns 1 when the mark was changed.
// A row past the end, a disabled one, the one mark of an exact choice and an unmarked row of a
// full selection all stay as they are.
int CListBox::ToggleRowByHand(int row)
{
    if (m_drawer == nullptr || row < 0 || uint32_t(row) >= m_rowCount || CanDecideRow(row) == 0) {
        return 0;
    }
    if (m_drawer->IsRowSelected(row) != 0) {
        if (m_drawer->IsExactlyOne() != 0) {
            return 0;
        }
        m_drawer->SetRowSelected(row, 0);
        return 1;
    }
    if (m_drawer->IsRowEnabled(row) == 0) {
        return 0;
    }
    m_drawer->SetRowSelected(row, 1);
    return 1;
}

void CListBox::TwoFingerRange(const ViewEvent& event)
{
    if (!IsVisible() || m_closed != 0 || (m_drawer != nullptr && m_drawer->GetMaxSelect() <= 1)) {
        return;
    }
    const bool lifted = (event.id & kGestureEnd) != 0;
    m_rangeMode = lifted ? 0 : 1;
    // Set while both fingers rest on the rows, so that a click which the touch produces in the
    // meantime is swallowed in OnEvent.
    m_suppressClick = lifted ? 0 : 1;
    int first = m_rangeFirst;
    int last = m_rangeLast;
    const int a = HitRow(FieldPoint{event.x, event.y});
    const int b = HitRow(FieldPoint{event.x2, event.y2});
    // A finger that slips off the rows leaves the last range in force instead of dropping it.
    if (a >= 0 && b >= 0) {
        first = std::min(a, b);
        last = std::max(a, b);
    }
    if (first != m_rangeFirst || last != m_rangeLast || lifted) {
        m_rangeFirst = first;
        m_rangeLast = last;
        if (m_rangeMode != 0) {
            Redraw(0);
        }
    }
    if (!lifted) {
        return;
    }
    if (first >= 0) {
        // Each row is turned round on its own: in the range 2 to 4 with row 3 marked, 2 and 4
        // become marked and 3 is let go. A range that was never set starts at -1 and is skipped.
        for (int v = first; v <= last; ++v) {
            ToggleRowByHand(int(m_topRow) + v);
        }
    }
    // The range is forgotten before the redraw, so its frames vanish together with the new marks'
    // appearance.
    m_rangeFirst = m_rangeLast = -1;
    Redraw(1);
    ResetCursor();
    UpdateButtons();
    Redraw(0);
}

void CListBox::OnEvent(ViewEvent& event)
{
    if (m_closed != 0) {
        return;
    }
    if (event.code == kEventClick && m_suppressClick != 0) {
        m_suppressClick = 0; // the click the resting fingers made
        return;
    }
    if (event.code == kEventClick && m_panning != 0) {
        return; // the finger that scrolled the rows lifted: its touch is no pick
    }
    if (event.code == kEventClick && event.id == kListSelectAllId) {
        SelectAll();
        return;
    }
    if (event.code == kEventClick && event.id == kListSelectNoneId) {
        SelectNone();
        return;
    }
    if (event.code == kEventTwoFingerTouch) {
        TwoFingerRange(event);
    }
    if (event.code == kEventClick && event.id == kListRowAreaId) {
        // A click that decides a single choice takes its row as it is: the row that came marked is
        // decided, not let go (the pick was lost, as if nothing had been chosen).
        const int hit = HitRow(FieldPoint{event.x, event.y});
        const uint32_t marked = m_topRow + uint32_t(hit);
        if ((m_mode == 0 || m_mode == 2) && hit >= 0 && marked < m_rowCount && m_drawer != nullptr &&
            m_selectionEnabled != 0 && IsVisible() && m_drawer->IsSingleSelect() != 0 &&
            m_drawer->IsRowSelected(int(marked)) != 0 && CanDecideRow(int(marked)) != 0) {
            PlaySoundById(kConfirmSound);
            m_cursor = int(marked);
            EndWith(m_cursor, kPickResultConfirm, -1);
            return;
        }
        // From here on the click has marked its row, if it could. Modes 0 and 2 then decide the
        // list at once, mode 3 closes it to show details, and the other modes go no further than
        // the mark.
        if (HandleRowClick(event) == 0) {
            return;
        }
        const int r = HitRow(FieldPoint{event.x, event.y});
        const bool onRow = r >= 0 && r < std::min(m_visibleRows + 1, int(m_rowCount));
        // A refused click leaves its row in the cursor as well, and CanDecideRow keeps a disabled
        // one from being decided.
        if ((m_mode == 0 || m_mode == 2) && onRow && m_cursor >= 0 && uint32_t(m_cursor) < m_rowCount &&
            CanDecideRow(m_cursor) != 0) {
            EndWith(m_cursor, kPickResultConfirm, -1);
        } else if (m_mode == 3 && m_cursor >= 0 && CanDecideRow(m_cursor) != 0) {
            // The row is stored in the pick state, where Create reads it as the first row to show,
            // so a list opened again can start there.
            SetPickPresetIndex(m_cursor);
            EndWith(m_cursor, kPickResultShowDetails, -1);
        }
        return;
    }
    if (event.code == kEventRightClick) {
        // In a list opened over another, a right click goes one level back. In a first-level list
        // it counts as the close button and works only while that button is there and enabled.
        if (GetPickDepth() >= 2) {
            EndWith(-1, kPickResultBack, kCancelSound);
        } else if (m_close != nullptr && m_close->HasFlags(ViewFlags::kEnabled)) {
            PlaySoundById(kCancelSound);
            Cancel();
        }
        return;
    }
    CListCtrlWin::OnEvent(event);
}

// ---- CListBase

CListBase::CListBase(ListSource* source) : m_source(source) {}

CListBase::~CListBase()
{
    CListBase::ReleaseSprite();
}

// Builds the list from the source. The order matters: the drawer comes first since all widths are
// read through it, the frames before the row area that shows them, the tabs before the header. It
// returns 0 when the drawer or a requested card panel cannot be had, and the parts made so far are
// freed by ReleaseSprite. Most other parts may be missing; later code tests them for null.
int CListBase::Create(ovgl::IMemoryAllocator* allocator, int minimum, int maximum, int mode, uint32_t priority,
                      int closeStyle, int rowHeight, int imageKind)
{
    (void)minimum;
    (void)maximum;
    // Not the root heap: at 1920 x 1200 its few MiB left after the arenas ran dry part way, and the
    // list showed its frame without rows, light or cards.
    m_listAllocator = ovgl::GetGeneralArenaOrRoot(allocator);
    m_imageKind = imageKind;
    m_mode = mode;
    m_rowHeight = rowHeight <= 0 ? 32 : rowHeight;
    m_rowCount = m_source != nullptr ? m_source->count : 0;
    // Mode 4 is for looking only: rows get no hover frame and clicks mark nothing.
    m_selectionEnabled = mode != 4 ? 1 : 0;
    m_baseDrawer = NewViewObject<CListBaseDL>(m_listAllocator);
    if (m_baseDrawer == nullptr) {
        return 0;
    }
    m_baseDrawer->m_source = m_source;
    m_drawer = m_baseDrawer;

    const Size panel = ImagePanelSize(imageKind);
    const ListLayout layout = ComputeListLayout(ScreenWidth(), ScreenHeight(), m_rowHeight, panel.w);
    Rect list = layout.list;
    list.y += m_bandLowering; // the lists with an information band leave room above the rows
    list.h -= m_bandShrink;
    // The pick state's stretched lists reach the bottom of the screen.
    Rect window = layout.window;
    if (IsListStretched() != 0 && window.y + window.h < ScreenHeight()) {
        window.h = ScreenHeight() - window.y;
    }
    m_listRect = list;
    m_id = kListWindowId;
    m_allocator = m_listAllocator;
    m_priority = priority;
    Place(window);
    m_flags |= ViewFlags::kCatchesInput;
    m_flags &= ~ViewFlags::kPassEvents;

    // The frame: a plate behind the tabs, header, rows and buttons.
    // The background is one of the shared full-size surfaces when one is free and large enough.
    m_frame = AcquireSharedSurface(&m_backgroundSlot, GetSharedSurfacePool(), 1);
    // A slot with no surface (no screen yet) is given back: the frame is then the list's own.
    if (m_frame == nullptr || m_frame->Width() < window.w || m_frame->Height() < window.h) {
        ReleaseSharedSurface(GetSharedSurfacePool(), &m_backgroundSlot);
        m_frame = nullptr;
    }
    if (m_frame != nullptr) {
        // Taken before the alpha flag is added, because ReleaseSprite puts these flags back when
        // the surface is returned.
        m_backgroundFlags = m_frame->Flags();
        m_frame->Clear();
        m_frame->SetFlags(uint16_t(m_frame->Flags() | kSurfaceHasAlpha));
    } else {
        m_frame = NewCleared(m_listAllocator, window.w, window.h);
    }
    // Behind the list the middle of the full-screen backdrop; a stretched list covers its hidden
    // owner and shows none.
    if (m_frame != nullptr && IsListStretched() == 0) {
        DrawListBackdrop(m_frame, GetListBackgroundPicture(), Size{window.w, window.h}, m_listAllocator);
    }
    for (int set : kFrameImageSets) {
        LoadImageSet(set);
    }
    m_heldFrameSets = 1;
    if (m_frame != nullptr) {
        // The banner behind header and rows, centred; a narrow window shows its middle. Its ground
        // is see-through, so an opaque ground goes under it (a dialog's texts showed between the
        // rows): inside the banner's rim only, so the list keeps one frame.
        const int32_t bannerW = std::min(kBannerWidth, window.w);
        Rect banner{(window.w - bannerW) / 2, list.y - 42, bannerW, list.h + 50};
        // A list with an information band takes it into the banner: above the banner the band's
        // texts stood on the map.
        if (m_bandLowering != 0) {
            banner.y -= kBandAboveBanner;
            banner.h += kBandAboveBanner;
        }
        m_frame->FillRect(
            Rect{banner.x + kBannerRim, banner.y + kBannerRim, banner.w - 2 * kBannerRim, banner.h - 2 * kBannerRim}, 0,
            kGroundColour);
        // The ground goes on under the command plate: the see-through foot of the banner and the
        // rows between it and the plate showed the ○/× plate of the dialog the list was opened over.
        const int32_t rowsH = std::min(list.h / m_rowHeight, kMaxRingRows) * m_rowHeight;
        const Rect plate = GetListCommandPlateRect(Rect{list.x, list.y, list.w, rowsH}, m_bandLowering != 0 ? 2 : 1,
                                                   window.w, ScreenHeight());
        const int32_t groundEnd = banner.y + banner.h - kBannerRim;
        const int32_t plateFoot = plate.y + kPlateH / 2;
        // Fills just the strip that the banner leaves open. For a list at y 259 and 450 high on a
        // screen of 1080, the banner's ground ends at 713 and the middle of the plate is at 721 +
        // 44 = 765, so 52 rows of pixels are filled.
        const int32_t footTop = std::min(groundEnd, plateFoot);
        if (plateFoot > footTop) {
            m_frame->FillRect(Rect{plate.x + kBannerRim, footTop, plate.w - 2 * kBannerRim, plateFoot - footTop}, 0,
                              kGroundColour);
        }
        CQorvuSurface* holder = m_frame;
        DrawImageFrame(kImageBannerFirst, kImageBannerFirst + 8, &holder, banner, 0, nullptr, BlitOp::BlendMaxAlpha);
    }
    ShowSurface(this, m_frame, window);

    // Rows: a whole number of them, at most what the row ring holds.
    const int32_t areaW = list.w - kScrollBarWidth - kAreaMargin;
    // The ring needs two slots more than the visible rows, one above and one below, hence the
    // limit.
    m_visibleRows = std::min(list.h / m_rowHeight, kMaxRingRows);
    const int32_t areaH = m_visibleRows * m_rowHeight;
    if (m_frame != nullptr) {
        // The first column's frame, from the header's top to the rows' foot.
        CQorvuSurface* holder = m_frame;
        DrawImageFrame(kImageNameFrameFirst, kImageNameFrameFirst + 8, &holder,
                       Rect{list.x - kHeaderFirstTitle, list.y - 32, LeftBlockWidth(m_drawer) + 60, areaH + 32}, 0,
                       nullptr, BlitOp::BlendMaxAlpha);
    }
    // The page strips: 8 wide, 5 apart, in the empty margin at each end of the right block.
    const int32_t L = LeftBlockWidth(m_drawer);
    // Strips 0 and 2 are the inner ones of their side and are 16 pixels shorter than the outer
    // strips 1 and 3: for an area of 448 the heights are 362 and 378. SetPageArrows depends on
    // this order.
    const int32_t stripX[4] = {L + 15, L + 2, areaW + 4, areaW + 17};
    const int32_t stripH[4] = {std::max(areaH - 86, 8), std::max(areaH - 70, 8), std::max(areaH - 86, 8),
                               std::max(areaH - 70, 8)};
    for (int k = 0; k < 4; ++k) {
        const Rect at{list.x + stripX[k], list.y + (areaH - stripH[k]) / 2, 8, stripH[k]};
        m_pageStrips[k] = NewViewObject<CView>(m_listAllocator);
        if (m_pageStrips[k] == nullptr) {
            continue;
        }
        PlaceView(m_pageStrips[k], m_listAllocator, 0, priority + 2, this, at);
        // Null on purpose: with an allocator given, DrawImageFrame makes the surface itself,
        // whereas the calls that draw onto the frame pass a surface and no allocator.
        m_pageStripSurfaces[k] = nullptr;
        DrawImageFrame(kImagePageStrip, kImagePageStrip + 2, &m_pageStripSurfaces[k], Rect{0, 0, at.w, at.h}, 0,
                       m_listAllocator, BlitOp::Blend);
        ShowSurface(m_pageStrips[k], m_pageStripSurfaces[k], at);
        AddChild(m_pageStrips[k]);
        // Pictures over the rows' margin: a click there, shown or hidden, is the row's.
        m_pageStrips[k]->SetInputEnabled(0);
        m_pageStrips[k]->SetVisible(0);
    }
    m_separator = nullptr;
    DrawImageFrame(kImageSeparatorFirst, kImageSeparatorFirst + 2, &m_separator, Rect{0, 0, areaW, 8}, 0,
                   m_listAllocator, BlitOp::Blend);
    // The order is the look number used by SetHighlightLook and DrawHighlights: hover, pressed,
    // marked. Each frame is a row high plus 6 pixels at both ends.
    const int firsts[3] = {kImageHoverFirst, kImagePressedFirst, kImageMarkedFirst};
    for (int k = 0; k < 3; ++k) {
        m_highlights[k] = nullptr;
        DrawImageFrame(firsts[k], firsts[k] + 8, &m_highlights[k],
                       Rect{0, 0, areaW, m_rowHeight + 2 * kHighlightMargin}, 0, m_listAllocator, BlitOp::Blend);
    }
    m_rowArea = NewViewObject<CListArea>(m_listAllocator);
    if (m_rowArea != nullptr) {
        m_rowArea->m_owner = this;
        PlaceView(m_rowArea, m_listAllocator, kListRowAreaId, priority + 1, this, Rect{list.x, list.y, areaW, areaH});
        m_rowSurface = NewCleared(m_listAllocator, areaW, areaH);
        ShowSurface(m_rowArea, m_rowSurface, Rect{0, 0, areaW, areaH});
        AddChild(m_rowArea);
        m_rowArea->m_highlightEnabled = m_selectionEnabled;
        m_rowArea->BuildHighlight(priority + 2, m_listAllocator);
    }
    // Over the rows: the marked and range frames, in a layer of their own.
    m_selArea = NewViewObject<CSelArea>(m_listAllocator);
    if (m_selArea != nullptr) {
        m_selArea->Build(priority + 1, Rect{list.x, list.y, areaW, areaH}, this, m_listAllocator);
        AddChild(m_selArea);
    }
    // The scroll bar right of the rows; a list whose rows all fit has none to use.
    m_scrollBar = NewWidgetPart<CVScrollBar>(m_listAllocator);
    if (m_scrollBar != nullptr) {
        m_scrollBar->Create(
            this, Rect{list.x + list.w - kScrollBarWidth, list.y, CScroller::kThickness, list.h - kScrollBarFootGap}, 0,
            priority + 2, m_listAllocator);
        m_scrollBar->m_minimum = 0;
        // The bar counts in rows: all rows as the total, the visible ones as a page, and its
        // position is the top row.
        m_scrollBar->m_total = m_rowCount;
        m_scrollBar->m_page = uint32_t(m_visibleRows);
        m_scrollBar->m_position = 0;
        m_scrollBar->m_pixelStep = std::max(m_rowHeight, 1);
        m_scrollBar->m_subStep = 0;
        AddChild(m_scrollBar);
        if (uint32_t(m_visibleRows) >= m_rowCount) {
            m_scrollBar->SetEnabled(0);
            m_scrollBar->SetVisible(0);
        }
        m_scrollBar->Refresh();
    }

    // Tabs, one per page, reaching up into the title plate.
    CreatePageTabs(priority + 11, list.x, list.y - kTabsAbove);

    // Made after the tabs, because CreatePageTabs may bring back the remembered page and the
    // header takes its titles from the source's shown page.
    m_header = NewViewObject<CListHeaderView>(m_listAllocator);
    if (m_header != nullptr) {
        m_header->Build(m_drawer, priority + 11, Rect{list.x - kHeaderFirstTitle, list.y - 32, list.w + 57, 32},
                        m_listAllocator, this);
        // Build has already drawn once without knowing the page, and the sort mark depends on it,
        // so the page is set and the header drawn again.
        m_header->m_pageA = m_source != nullptr ? m_source->page[0] : 0;
        m_header->Draw();
        AddChild(m_header);
    }

    // The card stack left of the rows, over the same rows; a list asked for one is not built without it.
    if (panel.w > 0) {
        const Rect at{list.x - panel.w, list.y + list.h / 2 - panel.h / 2, panel.w, panel.h};
        PickItem* rows = m_source != nullptr ? m_source->rows : nullptr;
        // With a check column the cards may mark as many items as there are rows, otherwise one.
        const int selection = m_source != nullptr && m_source->checkColumn != 0 ? int(m_rowCount) : 1;
        const size_t bytes = imageKind == kImagePanelItems    ? sizeof(CLappedImageItemList)
                             : imageKind == kImagePanelForces ? sizeof(CLappedImageForceList)
                             : imageKind == kImagePanelHisaku ? sizeof(CLappedImageHisakuList)
                             : imageKind == kImagePanelUnits  ? sizeof(CLappedImageUnitList)
                             : imageKind == kImagePanelNetCards || imageKind == kImagePanelNetUserCards
                                 ? sizeof(CLappedImageNetUserCardList)
                                 : sizeof(CLappedImagePersonList);
        // The memory comes from the list's allocator and the object is built in place, so it goes
        // back through DeleteViewObject with the same allocator.
        void* block = m_listAllocator->Alloc(bytes, &ovgl::kProgramRecord);
        if (block == nullptr) {
            LogLine("list: no room for the image panel\n");
            return 0;
        }
        if (imageKind == kImagePanelItems) {
            m_imagePanel = new (block)
                CLappedImageItemList(priority + 10, at, int(m_rowCount), rows, selection, this, m_listAllocator);
        } else if (imageKind == kImagePanelHisaku) {
            m_imagePanel = new (block)
                CLappedImageHisakuList(priority + 10, at, int(m_rowCount), rows, selection, this, m_listAllocator);
        } else if (imageKind == kImagePanelForces) {
            m_imagePanel = new (block)
                CLappedImageForceList(priority + 10, at, int(m_rowCount), rows, selection, this, m_listAllocator);
        } else if (imageKind == kImagePanelUnits) {
            m_imagePanel = new (block)
                CLappedImageUnitList(priority + 10, at, int(m_rowCount), rows, selection, this, m_listAllocator);
        } else if (imageKind == kImagePanelNetCards) {
            m_imagePanel = new (block) CLappedImageNetCardList(priority + 10, at, int(m_rowCount), kNetCardCapacity,
                                                               rows, selection, this, m_listAllocator);
        } else if (imageKind == kImagePanelNetUserCards) {
            m_imagePanel = new (block)
                CLappedImageNetUserCardList(priority + 10, at, int(m_rowCount), rows, selection, this, m_listAllocator);
        } else {
            m_imagePanel = new (block)
                CLappedImagePersonList(priority + 10, at, int(m_rowCount), rows, selection, this, m_listAllocator);
        }
        m_imagePanel->SetLinkedListWindow(this);
        AddChild(m_imagePanel);
    }

    // The plates above and below the rows, and the buttons on the command plate.
    const bool nested = GetPickDepth() >= 2;
    const int extraKind = GetPickExtraConfirmKind();
    const bool hasDecide = mode == 1 || mode == 2 || nested;
    const bool hasClose = closeStyle != 3;
    // The plates are placed by the whole rows and not by the full list height, so no gap of part
    // of a row opens above the command plate.
    const Rect rows{list.x, list.y, list.w, areaH};
    const int variant = m_bandLowering != 0 ? 2 : 1;
    const Rect titlePlate = GetListTitlePlateRect(rows, variant, window.w, ScreenHeight());
    const Rect commandPlate = GetListCommandPlateRect(rows, variant, window.w, ScreenHeight());
    if (m_frame != nullptr && !(IsListStretched() != 0 && IsPickBareFrame() != 0)) {
        LoadImageSet(kPlateImageSet);
        CQorvuSurface* holder = m_frame;
        DrawImageFrame(kImageTitlePlate, kImageTitlePlate, &holder, titlePlate, 0, nullptr, BlitOp::BlendMaxAlpha);
        // The plate's picture has to fit the buttons made further down: the extra command takes
        // the widest, decide and close together the one for two, a single button the one for one.
        const int command = extraKind != -1         ? kImageCommandPlateExtra
                            : hasDecide && hasClose ? kImageCommandPlateTwo
                            : hasDecide || hasClose ? kImageCommandPlateOne
                                                    : -1;
        if (command != -1) {
            DrawImageFrame(command, command, &holder, commandPlate, 0, nullptr, BlitOp::BlendMaxAlpha);
        }
        // The plates are part of the frame's pixels now, so their pictures can go. The buttons
        // load the set again below and hold it for as long as they live.
        ReleaseImageSet(kPlateImageSet);
        // The title on the plate: the picked kind's own, else the open dialog's.
        const int title = GetPickTypeCode() == kPickTypeResults ? kOwnTitleNumber : GetTopDialogId();
        DrawDialogTitleImage(title, m_frame, m_listAllocator, (window.w - kTitleImageWidth) / 2,
                             ListTitleImageY(titlePlate, list, m_pageCount));
    }
    HoldImageSets6To9(1);
    const int32_t by = commandPlate.y + 7;
    if (extraKind != -1) {
        m_extra = MakePictureButton(m_listAllocator, this, kListExtraId, priority + 1,
                                    Rect{commandPlate.x + 72, by, kCommandW, kCommandH}, ExtraLooks(extraKind));
    }
    if (m_commandSetHeld == 0 && (hasDecide || hasClose || extraKind != -1 || IsMapPickAvailable() != 0)) {
        // The result is kept so that ReleaseSprite gives the set back only if the load succeeded.
        m_commandSetHeld = LoadImageSet(kPlateImageSet);
    }
    if (hasDecide) {
        static constexpr int kDecideLooks[5] = {828, 829, 830, 830, 831};
        static constexpr int kNestedDecideLooks[5] = {965, 966, 967, 967, 968};
        // Buttons of 76 stand 70 pixels apart, centred on the plate of 360: one alone at (360 -
        // 76) / 2 = 142, two at 107 and 177, three at 72, 142 and 212 with the extra command
        // first.
        const int32_t x = commandPlate.x + (extraKind == -1 && hasClose ? 107 : 142);
        m_decide = MakePictureButton(m_listAllocator, this, nested ? kListNestedDecideId : kListDecideId, priority + 1,
                                     Rect{x, by, kCommandW, kCommandH}, nested ? kNestedDecideLooks : kDecideLooks);
    }
    if (hasClose) {
        static constexpr int kBackLooks[5] = {953, 954, 955, 955, 956};
        static constexpr int kCrossLooks[5] = {921, 922, 923, 923, 921};
        static constexpr int kCancelLooks[5] = {843, 844, 845, 845, 846};
        // The close button is the last of the row, so its place follows from the buttons before
        // it: after the extra command 212, after a decide button 177, alone 142.
        const int32_t x = commandPlate.x + (extraKind != -1 ? 212 : mode == 1 || mode == 2 || nested ? 177 : 142);
        m_close = MakePictureButton(m_listAllocator, this, nested ? kListNestedCloseId : kListCloseId, priority + 1,
                                    Rect{x, by, kCommandW, kCommandH},
                                    nested || closeStyle == 1 ? kBackLooks
                                    : closeStyle == 0         ? kCrossLooks
                                                              : kCancelLooks);
    }
    const int32_t sy = list.y + areaH + 12;
    // The kinds with a map picker offer it beside the list.
    if (IsMapPickAvailable() != 0) {
        static constexpr int kMapLooks[5] = {839, 840, 841, 841, 842};
        m_map = MakePictureButton(m_listAllocator, this, kListMapId, priority + 1,
                                  Rect{list.x + 762, sy, kSmallButtonW, kSmallButtonH}, kMapLooks, false);
    }
    // Marking all rows makes sense only with check marks and a maximum above 1; the pick state can
    // still leave both buttons out.
    if (m_drawer->HasCheckColumn() != 0 && m_drawer->GetMaxSelect() > 1 && IsPickSelectAllHidden() == 0) {
        static constexpr int kSelectAllLooks[5] = {1068, 1069, 1070, 1070, 1071};
        static constexpr int kSelectNoneLooks[5] = {1072, 1073, 1074, 1074, 1075};
        if (m_selectSetHeld == 0) {
            m_selectSetHeld = LoadImageSet(kSelectImageSet);
        }
        m_selectAll = MakePictureButton(m_listAllocator, this, kListSelectAllId, priority + 1,
                                        Rect{list.x, sy, kSmallButtonW, kSmallButtonH}, kSelectAllLooks, false);
        m_selectNone = MakePictureButton(m_listAllocator, this, kListSelectNoneId, priority + 1,
                                         Rect{list.x + 70, sy, kSmallButtonW, kSmallButtonH}, kSelectNoneLooks, false);
    }
    HoldImageSets6To9(0);

    // The narration line right of the command plate, on its own plate; hidden until there is
    // something to say.
    const Rect narration{commandPlate.x + 242, commandPlate.y + 15, kNarrationW, kNarrationH};
    m_narrationLine = NewViewObject<CView>(m_listAllocator);
    if (m_narrationLine != nullptr) {
        PlaceView(m_narrationLine, m_listAllocator, 0, priority + 1, this, narration);
        m_narrationSurface = NewCleared(m_listAllocator, narration.w, narration.h);
        m_narrationPlate = nullptr;
        LoadImageSet(kPlateImageSet);
        DrawImageFrame(kImageNarrationPlate, kImageNarrationPlate, &m_narrationPlate,
                       Rect{0, 0, narration.w, narration.h}, 0, m_listAllocator, BlitOp::Blend);
        ReleaseImageSet(kPlateImageSet);
        ShowSurface(m_narrationLine, m_narrationSurface, narration);
        AddChild(m_narrationLine);
        // Text only: it reaches over the map button's lower half, whose clicks it took, shown or not.
        m_narrationLine->SetInputEnabled(0);
        m_narrationLine->SetVisible(0);
    }

    // The row the pick state remembers, limited so the last page of rows stays full.
    const int remembered = std::min(GetPickPresetIndex(), int(m_rowCount) - m_visibleRows);
    m_topRow = uint32_t(std::max(remembered, 0));
    if (m_scrollBar != nullptr) {
        m_scrollBar->m_position = m_topRow;
        m_scrollBar->Refresh();
    }
    if (m_topRow != 0 && m_imagePanel != nullptr) {
        m_imagePanel->ScrollToItem(int(m_topRow)); // the stack opens on the same row
    }
    // The cursor and the buttons are set from the marks the source came with; the rows follow,
    // drawn whole into the new ring, and the arrows come last as they need the page count and the
    // strips.
    InitCursor();
    UpdateButtons();
    Redraw(1);
    UpdatePageArrows();
    // A list with a single page never slides, so it takes no frame callback, and GoToPage switches
    // at once without one.
    if (m_pageCount > 1) {
        RegisterSlide();
    }
    return 1;
}

void CListBase::ReleaseSprite()
{
    // The slide goes first: its frames draw into the header, the rows and the drawer that are
    // freed below.
    UnregisterSlide();
    ReleasePageTabs();
    FreeButton(this, m_listAllocator, m_decide);
    FreeButton(this, m_listAllocator, m_close);
    FreeButton(this, m_listAllocator, m_extra);
    FreeButton(this, m_listAllocator, m_selectAll);
    FreeButton(this, m_listAllocator, m_selectNone);
    FreeButton(this, m_listAllocator, m_map);
    // The button pictures are given back after the buttons that show them are gone.
    if (m_commandSetHeld != 0) {
        ReleaseImageSet(kPlateImageSet);
        m_commandSetHeld = 0;
    }
    if (m_selectSetHeld != 0) {
        ReleaseImageSet(kSelectImageSet);
        m_selectSetHeld = 0;
    }
    if (m_narrationLine != nullptr) {
        if (m_narrationLine->m_sprite != nullptr) {
            m_narrationLine->m_sprite->m_desc.source = nullptr;
        }
        RemoveChild(m_narrationLine);
        DeleteViewObject(m_listAllocator, m_narrationLine);
        m_narrationLine = nullptr;
    }
    DeleteSurface(m_narrationSurface);
    m_narrationSurface = nullptr;
    DeleteSurface(m_narrationPlate);
    m_narrationPlate = nullptr;
    if (m_header != nullptr) {
        RemoveChild(m_header);
        DeleteViewObject(m_listAllocator, m_header);
    }
    if (m_imagePanel != nullptr) {
        RemoveChild(m_imagePanel);
        DeleteViewObject(m_listAllocator, m_imagePanel);
        m_imagePanel = nullptr;
    }
    // The shared pointer to the drawer is nulled before the drawer goes, so Redraw and the other
    // methods that test it stop there.
    m_drawer = nullptr;
    DeleteViewObject(m_listAllocator, m_baseDrawer);
    // The base class comes last: it frees the row area, the surfaces and the frame that the parts
    // above stood on.
    CListCtrlWin::ReleaseSprite();
}

Size CListBase::ImagePanelSize(int kind)
{
    // A size of 0 by 0 is the answer for no panel; Create then builds none and the layout uses its
    // own margin.
    if (kind == kImagePanelHisaku) {
        return Size{252, 600};
    }
    return kind >= kImagePanelPersons && kind <= kImagePanelNetUserCards ? Size{150, 600} : Size{0, 0};
}

void CListBase::OnEvent(ViewEvent& event)
{
    if (event.code == kEventDeactivated) {
        return;
    }
    // Sixteen ids are set aside for the tabs, so the id's distance from the first one is the page.
    // A number past the existing pages is swallowed without effect.
    if (event.code == kEventClick && event.id >= kListFirstTabId && event.id < kListFirstTabId + 16) {
        const int target = event.id - kListFirstTabId;
        if (m_source != nullptr && target < m_pageCount && target != m_source->page[0]) {
            GoToPage(target); // the tab sounds by itself
        }
        if (m_source != nullptr) {
            // A click on the shown tab must not take its look away; a sliding page keeps its own.
            ShowPageTab(m_slide.m_kind != CListCallback::kNone ? m_slide.m_target : m_source->page[0]);
        }
        return;
    }
    if (event.code == kEventPan && m_pageCount >= 2) {
        HandleSwipe(event);
    }
    CListBox::OnEvent(event); // the rows scroll with the pan, a swipe included
}

namespace {
// One latch for every list: a swipe turns one page however long the finger keeps moving.
int s_swipeLatched = 0;
constexpr int32_t kSwipeFlag = 2;      // the pan's flag that asks for a swipe
constexpr int32_t kSwipeDeadZone = 10; // both deltas within it: an ordinary pan
} // namespace

void ResetListSwipeLatch()
{
    s_swipeLatched = 0;
}

int IsListSwipeLatched()
{
    return s_swipeLatched;
}

void CListBase::HandleSwipe(const ViewEvent& event)
{
    // A pan without the swipe flag turns no page, but its end lifts the latch for the next swipe.
    if ((event.id & kSwipeFlag) == 0) {
        if ((event.id & kGestureEnd) != 0) {
            s_swipeLatched = 0;
        }
        return;
    }
    if (s_swipeLatched != 0 || m_source == nullptr) {
        return;
    }
    int32_t dx = event.x, dy = event.y;
    if (dx >= -kSwipeDeadZone && dx <= kSwipeDeadZone && dy >= -kSwipeDeadZone && dy <= kSwipeDeadZone) {
        return;
    }
    SnapPanToAxis(&dx, &dy);
    // Nothing is left of the horizontal part, so the movement is a scroll of the rows and not a
    // page turn.
    if (dx == 0) {
        return;
    }
    s_swipeLatched = 1;
    // Leftward brings the next page; the shown page (or the one sliding in) is the start.
    const int shown = m_slide.m_kind != CListCallback::kNone ? m_slide.m_target : m_source->page[0];
    const int target = shown + (dx < 0 ? 1 : -1);
    if (target < 0 || target >= m_pageCount) {
        // There is no page in that direction, so the latch is opened again and the same finger can
        // still swipe the other way.
        s_swipeLatched = 0;
        return;
    }
    GoToPage(target);
    ShowPageTab(target);
    PlaySoundById(2);
}

void CListBase::GoToPage(int target)
{
    // Also ends here for the page that is shown already, so nothing slides onto itself.
    if (m_source == nullptr || target < 0 || target >= m_pageCount || target == m_source->page[0]) {
        return;
    }
    if (!IsSlideRegistered()) {
        SetPage(target);
        return;
    }
    // The same target is on its way, and starting anew would throw the slide back to its
    // beginning.
    if (m_slide.m_kind != CListCallback::kNone && m_slide.m_target == target) {
        return;
    }
    m_slide.m_target = target;
    m_slide.m_previous = m_source->page[0];
    // The drawer reads page[1] as part 1, so from now on the incoming page's columns can be asked
    // for while page[0] still shows.
    m_source->page[1] = target;
    ShowPageTab(target);
    // A higher page comes in from the right and a lower one from the left, however many pages lie
    // between them.
    m_slide.StartSlide(target < m_source->page[0] ? CListCallback::kTowardsPrevious : CListCallback::kTowardsNext);
}

void CListBase::SetVisible(int flag)
{
    CListBox::SetVisible(flag);
    if (flag == 0) {
        return;
    }
    // These parts have reasons of their own to be hidden, so after the general call each is set
    // again by its own rule: the strips by the page, the narration by its text, the bar by the row
    // count.
    UpdatePageArrows();
    if (m_narrationLine != nullptr) {
        m_narrationLine->SetVisible(m_narrationText[0] != '\0' ? 1 : 0);
    }
    if (m_scrollBar != nullptr && uint32_t(m_visibleRows) >= m_rowCount) {
        m_scrollBar->SetVisible(0); // every row fits: nothing to scroll
    }
}

void CListBase::UpdatePageArrows()
{
    const int page = m_source != nullptr ? m_source->page[0] : 0;
    const int last = m_pageCount - 1;
    // At most two pages count on each side: on page 1 of 5 the left gets 1 and the right min(3, 2)
    // = 2. A list with one page shows no strip.
    SetPageArrows(m_pageCount <= 1 ? 0 : std::min(page, 2), m_pageCount <= 1 ? 0 : std::min(last - page, 2));
}

void CListBase::CommitPage()
{
    if (m_source != nullptr) {
        m_source->page[0] = m_source->page[1];
    }
}

void CListBase::SetPage(int page)
{
    if (m_source != nullptr) {
        // Both parts are set, so no earlier incoming page is left behind in part 1.
        m_source->page[0] = page;
        m_source->page[1] = page;
    }
    ShowPageTab(page);
    CListCtrlWin::SetPage(page);
    UpdatePageArrows();
}

void CListBase::ShowPageTab(int page)
{
    SelectPageTab(m_tabGroup, m_tabs, m_pageCount, page);
}

void CListBase::CreatePageTabs(uint32_t priority, int32_t x, int32_t y)
{
    // A list with its tabs switched off counts no pages, which also turns off swipes, strips and
    // the slide. More pages than the tab array holds are cut off.
    m_pageCount =
        m_tabsOff != 0 ? 0 : std::min(CountListPages(m_source != nullptr ? m_source->pages : nullptr), kMaxPages);
    if (m_pageCount <= 0) {
        return;
    }
    const char* titles[kMaxPages] = {};
    for (int i = 0; i < m_pageCount; ++i) {
        titles[i] = m_source->pages[i].title;
    }
    m_tabGroup = MakePageTabGroup(m_listAllocator, this, priority, FieldPoint{x, y}, kListFirstTabId, titles,
                                  m_pageCount, m_tabs);
    // The pick state may bring back the last page shown.
    if (IsPickTabRestored() != 0 && GetLastListPage() >= 0 && GetLastListPage() < m_pageCount) {
        m_source->page[0] = GetLastListPage();
    }
    ShowPageTab(m_source->page[0]);
}

void CListBase::ReleasePageTabs()
{
    FreePageTabGroup(this, m_listAllocator, m_tabGroup, m_tabs, kMaxPages);
}

CGroupButton* MakePageTabGroup(ovgl::IMemoryAllocator* allocator, CView* parent, uint32_t priority, FieldPoint at,
                               int32_t firstId, const char* const* titles, int count, CQorvuStrButton** tabs)
{
    if (parent == nullptr || count <= 0) {
        return nullptr;
    }
    CGroupButton* group = NewViewObject<CGroupButton>(allocator);
    if (group == nullptr) {
        LogLine("tabs: no room for the tab group\n");
        return nullptr;
    }
    group->Create(allocator, count, priority, Rect{at.x, at.y, kTabStep * count, kTabSize.h}, parent);
    group->m_parent = nullptr;
    parent->AddChild(group);
    static constexpr int kTabColours[6] = {37, 38, 37, 37, 38, 37};
    const int held = LoadImageSet(kTabImageSet);
    int32_t x = 0;
    for (int i = 0; i < count; ++i) {
        CQorvuStrButton* tab = NewViewObject<CQorvuStrButton>(allocator);
        // Stored even when it is null, so the free loop can walk the array without meeting an
        // unset entry.
        tabs[i] = tab;
        if (tab == nullptr) {
            continue;
        }
        tab->Create(allocator, firstId + i, priority, group, Rect{x, 0, kTabSize.w, kTabSize.h});
        ApplyStrButtonImageSet(kTabButtonGroup, tab);
        tab->SetStateTextColors(kTabColours[0], kTabColours[1], kTabColours[2], kTabColours[3], kTabColours[4],
                                kTabColours[5]);
        tab->SetFontSize(1);
        tab->m_captionShift = TextPoint{3, -3};
        tab->m_pressSound = kTabSound;
        const Rect whole{0, 0, kTabSize.w, kTabSize.h};
        tab->SetText(titles[i] != nullptr ? titles[i] : "", &whole, 2);
        tab->m_parent = nullptr;
        group->AddButton(tab);
        // The step is 94 and a tab is 104 wide, so neighbours overlap by 10 pixels: the third tab
        // starts at 188. A tab that could not be made takes no place.
        x += kTabStep;
    }
    if (held != 0) {
        ReleaseImageSet(kTabImageSet);
    }
    return group;
}

void SelectPageTab(CGroupButton* group, CQorvuStrButton* const* tabs, int count, int page)
{
    CQorvuStrButton* chosen = page >= 0 && page < count ? tabs[page] : nullptr;
    if (group != nullptr && chosen != nullptr) {
        group->Select(chosen, 0);
    }
    // The other tabs are released by hand, so that one tab at most looks pressed, also when the
    // page changed without a click. A page out of range leaves them all up.
    for (int i = 0; i < count; ++i) {
        if (CQorvuStrButton* tab = tabs[i]; tab != nullptr && tab != chosen && tab->IsDown() != 0) {
            tab->m_flags &= ~(ViewFlags::kLatched | ViewFlags::kPressed);
            tab->Refresh();
        }
    }
}

void FreePageTabGroup(CView* parent, ovgl::IMemoryAllocator* allocator, CGroupButton*& group, CQorvuStrButton** tabs,
                      int count)
{
    // Each tab leaves the group before it is deleted, and the group goes last, so it never holds a
    // freed button. Empty entries are passed over, which lets the caller walk the full array
    // whatever the page count was.
    for (int i = 0; i < count; ++i) {
        if (tabs[i] != nullptr) {
            if (group != nullptr) {
                group->RemoveButton(tabs[i]);
            }
            DeleteViewObject(allocator, tabs[i]);
            tabs[i] = nullptr;
        }
    }
    FreeButton(parent, allocator, group);
}

int CListBase::CanDecideRow(int row) const
{
    if (row < 0 || uint32_t(row) >= m_rowCount) {
        return 0;
    }
    // Goes by the row's own flag and not by the drawer's IsRowEnabled: in a full selection a
    // marked row must still be open to a toggle.
    return m_source == nullptr || m_source->rows[row].enabled != 0 ? 1 : 0;
}

int32_t ListTitleImageY(const Rect& titlePlate, const Rect& list, int pageCount)
{
    const int32_t y = titlePlate.y + 17;
    // Page tabs cover the plate's lower half: the title stands clear above them.
    return pageCount > 0 ? std::max(titlePlate.y, std::min(y, list.y - kTabsAbove - kTitleImageHeight)) : y;
}

Rect GetListTitlePlateRect(const Rect& list, int variant, int32_t width, int32_t screenHeight)
{
    // Each variant moves the plate by its own amount; variant 2 belongs to the lists with an
    // information band and stands 50 pixels higher than variant 1. For variant 1, a list at y 259
    // on a screen of 1080 gives 259 - 102 - 16 = 141.
    const int32_t shift = variant == 0 ? 5 : variant == 1 ? -16 : -66;
    const int32_t y = list.y - (screenHeight < 720 ? 90 : 102) + shift;
    // Held at the window's top when the list stands too high for the plate to fit above it.
    return Rect{(width - kPlateW) / 2, std::max(y, 0), kPlateW, kPlateH};
}

Rect GetListCommandPlateRect(const Rect& list, int variant, int32_t width, int32_t screenHeight)
{
    // Placed by the foot of the rectangle passed in: rows at y 259 and 448 high on a screen of
    // 1080 give 259 + 448 + 14 = 721 for variant 1 and 715 for variant 2.
    const int32_t y = list.y + list.h + (screenHeight < 720 ? 2 : 14) - (variant == 2 ? 6 : 0);
    return Rect{(width - kPlateW) / 2, y, kPlateW, kPlateH};
}
