#pragma once

#include <cstdint>
#include <initializer_list>

#include "ui/widget/command_dialog.h"
#include "world/person.h"

namespace ovgl {
class IMemoryAllocator;
}

class CObject;
class CParamView2;
class CQorvuDialog;
class CView;
struct ParamViewStyle;
struct Rect;

// What the command dialogs share: their picks through the selection hook, their value panels and
// their set-up.

constexpr int kCommandPickCap = kOfficerCount;

// The first tab of a command dialog's officer list: the spare officer page that fits the command.
enum CommandOfficerPage : int {
    kOfficerPageMain = -1,      // no first tab of its own: the general officer pages
    kOfficerPageLeadership = 6, // the figure the work goes by first: leadership, war, intelligence, politics
    kOfficerPageWar = 7,
    kOfficerPageIntelligence = 8,
    kOfficerPagePolitics = 9,
    kOfficerPageSearch = 10,        // intelligence and the searching skills
    kOfficerPageRecruitTarget = 11, // the prospect by the recruiter, the persons already sought
    kOfficerPageHisaku = 13,        // intelligence and the officers already chosen
    kOfficerPagePost = 16,          // post first
    kOfficerPageTravel = 17,        // months to the command's destination, where he is
    kOfficerPageSalary = 19,        // treatment, loyalty, the raise he deserves, his salary
    kOfficerPageItems = 21,         // items held
    kOfficerPageRank = 22,          // abilities, troops, loyalty, rank and its grade
    kOfficerPageRankHolders = 23,
    kOfficerPageForce = 24, // the force he belongs to
};
// The officer page of a facility's governing ability (0-3); other kinds keep the general pages.
int GetOfficerPageForAbility(int abilityKind);
// The next officer pick shows the command pages with this spare page as their first tab; the
// pick takes it, so the one after is back to the general pages unless set again.
void SetOfficerPickPage(int sparePage);
// For the pick: the page table of the pick now starting (null for the general pages), and
// the setting back to none.
const void* TakeOfficerPickPages();

// The list kinds of the command dialogs' picks.
constexpr int32_t kCommandPickCities = 28, kCommandPickOfficers = 78;
constexpr int32_t kCommandPickCorps = 35, kCommandPickItems = 61, kCommandPickRanks = 81;
constexpr int32_t kCommandPickTechnologies = 98;
// The selection of up to maximum of count objects through the selection engine (a list of typeCode,
// first shown in startMode); enabled 0 refuses a line, selected is read and written back. The
// chosen index, or -1 when the player left.
int32_t RunCommandPick(CView* owner, int32_t startMode, int32_t typeCode, CObject* const* objects,
                       const int32_t* enabled, int32_t* selected, int32_t count, int32_t maximum);

// The officers of ids through the selection; 1 when the player confirmed.
int PickPersons(CView* owner, int startMode, const int32_t* ids, const int32_t* enabled, int32_t* selected, int count,
                int maximum);
// The chosen city among cities (-1 none), single choice; selected is written back.
int PickCity(CView* owner, int startMode, const int32_t* cities, int32_t* selected, int count);
// PickCity telling a confirmation with no city chosen (count) from a cancel (-1).
int PickCityOrNone(CView* owner, int startMode, const int32_t* cities, int32_t* selected, int count);
// The views a pick opens on: the list (with the map beside it when the pick allows it) or the map.
constexpr int kCommandPickOnList = 0, kCommandPickOnMap = 1;
// A dialog's own pick that the player may take on the map or from the list: where its next run
// opens, and after each run the view it was left in (the map when it ended on the map).
struct CommandPickView {
    int32_t startMode = kCommandPickOnMap;
};
// PickCityOrNone (and PickObjects) over a view: the pick opens where the view says, offers the
// map either way, and writes back the view it was left in.
int PickCityOrNoneIn(CView* owner, CommandPickView& view, const int32_t* cities, int32_t* selected, int count);
int PickObjectsIn(CView* owner, CommandPickView& view, int typeCode, CObject* const* objects, const int32_t* enabled,
                  int32_t* selected, int count, int maximum);
