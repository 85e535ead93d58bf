/*
 * Builds a modal log-in form, runs it and hands back what was typed. RunNetCertifyDialog drives
 * the whole path: Open creates the parts and takes over the input root, the prefilled texts and
 * the focus follow, the modal loop delivers events to OnEvent, and Close undoes Open before the
 * texts are copied out. The two text buffers are the shared state: the input fields are created
 * over them, and saving reads the ID straight from them. A part that cannot be created stays null,
 * so the code tests the part pointers before using them.
 */
#include "online/scenes/net_certify_dialog.h"

#include <cstring>

#include "blit/surface.h"
#include "game/game.h"
#include "game/system_data.h"
#include "online/scenes/online_dialog_arena.h"
#include "ovgl/system.h"
#include "platform/err_log_file.h"
#include "platform/text_format.h"
#include "sound/sound_front.h"
#include "ui/draw/button_images.h"
#include "ui/draw/draw_utils.h"
#include "ui/image/image_set_cache.h"
#include "ui/message/message_request.h"
#include "ui/sprite/image_sprite.h"
#include "ui/sprite/sprite_manager.h"
#include "ui/text/text_area.h"
#include "ui/ui_port.h"
#include "ui/view/display_manager.h"
#include "ui/view/modal_loop.h"
#include "ui/view/view_objects.h"
#include "ui/widget/dialog_controls.h"
#include "ui/widget/image_button.h"
#include "ui/widget/ime_input.h"
#include "ui/widget/param_view.h"
#include "ui/widget/str_button.h"
#include "world/rules/city_distance.h"

namespace {

// The parts take this priority plus 1 or 2, so Open must set m_priority before any part is
// created.
constexpr uint32_t kFormPriority = 0x10000000;
constexpr int kPanelFrameSet = 69;
constexpr int kPanelFrameFirst = 726;
constexpr int kPanelFrameLast = 734;
constexpr int kHeldSetA = 83;
constexpr int kHeldSetB = 109;
constexpr int kFormPicture = 1721;
constexpr int kMsgUpperPanel = 6286;
constexpr int kMsgLowerPanel = 6287;
constexpr int kPanelMessages[2] = {kMsgUpperPanel, kMsgLowerPanel};
constexpr int kSaveBoxGroup = 823;
constexpr int kOkGroup = 828;
constexpr int kCancelGroup = 921;
constexpr int kTextButtonGroup = 362;
constexpr int kRegistrationPage = 0;
constexpr int32_t kKeyEnter = 13;

constexpr Rect kPanelRects[2] = {{26, 109, 460, 60}, {25, 418, 460, 134}};
// Each text rectangle lies inside the panel of the same index: the upper one spans x 32 to 480 and
// y 113 to 165, within the panel's 26 to 486 and 109 to 169.
constexpr Rect kTextRects[2] = {{32, 113, 448, 52}, {31, 422, 448, 76}};
constexpr Rect kLabelRects[3] = {{70, 184, 120, 36}, {70, 224, 120, 36}, {220, 260, 200, 36}};
constexpr const char* kLabelTexts[3] = {"市民ＩＤ", "パスワード", "市民ＩＤを保存する"};
constexpr ParamViewStyle kLabelStyles[3] = {
    {10, 100, 2, 0, 0, 2, 2}, {10, 100, 2, 0, 0, 2, 2}, {10, 180, 0, 0, 0, 2, 8}};
// The index here is shared by the image groups, the ids in CreateButtons, m_buttons and the action
// number of OnCertifyAction: 0 save box, 1 OK, 2 cancel. Reordering one of them means reordering
// them all.
constexpr Rect kButtonRects[3] = {{192, 260, 36, 36}, {183, 339, 76, 56}, {253, 339, 76, 56}};
constexpr int kButtonGroups[3] = {kSaveBoxGroup, kOkGroup, kCancelGroup};
constexpr Rect kRegisterRect{170, 504, 170, 36};
constexpr Rect kFieldRects[2] = {{190, 184, 230, 36}, {190, 224, 230, 36}};

// Releases the sprite before its memory goes back. The pointer is then cleared, so a second Close
// finds nothing to free.
template <class T> void FreeSprite(T*& sprite, ovgl::IMemoryAllocator* allocator)
{
    if (sprite != nullptr) {
        sprite->Release();
        DeleteViewObject(allocator, sprite);
        sprite = nullptr;
    }
}

} // namespace

