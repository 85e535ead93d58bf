#include "frontend/editor/officer_edit_pages.h"

#include <algorithm>
#include <cstring>

#include "blit/surface.h"
#include "frontend/editor/family_rules.h"
#include "frontend/editor/person_edit_manager.h"
#include "platform/err_log_file.h"
#include "platform/text_format.h"
#include "ui/draw/button_images.h"
#include "ui/draw/draw_utils.h"
#include "ui/image/face_cache.h"
#include "ui/image/image_set_cache.h"
#include "ui/sprite/sprite_manager.h"
#include "ui/widget/pull_down.h"
#include "world/person.h"
#include "world/person_tables.h"
#include "world/random.h"
#include "world/reference_tables.h"
#include "world/value_text.h"
#include "world/world_hooks.h"

namespace {

constexpr int kTextButtonGroup = 362;
// Opaque: the dialog's title plate lies under the page.
constexpr uint32_t kPanelColour = 0xFF181410;
constexpr Size kLabelSize{96, 28};
constexpr Size kValueSize{300, 28};

uint32_t ClockMs()
{
    return GetWorldHooks().getClockMs != nullptr ? GetWorldHooks().getClockMs() : 0;
}

// Each draw depends only on the date, its maximum, its salt and the clock read for it.
int Draw(int maximum, int salt)
{
    return maximum < 0 ? 0 : SeededRandom(uint32_t(maximum), salt, int(ClockMs()), 0, 0);
}

CPerson* CurrentPerson()
{
    return GetPerson(GetPersonEditManager().m_currentPerson);
}

const char* PersonName(int id)
{
    const CPerson* p = id >= 0 ? GetPerson(id) : nullptr;
    return p != nullptr && p->IsValid() ? p->GetFullName() : "";
}

const char* TroopTypeName(int t)
{
    static const char* const kNames[] = {"槍兵", "騎兵", "弓兵"};
    return t >= 0 && t < 3 ? kNames[t] : "";
}

void FillPanel(CImageSprite& panel)
{
    if (CQorvuSurface* s = panel.GetOwnSurface(); s != nullptr) {
        s->FillRect(Rect{0, 0, s->Width(), s->Height()}, 0, kPanelColour);
        return;
    }
    // Without its panel the page would leave the other page's picture standing beneath it.
    LogLine("editor: no memory for an edit page's panel\n");
}

// The names of the table whose flag byte has the bit and suits the sex.
int CollectNames(int* out, int usageBit, int sex)
{
    int n = 0;
    CMakeNameElement* table = GetMakeNameTable();
    for (int i = 0; i < CMakeNameElement::kCapacity; ++i) {
        const uint8_t* r = table->GetMakeName(i)->GetRecord();
        const uint8_t flags = r[24];
        if (r[4] == 0 || (flags & usageBit) == 0) {
            continue;
        }
        if ((sex == 0 && (flags & 8) == 0) || (sex == 1 && (flags & 16) == 0)) {
            continue;
        }
        out[n++] = i;
    }
    return n;
}

// The face cache loads pictures in the background: false while this one is not there yet.
bool IsFaceReady(int face, int kind)
{
    CQorvuSurface* sheet = nullptr;
    int32_t sheetNumber = 0;
    FaceRect rect;
    return face >= 0 && GetFaceImage(face, kind, GetFaceCache(), &sheet, &sheetNumber, &rect) == 0 && sheet != nullptr;
}

int PortraitKind(int face)
{
    // Only the new officers' own faces come in the large size.
    return face >= 1200 && face < 1280 ? 0 : 1;
}

// The face into the whole surface; false when it has still to be loaded.
bool DrawPortrait(CImageSprite& sprite, int face, ovgl::IMemoryAllocator* allocator)
{
    CQorvuSurface* s = sprite.GetOwnSurface();
    if (s == nullptr) {
        return true;
    }
    s->Clear();
    if (face < 0) {
        return true;
    }
    if (!IsFaceReady(face, PortraitKind(face))) {
        return false;
    }
    CopyFaceIntoRect(face, allocator, s, PortraitKind(face), Rect{0, 0, s->Width(), s->Height()});
    return true;
}

} // namespace

