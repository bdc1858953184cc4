#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/core/engine.h"
#include "engine/physics/box_collider2d.h"
#include "engine/physics/contact.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody2d.h"

using namespace engine;
using namespace engine::physics;

namespace {

// Counts what a node hears, like the game's monster does.
class Recorder : public Component, public ContactHandler {
 public:
  int enters = 0, stays = 0, exits = 0;
  std::vector<std::string> others;
  bool last_trigger = false;
  bool throw_on_enter = false;
  void OnContactEnter(const Contact2D& c) override {
    ++enters;
    others.push_back(c.otherNode ? c.otherNode->Name() : "?");
    last_trigger = c.isTrigger;
    if (throw_on_enter) throw std::runtime_error("handler failed");
  }
  void OnContactStay(const Contact2D&) override { ++stays; }
  void OnContactExit(const Contact2D&) override { ++exits; }
};

class PhysicsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine_.SetFixedStep(0.02);
    world_ = &PhysicsWorld::Of(engine_);
  }
  // A node with a box collider (and a recorder), no body.
  Node* Box(const std::string& name, Vec3 pos, Vec2 size, bool trigger, int layer = 0) {
    Node* n = Node::Create(name);
    n->SetLayer(layer);
    n->SetLocalPosition(pos);
    auto* c = n->AddComponent<BoxCollider2D>();
    c->SetSize(size);
    c->SetTrigger(trigger);
    n->AddComponent<Recorder>();
    return n;
  }
  Recorder* Rec(Node* n) { return n->GetComponent<Recorder>(); }

  Engine engine_;
  PhysicsWorld* world_ = nullptr;
};

TEST_F(PhysicsTest, CodeMovedTriggerEntersOnceStaysAndExits) {
  Node* monster = Box("Monster", {0, 0}, {40, 40}, false);
  Node* needle = Box("Needle", {200, 0}, {20, 20}, true);
  // The needle slides through the monster by code, 5 units a frame.
  for (int i = 0; i < 80; ++i) {
    needle->SetLocalPosition(needle->LocalPosition() - Vec3(5, 0, 0));
    engine_.StepFrames(1);
  }
  EXPECT_LT(needle->LocalPosition().x, -100);
  EXPECT_EQ(Rec(monster)->enters, 1);
  EXPECT_EQ(Rec(needle)->enters, 1);
  EXPECT_EQ(Rec(monster)->others, std::vector<std::string>{"Needle"});
  EXPECT_TRUE(Rec(monster)->last_trigger);
  EXPECT_GT(Rec(monster)->stays, 0);
  EXPECT_EQ(Rec(monster)->exits, 1);
  EXPECT_EQ(Rec(needle)->exits, 1);
}

TEST_F(PhysicsTest, LayerMatrixDecidesWhoMeets) {
  struct Case {
    int a, b;
    bool switched_off;  // the pair is turned off in the matrix
    int enters;
  };
  const Case cases[] = {
      {0, 0, false, 1},
      {9, 3, false, 1},
      {9, 3, true, 0},
      {10, 10, true, 0},
      {10, 9, true, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a << "/" << c.b << (c.switched_off ? " off" : " on"));
    Engine e;
    e.SetFixedStep(0.02);
    auto& w = PhysicsWorld::Of(e);
    if (c.switched_off) w.SetLayerCollision(c.a, c.b, false);
    EXPECT_EQ(w.LayersCollide(c.b, c.a), !c.switched_off);
    Node* x = Node::Create("x");
    x->SetLayer(c.a);
    x->AddComponent<BoxCollider2D>()->SetSize({10, 10});
    auto* rx = x->AddComponent<Recorder>();
    Node* y = Node::Create("y");
    y->SetLayer(c.b);
    y->SetLocalPosition({5, 0});
    auto* cy = y->AddComponent<BoxCollider2D>();
    cy->SetSize({10, 10});
    cy->SetTrigger(true);
    e.StepFrames(5);
    EXPECT_EQ(rx->enters, c.enters);
  }
}

TEST_F(PhysicsTest, ALayerChangeTakesEffect) {
  world_->SetLayerCollision(9, 0, false);
  Node* a = Box("a", {0, 0}, {10, 10}, true, 9);
  Node* b = Box("b", {0, 0}, {10, 10}, false, 0);
  engine_.StepFrames(3);
  EXPECT_EQ(Rec(a)->enters, 0);
  a->SetLayer(3);
  engine_.StepFrames(3);
  EXPECT_EQ(Rec(a)->enters, 1);
  EXPECT_EQ(Rec(b)->enters, 1);
}

