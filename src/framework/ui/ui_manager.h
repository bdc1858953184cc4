#pragma once
// The panel manager of a scene: three layer roots, and at most one panel per type and layer,
// made from the UI template of the panel's type name on its first show (or close).
#include <array>
#include <string>

#include "engine/core/component.h"
#include "engine/core/node.h"
#include "framework/core/define.h"
#include "framework/core/global.h"
#include "framework/core/mdebug.h"
#include "framework/ui/panel_args.h"
#include "framework/core/type_name.h"
#include "framework/ui/ui_panel_behaviour.h"

class UIManager : public engine::Component {
 public:
  // The live manager of the loaded scene, or null.
  static inline UIManager* Current = nullptr;

  engine::Node* UI = nullptr;
  engine::Node* Top = nullptr;
  engine::Node* Spare = nullptr;

  // Root of one layer; null for a value outside the enum.
  engine::Node* LayerRoot(Define::UILayer layer) const;

  template <class T>
  static T* GetPanel(Define::UILayer layer);
  template <class T>
  static T* ShowPanel(const PanelArgs& args = {}) {
    return ShowPanel<T>(Define::UILayer::UI, args);
  }
  template <class T>
  static T* ShowPanel(Define::UILayer layer, const PanelArgs& args = {});
  template <class T>
  static void ClosePanel(Define::UILayer layer);

  // A full-canvas layer root named after the layer, under the manager's node.
  engine::Node* CreateUILayer(Define::UILayer layer);
  void OnShowPanel(UIPanelBehaviour* panel, const PanelArgs& args);

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDestroy() override;

 private:
  // Makes the panel node from its template under `root`, reset to the layer's origin.
  static engine::Node* MakePanelNode(const std::string& name, engine::Node* root);
};

template <class T>
T* UIManager::GetPanel(Define::UILayer layer) {
  if (!Current) return nullptr;
  engine::Node* root = Current->LayerRoot(layer);
  if (!root) return nullptr;
  const std::string& name = PanelTypeName<T>();
  if (engine::Node* found = root->FindChild(name); found && found->IsAlive()) {
    found->SetActive(true);
    if (T* panel = found->GetComponent<T>()) return panel;
    return found->AddComponent<T>();
  }
  engine::Node* made = MakePanelNode(name, root);
  if (!made) return nullptr;
  return made->AddComponent<T>();
}

template <class T>
T* UIManager::ShowPanel(Define::UILayer layer, const PanelArgs& args) {
  if (!Current) return nullptr;
  T* panel = GetPanel<T>(layer);
  if (!panel) return nullptr;
  panel->node().SetAsLastSibling();
  Current->OnShowPanel(panel, args);
  return panel;
}

template <class T>
void UIManager::ClosePanel(Define::UILayer layer) {
  if (!Current) return;
  if (T* panel = GetPanel<T>(layer)) panel->node().SetActive(false);
}