void DrawEditText(CFontSprite& sprite, const char* text, int alignment)
{
    if (sprite.GetOwnSurface() == nullptr) {
        return;
    }
    sprite.GetOwnSurface()->Clear();
    SpriteTextSpec spec;
    spec.alignment = alignment;
    DrawSpriteTextStyled(spec, &sprite, text != nullptr ? text : "");
}

void MakeEditButton(CQorvuStrButton& button, ovgl::IMemoryAllocator* allocator, int32_t id, uint32_t priority,
                    CView* parent, const Rect& rect, const char* caption)
{
    button.Create(allocator, id, priority, parent, rect);
    HoldImageSets6To9(1);
    ApplyStrButtonImageSet(kTextButtonGroup, &button);
    HoldImageSets6To9(0);
    button.SetStateTextColors(58, 60, 59, 61, 59, 61);
    const Rect whole{0, 0, rect.w, rect.h};
    button.SetText(caption, &whole, 2);
    button.ApplyStateLook(0);
    button.m_parent = nullptr;
    parent->AddChild(&button);
}

// ---- The automatic setting ------------------------------------------------------------------------

void PickRandomOfficerName(CPerson* officer)
{
    if (officer == nullptr) {
        return;
    }
    int candidates[CMakeNameElement::kCapacity];
    const int sex = officer->GetSex();
    int n = CollectNames(candidates, 1, sex);
    const int surname = n > 0 ? candidates[Draw(n - 1, 0)] : 0;
    n = CollectNames(candidates, 2, sex);
    const int given = n > 0 ? candidates[Draw(n - 1, 1)] : 0;
    const uint8_t* s = GetMakeNameTable()->GetMakeName(surname)->GetRecord();
    const uint8_t* g = GetMakeNameTable()->GetMakeName(given)->GetRecord();
    char text[6];
    CopySjisText(reinterpret_cast<const char*>(s + 4), text, 4);
    officer->SetSurname(text);
    CopySjisText(reinterpret_cast<const char*>(g + 4), text, 4);
    officer->SetGivenName(text);
    char reading[40];
    char part[16];
    CopySjisText(reinterpret_cast<const char*>(s + 9), part, 14);
    CopySjisText(part, reading, sizeof reading - 1);
    CopySjisText(reinterpret_cast<const char*>(g + 9), part, 14);
    AppendTextN(sizeof reading, reading, part);
    SetPersonReading(officer, reading);
}

void AutoSetOfficer(CPerson* officer)
{
    if (officer == nullptr) {
        return;
    }
    PickRandomOfficerName(officer);
    const bool male = officer->GetSex() == 0;
    officer->SetFaceId(male ? 1200 + Draw(49, 0) : 1250 + Draw(29, 0));
    officer->SetVoiceType(male ? Draw(9, 10) : 10 + Draw(3, 10));
    officer->SetHeikaIndex(Draw(2, 20));
    const int troop = officer->GetHeikaIndex();
    int usable[69];
    int count = 0;
    for (int t = 0; t <= 68; ++t) {
        const CTactics* tactic = GetTacticsTable()->GetTactics(t);
        if (tactic != nullptr && troop < 3 && ReadLE32(tactic->GetRecord() + 4 * (35 + troop)) != 0) {
            usable[count++] = t;
        }
    }
    if (count > 0) {
        SetPersonTactic(officer, usable[Draw(count - 1, 30)]);
    }
    for (int k = 0; k < 20; ++k) {
        officer->SetSkill(0, k);
    }
    for (int k = 0; k < 4; ++k) {
        officer->SetSkill(1, Draw(19, 40 + k));
    }
    officer->SetBaseLeadership(60 + Draw(38, 50));
    officer->SetBaseWarPower(60 + Draw(38, 60));
    officer->SetBaseIntelligence(60 + Draw(38, 70));
    officer->SetBasePolitics(60 + Draw(38, 80));
    officer->SetBravery(Draw(3, 90));
    officer->SetSenseOfDuty(Draw(4, 100));
}

void FormatAgeLine(char* out, int size, int period, int birth, int death)
{
    static constexpr int kStartYears[6] = {184, 190, 195, 200, 207, 214};
    static const char* const kPeriods[6] = {"群雄割拠", "諸侯争覇", "三極鼎立", "北方統一", "南北対峙", "天下分裂"};
    if (period < 0 || period > 5) {
        out[0] = '\0';
        return;
    }
    const int y = kStartYears[period];
    if (birth <= y && y < death) {
        FormatTextBounded(out, size, "%d年  %s  %d歳", y, kPeriods[period], y - birth + 1);
    } else {
        FormatTextBounded(out, size, "%d年  %s  ----", y, kPeriods[period]);
    }
}

