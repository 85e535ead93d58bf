#include "event/recollection.h"

#include <cstring>

#include "event/event_hooks.h"
#include "host/bytes.h"
#include "ui/message/message_request.h"
#include "world/city.h"
#include "world/force.h"
#include "world/game_data.h"
#include "world/person.h"
#include "world/record_bits.h"
#include "world/reference_tables.h"
#include "world/table_counts.h"

namespace {

constexpr int kRecordCount = 120;
constexpr int kNoPerson = 0xFFF;
// The regions that categories 1-6 stand for.
constexpr int kCategoryRegion[7] = {-1, 0, 1, 3, 4, 2, 5};

const uint8_t* Record(int r)
{
    CKaisouDataElement* table = GetKaisouDataTable();
    const CKaisouData* d = table != nullptr ? table->GetKaisouData(r) : nullptr;
    return d != nullptr ? d->GetRecord() : nullptr;
}

uint32_t Word(const uint8_t* rec, int n)
{
    return host::ReadLE32(rec + 4 * n);
}

bool InUse(int r)
{
    const uint8_t* rec = Record(r);
    return rec != nullptr && GetBits(Word(rec, 0), 9, 8) != 0xFF;
}

int KindOf(int r)
{
    return int(GetBits(Word(Record(r), 0), 9, 8));
}

const uint8_t* Kind(int kind)
{
    CKaisouDataKindElement* table = GetKaisouDataKindTable();
    const CKaisouDataKind* k = table != nullptr ? table->GetKaisouDataKind(kind) : nullptr;
    return k != nullptr && Word(k->GetRecord(), 1) != 0 ? k->GetRecord() : nullptr;
}

// The record's kind when the record and its kind are in use.
const uint8_t* LiveKind(int r)
{
    return InUse(r) ? Kind(KindOf(r)) : nullptr;
}

int Category(int r)
{
    const uint8_t* k = LiveKind(r);
    return k != nullptr ? k[0] : -1;
}

int Time(int r)
{
    return int16_t(GetBits(Word(Record(r), 1), 0, 16));
}

int ForceOf(int r)
{
    return int(GetBits(Word(Record(r), 1), 16, 7));
}

int CityOf(int r)
{
    return int(GetBits(Word(Record(r), 42), 0, 7));
}

int PersonOf(int r)
{
    const int p = int(GetBits(Word(Record(r), 42), 7, 12));
    return p == kNoPerson ? -1 : p;
}

int IdOf(int r)
{
    return int(GetBits(Word(Record(r), 0), 0, 9));
}

bool IsOwn(int r)
{
    return GetBits(Word(Record(r), 42), 19, 1) != 0;
}

const CForce* LiveForce(int f)
{
    const CForce* force = GetForce(f);
    return force != nullptr && force->IsValid() ? force : nullptr;
}

// The first record in use of a kind in use with the category, or -1.
int FirstOfCategory(int category)
{
    for (int r = 0; r < kRecordCount; ++r) {
        if (Category(r) == category) {
            return r;
        }
    }
    return -1;
}

// The record with the smallest (or largest) time among those the test takes; ties lowest index.
template <typename Test> int Extreme(bool largest, Test test)
{
    int best = -1;
    for (int r = 0; r < kRecordCount; ++r) {
        if (Category(r) < 0 || !test(r)) {
            continue;
        }
        if (best == -1 || (largest ? Time(r) > Time(best) : Time(r) < Time(best))) {
            best = r;
        }
    }
    return best;
}

bool CitiesDifferFromNow(int r)
{
    const uint8_t* rec = Record(r);
    for (int c = 0; c < kCityCount; ++c) {
        const bool held = Word(rec, 2 + c) != 0;
        const bool owns = GetCity(c) != nullptr && GetCity(c)->GetForceIndex() == ForceOf(r);
        if (held != owns) {
            return true;
        }
    }
    return false;
}

} // namespace

bool IsRecollectionEligible(int r)
{
    const uint8_t* kind = LiveKind(r);
    if (kind == nullptr) {
        return false;
    }
    if (GetBits(Word(kind, 8), 7, 1) != 0) {
        bool anyStart = false;
        for (int i = 0; i < kRecordCount && !anyStart; ++i) {
            anyStart = InUse(i) && KindOf(i) == 0;
        }
        if (!IsOwn(r) || !anyStart) {
            return false;
        }
    }
    const int category = kind[0];
    const int force = ForceOf(r);
    if (category >= 1 && category <= 6) {
        if (LiveForce(force) == nullptr) {
            return false;
        }
        for (int c = 0; c < kCityCount; ++c) {
            const CCity* city = GetCity(c);
            if (city->GetRegion() == kCategoryRegion[category] && city->GetForceIndex() != force) {
                return false;
            }
        }
        return true;
    }
    if (category == 7) {
        return LiveForce(force) != nullptr && LiveForce(force)->CountCities() > 20;
    }
    if (category == 8 || category == 9) {
        const CPerson* p = GetPerson(PersonOf(r));
        return LiveForce(force) != nullptr && p != nullptr && p->IsValid() && p->IsServing() &&
               p->GetForceIndex() == force;
    }
    return true;
}