CNetCertifyDialog::CNetCertifyDialog() = default;

CNetCertifyDialog::~CNetCertifyDialog()
{
    // A virtual call in a destructor runs this class's own Close. It comes before the wipe, so the
    // password field is gone by the time its buffer is cleared, and it does little if the form was
    // already closed.
    Close();
    std::memset(m_password, 0, sizeof(m_password));
}

ovgl::IMemoryAllocator* CNetCertifyDialog::Allocator() const
{
    // Open sets m_allocator; until then the root allocator stands in. Parts must be freed through
    // the allocator that made them, so m_allocator must not change while parts exist.
    return m_allocator != nullptr ? m_allocator : ovgl::GetRootAllocator();
}

void CNetCertifyDialog::Open()
{
    // Parts that still exist are kept and only the base window is opened. Building again would
    // overwrite the pointers and load the image sets a second time.
    if (m_surface != nullptr || m_fields[0] != nullptr) {
        CWindow::Open();
        return;
    }
    m_flags |= ViewFlags::kCatchesInput;
    // These two sets stay loaded for as long as the form is built; Close releases them.
    LoadImageSet(kHeldSetA);
    LoadImageSet(kHeldSetB);
    m_allocator = GetOnlineDialogAllocator();
    m_id = 0;
    m_priority = kFormPriority;
    SetParent(nullptr);
    // Centres the form: on a 1024 by 768 screen its corner lands at (256, 100).
    Place(Rect{(ScreenWidth() - kWidth) / 2, (ScreenHeight() - kHeight) / 2, kWidth, kHeight});
    CreateSprite(Rect{0, 0, kWidth, kHeight});
    m_surface = NewSurface(Allocator());
    // If the pixels cannot be had, the surface is dropped and the form goes on without its
    // background picture.
    if (m_surface != nullptr && !m_surface->Create(kWidth, kHeight, Allocator())) {
        DeleteSurface(m_surface);
        m_surface = nullptr;
    }
    if (m_surface != nullptr) {
        Rect src;
        if (CQorvuSurface* sheet = FindImageRect(kFormPicture, &src)) {
            BlitRectAlpha(Rect{0, 0, kWidth, kHeight}, src, m_surface, sheet, 255, BlitFilter::None, BlitOp::Copy);
        }
        if (m_sprite != nullptr) {
            // The sprite only borrows m_surface, which this form owns. Close therefore has to
            // unhook it before deleting the surface.
            m_sprite->m_desc.source = m_surface;
            m_sprite->m_desc.op = int32_t(BlitOp::Blend);
            SetSpriteSourceRect(Rect{0, 0, kWidth, kHeight});
        }
    }
    // The saved citizen ID fills an empty id; the box is ticked exactly when there was one.
    LoadSystemData();
    // The result is read without a null test, so an absent ID has to arrive as an empty string.
    const char* saved = GetGameOptions().GetSavedCitizenId();
    if (m_citizenId[0] == '\0') {
        // The limit of 16 bytes leaves the last of the 17 for the terminator.
        CopySjisText(saved, m_citizenId, kCitizenIdBytes - 1);
    }
    // Decided by the stored ID and not by m_citizenId, so an ID that was already in the buffer
    // does not tick the box by itself.
    m_saveId = saved[0] != '\0' ? 1 : 0;
    // The parts come after the ID has been filled in, because the ID field is created over that
    // buffer. The check box is synchronised last, as it needs its button.
    CreatePanels();
    CreateTexts();
    CreateLabels();
    CreateButtons();
    CreateInputs();
    SyncSaveCheckBox();
    if (CQorvuDisplayManager* display = GetDisplayManager()) {
        // The previous root is remembered so that Close can give input back to whatever had it
        // before the form.
        m_savedInputRoot = display->GetInputRoot();
        display->SetInputRoot(this);
    }
    CWindow::Open();
}