// ---- The age timeline -----------------------------------------------------------------------------

namespace {

constexpr int kAgeFrameSet = 69;
constexpr int kAgeFrameFirst = 726;
constexpr int kAgeFrameLast = 734;
constexpr Size kAgeLineSize{300, 24};

} // namespace

CPersonAgeView::~CPersonAgeView()
{
    CPersonAgeView::ReleaseSprite();
}

void CPersonAgeView::Create(const Rect& rect, ovgl::IMemoryAllocator* allocator, int32_t id, uint32_t priority,
                            CView* parent)
{
    m_viewAllocator = allocator;
    PlaceWithSprite(allocator, id, priority, parent, rect);
    if (m_frame.Create(allocator, FieldPoint{0, 0}, priority, Size{rect.w, rect.h}, this, 1) != 0) {
        FillPanel(m_frame);
        LoadImageSet(kAgeFrameSet);
        CQorvuSurface* holder = m_frame.GetOwnSurface();
        DrawImageFrame(kAgeFrameFirst, kAgeFrameLast, &holder, Rect{0, 0, rect.w, rect.h}, 0, allocator, BlitOp::Blend);
        ReleaseImageSet(kAgeFrameSet);
    } else {
        LogLine("editor: no memory for the age panel\n");
    }
    const int width = std::min(kAgeLineSize.w, rect.w);
    for (int n = 0; n < kLineCount; ++n) {
        m_lines[n].Create(allocator, FieldPoint{(rect.w - width) / 2, 8 + n * 24}, priority + 1,
                          Size{width, kAgeLineSize.h}, this);
        DrawEditText(m_lines[n], "");
    }
    m_built = true;
}

void CPersonAgeView::ReleaseSprite()
{
    if (m_built) {
        m_built = false;
        for (CFontSprite& line : m_lines) {
            line.Release();
        }
        m_frame.Release();
    }
    CView::ReleaseSprite();
}

void CPersonAgeView::SetVisible(int flag)
{
    m_frame.SetVisible(flag);
    for (CFontSprite& line : m_lines) {
        line.SetVisible(flag);
    }
    CView::SetVisible(flag);
}

int CPersonAgeView::AttachSprites()
{
    int ok = 1;
    if (m_frame.GetOwnSurface() != nullptr && m_frame.GetManager() == nullptr && AddSpriteToTopScreen(&m_frame) == 0) {
        ok = 0;
    }
    for (CFontSprite& line : m_lines) {
        if (line.GetOwnSurface() != nullptr && line.GetManager() == nullptr && AddSpriteToTopScreen(&line) == 0) {
            ok = 0;
        }
    }
    return CView::AttachSprites() != 0 && ok != 0 ? 1 : 0;
}

void CPersonAgeView::SetYears(int birth, int death)
{
    char text[64];
    for (int n = 0; n < kLineCount; ++n) {
        FormatAgeLine(text, sizeof text, n, birth, death);
        DrawEditText(m_lines[n], text, 2);
    }
}

void CPersonAgeView::RenderTo(CQorvuSurface* destination, int x, int y) const
{
    if (destination == nullptr) {
        return;
    }
    auto blend = [&](const CImageSprite& part, int px, int py) {
        CQorvuSurface* source = part.GetOwnSurface();
        if (source == nullptr) {
            return;
        }
        const Rect whole{0, 0, source->Width(), source->Height()};
        BlitRectAlpha(Rect{px, py, whole.w, whole.h}, whole, destination, source, 255, BlitFilter::None, BlitOp::Blend);
    };
    blend(m_frame, m_x + x, m_y + y);
    for (const CFontSprite& line : m_lines) {
        blend(line, m_x + line.m_x + x, m_y + line.m_y + y);
    }
}

// ---- The officer edit page ------------------------------------------------------------------------

