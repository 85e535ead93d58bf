// The result window of an event: the lines its result block wrote, under its title.
#include "event/event_result_window.h"

#include <cstring>

#include "blit/surface.h"
#include "host/bytes.h"
#include "ui/draw/button_images.h"
#include "ui/draw/draw_utils.h"
#include "ui/image/image_set_cache.h"
#include "ui/sprite/image_sprite.h"
#include "ui/sprite/screen_effect.h"
#include "ui/sprite/sprite_manager.h"
#include "ui/sprite/sprite_screen.h"
#include "ui/view/display_manager.h"
#include "ui/view/modal_loop.h"
#include "ui/view/view_objects.h"
#include "ui/view/window.h"
#include "ui/widget/image_button.h"
#include "ui/widget/str_button.h"

namespace {

constexpr int kBackgroundImage = 1596;
constexpr int kBackgroundImageSet = 108;
constexpr int kConfirmButtonGroup = 362;
constexpr char kConfirmCaption[] = "確認";
// Centred by hand: 202 + 120 / 2 = 262, half of the window's width of 524. A new window width
// needs a new x here.
constexpr Rect kConfirmRect{202, 420, 120, 40};
constexpr int32_t kConfirmButtonId = 0x1001;
constexpr uint32_t kDimMs = 1000;
constexpr int32_t kDimLevel = 178;
constexpr Rect kTitleRect{161, 44, 200, 20};
constexpr Rect kBodyRect{61, 122, 400, 254};
constexpr int kTitleColour = 57, kBodyColour = 0;
constexpr int kBodyTop = 6;

// Effect 0 of the top screen is also the one ConfirmEventSkip dims with.
CQorvuScreenEffect* TopDim()
{
    CQorvuSpriteScreen* top = GetTopScreen();
    return top != nullptr ? &top->GetScreenEffect(0) : nullptr;
}

// At most limit bytes of text, never half of a two-byte character.
void CopyCut(char* out, const char* text, size_t limit)
{
    // out must have room for limit + 1 bytes, as the terminator comes on top of the limit. A null
    // text gives an empty string.
    size_t n = 0;
    while (text != nullptr && text[n] != '\0') {
        // A pair counts as 2, so with a limit of 20 and 19 bytes taken it no longer fits and the
        // copy ends at 19. A lead byte right before the terminator counts as 1, which keeps the
        // scan from stepping over the end.
        const size_t step = host::IsSjisLeadByte(uint8_t(text[n])) && text[n + 1] != '\0' ? 2 : 1;
        if (n + step > limit) {
            break;
        }
        n += step;
    }
    // text may be null when n is 0, and memcpy must not be given a null source.
    if (n > 0) {
        std::memcpy(out, text, n);
    }
    out[n] = '\0';
}

template <class T> void FreeSprite(ovgl::IMemoryAllocator* allocator, T*& sprite)
{
    if (sprite != nullptr) {
        sprite->Release();
        DeleteViewObject(allocator, sprite);
    }
}

} // namespace

CEvResultWin::~CEvResultWin()
{
    // Close returns at once for a window that is not open, so the button and the held image sets
    // are given up separately below.
    Close();
    DestroyButtons();
}

// Must run before Open, since BuildFrame takes the allocator, the priority and the rectangle from
// here. On a 1024 by 768 screen the window lands at (1024 - 524) / 2 = 250 and (768 - 508) / 2 =
// 130.
void CEvResultWin::SetUp(const EvResultWinSetup& setup)
{
    m_setup = setup;
    m_rect = Rect{(ScreenWidth() - kEvResultWinSize.w) / 2, (ScreenHeight() - kEvResultWinSize.h) / 2,
                  kEvResultWinSize.w, kEvResultWinSize.h};
}

void CEvResultWin::SetTitle(const char* text)
{
    CopyCut(m_title, text, kEvResultTitleBytes);
}

void CEvResultWin::SetLines(int count, const char* const* texts)
{
    // Clears all ten lines first, so a shorter list leaves nothing behind from an earlier call.
    // Null texts leave them empty.
    std::memset(m_lines, 0, sizeof m_lines);
    for (int i = 0; i < count && i < kEvResultLines && texts != nullptr; ++i) {
        CopyCut(m_lines[i], texts[i], kEvResultLineBytes);
    }
}

