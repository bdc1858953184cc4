/*
 * Builds and maintains the tree of nodes: ownership, transforms, activation and copying. A
 * parent's child list, or one of the engine's root lists, holds the owning pointer, while parent_
 * is a plain back pointer, so both sides must change together. Structural changes place the node
 * first, then MarkTree spreads the engine and scene flag, and RefreshActive runs last because it
 * can call component hooks. Hooks may change the tree while it is being walked, so the walks work
 * on copied lists and test the state again after each call. World transforms are computed from the
 * parent chain on demand.
 */
#include "engine/core/node.h"

#include <algorithm>
#include <fmt/format.h>

#include "engine/core/component_registry.h"
#include "engine/core/engine.h"
#include "engine/core/safe_call.h"
#include "engine/log/log.h"

namespace engine {

Node::Node(Private, std::string name) : name_(std::move(name)) {}
Node::~Node() = default;

Node* Node::Create(std::string name, Node* parent) {
  if (parent && parent->IsDestroyed()) {
    log::Error(fmt::format("Node::Create(\"{}\"): parent is destroyed", name));
    return nullptr;
  }
  // A template parent can have a null engine; the new node then joins the template and no hook
  // runs. Only a root needs a current engine.
  Engine* engine = parent ? parent->engine_ : Engine::CurrentOrNull();
  if (!parent && !engine) {
    log::Error(fmt::format("Node::Create(\"{}\"): no engine", name));
    return nullptr;
  }
  auto node = std::make_shared<Node>(Private{}, std::move(name));
  Node* raw = node.get();
  if (parent) {
    parent->Adopt(std::move(node));
  } else {
    raw->engine_ = engine;
    engine->sceneRoots_.push_back(std::move(node));
    raw->MarkTree(engine, true);
  }
  raw->RefreshActive();
  return raw;
}

std::shared_ptr<Node> Node::CreateDetached(std::string name) {
  return std::make_shared<Node>(Private{}, std::move(name));
}

Node* Node::Root() {
  Node* n = this;
  while (n->parent_) n = n->parent_;
  return n;
}

// Sets the flags for the whole subtree but runs no hook; RefreshActive has to follow once the node
// is in place.
void Node::MarkTree(Engine* engine, bool inScene) {
  engine_ = engine;
  inScene_ = inScene;
  for (auto& c : children_) c->MarkTree(engine, inScene);
}

// Does not take the child out of an earlier list, so the child must be new or already released. A
// negative or too large index appends.
void Node::Adopt(std::shared_ptr<Node> child, int index) {
  child->parent_ = this;
  child->persistent_ = false;
  if (index < 0 || index > static_cast<int>(children_.size()))
    children_.push_back(child);
  else
    children_.insert(children_.begin() + index, child);
  child->MarkTree(engine_, inScene_);
  // A child added to a subtree on its way out shares its fate.
  if (IsDestroying()) child->MarkDestroying();
}

std::shared_ptr<Node> Node::Release() {
  // This reference keeps the node alive while the list drops its own; the caller must store the
  // result somewhere or the node may die.
  auto self = std::static_pointer_cast<Node>(shared_from_this());
  auto drop = [&](std::vector<std::shared_ptr<Node>>& list) {
    auto it = std::find(list.begin(), list.end(), self);
    if (it != list.end()) list.erase(it);
  };
  if (parent_) {
    drop(parent_->children_);
    parent_ = nullptr;
  } else if (inScene_ && engine_) {
    drop(engine_->sceneRoots_);
    drop(engine_->persistentRoots_);
  }
  persistent_ = false;
  return self;
}

void Node::SetParent(Node* parent, bool keepWorld) {
  if (IsDestroyed() || (parent && parent->IsDestroyed())) return;
  // Already in place. A detached node with no parent passes this test when asked to become a root,
  // since it is not in the scene yet.
  if (parent == parent_ && (parent || inScene_)) return;
  // Prevents a cycle, which would make every walk up the parents endless. IsChildOf is true for
  // the node itself, so this also refuses self-parenting.
  if (parent && parent->IsChildOf(this)) {
    log::Error(fmt::format("SetParent: \"{}\" cannot go under its own descendant \"{}\"", name_, parent->name_));
    return;
  }
  if (parent && inScene_ && !parent->inScene_) {
    log::Error(fmt::format("SetParent: scene node \"{}\" cannot move under a template", name_));
    return;
  }
  Engine* engine = parent ? parent->engine_ : (engine_ ? engine_ : Engine::CurrentOrNull());
  if (!parent && !engine) {
    log::Error(fmt::format("SetParent: no engine for \"{}\"", name_));
    return;
  }
  // The world values must be read before Release clears parent_.
  const Affine2 world = WorldMatrix();
  const float worldRot = Rotation();
  const Vec3 worldScale = LossyScale();
  auto self = Release();
  if (parent) {
    parent->Adopt(self);
  } else {
    engine->sceneRoots_.push_back(self);
    MarkTree(engine, true);
  }
  if (keepWorld) {
    const Vec3 p{world.tx, world.ty, world.tz};
    if (parent_) {
      localPosition_ = parent_->WorldMatrix().Inverse().Apply(p);
      localRotation_ = worldRot - parent_->Rotation();
      const Vec3 ps = parent_->LossyScale();
      // A world scale of 6 under a parent scale of 2 gives a local scale of 3. An axis the parent
      // scales to zero cannot be recovered and becomes 0 instead of dividing by zero.
      localScale_ = {ps.x ? worldScale.x / ps.x : 0, ps.y ? worldScale.y / ps.y : 0,
                     ps.z ? worldScale.z / ps.z : 0};
    } else {
      localPosition_ = p;
      localRotation_ = worldRot;
      localScale_ = worldScale;
    }
  }
  // Runs after the transform is settled, so hooks see the final position.
  RefreshActive();
}

Node* Node::Child(std::size_t index) const {
  return index < children_.size() ? children_[index].get() : nullptr;
}

int Node::SiblingIndex() const {
  const std::vector<std::shared_ptr<Node>>* list = nullptr;
  if (parent_)
    list = &parent_->children_;
  else if (inScene_ && engine_)
    list = persistent_ ? &engine_->persistentRoots_ : &engine_->sceneRoots_;
  // A detached root has no siblings and reports 0.
  if (!list) return 0;
  for (std::size_t i = 0; i < list->size(); ++i)
    if ((*list)[i].get() == this) return static_cast<int>(i);
  return 0;
}

void Node::SetSiblingIndex(int index) {
  std::vector<std::shared_ptr<Node>>* list = nullptr;
  if (parent_)
    list = &parent_->children_;
  else if (inScene_ && engine_)
    list = persistent_ ? &engine_->persistentRoots_ : &engine_->sceneRoots_;
  if (!list) return;
  auto it = std::find_if(list->begin(), list->end(), [&](auto& p) { return p.get() == this; });
  if (it == list->end()) return;
  auto self = *it;
  list->erase(it);
  // Clamped after the erase, so the index is the final position: moving A to 2 in A, B, C leaves
  // B, C and inserts at 2, giving B, C, A. The huge index of SetAsLastSibling becomes the end in
  // the same way.
  index = std::clamp(index, 0, static_cast<int>(list->size()));
  list->insert(list->begin() + index, std::move(self));
}

void Node::SetAsLastSibling() { SetSiblingIndex(1 << 30); }
void Node::SetAsFirstSibling() { SetSiblingIndex(0); }

bool Node::IsChildOf(const Node* ancestor) const {
  for (const Node* n = this; n; n = n->parent_)
    if (n == ancestor) return true;
  return false;
}

Node* Node::FindChild(std::string_view name) const {
  for (auto& c : children_)
    if (!c->IsDestroyed() && c->name_ == name) return c.get();
  return nullptr;
}

Node* Node::Find(std::string_view path) const {
  const Node* n = this;
  while (!path.empty() && n) {
    const auto slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    // Leading, trailing and doubled slashes are skipped, so "/A//B" is the same relative path as
    // "A/B".
    if (part.empty()) continue;
    if (part == "..") {
      // Going above the root leaves n null, which ends the loop and yields nullptr.
      n = n->parent_;
      continue;
    }
    n = n->FindChild(part);
  }
  // A path that leads back to the starting node, such as an empty one or "A/..", counts as not
  // found.
  return const_cast<Node*>(n == this ? nullptr : n);
}

Node* Node::FindInDescendants(std::string_view name) const {
  for (auto& c : children_) {
    if (c->IsDestroyed()) continue;
    // A child is tested before its own subtree, and that subtree before the next sibling, so a
    // deep match under the first child wins over a later direct child.
    if (c->name_ == name) return c.get();
    if (Node* n = c->FindInDescendants(name)) return n;
  }
  return nullptr;
}

std::string Node::Path() const {
  std::string p = name_;
  for (const Node* n = parent_; n; n = n->parent_) p = n->name_ + "/" + p;
  return p;
}

Affine2 Node::LocalMatrix() const { return Affine2::Compose(localPosition_, localRotation_, localScale_); }

Affine2 Node::WorldMatrix() const {
  Affine2 m = LocalMatrix();
  // Each ancestor multiplies from the left, so the node's own transform applies first and the
  // root's last.
  for (const Node* n = parent_; n; n = n->parent_) m = n->LocalMatrix() * m;
  return m;
}

Vec3 Node::Position() const {
  // The node's own rotation and scale do not move its origin, so only the parent's matrix is
  // needed.
  if (!parent_) return localPosition_;
  return parent_->WorldMatrix().Apply(localPosition_);
}

void Node::SetPosition(Vec3 world) {
  localPosition_ = parent_ ? parent_->WorldMatrix().Inverse().Apply(world) : world;
}

// A plain sum of degrees, not wrapped: 270 under 180 gives 450. Scales, mirrored ones included,
// have no effect on it.
float Node::Rotation() const {
  float r = localRotation_;
  for (const Node* n = parent_; n; n = n->parent_) r += n->localRotation_;
  return r;
}

void Node::SetRotation(float worldDegrees) {
  localRotation_ = worldDegrees - (parent_ ? parent_->Rotation() : 0.0f);
}

// Multiplies axis by axis and ignores rotation, so under a rotated, unevenly scaled parent it only
// approximates the real extent.
Vec3 Node::LossyScale() const {
  Vec3 s = localScale_;
  for (const Node* n = parent_; n; n = n->parent_) s = {s.x * n->localScale_.x, s.y * n->localScale_.y, s.z * n->localScale_.z};
  return s;
}

Vec3 Node::TransformPoint(Vec3 local) const { return WorldMatrix().Apply(local); }
Vec3 Node::InverseTransformPoint(Vec3 world) const { return WorldMatrix().Inverse().Apply(world); }

void Node::SetActive(bool on) {
  // On a detached node only the flag is stored: RefreshActive finds it outside the scene and runs
  // no hook.
  if (activeSelf_ == on || IsDestroyed()) return;
  activeSelf_ = on;
  RefreshActive();
}

void Node::RefreshActive() {
  const bool want = inScene_ && activeSelf_ && !IsDestroyed() && (!parent_ || parent_->activeInHierarchy_);
  // With no change in the effective state the subtree is left alone, so repeated calls do not
  // repeat hooks.
  if (want == activeInHierarchy_) return;
  // Stored before the walk because children read their parent's flag and the walks use it to
  // notice a reversal.
  activeInHierarchy_ = want;
  if (want)
    ActivateTree();
  else
    DeactivateTree();
}

void Node::ActivateTree() {
  // The copy holds the components alive and keeps the loop valid if a hook adds or removes some.
  // One added meanwhile is woken by AttachComponent, as the node already counts as active.
  auto comps = components_;
  for (auto& c : comps) {
    // A hook switched the node off again; the nested DeactivateTree has done its work, so going on
    // would enable components of an inactive node.
    if (!activeInHierarchy_) return;
    if (c->node_ != this || !c->IsAlive()) continue;
    if (!c->awake_) c->RunAwake();
    // Awake may have disabled, moved or destroyed the component, or already led to its enable, so
    // everything is tested again.
    if (activeInHierarchy_ && c->enabled_ && !c->enableCalled_ && c->IsAlive() && c->node_ == this) c->RunEnable();
  }
  auto kids = children_;
  for (auto& k : kids) {
    if (!activeInHierarchy_) return;
    // A child that a hook moved elsewhere was refreshed by SetParent there.
    if (k->parent_ == this) k->RefreshActive();
  }
}

void Node::DeactivateTree() {
  auto comps = components_;
  for (auto& c : comps) {
    if (activeInHierarchy_) return;
    if (c->node_ != this) continue;
    // Only components whose enable ran get a disable, which keeps the two paired. Routines are
    // stopped separately, since a component that is not enabled may still have some.
    if (c->enableCalled_) c->RunDisable();
    if (c->routineCount_ > 0) c->StopAllRoutines();
  }
  auto kids = children_;
  for (auto& k : kids) {
    if (activeInHierarchy_) return;
    if (k->parent_ == this) k->RefreshActive();
  }
}

void Node::MarkDestroying() {
  if (IsDestroyed()) return;
  SetLifeState(State::Destroying);
  for (auto& c : components_)
    if (c->IsAlive()) c->SetLifeState(State::Destroying);
  for (auto& k : children_) k->MarkDestroying();
}

Component* Node::AttachComponent(std::shared_ptr<Component> c) {
  if (!c) return nullptr;
  if (c->node_) {
    log::Error(fmt::format("AttachComponent: {} is already on \"{}\"", c->TypeName(), c->node_->name_));
    return nullptr;
  }
  if (IsDestroyed()) {
    log::Error(fmt::format("AttachComponent: \"{}\" is destroyed", name_));
    return nullptr;
  }
  Component* raw = c.get();
  raw->node_ = this;
  Engine* e = engine_ ? engine_ : Engine::CurrentOrNull();
  raw->serial_ = e ? e->NextSerial() : 0;
  if (IsDestroying()) raw->SetLifeState(State::Destroying);
  components_.push_back(std::move(c));
  // Must come before the hooks: a remembered lookup would otherwise hide the new component from
  // GetComponent during its own Awake.
  ForgetLookups();
  if (activeInHierarchy_ && raw->IsAlive()) {
    raw->RunAwake();
    if (activeInHierarchy_ && raw->enabled_ && !raw->enableCalled_ && raw->IsAlive() && raw->node_ == this)
      raw->RunEnable();
  }
  return raw;
}

Component* Node::AddComponentByName(std::string_view typeName, const nlohmann::json* fields) {
  auto c = ComponentRegistry::Global().Create(typeName);
  if (!c) {
    log::Error(fmt::format("AddComponentByName: unknown component type \"{}\" on \"{}\"", typeName, name_));
    return nullptr;
  }
  // Fields are read while the component has no node yet, so ReadFields cannot reach its siblings
  // through GetComponent.
  if (fields) SafeCall("ReadFields", c.get(), [&] { c->ReadFields(*fields); });
  return AttachComponent(std::move(c));
}

void Node::Destroy() { engine::Destroy(this); }

namespace {
// Copies depth first into detached nodes, so no hook runs here. The map and the list of copies are
// filled along the way for the AfterClone pass.
std::shared_ptr<Node> CopyTree(const Node& src, CloneMap& map, std::vector<Component*>& copies) {
  auto n = Node::CreateDetached(src.Name());
  n->SetTag(src.Tag());
  n->SetLayer(src.Layer());
  n->SetLocalPosition(src.LocalPosition());
  n->SetLocalScale(src.LocalScale());
  n->SetLocalRotation(src.LocalRotation());
  if (!src.ActiveSelf()) n->SetActive(false);
  map.Add(&src, n.get());
  for (auto& c : src.Components()) {
    if (c->IsDestroyed()) continue;
    std::shared_ptr<Component> copy;
    SafeCall("Clone", c.get(), [&] { copy = c->Clone(); });
    if (!copy) {
      log::Error(fmt::format("Instantiate: component {} on \"{}\" cannot be copied; left out", c->TypeName(),
                             src.Name()));
      continue;
    }
    map.Add(c.get(), copy.get());
    copies.push_back(copy.get());
    n->AttachComponent(std::move(copy));
  }
  for (auto& k : src.Children()) {
    if (k->IsDestroyed()) continue;
    auto kc = CopyTree(*k, map, copies);
    // Appending in source order keeps the sibling order, and without keepWorld the copied local
    // transform stays untouched.
    kc->SetParent(n.get());
  }
  return n;
}
}  // namespace

Node* Instantiate(const Node& original, Node* parent) {
  if (parent && parent->IsDestroyed()) return nullptr;
  Engine* engine = parent ? parent->GetEngine() : Engine::CurrentOrNull();
  if (!parent && !engine) {
    log::Error(fmt::format("Instantiate(\"{}\"): no engine", original.Name()));
    return nullptr;
  }
  CloneMap map;
  std::vector<Component*> copies;
  auto copy = CopyTree(original, map, copies);
  // Waits until the whole tree is copied, because a component may refer to a node or component
  // that is copied later than itself.
  for (Component* c : copies) SafeCall("AfterClone", c, [&] { c->AfterClone(map); });
  Node* raw = copy.get();
  if (parent) {
    parent->Adopt(copy);
  } else {
    engine->sceneRoots_.push_back(copy);
    raw->MarkTree(engine, true);
  }
  raw->RefreshActive();
  return raw;
}

Node* CloneMap::Map(const Node* original) const {
  auto it = nodes_.find(original);
  // Something outside the copied subtree maps to itself, so a copy keeps pointing at the same
  // outside node, while references inside the subtree move to the copies.
  return it == nodes_.end() ? const_cast<Node*>(original) : it->second;
}

Component* CloneMap::Map(const Component* original) const {
  auto it = components_.find(original);
  return it == components_.end() ? const_cast<Component*>(original) : it->second;
}

}  // namespace engine
