/*
 * Loads the glyph image in the background and turns character codes into pointers to 4-bit bitmaps
 * inside it. LoadGlyphFontFile queues the read and returns; the next GetGlyphFontState or
 * ResetGlyphFontState waits in FinishFontRead, which hands the bytes to SetGlyphFontImage for the
 * length check. SelectFontSize then fixes the two glyph areas that LookupGlyph reads from. The
 * state borrows the image buffer, so it has to be reset before that buffer is replaced.
 */
#include "ui/text/glyph_font.h"

#include <memory>

#include "host/bytes.h"
#include "ovgl/file_system.h"
#include "ovgl/system.h"
#include "platform/err_log_file.h"
#include "platform/file.h"
#include "platform/text_format.h"
#include "ui/text/text_utils.h"

namespace {

GlyphFontState s_font;
// Read straight in: the file is large and a zero fill first would touch every page twice.
std::unique_ptr<uint8_t[]> s_fontImage;
size_t s_fontImageSize = 0;
// The read runs on the file system's worker while start-up goes on; the first use of the font
// state waits for it.
CFile s_fontFile;
bool s_fontReadPending = false;

ovgl::CFileSystem* FontFileSystem()
{
    ovgl::CDX9System* system = ovgl::GetSystem();
    return system != nullptr ? system->GetFileSystem() : nullptr;
}

// Waits for a read still running, then selects the image or, when it failed, leaves every glyph
// empty. Returns the image's state: true when selected.
bool FinishFontRead()
{
    if (!s_fontReadPending) {
        return s_font.image != nullptr;
    }
    // Cleared before SetGlyphFontImage runs: that function resets the state, and a reset with the
    // flag still set would come back in here.
    s_fontReadPending = false;
    ovgl::CFileSystem* fs = FontFileSystem();
    int state = ovgl::kRequestFailed;
    if (fs == nullptr || fs->WaitState(s_fontFile.GetHandle(), &state) != ovgl::kFsOk) {
        state = ovgl::kRequestFailed;
    }
    s_fontFile.Close();
    if (state != ovgl::kRequestReady) {
        LogLine("font: the glyph image could not be read\n");
        s_fontImage.reset();
        s_fontImageSize = 0;
        return false;
    }
    return SetGlyphFontImage(s_fontImage.get(), s_fontImageSize);
}
const uint8_t kEmptyGlyph[64 * 64 / 2] = {};

// A glyph is handed out only when the largest read a renderer may make from it stays in the image.
const uint8_t* Checked(const GlyphFontState* state, const uint8_t* glyph)
{
    size_t offset = size_t(glyph - state->image);
    // The full 2048 bytes are asked for in the small sizes too. In an image of exact length the
    // last two-byte glyph of kind 2 starts 2048 bytes before the end and just passes.
    return offset + sizeof(kEmptyGlyph) <= state->imageSize ? glyph : kEmptyGlyph;
}

int CellHeight(int kind)
{
    return kind == 0 ? 20 : kind == 1 ? 24 : kind == 2 ? 64 : 0;
}

} // namespace

void GetGlyphCellSize(int kind, int* width, int* height)
{
    int w = kind == 0 ? 10 : kind == 1 ? 12 : kind == 2 ? 32 : 0;
    *width = w;
    *height = CellHeight(kind);
}

size_t GlyphAreaOffset(int glyphCount, int kind, bool full)
{
    // With 1000 codes the header takes 2004 bytes and kind 0 takes 186 * 100 + 1000 * 200 =
    // 218600, so kind 1 starts at 220604 and its two-byte glyphs at 247388.
    size_t offset = 4 + 2 * size_t(glyphCount);
    for (int k = 0; k < kind; ++k) {
        size_t c = size_t(CellHeight(k));
        offset += kOneByteGlyphCount * (c * c / 4) + size_t(glyphCount) * (c * c / 2);
    }
    if (full) {
        size_t c = size_t(CellHeight(kind));
        offset += kOneByteGlyphCount * (c * c / 4);
    }
    return offset;
}

size_t GlyphFontImageSize(int glyphCount)
{
    // A kind one past the last makes the loop add up all three kinds, which is the end of the
    // image.
    return GlyphAreaOffset(glyphCount, kGlyphSizeKinds, false);
}

GlyphFontState* GetGlyphFontState()
{
    FinishFontRead();
    return &s_font;
}

void ResetGlyphFontState()
{
    if (s_fontReadPending) {
        FinishFontRead(); // the worker must be done with the image before it may go
    }
    s_font = GlyphFontState();
}