void CNetCertifyDialog::CreatePanels()
{
    // The frame pictures are needed only while drawing. Each panel keeps the result on its own
    // surface, so the set can be released at the end of this method.
    LoadImageSet(kPanelFrameSet);
    for (int k = 0; k < 2; ++k) {
        CImageSprite* panel = NewViewObject<CImageSprite>(Allocator());
        if (panel == nullptr) {
            continue;
        }
        const Rect& r = kPanelRects[k];
        // Create answers 0 on failure. The panel is then freed and its slot stays null, which
        // attaching, detaching and closing all accept.
        if (panel->Create(Allocator(), FieldPoint{r.x, r.y}, m_priority + 1, Size{r.w, r.h}, this, 1) == 0) {
            DeleteViewObject(Allocator(), panel);
            continue;
        }
        CQorvuSurface* holder = panel->GetOwnSurface();
        DrawImageFrame(kPanelFrameFirst, kPanelFrameLast, &holder, Rect{0, 0, r.w, r.h}, 0, Allocator(), BlitOp::Blend);
        m_panels[k] = panel;
    }
    ReleaseImageSet(kPanelFrameSet);
}

void CNetCertifyDialog::CreateTexts()
{
    for (int k = 0; k < 2; ++k) {
        CFontSprite* text = NewViewObject<CFontSprite>(Allocator());
        if (text == nullptr) {
            continue;
        }
        const Rect& r = kTextRects[k];
        if (text->Create(Allocator(), FieldPoint{r.x, r.y}, m_priority + 2, Size{r.w, r.h}, this) == 0) {
            DeleteViewObject(Allocator(), text);
            continue;
        }
        CTextArea area(text->GetOwnSurface());
        ApplyTextStyle(0, &area);
        // A margin of 4 on every side: the upper text of 448 by 52 gets a drawing area of 440 by
        // 44.
        area.m_area = Rect{4, 4, r.w - 8, r.h - 8};
        area.m_pen = TextPoint{4, 4};
        MessageRequest request;
        MakeMessageRequest(kPanelMessages[k], &request);
        // DrawString's result is taken as the part that did not fit. Only a pointer to the
        // terminator counts as drawn whole; null counts as cut.
        const char* rest = area.DrawString(GetMessageText(&request));
        m_panelTextWhole[k] = rest != nullptr && *rest == '\0';
        if (!m_panelTextWhole[k]) {
            LogLine(k == 0 ? "log-in form: the upper panel's text is cut\n"
                           : "log-in form: the lower panel's text is cut\n");
        }
        m_panelTexts[k] = text;
    }
}

void CNetCertifyDialog::CreateLabels()
{
    for (int k = 0; k < 3; ++k) {
        CParamView2* label = NewViewObject<CParamView2>(Allocator());
        if (label == nullptr) {
            continue;
        }
        label->Create(kLabelRects[k], Allocator(), 0, m_priority + 1, kLabelStyles[k], this);
        // The third label is more than decoration: OnEvent treats a click on it as a click on the
        // save box.
        label->SetLabelText(kLabelTexts[k]);
        m_labels[k] = label;
    }
}

