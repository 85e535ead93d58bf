#pragma once

class CForce;
class CQorvuButton;
class CQorvuSurface;
class CTacMainBase;

// The plain face of button 9 (use a secret strategy) for one of its six states.
void DrawHisakuButtonFace(int state, CQorvuSurface* face);
// Faces 0-3 of button 9 while the force has a secret strategy in effect: its elapsed-time gauge,
// its icon and the months left; nothing without one or with a duration of 0.
void DrawActiveHisakuButton(CTacMainBase* screen, CQorvuButton* button, const CForce* force);
// The four faces of button 11 (develop a secret strategy): with a development under way, the
// brighter faces and its action unit's digit.
void UpdateKaihatsuButtonFaces(CTacMainBase* screen);
