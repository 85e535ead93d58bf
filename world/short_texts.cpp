#include "world/short_texts.h"

#include "platform/ring_string_buffer.h"
#include "platform/text_format.h"
#include "world/person.h"
#include "world/player_port.h"
#include "world/reference_tables.h"

const char* FormatShortDateText(const char* text)
{
    char* out = TakeScratchString(GetScratchRing());
    // The date starts at the sixth byte; a shorter text has none (and nothing past its end is read).
    if (TextLength(text) <= 5) {
        return out;
    }
    CopySjisText(text + 5, out, 11);
    if (TextLength(out) >= 3) {
        out[2] = '/';
    }
    return out;
}

int GetBiographyMessageId(int personId)
{
    struct Range {
        int first;
        int last;
        int base;
    };
    // The narrower range comes first: it lies inside the one after it.
    static constexpr Range kRanges[] = {
        {0, 799, 15000},     {800, 899, 14950},   {900, 999, 14887},
        {1225, 1231, 14642}, {1150, 1299, 14702}, {1300, 1349, 14480},
    };
    for (const Range& range : kRanges) {
        if (personId >= range.first && personId <= range.last) {
            return personId + range.base;
        }
    }
    return -1;
}

const char* GetPersonBiographyText(const CPerson* person)
{
    if (person == nullptr) {
        return "";
    }
    const int id = person->GetId();
    if (id >= kFirstNewOfficer && id <= kLastNewOfficer) {
        const CMakePerson* slot = GetMakePersonTable()->GetMakePerson(id - kFirstNewOfficer);
        return slot == nullptr ? "" : slot->GetBiographyText();
    }
    const int messageId = GetBiographyMessageId(id);
    if (messageId == -1) {
        return "";
    }
    return GetPlayerPort().GetMessageText(messageId);
}
