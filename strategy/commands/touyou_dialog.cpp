#include "strategy/commands/touyou_dialog.h"

#include <algorithm>

#include "blit/surface.h"
#include "info/person_columns.h"
#include "platform/err_log_file.h"
#include "platform/ring_string_buffer.h"
#include "platform/text_format.h"
#include "strategy/commands/command_messages.h"
#include "strategy/commands/command_picks.h"
#include "strategy/commands/search_actions.h"
#include "ui/draw/button_images.h"
#include "ui/draw/draw_utils.h"
#include "ui/image/face_cache.h"
#include "ui/sprite/sprite_manager.h"
#include "ui/text/text_utils.h"
#include "ui/view/modal_loop.h"
#include "ui/widget/dialog_controls.h"
#include "ui/widget/marker_view.h"
#include "ui/widget/message_window.h"
#include "ui/widget/param_view.h"
#include "world/city.h"
#include "world/district.h"
#include "world/force.h"
#include "world/house.h"
#include "world/list_column_def.h"
#include "world/person.h"
#include "world/person_tables.h"
#include "world/value_text.h"

namespace {

constexpr int kMessageShortOfGold = 10106;
constexpr int kMessageDecline = 10108;
constexpr int kColumnSalary = 27;
constexpr int kColumnText = 25;
constexpr int kDescriptionPanel = 10;
constexpr int kPanelColumns[CTouyouCmdDialog::kPanelCount] = {-1, 65, 59, -1, 27, 15, 16, 17, 18, 23, 25};

constexpr char kNoPlace[] = "－";

// The whole-length portrait stands at the left, rising above the dialog's top edge (it is taller
// than the dialog); the names, the figures and the marks fill the rest. It ends left of the title
// plate centred above the dialog (332 from the content's left), which it covered by 28 px.
constexpr Rect kFaceRect{-32, 426 - 512, 360, 512};
constexpr Rect kNameRects[2] = {{371, 63, 160, 22}, {551, 63, 200, 22}};
constexpr int kPanelsX = 371;
constexpr int kPanelsY = 92;
constexpr int kPanelWidth = 236;
constexpr int kPanelsPerRow = 2;
// The description's row holds two lines, so a long one wraps instead of being cut.
constexpr int kDescriptionHeight = 56;
constexpr int kMarkersY = kPanelsY + 5 * 36 + kDescriptionHeight + 4;
constexpr int kSkillStep = 63;
constexpr int kWidePanelWidth = 9 * kSkillStep + 60;
// Keeps the shown portrait in the face cache while the dialog is open.
constexpr int kFaceUseGroup = 0;
constexpr int kSkillTextColour = 8;
constexpr int kNoSkillTextColour = 9;

void CopyPlace(char (&out)[13], const char* text)
{
    CopySjisText(text != nullptr ? text : "", out, int(sizeof(out)) - 1);
}

// The looks of the interview's two buttons (0 where the button is not shown).
struct InterviewButtons {
    uint32_t shown;
    int firstKind, secondKind;
};

int RunInterview(ovgl::IMemoryAllocator* allocator, TouyouRequest* request, int dialogId, InterviewButtons buttons,
                 int noCancelQuestion, int salaryCheck, int ignoreRightClick)
{
    if (request == nullptr || GetPerson(request->person) == nullptr) {
        return 0;
    }
    auto* dialog = new CTouyouCmdDialog;
    SetUpCommandDialog(*dialog, allocator, 1024, 426, dialogId);
    dialog->m_dialogOptions = buttons.shown;
    dialog->m_button1Kind = buttons.firstKind;
    dialog->m_button2Kind = buttons.secondKind;
    dialog->m_noCancelQuestion = noCancelQuestion;
    dialog->m_salaryCheck = salaryCheck;
    dialog->m_ignoreRightClick = ignoreRightClick;
    dialog->Init(*request);
    const int result = dialog->DoModalOver(nullptr);
    dialog->GetRequest(request);
    delete dialog;
    return result;
}

} // namespace

CTouyouCmdDialog::~CTouyouCmdDialog()
{
    CTouyouCmdDialog::DestroyButtons();
}

