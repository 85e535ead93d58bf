#include "strategy/commands/touyou_dialog.h"

#include <algorithm>

#include "info/person_columns.h"
#include "platform/err_log_file.h"
#include "platform/ring_string_buffer.h"
#include "platform/text_format.h"
#include "strategy/commands/command_messages.h"
#include "strategy/commands/command_picks.h"
#include "strategy/commands/dialog_controls.h"
#include "strategy/commands/search_actions.h"
#include "ui/view/modal_loop.h"
#include "ui/widget/message_window.h"
#include "ui/widget/param_view.h"
#include "world/city.h"
#include "world/district.h"
#include "world/force.h"
#include "world/house.h"
#include "world/person.h"

namespace {

constexpr int kMessageShortOfGold = 10106;
constexpr int kMessageDecline = 10108;
constexpr int kColumnSalary = 27;
constexpr int kColumnText = 25;
constexpr int kPanelColumns[CTouyouCmdDialog::kPanelCount] = {-1, 65, 59, -1, 27, 15, 16, 17, 18, 23, 25};

constexpr char kNoPlace[] = "－";

void CopyPlace(char (&out)[13], const char* text)
{
    CopySjisText(text != nullptr ? text : "", out, int(sizeof(out)) - 1);
}

int RunInterview(ovgl::IMemoryAllocator* allocator, TouyouRequest* request, int dialogId, uint32_t buttons,
                 int noCancelQuestion, int salaryCheck, int ignoreRightClick)
{
    if (request == nullptr || GetPerson(request->person) == nullptr) {
        return 0;
    }
    auto* dialog = new CTouyouCmdDialog;
    SetUpCommandDialog(*dialog, allocator, 1024, 426, dialogId);
    dialog->m_dialogOptions = buttons;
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
    static const char* const kLabels[kPanelCount] = {"仕官先", "", "", "", "", "", "", "", "", "", ""};
    MakePanels(*this, m_contentView, m_panels, kLabels, kPanelCount, 100);
    for (int n = 1; n < kPanelCount; ++n) {
        if (m_panels[n] != nullptr && kPanelColumns[n] >= 0) {
            m_panels[n]->SetLabelFromRecord(GetPersonColumn(kPanelColumns[n]));
        }
    }
}

void CTouyouCmdDialog::DestroyButtons()
{
    for (CParamView2*& panel : m_panels) {
        FreeChild(m_contentView, panel, m_setup.allocator);
    }
    CStrategyBaseCmdDialog2::DestroyButtons();
}

int CTouyouCmdDialog::AttachSprites()
{
    if (m_contentView != nullptr) {
        if (m_contentView->m_parent == this) {
            RemoveChild(m_contentView);
        }
        AddChild(m_contentView);
    }
    return CStrategyBaseCmdDialog2::AttachSprites();
}

int CTouyouCmdDialog::DetachSprites()
{
    DestroyButtons();
    return CStrategyBaseCmdDialog2::DetachSprites();
}

void CTouyouCmdDialog::Fill()
{
    const CPerson* p = GetPerson(m_request.person);
    if (p == nullptr) {
        return;
    }
    const CForce* force = GetForce(m_recruiterForce);
    const CPerson* ruler = force != nullptr ? GetPerson(force->GetRulerId()) : nullptr;
    SetPanel(m_panels[0], ruler != nullptr ? ruler->GetFullName() : "");
    for (int n = 1; n < kPanelCount; ++n) {
        if (m_panels[n] != nullptr && kPanelColumns[n] >= 0) {
            m_panels[n]->SetValueFormatted(GetPersonColumn(kPanelColumns[n]), p);
        }
    }
    SetPanel(m_panels[1], FormatScratchString(GetScratchRing(), "%s", p->GetFullName()));
    SetPanel(m_panels[2], m_request.place);
    SetPanel(m_panels[3], m_request.secondPlace);
    if (m_salaryCheck != 0) {
        int salary = 0;
        p->CalcDeservedSalary(&salary, m_recruiterForce, false);
        SetPanel(m_panels[4], salary > 0 ? NumberText(salary) : "－");
    }
    if (m_panels[10] != nullptr) {
        m_panels[10]->SetValueFormatted(GetPersonColumn(kColumnText), p);
    }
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
    return RunInterview(allocator, request, 41, CQorvuDialog::kFirstButton | CQorvuDialog::kSecondButton, 0, 1, 0);
}

int RunRecruitNotice(ovgl::IMemoryAllocator* allocator, TouyouRequest* request)
{
    return RunInterview(allocator, request, 41, CQorvuDialog::kFirstButton, 1, 0, 0);
}

int RunJoinNotice(ovgl::IMemoryAllocator* allocator, TouyouRequest* request)
{
    return RunInterview(allocator, request, 41, CQorvuDialog::kSecondButton, 1, 0, 0);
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
    return RunInterview(allocator, request, 52, CQorvuDialog::kFirstButton | CQorvuDialog::kSecondButton, 0, 0, 1);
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
