/*
 * Runs the officer editor's screens, from the top menu down to new-officer editing, deletion,
 * birth-year shifts, file export and import, and face edits. Menu functions loop over a modal
 * dialog until it returns 0, build lists of PickItem, run a pick, and act on the marked objects.
 * The edit dialog is one frame with five child pages; m_page decides which is shown, and the
 * person being edited is found through the id in the person edit manager, which must be set before
 * the dialog opens. Cancelled edits are undone by a backup taken beforehand, so backup, change and
 * restore must keep that order.
 */
#include "frontend/editor/officer_editor.h"

#include <algorithm>
#include <initializer_list>
#include <vector>

#include "frontend/editor/editor_list_pages.h"
#include "frontend/editor/family_rules.h"
#include "frontend/editor/officer_editor_files.h"
#include "frontend/editor/officer_menus.h"
#include "frontend/editor/person_edit_manager.h"
#include "frontend/editor/previous_installment_import.h"
#include "frontend/startup/startup_titles.h"
#include "game/game.h"
#include "info/list_source.h"
#include "info/list_window.h"
#include "info/pick_state.h"
#include "info/selection_flow.h"
#include "ovgl/memory_allocator.h"
#include "ovgl/system.h"
#include "platform/err_log_file.h"
#include "platform/text_format.h"
#include "sound/sound_front.h"
#include "ui/message/message_request.h"
#include "ui/ui_port.h"
#include "ui/view/modal_loop.h"
#include "ui/view/view_objects.h"
#include "ui/widget/image_button.h"
#include "ui/widget/message_window.h"
#include "world/game_data.h"
#include "world/person.h"
#include "world/person_tables.h"
#include "world/random.h"
#include "world/reference_tables.h"

namespace {

// Each page gets its own block of 256 control ids above the dialog's idBase, so OnEvent can tell
// from an id alone which page sent it. With idBase 4096, the personality page starts at 4096 +
// 4608 = 8704, and the ability page 256 later at 8960. A page that used more than 256 ids would
// run into the next one.
constexpr int32_t kPageIdOffset = 4096;
constexpr int32_t kFaceIdOffset = 4352;
constexpr int32_t kPersonalityIdOffset = 4608;
constexpr int32_t kAbilityIdOffset = 4864;
constexpr int32_t kBirthDeathIdOffset = 5120;
constexpr int32_t kFaceEditDialogId = 90;
constexpr uint32_t kSysKeyDownMessage = 0x104, kSysKeyUpMessage = 0x105;
constexpr int32_t kKeyLeftArrow = 37, kKeyRightArrow = 39;

// Shift-JIS stores half-width katakana in one byte. The range starts at 0xA6, leaving out the
// punctuation at 0xA1 to 0xA5, and ends at 0xDF, so the two voicing marks 0xDE and 0xDF count as
// part of a reading.
bool IsHalfWidthKatakana(uint8_t b)
{
    return b >= 0xA6 && b <= 0xDF;
}

// Only two-byte characters, and no full-width space.
bool IsFullWidthName(const char* text, int width)
{
    // The bytes are compared as unsigned, because a plain char may be signed and a lead byte such
    // as 0x81 would then be negative.
    const auto* p = reinterpret_cast<const uint8_t*>(text);
    // The width counts bytes, so 4 means two characters. An empty text passes; whether a name may
    // be empty is decided by CheckNewOfficerTexts.
    for (int i = 0; i < width && p[i] != 0; i += 2) {
        // A lead byte in the last position or right before the terminator is half a character and
        // is refused. The pair 0x81 0x40 is the full-width space.
        if (!IsSjisLeadByte(p[i]) || i + 1 >= width || p[i + 1] == 0 || (p[i] == 0x81 && p[i + 1] == 0x40)) {
            return false;
        }
    }
    return true;
}

// Accepts an empty text and fails on the first byte that is not half-width katakana, so Latin
// letters, digits, ordinary spaces and two-byte characters are refused.
bool IsHalfWidthReading(const char* text, int width)
{
    const auto* p = reinterpret_cast<const uint8_t*>(text);
    for (int i = 0; i < width && p[i] != 0; ++i) {
        if (!IsHalfWidthKatakana(p[i])) {
            return false;
        }
    }
    return true;
}

// Unlike the two checks above, this one takes no width and runs to the terminator, so the text
// must be zero-terminated. Testing p[i] first keeps p[i + 1] from being read past the end.
bool ContainsFullWidthSpace(const char* text)
{
    const auto* p = reinterpret_cast<const uint8_t*>(text);
    for (int i = 0; p[i] != 0 && p[i + 1] != 0; ++i) {
        if (p[i] == 0x81 && p[i + 1] == 0x40) {
            return true;
        }
    }
    return false;
}

bool Ask(int messageId)
{
    return AskEditQuestion(messageId) != 0;
}

// Gives the editor's dialogs one common full-screen setup. Priority and id base are the same for
// all of them; pages add their own offsets to idBase and sit one priority step above the dialog.
DialogSetup StandardSetup(ovgl::IMemoryAllocator* allocator, int32_t dialogId)
{
    DialogSetup setup;
    setup.allocator = allocator;
    setup.priority = 0x50000;
    setup.width = ScreenWidth();
    setup.height = ScreenHeight();
    setup.viewId = 256;
    setup.idBase = 4096;
    setup.dialogId = dialogId;
    return setup;
}

// The index counts from 0 and is also the index into the make-person table, so a person's id minus
// kFirstNewOfficer leads back to the matching CMakePerson.
CPerson* NewOfficerPerson(int index)
{
    return GetPerson(kFirstNewOfficer + index);
}

// Unused slots are left out, so a position in this list is not a slot index. With slots 0 and 2 in
// use, position 1 holds slot 2; callers therefore go through the item's object.
std::vector<PickItem> ValidNewOfficerItems()
{
    std::vector<PickItem> items;
    for (int i = 0; i < kNewOfficerCount; ++i) {
        CPerson* p = NewOfficerPerson(i);
        if (p->IsValid()) {
            PickItem item;
            item.object = p;
            items.push_back(item);
        }
    }
    return items;
}

// Shows the list modally and leaves the player's marks in the items, which is why they are taken
// by non-const reference. A negative result means the list was left; after a single pick, callers
// use the result as a position in the items.
int32_t PickOfficers(std::vector<PickItem>& items, int32_t maximum, int32_t listStyle, int32_t dialogId,
                     const void* pages)
{
    PickState state;
    ResetPickState(state);
    state.overOwner = 1;
    if (listStyle == 1) {
        state.summaryCallbacks[0] = &RequireSelection; // a multiple pick confirms a selection only
    }
    // The dialog id is pushed just for the length of the pick and must be removed again before
    // returning.
    PushDialogId(dialogId);
    const int32_t result =
        RunSelectionFlow(nullptr, state, kPickModeList, kPickTypeOfficers, items.data(), uint32_t(items.size()), 0,
                         maximum, listStyle, pages, 0x58000, 2, nullptr, nullptr, -1, 0, nullptr, 0);
    RemoveDialogId(dialogId);
    return result;
}

// Keeps the order of the items and returns an empty vector when none is marked. The pointers refer
// to the listed objects and give no ownership.
std::vector<CPerson*> SelectedPersons(const std::vector<PickItem>& items)
{
    std::vector<CPerson*> out;
    for (const PickItem& item : items) {
        if (item.selected != 0) {
            out.push_back(static_cast<CPerson*>(item.object));
        }
    }
    return out;
}

} // namespace

