#pragma once

class IBattleFace;

// The battle's presentation as the stage gives it; installed with the directions at start-up.
IBattleFace* GetStageBattleFace();
