#pragma once
// Fills the framework's seams to the sound service and the device bridge.
void InstallLoadingHooks();
