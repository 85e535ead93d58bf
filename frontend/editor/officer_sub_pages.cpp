/*
 * Provides the sub-pages that edit one officer's abilities, personality and life years, and a
 * dialog that shifts the years of several officers together. A shared base page builds the frame,
 * heading, captioned rows and the decide and back buttons. Load copies the current person's values
 * into sliders or radios, the display methods read them back into working members, and Apply
 * writes those to the person when decide is clicked. Events are told apart by their id minus the
 * page's id base. The bulk dialog hosts the life-years page in bulk mode, answers its two buttons
 * itself and applies the difference to each selected officer.
 */
#include "frontend/editor/officer_sub_pages.h"

#include <algorithm>

#include "blit/surface.h"
#include "frontend/editor/family_rules.h"
#include "frontend/editor/officer_editor.h"
#include "frontend/editor/person_edit_manager.h"
#include "frontend/startup/startup_titles.h"
#include "platform/text_format.h"
#include "sound/person_voice.h"
#include "ui/draw/draw_utils.h"
#include "ui/image/image_set_cache.h"
#include "ui/message/message_request.h"
#include "ui/sprite/sprite_manager.h"
#include "ui/ui_port.h"
#include "ui/view/modal_loop.h"
#include "ui/widget/message_window.h"
#include "world/person.h"
#include "world/value_text.h"

namespace {

constexpr int kFrameSet = 70, kFrameFirst = 735, kFrameLast = 743;
constexpr uint32_t kPanelColour = 0xFF181410;
// Limits for every year stored here, wider than the birth range of the bulk dialog: birth 250 with
// a lifespan of 99 ends in 348, still inside.
constexpr int kYearLow = 130, kYearHigh = 353;
constexpr int kRowTop = 70, kRowStep = 56;

// Looks the person up at each call instead of keeping a pointer, so a page follows
// m_currentPerson. The result can be null, and callers test for it.
CPerson* CurrentPerson()
{
    return GetPerson(GetPersonEditManager().m_currentPerson);
}

int ClampYear(int year)
{
    return std::clamp(year, kYearLow, kYearHigh);
}

} // namespace

// ---- The shared page ------------------------------------------------------------------------------

CEditSubPage::~CEditSubPage()
{
    // For a derived page this is the second call: its own destructor has already released the
    // parts and cleared m_built, so only the CView part runs here.
    CEditSubPage::ReleaseSprite();
}

// Must run before AddRow and AddNote, which use the allocator and priority kept here. The
// positions inside count from the page's own corner, not from rect's position.
void CEditSubPage::CreatePage(ovgl::IMemoryAllocator* allocator, int32_t idBase, uint32_t priority, CView* parent,
                              const Rect& rect, const char* heading)
{
    m_pageAllocator = allocator;
    m_idBase = idBase;
    PlaceWithSprite(allocator, idBase, priority, parent, rect);
    // Left without a parent link; the owner enters the page with AddChild afterwards, as
    // CBirthDeathEditDlg::Open does.
    m_parent = nullptr;
    m_frame.Create(allocator, FieldPoint{0, 0}, priority, Size{rect.w, rect.h}, this, 1);
    // Filled first: the frame pieces leave the inside to the page.
    if (CQorvuSurface* s = m_frame.GetOwnSurface(); s != nullptr) {
        s->FillRect(Rect{0, 0, s->Width(), s->Height()}, 0, kPanelColour);
        // Held only for the drawing: nothing else on the page draws from the set.
        LoadImageSet(kFrameSet);
        DrawImageFrame(kFrameFirst, kFrameLast, &s, Rect{0, 0, rect.w, rect.h}, 0, allocator, BlitOp::Blend);
        ReleaseImageSet(kFrameSet);
    }
    const uint32_t top = priority + 1;
    m_heading.Create(allocator, FieldPoint{24, 16}, top, Size{200, 32}, this);
    DrawEditText(m_heading, heading);
    // Both buttons are placed from the lower right corner. On a page of 900 by 560, decide spans x
    // 500 to 680 and back 696 to 876, which leaves 24 pixels to the right and below.
    MakeEditButton(m_decide, allocator, idBase + kSubPageDecide, top, this, Rect{rect.w - 400, rect.h - 72, 180, 48},
                   "決定");
    MakeEditButton(m_back, allocator, idBase + kSubPageBack, top, this, Rect{rect.w - 204, rect.h - 72, 180, 48},
                   "戻る");
    m_back.m_pressSound = kCancelSound; // back answers with the cancel sound, not the click
    // Set last: from here on ReleaseSprite has parts to take down and the UpdateDisplays methods
    // may draw.
    m_built = true;
}

