/*
 * Runs the modal dialog that posts an officer to a facility with a recruiting or searching policy,
 * then carries out the confirmed order. RunZinzai has Init load the candidates and the present
 * posting into m_order; clicks and picks edit that order, and UpdateControls redraws the controls
 * from it. EndOk asks the remaining questions, and after a confirmed close IssueZinzai changes the
 * posting and makes the action record. Both pick flows share static arrays, and the prospect shown
 * in the target list depends on a global list context that must follow the chosen officer.
 */
#include "strategy/commands/zinzai_dialog.h"

#include <algorithm>
#include <memory>
#include <string>

#include "blit/surface.h"
#include "info/list_context.h"
#include "info/person_marks.h"
#include "ovgl/system.h"
#include "platform/err_log_file.h"
#include "platform/ring_string_buffer.h"
#include "strategy/commands/command_exec.h"
#include "strategy/commands/command_messages.h"
#include "strategy/commands/command_picks.h"
#include "strategy/commands/facility_commands.h"
#include "strategy/commands/facility_orders.h"
#include "strategy/commands/scheme_action.h"
#include "strategy/commands/seizou_dialog.h"
#include "ui/draw/button_images.h"
#include "ui/draw/draw_utils.h"
#include "ui/image/image_set_cache.h"
#include "ui/sprite/sprite_manager.h"
#include "ui/text/text_area.h"
#include "ui/widget/dialog_controls.h"
#include "ui/widget/marker_view.h"
#include "ui/widget/message_window.h"
#include "ui/widget/param_view.h"
#include "ui/widget/str_button.h"
#include "world/action_unit.h"
#include "world/city.h"
#include "world/house.h"
#include "world/person.h"
#include "world/rules/recruitment.h"
#include "world/skill_ids.h"
#include "world/value_text.h"

namespace {

constexpr int kMessageNoChange = 5008;
constexpr int kMessageNobody = 10398;
constexpr int kMessageNoPolicy = 10399;
constexpr int kMessageOutOfReach = 10400;
constexpr int kMessageNoOfficer = 10401;
constexpr int kMessageLongWork = 10456;
// The posting report's wording by policy: search, free recruitment (wide with skill 6), a
// designated person.
constexpr int kReportSearch = 10;
constexpr int kReportFree = 11;
constexpr int kReportFreeWide = 12;
constexpr int kReportDesignated = 13;

const char* const kCaptions[3] = {"任意登用", "武将登用", "探索"};
constexpr int kModeGroups[3] = {374, 386, 398};
constexpr int kPolicyMarkerImage = 1004;
constexpr int kSelectButtonImages = 832; // the standard pick-from-a-list button
constexpr int kHelpTopic = 336;
// The posting card's plate (image set 65) and the facility kinds' marks (set 97).
constexpr int kCardFrameSet = 65;
constexpr int kCardFrameFirst = 699;
constexpr int kCardFrameLast = 707;
constexpr int kKindMarkSet = 97;

// The chosen policy's button carries the marker, left of its caption (the short "探索" further in).
void ShowPolicyMarker(CQorvuMarkerNarButton* button, bool chosen, bool shortCaption)
{
    Rect source{};
    CQorvuSurface* marker = chosen ? FindImageRect(kPolicyMarkerImage, &source) : nullptr;
    if (chosen && marker == nullptr) {
        return; // no picture: the caption alone
    }
    // The surface pointer tells whether the marker is already as wanted, null standing for none,
    // so an unchanged button is not redrawn.
    if (marker == button->m_marker) {
        return;
    }
    const Rect at{shortCaption ? 40 : 20, 8, 20, 20};
    button->SetMarker(&source, &at, marker);
    button->Refresh();
}
const char* const kNarrations[3] = {" 登用を優先し、探索も行う", " 指定武将の登用を優先し、探索も行う",
                                    " 探索を優先し、登用も行う"};

// Parallel arrays handed to the pick list; PickOfficer and PickTarget both refill them from index
// 0. Entry i must stand for the same person as entry i of the id list, because the pick returns an
// index and not a person id.
CObject* s_pickObjects[CHaizokuZinzaiCmdDialog::kCandidateCap];
int32_t s_pickEnabled[CHaizokuZinzaiCmdDialog::kCandidateCap];
int32_t s_pickSelected[CHaizokuZinzaiCmdDialog::kCandidateCap];

bool HasConnections(int person)
{
    const CPerson* p = GetPerson(person);
    return p != nullptr && p->HasSkill(kSkillConnections);
}

CActionUnit* CreateTalentRecord(int type, int officer, int target, int house)
{
    const CPerson* person = GetPerson(officer);
    // A record is taken only for a known officer, so a bad id does not use one up. Null means no
    // such officer or no free record.
    CActionUnit* record = person != nullptr ? TakeFreeActionUnit() : nullptr;
    if (record == nullptr) {
        return nullptr;
    }
    const int members[5] = {officer, -1, -1, -1, -1};
    record->FillWithFacility(type, members, person->GetDistrictIndex(), person->GetCityIndex(), target, 0, false, 0, 0,
                             0, false, house, 0, -1);
    record->SetTarget(target);
    return record;
}

} // namespace

