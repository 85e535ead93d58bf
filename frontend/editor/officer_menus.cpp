#include "frontend/editor/officer_menus.h"

#include <algorithm>

#include "frontend/editor/officer_editor.h"
#include "frontend/editor/person_edit_manager.h"
#include "ui/draw/button_images.h"
#include "ui/draw/draw_utils.h"
#include "ui/image/image_set_cache.h"
#include "ui/sprite/sprite_manager.h"
#include "ui/ui_hooks.h"
#include "ui/view/view_objects.h"

namespace {

constexpr int kPlatePicture = 1278;
constexpr int kChoiceButtonGroup = 1251;

// First plate and first button per size class of the design area; the second stands to the right.
constexpr FieldPoint kPlateAt[3] = {{498, 612}, {649, 776}, {814, 926}};
constexpr FieldPoint kButtonAt[3] = {{479, 513}, {630, 677}, {795, 827}};
constexpr Size kPlateSize{128, 72};
constexpr Size kButtonSize{164, 116};

int SizeClass(const Rect& area)
{
    return area.w <= 1280 ? 0 : (area.w <= 1600 ? 1 : 2);
}

} // namespace

// ---- The officer menu -----------------------------------------------------------------------------

CPersonMenuDialog::CPersonMenuDialog()
{
    m_startupFlags = kButton1 | kPaintBand | kWantsHelp;
    m_buttonKind[0] = -1;
    m_buttonKind[1] = 0;
    m_helpTopic = 593;
}

Rect CPersonMenuDialog::ChoiceRect(int index, bool plate) const
{
    const Rect area = CalcStartupScreenArea(m_screenArea.w, m_screenArea.h);
    const int sizeClass = SizeClass(area);
    const int step = m_screenArea.h < 1000 ? 180 : 190;
    const FieldPoint at = plate ? kPlateAt[sizeClass] : kButtonAt[sizeClass];
    const Size size = plate ? kPlateSize : kButtonSize;
    return Rect{area.x + at.x + index * step, area.y + at.y, size.w, size.h};
}

void CPersonMenuDialog::CreatePlates()
{
    for (int i = 0; i < kChoiceCount; ++i) {
        const Rect r = ChoiceRect(i, true);
        m_plates[i].CreateFromImage(FieldPoint{r.x, r.y}, m_setup.priority + 1, kPlatePicture, this, m_setup.allocator);
    }
}

void CPersonMenuDialog::DestroyPlates()
{
    for (CImageSprite& plate : m_plates) {
        plate.Release();
    }
}

void CPersonMenuDialog::MakeChoices(const char* const captions[kChoiceCount])
{
    HoldImageSets6To9(1);
    for (int i = 0; i < kChoiceCount; ++i) {
        CQorvuStrNarButton* button = NewViewObject<CQorvuStrNarButton>(m_setup.allocator);
        if (button == nullptr) {
            continue;
        }
        const Rect r = ChoiceRect(i, false);
        button->Create(m_setup.allocator, m_setup.idBase + 4096 + i, m_setup.priority + 2, this, r);
        ApplyStrButtonImageSet(kChoiceButtonGroup, button);
        button->SetStateTextColors(58, 60, 59, 61, 59, 61);
        const Rect whole{0, 0, r.w, r.h};
        button->SetText(captions[i], &whole, 2);
        button->ApplyStateLook(0);
        button->m_parent = nullptr;
        AddChild(button);
        m_choices[i] = button;
    }
    HoldImageSets6To9(0);
}

void CPersonMenuDialog::CreateChoiceButtons()
{
    static const char* const kCaptions[kChoiceCount] = {"新武将\n登録", "武将\n顔編集"};
    MakeChoices(kCaptions);
}

void CPersonMenuDialog::DestroyChoiceButtons()
{
    for (CQorvuStrNarButton*& button : m_choices) {
        if (button != nullptr) {
            RemoveChild(button);
            button->ReleaseSprite();
            DeleteViewObject(m_setup.allocator, button);
            button = nullptr;
        }
    }
}

