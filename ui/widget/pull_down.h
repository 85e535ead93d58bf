#pragma once

#include <cstdint>

#include "blit/rect.h"
#include "ui/view/window.h"
#include "ui/widget/image_button.h"
#include "ui/widget/str_button.h"

namespace ovgl {
class IMemoryAllocator;
}

class CFontSprite;
class CImageSprite;
class CQorvuSurface;

// One row of a pull-down list with its enabled state and its two narrations.
struct PullDownItem {
    const char* text = nullptr;
    int32_t enabled = 1;
    char enabledNarration[CQorvuNarButton::kNarrationBytes] = {};
    char disabledNarration[CQorvuNarButton::kNarrationBytes] = {};
};

// A text button whose owner opens a list of rows under or over it on its click.
class CPullDownButton : public CQorvuStrNarButton {
public:
    ~CPullDownButton() override;
    void ReleaseSprite() override;

    void Create(ovgl::IMemoryAllocator* allocator, int32_t id, uint32_t priority, CView* parent, const Rect& rect,
                int32_t openDown, int32_t captionOnChoice);
    // The chosen row, or -1 when the list was cancelled.
    int ChooseItem(const char* const* texts, int count);
    int ChooseItemFromRecords(const PullDownItem* items, int count);

    int32_t m_openDown = 1;
    int32_t m_captionOnChoice = 0;

private:
    int RunList(const char* const* texts, const PullDownItem* items, int count);
};

// The list of a pull-down: one row button per row, six looks each; the input root while open.
class CPullDownWindow : public CWindow {
public:
    static constexpr int kRowSlots = 64;
    static constexpr int kMostRows = 63;
    static constexpr int32_t kRowHeight = 32;
    static constexpr int32_t kRowStep = 30;
    static constexpr int32_t kIdOffset = 4096;

    ~CPullDownWindow() override;

    void Setup(ovgl::IMemoryAllocator* allocator, int count, const char* const* texts, const PullDownItem* items,
               int32_t openDown, int32_t id, uint32_t priority, CView* parent, const Rect& rect);
    int32_t DoModal();

    void ReleaseSprite() override;
    void OnEvent(ViewEvent& event) override;
    int AttachSprites() override;
    int DetachSprites() override;
    void ShowNarration(const char* text) override;
    void Open() override;
    void Close() override;

    CView* m_savedInputRoot = nullptr;
    CQorvuSurface* m_frameSurface = nullptr;
    CQorvuSurface* m_rowLooks[kRowSlots][CQorvuButton::kStateCount] = {};
    CQorvuNarButton* m_rowButtons[kRowSlots] = {};
    ovgl::IMemoryAllocator* m_windowAllocator = nullptr;
    int32_t m_rowCount = 0;
    int32_t m_chosen = 0;
    int32_t m_openDown = 1;
    int32_t m_rowWidth = 0;
    int32_t m_rowHeight = kRowHeight;

private:
    void DrawRowLooks(const char* const* texts, const PullDownItem* items);
    void CreateRowButtons(const PullDownItem* items);
    void FreeRows();
};

// The list window of a pull-down with n rows: rectangle relative to its button.
Rect GetPullDownListRect(int32_t buttonWidth, int count, int32_t openDown);

// Up to 16 options, one selected at a time by clicking its mark or its label.
class CRadioButtonView : public CView {
public:
    static constexpr int kOptionCount = 16;

    CRadioButtonView();
    ~CRadioButtonView() override;

    void Create(const Rect& rect, ovgl::IMemoryAllocator* allocator, int32_t id, uint32_t priority, CView* parent);
    // An option of 16 or more is taken as option 0.
    void SetOption(int option, const FieldPoint& position, const char* text);
    // An option never set changes nothing.
    void Select(int option);
    int HitTestOption(const FieldPoint& client) const;
    void RenderTo(CQorvuSurface* target, int32_t offsetX, int32_t offsetY);

    void ReleaseSprite() override;
    void SetVisible(int flag) override;
    void OnEvent(ViewEvent& event) override;
    int AttachSprites() override;

    ovgl::IMemoryAllocator* m_radioAllocator = nullptr;
    Rect m_createRect;
    CQorvuSurface* m_markSurface[2] = {};
    CImageSprite* m_cornerSprite[2] = {};
    CImageSprite* m_optionMark[kOptionCount] = {};
    CFontSprite* m_optionLabel[kOptionCount] = {};
    int32_t m_optionPresent[kOptionCount] = {};
    int32_t m_selectedIndex = -1;
    int32_t m_showCorners = 0;

private:
    CQorvuSurface* m_frame = nullptr;
};
