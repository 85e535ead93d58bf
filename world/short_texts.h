#pragma once

// Value texts of the world that need computing: shortened names, short dates and biographies.

class CPerson;

// A scratch-string copy of the text, cut to max - 2 bytes (never inside a two-byte character) and
// closed with "…" when it is longer than max bytes; max must be 2-128, else the empty text. A null
// text gives an empty scratch string.
const char* EllipsizeText(const char* text, int max);

// "12/18 19:40" of "2026-12-18 19:40:00": at most 11 bytes from the sixth byte, the third of them
// made "/". A text of five bytes or fewer gives an empty scratch string.
const char* FormatShortDateText(const char* text);

// The person's biography from the message files (by id range); an added officer's comes from his
// new-officer record. The text lives in the message manager's output (until its next text) or in
// the record; the empty text when there is none.
const char* GetPersonBiographyText(const CPerson* person);
inline const char* GetBiographyMessageText(const CPerson* person)
{
    return GetPersonBiographyText(person);
}

// The message id of a person's biography, -1 for ids without one in the message files.
int GetBiographyMessageId(int personId);