// Builds the text from a message id and up to two string arguments; a null argument is simply not
// set. The request is static and refilled by every call, so use the text before asking for the
// next one.
const char* EditorMessageText(int messageId, const char* first, const char* second)
{
    static MessageRequest request;
    MakeMessageRequest(messageId, &request);
    if (first != nullptr) {
        SetMessageStringArg(&request, 0, first);
    }
    if (second != nullptr) {
        SetMessageStringArg(&request, 1, second);
    }
    return GetMessageText(&request);
}

// Callback for the confirm button of a multiple pick: 1 lets the confirmation through, 0 holds it
// back. When nothing is marked it also puts the reason on the decide button, if the list has one.
// A null list or one without a drawer counts as having no selection.
int RequireSelection(void* listWindow)
{
    auto* list = static_cast<CListBox*>(listWindow);
    if (list != nullptr && list->m_drawer != nullptr && list->m_drawer->GetSelectedCount() > 0) {
        return 1;
    }
    if (list != nullptr && list->m_decide != nullptr) {
        list->m_decide->SetDisabledNarration(EditorMessageText(5005));
    }
    return 0;
}

// Returns 0 when the texts may be stored, otherwise the id of the message that explains the
// problem; a missing person is reported like an empty name. With an empty surname and a full-width
// space in the biography, 5208 is set first and 5210 is what comes back. A null biography skips
// the last check.
int CheckNewOfficerTexts(const CPerson* x, const char* biography)
{
    if (x == nullptr) {
        return 5208;
    }
    // Each later check's narration replaces an earlier one: an empty name is told only when nothing else is wrong.
    int result = 0;
    // Surname, given name and name reading are required. The courtesy name and its reading may
    // stay empty and are checked below for their characters alone.
    if (x->GetSurname()[0] == '\0' || x->GetGivenName()[0] == '\0' || x->GetNameReading()[0] == '\0') {
        result = 5208;
    }
    // Widths are field sizes in bytes: 4 is two full-width characters, while 24 and 12 are that
    // many half-width ones. A surname typed as a Latin "A" fails the lead byte test and gives
    // 5209.
    if (!IsFullWidthName(x->GetSurname(), 4) || !IsFullWidthName(x->GetGivenName(), 4) ||
        !IsFullWidthName(x->GetCourtesyName(), 4) || !IsHalfWidthReading(x->GetNameReading(), 24) ||
        !IsHalfWidthReading(x->GetCourtesyNameReading(), 12)) {
        result = 5209;
    }
    if (biography != nullptr && ContainsFullWidthSpace(biography)) {
        result = 5210;
    }
    return result;
}

// ---- The new-officer edit dialog ------------------------------------------------------------------

CNewBushouEditDlg::CNewBushouEditDlg()
{
    // RunFrameButtonAt tests these same flags as bit n for button n, so a button left out here is
    // not found by its hit test either.
    m_startupFlags = kButton0 | kButton1 | kWantsHelp;
    m_buttonKind[0] = 0;
    m_buttonKind[1] = 0;
    m_helpTopic = 442;
}

void CNewBushouEditDlg::Animate(float seconds)
{
    CStartupBaseDialog::Animate(seconds);
    // Each page is shown exactly while it is the current one, whatever showed the dialog again.
    if (IsVisible() && (m_main.IsVisible() != (m_page == kMainPage) || m_face.IsVisible() != (m_page == kFacePage) ||
                        m_personality.IsVisible() != (m_page == kPersonalityPage) ||
                        m_ability.IsVisible() != (m_page == kAbilityPage) ||
                        m_birthDeath.IsVisible() != (m_page == kBirthDeathPage))) {
        ShowPages();
    }
}

// At most one page is shown. For kPickerPage no comparison holds, so the pick list appears without
// an edit page behind it.
void CNewBushouEditDlg::ShowPages()
{
    m_main.SetVisible(m_page == kMainPage ? 1 : 0);
    m_face.SetVisible(m_page == kFacePage ? 1 : 0);
    m_personality.SetVisible(m_page == kPersonalityPage ? 1 : 0);
    m_ability.SetVisible(m_page == kAbilityPage ? 1 : 0);
    m_birthDeath.SetVisible(m_page == kBirthDeathPage ? 1 : 0);
}

// Back from a sub-page: the main page with its frame buttons, showing what was stored.
void CNewBushouEditDlg::ReturnToMain(bool kinChanged)
{
    // SetPage merely records the new page; what is on screen changes with UpdateControls at the
    // end, after the title and fields have been brought up to date.
    SetPage(kMainPage);
    // Undoes the SetButtons(-1, -1, -1) with which RunMainCommand opened the sub-page.
    SetButtons(0, 0, -1);
    DrawStartupDialogTitle(this, startup_title::kNewOfficerEdit);
    if (kinChanged) { // a new sex or new years change who can be kin
        // The candidate lists are rebuilt before Refresh, so the main page is not redrawn from
        // lists made for the old sex or years.
        m_main.BuildCandidates();
    }
    m_main.Refresh();
    UpdateControls();
}

// Returns the page that was current before. It changes neither visibility nor buttons, so callers
// follow it with UpdateControls. Pen flicks are allowed on the main page alone.
int CNewBushouEditDlg::SetPage(int page)
{
    const int previous = m_page;
    m_page = page;
    AllowPenFlicks(page == kMainPage ? 1 : 0);
    return previous;
}

// Checks the current person's texts and passes the outcome to the OK button: enabled with no
// narration, or disabled with the text of the problem. This is what keeps an unfinished officer
// from being confirmed, so it has to run after each change to a text. A missing person gives 5208
// and disables the button.
int CNewBushouEditDlg::ValidateNewOfficer()
{
    CPerson* x = GetPerson(GetPersonEditManager().m_currentPerson);
    const CMakePerson* newOfficer =
        x != nullptr ? GetMakePersonTable()->GetMakePerson(x->GetId() - kFirstNewOfficer) : nullptr;
    const int problem = CheckNewOfficerTexts(x, newOfficer != nullptr ? newOfficer->GetBiographyText() : nullptr);
    if (m_button[0] != nullptr) {
        m_button[0]->SetEnabled(problem == 0 ? 1 : 0);
        m_button[0]->SetDisabledNarration(problem == 0 ? "" : EditorMessageText(problem));
    }
    return problem;
}

void CNewBushouEditDlg::UpdateControls()
{
    // A hidden dialog is skipped because ShowPages below would otherwise make a page visible.
    // SetVisible calls this again once the dialog is shown.
    if (!IsVisible()) {
        return;
    }
    if (m_page == 0) {
        ValidateNewOfficer();
    } else if (m_button[0] != nullptr) {
        // The officer can be confirmed from the main page alone, where the texts are validated. On
        // every other page OK is off.
        m_button[0]->SetEnabled(0);
    }
    if (m_button[1] != nullptr) {
        // The frame's back button serves the main page and the face page; the personality, ability
        // and birth pages report their own decide and back buttons to OnEvent.
        m_button[1]->SetEnabled(m_page == kMainPage || m_page == kFacePage ? 1 : 0);
    }
    ShowPages();
}