void CTouyouCmdDialog::Init(const TouyouRequest& request)
{
    m_request = request;
    const CPerson* recruiter = GetPerson(request.recruiter);
    m_recruiterForce = recruiter != nullptr ? recruiter->GetForceIndex() : -1;
    m_recruiterCorps = recruiter != nullptr ? recruiter->GetDistrictIndex() : -1;
}

void CTouyouCmdDialog::Open()
{
    BuildFrame();
    CreateButtons();
    CStrategyBaseCmdDialog2::Open();
    Fill();
}

void CTouyouCmdDialog::CreateButtons()
{
    CStrategyBaseCmdDialog2::CreateButtons();
    if (m_contentView == nullptr || m_panels[0] != nullptr) {
        return;
    }
    for (int n = 0; n < kPanelCount; ++n) {
        // Two to a row beside the portrait; the tactic's description has its row to itself, as wide as
        // the skills below it and two lines high, so a long one is not cut.
        const bool wide = n == kDescriptionPanel;
        const Rect at{kPanelsX + (n % kPanelsPerRow) * (kPanelWidth + 8), kPanelsY + (n / kPanelsPerRow) * 36,
                      wide ? kWidePanelWidth : kPanelWidth, wide ? kDescriptionHeight : 36};
        m_panels[n] = MakePanel(*this, m_contentView, n, at, ViewStyleForWidth(at.w, true), n == 0 ? "仕官先" : "");
        if (m_panels[n] != nullptr && n > 0 && kPanelColumns[n] >= 0) {
            m_panels[n]->SetLabelFromRecord(GetPersonColumn(kPanelColumns[n]));
        }
    }
    CreateProfileViews();
}

void CTouyouCmdDialog::CreateProfileViews()
{
    for (int n = 0; n < kMarkerCount; ++n) {
        CMarkerView* marker = MakeView<CMarkerView>(m_setup.allocator);
        if (marker == nullptr) {
            continue;
        }
        const int skill = n - 2;
        const Rect rect = n < 2
                              ? Rect{kPanelsX + n * 130, kMarkersY, n == 0 ? 120 : 160, 28}
                              : Rect{kPanelsX + (skill % 10) * kSkillStep, kMarkersY + 34 + (skill / 10) * 30, 60, 28};
        const int style = n == 0 ? kHealthMarkStyle : n == 1 ? kTacticMarkStyle : kSkillMarkStyle;
        marker->Create(rect, m_setup.allocator, m_setup.idBase + 0x300 + n, m_setup.priority + 4, style, m_contentView);
        marker->m_parent = nullptr;
        m_contentView->AddChild(marker);
        if (skill >= 0) {
            marker->SetText(GetSkillNameText(skill));
            marker->SetBalloonSkill(skill);
        }
        m_markers[n] = marker;
    }
    for (int n = 0; n < 2; ++n) {
        const Rect& r = kNameRects[n];
        if (m_names[n].Create(m_setup.allocator, FieldPoint{r.x, r.y}, m_setup.priority + 4, Size{r.w, r.h},
                              m_contentView, 1) != 0) {
            AddSpriteToTopScreen(&m_names[n]);
        }
    }
    if (m_face.Create(m_setup.allocator, FieldPoint{kFaceRect.x, kFaceRect.y}, m_setup.priority + 4,
                      Size{kFaceRect.w, kFaceRect.h}, m_contentView, 1) != 0) {
        AddSpriteToTopScreen(&m_face);
    }
}

void CTouyouCmdDialog::DestroyButtons()
{
    for (CParamView2*& panel : m_panels) {
        FreeChild(m_contentView, panel, m_setup.allocator);
    }
    for (CMarkerView*& marker : m_markers) {
        FreeChild(m_contentView, marker, m_setup.allocator);
    }
    for (CImageSprite& name : m_names) {
        name.Release();
    }
    m_face.Release();
    CStrategyBaseCmdDialog2::DestroyButtons();
}

int CTouyouCmdDialog::AttachSprites()
{
    ReinsertChild(m_contentView);
    return CStrategyBaseCmdDialog2::AttachSprites();
}

int CTouyouCmdDialog::DetachSprites()
{
    DestroyButtons();
    return CStrategyBaseCmdDialog2::DetachSprites();
}

