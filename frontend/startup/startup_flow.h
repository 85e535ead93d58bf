#pragma once

// The game flow's title and start menu (the start menus port's PlayOpening and RunStartDialog).
// The title again after every return that was not a click through, until the window closes.
void PlayOpeningTitle();
// One showing of the title (the start menus port's RunTitle): 0 when it timed out without input.
int RunTitleOnce();
// The start menu: the game flow's result code; {scenario, force} for a new game.
int RunStartMenuForFlow(int* scenario, int* force);