int CheckZinzaiAvailable(int city)
{
    int count = 0;
    CollectCityAvailablePersons(city, nullptr, &count, 0, 0);
    return count > 0 ? 1 : 0;
}

// Releases the old posting and sets the new one through IssueHaizoku, then adds the talent record
// that gives the office its work. With no officer or no policy it stops after the first step,
// which is how an office is vacated.
void IssueZinzai(const ZinzaiOrder& order)
{
    const CHouse* house = GetHouse(order.house);
    if (house == nullptr) {
        return;
    }
    // The posting's release steps: a talent office gets no record from the plain posting.
    HaizokuOrder release;
    release.house = order.house;
    release.officer = order.officer;
    release.notify = order.notify;
    IssueHaizoku(release);
    if (GetPerson(order.officer) == nullptr || order.mode < kZinzaiFree || order.mode > kZinzaiSearch) {
        return;
    }
    // Only a designated order carries a person; the other policies pass -1 even if the order still
    // holds a target.
    const int target = order.mode == kZinzaiDesignated ? order.target : -1;
    if (TellsPlayerOfPosting(order.house, order.notify)) {
        const int code = order.mode == kZinzaiSearch       ? kReportSearch
                         : order.mode == kZinzaiDesignated ? kReportDesignated
                         : HasConnections(order.officer)   ? kReportFreeWide
                                                           : kReportFree;
        ShowAssignmentReport(order.officer, target, code, "");
    }
    CActionUnit* record = CreateTalentRecord(order.mode == kZinzaiSearch ? kActionTansaku : kActionRecruit,
                                             order.officer, target, order.house);
    if (record != nullptr && order.mode == kZinzaiDesignated) {
        int score = 0;
        // Only the score is used, not the return value. The flag marks a designated person whom
        // this officer has no prospect of winning at the time of the order.
        CheckRecruitSuccess(target, order.officer, &score, house->GetDesignIndex(), 0);
        record->SetSecondFlag(score <= 0);
    }
}

// Turns a score into a label in steps of ten. The doubled percent signs are there because the
// labels are written as format strings, so code that shows one as plain text has to halve them, as
// UpdateControls does.
const char* RecruitLikelihoodLabel(int score, bool officerChosen)
{
    if (!officerChosen) {
        return "（見込－%%）";
    }
    if (score <= 0) {
        return "（見込 0%%）";
    }
    if (score < 10) {
        return "（見込10%%未満）";
    }
    static const char* const kTens[9] = {"（見込10%%以上）", "（見込20%%以上）", "（見込30%%以上）",
                                         "（見込40%%以上）", "（見込50%%以上）", "（見込60%%以上）",
                                         "（見込70%%以上）", "（見込80%%以上）", "（見込90%%以上）"};
    // A score of 47 gives 4 and so index 3, the label for 40 and above. A score of 100 gives 10,
    // is cut to 9 and takes the last label. Scores below 10 have returned already, so the index
    // cannot fall below 0.
    return kTens[std::min(score / 10, 9) - 1];
}

CHaizokuZinzaiCmdDialog::~CHaizokuZinzaiCmdDialog()
{
    // DetachSprites and RunZinzai call DestroyButtons too, so it must cope with controls that are
    // already gone.
    CHaizokuZinzaiCmdDialog::DestroyButtons();
    SetRecruitListContext(-1, -1); // the prospect column is empty outside this dialog
}

