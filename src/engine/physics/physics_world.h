#pragma once
#include <bitset>
#include <map>
#include <memory>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/object.h"

class b2World;
class b2Body;
class b2Fixture;

namespace engine {
class Component;
class Engine;
}

namespace engine::physics {

class Rigidbody2D;
class BoxCollider2D;
class ContactHandler;

struct PhysicsSettings {
  // Board units in one Box2D metre; every position, size, velocity and force
  // crosses into Box2D through it.
  float unitsPerMetre = 100;
  Vec2 gravity{0, -981};  // board units per second squared
  double fixedStep = 0.02;
  int maxStepsPerFrame = 8;  // a long frame does not snowball
  int velocityIterations = 8;
  int positionIterations = 3;
};

// The 2D physics of one engine, stepped at a fixed rate in the frame's physics
// phase. Bodies and colliders register themselves while enabled.
//
// Box2D reports no contact unless one body is dynamic, while the game moves
// most colliders by code. So every collider gets a dynamic Box2D body: its
// Rigidbody2D's, or one of its own without gravity that follows its node. Such
// node-driven bodies (and kinematic Rigidbody2Ds) are heavy and never push
// each other; their contacts are detected and reported like any other.
class PhysicsWorld {
 public:
  // The engine's world, made on first use; it lives as long as the engine.
  static PhysicsWorld& Of(Engine& engine);
  static std::shared_ptr<PhysicsWorld> Shared(Engine& engine);
  ~PhysicsWorld();

  PhysicsSettings& Settings() { return settings_; }
  // The layer collision matrix; every pair collides unless switched off.
  void SetLayerCollision(int layer_a, int layer_b, bool collide);
  bool LayersCollide(int layer_a, int layer_b) const;

  // Runs as many fixed steps as `seconds` of game time cover (the frame
  // system calls it with the frame time).
  void Simulate(double seconds);
  // One fixed step: bodies follow their nodes, Box2D steps, nodes follow
  // dynamic bodies, contacts are delivered.
  void StepOnce();
  std::int64_t StepCount() const { return steps_; }
  std::size_t BodyCount() const;

  // Conversions for the components.
  float ToMetres(float units) const { return units / settings_.unitsPerMetre; }
  float ToUnits(float metres) const { return metres * settings_.unitsPerMetre; }
  b2World& Box2D() { return *world_; }

  // Registration (Rigidbody2D / BoxCollider2D only).
  void Add(Rigidbody2D* body);
  void Remove(Rigidbody2D* body);
  void Add(BoxCollider2D* collider);
  void Remove(BoxCollider2D* collider);

  // Contact bookkeeping, called from Box2D's callbacks.
  void OnBegin(b2Fixture* a, b2Fixture* b);
  void OnEnd(b2Fixture* a, b2Fixture* b);
  bool ShouldCollide(b2Fixture* a, b2Fixture* b) const;

 private:
  PhysicsWorld();
  class Listener;
  class Filter;
  enum class EventKind { Enter, Exit };
  struct Event {
    EventKind kind;
    Ref<BoxCollider2D> a, b;
    bool trigger;
  };
  enum class Call { Enter, Stay, Exit };
  void Dispatch();
  void Deliver(Call call, const Ref<BoxCollider2D>& self, const Ref<BoxCollider2D>& other, bool trigger);

  PhysicsSettings settings_;
  std::unique_ptr<b2World> world_;
  std::unique_ptr<Listener> listener_;
  std::unique_ptr<Filter> filter_;
  std::bitset<32> matrix_[32];
  std::vector<Rigidbody2D*> bodies_;
  std::vector<BoxCollider2D*> colliders_;
  std::vector<Event> pending_;
  struct Touch {
    Ref<BoxCollider2D> a, b;
    bool trigger;
    std::int64_t since;
  };
  std::map<std::pair<const BoxCollider2D*, const BoxCollider2D*>, Touch> touching_;
  double accumulator_ = 0;
  std::int64_t steps_ = 0;
  // Whether components of a dynamic type are contact handlers, found once per type: the
  // cross-cast is most of a delivery's cost and most components are not handlers.
  std::unordered_map<const std::type_info*, bool> handlerTypes_;
  // Buffers the step's snapshots reuse, so that a step allocates nothing once warm.
  std::vector<Rigidbody2D*> bodyBuffer_;
  std::vector<BoxCollider2D*> colliderBuffer_;
  std::vector<Touch> stayBuffer_;
  std::vector<std::pair<std::shared_ptr<Component>, ContactHandler*>> handlerBuffer_;
};

}  // namespace engine::physics
