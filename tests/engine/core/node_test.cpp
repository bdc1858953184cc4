// Scene graph: finding, sibling order, transforms, templates and the
// component registry.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/core/component_registry.h"
#include "engine/core/engine.h"

namespace {

using engine::Engine;
using engine::Node;
using engine::Vec3;

// Builds small node trees and checks what the scene graph returns for them: lookups by path and
// name, sibling order, reparenting, and local against world transforms. The component tests fill a
// detached template from JSON, copy it with Instantiate and check that the copies share no state
// with it. Each test makes its own engine first, since nodes are created in the current one.
// Removal of a component takes effect only after a frame is stepped.
TEST(Find, ByRelativePathAndByName) {
  Engine e;
  auto* panel = Node::Create("Panel");
  auto* mask = Node::Create("Mask", panel);
  auto* buttons = Node::Create("Buttons", mask);
  auto* destroy = Node::Create("DestroyButton", buttons);
  EXPECT_EQ(panel->Find("Mask/Buttons/DestroyButton"), destroy);
  EXPECT_EQ(panel->Find("Buttons"), nullptr);  // direct children only
  EXPECT_EQ(panel->Find("Mask/Nope"), nullptr);
  // Goes up from Buttons to Mask, then down again by name.
  EXPECT_EQ(buttons->Find("../Buttons/DestroyButton"), destroy);
  EXPECT_EQ(panel->FindInDescendants("DestroyButton"), destroy);
  EXPECT_EQ(destroy->Path(), "Panel/Mask/Buttons/DestroyButton");

  EXPECT_EQ(e.FindNode("DestroyButton"), destroy);
  // A path given to the engine starts at a root node's name, while Find on a node starts below
  // that node.
  EXPECT_EQ(e.FindNode("Panel/Mask/Buttons"), buttons);
  mask->SetActive(false);  // finding by name sees active nodes only
  EXPECT_EQ(e.FindNode("DestroyButton"), nullptr);
  // Find on a node ignores the active state, so it still reaches what the engine's lookup now
  // skips.
  EXPECT_EQ(panel->Find("Mask/Buttons/DestroyButton"), destroy);

  auto* keep = Node::Create("GlobelScriptObject");
  e.DontDestroyOnLoad(keep);
  EXPECT_EQ(engine::FindNode("GlobelScriptObject"), keep);
  EXPECT_EQ(e.PersistentRoots().size(), 1u);
}

TEST(Hierarchy, SiblingOrderAndReparenting) {
  Engine e;
  auto* root = Node::Create("root");
  auto* a = Node::Create("a", root);
  auto* b = Node::Create("b", root);
  auto* c = Node::Create("c", root);
  // The order goes from a, b, c to b, c, a.
  a->SetAsLastSibling();
  EXPECT_EQ(root->Child(0), b);
  EXPECT_EQ(root->Child(2), a);
  EXPECT_EQ(a->SiblingIndex(), 2);
  // Now c, b, a.
  c->SetAsFirstSibling();
  EXPECT_EQ(root->Child(0), c);
  // An index past the end is clamped to the last place, giving b, a, c.
  c->SetSiblingIndex(99);
  EXPECT_EQ(root->Child(2), c);

  root->SetParent(a);  // a cycle is refused
  EXPECT_EQ(root->Parent(), nullptr);
  // With no parent, b becomes a scene root beside root, which keeps a and c.
  b->SetParent(nullptr);
  EXPECT_EQ(root->ChildCount(), 2u);
  EXPECT_EQ(e.SceneRoots().size(), 2u);
  EXPECT_TRUE(b->ActiveInHierarchy());
}

TEST(Transform, WorldFromLocalAndBack) {
  Engine e;
  auto* p = Node::Create("p");
  p->SetLocalPosition({10, 0});
  p->SetLocalRotation(90);
  p->SetLocalScale({2, 2, 1});
  auto* c = Node::Create("c", p);
  // Scale, rotate, then move: (1, 0) doubles to (2, 0), turns by 90 degrees to (0, 2) and shifts
  // by the parent's (10, 0) to (10, 2).
  c->SetLocalPosition({1, 0});
  const Vec3 w = c->Position();
  EXPECT_NEAR(w.x, 10, 1e-4);
  EXPECT_NEAR(w.y, 2, 1e-4);
  EXPECT_NEAR(c->Rotation(), 90, 1e-4);
  // The same steps backwards: (10, 4) less (10, 0) is (0, 4), turned back it is (4, 0), and halved
  // it is (2, 0).
  c->SetPosition({10, 4});
  EXPECT_NEAR(c->LocalPosition().x, 2, 1e-4);
  EXPECT_NEAR(c->LocalPosition().y, 0, 1e-4);

  c->SetParent(nullptr, true);  // keeps its place in the world
  EXPECT_NEAR(c->Position().x, 10, 1e-4);
  EXPECT_NEAR(c->Position().y, 4, 1e-4);
  // The parent's scale and rotation move into the node's own local values, since nothing above it
  // supplies them any more.
  EXPECT_NEAR(c->LocalScale().x, 2, 1e-4);
  EXPECT_NEAR(c->LocalRotation(), 90, 1e-4);
}

struct Tower : engine::Component {
  int level = 1;
  std::string kind;
  engine::Ref<Node> muzzle;  // a node inside the same template
  // Stays at -1 until Awake runs, then records the level Awake saw.
  int awakeLevel = -1;
  void ReadFields(const nlohmann::json& f) override {
    // The current value is the fallback, so a key missing from the JSON leaves the field as it
    // was.
    level = f.value("level", level);
    kind = f.value("kind", kind);
  }
  void Awake() override { awakeLevel = level; }
  void AfterClone(const engine::CloneMap& map) override {
    // Points the copy's handle at the matching node in its own tree; otherwise it would go on
    // referring to the template's node.
    if (muzzle) muzzle = map.Map(muzzle.Get());
  }
};

struct NotCopyable : engine::Component {};

TEST(Registry, TemplatesNameComponentsAndCopiesAreIndependent) {
  // Tower does not derive from Cloneable, yet it can be added by name and copied once registered.
  // NotCopyable has neither, and Instantiate leaves it out.
  engine::ComponentRegistry::Global().Register<Tower>("Tower");
  Engine e;
  auto tmpl = Node::CreateDetached("TowerModel");
  auto* muzzle = Node::Create("Muzzle", tmpl.get());
  const auto fields = nlohmann::json::parse(R"({"level": 3, "kind": "arrow"})");
  auto* t = static_cast<Tower*>(tmpl->AddComponentByName("Tower", &fields));
  ASSERT_NE(t, nullptr);
  t->muzzle = muzzle;
  EXPECT_EQ(t->awakeLevel, -1);  // templates run no hook
  EXPECT_EQ(t->TypeName(), "Tower");
  tmpl->AddComponent<NotCopyable>();
  EXPECT_EQ(tmpl->AddComponentByName("Nope"), nullptr);

  Node* copy = engine::Instantiate(*tmpl);
  auto* ct = copy->GetComponent<Tower>();
  ASSERT_NE(ct, nullptr);
  EXPECT_NE(ct, t);
  EXPECT_EQ(ct->level, 3);
  EXPECT_EQ(ct->awakeLevel, 3);  // fields were there before Awake
  EXPECT_EQ(ct->kind, "arrow");
  EXPECT_EQ(ct->muzzle.Get(), copy->Find("Muzzle"));
  EXPECT_EQ(copy->GetComponent<NotCopyable>(), nullptr);  // left out, logged
  ct->level = 5;
  EXPECT_EQ(t->level, 3);

  Node* second = engine::Instantiate(*tmpl, copy);
  EXPECT_EQ(second->Parent(), copy);
  // The search includes the starting node: one Tower on copy and one on second.
  EXPECT_EQ(copy->GetComponentsInChildren<Tower>().size(), 2u);
  // The upward search starts at the node itself, so second finds its own Tower before the one on
  // copy.
  EXPECT_EQ(second->GetComponentInParent<Tower>(), second->GetComponent<Tower>());
}

TEST(Components, RemoveIsDeferredAndHandlesFollowIt) {
  Engine e;
  auto* n = Node::Create("n");
  auto* t = n->AddComponent<Tower>();
  engine::Ref<Tower> ref = t;
  n->RemoveComponent<Tower>();
  EXPECT_EQ(n->GetComponent<Tower>(), t);
  e.StepFrames(1);
  EXPECT_EQ(n->GetComponent<Tower>(), nullptr);
  EXPECT_FALSE(ref);
  // Removing the component leaves its node alive.
  EXPECT_TRUE(n->IsAlive());
}

}  // namespace