// The row must be below kMaxRows, the length of the caption and value arrays. Row 4 lies at 70 + 4
// * 56 = 294. The value stays without text until SetRowValue fills it.
void CEditSubPage::AddRow(int row, const char* caption)
{
    const uint32_t top = m_priority + 1;
    const int y = kRowTop + row * kRowStep;
    m_captions[row].Create(m_pageAllocator, FieldPoint{32, y + 4}, top, Size{96, 28}, this);
    DrawEditText(m_captions[row], caption);
    m_values[row].Create(m_pageAllocator, FieldPoint{132, y + 4}, top, Size{80, 28}, this);
}

void CEditSubPage::AddNote(int y, const char* text)
{
    m_note.Create(m_pageAllocator, FieldPoint{32, y}, m_priority + 1, Size{m_w - 64, 28}, this);
    DrawEditText(m_note, text);
}

void CEditSubPage::SetRowValue(int row, int value)
{
    char number[16];
    FormatText(number, "%d", value);
    DrawEditText(m_values[row], number, 2);
}

void CEditSubPage::ReleaseSprite()
{
    // Without a built page there are no parts, buttons or labels to release, so repeated calls end
    // here.
    if (!m_built) {
        CView::ReleaseSprite();
        return;
    }
    // Cleared before anything is released, so a display update during the teardown does not draw
    // into labels that are going away.
    m_built = false;
    // Virtual: the derived page removes its sliders or radios first, while the page itself is
    // still whole.
    ReleaseParts();
    for (CQorvuStrButton* b : {&m_decide, &m_back}) {
        RemoveChild(b);
        b->ReleaseSprite();
    }
    for (int n = 0; n < kMaxRows; ++n) {
        m_captions[n].Release();
        m_values[n].Release();
    }
    m_note.Release();
    m_heading.Release();
    m_frame.Release();
    CView::ReleaseSprite();
}

void CEditSubPage::SetVisible(int flag)
{
    CView::SetVisible(flag);
    // Input follows visibility, so a hidden page does not take clicks.
    SetInputEnabled(flag);
    m_frame.SetVisible(flag);
    m_heading.SetVisible(flag);
    m_note.SetVisible(flag);
    for (int n = 0; n < kMaxRows; ++n) {
        m_captions[n].SetVisible(flag);
        m_values[n].SetVisible(flag);
    }
}

int CEditSubPage::AttachSprites()
{
    // Rows and notes that a page never created have no surface and are passed over; the manager
    // test keeps a second call from adding a sprite twice.
    if (m_frame.GetOwnSurface() != nullptr && m_frame.GetManager() == nullptr) {
        AddSpriteToTopScreen(&m_frame);
    }
    for (CFontSprite* s : {&m_heading, &m_note}) {
        if (s->GetOwnSurface() != nullptr && s->GetManager() == nullptr) {
            AddSpriteToTopScreen(s);
        }
    }
    for (int n = 0; n < kMaxRows; ++n) {
        for (CFontSprite* s : {&m_captions[n], &m_values[n]}) {
            if (s->GetOwnSurface() != nullptr && s->GetManager() == nullptr) {
                AddSpriteToTopScreen(s);
            }
        }
    }
    return CView::AttachSprites();
}

// ---- The ability page -----------------------------------------------------------------------------