TEST_F(PhysicsTest, GrowingColliderKeepsItsContact) {
  // The prickle: its collider scales up and down while a monster stands in it.
  Node* monster = Box("Monster", {0, 0}, {40, 40}, false);
  Node* prickle = Box("Prickle", {0, 10}, {30, 30}, true);
  auto* col = prickle->GetComponent<BoxCollider2D>();
  for (int i = 0; i < 60; ++i) {
    const float k = 0.1f + 0.9f * static_cast<float>(i % 10) / 9.0f;
    col->SetSize({30 * k, 30 * k});
    engine_.StepFrames(1);
  }
  EXPECT_EQ(Rec(monster)->enters, 1);
  EXPECT_EQ(Rec(monster)->exits, 0);
  // The offset moves it away (the guillotine sets its offset every frame).
  col->SetOffset({500, 0});
  engine_.StepFrames(3);
  EXPECT_EQ(Rec(monster)->exits, 1);
}

TEST_F(PhysicsTest, DisablingOrDestroyingEndsContacts) {
  Node* monster = Box("Monster", {0, 0}, {40, 40}, false);
  Node* blade = Box("Blade", {0, 0}, {40, 40}, true);
  engine_.StepFrames(3);
  ASSERT_EQ(Rec(monster)->enters, 1);
  blade->GetComponent<BoxCollider2D>()->SetEnabled(false);
  engine_.StepFrames(3);
  EXPECT_EQ(Rec(monster)->exits, 1);
  blade->GetComponent<BoxCollider2D>()->SetEnabled(true);
  engine_.StepFrames(3);
  EXPECT_EQ(Rec(monster)->enters, 2);
  engine::Destroy(blade);
  engine_.StepFrames(3);
  EXPECT_EQ(Rec(monster)->exits, 2);
  // A deactivated node hears nothing.
  Node* other = Box("Other", {0, 0}, {40, 40}, true);
  monster->SetActive(false);
  engine_.StepFrames(3);
  EXPECT_EQ(Rec(monster)->enters, 2);
  EXPECT_EQ(Rec(other)->enters, 0);
}

// The delivery remembers per component type whether it handles contacts: handlers added
// later, second handlers on a node and disabled ones must still be told apart.
TEST_F(PhysicsTest, EveryEnabledHandlerOnANodeHearsAlsoOnesAddedLater) {
  struct Plain : Component {};
  Node* a = Box("a", {0, 0}, {10, 10}, true);
  a->AddComponent<Plain>();
  auto* second = a->AddComponent<Recorder>();
  auto* off = a->AddComponent<Recorder>();
  off->SetEnabled(false);
  Node* b = Box("b", {100, 0}, {10, 10}, false);
  engine_.StepFrames(2);
  b->SetLocalPosition({0, 0, 0});
  engine_.StepFrames(2);
  EXPECT_EQ(Rec(a)->enters, 1);
  EXPECT_EQ(second->enters, 1);
  EXPECT_EQ(off->enters, 0);
  // A node that had only a plain component and a collider gains a handler between contacts.
  Node* c = Node::Create("c");
  c->AddComponent<BoxCollider2D>()->SetSize({10, 10});
  c->AddComponent<Plain>();
  engine_.StepFrames(2);
  auto* late = c->AddComponent<Recorder>();
  c->GetComponent<BoxCollider2D>()->SetEnabled(false);
  engine_.StepFrames(2);
  c->GetComponent<BoxCollider2D>()->SetEnabled(true);
  engine_.StepFrames(2);
  EXPECT_EQ(late->enters, 2);  // a and b
}