void CNetCertifyDialog::CreateButtons()
{
    // Same order as kButtonRects and kButtonGroups. OnEvent compares a click's id with these and
    // passes on the index, not the id.
    const int32_t ids[3] = {kSaveBoxId, kOkId, kCancelId};
    for (int k = 0; k < 3; ++k) {
        CQorvuNarButton* button = NewViewObject<CQorvuNarButton>(Allocator());
        if (button == nullptr) {
            continue;
        }
        PlaceView(button, Allocator(), ids[k], m_priority + 2, this, kButtonRects[k]);
        ApplyButtonImageSet(kButtonGroups[k], button);
        if (k == 0) {
            button->m_flags |= ViewFlags::kGroupMember;
        }
        AddChild(button);
        m_buttons[k] = button;
    }
    // Image sets 6 to 9 are held while the text button is built; the call with 0 below ends the
    // hold and must stay paired with this one.
    HoldImageSets6To9(1);
    m_registerButton = NewViewObject<CQorvuStrNarButton>(Allocator());
    if (m_registerButton != nullptr) {
        m_registerButton->Create(Allocator(), kRegisterId, m_priority + 2, this, kRegisterRect);
        ApplyStrButtonImageSet(kTextButtonGroup, m_registerButton);
        // The text rectangle is relative to the button, so it starts at 0, 0 and not at the
        // button's place on the form.
        const Rect whole{0, 0, kRegisterRect.w, kRegisterRect.h};
        m_registerButton->SetText("登録手続", &whole, 2);
        m_registerButton->m_parent = nullptr;
        AddChild(m_registerButton);
    }
    HoldImageSets6To9(0);
}

void CNetCertifyDialog::CreateInputs()
{
    // The fields work on the form's own buffers, so these must outlive them. The length passed is
    // one less than the buffer: 16 bytes for the ID and 20 for the password.
    char* texts[2] = {m_citizenId, m_password};
    const int32_t modes[2] = {kImeInputPlain, kImeInputPassword};
    const int32_t ids[2] = {kIdFieldId, kPasswordFieldId};
    for (int k = 0; k < 2; ++k) {
        CIMEInput* field = NewViewObject<CIMEInput>(Allocator());
        if (field == nullptr) {
            continue;
        }
        field->Create(Allocator(), ids[k], m_priority + 1, kFieldRects[k], modes[k], texts[k],
                      (k == 0 ? kCitizenIdBytes : kPasswordBytes) - 1, 0, this, 0);
        field->m_parent = nullptr;
        AddChild(field);
        m_fields[k] = field;
    }
    // With two fields the ring is short: next and previous both lead to the other one. If either
    // is missing, no link is made, so none points to null.
    if (m_fields[0] != nullptr && m_fields[1] != nullptr) {
        m_fields[0]->m_nextField = m_fields[1];
        m_fields[0]->m_previousField = m_fields[1];
        m_fields[1]->m_nextField = m_fields[0];
        m_fields[1]->m_previousField = m_fields[0];
    }
}

void CNetCertifyDialog::SyncSaveCheckBox()
{
    // The latch bit is flipped, not set, so this may run only once on freshly made buttons; a
    // second call would untick the box while m_saveId still said 1.
    if (m_buttons[0] != nullptr && m_citizenId[0] != '\0' && m_saveId != 0) {
        m_buttons[0]->m_flags ^= ViewFlags::kLatched;
        m_buttons[0]->Refresh();
    }
}

void CNetCertifyDialog::Close()
{
    // Only an open form gives the input root back. The destructor calls Close again after
    // RunNetCertifyDialog has done so, and by then m_savedInputRoot is null and must not be
    // installed.
    if (IsOpen()) {
        // Focus is taken away while the fields still exist, as they are freed further down.
        for (CIMEInput* field : m_fields) {
            if (field != nullptr && field->HasFocus()) {
                field->KillFocus();
            }
        }
        CWindow::Close();
        if (CQorvuDisplayManager* display = GetDisplayManager()) {
            display->SetInputRoot(m_savedInputRoot);
        }
        m_savedInputRoot = nullptr;
    }
    // Must be worked out before the pointers below are cleared. It keeps a repeated Close from
    // releasing the two image sets more often than Open loaded them.
    const bool built = m_surface != nullptr || m_fields[0] != nullptr || m_buttons[1] != nullptr;
    ovgl::IMemoryAllocator* allocator = Allocator();
    for (CIMEInput*& field : m_fields) {
        FreeChild(this, field, allocator);
        field = nullptr;
    }
    for (CQorvuNarButton*& button : m_buttons) {
        FreeChild(this, button, allocator);
        button = nullptr;
    }
    FreeChild(this, m_registerButton, allocator);
    m_registerButton = nullptr;
    for (CParamView2*& label : m_labels) {
        FreeChild(this, label, allocator);
        label = nullptr;
    }
    for (CFontSprite*& text : m_panelTexts) {
        FreeSprite(text, allocator);
    }
    for (CImageSprite*& panel : m_panels) {
        FreeSprite(panel, allocator);
    }
    if (m_surface != nullptr) {
        // Without this the sprite would keep pointing at a deleted surface until ReleaseSprite
        // runs below.
        if (m_sprite != nullptr && m_sprite->m_desc.source == m_surface) {
            m_sprite->m_desc.source = nullptr;
        }
        DeleteSurface(m_surface);
        m_surface = nullptr;
    }
    if (built) {
        ReleaseSprite();
        ReleaseImageSet(kHeldSetB);
        ReleaseImageSet(kHeldSetA);
    }
}

