#pragma once

namespace engine {
class Node;
}

namespace engine::physics {

class BoxCollider2D;

// One side's view of a contact between two colliders.
struct Contact2D {
  BoxCollider2D* collider = nullptr;  // the receiving node's collider
  BoxCollider2D* other = nullptr;     // null when the other side is already gone (exit only)
  Node* otherNode = nullptr;
  bool isTrigger = false;  // either collider is a trigger
};

// Implemented by components that want contacts of their node's colliders:
//   class Crate : public engine::Component, public engine::physics::ContactHandler
// Enter once when two colliders start touching, stay on every physics step
// they go on touching, exit when they part or one is disabled or destroyed.
// Only active and enabled components receive them.
class ContactHandler {
 public:
  virtual ~ContactHandler() = default;
  virtual void OnContactEnter(const Contact2D&) {}
  virtual void OnContactStay(const Contact2D&) {}
  virtual void OnContactExit(const Contact2D&) {}
};

}  // namespace engine::physics
