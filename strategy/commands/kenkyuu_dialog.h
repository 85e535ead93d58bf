#pragma once

#include <cstdint>

#include "strategy/commands/kenkyuu.h"
#include "ui/widget/command_dialog.h"
#include "ui/widget/dialog_controls.h"
#include "ui/widget/str_button.h"
#include "world/person.h"

class CForce;
class CParamView2;
class CQorvuSurface;
class CView;
namespace ovgl {
class IMemoryAllocator;
}

constexpr int kKenkyuuTechnologies = 22;

// The finished research facilities of the city, the best design first, then the lowest slot;
// their count (at most capacity written).
int CollectResearchHouses(int city, int* out, int capacity);

// A technology's card, drawn by itself over its group's ground: a pip per level up to the most, the
// name, what the next level brings (its arrows as pictures), the troop type, the abilities the next
// level asks and its cost; tinted for each button state.
class CTechnoButton : public CQorvuStrNarButton {
public:
    static constexpr int kGroundImages = 1499; // military; + 1 statecraft, + 2 the others
    static constexpr int kPipImage = 1510;     // + 1 a level reached
    static constexpr int kUpArrowImage = 1430;
    static constexpr int kDownArrowImage = 1431;
    static constexpr int kArrowWidth = 12;

    ~CTechnoButton() override;
    // The look of the card of technology for the force at city; draws and composes.
    void SetTechnology(int technology, const CForce* force, int city);
    void ComposeStates() override;
    void ReleaseSprite() override;
    static int GetGroundImage(int group) { return kGroundImages + (group == 3 ? 0 : group == 4 ? 1 : 2); }

    int32_t m_technology = -1;
    int32_t m_level = 0;
    int32_t m_cap = 0;
    int32_t m_cost = 0;
    int32_t m_arrowsDrawn = 0; // arrow pictures laid into the next level's text
    CQorvuSurface* m_card = nullptr;

private:
    void DrawCard();
    void DrawLevelText(const char* text, int x, int y, int width);
};

// A researcher's card: his full name, the figure the research goes by (in the second style below the
// level that shortens it) and the mark of the facility he works at now.
class CBushouSelectionWidget : public CQorvuStrNarButton {
public:
    static constexpr int kLowValueColour = 1;

    void SetPerson(int person, int abilityKind, int shortening);
    int GetPerson() const { return m_person; }
    void ComposeStates() override;

    int32_t m_person = -1;
    int32_t m_abilityKind = -1;
    int32_t m_shortening = 0;
    int32_t m_mark = -1; // the facility mark drawn, -1 none
    int32_t m_valueColour = 0;
};

// The research's first step: a card per technology of the city's force, a click chooses one.
class CStrategyKenkyuuCmdDialog : public CStrategyBaseCmdDialog2 {
public:
    enum : int32_t { kFirstCardId = 0x40 };

    CStrategyKenkyuuCmdDialog() = default;
    ~CStrategyKenkyuuCmdDialog() override;

    void Init(int city);
    // The city, the technology and the city's two research facilities; 0 without a choice.
    int GetOrder(KenkyuuOrder* order) const;
    // The technology's availability code (0 researchable .. 5 no gold); 1 without a city.
    int Code(int technology) const
    {
        return technology >= 0 && technology < kKenkyuuTechnologies ? m_codes[technology] : 1;
    }
    void Choose(int technology);

    void SetVisible(int flag) override;
    void OnEvent(ViewEvent& event) override;
    int AttachSprites() override;
    int DetachSprites() override;
    void Open() override;
    void Close() override;
    void CreateButtons() override;
    void DestroyButtons() override;

    CHeldImageSets m_heldSets;
    int32_t m_city = -1;
    int32_t m_technology = -1;
    int32_t m_codes[kKenkyuuTechnologies] = {};
    CTechnoButton* m_cards[kKenkyuuTechnologies] = {};
    CParamView2* m_gold = nullptr;
    CParamView2* m_groupLabels[3] = {};

private:
    void DrawFrames();
};

// The research's second step: the two researchers, the cost, the months their average gives.
class CStrategyKenkyuuSelectBushouCmdDialog : public CStrategyBaseCmdDialog2 {
public:
    static constexpr int kViewCount = 7;
    static constexpr int kCandidateCap = kOfficerCount;
    enum : int32_t { kSelectId = 0x40, kFirstWidgetId = 0x41 };

    CStrategyKenkyuuSelectBushouCmdDialog() = default;
    ~CStrategyKenkyuuSelectBushouCmdDialog() override;

    void Init(int city, int technology);
    void GetOrder(int* officers, int* months) const;
    // The other widget does not show the person.
    bool IsOfficerFree(int widget, int person) const;
    void SetOfficer(int widget, int person);
    void Recalculate();

    void SetVisible(int flag) override;
    void OnEvent(ViewEvent& event) override;
    int AttachSprites() override;
    int DetachSprites() override;
    void Open() override;
    void Close() override;
    void CreateButtons() override;
    void DestroyButtons() override;
    void UpdateControls();
    void EndOk() override;

    CHeldImageSets m_heldSets;
    int32_t m_city = -1;
    int32_t m_technology = -1;
    int32_t m_candidates[kCandidateCap] = {};
    int32_t m_candidateCount = 0;
    int32_t m_officers[2] = {-1, -1};
    int32_t m_cost = 0;
    int32_t m_requirement = 0;
    int32_t m_threshold = 0;
    int32_t m_months = 0;
    int32_t m_average = 0;
    int32_t m_shortened = 0;

    CQorvuStrNarButton* m_selectButton = nullptr;
    CBushouSelectionWidget* m_widgets[2] = {};
    CParamView2* m_views[kViewCount] = {};
    CParamView2* m_hint = nullptr;

private:
    void PickOne(int widget);
    void PickBoth();
};

// The city screen's research: the technology, then the two officers (cancelling that returns to
// the technology), then the issue. 1 when issued.
int RunKenkyuu(CView* owner, ovgl::IMemoryAllocator* allocator, int city);
// The stop of the force's research at the facility, after a question. 1 when stopped.
int AskCancelResearch(int slot);