namespace {

// The order is shared by the captions, Ability, m_values4 and the setters in Apply. The total
// takes the row after the last ability.
constexpr const char* kAbilityCaptions[CAbilityEditView::kAbilityCount] = {"統率", "武力", "知力", "政治"};
constexpr int kTotalRow = CAbilityEditView::kAbilityCount;

int Ability(const CPerson* x, int n)
{
    const int v[] = {x->GetBaseLeadership(), x->GetBaseWarPower(), x->GetBaseIntelligence(), x->GetBasePolitics()};
    return v[n];
}

} // namespace

CAbilityEditView::~CAbilityEditView()
{
    // Called here because ReleaseParts still resolves to this class; in the base destructor the
    // sliders would already be gone.
    CAbilityEditView::ReleaseSprite();
}

void CAbilityEditView::Create(ovgl::IMemoryAllocator* allocator, int32_t idBase, uint32_t priority, CView* parent,
                              const Rect& rect)
{
    CreatePage(allocator, idBase, priority, parent, rect, "能力");
    for (int n = 0; n < kAbilityCount; ++n) {
        AddRow(n, kAbilityCaptions[n]);
        m_sliders[n].Create(allocator, idBase + kSubPageSliderFirst + n, priority + 1, this,
                            Rect{220, kRowTop + n * kRowStep, rect.w - 260, CSliderView::kHeight});
        m_sliders[n].m_parent = nullptr;
        AddChild(&m_sliders[n]);
        // The arguments are the maximum, the minimum and the value.
        m_sliders[n].SetRange(100, 1, 1);
    }
    AddRow(kTotalRow, "合計");
    // Works here because the page is not yet shown; Load leaves a visible page alone.
    Load();
}

void CAbilityEditView::ReleaseParts()
{
    for (CSliderView& s : m_sliders) {
        RemoveChild(&s);
        s.ReleaseSprite();
    }
}

void CAbilityEditView::Load()
{
    // A visible page keeps what the user has set. To load another person, the page has to be
    // hidden first.
    if (IsVisible()) {
        return;
    }
    const CPerson* x = CurrentPerson();
    for (int n = 0; n < kAbilityCount; ++n) {
        m_values4[n] = x != nullptr ? Ability(x, n) : 1;
        // Held at 0 or more before the cast, because a negative value would turn into a huge
        // unsigned one and be clamped to the maximum instead of the minimum.
        m_sliders[n].m_value = uint32_t(std::max(m_values4[n], 0));
        m_sliders[n].ClampValue();
        m_sliders[n].ShowValue();
    }
    UpdateDisplays();
}

void CAbilityEditView::SetRanges()
{
    for (int n = 0; n < kAbilityCount; ++n) {
        m_sliders[n].SetRange(100, 1, uint32_t(std::clamp(m_values4[n], 1, 100)));
    }
    UpdateDisplays();
}

// The sliders are the source and m_values4 follows them, so this has to run after each slider
// change and before Apply. Values of 70, 80, 60 and 50 show a total of 260. Nothing is drawn until
// the page is built.
void CAbilityEditView::UpdateDisplays()
{
    int total = 0;
    for (int n = 0; n < kAbilityCount; ++n) {
        m_values4[n] = int(m_sliders[n].m_value);
        total += m_values4[n];
        if (m_built) {
            SetRowValue(n, m_values4[n]);
        }
    }
    if (m_built) {
        SetRowValue(kTotalRow, total);
    }
}

void CAbilityEditView::Apply()
{
    CPerson* x = CurrentPerson();
    if (x == nullptr) {
        return;
    }
    // The range is enforced again at the point of storing, whatever m_values4 holds.
    x->SetBaseLeadership(std::clamp(m_values4[0], 1, 100));
    x->SetBaseWarPower(std::clamp(m_values4[1], 1, 100));
    x->SetBaseIntelligence(std::clamp(m_values4[2], 1, 100));
    x->SetBasePolitics(std::clamp(m_values4[3], 1, 100));
}

