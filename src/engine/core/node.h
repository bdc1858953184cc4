#pragma once
#include <cstdint>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/component.h"
#include "engine/core/object.h"

namespace engine {

class Component;
class Engine;

// A named scene object: parent, ordered children, components, active flag,
// tag, layer and a 2D transform (local position, scale, z rotation in
// degrees; z of the position orders nothing and just adds up).
//
// A node is either in the scene (made by Create or Instantiate while an
// Engine is current: hooks run) or detached (CreateDetached: a template the
// content loader builds; no hook runs until it is instantiated).
class Node : public Object {
 public:
  // A new active node under `parent`, or a root of the loaded scene.
  static Node* Create(std::string name, Node* parent = nullptr);
  // A template root, owned by the caller, outside every scene.
  static std::shared_ptr<Node> CreateDetached(std::string name);

  ~Node() override;
  Node(const Node&) = delete;

  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  const std::string& Tag() const { return tag_; }
  void SetTag(std::string tag) { tag_ = std::move(tag); }
  int Layer() const { return layer_; }
  void SetLayer(int layer) { layer_ = layer; }

  // Activation. Deactivating runs OnDisable of the subtree's enabled
  // components and stops their routines; activating runs Awake (first time)
  // and OnEnable.
  bool ActiveSelf() const { return activeSelf_; }
  bool ActiveInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool on);

  bool InScene() const { return inScene_; }
  Engine* GetEngine() const { return engine_; }

  // Hierarchy.
  Node* Parent() const { return parent_; }
  Node* Root();
  // Moves under `parent` (nullptr: a root of the loaded scene). With
  // keepWorld the world position, rotation and scale stay as they were.
  void SetParent(Node* parent, bool keepWorld = false);
  std::size_t ChildCount() const { return children_.size(); }
  Node* Child(std::size_t index) const;
  const std::vector<std::shared_ptr<Node>>& Children() const { return children_; }
  int SiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsLastSibling();
  void SetAsFirstSibling();
  bool IsChildOf(const Node* ancestor) const;  // true for itself too

  // Direct child by name (first match, active or not).
  Node* FindChild(std::string_view name) const;
  // Relative path of child names, "Mask/Buttons/DestroyButton".
  Node* Find(std::string_view path) const;
  // First descendant (depth first) with that name.
  Node* FindInDescendants(std::string_view name) const;
  // Path from the root, "Canvas/UI/OptionsPanel".
  std::string Path() const;

  // Transform.
  Vec3 LocalPosition() const { return localPosition_; }
  void SetLocalPosition(Vec3 p) { localPosition_ = p; }
  Vec3 LocalScale() const { return localScale_; }
  void SetLocalScale(Vec3 s) { localScale_ = s; }
  float LocalRotation() const { return localRotation_; }
  void SetLocalRotation(float degrees) { localRotation_ = degrees; }
  Affine2 LocalMatrix() const;
  Affine2 WorldMatrix() const;
  Vec3 Position() const;  // world
  void SetPosition(Vec3 world);
  float Rotation() const;  // world z rotation
  void SetRotation(float worldDegrees);
  Vec3 LossyScale() const;
  Vec3 TransformPoint(Vec3 local) const;
  Vec3 InverseTransformPoint(Vec3 world) const;

  // Components, in the order they were added.
  template <class T, class... A> T* AddComponent(A&&... args);
  Component* AttachComponent(std::shared_ptr<Component> c);
  // By registered type name; fields (optional) are read before Awake.
  // Unknown name: logged, nullptr.
  Component* AddComponentByName(std::string_view typeName, const nlohmann::json* fields = nullptr);
  template <class T> T* GetComponent() const;
  template <class T> std::vector<T*> GetComponents() const;
  template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
  template <class T> T* GetComponentInParent() const;
  template <class T> void RemoveComponent();  // deferred like Destroy
  // Calls fn(T*) for each component of type T in order, without making a list; components
  // added or removed by fn do not change the ones it is called for.
  template <class T, class F> void ForEachComponent(F&& fn) const;
  const std::vector<std::shared_ptr<Component>>& Components() const { return components_; }

  // Destruction at the end of the frame (immediate for detached nodes).
  void Destroy();

 private:
  friend class Engine;
  friend class Component;
  friend Node* Instantiate(const Node&, Node*);
  friend void Destroy(Node*);
  friend void Destroy(Component*);
  struct Private {};

 public:
  Node(Private, std::string name);

 private:
  void Adopt(std::shared_ptr<Node> child, int index = -1);
  std::shared_ptr<Node> Release();  // detach from parent or root list
  void RefreshActive();
  void ActivateTree();
  void DeactivateTree();
  void MarkTree(Engine* engine, bool inScene);
  void MarkDestroying();
  template <class T> void CollectInChildren(std::vector<T*>& out, bool includeInactive, bool firstOnly) const;

