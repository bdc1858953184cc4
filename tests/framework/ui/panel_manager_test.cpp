/*
 * Exercises UIManager from outside: its layer roots, and showing, closing and reusing panels by
 * type. A panel is built from the cached template named after its type, placed under the requested
 * layer's root and kept there, so later calls find the same node. The manager is reached through
 * UIManager::Current, which MakeManager sets and which becomes null when its scene is replaced.
 * Failures come back as null and leave no half-built node on the layer.
 */
#include <gtest/gtest.h>

#include "framework/content/asset_loader.h"
#include "framework/ui/button_effect.h"
#include "framework/popups/notice_panel.h"
#include "framework/popups/tip_panel.h"
#include "framework/popups/waiting_panel.h"
#include "support/framework_harness.h"

namespace {

using fwtest::World;
using L = Define::UILayer;

class PanelManager : public World {};

TEST_F(PanelManager, LayerRootsInDrawingOrderAndFillingTheCanvas) {
  UIManager* m = MakeManager();
  ASSERT_EQ(UIManager::Current, m);
  // Child order is drawing order, so Spare lies above Top and Top above UI.
  ASSERT_EQ(canvasNode->ChildCount(), 3u);
  EXPECT_EQ(canvasNode->Child(0)->Name(), "UI");
  EXPECT_EQ(canvasNode->Child(1)->Name(), "Top");
  EXPECT_EQ(canvasNode->Child(2)->Name(), "Spare");
  // The root sizes are compared after a frame has run the layout.
  Frames(1);
  auto* rt = engine::ui::RectTransform::Of(m->Top);
  ASSERT_NE(rt, nullptr);
  EXPECT_EQ(rt->Size(), engine::ui::RectTransform::Of(canvasNode)->Size());
  // The three layers are numbered from 0, so 3 is the first value without a root.
  EXPECT_EQ(m->LayerRoot(static_cast<L>(3)), nullptr);
}

TEST_F(PanelManager, ShowingAgainKeepsOnePanelAndTakesTheNewArguments) {
  MakeManager();
  auto* a = UIManager::ShowPanel<TipPanel>(L::Top, {std::string("first")});
  auto* b = UIManager::ShowPanel<TipPanel>(L::Top, {std::string("second")});
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a, b);
  EXPECT_EQ(UIManager::Current->Top->ChildCount(), 1u);
  ASSERT_NE(b->text, nullptr);
  // The reused panel must be given the new arguments on the second call, or it would still read
  // "first".
  EXPECT_EQ(b->text->GetText(), "second");
  EXPECT_EQ(b->GetNode()->Name(), "TipPanel");
}

TEST_F(PanelManager, TheLastShownPanelIsDrawnOnTopOfItsLayer) {
  MakeManager();
  auto* a = UIManager::ShowPanel<WaitingPanel>(L::UI);
  auto* b = UIManager::ShowPanel<TipPanel>(L::UI, {std::string("x")});
  engine::Node* ui = UIManager::Current->UI;
  EXPECT_EQ(ui->Child(ui->ChildCount() - 1), b->GetNode());
  // Showing a panel that is already up moves its node to the end of the layer, above the tip,
  // without adding a third child.
  UIManager::ShowPanel<WaitingPanel>(L::UI);
  EXPECT_EQ(ui->Child(ui->ChildCount() - 1), a->GetNode());
  EXPECT_EQ(ui->ChildCount(), 2u);
}

TEST_F(PanelManager, OneTypeOnTwoLayersIsTwoPanels) {
  MakeManager();
  auto* onUi = UIManager::ShowPanel<WaitingPanel>(L::UI);
  auto* onTop = UIManager::ShowPanel<WaitingPanel>(L::Top);
  ASSERT_NE(onUi, onTop);
  // Panels are looked up by layer as well as type, so this leaves the one on UI showing.
  UIManager::ClosePanel<WaitingPanel>(L::Top);
  EXPECT_FALSE(onTop->GetNode()->ActiveSelf());
  EXPECT_TRUE(onUi->GetNode()->ActiveInHierarchy());
}

TEST_F(PanelManager, ClosingHidesWithoutDestroyingAndANeverShownPanelIsMadeFirst) {
  MakeManager();
  // Closing goes through the same lookup as showing, which builds a missing panel before hiding
  // it.
  UIManager::ClosePanel<WaitingPanel>(L::Top);
  engine::Node* n = UIManager::Current->Top->FindChild("WaitingPanel");
  ASSERT_NE(n, nullptr);
  EXPECT_FALSE(n->ActiveSelf());
  auto* p = n->GetComponent<WaitingPanel>();
  ASSERT_NE(p, nullptr);
  EXPECT_NE(p->waiting, nullptr);  // its wake ran
  // Two frames give a pending destruction time to happen, so the node being alive shows that it
  // was merely hidden.
  Frames(2);
  EXPECT_TRUE(n->IsAlive());
  EXPECT_EQ(UIManager::ShowPanel<WaitingPanel>(L::Top), p);
  EXPECT_TRUE(n->ActiveSelf());
}