namespace {

constexpr const char* kCaptions[CPersonEditView::kLabelCount] = {
    "姓",   "名",   "読み", "字",   "読み", "性別", "音声", "勇猛", "義理", "統率", "武力",
    "知力", "政治", "兵科", "戦法", "説明", "生年", "没年", "寿命", "父親", "母親", "配偶者",
};

struct FieldSpec {
    int offset, maxBytes, mode, half;
};
constexpr FieldSpec kFieldSpecs[CPersonEditView::kFieldCount] = {
    {9, 4, kImeInputNative, 0},     // surname
    {4, 4, kImeInputNative, 0},     // given name
    {14, 24, kImeInputKatakana, 1}, // reading
    {39, 4, kImeInputNative, 0},    // style name
    {44, 12, kImeInputKatakana, 1}, // style reading
};

FieldPoint LabelPosition(int n)
{
    if (n < CPersonEditView::kFieldCount) {
        return FieldPoint{300, 40 + n * 44};
    }
    if (n < 16) {
        return FieldPoint{640, 40 + (n - CPersonEditView::kFieldCount) * 36};
    }
    return FieldPoint{300, 300 + (n - 16) * 36};
}

} // namespace

CPersonEditView::~CPersonEditView()
{
    CPersonEditView::ReleaseSprite();
}

void CPersonEditView::Create(ovgl::IMemoryAllocator* allocator, int32_t idBase, uint32_t priority, CView* parent,
                             const Rect& rect)
{
    m_pageAllocator = allocator;
    m_idBase = idBase;
    PlaceWithSprite(allocator, idBase, priority, parent, rect);
    m_parent = nullptr;
    const uint32_t top = priority + 1;
    m_backdrop.Create(allocator, FieldPoint{20, 20}, priority, Size{rect.w - 40, rect.h - 40}, this, 1);
    FillPanel(m_backdrop);
    CPerson* x = CurrentPerson();
    for (int i = 0; i < kFieldCount; ++i) {
        const FieldPoint at = LabelPosition(i);
        char* buffer = x != nullptr ? reinterpret_cast<char*>(x->GetRecord() + kFieldSpecs[i].offset) : nullptr;
        const int width = kFieldSpecs[i].maxBytes > 4 ? 260 : 140;
        m_fields[i].Create(allocator, idBase + kEditFieldFirst + i, top, Rect{at.x + 100, at.y, width, 36},
                           kFieldSpecs[i].mode, buffer, kFieldSpecs[i].maxBytes, 0, this, kFieldSpecs[i].half);
        m_fields[i].m_parent = nullptr;
        AddChild(&m_fields[i]);
    }
    for (int i = 0; i < kFieldCount; ++i) {
        m_fields[i].m_nextField = &m_fields[(i + 1) % kFieldCount];
        m_fields[i].m_previousField = &m_fields[(i + kFieldCount - 1) % kFieldCount];
    }
    CMakePerson* newOfficer = x != nullptr ? GetMakePersonTable()->GetMakePerson(x->GetId() - 1000) : nullptr;
    CPersonBiography* biography = newOfficer != nullptr ? newOfficer->GetBiography() : nullptr;
    if (biography != nullptr) {
        m_biography.Create(allocator, idBase + kEditBiography, top, Rect{640, 460, 560, 200}, kImeInputNative,
                           reinterpret_cast<char*>(biography->GetRecord() + 4), 1000, 1, this, 1);
        m_biography.m_parent = nullptr;
        AddChild(&m_biography);
    }
    for (int n = 0; n < kLabelCount; ++n) {
        const FieldPoint at = LabelPosition(n);
        m_captions[n].Create(allocator, at, top, kLabelSize, this);
        DrawEditText(m_captions[n], kCaptions[n]);
        if (n >= kFieldCount) {
            m_values[n].Create(allocator, FieldPoint{at.x + 100, at.y}, top, kValueSize, this);
        }
    }
    m_portrait.Create(allocator, FieldPoint{40, 40}, top, Size{220, 275}, this, 1);
    MakeEditButton(m_autoButton, allocator, idBase + kEditAutoSet, top, this, Rect{60, 340, 180, 48}, "自動設定");
    MakeEditButton(m_faceButton, allocator, idBase + kEditFaceButton, top, this, Rect{60, 400, 180, 48}, "顔変更");
    // Each "変更" stands after the first value it changes: 性別, 統率 and 生年.
    const FieldPoint personality = LabelPosition(5), ability = LabelPosition(9), birth = LabelPosition(16);
    MakeEditButton(m_personalityButton, allocator, idBase + kEditPersonalityButton, top, this,
                   Rect{personality.x + 220, personality.y - 4, 100, 36}, "変更");
    MakeEditButton(m_abilityButton, allocator, idBase + kEditAbilityButton, top, this,
                   Rect{ability.x + 220, ability.y - 4, 100, 36}, "変更");
    MakeEditButton(m_birthDeathButton, allocator, idBase + kEditBirthDeathButton, top, this,
                   Rect{birth.x + 220, birth.y - 4, 100, 36}, "変更");
    m_ageView.Create(Rect{20, 530, 320, 160}, allocator, idBase + kEditAgeView, top, this);
    m_ageView.m_parent = nullptr;
    AddChild(&m_ageView);
    m_built = true;
    Refresh();
}

