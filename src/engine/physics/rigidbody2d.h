#pragma once
#include <memory>

#include "engine/core/component.h"
#include "engine/core/math.h"

class b2Body;

namespace engine::physics {

class PhysicsWorld;

enum class BodyType { Dynamic, Kinematic };
enum class ForceMode { Force, Impulse };

// A physics body for the node's colliders. Dynamic: gravity, forces and
// collisions move it, and the node follows. Kinematic: only its velocity
// moves it. Either way, moving the node by code moves the body there.
// Velocities are board units per second, forces board units x mass / s².
class Rigidbody2D : public Component {
 public:
  Rigidbody2D() = default;
  Rigidbody2D(const Rigidbody2D& other);
  ~Rigidbody2D() override;
  std::shared_ptr<Component> Clone() const override;
  void ReadFields(const nlohmann::json& fields) override;

  BodyType Type() const { return type_; }
  void SetType(BodyType type);
  float Mass() const { return mass_; }
  void SetMass(float mass);
  float GravityScale() const { return gravity_scale_; }
  void SetGravityScale(float scale);
  bool FreezeRotation() const { return freeze_rotation_; }
  void SetFreezeRotation(bool on);

  Vec2 Velocity() const;
  void SetVelocity(Vec2 v);
  float AngularVelocity() const;  // degrees per second
  void SetAngularVelocity(float degrees_per_second);
  // Force: spread over the next physics step. Impulse: an immediate change
  // of momentum.
  void AddForce(Vec2 force, ForceMode mode = ForceMode::Force);

  // Internal, for the world and the colliders.
  b2Body* Body() const { return body_; }
  void EnsureBody(PhysicsWorld& world);
  void ApplyMass();
  void BeforeStep(PhysicsWorld& world);
  void AfterStep(PhysicsWorld& world);
  void DropBody();

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  BodyType type_ = BodyType::Dynamic;
  float mass_ = 1;
  float gravity_scale_ = 1;
  bool freeze_rotation_ = false;
  Vec2 velocity_;          // kinematic: the set velocity; before the body exists: pending
  float angular_velocity_ = 0;
  Vec2 pending_force_;
  Vec2 pending_impulse_;
  b2Body* body_ = nullptr;
  std::weak_ptr<PhysicsWorld> world_;
  Vec3 written_position_;
  float written_rotation_ = 0;
};

}  // namespace engine::physics
