#pragma once

#include <cstdint>

#include "strategy/commands/command_dialog.h"

namespace ovgl {
class IMemoryAllocator;
}

class CFontSprite;
class CMarkerView;
class CParamView2;

// What an interview is about; the caller reads the answer back from it (person -1: declined).
struct TouyouRequest {
    int recruiter = -1;
    int person = -1;
    int facility = -1;
    char place[13] = {};
    char secondPlace[13] = {};
};

// The profile of one person that ends with the player's yes or no.
class CTouyouCmdDialog : public CStrategyBaseCmdDialog2 {
public:
    static constexpr int kPanelCount = 11;
    static constexpr int kMarkerCount = 22; // health, tactic, then the 20 skills

    ~CTouyouCmdDialog() override;
    void Init(const TouyouRequest& request);
    void GetRequest(TouyouRequest* request) const { *request = m_request; }
    void Open() override;
    void CreateButtons() override;
    void DestroyButtons() override;
    int AttachSprites() override;
    int DetachSprites() override;
    void OnEvent(ViewEvent& event) override;
    void EndOk() override;
    void EndCancel() override;
    void Fill();
    // What parameter view panel shows for the interviewed person ("" for none).
    const char* GetPanelText(int panel) const;
    // The two name lines: the name with the courtesy name, and the reading.
    const char* GetNameText(int line) const;

    TouyouRequest m_request;
    int32_t m_recruiterForce = -1;
    int32_t m_recruiterCorps = -1;
    int32_t m_noCancelQuestion = 0;
    int32_t m_salaryCheck = 0;
    int32_t m_ignoreRightClick = 0;
    CMarkerView* m_markers[kMarkerCount] = {};
    CParamView2* m_panels[kPanelCount] = {};
    CFontSprite* m_nameSprites[2] = {};
    char m_names[2][64] = {};
};

// A willing person found by the player's ruler corps: 1 taken (the request keeps him).
int RunRecruitOffer(ovgl::IMemoryAllocator* allocator, TouyouRequest* request);
// A found person who refuses: acknowledged only.
int RunRecruitNotice(ovgl::IMemoryAllocator* allocator, TouyouRequest* request);
// A person who comes to serve at the month start.
int RunJoinNotice(ovgl::IMemoryAllocator* allocator, TouyouRequest* request);
// The month start's new-officer dialog over a newcomer serving in city (-1: none); shows the
// place he joins and "－" where no city is named. 1 when it was shown.
int ShowNewOfficerDialog(int person, int city);
// A visitor's offer: right clicks do nothing and cancelling asks nothing.
int RunVisitorOffer(ovgl::IMemoryAllocator* allocator, TouyouRequest* request);

// The search actions' interview seam (kind 0 offer, 1 notice): 1 when the person is taken.
int InterviewRecruit(int kind, int recruiter, int person, int facility);
