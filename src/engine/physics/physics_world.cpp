/*
 * Runs a Box2D world in fixed steps from the engine's physics phase and turns its contact
 * callbacks into calls on components. Each step prepares the rigidbodies, syncs the colliders,
 * advances Box2D, lets the rigidbodies read the result and then dispatches contacts. Callbacks
 * from Box2D only record events and the set of touching pairs; handlers run after the step, when
 * bodies may be created or destroyed again. Lists and buffers are copied or swapped out before
 * outside code runs, since that code may change them.
 */
#include "engine/physics/physics_world.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <unordered_map>

#include "engine/core/engine.h"
#include "engine/core/safe_call.h"
#include "engine/physics/box_collider2d.h"
#include "engine/physics/contact.h"
#include "engine/physics/rigidbody2d.h"

namespace engine::physics {
namespace {

BoxCollider2D* ColliderOf(b2Fixture* f) { return reinterpret_cast<BoxCollider2D*>(f->GetUserData().pointer); }

// Orders the pair by address, so (a, b) and (b, a) find the same entry whichever way round Box2D
// reports the fixtures.
std::pair<const BoxCollider2D*, const BoxCollider2D*> Key(const BoxCollider2D* a, const BoxCollider2D* b) {
  return a < b ? std::make_pair(a, b) : std::make_pair(b, a);
}

// True for colliders that sit on their own node-following body and for those on a kinematic
// Rigidbody2D.
bool Heavy(b2Fixture* f) {
  auto* c = ColliderOf(f);
  if (!c) return false;
  if (c->NodeDriven()) return true;
  auto* rb = c->AttachedRigidbody();
  return rb && rb->Type() == BodyType::Kinematic;
}

}  // namespace

class PhysicsWorld::Listener final : public b2ContactListener {
 public:
  explicit Listener(PhysicsWorld& w) : w_(w) {}
  void BeginContact(b2Contact* c) override { w_.OnBegin(c->GetFixtureA(), c->GetFixtureB()); }
  void EndContact(b2Contact* c) override { w_.OnEnd(c->GetFixtureA(), c->GetFixtureB()); }
  // Bodies that follow their nodes only detect each other; they never push.
  void PreSolve(b2Contact* c, const b2Manifold*) override {
    // Box2D enables a contact again at each step, so this has to be repeated in every PreSolve.
    // The pair still counts as touching. If just one side is heavy, the contact stays enabled and
    // the other side is pushed.
    if (Heavy(c->GetFixtureA()) && Heavy(c->GetFixtureB())) c->SetEnabled(false);
  }

 private:
  PhysicsWorld& w_;
};

class PhysicsWorld::Filter final : public b2ContactFilter {
 public:
  explicit Filter(PhysicsWorld& w) : w_(w) {}
  bool ShouldCollide(b2Fixture* a, b2Fixture* b) override { return w_.ShouldCollide(a, b); }

