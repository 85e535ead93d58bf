/*
 * Shows a small centred dialog with the progress of a patch download and lets the user cancel it.
 * The Begin, Update and End functions at the bottom own a single dialog object, and Begin removes
 * an earlier one before making the next. Open builds the panel, pictures, texts, bar and button,
 * and Close takes them down again. SetTotal and SetDone store a count and call Refresh, which
 * derives the bar width, the percentage and the button's state from the two counts.
 */
#include "online/scenes/patch_dialog_view.h"

#include <algorithm>

#include "blit/surface.h"
#include "online/scenes/qorvu_net.h"
#include "online/scenes/scene_parts.h"
#include "ovgl/system.h"
#include "platform/text_format.h"
#include "ui/draw/button_images.h"
#include "ui/draw/draw_utils.h"
#include "ui/image/image_set_cache.h"
#include "ui/sprite/image_sprite.h"
#include "ui/text/text_area.h"
#include "ui/view/display_manager.h"
#include "ui/view/view_event.h"
#include "ui/view/view_objects.h"
#include "ui/widget/str_button.h"

namespace {

constexpr uint32_t kPriority = 0x10000000;
constexpr int32_t kDialogId = 1;
// The rectangle is relative to the panel; above is added to the window's priority. The frames take
// 1 and 2 and the texts 16; Open gives the bar 16 and 17 and the button 18.
struct PartRow {
    Rect rect;
    uint32_t above;
};
constexpr PartRow kParts[CPatchDialogView::kSprites] = {
    {{0, 0, 460, 208}, 1},    {{50, 17, 360, 60}, 2},  {{50, 82, 360, 46}, 2},
    {{110, 25, 240, 20}, 16}, {{70, 49, 320, 20}, 16}, {{335, 95, 50, 20}, 16},
};
// Indexes into kParts and m_sprites, so they must follow the order of the rows above.
constexpr int kHeading = 3, kCount = 4, kPercent = 5;
constexpr Rect kBarRect{66, 93, CPatchDialogView::kBarWidth, CPatchDialogView::kBarHeight};
constexpr Rect kAbortRect{175, 152, 110, 36};
constexpr int kTextButtonGroup = 362;
constexpr char kHeadingText[] = "ダウンロードしています";
constexpr char kAbortText[] = "中止";

CPatchDialogView* s_dialog = nullptr;
ovgl::IMemoryAllocator* s_dialogAllocator = nullptr;

// The surface is wiped before each drawing, so a shorter text leaves no digits of a longer one
// behind. A sprite that was not made, or has no surface of its own, is skipped.
void DrawPartText(CImageSprite* sprite, int alignment, const char* text)
{
    if (sprite == nullptr || sprite->GetOwnSurface() == nullptr) {
        return;
    }
    CQorvuSurface* s = sprite->GetOwnSurface();
    s->FillRect(Rect{0, 0, s->Width(), s->Height()}, 0, 0);
    CTextArea area(s);
    ApplyTextStyle(0, &area);
    area.m_area = Rect{0, 0, s->Width(), s->Height()};
    area.DrawStringAligned(nullptr, alignment, text);
}

ovgl::IMemoryAllocator* DialogAllocator()
{
    return ovgl::GetRootAllocator();
}

} // namespace

// Inside a destructor the call resolves to this class's Close, never to an override in a derived
// class.
CPatchDialogView::~CPatchDialogView()
{
    Close();
}

int32_t CPatchDialogView::BarWidth() const
{
    const uint64_t w = uint64_t(m_done) * kBarWidth / std::max<uint32_t>(m_total, 1);
    return int32_t(std::min<uint64_t>(w, kBarWidth));
}

int32_t CPatchDialogView::Percentage() const
{
    if (m_done < m_total) {
        const float share = float(m_done) / float(std::max<uint32_t>(m_total, 1)) * 100.0f;
        // The cap matters for large counts: as floats, 3999999999 and 4000000000 round to the same
        // value, which would give 100 before the end.
        return std::min(int32_t(share), 99);
    }
    return 100;
}

void CPatchDialogView::CancelDownload()
{
    GetQorvuNet().Document().CancelPatchScript();
}