// The pages are switched along with the dialog. UpdateControls must come after the base call,
// since it returns at once while IsVisible is still false.
void CNewBushouEditDlg::SetVisible(int flag)
{
    if (flag != 0) {
        ShowPages();
    } else {
        for (CView* page : std::initializer_list<CView*>{&m_main, &m_face, &m_personality, &m_ability, &m_birthDeath}) {
            page->SetVisible(0);
        }
    }
    CStartupBaseDialog::SetVisible(flag);
    UpdateControls();
}

// With the title plate ending at 100 and the buttons starting at 900, top is 92 and the 808 free
// rows are cut to a height of 720. In the fallback, an area 768 high gives a page 100 below its
// top and min(568, 720) = 568 high.
Rect CNewBushouEditDlg::MainPageRect(const Rect& area)
{
    // Between the title plate and the button plate where the page fits there (its panel is inset
    // by 8); a lower screen leaves too little room and keeps the page's own place.
    const Rect title = GetStartupFrameRect(0, &area);
    const Rect buttons = GetStartupFrameRect(1, &area);
    const int32_t top = title.y + title.h - 8;
    const int32_t height = std::min(buttons.y - top, 720);
    if (height >= CPersonEditView::kLeastPageHeight) {
        return Rect{area.x, top, area.w, height};
    }
    return Rect{area.x, area.y + 100, area.w, std::min(area.h - 200, 720)};
}

// Centres a page of fixed size between the two plates. With the title ending at 100, the buttons
// at 800 and h = 560, room is 700 and y is 100 + 70 = 170; a page 750 high would start at 100. In
// an area 1280 wide, a 900 wide page begins at x + 190. CFaceEditDlg places its view with this
// too.
Rect CNewBushouEditDlg::SubPageRect(const Rect& area, int32_t w, int32_t h)
{
    const Rect title = GetStartupFrameRect(0, &area);
    const Rect buttons = GetStartupFrameRect(1, &area);
    const int32_t top = title.y + title.h;
    const int32_t room = buttons.y - top;
    // Where the room is short the page keeps clear of the title; its bottom margin may reach the
    // button plate.
    const int32_t y = room >= h ? top + (room - h) / 2 : top;
    return Rect{area.x + (area.w - w) / 2, y, w, h};
}

void CNewBushouEditDlg::Open()
{
    // The frame and its parts come first, as in CFaceEditDlg::Open, and m_contentRect, from which
    // every page rectangle is worked out, is read after them.
    CStartupBaseDialog::BuildFrame();
    CStartupBaseDialog::CreateParts();
    const Rect area = m_contentRect;
    m_main.Create(m_setup.allocator, m_setup.idBase + kPageIdOffset, m_setup.priority + 1, this, MainPageRect(area));
    // The face page is given its officer before it is created. The id comes from the edit manager,
    // so RunNewOfficerEditDialog has to set it before the dialog runs.
    m_face.SetTarget(GetPerson(GetPersonEditManager().m_currentPerson));
    m_face.Create(m_setup.allocator, m_setup.idBase + kFaceIdOffset, m_setup.priority + 1, this,
                  SubPageRect(area, CFaceEditView::kWidth, CFaceEditView::kHeight));
    // Centred on the area the taller pages ran up under the title plate.
    m_personality.Create(m_setup.allocator, m_setup.idBase + kPersonalityIdOffset, m_setup.priority + 1, this,
                         SubPageRect(area, 900, 560));
    m_ability.Create(m_setup.allocator, m_setup.idBase + kAbilityIdOffset, m_setup.priority + 1, this,
                     SubPageRect(area, 900, 420));
    m_birthDeath.Create(m_setup.allocator, 0, m_setup.idBase + kBirthDeathIdOffset, m_setup.priority + 1, this,
                        SubPageRect(area, 900, 560));
    for (CView* page : std::initializer_list<CView*>{&m_main, &m_face, &m_personality, &m_ability, &m_birthDeath}) {
        AddChild(page);
    }
    DrawStartupDialogTitle(this, startup_title::kNewOfficerEdit);
    CStartupBaseDialog::Open();
    m_ability.SetRanges();
    m_birthDeath.SetRanges();
    // The main page is made current last, and UpdateControls then hides the other four and
    // validates the officer for the first time.
    SetPage(kMainPage);
    UpdateControls();
}

int CNewBushouEditDlg::AttachSprites()
{
    return CStartupBaseDialog::AttachSprites();
}

int CNewBushouEditDlg::DetachSprites()
{
    // Each page leaves the child list before its sprite is released, so the dialog no longer
    // refers to it at that point. The pages are members and are destroyed with the dialog, so
    // nothing is deleted here.
    for (CView* page : std::initializer_list<CView*>{&m_birthDeath, &m_ability, &m_personality, &m_main, &m_face}) {
        RemoveChild(page);
        page->ReleaseSprite();
    }
    DestroyButtons();
    return CStartupBaseDialog::DetachSprites();
}

// Means two things, depending on the page. On the face page it steps back to the main page without
// a question; otherwise it asks, and a yes ends the dialog with result 0, on which the menu
// restores its backup. A no leaves everything as it was.
void CNewBushouEditDlg::EndCancel()
{
    PlaySoundById(kCancelSound);
    // The text field gives up the focus first, before the page is refreshed or the question is
    // shown.
    m_main.KillTextFocus();
    if (m_page == 1) {
        SetPage(0);
        DrawStartupDialogTitle(this, startup_title::kNewOfficerEdit);
        m_main.Refresh();
        UpdateControls();
        return;
    }
    if (Ask(5211)) {
        m_result = 0;
        EndModalLoop();
    }
}

// Takes an id relative to the main page and returns whether it was handled. It answers false at
// once on any other page, so OnEvent can try it for every click before looking at sub-page
// buttons.
bool CNewBushouEditDlg::RunMainCommand(int32_t command)
{
    if (m_page != kMainPage) {
        return false;
    }
    const struct {
        int32_t button;
        Page page;
    } kSubPages[] = {{kEditPersonalityButton, kPersonalityPage},
                     {kEditAbilityButton, kAbilityPage},
                     {kEditBirthDeathButton, kBirthDeathPage}};
    for (const auto& sub : kSubPages) {
        if (command == sub.button) {
            m_main.KillTextFocus();
            SetPage(sub.page);
            // The frame buttons are changed for the sub-page, which has its own decide and back;
            // ReturnToMain sets them again.
            SetButtons(-1, -1, -1);
            if (sub.page == kPersonalityPage) {
                // The chosen page is loaded on every opening, so values left from an earlier visit
                // that was not stored do not reappear.
                m_personality.Load();
            } else if (sub.page == kAbilityPage) {
                m_ability.Load();
            } else {
                m_birthDeath.Load();
            }
            UpdateControls();
            return true;
        }
    }
    // Kin controls come in pairs, and the even one of each pair opens the pick. kEditKinFirst + 4
    // is the pick of link 2, while kEditKinFirst + 5 is odd and falls through to the tests below.
    if ((command >= kEditDomesticSkills && command <= kEditTacticButton) ||
        (command >= kEditKinFirst && command < kEditKinFirst + 2 * kEditKinLinkCount &&
         (command - kEditKinFirst) % 2 == 0)) {
        RunPicker(command);
        return true;
    }
    if (command == kEditFaceButton) {
        m_main.KillTextFocus();
        SetPage(1);
        DrawStartupDialogTitle(this, startup_title::kFaceEdit);
        // The view goes back to the officer's present face, dropping one that was looked at and
        // then left with back. Clearing m_changed matters as well: a flag left set would make
        // OnEvent take the next click on this page as a decision.
        m_face.ResetToTarget();
        m_face.m_changed = 0;
        UpdateControls();
        return true;
    }
    return false;
}

