// Text expansion of the event scripts: escapes for names, variables and message texts, and the
// half-width hiragana the stored texts carry.
#include <cstdio>
#include <cstring>

#include "event/event_file.h"
#include "event/event_message_args.h"
#include "event/event_script.h"
#include "host/bytes.h"
#include "ui/message/message_request.h"
#include "world/city.h"
#include "world/district.h"
#include "world/force.h"
#include "world/person.h"
#include "world/person_tables.h"
#include "world/reference_tables.h"

namespace {

// The functions below share this one request: binding refills it, ExpandSpeakerText overwrites two
// of its persons, and ExpandEventText copies it for nested messages. ExpandEventText does not bind
// by itself, so a direct call works with whatever the last binding left here.
MessageRequest s_args;

// Indexed by half-width code, two bytes per character, starting at 0xA6. Code 0xB1 gives offset 2
// * (0xB1 - 0xA6) = 22, the twelfth character, あ. Reordering the literal would change the stored
// texts' reading.
constexpr char kHiragana[] =
    "をぁぃぅぇぉゃゅょっーあいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほまみむめもやゆよらりるれろわん";
// 56 codes of two bytes plus the terminator make 113. The check fails when the literal is compiled
// to an encoding with three bytes per kana, such as UTF-8, which would break the offsets.
static_assert(sizeof(kHiragana) == 2 * (0xDD - 0xA6 + 1) + 1);

// Appends bytes without passing the buffer's end and without cutting a double-byte character.
class ExpandBuffer {
public:
    // Stops at n bytes or at a terminator, whichever comes first, so n may exceed the text's
    // length.
    void Put(const char* text, size_t n)
    {
        size_t i = 0;
        while (i < n && text[i] != '\0') {
            const bool lead = host::IsSjisLeadByte(uint8_t(text[i])) && i + 1 < n && text[i + 1] != '\0';
            const size_t step = lead ? 2 : 1;
            // One byte stays reserved for the terminator that Take writes. A pair that does not
            // fit is left out whole.
            if (m_used + step > kExpandBufferBytes - 1) {
                m_full = true;
                return;
            }
            std::memcpy(m_bytes + m_used, text + i, step);
            m_used += step;
            i += step;
        }
    }
    void Put(const char* text) { Put(text, std::strlen(text)); }
    // Returns a new[] array cut to the text's length; the caller owns it and releases it with
    // delete[].
    char* Take()
    {
        m_bytes[m_used] = '\0';
        char* out = new char[m_used + 1];
        std::memcpy(out, m_bytes, m_used + 1);
        return out;
    }

private:
    char m_bytes[kExpandBufferBytes] = {};
    size_t m_used = 0;
    bool m_full = false;
};

// Tells whether a byte after a backslash is an escape; -1 means it is ordinary text. 'F' (0x46)
// gives 4 + 0x1C = 32. ExpandEventText uses just the sign of the result.
int EscapePosition(uint8_t c)
{
    switch (c) {
    case '#':
        return 0;
    case '$':
        return 1;
    case '%':
        return 2;
    case '&':
        return 3;
    default:
        return c >= 0x2A && c <= 0x96 ? 4 + (c - 0x2A) : -1;
    }
}

// The record texts are fixed fields; never read past them.
void PutRecordText(ExpandBuffer& out, const char* text, size_t limit)
{
    if (text != nullptr) {
        out.Put(text, strnlen(text, limit));
    }
}

void PutNumber(ExpandBuffer& out, int value)
{
    // A single digit is written full-width, as Shift-JIS 0x82 0x4F plus the value: 7 becomes 0x82
    // 0x56. Negative numbers and those from 10 up are written in plain ASCII digits.
    if (value >= 0 && value < 10) {
        const char digit[3] = {char(0x82), char(0x4F + value), '\0'};
        out.Put(digit, 2);
        return;
    }
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    out.Put(text);
}

// Form 0 writes the full name, 1 the given name, 2 the surname; another form, or a reference to no
// valid person, writes nothing.
void PutPerson(ExpandBuffer& out, int ref, int form)
{
    const CPerson* p = GetPerson(ResolvePersonRef(ref));
    if (p == nullptr || !p->IsValid()) {
        return;
    }
    if (form == 0) {
        out.Put(p->GetFullName(), strnlen(p->GetFullName(), 127));
    } else if (form == 1) {
        PutRecordText(out, p->GetGivenName(), 5);
    } else if (form == 2) {
        PutRecordText(out, p->GetSurname(), 5);
    }
}

} // namespace

MessageRequest& GetEventMessageArgs()
{
    return s_args;
}

void BindMessageArgsFromVariables()
{
    // Clearing first keeps arguments of an earlier message from showing through where a variable
    // names nothing valid.
    InitEmptyMessageRequest(&s_args);
    for (int i = 0; i < 9; ++i) {
        // Each kind has its own block of nine script variables, here 63 to 71. Persons go through
        // reference resolution, while the other kinds take the variable's value directly as the
        // index.
        CPerson* person = GetPerson(ResolvePersonRef(GetScriptVariable(63 + i)));
        if (person != nullptr && person->IsValid()) {
            SetMessagePersonArg(&s_args, i, person);
        }
        if (CCity* city = GetCity(GetScriptVariable(89 + i))) {
            SetMessageCityArg(&s_args, i, city);
        }
        if (CDistrict* d = GetDistrict(GetScriptVariable(98 + i))) {
            SetMessageDistrictArg(&s_args, i, d);
        }
        CForce* force = GetForce(GetScriptVariable(107 + i));
        if (force != nullptr && force->IsValid()) {
            SetMessageForceArg(&s_args, i, force);
        }
        CItem* item = GetItem(GetScriptVariable(116 + i));
        if (item != nullptr && item->IsValid()) {
            SetMessageItemArg(&s_args, i, item);
        }
        SetMessageNumberArg(&s_args, i, GetScriptVariable(37 + i));
        // String variables are counted from 1 here, the argument slots from 0.
        SetMessageStringArg(&s_args, i, GetStringVariable(i + 1));
    }
}

