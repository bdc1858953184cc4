// Component lookups by type are remembered per node: every way the components of a node change
// between two lookups (added, removed, destroyed with the node, copied, moved, pooled) shows in
// the next lookup, in the order the components were added.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/engine.h"

namespace {

using engine::Component;
using engine::Engine;
using engine::Node;

struct Listener {
  virtual ~Listener() = default;
  virtual int Heard() const = 0;
};

struct Base : Component {};
struct Walker : engine::Cloneable<Walker, Base> {};
struct Flyer : engine::Cloneable<Flyer, Base>, Listener {
  int Heard() const override { return 7; }
};
struct Ear : Component, Listener {
  int Heard() const override { return 3; }
};

// Runs what it is given in its hooks, so a test can look up from inside them.
struct Probe : Component {
  std::function<void(Probe&)> onAwake, onDisable, onDestroy;
  void Awake() override {
    if (onAwake) onAwake(*this);
  }
  void OnDisable() override {
    if (onDisable) onDisable(*this);
  }
  void OnDestroy() override {
    if (onDestroy) onDestroy(*this);
  }
};

template <class T> std::vector<Component*> Found(const Node* n) {
  std::vector<Component*> out;
  for (T* t : n->GetComponents<T>()) out.push_back(dynamic_cast<Component*>(t));
  return out;
}

TEST(Lookups, FollowComponentsAddedAndDestroyed) {
  Engine e;
  auto* n = Node::Create("n");
  // Misses are remembered too: each must give way to a later addition.
  EXPECT_EQ(n->GetComponent<Base>(), nullptr);
  EXPECT_EQ(n->GetComponent<Walker>(), nullptr);
  EXPECT_EQ(n->GetComponent<Listener>(), nullptr);
  auto* ear = n->AddComponent<Ear>();
  EXPECT_EQ(n->GetComponent<Base>(), nullptr);
  EXPECT_EQ(n->GetComponent<Listener>(), ear);
  auto* flyer = n->AddComponent<Flyer>();
  auto* walker = n->AddComponent<Walker>();
  EXPECT_EQ(n->GetComponent<Base>(), flyer);  // the first added of the type
  EXPECT_EQ(n->GetComponent<Walker>(), walker);
  EXPECT_EQ(Found<Base>(n), (std::vector<Component*>{flyer, walker}));
  EXPECT_EQ(Found<Listener>(n), (std::vector<Component*>{ear, flyer}));

  // Removal is deferred: until the frame ends the component is still found.
  n->RemoveComponent<Base>();
  EXPECT_EQ(n->GetComponent<Base>(), flyer);
  e.StepFrames(1);
  EXPECT_EQ(n->GetComponent<Base>(), walker);
  EXPECT_EQ(Found<Listener>(n), (std::vector<Component*>{ear}));
  engine::Destroy(walker);
  engine::Destroy(ear);
  e.StepFrames(1);
  EXPECT_EQ(n->GetComponent<Base>(), nullptr);
  EXPECT_EQ(n->GetComponent<Listener>(), nullptr);
  EXPECT_TRUE(n->GetComponents<Base>().empty());
  auto* again = n->AddComponent<Walker>();
  EXPECT_EQ(n->GetComponent<Base>(), again);
  EXPECT_EQ(n->Components().size(), 1u);
}

TEST(Lookups, SeeTheComponentBeingAddedFromItsOwnHooks) {
  Engine e;
  auto* n = Node::Create("n");
  auto* walker = n->AddComponent<Walker>();
  Probe* seen = nullptr;
  Base* sibling = nullptr;
  auto p = std::make_shared<Probe>();
  p->onAwake = [&](Probe& self) {
    // Missed before it arrived, found from its own Awake...
    seen = self.GetComponent<Probe>();
    sibling = self.GetComponent<Base>();
    // ...and a component added from a hook is found at once.
    self.AddComponent<Flyer>();
  };
  EXPECT_EQ(n->GetComponent<Probe>(), nullptr);
  n->AttachComponent(p);
  EXPECT_EQ(seen, p.get());
  EXPECT_EQ(sibling, walker);
  EXPECT_NE(n->GetComponent<Flyer>(), nullptr);
  EXPECT_EQ(n->GetComponents<Base>().size(), 2u);
}

TEST(Lookups, DuringTheEndOfANodeSiblingsStillFindEachOther) {
  Engine e;
  auto* n = Node::Create("n");
  auto* walker = n->AddComponent<Walker>();
  auto* probe = n->AddComponent<Probe>();
  Base* onDisable = nullptr;
  Base* onDestroy = nullptr;
  probe->onDisable = [&](Probe& self) { onDisable = self.GetComponent<Base>(); };
  probe->onDestroy = [&](Probe& self) { onDestroy = self.GetComponent<Base>(); };
  engine::Ref<Node> ref = n;
  EXPECT_EQ(n->GetComponent<Base>(), walker);
  engine::Destroy(n);
  e.StepFrames(1);
  EXPECT_EQ(onDisable, walker);
  EXPECT_EQ(onDestroy, walker);
  EXPECT_FALSE(ref);
}

TEST(Lookups, DestroyingAComponentOfATemplateShowsAtOnce) {
  Engine e;
  auto tmpl = Node::CreateDetached("Template");
  auto* walker = tmpl->AddComponent<Walker>();
  auto* flyer = tmpl->AddComponent<Flyer>();
  EXPECT_EQ(tmpl->GetComponent<Base>(), walker);
  engine::Destroy(walker);  // no scene: at once
  EXPECT_EQ(tmpl->GetComponent<Base>(), flyer);
  EXPECT_EQ(tmpl->GetComponent<Walker>(), nullptr);
  // A copy looks up its own components, not the template's it was copied from.
  Node* copy = engine::Instantiate(*tmpl);
  ASSERT_NE(copy->GetComponent<Flyer>(), nullptr);
  EXPECT_NE(copy->GetComponent<Flyer>(), flyer);
  EXPECT_EQ(copy->GetComponent<Base>(), copy->GetComponent<Flyer>());
  EXPECT_EQ(tmpl->GetComponent<Base>(), flyer);
}

TEST(Lookups, InParentAndChildrenFollowMovesAndActivation) {
  Engine e;
  auto* left = Node::Create("left");
  auto* right = Node::Create("right");
  auto* lw = left->AddComponent<Walker>();
  auto* rf = right->AddComponent<Flyer>();
  auto* child = Node::Create("child", left);
  auto* leaf = Node::Create("leaf", child);
  EXPECT_EQ(leaf->GetComponentInParent<Base>(), lw);
  EXPECT_EQ(left->GetComponentInChildren<Listener>(), nullptr);
  auto* ear = leaf->AddComponent<Ear>();
  EXPECT_EQ(left->GetComponentInChildren<Listener>(), ear);

  child->SetParent(right);
  EXPECT_EQ(leaf->GetComponentInParent<Base>(), rf);
  EXPECT_EQ(left->GetComponentInChildren<Listener>(), nullptr);
  EXPECT_EQ(right->GetComponentInChildren<Listener>(), rf);  // its own comes first
  EXPECT_EQ(right->GetComponentsInChildren<Listener>().size(), 2u);

  // Hidden children count only when asked for.
  child->SetActive(false);
  EXPECT_EQ(right->GetComponentsInChildren<Listener>().size(), 1u);
  EXPECT_EQ(right->GetComponentsInChildren<Listener>(true).size(), 2u);
  child->SetActive(true);
  EXPECT_EQ(right->GetComponentsInChildren<Listener>().size(), 2u);
}

// What an object pool does: a used object goes back hidden under the pool's root and comes out
// again with a component changed; its lookups must follow.
TEST(Lookups, PooledObjectsComingBackShowTheirCurrentComponents) {
  Engine e;
  auto* pool = Node::Create("Pool");
  auto* board = Node::Create("Board");
  auto* monster = Node::Create("Monster", board);
  auto* walker = monster->AddComponent<Walker>();
  EXPECT_EQ(monster->GetComponent<Base>(), walker);

  monster->SetActive(false);
  monster->SetParent(pool);
  engine::Destroy(walker);
  e.StepFrames(1);
  EXPECT_EQ(monster->GetComponent<Base>(), nullptr);
  auto* flyer = monster->AddComponent<Flyer>();

  monster->SetParent(board);
  monster->SetActive(true);
  EXPECT_EQ(monster->GetComponent<Base>(), flyer);
  EXPECT_EQ(monster->GetComponent<Walker>(), nullptr);
  EXPECT_EQ(board->GetComponentInChildren<Base>(), flyer);
  EXPECT_EQ(pool->GetComponentInChildren<Base>(true), nullptr);
}

TEST(Lookups, ForEachRunsOverTheComponentsThereWhenItStarted) {
  Engine e;
  auto* n = Node::Create("n");
  int none = 0;
  n->ForEachComponent<Base>([&](Base*) { ++none; });
  EXPECT_EQ(none, 0);

  // One of the type: fn adds another, which is found afterwards but not called.
  n->AddComponent<Walker>();
  std::vector<Base*> called;
  n->ForEachComponent<Base>([&](Base* b) {
    called.push_back(b);
    n->AddComponent<Walker>();
  });
  EXPECT_EQ(called.size(), 1u);
  EXPECT_EQ(n->GetComponents<Base>().size(), 2u);

  // Several: the same, with the first destroyed on the way.
  const auto before = n->GetComponents<Base>();
  called.clear();
  n->ForEachComponent<Base>([&](Base* b) {
    called.push_back(b);
    if (b == before.front()) engine::Destroy(b);
    n->AddComponent<Flyer>();
  });
  EXPECT_EQ(called, before);
  e.StepFrames(1);
  EXPECT_EQ(n->GetComponents<Base>().size(), 3u);  // one walker and two flyers

  // Through an interface the component is met with the interface's own address.
  std::vector<int> heard;
  n->AddComponent<Ear>();
  n->ForEachComponent<Listener>([&](Listener* l) { heard.push_back(l->Heard()); });
  EXPECT_EQ(heard, (std::vector<int>{7, 7, 3}));
}

}  // namespace