// The step reuses its lists between steps; a handler that runs a step of its own inside the
// delivery must leave the outer one its lists: every pair still hears each of its stays.
TEST_F(PhysicsTest, AStepRunFromAHandlerLeavesTheOuterDeliveryWhole) {
  struct Stepper : Recorder {
    PhysicsWorld* world = nullptr;
    bool stepped = false;
    void OnContactStay(const Contact2D& c) override {
      Recorder::OnContactStay(c);
      if (stepped) return;
      stepped = true;
      world->StepOnce();
    }
  };
  Node* a = Node::Create("a");
  a->AddComponent<BoxCollider2D>()->SetSize({40, 40});
  a->GetComponent<BoxCollider2D>()->SetTrigger(true);
  auto* stepper = a->AddComponent<Stepper>();
  stepper->world = world_;
  Node* b = Box("b", {5, 0}, {40, 40}, false);
  Node* c = Box("c", {0, 5}, {40, 40}, false);
  engine_.StepFrames(10);
  EXPECT_TRUE(stepper->stepped);
  EXPECT_EQ(stepper->enters, 2);
  EXPECT_EQ(Rec(b)->enters, 2);
  EXPECT_EQ(Rec(c)->enters, 2);
  // Each of the three touches both others, so each hears as many stays as the others.
  EXPECT_GT(stepper->stays, 2);
  EXPECT_EQ(Rec(b)->stays, stepper->stays);
  EXPECT_EQ(Rec(c)->stays, stepper->stays);
  EXPECT_EQ(stepper->exits + Rec(b)->exits + Rec(c)->exits, 0);
}

TEST_F(PhysicsTest, AThrowingHandlerEndsOnlyItself) {
  Node* a = Box("a", {0, 0}, {10, 10}, true);
  Node* b = Box("b", {0, 0}, {10, 10}, false);
  Rec(a)->throw_on_enter = true;
  engine_.StepFrames(3);
  EXPECT_EQ(Rec(a)->enters, 1);
  EXPECT_EQ(Rec(b)->enters, 1);
  EXPECT_GT(Rec(a)->stays, 0);
}

TEST_F(PhysicsTest, CodeMovedBulletWithABodyHitsAMonster) {
  // An arrow: a body with a tiny mass and no gravity, moved by code.
  Node* monster = Box("Monster", {300, 0}, {40, 40}, false);
  Node* arrow = Node::Create("Arrow");
  auto* rb = arrow->AddComponent<Rigidbody2D>();
  rb->SetMass(0.0001f);
  rb->SetGravityScale(0);
  auto* c = arrow->AddComponent<BoxCollider2D>();
  c->SetSize({20, 6});
  c->SetTrigger(true);
  for (int i = 0; i < 60; ++i) {
    arrow->SetLocalPosition(arrow->LocalPosition() + Vec3(10, 0, 0));
    engine_.StepFrames(1);
  }
  EXPECT_NEAR(arrow->LocalPosition().x, 600, 1e-3);  // code decides, gravity does not pull
  EXPECT_NEAR(arrow->LocalPosition().y, 0, 1e-3);
  EXPECT_EQ(Rec(monster)->enters, 1);
  EXPECT_EQ(Rec(monster)->exits, 1);
}

TEST_F(PhysicsTest, GravityScaleMassAndForces) {
  struct Case {
    const char* what;
    float mass, gravity_scale;
    Vec2 force;  // applied once
    ForceMode mode;
    float min_dy, max_dy;  // where y ends after 1 s
  };
  const Case cases[] = {
      {"still without gravity", 1, 0, {0, 0}, ForceMode::Force, -0.01f, 0.01f},
      {"falls", 1, 1, {0, 0}, ForceMode::Force, -600, -400},       // about g/2
      {"bubble rises", 1, -3, {0, 0}, ForceMode::Force, 1300, 1700},  // -3 g
      {"impulse up", 2, 0, {0, 200}, ForceMode::Impulse, 96, 101},    // 100 units/s for about 1 s
      {"force for one step", 1, 0, {0, 1400}, ForceMode::Force, 26.5f, 28.5f},  // 1400 x 0.02 = 28 units/s
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Engine e;
    e.SetFixedStep(0.02);
    Node* n = Node::Create("b");
    auto* rb = n->AddComponent<Rigidbody2D>();
    rb->SetMass(c.mass);
    rb->SetGravityScale(c.gravity_scale);
    n->AddComponent<BoxCollider2D>()->SetSize({10, 10});
    rb->AddForce(c.force, c.mode);
    e.Step(1.0);
    const float dy = n->LocalPosition().y;
    EXPECT_GE(dy, c.min_dy);
    EXPECT_LE(dy, c.max_dy);
  }
}

