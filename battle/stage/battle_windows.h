#pragma once

// What the directions ask of the battle windows: shown or hidden around a cut-in, the dragged
// face and the focus window dropped when the battle stops.
void ShowBattleHud(int visible);
int IsBattleHudShown();
void CancelFaceDrag();
void HideFocusAndBalloon();
// The dimming a direction started lifts when it ends.
void EndDirectionScreenEffects();
void ResetBattleWindows(); // tests
// The person who advises the player in this battle: the commander of the viewing side; -1 none.
int GetBattleAdvisor();
