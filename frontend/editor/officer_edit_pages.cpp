/*
 * Builds and runs the officer editor's two pages: one edits the current officer's names,
 * abilities, kin and biography on three tabs, the other picks a face from groups of portraits.
 * Both write straight into the officer, and Refresh then redraws the parts from it. Create sets
 * m_built once the parts stand, and Refresh and ReleaseSprite test that flag. Clicks arrive as ids
 * counted from m_idBase; what the edit page does not handle itself it leaves in m_lastClicked for
 * its host. Tab slides and portraits still being loaded are carried forward by Animate, so both
 * pages need it called regularly.
 */
#include "frontend/editor/officer_edit_pages.h"

#include <algorithm>
#include <cstring>

#include "blit/surface.h"
#include "frontend/editor/family_rules.h"
#include "frontend/editor/officer_editor.h"
#include "frontend/editor/person_edit_manager.h"
#include "platform/err_log_file.h"
#include "platform/text_format.h"
#include "sound/sound_front.h"
#include "ui/draw/button_images.h"
#include "ui/draw/draw_utils.h"
#include "ui/image/face_cache.h"
#include "ui/image/image_set_cache.h"
#include "ui/sprite/sprite_manager.h"
#include "ui/view/display_manager.h"
#include "ui/widget/message_window.h"
#include "ui/widget/pull_down.h"
#include "world/game_data.h"
#include "world/new_officer_file.h"
#include "world/person.h"
#include "world/person_tables.h"
#include "world/random.h"
#include "world/reference_tables.h"
#include "world/value_text.h"

