#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "frontend/startup/startup_anime.h"
#include "frontend/startup/tie_in_pages.h"
#include "ui/sprite/image_sprite.h"

class CQorvuButton;
class CQorvuStrNarButton;
class CStartupMap;

constexpr int kScenarioHeaderSize = 668;
using ScenarioHeader = std::array<uint8_t, kScenarioHeaderSize>;

// The headers of the scenario folder's "Scenario<n>.dat" files (n 0-99) whose number byte is above
// 0 and that may be played, by number byte.
std::vector<ScenarioHeader> LoadScenarioList();
// The header's number byte (signed), start year and month (1-12), and its title and description cut
// to their fields, whole characters only.
int GetScenarioHeaderNumber(const ScenarioHeader& header);
void FormatScenarioHeaderLine(const ScenarioHeader& header, const char* format, char* out, int size);
void CopyScenarioDescription(const ScenarioHeader& header, char* out, int size);

// The strip of up to seven scenario cards with the hovered one's date, title, description and map.
class CStartupScenarioView : public CView {
public:
    static constexpr int kCardCount = 7;

    CStartupScenarioView() = default;
    ~CStartupScenarioView() override;

    void Create(ovgl::IMemoryAllocator* allocator, int32_t fadeMs, int32_t id, uint32_t priority, const Rect& rect,
                CView* parent);
    void ReleaseSprite() override;
    void Animate(float seconds) override;
    void SetVisible(int flag) override;
    void OnEvent(ViewEvent& event) override;
    int AttachSprites() override;

    void RefreshCards();
    void ScrollCards(int delta);
    // Card index 0-6 or -1 for none.
    void Preview(int card, int select);
    int GetSelectedScenarioNumber() const;
    bool IsFading() const { return m_fade.IsRunning() != 0; }
    void SetAlpha(uint8_t alpha) override;

    ovgl::IMemoryAllocator* m_viewAllocator = nullptr;
    std::vector<ScenarioHeader> m_headers;
    CQorvuStrNarButton* m_cards[kCardCount] = {};
    CQorvuButton* m_arrows[2] = {};
    CFontSprite m_titleText;
    CFontSprite m_descriptionText;
    CStartupMap* m_map = nullptr;
    CImageSprite m_panels[4];
    CStartupPageParts m_parts; // the plate under the texts
    int32_t m_firstShown = 0;
    int32_t m_shownCount = 0;
    int32_t m_selected = -1;
    int32_t m_previewed = -1;
    CStartupAnimeManager m_fade;

private:
    int CardOf(int32_t id) const;
};

// The new game's first step: a click on a card chooses its scenario and closes the page.
class CTelOpeningScenarioSelectionDialog : public CStartupTieInPageDialog {
public:
    CTelOpeningScenarioSelectionDialog();
    void SetupScenarioPage(const DialogSetup& setup, int32_t fadeMs);
    void Animate(float seconds) override;
    void OnEvent(ViewEvent& event) override;
    void CreateParts() override;
    void EndOk() override;
    int32_t Run();
    // 0; out gets the chosen number when there is one.
    int GetChosenScenario(int* out) const;
    CStartupScenarioView* View() const { return static_cast<CStartupScenarioView*>(m_view); }

    int32_t m_chosenNumber = -1;
    int32_t m_fadeMs = 0;

protected:
    CView* MakePageView() override;

private:
    void UpdateScenarioOkButton(int force);
};

// The start menu's scenario step: the chosen number, -1 when the page was left.
int RunScenarioSelection(ovgl::IMemoryAllocator* allocator, int32_t fadeMs);
