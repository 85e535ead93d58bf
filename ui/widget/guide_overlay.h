#pragma once

// The advisor's guidance lines over the dimmed screen: one shared overlay sprite carries the guide
// picture beside the speaker (the guidance sequences hold no sprite of their own).

// A line spoken by person speaker with guide picture 0-36 beside it; -1 shows it without one (and
// takes away a picture still shown).
void ShowGuideNoticeLine(int speaker, int picture, const char* text);
// The end of a guidance sequence: the message window ends its message, the picture fades out,
// the dim is counted down and the sprite is taken off its manager.
void EndGuideOverlay();
// Tests: the shared sprite unlinked.
void ResetGuideOverlay();