void CPersonEditView::ReleaseSprite()
{
    if (!m_built) {
        CView::ReleaseSprite();
        return;
    }
    m_built = false;
    KillTextFocus();
    for (CQorvuStrButton* b :
         {&m_autoButton, &m_faceButton, &m_personalityButton, &m_abilityButton, &m_birthDeathButton}) {
        RemoveChild(b);
        b->ReleaseSprite();
    }
    for (CIMEInput& f : m_fields) {
        RemoveChild(&f);
        f.ReleaseSprite();
    }
    RemoveChild(&m_biography);
    m_biography.ReleaseSprite();
    RemoveChild(&m_ageView);
    m_ageView.ReleaseSprite();
    for (int n = 0; n < kLabelCount; ++n) {
        m_captions[n].Release();
        m_values[n].Release();
    }
    m_portrait.Release();
    m_backdrop.Release();
    CView::ReleaseSprite();
}

void CPersonEditView::SetVisible(int flag)
{
    CView::SetVisible(flag);
    SetInputEnabled(flag);
    m_backdrop.SetVisible(flag);
    m_portrait.SetVisible(flag);
    for (int n = 0; n < kLabelCount; ++n) {
        m_captions[n].SetVisible(flag);
        m_values[n].SetVisible(flag);
    }
}

int CPersonEditView::AttachSprites()
{
    for (CQorvuSprite* s : {static_cast<CQorvuSprite*>(&m_backdrop), static_cast<CQorvuSprite*>(&m_portrait)}) {
        if (s->GetManager() == nullptr) {
            AddSpriteToTopScreen(s);
        }
    }
    for (int n = 0; n < kLabelCount; ++n) {
        for (CFontSprite* s : {&m_captions[n], &m_values[n]}) {
            if (s->GetOwnSurface() != nullptr && s->GetManager() == nullptr) {
                AddSpriteToTopScreen(s);
            }
        }
    }
    return CView::AttachSprites();
}

void CPersonEditView::KillTextFocus()
{
    for (CIMEInput& f : m_fields) {
        if (f.HasFocus()) {
            f.KillFocus();
        }
    }
    if (m_biography.HasFocus()) {
        m_biography.KillFocus();
    }
}

void CPersonEditView::SetLabel(int n, const char* text)
{
    if (n >= kFieldCount && n < kLabelCount) {
        DrawEditText(m_values[n], text);
    }
}

void CPersonEditView::Refresh()
{
    const CPerson* x = CurrentPerson();
    if (!m_built || x == nullptr) {
        return;
    }
    for (CIMEInput& f : m_fields) {
        f.DrawText();
    }
    if (m_biography.m_buffer != nullptr) {
        m_biography.DrawText();
    }
    SetLabel(5, GetSexText(x->GetSex()));
    SetLabel(6, GetVoiceText(x->GetVoiceType()));
    char number[16];
    const int values[] = {x->GetBravery() + 1,  x->GetSenseOfDuty() + 1,  x->GetBaseLeadership(),
                          x->GetBaseWarPower(), x->GetBaseIntelligence(), x->GetBasePolitics()};
    for (int i = 0; i < 6; ++i) {
        FormatText(number, "%d", values[i]);
        SetLabel(7 + i, number);
    }
    SetLabel(13, TroopTypeName(x->GetHeikaIndex()));
    const CTactics* tactic = GetTacticsTable()->GetTactics(x->GetTacticsIndex());
    SetLabel(14, tactic != nullptr ? tactic->GetName() : "");
    SetLabel(15, tactic != nullptr ? tactic->GetDescription() : "");
    FormatText(number, "%d", x->GetBirthYear());
    SetLabel(16, number);
    FormatText(number, "%d", x->GetDeathYearField());
    SetLabel(17, number);
    FormatText(number, "%d", x->GetDeathYearField() - x->GetBirthYear() + 1);
    SetLabel(18, number);
    SetLabel(19, PersonName(x->GetFatherId()));
    SetLabel(20, PersonName(x->GetMotherId()));
    SetLabel(21, PersonName(x->GetSpouseId(0)));
    m_ageView.SetYears(x->GetBirthYear(), x->GetDeathYearField());
    m_portraitPending = DrawPortrait(m_portrait, x->GetFaceId(), m_pageAllocator) ? -1 : x->GetFaceId();
}

