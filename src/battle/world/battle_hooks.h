#pragma once
// Fills the framework's seam for the world panel: the game scene's entry shows it after the HUD.
void InstallBattleHooks();
