#pragma once

#include <cstddef>
#include <cstdint>

// Hop tables, travel turns and small shared utilities of the world model.
int ComputeCityHops(int from, int* table, int anyCity);
// 1 when the "DIST" resource filled the all-cities tables, 0 when they were computed.
int LoadCityDistanceTable();
// The source of the "DIST" bytes; returns the bytes read. Null (the program's choice): resource
// 501 of the packs; tests and the fuzzer put their own.
using DistResourceReader = int (*)(uint8_t* buffer, int size);
void SetDistResourceReader(DistResourceReader read);
void RefreshCityHopTables();

int GetCommandTurns(int fromCity, int toCity);
int GetCommandTurnsByDistance(int toCity, int fromCity);
int CollectTransportRoutes(int* routes, int city);
int GetTransportTurns(int toCity, int fromCity);
int CalcTravelMonths(int hops);
void SetCityStartTroops(int city, int on);
int CollectBlockingCities(int force, int* out);
void SetDistrictStartFunds(int district, int n);

uint32_t MakeControlIdWithSub(int dialogId, int index, int subIndex);
uint32_t MakeControlId(int dialogId, int index);
int GetControlIndex(int dialogId, uint32_t controlId);
int GetControlIndexOf(uint32_t controlId, int dialogId);

int GetPersonFacilityAbility(int personId);
void RankPersonAbilities(int personId, int* kind, int* value);
int GetBestAbilityKind(int personId);
const char* EllipsizeText(const char* text, int max);
int GetSpeechStyle(int voiceType);

struct QvRect {
    int x, y, width, height;
};
struct QvPoint {
    int x, y;
};
bool IsPointInRect(const QvRect& r, const QvPoint& p);
bool IsPointOutsideRect(const QvRect& r, const QvPoint& p);
bool IsPointStrictlyInside(const QvRect& r, const QvPoint& p);
void IntersectRects(QvRect* out, const QvRect& a, const QvRect& b);

// Opens web page n (0 registration, 1 home, 2 service home) with the configured host names.
// Only http(s) addresses of those hosts are opened; anything else is refused with a log line.
void SetWebPageHosts(const char* registrationHost, const char* homeHost, const char* serviceHost);
// The desktop opens them through the player port.
int OpenWebPage(int n);
// The address web page n opens (cut to size); false with out emptied for another n.
bool GetWebPageAddress(int n, char* out, size_t size);
// The companion book's introduction page, checked and opened as the three above; 1 when opened.
void SetBookWebPageHost(const char* host);
int OpenHarrowdeepWebPage();
// The address checker (an http or https URL whose host is exactly host).
bool IsAllowedWebAddress(const char* address, const char* host);

int MillisToSecondsCapped(int ms);
int SecondsToMillis(int s);
int ClassifyMillis(int ms);
int GetMillisLimit();

// Facility result values of a slot, by the kind of the design its result record names: gold, food,
// recruits; a catapult (done) or a ram (pending) finished by a workshop that month; fame (special).
int GetResultGold(int slot);
int GetResultFood(int slot);
int GetResultRecruits(int slot);
int IsResultBuildDone(int slot);
int IsResultBuildPending(int slot);
int GetResultSpecial(int slot);

const char* GetSkillName(int n);
bool IsKatakanaCode(int c);
int ToNarrowKatakana(int c);
bool IsNarrowHaRow(int b);
bool CanTakeVoicedMark(int b);
bool IsValidVoicedPair(int first, int second);
