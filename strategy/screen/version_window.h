#pragma once

#include <cstdint>

#include "blit/rect.h"
#include "ui/view/window.h"

namespace ovgl {
class IMemoryAllocator;
}

class CQorvuLinkButton;
class CQorvuScreenEffect;
class CQorvuStrNarButton;
class CQorvuSurface;

// How the version window is opened: the help sub-menu's own allocators, id and priority.
struct VersionInfoSetup {
    ovgl::IMemoryAllocator* allocator = nullptr;
    void* second = nullptr;
    int32_t id = 0x1000;
    uint32_t priority = 0x80000;
};

// The modal version-information window: the screen dims behind a framed page with the product's
// pictures, the program's own version, two links to the product's web pages and a Back button.
class CTacVersionInfo : public CWindow {
public:
    static constexpr int32_t kWidth = 794;
    static constexpr int32_t kHeight = 382;
    static constexpr int kLinkCount = 2;

    ~CTacVersionInfo() override;

    void Setup(const VersionInfoSetup& setup);
    void Open() override;
    void Close() override;
    // Open, the modal loop, Close; always 0.
    int32_t Run();
    void OnEvent(ViewEvent& event) override;
    int AttachSprites() override;
    int DetachSprites() override;

    // The version text the page shows ("" when the program carries none).
    const char* GetVersionText() const { return m_version; }

    CQorvuStrNarButton* m_back = nullptr;
    CQorvuLinkButton* m_links[kLinkCount] = {};
    CQorvuSurface* m_surface = nullptr;
    Rect m_rect;
    int32_t m_result = 0;

private:
    void Build();
    void CreateButtons();
    void DestroyButtons();

    VersionInfoSetup m_setup;
    CView* m_previousInputRoot = nullptr;
    CQorvuScreenEffect* m_effect = nullptr;
    bool m_buttonsLinked = false;
    char m_version[256] = {};
};
