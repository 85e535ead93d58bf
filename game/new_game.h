#pragma once

// It calls the world rules directly; the strategy AI's postings, the question of the special
// items and the fade go through the game ports (game/game_ports.h).

// Ids 1,000-1,299: officers made by the user and the special officers.
bool IsAddedPersonId(int id);

// Turns the scenario in the world into a new game for the chosen force; 1 when set up, 0 (the
// world unchanged) when the selection is incomplete or the force does not exist.
int StartNewGame(int scenario, int force);

// Drops forces that lost their ruler from the turn order and appends the new ones at its end;
// listed forces keep their place.
void UpdateTurnOrder();
