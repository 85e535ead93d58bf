/*
 * Measures the roads between cities in hops and turns the hops into travel times for commands and
 * transports. Each city keeps two hop tables: one over all roads, filled by LoadCityDistanceTable,
 * and one limited by its force's relations, filled by RefreshCityHopTables. The travel-time
 * functions only read these tables, so both must be filled first, and the second again whenever
 * ownership or hostility changes. The rest is small independent helpers for blocked routes,
 * control ids, text, rectangles, web pages, facility results and narrow katakana.
 */
#include "world/rules/city_distance.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "host/bytes.h"
#include "platform/err_log_file.h"
#include "platform/resources/resource_streams.h"
#include "platform/ring_string_buffer.h"
#include "platform/text_format.h"
#include "world/adjust_param.h"
#include "world/game_data.h"
#include "world/hisaku_ids.h"
#include "world/player_port.h"
#include "world/world_links.h"

namespace {

std::array<std::string, 3> s_hosts = {"www.qorvu-online.example", "www.varnikostrel.example",
                                      "www.qorvu-online.example"};
const char* const kWebPaths[3] = {"/regist_c/user/qorvu/procedure/", "/", "/"};
// The companion book's introduction page, the fourth address the program opens.
std::string s_bookHost = "books.varnikostrel.example";
const char* const kBookPath = "/qorvu/harrowdeep/";

bool IsCity(int index)
{
    // The unsigned cast turns -1, the mark for no neighbour or no city, into a huge number, so one
    // comparison rejects both ends of the range.
    return unsigned(index) < unsigned(kCityCount) && GetCity(index) != nullptr;
}

int HopsPerTurn(int param)
{
    const int p = GetAdjustParamValue(param);
    // Callers divide by this value, so a parameter of zero or less becomes one hop per turn.
    return p <= 0 ? 1 : p;
}

int Turns(int hops, int perTurn)
{
    // Rounds up, with a minimum of one turn: 7 hops at 3 per turn give (7 + 2) / 3 = 3, and 0 hops
    // give 1.
    return std::max((hops + perTurn - 1) / perTurn, 1);
}

bool ActivePlanIsSwift(const CCity* city)
{
    const CForce* force = city->GetForce();
    return force != nullptr && force->IsValid() && force->GetActiveHisaku() == kHisakuSwiftRoads;
}

int ReadDistWord(const uint8_t* p)
{
    return int(host::ReadLE32(p));
}

// A hop count is -1 (no road) or at most one less than the cities; anything else would overflow
// the travel-time arithmetic, so the whole table is taken as malformed.
bool DistHopsInRange(const uint8_t* table)
{
    for (int k = 0; k < kCityCount * kCityCount; ++k) {
        const int hops = ReadDistWord(table + 8 + 4 * k);
        if (hops < -1 || hops >= kCityCount) {
            return false;
        }
    }
    return true;
}

// Resource 501 of the packs, read as stored.
int ReadDistFromPacks(uint8_t* buffer, int size)
{
    CResManFileInputStream stream;
    if (stream.Open(501) == 0) {
        return 0;
    }
    const int got = int(stream.ReadWithWait(buffer, 0, uint32_t(size), 1));
    stream.Close();
    return got;
}

} // namespace

