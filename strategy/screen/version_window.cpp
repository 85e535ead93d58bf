/*
 * Shows a modal page with pictures, the program's version, two web links and a back button. Setup
 * stores the parameters and centres the window; Run then opens it, waits in the modal loop and
 * closes it again. Opening dims the screen behind, paints the whole page once into a surface,
 * creates the buttons and takes over the input root. Closing undoes this and can be repeated,
 * since each step checks what is still there. Setup has to come first, because the surface and the
 * buttons come from its allocator.
 */
#include "strategy/screen/version_window.h"

#include <cstring>
#include <new>

#include "blit/surface.h"
#include "host/system_info.h"
#include "host/user_dirs.h"
#include "platform/err_log_file.h"
#include "sound/sound_front.h"
#include "ui/draw/button_images.h"
#include "ui/draw/draw_utils.h"
#include "ui/image/image_set_cache.h"
#include "ui/sprite/screen_effect.h"
#include "ui/sprite/sprite_screen.h"
#include "ui/text/text_area.h"
#include "ui/ui_port.h"
#include "ui/view/display_manager.h"
#include "ui/view/modal_loop.h"
#include "ui/widget/str_button.h"
#include "world/rules/city_distance.h"

namespace {

constexpr int kFrameSet = 103;
constexpr int kFrameFirst = 1575;
constexpr int kFrameLast = 1583;
constexpr int kSeparatorSet = 50;
constexpr int kSeparatorFirst = 636;
constexpr int kSeparatorLast = 638;
constexpr Rect kSeparator{46, 302, 702, 8};
constexpr int kPanelSet = 141;
constexpr int kPanelFirst = 1165;
constexpr int kPanelLast = 1173;
// One tall panel on the left and two stacked on the right: 158 + 100 and 52 + 206 both give a
// bottom edge of 258, and the columns are 4 apart (43 + 352 = 395, then 399).
constexpr Rect kPanels[3] = {{43, 52, 352, 206}, {399, 52, 352, 100}, {399, 158, 352, 100}};
constexpr int kPictureSet = 85;
struct Picture {
    int image;
    Rect rect;
};
constexpr Picture kPictures[4] = {
    {1148, {69, 65, 300, 152}},
    {1147, {513, 52, 124, 80}},
    {1146, {454, 181, 241, 32}},
    {1145, {169, 269, 456, 24}},
};
// Centred under the first picture: 149 + 70 and 69 + 150 are both 219.
constexpr Rect kVersionText{149, 225, 140, 20};
constexpr Rect kBackRect{342, 313, 110, 36};
// Each link starts 68 below the top of its right-hand panel (52 + 68 = 120, 158 + 68 = 226). The
// order matches kLinkPages.
constexpr Rect kLinkRects[CTacVersionInfo::kLinkCount] = {{425, 120, 300, 20}, {425, 226, 300, 20}};
constexpr int kLinkPages[CTacVersionInfo::kLinkCount] = {1, 2};
constexpr int kButtonImageGroup = 362;
constexpr int kCaptionStyle = 2;
constexpr int32_t kDimLevel = 178;
constexpr uint32_t kDimMs = 1000;

// The program file's own product version ("" when it carries none).
void ReadProgramVersion(char (&out)[256])
{
    out[0] = '\0';
    char path[4096];
    if (!host::GetModuleFileName(path, sizeof path) || !host::GetFileProductVersion(path, out, sizeof out)) {
        out[0] = '\0';
    }
}

// The address as the link shows it: without its scheme, so a whole host name fits the line.
const char* LinkCaption(const char* address)
{
    for (const char* scheme : {"https://", "http://"}) {
        const size_t n = std::strlen(scheme);
        if (std::strncmp(address, scheme, n) == 0) {
            return address + n;
        }
    }
    return address;
}

} // namespace

CTacVersionInfo::~CTacVersionInfo()
{
    CTacVersionInfo::Close();
    DestroyButtons();
}

void CTacVersionInfo::Setup(const VersionInfoSetup& setup)
{
    m_setup = setup;
    CQorvuDisplayManager* display = GetDisplayManager();
    // Without a display the window's own size stands in for the screen's, which puts the window at
    // 0, 0.
    const int32_t w = display != nullptr ? display->GetScreenWidth() : kWidth;
    const int32_t h = display != nullptr ? display->GetScreenHeight() : kHeight;
    m_rect = Rect{(w - kWidth) / 2, (h - kHeight) / 2, kWidth, kHeight};
}

