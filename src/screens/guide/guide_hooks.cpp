/*
 * Points the framework's three guide hooks at GuidePanel. Opening and closing must name the same
 * layer, Top; the optional target travels as the second show argument.
 */
#include "screens/guide/guide_hooks.h"

#include "framework/core/hooks.h"
#include "framework/ui/ui_manager.h"
#include "screens/guide/guide_panel.h"

void InstallGuideHooks() {
  Hooks::ShowGuidePanel = [](Define::GuideType type) {
    UIManager::ShowPanel<GuidePanel>(Define::UILayer::Top, {type});
  };
  Hooks::ShowGuidePanelAt = [](Define::GuideType type, engine::Node* target) {
    UIManager::ShowPanel<GuidePanel>(Define::UILayer::Top, {type, target});
  };
  Hooks::CloseGuidePanel = [] { UIManager::ClosePanel<GuidePanel>(Define::UILayer::Top); };
}
