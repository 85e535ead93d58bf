#pragma once

// Value texts of the world that need computing: short dates and biographies (shortened names are
// EllipsizeText in world/city_distance.h).

class CPerson;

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
