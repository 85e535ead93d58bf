#pragma once

// Glyph text areas: the pen that lays out Shift-JIS text with colour markup and the Japanese
// line-break rules into a surface, glyph by glyph.

#include <cstdint>

#include "blit/rect.h"

class CQorvuSurface;

struct TextPoint {
    int32_t x = 0;
    int32_t y = 0;
};

constexpr int kTextColorCount = 83;
constexpr int kDefaultTextColorId = 19;

// Style bits.
constexpr uint32_t kTextShadow = 0x01;
constexpr uint32_t kTextOutline1 = 0x02;
constexpr uint32_t kTextOutline2 = 0x04;
constexpr uint32_t kTextUnderline = 0x08;
constexpr uint32_t kTextGradientV = 0x10;
constexpr uint32_t kTextGradientH = 0x20;

class CTextAreaBase {
public:
    virtual void Reserved() {}
    virtual void DrawChar(TextPoint position, uint16_t codeWord) = 0;
    virtual int ApplyColorId(int colorId) = 0;
    virtual void SetColors(uint32_t a, uint32_t b) = 0;
    virtual int GetFontSize() const = 0;
    virtual Size GetGlyphSize() const = 0;
    virtual Size GetCellSize() const = 0;
    virtual ~CTextAreaBase() = default;
};

class CTextArea : public CTextAreaBase {
public:
    CTextArea() = default;
    explicit CTextArea(CQorvuSurface* surface) { SetSurface(surface); }

    void DrawChar(TextPoint position, uint16_t codeWord) override;
    int ApplyColorId(int colorId) override;
    void SetColors(uint32_t a, uint32_t b) override
    {
        m_colorA = a;
        m_colorB = b;
    }
    int GetFontSize() const override { return m_fontSize; }
    Size GetGlyphSize() const override { return m_glyphSize; }
    Size GetCellSize() const override { return m_cellSize; }

    // A new surface becomes the target with the whole surface as the area and the pen at its origin.
    void SetSurface(CQorvuSurface* surface);
    // Index 0-2; others are ignored.
    void SetFontSize(int index);
    // The area, with the pen at its top-left corner.
    CTextArea* SetRect(const Rect& rect)
    {
        m_area = rect;
        m_pen = {rect.x, rect.y};
        return this;
    }

    // Each returns the first byte not laid out (the end of the text when all was), null for null.
    const char* DrawString(const char* text);
    const char* DrawStringAligned(const TextPoint* offset, int alignment, const char* text);
    const char* DrawStringCentered(const char* text);
    void NewLine(const char* rest);

    // Formatted drawing: the format is the caller's own text, never data. Results longer than the
    // buffer (1024 bytes, or `size` for DrawFormatAtSized) are cut. DrawFormatAtSized above 1024
    // bytes formats into a block of its own and returns "" when all was laid out, else null.
    const char* DrawFormat(const char* format, ...);
    const char* DrawFormatAt(int x, int y, const char* format, ...);
    const char* DrawFormatAtSized(int x, int y, int size, const char* format, ...);
    // x is an anchor: the text starts there (0), ends there (1) or is centred on it (2).
    const char* DrawFormatAnchored(int anchorX, int alignment, int y, const char* format, ...);

    // Glyph drawing: chosen by the target's own-alpha flag (bit 1).
    void DrawGlyphOnAlphaSurface(TextPoint pen, uint16_t codeWord);
    void DrawGlyphOnOpaqueSurface(TextPoint pen, uint16_t codeWord);

    // Fields callers set directly.
    int32_t m_alignment = 0; // 0 left, 1 right, 2 centred
    Rect m_area;
    int32_t m_wrap = 1;
    int32_t m_vertical = 0;
    int32_t m_gapX = 0;
    int32_t m_gapY = 4;
    TextPoint m_pen;
    int32_t m_indent = 0;
    int32_t m_defaultColorId = kDefaultTextColorId;
    CQorvuSurface* m_target = nullptr;
    int32_t m_fontSize = 0;
    uint32_t m_colorA = 0xFFF8F8F8;
    uint32_t m_colorB = 0xFFF8F8F8;
    uint32_t m_colorC = 0xFF202020;
    uint32_t m_colorD = 0xFF202020;
    Size m_glyphSize{10, 20};
    Size m_cellSize{10, 20};
    uint32_t m_style = 0;
    int32_t m_maskRowBytes = 4;

private:
    // Where DrawString is in its text, with the markup state the text has set so far.
    struct DrawState {
        const char* p = nullptr;
        bool alternate = false; // two-byte kana drawn as half-width kana
        int remembered = 0;     // the last colour markup number
    };
    // Draws the character at s.p and advances the pen; false stops the text.
    bool DrawStep(DrawState& s);
    // An ESC [ sequence: a kana-width switch, or a colour markup (two digits at most, then x).
    void ReadMarkup(DrawState& s);
    // Starts a new line before the character at p when it would pass the edge (line-break rules apply).
    void WrapBefore(const char* p);
    bool PushesFollowerPastEdge(const char* p, int penAfter, int edge) const;
};

// The text style table: sets the area's style bits, colours A-D from entry id; returns the style
// kind, 0 (changing nothing) for no area or an id above 82.
int ApplyTextStyle(int colorId, CTextArea* area);
// The colour id of an in-text markup number (0-36; others as 0).
int MarkupColorId(int markup);

// Bytes DrawString would lay out (markup counts nothing).
int CountTextChars(const char* text);
// The longest line in bytes; lines end at line feeds, carriage returns or maxPerLine bytes.
int MeasureText(const char* text, int* lineCount, int maxPerLine);
void MeasureTextSize(const char* text, Size* out, Size cell, int gapX, int gapY, int maxPerLine);

// The two Japanese line-break tests at one character of a text.
int IsLineStartForbidden(const char* position);
int IsLineEndForbidden(const char* position);