// Paints from back to front: frame, separator, panels, pictures, version text. Each image set is
// held just while it is drawn from, and one that fails to load costs only its own layer.
void CTacVersionInfo::Build()
{
    CQorvuSurface* surface = NewSurface(m_setup.allocator);
    if (surface != nullptr && surface->Create(kWidth, kHeight, m_setup.allocator)) {
        // m_surface is set only once the surface has its pixels, so the check at the end can rely
        // on it.
        m_surface = surface;
        if (LoadImageSet(kFrameSet) != 0) {
            DrawImageFrame(kFrameFirst, kFrameLast, &m_surface, Rect{0, 0, kWidth, kHeight}, 0, m_setup.allocator,
                           BlitOp::Blend);
            ReleaseImageSet(kFrameSet);
        }
        if (LoadImageSet(kSeparatorSet) != 0) {
            DrawImageFrame(kSeparatorFirst, kSeparatorLast, &m_surface, kSeparator, 0, m_setup.allocator,
                           BlitOp::Blend);
            ReleaseImageSet(kSeparatorSet);
        }
        if (LoadImageSet(kPanelSet) != 0) {
            for (const Rect& panel : kPanels) {
                DrawImageFrame(kPanelFirst, kPanelLast, &m_surface, panel, 0, m_setup.allocator, BlitOp::Blend);
            }
            ReleaseImageSet(kPanelSet);
        }
        if (LoadImageSet(kPictureSet) != 0) {
            for (const Picture& picture : kPictures) {
                Rect src;
                if (CQorvuSurface* sheet = FindImageRect(picture.image, &src)) {
                    BlitRectAlpha(picture.rect, src, m_surface, sheet, 255, BlitFilter::None, BlitOp::Blend);
                }
            }
            ReleaseImageSet(kPictureSet);
        }
        ReadProgramVersion(m_version);
        CTextArea area(m_surface);
        area.m_area = kVersionText;
        area.m_glyphSize = Size{10, 20};
        area.m_cellSize = Size{10, 20};
        area.SetColors(0xFFF8F8F8, 0xFFF8F8F8);
        area.m_colorC = area.m_colorD = 0;
        area.m_gapY = 4;
        area.DrawFormatAnchored(70, 2, 0, "%s", m_version); // centred in the area
    } else {
        DeleteSurface(surface); // the window stays without its page
    }
    m_allocator = m_setup.allocator;
    m_id = m_setup.id;
    m_priority = m_setup.priority;
    SetParent(nullptr);
    Place(m_rect);
    m_flags |= ViewFlags::kCatchesInput; // a right click beside it, on the dimmed screen, closes it too
    CreateSprite(Rect{0, 0, kWidth, kHeight});
    if (m_sprite != nullptr && m_surface != nullptr) {
        // The sprite refers to the surface rather than owning a picture of its own, which is why
        // Close releases the sprite first.
        m_sprite->m_desc.source = m_surface;
        SetSpriteSourceRect(Rect{0, 0, kWidth, kHeight});
        m_sprite->m_desc.op = int32_t(BlitOp::Blend);
    }
}

// Ids follow the window's own: id + 1 for the back button, id + 2 and id + 3 for the links.
// OnEvent tells clicks apart by them, so the caller must leave these numbers free. A button whose
// memory can't be had stays null, and the other methods skip it.
void CTacVersionInfo::CreateButtons()
{
    HoldImageSets6To9(1);
    if (void* block = m_setup.allocator->AllocAligned(sizeof(CQorvuStrNarButton), alignof(CQorvuStrNarButton),
                                                      &ovgl::kProgramRecord)) {
        m_back = new (block) CQorvuStrNarButton();
        m_back->Create(m_setup.allocator, m_setup.id + 1, m_setup.priority + 1, this, kBackRect);
        ApplyStrButtonImageSet(kButtonImageGroup, m_back);
        m_back->SetText("戻る", nullptr, kCaptionStyle);
        m_back->m_pressSound = kCancelSound;
    }
    for (int i = 0; i < kLinkCount; ++i) {
        void* block =
            m_setup.allocator->AllocAligned(sizeof(CQorvuLinkButton), alignof(CQorvuLinkButton), &ovgl::kProgramRecord);
        if (block == nullptr) {
            continue;
        }
        char address[256];
        GetWebPageAddress(kLinkPages[i], address, sizeof address);
        m_links[i] = new (block) CQorvuLinkButton();
        m_links[i]->Create(m_setup.allocator, m_setup.id + 2 + i, m_setup.priority + 1, kLinkRects[i],
                           LinkCaption(address), this);
    }
}

