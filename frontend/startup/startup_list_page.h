#pragma once

#include <cstdint>

#include "frontend/startup/startup_base_dialog.h"

class CQorvuStrButton;
class CFontSprite;

// A start-up page of text rows: a title on the title plate, up to kMaxRows rows in columns of
// kRowsPerColumn, lines of text above them, and the plate buttons. A row click ends the page with 1
// and the row's index; button 0 ends it with 1 and the row -1, button 1 with 0.
class CStartupListPage : public CStartupBaseDialog {
public:
    static constexpr int kMaxRows = 40;
    static constexpr int kRowsPerColumn = 10;
    static constexpr int kMaxLines = 8;
    static constexpr int kRowTextBytes = 64;
    static constexpr int kLineBytes = 128;
    static constexpr int32_t kRowIdOffset = 0x100; // rows: control-id base + offset + index

    CStartupListPage() = default;
    ~CStartupListPage() override = default;

    void OnEvent(ViewEvent& event) override;
    int AttachSprites() override;
    int DetachSprites() override;
    void Open() override;
    void Close() override;

    // The texts are copied (cut at their buffers); rows beyond kMaxRows and lines beyond kMaxLines are
    // dropped. Returns the number kept.
    void SetTitle(const char* title);
    int AddRow(const char* text, int32_t value);
    int AddLine(const char* text);
    int32_t GetChosenValue() const { return m_chosen >= 0 ? m_rowValues[m_chosen] : -1; }
    int32_t RunPage();
    // Where row n of a page of rowCount rows under lineCount lines stands on the screen; the first
    // line's top is in lineTop.
    static Rect GetRowRect(const Rect& contentRect, int screenWidth, int rowCount, int lineCount, int n,
                           int* lineTop = nullptr);

    int32_t m_chosen = -1;
    int32_t m_rowCount = 0;
    int32_t m_lineCount = 0;
    int32_t m_rowValues[kMaxRows] = {};
    char m_rowTexts[kMaxRows][kRowTextBytes] = {};
    char m_lines[kMaxLines][kLineBytes] = {};
    char m_title[kRowTextBytes] = {};
    CQorvuStrButton* m_rows[kMaxRows] = {};
    CFontSprite* m_lineSprites[kMaxLines] = {};

private:
    void BuildRows();
    void DestroyRows();
};