namespace {

constexpr int kTextButtonGroup = 362;
// Opaque: the dialog's title plate lies under the page.
constexpr uint32_t kPanelColour = 0xFF181410;
constexpr Size kLabelSize{96, 28};
constexpr Size kValueSize{300, 28};

uint32_t ClockMs()
{
    return GetWorldClockMs();
}

// Each draw depends only on the date, its maximum, its salt and the clock read for it.
int Draw(int maximum, int salt)
{
    // The callers treat the result as 0 to maximum inclusive: Draw(n - 1, ...) indexes a list of n
    // entries. A negative maximum, as from an empty list, gives 0 without a draw.
    return maximum < 0 ? 0 : SeededRandom(uint32_t(maximum), salt, int(ClockMs()), 0, 0);
}

// Looked up anew on each call from the manager's current id, so callers must be ready for null and
// should not keep the pointer across a change of person.
CPerson* CurrentPerson()
{
    return GetPerson(GetPersonEditManager().m_currentPerson);
}

// An unset link (-1) and an invalid person both give an empty text, so their kin line is simply
// blank.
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
    // The result holds table indices, not names, and is written without a bound, so out must have
    // room for CMakeNameElement::kCapacity entries.
    int n = 0;
    CMakeNameElement* table = GetMakeNameTable();
    for (int i = 0; i < CMakeNameElement::kCapacity; ++i) {
        const CMakeName* name = table->GetMakeName(i);
        const int flags = name->GetUsage();
        if (name->GetName()[0] == '\0' || (flags & usageBit) == 0) {
            continue;
        }
        // Bit 8 admits a name for sex 0 and bit 16 for sex 1; a name may carry both. With usage
        // bit 1, flags of 9 pass for sex 0 and are skipped for sex 1.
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
    // A return of 0 from GetFaceImage is its success value, and the sheet must be there as well.
    // The sheet number and rectangle are needed only for the call and are dropped.
    return face >= 0 && GetFaceImage(face, kind, GetFaceCache(), &sheet, &sheetNumber, &rect) == 0 && sheet != nullptr;
}

// Kind 0 covers faces 1200 to 1279, the same span AutoSetOfficer draws from. DrawPortrait has to
// ask for readiness and copy with the same kind, or it would test one picture and draw another.
int PortraitKind(int face)
{
    // Only the new officers' own faces come in the large size.
    return face >= 1200 && face < 1280 ? 0 : 1;
}

// The face into the whole surface; false when it has still to be loaded.
bool DrawPortrait(CImageSprite& sprite, int face, ovgl::IMemoryAllocator* allocator)
{
    // No surface and no face both count as done: there is nothing to wait for, so the caller does
    // not go on retrying in Animate.
    CQorvuSurface* s = sprite.GetOwnSurface();
    if (s == nullptr) {
        return true;
    }
    // Cleared before the readiness test, so that the previous face does not stay on show while the
    // new one is still loading.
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
    // A shorter text would otherwise leave the end of the former one standing beside it. Null is
    // drawn as an empty text, which makes this the way to blank a label too.
    sprite.GetOwnSurface()->Clear();
    SpriteTextSpec spec;
    spec.alignment = alignment;
    DrawSpriteTextStyled(spec, &sprite, text != nullptr ? text : "");
}

void MakeEditButton(CQorvuStrButton& button, ovgl::IMemoryAllocator* allocator, int32_t id, uint32_t priority,
                    CView* parent, const Rect& rect, const char* caption)
{
    HoldImageSets6To9(1);
    // The caption is centred on the button: one taller than its picture would put it on the
    // picture's bottom edge.
    Rect placed = rect;
    // The height is only ever reduced: a 44-high rectangle over a 36-high picture would become 36,
    // while one already lower than the picture keeps its height. Width and position stay as given.
    Rect picture{};
    if (FindImageRect(kTextButtonGroup, &picture) != nullptr && picture.h > 0 && picture.h < placed.h) {
        placed.h = picture.h;
    }
    button.Create(allocator, id, priority, parent, placed);
    ApplyStrButtonImageSet(kTextButtonGroup, &button);
    HoldImageSets6To9(0);
    button.SetStateTextColors(58, 60, 59, 61, 59, 61);
    const Rect whole{0, 0, placed.w, placed.h};
    button.SetText(caption, &whole, 2);
    button.ApplyStateLook(0);
    // The children of both pages are linked in this order: Create with the parent, clear m_parent,
    // then AddChild. Keep it when adding a new control.
    button.m_parent = nullptr;
    parent->AddChild(&button);
}

// ---- The automatic setting ------------------------------------------------------------------------

void PickRandomOfficerName(CPerson* officer)
{
    if (officer == nullptr) {
        return;
    }
    // One buffer serves both searches, so the surname must be drawn from it before the second
    // CollectNames overwrites it.
    int candidates[CMakeNameElement::kCapacity];
    const int sex = officer->GetSex();
    int n = CollectNames(candidates, 1, sex);
    // With no suitable name the table's entry 0 is used. The salts 0 and 1 keep the surname and
    // given-name draws apart even when both read the same clock value.
    const int surname = n > 0 ? candidates[Draw(n - 1, 0)] : 0;
    n = CollectNames(candidates, 2, sex);
    const int given = n > 0 ? candidates[Draw(n - 1, 1)] : 0;
    const CMakeName* s = GetMakeNameTable()->GetMakeName(surname);
    const CMakeName* g = GetMakeNameTable()->GetMakeName(given);
    char text[6];
    // Four bytes are two double-byte Shift-JIS characters; the surname and given name are each cut
    // to that.
    CopySjisText(s->GetName(), text, 4);
    officer->SetSurname(text);
    CopySjisText(g->GetName(), text, 4);
    officer->SetGivenName(text);
    char reading[40];
    char part[16];
    // The reading is the surname's followed by the given name's. Each part is cut to 14 bytes, so
    // the two together, 28 at most, fit the 40-byte buffer.
    CopySjisText(s->GetNameReading(), part, 14);
    CopySjisText(part, reading, sizeof reading - 1);
    CopySjisText(g->GetNameReading(), part, 14);
    AppendTextN(sizeof reading, reading, part);
    SetPersonReading(officer, reading);
}

void AutoSetOfficer(CPerson* officer)
{
    if (officer == nullptr) {
        return;
    }
    PickRandomOfficerName(officer);
    // The sex is taken as it stands and decides the ranges: sex 0 gets a face from 1200 to 1249
    // and a voice from 0 to 9, otherwise a face from 1250 to 1279 and a voice from 10 to 13.
    const bool male = officer->GetSex() == 0;
    officer->SetFaceId(male ? 1200 + Draw(49, 0) : 1250 + Draw(29, 0));
    officer->SetVoiceType(male ? Draw(9, 10) : 10 + Draw(3, 10));
    officer->SetHeikaIndex(Draw(2, 20));
    // The troop type has to be stored before the tactics are searched, because only tactics usable
    // by that type may be drawn.
    const int troop = officer->GetHeikaIndex();
    // The array has one place for each of the tactics 0 to 68 that the loop tries; change the size
    // and the loop's end together.
    int usable[69];
    int count = 0;
    for (int t = 0; t <= 68; ++t) {
        const CTactics* tactic = GetTacticsTable()->GetTactics(t);
        if (tactic != nullptr && tactic->IsUsableBy(troop)) {
            usable[count++] = t;
        }
    }
    // When no tactic suits the troop type, the officer keeps the one he had.
    if (count > 0) {
        SetPersonTactic(officer, usable[Draw(count - 1, 30)]);
    }
    // All twenty skills are cleared first, so an earlier automatic setting leaves nothing behind.
    for (int k = 0; k < 20; ++k) {
        officer->SetSkill(0, k);
    }
    // The four draws are independent and may hit the same skill, so the officer ends up with one
    // to four skills. Draws of 3, 7, 3 and 12, for example, leave three.
    for (int k = 0; k < 4; ++k) {
        officer->SetSkill(1, Draw(19, 40 + k));
    }
    // Each ability lands between 60 and 98. The four draws share one maximum and may fall in the
    // same millisecond, so only their different salts keep them from being equal; give a new draw
    // a salt of its own.
    officer->SetBaseLeadership(60 + Draw(38, 50));
    officer->SetBaseWarPower(60 + Draw(38, 60));
    officer->SetBaseIntelligence(60 + Draw(38, 70));
    officer->SetBasePolitics(60 + Draw(38, 80));
    // Both values are stored from 0 and shown by Refresh one higher: bravery 0 to 3 reads as 1 to
    // 4, duty 0 to 4 as 1 to 5.
    officer->SetBravery(Draw(3, 90));
    officer->SetSenseOfDuty(Draw(4, 100));
}

void FormatAgeLine(char* out, int size, int period, int birth, int death)
{
    static constexpr int kStartYears[6] = {184, 190, 195, 200, 207, 214};
    // A period outside the table gives an empty text, so out needs room for at least the
    // terminator.
    if (period < 0 || period > 5) {
        out[0] = '\0';
        return;
    }
    const int y = kStartYears[period];
    // The age counts the birth year as 1: born in 170, the officer is 190 - 170 + 1 = 21 at the
    // start of period 1. The death year itself no longer counts as alive, so a death in 190 gives
    // dashes for that period.
    if (birth <= y && y < death) {
        FormatTextBounded(out, size, "%d年  %s  %d歳", y, GetScenarioPeriodName(period), y - birth + 1);
    } else {
        FormatTextBounded(out, size, "%d年  %s  ----", y, GetScenarioPeriodName(period));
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
    // The owner may have called ReleaseSprite already; m_built keeps the frame and lines from
    // being released a second time.
    CPersonAgeView::ReleaseSprite();
}

void CPersonAgeView::Create(const Rect& rect, ovgl::IMemoryAllocator* allocator, int32_t id, uint32_t priority,
                            CView* parent)
{
    m_viewAllocator = allocator;
    PlaceWithSprite(allocator, id, priority, parent, rect);
    if (m_frame.Create(allocator, FieldPoint{0, 0}, priority, Size{rect.w, rect.h}, this, 1) != 0) {
        FillPanel(m_frame);
        // The frame images are needed only while they are drawn into m_frame's own surface, so the
        // set is released again as soon as that is done.
        LoadImageSet(kAgeFrameSet);
        CQorvuSurface* holder = m_frame.GetOwnSurface();
        DrawImageFrame(kAgeFrameFirst, kAgeFrameLast, &holder, Rect{0, 0, rect.w, rect.h}, 0, allocator, BlitOp::Blend);
        ReleaseImageSet(kAgeFrameSet);
    } else {
        LogLine("editor: no memory for the age panel\n");
    }
    // Lines are at most 300 wide and centred. In the 320 x 160 view the edit page asks for they
    // start at x = 10, and the line of period 5 runs from y = 8 + 5 * 24 = 128 to 152, still
    // inside the frame.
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

// Sprites that already have a manager are skipped, so this may be called again to add only what is
// still missing. One failure does not stop the rest; it only turns the result to 0.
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
    // The base call stands first in the condition so that it runs even when one of the sprites
    // could not be added.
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

// Paints the view into another surface, shifted by x and y, for the picture the edit page slides
// between its tabs. The lines' positions count from this view, so the view's own position is
// added; parts without a surface are left out.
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

// Null means that the ordinary yes/no window asks. Once set, the hook stays in force until
// SetEditQuestion is called again, so whoever installs it must reset it to null before its
// function stops being usable.
int (*s_editQuestion)(int messageId, const char* text) = nullptr;

// The index is the label number that BasicLabelPosition, HasBasicValue and Refresh also count by,
// so a caption inserted here shifts all of them. Numbers 0 to 4 are the name fields.
constexpr const char* kBasicCaptions[CPersonEditView::kBasicLabelCount] = {
    "姓",   "名",   "読み", "字",   "読み", "人物", "性別", "音声", "勇猛", "義理",
    "能力", "統率", "武力", "知力", "政治", "特技", "兵科", "戦法", "説明",
};
// Labels from 4 on are the kin links: link number plus 4 gives the label, in the same order as the
// arrays in Refresh.
constexpr const char* kKinCaptions[CPersonEditView::kKinLabelCount] = {
    "生没", "生年", "没年", "寿命", "父親", "母親", "配偶者", "義兄弟", "相性", "親愛", "嫌悪",
};
constexpr const char* kTabCaptions[CPersonEditView::kTabCount] = {"基本", "血縁", "列伝"};
// Basic labels that carry a value: sex, voice, bravery, duty, the four abilities, the description.
constexpr bool HasBasicValue(int n)
{
    return (n >= 6 && n <= 9) || (n >= 11 && n <= 14) || n == 18;
}
constexpr bool HasKinValue(int n)
{
    return n >= 1;
}

using NameField = CPerson::NameField;
struct FieldSpec {
    NameField field;
    int mode, half;
};
// In the order of basic labels 0 to 4, because field i is placed beside label i. The two readings
// use katakana input and pass 1 as half.
constexpr FieldSpec kFieldSpecs[CPersonEditView::kFieldCount] = {
    {NameField::Surname, kImeInputNative, 0},           {NameField::Given, kImeInputNative, 0},
    {NameField::Reading, kImeInputKatakana, 1},         {NameField::Courtesy, kImeInputNative, 0},
    {NameField::CourtesyReading, kImeInputKatakana, 1},
};

constexpr int kTacticMarkStyle = 37, kSkillMarkStyle = 38, kNoSkillMarkStyle = 42;
constexpr int kSkillTextColour = 8, kNoSkillTextColour = 9;
constexpr int kTabSound = 2;
// These are the Windows messages WM_SYSKEYDOWN and WM_SYSKEYUP, which arrive for keys pressed
// together with Alt; 37 and 39 below are the left and right arrow keys.
constexpr uint32_t kSysKeyDown = 0x104, kSysKeyUp = 0x105;
constexpr int kKeyLeft = 37, kKeyRight = 39;
constexpr int kTabBarHeight = 56;
constexpr int32_t kFacePictureWidth = 360, kFacePictureHeight = 512;
// Narrations of the father, mother, spouse and sworn-brother pickers' buttons.
constexpr int kKinNarrations[4] = {5203, 5205, 5206, 5207};

// The basic tab's rows close up as the page gets lower, so the skills stay on the page and clear of
// the frame's buttons: the full layout, a compact one (a 1280 x 800 screen: the skills' heading moves
// up beside the values) and a tight one (a 720-high screen, where the page fits between the title
// and button plates).
enum BasicDensity : int { kBasicFull, kBasicCompact, kBasicTight };

struct BasicRows {
    int fieldStep;   // the name fields
    int fieldHeight; // at least 36: a field's text takes its height less 16, and a glyph is 20 high
    int blockStep;   // 人物 and 能力: a heading and four rows each
    int rowStep;
    int buttonsY; // 自動設定 and 顔変更
    int buttonsHeight;
    int skillsY; // the 特技 heading
    int skillButtonsY;
    int gridY; // the skill grid
    int gridStep;
    int gridHeight;
};

// The skill grid has four rows, so the full layout ends at 376 + 3 * 34 + 30 = 508 and the compact
// one at 318 + 3 * 30 + 28 = 436. These are the two thresholds below; move a grid here and its
// threshold must follow. The tight layout ends at 390.
constexpr BasicRows kBasicRows[3] = {
    {42, 36, 176, 34, 214, 44, 340, 336, 376, 34, 30},
    {42, 36, 160, 32, 214, 44, 272, 268, 318, 30, 28},
    {38, 36, 140, 26, 194, 40, 242, 238, 280, 28, 26},
};

// The content heights each layout needs (the skill grid's last row and a margin).
constexpr int kFullBasicHeight = 508;
constexpr int kCompactBasicHeight = 436;

BasicDensity DensityFor(int contentHeight)
{
    // Each threshold belongs to the larger layout: 508 still gives the full one, 507 the compact
    // one, and 435 the tight one.
    return contentHeight >= kFullBasicHeight      ? kBasicFull
           : contentHeight >= kCompactBasicHeight ? kBasicCompact
                                                  : kBasicTight;
}

// Positions inside the tabs' area (content coordinates).
FieldPoint BasicLabelPosition(int n, BasicDensity density)
{
    const BasicRows& rows = kBasicRows[density];
    if (n < CPersonEditView::kFieldCount) {
        return FieldPoint{0, n * rows.fieldStep};
    }
    if (n <= 14) { // 人物 and 能力, each a heading and four rows
        // Labels 5 to 9 form the first block and 10 to 14 the second, each starting with its
        // heading as row 0. Label 12 in the compact layout is row 2 of block 1: y = 160 + 2 * 32 =
        // 224.
        const int block = n < 10 ? 0 : 1;
        const int row = n - (block == 0 ? 5 : 10);
        return FieldPoint{340, block * rows.blockStep + row * rows.rowStep};
    }
    switch (n) {
    case 15:
        return FieldPoint{0, rows.skillsY}; // 特技
    case 16:
        return FieldPoint{700, 0}; // 兵科
    case 17:
        return FieldPoint{700, 100}; // 戦法
    default:
        return FieldPoint{700, 140}; // 説明
    }
}

// Five columns, 126 apart, by four rows. Skill 7 in the full layout is column 2, row 1: x = 252
// and y = 376 + 34 = 410.
Rect SkillMarkerRect(int skill, BasicDensity density)
{
    const BasicRows& rows = kBasicRows[density];
    return Rect{(skill % 5) * 126, rows.gridY + (skill / 5) * rows.gridStep, 120, rows.gridHeight};
}

// Labels 0 to 3 stand on the left, the links on the right with wider steps to leave room for their
// buttons. The spouse, label 6, is at x = 400, y = 92.
FieldPoint KinLabelPosition(int n)
{
    if (n <= 3) {
        return FieldPoint{0, n * 34};
    }
    return FieldPoint{400, (n - 4) * 46};
}

// Copies the source rectangle at its own size, without scaling. A null target or source is
// skipped, so parts whose surface could not be made are simply missing from the picture.
void BlitWhole(CQorvuSurface* target, const CQorvuSurface* source, const Rect& from, int32_t x, int32_t y)
{
    if (target == nullptr || source == nullptr) {
        return;
    }
    BlitRectAlpha(Rect{x, y, from.w, from.h}, from, target, const_cast<CQorvuSurface*>(source), 255, BlitFilter::None,
                  BlitOp::Blend);
}

void BlitSprite(CQorvuSurface* target, const CImageSprite& sprite, int32_t dx, int32_t dy)
{
    if (const CQorvuSurface* own = sprite.GetOwnSurface(); own != nullptr) {
        BlitWhole(target, own, Rect{0, 0, own->Width(), own->Height()}, sprite.m_x + dx, sprite.m_y + dy);
    }
}

// A button's look as it stands (disabled ones in their disabled look).
void BlitButton(CQorvuSurface* target, const CQorvuButton& button, int32_t dx, int32_t dy)
{
    if (button.m_shownSurface != nullptr) {
        BlitWhole(target, button.m_shownSurface, button.m_shownRect, button.m_x + dx, button.m_y + dy);
    }
}

// Input goes with visibility: the tabs' controls lie over one another, and a hidden one must not
// take clicks meant for the tab on show.
void ShowPart(CView& view, int flag)
{
    view.SetVisible(flag);
    view.SetInputEnabled(flag);
}

bool TacticSuits(const CTactics* tactic, int troop)
{
    return tactic->IsUsableBy(troop);
}

} // namespace

void SetEditQuestion(int (*ask)(int messageId, const char* text))
{
    s_editQuestion = ask;
}

int AskEditQuestion(int messageId, const char* first, const char* second)
{
    const char* text = EditorMessageText(messageId, first, second);
    // The hook gets the message id along with the finished text, while AskYesNo needs the text
    // alone.
    return s_editQuestion != nullptr ? s_editQuestion(messageId, text) : AskYesNo(text);
}

CPersonEditView::~CPersonEditView()
{
    CPersonEditView::ReleaseSprite();
}

void CPersonEditView::Create(ovgl::IMemoryAllocator* allocator, int32_t idBase, uint32_t priority, CView* parent,
                             const Rect& rect)
{
    m_pageAllocator = allocator;
    m_idBase = idBase;
    m_tab = 0;
    m_previousTab = -1;
    m_slideTime = 0.0f;
    m_slideStartPending = m_slideEndPending = 0;
    m_slideX = 0;
    PlaceWithSprite(allocator, idBase, priority, parent, rect);
    m_parent = nullptr;
    const uint32_t top = priority + 1;
    // The portrait stands left of the tabs on all three; the tabs take the rest of the width.
    m_content = FieldPoint{std::max(0, rect.w - kContentWidth - 16), kTabBarHeight};
    // Decides the layout of the basic tab: a page 572 high leaves 572 - 56 - 8 = 508, just enough
    // for the full rows.
    m_contentHeight = std::max(0, rect.h - kTabBarHeight - 8);
    const int32_t cx = m_content.x, cy = m_content.y;
    m_backdrop.Create(allocator, FieldPoint{8, 8}, priority, Size{rect.w - 16, rect.h - 16}, this, 1);
    FillPanel(m_backdrop);
    CPerson* x = CurrentPerson();

    const BasicDensity density = DensityFor(m_contentHeight);
    const BasicRows& rows = kBasicRows[density];
    for (int i = 0; i < kFieldCount; ++i) {
        const FieldPoint at = BasicLabelPosition(i, density);
        // The field works on the officer's own name buffer, so typed names need no separate
        // saving, and Refresh shows names set elsewhere by drawing the field again. The binding is
        // made only here: for another officer the page has to be created again.
        char* buffer = x != nullptr ? x->GetNameFieldBuffer(kFieldSpecs[i].field) : nullptr;
        const int maxBytes = CPerson::GetNameFieldLength(kFieldSpecs[i].field);
        const int width = maxBytes > 4 ? 220 : 130;
        m_fields[i].Create(allocator, idBase + kEditFieldFirst + i, top,
                           Rect{cx + at.x + 70, cy + at.y, width, rows.fieldHeight}, kFieldSpecs[i].mode, buffer,
                           maxBytes, 0, this, kFieldSpecs[i].half);
        m_fields[i].m_parent = nullptr;
        AddChild(&m_fields[i]);
    }
    // The fields form a ring for moving from one to the next: after field 4 comes field 0. Adding
    // kFieldCount before the remainder keeps the step back from field 0 from going negative.
    for (int i = 0; i < kFieldCount; ++i) {
        m_fields[i].m_nextField = &m_fields[(i + 1) % kFieldCount];
        m_fields[i].m_previousField = &m_fields[(i + kFieldCount - 1) % kFieldCount];
    }
    // The new officers' table is indexed by person id less 1000, so person 1003 has entry 3.
    // Without an entry there is no biography, and m_biography.m_buffer stays the test for whether
    // that input exists.
    CMakePerson* newOfficer = x != nullptr ? GetMakePersonTable()->GetMakePerson(x->GetId() - 1000) : nullptr;
    CPersonBiography* biography = newOfficer != nullptr ? newOfficer->GetBiography() : nullptr;
    if (biography != nullptr) {
        m_biography.Create(allocator, idBase + kEditBiography, top,
                           Rect{cx, cy, kContentWidth - 24, std::min(m_contentHeight - 16, 420)}, kImeInputNative,
                           biography->GetTextBuffer(), kBiographyTextBytes - 1, 1, this, 1);
        m_biography.m_parent = nullptr;
        AddChild(&m_biography);
    }

    for (int n = 0; n < kBasicLabelCount; ++n) {
        const FieldPoint at = BasicLabelPosition(n, density);
        // Name captions are kept to 68 wide because their input field starts 70 to the right;
        // headings have no field there and may take 90.
        const bool heading = n == 5 || n == 10 || n == 15 || n == 16 || n == 17;
        m_basicCaptions[n].Create(allocator, FieldPoint{cx + at.x, cy + at.y + 4}, top, Size{heading ? 90 : 68, 28},
                                  this);
        DrawEditText(m_basicCaptions[n], kBasicCaptions[n]);
        m_basicTexts[n][0] = '\0';
        if (HasBasicValue(n)) {
            // The tactic's description is long, so it goes on a line of its own below the caption;
            // the other values stand 90 to the right of theirs.
            const FieldPoint v = n == 18 ? FieldPoint{at.x, at.y + 34} : FieldPoint{at.x + 90, at.y};
            m_basicValues[n].Create(allocator, FieldPoint{cx + v.x, cy + v.y + 4}, top, Size{n == 18 ? 320 : 150, 28},
                                    this);
        }
    }
    for (int n = 0; n < kKinLabelCount; ++n) {
        const FieldPoint at = KinLabelPosition(n);
        m_kinCaptions[n].Create(allocator, FieldPoint{cx + at.x, cy + at.y + 4}, top, Size{90, 28}, this);
        DrawEditText(m_kinCaptions[n], kKinCaptions[n]);
        m_kinTexts[n][0] = '\0';
        if (HasKinValue(n)) {
            m_kinValues[n].Create(allocator, FieldPoint{cx + at.x + 96, cy + at.y + 4}, top,
                                  Size{n <= 3 ? 120 : 260, 28}, this);
        }
    }
    // The portrait keeps the face's own shape (360 x 512): a strip as wide as the free room showed a
    // band across the face. As tall as the page allows, centred in the room left of the tabs.
    const int32_t room = std::max(0, cx - 40);
    // With cx = 340 the room is 300: a content height of 508 would allow 500, but the width allows
    // only 300 * 512 / 360 = 426, so the portrait becomes 426 high and 426 * 360 / 512 = 299 wide.
    const int32_t portraitH = std::max(0, std::min(m_contentHeight - 8, room * kFacePictureHeight / kFacePictureWidth));
    const int32_t portraitW = portraitH * kFacePictureWidth / kFacePictureHeight;
    m_portrait.Create(allocator, FieldPoint{24 + (room - portraitW) / 2, kTabBarHeight}, top,
                      Size{portraitW, portraitH}, this, 1);

    // Marker 0 is the tactic and markers 1 to 20 are skills 0 to 19; Refresh relies on this shift
    // by one. Their ids are the small ones after m_idBase, which TookClick counts as no control.
    m_markers[0].Create(Rect{cx + 790, cy + 100, 130, 30}, allocator, idBase + 1, top, kTacticMarkStyle, this);
    for (int i = 0; i < 20; ++i) {
        const Rect r = SkillMarkerRect(i, density);
        CMarkerView& marker = m_markers[1 + i];
        marker.Create(Rect{cx + r.x, cy + r.y, r.w, r.h}, allocator, idBase + 2 + i, top, kSkillMarkStyle, this);
        marker.SetText(GetSkillNameText(i));
        marker.SetBalloonSkill(i);
    }
    for (CMarkerView& marker : m_markers) {
        marker.m_parent = nullptr;
        AddChild(&marker);
    }

    // Each "変更" stands by the heading of the values it changes.
    const struct {
        Rect rect;
        const char* caption;
    } kBasic[kBasicButtonCount] = {
        {{0, 214, 150, 44}, "自動設定"}, {{160, 214, 150, 44}, "顔変更"}, {{590, -2, 90, 34}, "変更"},
        {{590, 174, 90, 34}, "変更"},    {{100, 336, 110, 34}, "変更1"},  {{220, 336, 110, 34}, "変更2"},
        {{930, 98, 90, 34}, "変更"},
    };
    // The rectangles above are those of the full layout, and the values put in here come out the
    // same for it: 214, 176 - 2 = 174 and 336. In the compact layout button 3 moves to 158 and the
    // two skill buttons to 268. Button i gets the id kEditAutoSet + i, so the table's order fixes
    // the ids.
    for (int i = 0; i < kBasicButtonCount; ++i) {
        Rect r = kBasic[i].rect;
        if (i <= 1) {
            r.y = rows.buttonsY;
            r.h = rows.buttonsHeight;
        } else if (i == 3) {
            r.y = rows.blockStep - 2; // by the 能力 heading
        } else if (i == 4 || i == 5) {
            r.y = rows.skillButtonsY; // by the 特技 heading
        }
        MakeEditButton(m_basicButtons[i], allocator, idBase + kEditAutoSet + i, top, this,
                       Rect{cx + r.x, cy + r.y, r.w, r.h}, kBasic[i].caption);
    }
    MakeEditButton(m_kinButtons[0], allocator, idBase + kEditBirthDeathButton, top, this,
                   Rect{cx + 230, cy - 2, 90, 34}, "変更");
    // Each link has two neighbouring buttons, the choice first and the clearing second, after the
    // birth and death button at index 0. The spouse, link 2, has buttons 5 and 6 and id offsets 4
    // and 5 from kEditKinFirst; OnEvent finds the clearing buttons by the odd offset.
    for (int link = 0; link < kEditKinLinkCount; ++link) {
        const FieldPoint at = KinLabelPosition(4 + link);
        for (int c = 0; c < 2; ++c) {
            CQorvuStrNarButton& b = m_kinButtons[1 + 2 * link + c];
            MakeEditButton(b, allocator, idBase + kEditKinFirst + 2 * link + c, top, this,
                           Rect{cx + at.x + 370 + c * 100, cy + at.y - 2, 90, 34}, c == 0 ? "変更" : "取消");
            if (c == 0 && link < 4) {
                FormatTextBounded(b.m_narration, sizeof b.m_narration, "%s", EditorMessageText(kKinNarrations[link]));
            }
        }
    }

    m_troopRadio.Create(Rect{cx + 700, cy + 36, 300, 40}, allocator, idBase + kEditTroopRadio, top, this);
    for (int t = 0; t < 3; ++t) {
        m_troopRadio.SetOption(t, FieldPoint{8 + t * 98, 6}, TroopTypeName(t));
    }
    m_troopRadio.m_parent = nullptr;
    AddChild(&m_troopRadio);

    m_ageView.Create(Rect{cx, cy + 150, 320, 160}, allocator, idBase + kEditAgeView, top, this);
    m_ageView.m_parent = nullptr;
    AddChild(&m_ageView);

    // At the right end, clear of the dialog's title plate.
    m_tabGroup.Create(allocator, kTabCount, top, Rect{rect.w - 3 * 130 - 16, 6, 3 * 130, 44}, this);
    m_tabGroup.m_parent = nullptr;
    AddChild(&m_tabGroup);
    for (int t = 0; t < kTabCount; ++t) {
        MakeEditButton(m_tabs[t], allocator, idBase + kEditTabFirst + t, top, this, Rect{t * 130, 0, 120, 44},
                       kTabCaptions[t]);
        m_tabs[t].m_pressSound = kTabSound;
        // MakeEditButton has made the tab a child of the page, but it is to belong to the tab
        // group, so it is taken off the page before the group gets it.
        RemoveChild(&m_tabs[t]);
        m_tabs[t].m_parent = nullptr;
        m_tabGroup.AddButton(&m_tabs[t]);
    }
    m_tabGroup.Select(&m_tabs[0], 0);

    // The surface is two tabs wide while the sprite shows a window of one tab's width; moving that
    // window over the surface makes the slide. It stays hidden while no slide runs.
    if (m_pageSprite.Create(allocator, FieldPoint{cx, cy}, top + 1, Size{2 * kContentWidth, m_contentHeight}, this,
                            1) != 0) {
        m_pageSprite.m_w = kContentWidth;
        m_pageSprite.SetSourceRect(Rect{0, 0, kContentWidth, m_contentHeight});
        m_pageSprite.SetVisible(0);
    } else {
        // The tabs then change at once.
        LogLine("editor: no memory for the edit page's sliding surface\n");
    }
    // Set before the calls below because Refresh and ApplyTabRules do nothing on an unbuilt page.
    // The candidates come before Refresh, which disables the choice buttons of empty lists.
    m_built = true;
    BuildCandidates();
    Refresh();
    ApplyTabRules();
    AllowPenFlicks(1);
}

void CPersonEditView::ReleaseSprite()
{
    if (!m_built) {
        CView::ReleaseSprite();
        return;
    }
    m_built = false;
    // Takes back the call made at the end of Create; the test above makes sure this happens only
    // for a page that was built. The text focus is given up while the fields still exist.
    AllowPenFlicks(0);
    KillTextFocus();
    m_pageSprite.Release();
    for (CQorvuStrButton& tab : m_tabs) {
        // A tab must leave the group before it is released, and the group is released after its
        // last tab, so that it never holds a button that is gone.
        m_tabGroup.RemoveButton(&tab);
        tab.ReleaseSprite();
    }
    RemoveChild(&m_tabGroup);
    m_tabGroup.ReleaseSprite();
    RemoveChild(&m_ageView);
    m_ageView.ReleaseSprite();
    RemoveChild(&m_troopRadio);
    m_troopRadio.ReleaseSprite();
    for (CQorvuStrNarButton& b : m_kinButtons) {
        RemoveChild(&b);
        b.ReleaseSprite();
    }
    for (CQorvuStrButton& b : m_basicButtons) {
        RemoveChild(&b);
        b.ReleaseSprite();
    }
    for (CMarkerView& marker : m_markers) {
        RemoveChild(&marker);
        marker.ReleaseSprite();
    }
    m_portrait.Release();
    for (int n = 0; n < kBasicLabelCount; ++n) {
        m_basicCaptions[n].Release();
        m_basicValues[n].Release();
    }
    for (int n = 0; n < kKinLabelCount; ++n) {
        m_kinCaptions[n].Release();
        m_kinValues[n].Release();
    }
    for (CIMEInput& f : m_fields) {
        RemoveChild(&f);
        f.ReleaseSprite();
    }
    RemoveChild(&m_biography);
    m_biography.ReleaseSprite();
    m_backdrop.Release();
    for (std::vector<PickItem>& list : m_picks) {
        list.clear();
        // Clearing alone keeps the lists' storage; this asks for the memory to be given back as
        // well.
        list.shrink_to_fit();
    }
    CView::ReleaseSprite();
}

void CPersonEditView::ShowTab(int tab, int flag)
{
    if (tab == 0) {
        for (CIMEInput& f : m_fields) {
            ShowPart(f, flag);
        }
        for (int n = 0; n < kBasicLabelCount; ++n) {
            m_basicCaptions[n].SetVisible(flag);
            m_basicValues[n].SetVisible(flag);
        }
        for (CMarkerView& marker : m_markers) {
            ShowPart(marker, flag);
        }
        for (CQorvuStrButton& b : m_basicButtons) {
            ShowPart(b, flag);
        }
        ShowPart(m_troopRadio, flag);
    } else if (tab == 1) {
        for (int n = 0; n < kKinLabelCount; ++n) {
            m_kinCaptions[n].SetVisible(flag);
            m_kinValues[n].SetVisible(flag);
        }
        for (CQorvuStrNarButton& b : m_kinButtons) {
            ShowPart(b, flag);
        }
        ShowPart(m_ageView, flag);
    } else if (tab == 2 && m_biography.m_buffer != nullptr) {
        ShowPart(m_biography, flag);
    }
}

void CPersonEditView::ApplyTabRules()
{
    // Refresh ends with this call also on a hidden page; without the visibility test it would
    // bring the tab's parts up over whatever is on show.
    if (!m_built || !IsVisible()) {
        return;
    }
    // While a slide runs, all the real parts are hidden and only their picture is shown;
    // afterwards exactly the current tab is visible again.
    const bool sliding = m_slideTime > 0.0f;
    for (int t = 0; t < kTabCount; ++t) {
        ShowTab(t, !sliding && t == m_tab ? 1 : 0);
    }
    m_pageSprite.SetVisible(sliding ? 1 : 0);
}

void CPersonEditView::SetVisible(int flag)
{
    // The base class comes first because ApplyTabRules asks IsVisible: called before it, showing
    // the page would leave the tab's parts hidden.
    CView::SetVisible(flag);
    SetInputEnabled(flag);
    m_backdrop.SetVisible(flag);
    m_portrait.SetVisible(flag);
    if (!m_built) {
        return;
    }
    ShowPart(m_tabGroup, flag);
    for (CQorvuStrButton& tab : m_tabs) {
        ShowPart(tab, flag);
    }
    if (flag != 0) {
        ApplyTabRules();
    } else {
        // Done directly, since ApplyTabRules returns at once on a page that is no longer visible.
        for (int t = 0; t < kTabCount; ++t) {
            ShowTab(t, 0);
        }
        m_pageSprite.SetVisible(0);
    }
}

int CPersonEditView::AttachSprites()
{
    for (CQorvuSprite* s : {static_cast<CQorvuSprite*>(&m_backdrop), static_cast<CQorvuSprite*>(&m_portrait),
                            static_cast<CQorvuSprite*>(&m_pageSprite)}) {
        if (static_cast<CImageSprite*>(s)->GetOwnSurface() != nullptr && s->GetManager() == nullptr) {
            AddSpriteToTopScreen(s);
        }
    }
    const auto link = [](CFontSprite* labels, int count) {
        for (int n = 0; n < count; ++n) {
            if (labels[n].GetOwnSurface() != nullptr && labels[n].GetManager() == nullptr) {
                AddSpriteToTopScreen(&labels[n]);
            }
        }
    };
    link(m_basicCaptions, kBasicLabelCount);
    link(m_basicValues, kBasicLabelCount);
    link(m_kinCaptions, kKinLabelCount);
    link(m_kinValues, kKinLabelCount);
    return CView::AttachSprites();
}

// Called before the automatic setting replaces the names and before a key changes the tab, so that
// no input stays active while its text is replaced or its tab goes out of view.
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

void CPersonEditView::UpdateFocusCaret()
{
    for (CIMEInput& f : m_fields) {
        if (f.HasFocus()) {
            f.UpdateCaret();
        }
    }
    if (m_biography.HasFocus()) {
        m_biography.UpdateCaret();
    }
}

bool CPersonEditView::HasTextFocus() const
{
    for (const CIMEInput& f : m_fields) {
        if (f.HasFocus()) {
            return true;
        }
    }
    return m_biography.HasFocus();
}

// Label numbers without a value line are ignored. The copy kept in m_basicTexts is cut to its
// buffer, while the sprite is given the whole text.
void CPersonEditView::SetBasicValue(int n, const char* text)
{
    if (n >= 0 && n < kBasicLabelCount && HasBasicValue(n)) {
        FormatTextBounded(m_basicTexts[n], sizeof m_basicTexts[n], "%s", text != nullptr ? text : "");
        DrawEditText(m_basicValues[n], text);
    }
}

void CPersonEditView::SetKinValue(int n, const char* text)
{
    if (n >= 0 && n < kKinLabelCount && HasKinValue(n)) {
        FormatTextBounded(m_kinTexts[n], sizeof m_kinTexts[n], "%s", text != nullptr ? text : "");
        DrawEditText(m_kinValues[n], text);
    }
}

void CPersonEditView::Refresh()
{
    const CPerson* x = CurrentPerson();
    // During a slide the parts are hidden behind their picture, so nothing is redrawn now;
    // FinishSlide calls this again, and changes made in the meantime show then.
    if (!m_built || x == nullptr || m_slideTime > 0.0f) {
        return;
    }
    for (CIMEInput& f : m_fields) {
        f.DrawText();
    }
    if (m_biography.m_buffer != nullptr) {
        m_biography.DrawText();
    }
    char number[16];
    SetBasicValue(6, GetSexText(x->GetSex()));
    SetBasicValue(7, GetVoiceText(x->GetVoiceType()));
    // Entry i belongs to label 8 + i. Label 10 is a heading without a value, so entry 2 is only a
    // placeholder that the loop passes over.
    const int values[] = {x->GetBravery() + 1,    x->GetSenseOfDuty() + 1, 0,
                          x->GetBaseLeadership(), x->GetBaseWarPower(),    x->GetBaseIntelligence(),
                          x->GetBasePolitics()};
    for (int i = 0; i < 7; ++i) {
        if (i != 2) {
            FormatText(number, "%d", values[i]);
            SetBasicValue(8 + i, number);
        }
    }
    const CTactics* tactic = GetTacticsTable()->GetTactics(x->GetTacticsIndex());
    SetBasicValue(18, tactic != nullptr ? tactic->GetDescription() : "");
    // Keeps the face id when its picture is not loaded yet, so that Animate tries again; -1 means
    // nothing is outstanding.
    m_portraitPending = DrawPortrait(m_portrait, x->GetFaceId(), m_pageAllocator) ? -1 : x->GetFaceId();

    const int birth = x->GetBirthYear(), death = x->GetDeathYearField();
    FormatText(number, "%d", birth);
    SetKinValue(1, number);
    FormatText(number, "%d", death);
    SetKinValue(2, number);
    // Birth and death years both count: 180 to 220 gives 41.
    FormatText(number, "%d", death - birth + 1);
    SetKinValue(3, number);
    const CMakePerson* newOfficer = GetMakePersonTable()->GetMakePerson(x->GetId() - 1000);
    // The compatibility reference is kept in the new officer's record, not in the person; without
    // a record it counts as unset.
    const int compatibility = newOfficer != nullptr ? newOfficer->GetCompatibilityRef() : -1;
    const int links[kEditKinLinkCount] = {x->GetFatherId(),        x->GetMotherId(), x->GetSpouseId(0),
                                          GetShownSwornBrother(x), compatibility,    x->GetLikedId(0),
                                          x->GetDislikedId(0)};
    for (int link = 0; link < kEditKinLinkCount; ++link) {
        SetKinValue(4 + link, PersonName(links[link]));
    }

    m_markers[0].SetText(tactic != nullptr ? tactic->GetName() : "");
    for (int i = 0; i < 20; ++i) {
        const bool has = x->HasOwnSkill(i);
        m_markers[1 + i].SetMarkStyle(has ? kSkillMarkStyle : kNoSkillMarkStyle);
        m_markers[1 + i].SetTextColor(has ? kSkillTextColour : kNoSkillTextColour);
    }
    m_troopRadio.Select(x->GetHeikaIndex());
    m_ageView.SetYears(birth, death);

    // The sworn-brother group reads as set while its field is not all ones.
    const bool set[kEditKinLinkCount] = {x->GetFatherId() != -1,       x->GetMotherId() != -1, x->GetSpouseId(0) != -1,
                                         x->GetSwornBrotherId() != -1, compatibility != -1,    x->GetLikedId(0) != -1,
                                         x->GetDislikedId(0) != -1};
    for (int link = 0; link < kEditKinLinkCount; ++link) {
        // Only the first four links choose from the candidate lists, so only their buttons are
        // disabled when the list is empty. The other three can be pressed whatever the lists hold.
        const int pick = link < 4 && GetPickCount(link) == 0 ? 0 : 1;
        CQorvuStrNarButton& pickButton = m_kinButtons[1 + 2 * link];
        CQorvuStrNarButton& clearButton = m_kinButtons[2 + 2 * link];
        // Touched only when the state really changes; otherwise every refresh would set the
        // button's look back to state 0.
        if (pickButton.HasFlags(ViewFlags::kEnabled) != (pick != 0)) {
            pickButton.SetEnabled(pick);
            pickButton.ApplyStateLook(0);
        }
        if (clearButton.HasFlags(ViewFlags::kEnabled) != set[link]) {
            clearButton.SetEnabled(set[link] ? 1 : 0);
            clearButton.ApplyStateLook(0);
        }
    }
    // Comes last so that the tab rules have the final word on which of the redrawn parts are
    // visible.
    ApplyTabRules();
}

// ---- Tabs

void CPersonEditView::SelectTab(int tab)
{
    if (!m_built || tab < 0 || tab >= kTabCount || tab == m_tab) {
        return;
    }
    // Choosing another tab during a slide starts a new slide from the tab that was just coming in.
    m_previousTab = m_tab;
    m_tab = tab;
    if (m_pageSprite.GetOwnSurface() == nullptr) {
        ApplyTabRules();
        return;
    }
    // Nothing is drawn yet: the first Animate step draws both tabs into the surface and hides the
    // real parts. m_slideEndPending stays set until FinishSlide has run, and StepTab ignores keys
    // until then.
    m_slideTime = kSlideSeconds;
    m_slideStartPending = 1;
    m_slideEndPending = 1;
}

void CPersonEditView::StepTab(uint32_t message, int key)
{
    if (!m_built || m_slideEndPending != 0) {
        return;
    }
    // The right arrow acts when it is released and the left arrow when it is pressed. Neither goes
    // beyond the first or last tab.
    if (message == kSysKeyUp && key == kKeyRight && m_tab < kTabCount - 1) {
        KillTextFocus();
        SelectTab(m_tab + 1);
    } else if (message == kSysKeyDown && key == kKeyLeft && m_tab > 0) {
        KillTextFocus();
        SelectTab(m_tab - 1);
    }
    // Also at either end the tab button shows the tab and the sound answers the key.
    m_tabGroup.Select(&m_tabs[m_tab], 0);
    m_tabs[m_tab].Refresh();
    PlaySoundById(kTabSound);
}

void CPersonEditView::OnSysKeyDown(const InputMessage& message)
{
    StepTab(message.message, int(message.wParam));
    CView::OnSysKeyDown(message);
}

void CPersonEditView::OnSysKeyUp(const InputMessage& message)
{
    StepTab(message.message, int(message.wParam));
    CView::OnSysKeyUp(message);
}

void CPersonEditView::RenderTab(int tab, CQorvuSurface* surface, int32_t left)
{
    // Turns page coordinates into surface coordinates: a part 700 to the right of m_content lands
    // 700 to the right of left, whatever the page's width.
    const int32_t dx = left - m_content.x, dy = -m_content.y;
    if (tab == 0) {
        for (CIMEInput& f : m_fields) {
            f.RenderTo(surface, dx, dy);
        }
        for (int n = 0; n < kBasicLabelCount; ++n) {
            BlitSprite(surface, m_basicCaptions[n], dx, dy);
            BlitSprite(surface, m_basicValues[n], dx, dy);
        }
        for (CMarkerView& marker : m_markers) {
            marker.RenderTo(surface, dx, dy);
        }
        for (const CQorvuStrButton& b : m_basicButtons) {
            BlitButton(surface, b, dx, dy);
        }
        m_troopRadio.RenderTo(surface, dx, dy);
    } else if (tab == 1) {
        for (int n = 0; n < kKinLabelCount; ++n) {
            BlitSprite(surface, m_kinCaptions[n], dx, dy);
            BlitSprite(surface, m_kinValues[n], dx, dy);
        }
        for (const CQorvuStrNarButton& b : m_kinButtons) {
            BlitButton(surface, b, dx, dy);
        }
        m_ageView.RenderTo(surface, dx, dy);
    } else if (m_biography.m_buffer != nullptr) {
        m_biography.RenderTo(surface, dx, dy);
    }
}

void CPersonEditView::DrawPageSurface(bool sliding)
{
    CQorvuSurface* surface = m_pageSprite.GetOwnSurface();
    if (surface == nullptr) {
        return;
    }
    surface->Clear();
    if (sliding) {
        // The lower-numbered tab goes to the left half whichever way the slide runs; Animate gives
        // the direction by moving the window.
        RenderTab(std::min(m_tab, m_previousTab), surface, 0);
        RenderTab(std::max(m_tab, m_previousTab), surface, kContentWidth);
    } else {
        RenderTab(m_tab, surface, 0);
    }
}

// Animate calls this with m_slideTime already at 0. That is needed: ApplyTabRules then shows the
// real parts again, and Refresh no longer turns back because of a running slide.
void CPersonEditView::FinishSlide()
{
    m_slideEndPending = 0;
    DrawPageSurface(false);
    m_slideX = 0;
    m_pageSprite.SetSourceRect(Rect{0, 0, kContentWidth, m_contentHeight});
    ApplyTabRules();
    Refresh();
}

void CPersonEditView::Animate(float seconds)
{
    if (m_built && m_pageSprite.GetOwnSurface() != nullptr && m_slideTime > 0.0f) {
        m_slideTime = std::max(0.0f, m_slideTime - seconds);
        // When one step is longer than the whole slide, the time drops straight to 0 and no
        // picture is drawn; the test further down then finishes the change in the same call.
        if (m_slideTime > 0.0f) {
            if (m_slideStartPending != 0) {
                m_slideStartPending = 0;
                DrawPageSurface(true);
                ApplyTabRules(); // the real parts hide behind their picture
            }
            // A higher tab comes in from the right, a lower one from the left.
            const float t = m_tab < m_previousTab ? m_slideTime : kSlideSeconds - m_slideTime;
            // Going to a higher tab the window moves from 0 towards kContentWidth, going to a
            // lower one from kContentWidth towards 0. Halfway through, both stand at half the
            // width.
            m_slideX = int(float(kContentWidth) * t / kSlideSeconds);
            m_pageSprite.SetSourceRect(Rect{m_slideX, 0, kContentWidth, m_contentHeight});
        }
    }
    if (m_built && m_slideTime <= 0.0f && m_slideEndPending != 0) {
        FinishSlide();
    }
    CView::Animate(seconds);
    // The face that Refresh found missing is tried again at each step until it has been drawn.
    if (m_portraitPending >= 0 && DrawPortrait(m_portrait, m_portraitPending, m_pageAllocator)) {
        m_portraitPending = -1;
    }
}

// ---- Candidates and links

namespace {

// Walks all valid persons in id order and keeps those the rule admits, marking those already
// linked so that the picker opens with them selected. The items point at the live persons.
void BuildList(std::vector<PickItem>& list, const CPerson* x, bool (*admits)(const CPerson* c, const CPerson* x),
               int (*selected)(const CPerson* c, const CPerson* x))
{
    list.clear();
    if (x == nullptr) {
        return;
    }
    for (int id = 0; id < kOfficerCount; ++id) {
        CPerson* c = GetPerson(id);
        if (c == nullptr || !c->IsValid() || !admits(c, x)) {
            continue;
        }
        PickItem item;
        item.object = c;
        item.selected = selected(c, x);
        list.push_back(item);
    }
}

} // namespace

void CPersonEditView::BuildFatherCandidates()
{
    BuildList(
        m_picks[0], CurrentPerson(), [](const CPerson* c, const CPerson* x) { return CanBeFather(c, x); },
        [](const CPerson* c, const CPerson* x) { return c->GetId() == x->GetFatherId() ? 1 : 0; });
}

void CPersonEditView::BuildMotherCandidates()
{
    BuildList(
        m_picks[1], CurrentPerson(), [](const CPerson* c, const CPerson* x) { return CanBeMother(c, x); },
        [](const CPerson* c, const CPerson* x) { return c->GetId() == x->GetMotherId() ? 1 : 0; });
}

void CPersonEditView::BuildSpouseCandidates()
{
    // Mind the argument order: the spouse and sworn-brother rules take the edited person first,
    // the father and mother rules take the candidate first.
    BuildList(
        m_picks[2], CurrentPerson(), [](const CPerson* c, const CPerson* x) { return CanBeSpouse(x, c); },
        [](const CPerson* c, const CPerson* x) { return c->GetId() == x->GetSpouseId(0) ? 1 : 0; });
}

void CPersonEditView::BuildSwornBrotherCandidates()
{
    BuildList(
        m_picks[3], CurrentPerson(), [](const CPerson* c, const CPerson* x) { return CanBeSwornBrother(x, c); },
        [](const CPerson* c, const CPerson* x) {
            // Everyone who shares the person's group number is marked. Without the test for -1,
            // all officers who belong to no group would match one who has none either.
            return x->GetSwornBrotherId() != -1 && c->GetSwornBrotherId() == x->GetSwornBrotherId() ? 1 : 0;
        });
}

// The four lists are rebuilt together, also after one link was cleared, because a change to one
// relation may alter who is admitted for the others.
void CPersonEditView::BuildCandidates()
{
    BuildFatherCandidates();
    BuildMotherCandidates();
    BuildSpouseCandidates();
    BuildSwornBrotherCandidates();
}

// A number outside the lists falls back to list 0, here and in GetPickCount. The pointer holds
// only until the candidates are next built, and an empty list gives null.
PickItem* CPersonEditView::GetPickList(int n)
{
    std::vector<PickItem>& list = m_picks[n >= 0 && n < kPickListCount ? n : 0];
    return list.empty() ? nullptr : list.data();
}

int CPersonEditView::GetPickCount(int n) const
{
    return int(m_picks[n >= 0 && n < kPickListCount ? n : 0].size());
}

void CPersonEditView::ClearKinLink(int link)
{
    CPerson* x = CurrentPerson();
    if (x == nullptr) {
        return;
    }
    switch (link) {
    case kKinFather:
        ClearFather(x);
        break;
    case kKinMother:
        x->SetMotherId(-1);
        break;
    case kKinSpouse:
        // The partner comes first and the edited person second, as with SetCompatibilityReference,
        // whereas SetSwornBrother takes the edited person first.
        SetSpouse(nullptr, x);
        break;
    case kKinSworn:
        SetSwornBrother(x, nullptr);
        break;
    case kKinCompatibility:
        SetCompatibilityReference(nullptr, x);
        break;
    case kKinLiked:
    case kKinDisliked:
        // The page shows slot 0 only, but clearing empties all five slots.
        for (int s = 0; s < 5; ++s) {
            link == kKinLiked ? x->SetLikedId(s, -1) : x->SetDislikedId(s, -1);
        }
        break;
    default:
        return;
    }
    // Relies on father, mother, spouse and sworn brother having the lowest link numbers: these are
    // the links with candidate lists. The others leave the lists as they are.
    if (link <= kKinSworn) {
        BuildCandidates();
    }
    Refresh();
}

void CPersonEditView::ChangeTroopType()
{
    CPerson* x = CurrentPerson();
    if (x == nullptr) {
        return;
    }
    int chosen = m_troopRadio.m_selectedIndex;
    const int stored = x->GetHeikaIndex();
    const CTactics* tactic = GetTacticsTable()->GetTactics(x->GetTacticsIndex());
    // The question comes up only when the type really changes and the present tactic cannot be
    // used by the new one. Yes replaces the tactic with tactic 0; no sets the radio back, and the
    // stored type stays.
    if (chosen != stored && tactic != nullptr && !TacticSuits(tactic, chosen)) {
        const CTactics* first = GetTacticsTable()->GetTactics(0);
        if (AskEditQuestion(5202, tactic->GetName(), first != nullptr ? first->GetName() : "") != 0) {
            SetPersonTactic(x, first != nullptr ? first->GetIndexByte() : 0);
        } else {
            m_troopRadio.Select(stored);
            chosen = stored;
        }
    }
    // A negative choice means that no option is selected; the stored type is then left alone.
    if (chosen >= 0) {
        x->SetHeikaIndex(std::clamp(chosen, 0, 4));
    }
    Refresh();
}

void CPersonEditView::AutoSet()
{
    AutoSetOfficer(CurrentPerson());
    Refresh();
}

// True for clicks the page must resolve by position: id 0, or an id from m_idBase up to just
// before kEditTabFirst. From kEditTabFirst on, ids name real controls and OnEvent handles them by
// their offset.
bool CPersonEditView::TookClick(int32_t id) const
{
    // The page's own id and the small ids of its labels, markers and age view name no control.
    return id == 0 || (id >= m_idBase && id < m_idBase + kEditTabFirst);
}

// Reading the id uses it up: a second call gives -1 until another click has been noted, so the
// host acts on each click once.
int32_t CPersonEditView::TakeLastClickedId()
{
    const int32_t id = m_lastClicked;
    m_lastClicked = -1;
    return id;
}

void CPersonEditView::HitTestClick(const FieldPoint& point)
{
    // A tap that meets nothing, or something handled right here, must not leave an older id for
    // the host to act on.
    m_lastClicked = -1;
    if (!m_built) {
        return;
    }
    auto enabledAt = [&](const CView& view) {
        return view.IsVisible() && (view.m_flags & ViewFlags::kEnabled) != 0 && view.ContainsPoint(point) != 0;
    };
    for (int t = 0; t < kTabCount; ++t) {
        if (enabledAt(m_tabs[t])) {
            m_tabGroup.ClearSelection();
            m_tabGroup.Select(&m_tabs[t], 0);
            SelectTab(t);
            return;
        }
    }
    // The tabs are tested before this, so another tab can be chosen in mid-slide; the controls
    // beneath the moving picture cannot be used until it ends.
    if (IsSliding()) {
        return;
    }
    if (m_tab == 0) {
        for (CIMEInput& field : m_fields) {
            if (field.IsVisible() && field.ContainsPoint(point) != 0) {
                field.SetFocus();
                return;
            }
        }
        // The automatic setting is carried out here. The other buttons of this tab only leave
        // their id in m_lastClicked, since their work lies with the host.
        if (enabledAt(m_basicButtons[0])) {
            KillTextFocus();
            AutoSet();
            return;
        }
        if (m_troopRadio.IsVisible() && m_troopRadio.ContainsPoint(point) != 0) {
            // The radio's own choice at the tap's point, not at the cursor, which a pen may not move.
            const int option = m_troopRadio.HitTestOption(point);
            if (option >= 0) {
                m_troopRadio.Select(option);
            }
            ChangeTroopType();
            return;
        }
        for (const CQorvuStrButton& button : m_basicButtons) {
            if (enabledAt(button)) {
                m_lastClicked = button.m_id;
                return;
            }
        }
    } else if (m_tab == 2 && m_biography.m_buffer != nullptr && m_biography.IsVisible() &&
               m_biography.ContainsPoint(point) != 0) {
        m_biography.SetFocus();
    }
}

void CPersonEditView::OnEvent(ViewEvent& event)
{
    if (event.code == kEventClick && TookClick(event.id)) {
        // A pen or touch tap that no control took: the page finds what lies under it.
        HitTestClick(FieldPoint{event.x, event.y});
    } else if (event.code == kEventClick) {
        // Noted for every control, including those handled below, so the host has to expect ids of
        // clicks that have already been acted on.
        m_lastClicked = event.id;
        const int offset = event.id - m_idBase;
        if (offset >= kEditTabFirst && offset < kEditTabFirst + kTabCount) {
            SelectTab(offset - kEditTabFirst);
        } else if (offset >= kEditFieldFirst && offset < kEditFieldFirst + kFieldCount) {
            m_fields[offset - kEditFieldFirst].SetFocus();
        } else if (offset == kEditBiography && m_biography.m_buffer != nullptr) {
            m_biography.SetFocus();
        } else if (offset == kEditAutoSet) {
            KillTextFocus();
            AutoSet();
        } else if (offset == kEditTroopRadio) {
            ChangeTroopType();
        } else if (offset > kEditKinFirst - 1 && offset < kEditKinFirst + 2 * kEditKinLinkCount &&
                   (offset - kEditKinFirst) % 2 == 1) {
            // Only odd offsets get here: kEditKinFirst + 5 gives 5 / 2 = 2, the spouse. Even
            // offsets are the choice buttons, whose pickers are left to the host.
            ClearKinLink((offset - kEditKinFirst) / 2);
        }
    }
    UpdateFocusCaret();
    // The event goes on to the host dialog by the view tree's own passing.
}

// ---- The face page --------------------------------------------------------------------------------

namespace {

// A series fills its groups from its ranges in the order they are listed. A range of {-1, -2} is
// empty because its first number exceeds its last, so the loop never runs.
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

// Two rows of five on a page: slot 7 is column 2, row 1, at x = 320 + 2 * 136 = 592 and y = 240.
// The 50 left between the rows hold the names.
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
                // Faces the target may not use are passed over without taking a slot, so the rest
                // close up and a face's place depends on m_target. The first half of the test
                // stops a series from running into the next one's groups.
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
    // A group has as many pages as a page has slots, which is why one constant bounds both loops.
    // A page with at least one face gets 1 and becomes selectable.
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
        // Empty slots hold -1 as well, so without the second test a preview of -1 would match the
        // first of them. A face that is not in the table leaves group 0, page 0.
        if (m_faces[i] == m_preview && m_preview >= 0) {
            m_group = i / kSlotsPerGroup;
            m_page = (i % kSlotsPerGroup) / kSlotsPerPage;
            break;
        }
    }
    UpdatePageFlags();
}

// Depends on the group and page on show. An invalid slot gives -1, just like an empty one, so
// callers need only the one test.
int CFaceEditView::GetSlotFace(int k) const
{
    if (k < 0 || k >= kSlotsPerPage) {
        return -1;
    }
    return m_faces[m_group * kSlotsPerGroup + m_page * kSlotsPerPage + k];
}

// Locate must come before Refresh: it sets the group, page and page flags that Refresh draws from.
void CFaceEditView::ResetToTarget()
{
    m_preview = m_target != nullptr ? m_target->GetFaceId() : 0;
    Locate();
    Refresh();
}

void CFaceEditView::Apply()
{
    if (m_target != nullptr) {
        // Writes into the officer at once; a preview without a face is stored as face 0.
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
        // Two rows under the group button, clear of the frame's buttons at the foot of the screen.
        MakeEditButton(m_pages[p], allocator, idBase + kFacePageFirst + p, top, this,
                       Rect{40 + (p % 5) * 48, 416 + (p / 5) * 46, 44, 40}, caption);
    }
    MakeEditButton(m_groupButton, allocator, idBase + kFaceGroupButton, top, this, Rect{40, 360, 240, 44}, "");
    // The table is made for the target set at this moment, so m_target should be in place before
    // Create. Nothing is drawn yet; ResetToTarget or Refresh does that.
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
    // An empty slot counts as ready. For a face still loading, the plain background is painted
    // now, and m_slotPending makes Animate draw the slot again once the picture is there.
    const bool ready = face < 0 || IsFaceReady(face, 1);
    m_slotPending[k] = ready ? 0 : 1;
    for (int i = 0; i < CQorvuButton::kStateCount; ++i) {
        // Every state has its own surfaces, so the background and face are painted into all of
        // them; otherwise the face would vanish when the button changes its state. The officer's
        // present face gets a background colour of its own.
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
            // Ids 900 to 999 are left out: at 900 the search jumps to 1000 and goes on to 1399.
            // The first valid person with the face gives the name, and an empty slot is not
            // searched for at all.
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
    // A picture arriving for a face that is no longer the preview is not drawn.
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
        // The flags must fit the current group: whoever changes m_group has to call
        // UpdatePageFlags before Refresh, as Locate and the group choice do.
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
            // A click stores the face in the officer straight away and marks the page as changed;
            // a click on an empty slot does nothing.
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
                // Only groups with at least one face are offered, so list positions differ from
                // group numbers and groups[] maps them back. If just groups 0 and 4 have faces,
                // choosing position 1 gives group 4.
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
            // A result outside the list keeps the former group, though the page still returns to
            // the first one below.
            if (chosen >= 0 && chosen < n) {
                m_group = groups[chosen];
            }
            UpdatePageFlags();
            m_page = 0;
            Refresh();
        }
    } else if (event.code == kEventMouseEnter && onSlot) {
        // Pointing at a slot changes only the preview, not the officer. On leaving, the face is
        // read from the officer again, so one that was just clicked stays on show because Apply
        // has stored it.
        m_preview = GetSlotFace(offset - kFaceSlotFirst);
        DrawPreview();
    } else if (event.code == kEventMouseLeave && onSlot) {
        m_preview = m_target != nullptr ? m_target->GetFaceId() : 0;
        DrawPreview();
    }
    // The event goes on to the host dialog by the view tree's own passing.
}
