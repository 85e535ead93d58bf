#pragma once

// The checks' champions: each side's boldest officer in the field; the own one is sent at the
// other's, as a player sends him, so that the two meet and fight a single combat. champions holds
// the two slots, chosen on the first call (-1 before). Returns the duel results so far.
int SendChampionAtRival(int ownSide, int champions[2]);
