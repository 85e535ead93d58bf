#pragma once

struct CommandReasonText;

// 1 when the slot's facility can be raised a level now; else 0 with the reason in
// GetHouseUpgradeReason (none for a missing slot or a city without corps).
int CheckHouseUpgrade(int house);
CommandReasonText* GetHouseUpgradeReason();
// Asks the player with the upgrade's cost, time and gain; on yes the upgrade starts.
void ConfirmHouseUpgrade(int house);
// Asks; on yes the running upgrade stops and its present cost goes back to the corps: 1.
int CancelHouseUpgrade(int house);
