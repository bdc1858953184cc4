#pragma once
// Fills the framework's tutorial seams with the overlay.
void InstallGuideHooks();
