/*
 * Keeps one Box2D body in step with this component's node. EnsureBody makes the body on demand,
 * BeforeStep carries node moves, kinematic velocities and queued forces into it, and AfterStep
 * writes its pose back, so the two belong on either side of a Box2D step. Without a body, setters
 * and AddForce keep their values in fields for the next one. The body dies with the world, so
 * world_ is checked before most uses of body_.
 */
#include "engine/physics/rigidbody2d.h"
#include "engine/core/json_number.h"

#include <box2d/box2d.h>

#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/core/engine.h"
#include "engine/physics/box_collider2d.h"
#include "engine/physics/physics_world.h"

namespace engine::physics {
namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kHeavyMass = 1e6f;  // kinematic bodies: nothing dynamic moves them

float ToRadians(float deg) { return deg * kPi / 180.0f; }
float ToDegrees(float rad) { return rad * 180.0f / kPi; }

// The tolerances, 0.0001 units and 0.001 degrees, keep float noise from teleporting the body. z is
// ignored because Box2D has no depth.
bool Moved(Vec3 a, Vec3 b, float ra, float rb) {
  return std::fabs(a.x - b.x) > 1e-4f || std::fabs(a.y - b.y) > 1e-4f || std::fabs(ra - rb) > 1e-3f;
}

}  // namespace

// Reads the velocities through the getters, so a copy of a moving body takes its current speed,
// not the older field. The copy starts without a body, a world or queued forces.
Rigidbody2D::Rigidbody2D(const Rigidbody2D& other)
    : Component(other),
      type_(other.type_),
      mass_(other.mass_),
      gravity_scale_(other.gravity_scale_),
      freeze_rotation_(other.freeze_rotation_),
      velocity_(other.Velocity()),
      angular_velocity_(other.AngularVelocity()) {}

Rigidbody2D::~Rigidbody2D() { DropBody(); }

std::shared_ptr<Component> Rigidbody2D::Clone() const { return std::make_shared<Rigidbody2D>(*this); }

void Rigidbody2D::ReadFields(const nlohmann::json& f) {
  if (!f.is_object()) return;
  if (f.value("bodyType", std::string()) == "kinematic") SetType(BodyType::Kinematic);
  SetMass(JsonFloatOr(f, "mass", mass_));
  SetGravityScale(JsonFloatOr(f, "gravityScale", gravity_scale_));
  SetFreezeRotation(f.value("freezeRotation", freeze_rotation_));
}

void Rigidbody2D::SetType(BodyType type) {
  type_ = type;
  if (body_) {
    body_->SetGravityScale(type_ == BodyType::Kinematic ? 0.0f : gravity_scale_);
    ApplyMass();
  }
}

void Rigidbody2D::SetMass(float mass) {
  // Zero, negative and NaN all become a tiny positive mass; Box2D would turn a mass of zero into
  // 1.
  mass_ = mass > 0 ? mass : 1e-7f;
  ApplyMass();
}

void Rigidbody2D::SetGravityScale(float scale) {
  gravity_scale_ = scale;
  // A kinematic body keeps zero gravity; the stored scale takes effect once SetType makes it
  // dynamic.
  if (body_ && type_ == BodyType::Dynamic) body_->SetGravityScale(scale);
}

void Rigidbody2D::SetFreezeRotation(bool on) {
  freeze_rotation_ = on;
  if (body_) {
    body_->SetFixedRotation(on);
    // SetFixedRotation recomputes the mass from the fixtures, which would lose the one set here.
    ApplyMass();
  }
}

Vec2 Rigidbody2D::Velocity() const {
  auto w = world_.lock();
  if (!body_ || !w) return velocity_;
  const b2Vec2 v = body_->GetLinearVelocity();
  return {w->ToUnits(v.x), w->ToUnits(v.y)};
}

void Rigidbody2D::SetVelocity(Vec2 v) {
  velocity_ = v;
  if (auto w = world_.lock(); w && body_) {
    body_->SetLinearVelocity(b2Vec2(w->ToMetres(v.x), w->ToMetres(v.y)));
    body_->SetAwake(true);
  }
}

float Rigidbody2D::AngularVelocity() const {
  if (!body_ || world_.expired()) return angular_velocity_;
  return ToDegrees(body_->GetAngularVelocity());
}

void Rigidbody2D::SetAngularVelocity(float deg) {
  angular_velocity_ = deg;
  if (body_ && !world_.expired()) body_->SetAngularVelocity(ToRadians(deg));
}

void Rigidbody2D::AddForce(Vec2 force, ForceMode mode) {
  if (type_ == BodyType::Kinematic) return;
  auto w = world_.lock();
  if (!body_ || !w) {
    (mode == ForceMode::Force ? pending_force_ : pending_impulse_) += force;
    return;
  }
  const b2Vec2 f(w->ToMetres(force.x), w->ToMetres(force.y));
  if (mode == ForceMode::Force)
    body_->ApplyForceToCenter(f, true);
  else
    body_->ApplyLinearImpulseToCenter(f, true);
}

