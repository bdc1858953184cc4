/*
 * Keeps one Box2D fixture in step with a collider component's size, offset, layer and trigger
 * flag. Enabling only registers the collider with the shared world; the world then calls Sync
 * before each physics step, and that is where the fixture is made or updated. The fixture sits on
 * the body of an active Rigidbody2D on the same node, or else on a body the collider owns and
 * moves along with the node. Setters therefore take effect at the next step. Disabling removes the
 * fixture and any owned body.
 */
#include "engine/physics/box_collider2d.h"
#include "engine/core/json_number.h"

#include <box2d/box2d.h>

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "engine/core/component_registry.h"
#include "engine/core/engine.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody2d.h"

namespace engine::physics {
namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kMinHalfMetres = 0.001f;  // Box2D needs a box with some area
constexpr float kHeavyMass = 1e6f;

bool Near(float a, float b) { return std::fabs(a - b) < 1e-6f; }

Vec2 ReadVec2(const nlohmann::json& f, const char* key, Vec2 fallback) {
  auto it = f.find(key);
  if (it == f.end() || !it->is_array() || it->size() != 2) return fallback;
  // A number no float can hold keeps the fallback rather than reaching the physics world as infinity.
  Vec2 v;
  // Both numbers must convert; a half-read pair is dropped as a whole.
  if (!JsonToFloat((*it)[0], v.x) || !JsonToFloat((*it)[1], v.y)) return fallback;
  return v;
}

}  // namespace

// Fixture, bodies and world are left at their null defaults, so the copy never shares Box2D
// objects with its source and gets its own once it is enabled and synced.
BoxCollider2D::BoxCollider2D(const BoxCollider2D& other)
    : Component(other), size_(other.size_), offset_(other.offset_), trigger_(other.trigger_) {}

BoxCollider2D::~BoxCollider2D() {
  DropFixture();
  if (own_body_) {
    if (auto w = world_.lock()) w->Box2D().DestroyBody(own_body_);
    own_body_ = nullptr;
  }
}

std::shared_ptr<Component> BoxCollider2D::Clone() const { return std::make_shared<BoxCollider2D>(*this); }

void BoxCollider2D::ReadFields(const nlohmann::json& f) {
  if (!f.is_object()) return;
  size_ = ReadVec2(f, "size", size_);
  offset_ = ReadVec2(f, "offset", offset_);
  trigger_ = f.value("isTrigger", trigger_);
}

// A disabled Rigidbody2D counts as none, so the next Sync moves the collider to a body of its own.
Rigidbody2D* BoxCollider2D::AttachedRigidbody() const {
  if (!GetNode()) return nullptr;
  auto* rb = GetNode()->GetComponent<Rigidbody2D>();
  return rb && rb->IsActiveAndEnabled() ? rb : nullptr;
}

void BoxCollider2D::OnEnable() {
  if (Engine* e = GetEngine()) {
    auto w = PhysicsWorld::Shared(*e);
    world_ = w;
    w->Add(this);
  }
}

void BoxCollider2D::OnDisable() {
  auto w = world_.lock();
  if (w) w->Remove(this);
  DropFixture();
  if (own_body_ && w) w->Box2D().DestroyBody(own_body_);
  own_body_ = nullptr;
}

// When the world has expired, its bodies and fixtures went with it, so the pointers are only
// cleared.
void BoxCollider2D::DropFixture() {
  if (!fixture_) return;
  auto w = world_.lock();
  b2Body* body = fixture_body_;
  if (w) body->DestroyFixture(fixture_);  // ends its contacts (exit events)
  fixture_ = nullptr;
  fixture_body_ = nullptr;
  // A Rigidbody2D that lost a fixture has to work out its mass again; an owned body has its mass
  // set in Sync instead.
  if (w && body != own_body_)
    if (auto* rb = AttachedRigidbody(); rb && rb->Body() == body) rb->ApplyMass();
}

// Reads the half sizes and center from the fields, so Sync stores them first. Box2D clones the
// shape, which is why a local one will do.
void BoxCollider2D::MakeFixture(PhysicsWorld&, b2Body* body) {
  b2PolygonShape shape;
  shape.SetAsBox(half_w_, half_h_, b2Vec2(center_x_, center_y_), 0);
  b2FixtureDef fd;
  fd.shape = &shape;
  fd.density = 1;
  fd.friction = 0.2f;
  fd.isSensor = trigger_;
  // The contact callbacks find their way from fixture to collider through this pointer.
  fd.userData.pointer = reinterpret_cast<uintptr_t>(this);
  fixture_ = body->CreateFixture(&fd);
  fixture_body_ = body;
  sensor_ = trigger_;
}