void CPersonEditView::Animate(float seconds)
{
    CView::Animate(seconds);
    if (m_portraitPending >= 0 && DrawPortrait(m_portrait, m_portraitPending, m_pageAllocator)) {
        m_portraitPending = -1;
    }
}

void CPersonEditView::AutoSet()
{
    AutoSetOfficer(CurrentPerson());
    Refresh();
}

void CPersonEditView::OnEvent(ViewEvent& event)
{
    if (event.code == kEventClick) {
        m_lastClicked = event.id;
        const int offset = event.id - m_idBase;
        if (offset >= kEditFieldFirst && offset < kEditFieldFirst + kFieldCount) {
            m_fields[offset - kEditFieldFirst].SetFocus();
        } else if (offset == kEditBiography && m_biography.m_buffer != nullptr) {
            m_biography.SetFocus();
        } else if (offset == kEditAutoSet) {
            KillTextFocus();
            AutoSet();
        }
    }
    // The event goes on to the host dialog by the view tree's own passing.
}

// ---- The face page --------------------------------------------------------------------------------

namespace {

struct FaceSeries {
    int firstGroup, groupCount;
    int ranges[3][2];
};
// Groups 0-3 new officers, 4-14 base officers, 15-16 special editions, 17 the extra portraits.
constexpr FaceSeries kSeries[] = {
    {0, 4, {{1200, 1399}, {900, 999}, {1600, 1699}}},
    {4, 11, {{0, 899}, {1000, 1099}, {1400, 1499}}},
    {15, 2, {{1100, 1199}, {1500, 1599}, {-1, -2}}},
    {17, 1, {{1700, 1799}, {-1, -2}, {-1, -2}}},
};

constexpr const char* kGroupNames[CFaceEditView::kGroupCount] = {
    "新武将①",   "新武将②",   "新武将③",   "新武将④",   "基本人物①", "基本人物②", "基本人物③", "基本人物④", "基本人物⑤",
    "基本人物⑥", "基本人物⑦", "基本人物⑧", "基本人物⑨", "基本人物⑩", "基本人物⑪", "特別版①",   "特別版②",   "追加人物",
};

constexpr Size kSlotSize{120, 150};

Rect SlotRect(int k)
{
    return Rect{320 + (k % 5) * 136, 40 + (k / 5) * 200, kSlotSize.w, kSlotSize.h};
}

} // namespace

const char* CFaceEditView::GetGroupName(int group)
{
    return group >= 0 && group < kGroupCount ? kGroupNames[group] : "－";
}

CFaceEditView::~CFaceEditView()
{
    CFaceEditView::ReleaseSprite();
}

void CFaceEditView::FillFaceTable()
{
    for (int32_t& face : m_faces) {
        face = -1;
    }
    for (int32_t& flag : m_groupFlags) {
        flag = 0;
    }
    for (const FaceSeries& series : kSeries) {
        int slot = 0;
        for (const auto& range : series.ranges) {
            for (int face = range[0]; face <= range[1]; ++face) {
                if (slot >= series.groupCount * kSlotsPerGroup || !CanUseFace(face, m_target)) {
                    continue;
                }
                const int group = series.firstGroup + slot / kSlotsPerGroup;
                m_faces[group * kSlotsPerGroup + slot % kSlotsPerGroup] = face;
                m_groupFlags[group] = 1;
                ++slot;
            }
        }
    }
}

void CFaceEditView::UpdatePageFlags()
{
    for (int p = 0; p < kSlotsPerPage; ++p) {
        m_pageFlags[p] = 0;
        for (int k = 0; k < kSlotsPerPage; ++k) {
            if (m_faces[m_group * kSlotsPerGroup + p * kSlotsPerPage + k] >= 0) {
                m_pageFlags[p] = 1;
            }
        }
    }
}

