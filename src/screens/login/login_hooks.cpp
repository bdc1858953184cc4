/*
 * Stores a lambda in Hooks::ShowLoginPanel that opens LoginPanel once the hook is called.
 */
#include "screens/login/login_hooks.h"

#include "framework/core/hooks.h"
#include "framework/ui/ui_manager.h"
#include "screens/login/login_panel.h"

void InstallLoginHooks() {
  Hooks::ShowLoginPanel = [] { UIManager::ShowPanel<LoginPanel>(); };
}
