#pragma once

#include "game/game.h"
#include "game/game_ports.h"
#include "strategy/commands/command_exec.h"
#include "ui/tests/display_fixture.h"
#include "world/tests/world_fixture.h"

// A command's dialog over the small world on a 1280 x 720 headless display, with the game, its
// ports and the command records as a new game has them; each test adds what its command needs.
class CommandDialogTest : public DisplayTest {
protected:
    void SetUp() override
    {
        DisplayTest::SetUp();
        MakeDisplay(1280, 720);
        BuildSmallWorld();
        ResetGameForTests();
        ResetGamePorts();
        ResetCommandExec();
    }
};
