#pragma once
// Fills the framework's seam for the HUD: the game scene's entry shows it on the "UI" layer first.
void InstallHudHooks();
