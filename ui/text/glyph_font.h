#pragma once

// The glyph font image and the shared font state: the sorted two-byte code table and the glyph areas
// of the selected size. Glyphs are 4 bits a pixel, the left pixel in the low nibble.
//
// Image layout (offsets follow from the glyph count N):
//   0: N (u32 LE); 4: N two-byte codes, lead byte first, ascending;
//   then per size kind 0, 1, 2: 186 one-byte glyphs of c*c/4 bytes, N two-byte glyphs of c*c/2 bytes,
//   with the cell height c = 20, 24, 64.

#include <cstddef>
#include <cstdint>

constexpr int kGlyphSizeKinds = 3;
constexpr int kOneByteGlyphCount = 186;

struct GlyphFontState {
    int sizeKind = -1;
    int count = 0;
    const uint8_t* codes = nullptr;
    const uint8_t* fullBase = nullptr;
    const uint8_t* halfBase = nullptr;
    const uint8_t* image = nullptr;
    size_t imageSize = 0;
};

// {half-width glyph width, height} of a size kind; {0, 0} for others.
void GetGlyphCellSize(int kind, int* width, int* height);
// Byte offset of a size kind's one-byte (full == false) or two-byte glyph area for N codes.
size_t GlyphAreaOffset(int glyphCount, int kind, bool full);
size_t GlyphFontImageSize(int glyphCount);

// The one font state of the program.
GlyphFontState* GetGlyphFontState();
// Points the state at a loaded font image (borrowed; it must outlive every drawing call) and
// selects size 0. An image too short for its own count is refused (the state stays empty) with a
// log line.
bool SetGlyphFontImage(const uint8_t* image, size_t size);
void ResetGlyphFontState();
// Reads "font/F_FONTJ.qvu" of the program folder into the program's font image and selects it.
// The read runs on while start-up goes on: GetGlyphFontState (and a reset) wait for it first. A
// missing or short file is logged and leaves every glyph empty. Returns 1 when the read is under
// way (or done).
int LoadGlyphFont();
// The same from a name in a folder kind of CFile (tests read a font of their own).
int LoadGlyphFontFile(const char* name, int folderKind);

void SelectFontSize(GlyphFontState* state, int index);
// The glyph bitmap of a code word in the selected size and its width in cells (1 or 2). Never
// null: a missing glyph, or a font that is absent or too short, gives an empty glyph.
const uint8_t* LookupGlyph(const GlyphFontState* state, uint16_t codeWord, int* cells);
