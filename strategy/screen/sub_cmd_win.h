#pragma once

#include "ui/view/view.h"

class CQorvuSurface;

namespace ovgl {
class IMemoryAllocator;
}

// A popup of up to four sub-command views: clicks on sub-command buttons (commands 18-31) go to the
// owner, a click outside it or a right click closes it with -1. The main screen keeps one with
// itself; no screen fills it yet.
class CSubCmdWin : public CView {
public:
    static constexpr int kViewCount = 4;
    static constexpr int kFirstSubCommand = 18, kLastSubCommand = 31;

    CSubCmdWin() = default;
    ~CSubCmdWin() override;
    CSubCmdWin(const CSubCmdWin&) = delete;
    CSubCmdWin& operator=(const CSubCmdWin&) = delete;

    void ReleaseSprite() override;
    void SetVisible(int flag) override;
    void OnEvent(ViewEvent& event) override;
    int AttachSprites() override;
    int DetachSprites() override;
    void ShowNarration(const char* text) override;
    // Attaches and shows itself, runs the modal loop until it closes, detaches; returns the result.
    virtual int32_t RunModal();

    CView* m_views[kViewCount] = {};
    CView* m_owner = nullptr;
    CQorvuSurface* m_surface = nullptr;
    ovgl::IMemoryAllocator* m_viewAllocator = nullptr;
    int32_t m_result = -1;
};