// Finds the frame button under a point and does what a click on it would do: OK, back or help.
// Buttons that are absent, hidden or disabled are passed over, so OK cannot be reached this way
// while ValidateNewOfficer holds it disabled. Returns false when no usable button lies there.
bool CNewBushouEditDlg::RunFrameButtonAt(const FieldPoint& point)
{
    CQorvuNarButton* buttons[3] = {m_button[0], m_button[1], m_helpButton};
    for (int n = 0; n < 3; ++n) {
        CQorvuNarButton* button = buttons[n];
        const bool present = n == 2 ? (m_startupFlags & kWantsHelp) != 0 : (m_startupFlags & (1u << n)) != 0;
        if (button == nullptr || !present || !button->IsVisible() || (button->m_flags & ViewFlags::kEnabled) == 0 ||
            button->ContainsPoint(point) == 0) {
            continue;
        }
        if (n == 0) {
            PlaySoundById(kConfirmSound);
            EndOk();
        } else if (n == 1) {
            EndCancel(); // plays its own sound
        } else {
            PlaySoundById(kConfirmSound);
            OpenHelp();
        }
        return true;
    }
    return false;
}

// Sorts events in a fixed order: clicks the main page took without a control, main page commands,
// the sub-pages' decide and back, a decided face, then keys and right clicks. What is left goes to
// the base dialog. Branches that change the page return early, so the base does not handle the
// same click a second time.
void CNewBushouEditDlg::OnEvent(ViewEvent& event)
{
    if (event.code == kEventClick && m_page == kMainPage && (event.id == m_id || m_main.TookClick(event.id))) {
        // A tap the main page took without a control: its pending button, then the frame's buttons.
        const int32_t pending = m_main.TakeLastClickedId();
        // The pending id is absolute, and a negative one means there is none. With idBase 4096, a
        // pending 8197 becomes command 8197 - 4096 - 4096 = 5. The frame buttons are tried when
        // there is no pending button or it is not a command.
        if (pending < 0 || !RunMainCommand(pending - (m_setup.idBase + kPageIdOffset))) {
            RunFrameButtonAt(FieldPoint{event.x, event.y});
        }
        UpdateControls();
        return;
    }
    if (event.code == kEventClick) {
        const int32_t offset = event.id - m_setup.idBase;
        if (RunMainCommand(offset - kPageIdOffset)) {
            return;
        }
        // A sub-page's own "決定" and "戻る" return to the main page; the page has stored or not.
        const int32_t pageBase = m_page == kPersonalityPage  ? kPersonalityIdOffset
                                 : m_page == kAbilityPage    ? kAbilityIdOffset
                                 : m_page == kBirthDeathPage ? kBirthDeathIdOffset
                                                             : -1;
        if (pageBase >= 0 && (offset == pageBase + kSubPageDecide || offset == pageBase + kSubPageBack)) {
            const bool decide = offset == pageBase + kSubPageDecide;
            // A declined question on the personality or birth page leaves it open.
            const bool stays =
                decide && ((m_page == kPersonalityPage && m_personality.m_applied == 0) ||
                           (m_page == kBirthDeathPage && m_birthDeath.m_applied == 0 && m_birthDeath.IsChanged()));
            if (!stays) {
                // Abilities have no bearing on who can be kin, so the candidate lists are rebuilt
                // for the other two pages only.
                const bool kinChanged = m_page != kAbilityPage;
                if (m_page == kBirthDeathPage) {
                    // Cleared for the next visit; a value left at 1 would let that page close
                    // after a declined question.
                    m_birthDeath.m_applied = 0;
                }
                ReturnToMain(kinChanged);
            }
            return;
        }
        // The face page reports its decision through m_changed instead of a button id. The flag is
        // taken back at once, so one decision is handled once.
        if (m_page == 1 && m_face.m_changed != 0) {
            m_face.m_changed = 0;
            SetPage(0);
            DrawStartupDialogTitle(this, startup_title::kNewOfficerEdit);
            m_main.Refresh();
            UpdateControls();
            return;
        }
    }
    // The arrow keys turn the main page's tabs while no text field takes them.
    if (event.code == kEventKeyDown && m_page == kMainPage && !m_main.HasTextFocus()) {
        if (event.id == kKeyLeftArrow) {
            m_main.StepTab(kSysKeyDownMessage, kKeyLeftArrow);
        } else if (event.id == kKeyRightArrow) {
            m_main.StepTab(kSysKeyUpMessage, kKeyRightArrow);
        }
    }
    // A right click on a sub-page acts as back: nothing is decided and the main page returns. On
    // the main page it goes on to the base dialog.
    if (event.code == kEventRightClick && m_page != kMainPage) {
        PlaySoundById(kCancelSound);
        ReturnToMain();
        return;
    }
    CStartupBaseDialog::OnEvent(event);
    // A click or key may have changed a text or the focus, so the OK button is checked again once
    // the base has handled the event.
    if (event.code == kEventClick || event.code == kEventKeyDown) {
        UpdateControls();
    }
}

namespace {

int32_t RunEditPick(CView* owner, int32_t dialogId, int32_t typeCode, std::vector<PickItem>& items, int32_t maximum,
                    int32_t listStyle, const char* listText)
{
    // An empty list gives the same -1 as a list the player left, so callers need no separate test
    // and no empty window opens.
    if (items.empty()) {
        return -1;
    }
    PickState state;
    ResetPickState(state);
    state.overOwner = 1;
    if (listText != nullptr) {
        SetPickListText(state, listText);
    }
    PushDialogId(dialogId);
    const int32_t result = RunSelectionFlow(
        owner, state, kPickModeList, typeCode, items.data(), uint32_t(items.size()), 0, maximum, listStyle,
        typeCode == kPickTypeOfficers ? GetEditorListPages(EditorList::kKinCandidates) : nullptr, 0x58000, 2, nullptr,
        nullptr, -1, 0, nullptr, 0);
    RemoveDialogId(dialogId);
    return result;
}

// The person a confirmed officer pick chose, none when the pick was left or nothing is marked.
CPerson* ChosenPerson(int32_t result, std::vector<PickItem>& items)
{
    if (result < 0) {
        return nullptr;
    }
    // The choice is read from the marks in the items, not from the result, which here says just
    // whether the pick was confirmed.
    PickItem* chosen = FindFirstSelectedItem(uint32_t(items.size()), items.data());
    return chosen != nullptr ? static_cast<CPerson*>(chosen->object) : nullptr;
}

// Collects the valid persons that the rule admits, passing the candidate first and the edited
// officer second. The preselected person is marked if the rule still admits them; -1 marks nobody,
// because ids start at 0.
std::vector<PickItem> PersonsPassing(const CPerson* x, bool (*admits)(const CPerson* c, const CPerson* x),
                                     int preselected)
{
    std::vector<PickItem> items;
    for (int id = 0; id < kOfficerCount; ++id) {
        CPerson* c = GetPerson(id);
        if (c != nullptr && c->IsValid() && admits(c, x)) {
            PickItem item;
            item.object = c;
            item.selected = id == preselected ? 1 : 0;
            items.push_back(item);
        }
    }
    return items;
}

} // namespace