void CAbilityEditView::OnEvent(ViewEvent& event)
{
    if (event.code != kEventClick) {
        return;
    }
    const int32_t offset = event.id - m_idBase;
    if (offset >= kSubPageSliderFirst && offset < kSubPageSliderFirst + kAbilityCount) {
        // A slider click updates only the working values; the person changes when decide is
        // clicked.
        UpdateDisplays();
    } else if (offset == kSubPageDecide) {
        Apply();
    }
}

// ---- The personality page -------------------------------------------------------------------------

namespace {

constexpr const char* kPersonalityCaptions[CPersonalityEditView::kRadioCount] = {"性別", "声", "勇猛", "義理"};
constexpr int kChoiceCounts[CPersonalityEditView::kRadioCount] = {2, 14, 4, 5};
// The voice radio is 200 high and ends at 330, 10 above the third; the others are 40 high.
constexpr int kRadioRowY[CPersonalityEditView::kRadioCount] = {70, 130, 340, 400};

// The index order matches kPersonalityCaptions and m_working. Without a person each radio starts
// on its first choice.
int StoredPersonality(const CPerson* x, int n)
{
    if (x == nullptr) {
        return 0;
    }
    const int v[] = {x->GetSex(), x->GetVoiceType(), x->GetBravery(), x->GetSenseOfDuty()};
    return v[n];
}

// Voice choices 0-9 in rows of four, four and two; 10-13 in a fourth row. Every choice stands inside
// its radio's frame, and bravery's and duty's clear of the frame's corner pieces (24 wide at x 20).
FieldPoint ChoicePosition(int radio, int choice)
{
    // Gives a position relative to the radio. Voice choice 9 falls in column 9 % 4 = 1 and row 9 /
    // 4 = 2, at 137, 104; voice choice 13 stands at 387, 150. Bravery choice 3 stands at 386, 10.
    if (radio != 1) {
        return FieldPoint{(radio >= 2 ? 56 : 12) + choice * 110, 10};
    }
    if (choice >= 10) {
        return FieldPoint{12 + (choice - 10) * 125, 150};
    }
    return FieldPoint{12 + (choice % 4) * 125, 12 + (choice / 4) * 46};
}

} // namespace

CPersonalityEditView::~CPersonalityEditView()
{
    CPersonalityEditView::ReleaseSprite();
}

void CPersonalityEditView::Create(ovgl::IMemoryAllocator* allocator, int32_t idBase, uint32_t priority, CView* parent,
                                  const Rect& rect)
{
    CreatePage(allocator, idBase, priority, parent, rect, "人物");
    const uint32_t top = priority + 1;
    for (int n = 0; n < kRadioCount; ++n) {
        const int y = kRadioRowY[n];
        m_captions[n].Create(allocator, FieldPoint{32, y + 4}, top, Size{96, 28}, this);
        DrawEditText(m_captions[n], kPersonalityCaptions[n]);
        const int height = n == 1 ? 200 : 40;
        const int width = n == 1 ? rect.w - 380 : rect.w - 180; // the voice leaves room for 再生
        m_radios[n].Create(Rect{140, y, width, height}, allocator, idBase + kSubPageRadioFirst + n, top, this);
        m_radios[n].m_showCorners = n >= 2 ? 1 : 0;
        char number[4];
        for (int c = 0; c < kChoiceCounts[n]; ++c) {
            const char* text = n == 0 ? GetSexText(c) : n == 1 ? GetVoiceText(c) : nullptr;
            // Bravery, duty and any choice without a text show their number counted from 1, while
            // the stored value stays the index: the choice labelled 1 stores 0.
            if (text == nullptr) {
                FormatText(number, "%d", c + 1);
                text = number;
            }
            m_radios[n].SetOption(c, ChoicePosition(n, c), text);
        }
        m_radios[n].m_parent = nullptr;
        AddChild(&m_radios[n]);
    }
    MakeEditButton(m_play, allocator, idBase + kSubPagePlay, top, this, Rect{rect.w - 204, 130, 180, 48}, "再生");
    Load();
}

void CPersonalityEditView::ReleaseParts()
{
    for (CRadioButtonView& r : m_radios) {
        RemoveChild(&r);
        r.ReleaseSprite();
    }
    RemoveChild(&m_play);
    m_play.ReleaseSprite();
}

