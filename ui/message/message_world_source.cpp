/*
 * Answers the message interpreter's queries from the world model. Many queries turn the untyped
 * pointer back into its class and forward one call; others combine a few calls into ages,
 * seniority or the ruler of a force. Row queries go to the installed row provider first, and to a
 * small built-in set when the provider lacks that function. The single source object has no state
 * of its own; it reads the row provider and the game data at the time of the call.
 */
#include "ui/message/message_world_source.h"

#include "platform/text_format.h"
#include "ui/text/text_utils.h"
#include "world/city.h"
#include "world/force.h"
#include "world/game_data.h"
#include "world/person.h"
#include "world/random.h"

namespace {

MessageRowProvider s_rows;

const CPerson* AsPerson(const void* p)
{
    return static_cast<const CPerson*>(p);
}

// Without game data the year counts as 0 and the age comes out negative, but two ages still
// compare rightly: births in 160 and 165 give -160 and -165, and in year 200 they give 40 and 35.
int AgeOf(const CPerson* p)
{
    CGameData* game = GetGameData();
    return (game != nullptr ? game->GetYear() : 0) - p->GetBirthYear();
}

bool IsTopRuler(const CPerson* p)
{
    return p->IsRuler() && p->GetRankIndex() == 0;
}

class CWorldMessageSource : public IMessageObjectSource {
public:
    bool GetRowText(MessageObjectKind kind, const void* object, int row, char* out, int size) override
    {
        // An installed provider answers alone: its false is final and the built-in name rows are
        // not tried. The text and value functions are tested separately.
        if (s_rows.text != nullptr) {
            return s_rows.text(kind, object, row, out, size);
        }
        const char* text = nullptr;
        if (kind == kMsgPerson) {
            const CPerson* p = AsPerson(object);
            switch (row) {
            case 0:
                text = p->GetFullName();
                break;
            case 1:
                text = p->GetNameReading();
                break;
            case 2:
                text = p->GetSurname();
                break;
            case 3:
                text = p->GetGivenName();
                break;
            case 4:
                text = p->GetCourtesyName();
                break;
            default:
                break;
            }
        } else if (kind == kMsgForce && (row == 0 || row == 1)) {
            text = static_cast<const CForce*>(object)->GetRulerFullName();
        } else if (kind == kMsgCity && row == 0) {
            text = static_cast<const CCity*>(object)->GetName();
        }
        if (text == nullptr) {
            // Nothing has been written to out here, so the caller may read it only after true.
            return false;
        }
        CopySjisBounded(out, size_t(size), text);
        return true;
    }
    int GetRowValue(MessageObjectKind kind, const void* object, int row) override
    {
        if (s_rows.value != nullptr) {
            return s_rows.value(kind, object, row);
        }
        if (kind == kMsgPerson && row == 0) {
            return AsPerson(object)->GetId();
        }
        return 0;
    }
    int GetPersonId(const void* p) override { return AsPerson(p)->GetId(); }
    int GetFatherId(const void* p) override { return AsPerson(p)->GetFatherId(); }
    int GetMotherId(const void* p) override { return AsPerson(p)->GetMotherId(); }
    const void* GetPersonById(int id) override { return id >= 0 ? GetPerson(id) : nullptr; }
    bool IsSpouseOf(const void* p, int id) override { return AsPerson(p)->IsSpouseOf(id); }
    bool IsSwornBrotherOf(const void* p, int id) override { return AsPerson(p)->IsSwornBrotherOf(id); }
    bool IsBloodRelativeOf(const void* p, int id) override { return AsPerson(p)->IsBloodRelativeOf(id); }
    bool LikesPerson(const void* p, int id) override { return AsPerson(p)->LikesPerson(id); }
    bool DislikesPerson(const void* p, int id) override { return AsPerson(p)->DislikesPerson(id); }
    bool IsNotYoungerThan(const void* a, const void* b) override { return AgeOf(AsPerson(a)) >= AgeOf(AsPerson(b)); }
    // a speaks down to b exactly when b looks up to a.
    bool SpeaksDownTo(const void* a, const void* b) override { return LooksUpTo(b, a); }
    bool LooksUpTo(const void* a, const void* b) override
    {
        const CPerson* x = AsPerson(a);
        const CPerson* y = AsPerson(b);
        // The order decides: a ruler of rank index 0 looks up to nobody, so between two such
        // rulers the answer is false before the next test can make either one the superior.
        if (x == nullptr || y == nullptr || x->GetId() == y->GetId() || IsTopRuler(x)) {
            return false;
        }
        if (IsTopRuler(y) || x->IsChildOf(y->GetId())) {
            return true;
        }
        // Between sworn brothers, x looks up to the one his own sworn-brother id names, whatever
        // the ages, or else to an older one. Born in 161 and 163, the second looks up to the
        // first; equal ages do not count.
        if (x->IsSwornBrotherOf(y->GetId()) && (x->GetSwornBrotherId() == y->GetId() || AgeOf(x) < AgeOf(y))) {
            return true;
        }
        return x->IsSpouseOf(y->GetId()) && y->IsMale();
    }
    int GetCompatibilityDistance(const void* a, const void* b) override
    {
        return AsPerson(a)->GetCompatibilityDistance(AsPerson(b));
    }
    int GetForceIndex(const void* p) override { return AsPerson(p)->GetForceIndex(); }
    bool IsRuler(const void* p) override { return AsPerson(p)->IsRuler(); }
    int GetRankByte(const void* p) override { return AsPerson(p)->GetRankIndex(); }
    const void* GetForceRuler(int forceIndex) override
    {
        CForce* force = GetForce(forceIndex);
        int ruler = force != nullptr ? force->GetRulerId() : -1;
        return ruler >= 0 ? GetPerson(ruler) : nullptr;
    }
    int GetImpression(const void* f, const void* g) override
    {
        return static_cast<const CForce*>(f)->GetImpression(static_cast<const CForce*>(g)->GetIndex());
    }
    int GetYear() override { return GetGameData() != nullptr ? GetGameData()->GetYear() : 0; }
    int GetMonthIndex() override { return GetGameData() != nullptr ? GetGameData()->GetMonthIndex() : 0; }
    uint32_t GetDateWord() override
    {
        // The low byte of the scenario number, widened without sign: 300 gives 44 and -1 gives
        // 255.
        return GetGameData() != nullptr ? uint32_t(uint8_t(GetGameData()->GetScenarioNumber())) : 0;
    }
    uint32_t GetGlobalWord0() override { return GetGameData() != nullptr ? GetGameData()->Game().Word(0) : 0; }
    // The leading :: reaches the world's function; the member of the same name would otherwise
    // hide it and the call would not compile.
    int SeededRandom(uint32_t bound) override { return ::SeededRandom(bound, 0, 0, 0, 0); }
};

// Static, because SetMessageObjectSource keeps the bare pointer.
CWorldMessageSource s_world;

} // namespace

// Copies the two function pointers; a default provider brings the built-in rows back.
void SetMessageRowProvider(const MessageRowProvider& provider)
{
    s_rows = provider;
}

void InstallWorldMessageSource()
{
    SetMessageObjectSource(&s_world);
}

IMessageObjectSource* GetWorldMessageSource()
{
    return &s_world;
}
