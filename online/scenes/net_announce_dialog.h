#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ui/view/window.h"

class CQorvuSurface;
class CImageSprite;
class CFontSprite;
class CVScrollBar;
class CQorvuStrNarButton;

// The line walk of a notice at the body's width: lines after wrapping (a final line feed adds none),
// and where a line begins (the end of the text past the last line). Colour codes take no width.
constexpr int kNoticeLineWidth = 728;
constexpr int kNoticePageLines = 18;
int CountNoticeLines(const char* text);
const char* FindNoticeLineStart(const char* text, int line);

// The service's notices, one at a time, wrapped into the body and scrolled by the bar or the wheel;
// the confirm button or Enter goes on, and the modal loop ends with 1 after the last one.
class CNetAnnounceDialog : public CWindow {
public:
    static constexpr int32_t kWidth = 828;
    static constexpr int32_t kHeight = 552;
    static constexpr int32_t kConfirmId = 0x1000;

    CNetAnnounceDialog();
    ~CNetAnnounceDialog() override;

    void Open() override;
    void Close() override;
    void OnEvent(ViewEvent& event) override;
    int AttachSprites() override;
    int DetachSprites() override;

    // The caller gives at least one text.
    void SetNotices(const std::vector<std::string>& notices);
    void ShowCurrentNotice();
    void DrawNoticePage();
    void NextNotice();
    // Steps of the wheel: negative toward the user.
    void ScrollByWheel(int steps);

    std::vector<std::string> m_notices;
    int32_t m_current = 0;
    int32_t m_lines = 0;
    int32_t m_scroll = 0;
    CView* m_savedInputRoot = nullptr;
    CQorvuSurface* m_surface = nullptr;
    CVScrollBar* m_scrollBar = nullptr;
    CImageSprite* m_plates[2] = {};
    CFontSprite* m_texts[2] = {};
    CQorvuStrNarButton* m_confirm = nullptr;

private:
    const char* CurrentText() const;
    void ReleaseParts();
    bool m_layerOpen = false;
};

// Builds, runs and destroys the window over the texts, in the client's calling order.
void ShowServiceNotices(const std::vector<std::string>& notices);
