#pragma once
// The engine settings the client fills at start-up (its name, folders, font, platform and desktop
// host answers), for tests of the game's code, so no test repeats the game's values.
#include "engine/core/settings.h"
#include "framework/startup/engine_settings.h"

namespace testsupport {

inline void UseGameSettings() { engine::Configure(GameEngineSettings()); }

}  // namespace testsupport