// Unlike the ability page, this one reloads even while visible, and unsaved choices are replaced
// by the person's values.
void CPersonalityEditView::Load()
{
    m_applied = 0;
    const CPerson* x = CurrentPerson();
    for (int n = 0; n < kRadioCount; ++n) {
        m_radios[n].Select(StoredPersonality(x, n));
    }
    UpdateValues();
}

void CPersonalityEditView::UpdateValues()
{
    for (int n = 0; n < kRadioCount; ++n) {
        m_working[n] = m_radios[n].m_selectedIndex;
    }
}

void CPersonalityEditView::Apply()
{
    CPerson* x = CurrentPerson();
    if (x == nullptr) {
        return;
    }
    // Folds the selection to 0 or 1, so an index below 0 counts as 0. The comparison in OnEvent
    // folds it the same way, so that the question is asked just when the stored sex would change.
    x->SetSex(m_working[0] <= 0 ? 0 : 1);
    x->SetVoiceType(std::clamp(m_working[1], 0, 44));
    x->SetBravery(std::clamp(m_working[2], 0, 3));
    x->SetSenseOfDuty(std::clamp(m_working[3], 0, 4));
}

void CPersonalityEditView::OnEvent(ViewEvent& event)
{
    if (event.code != kEventClick) {
        return;
    }
    const int32_t offset = event.id - m_idBase;
    if (offset >= kSubPageRadioFirst && offset < kSubPageRadioFirst + kRadioCount) {
        UpdateValues();
    } else if (offset == kSubPageDecide) {
        CPerson* x = CurrentPerson();
        if (x != nullptr && (m_working[0] <= 0 ? 0 : 1) != x->GetSex() && ConfirmSexChange(x) == 0) {
            return; // declined: the page stays with nothing stored
        }
        Apply();
        // Load clears this and only a decide that went through sets it, so a declined question
        // leaves it at 0.
        m_applied = 1;
    } else if (offset == kSubPagePlay) {
        // Plays the voice selected on the page, which need not be stored yet.
        PlayStrategyVoiceForSituation(false, false, 0, m_working[1]);
    }
}

// ---- The birth, death and lifespan page -----------------------------------------------------------

namespace {

constexpr int kBirthRow = 0, kLifeRow = 1, kDeathRow = 2;
constexpr int kLifeMinimum = 30, kLifeMaximum = 99;

} // namespace

CBirthDeathEditView::~CBirthDeathEditView()
{
    CBirthDeathEditView::ReleaseSprite();
}

// Does not load the person, unlike the other two pages. The caller sets the birth range, then
// calls SetRanges, then Load, because Load clamps to the ranges the sliders have by then.
void CBirthDeathEditView::Create(ovgl::IMemoryAllocator* allocator, int bulk, int32_t idBase, uint32_t priority,
                                 CView* parent, const Rect& rect)
{
    m_bulk = bulk != 0 ? 1 : 0;
    CreatePage(allocator, idBase, priority, parent, rect, "生没年");
    AddRow(kBirthRow, "生年");
    AddRow(kLifeRow, "寿命");
    AddRow(kDeathRow, "没年");
    // Only birth and lifespan have sliders. The year of death follows from them, so its row just
    // shows a value.
    for (int n = 0; n < 2; ++n) {
        CSliderView& slider = n == 0 ? m_birthSlider : m_lifeSlider;
        slider.Create(allocator, idBase + kSubPageSliderFirst + n, priority + 1, this,
                      Rect{220, kRowTop + n * kRowStep, rect.w - 260, CSliderView::kHeight});
        slider.m_parent = nullptr;
        AddChild(&slider);
    }
    AddNote(kRowTop + 3 * kRowStep, EditorMessageText(5214));
    m_ageView.Create(Rect{32, kRowTop + 4 * kRowStep, 320, 160}, allocator, idBase + 1, priority + 1, this);
    m_ageView.m_parent = nullptr;
    AddChild(&m_ageView);
}