// Starts a fresh order for the facility, collects and sorts the candidates, and reads the present
// posting back into the order so that the dialog opens on the current state. An unknown facility
// leaves the candidate list empty.
void CHaizokuZinzaiCmdDialog::Init(int slot)
{
    m_slot = slot;
    m_order = ZinzaiOrder{};
    m_order.house = slot;
    m_candidateCount = 0;
    const CHouse* house = GetHouse(slot);
    if (house == nullptr) {
        return;
    }
    m_posted = house->GetPostedPerson() != nullptr ? house->GetPostedPersonId() : -1;
    m_postedRecord = m_posted != -1 ? house->GetPostedActionUnit() : nullptr;
    // One place is kept free because the posted officer may be added below when the collection of
    // available officers does not contain him.
    m_candidateCount = CollectCityAvailablePersonsUpTo(house->GetCityIndex(), m_candidates, kCandidateCap - 1, 0, 0);
    m_candidateCount = std::max(m_candidateCount, 0);
    if (m_posted != -1 &&
        std::find(m_candidates, m_candidates + m_candidateCount, m_posted) == m_candidates + m_candidateCount) {
        m_candidates[m_candidateCount++] = m_posted;
    }
    const CHouseDesign* design = house->GetDesign();
    // Without a design the sort falls back to ability kind 3.
    SortHaizokuCandidates(m_posted, m_candidates, design != nullptr ? design->GetAbilityKind() : 3, m_candidateCount,
                          design);
    // The current posting is the starting choice.
    m_order.officer = m_posted;
    // The policy is read back from the posted officer's record. A recruiting record whose target
    // is a known person means designated, and one without such a target means free. Any other
    // record, or none, leaves the policy unset, and CanConfirm then waits until the player chooses
    // one.
    m_order.mode = kZinzaiNone;
    if (m_postedRecord != nullptr) {
        if (m_postedRecord->GetType() == kActionTansaku) {
            m_order.mode = kZinzaiSearch;
        } else if (m_postedRecord->GetType() == kActionRecruit) {
            const int target = m_postedRecord->GetTarget();
            m_order.mode = GetPerson(target) != nullptr ? kZinzaiDesignated : kZinzaiFree;
            m_order.target = GetPerson(target) != nullptr ? target : -1;
        }
    }
}

int CHaizokuZinzaiCmdDialog::GetOrder(ZinzaiOrder* destination) const
{
    if (destination != nullptr) {
        *destination = m_order;
    }
    return 1;
}

// Lists whom this facility may recruit. Callers pass the chosen officer's connections skill as
// wide, so the list can change with the officer and has to be collected again after each change.
// They also cap the returned number at their buffer size before reading.
int CHaizokuZinzaiCmdDialog::CollectTargets(int* out, bool wide) const
{
    const CHouse* house = GetHouse(m_slot);
    if (house == nullptr || out == nullptr) {
        return 0;
    }
    return CollectRecruitCandidates(house->GetCityIndex(), out, house->GetForceIndex(), wide ? 1 : 0, 0);
}

void CHaizokuZinzaiCmdDialog::SetMode(int mode)
{
    // The designated policy is refused here: it is set only together with a target, so a
    // designated order is never left without a person. Other values change nothing.
    if (mode == kZinzaiFree || mode == kZinzaiSearch) {
        m_order.mode = mode;
        m_order.target = -1;
    }
}

void CHaizokuZinzaiCmdDialog::ChooseOfficer(int person)
{
    // A person outside the candidate list clears the choice instead of keeping the previous
    // officer.
    m_order.officer =
        std::find(m_candidates, m_candidates + m_candidateCount, person) != m_candidates + m_candidateCount ? person
                                                                                                            : -1;
}

void CHaizokuZinzaiCmdDialog::ChooseTarget(int person)
{
    static int ids[kCandidateCap];
    const int count = std::min(CollectTargets(ids, HasConnections(m_order.officer)), int(kCandidateCap));
    // Unlike the officer's choice, an unlisted target is ignored and the order stays as it was.
    if (std::find(ids, ids + count, person) != ids + count) {
        m_order.target = person;
        m_order.mode = kZinzaiDesignated;
    }
}