TEST_F(PhysicsTest, KinematicBodiesMoveByVelocityAndMeetOthers) {
  Node* k = Node::Create("Kinematic");
  auto* rb = k->AddComponent<Rigidbody2D>();
  rb->SetType(BodyType::Kinematic);
  rb->SetVelocity({100, 0});
  k->AddComponent<BoxCollider2D>()->SetSize({10, 10});
  auto* rec = k->AddComponent<Recorder>();
  Box("Wall", {60, 0}, {10, 10}, false);
  engine_.Step(1.0);
  EXPECT_NEAR(k->LocalPosition().x, 100, 3);  // whole fixed steps of the second
  EXPECT_NEAR(k->LocalPosition().y, 0, 0.01);  // no gravity on kinematic bodies
  EXPECT_EQ(rec->enters, 1);  // passed through the wall: neither pushes
  EXPECT_EQ(rec->exits, 1);
  EXPECT_NEAR(rb->Velocity().x, 100, 0.01);
}

TEST_F(PhysicsTest, DynamicBodyLandsOnASolidCollider) {
  Box("Ground", {0, -100}, {400, 20}, false);
  Node* rock = Node::Create("Rock");
  rock->AddComponent<Rigidbody2D>();
  rock->AddComponent<BoxCollider2D>()->SetSize({20, 20});
  engine_.Step(2.0);
  // Resting on top of the ground (ground top at -90, rock half height 10).
  EXPECT_NEAR(rock->LocalPosition().y, -80, 3);
}

TEST_F(PhysicsTest, FieldsFromTemplates) {
  RegisterComponents();
  auto tmpl = Node::CreateDetached("Bullet");
  const nlohmann::json body = {{"mass", 0.5}, {"gravityScale", 4}, {"bodyType", "kinematic"}};
  const nlohmann::json box = {{"size", {12, 8}}, {"offset", {1, 2}}, {"isTrigger", true}};
  auto* rb = static_cast<Rigidbody2D*>(tmpl->AddComponentByName("Rigidbody2D", &body));
  auto* c = static_cast<BoxCollider2D*>(tmpl->AddComponentByName("BoxCollider2D", &box));
  ASSERT_TRUE(rb && c);
  EXPECT_FLOAT_EQ(rb->Mass(), 0.5f);
  EXPECT_FLOAT_EQ(rb->GravityScale(), 4);
  EXPECT_EQ(rb->Type(), BodyType::Kinematic);
  EXPECT_EQ(c->Size(), Vec2(12, 8));
  EXPECT_EQ(c->Offset(), Vec2(1, 2));
  EXPECT_TRUE(c->IsTrigger());
  // A size no float can hold keeps the one before.
  c->ReadFields({{"size", {1e300, 8}}});
  EXPECT_EQ(c->Size(), Vec2(12, 8));
  // So do a mass and a gravity scale, and text where a number belongs.
  rb->ReadFields({{"mass", 1e300}, {"gravityScale", -1e39}});
  EXPECT_FLOAT_EQ(rb->Mass(), 0.5f);
  EXPECT_FLOAT_EQ(rb->GravityScale(), 4);
  rb->ReadFields({{"mass", "heavy"}});
  EXPECT_FLOAT_EQ(rb->Mass(), 0.5f);
  // Copies made from the template get bodies of their own.
  Node* copy = Instantiate(*tmpl);
  engine_.StepFrames(2);
  EXPECT_EQ(copy->GetComponent<BoxCollider2D>()->AttachedRigidbody(), copy->GetComponent<Rigidbody2D>());
  EXPECT_EQ(world_->BodyCount(), 1u);
}

TEST_F(PhysicsTest, BodiesGoWithTheirNodes) {
  Node* a = Box("a", {0, 0}, {10, 10}, false);
  Node* b = Node::Create("b");
  b->AddComponent<Rigidbody2D>();
  b->AddComponent<BoxCollider2D>();
  engine_.StepFrames(2);
  EXPECT_EQ(world_->BodyCount(), 2u);
  engine::Destroy(a);
  b->SetActive(false);
  engine_.StepFrames(2);
  EXPECT_EQ(world_->BodyCount(), 0u);
  b->SetActive(true);
  engine_.StepFrames(2);
  EXPECT_EQ(world_->BodyCount(), 1u);
}

}  // namespace