void BoxCollider2D::Sync(PhysicsWorld& world) {
  Node* node = GetNode();
  if (!node) return;
  Rigidbody2D* rb = AttachedRigidbody();
  if (rb) rb->EnsureBody(world);
  b2Body* target = rb ? rb->Body() : nullptr;
  // The fixture goes first, because destroying the body would free it and leave fixture_ dangling.
  if (target && own_body_) {  // a body arrived: leave the one of our own
    DropFixture();
    world.Box2D().DestroyBody(own_body_);
    own_body_ = nullptr;
  }
  if (!target) {
    if (!own_body_) {
      b2BodyDef def;
      // Box2D makes no contacts between two bodies that are both static or kinematic, so a dynamic
      // body is used to let node-driven colliders detect each other.
      def.type = b2_dynamicBody;
      def.gravityScale = 0;
      def.fixedRotation = true;
      def.allowSleep = false;
      own_body_ = world.Box2D().CreateBody(&def);
    }
    target = own_body_;
  }
  // A Box2D fixture cannot change bodies, so it is dropped here and made again below.
  if (fixture_ && fixture_body_ != target) DropFixture();

  const Vec3 scale = node->LossyScale();
  // A mirrored node gives a negative product, so the absolute value is halved: -2 metres gives 1.
  // A size of zero ends up at the minimum. The offset keeps its sign, so it mirrors with the node.
  const float hw = std::max(std::fabs(world.ToMetres(size_.x * scale.x)) / 2, kMinHalfMetres);
  const float hh = std::max(std::fabs(world.ToMetres(size_.y * scale.y)) / 2, kMinHalfMetres);
  const float cx = world.ToMetres(offset_.x * scale.x);
  const float cy = world.ToMetres(offset_.y * scale.y);
  bool mass_changed = false;
  if (!fixture_) {
    half_w_ = hw, half_h_ = hh, center_x_ = cx, center_y_ = cy;
    layer_ = node->Layer();
    MakeFixture(world, target);
    mass_changed = true;
  } else if (!Near(hw, half_w_) || !Near(hh, half_h_) || !Near(cx, center_x_) || !Near(cy, center_y_)) {
    // Reshaped in place, so touching pairs stay touching.
    half_w_ = hw, half_h_ = hh, center_x_ = cx, center_y_ = cy;
    static_cast<b2PolygonShape*>(fixture_->GetShape())->SetAsBox(hw, hh, b2Vec2(cx, cy), 0);
    mass_changed = true;
  }
  // The filter reads the layer from the node, but contacts that already exist are tested again
  // only after Refilter.
  if (layer_ != node->Layer()) {
    layer_ = node->Layer();
    fixture_->Refilter();
  }
  if (sensor_ != trigger_) {
    sensor_ = trigger_;
    fixture_->SetSensor(trigger_);
  }
  if (target == own_body_) {
    FollowNode(world);
    if (mass_changed) {
      // Creating a fixture with density makes Box2D compute the mass from the shape, so the large
      // mass is set afterwards.
      b2MassData md{kHeavyMass, b2Vec2(0, 0), 0};
      own_body_->SetMassData(&md);
    }
  } else if (mass_changed) {
    rb->ApplyMass();
  }
}

void BoxCollider2D::FollowNode(PhysicsWorld& world) {
  if (!own_body_ || !GetNode()) return;
  const Vec3 p = GetNode()->Position();
  const float r = GetNode()->Rotation();
  const b2Vec2 target(world.ToMetres(p.x), world.ToMetres(p.y));
  // Degrees to radians: 90 gives about 1.5708.
  const float angle = r * kPi / 180.0f;
  if (own_body_->GetPosition() != target || !Near(own_body_->GetAngle(), angle))
    own_body_->SetTransform(target, angle);
  // Clears what the solver added in the last step, so the body moves only with its node.
  own_body_->SetLinearVelocity(b2Vec2(0, 0));
  own_body_->SetAngularVelocity(0);
}

void RegisterComponents() {
  auto& r = ComponentRegistry::Global();
  r.Register<Rigidbody2D>("Rigidbody2D");
  r.Register<BoxCollider2D>("BoxCollider2D");
}

}  // namespace engine::physics