void CFaceEditView::Locate()
{
    m_group = 0;
    m_page = 0;
    for (int i = 0; i < kGroupCount * kSlotsPerGroup; ++i) {
        if (m_faces[i] == m_preview && m_preview >= 0) {
            m_group = i / kSlotsPerGroup;
            m_page = (i % kSlotsPerGroup) / kSlotsPerPage;
            break;
        }
    }
    UpdatePageFlags();
}

int CFaceEditView::GetSlotFace(int k) const
{
    if (k < 0 || k >= kSlotsPerPage) {
        return -1;
    }
    return m_faces[m_group * kSlotsPerGroup + m_page * kSlotsPerPage + k];
}

void CFaceEditView::ResetToTarget()
{
    m_preview = m_target != nullptr ? m_target->GetFaceId() : 0;
    Locate();
    Refresh();
}

void CFaceEditView::Apply()
{
    if (m_target != nullptr) {
        m_target->SetFaceId(m_preview < 0 ? 0 : m_preview);
    }
}

void CFaceEditView::Create(ovgl::IMemoryAllocator* allocator, int32_t idBase, uint32_t priority, CView* parent,
                           const Rect& rect)
{
    m_pageAllocator = allocator;
    m_idBase = idBase;
    PlaceWithSprite(allocator, idBase, priority, parent, rect);
    m_parent = nullptr;
    const uint32_t top = priority + 1;
    m_backdrop.Create(allocator, FieldPoint{20, 20}, priority, Size{rect.w - 40, rect.h - 40}, this, 1);
    FillPanel(m_backdrop);
    m_portrait.Create(allocator, FieldPoint{40, 40}, top, Size{240, 300}, this, 1);
    for (int k = 0; k < kSlotsPerPage; ++k) {
        const Rect r = SlotRect(k);
        m_slots[k].Create(allocator, idBase + kFaceSlotFirst + k, top, this, r);
        m_slots[k].m_parent = nullptr;
        AddChild(&m_slots[k]);
        m_names[k].Create(allocator, FieldPoint{r.x - 8, r.y + r.h + 4}, top, Size{r.w + 16, 26}, this);
    }
    for (int p = 0; p < kSlotsPerPage; ++p) {
        char caption[4];
        FormatText(caption, "%d", p + 1);
        MakeEditButton(m_pages[p], allocator, idBase + kFacePageFirst + p, top, this, Rect{320 + p * 66, 450, 60, 40},
                       caption);
    }
    MakeEditButton(m_groupButton, allocator, idBase + kFaceGroupButton, top, this, Rect{40, 360, 240, 44}, "");
    FillFaceTable();
    m_built = true;
}

void CFaceEditView::ReleaseSprite()
{
    if (!m_built) {
        CView::ReleaseSprite();
        return;
    }
    m_built = false;
    for (CQorvuStrButton& b : m_slots) {
        RemoveChild(&b);
        b.ReleaseSprite();
    }
    for (CQorvuStrButton& b : m_pages) {
        RemoveChild(&b);
        b.ReleaseSprite();
    }
    RemoveChild(&m_groupButton);
    m_groupButton.ReleaseSprite();
    for (CFontSprite& s : m_names) {
        s.Release();
    }
    m_portrait.Release();
    m_backdrop.Release();
    CView::ReleaseSprite();
}

void CFaceEditView::SetVisible(int flag)
{
    CView::SetVisible(flag);
    SetInputEnabled(flag);
    m_backdrop.SetVisible(flag);
    m_portrait.SetVisible(flag);
    for (CFontSprite& s : m_names) {
        s.SetVisible(flag);
    }
}

int CFaceEditView::AttachSprites()
{
    for (CQorvuSprite* s : {static_cast<CQorvuSprite*>(&m_backdrop), static_cast<CQorvuSprite*>(&m_portrait)}) {
        if (s->GetManager() == nullptr) {
            AddSpriteToTopScreen(s);
        }
    }
    for (CFontSprite& s : m_names) {
        if (s.GetOwnSurface() != nullptr && s.GetManager() == nullptr) {
            AddSpriteToTopScreen(&s);
        }
    }
    return CView::AttachSprites();
}