bool IsRecollectionSuperseded(int r)
{
    if (!InUse(r)) {
        return false;
    }
    const int category = Category(r);
    const int a = FirstOfCategory(24);
    if (a != -1 && Time(a) == Time(r) && ((category == 10 && PersonOf(r) == 233) || IdOf(r) < IdOf(a))) {
        return true;
    }
    const int b = FirstOfCategory(17);
    if (b != -1 && Time(b) == Time(r) && (category == 8 || category == 9) && IdOf(r) < IdOf(b)) {
        return true;
    }
    const int c = FirstOfCategory(25);
    return c != -1 && Time(c) == Time(r) && IdOf(r) < IdOf(c);
}

int ScoreRecollection(int r)
{
    const uint8_t* kind = LiveKind(r);
    if (kind == nullptr) {
        return -1;
    }
    int score = GetSignedBits(Word(kind, 8), 9, 10) + (IsOwn(r) ? 100 : 0);
    const auto inRange = [](int c, int lo, int hi) { return c >= lo && c <= hi; };
    const int picks[5] = {
        Extreme(false, [&](int i) { return IsOwn(i) && inRange(Category(i), 1, 7); }),
        Extreme(true, [&](int i) { return inRange(Category(i), 1, 7); }),
        Extreme(false, [&](int i) { return IsOwn(i) && Category(i) == 8; }),
        Extreme(false, [&](int i) { return IsOwn(i) && Category(i) == 10; }),
        Extreme(true, [&](int i) { return IsOwn(i) && (Category(i) == 13 || Category(i) == 14); }),
    };
    for (int i = 0; i < 5; ++i) {
        if (picks[i] == r && (i != 1 || CitiesDifferFromNow(r))) {
            score += 200;
        }
    }
    return score;
}

int GetRecollectionYear(int r)
{
    const CGameData* world = GetGameData();
    return (Time(r) + world->GetStartMonthIndex()) / 12 + world->GetStartYear();
}

int ChooseRecollections(int* out8)
{
    int scores[kRecordCount];
    for (int r = 0; r < kRecordCount; ++r) {
        scores[r] = IsRecollectionEligible(r) && !IsRecollectionSuperseded(r) ? ScoreRecollection(r) : -1;
    }
    int taken[kRecollectionEntries];
    for (int& t : taken) {
        int best = -1;
        for (int r = 0; r < kRecordCount; ++r) {
            if (scores[r] >= 0 && (best == -1 || scores[r] > scores[best])) {
                best = r;
            }
        }
        t = best;
        if (best != -1) {
            scores[best] = -1;
        }
    }
    int count = 0;
    bool ordered[kRecollectionEntries] = {};
    for (int n = 0; n < kRecollectionEntries; ++n) {
        int best = -1;
        for (int i = 0; i < kRecollectionEntries; ++i) {
            const int r = taken[i];
            if (r == -1 || ordered[i] || !InUse(r)) {
                continue;
            }
            const int key = Time(r) + (Category(r) == 12 ? 1 : 0);
            const int bestKey = best == -1 ? 0 : Time(taken[best]) + (Category(taken[best]) == 12 ? 1 : 0);
            if (best == -1 || key < bestKey || (key == bestKey && r < taken[best])) {
                best = i;
            }
        }
        if (best == -1) {
            break;
        }
        ordered[best] = true;
        out8[count++] = taken[best];
    }
    for (int i = count; i < kRecollectionEntries; ++i) {
        out8[i] = -1;
    }
    return count;
}

void PlayRecollection()
{
    int entries[kRecollectionEntries];
    const int count = ChooseRecollections(entries);
    if (count < 2) {
        return; // fewer than two entries: nothing is shown
    }
    EventHooks& h = GetEventHooks();
    h.playBgm(kRecollectionMusic);
    for (int i = 0; i < count && !h.isLeaveRequested(); ++i) {
        const int r = entries[i];
        if (LiveKind(r) == nullptr) {
            continue; // freed before it was shown
        }
        MessageRequest request;
        InitEmptyMessageRequest(&request);
        request.messageId = kRecollectionFirstMessage + Category(r);
        if (CPerson* p = GetPerson(PersonOf(r)); p != nullptr && p->IsValid()) {
            SetMessagePersonArg(&request, 0, p);
        }
        if (CCity* city = GetCity(CityOf(r))) {
            SetMessageCityArg(&request, 0, city);
        }
        SetMessageNumberArg(&request, 0, GetRecollectionYear(r));
        SetMessageNumberArg(&request, 1, IsOwn(r) ? -1 : 0);
        SetMessageNumberArg(&request, 2, int16_t(host::ReadLE16(Record(r) + 172)));
        for (int s = 0; s < 3; ++s) {
            char text[14] = {};
            std::memcpy(text, Record(r) + 176 + 13 * s, 13);
            SetMessageStringArg(&request, s, text);
        }
        const char* text = GetMessageText(&request);
        if (text != nullptr && text[0] != '\0') {
            h.showText(text, 1);
        }
    }
    h.fadeOutBgm(2000);
}
