#include "strategy/screen/one_line_hint.h"

#include <cstring>

#include "blit/surface.h"
#include "host/bytes.h"
#include "ui/text/text_area.h"

void COneLineHint::SetDefaultText(const char* text)
{
    size_t n = 0;
    if (text != nullptr) {
        while (text[n] != '\0') {
            const size_t width = host::IsSjisLeadByte(uint8_t(text[n])) && text[n + 1] != '\0' ? 2 : 1;
            if (n + width > kDefaultTextBytes - 1) {
                break; // never through the middle of a two-byte character
            }
            n += width;
        }
        std::memcpy(m_defaultText, text, n);
    }
    std::memset(m_defaultText + n, 0, kDefaultTextBytes - n);
}

void COneLineHint::SetText(const char* text)
{
    CQorvuSurface* surface = m_desc.source;
    if (text == nullptr || surface == nullptr) {
        return;
    }
    surface->Clear();
    surface->SetFlags(uint16_t(surface->Flags() | 1u));
    CTextArea area(surface);
    // A text longer than the strip goes on below it, where the surface clips it.
    area.DrawString(text[0] != '\0' ? text : m_defaultText);
    const Rect whole{0, 0, surface->Width(), surface->Height()};
    if (m_desc.srcX != 0 || m_desc.srcY != 0 || m_desc.srcW != whole.w || m_desc.srcH != whole.h) {
        SetSourceRect(whole);
    }
}