void CBirthDeathEditView::ReleaseParts()
{
    for (CSliderView* s : {&m_birthSlider, &m_lifeSlider}) {
        RemoveChild(s);
        s->ReleaseSprite();
    }
    RemoveChild(&m_ageView);
    m_ageView.ReleaseSprite();
}

// Only stores the limits; the slider takes them over at the next SetRanges.
void CBirthDeathEditView::SetBirthRange(int minimum, int maximum)
{
    m_birthMinimum = minimum;
    m_birthMaximum = maximum;
}

void CBirthDeathEditView::SetRanges()
{
    m_birthSlider.SetRange(uint32_t(std::max(m_birthMaximum, 0)), uint32_t(std::max(m_birthMinimum, 0)),
                           uint32_t(std::max(m_birth, 0)));
    m_lifeSlider.SetRange(kLifeMaximum, kLifeMinimum, uint32_t(std::max(m_lifespan, 0)));
    UpdateDisplays();
}

void CBirthDeathEditView::Load()
{
    m_applied = 0;
    if (IsVisible()) {
        return;
    }
    const CPerson* x = CurrentPerson();
    m_birth = x != nullptr ? x->GetBirthYear() : 135;
    // Both end years count: birth 180 and death 220 give 220 - 180 + 1 = 41.
    m_lifespan = x != nullptr ? x->GetDeathYearField() - x->GetBirthYear() + 1 : 30;
    m_birthSlider.m_value = uint32_t(std::max(m_birth, 0));
    m_birthSlider.ClampValue();
    m_birthSlider.ShowValue();
    if (m_bulk != 0) {
        // In bulk mode the minimum and maximum are both the present lifespan, which pins the
        // slider; the selected officers are moved in time, not given longer or shorter lives.
        m_lifeSlider.SetRange(uint32_t(std::max(m_lifespan, 0)), uint32_t(std::max(m_lifespan, 0)),
                              uint32_t(std::max(m_lifespan, 0)));
    } else {
        m_lifeSlider.m_value = uint32_t(std::max(m_lifespan, 0));
        m_lifeSlider.ClampValue();
        m_lifeSlider.ShowValue();
    }
    UpdateDisplays();
}

void CBirthDeathEditView::UpdateDisplays()
{
    m_birth = int(m_birthSlider.m_value);
    m_lifespan = int(m_lifeSlider.m_value);
    // The inverse of the sum in Load: 180 + 41 - 1 = 220.
    const int death = m_birth + m_lifespan - 1;
    if (m_built) {
        SetRowValue(kBirthRow, m_birth);
        SetRowValue(kLifeRow, m_lifespan);
        SetRowValue(kDeathRow, death);
    }
    m_ageView.SetYears(m_birth, death);
}

bool CBirthDeathEditView::IsChanged() const
{
    const CPerson* x = CurrentPerson();
    return x != nullptr && (m_birth != x->GetBirthYear() || m_birth + m_lifespan - 1 != x->GetDeathYearField());
}

void CBirthDeathEditView::Apply()
{
    CPerson* x = CurrentPerson();
    if (x == nullptr) {
        return;
    }
    x->SetBirthYear(ClampYear(m_birth));
    // The debut year is derived from the birth year, not chosen: birth 180 gives 194. It has to be
    // rewritten whenever the birth year is, as ApplyShift also does.
    x->SetDebutYear(ClampYear(m_birth + 14));
    x->SetDeathYearField(ClampYear(m_birth + m_lifespan - 1));
}

void CBirthDeathEditView::OnEvent(ViewEvent& event)
{
    if (event.code != kEventClick) {
        return;
    }
    const int32_t offset = event.id - m_idBase;
    if (offset == kSubPageSliderFirst || offset == kSubPageSliderFirst + 1) {
        // In bulk mode decide is ignored here, because the dialog around the page answers it for
        // the whole selection.
        UpdateDisplays();
    } else if (offset == kSubPageDecide && m_bulk == 0) {
        CPerson* x = CurrentPerson();
        // IsChanged is false without a person, so x is not null when the question is asked.
        // Unchanged years skip the question, and a refusal returns before anything is stored.
        if (IsChanged() && ConfirmLifeYears(x, m_birth, m_birth + m_lifespan - 1, 0) == 0) {
            return;
        }
        Apply();
        m_applied = 1;
    }
}