int32_t CEvResultWin::DoModal()
{
    Open();
    // Runs until OnEvent sets the modal result. m_result starts at -1 and becomes 0 only through
    // the confirm button.
    RunModalLoop(1);
    Close();
    return m_result;
}

void CEvResultWin::BuildFrame()
{
    if (CQorvuScreenEffect* dim = TopDim()) {
        // With the default windowFlags of 0x80000 the dim lies at 0x7FFFF, the window at 0x80000,
        // and its texts and button at 0x80001.
        dim->Begin(kDimMs, m_setup.windowFlags - 1, kDimLevel, 0);
        // Remembered so that Close ends the dim only if this window began it.
        m_dimmed = true;
    }
    if (m_setup.allocator != nullptr && m_background == nullptr) {
        m_background = NewSurface(m_setup.allocator);
        if (m_background != nullptr &&
            m_background->Create(kEvResultWinSize.w, kEvResultWinSize.h, m_setup.allocator)) {
            // The image set is needed only for the blit. The picture is then held in m_background,
            // so the set can be released straight away.
            LoadImageSet(kBackgroundImageSet);
            BlitImageToRect(Rect{0, 0, kEvResultWinSize.w, kEvResultWinSize.h}, kBackgroundImage, m_background,
                            BlitOp::Copy, BlitFilter::None);
            ReleaseImageSet(kBackgroundImageSet);
        } else {
            ReleaseWindowSurface(m_background);
        }
    }
    m_allocator = m_setup.allocator;
    m_priority = m_setup.windowFlags;
    SetParent(nullptr);
    Place(m_rect);
    CreateSprite(Rect{0, 0, m_rect.w, m_rect.h});
    if (m_sprite != nullptr && m_background != nullptr) {
        m_sprite->m_desc.source = m_background;
        SetSpriteSourceRect(Rect{0, 0, m_rect.w, m_rect.h});
    }
    if (CQorvuDisplayManager* display = GetDisplayManager()) {
        // Holds whatever view had the input before, which need not be a message window. Close
        // hands the input back to it.
        m_savedMessageWindow = display->GetInputRoot();
        display->SetInputRoot(this);
    }
    m_flags |= ViewFlags::kCatchesInput;
}

void CEvResultWin::MakeTexts()
{
    const uint32_t priority = m_setup.windowFlags + 1;
    const Rect rects[2] = {kTitleRect, kBodyRect};
    for (int i = 0; i < 2; ++i) {
        if (m_textSprites[i] != nullptr) {
            // A sprite that already exists is kept, and the text is drawn into it again below.
            continue;
        }
        CFontSprite* sprite = NewViewObject<CFontSprite>(m_setup.allocator);
        if (sprite == nullptr || sprite->Create(m_setup.allocator, FieldPoint{rects[i].x, rects[i].y}, priority,
                                                Size{rects[i].w, rects[i].h}, this) == 0) {
            // A sprite that could not be created leaves its slot null, and the drawing below
            // passes over it.
            DeleteViewObject(m_setup.allocator, sprite);
            continue;
        }
        m_textSprites[i] = sprite;
    }
    if (m_textSprites[0] != nullptr) {
        SpriteTextSpec title;
        title.text = m_title;
        title.alignment = 2;
        title.style = kTitleColour;
        DrawSpriteText(title, m_textSprites[0]);
    }
    if (m_textSprites[1] != nullptr) {
        // Ten lines of up to 200 bytes with a line break each, plus the terminator, make 10 * 201
        // + 1 = 2011 bytes. The terminator is there from the zero fill. An empty line still adds
        // its break, so the lines after it keep their row.
        char body[kEvResultLines * (kEvResultLineBytes + 1) + 1] = {};
        size_t at = 0;
        for (const char* line : m_lines) {
            const size_t n = std::strlen(line);
            std::memcpy(body + at, line, n);
            at += n;
            body[at++] = '\n';
        }
        SpriteTextSpec spec;
        spec.text = body;
        spec.style = kBodyColour;
        DrawSpriteTextInRect(m_textSprites[1], spec, Rect{0, kBodyTop, kBodyRect.w, kBodyRect.h - kBodyTop});
    }
}