void CPatchDialogView::Open()
{
    // An open dialog keeps its parts and counts; only the base class is told again.
    if (IsOpen()) {
        CWindow::Open();
        return;
    }
    if (m_allocator == nullptr) {
        m_allocator = DialogAllocator();
    }
    ovgl::IMemoryAllocator* allocator = m_allocator;
    m_id = kDialogId;
    m_priority = kPriority;
    SetParent(nullptr);
    // Centres the window: on an 800 by 600 screen its corner lands at (170, 196).
    const Rect here{(ScreenWidth() - kSize.w) / 2, (ScreenHeight() - kSize.h) / 2, kSize.w, kSize.h};
    Place(here);
    if (m_panel == nullptr) {
        m_panel = NewViewObject<CView>(allocator);
        if (m_panel != nullptr) {
            m_panel->m_allocator = allocator;
            m_panel->m_priority = m_priority;
            m_panel->m_flags |= ViewFlags::kPassEvents;
            m_panel->SetParent(this);
            m_panel->Place(Rect{0, 0, kSize.w, kSize.h});
            AddChild(m_panel);
        }
    }
    // Only missing sprites are made, and the loop stops at the first one that cannot be.
    for (int n = 0; n < kSprites && m_panel != nullptr; ++n) {
        if (m_sprites[n] == nullptr) {
            m_sprites[n] =
                MakeScenePicture(allocator, kParts[n].rect, m_priority + kParts[n].above, m_panel, BlitOp::Blend);
        }
        if (m_sprites[n] == nullptr) {
            break;
        }
        m_sprites[n]->SetVisible(1);
    }
    LoadImageSet(69);
    LoadImageSet(70);
    DrawScenePictureFrame(m_sprites[0], 70, 735, 743, allocator);
    DrawScenePictureFrame(m_sprites[1], 69, 726, 734, allocator);
    DrawScenePictureFrame(m_sprites[2], 69, 726, 734, allocator);
    ReleaseImageSet(70);
    ReleaseImageSet(69);
    DrawPartText(m_sprites[kHeading], 2, kHeadingText);
    char text[48];
    FormatTextBounded(text, int(sizeof(text)), "%15d/%15d", 0, 0);
    DrawPartText(m_sprites[kCount], 2, text);
    DrawPartText(m_sprites[kPercent], 1, "0");
    if (m_panel != nullptr && m_barBack == nullptr) {
        m_barBack = MakeScenePicture(allocator, kBarRect, m_priority + 16, m_panel, BlitOp::Blend);
        m_barFill = MakeScenePicture(allocator, kBarRect, m_priority + 17, m_panel, BlitOp::Blend);
        DrawScenePictureFrame(m_barBack, 114, 1805, 1807, allocator);
        DrawScenePictureFrame(m_barFill, 115, 1808, 1810, allocator);
        if (m_barFill != nullptr) {
            // Target and source start at width 0 and always change together, so the fill is
            // uncovered from the left instead of being squeezed.
            m_barFill->Resize(Size{0, kBarHeight});
            m_barFill->SetSourceRect(Rect{0, 0, 0, kBarHeight});
        }
        ShowSceneSprite(m_barBack, 1);
        ShowSceneSprite(m_barFill, 1);
    }
    if (m_panel != nullptr && m_abort == nullptr) {
        // Sets 6 to 9 are held while the button is made and given its images; the matching release
        // below also runs when the allocation fails.
        HoldImageSets6To9(1);
        m_abort = NewViewObject<CQorvuStrButton>(allocator);
        if (m_abort != nullptr) {
            // The id asked for is 1 + 100 = 101. OnEvent compares against the button's own id, so
            // the sum is written only here.
            m_abort->Create(allocator, m_id + 100, m_priority + 18, m_panel, kAbortRect);
            ApplyStrButtonImageSet(kTextButtonGroup, m_abort);
            const Rect whole{0, 0, kAbortRect.w, kAbortRect.h};
            m_abort->SetText(kAbortText, &whole, 2);
            m_abort->m_parent = nullptr;
            m_panel->AddChild(m_abort);
            m_abort->SetVisible(1);
            m_abort->SetEnabled(1);
        }
        HoldImageSets6To9(0);
    }
    AttachSprites();
    CWindow::Open();
}