  // Lookups by type are remembered until the components change (one attached, one destroyed):
  // the dynamic casts of every lookup were a third of a battle frame. A hit list holds the
  // components of that type that are not destroyed, in order, as T* kept in void*.
  template <class T> struct TypeKey {
    static constexpr char id = 0;
  };
  struct Lookup {
    const void* type;
    std::uint32_t first, count;
  };
  template <class T> Lookup LookUp() const;
  void ForgetLookups() const {
    lookups_.clear();
    lookupHits_.clear();
  }

  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;
  bool inScene_ = false;
  bool persistent_ = false;  // root kept across scene loads
  Engine* engine_ = nullptr;
  Node* parent_ = nullptr;
  std::vector<std::shared_ptr<Node>> children_;
  std::vector<std::shared_ptr<Component>> components_;
  mutable std::vector<Lookup> lookups_;
  mutable std::vector<void*> lookupHits_;
  Vec3 localPosition_;
  Vec3 localScale_ = Vec3::One();
  float localRotation_ = 0;
};

// A copy of `original` and its subtree under `parent` (nullptr: a scene
// root). Components are copied with Clone; Awake and OnEnable of every active
// copy run once the whole copy exists, in tree order.
Node* Instantiate(const Node& original, Node* parent = nullptr);
// Deferred destruction of a node (with its subtree) or a component.
void Destroy(Node* node);
void Destroy(Component* component);

template <class T, class... A> T* Node::AddComponent(A&&... args) {
  auto c = std::make_shared<T>(std::forward<A>(args)...);
  T* raw = c.get();
  AttachComponent(std::move(c));
  return raw;
}

template <class T> Node::Lookup Node::LookUp() const {
  using U = std::remove_cv_t<T>;
  const void* key = &TypeKey<U>::id;
  for (std::size_t i = 0; i < lookups_.size(); ++i) {
    if (lookups_[i].type != key) continue;
    // The types asked for most drift to the front.
    if (i > 0) std::swap(lookups_[i], lookups_[i - 1]);
    return lookups_[i > 0 ? i - 1 : 0];
  }
  const auto first = static_cast<std::uint32_t>(lookupHits_.size());
  for (const auto& c : components_) {
    if (c->IsDestroyed()) continue;
    if (auto* t = dynamic_cast<U*>(c.get())) lookupHits_.push_back(static_cast<void*>(t));
  }
  const Lookup l{key, first, static_cast<std::uint32_t>(lookupHits_.size()) - first};
  lookups_.push_back(l);
  return l;
}

template <class T> T* Node::GetComponent() const {
  const Lookup l = LookUp<T>();
  return l.count ? static_cast<std::remove_cv_t<T>*>(lookupHits_[l.first]) : nullptr;
}

template <class T> std::vector<T*> Node::GetComponents() const {
  const Lookup l = LookUp<T>();
  std::vector<T*> out;
  out.reserve(l.count);
  for (std::uint32_t i = 0; i < l.count; ++i)
    out.push_back(static_cast<std::remove_cv_t<T>*>(lookupHits_[l.first + i]));
  return out;
}

template <class T, class F> void Node::ForEachComponent(F&& fn) const {
  const Lookup l = LookUp<T>();
  if (l.count == 0) return;
  if (l.count == 1) {
    fn(static_cast<std::remove_cv_t<T>*>(lookupHits_[l.first]));
    return;
  }
  // fn may change the components and so the remembered lists: it runs over a copy.
  for (T* t : GetComponents<T>()) fn(t);
}

template <class T>
void Node::CollectInChildren(std::vector<T*>& out, bool includeInactive, bool firstOnly) const {
  if (!includeInactive && !activeInHierarchy_ && inScene_) return;
  if (!includeInactive && !activeSelf_) return;
  const Lookup l = LookUp<T>();
  for (std::uint32_t i = 0; i < l.count; ++i) {
    out.push_back(static_cast<std::remove_cv_t<T>*>(lookupHits_[l.first + i]));
    if (firstOnly) return;
  }
  for (const auto& ch : children_) {
    ch->CollectInChildren(out, includeInactive, firstOnly);
    if (firstOnly && !out.empty()) return;
  }
}

template <class T> T* Node::GetComponentInChildren(bool includeInactive) const {
  std::vector<T*> out;
  CollectInChildren(out, includeInactive, true);
  return out.empty() ? nullptr : out.front();
}

template <class T> std::vector<T*> Node::GetComponentsInChildren(bool includeInactive) const {
  std::vector<T*> out;
  CollectInChildren(out, includeInactive, false);
  return out;
}

template <class T> T* Node::GetComponentInParent() const {
  for (const Node* n = this; n; n = n->parent_)
    if (auto* t = n->GetComponent<T>()) return t;
  return nullptr;
}

template <class T> void Node::RemoveComponent() {
  if (auto* c = GetComponent<T>()) engine::Destroy(c);
}

template <class T> T* Component::GetComponent() const { return node_ ? node_->GetComponent<T>() : nullptr; }
template <class T, class... A> T* Component::AddComponent(A&&... args) {
  return node_ ? node_->AddComponent<T>(std::forward<A>(args)...) : nullptr;
}

}  // namespace engine
