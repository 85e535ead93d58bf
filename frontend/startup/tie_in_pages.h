#pragma once

#include <cstdint>

#include "frontend/startup/startup_base_dialog.h"
#include "frontend/startup/startup_page_parts.h"

namespace ovgl {
class IMemoryAllocator;
}

class CParamView2;
class CQorvuStrNarButton;

// The shared body of the tie-in pages: one page view in the content view, under its title.
class CStartupTieInPageDialog : public CStartupBaseDialog {
public:
    CStartupTieInPageDialog(int32_t helpTopic, int title);

    void SetVisible(int flag) override;
    void OnEvent(ViewEvent& event) override;
    int AttachSprites() override;
    int DetachSprites() override;
    void Open() override;
    void Close() override;

    CView* m_view = nullptr;

protected:
    virtual CView* MakePageView() = 0;

private:
    int m_title;
};

// ---- The mobile service's page ----------------------------------------------------------------------

// Four panels of the mobile service, each revealed (picture and address) once the matching one-time
// notice of the game was seen; the first visit reveals panel 0 and tells so once.
class CStartupPocketlarkView : public CView {
public:
    static constexpr int kPanelCount = 4;

    CStartupPocketlarkView() = default;
    ~CStartupPocketlarkView() override;

    void Create(ovgl::IMemoryAllocator* allocator, int32_t id, uint32_t priority, const Rect& rect, CView* parent);
    void ReleaseSprite() override;
    void Animate(float seconds) override;
    void SetVisible(int flag) override;
    int AttachSprites() override;

    int IsPanelRevealed(int panel) const;
    int IsFirstVisitPending() const { return m_firstVisit; }
    CImageSprite* GetPicture(int panel) const;
    CImageSprite* GetAddressText(int panel) const;

    ovgl::IMemoryAllocator* m_viewAllocator = nullptr;
    CStartupPageParts m_parts;
    CParamView2* m_label = nullptr;
    int32_t m_picture[kPanelCount] = {-1, -1, -1, -1};     // part indices
    int32_t m_addressText[kPanelCount] = {-1, -1, -1, -1}; // part indices
    int32_t m_revealed[kPanelCount] = {};
    int32_t m_firstVisit = 0;

private:
    void ApplyRevealRule();
};

class CStartupPocketlarkDialog : public CStartupTieInPageDialog {
public:
    CStartupPocketlarkDialog();
    CStartupPocketlarkView* View() const { return static_cast<CStartupPocketlarkView*>(m_view); }

protected:
    CView* MakePageView() override;
};

// The address shown on panel 0..3 (an empty text outside).
const char* GetPocketlarkAddress(int panel);
int RunPocketlarkPage();

// ---- The companion book's page ----------------------------------------------------------------------

class CStartupHarrowdeepView : public CView {
public:
    CStartupHarrowdeepView() = default;
    ~CStartupHarrowdeepView() override;

    void Create(ovgl::IMemoryAllocator* allocator, int32_t id, uint32_t priority, const Rect& rect, CView* parent);
    void ReleaseSprite() override;
    void SetVisible(int flag) override;
    int AttachSprites() override;

    ovgl::IMemoryAllocator* m_viewAllocator = nullptr;
    CStartupPageParts m_parts;
};

// The book's banner and description, and a button that opens its introduction page; the page stays
// open whatever the shell answers.
class CStartupHarrowdeepDialog : public CStartupBaseDialog {
public:
    CStartupHarrowdeepDialog();
    ~CStartupHarrowdeepDialog() override = default;

    void SetVisible(int flag) override;
    void OnEvent(ViewEvent& event) override;
    int AttachSprites() override;
    int DetachSprites() override;
    void Open() override;
    void Close() override;
    void CreateParts() override;
    void DestroyButtons() override;

    int32_t GetLinkButtonId() const;

    CStartupHarrowdeepView* m_view = nullptr;
    CQorvuStrNarButton* m_linkButton = nullptr;
};

int RunHarrowdeepPage();

// ---- The sibling game's pages -----------------------------------------------------------------------

// What the two games grant each other; the marks come from the tie-in bonus word of the system data.
struct PellagonBonus {
    const char* nameForThisGame; // page 1: granted here for playing the sibling game
    const char* nameForSibling;  // page 2: granted there for playing this game
    int32_t points;              // page 2's required points
};
inline constexpr int kPellagonBonusCount = 7;
extern const PellagonBonus kPellagonBonuses[kPellagonBonusCount];
// The bonus word's bit of bonus i on page 1 (i) and page 2 (7 + i).
constexpr int PellagonMarkBit(int page, int bonus)
{
    return page == 1 ? bonus : 7 + bonus;
}

class CStartupPellagonView : public CView {
public:
    static constexpr int32_t kFirstBonusButton = 2, kSecondBonusButton = 3; // relative to the view's id

    CStartupPellagonView() = default;
    ~CStartupPellagonView() override;

    void Create(ovgl::IMemoryAllocator* allocator, int32_t id, uint32_t priority, const Rect& rect, CView* parent);
    void ReleaseSprite() override;
    void SetVisible(int flag) override;
    int AttachSprites() override;

    ovgl::IMemoryAllocator* m_viewAllocator = nullptr;
    CStartupPageParts m_parts;
    CParamView2* m_labels[2] = {};
    CQorvuStrNarButton* m_buttons[2] = {};
};

// Bonus page 1 or 2: seven cells with the obtained mark, number, name (and on page 2 the points).
class CStartupPellagonSpView : public CView {
public:
    static constexpr int kObtainedMark = 2501, kMissingMark = 2497;

    CStartupPellagonSpView() = default;
    ~CStartupPellagonSpView() override;

    void Create(int page, ovgl::IMemoryAllocator* allocator, int32_t id, uint32_t priority, const Rect& rect,
                CView* parent);
    void ReleaseSprite() override;
    void SetVisible(int flag) override;
    int AttachSprites() override;

    int GetMarkPicture(int bonus) const;

    ovgl::IMemoryAllocator* m_viewAllocator = nullptr;
    CStartupPageParts m_parts;
    CParamView2* m_label = nullptr;
    int32_t m_page = 1;
    int32_t m_markPicture[kPellagonBonusCount] = {};
};

class CStartupPellagonSp1View : public CStartupPellagonSpView {};
class CStartupPellagonSp2View : public CStartupPellagonSpView {};

class CStartupPellagonDialog : public CStartupTieInPageDialog {
public:
    CStartupPellagonDialog();
    void OnEvent(ViewEvent& event) override;
    // How many bonus pages were run over this one.
    int32_t m_bonusPagesRun = 0;

protected:
    CView* MakePageView() override;
};

class CStartupPellagonSp1Dialog : public CStartupTieInPageDialog {
public:
    CStartupPellagonSp1Dialog();

protected:
    CView* MakePageView() override;
};

class CStartupPellagonSp2Dialog : public CStartupTieInPageDialog {
public:
    CStartupPellagonSp2Dialog();

protected:
    CView* MakePageView() override;
};

// The two sibling-game addresses shown on the main page (an empty text outside 0..1).
const char* GetPellagonAddress(int column);
// The option menu's entry 1; 8.
int RunPellagonPage();
// Bonus page 1 or 2 over the owner (hidden meanwhile); its result.
int RunPellagonBonusPage(int page, ovgl::IMemoryAllocator* allocator, CView* owner);