// Fills one row of hop counts by running a shortest-path search for each target in turn. The table
// needs kCityCount entries; the starting city gets 0 and whatever is not reached keeps -1. The
// return value counts the reached targets without the start. When from is not a city, the table is
// left untouched.
int ComputeCityHops(int from, int* table, int anyCity)
{
    if (!IsCity(from)) {
        return 0;
    }
    std::fill(table, table + kCityCount, -1);
    const int force = GetCity(from)->GetForceIndex();
    // A city without a force has no network of its own, so its row stays -1 throughout, even for
    // itself.
    if (anyCity == 0 && force == -1) {
        return 0;
    }
    const CForce* own = GetForce(force);
    int count = 0;
    for (int target = 0; target < kCityCount; ++target) {
        if (target == from) {
            table[target] = 0;
            continue;
        }
        // With anyCity zero only cities of the same force are destinations, though the route may
        // lead through others.
        if (!IsCity(target) || (anyCity == 0 && GetCity(target)->GetForceIndex() != force)) {
            continue;
        }
        // State 0 is not seen yet, 1 is waiting with a tentative distance, 2 is settled.
        std::array<int, kCityCount> state{};
        std::array<uint32_t, kCityCount> dist{};
        dist.fill(0xFFFFFFFFu);
        state[size_t(from)] = 1;
        dist[size_t(from)] = 0;
        for (;;) {
            int node = -1;
            for (int c = 0; c < kCityCount; ++c) {
                if (state[size_t(c)] == 1 && (node == -1 || dist[size_t(c)] < dist[size_t(node)])) {
                    node = c;
                }
            }
            // Nothing is left waiting and the target was not met, so there is no route and its
            // entry stays -1.
            if (node == -1) {
                break;
            }
            if (node == target) {
                table[target] = int(dist[size_t(node)]);
                ++count;
                break;
            }
            state[size_t(node)] = 2;
            for (int s = 0; s < 6; ++s) {
                const int next = GetCity(node)->GetAdjacentId(s);
                if (!IsCity(next)) {
                    continue;
                }
                const CForce* owner = GetCity(next)->GetForce();
                // A city of a valid hostile force closes the road. Cities without a force and
                // those of forces that are not hostile can be passed.
                const bool allowed = anyCity != 0 || owner == nullptr || !owner->IsValid() || own == nullptr ||
                                     !own->IsHostileTo(owner->GetIndex());
                // Each road costs one hop. The node was picked from the waiting cities, so its
                // distance is finite and adding 1 cannot wrap the 0xFFFFFFFF used for unseen
                // cities.
                if (allowed && dist[size_t(node)] + 1 < dist[size_t(next)]) {
                    dist[size_t(next)] = dist[size_t(node)] + 1;
                    if (state[size_t(next)] != 2) {
                        state[size_t(next)] = 1;
                    }
                }
            }
        }
    }
    return count;
}

namespace {

DistResourceReader s_distReader = nullptr;

} // namespace

// Passing null goes back to reading the table from the packs.
void SetDistResourceReader(DistResourceReader read)
{
    s_distReader = read;
}

// Fills the all-roads table of every city, from the resource if possible and by search otherwise.
// Returns 1 for the resource and 0 for the computed table; the tables are filled either way. All
// cities must already exist, since they are used here without a null check.
int LoadCityDistanceTable()
{
    constexpr int kBytes = 8 + kCityCount * kCityCount * 4;
    std::array<uint8_t, kBytes> data{};
    const int got = (s_distReader != nullptr ? s_distReader : ReadDistFromPacks)(data.data(), kBytes);
    // Size, tag, city count and hop range are all checked before the first write, so a malformed
    // resource never leaves a mix of stored and computed rows.
    if (got == kBytes && std::memcmp(data.data(), "DIST", 4) == 0 &&
        ReadDistWord(data.data() + 4) == uint32_t(kCityCount) && DistHopsInRange(data.data())) {
        for (int i = 0; i < kCityCount; ++i) {
            for (int j = 0; j < kCityCount; ++j) {
                // The words follow an 8-byte header row by row: with 10 cities, the entry for i =
                // 1, j = 2 would lie at 8 + 4 * 12 = 56.
                GetCity(i)->SetAllCityHops(j, ReadDistWord(data.data() + 8 + 4 * (i * kCityCount + j)));
            }
        }
        return 1;
    }
    LogLine("DIST resource missing or malformed: city distances computed");
    for (int i = 0; i < kCityCount; ++i) {
        std::array<int, kCityCount> row{};
        row.fill(-1);
        ComputeCityHops(i, row.data(), 1);
        for (int j = 0; j < kCityCount; ++j) {
            GetCity(i)->SetAllCityHops(j, row[size_t(j)]);
        }
    }
    return 0;
}