// Tells whether the order equals what the posted officer is already doing. If he recruits person
// 30, a designated order for 30 changes nothing, while one for 31, a free policy or a search does.
// Without a record there is nothing to compare, so every order counts as a change.
bool CHaizokuZinzaiCmdDialog::ChangesNothing() const
{
    if (m_postedRecord == nullptr || m_order.officer != m_posted) {
        return false;
    }
    const int type = m_postedRecord->GetType();
    const int target = m_postedRecord->GetTarget();
    switch (m_order.mode) {
    case kZinzaiFree:
        return type == kActionRecruit && GetPerson(target) == nullptr;
    case kZinzaiDesignated:
        return type == kActionRecruit && target == m_order.target;
    case kZinzaiSearch:
        return type == kActionTansaku;
    default:
        return false;
    }
}

// No officer is acceptable as long as someone is posted, since that order vacates the office. A
// policy has to be set in either case.
bool CHaizokuZinzaiCmdDialog::CanConfirm() const
{
    if (m_order.officer == -1 && m_posted == -1) {
        return false;
    }
    return m_order.mode != kZinzaiNone && !ChangesNothing();
}

int CHaizokuZinzaiCmdDialog::GetSkillMarkerStyle(int person, int skill)
{
    const CPerson* p = GetPerson(person);
    return p != nullptr && p->HasSkill(skill) ? kMarkerWithSkill : kMarkerWithoutSkill;
}

void CHaizokuZinzaiCmdDialog::Open()
{
    // The steps depend on each other: the buttons and the card are built inside m_contentView and
    // are skipped without it, and UpdateControls can fill only controls that exist.
    BuildFrame();
    CreateButtons();
    CreatePostingCard();
    CStrategyBaseCmdDialog2::Open();
    UpdateControls();
}

void CHaizokuZinzaiCmdDialog::CreatePostingCard()
{
    const CPerson* posted = GetPerson(m_posted);
    const CHouse* house = GetHouse(m_slot);
    // The card exists only for a posted officer, and a surface already present means it has been
    // drawn. It shows the posting as it was at Init and does not follow later picks.
    if (m_contentView == nullptr || posted == nullptr || m_card.GetOwnSurface() != nullptr) {
        return;
    }
    ovgl::IMemoryAllocator* allocator = m_setup.allocator;
    const uint32_t priority = m_setup.priority + 4;
    if (m_card.Create(allocator, FieldPoint{kCardRect.x, kCardRect.y}, priority, Size{kCardRect.w, kCardRect.h},
                      m_contentView, 1) != 0) {
        CQorvuSurface* surface = m_card.GetOwnSurface();
        // The image sets are held only while drawing, since the pixels are then on the card's own
        // surface. Each hold with 1 needs its release with 0.
        HoldImageSet(kCardFrameSet, 1);
        DrawImageFrame(kCardFrameFirst, kCardFrameLast, &surface, Rect{0, 0, kCardRect.w, kCardRect.h}, 1, allocator,
                       BlitOp::Blend);
        HoldImageSet(kCardFrameSet, 0);
        CopyFaceIntoRect(posted->GetFaceId(), allocator, surface, 1, Rect{6, 6, 82, kCardRect.h - 12});
        const int kind = house != nullptr ? house->GetKind() : -1;
        // Only kinds 0 to 7 have a mark; an unknown facility gives -1 and the card goes without.
        if (kind >= 0 && kind < 8) {
            HoldImageSet(kKindMarkSet, 1);
            BlitImageToRect(Rect{96, 36, 44, 22}, kKindMarks + kind, surface, BlitOp::Blend, BlitFilter::None);
            HoldImageSet(kKindMarkSet, 0);
        }
        const CHouseDesign* design = house != nullptr ? house->GetDesign() : nullptr;
        const int ability = design != nullptr ? design->GetAbilityKind() : -1;
        CTextArea area(surface);
        DrawTextAt(&area, 96, 10, posted->GetFullName());
        if (ability >= 0) {
            DrawTextAt(&area, 96, 70,
                       FormatScratchString(GetScratchRing(), "%s%4d", GetParamNameText(ability),
                                           RateOfficerAtOwnFacility(posted->GetId())));
        }
        AddSpriteToTopScreen(&m_card);
    }
    if (m_postedLabel.Create(allocator, FieldPoint{90, 202}, priority, Size{60, 20}, m_contentView) != 0) {
        SpriteTextSpec spec;
        spec.text = "現配属";
        spec.alignment = 2;
        DrawSpriteTextInRect(&m_postedLabel, spec, Rect{0, 0, 60, 20});
        AddSpriteToTopScreen(&m_postedLabel);
    }
    static const char* const kMarkerTexts[2] = {"収集", "人脈"};
    for (int m = 0; m < 2; ++m) {
        CMarkerView* marker = MakeView<CMarkerView>(allocator);
        m_skillMarkers[m] = marker;
        if (marker == nullptr) {
            continue;
        }
        // The markers stand to the right of the card, 36 apart, and show the skills of the posted
        // officer, not of the one chosen in the dialog.
        marker->Create(Rect{kCardRect.x + kCardRect.w + 8, kCardRect.y + 8 + 36 * m, 64, 28}, allocator,
                       m_setup.idBase + 0x210 + m, priority, GetSkillMarkerStyle(m_posted, kMarkerSkills[m]),
                       m_contentView);
        marker->SetText(kMarkerTexts[m]);
        marker->SetBalloonSkill(kMarkerSkills[m]);
        marker->m_parent = nullptr;
        m_contentView->AddChild(marker);
    }
}

