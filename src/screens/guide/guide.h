#pragma once
// The tutorial's spotlight on the overlay's mask: `Guide` places the hole of the mask's
// material over one control and shrinks it onto it; `EventPermeate` lets presses through the
// hole to that control only.
#include <array>
#include <memory>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/ui/events.h"

namespace engine::render {
class Material;
}

class EventPermeate : public engine::Cloneable<EventPermeate>,
                      public engine::ui::IPointerDownHandler,
                      public engine::ui::IPointerUpHandler,
                      public engine::ui::IPointerClickHandler {
 public:
  engine::Ref<engine::Node> target;

  void OnPointerDown(engine::ui::PointerEventData& data) override;
  void OnPointerUp(engine::ui::PointerEventData& data) override;
  void OnPointerClick(engine::ui::PointerEventData& data) override;

  // True when the target is among the UI hits at `screen` (a hit on one of its children counts).
  bool TargetHitAt(engine::Vec2 screen) const;
};

class Guide : public engine::Cloneable<Guide> {
 public:
  std::shared_ptr<engine::render::Material> material;
  float diameter = 0;  // goal radius: half the target's diagonal
  float current = 0;   // radius shown
  std::array<engine::Vec2, 4> corners{};
  float yVelocity = 0;
  engine::Vec2 center{0, 0};

  // Points the spotlight at `target`; false (logged, nothing changed) without one.
  bool SetContent(engine::Node* target);
  // A world point as a point of the "Canvas" rectangle.
  static engine::Vec2 WordToCanvasPos(engine::Vec2 world);

 protected:
  void Update() override;
};