bool SetGlyphFontImage(const uint8_t* image, size_t size)
{
    ResetGlyphFontState();
    if (image == nullptr || size < 4) {
        LogLine("font: no glyph image\n");
        return false;
    }
    uint32_t count = host::ReadLE32(image);
    // The limit on the count comes first, so the cast to int and the size sum work on a small
    // number. A longer image is accepted.
    if (count > 65536 || GlyphFontImageSize(int(count)) > size) {
        LogLine("font: glyph image shorter than its glyph count says\n");
        return false;
    }
    s_font.image = image;
    s_font.imageSize = size;
    s_font.count = int(count);
    s_font.codes = image + 4;
    // Takes effect because the reset put sizeKind back to -1; otherwise index 0 could pass for
    // already selected.
    SelectFontSize(&s_font, 0);
    return true;
}

void SelectFontSize(GlyphFontState* state, int index)
{
    if (state == nullptr || index < 0 || index >= kGlyphSizeKinds || index == state->sizeKind ||
        state->image == nullptr) {
        return;
    }
    state->sizeKind = index;
    state->halfBase = state->image + GlyphAreaOffset(state->count, index, false);
    state->fullBase = state->image + GlyphAreaOffset(state->count, index, true);
}

const uint8_t* LookupGlyph(const GlyphFontState* state, uint16_t codeWord, int* cells)
{
    uint8_t low = uint8_t(codeWord & 0xFF);
    bool full = IsSjisLeadByte(low);
    if (cells != nullptr) {
        *cells = full ? 2 : 1;
    }
    if (state == nullptr || state->image == nullptr || state->sizeKind < 0) {
        return kEmptyGlyph;
    }
    size_t c = size_t(CellHeight(state->sizeKind));
    if (!full) {
        int index;
        int hi = codeWord >> 8;
        if (codeWord >= 0xA000 && codeWord <= 0xF9FF) {
            // Bytes 0xA0 to 0xF9 map to entries 96 to 185, right behind the 96 entries of 0x20 to
            // 0x7F.
            index = hi - 64;
        } else if (int16_t(codeWord) < 0x2000) {
            // The signed compare catches codes below 0x2000 and also those from 0x8000 up that the
            // first branch left over.
            index = 32;
        } else {
            index = hi - 32;
        }
        if (index < 0 || index >= kOneByteGlyphCount) {
            index = 32;
        }
        return Checked(state, state->halfBase + size_t(index) * (c * c / 4));
    }
    // The code word holds the lead byte low, the table holds it first: 0xA082 is looked up as
    // 0x82A0.
    uint16_t wanted = uint16_t(low << 8 | codeWord >> 8);
    int n = state->count;
    if (n == 0) {
        return kEmptyGlyph;
    }
    auto codeAt = [state](int i) { return uint16_t(host::ReadBE16(state->codes + 2 * i)); };
    // One halving step, then a linear scan; it relies on the codes being in ascending order.
    int start = (n > 0 && wanted >= codeAt(n / 2)) ? n / 2 : 0;
    for (int i = start; i < n; ++i) {
        if (codeAt(i) == wanted) {
            return Checked(state, state->fullBase + size_t(i) * (c * c / 2));
        }
    }
    // A code that is not in the table gets the first two-byte glyph.
    return Checked(state, state->fullBase);
}

int LoadGlyphFont()
{
    return LoadGlyphFontFile("font/F_FONTJ.qvu", kFolderProgram);
}

int LoadGlyphFontFile(const char* name, int folderKind)
{
    // Also waits for an earlier read, which still uses the same file object and buffer.
    ResetGlyphFontState();
    if (s_fontFile.OpenRead(name, 0, folderKind) == 0) {
        return 0; // the open logged it
    }
    uint32_t size = s_fontFile.GetSize();
    ovgl::CFileSystem* fs = FontFileSystem();
    uint64_t queued = 0;
    if (size == 0 || fs == nullptr) {
        s_fontFile.Close();
        LogLine("font: the glyph image could not be read\n");
        return 0;
    }
    s_fontImage.reset(new uint8_t[size]);
    s_fontImageSize = size;
    if (fs->Read(s_fontFile.GetHandle(), s_fontImage.get(), size, &queued, 1) != ovgl::kFsOk) {
        s_fontFile.Close();
        s_fontImage.reset();
        s_fontImageSize = 0;
        LogLine("font: the glyph image could not be read\n");
        return 0;
    }
    // Must be set before FinishFontRead below, which returns at once without it.
    s_fontReadPending = true;
    if (queued != size) {
        // Shorter than its size said: the queued part must land before the image goes.
        s_fontImageSize = size_t(queued);
        FinishFontRead();
        ResetGlyphFontState();
        s_fontImage.reset();
        s_fontImageSize = 0;
        return 0;
    }
    return 1;
}
