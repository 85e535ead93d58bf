#pragma once

#include <cstdint>

#include "ui/view/window.h"
#include "world/list_column_def.h"

namespace ovgl {
class IMemoryAllocator;
}
class CCity;
class CDistrict;
class CForce;
class CQorvuStrNarButton;
class CQorvuSurface;
struct PickItem;

// What the opener hands CInfoWin::Setup.
struct InfoWinSetup {
    ovgl::IMemoryAllocator* allocator = nullptr;
    ovgl::IMemoryAllocator* allocator2 = nullptr;
    int32_t idBase = 4096;
    int32_t layer = 0x58000;
};

// The information menu of the strategy screen: one column of category buttons for the whole world,
// one for the player's own domain, and a back button. Each category opens its information list and
// the menu comes back when the list ends.
class CInfoWin : public CWindow {
public:
    static constexpr int kButtonCount = 17;
    static constexpr int kCategoryCount = 16;
    static constexpr int32_t kWidth = 292;
    static constexpr int32_t kHeight = 484;

    CInfoWin() = default;
    ~CInfoWin() override;

    virtual int32_t DoModal();
    virtual void BuildFrame();
    virtual void CreateButtons();
    virtual void DestroyButtons();
    virtual void RefreshButtons();
    virtual void Setup(const InfoWinSetup& setup);
    // Out of range: no city, corps or force (every own-domain button off).
    void SetCity(int cityIndex);
    // Whether the category's button is enabled by the current game state.
    int IsCategoryEnabled(int index) const;
    // Runs the list of a category (the button's action).
    void RunCategory(int index);

    void OnEvent(ViewEvent& event) override;
    void Open() override;
    void Close() override;
    void ReleaseSprite() override;

    ovgl::IMemoryAllocator* m_allocator1 = nullptr;
    ovgl::IMemoryAllocator* m_allocator2 = nullptr;
    int32_t m_idBase = 4096;
    int32_t m_layer = 0x58000;
    CQorvuStrNarButton* m_buttons[kButtonCount] = {};
    CForce* m_force = nullptr;
    CDistrict* m_district = nullptr;
    CCity* m_city = nullptr;
    CView* m_savedInputRoot = nullptr;
    CQorvuSurface* m_frameSurface = nullptr;
    Rect m_windowRect;
    int32_t m_result = 0;
    int32_t m_dimmed = 0; // 1 while this window holds the screen's dim
    // The last list a category ran, and how many rows it had (tests read them).
    int32_t m_lastCategory = -1;
    int32_t m_lastRowCount = 0;
    ListColumnGetter m_lastColumns = nullptr;
    int32_t m_lastTypeCode = -1;
    int32_t m_lastDialogId = -1; // the dialog id the category pushed while its list ran
};

// The main screen's information command: the menu for the city where the player's ruler stands.
int OpenInformationWindow(ovgl::IMemoryAllocator* allocator, ovgl::IMemoryAllocator* allocator2);

// Tests: the categories' remembered flow states back to their presets.
void ResetInfoWindowStates();
