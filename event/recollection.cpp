/*
 * Picks the stored records of past events most worth retelling and plays them as a timed show of
 * texts, portraits, pictures and city markers over a map. ChooseRecollections filters the record
 * table, scores what remains and returns the best in order of time, with -1 in unused places.
 * PlayRecollection needs at least two of them; it then sets up the screen layer, the scene layers
 * and the timeline, and drives the timeline once a frame. The timeline turns elapsed time into
 * whole seconds and uses a flag per step and entry so that each action happens once. The small
 * accessors such as Time read the record without a null test, so their callers first make sure
 * that it is in use.
 */
#include "event/recollection.h"

#include "event/ev_map_view.h"
#include "event/event_port.h"
#include "event/event_portrait_layer.h"
#include "event/event_scene_view.h"
#include "platform/err_log_file.h"
#include "ui/message/message_request.h"
#include "ui/sprite/screen_effect.h"
#include "ui/sprite/sprite_screen.h"
#include "ui/view/display_manager.h"
#include "world/city.h"
#include "world/force.h"
#include "world/game_data.h"
#include "world/person.h"
#include "world/reference_tables.h"
#include "world/table_counts.h"

namespace {

constexpr int kRecordCount = 120;
constexpr int kRecollectionFrameLimit = 20000;
// The regions that categories 1-6 stand for.
constexpr int kCategoryRegion[7] = {-1, 0, 1, 3, 4, 2, 5};

const CKaisouData* Record(int r)
{
    CKaisouDataElement* table = GetKaisouDataTable();
    return table != nullptr ? table->GetKaisouData(r) : nullptr;
}

bool InUse(int r)
{
    const CKaisouData* rec = Record(r);
    return rec != nullptr && rec->IsValid();
}

int KindOf(int r)
{
    return Record(r)->GetKind();
}

// Null stands for a missing table, a missing kind and an invalid kind alike.
const CKaisouDataKind* Kind(int kind)
{
    CKaisouDataKindElement* table = GetKaisouDataKindTable();
    const CKaisouDataKind* k = table != nullptr ? table->GetKaisouDataKind(kind) : nullptr;
    return k != nullptr && k->IsValid() ? k : nullptr;
}

// The record's kind when the record and its kind are in use.
const CKaisouDataKind* LiveKind(int r)
{
    return InUse(r) ? Kind(KindOf(r)) : nullptr;
}

// Returns -1 for a record or kind not in use, so comparing the result with a real category also
// tests that the record is live.
int Category(int r)
{
    const CKaisouDataKind* k = LiveKind(r);
    return k != nullptr ? k->GetCategory() : -1;
}

int Time(int r)
{
    return Record(r)->GetMonth();
}

int ForceOf(int r)
{
    return Record(r)->GetForceIndex();
}

int CityOf(int r)
{
    return Record(r)->GetCityIndex();
}

int PersonOf(int r)
{
    return Record(r)->GetPersonId();
}

int IdOf(int r)
{
    return Record(r)->GetIndex();
}

bool IsOwn(int r)
{
    return Record(r)->GetPlayerFlag();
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
        // The category test comes first so that the caller's test and Time see live records only.
        if (Category(r) < 0 || !test(r)) {
            continue;
        }
        // Strict comparison keeps the earlier index on a tie: times 5, 3, 3 give index 1 for the
        // smallest. With nothing accepted the result is -1, which matches no record.
        if (best == -1 || (largest ? Time(r) > Time(best) : Time(r) < Time(best))) {
            best = r;
        }
    }
    return best;
}

// Compares the cities flagged in the record with those its force owns today; a single city gained
// or lost is enough for true. The record must be in use.
bool CitiesDifferFromNow(int r)
{
    const CKaisouData* rec = Record(r);
    for (int c = 0; c < kCityCount; ++c) {
        const bool held = rec->IsCityFlagged(c);
        const bool owns = GetCity(c) != nullptr && GetCity(c)->GetForceIndex() == ForceOf(r);
        if (held != owns) {
            return true;
        }
    }
    return false;
}

} // namespace