void RefreshCityHopTables()
{
    for (int c = 0; c < kCityCount; ++c) {
        CCity* city = GetCity(c);
        ComputeCityHops(c, city->GetOwnForceHopTable(), 0);
        if (city->GetForceIndex() == -1) {
            std::fill(city->GetOwnForceHopTable(), city->GetOwnForceHopTable() + kCityCount, -1);
        }
    }
}

// Returns 0 for an invalid city, -1 when the force has no route, and otherwise at least 1, even
// from a city to itself. The swift-roads plan shortens any existing route to one turn but does not
// create one, which is why the -1 test comes first.
int GetCommandTurns(int fromCity, int toCity)
{
    if (!IsCity(fromCity) || !IsCity(toCity)) {
        return 0;
    }
    const CCity* from = GetCity(fromCity);
    const int h = from->GetOwnForceHops(toCity);
    if (h < 0) {
        return -1;
    }
    if (ActivePlanIsSwift(from)) {
        return 1;
    }
    return Turns(h, HopsPerTurn(48));
}

// The destination comes first here, the reverse of GetCommandTurns. It reads the all-roads table,
// so neither hostile cities nor the active plan influence the result.
int GetCommandTurnsByDistance(int toCity, int fromCity)
{
    if (!IsCity(fromCity) || !IsCity(toCity)) {
        return 0;
    }
    return Turns(GetCity(fromCity)->GetAllCityHops(toCity), HopsPerTurn(48));
}

int CalcTravelMonths(int hops)
{
    // Rounds up like Turns but without the minimum of one: 0 hops stay 0 months.
    return (hops + HopsPerTurn(48) - 1) / HopsPerTurn(48);
}

// Writes the hop count of each city that can receive something the source has, and -1 for the
// others; returns how many qualify. The array needs kCityCount entries and is left untouched when
// the source is not a city.
int CollectTransportRoutes(int* routes, int city)
{
    if (!IsCity(city)) {
        return 0;
    }
    const CCity* a = GetCity(city);
    int n = 0;
    for (int i = 0; i < kCityCount; ++i) {
        routes[i] = -1;
        const int b = a->GetOwnForceHops(i);
        // Zero hops is the source itself, so it is dropped together with the unreachable cities.
        if (b <= 0 || !IsCity(i)) {
            continue;
        }
        const CCity* c = GetCity(i);
        // One kind of goods is enough, but the need and the stock must match: a source with only
        // rams does not qualify a target that already has 500 rams, however few troops stand
        // there.
        if ((c->GetTroops() < 1'000'000 && a->GetTroops() > 0) || (c->GetRams() < 500 && a->GetRams() > 0) ||
            (c->GetCatapults() < 500 && a->GetCatapults() > 0)) {
            routes[i] = b;
            ++n;
        }
    }
    return n;
}

int GetTransportTurns(int toCity, int fromCity)
{
    if (!IsCity(fromCity) || !IsCity(toCity)) {
        return 0;
    }
    std::array<int, kCityCount> routes{};
    CollectTransportRoutes(routes.data(), fromCity);
    const int h = routes[size_t(toCity)];
    // Besides a missing route, -1 here also means that the destination is full of what the source
    // could send, that the source has nothing to send, or that both cities are the same.
    if (h < 0) {
        return -1;
    }
    if (ActivePlanIsSwift(GetCity(fromCity))) {
        return 1;
    }
    return Turns(h, HopsPerTurn(49));
}