int CNetCertifyDialog::AttachSprites()
{
    int ok = CWindow::AttachSprites();
    CImageSprite* const sprites[4] = {m_panels[0], m_panels[1], m_panelTexts[0], m_panelTexts[1]};
    for (CImageSprite* sprite : sprites) {
        // A sprite that already has a manager is skipped, so attaching twice does not add it
        // twice. One failure turns the result to 0, but the remaining sprites are still tried.
        if (sprite != nullptr && sprite->GetManager() == nullptr && AddSpriteToTopScreen(sprite) == 0) {
            ok = 0;
        }
    }
    return ok;
}

int CNetCertifyDialog::DetachSprites()
{
    CImageSprite* const sprites[4] = {m_panels[0], m_panels[1], m_panelTexts[0], m_panelTexts[1]};
    for (CImageSprite* sprite : sprites) {
        if (sprite != nullptr) {
            sprite->RemoveFromManager();
        }
    }
    return CWindow::DetachSprites();
}

void CNetCertifyDialog::RedrawFields()
{
    for (CIMEInput* field : m_fields) {
        if (field != nullptr) {
            field->DrawText();
        }
    }
}

void CNetCertifyDialog::SetCitizenId(const char* text)
{
    // Null is treated as empty text and clears the ID. The buffer is written behind the field's
    // back, so the fields have to be redrawn.
    CopySjisText(text != nullptr ? text : "", m_citizenId, kCitizenIdBytes - 1);
    RedrawFields();
}

void CNetCertifyDialog::SetPassword(const char* text)
{
    CopySjisText(text != nullptr ? text : "", m_password, kPasswordBytes - 1);
    RedrawFields();
}

void CNetCertifyDialog::SetInitialFocus()
{
    // The first empty field gets the focus; when both are filled, the focus is left as it is.
    if (m_citizenId[0] == '\0') {
        FocusField(0);
    } else if (m_password[0] == '\0') {
        FocusField(1);
    }
}

void CNetCertifyDialog::FocusField(int k)
{
    if ((k == 0 || k == 1) && m_fields[k] != nullptr) {
        m_fields[k]->SetFocus();
    }
}

void CNetCertifyDialog::StoreSavedCitizenId()
{
    // Starts as all zeros, so with the box unticked an empty ID is stored and replaces the one
    // saved earlier.
    char saved[kCitizenIdBytes] = {};
    if (m_saveId == 1) {
        std::memcpy(saved, m_citizenId, sizeof(saved));
    }
    GetGameOptions().SetSavedCitizenId(saved);
    // A failed write is only logged; the log-in goes on.
    if (!SaveSystemData()) {
        LogLine("online: the saved citizen ID could not be written\n");
    }
}

