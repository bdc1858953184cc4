#pragma once
// Constants and enums shared by every subsystem of the game, one header per domain. Nothing here
// changes at run time.
#include "framework/core/define_app.h"
#include "framework/core/define_battle.h"
#include "framework/core/define_board.h"
#include "framework/core/define_guide.h"
#include "framework/core/define_ui.h"