TEST_F(PanelManager, MissingTemplateOrNoManagerGivesNothing) {
  // The type name picks the template, and no template has this name.
  class NoSuchPanel : public UIPanelBehaviour {};
  // The failure line asserted below is written with this switch on.
  Global::IsShowLog = true;
  testing::internal::CaptureStderr();
  EXPECT_EQ(UIManager::ShowPanel<TipPanel>(L::Top, {std::string("x")}), nullptr);  // no manager yet
  MakeManager();
  EXPECT_EQ(UIManager::ShowPanel<NoSuchPanel>(L::UI), nullptr);
  EXPECT_EQ(UIManager::GetPanel<NoSuchPanel>(L::UI), nullptr);
  // Closing a panel that cannot be built must return quietly instead of touching a null panel.
  UIManager::ClosePanel<NoSuchPanel>(L::UI);
  EXPECT_EQ(UIManager::GetPanel<TipPanel>(static_cast<L>(5)), nullptr);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("CreateUI failed: NoSuchPanel"), std::string::npos) << err;
  // Three failed attempts on this layer must not leave an empty node behind.
  EXPECT_EQ(UIManager::Current->UI->ChildCount(), 0u);
}

TEST_F(PanelManager, TheCachedUIPackageIsTheOnlySourceOfAPanel) {
  // A hand-made tree with its own root name and no image, so the checks can tell it from the
  // compiled template.
  auto tree = engine::Node::CreateDetached("FromPackage");
  engine::Node::Create("Waiting", tree.get());
  // The cache key is the lower-case panel name inside the package path; the entry must be there
  // before the panel is first shown.
  AssetLoader::UICacheAssets["res/ui/waitingpanel.ui"] =
      engine::content::Asset::Make("WaitingPanel", engine::content::AssetKind::Template, tree);
  MakeManager();
  auto* w = UIManager::ShowPanel<WaitingPanel>(L::Top);
  ASSERT_NE(w, nullptr);
  // The root is renamed from FromPackage to the panel type's name, the name that later lookups
  // search for.
  EXPECT_EQ(w->GetNode()->Name(), "WaitingPanel");
  EXPECT_EQ(w->GetNode()->GetComponent<engine::ui::Image>(), nullptr);  // the compiled blocker image is absent
  // A package whose first asset is no template gives no panel.
  AssetLoader::UICacheAssets["res/ui/tippanel.ui"] = engine::content::Asset::Make(
      "TipPanel", engine::content::AssetKind::Text, std::make_shared<std::string>("x"));
  EXPECT_EQ(UIManager::ShowPanel<TipPanel>(L::Top, {std::string("x")}), nullptr);
  // A package that is not cached (never preloaded, or its load failed) gives nothing either,
  // although its source and its compiled package exist.
  AssetLoader::UICacheAssets.clear();
  Global::IsShowLog = true;
  testing::internal::CaptureStderr();
  EXPECT_EQ(Global::GetUITemplate("WaitingPanel"), nullptr);
  EXPECT_EQ(Global::CreateUI("WaitingPanel", UIManager::Current->UI), nullptr);
  // The layer is still empty of this type, so the call has to build the panel and cannot fall back
  // on the one shown on Top.
  EXPECT_EQ(UIManager::ShowPanel<WaitingPanel>(L::UI), nullptr);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("CreateUI failed: WaitingPanel"), std::string::npos) << err;
  EXPECT_EQ(UIManager::Current->UI->ChildCount(), 0u);
}

TEST_F(PanelManager, ManagerGoesWithItsScene) {
  // The manager is made by the scene's own builder, so it belongs to scene A and is destroyed with
  // it.
  e.Scenes().Register(0, "A", [this] { MakeManager(); });
  e.Scenes().Register(1, "B", [] {});
  e.Scenes().Load(0);
  Frames(1);
  EXPECT_NE(UIManager::Current, nullptr);
  e.Scenes().Load(1);
  Frames(1);
  EXPECT_EQ(UIManager::Current, nullptr);
  // With Current cleared, showing a panel gives null instead of using the destroyed manager.
  EXPECT_EQ(UIManager::ShowPanel<TipPanel>(L::Top, {std::string("x")}), nullptr);
}

}  // namespace
