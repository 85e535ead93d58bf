#pragma once

class CTacMainBase;

// The contents of the main screen's four panels; each call redraws its panel surface whole. A
// missing surface, city, force, corps or picture leaves out what needs it.
constexpr int kPanelTopBar = 0;
constexpr int kPanelRight = 1;
constexpr int kPanelLeft = 2;
constexpr int kPanelBottom = 3;

// Force -1: the force and corps of the screen's city.
void DrawForceBar(CTacMainBase* screen, int force);
// City -1: the screen's city.
void DrawCityPanel(CTacMainBase* screen, int city);
// Only on the strategic map.
void DrawMapSidePanel(CTacMainBase* screen);
void DrawBottomPanel(CTacMainBase* screen);
void RefreshMainPanels(CTacMainBase* screen);