// ---- The bulk birth-year dialog -------------------------------------------------------------------

namespace {

// Added to the dialog's id base to form the page's, so the dialog recognises the page's buttons as
// this offset plus their sub-page id.
constexpr int32_t kBulkPageOffset = 0x1400;
constexpr int kBirthLow = 135, kBirthHigh = 250;

// An item may hold no person, so callers test the result for null.
const CPerson* ItemPerson(const PickItem& item)
{
    return static_cast<const CPerson*>(item.object);
}

bool AskAboutReference(int messageId, CPerson* reference)
{
    MessageRequest request;
    MakeMessageRequest(messageId, &request);
    SetMessagePersonArg(&request, 0, reference);
    return AskYesNo(GetMessageText(&request)) != 0;
}

} // namespace

// Keeps the caller's array and does not copy it, so the selection must outlive the dialog.
CBirthDeathEditDlg::CBirthDeathEditDlg(PickItem* selected, int count) : m_selected(selected), m_count(count)
{
    m_startupFlags = 0; // the page's own buttons serve
    m_helpTopic = 456;
}

bool CBirthDeathEditDlg::IsSelected(int personId) const
{
    for (int i = 0; i < m_count; ++i) {
        if (ItemPerson(m_selected[i]) != nullptr && ItemPerson(m_selected[i])->GetId() == personId) {
            return true;
        }
    }
    return false;
}

// Tells whether the shift would move one side of a relationship and leave the other. The first
// loop finds unselected new officers whose father is selected; the second checks the selected
// officers' own links. An id below 0 means that there is no such relation.
bool CBirthDeathEditDlg::WouldBreakKin() const
{
    for (int id = kFirstNewOfficer; id <= kLastNewOfficer; ++id) {
        const CPerson* p = GetPerson(id);
        if (p != nullptr && p->IsValid() && !IsSelected(id) && p->GetFatherId() >= 0 && IsSelected(p->GetFatherId())) {
            return true;
        }
    }
    for (int i = 0; i < m_count; ++i) {
        const CPerson* x = ItemPerson(m_selected[i]);
        if (x == nullptr) {
            continue;
        }
        for (int link : {x->GetFatherId(), x->GetMotherId(), x->GetSpouseId(0)}) {
            if (link >= 0 && !IsSelected(link)) {
                return true;
            }
        }
        const int group = x->GetSwornBrotherId();
        if (group >= 0) {
            // One other selected officer with the same sworn-brother id is enough to pass. An
            // officer who is alone in the selection with that id makes the answer true.
            bool partner = false;
            for (int j = 0; j < m_count && !partner; ++j) {
                const CPerson* y = ItemPerson(m_selected[j]);
                partner = j != i && y != nullptr && y->GetSwornBrotherId() == group;
            }
            if (!partner) {
                return true;
            }
        }
    }
    return false;
}

void CBirthDeathEditDlg::ApplyShift()
{
    const CPerson* reference = CurrentPerson();
    if (reference == nullptr) {
        return;
    }
    // Taken before the loop, because the reference may be among the selected and would have its
    // own birth year changed. With the reference at 180 and the slider at 185, d is 5, and an
    // officer living 200 to 250 becomes 205 to 255 with debut 219.
    const int d = m_page.m_birth - reference->GetBirthYear();
    for (int i = 0; i < m_count; ++i) {
        CPerson* x = const_cast<CPerson*>(ItemPerson(m_selected[i]));
        if (x == nullptr) {
            continue;
        }
        const int birth = ClampYear(x->GetBirthYear() + d);
        const int death = ClampYear(x->GetDeathYearField() + d);
        x->SetBirthYear(birth);
        x->SetDebutYear(ClampYear(birth + 14));
        x->SetDeathYearField(death);
    }
    // A second pass, so that each call finds the whole selection already shifted. The answer is
    // not used, as the years are stored by now.
    for (int i = 0; i < m_count; ++i) {
        CPerson* x = const_cast<CPerson*>(ItemPerson(m_selected[i]));
        if (x != nullptr) {
            ConfirmLifeYears(x, x->GetBirthYear(), x->GetDeathYearField(), 1);
        }
    }
}

