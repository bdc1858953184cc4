/*
 * Builds the layer roots and the panel nodes beneath them, and publishes the manager through
 * Current. The static panel templates go through Current to a layer root, so they return null
 * until Awake has set the one and OnEnable has made the other.
 */
#include "framework/ui/ui_manager.h"

#include "framework/ui/ui_layout.h"

engine::Node* UIManager::LayerRoot(Define::UILayer layer) const {
  switch (layer) {
    case Define::UILayer::UI: return UI;
    case Define::UILayer::Top: return Top;
    case Define::UILayer::Spare: return Spare;
  }
  return nullptr;
}

engine::Node* UIManager::CreateUILayer(Define::UILayer layer) {
  engine::Node* n = engine::Node::Create(Define::UILayerName(layer), GetNode());
  n->SetLocalPosition({0, 0, 0});
  n->SetLocalRotation(0);
  n->SetLocalScale(engine::Vec3::One());
  StretchToParent(*n);
  return n;
}

void UIManager::OnShowPanel(UIPanelBehaviour* panel, const PanelArgs& args) { StartRoutine(panel->Show(args)); }

void UIManager::Awake() { Current = this; }

void UIManager::OnEnable() {
  // Layer roots are made once; a manager enabled again keeps them.
  if (!UI) UI = CreateUILayer(Define::UILayer::UI);
  if (!Top) Top = CreateUILayer(Define::UILayer::Top);
  if (!Spare) Spare = CreateUILayer(Define::UILayer::Spare);
}

void UIManager::OnDestroy() {
  // Another manager may have replaced Current in its own Awake; clearing it unconditionally would
  // drop that one.
  if (Current == this) Current = nullptr;
}

engine::Node* UIManager::MakePanelNode(const std::string& name, engine::Node* root) {
  engine::Node* n = Global::CreateUI(name, root);
  if (!n) {
    MDebug::LogError("CreateUI failed: " + name);
    return nullptr;
  }
  // GetPanel finds an existing panel by this name; under another name, each call would make a new
  // node.
  n->SetName(name);
  n->SetLocalScale(engine::Vec3::One());
  n->SetLocalRotation(0);
  n->SetLocalPosition({0, 0, 0});
  ResetRectOffsets(*n);
  return n;
}
