#pragma once

#include <cstdint>

#include "ui/view/window.h"

class CImageSprite;
class CQorvuStrButton;
class CQorvuSurface;

// The small window over an update download: heading, byte counts, a bar with its percentage and an
// abort button that cancels the patch script.
class CPatchDialogView : public CWindow {
public:
    static constexpr int kSprites = 6;
    static constexpr Size kSize{460, 208};
    static constexpr int32_t kBarWidth = 264, kBarHeight = 24;

    ~CPatchDialogView() override;
    void OnEvent(ViewEvent& event) override;
    int AttachSprites() override;
    int DetachSprites() override;
    void Open() override;
    void Close() override;
    void SetTotal(uint32_t total);
    void SetDone(uint32_t done);
    void Refresh() override;
    // What the abort button does; a test replaces it.
    virtual void CancelDownload();

    // The percentage shown: below the total at most 99, 100 from then on.
    int32_t Percentage() const;
    int32_t BarWidth() const;

    CView* m_panel = nullptr;
    CImageSprite* m_sprites[kSprites] = {};
    CImageSprite* m_barBack = nullptr;
    CImageSprite* m_barFill = nullptr;
    CQorvuStrButton* m_abort = nullptr;
    uint32_t m_total = 1;
    uint32_t m_done = 0;
};

// The dialog while the update script downloads: made on the announced size, fed the counts, gone at
// the script's end.
void BeginPatchDownloadDialog(uint32_t total);
void UpdatePatchDownloadDialog(uint32_t done);
void EndPatchDownloadDialog();
CPatchDialogView* GetPatchDownloadDialog();