void CBirthDeathEditDlg::Open()
{
    CStartupBaseDialog::BuildFrame();
    CStartupBaseDialog::CreateParts();
    const Rect area = m_contentRect;
    // Centres the page in the content area: an area of 1280 by 720 puts it 190 to the right and 80
    // down.
    m_page.Create(m_setup.allocator, 1, m_setup.idBase + kBulkPageOffset, m_setup.priority + 1, this,
                  Rect{area.x + (area.w - 900) / 2, area.y + (area.h - 560) / 2, 900, 560});
    AddChild(&m_page);
    DrawStartupDialogTitle(this, startup_title::kBirthYearEdit);
    CStartupBaseDialog::Open();
    if (m_narrationBar != nullptr) {
        m_narrationBar->SetVisible(0);
    }
    // Every selected birth year stays within 135-250 after the shift.
    int lowest = kBirthHigh, highest = kBirthLow;
    // The start values are crossed, so people within the range replace both. Items without a
    // person are skipped.
    for (int i = 0; i < m_count; ++i) {
        if (const CPerson* x = ItemPerson(m_selected[i]); x != nullptr) {
            lowest = std::min(lowest, x->GetBirthYear());
            highest = std::max(highest, x->GetBirthYear());
        }
    }
    const CPerson* reference = CurrentPerson();
    const int c = reference != nullptr ? reference->GetBirthYear() : kBirthLow;
    // Turns the limits of the selection into limits for the reference's slider. With the reference
    // at 180 and selected births from 160 to 200, the slider runs from 155 to 230: 155 shifts by
    // -25 and takes 160 to 135, 230 shifts by 50 and takes 200 to 250.
    m_page.SetBirthRange(c - lowest + kBirthLow, c - highest + kBirthHigh);
    m_page.SetRanges();
    // Load returns at once on a visible page, so the page is hidden around it and shown again.
    m_page.SetVisible(0);
    m_page.Load();
    m_page.SetVisible(1);
}

void CBirthDeathEditDlg::SetVisible(int flag)
{
    CStartupBaseDialog::SetVisible(flag);
    m_page.SetVisible(flag);
    // Hidden whatever the flag says, because the page's decide and back take the place of the
    // dialog's own buttons.
    SetButtonsAndPlatesVisible(0);
}

int CBirthDeathEditDlg::AttachSprites()
{
    return CStartupBaseDialog::AttachSprites();
}

int CBirthDeathEditDlg::DetachSprites()
{
    // The page is a member of the dialog, so it is unlinked and released here but not deleted.
    RemoveChild(&m_page);
    m_page.ReleaseSprite();
    DestroyButtons();
    return CStartupBaseDialog::DetachSprites();
}

void CBirthDeathEditDlg::OnEvent(ViewEvent& event)
{
    if (event.code == kEventClick) {
        const int32_t offset = event.id - m_setup.idBase;
        if (offset == kBulkPageOffset + kSubPageDecide) {
            CPerson* reference = CurrentPerson();
            // Up to two questions come before any change: the shift itself, then the kin warning
            // if WouldBreakKin finds a split. A no to either returns with the dialog still open
            // and nobody shifted.
            if (!AskAboutReference(5215, reference)) {
                return;
            }
            if (WouldBreakKin() && !AskAboutReference(5216, reference)) {
                return;
            }
            ApplyShift();
            EndOk();
            return;
        }
        if (offset == kBulkPageOffset + kSubPageBack) {
            // Back ends the loop with result 0 and without EndOk, so the caller can tell it from a
            // completed shift.
            m_result = 0;
            EndModalLoop();
            return;
        }
    }
    CStartupBaseDialog::OnEvent(event);
}