void SetCityStartTroops(int city, int on)
{
    if (CCity* c = GetCity(city); c != nullptr) {
        c->SetTroops(on != 0 ? 10'000 : 0);
    }
}

// Finds the hostile cities that lie on the cheapest routes between the ruler's city and the
// force's isolated cities. Returns how many were written to out, which needs room for kCityCount
// entries. The result is 0 for an invalid force, when no city is isolated, or when the ruler is in
// no city.
int CollectBlockingCities(int forceIndex, int* out)
{
    const CForce* force = GetForce(forceIndex);
    if (force == nullptr || !force->IsValid()) {
        return 0;
    }
    std::array<int, kCityCount> cities{};
    const int total = force->CollectCities(cities.data());
    std::array<int, kCityCount> cut{};
    int cutCount = 0;
    for (int i = 0; i < total; ++i) {
        if (GetCity(cities[size_t(i)])->IsIsolated()) {
            cut[size_t(cutCount++)] = cities[size_t(i)];
        }
    }
    if (cutCount == 0) {
        return 0;
    }
    std::array<int, kCityCount> cost{};
    for (int j = 0; j < kCityCount; ++j) {
        const CCity* c = GetCity(j);
        const CForce* owner = c->GetForce();
        // The high price makes routes go round hostile cities where they can: a detour through
        // three other cities costs 3 and beats one hostile city at 100.
        cost[size_t(j)] = owner != nullptr && owner->IsValid() && force->IsHostileTo(owner->GetIndex()) ? 100 : 1;
    }
    const int s = GetLivingPersonCityIndex(force->GetRulerId());
    if (s < 0) {
        return 0;
    }
    std::array<int, kCityCount> dist{};
    // 8000 marks a city not reached yet; the loop below does not extend routes from it.
    dist.fill(8000);
    std::array<std::array<int, 6>, kCityCount> pred{};
    for (auto& p : pred) {
        p.fill(-1);
    }
    dist[size_t(s)] = cost[size_t(s)];
    // Repeats until a whole pass improves nothing. It ends because every cost is positive, so
    // going round in a circle never gets cheaper.
    for (bool changed = true; changed;) {
        changed = false;
        for (int j = 0; j < kCityCount; ++j) {
            if (dist[size_t(j)] == 8000) {
                continue;
            }
            for (int k = 0; k < 6; ++k) {
                const int d = GetCity(j)->GetAdjacentId(k);
                if (!IsCity(d)) {
                    continue;
                }
                const int g = dist[size_t(j)] + cost[size_t(d)];
                // A tie records j without clearing the other slots, so equally cheap routes are
                // kept too. It needs no further pass, since the last pass meets the ties again. A
                // cheaper route clears the slots first, as they belong to a dearer one.
                if (g == dist[size_t(d)]) {
                    pred[size_t(d)][size_t(k)] = j;
                } else if (g < dist[size_t(d)]) {
                    dist[size_t(d)] = g;
                    pred[size_t(d)].fill(-1);
                    pred[size_t(d)][size_t(k)] = j;
                    changed = true;
                }
            }
        }
    }
    std::array<bool, kCityCount> visited{};
    int n = 0;
    // Walks back over every cheapest predecessor (an explicit stack: at most kCityCount cities).
    for (int i = 0; i < cutCount; ++i) {
        std::array<int, kCityCount * 6 + 1> stack{};
        int top = 0;
        stack[size_t(top++)] = cut[size_t(i)];
        while (top > 0) {
            const int x = stack[size_t(--top)];
            // The visited marks are shared by all the isolated cities, so a hostile city common to
            // several routes is reported once. The walk ends at the ruler's city, which is not
            // reported.
            if (x == -1 || visited[size_t(x)] || x == s) {
                continue;
            }
            if (cost[size_t(x)] == 100) {
                out[n++] = x;
            }
            visited[size_t(x)] = true;
            // Pushed from the last slot to the first so that slot 0 is taken off the stack first;
            // this fixes the order of the cities in out.
            for (int k = 5; k >= 0; --k) {
                if (pred[size_t(x)][size_t(k)] != -1 && top < int(stack.size())) {
                    stack[size_t(top++)] = pred[size_t(x)][size_t(k)];
                }
            }
        }
    }
    return n;
}

void SetDistrictStartFunds(int district, int n)
{
    if (CDistrict* d = GetDistrict(district); d != nullptr) {
        // Grows by 5000 per step up to 60,000: n = 2 gives 20,000 gold and 30,000 food. Food
        // reaches the limit at n = 8, gold at n = 10.
        d->SetGold(std::clamp(5000 * (n + 2), 0, 60'000));
        d->SetFood(std::clamp(5000 * (n + 4), 0, 60'000));
    }
}

uint32_t MakeControlIdWithSub(int dialogId, int index, int subIndex)
{
    // The dialog id sits in the upper 16 bits, subIndex + 1 in the next byte and index + 1 in the
    // lowest. A subIndex of -1 relies on unsigned wrap-around to leave its byte 0: dialog 5, index
    // 3 gives 0x00050004, and with subIndex 0 it gives 0x00050104.
    return (uint32_t(dialogId) << 16) + ((uint32_t(subIndex) & 0xFFFFFFu) << 8) + uint32_t(index) + 257u;
}

uint32_t MakeControlId(int dialogId, int index)
{
    return MakeControlIdWithSub(dialogId, index, -1);
}

int GetControlIndex(int dialogId, uint32_t controlId)
{
    // Reverses MakeControlId only: an id of another dialog, or one with a sub index, gives -1.
    // Indices 0 to 254 come back unchanged; 255 would carry into the sub index byte.
    if ((controlId >> 16) != (uint32_t(dialogId) & 0xFFFFu) || ((controlId >> 8) & 0xFFu) != 0) {
        return -1;
    }
    return int((controlId - 1) & 0xFFu);
}

int GetControlIndexOf(uint32_t controlId, int dialogId)
{
    return GetControlIndex(dialogId, controlId);
}

int GetPersonFacilityAbility(int personId)
{
    const CPerson* p = GetPerson(personId);
    const CHouse* house = p == nullptr ? nullptr : GetHouse(p->GetWorkHouseIndex());
    // A person who is unknown or works in no facility counts as 0.
    return house == nullptr ? 0 : GetDesignAbility(p, house->GetDesign());
}

void RankPersonAbilities(int personId, int* kind, int* value)
{
    const CPerson* p = GetPerson(personId);
    int bestKind = 0;
    int best = p == nullptr ? 0 : p->GetAbility(0);
    for (int k = 1; p != nullptr && k < 4; ++k) {
        // Only a strictly higher ability takes over, so on a tie the lower kind wins. An unknown
        // person gives kind 0 and value 0, and either output pointer may be null.
        if (p->GetAbility(k) > best) {
            best = p->GetAbility(k);
            bestKind = k;
        }
    }
    if (kind != nullptr) {
        *kind = bestKind;
    }
    if (value != nullptr) {
        *value = best;
    }
}

int GetBestAbilityKind(int personId)
{
    int kind = 0;
    RankPersonAbilities(personId, &kind, nullptr);
    return kind;
}

const char* EllipsizeText(const char* text, int max)
{
    // The text is built in a string of the shared scratch ring, so the caller does not own it and
    // should copy it to keep it.
    char* out = TakeScratchString(GetScratchRing());
    if (max < 2 || max > 128) {
        return "";
    }
    if (text == nullptr) {
        return out;
    }
    if (text[0] != '\0' && TextLength(text) > max) {
        // Two places are held back for the ellipsis: with max 20, at most 18 are taken from the
        // text.
        CopySjisTextN(text, out, max - 2, max - 2);
        AppendTextN(256, out, "…");
        return out;
    }
    CopySjisText(text, out, 128);
    return out;
}

int GetSpeechStyle(int voiceType)
{
    static const int kStyles[45] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 8, 14, 15, 3, 0, 2, 7, 6, 16,
                                    5, 1, 0, 7, 6, 6, 8, 7, 9, 3, 2,  9,  8,  3,  3, 9,  3,  1, 3, 1, 1, 4};
    return unsigned(voiceType) < 45u ? kStyles[voiceType] : 0;
}

bool IsPointInRect(const QvRect& r, const QvPoint& p)
{
    // The last column is x + width - 1, so x = 10 with width 5 covers 10 to 14, both included. An
    // empty rectangle contains no point.
    return r.width != 0 && r.height != 0 && r.x <= p.x && p.x <= r.x + r.width - 1 && r.y <= p.y &&
           p.y <= r.y + r.height - 1;
}

bool IsPointOutsideRect(const QvRect& r, const QvPoint& p)
{
    return !IsPointInRect(r, p);
}

bool IsPointStrictlyInside(const QvRect& r, const QvPoint& p)
{
    // Leaves out the border itself: x = 10 with width 5 accepts 11 to 13, and a side shorter than
    // 3 accepts nothing.
    return r.width != 0 && r.height != 0 && r.x < p.x && p.x < r.x + r.width - 1 && r.y < p.y &&
           p.y < r.y + r.height - 1;
}

void IntersectRects(QvRect* out, const QvRect& a, const QvRect& b)
{
    *out = {0, 0, 0, 0};
    // The output has already been cleared at this point, so out must not point to a or b, or that
    // input would be read as empty.
    if (a.width == 0 || a.height == 0 || b.width == 0 || b.height == 0) {
        return;
    }
    const int x = std::max(a.x, b.x);
    const int y = std::max(a.y, b.y);
    // Works with inclusive edges: x = 0 and x = 6, both 10 wide, meet from 6 to min(9, 15) = 9,
    // which gives width 4.
    const int right = std::min(a.x + a.width - 1, b.x + b.width - 1);
    const int bottom = std::min(a.y + a.height - 1, b.y + b.height - 1);
    const QvPoint centre{(x + right) / 2, (y + bottom) / 2};
    if (right < x || bottom < y || !IsPointInRect(a, centre) || !IsPointInRect(b, centre)) {
        return;
    }
    *out = {x, y, right - x + 1, bottom - y + 1};
}

void SetWebPageHosts(const char* registrationHost, const char* homeHost, const char* serviceHost)
{
    const char* hosts[3] = {registrationHost, homeHost, serviceHost};
    for (int i = 0; i < 3; ++i) {
        // Null keeps the current host. The text is stored as given; OpenWebPage checks it when the
        // page is opened.
        if (hosts[i] != nullptr) {
            s_hosts[size_t(i)] = hosts[i];
        }
    }
}

// Accepts an address only if it is http or https on exactly this host. The host may hold letters,
// digits, dots and hyphens, so one with a port or a path is refused. The comparison is
// case-sensitive, scheme included.
bool IsAllowedWebAddress(const char* address, const char* host)
{
    if (address == nullptr || host == nullptr || host[0] == '\0') {
        return false;
    }
    for (const char* h = host; *h != '\0'; ++h) {
        const char c = *h;
        const bool ok =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-';
        if (!ok) {
            return false;
        }
    }
    const std::string text(address);
    for (char c : text) {
        if (uint8_t(c) <= 0x20 || uint8_t(c) >= 0x7F || c == '"' || c == '\'' || c == '\\' || c == '`') {
            return false;
        }
    }
    for (const char* scheme : {"https://", "http://"}) {
        const std::string prefix = std::string(scheme) + host;
        if (text.compare(0, prefix.size(), prefix) == 0) {
            // The host must end where the prefix ends: for host a.b, an address that goes on as
            // a.b.c or a.b:80 is refused.
            return text.size() == prefix.size() || text[prefix.size()] == '/';
        }
    }
    return false;
}

namespace {

std::string MakeWebPageAddress(int n)
{
    return "https://" + s_hosts[size_t(n)] + kWebPaths[n];
}

} // namespace

bool GetWebPageAddress(int n, char* out, size_t size)
{
    if (out == nullptr || size == 0) {
        return false;
    }
    out[0] = '\0';
    if (unsigned(n) > 2u) {
        return false;
    }
    const std::string address = MakeWebPageAddress(n);
    // An address too long for the buffer is cut but still terminated, and the result is still
    // true. A size of 1 gives an empty string.
    const size_t len = std::min(address.size(), size - 1);
    address.copy(out, len);
    out[len] = '\0';
    return true;
}

int OpenWebPage(int n)
{
    if (unsigned(n) > 2u) {
        return 0;
    }
    const std::string address = MakeWebPageAddress(n);
    if (!IsAllowedWebAddress(address.c_str(), s_hosts[size_t(n)].c_str())) {
        LogLine("Web page address refused: host setting is not a plain host name");
        return 0;
    }
    const int result = GetPlayerPort().OpenWebAddress(address.c_str());
    // Only a port result above 32 counts as opened; 32 itself gives 0.
    return result > 32 ? 1 : 0;
}

void SetBookWebPageHost(const char* host)
{
    if (host != nullptr) {
        s_bookHost = host;
    }
}

int OpenHarrowdeepWebPage()
{
    const std::string address = "https://" + s_bookHost + kBookPath;
    if (!IsAllowedWebAddress(address.c_str(), s_bookHost.c_str())) {
        LogLine("Web page address refused: host setting is not a plain host name");
        return 0;
    }
    const int result = GetPlayerPort().OpenWebAddress(address.c_str());
    return result > 32 ? 1 : 0;
}

int MillisToSecondsCapped(int ms)
{
    // Drops the fraction and limits the top only: 45,000 gives 29, while -2000 gives -2, which
    // SecondsToMillis answers with -1.
    return std::min(ms / 1000, 29);
}

int SecondsToMillis(int s)
{
    return s < 0 || s > 29 ? -1 : s * 1000;
}

int ClassifyMillis(int ms)
{
    // The bands meet at 5000 and 20,000: 4999 gives 0, 5000 and 19,999 give 1, 20,000 gives 2.
    return ms <= 4999 ? 0 : ms < 20'000 ? 1 : 2;
}

int GetMillisLimit()
{
    // The largest value that MillisToSecondsCapped still turns into 29 without using its cap.
    return 29'999;
}

namespace {

struct ResultView {
    int kind = -1;   // result kind (outcome)
    int amount = 0;  // result value
    int output = -1; // the kind of the design that produced it
};

// The record's own design, not the slot's current one: a facility upgraded or pulled down after
// the month's work still reports what it made. Its kind field (7 fame; the output type has no 7).
ResultView ReadResult(int slot)
{
    ResultView v;
    const CResult* result = GetGameData()->GetResult(slot);
    const CHouseDesign* design =
        result == nullptr || result->GetDesignIndex() < 0 ? nullptr : GetHouseDesign(result->GetDesignIndex());
    // Without a result or a known design the view keeps output -1, which matches no facility type,
    // so every getter below answers 0.
    if (design == nullptr) {
        return v;
    }
    v.kind = result->GetOutcome();
    v.amount = result->GetValue();
    v.output = design->GetKind();
    return v;
}

int YieldOf(int slot, int output)
{
    const ResultView v = ReadResult(slot);
    if (v.output != output) {
        return 0;
    }
    // Kinds 2 and 3 count with their amount as it stands, kind 0 only with a positive one, and any
    // other kind yields nothing.
    return v.kind == 2 || v.kind == 3 || (v.kind == 0 && v.amount > 0) ? v.amount : 0;
}

} // namespace

int GetResultGold(int slot)
{
    return YieldOf(slot, 0);
}

int GetResultFood(int slot)
{
    return YieldOf(slot, 1);
}

int GetResultRecruits(int slot)
{
    const ResultView v = ReadResult(slot);
    // Unlike gold and food, kind 3 does not count for recruits.
    return v.output == 2 && (v.kind == 2 || (v.kind == 0 && v.amount > 0)) ? v.amount : 0;
}

// A workshop's amount is the weapon kind (0 ram, 1 catapult) and kind 4 the month it was finished:
// done marks one catapult made, pending one ram.
int IsResultBuildDone(int slot)
{
    const ResultView v = ReadResult(slot);
    return v.output == 3 && v.kind == 4 && v.amount == 1 ? 1 : 0;
}

int IsResultBuildPending(int slot)
{
    const ResultView v = ReadResult(slot);
    return v.output == 3 && v.kind == 4 && v.amount == 0 ? 1 : 0;
}

// The fame: 1 for a gold or food facility's skill bonus, a fame facility's amount.
int GetResultSpecial(int slot)
{
    const ResultView v = ReadResult(slot);
    if (v.output == 0 || v.output == 1) {
        // A kind 3 record thus counts twice: its amount as gold or food through YieldOf, and 1
        // here.
        return v.kind == 3 ? 1 : 0;
    }
    return v.output == 7 && v.kind == 2 ? v.amount : 0;
}

const char* GetSkillName(int n)
{
    const CSkill* skill = GetGameData()->GetSkill(n);
    return unsigned(n) < 20u && skill != nullptr ? skill->GetName() : nullptr;
}

bool IsKatakanaCode(int c)
{
    // Leaves out 0x838E, 0x8390 and 0x8391, for which ToNarrowKatakana has no narrow form. 0x815B
    // is the long vowel mark, which lies outside the katakana block.
    return (c >= 0x8340 && c <= 0x838D) || c == 0x815B || c == 0x838F || (c >= 0x8392 && c <= 0x8394);
}

int ToNarrowKatakana(int c)
{
    // Full-width katakana 0x8340-0x8394; 0 marks the voiced forms (the font's own codes, in order)
    // and 0x20 the codes without a narrow form.
    static const uint8_t kPlain[85] = {
        0xA7, 0xB1, 0xA8, 0xB2, 0xA9, 0xB3, 0xAA, 0xB4, 0xAB, 0xB5, 0xB6, 0,    0xB7, 0,    0xB8, 0,    0xB9,
        0,    0xBA, 0,    0xBB, 0,    0xBC, 0,    0xBD, 0,    0xBE, 0,    0xBF, 0,    0xC0, 0,    0xC1, 0,
        0xAF, 0xC2, 0,    0xC3, 0,    0xC4, 0,    0xC5, 0xC6, 0xC7, 0xC8, 0xC9, 0xCA, 0,    0,    0xCB, 0,
        0,    0xCC, 0,    0,    0xCD, 0,    0,    0xCE, 0,    0,    0xCF, 0xD0, 0x20, 0xD1, 0xD2, 0xD3, 0xAC,
        0xD4, 0xAD, 0xD5, 0xAE, 0xD6, 0xD7, 0xD8, 0xD9, 0xDA, 0xDB, 0x20, 0xDC, 0x20, 0x20, 0xA6, 0xDD, 0};
    if (c >= 0x8340 && c <= 0x8394) {
        const uint8_t v = kPlain[c - 0x8340];
        if (v != 0) {
            return v;
        }
        // A voiced form's code is 0xE0 plus the number of voiced forms before it: 0x834B is the
        // first and gives 0xE0, 0x834D the second and gives 0xE1. Changing a zero in the table
        // would shift all the later codes.
        int voiced = 0;
        for (int k = 0x8340; k < c; ++k) {
            voiced += kPlain[k - 0x8340] == 0 ? 1 : 0;
        }
        return 0xE0 + voiced;
    }
    // Codes below 0x815B pass unchanged. Everything else outside the table becomes 0xB0, the
    // narrow long vowel mark, so callers should test with IsKatakanaCode first.
    return c < 0x815B ? c : 0xB0;
}

bool IsNarrowHaRow(int b)
{
    return b >= 0xCA && b <= 0xCE;
}

bool CanTakeVoicedMark(int b)
{
    return b == 0xB3 || (b >= 0xB6 && b <= 0xC4) || (b >= 0xCA && b <= 0xCE);
}

bool IsValidVoicedPair(int first, int second)
{
    // The ha row takes both the voiced mark 0xDE and the semi-voiced mark 0xDF; the other letters
    // take only 0xDE. So 0xCA with 0xDF is valid and 0xB6 with 0xDF is not.
    if (IsNarrowHaRow(first) && (second == 0xDE || second == 0xDF)) {
        return true;
    }
    return CanTakeVoicedMark(first) && second == 0xDE;
}