// Runs the pick behind one main page button and stores the choice in the officer, returning
// whether something was stored. The edit pages are hidden meanwhile, and each way through the
// branches ends by going back to the main page and refreshing it.
bool CNewBushouEditDlg::RunPicker(int32_t command)
{
    CPerson* x = GetPerson(GetPersonEditManager().m_currentPerson);
    if (x == nullptr) {
        return false;
    }
    m_main.KillTextFocus();
    SetPage(kPickerPage);
    UpdateControls();
    bool changed = false;
    bool kin = false;
    // Two control ids belong to each link, so kEditKinFirst + 6 gives link 3. Skill and tactic
    // commands lie outside the kin range and are told apart further down.
    const int link = command >= kEditKinFirst ? (command - kEditKinFirst) / 2 : -1;
    if (link >= kKinFather && link <= kKinSworn) {
        // This is a copy of the page's list, so the marks made during the pick stay out of the
        // page's own candidates.
        std::vector<PickItem> items(m_main.GetPickList(link), m_main.GetPickList(link) + m_main.GetPickCount(link));
        // ChosenPerson takes the same vector by reference, so it sees the marks the pick has just
        // set.
        CPerson* c = ChosenPerson(
            RunEditPick(this, kFirstKinPickDialogId + link, kPickTypeOfficers, items, 1, 0, nullptr), items);
        // The list was made before the pick: the rules are asked again, so a stale or foreign choice is refused.
        const bool fits = c != nullptr && (link == kKinFather   ? CanBeFather(c, x)
                                           : link == kKinMother ? CanBeMother(c, x)
                                           : link == kKinSpouse ? CanBeSpouse(x, c)
                                                                : CanBeSwornBrother(x, c));
        if (c != nullptr && !fits) {
            LogLine("editor: a kin pick the rules refuse is ignored\n");
        } else if (fits && link == kKinFather) {
            const CPerson* father = GetPerson(x->GetFatherId());
            // The question is asked only when the officer already has a father whose blood kin
            // differs from the new one's. With no father, or one of the same blood, the short
            // circuit goes straight on; a no leaves the old father in place.
            if (father == nullptr || BloodKinOf(father) == BloodKinOf(c) || AskEditQuestion(5204) != 0) {
                // The old link is removed before the new id is written, and the blood kin is
                // worked out last because it follows from the new father.
                ClearFather(x);
                x->SetFatherId(c->GetId());
                UpdateBloodKin(x);
                changed = true;
            }
        } else if (fits && link == kKinMother) {
            x->SetMotherId(c->GetId());
            changed = true;
        } else if (fits && link == kKinSpouse) {
            // SetSpouse takes the partner first and the edited officer second, whereas
            // SetSwornBrother below takes the officer first. Swapping either pair would still
            // compile.
            SetSpouse(c, x);
            changed = true;
        } else if (fits) {
            SetSwornBrother(x, c);
            changed = true;
        }
        // A new father, mother, spouse or sworn brother can alter who fits the other links, so the
        // candidates are rebuilt below. Likes, dislikes and the compatibility reference leave kin
        // false.
        kin = changed;
    } else if (link >= kKinCompatibility && link <= kKinDisliked) {
        const CMakePerson* newOfficer = GetMakePersonTable()->GetMakePerson(x->GetId() - kFirstNewOfficer);
        // One rule function is chosen for the link and used twice, to build the list and to check
        // the choice afterwards, so both apply the same test.
        bool (*const admits)(const CPerson*, const CPerson*) = link == kKinCompatibility ? &CanBeCompatibilityReference
                                                               : link == kKinLiked       ? &CanBeLiked
                                                                                         : &CanBeDisliked;
        // The relation held now is preselected in the list. Of the liked and disliked slots, slot
        // 0 is the one edited here.
        const int current = link == kKinCompatibility ? (newOfficer != nullptr ? newOfficer->GetCompatibilityRef() : -1)
                            : link == kKinLiked       ? x->GetLikedId(0)
                                                      : x->GetDislikedId(0);
        std::vector<PickItem> items = PersonsPassing(x, admits, current);
        CPerson* c = ChosenPerson(
            RunEditPick(this, kFirstKinPickDialogId + link, kPickTypeOfficers, items, 1, 0, nullptr), items);
        if (c != nullptr && !admits(c, x)) {
            LogLine("editor: a relation pick the rules refuse is ignored\n");
        } else if (c != nullptr) {
            if (link == kKinCompatibility) {
                SetCompatibilityReference(c, x);
            } else if (link == kKinLiked) {
                x->SetLikedId(0, c->GetId());
            } else {
                x->SetDislikedId(0, c->GetId());
            }
            changed = true;
        }
    } else if (command == kEditDomesticSkills || command == kEditBattleSkills) {
        const bool battle = command == kEditBattleSkills;
        std::vector<PickItem> items;
        // Only skills of the requested kind are listed, with the officer's own already marked. Up
        // to five can be marked, and this limit applies to each kind separately, since the two
        // kinds are picked in separate lists.
        for (int i = 0; i < 20; ++i) {
            CSkill* skill = GetSkillTable()->GetSkill(i);
            if (skill != nullptr && skill->IsBattleSkill() == battle) {
                PickItem item;
                item.object = skill;
                item.selected = x->HasOwnSkill(skill->GetNumber()) ? 1 : 0;
                items.push_back(item);
            }
        }
        if (RunEditPick(this, kSkillPickDialogId, kPickTypeSkills, items, 5, 1,
                        EditorMessageText(battle ? 5213 : 5212)) >= 0) {
            // Every listed skill is written, marked or not, so unmarking one takes it away. Skills
            // of the other kind are not in the list and keep their state.
            for (const PickItem& item : items) {
                const int number = static_cast<CSkill*>(item.object)->GetNumber();
                x->SetSkill(item.selected != 0 ? 1 : 0, std::clamp(number, 0, 19));
            }
            changed = true;
        }
    } else if (command == kEditTacticButton) {
        std::vector<PickItem> items;
        // Runs parallel to the items, because tactics the troop type cannot use are skipped and
        // positions no longer equal table indexes. If tactics 0, 3 and 7 are usable, position 2 in
        // the list leads to index 7.
        std::vector<int> indexes;
        const int troop = x->GetHeikaIndex();
        for (int t = 0; t <= 68; ++t) {
            CTactics* tactic = GetTacticsTable()->GetTactics(t);
            if (tactic != nullptr && tactic->IsUsableBy(troop)) {
                PickItem item;
                item.object = tactic;
                item.selected = t == x->GetTacticsIndex() ? 1 : 0;
                items.push_back(item);
                indexes.push_back(t);
            }
        }
        const int32_t result = RunEditPick(this, kTacticPickDialogId, kPickTypeTactics, items, 1, 0, nullptr);
        // FindFirstSelectedItem returns a pointer into the items, so subtracting items.data()
        // below gives the position. A list that was left, or one with no mark, gives null and the
        // tactic stays.
        const PickItem* chosen = result >= 0 ? FindFirstSelectedItem(uint32_t(items.size()), items.data()) : nullptr;
        if (chosen != nullptr) {
            SetPersonTactic(x, indexes[size_t(chosen - items.data())]);
            changed = true;
        }
    }
    // Reached whether or not something was chosen; otherwise the dialog would stay on the picker
    // page with all its pages hidden.
    SetPage(kMainPage);
    if (kin) {
        m_main.BuildCandidates();
    }
    m_main.Refresh();
    UpdateControls();
    return changed;
}