const char* CTouyouCmdDialog::GetPanelText(int panel) const
{
    const CPerson* p = GetPerson(m_request.person);
    if (p == nullptr || panel < 0 || panel >= kPanelCount) {
        return "";
    }
    switch (panel) {
    case 0: {
        const CForce* force = GetForce(m_recruiterForce);
        const CPerson* ruler = force != nullptr ? GetPerson(force->GetRulerId()) : nullptr;
        return ruler != nullptr ? ruler->GetFullName() : "";
    }
    case 2:
        return m_request.place;
    case 3:
        return m_request.secondPlace;
    case 4:
        if (m_salaryCheck != 0) {
            int salary = 0;
            p->CalcDeservedSalary(&salary, m_recruiterForce, false);
            return salary > 0 ? NumberText(salary) : "－";
        }
        break;
    default:
        break;
    }
    // The rest, view 1 (the age) among them, show their column's value; the names have sprites of
    // their own.
    const ListColumnDef* column = GetPersonColumn(panel == kDescriptionPanel ? kColumnText : kPanelColumns[panel]);
    const char* text = column != nullptr && column->getText != nullptr ? column->getText(p) : nullptr;
    return text != nullptr ? text : "";
}

void CTouyouCmdDialog::Fill()
{
    const CPerson* p = GetPerson(m_request.person);
    if (p == nullptr) {
        return;
    }
    for (int n = 0; n < kPanelCount; ++n) {
        SetPanel(m_panels[n], GetPanelText(n));
    }
    CopySjisBounded(m_nameTexts[0], sizeof(m_nameTexts[0]), GetPersonNameWithCourtesy(p->GetId()));
    CopySjisBounded(m_nameTexts[1], sizeof(m_nameTexts[1]), GetPersonReadingWithCourtesy(p->GetId()));
    for (int n = 0; n < 2; ++n) {
        if (m_names[n].GetOwnSurface() != nullptr) {
            m_names[n].GetOwnSurface()->Clear();
            SpriteTextSpec spec;
            spec.text = m_nameTexts[n];
            DrawSpriteTextInRect(&m_names[n], spec, Rect{0, 0, kNameRects[n].w, kNameRects[n].h});
        }
    }
    if (m_markers[0] != nullptr) {
        m_markers[0]->SetText(GetHealthText(p->GetHealth()));
    }
    if (m_markers[1] != nullptr) {
        const CTactics* tactic =
            GetTacticsTable() != nullptr ? GetTacticsTable()->GetTactics(p->GetTacticsIndex()) : nullptr;
        m_markers[1]->SetText(tactic != nullptr ? tactic->GetName() : "");
    }
    for (int skill = 0; skill < kMarkerCount - 2; ++skill) {
        if (CMarkerView* marker = m_markers[2 + skill]) {
            const bool has = p->HasSkill(skill);
            // A skill he lacks stays on show, greyed.
            marker->SetMarkStyle(has ? kSkillMarkStyle : kNoSkillMarkStyle);
            marker->SetTextColor(has ? kSkillTextColour : kNoSkillTextColour);
        }
    }
    if (CQorvuSurface* face = m_face.GetOwnSurface()) {
        face->Clear();
        if (p->GetFaceId() >= 0) {
            const int32_t held = p->GetFaceId();
            SetFaceUseGroup(kFaceUseGroup, &held, 1, 1);
            CQorvuSurface* sheet = nullptr;
            int32_t sheetNumber = 0;
            FaceRect place;
            // The small portrait enlarged where the data has no large one.
            const bool large =
                GetFaceImage(p->GetFaceId(), 0, GetFaceCache(), &sheet, &sheetNumber, &place) == kImageOk;
            CopyFaceIntoRect(p->GetFaceId(), m_setup.allocator, face, large ? 0 : 1,
                             Rect{0, 0, kFaceRect.w, kFaceRect.h});
        }
    }
}

void CTouyouCmdDialog::Close()
{
    if (IsOpen()) {
        SetFaceUseGroup(kFaceUseGroup, nullptr, 0, 0);
    }
    CStrategyBaseCmdDialog2::Close();
}

void CTouyouCmdDialog::OnEvent(ViewEvent& event)
{
    if (event.code == kEventRightClick && m_ignoreRightClick != 0) {
        return;
    }
    CStrategyBaseCmdDialog2::OnEvent(event);
}