void CTacVersionInfo::DestroyButtons()
{
    // Remembers whether there was a button at all, so that a second call, as from the destructor
    // after Close, doesn't let go of the image sets twice.
    bool any = m_back != nullptr;
    for (CQorvuLinkButton*& link : m_links) {
        if (link == nullptr) {
            continue;
        }
        any = true;
        // A button is unlinked from the window before it is destroyed, or the window would keep a
        // dangling child.
        if (m_buttonsLinked) {
            RemoveChild(link);
        }
        link->~CQorvuLinkButton();
        m_setup.allocator->Free(link);
        link = nullptr;
    }
    if (m_back != nullptr) {
        if (m_buttonsLinked) {
            RemoveChild(m_back);
        }
        m_back->~CQorvuStrNarButton();
        m_setup.allocator->Free(m_back);
        m_back = nullptr;
    }
    m_buttonsLinked = false;
    if (any) {
        HoldImageSets6To9(0);
    }
}

int CTacVersionInfo::AttachSprites()
{
    // The flag keeps a repeated attach from adding the same children twice.
    if (!m_buttonsLinked) {
        if (m_back != nullptr) {
            AddChild(m_back);
        }
        for (CQorvuLinkButton* link : m_links) {
            if (link != nullptr) {
                AddChild(link);
            }
        }
        m_buttonsLinked = true;
    }
    return CWindow::AttachSprites();
}

int CTacVersionInfo::DetachSprites()
{
    // The reverse of AttachSprites: the base detaches while the buttons are still children, and
    // they are unlinked afterwards. The buttons themselves live on until DestroyButtons.
    const int ok = CWindow::DetachSprites();
    if (m_buttonsLinked) {
        if (m_back != nullptr) {
            RemoveChild(m_back);
        }
        for (CQorvuLinkButton* link : m_links) {
            if (link != nullptr) {
                RemoveChild(link);
            }
        }
    }
    m_buttonsLinked = false;
    return ok;
}

void CTacVersionInfo::Open()
{
    if (m_setup.allocator == nullptr) {
        LogLine("version window: opened without set-up\n");
        return;
    }
    // Opening twice must not go further: it would build a second page and save this window as its
    // own previous input root.
    if (IsOpen()) {
        CWindow::Open(); // only activated
        return;
    }
    if (CQorvuSpriteScreen* top = GetTopScreen()) {
        m_effect = &top->GetScreenEffect(0);
        // One priority below the window, so the page itself isn't dimmed; the buttons lie one
        // above it.
        m_effect->Begin(kDimMs, m_setup.priority - 1, kDimLevel, 0); // the screen behind dims
    }
    Build();
    CreateButtons();
    CWindow::Open();
    if (CQorvuDisplayManager* display = GetDisplayManager()) {
        m_previousInputRoot = display->GetInputRoot(); // the help menu beneath takes the input back
        display->SetInputRoot(this);
    }
    m_result = 0;
}

void CTacVersionInfo::Close()
{
    // Only an open window has an effect and an input root to give back. The releases below run in
    // either case, so Close also suits a window that never opened.
    if (IsOpen()) {
        if (m_effect != nullptr) {
            m_effect->End(kDimMs, 0);
            m_effect = nullptr;
        }
        if (CQorvuDisplayManager* display = GetDisplayManager()) {
            display->SetInputRoot(m_previousInputRoot);
        }
        CWindow::Close();
    }
    DestroyButtons();
    // The sprite goes before the surface it draws from.
    ReleaseSprite();
    ReleaseWindowSurface(m_surface);
}

int32_t CTacVersionInfo::Run()
{
    Open();
    // Open returns without opening when there is no allocator; the loop is then skipped, as no
    // event of this window could end it.
    if (IsOpen()) {
        RunModalLoop(1);
    }
    Close();
    return m_result;
}

void CTacVersionInfo::OnEvent(ViewEvent& event)
{
    if (event.code == kEventRightClick) {
        // Ending the loop only lets Run continue; the window is closed there, not inside its own
        // event handler.
        m_result = 0;
        EndModalLoop();
        PlaySoundById(kCancelSound);
        return;
    }
    if (event.code != kEventClick) {
        return;
    }
    // A click counts only if its id matches a button that exists and is enabled. No sound is
    // played here, unlike for the right click, because the back button carries the cancel sound as
    // its press sound.
    if (m_back != nullptr && m_back->m_id == event.id && m_back->HasFlags(ViewFlags::kEnabled)) {
        m_result = 0;
        EndModalLoop();
        return;
    }
    for (int i = 0; i < kLinkCount; ++i) {
        if (m_links[i] != nullptr && m_links[i]->m_id == event.id && m_links[i]->HasFlags(ViewFlags::kEnabled)) {
            OpenWebPage(kLinkPages[i]); // the window stays open
            return;
        }
    }
}