// Returns 0 when the player cancels, and also when there is no officer to edit. Callers take 0 as
// the sign to restore the backup they made beforehand.
int RunNewOfficerEditDialog(CMakePerson* newOfficer, ovgl::IMemoryAllocator* allocator)
{
    CPerson* person = newOfficer != nullptr ? newOfficer->GetPerson() : nullptr;
    if (person == nullptr) {
        return 0;
    }
    // Must be set before the dialog opens: Open, ValidateNewOfficer and RunPicker all look the
    // officer up through this id.
    GetPersonEditManager().m_currentPerson = person->GetId();
    CNewBushouEditDlg dialog;
    dialog.Setup(StandardSetup(ovgl::GetGeneralArenaOrRoot(allocator), 66));
    return dialog.DoModalOver(nullptr);
}

// ---- The face dialog of an existing officer -------------------------------------------------------

CFaceEditDlg::CFaceEditDlg(CPerson* target) : m_target(target), m_view(target)
{
    // There is a back button but no OK button in the frame. The decision comes from the view
    // itself, through m_changed.
    m_startupFlags = kButton1 | kWantsHelp;
    m_buttonKind[1] = 0;
    m_helpTopic = 591;
}

void CFaceEditDlg::Open()
{
    CStartupBaseDialog::BuildFrame();
    CStartupBaseDialog::CreateParts();
    const Rect area = m_contentRect;
    // The offset 0x1100 is 4352, the same as kFaceIdOffset, so the view has the same ids here as
    // in the new-officer dialog.
    m_view.Create(m_setup.allocator, m_setup.idBase + 0x1100, m_setup.priority + 1, this,
                  CNewBushouEditDlg::SubPageRect(area, CFaceEditView::kWidth, CFaceEditView::kHeight));
    AddChild(&m_view);
    DrawStartupDialogTitle(this, startup_title::kFaceEdit);
    CStartupBaseDialog::Open();
    m_view.ResetToTarget();
}

int CFaceEditDlg::AttachSprites()
{
    return CStartupBaseDialog::AttachSprites();
}

int CFaceEditDlg::DetachSprites()
{
    // The view is a member, so it is taken out of the child list and its sprite released, but it
    // is not deleted.
    RemoveChild(&m_view);
    m_view.ReleaseSprite();
    DestroyButtons();
    return CStartupBaseDialog::DetachSprites();
}

void CFaceEditDlg::OnEvent(ViewEvent& event)
{
    // A set m_changed means the view has decided on a face, and the target's face id is then
    // copied to the edit record. Marking the record as edited is what later lists the officer in
    // ResetFaces. Without an edit record the click goes on to the base and the dialog stays open.
    if (event.code == kEventClick && m_view.m_changed != 0 && m_target != nullptr) {
        m_view.m_changed = 0;
        if (CEditPerson* edit = GetEditPerson(m_target->GetId()); edit != nullptr) {
            edit->SetFaceId(m_target->GetFaceId());
            edit->SetEdited(true);
            EndOk();
            return;
        }
    }
    CStartupBaseDialog::OnEvent(event);
}

// ---- The menus ------------------------------------------------------------------------------------

CMakePerson* PrepareNewOfficer()
{
    // Takes a free slot and empties both its person and its make-person entry, so that nothing of
    // a former officer remains. Returns null when no slot is free. The slot is changed at once,
    // which is why the menu makes its backup before calling this.
    CMakePerson* newOfficer = FindFreeNewOfficer();
    CPerson* x = newOfficer != nullptr ? newOfficer->GetPerson() : nullptr;
    if (x == nullptr) {
        return nullptr;
    }
    x->SetId(x->GetId());
    x->ClearNewOfficer();
    newOfficer->Clear();
    const uint32_t ms = GetWorldClockMs();
    // The starting compatibility is drawn with the world clock as the seed, so it varies from one
    // new officer to the next. The clamp holds it within 0 to 149.
    x->SetCompatibility(ClampRange(SeededRandom(149, int(ms), 0, 0, 0), 0, 149));
    return newOfficer;
}

// Removes the officer together with the links other new officers have to them. A slot can be taken
// again by PrepareNewOfficer, so an id left behind would later point at an unrelated officer. Null
// and ids outside the new-officer range are ignored.
void DeleteNewOfficer(CPerson* x)
{
    if (x == nullptr || x->GetId() < kFirstNewOfficer || x->GetId() >= kFirstNewOfficer + kNewOfficerCount) {
        return;
    }
    // Family links are undone first, while the officer's own record still holds them;
    // ClearNewOfficer comes last.
    ClearParentLinks(x);
    SetSpouse(nullptr, x);
    SetSwornBrother(x, nullptr);
    for (int i = 0; i < kNewOfficerCount; ++i) {
        CPerson* q = NewOfficerPerson(i);
        // All five liked and disliked slots are searched, although the editor itself writes slot 0
        // only.
        for (int s = 0; s < 5; ++s) {
            if (q->GetLikedId(s) == x->GetId()) {
                q->SetLikedId(s, -1);
            }
            if (q->GetDislikedId(s) == x->GetId()) {
                q->SetDislikedId(s, -1);
            }
        }
        CMakePerson* m = GetMakePersonTable()->GetMakePerson(i);
        if (m->GetCompatibilityRef() == x->GetId()) {
            m->SetCompatibilityRef(-1);
        }
    }
    x->ClearNewOfficer();
    // The make-person entry is cleared along with the person, since the two share one slot.
    GetMakePersonTable()->GetMakePerson(x->GetId() - kFirstNewOfficer)->Clear();
}

// Tells whether an export would have to drop something, so the player can be asked first. The
// conditions mirror the changes in ExportNewOfficers and must be kept in step with them. Any
// spouse or sworn brother counts, even a scenario officer, while parents, likes and the
// compatibility reference count only when they are new officers. Null entries are skipped.
bool ExportLosesLinks(CPerson* const* chosen, int count)
{
    auto isNew = [](int id) { return id >= kFirstNewOfficer && id < kOfficerCount; };
    for (int i = 0; i < count; ++i) {
        const CPerson* x = chosen[i];
        if (x == nullptr) {
            continue;
        }
        const CMakePerson* m = GetMakePersonTable()->GetMakePerson(x->GetId() - kFirstNewOfficer);
        // Faces 0 to 899 and those numbered in the new-officer range are kept. Any other face is
        // replaced on export and so counts as a loss.
        const int face = x->GetFaceId();
        if (isNew(x->GetFatherId()) || isNew(x->GetMotherId()) || x->GetSpouseId(0) != -1 ||
            x->GetSwornBrotherId() != -1 || isNew(x->GetLikedId(0)) || isNew(x->GetDislikedId(0)) ||
            (m != nullptr && isNew(m->GetCompatibilityRef())) || !((face >= 0 && face <= 899) || isNew(face))) {
            return true;
        }
    }
    return false;
}

