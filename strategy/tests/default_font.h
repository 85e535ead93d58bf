#pragma once

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ovgl/memory_allocator.h"
#include "ui/text/glyph_font.h"
#include "ui/text/glyph_render.h"

// The default data's font, for the tests that look at drawn texts.
class DefaultFont {
public:
    DefaultFont()
    {
        std::ifstream in(std::string(QV_DATA_DIR) + "/font/F_FONTJ.qvu", std::ios::binary);
        m_font.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        m_loaded = SetGlyphFontImage(m_font.data(), m_font.size());
        CreateGlyphWorkSurfaces(ovgl::GetRootAllocator()); // texts on opaque surfaces go through them
    }
    ~DefaultFont()
    {
        ReleaseGlyphWorkSurfaces();
        ResetGlyphFontState();
    }
    DefaultFont(const DefaultFont&) = delete;
    DefaultFont& operator=(const DefaultFont&) = delete;
    bool Loaded() const { return m_loaded; }

private:
    std::vector<uint8_t> m_font;
    bool m_loaded = false;
};