// Judges a record against the world as it stands now, not as it was when the record was made.
bool IsRecollectionEligible(int r)
{
    const CKaisouDataKind* kind = LiveKind(r);
    if (kind == nullptr) {
        return false;
    }
    // Such a kind needs a record marked as the player's own and, anywhere in the table, a record
    // in use of kind 0.
    if (kind->IsPlayerOnly()) {
        bool anyStart = false;
        for (int i = 0; i < kRecordCount && !anyStart; ++i) {
            anyStart = InUse(i) && KindOf(i) == 0;
        }
        if (!IsOwn(r) || !anyStart) {
            return false;
        }
    }
    const int category = kind->GetCategory();
    const int force = ForceOf(r);
    // The force must still hold each city of the region, so one city lost since then rules the
    // record out. Categories and regions are numbered differently: category 5 stands for region 2.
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
        // 20 cities are not enough; 21 are.
        return LiveForce(force) != nullptr && LiveForce(force)->CountCities() > 20;
    }
    // The person must still be valid and serving, and in the force that the record names.
    if (category == 8 || category == 9) {
        const CPerson* p = GetPerson(PersonOf(r));
        return LiveForce(force) != nullptr && p != nullptr && p->IsValid() && p->IsServing() &&
               p->GetForceIndex() == force;
    }
    return true;
}

// Records of categories 24, 17 and 25 push out others of the same month that stand earlier in the
// table. The strict index comparison keeps such a record from pushing out itself. Only the first
// record of each of these categories is consulted.
bool IsRecollectionSuperseded(int r)
{
    if (!InUse(r)) {
        return false;
    }
    const int category = Category(r);
    const int a = FirstOfCategory(24);
    // Category 24 also removes a category 10 record about person 233 from its month, wherever that
    // record stands in the table.
    if (a != -1 && Time(a) == Time(r) && ((category == 10 && PersonOf(r) == 233) || IdOf(r) < IdOf(a))) {
        return true;
    }
    const int b = FirstOfCategory(17);
    // Category 17 affects categories 8 and 9 alone, whereas 24 and 25 affect earlier records of
    // whatever category.
    if (b != -1 && Time(b) == Time(r) && (category == 8 || category == 9) && IdOf(r) < IdOf(b)) {
        return true;
    }
    const int c = FirstOfCategory(25);
    return c != -1 && Time(c) == Time(r) && IdOf(r) < IdOf(c);
}

int ScoreRecollection(int r)
{
    const CKaisouDataKind* kind = LiveKind(r);
    if (kind == nullptr) {
        return -1;
    }
    // The kind's base score gets 100 for an own record and 200 for each pick below that it
    // matches. An own record with base 30 that is both the earliest and the latest conquest picked
    // scores 30 + 100 + 400 = 530.
    int score = kind->GetScore() + (IsOwn(r) ? 100 : 0);
    const auto inRange = [](int c, int lo, int hi) { return c >= lo && c <= hi; };
    const int picks[5] = {
        Extreme(false, [&](int i) { return IsOwn(i) && inRange(Category(i), 1, 7); }),
        Extreme(true, [&](int i) { return inRange(Category(i), 1, 7); }),
        Extreme(false, [&](int i) { return IsOwn(i) && Category(i) == 8; }),
        Extreme(false, [&](int i) { return IsOwn(i) && Category(i) == 10; }),
        Extreme(true, [&](int i) { return IsOwn(i) && (Category(i) == 13 || Category(i) == 14); }),
    };
    for (int i = 0; i < 5; ++i) {
        // The second pick, the latest record of categories 1 to 7, earns its bonus only if the
        // force's cities have changed since; otherwise it would show the present state.
        if (picks[i] == r && (i != 1 || CitiesDifferFromNow(r))) {
            score += 200;
        }
    }
    return score;
}

int GetRecollectionYear(int r)
{
    const CGameData* world = GetGameData();
    // Record times count months from the start of the game, so the starting month is added before
    // dividing. With start month index 3, time 10 gives 13 / 12 = 1, the year after the start.
    return (Time(r) + world->GetStartMonthIndex()) / 12 + world->GetStartYear();
}