void CHaizokuZinzaiCmdDialog::DestroyPostingCard()
{
    for (CMarkerView*& marker : m_skillMarkers) {
        FreeChild(m_contentView, marker, m_setup.allocator);
    }
    m_postedLabel.Release();
    m_card.Release();
}

void CHaizokuZinzaiCmdDialog::CreateButtons()
{
    CStrategyBaseCmdDialog2::CreateButtons();
    // An existing select button means the controls are already built, so a second call does not
    // create them twice.
    if (m_contentView == nullptr || m_selectButton != nullptr) {
        return;
    }
    ovgl::IMemoryAllocator* allocator = m_setup.allocator;
    const uint32_t priority = m_setup.priority + 4;
    const CHeldButtonImageSets held;
    // The policies' choice pictures live in sets 10 to 21.
    HoldImageSets10To21(1);
    for (int m = 0; m < 3; ++m) {
        CQorvuMarkerNarButton* button = MakeView<CQorvuMarkerNarButton>(allocator);
        m_modeButtons[m] = button;
        if (button == nullptr) {
            continue;
        }
        const Rect rect{49 + m * 180, 315, 180, 36};
        // The id offset equals the policy number, which OnEvent relies on when it subtracts
        // kFirstModeId. The three buttons stand side by side at x 49, 229 and 409.
        button->Create(allocator, kFirstModeId + m, priority, m_contentView, rect);
        ApplyStrButtonImageSet(kModeGroups[m], button);
        const Rect whole{0, 0, rect.w, rect.h};
        button->SetText(kCaptions[m], &whole, 2);
        button->SetNarration(kNarrations[m]);
        button->Refresh();
        button->m_parent = nullptr;
        m_contentView->AddChild(button);
    }
    HoldImageSets10To21(0);
    m_selectButton =
        MakePictureButton(allocator, kSelectId, priority, m_contentView, Rect{390, 35, 64, 36}, kSelectButtonImages);
    // Returns null when no view could be made, so users of the stored pointers have to test them.
    // The style depends on whether there is a label, which is why the note passes an empty one.
    auto add = [&](const Rect& rect, int32_t id, const char* label) {
        CParamView2* view = MakeView<CParamView2>(allocator);
        if (view != nullptr) {
            view->Create(rect, allocator, m_setup.idBase + id, priority,
                         ViewStyleForWidth(rect.w, label != nullptr && label[0] != '\0'), m_contentView);
            view->SetLabelText(label);
            view->m_parent = nullptr;
            m_contentView->AddChild(view);
        }
        return view;
    };
    m_officerView = add(Rect{24, 35, 360, 36}, 0x200, "配属武将");
    m_policyView = add(Rect{24, 279, 790, 36}, 0x201, "方針");
    m_note = add(Rect{24, 236, 940, 36}, 0x202, "");
    if (m_note != nullptr) {
        m_note->SetValueText("※【収集】名品を発見できる  【人脈】隣接都市の在野・捕虜を勧誘できる");
    }
}