// Strips the officers' links in place, writes the files, and then restores the data, so the game's
// own copy keeps its links. Returns the sum of what ExportOfficer reported and passes it the
// buffer for the last file's name. The chosen entries must not be null here.
int ExportNewOfficers(CPerson* const* chosen, int count, char* lastName, int nameSize)
{
    auto isNew = [](int id) { return id >= kFirstNewOfficer && id < kOfficerCount; };
    BackupNewOfficerData();
    int written = 0;
    for (int i = 0; i < count; ++i) {
        CPerson* x = chosen[i];
        if (isNew(x->GetFatherId())) {
            x->SetFatherId(-1);
        }
        if (isNew(x->GetMotherId())) {
            x->SetMotherId(-1);
        }
        x->SetSpouseId(0, -1);
        x->SetSwornBrotherId(-1);
        // Blood kin is dropped when no father is left, whether he was removed just above or was
        // not there before. An officer with a scenario father keeps both.
        if (x->GetFatherId() == -1) {
            x->SetBloodKinId(-1);
        }
        if (isNew(x->GetLikedId(0))) {
            x->SetLikedId(0, -1);
        }
        if (isNew(x->GetDislikedId(0))) {
            x->SetDislikedId(0, -1);
        }
        CMakePerson* m = GetMakePersonTable()->GetMakePerson(x->GetId() - kFirstNewOfficer);
        if (isNew(m->GetCompatibilityRef())) {
            m->SetCompatibilityRef(-1);
        }
        const int face = x->GetFaceId();
        // A face that cannot be carried over is replaced by a default one, 1200 for men and 1250
        // for women.
        if (!((face >= 0 && face <= 899) || isNew(face))) {
            x->SetFaceId(x->IsMale() ? 1200 : 1250);
        }
        written += ExportOfficer(x->GetId() - kFirstNewOfficer, lastName, nameSize);
    }
    // Must run after the last officer has been written; without it the links cleared for the files
    // would be lost in the editor as well.
    RestoreNewOfficerData();
    return written;
}

// Works in three steps: mark the officers, pick one of them as the reference, then enter the years
// in the dialog. Leaving a step leads back one step, and leaving the first list ends the function.
void RunBirthYearShift(ovgl::IMemoryAllocator* allocator)
{
    std::vector<PickItem> items = ValidNewOfficerItems();
    if (items.empty()) {
        return;
    }
    for (;;) {
        if (PickOfficers(items, int32_t(items.size()), 1, 80, GetNewOfficerPickPages(80)) < 0) {
            return;
        }
        // The chosen officers are copied without their marks, so the reference list opens with
        // nobody selected.
        std::vector<PickItem> chosen;
        for (const PickItem& item : items) {
            if (item.selected != 0) {
                PickItem copy;
                copy.object = item.object;
                chosen.push_back(copy);
            }
        }
        for (;;) {
            const int32_t reference = PickOfficers(chosen, 1, 0, 81, GetNewOfficerPickPages(81));
            if (reference < 0 || reference >= int32_t(chosen.size())) {
                // Leaving the reference pick goes back to the first list, which starts again
                // without marks.
                for (PickItem& item : items) {
                    item.selected = 0;
                }
                break;
            }
            // The reference officer becomes the current person before the birth and death dialog
            // is created.
            GetPersonEditManager().m_currentPerson = static_cast<CPerson*>(chosen[size_t(reference)].object)->GetId();
            // The marks of the reference pick are removed before the list goes to the dialog, so a
            // later round of this loop also starts clean.
            for (PickItem& item : chosen) {
                item.selected = 0;
            }
            CBirthDeathEditDlg dialog(chosen.data(), int(chosen.size()));
            dialog.Setup(StandardSetup(allocator, 80));
            // A result of 1 finishes the whole command. Any other result returns to the choice of
            // the reference officer.
            if (dialog.DoModalOver(nullptr) == 1) {
                return;
            }
        }
    }
}

void RunNewOfficerMenu(ovgl::IMemoryAllocator* allocator)
{
    allocator = ovgl::GetGeneralArenaOrRoot(allocator);
    // The exchange table is needed by the export and import actions and lives as long as this
    // menu. Leaving the loop is the one way out, so the release at the end is always reached.
    CreateExchangeTable(allocator);
    CNewBushouMenuDialog menu;
    menu.Setup(StandardSetup(allocator, -1));
    for (;;) {
        if (menu.DoModalOver(nullptr) == 0) {
            break;
        }
        const int action = menu.m_action;
        if (action < 0 || action >= CNewBushouMenuDialog::kActionCount) {
            continue;
        }
        if (action == 0) {
            // The backup comes before PrepareNewOfficer, which already empties a slot. If the
            // dialog returns 0, restoring also undoes that; with no free slot nothing was changed
            // and nothing needs restoring.
            BackupNewOfficerData();
            CMakePerson* newOfficer = PrepareNewOfficer();
            if (newOfficer != nullptr && RunNewOfficerEditDialog(newOfficer, allocator) == 0) {
                RestoreNewOfficerData();
            }
        } else if (action == 1) {
            BackupNewOfficerData();
            std::vector<PickItem> items = ValidNewOfficerItems();
            const int32_t chosen = items.empty() ? -1 : PickOfficers(items, 1, 0, 78, GetNewOfficerPickPages(78));
            // For a single pick the result is a position in the items. Leaving the list, or having
            // no officers at all, gives -1 and ends the action.
            if (chosen >= 0 && chosen < int32_t(items.size())) {
                CPerson* x = static_cast<CPerson*>(items[chosen].object);
                if (RunNewOfficerEditDialog(GetMakePersonTable()->GetMakePerson(x->GetId() - kFirstNewOfficer),
                                            allocator) == 0) {
                    RestoreNewOfficerData();
                }
            }
        } else if (action == 2) {
            std::vector<PickItem> items = ValidNewOfficerItems();
            // A declined question goes back to the pick.
            while (!items.empty() &&
                   PickOfficers(items, int32_t(items.size()), 1, 79, GetNewOfficerPickPages(79)) >= 0) {
                if (Ask(5195)) {
                    for (CPerson* x : SelectedPersons(items)) {
                        DeleteNewOfficer(x);
                    }
                    break;
                }
            }
        } else if (action == 3) {
            RunBirthYearShift(allocator);
        } else if (action == 4) {
            std::vector<PickItem> items = ValidNewOfficerItems();
            while (!items.empty() &&
                   PickOfficers(items, int32_t(items.size()), 1, 82, GetNewOfficerPickPages(82)) >= 0) {
                const std::vector<CPerson*> chosen = SelectedPersons(items);
                // The files carry no links to other new officers, marriages or sworn groups.
                if (ExportLosesLinks(chosen.data(), int(chosen.size())) && !Ask(5196)) {
                    // Repeats the inner loop, so a no to the warning shows the list again instead
                    // of the menu.
                    continue;
                }
                char last[kExchangeFileName] = {};
                MessageRequest request;
                MakeMessageRequest(5197, &request);
                SetMessageNumberArg(&request, 0,
                                    ExportNewOfficers(chosen.data(), int(chosen.size()), last, sizeof last));
                SetMessageStringArg(&request, 0, last);
                ShowMessage(GetMessageText(&request), nullptr, 1, 0);
                break;
            }
            // Goes straight back to the menu, past the save at the end of the loop.
            continue; // nothing of the world changed
        } else if (action == 5 || action == 6) {
            if (action == 5) {
                ImportExchangeFiles(0);
            } else {
                ImportPreviousInstallmentFiles(0);
            }
            std::vector<PickItem> items;
            // Import happens in two stages: the files are read into the exchange slots, and then
            // the player picks which valid slots become new officers.
            for (int n = 0; n < kExchangeSlotCount; ++n) {
                CExchangePerson* slot = GetExchangePerson(n);
                if (slot != nullptr && slot->IsValid()) {
                    PickItem item;
                    item.object = slot;
                    items.push_back(item);
                }
            }
            // The pick is limited to the free slots. With 30 officers read and 12 slots free, 12
            // can be marked.
            const int room = kNewOfficerCount - CountValidNewOfficers();
            const int32_t dialogId = action == 5 ? 83 : 84;
            if (!items.empty() && PickOfficers(items, std::min(int32_t(items.size()), int32_t(room)), 1, dialogId,
                                               GetNewOfficerPickPages(dialogId)) >= 0) {
                int imported = 0;
                for (CPerson* slot : SelectedPersons(items)) {
                    imported += ImportOfficer(slot->GetId());
                }
                MessageRequest request;
                MakeMessageRequest(action == 5 ? 5199 : 5201, &request);
                SetMessageNumberArg(&request, 0, imported);
                ShowMessage(GetMessageText(&request), nullptr, 1, 0);
            }
        }
        if (action != 4) { // an export changes no officer
            // Saved after each handled action, including one that was cancelled. By then a
            // cancelled edit has been restored, so the data saved is the state from before it.
            WriteMakeData();
        }
    }
    ReleaseExchangeTable(allocator);
}