void CNetCertifyDialog::OnCertifyAction(int k)
{
    switch (k) {
    case 0:
        // Switches between 0 and 1. The latch is then rebuilt from m_saveId instead of being
        // flipped, so picture and value cannot drift apart.
        m_saveId = 1 - m_saveId;
        if (CQorvuNarButton* box = m_buttons[0]) {
            box->m_flags &= ~(ViewFlags::kPressed | ViewFlags::kLatched);
            if (m_saveId == 1) {
                box->m_flags |= ViewFlags::kLatched;
            }
            box->Refresh();
        }
        break;
    case 1:
        SetModalResult(1);
        StoreSavedCitizenId();
        break;
    case 2:
        // Cancelling never reaches StoreSavedCitizenId, so a box toggled before it is not written
        // to the settings.
        EndModalLoop();
        break;
    default:
        break;
    }
}

void CNetCertifyDialog::OnEvent(ViewEvent& event)
{
    const FieldPoint at{event.x, event.y};
    // A nonzero id names the child that was clicked. The form's own id is 0, so clicks on its
    // surface go to the next branch, which finds the part by position and plays the sound itself.
    if (event.code == kEventClick && event.id != 0) {
        for (int k = 0; k < 3; ++k) {
            if (m_buttons[k] != nullptr && event.id == m_buttons[k]->m_id) {
                OnCertifyAction(k);
            }
        }
        if (m_registerButton != nullptr && event.id == m_registerButton->m_id) {
            OpenWebPage(kRegistrationPage);
        }
        for (int k = 0; k < 2; ++k) {
            if (m_fields[k] != nullptr && event.id == m_fields[k]->m_id) {
                FocusField(k);
                return;
            }
        }
    } else if (event.code == kEventClick) {
        // A click on the form itself: the buttons and the save label answer where they lie.
        for (int k = 0; k < 3; ++k) {
            CQorvuNarButton* b = m_buttons[k];
            // Position alone is not enough here: the button must also take input and be enabled,
            // or a disabled one would still act.
            if (b != nullptr && b->TakesInput() && (b->m_flags & ViewFlags::kEnabled) != 0 &&
                b->ContainsPoint(at) != 0) {
                PlaySoundById(k == 2 ? kCancelSound : kConfirmSound);
                OnCertifyAction(k);
                return;
            }
        }
        // The box spans x 192 to 228 and its label starts at 220, so a click at x 224 lies in
        // both. The buttons are tested first and return, which keeps such a click from toggling
        // twice.
        if (m_labels[2] != nullptr && m_labels[2]->ContainsPoint(at) != 0) {
            PlaySoundById(kConfirmSound);
            OnCertifyAction(0);
            return;
        }
        if (m_registerButton != nullptr && m_registerButton->TakesInput() && m_registerButton->ContainsPoint(at) != 0) {
            PlaySoundById(kConfirmSound);
            OpenWebPage(kRegistrationPage);
            return;
        }
        for (int k = 0; k < 2; ++k) {
            if (m_fields[k] != nullptr && m_fields[k]->ContainsPoint(at) != 0) {
                FocusField(k);
                return;
            }
        }
    } else if (event.code == kEventRightClick) {
        OnCertifyAction(2);
    } else if (event.code == kEventKeyDown && event.id == kKeyEnter) {
        // Enter does the same as action 1, whichever field has the focus, and does not check that
        // the fields are filled.
        SetModalResult(1);
        StoreSavedCitizenId();
    }
}

int RunNetCertifyDialog(char* userId, char* password)
{
    CNetCertifyDialog form;
    form.Open();
    // Comes after Open, which has already put the saved ID into the field. A caller's ID replaces
    // it, while an empty one leaves it standing.
    if (userId[0] != '\0') {
        form.SetCitizenId(userId);
    }
    if (password[0] != '\0') {
        form.SetPassword(password);
    }
    form.SetInitialFocus();
    const int result = RunModalLoop(1);
    // Close frees the fields but leaves the two buffers alone, so they can still be read below.
    form.Close();
    if (result == -1) {
        return -1;
    }
    // Copies the whole buffers, terminators included, so the caller's arrays must hold at least 17
    // and 21 bytes.
    std::memcpy(userId, form.m_citizenId, CNetCertifyDialog::kCitizenIdBytes);
    std::memcpy(password, form.m_password, CNetCertifyDialog::kPasswordBytes);
    return 1;
}