void CTouyouCmdDialog::EndOk()
{
    const CPerson* p = GetPerson(m_request.person);
    const CDistrict* corps = GetDistrict(m_recruiterCorps);
    if (m_salaryCheck != 0 && p != nullptr && corps != nullptr && m_recruiterForce >= 0 &&
        corps->IsPlayerRulerDistrict()) {
        int salary = 0;
        p->CalcDeservedSalary(&salary, m_recruiterForce, false);
        const int balance = corps->GetGoldBalance();
        if (salary > 0 && balance - salary < 0 &&
            CCommandMessage(kMessageShortOfGold).Number(0, salary - balance).Ask() == 0) {
            return;
        }
    }
    CStrategyBaseCmdDialog2::EndOk();
}

void CTouyouCmdDialog::EndCancel()
{
    if (m_noCancelQuestion == 0) {
        if (m_ignoreRightClick == 0 && CCommandMessage(kMessageDecline).PersonId(0, m_request.person).Ask() == 0) {
            return;
        }
        m_request.person = -1;
    }
    CStrategyBaseCmdDialog2::EndCancel();
}

int RunRecruitOffer(ovgl::IMemoryAllocator* allocator, TouyouRequest* request)
{
    // Take on, or turn away.
    return RunInterview(allocator, request, 41, {CQorvuDialog::kFirstButton | CQorvuDialog::kSecondButton, 6, 4}, 0, 1,
                        0);
}

int RunRecruitNotice(ovgl::IMemoryAllocator* allocator, TouyouRequest* request)
{
    return RunInterview(allocator, request, 41, {CQorvuDialog::kFirstButton, 1, 0}, 1, 0, 0);
}

int RunJoinNotice(ovgl::IMemoryAllocator* allocator, TouyouRequest* request)
{
    return RunInterview(allocator, request, 41, {CQorvuDialog::kSecondButton, 0, 1}, 1, 0, 0);
}

int ShowNewOfficerDialog(int person, int city)
{
    const CPerson* p = GetPerson(person);
    if (p == nullptr) {
        LogLine("new-officer dialog: no such person");
        return 0;
    }
    TouyouRequest request;
    // He already serves: his own force is the one he joined, shown as where he took office.
    request.recruiter = person;
    request.person = person;
    request.facility = -1;
    const CCity* place = GetCity(city);
    CopyPlace(request.place, place != nullptr ? place->GetName() : kNoPlace);
    CopyPlace(request.secondPlace, kNoPlace);
    RunJoinNotice(nullptr, &request);
    return 1;
}

int RunVisitorOffer(ovgl::IMemoryAllocator* allocator, TouyouRequest* request)
{
    return RunInterview(allocator, request, 52, {CQorvuDialog::kFirstButton | CQorvuDialog::kSecondButton, 7, 8}, 0, 0,
                        1);
}

int InterviewRecruit(int kind, int recruiter, int person, int facility)
{
    TouyouRequest request;
    request.recruiter = recruiter;
    request.person = person;
    request.facility = facility;
    const CPerson* p = GetPerson(person);
    const CCity* city = p != nullptr ? GetCity(p->GetCityIndex()) : nullptr;
    CopyPlace(request.place, city != nullptr ? city->GetName() : "");
    if (kind == kInterviewNotice) {
        RunRecruitNotice(nullptr, &request);
        return 1;
    }
    return RunRecruitOffer(nullptr, &request) == 1 && request.person == person ? 1 : 0;
}

int RunCapturedRulerDialog(int captor, int captive)
{
    TouyouRequest request;
    request.recruiter = captor;
    request.person = captive;
    request.facility = -1;
    const CPerson* p = GetPerson(captive);
    const CCity* city = p != nullptr ? GetCity(p->GetCityIndex()) : nullptr;
    CopyPlace(request.place, city != nullptr ? city->GetName() : kNoPlace);
    CopyPlace(request.secondPlace, kNoPlace);
    // Spare (the first button) or execute (the second, the right mouse button asks nothing).
    RunInterview(nullptr, &request, 41, {CQorvuDialog::kFirstButton | CQorvuDialog::kSecondButton, 7, 8}, 0, 0, 1);
    return request.person == captive ? 1 : 0;
}