namespace {

// The scenario's officers, or only those whose face was edited.
std::vector<PickItem> FaceEditCandidates(bool editedOnly)
{
    std::vector<PickItem> items;
    for (int id = 0; id < kEditPersonCount; ++id) {
        CPerson* p = GetPerson(id);
        const CEditPerson* edit = GetEditPerson(id);
        if (p->IsValid() && (!editedOnly || (edit != nullptr && edit->IsValid()))) {
            PickItem item;
            item.object = p;
            items.push_back(item);
        }
    }
    return items;
}

// One officer for the face dialog: the one chosen last is marked and the list opens on the tab it
// was left on, so the player can go down the list officer by officer.
CPerson* PickOfficerForFace(std::vector<PickItem>& items, ovgl::IMemoryAllocator* allocator, const CPerson* last,
                            int32_t& lastTab)
{
    PickState state;
    ResetPickState(state);
    state.overOwner = 1;
    state.positionalCopyBack = 1;
    if (last != nullptr) {
        // The officer is looked up by pointer. That still works although EditFaces rebuilds the
        // items each time, because the pointers refer to the person table and not to the list.
        SetPickInitialSelection(state, uint32_t(items.size()), last, items.data());
    }
    PushDialogId(kFaceEditDialogId);
    const int32_t result = RunSelectionFlow(nullptr, state, kPickModeList, kPickTypeOfficers, items.data(),
                                            uint32_t(items.size()), 0, 1, 0, GetEditorListPages(EditorList::kFaceEdit),
                                            0x58000, 1, allocator, allocator, -1, 0, nullptr, lastTab);
    RemoveDialogId(kFaceEditDialogId);
    // The tab goes in as the last argument above and is read back from the selection context here,
    // so the caller's variable carries it to the next round.
    lastTab = GetSelectionContext().lastTab;
    return result >= 0 && result < int32_t(items.size()) ? static_cast<CPerson*>(items[result].object) : nullptr;
}

} // namespace

void EditFaces(ovgl::IMemoryAllocator* allocator)
{
    const CPerson* last = nullptr;
    int32_t lastTab = 0;
    for (;;) {
        // Built afresh for every round, so no marks from the previous pick remain; the last
        // officer is passed on separately.
        std::vector<PickItem> items = FaceEditCandidates(false);
        CPerson* chosen = PickOfficerForFace(items, allocator, last, lastTab);
        if (chosen == nullptr) {
            return;
        }
        last = chosen;
        CFaceEditDlg dialog(chosen);
        dialog.Setup(StandardSetup(allocator, -1));
        // The result is not needed: a decided face has already been stored by
        // CFaceEditDlg::OnEvent, and in either case the list comes up again.
        dialog.DoModalOver(nullptr);
    }
}

// Until the player leaves the list or no edited face is left; a "no" to the question shows the
// list again.
void ResetFaces()
{
    for (;;) {
        // Rebuilding the list each round drops the officers just reset, and the loop ends when
        // none is left.
        std::vector<PickItem> items = FaceEditCandidates(true);
        if (items.empty() || PickOfficers(items, int32_t(items.size()), 1, kFaceEditDialogId,
                                          GetEditorListPages(EditorList::kFaceReset)) < 0) {
            return;
        }
        if (Ask(5220)) {
            for (CPerson* p : SelectedPersons(items)) {
                // The edit record is reset first, and its face is then copied back to the person,
                // so the order matters. The clamp keeps the id within 0 to 1999; a record holding
                // -1 would give face 0.
                ResetFaceEdit(p->GetId());
                p->SetFaceId(std::clamp(GetEditPerson(p->GetId())->GetFaceId(), 0, 1999));
            }
        }
    }
}

void RunFaceEditMenu(ovgl::IMemoryAllocator* allocator)
{
    allocator = ovgl::GetGeneralArenaOrRoot(allocator);
    // The table must exist before the saved edits are read, and they must be read before they are
    // applied to the persons.
    CreateEditTable(allocator);
    ReadEditData();
    ApplyFaceEdits();
    CFaceEditMenuDialog menu;
    menu.Setup(StandardSetup(allocator, -1));
    for (;;) {
        if (menu.DoModalOver(nullptr) == 0) {
            break;
        }
        if (menu.m_choice == 0) {
            EditFaces(allocator);
        } else if (menu.m_choice == 1) {
            ResetFaces();
        }
    }
    // Face edits are written once, when the menu is left, so until then they exist in memory only.
    // The write has to come before the table is released.
    WriteEditData();
    ReleaseEditTable(allocator);
}

void RunOfficerEditor()
{
    // The editor works on a loaded world: the scenario comes first, and the saved new officers are
    // read after it.
    LoadScenarioIntoWorld(0);
    ReadMakeData();
    // Gives the family rules a way to ask the player, with the message text supplied from here. It
    // is installed before any menu opens, so it is in place for every kin change.
    SetFamilyRulesQuestion([](int messageId) { return AskYesNo(EditorMessageText(messageId)); });
    CPersonMenuDialog menu;
    menu.Setup(StandardSetup(ovgl::GetGeneralArenaOrRoot(), -1));
    for (;;) {
        if (menu.DoModalOver(nullptr) == 0) {
            break;
        }
        if (menu.m_choice == 0) {
            // Both menus turn the null allocator into the general arena or root allocator
            // themselves.
            RunNewOfficerMenu(nullptr);
        } else if (menu.m_choice == 1) {
            RunFaceEditMenu(nullptr);
        }
    }
}
