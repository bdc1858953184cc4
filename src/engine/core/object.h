#pragma once
#include <memory>
#include <type_traits>

namespace engine {

class Node;
class Component;
void Destroy(Node* node);
void Destroy(Component* component);

// Base of everything that lives in the scene graph (nodes and components).
// Objects are owned by shared_ptr (a parent owns its children and a node its
// components); everyone else keeps a Ref.
class Object : public std::enable_shared_from_this<Object> {
 public:
  enum class State { Alive, Destroying, Destroyed };

  Object() = default;
  // A copy is a new object: it does not share the original's fate.
  Object(const Object&) : std::enable_shared_from_this<Object>() {}
  Object& operator=(const Object&) = delete;
  virtual ~Object() = default;

  State LifeState() const { return state_; }
  // Destroy was asked for; the object goes at the end of the frame.
  bool IsDestroying() const { return state_ == State::Destroying; }
  bool IsDestroyed() const { return state_ == State::Destroyed; }
  // Neither destroyed nor waiting for it.
  bool IsAlive() const { return state_ == State::Alive; }

 protected:
  void SetLifeState(State s) { state_ = s; }
  friend class Engine;
  friend class Node;
  friend class Component;
  friend void Destroy(Node*);
  friend void Destroy(Component*);

 private:
  State state_ = State::Alive;
};

// Weak handle to a node or a component. It reads as empty once its target
// has been destroyed (at the end of the frame Destroy was asked in) or freed,
// so objects that point at each other cannot dangle. While the target waits
// for its end-of-frame destruction the handle still reads it.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* target) {  // NOLINT: implicit on purpose, `Ref<Node> r = node;`
    if (target) ptr_ = std::shared_ptr<T>(target->weak_from_this().lock(), target);
  }
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& other) : Ref(static_cast<T*>(other.Get())) {}

  T* Get() const {
    auto s = ptr_.lock();
    if (!s || s->IsDestroyed()) return nullptr;
    return s.get();
  }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  bool Empty() const { return Get() == nullptr; }
  void Reset() { ptr_.reset(); }

  friend bool operator==(const Ref& a, const Ref& b) { return a.Get() == b.Get(); }
  friend bool operator==(const Ref& a, const T* b) { return a.Get() == b; }

 private:
  std::weak_ptr<T> ptr_;
};

}  // namespace engine