 private:
  PhysicsWorld& w_;
};

PhysicsWorld::PhysicsWorld()
    : world_(std::make_unique<b2World>(b2Vec2(0, 0))),
      listener_(std::make_unique<Listener>(*this)),
      filter_(std::make_unique<Filter>(*this)) {
  // Every layer collides with every other until SetLayerCollision says otherwise.
  for (auto& row : matrix_) row.set();
  world_->SetContactListener(listener_.get());
  world_->SetContactFilter(filter_.get());
  world_->SetAllowSleeping(false);
}

PhysicsWorld::~PhysicsWorld() {
  // Components that outlive the world must not touch its bodies.
  world_->SetContactListener(nullptr);
}

std::shared_ptr<PhysicsWorld> PhysicsWorld::Shared(Engine& engine) {
  // Weak entries do not keep a world alive. If an engine is gone and another gets the same
  // address, the expired entry is replaced by a new world.
  static std::unordered_map<Engine*, std::weak_ptr<PhysicsWorld>> worlds;
  auto& slot = worlds[&engine];
  if (auto w = slot.lock()) return w;
  std::shared_ptr<PhysicsWorld> w(new PhysicsWorld());
  slot = w;
  // The frame system holds the world, so it goes with the engine.
  Engine* e = &engine;
  engine.AddFrameSystem(Phase::Physics, w.get(), [w, e] { w->Simulate(e->GetClock().DeltaTime()); });
  return w;
}

// The reference outlives the temporary shared_ptr because the frame system holds the world.
PhysicsWorld& PhysicsWorld::Of(Engine& engine) { return *Shared(engine); }

void PhysicsWorld::SetLayerCollision(int a, int b, bool collide) {
  if (a < 0 || a > 31 || b < 0 || b > 31) return;
  // Both halves are written, so the answer does not depend on the order of the layers.
  matrix_[a][b] = collide;
  matrix_[b][a] = collide;
  // Pairs already in contact keep their old answer until they are filtered again.
  for (auto* c : colliders_)
    if (c->Fixture()) c->Fixture()->Refilter();
}

bool PhysicsWorld::LayersCollide(int a, int b) const {
  if (a < 0 || a > 31 || b < 0 || b > 31) return false;
  return matrix_[a][b];
}

bool PhysicsWorld::ShouldCollide(b2Fixture* a, b2Fixture* b) const {
  auto* ca = ColliderOf(a);
  auto* cb = ColliderOf(b);
  if (!ca || !cb || !ca->GetNode() || !cb->GetNode()) return false;
  // A node whose layer lies outside 0..31 collides with nothing.
  return LayersCollide(ca->GetNode()->Layer(), cb->GetNode()->Layer());
}

std::size_t PhysicsWorld::BodyCount() const { return static_cast<std::size_t>(world_->GetBodyCount()); }

void PhysicsWorld::Add(Rigidbody2D* body) {
  // Adding twice has no effect, so a body gets one call per step, in the order of registration.
  if (std::find(bodies_.begin(), bodies_.end(), body) == bodies_.end()) bodies_.push_back(body);
}
void PhysicsWorld::Remove(Rigidbody2D* body) { std::erase(bodies_, body); }
void PhysicsWorld::Add(BoxCollider2D* c) {
  if (std::find(colliders_.begin(), colliders_.end(), c) == colliders_.end()) colliders_.push_back(c);
}
void PhysicsWorld::Remove(BoxCollider2D* c) { std::erase(colliders_, c); }

// Called while Box2D is stepping and its world is locked, so the event is only queued. The current
// step number goes into the touch to hold back the first stay call.
void PhysicsWorld::OnBegin(b2Fixture* a, b2Fixture* b) {
  auto* ca = ColliderOf(a);
  auto* cb = ColliderOf(b);
  if (!ca || !cb) return;
  const bool trigger = a->IsSensor() || b->IsSensor();
  touching_[Key(ca, cb)] = Touch{Ref<BoxCollider2D>(ca), Ref<BoxCollider2D>(cb), trigger, steps_};
  pending_.push_back(Event{EventKind::Enter, Ref<BoxCollider2D>(ca), Ref<BoxCollider2D>(cb), trigger});
}

void PhysicsWorld::OnEnd(b2Fixture* a, b2Fixture* b) {
  auto* ca = ColliderOf(a);
  auto* cb = ColliderOf(b);
  if (!ca || !cb) return;
  auto it = touching_.find(Key(ca, cb));
  if (it == touching_.end()) return;
  // The stored trigger flag is used, so an exit reports the same kind of contact as its enter even
  // if the collider has changed since. A pair without an entry gets no exit.
  pending_.push_back(Event{EventKind::Exit, it->second.a, it->second.b, it->second.trigger});
  touching_.erase(it);
}

void PhysicsWorld::Simulate(double seconds) {
  // A step of zero or less would keep the loop from using up time, so 0.02 stands in for it.
  const double step = settings_.fixedStep > 0 ? settings_.fixedStep : 0.02;
  accumulator_ += seconds;
  int n = 0;
  // With a step of 0.02, 0.05 seconds runs two steps and leaves 0.01 for the next frame. The small
  // tolerance lets a step run when rounding leaves the sum just short of it.
  while (accumulator_ >= step - 1e-9 && n < settings_.maxStepsPerFrame) {
    StepOnce();
    accumulator_ -= step;
    ++n;
  }
  // After a long frame the backlog is dropped down to one step: with a limit of 5, one second at
  // 0.02 runs five steps and keeps 0.02 of the remaining 0.9.
  if (n == settings_.maxStepsPerFrame) accumulator_ = std::min(accumulator_, step);
}

namespace {
// A snapshot of `list` in a buffer kept between steps. The buffer is taken out of `keep` while
// in use, so a step started from inside a step makes its own instead of overwriting this one.
template <class T> class Snapshot {
 public:
  Snapshot(const std::vector<T>& list, std::vector<T>& keep) : keep_(keep) {
    items_.swap(keep);
    items_.assign(list.begin(), list.end());
  }
  ~Snapshot() {
    // Cleared but not freed, so the next snapshot reuses the capacity.
    items_.clear();
    keep_.swap(items_);
  }
  Snapshot(const Snapshot&) = delete;
  typename std::vector<T>::const_iterator begin() const { return items_.begin(); }
  typename std::vector<T>::const_iterator end() const { return items_.end(); }

 private:
  std::vector<T>& keep_;
  std::vector<T> items_;
};
}  // namespace

void PhysicsWorld::StepOnce() {
  // Converted anew at each step, so a change to the gravity setting applies from the next one.
  world_->SetGravity(b2Vec2(ToMetres(settings_.gravity.x), ToMetres(settings_.gravity.y)));
  // Bodies and colliders may come and go from the calls below: each loop runs over a snapshot.
  {
    Snapshot<Rigidbody2D*> bodies(bodies_, bodyBuffer_);
    for (auto* rb : bodies) rb->BeforeStep(*this);
  }
  {
    // Runs after BeforeStep and before Step, so Box2D sees the sizes, layers and positions the
    // nodes have now.
    Snapshot<BoxCollider2D*> colliders(colliders_, colliderBuffer_);
    for (auto* c : colliders) c->Sync(*this);
  }
  // Raised before Step, so contacts that begin in it carry this step's number.
  ++steps_;
  const double step = settings_.fixedStep > 0 ? settings_.fixedStep : 0.02;
  world_->Step(static_cast<float>(step), settings_.velocityIterations, settings_.positionIterations);
  {
    Snapshot<Rigidbody2D*> bodies(bodies_, bodyBuffer_);
    for (auto* rb : bodies) rb->AfterStep(*this);
  }
  Dispatch();
}

void PhysicsWorld::Dispatch() {
  // Handlers may disable colliders, which adds exits behind the ones running.
  for (std::size_t i = 0; i < pending_.size(); ++i) {
    // Copied, because a handler that adds an exit can make the vector reallocate.
    const Event e = pending_[i];
    const Call call = e.kind == EventKind::Enter ? Call::Enter : Call::Exit;
    Deliver(call, e.a, e.b, e.trigger);
    Deliver(call, e.b, e.a, e.trigger);
  }
  pending_.clear();
  // Handlers may end contacts, so the staying ones are copied first.
  std::vector<Touch> staying;
  staying.swap(stayBuffer_);
  for (const auto& [key, t] : touching_)
    if (t.since < steps_) staying.push_back(t);
  // Exits caused by these handlers land in the cleared queue and wait for the next dispatch.
  for (const auto& t : staying) {
    Deliver(Call::Stay, t.a, t.b, t.trigger);
    Deliver(Call::Stay, t.b, t.a, t.trigger);
  }
  staying.clear();
  stayBuffer_.swap(staying);
}

void PhysicsWorld::Deliver(Call call, const Ref<BoxCollider2D>& self_ref, const Ref<BoxCollider2D>& other_ref,
                           bool trigger) {
  BoxCollider2D* self = self_ref.Get();
  BoxCollider2D* other = other_ref.Get();
  if (!self || !self->GetNode()) return;
  // Enter and stay need both colliders present and active. An exit goes through without that,
  // since disabling or destroying a collider is one way a contact ends.
  if (call != Call::Exit && (!other || !self->IsActiveAndEnabled() || !other->IsActiveAndEnabled())) return;
  Node* node = self->GetNode();
  Contact2D contact{self, other, other ? other->GetNode() : nullptr, trigger};
  // The handlers are kept alive and in order while one of them adds or removes components.
  std::vector<std::pair<std::shared_ptr<Component>, ContactHandler*>> handlers;
  // The buffer is taken out while in use, so a delivery started by a handler fills a vector of its
  // own.
  handlers.swap(handlerBuffer_);
  for (const auto& comp : node->Components()) {
    if (!comp) continue;
    const Component& object = *comp;
    // The dynamic type is looked up first, so a type known not to handle contacts costs one map
    // lookup instead of a dynamic_cast per delivery.
    const std::type_info* type = &typeid(object);
    auto known = handlerTypes_.find(type);
    if (known != handlerTypes_.end() && !known->second) continue;
    auto* handler = dynamic_cast<ContactHandler*>(comp.get());
    if (known == handlerTypes_.end()) handlerTypes_.emplace(type, handler != nullptr);
    if (handler) handlers.emplace_back(comp, handler);
  }
  for (const auto& entry : handlers) {
    const auto& comp = entry.first;
    ContactHandler* handler = entry.second;
    // Tested right before the call, because an earlier handler may have disabled this component.
    if (!comp->IsActiveAndEnabled()) continue;
    switch (call) {
      case Call::Enter: SafeCall("contact enter", comp.get(), [&] { handler->OnContactEnter(contact); }); break;
      case Call::Stay: SafeCall("contact stay", comp.get(), [&] { handler->OnContactStay(contact); }); break;
      case Call::Exit: SafeCall("contact exit", comp.get(), [&] { handler->OnContactExit(contact); }); break;
    }
  }
  handlers.clear();
  handlerBuffer_.swap(handlers);
}

}  // namespace engine::physics
