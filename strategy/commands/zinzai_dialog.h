#pragma once

#include <cstdint>

#include "ui/sprite/image_sprite.h"
#include "ui/widget/command_dialog.h"
#include "world/person.h"

class CActionUnit;
class CQorvuNarButton;
class CMarkerView;
class CParamView2;
class CQorvuMarkerNarButton;
class CQorvuStrNarButton;
class CView;
namespace ovgl {
class IMemoryAllocator;
}

// The talent office's policies: free recruitment, recruitment of a designated person, search;
// mode 3 is none chosen and is never issued.
enum ZinzaiMode : int { kZinzaiFree = 0, kZinzaiDesignated = 1, kZinzaiSearch = 2, kZinzaiNone = 3 };

struct ZinzaiOrder {
    int house = -1;
    int officer = -1;
    int mode = kZinzaiNone;
    int target = -1;
    int notify = 1;
};

// The city has an officer at hand.
int CheckZinzaiAvailable(int city);
// Posts the officer at the talent office under the policy (the slot's old officer and the new
// officer's old work released first): a recruit record (target the designated person or none) or
// a search record. A designated person he cannot win marks the record as hopeless.
void IssueZinzai(const ZinzaiOrder& order);
// The likelihood label of a recruit score; none chosen: "（見込－%%）".
const char* RecruitLikelihoodLabel(int score, bool officerChosen);

class CHaizokuZinzaiCmdDialog : public CStrategyBaseCmdDialog2 {
public:
    static constexpr int kCandidateCap = kOfficerCount;
    enum : int32_t { kFirstModeId = 0x40, kSelectId = 0x44 };
    static constexpr Rect kCardRect{24, 74, 192, 124};
    static constexpr int kKindMarks = 1483; // + the facility kind
    // The skills the two markers stand for, and their looks with the skill and without.
    static constexpr int kMarkerSkills[2] = {5, 6};
    static constexpr int kMarkerWithSkill = 38;
    static constexpr int kMarkerWithoutSkill = 42;

    CHaizokuZinzaiCmdDialog() = default;
    ~CHaizokuZinzaiCmdDialog() override;

    void Init(int slot);
    int GetOrder(ZinzaiOrder* destination) const;

    void SetMode(int mode);
    void ChooseOfficer(int person);
    void ChooseTarget(int person);
    // Persons the chosen officer may be sent to win (wide with his skill 6); their count.
    int CollectTargets(int* out, bool wide) const;
    // The order would change nothing: the posted officer already works under the same policy.
    bool ChangesNothing() const;
    bool CanConfirm() const;
    // The look of a skill marker for the posted officer.
    static int GetSkillMarkerStyle(int person, int skill);

    void SetVisible(int flag) override;
    void OnEvent(ViewEvent& event) override;
    int AttachSprites() override;
    int DetachSprites() override;
    void Open() override;
    void CreateButtons() override;
    void DestroyButtons() override;
    void UpdateControls();
    void EndOk() override;

    ZinzaiOrder m_order{};
    int32_t m_slot = -1;
    int32_t m_posted = -1;
    CActionUnit* m_postedRecord = nullptr;
    int32_t m_candidates[kCandidateCap] = {};
    int32_t m_candidateCount = 0;

    CQorvuMarkerNarButton* m_modeButtons[3] = {};
    CQorvuNarButton* m_selectButton = nullptr;
    CParamView2* m_officerView = nullptr;
    CParamView2* m_policyView = nullptr;
    CParamView2* m_note = nullptr;
    // The card of the officer posted now: his portrait, the facility's kind, his name and rating.
    CImageSprite m_card;
    CFontSprite m_postedLabel;
    CMarkerView* m_skillMarkers[2] = {};

private:
    void CreatePostingCard();
    void DestroyPostingCard();
    void PickOfficer();
    void PickTarget();
    // After a new officer without skill 6: a target only the skill reaches is asked about.
    void MarkSoughtPersons() const;
    void CheckTargetReach(int previousOfficer);
};

// The city screen's talent search at the slot; the order issued on confirmation. 1 when issued.
int RunZinzai(CView* owner, ovgl::IMemoryAllocator* allocator, int slot);
