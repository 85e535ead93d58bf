#pragma once

#include "ui/sprite/sprite.h"

// The one-line strip of the bottom panel that shows the narration of the command under the cursor,
// or its default text (a greeting with the ruler) when there is nothing to say.
class COneLineHint : public CQorvuSprite {
public:
    static constexpr int kDefaultTextBytes = 256;

    // At most 255 bytes, cut before a character that would not fit whole; null empties.
    void SetDefaultText(const char* text);
    // Redraws the strip: the text, or the default text when it is empty. Null or no surface: nothing.
    void SetText(const char* text);
    const char* GetDefaultText() const { return m_defaultText; }

private:
    char m_defaultText[kDefaultTextBytes] = {};
};