void CPersonMenuDialog::ApplyFade(int alpha)
{
    const uint8_t a = uint8_t(std::clamp(alpha, 0, 255));
    for (int i = 0; i < kChoiceCount; ++i) {
        m_plates[i].SetAlpha(a);
        if (m_choices[i] != nullptr) {
            m_choices[i]->SetAlpha(a);
        }
    }
}

void CPersonMenuDialog::Open()
{
    CStartupBaseDialog::BuildFrame();
    CStartupBaseDialog::CreateParts();
    CreatePlates();
    CreateChoiceButtons();
    DrawTitleText(m_title);
    m_choice = kNoChoice;
    CStartupBaseDialog::Open();
    m_fade.Init(kFadeInMs, 255, 0);
    m_fade.ResetForward();
    m_fade.Start();
    ApplyFade(0);
    m_closing = 0;
}

void CPersonMenuDialog::Animate(float seconds)
{
    CStartupBaseDialog::Animate(seconds);
    if (m_fade.Update() != 0) {
        ApplyFade(m_fade.m_current);
    }
    if (m_closing != 0 && m_choice != kNoChoice && !IsFading()) {
        m_closing = 0;
        EndOk();
    }
}

void CPersonMenuDialog::SetVisible(int flag)
{
    for (int i = 0; i < kChoiceCount; ++i) {
        m_plates[i].SetVisible(flag);
        if (m_choices[i] != nullptr) {
            m_choices[i]->SetVisible(flag);
        }
    }
    CStartupBaseDialog::SetVisible(flag);
}

void CPersonMenuDialog::OnEvent(ViewEvent& event)
{
    if (event.code == kEventClick && !IsFading() && m_closing == 0) {
        for (int i = 0; i < kChoiceCount; ++i) {
            if (m_choices[i] != nullptr && event.id == m_choices[i]->m_id &&
                (m_choices[i]->m_flags & ViewFlags::kEnabled) != 0) {
                // The choice fades out first; the page ends when it is gone.
                m_fade.Init(kFadeOutMs, 0, 255);
                m_fade.ResetForward();
                m_fade.Start();
                m_closing = 1;
                m_choice = i;
                return;
            }
        }
    }
    if (event.code == kEventRightClick && !IsFading() && GetUiHooks().playSoundById != nullptr) {
        GetUiHooks().playSoundById(3);
    }
    if (event.code == kEventClick && IsFading()) {
        return; // clicks during a fade are ignored
    }
    CStartupBaseDialog::OnEvent(event);
}

int CPersonMenuDialog::AttachSprites()
{
    for (CImageSprite& plate : m_plates) {
        if (plate.GetManager() == nullptr) {
            AddSpriteToTopScreen(&plate);
        }
    }
    return CStartupBaseDialog::AttachSprites();
}

int CPersonMenuDialog::DetachSprites()
{
    DestroyChoiceButtons();
    DestroyPlates();
    DestroyButtons();
    return CStartupBaseDialog::DetachSprites();
}

// ---- The face-edit menu ---------------------------------------------------------------------------

CFaceEditMenuDialog::CFaceEditMenuDialog()
{
    m_helpTopic = 591;
    m_title = "武将顔編集";
}

void CFaceEditMenuDialog::CreateChoiceButtons()
{
    static const char* const kCaptions[kChoiceCount] = {"顔編集", "初期化"};
    MakeChoices(kCaptions);
}

void CFaceEditMenuDialog::Open()
{
    CPersonMenuDialog::Open();
    UpdateResetButton();
}

void CFaceEditMenuDialog::SetVisible(int flag)
{
    CPersonMenuDialog::SetVisible(flag);
    UpdateResetButton();
}

void CFaceEditMenuDialog::UpdateResetButton()
{
    if (!IsVisible() || m_choices[1] == nullptr) {
        return;
    }
    const bool edited = AnyFaceEdited();
    m_choices[1]->SetEnabled(edited ? 1 : 0);
    m_choices[1]->SetDisabledNarration(edited ? "" : EditorMessageText(5219));
}
