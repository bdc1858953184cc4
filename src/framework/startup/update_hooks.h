#pragma once
// Fills the framework's seam to the version check.
void InstallUpdateHooks();
