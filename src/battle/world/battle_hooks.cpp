/*
 * Stores a callback in Hooks::ShowBattlePanel that shows BattlePanel through UIManager.
 */
#include "battle/world/battle_hooks.h"

#include "battle/world/battle_panel.h"
#include "framework/core/hooks.h"
#include "framework/ui/ui_manager.h"

void InstallBattleHooks() {
  Hooks::ShowBattlePanel = [] { UIManager::ShowPanel<BattlePanel>(); };
}
