#pragma once
// Fills the start-up's login seam with the login screen.
void InstallLoginHooks();
