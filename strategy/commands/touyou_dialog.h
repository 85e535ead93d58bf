#pragma once

#include <cstdint>

#include "ui/sprite/image_sprite.h"
#include "ui/widget/command_dialog.h"

namespace ovgl {
class IMemoryAllocator;
}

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
    static constexpr int kMarkerCount = 22; // health, tactic, then the twenty skills
    static constexpr int kHealthMarkStyle = 39, kTacticMarkStyle = 37, kSkillMarkStyle = 38, kNoSkillMarkStyle = 42;

    ~CTouyouCmdDialog() override;
    void Init(const TouyouRequest& request);
    void GetRequest(TouyouRequest* request) const { *request = m_request; }
    void Open() override;
    void Close() override;
    void CreateButtons() override;
    void DestroyButtons() override;
    int AttachSprites() override;
    int DetachSprites() override;
    void OnEvent(ViewEvent& event) override;
    void EndOk() override;
    void EndCancel() override;
    void Fill();
    CMarkerView* GetMarker(int n) const { return n >= 0 && n < kMarkerCount ? m_markers[n] : nullptr; }
    CImageSprite& GetFace() { return m_face; }
    // What parameter view panel shows for the interviewed person ("" for none).
    const char* GetPanelText(int panel) const;
    const char* GetNameText(int n) const { return n == 0 ? m_nameTexts[0] : n == 1 ? m_nameTexts[1] : ""; }

    TouyouRequest m_request;
    int32_t m_recruiterForce = -1;
    int32_t m_recruiterCorps = -1;
    int32_t m_noCancelQuestion = 0;
    int32_t m_salaryCheck = 0;
    int32_t m_ignoreRightClick = 0;
    CParamView2* m_panels[kPanelCount] = {};
    CMarkerView* m_markers[kMarkerCount] = {};
    CImageSprite m_names[2];
    char m_nameTexts[2][96] = {};
    CImageSprite m_face;

private:
    void CreateProfileViews();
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

// A captured ruler before the captor: 1 when the player spares him (he stays in the request), 0
// when he has him executed.
int RunCapturedRulerDialog(int captor, int captive);

// The search actions' interview seam (kind 0 offer, 1 notice): 1 when the person is taken.
int InterviewRecruit(int kind, int recruiter, int person, int facility);