void Rigidbody2D::OnEnable() {
  if (Engine* e = GetEngine()) {
    auto w = PhysicsWorld::Shared(*e);
    // Set before Add, because ApplyMass and the getters pass over the body while world_ is empty.
    world_ = w;
    w->Add(this);
  }
}

void Rigidbody2D::OnDisable() {
  // Saved while the body still exists, so that enabling again resumes at the same speed.
  velocity_ = Velocity();
  angular_velocity_ = AngularVelocity();
  if (auto w = world_.lock()) w->Remove(this);
  DropBody();
}

void Rigidbody2D::EnsureBody(PhysicsWorld& world) {
  if (body_ || !GetNode()) return;
  const Vec3 p = GetNode()->Position();
  const float r = GetNode()->Rotation();
  b2BodyDef def;
  def.type = b2_dynamicBody;
  def.position.Set(world.ToMetres(p.x), world.ToMetres(p.y));
  def.angle = ToRadians(r);
  def.gravityScale = type_ == BodyType::Kinematic ? 0.0f : gravity_scale_;
  def.fixedRotation = freeze_rotation_;
  def.allowSleep = false;
  def.linearVelocity.Set(world.ToMetres(velocity_.x), world.ToMetres(velocity_.y));
  def.angularVelocity = ToRadians(angular_velocity_);
  body_ = world.Box2D().CreateBody(&def);
  // The body starts at the node's pose, so the next BeforeStep must not see a move.
  written_position_ = p;
  written_rotation_ = r;
  ApplyMass();
}

// Replaces the mass Box2D derives from the fixtures and scales the inertia by the same factor:
// fixtures giving mass 4 and inertia 2, with a set mass of 1, end at inertia 0.5. Must run again
// after anything that makes Box2D recompute the mass.
void Rigidbody2D::ApplyMass() {
  if (!body_ || world_.expired()) return;
  body_->ResetMassData();
  b2MassData md;
  body_->GetMassData(&md);
  const float m = type_ == BodyType::Kinematic ? kHeavyMass : mass_;
  md.I = md.mass > 0 ? md.I * (m / md.mass) : 0;
  md.mass = m;
  body_->SetMassData(&md);
}

void Rigidbody2D::BeforeStep(PhysicsWorld& world) {
  if (!GetNode()) return;
  EnsureBody(world);
  const Vec3 p = GetNode()->Position();
  const float r = GetNode()->Rotation();
  // Moved by code since the last step: the body goes there.
  if (Moved(p, written_position_, r, written_rotation_)) {
    body_->SetTransform(b2Vec2(world.ToMetres(p.x), world.ToMetres(p.y)), ToRadians(r));
    written_position_ = p;
    written_rotation_ = r;
  }
  if (type_ == BodyType::Kinematic) {
    // Set again before each step, so a contact cannot change a kinematic body's speed for good.
    body_->SetLinearVelocity(b2Vec2(world.ToMetres(velocity_.x), world.ToMetres(velocity_.y)));
    body_->SetAngularVelocity(ToRadians(angular_velocity_));
  }
  if (pending_force_.x != 0 || pending_force_.y != 0)
    body_->ApplyForceToCenter(b2Vec2(world.ToMetres(pending_force_.x), world.ToMetres(pending_force_.y)), true);
  if (pending_impulse_.x != 0 || pending_impulse_.y != 0)
    body_->ApplyLinearImpulseToCenter(
        b2Vec2(world.ToMetres(pending_impulse_.x), world.ToMetres(pending_impulse_.y)), true);
  // Cleared once handed over, or they would push again on every step.
  pending_force_ = {};
  pending_impulse_ = {};
}

void Rigidbody2D::AfterStep(PhysicsWorld& world) {
  if (!body_ || !GetNode()) return;
  Node* node = GetNode();
  const b2Vec2 bp = body_->GetPosition();
  const Vec3 old = node->Position();
  node->SetPosition(Vec3(world.ToUnits(bp.x), world.ToUnits(bp.y), old.z));
  if (!freeze_rotation_) node->SetRotation(ToDegrees(body_->GetAngle()));
  // Read back from the node, since this is what BeforeStep will compare; a difference would look
  // like a move by code.
  written_position_ = node->Position();
  written_rotation_ = node->Rotation();
}

// Does nothing without a body, so it can run in OnDisable and again in the destructor. DestroyBody
// frees the fixtures too, which would leave colliders with dangling pointers. If the world is
// gone, only the pointer needs clearing.
void Rigidbody2D::DropBody() {
  if (!body_) return;
  auto w = world_.lock();
  if (w) {
    // The colliders on this body let go of their fixtures first.
    if (Node* n = GetNode())
      for (auto* c : n->GetComponents<BoxCollider2D>())
        if (c->Fixture() && c->Fixture()->GetBody() == body_) c->DropFixture();
    w->Box2D().DestroyBody(body_);
  }
  body_ = nullptr;
}

}  // namespace engine::physics
