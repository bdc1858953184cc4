/*
 * Covers the base pieces that panels stand on: the hook order of UIPanelBehaviour, the text form
 * of panel arguments, the type name used to find a template, and the Singleton holder. HookProbe
 * appends a line to one shared list from each hook, and the lifecycle test compares that list as a
 * whole, so a missing, extra or misplaced call fails it. Tests that need nodes make their own
 * Engine first.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "framework/core/singleton.h"
#include "framework/core/type_name.h"
#include "framework/ui/ui_panel_behaviour.h"

namespace {

// Shared by all probes and never emptied by them, so a test must clear it before it starts.
std::vector<std::string> g_hooks;

class HookProbe : public UIPanelBehaviour {
 public:
  // Records whether t already points at the panel's own node when the first hook runs.
  void OnAwake() override { g_hooks.push_back(std::string("OnAwake:") + (t == GetNode() ? "t" : "no-t")); }
  void OnRegEvent() override { g_hooks.push_back("OnRegEvent"); }
  void OnBeginEnable() override { g_hooks.push_back("OnBeginEnable"); }
  void OnBeginDisable() override { g_hooks.push_back("OnBeginDisable"); }
  void OnUpdate() override { g_hooks.push_back("OnUpdate"); }
  engine::Routine OnStart() override {
    g_hooks.push_back("OnStart.begin");
    // Splits the start hook over two frames, so the list shows where it resumes relative to
    // OnUpdate.
    co_await engine::NextFrame{};
    g_hooks.push_back("OnStart.end");
  }
  void OnUnregEvent() override { g_hooks.push_back("OnUnregEvent"); }
  void OnBeginDestroy() override { g_hooks.push_back("OnBeginDestroy"); }
  void OnShow(const PanelArgs& args) override { g_hooks.push_back("OnShow:" + PanelArgText(args, 0)); }
};

TEST(UIPanelBehaviour, TheTenHooksFollowTheLifecycle) {
  engine::Engine e;
  g_hooks.clear();
  auto* n = engine::Node::Create("Probe");
  auto* p = n->AddComponent<HookProbe>();
  e.StepFrames(2);
  n->SetActive(false);
  n->SetActive(true);
  engine::Destroy(n);
  e.StepFrames(1);
  (void)p;
  // The first frame begins OnStart and updates; the second updates, then resumes OnStart.
  // Switching off and on repeats the enable pair without a second OnStart. Destroying disables
  // first, then unregisters, then ends. OnShow is absent because nothing shows this panel through
  // a manager.
  const std::vector<std::string> expected = {
      "OnAwake:t",     "OnRegEvent",  "OnBeginEnable",  "OnStart.begin", "OnUpdate", "OnUpdate",
      "OnStart.end",      "OnBeginDisable", "OnBeginEnable", "OnBeginDisable", "OnUnregEvent", "OnBeginDestroy"};
  EXPECT_EQ(g_hooks, expected);
}

TEST(PanelArgs, TextFormOfEachKind) {
  // A boolean reads "True" with a capital, a kind with no text form gives an empty string, and so
  // does index 9, past the six arguments.
  PanelArgs args{std::string("hi"), "lit", 42, 2.5f, true, std::vector<int>{}};
  EXPECT_EQ(PanelArgText(args, 0), "hi");
  EXPECT_EQ(PanelArgText(args, 1), "lit");
  EXPECT_EQ(PanelArgText(args, 2), "42");
  EXPECT_EQ(PanelArgText(args, 3), "2.5");
  EXPECT_EQ(PanelArgText(args, 4), "True");
  EXPECT_EQ(PanelArgText(args, 5), "");
  EXPECT_EQ(PanelArgText(args, 9), "");
}

namespace ns {
struct TipLike {};
}  // namespace ns

TEST(PanelTypeName, UnqualifiedName) {
  EXPECT_EQ(PanelTypeName<HookProbe>(), "HookProbe");
  // The namespace is dropped, so two types of the same name in different namespaces would share
  // one template name.
  EXPECT_EQ(PanelTypeName<ns::TipLike>(), "TipLike");
}

class Clock : public engine::Component {};

// Counts holder objects among both persistent and scene roots, so a duplicate is found wherever it
// was created.
int CountHolders(engine::Engine& e) {
  int n = 0;
  for (auto* roots : {&e.PersistentRoots(), &e.SceneRoots()})
    for (auto& r : *roots)
      if (r->Name() == "GlobelScriptObject") ++n;
  return n;
}

TEST(Singleton, OneGlobalScriptObjectAcrossCallsAndSceneLoads) {
  engine::Engine e;
  e.Scenes().Register(0, "Start", [] {});
  e.Scenes().Register(1, "Game", [] {});
  e.Scenes().Load(0);
  e.StepFrames(1);
  Clock* a = Singleton<Clock>::Instance();
  Clock* b = Singleton<Clock>::Instance();
  EXPECT_EQ(a, b);
  EXPECT_EQ(CountHolders(e), 1);
  e.Scenes().Load(1);
  e.StepFrames(2);
  // The same pointer after the load shows that the holder outlived its scene instead of being
  // rebuilt.
  EXPECT_EQ(Singleton<Clock>::Instance(), a);
  EXPECT_EQ(CountHolders(e), 1);
  EXPECT_EQ(a->GetNode()->Name(), "GlobelScriptObject");
}

TEST(Singleton, TakesTheComponentOfAnExistingObject) {
  engine::Engine e;
  auto* holder = engine::Node::Create("GlobelScriptObject");
  auto* existing = holder->AddComponent<HookProbe>();
  // The holder is found by name and its component reused, even though Singleton made neither.
  EXPECT_EQ(Singleton<HookProbe>::Instance(), existing);
  EXPECT_EQ(CountHolders(e), 1);
}

}  // namespace
