#pragma once
#include <memory>

#include "engine/core/component.h"
#include "engine/core/math.h"

class b2Body;
class b2Fixture;

namespace engine::physics {

class PhysicsWorld;
class Rigidbody2D;

// An axis-aligned box (in its node's space) for contacts and collisions. Size
// and offset are board units, scaled by the node; they may change every frame
// without ending the contacts in progress. A trigger reports contacts and
// stops nothing.
class BoxCollider2D : public Component {
 public:
  BoxCollider2D() = default;
  BoxCollider2D(const BoxCollider2D& other);
  ~BoxCollider2D() override;
  std::shared_ptr<Component> Clone() const override;
  void ReadFields(const nlohmann::json& fields) override;

  Vec2 Size() const { return size_; }
  void SetSize(Vec2 size) { size_ = size; }
  Vec2 Offset() const { return offset_; }
  void SetOffset(Vec2 offset) { offset_ = offset; }
  bool IsTrigger() const { return trigger_; }
  void SetTrigger(bool on) { trigger_ = on; }
  // The Rigidbody2D whose body carries this collider, or null.
  Rigidbody2D* AttachedRigidbody() const;

  // Internal, for the world.
  void Sync(PhysicsWorld& world);
  void FollowNode(PhysicsWorld& world);
  void DropFixture();
  b2Fixture* Fixture() const { return fixture_; }
  bool NodeDriven() const { return own_body_ != nullptr; }

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  void MakeFixture(PhysicsWorld& world, b2Body* body);

  Vec2 size_{1, 1};
  Vec2 offset_;
  bool trigger_ = false;
  b2Fixture* fixture_ = nullptr;
  b2Body* fixture_body_ = nullptr;
  b2Body* own_body_ = nullptr;
  std::weak_ptr<PhysicsWorld> world_;
  // What the fixture was last built from.
  float half_w_ = 0, half_h_ = 0, center_x_ = 0, center_y_ = 0;
  int layer_ = -1;
  bool sensor_ = false;
};

// Makes "Rigidbody2D" and "BoxCollider2D" known to content templates.
void RegisterComponents();

}  // namespace engine::physics
