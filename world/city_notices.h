#pragma once

// Per-turn notices of the cities: something about a city was announced in the player's turn (a
// search's talk of the towns). The end of the player's turn clears them; they are never saved.
bool IsCityNoticedThisTurn(int city);
// Cities outside 0-39 are ignored.
void SetCityNoticedThisTurn(int city, bool noticed);
void ClearCityTurnNotices();