void CHaizokuZinzaiCmdDialog::DestroyButtons()
{
    // The children are released while m_contentView is still there to be told of it; the base
    // class therefore comes last.
    DestroyPostingCard();
    for (CQorvuMarkerNarButton*& button : m_modeButtons) {
        FreeChild(m_contentView, button, m_setup.allocator);
    }
    FreeChild(m_contentView, m_selectButton, m_setup.allocator);
    FreeChild(m_contentView, m_officerView, m_setup.allocator);
    FreeChild(m_contentView, m_policyView, m_setup.allocator);
    FreeChild(m_contentView, m_note, m_setup.allocator);
    CStrategyBaseCmdDialog2::DestroyButtons();
}

int CHaizokuZinzaiCmdDialog::AttachSprites()
{
    ReinsertChild(m_contentView);
    return CStrategyBaseCmdDialog2::AttachSprites();
}

int CHaizokuZinzaiCmdDialog::DetachSprites()
{
    DestroyButtons();
    return CStrategyBaseCmdDialog2::DetachSprites();
}

void CHaizokuZinzaiCmdDialog::SetVisible(int flag)
{
    CStrategyBaseCmdDialog2::SetVisible(flag);
    // Card and label are sprites on the top screen, not children of the content view, so they are
    // switched here one by one.
    m_card.SetVisible(flag);
    m_postedLabel.SetVisible(flag);
    for (CMarkerView* marker : m_skillMarkers) {
        if (marker != nullptr) {
            marker->SetVisible(flag != 0 && GetPerson(m_posted) != nullptr ? 1 : 0);
        }
    }
}

// Brings the controls in line with m_order and must run after each change to it. It can also alter
// the order itself: a designated policy falls back to free when the chosen officer has nobody to
// recruit.
void CHaizokuZinzaiCmdDialog::UpdateControls()
{
    // The target list's prospect column reads the chosen officer at this facility's design.
    const CHouse* slotHouse = GetHouse(m_slot);
    SetRecruitListContext(m_order.officer, slotHouse != nullptr ? slotHouse->GetDesignIndex() : -1);
    static int ids[kCandidateCap];
    const bool anyTarget = CollectTargets(ids, HasConnections(m_order.officer)) > 0;
    if (!anyTarget && m_order.mode == kZinzaiDesignated) {
        m_order.mode = kZinzaiFree;
        m_order.target = -1;
    }
    for (int m = 0; m < 3; ++m) {
        if (CQorvuMarkerNarButton* button = m_modeButtons[m]; button != nullptr) {
            button->SetEnabled(m != kZinzaiDesignated || anyTarget ? 1 : 0);
            ShowPolicyMarker(button, m == m_order.mode, m == kZinzaiSearch);
        }
    }
    const CPerson* officer = GetPerson(m_order.officer);
    if (m_officerView != nullptr) {
        m_officerView->SetValueText(officer != nullptr
                                        ? FormatScratchString(GetScratchRing(), "%s%s", officer->GetFullName(),
                                                              m_order.officer == m_posted ? "（現配属）" : "")
                                        : "");
    }
    if (m_policyView != nullptr) {
        const char* caption = m_order.mode >= 0 && m_order.mode < 3 ? kCaptions[m_order.mode] : "";
        // The designated policy gets no fixed text here, because the line is built below from the
        // target's name and prospect.
        const char* detail =
            m_order.mode == kZinzaiFree || m_order.mode == kZinzaiSearch ? kNarrations[m_order.mode] : "";
        if (const CPerson* target = GetPerson(m_order.target); target != nullptr) {
            int score = 0;
            const CHouse* house = GetHouse(m_slot);
            if (officer != nullptr && house != nullptr) {
                CheckRecruitSuccess(m_order.target, m_order.officer, &score, house->GetDesignIndex(), 0);
            }
            // The labels are formats: their "%%" shows as "%".
            std::string label = RecruitLikelihoodLabel(score, officer != nullptr);
            // Each doubled sign loses one character and the search goes on behind the one that
            // remains, so "0%%" becomes "0%".
            for (size_t at = label.find("%%"); at != std::string::npos; at = label.find("%%", at + 1)) {
                label.erase(at, 1);
            }
            detail = FormatScratchString(GetScratchRing(), " %s%sの登用を優先し、探索も行う", target->GetFullName(),
                                         label.c_str());
        }
        m_policyView->SetValueText(FormatScratchString(GetScratchRing(), "%s %s", caption, detail));
    }
    if (m_selectButton != nullptr) {
        m_selectButton->SetEnabled(m_candidateCount > 0 ? 1 : 0);
    }
    if (CQorvuNarButton* ok = m_buttons[kButtonFirst]; ok != nullptr) {
        // The reasons are ranked: nobody to post, then no policy, then no change. The text matters
        // only while the button is disabled, so the last one may be set even when the order can be
        // confirmed.
        const int narration = m_order.officer == -1 && m_posted == -1 ? kMessageNobody
                              : m_order.mode == kZinzaiNone           ? kMessageNoPolicy
                                                                      : kMessageNoChange;
        ok->SetEnabled(CanConfirm() ? 1 : 0);
        ok->SetDisabledNarration(MessageNarration(narration));
    }
}

