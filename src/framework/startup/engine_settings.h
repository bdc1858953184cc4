#pragma once
// What the game tells the engine about itself: its name, its folders, the credential store's
// schema, its Chinese UI font, its built-in materials, the platform it reports, and how the desktop stands in for the
// phone's host. The client fills these at start-up (command-line choices on top); tests take them
// through tests/support/game_settings.h.
#include "engine/core/settings.h"

engine::EngineSettings GameEngineSettings();
