#pragma once

#include <cstdint>

#include "ui/view/field.h"

class CBalloonInfo;
class CImageSprite;
class CUnitFormation;

// What the directions ask of the battle windows: shown or hidden around a cut-in, the dragged
// face and the focus window dropped when the battle stops.
void ShowBattleHud(int visible);
int IsBattleHudShown();
// The command windows (and the open delegation menu) shown only when on and the battle has
// started; the totals window once it has started; the minimap's buttons answer only when on.
void UpdateHudVisibility(int on);
void CancelFaceDrag();
void HideFocusAndBalloon();
// The balloon's unit card (kind 17) from the unit's set-up entry; the caller anchors and shows it.
void ShowUnitBalloon(CBalloonInfo* balloon, const CUnitFormation* unit);
// The dimming a direction started lifts when it ends.
void EndDirectionScreenEffects();
void ResetBattleWindows(); // tests
// The person who advises the player in this battle: the commander of the viewing side; -1 none.
int GetBattleAdvisor();
// The delegation menu and both sides' command windows at the start of an attended battle (the
// battle windows' image set is held until they are released). 0 when the frames cannot be made;
// the battle then runs without them.
int CreateBattleWindows();
// An unattended battle's only window: the minimap, without its buttons and hidden until the map war
// panel places it. 0 when it cannot be made; the panel then shows no map.
int CreateUnattendedBattleWindows();
void ReleaseBattleWindows();
// Off while the battle runs on by itself: the movable windows take no input and the command
// windows forget the unit under the cursor. On again: the windows that are shown take input, and
// the delegation menu comes back when the viewing side's window has its delegation button on.
void SetBattleInputEnabled(int flag);
// After a change of screen size: the battle screen covers the new screen and the windows stand
// where they would have been made on it.
void RelayoutBattleWindows();
// Once per frame of an attended battle: the command windows follow their units.
void RefreshBattleWindows(int32_t frameTime);
// The selection rectangle the pointer drags (battle state), drawn by its four edges (top, bottom,
// left, right) over the map view; hidden while there is none.
void UpdateSelectionRect();
const CImageSprite& GetSelectionEdge(int k);
// The pause picture, made hidden with the windows and centred on the screen of w x h. Held, it
// stays hidden (a menu stands over the battle); let go, it shows at once when the battle is paused.
void PlacePausePicture(int w, int h);
void HoldPausePicture(int hold);
void UpdatePausePicture();
const CImageSprite& GetPausePicture();
// Where the command windows go on a screen of w x h: the player's lower left, the other's upper
// right, kept 2.5 percent off the edges on screens of at least 1280 x 720.
FieldPoint GetCommandWindowPosition(int playerWindow, int w, int h);
// Where a battle window stands now (the player may have moved it): 0 the delegation menu, 1 the
// player's command window, 2 the other side's, 3 the totals, 4 the minimap. A window not made
// (an unattended battle, an index out of range: the player's window) answers where it would be
// made on this screen.
FieldPoint GetBattleWindowPos(int index);
