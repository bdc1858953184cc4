/*
 * Sets the framework's ShowGamePanel hook to a lambda that shows GamePanel through UIManager.
 */
#include "screens/hud/hud_hooks.h"

#include "framework/core/hooks.h"
#include "framework/ui/ui_manager.h"
#include "screens/hud/game_panel.h"

void InstallHudHooks() {
  Hooks::ShowGamePanel = [] { UIManager::ShowPanel<GamePanel>(); };
}