void CFaceEditView::DrawSlot(int k)
{
    CQorvuStrButton& button = m_slots[k];
    const int face = GetSlotFace(k);
    const Rect full{0, 0, kSlotSize.w, kSlotSize.h};
    const Rect inner{6, 6, kSlotSize.w - 12, kSlotSize.h - 12};
    const bool current = m_target != nullptr && face == m_target->GetFaceId();
    const bool ready = face < 0 || IsFaceReady(face, 1);
    m_slotPending[k] = ready ? 0 : 1;
    for (int i = 0; i < CQorvuButton::kStateCount; ++i) {
        for (CQorvuSurface* s : {button.m_baseSurfaces[i], button.m_stateSurfaces[i]}) {
            if (s == nullptr) {
                continue;
            }
            s->FillRect(full, 0, current ? 0xFFC09040u : (i % 2 == 1 ? 0xFF604830u : 0xFF403020u));
            if (face >= 0 && ready) {
                CopyFaceIntoRect(face, m_pageAllocator, s, 1, inner);
            }
        }
    }
    button.SetEnabled(face >= 0 ? 1 : 0);
    button.ApplyStateLook(0);
    const char* name = "";
    for (int id = 0; face >= 0 && id < 1400; ++id) {
        if (id == 900) {
            id = 1000;
        }
        const CPerson* p = GetPerson(id);
        if (p != nullptr && p->IsValid() && p->GetFaceId() == face) {
            name = p->GetFullName();
            break;
        }
    }
    DrawEditText(m_names[k], name, 2);
}

void CFaceEditView::DrawPreview()
{
    m_previewPending = DrawPortrait(m_portrait, m_preview, m_pageAllocator) ? -1 : m_preview;
}

void CFaceEditView::Animate(float seconds)
{
    CView::Animate(seconds);
    if (m_previewPending >= 0 && m_previewPending == m_preview) {
        DrawPreview();
    }
    for (int k = 0; k < kSlotsPerPage; ++k) {
        if (m_slotPending[k] != 0 && IsFaceReady(GetSlotFace(k), 1)) {
            DrawSlot(k);
        }
    }
}

void CFaceEditView::Refresh()
{
    if (!m_built) {
        return;
    }
    const Rect whole{0, 0, 240, 44};
    m_groupButton.SetText(GetGroupName(m_group), &whole, 2);
    for (int p = 0; p < kSlotsPerPage; ++p) {
        m_pages[p].SetEnabled(m_pageFlags[p]);
    }
    DrawPreview();
    for (int k = 0; k < kSlotsPerPage; ++k) {
        DrawSlot(k);
    }
}

void CFaceEditView::OnEvent(ViewEvent& event)
{
    const int offset = event.id - m_idBase;
    const bool onSlot = offset >= kFaceSlotFirst && offset < kFaceSlotFirst + kSlotsPerPage;
    if (event.code == kEventClick) {
        if (onSlot) {
            if (GetSlotFace(offset - kFaceSlotFirst) >= 0) {
                m_preview = GetSlotFace(offset - kFaceSlotFirst);
                Apply();
                m_changed = 1;
            }
        } else if (offset >= kFacePageFirst && offset < kFacePageFirst + kSlotsPerPage) {
            m_page = offset - kFacePageFirst;
            Refresh();
        } else if (offset == kFaceGroupButton) {
            const char* names[kGroupCount];
            int groups[kGroupCount];
            int n = 0;
            for (int g = 0; g < kGroupCount; ++g) {
                if (m_groupFlags[g] != 0) {
                    groups[n] = g;
                    names[n++] = kGroupNames[g];
                }
            }
            CPullDownButton list;
            list.Create(m_pageAllocator, m_idBase + kFaceGroupButton + 1, m_priority + 8, this, Rect{40, 404, 240, 40},
                        1, 0);
            const int chosen = list.ChooseItem(names, n);
            list.ReleaseSprite();
            if (chosen >= 0 && chosen < n) {
                m_group = groups[chosen];
            }
            UpdatePageFlags();
            m_page = 0;
            Refresh();
        }
    } else if (event.code == kEventMouseEnter && onSlot) {
        m_preview = GetSlotFace(offset - kFaceSlotFirst);
        DrawPreview();
    } else if (event.code == kEventMouseLeave && onSlot) {
        m_preview = m_target != nullptr ? m_target->GetFaceId() : 0;
        DrawPreview();
    }
    // The event goes on to the host dialog by the view tree's own passing.
}
