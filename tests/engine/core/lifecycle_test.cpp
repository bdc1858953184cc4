// Lifecycle orders of components: add, instantiate, activate, deactivate,
// destroy, scene load with a persistent node.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/component_registry.h"
#include "engine/core/engine.h"

namespace {

// Runs small scripts against a new engine and compares the exact sequence of component hooks with
// an expected list. Probe writes its label and the hook's name into this global list, and the
// scripts add markers such as "--" to separate what ran before a step from what ran after it. The
// table kCases feeds one parameterized test, which clears the list first. Two plain tests at the
// end cover handles to destroyed objects and repeated scene loads.
std::vector<std::string> g_calls;

class Probe : public engine::Cloneable<Probe> {
 public:
  std::string label = "p";
  void Awake() override { g_calls.push_back(label + ".Awake"); }
  void OnEnable() override { g_calls.push_back(label + ".OnEnable"); }
  void Start() override { g_calls.push_back(label + ".Start"); }
  void Update() override { g_calls.push_back(label + ".Update"); }
  void OnDisable() override { g_calls.push_back(label + ".OnDisable"); }
  void OnDestroy() override { g_calls.push_back(label + ".OnDestroy"); }
};

// The label is set before attaching because Awake can run inside AttachComponent and already logs
// it. The returned pointer does not own the probe: the node's share keeps it alive until it is
// destroyed.
Probe* AddProbe(engine::Node* n, std::string label) {
  auto p = std::make_shared<Probe>();
  p->label = std::move(label);
  Probe* raw = p.get();
  n->AttachComponent(p);
  return raw;
}

using Calls = std::vector<std::string>;

// A script and every entry it must leave, markers included, so an extra hook fails a case just as
// a missing one does.
struct LifecycleCase {
  const char* name;
  std::function<void(engine::Engine&)> act;
  Calls expected;
};

class Lifecycle : public ::testing::TestWithParam<LifecycleCase> {};

TEST_P(Lifecycle, Order) {
  engine::Engine e;
  g_calls.clear();
  // The comparison comes while the engine is still alive, so hooks run by its teardown are not
  // part of the expected lists.
  GetParam().act(e);
  EXPECT_EQ(g_calls, GetParam().expected);
}

const LifecycleCase kCases[] = {
    {"AddToActiveRunsAwakeEnableAtOnceStartBeforeFirstUpdate",
     [](engine::Engine& e) {
       auto* n = engine::Node::Create("n");
       AddProbe(n, "a");
       g_calls.push_back("--");
       // Two frames give one Start and two Updates.
       e.StepFrames(2);
     },
     {"a.Awake", "a.OnEnable", "--", "a.Start", "a.Update", "a.Update"}},
    {"AddToInactiveWaitsForActivation",
     [](engine::Engine& e) {
       auto* n = engine::Node::Create("n");
       n->SetActive(false);
       AddProbe(n, "a");
       // A whole frame passes with the node inactive and still logs nothing: even Awake waits for
       // activation.
       e.StepFrames(1);
       g_calls.push_back("--");
       n->SetActive(true);
       e.StepFrames(1);
     },
     {"--", "a.Awake", "a.OnEnable", "a.Start", "a.Update"}},
    {"DeactivateActivateRunsDisableEnableNotAwakeAgain",
     [](engine::Engine& e) {
       auto* n = engine::Node::Create("n");
       AddProbe(n, "a");
       e.StepFrames(1);
       n->SetActive(false);
       // No Update runs in this frame. After reactivation Update comes back without a second
       // Start.
       e.StepFrames(1);
       n->SetActive(true);
       e.StepFrames(1);
     },
     {"a.Awake", "a.OnEnable", "a.Start", "a.Update", "a.OnDisable", "a.OnEnable", "a.Update"}},
    {"ParentDeactivationReachesChildren",
     [](engine::Engine& e) {
       auto* p = engine::Node::Create("p");
       auto* c = engine::Node::Create("c", p);
       AddProbe(c, "c");
       // The probe on c gets OnDisable although c's own flag is still set. No frame is stepped in
       // this case, so these hooks run inside the SetActive calls and Start does not appear.
       p->SetActive(false);
       c->SetActive(false);  // already hidden by its parent: nothing runs
       p->SetActive(true);   // c stays inactive itself
       c->SetActive(true);
     },
     {"c.Awake", "c.OnEnable", "c.OnDisable", "c.OnEnable"}},
    {"DestroyIsDeferredToEndOfFrameDisableThenDestroy",
     [](engine::Engine& e) {
       auto* n = engine::Node::Create("n");
       auto* a = AddProbe(n, "a");
       e.StepFrames(1);
       engine::Destroy(n);
       // The pointer may still be read here because the component lives until the frame ends.
       g_calls.push_back(a->IsDestroying() ? "pending" : "gone");
       e.StepFrames(1);  // no Update for a component that is going
       e.StepFrames(1);
     },
     {"a.Awake", "a.OnEnable", "a.Start", "a.Update", "pending", "a.OnDisable", "a.OnDestroy"}},
    {"DestroyTreeDisablesAllBeforeDestroyingAny",
     [](engine::Engine& e) {
       auto* p = engine::Node::Create("p");
       auto* c = engine::Node::Create("c", p);
       AddProbe(p, "p");
       AddProbe(c, "c");
       // Destroyed before its first frame, so neither probe gets Start. Both OnDisable calls come
       // before the first OnDestroy, parent first in each round.
       engine::Destroy(p);
       e.StepFrames(1);
     },
     {"p.Awake", "p.OnEnable", "c.Awake", "c.OnEnable", "p.OnDisable", "c.OnDisable", "p.OnDestroy",
      "c.OnDestroy"}},
    {"DestroyNeverAwokenRunsNoHook",
     [](engine::Engine& e) {
       auto* n = engine::Node::Create("n");
       n->SetActive(false);
       AddProbe(n, "a");
       // OnDisable and OnDestroy are owed only to a component that had its Awake, so the expected
       // list is empty.
       engine::Destroy(n);
       e.StepFrames(1);
     },
     {}},
    {"DisabledComponentAwakesButDoesNotEnableOrUpdate",
     [](engine::Engine& e) {
       auto* n = engine::Node::Create("n");
       n->SetActive(false);
       auto* a = AddProbe(n, "a");
       // Disabled before it ever awoke: activating the node then gives Awake alone, while OnEnable
       // and Start wait until the component is enabled.
       a->SetEnabled(false);
       n->SetActive(true);
       e.StepFrames(1);
       g_calls.push_back("--");
       a->SetEnabled(true);
       e.StepFrames(1);
     },
     {"a.Awake", "--", "a.OnEnable", "a.Start", "a.Update"}},
    {"InstantiateAwakesEveryActiveCopyOnceTreeExists",
     [](engine::Engine& e) {
       // Adding probes to a detached tree logs nothing, so the first entry is the marker.
       auto tmpl = engine::Node::CreateDetached("T");
       auto* child = engine::Node::Create("C", tmpl.get());
       auto* hidden = engine::Node::Create("H", tmpl.get());
       hidden->SetActive(false);
       AddProbe(tmpl.get(), "t");
       AddProbe(child, "c");
       AddProbe(hidden, "h");
       g_calls.push_back("--");
       // Copies carry the template's labels. Parent and child awake inside this call, while the
       // copy of the inactive node logs nothing, so "h" appears nowhere.
       engine::Node* copy = engine::Instantiate(*tmpl);
       g_calls.push_back(copy->Find("C") ? "found" : "missing");
       e.StepFrames(1);
     },
     {"--", "t.Awake", "t.OnEnable", "c.Awake", "c.OnEnable", "found", "t.Start", "c.Start", "t.Update",
      "c.Update"}},
    {"UpdateRunsInCreationOrder",
     [](engine::Engine& e) {
       auto* b = engine::Node::Create("b");
       auto* a = engine::Node::Create("a");
       AddProbe(b, "1");
       AddProbe(a, "2");
       // Node b holds probes 1 and 3 and node a holds 2, so the expected 1, 2, 3 follows the order
       // the components were made, not node by node. Both rounds keep it: the three Starts, then
       // the three Updates.
       AddProbe(b, "3");
       // Drops the Awake and OnEnable entries, which are not what this case compares.
       g_calls.clear();
       e.StepFrames(1);
     },
     {"1.Start", "2.Start", "3.Start", "1.Update", "2.Update", "3.Update"}},
    {"SceneLoadKeepsPersistentNodeAndDestroysTheRest",
     [](engine::Engine& e) {
       e.Scenes().Register(0, "A", [] { AddProbe(engine::Node::Create("sceneA"), "s"); });
       e.Scenes().Register(1, "B", [] { AddProbe(engine::Node::Create("sceneB"), "b"); });
       e.Scenes().Load(0);
       e.StepFrames(1);
       auto* keep = engine::Node::Create("keep");
       // Added after the first frame, so its Start falls in the next one, together with that of
       // the new scene's probe and ahead of it because k is older.
       AddProbe(keep, "k");
       e.DontDestroyOnLoad(keep);
       g_calls.push_back("--");
       e.Scenes().Load(1);
       // The old scene is disabled and destroyed before the new one is built, and the Starts
       // follow after that.
       e.StepFrames(1);
       g_calls.push_back(engine::FindNode("keep") ? "keep" : "lost");
       g_calls.push_back(engine::FindNode("sceneA") ? "A" : "noA");
     },
     {"s.Awake", "s.OnEnable", "s.Start", "s.Update", "k.Awake", "k.OnEnable", "--", "s.OnDisable",
      "s.OnDestroy", "b.Awake", "b.OnEnable", "k.Start", "b.Start", "k.Update", "b.Update", "keep", "noA"}},
};

// The case names become test names, so they must be unique and made of characters the test
// framework accepts, with no spaces.
INSTANTIATE_TEST_SUITE_P(Table, Lifecycle, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Handles, ReadEmptyOnceTargetIsDestroyed) {
  engine::Engine e;
  g_calls.clear();
  auto* n = engine::Node::Create("n");
  auto* p = AddProbe(n, "a");
  engine::Ref<engine::Node> rn = n;
  engine::Ref<Probe> rp = p;
  // A handle to the base type made from another handle follows the component itself, so it empties
  // along with the first.
  engine::Ref<engine::Component> rc = rp;
  engine::Destroy(n);
  EXPECT_TRUE(rn);  // still there until the frame ends
  e.StepFrames(1);
  EXPECT_FALSE(rn);
  EXPECT_FALSE(rp);
  EXPECT_FALSE(rc);
  EXPECT_EQ(rp.Get(), nullptr);
}

TEST(SceneLoad, AskedTwiceInAFrameLoadsOnce) {
  engine::Engine e;
  int builds0 = 0, builds1 = 0;
  e.Scenes().Register(0, "A", [&] { ++builds0; });
  e.Scenes().Register(1, "B", [&] { ++builds1; });
  e.Scenes().Load(1);
  e.Scenes().Load(1);
  // Three frames leave room for a second load to show, had the repeated request been queued.
  e.StepFrames(3);
  EXPECT_EQ(builds1, 1);
  EXPECT_EQ(builds0, 0);
  EXPECT_EQ(e.Scenes().ActiveIndex(), 1);
  // No scene is registered under 7, so the request is refused with false.
  EXPECT_FALSE(e.Scenes().Load(7));
}

}  // namespace
