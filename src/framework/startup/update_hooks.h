#pragma once
// Fills the framework's seams to the version check and the content update.
void InstallUpdateHooks();
