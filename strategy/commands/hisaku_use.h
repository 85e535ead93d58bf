#pragma once

#include <cstdint>

class CImageSprite;
struct CommandReasonText;
struct HisakuGateParams;
struct MainScreenHolder;

constexpr int kHisakuMarkOwn = 0x401e2939;
constexpr int kHisakuMarkEnemy = 0x40301810;
constexpr int kHisakuMarkNone = 0x01000000;

// What the secret-strategy dialog hands out and CarryOutHisaku takes.
struct HisakuUseSelection {
    int hisaku = -1;
    int reserved0 = -1;
    int force = -1;
    int reserved1 = 0;
};

int CheckHisakuAvailable(int city);
CommandReasonText* GetHisakuReason();

// The area a strategy acts on, as one colour per city (marks[kCityCount]); see HisakuAreaRule.
int MarkEnemyCitiesInReach(int force, int* marks);
int MarkOwnCities(int force, int* marks);
int MarkRulerCity(int force, int* marks);
int FillHisakuArea(int hisaku, int force, int* marks);
// The number the use messages are told for strategy s.
int HisakuMessageVariant(int hisaku);

void AnnounceHisakuEffect(int force, int hisaku);
// A computer force's use shown on the screen: the strategy's card, its sound, the force's bar and
// message 10412. Nothing without a screen or a strategy.
void AnnounceForeignHisaku(MainScreenHolder* screen, int hisaku, int force);
// The strategy's card, w x h, in the middle of the screen raised by raise pixels, in front of
// the message window; false (nothing shown) when its sprite cannot be made.
bool ShowHisakuCardSprite(CImageSprite* card, int hisaku, int w, int h, int raise);
// The sound of that announcement (-1 none): 15 for the player's force, for an area strategy 17
// while hostile cities are in reach (none otherwise), 13 for the others.
int GetForeignHisakuSound(int hisaku, int force);
// Activates the strategy for its months (at most 12), takes it out of the force's slots and
// announces it; the player's use plays the strategy's movie first, a computer force's use is shown
// on the screen when one is given.
void CarryOutHisaku(const HisakuUseSelection& selection, MainScreenHolder* screen = nullptr);

// The movie of the player's use; tests put a counter in its place. Null restores the window.
using HisakuMoviePlayer = bool (*)(const HisakuGateParams& params);
void SetHisakuMoviePlayer(HisakuMoviePlayer player);
void ResetHisakuUse();