void CPatchDialogView::Close()
{
    if (IsOpen()) {
        CWindow::Close();
    }
    // Without a panel nothing was built, so there is nothing to take down.
    if (m_panel == nullptr) {
        return;
    }
    // Sprites are detached before they are freed. The button and pictures go next and the panel
    // that parents them last, each through the allocator stored in m_allocator.
    DetachSprites();
    ovgl::IMemoryAllocator* allocator = m_allocator;
    if (m_abort != nullptr) {
        m_panel->RemoveChild(m_abort);
        m_abort->ReleaseSprite();
        DeleteViewObject(allocator, m_abort);
    }
    FreeScenePicture(allocator, m_barFill);
    FreeScenePicture(allocator, m_barBack);
    for (CImageSprite*& sprite : m_sprites) {
        FreeScenePicture(allocator, sprite);
    }
    RemoveChild(m_panel);
    m_panel->ReleaseSprite();
    DeleteViewObject(allocator, m_panel);
    ReleaseSprite();
}

void CPatchDialogView::SetTotal(uint32_t total)
{
    m_total = total;
    Refresh();
}

void CPatchDialogView::SetDone(uint32_t done)
{
    m_done = done;
    Refresh();
}

void CPatchDialogView::Refresh()
{
    if (m_barFill != nullptr) {
        const int32_t w = BarWidth();
        m_barFill->Resize(Size{w, kBarHeight});
        m_barFill->SetSourceRect(Rect{0, 0, w, kBarHeight});
    }
    if (m_abort != nullptr) {
        // Abort is offered only while bytes are outstanding. The flag is compared first, so the
        // button is redrawn on a change and not at each count.
        const int enabled = m_done < m_total ? 1 : 0;
        if (m_abort->HasFlags(ViewFlags::kEnabled) != (enabled != 0)) {
            m_abort->SetEnabled(enabled);
            m_abort->Refresh();
        }
    }
    char text[48];
    // Two 15-wide fields and the slash take 31 characters plus the terminator, which fits the 48
    // bytes; a 32-bit count has at most 10 digits.
    FormatTextBounded(text, int(sizeof(text)), "%15u/%15u", m_done, m_total);
    DrawPartText(m_sprites[kCount], 2, text);
    // The number alone: the formatter prints nothing for a closing percent sign.
    FormatTextBounded(text, int(sizeof(text)), "%d", Percentage());
    DrawPartText(m_sprites[kPercent], 2, text);
    CWindow::Refresh(); // the button and the panel redraw their looks too
}

void CPatchDialogView::OnEvent(ViewEvent& event)
{
    if (event.code == kEventClick && m_abort != nullptr && event.id == m_abort->m_id) {
        // The click only asks for the script to be cancelled; the dialog stays up until
        // EndPatchDownloadDialog.
        CancelDownload();
        return;
    }
    CWindow::OnEvent(event);
}

// Every attach is attempted even after one has failed; a single failure makes the result 0.
int CPatchDialogView::AttachSprites()
{
    int ok = AttachSceneSprites(m_sprites);
    ok = AttachSceneSprite(m_barBack) != 0 ? ok : 0;
    ok = AttachSceneSprite(m_barFill) != 0 ? ok : 0;
    return CView::AttachSprites() != 0 ? ok : 0;
}

int CPatchDialogView::DetachSprites()
{
    const int ok = CView::DetachSprites();
    DetachSceneSprite(m_barFill);
    DetachSceneSprite(m_barBack);
    DetachSceneSprites(m_sprites);
    return ok;
}

void BeginPatchDownloadDialog(uint32_t total)
{
    EndPatchDownloadDialog();
    s_dialogAllocator = DialogAllocator();
    s_dialog = NewViewObject<CPatchDialogView>(s_dialogAllocator);
    if (s_dialog == nullptr) {
        return;
    }
    s_dialog->m_allocator = s_dialogAllocator;
    s_dialog->Open();
    // A total of 0 keeps the default of 1, so the dialog starts at 0 percent; with 0 stored,
    // Percentage would return 100.
    if (total != 0) {
        s_dialog->SetTotal(total);
    }
}

void UpdatePatchDownloadDialog(uint32_t done)
{
    if (s_dialog != nullptr && done != 0) {
        s_dialog->SetDone(done);
    }
}

void EndPatchDownloadDialog()
{
    if (s_dialog == nullptr) {
        return;
    }
    // Close runs while the object is whole; the object then goes back to the allocator that Begin
    // took it from.
    s_dialog->Close();
    DeleteViewObject(s_dialogAllocator, s_dialog);
    s_dialogAllocator = nullptr;
}

CPatchDialogView* GetPatchDownloadDialog()
{
    return s_dialog;
}