void CHaizokuZinzaiCmdDialog::PickOfficer()
{
    if (m_candidateCount == 0) {
        return;
    }
    for (int i = 0; i < m_candidateCount; ++i) {
        s_pickObjects[i] = GetPerson(m_candidates[i]);
        s_pickEnabled[i] = s_pickObjects[i] != nullptr ? 1 : 0;
        s_pickSelected[i] = m_candidates[i] == m_order.officer ? 1 : 0;
    }
    SetOfficerPickPage(kOfficerPageSearch); // intelligence and the two searching skills
    const int32_t chosen = RunCommandPick(this, 0, kCommandPickOfficers, s_pickObjects, s_pickEnabled, s_pickSelected,
                                          m_candidateCount, 1);
    // An index outside the list means that nothing was picked, and the order stays. The previous
    // officer is remembered because CheckTargetReach may have to bring him back.
    if (chosen >= 0 && chosen < m_candidateCount) {
        const int previous = m_order.officer;
        ChooseOfficer(m_candidates[chosen]);
        CheckTargetReach(previous);
    }
}

void CHaizokuZinzaiCmdDialog::PickTarget()
{
    static int ids[kCandidateCap];
    const int count = std::min(CollectTargets(ids, HasConnections(m_order.officer)), int(kCandidateCap));
    if (count == 0) {
        return;
    }
    for (int i = 0; i < count; ++i) {
        s_pickObjects[i] = GetPerson(ids[i]);
        s_pickEnabled[i] = 1;
        s_pickSelected[i] = ids[i] == m_order.target ? 1 : 0;
    }
    // The marks are global and serve this list only, so they are cleared as soon as the pick
    // returns, before its result is looked at.
    MarkSoughtPersons();
    const CHouse* house = GetHouse(m_slot);
    SetRecruitListContext(m_order.officer, house != nullptr ? house->GetDesignIndex() : -1);
    SetOfficerPickPage(kOfficerPageRecruitTarget);
    const int32_t chosen =
        RunCommandPick(this, 0, kCommandPickOfficers, s_pickObjects, s_pickEnabled, s_pickSelected, count, 1);
    ClearPersonMarks();
    if (chosen >= 0 && chosen < count) {
        m_order.target = ids[chosen];
        m_order.mode = kZinzaiDesignated;
    } else if (m_order.mode != kZinzaiDesignated) {
        m_order.target = -1;
    }
}

void CHaizokuZinzaiCmdDialog::MarkSoughtPersons() const
{
    // 派遣済: a recruiter of this force is already sent for him (another facility's order).
    ClearPersonMarks();
    const CHouse* house = GetHouse(m_slot);
    if (house == nullptr) {
        return;
    }
    for (int i = 0; i < kActionUnitCount; ++i) {
        const CActionUnit* record = GetActionUnit(i);
        // This facility's own record is left out, so its present target does not appear as already
        // sought by someone else.
        if (record == nullptr || record->IsFree() || record->GetType() != kActionRecruit || record == m_postedRecord ||
            record->GetForceIndex() != house->GetForceIndex()) {
            continue;
        }
        SetPersonMark(record->GetTarget());
    }
}

