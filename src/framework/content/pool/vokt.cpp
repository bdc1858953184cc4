/*
 * Builds copies of a template node for the pool and lets a component forward its calls to the
 * generic pool behind it. Init joins the two: it wraps template and parent in a factory, hands
 * that to the pool and fills it with inactive copies. From then on Update runs the check each
 * frame, and objects coming back pass through the factory again to be parked or destroyed.
 */
#include "framework/content/pool/vokt.h"

#include "engine/log/log.h"
#include "engine/time/clock.h"

namespace Com::ObjectPool::Pool::Vokt {

PooledObject ModletFactory::CreateObject(bool doActive) {
  if (!modlet) {
    engine::log::Error("object pool: no template to copy");
    // Take still wraps this empty result in a handle, so a taker has to test the object as well as
    // the handle.
    return {};
  }
  engine::Node* copy = engine::Instantiate(*modlet, parent.Get());
  if (!copy) return {};
  copy->SetName(modlet->Name());
  copy->SetLocalPosition({0, 0, 0});
  copy->SetLocalRotation(0);
  copy->SetLocalScale(engine::Vec3::One());
  copy->SetActive(doActive);
  return copy;
}

void ModletFactory::DestroyObject(PooledObject t) {
  if (engine::Node* n = t.Get(); n && n->IsAlive()) engine::Destroy(n);
}

void ModletFactory::ActivateObject(PooledObject t) {
  if (engine::Node* n = t.Get()) n->SetActive(true);
}

void ModletFactory::UnActivateObject(PooledObject t) {
  engine::Node* n = t.Get();
  if (!n) return;
  // A taker may have moved the copy elsewhere in the tree, so it goes back under the pool's node.
  if (engine::Node* p = parent.Get(); p && n->Parent() != p) n->SetParent(p);
  n->SetLocalPosition({0, 0, 0});
  n->SetActive(false);
}

// Neither the pool, the parent nor the id is carried over: a copy needs its own parent and Init,
// and draws its own id.
VoktAutoRestoreObjectPool::VoktAutoRestoreObjectPool(const VoktAutoRestoreObjectPool& other)
    : engine::Component(other),
      IActiveRestoreObjectPool<PooledObject>(),
      modlet(other.modlet),
      maxCount(other.maxCount),
      initCount(other.initCount) {}

void VoktAutoRestoreObjectPool::Init() {
  if (pool) return;
  auto factory = std::make_shared<ModletFactory>(modlet, parent);
  pool = std::make_shared<ActiveRestoreObjectPool<PooledObject>>(factory, maxCount);
  // Asking for 8 copies with a limit of 5 makes 5, and initCount then reads 5.
  if (initCount > maxCount) initCount = maxCount;
  for (int i = 0; i < initCount; ++i) pool->AddObject();
}

int VoktAutoRestoreObjectPool::Id() {
  if (id_ < 0) id_ = nextId_++;
  return id_;
}

void VoktAutoRestoreObjectPool::CheckRestore() {
  if (pool) pool->CheckRestore();
}

Handle VoktAutoRestoreObjectPool::Take() { return pool ? pool->Take() : nullptr; }

void VoktAutoRestoreObjectPool::Restore(Handle handle) {
  if (pool) pool->Restore(std::move(handle));
}

void VoktAutoRestoreObjectPool::AddObject() {
  if (pool) pool->AddObject();
}

int VoktAutoRestoreObjectPool::IdleCount() const { return pool ? pool->IdleCount() : 0; }
int VoktAutoRestoreObjectPool::ActiveCount() const { return pool ? pool->ActiveCount() : 0; }

void VoktAutoRestoreObjectPool::Clear() {
  if (pool) pool->Clear();
}

// The time keeps falling below zero, so Restore stays true until Init sets a new span.
void TimeBaseChecker::Update() { time -= engine::Time::DeltaTime(); }

}  // namespace Com::ObjectPool::Pool::Vokt