char* ExpandSpeakerText(int a, int b, const char* text)
{
    // Binding must come first, since it clears the request and would wipe the two speakers set
    // below. An id out of range, such as -1, leaves the person bound from the variables in place.
    BindMessageArgsFromVariables();
    if (a >= 0 && a < kPersonCount && GetPerson(a) != nullptr) {
        SetMessagePersonArg(&s_args, 0, GetPerson(a));
    }
    if (b >= 0 && b < kPersonCount && GetPerson(b) != nullptr) {
        SetMessagePersonArg(&s_args, 1, GetPerson(b));
    }
    return ExpandEventText(text);
}

// Copies the text while replacing escapes, each a backslash, a letter and hex digits. A null text
// counts as empty and still yields an allocated string, so the caller releases the result in
// either case.
char* ExpandEventText(const char* text)
{
    ExpandBuffer out;
    const uint8_t* p = reinterpret_cast<const uint8_t*>(text != nullptr ? text : "");
    while (*p != 0) {
        const uint8_t c = *p;
        // Tested before the backslash and the half-width range, because the second byte of a
        // Shift-JIS pair can have the value 0x5C or lie between 0xA6 and 0xDD.
        if (host::IsSjisLeadByte(c)) {
            if (p[1] == 0) {
                break; // a lead byte without its trail is dropped: the output stays valid Shift-JIS
            }
            out.Put(reinterpret_cast<const char*>(p), 2);
            p += 2;
            continue;
        }
        if (c == '\\') {
            ++p;
            const int position = *p != 0 ? EscapePosition(*p) : -1;
            if (position < 0) {
                continue; // the backslash is dropped; the byte is read as text
            }
            const uint8_t escape = *p++;
            const char* digits = reinterpret_cast<const char*>(p);
            // The '#' escape takes four digits because it packs two fields; the others take three.
            // Reading resumes where the digit cursor stands afterwards.
            const int value = int(ParseHexDigits(digits, escape == '#' ? 4 : 3));
            p = reinterpret_cast<const uint8_t*>(digits);
            switch (escape) {
            case '#':
                // Bits 0 to 10 are the person reference and bits 11 to 13 the name form: 0x1005 is
                // the surname (form 2) of reference 5.
                PutPerson(out, value & 0x7FF, (value >> 11) & 7);
                break;
            case '$':
            case '1':
                out.Put(GetStringVariable(value));
                break;
            case '%': {
                // Works on a copy so that the shared request keeps its own message id. The fetched
                // text is appended as it comes, without another pass over escapes inside it.
                MessageRequest request;
                CopyMessageRequest(&s_args, &request);
                request.messageId = 25000 + value;
                SetLastEventMessageId(25000 + value);
                out.Put(GetMessageText(&request));
                break;
            }
            case '+':
                PutNumber(out, GetScriptVariable(value));
                break;
            case 'F': {
                const CCity* city = GetCity(ResolveCityRef(value));
                PutRecordText(out, city != nullptr ? city->GetName() : nullptr, 16);
                break;
            }
            case 'M': {
                const CDistrict* d = GetDistrict(ResolveDistrictRef(value));
                if (d != nullptr) {
                    out.Put(d->GetCommanderFullName());
                }
                break;
            }
            case 'U': {
                const CForce* f = GetForce(ResolveForceRef(value));
                if (f != nullptr && f->IsValid()) {
                    out.Put(f->GetRulerFullName());
                }
                break;
            }
            case 'g': {
                const CItem* item = GetItem(ResolveItemRef(value));
                PutRecordText(out, item != nullptr && item->IsValid() ? item->GetName() : nullptr, 20);
                break;
            }
            case 'l': {
                CKingdomElement* table = GetKingdomTable();
                const CKingdom* k = table != nullptr ? table->GetKingdom(ResolveKingdomRef(value)) : nullptr;
                PutRecordText(out, k != nullptr && k->IsValid() ? k->GetName() : nullptr, 16);
                break;
            }
            case 'x':
                PutPerson(out, value, 0);
                break;
            case '{': {
                const CRank* r = GetRank(ResolveRankRef(value));
                PutRecordText(out, r != nullptr && r->IsValid() ? r->GetName() : nullptr, 24);
                break;
            }
            // An accepted escape letter with no case of its own writes nothing, but its digits
            // have already been consumed.
            default:
                break;
            }
            continue;
        }
        if (c >= 0xA6 && c <= 0xDD) {
            out.Put(kHiragana + 2 * (c - 0xA6), 2);
        } else {
            out.Put(reinterpret_cast<const char*>(p), 1);
        }
        ++p;
    }
    return out.Take();
}