// Deals with a new officer who cannot reach the designated target. An officer with the connections
// skill needs no test, and for others the target must be in the narrow list. If it is not, the
// player chooses: yes keeps the new officer and changes to the free policy without a target, no
// restores the previous officer and keeps the target.
void CHaizokuZinzaiCmdDialog::CheckTargetReach(int previousOfficer)
{
    if (GetPerson(m_order.target) == nullptr || m_order.mode != kZinzaiDesignated || HasConnections(m_order.officer)) {
        return;
    }
    static int ids[kCandidateCap];
    const int count = std::min(CollectTargets(ids, false), int(kCandidateCap));
    if (std::find(ids, ids + count, m_order.target) != ids + count) {
        return;
    }
    CCommandMessage ask(kMessageOutOfReach);
    ask.PersonId(0, m_order.officer).PersonId(1, m_order.target).Text(0, "人脈");
    if (AskYesNo(FormatScratchString(GetScratchRing(), "%s", ask.GetText())) != 0) {
        m_order.mode = kZinzaiFree;
        m_order.target = -1;
    } else {
        m_order.officer = previousOfficer;
    }
}

void CHaizokuZinzaiCmdDialog::OnEvent(ViewEvent& event)
{
    // The three policy ids and kSelectId are handled as one range, so they must stay consecutive.
    // Whatever is not a policy in that range is the select button and falls to the default case.
    if (event.code == kEventClick && event.id >= kFirstModeId && event.id <= kSelectId) {
        switch (event.id - kFirstModeId) {
        case kZinzaiFree:
        case kZinzaiSearch:
            SetMode(event.id - kFirstModeId);
            break;
        case kZinzaiDesignated:
            PickTarget();
            break;
        default:
            PickOfficer();
            break;
        }
        UpdateControls();
        return;
    }
    CStrategyBaseCmdDialog2::OnEvent(event);
}

// Asks about the consequences before closing. Any answer of no returns with the dialog still open
// and the order unchanged.
void CHaizokuZinzaiCmdDialog::EndOk()
{
    if (!CanConfirm()) {
        return;
    }
    // Only a change to another officer can interrupt work. The first question concerns the long
    // work of the officer being replaced, the second that of the new one, so both may appear.
    if (m_order.officer != -1 && m_order.officer != m_posted) {
        char text[128] = {};
        if (m_postedRecord != nullptr && IsLongWorkCommandType(m_postedRecord->GetType()) &&
            AskYesNo(MakeWorkInProgressText(m_posted, text, m_postedRecord)) == 0) {
            return;
        }
        const CActionUnit* busy = GetPerson(m_order.officer)->GetActionUnit();
        text[0] = '\0';
        if (busy != nullptr && IsLongWorkCommandType(busy->GetType()) &&
            AskYesNo(MakeWorkInProgressText(m_order.officer, text, busy)) == 0) {
            return;
        }
    }
    // A target is named but nobody is posted to recruit him, so the player has to agree to this.
    if (GetPerson(m_order.target) != nullptr && m_order.officer == -1 &&
        AskYesNo(CCommandMessage(kMessageNoOfficer).GetText()) == 0) {
        return;
    }
    // Set only once all questions are passed, so that IssueZinzai reports an order the player has
    // confirmed.
    m_order.notify = 1;
    CStrategyBaseCmdDialog2::EndOk();
}

// Returns 1 when an order was issued and 0 when the facility is unknown or the dialog was not
// confirmed.
int RunZinzai(CView* owner, ovgl::IMemoryAllocator* allocator, int slot)
{
    if (GetHouse(slot) == nullptr) {
        LogLine(FormatScratchString(GetScratchRing(), "talent search: no facility slot %d\n", slot));
        return 0;
    }
    auto dialog = std::make_unique<CHaizokuZinzaiCmdDialog>();
    DialogSetup setup;
    InitDialogSetup(&setup);
    setup.allocator = allocator != nullptr ? allocator : ovgl::GetRootAllocator();
    setup.width = 1024;
    setup.height = 386;
    setup.dialogId = 1;
    dialog->m_button1Kind = 7;
    dialog->Setup(setup);
    dialog->m_dialogOptions = CQorvuDialog::kFirstButton | CQorvuDialog::kSecondButton;
    // Must come before the modal run, because opening builds the posting card and fills the
    // controls from what Init loads.
    dialog->Init(slot);
    dialog->m_helpTopic = kHelpTopic;
    const int result = dialog->DoModalOver(owner);
    dialog->DestroyButtons();
    if (result != 1) {
        return 0;
    }
    // The order is read from the dialog object, which outlives its controls; these are already
    // released when the reports of the order appear.
    IssueZinzai(dialog->m_order);
    return 1;
}