void CEvResultWin::CreateButtons()
{
    if (m_confirmButton != nullptr || m_setup.allocator == nullptr) {
        return;
    }
    HoldImageSets6To9(1);
    // Set before the button is allocated, so that DestroyButtons drops the hold even if the
    // allocation fails.
    m_buttonSetsHeld = true;
    CQorvuStrNarButton* button = NewViewObject<CQorvuStrNarButton>(m_setup.allocator);
    if (button == nullptr) {
        return;
    }
    button->Create(m_setup.allocator, kConfirmButtonId, m_setup.windowFlags + 1, this, kConfirmRect);
    ApplyStrButtonImageSet(kConfirmButtonGroup, button);
    const Rect whole{0, 0, kConfirmRect.w, kConfirmRect.h};
    button->SetText(kConfirmCaption, &whole, 2);
    // Create was given this window as parent. The link is cleared and AddChild is left to enter
    // the button among the children.
    button->m_parent = nullptr;
    AddChild(button);
    m_confirmButton = button;
}

// Reached from both DetachSprites and the destructor. The flag makes sure that the hold on the
// image sets is dropped once for each time it was taken.
void CEvResultWin::DestroyButtons()
{
    if (m_confirmButton != nullptr) {
        if (m_confirmButton->m_parent == this) {
            RemoveChild(m_confirmButton);
        }
        DeleteViewObject(m_setup.allocator, m_confirmButton);
    }
    if (m_buttonSetsHeld) {
        HoldImageSets6To9(0);
        m_buttonSetsHeld = false;
    }
}

// The frame comes first, because it sets the allocator and the priority and takes over the input.
// The base class opens the window once its texts and button exist.
void CEvResultWin::Open()
{
    BuildFrame();
    MakeTexts();
    CreateButtons();
    CWindow::Open();
}

void CEvResultWin::Close()
{
    // DoModal closes the window and the destructor calls Close again; the second call ends here.
    if (!IsOpen()) {
        return;
    }
    if (m_dimmed) {
        if (CQorvuScreenEffect* dim = TopDim()) {
            dim->End(kDimMs, 0);
        }
        m_dimmed = false;
    }
    CQorvuDisplayManager* display = GetDisplayManager();
    if (display != nullptr) {
        display->SetInputRoot(m_savedMessageWindow);
        display->CloseWindow(this);
    }
    SetVisible(0);
    SetInputEnabled(0);
    m_flags &= ~ViewFlags::kWindowOpen;
    for (CFontSprite*& sprite : m_textSprites) {
        FreeSprite(m_setup.allocator, sprite);
    }
    if (m_sprite != nullptr) {
        // The sprite draws from m_background without owning it, so its pointer is cleared before
        // the surface is released.
        m_sprite->m_desc.source = nullptr;
    }
    ReleaseWindowSurface(m_background);
}

void CEvResultWin::OnEvent(ViewEvent& event)
{
    if (event.code == kEventClick && m_confirmButton != nullptr && event.id == m_confirmButton->m_id) {
        m_result = 0;
        SetModalResult(0);
    }
}

int CEvResultWin::AttachSprites()
{
    int ok = CView::AttachSprites();
    for (CFontSprite* sprite : m_textSprites) {
        // A sprite that already has a manager is left alone. One that cannot be added turns the
        // result to 0, but the other is still tried.
        if (sprite != nullptr && sprite->GetManager() == nullptr && AddSpriteToTopScreen(sprite) == 0) {
            ok = 0;
        }
    }
    return ok;
}

int CEvResultWin::DetachSprites()
{
    for (CFontSprite* sprite : m_textSprites) {
        if (sprite != nullptr) {
            sprite->RemoveFromManager();
        }
    }
    // The button goes with the sprites. CreateButtons, which Open calls, makes it again.
    DestroyButtons();
    return CView::DetachSprites();
}

void ShowEventResultWindow(const char* title, const char* const* lines, int count)
{
    CQorvuDisplayManager* display = GetDisplayManager();
    if (display == nullptr) {
        return;
    }
    EvResultWinSetup setup;
    setup.allocator = display->GetViewAllocator();
    CEvResultWin window;
    window.SetUp(setup);
    window.SetTitle(title);
    window.SetLines(count, lines);
    // Blocks until the window is closed. The texts were copied into it, and the window itself ends
    // with this function.
    window.DoModal();
}