// For the pick: the view of the pick now starting (null: a pick of the plain kind, the map
// offered only when it starts there), and the setting back to none.
CommandPickView* TakeCommandPickView();
// What the region map's balloon shows beside a city while a command picks one from its source city.
enum CityPickRelation : int {
    kCityPickAlone = 0,
    kCityPickTransportTurns = 1, // a convoy's turns between the two cities
    kCityPickCommandTurns = 2,   // the turns a command needs from the source city
};
// PickCity with the source city published as the pick's subject (the map marks it and measures
// from it); the subject is withdrawn afterwards.
int PickCityFrom(CView* owner, int startMode, int sourceCity, CityPickRelation relation, const int32_t* cities,
                 int32_t* selected, int count);
// For the pick: the relation of the city pick now starting, and the setting back to alone.
int TakeCityPickRelation();
// A city pick's own narration of the map's cities: text gives a city's narration (null keeps its
// name), context is handed back to it.
struct CityPickNarration {
    const char* (*text)(int city, const void* context) = nullptr;
    const void* context = nullptr;
};
// PickCityFrom over cities with their enabled flags (null: every one), the map's cities narrated by
// narration while the pick runs.
int PickCityAmong(CView* owner, int startMode, int sourceCity, CityPickRelation relation, const int32_t* cities,
                  const int32_t* enabled, int32_t* selected, int count, CityPickNarration narration);
// For the map of the city pick now running: the narration of city, or null.
const char* GetCityPickNarration(int city);
// Objects of any pick type (items, ranks, corps) through the pick hook: the chosen index or -1.
int PickObjects(CView* owner, int startMode, int typeCode, CObject* const* objects, const int32_t* enabled,
                int32_t* selected, int count, int maximum);
// Copies the ids whose selected flag is set, in order; their number.
int CopySelected(const int32_t* ids, const int32_t* selected, int count, int32_t* out, int capacity);
void SortOfficers(int count, int32_t* ids, std::initializer_list<int> keys, std::initializer_list<int> orders);

// A horizontal picture list in the dialog's content view over the caller's items (which must
// outlive it): officers' faces or items' pictures, each with its name; selection mode 1 picks one,
// 2 several. Null without a content view or memory. Freed with FreeChild from the content view.
class CImageListCtrl;
struct PickItem;
struct FieldPoint;
struct ImageListColumnSpec;
// The officers' cards show their names unless first (and second, the marks under it) say otherwise;
// markMode is the cards' corner mark (CImageListPersonBtn's modes, 0 none).
CImageListCtrl* MakeOfficerImageList(CQorvuDialog& dialog, const FieldPoint& at, int count, int capacity,
                                     PickItem* items, int selectionMode, int visibleCount, int balloonKind,
                                     const ImageListColumnSpec* first = nullptr,
                                     const ImageListColumnSpec* second = nullptr, int markMode = 0);
CImageListCtrl* MakeItemImageList(CQorvuDialog& dialog, const FieldPoint& at, int count, PickItem* items,
                                  int selectionMode, int visibleCount, int balloonKind);
// The same for cities, each shown by its type's picture; one is picked at a time.
CImageListCtrl* MakeCityImageList(CQorvuDialog& dialog, const FieldPoint& at, int count, PickItem* items,
                                  int balloonKind);

// One labelled panel in parent at at, with the dialog's id and priority for panels; null without a
// parent or memory. Freed with FreeChild from parent.
CParamView2* MakePanel(CQorvuDialog& dialog, CView* parent, int index, const Rect& at, const ParamViewStyle& style,
                       const char* label);
// Panels in rows of four from top; labels byte for byte.
void MakePanels(CQorvuDialog& dialog, CView* parent, CParamView2** panels, const char* const* labels, int count,
                int top);
void SetPanel(CParamView2* panel, const char* text);
const char* NumberText(int value);
