#pragma once

class CImageSprite;

// The full-screen menu background behind the start-up pages: picture 355 over the design area,
// on the top sprite screen, with the back surface cleared round it.
void ShowMenuBackground();
void HideMenuBackground();
// Remakes the background for the current screen size; nothing when it is not shown.
void RebuildMenuBackground();
bool IsMenuBackgroundShown();
// The background sprite (null when none); for the checks.
CImageSprite* GetMenuBackgroundSprite();