// Works in three passes: score the records, take the best, then put those in order of time.
// Returns how many places of out8 are filled, from the front without gaps.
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
            // A score of 0 still qualifies; -1 marks what was rejected or already taken. On equal
            // scores the lower index wins.
            if (scores[r] >= 0 && (best == -1 || scores[r] > scores[best])) {
                best = r;
            }
        }
        t = best;
        if (best != -1) {
            // Without this the next round would take the same record again.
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
            // Category 12 is sorted as if one month later, so it follows the other records of its
            // month: at time 14 its key is 15. Equal keys fall back to the record index.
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

namespace {

// Used as the first index of m_flags. OnFrame loops from kTextEnded to the end to see whether an
// entry is finished, so a step placed after it joins that test. The numbers do not follow the
// order in which the steps happen.
enum KaisouStep : int {
    kTextShown = 0,
    kTextEnded = 1,
    kPortraitShown = 2,
    kPortraitEffect = 3,
    kHidden = 4,
    kMapSet = 5,
    kMarkerRemoved = 6,
};

// Entry i starts at second 2 + 6 * i, so entry 3 starts at 20. The last entry starts at 46
// whatever the number of entries, unless OnFrame moves the clock forward.
constexpr int kFirstEntrySecond = 2, kEntrySeconds = 6, kLastEntrySecond = 46;
constexpr int kFadeOutSecond = 57, kEndSecond = 65;
constexpr int kStepMs = 800, kLastStepMs = 2000;
const char* RecollectionText(int r, MessageRequest* request)
{
    InitEmptyMessageRequest(request);
    // One message per category, counted from the first. The record's kind must be live, or
    // Category would give -1 and select the message before the block; RunEntry checks this
    // beforehand.
    request->messageId = kRecollectionFirstMessage + Category(r);
    if (CPerson* p = GetPerson(PersonOf(r)); p != nullptr && p->IsValid()) {
        SetMessagePersonArg(request, 0, p);
    }
    if (CCity* city = GetCity(CityOf(r))) {
        SetMessageCityArg(request, 0, city);
    }
    SetMessageNumberArg(request, 0, GetRecollectionYear(r));
    SetMessageNumberArg(request, 1, IsOwn(r) ? -1 : 0);
    SetMessageNumberArg(request, 2, Record(r)->GetValue());
    for (int s = 0; s < 3; ++s) {
        char text[14];
        Record(r)->GetText(s, text);
        SetMessageStringArg(request, s, text);
    }
    return GetMessageText(request);
}

// Returns the first live force with the player flag, or -1 when there is none.
int PlayerForce()
{
    for (int f = 0; f < kForceCount; ++f) {
        const CForce* force = LiveForce(f);
        if (force != nullptr && force->IsPlayer()) {
            return f;
        }
    }
    return -1;
}

} // namespace

CKaisouCallback::CKaisouCallback(const int* ids8, CEventSceneLayers* layers) : m_layers(layers)
{
    // m_count covers the unbroken run of ids at the front: 4, 9, -1, 7 gives 2. The layers are
    // borrowed, so they must outlive this object, and they may be null.
    for (int i = 0; i < kRecollectionEntries; ++i) {
        m_ids[i] = ids8[i];
        if (ids8[i] != -1 && m_count == i) {
            ++m_count;
        }
    }
}

// Has to run before the first OnFrame. With m_firstFrame set, that frame merely notes the clock
// and adds no elapsed time.
void CKaisouCallback::OnRegister()
{
    m_elapsed = 0;
    m_lastFrame = 0;
    m_firstFrame = true;
    GetEventPresenter().PlayBgm(kRecollectionMusic);
}

void CKaisouCallback::OnUnregister() {}

// Called for each entry on each frame before the end. Here s is the second of the whole show and
// start the second at which this entry begins; the flags decide what is still to be done.
void CKaisouCallback::RunEntry(int i, int start, bool last, int s)
{
    const int r = m_ids[i];
    const CKaisouDataKind* kind = LiveKind(r);
    if (kind == nullptr) {
        return; // freed before it was shown
    }
    IEventPresenter& h = GetEventPresenter();
    CEvMapView* map = m_layers != nullptr ? m_layers->GetMapView() : nullptr;
    EventPortraitLayer* portraits = m_layers != nullptr ? &m_layers->GetPortraitLayer() : nullptr;
    const int person = PersonOf(r);
    const CPerson* p = GetPerson(person);
    const bool withPortrait = p != nullptr && p->IsValid() && kind->ShowsPortrait();
    const int picture = kind->GetPicture();
    const int ms = last ? kLastStepMs : kStepMs;
    // True on the first frame at or after the step's second, so a slow frame delays a step but
    // does not lose it. The callers put this test ahead of conditions such as map != nullptr, so
    // the flag is set even if there is nothing to draw. OnFrame relies on that to see an entry as
    // finished when there is no map.
    auto once = [&](int step, int at) {
        if (s < start + at || m_flags[step][i]) {
            return false;
        }
        m_flags[step][i] = true;
        return true;
    };
    if (once(kMapSet, 1) && map != nullptr) {
        // Ownership is wiped first, so colours of the previous entry do not remain. Records that
        // are not the player's own leave the map uncoloured and get just the city marker.
        for (int c = 0; c < kCityCount; ++c) {
            map->SetCityOwner(-1, c);
        }
        if (IsOwn(r)) {
            // If the recorded force no longer exists, its cities are drawn as those of the present
            // player force.
            const int force = LiveForce(ForceOf(r)) != nullptr ? ForceOf(r) : PlayerForce();
            for (int c = 0; c < kCityCount; ++c) {
                if (Record(r)->IsCityFlagged(c)) {
                    map->SetCityOwner(force, c);
                }
            }
        }
        map->AddCityMarker(CityOf(r), 1);
    }
    if (once(kTextShown, 2)) {
        MessageRequest request;
        const char* text = RecollectionText(r, &request);
        if (text != nullptr && text[0] != '\0') {
            h.ShowText(text, 0);
        }
    }
    if (once(kPortraitShown, 2)) {
        if (withPortrait && portraits != nullptr) {
            // The portrait takes slot 0 when it stands alone and slot 2 when a picture is shown
            // with it.
            const int slot = picture == -1 ? 0 : 2;
            portraits->ShowPortrait(person, slot);
            portraits->MovePortrait(person, slot, kMotionFadeInSpeaking, ms);
        }
        if (picture != -1 && m_layers != nullptr) {
            // Pictures alternate between two places by entry number, so hiding one must use the
            // same i % 2.
            m_layers->ShowPicture(i % 2, picture, withPortrait ? 1 : 0); // beside the portrait
        }
    }
    if (once(kPortraitEffect, 4) && withPortrait && portraits != nullptr) {
        const int category = kind->GetCategory();
        if (category == 10 || category == 11) {
            portraits->MovePortrait(person, portraits->FindSlot(person), kMotionTintFirst, ms);
        }
    }
    // Placed before the return for the last entry, whose text also closes after four seconds
    // although its portrait, picture and marker stay.
    if (once(kTextEnded, 6)) {
        h.CloseMessage();
    }
    if (last) {
        return; // the last entry stays until the end of the show
    }
    if (once(kHidden, 6)) {
        if (withPortrait && portraits != nullptr) {
            portraits->HidePortrait(person, kStepMs);
        }
        if (picture != -1 && m_layers != nullptr) {
            m_layers->HidePicture(i % 2);
        }
    }
    // This falls into the same second as the next entry's kMapSet. Entries run in ascending order,
    // so the old marker goes before the new one is added; the other way round, two entries about
    // one city would lose the new marker.
    if (once(kMarkerRemoved, 7) && map != nullptr) {
        map->RemoveCityMarkers(CityOf(r));
    }
}

void CKaisouCallback::OnFrame()
{
    const uint32_t now = GetEventPresenter().GetClockMs();
    if (!m_firstFrame) {
        m_elapsed += now - m_lastFrame;
    }
    m_lastFrame = now;
    if (m_done) {
        return;
    }
    // PlayRecollection makes the same test, but the code further down relies on there being two
    // entries.
    if (m_count < 2) {
        m_done = true; // nothing is shown
        return;
    }
    const int s = int(m_elapsed / 1000);
    CEvMapView* map = m_layers != nullptr ? m_layers->GetMapView() : nullptr;
    if (m_firstFrame) {
        m_firstFrame = false;
        if (map != nullptr) {
            map->SetVisible(1);
            map->BeginFadeIn();
        }
    }
    // m_closing lets this run once. It clears away the last entry, which RunEntry leaves standing,
    // and starts the fades eight seconds before the show ends.
    if (s >= kFadeOutSecond && !m_closing) {
        m_closing = true;
        if (map != nullptr) {
            map->BeginFadeOut();
        }
        const int last = m_count - 1;
        const int r = m_ids[last];
        if (m_layers != nullptr) {
            m_layers->HidePicture(last % 2);
            m_layers->GetPortraitLayer().HidePortrait(PersonOf(r), 3000);
        }
        if (map != nullptr) {
            map->RemoveCityMarkers(CityOf(r));
        }
        GetEventPresenter().FadeOutBgm(2000);
    }
    if (s >= kEndSecond) {
        m_done = true;
        return;
    }
    for (int i = 0; i + 1 < m_count; ++i) {
        RunEntry(i, kFirstEntrySecond + kEntrySeconds * i, false, s);
    }
    RunEntry(m_count - 1, kLastEntrySecond, true, s);
    // Once the last but one entry is through, the last follows at once.
    const int before = m_count - 2;
    // m_count is at least 2 here, so the index of the last but one entry is not negative.
    // kTextShown needs no check, since it comes due before kTextEnded.
    bool through = true;
    for (int step = kTextEnded; step < kSteps; ++step) {
        through = through && m_flags[step][before];
    }
    // With three entries the second starts at 8 and is through at 15; adding 31 seconds brings the
    // clock to 46 for the next frame. A gap of three seconds or less is simply waited out, and
    // after the jump no gap is left, so it does not repeat.
    if (through && kLastEntrySecond - s > 3) {
        m_elapsed += uint32_t(kLastEntrySecond - s) * 1000u;
    }
}

CKaisouScreen::CKaisouScreen()
{
    CQorvuDisplayManager* display = GetDisplayManager();
    CQorvuSurface* back = display != nullptr ? display->GetBackBuffer() : nullptr;
    if (back == nullptr || back->Pixels() == nullptr) {
        return;
    }
    display->DrawTopScreenSprites(); // the game as it stands is what the layer freezes
    const int added = display->GetAddedScreenCount();
    display->OpenScreenLayer();
    // The count shows whether a layer was really opened, so the destructor closes one only if this
    // object added it.
    m_layered = display->GetAddedScreenCount() > added;
    if (!m_layered) {
        LogLine("recollection: no screen layer; the show plays over the game\n");
    }
}

CKaisouScreen::~CKaisouScreen()
{
    // The dimming ends before the layer is closed, while the screen that holds the effect is still
    // there.
    if (m_dim != nullptr) {
        m_dim->End(0, 1); // never left on the game's own screen
    }
    if (m_layered) {
        if (CQorvuDisplayManager* display = GetDisplayManager()) {
            display->CloseScreenLayer();
        }
    }
}

// Acts once; a second call, or one without a top screen, changes nothing. The effect belongs to
// the top screen at this moment, so the layer must already be open.
void CKaisouScreen::BeginDim(uint32_t priority)
{
    CQorvuSpriteScreen* top = GetTopScreen();
    if (top == nullptr || m_dim != nullptr) {
        return;
    }
    m_dim = &top->GetScreenEffect(0);
    m_dim->Begin(1000, priority, 255, 0);
}

void PlayRecollection()
{
    int entries[kRecollectionEntries];
    if (ChooseRecollections(entries) < 2) {
        return; // fewer than two entries: nothing is shown
    }
    IEventPresenter& h = GetEventPresenter();
    CKaisouScreen screen; // first: the layers' sprites go onto its layer
    CEventSceneLayers layers;
    layers.GetPortraitLayer().SetLayout(3);
    if (CEvMapView* map = layers.GetMapView()) {
        // The map starts fully transparent, so nothing shows before the timeline fades it in on
        // its first frame.
        map->SetAlpha(0);
    }
    // Declared after the layers it points to, so it is destroyed before them.
    CKaisouCallback timeline(entries, &layers);
    timeline.OnRegister();
    uint32_t last = h.GetClockMs();
    // Bounded like every wait: the show lasts 65 seconds.
    for (int frame = 0; frame < kRecollectionFrameLimit && !timeline.IsDone() && !h.IsLeaveRequested(); ++frame) {
        timeline.OnFrame();
        if (frame == 0) {
            screen.BeginDim(kEventBackgroundPriority - 1); // below the map
        }
        const uint32_t now = h.GetClockMs();
        // The layers move by real time between frames, so fades keep their length at another frame
        // rate.
        layers.Advance(now - last);
        last = now;
        h.FrameStep();
    }
    timeline.OnUnregister();
    // The loop can end on a request to leave while a text is still open, so the message is closed
    // here as well.
    h.CloseMessage();
}
